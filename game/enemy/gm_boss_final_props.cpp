// The final boss's pilot, who runs in and boards the cockpit; the cover
// beside the body in the opening, which sinks once the fight begins; and
// the floor row of the last attack, whose blocks shake after the crash and
// then break away.
#include <cmath>
#include <cstdio>

#include "game/enemy/gm_boss_final_data.h"
#include "game/enemy/gm_boss_final_fx.h"
#include "game/enemy/gm_boss_final_link.h"
#include "game/enemy/gm_ene_com.h"
#include "game/enemy/gm_ene_kind.h"
#include "game/gimmick/gm_gmk_solid.h"
#include "game/include/gm_eff_obj.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_effect.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gm_res_slot.h"
#include "game/stage/gm_eff.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/zu/zu_math.h"

namespace {

// Runs three separate actors whose progress is tied to the boss through shared flags. The pilot
// keeps its current phase in a step pointer and moves from waiting to running, leaping, jumping
// and boarding, each phase installing the next. The cover and the floor row poll the spawn flags
// every frame, while the pilot and the cover also set flags to report that they are done. The row
// copies the shake and break signals into its own flags, and its blocks read those through their
// parent. Objects are cast to their larger work types, so a state function must stay with the type
// it was written for.
constexpr FX32 kPx = GM_BOSS_FINAL_PX;
constexpr int32_t kItemCockpit = 0;
constexpr int32_t kPilotMotionSlot = 822;
constexpr int32_t kCoverMatSlot = 824;
constexpr int32_t kBlockMatSlot = 825;
constexpr int32_t kMotionTable = 64;
constexpr int32_t kMatMotionTable = 16;
constexpr int32_t kLightEffect = 99;
constexpr int32_t kBlockDust = 11;
constexpr uint32_t kPilotLight = 0x1;

// Needs the model attached first, as the tables are loaded into it. With no slot, data or model it
// leaves the object as it is, so a missing resource costs only the material animation.
void loadMatMotion(GM_OBJ_WORK* obj, int32_t resSlot) {
    GM_RES_SLOT* slot = objResSlotAt(resSlot);
    if (slot == nullptr || slot->data == nullptr || obj->model == nullptr)
        return;
    objModelLoadMatMotion(nullptr, obj->model, 0, slot, nullptr, 0, kMotionTable, kMatMotionTable);
    objSetMatMotion(obj, 0);
}

// ---- pilot ----

GM_BOSS_FINAL_PILOT_WORK* pilotOf(GM_OBJ_WORK* obj) {
    // The cast holds only while the object is the first member of the pilot work.
    return reinterpret_cast<GM_BOSS_FINAL_PILOT_WORK*>(obj);
}
GM_BOSS_FINAL_BODY_WORK* pilotBody(GM_BOSS_FINAL_PILOT_WORK* p) {
    // Can give null, so each step tests the result before using it.
    return gmBossFinalBodyLink(p->com.obj.parent);
}

// The light outlives the order to stop: it is marked dead only when its motion has ended, so it
// can fade instead of vanishing. Losing the parent counts the same as the pilot clearing its light
// flag.
void lightMain(GM_OBJ_WORK* fx) {
    GM_OBJ_WORK* pilot = fx->parent;
    if (pilot == nullptr || !(pilotOf(pilot)->pilotFlag & kPilotLight))
        objEffectStop(fx);
    if (fx->dispFlags & GM_DISP_MOTION_END)
        fx->objFlags |= GM_OBJ_DEAD;
}

void pilotBoarded(GM_BOSS_FINAL_PILOT_WORK* p) {
    GM_OBJ_WORK* obj = &p->com.obj;
    if (!(obj->dispFlags & GM_DISP_MOTION_END))
        return;
    // The boss learns of the boarding only here, when motion 4 has ended. Without a body the pilot
    // is still removed.
    if (GM_BOSS_FINAL_BODY_WORK* b = pilotBody(p))
        b->bodyFlag |= GM_BOSS_FINAL_PILOT_IN;
    obj->objFlags |= GM_OBJ_DEAD;
    p->step = nullptr;
}

void pilotJump(GM_BOSS_FINAL_PILOT_WORK* p) {
    GM_OBJ_WORK* obj = &p->com.obj;
    GM_BOSS_FINAL_BODY_WORK* b = pilotBody(p);
    if (b == nullptr)
        return;
    const GM_BOSS_FINAL_POS cockpit = gmBossFinalNodePos(b, kItemCockpit);
    // The height test below can pass later than this one, so x is stopped here to keep the pilot
    // from flying past the cockpit.
    if (obj->pos.x >= cockpit.x)
        obj->vel.x = 0;
    // Positive y speed means falling, as y grows downward. The latch starts motion 3 once; without
    // it the motion would restart every frame of the fall.
    if (obj->vel.y > 0 && p->jumpFalling == 0) {
        p->jumpFalling = 1;
        objChangeMotion(obj, 3, 0, 1);
    }
    // The fall goes on until the pilot is more than 64 pixels below the boss's base height. Only
    // then is it moved to the cockpit node, where boarding motion 4 plays at rest.
    if (obj->pos.y <= gmBossFinalBaseY(b) + 64 * kPx)
        return;
    obj->vel = GM_OBJ_VEC{};
    obj->accel = GM_OBJ_VEC{};
    obj->pos.x = cockpit.x;
    obj->pos.y = cockpit.y;
    objChangeMotion(obj, 4, 0, 1);
    obj->dispFlags |= GM_DISP_MIRROR_X;
    p->step = pilotBoarded;
}

void pilotLeap(GM_BOSS_FINAL_PILOT_WORK* p) {
    GM_OBJ_WORK* obj = &p->com.obj;
    // Until motion 1 ends, the 8 pixels a frame set by pilotRun still carry the pilot forward, so
    // the distance must be measured after this test.
    if (!(obj->dispFlags & GM_DISP_MOTION_END))
        return;
    GM_BOSS_FINAL_BODY_WORK* b = pilotBody(p);
    if (b == nullptr)
        return;
    gmBossFinalSetSpawnFlag(b, GM_BOSS_FINAL_SPAWN_PILOT_JUMPED);
    p->pilotFlag &= ~kPilotLight;
    const GM_BOSS_FINAL_POS cockpit = gmBossFinalNodePos(b, kItemCockpit);
    p->jumpTargetX = cockpit.x;
    // One pixel a frame in x: the frames to the cockpit's x; the rise and
    // fall over them bring it back to its start height.
    int32_t t = (cockpit.x - obj->pos.x) / kPx;
    // Keeps the division below from dividing by zero, or from turning the fall upward when the
    // cockpit is already behind.
    if (t < 1)
        t = 1;
    obj->vel.x = kPx;
    obj->vel.y = -6 * kPx;
    // The speed goes from -6 to +6 pixels over t frames. At 120 pixels, t is 120 and the
    // acceleration a tenth of a pixel: the rise stops after 60 frames, about 180 pixels up, and
    // the start height is reached again after 120.
    obj->accel = GM_OBJ_VEC{0, 12 * kPx / t, 0};
    // Gravity would add to the acceleration just set and spoil the arc. Terrain is ignored so that
    // the pilot can drop below the base height, which pilotJump waits for.
    obj->moveFlags = (obj->moveFlags & ~(GM_MOVE_GRAVITY | GM_MOVE_ON_GROUND)) |
                     GM_MOVE_NO_TERRAIN | GM_MOVE_IN_AIR;
    objChangeMotion(obj, 2, 0, 1);
    p->step = pilotJump;
}

void pilotRun(GM_BOSS_FINAL_PILOT_WORK* p) {
    GM_OBJ_WORK* obj = &p->com.obj;
    GM_BOSS_FINAL_BODY_WORK* b = pilotBody(p);
    if (b == nullptr)
        return;
    const GM_BOSS_FINAL_POS cockpit = gmBossFinalNodePos(b, kItemCockpit);
    const GM_OBJ_WORK* player = gmBossFinalPlayer();
    // Out of view the speed is left alone. It is zero after pilotWait, so the pilot stands still
    // until the view reaches it.
    if (player != nullptr && !objIsOutOfView(obj->pos.x, obj->pos.y, 0, -16, 0, 16, 0)) {
        // Blends the pilot's speed by the player's distance. With the player 96 pixels or more
        // behind, c is 0 and the pilot runs at 4 pixels a frame; from 64 pixels behind and nearer,
        // c is 1 and it matches the player's ground speed. At 80 pixels behind it takes the mean
        // of both.
        float c = static_cast<float>(player->pos.x - obj->pos.x + 96 * kPx) / (32.0f * kPx);
        c = c < 0.0f ? 0.0f : (c > 1.0f ? 1.0f : c);
        obj->vel.x = zuFloatToInt(c * static_cast<float>(player->groundSpeed) +
                                  (1.0f - c) * static_cast<float>(4 * kPx));
    }
    if (std::abs(cockpit.x - obj->pos.x) > 224 * kPx)
        return;
    obj->vel.x = 8 * kPx;
    objChangeMotion(obj, 1, 0, 1);
    p->step = pilotLeap;
}

void pilotWait(GM_BOSS_FINAL_PILOT_WORK* p) {
    GM_BOSS_FINAL_BODY_WORK* b = pilotBody(p);
    if (b == nullptr || !(gmBossFinalSpawnFlag(b) & GM_BOSS_FINAL_SPAWN_PLAYER_IN))
        return;
    GM_OBJ_WORK* obj = &p->com.obj;
    obj->vel = GM_OBJ_VEC{};
    obj->accel = GM_OBJ_VEC{};
    // Starts one view width to the right of the player. With no player the created x stands.
    if (const GM_OBJ_WORK* player = gmBossFinalPlayer())
        obj->pos.x = player->pos.x + gmObjSys.viewW * kPx;
    p->step = pilotRun;
}

void pilotMain(GM_OBJ_WORK* obj) {
    GM_BOSS_FINAL_PILOT_WORK* p = pilotOf(obj);
    if (p->step != nullptr)
        p->step(p);
}

// ---- cover ----

GM_BOSS_FINAL_COVER_WORK* coverOf(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_BOSS_FINAL_COVER_WORK*>(obj);
}

void coverMain(GM_OBJ_WORK* obj) {
    GM_BOSS_FINAL_COVER_WORK* c = coverOf(obj);
    GM_BOSS_FINAL_BODY_WORK* b = gmBossFinalBodyLink(obj->parent);
    if (b == nullptr)
        return;
    const uint32_t flags = gmBossFinalSpawnFlag(b);
    // A null owner marks the collision block as not yet set, so it is set up once and not every
    // frame.
    if ((flags & GM_BOSS_FINAL_SPAWN_HATCH_CLOSED) && c->com.collBlock.owner == nullptr)
        gmGmkSetBlock(&c->com.collBlock, obj, -86, -256, 40, 256);
    if (!(flags & GM_BOSS_FINAL_SPAWN_RISEN))
        return;
    // The same value is written every frame, so the cover sinks at a steady acceleration until it
    // is more than 32 pixels below the base height.
    obj->accel.y = 204;
    if (obj->pos.y > gmBossFinalBaseY(b) + 32 * kPx) {
        gmBossFinalSetSpawnFlag(b, GM_BOSS_FINAL_SPAWN_COVER_SUNK);
        c->com.collBlock.owner = nullptr;
        obj->objFlags |= GM_OBJ_DEAD;
    }
}

// First state of the cover: it takes its place from the parent body, then runs coverMain in the
// same call so that no frame is lost. With no body the created position stands.
void coverPlace(GM_OBJ_WORK* obj) {
    if (GM_BOSS_FINAL_BODY_WORK* b = gmBossFinalBodyLink(obj->parent))
        obj->pos = GM_OBJ_VEC{b->com.obj.pos.x, gmBossFinalBaseY(b), -129 * kPx};
    obj->stateProc = coverMain;
    coverMain(obj);
}

// ---- floor row ----

struct FloorBlock {
    // Must stay first, since blockOf casts the object pointer straight to the block.
    GM_EFF_OBJ eff;
    GM_OBJ_MODEL model;
    int32_t index;
    GM_OBJ_VEC base;   // from the row
    GM_OBJ_VEC shake;  // added to the base while it shakes
    // Index into the shake table, started at random per block so that the row does not move in
    // unison.
    int32_t shakeStep;
    // The turn added each frame, and the rotation built up from it.
    ZUS_QUATERNION spin, rot;
    // Frames to hold after the break signal: 0 for even blocks, 1 for odd.
    int32_t delay;
    int32_t dustDone;
    int32_t flying;
};

GM_BOSS_FINAL_FLOOR_WORK* floorOf(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_BOSS_FINAL_FLOOR_WORK*>(obj);
}
FloorBlock* blockOf(GM_OBJ_WORK* obj) { return reinterpret_cast<FloorBlock*>(obj); }

uint32_t ownerFlags(GM_BOSS_FINAL_FLOOR_WORK* f) {
    // The owner can go before the row does, so it is checked before its flags are read. A dead
    // owner reads as no flags, but what the row has already latched stays.
    if (!gmBossFinalIsLive(f->floorOwner))
        return 0;
    return reinterpret_cast<GM_BOSS_FINAL_SPAWNER_WORK*>(f->floorOwner)->spawnFlag;
}

void blockLaunch(FloorBlock* k) {
    GM_OBJ_WORK* obj = &k->eff.obj;
    k->shake = GM_OBJ_VEC{};
    // A random value from 0 to 4095 becomes -1 to just under 1.
    float ax = static_cast<float>(gmBossFinalRandom12()) / 2048.0f - 1.0f;
    float ay = static_cast<float>(gmBossFinalRandom12()) / 2048.0f - 1.0f;
    float az = static_cast<float>(gmBossFinalRandom12()) / 2048.0f - 1.0f;
    // Three draws of 2048 give a zero vector, which has no direction to turn about, so z is used
    // instead.
    if (ax == 0.0f && ay == 0.0f && az == 0.0f)
        az = 1.0f;
    zuMakeAxisRotateQuaternion(&k->spin, ax, ay, az, 182);
    // Angles from 240 to 299 degrees have a negative sine, which is upward here. At 240 degrees
    // the speed is about -2.5 in x and -4.33 in y, before the scaling by 4096.
    const auto a =
        static_cast<uint16_t>(zuDegreeToAngle(240.0f + static_cast<float>(gmEneRandom() % 60)));
    obj->vel.x = zuFloatToInt(zuCos(a) * 5.0f * 4096.0f);
    obj->vel.y = zuFloatToInt(zuSin(a) * 5.0f * 4096.0f);
    obj->vel.z =
        zuFloatToInt((static_cast<float>(gmBossFinalRandom12()) / 4096.0f * 3.0f - 1.5f) * 4096.0f);
    // While it follows the parent, its place comes from the offset, so the launch speed needs this
    // flag cleared.
    obj->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
    obj->moveFlags |= GM_MOVE_GRAVITY;
    obj->gravity = 672;
    obj->fallLimit = 15 * kPx;
    k->flying = 1;
    const int16_t h = static_cast<int16_t>(gmObjSys.viewH / 2);
    if (!k->dustDone &&
        !objIsOutOfView(obj->pos.x, obj->pos.y, 0, 0, static_cast<int16_t>(-h), 0, h)) {
        // Set before the effect is made, so a failed creation is not tried again.
        k->dustDone = 1;
        if (GM_OBJ_WORK* fx = gmBossFinalEffCreate(kBlockDust, nullptr, 0)) {
            fx->pos = GM_OBJ_VEC{obj->pos.x, obj->pos.y - 32 * kPx, obj->pos.z + 64 * kPx};
        }
    }
}

void blockMain(GM_OBJ_WORK* obj) {
    FloorBlock* k = blockOf(obj);
    GM_OBJ_WORK* rowObj = obj->parent;
    if (k->flying) {
        ZUS_QUATERNION next;
        // The product goes through a temporary because the old rotation is also an input.
        zuMultiplyQuaternion(&next, &k->rot, &k->spin);
        k->rot = next;
        if (obj->model != nullptr) {
            zuMakeQuaternionMatrix(&obj->model->matB, &k->rot);
            obj->dispFlags |= GM_DISP_MATRIX_B;
        }
        return;
    }
    if (rowObj == nullptr)
        return;
    GM_BOSS_FINAL_FLOOR_WORK* f = floorOf(rowObj);
    // Break is tested before shake because the shake flag stays set. A waiting odd block therefore
    // holds its last shake offset for one frame, then launches on the next.
    if (f->floorFlag & GM_BOSS_FINAL_FLOOR_BREAK) {
        if (k->delay > 0) {
            --k->delay;
        } else {
            blockLaunch(k);
            return;
        }
    } else if (f->floorFlag & GM_BOSS_FINAL_FLOOR_SHAKE) {
        // The remainder also brings the random start, up to 39, into the table's range before it
        // is used.
        k->shakeStep = (k->shakeStep + 1) % GM_BOSS_FINAL_SHAKE_STEPS;
        k->shake = GM_OBJ_VEC{gmBossFinalShakeTable[k->shakeStep][0] * 2,
                              gmBossFinalShakeTable[k->shakeStep][1] * 2, 0};
    }
    obj->parentOffset = GM_OBJ_VEC{k->base.x + k->shake.x, k->base.y + k->shake.y, 0};
}

void floorMain(GM_OBJ_WORK* obj) {
    GM_BOSS_FINAL_FLOOR_WORK* f = floorOf(obj);
    if (f->floorOwner == nullptr)
        f->floorOwner = obj->parent;
    const uint32_t flags = ownerFlags(f);
    if ((flags & GM_BOSS_FINAL_SPAWN_FLOOR_SHAKE) && !(f->floorFlag & GM_BOSS_FINAL_FLOOR_SHAKE)) {
        f->floorFlag |= GM_BOSS_FINAL_FLOOR_SHAKE;
        // Blocks are found by walking the object list, as the row keeps no pointers to them. The
        // state function is compared before the cast, since another child of the row need not be a
        // FloorBlock.
        for (GM_OBJ_WORK* o = gmObjSys.head; o != nullptr; o = o->next)
            if (o->parent == obj && o->stateProc == blockMain)
                blockOf(o)->shakeStep = static_cast<int32_t>(gmEneRandom() % 40);
    }
    if ((flags & GM_BOSS_FINAL_SPAWN_FLOOR_BREAK) && !(f->floorFlag & GM_BOSS_FINAL_FLOOR_BREAK)) {
        f->floorFlag |= GM_BOSS_FINAL_FLOOR_BREAK;
        // One collision block spans the whole row, so it is released for all blocks together,
        // including odd ones still waiting.
        f->com.collBlock.owner = nullptr;
    }
}

GM_OBJ_WORK* blockCreate(GM_OBJ_WORK* rowObj, int32_t i) {
    GM_OBJ_WORK* obj = gmEffCreateChildObject(sizeof(FloorBlock), rowObj);
    if (obj == nullptr)
        return nullptr;
    FloorBlock* k = blockOf(obj);
    // Three models repeat along the row: block 4 is kind 1 and takes the second floor model and
    // material slot 826.
    const int32_t kind = i % 3;
    if (gmBossFinalModelSet != nullptr &&
        gmBossFinalModelCount > GM_BOSS_FINAL_MODEL_FLOOR0 + kind) {
        objAttachModel(obj, &k->model, &gmBossFinalModelSet[GM_BOSS_FINAL_MODEL_FLOOR0 + kind]);
        loadMatMotion(obj, kBlockMatSlot + kind);
        obj->dispFlags |= GM_DISP_LOOP;
    }
    k->index = i;
    // Blocks stand 64 pixels apart from the row's origin, so block 2 is 157 pixels to the right
    // and 38 down.
    k->base = GM_OBJ_VEC{(i * 64 + 29) * kPx, 38 * kPx, 0};
    k->delay = (i & 1) ? 1 : 0;
    zuMakeUnitQuaternion(&k->rot);
    zuMakeUnitQuaternion(&k->spin);
    obj->dispFlags &= ~GM_DISP_HIDDEN;
    obj->objFlags |= GM_OBJ_FOLLOW_PARENT | GM_OBJ_NO_RANGE_CHECK | GM_OBJ_NO_HIT_RECTS;
    obj->parentOffset = k->base;
    // The world position is set along with the offset, so the block starts in place even before it
    // first follows the row.
    obj->pos = GM_OBJ_VEC{rowObj->pos.x + k->base.x, rowObj->pos.y + k->base.y, rowObj->pos.z};
    obj->stateProc = blockMain;
    return obj;
}

GM_OBJ_WORK* findMarker() {
    for (GM_OBJ_WORK* o = gmObjSys.head; o != nullptr; o = o->next) {
        if (o->category != GM_ENE_CLASS_GIMMICK || (o->objFlags & GM_OBJ_DEAD))
            continue;
        // Class and dead flag are tested first, so only live gimmicks are read as enemy work. The
        // first match in list order wins.
        GM_ENE_COM_WORK* com = gmEneComOf(o);
        if (com != nullptr && com->mapRec != nullptr &&
            com->mapRec->type == GM_BOSS_FINAL_TYPE_FLOOR_MARKER)
            return o;
    }
    return nullptr;
}

}  // namespace

int32_t gmBossFinalFloorBlockCount(const GM_MAP_EVENT_REC* marker) {
    // The first parameter is read as signed and can shorten the row. With 72 and a byte of 248,
    // which reads as -8, the width is 64 units of 8 pixels, giving 8 blocks. A part block is
    // dropped.
    const int32_t width = marker->param[2] + static_cast<int8_t>(marker->param[0]);
    return width * 8 / 64;
}

GM_OBJ_WORK* gmBossFinalPilotCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_COM_WORK* com = gmBossFinalPartCreate(
        record, x, y, sizeof(GM_BOSS_FINAL_PILOT_WORK), GM_BOSS_FINAL_MODEL_PILOT,
        [](GM_OBJ_WORK* o) { return &pilotOf(o)->model; }, kPilotMotionSlot);
    if (com == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &com->obj;
    GM_BOSS_FINAL_PILOT_WORK* p = pilotOf(obj);
    obj->pos.z = -256 * kPx;
    objSetProbeBox(obj, -16, -16, 16, 0);
    obj->dispFlags &= ~(GM_DISP_NO_FACING | GM_DISP_MIRROR_X);
    com->eneFlag |= GM_ENE_NO_HOMING_TARGET;
    // Gravity and terrain are on for the run along the ground; pilotLeap switches both over for
    // the jump.
    obj->moveFlags =
        (obj->moveFlags | GM_MOVE_GRAVITY | GM_MOVE_NO_WALL_PROBE) & ~GM_MOVE_NO_TERRAIN;
    if (obj->model != nullptr)
        objChangeMotion(obj, 0, 1, 0);
    // Must be set before the light first runs, because lightMain stops the effect when this flag
    // is clear.
    p->pilotFlag = kPilotLight;
    if (GM_OBJ_WORK* fx = gmEffCreate(kLightEffect, obj)) {
        gmEffAddOffset(fx, 0, 56 * kPx, -8 * kPx);
        fx->stateProc = lightMain;
    }
    p->step = pilotWait;
    obj->stateProc = pilotMain;
    return obj;
}

GM_OBJ_WORK* gmBossFinalCoverCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_COM_WORK* com = gmBossFinalPartCreate(
        record, x, y, sizeof(GM_BOSS_FINAL_COVER_WORK), GM_BOSS_FINAL_MODEL_COVER,
        [](GM_OBJ_WORK* o) { return &coverOf(o)->model; }, -1);
    if (com == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &com->obj;
    loadMatMotion(obj, kCoverMatSlot);
    obj->dispFlags |= GM_DISP_NO_FACING | GM_DISP_LOOP;
    // The cover must not move with its parent, as it has to stay at the base height while the body
    // rises.
    obj->objFlags =
        (obj->objFlags & ~GM_OBJ_FOLLOW_PARENT) | GM_OBJ_NO_HIT_RECTS | GM_OBJ_NO_RANGE_CHECK;
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_GRAVITY) | GM_MOVE_NO_TERRAIN;
    obj->stateProc = coverPlace;
    return obj;
}

GM_OBJ_WORK* gmBossFinalFloorCreate(GM_MAP_EVENT_REC* record, FX32, FX32, int32_t) {
    GM_OBJ_WORK* marker = findMarker();
    if (marker == nullptr)
        return nullptr;
    const int32_t n = gmBossFinalFloorBlockCount(gmEneComOf(marker)->mapRec);
    // Refused before anything is created, so a bad marker leaves no empty row behind.
    if (n <= 0) {
        std::fprintf(stderr, "gmBossFinal: the floor marker gives %d blocks; no floor row\n", n);
        return nullptr;
    }
    GM_ENE_COM_WORK* com = gmEneCreate(GM_ENE_PRIORITY, record, marker->pos.x, marker->pos.y,
                                       sizeof(GM_BOSS_FINAL_FLOOR_WORK));
    if (com == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &com->obj;
    GM_BOSS_FINAL_FLOOR_WORK* f = floorOf(obj);
    f->blocks = n;
    obj->pos.z = -128 * kPx;
    obj->objFlags = (obj->objFlags & ~GM_OBJ_FOLLOW_PARENT) | GM_OBJ_NO_RANGE_CHECK;
    obj->rangeProc = nullptr;
    obj->dispFlags = (obj->dispFlags & ~GM_DISP_HIDDEN) | GM_DISP_NO_FACING;
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_GRAVITY) | GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    com->eneFlag |= GM_ENE_NO_HOMING_TARGET;
    // A block that cannot be created is skipped and leaves a gap; the collision below still spans
    // all n.
    for (int32_t i = 0; i < n; ++i)
        blockCreate(obj, i);
    gmGmkSetBlock(&com->collBlock, obj, 0, 0, static_cast<uint16_t>(n * 64), 64);
    // These bounds are 16 bits wide and signed, which limits a row to 511 blocks.
    obj->viewLeft = static_cast<int16_t>(-n * 64);
    obj->viewRight = static_cast<int16_t>(n * 64);
    obj->stateProc = floorMain;
    return obj;
}
