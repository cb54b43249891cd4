// The name menu's task: the intro, the list's row and page moves with their
// slides, cancel, the choice of an entry (the keyboard and the save for an
// empty one), the clear confirmation and the clearing message, the drawing.
#include "game/online/dm_namemenu.h"

#include <cstdio>
#include <cstring>

#include "game/demo/dm_save.h"
#include "game/demo/dm_screen.h"
#include "game/include/gs_game_status.h"
#include "game/online/dm_username.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/qo_storage.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_kya.h"
#include "library/morwell/source/library/ky_pad.h"

// Runs a list of six player entries as a chain of steps held in the work's step pointer: creation,
// intro, menu, then either the slide out or the choice of an entry, which may lead through the
// keyboard and a save. In a frame dmNameMenuMain runs the window machine first, then the current
// step, then the drawing. The menu asks for a window by setting a bit in pendingWindows and reads
// no input until the bits are gone. end() frees the nodes and raises DM_NAMEMENU_END, on which the
// next call of dmNameMenuMain kills the task and clears the task cell.
GS_TASK_HEADER** dmNameMenuTaskCell = nullptr;
// Set at the moment of the cancel or the decide, before the slide out, the keyboard or the save,
// so a non-zero value does not yet mean that the task has finished.
int32_t dmNameMenuResult = 0;
const DM_NAMEMENU_FILES* dmNameMenuHandOver = nullptr;

namespace {

// Height of one entry. Cursor rows rest at 100, 260 and 420, and a page move scrolls the list by
// the same 160, so cursor and entries stay aligned.
constexpr float kRowStep = 160.0f;
constexpr float kCursorY0 = 100.0f;
// Rows rest at 480. They come from and leave to 720, and after a decide they go on to 1440.
constexpr float kRowOutX = 720.0f, kRowInX = 480.0f, kRowAwayX = 1440.0f;
constexpr float kHeaderTop = 192.0f, kHeaderStep = 12.0f;
constexpr int32_t kIntroFrames = 32, kHeaderFrames = 16;
constexpr int32_t kCursorSlideFrames = 8, kPageSlideFrames = 12;
// The chosen row waits 48 frames, needs 32 more to slide away (frame 80), and the step then holds
// until frame 112.
constexpr int32_t kChosenAfter = 48, kDecideFrames = 112;
constexpr float kWindowFrames = 8.0f;
constexpr int32_t kClearingFrames = 60;
constexpr uint16_t kBackButton = 0x20;
constexpr uint16_t kDrawPriority = 0xD000;

enum : int32_t { kWindowNone = 0, kWindowOpening, kWindowOpen, kWindowClosing };

void playCue(const char* cue) { gsSoundPlaySe(nullptr, cue); }

DM_NAMEMENU_WORK* workOf(GS_TASK_HEADER* header) {
    return static_cast<DM_NAMEMENU_WORK*>(gsTaskGetWork(header));
}

bool used(const DM_NAMEMENU_WORK* w, int entry) { return (w->usedEntries >> entry) & 1u; }

// Starts a slide from wherever the rows are now, so it may interrupt another one. It also restarts
// frameTimer, which stepRows counts.
void slideRows(DM_NAMEMENU_WORK* w, float target, int except = -1) {
    for (int r = 0; r < DM_NAMEMENU_ENTRIES; ++r) {
        w->rowStartX[r] = w->rowX[r];
        w->rowTargetX[r] = r == except ? w->rowX[r] : target;
    }
    w->frameTimer = 0;
}

// One frame of the rows' slide over `frames`; 1 once it has ended.
int stepRows(DM_NAMEMENU_WORK* w, int32_t frames) {
    for (int r = 0; r < DM_NAMEMENU_ENTRIES; ++r) {
        // An equal share of the whole distance: the intro moves (480 - 720) / 32 = -7.5 a frame.
        w->rowX[r] += (w->rowTargetX[r] - w->rowStartX[r]) / static_cast<float>(frames);
        // frameTimer is raised after this loop, hence the + 1. The last frame sets the target
        // itself, so rounding of the added shares cannot leave a row slightly off.
        if (w->frameTimer + 1 >= frames)
            w->rowX[r] = w->rowTargetX[r];
    }
    return ++w->frameTimer >= frames;
}

// Opens the header again by 12 a frame up to 192, so from 0 it takes 16 frames. Calling it after
// that changes nothing, which lets the waiting steps call it without a count.
void growHeader(DM_NAMEMENU_WORK* w) {
    w->header = w->header + kHeaderStep < kHeaderTop ? w->header + kHeaderStep : kHeaderTop;
}

void freeNodes(DM_NAMEMENU_WORK* w) {
    for (KY_ANIM2D_NODE*& n : w->nodes)
        dmScreenPartFree(&n);
}

// Common end of the cancel, the taken entry and the finished save. The task itself lives until its
// next call, which is why the step is cleared and the drawing is skipped once the flag is up.
void end(DM_NAMEMENU_WORK* w) {
    freeNodes(w);
    w->step = nullptr;
    w->flags |= DM_NAMEMENU_END;
}

// ---- the steps ----

void stepMenu(DM_NAMEMENU_WORK* w);

void stepLeave(DM_NAMEMENU_WORK* w) {
    growHeader(w);
    if (stepRows(w, kIntroFrames))
        end(w);
}

// Clearing DM_NAMEMENU_SHOWN takes the cursor off the screen, since it does not slide with the
// rows.
void startLeave(DM_NAMEMENU_WORK* w) {
    w->flags &= ~DM_NAMEMENU_SHOWN;
    slideRows(w, kRowOutX);
    w->step = stepLeave;
}

void stepIntro(DM_NAMEMENU_WORK* w) {
    // The header closes from 192 to 0 in the first 16 of the intro's 32 frames, while the rows are
    // still moving.
    if (w->frameTimer < kHeaderFrames)
        w->header = w->header - kHeaderStep > 0.0f ? w->header - kHeaderStep : 0.0f;
    if (!stepRows(w, kIntroFrames))
        return;
    w->flags = (w->flags & ~DM_NAMEMENU_INTRO) | DM_NAMEMENU_SHOWN;
    w->step = stepMenu;
}

void stepRowsBack(DM_NAMEMENU_WORK* w) {
    if (stepRows(w, kIntroFrames))
        w->step = stepMenu;
}

// The entry counts as taken when the save task is done, whatever the save's outcome, as no result
// is read here.
void stepWaitSave(DM_NAMEMENU_WORK* w) {
    growHeader(w);
    if (!dmSaveTaskIsDone())
        return;
    w->flags |= DM_NAMEMENU_TAKEN;
    end(w);
}

// The keyboard has ended when its cell pointer or the cell itself is null. Result 1 leads to the
// save; with another result the rows come back from 1440 to 480, 30 a frame.
void stepWaitKeyboard(DM_NAMEMENU_WORK* w) {
    if (usernameTaskCell != nullptr && *usernameTaskCell != nullptr)
        return;
    w->flags &= ~DM_NAMEMENU_KEYBOARD;
    if (usernameResult == 1) {
        dmSaveTaskStartIfChanged(0);
        w->step = stepWaitSave;
        return;
    }
    slideRows(w, kRowInX);
    w->step = stepRowsBack;
}

// Plays the choice: the other rows leave at once and the chosen one follows after 48 frames. A
// used entry is then taken directly, an empty one opens the keyboard.
void stepDecide(DM_NAMEMENU_WORK* w) {
    const int32_t frame = w->frameTimer;
    for (int r = 0; r < DM_NAMEMENU_ENTRIES; ++r) {
        if (r == w->entry && frame < kChosenAfter)
            continue;
        w->rowX[r] += (kRowAwayX - w->rowStartX[r]) / static_cast<float>(kIntroFrames);
        // The share is still added after a row has arrived, because the step lasts longer than the
        // slide, so the position must be capped.
        if (w->rowX[r] > kRowAwayX)
            w->rowX[r] = kRowAwayX;
    }
    // For an empty entry the header stays closed here; stepWaitSave opens it once a name has been
    // accepted.
    if (frame >= kChosenAfter && used(w, w->entry))
        growHeader(w);
    if (++w->frameTimer < kDecideFrames)
        return;
    if (used(w, w->entry)) {
        w->flags |= DM_NAMEMENU_TAKEN;
        end(w);
        return;
    }
    w->flags |= DM_NAMEMENU_KEYBOARD;
    dmUserNameCreate();
    w->step = stepWaitKeyboard;
}

void moveRow(DM_NAMEMENU_WORK* w, int32_t delta) {
    // The ends wrap from the page the move started on.
    int32_t row = w->row + delta;
    // A row move beyond an edge is asked for together with a page move that wraps. From entry 0,
    // up gives page 3 and row 2, which is entry 5; from entry 5, down gives page 0 and row 0.
    if (row < 0)
        row = w->prevPage == 0 ? DM_NAMEMENU_ROWS - 1 : 0;
    else if (row >= DM_NAMEMENU_ROWS)
        row = w->prevPage == DM_NAMEMENU_PAGES - 1 ? 0 : DM_NAMEMENU_ROWS - 1;
    w->row = row;
    // The slide starts at the cursor's present place, so a move made during a slide does not jump.
    w->cursorStartY = w->cursorY;
    w->cursorTargetY = kCursorY0 + kRowStep * static_cast<float>(row);
    w->cursorFrames = 0;
    w->flags |= DM_NAMEMENU_CURSOR_SLIDE;
}

void movePage(DM_NAMEMENU_WORK* w, int32_t delta) {
    // Pages overlap: each is one entry further down, so four pages of three rows cover six
    // entries. Adding the page count keeps the remainder from going negative for a step of -1.
    w->page = (w->page + delta + DM_NAMEMENU_PAGES) % DM_NAMEMENU_PAGES;
    w->listStartY = w->listY;
    w->listTargetY = -kRowStep * static_cast<float>(w->page);
    w->pageFrames = 0;
    w->flags |= DM_NAMEMENU_PAGE_SLIDE;
}

// Turns the pad words into request flags, first match wins: cancel, decide, clear, up, down. The
// requests of the last frame are dropped first, so one press is not acted on twice.
void menuInput(DM_NAMEMENU_WORK* w) {
    const uint16_t pressed = gsPadGetPressed();
    const uint16_t fresh = gsPadGetPressedAny();
    const uint16_t repeat = gsPadGetRepeat();
    const auto bit = [](int16_t b) { return static_cast<uint16_t>(b); };
    const uint16_t up = bit(gsMenuButtons.up), down = bit(gsMenuButtons.down);
    w->flags &= ~(DM_NAMEMENU_CANCEL | DM_NAMEMENU_DECIDE | DM_NAMEMENU_UP | DM_NAMEMENU_DOWN |
                  DM_NAMEMENU_ROW_MOVE | DM_NAMEMENU_PAGE_MOVE);
    if (pressed & bit(gsMenuButtons.cancel)) {
        w->flags |= DM_NAMEMENU_CANCEL;
    } else if (pressed & bit(gsMenuButtons.decide)) {
        w->flags |= DM_NAMEMENU_DECIDE;
    } else if (pressed & kBackButton) {
        // Clearing is offered for a used entry only. The bit set here blocks stepMenu from the
        // next frame on, and windowStep opens the confirmation then.
        if (used(w, w->entry)) {
            w->flags |= DM_NAMEMENU_ASK_CLEAR;
            w->pendingWindows |= 0x1;
        }
    } else if ((repeat & up) && ((fresh & up) || w->entry != 0)) {
        // At the first and the last entry the direction must also be in the fresh word, so holding
        // the button runs to the end of the list and stops there instead of wrapping.
        w->flags |= DM_NAMEMENU_UP;
        // Inside the page only the cursor moves. At its edge the list scrolls under a resting
        // cursor, and at the list's end both move, which makes the wrap.
        if (w->row != 0)
            w->flags |= DM_NAMEMENU_ROW_MOVE;
        else
            w->flags |=
                DM_NAMEMENU_PAGE_MOVE | (w->page == 0 ? uint32_t{DM_NAMEMENU_ROW_MOVE} : 0u);
    } else if ((repeat & down) && ((fresh & down) || w->entry != DM_NAMEMENU_ENTRIES - 1)) {
        w->flags |= DM_NAMEMENU_DOWN;
        if (w->row != DM_NAMEMENU_ROWS - 1)
            w->flags |= DM_NAMEMENU_ROW_MOVE;
        else
            w->flags |= DM_NAMEMENU_PAGE_MOVE |
                        (w->page == DM_NAMEMENU_PAGES - 1 ? uint32_t{DM_NAMEMENU_ROW_MOVE} : 0u);
    }
}

// Cursor and list move independently, 20 a frame for one row and 160 / 12 for one page. A wrap
// covers three pages in the same 12 frames, 40 a frame.
void stepSlides(DM_NAMEMENU_WORK* w) {
    if (w->flags & DM_NAMEMENU_CURSOR_SLIDE) {
        w->cursorY += (w->cursorTargetY - w->cursorStartY) / kCursorSlideFrames;
        if (++w->cursorFrames >= kCursorSlideFrames) {
            w->cursorY = w->cursorTargetY;
            w->flags &= ~DM_NAMEMENU_CURSOR_SLIDE;
        }
    }
    if (w->flags & DM_NAMEMENU_PAGE_SLIDE) {
        w->listY += (w->listTargetY - w->listStartY) / kPageSlideFrames;
        if (++w->pageFrames >= kPageSlideFrames) {
            w->listY = w->listTargetY;
            w->flags &= ~DM_NAMEMENU_PAGE_SLIDE;
        }
    }
}

void stepMenu(DM_NAMEMENU_WORK* w) {
    // Runs before the window check, so a slide already under way finishes behind a window.
    stepSlides(w);
    if (w->pendingWindows != 0)
        return;
    menuInput(w);
    if (w->flags & DM_NAMEMENU_CANCEL) {
        playCue("Cancel");
        dmNameMenuResult = -1;
        startLeave(w);
    } else if (w->flags & DM_NAMEMENU_DECIDE) {
        playCue("Ok");
        dmNameMenuResult = 1;
        w->flags &= ~DM_NAMEMENU_SHOWN;
        // stepDecide takes its share of the distance from these starts, and frameTimer must begin
        // at 0 for its 48 and 112 frame marks.
        for (int r = 0; r < DM_NAMEMENU_ENTRIES; ++r)
            w->rowStartX[r] = w->rowX[r];
        w->frameTimer = 0;
        w->step = stepDecide;
    } else if (w->flags & (DM_NAMEMENU_ROW_MOVE | DM_NAMEMENU_PAGE_MOVE)) {
        const int32_t delta = (w->flags & DM_NAMEMENU_UP) ? -1 : 1;
        // Both old values are stored before the moves: moveRow decides its wrap from prevPage
        // after movePage has already changed page.
        w->prevRow = w->row;
        w->prevPage = w->page;
        if (w->flags & DM_NAMEMENU_PAGE_MOVE)
            movePage(w, delta);
        if (w->flags & DM_NAMEMENU_ROW_MOVE)
            moveRow(w, delta);
        // The page number is the entry shown in the top row, so page 2 with row 1 is entry 3.
        w->entry = w->page + w->row;
        playCue("Cursol");
    }
}

// The clear resets the one save block the game keeps (entry 0); the other
// entries only lose their used bit.
void clearEntry(DM_NAMEMENU_WORK* w) {
    if (w->entry != 0)
        return;
    // Progress, options and both record tables are reset in memory whatever the scene; the scene
    // only decides whether the block is also written.
    GS_SAVE_DATA* block = gsSaveGetBlock();
    gsSaveInitFlagWord(&block->progress);
    gsSaveInitOptionWord(gsSaveGetOptionWord());
    gsSaveResetStageRecords(block);
    gsSaveResetSpecialRecords(block);
    const int16_t scene = gsSeqGetState()->currentId;
    const bool inPlay = scene == GS_SCENE_GAME_MAIN || scene == GS_SCENE_GAME_MAIN_FINAL ||
                        scene == GS_SCENE_SPECIAL_ENTRY || scene == GS_SCENE_CUTSCENE;
    // During a play the reset block is not written from here, nor when no save file exists. The
    // snapshot is copied with the write, so it keeps matching what was handed to the storage.
    if (!inPlay && gsGameStatus.savePresent) {
        qoStorage::Save(block);
        gsGameStatus.saveSnapshot = *block;
    }
}

// Opens, runs and closes the windows asked for in pendingWindows. The bit is cleared when the
// window has fully shrunk, so the press that closes it cannot also reach the menu in that frame.
void windowStep(DM_NAMEMENU_WORK* w) {
    if (w->pendingWindows == 0)
        return;
    const uint16_t pressed = gsPadGetPressed();
    const auto bit = [](int16_t b) { return static_cast<uint16_t>(b); };
    switch (w->windowState) {
        case kWindowNone:
            // The confirmation goes first when both bits are set.
            w->windowKind = (w->pendingWindows & 0x1) ? 0 : 1;
            // The cursor starts on no, so a decide pressed without a look clears nothing.
            w->windowChoice = 1;
            w->windowFrames = 0.0f;
            w->clearingFrames = 0;
            if (w->windowKind == 0)
                playCue("Window");
            w->windowState = kWindowOpening;
            break;
        case kWindowOpening:
            w->windowFrames += 1.0f;
            if (w->windowFrames >= kWindowFrames)
                w->windowState = kWindowOpen;
            break;
        case kWindowOpen:
            if (w->windowKind == 1) {
                // The clearing message: the storage's answer, then 60 frames.
                if (qoStorageStatus.operation != QO_STORAGE_IDLE)
                    break;
                if (gsGameStatus.savePresent)
                    gsGameStatus.savePresent = qoStorageStatus.saveDone.load() ? 1 : 0;
                // Counting starts only when the storage is idle. The used bit goes while the
                // window is still full size, so the row beneath already shows the empty image when
                // the window shrinks.
                if (++w->clearingFrames > kClearingFrames) {
                    w->usedEntries &= ~(1u << w->entry);
                    w->windowState = kWindowClosing;
                }
                break;
            }
            if (pressed & bit(gsMenuButtons.left)) {
                if (w->windowChoice != 0)
                    playCue("Cursol");
                w->windowChoice = 0;
            } else if (pressed & bit(gsMenuButtons.right)) {
                if (w->windowChoice != 1)
                    playCue("Cursol");
                w->windowChoice = 1;
            } else if ((pressed & bit(gsMenuButtons.decide)) && w->windowChoice == 0) {
                clearEntry(w);
                // The second bit is set before the first is cleared, so pendingWindows does not
                // reach 0 between the two windows and the menu stays blocked.
                w->pendingWindows |= 0x2;
                w->windowState = kWindowClosing;
            } else if (pressed & (bit(gsMenuButtons.decide) | bit(gsMenuButtons.cancel))) {
                // Reached by a cancel or by a decide on no, since a decide on yes is caught above.
                playCue("Ok");
                w->windowState = kWindowClosing;
            }
            break;
        case kWindowClosing:
            w->windowFrames -= 1.0f;
            if (w->windowFrames > 0.0f)
                break;
            w->windowFrames = 0.0f;
            w->pendingWindows &= w->windowKind == 0 ? ~0x1u : ~0x2u;
            w->flags &= ~DM_NAMEMENU_ASK_CLEAR;
            w->windowState = kWindowNone;
            break;
        default: break;
    }
}

// Builds the nodes and sets the start of the intro. A part that its archive does not have is
// passed over, and place() skips null nodes.
void stepCreate(DM_NAMEMENU_WORK* w) {
    for (int n = 0; n < DM_NAMEMENU_NODES; ++n) {
        const DM_NAMEMENU_NODE& node = dmNameMenuNodes[n];
        void* anim = w->files.animations[node.group];
        if (anim == nullptr || kyKyaGetPart(anim, static_cast<uint32_t>(node.part)) == nullptr)
            continue;
        // Set anew for every node, because neighbouring nodes of the table may belong to different
        // groups.
        kyAnim2DTexList = gmActTexList(&w->files.textures[node.group]);
        w->nodes[n] = kyAnim2DCreatePart(anim, node.part, 0.0f);
    }
    for (int r = 0; r < DM_NAMEMENU_ENTRIES; ++r)
        w->rowX[r] = kRowOutX;
    slideRows(w, kRowInX);
    w->header = kHeaderTop;
    w->cursorY = w->cursorTargetY = kCursorY0;
    w->flags |= DM_NAMEMENU_INTRO;
    w->step = stepIntro;
}

// ---- the drawing ----

void place(KY_ANIM2D_NODE* node, float time, float x, float y, float sx = 1.0f, float sy = 1.0f) {
    if (node == nullptr)
        return;
    kyAnim2DSetTime(node, time);
    kyAnim2DQueueTree(node);
    KY_ANIM2D_COMPOSE* top = kyAnim2DComposePush();
    top->x = x;
    top->y = y;
    top->positionScaleX = top->sizeScaleX = sx;
    top->positionScaleY = top->sizeScaleY = sy;
    kyAnim2DAdvance(node, 0.0f);
    kyAnim2DComposePop();
}

void draw(DM_NAMEMENU_WORK* w) {
    kyAnim2DDrawPriority = kDrawPriority;
    // Height and position shrink together: at 96 the header is drawn at half height around y 48.
    place(w->nodes[DM_NAMEMENU_NODE_HEADER], 0.0f, 480.0f, w->header / 2.0f, 1.0f,
          w->header / kHeaderTop);
    const int region = gsGetRegion() == GS_REGION_JAPAN      ? 0
                       : gsGetRegion() == GS_REGION_AMERICAS ? 1
                                                             : 2;
    for (int e = 0; e < DM_NAMEMENU_ENTRIES; ++e) {
        KY_ANIM2D_NODE** row = &w->nodes[DM_NAMEMENU_NODE_ROW0 + DM_NAMEMENU_ROW_NODES * e];
        // Entry e rests at 100 + 160 * (e - page), so with page 3 entry 5 stands at 420, the
        // cursor's third row.
        const float x = w->rowX[e], y = kCursorY0 + kRowStep * e + w->listY;
        place(row[0], 0.0f, x, y);
        if (!used(w, e)) {
            place(row[1], 0.0f, x, y);
            continue;
        }
        place(row[2], static_cast<float>(region), x - 300.0f, y);
        for (int d = 0; d < 7; ++d)
            place(row[3 + d], 0.0f, x + 60.0f + 24.0f * d, y);
        place(row[10], 0.0f, x + 260.0f, y);
        place(row[11], 0.0f, x - 120.0f, y);
    }
    if (w->flags & DM_NAMEMENU_SHOWN)
        place(w->nodes[DM_NAMEMENU_NODE_CURSOR], 0.0f, kRowInX, w->cursorY);
    if (w->windowState != kWindowNone) {
        const float s = w->windowFrames / kWindowFrames;
        place(w->nodes[DM_NAMEMENU_NODE_WINDOW], 0.0f, 480.0f, 360.0f, s, s);
        // The texts wait for the full size, because they are placed unscaled while the panel grows
        // and shrinks with windowFrames / 8.
        if (w->windowState == kWindowOpen) {
            place(w->nodes[DM_NAMEMENU_NODE_MESSAGE], static_cast<float>(w->windowKind), 480.0f,
                  330.0f);
            if (w->windowKind == 0) {
                place(w->nodes[DM_NAMEMENU_NODE_YES], w->windowChoice == 0 ? 1.0f : 0.0f, 400.0f,
                      390.0f);
                place(w->nodes[DM_NAMEMENU_NODE_NO], w->windowChoice == 1 ? 1.0f : 0.0f, 560.0f,
                      390.0f);
            }
        }
    }
    dmScreenFlush2D();
}

}  // namespace

// Sets no more than the files, the result and the first step. The other fields must arrive zeroed,
// apart from usedEntries, since stepCreate adds to flags and does not set row, page or listY.
void dmNameMenuStart(DM_NAMEMENU_WORK* work) {
    if (work == nullptr)
        return;
    if (dmNameMenuHandOver != nullptr)
        work->files = *dmNameMenuHandOver;
    dmNameMenuResult = 0;
    work->step = stepCreate;
}

void dmNameMenuMain(GS_TASK_HEADER* header) {
    DM_NAMEMENU_WORK* w = workOf(header);
    // end() has already freed the nodes in an earlier call, so only the task and the pointers to
    // it are left.
    if (w->flags & DM_NAMEMENU_END) {
        gsTaskKill(header);
        if (dmNameMenuTaskCell != nullptr)
            *dmNameMenuTaskCell = nullptr;
        dmNameMenuTaskCell = nullptr;
        return;
    }
    windowStep(w);
    if (w->step != nullptr)
        w->step(w);
    if (!(w->flags & DM_NAMEMENU_END))
        draw(w);
}

// Ends the menu from outside at any step. This way does not pass through end(), so the nodes are
// freed here before the task goes.
void dmNameMenuKill() {
    if (dmNameMenuTaskCell != nullptr && *dmNameMenuTaskCell != nullptr) {
        if (DM_NAMEMENU_WORK* w = workOf(*dmNameMenuTaskCell))
            freeNodes(w);
        gsTaskKill(*dmNameMenuTaskCell);
        *dmNameMenuTaskCell = nullptr;
    }
    dmNameMenuTaskCell = nullptr;
}

// Returns 0 only if there is no task or the menu is resting and ready for input; creation, slides,
// windows, the keyboard and the way out all count as busy.
int dmNameMenuIsBusy() {
    if (dmNameMenuTaskCell == nullptr || *dmNameMenuTaskCell == nullptr)
        return 0;
    const DM_NAMEMENU_WORK* w = workOf(*dmNameMenuTaskCell);
    if (w->pendingWindows != 0 || w->windowState != kWindowNone || dmUserNameIsWindowOpen())
        return 1;
    const uint32_t busy = DM_NAMEMENU_INTRO | DM_NAMEMENU_TAKEN | DM_NAMEMENU_KEYBOARD |
                          DM_NAMEMENU_CURSOR_SLIDE | DM_NAMEMENU_PAGE_SLIDE;
    return (w->flags & busy) != 0 || w->step != stepMenu ? 1 : 0;
}
