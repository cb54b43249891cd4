// The arena: the controller and its orders, the pillars' extend, creep,
// hurry, arrival, pull back and removal with their dust, bursts, cues and
// the arena rumble, the segment draw, and the two shutters with their
// lowering, raising, push, arrival and outside mask.
#include "game/gimmick/gm_gmk_pillar_f.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gm_res_slot.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_evt.h"
#include "game/stage/gm_pad_vib.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawcmd.h"

// Runs an arena whose pillars slide in from the sides and whose two shutters close or open it. The
// controller creates the shutters with itself, and gmGmkPillarFSetPattern fills its pillar slots;
// the pillars creep out until the pattern's period ends, then ctrlPatternWait drives them home in
// about 50 frames. Pieces move by vel while their stateProc tests for arrival, and one-shot
// userFlags bits choose the cues, bursts and quake. Controller and members point at each other, so
// each side clears the other's pointer when it goes.
GM_GMK_FAMILY gmGmkPillarFFamily = {"gmGmkPillarF", {}, false};
GM_GMK_FAMILY gmGmkShutterFFamily = {"gmGmkShutterF", {}, false};

namespace {

constexpr int32_t kPillarModelSlot = 1016;
constexpr int32_t kPillarTextureSlot = 1017;
constexpr int32_t kPillarMatSlot = 1018;
constexpr int32_t kShutterModelSlot = 1019;
constexpr int32_t kShutterTextureSlot = 1020;
constexpr int32_t kShutterMatSlot = 1021;
constexpr int32_t kThirdZone = 2;
constexpr int32_t kFinalZone = 4;
constexpr int32_t kEffectZone = 2;
constexpr FX32 kPx = GM_GMK_PIXEL;
constexpr uint16_t kCtrlType = 279;
constexpr uint16_t kShutterType = 373;
constexpr uint16_t kFirstPillarType = 369;
constexpr FX32 kShutterSpeed = 0x3000;
constexpr FX32 kRaise = 224 * kPx;
constexpr uint32_t kMaskLayer = 5;

// Per pillar kind (type - 369).
constexpr int32_t kDir[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
// Pixel offset from the record's place to the rest position, by zone row and kind. It points
// against kDir, and the final zone's row sits 10 pixels further back.
constexpr int32_t kRest[2][4][2] = {{{-46, 16}, {46, 16}, {20, -50}, {20, 42}},
                                    {{-56, 16}, {56, 16}, {20, -60}, {20, 52}}};
// left and top are indexed by zone row: 0 for the third zone, 1 for the final one.
struct BlockRow {
    int16_t width, height, left[2], top[2];
};
// In the third zone opposite kinds share one offset, and creation sets a mirror flag on kinds 0
// and 2. The final zone sets no mirror, so there the opposite kinds carry different offsets, such
// as -270 against -40.
constexpr BlockRow kBlocks[4] = {{310, 40, {-30, -270}, {-20, -20}},
                                 {310, 40, {-30, -40}, {-20, -20}},
                                 {40, 190, {-20, -20}, {-30, -150}},
                                 {40, 190, {-20, -20}, {-30, -40}}};
// Entry 0 is the head, drawn as the object's own model, so a count of 9 means 8 segments. step is
// the distance behind the head in 40 pixel cells.
struct ModelList {
    int32_t count;
    int32_t record[9];
    int32_t step[9];
    int32_t segmentMat;  // -1 none
};
constexpr ModelList kModels[2][4] = {
    {{6, {0, 1, 2, 1, 2, 3}, {0, 0, 2, 4, 6, 8}, -1},
     {6, {0, 1, 2, 1, 2, 3}, {0, 0, 2, 4, 6, 8}, -1},
     {4, {4, 5, 6, 7}, {0, 0, 2, 4}, -1},
     {4, {4, 5, 6, 7}, {0, 0, 2, 4}, -1}},
    {{9, {4, 5, 5, 5, 5, 5, 5, 5, 5}, {0, 0, 1, 2, 3, 4, 5, 6, 7}, 3},
     {9, {6, 7, 7, 7, 7, 7, 7, 7, 7}, {0, 0, 1, 2, 3, 4, 5, 6, 7}, 2},
     {5, {2, 3, 3, 3, 3}, {0, 0, 1, 2, 3}, 0},
     {5, {0, 1, 1, 1, 1}, {0, 0, 1, 2, 3}, 1}},
};
// Slots: the type and the cell of each.
struct SlotRow {
    uint16_t type;
    int32_t column, row;
};
// Maps a slot to a side of the arena and a cell on it: slot 10 is type 372 at column 2, row 5, and
// slot 18 is type 369 at column 0, row 2.
constexpr SlotRow slotRow(int j) {
    if (j < 8)
        return {371, j, 0};
    if (j < 16)
        return {372, j - 8, 5};
    if (j < 21)
        return {369, 0, j - 16};
    return {370, 8, j - 21};
}
constexpr int32_t kDustThird[4] = {25, 25, 26, 24};
constexpr int32_t kDustFinal[4] = {48, 48, 49, 47};
constexpr uint16_t kBurstAngle[4] = {0xC001, 0x3FFF, 0, 0x7FFF};

GM_GMK_PILLAR_CTRL_WORK* ctrl(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_GMK_PILLAR_CTRL_WORK*>(obj);
}
GM_GMK_PILLAR_F_WORK* pillar(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_GMK_PILLAR_F_WORK*>(obj);
}
GM_GMK_SHUTTER_F_WORK* shutter(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_GMK_SHUTTER_F_WORK*>(obj);
}
bool arenaZone(int32_t zone) { return zone == kThirdZone || zone == kFinalZone; }
// Every zone but the final one uses row 0, including zones outside the arena, where a shutter can
// still be created.
int zoneRow() { return gmGmkZoneKind() == kFinalZone ? 1 : 0; }
// Falls back to kind 0 for a missing record or another type, which keeps the table lookups in
// range.
int32_t kindOf(const GM_OBJ_WORK* obj) {
    const GM_MAP_EVENT_REC* r = reinterpret_cast<const GM_ENE_COM_WORK*>(obj)->mapRec;
    const int32_t k = r != nullptr ? r->type - kFirstPillarType : 0;
    return k >= 0 && k < 4 ? k : 0;
}
// A killed object can stay in the controller's arrays until its release, so the pointer alone does
// not show that it is usable.
bool alive(const GM_OBJ_WORK* obj) {
    return obj != nullptr && !(obj->objFlags & (GM_OBJ_DEAD | GM_OBJ_KILL));
}
// Rounds to the nearest unit with halves away from zero, the same way in both directions: 125 / 50
// gives 3 and -125 / 50 gives -3.
FX32 roundedDiv(FX32 v, int32_t n) {
    return static_cast<FX32>(std::lround(static_cast<double>(v) / n));
}

void rumbleStart() { gmPadVibPulseStrength(8192, -1.0f); }
// The rumble has no owner: a stop from one pillar or shutter also ends what another one started.
void rumbleStop() {
    if (GM_PAD_VIB_WORK* vib = gmPadVibGetWork();
        vib != nullptr && (gsGameStatus.statusFlag & GS_STATUS_SAVE_IN_USE)) {
        vib->type = 0;
        vib->priority = 0;
        vib->flags &= ~0x1u;
        vib->ramp = vib->spare = vib->period = vib->elapsed = 0.0f;
    }
    gmPadVibClear();
}

// The dust effect a pillar or shutter keeps: the effect's release clears the
// link, so a link that is set names an effect not yet released.
void keepDust(GM_OBJ_WORK*& dust, GM_OBJ_WORK* eff) {
    dust = eff;
    // Registers the address of the owner's own field, so dust must refer to a member of the work
    // and not to a local copy.
    gmEffSetOwnerLink(eff, &dust);
}

void stopDust(GM_OBJ_WORK*& dust) {
    if (dust == nullptr)
        return;
    if (!(dust->objFlags & GM_OBJ_DEAD))
        objEffectStop(dust);
    // The link is cut before the owner lets go; otherwise the effect's later release would write
    // into a work that may be gone.
    gmEffSetOwnerLink(dust, nullptr);
    dust = nullptr;
}

void stopSe(GS_SE_PLAYER* se) {
    if (se != nullptr)
        gsSoundStopSe(se, 0);
}

// The effect has no parent, so x, y and z are arena positions and it stays put while the pillar or
// shutter moves.
GM_OBJ_WORK* effectAt(bool zoneEffect, int32_t index, FX32 x, FX32 y, FX32 z) {
    GM_OBJ_WORK* eff = zoneEffect ? gmEffCreateZoneEffect(index, nullptr, kEffectZone)
                                  : gmEffCreate(index, nullptr);
    if (eff != nullptr)
        eff->pos = GM_OBJ_VEC{x, y, z};
    return eff;
}

// Forgets a released member in its controller.
void leaveController(GM_OBJ_WORK* obj) {
    GM_OBJ_WORK* parent = obj->parent;
    // The parent is already null when the controller went first or has dropped this pillar itself.
    if (parent == nullptr)
        return;
    GM_GMK_PILLAR_CTRL_WORK* c = ctrl(parent);
    for (GM_OBJ_WORK*& p : c->pillar)
        if (p == obj)
            p = nullptr;
    for (GM_OBJ_WORK*& s : c->shutter)
        if (s == obj)
            s = nullptr;
}

// ---- pillars ----

void pillarIdle(GM_OBJ_WORK*) {}
void pillarMove(GM_OBJ_WORK* obj);

// Ends a move by putting the pillar exactly on its target, whatever the last step overshot.
// Creation uses it to enter the idle state, and a new pattern uses it to finish a move still
// running.
void snap(GM_OBJ_WORK* obj) {
    GM_GMK_PILLAR_F_WORK* w = pillar(obj);
    obj->pos = w->target;
    obj->vel.x = obj->vel.y = 0;
    obj->stateProc = pillarIdle;
    stopDust(w->dust);
}

// Reaching or passing the target counts: at vel 5 a step from 98 to 103 passes target 100. One
// axis is enough because a pillar slides along its kDir axis only. Zero speed counts as well,
// since a distance below 25 units divided by 50 rounds to no speed and would never arrive.
bool arrived(const GM_OBJ_WORK* obj) {
    const GM_GMK_PILLAR_F_WORK* w = reinterpret_cast<const GM_GMK_PILLAR_F_WORK*>(obj);
    const GM_OBJ_VEC& v = obj->vel;
    if (v.x == 0 && v.y == 0)
        return true;
    return (v.x < 0 && w->target.x >= obj->pos.x) || (v.x > 0 && w->target.x <= obj->pos.x) ||
           (v.y < 0 && w->target.y >= obj->pos.y) || (v.y > 0 && w->target.y <= obj->pos.y);
}

void pillarDust(GM_OBJ_WORK* obj) {
    GM_GMK_PILLAR_F_WORK* w = pillar(obj);
    if (w->dust != nullptr)
        return;
    const int32_t k = kindOf(obj);
    const bool final = zoneRow() == 1;
    // The distance undoes the rest offset, so the dust marks the place of the record: for kind 0,
    // -46 + 46 gives 0 in the third zone and -56 + 56 gives 0 in the final one. Kinds 2 and 3 end
    // 4 pixels above it.
    const int32_t d = final ? 56 : 46;
    FX32 x = w->rest.x, y = w->rest.y;
    if (k == 0)
        x += d * kPx;
    else if (k == 1)
        x -= d * kPx;
    else if (k == 2)
        y += d * kPx;
    else
        y -= d * kPx;
    keepDust(w->dust, effectAt(!final, final ? kDustFinal[k] : kDustThird[k], x, y, -128 * kPx));
    if (w->dust != nullptr && k == 0)
        w->dust->dispFlags |= GM_DISP_MIRROR_X;
}

void pillarBurst(GM_OBJ_WORK* obj) {
    const GM_GMK_PILLAR_F_WORK* w = pillar(obj);
    const int32_t k = kindOf(obj);
    const bool final = zoneRow() == 1;
    const int32_t d = final ? 40 : 30;
    // Placed from target and not from pos, because pillarMove calls this before snap has corrected
    // the overshoot.
    GM_OBJ_WORK* eff = effectAt(!final, final ? 50 : 27, w->target.x + kDir[k][0] * d * kPx,
                                w->target.y + kDir[k][1] * d * kPx, 160 * kPx);
    if (eff != nullptr)
        eff->angle.z = kBurstAngle[k];
}

// Delays of 0 and 1 both start the pillar on the first call, and a delay of 53 starts it on the
// 53rd. The test for arrival begins one call later, in pillarMove.
void pillarWait(GM_OBJ_WORK* obj) {
    if (obj->work1 > 0)
        --obj->work1;
    if (obj->work1 > 0)
        return;
    GM_GMK_PILLAR_F_WORK* w = pillar(obj);
    // vel has been set since extend or gmGmkPillarFResetAll; the flag set along with it is lifted
    // only now that the delay is over.
    obj->moveFlags &= ~GM_MOVE_NO_POST;
    obj->stateProc = pillarMove;
    pillarDust(obj);
    if (obj->userFlags & GM_GMK_PILLAR_START_CUE) {
        gsSoundPlaySe(w->se, "Boss3_01");
        obj->userFlags &= ~GM_GMK_PILLAR_START_CUE;
        rumbleStart();
    }
}

void pillarMove(GM_OBJ_WORK* obj) {
    if (!arrived(obj))
        return;
    GM_GMK_PILLAR_F_WORK* w = pillar(obj);
    // Only a marked pillar ends the rumble on arrival; the others leave it running for the marked
    // one.
    if (obj->userFlags & GM_GMK_PILLAR_MARKED) {
        pillarBurst(obj);
        obj->userFlags &= ~GM_GMK_PILLAR_MARKED;
        rumbleStop();
    }
    // The moving cue is stopped first because the arrival cue plays on the same player and would
    // otherwise be cut off.
    stopSe(w->se);
    if (obj->userFlags & GM_GMK_PILLAR_ARRIVE_CUE) {
        gsSoundPlaySe(w->se, "Boss3_02");
        obj->userFlags &= ~GM_GMK_PILLAR_ARRIVE_CUE;
    }
    snap(obj);
}

// Sets up a slide but does not start it; pillarWait does that after the delay. The length counts
// from the rest position and not from the current one, so a pillar reused by a new pattern still
// ends on the right cell.
void extend(GM_OBJ_WORK* obj, FX32 length, int32_t delay) {
    GM_GMK_PILLAR_F_WORK* w = pillar(obj);
    const int32_t k = kindOf(obj);
    // A slow creep that normally does not reach the target; ctrlPatternWait replaces it when the
    // period ends.
    const FX32 creep = zoneRow() == 1 ? 3072 : 2048;
    w->target = w->rest;
    w->target.x += length * kDir[k][0];
    w->target.y += length * kDir[k][1];
    obj->vel.x = kDir[k][0] * creep;
    obj->vel.y = kDir[k][1] * creep;
    obj->userFlags |= GM_GMK_PILLAR_START_CUE;
    obj->moveFlags |= GM_MOVE_NO_POST;
    obj->work1 = delay;
    obj->stateProc = pillarWait;
}

void pillarDraw(GM_OBJ_WORK* obj) {
    GM_GMK_PILLAR_F_WORK* w = pillar(obj);
    // The enlarged scale is for drawing only, and the head and the segments share it. The old
    // value goes back at the end so that other users of the object do not see it.
    const GM_OBJ_VEC scale = obj->scale;
    obj->scale.x = obj->scale.y = 5120;
    objDrawStandard(obj);
    const int32_t k = kindOf(obj);
    const bool frozen = (gmObjSys.flags & GM_SYS_FROZEN) != 0;
    for (int32_t i = 0; i < w->segmentCount; ++i) {
        // Segments trail against the direction of travel: for kind 0 with its head at x 200, step
        // 2 is drawn at x 120.
        const FX32 back = w->step[i] * 40 * kPx;
        const GM_OBJ_VEC at{obj->pos.x - kDir[k][0] * back, obj->pos.y - kDir[k][1] * back,
                            obj->pos.z};
        // While the game is frozen the segments are still drawn, but their material motion stands
        // still.
        uint32_t flags =
            obj->dispFlags | GM_DISP_LOOP | (frozen ? uint32_t{GM_DISP_NO_MOTION} : 0u);
        objDrawModel(&obj->scale, &w->segment[i], &at, &obj->angle, &flags);
    }
    obj->scale = scale;
}

// Everything that reads the work comes before gmEneRelease, which has to stay last. The sound is
// stopped before its player is given back, and the controller's slot is cleared so that it does
// not keep a stale pointer.
void pillarRelease(GS_TASK_HEADER* header) {
    if (auto* obj = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header))) {
        GM_GMK_PILLAR_F_WORK* w = pillar(obj);
        stopDust(w->dust);
        stopSe(w->se);
        rumbleStop();
        for (GM_OBJ_MODEL& m : w->segment)
            objModelFreeMotions(&m);
        if (w->se != nullptr)
            gsSoundReleaseSe(w->se);
        w->se = nullptr;
        leaveController(obj);
    }
    gmEneRelease(header);
}

// Shared first step of pillars and shutters. It switches off the defence and attack rects; the
// collision block is left for each creator to fill in.
GM_GMK_WORK* createBase(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, size_t size,
                        GM_GMK_FAMILY* family, int32_t model) {
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, size, GM_GMK_PRIORITY, family, model);
    if (g == nullptr)
        return nullptr;
    g->com.rectDef.flags &= ~GM_RECT_ACTIVE;
    g->com.rectAtk.flags &= ~GM_RECT_ACTIVE;
    return g;
}

void loadMat(GM_OBJ_MODEL* model, int32_t resSlot, int32_t member) {
    GM_RES_SLOT* slot = objResSlotAt(resSlot);
    // Without the resource the model simply has no material motion, which is why litFlags checks
    // for one before stepping it.
    if (slot == nullptr || slot->data == nullptr)
        return;
    objModelLoadMatMotion(nullptr, model, 0, slot, nullptr, 0, 64, 16);
    if (member >= 0)
        objSetModelMatMotion(model, member);
}

// ---- shutters ----

void shutterIdle(GM_OBJ_WORK*) {}
void shutterMove(GM_OBJ_WORK* obj);

void shutterDust(GM_OBJ_WORK* obj) {
    GM_GMK_SHUTTER_F_WORK* w = shutter(obj);
    if (w->dust != nullptr)
        return;
    const bool final = zoneRow() == 1;
    // Stands at home, the lowered position, whether the shutter is coming down or going up.
    keepDust(w->dust, effectAt(!final, final ? 47 : 24, w->home.x,
                               w->home.y - (final ? 32 : 48) * kPx, 96 * kPx));
}

void shutterBurst(GM_OBJ_WORK* obj) {
    const GM_GMK_SHUTTER_F_WORK* w = shutter(obj);
    const bool final = zoneRow() == 1;
    GM_OBJ_WORK* eff = effectAt(!final, final ? 50 : 27, w->target.x,
                                w->target.y - (final ? 0 : 16) * kPx, 160 * kPx);
    if (eff != nullptr)
        eff->angle.z = 0x7FFF;
}

// Set target first and pass a speed that points at it, positive for down. With the wrong sign
// shutterMove takes its first call for an arrival and jumps to the target.
void startShutter(GM_OBJ_WORK* obj, FX32 speed) {
    obj->vel.y = speed;
    obj->stateProc = shutterMove;
    shutterDust(obj);
}

void shutterMove(GM_OBJ_WORK* obj) {
    GM_GMK_SHUTTER_F_WORK* w = shutter(obj);
    FX32 r = w->target.y - obj->pos.y;
    if (w->target.y != obj->pos.y && obj->vel.y != 0) {
        // Clamps a step that reached or passed the target: rising to 100, a shutter at 101 goes
        // on, while one at 98 is put back on 100 and r becomes 0.
        if ((obj->vel.y > 0 && r <= 0) || (obj->vel.y < 0 && r >= 0)) {
            obj->pos.y = w->target.y;
            r = 0;
        }
    } else {
        r = 0;
    }
    auto* p = reinterpret_cast<GM_PLY_WORK*>(gmMainWork.player);
    // Clears a player off the top of a rising shutter during its last 64 pixels by throwing them
    // towards the middle of the arena. vel.y is cleared only further down, so this still applies
    // on the arrival frame, when r is 0. A homing player is left alone.
    if (obj->vel.y < 0 && p != nullptr && std::abs(p->obj.pos.x - obj->pos.x) < 32 * kPx &&
        p->obj.pos.y <= obj->pos.y && std::abs(r) < 64 * kPx && p->stateId != GM_PLY_ST_HOMING) {
        const bool toRight = p->obj.pos.x <= gmGmkPillarFArenaMiddle() * kPx;
        gmPlyLaunch(&p->obj, toRight ? 8192 : -8192, 2, 1);
        gmPlyChangeState(&p->obj, GM_PLY_ST_JUMP);
    }
    if (r != 0)
        return;
    obj->pos = w->target;
    obj->vel.y = 0;
    obj->stateProc = shutterIdle;
    stopDust(w->dust);
    if (obj->userFlags & GM_GMK_PILLAR_MARKED) {
        shutterBurst(obj);
        obj->userFlags &= ~GM_GMK_PILLAR_MARKED;
    }
    rumbleStop();
    // gmGmkShutterFRaise sets this bit on the first shutter only, so two shutters arriving
    // together shake the camera once.
    if (obj->userFlags & GM_GMK_PILLAR_ARRIVE_QUAKE) {
        gmCamSetQuake(0, 3 * kPx, 0);
        obj->userFlags &= ~GM_GMK_PILLAR_ARRIVE_QUAKE;
    }
    stopSe(w->se);
    if (obj->userFlags & GM_GMK_PILLAR_ARRIVE_CUE) {
        gsSoundPlaySe(w->se, "Boss3_02");
        obj->userFlags &= ~GM_GMK_PILLAR_ARRIVE_CUE;
    }
}

void drawMask(const GM_GMK_SHUTTER_MASK& m) {
    struct ColourVertex {
        float x, y, z;
        uint32_t colour;
    };
    constexpr uint32_t kColour = 0x000000FF;
    auto* v = static_cast<ColourVertex*>(kyDrawAlloc(6 * sizeof(ColourVertex)));
    // When the draw memory is used up, the mask is just left out for this frame.
    if (v == nullptr)
        return;
    // Two triangles with the same winding that share the diagonal from x1, y0 to x0, y1.
    v[0] = {m.x0, m.y0, m.z, kColour};
    v[1] = {m.x1, m.y0, m.z, kColour};
    v[2] = {m.x0, m.y1, m.z, kColour};
    v[3] = {m.x1, m.y0, m.z, kColour};
    v[4] = {m.x1, m.y1, m.z, kColour};
    v[5] = {m.x0, m.y1, m.z, kColour};
    KY_DRAW_PRIM prim = {};
    prim.vertices = v;
    prim.vertexType = 2;
    prim.kind = 0;
    prim.vertexCount = 6;
    prim.texIndex = -1;
    prim.depth = -1.0f;
    prim.depthTest = 1;
    prim.drawNow = 1;
    objPushMatrixMul(kMaskLayer, nullptr);
    kyDrawPushPrim(kMaskLayer, &prim);
    objPushMatrixPop(kMaskLayer);
}

// Steps the third model's material motion once a frame and returns flags that keep the draw calls
// from stepping it. drawZone3 draws that model six times, and each draw would otherwise push the
// motion on.
uint32_t litFlags(GM_OBJ_WORK* obj) {
    GM_GMK_SHUTTER_F_WORK* w = shutter(obj);
    uint32_t flags = obj->dispFlags | GM_DISP_LOOP;
    if (!(gmObjSys.flags & GM_SYS_FROZEN) && w->third.motion != nullptr)
        objModelStepMatMotion(&w->third, flags);
    return flags | GM_DISP_NO_MOTION;
}

void maskIfAsked(GM_OBJ_WORK* obj) {
    if ((obj->userFlags & GM_GMK_PILLAR_MASK) && !(obj->dispFlags & GM_DISP_HIDDEN))
        drawMask(gmGmkShutterFMaskRect(obj));
}

// Stacks six sections 32 pixels apart, at 0 to 160, which together cover the 192 pixels of the
// collision block.
void drawZone3(GM_OBJ_WORK* obj) {
    GM_GMK_SHUTTER_F_WORK* w = shutter(obj);
    maskIfAsked(obj);
    uint32_t lit = litFlags(obj);
    for (int32_t d = 0; d <= 160; d += 32) {
        // objDrawStandard takes its place from the object, so the section goes in through
        // drawOffset; the other two models are given a position directly.
        obj->drawOffset.y = d * kPx;
        objDrawStandard(obj);
        const GM_OBJ_VEC at{obj->pos.x, obj->pos.y + d * kPx, obj->pos.z};
        uint32_t flags = obj->dispFlags;
        objDrawModel(&obj->scale, &w->second, &at, &obj->angle, &flags);
        uint32_t third = lit;
        objDrawModel(&obj->scale, &w->third, &at, &obj->angle, &third);
    }
}

// The final zone's set has taller parts: its own model and the third one are drawn once, 64 pixels
// down, and only the second repeats, at 64 and 128.
void drawFinal(GM_OBJ_WORK* obj) {
    GM_GMK_SHUTTER_F_WORK* w = shutter(obj);
    maskIfAsked(obj);
    uint32_t lit = litFlags(obj);
    obj->drawOffset.y = 64 * kPx;
    objDrawStandard(obj);
    const GM_OBJ_VEC at{obj->pos.x, obj->pos.y + 64 * kPx, obj->pos.z};
    objDrawModel(&obj->scale, &w->third, &at, &obj->angle, &lit);
    for (int32_t d : {64, 128}) {
        const GM_OBJ_VEC second{obj->pos.x, obj->pos.y + d * kPx, obj->pos.z};
        uint32_t flags = obj->dispFlags;
        objDrawModel(&obj->scale, &w->second, &second, &obj->angle, &flags);
    }
}

void shutterRelease(GS_TASK_HEADER* header) {
    if (auto* obj = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header))) {
        GM_GMK_SHUTTER_F_WORK* w = shutter(obj);
        // Only the third model had a motion loaded at creation, so it is the only one to free
        // here.
        objModelFreeMotions(&w->third);
        stopDust(w->dust);
        rumbleStop();
        if (w->se != nullptr) {
            gsSoundStopSe(w->se, 0);
            gsSoundReleaseSe(w->se);
        }
        w->se = nullptr;
        leaveController(obj);
    }
    gmEneRelease(header);
}

// ---- the controller ----

void ctrlSettle(GM_OBJ_WORK* obj) {
    if (obj->work1 > 0)
        --obj->work1;
    if (obj->work1 > 0)
        return;
    gmCamSetQuake(0, 3 * kPx, 0);
    obj->stateProc = nullptr;
}

void ctrlPatternWait(GM_OBJ_WORK* obj) {
    if (obj->work1 > 0)
        --obj->work1;
    if (obj->work1 > 0)
        return;
    // Takes every live pillar, even one whose own delay is still running, so that the whole
    // pattern closes at the same time.
    for (GM_OBJ_WORK* p : ctrl(obj)->pillar) {
        if (!alive(p))
            continue;
        GM_GMK_PILLAR_F_WORK* w = pillar(p);
        // Spreads what is left over 50 frames: 5000 units give a speed of 100. Near and far
        // pillars therefore arrive together.
        p->vel.x = roundedDiv(w->target.x - p->pos.x, 50);
        p->vel.y = roundedDiv(w->target.y - p->pos.y, 50);
        p->moveFlags &= ~GM_MOVE_NO_POST;
        p->work1 = 0;
        p->stateProc = pillarMove;
    }
    obj->work1 = 50;
    obj->stateProc = ctrlSettle;
}

// Waits out the 30 frames of the pull back; the removal then clears stateProc and so ends this
// state.
void ctrlRemoveLater(GM_OBJ_WORK* obj) {
    if (obj->work1 > 0)
        --obj->work1;
    if (obj->work1 <= 0)
        gmGmkPillarFRemoveAll(obj);
}

// The members can outlive the controller. Clearing their parent keeps leaveController from
// reaching into a released work later.
void ctrlRelease(GS_TASK_HEADER* header) {
    if (auto* obj = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header))) {
        GM_GMK_PILLAR_CTRL_WORK* c = ctrl(obj);
        for (GM_OBJ_WORK* p : c->pillar)
            if (p != nullptr)
                p->parent = nullptr;
        for (GM_OBJ_WORK* s : c->shutter)
            if (s != nullptr)
                s->parent = nullptr;
    }
    gmEneRelease(header);
}

// Only the controller's creator makes a map object of its type.
bool isController(GM_OBJ_WORK* obj) {
    const GM_ENE_COM_WORK* c = gmEneComOf(obj);
    return c != nullptr && c->mapRec != nullptr && c->mapRec->type == kCtrlType;
}

}  // namespace

// In whole pixels, so compare it with pos.x / kPx or multiply it by kPx first. Bounds of 1000 and
// 1320 give 1160.
int32_t gmGmkPillarFArenaMiddle() {
    const GM_MAP_COLL_INFO& l = gmMainWork.mapColl;
    return l.left + (l.right - l.left) / 2;
}

// Covers the 32 pixels on the outer side of the shutter, with y negated for drawing. In the final
// zone, a shutter at 1000, 500 left of the middle gives x 968 to 1000 and y -500 to -692.
GM_GMK_SHUTTER_MASK gmGmkShutterFMaskRect(const GM_OBJ_WORK* obj) {
    const float X = static_cast<float>(obj->pos.x / kPx);
    const float Y = static_cast<float>(obj->pos.y / kPx);
    const float Z = static_cast<float>(obj->pos.z / kPx);
    const float ox = obj->pos.x / kPx <= gmGmkPillarFArenaMiddle() ? -32.0f : 0.0f;
    const float y0 = zoneRow() == 1 ? Y : Y - 16.0f;
    return GM_GMK_SHUTTER_MASK{X + ox, -y0, X + ox + 32.0f, -(y0 + 192.0f), Z - 10.0f};
}

GM_OBJ_WORK* gmGmkPillarFCtrlCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr) {
        gmGmkDecline(record);
        return nullptr;
    }
    GM_ENE_COM_WORK* com =
        gmEneCreate(GM_GMK_PRIORITY, record, x, y, sizeof(GM_GMK_PILLAR_CTRL_WORK));
    if (com == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &com->obj;
    GM_GMK_PILLAR_CTRL_WORK* c = ctrl(obj);
    com->rectDef.flags &= ~GM_RECT_ACTIVE;
    com->rectAtk.flags &= ~GM_RECT_ACTIVE;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    obj->stateProc = nullptr;
    obj->drawProc = nullptr;
    obj->postProc = nullptr;
    gsTaskSetRelease(ctrlRelease, obj->taskHeader);
    const int32_t zone = gmGmkZoneKind();
    const int32_t dy = zone == kThirdZone ? 240 : (zone == kFinalZone ? 224 : 0);
    const int32_t dx[2] = {arenaZone(zone) ? -16 : 0, arenaZone(zone) ? 336 : 0};
    for (int32_t i = 0; i < 2; ++i) {
        // The shutters inherit the controller record's flags and parameters. One that fails to
        // spawn leaves its slot null, which the code using the array allows for.
        GM_OBJ_WORK* s = gmEvtSpawnByType(kShutterType, x + dx[i] * kPx, y + dy * kPx,
                                          record->flags, record->param[0], record->param[1],
                                          record->param[2], record->param[3], i);
        if (s == nullptr)
            continue;
        s->parent = obj;
        c->shutter[i] = s;
    }
    if ((gmEvtRecLastByte(record) & 0x1) && c->shutter[0] != nullptr) {
        GM_OBJ_WORK* s = c->shutter[0];
        // Starts the first shutter open. home keeps the lowered place, so gmGmkShutterFLower can
        // still bring it down.
        s->pos.y -= kRaise;
        shutter(s)->target = s->pos;
    }
    return obj;
}

GM_OBJ_WORK* gmGmkPillarFCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    const int32_t zone = gmGmkZoneKind();
    if (record == nullptr || !arenaZone(zone) || record->type < kFirstPillarType ||
        record->type > kFirstPillarType + 3) {
        gmGmkDecline(record);
        return nullptr;
    }
    const int32_t k = record->type - kFirstPillarType;
    const int z = zoneRow();
    const ModelList& list = kModels[z][k];
    GM_GMK_WORK* g =
        createBase(record, x, y, sizeof(GM_GMK_PILLAR_F_WORK), &gmGmkPillarFFamily, list.record[0]);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_GMK_PILLAR_F_WORK* w = pillar(obj);
    // The set-up.
    GM_OBJ_COLL_BLOCK& b = g->com.collBlock;
    b.owner = obj;
    b.width = static_cast<uint16_t>(kBlocks[k].width);
    b.height = static_cast<uint16_t>(kBlocks[k].height);
    b.left = kBlocks[k].left[z];
    b.top = kBlocks[k].top[z];
    obj->dispFlags |= GM_DISP_HALF_TURN_FACING;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    obj->moveFlags =
        (obj->moveFlags & ~GM_MOVE_GRAVITY) | GM_MOVE_NO_MAP | GM_MOVE_NO_TERRAIN | GM_MOVE_IN_AIR;
    if (z == 0) {
        if (k == 0)
            obj->dispFlags |= GM_DISP_MIRROR_X;
        if (k == 2)
            obj->dispFlags |= GM_DISP_MIRROR_Y;
        g->model.drawFlagsA |= 0x20;
    }
    obj->pos.x += kRest[z][k][0] * kPx;
    obj->pos.y += kRest[z][k][1] * kPx;
    obj->pos.z = -160 * kPx;
    // Taken only after the rest offset is added, since extend and the pull back both measure from
    // here.
    w->rest = w->target = obj->pos;
    w->se = gsSoundAllocSe();
    snap(obj);
    obj->drawProc = pillarDraw;
    gsTaskSetRelease(pillarRelease, obj->taskHeader);
    // The segments.
    w->segmentCount = list.count - 1;
    for (int32_t i = 1; i < list.count; ++i) {
        GM_OBJ_MODEL& seg = w->segment[i - 1];
        // Entry i of the list goes to segment i - 1, because entry 0 is the head.
        w->step[i - 1] = list.step[i];
        if (const GM_OBJ_MODEL* m = gmGmkFamilyModel(&gmGmkPillarFFamily, list.record[i]))
            objCopyModelParams(m, &seg);
        seg.drawFlagsA |= 0x20;
        if (z == 1)
            loadMat(&seg, kPillarMatSlot, list.segmentMat);
    }
    return obj;
}

GM_OBJ_WORK* gmGmkShutterFCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr) {
        gmGmkDecline(record);
        return nullptr;
    }
    GM_GMK_WORK* g =
        createBase(record, x, y, sizeof(GM_GMK_SHUTTER_F_WORK), &gmGmkShutterFFamily, 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_GMK_SHUTTER_F_WORK* w = shutter(obj);
    if (const GM_OBJ_MODEL* m = gmGmkFamilyModel(&gmGmkShutterFFamily, 1))
        objCopyModelParams(m, &w->second);
    if (const GM_OBJ_MODEL* m = gmGmkFamilyModel(&gmGmkShutterFFamily, 2))
        objCopyModelParams(m, &w->third);
    loadMat(&w->third, kShutterMatSlot, 0);
    const int32_t zone = gmGmkZoneKind();
    // Outside the two arena zones the shutter is drawn but gets no collision block.
    if (arenaZone(zone)) {
        GM_OBJ_COLL_BLOCK& b = g->com.collBlock;
        b.owner = obj;
        b.width = 32;
        b.height = 192;
        b.left = -16;
        b.top = zone == kFinalZone ? 0 : -16;
    }
    obj->dispFlags |= GM_DISP_HALF_TURN_FACING;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    // Stays set until gmGmkShutterFClearHold takes it off both shutters.
    g->com.eneFlag |= GM_ENE_NEVER_CRUSHES;
    obj->pos.z = -96 * kPx;
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_GRAVITY) | GM_MOVE_NO_TERRAIN | GM_MOVE_IN_AIR;
    w->home = w->target = obj->pos;
    w->se = gsSoundAllocSe();
    obj->userFlags |= GM_GMK_PILLAR_MASK;
    obj->stateProc = shutterIdle;
    gsTaskSetRelease(shutterRelease, obj->taskHeader);
    obj->drawProc = zone == kFinalZone ? drawFinal : drawZone3;
    return obj;
}

// Passes over killed controllers and returns the first live one, or null when there is none; the
// order functions here accept that null and do nothing.
GM_OBJ_WORK* gmGmkPillarFFindController() {
    for (GM_OBJ_WORK* o = objFindByCategory(nullptr, GM_ENE_CLASS_GIMMICK); o != nullptr;
         o = objFindByCategory(o, GM_ENE_CLASS_GIMMICK))
        if (alive(o) && isController(o))
            return o;
    return nullptr;
}

// Applies a pattern as a difference from the last one: a slot with a length reuses its pillar or
// spawns one, and a slot without a length kills what it holds. An unknown number changes nothing.
void gmGmkPillarFSetPattern(GM_OBJ_WORK* controller, int32_t n) {
    if (controller == nullptr)
        return;
    if (n < 0 || n >= GM_GMK_PILLAR_PATTERNS) {
        std::fprintf(stderr, "gmGmkPillarF: pattern %d does not exist; ignored\n", n);
        return;
    }
    GM_GMK_PILLAR_CTRL_WORK* c = ctrl(controller);
    const GM_MAP_EVENT_REC* r = c->com.mapRec;
    // The time unit in frames (double: 3 units of the final zone are 159 frames).
    const double f = gmGmkZoneKind() == kFinalZone ? 53.333332 : 80.0;
    const GM_GMK_PILLAR_PATTERN& pattern = gmGmkPillarPatterns[n];
    for (int j = 0; j < GM_GMK_PILLAR_SLOTS; ++j) {
        const GM_GMK_PILLAR_SLOT& s = pattern.slot[j];
        GM_OBJ_WORK*& p = c->pillar[j];
        // A dying pillar is forgotten here so that the slot gets a new one.
        if (p != nullptr && !alive(p))
            p = nullptr;
        if (s.length > 0) {
            if (p != nullptr) {
                snap(p);
            } else {
                const SlotRow row = slotRow(j);
                // The cell is counted in 40 pixel steps from the controller, so slot 18 spawns 80
                // pixels below it.
                p = gmEvtSpawnByType(row.type, controller->pos.x + row.column * 40 * kPx,
                                     controller->pos.y + row.row * 40 * kPx, r ? r->flags : 0,
                                     r ? r->param[0] : 0, r ? r->param[1] : 0, r ? r->param[2] : 0,
                                     r ? r->param[3] : 0, 0);
                if (p == nullptr)
                    continue;
                p->parent = controller;
            }
            if (s.marked)
                p->userFlags |= GM_GMK_PILLAR_MARKED | GM_GMK_PILLAR_ARRIVE_CUE;
            // Length 3 gives 136 pixels. The delay uses the unit cut to whole frames while the
            // period below is cut after multiplying, so in the final zone 6 units are 318 frames
            // here and 319 there.
            extend(p, (s.length * 40 + 16) * kPx, s.delay * static_cast<int32_t>(f));
        } else if (p != nullptr) {
            p->objFlags |= GM_OBJ_KILL;
            stopDust(pillar(p)->dust);
            // Both links go at once, so the pillar's later release leaves the slot alone.
            p->parent = nullptr;
            p = nullptr;
        }
    }
    c->pattern = n;
    // Replaces whatever the controller was counting, including a removal still pending from
    // gmGmkPillarFResetAll.
    controller->work1 = static_cast<int32_t>(pattern.period * f);
    controller->stateProc = ctrlPatternWait;
}

void gmGmkPillarFResetAll(GM_OBJ_WORK* controller) {
    if (controller == nullptr)
        return;
    for (GM_OBJ_WORK* p : ctrl(controller)->pillar) {
        if (!alive(p))
            continue;
        GM_GMK_PILLAR_F_WORK* w = pillar(p);
        w->target = w->rest;
        p->vel.x = roundedDiv(w->rest.x - p->pos.x, 30);
        p->vel.y = roundedDiv(w->rest.y - p->pos.y, 30);
        p->moveFlags |= GM_MOVE_NO_POST;
        // The pull back plays the start cue but no burst or arrival cue. With the mark gone
        // pillarMove does not end the rumble either; that is left to the pillars' release.
        p->userFlags = (p->userFlags & ~(GM_GMK_PILLAR_MARKED | GM_GMK_PILLAR_ARRIVE_CUE)) |
                       GM_GMK_PILLAR_START_CUE;
        p->work1 = 0;
        p->stateProc = pillarWait;
    }
    // Matches the 30 frames used for the speeds above, so the pillars are removed about when they
    // are back at rest.
    controller->work1 = 30;
    controller->stateProc = ctrlRemoveLater;
}

void gmGmkPillarFRemoveAll(GM_OBJ_WORK* controller) {
    if (controller == nullptr)
        return;
    for (GM_OBJ_WORK*& p : ctrl(controller)->pillar) {
        if (p != nullptr) {
            p->objFlags |= GM_OBJ_KILL;
            p->parent = nullptr;
        }
        p = nullptr;
    }
    controller->stateProc = nullptr;
}

// Takes a single shutter, unlike gmGmkShutterFRaise, which takes the controller and moves both.
void gmGmkShutterFLower(GM_OBJ_WORK* s) {
    if (s == nullptr)
        return;
    GM_GMK_SHUTTER_F_WORK* w = shutter(s);
    s->objFlags &= ~GM_OBJ_NO_RANGE_CHECK;
    w->target = w->home;
    startShutter(s, kShutterSpeed);
    gsSoundPlaySe(w->se, "Boss3_01");
    rumbleStart();
}

void gmGmkShutterFRaise(GM_OBJ_WORK* controller) {
    if (controller == nullptr)
        return;
    GM_GMK_PILLAR_CTRL_WORK* c = ctrl(controller);
    const int32_t middle = gmGmkPillarFArenaMiddle();
    for (GM_OBJ_WORK* s : c->shutter) {
        if (!alive(s))
            continue;
        GM_GMK_SHUTTER_F_WORK* w = shutter(s);
        s->userFlags |= GM_GMK_PILLAR_MARKED | GM_GMK_PILLAR_START_CUE;
        // Measured from home, so a shutter that was created open is already there and finishes on
        // its first shutterMove call.
        w->target.y = w->home.y - kRaise;
        startShutter(s, -kShutterSpeed);
        if (s->userFlags & GM_GMK_PILLAR_START_CUE) {
            gsSoundPlaySe(w->se, "Boss3_01");
            s->userFlags &= ~GM_GMK_PILLAR_START_CUE;
            rumbleStart();
        }
        GM_OBJ_COLL_BLOCK& b = w->gmk.com.collBlock;
        // Widens the block from 32 to 48 pixels on the outer side only: the left shutter covers
        // -32 to 16 and the right one -16 to 32, so the inner faces stay where they were.
        b.left = s->pos.x / kPx < middle ? -32 : -16;
        b.width = 48;
    }
    if (alive(c->shutter[0]))
        c->shutter[0]->userFlags |= GM_GMK_PILLAR_ARRIVE_QUAKE | GM_GMK_PILLAR_ARRIVE_CUE;
}

void gmGmkShutterFClearHold(GM_OBJ_WORK* controller) {
    if (controller == nullptr)
        return;
    for (GM_OBJ_WORK* s : ctrl(controller)->shutter)
        if (alive(s))
            shutter(s)->gmk.com.eneFlag &= ~GM_ENE_NEVER_CRUSHES;
}

void gmGmkPillarFBuild() {
    // The two material motion slots are not part of the families. loadMat reads them when a piece
    // is created, so they must be filled by then.
    gmGmkFamilyBuild(&gmGmkPillarFFamily, kPillarModelSlot, kPillarTextureSlot);
    gmGmkFamilyBuild(&gmGmkShutterFFamily, kShutterModelSlot, kShutterTextureSlot);
}

void gmGmkPillarFRelease() {
    gmGmkFamilyRelease(&gmGmkPillarFFamily);
    gmGmkFamilyRelease(&gmGmkShutterFFamily);
}
