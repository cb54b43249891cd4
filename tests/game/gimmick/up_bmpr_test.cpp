// The up bumpers: the throw by speed and by motion, the chain that repeats
// its first throw for 60 frames after the last touch, and a throw in every
// frame of overlap.
#include <string>

#include "tests/game/gimmick/gimmick_harness.h"

namespace {

constexpr FX32 kPx = 4096;

class UpBmpr : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        gmGmkUpBmprChain = GM_GMK_UP_BMPR_CHAIN{0, 0, 0};
        player_ = makeTestPlayer(100, 100);
        // The player held where the test puts him, with his motion and speed.
        script([this](int) {
            player_->obj.pos = GM_OBJ_VEC{at_.x * kPx, at_.y * kPx, 0};
            player_->obj.vel.x = speed_;
            player_->motionId = motion_;
        });
    }
    GM_OBJ_WORK* make(uint16_t type, int32_t x) {
        GM_MAP_EVENT_REC* r = record(type);
        return type == 144 ? gmGmkUpBmprRightCreate(r, x * kPx, 200 * kPx, 0)
                           : gmGmkUpBmprLeftCreate(r, x * kPx, 200 * kPx, 0);
    }
    void place(int32_t x, int32_t motion, FX32 speed) {
        at_ = {x, 200};
        motion_ = motion;
        speed_ = speed;
    }
    // The throws of the frames run.
    std::vector<std::pair<int32_t, int32_t>> throws(int n) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (int i = 0; i < n; ++i) {
            gmPlyReactLog = GM_PLY_REACT_LOG{};
            frame();
            for (int k = 0; k < gmPlyReactLog.count && k < GM_PLY_REACT_LOG_MAX; ++k)
                if (std::string(gmPlyReactLog.calls[k].name) == "gmPlyUpBumperLaunch")
                    out.emplace_back(gmPlyReactLog.calls[k].args[0],
                                     gmPlyReactLog.calls[k].args[1]);
        }
        return out;
    }
    GM_PLY_WORK* player_ = nullptr;
    struct {
        int32_t x, y;
    } at_{100, 100};
    int32_t motion_ = 1;
    FX32 speed_ = 0;
};

TEST_F(UpBmpr, TheThrowFollowsTheSpeedWithoutAChain) {
    const struct {
        FX32 speed;
        int32_t x;
    } cases[] = {{10 * kPx, 0x8000}, {2 * kPx, 0x4000}, {-5 * kPx, 23040}, {0, 0x4000}};
    for (const auto& c : cases) {
        GM_OBJ_WORK* b = make(144, 300);
        ASSERT_NE(b, nullptr);
        place(300, 1, c.speed);
        const auto t = throws(2);
        ASSERT_FALSE(t.empty()) << c.speed;
        EXPECT_EQ(t[0].first, c.x) << c.speed;
        EXPECT_EQ(t[0].second, -0x4000) << c.speed;
        EXPECT_EQ(gmGmkUpBmprChain.timer, 0);
        b->objFlags |= GM_OBJ_DEAD;
        place(100, 1, 0);
        frames(2);
    }
}

TEST_F(UpBmpr, AChainRepeatsItsFirstThrowForSixtyFrames) {
    GM_OBJ_WORK* left = make(145, 300);
    GM_OBJ_WORK* right = make(144, 600);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->angle.y, 0x4000);
    EXPECT_FALSE(left->dispFlags & GM_DISP_NO_FACING);
    // Falling into the left bumper: (-8, -8), and the chain starts.
    place(296, 40, 0);
    auto t = throws(2);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0], std::make_pair(-0x8000, -0x8000));
    place(450, 1, 0);
    throws(30);
    // 30 frames on, the right bumper throws the same way whatever the motion.
    place(600, 1, 3 * kPx);
    t = throws(1);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0], std::make_pair(0x8000, -0x8000));
    // Standing in it: a throw every frame, the chain renewed each time.
    t = throws(5);
    EXPECT_EQ(t.size(), 5u);
    // 60 frames after the last touch the chain is over.
    place(450, 1, 0);
    throws(59);
    EXPECT_GT(gmGmkUpBmprChain.timer, 0);
    throws(1);
    EXPECT_EQ(gmGmkUpBmprChain.timer, 0);
    place(600, 39, 0);
    t = throws(1);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0], std::make_pair(0x4000, -0x4000));
}

}  // namespace
