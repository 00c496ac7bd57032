#pragma once

#include "FakeClock.h"
#include "TemporaryHome.h"
#include "app/AppDelegate.h"
#include "core/paste/PasteEngine.h"
#include "platform/KeyCodes.h"
#include "platform/PasteboardTypes.h"
#include "platform/fake/FakePlatform.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace quillbox::test {

/// The program on the fake platform, on a home of its own that the test
/// prepares before it starts it (RunningProgramSeed.h writes preferences
/// and stores); \a Dialogs answers its start-up messages.
template<typename Dialogs> class RunningProgram
{
public:
    /// Makes the program and starts it; \a prepare sets it up in between.
    void launch(const std::function<void(AppDelegate &)> &prepare = {})
    {
        delegate = std::make_unique<AppDelegate>(fake.platform(), dialogs, clock);
        if (prepare)
            prepare(*delegate);
        delegate->applicationDidFinishLaunching();
    }

    /// Starts the program as launch() does and, once it runs, puts the
    /// editor in front; pastes type their keys without a pause.
    void launchInFrontOfEditor(const std::function<void(AppDelegate &)> &prepare = {})
    {
        launch(prepare);
        ASSERT_TRUE(delegate->isRunning());
        delegate->pasteEngine()->setKeystrokePause(std::chrono::microseconds {0});
        fake.workspace.bringToFront(editor);
    }

    /// Copies \a text in the application in front and lets the program look.
    void copy(const QString &text)
    {
        fake.pasteboards.general().simulateCopyText(text);
        delegate->checkClipboard();
    }

    /// The text on the clipboard, as a paste leaves it.
    QString pastedText()
    {
        const auto items = fake.pasteboards.general().readItems(std::chrono::milliseconds {100});
        return items && !items->isEmpty() ? QString::fromUtf8(items->first().data(QString(PasteboardTypes::PlainText)))
                                          : QString();
    }
    /// Whether the last key posted was the paste keystroke, Ctrl+V.
    bool pastedWithCtrlV() const
    {
        const auto strokes = fake.keyEvents.keyStrokes();
        return !strokes.isEmpty() && strokes.last().keyCode == delegate->pasteEngine()->gPasteCode() &&
            (strokes.last().flags & ModifierFlags::Command) != 0;
    }

    /// The program's own window in front, as the workspace reports it.
    static ApplicationInfo ourselves() { return {QCoreApplication::applicationName(), {}, {}, 1}; }
    const ApplicationInfo editor {QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), {}, 7};
    TemporaryHome home;
    FakePlatform fake {home.paths()};
    Dialogs dialogs;
    FakeClock clock;
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace quillbox::test
