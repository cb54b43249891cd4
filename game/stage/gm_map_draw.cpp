// The map's draw: the walks over the drawn block maps around a camera, the
// placement of a block model, the frame of "GM_MAP_MAIN", the draw settings,
// and the screen copy the distortion blocks sample.
#include <cstdio>
#include <cstring>

#include "game/include/gm_obj_camera.h"
#include "game/include/gm_obj_model.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_map.h"
#include "game/stage/gm_screen_copy.h"
#include "game/stage/gm_stage_zone.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/morwell/source/library/ky_rstate.h"
#include "library/morwell/source/library/ky_rtarget.h"
#include "library/zu/zu_object.h"
#include "library/zu/zu_texture.h"
#include "library/zu/zu_uniform.h"

namespace {

// The largest half span the origin table holds: 2 x 13 + 1 cells a pass.
constexpr int32_t kHalfSpanMax = (GM_MAP_SPAN_CELLS - 1) / 2;
// A reference reaches 8 cells before and 7 after the cell holding it.
constexpr int32_t kReachBefore = 8;
constexpr int32_t kMarkSide = GM_MAP_SPAN_CELLS + 16;
constexpr float kFrontDepth = 128.0f;
constexpr float kBackDepth = -128.0f;
constexpr float kBlockScale = 3.2f;
constexpr float kCellUnits = 10.0f;  // half a cell in model units
// The cameras of the layers.
constexpr int kLayerCamera[GM_MAP_LAYERS] = {2, 0, 3, 4, 5};
// The draw the walks ask of a block: no object transform, the model's own
// placement, and the motions the map task stepped.
constexpr uint32_t kBlockDisp = GM_DISP_NO_FACING | GM_DISP_NO_OWN_SCALE | GM_DISP_NO_WORLD_SCALE |
                                GM_DISP_NO_GLOBAL_SCALE | GM_DISP_MATRIX_A | GM_DISP_HOLD |
                                GM_DISP_LOOP;

struct DrawSettings {
    int32_t columns = 6;
    int32_t rows = 6;
    int32_t wide = 0;
    bool keyOverride = false;
    int32_t key = 0;
    float matFrame = 0.0f;
};
DrawSettings settings;

// Origin cells drawn in the current pass, by their place from the pass's
// first column and row less the reach of a reference.
struct OriginMarks {
    uint16_t stamp[kMarkSide][kMarkSide];
    uint16_t pass;
    int32_t column0;
    int32_t row0;
};
OriginMarks marks;

void beginPass(int32_t column0, int32_t row0) {
    if (++marks.pass == 0) {
        std::memset(marks.stamp, 0, sizeof(marks.stamp));
        marks.pass = 1;
    }
    marks.column0 = column0 - kReachBefore;
    marks.row0 = row0 - kReachBefore;
}

// True the first time the pass reaches the origin cell.
bool mark(int32_t column, int32_t row) {
    const int32_t c = column - marks.column0;
    const int32_t r = row - marks.row0;
    if (c < 0 || r < 0 || c >= kMarkSide || r >= kMarkSide)
        return true;  // cannot happen within the span; never skip a draw for it
    uint16_t& s = marks.stamp[r][c];
    if (s == marks.pass)
        return false;
    s = marks.pass;
    return true;
}

int32_t signedNibble(uint32_t v) { return static_cast<int32_t>((v & 0xF) ^ 0x8) - 8; }

int32_t floorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// One cell of a walk, at virtual column `column` (its map column `mapColumn`,
// the pass shifted by `shiftX` pixels).
void visit(const GM_MAP_DRAWN_MAP& map, int32_t column, int32_t mapColumn, int32_t row,
           float shiftX, float depth, const GM_MAP_DRAWN_MAP* same, const GM_MAP_DRAW_SINK& sink) {
    const size_t at = size_t(row) * size_t(map.width) + size_t(mapColumn);
    uint16_t word = map.cells[at];
    int32_t model = word & 0xFFF;
    int32_t originColumn = mapColumn;
    int32_t originRow = row;
    if (model == 0) {
        const uint8_t ref = map.refs[at];
        if (ref == 0)
            return;
        originColumn = mapColumn + signedNibble(ref);
        originRow = row + signedNibble(ref >> 4);
        if (originColumn < 0 || originColumn >= map.width || originRow < 0 ||
            originRow >= map.height)
            return;
        word = map.cells[size_t(originRow) * size_t(map.width) + size_t(originColumn)];
        model = word & 0xFFF;
        if (model == 0)
            return;
    }
    if (model >= gmMapBlockModels.next)
        return;
    if (same != nullptr && same->cells != nullptr && mapColumn < same->width &&
        row < same->height &&
        (same->cells[size_t(row) * size_t(same->width) + size_t(mapColumn)] & 0xFFF) == model)
        return;
    if (!mark(column + (originColumn - mapColumn), originRow))
        return;
    sink.place(sink.context, model, originColumn, originRow, word, shiftX, 0.0f, depth);
}

void rowRange(const GM_MAP_DRAWN_MAP& map, int32_t cameraY, int32_t* r0, int32_t* r1) {
    const int32_t half = gmMapHalfSpanRows();
    const int32_t row = cameraY >> 6;
    *r0 = row - half < 0 ? 0 : row - half;
    *r1 = row + half > map.height - 1 ? map.height - 1 : row + half;
}

// The camera's place in whole pixels (x and minus y), far values bounded.
int32_t pixel(float v) {
    if (!(v > -1.0e9f))
        return -1000000000;
    if (v > 1.0e9f)
        return 1000000000;
    return static_cast<int32_t>(v);
}

// ---- the draw of a block ----

struct CapturePayload {
    uint32_t drawn;  // a distortion block was drawn in this list
};

struct BindPayload {
    uint32_t unused;
};

KY_RENDER_TARGET screenCopy = {};
bool copyReported = false;

// The screen copy, at the size of the current set (made on first use).
KY_RENDER_TARGET* copyTarget() { return gmScreenCopyFit(&screenCopy); }

// What the map task's walks draw with.
struct BlockDraw {
    uint32_t layerKey;
    CapturePayload* capture;  // this frame's capture command, or null
};

void drawBlock(void* context, int32_t model, int32_t column, int32_t row, uint16_t cell,
               float offsetX, float offsetY, float depth) {
    auto* d = static_cast<BlockDraw*>(context);
    GM_OBJ_MODEL* record = &gmMapBlockModels.records[model];
    if (!(record->flags & GM_MODEL_READY) || record->zuObj == nullptr)
        return;
    record->layerKey = d->layerKey;
    gmMapBlockMatrix(&record->matA, column, row, cell, offsetX, offsetY, depth,
                     record->zuObj->center);
    if (record->drawFlagsB & GM_MAP_DISTORTION_OPTION) {
        const BindPayload bind{};
        objDrawPushCallback(sizeof(bind), gmMapBindScreenCopy, &bind, d->layerKey);
        if (d->capture != nullptr)
            d->capture->drawn = 1;
    }
    uint32_t disp = kBlockDisp;
    objDrawModel(nullptr, record, nullptr, nullptr, &disp);
}

// The motions advance once a frame; the draws only show them.
void stepMotions() {
    GM_MAP_BLOCK_MODELS& b = gmMapBlockModels;
    const bool forced = gsGameStatus.stageId == 9;
    for (int32_t i = 1; b.records != nullptr && i < b.next; ++i) {
        GM_OBJ_MODEL* record = &b.records[i];
        KY_MOTION_INST* inst = record->motion;
        if (!(record->flags & GM_MODEL_READY) || inst == nullptr)
            continue;
        const bool material = inst->materialCopy != nullptr && record->matMotionData[0] != nullptr;
        if (material)
            objModelStepMatMotion(record, GM_DISP_LOOP);
        if (record->motionData[0] != nullptr)
            objModelStepMotion(record, GM_DISP_LOOP);
        if (forced && material && record->layerKey == 7) {
            float start = 0.0f;
            float end = 0.0f;
            kyMotionGetMaterialFrameRange(inst, &start, &end);
            float frame = settings.matFrame;
            if (frame >= end || frame <= start)
                frame = start;
            record->matFrame = frame - start;
        }
    }
}

uint32_t overrideKey() { return settings.keyOverride ? static_cast<uint32_t>(settings.key) : 0; }

int32_t zoneKind() {
    const int32_t s = gsGameStatus.stageId;
    return s >= 0 && s < GM_STAGE_COUNT ? gmStageZoneKind[s] : 0;
}

void emptyCommand(void*) {}

}  // namespace

// ---- the screen copy (draw thread) ----

void gmMapCaptureScreen(void* args) {
    const auto* p = static_cast<const CapturePayload*>(args);
    if (p != nullptr && p->drawn != 0)
        gmMapCopyScreenNow();
}

void gmMapBindScreenCopy(void*) { gmMapBindScreenCopyNow(); }

int gmMapCopyScreenNow() {
    KY_RENDER_TARGET* copy = copyTarget();
    if (copy == nullptr) {
        if (!copyReported)
            std::fprintf(stderr,
                         "gmMapCaptureScreen: the back buffer is current; the "
                         "distortion blocks have no screen copy\n");
        copyReported = true;
        return 0;
    }
    kyRenderTargetCapture(copy, nullptr);
    return 1;
}

void gmMapBindScreenCopyNow() {
    ZUS_SAMPLER_STATE sampler;
    zuInitSamplerState(&sampler);
    sampler.addressU = sampler.addressV = sampler.addressW = D3DTADDRESS_CLAMP;
    ZUS_MATRIX identity;
    zuMakeUnitMatrix(&identity);
    zuSetUserTexture(0, screenCopy.colorTextures[0], &identity, &sampler);
    const ZUS_MATRIX* projection = kyGetProjection();
    for (int i = 0; i < 4; ++i)
        zuSetUserUniform(i, projection->m[i][0], projection->m[i][1], projection->m[i][2],
                         projection->m[i][3]);
}

// ---- the walks ----

int32_t gmMapHalfSpanColumns() {
    const int32_t half = (settings.columns + 2 + 2 * settings.wide) / 2;
    return half < kHalfSpanMax ? half : kHalfSpanMax;
}

int32_t gmMapHalfSpanRows() {
    const int32_t half = (settings.rows + 2 + 2 * settings.wide) / 2;
    return half < kHalfSpanMax ? half : kHalfSpanMax;
}

namespace {

// The cells a pass visits around a camera: rows clamped to the map, columns
// the half span each way as the walk then bounds them.
struct PassRange {
    int32_t r0, r1;
    int32_t c0, c1;
};

bool passRange(const GM_MAP_DRAWN_MAP& map, int32_t cameraX, int32_t cameraY, PassRange* r) {
    if (map.cells == nullptr || map.width <= 0 || map.height <= 0)
        return false;
    rowRange(map, cameraY, &r->r0, &r->r1);
    const int32_t half = gmMapHalfSpanColumns();
    const int32_t column = cameraX >> 6;
    r->c0 = column - half;
    r->c1 = column + half;
    return true;
}

// Visits the range row by row; `column` gives a virtual column's map column
// and the pass's shift in pixels.
template <typename Column>
void walk(const GM_MAP_DRAWN_MAP& map, const PassRange& r, float depth,
          const GM_MAP_DRAWN_MAP* same, const GM_MAP_DRAW_SINK& sink, Column column) {
    beginPass(r.c0, r.r0);
    for (int32_t row = r.r0; row <= r.r1; ++row) {
        for (int32_t c = r.c0; c <= r.c1; ++c) {
            float shift = 0.0f;
            const int32_t mapColumn = column(c, &shift);
            visit(map, c, mapColumn, row, shift, depth, same, sink);
        }
    }
}

}  // namespace

void gmMapDrawBlockRange(const GM_MAP_DRAWN_MAP& map, int32_t cameraX, int32_t cameraY, float depth,
                         const GM_MAP_DRAWN_MAP* same, const GM_MAP_DRAW_SINK& sink) {
    PassRange r;
    if (!passRange(map, cameraX, cameraY, &r) || r.c0 > map.width - 1)
        return;
    r.c1 = r.c1 > map.width - 1 ? map.width - 1 : r.c1;
    // A range starting before column 0 takes its first columns from the
    // map's end (those the second part does not reach); both parts stay
    // where the map has them. The wrap is applied once: columns more than
    // the map's width left of column 0 are not drawn.
    if (r.c0 < -map.width)
        r.c0 = -map.width;
    if (r.c0 < 0 && r.c0 + map.width <= r.c1)
        r.c0 = r.c1 + 1 - map.width;
    walk(map, r, depth, same, sink,
         [&map](int32_t c, float*) { return c < 0 ? c + map.width : c; });
}

void gmMapDrawLayer(const GM_MAP_DRAWN_MAP& map, int32_t cameraX, int32_t cameraY, float depth,
                    bool wrap, const GM_MAP_DRAW_SINK& sink) {
    PassRange r;
    if (!passRange(map, cameraX, cameraY, &r))
        return;
    if (!wrap) {
        r.c0 = r.c0 < 0 ? 0 : r.c0;
        r.c1 = r.c1 > map.width - 1 ? map.width - 1 : r.c1;
    }
    walk(map, r, depth, nullptr, sink, [&map](int32_t c, float* shift) {
        const int32_t turns = floorDiv(c, map.width);
        *shift = static_cast<float>(turns) * static_cast<float>(map.width) * 64.0f;
        return c - turns * map.width;
    });
}

void gmMapBlockMatrix(ZUS_MATRIX* out, int32_t column, int32_t row, uint16_t cell, float offsetX,
                      float offsetY, float depth, const ZUS_VECTOR& reference) {
    zuMakeUnitMatrix(out);
    zuTranslateMatrix(out, out, (static_cast<float>(column) + 0.5f) * GM_MAP_CELL_PIXELS + offsetX,
                      (static_cast<float>(-row) - 0.5f) * GM_MAP_CELL_PIXELS - offsetY, depth);
    zuRotateMatrixZ(out, out, static_cast<ANGLE16>(((cell >> 12) & 3) * 16384));
    zuScaleMatrix(out, out, (cell & 0x4000) ? -kBlockScale : kBlockScale,
                  (cell & 0x8000) ? -kBlockScale : kBlockScale, kBlockScale);
    zuTranslateMatrix(out, out, -reference.x - kCellUnits, -reference.y - kCellUnits, -reference.z);
}

// ---- the frame ----

void gmMapMain(GS_TASK_HEADER*) {
    GM_MAP_MAIN_WORK* w = gmMapMainGetWork();
    if (w == nullptr || (w->flags & GM_MAP_MAIN_FROZEN))
        return;
    if (!(gmObjSys.flags & GM_SYS_FROZEN))
        stepMotions();
    const int mode = gmObjSys.camMode;
    OBJ_CAMERA_WORK* camera = objCameraGet(gmObjSys.camIndex);
    BlockDraw draw{overrideKey(), nullptr};
    objPushViewProjection(mode, camera, draw.layerKey);
    const GM_MAP_BLOCK_MODELS& b = gmMapBlockModels;
    if (b.distortion) {
        const CapturePayload capture{0};
        draw.capture = static_cast<CapturePayload*>(
            objDrawPushCallback(sizeof(capture), gmMapCaptureScreen, &capture, b.captureKey));
    }
    const GM_MAP_DRAW_SINK sink{drawBlock, &draw};
    const GM_MAP_BLOCK_DATA& d = gmMapBlockData;
    if (camera != nullptr && b.records != nullptr) {
        const int32_t x = pixel(camera->pos.x);
        const int32_t y = pixel(-camera->pos.y);
        gmMapDrawBlockRange(d.front, x, y, kFrontDepth, nullptr, sink);
        if (!(w->flags & GM_MAP_MAIN_NO_BACK))
            gmMapDrawBlockRange(d.back, x, y, kBackDepth, zoneKind() == 2 ? &d.front : nullptr,
                                sink);
    }
    const bool stage5 = gsGameStatus.stageId == 5;
    for (int j = 0; j < GM_MAP_LAYERS && b.records != nullptr; ++j) {
        if (!(w->flags & (GM_MAP_MAIN_LAYER0 << j)))
            continue;
        const GM_MAP_LAYER& layer = w->layers[j];
        const uint32_t key = static_cast<uint32_t>(layer.layerKey);
        if (stage5) {
            if (j == 0)
                objDrawPushCallback(0, emptyCommand, nullptr, key);
            gmMapSetDrawSpan(j == 0 ? 8 : 6, j == 0 ? 8 : 6);
        }
        OBJ_CAMERA_WORK* layerCamera = objCameraGet(kLayerCamera[j]);
        objPushViewProjection(mode, layerCamera, key);
        if (layerCamera == nullptr)
            continue;
        draw.layerKey = key;
        const bool wrap = (w->flags & GM_MAP_MAIN_MAP_RATIOS) && j != 1;
        gmMapDrawLayer(d.layers[j], pixel(layerCamera->pos.x), pixel(-layerCamera->pos.y),
                       layer.depth, wrap, sink);
    }
    gmMapSetLayerKeyOverride(nullptr);
    objPushViewProjection(mode, camera, 0);
}

// ---- the settings ----

void gmMapSetDrawSpan(int32_t columns, int32_t rows) {
    // With wide on, a span of this much still fits the origin table.
    constexpr int32_t kMax = 2 * kHalfSpanMax - 4;
    auto bounded = [](int32_t v, const char* what) {
        if (v >= 0 && v <= kMax)
            return v;
        std::fprintf(stderr, "gmMapSetDrawSpan: %d %s do not fit the %d-cell pass; %d are drawn\n",
                     v, what, GM_MAP_SPAN_CELLS, v < 0 ? 0 : kMax);
        return v < 0 ? 0 : kMax;
    };
    settings.columns = bounded(columns, "columns");
    settings.rows = bounded(rows, "rows");
}

void gmMapWideSpanOn() { settings.wide = 1; }
void gmMapWideSpanOff() { settings.wide = 0; }

void gmMapSetLayerKeyOverride(const int32_t* key) {
    settings.keyOverride = key != nullptr;
    settings.key = key != nullptr ? *key : 0;
}

void gmMapSetBlockMatFrame(float frame) { settings.matFrame = frame; }

void gmMapReleaseScreenCopyNow() { gmScreenCopyRelease(&screenCopy); }
