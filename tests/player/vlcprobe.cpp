// Prints what the process-wide libVLC table made of this program's folder,
// and the plugin path its start-up put in the environment.
// With --repair it lays in a missing plugins folder between two look-ups, to
// show that a failed table is never rebuilt.
#include "player/libvlcapi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char **argv)
{
    // As the application's start-up does, before anything else.
    exportLibVlcPluginPath();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const LibVlcApi &first = libVlcApi();
    out << "error=" << first.error << '\n' << "plugins=" << first.pluginsPath << '\n';
    out << "variable=" << qEnvironmentVariable("VLC_PLUGIN_PATH") << '\n';
    if (app.arguments().contains(QStringLiteral("--repair")))
        QDir(QCoreApplication::applicationDirPath()).mkdir(QStringLiteral("plugins"));
    const LibVlcApi &second = libVlcApi();
    out << "again=" << second.error << '\n' << "same=" << (&first == &second ? 1 : 0) << '\n';

    // The folder's libvlc, by its real path (the build's is a link).
    const QString library = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libvlc.so.5"));
    const QString realLibrary = QFileInfo(library).canonicalFilePath();
    QFile maps(QStringLiteral("/proc/self/maps"));
    const bool mapped = !realLibrary.isEmpty() && maps.open(QIODevice::ReadOnly)
        && maps.readAll().contains(realLibrary.toUtf8());
    out << "mapped=" << (mapped ? 1 : 0) << '\n';
    return 0;
}
