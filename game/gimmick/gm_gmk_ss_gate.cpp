// The special-stage ring gate: a solid bar that mirrors the ball back a
// little faster while the player lacks rings, shows the rings missing on
// three labels, and fades to its open form once enough rings are held.
#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_solid.h"
#include "game/gimmick/gm_gmk_ss.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_coll_block.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_pad_vib.h"
#include "game/stage/gm_play_hooks.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "game/system/object/gs_fx.h"
#include "library/zu/zu_math.h"

// Creation weighs the rings asked for against the rings held and builds either a shut gate with
// three child labels or one already open with no state to run. A shut gate polls the ring count in
// gmGmkSsRingGateMain while its contact box hands touches to gmGmkSsRingGateHit, which reflects
// the player's velocity. Once the count is reached, Main lets go of the box and the block and
// passes control to gmGmkSsRingGateOpen, which counts work1 down. The labels follow the gate
// through their parent pointer, reading its work0, work1, position and alpha, and that countdown
// also tells them when to die.
GM_GMK_FAMILY gmGmkSsRingGateFamily = {"gmGmkSsRingGate", {}, false};

namespace {

constexpr FX32 kPx = GM_GMK_PIXEL;
constexpr int32_t kModelSlot = 994, kTextureSlot = 995, kMatSlot = 996;
constexpr int32_t kClosedModel = 0, kOpenModel = 1, kDigitModel = 2, kIconModel = 12;
// The fade counts work1 down from 20: the open model comes in when it reads 8, on the 12th run,
// and the fade stops when it reads 4, on the 16th.
constexpr int32_t kFadeFrames = 20;
constexpr int32_t kSwapAt = 8;
constexpr int32_t kFadeEnd = 4;
constexpr float kOpenAlpha = 0.2f;
constexpr uint32_t kNoBlockFlag = 0x8000000;
constexpr uint32_t kBlockFlags = 0x8000020;
constexpr uint32_t kFadeDrawFlag = 0x800000;
constexpr int32_t kOpenEffect = 9;
constexpr FX32 kLabelReach = 0x9000;   // 9 px
constexpr FX32 kBounceScale = 0x1400;  // 1.25
constexpr uint16_t kVibStrength = 0x4000;
constexpr float kVibFrames = 60.0f;
constexpr uint32_t kPlayerFollowBits = 0x2 | 0x4 | 0x8;
constexpr uint32_t kPlayerFollowPos = 0x1;

enum LabelKind : int32_t { kIcon = 0, kTens = 1, kOnes = 2 };

GM_GMK_WORK* gmk(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_WORK*>(obj); }

int32_t playerRings() {
    const auto* p = reinterpret_cast<const GM_PLY_WORK*>(gmMainWork.player);
    // With no player the count is zero, so a gate asking for one ring or more stays shut.
    return p != nullptr ? p->rings : 0;
}

// The rings held reach the gate's number (compared unsigned, 16 bits).
bool enoughRings(const GM_OBJ_WORK* gate) {
    return static_cast<uint16_t>(playerRings()) >= static_cast<uint16_t>(gate->work0);
}

// Fixed-point product with 12 fraction bits, rounded by adding half a unit before the shift:
// 0x2000 times 0x1400 (2.0 times 1.25) gives 0x2800, or 2.5. The 64-bit operands keep the product
// from overflowing.
int64_t mul(int64_t a, int64_t b) { return (a * b + 0x800) >> 12; }

// The model record swapped for record n of the gate's set.
void swapModel(GM_OBJ_WORK* obj, GM_OBJ_MODEL* record, int32_t n) {
    // The old model's motions go first, and its data only if this object owns it. The ownership
    // bit is cleared together with the data, so a later swap can't free the same data twice.
    if (obj->model != nullptr) {
        objModelFreeMotions(obj->model);
        if (obj->objFlags & GM_OBJ_OWN_MODEL) {
            objModelFreeData(obj->model);
            obj->objFlags &= ~GM_OBJ_OWN_MODEL;
        }
    }
    obj->objFlags &= ~GM_OBJ_SHARED_MODEL;
    if (const GM_OBJ_MODEL* source = gmGmkFamilyModel(&gmGmkSsRingGateFamily, n))
        objAttachModel(obj, record, source);
}

void makeLabel(GM_OBJ_WORK* gate, int32_t kind, int32_t digit, int32_t model) {
    GM_OBJ_WORK* obj = gmEffCreateChildObject(sizeof(GM_GMK_SS_LABEL_WORK), gate);
    if (obj == nullptr)
        return;
    auto* w = reinterpret_cast<GM_GMK_SS_LABEL_WORK*>(obj);
    if (const GM_OBJ_MODEL* source = gmGmkFamilyModel(&gmGmkSsRingGateFamily, model))
        objAttachModel(obj, &w->model, source);
    obj->work0 = kind;
    // Remembers which digit model is attached, so that gmGmkSsRingGateDigitMain swaps models just
    // when the digit changes.
    obj->work1 = digit;
    obj->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    obj->dispFlags &= ~GM_DISP_NO_ROTATION;
    obj->pos.z = -16 * kPx;
    obj->angle.y = 0xC000;
    obj->stateProc = gmGmkSsRingGateDigitMain;
}

}  // namespace

GM_OBJ_WORK* gmGmkSsRingGateCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    const int32_t p0 = record != nullptr ? record->param[0] : 0;
    const int32_t n = gmPlaySpecialGateCount(gsGameStatus.stageId, p0);
    // This is the exact opposite of the test in enoughRings, with the same 16-bit casts, so a gate
    // built shut can't count as satisfied at the same ring total.
    const bool closed = static_cast<uint16_t>(n) > static_cast<uint16_t>(playerRings());
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_WORK), GM_GMK_PRIORITY,
                                 &gmGmkSsRingGateFamily, closed ? kClosedModel : kOpenModel);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    const bool upright = record != nullptr && (record->flags & 1);
    obj->work0 = n;
    obj->userFlags = upright ? 1 : 0;
    // The labels compare this with kSwapAt from their first run, so it has to hold a full count
    // well before the fade begins; a zero here would kill them at once.
    obj->work1 = kFadeFrames;
    if (closed) {
        gmGmkLoadMatMotion(obj, kMatSlot);
        objSetMatMotion(obj, 0);
        obj->dispFlags |= GM_DISP_LOOP;
        // The starting frame comes from the low seven bits of the game's frame count, so it lies
        // in 0..127: a gate made at frame 300 starts at 44.
        g->model.matFrame = static_cast<float>(static_cast<uint32_t>(gmMainWork.frameCount) & 0x7F);
    }
    g->com.collBlock.flags |= kNoBlockFlag;
    gmGmkSetUsualFlags(obj, -32 * kPx);
    g->model.drawFlagsA = (g->model.drawFlagsA & ~0x1u) | 0x2u;
    if (closed) {
        // Digit d uses model 2 + d, so a gate for 37 rings starts with models 5 and 9. These are
        // the digits of the full number; the labels change to the rings still missing when they
        // first run.
        const int32_t tens = n / 10;
        const int32_t ones = n % 10;
        makeLabel(obj, kIcon, 0, kIconModel);
        makeLabel(obj, kTens, tens, kDigitModel + tens);
        makeLabel(obj, kOnes, ones, kDigitModel + ones);
    }
    obj->stateProc = gmGmkSsRingGateMain;
    g->com.rectDef.flags &= ~GM_RECT_ACTIVE;
    GM_HIT_RECT& r = g->com.rectTouch;
    // The contact box is larger than the solid block set below, by 8 pixels on the long sides and
    // 4 at the ends, so a ball stopped by the block still overlaps the box and gets its bounce.
    if (upright) {
        gmGmkSetContactBox(&r, -20, -52, 20, 52, gmGmkSsRingGateHit, true);
        obj->angle.z = 0x4000;
    } else {
        gmGmkSetContactBox(&r, -52, -20, 52, 20, gmGmkSsRingGateHit, true);
    }
    r.flags &= ~GM_RECT_WAS_HIT;
    GM_OBJ_COLL_BLOCK* b = &g->com.collBlock;
    const uint16_t w = upright ? 24 : 96;
    const uint16_t h = upright ? 96 : 24;
    // The halves are negated as int after promotion, so a width of 24 gives -12 and the block is
    // centred on the gate.
    gmGmkSetBlock(b, obj, static_cast<int16_t>(-w / 2), static_cast<int16_t>(-h / 2), w, h);
    b->flags |= kBlockFlags;
    b->attribute = 2;
    gmGmkUseSolidCells(b);
    obj->collBlock = b;
    // A gate built open ends up as one that has finished opening: no contact, no block owner and
    // no state.
    if (!closed) {
        r.flags &= ~GM_RECT_ACTIVE;
        b->owner = nullptr;
        obj->stateProc = nullptr;
    }
    return obj;
}

void gmGmkSsRingGateMain(GM_OBJ_WORK* obj) {
    if (!enoughRings(obj))
        return;
    GM_GMK_WORK* g = gmk(obj);
    g->com.rectTouch.flags &= ~GM_RECT_ACTIVE;
    obj->dispFlags |= GM_DISP_OWN_DRAW_STATE;
    g->com.collBlock.owner = nullptr;
    if (obj->model != nullptr) {
        obj->model->drawFlagsA |= kFadeDrawFlag;
        obj->model->drawState.alpha = 1.0f;
    }
    obj->work1 = kFadeFrames;
    // The change of state makes everything in this function after the ring test happen once, so
    // losing rings later doesn't shut the gate again.
    obj->stateProc = gmGmkSsRingGateOpen;
    if (GM_OBJ_WORK* fx = gmEffCreateZoneEffect(kOpenEffect, obj, GM_GMK_SS_EFFECT_ZONE)) {
        if (fx->effect != nullptr) {
            fx->effect->offset = ZUS_VECTOR{0.0f, 0.0f, 8.0f};
            fx->effect->offsetW = 1.0f;
        }
        fx->objFlags |= GM_OBJ_OUTLIVE_PARENT;
        fx->angle.z = obj->angle.z;
    }
}

void gmGmkSsRingGateOpen(GM_OBJ_WORK* obj) {
    GM_GMK_WORK* g = gmk(obj);
    // The count drops before the test for a missing model, so the labels still get their signal to
    // die when the gate has nothing to draw.
    --obj->work1;
    if (obj->work1 == kSwapAt) {
        swapModel(obj, &g->model, kOpenModel);
        if (obj->model != nullptr)
            obj->model->drawFlagsA |= kFadeDrawFlag;
    }
    if (obj->model == nullptr)
        return;
    // Alpha runs from 19/20 = 0.95 down to 5/20 = 0.25 and then rests at 0.2, so the open gate
    // stays faintly visible.
    if (obj->work1 > kFadeEnd) {
        obj->model->drawState.alpha = static_cast<float>(obj->work1) / kFadeFrames;
    } else {
        obj->model->drawState.alpha = kOpenAlpha;
        obj->stateProc = nullptr;
    }
}

void gmGmkSsRingGateDigitMain(GM_OBJ_WORK* obj) {
    GM_OBJ_WORK* gate = obj->parent;
    if (gate == nullptr || gate->work1 < kSwapAt) {
        obj->objFlags |= GM_OBJ_DEAD;
        return;
    }
    // The shortage is held to 0..99 to fit two digits. With 50 asked for and 13 held it is 37, so
    // the tens label shows 3 and the ones label 7.
    int32_t r = gate->work0 - playerRings();
    r = r < 0 ? 0 : (r > 99 ? 99 : r);
    const int32_t kind = obj->work0;
    // No leading zero is shown. The early return skips the placing and fading too, which is
    // harmless while hidden because they are worked out afresh on each visible run.
    if (kind == kTens && r < 10) {
        obj->dispFlags |= GM_DISP_HIDDEN;
        return;
    }
    obj->dispFlags &= ~GM_DISP_HIDDEN;
    if (kind == kTens || kind == kOnes) {
        const int32_t t = kind == kTens ? r / 10 : r % 10;
        if (t != obj->work1) {
            obj->work1 = t;
            swapModel(obj, &reinterpret_cast<GM_GMK_SS_LABEL_WORK*>(obj)->model, kDigitModel + t);
        }
    }
    int32_t roll = 0;
    if (gmGmkSsCameraRoll(&roll))
        obj->angle.z = static_cast<uint16_t>(-roll);
    obj->dispFlags |= gate->dispFlags & GM_DISP_OWN_DRAW_STATE;
    if (obj->model != nullptr && gate->model != nullptr) {
        // Copied after a possible model swap, so a digit that has just changed fades in step with
        // the gate.
        obj->model->drawFlagsA |= gate->model->drawFlagsA & kFadeDrawFlag;
        obj->model->drawState.alpha = gate->model->drawState.alpha;
    }
    const auto c = static_cast<int64_t>(zuCos(obj->angle.z) * 4096.0f);
    const auto s = static_cast<int64_t>(zuSin(obj->angle.z) * 4096.0f);
    if (kind == kIcon) {
        // The icon and the ones digit sit 9 pixels either side of the tens digit, along a line
        // turned by the label's own angle, so the row stays straight as the camera rolls. At angle
        // zero the cosine is 4096 and the icon's x offset is -0x9000.
        obj->pos.x = gate->pos.x + static_cast<FX32>((0x800 - c * kLabelReach) >> 12);
        obj->pos.y = gate->pos.y + static_cast<FX32>((0x800 - s * kLabelReach) >> 12);
    } else if (kind == kTens) {
        obj->pos.x = gate->pos.x;
        obj->pos.y = gate->pos.y;
    } else {
        obj->pos.x = gate->pos.x + static_cast<FX32>((c * kLabelReach + 0x800) >> 12);
        obj->pos.y = gate->pos.y + static_cast<FX32>((s * kLabelReach + 0x800) >> 12);
    }
}

void gmGmkSsRingGateHit(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    if (self == nullptr || other == nullptr || self->owner == nullptr || other->owner == nullptr)
        return;
    GM_OBJ_WORK* gate = self->owner;
    GM_OBJ_WORK* p = other->owner;
    auto* ply = reinterpret_cast<GM_PLY_WORK*>(p);
    // The category is tested before the player's fields are read through the cast pointer; for
    // another kind of object those fields would be meaningless.
    if (p->category != 1 || ply->holder == gate)
        return;
    int32_t roll = 0;
    if (gmGmkSsCameraRoll(&roll)) {
        const int64_t a = mul(p->vel.x, kBounceScale);
        const int64_t b = -mul(p->vel.y, kBounceScale);
        auto r = static_cast<uint16_t>(-roll);
        // An upright bar lies a quarter turn away from a flat one. Adding or subtracting the
        // quarter makes no difference once the angle is doubled, and the choice keeps r within the
        // signed 16-bit range.
        if (gate->userFlags & 1)
            r = static_cast<uint16_t>(static_cast<int16_t>(r) > 0 ? r - 0x4000 : r + 0x4000);
        const auto e = static_cast<int16_t>(static_cast<uint16_t>(2 * r));
        const int64_t cs = gsFxCos(e);
        const int64_t sn = gsFxSin(e);
        // Together with the negated y above, this reflects the velocity about the bar. With no
        // roll, a flat gate turns (vx, vy) into 1.25 times (vx, -vy); an upright one has a doubled
        // angle of half a turn and gives 1.25 times (-vx, vy).
        p->vel.x = static_cast<FX32>(mul(cs, a) + mul(sn, b));
        p->vel.y = static_cast<FX32>(mul(cs, b) - mul(sn, a));
        p->groundSpeed =
            static_cast<FX32>(mul(-static_cast<int64_t>(p->groundSpeed), kBounceScale));
        gmPadVibStart(1, kVibStrength, kVibStrength, kVibStrength, kVibFrames, 0.0f, 0.0f, 0.0f);
    }
    // This runs even when no camera roll is available and the velocity was left alone.
    ply->plyFlags = (ply->plyFlags & ~kPlayerFollowBits) | kPlayerFollowPos;
}

void gmGmkSsRingGateBuild() { gmGmkFamilyBuild(&gmGmkSsRingGateFamily, kModelSlot, kTextureSlot); }
// swapModel looks models up in the family while gates are running, so the family has to stay built
// for as long as a gate or label may still change its model.
void gmGmkSsRingGateRelease() { gmGmkFamilyRelease(&gmGmkSsRingGateFamily); }
