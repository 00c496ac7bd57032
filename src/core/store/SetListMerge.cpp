#include "core/store/SetListMerge.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace quillbox {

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

// Inserts \a record into \a list after the record of \a list that precedes
// it in \a order (the nearest one that \a list holds), else at the top.
void insertInOrder(QList<ClipboardEntry> &list, const QList<ClipboardEntry> &order, qsizetype at,
    const ClipboardEntry &record, quint64 *after = nullptr)
{
    qsizetype position = 0;
    quint64 neighbour = 0;
    for (qsizetype i = at - 1; i >= 0 && neighbour == 0; --i) {
        const QString wanted = SetListMerge::key(order.at(i));
        for (qsizetype j = 0; j < list.size(); ++j) {
            if (SetListMerge::key(list.at(j)) == wanted) {
                position = j + 1;
                neighbour = list.at(j).identity();
                break;
            }
        }
    }
    list.insert(position, record);
    if (after)
        *after = neighbour;
}

} // namespace

SetListMerge::Result SetListMerge::merge(
    const QList<ClipboardEntry> &mine, const QList<ClipboardEntry> &disk, const QSet<QString> &base)
{
    Result result;
    const QSet<QString> onDisk = keys(disk);
    for (const ClipboardEntry &record : mine) {
        const QString k = key(record);
        if (onDisk.contains(k)) {
            result.list.append(record);
        } else if (base.contains(k)) {
            result.dropped.insert(record.identity());
        } else {
            result.list.append(record);
            // Never saved: in memory only by choice, not waiting for a write.
            if (!record.noSave())
                result.mineOnly = true;
        }
    }
    const QSet<QString> mineKeys = keys(mine);
    for (qsizetype i = 0; i < disk.size(); ++i) {
        const QString k = key(disk.at(i));
        if (mineKeys.contains(k) || base.contains(k))
            continue;
        quint64 after = 0;
        insertInOrder(result.list, disk, i, disk.at(i), &after);
        result.adopted.append({after, disk.at(i)});
    }
    return result;
}

void SetListMerge::unite(QList<ClipboardEntry> &list, const QList<ClipboardEntry> &copy)
{
    const QSet<QString> present = keys(list);
    for (qsizetype i = 0; i < copy.size(); ++i) {
        if (!present.contains(key(copy.at(i))))
            insertInOrder(list, copy, i, copy.at(i));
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
            if (!base.contains(set.name) || set.name == preferMine)
                result.sets.append(set);
            continue;
        }
        const std::optional<quint64> lastID = std::max(there->lastID, set.lastID);
        if (set.name == preferMine)
            *there = set;
        there->lastID = lastID;
    }
    return result;
}

} // namespace quillbox
