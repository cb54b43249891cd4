// What the final boss's parts, effects and states read of the body and the
// spawner, the parts' common creation, and the player trail.
#include "game/enemy/gm_boss_final_link.h"

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gm_res_slot.h"
#include "game/stage/gm_camera.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"

namespace {

constexpr int32_t kMotionTable = 64;
constexpr int32_t kMatMotionTable = 16;
constexpr float kBlendStep = 0.125f;

}  // namespace

// Only liveness is tested, not the kind of object, so the link must be one known to hold a body.
GM_BOSS_FINAL_BODY_WORK* gmBossFinalBodyLink(GM_OBJ_WORK* obj) {
    return gmBossFinalIsLive(obj) ? reinterpret_cast<GM_BOSS_FINAL_BODY_WORK*>(obj) : nullptr;
}

// A missing spawner reads as no flags at all; callers that must tell the two apart have to look up
// the spawner themselves.
uint32_t gmBossFinalSpawnFlag(GM_BOSS_FINAL_BODY_WORK* b) {
    const GM_BOSS_FINAL_SPAWNER_WORK* s = b != nullptr ? gmBossFinalSpawnerOf(b) : nullptr;
    return s != nullptr ? s->spawnFlag : 0;
}
// Bits are only added, and the request is dropped without notice when there is no body or spawner.
void gmBossFinalSetSpawnFlag(GM_BOSS_FINAL_BODY_WORK* b, uint32_t bits) {
    if (GM_BOSS_FINAL_SPAWNER_WORK* s = b != nullptr ? gmBossFinalSpawnerOf(b) : nullptr)
        s->spawnFlag |= bits;
}
// A missing spawner gives the same 0 as a boss with no life left.
int32_t gmBossFinalLife(GM_BOSS_FINAL_BODY_WORK* b) {
    const GM_BOSS_FINAL_SPAWNER_WORK* s = b != nullptr ? gmBossFinalSpawnerOf(b) : nullptr;
    return s != nullptr ? s->bossLife : 0;
}
int32_t gmBossFinalAlarmLevel(GM_BOSS_FINAL_BODY_WORK* b) {
    const GM_BOSS_FINAL_SPAWNER_WORK* s = b != nullptr ? gmBossFinalSpawnerOf(b) : nullptr;
    return s != nullptr ? s->alarmLevel : 0;
}

int gmBossFinalInFootFollow(GM_BOSS_FINAL_BODY_WORK* b) { return b->walk.follow != 0; }

GM_SNM_CAPTURE* gmBossFinalCapture(GM_BOSS_FINAL_BODY_WORK* b) { return &b->snm.capture; }
// An index outside the table gives -1, which gmBossFinalNodeMatrix rejects before it indexes the
// capture.
int32_t gmBossFinalItem(GM_BOSS_FINAL_BODY_WORK* b, int32_t k) {
    return k >= 0 && k < GM_BOSS_FINAL_ITEMS ? b->item[k] : -1;
}
const float* gmBossFinalNodeMatrix(GM_BOSS_FINAL_BODY_WORK* b, int32_t k) {
    const int32_t item = gmBossFinalItem(b, k);
    const GM_SNM_CAPTURE& c = b->snm.capture;
    if (item < 0 || item >= c.count || c.items == nullptr)
        return nullptr;
    const float* m = c.items[item].mtx;
    // A filled affine matrix has 1 in its last element, so 0 there marks an item that has not been
    // captured yet.
    return m[15] != 0.0f ? m : nullptr;
}
GM_BOSS_FINAL_POS gmBossFinalNodePos(GM_BOSS_FINAL_BODY_WORK* b, int32_t k) {
    const GM_OBJ_WORK* obj = &b->com.obj;
    // Elements 12 to 14 hold the translation. The model's y runs up and the objects' y runs down,
    // so y changes sign: a node at height 10 lands at gmSnmToFx(-10).
    if (const float* m = gmBossFinalNodeMatrix(b, k))
        return GM_BOSS_FINAL_POS{gmSnmToFx(m[12]), gmSnmToFx(-m[13]), gmSnmToFx(m[14])};
    return GM_BOSS_FINAL_POS{obj->pos.x, obj->pos.y, obj->pos.z};
}
// The lookup has two steps, table index to entry number to entry, and both are range-checked
// because the entry number can be absent. Unlike the capture getters, it accepts a null body.
GM_NODE_XFORM_ENTRY* gmBossFinalEntry(GM_BOSS_FINAL_BODY_WORK* b, int32_t k) {
    if (b == nullptr || k < 0 || k >= GM_BOSS_FINAL_ENTRIES || b->xform.entries == nullptr)
        return nullptr;
    const int32_t e = b->entry[k];
    return e >= 0 && e < b->xform.count ? &b->xform.entries[e] : nullptr;
}
void gmBossFinalEntryOn(GM_BOSS_FINAL_BODY_WORK* b, int32_t k) {
    if (GM_NODE_XFORM_ENTRY* e = gmBossFinalEntry(b, k)) {
        // The matrix is reset before the entry is enabled, so a pose from an earlier use does not
        // show. Callers must write their own matrix after this call, not before it.
        zuMakeUnitMatrix(&e->mtx);
        e->mode = GM_NODE_XFORM_AFTER;
        e->xflag = GM_NODE_XFORM_PARENT_FRAME;
        e->enabled = 1;
    }
}
void gmBossFinalEntryOff(GM_BOSS_FINAL_BODY_WORK* b, int32_t k) {
    if (GM_NODE_XFORM_ENTRY* e = gmBossFinalEntry(b, k))
        e->enabled = 0;
}
// Captured node positions date from the last draw; adding this difference carries them along to
// where the body is now.
GM_BOSS_FINAL_POS gmBossFinalBodyMoved(GM_BOSS_FINAL_BODY_WORK* b) {
    const GM_OBJ_WORK* obj = &b->com.obj;
    return GM_BOSS_FINAL_POS{obj->pos.x - b->posAtDraw.x, obj->pos.y - b->posAtDraw.y,
                             obj->pos.z - b->posAtDraw.z};
}
FX32 gmBossFinalBaseY(GM_BOSS_FINAL_BODY_WORK* b) { return b->baseY; }
int gmBossFinalFacingLeft(const GM_OBJ_WORK* obj) {
    return (obj->dispFlags & GM_DISP_MIRROR_X) != 0;
}

GM_OBJ_WORK* gmBossFinalPlayer() { return gmMainWork.player; }
void gmBossFinalCue(const char* name) { gsSoundPlaySe(nullptr, name); }
// Converts whole pixels to FX32, so 8 becomes 32768.
void gmBossFinalQuake(int32_t x, int32_t y, int32_t z) {
    gmCamSetQuake(x * GM_BOSS_FINAL_PX, y * GM_BOSS_FINAL_PX, z * GM_BOSS_FINAL_PX);
}
// Keeps the top 12 bits of the 32-bit step, which gives 0 to 4095.
int32_t gmBossFinalRandom12() { return static_cast<int32_t>(gmRandStep() >> 20); }

GM_ENE_COM_WORK* gmBossFinalPartCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, size_t size,
                                       int32_t n, GM_OBJ_MODEL* (*model)(GM_OBJ_WORK*),
                                       int32_t motionSlot) {
    // The model record is checked before the object is made, so a record that is not ready leaves
    // no half-built part behind.
    if (gmBossFinalModelSet == nullptr || gmBossFinalModelCount <= n ||
        !(gmBossFinalModelSet[n].flags & GM_MODEL_READY))
        return nullptr;
    GM_ENE_COM_WORK* com =
        gmEneCreate(GM_BOSS_FINAL_PRIORITY, record, x, y, static_cast<uint32_t>(size));
    if (com == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &com->obj;
    // `model` returns the address of the model inside the part's own work, so `size` must cover
    // the whole derived struct and that struct must begin with the common work.
    objAttachModel(obj, model(obj), &gmBossFinalModelSet[n]);
    if (motionSlot >= 0) {
        // An empty slot is no failure: the part is still returned, just without motions.
        GM_RES_SLOT* motions = objResSlotAt(motionSlot);
        if (motions != nullptr && motions->data != nullptr)
            objModelLoadMotion(motions, obj->model, 0, 1, nullptr, 0, nullptr, kMotionTable,
                               kMatMotionTable);
    }
    obj->model->blendStep = kBlendStep;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    obj->rangeProc = nullptr;
    return com;
}

void gmBossFinalTrailFill(GM_BOSS_FINAL_TRAIL* t, int32_t size, GM_OBJ_VEC p) {
    // The size is kept between 1 and the array's length, so the ring's modulo never divides by
    // zero or leaves the array.
    t->size = size < 1 ? 1 : (size > GM_BOSS_FINAL_TRAIL_MAX ? GM_BOSS_FINAL_TRAIL_MAX : size);
    t->write = 0;
    // The trail counts as full from the start, so an entry of any age reads `p` until real
    // positions replace it.
    t->count = t->size;
    for (GM_OBJ_VEC& e : t->pos)
        e = p;
}
void gmBossFinalTrailPush(GM_BOSS_FINAL_TRAIL* t, GM_OBJ_VEC p) {
    // A trail that was never filled sets itself up at the largest size on its first push.
    if (t->size < 1)
        gmBossFinalTrailFill(t, GM_BOSS_FINAL_TRAIL_MAX, p);
    // `write` is the next slot to overwrite, which in a full ring holds the oldest entry.
    t->pos[t->write] = p;
    t->write = (t->write + 1) % t->size;
    if (t->count < t->size)
        t->count += 1;
}
GM_OBJ_VEC gmBossFinalTrailAt(const GM_BOSS_FINAL_TRAIL* t, int32_t age) {
    if (t->size < 1)
        return GM_OBJ_VEC{};
    // Ages outside the ring are clamped to the newest or the oldest entry.
    const int32_t a = age < 0 ? 0 : (age >= t->size ? t->size - 1 : age);
    // C++ remainders keep the sign of the dividend, so the size is added before the second modulo.
    // With size 21 and write 0, age 0 gives -1, then slot 20; age 20 gives -21, then slot 0.
    return t->pos[((t->write - 1 - a) % t->size + t->size) % t->size];
}
