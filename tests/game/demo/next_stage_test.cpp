// The act-clear screen: the next stage as a table, and the screen from the
// messages it records and the save through the notice to its exits.
#include <filesystem>
#include <vector>

#include "game/demo/dm_save.h"
#include "library/morwell/source/library/ky_config.h"
#include "tests/game/demo/stage_select_fixture.h"

namespace {

// Adds to the stage-select fixture the clean-up of two globals the tests here change, and a helper
// that runs the whole screen without input.
class NextStage : public StageSelectTest {
protected:
    void TearDown() override {
        // nsVisited is global and the code under test writes to it as well, so a mark left behind
        // would change the next stage computed in a later test.
        std::fill(std::begin(nsVisited), std::end(nsVisited), 0);
        kyConfig = nullptr;
        StageSelectTest::TearDown();
    }
    // True only if the screen was created and then ended by itself within runUntil's limit. No
    // button is pressed, so it suits only runs in which no notice waits for one.
    bool runScreen() {
        setScenes(GS_SCENE_NEXT_STAGE, GS_SCENE_GAME_MAIN);
        dmNextStageCreate(nullptr);
        // The work is checked for existence first: without that, a screen that never started would
        // also have a null work and would pass as finished.
        return dmNextStageGetWork() != nullptr &&
               runUntil([] { return dmNextStageGetWork() == nullptr; });
    }
};

TEST_F(NextStage, TheNextStage) {
    struct Case {
        const char* what;
        uint16_t stage;
        int32_t playMode;
        bool special;
        // Goes into cutsceneStage, which for a special stage holds the act it was entered from.
        // 0xFFFF means that no act is known.
        uint16_t entered;
        bool finalCleared;
        std::vector<int32_t> records, visited;
        int32_t next;
    };
    // Acts 0 to 15 without 16, so that every act has a record while the final stage has none.
    const std::vector<int32_t> allActs = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // The rows with the final stage cleared step to the following act and wrap from 15 to 0. If
    // nsVisited already holds that act, the result is 29: stage 3 leads to 4, but to 29 once 4 is
    // marked.
    const Case cases[] = {
        {"after the cut-scene stage: the final stage", 2, 3, false, 0xFFFF, false, {}, {}, 16},
        {"final cleared: act 3 leads to act 4", 3, 0, false, 0xFFFF, true, {}, {}, 4},
        {"final cleared: after act 15 act 0", 15, 0, false, 0xFFFF, true, {}, {}, 0},
        {"an act already visited: the cut-scene stage", 3, 0, false, 0xFFFF, true, {}, {4}, 29},
        {"a special stage goes on from its act", 22, 0, true, 9, true, {}, {}, 10},
        {"a special stage without its act counts from 0", 22, 0, true, 0xFFFF, true, {}, {}, 1},
        {"the zone's next act without a record", 1, 0, false, 0xFFFF, false, {0, 1}, {}, 2},
        {"the zone done: the first act of all without one",
         1,
         0,
         false,
         0xFFFF,
         false,
         {0, 1, 2, 3, 5},
         {},
         4},
        {"everything done: the final stage", 6, 0, false, 0xFFFF, false, allActs, {}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from an empty save block and no visits, because computing a row with the
        // final stage cleared marks an act as visited, which would leak into the rows after it.
        gsSaveInitBlock(&gsGameStatus.save);
        std::fill(std::begin(nsVisited), std::end(nsVisited), 0);
        for (int32_t s : c.records)
            record(s);
        if (c.finalCleared)
            record(16);
        for (int32_t s : c.visited)
            nsVisited[s] = 1;
        gsGameStatus.stageId = c.stage;
        gsGameStatus.playMode = c.playMode;
        gsGameStatus.statusFlag = c.special ? uint32_t{GS_STATUS_SPECIAL_STAGE} : 0u;
        gsGameStatus.cutsceneStage = c.entered;
        EXPECT_EQ(dmNextStageCompute(), c.next);
        if (c.finalCleared && c.playMode != 3) {
            // For a special stage the mark goes to the act it was entered from, with 0xFFFF
            // counting as act 0. Stage 22 entered from 9 marks 9 and leads to 10; with 0xFFFF it
            // marks 0 and leads to 1.
            EXPECT_EQ(nsVisited[c.special ? (c.entered == 0xFFFF ? 0 : c.entered) : c.stage], 1)
                << "the stage is marked visited";
        }
    }
}

// A first clear of act 0 with save data: message 0 is recorded, the block
// saved through the window, no notice; the play goes on with act 1.
TEST_F(NextStage, AFirstClearRecordsItsMessageSavesAndGoesOn) {
    savePresent();
    record(0);
    gsGameStatus.stageId = 0;
    // Sets bits 1 to 8, so that the check of 0x1BE at the end, the same bits without 0x40, can
    // show that they were cleared. The 5 rings below serve the same purpose for lastRings.
    gsGameStatus.statusFlag = 0x1FE;
    gsGameStatus.lastRings = 5;
    bool windowSeen = false, noticeSeen = false;
    setScenes(GS_SCENE_NEXT_STAGE, GS_SCENE_GAME_MAIN);
    dmNextStageCreate(nullptr);
    // The condition also observes: the save window and the notice exist only for part of the run,
    // so their appearance is latched on each call. The run ends when the screen's work is gone.
    ASSERT_TRUE(runUntil([&] {
        windowSeen = windowSeen || dmSaveTaskGetWork() != nullptr;
        const DM_NS_WORK* w = dmNextStageGetWork();
        // A scale above 0 means that the notice has begun to open, so even a partly opened one is
        // caught. The null check has to come before the read.
        noticeSeen = noticeSeen || (w != nullptr && w->scale > 0.0f);
        return w == nullptr;
    }));
    EXPECT_TRUE(windowSeen);
    EXPECT_FALSE(noticeSeen);
    EXPECT_EQ(gsSaveIsMsgSeen(gsGameStatus.save.progress, 0), 1);
    EXPECT_EQ(gsSaveIsMsgSeen(gsGameStatus.save.progress, 1), 0);
    EXPECT_TRUE(std::filesystem::exists(savePath()));
    EXPECT_EQ(gsSeqGetState()->nextId, GS_SCENE_GAME_MAIN);
    EXPECT_EQ(gsGameStatus.stageId, 1);
    EXPECT_EQ(gsGameStatus.playMode, 0);
    EXPECT_EQ(gsGameStatus.playerKind, 0);
    EXPECT_EQ(gsGameStatus.statusFlag & 0x1BE, 0u) << "play bits and 0x20 cleared";
    EXPECT_NE(gsGameStatus.statusFlag & GS_STATUS_MENU_START, 0u);
    EXPECT_EQ(gsGameStatus.lastRings, 0);
    EXPECT_EQ(dmSndBgmPlayerIsEnded(), 1);
}

// The seventh special stage's first record brings the notice, with the
// parts of the configured device, once; the decide button closes it.
TEST_F(NextStage, TheNoticeOnlyInThePlayThatGivesTheSeventhSpecialStageItsRecord) {
    struct Case {
        const char* what;
        int device;  // -1 no configuration
        bool stgslct, window;
    };
    const Case cases[] = {
        {"device 0", 0, true, false},
        {"device 1", 1, false, true},
        {"another device", -1, true, true},
    };
    KY_CONFIG config = kyConfigBuiltIn;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Whether the notice was seen is kept in the save block, so each row needs a fresh one to
        // bring the notice again. The play after the loop leaves the block alone for the opposite
        // reason.
        gsSaveInitBlock(&gsGameStatus.save);
        // Index 6 is the seventh special stage, counted from 0.
        special(6, 12, true);
        gsGameStatus.stageId = 27;
        config.input = static_cast<uint8_t>(c.device);
        // Device -1 makes kyConfig null, so the value cast into config.input above is not used
        // then. As this is the last row, no pointer to the local config is left after the test.
        kyConfig = c.device < 0 ? nullptr : &config;
        setScenes(GS_SCENE_NEXT_STAGE, GS_SCENE_SPECIAL_ENTRY);
        dmNextStageCreate(nullptr);
        DM_NS_WORK* w = dmNextStageGetWork();
        ASSERT_NE(w, nullptr);
        EXPECT_NE(w->nsFlags & DM_NS_SHOW_NOTICE, 0u);
        // The scale reaches 1 when the notice is fully open. The parts are looked at one frame
        // later.
        ASSERT_TRUE(runUntil([&] { return w->scale >= 1.0f; }));
        frame();
        EXPECT_NE(w->parts[DM_NS_PART_MESSAGE], nullptr);
        EXPECT_EQ(w->parts[DM_NS_PART_STGSLCT] != nullptr, c.stgslct);
        EXPECT_EQ(w->parts[DM_NS_PART_WINDOW] != nullptr, c.window);
        // Thirty frames without input show that the notice does not close on its own.
        for (int i = 0; i < 30; ++i)
            frame();
        EXPECT_FLOAT_EQ(w->scale, 1.0f) << "the notice waits for the decide button";
        tap(gsMenuButtons.decide);
        // The work is gone after this, so w must not be read again in this pass.
        ASSERT_TRUE(runUntil([] { return dmNextStageGetWork() == nullptr; }));
        EXPECT_EQ(gsSeqGetState()->nextId, GS_SCENE_GAME_MAIN);
        EXPECT_NE(gsGameStatus.statusFlag & GS_STATUS_ALL_SPECIAL, 0u);
    }
    // Seen: the next play brings none.
    setScenes(GS_SCENE_NEXT_STAGE, GS_SCENE_SPECIAL_ENTRY);
    dmNextStageCreate(nullptr);
    ASSERT_NE(dmNextStageGetWork(), nullptr);
    EXPECT_EQ(dmNextStageGetWork()->nsFlags & DM_NS_SHOW_NOTICE, 0u);
    // No button is tapped here: without a notice the screen has to end by itself.
    ASSERT_TRUE(runUntil([] { return dmNextStageGetWork() == nullptr; }));
}

// The pad lost while the window saves: everything is released and the
// title starts afresh.
TEST_F(NextStage, ThePadLostDuringTheSaveGoesToTheTitle) {
    savePresent();
    record(0);
    gsGameStatus.stageId = 0;
    setScenes(GS_SCENE_NEXT_STAGE, GS_SCENE_GAME_MAIN);
    dmNextStageCreate(nullptr);
    // Waits until a window exists and is busy, so that the pad is lost in the middle of the save
    // and not before or after it.
    ASSERT_TRUE(runUntil([] { return dmSaveTaskGetWork() != nullptr && dmSaveTaskIsBusy(); }));
    gsCurrentPad = 4;
    ASSERT_TRUE(runUntil([] { return dmNextStageGetWork() == nullptr; }));
    EXPECT_EQ(gsSeqGetState()->nextId, GS_SCENE_TITLE_RESET);
    // An ordinary first clear of act 0 would have moved the stage on to 1.
    EXPECT_EQ(gsGameStatus.stageId, 0) << "nothing written";
    EXPECT_EQ(dmSaveTaskIsDone(), 1);
}

// After the final stage, a second visit of an act leads to the cut-scene
// stage: the act is remembered, the play mode is 3.
TEST_F(NextStage, ASecondVisitLeadsToTheCutSceneStage) {
    record(16);
    special(6, 12, true);
    // With every message marked as seen no notice is due. One would wait for the decide button,
    // which runScreen never presses.
    for (int n = 0; n < GS_SAVE_MSG_COUNT; ++n)
        gsSaveSetMsgSeen(&gsGameStatus.save.progress, n);
    // Act 5 leads to act 6, and the mark on 6 makes this the second visit, which turns the next
    // stage into 29. The act just left, 5, is what cutsceneStage must keep.
    nsVisited[6] = 1;
    gsGameStatus.stageId = 5;
    ASSERT_TRUE(runScreen());
    EXPECT_EQ(gsSeqGetState()->nextId, GS_SCENE_CUTSCENE);
    EXPECT_EQ(gsGameStatus.stageId, 29);
    EXPECT_EQ(gsGameStatus.cutsceneStage, 5);
    EXPECT_EQ(gsGameStatus.playMode, 3);
    EXPECT_EQ(gsGameStatus.statusFlag & GS_STATUS_ALL_SPECIAL, 0u);
}

}  // namespace
