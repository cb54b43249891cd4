// The star: idle, the approach with its one spin, the charge, the burst into
// shards and the vanish; the shards fly straight until the range check
// takes them.
#include "game/enemy/gm_ene_vordel.h"

#include <cmath>

#include "game/enemy/gm_ene_com.h"
#include "game/enemy/gm_ene_create.h"
#include "game/include/gm_obj_flags.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gm_res_slot.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_evt.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/zu/zu_matrix.h"

namespace {

// Runs a star enemy as a chain of state routines and builds the shards it throws. Each state
// points obj->stateProc at the next when its time or range condition is met, from gmEneVordelIdle
// through the approach, charge and burst to the vanish, and none goes back. They share one timer
// in the work, so a state loads it for the next one that counts. gmEneVordelShardCreate sets no
// speed; the burst gives each shard its place, angle and velocity afterwards.
constexpr FX32 kFrame = GM_ENE_PIXEL;
constexpr FX32 kZ = 10 * GM_ENE_PIXEL;
constexpr FX32 kScale = 5120;           // 1.25
constexpr int32_t kNearDistSq = 16384;  // 128 px
// About 0.707 in FX32 (2896 / 4096), the x and y of a unit vector at 45 degrees, used when there
// is no living player to aim at.
constexpr FX32 kDeadDiagonal = 0x0B50;
constexpr FX32 kApproachFrames = 120 * kFrame;
constexpr FX32 kSpinAt = 60 * kFrame;
constexpr int32_t kSpinFrames = 36;
// 36 steps of 0x71C (1820) make 65520, 16 short of the full 65536 turn, so gmEneVordelApproach
// sets the angle to 0 on the last step.
constexpr uint16_t kSpinStep = 0x71C;
constexpr FX32 kChargeFrames = 15 * kFrame;
constexpr FX32 kVanishFrames = 300 * kFrame;
constexpr int32_t kCaptureItems = 10;
constexpr int kMotionTable = 64;
constexpr int kMatMotionTable = 16;

GM_ENE_VORDEL_WORK* starOf(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_ENE_VORDEL_WORK*>(obj); }

// The snm block lies inside the work, so it is released before the common release runs. With a
// null work only the common part is done.
void starRelease(GS_TASK_HEADER* header) {
    if (auto* obj = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header)))
        gmSnmRelease(&starOf(obj)->snm);
    gmEneRelease(header);
}

void flyLike(GM_OBJ_WORK* obj) {
    obj->pos.z = kZ;
    obj->scale = GM_OBJ_VEC{kScale, kScale, kScale};
    obj->dispFlags |= GM_DISP_NO_FACING;
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_GRAVITY) | GM_MOVE_NO_TERRAIN;
}

void inactive(GM_HIT_RECT& rect) { rect.flags &= ~GM_RECT_ACTIVE; }

}  // namespace

// Set bits can only slow the star: flags 1 give 0.5, 5 give 0.625, 7 give 0.875. Without the early
// return, zero bits would give 0 and the star would never move.
float gmEneVordelFactor(uint16_t flags) {
    if ((flags & 0x7) == 0)
        return 1.0f;
    return 0.5f * (flags & 0x1) + 0.25f * ((flags >> 1) & 0x1) + 0.125f * ((flags >> 2) & 0x1);
}

// Turns a unit matrix by 0x3333 (72 degrees) i times and reads the direction from its first row,
// so five shards cover the circle evenly. Speed and offset share that direction, 4 and 10 pixels
// long.
GM_ENE_VORDEL_SHARD_PATH gmEneVordelShardPath(int32_t i) {
    ZUS_MATRIX m, step, next;
    zuMakeUnitMatrix(&m);
    zuMakeRotateZMatrix(&step, 0x3333);
    for (int32_t k = 0; k < i; ++k) {
        zuMultiplyMatrix(&next, &step, &m);
        m = next;
    }
    const float vx = m.m[0][0], vy = m.m[0][1];
    const double angle = -72.0 * i * 182.04443359375;
    GM_ENE_VORDEL_SHARD_PATH p;
    // The angle is negative or 0, so it goes through int32_t before wrapping to 16 bits: i = 1
    // gives -13107, stored as 52429.
    p.angleZ = static_cast<uint16_t>(static_cast<int32_t>(std::round(angle)));
    p.vx = gmSnmToFx(4.0f * vx);
    p.vy = gmSnmToFx(-4.0f * vy);
    p.dx = gmSnmToFx(10.0f * vx);
    p.dy = -gmSnmToFx(10.0f * vy);
    return p;
}

GM_OBJ_WORK* gmEneVordelCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_KIND_WORK* k =
        gmEneKindCreate(GM_ENE_KIND_VORDEL, record, x, y, sizeof(GM_ENE_VORDEL_WORK));
    if (k == nullptr)
        return nullptr;
    GM_ENE_VORDEL_WORK* w = reinterpret_cast<GM_ENE_VORDEL_WORK*>(k);
    GM_ENE_COM_WORK& com = k->com;
    GM_OBJ_WORK* obj = &com.obj;
    gsTaskSetRelease(starRelease, obj->taskHeader);
    objHitRectSet2DActive(&com.rectAtk, -16, -16, 16, 16);
    objHitRectSet2DActive(&com.rectDef, -10, -10, 10, 10);
    objHitRectSet2D(&com.rectTouch, -20, -20, 20, 20);
    flyLike(obj);
    obj->moveFlags &= ~GM_MOVE_WALL_FRONT;
    com.eneFlag |= GM_ENE_NO_HOMING_TARGET;
    gmSnmInit(&w->snm, obj, kCaptureItems);
    for (int32_t node = 4; node <= 8; ++node)
        gmSnmGetMatrix(&w->snm, node);
    const int32_t matSlot = gmEneKindTable[GM_ENE_KIND_VORDEL].extraSlot;
    GM_RES_SLOT* mat = objResSlotAt(matSlot);
    if (mat != nullptr && mat->data != nullptr)
        objModelLoadMatMotion(nullptr, obj->model, 0, mat, nullptr, 0, kMotionTable,
                              kMatMotionTable);
    w->factor = gmEneVordelFactor(gmEneRecordFlags(record));
    obj->dispFlags |= GM_DISP_LOOP;
    obj->stateProc = gmEneVordelIdle;
    return obj;
}

// A shard gets only the plain kind work, so starOf and starRelease must not be used on it: there
// is no timer or snm block behind it.
GM_OBJ_WORK* gmEneVordelShardCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_KIND_WORK* k =
        gmEneKindCreate(GM_ENE_KIND_VORDEL, record, x, y, sizeof(GM_ENE_KIND_WORK), 0, 1);
    if (k == nullptr)
        return nullptr;
    GM_ENE_COM_WORK& com = k->com;
    GM_OBJ_WORK* obj = &com.obj;
    objHitRectSet2DActive(&com.rectAtk, -11, -12, 11, 12);
    objHitRectSet2D(&com.rectTouch, -19, -16, 19, 16);
    flyLike(obj);
    com.eneFlag |= GM_ENE_NO_HOMING_TARGET;
    return obj;
}

void gmEneVordelIdle(GM_OBJ_WORK* obj) {
    if (gmEnePlayerDistSq(obj) >= kNearDistSq)
        return;
    GM_ENE_VORDEL_WORK* w = starOf(obj);
    FX32 dx = kDeadDiagonal, dy = kDeadDiagonal;
    const GM_OBJ_WORK* player = gmEnePlayer();
    if (player != nullptr &&
        !(reinterpret_cast<const GM_PLY_WORK*>(player)->plyFlags & GM_PLY_FLAG_DEAD))
        gmEnePlayerDirection(obj, &dx, &dy);
    // Aimed once: the approach keeps this velocity and does not follow the player. With a unit
    // direction and factor 0.5 the star moves a quarter pixel a frame.
    obj->vel.x = zuFloatToInt(static_cast<float>(dx) * 0.5f * w->factor);
    obj->vel.y = zuFloatToInt(static_cast<float>(dy) * 0.5f * w->factor);
    w->timer = kApproachFrames;
    objSetMatMotion(obj, 0);
    w->spin = 0;
    obj->stateProc = gmEneVordelApproach;
}

void gmEneVordelApproach(GM_OBJ_WORK* obj) {
    GM_ENE_VORDEL_WORK* w = starOf(obj);
    if (w->spin > 0) {
        obj->angle.z = static_cast<uint16_t>(obj->angle.z + kSpinStep);
        if (--w->spin == 0)
            obj->angle.z = 0;
    }
    w->timer -= kFrame;
    // The equality holds because the timer starts at a whole number of frames and drops by exactly
    // one a call. The spin is set on the 60th call and is over by the 96th, before the 120th ends
    // the approach.
    if (w->timer == kSpinAt)
        w->spin = kSpinFrames;
    if (w->timer >= kFrame)
        return;
    obj->vel.x = obj->vel.y = 0;
    w->timer = kChargeFrames;
    obj->stateProc = gmEneVordelCharge;
}

void gmEneVordelCharge(GM_OBJ_WORK* obj) {
    GM_ENE_VORDEL_WORK* w = starOf(obj);
    w->timer -= kFrame;
    if (w->timer > 0)
        return;
    gmEffCreateEnemyEffect(GM_ENE_VORDEL_CHARGE_ROW, obj);
    obj->stateProc = gmEneVordelBurst;
}

void gmEneVordelBurst(GM_OBJ_WORK* obj) {
    GM_ENE_VORDEL_WORK* w = starOf(obj);
    GM_ENE_COM_WORK& com = w->kind.com;
    for (int32_t i = 0; i < GM_ENE_VORDEL_SHARDS; ++i) {
        // A shard that cannot be made (no spare record) is left out.
        GM_OBJ_WORK* shard =
            gmEvtSpawnByType(GM_ENE_VORDEL_SHARD_TYPE, obj->pos.x, obj->pos.y, 0, 0, 0, 0, 0, 0);
        if (shard == nullptr)
            continue;
        // The path depends on i alone, so a skipped shard leaves a gap and the others keep their
        // directions.
        const GM_ENE_VORDEL_SHARD_PATH p = gmEneVordelShardPath(i);
        shard->parent = obj;
        shard->angle.z = p.angleZ;
        shard->vel.x = p.vx;
        shard->vel.y = p.vy;
        shard->pos.x = obj->pos.x + p.dx;
        shard->pos.y = obj->pos.y + p.dy;
        if (GM_OBJ_WORK* effect = gmEffCreateEnemyEffect(GM_ENE_VORDEL_SHARD_ROW, shard))
            gmEffSetRotation(effect, 0, 0, p.angleZ);
    }
    obj->dispFlags |= GM_DISP_HIDDEN | GM_DISP_LOOP;
    obj->moveFlags &= ~GM_MOVE_ON_GROUND;
    // The star stays on unseen for 300 more frames, so its rects must be switched off or it could
    // still be touched.
    inactive(com.rectAtk);
    inactive(com.rectDef);
    inactive(com.rectTouch);
    obj->vel = GM_OBJ_VEC{};
    gsSoundPlaySe(nullptr, "Boss2_03");
    com.eneFlag |= GM_ENE_DESTROYED;
    w->timer = kVanishFrames;
    obj->stateProc = gmEneVordelVanish;
}

void gmEneVordelVanish(GM_OBJ_WORK* obj) {
    GM_ENE_VORDEL_WORK* w = starOf(obj);
    w->timer -= kFrame;
    if (w->timer <= 0)
        obj->objFlags |= GM_OBJ_KILL;
}
