// The map's set-up from the stored map files, the task "GM_MAP_MAIN" with its
// drawn layers, the layers' parallax and the auto-scroll controls, and the
// stage light.
#include "game/stage/gm_map.h"

#include <cstdio>
#include <cstring>

#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_map_coll.h"
#include "game/stage/gm_stage_load.h"
#include "game/stage/gm_stage_zone.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"

// Turns the stored map files into checked block maps and a collision record, then runs a task
// whose work holds the size, parallax ratios, depth and layer key of the drawn layers.
// gmMapSetupBlockData has to come before gmMapMainCreate, because the layers are filled from
// gmMapBlockData and from the pixel size in gmMainWork.mapColl. The auto-scroll controls change
// the task's flags, ratios and offsets, and gmMapLayerCameraPosition reads them to place a layer's
// camera; without the task these do nothing. The block maps point into the loaded files, so
// gmMapFreeMapFiles clears them together. The stage light needs only the stage number, not the
// task.
GM_MAP_BLOCK_DATA gmMapBlockData = {};

namespace {

constexpr uint32_t kPriority = 0x3000;
constexpr int kGroup = 5;  // group mask 0x20
// The view of a play is this share of the screen, in pixels.
constexpr float kViewScale = 0.29972595f;

// Base z by layer index; fillLayer changes some of these for stages 5, 9 and 16.
constexpr float kLayerDepth[GM_MAP_LAYERS] = {256.0f, -256.0f, -384.0f, -512.0f, -640.0f};

GS_TASK_HEADER* mapTask = nullptr;

// Null while no task exists, which is what lets the controls below be called at any time.
GM_MAP_MAIN_WORK* work() {
    return mapTask != nullptr ? static_cast<GM_MAP_MAIN_WORK*>(gsTaskGetWork(mapTask)) : nullptr;
}

int32_t stage() { return gsGameStatus.stageId; }

// A stage number outside the table counts as zone kind 0, so it also gets that zone's light.
int32_t zoneKind() {
    const int32_t s = stage();
    return s >= 0 && s < GM_STAGE_COUNT ? gmStageZoneKind[s] : 0;
}

const char* mapName() {
    const char* path = gmStageFiles.map[0].path;
    return path != nullptr ? path : "the map archive";
}

bool refuse(const char* what, const char* why) {
    std::fprintf(stderr, "gmMapSetupBlockData: %s: %s %s; it is not drawn\n", mapName(), what, why);
    return false;
}

// A drawn map and its reference bytes as the members hold them; absent (with
// one line) when either does not fit.
GM_MAP_DRAWN_MAP checkDrawn(const GM_STAGE_FILE& map, const GM_STAGE_FILE& refs, const char* what) {
    // A stage may simply lack this map: with both members missing it is absent without a message.
    // Only one of the two missing is reported.
    if (map.data == nullptr && refs.data == nullptr)
        return GM_MAP_DRAWN_MAP{};
    if (map.data == nullptr || refs.data == nullptr) {
        refuse(what, map.data == nullptr ? "has no block map" : "has no reference bytes");
        return GM_MAP_DRAWN_MAP{};
    }
    if (map.size < 4) {
        refuse(what, "has a block map shorter than its size words");
        return GM_MAP_DRAWN_MAP{};
    }
    uint16_t size[2];
    // Copied rather than read through a cast, because the alignment of the data is only checked
    // further down.
    std::memcpy(size, map.data, sizeof(size));
    // Widened before multiplying, since two 16-bit sizes can overflow an int. A map of 10 x 4
    // cells gives 40, so the map member must hold 84 bytes and the reference member 44.
    const uint64_t cells = uint64_t(size[0]) * size[1];
    if (map.size != 4 + 2 * cells) {
        refuse(what, "has a block map that does not hold 4 + 2 x width x height bytes");
        return GM_MAP_DRAWN_MAP{};
    }
    // The cells are later read in place as 16-bit words, so an odd address is refused here.
    if (reinterpret_cast<uintptr_t>(map.data) % 2 != 0) {
        refuse(what, "has a block map not aligned to its cell words");
        return GM_MAP_DRAWN_MAP{};
    }
    if (refs.size != 4 + cells) {
        refuse(what, "has reference bytes that do not hold 4 + width x height bytes");
        return GM_MAP_DRAWN_MAP{};
    }
    // Nothing is copied: both pointers skip the 4-byte headers and stay valid only as long as the
    // loaded files do.
    return GM_MAP_DRAWN_MAP{
        reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(map.data) + 4),
        static_cast<const uint8_t*>(refs.data) + 4, size[0], size[1]};
}

GM_MAP_MEMBER member(const GM_STAGE_FILE& file) { return GM_MAP_MEMBER{file.data, file.size}; }

// (layer - view) / (map - view); a map as wide as the view would divide by
// zero: the layer then stands still.
float viewRatio(int32_t layerPixels, int32_t mapPixels, int32_t viewPixels, int layer,
                const char* axis) {
    if (mapPixels == viewPixels) {
        std::fprintf(stderr,
                     "GM_MAP_MAIN: the map is as %s as the view; layer %d does not scroll that "
                     "way\n",
                     axis, layer);
        return 0.0f;
    }
    // With a view of 256, a map of 2304 and a layer of 1280 pixels this is 1024 / 2048 = 0.5: the
    // layer covers its own travel while the camera covers the map's.
    return static_cast<float>(layerPixels - viewPixels) /
           static_cast<float>(mapPixels - viewPixels);
}

// Has two modes. With GM_MAP_MAIN_MAP_RATIOS set it is plain layer width over map width, so one
// map width of scrolling moves the layer by exactly its own width; otherwise the view's width is
// taken off both first.
float ratioX(const GM_MAP_MAIN_WORK& w, int j) {
    const GM_MAP_LAYER& l = w.layers[j];
    const int32_t mapW = gmMainWork.mapColl.pixelWidth;
    if (w.flags & GM_MAP_MAIN_MAP_RATIOS) {
        if (mapW == 0) {
            std::fprintf(stderr, "GM_MAP_MAIN: the map has no width; layer %d stands still\n", j);
            return 0.0f;
        }
        return static_cast<float>(l.pixelsW) / static_cast<float>(mapW);
    }
    return viewRatio(l.pixelsW, mapW, gmObjSys.viewW, j, "wide");
}

void fillLayer(GM_MAP_MAIN_WORK& w, int j) {
    const GM_MAP_DRAWN_MAP& map = gmMapBlockData.layers[j];
    GM_MAP_LAYER& l = w.layers[j];
    // This bit marks the layer as present; gmMapSetLayerScrollRatios skips layers without it.
    w.flags |= GM_MAP_MAIN_LAYER0 << j;
    l.blocksW = map.width;
    l.blocksH = map.height;
    l.pixelsW = map.width * 64;
    l.pixelsH = map.height * 64;
    // Has to follow the pixel sizes, because ratioX reads pixelsW from the layer.
    l.ratioX = ratioX(w, j);
    l.ratioY = viewRatio(l.pixelsH, gmMainWork.mapColl.pixelHeight, gmObjSys.viewH, j, "high");
    // Stage 5 moves layer 0 from 256 to 756. Stage 9 replaces the depths of layers 2 and 3
    // outright, and stage 16 pushes layers 1 to 3 back by 64, layer 1 going from -256 to -320.
    float depth = kLayerDepth[j];
    const int32_t s = stage();
    if (s == 5 && j == 0)
        depth += 500.0f;
    if (s == 9 && j == 2)
        depth = 160.0f;
    if (s == 9 && j == 3)
        depth = -96.0f;
    if (s == 16 && j >= 1 && j <= 3)
        depth -= 64.0f;
    l.depth = depth;
    const bool ownKey = s == 1 || s == 2 || s == 8 || s == 10 || s == 16;
    // Layer 0 has key 7 in every stage; the stage list only decides between 11 and 0 for the
    // others.
    l.layerKey = j == 0 ? 7 : ownKey ? 11 : 0;
    l.offsetX = 0.0f;
}

// One coordinate of a layer camera: clamped at the map's edges, else the
// ratio of the way between them.
float layerCoordinate(float in, float half, int32_t mapPixels, int32_t layerPixels, float ratio) {
    if (in <= half)
        return half;
    if (in >= static_cast<float>(mapPixels) - half)
        return static_cast<float>(layerPixels) - half;
    // Meets both clamps without a jump. With half 128, ratio 0.5, map 2304 and layer 1280, x =
    // 1128 gives 628, and the far edge x = 2176 gives 1152, which is 1280 - 128.
    return half + ratio * (in - half);
}

void placeInLayer(const GM_MAP_MAIN_WORK& w, const GM_MAP_LAYER& l, const ZUS_VECTOR& in,
                  ZUS_VECTOR* out) {
    // Half the view in map pixels: a screen 1280 wide gives 640 x 0.29972595, about 191.8.
    const float hw = gsGameStatus.screenW / 2.0f * kViewScale;
    const float hh = gsGameStatus.screenH / 2.0f * kViewScale;
    const bool frozen = (w.flags & GM_MAP_MAIN_ORIGIN_FROZEN) != 0;
    // While frozen, the x and y passed in are ignored. Position and target then land on the same x
    // and y and differ only in z.
    const float x = frozen ? w.frozenX + w.addedX : in.x;
    const float y = frozen ? w.frozenY + w.addedY : in.y;
    const GM_MAP_COLL_INFO& m = gmMainWork.mapColl;
    // The map-ratio mode does not clamp, so the layer can run past its edges and wrap; only x
    // works this way.
    const float outX = (w.flags & GM_MAP_MAIN_MAP_RATIOS)
                           ? l.ratioX * x
                           : layerCoordinate(x, hw, m.pixelWidth, l.pixelsW, l.ratioX);
    out->x = outX + l.offsetX;
    // World y falls going down the map while the clamp counts down from the top as positive, hence
    // the sign change on the way in and out.
    out->y = -layerCoordinate(-y, hh, m.pixelHeight, l.pixelsH, l.ratioY);
    out->z = in.z;
}

}  // namespace

// ---- the map files ----

void gmMapSetupBlockData() {
    GM_STAGE_FILES& f = gmStageFiles;
    const GM_MAP_COLL_SOURCE source{member(f.attribute[0]),
                                    member(f.attribute[1]),
                                    member(f.attribute[2]),
                                    {member(f.mapMember[4]), member(f.mapMember[5])}};
    // The lines name the map files while they are loaded (the members come from them).
    gmMapSetupCollision(&gmMainWork.mapColl, source, f.map[0].data ? f.map[0].path : nullptr,
                        f.map[3].data ? f.map[3].path : nullptr);
    GM_MAP_BLOCK_DATA& d = gmMapBlockData;
    d = GM_MAP_BLOCK_DATA{};
    d.front = checkDrawn(f.mapMember[0], f.mapMember[2], "the front map (members 0 and 2)");
    d.back = checkDrawn(f.mapMember[1], f.mapMember[3], "the back map (members 1 and 3)");
    for (int j = 0; j < GM_MAP_LAYERS; ++j) {
        char what[48];
        // Layer 0 names members 9 and 10, layer 4 members 17 and 18; the longest text fits the
        // buffer.
        std::snprintf(what, sizeof(what), "layer %d (members %d and %d)", j, 9 + 2 * j, 10 + 2 * j);
        d.layers[j] = checkDrawn(f.layer[j][0], f.layer[j][1], what);
    }
}

void gmMapFreeMapFiles() {
    GM_STAGE_FILES& f = gmStageFiles;
    for (GM_STAGE_FILE& file : f.map)
        gmStageFreeFile(&file);
    // The members are views into the files just freed, so they are zeroed and not freed one by
    // one.
    std::memset(f.mapMember, 0, sizeof(f.mapMember));
    std::memset(f.layer, 0, sizeof(f.layer));
    std::memset(f.attribute, 0, sizeof(f.attribute));
    // Nothing may point into them any more.
    gmMapBlockData = GM_MAP_BLOCK_DATA{};
    gmMainWork.mapColl = GM_MAP_COLL_INFO{};
}

// ---- the map task ----

void gmMapMainCreate() {
    gmMapCollInfo = &gmMainWork.mapColl;
    // A second task would leave the first running with no handle to kill it, so the old one goes
    // first.
    if (mapTask != nullptr) {
        std::fprintf(stderr, "gmMapMainCreate: GM_MAP_MAIN already runs; it starts again\n");
        gmMapKill();
    }
    mapTask = gsTaskCreate("GM_MAP_MAIN", kGroup, gmMapMain, gmMapMainRelease, 0, 0, kPriority,
                           sizeof(GM_MAP_MAIN_WORK));
    if (mapTask == nullptr) {
        std::fprintf(stderr, "gmMapMainCreate: no task for GM_MAP_MAIN; the map is not drawn\n");
        return;
    }
    // Resets the draw settings so that values from an earlier play do not carry over.
    gmMapSetDrawSpan(6, 6);
    gmMapWideSpanOff();
    gmMapSetLayerKeyOverride(nullptr);
    GM_MAP_MAIN_WORK& w = *work();
    for (int j = 0; j < GM_MAP_LAYERS; ++j) {
        // An absent layer has null cells and stays without its presence bit.
        if (gmMapBlockData.layers[j].cells != nullptr)
            fillLayer(w, j);
    }
}

// Passed to gsTaskCreate as the release routine: it drops the handle so that work() does not reach
// into a task that is gone.
void gmMapMainRelease(GS_TASK_HEADER*) { mapTask = nullptr; }

void gmMapKill() {
    if (mapTask != nullptr)
        gsTaskKill(mapTask);
    mapTask = nullptr;
}

GM_MAP_MAIN_WORK* gmMapMainGetWork() { return work(); }

void gmMapDrawOff() {
    if (GM_MAP_MAIN_WORK* w = work())
        w->flags |= GM_MAP_MAIN_FROZEN;
}

void gmMapBackLayerOff() {
    if (GM_MAP_MAIN_WORK* w = work())
        w->flags |= GM_MAP_MAIN_NO_BACK;
}

// ---- the stage light ----

void gmMapSetupLight() {
    static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    float dir[3] = {1.0f, 1.0f, 1.0f};
    auto set = [&dir](float x, float y, float z) {
        dir[0] = x;
        dir[1] = y;
        dir[2] = z;
    };
    // The order matters, as later cases overwrite earlier ones: zone 0, then stage 5, then zone 3.
    // Other zones keep the direction (1, 1, 1).
    const int32_t zone = zoneKind();
    if (zone == 0)
        set(-1.0f, -1.0f, -1.0f);
    if (stage() == 5)
        set(0.0f, -0.3f, -0.1f);
    if (zone == 3) {
        set(-0.2f, 0.25f, -1.0f);
        // The dimming applies only while stage 14 belongs to zone kind 3.
        if (stage() == 14)
            intensity = 0.4f;
    }
    ZUS_VECTOR unit;
    const ZUS_VECTOR raw = {dir[0], dir[1], dir[2]};
    // The directions above are not unit length: stage 5's (0, -0.3, -0.1) becomes about (0,
    // -0.949, -0.316).
    zuNormalizeVector(&unit, &raw);
    const float d[3] = {unit.x, unit.y, unit.z};
    objSetLight(GM_MAP_LIGHT_SLOT, kWhite, intensity, d);
}

// ---- the layers' cameras and the auto-scroll ----

void gmMapLayerCameraPosition(const ZUS_VECTOR* position, const ZUS_VECTOR* target,
                              ZUS_VECTOR* outPosition, ZUS_VECTOR* outTarget, int slot) {
    const GM_MAP_MAIN_WORK* w = work();
    if (w == nullptr)
        return;
    // Slot 3 gives layer 2 and slot 5 layer 4, so no slot reaches layer 1. From slot 6 on the
    // outputs are left untouched.
    const int layer = slot <= 2 ? 0 : slot - 1;
    if (layer >= GM_MAP_LAYERS)
        return;
    placeInLayer(*w, w->layers[layer], *position, outPosition);
    placeInLayer(*w, w->layers[layer], *target, outTarget);
}

void gmMapFreezeScrollOrigin() {
    GM_MAP_MAIN_WORK* w = work();
    // A repeated call changes nothing, so the offset added since the first freeze is kept.
    if (w == nullptr || (w->flags & GM_MAP_MAIN_ORIGIN_FROZEN))
        return;
    w->flags |= GM_MAP_MAIN_ORIGIN_FROZEN;
    // Without a current camera the origin freezes at 0, 0.
    ZUS_VECTOR at{0.0f, 0.0f, 0.0f};
    if (const OBJ_CAMERA_WORK* camera = objCameraGet(gmObjSys.camIndex))
        at = camera->pos;
    w->frozenX = w->frozenX2 = at.x;
    w->frozenY = w->frozenY2 = at.y;
    w->addedX = 0.0f;
    w->addedY = 0.0f;
}

void gmMapAddScrollOffset(float dx) {
    GM_MAP_MAIN_WORK* w = work();
    if (w == nullptr)
        return;
    // Takes effect only once the origin is frozen, and freezing zeroes the sum, so freeze first
    // and add afterwards.
    w->addedX += dx;
    const float origin = w->frozenX + w->addedX;
    const float mapW = static_cast<float>(gmMainWork.mapColl.pixelWidth);
    const float view = static_cast<float>(gmObjSys.viewW);
    // With a map of 4096 and a view of 256, an origin of 4352 goes back to 256. In map-ratio mode
    // the layer moves by its full width at that moment, so the wrap does not show. At most one
    // width is taken per call, so dx has to stay below the map's width.
    if (origin - view >= mapW)
        w->addedX -= mapW;
    else if (origin + view <= -mapW)
        w->addedX += mapW;
}

void gmMapSetLayerScrollRatios() {
    GM_MAP_MAIN_WORK* w = work();
    if (w == nullptr)
        return;
    // Set before the loop, because ratioX chooses its formula by this flag.
    w->flags |= GM_MAP_MAIN_MAP_RATIOS;
    for (int j = 0; j < GM_MAP_LAYERS; ++j) {
        // A layer as wide as the map keeps its ratio: with both 2304 and a view of 256 it is
        // already 2048 / 2048 = 1.
        if ((w->flags & (GM_MAP_MAIN_LAYER0 << j)) &&
            w->layers[j].pixelsW != gmMainWork.mapColl.pixelWidth)
            w->layers[j].ratioX = ratioX(*w, j);
    }
}

void gmMapSetLayerRatio(int layer) {
    GM_MAP_MAIN_WORK* w = work();
    if (w == nullptr || layer < 0 || layer >= GM_MAP_LAYERS)
        return;
    // Recomputes the horizontal ratio in whichever mode is set now; ratioY stays as it was when
    // the task was created.
    w->layers[layer].ratioX = ratioX(*w, layer);
}
