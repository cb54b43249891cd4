// Object drawing on the game thread: the standard draw routine, the object
// transform, model commands and motion stepping.
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_draw_cmd.h"

#include <cstdio>
#include <cstring>

#include "game/include/gm_obj_effect.h"
#include "game/include/gm_obj_flags.h"
#include "game/include/gm_obj_work.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gs_fx.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/zu/zu_object.h"

namespace {

// The only display flags that drawing a model writes back to the object; the others are read only.
constexpr uint32_t kEndBits = GM_DISP_MOTION_END | GM_DISP_MAT_MOTION_END;

// Motion frames to advance per draw at speed 1: a frameStep of 4096 gives 1.0, 2048 gives 0.5.
float frameUnit() { return static_cast<float>(gmObjSys.frameStep) / 4096.0f; }

// v x s in fixed point, leaving values whose scale is 1 as they are.
FX32 scaled(FX32 v, FX32 s) { return s == 4096 ? v : gsFxMul(v, s); }

bool hasMotions(const KY_MOTION_INST* inst) {
    for (const KY_MOTION_BANK& bank : inst->banks) {
        if (bank.count > 0)
            return true;
    }
    return false;
}

// Both parts are needed for a material command: the work copy and a selected material motion.
// objDrawModel steps the material on the copy alone.
bool hasMaterialMotion(const KY_MOTION_INST* inst) {
    return inst->materialCopy != nullptr && kyMotionGetMaterial(inst) != nullptr;
}

// Reports a motion whose length would keep a frame loop from ending, once
// for each motion in a row.
void reportBadLength(const char* what, int32_t motion, float length) {
    // One memory for all models and both step functions, so two refused motions that alternate are
    // each reported every time.
    static int32_t lastReported = -1;
    if (motion == lastReported)
        return;
    lastReported = motion;
    std::fprintf(stderr, "%s: motion 0x%08X of length %g is refused; it stays at its start\n", what,
                 static_cast<uint32_t>(motion), static_cast<double>(length));
}

// Wraps or clamps a frame to a motion of length L; true when it ended or
// wrapped. A length of 0 or below, or one that cannot wrap the frame in a
// bounded number of steps, puts the frame back to the motion's start.
bool wrapFrame(float* frame, float length, bool loop, bool* refused) {
    *refused = !(length > 0.0f) || (loop && *frame >= length &&
                                    (*frame - length == *frame || *frame / length > 65536.0f));
    // The test is written as !(length > 0) so that a NaN length is refused too. The looping tests
    // catch a length too small to change the frame when subtracted, and a frame more than 65536
    // lengths away, either of which would stall the loop below.
    if (*refused) {
        *frame = 0.0f;
        return false;
    }
    if (!loop) {
        // The last frame of a motion that does not loop is length - 1: with length 30 it rests at
        // 29, and each further call returns true again.
        if (*frame >= length - 1.0f) {
            *frame = length - 1.0f;
            return true;
        }
        return false;
    }
    if (*frame < length)
        return false;
    // Subtracting keeps the overshoot, so a loop does not lose time: with length 30, frame 61.5
    // becomes 1.5.
    while (*frame >= length)
        *frame -= length;
    return true;
}

// wrapFrame with the line for a refused motion (when it is worth one).
bool stepWrap(const char* who, float* frame, float length, bool loop, int32_t motion, bool report) {
    bool refused = false;
    const bool ended = wrapFrame(frame, length, loop, &refused);
    if (refused && report)
        reportBadLength(who, motion, length);
    return ended;
}

// The model's own frames count from 0, whatever the motion's range. For a range of 10 to 40 this
// gives length 30 and start 10; the callers add the start back before they set a frame, so frame 5
// is set as 15.
float motionLength(const KY_MOTION_INST* inst, int32_t id, float* start) {
    float end = 0.0f;
    kyMotionGetFrameRange(inst, id, start, &end);
    return end - *start;
}

// The payload of a model command with room for a pose of nodes and a
// material work copy of matBytes.
GM_OBJ_MODEL_CMD* newModelCmd(const GM_OBJ_MODEL* m, const KY_RENDER_STATE* drawState, int nodes,
                              int matBytes) {
    // Command, pose and material copy share one block. Rounding the first two sizes up to 16 keeps
    // each following part at a multiple of 16 from the block's start: 100 bytes take 112.
    const uint32_t head = (sizeof(GM_OBJ_MODEL_CMD) + 15) & ~15u;
    const uint32_t pose = static_cast<uint32_t>(nodes) * sizeof(ZUS_NODE_TRANSFORM);
    const uint32_t poseRoom = (pose + 15) & ~15u;
    auto* block =
        static_cast<unsigned char*>(kyDrawAlloc(head + poseRoom + static_cast<uint32_t>(matBytes)));
    if (block == nullptr)
        return nullptr;
    auto* cmd = reinterpret_cast<GM_OBJ_MODEL_CMD*>(block);
    std::memset(cmd, 0, sizeof(*cmd));
    cmd->object = m->zuObj;
    // Copied by value, since objDrawModel pops its matrix as soon as the command is pushed. The
    // draw state below is copied for the same reason: the model may change before the command is
    // read.
    cmd->matrixCopy = *kyMatrixGetTop();
    cmd->matrix = &cmd->matrixCopy;
    cmd->texList = m->texList;
    cmd->flagsA = m->drawFlagsA;
    cmd->flagsB = m->drawFlagsB;
    cmd->drawOpt = m->drawOpt;
    // Node overrides published for an older list point into memory that list
    // no longer owns: the model then draws without them.
    if (m->nodeXform != nullptr && m->nodeXformData != nullptr &&
        m->nodeXformSerial == kyDrawGetRecordSerial()) {
        cmd->nodeXform = m->nodeXform;
        cmd->nodeXformData = m->nodeXformData;
    }
    cmd->depthScale = 1.0f;
    if (drawState != nullptr) {
        cmd->stateCopy = *drawState;
        cmd->drawState = &cmd->stateCopy;
    }
    cmd->lightMask = m->lightMask;
    std::memcpy(cmd->colour, m->colour, sizeof(cmd->colour));
    std::memcpy(cmd->add, m->colour2, sizeof(cmd->add));
    cmd->materialProc = m->materialProc;
    cmd->materialWord = m->materialWord;
    cmd->preDrawProc = m->preDrawProc;
    cmd->preDrawWord = m->preDrawWord;
    // Parts that were not asked for stay null from the memset. The room is only reserved here:
    // pushPose fills the pose, while the material copy is left unwritten on this side.
    if (nodes > 0)
        cmd->pose = reinterpret_cast<ZUS_NODE_TRANSFORM*>(block + head);
    if (matBytes > 0)
        cmd->matCopy = block + head + poseRoom;
    return cmd;
}

// A blended-pose command (handler 2, or 3 with the material motion); with
// withPose false, handler 3 without a pose.
void pushPose(const GM_OBJ_MODEL* m, const KY_RENDER_STATE* drawState, bool withPose) {
    const KY_MOTION_INST* inst = m->motion;
    const bool material = hasMaterialMotion(inst);
    // A model without nodes (a damaged file gives one) has no pose to copy.
    const int nodes =
        withPose && inst->nodeCount > 0 && inst->result != nullptr ? inst->nodeCount : 0;
    GM_OBJ_MODEL_CMD* cmd = newModelCmd(m, drawState, nodes, material ? inst->materialCopySize : 0);
    if (cmd == nullptr)
        return;
    if (withPose) {
        // The pose is copied because the next kyMotionUpdate on this instance may overwrite the
        // result while the command still waits.
        if (nodes > 0)
            std::memcpy(const_cast<ZUS_NODE_TRANSFORM*>(cmd->pose), inst->result,
                        sizeof(ZUS_NODE_TRANSFORM) * static_cast<size_t>(nodes));
        cmd->motion = kyMotionFind(inst, inst->channels[0].motionId);
        cmd->frame = inst->channels[0].frame;
    }
    if (material) {
        cmd->matMotion = kyMotionGetMaterial(inst);
        cmd->matFrame = inst->materialFrame;
    }
    kyDrawPushCommand(m->layerKey, material ? GM_CMD_MODEL_POSE_MATERIAL : GM_CMD_MODEL_POSE, cmd);
}

// Channel 0 at curFrame (blend 0) or channel 1 at prevFrame (blend 1) alone.
void pushSingle(const GM_OBJ_MODEL* m, const KY_RENDER_STATE* drawState) {
    const KY_MOTION_INST* inst = m->motion;
    // A material motion has no single-channel command, so even an unblended model then goes out as
    // a full pose.
    if (hasMaterialMotion(inst)) {
        pushPose(m, drawState, true);
        return;
    }
    // The blend is the weight of the previous motion: 0 shows only the current one, 1 only the
    // previous one. objDrawModel calls this for exactly those two values.
    const bool current = m->blend == 0.0f;
    const int32_t id = current ? m->curMotion : m->prevMotion;
    GM_OBJ_MODEL_CMD* cmd = newModelCmd(m, drawState, 0, 0);
    if (cmd == nullptr)
        return;
    cmd->motion = kyMotionFind(inst, id);
    cmd->frame = kyMotionGetStartFrame(inst, id) + (current ? m->curFrame : m->prevFrame);
    kyDrawPushCommand(m->layerKey, GM_CMD_MODEL_MOTION, cmd);
}

void pushStatic(const GM_OBJ_MODEL* m, const KY_RENDER_STATE* drawState) {
    if (GM_OBJ_MODEL_CMD* cmd = newModelCmd(m, drawState, 0, 0))
        kyDrawPushCommand(m->layerKey, GM_CMD_MODEL_STATIC, cmd);
}

// Looping ends with every motion change made through an object, so a caller that wants a loop must
// set GM_DISP_LOOP afterwards, as objChangeMotion does.
void clearMotionFlags(GM_OBJ_WORK* obj) { obj->dispFlags &= ~(GM_DISP_LOOP | GM_DISP_MOTION_END); }

}  // namespace

// ---- the standard draw routine ----

void objDrawStandard(GM_OBJ_WORK* obj) {
    // The three records are independent: one that is still loading is skipped this frame without
    // holding back the others.
    if (obj->model != nullptr && objModelIsReady(obj->model))
        objDrawModelAt(obj, obj->model);
    if (obj->effect != nullptr && objEffectIsReady(obj->effect))
        objDrawEffectAt(obj, obj->effect);
    if (obj->sprite != nullptr && objSpriteIsReady(obj->sprite))
        objDrawSpriteAt(obj, obj->sprite);
}

namespace {

GM_OBJ_VEC drawPosition(const GM_OBJ_WORK* obj) {
    return GM_OBJ_VEC{obj->pos.x + obj->drawOffset.x, obj->pos.y + obj->drawOffset.y,
                      obj->pos.z + obj->drawOffset.z};
}

// The cast wraps the sum to 16 bits, so 0xF000 + 0x2000 becomes 0x1000 instead of running past a
// full turn.
GM_OBJ_ANGLE drawAngles(const GM_OBJ_WORK* obj) {
    return GM_OBJ_ANGLE{obj->angle.x, obj->angle.y,
                        static_cast<uint16_t>(obj->angle.z + obj->moveAngle)};
}

}  // namespace

void objDrawModelAt(GM_OBJ_WORK* obj, GM_OBJ_MODEL* model) {
    const GM_OBJ_VEC pos = drawPosition(obj);
    const GM_OBJ_ANGLE rot = drawAngles(obj);
    objDrawModel(&obj->scale, model, &pos, &rot, &obj->dispFlags);
}

void objDrawEffectAt(GM_OBJ_WORK* obj, GM_OBJ_EFFECT* effect) {
    const GM_OBJ_VEC pos = drawPosition(obj);
    const GM_OBJ_ANGLE rot = drawAngles(obj);
    objDrawEffect(&rot, &obj->scale, effect, &pos, &obj->dispFlags);
}

// Unlike models and effects, a sprite gets the object's plain angle, without moveAngle.
void objDrawSpriteAt(GM_OBJ_WORK* obj, GM_OBJ_SPRITE* sprite) {
    const GM_OBJ_VEC pos = drawPosition(obj);
    objDrawSprite(&obj->angle, &pos, sprite, &obj->scale, &obj->dispFlags);
}

// ---- models ----

void objModelTransform(ZUS_MATRIX* out, const GM_OBJ_VEC* scale, const GM_OBJ_MODEL* model,
                       const GM_OBJ_VEC* pos, const GM_OBJ_ANGLE* rot, uint32_t d) {
    const GM_OBJ_VEC& global = gmObjSys.globalScale;
    const GM_OBJ_VEC& world = gmObjSys.worldScale;
    const bool raw = (d & GM_DISP_RAW_AXES) != 0;
    const bool noGlobal = (d & GM_DISP_NO_GLOBAL_SCALE) != 0;
    ZUS_MATRIX& m = *out;
    // Position, rotation, facing and scale are applied to the matrix in this order; they do not
    // commute, so moving a step changes the result.
    zuMakeUnitMatrix(&m);
    if (pos != nullptr && !(d & GM_DISP_NO_POSITION)) {
        FX32 x = pos->x;
        // Game Y runs opposite to the drawing Y unless raw axes are asked for. Flipping Y also
        // reverses turns about X and Z but not about Y, which is why only those two angles are
        // negated below.
        FX32 y = raw ? pos->y : -pos->y;
        FX32 z = pos->z;
        if (!noGlobal) {
            x = scaled(x, global.x);
            y = scaled(y, global.y);
            z = scaled(z, global.z);
        }
        zuTranslateMatrix(&m, &m, x / 4096.0f, y / 4096.0f, z / 4096.0f);
    }
    if (rot != nullptr && !(d & GM_DISP_NO_ROTATION)) {
        const ANGLE16 x = raw ? rot->x : static_cast<ANGLE16>(-rot->x);
        const ANGLE16 z = raw ? rot->z : static_cast<ANGLE16>(-rot->z);
        zuRotateMatrixXYZ(&m, &m, x, rot->y, z);
    }
    if (!(d & GM_DISP_NO_FACING)) {
        // In half-turn mode an object with neither mirror flag is not turned at all. Otherwise it
        // is always turned a quarter, to one side or the other by GM_DISP_MIRROR_X, and
        // GM_DISP_MIRROR_Y has no effect. Turns are used instead of negative scales, so the
        // triangles keep their winding.
        if (d & GM_DISP_HALF_TURN_FACING) {
            if (d & GM_DISP_MIRROR_Y)
                zuRotateMatrixX(&m, &m, 0x8000);
            if (d & GM_DISP_MIRROR_X)
                zuRotateMatrixY(&m, &m, 0x8000);
        } else {
            zuRotateMatrixY(&m, &m, (d & GM_DISP_MIRROR_X) ? 0xC000 : 0x4000);
        }
    }
    // Starts at 1.0 and multiplies in each scale that is not switched off: own 8192, world 4096
    // and global 2048 give 4096, which is 1.0 again.
    GM_OBJ_VEC s = {4096, 4096, 4096};
    if (scale != nullptr && !(d & GM_DISP_NO_OWN_SCALE))
        s = *scale;
    if (!(d & GM_DISP_NO_WORLD_SCALE))
        s = GM_OBJ_VEC{gsFxMul(s.x, world.x), gsFxMul(s.y, world.y), gsFxMul(s.z, world.z)};
    if (!noGlobal)
        s = GM_OBJ_VEC{gsFxMul(s.x, global.x), gsFxMul(s.y, global.y), gsFxMul(s.z, global.z)};
    zuScaleMatrix(&m, &m, s.x / 4096.0f, s.y / 4096.0f, s.z / 4096.0f);
    // A places the transformed model (it applies after the transform); B
    // turns the model in its own frame (before it), as pinned parts need.
    if (d & GM_DISP_MATRIX_A)
        zuMultiplyMatrix(&m, &model->matA, &m);
    if (d & GM_DISP_MATRIX_B)
        zuMultiplyMatrix(&m, &m, &model->matB);
}

void objDrawModel(const GM_OBJ_VEC* scale, GM_OBJ_MODEL* model, const GM_OBJ_VEC* pos,
                  const GM_OBJ_ANGLE* rot, uint32_t* dispFlags) {
    const uint32_t d = dispFlags != nullptr ? *dispFlags : 0;
    // The end bits describe one draw. Under hold nothing is stepped and no new bits arise, so the
    // old ones are kept; clearing them would lose an end already reported.
    if (dispFlags != nullptr && !(d & GM_DISP_HOLD))
        *dispFlags &= ~kEndBits;
    if (model->zuObj == nullptr)
        return;  // a model whose file was refused
    ZUS_MATRIX m;
    objModelTransform(&m, scale, model, pos, rot, d);
    kyMatrixPush(&m);
    uint32_t bits = 0;
    KY_MOTION_INST* inst = model->motion;
    // Steps before any push, so that the command records this frame's material frame. A hidden
    // model is stepped as well.
    if (inst != nullptr && inst->materialCopy != nullptr)
        bits |= objModelStepMatMotion(model, d);
    const KY_RENDER_STATE* drawState = (d & GM_DISP_OWN_DRAW_STATE) ? &model->drawState : nullptr;
    const bool hidden = (d & GM_DISP_HIDDEN) != 0;
    // Hiding leaves out only the draw command: motions still advance, end bits are still raised
    // and afterMotionProc still runs. The callback comes after the step and before the push, so
    // changes it makes to the pose result are in the copied pose.
    if (inst != nullptr && hasMotions(inst)) {
        bits |= objModelStepMotion(model, d);
        if (model->afterMotionProc != nullptr)
            model->afterMotionProc(inst, model->zuObj, model->afterMotionArg);
        if (!hidden) {
            // Exact comparison works because the ends are assigned, not reached by arithmetic:
            // objBlendModelMotion stores 1 and objModelStepMotion stores 0 once the blend runs
            // out.
            if (model->blend == 0.0f || model->blend == 1.0f)
                pushSingle(model, drawState);
            else
                pushPose(model, drawState, true);
        }
    } else if (!hidden) {
        if (inst != nullptr && hasMaterialMotion(inst))
            pushPose(model, drawState, false);
        else
            pushStatic(model, drawState);
    }
    kyMatrixPop();
    if (dispFlags != nullptr)
        *dispFlags |= bits & kEndBits;
}

uint32_t objModelStepMotion(GM_OBJ_MODEL* model, uint32_t d) {
    KY_MOTION_INST* inst = model->motion;
    if ((d & GM_DISP_NO_MOTION) || inst == nullptr)
        return 0;
    uint32_t bits = 0;
    float curStart = 0.0f;
    float prevStart = 0.0f;
    const float curLength = motionLength(inst, model->curMotion, &curStart);
    const float prevLength = motionLength(inst, model->prevMotion, &prevStart);
    // Hold freezes the blend and both frames, but the pose below is still set and updated.
    // GM_DISP_NO_MOTION skips even that.
    if (!(d & GM_DISP_HOLD)) {
        if (model->flags & GM_MODEL_BLENDING) {
            // The blend falls once per call and does not follow frameStep. With a blendStep of
            // 0.25 it goes 0.75, 0.5, 0.25, 0, and the fourth call clears the flag.
            model->blend -= model->blendStep;
            if (model->blend <= 0.0f) {
                model->blend = 0.0f;
                model->flags &= ~GM_MODEL_BLENDING;
            }
        }
        const float t = frameUnit();
        const bool blending = (model->flags & GM_MODEL_BLENDING) != 0;
        const bool stepBoth = blending || (model->flags & GM_MODEL_BOTH_CHANNELS);
        if (model->blend < 1.0f || stepBoth)
            model->curFrame += t * model->curSpeed;
        // While blending, the previous motion stands still at the frame where it was left, even
        // with GM_MODEL_BOTH_CHANNELS set; only the new motion runs.
        if (!blending && (model->blend > 0.0f || stepBoth))
            model->prevFrame += t * model->prevSpeed;
        const bool loop = (d & GM_DISP_LOOP) != 0;
        // Only channel 0 raises the end bit. The result for channel 1 is dropped, so an outgoing
        // motion cannot be taken for the end of the current one.
        if (stepWrap("objModelStepMotion", &model->curFrame, curLength, loop, model->curMotion,
                     true))
            bits |= GM_DISP_MOTION_END;
        // Channel 1 is only worth a line while it is shown.
        stepWrap("objModelStepMotion", &model->prevFrame, prevLength, loop, model->prevMotion,
                 model->blend > 0.0f || stepBoth);
    }
    // A channel with no weight in the blend is not given a frame, unless blending or the
    // two-channel flag calls for both.
    const bool both = (model->flags & (GM_MODEL_BLENDING | GM_MODEL_BOTH_CHANNELS)) != 0;
    if (model->blend < 1.0f || both)
        kyMotionSetFrame(inst, 0, curStart + model->curFrame);
    if (model->blend > 0.0f || both)
        kyMotionSetFrame(inst, 1, prevStart + model->prevFrame);
    kyMotionUpdate(inst, model->blend, model->one);
    return bits;
}

uint32_t objModelStepMatMotion(GM_OBJ_MODEL* model, uint32_t d) {
    KY_MOTION_INST* inst = model->motion;
    if ((d & GM_DISP_NO_MOTION) || inst == nullptr)
        return 0;
    uint32_t bits = 0;
    float start = 0.0f;
    float end = 0.0f;
    kyMotionGetMaterialFrameRange(inst, &start, &end);
    if (!(d & GM_DISP_HOLD)) {
        // The material motion has its own frame, speed and end bit, but shares GM_DISP_LOOP with
        // the node motion: the two loop together or not at all.
        model->matFrame += frameUnit() * model->matSpeed;
        if (stepWrap("objModelStepMatMotion", &model->matFrame, end - start,
                     (d & GM_DISP_LOOP) != 0, model->matMotion, true))
            bits |= GM_DISP_MAT_MOTION_END;
    }
    kyMotionSetMaterialFrame(inst, start + model->matFrame);
    kyMotionApplyMaterial(inst);
    return bits;
}

// ---- motions ----

void objSetMotionRaw(GM_OBJ_WORK* obj, int32_t motionId) {
    // The flags are cleared even without a model. The motion instance is passed on untested here,
    // so a caller that may lack one goes through objSetMotion. The blend is left alone: one in
    // progress carries on towards the new motion.
    clearMotionFlags(obj);
    GM_OBJ_MODEL* m = obj->model;
    if (m == nullptr)
        return;
    kyMotionSetMotion(m->motion, 0, motionId);
    m->curMotion = motionId;
    m->curFrame = 0.0f;
}

void objSetMotion(GM_OBJ_WORK* obj, int32_t motionId) {
    clearMotionFlags(obj);
    if (obj->model == nullptr || obj->model->motion == nullptr)
        return;
    objSetMotionRaw(obj, motionId);
}

void objBlendModelMotion(GM_OBJ_MODEL* m, int32_t motionId) {
    if (m == nullptr || m->motion == nullptr)
        return;
    // The current motion and frame must move to channel 1 before channel 0 is overwritten. A call
    // during a blend drops the older motion and starts again at 1 from the current one. The
    // model's blendStep must be above 0, or the blend stays at 1 and the new motion never shows.
    m->prevMotion = m->curMotion;
    kyMotionSetMotion(m->motion, 1, m->prevMotion);
    m->prevFrame = m->curFrame;
    kyMotionSetMotion(m->motion, 0, motionId);
    m->curMotion = motionId;
    m->curFrame = 0.0f;
    m->flags |= GM_MODEL_BLENDING;
    m->blend = 1.0f;
}

void objBlendMotion(GM_OBJ_WORK* obj, int32_t motionId) {
    clearMotionFlags(obj);
    objBlendModelMotion(obj->model, motionId);
}

void objChangeMotion(GM_OBJ_WORK* obj, int32_t motionId, int loop, int blend) {
    if (blend)
        objBlendMotion(obj, motionId);
    else
        objSetMotion(obj, motionId);
    // Must follow the calls above, since both of them clear GM_DISP_LOOP.
    if (loop)
        obj->dispFlags |= GM_DISP_LOOP;
    else
        obj->dispFlags &= ~GM_DISP_LOOP;
}

void objSetMotionByFacing(GM_OBJ_WORK* obj, int32_t leftId, int32_t rightId) {
    objSetMotion(obj, (obj->dispFlags & GM_DISP_MIRROR_X) ? leftId : rightId);
}

void objBlendMotionByFacing(GM_OBJ_WORK* obj, int32_t leftId, int32_t rightId) {
    objBlendMotion(obj, (obj->dispFlags & GM_DISP_MIRROR_X) ? leftId : rightId);
}

// Touches neither the blend nor the display flags, so looping carries on. Which channel is seen
// still depends on the model's blend; channels other than 0 and 1 are ignored.
void objSetChannelMotion(GM_OBJ_MODEL* m, int channel, int32_t motionId) {
    if (m == nullptr || m->motion == nullptr || channel < 0 || channel > 1)
        return;
    if (channel == 0) {
        m->curMotion = motionId;
        m->curFrame = 0.0f;
    } else {
        m->prevMotion = motionId;
        m->prevFrame = 0.0f;
    }
    kyMotionSetMotion(m->motion, channel, motionId);
}

// A result of 0 can mean motion 0 or no motion instance. Any channel other than 0 reads the
// previous motion.
int32_t objGetMotionId(GM_OBJ_WORK* obj, int channel) {
    const GM_OBJ_MODEL* m = obj->model;
    if (m == nullptr || m->motion == nullptr)
        return 0;
    return channel == 0 ? m->curMotion : m->prevMotion;
}

void objSetModelMatMotion(GM_OBJ_MODEL* m, int32_t index) {
    if (m == nullptr || m->motion == nullptr)
        return;
    m->matMotion = index;
    kyMotionSelectMaterial(m->motion, index);
    // Restarts the material alone; the node motion keeps its place.
    m->matFrame = 0.0f;
}

void objSetMatMotion(GM_OBJ_WORK* obj, int32_t index) {
    // Looping is cleared for the node motion too, as the flag is shared, so a caller has to set it
    // again if either should loop.
    clearMotionFlags(obj);
    objSetModelMatMotion(obj->model, index);
}
