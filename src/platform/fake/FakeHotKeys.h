#pragma once

#include "platform/HotKeys.h"

#include <QHash>
#include <QSet>

namespace quillbox {

class FakeHotKeys : public HotKeys
{
    Q_OBJECT
public:
    struct Registration
    {
        int keyCode;
        quint32 modifiers;
        friend bool operator==(const Registration &, const Registration &) = default;
    };

    using HotKeys::HotKeys;

    bool registerHotKey(int id, int keyCode, quint32 modifiers) override;
    void unregisterHotKey(int id) override { m_registered.remove(id); }
    void unregisterAll() override { m_registered.clear(); }
    [[nodiscard]] bool heldByAnotherClient(int keyCode, quint32 modifiers) override
    {
        return m_taken.contains({keyCode, modifiers});
    }
    [[nodiscard]] quint32 lastPressTime() const override { return m_lastPressTime; }

    // Test hooks.
    /// Another client holds this combination: registering it fails.
    void takeByOtherClient(int keyCode, quint32 modifiers) { m_taken.insert({keyCode, modifiers}); }
    /// The user presses \a keyCode with \a modifiers at \a time; answers
    /// whether a registration fired.
    bool press(int keyCode, quint32 modifiers, quint32 time = 0);
    [[nodiscard]] const QHash<int, Registration> &registrations() const { return m_registered; }

private:
    QHash<int, Registration> m_registered;
    QSet<std::pair<int, quint32>> m_taken;
    quint32 m_lastPressTime = 0;
};

} // namespace quillbox
