/*
 * Makes sound effects and music from nothing but clip names, and mixes them into one channel. The
 * helpers add tones, noise and plucked strings into a growing buffer, which synthCue() and
 * synthMusic() then bring to a fixed peak. Mixer splits its work in two: prepare() reads the
 * engine's requests and does the slow synthesis, and apply() moves the finished buffers into the
 * state that render() plays. Nothing here locks, so a caller with render() on another thread must
 * keep it from overlapping with apply().
 */
#include "frontend/Synth.h"

#include <algorithm>
#include <cmath>

#include "engine/Audio.h"

namespace frontend {

namespace {

constexpr double kPi = 3.14159265358979323846;

// FNV-1a hash. It gives the same value in each run, so a clip name keeps its pitch, noise and
// melody.
uint32_t hashOf(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// Xorshift generator with output from -1 to 1; a state of 3221225472 gives 0.5. A state of 0 would
// stay 0 for good, which is why the users below seed it with "| 1".
struct Noise {
    uint32_t s;
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s) / 2147483648.0f - 1.0f;
    }
};

bool has(const std::string& s, const char* w) {
    std::string a = s, b = w;
    std::transform(a.begin(), a.end(), a.begin(), ::tolower);
    std::transform(b.begin(), b.end(), b.begin(), ::tolower);
    return a.find(b) != std::string::npos;
}

void addTone(std::vector<float>& b, double start, double len, double freq, float amp, double decay,
             bool bell = false) {
    size_t s0 = static_cast<size_t>(start * kSampleRate), n = static_cast<size_t>(len * kSampleRate);
    if (b.size() < s0 + n) b.resize(s0 + n, 0);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double env = std::exp(-t * decay) * std::min(1.0, t * 400);
        double v = std::sin(2 * kPi * freq * t);
        if (bell) v += 0.5 * std::sin(2 * kPi * freq * 2.76 * t) + 0.25 * std::sin(2 * kPi * freq * 5.4 * t);
        b[s0 + i] += static_cast<float>(v * env) * amp;
    }
}

void addNoise(std::vector<float>& b, double start, double len, float amp, double decay, float smooth,
              uint32_t seed) {
    size_t s0 = static_cast<size_t>(start * kSampleRate), n = static_cast<size_t>(len * kSampleRate);
    if (b.size() < s0 + n) b.resize(s0 + n, 0);
    Noise ns{seed | 1};
    float lp = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        // One-pole low-pass filter: a small smooth such as 0.02 leaves a dull rumble, 0.6 a bright
        // knock.
        lp += (ns.next() - lp) * smooth;
        b[s0 + i] += lp * static_cast<float>(std::exp(-t * decay) * std::min(1.0, t * 200)) * amp;
    }
}

void pluck(std::vector<float>& b, double start, double freq, double len, float amp, uint32_t seed) {
    // Karplus-Strong: a delay line of noise, averaged, sounds like a plucked string.
    size_t s0 = static_cast<size_t>(start * kSampleRate), n = static_cast<size_t>(len * kSampleRate);
    if (b.size() < s0 + n) b.resize(s0 + n, 0);
    // One pass through the line is one period of the note, cut to whole samples; 44100 samples a
    // second and 440 Hz would give 100. At least 2 cells are needed so that a cell has a neighbour
    // to average with.
    size_t p = std::max<size_t>(2, static_cast<size_t>(kSampleRate / freq));
    std::vector<float> line(p);
    Noise ns{seed | 1};
    for (auto& x : line) x = ns.next();
    for (size_t i = 0; i < n; ++i) {
        size_t k = i % p;
        float v = line[k];
        // Two times 0.497 is 0.994, a little under 1, so each pass loses some energy and the note
        // dies away.
        line[k] = 0.497f * (v + line[(k + 1) % p]);
        b[s0 + i] += v * amp;
    }
}

void normalize(std::vector<float>& b, float peak) {
    float m = 0;
    for (float v : b) m = std::max(m, std::fabs(v));
    // A silent buffer is left alone, since m would be 0 in the division.
    if (m > 0)
        for (float& v : b) v *= peak / m;
}

}  // namespace

// Picks a sound by the first matching word, ignoring case, so the order of the branches is part of
// the behaviour: "demolish building" gets the rumble because that test comes before "build".
std::vector<float> synthCue(const std::string& clip) {
    std::vector<float> b;
    uint32_t h = hashOf(clip);
    if (has(clip, "buy") || has(clip, "sell") || has(clip, "coin") || has(clip, "collect") ||
        has(clip, "tax")) {
        for (int i = 0; i < 3; ++i) addTone(b, 0.06 * i, 0.25, 1800 + 300 * i, 0.5f, 18, true);
    } else if (has(clip, "demolish") || has(clip, "collapse") || has(clip, "quake") || has(clip, "rumble")) {
        addNoise(b, 0, 1.2, 1.0f, 3, 0.02f, h);
        addTone(b, 0, 1.0, 45, 0.6f, 3);
    } else if (has(clip, "fire")) {
        addNoise(b, 0, 1.0, 0.8f, 2, 0.3f, h);
    } else if (has(clip, "placement") || has(clip, "build") || has(clip, "construct") ||
               has(clip, "hammer")) {
        for (int i = 0; i < 3; ++i) {
            addNoise(b, 0.14 * i, 0.08, 0.9f, 40, 0.6f, h + i);
            addTone(b, 0.14 * i, 0.1, 320, 0.4f, 40);
        }
    } else if (has(clip, "win") || has(clip, "complete") || has(clip, "success") || has(clip, "start")) {
        double f[] = {392, 494, 587, 784};
        for (int i = 0; i < 4; ++i) addTone(b, 0.12 * i, 0.6, f[i], 0.4f, 4);
    } else if (has(clip, "close") || has(clip, "cancel")) {
        // Tested ahead of "lose", because "close" contains that word and would otherwise play the
        // falling tune.
        addTone(b, 0, 0.08, 520, 0.5f, 40);
        addTone(b, 0.05, 0.08, 390, 0.5f, 40);
    } else if (has(clip, "lose") || has(clip, "gameover") || has(clip, "defeat") || has(clip, "death")) {
        double f[] = {392, 349, 311, 262};
        for (int i = 0; i < 4; ++i) addTone(b, 0.16 * i, 0.7, f[i], 0.4f, 3);
    } else if (has(clip, "water") || has(clip, "sea") || has(clip, "ship")) {
        addNoise(b, 0, 1.2, 0.6f, 1.5, 0.05f, h);
    } else if (has(clip, "bird") || has(clip, "farm")) {
        for (int i = 0; i < 4; ++i) addTone(b, 0.09 * i, 0.08, 2400 + 400 * (i % 2), 0.3f, 30);
    } else if (has(clip, "crowd") || has(clip, "house") || has(clip, "market") || has(clip, "festival")) {
        addNoise(b, 0, 0.9, 0.5f, 2, 0.15f, h);
        addTone(b, 0.05, 0.5, 220, 0.15f, 5);
    } else if (has(clip, "bell") || has(clip, "temple") || has(clip, "god") || has(clip, "message")) {
        addTone(b, 0, 1.2, 660, 0.5f, 3, true);
    } else {
        // Buttons and anything else: a short click with a pitch of its own.
        addTone(b, 0, 0.09, 500 + (h % 600), 0.5f, 45);
    }
    // Cues peak at 0.6 and music at 0.35, so one of each at full volume reaches at most 0.95 and
    // stays below the clamp in render().
    normalize(b, 0.6f);
    return b;
}

std::vector<float> synthMusic(const std::string& clip, double seconds) {
    std::vector<float> b(static_cast<size_t>(std::max(1.0, seconds) * kSampleRate), 0);
    uint32_t h = hashOf(clip);
    // Dorian mode over D; battle music is faster and lower.
    const double scale[] = {146.8, 164.8, 174.6, 196.0, 220.0, 246.9, 261.6, 293.7};
    bool battle = has(clip, "battle");
    double beat = battle ? 0.22 : 0.42;
    Noise ns{h | 1};
    int degree = 4;
    for (double t = 0; t + beat < seconds; t += beat) {
        // Turns noise into a small step along the scale: 0.3 gives 2.6, cut to 2, so step 0. The
        // clamp below keeps degree a valid index into the eight notes.
        int step = static_cast<int>((ns.next() + 1) * 2.0) - 2;
        degree = std::clamp(degree + step, 0, 7);
        double f = scale[degree] * (battle ? 1.0 : 2.0);
        // The length is capped at the time left, so that late notes don't make the buffer longer
        // than asked.
        pluck(b, t, f, std::min(beat * 3, seconds - t), 0.5f, h + static_cast<uint32_t>(t * 100));
        if (static_cast<int>(t / beat) % 4 == 0)
            pluck(b, t, scale[0] / (battle ? 2 : 1), std::min(beat * 4, seconds - t), 0.35f, h);
        if (battle && static_cast<int>(t / beat) % 2 == 0) addNoise(b, t, 0.08, 0.4f, 30, 0.2f, h + 7);
    }
    normalize(b, 0.35f);
    return b;
}

// Room for the full number of voices is reserved here, so apply() can add one without allocating.
Mixer::Mixer() { voices_.reserve(maxVoices); }

// Synthesises a clip on first use and then shares the same constant samples between all its
// voices.
Samples Mixer::cue(const std::string& clip) {
    auto it = cache_.find(clip);
    if (it != cache_.end()) return it->second;
    auto s = std::make_shared<const std::vector<float>>(synthCue(clip));
    cache_.emplace(clip, s);
    return s;
}

void Mixer::music(MixChanges& c, const std::string& clip, double seconds, bool playing, float volume) {
    // Synthesis and restart depend on the name alone, so pausing or a new volume keeps the
    // position. An empty name leaves c.music without a track, and apply() then drops the old one.
    // A length of 0 or less becomes 60 seconds.
    if (clip != musicClip_) {
        musicClip_ = clip;
        c.newMusic = true;
        if (!clip.empty())
            c.music =
                std::make_shared<const std::vector<float>>(synthMusic(clip, seconds > 0 ? seconds : 60));
    }
    c.musicPlaying = playing;
    c.musicVol = volume;
}

MixChanges Mixer::prepare(eng::Audio& a) {
    MixChanges c;
    if (a.effectsStops != effectsStops_) {
        effectsStops_ = a.effectsStops;
        c.cutCues = true;
    }
    for (auto& clip : a.pending) c.cues.emplace_back(cue(clip), a.effectsVolume);
    // Emptied once taken, or the same cues would start again at the next call.
    a.pending.clear();
    // Stopped music is passed as an empty name, so starting the same clip later counts as new and
    // begins at the front; paused music keeps its name and place.
    music(c, a.music.playing ? a.music.clip : std::string(), a.music.clipLength,
          a.music.playing && !a.music.paused, a.music.volume);
    return c;
}

void Mixer::apply(MixChanges& c) {
    // Cleared before the new cues go in, so those requested in the same batch are still heard.
    if (c.cutCues) voices_.clear();
    for (auto& [s, vol] : c.cues) {
        // New voices go to the back, so the first one is the oldest and gives way when all places
        // are taken.
        if (voices_.size() >= maxVoices) voices_.erase(voices_.begin());
        voices_.push_back({std::move(s), 0, vol});
    }
    c.cues.clear();
    if (c.newMusic) {
        std::swap(music_, c.music);  // the old track is freed by the caller, outside the lock
        musicPos_ = 0;
    }
    musicPlaying_ = c.musicPlaying;
    musicVol_ = c.musicVol;
}

void Mixer::playCue(const std::string& clip, float volume) {
    MixChanges c;
    // apply() overwrites both music fields, so the present values are carried along to leave the
    // music as it is.
    c.musicPlaying = musicPlaying_;
    c.musicVol = musicVol_;
    c.cues.emplace_back(cue(clip), volume);
    apply(c);
}

void Mixer::setMusic(const std::string& clip, double seconds, bool playing, float volume) {
    MixChanges c;
    music(c, clip, seconds, playing, volume);
    apply(c);
}

// Fills out with frames mono samples. The music position moves only while playing, so a pause
// resumes where it stopped; past its end the track is silent and doesn't loop.
void Mixer::render(float* out, int frames) {
    const std::vector<float>* m = music_ ? music_.get() : nullptr;
    for (int i = 0; i < frames; ++i) {
        float s = 0;
        if (musicPlaying_ && m && musicPos_ < m->size()) s += (*m)[musicPos_++] * musicVol_;
        for (auto& v : voices_) {
            if (v.pos < v.buf->size()) s += (*v.buf)[v.pos++] * v.vol;
        }
        out[i] = std::clamp(s, -1.0f, 1.0f);
    }
    // Erasing only drops a reference: the cache still holds every cue's samples.
    std::erase_if(voices_, [](const Voice& v) { return v.pos >= v.buf->size(); });
}

// Does both halves in one go without a lock, which suits a caller that also runs render() on this
// thread.
void followAudio(Mixer& m, eng::Audio& a) {
    MixChanges c = m.prepare(a);
    m.apply(c);
}

}  // namespace frontend
