#include "game/stage/gm_eff.h"

#include "game/system/object/gm_object.h"

// Until the effect tables come, an effect object is a bare object of the
// effect category that follows its parent and shows nothing.
namespace {

constexpr uint16_t kEffectCategory = 5;
constexpr uint16_t kEffectPriority = 0x1A00;

GM_OBJ_WORK* createBare(GM_OBJ_WORK* parent) {
    GM_OBJ_WORK* obj = objCreate(0, kEffectPriority, 0, sizeof(GM_OBJ_WORK));
    if (obj == nullptr)
        return nullptr;
    obj->category = kEffectCategory;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK | GM_OBJ_NO_HIT_RECTS;
    obj->moveProc = objMoveStep;
    if (parent != nullptr) {
        obj->parent = parent;
        obj->pos = parent->pos;
        obj->objFlags |= GM_OBJ_FOLLOW_PARENT;
    }
    return obj;
}

}  // namespace

GM_OBJ_WORK* gmEffCreate(int32_t, GM_OBJ_WORK* parent) { return createBare(parent); }
GM_OBJ_WORK* gmEffCreateBossEffect(int32_t, GM_OBJ_WORK* parent) { return createBare(parent); }
