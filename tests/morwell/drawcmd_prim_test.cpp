// The depth-sorted pass and the primitive and effect commands on the null
// backend: order, capacity, the state around the pass, draw-now against
// blended records, skipped vertex types, record states and the 2D canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "library/morwell/source/library/ky_effobj.h"
#include "library/zu/zu_prim.h"
#include "library/zu/zu_texture.h"
#include "tests/morwell/drawcmd_fixture.h"

namespace {

constexpr uint32_t kKey = 0x32;

// The handler is a plain function without user data, so what it sees goes into a global that SetUp
// clears.
std::vector<void*> sortedSeen;

// Stands in for the application's handler of sorted items and notes each item by its data pointer.
// It also dirties the render state, so a test can tell whether the pass restores it.
void recordSorted(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b) {
    EXPECT_EQ(0u, a);
    EXPECT_EQ(0u, b);
    sortedSeen.push_back(cmd->data);
    kyRenderStateSetColor3(2, 0.5f, 0.5f, 0.5f);  // the pass puts the state back afterwards
}

class SortedPass : public DrawCmdDevice {
protected:
    void SetUp() override {
        DrawCmdDevice::SetUp();
        // Items with handler numbers 0, 3 and 7 all arrive at recordSorted; the draw system's own
        // commands in these tests carry negative numbers.
        kyDrawSetAppProcs(nullptr, recordSorted);
        sortedSeen.clear();
    }
    KY_DRAW_CMD item(int32_t handler, void* data) { return KY_DRAW_CMD{0, handler, data}; }
};

// Keys 300, 100 and 300 are added in that order. The two 300s come first, the later of them
// leading, so the result is third, first, second.
TEST_F(SortedPass, ItemsDrawByDescendingKeyTheLaterFirstAmongEqualKeys) {
    // The integers are never read; only their addresses serve as distinct marks.
    int first, second, third;
    KY_DRAW_CMD items[] = {item(0, &first), item(3, &second), item(7, &third)};
    kyDrawAddSorted(&items[0], 300);
    kyDrawAddSorted(&items[1], 100);
    kyDrawAddSorted(&items[2], 300);
    // Moves the state away from its defaults, so a pass that merely reset it would fail the
    // comparison.
    kyRenderStateSetFogRange(3, 4);
    KY_RENDER_STATE before;
    kyRenderStateGet(&before);
    kyDrawFlushSorted();
    EXPECT_EQ((std::vector<void*>{&third, &first, &second}), sortedSeen);
    EXPECT_EQ(0, std::memcmp(&before, kyRenderStateGet(nullptr), sizeof before));
    EXPECT_EQ(0, kyDrawGetSortedCount());
    sortedSeen.clear();
    kyDrawFlushSorted();  // empty: nothing drawn
    EXPECT_TRUE(sortedSeen.empty());
}

TEST_F(SortedPass, The513thItemOfAFrameIsDroppedWithOneLine) {
    // Two items beyond the limit are added, so the single log line covers both drops and is not
    // written once per item.
    std::vector<KY_DRAW_CMD> items(KY_DRAW_SORTED_MAX + 2, item(0, nullptr));
    testing::internal::CaptureStderr();
    for (size_t i = 0; i < items.size(); ++i) {
        // Each item carries its own address. The vector has its full size from the start, so these
        // addresses stay valid.
        items[i].data = &items[i];
        kyDrawAddSorted(&items[i], static_cast<int32_t>(i));
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, std::count(log.begin(), log.end(), '\n')) << log;
    EXPECT_EQ(KY_DRAW_SORTED_MAX, kyDrawGetSortedCount());
    kyDrawFlushSorted();
    ASSERT_EQ(512u, sortedSeen.size());
    // The key equals the index, so the highest index kept is drawn first. Items 512 and 513 had
    // higher keys but arrived too late: a full list does not make room for them.
    EXPECT_EQ(&items[511], sortedSeen.front());
    EXPECT_EQ(&items[0], sortedSeen.back());

    // Each drawn frame starts with an empty list.
    kyDrawAddSorted(&items[0], 0);
    kyDrawFrameReset();
    EXPECT_EQ(0, kyDrawGetSortedCount());
}

// ---- primitives ----

struct ColourVertex {
    // Position, colour and texture coordinates take 12 + 4 + 8 = 24 bytes.
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Adds a one-entry texture list to the sorted-pass fixture and counts draws through the call log
// of the null device.
class DrawPrim : public SortedPass {
protected:
    void SetUp() override {
        SortedPass::SetUp();
        listMemory.assign(zuCalcTexListSize(1), 0);
        zuInitTexList(&list, 1, listMemory.data());
        // Setting up may already have made device calls; they are dropped so that counts begin at
        // zero.
        d3d9NullClearCalls(device);
    }
    // Builds one triangle record. The blend factors are filled in even when blend is 0, so the
    // flag alone decides whether they are used.
    KY_DRAW_PRIM record(int type, int blend, int drawNow) {
        KY_DRAW_PRIM p{};
        p.vertices = vertices;
        p.vertexType = type;
        p.kind = 0;
        p.vertexCount = 3;
        p.texList = list;
        p.texIndex = 0;
        p.blend = blend;
        p.depth = 2.5f;
        kyDrawSetBlendPreset(1, &p);
        p.drawNow = static_cast<uint16_t>(drawNow);
        // The two wrap modes differ from each other and from 0, so swapped or missing values show
        // up.
        p.wrapU = 1;
        p.wrapV = 2;
        return p;
    }

    std::vector<uint8_t> listMemory;
    ZUS_TEXLIST* list = nullptr;
    ColourVertex vertices[3] = {
        {0, 0, 0, 0xFF0000FF, 0, 0}, {1, 0, 0, 0x00FF00FF, 1, 0}, {0, 1, 0, 0x0000FFFF, 0, 1}};
};

// Of the four combinations only blend without drawNow waits for the sorted pass; the others are
// drawn at play. The 3D and the 2D form follow the same rule.
TEST_F(DrawPrim, BlendedRecordsWaitForTheSortedPassUnlessDrawnNow) {
    using Push = void (*)(uint32_t, const KY_DRAW_PRIM*);
    struct Case {
        Push push;
        int type;
    };
    for (const Case c : {Case{kyDrawPushPrim, 4}, Case{kyDrawPushPrim2D, 1}}) {
        SCOPED_TRACE(c.type);
        struct Row {
            int blend, drawNow;
            bool deferred;
        };
        for (const Row r :
             {Row{0, 0, false}, Row{1, 1, false}, Row{0, 1, false}, Row{1, 0, true}}) {
            SCOPED_TRACE(testing::Message() << r.blend << r.drawNow);
            const KY_DRAW_PRIM p = record(c.type, r.blend, r.drawNow);
            c.push(kKey, &p);
            // 7 is neither a value of the record nor the 0 of a deferred draw, so the values
            // checked below must have been written by the draw itself.
            zuPrimState.wrapU = zuPrimState.wrapV = 7;
            d3d9NullClearCalls(device);
            play(kKey);
            EXPECT_EQ(r.deferred ? 0 : 1, drawCalls("DrawPrimitive"));
            EXPECT_EQ(r.deferred ? 1 : 0, kyDrawGetSortedCount());
            if (!r.deferred) {
                EXPECT_EQ(1, zuPrimState.wrapU) << "the record's wrap modes";
                EXPECT_EQ(2, zuPrimState.wrapV);
                continue;
            }
            kyDrawFlushSorted();
            // The log was last cleared before play and showed no draw then, so this one call
            // belongs to the flush.
            EXPECT_EQ(1, drawCalls("DrawPrimitive"));
            EXPECT_EQ(0, zuPrimState.wrapU) << "deferred records wrap both ways";
            EXPECT_EQ(0, zuPrimState.wrapV);
        }
    }
}

// Of types 0 to 5 the 3D form draws 2 and 4 and the 2D form draws 1 and 2. A skipped type makes no
// draw call and does not stop the list.
TEST_F(DrawPrim, OnlyColouredVertexTypesAreDrawn) {
    for (int type = 0; type <= 5; ++type) {
        SCOPED_TRACE(type);
        const KY_DRAW_PRIM p3 = record(type, 0, 1);
        kyDrawPushPrim(kKey, &p3);
        d3d9NullClearCalls(device);
        play(kKey);
        EXPECT_EQ(type == 2 || type == 4 ? 1 : 0, drawCalls("DrawPrimitive"));
        const KY_DRAW_PRIM p2 = record(type, 0, 1);
        kyDrawPushPrim2D(kKey, &p2);
        d3d9NullClearCalls(device);
        play(kKey);
        EXPECT_EQ(type == 1 || type == 2 ? 1 : 0, drawCalls("DrawPrimitive"));
    }
}

// Unlike the model commands, a deferred record ignores the matrix on the stack at the push. If (9,
// 9, 9) were included, x would be 10 and z would be 12 instead of 1 and 3.
TEST_F(DrawPrim, DeferredRecordsDrawUnderTheTopAtPlayAndTheView) {
    const ZUS_MATRIX recorded = translate(9, 9, 9);
    kyMatrixPush(&recorded);
    const KY_DRAW_PRIM p = record(4, 1, 0);
    kyDrawPushPrim(kKey, &p);
    kyMatrixReset();
    const ZUS_MATRIX top = translate(1, 0, 0);
    kyMatrixPush(&top);
    kyViewMatrix = translate(0, 0, 3);
    play(kKey);
    // The stack is emptied before the flush, so the translation by 1 must have been saved during
    // play.
    kyMatrixReset();
    kyDrawFlushSorted();
    EXPECT_EQ(1.0f, zuPrimState.matrix3D.m[3][0]);
    EXPECT_EQ(3.0f, zuPrimState.matrix3D.m[3][2]);
}

TEST_F(DrawPrim, PushesCopyTheRecordAndTheTopMatrix) {
    const ZUS_MATRIX top = translate(4, 5, 6);
    kyMatrixPush(&top);
    KY_DRAW_PRIM p = record(4, 1, 0);
    kyDrawPushPrim(kKey, &p);
    KY_DRAW_EFFECT effect{};
    effect.vertexCount = 4;
    kyDrawPushEffect(kKey, &effect);
    p.vertexCount = 99;  // the copy is taken at the push
    const KY_DRAW_LIST* recording = kyDrawGetList(kyDrawGetRecordingSlot());
    // The commands begin one element past the list's commands pointer, hence the + 1. The list is
    // read while it is still recording.
    const auto* commands = reinterpret_cast<const KY_DRAW_CMD*>(recording->commands + 1);
    ASSERT_EQ(-14, commands[0].handler);
    const auto* prim = static_cast<const KY_DRAW_PRIM_PARAM*>(commands[0].data);
    EXPECT_EQ(3, prim->prim.vertexCount);
    // The record's matrix pointer is turned to the copy stored beside it, so the command does not
    // depend on the caller's stack.
    EXPECT_EQ(&prim->matrixCopy, prim->prim.matrix);
    // The translation sits in row 3, so [3][1] is the y of 5, and [3][2] in the effect below is
    // the z of 6.
    EXPECT_EQ(5.0f, prim->prim.matrix->m[3][1]);
    ASSERT_EQ(-15, commands[1].handler);
    const auto* copied = static_cast<const KY_DRAW_EFFECT*>(commands[1].data);
    EXPECT_EQ(4, copied->vertexCount);
    EXPECT_EQ(6.0f, copied->matrix->m[3][2]);
    EXPECT_NE(&top, copied->matrix);
    play(kKey);  // the effect reaches the distortion effects' draw
}

TEST_F(DrawPrim, BlendPresetsAndRecordStates) {
    struct Preset {
        int preset;
        int32_t source, dest, equation;
    };
    for (const Preset c :
         {Preset{0, 0x302, 0x303, 0x8006}, Preset{1, 0x302, 1, 0x8006}, Preset{2, 0x302, 1, 0x800B},
          Preset{3, 11, 12, 13}, Preset{-1, 11, 12, 13}}) {
        KY_DRAW_PRIM p{};
        // These three values act as markers: presets 0 to 2 replace all of them, while 3 and -1
        // lie outside the range and leave the record as it was.
        p.sourceFactor = 11;
        p.destFactor = 12;
        p.blendEquation = 13;
        kyDrawSetBlendPreset(c.preset, &p);
        EXPECT_EQ(c.source, p.sourceFactor) << c.preset;
        EXPECT_EQ(c.dest, p.destFactor) << c.preset;
        EXPECT_EQ(c.equation, p.blendEquation) << c.preset;
    }

    using Apply = void (*)(const KY_DRAW_PRIM*);
    for (const bool is3D : {true, false}) {
        SCOPED_TRACE(is3D ? "3D" : "2D");
        const Apply apply = is3D ? kyDrawPrimApplyState : kyDrawPrimApplyState2D;
        ZUS_PRIM_PASS_STATE& s = is3D ? zuPrimState.pass3D : zuPrimState.pass2D;
        // Zeroing the state first means that a field the call leaves alone still reads 0, which
        // the second half relies on.
        s = ZUS_PRIM_PASS_STATE{};
        KY_DRAW_PRIM on = record(4, 1, 0);
        on.alphaTest = 1;
        on.depthTest = 1;
        apply(&on);
        EXPECT_EQ(1, s.alphaTest);
        EXPECT_EQ(0x204u, s.alphaFunc);
        EXPECT_EQ(128u, s.alphaRef);
        // The record's flag is inverted: depthWriteOff is 0 here, so depth writing is on.
        EXPECT_EQ(1, s.depthWrite);
        EXPECT_EQ(1, s.depthTest);
        EXPECT_EQ(0x203u, s.depthFunc);
        EXPECT_EQ(1, s.blendSet);
        EXPECT_EQ(1u, s.blendDest);

        s = ZUS_PRIM_PASS_STATE{};
        // This record still carries the factors of preset 1, so an empty blend state shows that
        // the flag was honoured.
        KY_DRAW_PRIM off = record(4, 0, 0);
        off.depthWriteOff = 1;
        apply(&off);
        EXPECT_EQ(0, s.alphaTest);
        EXPECT_EQ(0u, s.alphaFunc) << "an alpha test that is off sets no compare";
        EXPECT_EQ(0, s.depthWrite);
        EXPECT_EQ(0, s.depthTest);
        EXPECT_EQ(0u, s.depthFunc);
        EXPECT_EQ(0, s.blendSet) << "an unblended record sets no blend";
    }
}

TEST_F(DrawPrim, ColouredPointsAreDrawnAtTheirPositions) {
    struct Point {
        float x, y;
        uint32_t colour;
    };
    const Point points[3] = {{10, 20, 0xFF0000FF}, {30, 40, 0x00FF00FF}, {50, 60, 0x0000FFFF}};
    zuBeginPrim2D(1, 0);
    kyDrawPoints2DNow(1, points, 3, 0.0f);
    zuEndPrim();
    ASSERT_EQ(1, drawCalls("DrawPrimitive"));
    // Each 12-byte point becomes a 20-byte vertex in the ring buffer, with x and y in its first 8
    // bytes, so three points fill 60 bytes.
    const std::vector<uint8_t> bytes = ringBytes(zuGetDynamicVertexOffset(), 60);
    for (int i = 0; i < 3; ++i) {
        float xy[2];
        std::memcpy(xy, bytes.data() + 20 * i, sizeof xy);
        EXPECT_EQ(points[i].x, xy[0]);
        EXPECT_EQ(points[i].y, xy[1]);
    }

    // The canvas copies every word beside the position.
    uint32_t out[5] = {};
    const float in[5] = {1.5f, 2.5f, 3.0f, 4.0f, 5.0f};
    // One vertex is five words. The comparison covers all 20 bytes, so the position too must come
    // through unchanged on this canvas.
    kyDrawScale2DXYUVC(out, in, 1);
    EXPECT_EQ(0, std::memcmp(in, out, sizeof in));
}

}  // namespace
