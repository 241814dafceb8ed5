/*
 * Finds a page's address in the profile, with a string resource as the default, and hands it to
 * the desktop once the check has passed. A refusal and a failed start both come back as false and
 * end in one message box.
 */
#include "app/WebPages.h"

#include "platform/MessageBox.h"
#include "ids/StringIds.h"
#include "platform/Profile.h"
#include "platform/Resources.h"

#include <QDesktopServices>
#include <QUrl>

bool IsOpenableWebAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QString WebPageAddress(const QString& key, UINT defaultStringId)
{
    return GetProfileString(QStringLiteral("URL"), key, LoadQString(defaultStringId));
}

bool OpenWebPage(const QString& address)
{
    // Strict mode reports a malformed address as invalid instead of repairing it; blanks around a
    // setting are trimmed first.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!IsOpenableWebAddress(url))
        return false;
    return QDesktopServices::openUrl(url);
}

void OpenWebPageOrReport(const QString& key, UINT defaultStringId)
{
    if (!OpenWebPage(WebPageAddress(key, defaultStringId)))
        AfxMessageBox(kCannotOpenSite, MB_OK);
}
