// Freed animals (kind by zone, the wait and the hops, the map animal's hops
// and the ending's hop on the spot) and the score pop-up (digits, rise,
// life) and the plain object.
#include "tests/game/gimmick/gimmick_harness.h"

namespace {

// Checks how freed animals get their kind, wait and hop, then how the score pop-up places its
// digits, rises and dies, and what a plain object starts with. Animals are driven either by whole
// frames, where gravity and terrain act, or by calling the state routine directly, which isolates
// one landing. Pop-up digits are read back from the harness's call log, so a test clears that log
// before it creates another pop-up. The random seed and the ending flag are globals, set by hand
// before the call that reads them.
class Animal : public GimmickHarness {
protected:
    // One landing: the state routine with the ground under the feet.
    static void land(GM_OBJ_WORK* obj) {
        // No movement step runs here, so vel.y reads back as exactly -16384, while after a whole
        // frame it already includes gravity.
        obj->moveFlags |= GM_MOVE_ON_GROUND;
        obj->stateProc(obj);
    }
};

TEST_F(Animal, TheKindByZoneKindAndBit) {
    struct Row {
        int32_t zoneKind, bit, kind;
    };
    const Row rows[] = {{0, 1, 3}, {0, 2, 1}, {1, 1, 4}, {1, 2, 0}, {2, 1, 2},
                        {2, 2, 1}, {3, 1, 4}, {3, 2, 3}, {4, 1, 0}, {5, 2, 0}};
    for (const Row& r : rows)
        EXPECT_EQ(gmGmkFreedAnimalKind(r.zoneKind, r.bit), r.kind) << r.zoneKind << "," << r.bit;
    // Bit 0 steps the shared seed and reads its bit 16.
    gmRandSeed = 0;
    EXPECT_EQ(gmGmkFreedAnimalKind(0, 0), 3);  // 0x3C6EF35F: bit 16 clear
    // From seed 0 a single step leaves just the generator's additive constant, so this exact value
    // shows that one number was drawn.
    EXPECT_EQ(gmRandSeed, 1013904223u);
    gmRandSeed = 0x10000u - 1013904223u;  // steps to 0x10000: bit 16 set
    EXPECT_EQ(gmGmkFreedAnimalKind(0, 0), 1);
}

TEST_F(Animal, AFreedAnimalWaitsThenHopsAwayFromTheParent) {
    GM_OBJ_WORK* parent = createBox(100, 200);
    // Without terrain and gravity the parent stays at 100, 200, and the animal's place can be
    // worked out from it: 100 + 8 and 200 - 4.
    parent->moveFlags |= GM_MOVE_NO_TERRAIN;
    parent->moveFlags &= ~GM_MOVE_GRAVITY;
    GM_OBJ_WORK* a = gmGmkFreedAnimalCreate(parent, 8 * kPixel, -4 * kPixel, 0, 1, 1, 3);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->work0, 3);  // stage 0 is zone kind 0
    EXPECT_EQ(a->pos.x, 108 * kPixel);
    EXPECT_EQ(a->pos.y, 196 * kPixel);
    EXPECT_EQ(a->pos.z, -32 * kPixel);
    EXPECT_EQ(a->viewMargin, 64);
    EXPECT_FALSE(a->objFlags & GM_OBJ_NO_RANGE_CHECK);
    EXPECT_TRUE(a->objFlags & GM_OBJ_NO_HIT_RECTS);
    EXPECT_EQ(reinterpret_cast<GM_OBJ_MODEL*>(a->model)->layerKey, 4u);  // kind 3: model 3
    // The last argument of the creation is the wait: with 3, two frames pass without movement and
    // the hop comes in the third.
    frames(2);
    EXPECT_EQ(a->pos.y, 196 * kPixel);
    frame();
    EXPECT_EQ(a->vel.y, -16384 + 864);  // the hop, then this frame's gravity
    EXPECT_EQ(a->gravity, 864);
    EXPECT_EQ(a->pos.z, 32 * kPixel);
    EXPECT_TRUE(a->moveFlags & GM_MOVE_GRAVITY);
    // It falls to the floor and hops right.
    for (int i = 0; i < 120 && a->vel.x == 0; ++i)
        frame();
    EXPECT_EQ(a->vel.x, 5120);
    // The two headings mirror each other around 0xC000: 0xE800 lies 0x2800 above it and 0x9800
    // lies 0x2800 below.
    EXPECT_EQ(a->angle.y, 0xE800);
    EXPECT_LT(a->vel.y, 0);
    EXPECT_LE(a->pos.y, 256 * kPixel);

    GM_OBJ_WORK* left = gmGmkFreedAnimalCreate(parent, 0, 0, 0, 2, 0, 0);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->work0, 1);
    EXPECT_EQ(left->gravity, 672);  // not yet: the kind's gravity comes with the first hop
    frame();
    EXPECT_EQ(left->gravity, 480);
    land(left);
    EXPECT_EQ(left->vel.x, -5120);
    EXPECT_EQ(left->angle.y, 0x9800);
}

TEST_F(Animal, AMapAnimalHopsTwiceEachWayUntilTheEndingClosesThenOnTheSpot) {
    // The low three bits are the kind, here 4, and 0x8 makes the first hops go left.
    GM_OBJ_WORK* a = gmGmkFreedAnimalFromMap(record(280, 0x8 | 4), 100 * kPixel, 200 * kPixel, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->vel.y, 4 * kPixel);
    EXPECT_EQ(a->gravity, 480);
    EXPECT_EQ(a->pos.z, -32 * kPixel);
    // Two left and two right make a full round; the fifth hop shows that the round starts again.
    const FX32 hops[] = {-5120, -5120, 5120, 5120, -5120};
    for (FX32 vx : hops) {
        land(a);
        EXPECT_EQ(a->vel.x, vx);
        EXPECT_EQ(a->angle.y, vx > 0 ? 0xE800 : 0x9800);
        EXPECT_EQ(a->vel.y, -16384);
    }
    gmkCalls.endingClosing = 1;
    land(a);
    EXPECT_EQ(a->vel.x, 0);
    EXPECT_EQ(a->angle.y, 0xC000);

    // Flag 0x10 starts to the right; a record without 0x18 hops on the spot.
    gmkCalls.endingClosing = 0;
    GM_OBJ_WORK* right = gmGmkFreedAnimalFromMap(record(280, 0x10), 0, 0, 0);
    ASSERT_NE(right, nullptr);
    land(right);
    EXPECT_EQ(right->vel.x, 5120);
    GM_OBJ_WORK* still = gmGmkFreedAnimalFromMap(record(280, 2), 0, 0, 0);
    ASSERT_NE(still, nullptr);
    land(still);
    EXPECT_EQ(still->vel.x, 0);
}

TEST_F(Animal, AMapAnimalOfAKindBeyondTheTableIsDeclined) {
    // Three bits can hold up to 7, but the kinds end at 4.
    for (uint16_t kind = 5; kind <= 7; ++kind) {
        GM_MAP_EVENT_REC* r = record(280, kind);
        EXPECT_EQ(gmGmkFreedAnimalFromMap(r, 0, 0, 0), nullptr);
        EXPECT_EQ(r->x, 0xFF);
    }
}

class ScorePopup : public GimmickHarness {
protected:
    // Keeps the digit entries in call order and drops other logged calls, so that whole lists can
    // be compared.
    std::vector<std::string> digitCalls() const {
        std::vector<std::string> out;
        for (const std::string& c : gmkCalls.calls)
            if (c.rfind("effect ", 0) == 0 || c.rfind("offset ", 0) == 0)
                out.push_back(c);
        return out;
    }
    static std::string offset(int px) { return "offset " + std::to_string(px * 4096) + ",0,0"; }
};

TEST_F(ScorePopup, DigitsCentredCappedAndNoneForZero) {
    // Digits go from right to left, 12 px apart, with effect 59 for 0: 1200 gives 0, 0, 2, 1 at
    // 18, 6, -6 and -18.
    gmEffCreateScorePopup(1200, 100 * kPixel, 200 * kPixel, 4096, 0);
    const std::vector<std::string> expected = {"effect 59", offset(18), "effect 59", offset(6),
                                               "effect 61", offset(-6), "effect 60", offset(-18)};
    EXPECT_EQ(digitCalls(), expected);

    gmkCalls.calls.clear();
    // More than five digits is capped to 99999, so five nines run from 24 down to -24.
    gmEffCreateScorePopup(123456, 0, 0, 4096, 0);
    std::vector<std::string> nines;
    for (int i = 0; i < 5; ++i) {
        nines.push_back("effect 68");
        nines.push_back(offset(24 - 12 * i));
    }
    EXPECT_EQ(digitCalls(), nines);

    gmkCalls.calls.clear();
    // The earlier pop-ups are still alive, so the count is compared with this one and not with
    // zero.
    const size_t before = live(0).size();
    gmEffCreateScorePopup(0, 0, 0, 4096, 0);
    gmEffCreateScorePopup(-5, 0, 0, 4096, 0);
    EXPECT_TRUE(digitCalls().empty());
    EXPECT_EQ(live(0).size(), before);
}

TEST_F(ScorePopup, ItRisesAboutItsHeightIn30FramesAndDiesAt45) {
    gmEffCreateScorePopup(100, 100 * kPixel, 216 * kPixel, 0, 0);  // h = 24 px
    std::vector<GM_OBJ_WORK*> all = live(0);
    ASSERT_EQ(all.size(), 1u);
    auto* p = reinterpret_cast<GM_GMK_POPUP_WORK*>(all[0]);
    EXPECT_EQ(p->obj.pos.y, 200 * kPixel);
    EXPECT_EQ(p->obj.pos.z, 288 * kPixel);
    EXPECT_EQ(p->height, 24 * kPixel);
    frames(30);
    // y grows downwards, so the rise is start minus present; trackY is the height without the
    // wobble.
    const FX32 rise = 200 * kPixel - p->trackY;
    EXPECT_NEAR(rise, 24 * kPixel, kPixel);
    frames(2);
    EXPECT_EQ(p->riseSpeed, 0);
    const FX32 top = p->trackY;
    frames(5);
    EXPECT_EQ(p->trackY, top);
    EXPECT_EQ(p->obj.pos.y, top);
    // 30 + 2 + 5 frames have passed, so this reaches frame 44, the last one alive.
    frames(44 - 37);
    EXPECT_FALSE(p->obj.objFlags & (GM_OBJ_KILL | GM_OBJ_DEAD));
    frame();
    EXPECT_TRUE(p->obj.objFlags & (GM_OBJ_KILL | GM_OBJ_DEAD));
}

TEST_F(ScorePopup, TheWobbleByIndex) {
    // Index 3: 2 px steps; the first step is (0, -1) after one frame step.
    gmEffCreateScorePopup(5, 100 * kPixel, 216 * kPixel, 0, 3);
    auto* p = reinterpret_cast<GM_GMK_POPUP_WORK*>(live(0).at(0));
    frame();
    EXPECT_EQ(p->obj.pos.x, 100 * kPixel);
    EXPECT_EQ(p->obj.pos.y, p->trackY - 2 * kPixel);
    frame();
    EXPECT_EQ(p->obj.pos.x, 102 * kPixel);
    EXPECT_EQ(p->obj.pos.y, p->trackY);
}

TEST_F(ScorePopup, ThePlainObject) {
    GM_OBJ_WORK* o = gmObjCreatePlain();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->category, 6);
    EXPECT_EQ(o->objFlags & 0x12u, 0x12u);
    EXPECT_TRUE(o->moveFlags & GM_MOVE_NO_TERRAIN);
    EXPECT_EQ(o->gravity, 672);
    EXPECT_EQ(o->fallLimit, 15 * kPixel);
    // A plain object gets a draw routine but no state, post or range routine.
    EXPECT_EQ(o->stateProc, nullptr);
    EXPECT_EQ(o->postProc, nullptr);
    EXPECT_EQ(o->rangeProc, nullptr);
    EXPECT_NE(o->drawProc, nullptr);
}

}  // namespace
