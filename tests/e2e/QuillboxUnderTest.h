#pragma once

#include "TemporaryHome.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/store/ClipboardSetManager.h"

#include <QByteArray>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quillbox {
class VXPrefs;
}

namespace quillbox::test {

/// The real program on the test's display, in a temporary home of its own
/// with preferences that save clipboards and a fresh store. The store is read
/// back from disk, as another start of the program would see it.
class QuillboxUnderTest
{
public:
    enum class Items {
        Skipped,
        Loaded,
    };

    QuillboxUnderTest();
    /// The program at \a program (an installed copy) in place of the build's.
    explicit QuillboxUnderTest(QString program)
        : m_binary(std::move(program))
    { }
    QuillboxUnderTest(const QuillboxUnderTest &) = delete;
    QuillboxUnderTest &operator=(const QuillboxUnderTest &) = delete;

    /// Writes the preferences, saving on plus what \a configure sets, and an
    /// empty store. False when either could not be written.
    [[nodiscard]] bool prepare(const std::function<void(VXPrefs &)> &configure = {});
    /// Turns \a hotKey on in \a prefs with \a keyCode and \a modifierFlags as stored.
    static void setHotKey(VXPrefs &prefs, PreferenceKeys::HotKey hotKey, int keyCode, int modifierFlags);
    /// What `quillbox --help` prints in this home.
    [[nodiscard]] QString helpText() const;
    /// Starts the program, with the test command pipe when \a withControlPipe.
    [[nodiscard]] bool start(bool withControlPipe = false);
    [[nodiscard]] bool isRunning() const { return m_program.state() != QProcess::NotRunning; }
    /// Asks the program to quit as the session would (SIGTERM); false when it
    /// did not end in time.
    [[nodiscard]] bool quit();
    /// Ends the program at once, as a crash would (SIGKILL).
    [[nodiscard]] bool kill();
    /// Waits for the program to end by itself; false when it did not in time.
    [[nodiscard]] bool waitForExit();

    /// How a second program in this home ended.
    struct Ended
    {
        int exitCode = -1;
        QString standardError;
        QString standardOutput;
    };
    /// Starts another program in this home with \a arguments, as a user
    /// starting it twice would, and waits for its end; std::nullopt when it
    /// was still running at the deadline (it is then stopped).
    [[nodiscard]] std::optional<Ended> runAnother(const QStringList &arguments) const;
    /// Starts another program with \a arguments and leaves it running.
    [[nodiscard]] static std::unique_ptr<QProcess> startAnother(const QStringList &arguments);
    [[nodiscard]] const QProcess &process() const { return m_program; }

    /// Writes \a line to the test command pipe; false when it could not.
    [[nodiscard]] bool command(const QString &line) const;
    /// The screen position of the grid's widget named \a name, asked through the test pipe.
    [[nodiscard]] std::optional<QPoint> locateWidget(const QString &name);
    /// Asks the help viewer, through its socket, which page it shows; empty
    /// while no viewer answers.
    [[nodiscard]] QString helpViewerLocation() const;

    /// The "Main" set as it is on disk now, newest first; empty when the
    /// store does not open.
    [[nodiscard]] ClipboardList saved(Items items = Items::Skipped) const;
    /// The set named \a set as it is on disk now, newest first.
    [[nodiscard]] ClipboardList savedIn(const QString &set) const;
    /// The names of the sets on disk, in order.
    [[nodiscard]] QStringList setNames() const;
    /// Adds an empty set named \a set to the store, before the program starts.
    [[nodiscard]] bool addSet(const QString &set) const;
    /// What the clipboards of "Main" on disk show, newest first.
    [[nodiscard]] QStringList savedTexts() const;
    /// The newest clipboard of "Main" on disk.
    [[nodiscard]] std::optional<ClipboardEntry> newest() const;
    /// Another application copies \a data as \a target; answers the program's
    /// newest clipboard once it shows as \a shown, std::nullopt if it never does.
    std::optional<ClipboardEntry> copy(const QString &target, const QByteArray &data, const QString &shown) const;
    /// copy() of plain \a text; true once the program has saved it as its newest clipboard.
    [[nodiscard]] bool copyText(const QString &text) const;
    /// Waits for the notice a display without a tray gets at every start and
    /// closes it with Return. It comes up while the program starts and takes
    /// the keyboard from whatever the test put in front meanwhile.
    [[nodiscard]] bool dismissNoTrayNotice() const;

    [[nodiscard]] const TemporaryHome &home() const { return m_home; }

private:
    QString m_binary;
    TemporaryHome m_home;
    QProcess m_program;
    QString m_controlPath;
    int m_queries = 0;
};

} // namespace quillbox::test
