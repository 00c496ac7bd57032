// Two computers sharing one synced folder: two programs, each with a home and
// an X display of its own, on one store. Each sees the other's clipboards,
// and none is lost.
#include "EndToEndSupport.h"
#include "StoreUnderTest.h"
#include "TemporaryHome.h"
#include "XvfbSession.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

namespace quillbox::test {
namespace {

namespace Keys = PreferenceKeys;

/// One computer: a home, a display and the program running on both.
class Computer
{
public:
    Computer(const QString &display, const QString &sharedRoot)
        : m_display(display)
    {
        VXPrefs prefs(m_home.paths());
        prefs.setBool(true, QString(Keys::saveClipboards));
        prefs.setBool(true, QString(Keys::dropbox));
        prefs.setObject(sharedRoot, QString(Keys::dropboxClipboards));
        EXPECT_TRUE(prefs.synchronize());
    }
    ~Computer()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(15000);
        }
    }

    [[nodiscard]] QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = m_home.path();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
        return env;
    }
    bool start()
    {
        m_control = m_home.filePath(QStringLiteral("control"));
        m_program.setProcessEnvironment(environment());
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program.start(QStringLiteral(QUILLBOX_BINARY), {QStringLiteral("--debug-control"), m_control});
        return m_program.waitForStarted(10000);
    }
    bool quit()
    {
        m_program.terminate();
        return m_program.waitForFinished(15000);
    }
    /// Another application on this display copies \a text, and keeps it
    /// until the next copy.
    void copy(const QString &text)
    {
        m_owner = std::make_unique<QProcess>();
        m_owner->setProcessEnvironment(environment());
        m_owner->start(QStringLiteral("xclip"),
            {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                QStringLiteral("-i")});
        m_owner->waitForStarted();
        m_owner->write(text.toUtf8());
        m_owner->closeWriteChannel();
    }
    /// The text on this display's clipboard.
    [[nodiscard]] QString clipboard() const
    {
        QProcess xclip;
        xclip.setProcessEnvironment(environment());
        xclip.start(
            QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
        xclip.waitForFinished(5000);
        return QString::fromUtf8(xclip.readAllStandardOutput());
    }
    bool command(const QString &line) const
    {
        QFile control(m_control);
        return control.open(QIODevice::WriteOnly) && control.write((line + QLatin1Char('\n')).toUtf8()) > 0;
    }
    /// Waits until the program has carried out every command sent before:
    /// it answers a question only once its event loop gets to it.
    bool settled() const
    {
        const QString answer = m_home.filePath(QStringLiteral("answer"));
        QFile::remove(answer);
        return command(QStringLiteral("locate 0 ") + answer) && waitFor([&] { return QFile::exists(answer); });
    }
    /// The clipboards this program holds, as it puts each one back on the
    /// clipboard when chosen: clipboards 0 to \a count - 1.
    QSet<QString> held(int count) const
    {
        QSet<QString> texts;
        for (int index = 0; index < count; ++index) {
            if (!command(QStringLiteral("choose %1 Paste").arg(index)) || !settled())
                break;
            texts.insert(clipboard());
        }
        return texts;
    }

private:
    TemporaryHome m_home;
    QString m_display;
    QString m_control;
    QProcess m_program;
    std::unique_ptr<QProcess> m_owner;
};

/// Hands \a use the store at \a root, as a third program would see it.
template<typename Use> auto withStoreAt(const QString &root, Use &&use)
{
    TemporaryHome scratch;
    return withStore(
        scratch.paths(), [&](ClipboardSetManager &store, StoreFiles &) { return use(store); }, root);
}

/// The texts of "Main" in the store at \a root.
QSet<QString> storedTexts(const QString &root)
{
    return withStoreAt(root, [](ClipboardSetManager &store) {
        QSet<QString> texts;
        if (store.openStore() == ClipboardSetManager::OpenResult::Opened) {
            for (const ClipboardEntry &entry : store.clipboards())
                texts.insert(entry.displayText());
        }
        return texts;
    });
}

TEST(SharedFolderEndToEnd, TwoProgramsOnOneSyncedFolderSeeEachOthersClipboardsAndLoseNone)
{
    XvfbSession otherDisplay({true});
    ASSERT_TRUE(otherDisplay.isRunning()) << qPrintable(otherDisplay.error());
    TemporaryHome cloud;
    const QString root = cloud.filePath(QStringLiteral("Dropbox/Apps/Quillbox"));
    withStoreAt(root, [](ClipboardSetManager &store) { store.doSaveClipboardsOn(); });
    Computer a(QString::fromLocal8Bit(qgetenv("DISPLAY")), root);
    Computer b(otherDisplay.display(), root);
    ASSERT_TRUE(a.start());
    ASSERT_TRUE(b.start());

    const auto stored = [&root](const QSet<QString> &wanted) {
        return waitFor([&] { return storedTexts(root).contains(wanted); });
    };
    const QString fromA = QStringLiteral("copied on the first computer");
    const QString fromB = QStringLiteral("copied on the second computer");
    const QString again = QStringLiteral("copied on the first computer again");
    // Each program saves a moment after it captures, before it has shown
    // the other's clipboard: its write takes the other's in.
    for (int attempt = 0; attempt < 5 && !storedTexts(root).contains(fromA); ++attempt) {
        a.copy(fromA);
        stored({fromA});
    }
    ASSERT_TRUE(stored({fromA}));
    b.copy(fromB);
    ASSERT_TRUE(stored({fromA, fromB}));
    a.copy(again);
    ASSERT_TRUE(stored({fromA, fromB, again}));

    const QString bAgain = QStringLiteral("copied on the second computer again");
    b.copy(bAgain);
    ASSERT_TRUE(stored({fromA, fromB, again, bAgain}));

    // What each program holds: its own clipboards and those the other wrote
    // before its last save.
    EXPECT_EQ(a.held(3), QSet<QString>({fromA, fromB, again}));
    EXPECT_EQ(b.held(4), QSet<QString>({fromA, fromB, again, bAgain}));

    ASSERT_TRUE(a.quit());
    ASSERT_TRUE(b.quit());
    EXPECT_EQ(storedTexts(root), QSet<QString>({fromA, fromB, again, bAgain}));
}

} // namespace
} // namespace quillbox::test
