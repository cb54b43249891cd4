// Platforms: in step with the frame clock whenever they are made, the
// rectangle's start distance, still ones, the triggered start, the fall and
// the large one's landing, one-way and solid blocks; the two pieces.
#include <algorithm>
#include <vector>

#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_solid.h"
#include "tests/game/gimmick/gimmick_harness.h"

namespace {

// The fixture starts the frame clock at zero and lets a test pick the clock value for each frame.
// Platforms are made in whole pixels through make, stepped with frameAt, and given or refused a
// rider with ride.
class Land : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        gmMainWork.frameCount = 0;
    }
    GM_GMK_LAND_WORK* make(GM_MAP_EVENT_REC* r, int32_t x = 300, int32_t y = 150) {
        // The create call returns the base object, so the cast holds only while that object lies
        // at the very start of the platform's work. A null result stays null through it.
        return reinterpret_cast<GM_GMK_LAND_WORK*>(gmGmkLandCreate(r, x * kPixel, y * kPixel, 0));
    }
    // The frame at count k.
    void frameAt(int32_t k) {
        // The count is set before the frame runs, because the platform takes its place from the
        // clock during that frame.
        gmMainWork.frameCount = k;
        frame();
    }
    // The player stands on the platform this frame (or on nothing).
    void ride(GM_GMK_LAND_WORK* w, GM_OBJ_WORK* player) {
        // The link has two ends, the block's rider and the player's rideObj. Passing null clears
        // the block's end alone, so a test that lets the player off must also clear rideObj
        // itself.
        w->gmk.com.collBlock.rider = player;
        if (player != nullptr)
            player->rideObj = &w->gmk.com.obj;
    }
    // The shift drops the 12 fraction bits, rounding down, so a position with a small fraction
    // still compares equal to its whole pixel.
    static int32_t px(FX32 v) { return v >> 12; }
};

// One platform made at count 0 is the reference. Copies made at counts 97 and 1000 must share its
// position in each later frame, which fails if a platform counts its own age instead of reading
// the clock.
TEST_F(Land, PlatformsMadeLateStandWhereTheClockSays) {
    struct Case {
        uint16_t type, flags;
        uint8_t b0, b1, b2, b3;
    };
    const Case cases[] = {
        {81, 0x0, 0, 0, 64, 0},        {81, 0x1, 0, 0, 0, 48},         {82, 0x2, 0xF8, 4, 64, 32},
        {81, 0x3, 0, 0, 32, 32},       {81, 0x18, 0, 0, 40, 0},        {81, 0x2B, 0xF0, 0, 16, 48},
        {83, 0x31, 0, 0xF0, 0, 64},    {128, 0x0, 0xE0, 0xF0, 16, 16}, {128, 0x9, 0, 0xF8, 24, 8},
        {128, 0x2, 0xF0, 0xF8, 16, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " flags " << c.flags);
        // Each platform gets a record of its own with the same values, so the late ones do not
        // depend on what an earlier creation did to a record.
        const auto rec = [&] { return record(c.type, c.flags, c.b0, c.b1, c.b2, c.b3); };
        gmMainWork.frameCount = 0;
        GM_GMK_LAND_WORK* first = make(rec());
        ASSERT_NE(first, nullptr);
        std::vector<GM_GMK_LAND_WORK*> late;
        for (int32_t k = 0; k < 1100; ++k) {
            gmMainWork.frameCount = k;
            // A late platform is made after the count is set and before the frame runs, so its
            // first move belongs to the same count as the reference's move.
            if (k == 97 || k == 1000)
                late.push_back(make(rec()));
            frame();
            for (GM_GMK_LAND_WORK* w : late) {
                // The raw fixed-point values are compared, so even a difference of a fraction of a
                // pixel fails.
                ASSERT_EQ(w->gmk.com.obj.pos.x, first->gmk.com.obj.pos.x) << k;
                ASSERT_EQ(w->gmk.com.obj.pos.y, first->gmk.com.obj.pos.y) << k;
            }
        }
        // The frame movement carries the riders: it is the step just made.
        const GM_OBJ_WORK& o = first->gmk.com.obj;
        // This is a copy, while o is a reference that follows the platform. It must be taken
        // before the next frame, or the step would come out as zero.
        const GM_OBJ_VEC before = o.pos;
        frameAt(1100);
        EXPECT_EQ(o.frameMove.x, o.pos.x - before.x);
        EXPECT_EQ(o.frameMove.y, o.pos.y - before.y);
    }
}

TEST_F(Land, TheLineAndTheRectangleFollowTheirFormulas) {
    // A line across 64 px at speed index 0 (step 4): a quarter turn (256)
    // after its start phase it stands 32 px to one side of the centre.
    GM_GMK_LAND_WORK* line = make(record(81, 0x4, 0, 0, 64, 0));
    EXPECT_EQ(line->phase, 0);
    // The centre lies half the extent from the place of creation: 300 + 64 / 2 = 332. At phase 0
    // the platform stands on it, as the diagonal one does at 600 + 16 and 150 + 16.
    EXPECT_EQ(line->centreX, 332);
    // The reverse runs x against y on a diagonal.
    GM_GMK_LAND_WORK* diag = make(record(81, 0xC, 0, 0, 32, 32), 600, 150);
    ride(line, nullptr);
    frameAt(0);
    EXPECT_EQ(px(line->gmk.com.obj.pos.x), 332);
    EXPECT_EQ(px(diag->gmk.com.obj.pos.x), 616);
    EXPECT_EQ(px(diag->gmk.com.obj.pos.y), 166);
    // Clockwise from the top-left corner (X, Y) = (-64, -32), W 32, H 32.
    GM_GMK_LAND_WORK* rect = make(record(128, 0, 0xE0, 0xF0, 16, 16), 800, 150);
    // The perimeter of 128 px is spread over 4096 units, 32 units to a pixel. So 512 is 16 px
    // along the top, 1024 the top-right corner, 2048 the bottom-right, 3072 the bottom-left, and
    // 3584 is 16 px up the left side.
    const int32_t u[] = {0, 512, 1024, 2048, 3072, 3584};
    const int32_t want[][2] = {{-64, -32}, {-48, -32}, {-32, -32}, {-32, 0}, {-64, 0}, {-64, -16}};
    for (int i = 0; i < 6; ++i) {
        // The phase is written directly and the count held at 0, so the clock adds nothing and the
        // move gives the place of exactly this phase.
        rect->phase = u[i];
        gmMainWork.frameCount = 0;
        gmGmkLandMove(&rect->gmk.com.obj);
        EXPECT_EQ(px(rect->gmk.com.obj.pos.x) - 800, want[i][0]) << u[i];
        EXPECT_EQ(px(rect->gmk.com.obj.pos.y) - 150, want[i][1]) << u[i];
    }
    // Counter-clockwise from the top-right corner.
    GM_GMK_LAND_WORK* ccw = make(record(128, 0x8, 0xE0, 0xF0, 16, 16), 800, 150);
    // 512 units are again 16 px, now leftward from the corner at -32, which gives -48 with the
    // height unchanged.
    ccw->phase = 512;
    gmGmkLandMove(&ccw->gmk.com.obj);
    EXPECT_EQ(px(ccw->gmk.com.obj.pos.x) - 800, -48);
    EXPECT_EQ(px(ccw->gmk.com.obj.pos.y) - 150, -32);
}

TEST_F(Land, TheRectanglesStartDistance) {
    // W 32, H 16, perimeter 96: the four cases of the start distance.
    struct Case {
        uint8_t b0, b1;
        int32_t phase;
    };
    // Bytes 0 and 1 are signed and doubled here: 0xF0 is -16 and gives X = -32, and 0xF8 gives
    // -16. The distances 32, 80, 48 and 64 px become 1365, 3413, 2048 and 2730 after integer
    // division. In each case that distance along the path leads back to the point of creation: 64
    // px is 32 across, 16 down and 16 back, ending at offset (0, 0).
    const Case cases[] = {
        {0xF0, 0, 32 * 4096 / 96},         // Y = 0: |X|
        {0, 0xF8, (96 - 16) * 4096 / 96},  // X = 0: P - |Y|
        {0xF0, 0xF8, 48 * 4096 / 96},      // X = -W: W + |Y|
        {0xF8, 0xF8, 64 * 4096 / 96},      // otherwise: P - H - |X|
    };
    for (const Case& c : cases) {
        GM_GMK_LAND_WORK* w = make(record(128, 0, c.b0, c.b1, 16, 8));
        EXPECT_EQ(w->phase, c.phase) << int(c.b0) << "," << int(c.b1);
        // The margin is the same for all four starts, so it does not depend on where on the path
        // the platform begins.
        EXPECT_EQ(w->gmk.com.obj.viewMargin, gmEvtTypeSizeOf(128) + GM_ENE_VIEW_MARGIN + 256);
    }
}

TEST_F(Land, ExtentsZeroNeverMove) {
    // With both extents zero, bytes 0 and 1 are a plain signed offset in pixels for the line and
    // the rectangle alike: 8 gives 300 + 8 = 308, and 0xFC is -4, giving 150 - 4 = 146.
    GM_GMK_LAND_WORK* line = make(record(81, 0x3, 8, 0xFC, 0, 0));
    GM_GMK_LAND_WORK* rect = make(record(128, 0x3, 8, 0xFC, 0, 0), 500, 150);
    for (int32_t k : {0, 1, 77, 500}) {
        frameAt(k);
        EXPECT_EQ(line->gmk.com.obj.pos.x, 308 * kPixel);
        EXPECT_EQ(line->gmk.com.obj.pos.y, 146 * kPixel);
        EXPECT_EQ(rect->gmk.com.obj.pos.x, 508 * kPixel);
        EXPECT_EQ(rect->gmk.com.obj.pos.y, 146 * kPixel);
    }
}

TEST_F(Land, ATriggeredPlatformWaitsForItsFirstRideThenRunsFromThere) {
    GM_PLY_WORK* p = makeTestPlayer(0, 0);
    // Phase offset one quarter: it waits a quarter turn back on its path.
    GM_GMK_LAND_WORK* w = make(record(81, 0x14, 0, 0, 64, 0));
    for (int32_t k = 0; k < 50; ++k) {
        // The clock runs up to 343, more than one turn of 1024 units at 4 a frame, so a platform
        // that followed the clock would leave 300 during the loop.
        frameAt(k * 7);
        ASSERT_EQ(px(w->gmk.com.obj.pos.x), 300) << k;
    }
    ride(w, &p->obj);
    // The count drops from 343 to 50 here. The platform still starts from where it waited, so the
    // clock value at the moment of the ride does not shift its path.
    frameAt(50);
    EXPECT_TRUE(w->gmk.com.eneFlag & GM_GMK_LAND_RIDDEN);
    EXPECT_EQ(w->gmk.com.obj.drawOffset.y, 0) << "the draw offset is spent by the draw";
    ride(w, nullptr);
    p->obj.rideObj = nullptr;
    frameAt(51);
    EXPECT_EQ(px(w->gmk.com.obj.pos.x), 300) << "the first running frame starts where it stood";
    std::vector<int32_t> xs;
    for (int32_t k = 52; k < 60; ++k) {
        frameAt(k);
        // Near the end of the path a frame moves the platform by a fraction of a pixel, so the raw
        // values are kept; whole pixels could repeat and break the strict comparison.
        xs.push_back(w->gmk.com.obj.pos.x);
    }
    // Phase 768 + 4 a frame: x grows from the left end.
    for (size_t i = 1; i < xs.size(); ++i)
        EXPECT_GT(xs[i], xs[i - 1]);
    // Comparing with the whole mask asks for every bit in it, where a plain truth test would
    // accept any single one.
    EXPECT_EQ(w->trigger & GM_GMK_LAND_STARTED, GM_GMK_LAND_STARTED);
}

TEST_F(Land, AFallingPlatformDropsThirtyFramesAfterTheFirstTouch) {
    GM_PLY_WORK* p = makeTestPlayer(0, 0);
    // The extents are zero, so the path adds no movement and any change in y comes from the fall.
    GM_GMK_LAND_WORK* w = make(record(81, 0x40, 0, 0, 0, 0));
    GM_OBJ_WORK* o = &w->gmk.com.obj;
    frameAt(0);
    ride(w, &p->obj);
    frameAt(1);
    // Jumped off at once.
    ride(w, nullptr);
    p->obj.rideObj = nullptr;
    // One frame of contact is enough: the count goes on without a rider. The touch was at count 1,
    // so counts 2 to 29 still wait and count 30 is the thirtieth frame.
    for (int32_t k = 2; k < 30; ++k) {
        frameAt(k);
        ASSERT_EQ(o->pos.y, 150 * kPixel) << k;
        ASSERT_TRUE(o->moveFlags & GM_MOVE_NO_POST) << k;
    }
    frameAt(30);
    EXPECT_EQ(w->ridden, 30);
    // The platform gives up its own state and leaves the fall to the common movement: the hold on
    // the position is lifted, gravity is on, and the speed is capped at 30720, which is 7.5 px a
    // frame.
    EXPECT_FALSE(o->moveFlags & GM_MOVE_NO_POST);
    EXPECT_TRUE(o->moveFlags & GM_MOVE_GRAVITY);
    EXPECT_EQ(o->fallLimit, 30720);
    EXPECT_EQ(o->stateProc, nullptr);
    for (int32_t k = 31; k < 120; ++k)
        frameAt(k);
    // The 89 frames since the drop must carry it more than 150 px down, and by then the speed
    // rests exactly on the cap.
    EXPECT_GT(o->pos.y, 300 * kPixel);
    EXPECT_EQ(o->vel.y, 30720);
}

TEST_F(Land, TheLargePlatformLandsAndStops) {
    GM_PLY_WORK* p = makeTestPlayer(0, 0);
    GM_GMK_LAND_WORK* w = make(record(83, 0x40, 0, 0, 0, 0), 300, 100);
    GM_OBJ_WORK* o = &w->gmk.com.obj;
    // The probe box reaches 32 px to the left and 33 px down from the position. The landing check
    // below uses that lower edge.
    EXPECT_EQ(o->probeBox[0], -32);
    EXPECT_EQ(o->probeBox[3], 33);
    ride(w, &p->obj);
    frameAt(0);
    ride(w, nullptr);
    p->obj.rideObj = nullptr;
    for (int32_t k = 1; k < 200; ++k)
        frameAt(k);
    // Once landed, the platform has no state and no longer probes terrain or walls, so nothing is
    // left to move it.
    EXPECT_EQ(o->stateProc, nullptr);
    EXPECT_TRUE(o->moveFlags & GM_MOVE_NO_TERRAIN);
    EXPECT_TRUE(o->moveFlags & GM_MOVE_NO_WALL_PROBE);
    const FX32 y = o->pos.y;
    // The floor's top is at 256, so the position must come to rest near 256 - 33 = 223, with one
    // pixel allowed for rounding.
    EXPECT_NEAR(px(y) + 33, 256, 1) << "its box on the floor";
    frames(10);
    EXPECT_EQ(o->pos.y, y);
}

TEST_F(Land, OneWayUnlessSolidOnEverySide) {
    GM_GMK_LAND_WORK* oneWay = make(record(81, 0, 0, 0, 0, 0), 200, 200);
    GM_GMK_LAND_WORK* solid = make(record(81, 0x80, 0, 0, 0, 0), 500, 200);
    GM_GMK_LAND_WORK* large = make(record(83, 0, 0, 0, 0, 0), 800, 100);
    // Attribute 1 is the one-way strip, from 200 - 16 = 184 down to 192. Attribute 0 is solid on
    // every side, and that block spans 183 to 207.
    const GM_OBJ_COLL_BLOCK& a = oneWay->gmk.com.collBlock;
    EXPECT_EQ(a.attribute, 1);
    EXPECT_EQ(a.top, -16);
    EXPECT_EQ(a.height, 8);
    EXPECT_EQ(a.width, 48);
    const GM_OBJ_COLL_BLOCK& b = solid->gmk.com.collBlock;
    EXPECT_EQ(b.attribute, 0);
    EXPECT_EQ(b.top, -17);
    EXPECT_EQ(b.height, 24);
    EXPECT_EQ(large->gmk.com.collBlock.attribute, 0);
    EXPECT_EQ(large->gmk.com.collBlock.height, 64);
    // Both blocks point at one common cell table and carry the flag that says so; a change to the
    // table would alter each block using it.
    for (const GM_OBJ_COLL_BLOCK* block : {&a, &b}) {
        EXPECT_EQ(block->cells, gmGmkSolidCells());
        EXPECT_TRUE(block->flags & GM_BLOCK_SHARED_CELLS);
    }
    EXPECT_EQ(gmGmkSolidCells()[0], 0x88);
    EXPECT_EQ(gmGmkSolidCells()[GM_GMK_SOLID_CELLS * 8 - 1], 0x88);

    // Boxes jump from the floor (top 256) under each platform.
    GM_OBJ_WORK* under[2] = {createBox(200, 256 - 9), createBox(500, 256 - 9)};
    // The boxes settle on the floor first, so both jumps start from the same rest.
    frames(2);
    // y grows downward, so the highest point is the smallest y; 1000 lies below the floor and the
    // first frame replaces it.
    int32_t highest[2] = {1000, 1000};
    for (GM_OBJ_WORK* box : under)
        box->vel.y = -9 * kPixel;
    for (int i = 0; i < 150; ++i) {
        frame();
        for (int j = 0; j < 2; ++j)
            highest[j] = std::min(highest[j], px(under[j]->pos.y));
    }
    // 184 is the top of the strip, so the box has risen wholly above it before it falls back and
    // lands there.
    EXPECT_LT(highest[0] + 8, 184) << "up through the one-way strip";
    EXPECT_EQ(under[0]->rideObj, &oneWay->gmk.com.obj) << "and down onto it";
    EXPECT_GT(highest[1] - 8, 200) << "the solid one stops the head below it";
    EXPECT_EQ(px(under[1]->pos.y), 256 - 9) << "back on the floor";
}

TEST_F(Land, TheSpinningAndTheAnimatedPieces) {
    GM_OBJ_WORK* spin = gmGmkLandSpinCreate(record(273, 0, 10), 100 * kPixel, 100 * kPixel, 0);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->pos.z, -40 * kPixel);
    frames(2);
    // Byte 0 is a signed speed. 10 turns the piece 256 units a frame, so two frames give 512.
    EXPECT_EQ(spin->angle.z, 512);
    GM_OBJ_WORK* back = gmGmkLandSpinCreate(record(273, 0, 0xF6), 100 * kPixel, 100 * kPixel, 0);
    frame();
    // 0xF6 is -10, and one frame back from zero wraps the angle to 0xFF00 instead of leaving it
    // negative.
    EXPECT_EQ(back->angle.z, 0x10000 - 256);

    GM_OBJ_WORK* a = gmGmkLandAnimCreate(record(275, 0x1), 0, 0, 0);
    GM_OBJ_WORK* b = gmGmkLandAnimCreate(record(274, 0), 0, 0, 0);
    ASSERT_NE(a, nullptr);
    // Flag bit 0 turns the piece a quarter, 0x4000 of the 0x10000 in a full turn.
    EXPECT_EQ(a->angle.z, 0x4000);
    EXPECT_EQ(b->angle.z, 0);
    EXPECT_EQ(a->pos.z, -48 * kPixel);
    EXPECT_EQ(a->stateProc, nullptr);
    EXPECT_EQ(a->model->matFrame, 0.0f) << "no material motion: frame 0";
    // In step with the clock: length x frac(frame / (length / speed)).
    EXPECT_FLOAT_EQ(gmGmkLandStepFrame(20.0f, 1.0f, 45), 5.0f);
    EXPECT_FLOAT_EQ(gmGmkLandStepFrame(20.0f, 0.5f, 45), 2.5f);
    // A length or speed of zero has no cycle to divide by, and the result is frame 0.
    EXPECT_EQ(gmGmkLandStepFrame(0.0f, 1.0f, 45), 0.0f);
    EXPECT_EQ(gmGmkLandStepFrame(20.0f, 0.0f, 45), 0.0f);
}

TEST_F(Land, KindsByZoneAndTheBuild) {
    EXPECT_EQ(gmGmkLandKindOf(82, 1)->model[1], 1);
    EXPECT_EQ(gmGmkLandKindOf(82, 2)->model[2], 0);
    // The same type changes size with the zone: type 83 is 24 px wide in zone 2 and 64 in zone 0.
    EXPECT_EQ(gmGmkLandKindOf(83, 2)->width, 24);
    EXPECT_EQ(gmGmkLandKindOf(83, 2)->top, -15);
    EXPECT_EQ(gmGmkLandKindOf(83, 0)->width, 64);
    // Type 273 is one of the separate pieces, not a platform, so the lookup answers null and a
    // caller must check for it.
    EXPECT_EQ(gmGmkLandKindOf(273, 0), nullptr);
    gsGameStatus.stageId = 21;  // a special stage: no platforms
    EXPECT_EQ(gmGmkLandCreate(record(81), 0, 0, 0), nullptr);
    // A refused creation still marks the record as spawned with 0xFF.
    EXPECT_EQ(recs_.back().x, 0xFF);
    gsGameStatus.stageId = 9;
    gmGmkLandBuild();
    EXPECT_TRUE(called("build set 892,893"));
}

}  // namespace
