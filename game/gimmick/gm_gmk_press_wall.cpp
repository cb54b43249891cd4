// The moving wall: waiting at its start, the start with its block, caps or
// parts and press box, moving with shake and dust (water zone) or steam and
// the back-off after a hit (fourth zone), settling and winding down; the
// stop and speed marks; the draw repeated every 192 px.
#include "game/gimmick/gm_gmk_press_wall.h"

#include <cstdio>

#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_solid.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gm_res_slot.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_eff.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"

// Runs a wall that pushes along x from behind the screen, together with the hidden marks that stop
// it or change its speed. A wall waits, starts, then moves by its zone's rule: the water zone ends
// in settle and idle, the fourth zone can slow down and resume after a hit and ends in windDown.
// activeWall names the one wall in play; marks act on it, and an older wall removes itself when
// move or idle finds another there. Marks work by writing the wall's speed, and a speed of 0 makes
// its next move take the stopping branch.
GM_GMK_FAMILY gmGmkPressWallFamily = {"gmGmkPressWall", {}, false};

namespace {

constexpr int32_t kModelSlot = 973;
constexpr int32_t kTextureSlot = 974;
constexpr int32_t kMotionSlot = 975;
constexpr int32_t kMatMotionSlot = 976;
constexpr int32_t kWaterZone = 2;
constexpr int32_t kFourthZone = 3;

constexpr FX32 kPx = GM_GMK_PIXEL;
constexpr FX32 kRepeat = 192 * kPx;
constexpr FX32 kCover = 256 * kPx;
// The bit has two uses: in the fourth zone it reports a hit of the press box, in the water zone it
// asks for an immediate, silent start.
constexpr uint32_t kHitFlag = 0x1;
constexpr uint16_t kWindowFlag = 0x1;
constexpr uint32_t kPartDispFlags = 0x8400100;
constexpr int32_t kDustEffect = 47;
constexpr int32_t kSteamEffect = 2;
constexpr int16_t kSteamEvery = 45;
constexpr uint16_t kPulseStrength = 16384;

// Pixels of vertical shake. A moving wall cycles through the first 8 entries; a stopping one plays
// on to the 20th.
constexpr int8_t kShake[20] = {1, 0, 2, 1, 0, 2, 1, 0, 2, -2, 0, 4, 0, -4, 0, 4, 0, -2, 2, 0};

GM_OBJ_WORK* activeWall = nullptr;

GM_GMK_PRESS_WALL_WORK* wall(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_GMK_PRESS_WALL_WORK*>(obj);
}
GM_GMK_PRESS_WALL_PART_WORK* part(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_GMK_PRESS_WALL_PART_WORK*>(obj);
}

FX32 screenLeft() { return gmObjSys.camPos.x; }
FX32 screenTop() { return gmObjSys.camPos.y; }
int32_t random32() { return static_cast<int32_t>(gmGmkRandStep() % 32); }

bool playerDead() {
    const auto* p = reinterpret_cast<const GM_PLY_WORK*>(gmMainWork.player);
    return p != nullptr && (p->plyFlags & GM_PLY_FLAG_DEAD);
}

// Stops the sound before giving its handle back, then clears the pointer, so the several states
// that call this may do so repeatedly.
void stopSound(GM_OBJ_WORK* obj) {
    GM_GMK_PRESS_WALL_WORK* w = wall(obj);
    if (w->se != nullptr) {
        gsSoundStopSe(w->se, 0);
        gsSoundReleaseSe(w->se);
        w->se = nullptr;
    }
}

void killForGood(GM_OBJ_WORK* obj) {
    obj->objFlags |= GM_OBJ_KILL;
    reinterpret_cast<GM_ENE_COM_WORK*>(obj)->eneFlag |= GM_ENE_DESTROYED;
}

void forgetSteam(GM_GMK_PRESS_WALL_WORK* w) {
    if (w->steam != nullptr)
        objEffectStop(w->steam);
    w->steam = nullptr;
}

// A puff of dust with the wall's z, drifting at its speed.
void puff(GM_OBJ_WORK* obj, FX32 x, FX32 y) {
    if (GM_OBJ_WORK* eff = gmEffCreateZoneEffect(kDustEffect, nullptr, gmGmkZoneKind())) {
        eff->pos = GM_OBJ_VEC{x, y, obj->pos.z};
        eff->vel.x = wall(obj)->speed;
    }
}

// Both node motion speeds of the fourth zone's wall, moved by a 64th.
void stepMotionSpeeds(GM_OBJ_WORK* obj, float by) {
    GM_OBJ_MODEL* m = obj->model;
    if (m == nullptr)
        return;
    // Both speeds move together and stay between 0 and 1. A 64th is exact in float, so 64 steps
    // lead from 1.0 to exactly 0.
    for (float* s : {&m->curSpeed, &m->prevSpeed}) {
        if ((by < 0.0f && *s > 0.0f) || (by > 0.0f && *s < 1.0f))
            *s += by;
        if (*s < 0.0f)
            *s = 0.0f;
    }
}
void setMotionSpeeds(GM_OBJ_WORK* obj, float v) {
    if (obj->model != nullptr)
        obj->model->curSpeed = obj->model->prevSpeed = v;
}

void idle(GM_OBJ_WORK* obj);
void move(GM_OBJ_WORK* obj);
void settle(GM_OBJ_WORK* obj);
void backOff(GM_OBJ_WORK* obj);
void resume(GM_OBJ_WORK* obj);
void windDown(GM_OBJ_WORK* obj);

// A wall no longer in play goes for good.
bool superseded(GM_OBJ_WORK* obj) {
    if (activeWall == obj)
        return false;
    killForGood(obj);
    stopSound(obj);
    return true;
}

void idle(GM_OBJ_WORK* obj) { superseded(obj); }

// Plays out the rest of the shake while the speed falls by a twentieth a step. After a mark or the
// player's death speed is 0, so the wall shakes on the spot. It ends in idle, which has no way
// back to move, so a later speed change does not restart it.
void settle(GM_OBJ_WORK* obj) {
    GM_GMK_PRESS_WALL_WORK* w = wall(obj);
    w->curSpeed -= w->speed / 20;
    obj->pos.x += w->curSpeed;
    if (w->shakeStep <= 19) {
        obj->work0 = kShake[w->shakeStep++] * kPx;
        return;
    }
    obj->stateProc = idle;
    stopSound(obj);
}

void moveWater(GM_OBJ_WORK* obj) {
    GM_GMK_PRESS_WALL_WORK* w = wall(obj);
    // Four puffs trail behind the face at 0, 64, 128 and 192 px, each with up to 31 px of scatter.
    if (w->speed == 0 || w->stopFlag) {
        for (int32_t k = 0; k < 4; ++k)
            puff(obj, obj->pos.x - (k * 64 + random32()) * kPx,
                 screenTop() - (random32() + k * 8) * kPx);
        // Continues the shake from entry 3 to 6, whatever the count was: 10 gives (10 & 3) + 3 =
        // 5. That leaves settle 13 to 16 more entries.
        w->shakeStep = static_cast<int16_t>((w->shakeStep & 3) + 3);
        w->curSpeed = w->speed - w->speed / 20;
        obj->pos.x += w->curSpeed;
        obj->work0 = kShake[w->shakeStep++] * kPx;
        gsSoundPlaySe(nullptr, "MovingWall3");
        obj->stateProc = settle;
        return;
    }
    obj->pos.x += w->speed;
    obj->work0 = kShake[w->shakeStep & 7] * kPx;
    ++w->shakeStep;
    if (w->dustTimer == 0) {
        puff(obj, obj->pos.x, screenTop());
        // The timer also drops in this same step, so the next puff comes after exactly the drawn
        // number of steps, 90 to 153.
        w->dustTimer = static_cast<int16_t>(90 + gmGmkRandStep() % 64);
    }
    --w->dustTimer;
    // The wall's y follows the screen so that its block stays beside the visible area; the picture
    // is placed from startY instead.
    obj->pos.y = screenTop();
}

void moveFourth(GM_OBJ_WORK* obj) {
    GM_GMK_PRESS_WALL_WORK* w = wall(obj);
    // The move comes before the checks, so the step that sees a hit still advances at full speed.
    obj->pos.x += w->speed;
    if (w->stopFlag || w->speed == 0) {
        forgetSteam(w);
        w->dustTimer = 0;
        obj->stateProc = windDown;
        gsSoundPlaySe(nullptr, "MovingWall4");
        return;
    }
    // Takes the hit that onHit left and clears it, or the wall would slow down again as soon as it
    // had resumed.
    if (obj->userFlags & kHitFlag) {
        obj->userFlags &= ~kHitFlag;
        w->curSpeed = w->speed;
        obj->stateProc = backOff;
        forgetSteam(w);
        return;
    }
    if (w->dustTimer == 0) {
        if (GM_OBJ_WORK* steam = gmEffCreateZoneEffect(kSteamEffect, obj, gmGmkZoneKind())) {
            // The steam stands at mid-screen height and takes its x from the wall below, so it
            // must not follow its parent's position as well. It runs once and is replaced after 45
            // steps.
            steam->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
            steam->dispFlags &= ~GM_DISP_LOOP;
            const auto half = static_cast<int16_t>(gsGameStatus.screenH * GM_CAM_ORTHO_SCALE) / 2;
            steam->pos.y = screenTop() + half * kPx;
            if (w->steam != nullptr)
                objEffectStop(w->steam);
            w->steam = steam;
        }
        // Restarted even when no effect could be made, so a failure is tried again only 45 steps
        // later.
        w->dustTimer = kSteamEvery;
    }
    if (w->steam != nullptr)
        w->steam->pos.x = obj->pos.x;
    --w->dustTimer;
}

void move(GM_OBJ_WORK* obj) {
    GM_GMK_PRESS_WALL_WORK* w = wall(obj);
    // Speed 0 is set before the zone's mover runs, so a dead player stops the wall in this very
    // step.
    if (playerDead()) {
        w->stopFlag = 1;
        w->speed = 0;
        stopSound(obj);
    }
    const int32_t zone = gmGmkZoneKind();
    if (zone == kWaterZone)
        moveWater(obj);
    else if (zone == kFourthZone)
        moveFourth(obj);
    superseded(obj);
}

// Slows the wall to a halt after a hit; it goes on forward, ever more slowly. A speed of 4096
// loses 64 a step and is used up after 64 steps, in time with the node motion. Then it resumes, or
// winds down if it was stopped meanwhile.
void backOff(GM_OBJ_WORK* obj) {
    GM_GMK_PRESS_WALL_WORK* w = wall(obj);
    if (playerDead()) {
        w->stopFlag = 1;
        w->speed = 0;
        stopSound(obj);
    }
    w->curSpeed -= w->speed / 64;
    stepMotionSpeeds(obj, -1.0f / 64.0f);
    obj->pos.x += w->curSpeed;
    if (w->curSpeed <= 0 || w->speed == 0) {
        w->curSpeed = 0;
        obj->stateProc = (w->stopFlag || w->speed == 0) ? windDown : resume;
    }
}

void resume(GM_OBJ_WORK* obj) {
    GM_GMK_PRESS_WALL_WORK* w = wall(obj);
    if (playerDead()) {
        w->stopFlag = 1;
        w->speed = 0;
        obj->stateProc = windDown;
        return;
    }
    w->curSpeed += w->speed / 64;
    stepMotionSpeeds(obj, 1.0f / 64.0f);
    // At full speed the press box is switched on again, having been off since onHit, and any
    // remainder from the division by 64 is cut off. If a mark has set speed to 0, this passes at
    // once and move then stops the wall.
    if (w->curSpeed >= w->speed) {
        obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
        setMotionSpeeds(obj, 1.0f);
        w->curSpeed = w->speed;
        w->stopFlag = 0;
        obj->stateProc = move;
    }
    obj->pos.x += w->curSpeed;
}

// Lets the node motion run out, up to 64 steps, before the sound ends. The state stays set
// afterwards; repeating its last lines changes nothing.
void windDown(GM_OBJ_WORK* obj) {
    GM_OBJ_MODEL* m = obj->model;
    if (m != nullptr && m->curSpeed > 0.0f) {
        stepMotionSpeeds(obj, -1.0f / 64.0f);
        return;
    }
    setMotionSpeeds(obj, 0.0f);
    stopSound(obj);
}

// Only notes the hit for moveFourth and switches the hit boxes off, so one press counts once until
// resume turns them on again.
void onHit(GM_HIT_RECT* self, GM_HIT_RECT*) {
    if (GM_OBJ_WORK* obj = self != nullptr ? self->owner : nullptr) {
        obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
        obj->userFlags |= kHitFlag;
    }
}

// ---- caps and parts ----

// Draws a model every 192 px from y0: while below H, or (H 0) covering
// 256 px below the screen's top from the last place at or above it.
void drawRepeated(GM_OBJ_WORK* obj, GM_OBJ_MODEL* model, FX32 y0, FX32 height) {
    if (model == nullptr)
        return;
    GM_OBJ_VEC at = obj->pos;
    // A piece is drawn for each 192 px begun: a height of 320 px gives two, at 0 and 192.
    if (height > 0) {
        for (FX32 d = 0; d < height; d += kRepeat) {
            at.y = y0 + d;
            objDrawModel(&obj->scale, model, &at, &obj->angle, &obj->dispFlags);
        }
        return;
    }
    const FX32 top = screenTop();
    FX32 y = y0;
    // Finds the last place at or above the screen's top in steps of 192, so the pieces stay fixed
    // in the world while the screen scrolls. With y0 at 100 px and the top at 1000, pieces go at
    // 868, 1060 and 1252.
    while (y > top)
        y -= kRepeat;
    while (y + kRepeat <= top)
        y += kRepeat;
    for (; y < top + kCover; y += kRepeat) {
        at.y = y;
        objDrawModel(&obj->scale, model, &at, &obj->angle, &obj->dispFlags);
    }
}

void cap(GM_OBJ_WORK* obj) {
    const GM_OBJ_WORK* p = obj->parent;
    if (p == nullptr)
        return;
    obj->pos.x = p->pos.x;
    // Built from startY and the wall's shake, not from its y, which follows the screen.
    obj->pos.y = wall(const_cast<GM_OBJ_WORK*>(p))->startY + p->work0 + part(obj)->offset;
}

void partStep(GM_OBJ_WORK* obj) {
    if (obj->parent != nullptr)
        obj->pos.x = obj->parent->pos.x;
}

void partDraw(GM_OBJ_WORK* obj) {
    GM_GMK_PRESS_WALL_PART_WORK* w = part(obj);
    drawRepeated(obj, &w->model, w->startY, 0);
}

GM_GMK_PRESS_WALL_PART_WORK* makePart(GM_OBJ_WORK* parent, int32_t model, FX32 z) {
    const GM_OBJ_MODEL* source = gmGmkFamilyModel(&gmGmkPressWallFamily, model);
    if (source == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = gmEffCreateChildObject(sizeof(GM_GMK_PRESS_WALL_PART_WORK), parent);
    if (obj == nullptr)
        return nullptr;
    GM_GMK_PRESS_WALL_PART_WORK* w = part(obj);
    objAttachModel(obj, &w->model, source);
    obj->dispFlags |= kPartDispFlags;
    // Parts take only the wall's x; its y moves with the screen and would drag them along.
    obj->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
    obj->pos.z = parent->pos.z + z;
    return w;
}

void makeCaps(GM_OBJ_WORK* obj) {
    GM_GMK_PRESS_WALL_WORK* w = wall(obj);
    // The first cap sits 2 px above the wall's start, the second 16 px above its lower end. An
    // endless wall has no ends, so start calls this only for a height above 0.
    const struct {
        int32_t model;
        FX32 offset;
    } caps[2] = {{2, -2 * kPx}, {1, w->height - 16 * kPx}};
    for (const auto& c : caps)
        if (GM_GMK_PRESS_WALL_PART_WORK* p = makePart(obj, c.model, kPx)) {
            p->offset = c.offset;
            p->obj.stateProc = cap;
            // Placed at once, so that the cap does not spend its first step at an unset position.
            cap(&p->obj);
        }
}

void makeParts(GM_OBJ_WORK* obj) {
    GM_GMK_PRESS_WALL_WORK* w = wall(obj);
    const struct {
        int32_t model;
        int32_t z;
    } parts[4] = {{1, 0}, {2, 0}, {4, 16}, {3, 128}};
    for (int i = 0; i < 4; ++i) {
        GM_GMK_PRESS_WALL_PART_WORK* p = makePart(obj, parts[i].model, parts[i].z * kPx);
        if (p == nullptr)
            continue;
        p->startY = w->startY;
        p->obj.pos.x = obj->pos.x;
        p->obj.pos.y = w->startY;
        p->obj.stateProc = partStep;
        // Only an endless wall needs the repeated draw.
        if (w->height == 0)
            p->obj.drawProc = partDraw;
        GM_RES_SLOT* slot = objResSlotAt(kMatMotionSlot);
        if (i == 3 && slot != nullptr && slot->data != nullptr) {
            objModelLoadMatMotion(nullptr, &p->model, 0, slot, nullptr, 0, 64, 16);
            objSetModelMatMotion(&p->model, 0);
            p->model.matSpeed = 1.0f;
            p->obj.dispFlags |= GM_DISP_LOOP;
        }
    }
    // The press box: the wall's face.
    GM_ENE_COM_WORK& c = w->gmk.com;
    // 16 px deep behind the face and 192 px tall. The boxes were off since creation, so a waiting
    // wall can't press anyone.
    objHitRectSet3D(&c.rectAtk, -16, 0, -32, 0, 192, 32);
    c.rectAtk.onAttack = onHit;
    c.rectAtk.flags |= GM_RECT_CONTACT | GM_RECT_ACTIVE;
    c.rectDef.flags &= ~GM_RECT_ACTIVE;
    c.rectTouch.flags &= ~GM_RECT_ACTIVE;
    obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
}

void start(GM_OBJ_WORK* obj) {
    GM_GMK_PRESS_WALL_WORK* w = wall(obj);
    GM_OBJ_COLL_BLOCK& b = w->gmk.com.collBlock;
    b.owner = obj;
    b.cells = gmGmkSolidCells();
    b.flags |= GM_BLOCK_SHARED_CELLS | GM_BLOCK_KEEP_ANGLE | GM_BLOCK_NO_OWNER_ANGLE;
    b.attribute &= ~1u;
    // The block reaches 192 px back from the wall's x, which is therefore its pushing face.
    b.width = 192;
    b.height = 256;
    b.left = -192;
    b.top = 0;
    obj->dispFlags &= ~GM_DISP_HIDDEN;
    const int32_t zone = gmGmkZoneKind();
    if (zone == kWaterZone && w->height > 0)
        makeCaps(obj);
    if (zone == kFourthZone)
        makeParts(obj);
    // The silent start skips both the pad pulse and the sound; w->se stays null, which stopSound
    // accepts.
    if (zone == kWaterZone && (obj->userFlags & kHitFlag)) {
        obj->userFlags &= ~kHitFlag;
    } else {
        gmPadVibPulseStrength(kPulseStrength, 60.0f);
        w->se = gsSoundAllocSe();
        if (w->se != nullptr)
            gsSoundPlaySe(w->se, "MovingWall");
    }
    obj->stateProc = move;
    // Moves in the same step, so no step is lost between showing the wall and its first advance.
    move(obj);
}

// Starts once the screen's left edge has reached the wall, so it comes in from behind the view.
void wait(GM_OBJ_WORK* obj) {
    if (screenLeft() >= obj->pos.x ||
        (gmGmkZoneKind() == kWaterZone && (obj->userFlags & kHitFlag)))
        start(obj);
}

void wallDraw(GM_OBJ_WORK* obj) {
    GM_GMK_PRESS_WALL_WORK* w = wall(obj);
    drawRepeated(obj, obj->model, w->startY + obj->work0, w->height);
    // Set here for both zones, since moveFourth leaves y alone; the block and the press box hang
    // from this point.
    obj->pos.y = screenTop();
}

// activeWall must be cleared before the object goes, or the marks would follow a pointer to a
// freed wall. A newer wall's entry is left as it is.
void wallFree(GS_TASK_HEADER* header) {
    if (auto* obj = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header))) {
        if (activeWall == obj)
            activeWall = nullptr;
        stopSound(obj);
    }
    gmEneRelease(header);
}

// The steam is forgotten once it is dead.
void wallMove(GM_OBJ_WORK* obj) {
    gmEneMoveDefault(obj);
    GM_GMK_PRESS_WALL_WORK* w = wall(obj);
    // Without this, moveFourth would go on writing positions into a dead effect.
    if (w->steam != nullptr && (w->steam->objFlags & GM_OBJ_DEAD))
        w->steam = nullptr;
}

// ---- the marks ----

void marker(GM_OBJ_WORK* obj) {
    GM_GMK_PRESS_WALL_MARK_WORK* m = reinterpret_cast<GM_GMK_PRESS_WALL_MARK_WORK*>(obj);
    GM_OBJ_WORK* w = activeWall;
    if (w == nullptr) {
        obj->objFlags |= GM_OBJ_KILL;
        return;
    }
    // A mark serves only the wall that was in play when it was made and goes once another takes
    // over.
    if (m->wall != w) {
        killForGood(obj);
        return;
    }
    const GM_MAP_EVENT_REC* r = m->gmk.com.mapRec;
    // With the flag set, the mark acts only while it lies between 128 px above and 384 px below
    // the screen's top; outside that it waits.
    if (r != nullptr && (r->flags & kWindowFlag) &&
        (obj->pos.y < screenTop() - 128 * kPx || obj->pos.y > screenTop() + 384 * kPx))
        return;
    // Puts the wall back to the mark's x, so that it stops at the same place at any speed.
    if (obj->pos.x < w->pos.x) {
        w->pos.x = obj->pos.x;
        wall(w)->speed = 0;
        killForGood(obj);
    }
}

void trigger(GM_OBJ_WORK* obj) {
    auto* t = reinterpret_cast<GM_GMK_PRESS_WALL_TRIGGER_WORK*>(obj);
    if (t->player != nullptr && (t->player->objFlags & GM_OBJ_DEAD))
        t->player = nullptr;
    const GM_OBJ_WORK* p = t->player != nullptr ? t->player : gmMainWork.player;
    if (p == nullptr)
        return;
    GM_OBJ_WORK* w = activeWall;
    // The player must pass from left to right between two steps: with the mark at 100, 99 then 100
    // counts, but 100 then 101 does not.
    const bool crossed = obj->pos.x > t->prevX && obj->pos.x <= p->pos.x;
    const bool inRange =
        !(t->mode & GM_GMK_PRESS_WALL_Y_RANGE) || (p->pos.y >= t->yLow && p->pos.y <= t->yHigh);
    if (w != nullptr && (t->mode & GM_GMK_PRESS_WALL_VERTICAL) && crossed && inRange) {
        const FX32 edge = screenLeft() - 8 * kPx;
        // Brings a wall that has fallen behind up to 8 px left of the screen; one already closer
        // is not moved.
        if ((t->mode & GM_GMK_PRESS_WALL_PULL) && w->pos.x <= edge)
            w->pos.x = edge;
        wall(w)->speed = t->newSpeed;
        killForGood(obj);
        return;
    }
    // Updated even when the height did not fit, so a player who crosses outside the range has to
    // go back and cross again.
    t->prevX = p->pos.x;
    t->prevY = p->pos.y;
}

GM_GMK_WORK* makeMark(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, size_t size) {
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, size, GM_GMK_PRIORITY, nullptr, 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    obj->dispFlags |= GM_DISP_HIDDEN;
    obj->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_OBJ_BLOCKS | GM_MOVE_NO_TERRAIN;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    return g;
}

}  // namespace

GM_OBJ_WORK* gmGmkPressWallActive() { return activeWall; }

FX32 gmGmkPressWallSpeed(uint8_t byte2) {
    // A byte of 0 gives the same speed as 10, 4096, so no wall is made standing still; 1 gives
    // 409. Even 255 stays below the mask, which cuts nothing off.
    if (byte2 == 0)
        return 4096;
    return static_cast<FX32>(byte2 * 409.6) & 0x1FFFF;
}

GM_OBJ_WORK* gmGmkPressWallCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr) {
        std::fprintf(stderr, "gmGmkPressWallCreate: no record\n");
        return nullptr;
    }
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_PRESS_WALL_WORK), GM_GMK_PRIORITY,
                                 &gmGmkPressWallFamily, 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_GMK_PRESS_WALL_WORK* w = wall(obj);
    const int32_t zone = gmGmkZoneKind();
    const int32_t h = record->param[3];
    if (zone == kFourthZone) {
        gmGmkLoadMotion(obj, kMotionSlot);
        gmGmkChangeMotion(obj, 0, true);
        // The record marks the lower end, and the start is raised by the whole height: 3 gives 576
        // px here and 192 px in the branch below. A 0 raises it by a fixed amount and leaves
        // height 0, which means endless.
        obj->pos.y -= (h == 0 ? 192 : h * 192) * kPx;
        w->height = h * 192 * kPx;
        obj->pos.z = 0xFF000;
    } else {
        obj->pos.y -= (h == 0 ? 128 : h * 64) * kPx;
        w->height = h * 64 * kPx;
        obj->pos.z = 0xDF000;
    }
    w->startY = obj->pos.y;
    obj->drawProc = wallDraw;
    obj->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    obj->dispFlags |= GM_DISP_NO_FACING | GM_DISP_HIDDEN;
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS | GM_OBJ_NO_RANGE_CHECK;
    w->speed = gmGmkPressWallSpeed(record->param[2]);
    w->se = nullptr;
    // Takes over from any earlier wall, which then removes itself in move or idle.
    activeWall = obj;
    obj->moveProc = wallMove;
    gsTaskSetRelease(wallFree, obj->taskHeader);
    obj->stateProc = wait;
    return obj;
}

GM_OBJ_WORK* gmGmkPressWallMarkerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr) {
        std::fprintf(stderr, "gmGmkPressWallMarkerCreate: no record\n");
        return nullptr;
    }
    // The wall has to be made before the mark, so that the mark is tied to it. The flag makes wait
    // start it without regard to the screen.
    if (gmGmkZoneKind() == kWaterZone && activeWall == nullptr) {
        // A wall that starts here at once and silently.
        if (GM_OBJ_WORK* w = gmGmkPressWallCreate(record, x, y, 0))
            w->userFlags |= kHitFlag;
    }
    GM_GMK_WORK* g = makeMark(record, x, y, sizeof(GM_GMK_PRESS_WALL_MARK_WORK));
    if (g == nullptr)
        return nullptr;
    reinterpret_cast<GM_GMK_PRESS_WALL_MARK_WORK*>(g)->wall = activeWall;
    g->com.obj.stateProc = marker;
    return &g->com.obj;
}

GM_OBJ_WORK* gmGmkPressWallTriggerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr) {
        std::fprintf(stderr, "gmGmkPressWallTriggerCreate: no record\n");
        return nullptr;
    }
    GM_GMK_WORK* g = makeMark(record, x, y, sizeof(GM_GMK_PRESS_WALL_TRIGGER_WORK));
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    auto* t = reinterpret_cast<GM_GMK_PRESS_WALL_TRIGGER_WORK*>(g);
    const auto b0 = static_cast<int8_t>(record->param[0]);
    const auto b1 = static_cast<int8_t>(record->param[1]);
    const uint8_t b2 = record->param[2];
    const uint8_t b3 = record->param[3];
    GM_HIT_RECT& r = g->com.rectTouch;
    if (b0 != 0)
        objHitRectSet3D(&r, static_cast<int16_t>(2 * b0), 0, -16, static_cast<int16_t>(2 * b2), 1,
                        16);
    else
        objHitRectSet3D(&r, 0, static_cast<int16_t>(2 * b1), -16, 1, static_cast<int16_t>(2 * b3),
                        16);
    r.onAttack = nullptr;
    r.onDefend = nullptr;
    r.flags |= GM_RECT_ACTIVE;
    // Only a record with param[0] 0 gets the vertical mode, without which trigger never changes
    // the wall.
    t->mode = (b0 == 0 ? GM_GMK_PRESS_WALL_VERTICAL : 0u) |
              ((record->flags & 0x1) ? GM_GMK_PRESS_WALL_Y_RANGE : 0u) |
              ((record->flags & 0x2) ? GM_GMK_PRESS_WALL_PULL : 0u);
    // The lower bound is signed, the upper is not: -10 and 30 give a range from 20 px above the
    // record to 60 px below it.
    t->yLow = y + 2 * b1 * kPx;
    t->yHigh = y + 2 * b3 * kPx;
    t->newSpeed = b2 * 819;
    t->player = gmMainWork.player;
    if (t->player != nullptr) {
        // Starts from where the player is now, so one who already stands beyond the mark does not
        // count as crossing it.
        t->prevX = t->player->pos.x;
        t->prevY = t->player->pos.y;
    }
    obj->stateProc = trigger;
    return obj;
}

void gmGmkPressWallBuild() {
    gmGmkFamilyBuild(&gmGmkPressWallFamily, kModelSlot, kTextureSlot);
    activeWall = nullptr;
}
void gmGmkPressWallRelease() { gmGmkFamilyRelease(&gmGmkPressWallFamily); }
void gmGmkPressWallClearState() { activeWall = nullptr; }
