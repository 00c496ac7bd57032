#pragma once

#include "core/store/ClipboardSet.h"

#include <QCborValue>
#include <QList>

#include <optional>

namespace quillbox {

/// The sets information file's root: the current set, the set notes go to
/// and every set in display order.
struct SetsInfo
{
    static const QString kMainSetName; ///< "Main"

    QString current; ///< "current"
    QString noteCurrent; ///< "noteCurrent"
    QList<ClipboardSet> sets; ///< "sets"

    /// {"current": "Main", "noteCurrent": "Main", "sets": [Main]}.
    [[nodiscard]] static SetsInfo fresh();
    /// Nothing unless \a root is a map with a "sets" array. Set entries
    /// without a name are dropped, as are later duplicates of a name; "Main"
    /// is put first when it is missing and never reads as locked; a
    /// "current" that names no set reads as "Main".
    [[nodiscard]] static std::optional<SetsInfo> fromCbor(const QCborValue &root);
    [[nodiscard]] QCborValue toCbor() const;

    [[nodiscard]] int indexOf(const QString &name) const;
    [[nodiscard]] ClipboardSet *find(const QString &name);
    [[nodiscard]] const ClipboardSet *find(const QString &name) const;

    friend bool operator==(const SetsInfo &, const SetsInfo &) = default;
};

} // namespace quillbox
