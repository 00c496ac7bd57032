/*
 * Builds a popup menu from a list of entries and passes the chosen one to a handler. setEntries
 * drops the old submenus and calls fill, which creates the actions at once but parks a submenu's
 * children in m_pending until populate adds them, on first showing or when actionForPath walks
 * through. Choices reach choose through the actions' triggered signals; the mouse and key handlers
 * try chooseSubmenuEntry first, so an entry with both a command and a submenu can be chosen as
 * well as opened. A proxy style, installed once a picture height is given, draws labels and
 * multi-line titles, finding the label in a property that fill left on the action.
 */
#include "ui/menus/EntryMenu.h"

#include "ui/grid/CellArtwork.h"
#include "ui/grid/GridAppearance.h"

#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace quillbox {

namespace {

// Marks a submenu's action that has a command of its own; chooseSubmenuEntry tests only whether
// the property is set.
const char *const kEntryProperty = "quillboxMenuEntry";
// Carries the label from fill to the style, because a style option has no field for it.
const char *const kLabelProperty = "quillboxMenuLabel";

/// The application's style with menu pictures at the height the menu asks
/// for, and entries of several lines (a clipboard shown on three or six
/// lines): the style draws one line, so each line is drawn as an entry of
/// its own over the entry's background.
class PictureSizeStyle final : public QProxyStyle
{
public:
    // In pixels; 0 keeps the base style's icon size.
    int pictureHeight = 0;

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_SmallIconSize && pictureHeight > 0)
            return pictureHeight;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    // Entries of one line keep the base style's size. For several lines the style measures the
    // widest line alone, and the height is then raised to fit them all.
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
        // With a line spacing of 16, three lines need 3 * 16 + 2 * 4 = 56 pixels; the base height
        // wins when it is larger, for instance because of a tall picture.
        one.setHeight(std::max(one.height(), textHeight + 2 * kLineMargin));
        return one;
    }

    void drawControl(
        ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override
    {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        // The label is looked up before the line count is considered, so a labelled entry of
        // several lines goes to drawLabelledItem, not to the loop below.
        const QString label = element == CE_MenuItem && item ? labelOf(widget, item->rect) : QString();
        if (!label.isEmpty()) {
            drawLabelledItem(*item, label, painter, widget);
            return;
        }
        if (element != CE_MenuItem || !item || !item->text.contains(QLatin1Char('\n'))) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // Drawn without text, the entry still gets its background, picture, check mark and submenu
        // arrow once, over its full height.
        QStyleOptionMenuItem frame = *item;
        frame.text.clear();
        QProxyStyle::drawControl(element, &frame, painter, widget);
        const QStringList lines = item->text.split(QLatin1Char('\n'));
        const int lineHeight = item->fontMetrics.lineSpacing();
        QStyleOptionMenuItem line = *item;
        // Picture, check mark and submenu type are cleared so that they are not repeated on every
        // line. The icon column width stays as copied, so the style can indent the lines like
        // ordinary entries.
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
    // Space kept above the first line and below the last.
    static constexpr int kLineMargin = 4;
    /// Room the submenu arrow takes at the right of an entry.
    static constexpr int kArrowReserve = 24;

    // The style is handed only a widget and a rectangle, so the action is found by the rectangle's
    // centre. A widget that is no QMenu, or a spot without an action, gives an empty string, which
    // drawControl treats as unlabelled.
    static QString labelOf(const QWidget *widget, const QRect &rect)
    {
        const auto *menu = qobject_cast<const QMenu *>(widget);
        const QAction *action = menu ? menu->actionAt(rect.center()) : nullptr;
        return action ? action->property(kLabelProperty).toString() : QString();
    }

    /// Where the style starts an entry's text: found once per icon column
    /// width by drawing a marker, so it holds for every style.
    int textStart(const QStyleOptionMenuItem &item, const QWidget *widget) const
    {
        // Packs what the measurement is cached by into one number: icon width from bit 16, check
        // type from bit 8, checkable column in bit 0. A width of 20 with no check type gives
        // 1310720, or 1310721 when the menu has checkable items.
        const qint64 key =
            (qint64(item.maxIconWidth) << 16) | (qint64(item.checkType) << 8) | (item.menuHasCheckableItems ? 1 : 0);
        if (const auto it = m_textStarts.constFind(key); it != m_textStarts.cend())
            return item.rect.x() + *it;
        QStyleOptionMenuItem probe = item;
        // Moved to the origin, so the column found is an offset that can be added to the x of any
        // entry.
        probe.rect = QRect(QPoint(0, 0), item.rect.size());
        // Solid block characters, so the text's left edge shows up as a filled column instead of a
        // thin stroke.
        probe.text = QStringLiteral("\u2588\u2588");
        probe.icon = QIcon();
        // A selected entry would be drawn with the highlight colours instead of the marker.
        probe.state &= ~State_Selected;
        const QColor marker(255, 0, 255);
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
            probe.palette.setColor(role, marker);
        QImage image(probe.rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the image's pixels are read.
            QPainter painter(&image);
            QProxyStyle::drawControl(CE_MenuItem, &probe, &painter, widget);
        }
        int found = -1;
        // Goes column by column from the left, so the first marker-like pixel gives the leftmost x
        // of the text. The thresholds leave room for slightly altered shades.
        for (int x = 0; x < image.width() && found < 0; ++x) {
            for (int y = 0; y < image.height(); ++y) {
                const QRgb pixel = image.pixel(x, y);
                if (qRed(pixel) > 200 && qBlue(pixel) > 200 && qGreen(pixel) < 80) {
                    found = x;
                    break;
                }
            }
        }
        // The style drew no recognisable marker: assume the text starts 8 pixels after the icon
        // column. This guess is cached like a measured value.
        if (found < 0)
            found = item.maxIconWidth + 8;
        m_textStarts.insert(key, found);
        return item.rect.x() + found;
    }

    /// An entry whose title begins with a label: the label in the grid's
    /// label colours, then the text, on one line or several.
    void drawLabelledItem(
        const QStyleOptionMenuItem &item, const QString &label, QPainter *painter, const QWidget *widget) const
    {
        QStyleOptionMenuItem frame = item;
        frame.text.clear();
        QProxyStyle::drawControl(CE_MenuItem, &frame, painter, widget);

        // The title repeats the label between two spaces, so label "a" with title " a Hello"
        // leaves "Hello" to draw after the pill. A title that does not begin this way is drawn
        // whole.
        const QString prefix = QStringLiteral(" %1 ").arg(label);
        const QString text = item.text.startsWith(prefix) ? item.text.mid(prefix.size()) : item.text;
        const QStringList lines = text.split(QLatin1Char('\n'));
        const QFontMetrics &metrics = item.fontMetrics;
        const int lineHeight = metrics.lineSpacing();
        const int left = textStart(item, widget);
        const int right = item.rect.right() - kArrowReserve;
        // Centres the block of lines: three lines of 16 in an entry 56 high start 4 pixels down.
        const int top = item.rect.y() + (item.rect.height() - lineHeight * static_cast<int>(lines.size())) / 2;

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setFont(item.font);
        // The label may take at most half the text room, so a long one cannot push the first line
        // out: between 30 and 230 it is cut at 100 pixels. The max keeps the width from going
        // negative in a very narrow entry.
        const QString shownLabel = metrics.elidedText(prefix, Qt::ElideRight, std::max(0, right - left) / 2);
        const QRect pill(left, top, metrics.horizontalAdvance(shownLabel), lineHeight);
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_labelBackground);
        painter->drawRoundedRect(pill, 3, 3);
        painter->setPen(m_labelForeground);
        painter->drawText(pill, Qt::AlignCenter | Qt::TextSingleLine, shownLabel);
        painter->setPen(item.palette.color(item.state & State_Selected ? QPalette::HighlightedText : QPalette::Text));
        for (int i = 0; i < lines.size(); ++i) {
            // Only the first line shares its row with the pill and starts one space after it;
            // later lines start at the left edge, under the pill. QRect's right() is the last
            // pixel inside, hence the + 1.
            const int x = i == 0 ? pill.right() + 1 + metrics.horizontalAdvance(QLatin1Char(' ')) : left;
            const QRect line(x, top + i * lineHeight, std::max(0, right - x), lineHeight);
            painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                metrics.elidedText(lines.at(i), Qt::ElideRight, line.width()));
        }
        painter->restore();
    }

    QColor m_labelBackground = GridAppearance::standard().gLabelAttributes.background;
    QColor m_labelForeground = GridAppearance::standard().gLabelAttributes.foreground;
    // Mutable because the const drawing path fills it on first use.
    mutable QHash<qint64, int> m_textStarts;
};

/// The round recognition mark of a text clipboard, as its grid cell shows
/// it; in the upper left corner when a padlock goes in the lower right.
QImage markImage(char mark, bool locked)
{
    // With a padlock the picture is larger and the badge smaller: the badge spans 1 to 15 of 28
    // pixels, while lockedIcon puts the lock's body at x 10, y 17.2, below it.
    const int side = locked ? 28 : 18;
    const qreal badge = locked ? 14 : 16;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    CellArtwork::paintBadge(
        painter, QRectF(1, 1, badge, badge), QString(QLatin1Char(mark)), CellArtwork::markColor(mark), Qt::white);
    return image;
}

/// A padlock, the mark of a locked clipboard's entry, drawn at \a side pixels
/// over \a picture (or alone).
QIcon lockedIcon(const QImage &picture, int side)
{
    QPixmap pixmap = picture.isNull() ? QPixmap(side, side) : QPixmap::fromImage(picture);
    if (picture.isNull())
        pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The lock is at most 18 pixels wide, and smaller on a smaller picture. On a 28 pixel picture
    // its body is 18 by 10.8, set in the lower right corner.
    const qreal size = std::min<qreal>(std::min(pixmap.width(), pixmap.height()), 18);
    const QRectF body(pixmap.width() - size, pixmap.height() - size * 0.6, size, size * 0.6);
    QPen shackle(QColor(0x80, 0x10, 0x10), std::max<qreal>(1.5, size / 8));
    painter.setPen(shackle);
    painter.setBrush(Qt::NoBrush);
    // Qt counts angles in sixteenths of a degree, so this is the upper half circle. The body is
    // painted afterwards and covers the shackle's lower ends.
    painter.drawArc(QRectF(body.x() + size * 0.22, body.y() - size * 0.38, size * 0.56, size * 0.7), 0, 180 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xc0, 0x20, 0x20));
    painter.drawRoundedRect(body, size / 8, size / 8);
    // Painting must end before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

EntryMenu::EntryMenu(QWidget *parent)
    : QMenu(parent)
{ }

EntryMenu::~EntryMenu() = default;

// Replaces the whole content. Submenus of every depth are found as direct children because fill
// parents them all to this menu, not to the menu that shows them. deleteLater keeps them alive
// until control is back in the event loop.
void EntryMenu::setEntries(const QList<MenuEntry> &entries, int pictureHeight)
{
    // Submenus are children of this menu; the old ones go with their actions.
    for (QMenu *old : findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
        old->deleteLater();
    // The keys are pointers to the submenus just scheduled for deletion, so no entry may outlast
    // them.
    m_pending.clear();
    clear();
    if (pictureHeight > 0) {
        if (!m_style) {
            auto *style = new PictureSizeStyle;
            // setStyle does not take ownership, so the menu becomes the style's parent. The style
            // is created once; later calls only change its height.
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
            // Parented to the top menu so that setEntries can find it again, however deep it is
            // nested.
            auto *submenu = new QMenu(entry.title, this);
            m_pending.insert(submenu, entry.children);
            // The signal comes at each showing, but populate does its work only the first time.
            connect(submenu, &QMenu::aboutToShow, this, [this, submenu] { populate(submenu); });
            QAction *action = menu->addMenu(submenu);
            action->setEnabled(entry.enabled);
            if (!entry.label.isEmpty())
                action->setProperty(kLabelProperty, entry.label);
            // An entry's own picture wins over its mark. The checked flag is passed on as
            // "locked", so the badge leaves room for the padlock.
            const QImage picture =
                entry.image.isNull() && entry.mark ? markImage(entry.mark, entry.checked) : entry.image;
            // A checked entry that opens a submenu is a locked clipboard: a
            // padlock says so where a check box would look like an option.
            if (entry.checked)
                action->setIcon(lockedIcon(picture, 18));
            else if (!picture.isNull())
                action->setIcon(QIcon(QPixmap::fromImage(picture)));
            if (!entry.command.isEmpty()) {
                action->setProperty(kEntryProperty, true);
                // The copy held by the connection drops the children, which choosing does not need
                // and which would otherwise be kept a second time.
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
            // Captures the entry by value, since the caller's list may be gone when the action is
            // triggered.
            connect(action, &QAction::triggered, this, [this, entry] { choose(entry); });
            continue;
        }
        }
    }
}

// Does nothing for a menu that is already filled or was never pending, such as the top menu, so
// callers need not check.
void EntryMenu::populate(QMenu *submenu)
{
    if (!m_pending.contains(submenu))
        return;
    // take removes the children before fill runs, so fill can add nested submenus to m_pending,
    // and a second call cannot duplicate the entries.
    fill(submenu, m_pending.take(submenu));
}

void EntryMenu::choose(const MenuEntry &entry)
{
    if (m_handler)
        m_handler(entry);
}

// Follows the titles down from this menu, filling submenus on the way, so nothing has to be shown
// first. The first action with a matching text is used at each level. Answers null for an empty
// path, an unknown title, or a path that goes on past an entry without a submenu.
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

// True means the entry was chosen and the event is used up; false leaves the event to QMenu, which
// opens the submenu or handles an ordinary entry.
bool EntryMenu::chooseSubmenuEntry(QAction *action, Qt::KeyboardModifiers modifiers)
{
    if (!action || !action->menu() || !action->isEnabled() || !action->property(kEntryProperty).isValid())
        return false;
    // The owner may decide that these modifiers mean opening the submenu; without such a callback
    // the entry is chosen.
    if (m_opensSubmenu && m_opensSubmenu(modifiers))
        return false;
    // A menu entry that pastes must close the menu first, so the paste goes
    // to the application that had the focus.
    hide();
    // Emits triggered, which fill connected to choose for entries with a command.
    action->trigger();
    return true;
}

void EntryMenu::mouseReleaseEvent(QMouseEvent *event)
{
    // Held only while the event is handled, so that code run by the choice can learn which
    // modifiers were down; it is cleared on both paths.
    m_choosingModifiers = event->modifiers();
    if (!(event->button() == Qt::LeftButton &&
            chooseSubmenuEntry(actionAt(event->position().toPoint()), event->modifiers())))
        QMenu::mouseReleaseEvent(event);
    m_choosingModifiers.reset();
}

// Works like the mouse handler, but Return or Enter chooses the highlighted action instead of the
// one under the pointer.
void EntryMenu::keyPressEvent(QKeyEvent *event)
{
    m_choosingModifiers = event->modifiers();
    if (!((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            chooseSubmenuEntry(activeAction(), event->modifiers())))
        QMenu::keyPressEvent(event);
    m_choosingModifiers.reset();
}

} // namespace quillbox
