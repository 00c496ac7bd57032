#pragma once

#include <QCborMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace quillbox {

/// The plain-text report a user sends when asking for support: versions,
/// what capture and the preferences reader noted, the sets information, the
/// ignored-clipboards log, the preferences, the program's log lines and
/// crash reports, and the sizes of the current set's files. It never holds
/// clipboard contents beyond those notes, nor a password: preference keys
/// that name a secret are left out.
class DebuggingReport
{
public:
    struct Sources
    {
        QString version;
        QString operatingSystem;
        QString debugInfo;
        QString clipboardInfo;
        /// The sets information in printable form, when it exists.
        std::optional<QString> setsInfo;
        /// The folder of the ignored-clipboards log.
        QString ignoreLogFolder;
        QCborMap preferences;
        /// The program's lines in the system log, oldest first.
        QStringList logLines;
        /// Crash reports of the program, newest first.
        QStringList crashReports;
        /// The current set's folder.
        QString currentSetFolder;
    };

    static constexpr qsizetype InitialCapacity = 50000;
    /// The longest mail link handed to the desktop; a longer report is cut
    /// (a command line carries at most 128 KiB in one argument).
    static constexpr qsizetype MaxMailUrlLength = 100000;

    [[nodiscard]] static QString build(const Sources &sources);

    /// The ignored-clipboards entries, most recent first, or nothing
    /// without an index file.
    [[nodiscard]] static std::optional<QStringList> ignoredClipboards(const QString &folder);
    /// The preferences in printable form, keys that name a secret left out.
    [[nodiscard]] static QString preferencesDescription(const QCborMap &preferences);
    /// What of a crash report goes into the report: the header and the
    /// crashing thread's stack, not the stacks of the other threads.
    [[nodiscard]] static QString crashSummary(const QString &report);

    /// The mailto: link that has the mail program compose the report to
    /// \a address, cut to fit MaxMailUrlLength with a note saying so. An
    /// empty \a address leaves the recipient for the user to fill in.
    [[nodiscard]] static QUrl mailUrl(const QString &address, const QString &report);
    /// What the user is asked and told; without an address they are told
    /// that they choose where the report goes.
    [[nodiscard]] static QString deliveryQuestion(const QString &address);
    [[nodiscard]] static QString onClipboardMessage(const QString &address);
};

} // namespace quillbox
