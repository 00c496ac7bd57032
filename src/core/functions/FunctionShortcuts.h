#pragma once

#include "core/functions/PasteFunction.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

namespace quillbox {

/// The modifier combination that chooses each paste function when it is held
/// during a click in the grid, a digit key or a menu-bar entry: the
/// "shortcuts" preference, one entry per row of the function table.
///
/// Each entry carries the combination twice: as device-independent event
/// flags (ModifierFlags) in its upper half, which events are matched against,
/// and as classic hotkey flags (HotKeyModifiers) in its low 16 bits, which the
/// help line is written from. An entry is the sum of the masks of its keys;
/// zero means no combination.
class FunctionShortcuts
{
public:
    static constexpr quint64 CommandMask = 0x100100;
    static constexpr quint64 OptionMask = 0x80800;
    static constexpr quint64 ControlMask = 0x41000;
    static constexpr quint64 ShiftMask = 0x20200;

    /// No function has a combination.
    FunctionShortcuts() = default;

    /// The table used when none is stored, of modifiers window managers
    /// leave to applications: Ctrl pastes separately, Shift pastes together,
    /// Ctrl+Shift deletes; the menu is the right button's.
    [[nodiscard]] static FunctionShortcuts defaults();
    /// The defaults of earlier versions (Super opens the menu, Alt pastes
    /// together, Ctrl+Alt deletes), which window managers take.
    [[nodiscard]] static FunctionShortcuts formerDefaults();

    /// A stored list brought to thirteen entries: a list of exactly seven
    /// predates the address row and gets a zero at row 4; then zeros are
    /// appended. Entries beyond the thirteenth are dropped.
    [[nodiscard]] static FunctionShortcuts fromStored(const QList<quint64> &stored);
    /// The thirteen entries in table order, as the preference stores them.
    [[nodiscard]] QList<quint64> toStored() const;

    [[nodiscard]] quint64 shortcut(PasteFunction function) const;
    void setShortcut(PasteFunction function, quint64 mask);

    /// The name of the function that a click with \a flags chooses for a
    /// clipboard of \a matchType: "Paste" without modifiers, else the first
    /// of rows 1 to 12 whose combination equals \a flags and which applies to
    /// \a matchType, else std::nullopt (the click does nothing).
    ///
    /// Only Shift, Control, Option and Command take part: Caps Lock, the
    /// numeric-pad and function-key bits and the low 16 bits are ignored, so
    /// a latched Caps Lock never blocks a paste.
    [[nodiscard]] std::optional<QString> functionForKeyModifiers(quint64 flags, int matchType) const;

    /// Whether a click with \a flags opens the cell's function menu instead:
    /// "Menu" has a combination and \a flags equal it (same bits as above).
    [[nodiscard]] bool opensMenu(quint64 flags) const;

    /// The combination of \a function for display, from its classic flags,
    /// as KeyCombinationText::modifiers() writes it ("Ctrl+Alt"); empty when
    /// the function has none.
    [[nodiscard]] QString humanReadableModifiersForFunction(PasteFunction function) const;

    /// The modifier half of the grid's help line: for every row with a
    /// combination, its help name and combination as "\u00a0name:combination\u00a0 ".
    [[nodiscard]] QString modifiersHelpString() const;

    friend bool operator==(const FunctionShortcuts &, const FunctionShortcuts &) = default;

private:
    std::array<quint64, PasteFunctions::Count> m_shortcuts {};
};

} // namespace quillbox
