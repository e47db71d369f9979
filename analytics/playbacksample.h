#pragma once

#include <QtGlobal>

// The player's state at one of its state changes, as the playback tracker
// sees it. Built by the shell from the player; plain data so that the player,
// the shell and the tracker can share it without depending on one another.
struct PlaybackSample
{
    bool active = false;
    bool frameShown = false; // a frame of the current playback session was shown
    bool playing = false;
    bool loading = false;
    bool hasError = false;
    qint64 positionMs = 0;
    qint64 durationMs = 0; // 0 for live channels
    bool wantPlaying = false; // not paused by the viewer and not ended
    bool reconnecting = false;
    bool buffering = false;
};
