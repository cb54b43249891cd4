// Pause menu: the module that loads, builds, opens, flushes and frees the
// menu's nine files (each long step a task of its own), the open menu's
// steps, drawing and input, and the game task "GM_PAUSE" that freezes the
// play, opens the menu and acts on the choice.
#include "game/stage/gm_pause.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_sound_stage.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/core/ur_fade.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_config.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_kya.h"
#include "library/morwell/source/library/ky_pad.h"
#include "library/morwell/source/library/ky_txblist.h"

// Runs the pause menu as a chain of states: load, build, ready, open, and back through flush and
// release to empty. Entry points check gmPauseMenuState before acting, and the step tasks move it
// on when their work is done. The step task in progress is kept in m.stepTask, and an open menu
// runs there as a chain of step functions that leave the choice in m.result. GM_PAUSE is a second
// chain that opens this menu, polls until it is closed and reads that result. Several checks
// compare states as ranges, so the numeric order of the state values matters.
int32_t gmPauseMenuState = GM_PAUSE_MENU_EMPTY;

namespace {

// ---- the files and the nodes ----

constexpr const char* kLanguageTag[6] = {"JP", "US", "FR", "IT", "GE", "SP"};
// One buffer per slot, so a name handed out for one file is not overwritten when the next file's
// name is built.
char fileNames[GM_PAUSE_FILE_COUNT][40];

// Slots of the animations and of the five texture loaders' archives.
constexpr int kAnimSlot[4] = {0, 2, 4, 6};
// File number f pairs animation slot 2f with texture slot 2f + 1, so file 2 uses slots 4 and 5.
// Loader 4 breaks the pattern: slot 8 holds the window's textures and has no animation beside it.
constexpr int kLoaderSlot[GM_PAUSE_LOADER_COUNT] = {1, 3, 5, 7, 8};
constexpr int kWindowLoader = 4;

// Node n: its animation file (0-3, also its texture loader) and animation id.
constexpr int kNodeFile[GM_PAUSE_MENU_NODES] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2,
                                                2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
// Selected variants sit right after their plain node, which lets the drawing code add 1 to
// highlight. Ids for nodes 20, 33 and 34 can be replaced by nodeAnimation.
constexpr int32_t kNodeAnim[GM_PAUSE_MENU_NODES] = {0, 1, 2, 1, 2, 1, 2, 1,  2,  1, 2,  1,
                                                    2, 5, 0, 1, 4, 5, 6, 7,  8,  9, 11, 0,
                                                    1, 0, 1, 2, 3, 4, 5, 14, 15, 8, 9};

// Node indices into the two tables above. kYes and kNo are plain nodes whose highlighted forms are
// 17 and 19.
enum : int {
    kFrame = 0,
    kBackdrop = 13,
    kTitle = 14,
    kHintLabel = 15,
    kYes = 16,
    kNo = 18,
    kMessageRestart = 20,
    kMessageStageSelect = 21,
    kMessageTitle = 22,
    kHintPad = 23,
    kHintKeyboard = 24,
};

// Item j: its plain label node (the selected one follows) and its result.
constexpr int kItemLabel[GM_PAUSE_MENU_ITEMS] = {31, 25, 27, 29, 33};
// Width of the hint per language, in the order of kLanguageTag. It centres the hint: with 90, the
// button goes to 480 - 45 + 16 = 451 and its label to 467.
constexpr float kHintWidth[6] = {74, 90, 106, 114, 108, 92};

constexpr uint32_t kStepPriority = 0;
constexpr uint32_t kMenuPriority = 0x7100;
constexpr int kEveryLevel = 1;  // gsTaskCreate flag: pause level 0xFFFF
constexpr float kOpenFrames = 24.0f;
constexpr int kBlinkFrames = 12;
constexpr float kCentreX = 480.0f;
constexpr uint32_t kLayer2D = 6;

// State shared by the step tasks. A null request during loading means the slot in nextSlot still
// has to be requested. The blocks in files stay owned here until gmPauseMenuRelease, since the
// loaders and the animation nodes work on them.
struct Module {
    GS_TASK_HEADER* stepTask;
    int32_t result = GM_PAUSE_NO_CHOICE;
    KY_TXB_LIST loaders[GM_PAUSE_LOADER_COUNT];
    void* files[GM_PAUSE_FILE_COUNT];
    uint32_t sizes[GM_PAUSE_FILE_COUNT];
    KY_FILE_REQUEST* request;
    int32_t nextSlot;
    GS_SE_PLAYER* se;
};
Module m;

// Falls back to English for a value outside 0-5, so the result can index the six-entry tables
// directly.
int32_t language() {
    const int32_t l = gsGetLanguage();
    return l >= 0 && l < 6 ? l : GS_LANG_ENGLISH;
}

bool isSpecialStage() { return gsGameStatus.stageId >= 21 && gsGameStatus.stageId <= 27; }

void playCue(const char* cue) { gsSoundPlaySe(m.se, cue); }

GS_TASK_HEADER* stepTaskCreate(const char* name, GS_TASK_PROC main) {
    GS_TASK_HEADER* header = gsTaskCreate(name, 0, main, nullptr, kEveryLevel, 0, kStepPriority, 0);
    if (header == nullptr)
        std::fprintf(stderr, "%s: no task\n", name);
    return header;
}

// Clears m.stepTask before the kill, so the module no longer refers to a task that is going away.
void endStepTask() {
    GS_TASK_HEADER* header = m.stepTask;
    m.stepTask = nullptr;
    gsTaskKill(header);
}

// ---- load, build, flush ----

void requestSlot(int32_t slot) {
    KY_FILE_REQUEST* request = kyFileRequest(gmPauseMenuFileName(slot, language()), nullptr, 0);
    m.request = request != KY_FILE_NO_REQUEST ? request : nullptr;
}

// Prepares a loaded file: the animations through the member registry, the
// texture archives as archives. A file refused keeps its slot empty.
void storeFile(int32_t slot, void* data, uint32_t size) {
    const char* name = gmPauseMenuFileName(slot, language());
    const bool archive = slot == 1 || slot == 3 || slot == 5 || slot == 7 || slot == 8;
    // The two calls report success differently: archive setup accepts 0 and up, while member
    // resolving needs a value above 0.
    const int ok = archive ? kyArcSetupInBlock(data, size, name) >= 0
                           : kyArcResolveMemberInBlock(data, size, name) > 0;
    if (!ok) {
        // An archive's refusal is named by the archive code.
        if (!archive)
            std::fprintf(stderr, "pause menu: %s refused; the menu goes on without it\n", name);
        // The block was taken over from the request, so a refused file has to be freed here; its
        // slot stays null and later code skips it.
        kyHeapFree(data);
        return;
    }
    m.files[slot] = data;
    m.sizes[slot] = size;
}

// Loads the files one after another, with one request at a time. A pending request just returns
// and is looked at again on the next run. A failed file is passed over with its slot left null, so
// the chain still reaches LOADED.
void loadMain(GS_TASK_HEADER*) {
    if (m.request == nullptr)
        requestSlot(m.nextSlot);  // no free request record last time
    KY_FILE_REQUEST* request = m.request;
    if (request == nullptr)
        return;
    if (request->state == KY_FILE_STATE_COMPLETE) {
        void* data = request->buffer;
        const uint32_t size = request->fileSize;
        // Takes the block out of the request before the record is released, because storeFile goes
        // on using it.
        request->buffer = nullptr;
        kyFileRelease(request);
        storeFile(m.nextSlot, data, size);
    } else if (request->state == KY_FILE_STATE_ERROR ||
               request->state == KY_FILE_STATE_NOT_STARTABLE) {
        // The file layer named the file; the menu goes on without it rather
        // than holding the stage build forever.
        std::fprintf(stderr, "pause menu: %s cannot be loaded; the menu goes on without it\n",
                     gmPauseMenuFileName(m.nextSlot, language()));
        kyFileRelease(request);
    } else {
        return;
    }
    m.request = nullptr;
    if (++m.nextSlot < GM_PAUSE_FILE_COUNT) {
        requestSlot(m.nextSlot);
        return;
    }
    endStepTask();
    gmPauseMenuState = GM_PAUSE_MENU_LOADED;
}

// A loader without a bundle has nothing to wait for and counts as ready; otherwise a missing
// texture file would keep the build from finishing.
bool loaderReady(KY_TXB_LIST* loader) {
    return loader->bundle == nullptr || kyTxbListIsLoaded(loader);
}

void buildMain(GS_TASK_HEADER*) {
    bool ready = true;
    for (KY_TXB_LIST& loader : m.loaders)
        ready &= loaderReady(&loader);
    if (!ready)
        return;
    endStepTask();
    gmPauseMenuState = GM_PAUSE_MENU_READY;
}

// Mirror of buildMain: the state returns to LOADED only when all loaders report their textures
// released. Until then the archives must stay in memory, which gmPauseMenuRelease respects by
// refusing the FLUSHING state.
void flushMain(GS_TASK_HEADER*) {
    bool released = true;
    for (KY_TXB_LIST& loader : m.loaders)
        released &= kyTxbListIsReleased(&loader) != 0;
    if (!released)
        return;
    endStepTask();
    gmPauseMenuState = GM_PAUSE_MENU_LOADED;
}

// ---- the open menu: drawing ----

ZUS_TEXLIST* loaderList(int loader) { return kyTxbListGet(&m.loaders[loader]); }

// Draws a node at a screen position with an opacity of 0-255. A null node, left by a missing file
// or animation, is skipped, so callers need no check of their own.
void drawNode(KY_ANIM2D_NODE* node, float x, float y, uint32_t alpha = 255) {
    if (node == nullptr)
        return;
    kyAnim2DQueueTree(node);
    KY_ANIM2D_COMPOSE* top = kyAnim2DComposePush();
    top->x = x;
    top->y = y;
    top->positionScaleX = top->positionScaleY = 1.0f;
    top->sizeScaleX = top->sizeScaleY = 1.0f;
    // The alpha goes in the low byte below a white RGB, so 128 gives 0xFFFFFF80 and leaves the
    // colours unchanged.
    top->colorMultiply = 0xFFFFFF00u | (alpha & 0xFF);
    // Must stay between push and pop, so that the node is processed under the position and alpha
    // set above.
    kyAnim2DAdvance(node, 0.0f);
    kyAnim2DComposePop();
}

// Rows are 51 apart: 264, 315, 366, 417 and 468 for items 0 to 4.
float itemY(int j) { return 264.0f + 51.0f * static_cast<float>(j); }

// Without a configuration the keyboard hint is shown.
int hintNode() { return kyConfig != nullptr && kyConfig->input == 1 ? kHintPad : kHintKeyboard; }

// The frame, the title, the button hint and its label.
void drawChrome(GM_PAUSE_MENU_WORK* w, uint32_t alpha) {
    const float frameY = itemY(0) - 64.0f;
    drawNode(w->nodes[kFrame], kCentreX, frameY, alpha);
    drawNode(w->nodes[kTitle], kCentreX, frameY - 16.0f, alpha);
    const float hintX = kCentreX - kHintWidth[language()] / 2.0f + 16.0f;
    const float hintY = itemY(4) + 48.0f;
    drawNode(w->nodes[hintNode()], hintX, hintY, alpha);
    drawNode(w->nodes[kHintLabel], hintX + 16.0f, hintY - 16.0f, alpha);
}

// Bars take nodes 1 and up in plain and selected pairs. Item 2 uses bar 5 and label 27, or 6 and
// 28 when selected, with the bar at y 350 and the label at 358 once drop is 0.
void drawItem(GM_PAUSE_MENU_WORK* w, int j, float drop, bool selected) {
    const int bar = 2 * j + 1 + (selected ? 1 : 0);
    const int label = kItemLabel[j] + (selected ? 1 : 0);
    const float y = itemY(j) + drop;
    drawNode(w->nodes[bar], kCentreX, y - 16.0f);
    drawNode(w->nodes[label], kCentreX, y - 8.0f);
}

// Draws the menu between closed (t = 0) and open (t = 1); closing runs the same function with t
// falling. No item is highlighted while they move.
void drawMoving(GM_PAUSE_MENU_WORK* w, float t) {
    uint32_t alpha = 0;
    if (t >= 0.5f) {
        // The backdrop and chrome fade in over the second half only: t = 0.75 gives 127.5, rounded
        // to 128.
        alpha = static_cast<uint32_t>(std::lround((t - 0.5f) * 2.0f * 255.0f));
        drawNode(w->nodes[kBackdrop], kCentreX, 392.0f, alpha);
    }
    for (int j = 0; j < GM_PAUSE_MENU_ITEMS; ++j) {
        // Each item starts 0.1 after the one above and takes 0.5 to arrive, so item 4 moves from t
        // = 0.4 to 0.9. The clamp holds it below before its start and in place after its end.
        float u = (t - 0.1f * static_cast<float>(j)) * 2.0f;
        u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
        // Eases out, fast first and slow at the end. For item 4 at t = 0.5, u is 0.2 and e is
        // 0.36, leaving a drop of 460.8 out of 720.
        const float e = 1.0f - (1.0f - u) * (1.0f - u);
        drawItem(w, j, 720.0f * (1.0f - e), false);
    }
    drawChrome(w, alpha);
    objFlush2D();
}

// A selected value of -1 matches no item and draws them all plain, which stepChosen uses for the
// blink.
void drawStill(GM_PAUSE_MENU_WORK* w, int selected) {
    drawNode(w->nodes[kBackdrop], kCentreX, 392.0f);
    for (int j = 0; j < GM_PAUSE_MENU_ITEMS; ++j)
        drawItem(w, j, 0.0f, j == selected);
    drawChrome(w, 255);
    objFlush2D();
}

// The confirmation window at size s (0-1) with its message and the choice
// highlighted (-1 none).
void drawConfirm(GM_PAUSE_MENU_WORK* w, float s, int highlighted) {
    kyAnim2DDrawFrameBox(kLayer2D, loaderList(kWindowLoader), 0, kCentreX, 360.0f, 430.0f * s,
                         196.0f * s, 0.0f);
    const float hintX = 695.0f - kHintWidth[language()] + 16.0f;
    drawNode(w->nodes[hintNode()], hintX, 260.0f);
    drawNode(w->nodes[kHintLabel], hintX + 16.0f, 244.0f);
    const int message = w->result == GM_PAUSE_RESTART        ? kMessageRestart
                        : w->result == GM_PAUSE_STAGE_SELECT ? kMessageStageSelect
                                                             : kMessageTitle;
    drawNode(w->nodes[message], kCentreX, 288.0f);
    drawNode(w->nodes[kYes + (highlighted == 0 ? 1 : 0)], 420.0f, 426.0f);
    drawNode(w->nodes[kNo + (highlighted == 1 ? 1 : 0)], 540.0f, 426.0f);
    objFlush2D();
}

// ---- the open menu: input ----

struct MenuKeys {
    uint16_t repeat;   // both button sets, with repeat
    uint16_t pressed;  // both button sets, new presses
    uint16_t buttons;  // the first set's new presses
};

// Returns no keys when gsCurrentPad is not a valid index. Directions come from both sets, but
// decide and cancel are read from buttons, so the second set cannot confirm or cancel.
MenuKeys readKeys() {
    if (gsCurrentPad < 0 || gsCurrentPad >= KY_PAD_COUNT)
        return MenuKeys{0, 0, 0};
    const KY_PAD& pad = kyPad[gsCurrentPad];
    return MenuKeys{static_cast<uint16_t>(pad.repeat | pad.stickRepeat),
                    static_cast<uint16_t>(pad.pressed | pad.stickPressed), pad.pressed};
}

// ---- the open menu: steps ----

GM_PAUSE_MENU_TASK* menuTask() {
    return m.stepTask != nullptr && gmPauseMenuState == GM_PAUSE_MENU_OPEN
               ? static_cast<GM_PAUSE_MENU_TASK*>(gsTaskGetWork(m.stepTask))
               : nullptr;
}

// Changes the step of the open menu; a null step ends it. menuMain notices the change after the
// current step returns, so the rest of that step still runs.
void go(GM_PAUSE_MENU_STEP step) {
    if (GM_PAUSE_MENU_TASK* t = menuTask())
        t->step = step;
}

void stepOpening(GM_PAUSE_MENU_WORK* w, int32_t n);
void stepMain(GM_PAUSE_MENU_WORK* w, int32_t n);
void stepChosen(GM_PAUSE_MENU_WORK* w, int32_t n);
void stepClosing(GM_PAUSE_MENU_WORK* w, int32_t n);
void stepConfirmOpening(GM_PAUSE_MENU_WORK* w, int32_t n);
void stepConfirm(GM_PAUSE_MENU_WORK* w, int32_t n);
void stepConfirmBlink(GM_PAUSE_MENU_WORK* w, int32_t n);
void stepConfirmClosing(GM_PAUSE_MENU_WORK* w, int32_t n);

// Picks the animation where the text depends on the game. The last item's label uses the same
// record check as itemResult, so the text and the result it stands for agree.
int32_t nodeAnimation(int node) {
    if (node == kMessageRestart && !isSpecialStage())
        return 10;
    if ((node == 33 || node == 34) && !gmPauseMenuHasRecord())
        return node == 33 ? 12 : 13;
    return kNodeAnim[node];
}

// Runs once, before anything is drawn. A missing file or animation leaves the node null and the
// menu opens without that piece.
void stepCreateNodes(GM_PAUSE_MENU_WORK* w, int32_t) {
    for (int i = 0; i < GM_PAUSE_MENU_NODES; ++i) {
        const int file = kNodeFile[i];
        const void* anim = m.files[kAnimSlot[file]];
        const int32_t id = nodeAnimation(i);
        if (anim == nullptr)
            continue;
        if (kyKyaGetPart(anim, static_cast<uint32_t>(id)) == nullptr) {
            std::fprintf(stderr, "pause menu: %s has no animation %d\n",
                         gmPauseMenuFileName(kAnimSlot[file], language()), id);
            continue;
        }
        // Textures not created yet: the node draws without them.
        kyAnim2DTexList = loaderList(file);
        w->nodes[i] = kyAnim2DCreatePart(anim, id, 0.0f);
    }
    go(stepOpening);
}

// Runs for n = 0 to 24, so the last frame is drawn with t = 1.0 and matches the still menu that
// follows.
void stepOpening(GM_PAUSE_MENU_WORK* w, int32_t n) {
    drawMoving(w, static_cast<float>(n) / kOpenFrames);
    if (n > 23) {
        gsSeqTrace("pause: menu");
        go(stepMain);
    }
}

int32_t itemResult(int32_t cursor) {
    switch (cursor) {
        case 0: return GM_PAUSE_CONTINUE;
        case 1: return GM_PAUSE_RESTART;
        case 2: return GM_PAUSE_OPTIONS;
        case 3: return GM_PAUSE_RANKING;
        default: return gmPauseMenuHasRecord() ? GM_PAUSE_STAGE_SELECT : GM_PAUSE_TITLE;
    }
}

// Input is handled before drawing, so a moved cursor shows in the same frame and a decide pressed
// along with a direction takes the new item.
void stepMain(GM_PAUSE_MENU_WORK* w, int32_t) {
    const MenuKeys keys = readKeys();
    const int32_t before = w->cursor;
    if (keys.repeat & KY_PAD_UP) {
        if (w->cursor > 0)
            w->cursor -= 1;
        else if (keys.pressed & KY_PAD_UP)
            w->cursor = GM_PAUSE_MENU_ITEMS - 1;
    } else if (keys.repeat & KY_PAD_DOWN) {
        if (w->cursor < GM_PAUSE_MENU_ITEMS - 1)
            w->cursor += 1;
        else if (keys.pressed & KY_PAD_DOWN)
            w->cursor = 0;
    }
    if (w->cursor != before)
        playCue("Cursol");
    if (keys.buttons & static_cast<uint16_t>(gsMenuButtons.decide)) {
        w->result = itemResult(w->cursor);
        playCue("Ok");
        go(stepChosen);
    } else if (keys.buttons & static_cast<uint16_t>(gsMenuButtons.cancel | KY_PAD_START)) {
        w->result = GM_PAUSE_CONTINUE;
        playCue("Cancel");
        go(stepClosing);
    }
    drawStill(w, w->cursor);
}

void stepChosen(GM_PAUSE_MENU_WORK* w, int32_t n) {
    // Bit 2 of n switches every four frames: plain for 0-3, highlighted for 4-7, plain for 8-11,
    // and then the menu closes.
    drawStill(w, (n & 4) ? w->cursor : -1);
    if (n + 1 >= kBlinkFrames)
        go(stepClosing);
}

// Publishes the result before the step is cleared, because the work that holds it is freed with
// the task.
void endMenu(GM_PAUSE_MENU_WORK* w) {
    m.result = w->result;
    go(nullptr);
}

void stepClosing(GM_PAUSE_MENU_WORK* w, int32_t n) {
    drawMoving(w, 1.0f - static_cast<float>(n) / kOpenFrames);
    if (n < 24)
        return;
    // Restart, stage select and title leave the stage, so they go through the confirmation window
    // first. Other results end the menu at once.
    if (w->result == GM_PAUSE_RESTART || w->result == GM_PAUSE_STAGE_SELECT ||
        w->result == GM_PAUSE_TITLE)
        go(stepConfirmOpening);
    else
        endMenu(w);
}

void stepConfirmOpening(GM_PAUSE_MENU_WORK* w, int32_t n) {
    // The window grows by an eighth per frame and is full size at n = 8.
    drawConfirm(w, static_cast<float>(n) * 0.125f, -1);
    if (n > 7) {
        // Starts on No (1), so pressing decide straight away does not leave the stage.
        w->choice = 1;
        go(stepConfirm);
    }
}

void stepConfirm(GM_PAUSE_MENU_WORK* w, int32_t) {
    const MenuKeys keys = readKeys();
    if ((keys.pressed & KY_PAD_LEFT) && w->choice != 0) {
        w->choice = 0;
        playCue("Cursol");
    } else if ((keys.pressed & KY_PAD_RIGHT) && w->choice != 1) {
        w->choice = 1;
        playCue("Cursol");
    }
    if (keys.buttons & static_cast<uint16_t>(gsMenuButtons.decide)) {
        // Yes keeps the result chosen in the menu; No replaces it, which sends stepConfirmClosing
        // back to the menu.
        if (w->choice == 1)
            w->result = GM_PAUSE_NO_CHOICE;
        playCue("Ok");
        go(stepConfirmBlink);
    } else if (keys.buttons & static_cast<uint16_t>(gsMenuButtons.cancel)) {
        w->result = GM_PAUSE_NO_CHOICE;
        playCue("Cancel");
        go(stepConfirmClosing);
    }
    drawConfirm(w, 1.0f, w->choice);
}

void stepConfirmBlink(GM_PAUSE_MENU_WORK* w, int32_t n) {
    drawConfirm(w, 1.0f, (n & 4) ? w->choice : -1);
    if (n + 1 >= kBlinkFrames)
        go(stepConfirmClosing);
}

void stepConfirmClosing(GM_PAUSE_MENU_WORK* w, int32_t n) {
    drawConfirm(w, 1.0f - static_cast<float>(n) * 0.125f, -1);
    if (n <= 7)
        return;
    // A result below 6 is a confirmed choice and ends the menu. Otherwise the menu opens again,
    // with the cursor still on the item chosen before because the work is kept.
    if (w->result < 6) {
        endMenu(w);
    } else {
        w->result = GM_PAUSE_NO_CHOICE;
        go(stepOpening);
    }
}

// Runs the current step with its frame count. A step that changes the step makes the next one
// start at n = 0, and a count of -1 is held there. When a step clears itself, the task ends in the
// same run.
void menuMain(GS_TASK_HEADER* header) {
    auto* t = static_cast<GM_PAUSE_MENU_TASK*>(gsTaskGetWork(header));
    if (t->step == nullptr) {
        endStepTask();
        return;
    }
    const GM_PAUSE_MENU_STEP step = t->step;
    step(t->work, t->frame);
    if (t->step != step)
        t->frame = 0;
    else if (t->frame != -1)
        t->frame += 1;
    if (t->step == nullptr)
        endStepTask();
}

// Cleans up however the menu ends, by its own steps or by gmPauseMenuClose. The files and textures
// stay, so the state returns to READY and the menu can be opened again.
void menuRelease(GS_TASK_HEADER* header) {
    auto* t = static_cast<GM_PAUSE_MENU_TASK*>(gsTaskGetWork(header));
    if (m.se != nullptr) {
        gsSoundReleaseSe(m.se);
        m.se = nullptr;
    }
    if (t->work != nullptr) {
        for (KY_ANIM2D_NODE*& node : t->work->nodes) {
            if (node == nullptr)
                continue;
            // Taken out of the draw queue before being freed, so the queue keeps no pointer to a
            // freed node.
            kyAnim2DUnqueueTree(node);
            kyAnim2DFree(node);
            node = nullptr;
        }
        kyHeapFree(t->work);
        t->work = nullptr;
    }
    m.stepTask = nullptr;
    gmPauseMenuState = GM_PAUSE_MENU_READY;
}

// ---- "GM_PAUSE" ----

constexpr uint32_t kTimerBits = GM_MAIN_TIMER_ON | GM_MAIN_FRAME_COUNT_ON;
constexpr uint32_t kPauseDone = 0x1;
constexpr float kFadeFrames = 20.0f;
constexpr int kPauseGroup = 6;  // group mask 0x40
constexpr uint16_t kPauseLevel = 3;

GM_PAUSE_WORK* pauseWork() {
    return gmMainWork.pauseTask != nullptr
               ? static_cast<GM_PAUSE_WORK*>(gsTaskGetWork(gmMainWork.pauseTask))
               : nullptr;
}

void pauseWaitMenu(GM_PAUSE_WORK* w);

// Reopens the menu after the options or ranking. If that is refused, the menu counts as closed
// with no choice, and pauseWaitMenu resumes the play.
void pauseFadeBack(GM_PAUSE_WORK* w) {
    if (!urFadeIsDone())
        return;
    urFadeEnd();
    gmPauseMenuExecute();
    w->step = pauseWaitMenu;
}

GM_PAUSE_SCREEN_HOOKS screenHooks{};

// A hook that is not set counts as done, so choosing that screen simply leads back to the menu.
int screenIsDone(int (*isDone)()) { return isDone == nullptr || isDone(); }

// Back from the options or the ranking once neither screen's task exists.
void pauseWaitScreen(GM_PAUSE_WORK* w) {
    if (!screenIsDone(screenHooks.rankingIsDone) || !screenIsDone(screenHooks.optionsIsDone))
        return;
    urFadeStartPresetAlways(0, 1, kFadeFrames);
    w->step = pauseFadeBack;
}

void pauseOpenOptions(GM_PAUSE_WORK* w) {
    if (!urFadeIsDone())
        return;
    if (screenHooks.optionsStart != nullptr)
        screenHooks.optionsStart();
    w->step = pauseWaitScreen;
}

void pauseOpenRanking(GM_PAUSE_WORK* w) {
    if (!urFadeIsDone())
        return;
    if (screenHooks.rankingStart != nullptr)
        screenHooks.rankingStart(nullptr);
    w->step = pauseWaitScreen;
}

// Shared by restart, stage select and title. It raises GM_MAIN_PAUSE_QUIT and leaves the sounds
// paused; which of the three was chosen can still be read from gmPauseMenuGetResult.
void pauseQuit(GM_PAUSE_WORK*) {
    if (!urFadeIsDone())
        return;
    gmMainWork.flags |= GM_MAIN_PAUSE_QUIT;
    gmPauseEnd(0);
}

void pauseWaitMenu(GM_PAUSE_WORK* w) {
    if (!gmPauseMenuIsClosed())
        return;
    const int32_t result = gmPauseMenuGetResult();
    // Codes above GM_PAUSE_TITLE, such as no choice, mean that the play goes on. The rest first
    // start a fade, and the next step waits for it to finish.
    if (result > GM_PAUSE_TITLE) {
        gmPauseEnd(1);
        return;
    }
    urFadeStartPresetAlways(1, 0, kFadeFrames);
    w->step = result == GM_PAUSE_OPTIONS   ? pauseOpenOptions
              : result == GM_PAUSE_RANKING ? pauseOpenRanking
                                           : pauseQuit;
}

void pauseStart(GM_PAUSE_WORK* w) {
    gmSoundPauseAll();
    gmPauseMenuExecute();
    w->step = pauseWaitMenu;
}

void pauseMain(GS_TASK_HEADER* header) {
    auto* w = static_cast<GM_PAUSE_WORK*>(gsTaskGetWork(header));
    if (w->step != nullptr)
        w->step(w);
    // Checked after the step, so a step may call gmPauseEnd and still use its work until it
    // returns.
    if (w->flags & kPauseDone)
        gsTaskKill(header);
}

void pauseRelease(GS_TASK_HEADER* header) {
    auto* w = static_cast<GM_PAUSE_WORK*>(gsTaskGetWork(header));
    // Puts the timer bits back as gmPauseCreate found them: a timer that was already stopped
    // before the pause stays stopped. GM_MAIN_PAUSE_QUIT is left untouched for whoever acts on it.
    gmMainWork.flags = (gmMainWork.flags & ~(GM_MAIN_PAUSED | kTimerBits)) | w->timerBits;
    if (gmMainWork.pauseTask == header)
        gmMainWork.pauseTask = nullptr;
}

}  // namespace

// Returns null for a slot out of range. Slots 3 and 7 carry a language tag, so slot 7 in language
// 2 gives "G_COM/MENU/G_PAUSE_P_FR.KYB". The text lives in the slot's static buffer and is
// rewritten by the next call for that slot.
const char* gmPauseMenuFileName(int slot, int32_t lang) {
    static constexpr const char* kPlain[GM_PAUSE_FILE_COUNT] = {
        "G_PAUSE.KYA",   "G_PAUSE.KYB",     "G_PAUSE_L.KYA", nullptr,          "G_PAUSE_P.KYA",
        "G_PAUSE_P.KYB", "G_PAUSE_P_L.KYA", nullptr,         "G_PAUSE_WIN.KYB"};
    if (slot < 0 || slot >= GM_PAUSE_FILE_COUNT)
        return nullptr;
    const int32_t l = lang >= 0 && lang < 6 ? lang : GS_LANG_ENGLISH;
    if (kPlain[slot] != nullptr)
        std::snprintf(fileNames[slot], sizeof fileNames[slot], "G_COM/MENU/%s", kPlain[slot]);
    else
        std::snprintf(fileNames[slot], sizeof fileNames[slot], "G_COM/MENU/%s_%s.KYB",
                      slot == 3 ? "G_PAUSE" : "G_PAUSE_P", kLanguageTag[l]);
    return fileNames[slot];
}

void gmPauseSetScreenHooks(const GM_PAUSE_SCREEN_HOOKS& hooks) { screenHooks = hooks; }

// Accepted only in the EMPTY state. The tables are cleared without freeing, so files still held
// would be lost.
void gmPauseMenuLoad() {
    if (gmPauseMenuState != GM_PAUSE_MENU_EMPTY)
        return;
    std::memset(m.files, 0, sizeof m.files);
    std::memset(m.sizes, 0, sizeof m.sizes);
    // A result left from the last stage's menu must not act in this one.
    m.result = GM_PAUSE_NO_CHOICE;
    gmPauseMenuState = GM_PAUSE_MENU_LOADING;
    m.nextSlot = 0;
    requestSlot(0);
    m.stepTask = stepTaskCreate("gmPauseMenu::Load", loadMain);
}

void gmPauseMenuBuild() {
    if (gmPauseMenuState != GM_PAUSE_MENU_LOADED && gmPauseMenuState != GM_PAUSE_MENU_FLUSHING)
        return;
    gmPauseMenuState = GM_PAUSE_MENU_BUILDING;
    for (int i = 0; i < GM_PAUSE_LOADER_COUNT; ++i) {
        kyTxbListInit(&m.loaders[i], m.files[kLoaderSlot[i]]);
        kyTxbListLoad(&m.loaders[i]);
    }
    m.stepTask = stepTaskCreate("gmPauseMenu::Build", buildMain);
}

int gmPauseMenuIsReady() {
    return gmPauseMenuState == GM_PAUSE_MENU_READY || gmPauseMenuState == GM_PAUSE_MENU_OPEN;
}

// Opens the menu from READY. If memory or the task is missing, the state stays READY and the
// result is no choice, so a caller waiting for the menu to close is not left hanging.
void gmPauseMenuExecute() {
    if (gmPauseMenuState != GM_PAUSE_MENU_READY) {
        // Refused: no choice, so GM_PAUSE resumes the play instead of acting
        // on a code left from an earlier menu.
        m.result = GM_PAUSE_NO_CHOICE;
        return;
    }
    m.result = GM_PAUSE_NO_CHOICE;
    auto* work =
        static_cast<GM_PAUSE_MENU_WORK*>(kyHeapAlloc(sizeof(GM_PAUSE_MENU_WORK), KY_HEAP_MODE_LOW));
    GS_TASK_HEADER* header =
        work != nullptr ? gsTaskCreate("gmPauseMenu::Execute", 0, menuMain, menuRelease,
                                       kEveryLevel, 0, kMenuPriority, sizeof(GM_PAUSE_MENU_TASK))
                        : nullptr;
    if (header == nullptr) {
        std::fprintf(stderr, "gmPauseMenu::Execute: no task or work; the menu stays closed\n");
        kyHeapFree(work);
        return;
    }
    // Zeroing puts the cursor on the first item and leaves the nodes null until stepCreateNodes
    // fills them.
    std::memset(static_cast<void*>(work), 0, sizeof(GM_PAUSE_MENU_WORK));
    work->result = GM_PAUSE_NO_CHOICE;
    gmPauseMenuState = GM_PAUSE_MENU_OPEN;
    m.se = gsSoundAllocSe();
    m.stepTask = header;
    auto* t = static_cast<GM_PAUSE_MENU_TASK*>(gsTaskGetWork(header));
    t->work = work;
    t->frame = 0;
    t->step = stepCreateNodes;
    if (!gmMainWork.suspended)
        playCue("Pause");
}

void gmPauseMenuFlush() {
    // An open menu goes first, because its nodes draw with the textures the loaders are about to
    // release.
    if (gmPauseMenuState == GM_PAUSE_MENU_OPEN)
        gmPauseMenuClose();
    if (gmPauseMenuState < GM_PAUSE_MENU_BUILDING || gmPauseMenuState > GM_PAUSE_MENU_OPEN)
        return;
    if (m.stepTask != nullptr)
        endStepTask();  // a build still waiting
    gmPauseMenuState = GM_PAUSE_MENU_FLUSHING;
    for (KY_TXB_LIST& loader : m.loaders)
        kyTxbListRelease(&loader);
    m.stepTask = stepTaskCreate("gmPauseMenu::Flush", flushMain);
}

// Refused from BUILDING to FLUSHING, while the texture loaders may still use the archives. After a
// build, flush and wait for LOADED before calling this. A load in progress can be dropped at any
// point.
void gmPauseMenuRelease() {
    if (gmPauseMenuState >= GM_PAUSE_MENU_BUILDING && gmPauseMenuState <= GM_PAUSE_MENU_FLUSHING)
        return;
    if (m.stepTask != nullptr)
        endStepTask();  // a load still waiting
    if (m.request != nullptr) {
        kyFileRelease(m.request);
        m.request = nullptr;
    }
    for (int i = 0; i < GM_PAUSE_FILE_COUNT; ++i) {
        kyHeapFree(m.files[i]);
        m.files[i] = nullptr;
        m.sizes[i] = 0;
    }
    gmPauseMenuState = GM_PAUSE_MENU_EMPTY;
}

// Returns 1 exactly in the states where gmPauseMenuRelease does its work, LOADING included.
int gmPauseMenuIsIdle() {
    return gmPauseMenuState >= GM_PAUSE_MENU_BUILDING && gmPauseMenuState <= GM_PAUSE_MENU_FLUSHING
               ? 0
               : 1;
}

int32_t gmPauseMenuGetResult() { return m.result; }

int gmPauseMenuIsClosed() { return gmPauseMenuState != GM_PAUSE_MENU_OPEN ? 1 : 0; }

void gmPauseMenuClose() {
    if (gmPauseMenuState != GM_PAUSE_MENU_OPEN)
        return;
    endStepTask();
    // Set after the task is ended, so closing from outside counts as continue, whatever was
    // highlighted.
    m.result = GM_PAUSE_CONTINUE;
}

// True once loading is over, even if some files were refused; gmPauseMenuFile shows whether a
// given slot is filled.
int gmPauseMenuHasFiles() {
    return gmPauseMenuState != GM_PAUSE_MENU_LOADING && gmPauseMenuState != GM_PAUSE_MENU_EMPTY;
}

// One entry with either a score or a time is enough. The answer decides whether the last item
// offers stage select or the title.
int gmPauseMenuHasRecord() {
    const GS_STAGE_RECORD* record = gsSaveFindActRecord(&gsGameStatus.save, 0);
    if (record == nullptr)
        return 0;
    for (const GS_SAVE_ENTRY& entry : record->entry)
        if (entry.score != GS_SAVE_SCORE_NONE || entry.time != GS_SAVE_TIME_NONE)
            return 1;
    return 0;
}

int gmPauseMenuCanOpen() {
    constexpr uint32_t kRefused = 0x11F710E8;
    if (gmMainWork.pauseTask != nullptr || (gmMainWork.flags & kRefused))
        return 0;
    const GM_OBJ_WORK* player = gmMainWork.player;
    if (player == nullptr)
        return 0;
    // The cast relies on the player's object work being the start of its GM_PLY_WORK. A dead
    // player cannot pause.
    return (reinterpret_cast<const GM_PLY_WORK*>(player)->plyFlags & GM_PLY_FLAG_DEAD) ? 0 : 1;
}

// Freezes the play and stops the timers before the task exists, then undoes both if it cannot be
// created. The timer bits are saved before they are cleared, for pauseRelease to restore.
void gmPauseCreate() {
    objFreezeRequest();
    const uint32_t saved = gmMainWork.flags & kTimerBits;
    gmMainWork.flags = (gmMainWork.flags & ~(GM_MAIN_PAUSE_QUIT | kTimerBits)) | GM_MAIN_PAUSED;
    GS_TASK_HEADER* header = gsTaskCreate("GM_PAUSE", kPauseGroup, pauseMain, pauseRelease, 0,
                                          kPauseLevel, kMenuPriority, sizeof(GM_PAUSE_WORK));
    if (header == nullptr) {
        std::fprintf(stderr, "gmPauseCreate: no task for GM_PAUSE; the play goes on\n");
        objFreezeClear();
        gmMainWork.flags = (gmMainWork.flags & ~GM_MAIN_PAUSED) | saved;
        return;
    }
    gmMainWork.pauseTask = header;
    auto* w = static_cast<GM_PAUSE_WORK*>(gsTaskGetWork(header));
    w->flags = 0;
    w->timerBits = saved;
    w->step = pauseStart;
}

// Ends the pause from outside. Unlike gmPauseEnd, it does not lift the freeze or resume the
// sounds; pauseRelease still restores the flags.
void gmPauseKill() {
    gmPauseMenuClose();
    gsTaskKill(gmMainWork.pauseTask);
}

// Lifts the freeze and only marks the task as done; pauseMain kills it. With resume 0 the sounds
// stay paused, as pauseQuit wants.
void gmPauseEnd(int resume) {
    objFreezeClear();
    if (GM_PAUSE_WORK* w = pauseWork())
        w->flags |= kPauseDone;
    if (resume)
        gmSoundResumeAll();
}

// Releases the loaders directly, without a flush task and without changing gmPauseMenuState.
void gmPauseMenuReleaseNow() {
    for (KY_TXB_LIST& loader : m.loaders)
        kyTxbListReleaseNow(&loader);
}

GM_PAUSE_MENU_WORK* gmPauseMenuGetWork() {
    GM_PAUSE_MENU_TASK* t = menuTask();
    return t != nullptr ? t->work : nullptr;
}

void* gmPauseMenuFile(int slot) {
    return slot >= 0 && slot < GM_PAUSE_FILE_COUNT ? m.files[slot] : nullptr;
}
