// The up bumpers: creation, the contact with its throw by motion, speed or
// chain, and the chain's count.
#include "game/gimmick/gm_gmk_up_bmpr.h"

#include <cstdlib>

#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/system/object/gm_object.h"

// Throws the player off a touched bumper and lets bumpers hit in quick succession repeat the same
// throw. The contact handler picks the speed, stores it in the one global chain when the player's
// motion is in the throw table, and marks its bumper as the chain's holder. The holder's per-frame
// routine then counts the chain down and clears it. Left and right bumpers share all of this and
// differ in facing, contact box and the sign of the throw.
GM_GMK_UP_BMPR_CHAIN gmGmkUpBmprChain = {0, 0, 0};
GM_GMK_FAMILY gmGmkUpBmprFamily = {"gmGmkUpBmpr", {}, false};

namespace {

constexpr int32_t kModelSlot = 932;
constexpr int32_t kTextureSlot = 933;
constexpr uint32_t kTurnedDrawObject = 0x20;
constexpr int16_t kChainFrames = 60;
constexpr FX32 kSlowest = 0x4000;
constexpr FX32 kFastest = 0x8000;
constexpr FX32 kPlainRise = -0x4000;

// The throw by the player's motion: the jump ball, the fall.
struct Throw {
    int32_t motion;
    FX32 x, y;
};
constexpr Throw kThrows[] = {{39, 0x4000, -0x4000}, {40, 0x8000, -0x8000}};

GM_GMK_UP_BMPR_WORK* work(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_UP_BMPR_WORK*>(obj); }

void startChain(GM_GMK_UP_BMPR_WORK* w) {
    gmGmkUpBmprChain.timer = kChainFrames;
    // One more than the timer, so this bumper's next bumperMain call sees hold above the timer and
    // knows it is the holder. An equal value would make it drop out at once and leave the chain
    // uncounted.
    w->hold = kChainFrames + 1;
}

void hit(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* player = gmGmkContactPlayer(self, other);
    if (player != nullptr) {
        GM_GMK_UP_BMPR_WORK* w = work(self->owner);
        GM_GMK_UP_BMPR_CHAIN& chain = gmGmkUpBmprChain;
        FX32 x = 0;
        FX32 y = 0;
        const Throw* row = nullptr;
        const int32_t motion = reinterpret_cast<const GM_PLY_WORK*>(player)->motionId;
        for (const Throw& t : kThrows)
            if (row == nullptr && t.motion == motion)
                row = &t;
        // A running chain wins over the player's present motion, and a repeat sets the timer back
        // to 60, so a row of bumpers can go on with the first throw for as long as the gaps stay
        // short.
        if (chain.timer > 0) {
            x = chain.x;
            y = chain.y;
            startChain(w);
        } else if (row != nullptr) {
            x = row->x;
            y = row->y;
            // Stored before the sign is turned for a left bumper, so a left bumper can repeat a
            // right one's throw mirrored.
            chain.x = x;
            chain.y = y;
            startChain(w);
        } else {
            // Adds an eighth to the player's speed and holds the result between 0x4000 and 0x8000:
            // 0x4000 becomes 0x4800, 0x3000 is raised to 0x4000 and 0x7800 is cut to 0x8000. This
            // throw starts no chain.
            FX32 s = std::abs(player->vel.x);
            s += s >> 3;
            x = s < kSlowest ? kSlowest : (s > kFastest ? kFastest : s);
            y = kPlainRise;
        }
        if (w->direction == 1)
            x = -x;
        gmPlyUpBumperLaunch(player, x, y);
        gmPadVibPulse();
    }
    // Stands outside the player test, so the rect is rearmed after any contact and not just after
    // a throw.
    gmGmkRearm(self);
}

// Only the bumper that last started or renewed the chain counts it down.
void bumperMain(GM_OBJ_WORK* obj) {
    GM_GMK_UP_BMPR_WORK* w = work(obj);
    GM_GMK_UP_BMPR_CHAIN& chain = gmGmkUpBmprChain;
    if (w->hold <= 0)
        return;
    // Another bumper has renewed the chain, so this one steps out. A holder goes from 61 against
    // 60 to 60 against 59, staying one ahead; a renewal to 60 ends that lead.
    if (w->hold <= chain.timer) {
        w->hold = 0;
        return;
    }
    w->hold = chain.timer;
    if (--chain.timer <= 0) {
        w->hold = 0;
        chain = GM_GMK_UP_BMPR_CHAIN{0, 0, 0};
    }
}

GM_OBJ_WORK* create(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t direction) {
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_UP_BMPR_WORK), GM_GMK_PRIORITY,
                                 &gmGmkUpBmprFamily, 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_GMK_UP_BMPR_WORK* w = work(obj);
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    obj->dispFlags |= GM_DISP_NO_FACING;
    obj->pos.z = -GM_GMK_PIXEL;
    w->direction = direction;
    if (direction == 1) {
        obj->dispFlags &= ~GM_DISP_NO_FACING;
        g->model.flags |= kTurnedDrawObject;
        obj->angle.y = 0x4000;
    }
    g->com.rectDef.flags &= ~GM_RECT_ACTIVE;
    g->com.rectAtk.flags &= ~GM_RECT_ACTIVE;
    GM_HIT_RECT& r = g->com.rectTouch;
    // The box is 8 wide and lies on the side the bumper throws toward: x from 0 to 8 for right,
    // from -8 to 0 for left.
    if (direction == 0)
        gmGmkSetContactBox(&r, 0, -8, 8, 0, hit, false);
    else
        gmGmkSetContactBox(&r, -8, -8, 0, 0, hit, false);
    r.offset = GM_OBJ_VEC{0, 0, 0};
    r.flags &= ~(GM_RECT_WAS_HIT | GM_RECT_HAS_HIT | GM_RECT_HIT_PENDING);
    obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    obj->stateProc = bumperMain;
    return obj;
}

}  // namespace

GM_OBJ_WORK* gmGmkUpBmprRightCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    return create(record, x, y, 0);
}
GM_OBJ_WORK* gmGmkUpBmprLeftCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    return create(record, x, y, 1);
}

void gmGmkUpBmprBuild() { gmGmkFamilyBuild(&gmGmkUpBmprFamily, kModelSlot, kTextureSlot); }
void gmGmkUpBmprRelease() { gmGmkFamilyRelease(&gmGmkUpBmprFamily); }
