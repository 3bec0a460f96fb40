// The connected state of the machine, from its network interfaces and the proxy environment.
#include <QNetworkInterface>

#include <cstdlib>

#include "native/Http.h"

namespace native {

namespace {

// A variable that is set but empty counts as not set.
bool environmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

}  // namespace

// Looks at interface state alone and sends nothing, so true does not prove that a remote host can
// be reached. With just the loopback interface up, the result is false and flags becomes 0,
// whatever the proxy variables say. A proxy changes the reported kind of connection, not the
// result. The second parameter is ignored.
bool InternetGetConnectedState(unsigned long* flags, unsigned long) {
    bool connected = false;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto state = interface.flags();
        if (state.testFlag(QNetworkInterface::IsUp) && state.testFlag(QNetworkInterface::IsRunning) &&
            !state.testFlag(QNetworkInterface::IsLoopBack)) {
            connected = true;
            break;
        }
    }
    if (flags != nullptr) {
        const bool proxy = environmentSet("http_proxy") || environmentSet("https_proxy") ||
                           environmentSet("HTTPS_PROXY") || environmentSet("all_proxy") ||
                           environmentSet("ALL_PROXY");
        *flags = connected ? (proxy ? INTERNET_CONNECTION_PROXY : INTERNET_CONNECTION_LAN) : 0;
    }
    return connected;
}

}  // namespace native
