// The start position and the checkpoints: the restart words, the starts of
// a stage range, the crossing test, lighting of overtaken checkpoints and time attack.
#include "tests/game/gimmick/gimmick_harness.h"

namespace {

// The fixture makes numbered checkpoints with the post at x = 200 unless told otherwise; byte 0 of
// the record carries the number.
class Checkpoint : public GimmickHarness {
protected:
    GM_GMK_P_MARKER_WORK* make(uint8_t number, int32_t x = 200) {
        return reinterpret_cast<GM_GMK_P_MARKER_WORK*>(
            gmGmkPMarkerCreate(record(129, 0, number), x * kPixel, 255 * kPixel, 0));
    }
};

TEST_F(Checkpoint, TheStartPositionWritesTheStartWordsUnlessRestartingAtACheckpoint) {
    GM_MAP_EVENT_REC* r = record(80);
    // The call returns null even when it succeeds, because the start position makes no object. Its
    // work is done on the restart words, the camera and the record. The height comes out as
    // 0x8000, and the words store it one pixel higher.
    EXPECT_EQ(gmGmkStartPosCreate(r, 80 * kPixel, 0x8000 * kPixel / 4096, 0), nullptr);
    EXPECT_EQ(r->x, 0xFF);
    EXPECT_EQ(gmMainWork.checkpointX, 80 * kPixel);
    EXPECT_EQ(gmMainWork.checkpointY, 0x8000 - kPixel);
    EXPECT_TRUE(called("camera warp " + std::to_string(80 * kPixel) + "," +
                       std::to_string(0x8000 - kPixel) + ",0"));
    EXPECT_TRUE(live(3).empty());

    // A restart keeps the checkpoint's words.
    gmkCalls.calls.clear();
    gsGameStatus.statusFlag |= GS_STATUS_CHECKPOINT_RESTART;
    gmMainWork.checkpointX = 500 * kPixel;
    gmMainWork.checkpointY = 100 * kPixel;
    EXPECT_EQ(gmGmkStartPosCreate(record(80), 80 * kPixel, 0x8000, 0), nullptr);
    EXPECT_EQ(gmMainWork.checkpointX, 500 * kPixel);
    EXPECT_EQ(gmMainWork.checkpointY, 100 * kPixel);
    // The camera goes to the kept words at (500, 100), not to the start at 80.
    EXPECT_TRUE(called("camera warp " + std::to_string(500 * kPixel) + "," +
                       std::to_string(100 * kPixel) + ",0"));
}

// A map several stages share holds a start per stage range (bytes 0 and
// 1, both 0 for every stage); another range's start is marked spawned and
// leaves the start words and the camera alone.
TEST_F(Checkpoint, AStartServesOnlyTheStagesItsBytesName) {
    struct Case {
        uint8_t first, last;
        uint16_t stage;
        bool serves;
    };
    // The range includes both ends: 17-20 serves stages 17 and 20 but neither 16 nor 21. The pair
    // 0, 0 is the exception that serves each stage tried.
    const Case cases[] = {{0, 0, 0, true},     {0, 0, 20, true},    {16, 16, 16, true},
                          {16, 16, 20, false}, {17, 20, 16, false}, {17, 20, 17, true},
                          {17, 20, 20, true},  {17, 20, 21, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "-" + std::to_string(c.last) + " in stage " +
                     std::to_string(c.stage));
        gmkCalls.calls.clear();
        gsGameStatus.stageId = c.stage;
        // 7 px matches no start in the table, so words left alone can be told from words written
        // again.
        gmMainWork.checkpointX = gmMainWork.checkpointY = 7 * kPixel;
        GM_MAP_EVENT_REC* r = record(80);
        r->param[0] = c.first;
        r->param[1] = c.last;
        EXPECT_EQ(c.serves, gmGmkStartPosServes(r, c.stage) != 0);
        EXPECT_EQ(gmGmkStartPosCreate(r, 80 * kPixel, 100 * kPixel, 0), nullptr);
        // The record is marked in both cases, so a start for another range is not tried again.
        EXPECT_EQ(r->x, 0xFF);
        EXPECT_EQ(gmMainWork.checkpointX, (c.serves ? 80 : 7) * kPixel);
        // The height is stored one pixel up, 100 - 1 = 99. A start that does not serve must leave
        // this call out of the log.
        EXPECT_EQ(c.serves, called("camera warp " + std::to_string(80 * kPixel) + "," +
                                   std::to_string(99 * kPixel) + ",0"));
    }
    gsGameStatus.stageId = 0;
}

TEST_F(Checkpoint, TheCrossingTest) {
    // The player's x on successive frames of contact; whether it passes.
    struct Case {
        const char* what;
        std::vector<int32_t> xs;
        bool passes;
    };
    // The post is at 200. A pass is either a position within 4 px of it or two successive contact
    // frames on opposite sides. In the fifth case the frame at 400 breaks the contact, so 195 is
    // forgotten and 205 alone is 5 px away.
    const Case cases[] = {
        {"crossing at 10 px a frame", {195, 205}, true},
        {"4 px before the post", {196}, true},
        {"4 px after the post", {204}, true},
        {"5 px before the post", {195}, false},
        {"5 px before, then 5 px after a frame away", {195, 400, 205}, false},
        {"backwards across it", {205, 195}, true},
    };
    for (const Case& c : cases) {
        // The number reached outlives the objects. Left at 1, it would count the next case's
        // checkpoint as already passed.
        gmMainWork.checkpointNo = 0;
        GM_PLY_WORK* player = makeTestPlayer(c.xs[0], 240);
        GM_GMK_P_MARKER_WORK* w = make(1);
        ASSERT_NE(w, nullptr);
        frame();  // the rectangles take part from the next pass
        for (int32_t x : c.xs) {
            player->obj.pos.x = x * kPixel;
            frame();
        }
        EXPECT_EQ(gmMainWork.checkpointNo, c.passes ? 1u : 0u) << c.what;
        // Each case starts from an empty object system: the objects are killed, three frames let
        // them go, and the system is set up again. The flags and the two hooks must be put back
        // afterwards, or the next case would run without its hit rectangles and collision step.
        objKillAll();
        frames(3);
        objSystemInit(215, 383, 720.0f, 720.0f);
        gmObjSys.flags = GM_SYS_FLAGS_STAGE & ~GM_SYS_RANGE_CHECK;
        gmObjSys.hookAfterHit = gmObjRegisterHitRects;
        gmObjSys.hookCollide = [](GM_OBJ_WORK* obj) { objCollideStep(obj); };
    }
}

TEST_F(Checkpoint, APassRecordsTheRestartOnceAndSpinsThenLights) {
    gmMainWork.playTime = 1234;
    GM_PLY_WORK* player = makeTestPlayer(200, 240);
    // The player's lower edge is 20 px below its position. The restart height takes this off the
    // ground, 256 - 20 = 236, so a restarted player stands on the floor.
    player->obj.probeBox[3] = 20;
    GM_GMK_P_MARKER_WORK* w = make(2);
    ASSERT_NE(w, nullptr);
    GM_OBJ_WORK& o = w->gmk.com.obj;
    // The checkpoint was made at 255 and stands at 256, on the floor's top.
    EXPECT_EQ(o.pos.y, 256 * kPixel);
    frames(2);
    EXPECT_EQ(gmMainWork.checkpointNo, 2u);
    EXPECT_EQ(gmMainWork.checkpointTime, 1234);
    EXPECT_EQ(gmMainWork.checkpointX, 200 * kPixel);
    EXPECT_EQ(gmMainWork.checkpointY, (256 - 20) * kPixel);
    // The number is cleared once the pass is recorded, and the hit rectangles are switched off as
    // well.
    EXPECT_EQ(w->number, 0);
    EXPECT_TRUE(o.objFlags & GM_OBJ_NO_HIT_RECTS);
    // A second pass records nothing.
    gmMainWork.playTime = 2000;
    // With the flag taken away by hand the rectangles may meet again, so the unchanged time shows
    // that the single record does not rest on that flag alone.
    o.objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    frames(2);
    EXPECT_EQ(gmMainWork.checkpointTime, 1234);
    // Watching starts the spin: motion 1 twice, then motion 0, then lit.
    EXPECT_TRUE(called("cue Marker"));
    // The end of each motion is set by hand, and one frame lets the state react to it. Two ends
    // pass without the lighting effect; the third brings it, clears the state and leaves a looping
    // motion.
    for (int spin = 0; spin < 2; ++spin) {
        EXPECT_NE(o.stateProc, nullptr);
        o.dispFlags |= GM_DISP_MOTION_END;
        frame();
    }
    EXPECT_FALSE(called("effect 52"));
    o.dispFlags |= GM_DISP_MOTION_END;
    frame();
    EXPECT_TRUE(called("effect 52"));
    EXPECT_EQ(o.stateProc, nullptr);
    EXPECT_TRUE(o.dispFlags & GM_DISP_LOOP);
}

TEST_F(Checkpoint, PassingTheThirdLightsTheFirstTwoWithoutSpinning) {
    GM_GMK_P_MARKER_WORK* one = make(1, 100);
    GM_GMK_P_MARKER_WORK* two = make(2, 150);
    makeTestPlayer(300, 240);
    GM_GMK_P_MARKER_WORK* three = make(3, 300);
    frames(3);
    EXPECT_EQ(gmMainWork.checkpointNo, 3u);
    // The third one was touched itself, so it must still be spinning while the two behind it are
    // already lit.
    EXPECT_FALSE(called("effect 52") && three->gmk.com.obj.stateProc == nullptr);
    for (GM_GMK_P_MARKER_WORK* w : {one, two}) {
        EXPECT_EQ(w->number, 0);
        EXPECT_EQ(w->gmk.com.obj.stateProc, nullptr);  // lit
        EXPECT_EQ(w->activation, 0);
    }
    int lit = 0;
    for (const std::string& c : gmkCalls.calls)
        lit += c == "effect 52";
    // The two effects belong to the first two checkpoints; the third adds its own only after its
    // spin.
    EXPECT_EQ(lit, 2);
    // Made again after the pass: lit at once, without a box.
    GM_GMK_P_MARKER_WORK* again = make(2, 150);
    // Number 2 is not above the 3 already reached, so it gets no active rectangle and cannot
    // overwrite the later restart words.
    EXPECT_FALSE(again->gmk.com.rectTouch.flags & GM_RECT_ACTIVE);
    frame();
    EXPECT_EQ(again->gmk.com.obj.stateProc, nullptr);
}

TEST_F(Checkpoint, TimeAttackMakesNone) {
    // In this play mode creation is refused, yet the record is still marked as spawned and no
    // object remains.
    gsGameStatus.playMode = 1;
    GM_MAP_EVENT_REC* r = record(129, 0, 1);
    EXPECT_EQ(gmGmkPMarkerCreate(r, 0, 0, 0), nullptr);
    EXPECT_EQ(r->x, 0xFF);
    EXPECT_TRUE(live(3).empty());
}

}  // namespace
