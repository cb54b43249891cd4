// The ending's objects: the ending model set with its two motion slots, the
// three sparkle bursts of the picture pages, and the closing scene's figure,
// the object it carries on a node and the best ending's visitor.
#include "game/demo/dm_ending.h"

#include <cstdio>

#include "game/demo/dm_ending_local.h"
#include "game/enemy/gm_boss_node.h"
#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_obj_flags.h"
#include "game/include/gm_obj_model.h"
#include "game/include/gm_obj_work.h"
#include "game/include/gm_res_slot.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_stage_asset.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/zu/zu_math.h"

namespace {

constexpr uint16_t kPriority = 0x6000;
constexpr int32_t kFigureMotionSlot = 804;
constexpr int32_t kCarriedMotionSlot = 805;
constexpr uint32_t kEndingOptionB = 4;
constexpr FX32 kPixel = 4096;
// Room for every motion of the player's motion archive, which the visitor uses.
constexpr int kMotionTable = 256;
constexpr int kMatMotionTable = 16;
// The player files' motion file, the visitor's motions.
constexpr int kPlayerMotionFile = 4;

// Burst.
constexpr int32_t kSparkKind = 53;
constexpr FX32 kBurstZ = -3;  // raw units
// A full turn is 65536, and a sixth of it rounded down is 10922, so the last of the six particles
// sits at 54610.
constexpr uint16_t kParticleTurn = 10922;
constexpr FX32 kParticleDrop = 512;
constexpr FX32 kParticleFall = 64;
constexpr int32_t kGrowFrames = 9;
constexpr int32_t kFadeFrames = 60;

// Figure.
constexpr uint16_t kFigureAngleY = 0xD555;
constexpr float kFigureBlendStep = 0.125f;
constexpr FX32 kFigureLowY = -16 * kPixel;
constexpr FX32 kFigureHighY = -180 * kPixel;
constexpr FX32 kFigureZ = -20 * kPixel;
constexpr FX32 kFigureStopY = -40 * kPixel;
constexpr FX32 kFigureRise = 2457;  // 0.6 px, truncated
constexpr int32_t kFigureReadyFrames = 120;
constexpr int32_t kFigureGoDelay = 60;
constexpr int32_t kFigureHoldFrames = 180;
constexpr int32_t kFigureDescendAfter = 100;
// The figure's node that carries the carried object.
constexpr int32_t kCarriedNode = 1;

// Carried object.
constexpr float kCarriedBlendStep = 0.025f;
constexpr float kCarriedRestartStep = 0.125f;
constexpr int32_t kCarriedMotion = 3;

// Visitor.
constexpr FX32 kVisitorY = 24 * kPixel;
constexpr FX32 kVisitorZ = -3 * kPixel;
constexpr uint16_t kVisitorAngleY = 0x3FFF;
constexpr float kVisitorBlendStep = 0.0625f;
constexpr float kVisitorFlyBlendStep = 0.125f;
constexpr int32_t kVisitorStandMotion = 20;
constexpr int32_t kVisitorReadyMotion = 40;
constexpr int32_t kVisitorFlyMotion = 9;
constexpr int32_t kVisitorStandFrames = 300;
constexpr int32_t kVisitorReadyFrames = 30;
constexpr int32_t kVisitorSpeedUpFrames = 60;
constexpr FX32 kVisitorSpeedStep = 512;
// Compared before the step is added, so the speed can end above it: from zero, 49 steps give
// 25088, which still passes, and the 50th gives 25600 (6.25 px).
constexpr FX32 kVisitorSpeedMost = 25292;
constexpr int32_t kVisitorFlightFrames = 120;
constexpr FX32 kVisitorFlightStep = 0x12000;  // 18 px
constexpr int32_t kVisitorEffectKind = 56;

// Filled by dmEndingBuild and emptied by dmEndingFlush. Record 0 is the figure's model and record
// 1 the carried object's.
GM_MODEL_SET endingSet = {};
// The player's motion file, lent to the visitor's model while the ending runs.
GM_RES_SLOT visitorMotions = {};

// These casts rely on the object work being the first member of each larger struct, and on the
// object having been created with that struct's size.
DM_ENDING_BURST* burstOf(GM_OBJ_WORK* obj) { return reinterpret_cast<DM_ENDING_BURST*>(obj); }
DM_ENDING_FIGURE* figureOf(GM_OBJ_WORK* obj) { return reinterpret_cast<DM_ENDING_FIGURE*>(obj); }
DM_ENDING_VISITOR* visitorOf(GM_OBJ_WORK* obj) { return reinterpret_cast<DM_ENDING_VISITOR*>(obj); }

// An object of the ending, drawn by the standard routine, with an owned model
// record sharing the set's model (none while that set is not built) and node
// motion bank 0 from the slot (queued while the model still builds).
GM_OBJ_WORK* endingObject(size_t size, const GM_MODEL_SET& set, int32_t record,
                          GM_RES_SLOT* motions) {
    GM_OBJ_WORK* obj = objCreate(0, kPriority, 0, size);
    if (obj == nullptr) {
        std::fprintf(stderr, "dmEnding: no object\n");
        return nullptr;
    }
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    obj->moveFlags &= ~GM_MOVE_GRAVITY;
    obj->drawProc = objDrawStandard;
    // A missing set or record leaves the object without a model rather than failing the creation,
    // which is why the later helpers test obj->model. The motions come second because they load
    // into the attached model.
    if (set.records != nullptr && record < set.count)
        objAttachModel(obj, nullptr, &set.records[record]);
    if (obj->model != nullptr && motions != nullptr && motions->data != nullptr)
        objModelLoadMotion(motions, obj->model, 0, 1, nullptr, 0, nullptr, kMotionTable,
                           kMatMotionTable);
    return obj;
}

// The alpha override of the model's own draw state, which the draw uses
// while the object says so.
void setAlpha(GM_OBJ_WORK* obj, float alpha) {
    if (obj->model == nullptr)
        return;
    obj->model->drawState.alpha = alpha;
    obj->dispFlags |= GM_DISP_OWN_DRAW_STATE;
}
void setBlendStep(GM_OBJ_WORK* obj, float step) {
    if (obj->model != nullptr)
        obj->model->blendStep = step;
}
bool motionEnded(const GM_OBJ_WORK* obj) { return (obj->dispFlags & GM_DISP_MOTION_END) != 0; }

// ---- bursts ----

void burstWait(GM_OBJ_WORK* obj);

// The table holds whole pixels, so an offset of 10 becomes 40960. The object's position is read at
// this moment: moving a burst later has no effect on its base until the next fade ends and calls
// this again.
void burstPlaceBase(DM_ENDING_BURST* b) {
    const DM_ENDING_POINT& base = dmEndingBurstBases[b->baseIndex];
    b->baseX = b->obj.pos.x + base.x * kPixel;
    b->baseY = b->obj.pos.y + base.y * kPixel;
}

// Counts down from 60, so the alpha runs 59/60, 58/60 and so on to 0. The last frame moves on to
// the next base and spark entry, wrapping to 0 after the last, and goes back to waiting with the
// counter at 0, ready to count the next delay.
void burstFade(GM_OBJ_WORK* obj) {
    DM_ENDING_BURST* b = burstOf(obj);
    for (DM_ENDING_PARTICLE& p : b->particles)
        p.velY += kParticleFall;
    b->counter -= 1;
    const float alpha = b->fadeStep * static_cast<float>(b->counter);
    b->alpha = alpha > 0.0f ? alpha : 0.0f;
    setAlpha(obj, b->alpha);
    if (b->counter > 0)
        return;
    b->baseIndex = b->baseIndex >= DM_ENDING_BURST_BASES - 1 ? 0 : b->baseIndex + 1;
    b->sparkIndex = b->sparkIndex >= DM_ENDING_BURST_BASES - 1 ? 0 : b->sparkIndex + 1;
    burstPlaceBase(b);
    obj->stateProc = burstWait;
}

// Counts up from the 0 left by burstWait with a step of 0.1: frame 1 gives 0.1, frame 9 gives 0.9,
// and frame 10 reaches full alpha and hands over to the fade.
void burstGrow(GM_OBJ_WORK* obj) {
    DM_ENDING_BURST* b = burstOf(obj);
    for (DM_ENDING_PARTICLE& p : b->particles)
        p.velY += kParticleFall;
    b->counter += 1;
    const float alpha = static_cast<float>(b->counter) * b->fadeStep;
    b->alpha = alpha < 1.0f ? alpha : 1.0f;
    setAlpha(obj, b->alpha);
    if (b->counter > kGrowFrames) {
        b->fadeStep = 1.0f / 60.0f;
        b->counter = kFadeFrames;
        obj->stateProc = burstFade;
    }
}

// Six particles from the base, a sixth of a turn apart, drifting down.
void burstStart(DM_ENDING_BURST* b) {
    b->alpha = 0.0f;
    setAlpha(&b->obj, 0.0f);
    for (int i = 0; i < DM_ENDING_PARTICLES; ++i) {
        DM_ENDING_PARTICLE& p = b->particles[i];
        const auto turn = static_cast<uint16_t>(i * kParticleTurn);
        p.pos = GM_OBJ_VEC{b->baseX, b->baseY, kBurstZ};
        p.velX = zuFloatToInt(zuSin(turn) * 4096.0f);
        // The constant is added to every particle, so the ring drifts as it spreads: particle 0
        // starts at 4096 + 512 = 4608, while the opposite one, particle 3, starts at about -4096 +
        // 512 = -3584.
        p.velY = kParticleDrop + zuFloatToInt(zuCos(turn) * 4096.0f);
    }
    b->fadeStep = 0.1f;
    b->obj.stateProc = burstGrow;
}

void burstWait(GM_OBJ_WORK* obj) {
    DM_ENDING_BURST* b = burstOf(obj);
    if (!b->trigger)
        return;
    // The delay is counted from the trigger and not from the creation, so bursts triggered
    // together but given different delays go off one after another. A delay of 0 fires on the
    // first frame that sees the trigger.
    if (b->counter < b->delay) {
        b->counter += 1;
        return;
    }
    for (int row = 0; row < 3; ++row) {
        GM_OBJ_WORK* spark = gmEffCreate(kSparkKind, nullptr);
        if (spark == nullptr)
            continue;
        // The index reaches two past sparkIndex, so the offset table needs at least
        // DM_ENDING_BURST_BASES + 2 entries.
        const DM_ENDING_POINT& offset = dmEndingSparkOffsets[b->sparkIndex + row];
        spark->pos =
            GM_OBJ_VEC{b->baseX + offset.x * kPixel, b->baseY + offset.y * kPixel, kBurstZ};
    }
    // Cleared only when the burst fires. A trigger that comes during the growth or the fade
    // therefore stays pending and starts the next delay as soon as the burst waits again.
    b->trigger = 0;
    b->counter = 0;
    burstStart(b);
}

// The model once per particle, each moved by its velocity first.
void burstDraw(GM_OBJ_WORK* obj) {
    // The particles move here and not in the state routines, so they stand still on frames where
    // the model is not ready, although their velocity keeps growing. While the burst waits they
    // are still drawn, with alpha 0.
    DM_ENDING_BURST* b = burstOf(obj);
    if (obj->model == nullptr || !objModelIsReady(obj->model))
        return;
    for (DM_ENDING_PARTICLE& p : b->particles) {
        p.pos.x += p.velX;
        p.pos.y += p.velY;
        const GM_OBJ_VEC at{p.pos.x + obj->drawOffset.x, p.pos.y + obj->drawOffset.y,
                            p.pos.z + obj->drawOffset.z};
        objDrawModel(&obj->scale, obj->model, &at, &obj->angle, &obj->dispFlags);
    }
}

// ---- the figure ----

void figureStay(GM_OBJ_WORK*) {}

// Takes y from -40 px to -180 px at 2457 units a frame, which needs 234 frames. The descending bit
// comes at frame 100, well before the arrived bit, so a reader of the mode word sees them in that
// order.
void figureFall(GM_OBJ_WORK* obj) {
    DM_ENDING_FIGURE* f = figureOf(obj);
    obj->pos.y -= kFigureRise;
    f->counter += 1;
    if (f->counter >= kFigureDescendAfter)
        f->mode |= DM_ENDING_FIG_DESCENDING;
    if (obj->pos.y < kFigureHighY) {
        obj->pos.y = kFigureHighY;
        f->mode |= DM_ENDING_FIG_ARRIVED;
        obj->stateProc = figureStay;
    }
}

void figureHold(GM_OBJ_WORK* obj) {
    DM_ENDING_FIGURE* f = figureOf(obj);
    if (++f->counter < kFigureHoldFrames)
        return;
    // The cleared bit tells the holder of the mode word that the wait is over. The counter
    // restarts because figureFall counts its 100 frames from here.
    f->mode &= ~DM_ENDING_FIG_WAITED;
    f->counter = 0;
    obj->stateProc = figureFall;
}

// Moves one pixel a frame, so the way from -180 px to -40 px takes 140 frames. The ready bit set
// at the end is also what lets the carried object start its motion.
void figureDescend(GM_OBJ_WORK* obj) {
    DM_ENDING_FIGURE* f = figureOf(obj);
    obj->pos.y += kPixel;
    if (obj->pos.y < kFigureStopY)
        return;
    obj->pos.y = kFigureStopY;
    f->mode |= DM_ENDING_FIG_READY;
    f->counter = 0;
    obj->stateProc = figureHold;
}

void figureGoDelay(GM_OBJ_WORK* obj) {
    DM_ENDING_FIGURE* f = figureOf(obj);
    if (++f->counter >= kFigureGoDelay)
        obj->stateProc = figureDescend;
}

// First step of the best ending's path: go bit, 60-frame delay, descent, hold, then figureFall.
// The go bit is consumed here, so one setting starts one run.
void figureAwaitGo(GM_OBJ_WORK* obj) {
    DM_ENDING_FIGURE* f = figureOf(obj);
    if (!(f->mode & DM_ENDING_FIG_GO))
        return;
    f->mode &= ~DM_ENDING_FIG_GO;
    f->counter = 0;
    obj->stateProc = figureGoDelay;
}

void figureCountDown(GM_OBJ_WORK* obj) {
    DM_ENDING_FIGURE* f = figureOf(obj);
    if (--f->counter > 0)
        return;
    f->mode |= DM_ENDING_FIG_READY;
    obj->stateProc = figureStay;
}

// The first frame: the staff roll has set the best-ending bit (or not) right
// after the creation, and the figure starts high above or near its place.
void figureBegin(GM_OBJ_WORK* obj) {
    DM_ENDING_FIGURE* f = figureOf(obj);
    if (f->mode & DM_ENDING_FIG_BEST) {
        obj->pos.y = kFigureHighY;
        obj->stateProc = figureAwaitGo;
        return;
    }
    f->counter = kFigureReadyFrames;
    obj->stateProc = figureCountDown;
    // Called at once so that the first frame counts too: the counter drops to 119 now, and the
    // ready bit is set on the 120th frame. On this path the figure then stays where it was
    // created.
    figureCountDown(obj);
}

// The node capture is unhooked and freed (its items would stay allocated with
// the hooks merely cleared), then the map-object release.
void figureRelease(GS_TASK_HEADER* header) {
    auto* f = static_cast<DM_ENDING_FIGURE*>(gsTaskGetWork(header));
    if (f != nullptr)
        gmSnmRelease(&f->snm);
    gmEneRelease(header);
}

// ---- the carried object ----

void carriedLoop(GM_OBJ_WORK* obj);

void carriedPlace(GM_OBJ_WORK* obj) {
    GM_OBJ_WORK* figure = obj->parent;
    if (figure == nullptr)
        return;
    // Without a figure, a started capture or a slot for the node, the object keeps its last
    // position, which at first is the copy of the figure's taken at creation.
    DM_ENDING_FIGURE* f = figureOf(figure);
    if (f->snm.tag[0] == 0 || f->snm.slot[kCarriedNode] < 0)
        return;
    gmBossSetObjectToNode(obj, &f->snm.capture, f->snm.slot[kCarriedNode], nullptr, 1);
}

void carriedLoop(GM_OBJ_WORK* obj) {
    carriedPlace(obj);
    if (!motionEnded(obj) || obj->model == nullptr)
        return;
    // Repeats of the motion use the quicker step of 0.125; the slow 0.025 is kept for the first
    // change into it, made in carriedAwaitReady.
    setBlendStep(obj, kCarriedRestartStep);
    objChangeMotion(obj, kCarriedMotion, 0, 1);
}

void carriedAwaitReady(GM_OBJ_WORK* obj) {
    // Placed before the test, so the object follows the node while it waits as well. With no
    // figure it never leaves this state.
    carriedPlace(obj);
    GM_OBJ_WORK* figure = obj->parent;
    if (figure == nullptr || !(figureOf(figure)->mode & DM_ENDING_FIG_READY))
        return;
    if (obj->model != nullptr) {
        setBlendStep(obj, kCarriedBlendStep);
        objBlendMotion(obj, kCarriedMotion);
    }
    obj->stateProc = carriedLoop;
}

// ---- the visitor ----

void visitorMotion(GM_OBJ_WORK* obj, int32_t motion) {
    if (obj->model != nullptr)
        objChangeMotion(obj, motion, 0, 1);
}

void visitorGone(GM_OBJ_WORK*) {}

// Covers 18 px a frame for 120 frames, 2160 px in all, then hides the object and reports it gone.
// The object itself remains until dmEndingRemove marks it.
void visitorFlight(GM_OBJ_WORK* obj) {
    DM_ENDING_VISITOR* v = visitorOf(obj);
    obj->pos.x += kVisitorFlightStep;
    if (motionEnded(obj))
        visitorMotion(obj, kVisitorFlyMotion);
    if (--v->counter > 0)
        return;
    v->gone = 1;
    obj->dispFlags |= GM_DISP_HIDDEN;
    obj->stateProc = visitorGone;
}

// Lasts 60 frames whatever the speed has reached. The counter is then loaded with 120, since
// visitorFlight counts down where this state counts up.
void visitorSpeedUp(GM_OBJ_WORK* obj) {
    DM_ENDING_VISITOR* v = visitorOf(obj);
    if (obj->groundSpeed <= kVisitorSpeedMost)
        obj->groundSpeed += kVisitorSpeedStep;
    if (motionEnded(obj))
        visitorMotion(obj, kVisitorFlyMotion);
    if (++v->counter < kVisitorSpeedUpFrames)
        return;
    visitorMotion(obj, kVisitorFlyMotion);
    v->counter = kVisitorFlightFrames;
    obj->stateProc = visitorFlight;
}

// The effect turns about z with the visitor.
void visitorEffectFollow(GM_OBJ_WORK* effect) {
    if (effect->parent != nullptr)
        effect->angle.z = effect->parent->angle.z;
}

void visitorReady(GM_OBJ_WORK* obj) {
    DM_ENDING_VISITOR* v = visitorOf(obj);
    v->counter += 1;
    if (!motionEnded(obj))
        return;
    if (v->counter < kVisitorReadyFrames) {
        visitorMotion(obj, kVisitorReadyMotion);
        return;
    }
    setBlendStep(obj, kVisitorFlyBlendStep);
    visitorMotion(obj, kVisitorFlyMotion);
    // The effect is optional: if none can be made, the visitor still goes on to speed up.
    if (GM_OBJ_WORK* effect = gmEffCreate(kVisitorEffectKind, obj)) {
        gmEffSetOffsetFloat(effect, -1.5f, 0.0f, 9.0f);
        effect->stateProc = visitorEffectFollow;
    }
    v->counter = 0;
    obj->stateProc = visitorSpeedUp;
}

void visitorStand(GM_OBJ_WORK* obj) {
    DM_ENDING_VISITOR* v = visitorOf(obj);
    v->counter += 1;
    if (!motionEnded(obj))
        return;
    // The frame count is looked at only when a motion ends, so the state lasts a whole number of
    // plays. With a motion of 70 frames it would restart at 70, 140, 210 and 280 and leave at 350,
    // not at 300. visitorReady works the same way with 30.
    if (v->counter < kVisitorStandFrames) {
        visitorMotion(obj, kVisitorStandMotion);
        return;
    }
    visitorMotion(obj, kVisitorReadyMotion);
    v->counter = 0;
    obj->stateProc = visitorReady;
}

}  // namespace

// ---- the model sets ----

void dmEndingBuild() {
    // Members 0 and 1 are the models and textures, 2 and 3 the motions of the figure and the
    // carried object. With no archive loaded nothing is set up, and objects created later simply
    // have no model.
    void* archive = gmStageFiles.bossArchive;
    if (archive == nullptr)
        return;
    void* models = gmStageArchiveMember(archive, 0);
    void* textures = gmStageArchiveMember(archive, 1);
    if (models != nullptr && textures != nullptr) {
        // The build is only queued here, so an object may exist before its model is ready. The
        // count stays 0 when queueing fails, in step with the null records.
        endingSet.records = gmStageQueueModelBuild(models, textures, 0, kEndingOptionB, nullptr);
        endingSet.count = endingSet.records != nullptr ? gmStageArchiveCount(models) : 0;
    }
    // The motions go into their slots only when the table has them.
    if (GM_RES_SLOT* slot = objResSlotAt(kFigureMotionSlot))
        objResGetByIndex(archive, slot, 2);
    if (GM_RES_SLOT* slot = objResSlotAt(kCarriedMotionSlot))
        objResGetByIndex(archive, slot, 3);
}

void dmEndingFlush() {
    objResRelease(objResSlotAt(kCarriedMotionSlot));
    objResRelease(objResSlotAt(kFigureMotionSlot));
    if (endingSet.records != nullptr)
        gmStageReleaseSet(&endingSet);
    // Only forgotten, not released, because the data belongs to the player files. Emptying it also
    // matters for the next ending: dmEndingVisitorCreate fills the slot only while it is empty.
    visitorMotions = GM_RES_SLOT{};
}

// ---- the objects ----

GM_OBJ_WORK* dmEndingBurstCreate(int32_t delay, int32_t baseIndex) {
    GM_OBJ_WORK* obj = endingObject(sizeof(DM_ENDING_BURST), gmStageEndingRings, 0, nullptr);
    if (obj == nullptr)
        return nullptr;
    DM_ENDING_BURST* b = burstOf(obj);
    b->delay = delay;
    // An index outside the table falls back to 0, since burstPlaceBase reads the table with it
    // unchecked.
    b->baseIndex = baseIndex >= 0 && baseIndex < DM_ENDING_BURST_BASES ? baseIndex : 0;
    b->sparkIndex = b->baseIndex;
    burstPlaceBase(b);
    // Nothing shows before the first burst starts.
    setAlpha(obj, 0.0f);
    obj->stateProc = burstWait;
    // Replaces the standard draw set by endingObject, which would show the model once at the
    // object's own position instead of once per particle.
    obj->drawProc = burstDraw;
    return obj;
}

GM_OBJ_WORK* dmEndingFigureCreate() {
    GM_OBJ_WORK* obj =
        endingObject(sizeof(DM_ENDING_FIGURE), endingSet, 0, objResSlotAt(kFigureMotionSlot));
    if (obj == nullptr)
        return nullptr;
    DM_ENDING_FIGURE* f = figureOf(obj);
    obj->pos = GM_OBJ_VEC{0, kFigureLowY, kFigureZ};
    obj->angle.y = kFigureAngleY;
    setBlendStep(obj, kFigureBlendStep);
    f->carriedNode = kCarriedNode;
    if (obj->model != nullptr) {
        gmSnmInit(&f->snm, obj, 1);
        // The returned matrix is not needed yet; the call asks for the node whose slot
        // carriedPlace looks up.
        gmSnmGetMatrix(&f->snm, kCarriedNode);
    }
    // Replaces the release routine so that the node capture is freed with the figure;
    // figureRelease then passes on to gmEneRelease.
    gsTaskSetRelease(figureRelease, obj->taskHeader);
    obj->stateProc = figureBegin;
    return obj;
}

GM_OBJ_WORK* dmEndingCarriedCreate(GM_OBJ_WORK* figure) {
    GM_OBJ_WORK* obj =
        endingObject(sizeof(DM_ENDING_CARRIED), endingSet, 1, objResSlotAt(kCarriedMotionSlot));
    if (obj == nullptr)
        return nullptr;
    obj->parent = figure;
    if (figure != nullptr)
        obj->pos = figure->pos;
    setBlendStep(obj, kCarriedBlendStep);
    obj->stateProc = carriedAwaitReady;
    return obj;
}

GM_OBJ_WORK* dmEndingVisitorCreate() {
    const GM_STAGE_PLAYER_FILE& file = gmStageFiles.player[kPlayerMotionFile];
    // Filled once and reused by later visitors. If the file is not loaded the data stays null, and
    // endingObject skips loading motions.
    if (visitorMotions.data == nullptr && file.data != nullptr)
        visitorMotions = GM_RES_SLOT{file.data, file.size, GM_RES_ARCHIVE_OWNED};
    GM_OBJ_WORK* obj =
        endingObject(sizeof(DM_ENDING_VISITOR), gmStageEndingPlayer, 0, &visitorMotions);
    if (obj == nullptr)
        return nullptr;
    obj->pos = GM_OBJ_VEC{0, kVisitorY, kVisitorZ};
    obj->angle.y = kVisitorAngleY;
    setAlpha(obj, 1.0f);
    setBlendStep(obj, kVisitorBlendStep);
    visitorMotion(obj, kVisitorStandMotion);
    obj->stateProc = visitorStand;
    return obj;
}

void dmEndingBurstTrigger(GM_OBJ_WORK* burst) {
    if (burst != nullptr)
        burstOf(burst)->trigger = 1;
}

// Points into the figure's own work, so it is valid only as long as the figure exists. The caller
// writes through it too: the best and go bits are read by the figure's states but never set by
// them.
uint32_t* dmEndingFigureMode(GM_OBJ_WORK* figure) {
    return figure != nullptr ? &figureOf(figure)->mode : nullptr;
}

int dmEndingVisitorIsGone(const GM_OBJ_WORK* visitor) {
    return visitor != nullptr && reinterpret_cast<const DM_ENDING_VISITOR*>(visitor)->gone ? 1 : 0;
}

// Resets the report only; the visitor stays hidden and idle in visitorGone.
void dmEndingVisitorClearGone(GM_OBJ_WORK* visitor) {
    if (visitor != nullptr)
        visitorOf(visitor)->gone = 0;
}

void dmEndingRemove(GM_OBJ_WORK* obj) {
    if (obj == nullptr)
        return;
    // The object is not freed here, so its pointer is still in use until the flag is acted on;
    // clearing the draw routine keeps it off the screen meanwhile.
    obj->objFlags |= GM_OBJ_KILL;
    obj->drawProc = nullptr;
}
