#include "game/flow/gs_game.h"

#include <cstdio>
#include <cstring>

#include "game/demo/dm_loading.h"
#include "game/demo/dm_logo.h"
#include "game/demo/dm_maker_logo.h"
#include "game/demo/dm_staff_roll.h"
#include "game/demo/dm_stage_select.h"
#include "game/demo/dm_title.h"
#include "game/flow/gm_start_demo.h"
#include "game/flow/gs_app.h"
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

int32_t gsLogoStageWord = 0;

namespace {

// Written by tools/datakit at build time. Writable: its preparation marks it.
alignas(64) unsigned char builtinArchive[] = {
#include "gs_builtin_archive.inc"
};

constexpr const char* kShaderArchivePath = "ZUSTDSHADER/SHADER.KYB";
constexpr const char* kLoadingPath = "DEMO/LOADING/D_LOADING.KYB";
constexpr const char* kStartDemoPath = "G_COM/CPIT/CPIT_STARTDEMO.KYB";

int32_t shaderState = GS_SHADER_IDLE;
void* shaderArchive = nullptr;
KY_FILE_REQUEST* shaderRequest = nullptr;
GS_TASK_HEADER* shaderTask = nullptr;
int shaderDrawRequest = 0;
KY_TCB* initTask = nullptr;

// ---- the shaders ----

// Requests the archive, from the framework heap's upper end.
void requestShaderArchive() {
    kyFileSetHeapMode(1);
    KY_FILE_REQUEST* request = kyFileRequest(kShaderArchivePath, nullptr, 0);
    kyFileSetHeapMode(0);
    shaderRequest = request != KY_FILE_NO_REQUEST ? request : nullptr;
}

// Without the shader programs nothing can be drawn: the player is told which
// file it is, and the program ends with exit code 1.
void shaderArchiveUnusable(GS_TASK_HEADER* header, const char* why) {
    char text[160];
    std::snprintf(text, sizeof text, "Glimmerun cannot start: its file %s %s.", kShaderArchivePath,
                  why);
    std::fprintf(stderr, "boot: %s\n", text);
    MessageBoxA(nullptr, text, "Glimmerun", MB_OK);
    shaderState = GS_SHADER_IDLE;
    shaderTask = nullptr;
    gsTaskKill(header);
    gsAppEnd(1);
}

void shaderLoadMain(GS_TASK_HEADER* header) {
    if (shaderState == GS_SHADER_LOADING) {
        if (shaderRequest == nullptr)
            requestShaderArchive();  // no request record was free before
        if (shaderRequest != nullptr && shaderRequest->state == KY_FILE_STATE_NOT_STARTABLE) {
            // Missing (the file layer named it) or unreadable: it never comes.
            kyFileRelease(shaderRequest);
            shaderRequest = nullptr;
            shaderArchiveUnusable(header, "is missing or cannot be read");
            return;
        }
        if (shaderRequest == nullptr || shaderRequest->state != KY_FILE_STATE_COMPLETE)
            return;
        shaderArchive = shaderRequest->buffer;
        const uint32_t size = shaderRequest->fileSize;
        shaderRequest->buffer = nullptr;
        kyFileRelease(shaderRequest);
        shaderRequest = nullptr;
        if (shaderArchive == nullptr ||
            kyArcRelocateInBlock(shaderArchive, size, kShaderArchivePath) < 0) {
            if (shaderArchive != nullptr)
                kyHeapFree(shaderArchive);
            shaderArchive = nullptr;
            shaderArchiveUnusable(header, "is damaged");
            return;
        }
        shaderDrawRequest = kyShaderReqLoadSet(shaderArchive);
        shaderState = GS_SHADER_BUILDING;
    } else if (shaderState == GS_SHADER_BUILDING) {
        if (!kyDrawReqIsDone(shaderDrawRequest))
            return;
        kyShaderSetLoaded();
        shaderState = GS_SHADER_DONE;
        shaderTask = nullptr;
        gsTaskKill(header);
    }
}

// ---- scene 1 ----

void sysInitWaitInit(GS_TASK_HEADER* header) {
    if (initTask != nullptr)
        return;
    gsTaskKill(header);
    gsSeqSelectExit(0);
    gsSeqRequestNext();
}

void sysInitWaitShaders(GS_TASK_HEADER* header) {
    if (!gsShaderIsLoaded())
        return;
    gsInitCreate();
    gsTaskSetMain(sysInitWaitInit, header);
}

// ---- the boot steps ----

// Requests `path` when the step holds no request (also when no request
// record was free before); once the file is in, hands the request to `take`
// (which keeps the buffer), lets the request go and moves on to `next`. A
// file that can never come (missing: the file layer has named it) is handed
// on without a buffer: its screen goes on without pictures.
void loadStep(GS_INIT_STEP* step, const char* path, void (*take)(KY_FILE_REQUEST*),
              GS_INIT_STEP_PROC next) {
    if (step->request == nullptr) {
        KY_FILE_REQUEST* request = kyFileRequest(path, nullptr, 0);
        step->request = request != KY_FILE_NO_REQUEST ? request : nullptr;
    }
    if (step->request == nullptr)
        return;
    if (step->request->state == KY_FILE_STATE_NOT_STARTABLE)
        step->request->buffer = nullptr;
    else if (step->request->state != KY_FILE_STATE_COMPLETE)
        return;
    take(step->request);
    step->request->buffer = nullptr;
    kyFileRelease(step->request);
    step->request = nullptr;
    step->routine = next;
}

void stepLast(GS_INIT_STEP* step);
void stepHandOn14(GS_INIT_STEP* step) { step->routine = stepLast; }
void stepHandOn13(GS_INIT_STEP* step) { step->routine = stepHandOn14; }

void stepOnlineStats(GS_INIT_STEP* step) {
    gsSteamRequestStatsAndRun();
    step->routine = stepHandOn13;
}

void stepOnline(GS_INIT_STEP* step) {
    gsSteamInit();
    gsAchieveFlagsClear();
    step->routine = stepOnlineStats;
}

void stepHandOn10(GS_INIT_STEP* step) { step->routine = stepOnline; }

void stepStorage(GS_INIT_STEP* step) {
    gsCurrentPad = -1;
    qoStorageInit();
    gsLbManager = nullptr;
    step->routine = stepHandOn10;
}

void stepHandOn8(GS_INIT_STEP* step) { step->routine = stepStorage; }
void stepHandOn7(GS_INIT_STEP* step) { step->routine = stepHandOn8; }

void stepStartDemoTextures(GS_INIT_STEP* step) {
    if (gmStartDemoCreateTextures())
        step->routine = stepHandOn7;
}

void stepStartDemoData(GS_INIT_STEP* step) {
    loadStep(step, kStartDemoPath, gmStartDemoSetupResources, stepStartDemoTextures);
}

void stepLoadingTextures(GS_INIT_STEP* step) {
    if (dmLoadingIsBuildDone())
        step->routine = stepStartDemoData;
}

void stepLoadingData(GS_INIT_STEP* step) {
    loadStep(step, kLoadingPath, dmLoadingBuild, stepLoadingTextures);
}

void stepHandOn2(GS_INIT_STEP* step) { step->routine = stepLoadingData; }

void stepLanguage(GS_INIT_STEP* step) {
    gsSelectLanguage();
    kyArcResolveMember(builtinArchive);
    gsLogoStageWord = 0;
    kyAnim2DInit();
    kyArcRegisterType("KYA", kyKyaRelocate, kyKyaRelocateInBlock);
    kyArcRegisterType("ASG", kyAsgRelocate, kyAsgRelocateInBlock);
    urFadeStart(0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 1.0f);
    step->routine = stepHandOn2;
}

void stepLast(GS_INIT_STEP* step) { step->routine = nullptr; }

void initDestroy(KY_TCB* task) {
    if (initTask == task)
        initTask = nullptr;
}

}  // namespace

void gsGameInit() {
    std::memset(&gsGameStatus, 0, sizeof gsGameStatus);
    gsGameStatus.screenW = kyCanvas.wide ? 1280.0f : 960.0f;
    gsGameStatus.screenH = 720.0f;
    gsGameStatus.levelWord = 1;
    gsSaveInitBlock(&gsGameStatus.save);
    gsHooksRegister();
    gsTaskMtCreate();
    gsSeqCreate();
    gsSound.fadeFlags = 0;
    gsSound.fadeFactor = 0.0f;
    gsSoundClearAllBgm();
    gsSoundCreateSePlayers();
    gsGameStatus.seVolume = gsGameStatus.bgmVolume = 1.0f;
    gsSound.seMaster = gsSound.bgmMaster = 1.0f;
}

void gsGameExit() {
    kyPadSetVibrationEnabled(-1, 0);
    // The leaderboard system owns the manager; a manager made alone goes next.
    dmRankSysDelete();
    gsLbManagerDelete();
    SteamAPI_Shutdown();
    qoStorageExit();
    kyAnim2DTerm();
    gsSoundOff();
    gsSound.fadeFlags = 0;
    gsSound.fadeFactor = 0.0f;
    kyHeapFree(shaderArchive);
    shaderArchive = nullptr;
    // The boot's textures, the world map's models and effects, and the
    // models and textures of a stage still loaded, go with the device,
    // which the draw thread has let go.
    kyDrawTakeDevice();
    // Requests queued in the last frames that the draw thread did not run
    // any more (a release asked for as a screen closed) run here first, so
    // what they let go goes too.
    kyDrawReqRunAll();
    dmLoadingReleaseTextures();
    dmLogoReleaseTexturesNow();
    dmMakerLogoReleaseTexturesNow();
    dmTitleReleaseTexturesNow();
    gmStartDemoReleaseTextures();
    dmStgSlctReleaseNow();
    dmStaffRollReleaseNow();
    gmStageReleaseNow();
    kyDrawGiveDevice();
}

void gsSysInitCreate(void*) {
    gsTaskCreate("GS_SYS_INIT", 0, sysInitWaitShaders, nullptr, 0, GS_PAUSE_ALWAYS, 0x1000, 0);
    gsShaderLoadStart();
}

void gsShaderLoadStart() {
    if (shaderState == GS_SHADER_LOADING)
        return;
    shaderState = GS_SHADER_LOADING;
    shaderTask =
        gsTaskCreate("GS_SHADER_LOAD", 0, shaderLoadMain, nullptr, 0, GS_PAUSE_ALWAYS, 0x1000, 0);
    requestShaderArchive();
}

int gsShaderIsLoaded() { return shaderState == GS_SHADER_DONE ? 1 : 0; }

int32_t gsShaderLoadState() { return shaderState; }

void gsInitCreate() {
    KY_TCB* task = kyTaskCreate(kyTaskGetMainList(), gsInitStepRun, initDestroy, 0, 0, 0, "gsInit");
    if (task == nullptr)
        return;
    auto* step = static_cast<GS_INIT_STEP*>(kyTaskGetWork(task));
    *step = GS_INIT_STEP{0, nullptr, stepLanguage};
    initTask = task;
    kyTaskNotifyCreated(task);
}

void gsInitStepRun(KY_TCB* task) {
    auto* step = static_cast<GS_INIT_STEP*>(kyTaskGetWork(task));
    const GS_INIT_STEP_PROC current = step->routine;
    if (current == nullptr) {
        kyTaskKill(task);
        return;
    }
    current(step);
    if (step->routine != current)
        step->frames = 0;
    else if (step->frames != -1)
        ++step->frames;
}

KY_TCB* gsInitGetTask() { return initTask; }

void* gsGetBuiltinArchive() { return builtinArchive; }
