// The start position (type 80), which places the restart words and the
// camera and makes no object (in the stages its record serves), and the checkpoints (type 129), which move the
// restart place and time forward when the player passes them.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

struct GM_GMK_P_MARKER_WORK {
    GM_GMK_WORK gmk;
    int32_t diff;      // checkpoint x - player x at this frame's contact
    int32_t prevDiff;  // at the previous frame's
    int32_t activation;
    uint16_t number;  // 0 once passed
};

// Whether a start record serves the stage: parameter bytes 0 and 1 are the
// first and last stage it serves, both 0 for every stage (a map several
// stages load may hold a start of each).
int gmGmkStartPosServes(const GM_MAP_EVENT_REC* record, uint16_t stageId);
GM_OBJ_WORK* gmGmkStartPosCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkPMarkerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkPMarkerBuild();
void gmGmkPMarkerRelease();
extern GM_GMK_FAMILY gmGmkPMarkerFamily;
