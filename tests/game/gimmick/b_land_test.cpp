// Breakable ground: the player wholly on the piece starts it, the shaking
// while it stays solid, the breaking model, the end; one-way from below.
#include <algorithm>

#include "tests/game/gimmick/gimmick_harness.h"

namespace {

// Checks breakable ground: its two mirrored facings, where a player must stand to start it, the
// shaking, the break and the way through from below. Most tests skip a real landing and write both
// ends of the ride link by hand. The state then goes from gmGmkBLandCrumble to gmGmkBLandFallMain,
// and at that change the collision block loses its owner, so the player is no longer carried. The
// last test instead lets a box jump and land by ordinary movement.
class BLand : public GimmickHarness {
protected:
    GM_GMK_BLAND_WORK* piece(uint16_t type, uint16_t flags = 0, int32_t x = 300, int32_t y = 150) {
        GM_MAP_EVENT_REC* r = record(type, flags);
        GM_OBJ_WORK* o = type == 124 ? gmGmkBLandCreateReversed(r, x * kPixel, y * kPixel, 0)
                                     : gmGmkBLandCreateForward(r, x * kPixel, y * kPixel, 0);
        return reinterpret_cast<GM_GMK_BLAND_WORK*>(o);
    }
    // The player stands at x on the piece (its probe box -8..8).
    GM_PLY_WORK* standOn(GM_GMK_BLAND_WORK* w, int32_t x) {
        // An existing player is moved and not created again, so the cases of one test share a
        // single player.
        GM_PLY_WORK* p = gmMainWork.player != nullptr
                             ? reinterpret_cast<GM_PLY_WORK*>(gmMainWork.player)
                             : makeTestPlayer(x, 134);
        p->obj.pos.x = x * kPixel;
        p->obj.rideObj = &w->gmk.com.obj;
        w->gmk.com.collBlock.rider = &p->obj;
        return p;
    }
};

TEST_F(BLand, TheTwoFacings) {
    GM_GMK_BLAND_WORK* f = piece(125);
    GM_GMK_BLAND_WORK* r = piece(124, 0x80);
    const GM_OBJ_COLL_BLOCK& a = f->gmk.com.collBlock;
    EXPECT_EQ(a.left, 68);
    EXPECT_EQ(a.width, 60);
    EXPECT_EQ(a.height, 32);
    EXPECT_EQ(a.attribute, 1);
    EXPECT_EQ(a.flags & 0x18000000u, 0x18000000u);
    // This mirrors the forward block: 68 + 60 reaches 128, so the reversed one runs from -128 to
    // -68.
    EXPECT_EQ(r->gmk.com.collBlock.left, -128);
    EXPECT_EQ(r->gmk.com.collBlock.attribute, 0);
    EXPECT_EQ(f->gmk.com.obj.model->layerKey, 1u);
    EXPECT_EQ(r->gmk.com.obj.model->layerKey, 2u);
    EXPECT_EQ(f->gmk.com.obj.model->drawFlagsA & 0x21u, 0x20u);
    EXPECT_EQ(f->spanLow, 68 * kPixel);
    EXPECT_EQ(r->spanHigh, -68 * kPixel);
    EXPECT_TRUE(f->gmk.com.obj.objFlags & GM_OBJ_NO_HIT_RECTS);
    EXPECT_EQ(f->gmk.com.obj.pos.z, -kPixel);
}

TEST_F(BLand, OnlyAPlayerWhollyOnThePieceStartsIt) {
    // Type 125 at x 300: the piece spans 368-428; a probe box of -8..8 is
    // wholly on it from x 376 to x 420.
    struct Case {
        uint16_t type;
        int32_t x;
        bool starts;
    };
    // Type 124 at x 300 spans 172 to 232, which a box of -8..8 fits from 180 to 224; each end is
    // tried one pixel outside and exactly on it.
    const Case cases[] = {
        {125, 375, false}, {125, 376, true}, {125, 420, true}, {125, 421, false},
        {124, 179, false}, {124, 180, true}, {124, 224, true}, {124, 225, false},
    };
    for (const Case& c : cases) {
        GM_GMK_BLAND_WORK* w = piece(c.type);
        standOn(w, c.x);
        gmkCalls.calls.clear();
        frame();
        EXPECT_EQ(w->gmk.com.obj.stateProc == gmGmkBLandCrumble, c.starts) << c.type << " " << c.x;
        if (c.starts) {
            EXPECT_EQ(w->countdown, 45);
            EXPECT_TRUE(called("zone effect 0 zone 0"));
        }
        // The piece is killed and both links are cut, so that the shared player does not carry a
        // ride into the next case.
        w->gmk.com.obj.objFlags |= GM_OBJ_KILL;
        w->gmk.com.collBlock.rider = nullptr;
        gmMainWork.player->rideObj = nullptr;
        frames(2);
    }
}

TEST_F(BLand, ItShakesSolidFor45FramesThenBreaksAndGoes) {
    GM_GMK_BLAND_WORK* w = piece(125);
    GM_OBJ_WORK* o = &w->gmk.com.obj;
    standOn(w, 400);
    frame();
    ASSERT_EQ(o->stateProc, gmGmkBLandCrumble);
    bool effectPlaced = false;
    for (GM_OBJ_WORK* fx : live(5))
        effectPlaced |= fx->pos.x == 364 * kPixel && fx->pos.z == o->pos.z + 32 * kPixel;
    EXPECT_TRUE(effectPlaced) << "the crumble effect 64 px into the piece, 32 px nearer";
    // The names follow the screen, where a larger y is lower, so lowest is found with max and
    // highest with min.
    int32_t lowest = 150, highest = 150;
    for (int k = 1; k < 45; ++k) {
        frame();
        ASSERT_EQ(w->gmk.com.collBlock.owner, o) << "still solid at " << k;
        lowest = std::max(lowest, o->pos.y >> 12);
        highest = std::min(highest, o->pos.y >> 12);
    }
    EXPECT_EQ(highest, 149);
    EXPECT_EQ(lowest, 150);
    EXPECT_FALSE(called("cue BreakGround"));
    // The countdown starts at 45: the loop used 44 frames with the block still solid, and this one
    // releases it.
    frame();
    EXPECT_EQ(w->gmk.com.collBlock.owner, nullptr) << "the player falls in this frame";
    EXPECT_TRUE(called("cue BreakGround"));
    EXPECT_EQ(o->model->layerKey, 3u) << "the breaking record";
    EXPECT_EQ(o->model->drawFlagsA & 0x3u, 0x2u);
    EXPECT_EQ(o->stateProc, gmGmkBLandFallMain);
    frames(3);
    EXPECT_FALSE(o->objFlags & (GM_OBJ_KILL | GM_OBJ_DEAD));
    // Three frames alone did not end the piece; the end of the breaking motion does, and here it
    // is set by hand.
    o->dispFlags |= GM_DISP_MOTION_END;
    gmGmkBLandFallMain(o);
    EXPECT_TRUE(o->objFlags & GM_OBJ_KILL);
    // The reversed piece takes record 3 and draw bit 0x4.
    GM_GMK_BLAND_WORK* r = piece(124, 0, 600);
    standOn(r, 500);
    // One frame starts the piece and 45 count down, so the break falls in the 46th.
    frames(46);
    EXPECT_EQ(r->gmk.com.obj.model->layerKey, 4u);
    EXPECT_EQ(r->gmk.com.obj.model->drawFlagsA & 0x5u, 0x4u);
}

TEST_F(BLand, AOneWayPieceIsJumpedThroughFromBelow) {
    GM_GMK_BLAND_WORK* w = piece(125, 0, 300, 180);
    GM_OBJ_WORK* box = createBox(398, 256 - 9);
    frames(2);
    box->vel.y = -9 * kPixel;
    int32_t highest = 1000;
    for (int i = 0; i < 150; ++i) {
        frame();
        highest = std::min(highest, box->pos.y >> 12);
    }
    // The box's lower edge is 8 px under its centre, so it must have cleared the surface at 180
    // before the ride counts as a landing from above.
    EXPECT_LT(highest + 8, 180);
    EXPECT_EQ(box->rideObj, &w->gmk.com.obj);
}

}  // namespace
