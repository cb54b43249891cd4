// The staff roll in plain mode, as the options screen starts it, on the
// real file layer and sound kit with the sample font and small credits
// tables written for each test: page and gap timers and the text alpha by
// frame, the skip in a gap, the abort without a pad, an empty or broken
// table, and the text layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "game/demo/dm_ending.h"
#include "game/demo/dm_staff_roll.h"
#include "game/flow/gm_load_wait.h"
#include "game/flow/gs_hooks.h"
#include "game/include/gm_obj_model.h"
#include "game/include/gm_obj_work.h"
#include "game/include/gm_res_slot.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/core/ur_fade.h"
#include "game/system/object/gm_obj_res.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_heap.h"
#include "tests/game/screen_fixture.h"
#include "tools/datakit/dk_ending.h"
#include "tools/datakit/dk_menu.h"
#include "tools/datakit/dk_staff.h"
#include "tools/datakit/dk_stage.h"

namespace {

// What a frame left behind.
struct Sample {
    int page;
    float pageTimer, gapTimer;
    int textAlpha;
};

class StaffRoll : public ScreenTest {
protected:
    static void SetUpTestSuite() { SetUpScreens(dkWriteSampleStaff); }

    void SetUp() override {
        ScreenTest::SetUp();
        gsGameStatus.screenW = 1280.0f;
        gsGameStatus.screenH = 720.0f;
        // Over the options screen, opened from the title.
        gsSeqGetState()->currentId = GS_SCENE_OPTIONS;
        gsSeqGetState()->previousId = GS_SCENE_TITLE;
    }
    void TearDown() override {
        for (int i = 0; i < 600 && !dmStaffRollIsDone(); ++i)
            frame();
        EXPECT_EQ(dmStaffRollIsDone(), 1) << "the roll never ended";
        EXPECT_EQ(gsSound.task, nullptr) << "the sound task it made went with it";
        urFadeEnd();
        frame();
        // The sample table again for the next test.
        dkWriteFile((root() / DK_STAFF_LIST_PATH).string(), dkWriteYsd(dkSampleStaffPages()));
        ScreenTest::TearDown();
    }

    static void writeTable(const std::vector<DkYsdPage>& pages) {
        ASSERT_TRUE(dkWriteFile((root() / DK_STAFF_LIST_PATH).string(), dkWriteYsd(pages)));
    }
    static void writeBytes(const DkBytes& bytes) {
        ASSERT_TRUE(dkWriteFile((root() / DK_STAFF_LIST_PATH).string(), bytes));
    }

    // Starts the roll and runs until its first page shows (the music step ran).
    DM_STAFF_ROLL_WORK* startToFirstPage() {
        dmStaffRollStart();
        DM_STAFF_ROLL_WORK* work = dmStaffRollGetWork();
        EXPECT_NE(work, nullptr);
        for (int i = 0; i < 3000 && work != nullptr && work->input == nullptr; ++i)
            frame();
        EXPECT_NE(work->input, nullptr) << "the first page never showed";
        return work;
    }
    std::vector<Sample> watch(DM_STAFF_ROLL_WORK* work, int frames,
                              const std::function<void(int)>& before = {}) {
        std::vector<Sample> out;
        for (int i = 0; i < frames && !dmStaffRollIsDone(); ++i) {
            if (before)
                before(i);
            frame();
            releasePad();
            if (dmStaffRollIsDone())
                break;
            out.push_back(Sample{work->page, work->pageTimer, work->gapTimer, work->textAlpha});
        }
        return out;
    }
};

const std::vector<DkYsdPage> kTwoPages = {
    {100, -1, -1, {{1, "AB"}}},
    {100, -1, -1, {{3, "C"}}},
};

TEST_F(StaffRoll, APageOf100ShowsFor66FramesAfterA32FrameGap) {
    writeTable(kTwoPages);
    DM_STAFF_ROLL_WORK* work = startToFirstPage();
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->page, 0);
    EXPECT_EQ(work->pageTimer, 66.0f);
    EXPECT_EQ(work->pageLength, 66);
    EXPECT_EQ(work->pageCount, 2);
    const std::vector<Sample> s = watch(work, 200);
    ASSERT_GE(s.size(), 140u);
    // Frames 0-65 count the timer 66 -> 0; frame 66 finds it at 0; frame 67
    // prepares page 1 with the gap; 32 frames count the gap down; the frame
    // after finds it at 0; then page 1 counts from 66.
    for (int f = 0; f < 66; ++f)
        EXPECT_EQ(s[f].pageTimer, 65.0f - f) << "frame " << f;
    EXPECT_EQ(s[65].page, 0);
    EXPECT_EQ(s[66].page, 0) << "the timer found at 0";
    EXPECT_EQ(s[67].page, 1);
    EXPECT_EQ(s[67].gapTimer, 32.0f);
    EXPECT_EQ(s[67].pageTimer, 66.0f);
    EXPECT_EQ(s[99].gapTimer, 0.0f);
    EXPECT_EQ(s[100].pageTimer, 66.0f) << "the gap found at 0";
    EXPECT_EQ(s[101].pageTimer, 65.0f);
    // The text alpha: +8 while the timer is 34 or more (33 frames, capped at
    // 255), unchanged at 33, -8 while it is 32 or less.
    for (int f = 0; f < 33; ++f)
        EXPECT_EQ(s[f].textAlpha, std::min(255, 8 * (f + 1))) << "frame " << f;
    EXPECT_EQ(s[33].textAlpha, 255) << "timer 33";
    EXPECT_EQ(s[34].textAlpha, 247) << "timer 32";
    EXPECT_EQ(s[65].textAlpha, 0) << "timer 1";
    // The last page ends the roll, fading to black over 80 frames.
    watch(work, 2000);
}

TEST_F(StaffRoll, StartInAGapLeavesAtOnce) {
    writeTable(kTwoPages);
    DM_STAFF_ROLL_WORK* work = startToFirstPage();
    ASSERT_NE(work, nullptr);
    watch(work, 80);  // into the gap before page 1
    ASSERT_EQ(work->page, 1);
    ASSERT_GT(work->gapTimer, 0.0f);
    kyPad[0].pressed = 0x10;
    frame();
    releasePad();
    const UR_FADE_WORK* fade = urFadeGetWork();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->length, 80.0f);
    EXPECT_EQ(int(fade->to[3]), 255);
    EXPECT_EQ(int(fade->to[0]), 0) << "to black";
    const float gap = work->gapTimer;
    frame();
    EXPECT_EQ(work->gapTimer, gap) << "the gap no longer counts";
    EXPECT_EQ(work->page, 1);
    EXPECT_FALSE(work->flags & DM_STFRL_ABORTED);
}

TEST_F(StaffRoll, ALostPadAbortsWithA64FrameFade) {
    writeTable(kTwoPages);
    DM_STAFF_ROLL_WORK* work = startToFirstPage();
    ASSERT_NE(work, nullptr);
    watch(work, 10);
    gsCurrentPad = -1;
    frame();
    EXPECT_TRUE(work->flags & DM_STFRL_ABORTED);
    EXPECT_FALSE(work->flags & DM_STFRL_SKIPPABLE);
    ASSERT_NE(urFadeGetWork(), nullptr);
    EXPECT_EQ(urFadeGetWork()->length, 64.0f);
    // Plain mode: the task ends by itself, the scene stays.
    for (int i = 0; i < 200 && !dmStaffRollIsDone(); ++i)
        frame();
    EXPECT_EQ(dmStaffRollIsDone(), 1);
    EXPECT_EQ(gsSeqGetState()->currentId, GS_SCENE_OPTIONS);
}

TEST_F(StaffRoll, WithoutPagesItLeavesAtTheFirstPageChange) {
    struct Row {
        const char* what;
        DkBytes bytes;
    };
    DkBytes noMagic = dkWriteYsd(kTwoPages);
    noMagic[3] = 'X';
    const Row rows[] = {{"no pages", dkWriteYsd({})}, {"no magic", noMagic}, {"no file", {}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        writeBytes(row.bytes);
        DM_STAFF_ROLL_WORK* work = startToFirstPage();
        ASSERT_NE(work, nullptr);
        EXPECT_EQ(work->pageCount, 0);
        EXPECT_EQ(work->pageLength, 0);
        EXPECT_EQ(work->lineCount, 0);
        frame();  // finds the timer at 0
        frame();  // the page change: no next page, the leave
        ASSERT_NE(urFadeGetWork(), nullptr);
        EXPECT_EQ(urFadeGetWork()->length, 80.0f);
        for (int i = 0; i < 200 && !dmStaffRollIsDone(); ++i)
            frame();
        EXPECT_EQ(dmStaffRollIsDone(), 1);
        urFadeEnd();
        frame();
    }
}

TEST_F(StaffRoll, APageWhoseLinesLeaveTheFileShowsNone) {
    DkBytes bytes = dkWriteYsd(kTwoPages);
    // Page 0's text offset past the end; page 1 intact.
    dkPut32(bytes, 8 + 48 + 4, 100000);
    writeBytes(bytes);
    testing::internal::CaptureStderr();
    DM_STAFF_ROLL_WORK* work = startToFirstPage();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->lineCount, 0);
    EXPECT_NE(err.find("page 0 has lines outside the file"), std::string::npos) << err;
    watch(work, 70);
    EXPECT_EQ(work->page, 1);
    EXPECT_EQ(work->lineCount, 1);
    kyPad[0].pressed = 0x10;
    frame();
}

// Ending mode: scene 10 entered from scene 9 over the ending stage, whose
// staff-roll files sit in their slots as the stage loader leaves them.
class StaffRollEnding : public StaffRoll {
protected:
    void SetUp() override {
        StaffRoll::SetUp();
        gsHooksRegister();  // the stage unload the roll starts, as the game registers it
        gsLanguage = GS_LANG_ENGLISH;
        const struct {
            int32_t slot;
            std::string path;
        } files[] = {
            {1031, DK_STAFF_FONT_PATH},
            {1032, dkMenuArchivePath(DK_MENU_WIN)},
            {1033, "DEMO/STFRL/D_STFRL_IMG000.KYB"},
            {1035, dkMenuArchivePath(DK_MENU_MSG + 1)},
            {1040, "DEMO/STFRL/D_STFRL_END.KYB"},
            {1042, "DEMO/STFRL/D_STFRL_END_US.KYB"},
        };
        for (const auto& f : files) {
            DkBytes bytes;
            if (!dkStaffStageFile(f.path, &bytes))
                bytes = dkWriteMenuArchive(f.slot == 1032 ? DK_MENU_WIN : DK_MENU_MSG + 1);
            GM_STAGE_FILE& place = gmStageFiles.gimmick[f.slot - GM_SLOT_GIMMICK];
            place.data = kyHeapAlloc(bytes.size(), 0);
            std::memcpy(place.data, bytes.data(), bytes.size());
            place.size = static_cast<uint32_t>(bytes.size());
            paths.push_back(f.path);
            place.path = paths.back().c_str();
            slots.push_back(f.slot);
        }
        GS_SEQ_STATE* seq = gsSeqGetState();
        seq->table = gsSeqTable;
        seq->count = GS_SEQ_SCENE_COUNT;
        seq->currentId = GS_SCENE_STAFF_ROLL;
        seq->currentEntry = &gsSeqTable[GS_SCENE_STAFF_ROLL];
        seq->previousId = GS_SCENE_GAME_MAIN_FINAL;
        seq->nextId = -1;
    }
    void TearDown() override {
        StaffRoll::TearDown();
        for (int32_t slot : slots) {
            GM_STAGE_FILE& place = gmStageFiles.gimmick[slot - GM_SLOT_GIMMICK];
            kyHeapFree(place.data);
            place = GM_STAGE_FILE{};
        }
    }
    // The roll's release hands over to the stage's unload, which this test
    // does not run: it is taken down again at once.
    void stopUnload() {
        ASSERT_NE(gmUnloadWaitTask, nullptr) << "the ending stage's unload was started";
        gsTaskKill(gmUnloadWaitTask);
        frame();
    }
    // Through the sample pages to picture page 1, then a skip; in the closing
    // scene and the window, decide whenever input is taken. `each` runs after
    // every frame of the roll.
    struct Run {
        std::vector<int> stages;
        int windowFrames = 0, pictureSeen = 0;
    };
    Run runToTheEnd(DM_STAFF_ROLL_WORK* work, const std::function<void()>& each = {}) {
        Run run;
        bool pressedStart = false;
        for (int i = 0; i < 6000 && !dmStaffRollIsDone(); ++i) {
            if (work->page == 1 && work->pictureAlpha > 0 && !pressedStart) {
                pressedStart = true;
                kyPad[0].pressed = 0x10;
            } else if (work->drawStage != DM_STFRL_DRAW_PAGES && (i % 7) == 0) {
                kyPad[0].pressed = 0x1000;
            }
            frame();
            releasePad();
            if (dmStaffRollIsDone())
                break;
            if (each)
                each();
            if (run.stages.empty() || run.stages.back() != work->drawStage)
                run.stages.push_back(work->drawStage);
            if (work->flags & DM_STFRL_WINDOW_SHOWN)
                ++run.windowFrames;
            run.pictureSeen = std::max(run.pictureSeen, work->pictureAlpha);
        }
        return run;
    }
    std::list<std::string> paths;
    std::vector<int32_t> slots;
};

TEST_F(StaffRollEnding, PagesClosingSceneAndHintWindowThenTheSaveEvent) {
    DM_STAFF_ROLL_WORK* work = startToFirstPage();
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->ending, 1);
    EXPECT_EQ(work->pageCount, 9);
    const Run run = runToTheEnd(work);
    ASSERT_EQ(dmStaffRollIsDone(), 1);
    EXPECT_EQ(run.stages, (std::vector<int>{0, 1, 2}));
    EXPECT_GT(run.pictureSeen, 0) << "page 1's picture faded in";
    EXPECT_GE(run.windowFrames, 9 + 9) << "the hint window opened and closed";
    EXPECT_EQ(gsSeqGetState()->nextId, GS_SCENE_SAVE_EVENT);
    stopUnload();
}

// With the sample's ending archive the stage build's model set gives the
// closing scene's figure and carried object their models, and the carried
// object turns to its motion once the figure is ready.
TEST_F(StaffRollEnding, TheSampleEndingArchiveGivesTheClosingSceneItsModels) {
    const DkBytes archive = dkStageFile(DK_ENDING_ARCHIVE_PATH);
    void* data = kyHeapAlloc(archive.size(), 0);
    std::memcpy(data, archive.data(), archive.size());
    ASSERT_EQ(kyArcRelocateInBlock(data, archive.size()), 1);
    gmStageFiles.bossArchive = data;
    gmStageFiles.bossArchiveSize = static_cast<uint32_t>(archive.size());
    // The game main's resource table, where the build puts the motions.
    objResTableCreate(GM_RES_SLOT_COUNT);
    dmEndingBuild();
    int built = 0;
    for (int i = 0; i < 100 && !built; ++i) {
        built = gmStageStepModelBuilds();
        frame();
    }
    ASSERT_EQ(built, 1) << "the ending set never built";

    DM_STAFF_ROLL_WORK* work = startToFirstPage();
    ASSERT_NE(work, nullptr);
    bool figureModel = false, carriedModel = false;
    int32_t carriedMotion = -1;
    const Run run = runToTheEnd(work, [&] {
        if (work->figure != nullptr && work->figure->model != nullptr)
            figureModel = true;
        if (work->carried != nullptr && work->carried->model != nullptr) {
            carriedModel = true;
            carriedMotion = work->carried->model->curMotion;
        }
    });
    ASSERT_EQ(dmStaffRollIsDone(), 1);
    EXPECT_EQ(run.stages, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(figureModel);
    EXPECT_TRUE(carriedModel);
    EXPECT_EQ(carriedMotion, 3) << "the carried object's motion once the figure was ready";
    EXPECT_EQ(gsSeqGetState()->nextId, GS_SCENE_SAVE_EVENT);
    stopUnload();
    dmEndingFlush();
    int released = 0;
    for (int i = 0; i < 100 && !released; ++i) {
        released = gmStageStepModelReleases();
        frame();
    }
    EXPECT_EQ(released, 1) << "the ending set was released";
    objResTableFree();
    gmStageFreeEnemyFiles();
}

TEST_F(StaffRollEnding, ALostPadLeavesForTheTitle) {
    DM_STAFF_ROLL_WORK* work = startToFirstPage();
    ASSERT_NE(work, nullptr);
    watch(work, 20);
    gsCurrentPad = 4;
    for (int i = 0; i < 600 && !dmStaffRollIsDone(); ++i)
        frame();
    ASSERT_EQ(dmStaffRollIsDone(), 1);
    EXPECT_EQ(gsSeqGetState()->nextId, GS_SCENE_TITLE_RESET);
    stopUnload();
}

TEST_F(StaffRollEnding, APictureTheListLacksDrawsNothingWithOneLine) {
    writeTable({{100, 9, -1, {{1, "AB"}}}, {100, -1, -1, {{1, "C"}}}});
    testing::internal::CaptureStderr();
    DM_STAFF_ROLL_WORK* work = startToFirstPage();
    ASSERT_NE(work, nullptr);
    watch(work, 20);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(work->pictureIndex, 9);
    size_t count = 0;
    for (size_t at = err.find("names picture 9"); at != std::string::npos;
         at = err.find("names picture 9", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << err;
    gsCurrentPad = 4;
    for (int i = 0; i < 600 && !dmStaffRollIsDone(); ++i)
        frame();
    stopUnload();
}

TEST(StaffRollLayout, WidthsAndShifts) {
    // Advances truncated after scaling: A 18 x 0.8 = 14, B 19 x 0.8 = 15.
    EXPECT_EQ(dmStaffRollTextWidth("AB", 0.8f), 29);
    EXPECT_EQ(dmStaffRollTextWidth("AB", 1.0f), 37);
    EXPECT_EQ(dmStaffRollTextWidth("i i", 1.2f), 8 + 19 + 8);
    // Codes without a glyph: -1 truncated, so 0 below scale 1; 128 and up alike.
    EXPECT_EQ(dmStaffRollTextWidth("\x01", 0.8f), 0);
    EXPECT_EQ(dmStaffRollTextWidth("\x01", 1.2f), -1);
    EXPECT_EQ(dmStaffRollTextWidth("\xC8", 1.2f), -1);
    EXPECT_EQ(dmStaffRollTextWidth("\xC8", 0.25f), 0);
    struct Row {
        int ending, wide, page, count, line, shift;
    };
    const Row rows[] = {
        {1, 1, 3, 50, 0, 330}, {1, 0, 3, 50, 0, 198}, {1, 1, 3, 50, 2, 330}, {1, 1, 0, 50, 0, 0},
        {1, 1, 0, 50, 1, 330}, {1, 1, 7, 50, 0, 0},   {1, 1, 44, 50, 0, 0},  {1, 0, 44, 50, 1, 198},
        {1, 1, 49, 50, 3, 0},  {0, 1, 3, 50, 0, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(dmStaffRollLineShift(r.ending, r.wide, r.page, r.count, r.line), r.shift)
            << "ending " << r.ending << " wide " << r.wide << " page " << r.page << " line "
            << r.line;
}

}  // namespace
