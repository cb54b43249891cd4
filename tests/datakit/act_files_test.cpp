// The act files: every stage's written map holds exactly the records of the
// act file it is made from (read back from the written bytes, not from the
// text), and the reader's refusals of bad act files.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "game/stage/gm_stage_zone.h"
#include "tests/datakit/kyb_read.h"
#include "tests/datakit/map_objects_read.h"
#include "tools/datakit/dk_act.h"
#include "tools/datakit/dk_objgrid.h"
#include "tools/datakit/dk_stage.h"

namespace {

// The act file each stage's map is written from ("" for the stages whose map
// no act file makes yet: they are written as an empty archive).
const char* actOfStage(int stage) {
    static const char* const acts[] = {
        "zone11", "zone12", "zone13", "zone1boss", "zone21", "zone22", "zone23", "zone2boss",
        "zone31", "zone32", "zone33", "zone3boss", "zone41", "zone42", "zone43", "zone4boss",
        "zonefb", "zonefb", "zonefb", "",          "zonefb", "ss1",    "ss2",    "ss3",
        "ss4",    "ss5",    "ss6",    "ss7",       "zone1e", "",
    };
    static_assert(std::size(acts) == GM_STAGE_COUNT);
    return acts[stage];
}

std::vector<std::string> mapPaths(int stage) {
    std::vector<std::string> maps;
    for (const std::string& path : dkStageFilePaths(stage))
        if (path.size() > 8 && path.compare(path.size() - 8, 8, "_MAP.KYB") == 0)
            maps.push_back(path);
    return maps;
}

// The act's records in the order the grids hold them: block by block (row
// by row), within a block in the file's order.
template <typename Rec>
std::vector<Rec> inGridOrder(std::vector<Rec> records, uint16_t width) {
    std::stable_sort(records.begin(), records.end(), [width](const Rec& a, const Rec& b) {
        return (a.y / 256) * width + a.x / 256 < (b.y / 256) * width + b.x / 256;
    });
    return records;
}

TEST(ActFiles, EveryStagesWrittenMapHoldsTheRecordsOfItsActFile) {
    for (int stage = 0; stage < GM_STAGE_COUNT; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        const std::string name = actOfStage(stage);
        const std::vector<std::string> maps = mapPaths(stage);
        if (stage == 19) {
            EXPECT_TRUE(maps.empty()) << "stage 19 loads no map archive";
            continue;
        }
        ASSERT_EQ(maps.size(), 1u);
        const DkBytes written = dkStageFile(maps[0]);
        const DkAct* act = dkActOfMap(maps[0]);
        if (name.empty()) {
            EXPECT_EQ(act, nullptr) << maps[0];
            ASSERT_GE(written.size(), 32u);
            EXPECT_EQ(word(written, 16), 0u) << "an empty archive";
            continue;
        }
        ASSERT_NE(act, nullptr) << maps[0];
        EXPECT_EQ(act->name, name);

        const ReadMapObjects read = readMapObjects(written);
        ASSERT_TRUE(read.ok) << maps[0];
        // The grids cover the collision map (64-pixel blocks, 4 to a grid block).
        const DkBytes coll = member(written, 4);
        EXPECT_EQ(read.width * 4, map_objects_read::half(coll, 0));
        EXPECT_EQ(read.height * 4, map_objects_read::half(coll, 2));

        // The record types first (the clearest message), then every field.
        std::map<int, int> wantTypes, gotTypes;
        for (const DkMapEvent& e : act->objects.events)
            ++wantTypes[e.type];
        for (const ReadMapObjects::Event& e : read.events)
            ++gotTypes[e.type];
        EXPECT_EQ(gotTypes, wantTypes);

        const std::vector<DkMapEvent> events = inGridOrder(act->objects.events, read.width);
        ASSERT_EQ(read.events.size(), events.size());
        for (size_t i = 0; i < events.size(); ++i) {
            const DkMapEvent& w = events[i];
            const ReadMapObjects::Event& g = read.events[i];
            SCOPED_TRACE("event " + std::to_string(i) + " type " + std::to_string(w.type));
            EXPECT_EQ(g.x, w.x);
            EXPECT_EQ(g.y, w.y);
            EXPECT_EQ(g.type, w.type);
            EXPECT_EQ(g.flags, w.flags);
            EXPECT_TRUE(std::equal(w.param, w.param + 4, g.param));
            EXPECT_EQ(g.extra, w.extra);
        }
        const std::vector<DkMapDeco> decos = inGridOrder(act->objects.decos, read.width);
        ASSERT_EQ(read.decos.size(), decos.size());
        for (size_t i = 0; i < decos.size(); ++i) {
            EXPECT_EQ(read.decos[i].x, decos[i].x) << i;
            EXPECT_EQ(read.decos[i].y, decos[i].y) << i;
            EXPECT_EQ(read.decos[i].type, decos[i].type) << i;
        }
        const std::vector<DkMapRing> rings = inGridOrder(act->objects.rings, read.width);
        ASSERT_EQ(read.rings.size(), rings.size());
        for (size_t i = 0; i < rings.size(); ++i) {
            EXPECT_EQ(read.rings[i].x, rings[i].x) << i;
            EXPECT_EQ(read.rings[i].y, rings[i].y) << i;
        }
        // Every act starts the hero somewhere: one start serves the stage
        // (its bytes 0 and 1 the first and last stage, both 0 for every one).
        int starts = 0;
        for (const ReadMapObjects::Event& e : read.events)
            if (e.type == 80 && ((e.param[0] == 0 && e.param[1] == 0) ||
                                 (stage >= e.param[0] && stage <= e.param[1])))
                ++starts;
        EXPECT_EQ(starts, 1);
    }
}

// The families and enemy kinds an act places, counted in its written map
// (not in its text), so that one left out of the file or lost on the way is
// seen: per stage, the types its map must hold.
TEST(ActFiles, TheWrittenMapsHoldTheFamiliesAndKindsTheirActsPlace) {
    struct Row {
        int stage;
        std::vector<int> types;
    };
    const Row rows[] = {
        {1, {0,   1,   2,   3,   4,   5,   15,  98,  99,  123, 129, 135, 136,
             137, 138, 139, 140, 143, 162, 176, 273, 274, 275, 276, 277, 286}},
        {2, {0,  1,  2,   3,   4,   5,   15,  86,  87,  88,  89,  90, 95,
             98, 99, 123, 129, 135, 137, 140, 143, 162, 273, 274, 276}},
        {4,
         {0, 7, 10, 15, 81, 98, 123, 129, 130, 162, 164, 165, 166, 167, 273, 274, 275, 277, 286}},
        {5, {7, 10, 123, 129, 295, 302, 303, 304, 308, 309, 310, 311, 314, 315, 316, 317}},
        {6, {7,   10,  123, 129, 141, 142, 146, 147, 148, 149, 150, 151, 152, 153,
             154, 155, 161, 164, 165, 167, 168, 169, 170, 171, 172, 178, 179, 180}},
        // The mine: the cart, every rail marker, the rail ends, the torch,
        // the signs and both fuse sets.
        {9, {6,   11,  12,  13,  123, 129, 222, 223, 224, 225, 226, 227, 228, 229, 230,
             231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 245,
             246, 247, 264, 265, 266, 267, 268, 269, 270, 271, 287, 288, 289, 290, 296,
             297, 298, 299, 300, 301, 305, 306, 307, 312, 313, 318, 319, 320}},
        {10, {6, 11, 12, 13, 84, 85, 96, 104, 106, 123, 129, 189, 190, 191, 216, 217}},
        {13, {8, 9, 14, 123, 129, 133, 144, 145, 173, 174, 175, 181, 182, 183, 184, 248}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("stage " + std::to_string(row.stage));
        const std::vector<std::string> maps = mapPaths(row.stage);
        ASSERT_EQ(maps.size(), 1u);
        const ReadMapObjects read = readMapObjects(dkStageFile(maps[0]));
        ASSERT_TRUE(read.ok) << maps[0];
        std::map<int, int> got;
        for (const ReadMapObjects::Event& e : read.events)
            ++got[e.type];
        for (const int t : row.types)
            EXPECT_GT(got[t], 0) << "type " << t;
    }
}

TEST(ActFiles, TheReaderTakesTilesIncludesAndTheObjectLinesShortForms) {
    DkAct base;
    ASSERT_TRUE(dkParseAct("base", "ring 10 20\nevent 30 40 Spring:72 load|0x10 p2=5\n", &base));
    const auto other = [&](const std::string& name) -> const DkAct* {
        return name == "base" ? &base : nullptr;
    };
    DkAct act;
    ASSERT_TRUE(dkParseAct("act",
                           "map A/B_MAP.KYB\n"
                           "tile L up:fx\n"
                           "tile # half\n"
                           "grid collision 0\n"
                           "L#..\n"
                           "....\n"
                           "....\n"
                           "....\n"
                           "end\n"
                           "  # a comment\n"
                           "start 64 100\n"
                           "start 96 100 17 20\n"
                           "checkpoint 200 100 2\n"
                           "goal 220 100\n"
                           "water up 10 20 345 7\n"
                           "include base 100 0 without Spring\n"
                           "include base 0 1\n",
                           &act, other));
    EXPECT_EQ(act.maps, std::vector<std::string>{"A/B_MAP.KYB"});
    EXPECT_EQ(dkActGrid(act, "collision 0").substr(0, 18), "up:fx half . .\n. .");
    EXPECT_EQ(dkActGrid(act, "collision 1"), dkActGrid(act, "collision 0"));
    EXPECT_EQ(dkActGrid(act, "back"), dkActGrid(act, "collision 0"));
    EXPECT_TRUE(dkActGrid(act, "layer 0").empty());
    ASSERT_EQ(act.objects.events.size(), 6u);
    const DkMapEvent& start = act.objects.events[0];
    EXPECT_EQ(start.type, 80);
    EXPECT_EQ(start.flags, 0x8000);
    EXPECT_EQ(start.param[0], 0);
    EXPECT_EQ(start.param[1], 0);
    // A start of stages 17-20 only.
    const DkMapEvent& own = act.objects.events[1];
    EXPECT_EQ(own.type, 80);
    EXPECT_EQ(own.param[0], 17);
    EXPECT_EQ(own.param[1], 20);
    EXPECT_EQ(act.objects.events[2].type, 129);
    EXPECT_EQ(act.objects.events[2].param[0], 2);
    EXPECT_EQ(act.objects.events[3].type, 123);
    // Level 345 in p0 / p1, 7 seconds as bits 6 (7 s), the box's default size.
    const DkMapEvent& water = act.objects.events[4];
    EXPECT_EQ(water.type, 105);
    EXPECT_EQ(water.param[0], 3);
    EXPECT_EQ(water.param[1], 45);
    EXPECT_EQ(water.flags, 0x40);
    // The first include left the spring out; the second moved it down.
    const DkMapEvent& spring = act.objects.events[5];
    EXPECT_EQ(spring.type, 72);
    EXPECT_EQ(spring.flags, 0x8010);
    EXPECT_EQ(spring.param[2], 5);
    EXPECT_EQ(spring.x, 30);
    EXPECT_EQ(spring.y, 41);
    ASSERT_EQ(act.objects.rings.size(), 2u);
    EXPECT_EQ(act.objects.rings[0].x, 110);
    EXPECT_EQ(act.objects.rings[1].y, 21);
}

TEST(ActFiles, BadActFilesAreRefusedNamingTheLine) {
    const std::string grid = "grid collision 0\n####\n....\n....\n....\nend\n";
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"an unknown line", "wall 1 2\n", "line 1: cannot read"},
        {"a type outside its family", "event 1 2 Spring:80\n", "line 1: cannot read"},
        {"an unknown family", "event 1 2 Sprung:72\n", "line 1: cannot read"},
        {"a type past the spawner's", "event 1 2 379\n", "line 1: cannot read"},
        {"a decoration type past 199", "deco 1 2 200\n", "line 1: cannot read"},
        {"a parameter past a byte", "event 1 2 70 p1=256\n", "line 1: cannot read"},
        {"a start with one stage of two", "start 1 2 17\n", "line 1: cannot read"},
        {"a start's stage past a byte", "start 1 2 17 300\n", "line 1: cannot read"},
        {"a character without a block", "grid collision 0\n#x\nend\n", "line 2: no block for 'x'"},
        {"rows of two widths", "grid collision 0\n####\n###\nend\n", "line 3: the row is 3"},
        {"a grid without an end", "grid front\n####\n", "line 1: the front grid has no end"},
        {"a drawn block in collision", "grid collision 0\nB...\nend\n", "cannot hold \"big\""},
        {"a second grid of a name", grid + grid, "line 7: a second collision 0"},
        {"no such grid", "grid layer 5\n", "no grid \"layer 5\""},
        {"a map without collision", "map X_MAP.KYB\n", "needs a collision 0 grid"},
        {"a layer without the one below", grid + "grid layer 1\n##\nend\n", "layer 1 without"},
        {"redefining the empty block", "tile . full\n", "'.' is always the empty block"},
        {"an unknown block", "tile q cube\n", "no block \"cube\""},
        {"including a missing act", "include nothing 0 0\n", "no act \"nothing\""},
        {"a bad water direction", "water sideways 1 2 300 5\n", "line 1: cannot read"},
        {"too many seconds", "water up 1 2 300 56\n", "line 1: cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DkAct act;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(dkParseAct("bad", c.text, &act));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("act bad "), std::string::npos) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

// Every family name stands for its types and only those; a type no family
// makes has no name.
TEST(ActFiles, TypeNamesAndFamiliesAgree) {
    int named = 0;
    for (const std::string& name : dkObjFamilyNames()) {
        SCOPED_TRACE(name);
        const std::vector<uint16_t> types = dkObjFamilyTypes(name);
        ASSERT_FALSE(types.empty());
        uint16_t first = 0;
        ASSERT_TRUE(dkObjTypeOf(name, &first));
        EXPECT_EQ(first, types[0]);
        for (const uint16_t t : types) {
            uint16_t got = 0;
            EXPECT_TRUE(dkObjTypeOf(name + ":" + std::to_string(t), &got));
            EXPECT_EQ(got, t);
            EXPECT_EQ(dkObjFamilyOf(t), name);
        }
        named += int(types.size());
    }
    for (const int t : {16, 54, 68, 69, 187, 188, 321, 329})
        EXPECT_EQ(dkObjFamilyOf(uint16_t(t)), nullptr) << t;
    // 379 types, less the 39 + 2 + 2 + 9 that make nothing.
    EXPECT_EQ(named, 379 - 52);
}

}  // namespace
