#include "game/flow/gs_app.h"

#include <cstdio>
#include <cstdlib>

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

KY_THREAD gsDrawThread;
ZUS_MATRIX_STACK gsMatrixStack[2];

namespace {

HANDLE mutexHandle = nullptr;
DWORD mutexError = ERROR_SUCCESS;
int exitCode = 0;

constexpr uint32_t kMatrixStackDepth = 32;
constexpr size_t kMatrixStackBytes = sizeof(ZUS_MATRIX) * kMatrixStackDepth;
static_assert(kMatrixStackBytes == 2048, "32 matrices of 16 floats");

ZUS_MATRIX* matrixStorage[2] = {nullptr, nullptr};
KY_TASK_LIST* mainList = nullptr;

// Kept across device resets: the next created hook reuses them.
void* printWork = nullptr;
void* shaderCache = nullptr;

// The draw thread publishes its own identifier before it draws, so that its
// first kyIsDrawThread calls already answer for the draw thread (the creator
// stores the same value once kyThreadCreate returns).
DWORD gsDrawThreadStart(KY_THREAD* thread) {
    kyDrawThreadId.store(thread->id);
    return gsDrawThreadMain(thread);
}

constexpr int kPrintChars = 1200;
constexpr int kShaderPrograms = 512;

char programName[] = "Morwell Application";

}  // namespace

void gsMutexInit() {
    mutexHandle = CreateMutexA(nullptr, FALSE, GS_MUTEX_NAME);
    mutexError = GetLastError();
    std::atexit(gsMutexExit);
}

void gsMutexExit() {
    if (mutexHandle != nullptr) {
        CloseHandle(mutexHandle);
        mutexHandle = nullptr;
    }
}

DWORD gsMutexGetError() { return mutexError; }

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    if (mutexError == ERROR_ALREADY_EXISTS) {
        return 0;
    }
    kyConfigLoad();
    // Without a usable "main.conf" the game starts on built-in values
    // (1280 x 720 windowed, English, keyboard) rather than not at all.
    if (kyConfig == nullptr) {
        kyConfigUseBuiltIn();
    }
    char** argv = nullptr;
    const int argc = gsSplitCommandLine(commandLine, &argv);
    gsAppInit(argc, argv, instance);
    std::free(argv);
    kyAppMainLoop();
    gsAppExit();
    return exitCode;
}

void gsAppEnd(int code) {
    exitCode = code;
    kyAppPostQuit();
}

int gsSplitCommandLine(char* text, char*** out) {
    static char empty[] = "";
    if (text == nullptr) {
        text = empty;
    }
    // Counting pass.
    int count = 1;
    for (const char* p = text;;) {
        while (*p == ' ')
            ++p;
        if (*p == '\0')
            break;
        ++count;
        char delimiter = ' ';
        if (*p == '"') {
            delimiter = '"';
            ++p;
        }
        while (*p != '\0' && *p != delimiter)
            ++p;
        if (*p == '\0')
            break;
        ++p;
        if (*p == '\0')
            break;
    }
    auto** argv = static_cast<char**>(std::malloc(sizeof(char*) * static_cast<size_t>(count)));
    *out = argv;
    if (argv == nullptr) {
        return 0;
    }
    argv[0] = programName;
    if (*text == '\0') {
        return count;
    }
    // Splitting pass: entries point into the text; delimiters become terminators.
    int index = 1;
    for (char* p = text; index < count;) {
        while (*p == ' ')
            ++p;
        if (*p == '\0')
            break;
        char delimiter = ' ';
        if (*p == '"') {
            delimiter = '"';
            ++p;
        }
        argv[index++] = p;
        if (*p == '\0')
            break;
        while (*p != '\0' && *p != delimiter)
            ++p;
        if (*p == '\0')
            break;
        *p++ = '\0';
    }
    return count;
}

std::string gsJoinCommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] != nullptr ? argv[i] : "";
        const bool quote = arg.find('"') != std::string::npos;
        if (quote && (arg[0] == '"' || arg.find(' ') != std::string::npos)) {
            std::fprintf(stderr,
                         "main: argument %d holds a quote the command line cannot carry; passed "
                         "without its quotes: %s\n",
                         i, arg.c_str());
            std::erase(arg, '"');
        }
        if (i > 1) {
            line += ' ';
        }
        if (arg.empty() || arg.find(' ') != std::string::npos) {
            line += '"' + arg + '"';
        } else {
            line += arg;
        }
    }
    return line;
}

int gsAppInit(int argc, char** argv, HINSTANCE instance) {
    kyDeviceSetCreatedHook(gsDeviceCreatedHook);
    kyDeviceSetLostHook(gsDeviceLostHook);

    const KY_CONFIG& config = kyConfig != nullptr ? *kyConfig : kyConfigBuiltIn;
    kyAppInitWindow("Glimmerun", config.width, config.height, 21, config.fullScreen ? 1 : 0,
                    instance);

    // The game thread's stack first: kyIsDrawThread (0) selects it until the draw thread exists.
    for (int i = 0; i < 2; ++i) {
        matrixStorage[i] = static_cast<ZUS_MATRIX*>(kyAlignedAlloc(kMatrixStackBytes));
        zuInitMatrixStack(&gsMatrixStack[i], matrixStorage[i], kMatrixStackDepth);
    }
    kyMatrixSetStacks(&gsMatrixStack[0], &gsMatrixStack[1]);

    mainList = kyTaskListCreate(256, 64);
    kyDrawInit(131072, 1048576, 3145728);
    kyDrawListInit(0);
    kyPadInit();

    const DWORD id = kyThreadCreate(&gsDrawThread, gsDrawThreadStart, 0, 0, THREAD_PRIORITY_NORMAL,
                                    0x10000, "DRAW_THREAD");
    kyDrawThreadId.store(id);
    // The window's destroy handler stops and joins this thread.
    kyAppSetDrawThread(id != 0 ? &gsDrawThread : nullptr);

    kyTimerCreate(&kyFrameTimer);
    kyTimerSetPeriod(&kyFrameTimer, 16666);
    kyFrameSetSpeedFactor(1.0f);
    kyFileInit(argc, argv, 0, 0, 128, 128, 4);
    kySoundInit(nullptr);
    kyHeapInit(134217728);
    gsGameInit();
    kySystemSetReady(1);
    return 0;
}

void gsAppExit() {
    // A quit posted by the title menu leaves the draw thread running: stop it
    // before anything it draws with is released, the game's 2D animation and
    // shaders included, as a destroyed window has done already.
    if (kyDrawThreadId.load() != 0 && !kyAppIsQuitRequested()) {
        kyWindowMarkClosing();
        kyThreadRequestStop(&gsDrawThread);
        kyThreadJoin(&gsDrawThread);
    }

    gsGameExit();

    if (kyDrawThreadId.load() != 0) {
        kyAppSetDrawThread(nullptr);
        kyThreadRelease(&gsDrawThread);
        kyDrawThreadId.store(0);
    }

    // The draw thread has let the GL context go; the releases need it here.
    // The standard shader's programs were built from the boot's archive.
    kyDrawTakeDevice();
    zuReleaseShaderPrograms();
    kyRenderTargetDestroy(&kyScreenTarget);
    kyDrawGiveDevice();
    kyDrawListTerm();
    kyDrawTerm();
    kyPadExit();
    kyTaskListDestroy(mainList);
    mainList = nullptr;
    kySoundExit();
    kyFileExit();
    kyHeapDestroy();
    kyTimerDestroy(&kyFrameTimer);

    kyAlignedFree(shaderCache);
    shaderCache = nullptr;
    kyAlignedFree(printWork);
    printWork = nullptr;
    kyMatrixSetStacks(nullptr, nullptr);
    kyAlignedFree(matrixStorage[1]);
    matrixStorage[1] = nullptr;
    kyAlignedFree(matrixStorage[0]);
    matrixStorage[0] = nullptr;
}

void gsDeviceCreatedHook() {
    if (printWork == nullptr) {
        printWork = kyAlignedAlloc(zuCalcPrintWorkSize(kPrintChars));
    }
    zuInitPrint(printWork, kPrintChars, nullptr);

    // The cache is set up once. The device layer keeps every resource over a
    // reset, so the programs stay valid; set up again, the cache would hold
    // only the built-ins, and the models already built (whose programs are
    // not requested again) would draw nothing.
    if (shaderCache == nullptr) {
        shaderCache = kyAlignedAlloc(zuCalcShaderCacheSize(kShaderPrograms));
        ZUS_SHADER_SETTINGS settings;
        gsShaderSettings(&settings);
        zuInitShaderCache(&settings, shaderCache, kShaderPrograms);
    }
}

void gsDeviceLostHook() {
    zuTermPrint();
    zuResetDynamicVertexBuffer();
}

void gsShaderSettings(ZUS_SHADER_SETTINGS* settings) {
    zuClearShaderSettings(settings);
    settings->NORMALIZE_VTX_NORMAL = 1;
    settings->MAX_PARALLEL_LIGHT = 1;
    settings->FOG_MODEL = 1;
    settings->MAX_USER_UNIFORM = 4;
}
