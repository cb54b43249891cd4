#include "game/gimmick/gm_gimmick.h"

#include "game/include/gm_ene_com_work.h"
#include "game/include/gm_main_work.h"
#include "game/system/flow/gm_ending.h"
#include "game/system/flow/gm_sstage.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"

// The gimmicks come with their own subsystem; until then they have no lights
// and no tables, and of the triggers only the kinds that drive the stage flow
// act.

namespace {

constexpr uint16_t kPlainClass = 6;
constexpr uint16_t kPlainPriority = 0x4800;
constexpr int kPlainGroup = 5;
constexpr FX32 kPlainGravity = 672;
constexpr FX32 kPlainFallLimit = 15 * 4096;

// Limits from an area record: bytes 0 and 1 (signed) place the area from
// the position, bytes 2 and 3 give its size, all in 2-pixel units.
int32_t areaEdge(int32_t at, int32_t offset, int32_t size) { return at + 2 * (offset + size); }

}  // namespace

void gmGmkBreakLandSetLights() {}
void gmGmkGearSetLight() {}
void gmGmkSpineSetLight() {}

void gmGmkTpTurnReset() {}
void gmGmkPPillarClearGroups() {}
void gmGmkDynamiteClearTable() {}

GM_OBJ_WORK* gmObjCreatePlain() {
    GM_OBJ_WORK* obj = objCreate(kPlainGroup, kPlainPriority, 0, sizeof(GM_OBJ_WORK));
    if (obj == nullptr)
        return nullptr;
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS | GM_OBJ_NO_RANGE_CHECK;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    obj->category = kPlainClass;
    obj->gravity = kPlainGravity;
    obj->fallLimit = kPlainFallLimit;
    obj->drawProc = objDrawStandard;
    return obj;
}

void gmGmkScrollAreaApply(const GM_MAP_EVENT_REC* record, FX32 x, FX32 y) {
    if (record == nullptr)
        return;
    GM_MAP_COLL_INFO& limits = gmMainWork.mapColl;
    const int32_t px = x >> 12;
    const int32_t py = y >> 12;
    const int32_t b0 = static_cast<int8_t>(record->param[0]);
    const int32_t b1 = static_cast<int8_t>(record->param[1]);
    if (record->flags & 0x1)
        limits.left = areaEdge(px, b0, 0);
    if (record->flags & 0x2)
        limits.top = areaEdge(py, b1, 0);
    if (record->flags & 0x4)
        limits.right = areaEdge(px, b0, record->param[2]);
    if (record->flags & 0x8)
        limits.bottom = areaEdge(py, b1, record->param[3]);
}

void gmGmkTriggerOnContact(GM_HIT_RECT* self, GM_HIT_RECT*) {
    const GM_OBJ_WORK* owner = self != nullptr ? self->owner : nullptr;
    if (owner == nullptr)
        return;
    const GM_MAP_EVENT_REC* record = reinterpret_cast<const GM_ENE_COM_WORK*>(owner)->mapRec;
    if (record == nullptr)
        return;
    switch (record->type) {
        case 195: gmSpecialSwitchSet(record->flags & 0xF); break;
        case 276: gmEndingCtrlTrigger1(); break;
        case 277: gmEndingCtrlTrigger2(); break;
        default: break;
    }
}
