#include "frontend/AudioOut.h"

#include "engine/Audio.h"
#include "engine/Log.h"

namespace frontend {

bool AudioOut::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        eng::log(std::string("audio: no sound device (") + SDL_GetError() + "), playing silently");
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &AudioOut::callback;
    want.userdata = this;
    dev_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!dev_) {
        eng::log(std::string("audio: cannot open a sound device (") + SDL_GetError() + "), playing silently");
        return false;
    }
    eng::log(std::string("audio: playing through ") + SDL_GetCurrentAudioDriver());
    SDL_PauseAudioDevice(dev_, 0);
    return true;
}

void AudioOut::close() {
    if (dev_) SDL_CloseAudioDevice(dev_);
    dev_ = 0;
}

void AudioOut::callback(void* self, Uint8* stream, int len) {
    auto* me = static_cast<AudioOut*>(self);
    me->mixer_.render(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float)));
}

void AudioOut::update(eng::Audio& a) {
    if (!dev_) {
        a.pending.clear();
        return;
    }
    // Synthesis happens here on the game thread; the callback only waits for the hand-over.
    MixChanges c = mixer_.prepare(a);
    SDL_LockAudioDevice(dev_);
    mixer_.apply(c);
    SDL_UnlockAudioDevice(dev_);
    // `c` now holds whatever the callback let go of (an old track), freed here, unlocked.
}

}  // namespace frontend
