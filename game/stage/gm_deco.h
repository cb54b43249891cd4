// Decorations: the stage's scenery objects of 200 types made from the map's
// decoration records, their model sets and routines; and the decoration
// holder that they and other objects share: the task "GM DECO POST", the
// timing counters, the scene copies, the shutters, the glow billboards and
// the decorations' light.
#pragma once

#include <cstdint>

#include "game/include/gm_fx32.h"
#include "game/include/gm_hit_rect.h"
#include "game/include/gm_obj_model.h"
#include "game/include/gm_obj_work.h"

struct GM_MAP_DECO_REC;
struct GS_TASK_HEADER;
struct GS_SE_PLAYER;
struct KY_RENDER_TARGET;
struct ZUS_TEXLIST;

// ---- the holder ----

constexpr int GM_DECO_SHUTTER_SAVES = 10;

// Shutter modes (`GM_DECO_HOLDER::shutterMode`).
enum : int32_t {
    GM_DECO_SHUTTER_IDLE = 0,
    GM_DECO_SHUTTER_RUNNING = 1,  // the fourth zone's boss started its arena
    GM_DECO_SHUTTER_REMOVED = 2,  // the boss removed the shutters
};

// The stage's shared decoration state (zeroed when made current).
struct GM_DECO_HOLDER {
    GS_TASK_HEADER* postTask;  // "GM DECO POST"
    int32_t timing[2];         // timing counters 1 and 2 (sides 0 and 1)
    int32_t channel2;          // 1 once the final boss opened it
    // The scene copies taken in the list being recorded: the marks hold for
    // the list of that record serial only.
    uint32_t copySerial[2];
    int32_t copyTaken[2];
    KY_RENDER_TARGET* copy[2];
    // The shutter save area: two marks, then up to ten counters.
    int32_t saveMarks[2];
    int32_t saveCounters[GM_DECO_SHUTTER_SAVES];
    int32_t shutterMode;         // GM_DECO_SHUTTER_*
    GS_SE_PLAYER* shutterSound;  // null when none
};

// Clears the holder, makes it current and creates "GM DECO POST".
void gmDecoInitHolder();
void gmDecoPostCreate();
void gmDecoPostMain(GS_TASK_HEADER* header);
// Stops and releases the shutter sound, kills "GM DECO POST", forgets the holder.
void gmDecoPostRelease();
void gmDecoSetupLight();

// The single-word setters and getters (the timing markers and the bosses).
GM_DECO_HOLDER* gmDecoGetHolder();
void gmDecoSetTimingCounter(int32_t n, int32_t value);  // n 1 or 2
int32_t gmDecoGetTimingCounter(int32_t n);
void gmDecoSetChannel2();
void gmDecoSetShutterMode1();
void gmDecoSetShutterMode2();
void gmDecoClearShutterSaves();
int32_t gmDecoGetStageFrameCounter();

// The scene copies (by zone kind; null without a holder or in other zones):
// the first capture of a recorded list is queued on the given layer.
KY_RENDER_TARGET* gmDecoGetSceneCopy(uint32_t layerKey = 0);
KY_RENDER_TARGET* gmDecoGetSceneCopy2(uint32_t layerKey = 0);
// The copy taken in the list being recorded (the first, else the second), or null.
KY_RENDER_TARGET* gmDecoGetCurrentSceneCopy();
// Draw thread: user texture 0 = the copy's colour texture, uniforms 0-3 the
// projection's rows. The argument is a KY_RENDER_TARGET* (may be null).
void gmDecoDistortSetup(void* args);
// With the device held (shutdown, tests): the holder's copy targets and the
// glow textures.
void gmDecoReleaseCopiesNow();

// ---- glows ----

// A glow colour word: R, G, B, A from the high byte down.
struct GM_DECO_GLOW_RGBA {
    uint32_t word;
};
struct GM_DECO_GLOW_KIND {
    int32_t kind;
    GM_DECO_GLOW_RGBA colour;
    float size;  // pixels
    float factor;
};
// The glow kinds; kind 255 takes the alpha in its low byte.
extern const GM_DECO_GLOW_KIND gmDecoGlowKinds[7];

void gmDecoLoadGlowTextures();
void gmDecoReleaseGlowTextures();
// 1 once the glow textures exist.
int gmDecoGlowReady();
void gmDecoDrawGlow(int32_t kind, float x, float y, float z, uint32_t layer, float scaleX,
                    float scaleY, float sort, uint8_t alpha);
void gmDecoDrawGlowAt(uint32_t layer, const float position[3], int32_t kind);
// Kind 255 at layer 16, one scale for both axes.
void gmDecoDrawGlowLayer16(float x, float y, float z, float scale, float sort, uint8_t alpha);

// ---- the decoration archive and its model sets ----

// The decoration archive record: the zone's decoration archive as the stage
// loader stored it, and the two model sets built from it.
struct GM_DECO_ARC {
    void* archive;  // relocated, members prepared
    uint32_t archiveSize;
    GM_OBJ_MODEL* setA;
    GM_OBJ_MODEL* setB;
    int32_t countA;
    int32_t countB;
};
// The current record, null until gmDecoInitArchive.
extern GM_DECO_ARC* gmDecoArc;

// Clears the record and makes it current.
void gmDecoInitArchive();
GM_DECO_ARC* gmDecoGetArchive();
void* gmDecoGetArchiveData();
void gmDecoSetArchiveData(void* archive, uint32_t size);
// Frees the archive of the current record (the record stays).
void gmDecoFreeArchiveData();
// The decorations' model sets through the stage build's model-set queue, and
// their release.
void gmDecoBuildModels();
void gmDecoReleaseModels();
// Frees the archive of the current record and forgets the record.
void gmDecoFreeFiles();

// ---- the decoration objects ----

// Model sets by type.
enum : int32_t {
    GM_DECO_SET_NONE = 0,
    GM_DECO_SET_A = 1,
    GM_DECO_SET_B = 2,
    GM_DECO_SET_WATER_SLIDER = 3,
};
int32_t gmDecoModelSetOf(int32_t type);

// Decoration flags (`GM_DECO_WORK::decoFlags`).
enum : uint32_t {
    GM_DECO_ENDING_ONLY = 0x1,
    GM_DECO_NO_FIRST_DRAW = 0x2,
    GM_DECO_SECOND_MODEL = 0x4,
    GM_DECO_STAGE_FRAME = 0x8,
    GM_DECO_SIDE1 = 0x20,
    GM_DECO_CHANNEL2 = 0x40,
    GM_DECO_SECOND_DRAW_BITS = 0x80,
    GM_DECO_EFFECT_COLOUR = 0x100,
    GM_DECO_OBJ_FLAGS_12 = 0x200,
    GM_DECO_TOUCH_BLEND = 0x400,
    GM_DECO_QUARTER_TURN = 0x800,
};

// A decoration's work; with a second model GM_DECO_WORK2.
struct GM_DECO_WORK {
    GM_OBJ_WORK obj;  // work0 parameter 1, work1 parameter 2 / the counters
    GM_OBJ_MODEL model;
    GM_HIT_RECT rect;
    int32_t type;
    uint32_t decoFlags;
    GM_MAP_DECO_REC* record;
    uint8_t savedX;  // the record's x byte before it was marked spawned
    FX32 spawnX, spawnY;
    int32_t countdown;  // play-once frames left
};
struct GM_DECO_WORK2 {
    GM_DECO_WORK base;
    GM_OBJ_MODEL model2;
    GM_OBJ_VEC offset2;
};

using GM_DECO_TOUCH_PROC = GM_HIT_PROC;

// The object of a decoration (routines from the attribute table).
GM_OBJ_WORK* gmDecoCreateObject(size_t size, GM_MAP_DECO_REC* record, FX32 x, FX32 y);
GM_OBJ_WORK* gmDecoCreateCore(GM_MAP_DECO_REC* record, FX32 x, FX32 y, size_t size);
void gmDecoLoadMotions(GM_OBJ_WORK* obj);
void gmDecoLoadMatMotions(GM_OBJ_WORK* obj);
void gmDecoSetTouchBox(GM_OBJ_WORK* obj);
// The task release of every decoration: the record spawnable again.
void gmDecoRelease(GS_TASK_HEADER* header);

// The routines of the attribute table.
void gmDecoDraw(GM_OBJ_WORK* obj);
void gmDecoDrawTwin(GM_OBJ_WORK* obj);
void gmDecoDrawReflect(GM_OBJ_WORK* obj);
void gmDecoDrawDistortTrail(GM_OBJ_WORK* obj);
void gmDecoDrawDistort(GM_OBJ_WORK* obj);
void gmDecoDrawGlowObject(GM_OBJ_WORK* obj);
void gmDecoRippleMain(GM_OBJ_WORK* obj);
void gmDecoSideFrameMain(GM_OBJ_WORK* obj);
void gmDecoSideRunMain(GM_OBJ_WORK* obj);
void gmDecoChannelShowMain(GM_OBJ_WORK* obj);
void gmDecoShutterMain(GM_OBJ_WORK* obj);
void gmDecoSpinFrameMain(GM_OBJ_WORK* obj);
void gmDecoSpinAngleMain(GM_OBJ_WORK* obj);
void gmDecoSwingMain(GM_OBJ_WORK* obj);
void gmDecoCountdownMain(GM_OBJ_WORK* obj);
void gmDecoTouchSwing(GM_HIT_RECT* self, GM_HIT_RECT* other);
void gmDecoTouchPlayOnce(GM_HIT_RECT* self, GM_HIT_RECT* other);
void gmDecoTouchPanel(GM_HIT_RECT* self, GM_HIT_RECT* other);
void gmDecoTouchCardRun(GM_HIT_RECT* self, GM_HIT_RECT* other);
void gmDecoTouchCardTurn(GM_HIT_RECT* self, GM_HIT_RECT* other);
// Where the decorations' cues go (the sound control; tests listen here).
extern void (*gmDecoPlayCue)(GS_SE_PLAYER* player, const char* cue);
// Plays "Cards5" on the default player for types 186-199.
void gmDecoCardsCue(int32_t type);

// The shutters of the fourth zone's boss.
void gmDecoRemoveShutters();

// The decoration creators of the map-object spawner's table, one per family:
// (record, x, y, z) as the spawner calls them; the object, or null.
GM_OBJ_WORK* gmDecoCreateGlow(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32 z);
GM_OBJ_WORK* gmDecoCreateModel(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32 z);
GM_OBJ_WORK* gmDecoCreateModelCentredBox(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32 z);
GM_OBJ_WORK* gmDecoCreateModelMat(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32 z);
GM_OBJ_WORK* gmDecoCreateModelMotionMat(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32 z);
GM_OBJ_WORK* gmDecoCreateModelMotionTouch(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32 z);
GM_OBJ_WORK* gmDecoCreateModelTouch(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32 z);
GM_OBJ_WORK* gmDecoCreateOffsetEffect(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32 z);
GM_OBJ_WORK* gmDecoCreateShutter(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32 z);
GM_OBJ_WORK* gmDecoCreateTwoZoneEffects(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32 z);
GM_OBJ_WORK* gmDecoCreateZoneEffect(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32 z);
