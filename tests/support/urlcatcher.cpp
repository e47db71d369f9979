/*
 * Registers itself as the handler for https addresses and unregisters when destroyed; other
 * schemes are unaffected.
 */
#include "support/urlcatcher.h"

#include <QDesktopServices>

UrlCatcher::UrlCatcher()
{
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
}

UrlCatcher::~UrlCatcher()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void UrlCatcher::open(const QUrl &url)
{
    pages.append(url);
}
