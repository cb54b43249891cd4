// A recording stand-in of the game sound control under the stage sound. Each
// music record has the cue state its player would have; "GS_SND_MAIN" turns
// it into the record's stopped and paused bits every frame, as the real task
// does, and a fade-out stops the cue when its frames have run.
#pragma once

#include <string>
#include <vector>

#include "game/system/core/gs_sound.h"

struct RecordingSound {
    enum Cue { SILENT, PLAYING, PAUSED };
    struct Music {
        Cue cue = SILENT;
        std::string name;
        int fadeOutLeft = 0;  // frames of a running fade-out
    };
    Music music[GS_SOUND_NUM_BGM];
    std::vector<std::string> calls;
};
extern RecordingSound sound;

int recordIndex(const GS_BGM_PLAYER* r);
// The cue of a record ends by itself.
void endCue(const GS_BGM_PLAYER* r);
