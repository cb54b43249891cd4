// The decoration objects: the archive record with its two model sets, the
// creators of the spawner's families over the attribute table, and the
// routines of the touch, draw and timed kinds.
#include "game/stage/gm_deco.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/gimmick/gm_gmk_water_slider.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_ply_efx.h"
#include "game/stage/gm_deco_attr.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_evt.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_load.h"
#include "game/stage/gm_stage_zone.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/morwell/source/library/ky_trail.h"

namespace {

// Turns map decoration records into objects and runs their drawing and reactions. The creators are
// layered: the base one fills position and routines from the type's attribute row, the next adds
// flags and parameters, the next the models, and the family creators add motions, a touch box or
// effects. Touch routines then store values and may switch stateProc to a timed routine. Except
// for the water types, models and motions come through gmDecoArc, and an object made before its
// models are built has none. While an object lives its record's x is 0xFF; gmDecoRelease puts the
// saved value back.
constexpr uint8_t kGroup = 5;
constexpr uint16_t kPriority = 0x1500;
constexpr uint16_t kCategory = 4;
constexpr FX32 kPixel = 4096;
constexpr uint32_t kDistortDrawBit = 0x4000000;
constexpr uint32_t kSetBOption = 0x4000000;

GM_DECO_ARC decoArc = {};

int32_t zoneKind() {
    // A stage number outside the table counts as kind 0 instead of indexing past its end.
    const int32_t s = gsGameStatus.stageId;
    return s >= 0 && s < GM_STAGE_COUNT ? gmStageZoneKind[s] : 0;
}

GM_DECO_WORK* deco(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_DECO_WORK*>(obj); }
// Only objects created with the second-model flag have a block large enough for this view, so
// check hasSecond before using it.
GM_DECO_WORK2* deco2(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_DECO_WORK2*>(obj); }
bool hasSecond(GM_OBJ_WORK* obj) { return (deco(obj)->decoFlags & GM_DECO_SECOND_MODEL) != 0; }

const GM_DECO_ATTR& attrOf(GM_OBJ_WORK* obj) { return gmDecoAttrTable[deco(obj)->type]; }

bool between(int32_t t, int32_t a, int32_t b) { return t >= a && t <= b; }

// Entry n of the type's model set, or null (an empty record draws nothing).
const GM_OBJ_MODEL* setEntry(int32_t type, int32_t n) {
    const int32_t set = gmDecoModelSetOf(type);
    // The water types have their own set and do not need gmDecoArc, so they branch off before its
    // null check.
    if (set == GM_DECO_SET_WATER_SLIDER)
        return gmGmkWaterSliderSetEntry(n);
    if (gmDecoArc == nullptr || n < 0)
        return nullptr;
    switch (set) {
        case GM_DECO_SET_A:
            return gmDecoArc->setA != nullptr && n < gmDecoArc->countA ? &gmDecoArc->setA[n]
                                                                       : nullptr;
        case GM_DECO_SET_B:
            return gmDecoArc->setB != nullptr && n < gmDecoArc->countB ? &gmDecoArc->setB[n]
                                                                       : nullptr;
        default: return nullptr;
    }
}

// The node motions' archive of the type: the water slider's motion slot for
// the water types, else member 2 of the decoration archive; or null.
void* motionArchive(int32_t type) {
    // The range 6 to 13 is the same one gmDecoModelSetOf uses for the water slider; a change to
    // one must be made in the others.
    if (between(type, 6, 13))
        return gmGmkWaterSliderMotionArchive();
    return gmDecoArc != nullptr ? gmStageArchiveMember(gmDecoArc->archive, 2) : nullptr;
}

// The material motions' archive: the water slider's material slot, or
// member 3 of the decoration archive.
void* matMotionArchive(int32_t type) {
    if (between(type, 6, 13))
        return gmGmkWaterSliderMatMotionArchive();
    return gmDecoArc != nullptr ? gmStageArchiveMember(gmDecoArc->archive, 3) : nullptr;
}

FX32 toucherSpeed(const GM_OBJ_WORK* toucher) {
    // The result is signed, so callers that need only the strength take its absolute value.
    return (toucher->moveFlags & GM_MOVE_NO_GROUND_SPEED) ? toucher->vel.x : toucher->groundSpeed;
}

// dx and dy are relative to the object but z is absolute, which lets each draw routine choose its
// own depth. Scale and display flags are local copies, so neither the flip nor the draw changes
// the object.
void drawSecondAt(GM_OBJ_WORK* obj, FX32 dx, FX32 dy, FX32 z, bool flipY) {
    GM_DECO_WORK2* d = deco2(obj);
    if (!(d->model2.flags & GM_MODEL_READY))
        return;
    GM_OBJ_VEC pos{obj->pos.x + dx, obj->pos.y + dy, z};
    GM_OBJ_VEC scale = obj->scale;
    if (flipY)
        scale.y = -scale.y;
    uint32_t disp = obj->dispFlags;
    if (gmObjSys.flags & GM_SYS_FROZEN)
        disp |= GM_DISP_NO_MOTION;
    objDrawModel(&scale, &d->model2, &pos, &obj->angle, &disp);
}

void standardDraw(GM_OBJ_WORK* obj) {
    GM_DECO_WORK* d = deco(obj);
    if (d->decoFlags & GM_DECO_NO_FIRST_DRAW)
        return;
    const GM_DECO_ATTR& a = attrOf(obj);
    if (a.layer != 0)
        objPushViewForCamera(gmObjSys.camMode, static_cast<uint32_t>(a.layer), gmObjSys.camIndex);
    if ((d->decoFlags & GM_DECO_STAGE_FRAME) && d->model.motion != nullptr) {
        float start = 0.0f;
        float end = 0.0f;
        kyMotionGetMaterialFrameRange(d->model.motion, &start, &end);
        // A corrupt motion's range can be anything: a span past what a frame
        // count holds (or not a number) is taken as none.
        const float range = end - start;
        const int32_t span =
            range >= 1.0f && range < 2147483648.0f ? static_cast<int32_t>(range) : 0;
        // The frame comes from the stage's frame count, so decorations sharing a motion stay in
        // step whenever they were created: count 130 with a span of 60 gives frame 10. The
        // unsigned casts keep the remainder from going negative.
        if (span > 0)
            d->model.matFrame = static_cast<float>(static_cast<uint32_t>(gmMainWork.frameCount) %
                                                   static_cast<uint32_t>(span));
        // Hold is set just for this draw, and the object's own bit is put back afterwards so its
        // other routines see their own setting.
        const uint32_t held = obj->dispFlags & GM_DISP_HOLD;
        obj->dispFlags |= GM_DISP_HOLD;
        objDrawStandard(obj);
        obj->dispFlags = (obj->dispFlags & ~GM_DISP_HOLD) | held;
        return;
    }
    objDrawStandard(obj);
}

// The effect, not the decoration, receives the row's state routine, parameter and display flags.
// dx, dy and dz are added to the position the effect was created with.
void attachEffect(GM_OBJ_WORK* obj, int32_t index, FX32 dx, FX32 dy, FX32 dz, bool colour) {
    const GM_DECO_ATTR& a = attrOf(obj);
    GM_OBJ_WORK* e = gmEffCreateZoneEffect(index, obj, zoneKind());
    if (e == nullptr)
        return;
    e->angle.z = static_cast<uint16_t>(a.angle);
    e->dispFlags |= a.disp;
    e->work0 = a.param1;
    e->stateProc = a.state;
    e->pos.x += dx;
    e->pos.y += dy;
    e->pos.z += dz;
    if (e->model != nullptr && a.layer != 0)
        e->model->layerKey = static_cast<uint32_t>(a.layer);
    if (colour) {
        // The parameter packs two signed 16-bit values, low half first: 0x0002FFFF gives -1 and 2.
        const int16_t lo = static_cast<int16_t>(a.param1 & 0xFFFF);
        const int16_t hi = static_cast<int16_t>((static_cast<uint32_t>(a.param1) >> 16) & 0xFFFF);
        gmEffSetColor(e, static_cast<float>(lo), static_cast<float>(hi), 0.0f);
    }
}

}  // namespace

GM_DECO_ARC* gmDecoArc = nullptr;

// ---- the archive record ----

void gmDecoInitArchive() {
    // Clears the record without freeing what it pointed to, so this belongs before
    // gmDecoSetArchiveData, never between it and the free.
    std::memset(&decoArc, 0, sizeof(decoArc));
    gmDecoArc = &decoArc;
}

GM_DECO_ARC* gmDecoGetArchive() { return gmDecoArc; }
void* gmDecoGetArchiveData() { return gmDecoArc != nullptr ? gmDecoArc->archive : nullptr; }

void gmDecoSetArchiveData(void* archive, uint32_t size) {
    if (gmDecoArc == nullptr)
        return;
    gmDecoArc->archive = archive;
    gmDecoArc->archiveSize = size;
}

void gmDecoFreeArchiveData() {
    if (gmDecoArc != nullptr)
        gmStageFreeHolderArchive(&gmDecoArc->archive, &gmDecoArc->archiveSize);
}

void gmDecoBuildModels() {
    GM_DECO_ARC* a = gmDecoArc;
    const int32_t kind = zoneKind();
    // Kinds above 4 build nothing here. Their sets stay null, and setEntry then returns null for
    // them.
    if (a == nullptr || a->archive == nullptr || kind > 4)
        return;
    void* textures = gmStageArchiveMember(a->archive, 1);
    void* models = gmStageArchiveMember(a->archive, 0);
    a->setA = gmStageQueueModelBuild(models, textures, 0, 0, nullptr);
    // The count stays 0 when the build returned nothing, which keeps setEntry's range check in
    // agreement with the pointer.
    a->countA = a->setA != nullptr ? gmStageArchiveCount(models) : 0;
    // Only kinds 0 and 2 fill set B; on other kinds the types of that set find no model.
    if (kind == 0 || kind == 2) {
        void* setB = gmStageArchiveMember(a->archive, 4);
        a->setB = gmStageQueueModelBuild(setB, gmStageArchiveMember(a->archive, 5), 0, kSetBOption,
                                         nullptr);
        a->countB = a->setB != nullptr ? gmStageArchiveCount(setB) : 0;
    }
    if (kind <= 2)
        gmDecoLoadGlowTextures();
}

void gmDecoReleaseModels() {
    GM_DECO_ARC* a = gmDecoArc;
    gmDecoReleaseGlowTextures();
    if (a == nullptr)
        return;
    // The counts are needed for the release, so they are zeroed only afterwards. With the pointers
    // null, setEntry refuses every index into these two sets.
    gmStageQueueModelRelease(a->setA, a->countA);
    gmStageQueueModelRelease(a->setB, a->countB);
    a->setA = a->setB = nullptr;
    a->countA = a->countB = 0;
}

void gmDecoFreeFiles() {
    if (gmDecoArc == nullptr)
        return;
    // The data is freed first because that call works through gmDecoArc. The model sets must be
    // released before this, since gmDecoReleaseModels cannot reach them once the pointer is null.
    gmDecoFreeArchiveData();
    gmDecoArc = nullptr;
}

// ---- model sets by type ----

int32_t gmDecoModelSetOf(int32_t type) {
    // The tests run from the top and whatever they do not list falls to set A: type 41 gives B, 54
    // gives none and 55 gives A.
    if (between(type, 6, 13))
        return GM_DECO_SET_WATER_SLIDER;
    if (between(type, 14, 16) || type == 54 || between(type, 66, 69) || type == 99 || type == 100 ||
        type == 109 || type == 110 || type == 142 || type == 182)
        return GM_DECO_SET_NONE;
    if (type == 20 || type == 27 || between(type, 40, 53) || between(type, 70, 73))
        return GM_DECO_SET_B;
    return GM_DECO_SET_A;
}

// ---- creation ----

GM_OBJ_WORK* gmDecoCreateObject(size_t size, GM_MAP_DECO_REC* record, FX32 x, FX32 y) {
    // The type indexes the attribute and size tables, so it is checked first; a refused record is
    // left unchanged.
    if (record == nullptr || record->type >= GM_DECO_TYPE_COUNT)
        return nullptr;
    const GM_DECO_ATTR& a = gmDecoAttrTable[record->type];
    // size must cover at least GM_DECO_WORK, because its fields are written below whatever the
    // caller asked for.
    GM_OBJ_WORK* obj = objCreate(kGroup, kPriority, 0, size);
    if (obj == nullptr)
        return nullptr;
    gsTaskSetRelease(a.release, obj->taskHeader);
    GM_DECO_WORK* d = deco(obj);
    d->type = record->type;
    obj->category = kCategory;
    // The row's x and y offsets are added to the spawn point, but its z is the depth itself.
    obj->pos = GM_OBJ_VEC{x + a.offset[0], y + a.offset[1], a.offset[2]};
    obj->scale = GM_OBJ_VEC{4096, 4096, 4096};
    obj->angle.z = static_cast<uint16_t>(a.angle);
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    if (a.post == nullptr)
        obj->moveFlags |= GM_MOVE_NO_POST;
    obj->stateProc = a.state;
    obj->drawProc = a.draw;
    obj->postProc = a.post;
    // The margin is the type's size plus 64, so a size of 100 gives 164.
    obj->viewMargin = static_cast<int16_t>(gmDecoTypeSize[record->type] + 64);
    obj->rangeProc = objDefaultRangeCheck;
    d->record = record;
    // The old x must be saved before 0xFF replaces it. Types whose row names gmDecoRelease get it
    // back when the object goes.
    d->savedX = record->x;
    record->x = 0xFF;
    d->spawnX = x;
    d->spawnY = y;
    return obj;
}

GM_OBJ_WORK* gmDecoCreateCore(GM_MAP_DECO_REC* record, FX32 x, FX32 y, size_t size) {
    if (record == nullptr || record->type >= GM_DECO_TYPE_COUNT)
        return nullptr;
    const GM_DECO_ATTR& a = gmDecoAttrTable[record->type];
    // Ending-stage types need the status bit as written (0x20).
    if ((a.decoFlags & GM_DECO_ENDING_ONLY) && !(gsGameStatus.statusFlag & GS_STATUS_ALL_SPECIAL)) {
        // There is no object here and so no release to restore x; the record stays marked.
        record->x = 0xFF;
        return nullptr;
    }
    GM_OBJ_WORK* obj = gmDecoCreateObject(size, record, x, y);
    if (obj == nullptr)
        return nullptr;
    GM_DECO_WORK* d = deco(obj);
    obj->dispFlags |= a.disp;
    obj->work0 = a.param1;
    obj->work1 = a.param2;
    // Hit rectangles are off by default. The touch families clear this bit again before they set
    // their box.
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    // hasSecond and the draw routines read this copy of the flags, so it must be in place before
    // motions are loaded.
    d->decoFlags = a.decoFlags;
    // A mirror flag becomes a scale of -1.0 (-4096) and is then cleared, so later code finds the
    // mirroring in the sign of the scale, not in the flag.
    if (obj->dispFlags & GM_DISP_MIRROR_X) {
        obj->scale.x = -4096;
        obj->dispFlags &= ~GM_DISP_MIRROR_X;
    }
    if (obj->dispFlags & GM_DISP_MIRROR_Y) {
        obj->scale.y = -4096;
        obj->dispFlags &= ~GM_DISP_MIRROR_Y;
    }
    if (d->decoFlags & GM_DECO_OBJ_FLAGS_12)
        obj->objFlags |= 0x12;
    return obj;
}

GM_OBJ_WORK* gmDecoCreateModel(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32) {
    if (record == nullptr || record->type >= GM_DECO_TYPE_COUNT)
        return nullptr;
    const int32_t type = record->type;
    const GM_DECO_ATTR& a = gmDecoAttrTable[type];
    // The flag is read from the row before the object exists, because it decides how large the
    // block must be.
    const bool second = (a.decoFlags & GM_DECO_SECOND_MODEL) != 0;
    GM_OBJ_WORK* obj =
        gmDecoCreateCore(record, x, y, second ? sizeof(GM_DECO_WORK2) : sizeof(GM_DECO_WORK));
    if (obj == nullptr)
        return nullptr;
    GM_DECO_WORK* d = deco(obj);
    const uint32_t layer = static_cast<uint32_t>(a.layer);
    // A negative index means the row has no first model. A missing set entry also leaves the
    // object without one, which is why later steps test obj->model.
    if (a.model[0] >= 0) {
        if (const GM_OBJ_MODEL* src = setEntry(type, a.model[0])) {
            GM_OBJ_MODEL* m = objAttachModel(obj, &d->model, src);
            if (m != nullptr && layer != 0)
                m->layerKey = layer;
        }
        // A quarter turn (0x4000 of 65536) replaces the row's angle, and only in rows that name a
        // first model.
        if (a.decoFlags & GM_DECO_QUARTER_TURN)
            obj->angle.z = 0x4000;
    }
    if (second) {
        GM_DECO_WORK2* d2 = deco2(obj);
        if (const GM_OBJ_MODEL* src = setEntry(type, a.model[1])) {
            // The second model is a parameter copy inside the work and is not attached to the
            // object, so drawing it and freeing its motions are done separately, by drawSecondAt
            // and gmDecoRelease.
            objCopyModelParams(src, &d2->model2);
            if (a.decoFlags & GM_DECO_SECOND_DRAW_BITS)
                d2->model2.drawFlagsA = (d2->model2.drawFlagsA & ~0x1u) | 0x4u;
            if (layer != 0)
                d2->model2.layerKey = layer;
        }
    }
    // The change applies on stages 0 and 1 only. Types 20 and 27, left out between these ranges,
    // are the ones that use set B.
    const int32_t stage = gsGameStatus.stageId;
    if ((stage == 0 || stage == 1) && obj->model != nullptr &&
        (between(type, 17, 19) || between(type, 21, 26) || between(type, 28, 39) ||
         between(type, 111, 114)))
        obj->model->drawFlagsA = (obj->model->drawFlagsA & ~0x1u) | 0x20u;
    return obj;
}

// Call this after the models are in place: a missing archive, model or motion index skips that
// part and leaves the object usable.
void gmDecoLoadMotions(GM_OBJ_WORK* obj) {
    GM_DECO_WORK* d = deco(obj);
    const GM_DECO_ATTR& a = attrOf(obj);
    void* archive = motionArchive(d->type);
    if (archive == nullptr)
        return;
    if (a.motion[0] >= 0 && obj->model != nullptr) {
        objModelLoadMotion(nullptr, obj->model, 0, (d->decoFlags & GM_DECO_TOUCH_BLEND) ? 1 : 0,
                           nullptr, a.motion[0], archive, 64, 16);
        // Both bits are cleared so that the motion starts without looping and an old end mark is
        // not taken for its own end.
        obj->dispFlags &= ~(GM_DISP_LOOP | GM_DISP_MOTION_END);
        objSetChannelMotion(obj->model, 0, 0);
    }
    if (hasSecond(obj) && a.motion[1] >= 0) {
        GM_OBJ_MODEL* m2 = &deco2(obj)->model2;
        objModelLoadMotion(nullptr, m2, 0, 0, nullptr, a.motion[1], archive, 64, 16);
        objSetChannelMotion(m2, 0, 0);
    }
}

void gmDecoLoadMatMotions(GM_OBJ_WORK* obj) {
    // Works like gmDecoLoadMotions on the material archive, but leaves the display flags alone.
    GM_DECO_WORK* d = deco(obj);
    const GM_DECO_ATTR& a = attrOf(obj);
    void* archive = matMotionArchive(d->type);
    if (archive == nullptr)
        return;
    if (a.material[0] >= 0 && obj->model != nullptr) {
        objModelLoadMatMotion(archive, obj->model, 0, nullptr, nullptr, a.material[0], 64, 16);
        objSetModelMatMotion(obj->model, 0);
    }
    if (hasSecond(obj) && a.material[1] >= 0) {
        GM_OBJ_MODEL* m2 = &deco2(obj)->model2;
        objModelLoadMatMotion(archive, m2, 0, nullptr, nullptr, a.material[1], 64, 16);
        objSetModelMatMotion(m2, 0);
    }
}

void gmDecoSetTouchBox(GM_OBJ_WORK* obj) {
    GM_DECO_WORK* d = deco(obj);
    const GM_DECO_ATTR& a = attrOf(obj);
    GM_HIT_RECT* r = &d->rect;
    // The rectangle is part of the object's own work, so it lives exactly as long as the object it
    // points back to.
    objSetHitRectArray(obj, r, 1);
    objHitRectSetGroup(r, 1, 1);
    objHitRectSetAttack(r, 0, 0);
    objHitRectSetDefence(r, 0xFFFE, 0);
    r->flags = (r->flags & ~0x10300u) | 0x484u;
    r->owner = obj;
    // The row's touch routine is the handler; it finds the decoration through the owner set above.
    r->onDefend = a.touch;
    const int16_t w = a.box[0];
    const int16_t h = a.box[1];
    // With a box of 40 by 60, these two types are centred (-20..20, -30..30). A quarter turn gives
    // x 0..60 and y -20..20, and the rest stand on their position with x -20..20 and y -60..0.
    // Halving drops the fraction, so a width of 15 gives -7..7.
    if (d->type == 170 || d->type == 171)
        objHitRectSet3D(r, static_cast<int16_t>(-w / 2), static_cast<int16_t>(-h / 2), -500,
                        static_cast<int16_t>(w / 2), static_cast<int16_t>(h / 2), 500);
    else if (d->decoFlags & GM_DECO_QUARTER_TURN)
        objHitRectSet3D(r, 0, static_cast<int16_t>(-w / 2), -500, h, static_cast<int16_t>(w / 2),
                        500);
    else
        objHitRectSet3D(r, static_cast<int16_t>(-w / 2), static_cast<int16_t>(-h), -500,
                        static_cast<int16_t>(w / 2), 0, 500);
}

void gmDecoRelease(GS_TASK_HEADER* header) {
    auto* obj = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header));
    if (obj != nullptr) {
        GM_DECO_WORK* d = deco(obj);
        // The second model's motions are freed while the work can still be read, before objRelease
        // is given the header.
        if (hasSecond(obj))
            objModelFreeMotions(&deco2(obj)->model2);
        // x is restored only while it still holds the mark, so a value written to the record in
        // the meantime is kept.
        if (d->record != nullptr && d->record->x == 0xFF)
            d->record->x = d->savedX;
    }
    objRelease(header);
}

// ---- the families ----

GM_OBJ_WORK* gmDecoCreateGlow(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32) {
    return gmDecoCreateCore(record, x, y, sizeof(GM_DECO_WORK));
}

GM_OBJ_WORK* gmDecoCreateModelMat(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32 z) {
    GM_OBJ_WORK* obj = gmDecoCreateModel(record, x, y, z);
    if (obj != nullptr)
        gmDecoLoadMatMotions(obj);
    return obj;
}

GM_OBJ_WORK* gmDecoCreateModelMotionMat(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32 z) {
    GM_OBJ_WORK* obj = gmDecoCreateModel(record, x, y, z);
    if (obj != nullptr) {
        gmDecoLoadMotions(obj);
        gmDecoLoadMatMotions(obj);
    }
    return obj;
}

GM_OBJ_WORK* gmDecoCreateModelMotionTouch(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32 z) {
    GM_OBJ_WORK* obj = gmDecoCreateModel(record, x, y, z);
    if (obj != nullptr) {
        gmDecoLoadMotions(obj);
        // The core creator switched hit rectangles off; without this line the box would be set up
        // but stay disabled.
        obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
        gmDecoSetTouchBox(obj);
    }
    return obj;
}

GM_OBJ_WORK* gmDecoCreateModelTouch(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32 z) {
    GM_OBJ_WORK* obj = gmDecoCreateModel(record, x, y, z);
    if (obj != nullptr) {
        obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
        gmDecoSetTouchBox(obj);
    }
    return obj;
}

GM_OBJ_WORK* gmDecoCreateModelCentredBox(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32 z) {
    GM_OBJ_WORK* obj = gmDecoCreateModelMotionMat(record, x, y, z);
    if (obj != nullptr) {
        obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
        // The box is centred only for types 170 and 171; the shape is chosen in gmDecoSetTouchBox,
        // not by this creator.
        gmDecoSetTouchBox(obj);
    }
    return obj;
}

GM_OBJ_WORK* gmDecoCreateZoneEffect(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32) {
    GM_OBJ_WORK* obj = gmDecoCreateCore(record, x, y, sizeof(GM_DECO_WORK));
    if (obj == nullptr)
        return nullptr;
    const GM_DECO_ATTR& a = attrOf(obj);
    // In this family model[0] is the number of a zone effect, not an index into a model set.
    attachEffect(obj, a.model[0], 0, 0, 0, (a.decoFlags & GM_DECO_EFFECT_COLOUR) != 0);
    // The state routine now runs on the effect. Clearing it here keeps the decoration, which
    // remains as the effect's parent, from running it as well.
    obj->stateProc = nullptr;
    return obj;
}

GM_OBJ_WORK* gmDecoCreateTwoZoneEffects(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32) {
    GM_OBJ_WORK* obj = gmDecoCreateCore(record, x, y, sizeof(GM_DECO_WORK));
    if (obj == nullptr)
        return nullptr;
    const GM_DECO_ATTR& a = attrOf(obj);
    attachEffect(obj, a.model[0], 0, 0, 0, false);
    // The second effect is the next number after the first, so the two must be neighbours in the
    // effect list.
    attachEffect(obj, a.model[0] + 1, 0, 0, 0, false);
    obj->stateProc = nullptr;
    return obj;
}

GM_OBJ_WORK* gmDecoCreateOffsetEffect(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32 z) {
    GM_OBJ_WORK* obj = gmDecoCreateModel(record, x, y, z);
    if (obj == nullptr)
        return nullptr;
    const GM_DECO_ATTR& a = attrOf(obj);
    // The halves are signed: 0xFFC60020 gives 32 and -58. Here model[0] is the decoration's own
    // model and model[1] the effect number, and the decoration keeps its state routine.
    const int16_t dx = static_cast<int16_t>(a.param1 & 0xFFFF);
    const int16_t dy = static_cast<int16_t>((static_cast<uint32_t>(a.param1) >> 16) & 0xFFFF);
    // The parameter holds (32, -58): the effect sits 32 px right and 58 px up.
    attachEffect(obj, a.model[1], dx * kPixel, dy * kPixel, 32 * kPixel, false);
    return obj;
}

// ---- draw routines ----

void gmDecoDraw(GM_OBJ_WORK* obj) {
    standardDraw(obj);
    if (hasSecond(obj)) {
        const GM_OBJ_VEC& o = deco2(obj)->offset2;
        // The second model's depth follows the object's z here; the twin and reflecting draws
        // ignore the object's z.
        drawSecondAt(obj, o.x, o.y, obj->pos.z + o.z, false);
    }
}

void gmDecoDrawTwin(GM_OBJ_WORK* obj) {
    standardDraw(obj);
    if (hasSecond(obj)) {
        const GM_OBJ_VEC& o = deco2(obj)->offset2;
        // The depth is fixed at 400 pixels below offset2.z, wherever the object itself lies in z.
        drawSecondAt(obj, o.x, o.y, o.z - 400 * kPixel, false);
    }
}

void gmDecoDrawReflect(GM_OBJ_WORK* obj) {
    gmDecoDrawTwin(obj);
    if (hasSecond(obj)) {
        const GM_OBJ_VEC& o = deco2(obj)->offset2;
        // This is a further draw of the second model, upside down and 396 pixels higher on the
        // play field, at the same depth as the twin.
        drawSecondAt(obj, o.x, o.y - 396 * kPixel, o.z - 400 * kPixel, true);
    }
}

namespace {

void drawRefracting(GM_OBJ_WORK* obj, bool second) {
    const uint32_t layer = static_cast<uint32_t>(attrOf(obj).layer);
    // The view and the callback are pushed before the model is drawn, so the set-up comes ahead of
    // it on that layer.
    objPushViewForCamera(gmObjSys.camMode, layer, gmObjSys.camIndex);
    KY_RENDER_TARGET* copy = second ? gmDecoGetSceneCopy2(layer) : gmDecoGetSceneCopy(layer);
    // The callback's data is the render target pointer itself, hence the size of a pointer and the
    // address of the local.
    objDrawPushCallback(sizeof(copy), gmDecoDistortSetup, &copy, layer);
    if (obj->model != nullptr)
        obj->model->drawFlagsB |= kDistortDrawBit;
    gmDecoDraw(obj);
}

}  // namespace

void gmDecoDrawDistortTrail(GM_OBJ_WORK* obj) {
    drawRefracting(obj, false);
    // The first such decoration drawn in a frame also draws the trail group and marks it done, so
    // several on screen do not repeat it. Nothing is drawn or marked while the block count is
    // above 0.
    if (!gmPlyEfTrailDrawnThisFrame() && gmPlyEfTrailBlockCount() <= 0) {
        kyTrailDrawGroup(2, nullptr, static_cast<uint32_t>(attrOf(obj).layer));
        gmPlyEfSetTrailDrawn();
    }
}

void gmDecoDrawDistort(GM_OBJ_WORK* obj) { drawRefracting(obj, true); }

// ---- touch and timed routines ----

void gmDecoTouchSwing(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    if (self == nullptr || self->owner == nullptr || other == nullptr || other->owner == nullptr)
        return;
    GM_OBJ_WORK* obj = self->owner;
    const GM_OBJ_WORK* toucher = other->owner;
    // The rate is 0.04 for each pixel per frame: 2 pixels give 0.08. Anything under half a pixel
    // per frame falls below 0.02 and does not move the decoration.
    const float rate = std::fabs(static_cast<float>(toucherSpeed(toucher)) / 4096.0f * 0.04f);
    if (rate < 0.02f || obj->model == nullptr)
        return;
    // The toucher's facing picks the direction of the swing: motion 1 when mirrored, else 2.
    // Motion 0 is the rest motion that gmDecoSwingMain returns to.
    const int32_t motion = (toucher->dispFlags & GM_DISP_MIRROR_X) ? 1 : 2;
    if (deco(obj)->decoFlags & GM_DECO_TOUCH_BLEND) {
        objBlendModelMotion(obj->model, motion);
        // A blending type uses the rate as its blend step, so a faster toucher brings the swing in
        // sooner.
        obj->model->blendStep = rate;
    } else {
        objSetChannelMotion(obj->model, 0, motion);
    }
    obj->dispFlags &= ~(GM_DISP_LOOP | GM_DISP_MOTION_END);
    obj->stateProc = gmDecoSwingMain;
}

void gmDecoSwingMain(GM_OBJ_WORK* obj) {
    GM_OBJ_MODEL* m = obj->model;
    if (m == nullptr)
        return;
    if (deco(obj)->decoFlags & GM_DECO_TOUCH_BLEND) {
        if (m->curMotion != 0 && m->motion != nullptr) {
            const float end = kyMotionGetEndFrame(m->motion, m->curMotion) -
                              kyMotionGetStartFrame(m->motion, m->curMotion);
            // The blend back to rest starts 10 frames before the end, at frame 30 of a 40-frame
            // swing, so the motion never stops dead.
            if (m->curFrame >= end - 10.0f) {
                objBlendModelMotion(m, 0);
                m->blendStep = 0.03f;
            }
        }
    } else if (m->curMotion != 0 && (obj->dispFlags & GM_DISP_MOTION_END)) {
        objSetChannelMotion(m, 0, 0);
    }
    m->curSpeed = 1.0f;
    // This runs on every frame, so the loop bit follows the second-model flag whatever other code
    // did to it.
    if (deco(obj)->decoFlags & GM_DECO_SECOND_MODEL)
        obj->dispFlags |= GM_DISP_LOOP;
    else
        obj->dispFlags &= ~GM_DISP_LOOP;
}

void gmDecoTouchPlayOnce(GM_HIT_RECT* self, GM_HIT_RECT*) {
    if (self == nullptr || self->owner == nullptr)
        return;
    GM_OBJ_WORK* obj = self->owner;
    GM_OBJ_MODEL* m = obj->model;
    // work1 is the divisor below and the length of the play, so 0 means the decoration does not
    // react.
    if (m == nullptr || m->motion == nullptr || obj->work1 == 0)
        return;
    const float span = kyMotionGetEndFrame(m->motion, 0) - kyMotionGetStartFrame(m->motion, 0);
    objSetChannelMotion(m, 0, 0);
    // The speed fits work0 passes of the motion into work1 frames: a span of 60 with work0 2 and
    // work1 120 gives 1.0.
    m->curSpeed = span * static_cast<float>(obj->work0) / static_cast<float>(obj->work1);
    obj->dispFlags &= ~GM_DISP_HOLD;
    // Another touch during the play comes through here again and restarts both the motion and the
    // count.
    deco(obj)->countdown = obj->work1;
    obj->stateProc = gmDecoCountdownMain;
}

void gmDecoCountdownMain(GM_OBJ_WORK* obj) {
    GM_DECO_WORK* d = deco(obj);
    // A count of 120 returns early 119 times and ends on the 120th call; a count already at 0 ends
    // at once.
    if (d->countdown > 0 && --d->countdown > 0)
        return;
    if (obj->model != nullptr) {
        obj->model->curFrame = 0.0f;
        obj->model->curSpeed = 1.0f;
    }
    // The motion is held at frame 0 and the state routine removed, so nothing moves until the next
    // touch.
    obj->dispFlags |= GM_DISP_HOLD;
    obj->stateProc = nullptr;
}

void gmDecoTouchPanel(GM_HIT_RECT* self, GM_HIT_RECT*) {
    if (self == nullptr || self->owner == nullptr)
        return;
    GM_OBJ_WORK* obj = self->owner;
    // Switching the rectangles off makes this a single reaction; nothing in this routine turns
    // them on again.
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    obj->stateProc = gmDecoSideRunMain;
}

namespace {

void touchCard(GM_HIT_RECT* self, GM_HIT_RECT* other, bool turn) {
    if (self == nullptr || self->owner == nullptr || other == nullptr || other->owner == nullptr)
        return;
    GM_OBJ_WORK* obj = self->owner;
    const GM_OBJ_WORK* toucher = other->owner;
    // For the turning kind, a toucher on flat ground (angle 0) leaves the speed at 0, which also
    // stops a spin already under way.
    FX32 speed = 0;
    if (!turn)
        speed = toucherSpeed(toucher);
    else if (toucher->moveFlags & GM_MOVE_NO_GROUND_SPEED)
        speed = toucher->vel.y;
    else if (toucher->angle.z != 0)
        speed = toucher->groundSpeed;
    // The sign is kept as the direction of the spin. With work0 at 10, a speed of 6 pixels gives
    // 60 and stays silent, while 7 gives 70 and plays the cue.
    obj->work1 =
        static_cast<int32_t>(static_cast<float>(speed) / 4096.0f * static_cast<float>(obj->work0));
    if (std::abs(obj->work1) > 60)
        gmDecoCardsCue(deco(obj)->type);
}

int32_t towardZero(int32_t v) { return v > 0 ? v - 1 : v < 0 ? v + 1 : 0; }

}  // namespace

void gmDecoTouchCardRun(GM_HIT_RECT* self, GM_HIT_RECT* other) { touchCard(self, other, false); }
void gmDecoTouchCardTurn(GM_HIT_RECT* self, GM_HIT_RECT* other) { touchCard(self, other, true); }

void gmDecoSpinFrameMain(GM_OBJ_WORK* obj) {
    GM_OBJ_MODEL* m = obj->model;
    if (m != nullptr && m->motion != nullptr) {
        const float span = kyMotionGetEndFrame(m->motion, m->curMotion) -
                           kyMotionGetStartFrame(m->motion, m->curMotion);
        // work1 counts tenths of a frame and falls by 1 each call, so 70 moves 7 frames, then 6.9,
        // until the spin dies out.
        m->curFrame += static_cast<float>(obj->work1) / 10.0f;
        if (span > 0.0f) {
            // fmod keeps the sign, so a backward spin needs the span added: with a span of 60,
            // frame 3 less 7 is -4, which becomes 56.
            m->curFrame = std::fmod(m->curFrame, span);
            if (m->curFrame < 0.0f)
                m->curFrame += span;
        }
    }
    obj->work1 = towardZero(obj->work1);
}

void gmDecoSpinAngleMain(GM_OBJ_WORK* obj) {
    // 182.04443 is one degree in 65536ths of a turn. The division is on whole numbers, so 70 turns
    // 14 degrees (2548 units) and anything below 5 no longer turns, though it still counts down.
    // The cast wraps a full turn.
    obj->angle.y = static_cast<uint16_t>(
        obj->angle.y + static_cast<int32_t>(static_cast<float>(obj->work1 / 5) * 182.04443f));
    obj->work1 = towardZero(obj->work1);
}

void gmDecoRippleMain(GM_OBJ_WORK* obj) {
    if (obj->work2 == 0) {
        // The position goes out in whole pixels with y negated and raised by 10: a y of 200 pixels
        // becomes -190.
        GM_PLY_SCREEN_EFFECT_PARAM p{static_cast<float>(obj->pos.x / kPixel),
                                     static_cast<float>(10 - obj->pos.y / kPixel), -96.0f, 0.3f,
                                     1.0f};
        gmPlyRequestScreenEffect(1, p);
    }
    // The counter runs from 0 to 100 and back to 0, so a request goes out once every 101 calls.
    obj->work2 = obj->work2 >= 100 ? 0 : obj->work2 + 1;
}
