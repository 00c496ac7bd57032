/*
 * Turns held modifier keys into paste functions through one array of masks, indexed by the row
 * numbers of PasteFunction. The table comes from a set of defaults, a stored list or single
 * setShortcut() calls. Clicks are matched on the upper flag half of a mask, while the help text is
 * written from its low 16 bits, so an entry needs both halves to work and to be shown.
 */
#include "core/functions/FunctionShortcuts.h"

#include "core/functions/FunctionNames.h"
#include "core/keys/KeyCombinationText.h"
#include "platform/KeyCodes.h"

namespace quillbox {

namespace {

constexpr quint64 KeyModifiers =
    ModifierFlags::Shift | ModifierFlags::Control | ModifierFlags::Option | ModifierFlags::Command;

// Lists stored before the address row existed had seven entries.
constexpr qsizetype ListBeforeAddressRow = 7;

constexpr QChar NoBreakSpace {0x00a0};

std::size_t rowOf(PasteFunction function)
{
    return static_cast<std::size_t>(function);
}

} // namespace

FunctionShortcuts FunctionShortcuts::defaults()
{
    // Only Ctrl and Shift: window managers take Alt+click and Super+click
    // (openbox, Xfce and KDE move windows with Alt, GNOME with Super), so
    // those clicks never reach the grid. The menu has the right button.
    FunctionShortcuts table;
    table.setShortcut(PasteFunction::PasteAsSeparate, CommandMask);
    table.setShortcut(PasteFunction::Together, ShiftMask);
    // The two masks share no bits, so joining them equals adding them: 0x100100 | 0x20200 =
    // 0x120300.
    table.setShortcut(PasteFunction::Delete, CommandMask | ShiftMask);
    return table;
}

FunctionShortcuts FunctionShortcuts::formerDefaults()
{
    FunctionShortcuts table;
    table.setShortcut(PasteFunction::Menu, ControlMask);
    table.setShortcut(PasteFunction::PasteAsSeparate, CommandMask);
    table.setShortcut(PasteFunction::Together, OptionMask);
    table.setShortcut(PasteFunction::Delete, CommandMask | OptionMask);
    return table;
}

FunctionShortcuts FunctionShortcuts::fromStored(const QList<quint64> &stored)
{
    QList<quint64> entries = stored;
    // The old rows 4 to 6 move up to 5 to 7, the places of Lock, Unlock and Delete; unshifted, the
    // last one would land on Unlock.
    if (entries.size() == ListBeforeAddressRow)
        entries.insert(static_cast<qsizetype>(PasteFunction::PasteAsAddress), 0);

    FunctionShortcuts table;
    for (qsizetype i = 0; i < entries.size() && i < PasteFunctions::Count; ++i)
        table.m_shortcuts[static_cast<std::size_t>(i)] = entries.at(i);
    return table;
}

QList<quint64> FunctionShortcuts::toStored() const
{
    return QList<quint64>(m_shortcuts.begin(), m_shortcuts.end());
}

quint64 FunctionShortcuts::shortcut(PasteFunction function) const
{
    return m_shortcuts[rowOf(function)];
}

void FunctionShortcuts::setShortcut(PasteFunction function, quint64 mask)
{
    m_shortcuts[rowOf(function)] = mask;
}

std::optional<QString> FunctionShortcuts::functionForKeyModifiers(quint64 flags, int matchType) const
{
    const quint64 held = flags & KeyModifiers;
    // Must come before the loop: a row without a combination holds zero and would equal an empty
    // set of modifiers.
    if (held == 0)
        return QString(FunctionNames::Paste);

    for (PasteFunction function : PasteFunctions::all()) {
        // Menu is a row like the others, so without this skip its name could be returned as a
        // paste function for match type 0.
        if (function == PasteFunction::Menu)
            continue;
        // A row that does not apply is passed over, so rows for different match types can share
        // one combination. With the defaults, Ctrl gives "Paste As Separate" for type 2 and
        // nothing for type 5.
        if ((shortcut(function) & KeyModifiers) == held && PasteFunctions::appliesTo(function, matchType))
            return PasteFunctions::functionName(function);
    }
    return std::nullopt;
}

bool FunctionShortcuts::opensMenu(quint64 flags) const
{
    const quint64 menu = shortcut(PasteFunction::Menu) & KeyModifiers;
    // Without the test for zero, a plain click would open the menu whenever Menu has no
    // combination.
    return menu != 0 && menu == (flags & KeyModifiers);
}

QString FunctionShortcuts::humanReadableModifiersForFunction(PasteFunction function) const
{
    return KeyCombinationText::modifiers(static_cast<quint32>(shortcut(function) & 0xffffu));
}

QString FunctionShortcuts::modifiersHelpString() const
{
    QString help;
    help.reserve(100);
    for (PasteFunction function : PasteFunctions::all()) {
        const QString modifiers = humanReadableModifiersForFunction(function);
        if (modifiers.isEmpty())
            continue;
        help += NoBreakSpace + PasteFunctions::helpFunction(function) + QLatin1Char(':') + modifiers + NoBreakSpace +
            QLatin1Char(' ');
    }
    return help;
}

} // namespace quillbox
