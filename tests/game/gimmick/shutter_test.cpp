// The arena shutters: the zones that have them, lowering and raising once,
// the watch of a hidden one, the push out of a rising one, the final
// zone's dust and second model.
#include <string>

#include "tests/game/gimmick/gimmick_harness.h"

namespace {

// Positions carry 12 fraction bits, so 4096 is one pixel and the smallest possible movement is
// 1/4096 px.
constexpr FX32 kPx = 4096;

// The fixture sets a stage that has shutters and a map whose middle lies between the two places
// the tests use, x 300 and x 700. Tests then call the lower and raise functions by hand or let
// frames run, and read the result from the object, the call log and the player reaction log.
class Shutter : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        gsGameStatus.stageId = 7;
        gmMainWork.mapColl.left = 0;
        gmMainWork.mapColl.right = 1001;  // the middle: 500 px
    }
    // The cast relies on the object work being the first member of the shutter work. A declined
    // creation stays null through it, so callers can assert on the result.
    GM_GMK_SHUTTER_WORK* make(uint16_t type, int32_t x = 300, int32_t y = 200) {
        return reinterpret_cast<GM_GMK_SHUTTER_WORK*>(
            gmGmkShutterCreate(record(type), x * kPx, y * kPx, 0));
    }
    // Counts exact matches over the whole log of the test, so an effect started twice shows up as
    // 2 even if both starts fall in one frame.
    int effects(const std::string& what) const {
        int n = 0;
        for (const std::string& c : gmkCalls.calls)
            n += c == what;
        return n;
    }
};

// Stages 7 and 8 pin the upper edge of the second zone: the last one that has shutters and the
// first after it that has none.
TEST_F(Shutter, OnlyTheSecondAndFinalZonesHaveThem) {
    const struct {
        uint16_t stage;
        bool made;
    } cases[] = {{0, false}, {4, true}, {7, true}, {8, false}, {12, false}, {16, true}, {20, true}};
    for (const auto& c : cases) {
        gsGameStatus.stageId = c.stage;
        // Each case needs a new record, because the creator writes 0xFF into x even when it
        // returns null.
        GM_MAP_EVENT_REC* r = record(261);
        GM_OBJ_WORK* obj = gmGmkShutterCreate(r, 300 * kPx, 200 * kPx, 0);
        EXPECT_EQ(obj != nullptr, c.made) << "stage " << c.stage;
        EXPECT_EQ(r->x, 0xFF) << "the record is spent either way, stage " << c.stage;
        if (obj != nullptr)
            obj->objFlags |= GM_OBJ_DEAD;
    }
}

TEST_F(Shutter, AStandingOneSinksOnceAndHides) {
    GM_GMK_SHUTTER_WORK* w = make(261);
    ASSERT_NE(w, nullptr);
    GM_OBJ_WORK& o = w->gmk.com.obj;
    const GM_OBJ_COLL_BLOCK& b = w->gmk.com.collBlock;
    EXPECT_EQ(b.owner, &o);
    EXPECT_EQ(b.left, -32);
    EXPECT_EQ(b.top, -32);
    EXPECT_EQ(b.width, 64);
    EXPECT_EQ(b.height, 64);
    EXPECT_TRUE(w->gmk.com.eneFlag & GM_ENE_NEVER_CRUSHES);
    EXPECT_TRUE(o.objFlags & GM_OBJ_NO_RANGE_CHECK);
    EXPECT_EQ(o.pos.z, -160 * kPx);
    EXPECT_FALSE(o.dispFlags & GM_DISP_HIDDEN);
    gmGmkShutterRaise(&o);  // already above its target: nothing
    EXPECT_EQ(o.stateProc, nullptr);
    gmGmkShutterLower(&o);
    gmGmkShutterLower(&o);  // the second call starts nothing new
    int n = 0;
    // The cap of 40 turns a shutter that never arrives into a failed count instead of an endless
    // loop. At 4 px a frame, the 64 px from y 200 to y 264 take 16 frames, and the 17th clears the
    // state.
    while (o.stateProc != nullptr && n < 40) {
        frame();
        ++n;
    }
    EXPECT_EQ(n, 17);  // 16 steps of 4 px, then the arrival
    EXPECT_EQ(o.pos.y, 264 * kPx);
    EXPECT_EQ(o.vel.y, 0);
    EXPECT_TRUE(o.dispFlags & GM_DISP_HIDDEN);
    EXPECT_EQ(o.postProc, nullptr);
    EXPECT_EQ(effects("effect 47"), 0);  // dust only in the final zone
    // A shutter moves once in its life. After the arrival both calls must leave the state empty,
    // and the three frames confirm that y stays at 264.
    gmGmkShutterLower(&o);
    gmGmkShutterRaise(&o);
    EXPECT_EQ(o.stateProc, nullptr);
    frames(3);
    EXPECT_EQ(o.pos.y, 264 * kPx);
}

TEST_F(Shutter, AHiddenOneRisesOnceThePlayerIsSixtyFourPixelsPast) {
    GM_PLY_WORK* p = makeTestPlayer(363, 180);
    // The shutter stands at 300 px, so the trigger lies at 364 px, or 1490944 units. This puts the
    // player at 1490943, the last position that must not start the rise.
    p->obj.pos.x += 4095;
    GM_GMK_SHUTTER_WORK* w = make(262);
    ASSERT_NE(w, nullptr);
    GM_OBJ_WORK& o = w->gmk.com.obj;
    EXPECT_TRUE(o.dispFlags & GM_DISP_HIDDEN);
    frames(3);
    EXPECT_EQ(o.vel.y, 0);  // a step short of 64 px past
    p->obj.pos.x += 1;
    frame();
    EXPECT_FALSE(o.dispFlags & GM_DISP_HIDDEN);
    EXPECT_EQ(o.vel.y, -0x4000);
    // Rising 64 px at 4 px a frame takes 16 steps, so 20 frames leave room for the arrival. The
    // player, 64 px to the side, must get no reaction.
    frames(20);
    EXPECT_EQ(o.pos.y, 136 * kPx);
    EXPECT_EQ(o.stateProc, nullptr);
    EXPECT_EQ(gmPlyReactLog.count, 0);
}

// The cases bound the area a rising shutter clears: 10 px to the side counts and 32 px does not,
// level with its centre counts and 1 px lower does not. The direction comes from the side of the
// map's middle, not from the side of the shutter the player is on: at 300 both a player at 310 and
// one at 290 go right.
TEST_F(Shutter, APlayerWhereItRisesIsSentTowardTheMiddle) {
    const struct {
        const char* what;
        int32_t shutterX, playerX, playerY;
        bool onGround;
        FX32 push;        // on the ground
        int32_t launchX;  // in the air
    } cases[] = {
        {"on the ground left of the middle", 300, 310, 200, true, 0x4000, 0},
        {"on the ground right of the middle", 700, 690, 180, true, -0x4000, 0},
        {"in the air left of the middle", 300, 290, 150, false, 0, 4096},
        {"in the air right of the middle", 700, 710, 150, false, 0, -4096},
        {"beside it", 300, 332, 200, true, 0, 0},
        {"below it", 300, 300, 201, true, 0, 0},
    };
    for (const auto& c : cases) {
        gmPlyReactLog = GM_PLY_REACT_LOG{};
        GM_PLY_WORK* p = makeTestPlayer(c.playerX, c.playerY);
        if (c.onGround)
            p->obj.moveFlags |= GM_MOVE_ON_GROUND;
        GM_GMK_SHUTTER_WORK* w = make(262, c.shutterX, 200);
        ASSERT_NE(w, nullptr);
        GM_OBJ_WORK& o = w->gmk.com.obj;
        gmGmkShutterRaise(&o);
        // Running the state procedure directly gives exactly one step, so the push can be read
        // before a whole frame has a chance to use it up.
        o.stateProc(&o);
        EXPECT_EQ(p->obj.push.x, c.push) << c.what;
        // An airborne player is launched first and switched to the jump state second, and the log
        // checks that order. A player on the ground only gets a push value, which leaves the
        // reaction log empty.
        if (c.launchX != 0) {
            ASSERT_EQ(gmPlyReactLog.count, 2) << c.what;
            EXPECT_STREQ(gmPlyReactLog.calls[0].name, "gmPlyLaunch");
            EXPECT_EQ(gmPlyReactLog.calls[0].args[0], c.launchX) << c.what;
            EXPECT_EQ(gmPlyReactLog.calls[0].args[1], 0);
            EXPECT_EQ(gmPlyReactLog.calls[0].args[2], 1);
            EXPECT_STREQ(gmPlyReactLog.calls[1].name, "gmPlyChangeState");
            EXPECT_EQ(gmPlyReactLog.calls[1].args[0], GM_PLY_ST_JUMP);
        } else {
            EXPECT_EQ(gmPlyReactLog.count, 0) << c.what;
        }
        o.objFlags |= GM_OBJ_DEAD;
        p->obj.objFlags |= GM_OBJ_DEAD;
        // Both objects are flagged dead and need frames to be removed, or they would still be
        // present in the next case.
        frames(2);
    }
}

TEST_F(Shutter, TheFinalZoneRaisesDustAndDrawsItsSecondModel) {
    gsGameStatus.stageId = 20;
    GM_GMK_SHUTTER_WORK* w = make(261);
    ASSERT_NE(w, nullptr);
    GM_OBJ_WORK& o = w->gmk.com.obj;
    EXPECT_EQ(w->second.layerKey, 3u);     // model 2 of the set
    EXPECT_EQ(w->second.motion, nullptr);  // no material archive: it stands still
    EXPECT_NE(o.drawProc, nullptr);
    gmGmkShutterLower(&o);
    gmGmkShutterLower(&o);
    // Two calls to lower give one dust effect, so the second call is refused while the first move
    // is under way.
    EXPECT_EQ(effects("effect 47"), 1);
    ASSERT_NE(w->dust, nullptr);
    // The dust starts 16 px left of the shutter and 32 px below its centre, at its bottom edge.
    EXPECT_EQ(w->dust->pos.x, 284 * kPx);
    EXPECT_EQ(w->dust->pos.y, 232 * kPx);
    EXPECT_EQ(w->dust->pos.z, 96 * kPx);
    frames(20);
    EXPECT_EQ(w->dust, nullptr);  // stopped and forgotten on arrival
    EXPECT_EQ(o.pos.y, 264 * kPx);
}

}  // namespace
