#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Takes the place of the browser for https pages while it lives: every page
// that QDesktopServices::openUrl is asked to open lands in `pages`.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    UrlCatcher();
    ~UrlCatcher() override;

    QList<QUrl> pages;

public slots:
    void open(const QUrl &url);
};
