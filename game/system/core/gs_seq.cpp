#include "game/system/core/gs_seq.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/system/core/gs_task.h"
#include "library/morwell/source/library/ky_testhooks.h"

GS_TASK_HEADER* gsSeqTaskHeader = nullptr;

// Row 0 is current until the sequencer is created, so the operations below
// never meet an empty state.
static constexpr GS_SEQ_STATE gsSeqIdleState = {
    gsSeqTable, GS_SEQ_SCENE_COUNT, &gsSeqTable[0], 0, 0, nullptr, -1, 0, 0, 0, {}};
static GS_SEQ_STATE gsSeqState = gsSeqIdleState;

static GS_SEQ_SWITCH_HOOK gsSeqSwitchHook = nullptr;

static void gsSeqPrintSwitch(int from, int to) {
    std::fprintf(stderr, "scene %d -> %d\n", from, to);
    std::fflush(stderr);
}

void gsSeqSetSwitchHook(GS_SEQ_SWITCH_HOOK hook) { gsSeqSwitchHook = hook; }

void gsSeqTrace(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // A scripted pad can wait for the line.
    kyTestSignal(line);
    if (std::getenv("QUARN_TEST_SCENE_TRACE") == nullptr)
        return;
    std::fprintf(stderr, "%s\n", line);
    std::fflush(stderr);
}

static bool gsSeqIsTarget(int id) { return id > 0 && id < gsSeqState.count; }

static void gsSeqChooseNext(int id) {
    gsSeqState.nextId = static_cast<int16_t>(id);
    if (id >= 0 && id < gsSeqState.count)
        gsSeqState.nextEntry = &gsSeqState.table[id];
}

void gsSeqCreate() {
    if (std::getenv("QUARN_TEST_SCENE_TRACE") != nullptr)
        gsSeqSwitchHook = gsSeqPrintSwitch;
    // Group 14 (mask 0x4000); runs at every pause level.
    gsSeqTaskHeader =
        gsTaskCreate("SY_EVT_SYS", 14, gsSeqMain, nullptr, 0, GS_PAUSE_ALWAYS, 0x100, 0);

    // The first run switches from the empty row 0 to the boot scene.
    gsSeqState = gsSeqIdleState;
    gsSeqChooseNext(GS_SCENE_BOOT);
    gsSeqState.switchRequested = 1;
}

// Enter hook, then the start routine with the parameter when one was handed over.
static void gsSeqStartCurrent() {
    const GS_SEQ_ENTRY* entry = gsSeqState.currentEntry;
    if (entry->enter != nullptr)
        entry->enter();
    if (entry->start != nullptr)
        entry->start(gsSeqState.paramSize != 0 ? gsSeqState.param : nullptr);
}

void gsSeqMain(GS_TASK_HEADER*) {
    if (!gsSeqState.switchRequested)
        return;

    const GS_SEQ_ENTRY* leaving = gsSeqState.currentEntry;
    if (leaving->leave != nullptr)
        leaving->leave();
    if (leaving->leave2 != nullptr)
        leaving->leave2();

    gsSeqState.previousId = gsSeqState.currentId;
    gsSeqState.currentId = gsSeqState.nextId;
    gsSeqState.currentEntry = &gsSeqState.table[gsSeqState.currentId];
    gsSeqState.nextId = -1;

    // A scene with a single exit has it chosen from the start.
    const GS_SEQ_ENTRY* entry = gsSeqState.currentEntry;
    if (entry->next[1] <= 0)
        gsSeqChooseNext(entry->next[0]);

    gsSeqState.switchRequested = 0;
    // A scripted pad can wait for the switch as for any trace line.
    char line[32];
    std::snprintf(line, sizeof line, "scene %d -> %d", gsSeqState.previousId, gsSeqState.currentId);
    kyTestSignal(line);
    if (gsSeqSwitchHook != nullptr)
        gsSeqSwitchHook(gsSeqState.previousId, gsSeqState.currentId);
    gsSeqStartCurrent();
}

void gsSeqSelectExit(int exit) {
    const GS_SEQ_ENTRY* entry = gsSeqState.currentEntry;
    if (exit < 0 || exit >= GS_SEQ_EXIT_COUNT || entry->next[exit] == 0)
        exit = 0;
    gsSeqState.chosenExit = static_cast<int16_t>(exit);
    const int id = entry->next[exit];
    if (gsSeqIsTarget(id))
        gsSeqChooseNext(id);
}

void gsSeqSetNext(int id) {
    if (gsSeqIsTarget(id))
        gsSeqChooseNext(id);
}

void gsSeqRequestNext() {
    gsSeqPrepareNext();
    gsSeqState.switchRequested = 1;
    gsSeqState.paramSize = 0;
    std::memset(gsSeqState.param, 0, sizeof gsSeqState.param);
}

void gsSeqRequestNextWithParam(const void* param) {
    gsSeqRequestNext();
    std::memcpy(gsSeqState.param, param, sizeof gsSeqState.param);
    gsSeqState.paramSize = GS_SEQ_PARAM_SIZE;
}

void gsSeqPrepareNext() {
    gsSeqChooseNext(gsSeqState.nextId < 0 ? gsSeqState.currentEntry->next[0] : gsSeqState.nextId);
}

void gsSeqRestartCurrent() {
    gsSeqState.switchRequested = 0;
    gsSeqStartCurrent();
}

GS_SEQ_STATE* gsSeqGetState() { return &gsSeqState; }
