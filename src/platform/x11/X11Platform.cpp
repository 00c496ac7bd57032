/*
 * Builds the ports in one private struct and lends them out by reference, so this object must
 * outlive each Platform it returns.
 */
#include "platform/x11/X11Platform.h"

#include "platform/x11/SecretServiceKeychain.h"
#include "platform/x11/SyslogSystemLog.h"
#include "platform/x11/X11HotKeys.h"
#include "platform/x11/X11KeyEvents.h"
#include "platform/x11/X11PasteboardProvider.h"
#include "platform/x11/X11Workspace.h"

namespace quillbox {

struct X11Platform::Private
{
    explicit Private(const QByteArray &displayName)
        : pasteboards(displayName)
        , keyEvents(displayName)
    { }

    X11PasteboardProvider pasteboards;
    X11KeyEvents keyEvents;
    // displayName does not reach the members from here on; they are default-constructed.
    X11HotKeys hotKeys;
    X11Workspace workspace;
    SecretServiceKeychain keychain;
    SyslogSystemLog systemLog;
};

X11Platform::X11Platform(const QByteArray &displayName)
    : d(std::make_unique<Private>(displayName))
{ }

X11Platform::~X11Platform() = default;

Platform X11Platform::platform()
{
    // Paths are worked out afresh on each call, while the ports stay the same objects.
    return Platform {
        d->pasteboards, d->keyEvents, d->hotKeys, d->workspace, d->keychain, d->systemLog, Paths::fromEnvironment()};
}

bool X11Platform::isConnected() const
{
    // Hotkeys, keychain and system log are not asked, so true says nothing about them.
    return d->pasteboards.general().isConnected() && d->keyEvents.isConnected() && d->workspace.isAvailable();
}

} // namespace quillbox
