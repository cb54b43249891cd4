// The swinging rope: the kinds, the catch, the swing step and the pump, the
// hold routines with the jump-off, the player's placement from the captured
// tip, and the player's swing motions.
#include "game/gimmick/gm_gmk_t_rope.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/zu/zu_node.h"
#include "library/zu/zu_object.h"

// Lets a player catch a rope, swing on it and jump off. A touch in onGrab stores the player and a
// first target angle, and from then on the state routine passes through holdFirst to hold and,
// once the player is gone, to ropeFree. A held frame runs in a fixed order: drop tests, jump, pump
// of the target, swing step, player motion, placement. The placement reads gmGmkTRopeTip, which
// captureTip fills while the rope is drawn, so drawing feeds the next state step. That matrix is
// shared by all ropes and is written only for a rope that holds a player.
GM_GMK_FAMILY gmGmkTRopeFamily = {"gmGmkTRope", {}, false};
ZUS_MATRIX gmGmkTRopeTip = {};

namespace {

constexpr int32_t kModelSlot = 912;
constexpr int32_t kTextureSlot = 913;
constexpr int32_t kMotionSlot = 914;
constexpr FX32 kPx = GM_GMK_PIXEL;
constexpr int kTipNode = 13;
// Angles count 65536 units to a turn, so this is 90 degrees. The near-rest limit of 1792 is just
// under 10 degrees and the rest limit of 208 a little over 1 degree.
constexpr int32_t kQuarter = 16384;
constexpr int32_t kNearRest = 0x700;
constexpr int32_t kRest = 208;
constexpr int32_t kMotionSwing = 64;
constexpr int32_t kMotionHang = 65;
constexpr float kHoldFrame = 34.0f;
constexpr uint16_t kJumpKeys = 0x3000;
constexpr uint32_t kDrawObjMark = 0x20;

// The cast holds because the gimmick work is the first member of the rope's work and
// gmGmkTRopeCreate asks for the larger size.
GM_GMK_T_ROPE_WORK* work(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_T_ROPE_WORK*>(obj); }
GM_PLY_WORK* ply(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_PLY_WORK*>(obj); }

// Rounds to the nearest 1/4096 pixel with halves away from zero; the cast alone would cut toward
// zero.
FX32 roundFx(float v) {
    const float s = v * 4096.0f;
    return static_cast<FX32>(s < 0 ? s - 0.5f : s + 0.5f);
}

void catchBox(GM_OBJ_WORK* obj, int32_t kind);
void ropeFree(GM_OBJ_WORK* obj);
void holdFirst(GM_OBJ_WORK* obj);
void hold(GM_OBJ_WORK* obj);

void onGrab(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* p = gmGmkContactPlayer(self, other);
    // A player already in the rope state is ignored, so neither this rope nor a neighbour can
    // catch him again while he hangs.
    if (p == nullptr || p->category != 1 || ply(p)->stateId == GM_PLY_ST_ROPE)
        return;
    GM_OBJ_WORK* obj = self->owner;
    GM_GMK_T_ROPE_WORK* w = work(obj);
    if (ply(p)->stateId == GM_PLY_ST_HOMING)
        gmPadVibPulse();
    gmPlyGrabRope(p, obj);
    obj->stateProc = holdFirst;
    w->player = p;
    // A hanging rope turns the player's speed into a swing: 8 px a frame is 32768, and a quarter
    // of it gives a target of 8192, or 45 degrees. Vertical speed widens the swing only when the
    // sideways part is above 240, so a nearly straight fall does not start a wide one. The result
    // is held within 90 degrees.
    if (w->kind == 0) {
        int32_t v = p->vel.x >> 2;
        const int32_t up = std::abs(p->vel.y >> 2);
        if (v > 240)
            v += up;
        else if (v < -240)
            v -= up;
        w->target = v < -kQuarter ? -kQuarter : (v > kQuarter ? kQuarter : v);
    } else {
        // A rope held out to the side already has its height, so it starts from its present angle
        // and the player's speed is not used.
        w->target = w->angle;
    }
    const int32_t rx = obj->pos.x >> 12, ry = obj->pos.y >> 12;
    const int32_t px = p->pos.x >> 12, py = p->pos.y >> 12;
    // The hang distance is measured from the rope's upper end, 32 px above its position, or
    // sideways from its position for kinds 1 and 2. With the rope at y 100 and the player at y 120
    // it is 120 - 68 = 52; a player beyond the upper end gets 0. The cap of 96 comes later, in
    // place.
    if (w->kind == 0)
        w->hang = static_cast<uint16_t>(
            static_cast<uint16_t>(ry - 32) < static_cast<uint16_t>(py) ? py - (ry - 32) : 0);
    else if (w->kind == 1)
        w->hang = static_cast<uint16_t>(px < rx ? rx - px : 0);
    else
        w->hang = static_cast<uint16_t>(px > rx ? px - rx : 0);
    // After the first catch the rope swings freely, so the box of a rope held out sideways is
    // replaced by the hanging one.
    catchBox(obj, 0);
    // Cleared only now, because the target above is taken from this velocity.
    p->groundSpeed = 0;
    p->vel.x = 0;
    p->vel.y = 0;
    p->angle.z = 0;
}

// Sets where the rope can be caught and arms onGrab. For a length value of 0 the rope is 64 px:
// hanging, the box runs from 32 px above to 32 px below the position; held out, it reaches 64 px
// to one side in a band 16 to 48 px above. The wide z range keeps depth from deciding the catch.
void catchBox(GM_OBJ_WORK* obj, int32_t kind) {
    GM_GMK_T_ROPE_WORK* w = work(obj);
    const int32_t len = gmGmkTRopeLength(w->length);
    int16_t x0 = -32, y0 = -32, x1 = 32, y1 = static_cast<int16_t>(len - 32);
    if (kind == 1) {
        x0 = static_cast<int16_t>(-len), x1 = 0, y0 = -48, y1 = -16;
    } else if (kind == 2) {
        x0 = 0, x1 = static_cast<int16_t>(len), y0 = -48, y1 = -16;
    }
    GM_HIT_RECT& r = w->gmk.com.rectTouch;
    gmGmkSetContactBox(&r, x0, y0, x1, y1, onGrab, true);
    r.z0 = -500;
    r.z1 = 500;
}

// Lets go of the player without touching him, so callers undo his flags first. With the pointer
// null, captureTip also stops writing the shared tip.
void forget(GM_OBJ_WORK* obj) {
    work(obj)->player = nullptr;
    obj->stateProc = ropeFree;
}

// Without a pump the target shrinks at every step, so the swing dies out. The reversal result is
// not needed, as there is no player motion to rephase.
void ropeFree(GM_OBJ_WORK* obj) {
    GM_GMK_T_ROPE_WORK* w = work(obj);
    gmGmkTRopeSwingStep(&w->target, &w->angle, true);
}

bool jumpOff(GM_OBJ_WORK* obj, GM_OBJ_WORK* p) {
    GM_GMK_T_ROPE_WORK* w = work(obj);
    if (w->guard != 0 || !(ply(p)->keyPressed & kJumpKeys))
        return false;
    // Sideways speed follows the target and upward speed the present angle, both raised slightly
    // by length. At length 0 with both at 8192 this gives 6553 (1.6 px) sideways and 18841 (4.6
    // px) up.
    const float k = static_cast<float>(w->length) / 10000.0f + 1.0f;
    const int32_t t = w->target, a = w->angle;
    auto vx = static_cast<int32_t>(static_cast<float>(t) * 0.8f * k);
    auto vy = static_cast<int32_t>(static_cast<float>(std::abs(a)) * 2.3f * k);
    // Opposite signs mean the rope has turned and heads for the other side. Just after the turn
    // the two nearly cancel: target -8000 with angle 8100 sums to 100, so vx is flipped and the
    // player still leaves toward the side he is on. Further into the way back, or at complete
    // rest, he goes straight up at 4 px a frame.
    const bool opposite = (t < 0 && a > 0) || (t > 0 && a < 0);
    if ((t == 0 && a == 0) || (opposite && std::abs(t + a) >= kNearRest)) {
        vx = 0;
        vy = 0x4000;
    } else if (opposite) {
        vx = -vx;
    }
    p->dispFlags &= ~GM_DISP_HOLD;
    p->angle.z = 0;
    p->groundSpeed = 0;
    p->vel.x = p->vel.y = 0;
    p->accel = GM_OBJ_VEC{0, 0, 0};
    // The held pose's matrix ends with the hold, as when the player is dropped.
    ply(p)->plyFlags2 &= ~GM_PLY_FLAG2_EXTRA_MATRIX;
    // The launch height is negated because object y grows downward.
    gmPlyLaunch(p, vx, -vy, 1);
    gmPlyChangeState(p, GM_PLY_ST_JUMP);
    forget(obj);
    return true;
}

float playerFrame(GM_OBJ_WORK* p) { return p->model != nullptr ? p->model->curFrame : 0.0f; }
void setPlayerFrame(GM_OBJ_WORK* p, float f) {
    if (p->model != nullptr)
        p->model->curFrame = f;
}
float startFrame(GM_OBJ_WORK* p) {
    if (p->model == nullptr || p->model->motion == nullptr)
        return 0.0f;
    return kyMotionGetStartFrame(p->model->motion, ply(p)->motionId);
}

// Brings the player's motion back in step at each turn of the rope. Facing right, a turn on the
// left side restarts at frame 34 and one on the right side at the start frame; facing left swaps
// them. Clearing the hold lets the half play that motionChoice had stopped.
void rephase(GM_OBJ_WORK* p, int32_t a) {
    const bool left = (p->dispFlags & GM_DISP_MIRROR_X) != 0;
    if (a != 0) {
        const bool at34 = left ? a > 0 : a < 0;
        setPlayerFrame(p, at34 ? kHoldFrame : startFrame(p));
    }
    p->dispFlags &= ~GM_DISP_HOLD;
}

void motionChoice(GM_OBJ_WORK* p, int32_t a, int32_t t, int32_t stick) {
    GM_PLY_WORK* pw = ply(p);
    // Near the bottom the hanging motion is taken only when the stick is also near neutral, so a
    // player who starts to pump is not pulled back into it.
    if (std::abs(a) < kNearRest && std::abs(t) < kNearRest) {
        if (pw->motionId != kMotionHang && std::abs(stick) < kRest)
            gmPlyChangeMotion(p, kMotionHang);
        return;
    }
    if (pw->motionId == kMotionHang) {
        gmPlyChangeMotion(p, kMotionSwing);
        return;
    }
    // Same signs mean the rope is still climbing toward its turn. The motion's halves meet at
    // frame 34; once playback has left the half that belongs to this side, the frame is held until
    // rephase releases it. On the way back the flag is left alone.
    if (!((a > 0 && t > 0) || (a < 0 && t < 0)))
        return;
    const bool left = (p->dispFlags & GM_DISP_MIRROR_X) != 0;
    const bool forward = left ? a < 0 : a > 0;
    const float f = playerFrame(p);
    const bool held = forward ? f < kHoldFrame : f > kHoldFrame;
    if (held)
        p->dispFlags |= GM_DISP_HOLD;
    else
        p->dispFlags &= ~GM_DISP_HOLD;
}

// The player at the rope's end: the tip's matrix turned into the player's
// plane, the hang distance along it.
void place(GM_OBJ_WORK* obj, GM_OBJ_WORK* p) {
    GM_GMK_T_ROPE_WORK* w = work(obj);
    const ZUS_MATRIX& T = gmGmkTRopeTip;
    // The rope turns in the x-y plane, while the player model needs the same turn about its own x
    // axis, so the four x-y terms of the tip move into the y-z block.
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-5, 0, 0, 1}};
    m[1][1] = T.m[1][1];
    m[1][2] = T.m[1][0];
    m[2][1] = T.m[0][1];
    m[2][2] = T.m[0][0];
    ZUS_MATRIX& e = ply(p)->extraMatrix;
    // Each axis is brought to length 1, so scale in the tip's matrix does not stretch the player.
    // Translation stays zero here because the position goes into pos instead.
    for (int r = 0; r < 4; ++r) {
        float len = 0.0f;
        for (int c = 0; c < 3; ++c)
            len += m[r][c] * m[r][c];
        len = std::sqrt(len);
        for (int c = 0; c < 4; ++c)
            e.m[r][c] = (r < 3 && c < 3) ? (len > 0.0f ? m[r][c] / len : 0.0f) : 0.0f;
    }
    e.m[3][3] = 1.0f;
    // For a mirrored player the turn runs the other way, hence the sign change of both
    // off-diagonal terms, and the 5 px offset changes side.
    if (p->dispFlags & GM_DISP_MIRROR_X) {
        e.m[1][2] = -e.m[1][2];
        e.m[2][1] = -e.m[2][1];
        m[3][0] = 5.0f;
    }
    // The player slides down 6 px a frame to 96, so a catch at the very top takes 16 frames. The
    // offset along the tip's axis runs from 15 through 5 at the halfway mark to -5 at the end.
    w->hang = static_cast<uint16_t>(w->hang + 6 > 96 ? 96 : w->hang + 6);
    const float r = static_cast<float>(w->hang) / 96.0f;
    const float py = 15.0f - 20.0f * r;
    const float sx = py * m[1][0] + m[3][0] + T.m[3][0];
    const float sy = py * m[1][1] + m[3][1] + T.m[3][1];
    const float sz = py * m[1][2] + m[3][2] + T.m[3][2];
    p->pos.x = roundFx(sx);
    // The matrix has y upward and objects have y downward.
    p->pos.y = -roundFx(sy);
    p->pos.z = roundFx(sz);
    ply(p)->plyFlags2 |= GM_PLY_FLAG2_EXTRA_MATRIX;
}

void holdFrame(GM_OBJ_WORK* obj, bool first) {
    GM_GMK_T_ROPE_WORK* w = work(obj);
    GM_OBJ_WORK* p = w->player;
    if (p == nullptr || (p->objFlags & GM_OBJ_DEAD)) {
        forget(obj);
        return;
    }
    // A living player who is hurt or dying must lose the extra matrix here, or he would keep the
    // rope's tilt after the drop.
    if ((ply(p)->plyFlags & GM_PLY_FLAG_DEAD) || ply(p)->stateId == GM_PLY_ST_HURT) {
        ply(p)->plyFlags2 &= ~GM_PLY_FLAG2_EXTRA_MATRIX;
        forget(obj);
        return;
    }
    // The first frame sets at least 10, and later frames count down before the jump test. From 10,
    // a jump is possible on the tenth frame after the first.
    if (first)
        w->guard |= 10;
    else if (w->guard != 0)
        --w->guard;
    if (jumpOff(obj, p))
        return;
    const int32_t stick = first ? 0 : gmPlyGetStickX(p);
    if (!first)
        gmGmkTRopePump(&w->target, w->angle, stick);
    // Runs after the pump, so this frame's stick already counts, and before place, so that motion
    // and angle agree.
    if (gmGmkTRopeSwingStep(&w->target, &w->angle, false))
        rephase(p, w->angle);
    if (!first)
        motionChoice(p, w->angle, w->target, stick);
    place(obj, p);
    if (first)
        obj->stateProc = hold;
}

void holdFirst(GM_OBJ_WORK* obj) { holdFrame(obj, true); }
void hold(GM_OBJ_WORK* obj) { holdFrame(obj, false); }

// While the rope holds the player: the tip's world matrix at this draw.
void captureTip(KY_MOTION_INST* motion, ZUS_OBJECT* object, uintptr_t arg) {
    auto* obj = reinterpret_cast<GM_OBJ_WORK*>(arg);
    // The node index is 13, so at least 14 nodes are needed. A rope without a player leaves here
    // and cannot overwrite the tip of the one in use.
    if (obj == nullptr || work(obj)->player == nullptr || motion == nullptr ||
        motion->result == nullptr || object == nullptr || object->nodeCount <= kTipNode)
        return;
    zuCalcNodeMatrixFromTransforms(&gmGmkTRopeTip, object, kTipNode, motion->result,
                                   kyMatrixGetTop());
}

// Chooses the motion frame from the angle instead of letting time advance it. Angle 0 gives the
// middle of the range, +90 degrees a quarter and -90 degrees three quarters: frames 30, 15 and 45
// of a 60-frame range.
void ropeDraw(GM_OBJ_WORK* obj) {
    GM_OBJ_MODEL* model = obj->model;
    if (model != nullptr && model->motion != nullptr) {
        int32_t a = work(obj)->angle;
        a = a < -kQuarter ? -kQuarter : (a > kQuarter ? kQuarter : a);
        float start = 0.0f, end = 0.0f;
        kyMotionGetFrameRange(model->motion, model->curMotion, &start, &end);
        model->curFrame = (end - start) * (0.5f - static_cast<float>(a) / 65536.0f);
    }
    objDrawStandard(obj);
}

void ropeMove(GM_OBJ_WORK* obj) {
    gmEneMoveDefault(obj);
    GM_GMK_T_ROPE_WORK* w = work(obj);
    // Repeats the test of holdFrame, so a player who dies between the two routines is not kept as
    // a stale pointer.
    if (w->player != nullptr && (w->player->objFlags & GM_OBJ_DEAD))
        forget(obj);
}

constexpr int32_t kStartAngle[3] = {0, -kQuarter, kQuarter};

}  // namespace

// A value of 0 gives 64 px, 50 gives 96 and -50 gives 32.
int32_t gmGmkTRopeLength(int32_t p) {
    return static_cast<int32_t>((static_cast<float>(p) / 100.0f + 1.0f) * 64.0f);
}

int32_t gmGmkTRopeModel(int32_t p) {
    constexpr int32_t models[3] = {0, 2, 1};
    return models[p < 20 ? 0 : (p < 50 ? 1 : 2)];
}

// Moves the angle toward the target and takes 48 off the target's size as damping. The step
// depends on the difference of the two magnitudes, so the rope is fast at the bottom and slow at
// both ends: target 8192 gives 864 at angle 0 but about 96 at angle 8192. The upper limit is about
// 1152.
bool gmGmkTRopeSwingStep(int32_t* tp, int32_t* ap, bool testStartValues) {
    int32_t t = *tp, a = *ap;
    const int32_t t0 = t, a0 = a;
    float c = static_cast<float>(std::abs(t) - std::abs(a)) / 20480.0f;
    c = std::fabs(c);
    c = c < 0.55f ? c : 0.55f;
    auto step = static_cast<int32_t>((c + 0.05f) * 1920.0f);
    if (t < a)
        step = -step;
    a += step;
    const int32_t at = testStartValues ? a0 : a;
    bool reversed = false;
    // When the angle reaches the target, the target changes sign and the rope starts back. The
    // limit of 90 degrees applies to this comparison and to the mirrored value; a target not yet
    // reached keeps its size.
    if (t > 0) {
        t -= 48;
        const int32_t u = t < 0 ? 0 : (t > kQuarter ? kQuarter : t);
        if (at >= u) {
            t = -u;
            reversed = true;
        }
    } else if (t < 0) {
        t += 48;
        const int32_t u = t > 0 ? 0 : (t < -kQuarter ? -kQuarter : t);
        if (at <= u) {
            t = -u;
            reversed = true;
        }
    }
    // The step is at least 96, so without this snap the angle would jitter around 0 instead of
    // stopping.
    const bool rest = testStartValues ? std::abs(t0) < kRest && std::abs(a0) < kRest
                                      : std::abs(t) < kRest && std::abs(a) < kRest;
    if (rest)
        t = a = 0;
    *tp = t;
    *ap = a;
    return reversed;
}

// Pushing toward the target's side adds 132, which beats the damping of 48 for a net gain of 84;
// pushing against it takes off another 31. Near rest a push gives 1792 at once, but not against a
// target already on the other side. From rest it works twice: 0 becomes 1792, damps to 1744, still
// counts as near rest and becomes 3536.
void gmGmkTRopePump(int32_t* tp, int32_t a, int32_t s) {
    const int32_t t0 = *tp;
    int32_t t = t0;
    const bool nearRest = std::abs(t0) < kNearRest && std::abs(a) < kNearRest;
    if (t0 <= 0) {
        if (nearRest) {
            if (s < 0)
                t -= kNearRest;
        } else if (t0 < 0) {
            t += s < 0 ? -132 : (s > 0 ? 31 : 0);
        }
    }
    if (t0 >= 0) {
        if (nearRest) {
            if (s > 0)
                t += kNearRest;
        } else if (t0 > 0) {
            t += s > 0 ? 132 : (s < 0 ? -31 : 0);
        }
    }
    *tp = t;
}

GM_OBJ_WORK* gmGmkTRopeCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr || record->type < 112 || record->type > 114) {
        std::fprintf(stderr, "gmGmkTRopeCreate: not a rope record\n");
        if (record != nullptr)
            gmGmkDecline(record);
        return nullptr;
    }
    // The length byte is signed, so a value below zero makes the rope shorter than 64 px.
    const int32_t p = static_cast<int8_t>(record->param[0]);
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_T_ROPE_WORK), GM_GMK_PRIORITY,
                                 &gmGmkTRopeFamily, gmGmkTRopeModel(p));
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_GMK_T_ROPE_WORK* w = work(obj);
    w->length = p;
    g->com.rectDef.flags &= ~GM_RECT_ACTIVE;
    g->com.rectAtk.flags &= ~GM_RECT_ACTIVE;
    gmGmkLoadMotion(obj, kMotionSlot);
    g->model.afterMotionProc = captureTip;
    g->model.afterMotionArg = reinterpret_cast<uintptr_t>(obj);
    const ZUS_OBJECT* zo = g->model.zuObj;
    // Shifts the rope in proportion to its length value: 30 moves it by exactly the first node's
    // height, 0 not at all.
    if (zo != nullptr && zo->nodeCount > 0)
        obj->pos.y -= roundFx(static_cast<float>(p) / 30.0f * zo->nodes.get()[0].translation.y);

    const auto kind = static_cast<uint16_t>(record->type - 112);
    catchBox(obj, kind);
    obj->dispFlags |= GM_DISP_NO_FACING;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN | GM_MOVE_NO_POST;
    g->model.flags |= kDrawObjMark;
    gmGmkChangeMotion(obj, 0, false);
    // The frame is held because ropeDraw sets it from the angle.
    obj->dispFlags |= GM_DISP_HOLD;
    w->kind = kind;
    w->target = w->angle = kStartAngle[kind];
    // With no state routine the rope stays at its start angle until onGrab installs one; this
    // keeps kinds 1 and 2 held out to the side.
    obj->stateProc = nullptr;
    obj->postProc = nullptr;
    obj->drawProc = ropeDraw;
    obj->moveProc = ropeMove;
    return obj;
}

void gmGmkTRopeBuild() { gmGmkFamilyBuild(&gmGmkTRopeFamily, kModelSlot, kTextureSlot); }
void gmGmkTRopeRelease() { gmGmkFamilyRelease(&gmGmkTRopeFamily); }
