// The floating patroller: the walker's patrol in the air, with a child
// effect.
#include "game/enemy/gm_ene_vosh.h"

#include "game/enemy/gm_ene_com.h"
#include "game/enemy/gm_ene_create.h"
#include "game/include/gm_obj_flags.h"
#include "game/stage/gm_eff.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"

namespace {

// Flies a patroller back and forth by two states that hand over to each other: gmEneVoshPatrolMain
// until gmEnePatrolStep reports a turn, then gmEneVoshTurn until the turn motion ends. Both take
// their numbers from gmEneVoshPatrol. A separate move routine runs beside them and keeps the
// pointer to the child effect up to date.
GM_ENE_VOSH_WORK* voshOf(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_ENE_VOSH_WORK*>(obj); }

void voshMove(GM_OBJ_WORK* obj) {
    gmEneMoveDefault(obj);
    GM_ENE_VOSH_WORK* w = voshOf(obj);
    // The effect can die before its owner, so the pointer is refreshed on each move and becomes
    // null then.
    w->effect = gmEneForgetDead(w->effect);
}

}  // namespace

const GM_ENE_PATROL gmEneVoshPatrol = {0x800, 0x66, 20 * GM_ENE_PIXEL, GM_ENE_VOSH_TURN_RIGHT,
                                       GM_ENE_VOSH_TURN_LEFT};

void gmEneVoshEffectOffset(GM_OBJ_WORK* effect) {
    if (effect->dispFlags & GM_DISP_NO_FACING)
        gmEffSetOffsetRaw(effect, -24.0f, 5.0f, 0.0f);
    else
        gmEffSetOffsetRaw(effect, 0.0f, 5.0f, -24.0f);
}

GM_OBJ_WORK* gmEneVoshCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_KIND_WORK* k = gmEneKindCreate(GM_ENE_KIND_VOSH, record, x, y, sizeof(GM_ENE_VOSH_WORK));
    if (k == nullptr)
        return nullptr;
    auto* w = reinterpret_cast<GM_ENE_VOSH_WORK*>(k);
    GM_ENE_COM_WORK& com = k->com;
    GM_OBJ_WORK* obj = &com.obj;
    w->accel = gmEneVoshPatrol.accel;
    w->brake = gmEneVoshPatrol.brake;
    objHitRectSet2DActive(&com.rectAtk, -8, -8, 8, 8);
    objHitRectSet2DActive(&com.rectDef, -16, -16, 16, 16);
    objHitRectSet2D(&com.rectTouch, -19, -16, 19, 16);
    obj->pos.z = 0;
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_GRAVITY) | GM_MOVE_NO_TERRAIN;
    obj->moveProc = voshMove;
    objSetMotionByFacing(obj, GM_ENE_VOSH_FLOAT_LEFT, GM_ENE_VOSH_FLOAT_RIGHT);
    obj->dispFlags |= GM_DISP_LOOP;
    // The mirror flag means leftward here, so the sign has to agree with the float motion picked
    // by the same flag above.
    obj->vel.x =
        (obj->dispFlags & GM_DISP_MIRROR_X) ? -gmEneVoshPatrol.speed : gmEneVoshPatrol.speed;
    w->effect = gmEffCreateEnemyEffect(GM_ENE_VOSH_EFFECT_ROW, obj);
    if (w->effect != nullptr)
        gmEneVoshEffectOffset(w->effect);
    obj->stateProc = gmEneVoshPatrolMain;
    return obj;
}

void gmEneVoshPatrolMain(GM_OBJ_WORK* obj) {
    if (!gmEnePatrolStep(obj, gmEneVoshPatrol))
        return;
    objBlendMotionByFacing(obj, GM_ENE_VOSH_TURN_LEFT, GM_ENE_VOSH_TURN_RIGHT);
    // The turn must play once: gmEneVoshTurn waits for the motion's end flag.
    obj->dispFlags &= ~GM_DISP_LOOP;
    obj->stateProc = gmEneVoshTurn;
}

void gmEneVoshTurn(GM_OBJ_WORK* obj) {
    // The step still runs during the turn; its result is ignored, as a turn is already under way.
    gmEnePatrolStep(obj, gmEneVoshPatrol);
    if (!(obj->dispFlags & GM_DISP_MOTION_END))
        return;
    gmEnePatrolTurned(obj, gmEneVoshPatrol, GM_ENE_VOSH_FLOAT_RIGHT, GM_ENE_VOSH_FLOAT_LEFT);
    obj->stateProc = gmEneVoshPatrolMain;
}
