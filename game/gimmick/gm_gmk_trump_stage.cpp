// The card panels: the eight model sets, the derived timing, the stage-wide
// cycle and its states, the triggered flip and the solid block that rises
// into place.
#include "game/gimmick/gm_gmk_trump_stage.h"

#include <cstdio>

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "library/zu/zu_matrix.h"

// Runs card platforms that bear the player while upright and lose their collision once flipped
// away. Creation takes the model set from the record's type and the timing from its flags, then
// installs the cyclic or the waiting routine. The cyclic one works out its position anew from the
// global frame count, so panels keep in step without knowing of one another. A triggered panel
// passes through waiting, triggered and gone, and stays in the last. Both kinds change motions
// through the work's state field and share one step that regrows the block.
GM_GMK_FAMILY gmGmkTrumpStageFamilies[GM_TRUMP_STAGE_SETS] = {
    {"gmGmkTrumpStage S", {}, false},   {"gmGmkTrumpStage H", {}, false},
    {"gmGmkTrumpStage D", {}, false},   {"gmGmkTrumpStage C", {}, false},
    {"gmGmkTrumpStage S5", {}, false},  {"gmGmkTrumpStage H7", {}, false},
    {"gmGmkTrumpStage D10", {}, false}, {"gmGmkTrumpStage C9", {}, false},
};

namespace {

constexpr int32_t kFirstModelSlot = 1071;
constexpr int32_t kTextureSlot = 1079;
constexpr int32_t kMotionSlot = 1080;
constexpr int32_t kMatMotionSlot = 1081;
constexpr uint16_t kBlockHeight = 17;
constexpr uint16_t kPlayerClass = 1;
constexpr int32_t kDelay = 60;
constexpr int32_t kDelayFast = 25;

GM_TRUMP_STAGE_WORK* work(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_TRUMP_STAGE_WORK*>(obj); }

// Rounded away from zero to a whole number.
int32_t roundAway(float v) { return static_cast<int32_t>(v < 0.0f ? v - 0.5f : v + 0.5f); }

// Types 308-311 give sets 0-3 and 314-317 give 4-7, so 315 is set 5. The gap between the ranges
// gives -1, which creation declines.
int32_t setOf(uint16_t type) {
    if (type >= 308 && type <= 311)
        return type - 308;
    if (type >= 314 && type <= 317)
        return type - 310;
    return -1;
}

// Switching off drops the height to 0, but switching on leaves it alone. Repeated calls with true
// therefore keep a full block full, while a returning panel starts flat and is raised by grow.
void collision(GM_OBJ_WORK* obj, bool on) {
    GM_OBJ_COLL_BLOCK& b = work(obj)->gmk.com.collBlock;
    if (on) {
        b.owner = obj;
    } else {
        b.owner = nullptr;
        b.height = 0;
    }
}

// At the end of every routine: a solid panel rises into place a pixel a frame.
void grow(GM_OBJ_WORK* obj) {
    GM_OBJ_COLL_BLOCK& b = work(obj)->gmk.com.collBlock;
    if (b.owner != nullptr && b.height < kBlockHeight)
        ++b.height;
}

// Does nothing when the state is unchanged, so runState can call it every frame without restarting
// the motion. The speeds are zeroed because callers write the frame themselves, and a leftover
// speed would shift it.
void enterState(GM_OBJ_WORK* obj, int32_t state, int32_t motion) {
    GM_TRUMP_STAGE_WORK* w = work(obj);
    if (w->state == state)
        return;
    w->state = state;
    obj->dispFlags &= ~(GM_DISP_LOOP | GM_DISP_MOTION_END);
    objSetMotion(obj, motion);
    objSetModelMatMotion(obj->model, motion);
    GM_OBJ_MODEL& m = w->gmk.model;
    m.curFrame = 0.0f;
    m.curSpeed = 0.0f;
    m.prevSpeed = 0.0f;
    m.matSpeed = 0.0f;
}

void setFrame(GM_OBJ_WORK* obj, float frame) {
    GM_OBJ_MODEL& m = work(obj)->gmk.model;
    m.curFrame = frame;
    m.matFrame = frame;
}

void runState(GM_OBJ_WORK* obj, int32_t state, int32_t u) {
    GM_TRUMP_STAGE_WORK* w = work(obj);
    const GM_TRUMP_STAGE_TIMING& tm = w->timing;
    const float fu = static_cast<float>(u);
    switch (state) {
        case 0:
            enterState(obj, 0, 0);
            collision(obj, true);
            break;
        case 1:
            enterState(obj, 1, 0);
            // The two branches meet at motion frame 6. With the normal timing 60 * 0.1 gives 6,
            // and 14 more frames at 3.857143 reach 60 at u = 74, where state 2 takes over; the
            // fast timing gets there with 4 * 1.5 and 6 * 9.
            if (fu <= tm.outRun) {
                setFrame(obj, tm.rate1 * fu);
                collision(obj, true);
            } else {
                setFrame(obj, (fu - tm.outRun) * tm.rate2 + 6.0f);
            }
            // Between outRun and solidTil the block is left as it was, so with the normal timing a
            // panel already turning fast still bears the player for u = 61-63.
            if (fu >= tm.solidTil)
                collision(obj, false);
            break;
        case 2:
            enterState(obj, 2, 1);
            collision(obj, false);
            break;
        default:
            enterState(obj, 3, 1);
            setFrame(obj, fu * tm.rate3);
            // With solidAfter at 20 the block grows during the last 10 of 30 frames, so it is 10
            // high when the rest begins and needs 7 more frames.
            collision(obj, fu >= tm.solidAfter);
            break;
    }
}

void cyclic(GM_OBJ_WORK* obj) {
    GM_TRUMP_STAGE_WORK* w = work(obj);
    const int32_t t = gmGmkTrumpStageCycleTime(gmMainWork.frameCount, w->period, w->phase);
    w->t = t;
    const int32_t a = w->restTime;
    const int32_t b = static_cast<int32_t>(w->timing.flipOut);
    const int32_t c = w->hiddenTime;
    // At speed 0 with the normal timing the bounds are 300, 374 and 524, so t = 429 is hidden and
    // t = 530 is frame 6 of the flip back.
    if (t < a)
        runState(obj, 0, 0);
    else if (t < a + b)
        runState(obj, 1, t - a);
    else if (t < a + b + c)
        runState(obj, 2, 0);
    else
        runState(obj, 3, t - (a + b + c));
    grow(obj);
}

void gone(GM_OBJ_WORK* obj) { grow(obj); }

void triggered(GM_OBJ_WORK* obj) {
    GM_TRUMP_STAGE_WORK* w = work(obj);
    const GM_TRUMP_STAGE_TIMING& tm = w->timing;
    // Creation leaves the state at -1 and waiting does not touch it, so this branch runs on the
    // flip's first frame. Through enterState it also clears an old motion-end flag that would
    // finish the flip at once.
    if (w->state != 4) {
        enterState(obj, 4, 2);
        w->t = 0;
    } else if (obj->dispFlags & GM_DISP_MOTION_END) {
        obj->stateProc = gone;
        grow(obj);
        return;
    }
    ++w->t;
    const float ft = static_cast<float>(w->t);
    GM_OBJ_MODEL& m = w->gmk.model;
    if (ft <= tm.outRun) {
        setFrame(obj, tm.rate1 * ft);
        collision(obj, true);
    } else if (!(w->flags & GM_TRUMP_STAGE_ACCELERATING)) {
        // Past outRun the motion runs by speed instead of by written frames. The fast timing goes
        // 2, 2.01, 2.02 and so on; the normal one has no acceleration and stays at 1.
        m.curSpeed = tm.rate2;
        w->flags |= GM_TRUMP_STAGE_ACCELERATING;
    } else {
        m.curSpeed += tm.accel;
        if (m.curSpeed < tm.minSpeed)
            m.curSpeed = tm.minSpeed;
    }
    m.matFrame = m.curFrame;
    if (ft >= tm.solidTil)
        collision(obj, false);
    grow(obj);
}

void waiting(GM_OBJ_WORK* obj) {
    GM_TRUMP_STAGE_WORK* w = work(obj);
    const GM_OBJ_WORK* rider = w->gmk.com.collBlock.rider;
    // The rider is needed only to start the count; after that the second branch runs it down even
    // if the player steps off.
    if (w->delay == 0 && rider != nullptr && rider->category == kPlayerClass) {
        const uint16_t flags = w->gmk.com.mapRec != nullptr ? w->gmk.com.mapRec->flags : 0;
        w->delay = (flags & 0x8) ? kDelayFast : kDelay;
    } else if (w->delay > 0 && --w->delay == 0) {
        w->t = w->restTime;
        w->triggerFrame = gmMainWork.frameCount;
        obj->stateProc = triggered;
    }
    grow(obj);
}

}  // namespace

// Speed 0 rests for 300 frames and speed 3 for 120. With the normal cyclic timing speed 0 has a
// period of 300 + 150 + 74 + 30 = 554. Slot 31 has phase 0, and slot 30 has 554 / 32, rounded to
// 17, so it runs 17 frames ahead.
void gmGmkTrumpStageDerive(int32_t speed, int32_t slot, const GM_TRUMP_STAGE_TIMING& timing,
                           int32_t* restTime, int32_t* hiddenTime, int32_t* period,
                           int32_t* phase) {
    const float a = static_cast<float>((3 - speed) * 60 + 120);
    *restTime = roundAway(a);
    *hiddenTime = roundAway(a * 0.5f);
    const float p = static_cast<float>(*hiddenTime) + a + timing.flipOut + timing.flipIn;
    *period = roundAway(p);
    *phase = roundAway(static_cast<float>(*period) * static_cast<float>(31 - slot) * 0.03125f);
}

int32_t gmGmkTrumpStageCycleTime(int32_t frameCount, int32_t period, int32_t phase) {
    const float p = static_cast<float>(period);
    const float x =
        static_cast<float>(static_cast<uint32_t>(frameCount)) + p + static_cast<float>(phase);
    // A remainder in floats: frame count 1000, period 554 and phase 537 give x = 2091, the
    // quotient truncates to 3, and the result is 2091 - 1662 = 429.
    return static_cast<int32_t>(x - zuTruncate(x / p) * p);
}

GM_OBJ_WORK* gmGmkTrumpStageCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    const int32_t set = record != nullptr ? setOf(record->type) : -1;
    if (set < 0) {
        std::fprintf(stderr, "gmGmkTrumpStageCreate: not a card panel record\n");
        gmGmkDecline(record);
        return nullptr;
    }
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_TRUMP_STAGE_WORK), GM_GMK_PRIORITY,
                                 &gmGmkTrumpStageFamilies[set], 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_TRUMP_STAGE_WORK* w = work(obj);
    const uint16_t flags = record->flags;
    w->speed = flags & 0x3;
    const int32_t slot = static_cast<int8_t>(record->param[0]);
    w->slot = slot < 0 ? 0 : slot > 31 ? 31 : slot;
    const bool trigger = (flags & 0x4) != 0;
    const bool fast = (flags & 0x8) != 0;
    w->timing = gmTrumpStageTimings[(trigger ? 2 : 0) + (fast ? 1 : 0)];
    gmGmkTrumpStageDerive(w->speed, w->slot, w->timing, &w->restTime, &w->hiddenTime, &w->period,
                          &w->phase);
    gmGmkLoadMotion(obj, kMotionSlot);
    gmGmkLoadMatMotion(obj, kMatMotionSlot);
    objSetMotion(obj, 0);
    g->model.curFrame = 0.0f;
    g->model.curSpeed = 0.0f;
    g->model.prevSpeed = 0.0f;
    gmGmkSetUsualFlags(obj, -4 * GM_GMK_PIXEL);
    GM_OBJ_COLL_BLOCK& b = g->com.collBlock;
    b.owner = obj;
    b.left = -32;
    b.top = -1;
    b.width = 64;
    b.height = kBlockHeight;
    g->com.eneFlag |= GM_ENE_NEVER_CRUSHES;
    // Matches no state, so the first enterState call is sure to set a motion.
    w->state = -1;
    if (trigger) {
        w->delay = 0;
        obj->stateProc = waiting;
    } else {
        obj->stateProc = cyclic;
        // Run once now, so a panel created in mid-cycle gets its pose and collision at once
        // instead of keeping the full block set above.
        cyclic(obj);
    }
    return obj;
}

void gmGmkTrumpStageBuild() {
    for (int i = 0; i < GM_TRUMP_STAGE_SETS; ++i)
        gmGmkFamilyBuild(&gmGmkTrumpStageFamilies[i], kFirstModelSlot + i, kTextureSlot);
}

void gmGmkTrumpStageRelease() {
    for (GM_GMK_FAMILY& f : gmGmkTrumpStageFamilies)
        gmGmkFamilyRelease(&f);
}
