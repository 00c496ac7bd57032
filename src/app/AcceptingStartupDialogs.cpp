/*
 * Logs the message's title and queues its callback on the event loop, so inform() returns before
 * it runs.
 */
#include "app/AcceptingStartupDialogs.h"

#include "app/AppLog.h"

#include <QTimer>

#include <utility>

namespace quillbox {

void AcceptingStartupDialogs::inform(const QString &title, const QString &, std::function<void()> accepted)
{
    qCInfo(lcApp) << "accepting the start-up message" << title;
    QTimer::singleShot(0, std::move(accepted));
}

} // namespace quillbox
