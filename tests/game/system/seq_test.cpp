/*
 * Drives the scene sequencer one task pass at a time and checks which scene is current, which came
 * before and which is lined up next. A test makes the sequencer, picks an exit or a scene id, asks
 * for the switch and then runs a pass; choosing alone moves nothing. The first group runs on the
 * game's own scene table. The second swaps in a small table whose hooks write to two shared lists,
 * so the order of calls and the arguments of a start routine can be compared.
 */
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/demo/dm_title.h"
#include "game/flow/gm_load_wait.h"
#include "game/flow/gs_game.h"
#include "game/system/core/gs_seq.h"
#include "tests/game/system/task_fixture.h"

namespace {

// Reads the sequencer's state directly, so a test must have made the sequencer (gsGameInit or
// gsSeqCreate) before it calls step().
class GsSeqTest : public GameTaskTest {
protected:
    GS_SEQ_STATE* state() { return gsSeqGetState(); }

    // Runs one pass and gives the scene it leaves current.
    int step() {
        runPass();
        return state()->currentId;
    }
};

// The boot scene and the two logos wait for their files (no file layer
// here), so the test leaves each by its exit 0; the title then stays and
// waits for start.
TEST_F(GsSeqTest, BootStartsTheSequencerAndScenesFollowTheirExits) {
    gsGameInit();
    ASSERT_NE(gsTaskMtHeader, nullptr);
    ASSERT_NE(gsSeqTaskHeader, nullptr);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(step(), 1);
    // Pairs of the scene expected after the switch and the one it came from: 1 to 2, then 2 to 13.
    // The second pass has no new request, so it must leave both ids alone.
    for (const auto& scene : {std::pair{2, 1}, std::pair{13, 2}}) {
        gsSeqSelectExit(0);
        gsSeqRequestNext();
        EXPECT_EQ(step(), scene.first);
        EXPECT_EQ(step(), scene.first) << "the logo waits for its files";
        EXPECT_EQ(state()->previousId, scene.second);
    }
    gsSeqSelectExit(0);
    gsSeqRequestNext();

    const int road[][2] = {
        // current, previous
        {3, 13},
        {3, 13},
        {3, 13},
    };
    for (const auto& scene : road) {
        EXPECT_EQ(step(), scene[0]);
        EXPECT_EQ(state()->previousId, scene[1]);
    }
    EXPECT_NE(dmTitleGetWork(), nullptr) << "the title is not running";
}

TEST_F(GsSeqTest, SequencerTaskIsNeverHeldByPauseLevels) {
    gsTaskMtCreate();
    gsSeqCreate();
    KY_TCB* task = gsSeqTaskHeader->task;
    EXPECT_STREQ(task->name, "SY_EVT_SYS");
    EXPECT_EQ(task->priority, 0x100u);
    EXPECT_EQ(task->groupMask, 0x4000u);
    EXPECT_EQ(task->attrMask, 2u);
    EXPECT_EQ(gsSeqTaskHeader->pauseLevel, 0xFFFF);

    // The pause is set before the first pass, so both the start of scene 1 and the switch to scene
    // 2 have to happen under it.
    gsTaskSetPause2();
    EXPECT_EQ(step(), 1);
    gsSeqSelectExit(0);
    gsSeqRequestNext();
    EXPECT_EQ(step(), 2);
}

TEST_F(GsSeqTest, ExitsOfTheStageSelect) {
    gsSeqCreate();
    // An id set before the first pass replaces the boot scene: the pass lands on 5, not 1.
    gsSeqSetNext(GS_SCENE_STAGE_SELECT);
    ASSERT_EQ(step(), 5);

    // Exits 6, 11, 7, 4, 3; empty or out-of-range exits mean exit 0.
    const int cases[][3] = {
        // exit, next scene, chosen exit
        {1, 11, 1}, {0, 6, 0},  {2, 7, 2},  {3, 4, 3},  {4, 3, 4},    {5, 6, 0},
        {4, 3, 4},  {11, 6, 0}, {12, 6, 0}, {-1, 6, 0}, {1000, 6, 0},
    };
    // No pass runs in this loop, so scene 5 stays current and its exits answer all the cases. Exit
    // 5, for one, gives scene 6 with chosen exit 0.
    for (const auto& c : cases) {
        gsSeqSelectExit(c[0]);
        EXPECT_EQ(state()->nextId, c[1]) << "exit " << c[0];
        EXPECT_EQ(state()->nextEntry, &gsSeqTable[c[1]]) << "exit " << c[0];
        EXPECT_EQ(state()->chosenExit, c[2]) << "exit " << c[0];
    }

    gsSeqSelectExit(2);
    // A refused id leaves the earlier choice standing: exit 2 lined up scene 7, and 0, 20, -1 and
    // 1000 must not disturb it. Id 19 below is accepted.
    for (int id : {0, 20, -1, 1000}) {
        gsSeqSetNext(id);
        EXPECT_EQ(state()->nextId, 7) << "id " << id;
    }
    gsSeqSetNext(19);
    EXPECT_EQ(state()->nextId, 19);
}

// A scene that asked for exit 0 asks again in the same frame: the last
// request wins and one switch happens.
TEST_F(GsSeqTest, SecondRequestInAFrameWinsAndOneSwitchHappens) {
    gsSeqCreate();
    gsSeqSetNext(GS_SCENE_OPTIONS);
    ASSERT_EQ(step(), 8);
    gsSeqSelectExit(0);
    gsSeqRequestNext();
    ASSERT_EQ(state()->nextId, 10);

    gsSeqSelectExit(1);
    gsSeqRequestNext();
    EXPECT_EQ(step(), 3);
    // The previous scene is 8, not 10: the scene of the first request was never entered. The
    // further pass shows that no request is left over.
    EXPECT_EQ(state()->previousId, 8);
    EXPECT_EQ(step(), 3);
}

TEST_F(GsSeqTest, ParameterIsHandedOverOnlyWithTheParamRequest) {
    gsSeqCreate();
    gsSeqSetNext(GS_SCENE_TITLE);
    ASSERT_EQ(step(), 4);

    const unsigned char param[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    gsSeqRequestNextWithParam(param);
    EXPECT_EQ(state()->paramSize, 8);
    EXPECT_EQ(std::memcmp(state()->param, param, 8), 0);

    // Asked in the same frame, with no pass between: the later plain request wipes both the size
    // and the eight bytes.
    gsSeqRequestNext();
    EXPECT_EQ(state()->paramSize, 0);
    const unsigned char zero[8] = {};
    EXPECT_EQ(std::memcmp(state()->param, zero, 8), 0);
}

// A table of its own shows what the placeholders cannot: the hook order and
// what a start routine receives.
std::vector<std::string> events;
// One element per start call. Like the events, it outlives a test, so the fixture's SetUp empties
// both.
std::vector<std::vector<unsigned char>> params;

// Tags the event with the scene current at the time of the call, which shows on which side of the
// change of scene a hook ran.
void note(const char* what) {
    events.push_back(std::string(what) + " " + std::to_string(gsSeqGetState()->currentId));
}

void recordStart(void* param) {
    note("start");
    GS_SEQ_STATE* s = gsSeqGetState();
    // Extends the line that note() has just added, so it must come straight after that call.
    events.back() +=
        " exit " + std::to_string(s->chosenExit) + " from " + std::to_string(s->previousId);
    // A null parameter is kept as an empty vector, which tells it apart from eight zero bytes.
    const unsigned char* bytes = static_cast<const unsigned char*>(param);
    params.push_back(bytes ? std::vector<unsigned char>(bytes, bytes + 8)
                           : std::vector<unsigned char>{});
}
void recordLeave() { note("leave"); }
void recordLeave2() { note("leave2"); }
void recordEnter() { note("enter"); }
void neverCalled() { ADD_FAILURE() << "the reserved slot was called"; }

// The slots stand in the order start, leave, reserved, enter, leave2, exits, which is not the
// order they run in. Scene 3 has null hooks and a gap at exit 1 to cover both cases; the entries
// not listed are zero.
constexpr GS_SEQ_ENTRY testTable[GS_SEQ_SCENE_COUNT] = {
    {},
    {recordStart, recordLeave, neverCalled, recordEnter, recordLeave2, {2, 3}},
    {recordStart, recordLeave, neverCalled, recordEnter, recordLeave2, {3}},
    {recordStart, nullptr, nullptr, nullptr, nullptr, {1, 0, 2}},
};

class GsSeqHooksTest : public GsSeqTest {
protected:
    void SetUp() override {
        GsSeqTest::SetUp();
        events.clear();
        params.clear();
        gsSeqCreate();
        // The current and next entries are pointers of their own, so they are moved to the test
        // table along with it. The empty entry 0 as current means the first switch has no leave
        // hook to call.
        state()->table = testTable;
        state()->currentEntry = &testTable[0];
        state()->nextEntry = &testTable[1];
    }
};

TEST_F(GsSeqHooksTest, SwitchRunsTheHooksInOrderAndHandsOverTheParameter) {
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(state()->nextId, -1) << "two exits: none preselected";

    // Without a chosen exit the request takes exit 0.
    const unsigned char param[8] = {9, 8, 7, 6, 5, 4, 3, 2};
    gsSeqRequestNextWithParam(param);
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(state()->nextId, 3) << "a single exit is preselected";

    gsSeqRequestNext();
    EXPECT_EQ(step(), 3);
    gsSeqSelectExit(1);  // empty: exit 0, scene 1
    gsSeqRequestNext();
    EXPECT_EQ(step(), 1);

    // Leave hooks carry the old scene's number, enter and start the new one's. Scene 3 adds only
    // its start line, since its other hooks are null.
    const std::vector<std::string> expected = {
        "enter 1",
        "start 1 exit 0 from 0",
        "leave 1",
        "leave2 1",
        "enter 2",
        "start 2 exit 0 from 1",
        "leave 2",
        "leave2 2",
        "start 3 exit 0 from 2",
        "enter 1",
        "start 1 exit 0 from 3",
    };
    EXPECT_EQ(events, expected);
    ASSERT_EQ(params.size(), 4u);
    EXPECT_TRUE(params[0].empty());
    EXPECT_EQ(params[1], std::vector<unsigned char>(param, param + 8));
    EXPECT_TRUE(params[2].empty()) << "a plain request clears the parameter";
}

TEST_F(GsSeqHooksTest, PrepareNextTakesExit0OnlyWhenNoneIsChosen) {
    ASSERT_EQ(step(), 1);
    ASSERT_EQ(state()->nextId, -1);
    gsSeqPrepareNext();
    EXPECT_EQ(state()->nextId, 2);
    EXPECT_EQ(state()->nextEntry, &testTable[2]);
    // Preparing fills in the next scene but asks for no switch.
    EXPECT_EQ(state()->switchRequested, 0);

    gsSeqSelectExit(1);
    gsSeqPrepareNext();
    EXPECT_EQ(state()->nextId, 3);
    EXPECT_EQ(state()->nextEntry, &testTable[3]);
}

TEST_F(GsSeqHooksTest, ChosenExitStaysForTheNextSceneAndRestartDoesNotSwitch) {
    ASSERT_EQ(step(), 1);
    gsSeqSelectExit(1);
    gsSeqRequestNext();
    EXPECT_EQ(step(), 3);
    EXPECT_EQ(events.back(), "start 3 exit 1 from 1");

    events.clear();
    gsSeqRequestNext();
    // The restart drops the request made just before it. Scene 3 then starts again with exit 1 and
    // previous scene 1 as they were.
    gsSeqRestartCurrent();
    EXPECT_EQ(state()->switchRequested, 0);
    EXPECT_EQ(step(), 3);
    EXPECT_EQ(events, std::vector<std::string>{"start 3 exit 1 from 1"});
}

}  // namespace
