// Decorations and their holder: the attribute table's columns and telling
// rows, the families made from records, touches of swings and cards, the
// side-timed counters, the shutters and their cues, and the scene copies of
// a recorded list by zone kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gimmick/gm_gmk_water_slider.h"
#include "game/include/gm_main_work.h"
#include "game/stage/gm_deco.h"
#include "game/stage/gm_deco_attr.h"
#include "game/stage/gm_evt.h"
#include "game/stage/gm_water.h"
#include "tests/game/stage/map_fixture.h"

namespace {

// Cue names heard since the last clear, in order. The list stands outside the fixture because the
// hook is a plain function pointer and listen has no object to reach. A test that counts cues
// clears it just before the call it measures.
std::vector<std::string> cues;
// Stands in for gmDecoPlayCue. It stores a copy of the name as a std::string, so the caller's
// pointer need not outlive the call.
void listen(GS_SE_PLAYER*, const char* cue) { cues.emplace_back(cue); }

// Fixture with a decoration holder on stage 0 and the cue hook turned to listen. Tests make
// decorations from records of their own and mostly call the state and touch routines directly, so
// one call is one step and no frame runs in between.
class Deco : public MapWorld {
protected:
    void SetUp() override {
        MapWorld::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the holder would be set up on a half-built world.
        if (HasFatalFailure())
            return;
        cues.clear();
        saved_ = gmDecoPlayCue;
        gmDecoPlayCue = listen;
        // The stage decides the zone kind that the scene copies go by; the scene copy test later
        // moves on to stages 8 and 12.
        gsGameStatus.stageId = 0;
        gmDecoInitHolder();
    }
    // Undoes SetUp in reverse: the holder goes and the cue hook is put back while the base world
    // still stands.
    void TearDown() override {
        gmDecoPostRelease();
        gmDecoPlayCue = saved_;
        MapWorld::TearDown();
    }
    // Makes a decoration from a fresh record at a point given in pixels; positions are fixed
    // point, so x 100 becomes 409600. The record's x starts at 7, which a successful creator
    // overwrites with 0xFF and a release puts back, so tests can read from it whether the record
    // is in use. Null comes back both for a type without a creator and for a creator that
    // declines.
    GM_OBJ_WORK* make(uint16_t type, int32_t x = 100, int32_t y = 100) {
        records_.push_back(GM_MAP_DECO_REC{});
        GM_MAP_DECO_REC* r = &records_.back();
        r->x = 7;
        r->type = type;
        GM_DECO_CREATOR c = gmDecoCreatorTable[type];
        return c != nullptr ? c(r, x * 4096, y * 4096, 0) : nullptr;
    }
    // A decoration writes to its record again when it is released, so records must not move while
    // objects live. Reserve the room before the first make; a push_back past the capacity would
    // leave the objects with stale addresses.
    std::vector<GM_MAP_DECO_REC> records_ = std::vector<GM_MAP_DECO_REC>();
    void (*saved_)(GS_SE_PLAYER*, const char*) = nullptr;

    // Call first in a test that makes decorations. It holds 64 records; a test that makes more has
    // to reserve more before its first make.
    void SetUpRecords() { records_.reserve(64); }
};

TEST(DecoAttr, ColumnDefaultsAndTellingRows) {
    const GM_DECO_ATTR& d = gmDecoAttrTable[0];
    EXPECT_EQ(d.model[0], 3);
    EXPECT_EQ(d.model[1], -1);
    EXPECT_EQ(d.disp, 0x400000u);
    EXPECT_EQ(d.motion[0], -1);
    EXPECT_EQ(d.material[1], -1);
    EXPECT_EQ(d.param1, 0);
    EXPECT_EQ(d.decoFlags, 0u);
    EXPECT_EQ(d.state, nullptr);
    EXPECT_EQ(d.touch, nullptr);
    EXPECT_EQ(d.draw, gmDecoDraw);
    EXPECT_EQ(d.offset[2], 32 * 4096);
    EXPECT_EQ(d.layer, 0);
    // One expected table row. The z is in whole units and is multiplied by 4096 when compared; the
    // box sides are compared as they stand.
    struct Row {
        int type;
        int32_t p1, p2;
        uint32_t flags;
        int16_t w, h;
        int32_t z, layer;
    };
    const Row rows[] = {
        {14, 14, 0, 0, 0, 0, 224, 0},         {54, 54, 0, 0, 0, 0, 224, 0},
        {17, 0, 60, 0x400, 16, 64, -96, 0},   {26, 1, 30, 0, 32, 16, 224, 0},
        {20, 0, 0, 0x8, 0, 0, 224, 9},        {27, 0, 0, 0x8, 0, 0, -160, 12},
        {72, 0, 0, 0x8, 0, 0, -161, 12},      {170, 0, 0, 0xA4, 512, 192, -336, 0},
        {174, 300, 300, 0x86, 0, 0, -336, 0}, {182, 128, 0, 0x240, 0, 0, -304, 0},
        {183, 230, 0, 0x84, 0, 0, -336, 0},   {186, 15, 0, 0, 16, 32, -96, 0},
        {189, 20, 0, 0, 16, 32, -96, 0},      {193, 15, 0, 0x800, 16, 32, -96, 0},
        {99, 0, 0, 0, 0, 0, 240, 8},
    };
    for (const Row& r : rows) {
        const GM_DECO_ATTR& a = gmDecoAttrTable[r.type];
        EXPECT_EQ(a.param1, r.p1) << r.type;
        EXPECT_EQ(a.param2, r.p2) << r.type;
        EXPECT_EQ(a.decoFlags, r.flags) << r.type;
        EXPECT_EQ(a.box[0], r.w) << r.type;
        EXPECT_EQ(a.box[1], r.h) << r.type;
        EXPECT_EQ(a.offset[2], r.z * 4096) << r.type;
        EXPECT_EQ(a.layer, r.layer) << r.type;
    }
    EXPECT_EQ(gmDecoAttrTable[182].offset[1], -54 * 4096);
    EXPECT_EQ(gmDecoAttrTable[68].offset[0], 32 * 4096);
    // Type 141 packs two 16-bit values into param1: 32 in the low half and -58, or 0xFFC6, in the
    // high half. The cast to int16_t brings the sign back.
    EXPECT_EQ(gmDecoAttrTable[141].param1 & 0xFFFF, 32);
    EXPECT_EQ(static_cast<int16_t>(gmDecoAttrTable[141].param1 >> 16), -58);
    EXPECT_EQ(gmDecoAttrTable[45].material[0], 6);
    EXPECT_EQ(gmDecoAttrTable[53].material[0], 7);
    EXPECT_EQ(gmDecoAttrTable[9].material[1], 12);
    EXPECT_EQ(gmDecoAttrTable[176].motion[1], 2);
    EXPECT_EQ(gmDecoAttrTable[20].draw, gmDecoDrawDistortTrail);
    EXPECT_EQ(gmDecoAttrTable[47].draw, gmDecoDrawDistort);
    EXPECT_EQ(gmDecoAttrTable[183].draw, gmDecoDrawReflect);
    EXPECT_EQ(gmDecoAttrTable[174].draw, gmDecoDrawTwin);
    EXPECT_EQ(gmDecoAttrTable[182].draw, nullptr);
    EXPECT_EQ(gmDecoAttrTable[193].touch, gmDecoTouchCardTurn);
    EXPECT_EQ(gmDecoAttrTable[3].disp, 0x400001u);
    // Columns that hold the same value in the whole table, whatever the type; a new row has to
    // keep them too.
    for (const GM_DECO_ATTR& a : gmDecoAttrTable) {
        EXPECT_EQ(a.release, gmDecoRelease);
        EXPECT_EQ(a.post, nullptr);
        EXPECT_EQ(a.angle, 0);
        EXPECT_TRUE(a.disp & 0x400000u);
    }
    // The model sets by type.
    EXPECT_EQ(gmDecoModelSetOf(7), GM_DECO_SET_WATER_SLIDER);
    EXPECT_EQ(gmDecoModelSetOf(182), GM_DECO_SET_NONE);
    EXPECT_EQ(gmDecoModelSetOf(45), GM_DECO_SET_B);
    EXPECT_EQ(gmDecoModelSetOf(0), GM_DECO_SET_A);
}

TEST_F(Deco, FamiliesFromRecordsAndTheNoneTypes) {
    SetUpRecords();
    EXPECT_EQ(make(100), nullptr);
    EXPECT_EQ(make(142), nullptr);
    GM_OBJ_WORK* mirrored = make(3);
    ASSERT_NE(mirrored, nullptr);
    // Mirroring is done with a negative x scale, -4096 being -1.0, and the display flag stays
    // clear, so code that looks at the flag will not see a mirrored decoration.
    EXPECT_EQ(mirrored->scale.x, -4096);
    EXPECT_FALSE(mirrored->dispFlags & GM_DISP_MIRROR_X);
    EXPECT_EQ(mirrored->category, 4);
    // The margin for the view check comes from the type's own size plus 64, so a large decoration
    // stays alive further outside the view.
    EXPECT_EQ(mirrored->viewMargin, gmDecoTypeSize[3] + 64);
    EXPECT_EQ(mirrored->pos.z, -96 * 4096);
    EXPECT_EQ(records_.back().x, 0xFF);
    // No model set built: an empty record, nothing drawn.
    EXPECT_EQ(mirrored->model, nullptr);
    GM_OBJ_WORK* glow = make(14);
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->work0, 14);
    EXPECT_EQ(glow->drawProc, gmDecoDrawGlowObject);
    GM_OBJ_WORK* card = make(186);
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->objFlags & GM_OBJ_NO_HIT_RECTS);
    // The card's 16 x 32 box stands on its position: it reaches 32 up, and 16 / 2 = 8 to the
    // right.
    EXPECT_EQ(card->rects->y0, -32);
    EXPECT_EQ(card->rects->x1, 8);
    GM_OBJ_WORK* panel = make(170);
    ASSERT_NE(panel, nullptr);
    // The panel's box is centred in height instead: 192 / 2 = 96 each way.
    EXPECT_EQ(panel->rects->y0, -96);
    EXPECT_EQ(panel->rects->y1, 96);
    GM_OBJ_WORK* turned = make(196);
    ASSERT_NE(turned, nullptr);
    // The box turns with the decoration: it runs from 0 to 32 along x, where the standing card
    // above reaches 8.
    EXPECT_EQ(turned->angle.z, 0x4000);
    EXPECT_EQ(turned->rects->x0, 0);
    EXPECT_EQ(turned->rects->x1, 32);
    // Ending-stage types: not made without status bit 0x20, the record marked.
    EXPECT_EQ(make(112), nullptr);
    EXPECT_EQ(records_.back().x, 0xFF);
    gsGameStatus.statusFlag |= GS_STATUS_ALL_SPECIAL;
    EXPECT_NE(make(112), nullptr);
}

// Types 6-13 take their models from the water slider's set: entries 0 and
// 4-6, with 10-12 as the second model; 10-13 mirrored.
TEST_F(Deco, WaterTypesTakeTheWaterSlidersSet) {
    SetUpRecords();
    // Stages without the slider's set give an empty record.
    GM_OBJ_WORK* bare = make(8);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->model, nullptr);
    // Thirteen entries, since the highest one asked for is 12.
    GM_OBJ_MODEL set[13];
    for (int i = 0; i < 13; ++i) {
        set[i] = GM_OBJ_MODEL{};
        set[i].flags = GM_MODEL_READY;
        set[i].request = -1;
        // The layer key serves as a tag that tells which entry a decoration took: type 8 must show
        // 105 in its first model and 111 in its second.
        set[i].layerKey = 100u + uint32_t(i);
    }
    gmGmkWaterSliderFamily.set = GM_MODEL_SET{set, 13};
    struct Case {
        uint16_t type;
        int32_t first, second;
    };
    // A second entry of -1 means that no second model is compared.
    const Case cases[] = {{6, 0, -1},  {7, 4, 10},  {8, 5, 11},  {9, 6, 12},
                          {10, 0, -1}, {11, 4, 10}, {12, 5, 11}, {13, 6, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        GM_OBJ_WORK* obj = make(c.type);
        ASSERT_NE(obj, nullptr);
        ASSERT_NE(obj->model, nullptr);
        EXPECT_EQ(obj->model->layerKey, 100u + uint32_t(c.first));
        if (c.second >= 0) {
            EXPECT_EQ(reinterpret_cast<GM_DECO_WORK2*>(obj)->model2.layerKey,
                      100u + uint32_t(c.second));
        }
        EXPECT_EQ(obj->scale.x, c.type >= 10 ? -4096 : 4096);
        EXPECT_EQ(obj->pos.z, 33 * 4096);
    }
    // The family's set points into the local array above, so the decorations are killed and given
    // frames to go before the set is emptied and the array leaves scope.
    objKillAll();
    for (int i = 0; i < 4; ++i)
        runFrame();
    gmGmkWaterSliderFamily.set = GM_MODEL_SET{};
}

TEST_F(Deco, ADecorationLeavingTheViewIsMadeAgainFromItsRecordWithFreshState) {
    SetUpRecords();
    GM_OBJ_WORK* card = make(186);
    ASSERT_NE(card, nullptr);
    GM_MAP_DECO_REC& record = records_.back();
    EXPECT_EQ(record.x, 0xFF);
    card->work1 = 50;               // spinning
    card->objFlags |= GM_OBJ_DEAD;  // as its range check kills it
    // The dead card is released in the course of these frames, and that release puts the record's
    // x back to 7.
    for (int i = 0; i < 4; ++i)
        runFrame();
    EXPECT_EQ(record.x, 7);
    // Calls the creator on the same record; make would add a new one. The spin of 50 must be gone,
    // while work0 is filled again from the table's param1, 15.
    GM_OBJ_WORK* again = gmDecoCreatorTable[186](&record, 100 * 4096, 100 * 4096, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->work1, 0);
    EXPECT_EQ(again->work0, 15);
    EXPECT_EQ(record.x, 0xFF);
}

TEST_F(Deco, EveryTypeMakesItsFamilysObject) {
    SetUpRecords();
    // The 64 records of SetUpRecords are too few for the whole table.
    records_.reserve(GM_DECO_TYPE_COUNT);
    gsGameStatus.statusFlag |= GS_STATUS_ALL_SPECIAL;  // the ending-stage types too
    for (uint16_t type = 0; type < GM_DECO_TYPE_COUNT; ++type) {
        const GM_DECO_ATTR& a = gmDecoAttrTable[type];
        GM_OBJ_WORK* obj = make(type, 100 + type, 300);
        if (type == 100 || type == 142) {
            EXPECT_EQ(obj, nullptr) << type;
            continue;
        }
        ASSERT_NE(obj, nullptr) << type;
        const auto* d = reinterpret_cast<const GM_DECO_WORK*>(obj);
        EXPECT_EQ(d->type, type);
        EXPECT_EQ(d->decoFlags, a.decoFlags) << type;
        EXPECT_EQ(obj->pos.z, a.offset[2]) << type;
        // The table's offset is added to the place asked for: type 68 is placed at 168 px and has
        // an offset of 32, so it stands at 200 px.
        EXPECT_EQ(obj->pos.x, (100 + type) * 4096 + a.offset[0]) << type;
        // A touch box exactly for the types with a touch routine, and the
        // effect types keep no state routine of their own.
        const bool touch = a.touch != nullptr;
        EXPECT_EQ(obj->rects != nullptr, touch) << type;
        EXPECT_EQ((obj->objFlags & GM_OBJ_NO_HIT_RECTS) == 0, touch) << type;
        const GM_DECO_CREATOR c = gmDecoCreatorTable[type];
        if (c == gmDecoCreateZoneEffect || c == gmDecoCreateTwoZoneEffects)
            EXPECT_EQ(obj->stateProc, nullptr) << type;
        else
            EXPECT_EQ(obj->stateProc, a.state) << type;
        EXPECT_EQ(obj->drawProc, a.draw) << type;
        EXPECT_EQ(obj->work0, a.param1) << type;
    }
}

TEST_F(Deco, CardsSpinByTheToucherAndCueAboveSixty) {
    SetUpRecords();
    // The touch routines reach the toucher through the owner of its hit box, so a bare object with
    // a speed is enough.
    GM_OBJ_WORK player{};
    GM_HIT_RECT body{};
    body.owner = &player;
    struct Case {
        int32_t pxPerFrame;
        int32_t counter;
        size_t cues;
    };
    // The counter is the speed in pixels a frame times the type's param1 of 15: 6 gives 90, -6
    // gives -90. The cue needs a size above 60, so a speed of 4, at exactly 60, stays silent.
    for (const Case& c : {Case{6, 90, 1}, Case{4, 60, 0}, Case{-6, -90, 1}}) {
        cues.clear();
        GM_OBJ_WORK* card = make(186);
        ASSERT_NE(card, nullptr);
        player.groundSpeed = c.pxPerFrame * 4096;
        gmDecoTouchCardRun(card->rects, &body);
        EXPECT_EQ(card->work1, c.counter) << c.pxPerFrame;
        EXPECT_EQ(cues.size(), c.cues) << c.pxPerFrame;
        if (!cues.empty()) {
            EXPECT_EQ(cues[0], "Cards5");
        }
        // One step brings the counter one nearer to zero from either side: 90 to 89, -90 to -89.
        gmDecoSpinAngleMain(card);
        EXPECT_EQ(card->work1, c.counter - (c.counter > 0 ? 1 : -1));
    }
    // The turning cards take no speed from a toucher standing upright on the ground.
    GM_OBJ_WORK* turn = make(193);
    player.groundSpeed = 6 * 4096;
    player.angle.z = 0;
    gmDecoTouchCardTurn(turn->rects, &body);
    EXPECT_EQ(turn->work1, 0);
}

TEST_F(Deco, ASwingTouchedBelowHalfAPixelAFrameDoesNotMove) {
    SetUpRecords();
    GM_OBJ_WORK player{};
    GM_HIT_RECT body{};
    body.owner = &player;
    GM_OBJ_WORK* swing = make(17);
    ASSERT_NE(swing, nullptr);
    EXPECT_EQ(swing->rects->y0, -64);
    GM_OBJ_MODEL model{};
    swing->model = &model;  // a model without motions still takes the routine
    // Half a pixel is 2048, so this is 2047, the fastest speed that must still leave the swing
    // alone.
    player.groundSpeed = 4096 / 2 - 1;
    gmDecoTouchSwing(swing->rects, &body);
    EXPECT_EQ(swing->stateProc, nullptr);
    player.groundSpeed = 4096;
    gmDecoTouchSwing(swing->rects, &body);
    EXPECT_EQ(swing->stateProc, gmDecoSwingMain);
    // The model is a local of this test, so the swing lets go of it before the teardown deals with
    // the object.
    swing->model = nullptr;
}

TEST_F(Deco, ATimingCounterAtZeroResetsTheSideTimedDecorationsOfItsSide) {
    SetUpRecords();
    GM_OBJ_WORK* side0 = make(172);
    GM_OBJ_WORK* side1 = make(172);
    ASSERT_NE(side0, nullptr);
    ASSERT_NE(side1, nullptr);
    // Without this flag a decoration follows timing counter 1; with it, counter 2.
    reinterpret_cast<GM_DECO_WORK*>(side1)->decoFlags |= GM_DECO_SIDE1;
    side0->work1 = side1->work1 = 50;
    gmDecoSetTimingCounter(1, 0);
    gmDecoSetTimingCounter(2, 7);
    gmDecoSideRunMain(side0);
    gmDecoSideRunMain(side1);
    // Counter 1 is at zero, so side 0 drops from 50 to 0 and may be removed by the range check
    // again. Counter 2 is running, so side 1 counts on to 51 and is kept alive outside the view.
    EXPECT_EQ(side0->work1, 0);
    EXPECT_FALSE(side0->objFlags & GM_OBJ_NO_RANGE_CHECK);
    EXPECT_EQ(side1->work1, 51);
    EXPECT_TRUE(side1->objFlags & GM_OBJ_NO_RANGE_CHECK);
}

TEST_F(Deco, AShutterPassingTwoThirtyPlaysShutter2Once) {
    SetUpRecords();
    gmDecoSetShutterMode2();
    gmDecoSetTimingCounter(1, 240);
    GM_OBJ_WORK* shutter = make(183);
    ASSERT_NE(shutter, nullptr);
    // Starts five short of the type's param1 of 230. Twenty steps end at 245, so the mark is
    // passed once, with many steps after it in which a repeated cue would show.
    shutter->work1 = 225;
    int shutter2 = 0;
    for (int i = 0; i < 20; ++i) {
        cues.clear();
        gmDecoShutterMain(shutter);
        // Counts by name, so other cues of the shutter do not matter.
        for (const std::string& c : cues)
            shutter2 += c == "Shutter2";
    }
    EXPECT_EQ(shutter2, 1);
    EXPECT_EQ(shutter->work1, 245);
}

TEST_F(Deco, RemovingTwelveShuttersKeepsTheFirstTenCounters) {
    SetUpRecords();
    gmDecoSetTimingCounter(1, 0);
    std::vector<GM_OBJ_WORK*> shutters;
    for (int i = 0; i < 12; ++i) {
        GM_OBJ_WORK* s = make(183, 100 + i);
        ASSERT_NE(s, nullptr);
        // Different counters, 100 to 111, show which shutters were saved and in what order.
        s->work1 = 100 + i;
        shutters.push_back(s);
    }
    gmDecoRemoveShutters();
    const GM_DECO_HOLDER* h = gmDecoGetHolder();
    EXPECT_EQ(h->saveMarks[0], 1);
    EXPECT_EQ(h->saveMarks[1], 1);
    // There is room for ten counters, so 100 to 109 are kept and those of the last two shutters,
    // 110 and 111, are dropped.
    for (int i = 0; i < GM_DECO_SHUTTER_SAVES; ++i)
        EXPECT_EQ(h->saveCounters[i], 100 + i);
    // No frame has run since the removal, so the objects can still be read. They are hidden at
    // once as well as marked for killing, and their records are free again without waiting for a
    // frame.
    for (GM_OBJ_WORK* s : shutters) {
        EXPECT_TRUE(s->objFlags & GM_OBJ_KILL);
        EXPECT_TRUE(s->dispFlags & GM_DISP_HIDDEN);
    }
    for (const GM_MAP_DECO_REC& r : records_)
        EXPECT_EQ(r.x, 7);
    // A new shutter in the running mode takes the first saved counter.
    gmDecoSetShutterMode1();
    GM_OBJ_WORK* again = make(183);
    ASSERT_NE(again, nullptr);
    // Taking a saved counter zeroes its place, so the next shutter would not get the same one; 101
    // is still waiting.
    EXPECT_EQ(h->saveCounters[0], 0);
    EXPECT_EQ(h->saveCounters[1], 101);
}

TEST_F(Deco, SceneCopiesOncePerRecordedListByZoneKind) {
    // A capture adds one entry to the recorded list, so the growth of the list counts the
    // captures.
    const size_t before = recorded().size();
    KY_RENDER_TARGET* a = gmDecoGetSceneCopy(9);
    KY_RENDER_TARGET* b = gmDecoGetSceneCopy(9);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(recorded().size(), before + 1);  // one capture for both
    EXPECT_EQ(gmDecoGetCurrentSceneCopy(), a);
    KY_RENDER_TARGET* second = gmDecoGetSceneCopy2(12);
    EXPECT_NE(second, a);
    EXPECT_EQ(recorded().size(), before + 2);
    // The next list captures again; the marks of the last one do not hold.
    frame();
    EXPECT_EQ(gmDecoGetCurrentSceneCopy(), nullptr);
    const size_t next = recorded().size();
    // The same target is used again, but its picture is from the last list, so it has to be
    // captured anew.
    EXPECT_EQ(gmDecoGetSceneCopy(9), a);
    EXPECT_EQ(recorded().size(), next + 1);
    frame();
    // The water zone: the water's own copy, without a capture.
    gsGameStatus.stageId = 8;
    gmWaterTaskHolder.frameCopy = gmWaterCopyTarget();
    const size_t water = recorded().size();
    EXPECT_EQ(gmDecoGetSceneCopy(9), gmWaterCopyTarget());
    EXPECT_EQ(recorded().size(), water);
    // The second copy keeps its own target even in the water zone.
    EXPECT_EQ(gmDecoGetSceneCopy2(9), second);
    // Without a water copy the same stage falls back to the decorations' own target. The frame in
    // between starts a new list, so the marks of the last one do not count.
    gmWaterTaskHolder.frameCopy = nullptr;
    frame();
    EXPECT_EQ(gmDecoGetSceneCopy(9), a);
    // Zone kind 3: none.
    frame();
    gsGameStatus.stageId = 12;
    EXPECT_EQ(gmDecoGetSceneCopy(9), nullptr);
    EXPECT_EQ(gmDecoGetSceneCopy2(9), nullptr);
}

TEST_F(Deco, WithoutAHolderEveryOperationDoesNothing) {
    gmDecoPostRelease();
    EXPECT_EQ(gmDecoGetHolder(), nullptr);
    EXPECT_EQ(gmDecoGetSceneCopy(9), nullptr);
    EXPECT_EQ(gmDecoGetSceneCopy2(9), nullptr);
    EXPECT_EQ(gmDecoGetCurrentSceneCopy(), nullptr);
    gmDecoSetTimingCounter(1, 5);
    // The value set above went nowhere; without a holder the counter reads as zero.
    EXPECT_EQ(gmDecoGetTimingCounter(1), 0);
    gmDecoSetChannel2();
    gmDecoSetShutterMode1();
    gmDecoClearShutterSaves();
    gmDecoRemoveShutters();
    // Releasing a second time is allowed, which the fixture's TearDown relies on if a test has
    // already released the holder.
    gmDecoPostRelease();
    // Glows wait for their textures.
    EXPECT_EQ(gmDecoGlowReady(), 0);
    const size_t before = recorded().size();
    gmDecoDrawGlow(14, 0, 0, 0, 4, 1, 1, 0, 255);
    EXPECT_EQ(recorded().size(), before);
    // Leaves a holder in place, as SetUp did, for TearDown to release.
    gmDecoInitHolder();
}

}  // namespace
