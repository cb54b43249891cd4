// Spike rows and needles: who is hurt by fixed rows, the retracting cycle,
// the layers, the lights; the needles' rise and sink on the boss's calls.
#include <map>
#include <string>
#include <vector>

#include "game/include/gm_obj_sys.h"
#include "tests/game/gimmick/gimmick_harness.h"

namespace {

// Hit handlers are plain function pointers and cannot reach the fixture, so the counters live at
// file level. SetUp resets only this one, and a test that reads hurtBy clears it first.
int hurts = 0;
std::map<GM_OBJ_WORK*, int> hurtBy;
// The first box is the one that was hit, so its owner is the hurt player and not the spikes.
void recordHurt(GM_HIT_RECT* self, GM_HIT_RECT*) {
    ++hurts;
    ++hurtBy[self->owner];
}

class Spine : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        hurts = 0;
    }
    GM_GMK_SPINE_WORK* make(uint16_t type, int32_t x = 300, int32_t y = 200) {
        GM_MAP_EVENT_REC* r = record(type);
        // Types from 97 up are retracting rows with a creator of their own. The fixed creator
        // declines them, so the choice has to be made here.
        GM_OBJ_WORK* o = type >= 97 ? gmGmkSpineMoveCreate(r, x * kPixel, y * kPixel, 0)
                                    : gmGmkSpineCreate(r, x * kPixel, y * kPixel, 0);
        return reinterpret_cast<GM_GMK_SPINE_WORK*>(o);
    }
    // A player whose body takes hits.
    GM_PLY_WORK* player(int32_t x, int32_t y) {
        GM_PLY_WORK* p = makeTestPlayer(x, y);
        // The immunity is cleared so that hits get through, and the handler is replaced so that
        // they are counted and nothing else happens to the player.
        p->rects[0].immuneBits = 0;
        p->rects[0].onDefend = recordHurt;
        return p;
    }
    void ride(GM_GMK_SPINE_WORK* w, GM_OBJ_WORK* rider) {
        // Riding is a link on both sides: the block knows its rider, and the rider its object.
        // Passing null clears only the block's side, so a test that reuses the player clears his
        // link itself.
        w->gmk.com.collBlock.rider = rider;
        if (rider != nullptr)
            rider->rideObj = &w->gmk.com.obj;
    }
    int cues(const std::string& cue) const {
        int n = 0;
        for (const std::string& c : gmkCalls.calls)
            n += c == "cue " + cue;
        return n;
    }
};

// The hurt box reaches 1 px past the block, 37 against 36. A player stopped by the solid side
// therefore still overlaps the spikes.
TEST_F(Spine, TheKindsTable) {
    const GM_GMK_SPINE_KIND* up = gmGmkSpineKindOf(91);
    const GM_GMK_SPINE_KIND* right = gmGmkSpineKindOf(94);
    const GM_GMK_SPINE_KIND* down = gmGmkSpineKindOf(98);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->width, 24);
    EXPECT_EQ(up->height, 30);
    EXPECT_EQ(right->hurtX1, 37);
    EXPECT_EQ(right->modelAngle, 0x4000);
    EXPECT_EQ(down->direction, 5);
    EXPECT_EQ(down->hurtY0, 2);
    EXPECT_EQ(gmGmkSpineKindOf(95), nullptr);
    // The row's block, base angle, depth and hurt box.
    GM_GMK_SPINE_WORK* left = make(92);
    const GM_ENE_COM_WORK& c = left->gmk.com;
    EXPECT_EQ(c.collBlock.baseAngle, 0x4000);
    EXPECT_EQ(c.collBlock.left, -36);
    EXPECT_EQ(c.rectAtk.x0, -37);
    EXPECT_EQ(c.rectAtk.z0, -500);
    EXPECT_EQ(c.rectAtk.flags & 0x404u, 0x404u);
    EXPECT_EQ(c.obj.pos.z, -kPixel);
    EXPECT_EQ(c.obj.moveFlags & 0x2101u, 0x2101u);
    EXPECT_EQ(make(97)->gmk.com.collBlock.baseAngle, 0);
    EXPECT_EQ(static_cast<uint16_t>(make(98)->gmk.com.collBlock.baseAngle), 0x8000);
    // A type of the other creator declines.
    EXPECT_EQ(gmGmkSpineCreate(record(97), 0, 0, 0), nullptr);
}

TEST_F(Spine, StandingOnAnUpwardRowHurtsTouchingItsSideDoesNot) {
    GM_GMK_SPINE_WORK* w = make(91);
    GM_PLY_WORK* p = player(300, 160);
    frame();
    EXPECT_EQ(hurts, 0) << "overlapping its box without standing on it";
    // The attack box of an upward row is switched by who rides it. With no rider it stays off, so
    // an overlap alone does nothing.
    EXPECT_FALSE(w->gmk.com.rectAtk.flags & GM_RECT_ACTIVE);
    ride(w, &p->obj);
    frame();
    frame();
    EXPECT_EQ(hurts, 1);
    // Another object on it leaves the box as it is; nobody turns it off.
    GM_OBJ_WORK* other = createBox(0, 0);
    ride(w, other);
    frame();
    EXPECT_TRUE(w->gmk.com.rectAtk.flags & GM_RECT_ACTIVE);
    ride(w, nullptr);
    frame();
    EXPECT_FALSE(w->gmk.com.rectAtk.flags & GM_RECT_ACTIVE);
    // Beside the row, the side does not hurt even when it would count.
    p->obj.pos = GM_OBJ_VEC{282 * kPixel, 190 * kPixel, 0};
    ride(w, &p->obj);
    hurts = 0;
    frames(2);
    EXPECT_EQ(hurts, 0);
}

TEST_F(Spine, WalkingIntoASideRowHurts) {
    // Two players walk into a left-facing and a right-facing row.
    make(92, 300, 200);
    make(94, 700, 200);
    GM_PLY_WORK* toLeft = player(240, 200);
    GM_PLY_WORK* toRight = player(760, 200);
    // The walkers start 60 px away and cover 4 px a frame. Twelve frames bring them up against the
    // blocks, whose faces are 36 px from the row's centre.
    toLeft->obj.vel.x = 4 * kPixel;
    toRight->obj.vel.x = -4 * kPixel;
    hurtBy.clear();
    frames(12);
    EXPECT_GT(hurtBy[&toLeft->obj], 0);
    EXPECT_GT(hurtBy[&toRight->obj], 0);
}

TEST_F(Spine, TheRetractingCycle) {
    GM_GMK_SPINE_WORK* w = make(97);
    GM_OBJ_WORK* o = &w->gmk.com.obj;
    EXPECT_TRUE(w->gmk.com.eneFlag & GM_ENE_NEVER_CRUSHES);
    EXPECT_TRUE(o->objFlags & GM_OBJ_NO_HIT_RECTS);
    struct Row {
        FX32 scale;
        int32_t height;
        int32_t extended;
        int32_t spine;
    };
    std::vector<Row> t;
    for (int k = 0; k < 400; ++k) {
        frame();
        // Entry k holds the state after frame k, counting from 0, so the 91st frame is t[90].
        t.push_back({o->scale.y, w->gmk.com.collBlock.height, w->extended, cues("Spine")});
        // The top moves with the height, so the block keeps its base in place and shrinks towards
        // it.
        EXPECT_EQ(w->gmk.com.collBlock.top, -w->gmk.com.collBlock.height);
    }
    // Extended for the first 90 frames; the move starts on the 91st.
    for (int k = 0; k < 90; ++k)
        ASSERT_EQ(t[k].height, 32) << k;
    EXPECT_EQ(t[90].height, 29);
    // Shrinking 6 frames by 682, the block gone 11 frames into the move.
    EXPECT_EQ(t[91].scale, 4096 - 682);
    // Six steps of 682 take away 4092 and leave a scale of 4, so the row never becomes exactly
    // flat.
    EXPECT_EQ(t[96].scale, 4096 - 6 * 682);
    EXPECT_EQ(t[99].height, 2);
    EXPECT_EQ(t[100].height, 0);
    // The row counts as retracted while the last of its block is still there, a few frames before
    // the height reaches 0.
    EXPECT_EQ(t[97].extended, 0);
    // Retracted for 61 frames, then growing from 256 over 6 frames.
    for (int k = 97; k <= 157; ++k)
        ASSERT_EQ(t[k].scale, 4096 - 6 * 682) << k;
    EXPECT_EQ(t[158].scale, 256);
    EXPECT_EQ(t[158].height, 4);
    EXPECT_EQ(t[159].scale, 256 + 682);
    // Five steps bring the scale from 256 to 3666. The sixth would give 4348 and is held at 4096.
    EXPECT_EQ(t[164].scale, 4096);
    // The block back in 8 frames, then "Spine" as it ends extended.
    EXPECT_EQ(t[164].height, 28);
    EXPECT_EQ(t[165].height, 32);
    EXPECT_EQ(t[164].spine, 0);
    EXPECT_EQ(t[165].spine, 1);
    EXPECT_EQ(t[165].extended, 1);
    // Extended for 61 frames, then the next retraction.
    for (int k = 165; k <= 225; ++k)
        ASSERT_EQ(t[k].height, 32) << k;
    EXPECT_EQ(t[226].height, 29);
    // The cycle repeats every 226 - 90 = 136 frames, so the second cue falls at frame 301 and a
    // third would come only at 437.
    EXPECT_EQ(t[399].spine, 2);
}

TEST_F(Spine, ARetractedRowCannotBeStoodOnAndDoesNotHurt) {
    GM_GMK_SPINE_WORK* w = make(97);
    GM_PLY_WORK* p = player(300, 160);
    // Frame 120 lies inside the retracted stretch, and the 20 frames with a rider end before the
    // row starts to grow.
    frames(120);
    ASSERT_EQ(w->extended, 0);
    EXPECT_EQ(w->gmk.com.collBlock.height, 0);
    ride(w, &p->obj);
    frames(20);
    EXPECT_EQ(hurts, 0);
    // Standing on it once it is out again hurts.
    ride(w, nullptr);
    p->obj.rideObj = nullptr;
    // This brings the total to 180 frames, inside the extended stretch from 165 to 225. Nobody
    // rides the row yet, so the hurt count must still be 0.
    frames(40);
    ASSERT_EQ(w->extended, 1);
    EXPECT_EQ(w->gmk.com.collBlock.height, 32);
    EXPECT_EQ(hurts, 0);
    ride(w, &p->obj);
    frames(2);
    EXPECT_GT(hurts, 0);
}

TEST_F(Spine, TheLayersFollowTheRow) {
    GM_GMK_SPINE_WORK* w = make(97);
    ASSERT_TRUE(called("spawn 365 300,200 flags 0 0,0,0,0 4"));
    ASSERT_TRUE(called("spawn 366 300,200 flags 0 0,0,0,0 4"));
    std::vector<GM_OBJ_WORK*> layers;
    for (GM_OBJ_WORK* o : live(3))
        if (o->parent == &w->gmk.com.obj)
            layers.push_back(o);
    ASSERT_EQ(layers.size(), 2u);
    for (GM_OBJ_WORK* l : layers) {
        EXPECT_EQ(reinterpret_cast<GM_GMK_SPINE_WORK*>(l)->direction, 4);
        EXPECT_EQ(l->objFlags & 0x12u, 0x12u);
    }
    // After 95 frames the row is in the middle of shrinking, so its scale differs from the 4096 it
    // started with. A layer that ignored the row would not match it.
    frames(95);
    const FX32 scale = w->gmk.com.obj.scale.y;
    EXPECT_LT(scale, 4096);
    bool followed = false;
    for (GM_OBJ_WORK* l : layers)
        followed |= l->scale.y == scale;
    EXPECT_TRUE(followed) << "the second layer copies the row's height scale";
    // They go with the row.
    w->gmk.com.obj.objFlags |= GM_OBJ_KILL;
    frames(3);
    for (GM_OBJ_WORK* o : live(3))
        EXPECT_NE(o->parent, &w->gmk.com.obj);
}

TEST_F(Spine, TheLights) {
    gmGmkSpineSetLight();
    const GM_OBJ_LIGHT_SLOT& l = gmObjSys.env.lights[1];
    EXPECT_EQ(l.on, 1);
    gsGameStatus.stageId = 14;
    gmGmkSpineSetLight();
    gmGmkBreakLandSetLights();
    for (int slot : GM_GMK_BLAND_LIGHT_SLOTS)
        EXPECT_EQ(gmObjSys.env.lights[slot].on, 1) << slot;
}

// Built on the spike fixture to share its hurt counter, player and cue count. The needles are
// moved by global calls, which take no object.
class Needle : public Spine {
protected:
    GM_GMK_NEEDLE_WORK* needle() {
        // The base has no parent and is passed over. The needle is the object that has both a
        // parent and a running state.
        for (GM_OBJ_WORK* o : live(3))
            if (o->parent != nullptr && o->stateProc != nullptr)
                return reinterpret_cast<GM_GMK_NEEDLE_WORK*>(o);
        return nullptr;
    }
    int32_t raised(GM_GMK_NEEDLE_WORK* n) {
        return (n->baseHeight - n->gmk.com.obj.pos.y) / kPixel;
    }
};

TEST_F(Needle, TheBaseMakesASunkNeedleThatTheBossRaisesAndLowers) {
    GM_OBJ_WORK* base = gmGmkNeedleBaseCreate(record(263), 300 * kPixel, 200 * kPixel, 0);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->pos.z, -160 * kPixel);
    GM_GMK_NEEDLE_WORK* n = needle();
    ASSERT_NE(n, nullptr);
    GM_OBJ_WORK* o = &n->gmk.com.obj;
    EXPECT_EQ(o->parent, base);
    // The needle starts sunk by its full height, 32 px below the base's y of 200, and heights are
    // measured upward from there.
    EXPECT_EQ(n->baseHeight, 232 * kPixel);
    frames(3);
    EXPECT_EQ(raised(n), 0);
    EXPECT_TRUE(o->objFlags & GM_OBJ_NO_HIT_RECTS);
    gmGmkNeedleLower();
    EXPECT_EQ(o->stateProc, gmGmkNeedleDown) << "lowering a sunk needle does nothing";

    gmGmkNeedleRaise();
    EXPECT_EQ(cues("Boss2_06"), 1);
    // The needle rises 32 px in ten steps of about 3.2 px, and the first frame only begins the
    // move. Whole pixels are rounded down on the way up, so 12.8 reads 12, and up on the way down,
    // so 28.8 reads 29.
    const int32_t heights[] = {0, 3, 6, 9, 12, 16, 19, 22, 25, 28, 32, 32};
    for (int32_t h : heights) {
        frame();
        EXPECT_EQ(raised(n), h);
        // Raising again on every frame must neither restart the move, which would break the
        // heights, nor play the cue again.
        gmGmkNeedleRaise();
    }
    EXPECT_EQ(cues("Boss2_06"), 1) << "raising rising or raised needles replays nothing";
    // Up, it hurts only while something stands on it.
    EXPECT_TRUE(o->objFlags & GM_OBJ_NO_HIT_RECTS);
    GM_PLY_WORK* p = player(300, 180);
    n->gmk.com.collBlock.rider = &p->obj;
    p->obj.rideObj = o;
    frame();
    // The first frame with a rider only switches the hit boxes on. The hit itself is counted in
    // the frame after it.
    EXPECT_FALSE(o->objFlags & GM_OBJ_NO_HIT_RECTS);
    frame();
    EXPECT_EQ(hurts, 1);

    gmGmkNeedleLower();
    // The boxes go off inside the call, before any frame runs and with the rider still in place,
    // so a sinking needle cannot hurt.
    EXPECT_TRUE(o->objFlags & GM_OBJ_NO_HIT_RECTS);
    const int32_t sinking[] = {32, 29, 26, 23, 20, 16, 13, 10, 7, 4, 0};
    for (int32_t h : sinking) {
        frame();
        EXPECT_EQ(raised(n), h);
    }
    EXPECT_EQ(o->stateProc, gmGmkNeedleDown);
}

TEST_F(Needle, TypeThreeSixtyEightMakesNothing) {
    GM_MAP_EVENT_REC* r = record(368);
    EXPECT_EQ(gmGmkNeedleCreateNone(r, 0, 0, 0), nullptr);
    // The record is spent although nothing is made.
    EXPECT_EQ(r->x, 0xFF);
    EXPECT_TRUE(live(3).empty());
}

}  // namespace
