#pragma once

#include <QWidget>

class QLabel;
class QTabWidget;

namespace quillbox {

class BasicPane;
class HotKeysPane;
class KeyEvents;
class KeyModifiersPane;
class PastingPane;
class PreferencesModel;
class TrayPane;

/// The preferences window: one tab per pane, each showing the model and
/// handing the user's edits to it. Closing it (its title bar, Close or
/// Escape) only asks: closeRequested() lets the owner check the values and
/// hide the window, or keep it open.
///
/// A pane added later is a tab of its own (addPane()); the switches about
/// how clipboards are saved go into the Basic tab's saving group
/// (BasicPane::savingLayout()).
class PreferencesWindow final : public QWidget
{
    Q_OBJECT
public:
    PreferencesWindow(PreferencesModel &model, const KeyEvents &keyEvents, QWidget *parent = nullptr);
    ~PreferencesWindow() override;

    [[nodiscard]] BasicPane *basicPane() const { return m_basic; }
    [[nodiscard]] HotKeysPane *hotKeysPane() const { return m_hotKeys; }
    [[nodiscard]] QTabWidget *tabs() const { return m_tabs; }
    /// Adds \a pane as a tab titled \a title.
    void addPane(QWidget *pane, const QString &title);

    /// Shows the window in front, on its first tab, with the model's values.
    void display();
    /// Shows every pane's controls as the model has them.
    void refresh();
    /// A message on the window, with one button; \a title is its heading.
    void promptWith(const QString &title, const QString &text);
    /// The alert that refuses to close while \a errors (one per line) remain.
    void showCloseErrors(const QString &errors);
    /// The window floats above the others while the user works in it. It
    /// stops for a window it opens in another program (the help viewer),
    /// which would otherwise open behind it, and floats again once the user
    /// comes back to it or it is displayed again.
    void setFloating(bool floating);
    [[nodiscard]] bool isFloating() const;

Q_SIGNALS:
    /// The user asked to close the window.
    void closeRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    PreferencesModel &m_model;
    QTabWidget *m_tabs = nullptr;
    BasicPane *m_basic = nullptr;
    TrayPane *m_tray = nullptr;
    PastingPane *m_pasting = nullptr;
    HotKeysPane *m_hotKeys = nullptr;
    KeyModifiersPane *m_keyModifiers = nullptr;
    bool m_closing = false;
};

} // namespace quillbox
