/*
 * Converts a clipboard set's settings to and from a CBOR map. Reading keeps the keys it does not
 * know in unknownKeys, and writing starts from them, so loading and saving a set carries them
 * through.
 */
#include "core/store/ClipboardSet.h"

namespace quillbox {

namespace {
const QString kName = QStringLiteral("Name");
const QString kAutoDeleteOption = QStringLiteral("AutoDeleteOption");
const QString kSetLocked = QStringLiteral("setLocked");
const QString kSearchField = QStringLiteral("searchField");
const QString kID = QStringLiteral("ID");
} // namespace

ClipboardSet ClipboardSet::named(const QString &name)
{
    ClipboardSet set;
    set.name = name;
    return set;
}

std::optional<ClipboardSet> ClipboardSet::fromCbor(const QCborMap &map)
{
    const QCborValue name = map.value(kName);
    // Only a missing or non-string name rejects the map; an unusable auto-delete option, search
    // field or ID leaves that member at its default.
    if (!name.isString())
        return std::nullopt;
    ClipboardSet set;
    set.name = name.toString();
    const QCborValue option = map.value(kAutoDeleteOption);
    if (option.isInteger() && option.toInteger() >= 0 && option.toInteger() <= kMaxAutoDeleteOption)
        set.autoDeleteOption = static_cast<int>(option.toInteger());
    set.setLocked = map.value(kSetLocked).isTrue();
    if (map.value(kSearchField).isString())
        set.searchField = map.value(kSearchField).toString();
    const QCborValue id = map.value(kID);
    if (id.isInteger() && id.toInteger() >= 0)
        set.lastID = static_cast<quint64>(id.toInteger());
    set.unknownKeys = map;
    // toCbor() writes no ID when lastID is unset, so a rejected one, such as -1, would be written
    // back if it stayed in unknownKeys.
    for (const QString &known : {kName, kAutoDeleteOption, kSetLocked, kSearchField, kID})
        set.unknownKeys.remove(known);
    return set;
}

QCborMap ClipboardSet::toCbor() const
{
    QCborMap map = unknownKeys;
    map.insert(kName, name);
    map.insert(kAutoDeleteOption, autoDeleteOption);
    map.insert(kSetLocked, setLocked);
    map.insert(kSearchField, searchField);
    if (lastID)
        map.insert(kID, static_cast<qint64>(*lastID));
    return map;
}

} // namespace quillbox
