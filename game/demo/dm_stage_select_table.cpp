// The stage select's tables: the archive part of each of the 99 entries and
// the file it comes from, the zone moves of map mode, the panels' and the
// special page's positions and the lives counter's place.
#include "game/demo/dm_stage_select.h"

const int32_t dmStgSlctPartNumbers[DM_STGSLCT_PART_COUNT] = {
    2,  3,  4,  5,  6,  45, 46, 47, 48, 49, 50, 51, 52, 0,  1,  0,  1,  3,  2,  4,
    4,  7,  8,  9,  10, 11, 12, 13, 14, 39, 40, 41, 42, 43, 44, 16, 15, 17, 18, 19,
    5,  20, 6,  21, 22, 37, 38, 23, 24, 7,  8,  9,  10, 25, 26, 27, 28, 29, 30, 31,
    32, 33, 35, 34, 36, 14, 16, 15, 17, 11, 18, 12, 13, 16, 3,  17, 4,  18, 5,  24,
    11, 25, 12, 14, 1,  15, 2,  13, 0,  0,  1,  2,  0,  5,  4,  0,  1,  2,  3,
};

int dmStgSlctPartFile(int entry) {
    if (entry < 0 || entry >= DM_STGSLCT_PART_COUNT)
        return DM_STGSLCT_FILE_SCREEN;
    if (entry <= 64) {
        const bool language =
            (entry >= 15 && entry <= 20) || entry == 42 || (entry >= 49 && entry <= 52);
        return language ? DM_STGSLCT_FILE_LANG : DM_STGSLCT_FILE_SCREEN;
    }
    if (entry <= 72)
        return DM_STGSLCT_FILE_LANG;
    if (entry <= 88)
        return DM_STGSLCT_FILE_BTN;
    if (entry <= 91)
        return DM_STGSLCT_FILE_OBI;
    if (entry == 92)
        return DM_STGSLCT_FILE_WIN;
    return DM_STGSLCT_FILE_MSG;
}

namespace {

// Rows: the current zone 0-5; columns: up, down, left, right. By which of
// the final stage (F) and the special stages (S) are open.
constexpr int8_t kZoneMoves[4][DM_WORLDMAP_ZONES][4] = {
    // neither
    {{2, 2, 1, 1}, {3, 3, 0, 0}, {0, 0, 3, 3}, {1, 1, 2, 2}, {1, 1, 0, 1}, {0, 0, 0, 1}},
    // S only
    {{5, 2, 1, 1}, {5, 3, 0, 0}, {0, 5, 3, 3}, {1, 1, 2, 2}, {3, 1, 5, 5}, {2, 0, 0, 1}},
    // F only
    {{4, 2, 1, 1}, {4, 3, 0, 0}, {0, 0, 3, 3}, {1, 4, 2, 2}, {3, 1, 0, 1}, {2, 0, 0, 4}},
    // both
    {{5, 2, 1, 1}, {4, 3, 0, 0}, {0, 5, 3, 3}, {1, 4, 2, 2}, {3, 1, 5, 5}, {2, 0, 4, 4}},
};

}  // namespace

int32_t dmStgSlctZoneMove(int32_t zone, int direction, int finalOpen, int specialOpen) {
    if (zone < 0 || zone >= DM_WORLDMAP_ZONES || direction < 0 || direction > 3)
        return zone;
    const int open = (finalOpen ? 2 : 0) + (specialOpen ? 1 : 0);
    return kZoneMoves[open][zone][direction];
}

const float dmStgSlctScrollOffset[DM_STGSLCT_MAX_SCROLL + 1] = {160.0f, 72.0f, -16.0f, -104.0f};

void dmStgSlctPanelMapPosition(int32_t panel, int finalOpen, int specialOpen, float* x, float* y) {
    const bool neither = !finalOpen && !specialOpen;
    const bool both = finalOpen && specialOpen;
    switch (panel) {
        case 0:
        case 1:
        case 2:
        case 3:
            *x = panel < 2 ? (neither ? 160.0f : 80.0f) : (neither ? 560.0f : 640.0f);
            *y = panel % 2 == 0 ? 150.0f : 350.0f;
            return;
        case 4:
            *x = 360.0f;
            *y = both ? 150.0f : (finalOpen ? 260.0f : -280.0f);
            return;
        default:
            *x = 360.0f;
            *y = both ? 350.0f : (specialOpen ? 260.0f : 780.0f);
            return;
    }
}

void dmStgSlctPanelListPosition(int32_t panel, int finalOpen, int specialOpen, float* x, float* y) {
    const bool both = finalOpen && specialOpen;
    switch (panel) {
        case 0: *x = -416.0f, *y = 100.0f; return;
        case 1: *x = -416.0f, *y = both ? 380.0f : 400.0f; return;
        case 2: *x = 1120.0f, *y = both ? 120.0f : 100.0f; return;
        case 3: *x = 1120.0f, *y = both ? 380.0f : 400.0f; return;
        case 4: *x = 360.0f, *y = -280.0f; return;
        default: *x = 360.0f, *y = 780.0f; return;
    }
}

const float dmStgSlctLivesPosition[3][2] = {{852.0f, 24.0f}, {872.0f, 24.0f}, {892.0f, 24.0f}};
