/*
 * Simulates keyboard and pointer in memory, appending posted input to one event list in call
 * order. Held modifiers are a set of flags with a countdown of reads: -1 holds them without limit,
 * and 0 means the hold has run out but its flags are not yet cleared. Releasing moves flags from
 * the held set to a released set, and restoring moves them back.
 */
#include "platform/fake/FakeKeyEvents.h"

#include "platform/KeyCodeTable.h"
#include "platform/KeyCodes.h"

#include <cstring>

namespace quillbox {

FakeKeyEvents::FakeKeyEvents()
{
    // A US layout, named as the X11 port names it: every key printed with
    // the one character it types, in lower case.
    for (const KeyCodeTable::Key &key : KeyCodeTable::keys()) {
        if (std::strlen(key.name) == 1)
            m_names.insert(key.keyCode, QString(QLatin1Char(key.name[0])).toLower());
    }
}

quint64 FakeKeyEvents::currentModifierFlags() const
{
    // After holdModifiers(flags, 2), two calls return the flags while the count falls to 0; the
    // third clears them and returns 0.
    if (m_heldReads == 0) {
        m_heldFlags = 0;
        m_heldReads = -1;
    }
    if (m_heldReads > 0)
        --m_heldReads;
    return m_heldFlags;
}

void FakeKeyEvents::holdModifiers(quint64 flags, int reads)
{
    m_heldFlags = flags;
    m_heldReads = reads;
}

quint64 FakeKeyEvents::releaseModifiers(quint64 flags)
{
    // Asked this way, the check uses up no read, and a hold that has run out counts as nothing
    // held.
    const quint64 held = heldModifierFlags() & flags;
    if (!m_releasable || held == 0)
        return 0;
    m_heldFlags &= ~held;
    m_released |= held;
    m_events.append(ModifierChange {held, false});
    return held;
}

bool FakeKeyEvents::restoreModifiers(quint64 flags)
{
    // Only flags that releaseModifiers() let go are pressed again; with none of them, nothing is
    // recorded and the answer is still true.
    const quint64 pressed = m_released & flags;
    if (pressed == 0)
        return true;
    m_released &= ~pressed;
    // A hold that has run out is cleared first, since a count left at 0 would make the next read
    // wipe the restored flags too.
    if (m_heldReads == 0) {
        m_heldFlags = 0;
        m_heldReads = -1;
    }
    m_heldFlags |= pressed;
    m_events.append(ModifierChange {pressed, true});
    return true;
}

bool FakeKeyEvents::postKeyStroke(int keyCode, quint64 flags)
{
    if (!m_canPost)
        return false;
    m_events.append(KeyStroke {keyCode, flags});
    return true;
}

bool FakeKeyEvents::typeText(const QString &text)
{
    if (!m_canPost)
        return false;
    m_events.append(TypedText {text});
    return true;
}

int FakeKeyEvents::keyCodeForCharacter(QChar character) const
{
    // The stored names are lower case, so "A" and "a" find the same key.
    const QString wanted = QString(character).toLower();
    for (auto it = m_names.cbegin(); it != m_names.cend(); ++it) {
        if (it.value() == wanted)
            return it.key();
    }
    return KeyCodes::None;
}

QString FakeKeyEvents::nameForKeyCode(int keyCode) const
{
    return m_names.value(keyCode);
}

bool FakeKeyEvents::clickAt(QPoint globalPosition)
{
    if (!m_canPost)
        return false;
    m_pointer = globalPosition;
    m_events.append(Click {globalPosition});
    return true;
}

bool FakeKeyEvents::warpPointer(QPoint globalPosition)
{
    // Unlike a click, a warp records no event and works even while posting is disallowed.
    m_pointer = globalPosition;
    return true;
}

QList<FakeKeyEvents::KeyStroke> FakeKeyEvents::keyStrokes() const
{
    QList<KeyStroke> result;
    for (const auto &event : m_events) {
        if (const auto *stroke = std::get_if<KeyStroke>(&event))
            result.append(*stroke);
    }
    return result;
}

} // namespace quillbox
