#pragma once

#include <QList>

namespace quillbox {

class ClipboardEntry;

/// The smallest identifier greater than \a n that no record of \a clipboards
/// uses as its auto-delete "ID" (a record without one counts as using 0).
[[nodiscard]] quint64 nextUniqueIDAfter(const QList<ClipboardEntry> &clipboards, quint64 n);

} // namespace quillbox
