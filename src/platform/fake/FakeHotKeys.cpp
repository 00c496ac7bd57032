/*
 * Keeps a table from id to key combination that press() searches to emit the matching id.
 * Registration refuses a combination already in use, so at most one id can match.
 */
#include "platform/fake/FakeHotKeys.h"

namespace quillbox {

bool FakeHotKeys::registerHotKey(int id, int keyCode, quint32 modifiers)
{
    if (m_taken.contains({keyCode, modifiers}))
        return false;
    for (auto it = m_registered.cbegin(); it != m_registered.cend(); ++it) {
        // Skipping the id's own entry lets it register the same combination again.
        if (it.key() != id && it.value() == Registration {keyCode, modifiers})
            return false;
    }
    m_registered.insert(id, Registration {keyCode, modifiers});
    return true;
}

bool FakeHotKeys::press(int keyCode, quint32 modifiers, quint32 time)
{
    for (auto it = m_registered.cbegin(); it != m_registered.cend(); ++it) {
        if (it.value() == Registration {keyCode, modifiers}) {
            // Stored before the signal, so slots can read this press's time through
            // lastPressTime().
            m_lastPressTime = time;
            Q_EMIT hotKeyPressed(it.key());
            return true;
        }
    }
    return false;
}

} // namespace quillbox
