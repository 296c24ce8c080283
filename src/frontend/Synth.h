#pragma once
// Every sound of the game is made here from code: short cues and the music tracks.
#include <cstdint>
#include <map>
#include <memory>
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

// Samples shared between the game thread and the audio callback: never changed once made.
using Samples = std::shared_ptr<const std::vector<float>>;

// What the game thread hands the audio callback in one go (see Mixer::prepare and apply).
struct MixChanges {
    std::vector<std::pair<Samples, float>> cues;  // samples and volume of each new cue
    bool cutCues = false;                         // the effects channel was stopped
    bool newMusic = false;                        // `music` replaces the playing track
    Samples music;
    bool musicPlaying = false;
    float musicVol = 1;
};

// Mixes one-shot cues and one music voice into a mono float buffer.
//
// Two threads meet here. The game thread owns the cue cache and the name of the music clip and
// does all the synthesis (prepare); the audio callback owns the voices and the music position
// (render). They share only what `apply` writes, which a front end calls under its device lock.
// Voices hold their samples by shared pointer, so nothing the callback reads is ever moved or
// freed while it plays.
class Mixer {
  public:
    Mixer();
    // Game thread: the cues the rules asked for and the music channel, made ready to hand over.
    MixChanges prepare(eng::Audio& a);
    // Under the device lock: hands the changes to the callback's side. Whatever it replaces (the
    // old track) is left in `c`, to be released after the lock.
    void apply(MixChanges& c);
    // Audio thread (under the lock that `apply` takes).
    void render(float* out, int frames);

    // Single-threaded helpers for tests and tools: prepare and apply at once.
    void playCue(const std::string& clip, float volume);
    void setMusic(const std::string& clip, double seconds, bool playing, float volume);

    const std::string& musicClip() const { return musicClip_; }
    size_t activeCues() const { return voices_.size(); }
    size_t cachedCues() const { return cache_.size(); }
    static constexpr size_t maxVoices = 16;

  private:
    struct Voice {
        Samples buf;
        size_t pos;
        float vol;
    };
    // Game thread only.
    std::map<std::string, Samples> cache_;
    std::string musicClip_;
    int effectsStops_ = 0;
    Samples cue(const std::string& clip);
    void music(MixChanges& c, const std::string& clip, double seconds, bool playing, float volume);
    // The callback's side: changed only by apply and render.
    std::vector<Voice> voices_;
    Samples music_;
    size_t musicPos_ = 0;
    bool musicPlaying_ = false;
    float musicVol_ = 1;
};

// Hands the cues the rules asked for to the mixer and makes it follow the music channel
// (single-threaded: prepare and apply at once).
void followAudio(Mixer& m, eng::Audio& a);

}  // namespace frontend
