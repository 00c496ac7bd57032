#pragma once

#include "core/records/AttributedString.h"
#include "core/records/ClipboardEntry.h"
#include "ui/grid/CellDisplayOptions.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <memory>

namespace quillbox {

struct GridAppearance;

/// One cell of the grid: a saved clipboard's text or picture on a background
/// that tells locked from unlocked, with small adornments (the digit that pastes
/// it, a mark for what its text was recognised as, a lock, the user's label).
///
/// Cells are made once by the grid and refilled by every refresh. They take no
/// mouse input themselves: the grid hit-tests, hovers, clicks and drags for
/// them. Painting is cheap to repeat: the laid-out text or the fitted picture is
/// cached until the content or the size changes, so hover and insertion-bar
/// changes only redraw the frame.
class PasteItem : public QWidget
{
    Q_OBJECT

public:
    /// Border types: the insertion bar shown while a cell is dragged over this one.
    enum CellBorder : int { NoBorder = 0, InsertBefore = 1, InsertAfter = 2 };
    /// Grid styles; any other value draws nothing.
    enum GridStyle : int { Classic = 0, Modern = 1 };
    /// The match type of a cell that ignores clicks, drags and menus.
    static constexpr qint64 InertMatchType = 9;
    /// What matchType() reports for a selected cell.
    static constexpr qint64 SelectedMatchType = 99;

    /// \a appearance is owned by the grid and outlives the cell.
    explicit PasteItem(const GridAppearance *appearance, QWidget *parent = nullptr);
    ~PasteItem() override;

    /// Fills the cell from \a record shown at list position \a index, as a refresh
    /// does: text or picture, digit, match type, lock, selection (in select mode),
    /// caption, text representation, label and search highlight. A record whose
    /// image data cannot be read shows its (empty) text.
    void setClipboard(const ClipboardEntry &record, int index, const CellDisplayOptions &options);

    [[nodiscard]] qint64 index() const { return m_index; }
    void setIndex(qint64 index) { m_index = index; }
    /// Draw nothing; the search target blinks by toggling this.
    [[nodiscard]] bool cellBlank() const { return m_cellBlank; }
    void setCellBlank(bool blank);
    /// The cell the arrow keys have reached: drawn with a focus ring.
    [[nodiscard]] bool keyboardCurrent() const { return m_keyboardCurrent; }
    void setKeyboardCurrent(bool current);
    [[nodiscard]] int cellBorderType() const { return m_cellBorderType; }
    void setCellBorderType(int type);
    [[nodiscard]] int cellGridStyle() const { return m_cellGridStyle; }
    void setCellGridStyle(int style);

    /// The clipboard's picture; a null image shows the text instead.
    [[nodiscard]] const QImage &cellImage() const { return m_cellImage; }
    void setCellImage(QImage image);
    /// The preview image, held only while saving to disk is off.
    [[nodiscard]] const QImage &cellToolTipImage() const { return m_cellToolTipImage; }
    void setCellToolTipImage(QImage image) { m_cellToolTipImage = std::move(image); }
    /// The digit key (1 to 9) that pastes this cell, 0 for none.
    [[nodiscard]] int cellDigit() const { return m_cellDigit; }
    void setCellDigit(int digit);

    [[nodiscard]] const QColor &cellBackgroundColor() const { return m_cellBackgroundColor; }
    void setCellBackgroundColor(const QColor &color);
    /// Invalid for none; a search hit, the search target, or the hover colour.
    [[nodiscard]] const QColor &cellHighlightColor() const { return m_cellHighlightColor; }
    void setCellHighlightColor(const QColor &color);

    [[nodiscard]] const QString &cellRecognitionCaveat() const { return m_cellRecognitionCaveat; }
    void setCellRecognitionCaveat(QString caveat) { m_cellRecognitionCaveat = std::move(caveat); }
    [[nodiscard]] const QString &cellTextRepresentation() const { return m_cellTextRepresentation; }
    void setCellTextRepresentation(QString text) { m_cellTextRepresentation = std::move(text); }
    [[nodiscard]] const QString &cellToolTipImagePath() const { return m_cellToolTipImagePath; }
    void setCellToolTipImagePath(QString path) { m_cellToolTipImagePath = std::move(path); }
    [[nodiscard]] const ClipboardEntry &cellClipboard() const { return m_cellClipboard; }
    void setCellClipboard(ClipboardEntry record) { m_cellClipboard = std::move(record); }
    [[nodiscard]] const QString &cellLabel() const { return m_cellLabel; }
    void setCellLabel(QString label);

    /// The cell's text: plain, or formatted (HTML is drawn with its styling,
    /// RTF as its plain text).
    void setStringValue(const QString &text);
    void setAttributedStringValue(const AttributedString &text);
    /// The text shown, without formatting.
    [[nodiscard]] QString stringValue() const;

    /// The stored match type and its recognition mark. Values outside -2 to 9
    /// keep the mark as it was.
    void setMatchType(qint64 matchType);
    /// SelectedMatchType while selected, else the stored type.
    [[nodiscard]] qint64 matchType() const;
    void setSelected(bool selected);
    [[nodiscard]] bool isSelected() const { return m_selected; }
    /// Shows or hides the lock and sets the background to match.
    void displayLock(bool locked);
    [[nodiscard]] bool lockDisplayed() const { return m_lockDisplayed; }
    /// The letter of the recognition mark for \a matchType ('N' number, 'F'
    /// fields, 'W' words, 'A' address, 'M' items, 'U' URL), or 0 for none.
    [[nodiscard]] static char recognitionMarkForMatchType(qint64 matchType);
    /// The recognition mark currently shown, 0 for none.
    [[nodiscard]] char recognitionMark() const { return m_typeMark; }

    /// Keeps the highlight while the mouse is over the cell.
    [[nodiscard]] const QColor &savedHighlightColor() const { return m_savedHighlightColor; }
    void setSavedHighlightColor(const QColor &color) { m_savedHighlightColor = color; }

    /// The size an image of \a imageSize is drawn at inside \a maxWidth by
    /// \a maxHeight: unchanged when it fits, else scaled down keeping its
    /// proportions. Never enlarged.
    [[nodiscard]] static QSizeF scaleImageToMaxHeightAndWidth(QSizeF imageSize, double maxHeight, double maxWidth);

    /// Where the pieces of the cell are drawn, in cell coordinates; empty
    /// rectangles for pieces not shown. For tests and for the hover preview.
    struct Layout
    {
        QRectF content; ///< where the text or picture goes
        QRectF image; ///< the fitted picture
        QRectF digit;
        QRectF mark;
        QRectF lock;
        QRectF label;
    };
    [[nodiscard]] Layout layoutForSize(QSizeF size) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void invalidateContent();
    [[nodiscard]] bool adornmentsShown() const;

    const GridAppearance *m_appearance;
    // The drawable forms of the content, rebuilt only when it changes.
    struct Cache;
    std::unique_ptr<Cache> m_cache;

    char m_typeMark = 0;
    QColor m_savedHighlightColor;
    qint64 m_matchType = 0;
    bool m_lockDisplayed = false;
    bool m_selected = false;
    bool m_cellBlank = false;
    bool m_keyboardCurrent = false;
    qint64 m_index = 0;
    int m_cellBorderType = NoBorder;
    int m_cellGridStyle = Modern;
    QImage m_cellImage;
    QImage m_cellToolTipImage;
    int m_cellDigit = 0;
    QColor m_cellBackgroundColor;
    QColor m_cellHighlightColor;
    QString m_cellRecognitionCaveat;
    QString m_cellTextRepresentation;
    QString m_cellToolTipImagePath;
    ClipboardEntry m_cellClipboard;
    QString m_cellLabel;
    QString m_plainText;
    AttributedString m_formattedText;
    bool m_hasFormattedText = false;
    bool m_hasClipboard = false;
    bool m_shownUnformatted = false;
};

} // namespace quillbox
