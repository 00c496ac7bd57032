#pragma once

#include "core/store/ClipboardSet.h"

#include <QString>

#include <optional>

namespace quillbox {

/// One set as the sets editor leaves it, with where its clipboards come from.
struct EditedSet
{
    /// Name and options as they are to be.
    ClipboardSet set;
    /// The name, when the editor opened, of the set whose clipboards it
    /// holds; nothing for a set added in the editor.
    std::optional<QString> source {};
    /// A duplicate: the clipboards of source are copied and source keeps its own.
    bool duplicate {false};
    /// The automatic-deletion choice the set had when the editor opened,
    /// recorded only when it was changed there.
    std::optional<int> originalAutoDeleteOption {};
};

} // namespace quillbox
