/*
 * Puts together a plain-text report from the values in Sources and from files read in two folders,
 * then prepares it for sending. build() adds the sections in a fixed order and leaves the parts
 * that need reading or filtering to ignoredClipboards(), preferencesDescription() and
 * crashSummary(). mailUrl() takes a finished report and shortens it until the encoded link fits.
 * The functions share only constants, so they can be called in any order.
 */
#include "core/support/DebuggingReport.h"

#include "core/files/PrivateFiles.h"

#include <QCborValue>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace quillbox {

namespace {

const QString kRule = QStringLiteral("--------------------------");
// Bounds each read of the ignored-clipboards log, the index as well as an entry, so ten entries
// come to at most 640 KiB.
constexpr qint64 MaxLogFileSize = 64 * 1024;

QString header(const QString &name)
{
    // The two-argument arg() replaces both places of %1 and the %2 in one pass, so a "%1" within
    // name stays as it is.
    return QStringLiteral("\n\n%1   %2   %1").arg(kRule, name);
}

bool namesSecret(const QString &key)
{
    // Compiled once, on the first call. It matches anywhere in the key and in either case, so
    // "mailPassword" and "TOKEN_2" both count as secret.
    static const QRegularExpression secret(
        QStringLiteral("password|passphrase|secret|token|credential"), QRegularExpression::CaseInsensitiveOption);
    return secret.match(key).hasMatch();
}

// Appends a header named \a name and the size of every file in \a folder,
// from the last to the first; nothing for a folder without files.
void appendSizes(QString &report, const QString &folder, const QString &name)
{
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name);
    // Leaving before the header is added keeps a title without lines out of the report. A folder
    // whose name begins with a dot is passed over too, even when it has files.
    if (name.startsWith(QLatin1Char('.')) || files.isEmpty())
        return;
    report += header(name);
    for (auto file = files.crbegin(); file != files.crend(); ++file)
        report += QStringLiteral("\n%1 %2").arg(file->fileName()).arg(file->size());
}

} // namespace

std::optional<QStringList> DebuggingReport::ignoredClipboards(const QString &folder)
{
    const FileRead index = PrivateFiles::read(folder + QStringLiteral("/IgnoreIndex"), MaxLogFileSize);
    if (!index.ok())
        return std::nullopt;
    // toInt() answers 0 for text that is no number, so the walk then begins at Ignore0.
    int n = QString::fromLatin1(index.data).trimmed().toInt();
    QStringList entries;
    for (int i = 0; i < 10; ++i) {
        // The ten files form a ring that is walked backwards. From index 2 the order is 2, 1, 0,
        // then -1 wraps to 9, and on down to 3. An index outside 0 to 9, such as 57, starts at 9
        // as well.
        if (n < 0 || n > 9)
            n = 9;
        const FileRead entry = PrivateFiles::read(folder + QStringLiteral("/Ignore%1").arg(n), MaxLogFileSize);
        // The first entry that cannot be read ends the walk. In a ring not yet full, with index 2
        // and no Ignore9, the answer is the three entries 2, 1 and 0. The list can be empty, which
        // is not the same as std::nullopt: build() then still prints the heading.
        if (!entry.ok())
            break;
        entries.append(QString::fromLatin1(entry.data));
        --n;
    }
    return entries;
}

QString DebuggingReport::preferencesDescription(const QCborMap &preferences)
{
    // The entries to show go into a new map, and the key alone decides; the caller's map stays as
    // it is.
    QCborMap shown;
    for (auto it = preferences.constBegin(); it != preferences.constEnd(); ++it) {
        if (!namesSecret(it.key().toString()))
            shown.insert(it.key(), it.value());
    }
    return QCborValue(shown).toDiagnosticNotation(QCborValue::LineWrapped);
}

QString DebuggingReport::crashSummary(const QString &report)
{
    // Every thread's stack begins with this line; the first is the crashing one.
    const QString marker = QStringLiteral("Stack trace of thread");
    // The second search starts behind the first match, or it would find the same line again. With
    // two or more stacks the text ends before the second one; with one or none the whole report is
    // answered unchanged.
    const qsizetype first = report.indexOf(marker);
    const qsizetype second = first < 0 ? -1 : report.indexOf(marker, first + marker.size());
    return second < 0 ? report : report.left(second).trimmed();
}

QString DebuggingReport::build(const Sources &s)
{
    QString report;
    report.reserve(InitialCapacity);
    report += QStringLiteral("Quillbox %1 Debugging info is included below.  You can delete it if irrelevant to your "
                             "email, or review it to assure that it contains no information that you do not want "
                             "sent.  It contains your preferences (with no clipboard data), information from recent "
                             "crashes (if any), and information about the size of your clipboards.\n")
                  .arg(s.version);
    report += QStringLiteral("\nOS %1\n").arg(s.operatingSystem);
    // The texts are joined with + and not put in by arg(), so a percent sign followed by a digit
    // in them is not taken for a placeholder.
    report += header(QStringLiteral("Debug Info")) + s.debugInfo;
    report += header(QStringLiteral("Clipboard Info")) + s.clipboardInfo;
    if (s.setsInfo)
        report += header(QStringLiteral("Sets Info")) + QStringLiteral("\n\n") + *s.setsInfo;

    if (const std::optional<QStringList> ignored = ignoredClipboards(s.ignoreLogFolder)) {
        report += QStringLiteral("\n\n------------   Ignore Clipboards Info (Most Recent First)   --------------\n");
        for (const QString &entry : *ignored)
            report += QLatin1Char('\n') + entry;
    }

    report += header(QStringLiteral("Preferences")) + QStringLiteral("\n\n") + preferencesDescription(s.preferences);
    report += header(QStringLiteral("Log Entries")) + QStringLiteral("\n\n");
    for (const QString &line : s.logLines)
        report += line + QLatin1Char('\n');
    for (const QString &crash : s.crashReports)
        report += header(QStringLiteral("User Crash Report")) + QStringLiteral("\n\n") + crashSummary(crash);

    // Sizes of the current set's files: those in its folder, then those of
    // any folder in it, each list from the last to the first.
    if (!s.currentSetFolder.isEmpty()) {
        // An empty path must not get here: QDir takes it for the working directory, and the report
        // would list the files there.
        const QFileInfo setFolder(s.currentSetFolder);
        appendSizes(report, setFolder.filePath(), setFolder.fileName());
        // Only the folders directly in the set's folder are listed, and links are left out, so the
        // sizes do not come from a folder linked in from elsewhere.
        const QFileInfoList folders =
            QDir(setFolder.filePath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
        for (auto folder = folders.crbegin(); folder != folders.crend(); ++folder)
            appendSizes(report, folder->filePath(), folder->fileName());
    }
    return report;
}

// Only the "@" of the address is left unencoded: a "?" or "&" in it becomes %3F or %26 and cannot
// begin a field of the link.
QUrl DebuggingReport::mailUrl(const QString &address, const QString &report)
{
    // The body is encoded whole: a "&" or "=" of the report left as it is
    // would end the body there.
    const QByteArray prefix = "mailto:" + QUrl::toPercentEncoding(address, "@") +
        "?Subject=" + QUrl::toPercentEncoding(QStringLiteral("Quillbox Debugging Info")) + "&body=";
    const QString cutNote = QStringLiteral(
        "\n\n[The rest of the debugging information did not fit into a mail link: choose Web Mail to have all of "
        "it on the clipboard.]");
    QString body = QStringLiteral("\n\n") + report;
    QByteArray encoded = prefix + QUrl::toPercentEncoding(body);
    // The limit counts encoded bytes while the cut counts characters, and a line break takes three
    // bytes where a letter takes one, so one cut may not be enough. With a prefix of 100 bytes and
    // a link of 200100, share is 99900 / 200000 = 0.4995, and the factor 0.95 brings it to about
    // 0.47 of the characters.
    while (encoded.size() > MaxMailUrlLength) {
        // Cut by the share that is too long, and again until it fits.
        const double share = double(MaxMailUrlLength - prefix.size()) / double(encoded.size() - prefix.size());
        // Taking off the note's length first drops the note of an earlier round, so the body ends
        // with one note however often it is cut.
        body = body.left(qsizetype(double(body.size() - cutNote.size()) * share * 0.95)) + cutNote;
        encoded = prefix + QUrl::toPercentEncoding(body);
    }
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

QString DebuggingReport::deliveryQuestion(const QString &address)
{
    if (address.isEmpty()) {
        return QStringLiteral("This function produces debugging information for you to email to whoever helps you "
                              "with Quillbox: you choose where to send it.  If you use a mail program this will "
                              "produce an email message in your program, with no recipient yet.  If you use web "
                              "browser-based mail, this will put the debugging information in the clipboard so you "
                              "can paste it into an email.\n\nWhich do you use?");
    }
    return QStringLiteral("This function produces debugging information to be emailed to the author.  If you use a "
                          "mail program this will produce an email message in your program.  If you use web "
                          "browser-based mail, this will put the debugging information in the clipboard so you can "
                          "paste it into an email to %1.\n\nWhich do you use?")
        .arg(address);
}

QString DebuggingReport::onClipboardMessage(const QString &address)
{
    // A text of its own, since an empty address put in for %1 would leave the sentence ending in
    // "to".
    if (address.isEmpty()) {
        return QStringLiteral("The debugging information is on your clipboard.  Please paste it into an email to "
                              "whoever you choose to send it to.");
    }
    return QStringLiteral("The debugging information is on your clipboard.  Please paste it into an email to %1")
        .arg(address);
}

} // namespace quillbox
