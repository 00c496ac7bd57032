#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace quillbox {

/// What an edit of the sets did to names that others keep (the application
/// rules, the set for new notes).
struct SetsEditOutcome
{
    /// Former name -> new name of every renamed set.
    QHash<QString, QString> renamed;
    /// Sets that no longer exist, by the name they had.
    QStringList deleted;
    /// Whether the store on disk follows; false when a write failed (what
    /// could not be finished is finished at the next opening).
    bool written = true;
};

} // namespace quillbox
