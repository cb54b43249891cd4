// Stage build and release: the model-set queue through which every stage
// part has its models created and released on the draw thread, paced by the
// draw-request backlog; the registration of the loaded files as object
// resources; the stage's build and release steps; the boss-data rows. Every
// step returns 1 when done.
#pragma once

#include <cstdint>

#include "game/stage/gm_stage_asset.h"

struct GM_OBJ_MODEL;

using GM_STAGE_PROC = void (*)();
// A stage's build or release routine, called with the stage id.
using GM_STAGE_ROUTINE = void (*)(int32_t stage);

// ---- model records ----

// 1 once a record is ready, or when it never started (its member was missing:
// it draws nothing).
int gmStageModelRecordReady(GM_OBJ_MODEL* record);
// Starts a record's release, unless nothing was ever built for it.
void gmStageModelRecordRelease(GM_OBJ_MODEL* record);

// ---- the model-set queue ----

// Entry states.
enum : int32_t {
    GM_MODEL_ENTRY_BUILDING = 0,
    GM_MODEL_ENTRY_BUILT = 1,  // waiting until every record is ready
    GM_MODEL_ENTRY_RELEASING = 2,
    GM_MODEL_ENTRY_RELEASED = 3,  // waiting until every release has run
};

// One model set being built or released.
struct GM_MODEL_BUILD_ENTRY {
    int32_t state;  // GM_MODEL_ENTRY_*
    GM_OBJ_MODEL* records;
    int32_t count;  // the model archive's member count
    int32_t next;   // the next record to set up or release
    void* modelArchive;
    void* textureArchive;
    uint32_t optionA;
    uint32_t optionB;
    void* sharedTexList;  // a TXB bundle every record uses instead of its own, or null
};

constexpr int GM_MODEL_QUEUE_MAX = 64;
// No record is set up or released while more draw requests than this are pending.
constexpr int GM_MODEL_REQUEST_BUDGET = 60;

// Entries are appended at the count and removed only from the top.
struct GM_MODEL_QUEUE {
    GM_MODEL_BUILD_ENTRY entries[GM_MODEL_QUEUE_MAX];
    int32_t count;
};
extern GM_MODEL_QUEUE gmModelQueue;

// Queues the build of a model set: one zeroed record per member of the
// (relocated) model archive, each built from its member with the textures of
// the texture archive, or of the shared TXB bundle when one is given. Returns
// the records, which the caller keeps and later hands back; null for an
// empty archive and when the queue is full or the archives cannot be used
// (with one line).
GM_OBJ_MODEL* gmStageQueueModelBuild(void* modelArchive, void* textureArchive, uint32_t optionA,
                                     uint32_t optionB, void* sharedTexList);
// Queues the release of a set the build returned (count: its archive's member
// count); the records are freed once every release has run.
void gmStageQueueModelRelease(GM_OBJ_MODEL* records, int32_t count);
void gmStageClearModelQueue();
// One step a frame; 1 when the queue is empty.
int gmStageStepModelBuilds();
int gmStageStepModelReleases();

// The member count of a relocated archive, 0 for anything else.
int32_t gmStageArchiveCount(const void* archive);
// Member index of a relocated archive, a nested archive relocated within its
// member's size; null beyond the member count.
void* gmStageArchiveMember(void* archive, int32_t index);

// A model set as its owner keeps it.
struct GM_MODEL_SET {
    GM_OBJ_MODEL* records;
    int32_t count;
};
// Queues the build of a set from the archives in two resource slots.
void gmStageBuildSet(GM_MODEL_SET* set, int32_t modelSlot, int32_t textureSlot, uint32_t optionA,
                     uint32_t optionB);
// Hands a set back to the queue and clears it; nothing for an empty set.
void gmStageReleaseSet(GM_MODEL_SET* set);
// The ending stage's ring and player sets, built and released with the
// stage: the ending's bursts and its visitor draw with them.
extern GM_MODEL_SET gmStageEndingRings;
extern GM_MODEL_SET gmStageEndingPlayer;

// ---- registration, build and release ----

// Enters the loaded files into the resource table (the queue is cleared
// first): the stage's own data, reference count + 1 with bit 15 set.
void gmStageRegisterLoadedFiles();
// The same for the enemy files only (boss-data rows).
void gmStageRegisterEnemyFiles();

// Starts the stage build; then one step a frame until it returns 1.
void gmStageBuildModels();
int gmStageStepBuilds();
void gmStageBeginStageRelease();
void gmStageBeginCommonRelease();
// In order, stopping at the first not done.
int gmStageStepCommonReleases();
// Every step every frame.
int gmStageStepZoneReleases();

// At shutdown with a stage still loaded, while the caller holds the device:
// releases at once the device objects of every model set not yet released,
// of the effect sets and of the act screens' textures (the heap goes with
// the framework).
void gmStageReleaseNow();
// The same for one model's buffers and one texture list's textures (either
// may be null).
struct ZUS_OBJECT;
struct ZUS_TEXLIST;
void gmStageReleaseDeviceNow(ZUS_OBJECT* model, ZUS_TEXLIST* textures);

// The stage build's family part: the common gimmick sets, the common enemy
// (unless the stage or play mode has none), the boss-file effect state reset
// and the stage's own build routine; and the release's mirror of it.
void gmStageBuildFamilySets(int32_t stage);
void gmStageReleaseFamilySets(int32_t stage);

// By stage id.
extern const GM_STAGE_ROUTINE gmStageBuildTable[GM_STAGE_COUNT];
extern const GM_STAGE_ROUTINE gmStageReleaseTable[GM_STAGE_COUNT];
// 1 for the boss stages 3, 7, 11, 15 and the final zone 16-20, 2 for the
// special stages 21-27, else 0.
extern const int32_t gmStageActKind[GM_STAGE_COUNT];

// Build and release routines of the boss-data rows 0-4 (the bosses of
// stages 3, 7, 11, 15 and 16).
extern const GM_STAGE_PROC gmBossDataBuildTable[GM_BOSS_ROW_COUNT];
extern const GM_STAGE_PROC gmBossDataReleaseTable[GM_BOSS_ROW_COUNT];
