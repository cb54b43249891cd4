// Scroll-limit areas: the limits jump when the view is clear of their goal
// and creep a pixel a frame (three on release) while it is not; later set
// records join the registered area; the direct set of the stage flow.
#include "tests/game/gimmick/gimmick_harness.h"

namespace {

struct Limits {
    int32_t left, top, right, bottom;
    bool operator==(const Limits&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Limits& l) {
    return os << l.left << "," << l.top << "," << l.right << "," << l.bottom;
}

class ScrollArea : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        gsGameStatus.screenW = 960.0f;
        GM_MAP_COLL_INFO& m = gmMainWork.mapColl;
        m.width = 16;
        m.height = 6;
        setLimits({0, 0, 1024, 384});
        view(300, 200, 0.25f);
    }
    void view(float x, float y, float scale) { useCamera(x, y, scale); }
    void setLimits(Limits l) {
        GM_MAP_COLL_INFO& m = gmMainWork.mapColl;
        m.left = l.left;
        m.top = l.top;
        m.right = l.right;
        m.bottom = l.bottom;
    }
    static Limits limits() {
        const GM_MAP_COLL_INFO& m = gmMainWork.mapColl;
        return {m.left, m.top, m.right, m.bottom};
    }
    // An area at (300, 200) px: left 200, top 120, right 400, bottom 260.
    GM_MAP_EVENT_REC* area(uint16_t type, uint16_t sides = 0xF) {
        return record(type, sides, static_cast<uint8_t>(-50), static_cast<uint8_t>(-40), 100, 70);
    }
};

TEST_F(ScrollArea, TheViewEdgesOfTheMainCamera) {
    const GM_GMK_VIEW_EDGES e = gmGmkScrollViewEdges();
    EXPECT_EQ(e.left, 180);
    EXPECT_EQ(e.right, 420);
    EXPECT_EQ(e.top, 110);
    EXPECT_EQ(e.bottom, 290);
    objCameraTable = nullptr;
    EXPECT_EQ(gmGmkScrollViewEdges().right, 0);
}

TEST_F(ScrollArea, LimitsCreepFromTheViewEdgeAndJumpOnceTheViewIsClear) {
    ASSERT_NE(gmGmkScrollAreaCreate(area(332), 300 * kPixel, 200 * kPixel, 0), nullptr);
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_SCROLL_AREA);
    struct Step {
        float x, y, scale;
        Limits after;
    };
    const Step steps[] = {
        {300, 200, 0.25f, {181, 111, 419, 289}},  // every view edge on the wrong side
        {295, 200, 0.25f, {182, 112, 414, 288}},  // behind the limit: a pixel from the limit
        {150, 200, 0.25f, {183, 113, 400, 287}},  // right view edge clear: jump
        {150, 50, 0.25f, {184, 114, 400, 260}},   // bottom clear: jump
        {300, 190, 0.1f, {200, 120, 400, 260}},   // view inside the area: the rest jump
    };
    for (const Step& s : steps) {
        view(s.x, s.y, s.scale);
        frame();
        EXPECT_EQ(limits(), s.after) << s.x << "," << s.y;
        EXPECT_TRUE(gmMainWork.flags & GM_MAIN_SCROLL_AREA);
    }
    // All at their targets: the area ends, the limits stay.
    frame();
    EXPECT_FALSE(gmMainWork.flags & GM_MAIN_SCROLL_AREA);
    EXPECT_EQ(gmGmkScrollAreaRegistered, nullptr);
    frames(2);
    EXPECT_TRUE(live(GM_ENE_CLASS_GIMMICK).empty());
    EXPECT_EQ(limits(), (Limits{200, 120, 400, 260}));
}

TEST_F(ScrollArea, AWaitingAreaStartsWhenThePlayerReachesItsX) {
    GM_PLY_WORK* player = makeTestPlayer(299, 240);
    GM_OBJ_WORK* obj = gmGmkScrollAreaCreate(area(132, 0x1), 300 * kPixel, 200 * kPixel, 0);
    ASSERT_NE(obj, nullptr);
    frames(2);
    EXPECT_EQ(limits(), (Limits{0, 0, 1024, 384}));
    EXPECT_FALSE(gmMainWork.flags & GM_MAIN_SCROLL_AREA);
    player->obj.pos.x = 300 * kPixel;
    frame();
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_SCROLL_AREA);
    frame();
    EXPECT_EQ(limits().left, 181);
}

TEST_F(ScrollArea, ALaterSetRecordJoinsTheRegisteredAreaAndMakesNoObject) {
    auto* first = reinterpret_cast<GM_GMK_SCROLL_AREA_WORK*>(
        gmGmkScrollAreaCreate(area(132, 0x1), 300 * kPixel, 200 * kPixel, 0));
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(gmGmkScrollAreaRegistered, first);
    GM_MAP_EVENT_REC* second = record(332, 0x4, 0, 0, 50, 0);
    EXPECT_EQ(gmGmkScrollAreaCreate(second, 500 * kPixel, 0, 0), nullptr);
    EXPECT_EQ(second->x, 0xFF);
    EXPECT_EQ(live(GM_ENE_CLASS_GIMMICK).size(), 1u);
    EXPECT_EQ(first->com.obj.userFlags, 0x5u);
    EXPECT_EQ(first->target[2], 600);
    EXPECT_EQ(first->target[0], 200);
}

TEST_F(ScrollArea, AnAreaWithoutSidesEndsInItsFirstFrame) {
    ASSERT_NE(gmGmkScrollAreaCreate(area(332, 0), 300 * kPixel, 200 * kPixel, 0), nullptr);
    frame();
    EXPECT_FALSE(gmMainWork.flags & GM_MAIN_SCROLL_AREA);
    EXPECT_EQ(gmGmkScrollAreaRegistered, nullptr);
    EXPECT_EQ(limits(), (Limits{0, 0, 1024, 384}));
}

TEST_F(ScrollArea, ASetAreaIsDestroyedForGoodAndForgottenWhenReleased) {
    GM_MAP_EVENT_REC* r = area(132);
    r->x = 0x10;
    GM_OBJ_WORK* obj = gmGmkScrollAreaCreate(r, 300 * kPixel, 200 * kPixel, 0);
    ASSERT_NE(obj, nullptr);
    obj->objFlags |= GM_OBJ_KILL;
    frames(3);
    EXPECT_EQ(gmGmkScrollAreaRegistered, nullptr);
    EXPECT_EQ(r->x, 0xFF);
    // With none registered the next record makes its own area.
    EXPECT_NE(gmGmkScrollAreaCreate(area(332), 300 * kPixel, 200 * kPixel, 0), nullptr);
}

TEST_F(ScrollArea, AReleaseMovesTheLimitsBackAndEndsOnlyAfterAFrame) {
    // Already at the map's edges: still one frame before it ends.
    ASSERT_NE(gmGmkScrollFreeCreate(record(333, 0xF), 0, 0, 0), nullptr);
    frame();
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_SCROLL_AREA);
    frame();
    EXPECT_FALSE(gmMainWork.flags & GM_MAIN_SCROLL_AREA);
    frames(2);
    EXPECT_TRUE(live(GM_ENE_CLASS_GIMMICK).empty());

    setLimits({200, 120, 400, 260});
    ASSERT_NE(gmGmkScrollFreeCreate(record(333, 0xF), 0, 0, 0), nullptr);
    struct Step {
        float x, y;
        Limits after;
        bool running;
    };
    const Step steps[] = {
        {300, 200, {197, 117, 403, 263}, true},
        {450, 200, {0, 114, 406, 266}, true},  // view left clear of the limit: jump
        {100, 10, {0, 111, 1024, 384}, true},  // the view lies left of the right limit and above
                                               // the bottom one: both jump
        // The last limit jumps: a jump leaves the frame done, so it ends now.
        {100, 400, {0, 0, 1024, 384}, false},
    };
    for (const Step& s : steps) {
        view(s.x, s.y, 0.25f);
        frame();
        EXPECT_EQ(limits(), s.after) << s.x << "," << s.y;
        EXPECT_EQ((gmMainWork.flags & GM_MAIN_SCROLL_AREA) != 0, s.running) << s.x << "," << s.y;
    }
}

TEST_F(ScrollArea, TheDirectSetAndTheSpawnHelpers) {
    gmGmkScrollAreaApply(area(0, 0x5), 300 * kPixel, 200 * kPixel);
    EXPECT_EQ(limits(), (Limits{200, 0, 400, 384}));
    gmGmkScrollAreaApply(area(0, 0xA), 300 * kPixel, 200 * kPixel);
    EXPECT_EQ(limits(), (Limits{200, 120, 400, 260}));

    EXPECT_NE(gmGmkScrollAreaSpawnSet(area(0, 0x3), 300 * kPixel, 200 * kPixel), nullptr);
    EXPECT_TRUE(called("spawn 332 300,200 flags 3 206,216,100,70 0"));
    EXPECT_NE(gmGmkScrollAreaSpawnFree(0x1F), nullptr);
    EXPECT_TRUE(called("spawn 333 0,0 flags 15 0,0,0,0 0"));
}

}  // namespace
