#include "ui/menus/EntryMenu.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QProxyStyle>

namespace quillbox {

namespace {

const char *const kEntryProperty = "quillboxMenuEntry";

/// The application's style with menu pictures at the height the menu asks for.
class PictureSizeStyle final : public QProxyStyle
{
public:
    int pictureHeight = 0;

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_SmallIconSize && pictureHeight > 0)
            return pictureHeight;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

EntryMenu::EntryMenu(QWidget *parent)
    : QMenu(parent)
{ }

EntryMenu::~EntryMenu() = default;

void EntryMenu::setEntries(const QList<MenuEntry> &entries, int pictureHeight)
{
    // Submenus are children of this menu; the old ones go with their actions.
    for (QMenu *old : findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
        old->deleteLater();
    m_pending.clear();
    clear();
    if (pictureHeight > 0) {
        if (!m_style) {
            auto *style = new PictureSizeStyle;
            style->setParent(this);
            m_style = style;
            setStyle(style);
        }
        static_cast<PictureSizeStyle *>(m_style)->pictureHeight = pictureHeight;
    }
    fill(this, entries);
}

void EntryMenu::fill(QMenu *menu, const QList<MenuEntry> &entries)
{
    for (const MenuEntry &entry : entries) {
        switch (entry.kind) {
        case MenuEntry::Kind::Separator:
            menu->addSeparator();
            continue;
        case MenuEntry::Kind::Note: {
            QAction *note = menu->addAction(entry.title);
            note->setEnabled(false);
            continue;
        }
        case MenuEntry::Kind::Submenu: {
            auto *submenu = new QMenu(entry.title, this);
            m_pending.insert(submenu, entry.children);
            connect(submenu, &QMenu::aboutToShow, this, [this, submenu] { populate(submenu); });
            QAction *action = menu->addMenu(submenu);
            action->setEnabled(entry.enabled);
            action->setCheckable(entry.checkable);
            action->setChecked(entry.checked);
            if (!entry.image.isNull())
                action->setIcon(QIcon(QPixmap::fromImage(entry.image)));
            if (!entry.command.isEmpty()) {
                action->setProperty(kEntryProperty, true);
                MenuEntry own = entry;
                own.children.clear();
                connect(action, &QAction::triggered, this, [this, own] { choose(own); });
            }
            continue;
        }
        case MenuEntry::Kind::Action: {
            QAction *action = menu->addAction(entry.title);
            action->setEnabled(entry.enabled);
            action->setCheckable(entry.checkable);
            action->setChecked(entry.checked);
            if (!entry.image.isNull())
                action->setIcon(QIcon(QPixmap::fromImage(entry.image)));
            connect(action, &QAction::triggered, this, [this, entry] { choose(entry); });
            continue;
        }
        }
    }
}

void EntryMenu::populate(QMenu *submenu)
{
    const auto it = m_pending.constFind(submenu);
    if (it == m_pending.cend())
        return;
    const QList<MenuEntry> entries = *it;
    m_pending.erase(it);
    fill(submenu, entries);
}

void EntryMenu::choose(const MenuEntry &entry)
{
    if (m_handler)
        m_handler(entry);
}

QAction *EntryMenu::actionForPath(const QStringList &titles)
{
    QMenu *menu = this;
    QAction *found = nullptr;
    for (const QString &title : titles) {
        if (!menu)
            return nullptr;
        populate(menu);
        found = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text() == title) {
                found = action;
                break;
            }
        }
        if (!found)
            return nullptr;
        menu = found->menu();
    }
    return found;
}

bool EntryMenu::chooseSubmenuEntry(QAction *action)
{
    if (!action || !action->menu() || !action->isEnabled() || !action->property(kEntryProperty).isValid())
        return false;
    // A menu entry that pastes must close the menu first, so the paste goes
    // to the application that had the focus.
    hide();
    action->trigger();
    return true;
}

void EntryMenu::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && chooseSubmenuEntry(actionAt(event->position().toPoint())))
        return;
    QMenu::mouseReleaseEvent(event);
}

void EntryMenu::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && chooseSubmenuEntry(activeAction()))
        return;
    QMenu::keyPressEvent(event);
}

} // namespace quillbox
