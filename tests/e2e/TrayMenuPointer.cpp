/*
 * Asks the running program where its icon or a menu entry is, through a command answered in a
 * file, and drives the real pointer there with xdotool.
 */
#include "TrayMenuPointer.h"

#include "EndToEndSupport.h"
#include "QuillboxUnderTest.h"

namespace quillbox::test {

std::optional<QPoint> TrayMenuPointer::locate(const QStringList &path)
{
    // A new name for each query, menu-1 then menu-2, keeps an earlier answer from being read as
    // this one's.
    const QString answerPath = m_quillbox.home().filePath(QStringLiteral("menu-%1").arg(++m_queries));
    // Titles are joined by '>', as in "alpha one>Lock"; an empty path asks for the icon.
    if (!m_quillbox.command(QStringLiteral("menu %1 %2").arg(answerPath, path.join(QLatin1Char('>')))))
        return std::nullopt;
    return pointAnswer(answerPath);
}

std::optional<QPoint> TrayMenuPointer::waitForOnScreen(const QStringList &path, int timeoutMs)
{
    std::optional<QPoint> point;
    // Each round sends a fresh query; on timeout the point is still empty.
    waitFor([&] { return (point = locate(path)).has_value(); }, timeoutMs);
    return point;
}

bool TrayMenuPointer::click(QPoint at)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
        QStringLiteral("click"), QStringLiteral("1")});
}

bool TrayMenuPointer::hover(QPoint at)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

} // namespace quillbox::test
