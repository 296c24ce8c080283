#pragma once
// Makes the game's audio state heard through SDL2 audio; silent (with a log line) without a device.
#include <SDL.h>

#include "frontend/Synth.h"

namespace eng {
class Audio;
}

namespace frontend {

class AudioOut {
  public:
    AudioOut() = default;
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;
    ~AudioOut() { close(); }
    bool open();
    void close();
    // Drains the cues the rules asked for and follows the music channel.
    void update(eng::Audio& a);

  private:
    static void callback(void* self, Uint8* stream, int len);
    Mixer mixer_;
    SDL_AudioDeviceID dev_ = 0;
};

}  // namespace frontend
