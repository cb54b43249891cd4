// Whether a linked boss object may still be read, and a spawner's children.
#include "game/enemy/gm_boss_link.h"

#include "game/include/gm_obj_flags.h"
#include "game/include/gm_obj_work.h"
#include "game/stage/gm_evt.h"
#include "game/system/object/gm_object.h"

// Only addresses are compared, so the pointer may name an object that is already freed.
int gmBossIsListed(const GM_OBJ_WORK* obj) {
    if (obj == nullptr)
        return 0;
    for (const GM_OBJ_WORK* o = gmObjSys.head; o != nullptr; o = o->next)
        if (o == obj)
            return 1;
    return 0;
}

int gmBossIsLive(const GM_OBJ_WORK* obj) {
    // The list test must come first: objFlags is read only once the object is known to be in the
    // list.
    return gmBossIsListed(obj) && !(obj->objFlags & GM_OBJ_DEAD) ? 1 : 0;
}

GM_OBJ_WORK* gmBossSpawnChild(GM_OBJ_WORK* spawner, int32_t* childCount, uint16_t type) {
    GM_OBJ_WORK* child = gmEvtSpawnByType(type, spawner->pos.x, spawner->pos.y, 0, 0, 0, 0, 0, 0);
    if (child != nullptr)
        *childCount += 1;
    return child;
}
