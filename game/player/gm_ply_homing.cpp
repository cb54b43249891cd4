// The homing target search: once a frame the nearest enemy or targetable
// gimmick in the sector ahead of and below the player.
#include <cmath>
#include <cstdint>

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_map_event_rec.h"
#include "game/include/gm_obj_sys.h"
#include "game/player/gm_player.h"
#include "game/player/gm_ply_local.h"
#include "game/player/gm_ply_table.h"
#include "game/system/object/gm_object.h"
#include "library/zu/zu_math.h"

namespace {

constexpr int32_t kSectorRight = 0;
constexpr int32_t kSectorLeft = 18205;   // 100 degrees
constexpr int32_t kSectorWidth = 14563;  // 80 degrees
constexpr int64_t kReach = 192;          // pixels
constexpr float kAnglePerRadian = 10430.378f;

// The map object types of gimmicks a homing attack may aim at.
bool targetableType(uint32_t type) {
    return (type >= 70 && type <= 79) || type == 100 || type == 101 || type == 86 ||
           (type >= 112 && type <= 114) || type == 130 || type == 161 || type == 163 ||
           type == 247 || type == 295;
}

bool isItemBox(uint32_t type) { return type >= 63 && type <= 67; }

bool isCandidate(GM_OBJ_WORK* obj) {
    if (obj->dispFlags & GM_DISP_HIDDEN)
        return false;
    if (obj->objFlags & GM_OBJ_DEAD)
        return false;
    if (obj->category != GM_ENE_CLASS_ENEMY && obj->category != GM_ENE_CLASS_GIMMICK)
        return false;
    const GM_ENE_COM_WORK* com = gmEneComOf(obj);
    if (com != nullptr && (com->eneFlag & GM_ENE_NO_HOMING_TARGET))
        return false;
    if (obj->category == GM_ENE_CLASS_ENEMY)
        return true;
    if (com == nullptr || com->mapRec == nullptr)
        return false;
    const uint32_t type = com->mapRec->type;
    // A broken item box keeps its mark in the record's last byte.
    if (isItemBox(type))
        return gmEvtRecLastByte(com->mapRec) == 0;
    return targetableType(type);
}

struct Point {
    int32_t x, y;  // pixels
};

// The centre of a hit rectangle placed in the world, or the object's
// position without one.
Point centreOf(const GM_OBJ_WORK* obj, const GM_HIT_RECT* rect) {
    if (rect == nullptr)
        return Point{obj->pos.x >> 12, obj->pos.y >> 12};
    const GM_HIT_BOX box = objHitRectPlace(rect);
    return Point{box.x + box.w / 2, box.y + box.h / 2};
}

const GM_HIT_RECT* firstRect(const GM_OBJ_WORK* obj) {
    return obj->rects != nullptr && obj->rectCount > 0 ? &obj->rects[0] : nullptr;
}

}  // namespace

void gmPlyFindHomingTarget(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    p->homingSearchTimer = objTimerDown(p->homingSearchTimer);
    // Right after a homing attack the search area is a circle; otherwise the
    // vertical distance counts one and a half times.
    const bool circular = p->homingSearchTimer != 0;
    if (p->homingTarget != nullptr && (p->homingTarget->objFlags & GM_OBJ_DEAD))
        p->homingTarget = nullptr;

    const Point from = centreOf(player, &p->rects[2]);
    const int32_t sector = (player->dispFlags & GM_DISP_MIRROR_X) ? kSectorLeft : kSectorRight;
    GM_OBJ_WORK* best = nullptr;
    int64_t bestDistance = 0;
    for (GM_OBJ_WORK* obj = gmObjSys.head; obj != nullptr; obj = obj->next) {
        if (obj == player || !isCandidate(obj))
            continue;
        const Point to = centreOf(obj, firstRect(obj));
        const int64_t dx = int64_t{to.x} - from.x;
        const int64_t dy = int64_t{to.y} - from.y;
        const int32_t t = zuFloatToInt(std::atan2(static_cast<float>(dy), static_cast<float>(dx)) *
                                       kAnglePerRadian);
        if (t < sector || t > sector + kSectorWidth)
            continue;
        // Four times the distance, so that 1.5 x dy stays exact.
        const int64_t distance = circular ? 4 * (dx * dx + dy * dy) : 4 * dx * dx + 9 * dy * dy;
        if (distance >= 4 * kReach * kReach)
            continue;
        if (best == nullptr || distance < bestDistance) {
            best = obj;
            bestDistance = distance;
        }
    }
    p->homingTarget = best;

    const uint32_t input = gmPlyStateRow(p->stateAttrTable, p->stateId).inputBits;
    const bool keep = p->homingLocked != nullptr && p->homingLocked == best &&
                      (input & GM_PLY_INPUT_HOMING) &&
                      !(p->plyFlags & GM_PLY_FLAG_TURN_DONE_MOTION);
    if (!keep)
        p->homingLocked = nullptr;
}
