// The torch: attached to the player's body node, the long and the single
// flame and the rebuild between them by speed, the lean of the links, the
// hiding rule, the glow of the ball motions, and the release that lets go
// of what the player carries.
#include "game/gimmick/gm_gmk_torch.h"

#include <cmath>
#include <cstdlib>

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_effect.h"
#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_eff.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_object.h"

// Keeps a torch on the player and dresses it with separate effect objects for flame and glow.
// Creation hooks the torch into the player's draw records and builds the long flame; torchRoutine
// then drops finished effects, applies the hiding rule, starts or ends the glow and swaps the
// flame's form when the player's speed crosses a limit. A bit in the torch's userFlags remembers
// which form is up. Flame links and glow have their own routines and read the player through the
// global work, and torchFree unhooks and ends everything.
GM_GMK_FAMILY gmGmkTorchFamily = {"gmGmkTorch", {}, false};

namespace {

constexpr int32_t kModelSlot = 1058;
constexpr int32_t kTextureSlot = 1059;
constexpr int32_t kThirdZone = 2;
constexpr int32_t kLongFlame[GM_GMK_TORCH_LINKS] = {12, 13, 14};
constexpr int32_t kSingleFlame = 15;
constexpr int32_t kGlowEffect = 17;
constexpr uint32_t kSingleForm = 0x1;
constexpr float kDegree = 182.04443f;  // ANGLE16 units per degree

GM_GMK_TORCH_WORK* work(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_TORCH_WORK*>(obj); }
GM_PLY_WORK* player() { return reinterpret_cast<GM_PLY_WORK*>(gmMainWork.player); }

// All of these motions also count as hiding motions, so the glow replaces the torch and flame and
// is not seen beside them.
bool glowMotion(int32_t m) { return (m >= 26 && m <= 31) || m == 39; }

// A missing player counts as hidden, so the torch is not left visible alone.
bool hidden() {
    const GM_PLY_WORK* p = player();
    return p == nullptr || gmGmkTorchHidingMotion(p->motionId) ||
           (p->obj.dispFlags & GM_DISP_HIDDEN);
}

void applyHiding(GM_OBJ_WORK* obj) {
    if (hidden())
        obj->dispFlags |= GM_DISP_HIDDEN;
    else
        obj->dispFlags &= ~GM_DISP_HIDDEN;
}

// Serves as the whole routine of the long flame's last link and as the first part of the others. A
// link marked dead here is taken out of the links array by forgetDead.
void endLink(GM_OBJ_WORK* link) {
    applyHiding(link);
    if (link->dispFlags & GM_DISP_MOTION_END)
        link->objFlags |= GM_OBJ_DEAD;
}

void flameLink(GM_OBJ_WORK* link) {
    endLink(link);
    const GM_PLY_WORK* p = player();
    if (p == nullptr)
        return;
    // In the air the ground speed does not describe the movement, so the horizontal velocity is
    // used.
    const FX32 s = (p->obj.moveFlags & GM_MOVE_NO_GROUND_SPEED) ? p->obj.vel.x : p->obj.groundSpeed;
    // Each lean is added to the parent's angle, so the flame bends along its length. At 2 px a
    // frame the lean is -8 degrees, and with the torch at 0 the first link stands at -8 and the
    // second at -16. The 16-bit cast wraps negative angles, -1456 becoming 64080.
    const uint16_t base = link->parent != nullptr ? link->parent->angle.z : 0;
    link->angle.z = static_cast<uint16_t>(gmGmkTorchLean(s) + base);
}

GM_OBJ_WORK* makeLink(int32_t effect, GM_OBJ_WORK* parent, GM_OBJ_PROC routine, bool first) {
    GM_OBJ_WORK* link = gmEffCreateZoneEffect(effect, parent, kThirdZone);
    if (link == nullptr)
        return nullptr;
    // The flame travels with the player, so distance from its starting place must not remove it.
    link->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    if (first)
        gmEffSetOffsetFloat(link, 0.0f, 0.0f, 3.0f);
    link->stateProc = routine;
    return link;
}

// Each link is the parent of the next. If one cannot be made, the rest stay null instead of
// hanging on nothing. The old chain must be ended first, because the pointers are overwritten. The
// form bit changes even after a failure, so torchRoutine does not try again every frame.
void buildLong(GM_OBJ_WORK* torch) {
    GM_GMK_TORCH_WORK* w = work(torch);
    GM_OBJ_WORK* parent = torch;
    for (int i = 0; i < GM_GMK_TORCH_LINKS; ++i) {
        const bool last = i == GM_GMK_TORCH_LINKS - 1;
        w->links[i] = parent != nullptr
                          ? makeLink(kLongFlame[i], parent, last ? endLink : flameLink, i == 0)
                          : nullptr;
        parent = w->links[i];
    }
    torch->userFlags &= ~kSingleForm;
}

// Fills only the first entry and relies on killChain having cleared the other two.
void buildSingle(GM_OBJ_WORK* torch) {
    GM_GMK_TORCH_WORK* w = work(torch);
    w->links[0] = makeLink(kSingleFlame, torch, flameLink, true);
    torch->userFlags |= kSingleForm;
}

void killChain(GM_OBJ_WORK* torch) {
    GM_GMK_TORCH_WORK* w = work(torch);
    for (GM_OBJ_WORK*& link : w->links) {
        if (link != nullptr) {
            link->objFlags |= GM_OBJ_KILL;
            link->parent = nullptr;  // no longer placed on the node
        }
        link = nullptr;
    }
}

// Switches to whichever form is not up, so it is called only when the wanted form differs from the
// present one.
void rebuild(GM_OBJ_WORK* torch) {
    const bool single = torch->userFlags & kSingleForm;
    killChain(torch);
    if (single)
        buildLong(torch);
    else
        buildSingle(torch);
}

void glowRoutine(GM_OBJ_WORK* glow) {
    GM_PLY_WORK* p = player();
    if (p == nullptr || p->attachedObj == nullptr)
        return;
    if (glow->dispFlags & GM_DISP_MOTION_END)
        glow->objFlags |= GM_OBJ_DEAD;
    if (glow->parent != nullptr)
        glow->angle.z = glow->parent->angle.z;
    // Follows only the player's own hidden flag. The rule in applyHiding would hide the glow in
    // every motion that shows it.
    if (p->obj.dispFlags & GM_DISP_HIDDEN)
        glow->dispFlags |= GM_DISP_HIDDEN;
    else
        glow->dispFlags &= ~GM_DISP_HIDDEN;
    // The ball's centre differs between motions, so the glow shifts with them: 2 px up in 27, 4 px
    // down in 31 and 39, and 3 px in depth in 28 and 30. It also plays at double speed in 27 and
    // 30.
    const int32_t m = p->motionId;
    const int32_t a = m == 27 ? -2 : (m == 31 || m == 39) ? 4 : 0;
    const int32_t b = (m == 28 || m == 30) ? 3 : 0;
    gmEffSetOffset(glow, -16 * GM_GMK_PIXEL, a * GM_GMK_PIXEL, b * GM_GMK_PIXEL);
    if (glow->effect != nullptr)
        glow->effect->timeScale = (m == 27 || m == 30) ? 2.0f : 1.0f;
}

// Must run before the pointers are used, since a link or glow can end on its own. A null glow lets
// torchRoutine start a new one while the motion lasts.
void forgetDead(GM_GMK_TORCH_WORK* w) {
    for (GM_OBJ_WORK*& link : w->links)
        if (link != nullptr && (link->objFlags & GM_OBJ_DEAD))
            link = nullptr;
    if (w->glow != nullptr && (w->glow->objFlags & GM_OBJ_DEAD))
        w->glow = nullptr;
}

void torchRoutine(GM_OBJ_WORK* torch) {
    GM_GMK_TORCH_WORK* w = work(torch);
    forgetDead(w);
    applyHiding(torch);
    const GM_PLY_WORK* p = player();
    if (p != nullptr && glowMotion(p->motionId)) {
        if (w->glow == nullptr) {
            w->glow = gmEffCreateZoneEffect(kGlowEffect, &player()->obj, kThirdZone);
            if (w->glow != nullptr) {
                w->glow->objFlags |= GM_OBJ_FOLLOW_PARENT | GM_OBJ_NO_RANGE_CHECK;
                w->glow->stateProc = glowRoutine;
            }
        }
    } else if (w->glow != nullptr) {
        w->glow->objFlags |= GM_OBJ_KILL;
        w->glow = nullptr;
    }
    if (p == nullptr)
        return;
    FX32 s = p->obj.groundSpeed;
    if (p->obj.moveFlags & GM_MOVE_NO_GROUND_SPEED) {
        s = p->obj.vel.x;
        // A climb steeper than 45 degrees counts by its vertical speed: 1 px sideways and 5 px up
        // is fast. A fall does not count this way.
        if (p->obj.vel.y < 0 && std::abs(p->obj.vel.y) > std::abs(p->obj.vel.x))
            s = p->obj.vel.y;
    }
    // |4 x s| > 15 px: beyond 3.75 px a frame.
    const bool fast = std::abs(static_cast<int64_t>(s)) * 4 > 15 * 4096;
    // Fast movement wants the single flame and slow movement the long one. A speed of exactly
    // 15360, or 3.75 px, is still slow.
    const bool single = torch->userFlags & kSingleForm;
    if (fast != single)
        rebuild(torch);
}

// Every draw record gets the callback, so the torch is placed whichever of them is drawn. Passing
// null removes callback and pointer together, and the pointer also tells gmGmkTorchCreate that the
// player's hands are full.
void setCarried(GM_PLY_WORK* p, GM_OBJ_WORK* torch) {
    for (GM_OBJ_MODEL& m : p->drawRecords) {
        m.afterMotionProc = torch != nullptr ? gmPlyPlaceCarried : nullptr;
        m.afterMotionArg = torch != nullptr ? reinterpret_cast<uintptr_t>(p) : 0;
    }
    p->attachedObj = torch;
}

void torchFree(GS_TASK_HEADER* header) {
    if (auto* torch = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header))) {
        GM_GMK_TORCH_WORK* w = work(torch);
        // The player can outlive the torch, so his records must stop referring to it before it
        // goes.
        if (GM_PLY_WORK* p = player(); p != nullptr && p->attachedObj != nullptr)
            setCarried(p, nullptr);
        // Dead links are dropped first, so that killChain writes only to links still alive.
        forgetDead(w);
        killChain(torch);
        if (w->glow != nullptr)
            w->glow->objFlags |= GM_OBJ_KILL;
        w->glow = nullptr;
    }
    gmEneRelease(header);
}

}  // namespace

// 1 px a frame gives -4 degrees, or -728 units. The limit of 15 degrees is reached at 3.75 px, the
// same speed at which torchRoutine changes the flame.
int32_t gmGmkTorchLean(FX32 speed) {
    float l = -4.0f * (static_cast<float>(speed) / 4096.0f);
    if (l < -15.0f)
        l = -15.0f;
    if (l > 15.0f)
        l = 15.0f;
    return static_cast<int32_t>(l * kDegree);
}

bool gmGmkTorchHidingMotion(int32_t m) {
    return (m >= 4 && m <= 7) || (m >= 26 && m <= 31) || m == 39;
}

GM_OBJ_WORK* gmGmkTorchCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_PLY_WORK* p = player();
    // One torch at a time: the record waits while the player carries one.
    if (record == nullptr || p == nullptr || p->attachedObj != nullptr)
        return nullptr;
    GM_GMK_WORK* g =
        gmGmkCreate(record, x, y, sizeof(GM_GMK_TORCH_WORK), GM_GMK_PRIORITY, &gmGmkTorchFamily, 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* torch = &g->com.obj;
    g->com.rectDef.flags &= ~GM_RECT_ACTIVE;
    g->com.rectAtk.flags &= ~GM_RECT_ACTIVE;
    torch->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    torch->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    // From here on the player counts as carrying, which blocks a second torch until torchFree
    // clears it.
    setCarried(p, torch);
    buildLong(torch);
    work(torch)->glow = nullptr;
    torch->postProc = nullptr;
    torch->stateProc = torchRoutine;
    // This replaces the object's release routine, which is why torchFree ends by calling
    // gmEneRelease itself.
    gsTaskSetRelease(torchFree, torch->taskHeader);
    return torch;
}

void gmGmkTorchBuild() { gmGmkFamilyBuild(&gmGmkTorchFamily, kModelSlot, kTextureSlot); }
void gmGmkTorchRelease() { gmGmkFamilyRelease(&gmGmkTorchFamily); }
