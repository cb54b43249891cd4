// The plain display object and the stage limits a scroll-limit record sets.
#include "game/gimmick/gm_gimmick.h"

#include "game/include/gm_main_work.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"

namespace {

// Builds an object set up for drawing alone, without terrain or hit rectangles, and separately
// moves the stage map's limits as a record's flags ask.
constexpr uint16_t kPlainClass = 6;
constexpr uint16_t kPlainPriority = 0x4800;
constexpr int kPlainGroup = 5;
constexpr FX32 kPlainGravity = 672;
// Fixed point with 12 fraction bits: 15 units are stored as 61440.
constexpr FX32 kPlainFallLimit = 15 * 4096;

}  // namespace

GM_OBJ_WORK* gmObjCreatePlain() {
    GM_OBJ_WORK* obj = objCreate(kPlainGroup, kPlainPriority, 0, sizeof(GM_OBJ_WORK));
    if (obj == nullptr)
        return nullptr;
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS | GM_OBJ_NO_RANGE_CHECK;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    obj->category = kPlainClass;
    obj->gravity = kPlainGravity;
    obj->fallLimit = kPlainFallLimit;
    // Only the draw slot: no range check routine either.
    obj->rangeProc = nullptr;
    obj->drawProc = objDrawStandard;
    return obj;
}

void gmGmkScrollAreaApply(const GM_MAP_EVENT_REC* record, FX32 x, FX32 y) {
    if (record == nullptr)
        return;
    GM_MAP_COLL_INFO& m = gmMainWork.mapColl;
    int32_t* limits[4] = {&m.left, &m.top, &m.right, &m.bottom};
    // Bits 0 to 3 select left, top, right and bottom; flags of 5 change left and right and keep
    // the other two. Positions are passed in whole units.
    for (int side = 0; side < 4; ++side)
        if (record->flags & (1u << side))
            *limits[side] = gmGmkScrollAreaTarget(record, side, x >> 12, y >> 12);
}
