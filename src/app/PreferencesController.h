#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;

namespace quillbox {

class HotKeys;
class KeyEvents;
class LoginItem;
class StartAtLogin;
class PreferencesModel;
class PreferencesWindow;
class VXPrefs;

/// Opens and closes the preferences window for the application controller.
/// The window exists only when the program runs with widgets; without them
/// (the core tests) the model stands in for it and close() closes it.
///
/// Closing checks the values: while one is wrong the window stays open with
/// the error alert; otherwise what changed is stored, the file written, and
/// closed() tells the application to read everything again.
class PreferencesController final : public QObject
{
    Q_OBJECT
public:
    /// Everything referenced outlives the controller. \a turnSaving runs the
    /// store's side of the saving switch.
    PreferencesController(VXPrefs &prefs, const KeyEvents &keyEvents, HotKeys &hotKeys,
        std::function<void(bool on)> turnSaving, QObject *parent = nullptr);
    ~PreferencesController() override;

    /// Fills the window from the store and shows it, with \a firstRunMessage
    /// on it when one is given, or the notice of a rebuilt preferences file.
    void display(const QString &firstRunMessage = {});
    [[nodiscard]] bool isDisplayed() const { return m_displayed; }
    /// The window asks to close: false, with the error alert, while a value
    /// is wrong; else stores, writes, closes and emits closed().
    bool close();
    /// The errors that kept the window open at the last close; empty when it closed.
    [[nodiscard]] const QString &closeErrors() const { return m_closeErrors; }

    [[nodiscard]] PreferencesModel &model() const { return *m_model; }
    /// Exists when the program runs with widgets.
    [[nodiscard]] PreferencesWindow *window() const { return m_window.get(); }
    /// Where the start-at-login switch registers the program; without one
    /// the switch is not shown.
    void setLoginItem(LoginItem *item);
    /// Asked before the window closes: a non-empty answer keeps it open and
    /// is shown on it.
    void setCloseRefusal(std::function<QString()> refusal) { m_closeRefusal = std::move(refusal); }
    /// The start-at-login switch; exists with the window and a login item.
    [[nodiscard]] QCheckBox *startAtLoginSwitch() const { return m_startAtLoginSwitch; }
    /// The help anchor of the window's tab titled \a tab.
    [[nodiscard]] static QString helpAnchorForTab(const QString &tab);

    [[nodiscard]] static QString corruptPreferencesMessage();

Q_SIGNALS:
    /// The window closed with its values stored.
    void closed();
    /// The window's help button: the help book at \a anchor.
    void helpRequested(const QString &anchor);

private:
    /// The help button beside the tabs and the start-at-login switch.
    void addDesktopControls();

    VXPrefs &m_prefs;
    std::unique_ptr<PreferencesModel> m_model;
    std::unique_ptr<PreferencesWindow> m_window;
    const KeyEvents &m_keyEvents;
    QString m_closeErrors;
    std::function<QString()> m_closeRefusal;
    std::unique_ptr<StartAtLogin> m_startAtLogin;
    QCheckBox *m_startAtLoginSwitch = nullptr;
    bool m_displayed = false;
};

} // namespace quillbox
