#include "core/url/URLAvailable.h"

#include <QNetworkInformation>
#include <QUrl>

namespace quillbox {

bool URLAvailable(const QString &host)
{
    if (host.isEmpty() || host.contains(QLatin1Char(' ')) || QUrl::toAce(host).isEmpty())
        return false;
    // Without a network-state backend (URLFunctions loads one when the
    // system has it) the state is unknown and the network counts as usable:
    // a request that then fails is harmless.
    const QNetworkInformation *network = QNetworkInformation::instance();
    return !network || network->reachability() != QNetworkInformation::Reachability::Disconnected;
}

} // namespace quillbox
