#pragma once

#include "platform/Platform.h"
#include "platform/fake/FakeHotKeys.h"
#include "platform/fake/FakeKeyEvents.h"
#include "platform/fake/FakeKeychain.h"
#include "platform/fake/FakePasteboardProvider.h"
#include "platform/fake/FakeSystemLog.h"
#include "platform/fake/FakeWorkspace.h"

namespace quillbox {

/// A complete in-memory platform. Owns one fake of every port and hands
/// them out as a Platform for the code under test.
class FakePlatform
{
public:
    explicit FakePlatform(Paths paths)
        : m_paths(std::move(paths))
    { }

    [[nodiscard]] Platform platform()
    {
        return Platform {pasteboards, keyEvents, hotKeys, workspace, keychain, systemLog, m_paths};
    }

    FakePasteboardProvider pasteboards;
    FakeKeyEvents keyEvents;
    FakeHotKeys hotKeys;
    FakeWorkspace workspace;
    FakeKeychain keychain;
    FakeSystemLog systemLog;

private:
    Paths m_paths;
};

} // namespace quillbox
