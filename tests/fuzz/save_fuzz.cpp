// The save file on arbitrary bytes: the storage reads it on its worker
// thread and takes it only when it has the save block's size; every query
// the screens make of a loaded block must then stay inside it, and a save of
// what was loaded reads back the same.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "game/include/gs_game_status.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/qo_storage.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_task.h"

namespace {

// gHooks keeps a pointer to this string's characters, so it must not change once the hooks are
// set.
std::string gProgram;
std::string gSaveFile;
QO_STORAGE_TEST_HOOKS gHooks{};

// Opening with "wb" drops the previous input's bytes, so the file is exactly size bytes long, and
// empty for an empty input. Closing it flushes the data before the load starts.
void writeFile(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(gSaveFile.c_str(), "wb");
    if (f == nullptr) {
        std::abort();
    }
    if (size != 0 && std::fwrite(data, 1, size, f) != size) {
        std::abort();
    }
    std::fclose(f);
}

// Runs the storage's polling task until the operation ends.
template <typename Done>
void runUntil(Done done) {
    // At 20 microseconds or more a pass, this waits at least two seconds before giving up. The
    // condition is asked once more after the loop, so done must still hold when called again after
    // succeeding.
    for (int i = 0; i < 100000 && !done(); ++i) {
        kyTaskListExecute(kyTaskGetMainList());
        usleep(20);
    }
    if (!done()) {
        std::abort();
    }
}

// Most results are dropped because the calls matter for what they read. The index ranges start
// below zero, so the queries must cope with negative ids as well as with arbitrary block contents.
void queryEverything() {
    GS_SAVE_DATA* block = gsSaveGetBlock();
    const uint32_t progress = block->progress;
    gsSaveGetLives(progress);
    gsSaveGetKillCount(progress);
    gsSaveGetFinalCount(progress);
    for (int n = -1; n <= 11; ++n) {
        gsSaveIsMsgSeen(progress, n);
    }
    const uint32_t option = *gsSaveGetOptionWord();
    if (gsSaveGetBgmLevel(option) > 15 || gsSaveGetSeLevel(option) > 15) {
        std::abort();
    }
    gsSaveGetOptionFlag(option);
    for (int32_t id = -2; id < 34; ++id) {
        gsSaveIsSpecialEntryUsed(id);
        gsSaveIsScorePosted(id);
        gsSaveIsTimePosted(id);
        gsSaveIsActSuperCleared(id);
        gsSaveHasStageRecord(id);
        gsSaveStageToAct(id);
        if (GS_STAGE_RECORD* r = gsSaveFindActRecord(block, id)) {
            for (int entry = 0; entry < 2; ++entry) {
                gsSaveGetEntryScore(r, entry);
                gsSaveGetEntryTime(r, entry);
                gsSaveHasEntryScore(r, entry);
                gsSaveHasEntryTime(r, entry);
                gsSaveIsEntryScoreSent(r, entry);
                gsSaveIsEntryTimeSent(r, entry);
            }
            gsSaveActRecordHasResult(r);
        }
        if (GS_SPECIAL_RECORD* r = gsSaveFindSpecialRecord(block, id)) {
            gsSaveGetSpecialScore(r);
            gsSaveGetSpecialTime(r);
            const int32_t act = gsSaveGetSpecialAct(r);
            // Act 0 is accepted without a stage; 1 to 12 must each map to a stage that isn't
            // negative.
            if (act < 0 || act > 12 || (act != 0 && gsSaveActToStage(act) < 0)) {
                std::abort();
            }
            gsSaveSpecialRecordHasResult(r);
        }
    }
}

}  // namespace

// The process id keeps parallel runs out of each other's directory. The hooks are set before
// qoStorageInit, and the heap and task list exist before both.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("save_fuzz_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    gProgram = (dir / "quarn").string();
    gSaveFile = gProgram + "_save.dat";
    // A lambda without captures can reach this only because it is static, and being built before
    // atexit is called, it is destroyed after the handler has run.
    static const std::string kept = dir.string();
    std::atexit([] { std::filesystem::remove_all(kept); });
    kyHeapInit(1 << 20);
    kyTaskListCreate(64, 8);
    gHooks = QO_STORAGE_TEST_HOOKS{gProgram.c_str(), 0, nullptr};
    qoStorageSetTestHooks(&gHooks);
    qoStorageInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The status is global and outlives an input, so it is reset to keep one input's result from
    // leaking into the next.
    gsGameStatus = GS_GAME_STATUS{};
    gsSaveInitBlock(&gsGameStatus.save);
    writeFile(data, size);
    gsSaveLoadStart();
    runUntil([] { return gsSaveLoadFinish() != 0; });
    const bool whole = size == sizeof(GS_SAVE_DATA);
    // savePresent must agree with the size test in both directions. The bytes are compared only
    // for a whole file, since a shorter input has fewer than the block holds.
    if ((gsGameStatus.savePresent != 0) != whole ||
        (whole && std::memcmp(gsSaveGetBlock(), data, size) != 0)) {
        std::abort();
    }
    // This also runs after a refused file, so the queries are tried on the block as a failed load
    // leaves it.
    queryEverything();
    if (!whole) {
        return 0;
    }
    // What was loaded is saved and read back unchanged.
    const GS_SAVE_DATA loaded = *gsSaveGetBlock();
    gsSaveWrite(1, 0);
    runUntil([] { return gsSaveIsDone() != 0; });
    // The block is put back to its initial state so that a read that delivers nothing can't pass
    // on the bytes still in memory; the copy in loaded is what the result is held against.
    gsSaveInitBlock(&gsGameStatus.save);
    gsSaveLoadStart();
    runUntil([] { return gsSaveLoadFinish() != 0; });
    if (std::memcmp(gsSaveGetBlock(), &loaded, sizeof(loaded)) != 0) {
        std::abort();
    }
    return 0;
}
