// Decoration holder: the stage's scene copies, the task "GM DECO POST" and
// the decorations' light; and the decoration archive record with its model
// sets.
#pragma once

#include <cstdint>

#include "game/include/gm_fx32.h"

struct GM_MAP_DECO_REC;
struct GM_OBJ_MODEL;
struct GM_OBJ_WORK;

// Clears the holder, makes it current and creates "GM DECO POST".
void gmDecoInitHolder();
// Kills "GM DECO POST" and forgets the holder.
void gmDecoPostRelease();
void gmDecoSetupLight();

// The decoration archive record: the zone's decoration archive as the stage
// loader stored it, and the two model sets built from it.
struct GM_DECO_ARC {
    void* archive;  // relocated, members prepared
    uint32_t archiveSize;
    GM_OBJ_MODEL* setA;
    GM_OBJ_MODEL* setB;
};
// The current record, null until gmDecoInitArchive.
extern GM_DECO_ARC* gmDecoArc;

// Clears the record and makes it current.
void gmDecoInitArchive();
// The decorations' model sets through the stage build's model-set queue, and
// their release.
void gmDecoBuildModels();
void gmDecoReleaseModels();
// Frees the archive of the current record and forgets the record.
void gmDecoFreeFiles();

// The decoration creators of the map-object spawner's table, one per family:
// (record, x, y, z) as the spawner calls them; the object, or null.
GM_OBJ_WORK* gmDecoCreateGlow(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32 z);
GM_OBJ_WORK* gmDecoCreateModel(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32 z);
GM_OBJ_WORK* gmDecoCreateModelCentredBox(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32 z);
GM_OBJ_WORK* gmDecoCreateModelMat(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32 z);
GM_OBJ_WORK* gmDecoCreateModelMotionMat(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32 z);
GM_OBJ_WORK* gmDecoCreateModelMotionTouch(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32 z);
GM_OBJ_WORK* gmDecoCreateModelTouch(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32 z);
GM_OBJ_WORK* gmDecoCreateOffsetEffect(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32 z);
GM_OBJ_WORK* gmDecoCreateShutter(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32 z);
GM_OBJ_WORK* gmDecoCreateTwoZoneEffects(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32 z);
GM_OBJ_WORK* gmDecoCreateZoneEffect(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32 z);
