/*
 * Supplies the built-in service addresses and decides which API base is accepted: https on the
 * built-in host with nothing after the authority, or a loopback origin when local APIs are
 * allowed. Even a lone trailing slash counts as a path.
 */
#include "repository/repositoryoptions.h"

#include "config/buildconfig.h"
#include "repository/jsonbounds.h"

QUrl builtInApiBase()
{
    return QUrl(QString::fromLatin1(BuildConfig::apiOrigin));
}

QString builtInWebOrigin()
{
    return QString::fromLatin1(BuildConfig::webOrigin);
}

RepositoryOptions defaultRepositoryOptions()
{
    RepositoryOptions options;
    options.apiBaseUrl = builtInApiBase();
    return options;
}

bool acceptsApiBase(const QUrl &base, bool allowLocalApi)
{
    if (!base.isValid())
        return false;
    if (base.scheme() == QLatin1String("https")
        && base.host(QUrl::FullyDecoded) == QLatin1String(BuildConfig::apiHost)
        && base.userInfo().isEmpty() && base.path().isEmpty() && !base.hasQuery() && !base.hasFragment())
        return true;
    return allowLocalApi && isLoopbackOrigin(base);
}
