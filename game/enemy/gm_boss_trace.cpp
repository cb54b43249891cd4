// The live boss bodies as the play trace lists them: each body's record
// type, the life its spawner counts and the body's state.
#include "game/enemy/gm_boss.h"
#include "game/enemy/gm_boss1.h"
#include "game/enemy/gm_boss2.h"
#include "game/enemy/gm_boss3.h"
#include "game/enemy/gm_boss4.h"
#include "game/enemy/gm_boss_final.h"
#include "game/enemy/gm_boss_link.h"
#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_obj_flags.h"
#include "game/system/object/gm_object.h"

namespace {

// The life a spawner counts, or -1 when the spawner is gone.
template <typename SPAWNER>
int32_t lifeOf(const GM_OBJ_WORK* spawner) {
    // The liveness test comes before the work is read, since the pointer kept in the body may
    // outlast its spawner. The -1 keeps a lost spawner apart from one whose count has reached 0.
    if (!gmBossIsLive(spawner))
        return -1;
    return reinterpret_cast<const SPAWNER*>(spawner)->bossLife;
}

// The link is passed as a member pointer because the bodies don't agree on its name: boss 4 calls
// it spawnerObj, the others spawner.
template <typename BODY, typename SPAWNER>
GM_BOSS_BODY_STATUS statusOf(const GM_OBJ_WORK* obj, uint16_t type, GM_OBJ_WORK* BODY::*link) {
    const auto* body = reinterpret_cast<const BODY*>(obj);
    return {type, lifeOf<SPAWNER>(body->*link), body->state, obj->pos.x, obj->pos.y};
}

}  // namespace

// Fills `out` in object list order and stops once `max` entries are written, so later bodies are
// dropped. Returns the number written; entries past it are left untouched.
int gmBossLiveBodies(GM_BOSS_BODY_STATUS* out, int max) {
    int count = 0;
    for (const GM_OBJ_WORK* o = gmObjSys.head; o != nullptr && count < max; o = o->next) {
        if (o->category != GM_ENE_CLASS_ENEMY || (o->objFlags & GM_OBJ_DEAD))
            continue;
        const auto* com = reinterpret_cast<const GM_ENE_COM_WORK*>(o);
        // gmEneCreate also gives the enemy class to objects made without a record, so the record
        // must be tested before its type is read.
        if (com->mapRec == nullptr)
            continue;
        const uint16_t type = com->mapRec->type;
        // Each case must pair the record type with that boss's own work types, because statusOf
        // casts without a check. Other types take no entry.
        switch (type) {
            case GM_BOSS1_TYPE_BODY:
                out[count++] = statusOf<GM_BOSS1_BODY_WORK, GM_BOSS1_SPAWNER_WORK>(
                    o, type, &GM_BOSS1_BODY_WORK::spawner);
                break;
            case GM_BOSS2_TYPE_BODY:
                out[count++] = statusOf<GM_BOSS2_BODY_WORK, GM_BOSS2_SPAWNER_WORK>(
                    o, type, &GM_BOSS2_BODY_WORK::spawner);
                break;
            case GM_BOSS3_TYPE_BODY:
                out[count++] = statusOf<GM_BOSS3_BODY_WORK, GM_BOSS3_SPAWNER_WORK>(
                    o, type, &GM_BOSS3_BODY_WORK::spawner);
                break;
            case GM_BOSS4_TYPE_BODY:
                out[count++] = statusOf<GM_BOSS4_BODY_WORK, GM_BOSS4_SPAWNER_WORK>(
                    o, type, &GM_BOSS4_BODY_WORK::spawnerObj);
                break;
            case GM_BOSS_FINAL_TYPE_BODY:
                out[count++] = statusOf<GM_BOSS_FINAL_BODY_WORK, GM_BOSS_FINAL_SPAWNER_WORK>(
                    o, type, &GM_BOSS_FINAL_BODY_WORK::spawner);
                break;
            default: break;
        }
    }
    return count;
}

// Walks the list as gmBossLiveBodies does, but passes over hidden hands too and writes bare x, y
// pairs in FX32.
int gmBossLiveHands(FX32 (*out)[2], int max) {
    int count = 0;
    for (const GM_OBJ_WORK* o = gmObjSys.head; o != nullptr && count < max; o = o->next) {
        if (o->category != GM_ENE_CLASS_ENEMY || (o->objFlags & GM_OBJ_DEAD) ||
            (o->dispFlags & GM_DISP_HIDDEN))
            continue;
        const auto* com = reinterpret_cast<const GM_ENE_COM_WORK*>(o);
        if (com->mapRec == nullptr || com->mapRec->type != GM_BOSS_FINAL_TYPE_HAND)
            continue;
        out[count][0] = o->pos.x;
        out[count][1] = o->pos.y;
        ++count;
    }
    return count;
}
