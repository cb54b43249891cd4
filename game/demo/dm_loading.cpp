/*
 * Drives one task through a chain of state routines that fade a picture in, loop it until the
 * loader reports done, slide one part away under a second fade and free the parts. Each run of the
 * task calls the current state and then the draw routine, both held as pointers in its work. The
 * archive, animation and textures sit at file level and outlive the task, so one build serves
 * repeated starts. Callers build, poll the build, start, set done and poll for the end; the done
 * flag must come after the start, which clears it.
 */
#include "game/demo/dm_loading.h"

#include <cstdio>
#include <cstring>

#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/gs_task.h"
#include "game/system/core/ur_fade.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_txblist.h"

namespace {

constexpr int kPartCount = 8;
// Part numbers in the animation, in creation order.
constexpr int kPartNumbers[kPartCount] = {0, 1, 2, 3, 5, 6, 7, 8};
enum { kLoopPart = 3, kTextPart = 7 };  // indices into the work's parts: numbers 3 and 8
constexpr float kLoopLength = 12.0f;

struct DM_LOADING_WORK;
using DM_LOADING_PROC = void (*)(DM_LOADING_WORK* work);

struct DM_LOADING_WORK {
    DM_LOADING_PROC state;
    DM_LOADING_PROC draw;
    KY_ANIM2D_NODE* parts[kPartCount];
    // Counts runs of the loop step as a float; stateShow and stateSlide each set it back to 0 as
    // they hand over.
    float counter;
    uint32_t flags;  // bit 0 finished
    float loopTime;  // 0 to 12
    float xOffset;
    int32_t inGame;   // started inside a play: its fades go on while paused
    int32_t layered;  // the 2D layer mode at the start
    int32_t language;
};

// The inner pointer is null whenever no screen runs, and that is the whole test for "ended".
GS_TASK_HEADER** holder = nullptr;  // allocated once; holds the running task
int32_t done = 0;
uint32_t layerKey = 0;
void* archive = nullptr;
void* animation = nullptr;  // member 0
KY_TXB_LIST textures;
bool texturesQueued = false;

DM_LOADING_WORK* workOf(GS_TASK_HEADER* header) {
    return static_cast<DM_LOADING_WORK*>(gsTaskGetWork(header));
}

// May be called repeatedly; only the first success allocates. If it fails, no screen starts and
// dmLoadingIsEnded still gives 1, so a waiting loader does not hang.
bool ensureHolder() {
    if (holder == nullptr) {
        holder = static_cast<GS_TASK_HEADER**>(kyHeapAlloc(sizeof *holder, KY_HEAP_MODE_HIGH));
        if (holder != nullptr)
            *holder = nullptr;
    }
    return holder != nullptr;
}

// The entry supplies the size that the resolve step needs. Gives null when the archive has no such
// member.
void* preparedMember(int index) {
    KY_ARC_ENTRY* entry = nullptr;
    void* member = kyArcGetByIndex(archive, index, &entry);
    if (member != nullptr && entry != nullptr)
        kyArcResolveMemberInBlock(member, entry->size);
    return member;
}

void stateCreate(DM_LOADING_WORK* work);
void stateFadeIn(DM_LOADING_WORK* work);
void stateShow(DM_LOADING_WORK* work);
void stateSlide(DM_LOADING_WORK* work);
void stateWaitFade(DM_LOADING_WORK* work);
void stateFree(DM_LOADING_WORK* work);
void drawParts(DM_LOADING_WORK* work);

// The wrap comes before the step, so a time of 12 becomes 0 and then 1: once running, the loop
// shows 1 to 12 and never 0.
void stepLoop(DM_LOADING_WORK* work) {
    if (work->loopTime >= kLoopLength)
        work->loopTime = 0.0f;
    work->loopTime += 1.0f;
    work->counter += 1.0f;
}

// Runs inside the task, not in dmLoadingStart. The global texture list must be set before the
// parts are created. Without an animation the states and fades still run, so the loader's wait
// works the same with no pictures.
void stateCreate(DM_LOADING_WORK* work) {
    if (animation != nullptr) {
        kyAnim2DTexList = kyTxbListGet(&textures);
        for (int i = 0; i < kPartCount; ++i)
            work->parts[i] = kyAnim2DCreatePart(animation, kPartNumbers[i], 0.0f);
    }
    work->state = stateFadeIn;
    work->draw = drawParts;
    if (work->inGame)
        urFadeStart(0x7FFF, 1, 0, 0, 0, 255, 0, 0, 0, 0, 32.0f);
    else
        urFadeStart(0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 32.0f);
}

// The loop is not stepped here, so the looping part stands still until the fade in has finished.
void stateFadeIn(DM_LOADING_WORK* work) {
    if (!urFadeIsDone())
        return;
    urFadeEnd();
    work->state = stateShow;
}

void stateShow(DM_LOADING_WORK* work) {
    stepLoop(work);
    // Both conditions are needed: a load that ends early still leaves the picture up until the
    // counter passes 60, and a slow one leaves on the first run after done is set.
    if (done && work->counter > 60.0f) {
        work->counter = 0.0f;
        work->state = stateSlide;
        if (work->inGame)
            urFadeStartPresetAlways(3, 0, 32.0f);
        else
            urFadeStartPreset(3, 0, 32.0f);
    }
}

// The counter enters at 0 and passes 32 on the 33rd run, so the looping part ends 33 * 50 = 1650
// units to the right while the fade runs over it.
void stateSlide(DM_LOADING_WORK* work) {
    work->xOffset += 50.0f;
    stepLoop(work);
    if (work->counter > 32.0f) {
        work->counter = 0.0f;
        work->state = stateWaitFade;
    }
}

void stateWaitFade(DM_LOADING_WORK* work) {
    if (urFadeIsDone())
        work->state = stateFree;
}

// Each part leaves the draw list before its memory goes, so the list keeps no dead node. The nulls
// let the task's release call this again after stateFree.
void freeParts(DM_LOADING_WORK* work) {
    for (KY_ANIM2D_NODE*& part : work->parts) {
        if (part != nullptr) {
            kyAnim2DUnqueueTree(part);
            kyAnim2DFree(part);
            part = nullptr;
        }
    }
}

// A screen killed from outside gives its parts back too.
void loadingRelease(GS_TASK_HEADER* header) { freeParts(workOf(header)); }

// Only marks the end; loadingMain kills the task on its next run. Clearing the draw pointer
// matters at once, because loadingMain tests it right after this state returns.
void stateFree(DM_LOADING_WORK* work) {
    freeParts(work);
    work->flags |= 1;
    work->state = nullptr;
    work->draw = nullptr;
}

void drawParts(DM_LOADING_WORK* work) {
    kyAnim2DDrawPriority = 0x2000;
    for (KY_ANIM2D_NODE* part : work->parts) {
        if (part != nullptr)
            kyAnim2DQueueTree(part);
    }
    for (int i = 0; i < kPartCount; ++i) {
        KY_ANIM2D_NODE* part = work->parts[i];
        if (part == nullptr)
            continue;
        if (i == kLoopPart) {
            kyAnim2DSetTime(part, work->loopTime);
            // The offset is pushed for this part alone and popped straight after, so the other
            // parts stay in place during the slide.
            KY_ANIM2D_COMPOSE* top = kyAnim2DComposePush();
            top->x += work->xOffset;
            kyAnim2DAdvance(part, 0.0f);
            kyAnim2DComposePop();
        } else if (i == kTextPart) {
            // The text part holds one frame per language.
            kyAnim2DSetTime(part, static_cast<float>(work->language));
            kyAnim2DAdvance(part, 0.0f);
        } else {
            // Numbers 0, 1 and 2 stay on their first frame; 5, 6 and 7 advance one frame per run.
            kyAnim2DAdvance(part, (kPartNumbers[i] >= 5) ? 1.0f : 0.0f);
        }
    }
    kyAnim2DSortDrawList();
    kyAnim2DFlush();
    // The flush recorded them: queued again next frame, they must not pile up.
    kyAnim2DClearDrawList();
    if (work->layered) {
        // Draw thread: the parts recorded under the layer key.
        const uintptr_t words[2] = {layerKey, 0};
        kyDrawPushCallback(urDrawLayerSorted, 0x8000, words);
    }
}

void loadingMain(GS_TASK_HEADER* header) {
    DM_LOADING_WORK* work = workOf(header);
    if (work->flags & 1) {
        gsTaskKill(header);
        // The holder is cleared only if it still names this task, so a newer screen's entry is
        // left alone.
        if (holder != nullptr && *holder == header)
            *holder = nullptr;
        return;
    }
    if (work->state != nullptr)
        work->state(work);
    if (work->draw != nullptr)
        work->draw(work);
}

bool inGameScene() {
    const int16_t scene = gsSeqGetState()->currentId;
    return scene == GS_SCENE_GAME_MAIN || scene == GS_SCENE_GAME_MAIN_FINAL ||
           scene == GS_SCENE_SPECIAL_ENTRY || scene == GS_SCENE_CUTSCENE;
}

}  // namespace

void dmLoadingBuild(KY_FILE_REQUEST* request) {
    ensureHolder();
    archive = request->buffer;
    request->buffer = nullptr;
    animation = nullptr;
    texturesQueued = false;
    // A missing file was named by the file layer; the screen has no pictures.
    if (archive == nullptr)
        return;
    // A refused archive is named by the archive layer; the screen has no pictures.
    if (kyArcRelocateInBlock(archive, request->fileSize, request->path) < 0)
        return;
    // The animation stays usable even when the texture member is missing; the build then counts as
    // done because nothing was queued.
    animation = preparedMember(0);
    void* textureArchive = preparedMember(1);
    if (textureArchive == nullptr) {
        std::fprintf(stderr, "loading screen: %s has no texture member\n", request->path);
        return;
    }
    kyTxbListInit(&textures, textureArchive);
    kyTxbListLoad(&textures);
    texturesQueued = true;
}

int dmLoadingIsBuildDone() { return !texturesQueued || kyTxbListIsLoaded(&textures) ? 1 : 0; }

void dmLoadingStart() {
    if (!ensureHolder())
        return;
    GS_TASK_HEADER* header = gsTaskCreate("LOADING_MAIN", 10, loadingMain, loadingRelease, 0,
                                          0x7FFF, 0x2000, sizeof(DM_LOADING_WORK));
    *holder = header;
    if (header == nullptr)
        return;
    DM_LOADING_WORK* work = workOf(header);
    work->layered = kyAnim2DLayerMode;
    if (work->layered)
        layerKey = kyAnim2DLayerKey;
    // A done flag left from the previous load would end this screen early.
    done = 0;
    work->inGame = inGameScene() ? 1 : 0;
    work->xOffset = 0.0f;
    work->language = gsGetLanguage();
    work->state = stateCreate;
}

void dmLoadingSetDone() { done = 1; }

int dmLoadingIsDone() { return done; }

int dmLoadingIsEnded() { return holder == nullptr || *holder == nullptr ? 1 : 0; }

void dmLoadingKill() {
    if (holder == nullptr || *holder == nullptr)
        return;
    gsTaskKill(*holder);
    *holder = nullptr;
}

// Clearing the flag makes a second call do nothing and lets dmLoadingIsBuildDone answer without
// touching the released list.
void dmLoadingReleaseTextures() {
    if (texturesQueued)
        kyTxbListReleaseNow(&textures);
    texturesQueued = false;
}

GS_TASK_HEADER* dmLoadingGetTask() { return holder != nullptr ? *holder : nullptr; }
