#include "web/WebAudio.h"

#include <emscripten.h>

#include "engine/Audio.h"

// clang-format off
// Frames the page wants now to stay a short way ahead of its clock (0 while it cannot play).
EM_JS(int, oikist_audio_wanted, (int rate), {
    var a = Module.oikistAudio;
    if (!a || !a.ctx || a.ctx.state !== 'running') return 0;
    var now = a.ctx.currentTime;
    if (a.next < now + 0.02) a.next = now + 0.05;
    var ahead = a.next - now;
    var lead = 0.12;
    return ahead >= lead ? 0 : Math.ceil((lead - ahead) * rate);
});

EM_JS(void, oikist_audio_queue, (const float* samples, int frames, int rate), {
    var a = Module.oikistAudio;
    if (!a || !a.ctx) return;
    var b = a.ctx.createBuffer(1, frames, rate);
    b.copyToChannel(HEAPF32.subarray(samples >> 2, (samples >> 2) + frames), 0);
    var s = a.ctx.createBufferSource();
    s.buffer = b;
    s.connect(a.ctx.destination);
    s.start(a.next);
    a.next += frames / rate;
});

// clang-format on

namespace web {

void WebAudio::update(eng::Audio& a) {
    int want = oikist_audio_wanted(frontend::kSampleRate);
    if (want <= 0) {
        // No running context: what was asked for is not heard, but the music keeps its place.
        a.pending.clear();
        frontend::followAudio(mixer_, a);
        return;
    }
    frontend::followAudio(mixer_, a);
    buf_.resize(static_cast<size_t>(want));
    mixer_.render(buf_.data(), want);
    oikist_audio_queue(buf_.data(), want, frontend::kSampleRate);
}

}  // namespace web
