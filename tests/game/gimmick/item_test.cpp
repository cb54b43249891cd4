// Item boxes: the content table, a break traced frame by frame, who breaks
// a box from where, the bump hop, the broken shell and a breaker that is
// gone before the reward.
#include "tests/game/gimmick/gimmick_harness.h"

namespace {

// Runs boxes through the object system's frames, with scripts that force the player's place and
// speed so that contacts come out the same each time. A break shows first in the last byte of the
// box's map record; the box reads that byte, turns into a shell, makes the icon and pays the
// breaker after a delay. Tests can therefore break a box by a contact or by writing the byte.
// Scripts hold raw object pointers and must be cleared before those objects are killed.
class ItemBox : public GimmickHarness {
protected:
    // A box standing on the floor at x = 200.
    GM_GMK_ITEM_WORK* make(GM_MAP_EVENT_REC* r) {
        return reinterpret_cast<GM_GMK_ITEM_WORK*>(
            gmGmkItemCreate(r, 200 * kPixel, 256 * kPixel, 0));
    }
    // The player placed and moving by (vx, vy) this frame.
    void hold(GM_PLY_WORK* p, int32_t x, int32_t y, FX32 vx, FX32 vy) {
        // The numbers are captured by value because the script runs in later frames, after hold()
        // has returned. The player therefore stays put against rebounds and gravity until scripts_
        // is cleared.
        script([p, x, y, vx, vy](int) {
            p->obj.pos.x = x * kPixel;
            p->obj.pos.y = y * kPixel;
            p->obj.vel.x = vx;
            p->obj.vel.y = vy;
        });
    }
    // Other objects of class 5 can be live too, so the icon is taken to be the first one with a
    // stateProc. Null before the break and again once the icon has ended.
    GM_OBJ_WORK* icon() {
        for (GM_OBJ_WORK* o : live(5))
            if (o->stateProc != nullptr)
                return o;
        return nullptr;
    }
};

TEST_F(ItemBox, TheContentTable) {
    struct Case {
        uint16_t type;
        bool super;
        int32_t mode;
        int32_t content;
    };
    // The two swaps do not chain: a super player's 64 becomes a life and stays one in mode 1,
    // although a box of type 67 gives rings there. An unknown type such as 68 gives 0.
    const Case cases[] = {
        {63, false, 0, GM_GMK_ITEM_SPEED_UP},
        {64, false, 0, GM_GMK_ITEM_INVINCIBLE},
        {65, false, 0, GM_GMK_ITEM_RINGS},
        {66, false, 0, GM_GMK_ITEM_SHIELD},
        {67, false, 0, GM_GMK_ITEM_LIFE},
        {64, true, 0, GM_GMK_ITEM_LIFE},
        {67, false, 1, GM_GMK_ITEM_RINGS},
        {64, true, 1, GM_GMK_ITEM_LIFE},
        {67, true, 1, GM_GMK_ITEM_RINGS},
        {63, true, 1, GM_GMK_ITEM_SPEED_UP},
        {68, false, 0, 0},
    };
    GM_PLY_WORK* player = makeTestPlayer(0, 0);
    for (const Case& c : cases) {
        player->plyFlags = c.super ? uint32_t{GM_PLY_FLAG_SUPER} : 0u;
        gsGameStatus.playMode = c.mode;
        EXPECT_EQ(gmGmkItemContentFor(c.type), c.content)
            << c.type << (c.super ? " super" : "") << " mode " << c.mode;
    }
    // With no player there is nobody to be super, so the type comes back as it was.
    gmMainWork.player = nullptr;
    EXPECT_EQ(gmGmkItemContentType(64), 64u);
}

TEST_F(ItemBox, ABreakFromAboveTracedFrameByFrame) {
    struct Case {
        uint16_t type;
        const char* reward;
        int32_t rewardFrame;  // frames after the break frame
    };
    // The rewards differ in delay: invincibility and the life come 2 frames after the break, the
    // others after 61.
    const Case cases[] = {
        {64, "gmPlyGiveInvincibility", 2}, {67, "gmPlyAddLife", 2},       {65, "gmPlyAddRings", 61},
        {66, "gmPlyGiveShield", 61},       {63, "gmPlyStartSpeedUp", 61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Both logs start empty in each round, or the calls of an earlier row would satisfy this
        // row's checks.
        gmPlyReactLog = GM_PLY_REACT_LOG{};
        gmkCalls.calls.clear();
        GM_MAP_EVENT_REC* r = record(c.type);
        GM_GMK_ITEM_WORK* box = make(r);
        ASSERT_NE(box, nullptr);
        GM_OBJ_WORK& o = box->gmk.com.obj;
        EXPECT_TRUE(called("effect 43"));
        ASSERT_NE(box->sparkle, nullptr);
        GM_OBJ_WORK* sparkle = box->sparkle;
        GM_PLY_WORK* player = makeTestPlayer(200, 208);
        scripts_.clear();
        // Placed 48 px above the box's origin and moving down 2 px a frame, which counts as a
        // landing.
        hold(player, 200, 208, 0, 2 * kPixel);
        frame();  // registered
        frame();  // the landing breaks it
        EXPECT_EQ(gmEvtRecLastByte(r), 1);
        EXPECT_EQ(reactions("gmPlyReboundFromHit"), 1);
        EXPECT_TRUE(called("cue Enemy"));
        // The breaker is remembered for the later reward, and the box stops being solid in the
        // same frame.
        EXPECT_EQ(box->gmk.com.attachObj, &player->obj);
        EXPECT_EQ(box->gmk.com.collBlock.owner, nullptr);
        scripts_.clear();
        // The player is moved well away, so what follows comes from the box's own steps and not
        // from another contact.
        hold(player, 400, 100, 0, 0);
        frame();                                 // the box turns broken and shows its content
        EXPECT_EQ(box->gmk.model.layerKey, 2u);  // model 1
        EXPECT_TRUE(called("effect 42"));
        EXPECT_TRUE(sparkle->objFlags & (GM_OBJ_KILL | GM_OBJ_DEAD));
        EXPECT_EQ(box->sparkle, nullptr);
        EXPECT_TRUE(o.objFlags & GM_OBJ_NO_RANGE_CHECK);
        GM_OBJ_WORK* ic = icon();
        ASSERT_NE(ic, nullptr);
        EXPECT_EQ(ic->work0, o.work0);
        // Made at 21 px above the box; its first step ran in the same frame.
        EXPECT_NEAR(ic->pos.y, (256 - 21) * kPixel - 10240, 2 * kPixel);
        // The frame above was the first after the break. For a delay of 61 this loop runs frames 2
        // to 60 and the single frame below is the 61st; for a delay of 2 it runs none.
        for (int f = 2; f < c.rewardFrame; ++f)
            frame();
        EXPECT_EQ(reactions(c.reward), 0);
        frame();
        EXPECT_EQ(reactions(c.reward), 1);
        EXPECT_EQ(c.type == 67, called("1up jingle"));
        // The flag set at the break is dropped with the payment, as is the pointer to the breaker.
        EXPECT_FALSE(o.objFlags & GM_OBJ_NO_RANGE_CHECK);
        EXPECT_EQ(box->gmk.com.attachObj, nullptr);
        // Touching the shell again gives nothing more.
        scripts_.clear();
        hold(player, 200, 208, 0, 2 * kPixel);
        frames(3);
        EXPECT_EQ(reactions("gmPlyReboundFromHit"), 1);
        scripts_.clear();
        objKillAll();
        frames(4);
        // The next row needs a fresh object system, so the stage flags and the two hooks are set
        // again after the init; without the hooks no hit rectangles would be registered and no
        // collision step run.
        objSystemInit(215, 383, 720.0f, 720.0f);
        gmObjSys.flags = GM_SYS_FLAGS_STAGE & ~GM_SYS_RANGE_CHECK;
        gmObjSys.hookAfterHit = gmObjRegisterHitRects;
        gmObjSys.hookCollide = [](GM_OBJ_WORK* obj) { objCollideStep(obj); };
        scripts_.clear();
    }
}

TEST_F(ItemBox, TheIconRisesSlowsStopsAndLivesThirtyFrames) {
    GM_GMK_ITEM_WORK* box = make(record(65));
    ASSERT_NE(box, nullptr);
    // Writing the byte breaks the box without a player, so no contact has to be staged.
    gmEvtRecSetLastByte(box->gmk.com.mapRec, 1);
    frame();
    GM_OBJ_WORK* ic = icon();
    ASSERT_NE(ic, nullptr);
    EXPECT_EQ(ic->scale.x, 6144);
    EXPECT_EQ(ic->pos.z, -126 * kPixel);
    FX32 last = ic->pos.y;
    int rising = 0;
    // The limit of 100 ends the test with a failed count instead of a hang if the icon never
    // stops.
    while (!(ic->moveFlags & GM_MOVE_NO_POST) && rising < 100) {
        frame();
        EXPECT_LE(ic->pos.y, last);
        last = ic->pos.y;
        ++rising;
    }
    // 2.5 px is 10240 units and the loss is 320 a frame, so the speed is used up after 10240 / 320
    // = 32 steps. One is added because the first step ran in the frame that made the icon.
    EXPECT_EQ(rising + 1, 32);  // 2.5 px a frame less 0.078 each frame
    // Still there 29 frames after the stop and gone by the 31st.
    frames(29);
    EXPECT_NE(icon(), nullptr);
    frames(2);
    EXPECT_EQ(icon(), nullptr);
}

TEST_F(ItemBox, WhoBreaksItFromWhere) {
    struct Case {
        const char* what;
        int32_t x, y;  // the player's place
        FX32 vx, vy;
        int32_t state;
        bool riding;
        bool breaks;
    };
    // The box is at (200, 256). The rows come in near pairs: the side hits differ only in walking
    // or rolling, and the two jumps at y = 200 only in the sign of vy. The last row is the falling
    // jump moved 35 px aside, where it misses.
    const Case cases[] = {
        {"running into its side", 170, 240, 4 * kPixel, 0, GM_PLY_ST_WALK, false, false},
        {"rolling into its side", 170, 240, 4 * kPixel, 0, GM_PLY_ST_ROLL, false, true},
        {"homing in from below", 200, 260, 0, -4 * kPixel, GM_PLY_ST_HOMING, false, true},
        {"standing on it", 200, 208, 0, kPixel, GM_PLY_ST_STAND, true, false},
        {"rising from it", 200, 200, 0, -4 * kPixel, GM_PLY_ST_JUMP, false, false},
        {"coming down after leaving it", 200, 200, 0, 4 * kPixel, GM_PLY_ST_JUMP, false, true},
        {"coming down beside it", 235, 200, 0, 4 * kPixel, GM_PLY_ST_JUMP, false, false},
    };
    for (const Case& c : cases) {
        GM_MAP_EVENT_REC* r = record(65);
        GM_GMK_ITEM_WORK* box = make(r);
        ASSERT_NE(box, nullptr);
        GM_PLY_WORK* player = makeTestPlayer(c.x, c.y);
        player->stateId = c.state;
        scripts_.clear();
        hold(player, c.x, c.y, c.vx, c.vy);
        GM_OBJ_WORK* boxObj = &box->gmk.com.obj;
        // Set by a script like the position, so that the ride is in place again when the box looks
        // at it.
        if (c.riding)
            script([player, boxObj](int) { player->obj.rideObj = boxObj; });
        // A landing breaks the box on the second frame, so three are enough for a break to show.
        frames(3);
        EXPECT_EQ(gmEvtRecLastByte(r) != 0, c.breaks) << c.what;
        scripts_.clear();
        objKillAll();
        frames(4);
        objSystemInit(215, 383, 720.0f, 720.0f);
        gmObjSys.flags = GM_SYS_FLAGS_STAGE & ~GM_SYS_RANGE_CHECK;
        gmObjSys.hookAfterHit = gmObjRegisterHitRects;
        gmObjSys.hookCollide = [](GM_OBJ_WORK* obj) { objCollideStep(obj); };
    }
}

TEST_F(ItemBox, ABumpFromBelowHopsItAndItLandsAgain) {
    GM_MAP_EVENT_REC* r = record(66);
    GM_GMK_ITEM_WORK* box = make(r);
    ASSERT_NE(box, nullptr);
    GM_OBJ_WORK& o = box->gmk.com.obj;
    // The player is 16 px below the box's origin with the box as rideObj, which the box takes as a
    // bump from below and not as a ride.
    GM_PLY_WORK* player = makeTestPlayer(200, 272);
    hold(player, 200, 272, 0, 0);
    script([player, &o](int) { player->obj.rideObj = &o; });
    frames(2);
    EXPECT_TRUE(o.objFlags & GM_OBJ_NO_HIT_RECTS);
    EXPECT_TRUE(o.moveFlags & GM_MOVE_GRAVITY);
    EXPECT_EQ(o.vel.y, -2 * kPixel);
    // Drops the ride script as well, which would otherwise go on bumping the box.
    scripts_.clear();
    hold(player, 400, 100, 0, 0);
    frame();
    EXPECT_LT(o.pos.y, 256 * kPixel);
    int air = 0;
    // Gravity is on only during the hop, so its flag tells when the box has landed. The checks
    // after the loop rule out both a box that never lands and one that lands at once.
    while ((o.moveFlags & GM_MOVE_GRAVITY) && air < 60) {
        frame();
        ++air;
    }
    EXPECT_LT(air, 60);
    EXPECT_GT(air, 2);
    EXPECT_NEAR(o.pos.y, 256 * kPixel, 2 * kPixel);
    EXPECT_FALSE(o.objFlags & GM_OBJ_NO_HIT_RECTS);
    EXPECT_EQ(o.vel.y, 0);
    EXPECT_EQ(gmEvtRecLastByte(r), 0);
}

TEST_F(ItemBox, ABrokenBoxRespawnsAsAShellWithoutContactAndAFloatingOneFloats) {
    GM_MAP_EVENT_REC* r = record(65);
    // Set before the box is created, so creation itself has to choose the shell.
    gmEvtRecSetLastByte(r, 1);
    GM_GMK_ITEM_WORK* shell = make(r);
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->gmk.model.layerKey, 2u);
    EXPECT_TRUE(shell->gmk.com.obj.objFlags & GM_OBJ_NO_HIT_RECTS);
    EXPECT_EQ(shell->gmk.com.collBlock.owner, nullptr);
    EXPECT_EQ(shell->sparkle, nullptr);
    GM_PLY_WORK* player = makeTestPlayer(200, 208);
    hold(player, 200, 208, 0, 2 * kPixel);
    frames(3);
    // The same fall that breaks a whole box leaves the reaction log empty here.
    EXPECT_EQ(gmPlyReactLog.count, 0);

    // The record's 0x1 makes the box float. Its touch rectangle is off, but the defending one
    // stays active.
    GM_GMK_ITEM_WORK* floating = make(record(63, 0x1));
    ASSERT_NE(floating, nullptr);
    const GM_OBJ_WORK& f = floating->gmk.com.obj;
    EXPECT_EQ(f.moveFlags & 0x2100u, 0x2100u);
    EXPECT_FALSE(floating->gmk.com.rectTouch.flags & GM_RECT_ACTIVE);
    EXPECT_TRUE(floating->gmk.com.rectDef.flags & GM_RECT_ACTIVE);
}

TEST_F(ItemBox, ABreakerGoneBeforeTheRewardGetsNothing) {
    GM_MAP_EVENT_REC* r = record(65);
    GM_GMK_ITEM_WORK* box = make(r);
    ASSERT_NE(box, nullptr);
    GM_PLY_WORK* player = makeTestPlayer(200, 208);
    hold(player, 200, 208, 0, 2 * kPixel);
    frames(2);
    ASSERT_EQ(box->gmk.com.attachObj, &player->obj);
    // Cleared before the player is marked dead, since the script would go on writing through its
    // pointer.
    scripts_.clear();
    player->obj.objFlags |= GM_OBJ_DEAD;
    gmMainWork.player = nullptr;
    // One frame more than the 61 that rings take, so the moment of payment has passed.
    frames(62);
    EXPECT_EQ(reactions("gmPlyAddRings"), 0);
    EXPECT_EQ(box->gmk.com.attachObj, nullptr);
    EXPECT_FALSE(box->gmk.com.obj.objFlags & GM_OBJ_NO_RANGE_CHECK);
}

TEST_F(ItemBox, TheBreakingEffectByStageAndWater) {
    struct Case {
        uint16_t stage;
        uint16_t waterLevel;  // pixels
        const char* effect;
    };
    // The box is at y = 256 and y grows downwards. A water level of 207 is 49 px above it and
    // gives the water effect; 208 is exactly 48 and does not. In stage 12 even a level of 100
    // changes nothing.
    const Case cases[] = {
        {2, 0xFFFF, "zone effect 1 zone 0"},
        {0, 0xFFFF, "effect 42"},
        {8, 0xFFFF, "effect 42"},           // the water zone without water
        {8, 207, "zone effect 20 zone 2"},  // more than 48 px above the box
        {8, 208, "effect 42"},
        {12, 100, "effect 42"},
    };
    for (const Case& c : cases) {
        gsGameStatus.stageId = c.stage;
        gmMainWork.waterLevel = c.waterLevel;
        // Cleared before each box, as several rows expect the same effect.
        gmkCalls.calls.clear();
        GM_GMK_ITEM_WORK* box = make(record(65));
        ASSERT_NE(box, nullptr);
        gmEvtRecSetLastByte(box->gmk.com.mapRec, 1);
        frame();
        EXPECT_TRUE(called(c.effect)) << c.stage << " " << c.waterLevel;
        box->gmk.com.obj.objFlags |= GM_OBJ_DEAD;
        frames(2);
    }
}

TEST_F(ItemBox, TheBoxsReleaseEndsItsSparkle) {
    GM_GMK_ITEM_WORK* box = make(record(63));
    ASSERT_NE(box, nullptr);
    // Read while the box still exists. The box is never broken here, so the end of the sparkle can
    // only come from the box going.
    GM_OBJ_WORK* sparkle = box->sparkle;
    ASSERT_NE(sparkle, nullptr);
    frame();
    box->gmk.com.obj.objFlags |= GM_OBJ_DEAD;
    frame();
    EXPECT_TRUE(sparkle->objFlags & (GM_OBJ_KILL | GM_OBJ_DEAD));
    frames(3);
    EXPECT_TRUE(live(5).empty());
}

}  // namespace
