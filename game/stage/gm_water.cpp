// The water level, the task "GM WATER SURFACE" (its level moves and the
// frame's draw commands) and the build and release of the surface's draw
// record from the water archive.
#include "game/stage/gm_water.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gm_obj_model.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_load.h"
#include "game/stage/gm_stage_zone.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/morwell/source/library/ky_rtarget.h"
#include "library/morwell/source/library/ky_thread.h"

namespace {

// Keeps a water level for the game and, on water-zone stages, draws it as two scrolling strips
// with a distortion over a copy of the frame. Control runs in order: holder init, archive stored,
// gmWaterBuildStart, then gmWaterBuildStep until it returns 1; gmWaterSurfaceMain draws nothing
// until the record reaches phase 2. The setters only change the task's work, and the task
// publishes the result in gmMainWork.waterLevel. Teardown repeats gmWaterReleaseStep until it
// returns 1, and only then frees the archive. The build, the release and the task share one static
// draw record through gmWaterDraw.
const char kWaterVs[] =
#include "shaders/gm_water_vs.glsl.inc"
    ;
const char kWaterPs[] =
#include "shaders/gm_water_ps.glsl.inc"
    ;

constexpr uint16_t kPriority = 0x200A;
constexpr int kGroup = 5;  // group mask 32
constexpr int kWaterZone = 2;
constexpr float kScrollSpeed = 0.001f;
constexpr float kTileWidth = 280.0f;
constexpr float kFrontDepth = 224.0f;
constexpr float kBackDepth = -272.0f;
constexpr uint32_t kFrontLayer = 4;
constexpr uint32_t kBackLayer = 9;
constexpr uint32_t kResetLayer = 8;
constexpr int kOrtho = 1;
// The strips are placed by their own matrix: no object transform, and the
// material frame the task keeps.
constexpr uint32_t kStripDisp = GM_DISP_NO_FACING | GM_DISP_NO_OWN_SCALE | GM_DISP_NO_WORLD_SCALE |
                                GM_DISP_NO_GLOBAL_SCALE | GM_DISP_MATRIX_A | GM_DISP_HOLD |
                                GM_DISP_LOOP;

GM_WATER_MODEL_HOLDER modelHolder = {};
GM_WATER_DRAW drawRecord = {};
// Entry 0 of the draw record uses the first model for the front strip, entry 1 the second for the
// back strip.
GM_OBJ_MODEL stripModels[2] = {};
// Requests of the build: the shader pair and the two textures.
int32_t buildRequests[3] = {-1, -1, -1};

// A stage id outside the table counts as zone 0, so the water code stays idle there; ids 8 to 11
// give the water zone.
int32_t zoneKind() {
    const int32_t s = gsGameStatus.stageId;
    return s >= 0 && s < GM_STAGE_COUNT ? gmStageZoneKind[s] : 0;
}

bool waterZone() { return zoneKind() == kWaterZone; }

// Both step functions test this before doing anything and return 0 while the draw request queue is
// too full, so the caller has to keep calling them.
bool overBudget() { return kyDrawReqBacklog() >= GM_WATER_REQUEST_LIMIT; }

// Uses floor rather than a cast so that negative values wrap upwards too: -0.001 becomes 0.999.
// The V scroll needs this because its speed is negative.
float wrapUnit(float v) { return v - std::floor(v); }

// Member data of the water archive with its size, or null.
void* member(int32_t index, uint32_t* size) {
    *size = 0;
    if (gmWaterModelHolder == nullptr || gmWaterModelHolder->archive == nullptr)
        return nullptr;
    KY_ARC_ENTRY* entry = nullptr;
    void* data = kyArcGetByIndex(gmWaterModelHolder->archive, index, &entry);
    if (data != nullptr && entry != nullptr)
        *size = entry->size;
    return data;
}

// Passes the address of the texture pointer, so the request fills it in later and the record
// holding it must outlive the request. Returns -1 for a missing member, which requestDone counts
// as finished; the build then goes on with a null texture.
int32_t requestTexture(IDirect3DTexture9** out, int32_t index) {
    uint32_t size = 0;
    void* data = member(index, &size);
    if (data == nullptr) {
        // Without an archive (missing or refused, and named then) there is
        // nothing more to say.
        if (gmWaterModelHolder != nullptr && gmWaterModelHolder->archive != nullptr)
            std::fprintf(stderr,
                         "gmWaterBuildStep: the water archive has no member %d; "
                         "the distortion draws without it\n",
                         index);
        return -1;
    }
    const uintptr_t words[KY_DRAW_REQ_WORDS] = {reinterpret_cast<uintptr_t>(out),
                                                reinterpret_cast<uintptr_t>(data), size};
    return kyDrawRequest(KY_REQ_CREATE_TEXTURE_FROM_FILE, words);
}

// Takes the archive pointer from the holder as it is now, so the archive must already be stored;
// otherwise both strips are skipped in the build. Setting gmWaterDraw at the end is what lets the
// build and release steps do any work.
void initDrawRecord() {
    GM_WATER_DRAW& d = drawRecord;
    std::memset(&d, 0, sizeof(d));
    std::memset(stripModels, 0, sizeof(stripModels));
    d.archive = gmWaterModelHolder != nullptr ? gmWaterModelHolder->archive : nullptr;
    d.request = -1;
    d.models = stripModels;
    d.entries[0].model = &stripModels[0];
    d.entries[1].model = &stripModels[1];
    d.speedU = kScrollSpeed;
    d.speedV = -kScrollSpeed;
    d.repeatU = 1.0f;
    d.repeatV = 1.0f;
    // (0.65, 1.0, 0.75) with alpha 1.
    d.colour = 0xFFA5FFBFu;
    d.tileWidth = kTileWidth;
    d.inverseScale = 1.0f;
    for (int32_t& r : buildRequests)
        r = -1;
    gmWaterDraw = &d;
}

// A negative handle means nothing was requested, so waiting on it would never end; it counts as
// done.
bool requestDone(int32_t r) { return r < 0 || kyDrawReqIsDone(r); }

// The entry's material motion: loop range, frame at its start.
void attachMotion(GM_WATER_ENTRY& e, int32_t matMember) {
    GM_OBJ_MODEL* model = e.model;
    objModelLoadMatMotion(gmWaterDraw->archive, model, 0, nullptr, nullptr, matMember, 64, 16);
    objSetModelMatMotion(model, 0);
    e.motion = model->motion;
    if (e.motion != nullptr)
        kyMotionGetMaterialFrameRange(e.motion, &e.loopStart, &e.loopEnd);
    e.frame = e.loopStart;
}

void advanceEntry(GM_WATER_ENTRY& e, float step) {
    e.frame += step;
    const float span = e.loopEnd - e.loopStart;
    // An empty range must leave here, because subtracting a span of zero below would loop forever.
    if (span <= 0.0f) {
        e.frame = e.loopStart;
        return;
    }
    // The end frame itself wraps to the start. With a range of 0 to 60, frame 59.5 plus a step of
    // 1 gives 60.5, which becomes 0.5; a step longer than the range is taken off in several
    // rounds.
    while (e.frame >= e.loopEnd)
        e.frame -= span;
}

GM_WATER_WORK* workOf(GS_TASK_HEADER* header) {
    return header != nullptr ? static_cast<GM_WATER_WORK*>(gsTaskGetWork(header)) : nullptr;
}

// ---- the frame's commands ----

void drawStrip(const GM_WATER_ENTRY& e, float depth, uint32_t layer, const OBJ_CAMERA_WORK& cam) {
    // A strip whose model failed to load, or whose device object was dropped by gmWaterReleaseNow,
    // is skipped here while the rest of the frame goes on.
    GM_OBJ_MODEL* model = e.model;
    if (model == nullptr || !(model->flags & GM_MODEL_READY) || model->zuObj == nullptr)
        return;
    const GM_WATER_DRAW& d = *gmWaterDraw;
    const float scale = d.inverseScale;
    const float w = d.tileWidth * scale;
    // Snaps to whole tiles so the strip stays fixed in the world as the camera moves. The camera
    // is 0.5 to 1.5 tile widths right of x0: at x 1000 and scale 1, 1000 / 280 - 0.5 is 3.07, so
    // the tiles go to 840 and 1120.
    const float x0 = std::floor(cam.pos.x / w - 0.5f) * w;
    // The line is relative to the camera, so adding the camera height back gives the world height,
    // which is minus the level unless the line was clamped.
    const float y = d.line + cam.pos.y;
    model->layerKey = layer;
    // The model's material frame counts from the start of the loop, while the entry's frame is
    // absolute.
    model->matFrame = e.frame - e.loopStart;
    for (int i = 0; i < 2; ++i) {
        zuMakeUnitMatrix(&model->matA);
        zuTranslateMatrix(&model->matA, &model->matA, x0 + static_cast<float>(i) * w, y, depth);
        // The tile spacing already includes this scale, so the two tiles still meet when the
        // camera zooms.
        zuScaleMatrix(&model->matA, &model->matA, scale, scale, 1.0f);
        uint32_t disp = kStripDisp;
        objDrawModel(nullptr, model, nullptr, nullptr, &disp);
    }
}

void distortionCommand(void* args) {
    gmWaterDistortionDraw(*static_cast<const GM_WATER_DISTORT*>(args));
}

}  // namespace

GM_WATER_TASK_HOLDER gmWaterTaskHolder = {};
GM_WATER_DRAW* gmWaterDraw = nullptr;
GM_WATER_MODEL_HOLDER* gmWaterModelHolder = nullptr;

uint16_t gmWaterGetLevel() { return gmMainWork.waterLevel; }
void gmWaterSetLevel(uint16_t level) { gmMainWork.waterLevel = level; }

// Resets the level on every stage, so a stage outside the water zone does not keep the level of an
// earlier one. The holder is cleared without killing its task, so an earlier surface task must be
// killed first.
void gmWaterSurfaceInit() {
    gmMainWork.waterLevel = GM_WATER_NONE;
    if (!waterZone())
        return;
    gmWaterTaskHolder = GM_WATER_TASK_HOLDER{};
    gmWaterSurfaceCreate();
}

void gmWaterSurfaceCreate() {
    GS_TASK_HEADER* header = gsTaskCreate("GM WATER SURFACE", kGroup, gmWaterSurfaceMain, nullptr,
                                          0, 0, kPriority, sizeof(GM_WATER_WORK));
    if (header == nullptr) {
        std::fprintf(stderr, "gmWaterSurfaceCreate: no task for GM WATER SURFACE\n");
        return;
    }
    GM_WATER_WORK* w = workOf(header);
    w->current = static_cast<float>(gmMainWork.waterLevel);
    // With no move pending, the first unfrozen frame takes this target as the level, and it stays
    // there until gmWaterSurfaceSetLevel or gmWaterSurfaceMoveLevel changes it.
    w->target = 65535.0f;
    w->moveFrames = 0;
    w->framesDone = 0;
    w->visible = 1;
    w->backDrawn = 1;
    gmWaterTaskHolder.task = header;
}

// Ends only the task and forgets the frame copy; the draw record and its device objects remain
// until gmWaterReleaseStep.
void gmWaterSurfaceKill() {
    if (gmWaterTaskHolder.task != nullptr)
        gsTaskKill(gmWaterTaskHolder.task);
    gmWaterTaskHolder = GM_WATER_TASK_HOLDER{};
}

void gmWaterSurfaceStop() { gmWaterSurfaceKill(); }

GM_WATER_WORK* gmWaterSurfaceGetWork() { return workOf(gmWaterTaskHolder.task); }

// Shifts the target but leaves the move counters alone. During a move the remaining frames absorb
// the change; without one the level jumps on the next unfrozen frame, so a target of 500 and a
// delta of -20 gives 480.
void gmWaterSurfaceMoveLevel(float delta) {
    GM_WATER_WORK* w = gmWaterSurfaceGetWork();
    if (!waterZone() || w == nullptr)
        return;
    w->target += delta;
    w->current = static_cast<float>(gmMainWork.waterLevel);
}

// Starts a new move from the published level, replacing any move under way. With moveFrames 0 the
// level is reached on the next unfrozen frame.
void gmWaterSurfaceSetLevel(uint16_t moveFrames, uint16_t target) {
    GM_WATER_WORK* w = gmWaterSurfaceGetWork();
    if (!waterZone() || w == nullptr)
        return;
    w->moveFrames = moveFrames;
    w->framesDone = 0;
    w->target = static_cast<float>(target);
    w->current = static_cast<float>(gmMainWork.waterLevel);
}

// While hidden, the published level is GM_WATER_NONE, but the task still carries on its level
// move, so showing the surface again picks up the moved level.
void gmWaterSurfaceSetVisible(int32_t flag) {
    GM_WATER_WORK* w = gmWaterSurfaceGetWork();
    if (waterZone() && w != nullptr)
        w->visible = flag;
}

// Affects the back strip alone; the frame capture, the distortion and the front strip are still
// queued.
void gmWaterSurfaceSetBackDrawn(int32_t flag) {
    GM_WATER_WORK* w = gmWaterSurfaceGetWork();
    if (waterZone() && w != nullptr)
        w->backDrawn = flag;
}

void gmWaterSurfaceMain(GS_TASK_HEADER* header) {
    GM_WATER_WORK* w = workOf(header);
    if (w == nullptr)
        return;
    // 1. The level.
    if (!(gmObjSys.flags & GM_SYS_FROZEN)) {
        // Frames left in the move. Each frame covers an equal share of what remains: from 100 to
        // 200 in 4 frames the steps are 100 / 4, 75 / 3, 50 / 2 and 25 / 1, giving 125, 150, 175
        // and 200.
        const int32_t r = w->moveFrames - w->framesDone;
        if (r == 0) {
            w->current = w->target;
        } else {
            w->current += (w->target - w->current) / static_cast<float>(r);
            if (static_cast<int32_t>(std::fabs(w->current - w->target)) >= 1) {
                ++w->framesDone;
            } else {
                // Less than one unit from the target the move ends early; with both counters at 0,
                // the next frame sets the level exactly to the target.
                w->moveFrames = 0;
                w->framesDone = 0;
            }
        }
    }
    if (w->visible == 0) {
        gmMainWork.waterLevel = GM_WATER_NONE;
        return;
    }
    gmMainWork.waterLevel = static_cast<uint16_t>(static_cast<int32_t>(w->current));

    // 2. The water line on screen.
    OBJ_CAMERA_WORK* cam = objCameraGet(0);
    if (cam == nullptr)
        return;
    const float viewH = cam->orthoTop - cam->orthoBottom;
    // Levels count downwards while world heights count upwards, hence the minus sign. The result
    // is the line's height above the view centre: level 1000 with the camera at -900 gives -100.
    float e = -w->current - cam->pos.y;
    // More than 32 units below the bottom edge nothing is drawn and the scroll and strip motions
    // pause. With a view height of 224 the limit is -144. Clearing frameCopy shows that this frame
    // has no copy.
    if (e < -(viewH / 2.0f) - 32.0f) {
        gmWaterTaskHolder.frameCopy = nullptr;
        return;
    }
    bool underAll = false;
    // The top edge is at half the view height, so a line at 0.8 is well above it and the whole
    // view is under water. Both strips are then left out and only the distortion remains.
    if (e > 0.8f * viewH) {
        e = 0.8f * viewH;
        underAll = true;
    }
    GM_WATER_DRAW* d = gmWaterDraw;
    if (d == nullptr || d->phase < 2)
        return;

    // 3. The draw record.
    const float step = kyFrameGetSpeedFactor();
    d->roll = cam->roll;
    d->cameraX = cam->pos.x;
    d->cameraY = cam->pos.y;
    d->line = e;
    // The guard avoids dividing by a zero camera scale.
    d->inverseScale = cam->orthoScale != 0.0f ? 1.0f / cam->orthoScale : 1.0f;
    d->scrollU = wrapUnit(d->scrollU + step * d->speedU);
    d->scrollV = wrapUnit(d->scrollV + step * d->speedV);
    // The camera term ties the pattern to the world as the view scrolls sideways. With repeatU 1,
    // one full cycle takes 150 * 1.15 = 172.5 units, so a camera at 345 adds two whole cycles and
    // leaves just the scroll.
    d->stripU = wrapUnit(d->cameraX * d->repeatU * 0.006666667f / 1.15f + d->scrollU);
    d->stripV = d->scrollV;
    advanceEntry(d->entries[0], step);
    advanceEntry(d->entries[1], step);

    // 4. The distortion parameters of this frame.
    GM_WATER_DISTORT& p = d->distort;
    p.line = e;
    p.roll = d->roll;
    p.offsetU = d->stripU;
    p.offsetV = d->stripV;
    p.colour = d->colour;
    p.frameCopy = gmWaterCopyTarget();
    p.offsetTexture = d->offsetTexture;
    p.grayTexture = d->grayTexture;
    p.vs = d->vs;
    p.ps = d->ps;
    p.viewH = viewH;

    // 5. The back strip and the frame capture.
    objPushViewForCamera(kOrtho, kBackLayer, 0);
    if (w->backDrawn && !underAll)
        drawStrip(d->entries[1], kBackDepth, kBackLayer, *cam);
    // Queued on the back strip's layer and after it, even when that strip is left out, since the
    // distortion needs the copy in either case.
    objDrawPushCallback(0, gmWaterCaptureFrame, nullptr, kBackLayer);
    gmWaterTaskHolder.frameCopy = p.frameCopy;

    // 6. The distortion, the front strip, the render-state reset.
    objPushViewForCamera(kOrtho, kFrontLayer, 0);
    objDrawPushCallback(sizeof(p), distortionCommand, &p, kFrontLayer);
    if (!underAll)
        drawStrip(d->entries[0], kFrontDepth, kFrontLayer, *cam);
    objDrawPushCallback(0, gmWaterRenderStateReset, nullptr, kResetLayer);
}

// ---- the model archive, build and release ----

void gmWaterModelHolderInit() {
    std::memset(&modelHolder, 0, sizeof(modelHolder));
    gmWaterModelHolder = &modelHolder;
}

void gmWaterBuildStart() {
    if (!waterZone())
        return;
    initDrawRecord();
}

// Returns 0 while there is more to do and 1 when finished, or at once when there is nothing to
// build. Phase 0 issues the requests, phase 1 waits for them, and phase 2 lets the task draw.
int gmWaterBuildStep() {
    GM_WATER_DRAW* d = gmWaterDraw;
    if (!waterZone() || d == nullptr)
        return 1;
    if (overBudget())
        return 0;
    if (d->phase == 0) {
        // The lengths leave out the closing zero of each source. The last two words are the
        // addresses of the shader pointers in the record, filled in when the request runs.
        const uintptr_t words[KY_DRAW_REQ_WORDS] = {
            reinterpret_cast<uintptr_t>(kWaterVs), sizeof(kWaterVs) - 1,
            reinterpret_cast<uintptr_t>(kWaterPs), sizeof(kWaterPs) - 1,
            reinterpret_cast<uintptr_t>(&d->vs),   reinterpret_cast<uintptr_t>(&d->ps)};
        buildRequests[0] = kyDrawRequest(KY_REQ_COMPILE_SHADER, words);
        buildRequests[1] = requestTexture(&d->offsetTexture, 4);
        buildRequests[2] = requestTexture(&d->grayTexture, 5);
        for (int i = 0; i < 2; ++i) {
            // The archive holds the models in members 0 and 1, their material motions in 2 and 3
            // and the textures in 4 and 5. A strip without a model member is left unset and draws
            // nothing.
            if (d->archive != nullptr && gmStageArchiveCount(d->archive) > i) {
                KY_ARC_REPORT_NAME name(gmStageFileName(d->archive), i);
                objModelSetup(&stripModels[i], i, d->archive, nullptr, 0, 0);
            }
        }
        d->phase = 1;
        return 0;
    }
    if (d->phase == 1) {
        // A strip whose model never started draws nothing.
        for (GM_OBJ_MODEL& m : stripModels)
            if (!gmStageModelRecordReady(&m))
                return 0;
        for (int32_t r : buildRequests)
            if (!requestDone(r))
                return 0;
        for (int i = 0; i < 2; ++i)
            if (stripModels[i].flags & GM_MODEL_READY)
                attachMotion(d->entries[i], 2 + i);
        // Set last, because gmWaterSurfaceMain starts to use the entries and textures as soon as
        // it sees phase 2.
        d->phase = 2;
        if (gmWaterModelHolder != nullptr)
            gmWaterModelHolder->built = 1;
    }
    return 1;
}

// Works in two stages across calls, returning 0 until everything is gone. The surface task should
// be stopped first, since it checks the phase and not the releasing flag.
int gmWaterReleaseStep() {
    GM_WATER_DRAW* d = gmWaterDraw;
    if (!waterZone() || d == nullptr)
        return 1;
    if (overBudget())
        return 0;
    if (!d->releasing) {
        // The build requests write into the record, so it must not be torn down or cleared while
        // one is still pending.
        for (int32_t r : buildRequests)
            if (!requestDone(r))
                return 0;
        for (GM_OBJ_MODEL& m : stripModels)
            gmStageModelRecordRelease(&m);
        const uintptr_t shaders[KY_DRAW_REQ_WORDS] = {reinterpret_cast<uintptr_t>(d->vs),
                                                      reinterpret_cast<uintptr_t>(d->ps)};
        kyDrawRequest(KY_REQ_RELEASE_SHADER, shaders);
        const uintptr_t offset[KY_DRAW_REQ_WORDS] = {reinterpret_cast<uintptr_t>(d->offsetTexture)};
        kyDrawRequest(KY_REQ_RELEASE_ONE, offset);
        const uintptr_t gray[KY_DRAW_REQ_WORDS] = {reinterpret_cast<uintptr_t>(d->grayTexture)};
        // Only this last request's handle is kept, and the second stage waits on it.
        d->request = kyDrawRequest(KY_REQ_RELEASE_ONE, gray);
        // The release words hold the pointer values, not the addresses of these fields, so the
        // fields can be cleared right away.
        d->vs = nullptr;
        d->ps = nullptr;
        d->offsetTexture = nullptr;
        d->grayTexture = nullptr;
        d->releasing = 1;
        return 0;
    }
    if (!requestDone(d->request))
        return 0;
    // A model that is not finished ends the step, and the next call starts again from the first
    // one. Motions are freed only after both models are released.
    for (GM_OBJ_MODEL& m : stripModels)
        if (!objModelRelease(&m))
            return 0;
    for (GM_OBJ_MODEL& m : stripModels)
        objModelFreeMotions(&m);
    std::memset(stripModels, 0, sizeof(stripModels));
    std::memset(d, 0, sizeof(*d));
    // From here on, further build or release steps return 1 at once and the task returns before
    // drawing.
    gmWaterDraw = nullptr;
    gmWaterTaskHolder.frameCopy = nullptr;
    if (gmWaterModelHolder != nullptr)
        gmWaterModelHolder->built = 0;
    return 1;
}

// Call it after gmWaterReleaseStep has returned 1, because the draw record keeps its own pointer
// to this archive.
void gmWaterFreeModelArchive() {
    if (gmWaterModelHolder == nullptr)
        return;
    gmStageFreeHolderArchive(&gmWaterModelHolder->archive, &gmWaterModelHolder->archiveSize);
    gmWaterModelHolder = nullptr;
}

// Builds the same shader pair directly into the caller's pointers, without the request queue that
// gmWaterBuildStep goes through.
void gmWaterCreateShadersNow(IDirect3DVertexShader9** vs, IDirect3DPixelShader9** ps) {
    kyDrawCreateShaderPair(kWaterVs, "main_VS", kWaterPs, "main_PS", vs, ps, "gmWaterSurface");
}

// Drops the device objects at once instead of through requests. Each pointer is set to null, so a
// second call does not release it twice and drawStrip skips the models. The draw record, its phase
// and the motions stay as they are.
void gmWaterReleaseNow() {
    for (GM_OBJ_MODEL& m : stripModels) {
        gmStageReleaseDeviceNow(m.zuObj, m.texList);
        m.zuObj = nullptr;
        m.texList = nullptr;
    }
    if (gmWaterDraw != nullptr) {
        GM_WATER_DRAW& d = *gmWaterDraw;
        kyDrawReleaseShaderPair(&d.vs, &d.ps);
        for (IDirect3DTexture9** t : {&d.offsetTexture, &d.grayTexture}) {
            if (*t != nullptr)
                (*t)->Release();
            *t = nullptr;
        }
    }
    gmWaterReleaseCopyNow();
}
