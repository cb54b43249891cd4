// The bumper blocks: creation by kind, the side test, the knock by where
// the face is touched, the reaction by object class, and the flash that
// comes only with the block's own cue.
#include "game/gimmick/gm_gmk_bumper_block.h"

#include <cstdlib>

#include "game/enemy/gm_boss.h"
#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_bumper.h"
#include "game/gimmick/gm_gmk_pinball.h"
#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"

// Turns a touch on a block's face into a knock whose direction depends on the block's kind and on
// where along the face the touch falls. For a player the hit routine first tests the side, then
// works out new speeds and bounces him; sound, effect, flash and pad pulse follow if the block's
// own cue player is idle. The blocks have no state routine, so all of this starts from the contact
// callback. Models come from the blocks' own set or from the bumpers', and the build routines must
// settle which before any block is created.
GM_GMK_FAMILY gmGmkBumperBlockFamily = {"gmGmkBumperBlock", {}, false};

namespace {

constexpr int32_t kModelSlot = 934;
constexpr int32_t kTextureSlot = 935;
constexpr int32_t kMatSlot = 937;
constexpr uint16_t kFirstType = 146;
constexpr int32_t kKinds = 10;
constexpr FX32 kPx = GM_GMK_PIXEL;
constexpr int16_t kDepth = 500;
constexpr int32_t kBossType = 346;
constexpr FX32 kSide = 0x4000;
constexpr FX32 kFace = 0x6000;
constexpr FX32 kNudge = 0x3000;
constexpr FX32 kCorner = 0x5000;

GM_GMK_BUMPER_BLOCK_WORK* work(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_GMK_BUMPER_BLOCK_WORK*>(obj);
}
const GM_GMK_BUMPER_BLOCK_WORK* work(const GM_OBJ_WORK* obj) {
    return reinterpret_cast<const GM_GMK_BUMPER_BLOCK_WORK*>(obj);
}

// Set by the acts that build the bumper set once (the zone-2 boss, the final
// zone): the blocks then take their models from it, the same files.
bool sharesBumperSet = false;

// Both the main and the second model are fetched through this, so the two come from the same set.
GM_GMK_FAMILY* modelFamily() {
    return sharesBumperSet ? &gmGmkBumperFamily : &gmGmkBumperBlockFamily;
}

// Zero counts as positive, so a speed is produced even for an offset of exactly 0.
FX32 sign(FX32 v, FX32 size) { return v < 0 ? -size : size; }
// The nudge along the face: toward the side the touch is on, beyond 8 px.
FX32 nudge(FX32 d) { return d < -8 * kPx ? -kNudge : (d > 8 * kPx ? kNudge : 0); }
FX32 clamp(FX32 v, FX32 limit) { return v < -limit ? -limit : (v > limit ? limit : v); }

}  // namespace

// With y growing downward, take a line from (0, 0) to (4096, 0). A point at y 4096 gives 4096 and
// so 0; a point at y -4096 gives -4096 and so 1. A point exactly on the line also gives 1.
int gmGmkBumperBlockCross(GM_GMK_BUMPER_BLOCK_POINT a, GM_GMK_BUMPER_BLOCK_POINT p,
                          GM_GMK_BUMPER_BLOCK_POINT b) {
    const int32_t c = gmGmkPinballMul(b.x - a.x, p.y - a.y) - gmGmkPinballMul(b.y - a.y, p.x - a.x);
    return c <= 0 ? 1 : 0;
}

// The point must lie strictly on the inner side of each line, since one result of 1 rejects it. A
// kind without lines skips the loop and accepts every position.
bool gmGmkBumperBlockSideTest(int32_t kind, FX32 dx, FX32 dy) {
    const GM_GMK_BUMPER_BLOCK_KIND& k = gmGmkBumperBlockKinds[kind];
    for (int32_t i = 0; i < k.lineCount; ++i)
        if (gmGmkBumperBlockCross(k.lines[i].a, GM_GMK_BUMPER_BLOCK_POINT{dx, dy}, k.lines[i].b))
            return false;
    return true;
}

// vx and vy come in as the object's present speeds, and a part that the chosen case does not set
// is carried over, subject to the clamp at the end. For kind 0 with dx at 20 px and vx 0x2000, the
// nudge makes vx 0x5000, the clamp cuts it to 0x4000, vy becomes 0x6000 and hold is 5.
void gmGmkBumperBlockKnock(int32_t kind, FX32 dx, FX32 dy, FX32* vx, FX32* vy, int32_t* hold) {
    *hold = 0;
    switch (kind) {
        case 0:
        case 1:
            // Beyond this distance the touch counts as being on the bar's end, which pushes
            // sideways and holds longer than the face does.
            if (std::abs(dx) > (kind == 0 ? 56 : 48) * kPx) {
                *vx = sign(dx, kSide);
                *hold = 15;
            } else {
                *vy = kind == 0 ? kFace : -kFace;
                *vx += nudge(dx);
                *hold = 5;
            }
            break;
        case 2:
        case 3:
        case 9:
            // The upright bars work the same way turned by a quarter: past either end the push is
            // vertical, between the ends it is sideways.
            if (dy < -(kind == 9 ? 24 : 48) * kPx) {
                *vy = -kFace;
                *hold = 5;
            } else if (dy > (kind == 9 ? 24 : 48) * kPx) {
                *vy = kFace;
                *hold = 5;
            } else {
                // Kind 9 can push to both sides. Left needs dx below -8 px, so a touch near the
                // middle goes right.
                if (kind == 9)
                    *vx = dx < -8 * kPx ? -kSide : kSide;
                else
                    *vx = kind == 2 ? kSide : -kSide;
                *vy += nudge(dy);
                *hold = 15;
            }
            break;
        // Kinds 4 and 5 push right, 6 and 7 left; the odd ones push up and the even ones down. The
        // position does not matter here.
        case 4:
        case 5:
        case 6:
        case 7:
            *vx = kind <= 5 ? kSide : -kSide;
            *vy = (kind & 1) ? -kCorner : kCorner;
            *hold = 5;
            break;
        default:
            if (std::abs(dx) > 24 * kPx) {
                *vx = sign(dx, kSide);
                *hold = 15;
            } else {
                *vy = dy < -8 * kPx ? -kFace : kFace;
                *vx += nudge(dx);
                *hold = 5;
            }
            break;
    }
    *vx = clamp(*vx, kSide);
    *vy = clamp(*vy, kFace);
}

// A block that got no cue player answers false, so it still knocks the player but shows no effect
// or flash.
bool gmGmkBumperBlockCanSound(const GM_OBJ_WORK* obj) {
    const GS_SE_PLAYER* se = work(obj)->se;
    return se != nullptr && !gmGmkSeBusy(se);
}

void gmGmkBumperBlockHit(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    if (self == nullptr || self->owner == nullptr || other == nullptr || other->owner == nullptr)
        return;
    GM_OBJ_WORK* obj = self->owner;
    GM_OBJ_WORK* o = other->owner;
    GM_GMK_BUMPER_BLOCK_WORK* w = work(obj);
    const bool isPlayer = o->category == 1;
    if (isPlayer) {
        // Leaves a player in the stopper state alone, before his angle or speed is touched.
        if (reinterpret_cast<GM_PLY_WORK*>(o)->stateId == GM_PLY_ST_STOPPER)
            return;
        // The side test takes the plain distance, while the knock below uses a dy that is 3 px
        // smaller.
        if (!gmGmkBumperBlockSideTest(w->kind, o->pos.x - obj->pos.x, o->pos.y - obj->pos.y))
            return;
    }
    // Local copies: the bounce call hands the result to a player, and the flash uses it for
    // whatever touched the block.
    FX32 vx = o->vel.x;
    FX32 vy = o->vel.y;
    o->angle.z = 0;
    const FX32 dx = o->pos.x - obj->pos.x;
    const FX32 dy = o->pos.y - obj->pos.y - 3 * kPx;
    int32_t hold = 0;
    gmGmkBumperBlockKnock(w->kind, dx, dy, &vx, &vy, &hold);
    if (isPlayer) {
        const GM_MAP_EVENT_REC* r = w->gmk.com.mapRec;
        gmPlyBounceOff(o, vx, vy, hold, r != nullptr ? (r->flags & 1) : 0, 0);
    } else if (o->category == GM_ENE_CLASS_ENEMY) {
        // Among enemies, just the boss type with a moving body goes on to the sound and flash.
        const auto* com = reinterpret_cast<const GM_ENE_COM_WORK*>(o);
        if (com->mapRec == nullptr || com->mapRec->type != kBossType || !gmBoss2IsBodyMoving(o))
            return;
    }
    // Comes after the bounce on purpose of order: a busy cue must suppress the show, not the
    // knock.
    if (!gmGmkBumperBlockCanSound(obj))
        return;
    gsSoundPlaySe(w->se, "Quorrindel6");
    const GM_GMK_BUMPER_BLOCK_KIND& k = gmGmkBumperBlockKinds[w->kind];
    if (k.effect >= 0)
        gmGmkPinballEffect(k.effect, obj->pos.x + k.effectX * kPx, obj->pos.y + k.effectY * kPx,
                           160 * kPx, obj->angle.z);
    gmGmkPinballFlash(o->pos.x, o->pos.y, vx, vy);
    gmPadVibPulse();
}

void gmGmkBumperBlockDraw(GM_OBJ_WORK* obj) {
    gmGmkPinballMatFrame(obj->model);
    objDrawStandard(obj);
    gmGmkPinballDrawSecond(obj, &work(obj)->second, 16 * kPx);
}

// The cue player is freed first, while the work that holds its pointer is still there, and then
// the common release runs.
void gmGmkBumperBlockOnRelease(GS_TASK_HEADER* header) {
    if (auto* obj = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header)))
        gmGmkSeFree(&work(obj)->se);
    gmEneRelease(header);
}

GM_GMK_BUMPER_BLOCK_WORK* gmGmkBumperBlockCreateBase(GM_MAP_EVENT_REC* record, FX32 x, FX32 y,
                                                     int32_t i) {
    const GM_GMK_BUMPER_BLOCK_KIND& k = gmGmkBumperBlockKinds[i];
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_BUMPER_BLOCK_WORK), GM_GMK_PRIORITY,
                                 modelFamily(), k.drawRecord);
    if (g == nullptr)
        return nullptr;
    auto* w = reinterpret_cast<GM_GMK_BUMPER_BLOCK_WORK*>(g);
    g->com.rectDef.flags &= ~GM_RECT_ACTIVE;
    g->com.rectAtk.flags &= ~GM_RECT_ACTIVE;
    gmGmkLoadMatMotion(&g->com.obj, kMatSlot);
    gmGmkPinballCopySecond(modelFamily(), k.secondRecord, &w->second);
    return w;
}

void gmGmkBumperBlockSetup(GM_GMK_BUMPER_BLOCK_WORK* w, int32_t i) {
    const GM_GMK_BUMPER_BLOCK_KIND& k = gmGmkBumperBlockKinds[i];
    GM_OBJ_WORK* obj = &w->gmk.com.obj;
    GM_HIT_RECT& r = w->gmk.com.rectTouch;
    gmGmkSetContactBox(&r, k.x0, k.y0, k.x1, k.y1, gmGmkBumperBlockHit, false);
    r.flags &= ~GM_RECT_CONTACT;
    r.z0 = -kDepth;
    r.z1 = kDepth;
    w->kind = i;
    obj->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    obj->angle.z = k.angle;
    objSetMatMotion(obj, k.material);
    if (obj->model != nullptr)
        obj->model->matFrame = 0.0f;
    obj->dispFlags |= GM_DISP_NO_FACING | GM_DISP_HOLD | GM_DISP_LOOP;
    obj->pos.z = -30 * kPx;
    w->se = gsSoundAllocSe();
    obj->stateProc = nullptr;
    obj->postProc = nullptr;
    obj->drawProc = gmGmkBumperBlockDraw;
    // Replaces the release routine because this block now owns a cue player, which has to be given
    // back when the task ends.
    gsTaskSetRelease(gmGmkBumperBlockOnRelease, obj->taskHeader);
}

GM_OBJ_WORK* gmGmkBumperBlockCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    // A missing record becomes -1, so it takes the same declining path as a type outside 146 to
    // 155.
    const int32_t i = record != nullptr ? record->type - kFirstType : -1;
    if (i < 0 || i >= kKinds) {
        gmGmkDecline(record);
        return nullptr;
    }
    GM_GMK_BUMPER_BLOCK_WORK* w = gmGmkBumperBlockCreateBase(record, x, y, i);
    if (w == nullptr)
        return nullptr;
    gmGmkBumperBlockSetup(w, i);
    return &w->gmk.com.obj;
}

// Clears the sharing flag, so a call made after gmGmkBumperBlockUseBumperSet switches the blocks
// back to their own set.
void gmGmkBumperBlockBuild() {
    sharesBumperSet = false;
    gmGmkFamilyBuild(&gmGmkBumperBlockFamily, kModelSlot, kTextureSlot);
}
void gmGmkBumperBlockUseBumperSet() { sharesBumperSet = true; }
void gmGmkBumperBlockRelease() {
    gmGmkFamilyRelease(&gmGmkBumperBlockFamily);
    sharesBumperSet = false;
}
