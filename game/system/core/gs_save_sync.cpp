// The save-present flag and the snapshot of the last saved or loaded block,
// kept in step with the save storage.
#include <cstring>

#include "game/include/gs_game_status.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/qo_storage.h"

namespace {

// The plays, the special-stage entry and the cut-scene stage never save.
bool isPlayScene(int scene) {
    return scene == GS_SCENE_GAME_MAIN || scene == GS_SCENE_GAME_MAIN_FINAL ||
           scene == GS_SCENE_SPECIAL_ENTRY || scene == GS_SCENE_CUTSCENE;
}

void takeSnapshot() { gsGameStatus.saveSnapshot = gsGameStatus.save; }

}  // namespace

void gsSaveLoadStart() {
    qoStorageStatus.status = QO_STORAGE_OK;
    qoStorage::Load(&gsGameStatus.save);
}

int gsSaveLoadFinish() {
    if (qoStorageStatus.operation == QO_STORAGE_LOADING)
        return 0;
    gsGameStatus.savePresent = qoStorageStatus.loadDone;
    takeSnapshot();
    return 1;
}

int gsSaveIsDone() {
    if (qoStorageStatus.operation == QO_STORAGE_SAVING)
        return 0;
    gsGameStatus.savePresent = qoStorageStatus.saveDone;
    return 1;
}

int gsSaveIsUnchanged() {
    if (gsGameStatus.savePresent == 0)
        return 1;
    // Every byte of the block belongs to a field that counts (the progress
    // fields, the message flags, the records and the option word), so the
    // blocks are compared whole.
    return std::memcmp(&gsGameStatus.save, &gsGameStatus.saveSnapshot, sizeof(GS_SAVE_DATA)) == 0
               ? 1
               : 0;
}

void gsSaveWrite(int forceA, int forceB) {
    if (isPlayScene(gsSeqGetState()->currentId))
        return;
    qoStorageStatus.status = QO_STORAGE_OK;
    if (forceA == 0 && forceB == 0 && gsGameStatus.savePresent != 1)
        return;
    qoStorage::Save(&gsGameStatus.save);
    takeSnapshot();
}
