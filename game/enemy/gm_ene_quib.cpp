// The homing flyer: idle until the player is near, then a chase that turns
// its heading toward him, renewed every 121 frames; an effect on node 2.
#include "game/enemy/gm_ene_quib.h"

#include <cmath>
#include <cstdlib>

#include "game/enemy/gm_ene_com.h"
#include "game/enemy/gm_ene_create.h"
#include "game/include/gm_obj_flags.h"
#include "game/include/gm_ply_work.h"
#include "game/stage/gm_eff.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "game/system/object/gs_fx.h"

namespace {

// Steers the flyer by a unit heading that is bent toward the player step by step, and takes its
// velocity from that heading plus a fading sum of earlier ones. gmEneQuibIdle waits for the player
// and hands over to gmEneQuibChaseStart, which from then on alternates with gmEneQuibChase; there
// is no way back to idle. The node effect made at the first chase reads a matrix inside the
// flyer's capture block, so its routine checks the parent before it follows that pointer.
constexpr FX32 kOne = 4096;
constexpr FX32 kZ = 10 * GM_ENE_PIXEL;
// Compared with less-than, so 10000, exactly 100 px, still wakes it.
constexpr int32_t kWakeDistSq = 10001;  // within 100 px
constexpr float kBlendStep = 0.05f;
// About 0.2 px of sideways distance between the player and the line of the heading.
constexpr FX32 kAligned = 0x333;
constexpr int32_t kRateStep = 5;
constexpr int32_t kRateLimit = 63;
// In 65536ths of a turn, so the heading bends by at most about 1.3 degrees a frame.
constexpr int32_t kAngleLimit = 236;
constexpr float kDriftFade = 0.96f;
constexpr FX32 kHeadingSpeed = 0x1800;  // 1.5
// About 0.025. The fading sum settles near 25 times the heading (1 / (1 - 0.96)), which adds about
// 0.62 px a frame to the 1.5 of the heading itself, roughly 2.1 px on a long straight run.
constexpr FX32 kDriftSpeed = 0x66;
constexpr uint16_t kFaceLeft = 0xB1C7;
constexpr uint16_t kFaceRight = 0xEAAA;
constexpr int32_t kFaceStep = 0x38E;
constexpr float kAngleToRadians = 6.28318530718f / 65536.0f;

GM_ENE_QUIB_WORK* quibOf(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_ENE_QUIB_WORK*>(obj); }

// The capture block goes before the common release frees the work.
int quibRelease(GM_OBJ_WORK* obj) {
    gmSnmRelease(&quibOf(obj)->capture);
    return 0;
}

void normaliseHeading(GM_ENE_QUIB_WORK* w) {
    const float x = static_cast<float>(w->headX) / 4096.0f;
    const float y = static_cast<float>(w->headY) / 4096.0f;
    const float length = std::sqrt(x * x + y * y);
    // A zero heading has no direction to scale, so it becomes straight down instead of dividing by
    // zero.
    if (length == 0.0f) {
        w->headX = 0;
        w->headY = kOne;
        return;
    }
    w->headX = static_cast<FX32>(x / length * 4096.0f);
    w->headY = static_cast<FX32>(y / length * 4096.0f);
}

bool playerDead(const GM_OBJ_WORK* player) {
    // A missing player counts as dead, and the null test must come first because the flags are
    // read through the pointer.
    return player == nullptr ||
           (reinterpret_cast<const GM_PLY_WORK*>(player)->plyFlags & GM_PLY_FLAG_DEAD) != 0;
}

}  // namespace

GM_OBJ_WORK* gmEneQuibCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_KIND_WORK* k = gmEneKindCreate(GM_ENE_KIND_QUIB, record, x, y, sizeof(GM_ENE_QUIB_WORK));
    if (k == nullptr)
        return nullptr;
    GM_ENE_QUIB_WORK* w = reinterpret_cast<GM_ENE_QUIB_WORK*>(k);
    GM_ENE_COM_WORK& com = k->com;
    GM_OBJ_WORK* obj = &com.obj;
    objHitRectSet2DActive(&com.rectAtk, -11, -24, 11, 0);
    objHitRectSet2DActive(&com.rectDef, -19, -32, 19, 0);
    objHitRectSet2D(&com.rectTouch, -19, -32, 19, 0);
    obj->pos.z = kZ;
    obj->moveFlags &= ~GM_MOVE_GRAVITY;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    obj->dispFlags |= GM_DISP_NO_FACING;
    w->headX = 0;
    w->headY = kOne;
    // The block has to be set up before a matrix is requested from it, and before quibRelease is
    // installed to release it.
    gmSnmInit(&w->capture, obj, GM_ENE_QUIB_CAPTURE_ITEMS);
    gmSnmGetMatrix(&w->capture, GM_ENE_QUIB_NODE);
    obj->releaseProc = quibRelease;
    objSetMotion(obj, GM_ENE_QUIB_IDLE);
    obj->dispFlags |= GM_DISP_LOOP;
    normaliseHeading(w);
    obj->stateProc = gmEneQuibIdle;
    return obj;
}

void gmEneQuibIdle(GM_OBJ_WORK* obj) {
    if (gmEnePlayerDistSq(obj) >= kWakeDistSq)
        return;
    gsSoundPlaySe(nullptr, "Gleamor");
    if (obj->model != nullptr)
        obj->model->blendStep = kBlendStep;
    objChangeMotion(obj, GM_ENE_QUIB_CHASE, 1, 1);
    obj->stateProc = gmEneQuibChaseStart;
}

void gmEneQuibChaseStart(GM_OBJ_WORK* obj) {
    GM_ENE_QUIB_WORK* w = quibOf(obj);
    // Entered from idle and again at the end of each chase. The turn angle, turn rate and drift
    // carry over, so a renewal does not jerk the path.
    obj->moveFlags &= ~GM_MOVE_ON_GROUND;
    // Brings the heading back to unit length, so errors that build up while it is bent last for
    // one chase at most.
    normaliseHeading(w);
    w->chaseTimer = GM_ENE_QUIB_CHASE_FRAMES;
    if (!w->childMade) {
        // Set before the effect is requested, so a failed creation is not tried again at the next
        // renewal.
        w->childMade = 1;
        if (GM_OBJ_WORK* e = gmEffCreateEnemyEffect(GM_ENE_QUIB_EFFECT_ROW, obj)) {
            // The matrix lives in the flyer's capture block; it is read only
            // while the parent link stands.
            e->extra = gmSnmGetMatrix(&w->capture, GM_ENE_QUIB_NODE);
            e->stateProc = gmEneQuibEffectMain;
        }
    }
    // At a renewal the sound is heard again only if the player is still within 100 px.
    if (gmEnePlayerDistSq(obj) < kWakeDistSq)
        gsSoundPlaySe(nullptr, "Gleamor");
    objChangeMotion(obj, GM_ENE_QUIB_CHASE, 1, 0);
    obj->stateProc = gmEneQuibChase;
}

void gmEneQuibChase(GM_OBJ_WORK* obj) {
    GM_ENE_QUIB_WORK* w = quibOf(obj);
    const GM_OBJ_WORK* player = gmEnePlayer();
    const FX32 dx = player != nullptr ? player->pos.x - obj->pos.x : 0;
    const FX32 dy = player != nullptr ? player->pos.y - obj->pos.y : 0;
    // The products of pixel distances and the heading take 64 bits.
    const bool aligned =
        playerDead(player) || std::abs(gsFxMul(w->headX, dy) - gsFxMul(w->headY, dx)) < kAligned;
    if (!aligned) {
        // The sign tells which side the player is on. Heading straight down (0, 1) with the player
        // 10 px to the right gives +10, the rate rises, and the positive angle swings the heading
        // to the right.
        if (gsFxMul(w->headY, dx) - gsFxMul(w->headX, dy) <= 0)
            w->turnRate =
                w->turnRate - kRateStep < -kRateLimit ? -kRateLimit : w->turnRate - kRateStep;
        else
            w->turnRate =
                w->turnRate + kRateStep > kRateLimit ? kRateLimit : w->turnRate + kRateStep;
        // The rate feeds the angle, so steering builds up: from rest it adds 5, 10, 15 and so on,
        // and reaches the limit of 236 on the tenth frame. To reverse from a rate of 63 takes 13
        // frames before the rate turns negative, which gives the flyer its wide swings.
        w->turnAngle += w->turnRate;
    }
    // The clamp applies on aligned frames too. There the angle is kept rather than cleared, so the
    // heading goes on bending by the last amount.
    if (w->turnAngle > kAngleLimit)
        w->turnAngle = kAngleLimit;
    if (w->turnAngle < -kAngleLimit)
        w->turnAngle = -kAngleLimit;
    const float a = static_cast<float>(w->turnAngle) * kAngleToRadians;
    const FX32 c = static_cast<FX32>(std::cos(a) * 4096.0f);
    const FX32 s = static_cast<FX32>(std::sin(a) * 4096.0f);
    const FX32 hx = gsFxMul(w->headX, c) + gsFxMul(w->headY, s);
    const FX32 hy = gsFxMul(-s, hx) + gsFxMul(c, w->headY);
    w->headX = hx;
    w->headY = hy;
    w->driftX = static_cast<FX32>(static_cast<float>(w->driftX) * kDriftFade) + hx;
    w->driftY = static_cast<FX32>(static_cast<float>(w->driftY) * kDriftFade) + hy;
    obj->vel.x = gsFxMul(hx, kHeadingSpeed) + gsFxMul(w->driftX, kDriftSpeed);
    obj->vel.y = gsFxMul(w->driftY, kDriftSpeed) + gsFxMul(hy, kHeadingSpeed);
    // 120 calls count down to 0 and the 121st hands over to the renewal.
    if (w->chaseTimer > 0)
        --w->chaseTimer;
    else
        obj->stateProc = gmEneQuibChaseStart;
    obj->dispFlags &= ~GM_DISP_MIRROR_X;
    // The model turns by angle instead of mirroring. The two facings lie 80 degrees apart and the
    // step is about 5, so a change of side takes about 16 frames; a heading with no sideways part
    // counts as right.
    obj->angle.y = objApproachAngle(obj->angle.y, hx < 0 ? kFaceLeft : kFaceRight, kFaceStep);
}

void gmEneQuibEffectMain(GM_OBJ_WORK* effect) {
    const GM_OBJ_WORK* parent = effect->parent;
    const auto* m = static_cast<const float*>(effect->extra);
    // Must stay ahead of the matrix reads below: the matrix belongs to the parent's capture block
    // and goes when the parent is released.
    if (parent == nullptr || (parent->objFlags & (GM_OBJ_DEAD | GM_OBJ_KILL))) {
        effect->objFlags |= GM_OBJ_DEAD;
        return;
    }
    // Zero until the flyer's model has been drawn once.
    if (m != nullptr && m[15] != 0.0f)
        gmEffSetOffset(effect, gmSnmToFx(m[12]) - parent->pos.x + parent->vel.x,
                       gmSnmToFx(-m[13]) - parent->pos.y + parent->vel.y,
                       gmSnmToFx(m[14]) - parent->pos.z + parent->vel.z);
    gmEffMainDieAtEnd(effect);
}
