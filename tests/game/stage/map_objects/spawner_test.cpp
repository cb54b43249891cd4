// The map-object spawner: the checked grid copies, the spawn window and its
// bands, the not-in-mode mark, the load-time spawn, the rings, the spawn
// hook, the spare records and the order in which the copies may go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/game/stage/map_objects/map_objects_fixture.h"

namespace {

// A grid written by hand: W x H blocks, every block's list at `list`.
DkBytes handGrid(uint16_t w, uint16_t h, uint32_t list, uint16_t count, size_t size) {
    DkBytes g(size, 0);
    dkPut16(g, 0, w);
    dkPut16(g, 2, h);
    for (size_t i = 0; i < size_t(w) * h; ++i)
        dkPut32(g, 4 + 4 * i, list);
    if (list + 2 <= size)
        dkPut16(g, list, count);
    g.resize(size);
    return g;
}

class Spawner : public MapObjectsTest {};

// Every grid is checked before it is copied; a bad one is refused with one
// line naming its member, and only that list goes without objects.
TEST_F(Spawner, BadGridsAreRefusedWithOneLine) {
    EXPECT_EQ(gmEvtCountMapRings(), 0) << "before the grids are loaded";
    DkMapObjects objects;
    objects.rings = {{10, 10}, {20, 10}};
    DkObjGrids good;
    ASSERT_TRUE(dkWriteObjGrids(2, 2, objects, &good));
    struct Case {
        const char* what;
        DkBytes ring;
        const char* line;
    };
    const Case cases[] = {
        {"another size", handGrid(3, 2, 28, 0, 30), "differs in size"},
        {"an offset past the end", handGrid(2, 2, 64, 0, 40), "block list past its end"},
        {"a count past the end", handGrid(2, 2, 20, 9, 30), "block records past its end"},
        {"a zero grid", handGrid(0, 2, 4, 0, 8), "has no blocks"},
        {"offsets past the end", handGrid(2, 2, 20, 0, 12), "ends inside its block offsets"},
        {"a short head", DkBytes{2, 0}, "shorter than its head"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setMember(6, good.events);
        setMember(7, good.decos);
        setMember(8, c.ring);
        testing::internal::CaptureStderr();
        gmEvtLoadMapLists();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("map member 8 (the ring grid)"), std::string::npos) << err;
        EXPECT_NE(err.find(c.line), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(gmEvtGrids[GM_EVT_LIST_RINGS], nullptr);
        EXPECT_NE(gmEvtGrids[GM_EVT_LIST_EVENTS], nullptr);
        EXPECT_EQ(gmEvtCountMapRings(), 0);
    }
    setMember(8, good.rings);
    testing::internal::CaptureStderr();
    gmEvtLoadMapLists();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(gmEvtCountMapRings(), 2);
    gmStageFiles.mapMember[6] = GM_STAGE_FILE{};
    testing::internal::CaptureStderr();
    gmEvtLoadMapLists();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("member 6 (the event grid) is missing"),
              std::string::npos);
    EXPECT_EQ(gmEvtCountMapRings(), 2) << "the ring grid measures the map then";
}

// Block lists must lie apart: an object marks its record (x = 0xFF), so a
// record lying over another block's count would turn that count into 255
// and send the walker past the copy. Such grids are refused; blocks that
// share one list are not an overlap.
TEST_F(Spawner, OverlappingBlockListsAreRefused) {
    // A 1 x 2 event grid: block 0's list at 12 holds one record of type 0 at
    // 14..25, and block 1's list is read at 14 (its count is that record's x
    // and y bytes, 0 until the record is marked).
    DkBytes overlap(26, 0);
    dkPut16(overlap, 0, 1);
    dkPut16(overlap, 2, 2);
    dkPut32(overlap, 4, 12);
    dkPut32(overlap, 8, 14);
    dkPut16(overlap, 12, 1);
    DkBytes intoHead = overlap;  // block 1's list is the offsets' last bytes
    dkPut32(intoHead, 8, 10);
    DkBytes shared = overlap;  // both blocks share block 0's list
    dkPut32(shared, 8, 12);
    struct Case {
        const char* what;
        const DkBytes& grid;
        const char* line;  // null: accepted
    };
    const Case cases[] = {
        {"a record over a count", overlap, "has block lists that overlap"},
        {"a list in the offsets", intoHead, "has a block list inside its head"},
        {"one list for two blocks", shared, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setMember(6, c.grid);
        setMember(7, handGrid(1, 2, 12, 0, 14));
        setMember(8, handGrid(1, 2, 12, 0, 14));
        testing::internal::CaptureStderr();
        gmEvtLoadMapLists();
        const std::string err = testing::internal::GetCapturedStderr();
        view(0, 0);
        mapCalls.offers = 0;
        for (int pass = 0; pass < 3; ++pass)
            gmEvtSpawnInView(0);
        if (c.line != nullptr) {
            EXPECT_NE(err.find(std::string("map member 6 (the event grid) ") + c.line),
                      std::string::npos)
                << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            EXPECT_EQ(gmEvtGrids[GM_EVT_LIST_EVENTS], nullptr);
            EXPECT_EQ(mapCalls.offers, 0);
        } else {
            EXPECT_EQ(err, "");
            EXPECT_EQ(mapCalls.offers, 1) << "made once, then marked in both blocks";
        }
        endObjects();
    }
}

// The window's bands: mode 1 makes what lies within size + 48 pixels of the
// view (ends included), mode 3 only what lies in the band from size + 16
// (excluded) to size + 48; mode 0 every record of the blocks in reach.
TEST_F(Spawner, TheWindowAndItsBands) {
    constexpr int32_t kLeft = 1000, kTop = 300;
    constexpr int32_t kSize = 128;  // type 0
    struct Case {
        int32_t mode;
        int32_t distance;  // left of the view's left edge
        bool made;
    };
    const Case cases[] = {
        {1, kSize + 48, true}, {1, kSize + 49, false}, {1, 0, true},
        {3, kSize + 48, true}, {3, kSize + 16, true},  {3, kSize + 15, false},
        {3, 0, false},         {3, kSize + 49, false}, {0, kSize + 49, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.distance << " px left");
        loadGrids(events({event(kLeft - c.distance, kTop + 100, 0)}));
        view(kLeft, kTop);
        mapCalls.offers = 0;
        gmEvtSpawnInView(c.mode);
        EXPECT_EQ(mapCalls.offers, c.made ? 1 : 0);
        endObjects();
    }
}

// Stage 9 walks the event blocks 448 pixels beyond the view instead of 256:
// a goal panel (size 500) 548 pixels left of the view lies in a block only
// that reach takes in.
TEST_F(Spawner, StageNineReachesFartherForEvents) {
    for (const uint16_t stage : {8, 9}) {
        SCOPED_TRACE(stage);
        gsGameStatus.stageId = stage;
        loadGrids(events({event(1050 - 548, 300, 123)}));
        view(1050, 300);
        mapCalls.offers = 0;
        gmEvtSpawnInView(1);
        EXPECT_EQ(mapCalls.offers, stage == 9 ? 1 : 0);
        endObjects();
    }
}

// A record the object mode leaves out (bit 12 + mode 1) is marked spawned at
// its first pass and never offered; load-time records are made wherever
// they lie; types without a creator are passed by.
TEST_F(Spawner, NotInModeLoadTimeAndMissingCreators) {
    loadGrids(events({event(100, 100, 63, 0x2000), event(1900, 900, 80, GM_EVT_AT_LOAD),
                      event(120, 100, 16), event(140, 100, 321)}));
    view(0, 0);
    gmEvtSpawnFlaggedAtLoad();
    EXPECT_EQ(mapCalls.calls, std::vector<std::string>{"offer 80 1900,900"});
    EXPECT_EQ(eventRecord(0, 0)->x, 100) << "a load-time pass leaves other records alone";
    gmEvtSpawnInView(1);
    EXPECT_EQ(eventRecord(0, 0)->x, 0xFF) << "marked";
    EXPECT_EQ(eventRecord(0, 0, 1)->x, 120) << "no creator: not marked";
    gmEvtSpawnInView(0);
    gmEvtSpawnInView(1);
    EXPECT_EQ(mapCalls.offers, 1) << "nothing else was ever offered";
}

// Ring records in reach are offered whatever the mode, also inside the view;
// decorations follow the event rules with their own sizes.
TEST_F(Spawner, RingsAndDecorations) {
    DkMapObjects o;
    o.rings = {{200, 100}, {1000, 100}};
    o.decos = {{300, 100, 4}, {383 + 128 + 48 + 1, 100, 4}};
    loadGrids(o);
    view(0, 0);
    gmEvtSpawnInView(3);
    EXPECT_EQ(mapCalls.calls, std::vector<std::string>{"ring 200,100"});
    mapCalls.calls.clear();
    gmEvtSpawnInView(1);
    EXPECT_EQ(mapCalls.calls, std::vector<std::string>{"deco 4 300,100"})
        << "the taken ring is not offered again; the far decoration is out of reach";
}

// The hook runs the band pass only in frames in which the camera or the view
// origin moved.
TEST_F(Spawner, TheHookRunsOnlyWhenTheViewMoved) {
    mapCalls.creatorsDecline = true;  // the record stays in the band, offered at every pass
    loadGrids(events({event(1000 - 150, 400, 0)}));
    view(1000, 300);
    gmEvtMgrCreate();
    ASSERT_NE(gmEvtMgrWork, nullptr);
    EXPECT_EQ(gmEvtMgrWork->mapWidth, 8 * 256);
    gmEvtSpawnStart();
    frames(2);  // the first frame sees the camera move from the work's zeroes
    const int settled = mapCalls.offers;
    frames(5);
    EXPECT_EQ(mapCalls.offers, settled) << "a still view";
    camera_.pos.x += 1.0f;
    frame();
    EXPECT_EQ(mapCalls.offers, settled + 1) << "the camera moved";
    frame();
    EXPECT_EQ(mapCalls.offers, settled + 1);
    origin(1000, 301);
    frame();
    EXPECT_EQ(mapCalls.offers, settled + 2) << "the view origin moved";
    gmEvtMgrKill();
    frame();
    EXPECT_EQ(gmEvtMgrWork, nullptr);
    EXPECT_EQ(gmEvtMgrTask, nullptr);
}

// 64 spare records; the 65th object is refused; a creator that makes
// nothing gives its record back at once; the object's release gives it
// back whether it was defeated or not.
TEST_F(Spawner, SpareRecords) {
    std::vector<GM_OBJ_WORK*> made;
    for (int i = 0; i < GM_EVT_SPARE_COUNT; ++i)
        made.push_back(gmEvtSpawnByType(70, i * kPx, 0, 0x12, 1, 2, 3, 4, 7));
    EXPECT_EQ(std::count(made.begin(), made.end(), nullptr), 0);
    EXPECT_EQ(gmEvtSpareMask[0], 0xFFFFFFFFu);
    EXPECT_EQ(gmEvtSpareMask[1], 0xFFFFFFFFu);
    const int offers = mapCalls.offers;
    EXPECT_EQ(gmEvtSpawnByType(70, 0, 0, 0, 0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(mapCalls.offers, offers) << "no record, no creator call";
    const GM_MAP_EVENT_REC& first = gmEvtSpareRecords[0];
    EXPECT_EQ(first.x, 0xFF);
    EXPECT_EQ(first.y, 0xFF);
    EXPECT_EQ(first.flags, 0x12);
    EXPECT_EQ(first.param[3], 4);
    EXPECT_EQ(first.extra, 0) << "the spare word; the extra goes to the creator";
    EXPECT_TRUE(called("offer 70 0,0 extra 7"));

    // Released: one defeated for good, one merely removed.
    auto* defeated = reinterpret_cast<GM_ENE_COM_WORK*>(made[3]);
    defeated->eneFlag |= GM_ENE_DESTROYED;
    made[3]->objFlags |= GM_OBJ_DEAD;
    made[40]->objFlags |= GM_OBJ_DEAD;
    frames(2);
    EXPECT_EQ(gmEvtSpareMask[0], ~(1u << 3));
    EXPECT_EQ(gmEvtSpareMask[1], ~(1u << 8));

    endObjects();
    mapCalls.creatorsDecline = true;
    EXPECT_EQ(gmEvtSpawnByType(70, 0, 0, 0, 0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(gmEvtSpareMask[0] | gmEvtSpareMask[1], 0u);
    EXPECT_EQ(gmEvtSpawnByType(500, 0, 0, 0, 0, 0, 0, 0, 0), nullptr) << "beyond the table";
    EXPECT_EQ(gmEvtSpareMask[0] | gmEvtSpareMask[1], 0u);
}

// A map record at y 255 of its block reads x = y = 0xFF once spawned, as a
// spare record does: it is still given back to its grid, by its address.
TEST_F(Spawner, AMapRecordAtY255GoesBackToItsGrid) {
    loadGrids(events({event(256 + 10, 255, 0)}));
    view(0, 0);
    gmEvtSpawnInView(1);
    GM_MAP_EVENT_REC* record = eventRecord(1, 0);
    ASSERT_EQ(record->x, 0xFF);
    ASSERT_EQ(record->y, 0xFF);
    objectOfType(0)->obj.objFlags |= GM_OBJ_DEAD;
    frames(2);
    EXPECT_EQ(record->x, 10);
    EXPECT_EQ(gmEvtSpareMask[0] | gmEvtSpareMask[1], 0u);
}

// The copies go only once every object is gone (the game main's unload and
// retry waits); a rebuild copies them afresh, every record unspawned.
TEST_F(Spawner, CopiesGoAfterTheObjectsAndComeBackFresh) {
    loadGrids(events({event(100, 100, 0), event(200, 100, 63)}));
    view(0, 0);
    gmEvtSpawnInView(1);
    ASSERT_EQ(liveObjects(), 2);
    objectOfType(63)->eneFlag |= GM_ENE_DESTROYED;
    objMarkAllDead();
    while (!objListIsEmpty())
        frame();
    EXPECT_EQ(eventRecord(0, 0)->x, 100) << "the released object gave its record back";
    EXPECT_EQ(eventRecord(0, 0, 1)->x, 0xFF) << "the destroyed one did not";
    gmEvtReleaseMapLists();
    for (const GM_MAP_OBJ_GRID* grid : gmEvtGrids)
        EXPECT_EQ(grid, nullptr);
    gmEvtLoadMapLists();
    EXPECT_EQ(eventRecord(0, 0, 1)->x, 200);
    gmEvtSpawnInView(1);
    EXPECT_EQ(liveObjects(), 2);
}

}  // namespace
