// Switch walls: creation with the gate's cog and lever, the starting
// extension from the entry, the solid block over shared all-solid cells,
// the idle, delayed, extending and retracting states and the segment draw.
#include "game/gimmick/gm_gmk_sw_wall.h"

#include <cstdio>

#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_switch.h"
#include "game/include/gm_obj_flags.h"
#include "game/include/gm_res_slot.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"

// Moves a wall out of and back into its anchor by changing one value, extension, from which the
// solid block, the cog angle and the drawn segments are derived. idle compares the switch entry
// with the wall's present end and calls start, which picks a delay, a steady speed or following a
// latched value. extending and retracting then update extension on each call until stop returns
// the wall to idle. After a change to extension, updateShape has to run, or the block no longer
// matches what is drawn.
GM_GMK_FAMILY gmGmkSwWallFamily = {"gmGmkSwWall", {}, false};

namespace {

constexpr int32_t kModelSlot = 1010;
constexpr int32_t kTextureSlot = 1011;
constexpr int32_t kMatMotionSlot = 1012;
constexpr int32_t kMatMotionTable = 16;
constexpr int32_t kMotionTable = 64;

constexpr uint16_t kFirstType = 248;
constexpr uint16_t kFirstGate = 256;
constexpr uint16_t kLastType = 259;
constexpr int32_t kLengths[3] = {128, 256, 96};
constexpr int32_t kThickness[3] = {32, 32, 24};

constexpr uint16_t kInverted = 0x1;
constexpr uint16_t kDelayed = 0x2;
// Four pixels a frame, so a 128 px wall needs 32 frames from end to end.
constexpr FX32 kSpeed = 0x4000;
constexpr int32_t kOne = 0x1000;
// Shared cells, no owner angle, and the block kind bit the terrain does not read.
constexpr uint32_t kBlockFlags = 0x18000020;
constexpr uint32_t kUnusedDrawObject = 0x20;
constexpr int32_t kSegment = 32;

struct GateRow {
    float cogX, cogY, leverX, leverY;
    uint16_t cogBase;
    bool mirrored;
    uint16_t angleZ;
};
// The rows are in order of direction, with offsets in pixels from the spawn point. The angles are
// 16-bit and wrap: 0xF556 and 0x0AAA add up to 0x10000, so the first two cogs start turned by
// equal amounts in opposite senses.
constexpr GateRow kGates[4] = {
    {-35.2f, 16.8f, -48.0f, 12.0f, 0xF556, false, 0x0000},
    {35.2f, 16.8f, 48.0f, 12.0f, 0x0AAA, true, 0x0000},
    {16.8f, -35.2f, 12.0f, -48.0f, 0x2000, true, 0xC000},
    {16.8f, 35.2f, 12.0f, 48.0f, 0x0AAA, false, 0xC000},
};

GM_GMK_SW_WALL_WORK* work(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_SW_WALL_WORK*>(obj); }
uint16_t flagsOf(GM_OBJ_WORK* obj) {
    const GM_MAP_EVENT_REC* r = work(obj)->gmk.com.mapRec;
    return r != nullptr ? r->flags : 0;
}
bool inverted(GM_OBJ_WORK* obj) { return (flagsOf(obj) & kInverted) != 0; }

// Off and not inverted, or on and inverted: the wall should stand extended.
bool asksExtension(GM_OBJ_WORK* obj) {
    return (gmGmkSwitchIsOn(work(obj)->id) != 0) == inverted(obj);
}

FX32 delayOf(const GM_MAP_EVENT_REC* r) {
    // The first byte is signed and can shorten the seconds in the second one: -10 and 1 give 50
    // frames.
    return (static_cast<int8_t>(r->param[1]) + r->param[2] * 60) * GM_GMK_PIXEL;
}

void updateShape(GM_OBJ_WORK* obj) {
    GM_GMK_SW_WALL_WORK* w = work(obj);
    // A 64 px extension gives 65536, one full turn of a 16-bit angle, and a 4 px step gives
    // 0x1000. Longer travel wraps in the cast, which leaves the angle itself right.
    int16_t turn = static_cast<int16_t>((w->extension / 64) * 16);
    if (w->gmk.com.eneFlag & GM_GMK_SW_WALL_MIRRORED)
        turn = static_cast<int16_t>(-turn);
    w->cogTurn = turn;
    int32_t corner = 0;
    int32_t size = 0;
    gmGmkSwWallBlockExtent(w->length, w->direction, w->extension, &corner, &size);
    GM_OBJ_COLL_BLOCK& b = w->gmk.com.collBlock;
    // Only the axis of movement is written; the other side of the block is set once at creation.
    if (w->direction < 2) {
        b.left = static_cast<int16_t>(corner);
        b.width = static_cast<uint16_t>(size);
    } else {
        b.top = static_cast<int16_t>(corner);
        b.height = static_cast<uint16_t>(size);
    }
}

void idle(GM_OBJ_WORK* obj);
void extending(GM_OBJ_WORK* obj);
void retracting(GM_OBJ_WORK* obj);

void playMoveCue(GM_OBJ_WORK* obj) {
    GM_GMK_SW_WALL_WORK* w = work(obj);
    w->gmk.com.collBlock.owner = obj;
    // The cue is stopped before it is played again, so a reversal restarts it. Gates have no sound
    // and move silently.
    if (w->se != nullptr) {
        gsSoundStopSe(w->se, 0);
        gsSoundPlaySe(w->se, "Boss3_01");
    }
}

void beginMove(GM_OBJ_WORK* obj, bool extend) {
    // The flag stays set through reversals until stop clears it at one of the ends.
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    obj->stateProc = extend ? extending : retracting;
    playMoveCue(obj);
}

void delayed(GM_OBJ_WORK* obj) {
    GM_GMK_SW_WALL_WORK* w = work(obj);
    // The switch is not read during the wait. If it changed meanwhile, the first call of extending
    // or retracting notices and calls start for the other way.
    w->delay = objTimerDown(w->delay);
    if (w->delay == 0)
        beginMove(obj, w->delayedExtend);
}

// Extending waits with flag bits 0 and 1 set, retracting with bit 1 alone.
void start(GM_OBJ_WORK* obj, bool extend) {
    GM_GMK_SW_WALL_WORK* w = work(obj);
    if (gmGmkSwitchIsLatched(w->id)) {
        // A speed of 0 is the mark for following the latched value, and this path skips the delay.
        w->speed = 0;
    } else {
        w->speed = kSpeed;
        const uint16_t f = flagsOf(obj);
        // Callers pass the direction the switch asks for, so both waiting cases mean that the
        // switch is on: an inverted wall extends then, a plain one retracts. Turning the switch
        // off moves the wall without delay.
        const bool wait = (f & kDelayed) && (((f & kInverted) != 0) == extend);
        const GM_MAP_EVENT_REC* r = w->gmk.com.mapRec;
        if (wait && r != nullptr) {
            obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
            w->delay = delayOf(r);
            w->delayedExtend = extend;
            obj->stateProc = delayed;
            return;
        }
    }
    beginMove(obj, extend);
}

void stop(GM_OBJ_WORK* obj) {
    GM_GMK_SW_WALL_WORK* w = work(obj);
    obj->objFlags &= ~GM_OBJ_NO_RANGE_CHECK;
    obj->stateProc = idle;
    w->gmk.com.collBlock.owner = obj;
    if (w->se != nullptr)
        gsSoundStopSe(w->se, 0);
}

FX32 followedExtension(GM_OBJ_WORK* obj) {
    GM_GMK_SW_WALL_WORK* w = work(obj);
    const int32_t v = gmGmkSwitchGetValue(w->id);
    // The value runs from 0 to 0x1000, so length times value is already a fixed-point pixel count.
    // A length of 128 with 0x400 gives 32 px, or 96 px when inverted.
    return w->length * (inverted(obj) ? kOne - v : v);
}

void idle(GM_OBJ_WORK* obj) {
    GM_GMK_SW_WALL_WORK* w = work(obj);
    const bool extend = asksExtension(obj);
    // Exact comparison works because extending and retracting clamp to precisely the full length
    // and 0 before they stop.
    if (w->extension == 0 && extend)
        start(obj, true);
    else if (w->extension == w->length * GM_GMK_PIXEL && !extend)
        start(obj, false);
}

void extending(GM_OBJ_WORK* obj) {
    // A reversal only changes the state; the wall moves the other way from the next call on,
    // starting at its present extension.
    if (!asksExtension(obj)) {
        start(obj, false);
        return;
    }
    GM_GMK_SW_WALL_WORK* w = work(obj);
    const FX32 full = w->length * GM_GMK_PIXEL;
    w->extension = w->speed == 0 ? followedExtension(obj) : w->extension + w->speed;
    if (w->extension >= full) {
        // The clamp comes before updateShape, so the block's last update uses the exact end
        // position.
        w->extension = full;
        stop(obj);
    }
    updateShape(obj);
}

void retracting(GM_OBJ_WORK* obj) {
    if (asksExtension(obj)) {
        start(obj, true);
        return;
    }
    GM_GMK_SW_WALL_WORK* w = work(obj);
    w->extension = w->speed == 0 ? followedExtension(obj) : w->extension - w->speed;
    if (w->extension <= 0) {
        w->extension = 0;
        stop(obj);
    }
    updateShape(obj);
}

void wallRelease(GS_TASK_HEADER* header) {
    if (auto* obj = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header))) {
        GM_GMK_SW_WALL_WORK* w = work(obj);
        // Only lit walls had motions loaded into the third model. The wall's own resources go
        // first, and the common release comes last.
        if (w->gmk.com.eneFlag & GM_GMK_SW_WALL_LIT)
            objModelFreeMotions(&w->third);
        if (w->se != nullptr) {
            gsSoundStopSe(w->se, 0);
            gsSoundReleaseSe(w->se);
            w->se = nullptr;
        }
    }
    gmEneRelease(header);
}

void wallDraw(GM_OBJ_WORK* obj) {
    GM_GMK_SW_WALL_WORK* w = work(obj);
    const bool lit = (w->gmk.com.eneFlag & GM_GMK_SW_WALL_LIT) != 0;
    if (lit && w->third.motion != nullptr) {
        // Once a frame whatever the number of segments.
        const bool frozen = (gmObjSys.flags & GM_SYS_FROZEN) != 0;
        objModelStepMatMotion(&w->third, GM_DISP_LOOP | (frozen ? uint32_t{GM_DISP_HOLD} : 0u));
    }
    const int32_t e = w->extension >> 12;
    const int32_t half = w->length / 2;
    // The first segment lies 16 px inside the moving end, the next ones
    // 32 px apart toward the anchor.
    const bool growsForward = w->direction == 0 || w->direction == 2;
    // For a 128 px wall growing right and 40 px out, the moving end is at -24, the first segment's
    // centre at -40 and the next at -72. The last segment may stick out behind the anchor.
    const int32_t first = growsForward ? -half + e - kSegment / 2 : half - e + kSegment / 2;
    const int32_t step = growsForward ? -kSegment : kSegment;
    // Rounding up in fixed point draws a segment for even a fraction of a pixel; an extension of 0
    // draws none.
    const int32_t n = (w->extension + kSegment * GM_GMK_PIXEL - 1) / (kSegment * GM_GMK_PIXEL);
    // The draw call takes its flags by pointer, so the glow gets its own copy and the object's
    // flags do not gain these bits. Its motion was already stepped above.
    uint32_t glowFlags = obj->dispFlags | GM_DISP_LOOP | GM_DISP_NO_MOTION;
    for (int32_t i = 0; i < n; ++i) {
        const FX32 along = (first + i * step) * GM_GMK_PIXEL;
        GM_OBJ_VEC at = obj->pos;
        if (w->direction < 2)
            at.x += along;
        else
            at.y += along;
        if (obj->model != nullptr)
            objDrawModel(&obj->scale, obj->model, &at, &obj->angle, &obj->dispFlags);
        if (lit) {
            objDrawModel(&obj->scale, &w->second, &at, &obj->angle, &obj->dispFlags);
            objDrawModel(&obj->scale, &w->third, &at, &obj->angle, &glowFlags);
        }
    }
    if (w->gmk.com.eneFlag & GM_GMK_SW_WALL_GATE) {
        const bool mirrored = (w->gmk.com.eneFlag & GM_GMK_SW_WALL_MIRRORED) != 0;
        const GM_OBJ_VEC scale{mirrored ? -GM_GMK_PIXEL : GM_GMK_PIXEL, GM_GMK_PIXEL, GM_GMK_PIXEL};
        const GM_OBJ_ANGLE cogAngle{obj->angle.x, obj->angle.y,
                                    static_cast<uint16_t>(w->cogBase + w->cogTurn)};
        objDrawModel(&scale, &w->second, &w->cogPos, &cogAngle, &obj->dispFlags);
        objDrawModel(&obj->scale, &w->third, &w->leverPos, &obj->angle, &obj->dispFlags);
    }
}

FX32 startingExtension(GM_OBJ_WORK* obj) {
    GM_GMK_SW_WALL_WORK* w = work(obj);
    const int32_t id = w->id;
    const bool on = gmGmkSwitchIsOn(id) != 0;
    const int32_t v = gmGmkSwitchGetValue(id);
    const bool extend = asksExtension(obj);
    // Without a latch the wall starts at the end its switch asks for. The same holds for a latch
    // whose value is 0 with the switch on, or full with it off.
    if (!gmGmkSwitchIsLatched(id) || (v == 0 && on) || (v == kOne && !on))
        return extend ? w->length * GM_GMK_PIXEL : 0;
    return w->length * (extend ? kOne - v : v);
}

void copyModel(GM_OBJ_MODEL* into, int32_t n) {
    if (const GM_OBJ_MODEL* m = gmGmkFamilyModel(&gmGmkSwWallFamily, n))
        objCopyModelParams(m, into);
}

}  // namespace

// The size is rounded up to whole 8 px cells, and the excess goes behind the anchor so that the
// moving edge stays exact. A length of 128 extended by 20 gives size 24: growing right, the corner
// is -68 and the edge -44; growing left, the corner is 44.
void gmGmkSwWallBlockExtent(int32_t length, int32_t direction, FX32 extension, int32_t* corner,
                            int32_t* size) {
    const int32_t e = extension >> 12;
    const int32_t r = (e + 7) & ~7;
    const int32_t half = length / 2;
    *size = r;
    *corner = (direction == 0 || direction == 2) ? -half + e - r : half - e;
}

GM_OBJ_WORK* gmGmkSwWallCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr || record->type < kFirstType || record->type > kLastType) {
        std::fprintf(stderr, "gmGmkSwWallCreate: type %d is not a switch wall\n",
                     record != nullptr ? record->type : -1);
        gmGmkDecline(record);
        return nullptr;
    }
    // The third draw object is model 2: a set without it cannot serve.
    if (gmGmkFamilyModel(&gmGmkSwWallFamily, 2) == nullptr) {
        gmGmkDecline(record);
        return nullptr;
    }
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_SW_WALL_WORK), GM_GMK_PRIORITY,
                                 &gmGmkSwWallFamily, 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_GMK_SW_WALL_WORK* w = work(obj);
    // Each group of four types shares a size, and the remainder is the direction. Type 254 gives
    // 6, hence a length of 256 growing down.
    const int32_t t = record->type - kFirstType;
    w->id = gmGmkSwitchClampId(static_cast<int8_t>(record->param[0]));
    w->length = kLengths[t / 4];
    w->thickness = kThickness[t / 4];
    w->direction = t % 4;
    copyModel(&w->second, 1);
    copyModel(&w->third, 2);
    gsTaskSetRelease(wallRelease, obj->taskHeader);
    if (record->type < kFirstGate) {
        GM_RES_SLOT* slot = objResSlotAt(kMatMotionSlot);
        if (slot != nullptr && slot->data != nullptr)
            objModelLoadMatMotion(nullptr, &w->third, 0, slot, nullptr, 0, kMotionTable,
                                  kMatMotionTable);
        // The flag is set even if no motion data was loaded, which is why wallDraw tests the
        // motion pointer before stepping it.
        g->com.eneFlag |= GM_GMK_SW_WALL_LIT;
        w->se = gsSoundAllocSe();
    } else {
        w->third.flags |= kUnusedDrawObject;
        g->com.eneFlag |= GM_GMK_SW_WALL_GATE;
    }
    obj->pos.z = -10 * GM_GMK_PIXEL;
    obj->drawProc = wallDraw;

    if (record->type >= kFirstGate) {
        const GateRow& gate = kGates[record->type - kFirstGate];
        const float px = static_cast<float>(x >> 12);
        const float py = static_cast<float>(y >> 12);
        const auto fx = [](float v) { return static_cast<FX32>(v * 4096.0f); };
        w->cogPos = GM_OBJ_VEC{fx(px + gate.cogX), fx(py + gate.cogY), obj->pos.z};
        w->leverPos = GM_OBJ_VEC{fx(px + gate.leverX), fx(py + gate.leverY), obj->pos.z};
        w->cogBase = static_cast<int16_t>(gate.cogBase);
        obj->angle.z = gate.angleZ;
        if (gate.mirrored)
            g->com.eneFlag |= GM_GMK_SW_WALL_MIRRORED;
    }
    // This needs the id, the length and the record's flags, and updateShape below also needs the
    // mirrored bit, so both come after those are set.
    w->extension = startingExtension(obj);

    GM_OBJ_COLL_BLOCK& b = g->com.collBlock;
    b.flags |= kBlockFlags;
    b.cells = gmGmkSolidCells();
    b.cellAngles = w->cellAngles;
    b.owner = obj;
    if (w->direction < 2) {
        b.height = static_cast<uint16_t>(w->thickness);
        b.top = -16;
    } else {
        b.width = static_cast<uint16_t>(w->thickness);
        b.left = -16;
    }
    updateShape(obj);

    gmGmkSetUsualFlags(obj, obj->pos.z);
    g->com.eneFlag |= GM_ENE_NEVER_CRUSHES;
    const FX32 full = w->length * GM_GMK_PIXEL;
    if (w->extension == 0 || w->extension == full) {
        stop(obj);
    } else {
        // Standing part-way: it follows the latched value from the start.
        w->speed = 0;
        obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
        obj->stateProc = asksExtension(obj) ? extending : retracting;
    }
    return obj;
}

void gmGmkSwWallBuild() { gmGmkFamilyBuild(&gmGmkSwWallFamily, kModelSlot, kTextureSlot); }
void gmGmkSwWallRelease() { gmGmkFamilyRelease(&gmGmkSwWallFamily); }
