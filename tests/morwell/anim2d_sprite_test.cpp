// 2D sprites on the game thread: the draw list (sort, capacity, one tree by
// itself), the layout table, what a flush records in each mode, and frame
// boxes, read back from the recorded command list.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_heap.h"
#include "tests/morwell/kya_fixture.h"

namespace {

// Differs from the callback layer's key, so a command's key tells which mode recorded it.
constexpr uint32_t kLayer = 0x77;
// Handler numbers as they appear in the recorded commands. The tests tell primitives and fog
// settings apart by them, so they must match what the recorder writes.
constexpr int32_t kPrimHandler = -14;
constexpr int32_t kFogEnable = -23;
constexpr int32_t kFogColor = -24;
constexpr int32_t kFogRange = -25;

// Only the address matters here: the tests record it and compare it, and never read through it.
ZUS_TEXLIST* const kListA = reinterpret_cast<ZUS_TEXLIST*>(uintptr_t{0x1000});

// Runs the sprite code up to the recorded command list and stops there. Nothing is played back, so
// no device is needed and the results are read straight from the list's memory.
struct SpriteTest : testing::Test {
    // Owns the prepared animation data. prepare returns a bare pointer into a block, and holding
    // the blocks by unique_ptr keeps their addresses fixed when the vector grows.
    std::vector<std::unique_ptr<ExactBlock>> blocks;

    void SetUp() override {
        // The heap comes up first and goes down last; TearDown undoes these steps in reverse
        // order.
        kyHeapInit(4 << 20);
        kyDrawInit(0x20000, 0x100000, 0x1000);
        kyDrawListInit(0);
        kyAnim2DInit();
        // Mode 0 records one callback per flush; tests that want separate primitives on kLayer
        // switch to mode 1 themselves.
        kyAnim2DLayerMode = 0;
        kyAnim2DLayerKey = kLayer;
        kyCanvas.wide = 1;
    }
    void TearDown() override {
        kyAnim2DTerm();
        kyDrawListTerm();
        kyDrawTerm();
        kyHeapDestroy();
        // The mode is a global that some tests set to 1, so it is put back for whatever runs next.
        kyAnim2DLayerMode = 0;
    }
    // Writes the animation to bytes and relocates it in place, after which nodes can be created
    // from the result. The check is an EXPECT because gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    const void* prepare(const DkKya& kya) {
        blocks.push_back(std::make_unique<ExactBlock>(dkWriteKya(kya)));
        EXPECT_EQ(1, kyKyaRelocateInBlock(blocks.back()->data(), blocks.back()->size()));
        return blocks.back()->data();
    }
    // The commands recorded so far.
    static std::vector<KY_DRAW_CMD> recorded() {
        const KY_DRAW_LIST* list = kyDrawGetList(kyDrawGetRecordingSlot());
        // Commands start behind the header and a reserved area whose size the header gives.
        const size_t start = sizeof(KY_DRAW_LIST_HEADER) + list->commands->reservedSize;
        const auto* first = reinterpret_cast<const KY_DRAW_CMD*>(
            reinterpret_cast<const unsigned char*>(list->commands) + start);
        // commandBytes counts from the start of the header, so the offset is taken off before
        // dividing.
        const size_t n = (list->commandBytes - start) / sizeof(KY_DRAW_CMD);
        std::vector<KY_DRAW_CMD> out;
        for (size_t i = 0; i < n; ++i) {
            // The command is copied but its data pointer still leads into the recorded memory, so
            // use the result before the list is reset or torn down.
            out.push_back({first[i].key, first[i].handler, first[i].data});
        }
        return out;
    }
    static std::vector<const KY_DRAW_PRIM*> prims() {
        std::vector<const KY_DRAW_PRIM*> out;
        for (const KY_DRAW_CMD& c : recorded()) {
            if (c.handler == kPrimHandler) {
                out.push_back(static_cast<const KY_DRAW_PRIM*>(c.data));
            }
        }
        return out;
    }
};

TEST_F(SpriteTest, LayoutTable) {
    struct Case {
        // One input x with the x expected on a wide canvas and on a 4:3 one. The 960-unit layout
        // is centred on 1280 units by adding 160. On a wide canvas, right alignment adds 320
        // instead, and the inset moves x by 24 towards the middle: 100 + 320 - 24 = 396.
        uint32_t layout;
        float x;
        float wide;
        float narrow;
    } cases[] = {
        {0, 960, 1280, 1120},   // stretch: x 4/3
        {1, 100, 260, 260},     // centre
        {2, 100, 100, 260},     // left
        {0x12, 100, 124, 260},  // left, inset
        {3, 100, 420, 260},     // right
        {0x13, 100, 396, 260},  // right, inset
    };
    for (const Case& c : cases) {
        for (int wide : {1, 0}) {
            SCOPED_TRACE(testing::Message() << "layout " << c.layout << (wide ? " wide" : " 4:3"));
            kyCanvas.wide = wide;
            KY_ANIM2D_VERTEX v[4] = {};
            KY_ANIM2D_VERTEX_COLOR q[4] = {};
            for (int i = 0; i < 4; ++i) {
                // Both vertex formats get the same x, so one expected value serves for the two
                // adjust functions.
                v[i].x = q[i].x = c.x;
            }
            kyAnim2DLayoutAdjustVerts(v, c.layout);
            kyAnim2DLayoutAdjustQuad(q, c.layout);
            // Checking the last of the four vertices shows that the whole quad was moved and not
            // just its first corner.
            EXPECT_EQ(wide ? c.wide : c.narrow, v[3].x);
            EXPECT_EQ(wide ? c.wide : c.narrow, q[3].x);
        }
    }
    // Layout type 2 and unknown types leave x on a wide window.
    kyCanvas.wide = 1;
    KY_ANIM2D_VERTEX v[2] = {{50, 0, 0, 0, 0, 0}, {60, 0, 0, 0, 0, 0}};
    kyAnim2DLayoutAdjust(2, 9, v);
    EXPECT_EQ(60, v[1].x);
}

// With depths 3, 7, 3, 7, 1 the order is by falling z, and equal depths keep the order they were
// queued in: parts 1, 3, then 0, 2, then 4.
TEST_F(SpriteTest, SortIsStableFarToNear) {
    // x serves as the part's number, so the sorted order can be read back from it.
    KY_ANIM2D_PART parts[5] = {handPart(0, 0, 3), handPart(1, 0, 7), handPart(2, 0, 3),
                               handPart(3, 0, 7), handPart(4, 0, 1)};
    KY_ANIM2D_DRAW_LIST* list = kyAnim2DGetDrawList();
    for (KY_ANIM2D_PART& p : parts) {
        // An entry carries its own sort depth beside the part pointer, so code that fills the list
        // by hand must set both.
        list->base[list->count++] = {&p, p.z};
    }
    kyAnim2DSortDrawList();
    std::vector<float> order;
    for (int i = 0; i < list->count; ++i) {
        order.push_back(list->base[i].part->x);
    }
    EXPECT_EQ((std::vector<float>{1, 3, 0, 2, 4}), order);

    KY_ANIM2D_PART five = handPart(0, 0, 5), one = handPart(1, 0, 1), again = handPart(2, 0, 5);
    // Clearing sets the count back to zero, and the list pointer fetched earlier stays usable.
    kyAnim2DClearDrawList();
    for (KY_ANIM2D_PART* p : {&five, &one, &again}) {
        list->base[list->count++] = {p, p->z};
    }
    kyAnim2DSortDrawList();
    EXPECT_EQ(&five, list->base[0].part);
    EXPECT_EQ(&again, list->base[1].part);
    EXPECT_EQ(&one, list->base[2].part);
}

TEST_F(SpriteTest, ListKeepsTheFirst256AndTreesDrawnAloneLeaveIt) {
    const void* data = prepare(kyaOfParts({kyaStill(0, 0), kyaStill(5, 5)}));
    std::vector<KY_ANIM2D_NODE*> nodes;
    for (int i = 0; i < 200; ++i) {
        nodes.push_back(kyAnim2DCreatePart(data, i % 2, 0));
    }
    KY_ANIM2D_DRAW_LIST* list = kyAnim2DGetDrawList();
    for (int i = 0; i < 100; ++i) {
        kyAnim2DQueueTree(nodes[i]);
    }
    // A tree drawn by itself is recorded at once and leaves the list as it was.
    const int reached = kyAnim2DDrawTree(nodes[100]);
    // The tree goes in behind the 100 queued entries, so the count reached is 101; afterwards the
    // count is back at 100.
    EXPECT_EQ(101, reached);
    EXPECT_EQ(100, list->count);
    EXPECT_EQ(nodes[99]->part, list->base[99].part);
    ASSERT_EQ(1u, recorded().size());
    const auto* callback = static_cast<const KY_DRAW_CALLBACK*>(recorded()[0].data);
    // The flush holds the one part drawn alone, not the 100 that were waiting in the list.
    EXPECT_EQ(1u, reinterpret_cast<const KY_ANIM2D_FLUSH*>(callback->data[0])->count);

    testing::internal::CaptureStderr();
    // Another 200 parts on top of 100 would make 300, so the last 44 are turned away.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 100; ++i) {
            kyAnim2DQueueTree(nodes[100 + i]);
        }
    }
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("256"));
    EXPECT_EQ(KY_ANIM2D_POOL_SIZE, list->count);
    // Entries 100-199 come from the first round and 200-255 from the second, so the last slot
    // holds node 100 + 55 = 155.
    EXPECT_EQ(nodes[155]->part, list->base[255].part);
    // With no free slot the tree cannot be added, so the count stays at 256.
    EXPECT_EQ(KY_ANIM2D_POOL_SIZE, kyAnim2DDrawTree(nodes[0]));
    EXPECT_EQ(1u, recorded().size()) << "a full list records nothing";
    for (KY_ANIM2D_NODE* n : nodes) {
        kyAnim2DFree(n);
    }
}

// In callback mode a flush copies the parts into the recorded data, so later changes to a part do
// not touch a flush already made.
TEST_F(SpriteTest, CallbackFlushRecordsCopiesAndKeepsTheList) {
    KY_ANIM2D_PART a = handPart(1, 2), b = handPart(3, 4);
    KY_ANIM2D_DRAW_LIST* list = kyAnim2DGetDrawList();
    list->base[list->count++] = {&a, 0};
    list->base[list->count++] = {&b, 0};
    kyAnim2DDrawPriority = 0x2C00;
    kyAnim2DFlush();
    a.x = 99;  // the game thread goes on; the copies keep the frame's values
    kyAnim2DFlush();
    const std::vector<KY_DRAW_CMD> cmds = recorded();
    ASSERT_EQ(2u, cmds.size()) << "flushing twice records the sprites twice";
    for (size_t i = 0; i < cmds.size(); ++i) {
        EXPECT_EQ(KY_LAYER_CALLBACK, cmds[i].key);
        const auto* callback = static_cast<const KY_DRAW_CALLBACK*>(cmds[i].data);
        EXPECT_EQ(0x2C00u, callback->priority);
        EXPECT_EQ(kyAnim2DDrawSprites, callback->proc);
        // The callback's first data word is the address of the flush, the same word the draw
        // callback reads its sprites from.
        const auto* flush = reinterpret_cast<const KY_ANIM2D_FLUSH*>(callback->data[0]);
        ASSERT_EQ(2u, flush->count);
        // x was 1 at the first flush and 99 at the second, and each copy shows its own value.
        EXPECT_EQ(i == 0 ? 1 : 99, flush->parts[0].x);
        EXPECT_EQ(4, flush->parts[1].y);
    }
    // Flushing does not empty the list; without a call to kyAnim2DClearDrawList the same sprites
    // are recorded again.
    EXPECT_EQ(2, list->count);
}

// In layer mode each run becomes a primitive command of its own. The parts are set up so that
// every neighbouring pair differs in something that splits a run, giving six runs of one sprite.
TEST_F(SpriteTest, LayerKeyRunsFogAndBlend) {
    kyAnim2DLayerMode = 1;
    KY_ANIM2D_PART parts[6] = {handPart(0, 0), handPart(0, 0), handPart(0, 0),
                               handPart(0, 0), handPart(0, 0), handPart(0, 0)};
    parts[0].texList = parts[1].texList = kListA;  // differ only in their texture index
    parts[1].texIndex = 1;
    parts[0].texIndex = 0;
    parts[0].wrap = 2;
    parts[2].wrap = 0;  // untextured, different wrap flags: two runs on a layer
    parts[3].wrap = 3;
    parts[4].blend = 2;
    // The high three bytes are the tint colour, here pure red, and the low byte 0x80 is its
    // strength, 128 of 255.
    parts[4].colorAdd = 0xFF000080u;
    parts[5].blend = 0;
    KY_ANIM2D_DRAW_LIST* list = kyAnim2DGetDrawList();
    for (KY_ANIM2D_PART& p : parts) {
        list->base[list->count++] = {&p, 0};
    }
    kyAnim2DFlush();
    const std::vector<const KY_DRAW_PRIM*> p = prims();
    ASSERT_EQ(6u, p.size());
    // Textured runs use vertex type 4 and untextured ones type 2, which has no texture
    // coordinates.
    EXPECT_EQ(4, p[0]->vertexType);
    EXPECT_EQ(kListA, p[0]->texList);
    // Wrap flags of 2 set U alone.
    EXPECT_EQ(1, p[0]->wrapU);
    EXPECT_EQ(0, p[0]->wrapV);
    EXPECT_EQ(6, p[0]->vertexCount);
    EXPECT_EQ(1, p[1]->texIndex);
    EXPECT_EQ(2, p[2]->vertexType);
    EXPECT_EQ(-1, p[2]->texIndex);
    EXPECT_EQ(0, p[3]->wrapU) << "untextured parts pass no wrap";
    for (const KY_DRAW_PRIM* prim : p) {
        EXPECT_EQ(0, prim->kind);
        EXPECT_EQ(1, prim->depthWriteOff);
        EXPECT_EQ(1, prim->drawNow);
        EXPECT_EQ(0x302, prim->sourceFactor) << "every kind blends by alpha on a layer";
        EXPECT_EQ(0x303, prim->destFactor);
    }
    // The part's blend kind is reduced to on or off: kind 2 gives 1 and kind 0 gives 0.
    EXPECT_EQ(1, p[4]->blend);
    EXPECT_EQ(0, p[5]->blend);

    // Fog: each run sets it; the tinted run gives its colour and range first.
    std::vector<int32_t> handlers;
    const float* rgb = nullptr;
    const float* startEnd = nullptr;
    for (const KY_DRAW_CMD& c : recorded()) {
        EXPECT_EQ(kLayer, c.key);
        handlers.push_back(c.handler);
        if (c.handler == kFogColor) {
            rgb = static_cast<const float*>(c.data);
        }
        if (c.handler == kFogRange) {
            startEnd = static_cast<const float*>(c.data);
        }
    }
    // Six runs give six pairs of fog switch and primitive. The fifth run adds colour and range
    // ahead of its switch, and one more fog command closes the flush, 15 in all.
    const std::vector<int32_t> want = {kFogEnable, kPrimHandler, kFogEnable, kPrimHandler,
                                       kFogEnable, kPrimHandler, kFogEnable, kPrimHandler,
                                       kFogColor,  kFogRange,    kFogEnable, kPrimHandler,
                                       kFogEnable, kPrimHandler, kFogEnable};
    EXPECT_EQ(want, handlers);
    ASSERT_TRUE(rgb && startEnd);
    EXPECT_EQ(1.0f, rgb[0]);
    EXPECT_EQ(0.0f, rgb[1]);
    // Linear fog is (distance - start) / (end - start). Sprites lie at z -2, so at distance 2 this
    // range gives 2 - (2 - 128/255) = 128/255, exactly the tint's strength. Changing the sprites'
    // z without the range would change the tint.
    EXPECT_FLOAT_EQ(2.0f - 128.0f / 255.0f, startEnd[0]);
    EXPECT_FLOAT_EQ(3.0f - 128.0f / 255.0f, startEnd[1]);
}

TEST_F(SpriteTest, RotatedSpriteGeometry) {
    kyAnim2DLayerMode = 1;
    KY_ANIM2D_PART p = handPart(100, 100);
    p.rotation = 90;  // angle 16383, one step short of a quarter turn
    p.colorMultiply = 0x11223344u;
    KY_ANIM2D_PART* parts[1] = {&p};
    // Goes straight from an array of part pointers to recorded primitives, without using the draw
    // list.
    kyAnim2DPushSprites(parts, 1);
    ASSERT_EQ(1u, prims().size());
    const auto* v = static_cast<const KY_ANIM2D_VERTEX_COLOR*>(prims()[0]->vertices);
    // The bounds start inverted, so the first vertex replaces them whatever its position.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (int i = 0; i < 6; ++i) {
        x0 = std::min(x0, v[i].x), x1 = std::max(x1, v[i].x);
        y0 = std::min(y0, v[i].y), y1 = std::max(y1, v[i].y);
        EXPECT_EQ(-2.0f, v[i].z);
        EXPECT_EQ(0x11223344u, v[i].color);
    }
    // The sprite is 20 wide and 10 high around (100, 100). Turned by a quarter it covers x 95 to
    // 105 and y 90 to 110, and the layout then adds 160 to x.
    EXPECT_NEAR(255, x0, 0.01f);  // 95 + 160: centred layout
    EXPECT_NEAR(265, x1, 0.01f);
    EXPECT_NEAR(90, y0, 0.01f);
    EXPECT_NEAR(110, y1, 0.01f);
    EXPECT_NE(95.0f + 160.0f, x0) << "the step short of 90 degrees shows";
    // Top-left, bottom-left, top-right, top-right, bottom-left, bottom-right.
    EXPECT_EQ(v[2].x, v[3].x);
    // The quad's two triangles repeat the corners of their shared edge, so vertices 1 and 4 are
    // the same point, as are 2 and 3.
    EXPECT_EQ(v[1].y, v[4].y);
}

TEST_F(SpriteTest, FrameBoxStripsSpanTheCentredBox) {
    kyCanvas.wide = 0;
    kyAnim2DDrawFrameBox(kLayer, kListA, 2, 480, 360, 400, 200, 0.5f);
    const std::vector<const KY_DRAW_PRIM*> p = prims();
    ASSERT_EQ(3u, p.size());
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const KY_DRAW_PRIM* prim : p) {
        // Kind 1 is a strip, where sprites use kind 0 with six separate vertices. Eight vertices
        // make four columns of two.
        EXPECT_EQ(1, prim->kind);
        EXPECT_EQ(8, prim->vertexCount);
        EXPECT_EQ(4, prim->vertexType);
        EXPECT_EQ(kListA, prim->texList);
        EXPECT_EQ(2, prim->texIndex);
        EXPECT_EQ(0.5f, prim->depth);
        EXPECT_EQ(1, prim->wrapU);
        EXPECT_EQ(1, prim->wrapV);
        const auto* v = static_cast<const KY_ANIM2D_VERTEX*>(prim->vertices);
        for (int i = 0; i < 8; ++i) {
            x0 = std::min(x0, v[i].x), x1 = std::max(x1, v[i].x);
            y0 = std::min(y0, v[i].y), y1 = std::max(y1, v[i].y);
            EXPECT_EQ(0xFFFFFFFFu, v[i].color);
        }
    }
    // Half the inside plus a 32-unit border on each side: 480 - 200 - 32 + 160 = 408 and 480 + 200
    // + 32 + 160 = 872. Vertically, 360 - 100 - 32 = 228 and 360 + 100 + 32 = 492.
    EXPECT_EQ(408, x0);
    EXPECT_EQ(872, x1);
    EXPECT_EQ(228, y0);
    EXPECT_EQ(492, y1);
    // The top strip: outer edge at u, v 0, inner edge at 1; upper row first.
    const auto* top = static_cast<const KY_ANIM2D_VERTEX*>(p[0]->vertices);
    // Columns at 408, 440, 840 and 872 have u 0, 1, 1, 0. The right corner is therefore the left
    // one mirrored, and the stretch between them repeats the texture's edge at u 1.
    const float want[8][4] = {{408, 228, 0, 0}, {408, 260, 0, 1}, {440, 228, 1, 0},
                              {440, 260, 1, 1}, {840, 228, 1, 0}, {840, 260, 1, 1},
                              {872, 228, 0, 0}, {872, 260, 0, 1}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(want[i][0], top[i].x) << i;
        EXPECT_EQ(want[i][1], top[i].y) << i;
        EXPECT_EQ(want[i][2], top[i].u) << i;
        EXPECT_EQ(want[i][3], top[i].v) << i;
    }

    // An empty inside still draws the four corners around the centre.
    kyCanvas.wide = 1;
    // The centre is 480 + 160 = 640, and with nothing inside just the borders remain, from 608 to
    // 672.
    kyAnim2DDrawFrameBox(kLayer, kListA, 0, 480, 360, 0, 0, 0);
    // The first box's three strips are still in the list, so index 3 is the top strip of this one.
    const auto* corners = static_cast<const KY_ANIM2D_VERTEX*>(prims()[3]->vertices);
    EXPECT_EQ(608, corners[0].x);
    EXPECT_EQ(672, corners[7].x);
    EXPECT_EQ(328, corners[0].y);
}

}  // namespace
