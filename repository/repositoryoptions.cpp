#include "repository/repositoryoptions.h"

#include "config/buildconfig.h"

QUrl builtInApiBase()
{
    return QUrl(QString::fromLatin1(BuildConfig::apiOrigin));
}

RepositoryOptions defaultRepositoryOptions()
{
    RepositoryOptions options;
    options.apiBaseUrl = builtInApiBase();
    return options;
}

static bool isLoopbackBase(const QUrl &url)
{
    const QString scheme = url.scheme();
    const QString host = url.host(QUrl::FullyDecoded);
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && (host == QLatin1String("127.0.0.1") || host == QLatin1String("::1")
            || host == QLatin1String("localhost"));
}

bool acceptsApiBase(const QUrl &base, bool allowLocalApi)
{
    if (!base.isValid())
        return false;
    if (base.scheme() == QLatin1String("https")
        && base.host(QUrl::FullyDecoded) == QLatin1String(BuildConfig::apiHost)
        && base.userInfo().isEmpty() && base.path().isEmpty() && !base.hasQuery() && !base.hasFragment())
        return true;
    return allowLocalApi && isLoopbackBase(base);
}
