// The title's backdrop and opening: a small 3D scene of the first zone's far
// background (a turning sky and ground, three layers of scenery scrolling
// sideways) with the six-part 2D opening that brings in the logo over it.
// The title menu drives every step: load the two files, build, start the
// manager "DM_TOP_MGR", stop it (its wind-down ends the objects, the camera
// and the object system), flush (release) and free the files.
#pragma once

#include <cstdint>

#include "game/demo/dm_screen.h"
#include "game/include/gm_obj_model.h"
#include "game/include/gm_obj_work.h"

struct GS_TASK_HEADER;
struct KY_ANIM2D_NODE;

inline constexpr const char* DM_TOP_FAR_FILE = "G_ZONE1/MAPFAR/ZONE1_MAPFAR.KYB";
inline constexpr const char* DM_TOP_OPENING_FILE = "DEMO/TITLE/D_TITLEOP.KYB";

constexpr int DM_TOP_PARTS = 6;

// DM_TOP_MGR::flags
constexpr uint32_t DM_TOP_SHOWN_ALL = 0x3F;     // bits 0-5: opening part 0-5 visible
constexpr uint32_t DM_TOP_HIDDEN_ALL = 0x3F00;  // bits 8-13: part 0-5 hidden again
constexpr uint32_t DM_TOP_SHOWN_AT_30 = 0x2F;   // parts 0-3 and 5
constexpr uint32_t DM_TOP_SHOWN_AT_103 = 0x10;  // part 4
constexpr uint32_t DM_TOP_MENU_HIDES = 0x1000;  // part 4 hidden while the menu is up
constexpr uint32_t DM_TOP_SCROLLING = 0x10000000;
constexpr uint32_t DM_TOP_STOP = 0x20000000;
constexpr uint32_t DM_TOP_OPENING_DONE = 0x40000000;
constexpr uint32_t DM_TOP_PARTS_CREATED = 0x80000000u;

constexpr uint32_t dmTopShownBit(int part) { return 1u << part; }
constexpr uint32_t dmTopHiddenBit(int part) { return 0x100u << part; }

// The opening's timeline (manager frames).
constexpr int32_t DM_TOP_FIRST_PARTS_FRAME = 30;
constexpr int32_t DM_TOP_LOGO_FRAME = 103;
constexpr int32_t DM_TOP_DONE_FRAME = 133;
// Part 1 loops over these frames.
constexpr float DM_TOP_LOOP_FIRST = 78.0f, DM_TOP_LOOP_LAST = 102.0f;

// The manager's work, zeroed at creation.
struct DM_TOP_MGR {
    int32_t counter;
    uint32_t flags;
    KY_ANIM2D_NODE* parts[DM_TOP_PARTS];
};

// A scenery instance, FX32 (4096 a unit).
struct DM_TOP_INSTANCE {
    FX32 x, y, z;
    FX32 scaleX, scaleY, scaleZ;
};
struct DM_TOP_LAYER {
    const DM_TOP_INSTANCE* instances;
    int32_t count;
};
constexpr int DM_TOP_LAYERS = 3;
extern const DM_TOP_LAYER dmTopLayers[DM_TOP_LAYERS];

// The scroll wraps at this (768.0) and moves by this (1/32 unit) a frame.
constexpr FX32 DM_TOP_SCROLL_PERIOD = 768 * 4096;
constexpr FX32 DM_TOP_SCROLL_STEP = 128;
// Instances wrap beyond +-480 and draw only within +-288.
constexpr FX32 DM_TOP_WRAP_EDGE = 480 * 4096;
constexpr FX32 DM_TOP_DRAW_EDGE = 288 * 4096;

// A scene object's work: the object, its model record, then the fields of
// the turning objects and the scenery layers.
struct DM_TOP_OBJ_WORK {
    GM_OBJ_WORK obj;
    GM_OBJ_MODEL model;
    float angle;    // degrees, turning objects
    int32_t layer;  // scenery layer, -1 for the others
};

// The module's files: the far archive with its four members, the opening,
// and the two model sets built from the far archive.
struct DM_TOP_FILES {
    void* farArchive;  // relocated; null when missing or refused
    uint32_t farSize;
    void* farMembers[4];  // 0 models A, 1 their textures, 2 material motions, 3 models B
    DM_SCREEN_ARC opening;
    GM_OBJ_MODEL* setA;
    int32_t countA;
    GM_OBJ_MODEL* setB;
    int32_t countB;
};

struct DM_TOP_STATE {
    DM_TOP_FILES files;
    GS_TASK_HEADER* loadList;  // cleared by the list when it ends
    GS_TASK_HEADER* mgrTask;
    GS_TASK_HEADER* buildTask;
    GS_TASK_HEADER* flushTask;
    int32_t built;
    FX32 scroll;
};
extern DM_TOP_STATE dmTop;

void dmTopLoadFiles();
void dmTopBuildStart();
void dmTopStart();
void dmTopMgrCreate();
void dmTopSkipOpening();
void dmTopSetMenuShown(int on);
int dmTopIsOpeningDone();
// Queues the visible opening parts (the caller sorts and flushes).
void dmTopDrawOpening();
void dmTopStop();
void dmTopFlushStart();
void dmTopFreeFiles();

// The title's queries.
int dmTopIsMgrGone();
int dmTopFilesPresent();  // the load list ended
int dmTopFilesGone();
int dmTopIsBuilt();
DM_TOP_MGR* dmTopGetMgr();

// Steps the scroll one frame: the remainder keeps the dividend's sign.
FX32 dmTopScrollStep(FX32 scroll);
// An instance's x with the scroll, wrapped; 1 when it is drawn.
int dmTopInstanceX(FX32 x, FX32 scroll, FX32* out);
