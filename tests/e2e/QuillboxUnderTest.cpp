/*
 * Drives the real program as a child process and checks its work from outside. Preferences and an
 * empty store are written into a temporary home first, and only then is the program started there.
 * While it runs, tests talk to it through signals, a command pipe, the help viewer's socket or a
 * second process, and most of the answers come back through the store. Each look at the store
 * opens it afresh, so a result shows what has reached the disk and not what the program still
 * holds in memory.
 */
#include "QuillboxUnderTest.h"

#include "EndToEndSupport.h"
#include "StoreUnderTest.h"
#include "XclipOwner.h"
#include "core/preferences/VXPrefs.h"
#include "help/HelpViewerHandOver.h"

#include <QFile>
#include <QLocalSocket>

namespace quillbox::test {

QuillboxUnderTest::QuillboxUnderTest()
    : m_binary(QStringLiteral(QUILLBOX_BINARY))
{ }

bool QuillboxUnderTest::prepare(const std::function<void(VXPrefs &)> &configure)
{
    VXPrefs prefs(m_home.paths());
    // Set before configure runs, so that a test can still override it.
    prefs.setBool(true, QString(PreferenceKeys::saveClipboards));
    if (configure)
        configure(prefs);
    if (!prefs.synchronize())
        return false;
    withStore(m_home.paths(), [](ClipboardSetManager &manager, StoreFiles &) { manager.doSaveClipboardsOn(); });
    return true;
}

void QuillboxUnderTest::setHotKey(VXPrefs &prefs, PreferenceKeys::HotKey hotKey, int keyCode, int modifierFlags)
{
    prefs.setBool(true, QString(PreferenceKeys::hotKeyEnableKey(hotKey)));
    prefs.setInteger(keyCode, QString(PreferenceKeys::hotKeyCodeKey(hotKey)));
    prefs.setInteger(modifierFlags, QString(PreferenceKeys::hotKeyModifierFlagsKey(hotKey)));
}

QString QuillboxUnderTest::helpText() const
{
    QProcess help;
    help.start(m_binary, {QStringLiteral("--help")});
    help.waitForFinished(30000);
    return QString::fromUtf8(help.readAllStandardOutput());
}

bool QuillboxUnderTest::start(bool withControlPipe)
{
    QStringList arguments;
    // Without the pipe m_controlPath stays as it was, empty on a first start, and command()
    // refuses an empty path.
    if (withControlPipe) {
        m_controlPath = m_home.filePath(QStringLiteral("control"));
        arguments = {QStringLiteral("--debug-control"), m_controlPath};
    }
    // Error output goes straight to the test's own, so the program's messages appear beside a
    // failure.
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program.start(m_binary, arguments);
    return m_program.waitForStarted(10000);
}

bool QuillboxUnderTest::quit()
{
    m_program.terminate();
    return m_program.waitForFinished(15000);
}

bool QuillboxUnderTest::kill()
{
    m_program.kill();
    return m_program.waitForFinished(15000);
}

bool QuillboxUnderTest::waitForExit()
{
    return m_program.waitForFinished(15000);
}

std::optional<QuillboxUnderTest::Ended> QuillboxUnderTest::runAnother(const QStringList &arguments) const
{
    QProcess other;
    other.start(m_binary, arguments);
    // Also false when the binary could not be started. A program that hangs gets 15 s, then a
    // terminate and 15 s more, then a kill and 5 s, so the call can take about 35 s.
    if (!other.waitForFinished(15000)) {
        other.terminate();
        if (!other.waitForFinished(15000))
            other.kill();
        other.waitForFinished(5000);
        return std::nullopt;
    }
    // An exit code means something only after a normal exit, so a crash is reported as -1.
    return Ended {other.exitStatus() == QProcess::NormalExit ? other.exitCode() : -1,
        QString::fromUtf8(other.readAllStandardError()), QString::fromUtf8(other.readAllStandardOutput())};
}

std::unique_ptr<QProcess> QuillboxUnderTest::startAnother(const QStringList &arguments)
{
    auto other = std::make_unique<QProcess>();
    // Returns without waiting for the start. The caller owns the process, and destroying the
    // QProcess while it runs kills it.
    other->start(QStringLiteral(QUILLBOX_BINARY), arguments);
    return other;
}

bool QuillboxUnderTest::command(const QString &line) const
{
    QFile control(m_controlPath);
    if (m_controlPath.isEmpty() || !control.open(QIODevice::WriteOnly))
        return false;
    // True means that the line was handed over, not that the program has acted on it.
    return control.write((line + QLatin1Char('\n')).toUtf8()) > 0;
}

bool QuillboxUnderTest::dismissNoTrayNotice() const
{
    const QString notice = QStringLiteral("No tray on this desktop");
    // Return goes to whichever window has the keyboard, so the notice is activated first. The last
    // wait keeps the test from going on while the notice is still closing.
    return waitFor([&notice] { return !visibleWindow(notice).isEmpty(); }) &&
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), visibleWindow(notice)}) &&
        xdotool({QStringLiteral("key"), QStringLiteral("Return")}) &&
        waitFor([&notice] { return visibleWindow(notice).isEmpty(); });
}

std::optional<QPoint> QuillboxUnderTest::locateWidget(const QString &name)
{
    // The counter gives each query its own answer file, widget-1, then widget-2, so an earlier
    // answer is not mistaken for the new one.
    const QString answerPath = m_home.filePath(QStringLiteral("widget-%1").arg(++m_queries));
    if (!command(QStringLiteral("widget %1 %2").arg(answerPath, name)))
        return std::nullopt;
    return pointAnswer(answerPath);
}

QString QuillboxUnderTest::helpViewerLocation() const
{
    const Paths &paths = m_home.paths();
    QLocalSocket socket;
    socket.connectToServer(HelpViewerHandOver::socketPath(paths.runtimeDir, paths.configHome));
    if (!socket.waitForConnected(1000))
        return {};
    socket.write(QString(HelpViewerHandOver::Where).toLatin1() + '\n');
    if (!socket.waitForBytesWritten(1000))
        return {};
    // The 2 s apply to each wait for more data, not to the whole answer, as a line may arrive in
    // pieces.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(2000))
            return {};
    }
    return QString::fromUtf8(socket.readLine()).trimmed();
}

ClipboardList QuillboxUnderTest::saved(Items items) const
{
    return withStore(m_home.paths(), [items](ClipboardSetManager &manager, StoreFiles &files) {
        if (manager.openStore() != ClipboardSetManager::OpenResult::Opened)
            return ClipboardList();
        ClipboardList list = manager.clipboards();
        // The items are loaded into this copy of the list, which is then returned.
        if (items == Items::Loaded) {
            for (ClipboardEntry &entry : list)
                files.getItemsFromPathIfNeeded(entry);
        }
        return list;
    });
}

ClipboardList QuillboxUnderTest::savedIn(const QString &set) const
{
    return withStore(m_home.paths(), [&set](ClipboardSetManager &manager, StoreFiles &) {
        if (manager.openStore() != ClipboardSetManager::OpenResult::Opened)
            return ClipboardList();
        return manager.savedClipboardsForName(set);
    });
}

QStringList QuillboxUnderTest::setNames() const
{
    return withStore(m_home.paths(), [](ClipboardSetManager &manager, StoreFiles &) {
        QStringList names;
        if (manager.openStore() != ClipboardSetManager::OpenResult::Opened)
            return names;
        for (const ClipboardSet &set : manager.gClipboardSets())
            names.append(set.name);
        return names;
    });
}

bool QuillboxUnderTest::addSet(const QString &set) const
{
    return withStore(m_home.paths(), [&set](ClipboardSetManager &manager, StoreFiles &) {
        if (manager.openStore() != ClipboardSetManager::OpenResult::Opened)
            return false;
        QList<EditedSet> sets;
        // The edit is given every set: the existing ones first, each with its present name beside
        // it, then the new one without such a name.
        for (const ClipboardSet &existing : manager.gClipboardSets())
            sets.append(EditedSet {existing, existing.name});
        sets.append(EditedSet {ClipboardSet::named(set)});
        return manager.applyEditedSets(sets).written;
    });
}

QStringList QuillboxUnderTest::savedTexts() const
{
    QStringList out;
    for (const ClipboardEntry &entry : saved())
        out.append(entry.displayText());
    return out;
}

std::optional<ClipboardEntry> QuillboxUnderTest::newest() const
{
    const ClipboardList list = saved();
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}

std::optional<ClipboardEntry> QuillboxUnderTest::copy(
    const QString &target, const QByteArray &data, const QString &shown) const
{
    // Stays in scope through the wait, because an X11 selection is served by the application that
    // owns it.
    XclipOwner owner(target, data);
    std::optional<ClipboardEntry> record;
    waitFor([&] {
        record = newest();
        return record && record->displayText() == shown;
    });
    // After a timeout record may still hold an older clipboard, so the text is compared again
    // instead of returning whatever was newest.
    return record && record->displayText() == shown ? record : std::nullopt;
}

bool QuillboxUnderTest::copyText(const QString &text) const
{
    return copy(QStringLiteral("UTF8_STRING"), text.toUtf8(), text).has_value();
}

} // namespace quillbox::test
