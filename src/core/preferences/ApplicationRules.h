#pragma once

#include "core/preferences/ApplicationBundle.h"

#include <QCborArray>
#include <QCborMap>
#include <QHash>
#include <QString>
#include <QStringList>

namespace quillbox {

struct PreferenceValues;

/// The per-application rules kept under "exclusionApplicationArray" and the
/// look-up lists that capture and pasting consult.
namespace ApplicationRules {

/// The keys of a stored entry, which the rules table edits in place.
namespace Key {
inline const QString AppPath = QStringLiteral("appPath");
inline const QString AppIcon = QStringLiteral("appIcon");
inline const QString Ignore = QStringLiteral("ignore");
inline const QString Paste = QStringLiteral("paste");
inline const QString Set = QStringLiteral("set");
inline const QString SetName = QStringLiteral("setName");
} // namespace Key

/// Capture rule of an entry ("ignore").
enum Capture { NotSpecified = 0, DoNotSave = 1, Ignore = 2, Always = 3 };
/// Paste rule of an entry ("paste").
enum Paste { PasteNotSpecified = 0, Formatted = 1, Unformatted = 2 };

/// Brings one stored entry to the current form: an older entry's
/// "preference" becomes "ignore" and "paste", "path" becomes "appPath", and
/// an empty or missing "appIcon" marker becomes "1". Returns whether the
/// entry changed.
bool normaliseEntry(QCborMap &entry);

/// Normalises \a rules in place (entries that are not maps are left as
/// they are) and returns whether any entry changed.
bool normaliseEntries(QCborArray &rules);

/// Rebuilds the look-up lists and the debugging text of \a values from
/// \a rules, walking them from the last to the first. An application that
/// can no longer be read contributes only its file name to the paste lists.
void deriveLists(const QCborArray &rules, const ApplicationBundleReader &readBundle, PreferenceValues &values);

/// Brings the set of each rule up to an edit of the sets: a renamed set is
/// followed under its new name, a deleted one is dropped ("setName" removed,
/// "set" 0), and "set" becomes the place of "setName" in \a setNames (the
/// set pop-up lists them after its first item). Returns the deleted names
/// that some rule had named.
QStringList followSetChanges(
    QCborArray &rules, const QHash<QString, QString> &renamed, const QStringList &deleted, const QStringList &setNames);

} // namespace ApplicationRules

} // namespace quillbox
