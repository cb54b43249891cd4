// The manual viewer: its data set-up and release, the task's steps, the page
// turns and the drawing of the frame, the page and the page number.
#include "game/demo/dm_manual.h"

#include <cstdio>
#include <cstring>

#include "game/demo/dm_screen.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/ur_fade.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_config.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_kya.h"
#include "library/morwell/source/library/ky_pad.h"

namespace {

constexpr uint32_t kPriority = 0x3000;
constexpr int kGroupIndex = 10;
constexpr uint16_t kPauseLevel = 0x7FFF;
constexpr float kFadeFrames = 32.0f;
// The background, the page and the frame are queued under rising priorities: 6144, 8192 and
// 0x3000, which is 12288.
constexpr uint16_t kBackgroundPriority = 6144;
constexpr uint16_t kPagePriority = 8192;
constexpr uint16_t kFramePriority = 0x3000;
// Entries 0 to 4 of the work's frame array are the background. Entries from 5 on belong to the
// frame, so both loops in drawManual split at this index.
constexpr int kBackgroundLast = 4;
constexpr int kLastPage = DM_MANUAL_PAGES - 1;

enum { kManual = 0, kLanguage = 1 };

// Non-null from dmManualStart until the task ends or is killed. dmManualIsDone reads nothing else,
// so each path that ends the task has to clear it.
GS_TASK_HEADER* holder = nullptr;
// Borrowed from the caller of dmManualSetData. The pointer is kept until dmManualIsReleased
// returns 1, so the array has to stay in place until then.
GM_ACT_ARCHIVE* archives = nullptr;
GM_ACT_TEX textures[2] = {};
// The release waits for the lists that may still draw with the textures.
DM_SCREEN_LET_GO texturesLetGo = {};
void* animations[2] = {};

DM_MANUAL_WORK* workOf(GS_TASK_HEADER* header) {
    return static_cast<DM_MANUAL_WORK*>(gsTaskGetWork(header));
}

// Without a configuration the answer is false, and the instances for the other input device are
// the ones that advance.
bool padDevice() { return kyConfig != nullptr && kyConfig->input == 1; }

// In a game scene the cue goes through the manual's own player. If none could be allocated, the
// cue is dropped and the manual goes on silently.
void playCue(DM_MANUAL_WORK* w, const char* cue) {
    if (!w->inGame)
        gsSoundPlaySe(nullptr, cue);
    else if (w->sePlayer != nullptr)
        gsSoundPlaySe(w->sePlayer, cue);
}

// Instance n (an index of the id table) as a part of its archive.
KY_ANIM2D_NODE* makeInstance(int n) {
    // The index alone picks the archive: below DM_MANUAL_LANG_FIRST it is the manual's, from there
    // on the language's. Animation and texture list must come from the same one.
    const int archive = n >= DM_MANUAL_LANG_FIRST ? kLanguage : kManual;
    void* anim = animations[archive];
    if (anim == nullptr)
        return nullptr;
    const int32_t id = dmManualAnimIds[n];
    if (kyKyaGetPart(anim, static_cast<uint32_t>(id)) == nullptr) {
        std::fprintf(stderr, "MANUAL_MAIN: %s has no animation %d; the manual goes on without it\n",
                     archives != nullptr && archives[archive].name != nullptr
                         ? archives[archive].name
                         : "the manual data",
                     id);
        return nullptr;
    }
    // The texture list is a global shared by both archives, so it is set again before each part is
    // created.
    kyAnim2DTexList = gmActTexList(&textures[archive]);
    return kyAnim2DCreatePart(anim, id, 0.0f);
}

// Called by stepDestroy on a normal close and by taskRelease, which also covers a task killed
// before it reached that step.
void freeInstances(DM_MANUAL_WORK* w) {
    for (KY_ANIM2D_NODE*& n : w->frame)
        dmScreenPartFree(&n);
    for (KY_ANIM2D_NODE*& n : w->langFrame)
        dmScreenPartFree(&n);
}

void fadeOut(DM_MANUAL_WORK* w) {
    if (w->inGame)
        urFadeStartPresetAlways(1, 0, kFadeFrames);
    else
        urFadeStartPreset(1, 0, kFadeFrames);
}

// ---- the steps ----

void stepCreate(DM_MANUAL_WORK* w);
void stepWaitFadeIn(DM_MANUAL_WORK* w);
void stepPage(DM_MANUAL_WORK* w);
void stepWaitFadeOut(DM_MANUAL_WORK* w);
void stepDestroy(DM_MANUAL_WORK* w);
void drawManual(DM_MANUAL_WORK* w);
void inputManual(DM_MANUAL_WORK* w);

// The task can be skipped from the next frame on, because taskMain tests the flag before it runs
// the step.
void stepStart(DM_MANUAL_WORK* w) {
    w->flags |= DM_MANUAL_SKIPPABLE;
    w->step = stepCreate;
}

void stepCreate(DM_MANUAL_WORK* w) {
    for (int i = 0; i <= DM_MANUAL_FRAME_LAST; ++i)
        w->frame[i] = makeInstance(i);
    for (int i = DM_MANUAL_LANG_FIRST; i <= DM_MANUAL_LANG_FRAME_LAST; ++i)
        w->langFrame[i - DM_MANUAL_LANG_FIRST] = makeInstance(i);
    // taskMain calls draw after the step, so the first picture is drawn in this same frame, under
    // the fade that starts below.
    w->draw = drawManual;
    // Black going from alpha 255 to 0 over 32 frames. In a game scene the fade gets the same
    // level, 0x7FFF, that the task was created with.
    urFadeStart(w->inGame ? kPauseLevel : 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, kFadeFrames);
    w->step = stepWaitFadeIn;
}

void stepWaitFadeIn(DM_MANUAL_WORK* w) {
    if (!urFadeIsDone())
        return;
    urFadeEnd();
    // Input is connected only now, so buttons pressed during the fade-in turn no page.
    w->input = inputManual;
    w->step = stepPage;
    gsSeqTrace("manual: pages");
}

// Handles one request a frame, with cancel before right before left. A request is cleared even
// when the page cannot turn: left on page 0 would give -1, so the page stays and no cue plays.
void stepPage(DM_MANUAL_WORK* w) {
    if (w->flags & DM_MANUAL_CANCEL) {
        w->flags &= ~DM_MANUAL_CANCEL;
        fadeOut(w);
        playCue(w, "Cancel");
        // No more input is read, but draw stays set so that the page remains visible while it
        // fades.
        w->input = nullptr;
        w->step = stepWaitFadeOut;
    } else if (w->flags & DM_MANUAL_RIGHT) {
        w->flags &= ~DM_MANUAL_RIGHT;
        if (w->page + 1 < DM_MANUAL_PAGES) {
            w->page += 1;
            playCue(w, "Cursol");
        }
    } else if (w->flags & DM_MANUAL_LEFT) {
        w->flags &= ~DM_MANUAL_LEFT;
        if (w->page - 1 >= 0) {
            w->page -= 1;
            playCue(w, "Cursol");
        }
    }
}

void stepWaitFadeOut(DM_MANUAL_WORK* w) {
    if (!urFadeIsDone())
        return;
    // The player is kept until the fade is done, since the cancel cue was started on it as the
    // fade began.
    if (w->sePlayer != nullptr) {
        gsSoundReleaseSe(w->sePlayer);
        w->sePlayer = nullptr;
    }
    // Drawing stops one frame before stepDestroy frees the instances that drawManual uses.
    w->draw = nullptr;
    w->step = stepDestroy;
}

void stepDestroy(DM_MANUAL_WORK* w) {
    freeInstances(w);
    w->step = nullptr;
    // taskMain sees this flag on its next run and kills the task there, not from inside a step.
    w->flags |= DM_MANUAL_END;
}

void inputManual(DM_MANUAL_WORK* w) {
    const uint16_t pressed = gsPadGetPressed();
    const uint16_t fresh = gsPadGetPressedAny();
    const uint16_t repeat = gsPadGetRepeat();
    const auto bit = [](int16_t b) { return static_cast<uint16_t>(b); };
    const uint16_t right = bit(gsMenuButtons.right), left = bit(gsMenuButtons.left);
    // Sets at most one request. A held direction repeats until the end page and then stops. Only a
    // fresh press still raises the flag there, and stepPage discards it.
    if (pressed & bit(gsMenuButtons.cancel))
        w->flags |= DM_MANUAL_CANCEL;
    else if ((repeat & right) && ((fresh & right) || w->page != kLastPage))
        w->flags |= DM_MANUAL_RIGHT;
    else if ((repeat & left) && ((fresh & left) || w->page != 0))
        w->flags |= DM_MANUAL_LEFT;
}

// ---- the drawing ----

void queue(KY_ANIM2D_NODE* node, bool advance) {
    if (node == nullptr)
        return;
    if (advance)
        kyAnim2DAdvance(node, 1.0f);
    kyAnim2DQueueTree(node);
}

void setTime(KY_ANIM2D_NODE* node, float time) {
    if (node != nullptr)
        kyAnim2DSetTime(node, time);
}

// The page's language instances that one input device does not advance.
bool pageHolds(int page, int n, bool pad) {
    // Pages count from 0. On page 3 with a pad, 143 and 145 hold while 142 and 144 advance;
    // without a pad it is the other way round.
    if (page == 3)
        return pad ? (n == 143 || n == 145) : (n == 142 || n == 144);
    if (page == 5)
        return pad ? (n == 151 || n == 153) : (n == 150 || n == 152);
    return false;
}

// A false result only keeps the instance at its present time; drawManual queues it all the same.
// Instances 10 and 20 stop on the last page, 12 and 19 on the first.
bool frameAdvances(const DM_MANUAL_WORK* w, int n, bool pad) {
    switch (n) {
        case 10: return pad && w->page < kLastPage;
        case 20: return w->page < kLastPage;
        case 12: return pad && w->page > 0;
        case 19: return w->page > 0;
        case 14: return w->page >= 9;
        case 6:
        case 8: return pad;
        case 7:
        case 9: return !pad;
        default: return true;
    }
}

void drawManual(DM_MANUAL_WORK* w) {
    const bool pad = padDevice();
    // The background.
    kyAnim2DDrawPriority = kBackgroundPriority;
    for (int i = 0; i <= kBackgroundLast; ++i)
        queue(w->frame[i], true);
    // The page, made for this frame only.
    const DM_MANUAL_PAGE& page = dmManualPages[w->page];
    // The instances are made anew each frame, so a page instance gets at most one advance and
    // gathers no time between frames. The limit of 64 also keeps the shifts within the 64 bits of
    // pageAdvanced.
    KY_ANIM2D_NODE* made[64] = {};
    int count = 0;
    w->pageAdvanced = 0;
    kyAnim2DDrawPriority = kPagePriority;
    // A slot is counted even if its instance could not be made, so bit positions follow the page's
    // ranges. With three manual entries, the first language entry is bit 3.
    for (int n = page.firstManual; n <= page.lastManual && count < 64; ++n, ++count) {
        made[count] = makeInstance(n);
        queue(made[count], true);
        w->pageAdvanced |= uint64_t{1} << count;
    }
    for (int n = page.firstLang; n <= page.lastLang && count < 64; ++n, ++count) {
        const bool advance = !pageHolds(w->page, n, pad);
        made[count] = makeInstance(n);
        queue(made[count], advance);
        if (advance)
            w->pageAdvanced |= uint64_t{1} << count;
    }
    w->pageInstances = count;
    // The frame, the legend and the page number.
    kyAnim2DDrawPriority = kFramePriority;
    // Advancing, setting fixed times and queueing are separate passes. An advance after setTime
    // would move those instances off the time chosen for them.
    for (int n = kBackgroundLast + 1; n <= DM_MANUAL_FRAME_LAST; ++n)
        if (frameAdvances(w, n, pad) && w->frame[n] != nullptr)
            kyAnim2DAdvance(w->frame[n], 1.0f);
    setTime(w->frame[6], w->legendVariant ? 0.0f : 1.0f);
    int tens = 0, units = w->page + 1;
    if (w->page == 9)
        units = 0;
    else if (w->page >= 10)
        tens = w->page / 10, units = w->page % 10 + 1;
    setTime(w->frame[14], static_cast<float>(tens));
    setTime(w->frame[15], static_cast<float>(units));
    setTime(w->frame[17], 0.0f);
    setTime(w->frame[18], 0.0f);
    for (int n = kBackgroundLast + 1; n <= DM_MANUAL_FRAME_LAST; ++n)
        queue(w->frame[n], false);
    for (int n = DM_MANUAL_LANG_FIRST; n <= DM_MANUAL_LANG_FRAME_LAST; ++n) {
        KY_ANIM2D_NODE* node = w->langFrame[n - DM_MANUAL_LANG_FIRST];
        // The last language instance is queued on every page but advances only from the second
        // page on.
        queue(node, n != DM_MANUAL_LANG_FRAME_LAST || w->page >= 1);
    }
    // The flush has to come before the frees, so that the queue holds no freed page instance when
    // it is drawn.
    dmScreenFlush2D();
    for (int i = 0; i < count; ++i)
        dmScreenPartFree(&made[i]);
    // Uses the priority saved at the start, because the global one now holds the frame's value.
    if (w->layered)
        kyDrawPushCallbackData(urDrawLayerSorted, w->drawPriority, kyAnim2DLayerKey);
}

// ---- the task ----

void taskRelease(GS_TASK_HEADER* header) {
    if (DM_MANUAL_WORK* w = workOf(header)) {
        freeInstances(w);
        if (w->sePlayer != nullptr)
            gsSoundReleaseSe(w->sePlayer);
        w->sePlayer = nullptr;
    }
}

// Input, step and draw run in this order, so a button press turns the page and shows the new one
// within a single frame.
void taskMain(GS_TASK_HEADER* header) {
    DM_MANUAL_WORK* w = workOf(header);
    if (w->flags & DM_MANUAL_END) {
        gsTaskKill(header);
        holder = nullptr;
        return;
    }
    if ((w->flags & DM_MANUAL_SKIPPABLE) && dmScreenNoPad()) {
        // Clearing the skippable flag makes this branch run once; otherwise the fade would restart
        // every frame. This exit plays no cue.
        w->flags &= ~(DM_MANUAL_SKIPPABLE | DM_MANUAL_CANCEL | 0x4u);
        fadeOut(w);
        w->input = nullptr;
        w->step = stepWaitFadeOut;
    }
    if (w->input != nullptr)
        w->input(w);
    if (w->step != nullptr)
        w->step(w);
    if (w->draw != nullptr)
        w->draw(w);
}

}  // namespace

void dmManualSetData(GM_ACT_ARCHIVE* files) {
    holder = nullptr;
    archives = files;
    texturesLetGo = {};
    // Entry 0 is the manual's archive and entry 1 the language's. In each, member 0 is the
    // animation and member 1 the textures.
    for (int i = 0; i < 2; ++i) {
        std::memset(&textures[i], 0, sizeof textures[i]);
        animations[i] = nullptr;
        if (files == nullptr)
            continue;
        // A member that is missing or refused is reported by the look-up;
        // the next list is set up all the same.
        animations[i] = gmActMember(&files[i], 0, GM_ACT_ANIMATION);
        gmActTexLoad(&textures[i], &files[i], 1);
    }
}

int dmManualIsBuilt() { return gmActTexAllReady(textures, 2); }

// Only notes the request. The work is done by dmManualIsReleased, which has to be called until it
// returns 1.
void dmManualRelease() { dmScreenLetGoNote(&texturesLetGo); }

// Each call goes as far as it can: it starts the texture release once that is due, returns 0 while
// anything is pending, and drops the file pointers last.
int dmManualIsReleased() {
    if (dmScreenLetGoIsDue(&texturesLetGo))
        gmActTexReleaseAll(textures, 2);
    if (texturesLetGo.pending || !gmActTexFreeAll(textures, 2))
        return 0;
    animations[0] = animations[1] = nullptr;
    archives = nullptr;
    return 1;
}

void dmManualStart() {
    if (holder != nullptr) {
        std::fprintf(stderr, "MANUAL_MAIN: the manual is open already\n");
        return;
    }
    holder = gsTaskCreate("MANUAL_MAIN", kGroupIndex, taskMain, taskRelease, 0, kPauseLevel,
                          kPriority, sizeof(DM_MANUAL_WORK));
    if (holder == nullptr) {
        std::fprintf(stderr, "MANUAL_MAIN: no task; the manual stays closed\n");
        return;
    }
    DM_MANUAL_WORK* w = workOf(holder);
    // The priority is saved here because drawManual overwrites the global one.
    w->layered = kyAnim2DLayerMode != 0 ? 1 : 0;
    if (w->layered)
        w->drawPriority = kyAnim2DDrawPriority;
    w->page = 0;
    w->legendVariant = gsGetMenuLayoutFlag() == 0 ? 1 : 0;
    const int16_t scene = gsSeqGetState()->currentId;
    w->inGame = scene == GS_SCENE_GAME_MAIN || scene == GS_SCENE_SPECIAL_ENTRY ? 1 : 0;
    if (w->inGame)
        w->sePlayer = gsSoundAllocSe();
    w->step = stepStart;
}

// Also 1 when the task could not be created, so a caller waiting for the manual to close is not
// held up.
int dmManualIsDone() { return holder == nullptr ? 1 : 0; }

// Ends the manual at once, without fade or cue; taskRelease gives back the instances and the
// player.
void dmManualKill() {
    if (holder != nullptr)
        gsTaskKill(holder);
    holder = nullptr;
}

// The work belongs to the task, so the pointer must not be kept after the manual closes.
DM_MANUAL_WORK* dmManualGetWork() { return holder != nullptr ? workOf(holder) : nullptr; }
