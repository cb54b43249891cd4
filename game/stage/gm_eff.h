// Effects: the effect sets that turn the stage's effect archives into the
// texture lists and particle models the effect objects draw with, by fixed
// resource slots; and the effect objects made from the effect tables.
// Every step returns 1 when there is nothing (more) to do, 0 while it waits.
#pragma once

#include <cstdint>

#include "game/include/gm_fx32.h"

// ---- resource slots of the sets ----

// The common set (every stage): archive, shared texture archive (member 103)
// and its list, effect data by id, and the slots of the rows with a particle
// model (by id: model data, model, texture archive, texture list).
constexpr int32_t GM_EFF_SLOT_COMMON_ARCHIVE = 4;
constexpr int32_t GM_EFF_SLOT_COMMON_TEX_ARCHIVE = 16;
constexpr int32_t GM_EFF_SLOT_COMMON_TEX_LIST = 17;
constexpr int32_t GM_EFF_SLOT_COMMON_DATA = 18;
constexpr int32_t GM_EFF_SLOT_COMMON_MODEL_DATA = 122;
constexpr int32_t GM_EFF_SLOT_COMMON_MODEL = 226;
constexpr int32_t GM_EFF_SLOT_COMMON_MODEL_TEX_ARCHIVE = 330;
constexpr int32_t GM_EFF_SLOT_COMMON_MODEL_TEX_LIST = 434;
// The zone set: archive, shared texture archive (the member after the zone's
// rows) and its list, effect data from gmEffZoneDataSlot; a row with a model
// has its slots at its base + 0, 7, 14 and 21.
constexpr int32_t GM_EFF_SLOT_ZONE_ARCHIVE = 5;
constexpr int32_t GM_EFF_SLOT_ZONE_TEX_ARCHIVE = 538;
constexpr int32_t GM_EFF_SLOT_ZONE_TEX_LIST = 539;
constexpr int32_t GM_EFF_SLOT_ZONE_DATA = 540;
// The boss-common set: archive, shared texture archive (member 6) and its
// list, effect data by row, the model slots of row i.
constexpr int32_t GM_EFF_SLOT_BOSS_ARCHIVE = 14;
constexpr int32_t GM_EFF_SLOT_BOSS_TEX_ARCHIVE = 697;
constexpr int32_t GM_EFF_SLOT_BOSS_TEX_LIST = 698;
constexpr int32_t GM_EFF_SLOT_BOSS_DATA = 699;
constexpr int32_t GM_EFF_SLOT_BOSS_MODEL_DATA = 706;
constexpr int32_t GM_EFF_SLOT_BOSS_MODEL = 713;
constexpr int32_t GM_EFF_SLOT_BOSS_MODEL_TEX_ARCHIVE = 720;
constexpr int32_t GM_EFF_SLOT_BOSS_MODEL_TEX_LIST = 727;

constexpr int GM_EFF_COMMON_ROWS = 103;
constexpr int GM_EFF_BOSS_ROWS = 6;
constexpr int GM_EFF_ENEMY_ROWS = 13;
constexpr int GM_EFF_ZONE_COUNT = 6;  // the four zones, the final zone, the special stages
constexpr int GM_EFF_ZONE_MODEL_MAX = 6;

// What a set builds for a row with a particle model: the members of the
// model and of its texture archive, and the row's four slots.
struct GM_EFF_MODEL_ROW {
    int32_t row;
    int32_t modelMember;
    int32_t textureMember;
    int32_t dataSlot;
    int32_t modelSlot;
    int32_t textureArchiveSlot;
    int32_t textureListSlot;
};

// A set with models: its archive, its shared texture archive and list, and
// its rows with a model in build order.
struct GM_EFF_SET_DESC {
    int32_t archiveSlot;
    int32_t rowCount;  // the member of the shared texture archive
    int32_t textureArchiveSlot;
    int32_t textureListSlot;
    const GM_EFF_MODEL_ROW* models;
    int32_t modelCount;
};

extern const GM_EFF_SET_DESC gmEffCommonSet;
extern const GM_EFF_SET_DESC gmEffZoneSets[GM_EFF_ZONE_COUNT];
extern const GM_EFF_SET_DESC gmEffBossCommonSet;

// The effect data slot of a row of an effect zone: 540 + the row counts of
// the zones before + the row; -1 outside the tables.
int32_t gmEffZoneDataSlot(int32_t zone, int32_t dataIndex);

// ---- the sets ----

// The common set: both requests mark it requested; the steps start it once
// the draw-request backlog is below 64 (build) or 112 (release).
void gmEffRequestCommonSetBuild();
void gmEffRequestCommonSetRelease();
int gmEffStepCommonSetBuild();
int gmEffStepCommonSetRelease();
void gmEffBeginCommonSetBuild();
void gmEffBeginCommonSetRelease();
// The zone set of effect zone 0-5; the steps start it below a backlog of 80
// (build) or 120 (release).
void gmEffRequestZoneSetBuild(int32_t zone);
void gmEffRequestZoneSetRelease(int32_t zone);
int gmEffStepZoneSetBuild();
int gmEffStepZoneSetRelease();
// The enemy set of the rows of effect zone `zone` (0-3), at once.
void gmEffBeginEnemySetBuild(int32_t zone);
int gmEffStepEnemySetBuild();
void gmEffBeginEnemySetRelease(int32_t zone);
int gmEffStepEnemySetRelease();
// The boss-common set, at once; a build while the set is built or building
// does nothing.
void gmEffBuildBossCommonSet();
int gmEffStepBossCommonBuild();
void gmEffBeginBossCommonRelease();
int gmEffStepBossCommonRelease();

// The boss file sets, registered one by one by boss code (at most 48): the
// texture member of the archive into its slot and its texture list into the
// list slot; with a model data slot (0 none) the model member into it and the
// model into the model slot. Returns the texture list's request (-1 none).
constexpr int GM_EFF_BOSS_FILE_SET_MAX = 48;
int32_t gmEffRegisterBossFileSet(void* archive, int32_t textureMember, int32_t textureArchiveSlot,
                                 int32_t textureListSlot, int32_t modelMember,
                                 int32_t modelDataSlot, int32_t modelSlot);
int gmEffStepBossFileSetBuild();
// Starts releasing every registered boss file set; the step frees what was
// released and forgets the sets once done.
void gmEffReleaseBossFileSets();
int gmEffStepBossFileSetRelease();
// Forgets the registered boss sets without releasing them.
void gmEffResetBossFileSets();
// At shutdown, with the device held: releases at once the models and texture
// lists the sets hold and forgets them.
void gmEffReleaseSetsNow();

// ---- effect objects ----

struct GM_EFF_OBJ;
struct GM_OBJ_WORK;
using GM_EFF_MAIN_PROC = void (*)(GM_OBJ_WORK* obj);

// What every row of the effect tables gives: the effect data's member (and
// the row's slot index), the play mode and flags, the offset (pixels), the
// rotation, the scale, the main routine and the member of a particle model
// (-1 none).
struct GM_EFF_ROW {
    int32_t dataIndex;
    int32_t mode;   // 0, 1 or 2 (gmEffSetPlayMode)
    int32_t flags;  // GM_EFF_PLAY_*
    float offsetX, offsetY, offsetZ;
    int16_t rotX, rotY, rotZ;
    float scale;
    GM_EFF_MAIN_PROC main;
    int32_t modelMember;
};
// A row of the common and boss tables: the member of the model's texture
// archive follows.
struct GM_EFF_TABLE_ROW {
    GM_EFF_ROW row;
    int32_t modelTextureMember;  // -1 none
};
// A row of a zone table: the slot base of its model (slots base + 0, 7, 14,
// 21) and the model's texture archive member.
struct GM_EFF_ZONE_ROW {
    GM_EFF_ROW row;
    int32_t modelSlotBase;  // -1 none
    int32_t modelTextureMember;
};
// A row of the enemy table: its archive, texture archive (the list in the
// next slot) and effect data slots, the texture archive's member and the
// effect zones it belongs to (bit z). Rows without slots (-1) belong to no
// zone and are never built.
struct GM_EFF_ENEMY_ROW {
    GM_EFF_ROW row;
    int32_t archiveSlot;
    int32_t textureSlot;
    int32_t dataSlot;
    int32_t textureMember;
    uint32_t zoneMask;
};

// Play flags (`GM_EFF_ROW::flags`, gmEffSetPlayMode).
enum : int32_t {
    GM_EFF_PLAY_NO_FACING = 0x1,       // display flag 0x400000: not turned by the facing
    GM_EFF_PLAY_FOLLOW = 0x2,          // object flag 0x400: follows the parent's position
    GM_EFF_PLAY_SCALE_XYZ = 0x4,       // effect flag 0x8
    GM_EFF_PLAY_ANGLES = 0x10,         // clears display flag 0x100: the object's angles apply
    GM_EFF_PLAY_PARENT_HIDDEN = 0x20,  // clears object flag 0x80000
    GM_EFF_PLAY_TURN_RUNNING = 0x40,   // effect flag 0x10
};

extern const GM_EFF_TABLE_ROW gmEffCommonTable[GM_EFF_COMMON_ROWS];
extern const GM_EFF_TABLE_ROW gmEffBossTable[GM_EFF_BOSS_ROWS];
extern const GM_EFF_ENEMY_ROW gmEffEnemyTable[GM_EFF_ENEMY_ROWS];
// Each zone's rows and their count.
struct GM_EFF_ZONE_TABLE {
    const GM_EFF_ZONE_ROW* rows;
    int32_t count;
};
extern const GM_EFF_ZONE_TABLE gmEffZoneTables[GM_EFF_ZONE_COUNT];

// A bare effect-class object (group 3, priority 0x1A00, class 5) with a work
// of at least sizeof(GM_EFF_OBJ), the standard draw and movement step, no
// range check and no rectangles, attached to the parent (or none); null
// when none can be made.
GM_OBJ_WORK* gmEffCreateChildObject(uint32_t workSize, GM_OBJ_WORK* parent);
// An effect object from a row: its data from the data slot (or the row's
// member of the archive when the slot is empty), its textures, its particle
// model, its play mode, offset, rotation, scale and main routine. A slot of
// -1 is none. An effect whose data cannot be found is made dead at once (it
// is released the next frame) and named once per row.
GM_OBJ_WORK* gmEffBuildFromRow(uint32_t workSize, GM_OBJ_WORK* parent, const GM_EFF_ROW* row,
                               void* archive, int32_t dataSlot, int32_t textureArchiveSlot,
                               int32_t textureListSlot, int32_t modelDataSlot, int32_t modelSlot);

// A new object of the common effect table (kind 0-102), attached to the
// parent (or none); the caller may then set its routines, offsets and flags.
// Null when it cannot be made.
GM_OBJ_WORK* gmEffCreate(int32_t kind, GM_OBJ_WORK* parent);
// The same from a zone table (row `index` of effect zone `zone`), the enemy
// table and the boss table.
GM_OBJ_WORK* gmEffCreateZoneEffect(int32_t index, GM_OBJ_WORK* parent, int32_t zone);
GM_OBJ_WORK* gmEffCreateEnemyEffect(int32_t row, GM_OBJ_WORK* parent);
GM_OBJ_WORK* gmEffCreateBossEffect(int32_t kind, GM_OBJ_WORK* parent);

// Ties an effect object to the link its owner keeps to it: when the effect is
// released, whatever ended it, the link is cleared while it still names the
// effect, so that the owner never reads an effect that has gone. A null link
// unties it; an owner that forgets the effect or ends first unties it.
void gmEffSetOwnerLink(GM_OBJ_WORK* obj, GM_OBJ_WORK** link);

// Mode 0 draws the effect under the object's full matrix, 1 places the
// instance at the object with its rotation, 2 puts the offset inside the
// instance's matrix; the flags are GM_EFF_PLAY_*. The main routine becomes
// gmEffMainDieAtEnd.
void gmEffSetPlayMode(GM_OBJ_WORK* obj, int32_t mode, int32_t flags);
// Mode 1 with new flags, keeping the object's main routine.
void gmEffSetLoopKeepMain(GM_OBJ_WORK* obj, int32_t flags);

// The draw offset. Unless the effect has display flag 0x400000, an offset
// (x, y, z) is stored as (-z, -y, x) (with the flag as (x, -y, z)); FX32
// arguments are pixels x 4096. The raw forms store the floats unchanged.
void gmEffSetOffset(GM_OBJ_WORK* obj, FX32 x, FX32 y, FX32 z);
void gmEffAddOffset(GM_OBJ_WORK* obj, FX32 x, FX32 y, FX32 z);
void gmEffSetOffsetFloat(GM_OBJ_WORK* obj, float x, float y, float z);
void gmEffAddOffsetFacing(GM_OBJ_WORK* obj, float x, float y, float z);
void gmEffSetOffsetRaw(GM_OBJ_WORK* obj, float x, float y, float z);
void gmEffAddOffsetRaw(GM_OBJ_WORK* obj, float x, float y, float z);
// The rotation; the facing forms turn about z with display flag 0x400000,
// else about x by minus the angle (set then clears y and z).
void gmEffSetRotation(GM_OBJ_WORK* obj, uint16_t x, uint16_t y, uint16_t z);
void gmEffAddRotation(GM_OBJ_WORK* obj, uint16_t x, uint16_t y, uint16_t z);
void gmEffSetRotationFacing(GM_OBJ_WORK* obj, uint16_t angle);
void gmEffAddRotationFacing(GM_OBJ_WORK* obj, uint16_t angle);
// The colour the particles are multiplied by (alpha 1.0), and its end.
void gmEffSetColor(GM_OBJ_WORK* obj, float r, float g, float b);
void gmEffClearColor(GM_OBJ_WORK* obj);

// The defeat burst at an object, offset (x, y): in the water zone, at a
// point more than 48 pixels below the water level, the underwater burst;
// else common effect 11.
void gmEffSpawnDefeat(GM_OBJ_WORK* obj, FX32 x, FX32 y);
// Common effect 53 with no parent at (x, y), z 160 pixels.
GM_OBJ_WORK* gmEffCreateAt(FX32 x, FX32 y);
// Common effect 80 on the parent at offset (x, y, z + 16 pixels): the flash
// of a contact (springs, switches).
GM_OBJ_WORK* gmEffCreateContact(GM_OBJ_WORK* parent, FX32 x, FX32 y, FX32 z);
// Common effect 40 on the parent at offset (x, y, 160 pixels): the player is
// hurt.
GM_OBJ_WORK* gmEffCreateHurt(GM_OBJ_WORK* parent, FX32 x, FX32 y);
// Common effect 41 with no parent at the object's position, offset (x, y,
// 160 pixels): a defeat.
GM_OBJ_WORK* gmEffCreateDefeat(const GM_OBJ_WORK* at, FX32 x, FX32 y);

// Gives the effect object its two rectangles (group 1 against group 0,
// attack power 1, inactive), the attack and immunity bits from the pairs
// (the first values for the first rectangle).
void gmEffInitHitRectPair(GM_OBJ_WORK* obj, const uint16_t atkBits[2],
                          const uint16_t immuneBits[2]);
// Turns by 1820 and flies toward the target at a twentieth of the distance a
// frame, and faster along the target's own movement.
void gmEffSpinTowardTarget(GM_OBJ_WORK* obj, const GM_OBJ_WORK* target);
void gmEffTurnStep(GM_OBJ_WORK* obj);

// Main routines: the object dies once its effect has ended; the second also
// takes the parent's body angle each frame.
void gmEffMainDieAtEnd(GM_OBJ_WORK* obj);
void gmEffMainFollowParentAngle(GM_OBJ_WORK* obj);
