// The hero meets the map objects in the real program: the sample data with
// one act's map replaced by a flat stretch that places the objects of a row
// on the hero's way, the title's new game started in that act by
// QUARN_TEST_START_STAGE, a scripted pad, and the play trace read for the
// states the objects put him in, in their order. One row per act; each run
// lasts some 25 s under the sanitizers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/include/gm_ply_work.h"
#include "game/stage/gm_stage_asset.h"
#include "tests/game/player/play_run/play_trace.h"
#include "tests/game/system/program_run.h"
#include "tools/datakit/datakit.h"
#include "tools/datakit/dk_coll.h"
#include "tools/datakit/dk_map.h"
#include "tools/datakit/dk_objgrid.h"

namespace {

// A step of a row: after the steps before it, the first frame where the
// hero's state is `state` (any other state than the last step's when
// negative), with `rings` rings when given, near x when given.
struct Reach {
    int32_t state;
    const char* what;
    int32_t nearX = -1;  // pixels
    int32_t rings = -1;
    int32_t lastsAtLeast = 0;  // frames in the state
};

struct ActRow {
    const char* name;
    int stage;
    const char* objects;  // the act's object list (dk_objgrid.h)
    const char* pad;      // the pad script after the act's set-up
    int frames;           // trace lines the run waits for
    std::vector<Reach> reaches;
    // A state the hero must never be in, with the object it would mean.
    int32_t never = -1;
    const char* neverWhat = "";
    // How far right the hero is carried by the end, or -1.
    int32_t endXAtLeast = -1;
};

void PrintTo(const ActRow& row, std::ostream* out) {
    *out << row.name << " (stage " << row.stage << ")";
}

// The hero takes control some 60 frames after the set-up, standing at the
// start position; objects met before then are let go by the start. Jump is
// the pad's A button, 0x1000; right is 0x8.
const ActRow kRows[] = {
    {"CatapultAndSlotStopper",
     6,
     R"(event 242 368 80 0x8000
event 300 384 178 0
event 300 150 142 0 1 0 0 0
event 560 100 172 0 1 0 0 0
)",
     "hold 0 66\nhold 0x1008 40\nhold 0 20\nhold 0x1000 40\nhold 0 800\n",
     920,
     {{GM_PLY_ST_CATAPULT_HOLD, "held by the catapult", 300},
      {GM_PLY_ST_CATAPULT_SHOT, "launched by the catapult", 300},
      // Held past a scoring stopper's 143 frames: the slot's game runs.
      {GM_PLY_ST_STOPPER, "caught by the slot stopper", 300, -1, 144},
      {-1, "let go by the stopper once the slot's game ends", 300}}},
    {"CardRoad",
     5,
     R"(event 100 368 80 0x8000
event 900 300 378 0 9 0 0 0
)",
     "hold 0x8 400\n",
     500,
     {{GM_PLY_ST_CARD_ROAD, "carried by the card road"}, {-1, "let go at the road's end"}}},
    {"Pulley",
     2,
     R"(event 300 368 80 0x8000
event 300 320 86 0 2 0 0 0
)",
     "hold 0 70\nhold 0x1000 10\nhold 0x8 200\n",
     300,
     {{GM_PLY_ST_PULLEY, "hanging from the pulley's handle", 300},
      {GM_PLY_ST_JUMP, "thrown at the rail's end", 428}}},
    {"Seesaw",
     13,
     R"(event 340 368 80 0x8000
event 400 340 173 0 1 0 0 0
)",
     "hold 0 66\nhold 0x1008 40\nhold 0x8 300\n",
     400,
     {{GM_PLY_ST_SEESAW, "riding the seesaw", 400}, {-1, "launched off the seesaw"}}},
    {"MineCart",
     9,
     R"(event 240 368 80 0x8000
event 300 384 222 0
)",
     "hold 0 66\nhold 0x1008 40\nhold 0x8 300\n",
     360,
     {{GM_PLY_ST_CART_BOARD, "boarding the mine cart", 300}, {-1, "riding in the cart"}},
     -1,
     "",
     600},
    {"HomingOntoAnItemBox",
     13,
     R"(event 200 368 80 0x8000
event 350 384 65 0
)",
     "hold 0 70\nhold 0x1000 2\nhold 0 12\nhold 0x1000 2\nhold 0 120\n",
     220,
     {{GM_PLY_ST_HOMING, "homing", 200}, {-1, "at the item box, which pays ten rings", 350, 10}}},
    {"TheStarIsNoHomingTarget",
     13,
     R"(event 200 368 80 0x8000
event 280 320 8 0
)",
     "hold 0 70\nhold 0x1000 2\nhold 0 12\nhold 0x1000 2\nhold 0 60\n",
     160,
     {{GM_PLY_ST_AIR_DASH, "the air dash instead", 200}},
     GM_PLY_ST_HOMING,
     "homing onto the star"},
};

// The hero's x in pixels on a trace line.
long heroX(const std::string& line) { return fieldAfter(line, "p") / 4096; }

// The trace lines where the hero's state changes, for a failure's message.
std::string stateChanges(const std::vector<std::string>& lines) {
    std::string out;
    long last = -2;
    for (size_t i = 1; i < lines.size(); ++i) {
        const long st = fieldAfter(lines[i], "st");
        if (st != last)
            out += lines[i] + "\n";
        last = st;
    }
    return out;
}

class ObjectsRun : public ProgramRun, public ::testing::WithParamInterface<ActRow> {};

TEST_P(ObjectsRun, TheHeroMeetsTheObjectsInTheirOrder) {
    const ActRow& row = GetParam();
    ASSERT_TRUE(dkWriteSample(workDir));
    // The act's map: a flat floor (top y 384) of 36 of the sample's blocks,
    // drawn as it collides, with the row's objects.
    const std::string grid = dkFlatActGrid(36);
    DkMapObjects objects;
    ASSERT_TRUE(dkParseMapObjects(row.objects, &objects));
    const std::vector<DkCollTile> tiles = dkCollSampleTiles();
    const std::vector<DkBlockModel> models = dkSampleBlockModels();
    const DkBlockMap collision = dkParseBlockMap(grid, tiles);
    const DkDrawnMap drawn = dkParseDrawnMap(grid, models);
    const DkBytes map = dkWriteActMapArchive(collision, collision, drawn, drawn, {}, objects);
    ASSERT_FALSE(map.empty());
    std::string mapPath = gmStageAssetMap[row.stage].records[0].path;
    while (!mapPath.empty() && mapPath[0] == '/')
        mapPath.erase(0, 1);
    ASSERT_TRUE(dkWriteFile(workDir + "/" + mapPath, map)) << mapPath;

    const std::string pad = workDir + "/pad.txt";
    const std::string trace = workDir + "/trace.txt";
    std::ofstream(pad) << "await title: press start\nhold 0x10 3\n"
                       << "await title: menu\nhold 0x1000 3\n"
                       << "await stage " << row.stage << " set up\n"
                       << row.pad;
    const pid_t pid =
        start(scriptedPlay(pad, trace, {{"QUARN_TEST_START_STAGE", std::to_string(row.stage)}}));
    const size_t wanted = 1 + static_cast<size_t>(row.frames);
    std::vector<std::string> lines = awaitTraceLines(trace, wanted, std::chrono::seconds(180));
    kill(pid, SIGTERM);
    EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0) << readFile(output);
    const std::string log = readFile(output);
    ASSERT_GE(lines.size(), wanted) << "the play trace stops short:\n" << log;
    EXPECT_EQ(log.find("kyFile:"), std::string::npos) << "a file of the act is missing:\n" << log;
    EXPECT_EQ(log.find("is not a map object"), std::string::npos) << log;
    ASSERT_EQ(lines[0], "stage " + std::to_string(row.stage));
    // A run that went on while the trace was read is cut at the scripted end.
    lines.resize(wanted);

    size_t at = 1;
    long lastState = -1;
    for (const Reach& r : row.reaches) {
        auto reached = [&](const std::string& line) {
            const long st = fieldAfter(line, "st");
            return (r.state >= 0 ? st == r.state : st != lastState) &&
                   (r.rings < 0 || fieldAfter(line, "r") == r.rings);
        };
        while (at < lines.size() && !reached(lines[at]))
            ++at;
        ASSERT_LT(at, lines.size()) << "never " << r.what << " (state " << r.state << "):\n"
                                    << stateChanges(lines);
        std::printf("%s: %s\n", r.what, lines[at].c_str());
        if (r.nearX >= 0) {
            EXPECT_NEAR(heroX(lines[at]), r.nearX, 48) << r.what << ": " << lines[at];
        }
        size_t lasts = 0;
        while (at + lasts < lines.size() && fieldAfter(lines[at + lasts], "st") == r.state)
            ++lasts;
        EXPECT_GE(lasts, static_cast<size_t>(r.lastsAtLeast)) << r.what << ": " << lines[at];
        lastState = fieldAfter(lines[at], "st");
    }
    if (row.endXAtLeast >= 0) {
        EXPECT_GE(heroX(lines.back()), row.endXAtLeast) << lines.back();
    }
    for (size_t i = 1; row.never >= 0 && i < lines.size(); ++i) {
        ASSERT_NE(fieldAfter(lines[i], "st"), row.never) << row.neverWhat << ": " << lines[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Acts, ObjectsRun, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<ActRow>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
