// gs_app.cpp against doubles of every function it calls: each double appends
// its name (and the arguments that matter) to one call log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/flow/gs_app.h"
#include "game/flow/gs_game.h"
#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_config.h"
#include "library/morwell/source/library/ky_device.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/morwell/source/library/ky_pad.h"
#include "library/morwell/source/library/ky_rtarget.h"
#include "library/morwell/source/library/ky_sound.h"
#include "library/morwell/source/library/ky_task.h"
#include "library/zu/zu_prim.h"
#include "library/zu/zu_print.h"
#include "library/zu/zu_shader.h"

namespace {

// One log for all doubles, in call order. Most tests compare it whole, so an added, dropped or
// moved call fails them; a test clears it after its set-up to see only the part it is about.
std::vector<std::string> calls;
void log(const std::string& s) { calls.push_back(s); }

// What kyAppIsQuitRequested answers. With 1 gsAppExit takes the draw thread as already joined;
// with 0 it has to stop and join it first.
int quitRequested = 0;
int endCode = 0;  // when set, the game ends the program with it while the loop runs
// The error CreateMutexA leaves for GetLastError. SetUp resets neither this nor endCode, so a test
// that changes one puts it back itself.
DWORD mutexErrorToGive = ERROR_SUCCESS;
DWORD lastError = ERROR_SUCCESS;
std::vector<std::string> fileArgs;
// The storage addresses given to the print and shader cache set-up, kept to tell whether a second
// device creation uses the same area again.
std::vector<void*> printWorks, shaderStores;
ZUS_SHADER_SETTINGS lastSettings;
KY_TASK_LIST fakeList;
// Blocks for kyAlignedAlloc. The size asked for is only logged; what matters is the index of a
// block, which later names it in the log when it is freed.
alignas(64) unsigned char arena[8][4096];
int arenaUsed = 0;

}  // namespace

// Win32.
struct FakeMutex : Win32Object {};
// As in Win32, a valid handle comes back even when the mutex exists already; only the last error
// tells the two cases apart.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL, LPCSTR name) {
    log(std::string("CreateMutexA ") + name);
    lastError = mutexErrorToGive;
    return new FakeMutex;
}
DWORD GetLastError() { return lastError; }
BOOL CloseHandle(HANDLE h) {
    delete h;
    return TRUE;
}

// Framework.
KY_CONFIG* kyConfig = nullptr;
// The size used when no configuration is set: these 1280 and 720 are what kInitOrder expects in
// the window call.
const KY_CONFIG kyConfigBuiltIn = {1280, 720, 0, 0, 0, 1, 0, {}};
void kyConfigLoad() { log("kyConfigLoad"); }
void kyConfigUseBuiltIn() { log("kyConfigUseBuiltIn"); }
// The pointer is compared with the application's own hook, so a wrong or swapped hook puts "bad
// hook" in the log and fails the order check.
void kyDeviceSetCreatedHook(void (*hook)()) {
    log(hook == gsDeviceCreatedHook ? "kyDeviceSetCreatedHook" : "bad hook");
}
void kyDeviceSetLostHook(void (*hook)()) {
    log(hook == gsDeviceLostHook ? "kyDeviceSetLostHook" : "bad hook");
}
void kyAppInitWindow(const char* title, int w, int h, int format, int options, HINSTANCE) {
    log("kyAppInitWindow " + std::string(title) + " " + std::to_string(w) + "x" +
        std::to_string(h) + " " + std::to_string(format) + " " + std::to_string(options));
}
// Returns after one pass instead of looping. With endCode set it calls gsAppEnd from inside the
// loop, the place from which the game would end the program.
int kyAppMainLoop() {
    log("kyAppMainLoop");
    if (endCode != 0)
        gsAppEnd(endCode);
    return 1;
}
void kyAppPostQuit() { log("kyAppPostQuit"); }
int kyAppIsQuitRequested() { return quitRequested; }
void kyWindowMarkClosing() { log("kyWindowMarkClosing"); }
void kyAppSetDrawThread(KY_THREAD* t) {
    log(t == &gsDrawThread ? "kyAppSetDrawThread" : "kyAppSetDrawThread null");
}
// Blocks go out in turn from 0, and SetUp starts again at 0. After gsAppInit blocks 0 and 1 are
// therefore the matrix stacks; in the device hook test, which runs no gsAppInit, they are the
// print area and the shader cache.
void* kyAlignedAlloc(size_t size, int) {
    log("kyAlignedAlloc " + std::to_string(size));
    return arena[arenaUsed++ % 8];
}
void kyAlignedFree(void* p, int) {
    for (int i = 0; i < 8; ++i) {
        if (p == arena[i])
            log("kyAlignedFree " + std::to_string(i));
    }
}
// Index 0 is the game's stack and 1 the draw thread's, the same order in which kyMatrixSetStacks
// takes them.
ZUS_MATRIX* zuInitMatrixStack(ZUS_MATRIX_STACK* stack, ZUS_MATRIX* storage, uint32_t capacity) {
    const int which = stack == &gsMatrixStack[0] ? 0 : 1;
    log("zuInitMatrixStack " + std::to_string(which) + " " + std::to_string(capacity));
    stack->storage = storage;
    return storage;
}
void kyMatrixSetStacks(ZUS_MATRIX_STACK* game, ZUS_MATRIX_STACK* draw) {
    if (game == nullptr && draw == nullptr) {
        log("kyMatrixSetStacks none");
    } else {
        log(game == &gsMatrixStack[0] && draw == &gsMatrixStack[1] ? "kyMatrixSetStacks 0 1"
                                                                   : "kyMatrixSetStacks other");
    }
}
// The address of fakeList is handed out so that kyTaskListDestroy can tell whether it gets the
// same list back.
KY_TASK_LIST* kyTaskListCreate(int capacity, int work) {
    log("kyTaskListCreate " + std::to_string(capacity) + " " + std::to_string(work));
    return &fakeList;
}
void kyTaskListDestroy(KY_TASK_LIST* list) {
    log(list == &fakeList ? "kyTaskListDestroy" : "kyTaskListDestroy ?");
}
void kyDrawInit(uint32_t a, uint32_t b, uint32_t c) {
    log("kyDrawInit " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
}
void kyDrawListInit(uint32_t r) { log("kyDrawListInit " + std::to_string(r)); }
void kyDrawListTerm() { log("kyDrawListTerm"); }
void kyDrawTakeDevice() { log("kyDrawTakeDevice"); }
void kyDrawGiveDevice() { log("kyDrawGiveDevice"); }
void kyDrawTerm() { log("kyDrawTerm"); }
int drawThreadCalls = 0;
// Stands in for the draw thread's procedure. The id must be in kyDrawThreadId before this is
// entered, which is why gsAppInit has to start the thread through a procedure that stores the id
// first.
DWORD gsDrawThreadMain(KY_THREAD*) {
    ++drawThreadCalls;
    // Already known as the draw thread when its procedure starts.
    EXPECT_EQ(kyDrawThreadId.load(), 77u);
    return 0;
}
void kyPadInit() { log("kyPadInit"); }
void kyPadExit() { log("kyPadExit"); }
std::atomic<DWORD> kyDrawThreadId{0};
KY_TIMER kyFrameTimer;
// Runs the procedure at once on the calling thread, with t->id already set so that the procedure
// can read it. "draw" is logged only when the thread is gsDrawThread and gsDrawThreadMain was
// reached exactly once; otherwise the entry starts with "?".
DWORD kyThreadCreate(KY_THREAD* t, KY_THREAD_PROC proc, int user, int, int priority, size_t stack,
                     const char* name) {
    // The thread starts through a wrapper that runs the draw thread's procedure.
    drawThreadCalls = 0;
    t->id = 77;
    if (proc != nullptr)
        proc(t);
    log("kyThreadCreate " +
        std::string(t == &gsDrawThread && drawThreadCalls == 1 ? "draw " : "? ") +
        std::to_string(user) + " " + std::to_string(priority) + " " + std::to_string(stack) + " " +
        name);
    return 77;
}
int kyThreadRequestStop(KY_THREAD*) {
    log("kyThreadRequestStop");
    return 1;
}
void kyThreadJoin(KY_THREAD*) { log("kyThreadJoin"); }
// Logs the published id at the moment of release. The exit tests expect 77 here and 0 after
// gsAppExit, so the id may be cleared only once the thread has been released.
void kyThreadRelease(KY_THREAD*) {
    log("kyThreadRelease id " + std::to_string(kyDrawThreadId.load()));
}
KY_TIMER* kyTimerCreate(KY_TIMER* t) {
    log(t == &kyFrameTimer ? "kyTimerCreate" : "kyTimerCreate ?");
    return t;
}
void kyTimerSetPeriod(KY_TIMER*, uint32_t us) { log("kyTimerSetPeriod " + std::to_string(us)); }
void kyTimerDestroy(KY_TIMER* t) {
    log(t == &kyFrameTimer ? "kyTimerDestroy" : "kyTimerDestroy ?");
}
void kyFrameSetSpeedFactor(float f) { log("kyFrameSetSpeedFactor " + std::to_string(f)); }
void kySystemSetReady(int f) { log("kySystemSetReady " + std::to_string(f)); }
// The arguments are copied into strings, so they can still be checked after WinMain has returned.
void kyFileInit(int argc, char** argv, uint32_t flags, uint32_t, int requests, int cache,
                int binders, uint32_t) {
    log("kyFileInit " + std::to_string(flags) + " " + std::to_string(requests) + " " +
        std::to_string(cache) + " " + std::to_string(binders));
    fileArgs.assign(argv, argv + argc);
}
void kyFileExit() { log("kyFileExit"); }
void kySoundInit(const KY_SOUND_RENDERER_CONFIG* c) {
    log(c == nullptr ? "kySoundInit" : "kySoundInit ?");
}
void kySoundExit() { log("kySoundExit"); }
void kyHeapInit(size_t size) { log("kyHeapInit " + std::to_string(size)); }
void kyHeapDestroy() { log("kyHeapDestroy"); }
KY_RENDER_TARGET kyScreenTarget;
void kyRenderTargetDestroy(KY_RENDER_TARGET* set) {
    log(set == &kyScreenTarget ? "kyRenderTargetDestroy" : "?");
}
void gsGameInit() { log("gsGameInit"); }
void gsGameExit() { log("gsGameExit"); }

// Graphics library.
size_t zuCalcPrintWorkSize(int n) { return static_cast<size_t>(n) * 21; }
void zuInitPrint(void* work, int n, IDirect3DTexture9* font) {
    log("zuInitPrint " + std::to_string(n) + (font == nullptr ? " built-in" : " font"));
    printWorks.push_back(work);
}
void zuTermPrint() { log("zuTermPrint"); }
// The same idea for the cache: 512 * 100 = 51200.
size_t zuCalcShaderCacheSize(int capacity) { return static_cast<size_t>(capacity) * 100; }
// The settings are copied, not pointed to, as the caller's structure need not outlive the call.
int zuInitShaderCache(const ZUS_SHADER_SETTINGS* settings, void* storage, int capacity) {
    log("zuInitShaderCache " + std::to_string(capacity));
    lastSettings = *settings;
    shaderStores.push_back(storage);
    return 0;
}
void zuClearShaderSettings(ZUS_SHADER_SETTINGS* settings) { *settings = {}; }
void zuResetDynamicVertexBuffer() { log("zuResetDynamicVertexBuffer"); }
void zuReleaseShaderPrograms() { log("zuReleaseShaderPrograms"); }

namespace {

// The full order of a start without a configuration. Each matrix stack takes 2048 bytes for 32
// matrices, 64 bytes each, and the timer period of 16666 microseconds is one frame at 60 per
// second. The system is declared ready last, after the game's own set-up.
const std::vector<std::string> kInitOrder = {
    "kyDeviceSetCreatedHook",
    "kyDeviceSetLostHook",
    "kyAppInitWindow Glimmerun 1280x720 21 0",
    "kyAlignedAlloc 2048",
    "zuInitMatrixStack 0 32",
    "kyAlignedAlloc 2048",
    "zuInitMatrixStack 1 32",
    "kyMatrixSetStacks 0 1",
    "kyTaskListCreate 256 64",
    "kyDrawInit 131072 1048576 3145728",
    "kyDrawListInit 0",
    "kyPadInit",
    "kyThreadCreate draw 0 0 65536 DRAW_THREAD",
    "kyAppSetDrawThread",
    "kyTimerCreate",
    "kyTimerSetPeriod 16666",
    "kyFrameSetSpeedFactor 1.000000",
    "kyFileInit 0 128 128 4",
    "kySoundInit",
    "kyHeapInit 134217728",
    "gsGameInit",
    "kySystemSetReady 1",
};

// The releases after the draw thread is gone, in order (arena blocks 0 and 1
// are the two matrix stacks; none of the hooks ran here).
const std::vector<std::string> kReleaseOrder = {
    "kyDrawTakeDevice",
    "zuReleaseShaderPrograms",
    "kyRenderTargetDestroy",
    "kyDrawGiveDevice",
    "kyDrawListTerm",
    "kyDrawTerm",
    "kyPadExit",
    "kyTaskListDestroy",
    "kySoundExit",
    "kyFileExit",
    "kyHeapDestroy",
    "kyTimerDestroy",
    "kyMatrixSetStacks none",
    "kyAlignedFree 1",
    "kyAlignedFree 0",
};

// The first list is taken by value, so the shared constant lists stay as they are.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Resets the log, the arguments, the arena index and the globals that gsAppInit reads or sets. The
// recorded storage lists are not among them; the test that uses them clears them itself.
class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        fileArgs.clear();
        arenaUsed = 0;
        quitRequested = 0;
        kyConfig = nullptr;
        kyDrawThreadId.store(0);
    }
};

TEST_F(Startup, InitRunsInOrder) {
    char name[] = "x";
    char* argv[] = {name};
    EXPECT_EQ(gsAppInit(1, argv, nullptr), 0);
    EXPECT_EQ(calls, kInitOrder);
    EXPECT_EQ(kyDrawThreadId.load(), 77u);
}

TEST_F(Startup, InitTakesTheWindowFromTheConfiguration) {
    // The third value, 5, is the full screen setting. It must arrive as 1 in the last number of
    // the window call, which is the third entry of the log.
    KY_CONFIG config = {1024, 768, 5, 0, 0, 0, 0, {}};
    kyConfig = &config;
    char name[] = "x";
    char* argv[] = {name};
    gsAppInit(1, argv, nullptr);
    EXPECT_EQ(calls.at(2),
              "kyAppInitWindow Glimmerun 1024x768 21 1");  // full screen reduced to 0/1
}

TEST_F(Startup, ExitAfterTheWindowWasDestroyed) {
    char name[] = "x";
    char* argv[] = {name};
    gsAppInit(1, argv, nullptr);
    // The start is needed only as a precondition; clearing the log here leaves just the calls of
    // gsAppExit to compare.
    calls.clear();
    quitRequested = 1;  // the destroy handler joined the draw thread already
    gsAppExit();
    const std::vector<std::string> expected =
        concat({"gsGameExit", "kyAppSetDrawThread null", "kyThreadRelease id 77"}, kReleaseOrder);
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(kyDrawThreadId.load(), 0u);
}

TEST_F(Startup, ExitAfterPostedQuitJoinsTheDrawThreadFirst) {
    char name[] = "x";
    char* argv[] = {name};
    gsAppInit(1, argv, nullptr);
    calls.clear();
    quitRequested =
        0;  // kyAppPostQuit: the draw thread still runs, and the game's releases wait for it
    // The thread is stopped and joined before gsGameExit, so the game's resources are not released
    // under a thread that still draws. From gsGameExit on the order is the same as after a
    // destroyed window.
    gsAppExit();
    const std::vector<std::string> expected =
        concat({"kyWindowMarkClosing", "kyThreadRequestStop", "kyThreadJoin", "gsGameExit",
                "kyAppSetDrawThread null", "kyThreadRelease id 77"},
               kReleaseOrder);
    EXPECT_EQ(calls, expected);
}

// The shader cache is set up once and keeps its programs over a reset (the
// device keeps its resources), so the models built before it still draw.
TEST_F(Startup, DeviceHooksKeepTheirStorageAcrossResets) {
    printWorks.clear();
    shaderStores.clear();
    // Created, lost, created again is one device reset. The second creation allocates nothing and
    // sets up only the print area, at its old address; the shader cache does not appear again.
    gsDeviceCreatedHook();
    gsDeviceLostHook();
    gsDeviceCreatedHook();
    const std::vector<std::string> expected = {
        "kyAlignedAlloc 25200",
        "zuInitPrint 1200 built-in",
        "kyAlignedAlloc 51200",
        "zuInitShaderCache 512",
        "zuTermPrint",
        "zuResetDynamicVertexBuffer",
        "zuInitPrint 1200 built-in",
    };
    EXPECT_EQ(calls, expected);
    ASSERT_EQ(printWorks.size(), 2u);
    EXPECT_EQ(printWorks[0], printWorks[1]);
    ASSERT_EQ(shaderStores.size(), 1u);
    EXPECT_NE(printWorks[0], shaderStores[0]);
    EXPECT_EQ(lastSettings.NORMALIZE_VTX_NORMAL, 1);
    EXPECT_EQ(lastSettings.MAX_PARALLEL_LIGHT, 1);
    EXPECT_EQ(lastSettings.FOG_MODEL, 1);
    EXPECT_EQ(lastSettings.MAX_USER_UNIFORM, 4);
    // Reads the settings as 15 consecutive 32-bit words from the first field on. Exactly four may
    // be non-zero, so the four fields checked above are the only ones set.
    const int32_t* words = &lastSettings.NORMALIZE_VTX_NORMAL;
    int nonZero = 0;
    for (int i = 0; i < 15; ++i)
        nonZero += words[i] != 0;
    EXPECT_EQ(nonZero, 4);
    // Both areas are freed at exit, shader cache first.
    calls.clear();
    quitRequested = 1;
    gsAppExit();
    // Only the frees matter here, so they are filtered out of the exit log. Block 0 went to the
    // print area and block 1 to the shader cache, hence 1 before 0.
    std::vector<std::string> frees;
    for (const std::string& c : calls) {
        if (c.rfind("kyAlignedFree", 0) == 0)
            frees.push_back(c);
    }
    ASSERT_GE(frees.size(), 2u);
    EXPECT_EQ(frees[0], "kyAlignedFree 1");
    EXPECT_EQ(frees[1], "kyAlignedFree 0");
}

TEST_F(Startup, WinMainSplitsTheCommandLineAndRunsTheLoop) {
    // WinMain goes on only if the mutex was taken without error, so this comes first. The log is
    // cleared afterwards to make kyConfigLoad its first entry.
    gsMutexInit();
    ASSERT_EQ(gsMutexGetError(), ERROR_SUCCESS);
    calls.clear();
    quitRequested = 1;  // the loop ends as a destroyed window ends it
    // A writable array, because WinMain takes a non-const string. The quotes keep "my data"
    // together as one argument and are dropped; the application name is put in front as argument
    // 0.
    char commandLine[] = "-window \"my data\" 3";
    EXPECT_EQ(WinMain(nullptr, nullptr, commandLine, SW_SHOWNORMAL), 0);
    EXPECT_EQ(fileArgs,
              (std::vector<std::string>{"Morwell Application", "-window", "my data", "3"}));
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "kyConfigLoad");
    EXPECT_EQ(calls[1], "kyConfigUseBuiltIn");  // no configuration: built-in values
    EXPECT_EQ(calls[2], "kyDeviceSetCreatedHook");
    const auto loop = std::find(calls.begin(), calls.end(), "kyAppMainLoop");
    const auto ready = std::find(calls.begin(), calls.end(), "kySystemSetReady 1");
    ASSERT_NE(loop, calls.end());
    // Nothing may run between the ready mark and the loop. After the loop gsGameExit follows
    // directly, since with quitRequested at 1 there is no thread to stop.
    EXPECT_EQ(ready + 1, loop);
    EXPECT_EQ(*(loop + 1), "gsGameExit");
    gsMutexExit();
}

TEST_F(Startup, AnEndTheGameAsksForQuitsTheLoopAndIsTheExitCode) {
    gsMutexInit();
    calls.clear();
    // The loop double passes this to gsAppEnd, which posts the quit, and the same value must come
    // back as WinMain's result.
    endCode = 1;
    char commandLine[] = "";
    EXPECT_EQ(WinMain(nullptr, nullptr, commandLine, SW_SHOWNORMAL), 1);
    endCode = 0;
    const auto loop = std::find(calls.begin(), calls.end(), "kyAppMainLoop");
    ASSERT_NE(loop, calls.end());
    EXPECT_EQ(*(loop + 1), "kyAppPostQuit");
    // The search starts at the loop and does not ask for the next entry: quitRequested is 0 here,
    // so the thread's stop and join come between the posted quit and gsGameExit.
    EXPECT_NE(std::find(loop, calls.end(), "gsGameExit"), calls.end()) << "it ends in order";
    gsMutexExit();
}

TEST_F(Startup, SecondInstanceReturnsAtOnce) {
    // Set only around gsMutexInit, so the next mutex made by another test succeeds again.
    mutexErrorToGive = ERROR_ALREADY_EXISTS;
    gsMutexInit();
    mutexErrorToGive = ERROR_SUCCESS;
    EXPECT_EQ(calls, (std::vector<std::string>{"CreateMutexA " GS_MUTEX_NAME}));
    EXPECT_EQ(gsMutexGetError(), ERROR_ALREADY_EXISTS);
    calls.clear();
    char commandLine[] = "";
    EXPECT_EQ(WinMain(nullptr, nullptr, commandLine, SW_SHOWNORMAL), 0);
    // An empty log means that not even the configuration was loaded. The second instance ends with
    // exit code 0, not with an error.
    EXPECT_TRUE(calls.empty());
    gsMutexExit();
}

}  // namespace
