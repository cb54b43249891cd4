// The boss arena: the pattern trace of the third zone, a pillar kept
// across patterns, the unused ones removed, the rumble, the final zone's
// times, the pull back and removal; the shutters' raise and lower, the push
// out of a rising shutter, the hold, and the outside masks; the link between
// a pillar and its dust whichever of the two ends first.
#include <cstdlib>
#include <string>

#include "game/gimmick/gm_gmk_pillar_f.h"
#include "game/include/gm_eff_obj.h"
#include "tests/game/gimmick/gimmick_harness.h"

namespace {

constexpr FX32 kPx = 4096;

// The fixture builds the arena around a controller at (100, 40) px, and the expected places in the
// tests are offsets from that point. The controller owns the slots for the pillars and the two
// shutters, and the helpers cast a slot to its full work.
class Arena : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        // The model families are globals that outlive a test, so they are filled here and emptied
        // in TearDown before the harness goes.
        fillFamily(&gmGmkPillarFFamily, 8);
        fillFamily(&gmGmkShutterFFamily, 3);
        gsGameStatus.stageId = 11;
        gmMainWork.mapColl.left = 0;
        gmMainWork.mapColl.right = 561;  // the middle: 280 px
    }
    void TearDown() override {
        gmGmkPillarFFamily.set = GM_MODEL_SET{};
        gmGmkShutterFFamily.set = GM_MODEL_SET{};
        GimmickHarness::TearDown();
    }
    GM_GMK_PILLAR_CTRL_WORK* controller(uint8_t byte11 = 0) {
        GM_MAP_EVENT_REC* r = record(279);
        // The byte must be in the record before creation, since the left shutter's first position
        // depends on it.
        gmEvtRecSetLastByte(r, byte11);
        return reinterpret_cast<GM_GMK_PILLAR_CTRL_WORK*>(
            gmGmkPillarFCtrlCreate(r, 100 * kPx, 40 * kPx, 0));
    }
    static GM_GMK_PILLAR_F_WORK* pillar(GM_GMK_PILLAR_CTRL_WORK* c, int slot) {
        return reinterpret_cast<GM_GMK_PILLAR_F_WORK*>(c->pillar[slot]);
    }
    static GM_GMK_SHUTTER_F_WORK* shutter(GM_GMK_PILLAR_CTRL_WORK* c, int i) {
        return reinterpret_cast<GM_GMK_SHUTTER_F_WORK*>(c->shutter[i]);
    }
    // Whole entries are compared, so a cue whose name merely begins the same is not counted.
    int count(const std::string& what) const {
        int n = 0;
        for (const std::string& c : gmkCalls.calls)
            n += c == what;
        return n;
    }
    // The comparison is exact: an arrival must put the pillar on its target, not just near it.
    static bool atTarget(const GM_GMK_PILLAR_F_WORK* p) {
        return p->gmk.com.obj.pos.x == p->target.x && p->gmk.com.obj.pos.y == p->target.y;
    }
};

TEST_F(Arena, PatternZeroOfTheThirdZone) {
    GM_GMK_PILLAR_CTRL_WORK* c = controller();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(gmGmkPillarFFindController(), &c->com.obj);
    gmGmkPillarFSetPattern(&c->com.obj, 0);
    const int floors[4] = {8, 10, 13, 15};
    const int ceilings[2] = {1, 6};
    for (int j = 0; j < GM_GMK_PILLAR_SLOTS; ++j)
        EXPECT_EQ(c->pillar[j] != nullptr,
                  j == 1 || j == 6 || j == 8 || j == 10 || j == 13 || j == 15)
            << j;
    // The rest place is 100 + 20 = 120 across and 40 + 200 + 42 = 282 down; y grows downward, so
    // the target lies 216 px above it.
    GM_GMK_PILLAR_F_WORK* floor = pillar(c, 8);
    EXPECT_EQ(floor->rest.x, (100 + 20) * kPx);
    EXPECT_EQ(floor->rest.y, (40 + 200 + 42) * kPx);
    EXPECT_EQ(floor->target.y, floor->rest.y - 216 * kPx);
    frames(79);
    EXPECT_EQ(floor->gmk.com.obj.pos.y, floor->rest.y);
    EXPECT_EQ(count("own cue Boss3_01"), 0);
    frame();  // 80
    // The four floor pillars start at frame 80 and the two ceiling ones at 160, which makes four
    // starting cues and then six.
    EXPECT_EQ(count("own cue Boss3_01"), 4);
    EXPECT_EQ(floor->gmk.com.obj.pos.y, floor->rest.y - 2048) << "0.5 px a frame";
    EXPECT_EQ(gmkCalls.pad.priority, 8192) << "the rumble runs";
    frames(80);  // 160
    EXPECT_EQ(count("own cue Boss3_01"), 6);
    frames(159);  // 319
    // Frames 80 to 319 are 240 steps of half a pixel, 120 px of the 216.
    EXPECT_EQ(floor->gmk.com.obj.pos.y, floor->rest.y - 240 * 2048);
    frame();  // 320: all hurry
    // The remaining 96 px are spread over 50 frames: 393216 / 50 = 7864 after truncation. Fifty
    // such steps fall 16 units short, so the exact arrival checked below cannot come from the
    // steps alone.
    EXPECT_EQ(floor->gmk.com.obj.vel.y, -((216 * kPx - 240 * 2048) / 50));
    frames(49);  // 369
    EXPECT_FALSE(called("quake 0,3,0"));
    frame();  // 370
    EXPECT_TRUE(called("quake 0,3,0"));
    frames(2);
    for (int j : floors)
        EXPECT_TRUE(atTarget(pillar(c, j))) << j;
    for (int j : ceilings)
        EXPECT_TRUE(atTarget(pillar(c, j))) << j;
    EXPECT_EQ(count("own cue Boss3_02"), 6);
    EXPECT_EQ(count("zone effect 27 zone 2"), 6);
    EXPECT_EQ(gmkCalls.pad.left, 0) << "a marked arrival stops the rumble";
}

TEST_F(Arena, ANewPatternKeepsItsPillarsAndRemovesTheOthers) {
    GM_GMK_PILLAR_CTRL_WORK* c = controller();
    gmGmkPillarFSetPattern(&c->com.obj, 0);
    // After 100 frames pillar 13 is still creeping toward its target, so the new pattern catches
    // it in mid-move.
    frames(100);
    GM_OBJ_WORK* kept = c->pillar[13];
    GM_OBJ_WORK* dropped = c->pillar[8];
    const FX32 oldTarget = pillar(c, 13)->target.y;
    gmGmkPillarFSetPattern(&c->com.obj, 3);
    EXPECT_EQ(c->pillar[13], kept);
    EXPECT_EQ(kept->pos.y, oldTarget) << "jumps to the old target first";
    // The new target is measured from the unchanged rest place, not from where the pillar stood.
    EXPECT_EQ(pillar(c, 13)->target.y, pillar(c, 13)->rest.y - 176 * kPx);
    // The slot is emptied at once while the object is only marked for removal, so the slot can be
    // used again before the old pillar is gone.
    EXPECT_EQ(c->pillar[8], nullptr);
    EXPECT_TRUE(dropped->objFlags & GM_OBJ_KILL);
    EXPECT_EQ(c->pattern, 3);
    // An unknown pattern number is ignored and the current pattern stays in force.
    gmGmkPillarFSetPattern(&c->com.obj, 7);
    EXPECT_EQ(c->pattern, 3) << "no such pattern";
}

TEST_F(Arena, TheFinalZonesTimes) {
    gsGameStatus.stageId = 16;
    GM_GMK_PILLAR_CTRL_WORK* c = controller();
    const struct { int pattern, countdown; } cases[] = {{5, 159}, {0, 213}, {2, 266}};
    // The controller's countdown is set anew by each pattern, so the three can be set in a row
    // without running a frame.
    for (const auto& k : cases) {
        gmGmkPillarFSetPattern(&c->com.obj, k.pattern);
        EXPECT_EQ(c->com.obj.work1, k.countdown) << k.pattern;
    }
    // These waits belong to pattern 2, the last one set: slot 19 starts after 53 frames and slot
    // 25 after 106.
    EXPECT_EQ(c->pillar[19]->work1, 53);
    EXPECT_EQ(c->pillar[25]->work1, 106);
    EXPECT_EQ(pillar(c, 19)->segmentCount, 8);
    EXPECT_EQ(pillar(c, 19)->rest.x, (100 - 56) * kPx);
}

TEST_F(Arena, AfterAResetThePillarsAreHomeIn30FramesAndGoneInThe31st) {
    GM_GMK_PILLAR_CTRL_WORK* c = controller();
    gmGmkPillarFSetPattern(&c->com.obj, 0);
    frames(200);
    // The pointer and the rest height are taken now, because the slot is empty by the time they
    // are compared.
    GM_OBJ_WORK* p = c->pillar[8];
    const FX32 rest = pillar(c, 8)->rest.y;
    gmGmkPillarFResetAll(&c->com.obj);
    const FX32 step = std::abs(p->vel.y);
    frames(30);
    // The step of the first frame's wait is not moved: home within one step.
    EXPECT_LE(std::abs(p->pos.y - rest), step + 30);
    EXPECT_TRUE(p->objFlags & GM_OBJ_KILL);
    EXPECT_EQ(c->pillar[8], nullptr);
    // The reset comes at frame 200, before any pillar has arrived, so the log holds no end cue
    // from the way out either.
    EXPECT_FALSE(called("own cue Boss3_02")) << "no end cue on the way home";
}

TEST_F(Arena, ADustThatEndsBeforeItsPillarIsForgottenAndTheNextMoveMakesItsOwn) {
    GM_GMK_PILLAR_CTRL_WORK* c = controller();
    gmGmkPillarFSetPattern(&c->com.obj, 0);
    // The floor pillars start at frame 80, so at 81 they are moving and the dust exists.
    frames(81);  // the floor pillars creep out with their dust
    GM_GMK_PILLAR_F_WORK* floor = pillar(c, 8);
    GM_OBJ_WORK* dust = floor->dust;
    ASSERT_NE(dust, nullptr);
    dust->objFlags |= GM_OBJ_DEAD;  // its motion has ended
    // Two frames let the dust be released, and its release must clear the pillar's pointer, which
    // would otherwise dangle.
    frames(2);
    EXPECT_EQ(floor->dust, nullptr) << "the released dust is not kept";
    // The pull back starts a new move: a dust again for this floor pillar
    // alone, the other three keeping theirs.
    const int before = count("zone effect 24 zone 2");
    gmGmkPillarFResetAll(&c->com.obj);
    frames(2);
    // Exactly one more effect: a pillar that still has its dust does not make a second.
    EXPECT_EQ(count("zone effect 24 zone 2"), before + 1);
    EXPECT_NE(floor->dust, nullptr);
}

TEST_F(Arena, APillarThatEndsBeforeItsDustUntiesIt) {
    GM_GMK_PILLAR_CTRL_WORK* c = controller();
    gmGmkPillarFSetPattern(&c->com.obj, 0);
    frames(81);
    GM_OBJ_WORK* dust = pillar(c, 8)->dust;
    ASSERT_NE(dust, nullptr);
    // Removed while it moves: the pillar goes, its dust lives on a while
    // and must not write into the pillar's work when it ends.
    gmGmkPillarFRemoveAll(&c->com.obj);
    frames(4);
    // Both ends of the link must be cut when the pillar goes: the dust's pointer to its owner and
    // the release procedure that would write through it.
    EXPECT_EQ(reinterpret_cast<GM_EFF_OBJ*>(dust)->ownerLink, nullptr);
    EXPECT_EQ(dust->releaseProc, nullptr);
    // Ending the dust now runs its release with the pillar already gone.
    dust->objFlags |= GM_OBJ_DEAD;
    frames(4);
}

TEST_F(Arena, RaisingBothShutters) {
    GM_GMK_PILLAR_CTRL_WORK* c = controller();
    ASSERT_TRUE(c->shutter[0] && c->shutter[1]);
    GM_GMK_SHUTTER_F_WORK* left = shutter(c, 0);
    // The homes are offsets from the controller: 100 - 16 = 84 and 100 + 336 = 436 across, and 40
    // + 240 = 280 down.
    EXPECT_EQ(left->home.x, 84 * kPx);
    EXPECT_EQ(left->home.y, 280 * kPx);
    EXPECT_EQ(shutter(c, 1)->home.x, 436 * kPx);
    EXPECT_TRUE(left->gmk.com.eneFlag & GM_ENE_NEVER_CRUSHES);
    gmGmkShutterFRaise(&c->com.obj);
    EXPECT_EQ(count("own cue Boss3_01"), 2);
    EXPECT_EQ(count("zone effect 24 zone 2"), 2);
    // The blocks are mirrored. The left one covers 84 - 32 = 52 to 100 and the right one 436 - 16
    // = 420 to 468, so the wider part lies on the outer side.
    EXPECT_EQ(left->gmk.com.collBlock.left, -32);
    EXPECT_EQ(shutter(c, 1)->gmk.com.collBlock.left, -16);
    EXPECT_EQ(left->gmk.com.collBlock.width, 48);
    frames(75);
    EXPECT_NE(left->gmk.com.obj.pos.y, left->target.y);
    frame();  // the 75th step passed the top: it arrives
    // The last step overshoots, so the arrival sets the position to exactly 224 px above home.
    EXPECT_EQ(left->gmk.com.obj.pos.y, left->home.y - 224 * kPx);
    EXPECT_EQ(count("zone effect 27 zone 2"), 2);
    // Each shutter makes its own arrival effect, but the quake and the end cue come once for the
    // pair.
    EXPECT_EQ(count("quake 0,3,0"), 1);
    EXPECT_EQ(count("own cue Boss3_02"), 1);
    gmGmkShutterFClearHold(&c->com.obj);
    EXPECT_FALSE(left->gmk.com.eneFlag & GM_ENE_NEVER_CRUSHES);
    // Lowered from the top: it comes home with its cue.
    gmGmkShutterFLower(c->shutter[1]);
    EXPECT_EQ(count("own cue Boss3_01"), 3);
    // Lowering gives the shutter back to the range check, from which it was exempt.
    EXPECT_FALSE(c->shutter[1]->objFlags & GM_OBJ_NO_RANGE_CHECK);
    frames(80);
    EXPECT_EQ(c->shutter[1]->pos.y, shutter(c, 1)->home.y);
}

TEST_F(Arena, ARisingShutterThrowsAPlayerAboveItTowardTheMiddle) {
    GM_GMK_PILLAR_CTRL_WORK* c = controller();
    GM_OBJ_WORK* s = c->shutter[1];  // right of the middle
    // The player is at 446, within the right shutter's span and well to the right of the middle at
    // 280.
    GM_PLY_WORK* p = makeTestPlayer(436 + 10, 100);
    gmGmkShutterFRaise(&c->com.obj);
    frames(40);
    EXPECT_EQ(reactions("gmPlyLaunch"), 0) << "not in the last 64 px yet";
    // The shutter has been rising toward the player, so the player is moved up again to stay above
    // it for the last stretch.
    p->obj.pos.y = s->pos.y - 300 * kPx;  // stays above
    frames(30);
    ASSERT_GT(reactions("gmPlyLaunch"), 0);
    bool thrown = false;
    // The log's count can exceed the entries it keeps, so the loop is bounded by both.
    for (int i = 0; i < gmPlyReactLog.count && i < GM_PLY_REACT_LOG_MAX; ++i)
        if (std::string(gmPlyReactLog.calls[i].name) == "gmPlyLaunch")
            thrown |= gmPlyReactLog.calls[i].args[0] == -8192;
    EXPECT_TRUE(thrown);
    EXPECT_GT(reactions("gmPlyChangeState"), 0);
}

TEST_F(Arena, AHomingPlayerIsNotThrown) {
    GM_GMK_PILLAR_CTRL_WORK* c = controller();
    GM_PLY_WORK* p = makeTestPlayer(84, 10);
    // The homing state is set before the raise, and the whole rise must pass without a launch
    // although the player is above the left shutter.
    p->stateId = GM_PLY_ST_HOMING;
    gmGmkShutterFRaise(&c->com.obj);
    frames(80);
    EXPECT_EQ(reactions("gmPlyLaunch"), 0);
}

TEST_F(Arena, TheMasksAndAnOpenLeftShutter) {
    GM_GMK_PILLAR_CTRL_WORK* c = controller(1);
    GM_GMK_SHUTTER_F_WORK* left = shutter(c, 0);
    EXPECT_EQ(left->gmk.com.obj.pos.y, left->home.y - 224 * kPx) << "byte 11 bit 0: open";
    // The open shutter is put back home by hand, so the mask is measured from the height of 280.
    left->gmk.com.obj.pos.y = left->home.y;
    const GM_GMK_SHUTTER_MASK l = gmGmkShutterFMaskRect(c->shutter[0]);
    const GM_GMK_SHUTTER_MASK r = gmGmkShutterFMaskRect(c->shutter[1]);
    EXPECT_EQ(l.x0, 84 - 32);
    EXPECT_EQ(l.x1, 84);
    // The mask turns the heights round, with y growing upward: it starts 16 px above home, at
    // -264, and ends 192 px further up, at -456 in the game's own direction negated from 280 - 16
    // + 192.
    EXPECT_EQ(l.y0, -(280 - 16));
    EXPECT_EQ(l.y1, -(280 - 16 + 192));
    EXPECT_EQ(l.z, -96 - 10);
    // The right mask runs outward from its shutter as the left one does, 32 px to the other side.
    EXPECT_EQ(r.x0, 436);
    EXPECT_EQ(r.x1, 436 + 32);
}

TEST_F(Arena, OtherZonesMakeNoPillars) {
    // Stage 12 lies in a zone without this arena, and the creation of a pillar answers null there.
    gsGameStatus.stageId = 12;
    EXPECT_EQ(gmGmkPillarFCreate(record(369), 0, 0, 0), nullptr);
}

}  // namespace
