// The round bumpers: creation from the record's hit count, the hit with its
// throw, count, score and flash, the group's last pop, and the vanish.
#include "game/gimmick/gm_gmk_bumper.h"

#include "game/gimmick/gm_gmk_animal.h"
#include "game/gimmick/gm_gmk_pinball.h"
#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"

// Gives a bumper its whole game reaction through its touch rectangle, while a small state routine
// just waits for the hit motion to finish. Creation checks the record, makes the object with its
// motions, then fills in the rectangle and the remaining hits. On a touch the player is thrown,
// the hit counted, the alive bit cleared if no hits remain and the group searched, in that order,
// because the later steps read what the earlier ones wrote. Hits taken are kept in the record's
// last byte, so a bumper that is created again carries on from its old count.
GM_GMK_FAMILY gmGmkBumperFamily = {"gmGmkBumper", {}, false};

namespace {

constexpr int32_t kModelSlot = 934;
constexpr int32_t kTextureSlot = 935;
constexpr int32_t kMotionSlot = 936;
constexpr int32_t kMatSlot = 937;
constexpr int32_t kDrawRecord = 3;
constexpr uint16_t kFirstType = 164;
constexpr uint16_t kLastType = 167;
constexpr FX32 kPx = GM_GMK_PIXEL;
constexpr int16_t kDepth = 500;
constexpr uint32_t kAlive = 0x1;
constexpr FX32 kStraight = 0x6000;
// About 0x6000 divided by the square root of 2, so a diagonal throw is as fast as a straight one:
// two legs of 17376 give about 24573 against 24576.
constexpr FX32 kDiagonal = 17376;
constexpr int32_t kIdleMotion = 0;
constexpr int32_t kHitMotion = 1;
constexpr int32_t kVanishEffect = 22;

// The cast needs the object to sit at the very start of the larger struct, and the memory to be of
// GM_GMK_BUMPER_WORK size, which gmGmkBumperCreateBase asks for.
GM_GMK_BUMPER_WORK* work(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_BUMPER_WORK*>(obj); }

int32_t matOfRemaining(int32_t remaining) { return remaining >= 3 ? 3 : (remaining == 2 ? 5 : 4); }

// matFrame goes back to 0 so that the newly chosen material motion starts from its beginning, not
// from the frame the last one had reached.
void setMaterial(GM_OBJ_WORK* obj, int32_t remaining) {
    objSetMatMotion(obj, matOfRemaining(remaining));
    if (obj->model != nullptr)
        obj->model->matFrame = 0.0f;
}

void idle(GM_OBJ_WORK*) {}

void dieNow(GM_OBJ_WORK* obj) { obj->objFlags |= GM_OBJ_DEAD; }

// The throw by kind and where the player is; the turn faces the model to
// the player for this hit.
void launch(GM_OBJ_WORK* obj, const GM_OBJ_WORK* player, FX32* vx, FX32* vy) {
    // The dividing line lies 3 px below the bumper's y. Since y grows downward, a negative vy
    // throws the player up.
    const bool above = player->pos.y < obj->pos.y + 3 * kPx;
    bool turn = false;
    switch (work(obj)->kind) {
        case 0:
            *vx = 0;
            *vy = above ? -kStraight : kStraight;
            turn = !above;
            break;
        // Both speeds share a sign on this diagonal: up and left from above, down and right from
        // below.
        case 1:
            *vx = above ? -kDiagonal : kDiagonal;
            *vy = *vx;
            turn = !above;
            break;
        case 2:
            turn = player->pos.x >= obj->pos.x;
            *vx = turn ? kStraight : -kStraight;
            *vy = 0;
            break;
        // The speeds have opposite signs on this diagonal: up and right from above or exactly on
        // the line, down and left from below.
        default:
            turn = player->pos.y - obj->pos.y - 3 * kPx <= 0;
            *vx = turn ? kDiagonal : -kDiagonal;
            *vy = -*vx;
            break;
    }
    // Half a turn; the 16-bit cast lets the angle wrap, so 0xC000 becomes 0x4000.
    if (turn)
        obj->angle.z = static_cast<uint16_t>(obj->angle.z + 0x8000);
}

const GM_MAP_EVENT_REC* recordOf(const GM_OBJ_WORK* obj) {
    return reinterpret_cast<const GM_ENE_COM_WORK*>(obj)->mapRec;
}

}  // namespace

int32_t gmGmkBumperHitCount(const GM_MAP_EVENT_REC* record) {
    const auto b = record != nullptr ? static_cast<int8_t>(record->param[0]) : 0;
    return b == 1 || b == 2 ? b : 3;
}

void gmGmkBumperDraw(GM_OBJ_WORK* obj) {
    gmGmkPinballMatFrame(obj->model);
    objDrawStandard(obj);
}

int gmGmkBumperIsLastOfGroup(GM_OBJ_WORK* obj) {
    const GM_MAP_EVENT_REC* own = recordOf(obj);
    const int32_t group = own != nullptr ? own->param[1] : 0;
    // Group 0 means no group, so such a bumper gets no bonus, and neither does one with hits left.
    if (obj->work0 > 0 || group == 0)
        return 0;
    for (GM_OBJ_WORK* o = objFindByCategory(nullptr, GM_ENE_CLASS_GIMMICK); o != nullptr;
         o = objFindByCategory(o, GM_ENE_CLASS_GIMMICK)) {
        // The draw routine tells bumpers from the other gimmicks. A used-up bumper has already
        // lost its alive bit, so it does not hold back the bonus while its last hit motion is
        // still playing.
        if (o == obj || o->drawProc != gmGmkBumperDraw || (o->objFlags & GM_OBJ_DEAD))
            continue;
        const GM_MAP_EVENT_REC* r = recordOf(o);
        if (r != nullptr && r->type >= kFirstType && r->type <= kLastType && r->param[1] == group &&
            (o->userFlags & kAlive))
            return 0;
    }
    return 1;
}

void gmGmkBumperCountHit(GM_OBJ_WORK* obj) {
    gsSoundPlaySe(nullptr, "Quorrindel7");
    GM_MAP_EVENT_REC* r = work(obj)->gmk.com.mapRec;
    if (r != nullptr)
        gmEvtRecSetLastByte(r, static_cast<uint8_t>(gmEvtRecLastByte(r) + 1));
    --obj->work0;
    // With three hits and a fresh record, the first hit writes 1 to the record and leaves work0 at
    // 2, which selects material 5. The last hit leaves 0 and still plays the motion, after which
    // the bumper pops. A further touch during that motion takes work0 below zero and does not
    // restart it.
    if (obj->work0 >= 0) {
        setMaterial(obj, obj->work0);
        gmGmkChangeMotion(obj, kHitMotion, false);
        obj->stateProc = gmGmkBumperAfterHit;
    }
}

void gmGmkBumperHit(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* player = gmGmkContactPlayer(self, other);
    if (player == nullptr)
        return;
    GM_OBJ_WORK* obj = self->owner;
    // Takes back the half turn of an earlier hit before launch() may add a new one; otherwise the
    // turns would pile up.
    obj->angle.z = gmGmkBumperKinds[work(obj)->kind].angle;
    player->angle.z = 0;
    FX32 vx = 0;
    FX32 vy = 0;
    launch(obj, player, &vx, &vy);
    gmPlyBounceOff(player, vx, vy, 5, 0, 0);
    gmGmkBumperCountHit(obj);
    if (obj->work0 <= 0)
        obj->userFlags &= ~kAlive;
    const int32_t score = gmGmkBumperIsLastOfGroup(obj) ? 500 : 10;
    reinterpret_cast<GM_PLY_WORK*>(player)->score += score;
    gmEffCreateScorePopup(score, obj->pos.x, obj->pos.y, 4096, 0);
    gmGmkPinballFlash(player->pos.x, player->pos.y, vx, vy);
    gmPadVibPulse();
}

// The body outlives this call: the effect starts here, and the dead flag is set when the state
// routine runs next.
void gmGmkBumperVanish(GM_OBJ_WORK* obj) {
    gmGmkChangeMotion(obj, kIdleMotion, false);
    gmGmkPinballEffect(kVanishEffect, obj->pos.x, obj->pos.y, 32 * kPx, 0);
    obj->stateProc = dieNow;
}

void gmGmkBumperAfterHit(GM_OBJ_WORK* obj) {
    if (!(obj->dispFlags & GM_DISP_MOTION_END))
        return;
    if (obj->work0 <= 0) {
        gmGmkBumperVanish(obj);
        return;
    }
    gmGmkChangeMotion(obj, kIdleMotion, false);
    obj->stateProc = idle;
}

GM_GMK_BUMPER_WORK* gmGmkBumperCreateBase(GM_MAP_EVENT_REC* record, FX32 x, FX32 y) {
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_BUMPER_WORK), GM_GMK_PRIORITY,
                                 &gmGmkBumperFamily, kDrawRecord);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    // Leaves the touch rectangle, filled in by gmGmkBumperSetup, as the one the bumper reacts
    // with.
    g->com.rectDef.flags &= ~GM_RECT_ACTIVE;
    g->com.rectAtk.flags &= ~GM_RECT_ACTIVE;
    gmGmkLoadMotion(obj, kMotionSlot);
    gmGmkLoadMatMotion(obj, kMatSlot);
    return reinterpret_cast<GM_GMK_BUMPER_WORK*>(g);
}

void gmGmkBumperSetup(int32_t hitCount, GM_GMK_BUMPER_WORK* w, int32_t i) {
    const GM_GMK_BUMPER_KIND& k = gmGmkBumperKinds[i];
    GM_OBJ_WORK* obj = &w->gmk.com.obj;
    GM_HIT_RECT& r = w->gmk.com.rectTouch;
    gmGmkSetContactBox(&r, k.x0, k.y0, k.x1, k.y1, gmGmkBumperHit, true);
    r.z0 = -kDepth;
    r.z1 = kDepth;
    w->kind = i;
    obj->userFlags |= kAlive;
    obj->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    obj->angle.z = k.angle;
    const GM_MAP_EVENT_REC* rec = w->gmk.com.mapRec;
    // Must be set before the material is chosen. A bumper made for 3 hits whose record already
    // holds 1 starts with 2 left and material 5.
    obj->work0 = hitCount - (rec != nullptr ? gmEvtRecLastByte(rec) : 0);
    setMaterial(obj, obj->work0);
    obj->postProc = nullptr;
    obj->drawProc = gmGmkBumperDraw;
    obj->dispFlags &= ~(GM_DISP_LOOP | GM_DISP_MOTION_END);
    obj->dispFlags |= GM_DISP_NO_FACING;
    obj->pos.z = -30 * kPx;
    gmGmkChangeMotion(obj, kIdleMotion, false);
    obj->stateProc = idle;
}

GM_OBJ_WORK* gmGmkBumperCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr || record->type < kFirstType || record->type > kLastType) {
        gmGmkDecline(record);
        return nullptr;
    }
    const int32_t hits = gmGmkBumperHitCount(record);
    // Used up: declined without marking, as the text has it (the spawner
    // offers it again and it is declined again).
    if (gmEvtRecLastByte(record) >= hits)
        return nullptr;
    GM_GMK_BUMPER_WORK* w = gmGmkBumperCreateBase(record, x, y);
    if (w == nullptr)
        return nullptr;
    gmGmkBumperSetup(hits, w, record->type - kFirstType);
    return &w->gmk.com.obj;
}

void gmGmkBumperBuild() { gmGmkFamilyBuild(&gmGmkBumperFamily, kModelSlot, kTextureSlot); }
void gmGmkBumperRelease() { gmGmkFamilyRelease(&gmGmkBumperFamily); }
