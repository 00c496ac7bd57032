#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <ostream>

// Failed comparisons of QString show the text rather than its bytes.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace quillbox::test {

/// How long a test waits for the program or an X client to get somewhere.
constexpr int kDeadlineMs = 20000;

/// Waits until \a done holds, looking every 50 ms and letting the event loop run.
/// False when \a timeoutMs passed first.
bool waitFor(const std::function<bool()> &done, int timeoutMs = kDeadlineMs);

/// Runs \a program to its end and answers its standard output, trimmed;
/// std::nullopt when it did not finish in time or failed.
std::optional<QString> output(const QString &program, const QStringList &arguments);

/// Runs xdotool with \a arguments; true when it succeeded.
bool xdotool(const QStringList &arguments);

/// The id of the visible window whose title is exactly \a title; empty when none is.
QString visibleWindow(const QString &title);

/// The screen position the program's test pipe wrote to \a answerPath
/// ("x y"), once the file is there; std::nullopt for "none" or no answer.
std::optional<QPoint> pointAnswer(const QString &answerPath);

} // namespace quillbox::test
