// Effects: the effect sets that turn the stage's effect archives into the
// texture lists and particle models the effect objects draw with, by fixed
// resource slots; and the effect objects made from the effect tables.
// Every step returns 1 when there is nothing (more) to do, 0 while it waits.
#pragma once

#include <cstdint>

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

// What the enemy set builds for an enemy row: the row's data index, its
// archive, its texture archive slot (the list lies in the next) and member,
// its effect data slot and the effect zones it belongs to (bit z). Rows
// without slots (-1) belong to no zone.
struct GM_EFF_ENEMY_SET_ROW {
    int32_t dataIndex;
    int32_t archiveSlot;
    int32_t textureSlot;
    int32_t dataSlot;
    int32_t textureMember;
    uint32_t zoneMask;
};
extern const GM_EFF_ENEMY_SET_ROW gmEffEnemySetRows[GM_EFF_ENEMY_ROWS];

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
// The boss-common set, at once.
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

struct GM_OBJ_WORK;

// A new object of the common effect table (kind 0-102), attached to the
// parent (or none); the caller may then set its routines, offsets and flags.
// Null when it cannot be made.
GM_OBJ_WORK* gmEffCreate(int32_t kind, GM_OBJ_WORK* parent);
// The same from the boss effect table.
GM_OBJ_WORK* gmEffCreateBossEffect(int32_t kind, GM_OBJ_WORK* parent);
