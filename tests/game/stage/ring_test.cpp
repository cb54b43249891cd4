// The ring manager over the object system: scatters (counts, the fan's
// speeds, the scatter count and its reset), pickups of placed, scattered and
// emitted rings, the pickup sound's alternation and limit, the blink, the
// keep margin's give-back and the emitter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gimmick/gm_gmk_slot.h"
#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_ring.h"
#include "tests/game/stage/stage_harness.h"

namespace {

std::vector<std::string> cues;
void listen(GS_SE_PLAYER*, const char* cue) { cues.emplace_back(cue); }

int drawn = 0;
void countDraw(GM_RING_WORK*) { ++drawn; }

int listLength(const GM_RING_LIST& list) {
    int n = 0;
    for (const GM_RING_WORK* r = list.first; r != nullptr; r = r->newer)
        ++n;
    return n;
}

// The rings the player holds (it starts each test with none).
int ringsGiven() {
    return gmMainWork.player != nullptr ? reinterpret_cast<GM_PLY_WORK*>(gmMainWork.player)->rings
                                        : 0;
}

class Ring : public StageHarness {
protected:
    void SetUp() override {
        StageHarness::SetUp();
        cues.clear();
        drawn = 0;
        saved_ = gmRingPlayCue;
        gmRingPlayCue = listen;
        gmRandSeed = 0;
        player_ = GM_PLY_WORK{};
        player_.obj.scale = GM_OBJ_VEC{4096, 4096, 4096};
        // The contact rectangle as the player sets it.
        player_.rects[2].x0 = -8;
        player_.rects[2].x1 = 8;
        player_.rects[2].y0 = -19;
        player_.rects[2].y1 = 13;
        placePlayer(5000, 5000);
        gmMainWork.player = &player_.obj;
        gmRingManagerCreate();
        ASSERT_NE(gmRingManager, nullptr);
        gmRingManager->drawRing = countDraw;
    }
    void TearDown() override {
        gmRingKill();
        frame();
        EXPECT_EQ(gmRingManager, nullptr);
        gmMainWork.player = nullptr;
        gmRingPlayCue = saved_;
        StageHarness::TearDown();
    }
    void placePlayer(int32_t x, int32_t y) {
        player_.obj.pos = GM_OBJ_VEC{x * kPixel, y * kPixel, 0};
    }

    GM_RING_MGR_WORK& m() { return *gmRingManager; }
    GM_PLY_WORK player_{};
    // Map record x bytes; the release writes into those of rings still placed.
    uint8_t recordX[2] = {0x34, 0x56};
    void (*saved_)(GS_SE_PLAYER*, const char*) = nullptr;
};

TEST_F(Ring, ScatterTakesTheRingsHeldAndThrowsAtMostThirtyTwo) {
    struct Case {
        int16_t held;
        int32_t lost;
        int16_t left;
        int flying;
    };
    for (const Case c : {Case{50, 50, 0, 32}, Case{10, 50, 0, 10}, Case{20, 5, 15, 5},
                         Case{0, 3, 0, 0}, Case{7, -1, 7, 0}}) {
        player_.rings = c.held;
        m().scatterCount = 0;
        m().flags = 0;
        gmRingScatter(&player_.obj, c.lost);
        EXPECT_EQ(player_.rings, c.left) << c.held << " " << c.lost;
        EXPECT_EQ(listLength(m().scattered), c.flying) << c.held << " " << c.lost;
        if (c.lost >= 0) {
            // Even with nothing to throw the scatter is in the air and counts.
            EXPECT_TRUE(m().flags & (1u << GM_RING_MGR_SCATTER_BIT));
            EXPECT_EQ(m().scatterCount, 1);
        }
        while (m().scattered.first != nullptr)
            gmRingManager->scattered.first->life = 1, frame();
    }
}

TEST_F(Ring, TheFirstFanFliesInMirroredPairsAtTheGoldenSpeeds) {
    player_.rings = 32;
    gmRingScatter(&player_.obj, 32);
    // (vx, vy) of the first ring of each pair; its partner flies mirrored.
    // Pairs 1-8 are the first fan (shift 4), 9-16 the second (shift 5).
    const FX32 golden[16][2] = {
        {-599, -3012}, {-1706, -2553}, {-2553, -1706}, {-3012, -599}, {-3012, 600},  {-2553, 1707},
        {-1706, 2554}, {-599, 3013},   {-300, -1506},  {-853, -1277}, {-1277, -853}, {-1506, -300},
        {-1506, 300},  {-1277, 853},   {-853, 1277},   {-300, 1506},
    };
    const GM_RING_WORK* r = m().scattered.first;
    for (int pair = 0; pair < 16; ++pair) {
        ASSERT_NE(r, nullptr);
        ASSERT_NE(r->newer, nullptr);
        EXPECT_EQ(r->vx, golden[pair][0]) << pair;
        EXPECT_EQ(r->vy, golden[pair][1]) << pair;
        EXPECT_EQ(r->newer->vx, -golden[pair][0]) << pair;
        EXPECT_EQ(r->newer->vy, golden[pair][1]) << pair;
        EXPECT_EQ(r->flags, GM_RING_SCATTERED);
        EXPECT_EQ(r->x, player_.obj.pos.x);
        r = r->newer->newer;
    }
}

TEST_F(Ring, ASecondScatterUsesTheNextShiftUnlessTheFirstExpired) {
    player_.rings = 4;
    gmRingScatter(&player_.obj, 2);
    gmRingScatter(&player_.obj, 2);
    const GM_RING_WORK* second = m().scattered.first->newer->newer;
    EXPECT_EQ(second->vx, -300);  // shift 5
    EXPECT_EQ(m().scatterCount, 2);

    // Nobody catches them: once the last expires the count starts again.
    for (int i = 0; i < 300 && m().scattered.first != nullptr; ++i)
        frame();
    ASSERT_EQ(m().scattered.first, nullptr);
    EXPECT_EQ(m().scatterCount, 0);
    EXPECT_FALSE(m().flags & (1u << GM_RING_MGR_SCATTER_BIT));
    player_.rings = 1;
    gmRingScatter(&player_.obj, 1);
    EXPECT_EQ(m().scattered.first->vx, -599);  // shift 4 again
}

TEST_F(Ring, TheScatterCountStopsAtItsCap) {
    for (int i = 0; i < 6; ++i)
        gmRingScatter(&player_.obj, 0);
    EXPECT_EQ(m().scatterCount, 4);
}

TEST_F(Ring, PickupSoundsAlternateAndAtMostTwoAFrame) {
    gmRingPlayPickupSound();
    gmRingPlayPickupSound();
    gmRingPlayPickupSound();
    EXPECT_EQ(cues, (std::vector<std::string>{"Ring1L", "Ring1R"}));
    frame();
    gmRingPlayPickupSound();
    EXPECT_EQ(cues.back(), "Ring1L");
}

TEST_F(Ring, AScatteredRingIsCaughtOnlyFromLife216AndBlinksAtTheEnd) {
    gmRingCartGravityY = 0;
    placePlayer(100, 100);
    gmRandSeed = 0;  // one step gives 0x3C6EF35F: the low five bits of >> 16 are 14
    gmRingSpawnScattered(100 * kPixel, 100 * kPixel, 0, 0, GM_RING_SCATTERED);
    ASSERT_NE(m().scattered.first, nullptr);
    EXPECT_EQ(m().scattered.first->life, 256 + 14);
    frames(40 + 14 - 1);
    EXPECT_EQ(ringsGiven(), 0);
    frame();
    EXPECT_EQ(ringsGiven(), 1);
    EXPECT_EQ(m().scattered.first, nullptr);

    // Out of reach: it blinks in its last 32 frames (drawn while bit 1 of
    // its life is set) and is gone at life 0.
    gmRingSpawnScattered(300 * kPixel, 100 * kPixel, 0, 0, GM_RING_SCATTERED);
    m().scattered.first->life = 40;
    std::string pattern;
    for (int i = 0; i < 40; ++i) {
        drawn = 0;
        frame();
        pattern += drawn ? '#' : '.';
    }
    EXPECT_EQ(pattern, "#######.##..##..##..##..##..##..##..##..");
    EXPECT_EQ(m().scattered.first, nullptr);
}

TEST_F(Ring, ACaughtScatteredRingGivesBackItsCountInTheActTotal) {
    placePlayer(100, 100);
    player_.totalRings = 20;
    m().flags |= 1u << GM_RING_MGR_SCATTER_BIT;
    gmRingSpawnScattered(100 * kPixel, 100 * kPixel, 0, 0, GM_RING_SCATTERED);
    m().scattered.first->life = 100;
    frame();
    EXPECT_EQ(ringsGiven(), 1);
    EXPECT_EQ(player_.totalRings, 20);  // the pickup adds one; the manager takes it back
    EXPECT_FALSE(m().flags & (1u << GM_RING_MGR_SCATTER_BIT));
}

TEST_F(Ring, PlacedRingsArePickedUpOnceAndGoBackToTheirRecordOutOfView) {
    placePlayer(100, 100);
    ASSERT_NE(gmRingSpawnPlaced(&recordX[0], 100 * kPixel, 100 * kPixel), nullptr);
    ASSERT_NE(gmRingSpawnPlaced(&recordX[1], (256 + 0x56) * kPixel, 1000 * kPixel), nullptr);
    EXPECT_EQ(recordX[0], 0xFF);
    EXPECT_EQ(recordX[1], 0xFF);
    frame();
    // The touched ring is taken: its record stays taken.
    EXPECT_EQ(ringsGiven(), 1);
    EXPECT_EQ(recordX[0], 0xFF);
    EXPECT_EQ(listLength(m().placed), 1);
    // The other leaves the view with range checks on: its record is free again.
    gmObjSys.flags |= GM_SYS_RANGE_CHECK;
    frame();
    EXPECT_EQ(listLength(m().placed), 0);
    EXPECT_EQ(recordX[1], 0x56);
    // Back in view the walker makes it again from the record.
    EXPECT_NE(gmRingSpawnPlaced(&recordX[1], (256 + 0x56) * kPixel, 1000 * kPixel), nullptr);
    EXPECT_EQ(m().freeDepth, 1);
    // The manager's end gives every placed ring back to its record.
    gmRingKill();
    frame();
    EXPECT_EQ(recordX[1], 0x56);
}

TEST_F(Ring, NoFreeSlotMakesNoRing) {
    for (int i = 0; i < GM_RING_SLOTS; ++i)
        ASSERT_NE(gmRingSpawnPlaced(nullptr, 0, 0), nullptr);
    EXPECT_EQ(gmRingSpawnPlaced(nullptr, 0, 0), nullptr);
    player_.rings = 5;
    gmRingScatter(&player_.obj, 5);
    EXPECT_EQ(m().scattered.first, nullptr);
    EXPECT_EQ(player_.rings, 0);
}

TEST_F(Ring, TheEmitterSendsPairsEveryFourFramesTowardItsCentre) {
    GM_OBJ_WORK centre{};
    centre.pos = GM_OBJ_VEC{1000 * kPixel, 1000 * kPixel, 0};
    gmGmkSlotRunning = &centre;
    gmRingEmitterStart(3);
    EXPECT_EQ(gmRingEmitterBusy(), 1);
    frame();
    ASSERT_EQ(listLength(m().emitted), 2);
    const GM_RING_WORK* first = m().emitted.first;
    // 256 px to the right, flying left at 6 px a frame (moved once already).
    EXPECT_EQ(first->x, (1000 + 256 - 6) * kPixel);
    EXPECT_EQ(first->y, 1000 * kPixel);
    EXPECT_EQ(first->vx, -6 * kPixel);
    frames(3);
    EXPECT_EQ(listLength(m().emitted), 2);
    frame();
    EXPECT_EQ(listLength(m().emitted), 3);
    EXPECT_EQ(m().emitLeft, 0);
    EXPECT_EQ(m().emitAngle, -0x1000);
    // They fly until caught at the centre.
    placePlayer(1000, 1000);
    frames(50);
    EXPECT_EQ(ringsGiven(), 3);
    EXPECT_EQ(gmRingEmitterBusy(), 0);
    gmGmkSlotRunning = nullptr;
}

TEST_F(Ring, StoppedRingsAreOnlyDrawn) {
    placePlayer(100, 100);
    gmRingSpawnPlaced(&recordX[0], 100 * kPixel, 100 * kPixel);
    gmRingSpawnScattered(300 * kPixel, 100 * kPixel, kPixel, 0, GM_RING_SCATTERED);
    gmRingManagerStop();
    frame();
    EXPECT_EQ(drawn, 2);
    EXPECT_EQ(ringsGiven(), 0);
    EXPECT_EQ(m().scattered.first->x, 300 * kPixel);
}

TEST_F(Ring, ARingBouncesOutOfTheTerrainItProbesInto) {
    loadWorld(". . .\nfull full full\n");
    struct Case {
        FX32 x, y, vx, vy;  // pixels, after the move
        FX32 outX, outY, outVx, outVy;
    };
    // The ground starts at y 64: probing down from 9 px below the ring.
    for (const Case c : {Case{40, 60, 0, 8, 40, 54, 0, -6}, Case{40, 50, 0, 8, 40, 50, 0, 8},
                         Case{40, 60, 0, -8, 40, 60, 0, -8}}) {
        GM_RING_WORK ring{};
        ring.x = c.x * kPixel;
        ring.y = c.y * kPixel;
        ring.vx = c.vx * kPixel;
        ring.vy = c.vy * kPixel;
        gmRingBounce(&ring);
        EXPECT_EQ(ring.x, c.outX * kPixel) << c.y << " " << c.vy;
        EXPECT_EQ(ring.y, c.outY * kPixel) << c.y << " " << c.vy;
        EXPECT_EQ(ring.vy, c.outVy * kPixel) << c.y << " " << c.vy;
    }
}

}  // namespace
