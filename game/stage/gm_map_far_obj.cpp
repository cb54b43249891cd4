// The far objects: by zone kind, which far set record each slot shows, with
// its key, motions and draw routine; the routines that place, turn and hide
// them in the far space. The far camera looks from x = 160 toward -x and
// moves along z from 0 toward -period as the main camera crosses the map.
#include <cstdio>

#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_map.h"
#include "game/stage/gm_map_far.h"
#include "game/stage/gm_map_far_local.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_zone.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_rtarget.h"
#include "library/morwell/source/library/ky_thread.h"

namespace {

// Makes and draws the far objects. The set-up works out the parallax factors from the map size,
// then walks the row table of the zone kind; a row picks a record from set A or B and gives the
// object its layer key, motions and draw routine. At draw time the routine builds a placement
// matrix from the far camera stored last, or from fixed points, and hands it to drawPlaced, which
// does the drawing. The two phases in the far data are shared by the turning objects, and the slot
// number kept in work0 tells some of them apart.
constexpr uint16_t kPriority = 0x3100;
constexpr uint8_t kGroup = 5;
constexpr uint16_t kCategory = 8;
// 65536 units make a full turn.
constexpr float kDegree = 182.04443f;  // angle units a degree
// Far objects hide while the final zone's far camera has come this far.
constexpr float kFinalZoneHideZ = -39.22f;
// The far objects draw in the far space as placed: no facing turn, no
// world or global scale, their placement after the object transform.
constexpr uint32_t kFarDisp = GM_DISP_LOOP | GM_DISP_NO_FACING | GM_DISP_NO_WORLD_SCALE |
                              GM_DISP_NO_GLOBAL_SCALE | GM_DISP_MATRIX_A | GM_DISP_OWN_DRAW_STATE;

using Routine = void (*)(GM_OBJ_WORK*);

// R1 is gmMapFarDrawObject.
void drawFixedOne(GM_OBJ_WORK* obj);    // R2
void drawFixedTwo(GM_OBJ_WORK* obj);    // R3
void drawFixedThree(GM_OBJ_WORK* obj);  // R4
void drawSecondSet(GM_OBJ_WORK* obj);   // R5
void drawTwice(GM_OBJ_WORK* obj);       // R6
void drawMain(GM_OBJ_WORK* obj);        // R7
void drawKind1(GM_OBJ_WORK* obj);       // R8, R9

struct FarRow {
    int8_t slot;
    int8_t setB;  // the record is of set B
    // Index into the chosen set, checked against the set's count before use.
    int8_t record;
    // Becomes the model's layerKey; drawTwice overwrites it at draw time.
    int8_t key;
    int8_t matMotion;   // in far member 2, -1 none
    int8_t nodeMotion;  // in far member 1, -1 none
    Routine draw;
};

// Slots 5 to 8 repeat the routines of slots 0 to 3 with records 4 to 7 under key 2. Slot 4 is the
// one row taken from set B.
constexpr FarRow kKind0[] = {
    {0, 0, 0, 1, 0, -1, gmMapFarDrawObject}, {1, 0, 1, 1, -1, -1, drawFixedThree},
    {2, 0, 2, 1, -1, -1, drawFixedTwo},      {3, 0, 3, 1, -1, -1, drawFixedOne},
    {4, 1, 0, 2, 1, -1, drawSecondSet},      {5, 0, 4, 2, 0, -1, gmMapFarDrawObject},
    {6, 0, 5, 2, -1, -1, drawFixedThree},    {7, 0, 6, 2, -1, -1, drawFixedTwo},
    {8, 0, 7, 2, -1, -1, drawFixedOne},      {9, 0, 8, 1, 2, -1, drawTwice},
};
constexpr FarRow kKind1[] = {
    {0, 0, 0, 1, -1, -1, gmMapFarDrawObject},
    {1, 0, 1, 1, 0, -1, drawMain},
    {2, 0, 2, 1, 1, 0, drawKind1},
    {3, 0, 3, 1, 2, -1, drawMain},
    {4, 0, 4, 1, -1, 1, drawKind1},
};
constexpr FarRow kKind2[] = {{0, 0, 0, 2, 0, -1, drawMain}};
// The slot numbers matter here: gmMapFarDrawObject turns slot 1 by phase1, slot 2 by phase2 and
// holds slot 3 at a fixed angle.
constexpr FarRow kKind4[] = {
    {0, 0, 0, 2, -1, -1, drawMain},
    {1, 0, 1, 2, -1, -1, gmMapFarDrawObject},
    {2, 0, 2, 2, -1, -1, gmMapFarDrawObject},
    {3, 0, 3, 2, -1, -1, gmMapFarDrawObject},
};
constexpr FarRow kKind5[] = {{0, 0, 0, 1, 0, -1, drawMain}};

// A copy of a fixed placement: where, how large, and the far camera z
// within which it is shown.
struct FarCopy {
    float x, y, z;
    float scale;
    // Both ends count as inside; zFrom is the lower, more distant value.
    float zFrom, zTo;
};
// Fixed placements along the first zone's far space, each copy shown while
// the far camera is near enough to see it.
constexpr FarCopy kOne[] = {{-120.0f, -10.0f, -300.0f, 1.5f, -650.0f, 50.0f}};
// The ranges overlap so that one copy appears before the other goes: at camera z -100 the first is
// drawn, at -300 both, at -500 the second.
constexpr FarCopy kTwo[] = {{-80.0f, -10.0f, -200.0f, 2.0f, -450.0f, 50.0f},
                            {-80.0f, -10.0f, -450.0f, 2.0f, -650.0f, -200.0f}};
constexpr FarCopy kThree[] = {{-40.0f, -10.0f, -100.0f, 0.7f, -350.0f, 50.0f},
                              {-40.0f, -10.0f, -300.0f, 0.7f, -550.0f, -50.0f},
                              {-40.0f, -10.0f, -500.0f, 0.7f, -650.0f, -250.0f}};

// Holds just for objects made by gmMapFarCreateObject, which allocates the larger work with the
// object as its first member.
GM_MAP_FAR_OBJ_WORK* farWork(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_MAP_FAR_OBJ_WORK*>(obj);
}

int32_t stage() { return gsGameStatus.stageId; }

bool frozen() { return (gmObjSys.flags & GM_SYS_FROZEN) != 0; }

// The product is truncated: 90 degrees gives 16383, which is 0x3FFF, the quarter turn written out
// elsewhere in this file.
ANGLE16 degrees(float phase) { return static_cast<ANGLE16>(static_cast<int32_t>(phase * kDegree)); }

// The model with its placement after the object transform; copies after the
// first show the motions the first stepped.
void drawPlaced(GM_OBJ_WORK* obj, const ZUS_MATRIX& placement, bool again = false) {
    GM_OBJ_MODEL& model = farWork(obj)->model;
    model.matA = placement;
    // The hold bit goes into a local copy, so it lasts for this one draw and does not stick to the
    // object.
    uint32_t disp = obj->dispFlags | (again ? uint32_t{GM_DISP_HOLD} : 0u);
    objDrawModel(&obj->scale, &model, &obj->pos, &obj->angle, &disp);
    // Of the flags the draw call may change, just the two motion-end bits are carried back to the
    // object.
    obj->dispFlags = (obj->dispFlags & ~(GM_DISP_MOTION_END | GM_DISP_MAT_MOTION_END)) |
                     (disp & (GM_DISP_MOTION_END | GM_DISP_MAT_MOTION_END));
}

ZUS_MATRIX translated(float x, float y, float z) {
    ZUS_MATRIX m;
    zuMakeUnitMatrix(&m);
    zuTranslateMatrix(&m, &m, x, y, z);
    return m;
}

// Runs once for every object drawn by gmMapFarDrawObject, not once a frame. With slots 0 and 5
// present in kind 0, phase1 gains 2 * 0.005 = 0.01 degrees a frame at speed factor 1; the three
// turning objects of kind 4 add 3 * 0.01 = 0.03.
void advancePhases(float step1, float step2) {
    GM_MAP_FAR_DATA& d = gmMapFarData;
    if (frozen())
        return;
    const float factor = kyFrameGetSpeedFactor();
    d.phase1 += step1 * factor;
    d.phase2 += step2 * factor;
    // A phase past 360 restarts at 0 and drops the excess, which is less than one step.
    if (d.phase1 > 360.0f)
        d.phase1 = 0.0f;
    if (d.phase2 > 360.0f)
        d.phase2 = 0.0f;
}

}  // namespace

void gmMapFarDrawObject(GM_OBJ_WORK* obj) {
    const GM_MAP_FAR_DATA& d = gmMapFarData;
    const int32_t kind = gm_far::zoneKind();
    if (kind == 0)
        advancePhases(0.005f, 0.01f);
    else if (kind == 4)
        advancePhases(0.01f, 0.02f);
    ZUS_MATRIX m;
    if (kind == 4) {
        // Checked after the phases have moved on, so the turning continues while the objects are
        // hidden.
        if (d.cameraZ <= kFinalZoneHideZ)
            return;
        // 5461 units are about 30 degrees; the 13653 and 4259 below are about 75 and 23.4 degrees.
        zuMakeRotateXMatrix(&m, 5461);
        zuTranslateMatrix(&m, &m, -100.0f, -10.0f, -100.0f);
        if (obj->work0 == 3) {
            zuRotateMatrixY(&m, &m, 13653);
        } else {
            zuRotateMatrixY(&m, &m, degrees(obj->work0 == 1 ? d.phase1 : d.phase2));
        }
        zuRotateMatrixZ(&m, &m, 4259);
    } else {
        // x and z follow the far camera while y is fixed, so crossing the map never brings this
        // object nearer; it shifts only as the camera rises or falls.
        m = translated(d.cameraX, kind == 1 ? -30.0f : -10.0f, d.cameraZ);
        if (kind == 1)
            zuScaleMatrix(&m, &m, 1.4f, 1.4f, 1.4f);
        zuRotateMatrixY(&m, &m, degrees(d.phase1));
    }
    drawPlaced(obj, m);
}

namespace {

void drawCopies(GM_OBJ_WORK* obj, const FarCopy* copies, int count) {
    const float z = gmMapFarData.cameraZ;
    // Follows what was really drawn, not the index: at camera z -500 the first copy of kTwo is
    // skipped, and the second must step the motion itself.
    bool drawn = false;
    for (int i = 0; i < count; ++i) {
        const FarCopy& c = copies[i];
        if (z < c.zFrom || z > c.zTo)
            continue;
        ZUS_MATRIX m = translated(c.x, c.y, c.z);
        zuScaleMatrix(&m, &m, c.scale, c.scale, c.scale);
        drawPlaced(obj, m, drawn);
        drawn = true;
    }
}

// The counts given here and to createRows must match the lengths of the tables.
void drawFixedOne(GM_OBJ_WORK* obj) { drawCopies(obj, kOne, 1); }
void drawFixedTwo(GM_OBJ_WORK* obj) { drawCopies(obj, kTwo, 2); }
void drawFixedThree(GM_OBJ_WORK* obj) { drawCopies(obj, kThree, 3); }

// Draw thread, before the second set: the sorted draws so far, the screen set
// current, and the far layer drawn so far as user texture 0 with the
// projection as user uniforms 0-3.
void secondSetSetup(void*) {
    kyDrawFlushSorted();
    if (kyScreenTarget.colorTextures[0] != nullptr)
        kyRenderTargetSelect(&kyScreenTarget, 0, nullptr, 1.0f, 0);
    // Copied after the flush, so that the picture the second set reads includes the sorted draws,
    // and bound once the copy exists.
    gmMapCopyScreenNow();
    gmMapBindScreenCopyNow();
}

void drawSecondSet(GM_OBJ_WORK* obj) {
    // Pushed under key 2, the second set's own layer key, and ahead of its model so that the copy
    // is ready when the set is drawn.
    objDrawPushCallback(0, secondSetSetup, nullptr, 2);
    drawPlaced(obj, translated(40.0f, -10.0f, gmMapFarData.cameraZ));
}

void drawTwice(GM_OBJ_WORK* obj) {
    // Moves the object about a tenth of a unit per draw, as 4096 is one unit; the placement matrix
    // stays at the origin.
    obj->pos.z += 409;
    GM_OBJ_MODEL& model = farWork(obj)->model;
    const ZUS_MATRIX m = translated(0.0f, 0.0f, 0.0f);
    model.layerKey = 1;
    drawPlaced(obj, m);
    // The same model again on the later layer, with its motion held so that one frame steps it
    // once.
    model.layerKey = 2;
    drawPlaced(obj, m, true);
}

void drawKind1At(GM_OBJ_WORK* obj) {
    // Stage 7 has its models at y -20 and z 0, the other stages of this kind at y -30 and z -135.
    const bool stage7 = stage() == 7;
    drawPlaced(obj, translated(50.0f, stage7 ? -20.0f : -30.0f, stage7 ? 0.0f : -135.0f));
}

void drawMain(GM_OBJ_WORK* obj) {
    const GM_MAP_FAR_DATA& d = gmMapFarData;
    switch (gm_far::zoneKind()) {
        case 1: drawKind1At(obj); break;
        case 2: drawPlaced(obj, translated(50.0f, -30.0f, -160.0f)); break;
        case 4: {
            if (d.cameraZ <= kFinalZoneHideZ)
                return;
            // Follows the far camera in x and z, a quarter turn about y, and shares the hiding
            // limit with the turning objects.
            ZUS_MATRIX m = translated(d.cameraX, -10.0f, d.cameraZ);
            zuRotateMatrixY(&m, &m, 0x3FFF);
            drawPlaced(obj, m);
            break;
        }
        case 5: {
            if (gmMainWork.flags & GM_MAIN_ACT_CLEARED)
                return;
            obj->angle.y = 0xC000;
            // The far camera of this kind stands at the same x and y with z 50, so the model sits
            // 210 units from it along z.
            ZUS_MATRIX m = translated(static_cast<float>(gmObjSys.viewW),
                                      static_cast<float>(gmObjSys.viewH), -160.0f);
            zuScaleMatrix(&m, &m, 3.0f, 3.0f, 3.0f);
            drawPlaced(obj, m);
            break;
        }
        default: break;
    }
}

void drawKind1(GM_OBJ_WORK* obj) { drawKind1At(obj); }

// The far layer's draw states: no depth writes, the zone's fog.
void farDrawState(GM_OBJ_MODEL* model) {
    // Written once, at creation. The fog matches what the pre-draw pushes, and is needed in the
    // record because far objects draw with GM_DISP_OWN_DRAW_STATE.
    const GM_MAP_FAR_KIND& k = gmMapFarKinds[gm_far::zoneKind()];
    model->drawState.depthWrite = 0;
    model->drawState.fogEnable = k.fog ? 1 : 0;
    float fog[3];
    gm_far::fogColour(fog);
    model->drawState.fogR = fog[0];
    model->drawState.fogG = fog[1];
    model->drawState.fogB = fog[2];
    model->drawState.fogStart = k.fogNear;
    model->drawState.fogEnd = k.fogFar;
}

void createRow(const FarRow& row, bool* reported) {
    const GM_MAP_FAR_DATA& d = gmMapFarData;
    const GM_OBJ_MODEL* set = row.setB ? d.setB : d.setA;
    const int32_t count = row.setB ? d.countB : d.countA;
    // One message is printed per createRows call, for the first missing record; later rows are
    // still tried.
    if (set == nullptr || row.record >= count) {
        if (!*reported)
            std::fprintf(stderr,
                         "gmMapFarCreate: the far background of stage %d has no model %c%d; "
                         "its far slot %d stays empty\n",
                         stage(), row.setB ? 'B' : 'A', row.record, row.slot);
        *reported = true;
        return;
    }
    GM_OBJ_WORK* obj = gmMapFarCreateObject(row.slot, &set[row.record], nullptr, row.draw);
    if (obj == nullptr)
        return;
    GM_OBJ_MODEL* model = &farWork(obj)->model;
    model->layerKey = static_cast<uint32_t>(row.key);
    void* archive = gmMapFarData.archive;
    // -1 skips the load. Material motions come from archive member 2 and node motions from member
    // 1, which holds textures in the kinds whose rows have no node motion.
    if (row.matMotion >= 0) {
        objModelLoadMatMotion(gmStageArchiveMember(archive, 2), model, 0, nullptr, nullptr,
                              row.matMotion, 64, 16);
        objSetModelMatMotion(model, 0);
    }
    if (row.nodeMotion >= 0) {
        objModelLoadMotion(nullptr, model, 0, 0, nullptr, row.nodeMotion,
                           gmStageArchiveMember(archive, 1), 64, 16);
        objSetChannelMotion(model, 0, 0);
    }
}

void createRows(const FarRow* rows, int count) {
    bool reported = false;
    // Stage 29 makes eight of the ten kind 0 rows and the other stages of that kind make nine.
    const bool ending = stage() == 29;
    for (int i = 0; i < count; ++i) {
        const FarRow& row = rows[i];
        // Slot 9 belongs to stage 29, which leaves slots 0 and 5 out.
        if (rows == kKind0 && (ending ? (row.slot == 0 || row.slot == 5) : row.slot == 9))
            continue;
        createRow(row, &reported);
    }
}

}  // namespace

// ---- shared ----

int32_t gm_far::zoneKind() {
    const int32_t s = gsGameStatus.stageId;
    // A stage id out of range counts as kind 0. The result indexes gmMapFarKinds, so table entries
    // must stay within 0 to 5.
    return s >= 0 && s < GM_STAGE_COUNT ? gmStageZoneKind[s] : 0;
}

int32_t gm_far::mapPixels(bool width) {
    const GM_MAP_DRAWN_MAP& front = gmMapBlockData.front;
    // The front map is counted in blocks of 64 pixels: 200 blocks are 12800 pixels.
    if (front.cells != nullptr)
        return (width ? front.width : front.height) * 64;
    return width ? gmMainWork.mapColl.pixelWidth : gmMainWork.mapColl.pixelHeight;
}

void gm_far::fogColour(float out[3]) {
    const int32_t s = stage();
    const GM_MAP_FAR_KIND& k = gmMapFarKinds[zoneKind()];
    // Replaces the colour alone; the fog distances still come from the kind's table entry.
    const bool warm = zoneKind() == 0 && (s == 2 || s == 3 || s == 29);
    out[0] = warm ? 0.85f : k.fogColour[0];
    out[1] = warm ? 0.5f : k.fogColour[1];
    out[2] = warm ? 0.25f : k.fogColour[2];
}

void gm_far::setUpKind(int32_t kind) {
    GM_MAP_FAR_HOLDER* h = gmMapFarHolder;
    // For kind 3 the holder keeps its zeroed factors and no object is made.
    if (h == nullptr || kind == 3)
        return;
    h->cameraSlot = 1;
    h->projMode = 0;
    const GM_MAP_FAR_KIND& k = gmMapFarKinds[kind];
    const float w = static_cast<float>(mapPixels(true));
    const float hgt = static_cast<float>(mapPixels(false));
    // Spreads the span over the whole map: 600 / 12800 = 0.046875, so a main x of 6400 moves the
    // far camera 300. An empty map gives 0 instead of a division by zero.
    h->factorX = w > 0.0f ? k.spanX / w : 0.0f;
    h->factorY = hgt > 0.0f ? k.spanY / hgt : 0.0f;
    if (kind == 0 && stage() == 3) {
        // In this stage the camera covers 10 far units across the whole map and does not move
        // vertically.
        h->factorX = w > 0.0f ? 10.0f / w : 0.0f;
        h->factorY = 0.0f;
    }
    // 20 far units across the map instead of the kind's 300; the vertical factor stays as
    // computed.
    if (kind == 1 && stage() == 7)
        h->factorX = w > 0.0f ? 20.0f / w : 0.0f;

    GM_MAP_FAR_DATA& d = gmMapFarData;
    switch (kind) {
        case 0: {
            createRows(kKind0, 10);
            if (stage() == 29) {
                // The slot is empty when its record was missing or no object could be made, so it
                // is tested before use.
                if (GM_OBJ_WORK* o = d.objects[9]) {
                    o->angle.y = 0x3FFF;
                    // A tenth of full width, as 4096 is a scale of 1. The position is in the same
                    // units: x 120, y 80.
                    o->scale.x = 409;
                    o->pos = GM_OBJ_VEC{120 * 4096, 80 * 4096, 0};
                }
            } else if (GM_OBJ_WORK* o = d.objects[5]) {
                o->scale.y = 2 * 4096;
            }
            if (GM_OBJ_WORK* o = d.objects[4]) {
                // createRow started this motion as a loop; without the loop flag it is set again
                // to play once, at speed 0.2.
                o->dispFlags &= ~(GM_DISP_LOOP | GM_DISP_MOTION_END);
                GM_OBJ_MODEL* model = &farWork(o)->model;
                objSetModelMatMotion(model, 0);
                model->matSpeed = 0.2f;
            }
            break;
        }
        case 1:
            createRows(kKind1, 5);
            if (GM_OBJ_WORK* o = d.objects[0])
                o->scale = GM_OBJ_VEC{2 * 4096, 2 * 4096, 2 * 4096};
            break;
        case 2: createRows(kKind2, 1); break;
        case 4: createRows(kKind4, 4); break;
        case 5: createRows(kKind5, 1); break;
        default: break;
    }
}

// ---- the far objects ----

GM_OBJ_WORK* gmMapFarCreateObject(int32_t slot, const GM_OBJ_MODEL* record,
                                  void (*moveProc)(GM_OBJ_WORK*), void (*drawProc)(GM_OBJ_WORK*)) {
    // The size of the whole far work is asked for, not that of GM_OBJ_WORK, because farWork
    // reaches the model record behind the object.
    GM_OBJ_WORK* obj = objCreate(kGroup, kPriority, 0, sizeof(GM_MAP_FAR_OBJ_WORK));
    if (obj == nullptr)
        return nullptr;
    obj->category = kCategory;
    // The position lies in the far space and has no meaning on the map, so range check and terrain
    // are switched off.
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    obj->dispFlags |= kFarDisp;
    obj->moveProc = moveProc;
    obj->drawProc = drawProc;
    obj->work0 = slot;
    GM_OBJ_MODEL* model = objAttachModel(obj, &farWork(obj)->model, record);
    if (model != nullptr)
        farDrawState(model);
    // A slot outside the table still yields an object, but setUpKind cannot reach it through the
    // far data.
    if (slot >= 0 && slot < GM_MAP_FAR_SLOTS)
        gmMapFarData.objects[slot] = obj;
    return obj;
}
