// The player's model sets: their build from the loaded player files, their
// readiness and release, the player files' uses; the player's four draw
// records copied from them and the motion file that animates them.
#include <cstdio>
#include <cstring>

#include "game/include/gm_obj_model.h"
#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/player/gm_ply_local.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/object/gm_obj_res.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/zu/zu_object.h"

GM_PLY_MODEL_SET gmPlyModelSets[2] = {};

namespace {

// The files of a set: its models and their textures; the motion file is the
// fifth of a player's five.
constexpr int kMotionFile = 4;
// The use count of a file already given up.
constexpr uint16_t kPlayerFileGivenUp = 0x8000;
// The motion player: 256 motions, 16 material motions, two channels.
constexpr int kMotionCapacity = 256;
constexpr int kMaterialCapacity = 16;
// Every draw record of the player carries this mark; the object system gives
// it no meaning.
constexpr uint32_t kPlayerRecordMark = 0x40;
// Display flags of the set-up: the record's matrix in the model's own frame
// (the draw routine's extra matrix and body offset), and 0x200, which
// nothing reads.
constexpr uint32_t kSetupDisp = GM_DISP_MATRIX_B | 0x200;

bool flushStarted = false;

bool started(const GM_OBJ_MODEL& record) {
    return (record.flags & (GM_MODEL_LOADING | GM_MODEL_READY)) != 0;
}

void freeRecords(void* block) { kyHeapFree(block); }

void buildSet(int s) {
    GM_PLY_MODEL_SET& set = gmPlyModelSets[s];
    if (set.records != nullptr) {
        std::fprintf(stderr, "gmPlyModelBuild: model set %d is still built; it is kept\n", s);
        return;
    }
    const GM_STAGE_PLAYER_FILE& models = gmStageFiles.player[2 * s];
    const GM_STAGE_PLAYER_FILE& textures = gmStageFiles.player[2 * s + 1];
    const int32_t count = gmStageArchiveCount(models.data);
    if (count <= 0) {
        if (models.data != nullptr)
            std::fprintf(stderr, "gmPlyModelBuild: %s holds no models\n",
                         gmStageFileName(models.data) ? gmStageFileName(models.data)
                                                      : "a player model file");
        return;
    }
    const size_t bytes = static_cast<size_t>(count) * sizeof(GM_OBJ_MODEL);
    auto* records = static_cast<GM_OBJ_MODEL*>(kyHeapAlloc(bytes, KY_HEAP_MODE_LOW));
    if (records == nullptr) {
        std::fprintf(stderr, "gmPlyModelBuild: no heap room for %d player models\n", count);
        return;
    }
    std::memset(static_cast<void*>(records), 0, bytes);
    for (int32_t i = 0; i < count; ++i) {
        KY_ARC_REPORT_NAME name(gmStageFileName(models.data), i);
        objModelSetup(&records[i], i, models.data, textures.data, 0, 0);
    }
    set.records = records;
    set.count = count;
}

// Every record of both sets, in order.
template <typename F>
void forEachRecord(F&& f) {
    for (GM_PLY_MODEL_SET& set : gmPlyModelSets)
        for (int32_t i = 0; set.records != nullptr && i < set.count; ++i)
            f(set.records[i]);
}

GM_STAGE_PLAYER_FILE* motionFile(const GM_PLY_WORK* p) {
    const int index = p->playerNo * GM_PLAYER_FILE_COUNT + kMotionFile;
    if (index >= GM_PLAYER_FILE_COUNT)
        return nullptr;
    return &gmStageFiles.player[index];
}

bool isKyb(const GM_STAGE_PLAYER_FILE& file) {
    const auto* b = static_cast<const char*>(file.data);
    return file.size >= 4 && std::memcmp(b + 1, "KYB", 3) == 0;
}

// The ready model with the most nodes: the motion player is made for it, so
// that every record whose model has no more nodes can be animated by it.
ZUS_OBJECT* largestModel(GM_PLY_WORK* p) {
    ZUS_OBJECT* largest = nullptr;
    for (GM_OBJ_MODEL& record : p->drawRecords) {
        if (!started(record) || !objModelIsReady(&record) || record.zuObj == nullptr)
            continue;
        if (largest == nullptr || record.zuObj->nodeCount > largest->nodeCount)
            largest = record.zuObj;
    }
    return largest;
}

// The motion file bound to a motion player; false (with one line) when the
// file cannot be used.
bool bindMotionFile(KY_MOTION_INST* inst, GM_STAGE_PLAYER_FILE& file) {
    if (isKyb(file)) {
        if (!kyArcIsRelocated(file.data) &&
            kyArcRelocateInBlock(file.data, file.size, "the player's motion file") < 0)
            return false;
        kyMotionAttachArchive(inst, 0, file.data);
        return true;
    }
    kyMotionAttachFile(inst, 0, file.data, file.size);
    return true;
}

}  // namespace

// ---- the sets ----

void gmPlyModelBuild() {
    flushStarted = false;
    for (int s = 0; s < 2; ++s)
        buildSet(s);
}

int gmPlyModelIsReady() {
    int ready = 1;
    forEachRecord([&](GM_OBJ_MODEL& record) {
        if (!gmStageModelRecordReady(&record))
            ready = 0;
    });
    return ready;
}

void gmPlyModelFlushStart() {
    flushStarted = true;
    forEachRecord([](GM_OBJ_MODEL& record) { gmStageModelRecordRelease(&record); });
}

int gmPlyModelFree() {
    if (!flushStarted)
        gmPlyModelFlushStart();
    int done = 1;
    forEachRecord([&](GM_OBJ_MODEL& record) {
        if (!objModelRelease(&record)) {
            done = 0;
            return;
        }
        objModelFreeMotions(&record);
    });
    if (!done)
        return 0;
    for (GM_PLY_MODEL_SET& set : gmPlyModelSets) {
        // A recorded draw may still read the records.
        if (set.records != nullptr)
            kyDrawFreeLater(set.records, freeRecords);
        set = GM_PLY_MODEL_SET{};
    }
    flushStarted = false;
    return 1;
}

int gmPlyModelReleaseStep() {
    forEachRecord([](GM_OBJ_MODEL& record) {
        for (GM_MOTION_LOAD& load : record.motionQueue)
            load.pending = 0;
        for (GM_MOTION_LOAD& load : record.matQueue)
            load.pending = 0;
        record.flags &= ~(GM_MODEL_MOTION_QUEUED | GM_MODEL_MAT_QUEUED);
    });
    return gmPlyModelFree();
}

void gmPlyReleaseFiles() {
    for (GM_STAGE_PLAYER_FILE& file : gmStageFiles.player) {
        if (file.uses == kPlayerFileGivenUp) {
            file = GM_STAGE_PLAYER_FILE{};
            continue;
        }
        if (file.uses == 0 || file.data == nullptr)
            continue;
        file.uses = static_cast<uint16_t>(file.uses - 1);
        if (file.uses == 0) {
            // A recorded draw may still read a motion of it.
            kyDrawFreeLater(file.data, kyHeapFree);
            file = GM_STAGE_PLAYER_FILE{};
        }
    }
}

void gmPlyReleaseNow() {
    forEachRecord([](GM_OBJ_MODEL& record) {
        gmStageReleaseDeviceNow(record.zuObj, record.texList);
        record.zuObj = nullptr;
        record.texList = nullptr;
    });
    gmPlyReleasePostCaptureNow();
}

// ---- the player's draw records ----

GM_OBJ_MODEL* gmPlyDrawRecord(GM_PLY_WORK* p, int32_t model) {
    GM_OBJ_MODEL* record = p->drawSet[model == GM_PLY_MODEL_BALL ? 1 : 0];
    return record != nullptr && started(*record) ? record : nullptr;
}

void gmPlyModelSetup(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    for (int s = 0; s < 2; ++s) {
        const GM_PLY_MODEL_SET& set = gmPlyModelSets[s];
        for (int m = 0; m < 2; ++m) {
            GM_OBJ_MODEL& record = p->drawRecords[2 * s + m];
            if (set.records != nullptr && m < set.count) {
                const GM_OBJ_MODEL& source = set.records[m];
                objCopyModelParams(&source, &record);
                // A copy of a model still loading waits for the same request.
                if (!(source.flags & GM_MODEL_READY))
                    record.request = source.request;
            } else if (s == 0) {
                std::fprintf(stderr, "gmPlyModelSetup: the player has no %s model\n",
                             m == 0 ? "body" : "ball");
            }
            record.blendStep = 0.25f;
            record.flags = (record.flags & ~GM_MODEL_BLENDING) | kPlayerRecordMark;
        }
    }
    player->objFlags |= GM_OBJ_SHARED_MODEL;
    p->drawSet[0] = &p->drawRecords[0];
    p->drawSet[1] = &p->drawRecords[1];
    const int32_t id = p->motionId;
    player->model = gmPlyDrawRecord(
        p, id >= 0 && id < GM_PLY_MOTION_IDS ? gmPlyMotionMap(p).model[id] : GM_PLY_MODEL_BODY);
    p->motionFileState = GM_PLY_MOTION_FILE_PENDING;
    gmPlyAttachMotionWhenReady(p);
    player->dispFlags |= kSetupDisp;
}

void gmPlyAttachMotionWhenReady(GM_PLY_WORK* p) {
    if (p->motionFileState != GM_PLY_MOTION_FILE_PENDING)
        return;
    GM_OBJ_MODEL& first = p->drawRecords[0];
    if (!started(first)) {
        // Without a body model there is nothing to animate (the set-up said so).
        p->motionFileState = GM_PLY_MOTION_FILE_NONE;
        return;
    }
    if (!objModelIsReady(&first))
        return;
    p->motionFileState = GM_PLY_MOTION_FILE_NONE;
    GM_STAGE_PLAYER_FILE* file = motionFile(p);
    if (file == nullptr || file->data == nullptr) {
        std::fprintf(stderr, "gmPlyModelSetup: player %d has no motion file; it is not animated\n",
                     p->playerNo);
        return;
    }
    KY_MOTION_INST* inst = first.motion;
    if (inst == nullptr)
        inst = kyMotionCreate(largestModel(p), kMotionCapacity, kMaterialCapacity,
                              KY_MOTION_TWO_CHANNELS);
    if (inst == nullptr)
        return;
    if (!bindMotionFile(inst, *file)) {
        kyMotionDestroy(inst);
        return;
    }
    if (file->uses != kPlayerFileGivenUp)
        file->uses = static_cast<uint16_t>(file->uses + 1);
    for (GM_OBJ_MODEL& record : p->drawRecords)
        record.motion = inst;
    p->motionFileState = GM_PLY_MOTION_FILE_ATTACHED;
    // A motion set while the model was loading starts now.
    if (GM_OBJ_MODEL* current = p->obj.model)
        gmPlySetRecordObject(p, current);
    if (p->obj.model != nullptr && p->motionId >= 0)
        kyMotionSetMotion(inst, 0, p->obj.model->curMotion);
}

int gmPlyModelReleaseHook(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (KY_MOTION_INST* inst = p->drawRecords[0].motion)
        kyMotionDestroy(inst);
    for (GM_OBJ_MODEL& record : p->drawRecords)
        record.motion = nullptr;
    if (p->motionFileState == GM_PLY_MOTION_FILE_ATTACHED) {
        // The use the set-up took; the stage's release drops the loader's.
        GM_STAGE_PLAYER_FILE* file = motionFile(p);
        if (file != nullptr && file->uses > 1 && file->uses != kPlayerFileGivenUp)
            file->uses = static_cast<uint16_t>(file->uses - 1);
    }
    p->motionFileState = GM_PLY_MOTION_FILE_NONE;
    return 0;
}
