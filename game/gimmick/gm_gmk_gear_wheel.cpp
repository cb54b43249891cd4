// The gear stop mark (its place is a rolling gear's limit; it remembers the
// gear's finish) and the gear wheel (engaged by a ridden rolling gear at its
// limit, cranked down to 0 and written into its switch entry, then wound
// for good or unwound again).
#include <cstdio>
#include <cstdlib>

#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_gear.h"
#include "game/gimmick/gm_gmk_switch.h"
#include "game/include/gm_ply_work.h"
#include "game/stage/gm_evt.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_object.h"
#include "library/zu/zu_math.h"

namespace {

constexpr uint32_t kRectFlagsClear = 0x10300;
constexpr uint32_t kDispFlags = 0x1000100;
// The progress of a wheel that has not been wound; cranking takes it down to 0.
constexpr int32_t kFull = 0x10000;
constexpr int32_t kTooth = 5461;  // a twelfth of a turn
constexpr int32_t kHalfTooth = 2730;
constexpr uint16_t kPlayerClass = 1;

GM_GMK_GEAR_WORK* work(GM_OBJ_WORK* obj) { return gmGmkGearWork(obj); }

// The attack box of the mark and the wheel: it reaches the rolling gear's
// first box (attack kind 0x8), group 0 against group 1.
void attackBox(GM_OBJ_WORK* obj, int16_t half, GM_HIT_PROC routine) {
    // The box only attacks: it is immune to all 16 attack kinds and has no defend routine. The old
    // flags are cleared before the new ones are set.
    GM_HIT_RECT& r = work(obj)->gmk.com.rectAtk;
    objHitRectSet3D(&r, static_cast<int16_t>(-half), static_cast<int16_t>(-half), -16, half, half,
                    16);
    r.atkPower = 1;
    r.defPower = 0;
    r.atkBits = 0x8;
    r.immuneBits = 0xFFFF;
    objHitRectSetGroup(&r, 0, 0x2);
    r.flags &= ~kRectFlagsClear;
    r.flags |= GM_RECT_ACTIVE | GM_RECT_CONTACT;
    r.onAttack = routine;
    r.onDefend = nullptr;
}

// Ends an engagement with the progress full again, so the next one starts from the top. The wheel
// may then leave by the range check as before.
void toRest(GM_OBJ_WORK* wheel) {
    GM_GMK_GEAR_WORK* w = work(wheel);
    w->gear = nullptr;
    wheel->objFlags &= ~GM_OBJ_NO_RANGE_CHECK;
    w->atRest = 1;
    w->progress = kFull;
    wheel->stateProc = gmGmkGearWheelIdle;
}

}  // namespace

// ---- the stop mark ----

GM_OBJ_WORK* gmGmkGearStopCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr) {
        std::fprintf(stderr, "gmGmkGearStopCreate: no record\n");
        return nullptr;
    }
    if (!gmGmkGearData.built) {
        gmGmkDecline(record);
        return nullptr;
    }
    GM_GMK_WORK* g =
        gmGmkCreate(record, x, y, sizeof(GM_GMK_GEAR_WORK), GM_GMK_PRIORITY_CARRIER, nullptr, 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* mark = &g->com.obj;
    mark->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    mark->dispFlags |= GM_DISP_HIDDEN;
    // A nonzero byte here makes the mark create a finished gear at its own place. The mark then
    // needs no attack box and no state, and only keeps that gear as its parent.
    if (reinterpret_cast<const uint8_t*>(record)[11] != 0) {
        GM_OBJ_WORK* gear = gmEvtSpawnByType(GM_GMK_GEAR_ROLLING, x, y, 0, 0, 0, 0, 0, 1);
        mark->objFlags |= GM_OBJ_NO_HIT_RECTS | GM_OBJ_NO_RANGE_CHECK;
        mark->parent = gear;
        return mark;
    }
    mark->moveProc = gmGmkGearForgetLinks;
    attackBox(mark, 32, gmGmkGearStopOnHit);
    mark->stateProc = (record->flags & 0x1) ? gmGmkGearStopWatch : nullptr;
    return mark;
}

void gmGmkGearStopOnHit(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* mark = self->owner;
    GM_OBJ_WORK* gear = other->owner;
    if (mark == nullptr)
        return;
    // Hits on other objects are cancelled. The limit is stored by the gear's own routine; the mark
    // keeps a link only if it has flag 0x1 and so watches for the finish.
    if (gmGmkGearRolling(gear) == nullptr) {
        objHitRectCancel(self, other);
        return;
    }
    if (gmGmkGearFlags(work(mark)) & 0x1)
        work(mark)->gear = gear;
}

// Asks the linked gear at each call whether it is finished, takes over the mark once and then
// stops watching.
void gmGmkGearStopWatch(GM_OBJ_WORK* mark) {
    GM_GMK_GEAR_WORK* w = work(mark);
    if (w->gear == nullptr || !gmGmkGearFinished(work(w->gear)))
        return;
    gmGmkGearSetFinished(w);
    mark->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    mark->parent = w->gear;
    mark->stateProc = nullptr;
}

// ---- the wheel ----

void gmGmkGearWheelSetup(GM_OBJ_WORK* wheel) {
    GM_GMK_GEAR_WORK* w = work(wheel);
    GM_OBJ_COLL_BLOCK& b = w->gmk.com.collBlock;
    wheel->drawProc = gmGmkGearDraw;
    b.cells = gmGmkGearData.member[16];
    b.cellAngles = gmGmkGearData.member[17];
    // These two boxes serve the rolling gear for its hits and for mounting; the wheel works with
    // its attack box alone.
    w->gmk.com.rectDef.flags &= ~GM_RECT_ACTIVE;
    w->gmk.com.rectTouch.flags &= ~GM_RECT_ACTIVE;
    attackBox(wheel, 92, gmGmkGearWheelOnHit);
    wheel->dispFlags |= kDispFlags;
    wheel->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    w->progress = kFull;
    const int32_t p3 = gmGmkGearParam(w, 3);
    // A full unwinding takes about 30 steps per unit of parameter 3: 4 gives 65536 / 120 = 546.
    // Zero is kept out of the division and stands for a wheel that stays wound.
    w->unwindRate = p3 != 0 ? kFull / (p3 * 30) : 0;
    w->gear = nullptr;
    w->atRest = 1;
    wheel->stateProc = gmGmkGearWheelIdle;
}

// Engages only a rolling gear that has a rider, shares parameter 2 with the wheel and stands at
// its limit. Before the limit is reached the hit is cancelled.
void gmGmkGearWheelOnHit(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* wheel = self->owner;
    GM_OBJ_WORK* gear = other->owner;
    if (wheel == nullptr)
        return;
    GM_GMK_GEAR_WORK* g = gmGmkGearRolling(gear);
    if (g == nullptr || g->gmk.com.attachObj == nullptr) {
        objHitRectCancel(self, other);
        return;
    }
    GM_GMK_GEAR_WORK* w = work(wheel);
    if (gmGmkGearParam(g, 2) != gmGmkGearParam(w, 2))
        return;
    if (!gmGmkGearAtLimit(gear)) {
        objHitRectCancel(self, other);
        return;
    }
    w->gear = gear;
    // The parameters are read as signed bytes, so 255 means -1; the vertical one is negated for
    // the camera shift.
    gmGmkGearEngage(gear, static_cast<int8_t>(gmGmkGearParam(w, 0)),
                    -static_cast<int8_t>(gmGmkGearParam(w, 1)));
    gmGmkGearWheelEngage(gear, wheel);
}

void gmGmkGearWheelEngage(GM_OBJ_WORK*, GM_OBJ_WORK* wheel) {
    GM_GMK_GEAR_WORK* w = work(wheel);
    // A wheel that is engaged again before it came to rest makes no sound.
    if (w->atRest)
        gsSoundPlaySe(nullptr, "Gear2");
    w->atRest = 0;
    wheel->stateProc = gmGmkGearWheelAlign;
}

void gmGmkGearWheelIdle(GM_OBJ_WORK*) {}

// Sets the wheel's angle once to fit the teeth of the gear, then hands over to the meshing state.
// While both tooth numbers are equal it stays here.
void gmGmkGearWheelAlign(GM_OBJ_WORK* wheel) {
    GM_GMK_GEAR_WORK* w = work(wheel);
    if (w->gear == nullptr) {
        w->progress = kFull;
        w->atRest = 1;
        w->gear = nullptr;
        wheel->stateProc = gmGmkGearWheelIdle;
        return;
    }
    const int32_t g = work(w->gear)->turnAngle;
    const int32_t a = 2 * ((g - kHalfTooth) / kTooth);
    const int32_t b = 2 * ((static_cast<int32_t>(w->turnAngle) - kTooth) / kTooth);
    if (static_cast<uint16_t>(a) == static_cast<uint16_t>(b))
        return;
    // With the gear at 10000 the tooth term a is 2, so the angle is (2730 - 10922) / 2 - 10000 =
    // -14096, stored as 51440.
    w->turnAngle = static_cast<uint16_t>((kHalfTooth - a * kTooth) / 2 - g);
    wheel->stateProc = gmGmkGearWheelMesh;
}

void gmGmkGearWheelMesh(GM_OBJ_WORK* wheel) {
    GM_GMK_GEAR_WORK* w = work(wheel);
    if (w->gear == nullptr) {
        toRest(wheel);
        return;
    }
    GM_GMK_GEAR_WORK* g = work(w->gear);
    const int32_t k = g->turnStep;
    // The wheel loses what the gear gains, so the sum of both angles keeps the value set at
    // alignment and the teeth stay in mesh. The tilt is mirrored for the same reason.
    w->turnAngle = static_cast<uint16_t>(w->turnAngle - k);
    w->tilt = static_cast<int16_t>(-g->tilt);
    if (wheel->model != nullptr)
        zuMakeRotateZMatrix(&wheel->model->matB, static_cast<ANGLE16>(w->tilt + 2 * w->turnAngle));
    const GM_OBJ_COLL_BLOCK& b = w->gmk.com.collBlock;
    GM_OBJ_WORK* p = b.rider != nullptr ? b.rider : b.toucher;
    if (p != nullptr && p->category == kPlayerClass)
        gmGmkGearCarry(p, wheel, -2 * k);

    // Brings the turn to one sign for all rail and limit kinds: negative while the rider cranks
    // toward the limit, positive while unwinding.
    const int32_t c = gmGmkGearVertical(g) != gmGmkGearLimitLow(g) ? -k : k;
    int32_t progress = w->progress + c;
    progress = progress < 0 ? 0 : (progress > kFull ? kFull : progress);
    w->progress = progress;
    GM_SWITCH_ENTRY* e = gmGmkSwitchEntry(gmGmkGearParam(w, 2));
    // The entry is on while the wheel is wound or stands still, and off while it unwinds. The
    // value is the progress rounded to sixteenths, so 65536 gives 4096.
    e->on = c <= 0 ? 1 : 0;
    e->latched = 1;
    e->value = (progress + 8) / 16;

    if (progress <= 0) {
        // With a nonzero parameter 3 the wheel stays in this state at 0, because the gear's
        // unwinding must still raise its progress. Otherwise it is finished and lets the gear go.
        if (gmGmkGearParam(w, 3) != 0) {
            wheel->objFlags |= GM_OBJ_NO_RANGE_CHECK;
        } else {
            gmGmkGearSetFinished(w);
            wheel->stateProc = nullptr;
            w->gear = nullptr;
        }
        return;
    }
    // Unwound: back at the top after having risen to it.
    if (progress >= kFull && c > 0)
        toRest(wheel);
}
