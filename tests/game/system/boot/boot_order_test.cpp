// gs_game.cpp against doubles of every function it calls: each double appends
// its name (and the arguments that matter) to one call log, so the order of
// the boot steps and of the shutdown can be read off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "game/demo/dm_loading.h"
#include "game/flow/gm_start_demo.h"
#include "game/flow/gs_game.h"
#include "game/flow/gs_hooks.h"
#include "game/include/gs_game_status.h"
#include "game/online/dm_rank_sys.h"
#include "game/online/gs_achieve_flags.h"
#include "game/online/gs_lb.h"
#include "game/online/gs_steam.h"
#include "game/stage/gm_stage_build.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/core/qo_storage.h"
#include "game/system/core/ur_fade.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_pad.h"
#include "library/morwell/source/library/ky_shader.h"
#include "library/morwell/source/library/ky_task.h"
#include "platform/steam/steam_api.h"

namespace {

std::vector<std::string> calls;
void log(const std::string& s) { calls.push_back(s); }

// Game tasks and framework tasks, run by hand.
struct FakeTask {
    // Serves both kinds of task. A game task has header.task pointing at its own tcb; a framework
    // task leaves the header unset and stores its procedure in the tcb. frame() tells them apart
    // by that pointer.
    KY_TCB tcb;
    alignas(16) unsigned char work[128];
    GS_TASK_HEADER header;
    bool live = true;
};
// A deque because growing it at the end leaves the existing elements where they are. The tested
// code holds pointers to the headers and tcbs while more tasks are created, and a vector could
// move them. The file requests below are handed out as pointers in the same way.
std::deque<FakeTask> tasks;

// File requests; a path listed in `missing` never arrives (state 5).
std::deque<KY_FILE_REQUEST> requests;
std::vector<std::string> missing;
// Stands for the content of every file that arrives. The doubles never read it: they compare its
// address to tell whether the right pointer was passed on.
alignas(16) unsigned char fileBuffer[4096];

int loadingBuildWaits = 0;  // frames dmLoadingIsBuildDone answers 0
int relocateResult = 1;     // what kyArcRelocateInBlock answers

}  // namespace

// Game tasks.
GS_TASK_HEADER* gsTaskCreate(const char* name, int group, GS_TASK_PROC main, GS_TASK_PROC release,
                             int, uint16_t level, uint32_t priority, size_t) {
    // The logged numbers are group, level and priority in that order, so "task GS_SYS_INIT 0 65535
    // 4096" is group 0, level 65535, priority 4096.
    log("task " + std::string(name) + " " + std::to_string(group) + " " + std::to_string(level) +
        " " + std::to_string(priority));
    FakeTask& t = tasks.emplace_back();
    // strncpy writes no terminator when the name has 15 characters or more. The longest name these
    // tests expect, GS_SHADER_LOAD, has 14.
    std::strncpy(t.tcb.name, name, 15);
    t.header = {&t.tcb, main, release, level, nullptr};
    return &t.header;
}
// The killed task stays in the deque and is only marked, so pointers to it remain valid and the
// index loop in frame() is not disturbed. The release procedure is stored at creation but not
// called here.
void gsTaskKill(GS_TASK_HEADER* header) {
    log(std::string("kill ") + header->task->name);
    for (FakeTask& t : tasks)
        if (&t.header == header)
            t.live = false;
}
// frame() calls mainProc once per task, so a procedure set while the task is running first runs in
// the next frame. This is what makes a chain of steps take one frame each.
void gsTaskSetMain(GS_TASK_PROC main, GS_TASK_HEADER* header) { header->mainProc = main; }
void gsTaskMtCreate() { log("gsTaskMtCreate"); }
KY_TASK_LIST* kyTaskGetMainList() { return nullptr; }
KY_TCB* kyTaskCreate(KY_TASK_LIST*, KY_TASK_PROC proc, KY_TASK_PROC destructor, uint32_t priority,
                     uint32_t group, uint32_t attr, const char* name, int, int, int) {
    // Here the order is priority, group, attribute, unlike the line gsTaskCreate logs.
    log("kyTask " + std::string(name) + " " + std::to_string(priority) + " " +
        std::to_string(group) + " " + std::to_string(attr));
    FakeTask& t = tasks.emplace_back();
    std::strncpy(t.tcb.name, name, 15);
    // The procedure is kept as a word, and frame() turns it back with kyTaskProcFromWord. Only a
    // word above 0 is run.
    t.tcb.proc = kyTaskWordFromProc(proc);
    t.tcb.destructor = destructor;
    return &t.tcb;
}
int kyTaskNotifyCreated(KY_TCB*) { return 1; }
void kyTaskKill(KY_TCB* task) {
    log(std::string("kill ") + task->name);
    for (FakeTask& t : tasks) {
        if (&t.tcb == task && t.live) {
            // Cleared before the destructor runs, so a destructor that kills its own task again
            // adds a log line but does not start itself a second time.
            t.live = false;
            if (task->destructor != nullptr)
                task->destructor(task);
        }
    }
}

// Scenes.
void gsSeqCreate() { log("gsSeqCreate"); }
void gsSeqSelectExit(int exit) { log("exit " + std::to_string(exit)); }
void gsSeqRequestNext() { log("next scene"); }

// Files and archives.
void kyFileSetHeapMode(int mode) { log("heap mode " + std::to_string(mode)); }
// The request is finished when it is returned, so the caller finds it complete, or failed, the
// first time it looks. The usual call passes neither buffer nor cache, and anything else changes
// the logged line.
KY_FILE_REQUEST* kyFileRequest(const char* path, void* buffer, int cache) {
    log(std::string("request ") + path + (buffer || cache ? " with buffer or cache" : ""));
    KY_FILE_REQUEST& r = requests.emplace_back();
    std::strcpy(r.path, path);
    const bool absent = std::find(missing.begin(), missing.end(), path) != missing.end();
    r.state = absent ? KY_FILE_STATE_NOT_STARTABLE : KY_FILE_STATE_COMPLETE;
    // A null buffer is how a missing file shows further on: the screen doubles log it as "without
    // a file".
    r.buffer = absent ? nullptr : fileBuffer;
    r.fileSize = sizeof fileBuffer;
    return &r;
}
void kyFileRelease(KY_FILE_REQUEST* r, int) {
    // The suffix appears when the request still owns its buffer. The boot chain's expected log has
    // no such line, so whoever wants to keep the data must take the buffer out of the request
    // before releasing it.
    log(std::string("release ") + r->path + (r->buffer ? " and its buffer" : ""));
}
int kyArcRelocateInBlock(void* archive, size_t size, const char* name) {
    // The plain text is logged only when pointer, size and name are all as expected. Any other
    // argument gives the "?" form, which then fails the comparison of the whole log. Other doubles
    // here mark wrong arguments in the same way.
    log(archive == fileBuffer && size == sizeof fileBuffer &&
                std::string(name) == "ZUSTDSHADER/SHADER.KYB"
            ? "relocate in block"
            : "relocate ?");
    return relocateResult;
}
int kyArcResolveMember(void* data) {
    log(data == gsGetBuiltinArchive() ? "resolve built-in" : "resolve ?");
    return 1;
}
int kyArcRegisterType(const char* tag, KY_ARC_HANDLER handler, KY_ARC_SIZED_HANDLER sized) {
    const bool kya = handler == kyKyaRelocate && sized == kyKyaRelocateInBlock;
    const bool asg = handler == kyAsgRelocate && sized == kyAsgRelocateInBlock;
    log(std::string("register ") + tag + (kya || asg ? "" : " ?"));
    return 1;
}
// Only the addresses of these four functions matter, for the comparison in kyArcRegisterType. No
// double calls them.
int kyKyaRelocate(void*) { return 0; }
int kyKyaRelocateInBlock(void*, size_t) { return 0; }
int kyAsgRelocate(void*) { return 0; }
int kyAsgRelocateInBlock(void*, size_t) { return 0; }
// Everything but the shader archive's buffer is logged as "free ?", a null pointer included.
void kyHeapFree(void* p) { log(p == fileBuffer ? "free shader archive" : "free ?"); }

// Shaders and the draw thread.
int kyShaderReqLoadSet(void* archive) {
    log(archive == fileBuffer ? "shader set" : "shader set ?");
    return 7;
}
// Only index 7, the one kyShaderReqLoadSet hands out, is ever done. A loader that polled another
// index would wait on, and the boot would never reach the next scene.
int kyDrawReqIsDone(int index) { return index == 7 ? 1 : 0; }
void kyShaderSetLoaded() { log("shaders loaded"); }

// Screens, 2D, language.
void gsSelectLanguage() { log("gsSelectLanguage"); }
void kyAnim2DInit() { log("kyAnim2DInit"); }
void kyAnim2DTerm() { log("kyAnim2DTerm"); }
UR_FADE_WORK* urFadeStart(uint16_t level, int32_t keep, int r0, int g0, int b0, int a0, int r1,
                          int g1, int b1, int a1, float frames) {
    // The AND of eight values from 0 to 255 is 255 only when each of them is 255. So the expected
    // "fade 0 0 255 1.000000" proves a fade from opaque white to opaque white over one frame.
    log("fade " + std::to_string(level) + " " + std::to_string(keep) + " " +
        std::to_string(r0 & g0 & b0 & a0 & r1 & g1 & b1 & a1) + " " + std::to_string(frames));
    return nullptr;
}
void dmLoadingBuild(KY_FILE_REQUEST* r) {
    log(std::string("loading build ") + r->path + (r->buffer ? "" : " without a file"));
}
// With loadingBuildWaits at 3 the calls see 3, 2 and 1 and answer 0, the fourth sees 0 and answers
// 1. The counter then goes negative and the answer stays 1.
int dmLoadingIsBuildDone() { return loadingBuildWaits-- > 0 ? 0 : 1; }
void gmStartDemoSetupResources(KY_FILE_REQUEST* r) {
    log(std::string("title card set-up ") + r->path + (r->buffer ? "" : " without a file"));
    r->buffer = nullptr;  // the card keeps it
}
void dmLoadingReleaseTextures() { log("loading screen textures released"); }
void dmTitleReleaseTexturesNow() {}
void dmLogoReleaseTexturesNow() {}
void dmMakerLogoReleaseTexturesNow() {}
void gmStartDemoReleaseTextures() { log("title card textures released"); }
void dmStgSlctReleaseNow() { log("world map models released"); }
void dmStaffRollReleaseNow() { log("staff roll textures released"); }
void gmStageReleaseNow() { log("stage models and textures released"); }
void gsHooksRegister() {}
void kyDrawTakeDevice() { log("take the device"); }
void kyDrawReqRunAll() { log("queued draw requests run"); }
void kyDrawGiveDevice() { log("give the device back"); }
int gmStartDemoCreateTextures() {
    log("title card textures");
    return 1;
}

// The end of the program.
int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
    // The number after the caption is the box type; the 0 in the expected lines is MB_OK, a box
    // with just an OK button.
    log(std::string("box ") + caption + " " + std::to_string(type) + ": " + text);
    return IDOK;
}
// Only logs, so control returns to the caller and the frames go on, unlike at a real end of the
// program.
void gsAppEnd(int code) { log("end " + std::to_string(code)); }

// Storage, online, pads.
int32_t gsCurrentPad = 0;
void qoStorageInit() { log("qoStorageInit"); }
void qoStorageExit() { log("qoStorageExit"); }
GS_LB_MANAGER* gsLbManager = nullptr;
GS_LB_MANAGER::GS_LB_MANAGER() {}
GS_LB_MANAGER::~GS_LB_MANAGER() {}
bool rankSysLive = false;  // a leaderboard system that owns the manager
// Returns without a log line when no system is live. Otherwise it logs first and deletes the
// manager afterwards, which fixes the order of the two lines in the shutdown test.
void dmRankSysDelete() {
    if (!rankSysLive)
        return;
    log("leaderboard system deleted");
    rankSysLive = false;
    gsLbManagerDelete();  // its destructor deletes the manager
}
// Deleting a null pointer does nothing, and the pointer is cleared after each delete. A call that
// follows dmRankSysDelete therefore finds null and does not delete the manager twice.
void gsLbManagerDelete() {
    delete gsLbManager;
    gsLbManager = nullptr;
}
void gsSteamInit() { log("gsSteamInit"); }
void gsSteamRequestStatsAndRun() { log("stats and callbacks"); }
void SteamAPI_Shutdown() { log("SteamAPI_Shutdown"); }
void gsAchieveFlagsClear() { log("achievement flags cleared"); }
void kyPadSetVibrationEnabled(int pad, int flag) {
    log("vibration " + std::to_string(pad) + " " + std::to_string(flag));
}

// Sound.
GS_SOUND_CONTROL gsSound;
void gsSoundClearAllBgm() { log("gsSoundClearAllBgm"); }
void gsSoundCreateSePlayers() { log("gsSoundCreateSePlayers"); }
void gsSoundOff() { log("gsSoundOff"); }

// Save data and the canvas.
KY_CANVAS kyCanvas;
void gsSaveInitBlock(GS_SAVE_DATA* block) {
    log(block == &gsGameStatus.save ? "gsSaveInitBlock" : "gsSaveInitBlock ?");
}
GS_SAVE_DATA* gsSaveGetBlock() { return &gsGameStatus.save; }
GS_SPECIAL_RECORD* gsSaveGetSpecialRecords() { return gsGameStatus.save.special; }
GS_STAGE_RECORD* gsSaveFindActRecord(GS_SAVE_DATA*, int32_t) { return nullptr; }
GS_SPECIAL_RECORD* gsSaveFindSpecialRecord(GS_SAVE_DATA*, int32_t) { return nullptr; }
int32_t gsSaveGetSpecialAct(const GS_SPECIAL_RECORD*) { return 0; }
int32_t gsSaveActToStage(int32_t) { return -1; }
int gsSaveActRecordHasResult(const GS_STAGE_RECORD*) { return 0; }
int gsSaveSpecialRecordHasResult(const GS_SPECIAL_RECORD*) { return 0; }

namespace {

class Boot : public ::testing::Test {
protected:
    // Resets the state of the doubles and no more: gsGameStatus, the sound and what gs_game.cpp
    // holds itself stay as earlier calls left them. Tests that boot once per table row call it by
    // hand to begin each row afresh.
    void SetUp() override {
        calls.clear();
        tasks.clear();
        requests.clear();
        missing.clear();
        loadingBuildWaits = 0;
        relocateResult = 1;
    }
    // One frame: every live task once, in creation order.
    static void frame() {
        // The size is read anew on each pass, so a task created during the frame still runs in
        // that same frame, after the tasks before it. One killed earlier in the frame is skipped.
        for (size_t i = 0; i < tasks.size(); ++i) {
            FakeTask& t = tasks[i];
            if (!t.live)
                continue;
            if (t.header.task == &t.tcb && t.header.mainProc != nullptr)
                t.header.mainProc(&t.header);
            else if (t.tcb.proc > 0)
                kyTaskProcFromWord(t.tcb.proc)(&t.tcb);
        }
    }
    // Gives the first place of the call in the log, or calls.size() when it was never logged. The
    // tests compare with calls.size() to say that something did not happen.
    static size_t indexOf(const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) - calls.begin();
    }
};

// Put in as the manager so that its deletion through the base pointer leaves a line in the log;
// this relies on the base destructor being virtual.
class Leaderboards : public GS_LB_MANAGER {
public:
    ~Leaderboards() override { log("leaderboard manager deleted"); }
};

TEST_F(Boot, InitClearsTheStatusAndStartsTheTaskLayersAndTheSound) {
    // A value other than 0, so that the check after gsGameInit shows the status was really
    // cleared.
    gsGameStatus.stageId = 9;
    for (int wide : {1, 0}) {
        // Set before gsGameInit, because the screen width is chosen there: 1280 for a wide canvas,
        // 960 otherwise, with 720 lines in both cases.
        kyCanvas.wide = wide;
        calls.clear();
        gsGameInit();
        EXPECT_EQ(gsGameStatus.stageId, 0);
        EXPECT_FLOAT_EQ(gsGameStatus.screenW, wide ? 1280.0f : 960.0f);
        EXPECT_FLOAT_EQ(gsGameStatus.screenH, 720.0f);
        EXPECT_EQ(gsGameStatus.levelWord, 1);
        EXPECT_FLOAT_EQ(gsGameStatus.seVolume, 1.0f);
        EXPECT_FLOAT_EQ(gsSound.bgmMaster, 1.0f);
        EXPECT_EQ(calls,
                  (std::vector<std::string>{"gsSaveInitBlock", "gsTaskMtCreate", "gsSeqCreate",
                                            "gsSoundClearAllBgm", "gsSoundCreateSePlayers"}));
    }
}

TEST_F(Boot, TheChainRunsInItsOrderOneStepAFrameAndLeavesByExitZero) {
    gsSysInitCreate(nullptr);
    // Creating the system task already creates the shader task and requests the archive, before
    // any frame has run. Heap mode 1 holds just for that request and is set back to 0 straight
    // after it.
    EXPECT_EQ(calls, (std::vector<std::string>{"task GS_SYS_INIT 0 65535 4096",
                                               "task GS_SHADER_LOAD 0 65535 4096", "heap mode 1",
                                               "request ZUSTDSHADER/SHADER.KYB", "heap mode 0"}));
    calls.clear();
    loadingBuildWaits = 3;
    int frames = 0;
    int buildWaitFrames = -1;
    // Ends once the switch to the next scene is logged. The limit of 100 frames keeps a chain that
    // gets stuck from looping without end.
    while (indexOf("next scene") == calls.size() && frames < 100) {
        frame();
        ++frames;
        // The boot task exists only between its creation and its kill, so the pointer is asked for
        // after each frame and may be null.
        if (KY_TCB* init = gsInitGetTask()) {
            const auto* step = static_cast<const GS_INIT_STEP*>(kyTaskGetWork(init));
            // Keeps the highest count seen over all steps. The start value of -1 tells "no step
            // was ever seen" from a count of 0.
            buildWaitFrames = std::max(buildWaitFrames, step->frames);
        }
    }
    // The archive's request is released before the archive is relocated: the buffer has left the
    // request by then and lives on until shutdown. Each screen file follows one pattern of
    // request, hand over, release.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "release ZUSTDSHADER/SHADER.KYB",
                         "relocate in block",
                         "shader set",
                         "shaders loaded",
                         "kill GS_SHADER_LOAD",
                         "kyTask gsInit 0 0 0",
                         "gsSelectLanguage",
                         "resolve built-in",
                         "kyAnim2DInit",
                         "register KYA",
                         "register ASG",
                         "fade 0 0 255 1.000000",
                         "request DEMO/LOADING/D_LOADING.KYB",
                         "loading build DEMO/LOADING/D_LOADING.KYB",
                         "release DEMO/LOADING/D_LOADING.KYB",
                         "request G_COM/CPIT/CPIT_STARTDEMO.KYB",
                         "title card set-up G_COM/CPIT/CPIT_STARTDEMO.KYB",
                         "release G_COM/CPIT/CPIT_STARTDEMO.KYB",
                         "title card textures",
                         "qoStorageInit",
                         "gsSteamInit",
                         "achievement flags cleared",
                         "stats and callbacks",
                         "kill gsInit",
                         "kill GS_SYS_INIT",
                         "exit 0",
                         "next scene",
                     }));
    // The double starts at 0, so -1 was written by the tested code.
    EXPECT_EQ(gsCurrentPad, -1);
    // 15 steps of one frame at least, the three frames the loading screen
    // made its step wait, the shader task's two and the last run.
    EXPECT_GE(frames, 15 + 3 + 2);
    EXPECT_EQ(buildWaitFrames, 3) << "a waiting step counts its frames";
}

TEST_F(Boot, AMissingScreenFileGoesToItsScreenWithoutAFileAndTheBootGoesOn) {
    const struct {
        const char* path;
        const char* handedOn;
    } cases[] = {
        {"DEMO/LOADING/D_LOADING.KYB", "loading build DEMO/LOADING/D_LOADING.KYB without a file"},
        {"G_COM/CPIT/CPIT_STARTDEMO.KYB",
         "title card set-up G_COM/CPIT/CPIT_STARTDEMO.KYB without a file"},
    };
    for (const auto& c : cases) {
        SetUp();
        missing = {c.path};
        gsSysInitCreate(nullptr);
        for (int i = 0; i < 60 && indexOf("next scene") == calls.size(); ++i)
            frame();
        const std::string request = std::string("request ") + c.path;
        // A failed request is not repeated: the screen gets the request without a buffer and the
        // boot moves on.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), request), 1) << "requested once";
        EXPECT_LT(indexOf(request), indexOf(c.handedOn)) << c.path;
        EXPECT_LT(indexOf(c.handedOn), indexOf(std::string("release ") + c.path)) << c.path;
        EXPECT_NE(indexOf("next scene"), calls.size()) << c.path << ": the boot went on";
        EXPECT_EQ(indexOf("end 1"), calls.size()) << c.path;
    }
}

TEST_F(Boot, AShaderArchiveMissingOrDamagedIsNamedInABoxAndEndsTheProgramWithOne) {
    const struct {
        bool missing;
        const char* box;
    } cases[] = {
        {true,
         "box Glimmerun 0: Glimmerun cannot start: its file ZUSTDSHADER/SHADER.KYB is missing or "
         "cannot be read."},
        {false,
         "box Glimmerun 0: Glimmerun cannot start: its file ZUSTDSHADER/SHADER.KYB is damaged."},
    };
    for (const auto& c : cases) {
        SetUp();
        if (c.missing)
            missing = {"ZUSTDSHADER/SHADER.KYB"};
        else
            relocateResult = -1;
        gsSysInitCreate(nullptr);
        // More frames than the failure needs. As gsAppEnd returns here, a loader that kept running
        // would show the box again, and the count below would be more than 1.
        for (int i = 0; i < 10; ++i)
            frame();
        const size_t box = indexOf(c.box);
        ASSERT_NE(box, calls.size()) << c.box;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), c.box), 1) << "told once";
        // The places follow each other directly: the box, then the loader task's kill, then the
        // end with code 1, with nothing logged between them.
        EXPECT_EQ(indexOf("kill GS_SHADER_LOAD"), box + 1);
        EXPECT_EQ(indexOf("end 1"), box + 2);
        EXPECT_EQ(indexOf("shader set"), calls.size());
        EXPECT_EQ(indexOf("kyTask gsInit 0 0 0"), calls.size()) << "the boot steps never start";
        EXPECT_EQ(gsShaderIsLoaded(), 0);
        // After the failure the load state is idle again and not left at a step in progress, while
        // the shaders still count as not loaded.
        EXPECT_EQ(gsShaderLoadState(), GS_SHADER_IDLE);
    }
}

TEST_F(Boot, ShutdownReleasesInOrder) {
    gsSysInitCreate(nullptr);
    // Four frames take the boot past the relocation, so the archive's buffer is owned by the
    // tested code and the first shutdown has something to free.
    for (int i = 0; i < 4; ++i)
        frame();  // the shader archive is held
    // The releases stand between taking the device and giving it back, and the queued draw
    // requests run before the first of them.
    const std::vector<std::string> textures = {"take the device",
                                               "queued draw requests run",
                                               "loading screen textures released",
                                               "title card textures released",
                                               "world map models released",
                                               "staff roll textures released",
                                               "stage models and textures released",
                                               "give the device back"};
    // A live leaderboard system goes first and takes its manager with it; a
    // manager made alone is deleted next; both before the service closes.
    for (bool withSystem : {true, false}) {
        SCOPED_TRACE(withSystem ? "with the leaderboard system" : "with a manager alone");
        // Each round needs a new manager, since gsGameExit deletes the one before.
        gsLbManager = new Leaderboards;
        rankSysLive = withSystem;
        calls.clear();
        gsGameExit();
        std::vector<std::string> expected = {"vibration -1 0"};
        if (withSystem)
            expected.push_back("leaderboard system deleted");
        for (const char* call : {"leaderboard manager deleted", "SteamAPI_Shutdown",
                                 "qoStorageExit", "kyAnim2DTerm", "gsSoundOff"})
            expected.push_back(call);
        // The archive is held only once, and the first round frees it. In the second round
        // kyHeapFree is still called, but no longer with the archive's address, so the double logs
        // "free ?".
        expected.push_back(withSystem ? "free shader archive" : "free ?");
        expected.insert(expected.end(), textures.begin(), textures.end());
        EXPECT_EQ(calls, expected);
        EXPECT_EQ(gsLbManager, nullptr);
    }
    // Without a manager, or run again, nothing is deleted or freed twice.
    calls.clear();
    // A third shutdown in a row: the lines of the leaderboards are gone, while the other steps run
    // again in the same order.
    gsGameExit();
    std::vector<std::string> expected = {"vibration -1 0", "SteamAPI_Shutdown", "qoStorageExit",
                                         "kyAnim2DTerm",   "gsSoundOff",        "free ?"};
    expected.insert(expected.end(), textures.begin(), textures.end());
    EXPECT_EQ(calls, expected);
}

}  // namespace
