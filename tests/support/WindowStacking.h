#pragma once

#include <QProcess>
#include <QStringList>
#include <QWidget>

namespace quillbox::test {

/// Whether the window manager stacks \a above higher than \a below, as its
/// _NET_CLIENT_LIST_STACKING (bottom to top) says on the test's display.
/// Both must be managed top-level windows on screen.
inline bool stackedAbove(const QWidget &above, const QWidget &below)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    if (!xprop.waitForFinished(5000))
        return false;
    // "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x..., 0x..."
    const QString list = QString::fromLatin1(xprop.readAllStandardOutput()).section(QLatin1Char('#'), 1);
    QList<quint64> ids;
    for (const QString &hex : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids.append(hex.trimmed().toULongLong(nullptr, 16));
    const qsizetype top = ids.indexOf(static_cast<quint64>(above.window()->winId()));
    const qsizetype bottom = ids.indexOf(static_cast<quint64>(below.window()->winId()));
    return top >= 0 && bottom >= 0 && top > bottom;
}

} // namespace quillbox::test
