// The torch: carried by the player (one at a time), the three-link flame and
// the single flame switched by speed, the lean, the hiding motions and the
// glow, and the release that lets go of what the player carries.
#include "tests/game/gimmick/gimmick_harness.h"

namespace {

class Torch : public GimmickHarness {
protected:
    GM_GMK_TORCH_WORK* make(GM_MAP_EVENT_REC* rec = nullptr) {
        return reinterpret_cast<GM_GMK_TORCH_WORK*>(
            gmGmkTorchCreate(rec != nullptr ? rec : record(296), 0, 0, 0));
    }
    // Counts the filled link slots, which tells the two flame forms apart: three for the chain,
    // one for the single flame.
    int links(const GM_GMK_TORCH_WORK* w) const {
        int n = 0;
        for (GM_OBJ_WORK* l : w->links)
            n += l != nullptr;
        return n;
    }
};

TEST_F(Torch, CarriedByThePlayerOneAtATime) {
    GM_PLY_WORK* player = makeTestPlayer(100, 100);
    GM_GMK_TORCH_WORK* w = make();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(player->attachedObj, &w->gmk.com.obj);
    // The callback must sit on each of the player's models, so that the torch is placed whichever
    // of them is drawn.
    for (const GM_OBJ_MODEL& m : player->drawRecords) {
        EXPECT_EQ(m.afterMotionProc, gmPlyPlaceCarried);
        EXPECT_EQ(m.afterMotionArg, reinterpret_cast<uintptr_t>(player));
    }
    ASSERT_EQ(links(w), 3);
    EXPECT_EQ(w->links[0]->parent, &w->gmk.com.obj);
    EXPECT_EQ(w->links[1]->parent, w->links[0]);
    EXPECT_EQ(w->links[2]->parent, w->links[1]);
    EXPECT_TRUE(called("zone effect 12 zone 2"));
    GM_MAP_EVENT_REC* second = record(296);
    // The player's carried slot is taken, so the second torch is refused and its record must not
    // be marked as used.
    EXPECT_EQ(gmGmkTorchCreate(second, 0, 0, 0), nullptr);
    EXPECT_NE(second->x, 0xFF);  // offered again once the first is gone
}

TEST_F(Torch, SpeedSwitchesTheFlameForm) {
    GM_PLY_WORK* player = makeTestPlayer(100, 100);
    GM_GMK_TORCH_WORK* w = make();
    ASSERT_NE(w, nullptr);
    player->obj.groundSpeed = 15360;  // 3.75 px: not beyond
    frame();
    EXPECT_EQ(links(w), 3);
    // One unit above 15360 is enough, so the limit itself still belongs to the three-link flame.
    player->obj.groundSpeed = 15361;
    frame();
    EXPECT_EQ(links(w), 1);
    EXPECT_TRUE(w->gmk.com.obj.userFlags & 0x1);
    EXPECT_TRUE(called("zone effect 15 zone 2"));
    player->obj.groundSpeed = -2 * kPixel;
    frame();
    EXPECT_EQ(links(w), 3);
    // In the air (move flag 0x8000) a fast rise counts.
    player->obj.moveFlags |= GM_MOVE_NO_GROUND_SPEED;
    // The ground speed is still -2 px, which alone would keep three links, so the switch here can
    // only come from the velocity.
    player->obj.vel = GM_OBJ_VEC{kPixel, -5 * kPixel, 0};
    frame();
    EXPECT_EQ(links(w), 1);
}

TEST_F(Torch, LeanAndHidingMotions) {
    EXPECT_EQ(gmGmkTorchLean(0), 0);
    // 182.04443 is 65536 / 360, the angle units in a degree. The lean is 4 degrees a pixel of
    // speed against the movement, so 2 px gives -8 degrees, while 10 px would give -40 and is held
    // at -15.
    EXPECT_EQ(gmGmkTorchLean(2 * kPixel), static_cast<int32_t>(-8 * 182.04443f));
    EXPECT_EQ(gmGmkTorchLean(10 * kPixel), static_cast<int32_t>(-15 * 182.04443f));
    EXPECT_EQ(gmGmkTorchLean(-10 * kPixel), static_cast<int32_t>(15 * 182.04443f));
    for (int m = 0; m < 45; ++m) {
        const bool hides = (m >= 4 && m <= 7) || (m >= 26 && m <= 31) || m == 39;
        EXPECT_EQ(gmGmkTorchHidingMotion(m), hides) << m;
    }
}

TEST_F(Torch, BallMotionsHideTorchAndFlameAndShowTheGlow) {
    GM_PLY_WORK* player = makeTestPlayer(100, 100);
    GM_GMK_TORCH_WORK* w = make();
    ASSERT_NE(w, nullptr);
    player->motionId = 27;
    frames(2);
    EXPECT_TRUE(w->gmk.com.obj.dispFlags & GM_DISP_HIDDEN);
    EXPECT_TRUE(w->links[0]->dispFlags & GM_DISP_HIDDEN);
    ASSERT_NE(w->glow, nullptr);
    // In pixels the glow's offset is 16 to the left and 2 up.
    EXPECT_TRUE(called("offset -65536,-8192,0"));
    // Motion 1 is outside the hiding ranges, so the glow has to go and the torch must show again.
    player->motionId = 1;
    frames(2);
    EXPECT_EQ(w->glow, nullptr);
    EXPECT_FALSE(w->gmk.com.obj.dispFlags & GM_DISP_HIDDEN);
}

TEST_F(Torch, ReleasingItDetachesTheCarriedObject) {
    GM_PLY_WORK* player = makeTestPlayer(100, 100);
    GM_GMK_TORCH_WORK* w = make();
    ASSERT_NE(w, nullptr);
    w->gmk.com.obj.objFlags |= GM_OBJ_DEAD;
    frames(3);
    EXPECT_EQ(player->attachedObj, nullptr);
    for (const GM_OBJ_MODEL& m : player->drawRecords)
        EXPECT_EQ(m.afterMotionProc, nullptr);
    EXPECT_TRUE(live(5).empty());
    // A new torch can be made only because the release emptied the player's carried slot.
    EXPECT_NE(make(), nullptr);
}

}  // namespace
