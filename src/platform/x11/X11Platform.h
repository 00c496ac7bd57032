#pragma once

#include "platform/Platform.h"

#include <QByteArray>

#include <memory>

namespace quillbox {

/// Owns one real X11 implementation of every port and hands them out as a
/// Platform. Create it after the QGuiApplication (the hotkeys and the
/// workspace use its X connection) and destroy it before.
class X11Platform
{
public:
    /// Connects the ports that keep their own connection to \a displayName,
    /// or to $DISPLAY when it is empty.
    explicit X11Platform(const QByteArray &displayName = {});
    ~X11Platform();
    X11Platform(const X11Platform &) = delete;
    X11Platform &operator=(const X11Platform &) = delete;

    [[nodiscard]] Platform platform();
    /// False when the X server could not be reached.
    [[nodiscard]] bool isConnected() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quillbox
