// The name-entry keyboard's task: opening, the grid and the name field, the
// keys' effects, the confirmation window, accept and close, and its drawing.
#include "game/online/dm_username.h"

#include <cstdio>
#include <cstring>

#include "game/demo/dm_screen.h"
#include "game/online/dm_username_local.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_sound.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_kya.h"
#include "library/morwell/source/library/ky_pad.h"

// Runs the on-screen keyboard as one task whose current phase is held in function pointers in its
// work block. Each frame taskMain lets the input function turn the pad into request flags, then
// runs either the confirmation window or the main step, then draws. The main step passes from
// building the parts to opening, then to the grid or the name field, and through a short accept
// phase or straight to closing. The textures and animations must be loaded before the task builds
// its parts. The outcome is left in a global that dmUserNameResult reports only after the task is
// gone.
GS_TASK_HEADER** usernameTaskCell = nullptr;
// 1 after an accepted name, -1 from the moment cancel is asked, and back to 0 when the player
// declines in the window. It is written while the task still runs, so read it through
// dmUserNameResult.
int32_t usernameResult = 0;
int32_t usernameWindowOpen = 0;

namespace {

constexpr uint16_t kPriority = 0x2000;
constexpr int kGroupIndex = 10;
constexpr uint16_t kPauseLevel = 0x7FFF;
constexpr uint16_t kDrawPriority = 0xE000;

// Opening, closing and the window's growth all divide a frame counter by this, so at frame 3 the
// scale is 3 / 12 = 0.25.
constexpr float kOpenFrames = 12.0f;
// Longer than kHighlightFrames, so the light on the OK key has gone out before the keyboard starts
// to shrink.
constexpr float kAcceptFrames = 32.0f;
constexpr float kHighlightFrames = 11.0f;
constexpr int32_t kCaretStep = 10;

constexpr float kBoxX = 480.0f, kBoxY = 358.0f;
constexpr float kWindowX = 480.0f, kWindowY = 328.0f;
// Offsets from the window's centre: the choices land at x 400 and 560, y 360, and the message at y
// 304.
constexpr float kChoiceDx = 80.0f, kChoiceDy = 32.0f, kMessageDy = -24.0f;

// Row 5: x by column, and the width scales of the command keys.
constexpr float kCommandX[10] = {228, 228, 355, 355, 483, 483, 483, 708, 708, 708};
constexpr float kCommandY = 500.0f;
constexpr float kCommandWidth = 4.6f, kOkWidth = 7.4f;

// Window states.
enum : int32_t { kWindowNone = 0, kWindowOpening, kWindowOpen, kWindowClosing };

// usernameTaskCell points here while the keyboard lives, so a live task means that both the
// pointer and this header are non-null.
GS_TASK_HEADER* ownCell = nullptr;
GM_ACT_ARCHIVE* archives = nullptr;
GM_ACT_TEX textures[2] = {};
// The release waits for the lists that may still draw with the textures.
DM_SCREEN_LET_GO texturesLetGo = {};
// Indexed like the textures: 0 holds the keyboard's parts, 1 the confirmation window's.
void* animations[2] = {};
// Kept outside the work block, so it outlives the task; dmUserNameCreate and dmUserNameKill must
// reset it or the next keyboard would start with a stale window.
int32_t windowState = kWindowNone;

void playCue(const char* cue) { gsSoundPlaySe(nullptr, cue); }

DM_USERNAME_WORK* workOf(GS_TASK_HEADER* header) {
    return static_cast<DM_USERNAME_WORK*>(gsTaskGetWork(header));
}

// Code 0 ends the name. A full name is bounded by DM_USERNAME_LENGTH instead, so the result runs
// from 0 to that length inclusive.
int32_t nameLength(const DM_USERNAME_WORK* w) {
    int32_t n = 0;
    while (n < DM_USERNAME_LENGTH && w->name[n] != 0)
        ++n;
    return n;
}

int32_t rowOf(const DM_USERNAME_WORK* w) { return static_cast<int32_t>(w->row); }
int32_t colOf(const DM_USERNAME_WORK* w) { return static_cast<int32_t>(w->col); }

// The position is stored as floats but set from whole numbers, so rowOf and colOf get them back
// exactly. The key number is refreshed here so that drawing lights the key under the cursor.
void setCursor(DM_USERNAME_WORK* w, int32_t row, int32_t col) {
    w->prevRow = w->row;
    w->prevCol = w->col;
    w->row = static_cast<float>(row);
    w->col = static_cast<float>(col);
    w->key = dmUserNameKeyAt(row, col);
}

// The command key's first column for a row-5 column.
int32_t commandOf(int32_t col) { return col <= 1 ? 0 : col <= 3 ? 2 : col <= 5 ? 4 : 7; }

// Row 4 has nine keys. On the command row columns 7 to 9 are all the OK key, so callers compare
// with >= to catch each of them.
int32_t lastColumn(int32_t row) { return row == 4 ? 8 : row == DM_USERNAME_COMMAND_ROW ? 7 : 9; }

// Compares the whole field, not just up to the end code. This works because insertCode and
// deleteCode keep the bytes behind the name zero.
bool nameChanged(const DM_USERNAME_WORK* w) {
    return std::memcmp(w->name, w->nameBackup, DM_USERNAME_LENGTH) != 0;
}

// Inserts before the caret and pushes the rest one place right; in a full name the last code drops
// off. With the caret on the last place the move is zero bytes long and the code there is simply
// replaced.
void insertCode(DM_USERNAME_WORK* w, uint8_t code) {
    const int32_t at = w->textPos;
    if (w->name[at] != 0)
        std::memmove(&w->name[at + 1], &w->name[at],
                     static_cast<size_t>(DM_USERNAME_LENGTH - 1 - at));
    w->name[at] = code;
    w->name[DM_USERNAME_LENGTH] = 0;
    // The caret must stay on a writable place, so it stops at the last one instead of moving past
    // it.
    w->textPos = at + 1 < DM_USERNAME_LENGTH - 1 ? at + 1 : DM_USERNAME_LENGTH - 1;
}

// Deletes the code before the caret: with ABCD and the caret at 2, B goes, ACD remains and the
// caret moves to 1. At position 0 of a non-empty name nothing happens.
void deleteCode(DM_USERNAME_WORK* w) {
    const int32_t length = nameLength(w);
    const int32_t at = w->textPos;
    // Behind the last code there is nothing to close up, so clearing that code is enough. An empty
    // name must return here, or the index below would be -1.
    if (at == length) {
        if (length == 0)
            return;
        w->name[length - 1] = 0;
        w->textPos = at - 1;
    } else if (at == DM_USERNAME_LENGTH - 1) {
        // Reached only with a full name, where the caret cannot stand behind the last code. That
        // code itself is deleted and the caret stays, which now puts it at the end of the name.
        w->name[at] = 0;
    } else if (at > 0) {
        std::memmove(&w->name[at - 1], &w->name[at], static_cast<size_t>(DM_USERNAME_LENGTH - at));
        w->name[DM_USERNAME_LENGTH - 1] = 0;
        w->textPos = at - 1;
    }
}

// The index counts delete, case, space and OK from 0. The flag bits, the timers and the command
// parts in drawKeyboard share this order, so all must change together.
void light(DM_USERNAME_WORK* w, int index) {
    w->flags |= DM_USERNAME_LIT_DELETE << index;
    w->highlightTimers[index] = kHighlightFrames;
}

// Called on grid frames without a request and during the accept phase, so a light holds still
// while the player is moving or typing.
void stepHighlights(DM_USERNAME_WORK* w) {
    for (int i = 0; i < DM_USERNAME_HIGHLIGHTS; ++i) {
        if (!(w->flags & (DM_USERNAME_LIT_DELETE << i)))
            continue;
        w->highlightTimers[i] -= 1.0f;
        if (w->highlightTimers[i] <= 0.0f) {
            w->highlightTimers[i] = 0.0f;
            w->flags &= ~(DM_USERNAME_LIT_DELETE << i);
        }
    }
}

// ---- the steps ----

void gridInput(DM_USERNAME_WORK* w);
void gridStep(DM_USERNAME_WORK* w);
void fieldInput(DM_USERNAME_WORK* w);
void fieldStep(DM_USERNAME_WORK* w);
void closeStep(DM_USERNAME_WORK* w);
void drawKeyboard(DM_USERNAME_WORK* w);

// Used by cancel, by the window and after the accept phase. Hiding everything but the box matters
// because only the box is drawn with the shrinking scale. Clearing the input stops new requests
// during the close.
void startClose(DM_USERNAME_WORK* w) {
    w->showFlags =
        (w->showFlags & ~(DM_USERNAME_SHOWN | DM_USERNAME_CURSOR_SHOWN)) | DM_USERNAME_HIDDEN;
    w->timer = kOpenFrames;
    w->input = nullptr;
    w->mainStep = closeStep;
}

// Leaves at once if the name is untouched; otherwise it asks first. Setting pendingWindows is
// enough for that, since taskMain then runs windowStep in place of the main step from the next
// frame.
void cancel(DM_USERNAME_WORK* w) {
    usernameResult = -1;
    if (nameChanged(w)) {
        w->pendingWindows |= 0x2;
        w->windowReturnsToField = w->fieldMode;
    } else {
        startClose(w);
    }
    playCue("Cancel");
}

// Only the row is chosen; the column is the one held before, so going through the name field and
// back keeps the player in the same column.
void enterGrid(DM_USERNAME_WORK* w, int32_t row) {
    setCursor(w, row, colOf(w));
    w->fieldMode = 0;
    w->showFlags |= DM_USERNAME_CURSOR_SHOWN;
    w->input = gridInput;
    w->mainStep = gridStep;
}

// The grid position and key are left alone, so enterGrid can return to that column and a letter
// key stays lit meanwhile.
void enterField(DM_USERNAME_WORK* w) {
    w->fieldMode = 1;
    w->showFlags &= ~DM_USERNAME_CURSOR_SHOWN;
    w->input = fieldInput;
    w->mainStep = fieldStep;
}

void acceptStep(DM_USERNAME_WORK* w) {
    stepHighlights(w);
    w->timer += 1.0f;
    if (w->timer >= kAcceptFrames)
        startClose(w);
}

// Serves both the normal close and taskRelease, so a node added to the work block must be added
// here too.
void freeNodes(DM_USERNAME_WORK* w) {
    dmScreenPartFree(&w->box);
    for (KY_ANIM2D_NODE*& n : w->keys)
        dmScreenPartFree(&n);
    for (KY_ANIM2D_NODE*& n : w->commands)
        dmScreenPartFree(&n);
    for (KY_ANIM2D_NODE*& n : w->glyphs)
        dmScreenPartFree(&n);
    dmScreenPartFree(&w->caret);
    for (KY_ANIM2D_NODE*& n : w->cursor)
        dmScreenPartFree(&n);
    dmScreenPartFree(&w->windowPanel);
    dmScreenPartFree(&w->windowMessage);
    for (KY_ANIM2D_NODE*& n : w->windowChoices)
        dmScreenPartFree(&n);
}

void closeStep(DM_USERNAME_WORK* w) {
    w->timer -= 1.0f;
    w->scale = w->timer / kOpenFrames;
    if (w->timer > 0.0f)
        return;
    w->scale = 0.0f;
    freeNodes(w);
    w->draw = nullptr;
    w->mainStep = nullptr;
    // The task is not killed from inside its own step; taskMain sees this flag on its next run and
    // does it there.
    w->flags |= DM_USERNAME_END;
}

// Sets at most one request per frame, with cancel first and the directions last. At an edge of the
// grid a direction needs a fresh press, so a held button stops there instead of wrapping round or
// slipping into the name field.
void gridInput(DM_USERNAME_WORK* w) {
    const uint16_t fresh = gsPadGetPressedAny();
    const uint16_t repeat = gsPadGetRepeat();
    const int32_t row = rowOf(w), col = colOf(w);
    auto asked = [&](int16_t bit, bool freshOnly) {
        const auto mask = static_cast<uint16_t>(bit);
        return ((freshOnly ? fresh : repeat) & mask) != 0;
    };
    w->flags &= ~DM_USERNAME_REQUESTS;
    if (asked(gsMenuButtons.cancel, false))
        w->flags |= DM_USERNAME_CANCEL;
    else if (asked(gsMenuButtons.decide, false))
        w->flags |= DM_USERNAME_DECIDE;
    else if (asked(gsMenuButtons.up, row == 0))
        w->flags |= DM_USERNAME_UP;
    else if (asked(gsMenuButtons.down, row == DM_USERNAME_COMMAND_ROW || (row == 4 && col == 6)))
        w->flags |= DM_USERNAME_DOWN;
    else if (asked(gsMenuButtons.left, col == 0))
        w->flags |= DM_USERNAME_LEFT;
    else if (asked(gsMenuButtons.right, col >= lastColumn(row)))
        w->flags |= DM_USERNAME_RIGHT;
}

void gridStep(DM_USERNAME_WORK* w) {
    const int32_t row = rowOf(w), col = colOf(w);
    if (w->flags & DM_USERNAME_CANCEL) {
        cancel(w);
    } else if (w->flags & DM_USERNAME_DECIDE) {
        dmUserNameApplyKey(w);
        // dmUserNameApplyKey sets this flag only for the OK key with a usable name. The result is
        // stored now, but the task runs on through the accept and close phases.
        if (w->flags & DM_USERNAME_ACCEPTED) {
            w->timer = 0.0f;
            w->input = nullptr;
            w->mainStep = acceptStep;
            usernameResult = 1;
        }
        playCue("Ok");
    } else if (const uint32_t dir = w->flags & (DM_USERNAME_UP | DM_USERNAME_DOWN |
                                                DM_USERNAME_LEFT | DM_USERNAME_RIGHT)) {
        // The name field sits between the top and bottom of the grid. Column 6 ends at row 4, so
        // going down from there leaves the grid one row earlier than in the other columns.
        const bool upOut = (dir & DM_USERNAME_UP) && row == 0;
        const bool downOut =
            (dir & DM_USERNAME_DOWN) && (row == DM_USERNAME_COMMAND_ROW || (row == 4 && col == 6));
        if (upOut || downOut)
            enterField(w);
        else
            dmUserNameMove(w, dir);
        playCue("Cursol");
    } else {
        stepHighlights(w);
    }
}

// Up and down need a fresh press, so holding a direction in the grid does not run through the
// field. Decide is not read here, since codes are typed only from the grid.
void fieldInput(DM_USERNAME_WORK* w) {
    const uint16_t fresh = gsPadGetPressedAny();
    const uint16_t repeat = gsPadGetRepeat();
    const auto bit = [](int16_t b) { return static_cast<uint16_t>(b); };
    const int32_t length = nameLength(w);
    w->flags &= ~DM_USERNAME_REQUESTS;
    if (repeat & bit(gsMenuButtons.cancel))
        w->flags |= DM_USERNAME_CANCEL;
    else if (fresh & bit(gsMenuButtons.up))
        w->flags |= DM_USERNAME_UP;
    else if (fresh & bit(gsMenuButtons.down))
        w->flags |= DM_USERNAME_DOWN;
    else if ((repeat & bit(gsMenuButtons.left)) &&
             ((fresh & bit(gsMenuButtons.left)) || w->textPos != 0))
        w->flags |= DM_USERNAME_LEFT;
    else if ((repeat & bit(gsMenuButtons.right)) &&
             ((fresh & bit(gsMenuButtons.right)) || w->textPos < length))
        w->flags |= DM_USERNAME_RIGHT;
}

void fieldStep(DM_USERNAME_WORK* w) {
    const int32_t length = nameLength(w);
    if (w->flags & DM_USERNAME_CANCEL) {
        cancel(w);
    } else if (w->flags & DM_USERNAME_UP) {
        // Going up enters at the bottom of the grid, which for column 6 is row 4; the command row
        // is never entered in that column.
        enterGrid(w, colOf(w) == 6 ? 4 : DM_USERNAME_COMMAND_ROW);
        playCue("Cursol");
    } else if (w->flags & DM_USERNAME_DOWN) {
        enterGrid(w, 0);
        playCue("Cursol");
    } else if (w->flags & (DM_USERNAME_LEFT | DM_USERNAME_RIGHT)) {
        const int32_t to = w->textPos + ((w->flags & DM_USERNAME_LEFT) ? -1 : 1);
        // The caret may stand behind the last code, hence the limit of length and not length - 1.
        // A full name needs the second limit below to keep it on a writable place.
        w->textPos = to < 0 ? 0 : to > length ? length : to;
        if (w->textPos > DM_USERNAME_LENGTH - 1)
            w->textPos = DM_USERNAME_LENGTH - 1;
        playCue("Cursol");
    } else {
        // The insertion mark blinks.
        int32_t alpha = w->caretColour[3];
        // Clamping comes before the cast to a byte, where 260 would wrap to 4. From 255 the mark
        // fades 245, 235 down to 5 and then 0, which is 26 frames each way.
        if (w->caretRising) {
            alpha += kCaretStep;
            if (alpha > 254) {
                alpha = 255;
                w->caretRising = 0;
            }
        } else {
            alpha -= kCaretStep;
            if (alpha <= 0) {
                alpha = 0;
                w->caretRising = 1;
            }
        }
        w->caretColour[3] = static_cast<uint8_t>(alpha);
    }
}

// ---- the confirmation window ----

void windowInput(DM_USERNAME_WORK* w) {
    const uint16_t fresh = gsPadGetPressedAny();
    const uint16_t repeat = gsPadGetRepeat();
    const auto bit = [](int16_t b) { return static_cast<uint16_t>(b); };
    w->flags &= ~DM_USERNAME_REQUESTS;
    // Requests are cleared first, so a press made while the window grows or shrinks is dropped
    // instead of answering it.
    if (windowState != kWindowOpen)
        return;
    if (repeat & bit(gsMenuButtons.cancel))
        w->flags |= DM_USERNAME_CANCEL;
    else if (repeat & bit(gsMenuButtons.decide))
        w->flags |= DM_USERNAME_DECIDE;
    else if (fresh & bit(gsMenuButtons.left))
        w->flags |= DM_USERNAME_LEFT;
    else if (fresh & bit(gsMenuButtons.right))
        w->flags |= DM_USERNAME_RIGHT;
}

void windowStep(DM_USERNAME_WORK* w) {
    switch (windowState) {
        case kWindowNone:
            playCue("Window");
            w->windowKind = 1;
            // Choice 0 leaves the keyboard and 1 goes back to it, so pressing decide straight away
            // keeps the player's edits.
            w->windowChoice = 1;
            w->windowFrames = 0.0f;
            w->showFlags |= DM_USERNAME_WINDOW_SHOWN;
            w->input = windowInput;
            windowState = kWindowOpening;
            break;
        case kWindowOpening:
            w->windowFrames += 1.0f;
            if (w->windowFrames >= kOpenFrames)
                windowState = kWindowOpen;
            break;
        case kWindowOpen:
            if (w->flags & (DM_USERNAME_LEFT | DM_USERNAME_RIGHT)) {
                const int32_t choice = (w->flags & DM_USERNAME_LEFT) ? 0 : 1;
                if (choice != w->windowChoice)
                    playCue("Cursol");
                // Left and right select a side directly and do not wrap, so pressing toward the
                // current choice changes nothing and makes no sound.
                w->windowChoice = choice;
            } else if ((w->flags & DM_USERNAME_DECIDE) && w->windowChoice == 0) {
                playCue("Ok");
                w->showFlags &= ~DM_USERNAME_WINDOW_SHOWN;
                // Without this taskMain would keep calling windowStep and closeStep would never
                // run. The result stays at the -1 set by cancel.
                w->pendingWindows = 0;
                windowState = kWindowNone;
                startClose(w);
            } else if (w->flags & (DM_USERNAME_CANCEL | DM_USERNAME_DECIDE)) {
                playCue((w->flags & DM_USERNAME_CANCEL) ? "Cancel" : "Ok");
                windowState = kWindowClosing;
            }
            break;
        case kWindowClosing:
            w->windowFrames -= 1.0f;
            if (w->windowFrames > 0.0f)
                break;
            w->windowFrames = 0.0f;
            w->showFlags &= ~DM_USERNAME_WINDOW_SHOWN;
            w->pendingWindows = 0;
            windowState = kWindowNone;
            // Takes back the -1 from cancel, because the player stays in the keyboard and may
            // still accept.
            usernameResult = 0;
            if (w->windowReturnsToField)
                enterField(w);
            else
                enterGrid(w, rowOf(w));
            break;
        default: break;
    }
}

// ---- the start ----

KY_ANIM2D_NODE* makePart(int archive, int32_t part) {
    void* anim = animations[archive];
    // A missing animation or part gives null, which place skips, so the keyboard keeps working
    // without that picture.
    if (anim == nullptr)
        return nullptr;
    if (kyKyaGetPart(anim, static_cast<uint32_t>(part)) == nullptr) {
        std::fprintf(stderr, "USERNAME_MAIN: %s has no part %d; the keyboard goes on without it\n",
                     archives != nullptr && archives[archive].name != nullptr
                         ? archives[archive].name
                         : "the keyboard's animation",
                     part);
        return nullptr;
    }
    // The texture list is a global, so it has to be switched to this part's archive before each
    // creation.
    kyAnim2DTexList = gmActTexList(&textures[archive]);
    return kyAnim2DCreatePart(anim, part, 0.0f);
}

void openStep(DM_USERNAME_WORK* w) {
    w->timer += 1.0f;
    w->scale = w->timer / kOpenFrames;
    if (w->timer < kOpenFrames)
        return;
    w->scale = 1.0f;
    w->showFlags |= DM_USERNAME_SHOWN | DM_USERNAME_CURSOR_SHOWN;
    // Input starts only now that the keyboard has full size. enterGrid also works out the key
    // number for the starting position.
    enterGrid(w, rowOf(w));
}

void buildStep(DM_USERNAME_WORK* w) {
    const DM_USERNAME_PARTS& p = dmUserNameParts;
    w->box = makePart(0, p.box);
    for (int k = 0; k < DM_USERNAME_KEYS; ++k)
        w->keys[k] = makePart(0, p.keyFirst + k);
    for (int c = 0; c < DM_USERNAME_COMMANDS; ++c)
        w->commands[c] = makePart(0, p.commandFirst + c);
    for (int i = 0; i < DM_USERNAME_LENGTH; ++i)
        w->glyphs[i] = makePart(0, p.glyph);
    w->caret = makePart(0, p.caret);
    for (int i = 0; i < DM_USERNAME_CURSOR_PARTS; ++i)
        w->cursor[i] = makePart(0, p.cursorFirst + i);
    w->windowPanel = makePart(1, p.windowPanel);
    w->windowMessage = makePart(1, p.windowMessage);
    for (int i = 0; i < 2; ++i)
        w->windowChoices[i] = makePart(1, p.windowChoiceFirst + i);
    w->timer = 0.0f;
    w->mainStep = openStep;
    w->draw = drawKeyboard;
    // Runs the first opening step in the same frame, so the first picture drawn has scale 1 / 12
    // and not a leftover value.
    openStep(w);
}

// A keyboard killed before its close gives its nodes back to the 2D pools.
void taskRelease(GS_TASK_HEADER* header) {
    if (DM_USERNAME_WORK* w = workOf(header))
        freeNodes(w);
}

void taskMain(GS_TASK_HEADER* header) {
    DM_USERNAME_WORK* w = workOf(header);
    // Checked before anything else so that no input, step or drawing runs on a finished keyboard.
    // Clearing the cell is what lets dmUserNameResult give the outcome.
    if (w->flags & DM_USERNAME_END) {
        gsTaskKill(header);
        if (usernameTaskCell != nullptr)
            *usernameTaskCell = nullptr;
        usernameTaskCell = nullptr;
        usernameWindowOpen = 0;
        return;
    }
    if (w->input != nullptr)
        w->input(w);
    // The window replaces the main step while it is pending, so the grid or field stands still
    // behind it, though the keyboard is still drawn.
    if (w->pendingWindows != 0)
        windowStep(w);
    else if (w->mainStep != nullptr)
        w->mainStep(w);
    if (w->draw != nullptr)
        w->draw(w);
    // Both tests are needed: in the frame where cancel asks for the window, pendingWindows is set
    // but windowState is still kWindowNone.
    usernameWindowOpen = windowState != kWindowNone || w->pendingWindows != 0 ? 1 : 0;
}

// ---- the drawing ----

void place(KY_ANIM2D_NODE* node, float time, float x, float y, float scaleX = 1.0f,
           float scaleY = 1.0f, uint32_t colour = 0xFFFFFFFF) {
    if (node == nullptr)
        return;
    // The time picks the picture and is advanced by 0, so nothing plays by itself; drawKeyboard
    // selects lit keys and the name's glyphs this way.
    kyAnim2DSetTime(node, time);
    kyAnim2DQueueTree(node);
    KY_ANIM2D_COMPOSE* top = kyAnim2DComposePush();
    top->x = x;
    top->y = y;
    top->positionScaleX = scaleX;
    top->positionScaleY = scaleY;
    top->sizeScaleX = scaleX;
    top->sizeScaleY = scaleY;
    top->colorMultiply = colour;
    kyAnim2DAdvance(node, 0.0f);
    kyAnim2DComposePop();
}

// These 26 keys alone have a lower case, both in the code they type and in their picture.
bool isLetterKey(int32_t key) { return key >= 10 && key <= 35; }

void drawKeyboard(DM_USERNAME_WORK* w) {
    kyAnim2DDrawPriority = kDrawPriority;
    place(w->box, 0.0f, kBoxX, kBoxY, w->scale, w->scale);
    if ((w->showFlags & DM_USERNAME_SHOWN) && !(w->showFlags & DM_USERNAME_HIDDEN)) {
        const bool cursorShown = (w->showFlags & DM_USERNAME_CURSOR_SHOWN) != 0;
        for (int32_t k = 0; k < DM_USERNAME_KEYS; ++k) {
            const bool under = k == w->key;
            // In the name field the cursor is hidden, but a letter key it stood on stays lit;
            // other keys go dark.
            const bool lit = under && (cursorShown || (isLetterKey(k) && w->fieldMode != 0));
            int32_t time = lit ? DM_USERNAME_TIME_LIT : 0;
            if (isLetterKey(k) && w->lowerCase)
                time += DM_USERNAME_TIME_LOWER;
            float x, y, scale;
            dmUserNameCursorPlace(k / 10, k % 10, &x, &y, &scale);
            place(w->keys[k], static_cast<float>(time), x, y);
        }
        constexpr int32_t kCommandCols[DM_USERNAME_COMMANDS] = {0, 2, 4, 7};
        for (int c = 0; c < DM_USERNAME_COMMANDS; ++c) {
            const bool lit = (w->flags & (DM_USERNAME_LIT_DELETE << c)) != 0;
            place(w->commands[c], lit ? DM_USERNAME_TIME_LIT : 0, kCommandX[kCommandCols[c]],
                  kCommandY);
        }
        for (int i = 0; i < DM_USERNAME_LENGTH && w->name[i] != 0; ++i)
            place(w->glyphs[i], w->name[i], DM_USERNAME_NAME_X + DM_USERNAME_NAME_STEP * i,
                  DM_USERNAME_NAME_Y);
        // Alpha is stored last but goes into the top byte: white with alpha 5 becomes 0x05FFFFFF.
        const uint32_t caret = static_cast<uint32_t>(w->caretColour[3]) << 24 |
                               static_cast<uint32_t>(w->caretColour[0]) << 16 |
                               static_cast<uint32_t>(w->caretColour[1]) << 8 | w->caretColour[2];
        place(w->caret, 0.0f, DM_USERNAME_NAME_X + DM_USERNAME_NAME_STEP * w->textPos,
              DM_USERNAME_NAME_Y + DM_USERNAME_CARET_DY, 1.0f, 1.0f, caret);
        if (cursorShown) {
            float x, y, width;
            dmUserNameCursorPlace(rowOf(w), colOf(w), &x, &y, &width);
            // The end pieces are moved apart by the width but keep their size; only the middle
            // piece is stretched, so the ends do not distort on wide command keys.
            place(w->cursor[0], 0.0f, x - DM_USERNAME_CURSOR_HALF * width, y);
            place(w->cursor[1], 0.0f, x, y, width, 1.0f);
            place(w->cursor[2], 0.0f, x + DM_USERNAME_CURSOR_HALF * width, y);
        }
    }
    if (w->showFlags & DM_USERNAME_WINDOW_SHOWN) {
        const float s = w->windowFrames / kOpenFrames;
        place(w->windowPanel, 0.0f, kWindowX, kWindowY, s, s);
        // The message and choices are not scaled, so they appear only when the panel has reached
        // full size.
        if (windowState == kWindowOpen) {
            place(w->windowMessage, 0.0f, kWindowX, kWindowY + kMessageDy);
            for (int i = 0; i < 2; ++i)
                place(w->windowChoices[i], i == w->windowChoice ? DM_USERNAME_TIME_LIT : 0,
                      kWindowX + (i == 0 ? -kChoiceDx : kChoiceDx), kWindowY + kChoiceDy);
        }
    }
    dmScreenFlush2D();
}

}  // namespace

// ---- the grid rules ----

int32_t dmUserNameKeyAt(int32_t row, int32_t col) { return row * 10 + col; }

// Grid keys lie on a 64 by 51 raster, so row 2, column 3 is at x 387, y 337. The command row takes
// its x from a table because several columns share one wide key.
void dmUserNameCursorPlace(int32_t row, int32_t col, float* x, float* y, float* widthScale) {
    if (row == DM_USERNAME_COMMAND_ROW && col >= 0 && col < 10) {
        *x = kCommandX[col];
        *y = kCommandY;
        *widthScale = col >= 7 ? kOkWidth : kCommandWidth;
        return;
    }
    *x = static_cast<float>(col * 64 + 195);
    *y = static_cast<float>(row * 51 + 235);
    *widthScale = 1.0f;
}

// Moves wrap at the edges, but gridStep goes to the name field before a vertical wrap, so from
// there only sideways moves wrap.
void dmUserNameMove(DM_USERNAME_WORK* w, uint32_t direction) {
    int32_t row = rowOf(w), col = colOf(w);
    if (direction & (DM_USERNAME_LEFT | DM_USERNAME_RIGHT)) {
        const bool right = (direction & DM_USERNAME_RIGHT) != 0;
        if (row == DM_USERNAME_COMMAND_ROW) {
            // Both tables are indexed by a command key's first column, so only entries 0, 2, 4 and
            // 7 are read. Right goes 0, 2, 4, 7 and back to 0; left goes the other way.
            constexpr int32_t kRight[10] = {2, 2, 4, 4, 7, 7, 7, 0, 0, 0};
            constexpr int32_t kLeft[10] = {7, 7, 0, 0, 2, 2, 2, 4, 4, 4};
            col = right ? kRight[commandOf(col)] : kLeft[commandOf(col)];
        } else {
            const int32_t count = row == 4 ? 9 : 10;
            // Adding count - 1 steps left without a negative remainder: on row 4, column 0 gives
            // (0 + 8) % 9 = 8.
            col = (col + (right ? 1 : count - 1)) % count;
        }
    } else if (direction & (DM_USERNAME_UP | DM_USERNAME_DOWN)) {
        const bool down = (direction & DM_USERNAME_DOWN) != 0;
        // Column 6 cycles through rows 0 to 4 only. Keeping it off the command row matters because
        // commandOf would take it for the OK key.
        if (col == 6) {
            row = (row + (down ? 1 : 4)) % 5;
        } else {
            row = (row + (down ? 1 : 5)) % 6;
            // Row 4 has no column 9, so the move passes over it to the command row going down or
            // to row 3 going up.
            if (col == 9 && row == 4)
                row = down ? DM_USERNAME_COMMAND_ROW : 3;
        }
    }
    setCursor(w, row, col);
}

void dmUserNameApplyKey(DM_USERNAME_WORK* w) {
    const int32_t key = dmUserNameKeyAt(rowOf(w), colOf(w));
    w->key = key;
    if (key >= 0 && key < DM_USERNAME_KEYS) {
        // Codes start at 1 because 0 ends the name. Key 10 gives 11, or 37 in lower case; keys
        // from 36 up start at 63, behind the lower-case codes 37 to 62.
        int32_t code = key + 1;
        if (key >= 36 || (isLetterKey(key) && w->lowerCase))
            code = key + 27;
        insertCode(w, static_cast<uint8_t>(code));
    } else if (key == DM_USERNAME_KEY_DELETE || key == DM_USERNAME_KEY_DELETE + 1) {
        deleteCode(w);
        light(w, 0);
    } else if (key == DM_USERNAME_KEY_CASE || key == DM_USERNAME_KEY_CASE + 1) {
        w->lowerCase ^= 1;
        light(w, 1);
    } else if (key == DM_USERNAME_KEY_SPACE || key == DM_USERNAME_KEY_SPACE + 1) {
        insertCode(w, DM_USERNAME_SPACE);
        light(w, 2);
    } else if (key >= DM_USERNAME_KEY_OK && key <= DM_USERNAME_KEY_OK + 2) {
        // A name that is empty or all spaces is not accepted: the flag is set only once some other
        // code is found, otherwise the OK key does nothing.
        for (int i = 0; i < DM_USERNAME_LENGTH && w->name[i] != 0; ++i) {
            if (w->name[i] != DM_USERNAME_SPACE) {
                w->flags |= DM_USERNAME_ACCEPTED;
                light(w, 3);
                break;
            }
        }
    }
}

// ---- the interface ----

DM_USERNAME_WORK* dmUserNameCreate() {
    GS_TASK_HEADER* header = gsTaskCreate("USERNAME_MAIN", kGroupIndex, taskMain, taskRelease, 0,
                                          kPauseLevel, kPriority, sizeof(DM_USERNAME_WORK));
    if (header == nullptr) {
        std::fprintf(stderr, "USERNAME_MAIN: no task; the name stays as it was\n");
        return nullptr;
    }
    ownCell = header;
    usernameTaskCell = &ownCell;
    usernameResult = 0;
    usernameWindowOpen = 0;
    windowState = kWindowNone;
    DM_USERNAME_WORK* w = workOf(header);
    std::memcpy(w->name, dmUserNameDefault, sizeof dmUserNameDefault);
    const int32_t length = nameLength(w);
    w->textPos = length < DM_USERNAME_LENGTH - 1 ? length : DM_USERNAME_LENGTH - 1;
    // cancel compares against this copy, so a name written into the work later without updating
    // the copy counts as an edit.
    std::memcpy(w->nameBackup, w->name, sizeof w->name);
    w->caretColour[0] = w->caretColour[1] = w->caretColour[2] = w->caretColour[3] = 255;
    w->hasPicture = 0;
    w->mainStep = buildStep;
    return w;
}

// Must come before the keyboard's first step, which creates its parts from these animations. With
// null the textures are zeroed and the keyboard runs without pictures.
void dmUserNameBuildTextures(GM_ACT_ARCHIVE* files) {
    archives = files;
    texturesLetGo = {};
    for (int i = 0; i < 2; ++i) {
        animations[i] = files != nullptr ? gmActMember(&files[i], 0, GM_ACT_ANIMATION) : nullptr;
        if (files != nullptr)
            gmActTexLoad(&textures[i], &files[i], 1);
        else
            std::memset(&textures[i], 0, sizeof textures[i]);
    }
}

int dmUserNameIsBuildDone() { return gmActTexAllReady(textures, 2); }

// Only notes the wish to release; the work is done by the calls to dmUserNameIsFlushDone, which
// must be repeated until it returns 1.
void dmUserNameFlushTextures() { dmScreenLetGoNote(&texturesLetGo); }

int dmUserNameIsFlushDone() {
    if (dmScreenLetGoIsDue(&texturesLetGo))
        gmActTexReleaseAll(textures, 2);
    // While the release is pending or a texture is not yet freed, the archive pointers stay set.
    // They are dropped only at the end, after which makePart returns null.
    if (texturesLetGo.pending || !gmActTexFreeAll(textures, 2))
        return 0;
    animations[0] = animations[1] = nullptr;
    archives = nullptr;
    return 1;
}

// Ends the keyboard without its closing animation. The result is not touched, so a kill while the
// window is asking after a cancel still reads -1.
void dmUserNameKill() {
    if (usernameTaskCell != nullptr && *usernameTaskCell != nullptr)
        gsTaskKill(*usernameTaskCell);
    if (usernameTaskCell != nullptr)
        *usernameTaskCell = nullptr;
    usernameTaskCell = nullptr;
    windowState = kWindowNone;
    usernameWindowOpen = 0;
}

int32_t dmUserNameResult() {
    // 0 means still running as well as no choice made, so a caller cannot see an early 1 or -1
    // during the accept and close phases.
    return usernameTaskCell != nullptr && *usernameTaskCell != nullptr ? 0 : usernameResult;
}

int32_t dmUserNameIsWindowOpen() { return usernameWindowOpen; }
