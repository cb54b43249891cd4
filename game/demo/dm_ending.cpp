// The ending's objects. Until the objects themselves exist these stand in:
// the model set builds nothing and no object is made, so the staff roll
// shows its pages and closing scene without 3D models.
#include "game/demo/dm_ending.h"

#include "game/include/gm_obj_flags.h"
#include "game/include/gm_obj_work.h"

void dmEndingBuild() {}
void dmEndingFlush() {}

GM_OBJ_WORK* dmEndingBurstCreate(int32_t, int32_t) { return nullptr; }
GM_OBJ_WORK* dmEndingFigureCreate() { return nullptr; }
GM_OBJ_WORK* dmEndingCarriedCreate(GM_OBJ_WORK*) { return nullptr; }
GM_OBJ_WORK* dmEndingVisitorCreate() { return nullptr; }

void dmEndingBurstTrigger(GM_OBJ_WORK*) {}
uint32_t* dmEndingFigureMode(GM_OBJ_WORK*) { return nullptr; }
int dmEndingVisitorIsGone(const GM_OBJ_WORK*) { return 0; }
void dmEndingVisitorClearGone(GM_OBJ_WORK*) {}

void dmEndingRemove(GM_OBJ_WORK* obj) {
    if (obj == nullptr)
        return;
    obj->objFlags |= GM_OBJ_KILL;
    obj->drawProc = nullptr;
}
