// The far background's holder and data, its three tasks, the far camera's
// mapping from the main camera and the far model sets.
#include "game/stage/gm_map_far.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_map.h"
#include "game/stage/gm_map_far_local.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_load.h"
#include "game/stage/gm_stage_zone.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_rstate.h"
#include "platform/crt/crt.h"

// Runs the far background of the stage being played: one holder, one data block, the tasks around
// the far draw and the mapping from the main camera to the far one. The data is reset and filled
// with an archive first, then the model sets are queued from it, and then the holder is created,
// whose set-up makes objects out of those sets. The pre-draw task pushes clear colour, view and
// fog under key 1, and the post-draw task gives the main view back under key 3. The sets must be
// released before the data is freed, because freeing clears their pointers and counts.
GM_MAP_FAR_HOLDER* gmMapFarHolder = nullptr;
GM_MAP_FAR_DATA gmMapFarData = {};

namespace {

constexpr uint32_t kPriority = 0x3100;
constexpr int kGroup = 5;  // group mask 0x20
constexpr uint32_t kFarKey = 1;
constexpr uint32_t kAfterKey = 3;
constexpr uint32_t kSetBOption = 0x4000000;

GM_MAP_FAR_HOLDER holder;

// Stays below 1 as long as rand() returns at most 32767.
float random01() { return static_cast<float>(rand()) / 32768.0f; }

void emptyMain(GS_TASK_HEADER*) {}
void emptyCommand(void*) {}

// A task that cannot be made is reported and comes back null; creation goes on, and
// gmMapFarRelease skips it.
GS_TASK_HEADER* farTask(const char* name, GS_TASK_PROC main) {
    GS_TASK_HEADER* task = gsTaskCreate(name, kGroup, main, nullptr, 0, 0, kPriority, 0);
    if (task == nullptr)
        std::fprintf(stderr, "gmMapFarCreate: no task for %s\n", name);
    return task;
}

// Member i of the far archive, a nested archive prepared within its size.
void* farMember(int32_t i) { return gmStageArchiveMember(gmMapFarData.archive, i); }

}  // namespace

// ---- the holder and its tasks ----

void gmMapFarCreate() {
    // An earlier holder must have been released by now: this clears the task pointers that
    // gmMapFarRelease kills by.
    holder = GM_MAP_FAR_HOLDER{};
    gmMapFarHolder = &holder;
    holder.preTask = farTask("GM MAP FAR PRE DRAW", gmMapFarPreDraw);
    holder.drawTask = farTask("GM_MAP_FAR_DRAW", emptyMain);
    holder.postTask = farTask("GM MAP FAR POST DRAW", gmMapFarPostDraw);
    // Comes last because the set-up writes its factors through gmMapFarHolder and looks its
    // records up in the model sets.
    gm_far::setUpKind(gm_far::zoneKind());
}

void gmMapFarRelease() {
    GM_MAP_FAR_HOLDER* h = gmMapFarHolder;
    if (h == nullptr)
        return;
    for (GS_TASK_HEADER** task : {&h->preTask, &h->drawTask, &h->postTask}) {
        if (*task != nullptr)
            gsTaskKill(*task);
        *task = nullptr;
    }
    // From here the camera mapping works with factors and offsets of 0, and the pre-draw pushes no
    // far view.
    gmMapFarHolder = nullptr;
}

// gm_far::setUpKind adjusts objects through these slots, and a row that fails leaves its slot as
// it was, so old pointers must be gone before the next set-up.
void gmMapFarClearObjects() {
    for (GM_OBJ_WORK*& obj : gmMapFarData.objects)
        obj = nullptr;
}

void gmMapFarPreDraw(GS_TASK_HEADER*) {
    const GM_MAP_FAR_KIND& k = gmMapFarKinds[gm_far::zoneKind()];
    const uint32_t colour = k.clearColour;
    objDrawPushCallback(sizeof(colour), gmMapFarSetClearColour, &colour, kFarKey);
    if (const GM_MAP_FAR_HOLDER* h = gmMapFarHolder)
        objPushViewForCamera(h->projMode, kFarKey, h->cameraSlot);
    if (k.fog) {
        float fog[3];
        gm_far::fogColour(fog);
        kyDrawPushFogEnable(kFarKey, 1);
        kyDrawPushFogColor(kFarKey, fog[0], fog[1], fog[2]);
        kyDrawPushFogRange(kFarKey, k.fogNear, k.fogFar);
    }
    // Keys 0 and 3 lie on either side of the far rows' keys 1 and 2, so the zone's fog is switched
    // off around them.
    kyDrawPushFogEnable(0, 0);
    kyDrawPushFogEnable(kAfterKey, 0);
}

void gmMapFarPostDraw(GS_TASK_HEADER*) {
    objDrawPushCallback(0, emptyCommand, nullptr, kAfterKey);
    objPushViewForCamera(gmObjSys.camMode, kAfterKey, gmObjSys.camIndex);
}

void gmMapFarSetClearColour(void* args) {
    uint32_t argb = 0;
    std::memcpy(&argb, args, sizeof(argb));
    // The bytes go from ARGB to R, G, B, A order: 0xFF6D7655 becomes 6D, 76, 55, FF.
    const uint8_t rgba[4] = {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                             static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 24)};
    kyDrawSetClearColor(rgba);
}

// ---- the far data ----

void gmMapFarDataReset() {
    GM_MAP_FAR_DATA& d = gmMapFarData;
    // Overwrites the archive and set pointers without freeing them, so old data has to be freed
    // before and the new archive stored after.
    d = GM_MAP_FAR_DATA{};
    switch (gm_far::zoneKind()) {
        case 0:
            d.phase1 = random01() * 340.0f;
            d.phase2 = random01() * 340.0f;
            break;
        case 4: {
            static constexpr float kBands[4][2] = {{260, 310}, {130, 180}, {20, 70}, {0, 355}};
            // The mask keeps the index within the four bands even if the random value reaches 1.
            const int band = static_cast<int>(random01() * 4.0f) & 3;
            // A random value of 0.5 in band 1 gives 130 + 0.5 * 50 = 155 degrees.
            d.phase1 = kBands[band][0] + random01() * (kBands[band][1] - kBands[band][0]);
            d.phase2 = random01() * 355.0f;
            break;
        }
        default:
            // Kind 1 turns its first object by phase1 without advancing it, so that object keeps
            // this quarter turn.
            d.phase1 = 90.0f;
            d.phase2 = 90.0f;
            break;
    }
}

void gmMapFarFreeData() {
    if (gmMapFarData.attached != nullptr)
        kyDrawFreeLater(gmMapFarData.attached, kyHeapFree);
    gmStageFreeHolderArchive(&gmMapFarData.archive, &gmMapFarData.archiveSize);
    std::memset(&gmMapFarData, 0, sizeof(gmMapFarData));
}

// ---- the far model sets ----

void gmMapFarBuildModels() {
    GM_MAP_FAR_DATA& d = gmMapFarData;
    const int32_t kind = gm_far::zoneKind();
    if (kind == 3 || d.archive == nullptr)
        return;
    void* models = farMember(0);
    // Member 1 of kind 1 holds the node motions its rows load, so its textures come from member 3.
    void* textures = farMember(kind == 1 ? 3 : 1);
    d.setA = gmStageQueueModelBuild(models, textures, 0, 0, nullptr);
    // The count bounds the record numbers that the object rows may ask for.
    d.countA = d.setA != nullptr ? gmStageArchiveCount(models) : 0;
    if (kind == 0) {
        void* setB = farMember(3);
        d.setB = gmStageQueueModelBuild(setB, textures, 0, kSetBOption, nullptr);
        d.countB = d.setB != nullptr ? gmStageArchiveCount(setB) : 0;
    }
}

void gmMapFarReleaseModels() {
    GM_MAP_FAR_DATA& d = gmMapFarData;
    gmStageQueueModelRelease(d.setA, d.countA);
    gmStageQueueModelRelease(d.setB, d.countB);
    d.setA = d.setB = nullptr;
    d.countA = d.countB = 0;
}

// ---- the far camera ----

float gmMapFarWrap(const GM_MAP_FAR_WRAP& range, float v) {
    if (range.count == 0)
        return v;
    const float period = static_cast<float>(range.period);
    // With base 0, period 600 and count 1, 599 stays 599, while 600 and 650 both give 600: the end
    // of the last period holds instead of jumping back to the base.
    if (v >= static_cast<float>(range.count) * period)
        return period + static_cast<float>(range.base);
    // Reached by a negative v; returning here avoids the division by a zero period.
    if (range.period == 0)
        return static_cast<float>(range.base);
    return v - period * zuTruncate(v / period) + static_cast<float>(range.base);
}

void gmMapFarCameraPosition(const ZUS_VECTOR* p, ZUS_VECTOR* out) {
    const int32_t kind = gm_far::zoneKind();
    // Returns before the camera is stored, so cameraX, cameraY and cameraZ keep their old values
    // for this kind.
    if (kind == 5) {
        *out = ZUS_VECTOR{static_cast<float>(gmObjSys.viewW), static_cast<float>(gmObjSys.viewH),
                          50.0f};
        return;
    }
    const GM_MAP_FAR_HOLDER* h = gmMapFarHolder;
    const GM_MAP_FAR_KIND& k = gmMapFarKinds[kind];
    const float factorX = h != nullptr ? h->factorX : 0.0f;
    const float factorY = h != nullptr ? h->factorY : 0.0f;
    const float fx = gmMapFarWrap(k.rangeX, p->x * factorX);
    // The map height is added before scaling: at height 2000 and factor 0.01, a y of -500 gives
    // 15.
    const float fy =
        gmMapFarWrap(k.rangeY, (static_cast<float>(gm_far::mapPixels(false)) + p->y) * factorY);
    // Main x runs along far -z and the z offset adds to far x: with factor 0.05 and no offset, a
    // main x of 6000 puts the far camera at z = -300.
    const float ox = h != nullptr ? h->offsetX : 0.0f;
    const float oy = h != nullptr ? h->offsetY : 0.0f;
    const float oz = h != nullptr ? h->offsetZ : 0.0f;
    *out = ZUS_VECTOR{oz + 160.0f, oy + fy, -(ox + fx)};
    GM_MAP_FAR_DATA& d = gmMapFarData;
    // The draw routines read this copy to follow the camera and to choose what is in range.
    d.cameraX = out->x;
    d.cameraY = out->y;
    d.cameraZ = out->z;
}
