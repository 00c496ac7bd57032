#pragma once

#include <QImage>
#include <QList>
#include <QString>

namespace quillbox {

/// One entry of a menu as plain data: what a QMenu is filled from, and what
/// tests read without showing a menu. An entry runs either a clipboard
/// function (\c function, on the clipboard at \c index, -1 for none) or a
/// command of the menu's owner (\c command); an entry with \c children opens
/// a submenu and runs nothing itself.
///
/// A menu stays open while clipboards come and go: an entry that acts on a
/// clipboard or a set names them by \c clipboard and \c set, and its owner
/// finds them again by those when it is chosen; \c index is only where the
/// clipboard was when the menu was built.
struct MenuEntry
{
    enum class Kind { Action, Separator, Submenu, Note };

    Kind kind = Kind::Action;
    QString title;
    /// The function the dispatcher runs, by its name; empty for a command.
    QString function;
    /// The clipboard's position in the current set when the menu was built; -1 for none.
    int index = -1;
    /// The clipboard's identity (ClipboardEntry::identity()); 0 for none.
    quint64 clipboard = 0;
    /// The set the entry acts on, the current set when the menu was built; empty for none.
    QString set;
    /// What the owner runs for an entry that is no clipboard function.
    QString command;
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    /// A picture of the clipboard, already at the size it is shown.
    QImage image;
    /// The clipboard's label, which the title begins with as " label ": drawn
    /// in the grid's label colours.
    QString label;
    /// The letter of the clipboard's recognition mark, as its grid cell shows
    /// it ('N', 'F', 'W', 'A', 'M', 'U'); 0 for none.
    char mark = 0;
    QList<MenuEntry> children;

    [[nodiscard]] static MenuEntry make(Kind kind, const QString &title)
    {
        MenuEntry entry;
        entry.kind = kind;
        entry.title = title;
        return entry;
    }
    [[nodiscard]] static MenuEntry separator() { return make(Kind::Separator, QString()); }
    /// An entry that only tells something; it runs nothing and is disabled.
    [[nodiscard]] static MenuEntry note(const QString &title)
    {
        MenuEntry entry = make(Kind::Note, title);
        entry.enabled = false;
        return entry;
    }
    [[nodiscard]] static MenuEntry functionEntry(const QString &title, int index)
    {
        MenuEntry entry = make(Kind::Action, title);
        entry.function = title;
        entry.index = index;
        return entry;
    }
    [[nodiscard]] static MenuEntry commandEntry(const QString &title, const QString &command)
    {
        MenuEntry entry = make(Kind::Action, title);
        entry.command = command;
        return entry;
    }
    [[nodiscard]] static MenuEntry submenu(const QString &title, QList<MenuEntry> children)
    {
        MenuEntry entry = make(Kind::Submenu, title);
        entry.children = std::move(children);
        return entry;
    }

    /// The entry titled \a title among \a entries, or nullptr.
    [[nodiscard]] static const MenuEntry *find(const QList<MenuEntry> &entries, const QString &title)
    {
        for (const MenuEntry &entry : entries) {
            if (entry.title == title)
                return &entry;
        }
        return nullptr;
    }
};

} // namespace quillbox
