// The steam vents: creation by direction, the set-up in phase with the
// frame counter, the quiet phase with its warning, the steam phase, the
// continuous jet, the launch and the screen effect, the base and the dial.
#include "game/gimmick/gm_gmk_psteam.h"

#include <cstdio>

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_eff.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_effobj.h"

// Runs each vent as one object whose state function is swapped as its phase changes. The creator
// reads the record and leaves setup as the first state; setup fixes the touch box and the rest
// position, then enters either the endless jet or the quiet and steam pair, which hand over to
// each other within the same frame. One timer serves both phases, rising to the period while quiet
// and falling back to zero while steaming, and the dial turns by it. The touch callback just marks
// contact; blow turns the mark into a launch when the state function runs.
GM_GMK_FAMILY gmGmkPSteamFamily = {"gmGmkPSteam", {}, false};

namespace {

constexpr int32_t kModelSlot = 1002;
constexpr int32_t kTextureSlot = 1003;
constexpr int32_t kBaseModel = 8;
constexpr int32_t kDialModel = 12;
constexpr FX32 kPx = GM_GMK_PIXEL;
// Equal to 7.5 steps of 8192, the scale that create applies to the record's speed parameter.
constexpr FX32 kDefaultSpeed = 61440;
constexpr int32_t kSteadyFrames = 60;  // the steam phase's share of the cycle
constexpr int32_t kScreenEffectEvery = 181;
constexpr int32_t kScreenPreset = 4;
constexpr int32_t kPuffEffect = 92;
constexpr int32_t kSteamEffects[3] = {95, 94, 93};  // weak, medium, strong
constexpr uint16_t kTouched = 0x1;
constexpr uint16_t kTouchedBefore = 0x2;

// By direction: body and launch angles, the puffs' offsets (pixels), the
// base's and the dial's offsets.
struct Direction {
    uint16_t bodyAngle;
    uint16_t launchAngle;
    int16_t puffs[3][2];
    int16_t base[2];
    int16_t dial[2];
};
// A full turn is 0x10000 and y grows downward, so the launch angle 0xC000 points up. The row order
// must match the direction numbers, which also index the touch boxes, the screen effect's vectors
// and the base models.
constexpr Direction kDirections[4] = {
    {0x0000, 0xC000, {{-16, 16}, {0, 16}, {16, 16}}, {0, 96}, {0, 41}},
    {0x4000, 0x0000, {{-16, -16}, {-16, 0}, {-16, 16}}, {-96, 0}, {-41, 0}},
    {0x8000, 0x4000, {{16, -16}, {0, -16}, {-16, -16}}, {0, -96}, {0, -41}},
    {0xC000, 0x8000, {{16, 16}, {16, 0}, {16, -16}}, {96, 0}, {41, 0}},
};
// Every second step is zero, so the vent returns to its rest position between two jolts. quiet
// wraps its index at 10, which must stay equal to the number of rows.
constexpr int8_t kShake[10][2] = {{0, 0}, {1, 0}, {0, 0}, {-1, 0}, {0, 0},
                                  {0, 1}, {0, 0}, {1, 1}, {0, 0},  {-1, 1}};
// The screen effect's two values by power.
constexpr float kScreenValues[3][2] = {{0.8f, 150.0f}, {0.9f, 180.0f}, {1.1f, 200.0f}};

GM_GMK_PSTEAM_WORK* work(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_PSTEAM_WORK*>(obj); }

// Drops the pointer to an object already marked dead, without touching the object. stopAndForget
// is for ending an effect that may still be running.
void forget(GM_OBJ_WORK*& link) {
    if (link != nullptr && (link->objFlags & GM_OBJ_DEAD))
        link = nullptr;
}
void stopAndForget(GM_OBJ_WORK*& link) {
    if (link != nullptr)
        objEffectStop(link);
    link = nullptr;
}

void steamOn(GM_OBJ_WORK* obj) {
    GM_GMK_PSTEAM_WORK* w = work(obj);
    // Creation can fail; the vent then blows without a visible jet, since launching depends on the
    // touch box and not on this effect.
    w->steam = gmEffCreate(kSteamEffects[w->power], obj);
    if (w->steam != nullptr)
        w->steam->angle.z = obj->angle.z;
}

void screenEffect(GM_OBJ_WORK* obj) {
    GM_GMK_PSTEAM_WORK* w = work(obj);
    KY_EFFOBJ_PARAM param{};
    param.start.x = static_cast<float>(obj->pos.x) / 4096.0f;
    // The effect's y axis points up while the object's points down, hence the sign change. With
    // pos.y at 409600 the start is -100, and an upward jet moves it to -70.
    param.start.y = -static_cast<float>(obj->pos.y) / 4096.0f;
    param.start.z = 160.0f;
    param.speed = kScreenValues[w->power][0];
    param.duration = kScreenValues[w->power][1];
    // The direction of the jet, and the centre 30 px along it.
    const float along[4][2] = {{0.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, -1.0f}, {-1.0f, 0.0f}};
    param.direction.x = along[w->direction][0];
    param.direction.y = along[w->direction][1];
    param.start.x += 30.0f * along[w->direction][0];
    param.start.y += 30.0f * along[w->direction][1];
    gmPlyRequestScreenEffect(kScreenPreset, &param);
}

void blow(GM_OBJ_WORK* obj) {
    GM_GMK_PSTEAM_WORK* w = work(obj);
    GM_OBJ_WORK* p = gmMainWork.player;
    if (w->touch & kTouched) {
        // A transforming player is not launched. Both touch bits are dropped, so contact after the
        // transformation counts as new and plays the sound again.
        if (p != nullptr && reinterpret_cast<GM_PLY_WORK*>(p)->stateId == GM_PLY_ST_TRANSFORM) {
            w->toucher = nullptr;
            w->touch = 0;
            return;
        }
        FX32 vx = 0;
        FX32 vy = 0;
        switch (w->launchAngle) {
            case 0xC000: vy = -w->speed; break;
            case 0x4000: vy = w->speed; break;
            case 0x8000: vx = -w->speed; break;
            default: vx = w->speed; break;
        }
        const GM_MAP_EVENT_REC* r = w->gmk.com.mapRec;
        // The parameter is read as a signed byte, so 0xFF gives -8192 and not 255 times 8192.
        const int32_t lock = r != nullptr ? static_cast<int8_t>(r->param[1]) * 8192 : 0;
        gmPlySteamLaunch(p, vx, vy, lock);
        // The launch repeats on each update with contact, but the sound and the vibration belong
        // to the first one. The second bit stays set until an update finds no contact.
        if (!(w->touch & kTouchedBefore)) {
            gsSoundPlaySe(nullptr, "Steam");
            gmPadVibPulse();
        }
        w->touch |= kTouchedBefore;
    } else {
        w->touch &= ~kTouchedBefore;
    }
    // The mark is used up here, so onTouch has to set it again for the next launch.
    w->touch &= ~kTouched;
    if (w->period == 0) {
        // work0 runs from 0 to 180, so the effect comes on the first call and then on every 181st
        // after it.
        if (obj->work0 == 0)
            screenEffect(obj);
        obj->work0 = (obj->work0 + 1) % kScreenEffectEvery;
    } else if (w->timer == w->period * 3 / 4) {
        screenEffect(obj);
    }
}

void quiet(GM_OBJ_WORK* obj);
void blowing(GM_OBJ_WORK* obj);

void quietStart(GM_OBJ_WORK* obj) {
    GM_GMK_PSTEAM_WORK* w = work(obj);
    for (GM_OBJ_WORK*& puff : w->puffs)
        puff = nullptr;
    // With the hit boxes off no new contact is marked. The quiet phase still calls blow, which
    // then clears the old contact bits, so the next jet sounds again on first touch.
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    obj->stateProc = quiet;
    // The new state runs at once, so no frame passes between the phases without an update.
    quiet(obj);
}

void makePuffs(GM_OBJ_WORK* obj) {
    GM_GMK_PSTEAM_WORK* w = work(obj);
    const Direction& d = kDirections[w->direction];
    for (int i = 0; i < 3; ++i) {
        GM_OBJ_WORK* puff = gmEffCreate(kPuffEffect, obj);
        if (puff == nullptr)
            continue;
        puff->pos = GM_OBJ_VEC{obj->pos.x + d.puffs[i][0] * kPx, obj->pos.y + d.puffs[i][1] * kPx,
                               obj->pos.z + 16 * kPx};
        // The three puffs fan out by 0x2000, which is 45 degrees, to either side of the vent's own
        // angle.
        puff->angle.z = static_cast<uint16_t>(obj->angle.z + (i - 1) * 0x2000);
        w->puffs[i] = puff;
    }
}

void quiet(GM_OBJ_WORK* obj) {
    GM_GMK_PSTEAM_WORK* w = work(obj);
    ++w->timer;
    if (w->timer < w->period) {
        // The last quarter is the warning. With a period of 120 it covers the timer values 90 to
        // 119.
        if (w->timer >= w->period * 3 / 4) {
            // A new set is made when all three links are empty. ventMove empties the link of a
            // puff that has died, so the puffing repeats until the steam starts.
            if (w->puffs[0] == nullptr && w->puffs[1] == nullptr && w->puffs[2] == nullptr)
                makePuffs(obj);
            // The offset is added to the stored rest position and not to the current one, so the
            // shaking cannot drift.
            obj->pos.x = w->restX + kShake[obj->work1][0] * kPx;
            obj->pos.y = w->restY + kShake[obj->work1][1] * kPx;
            obj->work1 = (obj->work1 + 1) % 10;
        }
        blow(obj);
        return;
    }
    for (GM_OBJ_WORK*& puff : w->puffs)
        stopAndForget(puff);
    obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    obj->work1 = 0;
    // The shake may have stopped on a displaced step; the vent must be back at rest before the
    // steam effect is created from it.
    obj->pos.x = w->restX;
    obj->pos.y = w->restY;
    steamOn(obj);
    obj->stateProc = blowing;
    blowing(obj);
}

void blowing(GM_OBJ_WORK* obj) {
    GM_GMK_PSTEAM_WORK* w = work(obj);
    // Falls faster than it rose: with a period of 120 it loses 2 a frame and is empty after 60
    // frames.
    w->timer = static_cast<int16_t>(w->timer - w->period / kSteadyFrames);
    if (w->timer > 0) {
        blow(obj);
        return;
    }
    stopAndForget(w->steam);
    w->timer = 0;
    quietStart(obj);
}

void startSteam(GM_OBJ_WORK* obj) {
    obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    steamOn(obj);
    obj->stateProc = blowing;
    blowing(obj);
}

void continuous(GM_OBJ_WORK* obj) { blow(obj); }

// Contacts with anything but the current player are ignored, yet the box is rearmed in either case
// so that it can report again.
void onTouch(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    if (other != nullptr && other->owner != nullptr && other->owner == gmMainWork.player) {
        GM_GMK_PSTEAM_WORK* w = work(self->owner);
        w->touch |= kTouched;
        w->toucher = other->owner;
    }
    gmGmkRearm(self);
}

void ventDraw(GM_OBJ_WORK* obj) {
    const uint16_t angle = obj->angle.z;
    // The angle gives the effects and the dial their direction, but the vent and its base have a
    // separate model for each direction. Drawing with the angle would turn them twice, so it is
    // cleared for the draw and put back.
    obj->angle.z = 0;
    objDrawStandard(obj);
    obj->angle.z = angle;
}

void dial(GM_OBJ_WORK* obj) {
    GM_OBJ_WORK* vent = obj->parent;
    if (vent == nullptr)
        return;
    const GM_GMK_PSTEAM_WORK* w = work(vent);
    // The phase as a fraction of a full turn: timer 30 of period 120 gives 16384, a quarter turn.
    // At timer 120 the sum wraps in 16 bits to the vent's own angle. A zero period is kept out of
    // the division.
    const uint32_t a = w->period != 0 ? static_cast<uint32_t>(static_cast<uint16_t>(w->timer)) *
                                            65536u / static_cast<uint32_t>(w->period)
                                      : 0u;
    obj->angle.z = static_cast<uint16_t>(vent->angle.z + a);
    obj->parentOffset.z = static_cast<FX32>((a + 4096) >> 3);
    obj->drawOffset.x = vent->drawOffset.x;
    obj->drawOffset.y = vent->drawOffset.y;
}

// Returns null when the model or the object cannot be had; the vent works without its parts.
GM_OBJ_WORK* makePart(GM_OBJ_WORK* vent, int32_t model) {
    const GM_OBJ_MODEL* source = gmGmkFamilyModel(&gmGmkPSteamFamily, model);
    if (source == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = gmEffCreateChildObject(sizeof(GM_GMK_PSTEAM_PART_WORK), vent);
    if (obj == nullptr)
        return nullptr;
    objAttachModel(obj, &reinterpret_cast<GM_GMK_PSTEAM_PART_WORK*>(obj)->model, source);
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    obj->dispFlags &= ~GM_DISP_NO_ROTATION;
    obj->dispFlags |= GM_DISP_NO_FACING;
    obj->angle.z = vent->angle.z;
    return obj;
}

void makeCompanions(GM_OBJ_WORK* obj) {
    GM_GMK_PSTEAM_WORK* w = work(obj);
    const Direction& d = kDirections[w->direction];
    if (GM_OBJ_WORK* base = makePart(obj, kBaseModel + w->direction)) {
        base->drawProc = ventDraw;
        // The base is placed once in world coordinates and does not follow, so it stays still
        // while the vent shakes. The dial follows its parent and shakes along.
        base->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
        base->pos = GM_OBJ_VEC{obj->pos.x + d.base[0] * kPx, obj->pos.y + d.base[1] * kPx,
                               obj->pos.z - 16 * kPx};
        base->stateProc = nullptr;
    }
    if (GM_OBJ_WORK* dialObj = makePart(obj, kDialModel)) {
        dialObj->parentOffset = GM_OBJ_VEC{d.dial[0] * kPx, d.dial[1] * kPx, 0};
        dialObj->objFlags |= GM_OBJ_FOLLOW_PARENT;
        dialObj->stateProc = dial;
        w->dial = dialObj;
    }
}

void setup(GM_OBJ_WORK* obj) {
    GM_GMK_PSTEAM_WORK* w = work(obj);
    const Direction& d = kDirections[w->direction];
    // The blow box: 96 px along the jet for medium power, 64 weak, 128 strong.
    static constexpr int16_t kBoxes[4][4] = {
        {-8, -96, 8, 0}, {0, -8, 96, 8}, {-8, 0, 8, 96}, {-96, -8, 0, 8}};
    int16_t box[4] = {kBoxes[w->direction][0], kBoxes[w->direction][1], kBoxes[w->direction][2],
                      kBoxes[w->direction][3]};
    if (w->power != 1)
        for (int16_t& edge : box)
            if (edge == 96 || edge == -96)
                edge = static_cast<int16_t>(edge / 96 * (w->power == 0 ? 64 : 128));
    w->gmk.com.rectDef.flags &= ~GM_RECT_ACTIVE;
    w->gmk.com.rectAtk.flags &= ~GM_RECT_ACTIVE;
    GM_HIT_RECT& r = w->gmk.com.rectTouch;
    gmGmkSetContactBox(&r, box[0], box[1], box[2], box[3], onTouch, false);
    r.flags &= ~(GM_RECT_HIT_PENDING | GM_RECT_HAS_HIT | GM_RECT_WAS_HIT | GM_RECT_CONTACT);
    obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    w->launchAngle = d.launchAngle;
    obj->angle.z = d.bodyAngle;
    w->timer = 0;
    w->steam = nullptr;
    w->touch = 0;
    // Must be taken before the first quiet update, which moves the vent relative to this point.
    w->restX = obj->pos.x;
    w->restY = obj->pos.y;
    if (w->period == 0) {
        steamOn(obj);
        if (w->steam != nullptr)
            w->steam->pos.z -= kPx;
        obj->stateProc = continuous;
        blow(obj);
        // A continuous vent leaves here, before the base and dial are made.
        return;
    }
    // The added 60 keeps the divisor above zero, and the unsigned cast keeps the remainder from
    // being negative. With a period of 120 the cycle is 180; frame 200 leaves 20, which starts the
    // steam phase with the timer at 40.
    const uint32_t cycle = static_cast<uint32_t>(w->period) + kSteadyFrames;
    const auto t = static_cast<int32_t>(static_cast<uint32_t>(gmMainWork.frameCount) % cycle);
    if (t >= kSteadyFrames) {
        w->timer = static_cast<int16_t>(w->period + kSteadyFrames - t);
        quietStart(obj);
    } else {
        w->timer = static_cast<int16_t>(w->period * t / kSteadyFrames);
        startSteam(obj);
    }
    makeCompanions(obj);
}

// Dead effects and companions are forgotten.
void ventMove(GM_OBJ_WORK* obj) {
    // The links are checked after the default move, so a later update does not stop or test an
    // object that has died.
    gmEneMoveDefault(obj);
    GM_GMK_PSTEAM_WORK* w = work(obj);
    forget(w->toucher);
    forget(w->dial);
    forget(w->steam);
    for (GM_OBJ_WORK*& puff : w->puffs)
        forget(puff);
}

GM_OBJ_WORK* create(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t direction) {
    if (record == nullptr) {
        std::fprintf(stderr, "gmGmkPSteamCreate: no record\n");
        return nullptr;
    }
    const bool periodic = record->param[3] != 0;
    // Models 0 to 3 are the periodic vents and 4 to 7 the continuous ones, each in direction
    // order.
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_PSTEAM_WORK), GM_GMK_PRIORITY,
                                 &gmGmkPSteamFamily, periodic ? direction : direction + 4);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_GMK_PSTEAM_WORK* w = work(obj);
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    obj->dispFlags |= GM_DISP_NO_FACING;
    obj->drawProc = ventDraw;
    obj->moveProc = ventMove;
    obj->pos.z = 152 * kPx;
    w->power = gmGmkPSteamPower(record->flags);
    w->speed = record->param[2] != 0 ? record->param[2] * 8192 : kDefaultSpeed;
    w->period = static_cast<int16_t>(record->param[3] * 2);
    w->direction = direction;
    obj->angle.z = kDirections[direction].bodyAngle;
    // The box, the timer and the companions wait until setup runs as the first state.
    obj->stateProc = setup;
    return obj;
}

}  // namespace

int16_t gmGmkPSteamPower(uint16_t flags) {
    // Both 0 and 3 fall to the default, so medium is the result when neither or both bits are set.
    switch (flags & 3) {
        case 1: return 0;
        case 2: return 2;
        default: return 1;
    }
}

GM_OBJ_WORK* gmGmkPSteamCreateUp(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    return create(record, x, y, 0);
}
GM_OBJ_WORK* gmGmkPSteamCreateRight(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    return create(record, x, y, 1);
}
GM_OBJ_WORK* gmGmkPSteamCreateDown(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    return create(record, x, y, 2);
}
GM_OBJ_WORK* gmGmkPSteamCreateLeft(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    return create(record, x, y, 3);
}

void gmGmkPSteamBuild() { gmGmkFamilyBuild(&gmGmkPSteamFamily, kModelSlot, kTextureSlot); }
void gmGmkPSteamRelease() { gmGmkFamilyRelease(&gmGmkPSteamFamily); }
