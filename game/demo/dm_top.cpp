// The title's backdrop and opening: its files, the build, start, flush and
// free steps, the manager with the opening's timeline and the scroll, and
// the scene objects (two turning models, the lake and three scenery layers).
#include "game/demo/dm_top.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/include/gm_obj_camera.h"
#include "game/include/gm_obj_flags.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_map.h"
#include "game/stage/gm_map_far.h"
#include "game/stage/gm_stage_build.h"
#include "game/system/core/gs_loadlist.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_rstate.h"
#include "library/morwell/source/library/ky_rtarget.h"
#include "library/morwell/source/library/ky_thread.h"
#include "library/zu/zu_matrix.h"

DM_TOP_STATE dmTop = {};

namespace {

constexpr int kGroup = 0;  // group mask 1
constexpr uint16_t kPauseAlways = 0xFFFF;
constexpr float kViewScale = 0.29972595f;
constexpr int32_t kResSlots = 10;
constexpr uint32_t kSetBOption = 0x4000000;  // the lake samples the screen copy
// Material flag bit 26: the model samples user texture 0.
constexpr uint32_t kReflects = 0x4000000;
// Degrees to 16-bit angle units: 65536 / 360.
constexpr float kDegree = 182.04443f;
// In the same angle units, about 40 degrees.
constexpr int32_t kFieldOfView = 7281;
constexpr int kWindDownRuns = 3;

enum : uint32_t { kSetupKey = 0, kCopyKey = 2, kFogOffKey = 4 };

const DM_LOAD_PAIR kFiles[2] = {
    {DM_TOP_FAR_FILE,
     [](DM_LOAD_ENTRY* entry) {
         DM_TOP_FILES& f = dmTop.files;
         KY_FILE_REQUEST* request = entry->request;
         void* data = request->buffer;
         const uint32_t size = request->fileSize;
         // The buffer changes hands here: from now on this callback has to store it or free it.
         request->buffer = nullptr;
         // A refusal is named by the archive code; the title has no backdrop.
         if (data == nullptr || kyArcRelocateInBlock(data, size, DM_TOP_FAR_FILE) < 0) {
             if (data == nullptr)
                 std::fprintf(stderr, "%s: empty; the title has no backdrop\n", DM_TOP_FAR_FILE);
             // After a refusal farArchive and the members stay null, and dmTopBuildStart then
             // queues no models.
             kyHeapFree(data);
             return;
         }
         f.farArchive = data;
         f.farSize = size;
         for (int i = 0; i < 4; ++i) {
             // By their use below, members 0 and 3 are the model sets, 1 their shared textures and
             // 2 the material motion.
             f.farMembers[i] = gmStageArchiveMember(data, i);
             if (f.farMembers[i] == nullptr)
                 std::fprintf(stderr, "%s: member %d is missing; the backdrop goes on without it\n",
                              DM_TOP_FAR_FILE, i);
         }
     }},
    {DM_TOP_OPENING_FILE,
     [](DM_LOAD_ENTRY* entry) {
         dmScreenArcTakeEntry(&dmTop.files.opening, DM_TOP_OPENING_FILE, entry);
     }},
};

// The single way to the manager's work. It gives null once mgrRelease has cleared the task
// pointer, which turns the public calls below into no-ops instead of touching freed work.
DM_TOP_MGR* mgrWork() {
    return dmTop.mgrTask != nullptr ? static_cast<DM_TOP_MGR*>(gsTaskGetWork(dmTop.mgrTask))
                                    : nullptr;
}

// The cast needs the object work to be the first thing in DM_TOP_OBJ_WORK, and holds only for
// objects made by createObject, which asks for that size.
DM_TOP_OBJ_WORK* topWork(GM_OBJ_WORK* obj) { return reinterpret_cast<DM_TOP_OBJ_WORK*>(obj); }

// ---- the scene objects ----

// Before a model that samples the screen copy: the copy as user texture 0,
// the projection rows as user uniforms 0-3.
void reflectionHook(GM_OBJ_MODEL* model) {
    // The callback is pushed under the model's own key, so it lands in the same pass as the model
    // that needs it.
    if (model->drawFlagsB & kReflects)
        objDrawPushCallback(0, gmMapBindScreenCopy, nullptr, model->layerKey);
}

void drawStandard(GM_OBJ_WORK* obj) {
    reflectionHook(&topWork(obj)->model);
    objDrawStandard(obj);
}

// Adds 0.01 degree per frame at speed factor 1, so a full turn takes 36000 frames. The matrix
// counts because createTurning sets GM_DISP_MATRIX_A.
void turn(GM_OBJ_WORK* obj) {
    DM_TOP_OBJ_WORK* w = topWork(obj);
    w->angle += kyFrameGetSpeedFactor() * 0.01f;
    if (w->angle > 360.0f)
        w->angle -= 360.0f;
    zuMakeRotateYMatrix(&w->model.matA,
                        static_cast<ANGLE16>(static_cast<int32_t>(w->angle * kDegree)));
}

// Each instance of the object's layer within the drawn range, the motions
// stepped by the first only.
void drawInstances(GM_OBJ_WORK* obj) {
    DM_TOP_OBJ_WORK* w = topWork(obj);
    // createObject leaves the layer at -1, so an object draws nothing here until createScene gives
    // it one.
    if (w->layer < 0 || w->layer >= DM_TOP_LAYERS)
        return;
    reflectionHook(&w->model);
    const DM_TOP_LAYER& layer = dmTopLayers[w->layer];
    bool drawn = false;
    for (int i = 0; i < layer.count; ++i) {
        const DM_TOP_INSTANCE& in = layer.instances[i];
        FX32 x = 0;
        if (!dmTopInstanceX(in.x, dmTop.scroll, &x))
            continue;
        const GM_OBJ_VEC pos = {x, in.y, in.z};
        const GM_OBJ_VEC scale = {in.scaleX, in.scaleY, in.scaleZ};
        // Built afresh for each instance, since objDrawModel gets its address. The hold bit
        // depends on what was drawn, not on the index: if instance 0 is out of range, the next
        // visible one steps the motions.
        uint32_t disp = obj->dispFlags | (drawn ? uint32_t{GM_DISP_HOLD} : 0u);
        objDrawModel(&scale, &w->model, &pos, &obj->angle, &disp);
        drawn = true;
    }
}

GM_OBJ_WORK* createObject(const GM_OBJ_MODEL* set, int32_t count, int32_t record, uint16_t priority,
                          uint32_t key, GM_OBJ_PROC state, GM_OBJ_PROC draw) {
    // A set that was not built, or a record past its end, gives no object; the callers accept null
    // and the scene goes on without it.
    if (set == nullptr || record >= count)
        return nullptr;
    GM_OBJ_WORK* obj = objCreate(0, priority, 1, sizeof(DM_TOP_OBJ_WORK));
    if (obj == nullptr)
        return nullptr;
    DM_TOP_OBJ_WORK* w = topWork(obj);
    // Zero would be a valid layer, so "none" has to be written explicitly.
    w->layer = -1;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    obj->moveProc = nullptr;
    obj->stateProc = state;
    obj->drawProc = draw;
    // record picks the model within the set. If attaching fails the object is still returned, only
    // without a layer key.
    if (GM_OBJ_MODEL* model = objAttachModel(obj, &w->model, &set[record]))
        model->layerKey = key;
    return obj;
}

void createTurning(int32_t record, uint16_t priority, uint32_t key) {
    const DM_TOP_FILES& f = dmTop.files;
    GM_OBJ_WORK* obj = createObject(f.setA, f.countA, record, priority, key, turn, drawStandard);
    if (obj == nullptr)
        return;
    GM_OBJ_MODEL* model = &topWork(obj)->model;
    // The build takes no material motion: bound here, per object.
    if (f.farMembers[2] != nullptr) {
        objModelLoadMatMotion(f.farMembers[2], model, 0, nullptr, nullptr, 0, 64, 16);
        objSetModelMatMotion(model, 0);
    }
    obj->dispFlags |= GM_DISP_LOOP | GM_DISP_MATRIX_A;
    zuMakeUnitMatrix(&model->matA);
}

// The key decides the pass. Set A records 0 to 3 are drawn under key 1, before the screen copy,
// and 4 to 7 under key 3, after it; each half holds one turning model and three scenery layers.
// The lake has key 2, the key of the copy.
void createScene() {
    const DM_TOP_FILES& f = dmTop.files;
    createTurning(4, 0x6000, 3);
    createTurning(0, 0x4000, 1);
    if (GM_OBJ_WORK* lake = createObject(f.setB, f.countB, 0, 0x5000, 2, nullptr, drawStandard)) {
        topWork(lake)->model.matSpeed = 0.2f;
        lake->dispFlags |= GM_DISP_LOOP;
        // 0xC000 is three quarters of a turn, 270 degrees.
        lake->angle.y = 0xC000;
    }
    for (int l = 0; l < DM_TOP_LAYERS; ++l) {
        if (GM_OBJ_WORK* o =
                createObject(f.setA, f.countA, 5 + l, 0x6100, 3, nullptr, drawInstances))
            topWork(o)->layer = l;
        if (GM_OBJ_WORK* o =
                createObject(f.setA, f.countA, 1 + l, 0x4100, 1, nullptr, drawInstances))
            topWork(o)->layer = l;
    }
}

// ---- the manager ----

// Draw thread, layer 2: what layers 0 and 1 drew, into the screen copy.
void copyScreen(void*) {
    // Sorted draws still waiting have to be flushed first, or they would be missing from the copy.
    kyDrawFlushSorted();
    if (kyScreenTarget.colorTextures[0] != nullptr)
        kyRenderTargetSelect(&kyScreenTarget, 0, nullptr, 1.0f, 0);
    gmMapCopyScreenNow();
}

// Recorded anew on each run of mgrMain. Fog goes on at key 0 and off at key 4, so it covers the
// scene's passes 1 to 3 and not what is drawn later.
void recordLayers() {
    const uint32_t white = 0xFFFFFFFF;
    objDrawPushCallback(sizeof(white), gmMapFarSetClearColour, &white, kSetupKey);
    kyDrawPushFogEnable(kSetupKey, 1);
    kyDrawPushFogColor(kSetupKey, 0.7f, 0.95f, 1.0f);
    kyDrawPushFogRange(kSetupKey, 1.0f, 500.0f);
    objDrawPushCallback(0, copyScreen, nullptr, kCopyKey);
    kyDrawPushFogEnable(kFogOffKey, 0);
}

void freeParts(DM_TOP_MGR* m) {
    for (KY_ANIM2D_NODE*& part : m->parts)
        dmScreenPartFree(&part);
    // With the flag down, dmTopDrawOpening returns before it looks at the parts.
    m->flags &= ~DM_TOP_PARTS_CREATED;
}

// Last state: waits until the object list is empty and the object manager has gone before killing
// the task. Callers see the end through dmTopIsMgrGone.
void mgrEnd(GS_TASK_HEADER* header) {
    if (objListIsEmpty() && gmObjManagerHeader == nullptr)
        gsTaskKill(header);
}

// Two runs pass with nothing freed; the third frees the parts, the camera and the objects. mgrMain
// has set the counter to 0 and taken away the draw routines before this state begins.
void mgrWindDown(GS_TASK_HEADER* header) {
    DM_TOP_MGR* m = static_cast<DM_TOP_MGR*>(gsTaskGetWork(header));
    if (++m->counter < kWindDownRuns)
        return;
    freeParts(m);
    objCameraKill();
    objKillAll();
    gsTaskSetMain(mgrEnd, header);
}

void mgrMain(GS_TASK_HEADER* header) {
    DM_TOP_MGR* m = static_cast<DM_TOP_MGR*>(gsTaskGetWork(header));
    if (m->flags & DM_TOP_STOP) {
        // The objects stop drawing at once but stay alive until objKillAll in the wind-down.
        for (GM_OBJ_WORK* obj = gmObjSys.head; obj != nullptr; obj = obj->next)
            obj->drawProc = nullptr;
        m->counter = 0;
        gsTaskSetMain(mgrWindDown, header);
        return;
    }
    ++m->counter;
    // The two marks test for equality, so they fire only when the counter passes through them. The
    // done test uses >=, so it also holds after dmTopSkipOpening has moved the counter.
    if (m->counter == DM_TOP_FIRST_PARTS_FRAME)
        m->flags |= DM_TOP_SHOWN_AT_30;
    if (m->counter == DM_TOP_LOGO_FRAME)
        m->flags |= DM_TOP_SHOWN_AT_103;
    if (m->counter >= DM_TOP_DONE_FRAME)
        m->flags |= DM_TOP_OPENING_DONE;
    // The scroll moves before the objects use it for their instances, and only while its flag is
    // set.
    if (m->flags & DM_TOP_SCROLLING)
        dmTop.scroll = dmTopScrollStep(dmTop.scroll);
    recordLayers();
}

void mgrRelease(GS_TASK_HEADER* header) {
    // Clears the pointer only if it still names this task, so a newer manager would not be lost.
    if (dmTop.mgrTask == header)
        dmTop.mgrTask = nullptr;
}

// Pins the camera where the scene is seen from.
void cameraPin(OBJ_CAMERA_WORK* camera) { camera->pos = ZUS_VECTOR{0.0f, 5.0f, 160.0f}; }

// ---- build and flush ----

void buildMain(GS_TASK_HEADER* header) {
    // Runs each frame until both parts are finished. The order matters: the model builds are
    // stepped only once the opening's textures are ready.
    if (!dmScreenArcTexIsReady(&dmTop.files.opening) || !gmStageStepModelBuilds())
        return;
    gsTaskKill(header);
    dmTop.built = 1;
}

void buildRelease(GS_TASK_HEADER* header) {
    if (dmTop.buildTask == header)
        dmTop.buildTask = nullptr;
}

// Both releases advance on each run: the texture result is kept in a variable first, so a wait for
// the textures does not hold up the models. The sets are forgotten only when both are done.
void flushMain(GS_TASK_HEADER* header) {
    DM_TOP_FILES& f = dmTop.files;
    const int texturesFreed = dmScreenArcFree(&f.opening);
    if (!gmStageStepModelReleases() || !texturesFreed)
        return;
    f.setA = f.setB = nullptr;
    f.countA = f.countB = 0;
    gsTaskKill(header);
    dmTop.built = 0;
}

void flushRelease(GS_TASK_HEADER* header) {
    if (dmTop.flushTask == header)
        dmTop.flushTask = nullptr;
}

// A failed creation is logged and returned as null, so the caller's task pointer stays null.
GS_TASK_HEADER* topTask(const char* name, GS_TASK_PROC main, GS_TASK_PROC release,
                        uint32_t priority, size_t workSize) {
    GS_TASK_HEADER* task =
        gsTaskCreate(name, kGroup, main, release, 0, kPauseAlways, priority, workSize);
    if (task == nullptr)
        std::fprintf(stderr, "%s: no task; the title's backdrop stops here\n", name);
    return task;
}

}  // namespace

// The remainder keeps the sign of its left side, so a scroll counting down from 0 stays between
// -DM_TOP_SCROLL_PERIOD and 0 and begins again without a jump.
FX32 dmTopScrollStep(FX32 scroll) { return (scroll - DM_TOP_SCROLL_STEP) % DM_TOP_SCROLL_PERIOD; }

// Moves an instance that left one side by a whole period, so it comes back on the other. It wraps
// at most once each way, so x plus scroll must lie within one period of the range. The position is
// written even when the result is 0, not drawn.
int dmTopInstanceX(FX32 x, FX32 scroll, FX32* out) {
    x += scroll;
    if (x < -DM_TOP_WRAP_EDGE)
        x += DM_TOP_SCROLL_PERIOD;
    if (x > DM_TOP_WRAP_EDGE)
        x -= DM_TOP_SCROLL_PERIOD;
    *out = x;
    return x >= -DM_TOP_DRAW_EDGE && x <= DM_TOP_DRAW_EDGE ? 1 : 0;
}

void dmTopLoadFiles() {
    // Clears the pointers without freeing anything, so earlier files must have gone through
    // dmTopFreeFiles first.
    std::memset(&dmTop.files, 0, sizeof(dmTop.files));
    dmTop.files.opening.archive.name = DM_TOP_OPENING_FILE;
    // Has to follow the memset, which would leave 0 here instead of -1.
    dmTop.files.opening.tex.list.request = -1;
    GS_TASK_HEADER* list = dmLoadListCreate(&dmTop.loadList);
    if (list == nullptr) {
        std::fprintf(stderr, "dmTopLoadFiles: no load list; the title has no backdrop\n");
        return;
    }
    dmLoadListAdd(list, kFiles, 2);
    dmLoadListStart(list);
}

void dmTopBuildStart() {
    const float w = gsGameStatus.screenW;
    const float h = gsGameStatus.screenH;
    // Height goes in before width, and the casts drop the fraction: a height of 720 gives 215.8,
    // passed as 215.
    objSystemInit(static_cast<int16_t>(h * kViewScale), static_cast<int16_t>(w * kViewScale), w, w);
    objResTableCreate(kResSlots);
    kyAnim2DResetHighWater();
    // Empties the queue before the two builds below are added; buildMain then works through them.
    gmStageClearModelQueue();
    DM_TOP_FILES& f = dmTop.files;
    void* textures = f.farMembers[1];
    if (f.farMembers[0] != nullptr) {
        f.setA = gmStageQueueModelBuild(f.farMembers[0], textures, 0, 0, nullptr);
        // A build that was not accepted counts 0 models, so createObject refuses each record of
        // the set.
        f.countA = f.setA != nullptr ? gmStageArchiveCount(f.farMembers[0]) : 0;
    }
    if (f.farMembers[3] != nullptr) {
        // The extra option goes to set B alone, the set the lake is made from.
        f.setB = gmStageQueueModelBuild(f.farMembers[3], textures, 0, kSetBOption, nullptr);
        f.countB = f.setB != nullptr ? gmStageArchiveCount(f.farMembers[3]) : 0;
    }
    dmTop.built = 0;
    dmTop.buildTask = topTask("DM_TOP_BUILD", buildMain, buildRelease, 0x1000, 0);
}

void dmTopStart() {
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Three equal parts of about -0.577 make a direction of length 1.
    const float d = -1.0f / std::sqrt(3.0f);
    const float dir[3] = {d, d, d};
    objSetLight(0, white, 1.0f, dir);
    gmObjSys.env.lightMask = 1;
    for (float& a : gmObjSys.env.ambient)
        a = 0.8f;
    // If no camera can be made, the scene still starts and only the camera set-up is left out.
    if (objCameraCreate(0, ZUS_VECTOR{0.0f, 0.0f, 50.0f}, 0, 0x3000) >= 0) {
        objCameraSetRoutine(0, cameraPin);
        objCameraSetupProjection(0);
        if (OBJ_CAMERA_WORK* camera = objCameraGet(0))
            camera->fov = kFieldOfView;
        gmObjSys.camIndex = 0;
        gmObjSys.camMode = 0;
    }
    // The passes: set-up, layer-1 models, the copy and the lake, the
    // layer-3 models (which sample the copy), fog off.
    for (int key = 0; key <= 4; ++key)
        objSetLayerPlan(key, key, 1);
    // Comes last, because the objects it creates rely on the light, the camera and the layer plan
    // set above.
    dmTopMgrCreate();
}

void dmTopMgrCreate() {
    dmTop.mgrTask = topTask("DM_TOP_MGR", mgrMain, mgrRelease, 0x3000, sizeof(DM_TOP_MGR));
    DM_TOP_MGR* m = mgrWork();
    if (m == nullptr)
        return;
    createScene();
    // A part that cannot be created may stay null; the drawing and skipping loops test for that.
    for (int i = 0; i < DM_TOP_PARTS; ++i)
        m->parts[i] = dmScreenArcCreatePart(&dmTop.files.opening, i, 0.0f);
    m->flags |= DM_TOP_PARTS_CREATED | DM_TOP_SCROLLING;
    dmTop.scroll = 0;
}

// Jumps to the end of the opening. The counter goes straight to the done frame, so mgrMain's
// equality tests for the earlier marks can no longer be relied on; the shown flags are therefore
// set here directly.
void dmTopSkipOpening() {
    DM_TOP_MGR* m = mgrWork();
    if (m == nullptr)
        return;
    for (KY_ANIM2D_NODE* part : m->parts) {
        if (part != nullptr)
            kyAnim2DSetTime(part, static_cast<float>(DM_TOP_LOGO_FRAME));
    }
    m->flags |= DM_TOP_SHOWN_ALL | DM_TOP_OPENING_DONE;
    m->counter = DM_TOP_DONE_FRAME;
}

void dmTopSetMenuShown(int on) {
    if (DM_TOP_MGR* m = mgrWork()) {
        if (on)
            m->flags |= DM_TOP_MENU_HIDES;
        else
            m->flags &= ~DM_TOP_MENU_HIDES;
    }
}

// Also 0 without a manager, which keeps the title's start prompt hidden.
int dmTopIsOpeningDone() {
    const DM_TOP_MGR* m = mgrWork();
    return m != nullptr && (m->flags & DM_TOP_OPENING_DONE) ? 1 : 0;
}

// Draws and advances the parts in one go, so their speed follows the number of calls: one per
// frame is expected.
void dmTopDrawOpening() {
    DM_TOP_MGR* m = mgrWork();
    if (m == nullptr || !(m->flags & DM_TOP_PARTS_CREATED))
        return;
    for (int i = 0; i < DM_TOP_PARTS; ++i) {
        KY_ANIM2D_NODE* part = m->parts[i];
        // A part that is not shown is not advanced either, so its animation starts from where it
        // stood once it appears.
        if (part == nullptr || !(m->flags & dmTopShownBit(i)) || (m->flags & dmTopHiddenBit(i)))
            continue;
        KY_ANIM2D_COMPOSE* top = kyAnim2DComposePush();
        top->positionScaleX = top->positionScaleY = 1.0f;
        top->sizeScaleX = top->sizeScaleY = 1.0f;
        // Part 1 repeats: its time is set by hand and returns to DM_TOP_LOOP_FIRST after
        // DM_TOP_LOOP_LAST. The advance by 0 then only evaluates it.
        if (i == 1) {
            float t = part->time + 1.0f;
            if (t > DM_TOP_LOOP_LAST)
                t = DM_TOP_LOOP_FIRST;
            kyAnim2DSetTime(part, t);
            kyAnim2DAdvance(part, 0.0f);
        } else {
            kyAnim2DAdvance(part, 1.0f);
        }
        kyAnim2DQueueTree(part);
        kyAnim2DComposePop();
    }
}

// Only raises the flag. mgrMain acts on it at its next run and the wind-down takes several more,
// so the caller has to wait for dmTopIsMgrGone.
void dmTopStop() {
    if (DM_TOP_MGR* m = mgrWork())
        m->flags |= DM_TOP_STOP;
}

// Belongs after the manager has gone, since its objects draw models from these sets. It only
// queues the releases; flushMain carries them out and sets built back to 0.
void dmTopFlushStart() {
    DM_TOP_FILES& f = dmTop.files;
    dmScreenArcRelease(&f.opening);
    gmStageClearModelQueue();
    gmStageQueueModelRelease(f.setA, f.countA);
    gmStageQueueModelRelease(f.setB, f.countB);
    dmTop.flushTask = topTask("DM_TOP_FLUSH", flushMain, flushRelease, 0x1000, 0);
}

void dmTopFreeFiles() {
    DM_TOP_FILES& f = dmTop.files;
    // Freed through the draw side and not at once, as recorded drawing may still read the archive.
    if (f.farArchive != nullptr)
        kyDrawFreeLater(f.farArchive, kyHeapFree);
    // The opening's data went with its textures; a record never taken is freed here.
    dmScreenArcRelease(&f.opening);
    dmScreenArcFree(&f.opening);
    // The pointers are null from here on, so dmTopFilesGone answers 1 even while the delayed free
    // is still waiting.
    std::memset(&f, 0, sizeof(f));
}

// Also 1 before a manager was ever created.
int dmTopIsMgrGone() { return dmTop.mgrTask == nullptr ? 1 : 0; }

// Tells only that the load list has ended. A refused file counts as present too; what really
// arrived shows in the pointers of dmTop.files.
int dmTopFilesPresent() { return dmTop.loadList == nullptr ? 1 : 0; }

int dmTopFilesGone() {
    return dmTop.files.farArchive == nullptr && dmTop.files.opening.archive.data == nullptr ? 1 : 0;
}

// 1 from the end of buildMain until flushMain has released everything.
int dmTopIsBuilt() { return dmTop.built; }

DM_TOP_MGR* dmTopGetMgr() { return mgrWork(); }
