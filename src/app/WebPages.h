#pragma once
// The maker's web pages that the About box and Upgrade Information open. Their
// addresses come from the settings (section "URL"), which anyone who can
// write the settings file can change, so only web addresses are opened:
// http and https with a host. Anything else (a local file, a program, another
// scheme) is refused like a page that cannot be opened.

#include "platform/Win32.h"

#include <QString>

class QUrl;

// The address is an http or https address with a host.
bool IsOpenableWebAddress(const QUrl& url);

// The address to open: the setting "key" of section "URL", else the text
// of the string resource.
QString WebPageAddress(const QString& key, UINT defaultStringId);

// Opens the address with the desktop's browser; false when it is not an
// openable web address or the desktop could not open it.
bool OpenWebPage(const QString& address);

// Opens the page of the setting and shows "could not be opened" (644) when
// that fails.
void OpenWebPageOrReport(const QString& key, UINT defaultStringId);
