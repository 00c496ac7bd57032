#pragma once

#include "core/preferences/PasteKeystrokes.h"

#include <QCborValue>
#include <QList>
#include <QString>

#include <optional>

namespace quillbox {

/// Which keystrokes paste and copy in the application in front, by the
/// WM_CLASS of its window: most applications take Ctrl+V and Ctrl+C, but a
/// terminal reads Ctrl+V as a control character (xterm and urxvt paste the
/// PRIMARY selection with Shift+Insert, most others take Ctrl+Shift+V).
///
/// The built-in entries for the common terminals live here and nowhere
/// else. The "pasteKeystrokes" preference adds entries of the user's own,
/// an array of maps:
///   {"windowClass": "st-256color", "paste": "Ctrl+Shift+V", "copy": "Ctrl+Shift+C",
///    "pastesPrimarySelection": false}
/// "paste" and "copy" are written as the program names keys ("Shift+Insert");
/// an absent one is Ctrl+V or Ctrl+C, an empty one sends no keystroke. A
/// stored entry goes before the built-in ones, so it also replaces a
/// built-in entry of the same class. An entry that cannot be read is left
/// out with a log line.
class PasteKeystrokeTable
{
public:
    /// The built-in entries only.
    PasteKeystrokeTable();

    /// The built-in entries, after the readable entries of \a stored (the
    /// preference's value; anything but an array adds nothing).
    [[nodiscard]] static PasteKeystrokeTable withStoredEntries(const QCborValue &stored);
    [[nodiscard]] static const QList<PasteKeystrokes> &builtInEntries();

    /// The first entry whose class is \a windowInstance or \a windowClass
    /// (without case); Ctrl+V and Ctrl+C when none is.
    [[nodiscard]] PasteKeystrokes forWindow(const QString &windowInstance, const QString &windowClass) const;

    /// A keystroke written as "Ctrl+Shift+V", "Shift+Insert" or "V":
    /// modifiers (Ctrl, Alt, Shift, Super) and one key, joined by "+",
    /// without case; an empty text is no keystroke. std::nullopt when it is
    /// not one key with modifiers.
    [[nodiscard]] static std::optional<PasteKeystrokes::Keystroke> parseKeystroke(const QString &text);

    [[nodiscard]] const QList<PasteKeystrokes> &entries() const { return m_entries; }

private:
    QList<PasteKeystrokes> m_entries;
};

} // namespace quillbox
