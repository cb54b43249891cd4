// The gimmick frame: contact mode over the real collision pass, the contact
// prologue, the range check's release and respawn, declined creations, a
// family without its set, and the short pad pulse.
#include <algorithm>

#include "library/morwell/source/library/ky_pad.h"
#include "tests/game/gimmick/gimmick_harness.h"

namespace {

// Checks the rules the gimmicks share, using springs, markers and dash panels as samples. Most
// tests create objects from map records, run whole frames so that the collision pass and the range
// check do their work, and then read the reaction log, the live objects of category 3 and the
// record's x. That x tells the spawner what to do: 0x10 means the record may be offered again,
// 0xFF that it is spent. The last two tests need no frames and look at the queued build calls and
// the pad work.
class GimmickFrame : public GimmickHarness {};

TEST_F(GimmickFrame, AContactBoxRunsOncePerStayAndAgainAfterAFrameOutside) {
    GM_PLY_WORK* player = makeTestPlayer(100, 240);
    ASSERT_NE(gmGmkSpringCreate(record(70), 100 * kPixel, 256 * kPixel, 0), nullptr);
    // The player overlaps the spring through all four frames, yet one launch is logged: contact
    // counts on entry, not per frame.
    frames(4);
    EXPECT_EQ(reactions("gmPlySpringLaunch"), 1);
    player->obj.pos.x = 300 * kPixel;
    // One frame outside is enough to arm the box again.
    frame();
    player->obj.pos.x = 100 * kPixel;
    frames(3);
    EXPECT_EQ(reactions("gmPlySpringLaunch"), 2);
}

TEST_F(GimmickFrame, EnemiesAndOtherGimmicksOverlappingABoxAreIgnored) {
    for (uint16_t category : {2, 3}) {
        GM_PLY_WORK* other = makeTestPlayer(100, 240);
        other->obj.category = category;
        gmMainWork.player = nullptr;
    }
    ASSERT_NE(gmGmkSpringCreate(record(70), 100 * kPixel, 256 * kPixel, 0), nullptr);
    ASSERT_NE(gmGmkDashPCreate(record(107), 100 * kPixel, 250 * kPixel, 0), nullptr);
    frames(3);
    EXPECT_EQ(gmPlyReactLog.count, 0);
}

TEST_F(GimmickFrame, AKeepAliveSpringOutlivesTheCameraAndItsRecordStaysSpawned) {
    gmObjSys.flags |= GM_SYS_RANGE_CHECK;
    GM_MAP_EVENT_REC* kept = record(70, GM_EVT_KEEP_ALIVE);
    GM_MAP_EVENT_REC* plain = record(70);
    ASSERT_NE(gmGmkSpringCreate(kept, 100 * kPixel, 256 * kPixel, 0), nullptr);
    ASSERT_NE(gmGmkSpringCreate(plain, 120 * kPixel, 256 * kPixel, 0), nullptr);
    frame();
    EXPECT_EQ(live(3).size(), 2u);
    // Far beyond the range of both springs, so the flag on the record is the only difference
    // between them.
    gmObjSys.camPos = GM_OBJ_POINT{20000 * kPixel, 0};
    frames(3);
    EXPECT_EQ(live(3).size(), 1u);
    EXPECT_EQ(kept->x, 0xFF);   // the spawner passes it by
    EXPECT_EQ(plain->x, 0x10);  // offered again
}

TEST_F(GimmickFrame, ARangeReleasedObjectComesBackInItsFirstStateADestroyedOneNot) {
    gmObjSys.flags |= GM_SYS_RANGE_CHECK;
    makeTestPlayer(100, 240);
    GM_MAP_EVENT_REC* r = record(70, 0x1);
    GM_OBJ_WORK* spring = gmGmkSpringCreate(r, 100 * kPixel, 256 * kPixel, 0);
    ASSERT_NE(spring, nullptr);
    frames(3);
    EXPECT_FALSE(spring->dispFlags & GM_DISP_HIDDEN);  // bouncing shows it
    gmObjSys.camPos = GM_OBJ_POINT{20000 * kPixel, 0};
    frames(2);
    ASSERT_EQ(r->x, 0x10);
    // The camera has to return before the new creation, or the range check would release the
    // spring again. The old pointer is stale by now and is replaced.
    gmObjSys.camPos = GM_OBJ_POINT{0, 0};
    spring = gmGmkSpringCreate(r, 100 * kPixel, 256 * kPixel, 0);
    ASSERT_NE(spring, nullptr);
    EXPECT_EQ(spring->stateProc, nullptr);  // idle
    EXPECT_TRUE(spring->dispFlags & GM_DISP_HIDDEN);

    // Leaving the range normally gives the record back; the destroyed flag keeps it spent, so the
    // object does not return.
    reinterpret_cast<GM_ENE_COM_WORK*>(spring)->eneFlag |= GM_ENE_DESTROYED;
    gmObjSys.camPos = GM_OBJ_POINT{20000 * kPixel, 0};
    frames(2);
    EXPECT_TRUE(live(3).empty());
    EXPECT_EQ(r->x, 0xFF);
}

TEST_F(GimmickFrame, ADeclinedCreationLeavesNoObjectAndTheRecordSpawned) {
    gsGameStatus.playMode = 1;
    GM_MAP_EVENT_REC* r = record(129, 0, 1);
    EXPECT_EQ(gmGmkPMarkerCreate(r, 100 * kPixel, 256 * kPixel, 0), nullptr);
    // A frame runs so that an object begun and then dropped by the creator has left the list
    // before it is counted.
    frame();
    EXPECT_TRUE(live(3).empty());
    EXPECT_EQ(r->x, 0xFF);
}

TEST_F(GimmickFrame, WithoutATaskTheRecordIsLeftToBeOfferedAgain) {
    int made = 0;
    // Fills the pool until creation fails. The limit of 1000 ends the loop if that never happens,
    // and the assert then reports it.
    while (made < 1000 && objCreate(2, 0x1500, 0, sizeof(GM_OBJ_WORK)) != nullptr)
        ++made;
    ASSERT_LT(made, 1000);
    GM_MAP_EVENT_REC* r = record(70);
    EXPECT_EQ(gmGmkSpringCreate(r, 0, 0, 0), nullptr);
    // Unlike a declined creation, a lack of room is temporary, so the record must stay available.
    EXPECT_EQ(r->x, 0x10);
}

TEST_F(GimmickFrame, AFamilyWithoutItsSetDeclinesWithOneLine) {
    gmGmkSpringFamily.set = GM_MODEL_SET{};
    GM_MAP_EVENT_REC* a = record(70);
    GM_MAP_EVENT_REC* b = record(72);
    testing::internal::CaptureStderr();
    EXPECT_EQ(gmGmkSpringCreate(a, 0, 0, 0), nullptr);
    EXPECT_EQ(gmGmkSpringCreate(b, 0, 0, 0), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    // Two creations of different types fail, but the family reports its lack once.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("gmGmkSpring"), std::string::npos);
    EXPECT_EQ(a->x, 0xFF);
    EXPECT_EQ(b->x, 0xFF);
    EXPECT_TRUE(live(3).empty());

    // A set too short for the type's draw record declines the same way.
    fillFamily(&gmGmkSpringFamily, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(gmGmkSpringCreate(record(71), 0, 0, 0), nullptr);
    EXPECT_NE(gmGmkSpringCreate(record(70), 0, 0, 0), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("none 1"), std::string::npos);
}

TEST_F(GimmickFrame, TheBuildAndReleaseGoThroughTheQueueWithTheFamilysSlots) {
    gmGmkSpringBuild();
    gmGmkItemBuild();
    gmGmkPMarkerBuild();
    gmGmkDashPBuild();
    gmGmkDSignBuild();
    for (const char* c : {"build set 876,877", "build set 874,875", "build set 921,922",
                          "build set 908,909", "build set 1027,1028"})
        EXPECT_TRUE(called(c)) << c;
    fillFamily(&gmGmkSpringFamily, 3);
    gmGmkSpringRelease();
    EXPECT_TRUE(called("release set 3"));
    // The pointer is cleared with the release, so a later creation can't draw from a released set.
    EXPECT_EQ(gmGmkSpringFamily.set.records, nullptr);
}

TEST_F(GimmickFrame, ThePadPulse) {
    struct Case {
        const char* what;
        bool task;
        uint32_t option;
        uint32_t running;
        int32_t pad;
        bool written;
    };
    const Case cases[] = {
        {"running priority 8192", true, GS_STATUS_SAVE_IN_USE, 8192, 0, true},
        {"running priority 8193", true, GS_STATUS_SAVE_IN_USE, 8193, 0, false},
        {"option off", true, 0, 0, 0, false},
        {"no task", false, GS_STATUS_SAVE_IN_USE, 0, 0, false},
        {"pad 4", true, GS_STATUS_SAVE_IN_USE, 0, 4, true},
    };
    // The current pad is a global and is put back after the cases.
    const int32_t pad = gsCurrentPad;
    for (const Case& c : cases) {
        gmkCalls.padTask = c.task;
        gmkCalls.pad = GM_PAD_VIB_WORK{};
        gmkCalls.pad.priority = c.running;
        gmkCalls.pad.flags = 0x1;
        // A duration of -1 and a set flag bit 0 mark the work as untouched; a pulse that goes
        // through has to replace both. The pulse's own priority is 8192, so it replaces a running
        // one of equal rank but yields to 8193.
        gmkCalls.pad.duration = -1.0f;
        gsGameStatus.statusFlag = c.option;
        gsCurrentPad = c.pad;
        gmPadVibPulse(30.0f);
        const GM_PAD_VIB_WORK& w = gmkCalls.pad;
        EXPECT_EQ(w.duration == 30.0f, c.written) << c.what;
        if (c.written) {
            EXPECT_EQ(w.type, 1u) << c.what;
            EXPECT_EQ(w.priority, 8192u) << c.what;
            EXPECT_EQ(w.left, 8192) << c.what;
            EXPECT_EQ(w.right, 8192) << c.what;
            EXPECT_EQ(w.flags & 0x1, 0u) << c.what;
            EXPECT_EQ(w.elapsed, 0.0f) << c.what;
        }
    }
    gsCurrentPad = pad;
    gmkCalls.pad = GM_PAD_VIB_WORK{};
    gsGameStatus.statusFlag = GS_STATUS_SAVE_IN_USE;
    // The length comes from the argument. This relies on the last case having left padTask true.
    gmPadVibPulse(60.0f);
    EXPECT_EQ(gmkCalls.pad.duration, 60.0f);
}

}  // namespace
