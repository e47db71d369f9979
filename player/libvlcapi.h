#pragma once

#include <QLibrary>
#include <QString>

#include <vlc/vlc.h>

#include <cstdint>

// The libVLC entry points the player uses, resolved at run time from the
// libraries in the application folder. The header above only supplies the
// types and signatures; nothing links against libVLC.
//
// One record per process (`libVlcApi`), built on first use on the player's
// worker thread and never rebuilt. Callers check `error` before touching any
// pointer.
struct LibVlcApi
{
#ifdef Q_OS_WIN
    using NativeWindowSetter = void (*)(libvlc_media_player_t *, void *);
#else
    // A 32-bit XID. Linux builds of libVLC also export the Windows name, which
    // resolves but draws nothing, so the X11 name is the one looked up here.
    using NativeWindowSetter = void (*)(libvlc_media_player_t *, uint32_t);
#endif

    decltype(&::libvlc_new) libvlc_new = nullptr;
    decltype(&::libvlc_release) libvlc_release = nullptr;
    decltype(&::libvlc_media_new_location) libvlc_media_new_location = nullptr;
    decltype(&::libvlc_media_release) libvlc_media_release = nullptr;
    decltype(&::libvlc_media_add_option) libvlc_media_add_option = nullptr;
    decltype(&::libvlc_media_player_new) libvlc_media_player_new = nullptr;
    decltype(&::libvlc_media_player_release) libvlc_media_player_release = nullptr;
    decltype(&::libvlc_media_player_set_media) libvlc_media_player_set_media = nullptr;
    decltype(&::libvlc_media_player_play) libvlc_media_player_play = nullptr;
    decltype(&::libvlc_media_player_stop) libvlc_media_player_stop = nullptr;
    decltype(&::libvlc_media_player_set_pause) libvlc_media_player_set_pause = nullptr;
    decltype(&::libvlc_media_player_set_time) libvlc_media_player_set_time = nullptr;
    decltype(&::libvlc_media_player_set_rate) libvlc_media_player_set_rate = nullptr;
    decltype(&::libvlc_video_set_aspect_ratio) libvlc_video_set_aspect_ratio = nullptr;
    decltype(&::libvlc_media_player_get_time) libvlc_media_player_get_time = nullptr;
    decltype(&::libvlc_media_player_get_length) libvlc_media_player_get_length = nullptr;
    decltype(&::libvlc_media_player_is_playing) libvlc_media_player_is_playing = nullptr;
    decltype(&::libvlc_audio_get_volume) libvlc_audio_get_volume = nullptr;
    decltype(&::libvlc_audio_set_volume) libvlc_audio_set_volume = nullptr;
    decltype(&::libvlc_audio_get_mute) libvlc_audio_get_mute = nullptr;
    decltype(&::libvlc_audio_set_mute) libvlc_audio_set_mute = nullptr;
    decltype(&::libvlc_audio_get_track) libvlc_audio_get_track = nullptr;
    decltype(&::libvlc_audio_set_track) libvlc_audio_set_track = nullptr;
    decltype(&::libvlc_video_get_spu) libvlc_video_get_spu = nullptr;
    decltype(&::libvlc_video_set_spu) libvlc_video_set_spu = nullptr;
    decltype(&::libvlc_audio_get_track_description) libvlc_audio_get_track_description = nullptr;
    decltype(&::libvlc_video_get_spu_description) libvlc_video_get_spu_description = nullptr;
    decltype(&::libvlc_track_description_list_release) libvlc_track_description_list_release = nullptr;
    decltype(&::libvlc_video_get_size) libvlc_video_get_size = nullptr;
    decltype(&::libvlc_media_player_event_manager) libvlc_media_player_event_manager = nullptr;
    decltype(&::libvlc_event_attach) libvlc_event_attach = nullptr;
    decltype(&::libvlc_event_detach) libvlc_event_detach = nullptr;
    NativeWindowSetter setNativeWindow = nullptr;

    QLibrary core;
    QLibrary vlc;
    QString error;
    QString pluginsPath;

    static constexpr int entryPointCount = 33;
    static const char *const nativeWindowEntryPoint;
    static const char *const coreFileName;
    static const char *const libraryFileName;
    static const char *const pluginsFolderName;

    LibVlcApi() = default;
    LibVlcApi(const LibVlcApi &) = delete;
    LibVlcApi &operator=(const LibVlcApi &) = delete;

    // Loads from the application folder.
    void load();
    // Loads from `folder`; what `load` does, with the folder given.
    void loadFrom(const QString &folder);
};

// The process-wide table, loaded on the first call.
const LibVlcApi &libVlcApi();

// The libVLC plugins folder of an application folder (the table's `pluginsPath`).
QString libVlcPluginsFolder(const QString &applicationFolder);

// Points VLC_PLUGIN_PATH at the plugins folder beside this program, found
// through /proc/self/exe, so it can run before the application object exists.
// Call it once at start-up, before any thread: setting the environment races
// with every thread that reads it.
void exportLibVlcPluginPath();

extern const QString kVideoComponentsMissing;
extern const QString kVideoComponentsUnverified;
