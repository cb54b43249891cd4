// The water-level triggers: the record's level, time and box, arming from
// the entry side, the exit watch, the level change with its timer, and the
// start-level point.
#include "game/gimmick/gm_gmk_water_level.h"

#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_frame.h"
#include "game/include/gm_main_work.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_stage_zone.h"
#include "game/stage/gm_water.h"
#include "game/system/object/gm_object.h"

namespace {

// Changes the water level when the player passes through an invisible box in a set direction. A
// contact on the entry side installs the exit watch, which waits for the contact to end and then
// either applies the level or goes back to idle. After a change a timer keeps the trigger busy for
// the length of the move. The state routine doubles as the busy mark: while it is set, new
// contacts are ignored. The start point shares the record format and the level change, but acts
// during creation and leaves no object.
constexpr int32_t kMinBox = 34;
constexpr int16_t kDepth = 500;
constexpr FX32 kStartReach = 0x80000;  // 128 px
constexpr int32_t kWaterZone = 2;
constexpr uint16_t kStartPoint = 106;

// Direction 1-4 from the type; 0 for the start-level point.
int32_t direction(const GM_OBJ_WORK* obj) { return obj->work2; }
int32_t seconds(const GM_OBJ_WORK* obj) { return obj->work0 & 0xFFFF; }
// The level sits in the high half of work0 and the seconds in the low half. The shift is done
// unsigned so that a level with its top bit set does not spread its sign.
uint16_t level(const GM_OBJ_WORK* obj) {
    return static_cast<uint16_t>(static_cast<uint32_t>(obj->work0) >> 16);
}

GM_ENE_COM_WORK* com(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_ENE_COM_WORK*>(obj); }

void idle(GM_OBJ_WORK* obj) {
    obj->objFlags &= ~GM_OBJ_NO_RANGE_CHECK;
    obj->stateProc = nullptr;
}

void timer(GM_OBJ_WORK* obj) {
    // Compares the count from before the increment, so 2 seconds end on the 121st call and 0
    // seconds on the first.
    const int32_t before = obj->work1++;
    if (before >= seconds(obj) * 60)
        idle(obj);
}

// Decides nothing while the box is still touched. Direction 1 entered with x below the trigger and
// needs x at or above it on leaving; a player who turns back leaves on the entry side, and the
// trigger goes idle with the level unchanged.
void exitWatch(GM_OBJ_WORK* obj) {
    if (com(obj)->rectTouch.flags & GM_RECT_CONTACT_NOW)
        return;
    const GM_OBJ_WORK* player =
        com(obj)->attachObj != nullptr ? com(obj)->attachObj : gmMainWork.player;
    bool crossed = false;
    if (player != nullptr) {
        switch (direction(obj)) {
            case 1: crossed = player->pos.x >= obj->pos.x; break;
            case 2: crossed = player->pos.x <= obj->pos.x; break;
            case 3: crossed = player->pos.y >= obj->pos.y; break;
            case 4: crossed = player->pos.y <= obj->pos.y; break;
            default: break;
        }
    }
    if (!crossed) {
        idle(obj);
        return;
    }
    gmGmkWaterLevelApply(level(obj), seconds(obj));
    // Held for the whole timer and taken off again by idle, so the range check is off just while
    // the level change runs.
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    obj->work1 = 0;
    obj->stateProc = timer;
    // Done here and not in the shared level change, so a start point sets the level without
    // showing the surface itself.
    if (GM_WATER_WORK* water = gmWaterSurfaceGetWork())
        water->visible = 1;
}

}  // namespace

GM_GMK_WATER_LEVEL_PARAMS gmGmkWaterLevelParams(const GM_MAP_EVENT_REC* record) {
    GM_GMK_WATER_LEVEL_PARAMS p{};
    // Both bytes are signed: 12 and 50 give 1250, while 12 and -50 give 1150.
    const int32_t l =
        static_cast<int8_t>(record->param[0]) * 100 + static_cast<int8_t>(record->param[1]);
    p.level = static_cast<uint16_t>(l);
    // The flag bits add up: 0x5 sets bits 0 and 2 and gives 1 + 3 = 4 seconds. All ten bits give
    // 55 seconds, or 3300 frames, which still fits the 16-bit frame count.
    for (int i = 0; i < 10; ++i)
        if (record->flags & (1u << i))
            p.seconds += i + 1;
    p.width = record->param[2] < kMinBox ? kMinBox : record->param[2];
    p.height = record->param[3] < kMinBox ? kMinBox : record->param[3];
    return p;
}

void gmGmkWaterLevelApply(uint16_t level, int32_t seconds) {
    const uint16_t stage = gsGameStatus.stageId;
    // The stage number is checked against the count first, because it indexes the zone table in
    // the same condition.
    if (stage >= GM_STAGE_COUNT || gmStageZoneKind[stage] != kWaterZone)
        return;
    GM_WATER_WORK* water = gmWaterSurfaceGetWork();
    if (water == nullptr)
        return;
    water->target = static_cast<float>(level);
    water->moveFrames = static_cast<uint16_t>(seconds * 60);
    water->framesDone = 0;
    // Starts from the level now in the main work, so a change made during another move does not
    // begin from that move's target.
    water->current = static_cast<float>(gmMainWork.waterLevel);
}

GM_OBJ_WORK* gmGmkWaterLevelCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr)
        return nullptr;
    const GM_GMK_WATER_LEVEL_PARAMS p = gmGmkWaterLevelParams(record);
    if (record->type == kStartPoint) {
        record->x = 0xFF;
        // Measured from the checkpoint and not from the player, within a square reaching 128 px to
        // each side.
        const FX32 dx = gmMainWork.checkpointX - x;
        const FX32 dy = gmMainWork.checkpointY - y;
        if (dx >= -kStartReach && dx <= kStartReach && dy >= -kStartReach && dy <= kStartReach)
            gmGmkWaterLevelApply(p.level, p.seconds);
        return nullptr;
    }
    if (record->type < 102 || record->type > 105)
        return nullptr;
    GM_ENE_COM_WORK* w = gmEneCreate(GM_GMK_PRIORITY, record, x, y, sizeof(GM_ENE_COM_WORK));
    if (w == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &w->obj;
    w->rectDef.flags &= ~GM_RECT_ACTIVE;
    w->rectAtk.flags &= ~GM_RECT_ACTIVE;
    GM_HIT_RECT& r = w->rectTouch;
    objHitRectSet3D(
        &r, static_cast<int16_t>(-(p.width >> 1)), static_cast<int16_t>(-(p.height >> 1)), -kDepth,
        static_cast<int16_t>(p.width >> 1), static_cast<int16_t>(p.height >> 1), kDepth);
    r.offset = GM_OBJ_VEC{0, 0, 0};
    r.atkPower = 0;
    r.defPower = 0;
    r.atkBits = 0;
    r.immuneBits = 0;
    r.onAttack = nullptr;
    r.flags &= ~(GM_RECT_WAS_HIT | GM_RECT_HAS_HIT | 0x10000u);
    r.flags |= GM_RECT_ACTIVE | GM_RECT_CONTACT;
    r.onDefend = gmGmkWaterLevelOnContact;
    obj->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    obj->dispFlags |= GM_DISP_HIDDEN;
    w->attachObj = gmMainWork.player;
    obj->work0 = static_cast<int32_t>((static_cast<uint32_t>(p.level) << 16) |
                                      static_cast<uint32_t>(p.seconds & 0xFFFF));
    // Types 102-105 become directions 1-4, the values that the entry and exit tests switch on.
    obj->work2 = record->type - 101;
    return obj;
}

void gmGmkWaterLevelOnContact(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* obj = self->owner;
    // A set state routine means the exit watch or the timer is running, and another contact must
    // not restart it.
    if (obj == nullptr || other == nullptr || other->owner == nullptr || obj->stateProc != nullptr)
        return;
    const GM_OBJ_WORK* toucher = other->owner;
    bool entry = false;
    switch (direction(obj)) {
        case 1: entry = toucher->pos.x < obj->pos.x; break;
        case 2: entry = toucher->pos.x > obj->pos.x; break;
        case 3: entry = toucher->pos.y < obj->pos.y; break;
        case 4: entry = toucher->pos.y > obj->pos.y; break;
        default: break;
    }
    if (!entry)
        return;
    obj->objFlags &= ~GM_OBJ_NO_RANGE_CHECK;
    obj->stateProc = exitWatch;
}
