/*
 * Shows the search form and one match at a time; the searching itself is left to whoever listens
 * to its signals. A change of term or switch clears the old result and emits searchChanged, and
 * the arrows or buttons emit stepRequested. The answer comes back through showFound or
 * showNotFound. m_found holds the current match and decides what Paste, the function menu and the
 * text display may do. Choosing a function hides the window and emits functionChosen.
 */
#include "ui/search/SearchWindow.h"

#include "core/records/ClipboardEntry.h"
#include "core/search/ClipboardMatcher.h"
#include "core/store/OfflineTextDocument.h"
#include "ui/grid/CellArtwork.h"
#include "ui/grid/PasteItem.h"
#include "ui/search/FoundImageView.h"
#include "ui/search/FoundTextView.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTextCursor>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace quillbox {

// Sent through functionChosen just as "Paste" is, so the receiver tells the two apart by this
// string.
const QString SearchWindow::kShowClipboardInGrid = QStringLiteral("Show Clipboard in Grid");

namespace {

// Room around the label's text inside its green background.
constexpr int kLabelPadding = 2;

// Draws at double resolution for sharp edges on dense screens: a side of 12 gives 24 by 24 pixels,
// while the ratio of 2 lets paint go on working in a 12 by 12 area.
QPixmap badge(const std::function<void(QPainter &, const QRectF &)> &paint)
{
    const qreal side = CellArtwork::BadgeSize;
    QPixmap pixmap(QSize(qRound(side), qRound(side)) * 2);
    pixmap.setDevicePixelRatio(2);
    // A new pixmap's content is undefined, so it must be cleared before anything is painted on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, QRectF(0, 0, side, side));
    return pixmap;
}

} // namespace

SearchWindow::SearchWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("searchWindow"));
    setWindowTitle(tr("Search Clipboards"));
    // The widgets must exist first, since initializeForSearch uses them straight away.
    build();
    initializeForSearch();
}

SearchWindow::~SearchWindow() = default;

void SearchWindow::build()
{
    auto *layout = new QVBoxLayout(this);

    auto *termRow = new QHBoxLayout;
    m_searchTerm = new QLineEdit(this);
    m_searchTerm->setObjectName(QStringLiteral("searchTerm"));
    m_searchTerm->setPlaceholderText(tr("Search for"));
    m_searchTerm->setClearButtonEnabled(true);
    // The filter sees the arrow and menu keys before the line edit does.
    m_searchTerm->installEventFilter(this);
    m_searchBackwardButton = new QPushButton(tr("Newer"), this);
    m_searchBackwardButton->setObjectName(QStringLiteral("searchBackwardButton"));
    m_searchBackwardButton->setToolTip(tr("The next match among newer clipboards (Up)"));
    m_searchForwardButton = new QPushButton(tr("Older"), this);
    m_searchForwardButton->setObjectName(QStringLiteral("searchForwardButton"));
    m_searchForwardButton->setToolTip(tr("The next match among older clipboards (Down)"));
    // In a dialog, push buttons take over Enter when focused unless this is off; with it off,
    // Enter goes to Paste.
    for (QPushButton *button : {m_searchBackwardButton, m_searchForwardButton})
        button->setAutoDefault(false);
    termRow->addWidget(m_searchTerm, 1);
    termRow->addWidget(m_searchBackwardButton);
    termRow->addWidget(m_searchForwardButton);
    layout->addLayout(termRow);

    auto *switches = new QHBoxLayout;
    m_searchInLabelsSwitch = new QCheckBox(tr("In labels"), this);
    m_searchInTextClipboardsSwitch = new QCheckBox(tr("In text clipboards"), this);
    m_searchCaseSensitiveSwitch = new QCheckBox(tr("Case sensitive"), this);
    // Checked before the toggled signal is connected: the handler calls initializeForSearch, which
    // touches widgets that are created only further down.
    m_searchInLabelsSwitch->setChecked(true);
    m_searchInTextClipboardsSwitch->setChecked(true);
    for (QCheckBox *box : {m_searchInLabelsSwitch, m_searchInTextClipboardsSwitch, m_searchCaseSensitiveSwitch}) {
        switches->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this] {
            initializeForSearch();
            Q_EMIT searchChanged();
        });
    }
    switches->addStretch(1);
    layout->addLayout(switches);

    m_searchFoundBackground = new QWidget(this);
    m_searchFoundBackground->setObjectName(QStringLiteral("searchFoundBackground"));
    auto *found = new QVBoxLayout(m_searchFoundBackground);
    found->setContentsMargins(0, 0, 0, 0);
    auto *header = new QHBoxLayout;
    m_searchTypeImageView = new QLabel(m_searchFoundBackground);
    m_searchLockImageView = new QLabel(m_searchFoundBackground);
    // The lock never changes its look, so it is painted once and later only shown or hidden.
    m_searchLockImageView->setPixmap(badge([](QPainter &p, const QRectF &r) { CellArtwork::paintLockBadge(p, r); }));
    m_searchLockImageView->setToolTip(tr("Locked"));
    m_searchFoundSetLabel = new QLabel(tr("Set:"), m_searchFoundBackground);
    m_searchFoundSet = new QLabel(m_searchFoundBackground);
    m_searchFoundSet->setObjectName(QStringLiteral("searchFoundSet"));
    m_searchFoundLabel = new QLabel(m_searchFoundBackground);
    m_searchFoundLabel->setObjectName(QStringLiteral("searchFoundLabel"));
    m_searchFoundLabel->setWordWrap(true);
    m_searchFoundLabel->setMaximumWidth(kFoundLabelWidth);
    // The grid's label colours: blue text on green, at the tooltip size.
    m_searchFoundLabel->setStyleSheet(
        QStringLiteral("QLabel { background: #b8f0b0; color: #1030c0; padding: %1px; }").arg(kLabelPadding));
    m_searchFoundLabel->setFont(QToolTip::font());
    header->addWidget(m_searchTypeImageView);
    header->addWidget(m_searchLockImageView);
    header->addWidget(m_searchFoundSetLabel);
    header->addWidget(m_searchFoundSet);
    header->addStretch(1);
    header->addWidget(m_searchFoundLabel);
    found->addLayout(header);
    m_searchFoundText = new FoundTextView(m_searchFoundBackground);
    // The view is the document's parent and so deletes it.
    m_searchFoundText->setDocument(new OfflineTextDocument(m_searchFoundText));
    m_searchFoundImage = new FoundImageView(m_searchFoundBackground);
    m_searchFoundImage->setMinimumHeight(120);
    found->addWidget(m_searchFoundText, 1);
    found->addWidget(m_searchFoundImage, 1);
    auto *foundButtons = new QHBoxLayout;
    m_showTextAsIsCheckbox = new QCheckBox(tr("Show text as is"), m_searchFoundBackground);
    m_showTextAsIsCheckbox->setObjectName(QStringLiteral("searchFoundClipboardShowTextAsIsCheckbox"));
    m_showInGridButton = new QPushButton(tr("Show in Grid"), m_searchFoundBackground);
    m_showInGridButton->setObjectName(QStringLiteral("showInGridButton"));
    m_showInGridButton->setAutoDefault(false);
    foundButtons->addWidget(m_showTextAsIsCheckbox);
    foundButtons->addStretch(1);
    foundButtons->addWidget(m_showInGridButton);
    found->addLayout(foundButtons);
    layout->addWidget(m_searchFoundBackground, 1);

    m_searchNotFoundLabel = new QLabel(tr("Not found."), this);
    m_searchNotFoundLabel->setObjectName(QStringLiteral("searchNotFoundLabel"));
    m_searchNotFoundLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_searchNotFoundLabel);
    layout->addStretch(0);

    auto *buttons = new QDialogButtonBox(this);
    m_pasteButton = buttons->addButton(tr("Paste"), QDialogButtonBox::AcceptRole);
    m_pasteButton->setObjectName(QStringLiteral("searchPasteButton"));
    m_pasteButton->setDefault(true);
    QPushButton *cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setAutoDefault(false);
    layout->addWidget(buttons);

    // The old result is cleared before the signal goes out. The other way round, a listener that
    // answers at once with showFound would have its match wiped again.
    connect(m_searchTerm, &QLineEdit::textChanged, this, [this] {
        initializeForSearch();
        Q_EMIT searchChanged();
    });
    connect(m_searchForwardButton, &QPushButton::clicked, this, [this] { Q_EMIT stepRequested(true); });
    connect(m_searchBackwardButton, &QPushButton::clicked, this, [this] { Q_EMIT stepRequested(false); });
    connect(m_showInGridButton, &QPushButton::clicked, this, [this] { choose(kShowClipboardInGrid); });
    connect(m_showTextAsIsCheckbox, &QCheckBox::toggled, this, [this](bool asIs) {
        displayFoundText();
        Q_EMIT showTextAsIsChanged(asIs);
    });
    // Paste is enabled as soon as there is a term, so it can be pressed before a match has
    // arrived; the listener is then told so instead of a function being chosen.
    connect(m_pasteButton, &QPushButton::clicked, this, [this] {
        if (m_found)
            choose(QStringLiteral("Paste"));
        else if (!m_searchTerm->text().isEmpty())
            Q_EMIT pasteRequestedBeforeFound();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_searchFoundText, &FoundTextView::pasteRequested, this, [this] {
        // A selection made by dragging is for reading, not a choice.
        if (!m_searchFoundText->textCursor().hasSelection())
            choose(QStringLiteral("Paste"));
    });
    connect(m_searchFoundImage, &FoundImageView::pasteRequested, this, [this] { choose(QStringLiteral("Paste")); });
    connect(m_searchFoundText, &FoundTextView::menuRequested, this, &SearchWindow::functionMenuRequested);
    connect(m_searchFoundImage, &FoundImageView::menuRequested, this, &SearchWindow::functionMenuRequested);

    // The calls run in the order of the chain, each linking on from the widget placed by the one
    // before; a new control has to be put in at its place in the sequence.
    setTabOrder(m_searchTerm, m_searchBackwardButton);
    setTabOrder(m_searchBackwardButton, m_searchForwardButton);
    setTabOrder(m_searchForwardButton, m_searchInLabelsSwitch);
    setTabOrder(m_searchInLabelsSwitch, m_searchInTextClipboardsSwitch);
    setTabOrder(m_searchInTextClipboardsSwitch, m_searchCaseSensitiveSwitch);
    setTabOrder(m_searchCaseSensitiveSwitch, m_showTextAsIsCheckbox);
    setTabOrder(m_showTextAsIsCheckbox, m_showInGridButton);
    setTabOrder(m_showInGridButton, m_pasteButton);
    setTabOrder(m_pasteButton, cancel);
    resize(520, 380);
}

SearchOptions SearchWindow::options() const
{
    // The values are matched by position, and three of them are bools, so a swap would compile
    // without complaint.
    return SearchOptions {m_searchTerm->text(), m_searchInLabelsSwitch->isChecked(),
        m_searchInTextClipboardsSwitch->isChecked(), m_searchCaseSensitiveSwitch->isChecked()};
}

void SearchWindow::clearForOpening()
{
    m_searchTerm->clear();
    // Clearing a field that is already empty emits no textChanged, so the reset is also made here;
    // otherwise the last result could stay on view.
    initializeForSearch();
    m_searchTerm->setFocus(Qt::OtherFocusReason);
}

// Returns to the state without a match. The parts are hidden one by one because showing the
// background again does not bring back children that were hidden explicitly; showFound shows those
// the new match needs.
void SearchWindow::hideFound()
{
    const QList<QWidget *> found {m_searchFoundBackground, m_searchFoundLabel, m_searchFoundSet, m_searchFoundSetLabel,
        m_showInGridButton, m_showTextAsIsCheckbox};
    for (QWidget *widget : found)
        widget->hide();
    m_found.reset();
    // Without a match, Paste depends on the term alone.
    m_pasteButton->setEnabled(!m_searchTerm->text().isEmpty());
}

// The state between a change and its answer: neither a match nor "Not found." is shown, and
// stepping is possible only with a term.
void SearchWindow::initializeForSearch()
{
    const bool any = !m_searchTerm->text().isEmpty();
    m_searchForwardButton->setEnabled(any);
    m_searchBackwardButton->setEnabled(any);
    m_searchNotFoundLabel->hide();
    hideFound();
}

void SearchWindow::showNotFound()
{
    hideFound();
    m_searchNotFoundLabel->show();
}

// Starts from the hidden state, so a part the new match doesn't use, such as the label, can't
// remain from the last one. The match must not be the one held in m_found, which hideFound clears
// before the copy is made.
void SearchWindow::showFound(const SearchMatch &match, bool severalSets)
{
    hideFound();
    m_searchNotFoundLabel->hide();
    // Must come before displayFoundText, which reads the match from m_found.
    m_found = match;
    const ClipboardEntry &clipboard = match.clipboard;
    if (clipboard.hasLabel()) {
        // As wide as its text, up to the limit, where it wraps.
        m_searchFoundLabel->setText(clipboard.label());
        // Adds one pixel for rounding, the padding on both sides and two spare: an advance of 100
        // gives 100 + 1 + 4 + 2 = 107.
        const int textWidth =
            m_searchFoundLabel->fontMetrics().horizontalAdvance(clipboard.label()) + 1 + 2 * kLabelPadding + 2;
        m_searchFoundLabel->setWordWrap(textWidth > kFoundLabelWidth);
        // A fixed width replaces the maximum set in build, so a short label gets a narrow
        // background and a long one wraps at the limit.
        m_searchFoundLabel->setFixedWidth(std::min(textWidth, kFoundLabelWidth));
        m_searchFoundLabel->show();
    }
    m_searchFoundBackground->show();
    // The set is named only when the caller says there are several.
    m_searchFoundSetLabel->setVisible(severalSets);
    m_searchFoundSet->setVisible(severalSets);
    m_searchFoundSet->setText(match.setName);
    m_searchLockImageView->setVisible(clipboard.isLocked());
    if (clipboard.displaysImage()) {
        m_searchTypeImageView->hide();
        m_searchFoundText->hide();
        QImage image;
        // std::get throws if the item holds another type, so this relies on displaysImage being
        // true only for image bytes. Data that can't be decoded leaves the image null and the view
        // empty.
        image.loadFromData(std::get<QByteArray>(clipboard.displayItem()));
        m_searchFoundImage->setPixmap(QPixmap::fromImage(image));
        m_searchFoundImage->show();
    } else {
        m_searchFoundImage->hide();
        m_searchFoundText->show();
        displayFoundText();
        // A mark of 0 means that this type has no badge.
        const char mark = PasteItem::recognitionMarkForMatchType(clipboard.matchType());
        m_searchTypeImageView->setVisible(mark != 0);
        if (mark != 0) {
            m_searchTypeImageView->setPixmap(badge([mark](QPainter &p, const QRectF &r) {
                CellArtwork::paintBadge(p, r, QString(QLatin1Char(mark)), CellArtwork::markColor(mark), Qt::white);
            }));
        }
    }
    // Set for images as well, though the text view is hidden then, so the values never belong to
    // an earlier match.
    m_searchFoundText->matchType = clipboard.matchType();
    m_searchFoundText->locked = clipboard.isLocked();
    m_showInGridButton->show();
    m_pasteButton->setEnabled(true);
}

// Fills the text view from m_found, both for a new match and when "Show text as is" is toggled. It
// does nothing without a match or for an image.
void SearchWindow::displayFoundText()
{
    if (!m_found || m_found->clipboard.displaysImage())
        return;
    const ClipboardEntry &clipboard = m_found->clipboard;
    const auto *attributed = std::get_if<AttributedString>(&clipboard.displayItem());
    // Only HTML counts as formatted; for other text the checkbox is hidden and its state ignored.
    const bool formatted = attributed && attributed->richType() == QLatin1StringView("public.html");
    m_showTextAsIsCheckbox->setVisible(formatted);
    const QString *text = ClipboardMatcher::searchedText(clipboard);
    // A new text starts unformatted, not in the last match's highlight.
    m_searchFoundText->clear();
    m_searchFoundText->setCurrentCharFormat(QTextCharFormat());
    if (formatted && m_showTextAsIsCheckbox->isChecked())
        m_searchFoundText->setHtml(QString::fromUtf8(attributed->richData()));
    else
        m_searchFoundText->setPlainText(text ? *text : QString());
    // A match in the label alone leaves nothing to highlight in the text.
    if (!m_found->searchFoundInText)
        return;
    // The formatted form has other character positions: find the match there again.
    QTextCursor cursor(m_searchFoundText->document());
    if (formatted && m_showTextAsIsCheckbox->isChecked()) {
        const QTextDocument::FindFlags flags =
            m_searchCaseSensitiveSwitch->isChecked() ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
        // Searches from the beginning, so the first occurrence in the formatted text is marked. If
        // there is none, the text stays without a highlight.
        cursor = m_searchFoundText->document()->find(options().searchFor, 0, flags);
        if (cursor.isNull())
            return;
    } else {
        // The plain view holds the searched text, so the match's positions apply directly: start 6
        // and length 5 select from 6 up to 11, with the anchor kept at 6.
        cursor.setPosition(static_cast<int>(m_found->start));
        cursor.setPosition(static_cast<int>(m_found->start + m_found->length), QTextCursor::KeepAnchor);
    }
    QTextCharFormat highlight;
    highlight.setBackground(QColor(255, 165, 0));
    // Merging changes only the background and leaves fonts and other formatting as they are.
    cursor.mergeCharFormat(highlight);
    // The cursor rests before the match, so nothing goes on in its colour.
    cursor.setPosition(cursor.selectionStart());
    // The view scrolls to its own cursor, so it has to be given this one first.
    m_searchFoundText->setTextCursor(cursor);
    m_searchFoundText->ensureCursorVisible();
}

// Sets the box without its toggled signal, so showTextAsIsChanged is not sent back to the caller.
// A text on view is not redrawn either; the new state applies the next time it is filled.
void SearchWindow::setShowTextAsIs(bool asIs)
{
    const QSignalBlocker blocker(m_showTextAsIsCheckbox);
    m_showTextAsIsCheckbox->setChecked(asIs);
}

bool SearchWindow::showTextAsIs() const
{
    return m_showTextAsIsCheckbox->isChecked();
}

// Every chosen function ends here, and without a match nothing happens. The window is hidden
// before the signal, so the receiver acts with it out of the way. As neither accept nor done is
// called, QDialog's accepted and finished are not emitted; listen to functionChosen instead.
void SearchWindow::choose(const QString &function)
{
    if (!m_found)
        return;
    hide();
    setResult(QDialog::Accepted);
    Q_EMIT functionChosen(function);
}

// Returning true uses up the key, so the line edit never sees it; everything else goes on to
// QDialog.
bool SearchWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_searchTerm && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && !m_searchTerm->text().isEmpty()) {
            // Down means older, the same true that the Older button sends.
            Q_EMIT stepRequested(key->key() == Qt::Key_Down);
            return true;
        }
        // The menu key, or Shift+F10, opens the function menu from the keyboard.
        const bool menuKey =
            key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
        if (menuKey && m_found) {
            QWidget *view = m_found->clipboard.displaysImage() ? static_cast<QWidget *>(m_searchFoundImage)
                                                               : static_cast<QWidget *>(m_searchFoundText);
            // With no mouse position to go by, the menu is asked for at the middle of the visible
            // view, in global coordinates as the views' own menuRequested gives them.
            Q_EMIT functionMenuRequested(view->mapToGlobal(view->rect().center()));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quillbox
