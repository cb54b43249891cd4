// Far backgrounds: behind the map layers a zone shows a few models of the
// act's far archive, seen through camera 1, which creeps across a small far
// space as the main camera crosses the map, with the zone's fog and clear
// colour. The far holder with its three tasks, the far data the stage loader
// fills, the far objects by zone kind with their draw routines, the far
// camera's mapping and the far model sets.
#pragma once

#include <cstdint>

#include "game/include/gm_obj_model.h"
#include "game/include/gm_obj_work.h"
#include "library/zu/zu_matrix.h"

struct GS_TASK_HEADER;

constexpr int GM_MAP_FAR_SLOTS = 16;

// The holder of the far background, null while none exists.
struct GM_MAP_FAR_HOLDER {
    int32_t cameraSlot;  // 1, the far camera
    int32_t projMode;    // 0, perspective
    float factorX;       // parallax of the main camera's x and y
    float factorY;
    float offsetX;  // added to the far camera (the cut-scene moves it)
    float offsetY;
    float offsetZ;
    GS_TASK_HEADER* preTask;
    GS_TASK_HEADER* drawTask;
    GS_TASK_HEADER* postTask;
};
extern GM_MAP_FAR_HOLDER* gmMapFarHolder;

// The far data: the act's far archive as the stage loader stored it (members
// 0 models, 1 textures, 2 material motions, 3 the second model set of zone
// kind 0 or the textures of kind 1), the model sets, the far objects, a
// buffer and words code outside the far backgrounds attaches, the far camera
// computed last and the two phases (degrees) of the turning objects.
struct GM_MAP_FAR_DATA {
    void* archive;  // relocated
    uint32_t archiveSize;
    GM_OBJ_MODEL* setA;
    int32_t countA;
    GM_OBJ_MODEL* setB;
    int32_t countB;
    GM_OBJ_WORK* objects[GM_MAP_FAR_SLOTS];
    void* attached;  // heap block freed with the data
    uint32_t attachedWords[4];
    float cameraX;
    float cameraY;
    float cameraZ;
    float phase1;
    float phase2;
};
extern GM_MAP_FAR_DATA gmMapFarData;

// A far object's work: the object and the model record it draws (a copy of
// the far set's record, sharing its model data).
struct GM_MAP_FAR_OBJ_WORK {
    GM_OBJ_WORK obj;
    GM_OBJ_MODEL model;
};

// Clears the holder, makes it current, creates the three far tasks and the
// zone kind's far objects.
void gmMapFarCreate();
// Kills the three tasks and forgets the holder.
void gmMapFarRelease();
// Forgets the 16 far objects (the objects themselves end with the others).
void gmMapFarClearObjects();
// A far object of the far set's record in far slot `slot`, with the routines;
// null when none could be made.
GM_OBJ_WORK* gmMapFarCreateObject(int32_t slot, const GM_OBJ_MODEL* record,
                                  void (*moveProc)(GM_OBJ_WORK*), void (*drawProc)(GM_OBJ_WORK*));

// Resets the far data, its phases drawn for the stage's zone kind; the stage
// loader calls it when it stores a far archive.
void gmMapFarDataReset();
// Frees the attached buffer and the archive, clears the attached words and
// forgets the far data.
void gmMapFarFreeData();
// The zone kind's far model sets, queued through the stage build's model-set
// queue, and their release.
void gmMapFarBuildModels();
void gmMapFarReleaseModels();

// The far camera for the main camera's position (kind 5: a fixed point).
void gmMapFarCameraPosition(const ZUS_VECTOR* mainPosition, ZUS_VECTOR* out);

// A value v of a wrap range: as it stands for count 0; period + base from
// count x period on; else v less whole periods plus base.
struct GM_MAP_FAR_WRAP {
    int32_t base;
    int32_t period;
    int32_t count;
};
float gmMapFarWrap(const GM_MAP_FAR_WRAP& range, float v);

// The far constants of a zone kind.
struct GM_MAP_FAR_KIND {
    GM_MAP_FAR_WRAP rangeX;
    GM_MAP_FAR_WRAP rangeY;
    float spanX;  // the factors are span / map width and span / map height
    float spanY;
    uint32_t clearColour;  // ARGB
    int32_t fog;           // 0 none
    float fogColour[3];
    float fogNear;
    float fogFar;
};
extern const GM_MAP_FAR_KIND gmMapFarKinds[6];

// The far tasks' routines; the pre-draw's command, on the draw thread, sets
// the colour scenes are cleared with when none is given (its payload a u32
// ARGB); the draw routine of the turning far objects.
void gmMapFarPreDraw(GS_TASK_HEADER* header);
void gmMapFarPostDraw(GS_TASK_HEADER* header);
void gmMapFarSetClearColour(void* args);
void gmMapFarDrawObject(GM_OBJ_WORK* obj);
