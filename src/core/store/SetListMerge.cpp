/*
 * Merges by comparing keys instead of records: a list is first turned into a parallel list of
 * keys, and insertInOrder() keeps the two in step, index for index. merge() and mergeSets() tell a
 * deletion from an addition by whether the base knows the key or name. unite() has no base, so it
 * just adds what is missing.
 */
#include "core/store/SetListMerge.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace quillbox {

// The prefixes keep a file name from ever equalling a hash. The folder part of the path is left
// out, as it can differ between computers.
QString SetListMerge::key(const ClipboardEntry &record)
{
    if (record.itemsPath() && !record.itemsPath()->isEmpty())
        return QStringLiteral("file:") + QFileInfo(*record.itemsPath()).fileName();
    // Without an items file (a write that kept the items inline) the
    // contents are all a record has; the selection is this program's own.
    ClipboardEntry contents = record;
    contents.setSelected(false);
    return QStringLiteral("data:") +
        QString::fromLatin1(QCryptographicHash::hash(contents.toCbor().toCbor(), QCryptographicHash::Sha1).toHex());
}

QSet<QString> SetListMerge::keys(const QList<ClipboardEntry> &list)
{
    QSet<QString> out;
    out.reserve(list.size());
    for (const ClipboardEntry &record : list)
        out.insert(key(record));
    return out;
}

namespace {

QStringList keyList(const QList<ClipboardEntry> &list)
{
    QStringList out;
    out.reserve(list.size());
    for (const ClipboardEntry &record : list)
        out.append(SetListMerge::key(record));
    return out;
}

// Inserts order[at] into \a list (whose keys are \a listKeys) after the
// nearest record before it in \a order that the list holds, else at the top.
// Answers the identity of that neighbour, 0 for the top.
quint64 insertInOrder(QList<ClipboardEntry> &list, QStringList &listKeys, const QList<ClipboardEntry> &order,
    const QStringList &orderKeys, qsizetype at)
{
    qsizetype position = 0;
    quint64 neighbour = 0;
    // Walks back through the order towards its start. With order [a, b, c], at = 2 and a list [a,
    // x], b is not found and a is, so c goes in at 1: [a, c, x].
    for (qsizetype i = at - 1; i >= 0; --i) {
        const qsizetype found = listKeys.indexOf(orderKeys.at(i));
        if (found >= 0) {
            position = found + 1;
            neighbour = list.at(found).identity();
            break;
        }
    }
    list.insert(position, order.at(at));
    listKeys.insert(position, orderKeys.at(at));
    return neighbour;
}

} // namespace

SetListMerge::Result SetListMerge::merge(
    const QList<ClipboardEntry> &mine, const QList<ClipboardEntry> &disk, const QSet<QString> &base)
{
    Result result;
    const QStringList diskKeys = keyList(disk);
    const QSet<QString> onDisk(diskKeys.cbegin(), diskKeys.cend());
    const QStringList mineKeys = keyList(mine);
    QStringList resultKeys;
    for (qsizetype i = 0; i < mine.size(); ++i) {
        const ClipboardEntry &record = mine.at(i);
        const QString &k = mineKeys.at(i);
        // Seen before and now gone from the disk: deleted by the other side. With base {a, b},
        // mine [a, b] and disk [b, c], a is dropped, b stays and c is adopted after b.
        if (!onDisk.contains(k) && base.contains(k)) {
            result.dropped.insert(record.identity());
            continue;
        }
        result.list.append(record);
        resultKeys.append(k);
        // A record never saved is in memory only by choice, not waiting for a write.
        if (!onDisk.contains(k) && !record.noSave())
            result.mineOnly = true;
    }
    const QSet<QString> known(mineKeys.cbegin(), mineKeys.cend());
    for (qsizetype i = 0; i < disk.size(); ++i) {
        // A key the base holds but mine lacks was deleted here, so the disk's copy is not taken
        // back.
        if (known.contains(diskKeys.at(i)) || base.contains(diskKeys.at(i)))
            continue;
        // resultKeys grows with each insertion, so an adopted record can be the neighbour of the
        // next: new records c, d on disk with nothing in mine give c at the top and d after c. The
        // entries of adopted therefore have to be applied in their order.
        const quint64 after = insertInOrder(result.list, resultKeys, disk, diskKeys, i);
        result.adopted.append({after, disk.at(i)});
    }
    return result;
}

void SetListMerge::unite(QList<ClipboardEntry> &list, const QList<ClipboardEntry> &copy)
{
    QStringList listKeys = keyList(list);
    const QStringList copyKeys = keyList(copy);
    for (qsizetype i = 0; i < copy.size(); ++i) {
        // Looks in the growing key list, so a key that occurs twice in the copy is added once.
        if (!listKeys.contains(copyKeys.at(i)))
            insertInOrder(list, listKeys, copy, copyKeys, i);
    }
}

QSet<QString> SetListMerge::setNames(const SetsInfo &info)
{
    QSet<QString> names;
    for (const ClipboardSet &set : info.sets)
        names.insert(set.name);
    return names;
}

SetsInfo SetListMerge::mergeSets(
    const SetsInfo &mine, const SetsInfo &disk, const QSet<QString> &base, const QString &preferMine)
{
    SetsInfo result = disk;
    const QSet<QString> mineNames = setNames(mine);
    result.sets.removeIf([&](const ClipboardSet &set) {
        return set.name != SetsInfo::kMainSetName && !mineNames.contains(set.name) && base.contains(set.name);
    });
    for (const ClipboardSet &set : mine.sets) {
        ClipboardSet *there = result.find(set.name);
        if (!there) {
            // Missing on disk and known to the base means deleted there. The set being written is
            // added all the same, or the change to it would be lost.
            if (!base.contains(set.name) || set.name == preferMine)
                result.sets.append(set);
            continue;
        }
        // Taken before the entry may be replaced below, so that neither side's higher number is
        // lost: 5 on disk and 8 in mine give 8. An empty optional compares lower than a number.
        const std::optional<quint64> lastID = std::max(there->lastID, set.lastID);
        if (set.name == preferMine)
            *there = set;
        there->lastID = lastID;
    }
    return result;
}

} // namespace quillbox
