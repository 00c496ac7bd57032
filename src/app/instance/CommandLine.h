#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace quillbox {

struct InstanceAddress;

/// The command line's end of the commands for scripts: turns `quillbox
/// <command> <arguments>` into one request to the program running on the
/// display, and its answer into plain text or, with --json, one JSON object
/// on standard output.
///
/// Exit statuses: 0 done; 1 nothing runs on the display, it refused or could
/// not do it; 2 the words or their arguments are wrong.
class CommandLine
{
public:
    struct Options
    {
        bool json = false;
        std::optional<QString> set; ///< --set, for list
        std::optional<QString> type; ///< --type, for read
    };

    CommandLine(const std::optional<InstanceAddress> &address, Options options, std::FILE *input = stdin,
        std::FILE *output = stdout, std::FILE *errors = stderr);

    /// Runs \a words: the command and its arguments.
    int run(const QStringList &words);
    /// Asks the running program to import the file at \a path (made absolute).
    int importFile(const QString &path);

    /// Prints one line for \a command: \a text, or the JSON object. The exit
    /// status is 0, or \a failure when \a ok is false.
    int report(const QString &command, bool ok, const QString &text, int failure = 1);

private:
    int ask(const QString &command, const QJsonObject &arguments);
    int printAnswer(const QString &command, const QJsonObject &answer);
    [[nodiscard]] std::optional<QByteArray> readInput(QString &problem);
    [[nodiscard]] static std::optional<int> position(const QString &word);

    const std::optional<InstanceAddress> &m_address;
    Options m_options;
    std::FILE *m_input;
    std::FILE *m_output;
    std::FILE *m_errors;
};

} // namespace quillbox
