// Effect objects: the bare effect-class object, the object made from a row
// of the effect tables with the slots of its set, and the operations on its
// play mode, offset, rotation and colour; the defeat burst and the small
// creators built on the common table; the helpers' hit rectangles, spin and
// main routines.
#include <cmath>
#include <cstdio>

#include "game/include/gm_eff_obj.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_res_slot.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_stage_zone.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"

namespace {

// Creates effect objects from table rows and alters their placement, colour and play mode. The
// table creators check the id, turn the row into resource slots and meet in gmEffBuildFromRow,
// which makes the bare object, attaches effect data, textures and an optional mesh model, then
// applies the row's settings. Later operations reach the effect through obj->effect and do nothing
// for an object without one. The play mode has to be set before facing-dependent offsets and
// rotations, because these read a display flag that it writes. An object normally ends through
// gmEffMainDieAtEnd or a main routine from its row.
constexpr uint8_t kEffectGroup = 3;
constexpr uint16_t kEffectPriority = 0x1A00;
constexpr uint16_t kEffectClass = 5;
constexpr FX32 kGravity = 672;
constexpr FX32 kFallLimit = 61440;
constexpr int32_t kNone = -1;
constexpr int32_t kZoneWater = 2;
constexpr uint16_t kNoWater = 0xFFFF;
constexpr FX32 kPixel = 4096;
// With 65536 steps to a turn, this is about 10 degrees.
constexpr uint16_t kTurnStep = 1820;
constexpr uint32_t kEffWork = sizeof(GM_EFF_OBJ);  // every table's objects

void noHitCheck(GM_OBJ_WORK*) {}
void noHit(GM_HIT_RECT*, GM_HIT_RECT*) {}

GM_RES_SLOT* slotOrNone(int32_t n) { return n >= 0 ? objResSlotAt(n) : nullptr; }

// Null covers three cases alike: no slot number, no slot found, and a slot with nothing loaded.
void* slotData(int32_t n) {
    const GM_RES_SLOT* slot = slotOrNone(n);
    return slot != nullptr ? slot->data : nullptr;
}

GM_OBJ_EFFECT* effectOf(GM_OBJ_WORK* obj) { return obj != nullptr ? obj->effect : nullptr; }

// Rows already named for having no effect data: each is named once.
constexpr int kReportedMax = 64;
const GM_EFF_ROW* reported[kReportedMax];
int reportedCount = 0;

void reportMissing(const GM_EFF_ROW* row, int32_t dataSlot) {
    for (int i = 0; i < reportedCount; ++i)
        if (reported[i] == row)
            return;
    // Once the array is full, a further row is not remembered and so is printed each time it
    // occurs.
    if (reportedCount < kReportedMax)
        reported[reportedCount++] = row;
    std::fprintf(stderr,
                 "gmEff: the effect of member %d (slot %d) has no data; the object ends at once\n",
                 row->dataIndex, dataSlot);
}

// The texture list of the slot, made from the effect's texture archive when
// the slot is empty. The record keeps the slot only with the reference it
// took, so that its release gives back no reference it never had.
void takeTexList(GM_OBJ_EFFECT* e, GM_RES_SLOT* slot) {
    if (slot == nullptr)
        return;
    // A filled slot is shared and takes one more reference. An empty one is loaded from the
    // effect's texture archive, which must therefore be set before this call.
    if (slot->data != nullptr)
        objResAddRef(slot);
    else if (e->texArchive != nullptr)
        objResLoadTexList(slot, e->texArchive, nullptr);
    if (slot->data == nullptr)
        return;
    e->texSlot = slot;
    e->texList = static_cast<ZUS_TEXLIST*>(slot->data);
    e->texData = slot->data;
}

// The facing convention: without display flag 0x400000 x and z exchange.
ZUS_VECTOR facingOffset(const GM_OBJ_WORK* obj, float x, float y, float z) {
    // An offset of (8, 4, 2) becomes (8, -4, 2) with the flag and (-2, -4, 8) without it; y
    // changes sign either way.
    if (obj->dispFlags & GM_DISP_NO_FACING)
        return ZUS_VECTOR{x, -y, z};
    return ZUS_VECTOR{-z, -y, x};
}

void setOffset(GM_OBJ_WORK* obj, ZUS_VECTOR v) {
    GM_OBJ_EFFECT* e = effectOf(obj);
    if (e == nullptr)
        return;
    e->offset = v;
    e->offsetW = 1.0f;
}

void addOffset(GM_OBJ_WORK* obj, ZUS_VECTOR v) {
    GM_OBJ_EFFECT* e = effectOf(obj);
    if (e == nullptr)
        return;
    e->offset.x += v.x;
    e->offset.y += v.y;
    e->offset.z += v.z;
}

float pixels(FX32 v) { return static_cast<float>(v) / 4096.0f; }

void setFlag(uint32_t* word, uint32_t bit, bool on) {
    if (on)
        *word |= bit;
    else
        *word &= ~bit;
}

// (target - own) x 204 / 4096 rounded, and a quarter of the target's own
// movement when it runs the same way. In 64 bits: 204 x a distance of more
// than about 2570 pixels does not fit 32.
FX32 chaseSpeed(FX32 own, FX32 target, FX32 targetMove) {
    const int64_t d = static_cast<int64_t>(target) - own;
    // A target 100 pixels away is 409600 units off, which gives 20400, just under 5 pixels. If it
    // moves 8192 the same way, 2048 is added, making 22448.
    FX32 v = static_cast<FX32>((d * 204 + 2048) >> 12);
    if ((v > 0 && targetMove > 0) || (v < 0 && targetMove < 0))
        v += (targetMove + 2) >> 2;
    return v;
}

// A common-table effect placed at (x, y) or on its parent, with its offset.
GM_OBJ_WORK* commonWithOffset(int32_t id, GM_OBJ_WORK* parent, FX32 x, FX32 y, FX32 z) {
    GM_OBJ_WORK* obj = gmEffCreate(id, parent);
    if (obj != nullptr)
        gmEffSetOffset(obj, x, y, z);
    return obj;
}

// The slots of a table whose rows take theirs by id: without a model the
// set's shared texture archive and list, with one the row's own.
struct TableSlots {
    // archive, textureArchive and textureList are single slots for the whole table; data and the
    // four model entries are first slots, to which the row's id is added.
    int32_t archive, data, textureArchive, textureList;
    int32_t modelData, model, modelTextureArchive, modelTextureList;
};
constexpr TableSlots kCommonSlots = {
    GM_EFF_SLOT_COMMON_ARCHIVE,           GM_EFF_SLOT_COMMON_DATA,
    GM_EFF_SLOT_COMMON_TEX_ARCHIVE,       GM_EFF_SLOT_COMMON_TEX_LIST,
    GM_EFF_SLOT_COMMON_MODEL_DATA,        GM_EFF_SLOT_COMMON_MODEL,
    GM_EFF_SLOT_COMMON_MODEL_TEX_ARCHIVE, GM_EFF_SLOT_COMMON_MODEL_TEX_LIST};
constexpr TableSlots kBossSlots = {
    GM_EFF_SLOT_BOSS_ARCHIVE,           GM_EFF_SLOT_BOSS_DATA,
    GM_EFF_SLOT_BOSS_TEX_ARCHIVE,       GM_EFF_SLOT_BOSS_TEX_LIST,
    GM_EFF_SLOT_BOSS_MODEL_DATA,        GM_EFF_SLOT_BOSS_MODEL,
    GM_EFF_SLOT_BOSS_MODEL_TEX_ARCHIVE, GM_EFF_SLOT_BOSS_MODEL_TEX_LIST};

// Turns an id into slots and builds the object. Id 11 uses data slot s.data + 11 and the shared
// textures, or, if its row names a model, texture and model slots that are offset by 11 as well.
// An id out of range gives null before the table is read.
GM_OBJ_WORK* fromTable(const GM_EFF_TABLE_ROW* table, int32_t rows, const TableSlots& s, int32_t id,
                       GM_OBJ_WORK* parent, const char* name) {
    if (id < 0 || id >= rows) {
        std::fprintf(stderr, "gmEff: there is no %s effect %d\n", name, id);
        return nullptr;
    }
    const GM_EFF_ROW& row = table[id].row;
    const bool model = row.modelMember != kNone;
    return gmEffBuildFromRow(kEffWork, parent, &row, slotData(s.archive), s.data + id,
                             model ? s.modelTextureArchive + id : s.textureArchive,
                             model ? s.modelTextureList + id : s.textureList,
                             model ? s.modelData + id : kNone, model ? s.model + id : kNone);
}

}  // namespace

// Makes an effect-class object that has no effect attached yet. The size is raised to at least
// GM_EFF_OBJ because gmEffBuildFromRow casts the object to that type; a larger workSize leaves
// room for a caller's own fields behind it.
GM_OBJ_WORK* gmEffCreateChildObject(uint32_t workSize, GM_OBJ_WORK* parent) {
    const size_t size = workSize > sizeof(GM_EFF_OBJ) ? workSize : sizeof(GM_EFF_OBJ);
    GM_OBJ_WORK* obj = objCreate(kEffectGroup, kEffectPriority, 0, size);
    if (obj == nullptr)
        return nullptr;
    obj->category = kEffectClass;
    obj->drawProc = objDrawStandard;
    obj->drawProc2 = nullptr;
    obj->moveProc = nullptr;
    obj->postProc = objMoveStep;
    obj->hitCheckProc = noHitCheck;
    obj->lastProc = nullptr;
    obj->gravity = kGravity;
    obj->fallLimit = kFallLimit;
    if (parent != nullptr) {
        obj->parent = parent;
        // The position is copied once. Staying with the parent is a matter of
        // GM_OBJ_FOLLOW_PARENT, which gmEffSetPlayMode writes.
        obj->pos = parent->pos;
    }
    obj->objFlags |= GM_OBJ_COLL_LAYER1 | GM_OBJ_NO_HIT_RECTS | GM_OBJ_NO_RANGE_CHECK;
    obj->dispFlags |= GM_DISP_NO_ROTATION;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    return obj;
}

// Returns null for a missing row or when no object could be made. Missing effect data is not a
// null result: the object comes back set up but already flagged dead, so callers can go on placing
// it.
GM_OBJ_WORK* gmEffBuildFromRow(uint32_t workSize, GM_OBJ_WORK* parent, const GM_EFF_ROW* row,
                               void* archive, int32_t dataSlot, int32_t textureArchiveSlot,
                               int32_t textureListSlot, int32_t modelDataSlot, int32_t modelSlot) {
    if (row == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = gmEffCreateChildObject(workSize, parent);
    if (obj == nullptr)
        return nullptr;
    GM_EFF_OBJ* eff = reinterpret_cast<GM_EFF_OBJ*>(obj);
    GM_OBJ_EFFECT* e = &eff->effect;
    // Has to be set before gmEffSetPlayMode, which ignores an object without this pointer.
    obj->effect = e;

    GM_RES_SLOT* data = slotOrNone(dataSlot);
    // The archive is passed only if the slot is absent or empty; a slot that already holds the
    // data is used as it stands.
    objResLoadEffect(e, data != nullptr && data->data != nullptr ? nullptr : archive, data,
                     row->dataIndex);
    if (e->inst == nullptr) {
        // Such an effect never ends by itself: it goes the next frame.
        reportMissing(row, dataSlot);
        obj->objFlags |= GM_OBJ_DEAD;
    }
    // The archive goes first because takeTexList loads an empty list slot from it.
    if (slotData(textureArchiveSlot) != nullptr)
        objEffectSetTexArchive(e, slotOrNone(textureArchiveSlot));
    takeTexList(e, slotOrNone(textureListSlot));
    if (row->modelMember != kNone && modelDataSlot >= 0) {
        objEffectSetMeshData(e, slotOrNone(modelDataSlot));
        // Without its set's model the mesh particles draw nothing.
        if (slotData(modelSlot) != nullptr)
            objEffectSetMeshModel(obj, slotOrNone(modelSlot));
    }

    // Must come before stateProc is assigned below: gmEffSetPlayMode installs gmEffMainDieAtEnd,
    // which would otherwise replace the row's own routine.
    gmEffSetPlayMode(obj, row->mode, row->flags);
    // The row's offset is stored as written, without the sign change and exchange of facingOffset.
    e->offset = ZUS_VECTOR{row->offsetX, row->offsetY, row->offsetZ};
    e->offsetW = 1.0f;
    e->rot[0] = static_cast<uint16_t>(row->rotX);
    e->rot[1] = static_cast<uint16_t>(row->rotY);
    e->rot[2] = static_cast<uint16_t>(row->rotZ);
    // The scale gets 12 fraction bits, so 1.5 becomes 6144.
    const FX32 scale = static_cast<FX32>(std::lround(row->scale * 4096.0f));
    obj->scale = GM_OBJ_VEC{scale, scale, scale};
    obj->stateProc = row->main;
    e->camIndex = gmObjSys.camIndex;
    return obj;
}

GM_OBJ_WORK* gmEffCreate(int32_t kind, GM_OBJ_WORK* parent) {
    return fromTable(gmEffCommonTable, GM_EFF_COMMON_ROWS, kCommonSlots, kind, parent, "common");
}

GM_OBJ_WORK* gmEffCreateZoneEffect(int32_t index, GM_OBJ_WORK* parent, int32_t zone) {
    // The zone is tested first because the row count comes from that zone's table.
    if (zone < 0 || zone >= GM_EFF_ZONE_COUNT || index < 0 ||
        index >= gmEffZoneTables[zone].count) {
        std::fprintf(stderr, "gmEff: effect zone %d has no effect %d\n", zone, index);
        return nullptr;
    }
    const GM_EFF_ZONE_ROW& z = gmEffZoneTables[zone].rows[index];
    // A row with a model takes four slots, seven apart: model data, model, texture archive and
    // texture list. A base of 100 gives 100, 107, 114 and 121. Without a base it falls back to the
    // zone's shared textures and has no model.
    const int32_t base = z.modelSlotBase;
    const bool model = z.row.modelMember != kNone && base != kNone;
    return gmEffBuildFromRow(kEffWork, parent, &z.row, slotData(GM_EFF_SLOT_ZONE_ARCHIVE),
                             gmEffZoneDataSlot(zone, z.row.dataIndex),
                             model ? base + 14 : GM_EFF_SLOT_ZONE_TEX_ARCHIVE,
                             model ? base + 21 : GM_EFF_SLOT_ZONE_TEX_LIST, model ? base : kNone,
                             model ? base + 7 : kNone);
}

GM_OBJ_WORK* gmEffCreateEnemyEffect(int32_t index, GM_OBJ_WORK* parent) {
    if (index < 0 || index >= GM_EFF_ENEMY_ROWS) {
        std::fprintf(stderr, "gmEff: there is no enemy effect %d\n", index);
        return nullptr;
    }
    const GM_EFF_ENEMY_ROW& r = gmEffEnemyTable[index];
    // Rows without slots find none: their data is not there, and they end.
    const bool slots = r.archiveSlot != kNone;
    // The slots of a row are neighbours: with data at 40 and textures at 50, the model data is 41,
    // the model 42 and the texture list 51.
    const bool model = slots && r.row.modelMember != kNone;
    return gmEffBuildFromRow(kEffWork, parent, &r.row, slotData(r.archiveSlot), r.dataSlot,
                             r.textureSlot, slots ? r.textureSlot + 1 : kNone,
                             model ? r.dataSlot + 1 : kNone, model ? r.dataSlot + 2 : kNone);
}

GM_OBJ_WORK* gmEffCreateBossEffect(int32_t kind, GM_OBJ_WORK* parent) {
    return fromTable(gmEffBossTable, GM_EFF_BOSS_ROWS, kBossSlots, kind, parent, "boss");
}

// Can be called again on a live object: each play flag is written both ways, so none lingers from
// an earlier call. A mode outside 0 to 2 leaves the two space flags as they were. stateProc is
// replaced as well, so a caller's own routine has to be set afterwards.
void gmEffSetPlayMode(GM_OBJ_WORK* obj, int32_t mode, int32_t flags) {
    GM_OBJ_EFFECT* e = effectOf(obj);
    if (e == nullptr)
        return;
    GM_EFF_OBJ* eff = reinterpret_cast<GM_EFF_OBJ*>(obj);
    eff->playMode = mode;
    eff->playFlags = flags;
    switch (mode) {
        case 0: e->flags &= ~(GM_EFFECT_OBJECT_SPACE | GM_EFFECT_BY_MATRIX); break;
        case 1:
            e->flags |= GM_EFFECT_OBJECT_SPACE;
            e->flags &= ~GM_EFFECT_BY_MATRIX;
            break;
        case 2: e->flags |= GM_EFFECT_OBJECT_SPACE | GM_EFFECT_BY_MATRIX; break;
        default: break;
    }
    setFlag(&obj->dispFlags, GM_DISP_NO_FACING, flags & GM_EFF_PLAY_NO_FACING);
    setFlag(&obj->objFlags, GM_OBJ_FOLLOW_PARENT, flags & GM_EFF_PLAY_FOLLOW);
    setFlag(&e->flags, GM_EFFECT_SCALE_XYZ, flags & GM_EFF_PLAY_SCALE_XYZ);
    // Inverted, like GM_OBJ_KEEP_HIDDEN below: flags of 0 set these two bits and clear the other
    // four.
    setFlag(&obj->dispFlags, GM_DISP_NO_ROTATION, !(flags & GM_EFF_PLAY_ANGLES));
    setFlag(&e->flags, GM_EFFECT_TURN_RUNNING, flags & GM_EFF_PLAY_TURN_RUNNING);
    setFlag(&obj->objFlags, GM_OBJ_KEEP_HIDDEN, !(flags & GM_EFF_PLAY_PARENT_HIDDEN));
    e->camMode = gmObjSys.camMode;
    obj->stateProc = gmEffMainDieAtEnd;
}

void gmEffSetLoopKeepMain(GM_OBJ_WORK* obj, int32_t flags) {
    if (obj == nullptr)
        return;
    // Kept and put back because gmEffSetPlayMode would leave gmEffMainDieAtEnd in its place.
    const GM_OBJ_PROC main = obj->stateProc;
    gmEffSetPlayMode(obj, 1, flags);
    obj->stateProc = main;
}

// Takes values with 12 fraction bits, so 40960 means 10 pixels. The facing flag is read now:
// changing it later does not convert an offset already stored.
void gmEffSetOffset(GM_OBJ_WORK* obj, FX32 x, FX32 y, FX32 z) {
    if (obj != nullptr)
        setOffset(obj, facingOffset(obj, pixels(x), pixels(y), pixels(z)));
}

void gmEffAddOffset(GM_OBJ_WORK* obj, FX32 x, FX32 y, FX32 z) {
    if (obj != nullptr)
        addOffset(obj, facingOffset(obj, pixels(x), pixels(y), pixels(z)));
}

void gmEffSetOffsetFloat(GM_OBJ_WORK* obj, float x, float y, float z) {
    if (obj != nullptr)
        setOffset(obj, facingOffset(obj, x, y, z));
}

void gmEffAddOffsetFacing(GM_OBJ_WORK* obj, float x, float y, float z) {
    if (obj != nullptr)
        addOffset(obj, facingOffset(obj, x, y, z));
}

// Stores the values untouched, with neither the sign change on y nor the exchange of x and z. A
// null obj is caught by effectOf.
void gmEffSetOffsetRaw(GM_OBJ_WORK* obj, float x, float y, float z) {
    setOffset(obj, ZUS_VECTOR{x, y, z});
}

void gmEffAddOffsetRaw(GM_OBJ_WORK* obj, float x, float y, float z) {
    addOffset(obj, ZUS_VECTOR{x, y, z});
}

void gmEffSetRotation(GM_OBJ_WORK* obj, uint16_t x, uint16_t y, uint16_t z) {
    if (GM_OBJ_EFFECT* e = effectOf(obj)) {
        e->rot[0] = x;
        e->rot[1] = y;
        e->rot[2] = z;
    }
}

void gmEffAddRotation(GM_OBJ_WORK* obj, uint16_t x, uint16_t y, uint16_t z) {
    if (GM_OBJ_EFFECT* e = effectOf(obj)) {
        // The cast keeps the sum in 16 bits, so angles wrap: 60000 + 10000 becomes 4464.
        e->rot[0] = static_cast<uint16_t>(e->rot[0] + x);
        e->rot[1] = static_cast<uint16_t>(e->rot[1] + y);
        e->rot[2] = static_cast<uint16_t>(e->rot[2] + z);
    }
}

void gmEffSetRotationFacing(GM_OBJ_WORK* obj, uint16_t angle) {
    GM_OBJ_EFFECT* e = effectOf(obj);
    if (e == nullptr)
        return;
    // With the flag, z alone changes and x and y keep their values. Without it the angle goes
    // negated into x and the others are cleared, so 16384 is stored as 49152.
    if (obj->dispFlags & GM_DISP_NO_FACING) {
        e->rot[2] = angle;
        return;
    }
    e->rot[0] = static_cast<uint16_t>(-angle);
    e->rot[1] = 0;
    e->rot[2] = 0;
}

void gmEffAddRotationFacing(GM_OBJ_WORK* obj, uint16_t angle) {
    GM_OBJ_EFFECT* e = effectOf(obj);
    if (e == nullptr)
        return;
    // Unlike gmEffSetRotationFacing, this leaves the other two angles alone in both cases.
    if (obj->dispFlags & GM_DISP_NO_FACING)
        e->rot[2] = static_cast<uint16_t>(e->rot[2] + angle);
    else
        e->rot[0] = static_cast<uint16_t>(e->rot[0] - angle);
}

void gmEffSetColor(GM_OBJ_WORK* obj, float r, float g, float b) {
    GM_OBJ_EFFECT* e = effectOf(obj);
    if (e == nullptr)
        return;
    e->overrideColour[0] = r;
    e->overrideColour[1] = g;
    e->overrideColour[2] = b;
    e->overrideColour[3] = 1.0f;
    e->flags |= GM_EFFECT_COLOUR_OVERRIDE;
}

void gmEffClearColor(GM_OBJ_WORK* obj) {
    GM_OBJ_EFFECT* e = effectOf(obj);
    if (e == nullptr)
        return;
    e->overrideColour[0] = e->overrideColour[1] = e->overrideColour[2] = 0.0f;
    e->overrideColour[3] = 1.0f;
    e->flags &= ~GM_EFFECT_COLOUR_OVERRIDE;
}

void gmEffSpawnDefeat(GM_OBJ_WORK* obj, FX32 x, FX32 y) {
    if (obj == nullptr)
        return;
    const uint16_t stage = gsGameStatus.stageId;
    // A stage id outside the table counts as zone 0 and so gets the common burst.
    const int32_t zone = stage < GM_STAGE_COUNT ? gmStageZoneKind[stage] : 0;
    const uint16_t level = gmMainWork.waterLevel;
    GM_OBJ_WORK* burst = nullptr;
    // y grows downward, so a larger value lies deeper. With obj at pixel 300 and y at 0 the tested
    // value is 252: a level of 200 gives the zone effect, a level of 260 the common one. The sum
    // is made in 64 bits so that it cannot overflow.
    if (zone == kZoneWater && level != kNoWater &&
        (static_cast<int64_t>(obj->pos.y) + y - 48 * kPixel) / kPixel > level)
        burst = gmEffCreateZoneEffect(1, obj, kZoneWater);
    else
        burst = gmEffCreate(11, nullptr);
    if (burst == nullptr)
        return;
    // The zone effect was created with obj as its parent; without the link the burst no longer
    // depends on obj. The common one had no parent to take a position from, so the position is
    // copied for both.
    burst->parent = nullptr;
    burst->pos = obj->pos;
    gmEffSetOffset(burst, x, y, 160 * kPixel);
}

GM_OBJ_WORK* gmEffCreateAt(FX32 x, FX32 y) {
    GM_OBJ_WORK* obj = gmEffCreate(53, nullptr);
    // The point goes into the object's position and not into the effect's offset, so facing does
    // not alter it.
    if (obj != nullptr)
        obj->pos = GM_OBJ_VEC{x, y, 160 * kPixel};
    return obj;
}

GM_OBJ_WORK* gmEffCreateContact(GM_OBJ_WORK* parent, FX32 x, FX32 y, FX32 z) {
    return commonWithOffset(80, parent, x, y, z + 16 * kPixel);
}

GM_OBJ_WORK* gmEffCreateHurt(GM_OBJ_WORK* parent, FX32 x, FX32 y) {
    return commonWithOffset(40, parent, x, y, 160 * kPixel);
}

GM_OBJ_WORK* gmEffCreateDefeat(const GM_OBJ_WORK* at, FX32 x, FX32 y) {
    GM_OBJ_WORK* obj = commonWithOffset(41, nullptr, x, y, 160 * kPixel);
    // The position is copied once and no parent is set, so the effect stays where it started even
    // if the source moves on.
    if (obj != nullptr && at != nullptr)
        obj->pos = at->pos;
    return obj;
}

// Entry 0 of both arrays belongs to rectDef and entry 1 to rectAtk. Both rectangles are left
// inactive with their hit state cleared, so they need GM_RECT_ACTIVE set before they can count.
void gmEffInitHitRectPair(GM_OBJ_WORK* obj, const uint16_t atkBits[2],
                          const uint16_t immuneBits[2]) {
    if (obj == nullptr)
        return;
    GM_EFF_OBJ* eff = reinterpret_cast<GM_EFF_OBJ*>(obj);
    GM_HIT_RECT* rects[2] = {&eff->rectDef, &eff->rectAtk};
    for (int i = 0; i < 2; ++i) {
        GM_HIT_RECT* r = rects[i];
        objHitRectSetGroup(r, 1, 1);
        objHitRectSetAttack(r, atkBits[i], 1);
        objHitRectSetDefence(r, immuneBits[i], 0);
        r->owner = obj;
        r->flags &= ~(GM_RECT_HIT_PENDING | GM_RECT_HAS_HIT | GM_RECT_WAS_HIT);
        r->flags &= ~GM_RECT_ACTIVE;
    }
    eff->rectDef.onDefend = noHit;
    eff->rectAtk.onAttack = noHit;
    // The pair is passed as an array of two starting at rectDef, so rectAtk must stay directly
    // behind it in GM_EFF_OBJ.
    objSetHitRectArray(obj, &eff->rectDef, 2);
}

// Sets the x and y velocity anew from the present distance, so it has to be called repeatedly to
// keep homing; the speed drops as the gap closes. vel.z is left alone.
void gmEffSpinTowardTarget(GM_OBJ_WORK* obj, const GM_OBJ_WORK* target) {
    if (obj == nullptr || target == nullptr)
        return;
    gmEffTurnStep(obj);
    obj->vel.x = chaseSpeed(obj->pos.x, target->pos.x, target->frameMove.x);
    obj->vel.y = chaseSpeed(obj->pos.y, target->pos.y, target->frameMove.y);
}

void gmEffTurnStep(GM_OBJ_WORK* obj) {
    // The cast wraps the angle: from 0, 36 calls reach 65520, just short of a full turn, and the
    // next gives 1804.
    if (obj != nullptr)
        obj->angle.z = static_cast<uint16_t>(obj->angle.z + kTurnStep);
}

// Only flags the object as dead. Unlike the operations above, it expects a valid obj.
void gmEffMainDieAtEnd(GM_OBJ_WORK* obj) {
    if (obj->dispFlags & GM_DISP_MOTION_END)
        obj->objFlags |= GM_OBJ_DEAD;
}

void gmEffMainFollowParentAngle(GM_OBJ_WORK* obj) {
    // Without a parent the object keeps the last angle it had.
    if (obj->parent != nullptr)
        obj->angle.z = obj->parent->angle.z;
    gmEffMainDieAtEnd(obj);
}
