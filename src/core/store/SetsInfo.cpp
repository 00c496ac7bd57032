/*
 * Converts the sets information to and from CBOR and looks sets up by name. Reading repairs what
 * it can, so the rest of the program can count on "Main" being there, on names being unique and on
 * "current" naming a set of the list. Writing stores the members as they are, without these
 * checks.
 */
#include "core/store/SetsInfo.h"

#include <QCborArray>
#include <QCborMap>
#include <QSet>

namespace quillbox {

const QString SetsInfo::kMainSetName = QStringLiteral("Main");

namespace {
const QString kCurrent = QStringLiteral("current");
const QString kNoteCurrent = QStringLiteral("noteCurrent");
const QString kSets = QStringLiteral("sets");
} // namespace

SetsInfo SetsInfo::fresh()
{
    SetsInfo info;
    info.current = kMainSetName;
    info.noteCurrent = kMainSetName;
    info.sets.append(ClipboardSet::named(kMainSetName));
    return info;
}

std::optional<SetsInfo> SetsInfo::fromCbor(const QCborValue &root)
{
    // A missing "sets" is an error, an empty array is not: that gives a list with "Main" alone.
    if (!root.isMap() || !root.toMap().value(kSets).isArray())
        return std::nullopt;
    const QCborMap map = root.toMap();
    const QCborArray entries = map.value(kSets).toArray();
    SetsInfo info;
    // One more than the entries, for a "Main" that may have to be added.
    info.sets.reserve(entries.size() + 1);
    // The file is outside input: a search of the list per entry made a file
    // of 100,000 sets take most of a minute to read.
    QSet<QString> seen;
    seen.reserve(entries.size());
    for (const auto &entry : entries) {
        auto set = entry.isMap() ? ClipboardSet::fromCbor(entry.toMap()) : std::nullopt;
        // The first entry of a name wins; a later one is dropped with its settings.
        if (set && !seen.contains(set->name)) {
            seen.insert(set->name);
            info.sets.append(std::move(*set));
        }
    }
    if (info.indexOf(kMainSetName) < 0)
        info.sets.prepend(ClipboardSet::named(kMainSetName));
    // find() cannot return null here, since "Main" was added above if it was missing.
    info.find(kMainSetName)->setLocked = false;
    info.current = map.value(kCurrent).toString();
    if (info.indexOf(info.current) < 0)
        info.current = kMainSetName;
    // Empty is the note window's "Current Set"; a set that is gone is forgotten.
    info.noteCurrent = map.value(kNoteCurrent).toString();
    // Unlike "current", this does not fall back to "Main": an unknown name becomes empty.
    if (info.indexOf(info.noteCurrent) < 0)
        info.noteCurrent.clear();
    return info;
}

QCborValue SetsInfo::toCbor() const
{
    QCborArray array;
    for (const ClipboardSet &set : sets)
        array.append(set.toCbor());
    QCborMap map;
    map.insert(kCurrent, current);
    map.insert(kNoteCurrent, noteCurrent);
    map.insert(kSets, array);
    return map;
}

int SetsInfo::indexOf(const QString &name) const
{
    for (qsizetype i = 0; i < sets.size(); ++i) {
        if (sets.at(i).name == name)
            return static_cast<int>(i);
    }
    return -1;
}

// The pointer leads into the list itself, so changes through it change the set. It must not be
// kept across adding or removing sets, which can move the elements.
ClipboardSet *SetsInfo::find(const QString &name)
{
    const int i = indexOf(name);
    return i < 0 ? nullptr : &sets[i];
}

const ClipboardSet *SetsInfo::find(const QString &name) const
{
    const int i = indexOf(name);
    return i < 0 ? nullptr : &sets.at(i);
}

} // namespace quillbox
