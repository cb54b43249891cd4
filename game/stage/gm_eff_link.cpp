// Effect objects: the link an owner keeps to an effect it made, cleared by
// the effect's release so that the link never outlives the effect.
#include "game/include/gm_eff_obj.h"
#include "game/stage/gm_eff.h"

namespace {

int clearOwnerLink(GM_OBJ_WORK* obj) {
    GM_EFF_OBJ* eff = reinterpret_cast<GM_EFF_OBJ*>(obj);
    if (eff->ownerLink != nullptr && *eff->ownerLink == obj)
        *eff->ownerLink = nullptr;
    eff->ownerLink = nullptr;
    return 0;
}

}  // namespace

void gmEffSetOwnerLink(GM_OBJ_WORK* obj, GM_OBJ_WORK** link) {
    if (obj == nullptr)
        return;
    reinterpret_cast<GM_EFF_OBJ*>(obj)->ownerLink = link;
    obj->releaseProc = link != nullptr ? clearOwnerLink : nullptr;
}
