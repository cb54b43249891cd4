// The stage select's display: its seven files, the 99 parts, the slides of
// the zone panels and the entries, the frame's timers and what each frame
// draws (the frame's elements, the panels and entries, the windows, then
// the band and the background strips).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/demo/dm_stage_select.h"
#include "game/demo/dm_tween.h"
#include "game/system/core/dm_disp.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_save.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_config.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawtask.h"

namespace {

// Equal to the priority the window's box is queued at; the window's contents go out at the higher
// kWindowPriority.
constexpr uint16_t kFramePriority = 0x3000;
constexpr uint16_t kWindowPriority = 0x4000;

constexpr float kSlideStep = 5.625f;  // h and l, 0-90 in 16 frames
constexpr float kSlideMax = 90.0f;
constexpr int32_t kSlideFrames = 16;
constexpr float kStripStep = 3.0f;
constexpr float kStripWrap = 1120.0f;
constexpr float kStripScale = 1.2f;
constexpr int32_t kArrowFlashEnd = 12;
constexpr int32_t kBlinkEnd = 360;
constexpr int32_t kModeLabelEnd = 60;
constexpr int32_t kCursorFrames = 8;
constexpr int32_t kScrollFrames = 12;
constexpr int32_t kCaptionSteps = 10;  // v in tenths
constexpr float kWindowX = 480.0f, kWindowY = 360.0f;
constexpr float kWindowWidth = 380.0f, kWindowHeight = 180.0f;
constexpr float kSpecialBandTop = 160.0f, kSpecialBandBottom = 424.0f;
constexpr float kSpecialFadeDistance = 176.0f;
// The window contents' offset by language.
constexpr float kLanguageOffset[6] = {-39.0f, -53.0f, -69.0f, -77.0f, -70.0f, -55.0f};
// Where the leave slide puts the other panels.
constexpr float kPanelsOut[DM_STGSLCT_PAGES][2] = {{-416, 100}, {-416, 380}, {1120, 120},
                                                   {1120, 380}, {360, -280}, {360, 780}};

// A missing config counts as a keyboard, so the glyphs still resolve before any settings exist.
bool padDevice() { return kyConfig != nullptr && kyConfig->input == 1; }

int panelEntry(int32_t panel) {
    return panel == 5 ? DM_STGSLCT_P_PANEL_SPECIAL : DM_STGSLCT_P_PANEL + panel;
}

// 255 x (1 - value / 45), rounded, within 0-255.
uint32_t fadeAlpha(float value) {
    // 0 gives 255, 22.5 gives 128, and 45 or more gives 0. Since h and l run to 90 in steps of
    // 5.625, whatever fades by them is gone after 8 of the 16 slide frames and stays gone for the
    // rest.
    const float a = std::round((1.0f - value / 45.0f) * 255.0f);
    return static_cast<uint32_t>(std::clamp(a, 0.0f, 255.0f));
}

// Evaluates an entry's part at a pattern, moved by (dx, dy) with the alpha
// and size scale, and queues it.
void place(DM_STGSLCT_WORK* w, int entry, float pattern, float dx = 0.0f, float dy = 0.0f,
           uint32_t alpha = 255, float size = 1.0f) {
    // A part that was not created is skipped before anything is pushed, so the compose stack stays
    // balanced on this path too.
    KY_ANIM2D_NODE* n = w->parts[entry];
    if (n == nullptr)
        return;
    // The texture list is a global, so it is set again for each part. It has to come from the same
    // file the part was created from, which is why both places go through dmStgSlctPartFile.
    kyAnim2DTexList = dmScreenArcTexList(&w->files[dmStgSlctPartFile(entry)]);
    kyAnim2DSetTime(n, pattern);
    kyAnim2DQueueTree(n);
    KY_ANIM2D_COMPOSE* top = kyAnim2DComposePush();
    // The offsets add to and the scale multiplies what the pushed level already holds, so an outer
    // transform would still apply. The pop below must match the push, or the move would leak into
    // the next part.
    top->x += dx;
    top->y += dy;
    top->sizeScaleX *= size;
    top->sizeScaleY *= size;
    // The low byte is the alpha. The colour bytes stay at FF, so the multiply changes only the
    // opacity.
    kyAnim2DComposeMulColor(0xFFFFFF00u | (alpha & 0xFF));
    kyAnim2DAdvance(n, 0.0f);
    kyAnim2DComposePop();
}

// The pad's glyph of a pair, or the keyboard's.
void glyph(DM_STGSLCT_WORK* w, int pair, float pattern, float dx = 0.0f, float dy = 0.0f) {
    // The parts come in neighbouring pairs, the pad's first and the keyboard's straight after it,
    // so pair must be the index of the pad's one.
    place(w, pair + (padDevice() ? 0 : 1), pattern, dx, dy);
}

// Everything placed since the last flush goes out at this priority, so each drawing function must
// end its own batch before another one starts with a different priority.
void flush(uint16_t priority) {
    kyAnim2DDrawPriority = priority;
    dmScreenFlush2D();
}

// ---- timers ----

void advanceTimers(DM_STGSLCT_WORK* w) {
    // The two strips start one wrap apart and both move left by 3 a frame. A strip that went past
    // the left limit, say to -1122, goes on from 1117 the next frame, which keeps the pair about
    // 1120 apart.
    for (float& x : w->stripX) {
        if (x < -kStripWrap)
            x = kStripWrap;
        x -= kStripStep;
    }
    for (int32_t& f : w->arrowFlash)
        f = std::min(f + 1, kArrowFlashEnd);
    // Counts 0 to 360 inclusive, so a full cycle lasts 361 frames.
    w->blink = w->blink >= kBlinkEnd ? 0 : w->blink + 1;
    w->modeLabelTime = std::min(w->modeLabelTime + 1, kModeLabelEnd);
    // The fade climbs while the caption shown is not the page's, the zone is swapped at 10, and
    // from the next frame it falls back to 0. A page change from rest thus takes ten frames out
    // and ten in. Returning to the old page before the swap just lets the fade fall again. The
    // clamp comes last because the count may reach -1 or 11 here.
    if (w->captionZone == w->page)
        --w->captionFade;
    else
        ++w->captionFade;
    if (w->captionFade >= kCaptionSteps)
        w->captionZone = w->page;
    w->captionFade = std::clamp(w->captionFade, 0, kCaptionSteps);
    // Worked out from the two end points each time, so the eighth frame lands exactly on
    // cursorToY. A count already at kCursorFrames means the cursor is at rest.
    if (w->cursorFrames < kCursorFrames) {
        ++w->cursorFrames;
        w->cursorY = w->cursorFromY + (w->cursorToY - w->cursorFromY) *
                                          static_cast<float>(w->cursorFrames) / kCursorFrames;
    }
    // Adds a twelfth of the distance each frame, so rounding can build up. The last frame
    // therefore sets the target itself.
    if (w->scrollFrames < kScrollFrames) {
        ++w->scrollFrames;
        w->scrollY += (w->scrollToY - w->scrollFromY) / kScrollFrames;
        if (w->scrollFrames == kScrollFrames)
            w->scrollY = w->scrollToY;
    }
}

// ---- the entries ----

float entryY(const DM_STGSLCT_WORK* w, int32_t page, int32_t j) {
    // Only the special page scrolls; its first row sits at scrollY and the others follow at the
    // row pitch. The other pages have fixed rows.
    if (page == DM_STGSLCT_SPECIAL_PAGE)
        return w->scrollY + DM_STGSLCT_ROW_PITCH * static_cast<float>(j);
    return dmStgSlctRowY(page, j);
}

// Draws one entry at x. The alpha comes from its position alone, so entries fade as they slide
// without a timer of their own, and one that is fully transparent costs nothing.
void drawEntry(DM_STGSLCT_WORK* w, int32_t page, int32_t j, float x) {
    const float y = entryY(w, page, j);
    const int32_t alpha = dmStgSlctEntryAlpha(x, y, page == DM_STGSLCT_SPECIAL_PAGE);
    if (alpha <= 0)
        return;
    const int32_t item = dmStgSlctPageFirst(page) + j;
    DM_STGSLCT_ENTRY_LOOK look;
    // The page is tested as well as the item, so nothing on the page that is sliding out is drawn
    // as selected.
    dmStgSlctEntryLook(w, item, item == w->item && page == w->page, &look);
    const auto a = static_cast<uint32_t>(alpha);
    for (int k = 0; k < 3; ++k)
        place(w, DM_STGSLCT_P_STATE + k, static_cast<float>(look.state), x, y, a);
    place(w, DM_STGSLCT_P_LABEL, static_cast<float>(look.label), x, y, a);
    // A negative digit is a blank place, such as a suppressed leading zero, and is left out.
    for (int k = 0; k < 9; ++k)
        if (look.digits[k] >= 0)
            place(w, DM_STGSLCT_P_DIGIT + k, static_cast<float>(look.digits[k]), x, y, a);
    place(w, DM_STGSLCT_P_NUMBER, static_cast<float>(look.number), x, y, a);
    place(w, DM_STGSLCT_P_NUMBER_2, static_cast<float>(look.number), x, y, a);
    if (look.mark >= 0)
        place(w, DM_STGSLCT_P_MARK, 0.0f, x, y, a);
    if (look.extras >= 0)
        for (int k = 0; k < 3; ++k)
            place(w, DM_STGSLCT_P_EXTRA + k, 0.0f, x, y, a);
    // The same parts serve every entry: each entry is recorded by itself.
    flush(kFramePriority);
}

void drawEntries(DM_STGSLCT_WORK* w) {
    for (int32_t j = 0; j < dmStgSlctPageLength(w->page); ++j)
        drawEntry(w, w->page, j, w->entryX[j]);
    // The old page is drawn only during a page change; dmStgSlctPageChangeStep clears the flag
    // when it ends. The range test guards the page lookups against a prevPage that names no page.
    if (w->prevPage != w->page && w->prevPage >= 0 && w->prevPage < DM_STGSLCT_PAGES &&
        (w->flags & DM_STGSLCT_PAGE_CHANGED))
        for (int32_t j = 0; j < dmStgSlctPageLength(w->prevPage); ++j)
            drawEntry(w, w->prevPage, j, w->oldEntryX[j]);
}

// ---- the frame ----

void drawFrameElements(DM_STGSLCT_WORK* w) {
    const bool list = w->mode == DM_STGSLCT_LIST_MODE;
    place(w, DM_STGSLCT_P_PLATE, 0.0f);
    place(w, DM_STGSLCT_P_PLATE + 1, 0.0f);
    int32_t lives[3];
    // Shows one less than the stored count, held within 0-999. The digits come lowest first, so
    // they are read backwards: a count of 13 splits 12 into 2, 1, 0 and draws 0, 1, 2, leading
    // zero included.
    dmSplitDigits(std::clamp(w->progress.lives - 1, 0, 999), lives, 3);
    for (int k = 0; k < 3; ++k)
        place(w, DM_STGSLCT_P_LIVES + k, static_cast<float>(lives[2 - k]),
              dmStgSlctLivesPosition[k][0], dmStgSlctLivesPosition[k][1]);
    // The header, moved down by h and gone in list mode.
    const uint32_t headerAlpha = fadeAlpha(w->h);
    place(w, DM_STGSLCT_P_HEADER, 0.0f, 0.0f, w->h, headerAlpha);
    for (int j = 0; j < DM_STGSLCT_SPECIALS; ++j)
        if (w->progress.specialBits & (1u << j))
            place(w, DM_STGSLCT_P_GEM + j, 0.0f, 0.0f, w->h, headerAlpha);
    const float listTitle = static_cast<float>(w->listTitle);
    place(w, w->playMode ? DM_STGSLCT_P_TITLE_TIME : DM_STGSLCT_P_TITLE_NORMAL, listTitle);
    place(w, DM_STGSLCT_P_TITLE, listTitle);
    // The mode labels, shown only while the list is in.
    const uint32_t labelAlpha = fadeAlpha(w->l);
    const float labelTime = static_cast<float>(w->modeLabelTime);
    // The labels of the two play modes alternate, so adding 2 gives the second label of the same
    // mode.
    const int first = w->playMode ? DM_STGSLCT_P_LABEL_TIME : DM_STGSLCT_P_LABEL_TIME + 1;
    place(w, first, labelTime, 0.0f, w->l, labelAlpha);
    place(w, first + 2, labelTime, 0.0f, w->l, labelAlpha);
    if (list)
        for (int k = 0; k < 3; ++k)
            place(w, DM_STGSLCT_P_LIST_LABEL + (w->playMode ? 3 : 0) + k, labelTime, 0.0f, w->l,
                  labelAlpha);
    // The zone caption: out lifting by up to 10, then the new one in.
    const float v = static_cast<float>(w->captionFade) / kCaptionSteps;
    place(w, w->captionZone == 5 ? DM_STGSLCT_P_CAPTION_SPECIAL : DM_STGSLCT_P_CAPTION,
          static_cast<float>(w->captionZone), 0.0f, -10.0f * v, fadeAlpha(45.0f * v));
    place(w, DM_STGSLCT_P_CAPTION_BAR, 6.0f * (1.0f - v));
    // The button glyphs.
    if (w->winScale == 0.0f) {
        glyph(w, DM_STGSLCT_P_DECIDE, 1.0f);
        place(w, DM_STGSLCT_P_BUTTON_CAPTION, 0.0f);
    }
    // 5 is the settled value of the title count. The entries' slide in counts up to it and the
    // slide out counts on from it, so these glyphs show only between the two.
    if (w->listTitle == 5) {
        glyph(w, DM_STGSLCT_P_DECIDE + 2, 0.0f);
        glyph(w, DM_STGSLCT_P_DECIDE + 4, 0.0f);
    }
    if (list) {
        glyph(w, DM_STGSLCT_P_LB, static_cast<float>(w->arrowFlash[0]));
        glyph(w, DM_STGSLCT_P_RB, static_cast<float>(w->arrowFlash[1]));
        // The page tabs: one a page open, shifted to stay centred.
        const int n = 4 + (w->finalOpen ? 1 : 0) + (w->specialOpen ? 1 : 0);
        const float shift = n == 4 ? 64.0f : n == 5 ? 24.0f : 0.0f;
        for (int t = 0; t < n; ++t) {
            // With the special page open but not the final one, the fifth tab stands for the
            // special page instead of page 4. Without this it would never light up there.
            const int32_t page =
                t == 4 && w->specialOpen && !w->finalOpen ? DM_STGSLCT_SPECIAL_PAGE : t;
            place(w, DM_STGSLCT_P_TAB + t, page == w->page ? 0.0f : 1.0f, shift);
        }
    }
    // The zone panels where the slides put them.
    for (int32_t p = 0; p < DM_STGSLCT_PAGES; ++p)
        place(w, panelEntry(p), 0.0f, w->panelX[p], w->panelY[p]);
    // The exact comparison works because the slide clamps l to 0.0f. The cursor therefore waits
    // until the list has fully arrived.
    if (list && w->l == 0.0f)
        place(w, DM_STGSLCT_P_CURSOR, 0.0f, DM_STGSLCT_ENTRY_X, w->cursorY);
    flush(kFramePriority);
}

// Draws the box at its current scale, and the contents only once it is open at full size. Both
// early returns come before any part is placed, so they leave nothing waiting to be flushed.
void drawWindow(DM_STGSLCT_WORK* w) {
    if (w->winScale <= 0.0f)
        return;
    const float s = w->winScale;
    // The callback is handed only the box's address, so the box lives in memory from the draw
    // allocator and not on the stack. If the allocation fails the frame is skipped, but the
    // contents can still be drawn.
    if (auto* box = static_cast<KY_ANIM2D_FRAME_BOX*>(kyDrawAlloc(sizeof(KY_ANIM2D_FRAME_BOX)))) {
        *box = KY_ANIM2D_FRAME_BOX{0,
                                   dmScreenArcTexList(&w->files[DM_STGSLCT_FILE_WIN]),
                                   0,
                                   kWindowX,
                                   kWindowY,
                                   kWindowWidth * s,
                                   kWindowHeight * s};
        kyDrawPushCallbackData(kyAnim2DFrameBoxCallback, kFramePriority,
                               reinterpret_cast<uintptr_t>(box));
    }
    if (w->winScale < 1.0f || w->winState != DM_STGSLCT_WIN_OPEN)
        return;
    const float d = kLanguageOffset[dmScreenLanguage()];
    if (w->winKind == DM_STGSLCT_WINDOW_CONFIRM) {
        if (padDevice())
            place(w, DM_STGSLCT_P_WINDOW_DECIDE, 1.0f, 665.0f + d, 265.0f);
        else
            place(w, DM_STGSLCT_P_WINDOW_DECIDE + 1, 1.0f, 662.0f + d, 264.0f);
        place(w, DM_STGSLCT_P_CONFIRM_TEXT, w->page == DM_STGSLCT_SPECIAL_PAGE ? 1.0f : 0.0f,
              480.0f, 344.0f);
        place(w, DM_STGSLCT_P_CONFIRM, 0.0f, 682.0f, 264.0f);
        // Pattern 0 is the chosen answer and pattern 1 the other: with winChoice 0, yes gets 0 and
        // no gets 1.
        place(w, DM_STGSLCT_P_YES, w->winChoice == 0 ? 0.0f : 1.0f, 392.0f, 420.0f);
        place(w, DM_STGSLCT_P_NO, w->winChoice == 1 ? 0.0f : 1.0f, 568.0f, 420.0f);
    } else {
        const int32_t k = w->winKind;
        place(w, DM_STGSLCT_P_CLOSE, 0.0f, kWindowX,
              k == DM_STGSLCT_WINDOW_NOTICE ? 436.0f : 420.0f);
        if (k == DM_STGSLCT_WINDOW_NOTICE) {
            if (padDevice())
                place(w, DM_STGSLCT_P_NOTICE_PAD, 0.0f, kWindowX, kWindowY);
            else
                place(w, DM_STGSLCT_P_NOTICE_KEYS, 0.0f, kWindowX, 344.0f);
        } else {
            // Kinds up to 7 use the pattern one below their number, so kind 3 shows pattern 2. All
            // higher kinds share pattern 7.
            place(w, DM_STGSLCT_P_MESSAGE, k <= 7 ? static_cast<float>(k - 1) : 7.0f, kWindowX,
                  kWindowY);
        }
    }
    flush(kWindowPriority);
}

// The band and the background strips, the frame's second batch.
void drawBackground(DM_STGSLCT_WORK* w) {
    for (int k = 0; k < 3; ++k)
        place(w, DM_STGSLCT_P_BAND + k, 0.0f);
    const float time = w->mode == DM_STGSLCT_MAP_MODE       ? 0.0f
                       : w->page == DM_STGSLCT_SPECIAL_PAGE ? 2.0f
                                                            : 1.0f;
    for (int k = 0; k < 2; ++k)
        place(w, DM_STGSLCT_P_STRIP + k, time, w->stripX[k], 0.0f, 255, kStripScale);
    flush(kFramePriority);
}

void setEntries(DM_STGSLCT_WORK* w, float x) {
    for (float& e : w->entryX)
        e = x;
}

// Writes only as many positions as the page has entries; the rest of the array keeps its values,
// which is why the finished slides call setEntries for all of them.
void staggerEntries(float* xs, int32_t page, float from, float to, int32_t frames) {
    const int32_t n = dmStgSlctPageLength(page);
    for (int32_t j = 0; j < n; ++j)
        xs[j] = dmStgSlctStaggered(from, to, frames, j, n);
}

}  // namespace

const char* const dmStgSlctLangFiles[6] = {
    "DEMO/STGSLCT/D_STGSLCT_JP.KYB", "DEMO/STGSLCT/D_STGSLCT_US.KYB",
    "DEMO/STGSLCT/D_STGSLCT_FR.KYB", "DEMO/STGSLCT/D_STGSLCT_IT.KYB",
    "DEMO/STGSLCT/D_STGSLCT_GE.KYB", "DEMO/STGSLCT/D_STGSLCT_SP.KYB",
};

const char* dmStgSlctFilePath(int file, int32_t lang) {
    return dmScreenFilePath(file, lang, "DEMO/STGSLCT/D_STGSLCT.KYB", dmStgSlctLangFiles);
}

// The files must be loaded first, as each part is built from the archive that its index maps to.
void dmStgSlctCreateParts(DM_STGSLCT_WORK* work) {
    for (int k = 0; k < DM_STGSLCT_PART_COUNT; ++k)
        work->parts[k] = dmScreenArcCreatePart(&work->files[dmStgSlctPartFile(k)],
                                               dmStgSlctPartNumbers[k], 0.0f);
}

void dmStgSlctFreeParts(DM_STGSLCT_WORK* work) {
    for (KY_ANIM2D_NODE*& part : work->parts)
        dmScreenPartFree(&part);
}

// Covers the title, swaps it while hidden, then uncovers it. In steps of 20 the cover needs 13
// calls to reach 255 and 13 more to return to 0, where the flag drops. If the page changes again
// while uncovering, the cover climbs from where it stands.
void dmStgSlctPageTitleFade(DM_STGSLCT_WORK* w) {
    if (w->page != w->titlePage) {
        w->flags |= DM_STGSLCT_TITLE_FADING;
        w->titleCover = std::min(w->titleCover + 20, 255);
        if (w->titleCover == 255)
            w->titlePage = w->page;
    } else if (w->titleCover > 0) {
        w->titleCover = std::max(w->titleCover - 20, 0);
        if (w->titleCover == 0)
            w->flags &= ~DM_STGSLCT_TITLE_FADING;
    }
}

// Call this once a frame: the timers advance here, so a second call would double the speed of the
// strips, the captions, the cursor and the scroll. The slides are stepped separately by their own
// functions.
void dmStgSlctDraw(DM_STGSLCT_WORK* work) {
    advanceTimers(work);
    drawFrameElements(work);
    drawEntries(work);
    drawWindow(work);
    drawBackground(work);
}

// ---- layout and slides ----

float dmStgSlctRowY(int32_t page, int32_t row) {
    if (page == DM_STGSLCT_FINAL_PAGE)
        return DM_STGSLCT_FINAL_Y;
    return DM_STGSLCT_ROW_Y + DM_STGSLCT_ROW_PITCH * static_cast<float>(row);
}

int32_t dmStgSlctEntryAlpha(float x, float y, int specialPage) {
    // An entry is opaque at its resting x and gone 195 away. At 97.5 away m is 0.25, which gives
    // 0.75 x 512 - 256 = 128.
    const float m = std::fabs(x - DM_STGSLCT_ENTRY_X) / 390.0f;
    float alpha = std::clamp((1.0f - m) * 512.0f - 256.0f, 0.0f, 255.0f);
    if (specialPage) {
        // Rows between 160 and 424 keep their alpha. Outside, the tween's input falls from 1 at
        // the edge to 0 at 176 beyond it, so at y -16 or 600. The result multiplies the sideways
        // fade, so both apply at once.
        const float d = y < kSpecialBandTop      ? kSpecialBandTop - y
                        : y > kSpecialBandBottom ? y - kSpecialBandBottom
                                                 : 0.0f;
        if (d > 0.0f) {
            dmTween tween;
            tween.Add(dmTweenClamp());
            tween.Add(dmTweenPower(-1.8f));
            alpha *= dmTweenEvaluate(&tween, 0.0f, 1.0f, 1.0f - d / kSpecialFadeDistance);
        }
    }
    return static_cast<int32_t>(alpha);
}

float dmStgSlctStaggered(float from, float to, int32_t frames, int32_t j, int32_t n) {
    // Each entry starts one frame after the one before it and travels for 17 - n frames, so the
    // last arrives at frame 16 whatever n is. With n 3, entry 1 at frame 8 has t = 7 / 14 = 0.5.
    // The clamp holds entries at from before their start and at to after their end. n must stay
    // below 17 or the divisor is no longer positive.
    const float t = static_cast<float>(frames - j) / static_cast<float>(kSlideFrames - (n - 1));
    dmTween tween;
    tween.Add(dmTweenClamp());
    return dmTweenEvaluate(&tween, from, to, t);
}

// Puts everything at rest for the current mode, with no slide. The mode, page, row, scroll and the
// two open flags must be set before the call.
void dmStgSlctLayout(DM_STGSLCT_WORK* w) {
    const bool list = w->mode == DM_STGSLCT_LIST_MODE;
    for (int32_t p = 0; p < DM_STGSLCT_PAGES; ++p) {
        if (list)
            dmStgSlctPanelListPosition(p, w->finalOpen, w->specialOpen, &w->panelX[p],
                                       &w->panelY[p]);
        else
            dmStgSlctPanelMapPosition(p, w->finalOpen, w->specialOpen, &w->panelX[p],
                                      &w->panelY[p]);
    }
    if (list) {
        // The chosen page's panel waits beside the entries.
        float x;
        // Only the y of the map position is wanted; x is thrown away because the panel stands at
        // DM_STGSLCT_PANEL_OUT_X.
        dmStgSlctPanelMapPosition(w->page, w->finalOpen, w->specialOpen, &x, &w->panelY[w->page]);
        w->panelX[w->page] = DM_STGSLCT_PANEL_OUT_X;
    }
    w->h = list ? kSlideMax : 0.0f;
    w->l = list ? 0.0f : kSlideMax;
    w->listTitle = list ? 5 : 0;
    setEntries(w, list ? DM_STGSLCT_ENTRY_X : DM_STGSLCT_ENTRY_RIGHT);
    w->cursorY = w->cursorToY = dmStgSlctRowY(w->page, w->row);
    // Setting the frame counts to their ends tells advanceTimers that nothing is moving; a smaller
    // count would start a glide from stale values.
    w->cursorFrames = kCursorFrames;
    w->scrollY = w->scrollToY = dmStgSlctScrollOffset[std::clamp(w->scroll, 0, 3)];
    w->scrollFrames = kScrollFrames;
    w->arrowFlash[0] = w->arrowFlash[1] = kArrowFlashEnd;
    w->blink = 0;
    w->modeLabelTime = 1;
    // Starts with the caption fully out. If the page is not 0, the first timer update swaps the
    // zone at once, so the right caption fades in without the wrong one showing.
    w->captionZone = 0;
    w->captionFade = kCaptionSteps;
    w->titlePage = w->page;
    w->titleCover = 0;
    w->stripX[0] = 0.0f;
    w->stripX[1] = kStripWrap;
}

// Marks every panel but the chosen page's as moving, one bit a page: with page 2 chosen, bit 2
// stays clear. The chosen panel is left for dmStgSlctEntriesInStep to move.
void dmStgSlctPanelsLeaveBegin(DM_STGSLCT_WORK* w) {
    w->panelMoving = 0;
    for (int32_t p = 0; p < DM_STGSLCT_PAGES; ++p) {
        w->panelFromX[p] = w->panelX[p];
        w->panelFromY[p] = w->panelY[p];
        if (p != w->page)
            w->panelMoving |= 1 << p;
    }
    w->slideFrames = 0;
}

// Call once a frame after dmStgSlctPanelsLeaveBegin until it returns 1. The other panels move from
// the map layout towards the list layout while the header fades out.
int dmStgSlctPanelsLeaveStep(DM_STGSLCT_WORK* w) {
    ++w->slideFrames;
    for (int32_t p = 0; p < DM_STGSLCT_PAGES; ++p) {
        if (!(w->panelMoving & (1 << p)))
            continue;
        float x, y, mx, my;
        dmStgSlctPanelListPosition(p, w->finalOpen, w->specialOpen, &x, &y);
        dmStgSlctPanelMapPosition(p, w->finalOpen, w->specialOpen, &mx, &my);
        // Each step adds a sixteenth of the whole distance, so the panels must start from their
        // map positions. The frame limit stops them overshooting if h needs longer to reach its
        // end.
        if (w->slideFrames <= kSlideFrames) {
            w->panelX[p] += (x - mx) / kSlideFrames;
            w->panelY[p] += (y - my) / kSlideFrames;
        }
    }
    w->h = std::min(w->h + kSlideStep, kSlideMax);
    if (w->slideFrames < kSlideFrames || w->h < kSlideMax)
        return 0;
    for (int32_t p = 0; p < DM_STGSLCT_PAGES; ++p) {
        if (w->panelMoving & (1 << p)) {
            w->panelX[p] = kPanelsOut[p][0];
            w->panelY[p] = kPanelsOut[p][1];
        }
    }
    w->panelMoving = 0;
    // Parks the entries on the right and settles the cursor and scroll for the chosen row before
    // the list shows. The frame count goes back to 0 because the entries' slide in has no begin
    // function of its own.
    setEntries(w, DM_STGSLCT_ENTRY_RIGHT);
    w->scrollY = w->scrollToY = dmStgSlctScrollOffset[std::clamp(w->scroll, 0, 3)];
    w->scrollFrames = kScrollFrames;
    w->cursorY = w->cursorToY = dmStgSlctRowY(w->page, w->row);
    w->cursorFrames = kCursorFrames;
    w->listTitle = 0;
    w->slideFrames = 0;
    return 1;
}

// Brings the list in: l falls to 0, the title counts up to 5, the chosen panel moves aside and the
// entries arrive one after another.
int dmStgSlctEntriesInStep(DM_STGSLCT_WORK* w) {
    ++w->slideFrames;
    w->l = std::max(w->l - kSlideStep, 0.0f);
    w->listTitle = std::min(w->listTitle + 1, 5);
    float mapX, mapY;
    dmStgSlctPanelMapPosition(w->page, w->finalOpen, w->specialOpen, &mapX, &mapY);
    w->panelX[w->page] -= (mapX - DM_STGSLCT_PANEL_OUT_X) / kSlideFrames;
    staggerEntries(w->entryX, w->page, DM_STGSLCT_ENTRY_RIGHT, DM_STGSLCT_ENTRY_X, w->slideFrames);
    // The panel has to pass its target, not just reach it, so the slide ends on frame 17 and is
    // then snapped back. This relies on the panel's map x being greater than
    // DM_STGSLCT_PANEL_OUT_X; otherwise the test would never let it finish.
    if (w->l > 0.0f || w->slideFrames <= kSlideFrames ||
        w->panelX[w->page] >= DM_STGSLCT_PANEL_OUT_X)
        return 0;
    w->panelX[w->page] = DM_STGSLCT_PANEL_OUT_X;
    setEntries(w, DM_STGSLCT_ENTRY_X);
    return 1;
}

void dmStgSlctEntriesOutBegin(DM_STGSLCT_WORK* w) { w->slideFrames = 0; }

// Reverses the slide in, with the title counting on from 5 to 10. The last entry arrives on frame
// 16 and the step ends on frame 17.
int dmStgSlctEntriesOutStep(DM_STGSLCT_WORK* w) {
    ++w->slideFrames;
    w->l = std::min(w->l + kSlideStep, kSlideMax);
    w->listTitle = std::min(w->listTitle + 1, 10);
    staggerEntries(w->entryX, w->page, DM_STGSLCT_ENTRY_X, DM_STGSLCT_ENTRY_RIGHT, w->slideFrames);
    if (w->l < kSlideMax || w->slideFrames <= kSlideFrames)
        return 0;
    setEntries(w, DM_STGSLCT_ENTRY_RIGHT);
    // All panels, the chosen one included, are put at the list layout, since
    // dmStgSlctPanelsReturnStep adds fixed steps from there. Clearing slideFrames serves as that
    // slide's start.
    for (int32_t p = 0; p < DM_STGSLCT_PAGES; ++p)
        dmStgSlctPanelListPosition(p, w->finalOpen, w->specialOpen, &w->panelX[p], &w->panelY[p]);
    w->listTitle = 0;
    w->blink = 0;
    w->slideFrames = 0;
    return 1;
}

// Moves all the panels from the list layout back to the map layout in 16 frames as the header
// returns. The final pass sets the exact positions, removing any rounding left by the added steps.
int dmStgSlctPanelsReturnStep(DM_STGSLCT_WORK* w) {
    ++w->slideFrames;
    for (int32_t p = 0; p < DM_STGSLCT_PAGES; ++p) {
        float x, y, lx, ly;
        dmStgSlctPanelMapPosition(p, w->finalOpen, w->specialOpen, &x, &y);
        dmStgSlctPanelListPosition(p, w->finalOpen, w->specialOpen, &lx, &ly);
        w->panelX[p] += (x - lx) / kSlideFrames;
        w->panelY[p] += (y - ly) / kSlideFrames;
    }
    w->h = std::max(w->h - kSlideStep, 0.0f);
    if (w->slideFrames < kSlideFrames)
        return 0;
    for (int32_t p = 0; p < DM_STGSLCT_PAGES; ++p)
        dmStgSlctPanelMapPosition(p, w->finalOpen, w->specialOpen, &w->panelX[p], &w->panelY[p]);
    w->slideFrames = 0;
    return 1;
}

// Expects page, prevPage, row and the page-changed flag to be set already. With toLeft set, the
// old entries leave to the right and the new ones come in from the left; otherwise the reverse.
void dmStgSlctPageChangeBegin(DM_STGSLCT_WORK* w, int toLeft) {
    std::copy(std::begin(w->entryX), std::end(w->entryX), std::begin(w->oldEntryX));
    w->oldFrom = DM_STGSLCT_ENTRY_X;
    w->oldTo = toLeft ? DM_STGSLCT_ENTRY_RIGHT : DM_STGSLCT_ENTRY_LEFT;
    w->entryFrom = toLeft ? DM_STGSLCT_ENTRY_LEFT : DM_STGSLCT_ENTRY_RIGHT;
    w->entryTo = DM_STGSLCT_ENTRY_X;
    setEntries(w, w->entryFrom);
    w->cursorY = w->cursorToY = dmStgSlctRowY(w->page, w->row);
    w->cursorFrames = kCursorFrames;
    // A new page starts from the first scroll offset, whatever scroll holds.
    w->scrollY = w->scrollToY = dmStgSlctScrollOffset[0];
    w->scrollFrames = kScrollFrames;
    w->slideFrames = 0;
}

// Both pages use the same frame count but their own lengths, so they stagger differently and still
// both end by frame 16. Clearing the flag on frame 17 stops the old page from being drawn.
int dmStgSlctPageChangeStep(DM_STGSLCT_WORK* w) {
    ++w->slideFrames;
    staggerEntries(w->oldEntryX, w->prevPage, w->oldFrom, w->oldTo, w->slideFrames);
    staggerEntries(w->entryX, w->page, w->entryFrom, w->entryTo, w->slideFrames);
    if (w->slideFrames <= kSlideFrames)
        return 0;
    setEntries(w, DM_STGSLCT_ENTRY_X);
    w->flags &= ~DM_STGSLCT_PAGE_CHANGED;
    return 1;
}

// Call after row and scroll have changed. Both glides start from the position now on screen, so a
// move made during an earlier glide carries on without a jump.
void dmStgSlctCursorMoved(DM_STGSLCT_WORK* w) {
    w->cursorFromY = w->cursorY;
    w->cursorToY = dmStgSlctRowY(w->page, w->row);
    w->cursorFrames = 0;
    if (w->page == DM_STGSLCT_SPECIAL_PAGE) {
        w->scrollFromY = w->scrollY;
        w->scrollToY = dmStgSlctScrollOffset[std::clamp(w->scroll, 0, 3)];
        w->scrollFrames = 0;
    }
}

void dmStgSlctEntryLook(const DM_STGSLCT_WORK* w, int32_t item, int selected,
                        DM_STGSLCT_ENTRY_LOOK* look) {
    *look = DM_STGSLCT_ENTRY_LOOK{};
    // -1 means not drawn, for digits, mark and extras alike. An item outside the range leaves with
    // these defaults.
    std::fill(std::begin(look->digits), std::end(look->digits), -1);
    look->mark = look->extras = -1;
    if (item < 0 || item >= DM_STGSLCT_ITEMS)
        return;
    const DM_STGSLCT_PROGRESS& p = w->progress;
    const bool locked = p.state[item] == DM_STGSLCT_LOCKED;
    const bool special = item >= DM_STGSLCT_FIRST_SPECIAL;
    // In play mode 1 an open stage with no best score takes the same state pattern as a locked
    // one, but keeps its own label.
    const bool greyed = !locked && w->playMode == 1 && p.bestScore[item] == DM_STGSLCT_SCORE_NONE;
    look->label = locked ? 17 : special ? 5 : item;
    look->state = locked || greyed ? 1 : 0;
    if (w->playMode == 0) {
        if (p.bestScore[item] == DM_STGSLCT_SCORE_NONE) {
            std::fill(std::begin(look->digits), std::end(look->digits), 10);
        } else {
            int32_t d[9];
            dmSplitDigits(std::clamp(p.bestScore[item], 0, DM_STGSLCT_SCORE_SHOWN_MAX), d, 9);
            bool shown = false;
            // The digits are stored lowest first and written highest first. Leading zeros stay
            // blank, but the units digit is always shown: 1200 gives five blanks and then 1, 2, 0,
            // 0, and a score of 0 gives a single 0.
            for (int k = 8; k >= 0; --k) {
                shown = shown || d[k] != 0 || k == 0;
                look->digits[8 - k] = shown ? d[k] : -1;
            }
        }
    } else if (p.bestTime[item] == DM_STGSLCT_TIME_NONE) {
        // Pattern 10 fills a digit's place and 11 a separator's, in the same layout as a real
        // time. Only seven of the nine places are used; the last two stay blank.
        const int32_t none[7] = {10, 11, 10, 10, 11, 10, 10};
        std::copy(std::begin(none), std::end(none), look->digits);
    } else {
        uint16_t minutes = 0, seconds = 0, hundredths = 0;
        // There is room for one minutes digit. At 60 frames a second, 35999 is the last frame
        // before ten minutes.
        dmFrameToTime(static_cast<uint32_t>(std::clamp(p.bestTime[item], 0, 35999)), &minutes,
                      &seconds, &hundredths);
        const int32_t parts[7] = {
            minutes % 10, 11, seconds / 10, seconds % 10, 11, hundredths / 10, hundredths % 10};
        std::copy(std::begin(parts), std::end(parts), look->digits);
    }
    const int32_t page = dmStgSlctPageOf(item);
    const int32_t j = item - dmStgSlctPageFirst(page);
    // On the pages before the final one, rows 0-2 give their own number and later rows give 0. The
    // final page gives 0, and the special page gives the row itself.
    look->number = page < DM_STGSLCT_FINAL_PAGE ? (j < 3 ? j : 0) : page == 4 ? 0 : j;
    if (special && gsSaveHasStageRecord(21 + j))
        look->mark = 0;
    // The extra parts go on the entries that are not selected, and the selected one goes without
    // them.
    look->extras = selected ? -1 : 0;
}
