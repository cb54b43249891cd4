// The SDL output: the device's callback thread pulls the renderer. The device
// opens at 48 kHz 16-bit stereo (SDL converts when the hardware differs);
// whatever its buffer size, the renderer is pulled in multiples of 128 frames
// through a small queue of frames pulled ahead.
#include <SDL.h>

#include <cstring>

#include "platform/cri/au_output.h"

namespace {

class SdlOutput final : public CriSmpSoundOutput {
public:
    SDL_AudioDeviceID device = 0;
    CriAuOutputPull pull;
    CriSint16 queue[2 * kCriAuOutputMaxPull];
    CriSint32 queued = 0;  // frames at the start of the queue not yet played
    CriSint32 queueStart = 0;

    CriSmpSoundOutputKind GetKind() const override { return CRISMP_SOUND_OUTPUT_SDL; }
    void SetCallback(CriSmpSoundOutputCallback callback, void* user) override {
        pull.SetCallback(callback, user);
    }
    void Start() override { SDL_PauseAudioDevice(device, 0); }
    void Stop() override {
        // Pausing under the device lock: the callback is not running when it returns.
        SDL_LockAudioDevice(device);
        SDL_PauseAudioDevice(device, 1);
        SDL_UnlockAudioDevice(device);
    }
    void Execute() override {}
    void Destroy() override {
        SDL_CloseAudioDevice(device);
        delete this;
    }

    void Fill(CriSint16* out, CriSint32 frames) {
        while (frames > 0) {
            if (queued == 0) {
                CriSint32 want =
                    (frames + kCriAuOutputBlock - 1) / kCriAuOutputBlock * kCriAuOutputBlock;
                want = want > kCriAuOutputMaxPull ? kCriAuOutputMaxPull : want;
                pull.Pull(want, queue);
                queued = want;
                queueStart = 0;
            }
            const CriSint32 n = frames < queued ? frames : queued;
            std::memcpy(out, queue + 2 * queueStart, sizeof(CriSint16) * 2 * n);
            out += 2 * n;
            frames -= n;
            queued -= n;
            queueStart += n;
        }
    }

    static void Callback(void* user, Uint8* stream, int len) {
        static_cast<SdlOutput*>(user)->Fill(reinterpret_cast<CriSint16*>(stream), len / 4);
    }

private:
    ~SdlOutput() = default;
};

}  // namespace

CriSmpSoundOutput* criAuOutput_CreateSdl() {
    SdlOutput* output = new SdlOutput;
    SDL_AudioSpec want{};
    want.freq = kCriAuOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlOutput::Callback;
    want.userdata = output;
    SDL_AudioSpec have{};
    output->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (output->device == 0) {
        output->Destroy();  // SDL keeps the error for the caller's report
        return nullptr;
    }
    return output;
}
