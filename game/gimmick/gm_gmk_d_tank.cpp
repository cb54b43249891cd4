// The floating tank: the player held inside rocks it with the stick, it
// tilts, drifts and pumps the room's water while tilted toward its side,
// sloshes after a hit and breaks open once it loses its footing. The gate
// drops behind the room; the burst shell fades and throws its pieces.
#include "game/gimmick/gm_gmk_d_tank.h"

#include <cstdlib>

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_evt.h"
#include "game/stage/gm_ring.h"
#include "game/stage/gm_water.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"

// Runs a water room as a chain of state routines: wait for the player to sink in, hold and float
// him, slosh after a hit, break open, let him leave, then drain. The anchor, fixed at creation, is
// the reference for distances, the room's edges and the player's float point, while the tank
// itself moves away from it. Each state reads the shared tilt, drives the tank, the water, the
// camera roll and the player's speed from it, and picks the next state. The gate and the burst are
// separate objects with smaller works and their own routines.
GM_GMK_FAMILY gmGmkDTankFamily = {"gmGmkDTank", {}, false};

namespace {

constexpr int32_t kModelSlot = 999;
constexpr int32_t kTextureSlot = 1000;
constexpr int32_t kMatMotionSlot = 1001;
constexpr int32_t kWaterZone = 2;
constexpr int32_t kEffectZone = 2;
constexpr FX32 kPx = GM_GMK_PIXEL;
constexpr int32_t kTiltLimit = 5461;
// 0x1555 is 5461, the same number as the tilt limit, so the sounds and splashes that test it stop
// only when the tank is tilted all the way.
constexpr int32_t kQuietTilt = 0x1555;
constexpr uint32_t kSplashOff = 0x2000;  // play flag: the player's water splash suppressed
// The dark quads are pushed with layer 9 and the tank and gate with layer 8. The creators store
// kTankLayer in the model's layerKey as well, so both uses must change together.
constexpr uint32_t kRoomLayer = 9;
constexpr uint32_t kTankLayer = 8;

GM_GMK_DTANK_WORK* work(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_DTANK_WORK*>(obj); }
GM_PLY_WORK* player() { return reinterpret_cast<GM_PLY_WORK*>(gmMainWork.player); }
bool playerDead(const GM_PLY_WORK* p) { return (p->plyFlags & GM_PLY_FLAG_DEAD) != 0; }
bool waterZone() { return gmGmkZoneKind() == kWaterZone; }
float presentLevel() { return static_cast<float>(gmMainWork.waterLevel); }

// The bounds are inclusive and measured from the anchor, not from the moving tank, so the room
// does not travel with it.
bool within(const GM_GMK_DTANK_WORK* w, const GM_OBJ_WORK* p, int32_t dx, int32_t dy) {
    return std::abs(p->pos.x - w->anchorX) <= dx * kPx &&
           std::abs(p->pos.y - w->anchorY) <= dy * kPx;
}
bool near(const GM_GMK_DTANK_WORK* w, const GM_OBJ_WORK* p) { return within(w, p, 450, 300); }

void roll(int32_t tilt) {
    if (OBJ_CAMERA_WORK* c = objCameraGet(0))
        c->roll = tilt;
}

// The target is relative to the player, in whole pixels, so that player plus target stays at 180
// px left of the anchor. At the anchor it is -180; 20 px to the right it is -200. It must be set
// again each frame he moves.
void camTarget(GM_GMK_DTANK_WORK* w, GM_PLY_WORK* p) {
    p->camTargetX = static_cast<int16_t>((w->anchorX - p->obj.pos.x - 180 * kPx) / kPx);
    p->camTargetY = 0;
}
void clearCamTarget(GM_PLY_WORK* p) {
    p->camTargetX = 0;
    p->camTargetY = 0;
    gmCamResetOffsets();
}

int32_t clampTilt(int32_t t) {
    return t < -kTiltLimit ? -kTiltLimit : (t > kTiltLimit ? kTiltLimit : t);
}

// The usual way out of the tank states. Target 65535 is the level that gmGmkDTankDrained waits for
// as 0xFFFF before it kills the object, so the two values belong together. Setting current to the
// present level starts the change from where the water stands.
void end(GM_OBJ_WORK* obj) {
    if (GM_PLY_WORK* p = player())
        clearCamTarget(p);
    if (waterZone())
        if (GM_WATER_WORK* water = gmWaterSurfaceGetWork()) {
            water->target = 65535.0f;
            water->moveFrames = 0;
            water->current = presentLevel();
        }
    obj->stateProc = gmGmkDTankDrained;
}

// The player is dead: the tank settles; false when the state goes on.
bool deadPlayer(GM_OBJ_WORK* obj, GM_PLY_WORK* p) {
    if (!playerDead(p))
        return false;
    GM_GMK_DTANK_WORK* w = work(obj);
    // A fifth is taken off per frame: 100 becomes 80, then 64. Integer division stops this at 4 or
    // less, where the fifth is zero.
    w->tilt -= w->tilt / 5;
    roll(w->tilt);
    obj->vel = GM_OBJ_VEC{};
    return true;
}

// Used on first entry and after each slosh. The offsets are taken from where the player is now, so
// the float state carries on from there without a jump.
void enter(GM_OBJ_WORK* obj, GM_OBJ_WORK* p) {
    GM_GMK_DTANK_WORK* w = work(obj);
    w->offsetX = p->pos.x - w->anchorX;
    w->offsetY = p->pos.y - w->anchorY;
    obj->stateProc = gmGmkDTankFloat;
    obj->vel.x = 0;
    w->stickCount = 0;
}

void splash(GM_OBJ_WORK* obj) {
    GM_GMK_DTANK_WORK* w = work(obj);
    GM_OBJ_WORK* eff = gmEffCreateZoneEffect(10, obj, kEffectZone);
    if (eff == nullptr)
        return;
    // The effect lands up to 380 px left of the tank and 90 px above it, in steps of 20 and 10 px.
    // The random steps are drawn only once the effect exists.
    const int32_t r1 = static_cast<int32_t>(gmGmkRandStep() % 20);
    const int32_t r2 = static_cast<int32_t>(gmGmkRandStep() % 10);
    eff->pos.x = obj->pos.x - r1 * 20 * kPx;
    eff->pos.y = obj->pos.y - r2 * 10 * kPx;
    eff->pos.z = 384 * kPx;
    eff->work1 = 30;
    const GM_GMK_DTANK_ROOM room = gmGmkDTankRoom(w->anchorX, w->anchorY);
    const FX32 floorLine = (((w->anchorY / kPx + 64) / 64) * 64 + 64) * kPx;
    const FX32 ex = eff->pos.x;
    // In the 152 px column left of the room, a splash in the lowest 192 px is raised to the top of
    // that band. With the anchor at y 1000 the floor line is 1088, so anything between 896 and
    // 1088 goes to 896.
    if (ex >= (room.left - 152) * kPx && ex <= room.left * kPx &&
        eff->pos.y > floorLine - 192 * kPx && eff->pos.y <= floorLine)
        eff->pos.y = floorLine - 192 * kPx;
}

// Forward means away from the side the player came in by: left for side 1, right for side 0. Only
// this tilt drives the tank and pumps the water.
bool tiltsForward(const GM_GMK_DTANK_WORK* w) {
    return (w->tilt < 0 && w->side == 1) || (w->tilt > 0 && w->side == 0);
}

// Takes terrain collision from both the player and the tank; gmGmkDTankAfterBreak gives it back to
// the player. The burst is spawned from the tank's own record values, so a tank without a record
// breaks without one.
void breakOpen(GM_OBJ_WORK* obj, GM_PLY_WORK* p) {
    GM_GMK_DTANK_WORK* w = work(obj);
    p->obj.vel.x = w->side == 1 ? -0x10000 : 0x10000;
    p->obj.pos.y = obj->pos.y;
    p->airTimer = 0;
    p->obj.moveFlags |= GM_MOVE_NO_TERRAIN;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    gmMainWork.flags |= kSplashOff;
    if (const GM_MAP_EVENT_REC* r = w->gmk.com.mapRec)
        gmEvtSpawnByType(335, obj->pos.x, obj->pos.y + 16 * kPx, r->flags, r->param[0], r->param[1],
                         r->param[2], r->param[3], 0);
    gsSoundPlaySe(nullptr, "Fluid2");
    gmPadVibPulse();
    clearCamTarget(p);
    obj->stateProc = gmGmkDTankAfterBreak;
}

// Called every sloshing frame, so the sideways speed shrinks fast, 800 to 400 to 200, while the
// fall speed is held at 4096 instead of building up.
void slowRings() {
    if (gmRingManager == nullptr)
        return;
    for (GM_RING_WORK* r = gmRingManager->scattered.first; r != nullptr; r = r->newer) {
        r->vx /= 2;
        r->vy = 4096;
    }
}

// Undoes what the tank changed outside itself: the water back hidden at creation and the splash
// flag set in the wait and break states. Those come before gmEneRelease, which ends the object's
// own cleanup.
void tankRelease(GS_TASK_HEADER* header) {
    if (waterZone())
        if (GM_WATER_WORK* water = gmWaterSurfaceGetWork())
            water->backDrawn = 1;
    gmMainWork.flags &= ~kSplashOff;
    gmEneRelease(header);
}

void layerDraw(GM_OBJ_WORK* obj) {
    objPushViewProjection(1, objCameraGet(gmObjSys.camIndex), kTankLayer);
    objDrawStandard(obj);
}

// ---- the gate ----

bool gateFar(const GM_OBJ_WORK* obj, const GM_PLY_WORK* p) {
    return std::abs(p->obj.pos.x - obj->pos.x) > 450 * kPx ||
           std::abs(p->obj.pos.y - obj->pos.y) > 300 * kPx;
}

void gateFall(GM_OBJ_WORK* obj) {
    const GM_PLY_WORK* p = player();
    if (p != nullptr && !playerDead(p) && gateFar(obj, p))
        obj->objFlags |= GM_OBJ_DEAD;
}

// The gate goes away if a living player is out of range. Otherwise it drops once he is more than
// 16 px to its right, and gateFall then only watches the distance.
void gateWait(GM_OBJ_WORK* obj) {
    const GM_PLY_WORK* p = player();
    if (p == nullptr)
        return;
    if (!playerDead(p) && gateFar(obj, p)) {
        obj->objFlags |= GM_OBJ_DEAD;
        return;
    }
    if (p->obj.pos.x - obj->pos.x > 16 * kPx) {
        obj->moveFlags |= GM_MOVE_GRAVITY;
        obj->pos.y += 8 * kPx;
        obj->stateProc = gateFall;
    }
}

// ---- the burst ----

void burstSpin(GM_OBJ_WORK* obj) { obj->angle.z = static_cast<uint16_t>(obj->angle.z + 384); }

// work1 starts at 60 and alpha is work1 / 60, so the first call gives 59/60 and the sixtieth gives
// 0. The routine then removes itself, which keeps the counter from going below zero.
void burstFade(GM_OBJ_WORK* obj) {
    --obj->work1;
    if (obj->model != nullptr)
        obj->model->colour[3] = static_cast<float>(obj->work1) / 60.0f;
    if (obj->work1 <= 0) {
        obj->dispFlags |= GM_DISP_HOLD;
        obj->stateProc = nullptr;
    }
}

// The model index picks the part: 0 the gate, 1 the tank, 2 the burst. The size must be that of
// the tank's work for the tank, since work() casts to it.
GM_GMK_WORK* createBase(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, size_t size, int32_t model) {
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, size, GM_GMK_PRIORITY, &gmGmkDTankFamily, model);
    if (g == nullptr)
        return nullptr;
    g->com.rectDef.flags &= ~GM_RECT_ACTIVE;
    g->com.rectAtk.flags &= ~GM_RECT_ACTIVE;
    return g;
}

}  // namespace

GM_GMK_DTANK_ROOM gmGmkDTankRoom(FX32 anchorX, FX32 anchorY) {
    GM_GMK_DTANK_ROOM r{};
    // Edges snap to the 64 px grid, and y is negated for drawing. An anchor at (1000, 1000) gives
    // left 896, bottom -1088 and top -992.
    r.left = ((anchorX / kPx - 96) / 64) * 64;
    r.bottom = -64 - ((anchorY / kPx + 64) / 64) * 64;
    r.top = r.bottom + 96;
    return r;
}

void gmGmkDTankWait(GM_OBJ_WORK* obj) {
    GM_PLY_WORK* p = player();
    if (p == nullptr)
        return;
    GM_GMK_DTANK_WORK* w = work(obj);
    if (deadPlayer(obj, p)) {
        // Three cells left of the anchor's cell: with the anchor at x 1000 the limit is 768 px.
        if (p->obj.pos.x < ((w->anchorX / kPx) / 64 - 3) * 64 * kPx)
            gmMainWork.flags |= kSplashOff;
        return;
    }
    if (!near(w, &p->obj)) {
        end(obj);
        return;
    }
    // y grows downward, so he must be more than 48 px under the surface. Creation aims the water
    // 48 px above the spawn point, which puts this line at the spawn height once the level is
    // reached.
    if (p->obj.pos.y <= (gmMainWork.waterLevel + 48) * kPx)
        return;
    // The speed is read before the hold and then carries the float point five frames ahead: 2 px
    // per frame moves it 10 px. enter must come first because it overwrites offsetX.
    const FX32 formerSpeed = p->obj.vel.x;
    enter(obj, &p->obj);
    w->side = p->obj.pos.x >= obj->pos.x ? 1 : 0;
    gmPlyHoldInTank(&p->obj);
    w->offsetX += formerSpeed * 5;
    camTarget(w, p);
    gmCamSetOffsets(10, 10, 10);
}

void gmGmkDTankFloat(GM_OBJ_WORK* obj) {
    GM_PLY_WORK* p = player();
    if (p == nullptr || deadPlayer(obj, p))
        return;
    GM_GMK_DTANK_WORK* w = work(obj);
    if (!near(w, &p->obj)) {
        end(obj);
        return;
    }
    // The hit is tested before the footing, so a hurt player makes the tank slosh even in the
    // frame it leaves the ground.
    if (p->stateId == GM_PLY_ST_HURT) {
        obj->vel.x = 0;
        obj->stateProc = gmGmkDTankSlosh;
        return;
    }
    if (!(obj->moveFlags & GM_MOVE_ON_GROUND)) {
        breakOpen(obj, p);
        return;
    }
    const int32_t s = gmPlyGetStickX(&p->obj);
    w->stickCount = std::abs(s) > 0x2000 ? w->stickCount + 1 : 0;
    // At 36 per frame it takes 152 frames to go from level to the limit. Inside the dead zone the
    // tilt stays as it is; the tank does not right itself.
    if (s < -8192)
        w->tilt = clampTilt(w->tilt - 36);
    else if (s > 8192)
        w->tilt = clampTilt(w->tilt + 36);
    const bool quiet = std::abs(w->tilt) < kQuietTilt;
    // Testing for 19 and not 0 keeps a released stick, whose count is 0, silent. Sounds come at
    // counts 19, 39 and so on, splashes at 29, 59 and so on.
    if (quiet && w->stickCount % 20 == 19)
        gsSoundPlaySe(nullptr, "Fluid1");
    if (quiet && w->stickCount % 30 == 29)
        splash(obj);
    if (tiltsForward(w)) {
        // A full tilt of 5461 gives a speed of 682 and moves the water by 341/4096, about 0.08 px
        // per frame.
        obj->vel.x = w->tilt >> 3;
        gmWaterSurfaceMoveLevel(static_cast<float>(std::abs(w->tilt >> 4)) / 4096.0f);
        if (w->splash == nullptr)
            w->splash = gmEffCreateZoneEffect(11, obj, kEffectZone);
    }
    // A speed of 205 matches a tilt of 1640. The pointer is cleared after the stop so that a later
    // tilt can start a new effect.
    if (w->splash != nullptr && std::abs(obj->vel.x) < 205) {
        objEffectStop(w->splash);
        w->splash = nullptr;
    }
    // Follow the water.
    FX32 c = (gmMainWork.waterLevel + 32) * kPx;
    // The player floats 32 px under the surface but never aims below the anchor, so goal is zero
    // or negative. The offset closes on it by at most 2048 per frame and stops exactly there.
    if (w->anchorY < c)
        c = w->anchorY;
    const FX32 goal = c - w->anchorY;
    if (w->offsetY < goal)
        w->offsetY = w->offsetY + 2048 < goal ? w->offsetY + 2048 : goal;
    else if (w->offsetY > goal)
        w->offsetY = w->offsetY - 2048 > goal ? w->offsetY - 2048 : goal;
    // Drift.
    if (p->obj.moveFlags & GM_MOVE_WALL_FRONT) {
        // Against a wall the float point backs off from the facing side. 1638 is more than the
        // largest drift, 5461 >> 2 = 1365.
        w->offsetX += (p->obj.dispFlags & GM_DISP_MIRROR_X) ? 1638 : -1638;
    } else {
        if (w->tilt < 0)
            p->obj.dispFlags |= GM_DISP_MIRROR_X;
        else if (w->tilt > 0)
            p->obj.dispFlags &= ~GM_DISP_MIRROR_X;
        w->offsetX += w->tilt >> 2;
    }
    // The player is moved by a speed that covers the whole gap in one frame, rather than by
    // writing his position, so that the move step can still meet walls and report them.
    p->obj.vel.x = w->anchorX + w->offsetX - p->obj.pos.x;
    p->obj.vel.y = w->anchorY + w->offsetY - p->obj.pos.y;
    roll(w->tilt);
    camTarget(w, p);
}

void gmGmkDTankSlosh(GM_OBJ_WORK* obj) {
    GM_PLY_WORK* p = player();
    if (p == nullptr || deadPlayer(obj, p))
        return;
    GM_GMK_DTANK_WORK* w = work(obj);
    if (!near(w, &p->obj)) {
        end(obj);
        return;
    }
    // The slosh tilts opposite to the forward direction, toward the player's entry side, at 144
    // per frame.
    w->tilt = clampTilt(w->tilt + (w->side == 1 ? 144 : -144));
    // 21844 is four times the tilt limit, so the force fades to zero at full tilt. Level, it gives
    // a speed of 2730 and lifts the water by 1365/4096, a third of a pixel per frame; a smaller
    // level is a higher surface.
    const int32_t f = 21844 - 4 * std::abs(w->tilt);
    obj->vel.x = w->side == 1 ? (f >> 3) : -(f >> 3);
    if (waterZone())
        if (GM_WATER_WORK* water = gmWaterSurfaceGetWork()) {
            water->target -= static_cast<float>(f >> 4) / 4096.0f;
            water->current = presentLevel();
        }
    ++obj->work1;
    // Landing ends the slosh. enter sets a new float point from the player's present place, but
    // the side from the first entry is kept.
    if (obj->moveFlags & GM_MOVE_ON_GROUND) {
        obj->work1 = 0;
        enter(obj, &p->obj);
        gmPlyHoldInTank(&p->obj);
        return;
    }
    roll(w->tilt);
    camTarget(w, p);
    slowRings();
}

void gmGmkDTankAfterBreak(GM_OBJ_WORK* obj) {
    GM_PLY_WORK* p = player();
    if (p == nullptr || deadPlayer(obj, p))
        return;
    GM_GMK_DTANK_WORK* w = work(obj);
    if (!within(w, &p->obj, 400, 300)) {
        end(obj);
        return;
    }
    if (waterZone())
        if (GM_WATER_WORK* water = gmWaterSurfaceGetWork()) {
            // The water now sinks very slowly, 0.001 px per frame, until end lets it drain.
            water->target += 0.001f;
            water->current = presentLevel();
        }
    roll(w->tilt);
    // Past the anchor the player gets terrain and gravity back. The speed of 0x10000 against -896
    // per frame would take about 73 frames to use up.
    if (p->obj.pos.x > w->anchorX) {
        p->obj.moveFlags = (p->obj.moveFlags & ~GM_MOVE_NO_TERRAIN) | GM_MOVE_GRAVITY;
        p->obj.vel.x = 0x10000;
        p->obj.accel.x = -896;
        clearCamTarget(p);
        obj->stateProc = gmGmkDTankLeave;
    }
}

void gmGmkDTankLeave(GM_OBJ_WORK* obj) {
    GM_PLY_WORK* p = player();
    // The state is left only when he is outside the box; end hands the tank to draining before the
    // player's own state is changed.
    if (p == nullptr || within(work(obj), &p->obj, 400, 300))
        return;
    end(obj);
    gmPlyTankFloat(&p->obj);
}

void gmGmkDTankDrained(GM_OBJ_WORK* obj) {
    if (gmMainWork.waterLevel == 0xFFFF)
        obj->objFlags |= GM_OBJ_KILL;
}

void gmGmkDTankDraw(GM_OBJ_WORK* obj) {
    if (obj->dispFlags & GM_DISP_HIDDEN)
        return;
    const GM_GMK_DTANK_WORK* w = work(obj);
    // The quads are drawn first, on the room layer, and layerDraw then switches to the tank's
    // layer for the model.
    objPushViewProjection(1, objCameraGet(gmObjSys.camIndex), kRoomLayer);
    const GM_GMK_DTANK_ROOM r = gmGmkDTankRoom(w->anchorX, w->anchorY);
    const float X = static_cast<float>(obj->pos.x / kPx);
    const float Y = static_cast<float>(obj->pos.y / kPx);
    const float ax = static_cast<float>(w->anchorX / kPx);
    const float ay = static_cast<float>(w->anchorY / kPx);
    // The extra 256 px make each quad reach past the screen edge.
    const float W = static_cast<float>(gmObjSys.viewW + 256);
    const float H = static_cast<float>(gmObjSys.viewH + 256);
    const float L = static_cast<float>(r.left);
    const float B = static_cast<float>(r.bottom);
    const float T = static_cast<float>(r.top);
    // Everything right of the tank is covered, then what lies above, below, left and right of the
    // opening. A 152 px shaft left of the room edge stays open, and at its foot a 96 px high
    // passage running 64 px past that edge.
    gmDrawFlatQuad(X, H - Y, X + W, -Y - H);
    gmDrawFlatQuad(L, H - ay, ax + W, T);
    gmDrawFlatQuad(ax - W, B, ax + W, B - H);
    gmDrawFlatQuad(L - 152 - W, H - ay, L - 152, B);
    gmDrawFlatQuad(L + 64, T, L + 64 + W, B);
    layerDraw(obj);
}

GM_OBJ_WORK* gmGmkDTankCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    // Not made once the player is past it; the record is offered again.
    if (const GM_OBJ_WORK* p = gmMainWork.player; p != nullptr && p->pos.x > x - 128 * kPx)
        return nullptr;
    GM_GMK_WORK* g = createBase(record, x, y, sizeof(GM_GMK_DTANK_WORK), 1);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_GMK_DTANK_WORK* w = work(obj);
    obj->pos.z = 352 * kPx;
    // The tank must outlive the screen range, because the water is still to be drained. Its states
    // decide when it dies.
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    // Gravity and terrain are needed for the ground flag, which the float state reads to break the
    // tank and the slosh state to end.
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_NO_TERRAIN) | GM_MOVE_GRAVITY;
    objSetProbeBox(obj, 0, 0, 32, 16);
    obj->dispFlags |= GM_DISP_NO_FACING;
    g->model.layerKey = kTankLayer;
    w->anchorX = x + 64 * kPx;
    w->anchorY = y;
    if (waterZone())
        if (GM_WATER_WORK* water = gmWaterSurfaceGetWork()) {
            water->target = static_cast<float>((y - 48 * kPx) / kPx);
            water->moveFrames = 0;
            water->framesDone = 0;
            water->current = presentLevel();
            water->backDrawn = 0;
        }
    gsTaskSetRelease(tankRelease, obj->taskHeader);
    obj->stateProc = gmGmkDTankWait;
    obj->drawProc = gmGmkDTankDraw;
    return obj;
}

GM_OBJ_WORK* gmGmkDTankGateCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_GMK_WORK* g = createBase(record, x, y, sizeof(GM_GMK_WORK), 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    obj->pos.z = 352 * kPx;
    obj->moveFlags &= ~GM_MOVE_NO_TERRAIN;
    obj->dispFlags |= GM_DISP_NO_FACING;
    objSetProbeBox(obj, -16, 0, 0, 14);
    // A solid 16 by 32 px block up and left of the gate's position. It moves with its owner as the
    // gate drops.
    GM_OBJ_COLL_BLOCK& b = g->com.collBlock;
    b.owner = obj;
    b.left = -16;
    b.top = -32;
    b.width = 16;
    b.height = 32;
    g->model.layerKey = kTankLayer;
    obj->drawProc = layerDraw;
    obj->stateProc = gateWait;
    return obj;
}

GM_OBJ_WORK* gmGmkDTankBurstCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_GMK_WORK* g = createBase(record, x, y, sizeof(GM_GMK_WORK), 2);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    gmGmkLoadMatMotion(obj, kMatMotionSlot);
    // The material motion may be missing, and the burst then fades by alpha alone.
    if (g->model.motion != nullptr) {
        objSetMatMotion(obj, 0);
        g->model.matFrame = 0.0f;
    }
    obj->moveFlags = GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    obj->dispFlags |= GM_DISP_NO_FACING | GM_DISP_OWN_DRAW_STATE;
    obj->pos.z = 64 * kPx;
    g->model.drawFlagsA |= 0x800000;
    g->model.colour[3] = 1.0f;
    obj->work1 = 60;
    obj->postProc = nullptr;
    obj->stateProc = burstFade;
    if (GM_OBJ_WORK* eff = gmEffCreateZoneEffect(52, obj, kEffectZone)) {
        eff->pos.y -= 32 * kPx;
        eff->pos.z += 32 * kPx;
        eff->moveFlags |= GM_MOVE_GRAVITY | GM_MOVE_NO_TERRAIN;
        // The piece flies right and is pulled back by 1376 per frame, so it turns after about 36
        // frames while burstSpin rotates it.
        eff->vel.x = 0xC000;
        eff->vel.y = 0x3000;
        eff->accel.x = -1376;
        eff->stateProc = burstSpin;
    }
    if (GM_OBJ_WORK* eff = gmEffCreateZoneEffect(53, obj, kEffectZone)) {
        eff->pos.y -= 16 * kPx;
        eff->pos.z += 32 * kPx;
    }
    return obj;
}

void gmGmkDTankBuild() { gmGmkFamilyBuild(&gmGmkDTankFamily, kModelSlot, kTextureSlot); }
void gmGmkDTankRelease() { gmGmkFamilyRelease(&gmGmkDTankFamily); }
