// Doubles around the gimmicks: the game main's and the stage's globals, and
// recording stand-ins of the cues, effects, camera, pad vibration and player
// calls the families make, so that the program builds the gimmick, enemy
// common, terrain and object sources itself.
#include <deque>
#include <string>

#include "game/flow/gm_ending.h"
#include "game/flow/gm_load_wait.h"
#include "game/flow/gm_main.h"
#include "game/flow/gm_sstage.h"
#include "game/flow/gs_hooks.h"
#include "game/gimmick/gm_gmk_capsule.h"
#include "game/gimmick/gm_gmk_create.h"
#include "game/include/gm_eff_obj.h"
#include "game/include/gm_main_work.h"
#include "game/online/gs_achieve.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_deco.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_evt.h"
#include "game/stage/gm_fix.h"
#include "game/stage/gm_play_hooks.h"
#include "game/stage/gm_ring.h"
#include "game/stage/gm_sound_stage.h"
#include "game/stage/gm_stage_build.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_pad.h"
#include "tests/game/gimmick/gimmick_harness.h"

// Shared by the doubles in both directions: they append what they saw to calls, and they answer
// from fields such as padTask, waterTask, seStatus and emitterBusy that a test sets beforehand.
// GimmickHarness::SetUp assigns a fresh GimmickCalls, so recordings and answers go back to their
// defaults before each test.
GimmickCalls gmkCalls;
// makeTestPlayer puts the player in here and TearDown takes it out again, so the pointer must not
// be used across tests.
GM_MAIN_WORK gmMainWork = {};
uint32_t gmRandSeed = 0;

namespace {

// GimmickHarness::called compares whole strings, so the wording, spacing and number format of a
// note are part of what the tests rely on.
void note(const std::string& call) { gmkCalls.calls.push_back(call); }

// Effects are plain objects that live until killed, so that what the
// families keep of them can be followed.
GM_OBJ_WORK* effectObject(const std::string& what, GM_OBJ_WORK* parent) {
    // Noted before the object is made, so the request shows up even when objCreate yields nothing.
    note(what);
    // The full GM_EFF_OBJ size is needed because gmEffInitHitRectPair casts such an object back to
    // reach its two rectangles.
    GM_OBJ_WORK* obj = objCreate(3, 0x1A00, 0, sizeof(GM_EFF_OBJ));
    if (obj == nullptr)
        return nullptr;
    obj->category = 5;
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    obj->postProc = objMoveStep;  // as the real effect objects move
    // The parent's position is copied once here; without a parent the object keeps the position
    // objCreate gave it.
    if (parent != nullptr) {
        obj->parent = parent;
        obj->pos = parent->pos;
    }
    return obj;
}

}  // namespace

// The prefix tells whether the caller passed a record of its own: a cue Spring becomes "own cue
// Spring" with one and "cue Spring" without. The cue must not be null, since it is appended to a
// string.
void gsSoundPlaySe(GS_SE_PLAYER* record, const char* cue) {
    note(std::string(record != nullptr ? "own cue " : "cue ") + cue);
}
// Sound records of the objects that keep their own: a small pool.
GS_SE_PLAYER* gsSoundAllocSe() {
    static GS_SE_PLAYER pool[64];
    static int next = 0;
    note("sound record");
    // Records are handed out in a ring and a release gives nothing back, so the 65th request
    // returns the first record again. The position also carries on from one test to the next.
    return &pool[next++ % 64];
}
void gsSoundReleaseSe(GS_SE_PLAYER*) { note("sound record released"); }
void gsSoundStopSe(GS_SE_PLAYER*, int32_t) { note("sound stop"); }
// Every record reports the same status, the one the test set; a null record reports 0.
int gsSoundSeStatus(const GS_SE_PLAYER* record) {
    return record != nullptr ? gmkCalls.seStatus : 0;
}
void gmSoundPlay1upJingle() { note("1up jingle"); }

GM_OBJ_WORK* gmEffCreate(int32_t kind, GM_OBJ_WORK* parent) {
    return effectObject("effect " + std::to_string(kind), parent);
}
GM_OBJ_WORK* gmEffCreateZoneEffect(int32_t index, GM_OBJ_WORK* parent, int32_t zone) {
    return effectObject("zone effect " + std::to_string(index) + " zone " + std::to_string(zone),
                        parent);
}
// The point goes only into the note, in whole pixels with 16 added to z; the object itself is
// placed at its parent. For x 8192, y 4096 and z 0 the note reads "contact effect 2,1,16".
GM_OBJ_WORK* gmEffCreateContact(GM_OBJ_WORK* parent, FX32 x, FX32 y, FX32 z) {
    return effectObject("contact effect " + std::to_string(x >> 12) + "," +
                            std::to_string(y >> 12) + "," + std::to_string((z >> 12) + 16),
                        parent);
}
// The caller chooses the size, which must cover at least the GM_OBJ_WORK at the start. Unlike
// effectObject, this notes the call only once the object exists, so a failed creation leaves no
// trace in the list.
GM_OBJ_WORK* gmEffCreateChildObject(uint32_t workSize, GM_OBJ_WORK* parent) {
    GM_OBJ_WORK* obj = objCreate(3, 0x1A00, 0, workSize);
    if (obj == nullptr)
        return nullptr;
    obj->category = 5;
    obj->gravity = 672;  // the real child object's
    // In the 12-bit fixed point used here 61440 is 15, and the gravity of 672 is about 0.16.
    obj->fallLimit = 61440;
    obj->postProc = objMoveStep;
    obj->drawProc = objDrawStandard;
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS | GM_OBJ_NO_RANGE_CHECK;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    if (parent != nullptr) {
        obj->parent = parent;
        obj->pos = parent->pos;
    }
    note("child object");
    return obj;
}
void gmEffSetOffset(GM_OBJ_WORK*, FX32 x, FX32 y, FX32 z) {
    // Offsets are written as raw fixed-point values, so one pixel reads as 4096; the object is not
    // moved.
    note("offset " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z));
}
void gmEffSpawnDefeat(GM_OBJ_WORK*, FX32, FX32) { note("defeat burst"); }
void gmEffSetOffsetRaw(GM_OBJ_WORK*, float x, float y, float z) {
    // The casts drop the fraction toward zero, so 1.9 is noted as 1 and -0.5 as 0.
    note("offset raw " + std::to_string(static_cast<int>(x)) + "," +
         std::to_string(static_cast<int>(y)) + "," + std::to_string(static_cast<int>(z)));
}
void gsAchieveCountEnemyKill(GM_OBJ_WORK*) {}
void gsAchieveCheckGroup(int32_t group) { note("achievement group " + std::to_string(group)); }
// Answers yes for the one stage the test named; the default of -1 matches no stage numbered from 0
// up.
int gsSaveIsSpecialEntryUsed(int32_t stage) { return gmkCalls.specialEntryUsed == stage; }
int gsSaveHasStageRecord(int32_t stage) { return gmkCalls.stageRecord == stage; }
void gmEffSetOffsetFloat(GM_OBJ_WORK*, float x, float y, float z) {
    note("offset float " + std::to_string(static_cast<int>(x)) + "," +
         std::to_string(static_cast<int>(y)) + "," + std::to_string(static_cast<int>(z)));
}
void gmPlyScoreEnemyDefeat(GM_OBJ_WORK*, int32_t, int32_t) {}
// Player calls go to gmPlyReactLog and not to gmkCalls. GimmickHarness::reactions counts them by
// exact name, so the string must stay equal to the function's name.
void gmPlyReboundFromHit(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyReboundFromHit", player); }
void gmPlyAddLife(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyAddLife", player); }
void gmPlyKill(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyKill", player); }
// Recorded with a null player, the preset first.
void gmPlyRequestScreenEffect(int32_t preset, KY_EFFOBJ_PARAM*) {
    gmPlyReactRecord("gmPlyRequestScreenEffect", nullptr, preset);
}

void gmPlyStandEntry(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyStandEntry", player); }
void gmPlyGoalLock(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyGoalLock", player); }
void gmPlyBubbleEffect(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyBubbleEffect", player); }
void gmPlyAutoWalkTo(GM_OBJ_WORK* player, FX32 x, FX32 y) {
    gmPlyReactRecord("gmPlyAutoWalkTo", player, x, y);
}
int gmPlyChangeStateAndEnter(GM_OBJ_WORK* player, int32_t state) {
    gmPlyReactRecord("gmPlyChangeStateAndEnter", player, state);
    // The state is only logged, and callers get 0 whatever state they asked for.
    return 0;
}
void gmPlyChangeState(GM_OBJ_WORK* player, int32_t state) {
    gmPlyReactRecord("gmPlyChangeState", player, state);
}
void gmCamSetQuake(FX32 x, FX32 y, FX32 z) {
    note("quake " + std::to_string(x >> 12) + "," + std::to_string(y >> 12) + "," +
         std::to_string(z >> 12));
    // The note holds whole pixels, so the exact values are kept here too: a quake of 2048 is noted
    // as 0 but remains 2048 in this field.
    gmkCalls.quake = GM_OBJ_VEC{x, y, z};
}
// The decoration holder's timing counters.
void gmDecoSetTimingCounter(int32_t n, int32_t value) { gmkCalls.timing[n == 2 ? 1 : 0] = value; }

// Clearing padTask lets a test take the path where no vibration task exists.
GM_PAD_VIB_WORK* gmPadVibGetWork() { return gmkCalls.padTask ? &gmkCalls.pad : nullptr; }
void gmPadVibStart(uint32_t, uint32_t, uint16_t, uint16_t, float, float, float, float) {
    note("vibration start");
}

// The warp moves the main camera when there is one (without the real
// warp's clamps).
void gmCamWarpTo(FX32 x, FX32 y, FX32 z) {
    note("camera warp " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z));
    // The camera exists only after a test calls useCamera; otherwise the warp is just noted.
    if (OBJ_CAMERA_WORK* c = objCameraGet(0)) {
        c->pos.x = static_cast<float>(x) / 4096.0f;
        // World y runs down and camera y up, hence the sign: 1048576 is 256 pixels and gives -256,
        // as useCamera would set it. The z value is only noted.
        c->pos.y = -static_cast<float>(y) / 4096.0f;
    }
}
void gmCamClampToStage(OBJ_CAMERA_WORK*) { note("camera clamp"); }
void gmCamSetOffsets(float x, float y, float z) {
    note("camera offsets " + std::to_string(static_cast<int>(x)) + "," +
         std::to_string(static_cast<int>(y)) + "," + std::to_string(static_cast<int>(z)));
}

// Spawns by type are recorded; the types the families spawn of each other
// are made by their real creators from a record kept here.
GM_OBJ_WORK* gmEvtSpawnByType(uint16_t type, FX32 x, FX32 y, uint16_t flags, uint8_t p0, uint8_t p1,
                              uint8_t p2, uint8_t p3, int32_t extra) {
    // Noted ahead of the switch, so types without a creator below are recorded as well. Type 182
    // at pixel 16,32 with everything else zero reads "spawn 182 16,32 flags 0 0,0,0,0 0".
    note("spawn " + std::to_string(type) + " " + std::to_string(x >> 12) + "," +
         std::to_string(y >> 12) + " flags " + std::to_string(flags) + " " + std::to_string(p0) +
         "," + std::to_string(p1) + "," + std::to_string(p2) + "," + std::to_string(p3) + " " +
         std::to_string(extra));
    // A deque keeps the addresses of earlier elements when it grows at the end, which matters
    // because objects hold their records by pointer. It is never emptied, so those pointers
    // outlast the test.
    static std::deque<GM_MAP_EVENT_REC> spares;
    spares.push_back(GM_MAP_EVENT_REC{0xFF, 0xFF, type, flags, {p0, p1, p2, p3}, 0});
    GM_MAP_EVENT_REC* r = &spares.back();
    switch (type) {
        case 182: return gmGmkGearCreate(r, x, y, extra);
        case 331: return gmGmkCapsuleBodyCreate(r, x, y, extra);
        case 332: return gmGmkScrollAreaCreate(r, x, y, extra);
        case 333: return gmGmkScrollFreeCreate(r, x, y, extra);
        case 334: return gmGmkSsRingCreate(r, x, y, extra);
        case 377: return gmGmkTpTurnCardCreate(r, x, y, extra);
        case 378: return gmGmkTrumpRoadCreate(r, x, y, extra);
        case 365: return gmGmkSpinePartACreate(r, x, y, extra);
        case 366: return gmGmkSpinePartBCreate(r, x, y, extra);
        case 367: return gmGmkNeedleCreate(r, x, y, extra);
        case 330: return gmGmkBigRockFallCreate(r, x, y, extra);
        case 336: return gmGmkBigRockHatchCreate(r, x, y, extra);
        case 337: return gmGmkBigRockBoulderCreate(r, x, y, extra);
        case 335: return gmGmkDTankBurstCreate(r, x, y, extra);
        // These four types share one creator, which can still tell them apart by the type stored
        // in the record.
        case 369:
        case 370:
        case 371:
        case 372: return gmGmkPillarFCreate(r, x, y, extra);
        case 373: return gmGmkShutterFCreate(r, x, y, extra);
        // The caller gets null here, so a family that spawns some other type runs its no-object
        // path.
        default: return nullptr;
    }
}

// The HUD's card counts and the ring emitter: recorded.
void gmFixCardAdd(int32_t face) { note("card add " + std::to_string(face)); }
void gmFixCardMerge(int32_t face) { note("card merge " + std::to_string(face)); }
void gmFixCardRemove(int32_t face) { note("card remove " + std::to_string(face)); }
void gmRingEmitterStart(int32_t n) { note("ring emitter " + std::to_string(n)); }
// Starting the emitter does not change this answer; a test sets emitterBusy itself.
int gmRingEmitterBusy() { return gmkCalls.emitterBusy; }

// The spare records belong to the spawner: none here.
int gmEvtIsSpareRecord(const GM_MAP_EVENT_REC*) { return 0; }
// Records made by gmEvtSpawnByType stay in its deque, and those from GimmickHarness::record belong
// to the test, so there is nothing to free.
void gmEvtFreeSpareRecord(GM_MAP_EVENT_REC*) {}

// The family builds go through the stage build's queue: recorded.
void gmStageBuildSet(GM_MODEL_SET* set, int32_t modelSlot, int32_t textureSlot, uint32_t,
                     uint32_t) {
    note("build set " + std::to_string(modelSlot) + "," + std::to_string(textureSlot));
    *set = GM_MODEL_SET{};
}
void gmStageReleaseSet(GM_MODEL_SET* set) {
    // The count has to be read before the set is cleared below, or the note would always say 0.
    note("release set " + std::to_string(set->count));
    *set = GM_MODEL_SET{};
}

// What the triggers drive.
void gmSpecialSwitchSet(int32_t group) {
    note("special switch " + std::to_string(group));
    // The switches fit in 16 bits, and the range check also keeps the shift valid. Group 3 sets
    // 0x0008; a group outside 0 to 15 is noted but sets no bit.
    if (group >= 0 && group < 16)
        gmkCalls.specialSwitches |= static_cast<uint16_t>(1u << group);
}
void gmEndingCtrlTrigger1() { note("ending trigger 1"); }
void gmEndingCtrlTrigger2() { note("ending trigger 2"); }
void gmBossDataLoad(int32_t row) { note("boss data " + std::to_string(row)); }
void gmBossFinalSpawnerSignal(GM_OBJ_WORK*, uint32_t bits) {
    note("final boss signal " + std::to_string(bits));
}
int gmEndingCtrlIsClosing() { return gmkCalls.endingClosing; }

// The play hooks as the game registers them, over these doubles.
void gsHooksRegister() {
    // The hook structs are filled by position, so a new entry must go in at the matching place. Of
    // these four only the switch setter is a double defined here.
    gmPlaySetSpecialStageHooks(GM_SPECIAL_STAGE_HOOKS{gmSpecialCtrlWork, gmSpecialSwitchSet,
                                                      gmSpecialSwitchTest, gmSpecialGateCount});
    gmPlaySetEndingHooks(GM_ENDING_HOOKS{gmEndingCtrlTrigger1, gmEndingCtrlTrigger2, nullptr,
                                         gmEndingCtrlIsClosing, nullptr});
    gmPlaySetLoadHooks(GM_LOAD_HOOKS{nullptr, gmBossDataLoad, nullptr, nullptr});
    gmPlaySetAchieveHooks(GM_ACHIEVE_HOOKS{gsAchieveCheckGroup, gsAchieveCountEnemyKill, nullptr});
}

// Hands the object's hit rectangles and its collision block to the collision pass. An object
// without a rectangle array skips the loop, and a block counts only once it has an owner.
void gmObjRegisterHitRects(GM_OBJ_WORK* obj) {
    for (uint32_t i = 0; obj->rects != nullptr && i < obj->rectCount; ++i)
        objHitRectRegisterOwned(&obj->rects[i], obj);
    GM_OBJ_COLL_BLOCK* block = obj->collBlock;
    if (block != nullptr && block->owner != nullptr)
        gmMapRegisterObjectCollision(block);
}

// The third zone's services.
GM_WATER_WORK* gmWaterSurfaceGetWork() { return gmkCalls.waterTask ? &gmkCalls.water : nullptr; }
void gmEffMainDieAtEnd(GM_OBJ_WORK* obj) {
    // Marks the object dead rather than freeing it; GimmickHarness::live leaves out objects with
    // this flag.
    if (obj->dispFlags & GM_DISP_MOTION_END)
        obj->objFlags |= GM_OBJ_DEAD;
}
void gmEffSetRotation(GM_OBJ_WORK*, uint16_t, uint16_t, uint16_t) {}
// The effect object's rectangle pair, as the effects give it.
void gmEffInitHitRectPair(GM_OBJ_WORK* obj, const uint16_t atkBits[2],
                          const uint16_t immuneBits[2]) {
    // Valid only for objects created with at least the size of GM_EFF_OBJ, as effectObject does; a
    // child object needs a workSize that large.
    auto* eff = reinterpret_cast<GM_EFF_OBJ*>(obj);
    // The order decides which bits go where: index 0 of both arrays is for rectDef and index 1 for
    // rectAtk.
    GM_HIT_RECT* pair[2] = {&eff->rectDef, &eff->rectAtk};
    for (int i = 0; i < 2; ++i) {
        *pair[i] = GM_HIT_RECT{};
        objHitRectSetGroup(pair[i], 1, 1);
        objHitRectSetAttack(pair[i], atkBits[i], 1);
        objHitRectSetDefence(pair[i], immuneBits[i], 0);
        // Set after the rectangle has been cleared, which would otherwise wipe the owner.
        pair[i]->owner = obj;
    }
    // Passing the address of rectDef with a count of 2 relies on rectAtk following it directly in
    // GM_EFF_OBJ.
    objSetHitRectArray(obj, &eff->rectDef, 2);
}
void gmPlyPlaceCarried(KY_MOTION_INST*, ZUS_OBJECT*, uintptr_t) {}
void gmPlyAttackBoxOn(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyAttackBoxOn", player); }
// The stage build table's act kinds (the table's own file builds the stages).
const int32_t gmStageActKind[GM_STAGE_COUNT] = {
    0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 0, 0,
};
