// The sample output: an SDL device when one opens, else the dummy output.
#include "platform/cri/au_output.h"

#include <SDL.h>

#include "platform/cri/au_internal.h"

#include <cstring>

namespace {
bool gSdlAudio = false;  // the SDL audio subsystem was brought up by the library
}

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
    got = got < 0 ? 0 : got > frames ? frames : got;
    criAu_MixDownStereo(six, got, left, right);
    for (CriSint32 i = 0; i < frames; ++i) {
        const CriFloat32 l = i < got ? left[i] * 32768.0f : 0.0f;
        const CriFloat32 r = i < got ? right[i] * 32768.0f : 0.0f;
        stereo[2 * i] = static_cast<CriSint16>(l > 32767.0f ? 32767 : l < -32768.0f ? -32768 : l);
        stereo[2 * i + 1] = static_cast<CriSint16>(r > 32767.0f    ? 32767
                                                   : r < -32768.0f ? -32768
                                                                   : r);
    }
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
