#pragma once

#include <QtGlobal>

#include <cstdio>
#include <random>

namespace quillbox::test {

/// The seed of a torture run: QUILLBOX_TORTURE_SEED when it is set, else a
/// random one; printed, so that a failing run can be repeated.
inline unsigned tortureSeed()
{
    std::random_device device;
    const unsigned seed = qEnvironmentVariableIsSet("QUILLBOX_TORTURE_SEED")
        ? static_cast<unsigned>(qEnvironmentVariableIntValue("QUILLBOX_TORTURE_SEED"))
        : device();
    std::printf("torture seed %u (set QUILLBOX_TORTURE_SEED to repeat)\n", seed);
    return seed;
}

} // namespace quillbox::test
