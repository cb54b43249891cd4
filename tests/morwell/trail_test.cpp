// Trails: recording into the 64-point histories, hold and fade, the slot
// and record recycling, ribbons and distortion strips as recorded commands.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_effobj.h"
#include "library/morwell/source/library/ky_particle.h"
#include "library/morwell/source/library/ky_particle_draw.h"
#include "library/morwell/source/library/ky_trail.h"
#include "tests/morwell/draw_record.h"

namespace {

// Gives each test an empty trail area and a view whose numbers can be worked out by hand: identity
// matrices on a 1280 x 720 canvas and an eye at (0, 0, 10). Trails made from param() read their
// position through a pointer to the member at, so a test moves a trail by changing at and running
// its group.
class Trails : public ::testing::Test {
protected:
    void SetUp() override {
        kyEffectInit();
        kyTrailInit();
        kyEffObjInit();
        kyCanvas.canvasWidth = 1280.0f;
        kyCanvas.canvasHeight = 720.0f;
        ZUS_MATRIX identity;
        zuMakeUnitMatrix(&identity);
        kyEffObjSetMatrices(&identity, &identity);
        const ZUS_VECTOR eye = {0, 0, 10};
        kyEffectSetEyePosition(&eye);
    }
    // Clears the trail area while at still exists, since trails point to it.
    void TearDown() override { kyTrailInit(); }

    // A trail that lives 30 frames and fades over the last 10, with half width going from 2 to 1.
    // The first colour is (1, 0, 0, 1) and the second (0, 0, 1, 0), so a blend shows in three of
    // the four components.
    KY_TRAIL_PARAM param() {
        KY_TRAIL_PARAM p = {};
        p.color1[0] = p.color1[3] = 1.0f;
        p.color2[2] = 1.0f;
        p.headHalfWidth = 2.0f;
        p.tailHalfWidth = 1.0f;
        p.source = &at;
        p.texIndex = -1;
        p.recordTime = 30.0f;
        p.fadeTime = 10.0f;
        p.maxPoints = 64;
        p.spriteTexIndex = -1;
        return p;
    }
    KY_TRAIL* create(uint16_t group, uint16_t flags) {
        // A local is enough: the tests go on to read the trail's own copy in trail->param.
        const KY_TRAIL_PARAM p = param();
        return kyTrailCreate(&p, group, flags);
    }
    // Moves the source one unit along X and runs the group.
    void step(uint16_t group = 1) {
        at[0] += 1.0f;
        kyTrailRunGroup(group);
    }
    // Walks a slot's list between its two end markers, which hold no point. The front is the
    // oldest entry and the back the newest. The pointers refer to live entries that a later run
    // may recycle for new points.
    static std::vector<KY_TRAIL_POINT*> points(KY_TRAIL* trail) {
        std::vector<KY_TRAIL_POINT*> out;
        KY_TRAIL_HISTORY& h = kyTrailGetArea()->slots[trail->param.slot];
        for (KY_TRAIL_POINT* p = h.head.next; p != &h.tail; p = p->next) {
            out.push_back(p);
        }
        return out;
    }

    RecordingLists lists;
    float at[3] = {0, 0, 0};
};

// Each run takes one from the remaining time, and the fade is that time over 10, limited to 1.
// After frame 20 it is 10 / 10, after frame 25 it is 5 / 10 and after frame 29 it is 1 / 10.
TEST_F(Trails, RecordingRunsDownAndFadesOverTheLastFrames) {
    KY_TRAIL* trail = create(1, 0);
    ASSERT_NE(nullptr, trail);
    EXPECT_EQ(1, trail->param.pointCount);
    EXPECT_EQ(30.0f, trail->param.remaining);
    std::vector<float> fades;
    for (int frame = 1; frame <= 29; ++frame) {
        step();
        kyTrailDrawGroup(1, nullptr, 0x33);
        fades.push_back(trail->param.fade);
    }
    EXPECT_EQ(1.0f, fades[19]);  // 20 frames at full alpha
    EXPECT_FLOAT_EQ(0.5f, fades[24]);
    EXPECT_FLOAT_EQ(0.1f, fades[28]);
    // One point from creation and one from each of 29 runs.
    EXPECT_EQ(30, trail->param.pointCount);
    const size_t drawn = recordedCommands().size();
    // Frame 1 has two points and draws nothing; frames 2 to 29 give one command each.
    EXPECT_EQ(28u, drawn);  // a body needs three points
    step();                 // the remaining time reaches 0: the trail ends and is swept
    EXPECT_TRUE(kyTrailIsDead(trail));
    EXPECT_EQ(0, kyTrailGetArea()->liveCount);
    EXPECT_EQ(nullptr, kyTrailGetArea()->owners[0]);
    kyTrailDrawGroup(1, nullptr, 0x33);
    // Commands add up over the test, so an unchanged count means the ended trail drew nothing.
    EXPECT_EQ(drawn, recordedCommands().size());
}

TEST_F(Trails, HoldingKeepsTheRemainingTimeUntilReleased) {
    KY_TRAIL_PARAM p = param();
    p.hold = 1;
    KY_TRAIL* trail = kyTrailCreate(&p, 1, 0);
    // More than three times the record time, so a trail that was not held would have ended.
    for (int i = 0; i < 100; ++i) {
        step();
    }
    EXPECT_EQ(30.0f, trail->param.remaining);
    kyTrailDrawGroup(1, nullptr, 0);
    EXPECT_EQ(1.0f, trail->param.fade);
    kyTrailStopHoldAll();
    step();
    // The countdown starts from the full 30 on release; the 100 held frames are not charged
    // afterwards.
    EXPECT_EQ(29.0f, trail->param.remaining);
}

TEST_F(Trails, APointCapRecyclesTheOldestEntry) {
    KY_TRAIL_PARAM p = param();
    p.maxPoints = 8;
    KY_TRAIL* trail = kyTrailCreate(&p, 1, 0);
    // The address is kept to show later that the same entry is used again. Creation records the
    // first point, seven runs fill the cap of 8 and the eighth run has to recycle.
    KY_TRAIL_POINT* first = points(trail).front();
    for (int i = 0; i < 8; ++i) {
        step();
    }
    const std::vector<KY_TRAIL_POINT*> list = points(trail);
    EXPECT_EQ(8, trail->param.pointCount);
    ASSERT_EQ(8u, list.size());
    EXPECT_EQ(first, list.back());  // the ninth point took the oldest entry
    for (size_t i = 1; i < list.size(); ++i) {
        // The reused entry must move to the newest end of the list, or x would not rise from 1 to
        // 8.
        EXPECT_LT(list[i - 1]->position.x, list[i]->position.x);  // oldest to newest
    }
    EXPECT_EQ(8.0f, list.back()->position.x);
    EXPECT_EQ(1.0f, list.back()->direction.x);
    EXPECT_TRUE(list.back()->flags & KY_TRAIL_POINT_RECORDED);
}

// Fixed-point sources count 4096 as one unit and have Y turned over: 4096 * 2 becomes -2. Z comes
// from sourceZ on the same scale, -65536 / 4096 = -16, and not from the third element.
TEST_F(Trails, FixedPointSourcesAndShifts) {
    int32_t fx[3] = {4096 * 3, 4096 * 2, 0};
    KY_TRAIL_PARAM p = param();
    p.source = fx;
    p.sourceZ = -65536.0f;
    KY_TRAIL* trail = kyTrailCreate(&p, 1, KY_TRAIL_FX32_SOURCE);
    KY_TRAIL_POINT* point = points(trail).front();
    EXPECT_EQ(3.0f, point->position.x);
    EXPECT_EQ(-2.0f, point->position.y);
    EXPECT_EQ(-16.0f, point->position.z);
    kyTrailRunGroup(1);  // a source that does not move
    // Two equal positions give no direction, so +X is used and later width and offset sums still
    // have a unit vector.
    EXPECT_EQ(1.0f, points(trail).back()->direction.x);
    EXPECT_EQ(0.0f, points(trail).back()->direction.y);
    const ZUS_VECTOR4 offset = {-10, 0, 0, 1};
    kyTrailShiftAll(&offset);
    // Both recorded points move, not just the newest: 3 - 10 = -7.
    for (KY_TRAIL_POINT* q : points(trail)) {
        EXPECT_EQ(-7.0f, q->position.x);
    }
}

TEST_F(Trails, SlotsAndRecordsAreReusedWithoutLeavingAnyListedTwice) {
    std::vector<KY_TRAIL*> made;
    for (int i = 0; i < KY_TRAIL_MAX; ++i) {
        // The sixth trail goes alone into group 4, so that killing the group frees exactly one
        // slot.
        made.push_back(create(i == 5 ? 4 : 1, 0));
        ASSERT_NE(nullptr, made.back());
    }
    EXPECT_EQ(16, kyTrailGetArea()->liveCount);
    // The 17th takes slot 0 and ends its owner.
    KY_TRAIL* seventeenth = create(1, 0);
    ASSERT_NE(nullptr, seventeenth);
    EXPECT_EQ(0, seventeenth->param.slot);
    EXPECT_EQ(seventeenth, kyTrailGetArea()->owners[0]);
    EXPECT_EQ(16, kyTrailGetArea()->liveCount);
    // A trail ended by a kill gives its record back before the next creation.
    kyTrailKillGroup(4);
    EXPECT_EQ(15, kyTrailGetArea()->liveCount);
    kyTrailKillGroup(4);  // ending twice releases once
    // A second release would lower the count to 14 and could hand the same record to two trails.
    // The two creations below would bring that to light.
    EXPECT_EQ(15, kyTrailGetArea()->liveCount);
    KY_TRAIL* a = create(1, 0);
    KY_TRAIL* b = create(1, 0);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    // Every live trail still owns its own slot and record.
    std::set<KY_TRAIL*> owners;
    for (KY_TRAIL* owner : kyTrailGetArea()->owners) {
        if (owner != nullptr) {
            EXPECT_FALSE(kyTrailIsDead(owner));
            owners.insert(owner);
        }
    }
    // The set merges repeated pointers, so equal sizes mean that no trail owns two slots.
    EXPECT_EQ(size_t(kyTrailGetArea()->liveCount), owners.size());
    // 40 runs exceed the record time of 30, and the mask 0xFFFF takes in every group, so all
    // trails run out.
    for (int i = 0; i < 40; ++i) {
        step(0xFFFF);
    }
    EXPECT_EQ(0, kyTrailGetArea()->liveCount);

    KY_TRAIL_PARAM none = param();
    none.source = nullptr;
    EXPECT_EQ(nullptr, kyTrailCreate(&none, 1, 0));
}

TEST_F(Trails, RibbonsFromNewestToOldest) {
    KY_TRAIL_PARAM p = param();
    p.spriteOn = 1;
    p.spriteTexIndex = 2;
    p.spriteSize = 4.0f;
    p.color3[1] = p.color3[3] = 1.0f;
    p.texIndex = 7;
    p.blendPreset = 1;
    kyTrailCreate(&p, 1, 0);
    for (int i = 0; i < 3; ++i) {
        step();  // points at x = 0, 1, 2, 3 moving along X
    }
    // Stands in for a texture list; the test compares its address and does not look inside.
    static int list;
    const auto* tex = reinterpret_cast<const ZUS_TEXLIST*>(&list);
    kyTrailDrawGroup(1, tex, 0x44);
    const std::vector<KY_DRAW_CMD> cmds = recordedCommands();
    ASSERT_EQ(2u, cmds.size());
    const auto* sprite = static_cast<const KY_DRAW_PRIM*>(cmds[0].data);
    EXPECT_EQ(2, sprite->texIndex);
    EXPECT_EQ(6, sprite->vertexCount);
    const auto* sv = static_cast<const KY_PARTICLE_VERTEX_UV*>(sprite->vertices);
    EXPECT_EQ(1.0f, sv[0].x);  // N (3, 0, 0) + (-2, +2)
    EXPECT_EQ(2.0f, sv[0].y);
    // Colour words hold element 0 in the top byte and element 3 in the lowest, so (0, 1, 0, 1)
    // becomes 00 FF 00 FF.
    EXPECT_EQ(0x00FF00FFu, sv[0].color);

    const auto* body = static_cast<const KY_DRAW_PRIM*>(cmds[1].data);
    EXPECT_EQ(0x44u, cmds[1].key);
    EXPECT_EQ(KY_DRAW_HANDLER_PRIM, cmds[1].handler);
    EXPECT_EQ(4, body->vertexType);
    EXPECT_EQ(7, body->texIndex);
    EXPECT_EQ(tex, body->texList);
    // Four points make three quads of two triangles each.
    EXPECT_EQ(6 * 3, body->vertexCount);
    EXPECT_EQ(1, body->blend);
    EXPECT_EQ(1, body->destFactor);  // additive
    // The distance from the eye at (0, 0, 10) to the newest point at (3, 0, 0).
    EXPECT_FLOAT_EQ(std::sqrt(9.0f + 100.0f), body->depth);
    const auto* v = static_cast<const KY_PARTICLE_VERTEX_UV*>(body->vertices);
    // First quad: N + S, Q + S, N - S with S = (0, 2, 0) from the head width.
    EXPECT_EQ(3.0f, v[0].x);
    EXPECT_EQ(2.0f, v[0].y);
    EXPECT_EQ(1.0f, v[0].u);
    EXPECT_EQ(0.0f, v[0].v);
    EXPECT_EQ(2.0f, v[1].x);
    EXPECT_FLOAT_EQ(0.75f, v[1].u);  // (n - 1) / n
    EXPECT_EQ(1.0f, v[2].v);
    EXPECT_EQ(0xFF0000FFu, v[0].color);
    // Second quad ends at x = 1 with the width and colour at d = 2/4.
    EXPECT_EQ(1.0f, v[7].x);
    EXPECT_FLOAT_EQ(1.5f, v[7].y);
    EXPECT_FLOAT_EQ(0.5f, v[7].u);
    // Halfway between the two colours is (0.5, 0, 0.5, 0.5); 0.5 * 255 = 127.5 is cut to 7F.
    EXPECT_EQ(0x7F007F7Fu, v[7].color);
    // Third quad ends at the oldest point.
    EXPECT_EQ(0.0f, v[13].x);
    // The oldest of four points lies at d = 3/4, so the width is 2 - 0.75 and the tail width of 1
    // is not quite reached.
    EXPECT_FLOAT_EQ(1.25f, v[13].y);
}

TEST_F(Trails, GroupTwoDrawsDistortionStrips) {
    KY_TRAIL_PARAM p = param();
    p.displacement = 0.5f;
    kyTrailCreate(&p, 2, 0);
    kyTrailCreate(&p, 1, 0);
    kyTrailCreate(&p, 6, 0);
    for (int i = 0; i < 3; ++i) {
        step(0xFFFF);
    }
    // Mask 3 selects all three trails, since 6 & 3 is 2. A distortion strip needs the group to
    // equal 2, so group 6 draws an ordinary ribbon.
    kyTrailDrawGroup(3, nullptr, 0x55);  // group 6 shares bit 1 but is not exactly 2
    std::vector<KY_DRAW_CMD> cmds = recordedCommands();
    ASSERT_EQ(3u, cmds.size());
    EXPECT_EQ(KY_DRAW_HANDLER_EFFECT, cmds[0].handler);
    EXPECT_EQ(KY_DRAW_HANDLER_PRIM, cmds[1].handler);
    EXPECT_EQ(KY_DRAW_HANDLER_PRIM, cmds[2].handler);
    const auto* effect = static_cast<const KY_DRAW_EFFECT*>(cmds[0].data);
    EXPECT_EQ(8, effect->vertexCount);  // 2n
    EXPECT_EQ(1, effect->strip);
    EXPECT_EQ(0, effect->blendMode);
    EXPECT_EQ(1u, effect->alphaBlend);
    // Identity matrices: x = 640 + 640 x; samples of the first four are the points.
    const KY_EFFOBJ_VERTEX& v0 = effect->vertices[0];
    // Gives 2560, beyond the canvas: positions and the samples made from them are not clamped.
    EXPECT_FLOAT_EQ(640.0f + 640.0f * 3.0f, v0.x);
    EXPECT_FLOAT_EQ(360.0f - 360.0f * 2.0f, v0.y);
    EXPECT_FLOAT_EQ(v0.x / 1280.0f, v0.u);
    EXPECT_FLOAT_EQ(v0.y / 720.0f, v0.v);
    // Later samples are moved by the direction times the amount.
    const KY_EFFOBJ_VERTEX& v4 = effect->vertices[4];
    // The direction is one unit along X, 640 pixels here, and the amount 0.5 makes that 320. It
    // has no Y part, so v below stays unshifted.
    EXPECT_FLOAT_EQ((v4.x + 640.0f * 0.5f) / 1280.0f, v4.u);
    EXPECT_FLOAT_EQ(v4.y / 720.0f, v4.v);

    // Mask 4 matches group 6 alone and adds a fourth command to the three already recorded.
    kyTrailDrawGroup(4, nullptr, 0x55);
    cmds = recordedCommands();
    ASSERT_EQ(4u, cmds.size());
    EXPECT_EQ(KY_DRAW_HANDLER_PRIM, cmds[3].handler);
}

}  // namespace
