#pragma once

#include "FakeHotKeys.h"
#include "FakeKeyEvents.h"
#include "FakeKeychain.h"
#include "FakePasteboardProvider.h"
#include "FakeSystemLog.h"
#include "FakeWorkspace.h"
#include "platform/Platform.h"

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
