#pragma once
// Audio channels as state: the rules say what plays; a front end makes it heard.
#include <string>
#include <vector>

namespace eng {

struct MusicChannel {
    std::string clip;
    bool playing = false;
    bool paused = false;
    float volume = 1;
    double clipLength = 0;  // seconds
};

class Audio {
  public:
    MusicChannel music;
    // One-shot cues, in the order they were asked for. The front end drains `pending`;
    // `history` keeps the last cues for tests and the console.
    std::vector<std::string> pending;
    std::vector<std::string> history;
    float effectsVolume = 1;

    int effectsStops = 0;  // times the effects channel was stopped (cutting what it played)

    void playOneShot(const std::string& clip);
    // Stops every cue still sounding on the effects channel.
    void stopEffects();
    void playMusic(const std::string& clip, double length);
    void pauseMusic(bool paused);
};

}  // namespace eng
