// Forced-roll rectangles and timing markers.
#include "game/gimmick/gm_gmk_roll_trigger.h"

#include <cstdio>

#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_deco.h"
#include "game/system/object/gm_object.h"

namespace {

// Two kinds of invisible object that work by running a state every frame. The roll rectangles
// compare the player's position with a stored box: a start rectangle puts the player into the
// forced roll and an end rectangle takes them out of it. The timing markers count frames in work1,
// pass the count to the stage decoration's timing counter and note their progress in the last byte
// of the map record, which keeps a marker from being created again once it has got going.
constexpr uint16_t kStartType = 185;
constexpr uint16_t kTimerTwoType = 293;
// On a start rectangle it picks the braking form of the forced roll; on an end rectangle it lets
// the player leave in an ordinary roll instead of standing up.
constexpr uint16_t kVariant = 0x1;

GM_ENE_COM_WORK* com(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_ENE_COM_WORK*>(obj); }
uint16_t flagsOf(GM_OBJ_WORK* obj) {
    const GM_MAP_EVENT_REC* r = com(obj)->mapRec;
    return r != nullptr ? r->flags : 0;
}

bool forceRolling(const GM_PLY_WORK* p) {
    return p->stateId == GM_PLY_ST_FORCE_ROLL || p->stateId == GM_PLY_ST_FORCE_ROLL_BRAKE ||
           p->stateId == GM_PLY_ST_FORCE_ROLL_AIR;
}

// The player inside the rectangle and free to be acted on, or null.
GM_PLY_WORK* playerInside(GM_OBJ_WORK* obj) {
    auto* p = reinterpret_cast<GM_PLY_WORK*>(gmMainWork.player);
    // These tests stand in for the hit system, which the rectangles do not use.
    if (p == nullptr || (p->plyFlags & GM_PLY_FLAG_DEAD) || (p->obj.objFlags & GM_OBJ_NO_HIT_RECTS))
        return nullptr;
    if (gmMainWork.flags & (GM_MAIN_TIME_OVER | GM_MAIN_SPECIAL_TIME_UP))
        return nullptr;
    return gmGmkRollTriggerIsInside(obj, &p->obj) ? p : nullptr;
}

void startMain(GM_OBJ_WORK* obj) {
    GM_PLY_WORK* p = playerInside(obj);
    // This runs every frame while the player is inside, so the forceRolling test is what stops the
    // roll from being started over and over.
    if (p == nullptr || forceRolling(p))
        return;
    if (flagsOf(obj) & kVariant)
        gmPlyForceRollBrake(&p->obj);
    else
        gmPlyForceRoll(&p->obj);
}

void endMain(GM_OBJ_WORK* obj) {
    GM_PLY_WORK* p = playerInside(obj);
    if (p == nullptr || !forceRolling(p))
        return;
    // An airborne player is launched with the speed they already have, and the grounded exit
    // below, with its reset of noDragTimer, is skipped.
    if (!(p->obj.moveFlags & GM_MOVE_ON_GROUND)) {
        gmPlyForceLaunch(&p->obj, p->obj.vel.x, p->obj.vel.y);
        return;
    }
    p->noDragTimer = 0;
    if (flagsOf(obj) & kVariant)
        gmPlyChangeStateAndEnter(&p->obj, GM_PLY_ST_ROLL);
    else
        gmPlyStandEntry(&p->obj);
}

GM_OBJ_WORK* rollTriggerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, GM_OBJ_PROC main) {
    if (record == nullptr) {
        std::fprintf(stderr, "gmGmkRollTriggerCreate: no record\n");
        return nullptr;
    }
    GM_GMK_WORK* g =
        gmGmkCreate(record, x, y, sizeof(GM_ENE_COM_WORK), GM_GMK_PRIORITY, nullptr, 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    obj->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN | GM_MOVE_ONE_WAY_OFF;
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    // The first two parameters are signed pixel offsets from the object, the other two are sizes.
    // An offset of -8 with size 16 spans -8 to 8.
    const int32_t left = static_cast<int8_t>(record->param[0]);
    const int32_t top = static_cast<int8_t>(record->param[1]);
    // Storage only: the object registers no rectangles.
    objHitRectSet3D(&g->com.rectTouch, static_cast<int16_t>(left), static_cast<int16_t>(top), -16,
                    static_cast<int16_t>(left + record->param[2]),
                    static_cast<int16_t>(top + record->param[3]), 16);
    obj->drawProc = nullptr;
    obj->stateProc = main;
    return obj;
}

GM_MAP_EVENT_REC* recordOf(GM_OBJ_WORK* obj) { return com(obj)->mapRec; }

void setCounter(GM_MAP_EVENT_REC* r, int32_t value) {
    // Type 293 feeds counter 2, any other type counter 1. Without a record nothing is set.
    if (r != nullptr)
        gmDecoSetTimingCounter(r->type == kTimerTwoType ? 2 : 1, value);
}

// Counts up to the limit, then marks the object dead and clears its own state so it cannot run
// again.
void onceMarkerMain(GM_OBJ_WORK* obj) {
    if (obj->work1 >= GM_GMK_ONCE_MARKER_FRAMES) {
        obj->objFlags |= GM_OBJ_DEAD;
        obj->stateProc = nullptr;
        return;
    }
    ++obj->work1;
    GM_MAP_EVENT_REC* r = recordOf(obj);
    setCounter(r, obj->work1);
    // Half the count is stored to make it fit a byte. Frame 1 therefore still stores 0, and the
    // marker counts as run from frame 2 on.
    if (r != nullptr)
        gmEvtRecSetLastByte(r, static_cast<uint8_t>(obj->work1 / 2));
}

}  // namespace

// Tests the player's position as a single point, not their body box. The stored edges are pixels,
// hence the factor 4096, and a point exactly on an edge is inside.
int32_t gmGmkRollTriggerIsInside(GM_OBJ_WORK* rect, GM_OBJ_WORK* player) {
    const GM_HIT_RECT& r = com(rect)->rectTouch;
    const FX32 x = player->pos.x;
    const FX32 y = player->pos.y;
    return x >= rect->pos.x + r.x0 * 4096 && x <= rect->pos.x + r.x1 * 4096 &&
           y >= rect->pos.y + r.y0 * 4096 && y <= rect->pos.y + r.y1 * 4096;
}

GM_OBJ_WORK* gmGmkRollTriggerCreateStart(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    return rollTriggerCreate(record, x, y, startMain);
}
GM_OBJ_WORK* gmGmkRollTriggerCreateEnd(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    return rollTriggerCreate(record, x, y, endMain);
}

// Yields an object without a state; it counts nothing until gmGmkOnceMarkerInit has been called on
// it.
GM_OBJ_WORK* gmGmkOnceMarkerCreatePlain(GM_MAP_EVENT_REC* record, FX32 x, FX32 y) {
    GM_GMK_WORK* g =
        gmGmkCreate(record, x, y, sizeof(GM_ENE_COM_WORK), GM_GMK_PRIORITY, nullptr, 0);
    if (g == nullptr)
        return nullptr;
    g->com.rectDef.flags &= ~GM_RECT_ACTIVE;
    g->com.rectAtk.flags &= ~GM_RECT_ACTIVE;
    g->com.obj.stateProc = nullptr;
    return &g->com.obj;
}

void gmGmkOnceMarkerInit(GM_OBJ_WORK* obj) {
    obj->dispFlags |= GM_DISP_HIDDEN;
    obj->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    obj->drawProc = nullptr;
    obj->postProc = nullptr;
    obj->stateProc = onceMarkerMain;
    const GM_MAP_EVENT_REC* r = recordOf(obj);
    // Picks the count up from the stored half: a byte of 50 resumes at 100. gmGmkOnceMarkerCreate
    // gets here only with a byte of 0, so its markers start at 0.
    obj->work1 = r != nullptr ? 2 * gmEvtRecLastByte(r) : 0;
}

GM_OBJ_WORK* gmGmkOnceMarkerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr) {
        std::fprintf(stderr, "gmGmkOnceMarkerCreate: no record\n");
        return nullptr;
    }
    if (gmEvtRecLastByte(record) != 0) {
        gmGmkDecline(record);  // it has run this play
        return nullptr;
    }
    // This flag resets the counter and needs no object. The byte is set to 1 so that the record is
    // turned down by the test above next time.
    if (record->flags & 0x1) {
        setCounter(record, 0);
        gmGmkDecline(record);
        gmEvtRecSetLastByte(record, 1);
        return nullptr;
    }
    GM_OBJ_WORK* obj = gmGmkOnceMarkerCreatePlain(record, x, y);
    if (obj != nullptr)
        gmGmkOnceMarkerInit(obj);
    return obj;
}
