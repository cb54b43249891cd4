// Whether a linked boss object may still be read.
#include "game/enemy/gm_boss_link.h"

#include "game/include/gm_obj_flags.h"
#include "game/include/gm_obj_work.h"
#include "game/system/object/gm_object.h"

int gmBossIsListed(const GM_OBJ_WORK* obj) {
    if (obj == nullptr)
        return 0;
    for (const GM_OBJ_WORK* o = gmObjSys.head; o != nullptr; o = o->next)
        if (o == obj)
            return 1;
    return 0;
}

int gmBossIsLive(const GM_OBJ_WORK* obj) {
    return gmBossIsListed(obj) && !(obj->objFlags & GM_OBJ_DEAD) ? 1 : 0;
}
