/*
 * Keeps an ordered list of keystroke entries and answers a window with the first one that matches.
 * Stored entries are parsed one by one and put in front of the built-in ones, so position alone
 * decides which applies. A stored entry is taken whole or left out: a keystroke text that cannot
 * be parsed rejects the entry it belongs to. An empty text is a valid result meaning no keystroke,
 * and must stay distinct from a failed parse.
 */
#include "core/preferences/PasteKeystrokeTable.h"

#include "core/keys/KeyCombinationText.h"
#include "core/preferences/PreferencesLog.h"

#include <QCborArray>
#include <QCborMap>

#include <utility>

namespace quillbox {

namespace {

using Keystroke = PasteKeystrokes::Keystroke;

constexpr Keystroke kShiftInsert {ModifierFlags::Shift, KeyCodes::Insert};
// Command is the flag for Ctrl here, as in the modifier table of parseKeystroke().
constexpr Keystroke kCtrlShiftV {ModifierFlags::Command | ModifierFlags::Shift, KeyCodes::V};
constexpr Keystroke kCtrlShiftC {ModifierFlags::Command | ModifierFlags::Shift, KeyCodes::C};
constexpr Keystroke kNoKeystroke {};

// The keys that only modify others; a keystroke of one of them alone does nothing.
constexpr int kFirstModifierKey = 54;
constexpr int kLastModifierKey = 62;

QList<PasteKeystrokes> makeBuiltInEntries()
{
    // xterm and urxvt paste PRIMARY with Shift+Insert and copy by selecting:
    // their Ctrl+C interrupts the program in the terminal, so no copy keystroke.
    const auto primary = [](const char *windowClass) {
        return PasteKeystrokes {QString::fromLatin1(windowClass), kShiftInsert, kNoKeystroke, true};
    };
    const auto shifted = [](const char *windowClass) {
        return PasteKeystrokes {QString::fromLatin1(windowClass), kCtrlShiftV, kCtrlShiftC, false};
    };
    return {
        primary("XTerm"),
        primary("URxvt"),
        shifted("Gnome-terminal"),
        shifted("konsole"),
        shifted("Xfce4-terminal"),
        shifted("Alacritty"),
        shifted("kitty"),
        shifted("Terminator"),
    };
}

std::optional<PasteKeystrokes> readEntry(const QCborMap &map)
{
    // Starts from the default keystrokes, which stay in place for a key that is absent from the
    // map.
    PasteKeystrokes entry;
    entry.windowClass = map.value(QLatin1StringView("windowClass")).toString().trimmed();
    if (entry.windowClass.isEmpty())
        return std::nullopt;
    // Each name is paired with a pointer to the field it fills, so both keystrokes go through the
    // same checks.
    for (const auto &[name, keystroke] :
        {std::pair {QLatin1StringView("paste"), &entry.paste}, std::pair {QLatin1StringView("copy"), &entry.copy}}) {
        const QCborValue value = map.value(name);
        if (value.isUndefined())
            continue;
        // A value that is present but not a string fails like an unreadable text. An empty string
        // passes, because the parser returns a keystroke for it rather than std::nullopt.
        const std::optional<Keystroke> parsed =
            value.isString() ? PasteKeystrokeTable::parseKeystroke(value.toString()) : std::nullopt;
        if (!parsed)
            return std::nullopt;
        *keystroke = *parsed;
    }
    const QCborValue primary = map.value(QLatin1StringView("pastesPrimarySelection"));
    // An absent flag means false, but one of another type rejects the entry instead of being
    // guessed at.
    if (!primary.isUndefined() && !primary.isBool())
        return std::nullopt;
    entry.pastesPrimarySelection = primary.toBool(false);
    return entry;
}

} // namespace

PasteKeystrokeTable::PasteKeystrokeTable()
    : m_entries(builtInEntries())
{ }

const QList<PasteKeystrokes> &PasteKeystrokeTable::builtInEntries()
{
    // Built on first use and kept until the program ends, so the returned reference stays valid.
    static const QList<PasteKeystrokes> entries = makeBuiltInEntries();
    return entries;
}

PasteKeystrokeTable PasteKeystrokeTable::withStoredEntries(const QCborValue &stored)
{
    PasteKeystrokeTable table;
    // An unset preference is the normal case and is not logged, unlike a value of the wrong type.
    if (stored.isUndefined())
        return table;
    if (!stored.isArray()) {
        qCWarning(lcPreferences) << "the paste keystrokes preference is not a list; using the built-in table";
        return table;
    }
    QList<PasteKeystrokes> own;
    for (const QCborValue value : stored.toArray()) {
        const std::optional<PasteKeystrokes> entry = value.isMap() ? readEntry(value.toMap()) : std::nullopt;
        if (!entry) {
            qCWarning(lcPreferences).noquote()
                << "leaving out a paste keystrokes entry that cannot be read:" << value.toDiagnosticNotation();
            continue;
        }
        own.append(*entry);
    }
    // Built-in entries are not removed. A stored "xterm" comes before the built-in "XTerm", and
    // since the lookup ignores case and stops at the first match, the built-in one is no longer
    // reached. Among stored entries of the same class the earlier one wins for the same reason.
    table.m_entries = own + table.m_entries;
    return table;
}

PasteKeystrokes PasteKeystrokeTable::forWindow(const QString &windowInstance, const QString &windowClass) const
{
    for (const PasteKeystrokes &entry : m_entries) {
        // Both names are tested against one entry before moving to the next, so an earlier entry
        // that matches the class beats a later one that matches the instance. An empty window name
        // is not compared.
        if ((!windowInstance.isEmpty() && entry.windowClass.compare(windowInstance, Qt::CaseInsensitive) == 0) ||
            (!windowClass.isEmpty() && entry.windowClass.compare(windowClass, Qt::CaseInsensitive) == 0))
            return entry;
    }
    return {};
}

std::optional<Keystroke> PasteKeystrokeTable::parseKeystroke(const QString &text)
{
    static constexpr std::pair<QLatin1StringView, quint64> Modifiers[] = {
        {QLatin1StringView("Ctrl"), ModifierFlags::Command},
        {QLatin1StringView("Alt"), ModifierFlags::Option},
        {QLatin1StringView("Shift"), ModifierFlags::Shift},
        {QLatin1StringView("Super"), ModifierFlags::Control},
    };
    QString rest = text.trimmed();
    if (rest.isEmpty())
        return kNoKeystroke;
    // For "Ctrl+Shift+V" the loop collects the two modifiers and leaves "V". For "Ctrl++" it takes
    // "Ctrl" and leaves "+", and the loop stops because that plus is at position 0.
    Keystroke keystroke;
    // Modifiers first; what follows the last one is the key, whose own name
    // may hold a "+" ("Num +").
    for (qsizetype plus = rest.indexOf(QLatin1Char('+')); plus > 0; plus = rest.indexOf(QLatin1Char('+'))) {
        const QString word = rest.left(plus).trimmed();
        quint64 flag = 0;
        for (const auto &[name, modifier] : Modifiers) {
            if (word.compare(name, Qt::CaseInsensitive) == 0)
                flag = modifier;
        }
        // The word before this plus is no modifier, so the text from here on is kept whole as the
        // key name, as with "Num +".
        if (flag == 0)
            break;
        keystroke.flags |= flag;
        rest = rest.mid(plus + 1).trimmed();
    }
    keystroke.keyCode = KeyCombinationText::keyCode(rest);
    // An unknown key name is refused, and so is a modifier key standing as the main key; both ends
    // of the range are included.
    if (keystroke.keyCode == KeyCodes::None ||
        (keystroke.keyCode >= kFirstModifierKey && keystroke.keyCode <= kLastModifierKey))
        return std::nullopt;
    return keystroke;
}

} // namespace quillbox
