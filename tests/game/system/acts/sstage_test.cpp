// Special stages: the entry's choice, the control's opening, ring gates,
// shake, spin-out timing, the rumble of a loss and the turning lights.
#include "game/flow/gm_sstage.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_seq.h"
#include "library/morwell/source/library/ky_pad.h"
#include "tests/game/system/acts/acts_doubles.h"

namespace {

using SpecialStage = ActsTest;

// Writes a time into the stage's record in the save, which makes the entry treat that stage as
// done. With 21, 22 and 24 written, the entry from the main game picks 23.
void giveSpecialResult(int stage) {
    GS_SPECIAL_RECORD* record = gsSaveFindSpecialRecord(&gsGameStatus.save, stage);
    gsSaveSetSpecialTime(record, 1234);
}

TEST_F(SpecialStage, EntryPicksTheStageFromTheSelectOrTheRecords) {
    struct Case {
        int16_t previous;
        uint16_t chosen;
        std::vector<int> records;
        uint16_t played;
    };
    // From the stage select a choice within 21 to 27 is kept, and 3 or 28 falls back to 21 even
    // when 21 has a record. From the main game the choice is ignored and the first stage without a
    // record is played, or 27 when all have one.
    const Case cases[] = {
        {GS_SCENE_STAGE_SELECT, 25, {}, 25},
        {GS_SCENE_STAGE_SELECT, 3, {}, 21},
        {GS_SCENE_STAGE_SELECT, 28, {21, 22}, 21},
        {GS_SCENE_GAME_MAIN, 5, {}, 21},
        {GS_SCENE_GAME_MAIN, 5, {21, 22, 24}, 23},
        {GS_SCENE_GAME_MAIN, 5, {21, 22, 23, 24, 25, 26}, 27},
        {GS_SCENE_GAME_MAIN, 5, {21, 22, 23, 24, 25, 26, 27}, 27},
    };
    for (const Case& c : cases) {
        // A fresh save for each case, or the records of the earlier rounds would still count.
        gsSaveInitBlock(&gsGameStatus.save);
        for (int stage : c.records)
            giveSpecialResult(stage);
        gsSeqGetState()->previousId = c.previous;
        gsGameStatus.stageId = c.chosen;
        // Many bits are set beforehand, so the exact comparison below shows which ones the start
        // drops as well as which it keeps or adds.
        gsGameStatus.statusFlag = 0x17F;
        gsGameStatus.lastRings = gsGameStatus.lastScore = gsGameStatus.lastClearTime = 7;
        acts.calls.clear();
        gmSpecialStageStart();
        EXPECT_EQ(gsGameStatus.stageId, c.played) << "from " << c.previous << " chose " << c.chosen;
        EXPECT_EQ(gsGameStatus.statusFlag,
                  0x1u | GS_STATUS_ALL_SPECIAL | GS_STATUS_SAVE_IN_USE | GS_STATUS_SPECIAL_STAGE);
        EXPECT_EQ(gsGameStatus.playerKind, 2);
        EXPECT_EQ(gsGameStatus.lastRings + gsGameStatus.lastScore + gsGameStatus.lastClearTime, 0);
        EXPECT_EQ(acts.calls, std::vector<std::string>{"next scene"});
    }
}

TEST_F(SpecialStage, ControlOpensWhiteThenRunsTheTimeLimit) {
    for (int stage = 21; stage <= 27; ++stage) {
        gsGameStatus.stageId = static_cast<uint16_t>(stage);
        gmSpecialCtrlCreate();
        // The table starts at stage 21, so stage 21 reads entry 0 and stage 27 entry 6.
        EXPECT_EQ(gmMainWork.playTime, gmSpecialTimeLimit[stage - 21]);
        gmSpecialCtrlKill();
    }
    EXPECT_EQ(gmSpecialTimeLimit[23 - 21], 1800);
    EXPECT_EQ(gmSpecialTimeLimit[25 - 21], 1800);

    makePlayer();
    // 0x2100 are the bits that must be gone once play starts, while bit 0x1 has to survive. A win
    // sets the same 0x2100 again.
    ply->obj.moveFlags = 0x2101;
    ply->shakeCount = 4;
    gsGameStatus.stageId = 22;
    // Leftovers of an earlier stage: creation must replace them all with the title card flag
    // alone, and must also clear the switch set below.
    gmMainWork.flags = GM_MAIN_SPECIAL_WON | GM_MAIN_SPECIAL_GOAL | GM_MAIN_SPECIAL_TIME_UP;
    gmSpecialSwitchSet(3);
    acts.msgDue = 1;
    acts.calls.clear();
    gmSpecialCtrlCreate();
    // The fade from opaque white has to be the very first call; its 30 frames are the wait tested
    // below.
    EXPECT_EQ(acts.calls.front(), "fade 0 0 255,255,255,255 255,255,255,0 30");
    EXPECT_EQ(gmMainWork.flags, GM_MAIN_TITLE_CARD);
    EXPECT_EQ(gmSpecialSwitchTest(3), 0);

    frames(29);
    EXPECT_EQ(gmMainWork.flags, GM_MAIN_TITLE_CARD) << "still waiting for the fade";
    frame();
    EXPECT_EQ(gmMainWork.flags, GM_MAIN_TIMER_ON);
    EXPECT_EQ(ply->obj.moveFlags, 0x1u);
    EXPECT_EQ(ply->shakeCount, 0);
    EXPECT_TRUE(called("urFadeEnd"));
    EXPECT_TRUE(called("gmMsgMgrCreate"));
}

TEST_F(SpecialStage, GatesOpenByRingsAndSeveralInOneFrameGiveOneCue) {
    makePlayer();
    gsGameStatus.stageId = 26;
    gmSpecialCtrlCreate();
    frames(30);
    ASSERT_TRUE(gmMainWork.flags & GM_MAIN_TIMER_ON);
    GM_SPECIAL_CTRL_WORK* w = gmSpecialCtrlWork();

    // One ring short of the first gate: the gates word has one bit for each open gate and stays 0.
    // 31 rings then open three gates at once, giving 0x7, and 99 open all nine, giving 0x1FF.
    ply->rings = 9;
    frame();
    EXPECT_EQ(w->gates, 0);
    ply->rings = 31;
    frame();
    EXPECT_EQ(w->gates, 0x7);
    EXPECT_EQ(callCount("cue Special7"), 1);
    frame();
    EXPECT_EQ(callCount("cue Special7"), 1) << "no gate opened";
    ply->rings = 99;
    frame();
    EXPECT_EQ(w->gates, 0x1FF);
    EXPECT_EQ(callCount("cue Special7"), 2);

    EXPECT_EQ(gmSpecialGateCount(21, 1), 67);
    // Stage 21 has two gates, so index 2 gives the end marker. A stage below 21 and an index past
    // the nine gates of stage 26 give it too, which lets a caller loop until the marker.
    EXPECT_EQ(gmSpecialGateCount(21, 2), GM_SPECIAL_GATE_END);
    EXPECT_EQ(gmSpecialGateCount(20, 0), GM_SPECIAL_GATE_END);
    EXPECT_EQ(gmSpecialGateCount(26, 9), GM_SPECIAL_GATE_END);
}

TEST_F(SpecialStage, ShakeSwingsPictureAndScreenApartAlongTheMaze) {
    makePlayer();
    gsGameStatus.stageId = 21;
    gmSpecialCtrlCreate();
    frames(30);

    struct Case {
        uint16_t angle;
        uint16_t count;
        FX32 drawX, drawY;
        float screenX, screenY;
    };
    // d = count x 32768 / 30, negated when the count has bit 1.
    const Case cases[] = {
        {0, 3, -3276, 0, -3276 / 4096.0f, 0.0f},
        {0, 1, 1092, 0, 1092 / 4096.0f, 0.0f},
        {0x4000, 1, 0, 1092, 0.0f, -1092 / 4096.0f},
        {0x8000, 30, 32768, 0, 8.0f, 0.0f},
    };
    // Count 3 gives 3 x 32768 / 30 = 3276 after truncation, and bit 1 makes it -3276. Count 30
    // also has bit 1, so d is -32768, and the half turn at 0x8000 flips it back to 32768, which is
    // 8.0 on the screen.
    for (const Case& c : cases) {
        gmMainWork.stageAngle = c.angle;
        ply->shakeCount = c.count;
        frame();
        // The object system keeps the frame's draw offset once it has drawn.
        EXPECT_EQ(ply->obj.prevDrawOffset.x, c.drawX) << c.count << " at " << c.angle;
        // Along y the picture and the screen move in opposite directions: at a quarter turn the
        // draw offset is 1092 and the screen's is -1092 / 4096. Along x they share the sign.
        EXPECT_EQ(ply->obj.prevDrawOffset.y, c.drawY);
        EXPECT_FLOAT_EQ(acts.camera.frameOffset.x, c.screenX);
        EXPECT_FLOAT_EQ(acts.camera.frameOffset.y, c.screenY);
        EXPECT_EQ(ply->shakeCount, c.count - 1);
    }
    // With the count at zero, the frame must return both offsets to zero and drop the leftover
    // amount.
    ply->shakeCount = 0;
    ply->shakeAmount = 5;
    frame();
    EXPECT_EQ(ply->obj.prevDrawOffset.x, 0);
    EXPECT_EQ(acts.camera.frameOffset.x, 0.0f);
    EXPECT_EQ(ply->shakeAmount, 0);
}

TEST_F(SpecialStage, WinSpinsOutFadesGreyAndClearsTheAct) {
    makePlayer();
    gsGameStatus.stageId = 24;
    gmSpecialCtrlCreate();
    frames(30);
    // Roll and stage angle start off zero so that their reset at the closing can be seen.
    acts.camera.roll = 1000;
    gmMainWork.stageAngle = 0x1234;
    gmMainWork.flags |= GM_MAIN_SPECIAL_WON;
    frame();
    EXPECT_FALSE(gmMainWork.flags & GM_MAIN_TIMER_ON);
    // Compared with the whole mask, because a plain truth test would pass with only one of the two
    // bits set.
    EXPECT_EQ(ply->obj.objFlags & 0x82, 0x82u);
    EXPECT_EQ(ply->obj.moveFlags & 0x2100, 0x2100u);
    EXPECT_TRUE(ply->plyFlags & GM_PLY_FLAG_SCRIPTED);
    EXPECT_FALSE(called("vib 1 16384")) << "a win does not rumble";

    frame();
    // One frame after the win was noticed the roll has gained 256 + 56 = 312.
    EXPECT_EQ(acts.camera.roll, 1000 + 256 + 56);
    // The counter starts on the frame after the win: 1 + 28 frames make 29, still no fade, and the
    // next frame brings it to 30.
    frames(28);
    EXPECT_FALSE(called("fade 0 0 224,224,224,0 224,224,224,255 90"));
    frame();  // the counter reaches 30
    EXPECT_TRUE(called("fade 0 0 224,224,224,0 224,224,224,255 90"));

    const int closed = runUntil([] { return called("gmHideAllObjects"); });
    // The closing comes when the 90 frames of the grey fade are over.
    EXPECT_EQ(closed, 90);
    EXPECT_EQ(acts.camera.roll, 0);
    EXPECT_EQ(gmMainWork.stageAngle, 0);
    EXPECT_TRUE(acts.hud.flags & GM_FIX_HIDDEN);
    EXPECT_TRUE(called("gmRingManagerStop"));
    EXPECT_TRUE(called("urFadeRestoreRenderStates"));
    EXPECT_TRUE(gmSpecialCtrlWork()->flags & GM_SPECIAL_CTRL_CLOSED);
    // The act is reported as cleared two frames after the closing, not together with it.
    frame();
    EXPECT_FALSE(gmMainWork.flags & GM_MAIN_ACT_CLEARED);
    frame();
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_ACT_CLEARED);
}

TEST_F(SpecialStage, ALossRumblesUnlessAStrongerPatternRuns) {
    struct Case {
        uint32_t status;
        uint32_t running;
        bool rumbles;
    };
    // A running pattern of equal priority, 0x4000, is replaced, and one of 0x4001 is left alone.
    // With a status of 0, without the save-in-use flag, there is no rumble at all.
    const Case cases[] = {
        {GS_STATUS_SAVE_IN_USE, 0x4000, true},
        {GS_STATUS_SAVE_IN_USE, 0x4001, false},
        {0, 0, false},
    };
    for (const Case& c : cases) {
        makePlayer();
        gsGameStatus.stageId = 21;
        gsGameStatus.statusFlag = c.status;
        // Emptied so that strength and duration can only come from this round.
        acts.vib = GM_PAD_VIB_WORK{};
        acts.vib.priority = c.running;
        gmSpecialCtrlCreate();
        frames(30);
        gmMainWork.flags |= GM_MAIN_SPECIAL_TIME_UP;
        frame();
        EXPECT_EQ(
            acts.vib.priority == 0x4000 && acts.vib.left == 0x4000 && acts.vib.duration == 90.0f,
            c.rumbles)
            << "running " << c.running;
        gmSpecialCtrlKill();
        // The next round makes a new player, so this one is marked to end and given a frame for
        // it.
        ply->obj.objFlags |= GM_OBJ_KILL;
        frame();
        gmMainWork.flags = 0;
    }
}

TEST_F(SpecialStage, NothingStepsWhileTheObjectsAreFrozen) {
    makePlayer();
    gsGameStatus.stageId = 21;
    gmSpecialCtrlCreate();
    objFreezeRequest();  // frozen from the end of the manager's frame on
    // Longer than the 30 frames of the opening fade, so only the freeze can be what keeps the
    // title card flag set.
    frames(40);
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_TITLE_CARD);
    objFreezeClear();
    frame();
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_TITLE_CARD) << "frozen until the manager's frame ends";
    frame();
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_TIMER_ON);
}

TEST_F(SpecialStage, LightsTurnAgainstTheMaze) {
    gmMainWork.stageAngle = 0;
    gmSpecialStageLights();
    EXPECT_TRUE(called("light 0 -0.577 -0.577 -0.577"));
    EXPECT_TRUE(called("light 1 -0.348 -0.348 -0.870"));
    // A quarter turn takes x, y to y, -x: light 0 keeps x at -0.577 and its y becomes 0.577. The z
    // part does not change.
    gmMainWork.stageAngle = 0x4000;
    gmSpecialStageLights();
    EXPECT_TRUE(called("light 0 -0.577 0.577 -0.577"));
}

}  // namespace
