/*
 * Converts between key codes with modifier flags and the text shown to the user. combination()
 * joins the results of modifiers() and key(), while keyCode() goes the other way, from a key's
 * name to its code, through the same built-in table. Nothing here keeps state.
 */
#include "core/keys/KeyCombinationText.h"

#include "platform/KeyCodeTable.h"
#include "platform/KeyCodes.h"

#include <utility>

namespace quillbox::KeyCombinationText {

QString modifiers(quint32 hotKeyModifiers)
{
    // The order of this table is the order in the text: Shift and Command together give
    // "Ctrl+Shift", whichever bit is higher.
    static constexpr std::pair<quint32, QLatin1StringView> Names[] = {
        {HotKeyModifiers::Command, QLatin1StringView("Ctrl")},
        {HotKeyModifiers::Option, QLatin1StringView("Alt")},
        {HotKeyModifiers::Shift, QLatin1StringView("Shift")},
        {HotKeyModifiers::Control, QLatin1StringView("Super")},
    };
    QString text;
    for (const auto &[flag, name] : Names) {
        if ((hotKeyModifiers & flag) == 0)
            continue;
        if (!text.isEmpty())
            text += QLatin1Char('+');
        text += name;
    }
    return text;
}

QString key(int keyCode, const QString &layoutName)
{
    if (keyCode == KeyCodes::None)
        return {};
    // One character at a time, so that a letter without a one-letter capital
    // (ß) keeps its own form.
    if (layoutName.size() == 1)
        return QString(layoutName.front().toUpper());
    // Longer layout names are words, so their capitals stay as given.
    if (!layoutName.isEmpty())
        return layoutName;
    if (const KeyCodeTable::Key *known = KeyCodeTable::find(keyCode))
        return QString::fromUtf8(known->name);
    return QStringLiteral("Key %1").arg(keyCode);
}

int keyCode(const QString &name)
{
    // The first match in table order wins.
    for (const KeyCodeTable::Key &known : KeyCodeTable::keys()) {
        if (name.compare(QString::fromUtf8(known.name), Qt::CaseInsensitive) == 0)
            return known.keyCode;
    }
    return KeyCodes::None;
}

QString combination(quint32 hotKeyModifiers, int keyCode, const QString &layoutName)
{
    const QString keyText = key(keyCode, layoutName);
    // Modifiers without a key make no combination, so they are not shown alone.
    if (keyText.isEmpty())
        return {};
    const QString modifierText = modifiers(hotKeyModifiers);
    return modifierText.isEmpty() ? keyText : modifierText + QLatin1Char('+') + keyText;
}

} // namespace quillbox::KeyCombinationText
