#pragma once

#include <QString>
#include <QStringList>

namespace quillbox {

/// The name of a set's folder in the store root: "clipboards" for "Main",
/// "clipboards" followed by the set's name for any other set whose name makes
/// one plain file name, and "clipboards%" followed by the SHA-256 of the name
/// in hexadecimal for the rest. The set keeps its name everywhere else.
///
/// Names come from the sets information file, which anyone who can write the
/// store (or a shared folder holding it) controls: a name with "/" once
/// reached outside the store, and "" named the folder of "Main". Every
/// result is one component, never "." or "..", and different names always
/// give different folders: a name that looks like a mapped one is mapped too.
class SetFolderName
{
public:
    [[nodiscard]] static QString forSet(const QString &name);
    /// Whether \a name is used as it is.
    [[nodiscard]] static bool isUsableAsIs(const QString &name);
    /// Earlier versions nested the folder of a name with "/" ("Work/Home" in
    /// "clipboardsWork/Home"). Moves each such folder of \a names in \a root
    /// to the set's folder when that does not exist yet, deepest first, and
    /// only along real folders of the store: no "." or ".." component and no
    /// link on the way.
    static void moveNestedFolders(const QString &root, const QStringList &names);

private:
    static bool moveNestedFolder(const QString &root, const QString &name);
};

} // namespace quillbox
