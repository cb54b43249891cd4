// A sound player that only notes the cues it is given: a test sets it as the
// default effect player of the sound control to see which cues a screen plays.
#pragma once

#include <string>
#include <vector>

#include "game/system/core/gs_sound.h"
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

// A CueNotes as the sound control's default effect player while attached.
class DefaultCueNotes {
public:
    void attach() {
        if (attached_)
            return;
        before_ = gsSound.seDefault;
        record_ = GS_SE_PLAYER{};
        record_.player = &notes;
        gsSound.seDefault = &record_;
        attached_ = true;
    }
    void detach() {
        if (attached_)
            gsSound.seDefault = before_;
        attached_ = false;
    }
    ~DefaultCueNotes() { detach(); }
    CueNotes notes;

private:
    GS_SE_PLAYER* before_ = nullptr;
    GS_SE_PLAYER record_{};
    bool attached_ = false;
};
