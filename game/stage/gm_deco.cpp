#include "game/stage/gm_deco.h"

#include <cstring>

#include "game/stage/gm_stage_load.h"

// The decorations come with the stage world; until then a stage has none,
// and only the archive the loader stores is kept and freed.

void gmDecoInitHolder() {}
void gmDecoPostRelease() {}
void gmDecoSetupLight() {}

namespace {
GM_DECO_ARC decoArc = {};
}  // namespace

GM_DECO_ARC* gmDecoArc = nullptr;

void gmDecoInitArchive() {
    std::memset(&decoArc, 0, sizeof(decoArc));
    gmDecoArc = &decoArc;
}

void gmDecoBuildModels() {}
void gmDecoReleaseModels() {}

void gmDecoFreeFiles() {
    if (gmDecoArc == nullptr)
        return;
    gmStageFreeHolderArchive(&gmDecoArc->archive, &gmDecoArc->archiveSize);
    gmDecoArc = nullptr;
}

// The decorations come with their own issue; until then no record makes an
// object.
GM_OBJ_WORK* gmDecoCreateGlow(GM_MAP_DECO_REC*, FX32, FX32, FX32) { return nullptr; }
GM_OBJ_WORK* gmDecoCreateModel(GM_MAP_DECO_REC*, FX32, FX32, FX32) { return nullptr; }
GM_OBJ_WORK* gmDecoCreateModelCentredBox(GM_MAP_DECO_REC*, FX32, FX32, FX32) { return nullptr; }
GM_OBJ_WORK* gmDecoCreateModelMat(GM_MAP_DECO_REC*, FX32, FX32, FX32) { return nullptr; }
GM_OBJ_WORK* gmDecoCreateModelMotionMat(GM_MAP_DECO_REC*, FX32, FX32, FX32) { return nullptr; }
GM_OBJ_WORK* gmDecoCreateModelMotionTouch(GM_MAP_DECO_REC*, FX32, FX32, FX32) { return nullptr; }
GM_OBJ_WORK* gmDecoCreateModelTouch(GM_MAP_DECO_REC*, FX32, FX32, FX32) { return nullptr; }
GM_OBJ_WORK* gmDecoCreateOffsetEffect(GM_MAP_DECO_REC*, FX32, FX32, FX32) { return nullptr; }
GM_OBJ_WORK* gmDecoCreateShutter(GM_MAP_DECO_REC*, FX32, FX32, FX32) { return nullptr; }
GM_OBJ_WORK* gmDecoCreateTwoZoneEffects(GM_MAP_DECO_REC*, FX32, FX32, FX32) { return nullptr; }
GM_OBJ_WORK* gmDecoCreateZoneEffect(GM_MAP_DECO_REC*, FX32, FX32, FX32) { return nullptr; }
