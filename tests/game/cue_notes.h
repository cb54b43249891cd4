// A sound player that only notes the cues it is given: a test sets it as the
// default effect player of the sound control to see which cues a screen plays.
#pragma once

#include <string>
#include <vector>

#include "platform/cri/cri_au.h"

class CueNotes : public CriAuPlayer {
public:
    void Destroy(CriError*) override {}
    void Stop(CriError*) override {}
    void StopWithMode(CriSint32, CriError*) override {}
    void SetCue(const CriChar8* name, CriError*) override { cues.push_back(name); }
    void SetCueById(CriSint32, CriError*) override {}
    void Start(CriError*) override {}
    CriAuPlayerStatus GetStatus(CriError*) override { return CRIAUPLAYER_STATUS_STOP; }
    void UpdateParameters(CriError*) override {}
    void ResetParameters(CriError*) override {}
    void ReleaseCue(CriError*) override {}
    void SetVolume(CriFloat32, CriError*) override {}
    void Pause(CriBool, CriError*) override {}
    CriBool IsPaused(CriError*) override { return CRI_FALSE; }
    void SetControlByName(const CriChar8*, CriFloat32, CriError*) override {}
    std::vector<std::string> cues;
};
