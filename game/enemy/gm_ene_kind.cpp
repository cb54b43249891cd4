// What the enemy kinds share: model-set holders, the creator prologue, the
// patrol, the player tests, the shared random numbers and node effects.
#include "game/enemy/gm_ene_kind.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_flags.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gm_res_slot.h"
#include "game/stage/gm_eff.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gs_fx.h"

namespace {

// Motion tables of the kinds' models (node and material motions).
constexpr int kMotionTable = 64;
constexpr int kMatMotionTable = 16;
constexpr uint32_t kRandMul = 1663525u;
constexpr uint32_t kRandAdd = 1013904223u;
constexpr int32_t kTurnFrame = 20;  // the turn motion reverses the speed from this frame on

}  // namespace

// Looks up model n of a kind's set 0 or 1, or null. A kind or set out of range fails silently; a
// missing set or model is reported once per kind, whichever of them fails first.
const GM_OBJ_MODEL* gmEneKindModel(int32_t kind, int32_t set, int32_t n) {
    if (kind < 0 || kind >= GM_ENE_KIND_COUNT || set < 0 || set > 1)
        return nullptr;
    GM_ENE_KIND_SETS& holder = gmEneKindSets[kind];
    const GM_MODEL_SET& s = holder.sets[set];
    if (s.records != nullptr && n >= 0 && n < s.count)
        return &s.records[n];
    if (!holder.named) {
        const char* name = gmEneKindTable[kind].name;
        if (s.records == nullptr)
            std::fprintf(stderr, "%s: model set %d was not built; nothing is made\n", name, set);
        else
            std::fprintf(stderr, "%s: model set %d has %d models, none %d; nothing is made\n", name,
                         set, s.count, n);
        holder.named = true;
    }
    return nullptr;
}

// Checks the model before making the object, so a refusal leaves nothing to undo. Null has two
// outcomes for the record: without a model it is marked as spawned, while a model still building
// leaves it untouched.
GM_ENE_KIND_WORK* gmEneKindCreate(int32_t kind, GM_MAP_EVENT_REC* record, FX32 x, FX32 y,
                                  size_t workSize, int32_t set, int32_t n) {
    const GM_OBJ_MODEL* source = gmEneKindModel(kind, set, n);
    if (source == nullptr) {
        // Declined as a gimmick declines: the record counts as spawned.
        if (record != nullptr)
            record->x = 0xFF;
        return nullptr;
    }
    // A copy of a record still building would never become ready itself:
    // until the set is built the record is left to be offered again.
    if (!(source->flags & GM_MODEL_READY))
        return nullptr;
    // The model is written into the work below, so the block may never be smaller than the shared
    // part.
    if (workSize < sizeof(GM_ENE_KIND_WORK))
        workSize = sizeof(GM_ENE_KIND_WORK);
    GM_ENE_COM_WORK* com =
        gmEneCreate(GM_ENE_PRIORITY, record, x, y, static_cast<uint32_t>(workSize));
    if (com == nullptr)
        return nullptr;
    auto* w = reinterpret_cast<GM_ENE_KIND_WORK*>(com);
    GM_OBJ_WORK* obj = &com->obj;
    objAttachModel(obj, &w->model, source);
    // Motions are optional: without loaded data the object is still made, just with no motion
    // tables.
    GM_RES_SLOT* motions = objResSlotAt(gmEneKindTable[kind].motionSlot);
    if (motions != nullptr && motions->data != nullptr)
        objModelLoadMotion(motions, obj->model, 0, 0, nullptr, 0, nullptr, kMotionTable,
                           kMatMotionTable);
    // Left is the default, also for a null record, whose flags read as 0.
    if (!(gmEneRecordFlags(record) & GM_EVT_FACING_RIGHT))
        obj->dispFlags |= GM_DISP_MIRROR_X;
    // The patrol bounds, left then right, which gmEnePatrolStep reads back. Parameter 0 is a
    // signed offset and parameter 2 an unsigned width: at x = 100 pixels, -16 and 64 give 84 and
    // 148.
    obj->work1 = x + gmEneParam0(record) * GM_ENE_PIXEL;
    obj->work2 =
        x + (gmEneParam0(record) + static_cast<int32_t>(gmEneParam2(record))) * GM_ENE_PIXEL;
    return w;
}

// The first two parameters are signed bytes, so 0xF0 reads as -16; the next two run from 0 to 255.
// A null record reads as 0 throughout.
int32_t gmEneParam0(const GM_MAP_EVENT_REC* r) {
    return r != nullptr ? static_cast<int8_t>(r->param[0]) : 0;
}
int32_t gmEneParam1(const GM_MAP_EVENT_REC* r) {
    return r != nullptr ? static_cast<int8_t>(r->param[1]) : 0;
}
uint32_t gmEneParam2(const GM_MAP_EVENT_REC* r) { return r != nullptr ? r->param[2] : 0; }
uint32_t gmEneParam3(const GM_MAP_EVENT_REC* r) { return r != nullptr ? r->param[3] : 0; }
uint16_t gmEneRecordFlags(const GM_MAP_EVENT_REC* r) { return r != nullptr ? r->flags : 0; }

FX32 gmEneStepOf(FX32 a) { return gsFxMul(a, gmObjSys.frameStep); }

// Steers the horizontal speed towards the bound ahead, work2 when facing right and work1 when
// facing left. Returns 1 while the object is within braking distance of that bound, which tells
// the caller to start its turn, and 0 otherwise. It never flips the facing itself; that is left to
// the caller once the turn motion ends.
int gmEnePatrolStep(GM_OBJ_WORK* obj, const GM_ENE_PATROL& p) {
    const FX32 delta = gmEneStepOf(p.accel);
    const int32_t motion = objGetMotionId(obj, 0);
    const float frame = obj->model != nullptr ? obj->model->curFrame : 0.0f;
    FX32& vx = obj->vel.x;
    const FX32 x = obj->pos.x;
    if (!(obj->dispFlags & GM_DISP_MIRROR_X)) {
        const FX32 bound = obj->work2;
        // Tested before the braking zone, because a turning object is still inside it and would
        // otherwise be braked instead of sent back.
        if (motion == p.turnRight && frame >= kTurnFrame) {
            vx -= delta;
            if (vx < -p.speed)
                vx = -p.speed;
            return 0;
        }
        // With the bound at 148 pixels and a brake of 10, slowing starts at 138.
        if (x >= bound - p.brake) {
            vx = objDecayFx(vx, p.accel);
            if (vx != 0)
                return 1;
            // Stopped short of the bound: creep on by at most one accel, or by the rest if that is
            // less. With accel 204 and 100 left the speed is 100, so it doesn't overshoot.
            if (x < bound)
                vx = bound - x < p.accel ? bound - x : p.accel;
            return 1;
        }
        if (vx >= p.speed)
            return 0;
        vx += delta;
        if (vx > p.speed)
            vx = p.speed;
        return 0;
    }
    // The same steps mirrored for the left: signs and comparisons turn round, and the rest to the
    // bound is negative.
    const FX32 bound = obj->work1;
    if (motion == p.turnLeft && frame >= kTurnFrame) {
        vx += delta;
        if (vx > p.speed)
            vx = p.speed;
        return 0;
    }
    if (x <= bound + p.brake) {
        vx = objDecayFx(vx, p.accel);
        if (vx != 0)
            return 1;
        if (x > bound)
            vx = bound - x > -p.accel ? bound - x : -p.accel;
        return 1;
    }
    if (vx <= -p.speed)
        return 0;
    vx -= delta;
    if (vx < -p.speed)
        vx = -p.speed;
    return 0;
}

// Ends a turn. The flag is flipped first because both the walking motion and the sign of the speed
// follow from it; the speed is set outright, with no build-up.
void gmEnePatrolTurned(GM_OBJ_WORK* obj, const GM_ENE_PATROL& p, int32_t walkRight,
                       int32_t walkLeft) {
    obj->dispFlags ^= GM_DISP_MIRROR_X;
    objSetMotionByFacing(obj, walkLeft, walkRight);
    obj->dispFlags |= GM_DISP_LOOP;
    obj->vel.x = (obj->dispFlags & GM_DISP_MIRROR_X) ? -p.speed : p.speed;
}

GM_OBJ_WORK* gmEnePlayer() { return gmMainWork.player; }

// In square pixels: 30 across and 40 down give 2500. With no player, or a dead one, it is the
// largest value, so tests for nearness fail without a special case.
int32_t gmEnePlayerDistSq(const GM_OBJ_WORK* obj) {
    const GM_OBJ_WORK* player = gmEnePlayer();
    if (player == nullptr ||
        (reinterpret_cast<const GM_PLY_WORK*>(player)->plyFlags & GM_PLY_FLAG_DEAD))
        return 0x7FFFFFFF;
    const float dx = static_cast<float>(player->pos.x - obj->pos.x) / 4096.0f;
    const float dy = static_cast<float>(player->pos.y - obj->pos.y) / 4096.0f;
    const float d = dx * dx + dy * dy;
    // Beyond the 32-bit range the conversion has no value: it saturates.
    if (!(d < 2147483648.0f))
        return 0x7FFFFFFF;
    return zuFloatToInt(d);
}

// Both comparisons are strict, so a player at exactly the same x is in front for neither facing.
// With mirrored set the facing is taken the other way round. A dead player still counts here,
// unlike in gmEnePlayerDistSq.
int gmEnePlayerInFront(const GM_OBJ_WORK* obj, bool mirrored) {
    const GM_OBJ_WORK* player = gmEnePlayer();
    if (player == nullptr)
        return 0;
    bool left = (obj->dispFlags & GM_DISP_MIRROR_X) != 0;
    if (mirrored)
        left = !left;
    return left ? player->pos.x < obj->pos.x : player->pos.x > obj->pos.x;
}

// A vector of length 1.0 in fixed point, 4096: a player 30 pixels right and 40 below gives about
// 2458 and 3277. Both stay 0 with no player.
void gmEnePlayerDirection(const GM_OBJ_WORK* obj, FX32* dx, FX32* dy) {
    *dx = 0;
    *dy = 0;
    const GM_OBJ_WORK* player = gmEnePlayer();
    if (player == nullptr)
        return;
    const float fx = static_cast<float>(player->pos.x - obj->pos.x) / 4096.0f;
    const float fy = static_cast<float>(player->pos.y - obj->pos.y) / 4096.0f;
    const float length = std::sqrt(fx * fx + fy * fy);
    // At the very same spot there is no direction, and the division below would be by zero.
    if (length == 0.0f)
        return;
    *dx = zuFloatToInt(fx / length * 4096.0f);
    *dy = zuFloatToInt(fy / length * 4096.0f);
}

uint32_t gmEneRandom() {
    // Wraps modulo 2^32 by unsigned arithmetic. The seed is shared, so each call shifts the
    // numbers that later callers get.
    gmRandSeed = gmRandSeed * kRandMul + kRandAdd;
    // The upper half, 0 to 65535, since the low bits of such a generator repeat after short
    // periods.
    return gmRandSeed >> 16;
}

void gmEneNodeCaptureAtObject(GM_ENE_NODE_CAPTURE* capture, const GM_OBJ_WORK* obj) {
    std::memset(capture->mtx, 0, sizeof capture->mtx);
    capture->mtx[0] = capture->mtx[5] = capture->mtx[10] = capture->mtx[15] = 1.0f;
    capture->mtx[12] = static_cast<float>(obj->pos.x) / 4096.0f;
    // Model space has y upwards and the object has it downwards, hence the sign;
    // gmEneNodeEffectMain turns it back by adding the parent's y.
    capture->mtx[13] = -static_cast<float>(obj->pos.y) / 4096.0f;
    capture->mtx[14] = static_cast<float>(obj->pos.z) / 4096.0f;
}

GM_OBJ_WORK* gmEneCreateNodeEffect(int32_t row, GM_OBJ_WORK* parent, GM_ENE_NODE_CAPTURE* capture) {
    GM_OBJ_WORK* effect = gmEffCreateEnemyEffect(row, parent);
    if (effect == nullptr)
        return nullptr;
    effect->objFlags |= GM_OBJ_NO_RANGE_CHECK | GM_OBJ_KEEP_HIDDEN;
    effect->stateProc = gmEneNodeEffectMain;
    // The capture lives in the parent's work; it is read only while the
    // parent link stands (the link is cut when the parent dies).
    effect->extra = capture;
    // Run once now so the effect is in place before its first own step; the capture must be filled
    // in beforehand.
    gmEneNodeEffectMain(effect);
    return effect;
}

void gmEneNodeEffectMain(GM_OBJ_WORK* effect) {
    const GM_OBJ_WORK* parent = effect->parent;
    const auto* capture = static_cast<const GM_ENE_NODE_CAPTURE*>(effect->extra);
    if (parent == nullptr || capture == nullptr ||
        (parent->objFlags & (GM_OBJ_DEAD | GM_OBJ_KILL))) {
        effect->objFlags |= GM_OBJ_DEAD;
        return;
    }
    // The node's place relative to the parent, in pixels. For y the capture is already negated:
    // -190 with the parent at 200 gives 10, upwards.
    float x = capture->mtx[12] - static_cast<float>(parent->pos.x) / 4096.0f;
    const float y = capture->mtx[13] + static_cast<float>(parent->pos.y) / 4096.0f;
    float z = capture->mtx[14] - static_cast<float>(parent->pos.z) / 4096.0f;
    // Brings the offset into the parent's own facing, so a node 12 pixels left of a left-facing
    // parent gives 12.
    if (parent->dispFlags & GM_DISP_MIRROR_X) {
        x = -x;
        z = -z;
    }
    gmEffSetOffsetRaw(effect, x + capture->effectOffset[0], y + capture->effectOffset[1],
                      z + capture->effectOffset[2]);
    gmEffMainDieAtEnd(effect);
}

// For use as p = gmEneForgetDead(p), often enough to catch the dead flag while the object can
// still be read.
GM_OBJ_WORK* gmEneForgetDead(GM_OBJ_WORK* child) {
    return child != nullptr && (child->objFlags & GM_OBJ_DEAD) ? nullptr : child;
}
