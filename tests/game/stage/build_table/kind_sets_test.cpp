// The enemy kinds' model sets as the stage build and release tables queue and
// hand them back: golden call lists of the kinds' own build and release
// routines over recording doubles of the queue, for a stage of each zone with
// enemies and the final zone (which has no spike balls).
#define GM_TEST_REAL_KINDS
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/enemy/gm_ene_kind.h"
#include "tests/game/stage/build_table/build_table_doubles.h"

namespace {

// The calls that build or hand back model sets.
std::vector<std::string> sets(const std::vector<std::string>& list) {
    std::vector<std::string> out;
    for (const std::string& c : list)
        if (c.rfind("set ", 0) == 0 || c == "-set" || c == "-no set")
            out.push_back(c);
    return out;
}

TEST(EnemyKindSets, EachStageQueuesItsKindsSetsAndHandsThemBack) {
    struct Case {
        int32_t stage;
        std::vector<std::string> built;
        int released;
    };
    const std::string tolv = "set 734/735 option 4";
    const Case cases[] = {
        // The spike ball's two sets, the walker, the fish, the gunner, the
        // glass enemy's two sets (its second model file with its textures).
        {0,
         {tolv, tolv, "set 737/738 option 4", "set 740/741 option 4", "set 743/744 option 4",
          "set 746/748 option 67108868", "set 747/748 option 4"},
         7},
        {5, {tolv, tolv, "set 753/754 option 4", "set 763/764 option 4"}, 4},
        {12,
         {tolv, tolv, "set 756/757 option 4", "set 760/761 option 4", "set 775/776 option 4"},
         5},
        // The final zone builds no kind's set.
        {16, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        EXPECT_EQ(sets(build(c.stage)), c.built);
        const std::vector<std::string> back = sets(release(c.stage));
        EXPECT_EQ(back, std::vector<std::string>(size_t(c.released), "-set"));
        for (const GM_ENE_KIND_SETS& holder : gmEneKindSets)
            for (const GM_MODEL_SET& set : holder.sets)
                EXPECT_EQ(set.records, nullptr) << "every holder empty again";
    }
}

}  // namespace
