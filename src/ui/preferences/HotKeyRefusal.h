#pragma once

#include <QString>

namespace quillbox {

/// Why a key combination cannot be a hotkey, as the alert tells it.
struct HotKeyRefusal
{
    QString message;
    QString informativeText;
};

} // namespace quillbox
