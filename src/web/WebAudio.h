#pragma once
// Makes the game's audio state heard through the page's Web Audio context: the mixer renders a
// little ahead of the context's clock each frame and the page queues the samples. Browsers start
// a context only after the player's first touch or key; until then the cues are dropped.
#include <vector>

#include "frontend/Synth.h"

namespace eng {
class Audio;
}

namespace web {

class WebAudio {
  public:
    // Drains the cues the rules asked for and tops up what the page has queued.
    void update(eng::Audio& a);

  private:
    frontend::Mixer mixer_;
    std::vector<float> buf_;
};

}  // namespace web
