/*
 * Passes an address to the desktop's URL handler only if it parses strictly, names a host and uses
 * http or https; "mailto:" gives false.
 */
#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "native/Shell.h"

namespace native {

bool openWebPage(const std::string& address) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        return false;
    }
    return QDesktopServices::openUrl(url);
}

}  // namespace native
