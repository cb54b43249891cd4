// The sickle thrower: patrol on a floor or a ceiling, the throw, the wait for
// the sickles, the red glow and the burst; the sickles: carried on their
// nodes, thrown, homing in flight and dropping at its end.
#include "game/enemy/gm_ene_nusk.h"

#include <cmath>

#include "game/enemy/gm_boss_fx.h"
#include "game/enemy/gm_ene_com.h"
#include "game/enemy/gm_ene_create.h"
#include "game/gimmick/gm_gmk_animal.h"
#include "game/include/gm_obj_flags.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_evt.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "library/zu/zu_math.h"

namespace {

// Runs a patrolling body and the two sickles it carries, each a separate object whose stateProc
// moves it from state to state. The body walks and turns between its patrol bounds, then goes
// through prepare, wait, burst and gone without coming back to the walk state. Body and sickles
// talk through two fields in the body's work: throwRequest sends the attached sickles off, and
// returned, set when a flight runs out, lets the wait go on. The sickles reach those fields
// through obj->parent, which the body's creator sets right after spawning them.
constexpr FX32 kFrame = GM_ENE_PIXEL;
constexpr FX32 kSpeed = 0x800;
// The squared distance is a whole number and the test is a strict less-than, so 12544 = 112 x 112
// still passes: a player exactly 112 px away counts as near.
constexpr int32_t kNearDistSq = 12545;  // about 112 px
// Timers hold frames in 4096ths and lose kFrame per update, so a timer set to 7 * kFrame runs out
// on the seventh update that counts it.
constexpr FX32 kThrowDelay = 7 * kFrame;
constexpr FX32 kBurstFrames = 180 * kFrame;
constexpr FX32 kFlightFrames = 120 * kFrame;
constexpr FX32 kDropGravity = 0x333;
constexpr float kThrowSpeed = 1.75f;
constexpr int32_t kAimClamp = 724;  // px
// Angles take 65536 to the full turn: 0xB6 (182) is about 1 degree a frame, and 0xAAA (2730) about
// 15, one spin in roughly 24 frames.
constexpr uint16_t kHoming = 0xB6;
constexpr int16_t kSpin = 0xAAA;
constexpr int32_t kCaptureItems = 32;
// The index also picks the sickle's model record, where 0 is the body's, so lookups use 1 and 2:
// node 9 and node 6.
constexpr int32_t kNodeOf[3] = {0, 9, 6};  // by sickle index
constexpr float kFogDepth = 10000.0f;

// The cast relies on the object lying at the very start of the work, so kind must stay the first
// member of both work structs.
GM_ENE_NUSK_WORK* nuskOf(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_ENE_NUSK_WORK*>(obj); }
GM_ENE_NUSK_SICKLE_WORK* sickleOf(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_ENE_NUSK_SICKLE_WORK*>(obj);
}
bool facesLeft(const GM_OBJ_WORK* obj) { return (obj->dispFlags & GM_DISP_MIRROR_X) != 0; }
FX32 facingSpeed(const GM_OBJ_WORK* obj) { return facesLeft(obj) ? -kSpeed : kSpeed; }

// Gives back the node capture before the common release, because the capture lives inside the
// work. Only the body installs this routine; the sickles own no capture.
void nuskRelease(GS_TASK_HEADER* header) {
    if (auto* obj = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header)))
        gmSnmRelease(&nuskOf(obj)->snm);
    gmEneRelease(header);
}

FX32 pauseReset(const GM_ENE_NUSK_WORK* w) {
    // Either a steady 15 frames or 10 + (0 to 19), so 10 to 29. The shared seed is stepped only in
    // the random case.
    return w->fixedPause ? 15 * kFrame : static_cast<FX32>(10 + gmEneRandom() % 20) * kFrame;
}

// Starts or resumes the patrol at full speed in the current facing. Motion and speed are both read
// from the mirror flag, so a caller that turns the body must flip the flag first. Equal bounds,
// which a param2 of 0 gives, mean a post to stand on: the speed goes back to 0 and the stand
// motion replaces the walk.
void walkStart(GM_OBJ_WORK* obj) {
    objSetMotionByFacing(obj, GM_ENE_NUSK_WALK_LEFT, GM_ENE_NUSK_WALK_RIGHT);
    obj->dispFlags |= GM_DISP_LOOP;
    obj->moveFlags &= ~GM_MOVE_ON_GROUND;
    obj->vel.x = facingSpeed(obj);
    if (obj->work1 == obj->work2) {
        obj->vel.x = 0;
        objSetMotionByFacing(obj, GM_ENE_NUSK_STAND_LEFT, GM_ENE_NUSK_STAND_RIGHT);
        obj->dispFlags |= GM_DISP_LOOP;
    }
    obj->stateProc = gmEneNuskWalk;
}

// On the ceiling the body is pulled up by its gravity while it does not touch.
void ceilingPull(GM_OBJ_WORK* obj) {
    if (!nuskOf(obj)->ceiling)
        return;
    // Negative y is up. The speed grows by obj->gravity each frame until the body touches, and is
    // cleared there so that it does not keep building up against the ceiling.
    if (obj->moveFlags & GM_MOVE_ON_GROUND)
        obj->vel.y = 0;
    else
        obj->vel.y -= obj->gravity;
}

void blendTurn(GM_OBJ_WORK* obj) {
    objBlendMotionByFacing(obj, GM_ENE_NUSK_TURN_LEFT, GM_ENE_NUSK_TURN_RIGHT);
    obj->dispFlags &= ~GM_DISP_LOOP;
    obj->vel.x = 0;
}

void inactive(GM_HIT_RECT& rect) { rect.flags &= ~GM_RECT_ACTIVE; }

bool alive(const GM_OBJ_WORK* obj) {
    return obj != nullptr && !(obj->objFlags & (GM_OBJ_DEAD | GM_OBJ_KILL));
}

// Only the sideways speed is cleared; the vertical speed is kept, and a gravity of 0x333 (about
// 0.2 px) works on it. Calling this again on a falling sickle does no harm, which the attached
// state needs when it has no parent.
void drop(GM_OBJ_WORK* obj) {
    obj->moveFlags |= GM_MOVE_GRAVITY;
    obj->vel.x = 0;
    obj->gravity = kDropGravity;
}

int32_t clampAim(int32_t d) {
    return d < -kAimClamp ? -kAimClamp : (d > kAimClamp ? kAimClamp : d);
}

}  // namespace

const GM_ENE_PATROL gmEneNuskPatrol = {kSpeed, 0x66, 20 * GM_ENE_PIXEL, GM_ENE_NUSK_TURN_RIGHT,
                                       GM_ENE_NUSK_TURN_LEFT};

FX32 gmEneNuskPauseLength(uint16_t flags) {
    // The flags add up: 0x4 with 0x10 gives 40 frames, all three give 60, none gives 0.
    return (10 * ((flags >> 2) & 1) + 20 * ((flags >> 3) & 1) + 30 * ((flags >> 4) & 1)) * kFrame;
}

void gmEneNuskGlowStep(GM_ENE_NUSK_WORK* w) {
    ++w->glowPhase;
    // Subtracting the row's length, rather than clearing the phase, carries any surplus into the
    // next row. In row 0 (30 frames) a phase of 29 steps to 30, so row 1 begins at 0. The rows
    // total 204 frames, so the 180-frame burst ends before the wrap.
    while (w->glowPhase >= gmEneNuskGlowTable[w->glowRow].frames) {
        w->glowPhase -= gmEneNuskGlowTable[w->glowRow].frames;
        w->glowRow = (w->glowRow + 1) % GM_ENE_NUSK_GLOW_ROWS;
    }
}

GM_OBJ_WORK* gmEneNuskCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_KIND_WORK* k = gmEneKindCreate(GM_ENE_KIND_NUSK, record, x, y, sizeof(GM_ENE_NUSK_WORK));
    if (k == nullptr)
        return nullptr;
    GM_ENE_NUSK_WORK* w = reinterpret_cast<GM_ENE_NUSK_WORK*>(k);
    GM_ENE_COM_WORK& com = k->com;
    GM_OBJ_WORK* obj = &com.obj;
    gsTaskSetRelease(nuskRelease, obj->taskHeader);
    objHitRectSet2DActive(&com.rectAtk, -11, -24, 11, 0);
    objHitRectSet2DActive(&com.rectDef, -19, -32, 19, 0);
    objHitRectSet2D(&com.rectTouch, -19, -32, 19, 0);
    obj->pos.z = 0;
    obj->probeBox[0] = -4;
    obj->probeBox[1] = -8;
    obj->probeBox[2] = 4;
    obj->probeBox[3] = 0;
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_NO_TERRAIN) | GM_MOVE_GRAVITY;
    const uint16_t flags = gmEneRecordFlags(record);
    if (flags & 0x2) {
        // On the ceiling: upside down, pulled up by its own step.
        w->ceiling = 1;
        // Normal gravity would pull the body off the ceiling, so it is switched off and
        // ceilingPull does the work in the states.
        obj->moveFlags &= ~(GM_MOVE_GRAVITY | GM_MOVE_NO_TERRAIN);
        obj->angle.z = 0x7FFF;
        obj->dispFlags |= GM_DISP_MIRROR_Y;
        // Reverses the facing that gmEneKindCreate took from the record, so this must come before
        // walkStart picks a motion and a direction from it.
        obj->dispFlags ^= GM_DISP_MIRROR_X;
    }
    w->pauseLength = gmEneNuskPauseLength(flags);
    w->fixedPause = (flags & 0x20) != 0;
    w->accel = gmEneNuskPatrol.accel;
    w->brake = gmEneNuskPatrol.brake;
    w->speed = gmEneNuskPatrol.speed;
    // Set up before the sickles are spawned, since their attached state asks this capture for the
    // same two nodes on every update.
    gmSnmInit(&w->snm, obj, kCaptureItems);
    gmSnmGetMatrix(&w->snm, kNodeOf[1]);
    gmSnmGetMatrix(&w->snm, kNodeOf[2]);
    // A sickle that cannot be made (no spare record) is left out; without
    // any the thrower never hears of a return and stays waiting.
    for (const uint16_t type : {GM_ENE_NUSK_SICKLE_A, GM_ENE_NUSK_SICKLE_B})
        if (GM_OBJ_WORK* sickle = gmEvtSpawnByType(type, x, y, 0, 0, 0, 0, 0, 0))
            sickle->parent = obj;
    walkStart(obj);
    return obj;
}

void gmEneNuskWalk(GM_OBJ_WORK* obj) {
    GM_ENE_NUSK_WORK* w = nuskOf(obj);
    // Tested before the patrol step, so a turn cannot begin on the frame the attack starts. On the
    // ceiling the front test is mirrored.
    if (gmEnePlayerInFront(obj, w->ceiling != 0) && gmEnePlayerDistSq(obj) < kNearDistSq) {
        objSetMotionByFacing(obj, GM_ENE_NUSK_PREPARE_LEFT, GM_ENE_NUSK_PREPARE_RIGHT);
        obj->dispFlags &= ~GM_DISP_LOOP;
        obj->vel.x = 0;
        w->pause = w->pauseLength;
        w->phase = 0;
        obj->stateProc = gmEneNuskPrepare;
        return;
    }
    ceilingPull(obj);
    // A thrower with equal bounds never reaches the patrol step, which would otherwise change its
    // speed or ask for a turn.
    if (obj->work1 != obj->work2 && gmEnePatrolStep(obj, gmEneNuskPatrol)) {
        obj->model->blendStep = 0.1f;
        blendTurn(obj);
        obj->stateProc = gmEneNuskTurn;
    }
}

void gmEneNuskTurn(GM_OBJ_WORK* obj) {
    ceilingPull(obj);
    if (!(obj->dispFlags & GM_DISP_MOTION_END))
        return;
    obj->dispFlags ^= GM_DISP_MIRROR_X;
    obj->model->blendStep = 1.0f;
    walkStart(obj);
}

void gmEneNuskPrepare(GM_OBJ_WORK* obj) {
    GM_ENE_NUSK_WORK* w = nuskOf(obj);
    ceilingPull(obj);
    if (w->phase == 0) {
        // The pause runs alongside the prepare motion, not after it, so the longer of the two
        // decides when the throw starts.
        if (w->pause > 0)
            w->pause -= kFrame;
        if (!(obj->dispFlags & GM_DISP_MOTION_END) || w->pause > 0)
            return;
        objSetMotionByFacing(obj, GM_ENE_NUSK_THROW_LEFT, GM_ENE_NUSK_THROW_RIGHT);
        obj->dispFlags &= ~GM_DISP_LOOP;
        w->timer = kThrowDelay;
        w->phase = 1;
        return;
    }
    w->timer -= kFrame;
    if (w->timer > 0)
        return;
    // The request stays set, so both sickles see it whichever order the objects update in. The
    // phase is cleared because the wait state uses the same field for its own steps.
    w->throwRequest = 1;
    w->phase = 0;
    obj->stateProc = gmEneNuskWait;
}

void gmEneNuskWait(GM_OBJ_WORK* obj) {
    GM_ENE_NUSK_WORK* w = nuskOf(obj);
    ceilingPull(obj);
    if (w->phase == 1) {
        // Turning about between two looks for the player.
        if (!(obj->dispFlags & GM_DISP_MOTION_END))
            return;
        // After the turn the body paces at 0.5 px a frame until the pause runs out, so 15 frames
        // cover about 7.5 px. This state does not test the patrol bounds.
        obj->dispFlags ^= GM_DISP_MIRROR_X;
        objSetMotionByFacing(obj, GM_ENE_NUSK_WALK_LEFT, GM_ENE_NUSK_WALK_RIGHT);
        obj->dispFlags |= GM_DISP_LOOP;
        obj->vel.x = facingSpeed(obj);
        w->phase = 0;
        return;
    }
    // One ended flight is enough. The prepare state has already counted pause down to 0, so the
    // first look for the player follows at once.
    if (!w->returned)
        return;
    if (w->pause > 0) {
        w->pause -= kFrame;
        return;
    }
    if (gmEnePlayerDistSq(obj) < kNearDistSq) {
        obj->vel.x = 0;
        // Undoes the 2.0 that the about-turns below leave behind, so the burst motion does not
        // inherit it.
        obj->model->curSpeed = 1.0f;
        GM_BOSS_FOG_FLASH defaults;
        gmBossFogReset(&defaults, obj);
        obj->dispFlags |= GM_DISP_OWN_DRAW_STATE;
        w->glowRow = 0;
        w->glowPhase = 0;
        obj->model->blendStep = 0.125f;
        objBlendMotionByFacing(obj, GM_ENE_NUSK_BURST_LEFT, GM_ENE_NUSK_BURST_RIGHT);
        obj->dispFlags |= GM_DISP_LOOP;
        w->timer = kBurstFrames;
        obj->stateProc = gmEneNuskBurst;
        return;
    }
    obj->model->curSpeed = 2.0f;
    blendTurn(obj);
    w->pause = pauseReset(w);
    w->phase = 1;
}

void gmEneNuskBurst(GM_OBJ_WORK* obj) {
    GM_ENE_NUSK_WORK* w = nuskOf(obj);
    GM_ENE_COM_WORK& com = w->kind.com;
    ceilingPull(obj);
    // There is no distance test from here on: once the glow has begun, the countdown runs out even
    // if the player leaves.
    gmEneNuskGlowStep(w);
    const GM_ENE_NUSK_GLOW_ROW& row = gmEneNuskGlowTable[w->glowRow];
    gmBossSetFog(row.colour, obj, row.amount, 0.0f, kFogDepth);
    w->timer -= kFrame;
    if (w->timer > 0)
        return;
    // The effect sits 20 px from the feet toward the body, up on a floor and down on a ceiling. If
    // none can be made, the burst still goes ahead.
    if (GM_OBJ_WORK* effect = gmEffCreate(GM_ENE_NUSK_BURST_EFFECT, obj))
        gmEffSetOffset(effect, 0, (w->ceiling ? 20 : -20) * GM_ENE_PIXEL, 0);
    com.eneFlag |= GM_ENE_DESTROYED;
    gsSoundPlaySe(nullptr, "Boss2_03");
    obj->dispFlags |= GM_DISP_HIDDEN;
    // Widens the attack box from 22 x 24 to 60 x 40 px for the blast; the first update of
    // gmEneNuskGone switches it off.
    objHitRectSet2DActive(&com.rectAtk, -30, -30, 30, 10);
    gmGmkFreedAnimalCreate(obj, 0, 0, 0, 0, 0, 0);
    inactive(com.rectDef);
    inactive(com.rectTouch);
    // The hidden object stays for another 180 frames as the parent of the effect, and is killed
    // only then.
    w->timer = kBurstFrames;
    w->phase = 0;
    obj->stateProc = gmEneNuskGone;
}

void gmEneNuskGone(GM_OBJ_WORK* obj) {
    GM_ENE_NUSK_WORK* w = nuskOf(obj);
    // The blast hurts on its first frame only.
    inactive(w->kind.com.rectAtk);
    w->timer -= kFrame;
    if (w->timer <= 0)
        obj->objFlags |= GM_OBJ_KILL;
}

// ---- the sickles ----

GM_OBJ_WORK* gmEneNuskSickleCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    const int32_t index = record != nullptr && record->type == GM_ENE_NUSK_SICKLE_B ? 2 : 1;
    GM_ENE_KIND_WORK* k =
        gmEneKindCreate(GM_ENE_KIND_NUSK, record, x, y, sizeof(GM_ENE_NUSK_SICKLE_WORK), 0, index);
    if (k == nullptr)
        return nullptr;
    GM_ENE_NUSK_SICKLE_WORK* w = reinterpret_cast<GM_ENE_NUSK_SICKLE_WORK*>(k);
    GM_ENE_COM_WORK& com = k->com;
    GM_OBJ_WORK* obj = &com.obj;
    w->index = index;
    // Set but not activated, so a carried sickle does no harm; the throw activates a smaller 16 x
    // 16 box.
    objHitRectSet2D(&com.rectAtk, -11, -24, 11, 0);
    objHitRectSet2D(&com.rectDef, -19, -32, 19, 0);
    objHitRectSet2D(&com.rectTouch, -19, -32, 19, 0);
    obj->pos.z = 0;
    com.eneFlag |= GM_ENE_NO_HOMING_TARGET;
    obj->dispFlags |= GM_DISP_NO_FACING;
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_GRAVITY) | GM_MOVE_NO_TERRAIN;
    obj->stateProc = gmEneNuskSickleAttached;
    return obj;
}

void gmEneNuskSickleAttached(GM_OBJ_WORK* obj) {
    GM_OBJ_WORK* parent = obj->parent;
    if (parent == nullptr) {
        drop(obj);
        return;
    }
    GM_ENE_NUSK_WORK* body = nuskOf(parent);
    const float* m = gmSnmGetMatrix(&body->snm, kNodeOf[sickleOf(obj)->index]);
    // A translation of 0 in both x and y is taken as a node not captured yet. The sickle then
    // keeps its place instead of jumping to the world's origin.
    if (m != nullptr && (m[12] != 0.0f || m[13] != 0.0f))
        gmSnmSetObjectToMatrix(obj, m);
    // Checked after the placement, so the flight starts from the node's latest captured position.
    if (body->throwRequest)
        obj->stateProc = gmEneNuskSickleThrow;
}

void gmEneNuskSickleThrow(GM_OBJ_WORK* obj) {
    GM_ENE_NUSK_SICKLE_WORK* w = sickleOf(obj);
    GM_OBJ_WORK* parent = obj->parent;
    float ux = 0.0f, uy = 0.0f;
    if (const GM_OBJ_WORK* player = gmEnePlayer()) {
        // Each axis is clamped by itself, which bends the aim at long range: 1448 px across and
        // 724 down become 724 and 724, a 45 degree throw.
        const float dx = static_cast<float>(clampAim((player->pos.x - obj->pos.x) >> 12));
        const float dy = static_cast<float>(clampAim((player->pos.y - obj->pos.y) >> 12));
        const float length = std::sqrt(dx * dx + dy * dy);
        if (length > 0.0f) {
            ux = dx / length;
            uy = dy / length;
        }
    }
    // A player 30 px across and 40 down gives (0.6, 0.8), so about 1.05 and 1.4 px a frame. With
    // no player, or one on the same pixel, both speeds are 0 and the sickle spins in place until
    // it drops.
    obj->vel.x = zuFloatToInt(ux * kThrowSpeed * 4096.0f);
    obj->vel.y = zuFloatToInt(uy * kThrowSpeed * 4096.0f);
    w->flight = kFlightFrames;
    if (parent != nullptr && nuskOf(parent)->ceiling)
        obj->dispFlags |= GM_DISP_MIRROR_Y;
    w->spinSpeed = parent != nullptr && facesLeft(parent) ? -kSpin : kSpin;
    objHitRectSet2DActive(&w->kind.com.rectAtk, -8, -8, 8, 8);
    // The flight may last longer than the body. The parent link is kept, which is why the end of
    // the flight checks alive() before writing through it.
    obj->objFlags |= GM_OBJ_OUTLIVE_PARENT;
    obj->pos.z = 10 * GM_ENE_PIXEL;
    gsSoundPlaySe(nullptr, "Nusk");
    obj->stateProc = gmEneNuskSickleFly;
}

void gmEneNuskSickleFly(GM_OBJ_WORK* obj) {
    GM_ENE_NUSK_SICKLE_WORK* w = sickleOf(obj);
    w->spin = static_cast<uint16_t>(w->spin + w->spinSpeed);
    const float ox = 10.0f, oy = (obj->dispFlags & GM_DISP_MIRROR_Y) ? 10.0f : -10.0f;
    float s, c;
    zuSinCos(w->spin, &s, &c);
    // Turns the offset (10, -10) px by the same angle as the model, so the blade whirls about an
    // off-centre point while pos keeps to the flight path. At spin 0x4000 the offset is (10, 10).
    obj->drawOffset.x = zuFloatToInt((ox * c - oy * s) * 4096.0f);
    obj->drawOffset.y = zuFloatToInt((ox * s + oy * c) * 4096.0f);
    obj->angle.z = w->spin;
    if (w->flight > 0) {
        // Turned toward the player by 0xB6 a frame, on the side the cross
        // product gives.
        if (const GM_OBJ_WORK* player = gmEnePlayer()) {
            const float dx = static_cast<float>(player->pos.x - obj->pos.x);
            const float dy = static_cast<float>(player->pos.y - obj->pos.y);
            const float vx = static_cast<float>(obj->vel.x), vy = static_cast<float>(obj->vel.y);
            // The sign tells on which side of the flight line the player lies. Zero means straight
            // ahead, straight behind or no speed, and the heading is kept. The rotation changes
            // direction but not speed, and 120 frames allow about 120 degrees in all.
            const float cross = vx * dy - vy * dx;
            if (cross != 0.0f) {
                const uint16_t turn = cross > 0.0f ? kHoming : static_cast<uint16_t>(-kHoming);
                float ts, tc;
                zuSinCos(turn, &ts, &tc);
                obj->vel.x = zuFloatToInt(vx * tc - vy * ts);
                obj->vel.y = zuFloatToInt(vx * ts + vy * tc);
            }
        }
        w->flight -= kFrame;
        if (w->flight > 0)
            return;
        // Reached once, when flight hits 0; later updates skip this block and only keep the
        // falling sickle spinning.
        drop(obj);
        // A body that is gone hears nothing.
        if (alive(obj->parent))
            nuskOf(obj->parent)->returned = 1;
    }
}
