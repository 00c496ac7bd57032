#pragma once

#include "platform/HotKeys.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QList>

struct xcb_connection_t;

namespace quillbox {

/// Global hotkeys as passive key grabs on the root window, made on the X
/// connection of the running QGuiApplication (the xcb platform) and read
/// back through a native event filter.
///
/// Every combination is grabbed four times, with and without Caps Lock and
/// Num Lock, so a latched lock does not disable the hotkey. Destroy it
/// before the application object.
class X11HotKeys : public HotKeys, private QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit X11HotKeys(QObject *parent = nullptr);
    ~X11HotKeys() override;

    /// False when the application does not run on an X server.
    [[nodiscard]] bool isAvailable() const { return m_connection != nullptr; }

    bool registerHotKey(int id, int keyCode, quint32 modifiers) override;
    void unregisterHotKey(int id) override;
    void unregisterAll() override;
    [[nodiscard]] bool heldByAnotherClient(int keyCode, quint32 modifiers) override;
    [[nodiscard]] quint32 lastPressTime() const override { return m_lastPressTime; }

private:
    struct Grab
    {
        quint8 keycode = 0;
        quint16 modifiers = 0; // including the lock variant
        friend bool operator==(const Grab &, const Grab &) = default;
    };
    struct Registration
    {
        int keyCode = 0;
        quint32 modifiers = 0;
        quint8 keycode = 0;
        quint16 mask = 0; // without locks
        quint16 numLock = 0; // the Num Lock modifier when grabbed
        QList<Grab> grabs;
    };

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    void ungrab(const QList<Grab> &grabs);
    [[nodiscard]] quint16 numLockMask() const;

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    QHash<int, Registration> m_registrations;
    quint32 m_lastPressTime = 0;
};

} // namespace quillbox
