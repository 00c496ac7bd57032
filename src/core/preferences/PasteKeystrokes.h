#pragma once

#include "platform/KeyCodes.h"

#include <QString>
#include <QtGlobal>

namespace quillbox {

/// How one kind of application window is told to paste and to copy: the
/// keystrokes (ModifierFlags and a virtual key code; no key means none is
/// sent) and whether it pastes from the PRIMARY selection rather than the
/// general pasteboard.
struct PasteKeystrokes
{
    struct Keystroke
    {
        quint64 flags = 0;
        int keyCode = KeyCodes::None;

        [[nodiscard]] bool isNone() const { return keyCode == KeyCodes::None; }
        friend bool operator==(const Keystroke &, const Keystroke &) = default;
    };

    /// The WM_CLASS class or instance it applies to, compared without case.
    QString windowClass;
    Keystroke paste {ModifierFlags::Command, KeyCodes::V};
    Keystroke copy {ModifierFlags::Command, KeyCodes::C};
    bool pastesPrimarySelection = false;

    friend bool operator==(const PasteKeystrokes &, const PasteKeystrokes &) = default;
};

} // namespace quillbox
