#include "app/PreferencesController.h"

#include "app/AppLog.h"
#include "core/preferences/VXPrefs.h"
#include "ui/preferences/PreferencesModel.h"
#include "ui/preferences/PreferencesWindow.h"

#include <QApplication>
#include <QTimer>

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

QString PreferencesController::corruptPreferencesMessage()
{
    return QStringLiteral("Quillbox's internal file that saves your preferences has become corrupted, and was "
                          "reconstructed.  Make sure the Preferences show what you desire.");
}

void PreferencesController::display(const QString &firstRunMessage)
{
    if (m_displayed) {
        if (m_window)
            m_window->display();
        return;
    }
    m_displayed = true;
    m_closeErrors.clear();
    if (!m_window && qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr) {
        m_window = std::make_unique<PreferencesWindow>(*m_model, m_keyEvents);
        connect(m_window.get(), &PreferencesWindow::closeRequested, this, &PreferencesController::close);
    }
    const bool rebuilt = m_model->displayPreferences();
    qCInfo(lcApp) << "preferences shown" << (rebuilt ? "after the file was rebuilt" : "");
    if (m_window)
        m_window->display();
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
            if (m_window && m_displayed)
                m_window->promptWith(QStringLiteral("Quillbox"), corruptPreferencesMessage());
        });
    }
}

bool PreferencesController::close()
{
    if (!m_displayed)
        return true;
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
    if (m_model->prefsChanged())
        m_prefs.synchronize();
    m_displayed = false;
    if (m_window)
        m_window->hide();
    qCInfo(lcApp) << "preferences closed";
    Q_EMIT closed();
    return true;
}

} // namespace quillbox
