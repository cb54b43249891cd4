// The fuse chains: the burn handed from piece to piece with one "Fuse" cue,
// the gap, the spark's path, the dynamite's blast and the rock wall that
// breaks for good, and the stage-9 clear of the table.
#include <string>

#include "game/gimmick/gm_gmk_dynamite.h"
#include "tests/game/gimmick/gimmick_harness.h"

namespace {

// Builds fuse chains from map records and follows the burn to the dynamite and on to the rock
// wall. Pieces enter themselves in gmGmkFuseTable under their group and number, and the flame
// passes from one number to the next through that table. The dynamite reports its blast in the
// group's exploded field, which the wall of the same group waits for before it breaks. The table
// is global, so it is cleared before every test, and stage 9 is set because building there clears
// it too.
constexpr FX32 kPx = 4096;
// Sides count 0 left, 1 top, 2 right and 3 bottom. Bit 0 is the left entry and an exit side n is
// bit 4 + n, so right is 0x40 and bottom 0x80.
constexpr uint16_t kLeftToRight = 0x41;  // entry left, exit right

class Dynamite : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        fillFamily(&gmGmkDynamiteFamily, 27);
        // Chains of an earlier test would otherwise leave pointers in the table to objects that
        // are gone.
        gmGmkDynamiteClearTable();
        gsGameStatus.stageId = 9;
    }
    void TearDown() override {
        gmGmkDynamiteFamily.set = GM_MODEL_SET{};
        GimmickHarness::TearDown();
    }
    // The group and number bytes choose the table slot; number 0 makes the ignition piece. Returns
    // null when the record is refused.
    GM_GMK_DYNAMITE_WORK* piece(uint16_t type, uint16_t flags, uint8_t group, uint8_t number,
                                int32_t x, int32_t y = 200) {
        return reinterpret_cast<GM_GMK_DYNAMITE_WORK*>(
            gmGmkDynamiteCreate(record(type, flags, group, number), x * kPx, y * kPx, 0));
    }
    // The burning animations have no data here: each burning piece ends its
    // material motion at once.
    void burnFrames(int n) {
        // The flag is set before the frame so that the burning piece sees it in that same frame.
        // Every object from live(3) is read as a dynamite work, so call this only while no other
        // kind is among them.
        for (int i = 0; i < n; ++i) {
            for (GM_OBJ_WORK* o : live(3))
                if (reinterpret_cast<GM_GMK_DYNAMITE_WORK*>(o)->kind & GM_GMK_FUSE_BURNING)
                    o->dispFlags |= GM_DISP_MAT_MOTION_END;
            frame();
        }
    }
    int count(const std::string& what) const {
        int n = 0;
        for (const std::string& c : gmkCalls.calls)
            n += c == what;
        return n;
    }
    void touch(GM_GMK_DYNAMITE_WORK* ignition) {
        // Aims at the middle of a 32 px piece whose origin is its lower left corner: 16 px right
        // and 16 px up.
        makeTestPlayer(ignition->gmk.com.obj.pos.x / kPx + 16,
                       ignition->gmk.com.obj.pos.y / kPx - 16);
        frames(3);
    }
};

TEST_F(Dynamite, AChainBurnsToTheDynamiteWithOneFuseCue) {
    // Neighbours lie 32 px apart, but the chain follows the numbers 0 to 3. The ignition piece has
    // an exit bit only, while the others need an entry as well.
    GM_GMK_DYNAMITE_WORK* ign = piece(305, 0x40, 3, 0, 100);
    GM_GMK_DYNAMITE_WORK* a = piece(305, kLeftToRight, 3, 1, 132);
    GM_GMK_DYNAMITE_WORK* b = piece(305, kLeftToRight, 3, 2, 164);
    GM_GMK_DYNAMITE_WORK* bomb = piece(306, kLeftToRight, 3, 3, 196);
    ASSERT_TRUE(ign && a && b && bomb);
    EXPECT_EQ(ign->kind, GM_GMK_FUSE_IGNITION);
    EXPECT_EQ(bomb->kind, GM_GMK_FUSE_DYNAMITE);
    EXPECT_EQ(gmGmkFuseTable.group[3].piece[2], &b->gmk.com.obj);
    EXPECT_EQ(a->gmk.com.obj.pos.z, 176 * kPx);
    EXPECT_EQ(bomb->gmk.com.obj.pos.z, 160 * kPx);
    touch(ign);
    EXPECT_EQ(gmGmkFuseTable.group[3].lit, 1);
    EXPECT_EQ(count("own cue Fuse"), 1);
    EXPECT_TRUE(called("zone effect 18 zone 2"));
    EXPECT_TRUE(called("zone effect 19 zone 2"));
    // Enough frames for the flame to pass both fuse pieces and set off the dynamite.
    burnFrames(8);
    EXPECT_EQ(count("own cue Fuse"), 1) << "the cue is handed along, not played again";
    EXPECT_EQ(count("sound record"), 1);
    EXPECT_EQ(count("sound record released"), 1) << "freed where the flame reaches the dynamite";
    EXPECT_TRUE(called("cue Dynamite"));
    EXPECT_TRUE(called("quake 16,16,0"));
    EXPECT_TRUE(called("effect 13")) << "even exit side";
    // A burnt piece has left its slot, so the table no longer points to it.
    EXPECT_EQ(gmGmkFuseTable.group[3].piece[1], nullptr);
}

TEST_F(Dynamite, AGapStopsTheBurnAndFreesTheCue) {
    GM_GMK_DYNAMITE_WORK* ign = piece(305, 0x40, 1, 0, 100);
    ASSERT_NE(piece(305, kLeftToRight, 1, 1, 132), nullptr);
    // Number 2 is left out, so the flame leaving number 1 finds an empty slot and the cue must be
    // freed there instead of at a dynamite.
    GM_GMK_DYNAMITE_WORK* after = piece(305, kLeftToRight, 1, 3, 196);
    touch(ign);
    burnFrames(6);
    EXPECT_EQ(count("sound record released"), 1);
    EXPECT_FALSE(after->kind & GM_GMK_FUSE_BURNING);
    // The piece beyond the gap still has its state procedure, so it is waiting and not finished.
    EXPECT_EQ(after->gmk.com.obj.stateProc != nullptr, true);
}

TEST_F(Dynamite, TouchingTheIgnitionAgainDoesNothing) {
    GM_GMK_DYNAMITE_WORK* ign = piece(305, 0x40, 2, 0, 100);
    ASSERT_NE(piece(305, kLeftToRight, 2, 1, 132), nullptr);
    touch(ign);
    frames(3);
    // Sets the touch bit directly, since the player is still inside the box and a new contact is
    // not certain.
    ign->gmk.com.obj.userFlags |= 0x1;  // as a second touch would
    frames(2);
    EXPECT_EQ(count("own cue Fuse"), 1);
    EXPECT_EQ(count("zone effect 18 zone 2"), 1);
}

TEST_F(Dynamite, RecordsBeyondTheTableOrWithoutSidesMakeNoPiece) {
    // Group and number are checked separately: 32 is refused for either, because it would index
    // past the table.
    EXPECT_EQ(piece(305, kLeftToRight, 32, 1, 100), nullptr);
    EXPECT_EQ(piece(305, kLeftToRight, 0, 32, 100), nullptr);
    EXPECT_EQ(piece(305, 0x40, 0, 5, 100), nullptr) << "a fuse piece without its entry bit";
    EXPECT_EQ(piece(305, 0x01, 0, 0, 100), nullptr) << "an ignition piece without its exit bit";
    // A refused record must not leave a pointer behind, so the entire table is searched.
    for (const GM_GMK_FUSE_GROUP& g : gmGmkFuseTable.group)
        for (GM_OBJ_WORK* p : g.piece)
            EXPECT_EQ(p, nullptr);
}

TEST_F(Dynamite, TheSparkPath) {
    const struct {
        uint32_t kind;
        // The offsets count from the piece's lower left corner with y negative upward: the left
        // side is (0, -16), top (16, -32), right (32, -16) and bottom (16, 0).
        int entry, exit;
        float t;
        int x, y;  // px
    } cases[] = {
        {0, 0, 2, 0.0f, 0, -16},
        {0, 0, 2, 0.5f, 16, -16},
        {0, 0, 2, 1.0f, 32, -16},
        {0, 1, 3, 0.5f, 16, -16},
        {GM_GMK_FUSE_IGNITION, 0, 2, 0.0f, 16, -16},
        {GM_GMK_FUSE_IGNITION, 0, 1, 1.0f, 16, -32},
        {GM_GMK_FUSE_SAME_SIDE, 0, 0, 0.0f, 0, -16},
        {GM_GMK_FUSE_SAME_SIDE, 2, 2, 0.25f, 26, -16},
        {GM_GMK_FUSE_SAME_SIDE, 0, 0, 0.5f, 20, -16},
        {GM_GMK_FUSE_SAME_SIDE, 0, 0, 1.0f, 40, -32},
        {GM_GMK_FUSE_SAME_SIDE, 3, 3, 1.0f, -8, 0},
    };
    for (const auto& c : cases) {
        // Called directly, without a piece. From left to right at t 0.5 the spark is halfway
        // between (0, -16) and (32, -16), at (16, -16). An ignition starts from the middle
        // instead, and a same-side piece ends outside the 32 px cell, at x 40 or -8.
        const GM_GMK_FUSE_POINT p = gmGmkDynamiteSparkOffset(c.kind, c.entry, c.exit, c.t);
        EXPECT_EQ(p.x, c.x * kPx) << c.kind << " " << c.entry << c.exit << " t " << c.t;
        EXPECT_EQ(p.y, c.y * kPx) << c.kind << " " << c.entry << c.exit << " t " << c.t;
    }
}

TEST_F(Dynamite, TheWallBreaksWithItsBlastRowsAndStaysBroken) {
    // The wall shares group 4 with the dynamite below; that is what ties the two together.
    GM_MAP_EVENT_REC* wr = record(307, 0, 4, 2);
    auto* wall = reinterpret_cast<GM_GMK_DYNAMITE_WORK*>(
        gmGmkDynamiteWallCreate(wr, 300 * kPx, 256 * kPx, 0));
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->gmk.com.collBlock.owner, &wall->gmk.com.obj);
    EXPECT_EQ(wall->gmk.com.collBlock.width, 128);
    GM_GMK_DYNAMITE_WORK* bomb = piece(306, 0x81, 4, 2, 200);  // exit bottom: odd
    ASSERT_NE(bomb, nullptr);
    // Lit by hand, so the blast needs no chain leading up to it.
    bomb->kind |= GM_GMK_FUSE_BURNING;
    // Plain frames are used here because burnFrames would read the wall as a fuse piece too. The
    // limit of 30 ends the loop if the blast never comes.
    for (int i = 0; i < 30 && gmGmkFuseTable.group[4].exploded != 2; ++i)
        frame();
    EXPECT_TRUE(called("effect 12"));
    EXPECT_EQ(gmGmkFuseTable.group[4].exploded, 2);
    // One more frame gives the wall a turn after the blast has been reported.
    frame();
    // The broken state is kept in the map record and not in the object, so it outlasts the wall's
    // removal.
    EXPECT_EQ(gmEvtRecLastByte(wr), 1);
    // Without an owner the collision block no longer stops anything.
    EXPECT_EQ(wall->gmk.com.collBlock.owner, nullptr);
    EXPECT_TRUE(wall->kind & GM_GMK_FUSE_BLAST_UP);
    EXPECT_TRUE(called("zone effect 44 zone 2"));
    EXPECT_EQ(wall->gmk.model.layerKey, 27u) << "the rubble model";
    // Ten frames lead into the first row's time; from there steps of 4 frames meet the rows one by
    // one, 8 * 4 = 32 frames in total.
    frames(10);
    // Every 4 frames the next row (8-15 for the upward blast).
    for (int row = 0; row < 8; ++row) {
        const GM_GMK_FUSE_BLAST_ROW& r = gmGmkDynamiteBlastRows[8 + row];
        EXPECT_EQ(wall->gmk.com.rectAtk.y0, r.y0) << row;
        EXPECT_EQ(wall->gmk.com.rectAtk.y1, r.y1) << row;
        EXPECT_TRUE(wall->gmk.com.rectAtk.flags & GM_RECT_ACTIVE);
        frames(4);
    }
    // After the last row the attack box is off and the wall has no procedure left, so the rubble
    // does no further harm.
    EXPECT_FALSE(wall->gmk.com.rectAtk.flags & GM_RECT_ACTIVE);
    EXPECT_EQ(wall->gmk.com.obj.stateProc, nullptr);
    // Spawned again: rubble without a block, or hidden with flag bit 0.
    GM_MAP_EVENT_REC* again = record(307, 0, 4, 2);
    // Writes the byte that a broken wall leaves in its record, so creation takes the already
    // broken path without a blast.
    gmEvtRecSetLastByte(again, 1);
    auto* rubble = reinterpret_cast<GM_GMK_DYNAMITE_WORK*>(
        gmGmkDynamiteWallCreate(again, 300 * kPx, 256 * kPx, 0));
    ASSERT_NE(rubble, nullptr);
    EXPECT_EQ(rubble->gmk.com.collBlock.owner, nullptr);
    EXPECT_EQ(rubble->gmk.model.layerKey, 27u);
    EXPECT_FALSE(rubble->gmk.com.obj.dispFlags & GM_DISP_HIDDEN);
    GM_MAP_EVENT_REC* hidden = record(320, 0x1, 4, 2);
    gmEvtRecSetLastByte(hidden, 1);
    GM_OBJ_WORK* h = gmGmkDynamiteWallCreate(hidden, 300 * kPx, 256 * kPx, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->dispFlags & GM_DISP_HIDDEN);
}

TEST_F(Dynamite, AStageNineBuildStartsWithIntactChains) {
    GM_GMK_DYNAMITE_WORK* ign = piece(305, 0x40, 5, 0, 100);
    touch(ign);
    // Lit by the touch and marked as exploded by hand, the group is dirty in each field that the
    // build has to reset.
    gmGmkFuseTable.group[5].exploded = 3;
    gmGmkDynamiteBuild();
    EXPECT_EQ(gmGmkFuseTable.group[5].lit, 0);
    EXPECT_EQ(gmGmkFuseTable.group[5].exploded, 0);
    EXPECT_EQ(gmGmkFuseTable.group[5].piece[0], nullptr);
    gmGmkDynamiteFamily.set = GM_MODEL_SET{};
}

}  // namespace
