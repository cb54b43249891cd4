// The title's yes/no dialogs, its pad input (start watch, menu, dialog) and
// everything it draws: the opening, the blinking prompt, the menu frame, the
// items and cursor, and the dialog.
#include <bit>

#include "game/demo/dm_title.h"
#include "game/demo/dm_top.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/ur_fade.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_pad.h"

namespace {

// The frame boxes are queued under this key and dmTitleDraw passes the same key to the layer
// callback, so the two have to agree.
constexpr uint32_t kLayerKey = 10;
// Steps times step size must make 1.0 (8 * 0.125): dlgClose starts from the step count and relies
// on that being full size.
constexpr int kOpenSteps = 8;
constexpr float kOpenStep = 0.125f;
constexpr float kCentreX = 480.0f;
constexpr float kMenuY = 480.0f, kMenuW = 486.0f, kMenuH = 228.0f;
// One row less: the height lost equals DM_TITLE_ITEM_STEP and the shift down is half of it. Cursor
// rows 372 to 572 become 397 to 547, both centred on 472.
constexpr float kNoProgressShorter = 50.0f;
constexpr float kNoProgressDown = 25.0f;
constexpr float kCursorX = 264.0f;
constexpr float kDialogY = 360.0f, kDialogW = 380.0f, kDialogH = 180.0f;
constexpr float kMessageY = 336.0f, kAnswerY = 420.0f, kYesX = 392.0f, kNoX = 568.0f;

// Each kind's message part in the work's part array.
constexpr int32_t kMessagePart[5] = {14, 15, 16, 16, 16};
// Kinds 2-4: the yes bit.
constexpr uint32_t kYesBit[5] = {0, DM_TITLE_RESET_YES, DM_TITLE_DISCARD_YES,
                                 DM_TITLE_OVERWRITE_YES, DM_TITLE_QUIT_YES};

uint16_t menuBit(int16_t bit) { return static_cast<uint16_t>(bit); }

void dlgOpen(DM_TITLE_WORK* w);
void dlgAnswer(DM_TITLE_WORK* w);
void dlgClose(DM_TITLE_WORK* w);

void setDialogScale(DM_TITLE_WORK* w, float scale) { w->dlgScaleX = w->dlgScaleY = scale; }

// Grows the box by an eighth per run: runs 1 to 8 scale from 0.125 to 1.0, run 9 holds full size,
// and run 10 shows the texts and hands over to dlgAnswer.
void dlgOpen(DM_TITLE_WORK* w) {
    w->dlgOpenCount += 1.0f;
    if (w->dlgOpenCount > kOpenSteps + 1) {
        setDialogScale(w, 1.0f);
        w->drawWord |= DM_TITLE_DRAW_DLG_TEXT;
        // The pad is connected only now, so a press during the opening cannot answer the dialog.
        w->input = dmTitleDialogInput;
        w->dialog = dlgAnswer;
        return;
    }
    const float scale = w->dlgOpenCount * kOpenStep;
    setDialogScale(w, scale < 1.0f ? scale : 1.0f);
}

// The texts go before the box shrinks. DECIDE is cleared because the menu input uses the same
// flag; CANCEL stays set, since dlgClose reads it as the answer no.
void closeDialog(DM_TITLE_WORK* w) {
    w->drawWord &= ~DM_TITLE_DRAW_DLG_TEXT;
    w->dlgOpenCount = kOpenSteps;
    w->input = nullptr;
    w->titleFlags &= ~DM_TITLE_DECIDE;
    w->dialog = dlgClose;
}

void dlgAnswer(DM_TITLE_WORK* w) {
    // The input runs first, so a press is answered in the same run that reads it.
    if (w->input != nullptr)
        w->input(w);
    uint32_t& f = w->titleFlags;
    if (f & DM_TITLE_CANCEL) {
        gsSoundPlaySe(nullptr, "Cancel");
        closeDialog(w);
    } else if (f & DM_TITLE_DECIDE) {
        // Decide on no becomes CANCEL, which leaves dlgClose a single bit to test for both ways of
        // refusing.
        if (w->dlgChoice != 0)
            f |= DM_TITLE_CANCEL;
        gsSoundPlaySe(nullptr, "Ok");
        closeDialog(w);
    }
}

// Shrinks the box while the count falls from 8, then publishes the answer. Counts 8 to -1 take ten
// runs; the result flags change only in the tenth, when the count reaches -2.
void dlgClose(DM_TITLE_WORK* w) {
    setDialogScale(w, w->dlgOpenCount > 0.0f ? w->dlgOpenCount * kOpenStep : 0.0f);
    w->dlgOpenCount -= 1.0f;
    if (w->dlgOpenCount >= -1.0f)
        return;
    uint32_t& f = w->titleFlags;
    const int32_t kind = w->dlgKind;
    const bool no = (f & DM_TITLE_CANCEL) != 0;
    f &= ~DM_TITLE_CANCEL;
    // Without this the idle routine would find the same bit again and reopen the question.
    w->dlgPending &= ~(1u << kind);
    if (kind >= DM_TITLE_DLG_DISCARD) {
        f |= no ? DM_TITLE_DLG_NO : kYesBit[kind];
    } else if (no) {
        f |= DM_TITLE_RESET_NO;
    } else if (kind == DM_TITLE_DLG_RESET) {
        // A first yes sets no result flag. It only queues the second question, which
        // dmTitleDialogIdle opens on its next run; the reset counts as confirmed after a yes to
        // that one.
        w->dlgPending |= 1u << DM_TITLE_DLG_RESET_SURE;
    } else {
        f |= DM_TITLE_RESET_YES;
    }
    // The frame flag is dropped here and not in closeDialog, so that the shrinking box is still
    // drawn.
    f &= ~(DM_TITLE_DLG_FRAME | DM_TITLE_DLG_DONE);
    w->dialog = dmTitleDialogIdle;
}

// A part queued where it stands, at a time, evaluated without a step.
void queueAt(KY_ANIM2D_NODE* part, float x, float y, float time) {
    if (part == nullptr)
        return;
    KY_ANIM2D_COMPOSE* top = kyAnim2DComposePush();
    top->x = x;
    top->y = y;
    top->positionScaleX = top->positionScaleY = 1.0f;
    top->sizeScaleX = top->sizeScaleY = 1.0f;
    kyAnim2DSetTime(part, time);
    kyAnim2DAdvance(part, 0.0f);
    kyAnim2DQueueTree(part);
    kyAnim2DComposePop();
}

ZUS_TEXLIST* windowTextures(DM_TITLE_WORK* w) {
    return dmScreenArcTexList(&w->files[DM_TITLE_ARC_WIN]);
}

void drawPrompt(DM_TITLE_WORK* w) {
    // The blink counter stands still too while the prompt is held back.
    if (!(w->titleFlags & DM_TITLE_PROMPT_SHOWN) || !dmTopIsOpeningDone())
        return;
    kyAnim2DDrawPriority = 0x8400;
    if (w->titleFlags & DM_TITLE_PROMPT_VISIBLE) {
        kyAnim2DTexList = dmScreenArcTexList(&w->files[DM_TITLE_ARC_LANG]);
        queueAt(w->parts[DM_TITLE_PART_PROMPT], 0.0f, 0.0f, 1.0f);
    }
    // The interval is chosen from the new state: 40 draws shown, then 30 hidden. The switch comes
    // after the queueing, so it takes effect on the next draw.
    if (++w->blinkCount >= w->blinkInterval) {
        w->blinkCount = 0;
        w->titleFlags ^= DM_TITLE_PROMPT_VISIBLE;
        w->blinkInterval = (w->titleFlags & DM_TITLE_PROMPT_VISIBLE) ? 40 : 30;
    }
    dmScreenFlush2D();
}

void drawMenuFrame(DM_TITLE_WORK* w) {
    if (!(w->titleFlags & DM_TITLE_MENU_FRAME))
        return;
    if (w->menuScale < 0.9f && dmScreenNoPad())
        return;
    kyAnim2DDrawPriority = 0x8C00;
    // Only the height depends on progress: at full scale 228 with the continue row, 178 without
    // it.
    const float height = (kMenuH - (w->noProgress ? kNoProgressShorter : 0.0f)) * w->menuScale;
    kyAnim2DDrawFrameBox(kLayerKey, windowTextures(w), 0, kCentreX, kMenuY, kMenuW * w->menuScale,
                         height, 0.0f);
}

void drawItems(DM_TITLE_WORK* w) {
    if (!(w->titleFlags & DM_TITLE_ITEMS_SHOWN))
        return;
    kyAnim2DDrawPriority = 0x8400;
    const float down = w->noProgress ? kNoProgressDown : 0.0f;
    kyAnim2DTexList = dmScreenArcTexList(&w->files[DM_TITLE_ARC_TITLE]);
    queueAt(w->parts[DM_TITLE_PART_CURSOR], kCursorX, w->cursorY + down, 1.0f);
    // The cursor comes from the title archive and the items from the language archive, so the
    // texture list is switched between them.
    kyAnim2DTexList = dmScreenArcTexList(&w->files[DM_TITLE_ARC_LANG]);
    // Item parts stand at their places; without progress continue is left
    // out and the items after it move up.
    for (int c = 0; c < 5; ++c) {
        if (w->noProgress && c == DM_TITLE_CONTINUE)
            continue;
        // c numbers the items as the part table does, while sel counts visible rows. Without
        // progress, sel 1 matches c 2, the options.
        const int32_t shown = w->noProgress && c > DM_TITLE_CONTINUE ? c - 1 : c;
        const bool selected = shown == w->sel;
        // Combined with the shift down, new game moves by +25 and the items after the gap by 25 -
        // 50 = -25.
        const float up = w->noProgress && c >= DM_TITLE_OPTIONS ? DM_TITLE_ITEM_STEP : 0.0f;
        KY_ANIM2D_NODE* part = w->parts[DM_TITLE_PART_ITEMS + 2 * c + (selected ? 1 : 0)];
        queueAt(part, 0.0f, down - up, selected ? w->itemTimes[c] : 1.0f);
    }
    dmScreenFlush2D();
}

void drawDialog(DM_TITLE_WORK* w) {
    if (!(w->titleFlags & DM_TITLE_DLG_FRAME))
        return;
    kyAnim2DDrawPriority = 0x8C00;
    kyAnim2DDrawFrameBox(kLayerKey, windowTextures(w), 0, kCentreX, kDialogY,
                         kDialogW * w->dlgScaleX, kDialogH * w->dlgScaleY, 0.0f);
    // While the box opens or closes it is drawn alone.
    if (!(w->drawWord & DM_TITLE_DRAW_DLG_TEXT))
        return;
    // A kind out of range falls back to 0, which keeps the index inside kMessagePart.
    const int32_t kind = w->dlgKind >= 0 && w->dlgKind < 5 ? w->dlgKind : 0;
    kyAnim2DTexList = dmScreenArcTexList(&w->files[DM_TITLE_ARC_LANG]);
    queueAt(w->parts[kMessagePart[kind]], kCentreX, kMessageY, 1.0f);
    kyAnim2DTexList = dmScreenArcTexList(&w->files[DM_TITLE_ARC_MSG]);
    // The two answers differ only in animation time: the chosen one stands at 0, the other at 1.
    queueAt(w->parts[DM_TITLE_PART_YES], kYesX, kAnswerY, w->dlgChoice == 0 ? 0.0f : 1.0f);
    queueAt(w->parts[DM_TITLE_PART_NO], kNoX, kAnswerY, w->dlgChoice == 1 ? 0.0f : 1.0f);
    dmScreenFlush2D();
}

}  // namespace

// Opens the lowest pending kind; with bits 1 and 3 set, kind 1 comes first and kind 3 waits for
// the next idle run. The zero test must come first, as countr_zero(0) would give 32.
void dmTitleDialogIdle(DM_TITLE_WORK* w) {
    if (w->dlgPending == 0)
        return;
    w->dlgKind = std::countr_zero(w->dlgPending);
    w->dlgOpenCount = 0.0f;
    setDialogScale(w, 0.0f);
    // The choice starts on no, so pressing decide straight away never confirms a loss.
    w->dlgChoice = 1;
    gsSoundPlaySe(nullptr, "Window");
    w->titleFlags |= DM_TITLE_DLG_FRAME;
    w->dialog = dlgOpen;
}

// Detaches the input so the menu stops reading the pad. closeDialog leaves it null as well, so the
// menu input has to be set again after the answer.
void dmTitleAskDialog(DM_TITLE_WORK* w, int32_t kind) {
    w->input = nullptr;
    w->dlgPending |= 1u << kind;
}

// Looks at each pad, since the current one is not settled yet. The lowest index with start pressed
// becomes gsCurrentPad.
void dmTitleStartWatch(DM_TITLE_WORK* w) {
    for (int i = 0; i < KY_PAD_COUNT; ++i) {
        if (kyPad[i].pressed & KY_PAD_START) {
            gsCurrentPad = i;
            w->titleFlags |= DM_TITLE_START_PRESSED;
            return;
        }
    }
}

// Raises at most one flag per call, with cancel ahead of decide and decide ahead of movement.
void dmTitleMenuInput(DM_TITLE_WORK* w) {
    if (dmScreenNoPad())
        return;
    const uint16_t pressed = gsPadGetPressed();
    const uint16_t fresh = gsPadGetPressedAny();
    const uint16_t repeat = gsPadGetRepeat();
    const uint16_t up = menuBit(gsMenuButtons.up), down = menuBit(gsMenuButtons.down);
    if (pressed & menuBit(gsMenuButtons.cancel))
        w->titleFlags |= DM_TITLE_CANCEL;
    else if (pressed & menuBit(gsMenuButtons.decide))
        w->titleFlags |= DM_TITLE_DECIDE;
    else if (repeat & up) {
        if ((fresh & up) || w->sel != 0)
            w->titleFlags |= DM_TITLE_MOVE_UP;
    } else if (repeat & down) {
        // A held direction stops at the end of the list, and only a new press goes past it. With
        // four items, holding down rests on row 3; pressing again there still raises MOVE_DOWN.
        if ((fresh & down) || w->sel != w->itemCount - 1)
            w->titleFlags |= DM_TITLE_MOVE_DOWN;
    }
}

void dmTitleDialogInput(DM_TITLE_WORK* w) {
    if (dmScreenNoPad())
        return;
    const uint16_t pressed = gsPadGetPressed();
    const uint16_t repeat = gsPadGetRepeat();
    if (pressed & menuBit(gsMenuButtons.cancel)) {
        w->titleFlags |= DM_TITLE_CANCEL;
    } else if (pressed & menuBit(gsMenuButtons.decide)) {
        w->titleFlags |= DM_TITLE_DECIDE;
    } else if (repeat & menuBit(gsMenuButtons.left)) {
        // The choice does not wrap, and the sound plays only when it changes.
        if (w->dlgChoice != 0) {
            w->dlgChoice = 0;
            gsSoundPlaySe(nullptr, "Cursol");
        }
    } else if (repeat & menuBit(gsMenuButtons.right)) {
        if (w->dlgChoice != 1) {
            w->dlgChoice = 1;
            gsSoundPlaySe(nullptr, "Cursol");
        }
    }
}

void dmTitleStepCursor(DM_TITLE_WORK* w) {
    if (!(w->titleFlags & DM_TITLE_CURSOR_MOVING))
        return;
    // The step is an eighth of the whole way, not of the rest, so the speed is constant: 372 to
    // 422 moves 6.25 a frame and arrives in eight.
    const float step = (w->cursorTarget - w->cursorStart) * 0.125f;
    w->cursorY += step;
    // The end test depends on the direction, and the snap to the target keeps rounding errors from
    // adding up.
    if ((step >= 0.0f && w->cursorY >= w->cursorTarget) ||
        (step < 0.0f && w->cursorY <= w->cursorTarget)) {
        w->cursorY = w->cursorTarget;
        w->titleFlags &= ~DM_TITLE_CURSOR_MOVING;
    }
}

void dmTitleDraw(DM_TITLE_WORK* w) {
    kyAnim2DDrawPriority = 0x8000;
    // dmTopDrawOpening does not choose a texture list itself, so it must be set before the call.
    kyAnim2DTexList = dmScreenArcTexList(&dmTop.files.opening);
    dmTopDrawOpening();
    dmScreenFlush2D();
    drawPrompt(w);
    drawMenuFrame(w);
    drawItems(w);
    drawDialog(w);
    kyDrawPushCallbackData(urDrawLayerSorted, 0x8000, kLayerKey);
}
