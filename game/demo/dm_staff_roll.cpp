// The staff roll's task: its steps in both modes, the abort, page
// preparation and alphas, and the drawing of pages, closing scene and window.
#include "game/demo/dm_staff_roll.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "game/demo/dm_ending.h"
#include "game/demo/dm_screen.h"
#include "game/include/gs_game_status.h"
#include "game/online/gs_achieve.h"
#include "game/stage/gm_play_hooks.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/core/ur_fade.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_kya.h"
#include "library/morwell/source/library/ky_pad.h"
#include "library/morwell/source/library/ky_particle.h"
#include "library/zu/zu_texture.h"

namespace {

constexpr const char* kYsdPath = "DEMO/STFRL/STAFF_LIST.YSD";
constexpr const char* kFontPath = "DEMO/STFRL/D_STFRL_FONT.KYB";
constexpr uint32_t kTaskPriority = 0x3000;
constexpr uint16_t kPauseLevel = 0x7FFF;
constexpr int kGroupIndex = 10;
constexpr uint32_t kLayer = 0x53544652;  // the roll's own 2D layer
constexpr uint32_t kDrawPriority = 0x3000;
// Counted down by frameStep, which is 1.0, so it lasts 32 runs. It serves both the pause between
// pages and the delay before the closing scene takes input.
constexpr float kGap = 32.0f;
constexpr int32_t kLengthCut = 34;  // a page's timer starts at its length - 34
constexpr uint16_t kStartButton = 0x10;

// The ending stage's file slots.
enum : int32_t {
    // With a language of 0 to 5 the messages take slots 1034 to 1039 and the last group 1041 to
    // 1046, so a language outside that range would reach into another group's slots.
    kSlotFont = 1031,
    kSlotWindow = 1032,
    kSlotPictures = 1033,
    kSlotMessages = 1034,  // + language
    kSlotEnd = 1040,
    kSlotEndLanguage = 1041,  // + language
};

// stepLoad fills these from the slots: A from kSlotEnd, B from kSlotEndLanguage, C from
// kSlotWindow and D from kSlotMessages.
enum { kArcA = 0, kArcB = 1, kArcC = 2, kArcD = 3 };

// The 14 instances: archive and part.
struct AnimSource {
    int archive;
    int part;
};
// The position in this table is the index into work->anims, and the drawing code uses those
// indices as constants: 0 to 9 in drawClosing, 11 to 13 in drawWindow, and 10 in both. Reordering
// the table means changing both functions.
constexpr AnimSource kAnimSources[DM_STFRL_ANIMS] = {
    {kArcA, 3}, {kArcA, 4}, {kArcA, 5}, {kArcA, 6}, {kArcA, 7}, {kArcA, 8}, {kArcA, 2},
    {kArcA, 0}, {kArcB, 0}, {kArcB, 2}, {kArcB, 1}, {kArcC, 0}, {kArcD, 4}, {kArcD, 1},
};

// Burst objects: (delay, base index).
constexpr int32_t kBursts[DM_STFRL_BURSTS][2] = {{0, 0}, {20, 3}, {40, 6}};

// The one running roll. dmStaffRollStart sets it and rollRelease clears it; while it is set a
// second start is refused and dmStaffRollIsDone gives 0.
GS_TASK_HEADER* holder = nullptr;

DM_STAFF_ROLL_WORK* workOf(GS_TASK_HEADER* header) {
    return static_cast<DM_STAFF_ROLL_WORK*>(gsTaskGetWork(header));
}

// Bounded because the result is added to a slot number in stepLoad.
int32_t language() {
    const int32_t l = gsGetLanguage();
    return l >= GS_LANG_JAPANESE && l <= GS_LANG_SPANISH ? l : GS_LANG_ENGLISH;
}

bool wide() { return gsGameStatus.screenW > 960.0f; }

// Fades of the roll: in-game they go on while the play is paused.
void fadePreset(DM_STAFF_ROLL_WORK* work, int code, float frames) {
    if (work->inGame)
        urFadeStartPresetAlways(code, 0, frames);
    else
        urFadeStartPreset(code, 0, frames);
}

// Waiting for the fade: false while one runs; then it is taken down.
bool fadeDone() {
    // With no fade active this falls through, so a waiting step is not held up when there is
    // nothing to wait for.
    if (urFadeIsActive() && !urFadeIsDone())
        return false;
    urFadeEnd();
    return true;
}

// ---- input ----

int skipTest(DM_STAFF_ROLL_WORK*) { return (gsPadGetPressed() & kStartButton) != 0 ? 1 : 0; }

// Either button counts. Both masks are cut to 16 bits to match the pad word.
int confirmTest(DM_STAFF_ROLL_WORK*) {
    const uint16_t mask = static_cast<uint16_t>(static_cast<uint16_t>(gsMenuButtons.decide) |
                                                static_cast<uint16_t>(gsMenuButtons.cancel));
    return (gsPadGetPressed() & mask) != 0 ? 1 : 0;
}

// The steps choose the test through work->input. A null test means no input is taken, which is how
// stepWindows keeps the opening window from reacting.
int runInput(DM_STAFF_ROLL_WORK* work) {
    if (work->input == nullptr || !work->input(work))
        return 0;
    work->flags |= DM_STFRL_INPUT;
    return 1;
}

// ---- pages ----

void freeLines(DM_STAFF_ROLL_WORK* work) {
    // Only the array is given back; the texts in it are pointers from dmYsdLineText and are not
    // freed here. The count goes to 0 with the array because drawPage loops by the count alone.
    if (work->lines != nullptr)
        kyHeapFree(work->lines);
    work->lines = nullptr;
    work->lineCount = 0;
}

// The page's lines, each checked: an entry whose line array or texts leave
// the file, or whose line types are unknown, has no lines.
void takeLines(DM_STAFF_ROLL_WORK* work, int32_t page) {
    freeLines(work);
    const uint32_t entry = static_cast<uint32_t>(page);
    const uint32_t count = dmYsdEntryLineCount(work->ysd, entry);
    bool whole = dmYsdEntryIsWhole(work->ysd, entry) != 0;
    // The type is checked here once because drawing uses it unchecked as an index into
    // dmStaffLineTypes.
    for (uint32_t i = 0; whole && i < count; ++i)
        whole = dmYsdLineValue(work->ysd, entry, i) < DM_STAFF_LINE_TYPES;
    if (!whole) {
        std::fprintf(stderr, "%s: page %d has lines outside the file; it shows none\n", kYsdPath,
                     page);
        return;
    }
    if (count == 0)
        return;
    work->lines = static_cast<DM_STAFF_LINE*>(kyHeapAlloc(count * sizeof(DM_STAFF_LINE), 0));
    if (work->lines == nullptr)
        return;
    // Set only now that the array exists. After a failed allocation the count stays at the 0 from
    // freeLines and the page shows no lines.
    work->lineCount = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i)
        work->lines[i] =
            DM_STAFF_LINE{dmYsdLineValue(work->ysd, entry, i), dmYsdLineText(work->ysd, entry, i)};
}

// A page beyond the table (none at all) is empty and of length 0.
void preparePage(DM_STAFF_ROLL_WORK* work, int32_t page) {
    const uint32_t entry = static_cast<uint32_t>(page);
    // With no pages at all, page 0 does not exist: its timer starts at 0, stepPage moves on at
    // once, and stepNextPage leaves because 0 + 1 is not below 0.
    const bool exists = page >= 0 && page < work->pageCount;
    // An entry whose first value is 300 gives a length of 266, and the timer counts down from
    // there to 0.
    work->pageLength =
        exists ? static_cast<int32_t>(dmYsdEntryFirst(work->ysd, entry)) - kLengthCut : 0;
    work->pageTimer = static_cast<float>(work->pageLength);
    // Each page has to name its picture again, since -1 draws none. The picture's alpha is not
    // reset here, so a page that names one while the alpha is still 255 shows it at full strength
    // at once.
    work->pictureIndex = -1;
    if (exists && dmYsdEntryHasSecond(work->ysd, entry)) {
        work->flags |= DM_STFRL_PICTURE_IN;
        work->pictureIndex = dmYsdEntrySecond(work->ysd, entry);
        for (GM_OBJ_WORK* burst : work->bursts)
            dmEndingBurstTrigger(burst);
    }
    // This only marks the picture to fade; updateAlphas does it in the last 32 counts of this
    // page.
    if (exists && dmYsdEntryHasThird(work->ysd, entry))
        work->flags |= DM_STFRL_PICTURE_OUT;
    if (exists)
        takeLines(work, page);
    else
        freeLines(work);
}

// The timer counts down, so the start of a page is the high end. With a length of 266, text
// brightens from 266 to 234 and dims from 32 to 1. 32 steps of 8 cover the whole range, and the
// clamps matter because rgba keeps only the low 8 bits, so 256 would turn into 0.
void updateAlphas(DM_STAFF_ROLL_WORK* work) {
    const float t = work->pageTimer;
    const float length = static_cast<float>(work->pageLength);
    if (t >= length - 32.0f) {
        work->textAlpha = work->textAlpha + 8 > 255 ? 255 : work->textAlpha + 8;
        if (work->flags & DM_STFRL_PICTURE_IN) {
            work->pictureAlpha += 8;
            // The flag goes once the end value is reached, so the picture's alpha holds until a
            // later page sets a flag again.
            if (work->pictureAlpha >= 255) {
                work->pictureAlpha = 255;
                work->flags &= ~DM_STFRL_PICTURE_IN;
            }
        }
    }
    if (t <= 32.0f) {
        work->textAlpha = work->textAlpha - 8 < 0 ? 0 : work->textAlpha - 8;
        if (work->flags & DM_STFRL_PICTURE_OUT) {
            work->pictureAlpha -= 8;
            if (work->pictureAlpha <= 0) {
                work->pictureAlpha = 0;
                work->flags &= ~DM_STFRL_PICTURE_OUT;
            }
        }
    }
}

// ---- drawing ----

struct TexVertex {
    float x, y;
    uint32_t colour;  // 0xRRGGBBAA
    float u, v;
};
// The vertices are handed over as untyped memory with vertex type 2, so this size must match what
// that type reads.
static_assert(sizeof(TexVertex) == 20);
struct ColourVertex {
    float x, y;
    uint32_t colour;
};
// The same holds for vertex type 1, which drawBackdrop uses.
static_assert(sizeof(ColourVertex) == 12);

// Red sits in the top byte and alpha in the lowest, so opaque black is 0x000000FF. Parts outside 0
// to 255 wrap instead of clamping.
uint32_t rgba(int r, int g, int b, int a) {
    return uint32_t(r & 0xFF) << 24 | uint32_t(g & 0xFF) << 16 | uint32_t(b & 0xFF) << 8 |
           uint32_t(a & 0xFF);
}

// The record starts zeroed, so fields not named below are 0. A null list with texture -1 draws
// plain colour. The vertices must come from kyDrawAlloc, not the stack, as the primitive keeps
// only their address.
void pushPrim(const void* vertices, int type, int count, const ZUS_TEXLIST* list, int32_t tex) {
    KY_DRAW_PRIM prim = {};
    prim.vertices = vertices;
    prim.vertexType = type;
    prim.kind = 0;
    prim.vertexCount = count;
    prim.texList = list;
    prim.texIndex = tex;
    prim.blend = 1;
    kyDrawSetBlendPreset(0, &prim);
    prim.depthWriteOff = 1;
    prim.drawNow = 1;
    prim.wrapU = prim.wrapV = 1;
    kyDrawPushPrim2D(kLayer, &prim);
}

// The roll lays its page out on the 1280 x 720 screen; the 2D primitives
// take canvas units.
void toCanvas(float* x, float* y) {
    // A canvas size that is not set yet falls back to the layout size, which makes the factor 1.
    // On a canvas 960 wide, x 640 becomes 480.
    const float w = kyCanvas.canvasWidth > 0.0f ? kyCanvas.canvasWidth : 1280.0f;
    const float h = kyCanvas.canvasHeight > 0.0f ? kyCanvas.canvasHeight : 720.0f;
    *x *= w / 1280.0f;
    *y *= h / 720.0f;
}

// Takes layout coordinates, converts them itself and writes exactly six vertices: the two
// triangles a, b, c and b, d, c, which share the edge from top right to bottom left.
void quadVertices(TexVertex* v, float x0, float y0, float x1, float y1, float u0, float v0,
                  float u1, float v1, uint32_t colour) {
    toCanvas(&x0, &y0);
    toCanvas(&x1, &y1);
    const TexVertex a{x0, y0, colour, u0, v0}, b{x1, y0, colour, u1, v0};
    const TexVertex c{x0, y1, colour, u0, v1}, d{x1, y1, colour, u1, v1};
    v[0] = a, v[1] = b, v[2] = c, v[3] = b, v[4] = d, v[5] = c;
}

// The texture's full width is used and its height from 0 down to v1. When no draw memory is left
// the quad is dropped for this frame.
void texturedQuad(const ZUS_TEXLIST* list, int32_t tex, float x0, float y0, float x1, float y1,
                  float v1, uint32_t colour) {
    auto* v = static_cast<TexVertex*>(kyDrawAlloc(6 * sizeof(TexVertex)));
    if (v == nullptr)
        return;
    quadVertices(v, x0, y0, x1, y1, 0.0f, 0.0f, 1.0f, v1, colour);
    pushPrim(v, 2, 6, list, tex);
}

void drawBackdrop() {
    auto* v = static_cast<ColourVertex*>(kyDrawAlloc(6 * sizeof(ColourVertex)));
    if (v == nullptr)
        return;
    // This span is 1280 wide around x 480. The narrow case moves it to 0 to 1280; the wide case
    // stretches it to about -213 to 1493, which still covers the screen.
    float x0 = -160.0f, x1 = 1120.0f;
    if (wide()) {
        x0 *= 4.0f / 3.0f;
        x1 *= 4.0f / 3.0f;
    } else {
        x0 += 160.0f;
        x1 += 160.0f;
    }
    float y0 = 0.0f, y1 = 720.0f;
    toCanvas(&x0, &y0);
    toCanvas(&x1, &y1);
    const uint32_t black = rgba(0, 0, 0, 255);
    const ColourVertex a{x0, y0, black}, b{x1, y0, black};
    const ColourVertex c{x0, y1, black}, d{x1, y1, black};
    v[0] = a, v[1] = b, v[2] = c, v[3] = b, v[4] = d, v[5] = c;
    pushPrim(v, 1, 6, nullptr, -1);
}

// Null until the list's creation has been requested, and for good when the font archive was
// missing or refused.
ZUS_TEXLIST* fontTextures(DM_STAFF_ROLL_WORK* work) {
    return work->fontListQueued ? kyTxbListGet(&work->fontList) : nullptr;
}

void drawTextLine(DM_STAFF_ROLL_WORK* work, const DM_STAFF_LINE& line, int32_t index, int32_t top) {
    const DM_STAFF_LINE_TYPE& type = dmStaffLineTypes[line.type];
    const char* text = line.text != nullptr ? line.text : "";
    const size_t n = std::strlen(text);
    if (n == 0)
        return;
    const int32_t width = dmStaffRollTextWidth(text, type.scale);
    const int32_t shift =
        dmStaffRollLineShift(work->ending, wide() ? 1 : 0, work->page, work->pageCount, index);
    // Centres the line on x 640, then shifts it. A width of 200 with a shift of 198 starts the pen
    // at 480 - 100 + 198 + 160 = 738.
    float pen = static_cast<float>(480 - width / 2 + shift + 160);
    const float size = 32.0f * type.scale;
    // One block for the whole line, so its characters go out as a single primitive.
    auto* v =
        static_cast<TexVertex*>(kyDrawAlloc(static_cast<uint32_t>(6 * n * sizeof(TexVertex))));
    if (v == nullptr)
        return;
    const uint32_t colour = rgba(type.r, type.g, type.b, work->textAlpha);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t code = static_cast<uint8_t>(text[i]);
        // Codes past the table draw cell 0 and move the pen by -1 before scaling.
        // dmStaffRollTextWidth uses the same -1, and the two must agree or the line is no longer
        // centred.
        const int cell = code < DM_STAFF_ROLL_FONT_CODES ? dmStaffRollFontCell[code] : 0;
        const int advance = code < DM_STAFF_ROLL_FONT_CODES ? dmStaffRollFontAdvance[code] : -1;
        // The font texture is a grid of 16 columns and 8 rows. Cell 35 is column 3 of row 2, so
        // its corner lies at u 0.1875 and v 0.25.
        const float u = static_cast<float>(cell % 16) / 16.0f;
        const float vv = static_cast<float>(cell / 16) / 8.0f;
        const float y = static_cast<float>(top);
        quadVertices(&v[6 * i], pen, y, pen + size, y + size, u, vv, u + 1.0f / 16.0f,
                     vv + 1.0f / 8.0f, colour);
        // Cut to a whole number for each character, exactly as dmStaffRollTextWidth does it.
        pen += static_cast<float>(static_cast<int32_t>(static_cast<float>(advance) * type.scale));
    }
    pushPrim(v, 2, static_cast<int>(6 * n), fontTextures(work), 0);
}

void drawPictureLine(DM_STAFF_ROLL_WORK* work, const DM_STAFF_LINE& line, int32_t top) {
    const DM_STAFF_LINE_TYPE& type = dmStaffLineTypes[line.type];
    // Picture lines take their texture from the font archive's list, where texture 0 is the font
    // itself. That is why a picture number of 0 marks a text line in drawPage.
    int32_t tex = type.picture;
    if (tex == 3 && gsGetRegion() != GS_REGION_JAPAN)
        tex = 4;
    const float x = 480.0f + 160.0f;
    // The quad is 256 wide around x 640. Its v ends at height / 128, so a line type of height 64
    // shows the upper half of its texture.
    texturedQuad(fontTextures(work), tex, x - 128.0f, static_cast<float>(top), x + 128.0f,
                 static_cast<float>(top + type.height), static_cast<float>(type.height) / 128.0f,
                 rgba(255, 255, 255, work->textAlpha));
}

void drawPagePicture(DM_STAFF_ROLL_WORK* work) {
    if (!work->ending || work->pictureIndex < 0 || !work->pictureListQueued)
        return;
    ZUS_TEXLIST* list = kyTxbListGet(&work->pictureList);
    // The index comes from the page file and is checked against the list before use.
    // reportedPicture remembers the page, so the message appears once and not at each frame the
    // page is drawn.
    if (list == nullptr || work->pictureIndex >= list->count) {
        if (work->reportedPicture != work->page) {
            work->reportedPicture = work->page;
            std::fprintf(stderr, "%s: page %d names picture %d, which the list lacks\n", kYsdPath,
                         work->page, work->pictureIndex);
        }
        return;
    }
    // The picture covers 512 by 288 units, and v ends at 0.5625, which is 288 / 512. It spans x
    // 160 to 672 on a wide screen and 208 to 720 otherwise.
    const float x0 = wide() ? 160.0f : 208.0f;
    texturedQuad(list, work->pictureIndex, x0, 180.0f, x0 + 512.0f, 468.0f, 0.5625f,
                 rgba(255, 255, 255, work->pictureAlpha));
}

void drawPage(DM_STAFF_ROLL_WORK* work) {
    drawBackdrop();
    drawPagePicture(work);
    // The heights are summed first so that the block can be centred on y 360: three lines of
    // height 32 make 96 and start at 312.
    int32_t total = 0;
    for (int32_t i = 0; i < work->lineCount; ++i)
        total += dmStaffLineTypes[work->lines[i].type].height;
    int32_t top = 360 - total / 2;
    for (int32_t i = 0; i < work->lineCount; ++i) {
        const DM_STAFF_LINE& line = work->lines[i];
        if (dmStaffLineTypes[line.type].picture != 0)
            drawPictureLine(work, line, top);
        else
            drawTextLine(work, line, i, top);
        top += dmStaffLineTypes[line.type].height;
    }
    // The quads above only went into kLayer; this one callback, given the layer's number, brings
    // them in at the roll's draw priority.
    const uintptr_t words[2] = {kLayer, 0};
    kyDrawPushCallback(urDrawLayerSorted, kDrawPriority, words);
}

void advancePart(KY_ANIM2D_NODE* part, float step) {
    if (part != nullptr)
        kyAnim2DAdvance(part, step);
}

void placePart(KY_ANIM2D_NODE* part, float x, float y, float step) {
    if (part == nullptr)
        return;
    // The offset applies only between push and pop, so the advance has to happen inside, even with
    // a step of 0. Each push needs its pop, or the offset would carry over to later parts.
    KY_ANIM2D_COMPOSE* top = kyAnim2DComposePush();
    top->x += x;
    top->y += y;
    kyAnim2DAdvance(part, step);
    kyAnim2DComposePop();
    kyAnim2DQueueTree(part);
}

void drawClosing(DM_STAFF_ROLL_WORK* work) {
    if (work->flags & DM_STFRL_LATE_OVERLAY)
        ++work->lateCounter;
    KY_ANIM2D_NODE** a = work->anims;
    const float counter = static_cast<float>(work->closingCounter);
    // Steps start at 0, so a part not named below stands still. With best set, parts 0 to 5 run
    // while the counter is 1 to 239 and parts 6 and 7 run throughout; otherwise only part 8 runs.
    float steps[DM_STFRL_ANIMS] = {};
    if (work->best) {
        const bool running = work->closingCounter >= 1 && work->closingCounter <= 239;
        for (int i = 0; i < 6; ++i)
            steps[i] = running ? 1.0f : 0.0f;
        steps[6] = steps[7] = 1.0f;
        if (a[9] != nullptr)
            kyAnim2DSetTime(a[9], counter);
    } else {
        steps[8] = 1.0f;
    }
    // The counter is raised in stepClosingLoop only when best is set, so without it these parts
    // are held at one time.
    for (int i = 0; i < 8; ++i)
        if (a[i] != nullptr)
            kyAnim2DSetTime(a[i], counter);
    kyAnim2DDrawPriority = static_cast<int32_t>(kDrawPriority);
    // The texture list is a single global word. Parts of one archive are therefore queued and
    // flushed before the list of the next is set; without the flush they could be drawn with the
    // wrong textures.
    kyAnim2DTexList = gmActTexList(&work->animTex[kArcA]);
    for (int i = 0; i < 8; ++i) {
        advancePart(a[i], steps[i]);
        if (a[i] != nullptr)
            kyAnim2DQueueTree(a[i]);
    }
    dmScreenFlush2D();
    kyAnim2DTexList = gmActTexList(&work->animTex[kArcB]);
    for (int i = 8; i < 11; ++i) {
        advancePart(a[i], steps[i]);
        if (a[i] != nullptr)
            kyAnim2DQueueTree(a[i]);
    }
    dmScreenFlush2D();
}

void drawWindow(DM_STAFF_ROLL_WORK* work) {
    kyAnim2DDrawPriority = static_cast<int32_t>(kDrawPriority);
    // The callback receives only the address, so the box lives in draw memory and not on the
    // stack. If none is left the box is missing this frame and the contents are still drawn.
    if (auto* box = static_cast<KY_ANIM2D_FRAME_BOX*>(kyDrawAlloc(sizeof(KY_ANIM2D_FRAME_BOX)))) {
        *box = KY_ANIM2D_FRAME_BOX{0,
                                   gmActTexList(&work->animTex[kArcC]),
                                   0,
                                   480.0f,
                                   360.0f,
                                   380.0f * work->scaleX,
                                   180.0f * work->scaleY};
        kyDrawPushCallbackData(kyAnim2DFrameBoxCallback, kDrawPriority,
                               reinterpret_cast<uintptr_t>(box));
    }
    // While opening, nothing but the growing box is shown. While closing,
    // DM_STFRL_WINDOW_ANIM_DONE is still set, so the contents stay until stepWindowClose clears
    // it.
    if (!(work->flags & DM_STFRL_WINDOW_ANIM_DONE) && work->scaleX < 1.0f)
        return;
    // Two parts animate only while the window waits for a button; after the press they freeze at a
    // step of 0.
    const float waits = (work->flags & DM_STFRL_WINDOW_WAITS) ? 1.0f : 0.0f;
    KY_ANIM2D_NODE** a = work->anims;
    kyAnim2DTexList = gmActTexList(&work->animTex[kArcC]);
    placePart(a[11], 522.0f, 280.0f, 0.0f);
    dmScreenFlush2D();
    kyAnim2DTexList = gmActTexList(&work->animTex[kArcD]);
    placePart(a[12], 400.0f, 274.0f, 0.0f);
    placePart(a[13], 480.0f, 420.0f, waits);
    dmScreenFlush2D();
    kyAnim2DTexList = gmActTexList(&work->animTex[kArcB]);
    placePart(a[10], 480.0f, 340.0f, waits);
    dmScreenFlush2D();
}

void drawFrame(DM_STAFF_ROLL_WORK* work) {
    kyAnim2DLayerMode = 0;
    if (work->drawStage == DM_STFRL_DRAW_PAGES)
        drawPage(work);
    else if (work->drawStage == DM_STFRL_DRAW_CLOSING && work->ending)
        drawClosing(work);
    // Tested apart from the draw stage, because stepClosingEnd has already set the stage to draw
    // nothing when the window comes up.
    if ((work->flags & DM_STFRL_WINDOW_SHOWN) && work->ending)
        drawWindow(work);
}

// ---- steps ----

void stepTake(DM_STAFF_ROLL_WORK* work);
void stepBuild(DM_STAFF_ROLL_WORK* work);
void stepAnimations(DM_STAFF_ROLL_WORK* work);
void stepMusic(DM_STAFF_ROLL_WORK* work);
void stepPage(DM_STAFF_ROLL_WORK* work);
void stepNextPage(DM_STAFF_ROLL_WORK* work);
void stepGap(DM_STAFF_ROLL_WORK* work);
void stepClosing(DM_STAFF_ROLL_WORK* work);
void stepClosingReady(DM_STAFF_ROLL_WORK* work);
void stepClosingLoop(DM_STAFF_ROLL_WORK* work);
void stepClosingEnd(DM_STAFF_ROLL_WORK* work);
void stepAfterClosing(DM_STAFF_ROLL_WORK* work);
void stepWindows(DM_STAFF_ROLL_WORK* work);
void stepWindowOpen(DM_STAFF_ROLL_WORK* work);
void stepWindowWait(DM_STAFF_ROLL_WORK* work);
void stepWindowClose(DM_STAFF_ROLL_WORK* work);
void stepLastFade(DM_STAFF_ROLL_WORK* work);
void stepReleaseSound(DM_STAFF_ROLL_WORK* work);
void stepReleaseAnimations(DM_STAFF_ROLL_WORK* work);
void stepReleaseTextures(DM_STAFF_ROLL_WORK* work);
void stepWaitReleased(DM_STAFF_ROLL_WORK* work);

// A request record may be busy: asked again the next frame.
void request(KY_FILE_REQUEST** out, const char* path) {
    // A request already held is kept, so the steps may call this every run. A refused one is
    // stored as null, which makes the next call ask again.
    if (*out != nullptr)
        return;
    KY_FILE_REQUEST* r = kyFileRequest(path, nullptr, 0);
    *out = r != KY_FILE_NO_REQUEST ? r : nullptr;
}

bool complete(KY_FILE_REQUEST* r) { return r != nullptr && r->state == KY_FILE_STATE_COMPLETE; }

// Takes the buffer out of a finished request and lets the request go.
void* take(KY_FILE_REQUEST** r, uint32_t* size) {
    // The buffer is unhooked before the request is released, so it now belongs to the caller, and
    // freeFiles gives it back. Call it only once complete() holds, since the request is not
    // checked for null.
    void* data = (*r)->buffer;
    *size = (*r)->fileSize;
    (*r)->buffer = nullptr;
    kyFileRelease(*r);
    *r = nullptr;
    return data;
}

GM_ACT_ARCHIVE slotArchive(int32_t slot) {
    uint32_t size = 0;
    void* data = gmStageGetGimmickFile(slot, &size);
    const char* name = data != nullptr ? gmStageFileName(data) : nullptr;
    if (data == nullptr)
        std::fprintf(stderr, "staff roll: the ending stage holds no file in slot %d\n", slot);
    return GM_ACT_ARCHIVE{name != nullptr ? name : "the ending stage's file", data, size, 0};
}

// A texture archive's list: relocated, then its creation requested.
void loadTextureArchive(GM_ACT_ARCHIVE* archive, KY_TXB_LIST* list, int32_t* queued) {
    *queued = 0;
    // On either early return queued stays 0. The ready, drawing and release code then treats the
    // list as absent instead of waiting for it.
    if (archive->data == nullptr)
        return;
    if (kyArcSetupInBlock(archive->data, archive->size, archive->name) < 0)
        return;
    kyTxbListInit(list, archive->data);
    kyTxbListLoad(list);
    *queued = 1;
}

// Step 1.
void stepLoad(DM_STAFF_ROLL_WORK* work) {
    // In ending mode the files are already in the stage's slots and only the page file is
    // requested; otherwise the font is requested too.
    if (work->ending) {
        const int32_t l = language();
        work->font = slotArchive(kSlotFont);
        work->pictures = slotArchive(kSlotPictures);
        work->anim[kArcA] = slotArchive(kSlotEnd);
        work->anim[kArcB] = slotArchive(kSlotEndLanguage + l);
        work->anim[kArcC] = slotArchive(kSlotWindow);
        work->anim[kArcD] = slotArchive(kSlotMessages + l);
    } else {
        work->font = GM_ACT_ARCHIVE{kFontPath, nullptr, 0, 0};
        request(&work->fontRequest, kFontPath);
    }
    request(&work->ysdRequest, kYsdPath);
    work->step = stepTake;
}

// Step 2.
void stepTake(DM_STAFF_ROLL_WORK* work) {
    request(&work->ysdRequest, kYsdPath);
    if (!work->ending && work->font.data == nullptr)
        request(&work->fontRequest, kFontPath);
    // Nothing is taken until everything needed is in. Taking clears the request, so taking the
    // page file early would make the next run's request() load it again.
    if (!complete(work->ysdRequest) || (!work->ending && !complete(work->fontRequest)))
        return;
    uint32_t size = 0;
    work->ysdData = take(&work->ysdRequest, &size);
    work->ysd = DM_YSD_IMAGE{static_cast<const uint8_t*>(work->ysdData), size};
    // The size must not outlive a missing buffer: the readers then get an empty image.
    if (work->ysdData == nullptr)
        work->ysd.size = 0;
    if (!work->ending) {
        work->font.data = take(&work->fontRequest, &work->font.size);
        loadTextureArchive(&work->font, &work->fontList, &work->fontListQueued);
    } else {
        loadTextureArchive(&work->font, &work->fontList, &work->fontListQueued);
        loadTextureArchive(&work->pictures, &work->pictureList, &work->pictureListQueued);
        for (int i = 0; i < DM_STFRL_ANIM_ARCHIVES; ++i) {
            // A skipped archive leaves animData null, and stepAnimations then creates none of its
            // parts.
            if (work->anim[i].data == nullptr)
                continue;
            work->animData[i] = gmActMember(&work->anim[i], 0, GM_ACT_ANIMATION);
            gmActTexLoad(&work->animTex[i], &work->anim[i], 1);
        }
    }
    work->step = stepBuild;
}

// A list that was never queued counts as ready, so a missing archive does not stall the roll.
bool listReady(KY_TXB_LIST* list, int32_t queued) { return !queued || kyTxbListIsLoaded(list); }

// Step 3.
void stepBuild(DM_STAFF_ROLL_WORK* work) {
    if (!listReady(&work->fontList, work->fontListQueued) ||
        !listReady(&work->pictureList, work->pictureListQueued) ||
        !gmActTexAllReady(work->animTex, DM_STFRL_ANIM_ARCHIVES))
        return;
    work->pageCount = static_cast<int32_t>(dmYsdEntryCount(work->ysd));
    work->bgm = gsSoundAllocBgm();
    work->se = gsSoundAllocSe();
    // A sound task is created only when none exists. The flag records that it is the roll's own,
    // since stepReleaseSound must leave anyone else's running.
    if (gsSound.task == nullptr) {
        gsSoundCreateTask(4096, 1, 3);
        work->flags |= DM_STFRL_OWN_SOUND_TASK;
    }
    if (work->ending) {
        objEffectServerCreate(5);
        kyEffectReset();
        static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        static constexpr float kDown[3] = {0.0f, -1.0f, -1.0f};
        objSetLight(0, kWhite, 1.0f, kDown);
        for (int i = 0; i < DM_STFRL_BURSTS; ++i)
            work->bursts[i] = dmEndingBurstCreate(kBursts[i][0], kBursts[i][1]);
        work->step = stepAnimations;
        return;
    }
    // From here abortWithoutPad may act. Before this point a missing pad does not interrupt the
    // loading.
    work->flags |= DM_STFRL_SKIPPABLE;
    work->draw = drawFrame;
    fadePreset(work, 0, 64.0f);
    work->step = stepMusic;
}

// Step 4 (ending mode).
void stepAnimations(DM_STAFF_ROLL_WORK* work) {
    for (int i = 0; i < DM_STFRL_ANIMS; ++i) {
        const AnimSource& s = kAnimSources[i];
        const void* anim = work->animData[s.archive];
        // The part stays null when its animation or part number is missing; the drawing tests for
        // null, so the others still appear.
        if (anim == nullptr)
            continue;
        if (kyKyaGetPart(anim, static_cast<uint32_t>(s.part)) == nullptr) {
            std::fprintf(stderr, "%s: the animation has no part %d\n", work->anim[s.archive].name,
                         s.part);
            continue;
        }
        // Set before the creation, so each part is made under its own archive's list.
        kyAnim2DTexList = gmActTexList(&work->animTex[s.archive]);
        work->anims[i] = kyAnim2DCreatePart(anim, s.part, 0.0f);
    }
    work->flags |= DM_STFRL_SKIPPABLE;
    work->draw = drawFrame;
    urFadeStart(0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 64.0f);
    work->step = stepMusic;
}

// Step 5.
void stepMusic(DM_STAFF_ROLL_WORK* work) {
    if (!fadeDone())
        return;
    // Page 0 is prepared here because stepNextPage only prepares the page after the current one.
    preparePage(work, 0);
    work->gapTimer = kGap;
    gsSoundPlayBgm(work->bgm, work->ending ? "snd_sng_ending" : "snd_sng_z1a1", 0);
    work->input = skipTest;
    work->step = stepPage;
    gsSeqTrace("staff roll: rolls");
}

// The leave path: after the last page or on input.
void leave(DM_STAFF_ROLL_WORK* work) {
    // The page keeps being drawn while it fades, because work->draw stays set. The next step, in
    // either mode, starts by waiting for this fade, and the music fades over the same 80 frames.
    work->step = work->ending ? stepClosing : stepReleaseSound;
    fadePreset(work, 1, 80.0f);
    gsSoundStopBgm(work->bgm, 80);
    work->flags &= ~DM_STFRL_INPUT;
}

// Step 6.
void stepPage(DM_STAFF_ROLL_WORK* work) {
    if (runInput(work)) {
        leave(work);
        return;
    }
    // Tested before the alphas, so a length of 266 gives 266 runs of updateAlphas and one more run
    // to change the step.
    if (work->pageTimer <= 0.0f) {
        work->pageTimer = 0.0f;
        work->step = stepNextPage;
        return;
    }
    updateAlphas(work);
    work->pageTimer -= work->frameStep;
}

// Step 7.
void stepNextPage(DM_STAFF_ROLL_WORK* work) {
    if (runInput(work)) {
        leave(work);
        return;
    }
    if (work->page + 1 < work->pageCount) {
        ++work->page;
        // The new page is drawn from now on, already during the gap, with the text alpha the last
        // page ended on. Its timer does not move until stepPage runs again.
        preparePage(work, work->page);
        work->gapTimer = kGap;
        work->step = stepGap;
        return;
    }
    leave(work);
}

// Step 8.
void stepGap(DM_STAFF_ROLL_WORK* work) {
    if (runInput(work)) {
        leave(work);
        return;
    }
    if (work->gapTimer <= 0.0f) {
        work->gapTimer = 0.0f;
        work->step = stepPage;
        return;
    }
    work->gapTimer -= work->frameStep;
}

// Step 9 (ending mode): the closing scene.
void stepClosing(DM_STAFF_ROLL_WORK* work) {
    // The scene is exchanged only once the fade is over. The bursts are removed through
    // references, so the pointers in the work are cleared too.
    if (!fadeDone())
        return;
    work->drawStage = DM_STFRL_DRAW_CLOSING;
    fadePreset(work, 0, 80.0f);
    for (GM_OBJ_WORK*& burst : work->bursts) {
        dmEndingRemove(burst);
        burst = nullptr;
    }
    work->figure = dmEndingFigureCreate();
    // Needs the figure, so the figure is created first.
    work->carried = dmEndingCarriedCreate(work->figure);
    if (work->best) {
        if (uint32_t* mode = dmEndingFigureMode(work->figure))
            *mode |= DM_ENDING_FIG_BEST;
        work->visitor = dmEndingVisitorCreate();
    }
    work->step = stepClosingReady;
}

// Step 10.
void stepClosingReady(DM_STAFF_ROLL_WORK* work) {
    if (!fadeDone())
        return;
    // The lock holds for the 32 counts set here; until it opens, stepClosingLoop does not look at
    // the buttons.
    work->flags |= DM_STFRL_INPUT_LOCK;
    work->gapTimer = kGap;
    work->input = confirmTest;
    work->step = stepClosingLoop;
    gsSeqTrace("staff roll: closing");
}

// Step 11.
void stepClosingLoop(DM_STAFF_ROLL_WORK* work) {
    // The scene has no time limit: apart from a lost pad, only a confirm or cancel press ends it.
    if ((work->flags & DM_STFRL_INPUT_ALLOWED) && runInput(work)) {
        work->step = stepClosingEnd;
        fadePreset(work, 1, 80.0f);
        return;
    }
    if (work->best) {
        uint32_t* mode = dmEndingFigureMode(work->figure);
        if (mode != nullptr && (*mode & DM_ENDING_FIG_ARRIVED)) {
            // The ramp is a signed byte standing for 0 to 255: 120 + 8 wraps to -128, and -16 is
            // 240. Counted from 0 that takes 30 runs, after which it jumps to 255 and the arrived
            // bit is cleared so that it stops there.
            work->ramp = static_cast<int8_t>(work->ramp + 8);
            if (work->ramp == -16) {
                work->ramp = static_cast<int8_t>(255);
                *mode &= ~DM_ENDING_FIG_ARRIVED;
            }
        }
        if (mode != nullptr && (*mode & DM_ENDING_FIG_DESCENDING)) {
            // Counts only while the figure descends, and drawClosing uses it as the time of its
            // parts. Each value comes up once, so the sound at 140 plays once.
            ++work->closingCounter;
            if (work->closingCounter == 140)
                gsSoundPlaySe(work->se, "Metal_Velko");
            if (work->closingCounter > 240)
                work->flags |= DM_STFRL_LATE_OVERLAY;
        }
        // The visitor's mark is cleared after the figure is told to go, so the signal is passed on
        // once. It is cleared even when the figure has no mode word.
        if (dmEndingVisitorIsGone(work->visitor)) {
            if (mode != nullptr)
                *mode |= DM_ENDING_FIG_GO;
            dmEndingVisitorClearGone(work->visitor);
        }
    }
    if (work->flags & DM_STFRL_INPUT_LOCK) {
        work->gapTimer -= work->frameStep;
        if (work->gapTimer <= 0.0f) {
            work->flags &= ~DM_STFRL_INPUT_LOCK;
            work->flags |= DM_STFRL_INPUT_ALLOWED;
        }
    }
}

// Step 12.
void stepClosingEnd(DM_STAFF_ROLL_WORK* work) {
    if (!fadeDone())
        return;
    for (GM_OBJ_WORK** obj : {&work->figure, &work->carried, &work->visitor}) {
        dmEndingRemove(*obj);
        *obj = nullptr;
    }
    // From here until the window opens nothing of the roll is drawn; drawFrame still runs.
    work->drawStage = DM_STFRL_DRAW_NOTHING;
    urFadeStart(0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 80.0f);
    gsSoundStopBgm(work->bgm, 0);
    work->step = stepAfterClosing;
}

// Step 13.
void stepAfterClosing(DM_STAFF_ROLL_WORK* work) {
    if (!fadeDone())
        return;
    // With best set there is no window: stepWindows finds no request and goes straight to the last
    // fade.
    if (!work->best)
        work->windowRequest |= 1;
    work->step = stepWindows;
}

// Step 14.
void stepWindows(DM_STAFF_ROLL_WORK* work) {
    // Reached twice when there is a window: first with bit 0 set, to open it, then from
    // stepWindowClose with the bit cleared, to go on.
    if (work->windowRequest & 1) {
        work->flags |= DM_STFRL_WINDOW_SHOWN;
        work->scaleTimer = 0.0f;
        work->input = nullptr;
        work->windowIndex = 0;
        gsSoundPlaySe(work->se, "Window");
        work->step = stepWindowOpen;
        return;
    }
    work->step = stepLastFade;
}

void setScale(DM_STAFF_ROLL_WORK* work, float scale) { work->scaleX = work->scaleY = scale; }

// Step 15: the window opens.
void stepWindowOpen(DM_STAFF_ROLL_WORK* work) {
    // The timer runs from 1 to 9, so the scale grows by eighths and is full on the eighth run. The
    // ninth would give 9/8, but it is set back to 1 before anything is drawn.
    work->scaleTimer += 1.0f;
    setScale(work, work->scaleTimer / 8.0f);
    if (work->scaleTimer <= 8.0f)
        return;
    work->scaleTimer = 0.0f;
    setScale(work, 1.0f);
    work->flags |= DM_STFRL_WINDOW_ANIM_DONE | DM_STFRL_WINDOW_WAITS;
    work->input = confirmTest;
    work->step = stepWindowWait;
    gsSeqTrace("staff roll: window");
}

void stepWindowWait(DM_STAFF_ROLL_WORK* work) {
    if (!runInput(work))
        return;
    work->flags &= ~DM_STFRL_WINDOW_WAITS;
    // Starts the closing at full size, 8 / 8.
    work->scaleTimer = 8.0f;
    gsSoundPlaySe(work->se, "Ok");
    work->step = stepWindowClose;
}

void stepWindowClose(DM_STAFF_ROLL_WORK* work) {
    setScale(work, work->scaleTimer / 8.0f);
    work->scaleTimer -= 1.0f;
    // The size falls from 8/8 to 0 over nine runs. Only then are the flags cleared, which until
    // now kept the box and its contents on screen.
    if (work->scaleTimer >= 0.0f)
        return;
    work->scaleTimer = 0.0f;
    setScale(work, 0.0f);
    work->windowRequest &= ~1u;
    work->flags &= ~(DM_STFRL_WINDOW_ANIM_DONE | DM_STFRL_WINDOW_SHOWN);
    work->step = stepWindows;
}

// Step 16.
void stepLastFade(DM_STAFF_ROLL_WORK* work) {
    // A roll aborted for want of a pad skips this step, so the group is not checked then.
    if (work->ending)
        gsAchieveCheckGroup(4);
    urFadeStart(0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 80.0f);
    work->step = stepReleaseSound;
}

// Step 17.
void stepReleaseSound(DM_STAFF_ROLL_WORK* work) {
    if (!fadeDone())
        return;
    // Only a sound task the roll created itself is stopped and killed. Each handle below is
    // cleared once given back, so a second pass through this step leaves it alone.
    if (work->flags & DM_STFRL_OWN_SOUND_TASK) {
        gsSoundStopAll();
        gsSoundKillTask();
        work->flags &= ~DM_STFRL_OWN_SOUND_TASK;
    }
    if (work->bgm != nullptr) {
        gsSoundStopBgm(work->bgm, 0);
        gsSoundReleaseBgm(work->bgm);
        work->bgm = nullptr;
    }
    if (work->se != nullptr) {
        gsSoundReleaseSe(work->se);
        work->se = nullptr;
    }
    // Must come before the parts and textures go: rollMain calls draw after the step in the same
    // run and would otherwise use them.
    work->draw = nullptr;
    work->step = stepReleaseAnimations;
}

void freeAnims(DM_STAFF_ROLL_WORK* work) {
    for (KY_ANIM2D_NODE*& part : work->anims)
        dmScreenPartFree(&part);
}

// Step 18.
void stepReleaseAnimations(DM_STAFF_ROLL_WORK* work) {
    freeAnims(work);
    work->step = stepReleaseTextures;
}

// Step 19: once the lists that drew the roll are drawn.
void stepReleaseTextures(DM_STAFF_ROLL_WORK* work) {
    // Noting in every run keeps the first note while it is pending, so the wait is not pushed
    // back. The record is static and therefore outlives the task's work.
    static DM_SCREEN_LET_GO letGo = {};
    dmScreenLetGoNote(&letGo);
    if (!dmScreenLetGoIsDue(&letGo))
        return;
    if (work->fontListQueued)
        kyTxbListRelease(&work->fontList);
    if (work->pictureListQueued)
        kyTxbListRelease(&work->pictureList);
    gmActTexReleaseAll(work->animTex, DM_STFRL_ANIM_ARCHIVES);
    if (work->ending) {
        objMarkAllDead();
        objCameraKill();
    }
    work->step = stepWaitReleased;
}

bool listReleased(KY_TXB_LIST* list, int32_t* queued) {
    // Clearing queued makes later polls pass at once, and tells the other code that the list is
    // gone.
    if (*queued && !kyTxbListIsReleased(list))
        return false;
    *queued = 0;
    return true;
}

void freeFiles(DM_STAFF_ROLL_WORK* work) {
    // In ending mode the font belongs to the stage, so only the pointer is dropped. Requests still
    // held are let go further down, for a roll killed while loading.
    if (!work->ending && work->font.data != nullptr)
        kyHeapFree(work->font.data);
    work->font.data = nullptr;
    if (work->ysdData != nullptr)
        kyHeapFree(work->ysdData);
    work->ysdData = nullptr;
    work->ysd = DM_YSD_IMAGE{nullptr, 0};
    freeLines(work);
    for (KY_FILE_REQUEST** r : {&work->fontRequest, &work->ysdRequest}) {
        if (*r != nullptr)
            kyFileRelease(*r);
        *r = nullptr;
    }
}

// Step 20.
void stepWaitReleased(DM_STAFF_ROLL_WORK* work) {
    // Both lists are polled before the condition: inside it, the || would skip them while the
    // animation textures are still waiting.
    const bool font = listReleased(&work->fontList, &work->fontListQueued);
    const bool pictures = listReleased(&work->pictureList, &work->pictureListQueued);
    if (!gmActTexFreeAll(work->animTex, DM_STFRL_ANIM_ARCHIVES) || !font || !pictures)
        return;
    // The ending stage keeps its files; the unload frees them.
    for (GM_ACT_ARCHIVE& a : work->anim)
        a.data = nullptr;
    work->pictures.data = nullptr;
    freeFiles(work);
    // rollMain sees this at its next run, chooses the exit and kills the task.
    work->flags |= DM_STFRL_FINISHED;
    work->step = nullptr;
}

// The pad lost while the roll can be skipped: it leaves at once.
void abortWithoutPad(DM_STAFF_ROLL_WORK* work) {
    if (!(work->flags & DM_STFRL_SKIPPABLE) || !dmScreenNoPad())
        return;
    // Dropping DM_STFRL_SKIPPABLE makes the abort happen once. It goes straight to the sound
    // release, past the closing scene, the window and the last fade.
    work->flags &= ~(DM_STFRL_SKIPPABLE | DM_STFRL_INPUT | DM_STFRL_INPUT_LOCK |
                     DM_STFRL_INPUT_ALLOWED | DM_STFRL_WINDOW_WAITS);
    work->flags |= DM_STFRL_ABORTED;
    work->step = stepReleaseSound;
    fadePreset(work, 1, work->inGame ? 80.0f : 64.0f);
    gsSoundStopBgm(work->bgm, 79);
    work->scaleTimer = 0.0f;
    work->input = nullptr;
    work->windowIndex = 0;
}

void rollRelease(GS_TASK_HEADER* header) {
    DM_STAFF_ROLL_WORK* work = workOf(header);
    if (holder == header)
        holder = nullptr;
    // Killed from outside: what the steps did not give back yet.
    freeAnims(work);
    // The ending stage's files are not freed here: the unload started below does that. The other
    // mode owns its files, and freeFiles copes with them being gone already.
    if (work->ending) {
        objEffectServerKill();
        objCameraKill();
        gmPlayUnloadWaitCreate();
    } else {
        freeFiles(work);
    }
}

void rollMain(GS_TASK_HEADER* header) {
    DM_STAFF_ROLL_WORK* work = workOf(header);
    if (work->flags & DM_STFRL_FINISHED) {
        if (work->ending) {
            const GS_SEQ_STATE* seq = gsSeqGetState();
            // Exit 1 needs both an aborted roll and a second exit in the scene table; otherwise
            // exit 0 is taken.
            const bool title = (work->flags & DM_STFRL_ABORTED) && seq->table != nullptr &&
                               seq->table[GS_SCENE_STAFF_ROLL].next[1] != 0;
            gsSeqSelectExit(title ? 1 : 0);
        } else if (gsSeqGetState()->currentId == GS_SCENE_STAFF_ROLL) {
            // Scene 10 reached some other way than from the final stage has
            // nobody to end it: it leaves by its first exit.
            gsSeqSelectExit(0);
            gsSeqRequestNext();
        }
        gsTaskKill(header);
        return;
    }
    // Runs before the step, so a lost pad replaces the step in the same run. Drawing comes last
    // and shows what the step has just set.
    abortWithoutPad(work);
    if (work->step != nullptr)
        work->step(work);
    if (work->draw != nullptr)
        work->draw(work);
}

}  // namespace

int32_t dmStaffRollTextWidth(const char* text, float scale) {
    int32_t width = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        const uint8_t code = static_cast<uint8_t>(*c);
        const int advance = code < DM_STAFF_ROLL_FONT_CODES ? dmStaffRollFontAdvance[code] : -1;
        width += static_cast<int32_t>(static_cast<float>(advance) * scale);
    }
    return width;
}

int32_t dmStaffRollLineShift(int32_t ending, int32_t wideScreen, int32_t page, int32_t pageCount,
                             int32_t line) {
    if (!ending || page == pageCount - 1)
        return 0;
    if (line == 0 && (page == 0 || page == 7 || page == 44))
        return 0;
    return wideScreen ? 330 : 198;
}

// Releases the textures without the wait for draw lists in stepReleaseTextures. The queued marks
// are cleared so that the steps and the drawing no longer use the two lists.
void dmStaffRollReleaseNow() {
    if (holder == nullptr)
        return;
    DM_STAFF_ROLL_WORK* work = workOf(holder);
    if (work->fontListQueued)
        kyTxbListReleaseNow(&work->fontList);
    if (work->pictureListQueued)
        kyTxbListReleaseNow(&work->pictureList);
    work->fontListQueued = work->pictureListQueued = 0;
    gmActTexReleaseAllNow(work->animTex, DM_STFRL_ANIM_ARCHIVES);
}

void dmStaffRollStart() {
    if (holder != nullptr) {
        std::fprintf(stderr, "dmStaffRollStart: the staff roll runs already\n");
        return;
    }
    const GS_SEQ_STATE* seq = gsSeqGetState();
    holder = gsTaskCreate("STAFFROLL_MAIN", kGroupIndex, rollMain, rollRelease, 0, kPauseLevel,
                          kTaskPriority, sizeof(DM_STAFF_ROLL_WORK));
    // A failed creation leaves holder null, so dmStaffRollIsDone reports the roll as done at once.
    if (holder == nullptr)
        return;
    DM_STAFF_ROLL_WORK* work = workOf(holder);
    // The previous scene decides the mode, which settles who owns the files, whether the closing
    // scene plays and how the roll exits. The present scene only decides inGame.
    work->ending = seq->previousId == GS_SCENE_GAME_MAIN_FINAL ? 1 : 0;
    work->inGame =
        seq->currentId == GS_SCENE_GAME_MAIN || seq->currentId == GS_SCENE_SPECIAL_ENTRY ? 1 : 0;
    work->frameStep = 1.0f;
    work->best = (gsGameStatus.statusFlag & GS_STATUS_ALL_SPECIAL) ? 1 : 0;
    // No page has this number, so a bad picture on page 0 is reported too.
    work->reportedPicture = -1;
    work->step = stepLoad;
}

int dmStaffRollIsDone() { return holder == nullptr ? 1 : 0; }

// The pointer is good only while the task lives; it is null when no roll runs.
DM_STAFF_ROLL_WORK* dmStaffRollGetWork() { return holder != nullptr ? workOf(holder) : nullptr; }
