// The far background's constants by zone kind: the wrap ranges and spans of
// the far camera, the clear colour (ARGB) and the far layer's fog.
#include "game/stage/gm_map_far.h"

const GM_MAP_FAR_KIND gmMapFarKinds[6] = {
    // 0: the first zone (stages 2, 3 and 29 change the fog colour).
    {{0, 600, 1}, {0, 20, 1}, 600.0f, 20.0f, 0xFFFF6644, 1, {0.7f, 0.95f, 1.0f}, 100.0f, 500.0f},
    // 1
    {{0, 300, 1}, {0, 50, 1}, 300.0f, 50.0f, 0xFF000000, 1, {0.0f, 0.0f, 0.3f}, 450.0f, 650.0f},
    // 2: the water zone
    {{0, 600, 1},
     {0, 100, 1},
     600.0f,
     100.0f,
     0xFF6D7655,
     1,
     {0.33333334f, 0.4627451f, 0.42745098f},
     300.0f,
     1300.0f},
    // 3: no far background
    {{0, 0, 0}, {0, 0, 0}, 0.0f, 0.0f, 0xFFFFFF44, 0, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f},
    // 4: the final zone
    {{0, 50, 1}, {0, 10, 1}, 50.0f, 10.0f, 0xFF000000, 1, {0.1f, 0.08f, 0.22f}, 160.0f, 1100.0f},
    // 5: the special stages (the far camera stands still)
    {{0, 0, 0}, {0, 0, 0}, 0.0f, 0.0f, 0xE0E0E0E0, 1, {0.0f, 0.0f, 0.0f}, 100.0f, 1000.0f},
};
