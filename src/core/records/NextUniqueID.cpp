#include "core/records/NextUniqueID.h"

#include "core/records/ClipboardEntry.h"

#include <algorithm>
#include <vector>

namespace quillbox {

quint64 nextUniqueIDAfter(const QList<ClipboardEntry> &clipboards, quint64 n)
{
    // Sorted once, then walked upwards: the same answer as rescanning the
    // list for every taken candidate, without the quadratic cost.
    std::vector<quint64> used;
    used.reserve(static_cast<size_t>(clipboards.size()));
    for (const ClipboardEntry &entry : clipboards)
        used.push_back(entry.id());
    std::sort(used.begin(), used.end());

    quint64 candidate = n + 1;
    auto it = std::lower_bound(used.begin(), used.end(), candidate);
    while (it != used.end() && *it == candidate) {
        ++candidate;
        it = std::lower_bound(it, used.end(), candidate);
    }
    return candidate;
}

} // namespace quillbox
