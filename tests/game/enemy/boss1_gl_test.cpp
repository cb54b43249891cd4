// The zone-1 boss from the sample boss archive on the GL device under Xvfb:
// its data built through the model-set queue, the body brought to the
// arena, stopped there in a known pose and seen through a camera of its
// own; the weapon shows below the body (at node 13), the rider above it (at
// node 11), each in its texture's first half, and the defeated body in the
// second half of its texture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <vector>

#include "game/enemy/gm_boss1.h"
#include "library/zu/zu_light.h"
#include "tests/game/enemy/boss_gl_fixture.h"
#include "tools/datakit/dk_boss1.h"

namespace {

class Boss1Pixels : public BossGlFixture<> {
protected:
    void SetUp() override {
        BossGlFixture::SetUp();
        if (HasFatalFailure())
            return;
        gsGameStatus.stageId = 3;
        gmMainWork.bossRow = 0;
        GM_MAP_COLL_INFO& c = gmMainWork.mapColl;
        c.left = 1000;
        c.right = 1384;
        c.top = 0;
        c.bottom = 4000;
        c.pixelWidth = 3384;
        c.pixelHeight = 8000;
        loadBossArchive(dkWriteBoss1Archive());
        buildBoss(gmBoss1Build, gmBoss1Flush);
    }
    // The spawner, its body and parts, the arrival run to the arena; then
    // the body stands still there.
    GM_BOSS1_BODY_WORK* arrive() {
        records.push_back(GM_MAP_EVENT_REC{0x10, 0x20, GM_BOSS1_TYPE_SPAWNER, 0, {0, 0, 0, 0}, 0});
        auto* s = reinterpret_cast<GM_BOSS1_SPAWNER_WORK*>(
            gmBoss1SpawnerCreate(&records.back(), 1300 * kPx, 100 * kPx, 0));
        if (s == nullptr)
            return nullptr;
        for (int i = 0; i < 4 && s->bodyObj == nullptr; ++i)
            frame(false);
        if (s->bodyObj == nullptr)
            return nullptr;
        auto* b = reinterpret_cast<GM_BOSS1_BODY_WORK*>(s->bodyObj);
        frame(false);
        gmMainWork.flags |= GM_MAIN_SCROLL_AREA;
        frame(false);
        gmMainWork.flags &= ~GM_MAIN_SCROLL_AREA;
        for (int i = 0; i < 600 && b->state != 2; ++i)
            frame(false);
        if (b->state != 2)
            return nullptr;
        return b;
    }

    std::deque<GM_MAP_EVENT_REC> records;
};

TEST_F(Boss1Pixels, BodyWeaponAndRiderInTheirPlacesAndTheDefeatedBodyInItsTexturesSecondHalf) {
    GM_BOSS1_BODY_WORK* b = arrive();
    ASSERT_NE(b, nullptr);
    GM_OBJ_WORK* body = &b->com.obj;
    // Still from here on: no state routine moves the body.
    b->stateRoutine = nullptr;
    body->vel = GM_OBJ_VEC{};
    const uint16_t yaw = b->targetYaw;
    std::vector<uint32_t> pixels;
    auto look = [&](float dy) {
        // Close to the body (the sample's models are a couple of units
        // across), aimed `dy` units above its origin.
        lookAt(static_cast<float>(body->pos.x / kPx), -static_cast<float>(body->pos.y / kPx) + dy,
               0.0f, 12.0f);
        for (int i = 0; i < 3; ++i)
            pixels = frame(true);
        ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
    };

    // The parts at the body's nodes: the weapon at node 13 20 units below
    // its origin, the rider at node 11 20 units above it, neither near the
    // body's middle.
    look(DK_BOSS1_WEAPON_NODE_Y);
    const Blob weapon = blob(pixels, DK_BOSS1_WEAPON_COLOURS[0]);
    EXPECT_GT(weapon.count, 50);
    EXPECT_TRUE(centred(weapon)) << weapon.meanColumn << ", " << weapon.meanRow;
    look(DK_BOSS1_RIDER_NODE_Y);
    const Blob rider = blob(pixels, DK_BOSS1_RIDER_COLOURS[0]);
    EXPECT_GT(rider.count, 50);
    EXPECT_TRUE(centred(rider)) << rider.meanColumn << ", " << rider.meanRow;
    look(0.0f);
    EXPECT_EQ(blob(pixels, DK_BOSS1_WEAPON_COLOURS[0]).count, 0);
    EXPECT_EQ(blob(pixels, DK_BOSS1_RIDER_COLOURS[0]).count, 0);

    // The body shows its texture as made: the first half's colour on the
    // left, the second's on the right.
    const Blob left = blob(pixels, DK_BOSS1_BODY_COLOURS[0]);
    const Blob right = blob(pixels, DK_BOSS1_BODY_COLOURS[1]);
    ASSERT_GT(left.count, 100);
    ASSERT_GT(right.count, 100);
    EXPECT_LT(left.meanColumn + 4.0, right.meanColumn);

    // Defeated, once its smoke step has run, the body reads its texture
    // from the second half on: the halves trade places.
    b->bodyFlag |= GM_BOSS1_LAST_HIT;
    const KY_TEXOFFSET_OVERRIDE& offset = body->model->drawState.texOffset[0];
    for (int i = 0; i < 300 && offset.u == 0.0f; ++i)
        frame(false);
    ASSERT_EQ(7, b->state);
    ASSERT_EQ(0.5f, offset.u);
    b->stateRoutine = nullptr;
    b->targetYaw = yaw;
    body->vel = GM_OBJ_VEC{};
    look(0.0f);
    const Blob leftAfter = blob(pixels, DK_BOSS1_BODY_COLOURS[1]);
    const Blob rightAfter = blob(pixels, DK_BOSS1_BODY_COLOURS[0]);
    EXPECT_GT(leftAfter.count, left.count / 2);
    EXPECT_GT(rightAfter.count, right.count / 2);
    EXPECT_LT(leftAfter.meanColumn + 4.0, rightAfter.meanColumn);
    EXPECT_NEAR(leftAfter.meanColumn, left.meanColumn, 6.0);
}

}  // namespace
