#include "player/libvlcapi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Is any file of `folder` mapped into this process?
bool mappedFrom(const QString &folder)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains((folder + QLatin1Char('/')).toUtf8());
}

// Lays out an application folder: `core` and `library` are files to copy in
// under libVLC's names (empty: leave out), `plugins` whether the folder exists.
bool layOut(const QString &folder, const QString &core, const QString &library, bool plugins)
{
    const QDir dir(folder);
    if (!core.isEmpty() && !QFile::copy(core, dir.filePath(QStringLiteral("libvlccore.so.9"))))
        return false;
    if (!library.isEmpty() && !QFile::copy(library, dir.filePath(QStringLiteral("libvlc.so.5"))))
        return false;
    return !plugins || dir.mkdir(QStringLiteral("plugins"));
}

QMap<QString, QString> runProbe(const QString &program, const QStringList &arguments = {})
{
    QProcess probe;
    probe.start(program, arguments);
    QMap<QString, QString> values;
    if (!probe.waitForFinished(30000))
        return values;
    for (const QString &line : QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(QLatin1Char('='));
        if (at > 0)
            values.insert(line.left(at), line.mid(at + 1));
    }
    return values;
}

} // namespace

class TestLibVlcApi : public QObject
{
    Q_OBJECT

private slots:
    void missingComponents_data()
    {
        QTest::addColumn<bool>("core");
        QTest::addColumn<bool>("library");
        QTest::addColumn<bool>("plugins");
        QTest::newRow("no plugins folder") << true << true << false;
        QTest::newRow("no libvlc") << true << false << true;
        QTest::newRow("no libvlccore") << false << true << true;
        QTest::newRow("empty folder") << false << false << false;
    }

    void missingComponents()
    {
        QFETCH(bool, core);
        QFETCH(bool, library);
        QFETCH(bool, plugins);
        QTemporaryDir folder;
        QVERIFY(layOut(folder.path(), core ? QStringLiteral(VLCSTUB_CORE) : QString(),
                       library ? QStringLiteral(VLCSTUB_FULL) : QString(), plugins));

        LibVlcApi api;
        api.loadFrom(folder.path());
        QCOMPARE(api.error,
                 QStringLiteral("Video bileşenleri eksik. Zenvaro Pro’yu resmi indirme sayfasından yeniden kur."));
        QCOMPARE(api.pluginsPath, folder.filePath(QStringLiteral("plugins")));
        QVERIFY(!api.libvlc_new);
        QVERIFY(!api.setNativeWindow);
        QVERIFY(!mappedFrom(folder.path()));
    }

    void unverifiedLibrary_data()
    {
        QTest::addColumn<QString>("library");
        QTest::newRow("an entry point missing") << QStringLiteral(VLCSTUB_WITHOUT_VIDEO_GET_SIZE);
        // Linux builds also export the Windows window call; it draws nothing here.
        QTest::newRow("only the Windows window call") << QStringLiteral(VLCSTUB_WINDOWS_WINDOW_ONLY);
    }

    void unverifiedLibrary()
    {
        QFETCH(QString, library);
        QTemporaryDir folder;
        QVERIFY(layOut(folder.path(), QStringLiteral(VLCSTUB_CORE), library, true));

        LibVlcApi api;
        api.loadFrom(folder.path());
        QCOMPARE(api.error, QStringLiteral("Video bileşenleri doğrulanamadı. Zenvaro Pro’yu yeniden kur."));
        QVERIFY(api.core.isLoaded());
        QVERIFY(api.vlc.isLoaded());
        QVERIFY(api.libvlc_new);  // the others were still looked up
        QCOMPARE(api.pluginsPath, folder.filePath(QStringLiteral("plugins")));
    }

    void unloadableCoreLeavesLibvlcAlone()
    {
        QTemporaryDir folder;
        QVERIFY(layOut(folder.path(), QString(), QStringLiteral(VLCSTUB_FULL), true));
        QFile notALibrary(folder.filePath(QStringLiteral("libvlccore.so.9")));
        QVERIFY(notALibrary.open(QIODevice::WriteOnly));
        notALibrary.write("not a shared object");
        notALibrary.close();

        LibVlcApi api;
        api.loadFrom(folder.path());
        QCOMPARE(api.error, QStringLiteral("Video bileşenleri doğrulanamadı. Zenvaro Pro’yu yeniden kur."));
        // Resolving would have loaded libvlc behind the failed core's back.
        QVERIFY(!api.vlc.isLoaded());
        QVERIFY(!api.libvlc_new);
        QVERIFY(!mappedFrom(folder.path()));
    }

    void completeLibraryIsUsable()
    {
        QTemporaryDir folder;
        QVERIFY(layOut(folder.path(), QStringLiteral(VLCSTUB_CORE), QStringLiteral(VLCSTUB_FULL), true));

        LibVlcApi api;
        api.loadFrom(folder.path());
        QVERIFY2(api.error.isEmpty(), qPrintable(api.error));
        QVERIFY(api.libvlc_new && api.libvlc_event_detach && api.libvlc_audio_get_mute && api.setNativeWindow);
        QVERIFY(api.setNativeWindow
                == reinterpret_cast<LibVlcApi::NativeWindowSetter>(api.vlc.resolve("libvlc_media_player_set_xwindow")));
    }

    void applicationFolderHoldsLibVlc()
    {
        // The build links Debian's libVLC into the folder of every program.
        LibVlcApi api;
        api.load();
        QVERIFY2(api.error.isEmpty(), qPrintable(api.error));
        QCOMPARE(api.pluginsPath, QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("plugins")));
    }

    // The build writes libVLC's plugin cache for that folder, so that a
    // libvlc_new reads what the plugins offer instead of opening each one.
    void applicationFolderHasThePluginCache()
    {
        const QFileInfo cache(QDir(libVlcPluginsFolder(QCoreApplication::applicationDirPath()))
                                  .filePath(QStringLiteral("plugins.dat")));
        QVERIFY2(cache.isFile() && cache.size() > 0, qPrintable(cache.filePath()));
    }

    void processTableLoadsFromItsFolder()
    {
        const QMap<QString, QString> values = runProbe(QStringLiteral(VLC_PROBE));
        QCOMPARE(values.value(QStringLiteral("error")), QString());
        QCOMPARE(values.value(QStringLiteral("same")), QStringLiteral("1"));
        QCOMPARE(values.value(QStringLiteral("mapped")), QStringLiteral("1"));
        // Set before the application object existed, to the table's own folder.
        QVERIFY(!values.value(QStringLiteral("plugins")).isEmpty());
        QCOMPARE(values.value(QStringLiteral("variable")), values.value(QStringLiteral("plugins")));
    }

    void processTableNeverRetries()
    {
        QTemporaryDir folder;
        QVERIFY(layOut(folder.path(), QStringLiteral(VLCSTUB_CORE), QStringLiteral(VLCSTUB_FULL), false));
        const QString probe = folder.filePath(QStringLiteral("probe"));
        QVERIFY(QFile::copy(QStringLiteral(VLC_PROBE), probe));

        const QMap<QString, QString> values = runProbe(probe, {QStringLiteral("--repair")});
        const QString missing =
            QStringLiteral("Video bileşenleri eksik. Zenvaro Pro’yu resmi indirme sayfasından yeniden kur.");
        QCOMPARE(values.value(QStringLiteral("error")), missing);
        QCOMPARE(values.value(QStringLiteral("plugins")), folder.filePath(QStringLiteral("plugins")));
        QCOMPARE(values.value(QStringLiteral("variable")), folder.filePath(QStringLiteral("plugins")));
        QVERIFY(QFileInfo(folder.filePath(QStringLiteral("plugins"))).isDir());
        QCOMPARE(values.value(QStringLiteral("again")), missing);
        QCOMPARE(values.value(QStringLiteral("same")), QStringLiteral("1"));
        QCOMPARE(values.value(QStringLiteral("mapped")), QStringLiteral("0"));
    }
};

QTEST_GUILESS_MAIN(TestLibVlcApi)
#include "tst_libvlcapi.moc"
