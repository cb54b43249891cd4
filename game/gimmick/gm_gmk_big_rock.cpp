// The big rocks: the opening and the boulder it holds (trigger, drop, the
// chase with its rubber-band rules, the hop, the rumble), the rock dropper,
// its hatch and the rocks that fall through it.
#include "game/gimmick/gm_gmk_big_rock.h"

#include <cstdio>
#include <cstdlib>

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_evt.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"

// Two hazards share one pair of models here. Creating the opening also spawns its boulder, which
// has no state until its tall touch box reports a contact; it then goes through drop, dropping and
// chase, and back to drop when the ground ends, until giveUp stops the cycle. The dropper makes
// one hatch and then a rock per period, which goes through fall, onHatch, through and spinFall.
// Objects hold raw links to one another, so the move routines clear a link once its object is
// dead.
GM_GMK_FAMILY gmGmkBigRockFamily = {"gmGmkBigRock", {}, false};

namespace {

constexpr int32_t kModelSlot = 900;
constexpr int32_t kTextureSlot = 901;
constexpr int32_t kMotionSlot = 902;
constexpr int32_t kRockModel = 0;
constexpr int32_t kOpeningModel = 1;

constexpr uint16_t kBoulderType = 337;
constexpr uint16_t kHatchType = 336;
constexpr uint16_t kFallingRockType = 330;

constexpr FX32 kPx = GM_GMK_PIXEL;
constexpr int16_t kDepth = 500;
constexpr uint16_t kRumbleStrength = 16384;
constexpr FX32 kRockGravity = 336;
constexpr FX32 kRockFallLimit = 0x8000;
constexpr int32_t kLongPeriod = 120;  // frames: from here a rock rests on the hatch
constexpr int32_t kRestFrames = 30;
constexpr int32_t kThroughFrames = 30;
constexpr int16_t kSpinStep = 128;
constexpr int32_t kChaseSpin = 1000;
constexpr FX32 kGiveUpHeight = 512 * kPx;

GM_GMK_BOULDER_WORK* boulder(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_GMK_BOULDER_WORK*>(obj);
}
GM_GMK_ROCK_DROPPER_WORK* dropper(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_GMK_ROCK_DROPPER_WORK*>(obj);
}
GM_GMK_FALL_ROCK_WORK* fallRock(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_GMK_FALL_ROCK_WORK*>(obj);
}

// A kept link reads as none once its object is dead.
GM_OBJ_WORK* alive(GM_OBJ_WORK*& link) {
    if (link != nullptr && (link->objFlags & GM_OBJ_DEAD))
        link = nullptr;
    return link;
}

// Prefers the attached object, which gmGmkBigRockBoulderCreate sets to the player, over the
// current player. The result can still be null, so callers test it.
GM_OBJ_WORK* playerOf(GM_OBJ_WORK* obj) {
    GM_OBJ_WORK* p = boulder(obj)->gmk.com.attachObj;
    return p != nullptr ? p : gmMainWork.player;
}

void quake(int32_t y) { gmCamSetQuake(0, y * kPx, 0); }

// A zone effect on an object without a state routine, z 32 px nearer, with
// a y offset (pixels).
GM_OBJ_WORK* zoneEffect(int32_t index, GM_OBJ_WORK* on, int32_t offsetY) {
    GM_OBJ_WORK* eff = gmEffCreateZoneEffect(index, on, gmGmkZoneKind());
    if (eff == nullptr)
        return nullptr;
    eff->stateProc = nullptr;
    eff->pos.z += 32 * kPx;
    if (offsetY != 0)
        gmEffSetOffset(eff, 0, offsetY * kPx, 0);
    return eff;
}

void inactiveBoxes(GM_GMK_WORK* g) {
    g->com.rectDef.flags &= ~GM_RECT_ACTIVE;
    g->com.rectAtk.flags &= ~GM_RECT_ACTIVE;
}

// ---- the opening and the hatch ----

void holeAnim(GM_OBJ_WORK* obj) {
    // Motion 1 has played out: go back to the resting motion 0 and stop running a state until the
    // next openUp.
    if (obj->dispFlags & GM_DISP_MOTION_END) {
        gmGmkChangeMotion(obj, 0, false);
        obj->stateProc = nullptr;
    }
}

void openUp(GM_OBJ_WORK* hole) {
    gmGmkChangeMotion(hole, 1, false);
    hole->stateProc = holeAnim;
}

// Builds the object that serves as both opening and hatch. It has no state until openUp, and its
// depth of 0 differs from the rocks' -32 px.
GM_OBJ_WORK* makeHole(GM_MAP_EVENT_REC* record, FX32 x, FX32 y) {
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_WORK), GM_GMK_PRIORITY,
                                 &gmGmkBigRockFamily, kOpeningModel);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    inactiveBoxes(g);
    gmGmkLoadMotion(obj, kMotionSlot);
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    obj->pos.z = 0;
    obj->dispFlags |= GM_DISP_NO_FACING;
    gmGmkChangeMotion(obj, 0, false);
    obj->stateProc = nullptr;
    return obj;
}

// ---- the boulder ----

void rumble(GM_OBJ_WORK* obj, bool on) {
    GM_GMK_BOULDER_WORK* w = boulder(obj);
    if (on) {
        // chase asks for this again in each frame the rule says on, so the pulse is renewed rather
        // than started once.
        gmPadVibPulseStrength(kRumbleStrength, -1.0f);
        w->rumbleOn = 1;
    } else if (w->rumbleOn) {
        // The guard keeps a boulder that has not started a vibration from cutting off one that
        // something else set going.
        gmPadVibClear();
        w->rumbleOn = 0;
    }
}

void stopCue(GM_GMK_BOULDER_WORK* w) {
    if (w->se != nullptr)
        gsSoundStopSe(w->se, 0);
}
void ownCue(GM_GMK_BOULDER_WORK* w, const char* cue) {
    if (w->se != nullptr)
        gsSoundPlaySe(w->se, cue);
}

void dropping(GM_OBJ_WORK* obj);
void chase(GM_OBJ_WORK* obj);

// Starts a fall, from onTrigger as well as from chase when the ground ends. Zeroed speeds let the
// boulder fall straight down, and cue and rumble stay off until it lands.
void drop(GM_OBJ_WORK* obj) {
    // Replaces the trigger's box and callback, so onTrigger does not fire again for this boulder.
    gmGmkBigRockSetHurtBox(obj);
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    obj->groundSpeed = 0;
    obj->vel.x = 0;
    obj->vel.y = 0;
    obj->angle.z = 0;
    obj->moveFlags &= ~GM_MOVE_LIMITS_SOLID;
    obj->moveFlags |= GM_MOVE_GROUND_MOTION | GM_MOVE_GRAVITY;
    stopCue(boulder(obj));
    rumble(obj, false);
    obj->stateProc = dropping;
}

// Ends the chase for good: with terrain ignored the boulder sinks through the ground, and with no
// state it stops following the player. The range check that drop switched off applies again.
void giveUp(GM_OBJ_WORK* obj) {
    rumble(obj, false);
    obj->objFlags &= ~GM_OBJ_NO_RANGE_CHECK;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    obj->stateProc = nullptr;
}

void startChase(GM_OBJ_WORK* obj) {
    GM_GMK_BOULDER_WORK* w = boulder(obj);
    obj->groundSpeed = 0;
    obj->vel.x = 0;
    obj->vel.y = 0;
    // Zero makes the first frame of chase choose a side anew, so the boulder can turn round from
    // one landing to the next.
    w->direction = 0;
    obj->stateProc = chase;
    // Dust still alive from the last chase is kept, so repeated landings do not pile up effects.
    if (alive(w->dust) == nullptr)
        w->dust = zoneEffect(35, obj, 50);
    ownCue(w, "BigRock2");
}

void dropping(GM_OBJ_WORK* obj) {
    if (obj->moveFlags & GM_MOVE_ON_GROUND) {
        gsSoundPlaySe(nullptr, "BigRock1");
        quake(3);
        startChase(obj);
        return;
    }
    // y grows downwards, so this looks for a player more than 512 px above the falling boulder. A
    // landing returns earlier and is never given up here.
    const GM_OBJ_WORK* p = playerOf(obj);
    if (p != nullptr && p->pos.y < obj->pos.y - kGiveUpHeight)
        giveUp(obj);
}

// The hop is a draw offset: now and then the boulder bounces up 32-47 px
// and comes down with a thud.
void hop(GM_OBJ_WORK* obj) {
    GM_GMK_BOULDER_WORK* w = boulder(obj);
    // At rest, each frame has a one in ten chance of starting a hop. The first -2 px is what sends
    // the next call into the moving branches below.
    if (w->hopOffset >= 0) {
        w->hopOffset = 0;
        if (gmGmkRandStep() % 10 == 0) {
            w->hopTarget = -(32 + static_cast<int32_t>(gmGmkRandStep() % 16)) * kPx;
            w->hopOffset = -2 * kPx;
            stopCue(w);
        }
        return;
    }
    // Rises 2 px a frame until the offset has passed the target: with a target of -32 px it still
    // steps from -32 to -34, and the next call turns round.
    if (w->hopTarget <= w->hopOffset) {
        w->hopOffset -= 2 * kPx;
        return;
    }
    // 0 is greater than any negative offset, so the rising test keeps failing until the boulder is
    // down. Position and attack box stay on the ground throughout.
    w->hopTarget = 0;
    w->hopOffset += 2 * kPx;
    if (w->hopOffset >= 0) {
        gsSoundPlaySe(nullptr, "BigRock1");
        ownCue(w, "BigRock2");
        quake(3);
    }
}

void chase(GM_OBJ_WORK* obj) {
    GM_GMK_BOULDER_WORK* w = boulder(obj);
    // An angle of half a turn or more means left; anything less, flat ground's 0 included, means
    // right. The choice holds until the next landing.
    if (w->direction == 0)
        w->direction = obj->angle.z >= 0x8000 ? 2 : 1;
    const bool right = w->direction == 1;
    const GM_OBJ_WORK* p = playerOf(obj);
    if (p != nullptr) {
        const GM_GMK_BOULDER_RULE rule = gmGmkBigRockChaseRule(
            p->pos.x - obj->pos.x, right, std::abs(p->groundSpeed), w->nearDistance, w->slowSpeed);
        if (rule.rumble >= 0)
            rumble(obj, rule.rumble != 0);
        if (right) {
            obj->groundSpeed += rule.step;
            w->spin = static_cast<uint16_t>(w->spin + kChaseSpin);
            if (obj->groundSpeed > rule.limit)
                obj->groundSpeed = rule.limit;
        } else {
            // Rolling left mirrors the rule: a step of 768 with a limit of 0x8000 takes the speed
            // down by 768 a frame, to -0x8000 at the lowest.
            obj->groundSpeed -= rule.step;
            w->spin = static_cast<uint16_t>(w->spin - kChaseSpin);
            if (obj->groundSpeed < -rule.limit)
                obj->groundSpeed = -rule.limit;
        }
    }
    // Comes after the speed update because drop has to leave the speed at zero; returning also
    // keeps hop from running in the air.
    if (!(obj->moveFlags & GM_MOVE_ON_GROUND)) {
        drop(obj);
        return;
    }
    hop(obj);
}

void onTrigger(GM_HIT_RECT* self, GM_HIT_RECT*) {
    GM_OBJ_WORK* obj = self != nullptr ? self->owner : nullptr;
    if (obj == nullptr)
        return;
    GM_GMK_BOULDER_WORK* w = boulder(obj);
    if (alive(w->opening) != nullptr) {
        openUp(w->opening);
        w->opening = nullptr;
    }
    zoneEffect(47, obj, 50);
    drop(obj);
}

void boulderMove(GM_OBJ_WORK* obj) {
    gmEneMoveDefault(obj);
    GM_GMK_BOULDER_WORK* w = boulder(obj);
    // The results are not needed: the calls are made to clear links whose objects have died.
    alive(w->dust);
    alive(w->opening);
}

void boulderDraw(GM_OBJ_WORK* obj) {
    GM_GMK_BOULDER_WORK* w = boulder(obj);
    const FX32 y = obj->pos.y;
    const GM_OBJ_ANGLE angle = obj->angle;
    obj->pos.y += w->hopOffset;
    obj->angle.z = w->spin;
    obj->angle.x = static_cast<uint16_t>(obj->work1);
    objDrawStandard(obj);
    obj->pos.y = y;
    obj->angle = angle;
}

// Stops and gives back the sound player taken in gmGmkBigRockBoulderCreate. gmEneRelease comes
// last because the work is still read before it.
void boulderFree(GS_TASK_HEADER* header) {
    if (auto* obj = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header))) {
        GM_GMK_BOULDER_WORK* w = boulder(obj);
        if (w->se != nullptr) {
            gsSoundStopSe(w->se, 0);
            gsSoundReleaseSe(w->se);
            w->se = nullptr;
        }
    }
    gmEneRelease(header);
}

// ---- the dropper and its rocks ----

void onHatch(GM_OBJ_WORK* obj);
void through(GM_OBJ_WORK* obj);

void spinFall(GM_OBJ_WORK* obj) {
    GM_GMK_FALL_ROCK_WORK* w = fallRock(obj);
    w->spin = static_cast<uint16_t>(w->spin + w->spinStep);
}

void fallMove(GM_OBJ_WORK* obj) {
    gmEneMoveDefault(obj);
    GM_GMK_FALL_ROCK_WORK* w = fallRock(obj);
    alive(w->dust);
    alive(w->hatch);
}

void through(GM_OBJ_WORK* obj) {
    GM_GMK_FALL_ROCK_WORK* w = fallRock(obj);
    w->spin = static_cast<uint16_t>(w->spin + w->spinStep);
    // onHatch reset work0, so the dust appears on the thirtieth call, after which the rock just
    // spins and falls.
    if (++obj->work0 < kThroughFrames)
        return;
    if (GM_OBJ_WORK* dust = zoneEffect(47, obj, 50)) {
        dust->pos.y -= 64 * kPx;
        w->dust = dust;
    }
    obj->stateProc = spinFall;
}

void onHatch(GM_OBJ_WORK* obj) {
    GM_GMK_FALL_ROCK_WORK* w = fallRock(obj);
    // With a wait of 0 the hatch opens on the first call; with 30 the rock lies still for thirty
    // calls and goes on the next.
    if (obj->work0 < w->wait) {
        ++obj->work0;
        return;
    }
    // fall took gravity away to hold the rock; without this it would hang at the hatch.
    obj->moveFlags |= GM_MOVE_GRAVITY;
    obj->work0 = 0;
    if (alive(w->hatch) != nullptr)
        openUp(w->hatch);
    w->hatch = nullptr;
    gsSoundPlaySe(nullptr, "BigRock5");
    obj->stateProc = through;
}

// Waits until the rock is 24 px below the hatch's position. A rock without a hatch stays in this
// state and falls on without stopping or spinning.
void fall(GM_OBJ_WORK* obj) {
    GM_GMK_FALL_ROCK_WORK* w = fallRock(obj);
    const GM_OBJ_WORK* hatch = alive(w->hatch);
    if (hatch == nullptr || obj->pos.y < hatch->pos.y + 24 * kPx)
        return;
    if (GM_OBJ_WORK* eff = gmEffCreateZoneEffect(28, obj, gmGmkZoneKind()))
        eff->pos.z += 32 * kPx;
    gsSoundPlaySe(nullptr, "BigRock4");
    // Undoes any overshoot of the last step, so rocks come to rest at the same height.
    obj->pos.y = hatch->pos.y + 24 * kPx;
    quake(1);
    obj->moveFlags &= ~GM_MOVE_GRAVITY;
    obj->vel.y = 0;
    obj->stateProc = onHatch;
}

void fallDraw(GM_OBJ_WORK* obj) {
    GM_GMK_FALL_ROCK_WORK* w = fallRock(obj);
    const GM_OBJ_ANGLE angle = obj->angle;
    obj->angle.y = w->spin;
    obj->angle.z = static_cast<uint16_t>(w->spin + obj->work1);
    objDrawStandard(obj);
    obj->angle = angle;
}

// work0 restarts at 0 and is raised to 1 in the same call, so drops are exactly one period apart:
// with 120, one on the first step and the next 120 steps later.
void dropperStep(GM_OBJ_WORK* obj) {
    GM_GMK_ROCK_DROPPER_WORK* w = dropper(obj);
    const GM_MAP_EVENT_REC* r = w->gmk.com.mapRec;
    if (obj->work0 >= w->period && r != nullptr) {
        obj->work0 = 0;
        // param[1] is a signed byte in units of 2 px, positive upwards: 16 starts the rock 32 px
        // above the dropper, 0xF0 (-16) 32 px below it.
        const FX32 y = obj->pos.y - static_cast<int8_t>(r->param[1]) * 2 * kPx;
        GM_OBJ_WORK* rock =
            gmEvtSpawnByType(kFallingRockType, obj->pos.x, y, r->flags, r->param[0], r->param[1],
                             r->param[2], r->param[3], w->period >= kLongPeriod ? 1 : 0);
        // A full spare pool gives none: the next period tries again.
        if (rock != nullptr && rock->drawProc == fallDraw) {
            // The drawProc test shows that the spawned object is a falling rock before its larger
            // work is written to. The rock learns of its hatch here and nowhere else.
            rock->gravity = kRockGravity;
            rock->fallLimit = kRockFallLimit;
            fallRock(rock)->hatch = alive(w->hatch);
        }
    }
    ++obj->work0;
}

void dropperMove(GM_OBJ_WORK* obj) {
    gmEneMoveDefault(obj);
    alive(dropper(obj)->hatch);
}

}  // namespace

// Tries the cases in order: player behind, slow, far, middle, near. With nearDistance 100 px, far
// begins beyond 300 px, as twice 100 is less; with 200 px it begins beyond 400. The boulder gains
// from afar and eases off close up, which keeps it near a player who runs on.
GM_GMK_BOULDER_RULE gmGmkBigRockChaseRule(FX32 dx, bool rollingRight, FX32 playerSpeed,
                                          FX32 nearDistance, FX32 slowSpeed) {
    // At dx 0 a boulder rolling right still counts as chasing, while one rolling left counts as
    // past the player.
    const bool behind = rollingRight ? dx < 0 : dx >= 0;
    if (behind)
        return {768, 0x8000, 0};
    // The limit is a fixed 16 px a frame here, so a player who stops does not slow the boulder
    // down.
    if (playerSpeed < slowSpeed)
        return {512, 0x10000, -1};
    const FX32 d = std::abs(dx);
    const FX32 far = 2 * nearDistance > 300 * kPx ? 2 * nearDistance : 300 * kPx;
    if (d > far)
        return {3840, playerSpeed + 0x8000, 0};
    if (d > nearDistance)
        return {768, playerSpeed + 10240, 1};
    // The limit lies 1.5 px a frame under the player's speed, so the gap opens again.
    return {-768, playerSpeed - 6144, 1};
}

// Overwrites whatever rectTouch held, callbacks included. Clearing the hit flags keeps a contact
// recorded for the old box from counting for the new one.
void gmGmkBigRockSetHurtBox(GM_OBJ_WORK* obj) {
    GM_HIT_RECT& r = reinterpret_cast<GM_ENE_COM_WORK*>(obj)->rectTouch;
    objHitRectSet3D(&r, -40, -40, -kDepth, 40, 40, kDepth);
    r.atkPower = 1;
    r.atkBits = 0x2;
    r.defPower = 0;
    r.immuneBits = 0;
    r.onAttack = nullptr;
    r.onDefend = nullptr;
    r.flags &= ~(GM_RECT_HIT_PENDING | GM_RECT_HAS_HIT | GM_RECT_WAS_HIT | GM_RECT_ACTIVE);
    r.flags |= GM_RECT_CONTACT | GM_RECT_ACTIVE;
}

GM_OBJ_WORK* gmGmkBigRockHoleCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr) {
        std::fprintf(stderr, "gmGmkBigRockHoleCreate: no record\n");
        return nullptr;
    }
    // Rounds y down to a multiple of 32 px for opening and boulder alike: 100 px becomes 96.
    y &= ~(32 * kPx - 1);
    GM_OBJ_WORK* hole = makeHole(record, x, y);
    if (hole == nullptr)
        return nullptr;
    // The boulder gets the opening's flags and parameters, so its chase distances are set on the
    // opening's record. If none is spawned, the opening is still returned.
    GM_OBJ_WORK* b = gmEvtSpawnByType(kBoulderType, x, y, record->flags, record->param[0],
                                      record->param[1], record->param[2], record->param[3], 0);
    if (b != nullptr && b->drawProc == boulderDraw)
        boulder(b)->opening = hole;
    return hole;
}

GM_OBJ_WORK* gmGmkBigRockHatchCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr) {
        std::fprintf(stderr, "gmGmkBigRockHatchCreate: no record\n");
        return nullptr;
    }
    return makeHole(record, x, y);
}

GM_OBJ_WORK* gmGmkBigRockBoulderCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr) {
        std::fprintf(stderr, "gmGmkBigRockBoulderCreate: no record\n");
        return nullptr;
    }
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_BOULDER_WORK), GM_GMK_PRIORITY,
                                 &gmGmkBigRockFamily, kRockModel);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_GMK_BOULDER_WORK* w = boulder(obj);
    GM_HIT_RECT& t = g->com.rectTouch;
    // The trigger reaches from 40 px above the boulder to 500 px below it, so something passing
    // underneath sets it off.
    objHitRectSet3D(&t, -40, -40, -kDepth, 40, 500, kDepth);
    t.atkPower = 0;
    t.atkBits = 0;
    t.immuneBits = 0xFFFE;
    t.defPower = 0;
    t.onDefend = onTrigger;
    t.flags |= GM_RECT_CONTACT | GM_RECT_ACTIVE;
    obj->moveFlags &= ~GM_MOVE_NO_TERRAIN;
    obj->dispFlags |= GM_DISP_NO_FACING;
    objSetProbeBox(obj, -28, -28, 28, 42);
    g->com.attachObj = gmMainWork.player;
    obj->pos.z = -32 * kPx;
    w->spin = static_cast<uint16_t>(gmGmkRandStep());
    obj->work1 = static_cast<uint16_t>(gmGmkRandStep());
    w->se = gsSoundAllocSe();
    obj->stateProc = nullptr;
    obj->postProc = gmEnePostStateDefault;
    obj->moveProc = boulderMove;
    obj->drawProc = boulderDraw;
    gsTaskSetRelease(boulderFree, obj->taskHeader);
    // Both parameters count in units of 2 px: 50 gives a near distance of 100 px, 3 a slow speed
    // of 6 px a frame.
    w->nearDistance = record->param[0] * 2 * kPx;
    w->slowSpeed = record->param[1] * 2 * kPx;
    return obj;
}

GM_OBJ_WORK* gmGmkBigRockDropperCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr) {
        std::fprintf(stderr, "gmGmkBigRockDropperCreate: no record\n");
        return nullptr;
    }
    GM_GMK_WORK* g =
        gmGmkCreate(record, x, y, sizeof(GM_GMK_ROCK_DROPPER_WORK), GM_GMK_PRIORITY, nullptr, 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_GMK_ROCK_DROPPER_WORK* w = dropper(obj);
    inactiveBoxes(g);
    obj->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    w->period = record->param[0] * 60;
    // Starting with a full period makes the first step drop a rock at once.
    obj->work0 = w->period;
    // 64 px below the height where dropperStep releases the rocks; with the 24 px in fall they
    // drop 88 px before they stop.
    const FX32 hatchY = y - static_cast<int8_t>(record->param[1]) * 2 * kPx + 64 * kPx;
    GM_OBJ_WORK* hatch = gmEvtSpawnByType(kHatchType, x, hatchY, record->flags, record->param[0],
                                          record->param[1], record->param[2], record->param[3], 0);
    if (hatch != nullptr) {
        hatch->objFlags |= GM_OBJ_NO_RANGE_CHECK;
        hatch->parent = obj;
        w->hatch = hatch;
    }
    obj->stateProc = dropperStep;
    obj->moveProc = dropperMove;
    return obj;
}

// Leaves the hatch link empty; dropperStep fills it and sets the gravity values after this
// returns.
GM_OBJ_WORK* gmGmkBigRockFallCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra) {
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_FALL_ROCK_WORK), GM_GMK_PRIORITY,
                                 &gmGmkBigRockFamily, kRockModel);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_GMK_FALL_ROCK_WORK* w = fallRock(obj);
    gmGmkBigRockSetHurtBox(obj);
    obj->moveFlags |= GM_MOVE_GRAVITY | GM_MOVE_NO_TERRAIN;
    obj->dispFlags |= GM_DISP_NO_FACING;
    obj->work1 = static_cast<uint16_t>(gmGmkRandStep());
    w->spin = static_cast<uint16_t>(gmGmkRandStep());
    w->spinStep = (gmGmkRandStep() & 1) ? kSpinStep : static_cast<int16_t>(-kSpinStep);
    obj->pos.z = -32 * kPx;
    w->wait = extra != 0 ? kRestFrames : 0;
    obj->stateProc = fall;
    obj->moveProc = fallMove;
    obj->postProc = gmEnePostStateDefault;
    obj->drawProc = fallDraw;
    return obj;
}

void gmGmkBigRockBuild() { gmGmkFamilyBuild(&gmGmkBigRockFamily, kModelSlot, kTextureSlot); }
void gmGmkBigRockRelease() { gmGmkFamilyRelease(&gmGmkBigRockFamily); }
