// The Quick Test runner: one tst_*.qml per run (`-input`), each with a new
// engine that gets the test kit as `testKit`.
#include "quicktestkit.h"

#include "app/desktopshell.h"
#include "player/nativevideosurface.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

class QuickTestSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        registerDesktopResources();
        registerNativeVideoSurface();
        QuickTestKit::refuseOutsideHosts();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        auto *kit = new QuickTestKit(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("testKit"), kit);
        kit->resetFakes();
    }
};

QUICK_TEST_MAIN_WITH_SETUP(zenvaro_qml, QuickTestSetup)

#include "quicktestmain.moc"
