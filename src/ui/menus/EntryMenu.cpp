#include "ui/menus/EntryMenu.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace quillbox {

namespace {

const char *const kEntryProperty = "quillboxMenuEntry";

/// The application's style with menu pictures at the height the menu asks
/// for, and entries of several lines (a clipboard shown on three or six
/// lines): the style draws one line, so each line is drawn as an entry of
/// its own over the entry's background.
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

    QSize sizeFromContents(
        ContentsType type, const QStyleOption *option, const QSize &size, const QWidget *widget) const override
    {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (type != CT_MenuItem || !item || !item->text.contains(QLatin1Char('\n')))
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        const QStringList lines = item->text.split(QLatin1Char('\n'));
        QStyleOptionMenuItem longest = *item;
        longest.text = *std::max_element(lines.cbegin(), lines.cend(), [&item](const QString &a, const QString &b) {
            return item->fontMetrics.horizontalAdvance(a) < item->fontMetrics.horizontalAdvance(b);
        });
        // The menu measured the text as one line: as wide as its longest line instead.
        const QSize contents(item->fontMetrics.horizontalAdvance(longest.text), size.height());
        QSize one = QProxyStyle::sizeFromContents(type, &longest, contents, widget);
        const int textHeight = item->fontMetrics.lineSpacing() * static_cast<int>(lines.size());
        one.setHeight(std::max(one.height(), textHeight + 2 * kLineMargin));
        return one;
    }

    void drawControl(
        ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override
    {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (element != CE_MenuItem || !item || !item->text.contains(QLatin1Char('\n'))) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionMenuItem frame = *item;
        frame.text.clear();
        QProxyStyle::drawControl(element, &frame, painter, widget);
        const QStringList lines = item->text.split(QLatin1Char('\n'));
        const int lineHeight = item->fontMetrics.lineSpacing();
        QStyleOptionMenuItem line = *item;
        line.icon = QIcon();
        line.checkType = QStyleOptionMenuItem::NotCheckable;
        line.menuItemType = QStyleOptionMenuItem::Normal;
        for (int i = 0; i < lines.size(); ++i) {
            line.text = lines.at(i);
            line.rect =
                QRect(item->rect.x(), item->rect.y() + kLineMargin + i * lineHeight, item->rect.width(), lineHeight);
            QProxyStyle::drawControl(element, &line, painter, widget);
        }
    }

private:
    static constexpr int kLineMargin = 4;
};

/// A padlock, the mark of a locked clipboard's entry, drawn at \a side pixels
/// over \a picture (or alone).
QIcon lockedIcon(const QImage &picture, int side)
{
    QPixmap pixmap = picture.isNull() ? QPixmap(side, side) : QPixmap::fromImage(picture);
    if (picture.isNull())
        pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal size = std::min<qreal>(std::min(pixmap.width(), pixmap.height()), 18);
    const QRectF body(pixmap.width() - size, pixmap.height() - size * 0.6, size, size * 0.6);
    QPen shackle(QColor(0x80, 0x10, 0x10), std::max<qreal>(1.5, size / 8));
    painter.setPen(shackle);
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(body.x() + size * 0.22, body.y() - size * 0.38, size * 0.56, size * 0.7), 0, 180 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xc0, 0x20, 0x20));
    painter.drawRoundedRect(body, size / 8, size / 8);
    painter.end();
    return QIcon(pixmap);
}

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
            // A checked entry that opens a submenu is a locked clipboard: a
            // padlock says so where a check box would look like an option.
            if (entry.checked)
                action->setIcon(lockedIcon(entry.image, 18));
            else if (!entry.image.isNull())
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
    if (!m_pending.contains(submenu))
        return;
    fill(submenu, m_pending.take(submenu));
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
