// The objects' terrain response: the ground, wall and head probes of one
// collision step on a hand-set object, and whole frames of boxes on the
// stage-world harness.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/game/stage/golden_trace.h"
#include "tests/game/stage/stage_harness.h"

namespace {

// 8 x 8 blocks: the floor's top at y = 384 (rows 6 and 7), a hill's peak at
// x = 192 between an "up" and a "down" block, a wall at column 6.
const char* const kFloorGrid =
    ". . . . . . . .\n"
    ". . . . . . . .\n"
    ". . . . . . full .\n"
    ". . . . . . full .\n"
    ". . . . . . full .\n"
    ". . up down . . full .\n"
    "full full full full full full full full\n"
    "full full full full full full full full\n";

constexpr int32_t kFloor = 384;

// An object as objCreate leaves it, with the player's collision box.
GM_OBJ_WORK objectAt(int32_t x, int32_t y) {
    GM_OBJ_WORK obj{};
    obj.pos = GM_OBJ_VEC{x * kPixel, y * kPixel, 0};
    static constexpr int8_t kPreset[16] = {2, 4, 2, 4, 2, 4, 2, 4, 1, 1, 1, 1, 1, 1, 2, 2};
    std::memcpy(obj.probeExt, kPreset, sizeof kPreset);
    obj.probeBox[0] = -6;
    obj.probeBox[1] = -12;
    obj.probeBox[2] = 6;
    obj.probeBox[3] = 13;
    return obj;
}

class TerrainStep : public ::testing::Test {
protected:
    void SetUp() override {
        gmMapForgetCollInfo();
        gmObjSys.ledgeMargin = 5;
        gsGameStatus = GS_GAME_STATUS{};
        gmMainWork.stageAngle = 0;
        gmMainWork.player = nullptr;
        world_ = std::make_unique<CollWorld>(dkCollSampleTiles(), kFloorGrid);
    }
    void TearDown() override {
        world_.reset();
        gmMapForgetCollInfo();
    }
    std::unique_ptr<CollWorld> world_;
};

TEST_F(TerrainStep, SnapRangeKeepsAStandingObjectOnTheGround) {
    // Moving 3 pixels a frame the snap range is 6: feet 6 pixels above the
    // floor are snapped down, 7 leave the ground.
    struct Case {
        int32_t gap;
        bool stays;
    } cases[] = {{6, true}, {7, false}, {1, true}};
    for (const Case& c : cases) {
        GM_OBJ_WORK obj = objectAt(40, kFloor - 1 - 13 - c.gap);
        obj.moveFlags = GM_MOVE_ON_GROUND;
        obj.frameMove.x = 3 * kPixel;
        gmMapObjectGroundProbe(&obj);
        EXPECT_EQ((obj.moveFlags & GM_MOVE_ON_GROUND) != 0, c.stays) << "gap " << c.gap;
        EXPECT_EQ(obj.pos.y >> 12, kFloor - 14 - (c.stays ? 0 : c.gap)) << "gap " << c.gap;
        EXPECT_EQ((obj.moveFlags & GM_MOVE_GROUND_NEAR) != 0, c.gap == 1) << "gap " << c.gap;
    }
}

TEST_F(TerrainStep, PushOutOfTheFloor) {
    // A standing object is pushed out of up to 14 pixels of floor, or 28 with
    // deep correction; a solid box goes deeper than the map's 24.
    static GM_OBJ_WORK owner{};
    static GM_OBJ_COLL_BLOCK box{};
    owner.pos = GM_OBJ_VEC{200 * kPixel, 100 * kPixel, 0};
    box.owner = &owner;
    box.width = 64;
    box.height = 64;
    gmMapRegisterObjectCollision(&box);
    gmMapCommitCollisionList();
    struct Case {
        const char* what;
        int32_t x, surface, depth;
        bool deep;
        bool pushed;
    } cases[] = {
        {"14 into the floor", 40, kFloor, 14, false, true},
        {"15 into the floor", 40, kFloor, 15, false, false},
        {"28 into a box, deep", 230, 101, 28, true, true},
        {"29 into a box, deep", 230, 101, 29, true, false},
        {"20 into a box", 230, 101, 20, false, false},
    };
    for (const Case& c : cases) {
        GM_OBJ_WORK obj = objectAt(c.x, c.surface + c.depth - 1 - 13);
        obj.moveFlags = GM_MOVE_ON_GROUND | GM_MOVE_NO_WALL_PROBE;
        if (c.deep)
            obj.moveFlags |= GM_MOVE_DEEP_PUSH;
        const FX32 y0 = obj.pos.y;
        gmMapObjectCollide(&obj);
        EXPECT_EQ(obj.pos.y, c.pushed ? y0 - c.depth * kPixel : y0) << c.what;
        EXPECT_TRUE(obj.moveFlags & GM_MOVE_ON_GROUND) << c.what;
    }
}

TEST_F(TerrainStep, FeetTieTakesTheAngleNearerTheTotalAngle) {
    // Both feet on the peak, 0 pixels above it: the right foot over the
    // falling slope (0x1F00), the left over the rising one (0xE100). The
    // difference is the plain one of the 16-bit values.
    struct Case {
        uint16_t body;
        uint16_t expected;
    } cases[] = {
        {0xF000, 0xE100},  // 0xF00 from the left foot's
        {0x1000, 0x1F00},
        {0x0000, 0x1F00},  // 0x1F00 against 0xE100: no wrap-around
        {0x8000, 0x1F00},  // equal: the right foot wins
    };
    for (const Case& c : cases) {
        GM_OBJ_WORK obj = objectAt(192, 327 - 1 - 8);
        obj.probeBox[1] = -8;
        obj.probeBox[3] = 8;
        obj.probeExt[9] = 2;  // the left foot one pixel further out
        obj.angle.z = c.body;
        obj.moveFlags = GM_MOVE_IN_AIR | GM_MOVE_GROUND_MOTION;
        gmMapObjectGroundProbe(&obj);
        ASSERT_TRUE(obj.moveFlags & GM_MOVE_ON_GROUND);
        EXPECT_EQ(obj.angle.z, c.expected) << std::hex << c.body;
    }
}

TEST_F(TerrainStep, OnlyABodyAngleOfZeroDropsTheYFraction) {
    struct Case {
        uint16_t body;
        FX32 fraction;
    } cases[] = {{0x0000, 0}, {0x0100, 0x800}};
    for (const Case& c : cases) {
        GM_OBJ_WORK obj = objectAt(40, kFloor - 14);
        obj.pos.y += 0x300;
        obj.angle.z = c.body;
        obj.moveFlags = GM_MOVE_ON_GROUND | GM_MOVE_KEEP_ANGLE;
        gmMapObjectCollide(&obj);
        ASSERT_TRUE(obj.moveFlags & GM_MOVE_ON_GROUND);
        EXPECT_EQ(obj.pos.y >> 12, kFloor - 14);
        EXPECT_EQ(obj.pos.y & 0xFFF, c.fraction) << std::hex << c.body;
    }
}

TEST_F(TerrainStep, AWallStopsTheSpeed) {
    // Walking right into the wall at x = 384: pushed out, wall contact, the
    // ground speed and the x velocity stopped; with KEEP_VEL_X the velocity
    // stays; with NO_WALL_STOP both do.
    struct Case {
        uint32_t flags;
        FX32 velX, groundSpeed;
    } cases[] = {
        {0, 0, 0},
        {GM_MOVE_KEEP_VEL_X, 2 * kPixel, 0},
        {GM_MOVE_NO_WALL_STOP, 2 * kPixel, kPixel},
    };
    for (const Case& c : cases) {
        GM_OBJ_WORK obj = objectAt(384 - 6 - 2 + 1, kFloor - 14);
        obj.moveFlags = GM_MOVE_ON_GROUND | c.flags;
        obj.vel.x = 2 * kPixel;
        obj.groundSpeed = kPixel;
        obj.frameMove.x = 2 * kPixel;
        gmMapObjectCollide(&obj);
        EXPECT_EQ(obj.pos.x >> 12, 384 - 6 - 2 - 1) << std::hex << c.flags;
        EXPECT_TRUE(obj.moveFlags & GM_MOVE_WALL_FRONT);
        EXPECT_FALSE(obj.moveFlags & GM_MOVE_WALL_BACK);
        EXPECT_EQ(obj.vel.x, c.velX) << std::hex << c.flags;
        EXPECT_EQ(obj.groundSpeed, c.groundSpeed) << std::hex << c.flags;
    }
}

TEST_F(TerrainStep, AHeadInTheCeilingStopsTheRise) {
    // Rising into a ceiling (a half block turned over, its underside at
    // y = 95): the head points (2 inside the box's top) are pushed out and
    // the y velocity cleared.
    CollWorld ceiling(dkCollSampleTiles(), ". .\nhalf:r2 half:r2\n. .\n. .\n");
    GM_OBJ_WORK obj = objectAt(40, 96 + 12 - 3);
    obj.moveFlags = GM_MOVE_IN_AIR;
    obj.vel.y = -3 * kPixel;
    obj.frameMove.y = -3 * kPixel;
    gmMapObjectCollide(&obj);
    EXPECT_TRUE(obj.moveFlags & GM_MOVE_CEILING);
    EXPECT_EQ(obj.pos.y >> 12, 96 + 12 - 2);
    EXPECT_EQ(obj.vel.y, 0);
}

// ---- whole frames on the harness ----

class TerrainFrames : public StageHarness {};

TEST_F(TerrainFrames, AFallingBoxLandsOnAWholePixel) {
    loadSampleAct();
    GM_OBJ_WORK* box = createBox(600, 300);
    box->pos.x += 0x555;
    box->pos.y += 0x123;
    frames(40);
    EXPECT_TRUE(box->moveFlags & GM_MOVE_ON_GROUND);
    EXPECT_EQ(box->pos.y, (kFloor - 1 - 8) * kPixel);
    EXPECT_EQ(box->vel.y, 0);
    EXPECT_EQ(box->pos.x, 600 * kPixel + 0x555);
}

TEST_F(TerrainFrames, NoLandingMaskFallsThroughTheFloor) {
    loadSampleAct();
    GM_OBJ_WORK* box = createBox(600, 300);
    box->noLandMask = 0x1;
    frames(60);
    EXPECT_FALSE(box->moveFlags & GM_MOVE_ON_GROUND);
    EXPECT_GT(box->pos.y >> 12, kFloor + 64);
}

TEST_F(TerrainFrames, RisingThroughTheOneWayPlatformThenLandingOnIt) {
    loadSampleAct();
    GM_OBJ_WORK* box = createBox(320, kFloor - 9);
    frames(2);
    ASSERT_TRUE(box->moveFlags & GM_MOVE_ON_GROUND);
    box->vel.y = -7 * kPixel;
    int32_t highest = box->pos.y >> 12;
    for (int i = 0; i < 120; ++i) {
        frame();
        highest = std::min(highest, box->pos.y >> 12);
    }
    // Up through the platform's top at y = 256, then down onto it.
    EXPECT_LT(highest + 8, 256);
    EXPECT_TRUE(box->moveFlags & GM_MOVE_ON_GROUND);
    EXPECT_EQ(box->pos.y, (256 - 1 - 8) * kPixel);
}

TEST_F(TerrainFrames, AnObjectBlockCountsFromTheFrameAfterItsRegistration) {
    loadSampleAct();
    // A box hanging without gravity, its feet on the top row of where the
    // solid will be (a solid box is the open rectangle inside its edges): it
    // rides the solid only from the frame after the solid first registered.
    HarnessSolid* solid = createSolid(560, 300, 64, 16);
    name("solid", &solid->obj);
    GM_OBJ_WORK* box = createBox(580, 300 - 8);
    box->moveFlags &= ~(GM_MOVE_GRAVITY | GM_MOVE_IN_AIR);
    follow("box", box);
    frame();
    EXPECT_EQ(box->rideObj, nullptr);
    frame();
    EXPECT_EQ(box->rideObj, &solid->obj);
    EXPECT_EQ(solid->block.rider, box);
    EXPECT_EQ(solid->block.toucher, box);
    // Moved away, the box forgets the solid at once and the solid forgets its
    // rider and toucher when it next registers.
    box->pos.y -= 100 * kPixel;
    frame();
    EXPECT_EQ(box->rideObj, nullptr);
    EXPECT_EQ(box->sideObj, nullptr);
    frame();
    EXPECT_EQ(solid->block.rider, nullptr);
    EXPECT_EQ(solid->block.toucher, nullptr);
}

TEST_F(TerrainFrames, ABoxOverTheSampleAct) {
    // Dropped over the floor, the box walks right up and down the hill into
    // the wall, then jumps back onto a floating solid.
    loadSampleAct();
    HarnessSolid* ledge = createSolid(1280, 330, 64, 16);
    name("ledge", &ledge->obj);
    GM_OBJ_WORK* box = createBox(800, 340);
    follow("box", box);
    int stoppedAt = -1;
    bool jumped = false;
    FX32 landingVelX = 0;
    script([&](int f) {
        if (f == 20) {
            box->moveFlags |= GM_MOVE_GROUND_MOTION;
            box->groundSpeed = 2 * kPixel;
        }
        if (stoppedAt < 0 && f > 20 && (box->moveFlags & GM_MOVE_WALL_FRONT))
            stoppedAt = f;
        if (stoppedAt >= 0 && f == stoppedAt + 10) {
            // A jump leaves the ground at once, as the player's does.
            box->groundSpeed = 0;
            box->vel = GM_OBJ_VEC{-0x1800, -6 * kPixel, 0};
            box->moveFlags = (box->moveFlags & ~GM_MOVE_ON_GROUND) | GM_MOVE_IN_AIR;
        }
        // Landed again after the jump: the x speed is stopped by hand.
        if (stoppedAt >= 0 && f > stoppedAt + 10 && !(box->moveFlags & GM_MOVE_ON_GROUND))
            jumped = true;
        if (jumped && (box->moveFlags & GM_MOVE_ON_GROUND) && box->vel.x != 0) {
            landingVelX = box->vel.x;
            box->vel.x = 0;
        }
    });
    int32_t highest = kFloor;
    uint16_t climbAngle = 0;
    for (int i = 0; i < 440; ++i) {
        frame();
        if (stoppedAt < 0)
            highest = std::min(highest, box->pos.y >> 12);
        if (climbAngle == 0 && (box->pos.x >> 12) >= 930)
            climbAngle = box->angle.z;
    }
    EXPECT_EQ(highest, 320 - 9);  // the plateau, the highest point of the walk
    EXPECT_GE(stoppedAt, 0) << "never reached the wall";
    EXPECT_TRUE(box->moveFlags & GM_MOVE_ON_GROUND);
    EXPECT_EQ(box->rideObj, &ledge->obj);
    EXPECT_EQ(box->pos.y >> 12, 330 - 9 + 1);
    EXPECT_EQ(landingVelX, -0x1800) << "landing stops only the fall";
    EXPECT_EQ(climbAngle, 0xE100) << "the hill rises at 45 degrees";
    compareWithGolden("sample_act_box.txt", traceText());
}

}  // namespace
