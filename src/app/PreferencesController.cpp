/*
 * Shows and closes the preferences, with the model doing the reading and checking and the window
 * being optional. display() makes the window at first need, lets the model load its values and
 * then shows any message; close() can be refused, by the handler set from outside or by errors in
 * the model, and leaves the preferences open in that case. The window is hidden rather than
 * destroyed, so a later display() uses it again. One flag tells whether the preferences are open,
 * and delayed messages check it before they appear.
 */
#include "app/PreferencesController.h"

#include "app/AppLog.h"
#include "core/preferences/VXPrefs.h"
#include "core/support/StartAtLogin.h"
#include "help/HelpAnchors.h"
#include "ui/preferences/BasicPane.h"
#include "ui/preferences/PreferencesModel.h"
#include "ui/preferences/PreferencesWindow.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QHash>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace quillbox {

PreferencesController::PreferencesController(VXPrefs &prefs, const KeyEvents &keyEvents, HotKeys &hotKeys,
    std::function<void(bool on)> turnSaving, QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_model(std::make_unique<PreferencesModel>(prefs, keyEvents, hotKeys))
    , m_keyEvents(keyEvents)
{
    m_model->setSavingSwitchHandler(std::move(turnSaving));
}

PreferencesController::~PreferencesController()
{
    // The window shows the model: it goes first.
    m_window.reset();
}

void PreferencesController::setLoginItem(LoginItem *item)
{
    // Has to be set before the first display(), since the switch is added when the window is made
    // and not later. A null item means no start at login.
    m_startAtLogin = item ? std::make_unique<StartAtLogin>(*item, m_prefs) : nullptr;
}

QString PreferencesController::helpAnchorForTab(const QString &tab)
{
    // The rules tab is found under two names that lead to the same page. A tab not listed here
    // gets the general preferences page.
    static const QHash<QString, QLatin1StringView> anchors = {{QStringLiteral("Basic"), HelpAnchors::PreferencesBasic},
        {QStringLiteral("Tray"), HelpAnchors::TrayMenu}, {QStringLiteral("Hotkeys"), HelpAnchors::Hotkeys},
        {QStringLiteral("Key Modifiers"), HelpAnchors::KeyModifiers}, {QStringLiteral("Sets"), HelpAnchors::Sets},
        {QStringLiteral("Rules"), HelpAnchors::Rules}, {QStringLiteral("Application Rules"), HelpAnchors::Rules},
        {QStringLiteral("Encryption"), HelpAnchors::Encryption},
        {QStringLiteral("Dropbox"), HelpAnchors::SharedFolders}};
    return QString(anchors.value(tab, HelpAnchors::Preferences));
}

void PreferencesController::addDesktopControls()
{
    auto *help = new QToolButton(m_window.get());
    help->setObjectName(QStringLiteral("preferencesHelpButton"));
    help->setText(tr("Help"));
    help->setToolTip(tr("Open the help about this tab"));
    m_window->tabs()->setCornerWidget(help, Qt::TopRightCorner);
    connect(help, &QToolButton::clicked, this, [this] {
        QTabWidget *tabs = m_window->tabs();
        // Tab texts may carry a mnemonic mark, so "&Basic" has to become "Basic" before it is
        // looked up.
        Q_EMIT helpRequested(helpAnchorForTab(tabs->tabText(tabs->currentIndex()).remove(QLatin1Char('&'))));
    });

    if (!m_startAtLogin)
        return;
    m_startAtLoginSwitch = new QCheckBox(tr("Start Quillbox when I log in"), m_window->basicPane());
    m_startAtLoginSwitch->setObjectName(QStringLiteral("startAtLoginSwitch"));
    // Above the stretch and the reminder at the bottom of the pane.
    if (auto *layout = qobject_cast<QBoxLayout *>(m_window->basicPane()->layout()))
        layout->insertWidget(std::max(0, layout->count() - 2), m_startAtLoginSwitch);
    connect(m_startAtLoginSwitch, &QCheckBox::toggled, this, [this](bool on) {
        // The answer is the state to show, which may differ from the click when the change did not
        // succeed. The box is then set back with its signals blocked, or this handler would run
        // again for its own correction.
        const bool shown = m_startAtLogin->changed(on);
        if (shown != on) {
            const QSignalBlocker quiet(m_startAtLoginSwitch);
            m_startAtLoginSwitch->setChecked(shown);
        }
    });
}

QString PreferencesController::corruptPreferencesMessage()
{
    return QStringLiteral("Quillbox's internal file that saves your preferences has become corrupted, and was "
                          "reconstructed.  Make sure the Preferences show what you desire.");
}

void PreferencesController::display(const QString &firstRunMessage)
{
    // Already open: the window is just shown again. Nothing is reloaded, so edits in progress
    // stay, and a first-run message passed now is not used.
    if (m_displayed) {
        if (m_window)
            m_window->display();
        return;
    }
    m_displayed = true;
    m_closeErrors.clear();
    // Without a QApplication there can be no widgets. The model still does its part then, which is
    // why the window is tested before each use below.
    if (!m_window && qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr) {
        m_window = std::make_unique<PreferencesWindow>(*m_model, m_keyEvents);
        connect(m_window.get(), &PreferencesWindow::closeRequested, this, &PreferencesController::close);
        addDesktopControls();
    }
    // The model loads before the window is shown, so the window comes up with current values. True
    // means the preferences file had to be rebuilt.
    const bool rebuilt = m_model->displayPreferences();
    if (m_startAtLogin) {
        const bool registered = m_startAtLogin->display();
        if (m_startAtLoginSwitch) {
            // Showing the registered state is not a click by the user, so it must not reach the
            // toggled handler and change the registration.
            const QSignalBlocker quiet(m_startAtLoginSwitch);
            m_startAtLoginSwitch->setChecked(registered);
        }
    }
    qCInfo(lcApp) << "preferences shown" << (rebuilt ? "after the file was rebuilt" : "");
    if (m_window)
        m_window->display();
    // A first-run message takes the place of the one about a rebuilt file; the two are not shown
    // together.
    if (!firstRunMessage.isEmpty()) {
        m_model->setFirstRunMessage(firstRunMessage);
        // Right after the window is up, as a message on it.
        QTimer::singleShot(0, this, [this] {
            const QString text = m_model->displayFirstRunMessage();
            if (m_window && m_displayed && !text.isEmpty())
                m_window->promptWith(QStringLiteral("Quillbox First Run"), text);
        });
    } else if (rebuilt) {
        QTimer::singleShot(1000, this, [this] {
            // The window may have been closed during the second of waiting, so both conditions are
            // tested again.
            if (m_window && m_displayed)
                m_window->promptWith(QStringLiteral("Quillbox"), corruptPreferencesMessage());
        });
    }
}

bool PreferencesController::close()
{
    if (!m_displayed)
        return true;
    // The outside handler is asked before the model is checked. No handler, or an empty answer,
    // means no objection.
    if (const QString refusal = m_closeRefusal ? m_closeRefusal() : QString(); !refusal.isEmpty()) {
        m_closeErrors = refusal;
        if (m_window)
            m_window->promptWith(QStringLiteral("Quillbox"), refusal);
        return false;
    }
    // Errors in the fields keep the preferences open, and the text is stored so that it can still
    // be asked for when there is no window.
    m_closeErrors = m_model->errorList();
    if (!m_closeErrors.isEmpty()) {
        qCInfo(lcApp).noquote() << "the preferences stay open:" << m_closeErrors.simplified();
        if (m_window)
            m_window->showCloseErrors(m_closeErrors);
        return false;
    }
    // A first-run text not shown yet still stores the window's defaults.
    if (!m_model->firstRunMessage().isEmpty())
        m_model->displayFirstRunMessage();
    // The file is written out just when the model reports a change.
    if (m_model->prefsChanged())
        m_prefs.synchronize();
    // Cleared before hiding and before closed() is sent, so a close() called from either returns
    // at once instead of running all this again.
    m_displayed = false;
    if (m_window)
        m_window->hide();
    qCInfo(lcApp) << "preferences closed";
    Q_EMIT closed();
    return true;
}

} // namespace quillbox
