/*
 * Installs the build tree into a temporary prefix for each test and examines the result as a
 * desktop, a packager or a user would meet it. The fixture's SetUp does the install, so a test
 * body runs only once the prefix is filled. External tools go through run(), which folds exit code
 * and output into one value, while desktopEntryKeys(), fromHelp() and fromManualPage() turn text
 * into maps and sets that tests compare. The last test drives the installed program itself, first
 * through its desktop entry and then through the test pipe.
 */
#include "EndToEndSupport.h"
#include "QuillboxUnderTest.h"
#include "app/AppDelegate.h"
#include "platform/x11/AutostartLoginItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace quillbox::test {
namespace {

const QString kId(AppDelegate::applicationId);
const QString kBinDir = QStringLiteral(QUILLBOX_INSTALL_BINDIR);
const QString kDataDir = QStringLiteral(QUILLBOX_INSTALL_DATADIR);

struct Finished
{
    // Stays -1 when the program could not start, ran out of time or crashed, so a check for 0
    // covers those cases too.
    int exitCode = -1;
    QString output;
};

/// Runs \a program to its end with standard error merged into the output.
Finished run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Also false when the program failed to start, in which case the kill below has nothing to do.
    // The default result then carries no output.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished(5000);
        return {};
    }
    // QProcess gives a meaningful exit code only after a normal exit, so a crash is mapped to -1
    // here.
    return {
        process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAll())};
}

/// The keys of a desktop entry's [Desktop Entry] group.
QMap<QString, QString> desktopEntryKeys(const QString &path)
{
    QFile file(path);
    QMap<QString, QString> keys;
    // An unreadable file gives an empty map, and callers see that as missing keys.
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    bool inEntry = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // Each group header switches collecting on or off, so the Name of a later group such as
        // [Desktop Action x] cannot replace the entry's own. A key line is split at its first '='
        // only: "Exec=quillbox --a=b" gives the key "Exec" and the value "quillbox --a=b".
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.contains(QLatin1Char('=')))
            keys.insert(line.section(QLatin1Char('='), 0, 0).trimmed(), line.section(QLatin1Char('='), 1).trimmed());
    }
    return keys;
}

/// The build tree installed into a temporary prefix, as `cmake --install`
/// puts it for a user or a package.
class InstalledQuillbox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_prefix.isValid());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test looks into a
        // half-filled prefix.
        const Finished install = run(QStringLiteral(QUILLBOX_CMAKE),
            {QStringLiteral("--install"), QStringLiteral(QUILLBOX_BUILD_DIR), QStringLiteral("--prefix"),
                m_prefix.path()});
        ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    }

    // QTemporaryDir::filePath() accepts relative names only, so the install directories passed in
    // must be relative to the prefix.
    [[nodiscard]] QString installed(const QString &relative) const { return m_prefix.filePath(relative); }
    [[nodiscard]] QString program() const { return installed(kBinDir + QStringLiteral("/quillbox")); }
    [[nodiscard]] QString desktopEntry() const
    {
        return installed(kDataDir + QStringLiteral("/applications/") + kId + QStringLiteral(".desktop"));
    }
    [[nodiscard]] QString book() const { return installed(kDataDir + QStringLiteral("/quillbox/QuillboxHelp")); }

    // Removed with the fixture object. GoogleTest makes a new one for each test, so tests never
    // share a prefix.
    QTemporaryDir m_prefix;
};

TEST_F(InstalledQuillbox, PutsItsFilesWhereADesktopLooksAndTheyPassItsValidators)
{
    for (const QString &executable :
        QStringList {kBinDir + QStringLiteral("/quillbox"), kBinDir + QStringLiteral("/quillbox-help")})
        EXPECT_TRUE(QFileInfo(installed(executable)).isExecutable()) << executable.toStdString();
    const QString metainfo = installed(kDataDir + QStringLiteral("/metainfo/") + kId + QStringLiteral(".metainfo.xml"));
    for (const QString &file : QStringList {desktopEntry(), metainfo, book() + QStringLiteral("/index.html"),
             book() + QStringLiteral("/images/grid-running.png"),
             installed(QStringLiteral(QUILLBOX_INSTALL_MANDIR) + QStringLiteral("/man1/quillbox.1.gz"))})
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();

    // The entry names the icon it installs, at every size a panel or menu asks for.
    const QMap<QString, QString> entry = desktopEntryKeys(desktopEntry());
    // The icon is named without path or extension; the theme lookup adds the size directory and
    // suffix that are checked next.
    EXPECT_EQ(entry.value(QStringLiteral("Icon")), kId);
    const QString icons = installed(kDataDir + QStringLiteral("/icons/hicolor/"));
    EXPECT_TRUE(QFileInfo(icons + QStringLiteral("scalable/apps/") + kId + QStringLiteral(".svg")).isFile());
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // One arg() fills both places of %1, so 16 gives "16x16/apps/". A missing or unreadable
        // file loads as a null image of size 0x0 and fails the comparison, so no separate
        // existence check is needed.
        const QImage image(icons + QStringLiteral("%1x%1/apps/").arg(size) + kId + QStringLiteral(".png"));
        EXPECT_EQ(image.size(), QSize(size, size)) << size;
    }

    const Finished desktop = run(QStringLiteral("desktop-file-validate"), {desktopEntry()});
    EXPECT_EQ(desktop.exitCode, 0) << desktop.output.toStdString();
    // The validator can exit with 0 and still print hints, hence the demand for no output at all.
    // run() merges standard error, so messages there count too.
    EXPECT_EQ(desktop.output, QString()) << "hints or warnings";
    // With --no-net the validator does not try to reach the URLs in the metadata, so the result
    // does not depend on a network.
    const Finished appstream =
        run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo});
    EXPECT_EQ(appstream.exitCode, 0) << appstream.output.toStdString();
    QFile metainfoFile(metainfo);
    ASSERT_TRUE(metainfoFile.open(QIODevice::ReadOnly));
    const QString component = QString::fromUtf8(metainfoFile.readAll());
    EXPECT_TRUE(component.contains(QStringLiteral("<id>%1</id>").arg(kId)));
    // Software centres find the program to launch through this id, so it has to equal the file
    // name of the installed desktop entry.
    EXPECT_TRUE(component.contains(QStringLiteral("<launchable type=\"desktop-id\">%1.desktop</launchable>").arg(kId)));
    // The closing quote ends the version, so 1.2 does not match a release 1.20. The tag is left
    // open because further attributes may follow.
    EXPECT_TRUE(component.contains(QStringLiteral("<release version=\"%1\"").arg(QStringLiteral(QUILLBOX_VERSION))));
}

TEST_F(InstalledQuillbox, TheAutostartEntryIsNamedAndDrawnAsTheInstalledOne)
{
    QTemporaryDir autostart;
    ASSERT_TRUE(autostart.isValid());
    // The temporary directory stands in for the user's autostart directory, so registering leaves
    // the real login items alone.
    AutostartLoginItem item(autostart.path(), kId + QStringLiteral(".desktop"), program());
    ASSERT_TRUE(item.registerItem());
    const QMap<QString, QString> started = desktopEntryKeys(autostart.filePath(kId + QStringLiteral(".desktop")));
    const QMap<QString, QString> entry = desktopEntryKeys(desktopEntry());
    for (const QString &key : QStringList {QStringLiteral("Type"), QStringLiteral("Name"), QStringLiteral("Comment"),
             QStringLiteral("Icon"), QStringLiteral("Terminal")})
        EXPECT_EQ(started.value(key), entry.value(key)) << key.toStdString();
    // value() answers an empty string for a missing key, so two empty maps would pass the loop
    // above. This shows that there was something to compare.
    ASSERT_TRUE(started.contains(QStringLiteral("Name")));
}

TEST_F(InstalledQuillbox, CpackMakesADebianPackageOfTheInstallWithItsLibraryDependencies)
{
    QTemporaryDir packages;
    ASSERT_TRUE(packages.isValid());
    // -B sends the package to the temporary directory, so the search below finds only what this
    // run made.
    const Finished cpack = run(QStringLiteral(QUILLBOX_CPACK),
        {QStringLiteral("--config"), QStringLiteral(QUILLBOX_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-G"),
            QStringLiteral("DEB"), QStringLiteral("-B"), packages.path()});
    ASSERT_EQ(cpack.exitCode, 0) << cpack.output.toStdString();
    const QStringList debs = QDir(packages.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
    // Fatal, because first() below needs a non-empty list; a second package would also make the
    // choice ambiguous.
    ASSERT_EQ(debs.size(), 1) << cpack.output.toStdString();
    const QString deb = packages.filePath(debs.first());

    // Trimming drops the newline that dpkg-deb prints, which the exact comparisons below would
    // otherwise trip over.
    const auto field = [&deb](const QString &name) {
        return run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb, name}).output.trimmed();
    };
    EXPECT_EQ(field(QStringLiteral("Package")), QStringLiteral("quillbox"));
    // An exact match, so a packaging revision such as "-1" after the version would fail here.
    EXPECT_EQ(field(QStringLiteral("Version")), QStringLiteral(QUILLBOX_VERSION));
    EXPECT_FALSE(field(QStringLiteral("Maintainer")).isEmpty());
    EXPECT_FALSE(field(QStringLiteral("Description")).isEmpty());
    // Found by dpkg-shlibdeps; the help library is the package's own.
    const QString depends = field(QStringLiteral("Depends"));
    // Substring matches let version constraints and suffixes through: "libqt6widgets6t64 (>= 6.4)"
    // satisfies "libqt6widgets6".
    for (const QString &library : {QStringLiteral("libqt6widgets6"), QStringLiteral("libqt6keychain1"),
             QStringLiteral("libxcb-xtest0"), QStringLiteral("libgcrypt20")})
        EXPECT_TRUE(depends.contains(library)) << depends.toStdString();
    EXPECT_FALSE(depends.contains(QStringLiteral("VXHelp"), Qt::CaseInsensitive)) << depends.toStdString();

    // The archive lists its paths with a leading "./" and under the package's own /usr, not under
    // the temporary prefix of the fixture.
    const QString contents = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), deb}).output;
    for (const QString &file : {QStringLiteral("./usr/bin/quillbox"), QStringLiteral("./usr/bin/quillbox-help"),
             QStringLiteral("./usr/share/applications/org.quillbox.Quillbox.desktop"),
             QStringLiteral("./usr/share/quillbox/QuillboxHelp/index.html")})
        EXPECT_TRUE(contents.contains(file)) << file.toStdString();
}

/// The commands (first word of each line of the list) and long options of
/// `quillbox --help`.
struct Documented
{
    // Both sets hold bare words, with options stripped of their leading dashes, so the two sources
    // compare whatever their order, repetition or markup.
    QSet<QString> commands;
    QSet<QString> options;
};

// Takes two passes over the text: one for the command list, which depends on its heading, and one
// for options, which may stand in any part of the help.
Documented fromHelp(const QString &help)
{
    Documented found;
    bool inCommands = false;
    for (const QString &line : help.split(QLatin1Char('\n'))) {
        // The heading opens the list and the first line without a two-space indent, a blank one
        // included, closes it. Every indented line between counts as a command, so a description
        // wrapped onto a second line would add a false one.
        if (line.startsWith(QStringLiteral("Commands for")))
            inCommands = true;
        else if (inCommands && line.startsWith(QStringLiteral("  ")))
            found.commands.insert(line.trimmed().section(QLatin1Char(' '), 0, 0));
        else
            inCommands = false;
    }
    // Anchored to the indent, so an option mentioned inside a description is not counted. "  -j,
    // --json" yields "json", and the capture stops at a space or '='.
    static const QRegularExpression option(QStringLiteral("^\\s+(?:-\\w, )?--([\\w-]+)"));
    for (const QString &line : help.split(QLatin1Char('\n'))) {
        if (const QRegularExpressionMatch match = option.match(line); match.hasMatch())
            found.options.insert(match.captured(1));
    }
    return found;
}

/// The same, from the tags of the COMMANDS and OPTIONS sections of the manual page.
Documented fromManualPage(const QString &page)
{
    Documented found;
    QString section;
    bool tag = false;
    // Removes font escapes such as \fB, a font macro at the start of the line, and quotes, leaving
    // the words a reader sees.
    static const QRegularExpression fonts(QStringLiteral("\\\\f[BIRP]|^\\.(?:B|I|BI|BR|IR|RB)\\s+|\""));
    for (QString line : page.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral(".SH "))) {
            section = line.mid(4).trimmed();
            continue;
        }
        // In man markup the line after .TP is the tag and the lines after that are its
        // description. The flag therefore covers exactly one line, and commands or options named
        // in running text are ignored.
        if (line.startsWith(QStringLiteral(".TP"))) {
            tag = true;
            continue;
        }
        if (!tag)
            continue;
        tag = false;
        // Roff writes a literal hyphen as "\-". The tag `.BR \-j ", " \-\-json` becomes "-j ,
        // --json", from which the option pattern takes "json".
        line.remove(fonts).replace(QStringLiteral("\\-"), QStringLiteral("-"));
        if (section == u"COMMANDS") {
            found.commands.insert(line.trimmed().section(QLatin1Char(' '), 0, 0));
        } else if (section == u"OPTIONS") {
            // Unlike the pattern in fromHelp() this one is not anchored, since a tag may put a
            // short form or several long options on one line.
            static const QRegularExpression option(QStringLiteral("--([\\w-]+)"));
            for (const QRegularExpressionMatch &match : option.globalMatch(line))
                found.options.insert(match.captured(1));
        }
    }
    return found;
}

// QSet has no stable order; sorting makes equal sets give equal strings and lets a failure show
// both lists side by side.
QString sorted(const QSet<QString> &words)
{
    QStringList list(words.cbegin(), words.cend());
    list.sort();
    return list.join(u' ');
}

TEST_F(InstalledQuillbox, ItsManualPageDocumentsEveryCommandAndOptionOfHelp)
{
    const Finished help = run(program(), {QStringLiteral("--help")});
    ASSERT_EQ(help.exitCode, 0) << help.output.toStdString();
    const Finished page = run(QStringLiteral("gzip"),
        {QStringLiteral("-dc"),
            installed(QStringLiteral(QUILLBOX_INSTALL_MANDIR) + QStringLiteral("/man1/quillbox.1.gz"))});
    ASSERT_EQ(page.exitCode, 0) << page.output.toStdString();

    const Documented told = fromHelp(help.output);
    const Documented manual = fromManualPage(page.output);
    // Two empty sets would compare equal, so a known command and option first prove that the help
    // parser found anything.
    ASSERT_TRUE(told.commands.contains(QStringLiteral("show"))) << help.output.toStdString();
    ASSERT_TRUE(told.options.contains(QStringLiteral("json"))) << help.output.toStdString();
    EXPECT_EQ(sorted(manual.commands), sorted(told.commands)) << "the manual page's commands, then those of --help";
    EXPECT_EQ(sorted(manual.options), sorted(told.options)) << "the manual page's options, then those of --help";
}

TEST_F(InstalledQuillbox, StartsFromItsDesktopEntryAndItsHelpOpensTheInstalledBook)
{
    QuillboxUnderTest quillbox(program());
    ASSERT_TRUE(quillbox.prepare());

    // As a desktop launches an entry: the Exec line's words without field
    // codes, the program looked up on a PATH that holds the prefix.
    QStringList exec =
        desktopEntryKeys(desktopEntry()).value(QStringLiteral("Exec")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Field codes such as %U are placeholders for files or URLs; with none to pass, a launcher
    // drops them.
    exec.removeIf([](const QString &word) { return word.startsWith(QLatin1Char('%')); });
    ASSERT_FALSE(exec.isEmpty());
    const QStringList path = QStringList {installed(kBinDir)} + qEnvironmentVariable("PATH").split(QLatin1Char(':'));
    // takeFirst() also removes the program's name, leaving in exec just the arguments for start()
    // below.
    const QString found = QStandardPaths::findExecutable(exec.takeFirst(), path);
    // Catches another quillbox on PATH being found instead. Canonical paths keep a symbolic link
    // in the temporary path from causing a false mismatch.
    ASSERT_EQ(QFileInfo(found).canonicalFilePath(), QFileInfo(program()).canonicalFilePath());
    QProcess launched;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), path.join(QLatin1Char(':')));
    launched.setProcessEnvironment(environment);
    launched.setProcessChannelMode(QProcess::ForwardedChannels);
    launched.start(found, exec);
    ASSERT_TRUE(launched.waitForStarted(10000));

    // "show" is refused until the program has finished starting.
    EXPECT_TRUE(waitFor([&quillbox] {
        const std::optional<QuillboxUnderTest::Ended> shown = quillbox.runAnother({QStringLiteral("show")});
        return shown && shown->exitCode == 0;
    })) << "the program started from the entry never answered";
    const std::optional<QuillboxUnderTest::Ended> quit = quillbox.runAnother({QStringLiteral("quit")});
    EXPECT_TRUE(quit && quit->exitCode == 0);
    // The quit command should end this process. It is killed and reaped before FAIL() leaves the
    // test, so no instance outlives it.
    if (!launched.waitForFinished(15000)) {
        launched.kill();
        launched.waitForFinished(5000);
        FAIL() << "the program started from the entry did not quit";
    }

    // Again with the test pipe, to press the grid's Help button.
    ASSERT_TRUE(quillbox.start(true));
    ASSERT_TRUE(waitFor([&quillbox] {
        const std::optional<QuillboxUnderTest::Ended> shown = quillbox.runAnother({QStringLiteral("show")});
        return shown && shown->exitCode == 0;
    }));
    std::optional<QPoint> help;
    // The lambda stores its latest answer in help, so the position remains available for the click
    // once the wait succeeds.
    ASSERT_TRUE(waitFor([&] { return (help = quillbox.locateWidget(QStringLiteral("stripHelpButton"))).has_value(); }));
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(help->x()), QString::number(help->y()),
        QStringLiteral("click"), QStringLiteral("1")}));
    QString location;
    // A soft check, so that a silent help viewer still lets the test reach quit() at the end.
    EXPECT_TRUE(waitFor([&] { return !(location = quillbox.helpViewerLocation()).isEmpty(); }))
        << "no help viewer answers";
    const QString page = QFileInfo(QUrl(location).toLocalFile()).canonicalFilePath();
    // The added slash requires a page inside the book's directory; a sibling whose name merely
    // begins the same would not match.
    EXPECT_TRUE(page.startsWith(QFileInfo(book()).canonicalFilePath() + QLatin1Char('/'))) << location.toStdString();
    EXPECT_TRUE(quillbox.quit());
}

} // namespace
} // namespace quillbox::test
