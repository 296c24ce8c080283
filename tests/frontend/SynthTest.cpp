/*
 * Checks the sound code by rendering samples into buffers and measuring their loudness with rms,
 * so no audio device is asked for here. The mixer tests set music or cues, directly or through
 * followAudio, then call render, which moves playback on as well as filling the buffer. The last
 * test drives a whole game in steps of one second and listens to the result. A separate test
 * covers how tagged text splits into runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "TempRoot.h"
#include "engine/Audio.h"
#include "frontend/RichText.h"
#include "frontend/Synth.h"
#include "gameflow/Game.h"
#include "presentation/SoundScript.h"

namespace {

// Root mean square of samples [from, to). The sum stops at the buffer's end but the divisor is
// still to - from, so a range past the end reads quieter; an empty range gives 0, not a division
// by zero.
float rms(const std::vector<float>& b, size_t from, size_t to) {
    double s = 0;
    for (size_t i = from; i < to && i < b.size(); ++i) s += b[i] * b[i];
    return static_cast<float>(std::sqrt(s / static_cast<double>(std::max<size_t>(1, to - from))));
}

}  // namespace

TEST(Synth, EveryKindOfCueIsAudibleAndDistinct) {
    std::set<std::vector<float>> seen;
    for (const char* clip : {"buySell", "demolish", "fire", "bldPlacement", "battleWin", "gameOver", "ship",
                             "farm", "market", "temple", "closePanel", "buttonPress"}) {
        auto b = frontend::synthCue(clip);
        ASSERT_FALSE(b.empty()) << clip;
        EXPECT_GT(rms(b, 0, b.size()), 0.01f) << clip;
        for (float v : b) ASSERT_LE(std::fabs(v), 1.0f) << clip;
        // The set compares whole sample vectors, so two clips with identical sound collapse into
        // one entry and the count drops below 12.
        seen.insert(b);
    }
    EXPECT_EQ(seen.size(), 12u);
}

TEST(Mixer, MixesCuesOverMusicAndFollowsTheMusicClip) {
    frontend::Mixer m;
    m.setMusic("track1", 5, true, 1);
    std::vector<float> out(frontend::kSampleRate);
    m.render(out.data(), static_cast<int>(out.size()));
    float musicOnly = rms(out, 0, out.size());
    EXPECT_GT(musicOnly, 0.01f);
    m.playCue("buySell", 1);
    EXPECT_EQ(m.activeCues(), 1u);
    // This works only if the cue is no longer than kSampleRate samples: one render has to use it
    // up.
    m.render(out.data(), static_cast<int>(out.size()));
    EXPECT_EQ(m.activeCues(), 0u) << "a finished cue leaves the mix";
    // With playing false the clip name still changes, while the output must be exactly zero; a cue
    // left over from above would break that.
    m.setMusic("track2", 5, false, 1);
    EXPECT_EQ(m.musicClip(), "track2");
    m.render(out.data(), static_cast<int>(out.size()));
    EXPECT_EQ(rms(out, 0, out.size()), 0.0f) << "stopped music is silent";
}

// A voice holds its cue's samples, whatever the cache does meanwhile: new cues grow the cache
// while the first still sounds (under AddressSanitizer a voice left pointing into moved storage
// is a use-after-free), and a stopped effects channel cuts every voice.
TEST(Mixer, VoicesKeepTheirSamplesWhileNewCuesArrive) {
    frontend::Mixer m;
    // A short buffer, so that buySell is still sounding when the next cues arrive.
    std::vector<float> out(256);
    m.playCue("buySell", 1);
    m.render(out.data(), static_cast<int>(out.size()));
    for (int i = 0; i < 15; ++i) m.playCue("click" + std::to_string(i), 1);
    // Fifteen new names plus buySell make 16 entries.
    EXPECT_EQ(m.cachedCues(), 16u);
    EXPECT_EQ(m.activeCues(), frontend::Mixer::maxVoices);
    m.render(out.data(), static_cast<int>(out.size()));
    EXPECT_GT(rms(out, 0, out.size()), 0.01f);
    m.playCue("one too many", 1);
    EXPECT_EQ(m.activeCues(), frontend::Mixer::maxVoices) << "the oldest voice gives way";

    eng::Audio a;
    a.stopEffects();
    frontend::followAudio(m, a);
    EXPECT_EQ(m.activeCues(), 0u);
    m.render(out.data(), static_cast<int>(out.size()));
    EXPECT_EQ(rms(out, 0, out.size()), 0.0f);
}

TEST(RichText, ParsesTagsIntoRuns) {
    auto runs = frontend::parseRichText("<b>Treasury</b> <color=#FF0000>-5</color><sprite=8>\nnext");
    ASSERT_GE(runs.size(), 5u);
    EXPECT_EQ(runs[0].text, "Treasury");
    EXPECT_TRUE(runs[0].bold);
    EXPECT_EQ(runs[2].text, "-5");
    // The mask drops the top byte and compares only red, green and blue.
    EXPECT_EQ(runs[2].color & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(runs[3].sprite, 8);
    EXPECT_TRUE(runs[4].lineBreak);
    EXPECT_EQ(frontend::plainText("<size=30>Hi</size> <sprite=0>"), "Hi food");
    EXPECT_EQ(frontend::plainText("a < b"), "a < b") << "an unknown tag stays text";
}

// The game's own sound state, played through the mixer as the window does: the cues sound and
// the music follows the playlist in order.
TEST(Mixer, PlaysTheGamesCuesAndItsPlaylistInOrder) {
    GameOptions o;
    o.dataDir = testutil::tempFolder("mixer");
    Game game(o);
    game.start();
    frontend::Mixer m;
    std::vector<std::string> heard;
    std::vector<float> second(frontend::kSampleRate);
    SoundScript::r->playButtonPress();
    frontend::followAudio(m, game.engine->audio);
    m.render(second.data(), static_cast<int>(second.size()));
    EXPECT_GT(rms(second, 0, second.size()), 0.01f) << "a cue sounds over the music";
    const auto& tracks = SoundScript::r->musicTracks;
    ASSERT_GE(tracks.size(), 2u);
    // Five seconds past the first two tracks, so that a third entry is heard; with just two
    // tracks, 2 % 2 = 0 expects the first again.
    double total = tracks[0].length + tracks[1].length + 5;
    float quietest = 1;
    for (double t = 0; t < total; t += 1) {
        game.advance(1.0);
        frontend::followAudio(m, game.engine->audio);
        // Only a change of clip is recorded, and gaps with no clip are skipped.
        if (!m.musicClip().empty() && (heard.empty() || heard.back() != m.musicClip()))
            heard.push_back(m.musicClip());
        m.render(second.data(), static_cast<int>(second.size()));
        // Measures one second in twenty: t = 10, 30, 50 and so on.
        if (static_cast<int>(t) % 20 == 10) quietest = std::min(quietest, rms(second, 0, second.size()));
    }
    ASSERT_GE(heard.size(), 3u);
    EXPECT_EQ(heard[0], tracks[0].clip);
    EXPECT_EQ(heard[1], tracks[1].clip);
    EXPECT_EQ(heard[2], tracks[2 % tracks.size()].clip);
    EXPECT_GT(quietest, 0.005f) << "the music is not silent in the middle of a track";
}
