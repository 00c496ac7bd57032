#pragma once

#include <QList>
#include <QString>

namespace quillbox {

/// One step of a split paste: put a text on the pasteboard and paste it, or
/// press Tab so the frontmost application moves to its next input field.
/// The paste engine plays a list of them in order.
struct PasteStep
{
    enum class Kind { Paste, Tab };

    Kind kind = Kind::Paste;
    /// The text to paste; empty for Tab. An empty Paste still pastes, so an
    /// address part that was not found keeps the later parts in their fields.
    QString text;

    [[nodiscard]] static PasteStep paste(const QString &text) { return {Kind::Paste, text}; }
    [[nodiscard]] static PasteStep tab() { return {Kind::Tab, {}}; }

    friend bool operator==(const PasteStep &, const PasteStep &) = default;
};

using PasteSteps = QList<PasteStep>;

} // namespace quillbox
