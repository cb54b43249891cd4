// Map blocks and map drawing: the drawn block maps of the map archive and the
// terrain collision record's set-up from the stored map files; the block
// models (their build and release over draw-thread requests); the task
// "GM_MAP_MAIN" that draws the front and back block maps and the drawn layers
// around their cameras every frame; the layers' parallax, the frozen scroll
// origin and the added offset; the distortion blocks' screen copy; and the
// stage's directional light.
//
// A cell word names a block model (bits 0-11, 0 none), its quarter turns
// (bits 12-13) and its mirrors (bit 14 x, bit 15 y). A model larger than one
// cell is drawn once, from its origin cell; the cells it covers hold model 0
// and a reference byte whose low and high nibbles (signed) are the column and
// row offsets to that origin cell.
#pragma once

#include <cstdint>

#include "library/zu/zu_matrix.h"

struct GM_OBJ_MODEL;
struct GS_TASK_HEADER;

constexpr int GM_MAP_BLOCK_MODEL_MAX = 300;  // block models a stage can have (0 is never drawn)
constexpr int GM_MAP_LAYERS = 5;             // drawn layers, map archive members 9 + 2j, 10 + 2j
constexpr float GM_MAP_CELL_PIXELS = 64.0f;
// A pass covers at most this many cells each way (the origin table's size).
constexpr int GM_MAP_SPAN_CELLS = 28;
// Option word B of a distortion block: it samples the screen copy.
constexpr uint32_t GM_MAP_DISTORTION_OPTION = 0x4000000;
// Bit 0 of a "_M" member's archive entry (the entry's first unread half word)
// marks a distortion block.
constexpr uint16_t GM_MAP_ENTRY_DISTORTION = 0x1;
// The object system's light slot that holds the stage light.
constexpr int GM_MAP_LIGHT_SLOT = 2;

// ---- the drawn block maps ----

// A drawn block map and its reference bytes, checked against their members:
// the map member holds 4 + 2 x width x height bytes (u16 width, height, then
// the cell words row by row), the reference member 4 + width x height (a
// 4-byte header that is not read, then a byte a cell).
struct GM_MAP_DRAWN_MAP {
    const uint16_t* cells;  // null: the map is absent
    const uint8_t* refs;
    int32_t width;  // cells
    int32_t height;
};
struct GM_MAP_BLOCK_DATA {
    GM_MAP_DRAWN_MAP front;  // members 0 and 2
    GM_MAP_DRAWN_MAP back;   // members 1 and 3
    GM_MAP_DRAWN_MAP layers[GM_MAP_LAYERS];
};
extern GM_MAP_BLOCK_DATA gmMapBlockData;

// Fills the terrain collision record of the play from the stored "_ATTR"
// members 0-2 and map members 4 and 5, and checks the drawn block maps. A bad
// drawn member leaves its map or layer absent and a bad collision member the
// stage without collision data, each with one line.
void gmMapSetupBlockData();
// Frees the stored map files and forgets what points into them.
void gmMapFreeMapFiles();

// ---- the block models ----

struct GM_MAP_BLOCK_MODELS {
    GM_OBJ_MODEL* records;  // GM_MAP_BLOCK_MODEL_MAX records, null when none
    int32_t next;           // the next record to set up; models at or beyond it are not drawn
    int32_t count;          // records the "_M" archive gives (at most GM_MAP_BLOCK_MODEL_MAX)
    int32_t release;        // the next record to release, 0 before the release begins
    int32_t distortion;     // some block samples the screen copy
    uint32_t captureKey;    // the layer key of the screen capture
};
extern GM_MAP_BLOCK_MODELS gmMapBlockModels;

// The stage build: the record array is allocated and the build state reset,
// then one build step a frame until it returns 1. The release starts from
// record 1 and steps the same way; it frees the array when done.
void gmMapAllocBlockModels();
int gmMapStepBlockModelBuild();
void gmMapBeginBlockModelRelease();
int gmMapStepBlockModelRelease();
// At shutdown, while the caller holds the device: the block models' and the
// screen copy's device objects go at once.
void gmMapReleaseBlockModelsNow();
void gmMapReleaseScreenCopyNow();

// On the draw thread: copies what the current set holds so far into the
// screen copy (made at its size on first use; 0 while the back buffer is
// current); binds the copy as user texture 0 with clamped addressing and the
// projection's rows as user uniforms 0-3.
int gmMapCopyScreenNow();
void gmMapBindScreenCopyNow();
// The commands the map records: the capture (its payload a u32, non-zero
// when its list drew a distortion block) and the bind before such a block.
void gmMapCaptureScreen(void* args);
void gmMapBindScreenCopy(void* args);

// ---- the map task ----

// A drawn layer.
struct GM_MAP_LAYER {
    int32_t blocksW;  // from the layer's block map
    int32_t blocksH;
    int32_t pixelsW;  // blocks x 64
    int32_t pixelsH;
    float ratioX;  // parallax against the main camera
    float ratioY;
    float depth;       // z of the layer's blocks
    int32_t layerKey;  // of its draw commands
    float offsetX;     // added to the layer camera's x
};

// The work of "GM_MAP_MAIN".
struct GM_MAP_MAIN_WORK {
    uint32_t flags;  // GM_MAP_MAIN_*
    GM_MAP_LAYER layers[GM_MAP_LAYERS];
    float frozenX;  // the scroll origin frozen by gmMapFreezeScrollOrigin, and a copy
    float frozenY;
    float frozenX2;
    float frozenY2;
    float addedX;  // added to the frozen origin
    float addedY;
};

// Map task flags (`GM_MAP_MAIN_WORK::flags`).
enum : uint32_t {
    GM_MAP_MAIN_LAYER0 = 0x1,  // << j: drawn layer j is present
    GM_MAP_MAIN_LAYER_BITS = 0x1F,
    GM_MAP_MAIN_FROZEN = 0x8000000,  // no map drawing at all (set by the time-attack menu)
    GM_MAP_MAIN_NO_BACK = 0x10000000,
    GM_MAP_MAIN_ORIGIN_FROZEN = 0x20000000,
    GM_MAP_MAIN_MAP_RATIOS = 0x80000000,  // layer ratios by the map width, layers wrap
};

// Makes the play's collision record current and creates "GM_MAP_MAIN" with
// the present layers, the draw span 6 x 6, wide off and no key override.
void gmMapMainCreate();
void gmMapKill();
void gmMapMain(GS_TASK_HEADER* header);
void gmMapMainRelease(GS_TASK_HEADER* header);
// The map task's work, null while it does not exist.
GM_MAP_MAIN_WORK* gmMapMainGetWork();

// The stage's directional light, by zone kind and stage.
void gmMapSetupLight();

// Maps the main camera's position and target into the space of the drawn
// layer of the camera slot (2 or below: layer 0; 3, 4, 5: layers 2, 3, 4).
void gmMapLayerCameraPosition(const ZUS_VECTOR* position, const ZUS_VECTOR* target,
                              ZUS_VECTOR* outPosition, ZUS_VECTOR* outTarget, int slot);
// The auto-scroll controls: the current camera's x and y become the frozen
// origin (once); dx is added to it, kept within a map width of it; the layers
// take the ratio of their width to the map's.
void gmMapFreezeScrollOrigin();
void gmMapAddScrollOffset(float dx);
void gmMapSetLayerScrollRatios();
void gmMapSetLayerRatio(int layer);

// The settings of the draw: cells drawn around a camera (each widened by 2,
// and by 2 more while wide; a pass covers at most GM_MAP_SPAN_CELLS), the key
// the front and back maps draw with (null: none), the forced material frame
// of stage 9's front blocks.
void gmMapSetDrawSpan(int32_t columns, int32_t rows);
void gmMapWideSpanOn();
void gmMapWideSpanOff();
void gmMapSetLayerKeyOverride(const int32_t* key);
void gmMapDrawOff();
void gmMapBackLayerOff();
void gmMapSetBlockMatFrame(float frame);

// ---- the draw walk (the map task's; open for tests and benchmarks) ----

// Where a walk places each model: the origin cell, its cell word, the x and
// y offsets and the depth. The map task's sink draws the model.
struct GM_MAP_DRAW_SINK {
    void (*place)(void* context, int32_t model, int32_t column, int32_t row, uint16_t cell,
                  float offsetX, float offsetY, float depth);
    void* context;
};
// The front or back map around a camera cell: rows clamped to the map,
// columns clamped to its end and, when they start before column 0, taken
// from the map's end as a second range. With `same` (the zone with the water
// surface's back map) a cell showing the model of `same` at that place is
// not drawn.
void gmMapDrawBlockRange(const GM_MAP_DRAWN_MAP& map, int32_t cameraX, int32_t cameraY, float depth,
                         const GM_MAP_DRAWN_MAP* same, const GM_MAP_DRAW_SINK& sink);
// A layer around its camera: with wrap the columns beyond either edge come
// from the other end, shifted by the map's width; without it they are clamped.
void gmMapDrawLayer(const GM_MAP_DRAWN_MAP& map, int32_t cameraX, int32_t cameraY, float depth,
                    bool wrap, const GM_MAP_DRAW_SINK& sink);
// The half span of the walks: each side of the camera cell.
int32_t gmMapHalfSpanColumns();
int32_t gmMapHalfSpanRows();
// The placement of a block model at origin cell (column, row) with its cell
// word, offsets, depth and reference point (the model object's first three
// floats).
void gmMapBlockMatrix(ZUS_MATRIX* out, int32_t column, int32_t row, uint16_t cell, float offsetX,
                      float offsetY, float depth, const ZUS_VECTOR& reference);
