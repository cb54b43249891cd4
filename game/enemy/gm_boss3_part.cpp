// The zone-3 boss's mounted part: rides on the body's node 2, plays the part
// column of the body's motions, and reacts to the body's hits and escape
// with its own motion and a smoke effect.
#include "game/enemy/gm_boss3.h"

#include "game/enemy/gm_boss_node.h"
#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_obj_effect.h"
#include "game/include/gm_res_slot.h"
#include "game/stage/gm_eff.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"

namespace {

// Runs the boss's mounted part as an object whose parent is the body. gmBoss3PartCreate attaches
// the model and leaves the object in partStart, which waits until the spawner is linked. From then
// on partMain puts the part on the body's node, runs the current routine and takes one-shot
// requests out of the body's bodyFlag. A hit request plays the part's own motion with smoke until
// hitEnd hands the part back to the body's motion row. The smoke effect reads partFlag through its
// parent to know when to stop.
constexpr int32_t kMotionTable = 64;
constexpr int32_t kMatMotionTable = 16;
constexpr float kBlendStep = 0.125f;
// Also the highest row gmBoss3PartOwnMotion accepts, so adding rows to the own table means raising
// that limit too.
constexpr int32_t kHitRow = 2;

GM_BOSS3_BODY_WORK* bodyOf(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_BOSS3_BODY_WORK*>(obj); }
GM_BOSS3_PART_WORK* partOf(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_BOSS3_PART_WORK*>(obj); }

// The live test must come first, because the flag is read from the spawner's own work.
bool linked(GM_OBJ_WORK* spawner) {
    return gmBoss3IsLive(spawner) &&
           (reinterpret_cast<GM_BOSS3_SPAWNER_WORK*>(spawner)->spawnFlag & GM_BOSS3_SPAWN_LINKED);
}

// The smoke stops emitting once the part's smoke bit is clear and goes when
// it ends.
void smokeMain(GM_OBJ_WORK* fx) {
    // Without a parent there is no bit to read, and the smoke simply runs to the end of its
    // motion.
    GM_OBJ_WORK* part = fx->parent;
    if (part != nullptr && !(partOf(part)->partFlag & GM_BOSS3_PART_SMOKE))
        objEffectStop(fx);
    if (fx->dispFlags & GM_DISP_MOTION_END)
        fx->objFlags |= GM_OBJ_DEAD;
}
void smoke(GM_OBJ_WORK* part) {
    // Set before the effect exists, since smokeMain stops the emission as soon as it finds the bit
    // clear.
    partOf(part)->partFlag |= GM_BOSS3_PART_SMOKE;
    GM_OBJ_WORK* fx = gmEffCreate(99, part);
    if (fx == nullptr)
        return;
    if (fx->effect != nullptr)
        fx->effect->offset.y += 32.0f;
    fx->stateProc = smokeMain;
}

// Waits for the own motion to end, then clears the smoke bit, which makes smokeMain stop emitting,
// and returns the part to the body's row. It unhooks itself last, so the hand-back happens once
// per reaction.
void hitEnd(GM_OBJ_WORK* obj) {
    if (!(obj->dispFlags & GM_DISP_MOTION_END))
        return;
    GM_BOSS3_PART_WORK* p = partOf(obj);
    p->partFlag &= ~GM_BOSS3_PART_SMOKE;
    gmBoss3PartResume(p);
    p->partRoutine = nullptr;
}

void partMain(GM_OBJ_WORK* obj) {
    GM_OBJ_WORK* bodyObj = obj->parent;
    if (bodyObj == nullptr)
        return;
    GM_BOSS3_BODY_WORK* b = bodyOf(bodyObj);
    GM_BOSS3_PART_WORK* p = partOf(obj);
    // With no matrix, or one whose last element is zero, the part keeps its position for this
    // frame.
    const float* m = gmSnmGetMatrix(&b->snm, GM_BOSS3_NODE);
    if (m != nullptr && m[15] != 0.0f)
        gmBossSetObjectToNode(obj, &b->snm.capture, b->captureIdx, nullptr, 1);
    // Runs before the requests are read, so a hit taken in this frame is first checked for its end
    // in the next one.
    if (p->partRoutine != nullptr)
        p->partRoutine(obj);
    // Each request bit is cleared as it is taken and so acts once. Escape drops a waiting hitEnd;
    // a hit request in the same frame is handled after it and installs hitEnd again.
    if (b->bodyFlag & GM_BOSS3_REQ_ESCAPE) {
        b->bodyFlag &= ~GM_BOSS3_REQ_ESCAPE;
        if (!(p->partFlag & GM_BOSS3_PART_SMOKE))
            smoke(obj);
        p->partRoutine = nullptr;
    }
    if (b->bodyFlag & GM_BOSS3_REQ_PART_HIT) {
        b->bodyFlag &= ~GM_BOSS3_REQ_PART_HIT;
        gmBoss3PartOwnMotion(p, kHitRow);
        smoke(obj);
        p->partRoutine = hitEnd;
    }
    if (b->bodyFlag & GM_BOSS3_REQ_TEXTURE) {
        b->bodyFlag &= ~GM_BOSS3_REQ_TEXTURE;
        if (obj->model != nullptr) {
            obj->model->drawState.texOffset[0] = {2, 0.5f, 0.0f};
            obj->model->drawFlagsA |= GM_BOSS3_DRAW_TEX_OFFSET;
            obj->dispFlags |= GM_DISP_OWN_DRAW_STATE;
        }
    }
    if (bodyObj->dispFlags & GM_DISP_HOLD)
        obj->dispFlags |= GM_DISP_HOLD;
    else
        obj->dispFlags &= ~GM_DISP_HOLD;
}

void partStart(GM_OBJ_WORK* obj) {
    GM_BOSS3_PART_WORK* p = partOf(obj);
    if (!linked(p->spawner))
        return;
    p->partRoutine = nullptr;
    obj->stateProc = partMain;
}

// The spawner is told while the pointer to it is still set, and gmEneRelease comes last because
// the part's work is used until then.
void partRelease(GS_TASK_HEADER* header) {
    auto* p = static_cast<GM_BOSS3_PART_WORK*>(gsTaskGetWork(header));
    gmBoss3ChildEnded(p->spawner);
    p->spawner = nullptr;
    gmEneRelease(header);
}

}  // namespace

// Returns null unless model record 1 is ready, so a caller must be prepared to get no part. The
// new object does nothing but wait in partStart until its spawner is linked.
GM_OBJ_WORK* gmBoss3PartCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (gmBoss3ModelSet == nullptr || gmBoss3ModelCount < GM_BOSS3_ANIM_OBJS ||
        !(gmBoss3ModelSet[1].flags & GM_MODEL_READY))
        return nullptr;
    GM_ENE_COM_WORK* com = gmEneCreate(GM_ENE_PRIORITY, record, x, y, sizeof(GM_BOSS3_PART_WORK));
    if (com == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &com->obj;
    GM_BOSS3_PART_WORK* p = partOf(obj);
    objAttachModel(obj, &p->model, &gmBoss3ModelSet[1]);
    GM_RES_SLOT* motions = objResSlotAt(GM_BOSS3_SLOT_PART_MOTION);
    if (motions != nullptr && motions->data != nullptr)
        objModelLoadMotion(motions, obj->model, 0, 1, nullptr, 0, nullptr, kMotionTable,
                           kMatMotionTable);
    obj->model->blendStep = kBlendStep;
    for (GM_HIT_RECT* r : {&com->rectDef, &com->rectAtk, &com->rectTouch})
        r->flags |= GM_RECT_DISABLED | GM_RECT_CONTACT;
    obj->dispFlags |= 0x400005;
    obj->dispFlags |= GM_DISP_OWN_DRAW_STATE;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    obj->rangeProc = nullptr;
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_GRAVITY) | GM_MOVE_NO_MAP | GM_MOVE_NO_TERRAIN;
    com->eneFlag |= GM_ENE_NO_HOMING_TARGET;
    p->ownMotion = -1;
    obj->stateProc = partStart;
    gsTaskSetRelease(partRelease, obj->taskHeader);
    return obj;
}

// Ignores a row that is already playing, so a second hit during the reaction does not restart the
// motion. The flag and row are recorded even when there is no model to play them.
void gmBoss3PartOwnMotion(GM_BOSS3_PART_WORK* p, int32_t row) {
    if (row < 0 || row > kHitRow)
        return;
    if (row == p->ownMotion && (p->partFlag & GM_BOSS3_PART_OWN_MOTION))
        return;
    p->partFlag |= GM_BOSS3_PART_OWN_MOTION;
    p->ownMotion = row;
    GM_OBJ_WORK* obj = &p->com.obj;
    if (obj->model == nullptr)
        return;
    const GM_BOSS_MOTION_REC& r = gmBoss3PartOwnTable[row];
    objChangeMotion(obj, r.motion, r.loop, r.blend != 0);
    obj->model->curSpeed = r.speed;
    obj->model->blendStep = r.blendStep;
}

void gmBoss3PartResume(GM_BOSS3_PART_WORK* p) {
    GM_OBJ_WORK* obj = &p->com.obj;
    p->partFlag &= ~GM_BOSS3_PART_OWN_MOTION;
    obj->dispFlags &= ~(GM_DISP_LOOP | GM_DISP_MOTION_END);
    GM_OBJ_WORK* bodyObj = obj->parent;
    if (obj->model == nullptr || bodyObj == nullptr)
        return;
    GM_BOSS3_BODY_WORK* b = bodyOf(bodyObj);
    // An index outside the table falls back to row 0. Column 1 is the part's: with the body in row
    // 6 the part loops motion 5 while the body plays motion 0.
    const int32_t row = b->motionIdx >= 0 && b->motionIdx < GM_BOSS3_MOTION_ROWS ? b->motionIdx : 0;
    const GM_BOSS_MOTION_REC& r = gmBoss3MotionTable[row][1];
    // The own motion becomes channel 1's blend source; the body's column
    // plays on channel 0 from the body's frame.
    objBlendModelMotion(obj->model, r.motion);
    obj->model->blend = 1.0f;
    if (r.loop)
        obj->dispFlags |= GM_DISP_LOOP;
    // Taking over the body's frame puts the two back in step after the reaction.
    if (bodyObj->model != nullptr)
        obj->model->curFrame = bodyObj->model->curFrame;
}
