/*
 * Keeps the "startAtLogin" preference in step with the login registration: the system is asked
 * first, and the preference is stored only with a state it reported or accepted.
 */
#include "core/support/StartAtLogin.h"

#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"
#include "platform/LoginItem.h"

#include <QLoggingCategory>

namespace quillbox {

namespace {
Q_LOGGING_CATEGORY(lcSupport, "quillbox.core.support")
} // namespace

StartAtLogin::StartAtLogin(LoginItem &item, VXPrefs &prefs)
    : m_item(item)
    , m_prefs(prefs)
{ }

bool StartAtLogin::display()
{
    const bool registered = m_item.isRegistered();
    m_prefs.setBool(registered, QString(PreferenceKeys::startAtLogin));
    return registered;
}

bool StartAtLogin::changed(bool on)
{
    const bool done = on ? m_item.registerItem() : m_item.unregisterItem();
    if (!done) {
        qCWarning(lcSupport) << "the system refused to" << (on ? "start Quillbox at login" : "stop starting it");
        // The opposite of the wish is the old position: a refused "on" answers false, a refused
        // "off" true.
        return !on;
    }
    m_prefs.setBool(on, QString(PreferenceKeys::startAtLogin));
    return on;
}

} // namespace quillbox
