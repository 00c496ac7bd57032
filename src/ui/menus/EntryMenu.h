#pragma once

#include "ui/menus/MenuEntry.h"

#include <QHash>
#include <QMenu>

#include <functional>
#include <optional>

namespace quillbox {

/// A QMenu filled from menu entries. Every entry chosen, in this menu or in
/// a submenu, reaches the one handler of the top menu. An entry that opens a
/// submenu and has a command of its own (a tray clipboard entry) is also
/// chosen by a click or Return on it, as a menu entry that pastes must be.
class EntryMenu final : public QMenu
{
    Q_OBJECT
public:
    using Handler = std::function<void(const MenuEntry &)>;

    explicit EntryMenu(QWidget *parent = nullptr);
    ~EntryMenu() override;

    /// Replaces the menu's entries. \a pictureHeight is the height pictures
    /// of entries are shown at (0: the style's icon size).
    void setEntries(const QList<MenuEntry> &entries, int pictureHeight = 0);
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    /// Whether a click or Return with these modifiers on an entry that opens
    /// a submenu and has a command of its own opens the submenu instead of
    /// choosing the entry (the modifiers that open a clipboard's menu).
    void setOpensSubmenu(std::function<bool(Qt::KeyboardModifiers)> opens) { m_opensSubmenu = std::move(opens); }
    /// While the handler runs: the modifiers held with the click or key that
    /// chose the entry; std::nullopt when no event of this menu chose it.
    [[nodiscard]] std::optional<Qt::KeyboardModifiers> choosingModifiers() const { return m_choosingModifiers; }

    /// The action of the entry titled \a title, in this menu or (for a path
    /// of titles) its submenus; nullptr when there is none.
    [[nodiscard]] QAction *actionForPath(const QStringList &titles);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fill(QMenu *menu, const QList<MenuEntry> &entries);
    /// Fills a submenu the first time it is needed: a tray menu of 99
    /// clipboards would otherwise make a thousand actions at each opening.
    void populate(QMenu *submenu);
    void choose(const MenuEntry &entry);
    /// Chooses the entry of a submenu-opening \a action when it runs a command.
    bool chooseSubmenuEntry(QAction *action, Qt::KeyboardModifiers modifiers);
    [[nodiscard]] EntryMenu *topMenu();

    Handler m_handler;
    std::function<bool(Qt::KeyboardModifiers)> m_opensSubmenu;
    std::optional<Qt::KeyboardModifiers> m_choosingModifiers;
    /// The entries of submenus not filled yet.
    QHash<QMenu *, QList<MenuEntry>> m_pending;
    QStyle *m_style = nullptr;
};

} // namespace quillbox
