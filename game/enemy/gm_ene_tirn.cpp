// The burrower: buried, popping out, in the air, landing, walking and
// turning; and its water test.
#include "game/enemy/gm_ene_tirn.h"

#include "game/enemy/gm_ene_create.h"
#include "game/gimmick/gm_gmk_switch.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_flags.h"
#include "game/include/gm_obj_sys.h"
#include "game/stage/gm_eff.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"

namespace {

// Takes the burrower from waiting underground through a jump to walking and turning, one stateProc
// routine for each stage. A wall met while walking sends it back to gmEneTirnPop, so the first
// leap and later hops share the same air and landing states. Terrain collision is off while it
// rises and comes back when it starts to fall, and landing is accepted only after that. The water
// test keeps a single below-surface bit and acts when the bit changes, so the states call it as
// they move.
constexpr FX32 kFrame = GM_ENE_PIXEL;
constexpr FX32 kSpeed = 0x800;  // 0.5 px a frame
constexpr FX32 kPopSpeed = -6 * GM_ENE_PIXEL;
// About 0.16 px a frame. Against the start speed of 6 px that gives a rise of about 38 frames and
// 112 px, with some 19 px of sideways travel.
constexpr FX32 kGravity = 0x28F;
constexpr FX32 kPushUp = 16 * GM_ENE_PIXEL;
// 216000 frames is an hour at 60 frames a second, and the scaled value still fits 32 bits.
constexpr FX32 kNoTurn = 216000 * kFrame;
constexpr int32_t kTriggerDistSq = 25600;  // 160 px
constexpr int32_t kNearDistSq = 6400;      // 80 px
constexpr int32_t kBuriedWaterOffset = 48;
constexpr uint16_t kNoWater = 0xFFFF;
constexpr uint16_t kFlagNeverTurns = 0x2;
constexpr uint16_t kFlagSwitchMode = 0x4;
constexpr int32_t kSwitchLast = 63;

GM_ENE_TIRN_WORK* tirnOf(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_ENE_TIRN_WORK*>(obj); }
bool facesLeft(const GM_OBJ_WORK* obj) { return (obj->dispFlags & GM_DISP_MIRROR_X) != 0; }
FX32 facingSpeed(const GM_OBJ_WORK* obj) { return facesLeft(obj) ? -kSpeed : kSpeed; }

void setProbeBox(GM_OBJ_WORK* obj, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    obj->probeBox[0] = x0;
    obj->probeBox[1] = y0;
    obj->probeBox[2] = x1;
    obj->probeBox[3] = y1;
}

// Stuck in the terrain on all four sides: up by 16 px.
void pushUpIfStuck(GM_OBJ_WORK* obj) {
    // The contact flags must be set together; standing on ground against one wall does not count.
    // The callers repeat the test each frame, so a deeply buried body climbs 16 px at a time.
    if ((obj->moveFlags & GM_MOVE_CONTACTS) == GM_MOVE_CONTACTS)
        obj->pos.y -= kPushUp;
}

void toPop(GM_OBJ_WORK* obj) { obj->stateProc = gmEneTirnPop; }

void toWalk(GM_OBJ_WORK* obj) {
    objSetMotionByFacing(obj, GM_ENE_TIRN_WALK_LEFT, GM_ENE_TIRN_WALK_RIGHT);
    obj->dispFlags |= GM_DISP_LOOP;
    // The walking speed is set here and gmEneTirnWalk leaves it alone, so facing has to be right
    // before this is called.
    obj->vel.x = facingSpeed(obj);
    obj->stateProc = gmEneTirnWalk;
}

void toTurn(GM_OBJ_WORK* obj) {
    objBlendMotionByFacing(obj, GM_ENE_TIRN_TURN_LEFT, GM_ENE_TIRN_TURN_RIGHT);
    // The walk motion loops, but the turn has to play once because gmEneTirnTurn waits for its
    // end.
    obj->dispFlags &= ~GM_DISP_LOOP;
    obj->stateProc = gmEneTirnTurn;
}

}  // namespace

const GM_ENE_PATROL gmEneTirnPatrol = {kSpeed, 0x66, 20 * GM_ENE_PIXEL, GM_ENE_TIRN_TURN_RIGHT,
                                       GM_ENE_TIRN_TURN_LEFT};

GM_OBJ_WORK* gmEneTirnCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_KIND_WORK* k = gmEneKindCreate(GM_ENE_KIND_TIRN, record, x, y, sizeof(GM_ENE_TIRN_WORK));
    if (k == nullptr)
        return nullptr;
    auto* w = reinterpret_cast<GM_ENE_TIRN_WORK*>(k);
    GM_ENE_COM_WORK& com = k->com;
    GM_OBJ_WORK* obj = &com.obj;
    w->switchMode = (gmEneRecordFlags(record) & kFlagSwitchMode) != 0;
    // The switch table has 64 entries: the index stops at the last one.
    int32_t index = gmEneParam1(record);
    w->switchIndex = index < 0 ? 0 : (index > kSwitchLast ? kSwitchLast : index);
    w->accel = gmEneTirnPatrol.accel;
    w->brake = gmEneTirnPatrol.brake;
    objHitRectSet2DActive(&com.rectAtk, -11, -24, 11, 0);
    objHitRectSet2DActive(&com.rectDef, -19, -32, 19, 0);
    objHitRectSet2D(&com.rectTouch, -19, -32, 19, 0);
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_NO_TERRAIN) | GM_MOVE_GRAVITY;
    // While buried the box sits about 40 px above the origin; gmEneTirnAir moves it down to the
    // feet when terrain comes back on.
    setProbeBox(obj, -4, -44, 4, -38);
    objSetMotion(obj, GM_ENE_TIRN_BURIED);
    obj->dispFlags |= GM_DISP_LOOP;
    obj->pos.z = -10 * GM_ENE_PIXEL;
    obj->stateProc = gmEneTirnBuried;
    return obj;
}

void gmEneTirnWaterTest(GM_OBJ_WORK* obj, int32_t offset) {
    const uint16_t level = gmMainWork.waterLevel;
    // Without water the stored bit is left as it was.
    if (level == kNoWater)
        return;
    GM_ENE_TIRN_WORK* w = tirnOf(obj);
    // With the level at 600 and the body at y 640, offset 0 compares 600 with 640 and finds it
    // below; offset 48 compares with 592 and finds it above.
    const bool below = static_cast<int32_t>(level) <= (obj->pos.y >> 12) - offset;
    const bool was = (w->water & GM_ENE_TIRN_BELOW) != 0;
    if (below == was)
        return;
    // The splash bit is first set when the body starts to fall, so a crossing on the first way up
    // flips the state silently.
    if (w->water & GM_ENE_TIRN_SPLASHES) {
        gmEffCreate(GM_ENE_TIRN_SPLASH_EFFECT, obj);
        gsSoundPlaySe(nullptr, "Spray");
    }
    w->water ^= GM_ENE_TIRN_BELOW;
}

void gmEneTirnBuried(GM_OBJ_WORK* obj) {
    GM_ENE_TIRN_WORK* w = tirnOf(obj);
    // A burrower in switch mode ignores the player's distance altogether.
    const bool trigger = w->switchMode ? gmGmkSwitchIsOn(w->switchIndex) != 0
                                       : gmEnePlayerDistSq(obj) <= kTriggerDistSq;
    if (!trigger)
        return;
    // Tests the point 48 px above the buried body, and records on which side of the surface it
    // starts before the leap.
    gmEneTirnWaterTest(obj, kBuriedWaterOffset);
    // The dirt thrown up at the surface above it.
    if (GM_OBJ_WORK* effect = gmEffCreateEnemyEffect(GM_ENE_TIRN_EFFECT_ROW, obj))
        gmEffSetOffsetRaw(effect, 0.0f, 30.0f, 0.0f);
    toPop(obj);
}

// Runs for one call, setting up the leap and passing on to gmEneTirnAir. The sideways speed
// follows the facing, so a hop carries on toward the wall that caused it.
void gmEneTirnPop(GM_OBJ_WORK* obj) {
    objSetMotion(obj, GM_ENE_TIRN_BURIED);
    obj->dispFlags |= GM_DISP_LOOP;
    obj->pos.y -= 4 * GM_ENE_PIXEL;
    obj->vel.y = kPopSpeed;
    obj->gravity = kGravity;
    // Out through the ground (or over a wall) without terrain until it falls.
    obj->moveFlags = (obj->moveFlags & ~(GM_MOVE_ON_GROUND | GM_MOVE_WALL_FRONT)) |
                     GM_MOVE_GRAVITY | GM_MOVE_NO_TERRAIN;
    obj->vel.x = facingSpeed(obj);
    tirnOf(obj)->landed = 0;
    gmEneTirnWaterTest(obj, 0);
    obj->stateProc = gmEneTirnAir;
}

void gmEneTirnAir(GM_OBJ_WORK* obj) {
    GM_ENE_TIRN_WORK* w = tirnOf(obj);
    obj->vel.x = facingSpeed(obj);
    // True once in each leap, as the block clears the no-terrain flag it tests.
    if (obj->vel.y > 0 && (obj->moveFlags & GM_MOVE_NO_TERRAIN)) {
        objSetMotion(obj, GM_ENE_TIRN_AIR);
        obj->dispFlags |= GM_DISP_LOOP;
        obj->moveFlags &= ~GM_MOVE_NO_TERRAIN;
        w->water |= GM_ENE_TIRN_SPLASHES;
        setProbeBox(obj, -4, -8, 4, -2);
        obj->pos.z = 0;
    }
    // A wall met in the air reverses the body, unlike one met on foot, which makes it hop.
    if (obj->moveFlags & GM_MOVE_WALL_FRONT) {
        obj->dispFlags ^= GM_DISP_MIRROR_X;
        obj->vel.x = facingSpeed(obj);
    }
    gmEneTirnWaterTest(obj, 0);
    // The ground flag was cleared at the leap, so it counts only when set by terrain contact since
    // then.
    if (!(obj->moveFlags & GM_MOVE_NO_TERRAIN) && (obj->moveFlags & GM_MOVE_ON_GROUND)) {
        objSetMotionByFacing(obj, GM_ENE_TIRN_LAND_LEFT, GM_ENE_TIRN_LAND_RIGHT);
        w->landed = 1;
        obj->stateProc = gmEneTirnLand;
    }
}

void gmEneTirnLand(GM_OBJ_WORK* obj) {
    gmEneTirnWaterTest(obj, 0);
    pushUpIfStuck(obj);
    if (obj->dispFlags & GM_DISP_MOTION_END)
        toWalk(obj);
}

void gmEneTirnWalk(GM_OBJ_WORK* obj) {
    GM_ENE_TIRN_WORK* w = tirnOf(obj);
    // Comes before the wall test, so a crossing on the frame of a hop is still noticed.
    gmEneTirnWaterTest(obj, 0);
    pushUpIfStuck(obj);
    if (obj->moveFlags & GM_MOVE_WALL_FRONT) {
        // Hops over the wall.
        toPop(obj);
        return;
    }
    const bool neverTurns = (gmEneRecordFlags(w->kind.com.mapRec) & kFlagNeverTurns) != 0;
    if (neverTurns) {
        // Held at the full wait, and the return skips both the chance turn and the turn toward the
        // player.
        w->turnTimer = kNoTurn;
        return;
    }
    if (gmEnePlayerDistSq(obj) > kNearDistSq) {
        // Far from the player one chance is drawn when the timer has run out, then the wait is an
        // hour. If the draw fails, the body keeps its direction until the player has come near and
        // left again or that time has passed.
        if (w->turnTimer >= kFrame) {
            w->turnTimer -= kFrame;
            return;
        }
        w->turnTimer = kNoTurn;
        // The mask drops the low four bits, so the smallest value that turns it is 0x8010.
        if ((gmEneRandom() & 0xFFF0) > 0x8000)
            toTurn(obj);
        return;
    }
    // Clearing the timer near the player makes the chance draw happen on the first walking frame
    // after he is more than 80 px away.
    w->turnTimer = 0;
    if (gmEnePlayerInFront(obj, true))  // the player is behind it
        toTurn(obj);
}

void gmEneTirnTurn(GM_OBJ_WORK* obj) {
    gmEnePatrolStep(obj, gmEneTirnPatrol);
    if (!(obj->dispFlags & GM_DISP_MOTION_END))
        return;
    // The flip comes before toWalk, which picks both the motion and the sign of the speed from the
    // facing.
    obj->dispFlags ^= GM_DISP_MIRROR_X;
    toWalk(obj);
}
