#pragma once

#include "EndToEndSupport.h"

#include <QPoint>
#include <QStringList>

#include <optional>

namespace quillbox::test {

class QuillboxUnderTest;

/// Finds the tray icon and the entries of the open tray menu through the
/// program's test pipe, and moves the real pointer to them.
class TrayMenuPointer
{
public:
    explicit TrayMenuPointer(const QuillboxUnderTest &quillbox)
        : m_quillbox(quillbox)
    { }

    /// The screen position of the tray icon (no titles) or of the entry at
    /// \a path of the open tray menu; std::nullopt when it is not on screen.
    std::optional<QPoint> locate(const QStringList &path = {});
    /// Waits until the icon or the entry at \a path is on screen.
    std::optional<QPoint> waitForOnScreen(const QStringList &path = {}, int timeoutMs = kDeadlineMs);

    static bool click(QPoint at);
    static bool hover(QPoint at);

private:
    const QuillboxUnderTest &m_quillbox;
    int m_queries = 0;
};

} // namespace quillbox::test
