#pragma once

#include "RunningProgram.h"

#include <gtest/gtest.h>

namespace quillbox::test {

/// A test of the running program: RunningProgram as a fixture.
template<typename Dialogs> class RunningProgramTest : public ::testing::Test, public RunningProgram<Dialogs>
{
public:
    // What a fixture adds (its own dialogs, answers) outlives the program.
    void TearDown() override { this->delegate.reset(); }
};

} // namespace quillbox::test
