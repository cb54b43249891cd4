// The sample output: an SDL device when one opens, else the dummy output.
#include "platform/cri/au_output.h"

#include <SDL.h>

#include "platform/cri/au_internal.h"

#include <cstring>

namespace {
// Feeds a 16-bit stereo sound output from a callback that renders float channels. Pull lets the
// callback fill six planar buffers, has them mixed down into two more held in the same allocation,
// then clips and interleaves the result. Create picks the backend by the flag below, so
// InitializeLibrary has to run first for an SDL device to be tried.
bool gSdlAudio = false;  // the SDL audio subsystem was brought up by the library

// A mixed sample as a 16-bit one, clipped.
CriSint16 toPcm16(CriFloat32 value) {
    // Full scale is asymmetric: 1.0 scales to 32768 and is clipped to 32767, while -1.0 gives
    // -32768, which fits.
    const CriFloat32 s = value * 32768.0f;
    return static_cast<CriSint16>(s > 32767.0f ? 32767 : s < -32768.0f ? -32768 : s);
}
}  // namespace

CriAuOutputPull::CriAuOutputPull()
    : channels_(new CriFloat32[(kCriAuRendererChannels + 2) * kCriAuOutputMaxPull]) {}

CriAuOutputPull::~CriAuOutputPull() { delete[] channels_; }

void CriAuOutputPull::SetCallback(CriSmpSoundOutputCallback callback, void* user) {
    callback_ = callback;
    user_ = user;
}

void CriAuOutputPull::Pull(CriSint32 frames, CriSint16* stereo) {
    CriFloat32* six[kCriAuRendererChannels];
    for (CriSint32 ch = 0; ch < kCriAuRendererChannels; ++ch)
        six[ch] = channels_ + ch * kCriAuOutputMaxPull;
    CriFloat32* left = channels_ + kCriAuRendererChannels * kCriAuOutputMaxPull;
    CriFloat32* right = left + kCriAuOutputMaxPull;
    CriSint32 got = callback_ ? callback_(user_, kCriAuRendererChannels, six, frames) : 0;
    // A callback may return less than asked or a negative count; the clamp keeps the loop and the
    // silence fill below inside the caller's buffer.
    got = got < 0 ? 0 : got > frames ? frames : got;
    criAu_MixDownStereo(six, got, left, right);
    for (CriSint32 i = 0; i < got; ++i) {
        stereo[2 * i] = toPcm16(left[i]);
        stereo[2 * i + 1] = toPcm16(right[i]);
    }
    std::memset(stereo + 2 * got, 0, sizeof(CriSint16) * 2 * static_cast<size_t>(frames - got));
}

void CriSmpSoundOutput::InitializeLibrary() {
    if (!gSdlAudio)
        gSdlAudio = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

void CriSmpSoundOutput::FinalizeLibrary() {
    if (gSdlAudio)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gSdlAudio = false;
}

CriSmpSoundOutput* CriSmpSoundOutput::Create() {
    CriSmpSoundOutput* output = gSdlAudio ? criAuOutput_CreateSdl() : nullptr;
    if (output != nullptr)
        return output;
    criAu_Report("Audio: no sound device (%s); the dummy output runs instead.", SDL_GetError());
    return criAuOutput_CreateDummy();
}
