// Scroll-limit areas. A limit moves toward its goal a few pixels a frame
// while the camera's view edge is on the wrong side of it (so the camera is
// pushed smoothly) and jumps to the goal as soon as the view is clear of it.
#include "game/gimmick/gm_gmk_scroll_area.h"

#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_frame.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_evt.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_object.h"

// Moves the stage limits in gmMainWork.mapColl a little each frame, either to an area's targets or
// back to the map's edges. Types 332 and 333 begin moving at creation, while the others wait until
// the player's x reaches the object. One set area at a time is registered in this pointer, from
// creation on, even while it still waits. Set records created meanwhile are merged into it and
// make no object. A finished area marks itself for killing and clears GM_MAIN_SCROLL_AREA.
GM_GMK_SCROLL_AREA_WORK* gmGmkScrollAreaRegistered = nullptr;

namespace {

enum : uint32_t { kLeft = 0x1, kTop = 0x2, kRight = 0x4, kBottom = 0x8, kSides = 0xF };
enum { kTargetLeft, kTargetTop, kTargetRight, kTargetBottom };

constexpr int32_t kReleaseStep = 3;

// A camera value in whole pixels: its FX32 form shifted down.
int32_t wholePixels(float value) { return static_cast<int32_t>(value * 4096.0f) >> 12; }

// Sets the record's sides and their targets from the record at (x, y).
void takeTargets(GM_GMK_SCROLL_AREA_WORK* w, const GM_MAP_EVENT_REC* record, FX32 x, FX32 y) {
    // Bits are only added here, so a side this record does not flag keeps its earlier target.
    // Flags 0x5 replace left and right and leave top and bottom as they were.
    for (int side = 0; side < 4; ++side)
        if (record->flags & (1u << side)) {
            w->com.obj.userFlags |= 1u << side;
            w->target[side] = gmGmkScrollAreaTarget(record, side, x >> 12, y >> 12);
        }
}

GM_GMK_SCROLL_AREA_WORK* areaWork(GM_OBJ_WORK* obj) {
    // Valid only for objects created with the size of the set area's work; a release area has no
    // target array behind its common work.
    return reinterpret_cast<GM_GMK_SCROLL_AREA_WORK*>(obj);
}

// Only x counts, at any height, and without a player the area goes on waiting.
bool playerReached(const GM_OBJ_WORK* obj) {
    return gmMainWork.player != nullptr && gmMainWork.player->pos.x >= obj->pos.x;
}

// The limit of a low side (left, top) toward a target beyond it.
int32_t raiseLimit(int32_t limit, int32_t view, int32_t target) {
    if (view > target)
        return target;
    // The limit lands one pixel past the further of itself and the view edge: limit 100, view 150,
    // target 200 gives 151, and view 90 gives 101. The cap also brings a limit already beyond the
    // target back to it in one call.
    const int32_t next = view > limit ? view + 1 : limit + 1;
    return next < target ? next : target;
}
// The limit of a high side (right, bottom) toward a target before it.
int32_t lowerLimit(int32_t limit, int32_t view, int32_t target) {
    if (view < target)
        return target;
    // The mirror of raiseLimit: limit 500, view 450, target 400 gives 449, and once the view is at
    // 399 or less the limit becomes 400.
    const int32_t next = view < limit ? view - 1 : limit - 1;
    return next > target ? next : target;
}

// The common start of both kinds: no range check, no terrain, no after-state
// routine; the side bits from the record.
GM_ENE_COM_WORK* createArea(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, size_t size) {
    GM_ENE_COM_WORK* w = gmEneCreate(GM_GMK_PRIORITY, record, x, y, static_cast<uint32_t>(size));
    if (w == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &w->obj;
    obj->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN | GM_MOVE_ONE_WAY_OFF;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    obj->userFlags = record->flags & kSides;
    return w;
}

void endArea(GM_OBJ_WORK* obj) {
    // This only marks the object, so callers may still touch it after endArea returns.
    obj->objFlags |= GM_OBJ_KILL;
    gmMainWork.flags &= ~GM_MAIN_SCROLL_AREA;
}

}  // namespace

GM_GMK_VIEW_EDGES gmGmkScrollViewEdges() {
    const OBJ_CAMERA_WORK* c = objCameraGet(0);
    if (c == nullptr)
        return GM_GMK_VIEW_EDGES{0, 0, 0, 0};
    const int32_t halfW = wholePixels(gsGameStatus.screenW / 2.0f * c->orthoScale);
    const int32_t halfH = wholePixels(gsGameStatus.screenH / 2.0f * c->orthoScale);
    const int32_t cx = wholePixels(c->pos.x);
    // The camera's y grows upward and the map's downward, hence the minus signs below. With cy
    // -300 and halfH 270 the view runs from 30 to 570.
    const int32_t cy = wholePixels(c->pos.y);
    return GM_GMK_VIEW_EDGES{cx - halfW, -cy - halfH, cx + halfW, -cy + halfH};
}

bool gmGmkScrollWide() { return gsGameStatus.screenW >= 1280.0f; }

GM_OBJ_WORK* gmGmkScrollAreaCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr)
        return nullptr;
    if (GM_GMK_SCROLL_AREA_WORK* reg = gmGmkScrollAreaRegistered) {
        // A later area joins the one that moves the limits now.
        takeTargets(reg, record, x, y);
        // Null is also the result of a successful merge, so callers cannot read it as a failure.
        gmGmkDecline(record);
        return nullptr;
    }
    GM_ENE_COM_WORK* c = createArea(record, x, y, sizeof(GM_GMK_SCROLL_AREA_WORK));
    if (c == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &c->obj;
    GM_GMK_SCROLL_AREA_WORK* w = areaWork(obj);
    c->eneFlag |= GM_ENE_DESTROYED;
    // All four targets are filled, but gmGmkScrollAreaMove reads only those whose side bit is set.
    for (int side = 0; side < 4; ++side)
        w->target[side] = gmGmkScrollAreaTarget(record, side, x >> 12, y >> 12);
    // Without this hook the registered pointer would outlive an area that is released before it
    // has finished.
    gsTaskSetRelease(gmGmkScrollAreaOnRelease, obj->taskHeader);
    if (record->type == 332) {
        obj->stateProc = gmGmkScrollAreaMove;
        gmMainWork.flags |= GM_MAIN_SCROLL_AREA;
    } else {
        obj->stateProc = gmGmkScrollAreaWait;
    }
    gmGmkScrollAreaRegistered = w;
    return obj;
}

GM_OBJ_WORK* gmGmkScrollFreeCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr)
        return nullptr;
    // The common size is enough because the goals come from the map size. Release areas are not
    // registered either, so they never merge.
    GM_ENE_COM_WORK* c = createArea(record, x, y, sizeof(GM_ENE_COM_WORK));
    if (c == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &c->obj;
    obj->work0 = kReleaseStep;
    obj->work1 = 0;
    if (record->type == 333) {
        obj->stateProc = gmGmkScrollFreeMove;
        gmMainWork.flags |= GM_MAIN_SCROLL_AREA;
    } else {
        obj->stateProc = gmGmkScrollFreeWait;
    }
    return obj;
}

GM_OBJ_WORK* gmGmkScrollAreaSpawnSet(const GM_MAP_EVENT_REC* record, FX32 x, FX32 y) {
    if (record == nullptr)
        return nullptr;
    return gmEvtSpawnByType(332, x, y, record->flags, record->param[0], record->param[1],
                            record->param[2], record->param[3], 0);
}

GM_OBJ_WORK* gmGmkScrollAreaSpawnFree(uint32_t sides) {
    // The position can be 0, 0 because type 333 neither waits for the player nor derives its goals
    // from a place.
    return gmEvtSpawnByType(333, 0, 0, static_cast<uint16_t>(sides & kSides), 0, 0, 0, 0, 0);
}

void gmGmkScrollAreaWait(GM_OBJ_WORK* obj) {
    if (!playerReached(obj))
        return;
    // The switch is one way: a player who walks back does not stop the move.
    obj->stateProc = gmGmkScrollAreaMove;
    gmMainWork.flags |= GM_MAIN_SCROLL_AREA;
}

void gmGmkScrollFreeWait(GM_OBJ_WORK* obj) {
    if (!playerReached(obj))
        return;
    obj->stateProc = gmGmkScrollFreeMove;
    gmMainWork.flags |= GM_MAIN_SCROLL_AREA;
}

void gmGmkScrollAreaMove(GM_OBJ_WORK* obj) {
    GM_GMK_SCROLL_AREA_WORK* w = areaWork(obj);
    GM_MAP_COLL_INFO& m = gmMainWork.mapColl;
    const GM_GMK_VIEW_EDGES view = gmGmkScrollViewEdges();
    // Sides and targets are read anew each frame, so a record merged during the move redirects it
    // at once.
    const uint32_t sides = obj->userFlags;
    bool done = true;
    if ((sides & kLeft) && m.left != w->target[kTargetLeft]) {
        m.left = raiseLimit(m.left, view.left, w->target[kTargetLeft]);
        done = false;
    }
    if ((sides & kRight) && m.right != w->target[kTargetRight]) {
        m.right = lowerLimit(m.right, view.right, w->target[kTargetRight]);
        done = false;
    }
    if ((sides & kTop) && m.top != w->target[kTargetTop]) {
        m.top = raiseLimit(m.top, view.top, w->target[kTargetTop]);
        done = false;
    }
    if ((sides & kBottom) && m.bottom != w->target[kTargetBottom]) {
        m.bottom = lowerLimit(m.bottom, view.bottom, w->target[kTargetBottom]);
        // Returning here does the work of done = false. In either case the area ends one frame
        // after the last limit arrives, when every flagged side already equals its target.
        return;
    }
    if (!done)
        return;
    endArea(obj);
    // Unregistering lets the next set record create an object of its own.
    if (gmGmkScrollAreaRegistered == w)
        gmGmkScrollAreaRegistered = nullptr;
}

void gmGmkScrollFreeMove(GM_OBJ_WORK* obj) {
    GM_MAP_COLL_INFO& m = gmMainWork.mapColl;
    const GM_GMK_VIEW_EDGES view = gmGmkScrollViewEdges();
    const int32_t step = obj->work0;
    // The map size is kept in blocks of 64 pixels, so a width of 100 gives a right edge of 6400.
    const int32_t width = m.width * 64;
    const int32_t height = m.height * 64;
    const uint32_t sides = obj->userFlags;
    bool done = true;
    if ((sides & kLeft) && m.left != 0) {
        // A view strictly inside the limit is not held by it, so the limit can jump to the edge
        // without moving the picture. This leaves done true.
        if (view.left > m.left) {
            m.left = 0;
        } else {
            // Clamped at the map edge: with step 3 a limit of 100 goes 97, 94 and so on to 1, then
            // 0, which takes 34 frames.
            m.left = m.left - step > 0 ? m.left - step : 0;
            done = false;
        }
    }
    if ((sides & kRight) && m.right < width) {
        if (view.right < m.right) {
            m.right = width;
        } else {
            m.right = m.right + step < width ? m.right + step : width;
            done = false;
        }
    }
    if ((sides & kTop) && m.top != 0) {
        if (view.top > m.top) {
            m.top = 0;
        } else {
            m.top = m.top - step > 0 ? m.top - step : 0;
            done = false;
        }
    }
    if ((sides & kBottom) && m.bottom < height) {
        if (view.bottom < m.bottom) {
            m.bottom = height;
        } else {
            m.bottom = m.bottom + step < height ? m.bottom + step : height;
            // The early return skips the end test but must still count the frame.
            ++obj->work1;
            return;
        }
    }
    // The count is 0 on the first call, so even an area with nothing to move ends on its second
    // call at the earliest.
    if (done && obj->work1 != 0)
        endArea(obj);
    ++obj->work1;
}

void gmGmkScrollAreaOnRelease(GS_TASK_HEADER* header) {
    // Compared by address, so releasing some other object leaves the registration alone.
    if (gsTaskGetWork(header) == gmGmkScrollAreaRegistered)
        gmGmkScrollAreaRegistered = nullptr;
    gmEneRelease(header);
}
