// Inside the sample outputs: the pull both backends share, and the backends'
// makers (sdl/, dummy/).
#pragma once

#include "platform/cri/cri.h"

// Pulls the callback's six channels in multiples of 128 frames and mixes them
// down to interleaved 16-bit stereo.
class CriAuOutputPull {
public:
    CriAuOutputPull();
    ~CriAuOutputPull();
    CriAuOutputPull(const CriAuOutputPull&) = delete;
    CriAuOutputPull& operator=(const CriAuOutputPull&) = delete;

    void SetCallback(CriSmpSoundOutputCallback callback, void* user);
    // frames: a multiple of 128, at most 4096. Silence without a callback.
    void Pull(CriSint32 frames, CriSint16* stereo);

private:
    CriSmpSoundOutputCallback callback_ = nullptr;
    void* user_ = nullptr;
    CriFloat32* channels_;  // six channels of kCriAuOutputMaxPull frames, then left and right
};

// An output on the default SDL audio device; null when none opens.
CriSmpSoundOutput* criAuOutput_CreateSdl();
// The dummy output: a timer thread pulls and drops the samples in real time.
CriSmpSoundOutput* criAuOutput_CreateDummy();
