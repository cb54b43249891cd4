// The world map's tables: the archive member of every entry, the 39 models,
// the ambient effects, the cursor and sparkle positions, and the 2D parts
// of the cursor and the overlay.
#include "game/demo/dm_worldmap.h"

// Entry 0 is the archive; 1-2 members 1-2; 3 member 0 (the models' textures);
// 4-48 members 3-47; 49-87 the members below; 88-97 members 87-96.
constexpr int8_t dmWorldMapEntryMember[DM_WORLDMAP_ENTRIES] = {
    -1, 1,  2,  0,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
    19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38,
    39, 40, 41, 42, 43, 44, 45, 46, 47, 59, 60, 72, 73, 74, 48, 49, 61, 62, 75, 76,
    77, 50, 51, 63, 64, 78, 79, 80, 52, 53, 65, 66, 81, 82, 83, 54, 55, 56, 67, 68,
    84, 85, 86, 57, 58, 69, 70, 71, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96,
};

namespace {
constexpr uint8_t N = DM_WORLDMAP_NONE;
}  // namespace

// model, texture, motion, material, the draw flag words, runs, shown, loops.
constexpr DM_WORLDMAP_MODEL_ROW dmWorldMapModelTable[DM_WORLDMAP_MODELS] = {
    {1, N, N, N, 0, 2, 1, 0, 1},     // 0: the camera model
    {4, 3, N, 5, 0, 2, 1, 1, 1},     // 1
    {6, 3, 7, N, 0, 2, 1, 1, 1},     // 2
    {2, N, N, N, 0, 2, 1, 0, 1},     // 3
    {8, 3, 10, 9, 0, 2, 1, 1, 1},    // 4
    {11, 3, N, N, 0, 2, 1, 1, 1},    // 5
    {12, 3, N, N, 0, 2, 1, 1, 1},    // 6
    {13, 3, N, N, 0, 2, 1, 1, 1},    // 7
    {14, 3, 16, 15, 0, 2, 1, 1, 1},  // 8
    {17, 3, 19, 18, 0, 2, 1, 1, 1},  // 9
    {20, 3, N, 21, 0, 2, 1, 1, 1},   // 10
    {22, 3, N, 23, 0, 2, 1, 1, 1},   // 11
    {24, 3, N, 25, 0, 2, 1, 1, 1},   // 12
    {26, 3, N, 27, 0, 2, 1, 1, 1},   // 13
    {28, 3, 29, N, 0, 2, 1, 1, 1},   // 14
    {30, 3, 32, 31, 0, 2, 1, 1, 1},  // 15
    {33, 3, 34, N, 0, 2, 1, 1, 1},   // 16
    {35, 3, 37, 36, 0, 2, 0, 0, 1},  // 17: special stages
    {38, 3, 40, 39, 0, 2, 0, 0, 1},  // 18: special stages
    {41, 3, 43, 42, 0, 2, 0, 0, 1},  // 19: final stage
    {44, 3, 46, 45, 0, 2, 0, 0, 0},  // 20: final stage
    {47, 3, N, 48, 0, 2, 0, 0, 1},   // 21: zone 0 highlight
    {49, 3, 50, N, 0, 2, 0, 0, 0},   // 22: zone 0 pair
    {51, 3, 53, 52, 0, 2, 0, 0, 0},  // 23
    {54, 3, N, 55, 0, 2, 0, 0, 1},   // 24: zone 1 highlight
    {56, 3, 57, N, 0, 2, 0, 0, 0},   // 25: zone 1 pair
    {58, 3, 60, 59, 0, 2, 0, 0, 0},  // 26
    {61, 3, N, 62, 0, 2, 0, 0, 1},   // 27: zone 2 highlight
    {63, 3, 64, N, 0, 2, 0, 0, 0},   // 28: zone 2 pair
    {65, 3, 67, 66, 0, 2, 0, 0, 0},  // 29
    {68, 3, N, 69, 0, 2, 0, 0, 1},   // 30: zone 3 highlight
    {70, 3, 71, N, 0, 2, 0, 0, 0},   // 31: zone 3 pair
    {72, 3, 74, 73, 0, 2, 0, 0, 0},  // 32
    {75, 3, 77, 76, 0, 2, 0, 0, 1},  // 33: zone 4 highlight (final stage)
    {78, 3, 79, N, 0, 2, 0, 0, 0},   // 34: zone 4 pair
    {80, 3, 82, 81, 0, 2, 0, 0, 0},  // 35
    {83, 3, N, 84, 0, 2, 0, 0, 1},   // 36: zone 5 highlight
    {85, 3, 87, 86, 0, 2, 0, 0, 0},  // 37: zone 5 pair
    {88, 3, 90, 89, 0, 2, 0, 0, 0},  // 38
};

constexpr DM_WORLDMAP_EFFECT_ROW dmWorldMapEffectTable[2] = {
    {94, DM_WORLDMAP_EFFECT_TEXTURES, DM_WORLDMAP_LAYER_AMBIENT0, 1.0f, {0.0f, 0.0f, 0.0f}, 1, 1},
    {95, DM_WORLDMAP_EFFECT_TEXTURES, DM_WORLDMAP_LAYER_AMBIENT1, 1.0f, {0.0f, 0.0f, 0.0f}, 1, 1},
};

constexpr float dmWorldMapCursorPosition[DM_WORLDMAP_ZONES][2] = {
    {410.0f, 250.0f}, {848.0f, 247.0f}, {509.0f, 415.0f},
    {810.0f, 420.0f}, {722.0f, 165.0f}, {530.0f, 165.0f},
};

constexpr float dmWorldMapCursorShift[2] = {170.0f, 40.0f};

constexpr float dmWorldMapSparklePosition[2][3] = {
    {78.0f, 156.0f, 300.0f},
    {-110.0f, 156.0f, 300.0f},
};

constexpr int8_t dmWorldMapZoneExtras[DM_WORLDMAP_ZONES][3] = {
    {6, -1, -1}, {7, 10, 11}, {-1, -1, -1}, {-1, -1, -1}, {19, -1, -1}, {-1, -1, -1},
};

constexpr int32_t dmWorldMapCursorParts[4] = {56, 53, 54, 55};
constexpr int32_t dmWorldMapBurstParts[3] = {61, 62, 63};
constexpr int32_t dmWorldMapOverlayParts[9] = {64, 67, 72, 70, 66, 69, 65, 71, 68};
