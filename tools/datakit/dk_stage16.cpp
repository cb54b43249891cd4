// datakit: the final stage's act. The zone-1 and zone-2 arenas are their own
// acts' object lists moved into place; the zone-3 pillar arena, the zone-4
// run and the boss-data triggers are written here; the final arena is the
// final zone's act objects moved to the end of the run.
#include "tools/datakit/dk_stage16.h"

#include <algorithm>
#include <cstdio>

#include "tools/datakit/dk_boss1.h"
#include "tools/datakit/dk_boss2.h"
#include "tools/datakit/dk_boss_final.h"
#include "tools/datakit/dk_map.h"
#include "tools/datakit/dk_objgrid.h"

namespace {

constexpr int kStartType = 80;
constexpr int kCapsuleType = 163;

// The x shifts of the arenas taken from other acts (their arenas lie at
// x 1000-1384 there).
constexpr int kZone1Shift = 0;
constexpr int kZone2Shift = 1800;
constexpr int kFinalShift = 12900;

std::string line(const char* format, int a, int b, int c, int d = 0) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

// A boss-data trigger for the row: 32 px wide, from 128 px above its place
// to 127 px below, so a player on the floor passes through it.
std::string rowTrigger(int row, int x) {
    return "# the boss-data trigger of row " + std::to_string(row) + "\n" +
           line("event %d %d 283 %d -16 -128 32 255\n", x, DK_STAGE16_FLOOR_Y - 64, row);
}

// The zone-3 arena: the pillar controller (its shutters at -16 and +336 px
// and 224 px down, on the floor), the set area closing the shutters' span,
// the spawner over the middle.
std::string zone3Arena(int x) {
    const int y = DK_STAGE16_FLOOR_Y - 224;
    return "# the zone-3 pillar arena: the set area over the shutters' span, the controller\n"
           "# (its shutters and pillars), the spawner over the middle\n" +
           line("event %d %d 332 0xF -58 -100 176 200\n", x + 100, DK_STAGE16_FLOOR_Y - 184, 0) +
           line("event %d %d 279 0\n", x, y, 0) +
           line("event %d %d 57 0\n", x + 160, DK_STAGE16_FLOOR_Y - 64, 0);
}

// The zone-4 arena where its run starts: the set area closing x 10800-11184,
// the spawner; the run loops the camera over x 11000-12536, plain floor.
std::string zone4Arena() {
    return "# the zone-4 arena; its run loops over x 11000-12536 (plain floor)\n" +
           line("event %d %d 332 0xF -50 -100 192 200\n", 10900, DK_STAGE16_FLOOR_Y - 184, 0) +
           line("event %d %d 56 0\n", 10950, DK_STAGE16_FLOOR_Y - 240, 0);
}

// A grid of the act's size: the floor from y 3840 down, walls at both ends.
std::string actGrid() {
    const int floorRow = DK_STAGE16_FLOOR_Y / 64;
    std::string grid;
    for (int row = 0; row < DK_STAGE16_HEIGHT_BLOCKS; ++row) {
        for (int col = 0; col < DK_STAGE16_WIDTH_BLOCKS; ++col) {
            const bool wall = col == 0 || col == DK_STAGE16_WIDTH_BLOCKS - 1;
            grid += col == 0 ? "" : " ";
            grid += row >= floorRow || wall ? "full" : ".";
        }
        grid += "\n";
    }
    return grid;
}

}  // namespace

std::vector<DkStage16Arena> dkStage16Arenas() {
    return {
        {0, 640, 1000 + kZone1Shift, 1384 + kZone1Shift},
        {1, 2000, 1000 + kZone2Shift, 1384 + kZone2Shift},
        {2, 3800, 4384, 4736},
        {3, 6000, 10800, 12536},
        {4, 13900, 1100 + kFinalShift, DK_STAGE16_WIDTH_BLOCKS * 64},
    };
}

std::string dkShiftActObjects(const std::string& list, int dx, int dy,
                              const std::vector<int>& leaveOut) {
    DkMapObjects objects;
    if (!dkParseMapObjects(list, &objects))
        return {};
    std::string out;
    for (const DkMapEvent& e : objects.events) {
        if (std::find(leaveOut.begin(), leaveOut.end(), e.type) != leaveOut.end())
            continue;
        char text[128];
        std::snprintf(text, sizeof text, "event %d %d %u 0x%X %u %u %u %u %u\n", e.x + dx, e.y + dy,
                      e.type, e.flags, e.param[0], e.param[1], e.param[2], e.param[3], e.extra);
        out += text;
    }
    for (const DkMapDeco& d : objects.decos)
        out += line("deco %d %d %d\n", d.x + dx, d.y + dy, d.type);
    for (const DkMapRing& r : objects.rings)
        out += line("ring %d %d\n", r.x + dx, r.y + dy, 0);
    return out;
}

std::string dkStage16ActObjects() {
    const std::vector<DkStage16Arena> arenas = dkStage16Arenas();
    const std::vector<int> ownStartAndCapsule = {kStartType, kCapsuleType};
    std::string list = "# the start position, made when the act starts\n" +
                       line("event 64 %d 80 %d\n", DK_STAGE16_FLOOR_Y - 16, 0x8000, 0);
    list += rowTrigger(0, arenas[0].triggerX);
    list += "# the zone-1 arena\n" + dkShiftActObjects(dkBoss1ActObjects(), kZone1Shift,
                                                       DK_STAGE16_DROP, ownStartAndCapsule);
    list += rowTrigger(1, arenas[1].triggerX);
    list +=
        "# the zone-2 shutter and needle arena\n" +
        dkShiftActObjects(dkBoss2ActObjects(), kZone2Shift, DK_STAGE16_DROP, ownStartAndCapsule);
    list += rowTrigger(2, arenas[2].triggerX);
    list += zone3Arena(arenas[2].left + 16);
    list += rowTrigger(3, arenas[3].triggerX);
    list += zone4Arena();
    list += rowTrigger(4, arenas[4].triggerX);
    list += "# the final arena\n" + dkShiftActObjects(dkZoneFSampleActObjects(), kFinalShift,
                                                      DK_STAGE16_DROP, {kStartType});
    return list;
}

DkBytes dkStage16ActMapArchive() {
    const std::string grid = actGrid();
    return dkActMapArchiveFromGrids(grid, grid, dkStage16ActObjects());
}
