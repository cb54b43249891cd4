// The decoration holder: "GM DECO POST", the timing counters and channel 2,
// the scene copies of the recorded list, the glow billboards and their
// textures, the decorations' light, and the shutters of the fourth zone's
// boss with the side-timed and channel routines they share.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_ply_efx.h"
#include "game/stage/gm_deco.h"
#include "game/stage/gm_deco_attr.h"
#include "game/stage/gm_screen_copy.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_zone.h"
#include "game/stage/gm_water.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/morwell/source/library/ky_rstate.h"
#include "library/morwell/source/library/ky_rtarget.h"
#include "library/morwell/source/library/ky_txb.h"
#include "library/zu/zu_texture.h"
#include "library/zu/zu_uniform.h"

namespace {

// Keeps one record of decoration state and supplies scene copies, glow quads, a light and the
// per-frame routines of side-timed decorations and shutters. gmDecoInitHolder clears the record,
// points holder at it and starts the post task; gmDecoPostRelease ends the sound and task and
// nulls holder, after which the counters read as zero and no scene copy is given. Copies are
// requested while a draw list is recorded but filled when the draw thread reaches the pushed
// callback. Shutters and side-timed decorations share two timing counters, which a shutter can
// also pull back to its own count.
constexpr uint16_t kPostPriority = 0x1500;
constexpr int kGroup = 5;  // group mask 0x20
constexpr int32_t kShutterSoundFrame = 230;
constexpr int32_t kSideCounterMax = 254;
// The stage light of the decorations (slots 0-1 the game main's, 2 the map's).
constexpr int kDecoLightSlot = 3;

GM_DECO_HOLDER holderRecord = {};
// Null until gmDecoInitHolder and again after gmDecoPostRelease. taken() and mark() do not test
// it, so their callers must.
GM_DECO_HOLDER* holder = nullptr;

// The two copy targets the holder captures into (made on the draw thread).
KY_RENDER_TARGET copyTargets[2] = {};
bool copyReported = false;

int32_t zoneKind() {
    // A stage id outside the table counts as kind 0, which is one of the two kinds that get scene
    // copies.
    const int32_t s = gsGameStatus.stageId;
    return s >= 0 && s < GM_STAGE_COUNT ? gmStageZoneKind[s] : 0;
}

// The marks belong to the list being recorded: one taken in an older list
// reads as clear.
bool taken(int which) {
    return holder->copyTaken[which] != 0 && holder->copySerial[which] == kyDrawGetRecordSerial();
}

void mark(int which, KY_RENDER_TARGET* target) {
    holder->copyTaken[which] = 1;
    holder->copySerial[which] = kyDrawGetRecordSerial();
    holder->copy[which] = target;
}

// Draw thread: what has been drawn so far into the copy target.
void captureInto(void* args) {
    const int which = *static_cast<const int*>(args);
    KY_RENDER_TARGET* target = gmScreenCopyFit(&copyTargets[which]);
    if (target == nullptr) {
        // copyReported is set at the first failure whatever its cause, so the message appears at
        // most once, and not at all if some target was current at that moment.
        if (!copyReported && kyRenderTargetGetCurrent() == nullptr)
            std::fprintf(stderr,
                         "gmDecoGetSceneCopy: the back buffer is current; the "
                         "refracting decorations have no scene copy\n");
        copyReported = true;
        return;
    }
    kyRenderTargetCapture(target, nullptr);
}

// Pushes the capture on the first request in a list and returns the same target to later ones,
// whatever their layerKey, so the first caller's key settles how much of the scene is in the copy.
// The pointer comes back before the pixels do: they arrive when the draw thread runs the callback.
KY_RENDER_TARGET* sceneCopy(int which, uint32_t layerKey) {
    if (holder == nullptr)
        return nullptr;
    const int32_t kind = zoneKind();
    if (kind != 0 && kind != 2)
        return nullptr;
    if (taken(which))
        return holder->copy[which];
    if (kind == 2 && which == 0 && gmWaterTaskHolder.frameCopy != nullptr) {
        // The water surface captured this frame already.
        mark(which, gmWaterTaskHolder.frameCopy);
        return holder->copy[which];
    }
    const int arg = which;
    // The index is passed instead of a ready target because captureInto has gmScreenCopyFit
    // prepare the target on the draw thread.
    objDrawPushCallback(sizeof(arg), captureInto, &arg, layerKey);
    mark(which, &copyTargets[which]);
    return holder->copy[which];
}

// ---- glow textures ----

struct GlowTextures {
    ZUS_TEXLIST* list;
    // Memory behind list. Recorded quads name the list, hence the delayed free in
    // gmDecoReleaseGlowTextures.
    void* buffer;
    int32_t request;
    // Set once the load has been requested, not when it has finished; gmDecoGlowReady checks both.
    int32_t ready;
};
GlowTextures glow = {nullptr, nullptr, -1, 0};

// Limits the counter to start through end - 1. For a range of 10 to 40, 3 gives 10, 25 stays and
// 100 gives 39.
int32_t clampCounter(int32_t v, float start, float end) {
    const float f = static_cast<float>(v);
    if (f < start)
        return static_cast<int32_t>(start);
    if (f > end - 1.0f)
        return static_cast<int32_t>(end - 1.0f);
    return v;
}

// Both models' node and material frames at the frame count.
void setFrames(GM_OBJ_MODEL* model, int32_t frame) {
    KY_MOTION_INST* inst = model->motion;
    if (inst == nullptr)
        return;
    if (model->motionData[0] != nullptr) {
        const float start = kyMotionGetStartFrame(inst, model->curMotion);
        const float end = kyMotionGetEndFrame(inst, model->curMotion);
        // Frames are stored relative to the motion's start: in a range of 10 to 40, a counter of
        // 25 becomes frame 15 and 100 becomes 29.
        model->curFrame = static_cast<float>(clampCounter(frame, start, end)) - start;
    }
    if (model->matMotionData[0] != nullptr) {
        float start = 0.0f;
        float end = 0.0f;
        kyMotionGetMaterialFrameRange(inst, &start, &end);
        model->matFrame = static_cast<float>(clampCounter(frame, start, end)) - start;
    }
}

GM_DECO_WORK* deco(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_DECO_WORK*>(obj); }

void setBothFrames(GM_OBJ_WORK* obj, int32_t frame) {
    GM_DECO_WORK* d = deco(obj);
    setFrames(&d->model, frame);
    // An object without this flag is not a GM_DECO_WORK2, so its model2 must not be touched.
    if (d->decoFlags & GM_DECO_SECOND_MODEL)
        setFrames(&reinterpret_cast<GM_DECO_WORK2*>(obj)->model2, frame);
}

int32_t sideOf(const GM_OBJ_WORK* obj) {
    return (reinterpret_cast<const GM_DECO_WORK*>(obj)->decoFlags & GM_DECO_SIDE1) ? 1 : 0;
}

}  // namespace

// ---- the holder ----

void (*gmDecoPlayCue)(GS_SE_PLAYER* player, const char* cue) = gsSoundPlaySe;

// Clearing the record also forgets its task and shutter sound, so a live holder has to go through
// gmDecoPostRelease first. holder is set before gmDecoPostCreate, which returns at once on null.
void gmDecoInitHolder() {
    std::memset(&holderRecord, 0, sizeof(holderRecord));
    holder = &holderRecord;
    gmDecoPostCreate();
}

void gmDecoPostCreate() {
    if (holder == nullptr)
        return;
    holder->postTask =
        gsTaskCreate("GM DECO POST", kGroup, gmDecoPostMain, nullptr, 0, 0, kPostPriority, 0);
    // Scene copies still work without the task, since taken() compares serials; old marks and
    // pointers just stay in the record.
    if (holder->postTask == nullptr)
        std::fprintf(stderr, "gmDecoPostCreate: no task for GM DECO POST\n");
}

void gmDecoPostMain(GS_TASK_HEADER*) {
    // A new list opens the marks; those of older lists read as clear anyway.
    if (holder == nullptr)
        return;
    for (int i = 0; i < 2; ++i) {
        if (!taken(i)) {
            holder->copyTaken[i] = 0;
            holder->copy[i] = nullptr;
        }
    }
}

// The copy targets and glow textures are not released here; gmDecoReleaseCopiesNow and
// gmDecoReleaseGlowTextures see to those.
void gmDecoPostRelease() {
    if (holder == nullptr)
        return;
    if (holder->shutterSound != nullptr) {
        gsSoundStopSe(holder->shutterSound, 0);
        gsSoundReleaseSe(holder->shutterSound);
        holder->shutterSound = nullptr;
    }
    if (holder->postTask != nullptr)
        gsTaskKill(holder->postTask);
    holder->postTask = nullptr;
    holder = nullptr;
}

GM_DECO_HOLDER* gmDecoGetHolder() { return holder; }

void gmDecoSetTimingCounter(int32_t n, int32_t value) {
    // n counts from 1, so 1 and 2 map to timing[0] and timing[1], the entries for side 0 and side
    // 1. Other values are ignored here and read as 0 in the getter.
    if (holder != nullptr && (n == 1 || n == 2))
        holder->timing[n - 1] = value;
}

int32_t gmDecoGetTimingCounter(int32_t n) {
    return holder != nullptr && (n == 1 || n == 2) ? holder->timing[n - 1] : 0;
}

void gmDecoSetChannel2() {
    if (holder != nullptr)
        holder->channel2 = 1;
}

void gmDecoSetShutterMode1() {
    if (holder != nullptr)
        holder->shutterMode = GM_DECO_SHUTTER_RUNNING;
}

void gmDecoSetShutterMode2() {
    if (holder != nullptr)
        holder->shutterMode = GM_DECO_SHUTTER_REMOVED;
}

// Drops the counts kept by gmDecoRemoveShutters, so shutters created afterwards in running mode do
// not resume from them.
void gmDecoClearShutterSaves() {
    if (holder == nullptr)
        return;
    std::memset(holder->saveMarks, 0, sizeof(holder->saveMarks));
    std::memset(holder->saveCounters, 0, sizeof(holder->saveCounters));
}

int32_t gmDecoGetStageFrameCounter() { return gmMainWork.frameCount; }

KY_RENDER_TARGET* gmDecoGetSceneCopy(uint32_t layerKey) { return sceneCopy(0, layerKey); }
KY_RENDER_TARGET* gmDecoGetSceneCopy2(uint32_t layerKey) {
    // The water's own copy serves only the first.
    return sceneCopy(1, layerKey);
}

KY_RENDER_TARGET* gmDecoGetCurrentSceneCopy() {
    if (holder == nullptr)
        return nullptr;
    // Pushes no capture itself. Copy 0 wins when both have been taken in this list.
    for (int i = 0; i < 2; ++i)
        if (taken(i))
            return holder->copy[i];
    return nullptr;
}

void gmDecoDistortSetup(void* args) {
    // args points at a target pointer, not at the target; null at either level binds no texture.
    KY_RENDER_TARGET* target = args != nullptr ? *static_cast<KY_RENDER_TARGET**>(args) : nullptr;
    zuResetUserTextures();
    ZUS_SAMPLER_STATE sampler;
    zuInitSamplerState(&sampler);
    sampler.minFilter = sampler.magFilter = D3DTEXF_LINEAR;
    // Clamping makes a distorted lookup past the edge read the border texels instead of wrapping
    // to the far side of the scene.
    sampler.addressU = sampler.addressV = sampler.addressW = D3DTADDRESS_CLAMP;
    ZUS_MATRIX identity;
    zuMakeUnitMatrix(&identity);
    zuSetUserTexture(0, target != nullptr ? target->colorTextures[0] : nullptr, &identity,
                     &sampler);
    const ZUS_MATRIX* projection = kyGetProjection();
    for (int i = 0; i < 4; ++i)
        zuSetUserUniform(i, projection->m[i][0], projection->m[i][1], projection->m[i][2],
                         projection->m[i][3]);
}

void gmDecoReleaseCopiesNow() {
    for (KY_RENDER_TARGET& t : copyTargets)
        gmScreenCopyRelease(&t);
    if (glow.list != nullptr)
        gmStageReleaseDeviceNow(nullptr, glow.list);
}

void gmDecoSetupLight() {
    constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float dir[3] = {0.0f, -0.3f, -0.4f};
    // The length is sqrt(0.09 + 0.16) = 0.5, so the direction becomes (0, -0.6, -0.8).
    const float n = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    for (float& v : dir)
        v /= n;
    objSetLight(kDecoLightSlot, kWhite, 0.8f, dir);
}

// ---- glows ----

const GM_DECO_GLOW_KIND gmDecoGlowKinds[7] = {
    {14, {0xFFF0B9FFu}, 40.0f, 1.0f},   {109, {0xFFF0B9FFu}, 40.0f, 1.0f},
    {15, {0xFF353FFFu}, 40.0f, 1.0f},   {16, {0xACEE54FFu}, 40.0f, 1.0f},
    {110, {0xACEE54FFu}, 40.0f, 1.0f},  {54, {0xFF976CFFu}, 40.0f, 1.0f},
    {255, {0xFFFFFF00u}, 200.0f, 1.0f},
};

// Starts the load and returns without waiting for it. Calls after a successful request do nothing,
// while a failed lookup or allocation leaves ready at 0, so the next call tries again.
void gmDecoLoadGlowTextures() {
    if (glow.ready)
        return;
    void* textures = gmDecoArc != nullptr ? gmStageArchiveMember(gmDecoArc->archive, 1) : nullptr;
    KY_ARC_ENTRY* entry = nullptr;
    void* bundle = textures != nullptr ? kyArcGetByIndex(textures, 0, &entry) : nullptr;
    if (bundle != nullptr)
        kyArcResolveMemberInBlock(bundle, entry->size);
    KY_TXB_TABLE* table = bundle != nullptr ? kyTxbGetTable(bundle) : nullptr;
    if (table == nullptr) {
        std::fprintf(stderr,
                     "gmDecoLoadGlowTextures: the decoration archive has no glow "
                     "textures; the glows are not drawn\n");
        return;
    }
    const int count = static_cast<int>(table->count);
    glow.buffer = kyHeapAlloc(zuCalcTexListSize(count), KY_HEAP_MODE_LOW);
    if (glow.buffer == nullptr)
        return;
    zuInitTexList(&glow.list, count, glow.buffer);
    glow.request = kyTextureListLoad(glow.list, table, nullptr, textures);
    glow.ready = 1;
}

void gmDecoReleaseGlowTextures() {
    if (glow.list == nullptr)
        return;
    glow.ready = 0;
    kyTextureListRelease(glow.list);
    // Quads already recorded may still name the list in this memory, so the block is freed later
    // and not here.
    kyDrawFreeLater(glow.buffer, [](void* block) { kyHeapFree(block); });
    glow = GlowTextures{nullptr, nullptr, -1, 0};
}

int gmDecoGlowReady() {
    return glow.ready && glow.list != nullptr && kyDrawReqIsDone(glow.request);
}

// Pushes one textured quad, or nothing while the textures are loading or when the kind has no row;
// 14 is the lowest kind in the table. alpha matters for kind 255 alone, where it replaces the low
// byte of the colour; the other kinds keep the opacity of their row.
void gmDecoDrawGlow(int32_t kind, float x, float y, float z, uint32_t layer, float scaleX,
                    float scaleY, float sort, uint8_t alpha) {
    if (!gmDecoGlowReady() || kind < 14)
        return;
    const GM_DECO_GLOW_KIND* k = nullptr;
    for (const GM_DECO_GLOW_KIND& g : gmDecoGlowKinds)
        if (g.kind == kind)
            k = &g;
    if (k == nullptr)
        return;
    uint32_t rgba = k->colour.word;
    if (kind == 255) {
        const int32_t level = gmPlyPostEfGlowLevel();
        // A level of 254 still draws; 255 and 256 do not.
        if (level > 255 || (level & 0xFF) == 0xFF)
            return;
        rgba = (rgba & 0xFFFFFF00u) | alpha;
        // Cancels the shift of 10 applied to the centre below, so kind 255 is centred on the given
        // point.
        x -= 10.0f;
        y += 10.0f;
    }
    objPushViewForCamera(1, layer, 0);
    struct Vertex {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    auto* v = static_cast<Vertex*>(kyDrawAlloc(4 * sizeof(Vertex)));
    if (v == nullptr)
        return;
    // Kind 14 at (100, 50) with scale 1 has its centre at (110, 40) and a half size of 20, so it
    // spans 90 to 130 in x and 20 to 60 in y.
    const float cx = x + 10.0f;
    const float cy = y - 10.0f;
    const float hx = k->size * 0.5f * scaleX;
    const float hy = k->size * 0.5f * scaleY;
    v[0] = {cx - hx, cy + hy, z, rgba, 0.0f, 0.0f};
    v[1] = {cx + hx, cy + hy, z, rgba, 1.0f, 0.0f};
    v[2] = {cx - hx, cy - hy, z, rgba, 0.0f, 1.0f};
    v[3] = {cx + hx, cy - hy, z, rgba, 1.0f, 1.0f};
    KY_DRAW_PRIM prim = {};
    kyDrawSetBlendPreset(1, &prim);
    prim.vertices = v;
    prim.vertexType = 4;
    prim.kind = 1;
    prim.vertexCount = 4;
    prim.texList = glow.list;
    prim.texIndex = 0;
    prim.blend = 1;
    prim.depth = sort * k->factor;
    // Glows are hidden by nearer geometry but write no depth, so overlapping quads do not cut into
    // each other.
    prim.depthWriteOff = 1;
    prim.depthTest = 1;
    kyDrawPushPrim(layer, &prim);
}

void gmDecoDrawGlowAt(uint32_t layer, const float position[3], int32_t kind) {
    gmDecoDrawGlow(kind, position[0], position[1], position[2], layer, 1.0f, 1.0f, 0.0f, 255);
}

void gmDecoDrawGlowLayer16(float x, float y, float z, float scale, float sort, uint8_t alpha) {
    gmDecoDrawGlow(255, x, y, z, 16, scale, scale, sort, alpha);
}

void gmDecoDrawGlowObject(GM_OBJ_WORK* obj) {
    if (obj->dispFlags & GM_DISP_HIDDEN)
        return;
    // Object positions have 12 fraction bits and y pointing down, while the quad takes plain units
    // with y up: (409600, 204800) draws at (100, -50). work0 holds the glow kind.
    gmDecoDrawGlow(obj->work0, static_cast<float>(obj->pos.x) / 4096.0f,
                   -(static_cast<float>(obj->pos.y) / 4096.0f), 256.0f, 4, 1.0f, 1.0f, 0.0f, 255);
}

// ---- channels, sides and shutters ----

void gmDecoChannelShowMain(GM_OBJ_WORK* obj) {
    const uint32_t f = deco(obj)->decoFlags;
    // GM_DECO_SIDE1 wins if both flags are set, and an object with neither follows the first
    // timing counter.
    const int32_t channel = (f & GM_DECO_SIDE1) ? 1 : (f & GM_DECO_CHANNEL2) ? 2 : 0;
    // Holder words 1-3: the two timing counters, then channel 2.
    const int32_t word = holder == nullptr ? 0
                         : channel < 2     ? holder->timing[channel]
                                           : holder->channel2;
    if (word == 0)
        obj->dispFlags |= 0x1020;
    else
        obj->dispFlags &= ~0x1020u;
}

void gmDecoSideRunMain(GM_OBJ_WORK* obj) {
    if (gmMainWork.flags & GM_MAIN_TITLE_CARD)
        return;
    // work1 steps before the side's counter is tested; a counter of zero then puts it back to 0,
    // so the motion waits at its start until the side runs.
    if (obj->work1 < kSideCounterMax)
        ++obj->work1;
    obj->dispFlags &= ~GM_DISP_HOLD;
    const int32_t s = sideOf(obj);
    if (holder != nullptr && holder->timing[s] != 0) {
        obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    } else {
        obj->objFlags &= ~GM_OBJ_NO_RANGE_CHECK;
        obj->work1 = 0;
    }
    setBothFrames(obj, obj->work1);
}

void gmDecoSideFrameMain(GM_OBJ_WORK* obj) {
    const int32_t s = sideOf(obj);
    const int32_t t = holder != nullptr ? holder->timing[s] : 0;
    // work0 shifts this object against its side: a counter of 30 with work0 at -8 shows frame 22.
    setBothFrames(obj, t + obj->work0);
}

void gmDecoShutterMain(GM_OBJ_WORK* obj) {
    if (holder == nullptr)
        return;
    switch (holder->shutterMode) {
        case GM_DECO_SHUTTER_IDLE: obj->objFlags |= GM_OBJ_NO_RANGE_CHECK; break;
        case GM_DECO_SHUTTER_RUNNING:
            gmDecoSideRunMain(obj);
            // Has to follow gmDecoSideRunMain, which turns the range check off while the side's
            // counter runs.
            obj->objFlags &= ~GM_OBJ_NO_RANGE_CHECK;
            break;
        default: gmDecoSideRunMain(obj); break;
    }
    // Pulls the side's counter to this shutter's count unless the shutter is more than one ahead.
    // With the counter at 50, a shutter at 20 sets it to 20 and one at 40 then leaves it alone, so
    // the slowest shutter sets the pace.
    int32_t& v = holder->timing[sideOf(obj)];
    if (obj->work1 != 0 && v != 0 && v + 1 >= obj->work1)
        v = obj->work1;
    // The shutters share one handle, so Shutter1 is not started again while it is held.
    if (holder->shutterSound != nullptr) {
        if (v > obj->work0) {
            gsSoundStopSe(holder->shutterSound, 0);
            gsSoundReleaseSe(holder->shutterSound);
            holder->shutterSound = nullptr;
        }
    } else if (holder->shutterMode == GM_DECO_SHUTTER_RUNNING && v < kShutterSoundFrame &&
               deco(obj)->type == 183) {
        holder->shutterSound = gsSoundAllocSe();
        if (holder->shutterSound != nullptr)
            gmDecoPlayCue(holder->shutterSound, "Shutter1");
    }
    if (obj->work1 == kShutterSoundFrame)
        gmDecoPlayCue(nullptr, "Shutter2");
}

// The motions are loaded before gmDecoShutterMain runs, and it runs once here so that the new
// object already shows the frame for its count.
GM_OBJ_WORK* gmDecoCreateShutter(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32 z) {
    GM_OBJ_WORK* obj = gmDecoCreateModel(record, x, y, z);
    if (obj == nullptr)
        return nullptr;
    gmDecoLoadMotions(obj);
    gmDecoLoadMatMotions(obj);
    if (holder != nullptr && holder->shutterMode == GM_DECO_SHUTTER_RUNNING) {
        // Takes the first non-zero save and clears it, so the next shutter created gets the
        // following one. A shutter saved at 0 looks like an empty entry.
        for (int32_t& saved : holder->saveCounters) {
            if (saved != 0) {
                obj->work1 = saved;
                saved = 0;
                break;
            }
        }
    } else if (holder != nullptr && holder->shutterMode == GM_DECO_SHUTTER_REMOVED) {
        const GM_OBJ_WORK* player = gmMainWork.player;
        const int32_t t = holder->timing[sideOf(obj)];
        // Left of the player a shutter starts at the end count; elsewhere it starts 16 behind its
        // side, so a counter of 100 gives 84.
        if (player != nullptr && obj->pos.x < player->pos.x)
            obj->work1 = kSideCounterMax;
        else if (t > 16)
            obj->work1 = t - 16;
    }
    gmDecoShutterMain(obj);
    return obj;
}

// Flags the shutters for removal and keeps their counts for gmDecoCreateShutter. They are
// recognised by their main routine, and since they are only flagged, obj can still serve as the
// point from which the search goes on.
void gmDecoRemoveShutters() {
    if (holder == nullptr)
        return;
    int found = 0;
    for (GM_OBJ_WORK* obj = objFindByCategory(nullptr, 4); obj != nullptr;
         obj = objFindByCategory(obj, 4)) {
        if (obj->stateProc != gmDecoShutterMain)
            continue;
        if (found == 0) {
            holder->saveMarks[0] = 1;
            holder->saveMarks[1] = 1;
        }
        // Shutters beyond the size of the save array are removed too, but their counts are lost.
        if (found < GM_DECO_SHUTTER_SAVES)
            holder->saveCounters[found] = obj->work1;
        ++found;
        GM_DECO_WORK* d = deco(obj);
        // The map record gets its own x back before the object lets go of it, because the object
        // holds the saved value.
        if (d->record != nullptr && d->record->x == 0xFF)
            d->record->x = d->savedX;
        d->record = nullptr;
        obj->objFlags |= GM_OBJ_KILL;
        obj->dispFlags |= GM_DISP_HIDDEN;
    }
}

void gmDecoCardsCue(int32_t type) {
    // Both ends are included: 186 and 199 play the cue, 185 and 200 do not.
    if (type >= 186 && type <= 199)
        gmDecoPlayCue(nullptr, "Cards5");
}
