// The ranking screen's display: its seven files, the 151 nodes, the display
// rows and the 18 cached views, and the frame's drawing by the screen's state.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "game/online/dm_rank.h"
#include "game/online/dm_rank_sys.h"
#include "game/system/core/dm_disp.h"
#include "game/system/core/ur_fade.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_config.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_heap.h"

namespace {

constexpr const char* kRankLangFiles[6] = {
    "DEMO/RANKING/D_RANK_JP.KYB", "DEMO/RANKING/D_RANK_US.KYB", "DEMO/RANKING/D_RANK_FR.KYB",
    "DEMO/RANKING/D_RANK_IT.KYB", "DEMO/RANKING/D_RANK_GE.KYB", "DEMO/RANKING/D_RANK_SP.KYB",
};

// Draw priorities of the layers.
constexpr uint16_t kMenuPriority = 0x2000;
// Each of these values goes to flush, which records everything placed since the flush before it,
// so one drawing function can give its nodes a single priority.
constexpr uint16_t kBackgroundPriority = 0x2C00;
constexpr uint16_t kBoardPriority = 0x2E00;
constexpr uint16_t kFramePriority = 0x3000;
constexpr uint16_t kWindowPriority = 0x3800;
constexpr uint16_t kPicturePriority = 0x8000;

// Distance between two display rows; row 3 is drawn 3 * 32 = 96 away from row 0.
constexpr float kRowPitch = 32.0f;
constexpr float kWindowX = 480.0f, kWindowY = 360.0f;
// The header is shifted by headerHeight minus this value: at 192 it rests in place, at 0 it is
// offset by -192.
constexpr float kHeaderHeight = 192.0f;
constexpr float kBoardSlide = 1000.0f;
// Tied to its neighbours: 16 frames of 62.5 make 1000, the full kBoardSlide. Changing one of the
// three alone makes the new header jump when the slide ends.
constexpr float kStageSlideStep = 62.5f;
constexpr int32_t kStageSlideFrames = 16;
constexpr float kStripStep = 3.0f;
constexpr float kStripWrap = 1120.0f;
// Blink lengths in frames for the menu cursor, the row cursor and the waiting mark, in that order.
constexpr int32_t kBlinkPeriods[3] = {12, 12, 30};

// Seven digits long, which is the number of digit nodes drawRow has for a rank.
constexpr int32_t kRankMax = 1000000;
// At 60 frames a second this is the last frame before ten minutes, so a single minutes digit is
// enough.
constexpr int32_t kTimeMax = 35999;
constexpr int32_t kScoreMax = 999999999;
// Stands in for scores above kScoreMax. It still has nine digits and ends in 0, like the board
// scores that dmRankRowLook prepares.
constexpr int32_t kScoreShownOver = 999999990;

// Shown during the first half of the period: with 12 frames, counts 0 to 5 are on and 6 to 11 are
// off.
bool blinkOn(const DM_RANK_WORK* w, int k) { return w->blink[k] < kBlinkPeriods[k] / 2; }

// A missing configuration counts as not being a pad, so the second glyph of each button pair is
// drawn.
bool padDevice() { return kyConfig != nullptr && kyConfig->input == 1; }

// Evaluates a node at a pattern, moved by (dx, dy), and queues it.
void place(DM_RANK_WORK* w, int node, int32_t pattern, float dx = 0.0f, float dy = 0.0f,
           float scale = 1.0f) {
    KY_ANIM2D_NODE* n = w->nodes[node];
    // A node slot may be empty; leaving it out here spares each caller the check.
    if (n == nullptr)
        return;
    // The texture list is a global, so it has to be set for each node: neighbouring nodes may come
    // from different files.
    kyAnim2DTexList = dmScreenArcTexList(&w->files[dmRankNodeFile(node)]);
    // Patterns are addressed as animation time, pattern 3 being time 3.0.
    kyAnim2DSetTime(n, static_cast<float>(pattern));
    kyAnim2DQueueTree(n);
    KY_ANIM2D_COMPOSE* top = kyAnim2DComposePush();
    // The offset is added and the scales are multiplied, so what the pushed entry already holds
    // stays in effect.
    top->x += dx;
    top->y += dy;
    top->sizeScaleX *= scale;
    top->sizeScaleY *= scale;
    top->positionScaleX *= scale;
    top->positionScaleY *= scale;
    // Advancing by 0 evaluates the tree at the time set above without moving past the pattern. It
    // has to happen between push and pop, while the offset and scale are in force.
    kyAnim2DAdvance(n, 0.0f);
    kyAnim2DComposePop();
}

// What was queued is recorded at the priority; a node may then be queued again.
void flush(uint16_t priority) {
    // This global stays changed after the call; dmRankDraw saves it before the first flush and
    // restores it at the end.
    kyAnim2DDrawPriority = priority;
    dmScreenFlush2D();
}

// A button glyph of the pair that matches the input device, and its caption.
void button(DM_RANK_WORK* w, int pair, int caption) {
    // Glyphs lie in pairs, pad first: for pair 2 the pad glyph is at offset 4 and the other one at
    // offset 5.
    place(w, DM_RANK_NODE_BUTTON + 2 * pair + (padDevice() ? 0 : 1), 0);
    place(w, caption, 0);
}

int32_t kindOf(const DM_RANK_WORK* w) {
    return w->timeBoards ? DM_RANK_KIND_TIME : DM_RANK_KIND_SCORE;
}

void drawBackground(DM_RANK_WORK* w) {
    place(w, DM_RANK_NODE_BACKDROP, 0);
    // Two strips run side by side, each with its own position kept by advanceTimers.
    place(w, DM_RANK_NODE_STRIP, 0, w->stripX[0]);
    place(w, DM_RANK_NODE_STRIP + 1, 0, w->stripX[1]);
    for (int i = 0; i < 3; ++i)
        place(w, DM_RANK_NODE_BG + i, 0);
    flush(kBackgroundPriority);
}

void drawCommonFrame(DM_RANK_WORK* w) {
    const bool board = (w->showFlags & DM_RANK_SHOW_BOARD) != 0;
    for (int i = 0; i < 4; ++i)
        place(w, DM_RANK_NODE_BAND + i, 0);
    place(w, DM_RANK_NODE_TITLE, 0);
    if (board)
        place(w, DM_RANK_NODE_STAGE_LABEL, w->rankStage);
    button(w, 0, DM_RANK_NODE_CAPTION);  // back
    if (w->showFlags & DM_RANK_SHOW_MENU)
        button(w, 1, DM_RANK_NODE_CAPTION + 1);  // decide
    if (board) {
        button(w, 2, DM_RANK_NODE_CAPTION + 2);  // time or score
        place(w, DM_RANK_NODE_KIND_CAPTION, kindOf(w));
        // When the variant is forced the player has no choice to make, so neither the button nor
        // its caption is drawn.
        if (!dmRankVariantIsForced(w)) {
            button(w, 3, DM_RANK_NODE_CAPTION + 3);  // the variant
            place(w, DM_RANK_NODE_VARIANT_CAPTION, 0);
        }
    }
    place(w, DM_RANK_NODE_CAPTION + 4, 0);
    flush(kFramePriority);
}

// Everything in the menu is shifted by menuX, so the whole menu moves as one piece.
void drawStageMenu(DM_RANK_WORK* w) {
    const float x = w->menuX;
    place(w, DM_RANK_NODE_MENU_FRAME, 0, x);
    place(w, DM_RANK_NODE_MENU_DECO, 0, x);
    place(w, DM_RANK_NODE_MENU_TITLE, 0, x);
    for (int32_t c = 0; c < DM_RANK_CATEGORY_COUNT; ++c) {
        place(w, DM_RANK_NODE_CATEGORY + c, c == w->category ? 1 : 0, x);
        place(w, DM_RANK_NODE_CATEGORY_NAME + c, c == w->category ? 1 : 0, x);
    }
    // The act nodes are shared by the categories. Their pattern is the stage number itself, so a
    // category whose first stage is 6 would show patterns 6, 7, 8 and so on.
    const int32_t first = dmRankCategoryFirstStage[w->category];
    for (int32_t a = 0; a < dmRankCategoryLength[w->category]; ++a) {
        place(w, DM_RANK_NODE_ACT + a, first + a, x);
        place(w, DM_RANK_NODE_ACT_NAME + a, first + a, x);
    }
    if (blinkOn(w, 0)) {
        place(w, DM_RANK_NODE_MENU_CURSOR, w->category, x);
        place(w, DM_RANK_NODE_ACT_CURSOR, w->act, x);
    }
    flush(kMenuPriority);
}

// Stage and position are parameters because a stage slide draws the header twice in one frame,
// once for the old stage and once for the new.
void drawHeader(DM_RANK_WORK* w, int32_t rankStage, float x) {
    const float y = w->headerHeight - kHeaderHeight;
    place(w, DM_RANK_NODE_BOARD_FRAME, 0, x, y);
    for (int i = 0; i < 8; ++i)
        place(w, DM_RANK_NODE_HEAD_DECO + i, 0, x, y);
    place(w, DM_RANK_NODE_BOARD_DECO, 0, x, y);
    place(w, DM_RANK_NODE_BOARD_STAGE, rankStage, x, y);
    place(w, DM_RANK_NODE_STAGE_NAME, rankStage, x, y);
    // The selected tab last, on top.
    for (int32_t k = 1; k <= 3; ++k) {
        // Starting one past the current view makes k = 3 land on the view itself: for view 1 the
        // order is 2, 0, 1.
        const int32_t tab = (w->view + k) % 3;
        const int32_t selected = tab == w->view ? 1 : 0;
        place(w, DM_RANK_NODE_TAB + tab, selected, x, y);
        place(w, DM_RANK_NODE_TAB_NAME + tab, selected, x, y);
    }
    place(w, DM_RANK_NODE_VIEW_MARK, w->view, x, y);
    place(w, DM_RANK_NODE_VIEW_NAME, w->view, x, y);
    place(w, DM_RANK_NODE_KIND_MARK, kindOf(w), x, y);
    place(w, DM_RANK_NODE_KIND_NAME, kindOf(w), x, y);
    place(w, DM_RANK_NODE_VARIANT_MARK, dmRankVariantInForce(w), x, y);
    place(w, DM_RANK_NODE_VARIANT_NAME, dmRankVariantInForce(w), x, y);
    place(w, DM_RANK_NODE_HEAD_RANK, 0, x, y);
    place(w, DM_RANK_NODE_HEAD_NAME, 0, x, y);
    place(w, DM_RANK_NODE_HEAD_VALUE, kindOf(w), x, y);
    place(w, DM_RANK_NODE_HEAD_REGION, 0, x, y);
    place(w, DM_RANK_NODE_HEAD_SUPER, 0, x, y);
    // Flushing inside the function lets a second header in the same frame queue these same nodes
    // again.
    flush(kBoardPriority);
}

// Digits from the first non-zero one on; the last is shown even for 0.
void digits(int32_t value, int32_t count, int32_t* patterns) {
    int32_t d[9] = {};
    // d[0] is the units digit, so the loop below runs from the top down. With count 7, the value
    // 120 becomes -1, -1, -1, -1, 1, 2, 0. The buffer limits count to 9.
    dmSplitDigits(value, d, count);
    bool shown = false;
    for (int32_t k = count - 1; k >= 0; --k) {
        shown = shown || d[k] != 0 || k == 0;
        patterns[count - 1 - k] = shown ? d[k] : -1;
    }
}

// A negative pattern means that the position stays empty, as with the leading zeros that digits
// suppresses.
void placeAll(DM_RANK_WORK* w, int firstNode, const int32_t* patterns, int count, float x,
              float y) {
    for (int k = 0; k < count; ++k)
        if (patterns[k] >= 0)
            place(w, firstNode + k, patterns[k], x, y);
}

// Only the band has a node per row. Digits, glyphs and icons are single sets reused for each row,
// so a row must be flushed before the next one is placed.
void drawRow(DM_RANK_WORK* w, int32_t i, float x) {
    DM_RANK_ROW_LOOK look;
    dmRankRowLook(w, i, &look);
    const float y = static_cast<float>(i) * kRowPitch;
    place(w, DM_RANK_NODE_ROW_BAND + i, 0, x, y);
    placeAll(w, DM_RANK_NODE_RANK_DIGIT, look.rank, 7, x, y);
    placeAll(w, DM_RANK_NODE_GLYPH, look.glyph, DM_RANK_NAME_SIZE, x, y);
    placeAll(w, DM_RANK_NODE_TIME, look.time, 7, x, y);
    placeAll(w, DM_RANK_NODE_SCORE_DIGIT, look.score, 9, x, y);
    place(w, DM_RANK_NODE_SUPER_ICON, look.superForm, x, y);
    place(w, DM_RANK_NODE_REGION_ICON, look.region, x, y);
    if (look.ownMark >= 0)
        place(w, DM_RANK_NODE_OWN_MARK, look.ownMark, x, y);
    flush(kBoardPriority);
}

void drawRows(DM_RANK_WORK* w) {
    const float x = w->boardX;
    for (int32_t i = 0; i < std::min(w->visibleRows, DM_RANK_ROWS); ++i)
        drawRow(w, i, x);
    // Tests the display's own count, so the message shows whenever the board is drawn without
    // rows.
    if (w->visibleRows == 0)
        place(w, DM_RANK_NODE_NO_ROWS, 0, x);
    // The cursor is placed after the rows have been flushed, and goes out with the flush below
    // together with the empty-board message.
    if (blinkOn(w, 1))
        place(w, DM_RANK_NODE_ROW_CURSOR, 0, x, static_cast<float>(w->cursorRow) * kRowPitch);
    flush(kBoardPriority);
}

void drawBoardCaptions(DM_RANK_WORK* w) {
    place(w, DM_RANK_NODE_VIEW_ARROWS, 0, w->boardX);
    place(w, DM_RANK_NODE_VIEW_CAPTION, 0, w->boardX);
    // The shoulder buttons and their stage caption exist only for a pad.
    if (padDevice()) {
        place(w, DM_RANK_NODE_SHOULDER_L, 0, w->boardX);
        place(w, DM_RANK_NODE_SHOULDER_R, 0, w->boardX);
        place(w, DM_RANK_NODE_STAGE_CAPTION, 0, w->boardX);
    }
    flush(kBoardPriority);
}

void drawWindow(DM_RANK_WORK* w) {
    // One scale is applied to the window and its message alike, so the text grows and shrinks with
    // the frame.
    const float scale = w->windowScale[0];
    place(w, DM_RANK_NODE_WINDOW, 0, kWindowX, kWindowY, scale);
    place(w,
          w->windowKind == DM_RANK_WINDOW_UPLOAD ? DM_RANK_NODE_UPLOAD_MSG
                                                 : DM_RANK_NODE_DOWNLOAD_MSG,
          0, kWindowX, kWindowY, scale);
    flush(kWindowPriority);
}

void advanceTimers(DM_RANK_WORK* w) {
    // Each strip has its own restart position. The test comes after the step, so a strip at
    // exactly -1120 is drawn there once more before it goes back.
    const float restart[2] = {kStripWrap, kStripWrap - 3.0f};
    for (int k = 0; k < 2; ++k) {
        w->stripX[k] -= kStripStep;
        if (w->stripX[k] < -kStripWrap)
            w->stripX[k] = restart[k];
    }
    for (int k = 0; k < 3; ++k)
        w->blink[k] = (w->blink[k] + 1) % kBlinkPeriods[k];
    if (w->flags & DM_RANK_STAGE_SLIDE) {
        // The count goes up before drawing. Starting from 0, the slide is drawn with counts 1 to
        // 15, and at 16 the flag is already clear, so the header is drawn at its resting place.
        if (++w->slideFrames >= kStageSlideFrames)
            w->flags &= ~DM_RANK_STAGE_SLIDE;
    }
}

// A row's name points into a block the row does not share. Plain assignment would make two rows
// use one buffer, so the target keeps its pointer and receives the bytes instead.
void copyRow(const DM_RANK_DISP_ROW& from, DM_RANK_DISP_ROW* to) {
    char* name = to->name;
    *to = from;
    to->name = name;
    if (name == nullptr)
        return;
    // A source without a buffer leaves an empty name rather than the text of the row shown before.
    if (from.name != nullptr)
        std::memcpy(name, from.name, DM_RANK_NAME_SIZE);
    else
        std::memset(name, 0, DM_RANK_NAME_SIZE);
}

// Resets the values but keeps the name pointer, which is set once in dmRankDispBuild and would
// otherwise be lost.
void clearRow(DM_RANK_DISP_ROW* row) {
    char* name = row->name;
    *row = DM_RANK_DISP_ROW{};
    row->name = name;
    if (name != nullptr)
        std::memset(name, 0, DM_RANK_NAME_SIZE);
}

}  // namespace

const char* dmRankFilePath(int file, int32_t language) {
    return dmScreenFilePath(file, language, "DEMO/RANKING/D_RANK.KYB", kRankLangFiles);
}

// dmRankNodeFileStart holds the first node of each file and one closing entry, so file f owns the
// nodes from start[f] up to start[f + 1] - 1. Creation and drawing both use this lookup, which
// keeps a node with its own file's textures.
int dmRankNodeFile(int node) {
    for (int f = 0; f < DM_RANK_FILE_COUNT; ++f)
        if (node < dmRankNodeFileStart[f + 1])
            return f;
    return DM_RANK_FILE_COUNT - 1;
}

// Allocates one name block for the shown rows and one for all cached views, then hands out fixed
// pieces of them. If an allocation fails, the names stay null and the rest of the display works
// without them.
void dmRankDispBuild(DM_RANK_WORK* work) {
    const size_t rowBytes = size_t{DM_RANK_ROWS} * DM_RANK_NAME_SIZE;
    work->rowNames = static_cast<char*>(kyHeapAlloc(rowBytes, KY_HEAP_MODE_LOW));
    work->viewNames =
        static_cast<char*>(kyHeapAlloc(rowBytes * DM_RANK_VIEW_SLOTS, KY_HEAP_MODE_LOW));
    for (int32_t i = 0; i < DM_RANK_ROWS; ++i) {
        work->rows[i].name =
            work->rowNames != nullptr ? work->rowNames + i * DM_RANK_NAME_SIZE : nullptr;
        // Pieces are laid out view by view: row 3 of slot 2 begins at (2 * DM_RANK_ROWS + 3) *
        // DM_RANK_NAME_SIZE.
        for (int32_t s = 0; s < DM_RANK_VIEW_SLOTS; ++s)
            work->views[s].rows[i].name =
                work->viewNames != nullptr
                    ? work->viewNames + (s * DM_RANK_ROWS + i) * DM_RANK_NAME_SIZE
                    : nullptr;
        // Only the shown row is emptied here; the cached rows just get their pointers, and
        // dmRankDispClearViews empties them.
        clearRow(&work->rows[i]);
    }
}

// Takes each part out of its file's archive, so work->files has to be filled before this runs.
void dmRankDispCreateNodes(DM_RANK_WORK* work) {
    for (int i = 0; i < DM_RANK_NODE_COUNT; ++i)
        work->nodes[i] =
            dmScreenArcCreatePart(&work->files[dmRankNodeFile(i)], dmRankNodeParts[i], 0.0f);
}

// Forgets the cached results but keeps their buffers. Afterwards dmRankDispShowCached yields an
// empty board for a slot until dmRankDispFill writes it again.
void dmRankDispClearViews(DM_RANK_WORK* work) {
    for (DM_RANK_VIEW& view : work->views) {
        view.firstRank = 0;
        view.visibleRows = 0;
        view.ownRow = DM_RANK_NO_OWN_ROW;
        for (DM_RANK_DISP_ROW& row : view.rows)
            clearRow(&row);
    }
}

int32_t dmRankViewSlot(const DM_RANK_WORK* work) {
    const int32_t time = work->timeBoards ? 1 : 0;
    const int32_t variant = std::clamp(work->variant, 0, 2);
    const int32_t view = std::clamp(work->view, 0, 2);
    // Two kinds of three variants of three views give slots 0 to 17: a time board with variant 2
    // and view 1 is 9 + 6 + 1 = 16. The clamps keep the result inside the array.
    return time * 9 + variant * 3 + view;
}

// Copies the rows held by the ranking system into the display and into the cached view of the
// current choice. The caller sets visibleRows and firstRank beforehand; they are read here, not
// fetched.
void dmRankDispFill(DM_RANK_WORK* work) {
    work->visibleRows = std::clamp(work->visibleRows, 0, DM_RANK_ROWS);
    work->ownRow = DM_RANK_NO_OWN_ROW;
    for (int32_t i = 0; i < work->visibleRows; ++i) {
        DM_RANK_DISP_ROW& row = work->rows[i];
        const int32_t value = dmRankSysRowScore(i);
        // The system hands out ranks counted from 0, while the display counts from 1.
        row.rank = std::clamp(dmRankSysRowRank(i) + 1, 0, kRankMax);
        // The one stored value is kept both as a time and as a score, and timeBoards decides at
        // drawing which is used. A value of 40000 is limited to 35999 as a time but stays 40000 as
        // a score.
        row.time = std::clamp(value, 0, kTimeMax);
        row.score = value > kScoreMax ? kScoreShownOver : std::max(value, 0);
        row.region = std::clamp(dmRankSysRowRegion(i), 0, 3);
        row.superForm = std::clamp(dmRankSysRowSuper(i), 0, 2);
        if (char* name = dmRankSysRowName(i)) {
            // Other scripts show as spaces; the system's copy changes too.
            for (int k = 0; k < 20 && name[k] != '\0'; ++k)
                if (static_cast<uint8_t>(name[k]) >= 0x80)
                    name[k] = ' ';
            // A name that fills the whole buffer has no closing zero, so readers must also stop at
            // DM_RANK_NAME_SIZE, as dmRankRowLook does.
            if (row.name != nullptr)
                std::strncpy(row.name, name, DM_RANK_NAME_SIZE);
        } else if (row.name != nullptr) {
            std::memset(row.name, 0, DM_RANK_NAME_SIZE);
        }
        // If several rows are marked as the player's own, the last one wins.
        if (dmRankSysRowOwn(i))
            work->ownRow = i;
    }
    DM_RANK_VIEW& view = work->views[dmRankViewSlot(work)];
    view.firstRank = work->firstRank;
    view.visibleRows = work->visibleRows;
    view.ownRow = work->ownRow;
    // Rows past visibleRows are copied too, with whatever an earlier fill left in them; the count
    // keeps them from being drawn.
    for (int32_t i = 0; i < DM_RANK_ROWS; ++i)
        copyRow(work->rows[i], &view.rows[i]);
}

// The counterpart of the storing half of dmRankDispFill. The slot follows from timeBoards, variant
// and view, so these must be set before the call.
void dmRankDispShowCached(DM_RANK_WORK* work) {
    const DM_RANK_VIEW& view = work->views[dmRankViewSlot(work)];
    work->firstRank = view.firstRank;
    work->visibleRows = view.visibleRows;
    work->ownRow = view.ownRow;
    for (int32_t i = 0; i < DM_RANK_ROWS; ++i)
        copyRow(view.rows[i], &work->rows[i]);
}

void dmRankDraw(DM_RANK_WORK* work) {
    // Timers move once per call, so blinking, strips and the stage slide run at the rate at which
    // the screen is drawn.
    advanceTimers(work);
    // Over a play the game's 2D layer mode is on: the screen records its own
    // callbacks at its own priorities and leaves the mode as it found it.
    const int32_t layerMode = kyAnim2DLayerMode;
    const uint16_t priority = kyAnim2DDrawPriority;
    kyAnim2DLayerMode = 0;
    drawBackground(work);
    drawCommonFrame(work);
    if (work->showFlags & DM_RANK_SHOW_MENU)
        drawStageMenu(work);
    if (work->showFlags & DM_RANK_SHOW_BOARD) {
        if (work->flags & DM_RANK_STAGE_SLIDE) {
            // The old header leaves while the new one follows 1000 behind it. With slideDir 1 and
            // 4 frames passed, the old one is at 250 and the new one at -750.
            const float old = static_cast<float>(work->slideDir) * kStageSlideStep *
                              static_cast<float>(work->slideFrames);
            drawHeader(work, work->slideFromStage, old);
            drawHeader(work, work->rankStage,
                       old - static_cast<float>(work->slideDir) * kBoardSlide);
        } else {
            drawHeader(work, work->rankStage, work->boardX);
        }
    }
    if (work->showFlags & DM_RANK_SHOW_ROWS)
        drawRows(work);
    if (work->showFlags & DM_RANK_SHOW_WAITING) {
        // Only the mark blinks; the text beside it stays steady.
        if (blinkOn(work, 2))
            place(work, DM_RANK_NODE_WAIT_MARK, 0, work->boardX);
        place(work, DM_RANK_NODE_WAIT_NAME, 0, work->boardX);
        flush(kBoardPriority);
    }
    if (work->showFlags & DM_RANK_SHOW_BOARD)
        drawBoardCaptions(work);
    if (work->showFlags & DM_RANK_SHOW_WINDOW)
        drawWindow(work);
    // The picture goes into the draw list directly with its own priority, without passing through
    // flush.
    if (rankFromGame && rankGamePicture != 0)
        kyDrawPushCallbackData(urDrawLayerSorted, kPicturePriority, rankGamePicture);
    kyAnim2DLayerMode = layerMode;
    kyAnim2DDrawPriority = priority;
}

// Turns a display row into node patterns without drawing anything. A pattern of -1 means nothing
// to show, and a row outside the visible range comes back with -1 throughout.
void dmRankRowLook(const DM_RANK_WORK* work, int32_t i, DM_RANK_ROW_LOOK* look) {
    std::fill(std::begin(look->rank), std::end(look->rank), -1);
    std::fill(std::begin(look->glyph), std::end(look->glyph), -1);
    std::fill(std::begin(look->time), std::end(look->time), -1);
    std::fill(std::begin(look->score), std::end(look->score), -1);
    look->superForm = look->region = look->ownMark = -1;
    if (i < 0 || i >= std::min(work->visibleRows, DM_RANK_ROWS))
        return;
    const DM_RANK_DISP_ROW& row = work->rows[i];
    digits(std::clamp(row.rank, 0, kRankMax), 7, look->rank);
    for (int k = 0; row.name != nullptr && k < DM_RANK_NAME_SIZE && row.name[k] != '\0'; ++k)
        look->glyph[k] = static_cast<uint8_t>(row.name[k]) + 1;
    if (work->timeBoards) {
        uint16_t minutes = 0, seconds = 0, hundredths = 0;
        dmFrameToTime(static_cast<uint32_t>(std::clamp(row.time, 0, kTimeMax)), &minutes, &seconds,
                      &hundredths);
        // The fixed 0 and 1 are the patterns between the number groups: 1 minute, 23 seconds and
        // 45 hundredths give 1, 0, 2, 3, 1, 4, 5.
        const int32_t parts[7] = {minutes % 10,   0, seconds / 10, seconds % 10, 1, hundredths / 10,
                                  hundredths % 10};
        std::copy(std::begin(parts), std::end(parts), look->time);
    } else {
        // Board scores are multiples of ten: the last digit is always 0.
        digits(std::clamp(row.score, 0, kScoreShownOver) / 10 * 10, 9, look->score);
    }
    look->superForm = std::clamp(row.superForm, 0, 2);
    look->region = std::clamp(row.region, 0, 3);
    look->ownMark = work->ownRow == i ? 0 : -1;
}

// Frees the nodes before the archives they were created from.
void dmRankDispReleaseTextures(DM_RANK_WORK* work) {
    for (KY_ANIM2D_NODE*& node : work->nodes)
        dmScreenPartFree(&node);
    for (DM_SCREEN_ARC& file : work->files)
        dmScreenArcRelease(&file);
}

int dmRankDispFree(DM_RANK_WORK* work) {
    int freed = 1;
    // Using &= rather than a short-circuit asks each file on each call, so one file that is not
    // ready does not hold up the others.
    for (DM_SCREEN_ARC& file : work->files)
        freed &= dmScreenArcFree(&file);
    // A result of 0 means call again. The name blocks are left alone until the last file is gone,
    // so they are released in one go.
    if (!freed)
        return 0;
    kyHeapFree(work->rowNames);
    kyHeapFree(work->viewNames);
    work->rowNames = work->viewNames = nullptr;
    // The rows only borrowed pieces of the two blocks, so their pointers are cleared along with
    // them.
    for (DM_RANK_DISP_ROW& row : work->rows)
        row.name = nullptr;
    for (DM_RANK_VIEW& view : work->views)
        for (DM_RANK_DISP_ROW& row : view.rows)
            row.name = nullptr;
    return 1;
}
