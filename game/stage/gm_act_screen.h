// What the act screens (title card, game over, act result) share: the screen
// archives they read members of, the texture records of their 2D sprites and
// the sprites themselves, plain objects that show one part of a 2D animation.
//
// A member that is missing or not of the kind asked for is reported once per
// archive and member, by the archive's name, and the screen goes on without
// the textures or the sprite: every operation here takes the null it then
// gets.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/system/core/gs_task.h"
#include "library/morwell/source/library/ky_txblist.h"

struct GM_OBJ_WORK;
struct ZUS_TEXLIST;

// A screen archive: its file name for the reports, the loaded data (null
// while there is none) and the members already reported.
struct GM_ACT_ARCHIVE {
    const char* name;
    void* data;
    uint32_t size;      // bytes of the loaded block, 0 when unknown (then it must be prepared)
    uint64_t reported;  // bit n: member n (0-62); bit 63: the archive itself
};

// A texture record: the texture archive member (a KYB holding one TXB
// bundle) and the texture list created from it.
struct GM_ACT_TEX {
    void* member;  // null: no textures
    KY_TXB_LIST list;
    int32_t requested;  // the creation was requested
};

// Member kinds the screens ask for.
enum : int32_t {
    GM_ACT_ANIMATION = 0,  // a 2D animation ("KYA")
    GM_ACT_TEXTURES = 1,   // a texture archive ("KYB" with a "txb" or "TXB" member)
};

// A screen's game task in the stage's group (mask 0x20) with a zeroed work of
// the size; null, with one line, when none can be had.
GS_TASK_HEADER* gmActTaskCreate(const char* name, GS_TASK_PROC mainProc, GS_TASK_PROC releaseProc,
                                uint16_t pauseLevel, uint32_t priority, size_t workSize);

// The cockpit archive "G_COM/CPIT/CPIT_MAIN.KYB" of the loaded stage (its
// data follows the stage files).
GM_ACT_ARCHIVE* gmActCockpit();

// Member n of the archive, prepared, when it is of the kind; else null, with
// one line the first time.
void* gmActMember(GM_ACT_ARCHIVE* archive, int32_t index, int32_t kind);

// Clears the record and takes its member; the creation is requested by
// gmActTexRequest (the title card waits for a free request queue first).
void gmActTexSetup(GM_ACT_TEX* tex, GM_ACT_ARCHIVE* archive, int32_t index);
void gmActTexRequest(GM_ACT_TEX* tex);
// Both of the above.
void gmActTexLoad(GM_ACT_TEX* tex, GM_ACT_ARCHIVE* archive, int32_t index);
// 1 when the record has no member or its textures exist.
int gmActTexIsReady(GM_ACT_TEX* tex);
// The created list, or null.
ZUS_TEXLIST* gmActTexList(GM_ACT_TEX* tex);
// Requests the release of a created list; the free returns 1 once it ran
// (the record is then clear).
void gmActTexRelease(GM_ACT_TEX* tex);
int gmActTexFree(GM_ACT_TEX* tex);
// The same over a screen's records: ready and freed when all of them are
// (every record is tried each time).
int gmActTexAllReady(GM_ACT_TEX* tex, int count);
void gmActTexReleaseAll(GM_ACT_TEX* tex, int count);
int gmActTexFreeAll(GM_ACT_TEX* tex, int count);
// At shutdown, with the device held: releases and frees them at once.
void gmActTexReleaseAllNow(GM_ACT_TEX* tex, int count);

// A plain object showing part `part` of the animation in member n of the
// archive with the textures, display flags set as given; null when the member
// is no animation or no object can be made.
GM_OBJ_WORK* gmActSpriteCreate(GM_ACT_ARCHIVE* archive, int32_t member, ZUS_TEXLIST* texList,
                               int32_t part, uint32_t dispFlags);
// Speed (frames a frame) and frame of the sprite's animation.
void gmActSpriteSetSpeed(GM_OBJ_WORK* sprite, float speed);
void gmActSpriteSetFrame(GM_OBJ_WORK* sprite, float frame);
float gmActSpriteGetFrame(const GM_OBJ_WORK* sprite);
// 1 when the animation reached its end (a missing sprite counts as ended).
int gmActSpriteIsEnd(const GM_OBJ_WORK* sprite);
// Display flag changes; nothing on null.
void gmActSpriteSetFlags(GM_OBJ_WORK* sprite, uint32_t dispFlags);
void gmActSpriteClearFlags(GM_OBJ_WORK* sprite, uint32_t dispFlags);
// The kill request (the object ends on its next run).
void gmActSpriteKill(GM_OBJ_WORK* sprite);
