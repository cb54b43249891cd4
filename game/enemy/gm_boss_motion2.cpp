// A motion-table row applied to a boss's two animated objects.
#include "game/enemy/gm_boss_motion.h"

#include "game/include/gm_obj_flags.h"
#include "game/include/gm_obj_model.h"
#include "game/include/gm_obj_work.h"
#include "game/system/object/gm_obj_draw.h"

void gmBossApplyMotionPair(GM_OBJ_WORK* const animObj[2], const GM_BOSS_MOTION_REC column[2],
                           uint32_t skipMask) {
    for (int i = 0; i < 2; ++i) {
        GM_OBJ_WORK* o = animObj[i];
        // Bit i of skipMask stands for slot i: a mask of 2 leaves the second object alone, speed
        // and blend step included.
        if (o == nullptr || o->model == nullptr || (skipMask & (1u << i)))
            continue;
        const GM_BOSS_MOTION_REC& r = column[i];
        if (r.keep) {
            // A zero loop byte leaves the flag as it was; it does not clear it.
            if (r.loop)
                o->dispFlags |= GM_DISP_LOOP;
        } else {
            objChangeMotion(o, r.motion, r.loop, r.blend != 0);
        }
        o->model->curSpeed = r.speed;
        o->model->blendStep = r.blendStep;
    }
}
