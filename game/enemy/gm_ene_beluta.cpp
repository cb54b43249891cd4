// The ground walker: walks its patrol, blends into a turn near a bound and
// walks back once the turn has played.
#include "game/enemy/gm_ene_beluta.h"

#include "game/enemy/gm_ene_create.h"
#include "game/include/gm_obj_flags.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"

// Creation and both states read this one row, so the speed given at spawn matches the one the
// patrol step works with.
const GM_ENE_PATROL gmEneBelutaPatrol = {0x800, 0x66, 20 * GM_ENE_PIXEL, GM_ENE_BELUTA_TURN_RIGHT,
                                         GM_ENE_BELUTA_TURN_LEFT};

GM_OBJ_WORK* gmEneBelutaCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_KIND_WORK* k =
        gmEneKindCreate(GM_ENE_KIND_BELUTA, record, x, y, sizeof(GM_ENE_BELUTA_WORK));
    if (k == nullptr)
        return nullptr;
    auto* w = reinterpret_cast<GM_ENE_BELUTA_WORK*>(k);
    GM_ENE_COM_WORK& com = k->com;
    GM_OBJ_WORK* obj = &com.obj;
    w->accel = gmEneBelutaPatrol.accel;
    w->brake = gmEneBelutaPatrol.brake;
    // The boxes are in pixels relative to the object. The attack box, 22 by 24, lies inside the 38
    // by 32 defence box, so the walker can be struck from farther out than it strikes.
    objHitRectSet2DActive(&com.rectAtk, -11, -24, 11, 0);
    objHitRectSet2DActive(&com.rectDef, -19, -32, 19, 0);
    objHitRectSet2D(&com.rectTouch, -19, -32, 19, 0);
    obj->probeBox[0] = -4;
    obj->probeBox[1] = -8;
    obj->probeBox[2] = 4;
    obj->probeBox[3] = -2;
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_NO_TERRAIN) | GM_MOVE_GRAVITY;
    objSetMotionByFacing(obj, GM_ENE_BELUTA_WALK_LEFT, GM_ENE_BELUTA_WALK_RIGHT);
    obj->dispFlags |= GM_DISP_LOOP;
    // The starting velocity follows the same facing as the motion chosen above: mirrored means
    // negative x.
    obj->vel.x =
        (obj->dispFlags & GM_DISP_MIRROR_X) ? -gmEneBelutaPatrol.speed : gmEneBelutaPatrol.speed;
    obj->stateProc = gmEneBelutaWalk;
    return obj;
}

void gmEneBelutaWalk(GM_OBJ_WORK* obj) {
    if (!gmEnePatrolStep(obj, gmEneBelutaPatrol))
        return;
    objBlendMotionByFacing(obj, GM_ENE_BELUTA_TURN_LEFT, GM_ENE_BELUTA_TURN_RIGHT);
    // The turn must play once, because gmEneBelutaTurn waits for its end flag before it walks
    // again.
    obj->dispFlags &= ~GM_DISP_LOOP;
    obj->stateProc = gmEneBelutaTurn;
}

void gmEneBelutaTurn(GM_OBJ_WORK* obj) {
    // The step still runs during the turn, but its result is ignored since the turn has already
    // begun.
    gmEnePatrolStep(obj, gmEneBelutaPatrol);
    if (!(obj->dispFlags & GM_DISP_MOTION_END))
        return;
    // The right motion comes first here, while the ByFacing calls take the left one first.
    gmEnePatrolTurned(obj, gmEneBelutaPatrol, GM_ENE_BELUTA_WALK_RIGHT, GM_ENE_BELUTA_WALK_LEFT);
    obj->stateProc = gmEneBelutaWalk;
}
