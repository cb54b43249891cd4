// Spears: the cycle on the frame clock, the record's reach, waits and speed,
// the overshoot correction, spears made late standing in step, the shaft.
#include <vector>

#include "tests/game/gimmick/gimmick_harness.h"

namespace {

// A spear takes its place in the cycle from the frame count, so the script ties the count to the
// frames run. Without it the expected frame numbers would mean nothing.
class Spear : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        gmMainWork.frameCount = 0;
        // The game main's clock: frame k runs at count k.
        script([](int k) { gmMainWork.frameCount = k; });
    }
    GM_GMK_SPEAR_WORK* make(GM_MAP_EVENT_REC* r) {
        GM_OBJ_WORK* obj = nullptr;
        switch (r->type) {
            case 156: obj = gmGmkSpearUpCreate(r, 100 * kPixel, 200 * kPixel, 0); break;
            case 157: obj = gmGmkSpearDownCreate(r, 100 * kPixel, 200 * kPixel, 0); break;
            case 158: obj = gmGmkSpearLeftCreate(r, 100 * kPixel, 200 * kPixel, 0); break;
            default: obj = gmGmkSpearRightCreate(r, 100 * kPixel, 200 * kPixel, 0); break;
        }
        return reinterpret_cast<GM_GMK_SPEAR_WORK*>(obj);
    }
    // Distance out along the travel, in FX32.
    static FX32 out(const GM_GMK_SPEAR_WORK* w) {
        // The difference is turned for each direction so that outward is positive, which lets the
        // tests compare spears without regard to which way they point.
        const GM_OBJ_VEC& p = w->gmk.com.obj.pos;
        switch (w->direction) {
            case 0: return 200 * kPixel - p.y;
            case 1: return p.y - 200 * kPixel;
            case 2: return 100 * kPixel - p.x;
            default: return p.x - 100 * kPixel;
        }
    }
    // A match needs both the parent and the follow flag, so another object that has the spear as
    // its parent is not mistaken for the shaft.
    GM_OBJ_WORK* shaftOf(const GM_GMK_SPEAR_WORK* w) {
        for (GM_OBJ_WORK* o : live(5))
            if (o->parent == &w->gmk.com.obj && (o->objFlags & GM_OBJ_FOLLOW_PARENT))
                return o;
        return nullptr;
    }
};

// The period is 120 frames in, 6 moving, 120 out and 6 moving, 252 in all, since 48 px at 8 px a
// frame take 6 steps. The first moving frame already shows two steps, 16 px, so the full 48 px are
// reached at frame 125.
TEST_F(Spear, TheDefaultCycle) {
    GM_GMK_SPEAR_WORK* w = make(record(159));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(gmGmkSpearPeriod(w), 252u);
    std::vector<int32_t> px;
    for (int k = 0; k < 260; ++k) {
        frame();
        px.push_back(out(w) / kPixel);
    }
    for (int k = 0; k <= 120; ++k)
        EXPECT_EQ(px[k], 0) << k;
    const int32_t extension[] = {16, 24, 32, 40, 48, 48};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(px[121 + i], extension[i]) << 121 + i;
    for (int k = 126; k <= 246; ++k)
        EXPECT_EQ(px[k], 48) << k;
    const int32_t retraction[] = {32, 24, 16, 8, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(px[247 + i], retraction[i]) << 247 + i;
    for (int k = 252; k < 260; ++k)
        EXPECT_EQ(px[k], 0) << k;
    int cues = 0;
    for (const std::string& c : gmkCalls.calls)
        cues += c == "cue Spear";
    // The 260 frames hold one extension and one retraction, so a single cue means that only one of
    // the two moves sounds.
    EXPECT_EQ(cues, 1);
    const GM_HIT_RECT& head = w->gmk.com.rectAtk;
    EXPECT_EQ(head.flags & (GM_RECT_ACTIVE | GM_RECT_CONTACT), GM_RECT_ACTIVE | GM_RECT_CONTACT);
    EXPECT_EQ(head.x0, -16);
    EXPECT_EQ(head.z1, 500);
    EXPECT_FALSE(w->gmk.com.rectDef.flags & GM_RECT_ACTIVE);
    EXPECT_EQ(w->gmk.com.obj.angle.z, 0x4000);
}

// The parameters are signed bytes whose meaning depends on the axis. Vertical spears read the
// first as a wait and the second as the reach, horizontal ones the other way round. The reach must
// point along the travel: 0xFB is -5 and gives an upward spear 5 px, while +5 is against it and
// leaves the default 48.
TEST_F(Spear, RecordRules) {
    struct Case {
        uint16_t type, flags;
        uint8_t p0, p1, p2;
        int32_t reach, waitOut, waitIn;
        FX32 speed;
    };
    const Case cases[] = {
        {159, 0, 0, 0, 0, 48, 120, 120, 0x8000},      // both waits 0 keep 120
        {156, 0, 0, 5, 0, 48, 120, 120, 0x8000},      // reach against the travel
        {156, 0, 30, 0xFB, 9, 5, 30, 9, 0x8000},      // -5 up: 5 px
        {157, 0, 0xF0, 20, 0, 20, 120, 120, 0x8000},  // a negative wait keeps 120
        {158, 0, 0xF6, 7, 0, 10, 7, 120, 0x8000},
        {159, 0x14, 0, 0, 0, 48, 120, 120, 0x7000},  // 7 px a frame
        {159, 0x03, 0, 0, 0, 48, 120, 120, 0x8C00},
        {159, 0x10, 0, 0, 0, 48, 120, 120, 0x4000},
    };
    for (const Case& c : cases) {
        GM_GMK_SPEAR_WORK* w = make(record(c.type, c.flags, c.p0, c.p1, c.p2));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->distance, c.reach * kPixel) << c.type << " " << int(c.p1);
        EXPECT_EQ(w->waitOut, c.waitOut) << c.type;
        EXPECT_EQ(w->waitIn, c.waitIn) << c.type;
        EXPECT_EQ(w->speed, c.speed) << c.flags;
    }
}

// At 7 px a frame, 48 px need 7 steps, and those make 49. The head stands 1 px too far for one
// frame before the next brings it to the exact reach.
TEST_F(Spear, TheLastStepTakesBackTheOvershoot) {
    GM_GMK_SPEAR_WORK* w = make(record(159, 0x14));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(gmGmkSpearMoveFrames(w), 7);
    frames(127);
    EXPECT_EQ(out(w), 49 * kPixel);  // six frames into the move
    frame();
    EXPECT_EQ(out(w), 48 * kPixel);
}

TEST_F(Spear, SpearsMadeLateStandWhereTheClockSays) {
    GM_GMK_SPEAR_WORK* always = make(record(157));
    ASSERT_NE(always, nullptr);
    std::vector<GM_GMK_SPEAR_WORK*> late;
    for (int k = 0; k < 420; ++k) {
        // The late spears are made while the first is extending, resting outside, retracting, and
        // outside again in the second cycle. Each is made before the frame runs, so its first step
        // sees the same count as the old one.
        if (k == 122 || k == 130 || k == 250 || k == 380) {
            late.push_back(make(record(157)));
            ASSERT_NE(late.back(), nullptr);
        }
        frame();
        if (k == 122) {
            EXPECT_EQ(out(late.back()), 24 * kPixel);  // three steps out
        }
        // Checked on every later frame as well, so a late spear that starts in the right place but
        // drifts afterwards also fails.
        for (GM_GMK_SPEAR_WORK* s : late)
            ASSERT_EQ(out(s), out(always)) << k;
    }
}

TEST_F(Spear, TheShaftStretchesWithTheHead) {
    GM_GMK_SPEAR_WORK* w = make(record(156));
    ASSERT_NE(w, nullptr);
    GM_OBJ_WORK* shaft = shaftOf(w);
    ASSERT_NE(shaft, nullptr);
    frames(2);
    EXPECT_EQ(shaft->scale.y, 0);
    frames(130);
    ASSERT_EQ(out(w), 48 * kPixel);
    frame();
    // The shaft has no length while the head is in. At 48 px its scale is 9.6, which is 39321
    // after the fraction is cut.
    EXPECT_EQ(shaft->scale.y, 39321);
}

}  // namespace
