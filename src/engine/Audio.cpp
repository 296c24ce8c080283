/*
 * Keeps requested sounds as plain state; cue lists are capped while music is a single channel that
 * each new clip replaces.
 */
#include "engine/Audio.h"

namespace eng {

void Audio::playOneShot(const std::string& clip) {
    pending.push_back(clip);
    history.push_back(clip);
    // The 65th cue pushes out the oldest.
    if (history.size() > 64) history.erase(history.begin());
    if (pending.size() > 256) pending.erase(pending.begin());
}

void Audio::stopEffects() {
    pending.clear();
    ++effectsStops;
}

void Audio::playMusic(const std::string& clip, double length) {
    music.clip = clip;
    music.clipLength = length;
    music.playing = true;
    music.paused = false;
}

void Audio::pauseMusic(bool paused) { music.paused = paused; }

}  // namespace eng
