// The unlock-once flags: what reaches the online layer's unlock.
#include <gtest/gtest.h>

#include <vector>

#include "game/online/gs_achieve_flags.h"
#include "game/online/gs_steam.h"

namespace {
std::vector<int32_t> unlocked;
}  // namespace

// Takes the place of the online layer's unlock and keeps the indices in call order, so a test can
// compare the whole sequence.
void gsSteamUnlockAchievement(int32_t index) { unlocked.push_back(index); }

namespace {

TEST(AchieveFlags, OnceReachesTheOnlineLayerOnceAlwaysEveryTime) {
    gsAchieveFlagsClear();
    unlocked.clear();
    gsAchieveUnlockOnce(3);
    gsAchieveUnlockOnce(3);
    EXPECT_EQ(gsAchieveIsFlagged(3), 1);
    EXPECT_EQ(gsAchieveIsFlagged(4), 0);
    gsAchieveUnlockAlways(4);
    gsAchieveUnlockAlways(4);
    gsAchieveUnlockAlways(3);
    EXPECT_EQ(gsAchieveIsFlagged(4), 0) << "the always form leaves the flag alone";
    // The second once(3) is dropped, while both always(4) calls get through, and so does always(3)
    // although flag 3 is already set.
    EXPECT_EQ(unlocked, (std::vector<int32_t>{3, 4, 4, 3}));
    gsAchieveFlagsClear();
    gsAchieveUnlockOnce(3);
    EXPECT_EQ(unlocked.back(), 3) << "cleared at boot, so once more";
}

TEST(AchieveFlags, IndicesOutsideTheTableAreRefused) {
    gsAchieveFlagsClear();
    unlocked.clear();
    testing::internal::CaptureStderr();
    // Both unlock forms must turn away a negative index as well as those that are too large, and
    // the flag query must answer 0 for them.
    for (int index : {-1, 12, 1000}) {
        gsAchieveUnlockOnce(index);
        gsAchieveUnlockAlways(index);
        EXPECT_EQ(gsAchieveIsFlagged(index), 0);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(unlocked.empty());
    EXPECT_NE(err.find("no achievement 12"), std::string::npos);
}

}  // namespace
