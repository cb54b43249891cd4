// The final boss's data and its spawner: the build and flush of the boss
// data, the final zone's light, the start and link of body and marker, the
// spawner's ten steps from the arena entry to the act clear, the edge
// scroller and white-out of the ending, the camera zoom of the fight, the
// vibrations and the player's camera offsets.
#include "game/enemy/gm_boss_final.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "game/enemy/gm_boss.h"
#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_scroll_area.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gm_res_slot.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_evt.h"
#include "game/stage/gm_fix.h"
#include "game/stage/gm_map.h"
#include "game/stage/gm_pad_vib.h"
#include "game/stage/gm_play_hooks.h"
#include "game/stage/gm_sound_stage.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/core/gs_task.h"
#include "game/system/core/ur_fade.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_app.h"
#include "library/zu/zu_matrix.h"

// Builds the boss's models and drives its fight from one hidden spawner object. The build is
// queued, so the spawner polls the model set until it is ready, then makes body and marker, links
// them and waits for the link to stand. From there it runs one step routine a frame, each
// replacing itself with the next once its signal bit in spawnFlag is set or stepTimer has run out.
// Other objects report through gmBossFinalSpawnerSignal, and the white-out reports back the same
// way by setting a bit. The camera zoom runs after the step in each frame.
GM_OBJ_MODEL* gmBossFinalModelSet = nullptr;
int32_t gmBossFinalModelCount = 0;

namespace {

constexpr FX32 kPx = 4096;
constexpr int32_t kFinalStage = 16;
constexpr int32_t kBossRow = 4;
constexpr uint32_t kModelOptionB = 4;

// Slot and member, in the order the slots are filled.
struct SlotMember {
    int32_t slot;
    int32_t member;
};
// gmBossFinalFlush releases the slot numbers from FLOOR2_MAT down to BODY_MOTION rather than
// reading this table, so a slot added here must have a number within that range to be released.
constexpr SlotMember kSlots[] = {
    {GM_BOSS_FINAL_SLOT_BODY_MOTION, 2}, {GM_BOSS_FINAL_SLOT_PILOT_MOTION, 4},
    {GM_BOSS_FINAL_SLOT_HAND_MOTION, 8}, {GM_BOSS_FINAL_SLOT_COVER_MAT, 3},
    {GM_BOSS_FINAL_SLOT_FLOOR0_MAT, 5},  {GM_BOSS_FINAL_SLOT_FLOOR1_MAT, 6},
    {GM_BOSS_FINAL_SLOT_FLOOR2_MAT, 7},
};

// The ending's emitters: kind, interval, sound rate, range y.
constexpr int32_t kEmitterKind[2] = {0, 2};
constexpr int32_t kEmitterInterval[2] = {5, 15};
constexpr float kEmitterRate = 0.25f;
constexpr int32_t kEmitterRangeY[2] = {96, 128};
constexpr int32_t kEmitterExtraX[2] = {0, -32};  // of the start offset
constexpr int32_t kEmitterStopX[2] = {-8, -40};  // of the drift's end
constexpr FX32 kDrift = 8 * kPx;

constexpr float kWhiteFrames = 300.0f;
constexpr uint16_t kWhitePriority = 0xEFFF;
constexpr int32_t kWhiteLayer = 6;

constexpr FX32 kScrollerStart = kPx;  // 1 pixel
// Added to the step each frame: 204 / 4096 is about 0.05 pixel, so the limit moves out faster and
// faster.
constexpr FX32 kScrollerGrowth = 204;
constexpr uint8_t kPlainGroup = 3;
constexpr uint16_t kPlainPriority = 0x1A00;
constexpr uint16_t kPlainClass = 5;
constexpr FX32 kPlainGravity = 672;
constexpr FX32 kPlainFallLimit = 61440;

constexpr float kZoomMin = 0.7f;
constexpr float kZoomStep = 0.008f;
constexpr FX32 kZoomAbove = 100 * kPx;
constexpr float kZoomDistance = 200.0f;

// A plain cast with no check of the object's kind; the caller must know that it holds a spawner.
GM_BOSS_FINAL_SPAWNER_WORK* spawnerOf(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_BOSS_FINAL_SPAWNER_WORK*>(obj);
}
GM_BOSS_FINAL_BODY_WORK* bodyOf(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_BOSS_FINAL_BODY_WORK*>(obj);
}

GM_OBJ_WORK* player() { return gmMainWork.player; }
GM_PLY_WORK* playerWork() { return reinterpret_cast<GM_PLY_WORK*>(gmMainWork.player); }

void* bossArchive() {
    void* archive = gmStageFiles.bossArchive;
    if (archive == nullptr || !objResCheckArchive(archive, gmStageFiles.bossArchiveSize))
        return nullptr;
    return archive;
}

// The count is tested before the loop so that no index passes the end of the set. One model that
// is not ready makes the whole set unusable, because the build fills it over several frames.
bool setUsable() {
    if (gmBossFinalModelSet == nullptr || gmBossFinalModelCount < GM_BOSS_FINAL_MODELS)
        return false;
    for (int32_t i = 0; i < GM_BOSS_FINAL_MODELS; ++i)
        if (!(gmBossFinalModelSet[i].flags & GM_MODEL_READY))
            return false;
    return true;
}

float viewWidthPx() { return static_cast<float>(gmObjSys.viewW); }
FX32 pxToFx(float px) { return static_cast<FX32>(px * static_cast<float>(kPx)); }

// ---- the ending's objects ----

// The edge scroller: the right stage limit moves out to the map's width.
struct EdgeScroller {
    // Must stay the first member: the object pointer is cast to the whole struct and back.
    GM_OBJ_WORK obj;
    GM_MAP_EVENT_REC limit;  // right-limit area at the scroller's target
    FX32 step;
};

void edgeScrollerMain(GM_OBJ_WORK* obj) {
    auto* s = reinterpret_cast<EdgeScroller*>(obj);
    // Grown before use. The steps are 4096, 4300, 4504 and so on, each added to the right limit as
    // it stands in that frame.
    s->step += kScrollerGrowth;
    const int32_t width = gmMainWork.mapColl.width * 64;
    FX32 target = gmMainWork.mapColl.right * kPx + s->step;
    bool reached = false;
    // The last target is cut to the map's full width and still applied below, before the object is
    // marked dead, so the limit ends exactly on the map's edge.
    if (target >= width * kPx) {
        target = width * kPx;
        reached = true;
    }
    gmGmkScrollAreaApply(&s->limit, target, 0);
    if (reached)
        obj->objFlags |= GM_OBJ_DEAD;
}

void edgeScrollerCreate() {
    GM_OBJ_WORK* obj = objCreate(kPlainGroup, kPlainPriority, 0, sizeof(EdgeScroller));
    if (obj == nullptr) {
        std::fprintf(stderr, "gmBossFinal: no task for the edge scroller; the limit stays\n");
        return;
    }
    auto* s = reinterpret_cast<EdgeScroller*>(obj);
    // It has no place of its own: at (0, 0) the view's range check would end
    // it at once, far from the arena, and the right limit would stay.
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    obj->category = kPlainClass;
    obj->gravity = kPlainGravity;
    obj->fallLimit = kPlainFallLimit;
    obj->drawProc = objDrawStandard;
    s->limit = GM_MAP_EVENT_REC{};
    s->limit.flags = 0x4;  // the right limit
    // One growth less than the first step, because edgeScrollerMain adds the growth before it uses
    // the value.
    s->step = kScrollerStart - kScrollerGrowth;
    obj->stateProc = edgeScrollerMain;
}

// The white-out: a fade to opaque white that ends the alarm and the HUD,
// then reports its end on its next frame.
struct WhiteOut {
    // Must stay the first member, as the fade object is cast to this struct; the creator asks for
    // sizeof(WhiteOut) to make room for the pointer behind it.
    GM_OBJ_FADE_WORK fade;
    GM_OBJ_WORK* spawner;
};

void whiteOutDone(GM_OBJ_WORK* obj) {
    auto* w = reinterpret_cast<WhiteOut*>(obj);
    // The spawner may have gone during the fade, so it is looked up in the object list before its
    // flags are touched.
    if (gmBossFinalIsLive(w->spawner))
        spawnerOf(w->spawner)->spawnFlag |= GM_BOSS_FINAL_SPAWN_WHITE_DONE;
    w->fade.fade.layer = 0;
    // With no state routine left, the report is made once; the object itself is not marked dead
    // here.
    obj->stateProc = nullptr;
}

void whiteOutMain(GM_OBJ_WORK* obj) {
    auto* w = reinterpret_cast<WhiteOut*>(obj);
    if (w->fade.fade.elapsed < w->fade.fade.length)
        return;
    if (gmBossFinalIsLive(w->spawner))
        spawnerOf(w->spawner)->spawnFlag &= ~GM_BOSS_FINAL_SPAWN_ALARM;
    gmFixHide();
    obj->stateProc = whiteOutDone;
}

// ---- spawner steps ----

bool countDown(GM_BOSS_FINAL_SPAWNER_WORK* s) {
    // Returns true on the Nth call for a timer of N, and on each call after that, since the value
    // stops at zero. A timer of 0 is up at once.
    if (s->stepTimer > 0)
        s->stepTimer -= 1;
    return s->stepTimer <= 0;
}

void runEmitters(GM_BOSS_FINAL_SPAWNER_WORK* s) {
    const float view = viewWidthPx();
    for (int i = 0; i < 2; ++i) {
        GM_BOSS_FINAL_EMITTER& e = s->endEmitter[i];
        // Worked out again each frame from the current view width. For a view of 480 pixels the
        // first emitter starts at -600 and stops at -128, the second goes from -632 to -160; at 8
        // pixels a frame both arrive after 59 runs.
        const FX32 stop = pxToFx(-0.25f * view + static_cast<float>(kEmitterStopX[i]));
        if (e.ofsX < stop)
            e.ofsX = e.ofsX + kDrift > stop ? stop : e.ofsX + kDrift;
        gmBossFinalEmitterRun(&e);
    }
}

void stepEnd(GM_BOSS_FINAL_SPAWNER_WORK* s) {
    if (!countDown(s))
        return;
    gmMainWork.flags |= GM_MAIN_ACT_CLEARED;
    // No step follows: from here spawnerMain only keeps the zoom up to date.
    s->spawnerStep = nullptr;
}

void stepActClear(GM_BOSS_FINAL_SPAWNER_WORK* s) {
    // The emitters are run from this step and the one before, so the effects go on behind the fade
    // until the white-out reports its end.
    runEmitters(s);
    if (!(s->spawnFlag & GM_BOSS_FINAL_SPAWN_WHITE_DONE))
        return;
    gmBossFinalVibStop();
    s->stepTimer = 60;
    s->spawnerStep = stepEnd;
}

void stepWhiteOut(GM_BOSS_FINAL_SPAWNER_WORK* s) {
    runEmitters(s);
    // The timer stays at zero once it is up, so a failed create is tried again on the next frame
    // without a second wait of 240 frames.
    if (!countDown(s))
        return;
    s->whiteOut = gmBossFinalWhiteOutCreate(s);
    if (s->whiteOut == nullptr) {
        // Without it the act would never clear: try again next frame.
        std::fprintf(stderr, "gmBossFinal: no task for the white-out; trying again\n");
        return;
    }
    s->spawnerStep = stepActClear;
}

void stepEndingEffects(GM_BOSS_FINAL_SPAWNER_WORK* s) {
    if (!(s->spawnFlag & GM_BOSS_FINAL_SPAWN_FALLEN))
        return;
    const float view = viewWidthPx();
    // Both start one and a quarter view widths to the left of the player's position; runEmitters
    // then moves the offsets to the right.
    for (int i = 0; i < 2; ++i)
        gmBossFinalEmitterSet(&s->endEmitter[i], player(), kEmitterKind[i], kEmitterInterval[i],
                              kEmitterInterval[i], kEmitterRate,
                              pxToFx(-1.25f * view + static_cast<float>(kEmitterExtraX[i])), 0,
                              pxToFx(0.5f * view), kEmitterRangeY[i] * kPx);
    s->stepTimer = 240;
    s->spawnerStep = stepWhiteOut;
}

void stepWalkOff(GM_BOSS_FINAL_SPAWNER_WORK* s) {
    // Counted before the ground test, so the wait runs down while the player is in the air.
    // Whichever comes first ends it: the player on the ground, or 120 frames. With no player only
    // the time can end it.
    const bool timeUp = countDown(s);
    GM_OBJ_WORK* p = player();
    const bool grounded = p != nullptr && (p->moveFlags & GM_MOVE_ON_GROUND);
    if (!timeUp && !grounded)
        return;
    if (p != nullptr)
        gmPlyFreeze(p, gmMainWork.mapColl.pixelWidth * kPx, 1);
    s->spawnerStep = stepEndingEffects;
}

void stepScrollRelease(GM_BOSS_FINAL_SPAWNER_WORK* s) {
    if (!countDown(s))
        return;
    edgeScrollerCreate();
    // All waits share stepTimer, so each step sets it for its successor just before handing over.
    s->stepTimer = 120;
    s->spawnerStep = stepWalkOff;
}

void stepDefeat(GM_BOSS_FINAL_SPAWNER_WORK* s) {
    if (!(s->spawnFlag & GM_BOSS_FINAL_SPAWN_DEFEATED))
        return;
    // The step runs before zoomStep, so the camera starts back towards 1.0 in this same frame.
    s->spawnFlag &= ~GM_BOSS_FINAL_SPAWN_ZOOM;
    gmMainWork.flags = (gmMainWork.flags & ~GM_MAIN_TIMER_ON) | GM_MAIN_GOAL_PASSED;
    gmBossFinalVibrate(GM_BOSS_FINAL_VIB_DEFEAT);
    s->stepTimer = 120;
    s->spawnerStep = stepScrollRelease;
}

void stepLastAttack(GM_BOSS_FINAL_SPAWNER_WORK* s) {
    if (!(s->spawnFlag & GM_BOSS_FINAL_SPAWN_LAST_TOP))
        return;
    GM_OBJ_WORK* obj = &s->com.obj;
    // The fight goes on to the next step even if the floor row could not be made; only the parent
    // link is skipped then.
    if (GM_OBJ_WORK* row =
            gmEvtSpawnByType(GM_BOSS_FINAL_TYPE_FLOOR, obj->pos.x, obj->pos.y, 0, 0, 0, 0, 0, 0))
        row->parent = obj;
    // The player's probes leave collision layer 1; the map loses its back layer.
    if (GM_OBJ_WORK* p = player())
        p->objFlags &= ~GM_OBJ_COLL_LAYER1;
    gmMapBackLayerOff();
    s->spawnerStep = stepDefeat;
}

void stepFightStart(GM_BOSS_FINAL_SPAWNER_WORK* s) {
    if (!(s->spawnFlag & GM_BOSS_FINAL_SPAWN_HATCH_CLOSED))
        return;
    gmMainWork.flags |= GM_MAIN_TIMER_ON;
    // A dead player is left as it is. For a living one the script flags are cleared before the
    // change to state 0, and the new state's routine is run at once so that the player does not
    // lose a frame.
    if (GM_PLY_WORK* p = playerWork(); p != nullptr && !(p->plyFlags & GM_PLY_FLAG_DEAD)) {
        p->plyFlags &= ~(GM_PLY_FLAG_SCRIPTED | GM_PLY_FLAG_SCRIPT_STOP);
        gmPlyChangeState(&p->obj, 0);
        if (p->stateProc != nullptr)
            p->stateProc(p);
    }
    s->spawnFlag |= GM_BOSS_FINAL_SPAWN_ZOOM;
    s->spawnerStep = stepLastAttack;
}

void stepArenaEntry(GM_BOSS_FINAL_SPAWNER_WORK* s) {
    constexpr uint32_t both = GM_BOSS_FINAL_SPAWN_LANDED | GM_BOSS_FINAL_SPAWN_PLAYER_IN;
    // Both bits are needed and may come in either order, as they stay set. The act timer is held
    // from here until stepFightStart turns it on again.
    if ((s->spawnFlag & both) != both)
        return;
    gmMainWork.flags &= ~GM_MAIN_TIMER_ON;
    gmSoundPlayFinalBossMusic();
    if (GM_OBJ_WORK* p = player())
        gmPlyFreeze(p, s->freezeX, 0);
    s->spawnerStep = stepFightStart;
}

// ---- camera zoom ----

void zoomStep(GM_BOSS_FINAL_SPAWNER_WORK* s) {
    GM_OBJ_WORK* p = player();
    // Tested each frame, so a body that dies or a missing player sends the camera back to plain
    // zoom without any step having to do it.
    if (!(s->spawnFlag & GM_BOSS_FINAL_SPAWN_ZOOM) || !gmBossFinalIsLive(s->bodyObj) ||
        p == nullptr) {
        gmCamSetZoom(1.0f, kZoomStep);
        gmMapSetDrawSpan(6, 6);
        return;
    }
    ZUS_VECTOR cam{};
    objCameraGetPosition(&cam, 0);
    const GM_MAIN_WORK& w = gmMainWork;
    const float z = gmBossFinalZoomTarget(s->bodyObj->pos.x, s->bodyObj->pos.y, p->pos.x, p->pos.y);
    const float step = gmBossFinalZoomStep(z, cam.x, w.mapColl.left, w.mapColl.right,
                                           kyCanvas.wide ? 1280.0f : 960.0f);
    gmCamSetZoom(z, step);
    gmMapWideSpanOn();
    gmMapSetDrawSpan(6 + static_cast<int32_t>((z - kZoomMin) / 0.3f * 2.0f), 6);
}

// ---- spawner routines ----

void spawnerMain(GM_OBJ_WORK* obj) {
    GM_BOSS_FINAL_SPAWNER_WORK* s = spawnerOf(obj);
    // A step that hands over only changes the pointer; the next step first runs in the following
    // frame.
    if (s->spawnerStep != nullptr)
        s->spawnerStep(s);
    zoomStep(s);
}

// The resting state after a failed start. gmBossFinalSpawnerSignal still accepts it, but nothing
// here acts on the bits.
void spawnerIdle(GM_OBJ_WORK*) {}

void spawnerLinkWait(GM_OBJ_WORK* obj) {
    GM_BOSS_FINAL_SPAWNER_WORK* s = spawnerOf(obj);
    // spawnerStart has already set these links; they are checked again a frame later, after the
    // body has had a chance to change or die. Signals that arrive meanwhile are kept for the
    // steps.
    if (!gmBossFinalIsLive(s->bodyObj))
        return;
    const GM_BOSS_FINAL_BODY_WORK* b = bodyOf(s->bodyObj);
    if (b->modelOwner == nullptr || b->marker == nullptr)
        return;
    s->spawnFlag |= GM_BOSS_FINAL_SPAWN_LINKED;
    obj->stateProc = spawnerMain;
    s->spawnerStep = stepArenaEntry;
}

void spawnerStart(GM_OBJ_WORK* obj) {
    GM_BOSS_FINAL_SPAWNER_WORK* s = spawnerOf(obj);
    // Only stage 16 has to wait for its boss data row; on other stages the model set alone
    // decides.
    if (gsGameStatus.stageId == kFinalStage && !gmPlayBossDataIsLoaded(kBossRow))
        return;
    if (gmBossFinalModelSet == nullptr || gmBossFinalModelCount < GM_BOSS_FINAL_MODELS) {
        // The state is kept, so the test is repeated each frame and a set that arrives later still
        // starts the boss. The flag limits the message to one.
        if (!s->named)
            std::fprintf(stderr,
                         "gmBossFinal: the boss's model set has %d of its 8 models; no boss\n",
                         gmBossFinalModelSet != nullptr ? gmBossFinalModelCount : 0);
        s->named = 1;
        return;
    }
    if (!setUsable())
        return;  // still building
    GM_OBJ_WORK* body =
        gmEvtSpawnByType(GM_BOSS_FINAL_TYPE_BODY, obj->pos.x, obj->pos.y, 0, 0, 0, 0, 0, 0);
    GM_OBJ_WORK* marker =
        gmEvtSpawnByType(GM_BOSS_FINAL_TYPE_MARKER, obj->pos.x, obj->pos.y, 0, 0, 0, 0, 0, 0);
    // Neither object can be used without the other, so the one that was made is ended too. The
    // idle state then prevents a new attempt each frame.
    if (body == nullptr || marker == nullptr) {
        std::fprintf(stderr, "gmBossFinal: no body or cockpit marker could be made; no boss\n");
        if (body != nullptr)
            body->objFlags |= GM_OBJ_DEAD;
        if (marker != nullptr)
            marker->objFlags |= GM_OBJ_DEAD;
        obj->stateProc = spawnerIdle;
        return;
    }
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(body);
    // Links both ways before the wait begins: the spawner owns the body as parent and the body
    // owns the marker, while the body points back to its spawner and marker.
    s->bodyObj = body;
    b->spawner = obj;
    body->parent = obj;
    marker->parent = body;
    b->modelOwner = body;
    b->marker = marker;
    obj->stateProc = spawnerLinkWait;
}

}  // namespace

// ---- shared ----

GM_OBJ_WORK* gmBossFinalWhiteOutCreate(GM_BOSS_FINAL_SPAWNER_WORK* s) {
    GM_OBJ_WORK* obj = gmCreateFadeObject(sizeof(WhiteOut), kWhiteLayer);
    if (obj == nullptr)
        return nullptr;
    auto* w = reinterpret_cast<WhiteOut*>(obj);
    obj->moveFlags |= GM_MOVE_NO_TERRAIN | GM_MOVE_NO_POST;
    obj->parent = &s->com.obj;
    w->spawner = &s->com.obj;
    // The fade lasts kWhiteFrames, 300 frames; whiteOutMain compares elapsed with that length to
    // find its end.
    urFadeInitWork(&w->fade.fade, kWhitePriority, kWhiteLayer, 0, 0, 0, 0, 0, 255, 255, 255, 255,
                   kWhiteFrames, 1, 0);
    obj->stateProc = whiteOutMain;
    return obj;
}

int gmBossFinalIsLive(const GM_OBJ_WORK* obj) {
    if (obj == nullptr)
        return 0;
    // Compares addresses only and reads the flags once the object has been found in the list, so a
    // pointer to an object that is already gone can be passed in. The cost grows with the number
    // of objects.
    for (const GM_OBJ_WORK* o = gmObjSys.head; o != nullptr; o = o->next)
        if (o == obj)
            return (o->objFlags & GM_OBJ_DEAD) ? 0 : 1;
    return 0;
}

int gmBossFinalNarrowScreen() { return kyCanvas.wide ? 0 : 1; }

void gmBossFinalSaveCamOffsets(GM_BOSS_FINAL_SPAWNER_WORK* s, int16_t x, int16_t y) {
    GM_PLY_WORK* p = playerWork();
    if (s == nullptr || p == nullptr)
        return;
    // Only the first call since the last restore saves. If the player had (0, 0) and two calls set
    // (0, -40) and then (0, -80), the restore still gives (0, 0).
    if (!(s->spawnFlag & GM_BOSS_FINAL_SPAWN_CAM_SAVED)) {
        s->savedCamOfsX = p->camTargetX;
        s->savedCamOfsY = p->camTargetY;
        s->spawnFlag |= GM_BOSS_FINAL_SPAWN_CAM_SAVED;
    }
    p->camTargetX = x;
    p->camTargetY = y;
}

void gmBossFinalRestoreCamOffsets(GM_BOSS_FINAL_SPAWNER_WORK* s) {
    if (s == nullptr || !(s->spawnFlag & GM_BOSS_FINAL_SPAWN_CAM_SAVED))
        return;
    // Cleared even when there is no player, so the saved pair is used at most once and the next
    // save starts afresh.
    s->spawnFlag &= ~GM_BOSS_FINAL_SPAWN_CAM_SAVED;
    if (GM_PLY_WORK* p = playerWork()) {
        p->camTargetX = s->savedCamOfsX;
        p->camTargetY = s->savedCamOfsY;
    }
}

void gmBossFinalVibrate(int32_t kind) {
    struct Vib {
        uint16_t level;
        uint32_t weight;
        float frames;  // -1: endless
    };
    // Indexed directly by kind, so the order of the rows must match the vibration constants; a
    // kind outside the table does nothing. The endless rows last until gmBossFinalVibStop or
    // another start replaces them.
    static constexpr Vib kVibs[] = {{0x2000, 0x2000, 30.0f},
                                    {0x4000, 0x4000, 30.0f},
                                    {0x8000, 0x8000, -1.0f},
                                    {0x4000, 0xC000, -1.0f},
                                    {0x4000, 0x4000, 120.0f}};
    if (kind < 0 || kind >= static_cast<int32_t>(std::size(kVibs)))
        return;
    const Vib& v = kVibs[kind];
    gmPadVibStart(1, v.weight, v.level, v.level, v.frames, 0.0f, 0.0f, 0.0f);
}

void gmBossFinalVibStop() { gmPadVibStart(0, 0, 0, 0, -1.0f, 0.0f, 0.0f, 0.0f); }

float gmBossFinalZoomTarget(FX32 bodyX, FX32 bodyY, FX32 playerX, FX32 playerY) {
    // Y grows downwards: a player more than 100 pixels below the body gets the plain zoom, however
    // far apart the two are sideways.
    if (playerY - bodyY > kZoomAbove)
        return 1.0f;
    // Widened to 64 bits before subtracting, so that distant positions cannot overflow the
    // difference.
    const int64_t dx = std::llabs(static_cast<int64_t>(playerX) - bodyX);
    if (dx == 0)
        return 1.0f;  // the quotient is unbounded: clamped
    // 200 pixels apart or less gives 1.0, 250 gives 0.8, and from about 286 on the lower bound of
    // 0.7 holds.
    const float z = kZoomDistance / (static_cast<float>(dx) / static_cast<float>(kPx));
    return z < kZoomMin ? kZoomMin : (z > 1.0f ? 1.0f : z);
}

float gmBossFinalZoomStep(float z, float cameraX, int32_t left, int32_t right, float canvasW) {
    // Half the width seen at zoom z, so z must not be zero; gmBossFinalZoomTarget keeps it at 0.7
    // or more. For a canvas of 1280 and z of 0.8 it is 800 times GM_CAM_ORTHO_SCALE.
    const float half = canvasW / 2.0f * GM_CAM_ORTHO_SCALE / z;
    // If that half would reach past the left or right limit, the step is 0 instead of 0.008, so
    // the view is not asked to change towards a zoom that shows beyond the arena.
    if (half > cameraX - static_cast<float>(left) || half > static_cast<float>(right) - cameraX)
        return 0.0f;
    return kZoomStep;
}

// ---- data ----

void gmBossFinalBuild() {
    void* archive = bossArchive();
    void* models = archive != nullptr ? gmStageArchiveMember(archive, 0) : nullptr;
    void* textures = archive != nullptr ? gmStageArchiveMember(archive, 1) : nullptr;
    // Reset first, so a failed build leaves an empty set that spawnerStart reports, and no pointer
    // from an earlier build.
    gmBossFinalModelSet = nullptr;
    gmBossFinalModelCount = 0;
    if (models != nullptr && textures != nullptr) {
        gmBossFinalModelSet = gmStageQueueModelBuild(models, textures, 0, kModelOptionB, nullptr);
        if (gmBossFinalModelSet != nullptr)
            gmBossFinalModelCount = gmStageArchiveCount(models);
    } else {
        std::fprintf(stderr, "gmBossFinalBuild: the boss archive has no models; no boss set\n");
    }
    // The slots are filled even if models or textures are missing; a slot number without a slot is
    // passed over.
    if (archive != nullptr)
        for (const SlotMember& sm : kSlots)
            if (GM_RES_SLOT* slot = objResSlotAt(sm.slot))
                objResGetByIndex(archive, slot, sm.member);
    gmBossFinalEffBuild();
}

void gmBossFinalFlush() {
    gmEffReleaseBossFileSets();
    for (int32_t slot = GM_BOSS_FINAL_SLOT_FLOOR2_MAT; slot >= GM_BOSS_FINAL_SLOT_BODY_MOTION;
         --slot)
        if (GM_RES_SLOT* s = objResSlotAt(slot))
            objResRelease(s);
    // The release needs the same set and count that the build stored, so both are cleared only
    // after it has been queued.
    if (gmBossFinalModelSet != nullptr)
        gmStageQueueModelRelease(gmBossFinalModelSet, gmBossFinalModelCount);
    gmBossFinalModelSet = nullptr;
    gmBossFinalModelCount = 0;
}

void gmBossFinalSetLight() {
    static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const ZUS_VECTOR dir{0.0f, -0.2f, -1.0f};
    ZUS_VECTOR unit;
    // The direction has a length of about 1.02; normalized it is roughly (0, -0.196, -0.981).
    zuNormalizeVector(&unit, &dir);
    const float d[3] = {unit.x, unit.y, unit.z};
    objSetLight(0, kWhite, 1.0f, d);
}

// ---- spawner ----

GM_OBJ_WORK* gmBossFinalSpawnerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_COM_WORK* com =
        gmEneCreate(GM_BOSS_FINAL_PRIORITY, record, x, y, sizeof(GM_BOSS_FINAL_SPAWNER_WORK));
    if (com == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &com->obj;
    GM_BOSS_FINAL_SPAWNER_WORK* s = spawnerOf(obj);
    obj->dispFlags |= GM_DISP_HIDDEN;
    obj->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    // The spawner has to outlast the whole fight wherever the view goes, so both the range check
    // and the range routine are switched off.
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    obj->rangeProc = nullptr;
    com->eneFlag |= GM_ENE_NO_HOMING_TARGET;
    s->bossLife = GM_BOSS_FINAL_LIFE;
    obj->stateProc = spawnerStart;
    return obj;
}

void gmBossFinalSpawnerSignal(GM_OBJ_WORK* spawner, uint32_t bits) {
    if (!gmBossFinalIsLive(spawner))
        return;
    const GM_OBJ_PROC p = spawner->stateProc;
    // A live object need not be a spawner, and writing spawnFlag into another kind would damage
    // its data. The state routine serves as the proof of kind, so a new spawner routine must be
    // added to this list or its signals are dropped.
    if (p != spawnerStart && p != spawnerLinkWait && p != spawnerMain && p != spawnerIdle)
        return;
    spawnerOf(spawner)->spawnFlag |= bits;
}
