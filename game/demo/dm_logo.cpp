// The start-up screens' one pattern: file list, build, main, wind-down and
// flush, each a game task, over the member table of dm_logo_table.cpp.
#include "game/demo/dm_logo.h"

#include <cstring>

#include "game/include/gs_game_status.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_loadlist.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/gs_task.h"
#include "game/system/core/ur_fade.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_pad.h"
#include "library/zu/zu_prim.h"

namespace {

constexpr uint32_t kPriority = 0x1000;
// Turns screen pixels into the view size given to the object system. The casts cut off the
// fraction: 1280 by 720 gives 383 by 215.
constexpr float kViewScale = 0.29972595f;
constexpr uint16_t kStartButton = 0x10;
constexpr uint16_t kFaceButtons = 0xF000;

DM_LOGO_MODULE modules[DM_LOGO_SCREENS];
// One entry per screen at file level, so the pair handed to the load list stays valid after start
// returns.
DM_LOAD_PAIR pairs[DM_LOGO_SCREENS];

// The tasks other than the main one carry only their screen's number.
struct DM_LOGO_TASK_WORK {
    // Must stay the first field here and in DM_LOGO_WORK: createTask writes the number through
    // this type for the main task as well.
    int32_t screen;
};

int32_t screenOf(GS_TASK_HEADER* header) {
    return static_cast<DM_LOGO_TASK_WORK*>(gsTaskGetWork(header))->screen;
}

DM_LOGO_WORK* workOf(GS_TASK_HEADER* header) {
    return static_cast<DM_LOGO_WORK*>(gsTaskGetWork(header));
}

// Returns null when the task cannot be made. The release routines find their module through the
// number stored here, so it is set before the caller gets the task.
GS_TASK_HEADER* createTask(const char* name, GS_TASK_PROC main, GS_TASK_PROC release,
                           uint16_t pauseLevel, size_t size, int32_t screen) {
    GS_TASK_HEADER* header = gsTaskCreate(name, 0, main, release, 0, pauseLevel, kPriority, size);
    if (header != nullptr)
        static_cast<DM_LOGO_TASK_WORK*>(gsTaskGetWork(header))->screen = screen;
    return header;
}

const DM_LOGO_HOOKS* hooksOf(int32_t screen) { return dmLogoDefs[screen].hooks; }

// Queries of the module state.
int filesPresent(const DM_LOGO_MODULE& m) {
    // The screen number comes from the element's position, so m must be an element of modules and
    // not a copy.
    const DM_LOGO_HOOKS* h = hooksOf(static_cast<int32_t>(&m - modules));
    if (h != nullptr && h->filesPresent != nullptr && !h->filesPresent())
        return 0;
    // The archive alone is not enough: the load list must also have ended, since a hook may have
    // added more files to it.
    return m.loadList == nullptr && m.arc.state == DM_SCREEN_ARC_TAKEN ? 1 : 0;
}
int noFiles(const DM_LOGO_MODULE& m) {
    return m.loadList == nullptr && m.arc.state == DM_SCREEN_ARC_IDLE ? 1 : 0;
}

// The load list's on-load routine: the archive becomes the screen's, its
// textures are requested at once.
template <int Screen>
void onLoad(DM_LOAD_ENTRY* entry) {
    // The load routine is a plain function pointer called with only the entry, so the screen
    // number is fixed as a template argument.
    DM_LOGO_MODULE& m = modules[Screen];
    dmScreenArcTakeEntry(&m.arc, m.path, entry);
}

// Indexed by screen number, so the order must follow the DM_LOGO constants and a new screen needs
// its own entry.
constexpr DM_LOAD_PROC kOnLoad[DM_LOGO_SCREENS] = {onLoad<0>, onLoad<1>, onLoad<2>, onLoad<3>,
                                                   onLoad<4>};

void startMain(int32_t screen);

// ---- build ----

void buildRelease(GS_TASK_HEADER* header) { modules[screenOf(header)].build = nullptr; }

// Polls until both the textures and the member's own built hook are ready. The built flag is what
// lets the file list task go on to the main step.
void buildMain(GS_TASK_HEADER* header) {
    const int32_t screen = screenOf(header);
    DM_LOGO_MODULE& m = modules[screen];
    const DM_LOGO_HOOKS* h = hooksOf(screen);
    const bool extra = h == nullptr || h->built == nullptr || h->built();
    if (!dmScreenArcTexIsReady(&m.arc) || !extra)
        return;
    m.built = 1;
    gsTaskKill(header);
}

// The flag goes up first so that the file list task starts the build only once. The hook begins
// its work before the task exists, so its built hook is never polled too early.
void startBuild(int32_t screen) {
    DM_LOGO_MODULE& m = modules[screen];
    m.buildStarted = 1;
    if (const DM_LOGO_HOOKS* h = hooksOf(screen); h != nullptr && h->build != nullptr)
        h->build();
    m.build = createTask(dmLogoDefs[screen].buildName, buildMain, buildRelease, GS_PAUSE_ALWAYS,
                         sizeof(DM_LOGO_TASK_WORK), screen);
}

// ---- file list ----

void fileListRelease(GS_TASK_HEADER* header) { modules[screenOf(header)].fileList = nullptr; }

// Outlives the loading itself: it waits for the files, starts the build, waits for the build and
// then hands over to the main task.
void fileListMain(GS_TASK_HEADER* header) {
    const int32_t screen = screenOf(header);
    DM_LOGO_MODULE& m = modules[screen];
    if (!m.buildStarted) {
        if (filesPresent(m))
            startBuild(screen);
        return;
    }
    if (!m.built)
        return;
    gsTaskKill(header);
    startMain(screen);
}

// ---- flush ----

void flushRelease(GS_TASK_HEADER* header) { modules[screenOf(header)].flush = nullptr; }

// Frees in a fixed order: the member's own flush, the archive, then the member's files. The built
// flag drops only at the end, because mainWindDown leaves the scene on it.
void flushMain(GS_TASK_HEADER* header) {
    const int32_t screen = screenOf(header);
    DM_LOGO_MODULE& m = modules[screen];
    const DM_LOGO_HOOKS* h = hooksOf(screen);
    if (h != nullptr && h->flushed != nullptr && !h->flushed())
        return;
    // Frees the archive together with the loader once the release has run.
    if (!dmScreenArcFree(&m.arc))
        return;
    if (h != nullptr && h->freeFiles != nullptr)
        h->freeFiles();
    m.built = 0;
    m.buildStarted = 0;
    gsTaskKill(header);
}

// The texture release is requested before the task is created, so the task has only to poll for
// its end.
void startFlush(int32_t screen) {
    DM_LOGO_MODULE& m = modules[screen];
    dmScreenArcRelease(&m.arc);
    if (const DM_LOGO_HOOKS* h = hooksOf(screen); h != nullptr && h->flush != nullptr)
        h->flush();
    m.flush = createTask(dmLogoDefs[screen].flushName, flushMain, flushRelease, GS_PAUSE_ALWAYS,
                         sizeof(DM_LOGO_TASK_WORK), screen);
    if (m.flush == nullptr) {
        // Without a task the release is waited for here; the next start finds it done.
        m.built = 0;
        m.buildStarted = 0;
    }
}

// ---- main ----

void stateWaitFadeIn(DM_LOGO_WORK* work);
void stateHold(DM_LOGO_WORK* work);
void stateWaitFadeOut(DM_LOGO_WORK* work);

// The colour is white at both ends and only the opacity goes from 0 to 255, so no other tint shows
// on the way.
void fadeToWhite(int32_t frames) {
    urFadeStart(0, 0, 255, 255, 255, 0, 255, 255, 255, 255, static_cast<float>(frames));
}

// The counter starts again here, so the hold and skip frames are measured from the end of the fade
// in.
void stateWaitFadeIn(DM_LOGO_WORK* work) {
    if (!urFadeIsDone())
        return;
    work->counter = 0;
    work->state = stateHold;
}

// The counter rises by one per run, so each equality test is met once. For the studio logo a skip
// is allowed from run 30 to run 119; run 120 withdraws it and starts the 60-frame fade. A hold of
// -1 never ends here, which leaves the controls screen up until a button is pressed.
void stateHold(DM_LOGO_WORK* work) {
    const DM_LOGO_DEF& def = dmLogoDefs[work->screen];
    ++work->counter;
    if (def.skipKind != DM_LOGO_SKIP_NONE && work->counter == def.skipFrom)
        work->flags |= DM_LOGO_SKIP_ALLOWED;
    if (def.holdFrames >= 0 && work->counter == def.holdFrames) {
        if (def.fadeOutFrames > 0)
            fadeToWhite(def.fadeOutFrames);
        work->flags &= ~DM_LOGO_SKIP_ALLOWED;
        work->state = stateWaitFadeOut;
    }
}

// Both the timed end and a skip arrive here; the screen counts as finished once no fade is
// running.
void stateWaitFadeOut(DM_LOGO_WORK* work) {
    if (urFadeIsDone())
        work->flags |= DM_LOGO_FINISHED;
}

// The decide button is read at each call rather than stored, so the current assignment counts.
uint16_t skipMask(int32_t kind) {
    if (kind == DM_LOGO_SKIP_DECIDE_OR_START)
        return static_cast<uint16_t>(static_cast<uint16_t>(gsMenuButtons.decide) | kStartButton);
    return kind == DM_LOGO_SKIP_FACE ? kFaceButtons : 0;
}

void watchSkip(DM_LOGO_WORK* work) {
    // Passes only with the allowed bit set and the skipped bit clear: flags of 1 go on, flags of 3
    // stop, so a second press cannot restart the fade.
    if ((work->flags & (DM_LOGO_SKIP_ALLOWED | DM_LOGO_SKIPPED)) != DM_LOGO_SKIP_ALLOWED)
        return;
    const DM_LOGO_DEF& def = dmLogoDefs[work->screen];
    if (gsPadFindPressed(skipMask(def.skipKind)) < 0)
        return;
    work->flags |= DM_LOGO_SKIPPED;
    // A fade still on its way is left to finish.
    if (urFadeIsDone())
        urFadeStartPreset(3, 0, static_cast<float>(def.skipFadeFrames));
    work->state = stateWaitFadeOut;
}

void drawParts(DM_LOGO_WORK* work) {
    kyAnim2DDrawPriority = static_cast<int32_t>(kPriority);
    const DM_LOGO_HOOKS* h = hooksOf(work->screen);
    // A step of 0 freezes the parts but still draws them; without a partsRun hook they advance
    // every run.
    const float step = h == nullptr || h->partsRun == nullptr || h->partsRun(work) ? 1.0f : 0.0f;
    for (KY_ANIM2D_NODE* part : work->parts) {
        if (part == nullptr)
            continue;
        kyAnim2DAdvance(part, step);
        kyAnim2DDrawTree(part);
    }
}

void freeParts(DM_LOGO_WORK* work) {
    for (KY_ANIM2D_NODE*& part : work->parts)
        dmScreenPartFree(&part);
}

void mainWindDown(GS_TASK_HEADER* header);

// Covers a main task killed before its wind-down as well as the normal end. The module pointer is
// cleared only if it still names this task.
void mainRelease(GS_TASK_HEADER* header) {
    DM_LOGO_WORK* work = workOf(header);
    freeParts(work);
    if (modules[work->screen].main == header)
        modules[work->screen].main = nullptr;
}

// The state runs before the skip test, so the run that allows a skip already accepts one. The
// finishing run is still drawn, and the wind-down that replaces this routine draws nothing.
void mainMain(GS_TASK_HEADER* header) {
    DM_LOGO_WORK* work = workOf(header);
    if (work->state != nullptr)
        work->state(work);
    watchSkip(work);
    drawParts(work);
    if (work->flags & DM_LOGO_FINISHED) {
        if (const DM_LOGO_HOOKS* h = hooksOf(work->screen); h != nullptr && h->finish != nullptr)
            h->finish(work);
        gsTaskSetMain(mainWindDown, header);
    }
}

// Three runs for the last frames to leave the draw thread, then the parts and
// the objects go and the textures are released; the scene leaves once the
// archive is gone.
void mainWindDown(GS_TASK_HEADER* header) {
    DM_LOGO_WORK* work = workOf(header);
    DM_LOGO_MODULE& m = modules[work->screen];
    const DM_LOGO_HOOKS* h = hooksOf(work->screen);
    // The count doubles as the phase: below 3 it counts runs, 3 waits for permission to flush, 4
    // means the flush has started. The third run frees everything and drops straight into the next
    // step.
    if (work->windDownRuns < 3) {
        if (++work->windDownRuns < 3)
            return;
        freeParts(work);
        if (dmLogoDefs[work->screen].objectSystem) {
            objMarkAllDead();
            objCameraKill();
            objKillAll();
        }
        if (h != nullptr && h->windDown != nullptr)
            h->windDown(work);
    }
    // While canFlush refuses, the count stays at 3, so later runs ask again without repeating the
    // frees above.
    if (work->windDownRuns == 3) {
        if (h != nullptr && h->canFlush != nullptr && !h->canFlush())
            return;
        work->windDownRuns = 4;
        startFlush(work->screen);
        return;
    }
    // Holds the scene until the flush has cleared the built flag and the archive is idle with no
    // load list running.
    if (m.built || !noFiles(m))
        return;
    gsTaskKill(header);
    gsSeqSelectExit(0);
    gsSeqRequestNext();
}

void setClearWhite(void*) {
    const uint8_t white[4] = {255, 255, 255, 255};
    kyDrawSetClearColor(white);
}

// Reached from the file list task after a build, or directly from start when the textures are
// still built.
void startMain(int32_t screen) {
    const DM_LOGO_DEF& def = dmLogoDefs[screen];
    DM_LOGO_MODULE& m = modules[screen];
    // A member with its own scene sets up the object system itself.
    const bool ownScene = def.hooks != nullptr && def.hooks->setUp != nullptr;
    if (def.objectSystem && !ownScene) {
        const float screenW = gsGameStatus.screenW;
        const float screenH = gsGameStatus.screenH;
        objSystemInit(static_cast<int16_t>(screenH * kViewScale),
                      static_cast<int16_t>(screenW * kViewScale), screenH, screenH);
        objDrawPushCallback(0, setClearWhite, nullptr, 0);
    }
    m.main = createTask(def.mainName, mainMain, mainRelease, 0, sizeof(DM_LOGO_WORK), screen);
    if (m.main == nullptr)
        return;
    DM_LOGO_WORK* work = workOf(m.main);
    dmLogoPushWhiteMaterial();
    kyAnim2DLayerMode = 0;
    for (int32_t i = 0; i < def.parts && i < DM_LOGO_MAX_PARTS; ++i)
        work->parts[i] = dmScreenArcCreatePart(&m.arc, i, 0.0f);
    // A setUp hook must choose the first state and start any fade itself, as the pattern's own are
    // passed over.
    if (ownScene) {
        def.hooks->setUp(work);
        return;
    }
    // The fade keeps one colour and goes from opaque to clear, revealing the parts already
    // created.
    const int c = def.fadeInFromWhite ? 255 : 0;
    urFadeStart(0, 0, c, c, c, 255, c, c, c, 0, static_cast<float>(def.fadeInFrames));
    work->state = stateWaitFadeIn;
}

void start(int32_t screen) {
    DM_LOGO_MODULE& m = modules[screen];
    const DM_LOGO_HOOKS* h = hooksOf(screen);
    if (h != nullptr && h->start != nullptr)
        h->start();
    // With the textures still built, loading is skipped and the main task starts at once.
    if (m.built) {
        startMain(screen);
        return;
    }
    m.path = dmLogoPath(screen);
    m.buildStarted = 0;
    m.fileList = createTask(dmLogoDefs[screen].fileListName, fileListMain, fileListRelease,
                            GS_PAUSE_ALWAYS, sizeof(DM_LOGO_TASK_WORK), screen);
    if (m.fileList == nullptr)
        return;
    pairs[screen] = DM_LOAD_PAIR{m.path, kOnLoad[screen]};
    if (dmLoadListCreate(&m.loadList) == nullptr)
        return;
    // The archive goes in first and the member's files after it; both must be added before the
    // list is started.
    dmLoadListAdd(m.loadList, &pairs[screen], 1);
    if (h != nullptr && h->addFiles != nullptr)
        h->addFiles(m.loadList);
    dmLoadListStart(m.loadList);
}

}  // namespace

// Gives null for an unknown screen and English for an unknown language. A path hook overrides the
// table. A width of exactly 960 counts as narrow: in French the notice then gives
// D_NOTICE_ND_FR.KYB, while the rating logo, having no narrow set, keeps D_LOGO_RATING_FR.KYB.
const char* dmLogoPath(int32_t screen) {
    if (screen < 0 || screen >= DM_LOGO_SCREENS)
        return nullptr;
    int32_t language = gsGetLanguage();
    if (language < GS_LANG_JAPANESE || language > GS_LANG_SPANISH)
        language = GS_LANG_ENGLISH;
    const DM_LOGO_DEF& def = dmLogoDefs[screen];
    if (def.hooks != nullptr && def.hooks->path != nullptr)
        return def.hooks->path();
    const bool wide = gsGameStatus.screenW > 960.0f;
    if (!wide && def.narrowPaths[language] != nullptr)
        return def.narrowPaths[language];
    return def.paths[language];
}

namespace {

// The primitives' material belongs to the draw thread: it is set there, at
// the front of the frame's draw tasks.
void setWhiteMaterial(KY_TCB*) {
    static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    zuSetPrimMaterial(kWhite, kWhite, 1.0f);
}

}  // namespace

void dmLogoPushWhiteMaterial() { kyDrawPushCallback(setWhiteMaterial, 0, nullptr); }

// Works on every screen's module directly, since no flush task will run any more at exit.
void dmLogoReleaseTexturesNow() {
    for (DM_LOGO_MODULE& m : modules)
        gmActTexReleaseAllNow(&m.arc.tex, 1);
}

const DM_LOGO_MODULE* dmLogoModule(int32_t screen) {
    return screen >= 0 && screen < DM_LOGO_SCREENS ? &modules[screen] : nullptr;
}

// The work belongs to the task and goes with it, so callers should ask again rather than keep the
// pointer.
const DM_LOGO_WORK* dmLogoWork(int32_t screen) {
    const DM_LOGO_MODULE* m = dmLogoModule(screen);
    return m != nullptr && m->main != nullptr ? workOf(m->main) : nullptr;
}

void dmLogoStart(int32_t screen) {
    if (screen >= 0 && screen < DM_LOGO_SCREENS)
        start(screen);
}

// Only sets the flag; mainMain tests it after the state, so a state calling this ends the main
// step in the same run.
void dmLogoFinish(DM_LOGO_WORK* work) { work->flags |= DM_LOGO_FINISHED; }

void dmLVeltStart(void*) { start(DM_LOGO_STUDIO); }
void dmRatingLogoStart(void*) { start(DM_LOGO_RATING); }
void dmControlsStart(void*) { start(DM_LOGO_CONTROLS); }
void dmNoticeStart(void*) { start(DM_LOGO_NOTICE); }
