#pragma once

#include "core/search/SearchMatch.h"
#include "core/search/SearchOptions.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillbox {

class FoundImageView;
class FoundTextView;

/// The search dialog: the search text, whether to look in labels, in text
/// clipboards and with case, buttons that step to older and newer matches,
/// and the clipboard found (its text with the match highlighted or its
/// picture, its label, set, kind and lock). It only shows and asks: the
/// searching and what a choice does belong to its owner.
///
/// Keys: Return pastes the clipboard found (or the one being looked for),
/// Down and Up step to older and newer matches, the menu key (or Shift+F10)
/// opens the function menu of the clipboard found, Escape closes.
class SearchWindow final : public QDialog
{
    Q_OBJECT
public:
    /// The widest the label of the clipboard found is shown, in pixels.
    static constexpr int kFoundLabelWidth = 340;
    /// The function of the button that shows the clipboard in the grid.
    static const QString kShowClipboardInGrid;

    explicit SearchWindow(QWidget *parent = nullptr);
    ~SearchWindow() override;

    /// The search text and the switches as they stand.
    [[nodiscard]] SearchOptions options() const;
    /// Empties the search text and hides everything found, for a new opening.
    void clearForOpening();
    /// Forgets what was found and hides it; the step buttons are enabled
    /// with a search text.
    void initializeForSearch();
    /// Shows \a match; \a severalSets names its set.
    void showFound(const SearchMatch &match, bool severalSets);
    /// Chooses \a function on the clipboard found and closes; nothing without one.
    void choose(const QString &function);
    void showNotFound();
    /// Shows a formatted clipboard with its formatting.
    void setShowTextAsIs(bool asIs);
    [[nodiscard]] bool showTextAsIs() const;

    [[nodiscard]] const std::optional<SearchMatch> &found() const { return m_found; }
    [[nodiscard]] QLineEdit *searchTerm() const { return m_searchTerm; }
    [[nodiscard]] FoundTextView *foundText() const { return m_searchFoundText; }
    [[nodiscard]] QLabel *notFoundLabel() const { return m_searchNotFoundLabel; }

Q_SIGNALS:
    /// The search text or a switch changed: a search as typed.
    void searchChanged();
    /// A step toward older (\a forward) or newer clipboards.
    void stepRequested(bool forward);
    /// The user chose \a function on the clipboard found; the window has closed.
    void functionChosen(const QString &function);
    /// Return or the Paste button before anything was found: the owner
    /// pastes the match the search in progress finds, if any.
    void pasteRequestedBeforeFound();
    /// A right click on the clipboard found.
    void functionMenuRequested(QPoint globalPos);
    void showTextAsIsChanged(bool asIs);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void displayFoundText();
    void hideFound();

    QLineEdit *m_searchTerm = nullptr;
    QPushButton *m_searchBackwardButton = nullptr;
    QPushButton *m_searchForwardButton = nullptr;
    QCheckBox *m_searchInLabelsSwitch = nullptr;
    QCheckBox *m_searchInTextClipboardsSwitch = nullptr;
    QCheckBox *m_searchCaseSensitiveSwitch = nullptr;
    QLabel *m_searchNotFoundLabel = nullptr;
    FoundTextView *m_searchFoundText = nullptr;
    FoundImageView *m_searchFoundImage = nullptr;
    QWidget *m_searchFoundBackground = nullptr;
    QLabel *m_searchFoundLabel = nullptr;
    QLabel *m_searchFoundSetLabel = nullptr;
    QLabel *m_searchFoundSet = nullptr;
    QLabel *m_searchTypeImageView = nullptr;
    QLabel *m_searchLockImageView = nullptr;
    QPushButton *m_showInGridButton = nullptr;
    QCheckBox *m_showTextAsIsCheckbox = nullptr;
    QPushButton *m_pasteButton = nullptr;
    std::optional<SearchMatch> m_found;
};

} // namespace quillbox
