/*
 * Loads the libVLC libraries that lie beside the application and fills a table of function
 * pointers from them. loadFrom() works in stages: check that the files and the plugins folder
 * exist, load core and library, look up each entry point. A failure is not thrown but left as a
 * user-facing message in error, which has to be looked at before a pointer is used, as slots may
 * be null. libVlcApi() holds the one table shared by the process, and exportLibVlcPluginPath()
 * tells libVLC where its plugins are.
 */
#include "player/libvlcapi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <type_traits>

#ifdef Q_OS_WIN
const char *const LibVlcApi::nativeWindowEntryPoint = "libvlc_media_player_set_hwnd";
const char *const LibVlcApi::coreFileName = "libvlccore.dll";
const char *const LibVlcApi::libraryFileName = "libvlc.dll";
#else
const char *const LibVlcApi::nativeWindowEntryPoint = "libvlc_media_player_set_xwindow";
const char *const LibVlcApi::coreFileName = "libvlccore.so.9";
const char *const LibVlcApi::libraryFileName = "libvlc.so.5";
#endif
const char *const LibVlcApi::pluginsFolderName = "plugins";

const QString kVideoComponentsMissing =
    QStringLiteral("Video bileşenleri eksik. Zenvaro Pro’yu resmi indirme sayfasından yeniden kur.");
const QString kVideoComponentsUnverified =
    QStringLiteral("Video bileşenleri doğrulanamadı. Zenvaro Pro’yu yeniden kur.");

void LibVlcApi::load()
{
    loadFrom(QCoreApplication::applicationDirPath());
}

void LibVlcApi::loadFrom(const QString &folder)
{
    const QDir dir(folder);
    const QString libraryPath = dir.absoluteFilePath(QLatin1String(libraryFileName));
    const QString corePath = dir.absoluteFilePath(QLatin1String(coreFileName));
    pluginsPath = libVlcPluginsFolder(folder);

    // Checked before anything is loaded, so absent files give the "missing" message; files that
    // exist but fail to load or lack a symbol give the "unverified" one below.
    if (!QFileInfo(libraryPath).isFile() || !QFileInfo(corePath).isFile()
        || !QFileInfo(pluginsPath).isDir()) {
        error = kVideoComponentsMissing;
        return;
    }

    core.setFileName(corePath);
    vlc.setFileName(libraryPath);
    // Resolving all symbols at load makes an unmet dependency fail here rather than at a later
    // call; preventing unload keeps the addresses in the table valid.
    const QLibrary::LoadHints hints = QLibrary::ResolveAllSymbolsHint | QLibrary::PreventUnloadHint;
    core.setLoadHints(hints);
    vlc.setLoadHints(hints);
    // Core goes first because libvlc depends on it and then finds it already loaded from this
    // folder; if core fails, && skips libvlc.
    const bool loaded = core.load() && vlc.load();

    // QLibrary::resolve loads a library that is not loaded yet, so nothing is
    // looked up unless both loads succeeded: a failed core must not pull in
    // libvlc through the back door.
    int resolved = 0;
    // The slot's own type gives the cast, so a call needs only slot and name; with nothing loaded
    // every slot becomes null.
    auto resolve = [&](auto &slot, const char *name) {
        using Pointer = std::remove_reference_t<decltype(slot)>;
        slot = loaded ? reinterpret_cast<Pointer>(vlc.resolve(name)) : nullptr;
        if (slot)
            ++resolved;
    };
    resolve(libvlc_new, "libvlc_new");
    resolve(libvlc_release, "libvlc_release");
    resolve(libvlc_media_new_location, "libvlc_media_new_location");
    resolve(libvlc_media_release, "libvlc_media_release");
    resolve(libvlc_media_add_option, "libvlc_media_add_option");
    resolve(libvlc_media_player_new, "libvlc_media_player_new");
    resolve(libvlc_media_player_release, "libvlc_media_player_release");
    resolve(libvlc_media_player_set_media, "libvlc_media_player_set_media");
    resolve(libvlc_media_player_play, "libvlc_media_player_play");
    resolve(libvlc_media_player_stop, "libvlc_media_player_stop");
    resolve(libvlc_media_player_set_pause, "libvlc_media_player_set_pause");
    resolve(libvlc_media_player_set_time, "libvlc_media_player_set_time");
    resolve(libvlc_media_player_get_time, "libvlc_media_player_get_time");
    resolve(libvlc_media_player_get_length, "libvlc_media_player_get_length");
    resolve(libvlc_media_player_set_rate, "libvlc_media_player_set_rate");
    resolve(libvlc_video_set_aspect_ratio, "libvlc_video_set_aspect_ratio");
    resolve(libvlc_media_player_is_playing, "libvlc_media_player_is_playing");
    resolve(libvlc_audio_get_volume, "libvlc_audio_get_volume");
    resolve(libvlc_audio_set_volume, "libvlc_audio_set_volume");
    resolve(libvlc_audio_get_mute, "libvlc_audio_get_mute");
    resolve(libvlc_audio_set_mute, "libvlc_audio_set_mute");
    resolve(libvlc_audio_get_track, "libvlc_audio_get_track");
    resolve(libvlc_audio_set_track, "libvlc_audio_set_track");
    resolve(libvlc_video_get_spu, "libvlc_video_get_spu");
    resolve(libvlc_video_set_spu, "libvlc_video_set_spu");
    resolve(libvlc_audio_get_track_description, "libvlc_audio_get_track_description");
    resolve(libvlc_video_get_spu_description, "libvlc_video_get_spu_description");
    resolve(libvlc_track_description_list_release, "libvlc_track_description_list_release");
    resolve(libvlc_video_get_size, "libvlc_video_get_size");
    resolve(libvlc_media_player_event_manager, "libvlc_media_player_event_manager");
    resolve(libvlc_event_attach, "libvlc_event_attach");
    resolve(libvlc_event_detach, "libvlc_event_detach");
    resolve(setNativeWindow, nativeWindowEntryPoint);

    // A single missing symbol leaves resolved below entryPointCount and marks the table as failed.
    // Adding or removing a resolve() line means changing that count too.
    if (!loaded || resolved != entryPointCount)
        error = kVideoComponentsUnverified;
}

QString libVlcPluginsFolder(const QString &applicationFolder)
{
    return QDir(applicationFolder).absoluteFilePath(QLatin1String(LibVlcApi::pluginsFolderName));
}

// Reads /proc so that it needs no application object yet. It must run before libvlc_new, since
// libVLC reads the variable when it looks for plugins. A program at /opt/app/player gives
// /opt/app/plugins.
void exportLibVlcPluginPath()
{
    // The path QCoreApplication::applicationDirPath gives later, read the same way.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    // Without /proc the path is empty and the environment stays as it is.
    if (program.isEmpty())
        return;
    qputenv("VLC_PLUGIN_PATH", libVlcPluginsFolder(QFileInfo(program).path()).toUtf8());
}

const LibVlcApi &libVlcApi()
{
    // A function-local static: thread-safe to build, built once, never rebuilt
    // (a failed load stays failed until the application restarts).
    struct LoadedTable : LibVlcApi
    {
        // Loading in the constructor lets the finished table be const.
        LoadedTable() { load(); }
    };
    static const LoadedTable table;
    return table;
}
