/*
 * Lets the code of the act screens run in a test without pictures, sound or a built stage. It
 * defines the fade, sound, sequencer, drawing, camera, map and player functions that such code
 * calls. Many of them add a line of text to acts.calls, which tests search afterwards; others
 * answer from fields of acts that a test sets beforehand. Tasks and objects are real: sprites and
 * effects are created through objCreate and run from the main task list. The ActsTest fixture
 * rebuilds acts before each test, steps fade and tasks in frame, and ends by killing the tasks and
 * comparing heap counts.
 */
#include "tests/game/system/acts/acts_doubles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "game/flow/gm_main.h"
#include "game/include/gm_obj_effect.h"
#include "game/online/gs_achieve.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_act_screen.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_evt.h"
#include "game/stage/gm_map_coll.h"
#include "game/stage/gm_map_obj.h"
#include "game/stage/gm_msg.h"
#include "game/stage/gm_ring.h"
#include "game/stage/gm_sound_stage.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_load.h"
#include "game/stage/gm_water.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/core/ur_fade.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_pad.h"
#include "library/morwell/source/library/ky_particle.h"
#include "library/morwell/source/library/ky_rstate.h"
#include "library/morwell/source/library/ky_task.h"

ActsDoubles acts;

namespace {

// The 64-bit parameter takes signed and unsigned 32-bit values alike, so a mask of 0xFFFFFFFF is
// written as 4294967295 and not as -1.
std::string number(int64_t n) { return std::to_string(n); }

// Clears the global player pointer only if it still points at this object, so releasing an older
// player does not lose a newer one.
void playerRelease(GS_TASK_HEADER* header) {
    if (gmMainWork.player == static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header)))
        gmMainWork.player = nullptr;
    objRelease(header);
}

// The entry leaves the map before the object is released, so findSprite cannot hand out a sprite
// that is gone.
void spriteRelease(GS_TASK_HEADER* header) {
    acts.sprites.erase(static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header)));
    objRelease(header);
}

}  // namespace

void note(const std::string& call) { acts.calls.push_back(call); }

bool called(const std::string& call) { return callCount(call) > 0; }

// Counts whole lines only: "jingle 1" does not match "jingle 12", and a bare "fade" does not match
// a fade line with its values. Use callsStartingWith for those.
int callCount(const std::string& call) {
    return static_cast<int>(std::count(acts.calls.begin(), acts.calls.end(), call));
}

std::vector<std::string> callsStartingWith(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& call : acts.calls) {
        // With start position 0, rfind can match only at the beginning of the line, which makes it
        // a plain prefix test.
        if (call.rfind(prefix, 0) == 0)
            out.push_back(call);
    }
    return out;
}

// If several sprites share member and part, the map's order decides which one is returned. The
// answer is null if there is none.
GM_OBJ_WORK* findSprite(int32_t member, int32_t part) {
    for (auto& [obj, sprite] : acts.sprites) {
        if (sprite.member == member && sprite.part == part)
            return obj;
    }
    return nullptr;
}

// Null counts as not shown, so the result of findSprite can be passed in directly.
bool shown(const GM_OBJ_WORK* sprite) {
    return sprite != nullptr && !(sprite->dispFlags & GM_DISP_HIDDEN);
}

// ---- the screen fade ----

namespace {
UR_FADE_WORK fadeRecord;
// Both ways of starting a fade end here, so the countdown and the number of starts are kept alike
// for both. The length is cut to whole frames: 30.5 counts as 30. Callers share one record.
UR_FADE_WORK* fade(const std::string& what, float frames) {
    note(what);
    acts.fadeLeft = static_cast<int>(frames);
    acts.fadeStarts++;
    return &fadeRecord;
}
}  // namespace

UR_FADE_WORK* urFadeStart(uint16_t level, int32_t keep, int r0, int g0, int b0, int a0, int r1,
                          int g1, int b1, int a1, float frames) {
    char text[128];
    std::snprintf(text, sizeof text, "fade %d %d %d,%d,%d,%d %d,%d,%d,%d %d", level, keep, r0, g0,
                  b0, a0, r1, g1, b1, a1, static_cast<int>(frames));
    return fade(text, frames);
}
void urFadeStartPreset(int code, int32_t keep, float frames) {
    fade("preset " + number(code) + " " + number(keep) + " " + number(static_cast<int>(frames)),
         frames);
}
// A fade is over once ActsTest::frame has counted fadeLeft down to 0; one started with length 0 is
// over at once.
int urFadeIsDone() { return acts.fadeLeft <= 0; }
void urFadeEnd() { note("urFadeEnd"); }
void urFadeRestoreRenderStates() { note("urFadeRestoreRenderStates"); }

// ---- sound ----

GM_SOUND_STAGE gmSoundStage;
void gsSoundPlaySe(GS_SE_PLAYER*, const char* cue) { note(std::string("cue ") + cue); }
void gsSoundStopAllSe() { note("gsSoundStopAllSe"); }
void gsSoundStopBgm(GS_BGM_PLAYER*, int32_t) { note("gsSoundStopBgm"); }
void gmSoundPlayStageMusic() { note("gmSoundPlayStageMusic"); }
void gmSoundPlayJingle(int n) { note("jingle " + number(n)); }
void gmSoundPlayClearJingle() { note("gmSoundPlayClearJingle"); }
void gmSoundPlayFinalClearJingle() { note("gmSoundPlayFinalClearJingle"); }

// ---- the sequencer and the game main ----

namespace {
GS_SEQ_STATE seqState;
}
void gsSeqSelectExit(int exit) { note("exit " + number(exit)); }
void gsSeqRequestNext() { note("next scene"); }
GS_SEQ_STATE* gsSeqGetState() { return &seqState; }
void gsSeqTrace(const char*, ...) {}

GM_MAIN_WORK gmMainWork;
GS_GAME_STATUS gsGameStatus;
void gmMainStart() { note("gmMainStart"); }
void gmMainTeardown() { note("gmMainTeardown"); }
int32_t gmMainStageZone(int32_t stage) {
    // Stages 0 to 15 lie four to a zone in zones 0 to 3, 16 to 20 are zone 4, 21 to 27 are zone 5,
    // and 28 and 29 are zone 0 again. A stage outside the table also gives 0.
    static constexpr int32_t kZones[30] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3,
                                           3, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 0, 0};
    return stage >= 0 && stage < 30 ? kZones[stage] : 0;
}
void gmHideAllObjects() { note("gmHideAllObjects"); }
void gmFreezeObjectKinds(uint32_t mask) { note("gmFreezeObjectKinds " + number(mask)); }

// ---- language and achievements ----

GS_MENU_BUTTONS gsMenuButtons = {0x1000, 0x2000, 0x1, 0x2, 0x4, 0x8};
// The language comes from acts, so a test chooses it there and not through the game's own setting.
int32_t gsGetLanguage() { return acts.language; }
void gsAchieveCheckGroup(int32_t group) { note("achievements " + number(group)); }

// ---- object drawing ----

void objDrawStandard(GM_OBJ_WORK*) {}
void objDrawSpriteAt(GM_OBJ_WORK*, GM_OBJ_SPRITE*) {}
void objChangeMotion(GM_OBJ_WORK*, int32_t, int, int) {}
void objPushViewProjection(int, OBJ_CAMERA_WORK*, uint32_t) {}
// The callback is neither kept nor run, so nothing a screen draws through one takes place in these
// tests.
void* objDrawPushCallback(uint32_t, void (*)(void*), const void*, uint32_t) { return nullptr; }
void objDrawEnvInit() {}
const KY_RENDER_STATE* objDrawGetDefaultState() {
    static const KY_RENDER_STATE state{};
    return &state;
}
void objFlush2D() {}
void objPushFrameEnd() {}
// As the object system stops an object's effect.
void objEffectStop(GM_OBJ_WORK* obj) {
    if (obj->effect != nullptr)
        kyEffectStop(obj->effect->inst);
}
void objSetLayerPlan(int index, int32_t key, int flush) {
    note("layer " + number(index) + " " + number(key) + " " + number(flush));
}
void objSetLight(int slot, const float*, float, const float* dir) {
    char text[96];
    // Only slot and direction are written, with three decimals: slot 1 pointing straight down
    // gives "light 1 0.000 -1.000 0.000".
    std::snprintf(text, sizeof text, "light %d %.3f %.3f %.3f", slot, dir[0], dir[1], dir[2]);
    note(text);
}

// ---- the act screens' sprites and textures ----

GS_TASK_HEADER* gmActTaskCreate(const char* name, GS_TASK_PROC mainProc, GS_TASK_PROC releaseProc,
                                uint16_t pauseLevel, uint32_t priority, size_t workSize) {
    // This makes a real task, so the screen's main procedure runs with each ActsTest::frame and
    // its release procedure when the task is killed.
    return gsTaskCreate(name, 5, mainProc, releaseProc, 0, pauseLevel, priority, workSize);
}
// One flag answers for every texture. A test holds a screen at its loading step by keeping
// texturesReady at 0 and lets it go on by setting it.
int gmActTexAllReady(GM_ACT_TEX*, int) { return acts.texturesReady; }
void gmActTexReleaseAll(GM_ACT_TEX*, int) {}
int gmActTexFreeAll(GM_ACT_TEX*, int) { return 1; }
void gmActTexReleaseAllNow(GM_ACT_TEX*, int) {}
GM_ACT_ARCHIVE* gmActCockpit() {
    // The record is static, so callers get the same valid pointer each time, though there is no
    // archive data behind it.
    static GM_ACT_ARCHIVE cockpit = {"cockpit", nullptr, 0, 0};
    return &cockpit;
}
void gmActTexSetup(GM_ACT_TEX* tex, GM_ACT_ARCHIVE*, int32_t index) {
    std::memset(tex, 0, sizeof *tex);
    note("textures " + number(index));
}
void gmActTexRequest(GM_ACT_TEX* tex) { tex->requested = 1; }
void gmActTexLoad(GM_ACT_TEX* tex, GM_ACT_ARCHIVE* archive, int32_t index) {
    // The set-up has to come first, because it zeroes the whole slot, the requested mark included.
    gmActTexSetup(tex, archive, index);
    gmActTexRequest(tex);
}
int gmActTexIsReady(GM_ACT_TEX*) { return acts.texturesReady; }
ZUS_TEXLIST* gmActTexList(GM_ACT_TEX*) { return nullptr; }
void gmActTexRelease(GM_ACT_TEX*) {}
// Empties the slot and reports it as freed on the first call, so a screen never waits here.
int gmActTexFree(GM_ACT_TEX* tex) {
    std::memset(tex, 0, sizeof *tex);
    return 1;
}
// Makes a real object and files it in acts.sprites under its member and part, which is how
// findSprite gets at it. Archive and texture list are ignored, so null is fine for both. If no
// object can be made, null is returned and nothing is filed.
GM_OBJ_WORK* gmActSpriteCreate(GM_ACT_ARCHIVE*, int32_t member, ZUS_TEXLIST*, int32_t part,
                               uint32_t dispFlags) {
    GM_OBJ_WORK* obj = objCreate(5, 0x4800, 0, sizeof(GM_OBJ_WORK));
    if (obj == nullptr)
        return nullptr;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK | GM_OBJ_NO_HIT_RECTS;
    obj->dispFlags |= dispFlags;
    // The release procedure takes the object out of acts.sprites again; without it the map would
    // keep a pointer to a released object.
    gsTaskSetRelease(spriteRelease, obj->taskHeader);
    acts.sprites[obj] = ActSprite{member, part};
    return obj;
}
// A null sprite is ignored. Any other must come from gmActSpriteCreate, since indexing the map
// adds an entry for an object it does not hold.
void gmActSpriteSetSpeed(GM_OBJ_WORK* sprite, float speed) {
    if (sprite != nullptr)
        acts.sprites[sprite].speed = speed;
}
void gmActSpriteSetFrame(GM_OBJ_WORK* sprite, float frame) {
    if (sprite != nullptr)
        acts.sprites[sprite].frame = frame;
}
float gmActSpriteGetFrame(const GM_OBJ_WORK* sprite) {
    // Uses find and not indexing, so asking about an unknown or null sprite adds no entry and
    // reads 0. The cast is needed only because the map's keys are non-const pointers.
    auto it = acts.sprites.find(const_cast<GM_OBJ_WORK*>(sprite));
    return it != acts.sprites.end() ? it->second.frame : 0.0f;
}
int gmActSpriteIsEnd(const GM_OBJ_WORK* sprite) {
    // The condition covers both tests before the choice of 1 or 0, so a missing sprite counts as
    // ended and a screen waiting for it goes on.
    return sprite == nullptr || (sprite->dispFlags & GM_DISP_MOTION_END) ? 1 : 0;
}
void gmActSpriteSetFlags(GM_OBJ_WORK* sprite, uint32_t flags) {
    if (sprite != nullptr)
        sprite->dispFlags |= flags;
}
void gmActSpriteClearFlags(GM_OBJ_WORK* sprite, uint32_t flags) {
    if (sprite != nullptr)
        sprite->dispFlags &= ~flags;
}
void gmActSpriteKill(GM_OBJ_WORK* sprite) {
    // This only marks the object. It stays in acts.sprites until its task's release procedure
    // runs.
    if (sprite != nullptr)
        sprite->objFlags |= GM_OBJ_KILL;
}

// ---- the stage world ----

GM_MAP_COLL_INFO* gmMapCollInfo = nullptr;
GS_TASK_HEADER* objCameraTask = nullptr;
OBJ_CAMERA_TABLE* objCameraTable = nullptr;
// Slot 0 is the one camera there is; any other slot gives null.
OBJ_CAMERA_WORK* objCameraGet(int slot) { return slot == 0 ? &acts.camera : nullptr; }
GM_CAM_QUAKE gmCamQuake;
void gmCamWarpTo(FX32 x, FX32 y, FX32 z) {
    note("warp " + number(x) + " " + number(y) + " " + number(z));
}
void gmCamSetOffsets(float x, float y, float z) {
    // The offsets are cut to whole numbers, so -0.5 is written as 0, whereas the warp and quake
    // lines carry the raw FX32 values.
    note("offsets " + number(static_cast<int>(x)) + " " + number(static_cast<int>(y)) + " " +
         number(static_cast<int>(z)));
}
void gmCamSetQuake(FX32 x, FX32 y, FX32 z) {
    note("quake " + number(x) + " " + number(y) + " " + number(z));
}
void gmMapRegisterObjectCollision(GM_OBJ_COLL_BLOCK*) {}
void gmMapCommitCollisionList() {}
void gmMapObjectCollide(GM_OBJ_WORK* obj) { obj->collResult = 0; }
GM_MAP_MAIN_WORK* gmMapMainGetWork() { return &acts.map; }
GM_MAP_FAR_HOLDER* gmMapFarHolder = &acts.far;
// Gives null while hudExists is off, so a test can also take a screen through the path without a
// HUD.
GM_FIX_WORK* gmFixGetWork() { return acts.hudExists ? &acts.hud : nullptr; }
GM_PAD_VIB_WORK* gmPadVibGetWork() { return acts.vibExists ? &acts.vib : nullptr; }
void gmPadVibStart(uint32_t type, uint32_t priority, uint16_t, uint16_t, float, float, float,
                   float) {
    note("vib " + number(type) + " " + number(priority));
}
void gmRingManagerStop() { note("gmRingManagerStop"); }
void gmWaterSurfaceStop() { note("gmWaterSurfaceStop"); }
int gmMsgShouldShow() { return acts.msgDue; }
void gmMsgMgrCreate() { note("gmMsgMgrCreate"); }
int32_t gmEvtCountMapRings() { return acts.mapRings; }
// Notes the kind and makes a plain object that follows its parent. No effect data is attached
// here.
GM_OBJ_WORK* gmEffCreate(int32_t kind, GM_OBJ_WORK* parent) {
    note("effect " + number(kind));
    GM_OBJ_WORK* obj = objCreate(0, 0x1A00, 0, sizeof(GM_OBJ_WORK));
    if (obj != nullptr) {
        obj->category = 5;
        obj->objFlags |= GM_OBJ_NO_RANGE_CHECK | GM_OBJ_FOLLOW_PARENT;
        obj->parent = parent;
    }
    return obj;
}
GM_OBJ_WORK* gmEffCreateBossEffect(int32_t kind, GM_OBJ_WORK* parent) {
    note("boss effect " + number(kind));
    // Going through gmEffCreate leaves two lines in the log: kind 7 gives "boss effect 7" and then
    // "effect 7".
    GM_OBJ_WORK* obj = gmEffCreate(kind, parent);
    if (obj != nullptr && acts.bossEffectArchive != nullptr)
        objAttachEffect(obj, nullptr, acts.bossEffectArchive, nullptr, 0);
    return obj;
}
GM_OBJ_WORK* gmEffCreateChildObject(uint32_t workSize, GM_OBJ_WORK* parent) {
    // The caller sets the work size, so the object can carry a larger record that begins with
    // GM_OBJ_WORK. Nothing is noted for it.
    GM_OBJ_WORK* obj = objCreate(3, 0x1A00, 0, workSize);
    if (obj != nullptr)
        obj->parent = parent;
    return obj;
}
void gmEffReleaseBossFileSets() { note("gmEffReleaseBossFileSets"); }
GM_OBJ_MODEL* gmStageQueueModelBuild(void*, void*, uint32_t, uint32_t, void*) { return nullptr; }
void gmStageQueueModelRelease(GM_OBJ_MODEL*, int32_t) {}
int32_t gmStageArchiveCount(const void*) { return 0; }
void* gmStageArchiveMember(void*, int32_t) { return nullptr; }
GM_STAGE_FILES gmStageFiles = {};

// ---- the player ----

void gmPlyChangeState(GM_OBJ_WORK* obj, int32_t state) {
    // The object must be a whole GM_PLY_WORK, as makePlayer creates it, because the state fields
    // lie beyond the plain object part.
    auto* p = reinterpret_cast<GM_PLY_WORK*>(obj);
    p->prevStateId = p->stateId;
    p->stateId = state;
    note("state " + number(state));
}
int gmPlyChangeStateAndEnter(GM_OBJ_WORK* obj, int32_t state) {
    // Leaves both "state n" and "enter n" in the log, which lets a test tell this call from a
    // plain gmPlyChangeState.
    gmPlyChangeState(obj, state);
    note("enter " + number(state));
    return 0;
}
void gmPlyChangeMotion(GM_OBJ_WORK* obj, int32_t motion) {
    auto* p = reinterpret_cast<GM_PLY_WORK*>(obj);
    p->prevMotionId = p->motionId;
    p->motionId = motion;
    note("motion " + number(motion));
}
void gmPlyLand(GM_OBJ_WORK* obj, int32_t) {
    // The flag is really set, so code that checks for the ground afterwards sees the player
    // standing.
    obj->moveFlags |= GM_MOVE_ON_GROUND;
    note("gmPlyLand");
}
void gmPlyClearRide(GM_OBJ_WORK*) { note("gmPlyClearRide"); }
void gmPlySetEndingPose(GM_OBJ_WORK* obj) { gmPlyChangeState(obj, GM_PLY_ST_ENDING_POSE); }
void gmPlySetEndingFly(GM_OBJ_WORK* obj, int32_t flag) {
    gmPlyChangeState(obj, GM_PLY_ST_ENDING_FLY);
    note("fly " + number(flag));
}
void gmPlyStartTransform(GM_OBJ_WORK* obj) { gmPlyChangeState(obj, GM_PLY_ST_TRANSFORM); }
void gmPlyAddLife(GM_OBJ_WORK*) { note("gmPlyAddLife"); }
void gmPlySpinEffectOn(GM_OBJ_WORK*) { note("gmPlySpinEffectOn"); }
void gmPlyJumpEffect(GM_OBJ_WORK*) { note("gmPlyJumpEffect"); }
void gmPlyBrakeDustEffect(GM_OBJ_WORK*) { note("gmPlyBrakeDustEffect"); }
void gmPlyBrakeSmokeEffect(GM_OBJ_WORK*) { note("gmPlyBrakeSmokeEffect"); }
void gmPlyTopSpeedEffect(GM_OBJ_WORK*) { note("gmPlyTopSpeedEffect"); }
void gmPlyTopSpeedDustEffect(GM_OBJ_WORK*) { note("gmPlyTopSpeedDustEffect"); }
void gmPlyTopSpeedTrailEffect(GM_OBJ_WORK*) { note("gmPlyTopSpeedTrailEffect"); }

// ---- the fixture ----

void ActsTest::SetUpTestSuite() {
    // Several suites can share this fixture, and each runs this set-up. The static flag keeps the
    // heap and the task list from being created a second time.
    static bool ready = false;
    if (!ready) {
        kyHeapInit(4 << 20);
        kyTaskListCreate(256, 64);
        ready = true;
    }
}

void ActsTest::SetUp() {
    // Counted before anything is set up, so TearDown also has to see the object system's own
    // blocks returned.
    allocsBefore = kyHeapGetAllocCount();
    // Destroying and rebuilding in place gives every field its initial value while the address
    // stays the same. Pointers into acts, such as gmMapFarHolder, therefore stay valid. Values for
    // a test must be set after this point.
    acts.~ActsDoubles();
    new (&acts) ActsDoubles();
    acts.cameras.slots[0] = &acts.camera;
    acts.camera.pos.z = 50.0f;
    std::memset(&gsGameStatus, 0, sizeof gsGameStatus);
    gsGameStatus.livesCarried = 3;
    gsGameStatus.cutsceneStage = 0xFFFF;
    gsSaveInitBlock(&gsGameStatus.save);
    std::memset(&gmMainWork, 0, sizeof gmMainWork);
    seqState = GS_SEQ_STATE{};
    gsCurrentPad = 0;
    for (KY_PAD& pad : kyPad)
        pad = KY_PAD{};
    objSystemInit(215, 383, 720.0f, 720.0f);
    gmObjSys.flags = GM_SYS_FLAGS_STAGE;
    ply = nullptr;
}

void ActsTest::TearDown() {
    KY_TASK_LIST* list = kyTaskGetMainList();
    // The order matters: the kill only marks the tasks, the run lets their release procedures
    // work, and the draw system's and object graveyard's waiting blocks are freed after that. Only
    // then can the heap count match.
    kyTaskKillByGroup(list, 0, 0, 2);
    kyTaskListRun(list);
    kyTaskListReset(list);
    kyDrawFreeAllNow();
    objGraveyardFlush();
    std::memset(&gmObjSys, 0, sizeof gmObjSys);
    objHitRectReset();
    EXPECT_EQ(kyHeapGetAllocCount(), allocsBefore) << "a block was not freed";
}

void ActsTest::frame() {
    // The fade is counted down before the tasks run. If a task starts a fade of 2 frames, it finds
    // it unfinished in the next frame and done in the one after.
    if (acts.fadeLeft > 0)
        acts.fadeLeft--;
    kyTaskListExecute(kyTaskGetMainList());
    // Pressed and repeat hold for one frame, so they are cleared after the tasks have seen them.
    // Other pad fields are left as they are.
    for (KY_PAD& pad : kyPad) {
        pad.pressed = 0;
        pad.repeat = 0;
    }
}

GM_PLY_WORK* ActsTest::makePlayer() {
    GM_OBJ_WORK* obj = objCreate(0, 0x1100, 0, sizeof(GM_PLY_WORK));
    obj->category = 1;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK | GM_OBJ_NO_HIT_RECTS;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    // On release this clears gmMainWork.player but not ply, which keeps its value until the next
    // SetUp.
    gsTaskSetRelease(playerRelease, obj->taskHeader);
    gmMainWork.player = obj;
    ply = reinterpret_cast<GM_PLY_WORK*>(obj);
    return ply;
}

// Sets the buttons of pad 0 for the next frame only. A second call before that frame replaces the
// first, so buttons pressed together must be passed in one mask.
void ActsTest::press(uint16_t buttons) {
    kyPad[0].pressed = buttons;
    kyPad[0].repeat = buttons;
}
