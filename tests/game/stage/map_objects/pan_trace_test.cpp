// The camera panned across the sample act and back: map objects are made as
// they enter the band around the view, removed once they are far enough
// outside it, and made again from their records on the way back; the trace
// of every appearance, removal, ring and decoration is kept as golden.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/game/stage/golden_trace.h"
#include "tests/game/stage/map_objects/map_objects_fixture.h"
#include "tests/game/stage/sample_act_grids.h"

namespace {

class PanTrace : public MapObjectsTest {
protected:
    // The live objects, each named by its type and record's place.
    std::set<std::string> live() const {
        std::set<std::string> out;
        for (GM_OBJ_WORK* o = gmObjSys.head; o != nullptr; o = o->next) {
            const auto* w = reinterpret_cast<const GM_ENE_COM_WORK*>(o);
            if (o->objFlags & GM_OBJ_DEAD)
                continue;
            out.insert(std::to_string(w->mapRec->type) + " " + std::to_string(w->spawnX >> 12) +
                       "," + std::to_string(w->spawnY >> 12));
        }
        return out;
    }
};

TEST_F(PanTrace, ObjectsFollowTheViewAcrossTheSampleAct) {
    ExactBlock archive(dkSampleActMapArchive());
    storeSampleActGrids(archive);
    testing::internal::CaptureStderr();
    gmEvtLoadMapLists();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(gmEvtCountMapRings(), 30);

    // The act's set-up as the game main runs it, then the pan.
    constexpr int32_t kTop = 200;
    view(0, kTop);
    gmEvtMgrCreate();
    gmEvtSpawnStart();
    gmEvtSpawnInView(1);
    std::vector<int32_t> path;
    for (int32_t x = 0; x <= 2048 - 384; x += 8)
        path.push_back(x);
    for (int32_t x = 2048 - 384; x >= 0; x -= 8)
        path.push_back(x);

    std::string trace;
    std::set<std::string> before;
    std::map<std::string, int> appearances;
    auto record = [&](int32_t x) {
        for (const std::string& call : mapCalls.calls)
            if (call.rfind("offer", 0) != 0)
                trace += "view " + std::to_string(x) + ": " + call + "\n";
        mapCalls.calls.clear();
        const std::set<std::string> now = live();
        for (const std::string& o : now)
            if (!before.count(o)) {
                trace += "view " + std::to_string(x) + ": + " + o + "\n";
                ++appearances[o];
            }
        for (const std::string& o : before)
            if (!now.count(o))
                trace += "view " + std::to_string(x) + ": - " + o + "\n";
        before = now;
    };
    record(0);
    for (int32_t x : path) {
        view(x, kTop);
        frame();
        record(x);
    }
    compareWithGolden("map_objects_pan.txt", trace);

    // Every event record but the one the object mode leaves out was made,
    // and made again on the way back (the start position, made at load,
    // first); those near the far end stay in range at the turn and are made
    // once.
    constexpr int kMade = 73;
    EXPECT_EQ(appearances.size(), size_t(kMade));
    int once = 0;
    for (const auto& [name, count] : appearances) {
        const int32_t x = std::stoi(name.substr(name.find(' ') + 1));
        if (count == 1) {
            ++once;
            // Inside the removal band at the turn (view 1664), the wider band
            // of the walker under the ceiling and the breakable wall included.
            EXPECT_GE(x, 1280) << name;
        } else {
            EXPECT_EQ(count, 2) << name;
        }
    }
    EXPECT_EQ(appearances.count("63 1600,368"), 0u);
    const std::set<std::string> aroundStart = {
        "1 200,376",   "107 200,380", "108 24,380",  "113 400,120", "114 560,120", "125 572,384",
        "129 400,384", "160 250,384", "280 300,370", "3 656,440",   "3 680,440",   "3 704,500",
        "60 704,300",  "63 350,220",  "80 64,368",   "81 140,300",  "83 704,240"};
    EXPECT_EQ(live(), aroundStart) << "what lies around the start again";
    EXPECT_EQ(mapCalls.releases, 2 * kMade - once - static_cast<int>(aroundStart.size()));
}

}  // namespace
