#pragma once
// Every sound of the game is made here from code: short cues and the music tracks.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace eng {
class Audio;
}

namespace frontend {

constexpr int kSampleRate = 44100;

// A short, distinct cue for a clip name (coins, door, hammer, bells, crowd, water, fire, ...).
std::vector<float> synthCue(const std::string& clip);
// A music track for a clip name, `seconds` long (a plucked-string melody in an old mode).
std::vector<float> synthMusic(const std::string& clip, double seconds);

// Mixes one-shot cues and one music voice into a mono float buffer.
class Mixer {
  public:
    void playCue(const std::string& clip, float volume);
    // Starts (or keeps) the music clip; a different clip restarts from its beginning.
    void setMusic(const std::string& clip, double seconds, bool playing, float volume);
    void render(float* out, int frames);
    const std::string& musicClip() const { return musicClip_; }
    size_t activeCues() const { return voices_.size(); }

  private:
    struct Voice {
        const std::vector<float>* buf;
        size_t pos;
        float vol;
    };
    std::vector<Voice> voices_;
    // A deque: playing voices point into it, and adding a clip must not move the others.
    std::deque<std::pair<std::string, std::vector<float>>> cache_;
    std::vector<float> music_;
    std::string musicClip_;
    size_t musicPos_ = 0;
    bool musicPlaying_ = false;
    float musicVol_ = 1;
    const std::vector<float>& cue(const std::string& clip);
};

// Hands the cues the rules asked for to the mixer and makes it follow the music channel.
void followAudio(Mixer& m, eng::Audio& a);

}  // namespace frontend
