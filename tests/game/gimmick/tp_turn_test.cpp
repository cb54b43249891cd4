// The turning cards: the pattern table's entries, the touch's spin, frames
// that keep their cards across a respawn, sets and expiry in the manager,
// blank cards, time attack and the sparkle limit.
#include <string>

#include "tests/game/gimmick/gimmick_harness.h"

namespace {

class TpTurn : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        // The state is global and outlives a test, so an old manager handle is cleared before the
        // build.
        gmTpTurnState.mgr = nullptr;
        gmGmkTpTurnBuild();
        fillFamily(&gmGmkTpTurnFamily, 12);
        // Calls logged during the setup are dropped, so the counts in the tests cover only what
        // the tests cause.
        gmkCalls.calls.clear();
        // A fixed seed gives the same pattern table on each run.
        gmRandSeed = 12345;
    }
    void TearDown() override {
        gmGmkTpTurnRelease();
        GimmickHarness::TearDown();
    }
    GM_TP_TURN_MGR_WORK* mgr() {
        return static_cast<GM_TP_TURN_MGR_WORK*>(gsTaskGetWork(gmTpTurnState.mgr));
    }
    std::vector<GM_TP_TURN_CARD_WORK*> cards() {
        std::vector<GM_TP_TURN_CARD_WORK*> out;
        // A card is told from other gimmicks by having a state, a draw procedure and a parent. The
        // tests index the result, so they rely on the cards coming in slot order.
        for (GM_OBJ_WORK* o : live(GM_ENE_CLASS_GIMMICK))
            if (o->stateProc != nullptr && o->drawProc != nullptr && o->parent != nullptr)
                out.push_back(reinterpret_cast<GM_TP_TURN_CARD_WORK*>(o));
        return out;
    }
    int count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : gmkCalls.calls)
            n += c == call;
        return n;
    }
    void report(int32_t face, int32_t group) {
        const GM_OBJ_VEC pos{0, 0, 0};
        gmGmkTpTurnReportCard(face, group, &pos);
    }
};

TEST_F(TpTurn, TouchSpinByMovement) {
    struct Case {
        FX32 dx, dy;
        int32_t axis;
        float rate;
    };
    const FX32 px = 4096;
    // 3 px both ways counts as diagonal: axis 3 when the signs agree, axis 2 when they differ,
    // with the rate following the sign of dy. Otherwise any sideways movement wins, as with -1
    // against 5 px, and dy decides only when dx is 0.
    const Case cases[] = {
        {3 * px, 3 * px, 3, 15},
        {3 * px, -3 * px, 2, -15},
        {-3 * px, -3 * px, 3, -15},
        {-3 * px, 3 * px, 2, 15},
        {2 * px, 3 * px, 0, 15},
        {1, 0, 0, 15},
        {-1, 5 * px, 0, -15},
        {0, 1, 1, 15},
        {0, -1, 1, -15},
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The outputs start at -1, so the row without movement also proves that both are written
        // as 0.
        int32_t axis = -1;
        float rate = -1;
        gmGmkTpTurnTouchSpin(c.dx, c.dy, &axis, &rate);
        EXPECT_EQ(axis, c.axis) << c.dx << "," << c.dy;
        EXPECT_EQ(rate, c.rate) << c.dx << "," << c.dy;
    }
}

TEST_F(TpTurn, EntriesWrapAndTimeAttackHasNoLifeCards) {
    // The four entries follow the counter: 122 gives 123 to 126, and the counter stays on the last
    // one taken.
    gmTpTurnState.patternCounter = 122;
    EXPECT_EQ(gmGmkTpTurnTakeFourEntries(), 123);
    EXPECT_EQ(gmTpTurnState.patternCounter, 126);
    // 126 + 5 reaches 128: the four start at 1.
    EXPECT_EQ(gmGmkTpTurnTakeFourEntries(), 1);
    EXPECT_EQ(gmTpTurnState.patternCounter, 4);
    gmTpTurnState.patternCounter = 127;
    // 127 + 1 reaches 128 and goes back to 1, not 0, so entry 0 is not handed out.
    EXPECT_EQ(gmGmkTpTurnTakeEntry(), 1);

    gsGameStatus.playMode = 1;
    for (int i = 0; i < 200; ++i) {
        // Single and fourfold takes alternate, so that both ways of filling entries are checked
        // over several rounds of the table.
        const int32_t p = i % 2 ? gmGmkTpTurnTakeEntry() : gmGmkTpTurnTakeFourEntries();
        for (int r = 0; r < (i % 2 ? 1 : 4); ++r)
            for (int s = 0; s < 4; ++s)
                ASSERT_NE((gmTpTurnState.pattern[p + r][0] >> (2 * s)) & 3, GM_TP_TURN_LIFE);
    }
}

TEST_F(TpTurn, AFrameKeepsItsCardsAcrossARespawn) {
    GM_MAP_EVENT_REC* rec = record(302);
    GM_OBJ_WORK* frame = gmGmkTpTurnCreate(rec, 400 * kPixel, 100 * kPixel, 0);
    ASSERT_NE(frame, nullptr);
    // The record's last byte remembers the frame's first entry, which is how a respawn finds the
    // same cards again.
    const int32_t p = gmEvtRecLastByte(rec);
    EXPECT_EQ(p, 1);
    EXPECT_EQ(gmTpTurnState.patternCounter, 4);
    EXPECT_EQ(count("spawn 377 346,26 flags 0 0,0,0,0 " +
                    std::to_string(gmTpTurnCardCode(0, 0, gmTpTurnState.pattern[1][0] & 3, 0))),
              1);
    std::vector<GM_TP_TURN_CARD_WORK*> all = cards();
    // Four rows of four cards, one pattern entry to a row.
    ASSERT_EQ(all.size(), 16u);
    EXPECT_EQ(all[0]->gmk.com.obj.pos.z, -6 * kPixel);
    // An unturned card starts half a turn round. A turned one stands at angle 0, as checked after
    // the respawn.
    EXPECT_EQ(all[0]->gmk.com.obj.angle.y, 0x7FFF);
    // Turn the card of row 2, slot 3 by hand, then spawn the frame again.
    gmTpTurnState.pattern[p + 2][1] |= 1 << 6;
    // Only the frame is marked dead. Its cards have to follow it within two frames.
    frame->objFlags |= GM_OBJ_DEAD;
    frames(2);
    EXPECT_TRUE(cards().empty());
    gmkCalls.calls.clear();
    ASSERT_NE(gmGmkTpTurnCreate(rec, 400 * kPixel, 100 * kPixel, 0), nullptr);
    EXPECT_EQ(gmTpTurnState.patternCounter, 4) << "no new entries";
    int turned = 0;
    for (GM_TP_TURN_CARD_WORK* c : cards()) {
        // A face takes two bits of the entry's first value, so slot 3 is read from bits 6 and 7.
        // The second value uses the same spacing for the turned marks.
        const int32_t face = (gmTpTurnState.pattern[p + c->row][0] >> (2 * c->slot)) & 3;
        EXPECT_EQ(c->face, face);
        if (c->turned) {
            ++turned;
            EXPECT_EQ(c->row, 2);
            EXPECT_EQ(c->slot, 3);
            EXPECT_NE(c->gmk.com.obj.objFlags & GM_OBJ_NO_HIT_RECTS, 0u);
            EXPECT_EQ(c->gmk.com.obj.angle.y, 0);
        }
    }
    EXPECT_EQ(turned, 1);
    // A stored entry that cannot hold the frame's rows is replaced.
    GM_MAP_EVENT_REC* bad = record(302);
    // Four rows from 126 would run to 129, past the last entry, 127. The counter stands at 4, so
    // the replacement starts at 5.
    gmEvtRecSetLastByte(bad, 126);
    ASSERT_NE(gmGmkTpTurnCreate(bad, 0, 0, 0), nullptr);
    EXPECT_EQ(gmEvtRecLastByte(bad), 5);
}

TEST_F(TpTurn, SetsCompleteWithinThreeHundredFrames) {
    gmTpTurnState.groupTimers[9] = 0;
    report(GM_TP_TURN_RING, 9);
    frames(100);
    report(GM_TP_TURN_RING, 10);
    // The third card comes 299 frames after the first, the last moment at which all three still
    // count as a set.
    frames(199);
    report(GM_TP_TURN_RING, 11);
    EXPECT_EQ(reactions("gmPlyAddRings"), 1);
    EXPECT_EQ(lastReaction()->args[0], 10);
    EXPECT_TRUE(called("card merge 1"));
    EXPECT_TRUE(called("cue Cards2"));
    EXPECT_EQ(count("zone effect 0 zone 1"), 3);
    for (int g : {9, 10, 11})
        EXPECT_EQ(gmTpTurnState.groupTimers[g], 120);
    // A remaining count of -1 marks a free slot, so the finished set has left nothing waiting.
    EXPECT_EQ(mgr()->pending[1][0].remaining, -1);
    EXPECT_EQ(mgr()->pending[1][1].remaining, -1);

    // One frame later the first has expired: the third becomes pending.
    gmkCalls.calls.clear();
    // The reactions of the ring set are cleared, so that the life count below starts from zero.
    gmPlyReactLog = GM_PLY_REACT_LOG{};
    report(GM_TP_TURN_LIFE, 1);
    frames(100);
    report(GM_TP_TURN_LIFE, 2);
    // This brings the first life card to 300 frames and removes it, while the second is only 200
    // old. The third report therefore fills the free slot, giving two waiting cards and no life.
    frames(200);
    EXPECT_EQ(count("card remove 2"), 1);
    report(GM_TP_TURN_LIFE, 3);
    EXPECT_EQ(reactions("gmPlyAddLife"), 0);
    EXPECT_EQ(mgr()->occupied[2][0] + mgr()->occupied[2][1], 2);
    // Blank cards never reach the manager.
    report(GM_TP_TURN_BLANK, 1);
    EXPECT_EQ(mgr()->occupied[0][0] + mgr()->occupied[0][1], 0);
}

TEST_F(TpTurn, ResetLeavesNoSpuriousExpiry) {
    report(GM_TP_TURN_RING, 9);
    // The reset must empty the waiting slot itself. Counting it down or expiring it afterwards
    // would log a card removal for a card that is gone.
    gmGmkTpTurnReset();
    gmkCalls.calls.clear();
    frames(2);
    EXPECT_FALSE(called("card remove 1"));
    EXPECT_FALSE(called("card remove 0"));
    for (auto& face : mgr()->pending)
        for (GM_TP_TURN_PENDING& p : face)
            EXPECT_EQ(p.remaining, -1);
}

TEST_F(TpTurn, TouchedCardsSpinAndReport) {
    // A one-row frame: blank, ring, ring, life cards.
    GM_MAP_EVENT_REC* rec = record(303);
    // With the counter at 0 the one-row frame takes entry 1, the entry rewritten below.
    gmTpTurnState.patternCounter = 0;
    GM_OBJ_WORK* frame = gmGmkTpTurnCreate(rec, 400 * kPixel, 100 * kPixel, 0);
    ASSERT_NE(frame, nullptr);
    gmTpTurnState.pattern[1][0] = 0 | (1 << 2) | (1 << 4) | (2 << 6);
    std::vector<GM_TP_TURN_CARD_WORK*> all = cards();
    ASSERT_EQ(all.size(), 4u);
    GM_PLY_WORK* p = makeTestPlayer(0, 0);
    // The cards already hold the faces they were created with, so changing the table is not enough
    // and each face is set as well.
    for (GM_TP_TURN_CARD_WORK* c : all)
        c->face = c->slot == 0 ? 0 : c->slot < 3 ? 1 : 2;
    // The blank card, touched while the player moves right.
    GM_TP_TURN_CARD_WORK* blank = all[0];
    // The spin direction comes from the difference between the player's last and present position,
    // so both are set before the touch.
    p->obj.prevPos = GM_OBJ_VEC{0, 0, 0};
    p->obj.pos = GM_OBJ_VEC{kPixel, 0, 0};
    gmGmkTpTurnCardOnTouch(&blank->gmk.com.rectTouch, &p->rects[0]);
    EXPECT_EQ(blank->axis, 0);
    EXPECT_EQ(blank->gmk.com.obj.work1, 108);
    EXPECT_TRUE(called("cue Cards1"));
    EXPECT_TRUE(called("zone effect 4 zone 1"));
    EXPECT_FALSE(called("card add 0"));
    // Slot 0 is now marked as turned in the table, so a blank card keeps its state too, although
    // it is not reported to the manager.
    EXPECT_EQ(gmTpTurnState.pattern[1][1], 1);
    // A ring card touched diagonally spins 96 frames about a unit axis.
    GM_TP_TURN_CARD_WORK* ring = all[1];
    p->obj.pos = GM_OBJ_VEC{3 * kPixel, 3 * kPixel, 0};
    gmGmkTpTurnCardOnTouch(&ring->gmk.com.rectTouch, &p->rects[0]);
    EXPECT_EQ(ring->axis, 3);
    EXPECT_EQ(ring->gmk.com.obj.work1, 96);
    EXPECT_TRUE(called("card add 1"));
    frames(1);
    const ZUS_MATRIX& m = ring->gmk.model.matB;
    float len = 0;
    // The length of the matrix's first row is 1 only if the diagonal axis was normalised before
    // the rotation was built.
    for (int i = 0; i < 3; ++i)
        len += m.m[0][i] * m.m[0][i];
    EXPECT_NEAR(len, 1.0f, 1e-4f) << "the spin does not scale the card";
    EXPECT_NE(ring->gmk.com.obj.dispFlags & GM_DISP_MATRIX_B, 0u);
    frames(1);  // the frame reads the turning bit a frame later
    EXPECT_NE(frame->objFlags & GM_OBJ_NO_RANGE_CHECK, 0u);
    // With the two frames above this makes 109, enough for both the 96 of the ring card and the
    // 108 of the blank one.
    frames(107);
    EXPECT_EQ(mgr()->occupied[1][0], 1);
    EXPECT_EQ(mgr()->occupied[0][0], 0);
    EXPECT_EQ(ring->gmk.com.obj.dispFlags & GM_DISP_MATRIX_B, 0u);
    EXPECT_EQ(ring->gmk.com.obj.angle.y, 0);
    EXPECT_EQ(mgr()->pending[1][0].group, reinterpret_cast<GM_TP_TURN_FRAME_WORK*>(frame)->group);
}

TEST_F(TpTurn, SparklesBeyondEightEndAtOnce) {
    std::vector<GM_OBJ_WORK*> sparkles;
    GM_MAP_EVENT_REC* rec = record(303);
    ASSERT_NE(gmGmkTpTurnCreate(rec, 400 * kPixel, 100 * kPixel, 0), nullptr);
    GM_PLY_WORK* p = makeTestPlayer(0, 0);
    // The count is set by hand, so the touch below makes the ninth sparkle without eight real
    // ones.
    gmTpTurnState.sparkles = 8;  // eight live already
    GM_TP_TURN_CARD_WORK* c = cards()[0];
    gmGmkTpTurnCardOnTouch(&c->gmk.com.rectTouch, &p->rects[0]);
    EXPECT_EQ(gmTpTurnState.sparkles, 9);
    // The ninth ends in its first frame and gives its place back there. The later release must not
    // subtract a second time, or the count would fall below the sparkles still live.
    frames(1);
    EXPECT_EQ(gmTpTurnState.sparkles, 8);
    frames(2);
    EXPECT_EQ(gmTpTurnState.sparkles, 8) << "the release does not lower it again";
}

}  // namespace
