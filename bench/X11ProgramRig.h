#pragma once

#include "BenchProgram.h"
#include "app/AcceptingStartupDialogs.h"
#include "app/AppDelegate.h"
#include "platform/SystemClock.h"
#include "platform/fake/FakeHotKeys.h"
#include "platform/fake/FakeKeyEvents.h"
#include "platform/fake/FakeKeychain.h"
#include "platform/fake/FakeSystemLog.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/x11/X11PasteboardProvider.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace quillbox::bench {

/// The program on the real X11 clipboard, with every other port faked, in a
/// throw-away home seeded with a full set: what the clipboard benchmarks
/// measure against.
class X11ProgramRig
{
public:
    X11ProgramRig()
        : paths(Paths::fromEnvironment(programEnvironment(home)))
    {
        seedProgramHome(paths);
    }

    /// Starts the program; false, with a line on standard error naming
    /// \a name, when there is no display or it did not start.
    [[nodiscard]] bool start(const char *name)
    {
        if (!displayAvailable(name))
            return false;
        if (!pasteboards.general().isConnected()) {
            std::fprintf(stderr, "%s: cannot reach the X server\n", name);
            return false;
        }
        delegate.applicationDidFinishLaunching();
        QCoreApplication::processEvents();
        if (!delegate.isRunning()) {
            std::fprintf(stderr, "%s: the program did not start\n", name);
            return false;
        }
        return true;
    }

    QTemporaryDir home;
    const Paths paths;
    X11PasteboardProvider pasteboards;
    FakeKeyEvents keyEvents;
    FakeHotKeys hotKeys;
    FakeWorkspace workspace;
    FakeKeychain keychain;
    FakeSystemLog systemLog;
    SystemClock clock;
    AcceptingStartupDialogs dialogs;
    AppDelegate delegate {
        Platform {pasteboards, keyEvents, hotKeys, workspace, keychain, systemLog, paths}, dialogs, clock};
};

} // namespace quillbox::bench
