// Object drawing on the game thread: the view, callback and matrix
// commands, the 2D step and effect drawing.
#include <cstddef>
#include <cstring>
#include <optional>

#include "game/include/gm_obj_camera.h"
#include "game/include/gm_obj_effect.h"
#include "game/include/gm_obj_flags.h"
#include "game/include/gm_obj_sprite.h"
#include "game/include/gm_obj_work.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_draw_cmd.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/morwell/source/library/ky_particle.h"
#include "library/zu/zu_light.h"
#include "library/zu/zu_prim.h"

namespace {

// Has to equal the kyAnim2DLayerKey that objDrawEnvInit sets, because objFlush2D records the 2D
// camera here and the sprites must follow it on the same layer. The initial layer plan holds layer
// 0 alone, so the plan needs an entry for 6 before these commands are played.
constexpr uint32_t kLayer2D = 6;
// A full turn is 65536 steps, so this is just under 45 degrees (8191 * 360 / 65536 = 44.99).
constexpr ANGLE16 kDefaultFov = 8191;
constexpr float kNear = 1.0f;
constexpr float kFar = 60000.0f;

// The window size decides when both sides are positive, which also keeps a zero height out of the
// division; 1280 x 720 gives 1.78. Otherwise the canvas aspect serves, and 16:9 when that is not
// positive either.
float windowAspect() {
    if (kyCanvas.windowWidth > 0.0f && kyCanvas.windowHeight > 0.0f)
        return kyCanvas.windowWidth / kyCanvas.windowHeight;
    return kyCanvas.aspect > 0.0f ? kyCanvas.aspect : 16.0f / 9.0f;
}

// The view of the default camera: from (0, 0, 50) toward the origin, y up.
void defaultView(ZUS_MATRIX* view) {
    ZUS_CAMERA camera{};
    // effectView repeats this point as the eye of an effect without a camera, so the two must
    // change together.
    camera.eye = ZUS_VECTOR{0.0f, 0.0f, 50.0f};
    camera.target = ZUS_VECTOR{0.0f, 0.0f, 0.0f};
    camera.up = ZUS_VECTOR{0.0f, 1.0f, 0.0f};
    zuMakeTargetUpVectorViewMatrix(view, &camera);
}

void set2DCamera(void*) { kyAnim2DSetCamera(); }

void popMatrix(void*) { kyMatrixPop(); }

void mulMatrix(void* args) {
    const auto* m = static_cast<const ZUS_MATRIX*>(args);
    kyMatrixPush(nullptr);
    ZUS_MATRIX* top = kyMatrixGetTop();
    zuMultiplyMatrix(top, top, m);
    ZUS_MATRIX modelView;
    // The view is read when the command plays, not when it is recorded, so the view command has to
    // come earlier on the layer; effectView records the two in that order.
    zuMultiplyMatrix(&modelView, &kyViewMatrix, top);
    zuSetPrim3DMatrix(&modelView);
}

ZUS_QUATERNION axisTurn(bool aboutZ, ANGLE16 angle) {
    ZUS_QUATERNION q;
    zuMakeAxisRotateQuaternion(&q, 0.0f, aboutZ ? 0.0f : 1.0f, aboutZ ? 1.0f : 0.0f, angle);
    return q;
}

ZUS_MATRIX quaternionMatrix(const ZUS_QUATERNION& q) {
    ZUS_MATRIX m;
    zuMakeQuaternionMatrix(&m, &q);
    return m;
}

// The colour bytes of a live particle of a built-in kind (0-4), or null.
uint8_t* particleColour(KY_EFFECT_PARTICLE* p, int kind) {
    switch (kind) {
        case 0: return p->billboard.color;
        case 1: return p->rotating.color;
        case 2: return p->streak.color;
        case 3: return p->quad.color;
        case 4: return p->model.color;
        default: return nullptr;
    }
}

// Multiplies every live particle's colour by the effect's override colour for
// one draw, and puts the colours back after it. The update writes the colours
// anew each frame, but a held or motionless effect is not updated, so the
// draw must leave them as it found them. One tint at a time, on the game
// thread; every particle of the pool fits the store (a streak keeps two
// colours).
class ParticleTint {
public:
    ParticleTint(KY_EFFECT* inst, const float colour[4]) : inst_(inst) {
        size_t at = 0;
        walk([&](uint8_t* c) {
            // The bytes are saved before scaling because the result cannot be turned back: 200 *
            // 1.5 = 300 is stored as 255, and fractions are cut off.
            std::memcpy(saved_ + at, c, 4);
            at += 4;
            for (int i = 0; i < 4; ++i) {
                const float v = c[i] * colour[i];
                c[i] = static_cast<uint8_t>(v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v);
            }
        });
    }
    ~ParticleTint() {
        size_t at = 0;
        // The store holds bare bytes without their owners, so this walk must meet the same
        // particles in the same order as the constructor's. No update may run and no particle may
        // come or go while a tint lives.
        walk([&](uint8_t* c) {
            std::memcpy(c, saved_ + at, 4);
            at += 4;
        });
    }
    ParticleTint(const ParticleTint&) = delete;
    ParticleTint& operator=(const ParticleTint&) = delete;

private:
    // f with each particle's colour bytes, at most as many as the store holds.
    template <class F>
    void walk(F f) {
        size_t count = 0;
        for (KY_EFFECT_LINK* link = inst_->firstLink; link != nullptr; link = link->next) {
            KY_EFFECT_ELEMENT* e = link->element;
            if (kyEffectNodeClass(e->node) != KY_EFFECT_CLASS_PARTICLE)
                continue;
            const int kind = kyEffectNodeKind(e->node);
            // The active list is a ring through the element's own head node: the walk ends on
            // coming back to it, and an empty list ends at once.
            for (KY_EFFECT_LIST_NODE* n = e->active.next; n != &e->active; n = n->next) {
                KY_EFFECT_PARTICLE* p = kyEffectParticleOf(n);
                // A streak yields two colours and the other built-in kinds one; a kind that
                // particleColour does not know yields two nulls and stays untinted.
                uint8_t* colours[2] = {particleColour(p, kind),
                                       kind == 2 ? p->streak.headColor : nullptr};
                for (uint8_t* c : colours) {
                    // Both walks stop at the same count, so a colour beyond the store is neither
                    // changed nor restored.
                    if (c != nullptr && count < kStoreColours) {
                        f(c);
                        ++count;
                    }
                }
            }
        }
    }

    static constexpr size_t kStoreColours = 2 * KY_EFFECT_MAX_PARTICLES;
    // Shared by all tints: a second one alive at the same time would overwrite the bytes the first
    // has to put back.
    static uint8_t saved_[4 * kStoreColours];
    KY_EFFECT* inst_;
};
uint8_t ParticleTint::saved_[4 * ParticleTint::kStoreColours];

// The view command for the effect's camera, the particles' eye, and the
// effect's matrix on its layer.
void effectView(const GM_OBJ_EFFECT* e, const ZUS_MATRIX& matrix) {
    OBJ_CAMERA_WORK* camera = e->camIndex >= 0 ? objCameraGet(e->camIndex) : nullptr;
    objPushViewProjection(e->camMode, camera, e->layerKey);
    const ZUS_VECTOR eye = camera != nullptr ? camera->pos : ZUS_VECTOR{0.0f, 0.0f, 50.0f};
    // The particles are drawn under the effect's matrix, so its translation is taken off the eye:
    // an eye at z 50 and a matrix at z 10 give 40. The matrix's turn and scale do not enter.
    const ZUS_VECTOR at = {eye.x - matrix._41, eye.y - matrix._42, eye.z - matrix._43};
    kyEffectSetEyePosition(&at);
    objPushMatrixMul(e->layerKey, &matrix);
}

}  // namespace

// ---- view and projection ----

void objPushViewProjection(int mode, OBJ_CAMERA_WORK* camera, uint32_t layerKey) {
    auto* p = static_cast<GM_OBJ_VIEW_CMD*>(kyDrawAlloc(sizeof(GM_OBJ_VIEW_CMD)));
    // Without room for the payload nothing is recorded and the particle system keeps the view it
    // had.
    if (p == nullptr)
        return;
    p->mode = mode;
    if (camera != nullptr) {
        // The matrices are copied by value, so a camera that moves later on the game thread does
        // not alter a command already recorded.
        p->projection = mode == 1 ? camera->ortho : camera->perspective;
        p->view = camera->view;
    } else {
        const float aspect = windowAspect();
        if (mode == 1) {
            // Half the height of the view box. A screenH of 720 gives h = 28.125, and an aspect of
            // 16:9 then gives w = 50: a box of 100 by 56.25 units centred on the view axis.
            const float h = gmObjSys.screenH * 0.078125f * 0.5f;
            const float w = aspect * h;
            zuMakeOrthoMatrix(&p->projection, -w, w, -h, h, kNear, kFar);
        } else {
            zuMakePerspectiveMatrix(&p->projection, kDefaultFov, aspect, kNear, kFar);
        }
        defaultView(&p->view);
    }
    kyEffectSetViewMatrix(&p->view);
    kyDrawPushCommand(layerKey, GM_CMD_VIEW_PROJECTION, p);
}

void objPushViewForCamera(int mode, uint32_t layerKey, int cameraIndex) {
    objPushViewProjection(mode, cameraIndex >= 0 ? objCameraGet(cameraIndex) : nullptr, layerKey);
}

void objPushViewForCameraOwnLayer(int mode, int cameraIndex) {
    OBJ_CAMERA_WORK* camera = cameraIndex >= 0 ? objCameraGet(cameraIndex) : nullptr;
    // The layer comes from the camera record, so without a camera the default view goes to layer
    // 0.
    objPushViewProjection(mode, camera,
                          camera != nullptr ? static_cast<uint32_t>(camera->drawPass) : 0);
}

// ---- callbacks and matrices ----

void* objDrawPushCallback(uint32_t size, GM_OBJ_CALL_PROC routine, const void* args,
                          uint32_t layerKey) {
    // A null block counts as size 0 whatever the caller passed. A routine recorded that way must
    // not read its argument, as popMatrix and set2DCamera do not.
    const uint32_t copied = args != nullptr ? size : 0;
    // The size runs from the offset of args, not from sizeof, because args is declared with one
    // element but stands for as many bytes as are copied.
    auto* p = static_cast<GM_OBJ_CALL_CMD*>(
        kyDrawAlloc(static_cast<uint32_t>(offsetof(GM_OBJ_CALL_CMD, args)) + copied));
    if (p == nullptr)
        return nullptr;
    p->routine = routine;
    if (copied != 0)
        std::memcpy(p->args, args, copied);
    kyDrawPushCommand(layerKey, GM_CMD_CALL, p);
    // Null also comes back for a command recorded without a block, so it does not by itself mean
    // failure.
    return copied != 0 ? p->args : nullptr;
}

void objPushMatrixPop(uint32_t layerKey) { objDrawPushCallback(0, popMatrix, nullptr, layerKey); }

// Leaves one more matrix on the draw thread's stack, so each call needs a later objPushMatrixPop
// on the same layer. The local copy may go out of scope on return, since the command keeps its
// own.
void objPushMatrixMul(uint32_t layerKey, const ZUS_MATRIX* matrix) {
    ZUS_MATRIX m;
    if (matrix != nullptr)
        m = *matrix;
    else
        zuMakeUnitMatrix(&m);
    objDrawPushCallback(sizeof(m), mulMatrix, &m, layerKey);
}

void objFlush2D() {
    // The camera is recorded before the flush so that it precedes the sprites on the layer. The
    // list is cleared last; otherwise this frame's sprites would still be queued in the next one.
    objDrawPushCallback(0, set2DCamera, nullptr, kLayer2D);
    kyAnim2DSortDrawList();
    kyAnim2DFlush();
    kyAnim2DClearDrawList();
}

// ---- sprites ----

void objDrawSprite(const GM_OBJ_ANGLE* rot, const GM_OBJ_VEC* pos, GM_OBJ_SPRITE* sprite,
                   const GM_OBJ_VEC* scale, uint32_t* dispFlags) {
    const uint32_t d = dispFlags != nullptr ? *dispFlags : 0;
    if (dispFlags != nullptr && !(d & GM_DISP_HOLD))
        *dispFlags &= ~GM_DISP_MOTION_END;
    kyAnim2DTexList = sprite->texList;
    // The sprite's compose entry, when the stack has room for it.
    const int depth = kyAnim2DComposeDepth();
    KY_ANIM2D_COMPOSE* entry = kyAnim2DComposePush();
    // An unchanged depth means the push found no room. The entry is then left unwritten and the
    // pop below is skipped, as it would remove an entry that belongs to an outer caller.
    const bool pushed = kyAnim2DComposeDepth() > depth;
    if (pushed) {
        const bool placed = pos != nullptr && !(d & GM_DISP_NO_POSITION);
        // Fixed point with 4096 as 1.0, so 6144 becomes 1.5. Unlike objDrawEffect, y keeps its
        // sign here.
        entry->x = placed ? pos->x / 4096.0f : 0.0f;
        entry->y = placed ? pos->y / 4096.0f : 0.0f;
        entry->z = placed ? pos->z / 4096.0f : 0.0f;
        entry->colorMultiply = static_cast<uint32_t>(sprite->word0);
        entry->colorAdd = static_cast<uint32_t>(sprite->word1);
        entry->positionScaleX = 1.0f;
        entry->positionScaleY = 1.0f;
        const bool scaled = scale != nullptr && !(d & GM_DISP_NO_OWN_SCALE);
        entry->sizeScaleX = scaled ? scale->x / 4096.0f : 1.0f;
        entry->sizeScaleY = scaled ? scale->y / 4096.0f : 1.0f;
        // The factor is 360 / 65536, from angle steps to degrees: 16384 becomes 90.
        entry->rotation = rot != nullptr && !(d & GM_DISP_NO_ROTATION)
                              ? static_cast<float>(rot->z) * 0.0054931640625f
                              : 0.0f;
    }
    uint32_t bits = 0;
    KY_ANIM2D_NODE* anim = sprite->anim;
    if (anim != nullptr && !(d & GM_DISP_NO_MOTION)) {
        // A difference means that sprite->time was written from outside or reset by the loop
        // below: the animation jumps there and does not step in this call. Otherwise it advances
        // by the frame step, 4096 being one whole frame, and the record takes over the new time.
        if (sprite->time != anim->time) {
            kyAnim2DSetTime(anim, sprite->time);
            kyAnim2DAdvance(anim, 0.0f);
        } else {
            kyAnim2DAdvance(anim, gmObjSys.frameStep / 4096.0f * sprite->timeScale);
            sprite->time = anim->time;
        }
        if (kyAnim2DIsEnd(anim)) {
            bits |= GM_DISP_MOTION_END;
            // A looping sprite starts again on the next frame.
            if (d & GM_DISP_LOOP)
                sprite->time = 0.0f;
        }
    }
    // A hidden sprite has still been stepped above; it is just not queued. Queueing happens before
    // the pop, while the sprite's compose entry is on the stack.
    if (anim != nullptr && !(d & GM_DISP_HIDDEN))
        kyAnim2DQueueTree(anim);
    if (pushed)
        kyAnim2DComposePop();
    if (dispFlags != nullptr)
        *dispFlags |= bits;
}

// ---- effects ----

void objEffectStop(GM_OBJ_WORK* obj) {
    // The record keeps its instance pointer; objDrawEffect drops it once an update leaves no
    // elements.
    if (obj->effect != nullptr && obj->effect->inst != nullptr)
        kyEffectStop(obj->effect->inst);
}

void objEffectDrawInst(KY_EFFECT* inst, ZUS_TEXLIST* texList, uint32_t layerKey) {
    kyEffectDraw(inst, texList, layerKey);
}

void objDrawEffect(const GM_OBJ_ANGLE* rot, const GM_OBJ_VEC* scale, GM_OBJ_EFFECT* e,
                   const GM_OBJ_VEC* pos, uint32_t* dispFlags) {
    // Leaving before the flags are touched keeps the GM_DISP_MOTION_END set in the call where the
    // instance ran out.
    if (e->inst == nullptr)
        return;
    const uint32_t d = dispFlags != nullptr ? *dispFlags : 0;
    if (dispFlags != nullptr && !(d & GM_DISP_HOLD))
        *dispFlags &= ~GM_DISP_MOTION_END;
    const bool raw = (d & GM_DISP_RAW_AXES) != 0;
    const bool aboutZ = (e->flags & GM_EFFECT_FACING_Z) != 0;

    ZUS_QUATERNION base;
    zuMakeRotateXYZQuaternion(&base, e->rot[0], e->rot[1], e->rot[2]);
    ZUS_QUATERNION facing;
    zuMakeUnitQuaternion(&facing);
    // The two facings lie exactly half a turn apart (0xBFFF - 0x3FFF = 0x8000), a quarter turn to
    // either side about y or z.
    if (!(d & GM_DISP_NO_FACING))
        facing = axisTurn(aboutZ, (d & GM_DISP_MIRROR_X) ? 0xBFFF : 0x3FFF);
    ZUS_QUATERNION object;
    zuMakeUnitQuaternion(&object);
    if (rot != nullptr && !(d & GM_DISP_NO_ROTATION)) {
        // Unless the axes are raw, y changes sign on the way from object to drawing space: a y of
        // 8192 becomes -2.0. Flipping y reverses turns about x and z but not about y, so those two
        // angles are negated as well.
        const ANGLE16 x = raw ? rot->x : static_cast<ANGLE16>(-rot->x);
        const ANGLE16 z = raw ? rot->z : static_cast<ANGLE16>(-rot->z);
        zuMakeRotateXYZQuaternion(&object, x, rot->y, z);
        if (e->flags & GM_EFFECT_EXTRA_ROT)
            zuMultiplyQuaternion(&object, &object, &e->quat);
    }

    ZUS_VECTOR4 p = {0.0f, 0.0f, 0.0f, 1.0f};
    if (pos != nullptr)
        p = ZUS_VECTOR4{pos->x / 4096.0f, (raw ? pos->y : -pos->y) / 4096.0f, pos->z / 4096.0f,
                        1.0f};
    const bool ownScale = scale != nullptr && !(d & GM_DISP_NO_OWN_SCALE);
    ZUS_MATRIX scaleMatrix;
    zuMakeUnitMatrix(&scaleMatrix);
    // Reset on each draw, so a scale from an earlier call does not linger. With
    // GM_EFFECT_SCALE_XYZ the three factors go to the matrix; without it the x factor alone scales
    // the whole instance.
    e->inst->scale = 1.0f;
    if (e->flags & GM_EFFECT_SCALE_XYZ) {
        if (ownScale)
            zuMakeScaleMatrix(&scaleMatrix, scale->x / 4096.0f, scale->y / 4096.0f,
                              scale->z / 4096.0f);
    } else if (ownScale) {
        e->inst->scale = scale->x / 4096.0f;
    }

    ZUS_MATRIX matrix;
    // In object space the instance itself carries the rotation, with the offset turned to match.
    // Otherwise the rotation, scale and offset go into the matrix and the instance gets the bare
    // position.
    if (e->flags & GM_EFFECT_OBJECT_SPACE) {
        ZUS_QUATERNION q;
        zuMultiplyQuaternion(&q, &object, &facing);
        zuMultiplyQuaternion(&q, &q, &base);
        const ZUS_MATRIX turn = quaternionMatrix(q);
        ZUS_VECTOR offset;
        zuTransformDirection(&offset, &turn, &e->offset);
        kyEffectSetRotation(e->inst, &q, (e->flags & GM_EFFECT_TURN_RUNNING) ? 1 : 0);
        if (e->flags & GM_EFFECT_BY_MATRIX) {
            ZUS_MATRIX place;
            // Here the matrix carries the object's position and the instance just the turned
            // offset. Putting the position in both would move the effect twice.
            zuMakeTranslateMatrix(&place, p.x, p.y, p.z);
            zuMultiplyMatrix(&matrix, &place, &scaleMatrix);
            const ZUS_VECTOR4 at = {offset.x, offset.y, offset.z, 1.0f};
            kyEffectSetPosition(e->inst, &at);
        } else {
            zuMakeUnitMatrix(&matrix);
            const ZUS_VECTOR4 at = {p.x + offset.x, p.y + offset.y, p.z + offset.z, 1.0f};
            kyEffectSetPosition(e->inst, &at);
        }
    } else {
        ZUS_QUATERNION q;
        zuMultiplyQuaternion(&q, &facing, &object);
        // Row vectors: the rotation applies first, then the scale, the
        // offset and the base rotation.
        matrix = quaternionMatrix(q);
        zuMultiplyMatrix(&matrix, &scaleMatrix, &matrix);
        ZUS_MATRIX offset;
        zuMakeTranslateMatrix(&offset, e->offset.x, e->offset.y, e->offset.z);
        zuMultiplyMatrix(&matrix, &offset, &matrix);
        const ZUS_MATRIX baseTurn = quaternionMatrix(base);
        zuMultiplyMatrix(&matrix, &baseTurn, &matrix);
        kyEffectSetPosition(e->inst, &p);
    }

    // Pushes one matrix, which the pop at the end takes off even when the effect is hidden or has
    // just run out.
    effectView(e, matrix);
    if (!(d & GM_DISP_NO_MOTION)) {
        // The time scale is shared by all effects, so it is put back after this update. A held
        // effect is still updated, with factor 0; a frameStep of 2048 and a timeScale of 1 give
        // 0.5.
        const float saved = kyEffectGetTimeScale();
        const float factor =
            (d & GM_DISP_HOLD) ? 0.0f : gmObjSys.frameStep / 4096.0f * e->timeScale;
        kyEffectSetTimeScale(factor, 60);
        kyEffectUpdate(e->inst);
        kyEffectSetTimeScale(saved, 60);
        // With the pointer gone the drawing below is skipped, and later calls return at the top.
        if (e->inst->elementCount <= 0) {
            e->inst = nullptr;
            if (dispFlags != nullptr)
                *dispFlags |= GM_DISP_MOTION_END;
        }
    }
    if (e->inst != nullptr && !(d & GM_DISP_HIDDEN)) {
        // Made after the update, which writes the colours anew, and alive until the block ends, so
        // it covers both draws.
        std::optional<ParticleTint> tint;
        if (e->flags & GM_EFFECT_COLOUR_OVERRIDE)
            tint.emplace(e->inst, e->overrideColour);
        kyEffectDraw(e->inst, e->texList, e->layerKey);
        if (e->flags & GM_EFFECT_DRAW_TWICE) {
            // The first matrix comes off before effectView pushes the second, which leaves one for
            // the final pop.
            objPushMatrixPop(e->layerKey);
            ZUS_MATRIX second;
            // The second offset runs along the matrix's own axes, so it turns and scales with the
            // effect.
            zuTranslateMatrix(&second, &matrix, e->offset2.x, e->offset2.y, e->offset2.z);
            effectView(e, second);
            kyEffectDraw(e->inst, e->texList, e->layerKey);
        }
    }
    objPushMatrixPop(e->layerKey);
}
