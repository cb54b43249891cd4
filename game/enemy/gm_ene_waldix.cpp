// The glass enemy: waiting unseen, the fade in, the shooter's shot and fade
// out, the dropper's fall, transformation and roll, and the glass drawing.
#include "game/enemy/gm_ene_waldix.h"

#include <cstdint>

#include "game/enemy/gm_ene_com.h"
#include "game/enemy/gm_ene_create.h"
#include "game/enemy/gm_ene_durax.h"
#include "game/include/gm_obj_flags.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gm_res_slot.h"
#include "game/stage/gm_deco.h"
#include "game/stage/gm_eff.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "game/system/object/gs_fx.h"

namespace {

// Drives an enemy through one of two chains of states, chosen by the type in its map record. Both
// start hidden in gmEneWaldixWait and share the fade in; the shooter then goes through Shoot, Shot
// and FadeOut and is marked dead, while the dropper goes through Fall and transform into Roll. The
// states hand counts on in timer and timer2, so each relies on the one before having set them.
// Until transform replaces the draw routine, gmEneWaldixDraw adds the glass set-up to the standard
// draw.
constexpr FX32 kFrame = GM_ENE_PIXEL;
constexpr int64_t kShooterReach = 96;
constexpr int64_t kDropperReach = 192;
constexpr FX32 kShooterFade = 30 * kFrame;
constexpr FX32 kDropperFade = 15 * kFrame;
constexpr FX32 kAfterShot = 30 * kFrame;
constexpr FX32 kFadeOut = 30 * kFrame;  // 122880
constexpr float kFirstAlpha = 0.1f;
constexpr int32_t kHalfTurnStep = 0x1000;
constexpr uint16_t kHalfTurn = 0x8000;
constexpr FX32 kRollSpeed = 2 * GM_ENE_PIXEL;
constexpr FX32 kShotSpeed = 2 * GM_ENE_PIXEL;
constexpr int32_t kSettleStep = 0x400;
constexpr FX32 kSettle = 4 * kFrame;
constexpr int kMotionTable = 64;
constexpr int kMatMotionTable = 16;

GM_ENE_WALDIX_WORK* waldixOf(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_ENE_WALDIX_WORK*>(obj);
}

// A work with no map record counts as a dropper.
bool isShooter(GM_OBJ_WORK* obj) {
    const GM_MAP_EVENT_REC* rec = waldixOf(obj)->kind.com.mapRec;
    return rec != nullptr && rec->type == GM_ENE_WALDIX_SHOOTER;
}

// The flag's sense changes with the phase: standing and shooting, set means facing right; in the
// roll, set means moving left.
bool flagSet(const GM_OBJ_WORK* obj) { return (obj->dispFlags & GM_DISP_MIRROR_X) != 0; }

void setAlpha(GM_OBJ_WORK* obj, float alpha) {
    if (obj->model != nullptr)
        obj->model->drawState.alpha = alpha;
}

// Multiplies the sum by half a pixel, so an odd sum keeps its half: -19 and 20 give 2048, half a
// pixel.
FX32 centre(int16_t a, int16_t b) { return (a + b) * (GM_ENE_PIXEL / 2); }

// Player left of the figure: motion A with the flag clear; else motion B
// with the flag set.
void facePlayer(GM_OBJ_WORK* obj) {
    const GM_OBJ_WORK* player = gmEnePlayer();
    if (player != nullptr && player->pos.x < obj->pos.x) {
        obj->dispFlags &= ~GM_DISP_MIRROR_X;
        objSetMotion(obj, GM_ENE_WALDIX_STAND_A);
    } else {
        obj->dispFlags |= GM_DISP_MIRROR_X;
        objSetMotion(obj, GM_ENE_WALDIX_STAND_B);
    }
    obj->dispFlags |= GM_DISP_LOOP;
}

// Each box's centre with its own axis: the figure's touch box and the
// player's third box, within the reach (pixels).
bool playerWithin(GM_OBJ_WORK* obj, int64_t reach) {
    GM_OBJ_WORK* player = gmEnePlayer();
    if (player == nullptr)
        return false;
    const GM_HIT_RECT& touch = waldixOf(obj)->kind.com.rectTouch;
    const GM_HIT_RECT& box = reinterpret_cast<GM_PLY_WORK*>(player)->rects[2];
    const int64_t dx = static_cast<int64_t>(player->pos.x) + centre(box.x0, box.x1) -
                       (static_cast<int64_t>(obj->pos.x) + centre(touch.x0, touch.x1));
    const int64_t dy = static_cast<int64_t>(player->pos.y) + centre(box.y0, box.y1) -
                       (static_cast<int64_t>(obj->pos.y) + centre(touch.y0, touch.y1));
    // 64 bits are needed: 192 pixels are 786432 in FX32, and the square of that is far beyond 32
    // bits.
    const int64_t r = reach * GM_ENE_PIXEL;
    return dx * dx + dy * dy <= r * r;
}

void appear(GM_OBJ_WORK* obj) {
    GM_ENE_WALDIX_WORK* w = waldixOf(obj);
    // The player may have moved since creation, so the facing is chosen anew; a dropper always
    // starts with the flag clear.
    obj->dispFlags &= ~GM_DISP_MIRROR_X;
    const GM_OBJ_WORK* player = gmEnePlayer();
    if (isShooter(obj) && player != nullptr && obj->pos.x < player->pos.x)
        obj->dispFlags |= GM_DISP_MIRROR_X;
    objSetMotionByFacing(obj, GM_ENE_WALDIX_STAND_B, GM_ENE_WALDIX_STAND_A);
    obj->dispFlags |= GM_DISP_LOOP;
    setAlpha(obj, kFirstAlpha);
    // The alpha shows only through the model's own draw state.
    obj->dispFlags |= GM_DISP_OWN_DRAW_STATE;
    w->timer = 0;
    obj->stateProc = gmEneWaldixFadeIn;
}

void drop(GM_OBJ_WORK* obj) {
    GM_ENE_WALDIX_WORK* w = waldixOf(obj);
    objBlendMotion(obj, GM_ENE_WALDIX_DROP);
    obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    // Everything but the mirror flag goes, the loop flag set by appear among it, since
    // gmEneWaldixFall waits for the drop motion to end.
    obj->dispFlags &= GM_DISP_MIRROR_X;
    obj->moveFlags |= GM_MOVE_GRAVITY;
    obj->moveFlags &= ~GM_MOVE_NO_TERRAIN;
    w->timer2 = 0;
    const GM_OBJ_WORK* player = gmEnePlayer();
    const bool rightOfPlayer = player != nullptr && obj->pos.x > player->pos.x;
    // Prepares a roll towards the player: no turn leads to a roll left, a half turn to a roll
    // right. With no player it turns.
    w->turnSpeed = rightOfPlayer ? 0 : kHalfTurnStep;
    obj->stateProc = gmEneWaldixFall;
}

// Swaps the glass model for the solid one and starts the roll. Motions are freed from the old
// model before it is replaced, and loaded again from the kind's slot afterwards, onto whichever
// model is then attached.
void transform(GM_OBJ_WORK* obj) {
    GM_ENE_WALDIX_WORK* w = waldixOf(obj);
    GM_OBJ_MODEL* model = obj->model;
    if (model != nullptr)
        objModelFreeMotions(model);
    if (const GM_OBJ_MODEL* solid = gmEneKindModel(GM_ENE_KIND_WALDIX, 1, 0)) {
        // The solid model is attached into the same w->kind.model storage, so data the object owns
        // must be freed, and the ownership flag cleared, before that.
        if (obj->objFlags & GM_OBJ_OWN_MODEL) {
            objModelFreeData(model);
            obj->objFlags &= ~GM_OBJ_OWN_MODEL;
        }
        objAttachModel(obj, &w->kind.model, solid);
    }
    setAlpha(obj, 1.0f);
    GM_RES_SLOT* motions = objResSlotAt(gmEneKindTable[GM_ENE_KIND_WALDIX].motionSlot);
    if (obj->model != nullptr && motions != nullptr && motions->data != nullptr)
        objModelLoadMotion(motions, obj->model, 0, 0, nullptr, 0, nullptr, kMotionTable,
                           kMatMotionTable);
    obj->moveFlags &= ~GM_MOVE_NO_TERRAIN;
    obj->dispFlags &= ~(GM_DISP_LOOP | GM_DISP_MOTION_END);
    obj->drawProc = objDrawStandard;
    obj->probeBox[0] = -4;
    obj->probeBox[1] = -4;
    obj->probeBox[2] = 4;
    obj->probeBox[3] = 4;
    objSetMotion(obj, GM_ENE_WALDIX_ROLL);
    obj->dispFlags |= GM_DISP_LOOP;
    // Angle 0 with no turn left means the player was on the left. A turn that is finished or still
    // under way means right; the y angle is then dropped, as the mirror flag and speed sign carry
    // the direction from here.
    if (obj->angle.y == 0 && w->turnSpeed == 0) {
        obj->dispFlags |= GM_DISP_MIRROR_X;
    } else {
        obj->angle.y = 0;
        obj->dispFlags &= ~GM_DISP_MIRROR_X;
    }
    obj->moveFlags |= GM_MOVE_GROUND_MOTION | GM_MOVE_NO_WALL_PROBE;
    obj->groundSpeed = flagSet(obj) ? -kRollSpeed : kRollSpeed;
    if (GM_OBJ_WORK* e = gmEffCreateEnemyEffect(GM_ENE_WALDIX_ROLL_ROW, obj)) {
        gmEffAddOffsetFacing(e, -38.0f, -11.0f, 0.0f);
        e->objFlags |= GM_OBJ_KEEP_HIDDEN;
    }
    obj->stateProc = gmEneWaldixRoll;
}

}  // namespace

GM_OBJ_WORK* gmEneWaldixCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_KIND_WORK* k =
        gmEneKindCreate(GM_ENE_KIND_WALDIX, record, x, y, sizeof(GM_ENE_WALDIX_WORK), 0);
    if (k == nullptr)
        return nullptr;
    GM_ENE_COM_WORK& com = k->com;
    GM_OBJ_WORK* obj = &com.obj;
    objHitRectSet2DActive(&com.rectAtk, -11, -24, 11, 0);
    objHitRectSet2DActive(&com.rectDef, -19, -32, 19, 0);
    objHitRectSet2D(&com.rectTouch, -19, -32, 19, 0);
    // Untouchable until it has faded in.
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    // gmEneWaldixDraw reads both: the flag switches the glass binding on, and the layer key says
    // where the view and the binding are pushed.
    k->model.layerKey = GM_ENE_WALDIX_LAYER;
    k->model.drawFlagsB |= GM_ENE_WALDIX_GLASS_FLAG;
    obj->drawProc = gmEneWaldixDraw;
    obj->pos.z = 0;
    obj->probeBox[0] = -4;
    obj->probeBox[1] = -8;
    obj->probeBox[2] = 4;
    obj->probeBox[3] = 0;
    obj->moveFlags &= ~GM_MOVE_NO_TERRAIN;
    obj->moveFlags &= ~GM_MOVE_GRAVITY;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    facePlayer(obj);
    obj->dispFlags |= GM_DISP_HIDDEN;
    if (record != nullptr && record->type == GM_ENE_WALDIX_SHOOTER)
        com.eneFlag |= GM_ENE_NO_HOMING_TARGET;
    obj->stateProc = gmEneWaldixWait;
    return obj;
}

void gmEneWaldixWait(GM_OBJ_WORK* obj) {
    if (!playerWithin(obj, isShooter(obj) ? kShooterReach : kDropperReach))
        return;
    obj->dispFlags &= ~GM_DISP_HIDDEN;
    appear(obj);
}

void gmEneWaldixFadeIn(GM_OBJ_WORK* obj) {
    GM_ENE_WALDIX_WORK* w = waldixOf(obj);
    const bool shooter = isShooter(obj);
    const FX32 length = shooter ? kShooterFade : kDropperFade;
    w->timer += gmObjSys.frameStep;
    if (w->timer < length) {
        // Climbs from 0.1 to 1.0: 15 frames into the shooter's 30 give 0.5 * 0.9 + 0.1 = 0.55. The
        // casts keep the division from truncating to 0.
        setAlpha(obj,
                 static_cast<float>(w->timer) / static_cast<float>(length) * 0.9f + kFirstAlpha);
        return;
    }
    setAlpha(obj, 1.0f);
    obj->dispFlags &= ~GM_DISP_OWN_DRAW_STATE;
    if (!shooter) {
        drop(obj);
        return;
    }
    objBlendMotionByFacing(obj, GM_ENE_WALDIX_SHOOT_B, GM_ENE_WALDIX_SHOOT_A);
    obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    obj->stateProc = gmEneWaldixShoot;
}

void gmEneWaldixShoot(GM_OBJ_WORK* obj) {
    if (!(obj->dispFlags & GM_DISP_MOTION_END))
        return;
    const bool set = flagSet(obj);
    gmEneDuraxShot(obj, -20 * GM_ENE_PIXEL, -12 * GM_ENE_PIXEL, 8 * GM_ENE_PIXEL,
                   -24 * GM_ENE_PIXEL, -12 * GM_ENE_PIXEL, set ? kShotSpeed : -kShotSpeed, 0,
                   static_cast<uint16_t>(set ? 0x4000 : -0x4000));
    gsSoundPlaySe(nullptr, "Sting");
    objBlendMotionByFacing(obj, GM_ENE_WALDIX_STAND_B, GM_ENE_WALDIX_STAND_A);
    obj->dispFlags |= GM_DISP_LOOP;
    waldixOf(obj)->timer = kAfterShot;
    obj->stateProc = gmEneWaldixShot;
}

void gmEneWaldixShot(GM_OBJ_WORK* obj) {
    GM_ENE_WALDIX_WORK* w = waldixOf(obj);
    w->timer = objTimerDown(w->timer);
    if (w->timer > 0)
        return;
    // gmEneWaldixFadeIn gave up the model's own draw state, so it is needed again before a falling
    // alpha can show.
    obj->dispFlags |= GM_DISP_OWN_DRAW_STATE;
    setAlpha(obj, 1.0f);
    w->timer = kFadeOut;
    obj->stateProc = gmEneWaldixFadeOut;
}

void gmEneWaldixFadeOut(GM_OBJ_WORK* obj) {
    GM_ENE_WALDIX_WORK* w = waldixOf(obj);
    w->timer -= gmObjSys.frameStep;
    if (w->timer > 0) {
        setAlpha(obj, static_cast<float>(w->timer) / static_cast<float>(kFadeOut));
        return;
    }
    // The alpha goes back to full, so the figure must be hidden in the same call or it would
    // flash.
    setAlpha(obj, 1.0f);
    // Released this frame with its record restored: it can appear again.
    obj->objFlags |= GM_OBJ_DEAD;
    obj->dispFlags |= GM_DISP_HIDDEN;
}

void gmEneWaldixFall(GM_OBJ_WORK* obj) {
    GM_ENE_WALDIX_WORK* w = waldixOf(obj);
    if (w->turnSpeed != 0) {
        // Computed in 32 bits and clamped at 0x8000: steps of 0x1000 take eight calls. The turn
        // does not hold up the landing below.
        const int32_t y = obj->angle.y + w->turnSpeed;
        if (y >= kHalfTurn) {
            obj->angle.y = kHalfTurn;
            w->turnSpeed = 0;
        } else {
            obj->angle.y = static_cast<uint16_t>(y);
        }
    }
    // timer2 at 0 means not landed yet. Landing needs both the end of the drop motion and ground
    // contact; one more frame then passes before transform.
    if (w->timer2 == 0) {
        if ((obj->dispFlags & GM_DISP_MOTION_END) && objGetMotionId(obj, 0) == GM_ENE_WALDIX_DROP &&
            (obj->moveFlags & GM_MOVE_ON_GROUND)) {
            w->timer2 = kFrame;
            if (GM_OBJ_WORK* e = gmEffCreateEnemyEffect(GM_ENE_WALDIX_LAND_ROW, obj))
                gmEffAddOffsetFacing(e, 0.0f, -16.0f, 16.0f);
        }
        return;
    }
    w->timer2 -= gmObjSys.frameStep;
    if (w->timer2 <= 0) {
        // gmEneWaldixRoll takes timer2 at 0 as not settling yet, so no remainder may be carried
        // over.
        w->timer2 = 0;
        transform(obj);
    }
}

void gmEneWaldixRoll(GM_OBJ_WORK* obj) {
    GM_ENE_WALDIX_WORK* w = waldixOf(obj);
    // Adding 0x2000 folds the range of 45 degrees either way into 0 to 0x4000: 0x2000 gives 0x4000
    // and keeps rolling, 0x2001 gives 0x4001 and leaves the ground.
    if (!w->airborne && static_cast<uint16_t>(obj->moveAngle + 0x2000) > 0x4000) {
        w->airborne = 1;
        obj->moveFlags &= ~GM_MOVE_GROUND_MOTION;
        obj->moveFlags |= GM_MOVE_ON_GROUND | GM_MOVE_NO_TERRAIN;
        obj->vel.x = obj->groundSpeed;
    }
    if (w->airborne && w->timer2 == 0) {
        // Brings the figure upright by 0x400 a call, then starts a four-frame wait; the return
        // leaves its countdown to the next call.
        obj->angle.z = objApproachAngle(obj->angle.z, 0, kSettleStep);
        if (obj->angle.z == 0)
            w->timer2 = kSettle;
        return;
    }
    if (w->timer2 > 0) {
        w->timer2 -= gmObjSys.frameStep;
        if (w->timer2 <= 0) {
            w->timer2 = 0;
            obj->moveFlags |= GM_MOVE_GROUND_MOTION;
            w->airborne = 0;
            // groundSpeed drives the figure again, so the speed lent to vel.x is taken back.
            obj->vel.x = 0;
        }
    }
}

void gmEneWaldixDraw(GM_OBJ_WORK* obj) {
    GM_OBJ_MODEL* model = obj->model;
    if (model != nullptr && (model->drawFlagsB & GM_ENE_WALDIX_GLASS_FLAG)) {
        const uint32_t layer = model->layerKey;
        objPushViewProjection(gmObjSys.camMode, objCameraGet(gmObjSys.camIndex), layer);
        // Only the copy's address reaches the draw thread.
        KY_RENDER_TARGET* copy = gmDecoGetSceneCopy(layer);
        // Pushed ahead of the model's draw so that the binding comes first on the layer. A null
        // copy is pushed too, and gmEneWaldixGlassSetup ignores it.
        objDrawPushCallback(sizeof copy, gmEneWaldixGlassSetup, &copy, layer);
        if (copy == nullptr) {
            // Without a copy the glass lookup would read an unbound sampler
            // (black): this frame's draw is the plain material's.
            model->drawFlagsB &= ~GM_ENE_WALDIX_GLASS_FLAG;
            objDrawStandard(obj);
            model->drawFlagsB |= GM_ENE_WALDIX_GLASS_FLAG;
            return;
        }
    }
    objDrawStandard(obj);
}

// args points to the pushed block, which itself holds a pointer, hence the two levels. The block
// is handed on whole, so its layout must suit gmDecoDistortSetup.
void gmEneWaldixGlassSetup(void* args) {
    KY_RENDER_TARGET* copy = args != nullptr ? *static_cast<KY_RENDER_TARGET**>(args) : nullptr;
    // A stage without a scene copy binds nothing: the figure draws plain.
    if (copy != nullptr)
        gmDecoDistortSetup(args);
}
