// Breakable walls and objects: the break flags over the player's motions,
// pressing in and backing off, the break with its dust and debris, the
// types' extras; the objects' shrink, break, score and zone rows.
#include <cstdlib>
#include <vector>

#include "tests/game/gimmick/gimmick_harness.h"

namespace {

// Checks breakable walls, then breakable objects. A wall's hit routine judges the player's motion,
// speed and cart flag, notes the side in direction, pulls the contact box in and releases the
// solid block. The wall's main routine later either arms it again or, when direction is negative,
// breaks it into dust and debris. Objects shrink their box in a similar way, but their hit routine
// does the breaking itself, and the player scores. Tests call these routines directly where the
// order within a frame matters. The seed, stage id, water level and dust offset are globals, set
// before the call that reads them.
class BWall : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        // The offset carries over from one break to the next, so it is cleared for the dust
        // sequence to start at 0.
        gmGmkBWallDustOffset = 0;
    }
    GM_GMK_BWALL_WORK* wall(uint16_t type, uint16_t flags = 0, int32_t x = 500, int32_t y = 256) {
        GM_MAP_EVENT_REC* r = record(type, flags);
        GM_OBJ_WORK* o = type == 143 ? gmGmkBWallCreateBlock(r, x * kPixel, y * kPixel, 0)
                                     : gmGmkBWallCreate(r, x * kPixel, y * kPixel, 0);
        return reinterpret_cast<GM_GMK_BWALL_WORK*>(o);
    }
    GM_PLY_WORK* ply(int32_t x, int32_t y, int32_t motion, FX32 groundSpeed = 0) {
        // One player is created per test and then reused; speeds and flags are reset below so that
        // a cart flag or velocity from an earlier case does not leak into the next.
        GM_PLY_WORK* p = player_ != nullptr ? player_ : (player_ = makeTestPlayer(x, y));
        p->obj.pos = GM_OBJ_VEC{x * kPixel, y * kPixel, 0};
        p->motionId = motion;
        p->obj.groundSpeed = groundSpeed;
        p->plyFlags = 0;
        p->obj.vel = GM_OBJ_VEC{};
        return p;
    }
    // Calls the contact routine without needing an overlap, so a test decides by itself when a
    // contact happens.
    void hit(GM_GMK_BWALL_WORK* w, GM_PLY_WORK* p) {
        gmGmkBWallHit(&w->gmk.com.rectTouch, &p->rects[0]);
    }
    std::vector<GM_OBJ_WORK*> pieces() const {
        std::vector<GM_OBJ_WORK*> out;
        // Dust effects live in the same category, so debris is told apart by its state routine,
        // for walls and objects alike.
        for (GM_OBJ_WORK* o : live(5))
            if (o->stateProc == gmGmkBWallPieceMain || o->stateProc == gmGmkBObjPieceMain)
                out.push_back(o);
        return out;
    }
    GM_PLY_WORK* player_ = nullptr;
};

TEST_F(BWall, TheBreakFlagsOverTheMotions) {
    struct Case {
        int32_t motion;
        FX32 groundSpeed;
        uint16_t flags;
        bool breaks;
    };
    // Motion 26 or 27 needs a ground speed of at least 0x2800 in either direction, while 29 to 31,
    // 39, 21 and 22 break even at 0. A set flag bit refuses some motions: bit 0 refuses 26 and 31,
    // bit 1 refuses 39 and bit 2 refuses 22. So 39 with flags 5 still breaks, and 22 with flags 3
    // does too.
    const Case cases[] = {
        {26, 0x27FF, 0, false}, {26, 0x2800, 0, true}, {27, -0x2800, 0, true},
        {26, 0x2800, 1, false}, {29, 0, 0, true},      {30, 0, 0, true},
        {31, 0, 0, true},       {31, 0, 1, false},     {39, 0, 0, true},
        {39, 0, 2, false},      {39, 0, 5, true},      {21, 0, 0, true},
        {22, 0, 3, true},       {22, 0, 4, false},     {20, 0x8000, 0, false},
        {0, 0x8000, 0, false},
    };
    GM_PLY_WORK* p = ply(0, 0, 0);
    for (const Case& c : cases) {
        p->motionId = c.motion;
        p->obj.groundSpeed = c.groundSpeed;
        EXPECT_EQ(gmGmkBWallMotionBreaks(&p->obj, c.flags), c.breaks)
            << c.motion << " at " << c.groundSpeed << " flags " << c.flags;
    }
    // In the cart: speed40 or more by ground speed or by x speed.
    p->plyFlags = GM_PLY_FLAG_IN_CART;
    p->speed40 = 0x6000;
    p->motionId = 0;
    p->obj.groundSpeed = 0x6000;
    // Motion 0 and all three flag bits set would refuse a player on foot; in the cart speed alone
    // decides.
    EXPECT_TRUE(gmGmkBWallMotionBreaks(&p->obj, 7));
    p->obj.groundSpeed = 0x5FFF;
    EXPECT_FALSE(gmGmkBWallMotionBreaks(&p->obj, 0));
    // Ground speed is still one short at 0x5FFF, so the x speed alone passes here, and its sign
    // does not matter.
    p->obj.vel.x = -0x6000;
    EXPECT_TRUE(gmGmkBWallMotionBreaks(&p->obj, 0));
}

TEST_F(BWall, TheBlockBreaksOnlyForItsShot) {
    struct Case {
        uint16_t flags;
        int32_t motion;
        FX32 vy;
        int32_t y;  // the player's
        int16_t direction;
    };
    const Case cases[] = {
        {1, 68, -0x4000, 280, 4},                            // shot up from the cannon, from below
        {1, 68, 0x4000, 230, 0},                             // coming down: not with bit 0
        {1, 39, -0x4000, 280, 0},                            // bit 0 asks for the shot
        {0, 39, -0x4000, 280, 4},                            // without it, motion 39 from below
        {0, 39, 0x4000, 230, 3},                             // and from above coming down
        {0, 39, 0x4000, 280, 0},                             // below but falling
        {0, 68, -0x4000, 280, 0}, {0, 39, -0x4000, 256, 0},  // level with it
    };
    for (const Case& c : cases) {
        GM_GMK_BWALL_WORK* w = wall(143, c.flags);
        GM_PLY_WORK* p = ply(500, c.y, c.motion);
        p->obj.vel.y = c.vy;
        hit(w, p);
        // The sign of direction tells pressed from breaking, so just the side is compared: 4 from
        // below, 3 from above.
        EXPECT_EQ(std::abs(w->direction), c.direction)
            << c.flags << " " << c.motion << " " << c.vy << " " << c.y;
        EXPECT_EQ(w->gmk.com.collBlock.owner == nullptr, c.direction != 0);
    }
}

TEST_F(BWall, PressingInAndBackingOffRearmsItSolidTheNextFrame) {
    GM_GMK_BWALL_WORK* w = wall(134);
    GM_OBJ_WORK* o = &w->gmk.com.obj;
    GM_HIT_RECT& r = w->gmk.com.rectTouch;
    EXPECT_EQ(r.x0, -48);
    EXPECT_EQ(w->gmk.com.collBlock.owner, o);
    // The player's right edge 20 px from the wall's centre: pressed, not broken.
    GM_PLY_WORK* p = ply(472, 230, 21);
    // The player reaches 8 px to each side: 472 + 8 = 480 is 20 px short of 500, so the box edge
    // moves from -48 to -20.
    hit(w, p);
    EXPECT_EQ(w->direction, 1);
    EXPECT_EQ(r.x0, -20);
    EXPECT_EQ(w->gmk.com.collBlock.owner, nullptr);
    gmGmkBWallMain(o);  // the contact came in this frame
    EXPECT_EQ(w->gmk.com.collBlock.owner, nullptr);
    gmGmkBWallMain(o);  // none came: armed again
    EXPECT_EQ(w->gmk.com.collBlock.owner, o);
    EXPECT_EQ(r.x0, -48);
    EXPECT_EQ(w->direction, 0);
    // From the right, 16 px from the centre: it breaks in its next frame.
    p = ply(524, 230, 22);
    // The left edge is at 524 - 8 = 516, 16 px from the centre. That is deep enough to turn
    // direction negative, where 20 px above was not.
    hit(w, p);
    EXPECT_EQ(r.x1, 16);
    EXPECT_EQ(w->direction, -2);
    frame();
    EXPECT_TRUE(called("cue BreakWall"));
    EXPECT_TRUE(o->objFlags & GM_OBJ_DEAD || o->objFlags & GM_OBJ_KILL);
    EXPECT_TRUE(called("zone effect 11 zone 0"));
    EXPECT_EQ(pieces().size(), 12u);
    // The floor kind by height: a player above, its bottom edge.
    GM_GMK_BWALL_WORK* f = wall(272, 0, 800, 300);
    // The player's feet are 16 px below its y: 260 + 16 = 276 is 24 px above the floor piece at
    // 300, so y0 becomes -24. Direction stays positive, so it is pressed but not broken.
    p = ply(768, 260, 39);
    hit(f, p);
    EXPECT_EQ(f->direction, 3);
    EXPECT_EQ(f->gmk.com.rectTouch.y0, -24);
}

TEST_F(BWall, TheDustOfQuickBreaksLies31PxApartAndWrapsWithin48) {
    std::vector<FX32> d;
    for (int i = 0; i < 12; ++i)
        d.push_back(gmGmkBWallNextDust());
    EXPECT_EQ(d[0], 0);
    EXPECT_EQ(d[1], 31 * kPixel);
    EXPECT_EQ(d[2], 0xA000);  // 62 px wraps to 10
    for (size_t i = 1; i < d.size(); ++i) {
        EXPECT_LE(d[i], 48 * kPixel) << i;
        // A step either adds exactly 31 px or wraps to a smaller offset, so just the rising steps
        // have a fixed distance.
        if (d[i] > d[i - 1]) {
            EXPECT_EQ(d[i] - d[i - 1], 31 * kPixel) << i;
        }
    }
    // The dust of a break stands that far above the wall.
    gmGmkBWallDustOffset = 31 * kPixel;
    GM_GMK_BWALL_WORK* w = wall(134);
    // A negative direction set by hand makes the main routine break the wall without any contact.
    w->direction = -1;
    gmGmkBWallMain(&w->gmk.com.obj);
    bool found = false;
    for (GM_OBJ_WORK* o : live(5))
        found |= o->stateProc == nullptr && o->pos.y == (256 - 31) * kPixel;
    EXPECT_TRUE(found);
}

TEST_F(BWall, TheDebrisLists) {
    // The telling rows, as given.
    const GM_GMK_BWALL_DEBRIS_LIST& even = gmGmkBWallDebris[0][0];
    ASSERT_EQ(even.count, 12);
    EXPECT_EQ(even.rows[0].angle, 0xF100);
    EXPECT_EQ(even.rows[1].y, -54);
    EXPECT_EQ(even.rows[2].speed, 8);
    // The row pointers are compared, not the contents: these variants share one table, so a change
    // to its rows changes both.
    EXPECT_EQ(gmGmkBWallDebris[0][2].rows, even.rows);
    EXPECT_EQ(gmGmkBWallDebris[0][7].rows, gmGmkBWallDebris[0][6].rows);
    EXPECT_EQ(gmGmkBWallDebris[0][6].rows[1].spin, 0x7400);
    // The length depends on the zone alone: each filled list of a zone has the same count, and
    // empty slots are skipped.
    const int rows[4] = {12, 6, 12, 8};
    for (int z = 0; z < 4; ++z)
        for (int v = 0; v < 8; ++v)
            if (gmGmkBWallDebris[z][v].rows != nullptr) {
                EXPECT_EQ(gmGmkBWallDebris[z][v].count, rows[z]) << z << "," << v;
            }
    EXPECT_EQ(gmGmkBWallDebris[2][6].rows, nullptr);
    EXPECT_EQ(gmGmkBWallDebris[3][7].rows, nullptr);
    // A list left empty releases nothing.
    gsGameStatus.stageId = 8;
    GM_GMK_BWALL_WORK* w = wall(143);
    gmGmkBWallBreakPieces(&w->gmk.com.obj, 6, GM_GMK_BWALL_BLOCK, 0);
    EXPECT_TRUE(pieces().empty());
    gsGameStatus.stageId = 0;
}

TEST_F(BWall, ThePiecesFly) {
    GM_GMK_BWALL_WORK* w = wall(134);
    gmRandSeed = 0;
    gmGmkBWallBreakPieces(&w->gmk.com.obj, 0, GM_GMK_BWALL_SIDE, 0x8000);
    EXPECT_EQ(gmRandSeed, 1013904223u) << "one number for all pieces";
    std::vector<GM_OBJ_WORK*> p = pieces();
    ASSERT_EQ(p.size(), 12u);
    // Facing left mirrors the rows' x.
    EXPECT_EQ(p[0]->pos.x, (500 + 10) * kPixel);
    EXPECT_EQ(p[0]->pos.y, (256 - 50) * kPixel);
    for (GM_OBJ_WORK* o : p) {
        const auto* piece = reinterpret_cast<GM_GMK_PIECE_WORK*>(o);
        EXPECT_EQ(o->accel.y, 384);
        // The lifetime follows the starting speed, 90 for rising pieces and 120 for the others, so
        // it must be compared before a frame adds gravity to vel.y.
        EXPECT_EQ(piece->lifetime, o->vel.y < 0 ? 90 : 120);
        EXPECT_EQ(o->category, 5);
        EXPECT_EQ(o->objFlags & 0x13u, 0x13u);
    }
    frame();
    const uint16_t turned = p[0]->angle.x;
    // Either sense of turning passes: in a 16-bit angle, 0x10000 - 1024 is a turn of -1024.
    EXPECT_TRUE(turned == 1024 || turned == 0x10000 - 1024);
    // With the frame above this makes 126, more than the longest lifetime of 120.
    frames(125);
    EXPECT_TRUE(pieces().empty()) << "every piece is gone after its lifetime";
}

TEST_F(BWall, TheTypesExtras) {
    EXPECT_EQ(wall(134)->variant, 0);
    GM_GMK_BWALL_WORK* w140 = wall(140);
    EXPECT_EQ(w140->variant, 5);
    EXPECT_TRUE(w140->gmk.com.obj.model->drawFlagsA & 0x20);
    GM_GMK_BWALL_WORK* f = wall(272);
    EXPECT_EQ(f->kind, GM_GMK_BWALL_FLOOR);
    // The floor kind is the wall turned by 0xC000, which is why the flag that blocks rotation must
    // be clear.
    EXPECT_EQ(f->gmk.com.obj.angle.z, 0xC000);
    EXPECT_TRUE(f->gmk.com.collBlock.flags & 0x20);
    EXPECT_FALSE(f->gmk.com.obj.dispFlags & GM_DISP_NO_ROTATION);
    EXPECT_EQ(f->gmk.com.collBlock.width, 64);
    GM_GMK_BWALL_WORK* b = wall(143, 0x7);
    // A block keeps just bit 0 of its record's flags, so 7 becomes 1, while type 136 below keeps
    // all three bits.
    EXPECT_EQ(b->breakFlags, 1);
    EXPECT_EQ(b->gmk.com.obj.pos.z, -33 * kPixel);
    EXPECT_EQ(wall(143, 0)->gmk.com.obj.pos.z, -32 * kPixel);
    EXPECT_EQ(wall(136, 0x7)->breakFlags, 7);
    EXPECT_TRUE(wall(134)->gmk.com.eneFlag & GM_ENE_NEVER_CRUSHES);
    // The model by zone: the second zone's block is model 0, its walls 1.
    gsGameStatus.stageId = 5;
    EXPECT_EQ(wall(143)->gmk.com.obj.model->layerKey, 1u);
    EXPECT_EQ(wall(134)->gmk.com.obj.model->layerKey, 2u);
    // Only the four zones have walls.
    gsGameStatus.stageId = 17;
    EXPECT_EQ(wall(134), nullptr);
}

// Takes the player and debris helpers from the wall fixture, since objects are hit by the same
// player and throw similar pieces.
class BObj : public BWall {
protected:
    GM_GMK_BOBJ_WORK* object(int32_t x = 500, int32_t y = 256) {
        return reinterpret_cast<GM_GMK_BOBJ_WORK*>(
            gmGmkBObjCreate(record(130), x * kPixel, y * kPixel, 0));
    }
};

TEST_F(BObj, ArmedBoxes) {
    GM_GMK_BOBJ_WORK* w = object();
    const GM_ENE_COM_WORK& c = w->gmk.com;
    // The inner edges limit how far the box can be pushed in: its left side starts at -50 and may
    // shrink as far as -22.
    EXPECT_EQ(w->innerLeft, -22);
    EXPECT_EQ(w->innerRight, 18);
    EXPECT_EQ(w->innerTop, -27);
    EXPECT_EQ(c.rectDef.x0, -50);
    EXPECT_EQ(c.rectDef.y0, -55);
    EXPECT_EQ(c.rectDef.onDefend, gmGmkBObjHit);
    EXPECT_TRUE(c.rectTouch.flags & GM_RECT_ACTIVE);
    EXPECT_EQ(c.rectTouch.onDefend, nullptr);
    EXPECT_EQ(c.collBlock.height, 23);
    EXPECT_EQ(c.obj.pos.z, -kPixel);
}

TEST_F(BObj, ChargingInShrinksItThenBreaksItForAHundredPointsOnce) {
    // 39 and 31 are motions; -1 is a marker for a player in the cart with motion 0.
    for (int32_t motion : {39, 31, -1}) {
        SCOPED_TRACE(motion);
        GM_GMK_BOBJ_WORK* w = object();
        GM_MAP_EVENT_REC* r = w->gmk.com.mapRec;
        GM_PLY_WORK* p = ply(452, 240, motion < 0 ? 0 : motion);
        if (motion < 0)
            p->plyFlags = GM_PLY_FLAG_IN_CART;
        p->score = 0;
        p->obj.vel.x = 4 * kPixel;
        gmkCalls.calls.clear();
        gmPlyReactLog = GM_PLY_REACT_LOG{};
        int32_t shrunk = -50;
        for (int i = 0; i < 20 && !called("cue BreakOBJ"); ++i) {
            frame();
            if (!called("cue BreakOBJ")) {
                // While the player pushes in, the edge may move inwards or stay, but not go back
                // out or pass the inner edge. The frame of the break is left out of this check.
                EXPECT_GE(w->gmk.com.rectDef.x0, shrunk);
                EXPECT_LE(w->gmk.com.rectDef.x0, w->innerLeft);
                shrunk = w->gmk.com.rectDef.x0;
            }
        }
        ASSERT_TRUE(called("cue BreakOBJ"));
        EXPECT_GT(shrunk, -50) << "it shrank before it broke";
        EXPECT_TRUE(called("zone effect 2 zone 0"));
        EXPECT_EQ(pieces().size(), 6u);
        // The extra frames would show a second hit by the same player, which would raise the score
        // to 200 and log another rebound.
        frames(5);
        EXPECT_EQ(p->score, 100);
        EXPECT_EQ(reactions("gmPlyReboundFromHit"), 1);
        EXPECT_TRUE(called("effect 60")) << "the pop-up's 1";
        // Destroyed for good: its record stays spent.
        EXPECT_EQ(r->x, 0xFF);
        // Gives the pop-up, which lives 45 frames, and the debris time to go, because the next
        // round again expects exactly six pieces.
        frames(70);
        p->obj.vel.x = 0;
    }
}

TEST_F(BObj, AWalkDoesNotBreakItAndBackingOffRearms) {
    GM_GMK_BOBJ_WORK* w = object();
    GM_PLY_WORK* p = ply(460, 240, 21);
    // Motion 21 breaks a wall in the table above, but here it leaves the object's box at its full
    // -50.
    frames(3);
    EXPECT_EQ(w->gmk.com.rectDef.x0, -50);
    p->motionId = 39;
    frame();
    EXPECT_GT(w->gmk.com.rectDef.x0, -50);
    EXPECT_EQ(w->touchedSince, 1);
    p->obj.pos.x = 300 * kPixel;
    // The player is now far outside the box, and within two frames the contact mark is cleared and
    // the full box is back.
    frames(2);
    EXPECT_EQ(w->gmk.com.rectDef.x0, -50);
    EXPECT_EQ(w->touchedSince, 0);
    EXPECT_FALSE(called("cue BreakOBJ"));
}

TEST_F(BObj, ZoneRowsAndBreakEffects) {
    EXPECT_EQ(gmGmkBObjZoneRow(0), 0);
    EXPECT_EQ(gmGmkBObjZoneRow(2), 2);
    EXPECT_EQ(gmGmkBObjZoneRow(3), 0) << "the fourth zone loads the first zone's set";
    EXPECT_EQ(gmGmkBObjZoneRow(4), -1);
    gsGameStatus.stageId = 13;
    GM_GMK_BOBJ_WORK* z3 = object();
    ASSERT_NE(z3, nullptr);
    EXPECT_EQ(z3->zone, 0);
    EXPECT_EQ(z3->gmk.com.collBlock.height, 23);
    gsGameStatus.stageId = 18;
    EXPECT_EQ(object(), nullptr);

    struct Case {
        uint16_t stage;
        uint16_t water;
        const char* effect;
    };
    // A smaller water level is higher on the screen. In the third zone the inner top is at 256 -
    // 42 = 214: water at 214 does not cover it and gives effect 23, while 213 does and gives 22.
    const Case cases[] = {
        {2, 0xFFFF, "zone effect 3 zone 0"},  {5, 0xFFFF, "zone effect 6 zone 1"},
        {9, 0xFFFF, "zone effect 23 zone 2"}, {9, 214, "zone effect 23 zone 2"},
        {9, 213, "zone effect 22 zone 2"},  // above its inner top, 256 - 42
    };
    for (const Case& c : cases) {
        gsGameStatus.stageId = c.stage;
        gmMainWork.waterLevel = c.water;
        GM_GMK_BOBJ_WORK* w = object();
        ASSERT_NE(w, nullptr);
        // The player stands at the object's own x, already past the inner edges, so a single
        // contact breaks it without the gradual shrinking.
        GM_PLY_WORK* p = ply(500, 240, 39);
        gmkCalls.calls.clear();
        gmGmkBObjHit(&w->gmk.com.rectDef, &p->rects[0]);
        EXPECT_TRUE(called(c.effect)) << c.stage << " water " << c.water;
    }
}

}  // namespace
