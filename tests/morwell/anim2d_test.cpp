// 2D animation runtime: key search and interpolation, segments, the compose
// stack, trees with child transforms, end tests and the pools.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_heap.h"
#include "tests/morwell/kya_fixture.h"

namespace {

// Checks the 2D animation runtime through its public calls: a test describes parts and keys in
// memory, has them written as KYA bytes and relocated, creates nodes from them and compares
// node->part with numbers worked out by hand. The fixture holds the prepared blocks because the
// tests go on using pointers into them, and unique_ptr keeps a block object in place while the
// vector grows. The compose stack, the pools and kyAnim2DTexList are state outside the fixture, so
// pushes are matched by pops, and the exact counts need a stack of depth 1 and empty pools at the
// start of a test.
struct Anim2DTest : Anim2DRuntime {
    std::vector<std::unique_ptr<ExactBlock>> blocks;

    // The returned address stays good until the fixture goes at the end of the test. A failed
    // relocation is recorded as a test failure, but the data is still returned.
    const void* prepare(const DkKya& kya) {
        blocks.push_back(std::make_unique<ExactBlock>(dkWriteKya(kya)));
        ExactBlock& block = *blocks.back();
        EXPECT_EQ(1, kyKyaRelocateInBlock(block.data(), block.size()));
        return block.data();
    }
    // A part whose x follows the given position keys.
    const void* positionPart(std::vector<DkKyaKey> keys, uint32_t length, bool loops) {
        // The part itself lasts 1000 frames, far longer than the channels used with it, so what
        // happens at a channel's end is seen without the segment ending too.
        DkKyaPart p = kyaStill(0, 0, 8, 4, 1000);
        p.transform->flags = loops ? KY_KYA_LOOP2 : 0;
        p.transform->channels[1] = {length, std::move(keys)};
        return prepare(kyaOfParts({p}));
    }
    static float xAt(const void* data, float time) {
        // A new node has no cached key from an earlier time, so this is the fresh search that the
        // stepping test compares with. Freeing it at once keeps loops over many times from filling
        // the pools.
        KY_ANIM2D_NODE* node = kyAnim2DCreatePart(data, 0, time);
        EXPECT_NE(nullptr, node);
        const float x = node ? node->part->x : -1.0f;
        kyAnim2DFree(node);
        return x;
    }
};

// The default ease of 1 gives plain linear motion; 0 bends it into a quadratic start.
DkKyaKey at(uint32_t frame, float x, uint32_t kind = DK_KYA_LINEAR, float ease = 1.0f) {
    return dkKyaPosition(frame, kind, x, 0, 0, ease);
}

TEST_F(Anim2DTest, KeySearchAndInterpolation) {
    // With these keys, time 25 lies halfway from the last key (frame 20, x 300) to the channel's
    // end at 30, hence 150. Looped, 47.25 - 30 = 17.25, which is 0.725 of the way from 100 to 300,
    // hence 245.
    const std::vector<DkKyaKey> keys = {at(0, 0), at(10, 100), at(20, 300)};
    const void* once = positionPart(keys, 30, false);
    const void* loop = positionPart(keys, 30, true);
    struct Case {
        const void* data;
        float time;
        float x;
    } cases[] = {
        {once, 0.5f, 0},      // before frame 1: key 0 exactly
        {once, 10, 100},      // on a key
        {once, 15, 200},      // midpoint of keys 1 and 2
        {once, 25, 150},      // the last key runs toward key 0 over the rest of the channel
        {once, 30, 0},        // and reaches it at the channel's end
        {once, 45, 0},        // a channel that does not loop stops at its length
        {loop, 47.25f, 245},  // looped to 17.25
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_FLOAT_EQ(c.x, xAt(c.data, c.time));
    }
    // Stepping forward through the cached keys gives what a fresh search gives.
    KY_ANIM2D_NODE* node = kyAnim2DCreatePart(once, 0, 0);
    // The steps run past the channel's end at 30, so they cover key changes, the closing span and
    // the stopped channel. 0.75 is exact in binary, so the sum t gathers no rounding error.
    for (float t = 0; t <= 40; t += 0.75f) {
        kyAnim2DSetTime(node, t);
        kyAnim2DAdvance(node, 0);
        EXPECT_FLOAT_EQ(xAt(once, t), node->part->x) << t;
    }
    // The node now stands beyond the last key, so the cached key has to be given up: frame 2 lies
    // between keys 0 and 1, and 100 x 2 / 10 = 20.
    kyAnim2DSetTime(node, 2);  // and backwards
    kyAnim2DAdvance(node, 0);
    EXPECT_FLOAT_EQ(20, node->part->x);
}

TEST_F(Anim2DTest, EasingSplinesHoldsAndZeroSpans) {
    // Halfway with weight 0 gives 0.5 x 0.5 x 100 = 25. The four-key spline at 15 gives (9 x 100 +
    // 9 x 100 - 0 - 0) / 16 = 112.5, above both neighbouring keys. With the last key on the
    // channel's end the closing span has length zero, and the key's own value must come out
    // instead of a division by that length.
    struct Case {
        const char* name;
        std::vector<DkKyaKey> keys;
        uint32_t length;
        float time;
        float x;
    } cases[] = {
        {"weight 0 is quadratic", {at(0, 0, DK_KYA_LINEAR, 0), at(10, 100)}, 20, 5, 25},
        {"hold keeps the key", {at(0, 7, DK_KYA_HOLD), at(10, 100)}, 20, 9.5f, 7},
        {"4 spline keys: Catmull-Rom",
         {at(0, 0, DK_KYA_SPLINE), at(10, 100, DK_KYA_SPLINE), at(20, 100, DK_KYA_SPLINE),
          at(30, 0, DK_KYA_SPLINE)},
         40,
         15,
         112.5f},
        {"3 spline keys: linear",
         {at(0, 0, DK_KYA_SPLINE), at(10, 100, DK_KYA_SPLINE), at(20, 100, DK_KYA_SPLINE)},
         40,
         5,
         50},
        {"last key at the channel's end: no span", {at(0, 0), at(10, 60)}, 10, 10, 60},
        {"one key", {at(0, 9)}, 10, 5, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(c.x, xAt(positionPart(c.keys, c.length, false), c.time));
    }
}

TEST_F(Anim2DTest, TextureAndColourChannels) {
    // Time 5 is midway between the keys at 0 and 10. Texture coordinates are blended there, but
    // the index stays 3; blending 3 and 5 would name texture 4, which neither key asks for.
    DkKyaPart p = kyaStill(0, 0);
    p.material = DkKyaTrack{0,
                            {{30,
                              {dkKyaTexture(0, DK_KYA_LINEAR, 3, 2, 0, 0, 0.5f, 0.5f),
                               dkKyaTexture(10, DK_KYA_LINEAR, 5, 1, 0.5f, 0.5f, 1, 1)}},
                             {30,
                              {dkKyaColor(0, DK_KYA_LINEAR, 0xFF0000FFu, 0x00000000u, 2),
                               dkKyaColor(10, DK_KYA_LINEAR, 0x0000FFFFu, 0x204060FFu, 0)}}}};
    const void* data = prepare(kyaOfParts({p}));
    KY_ANIM2D_NODE* node = kyAnim2DCreatePart(data, 0, 5);
    const KY_ANIM2D_PART& part = *node->part;
    EXPECT_EQ(3, part.texIndex);  // integer fields from the current key
    EXPECT_EQ(2, part.wrap);
    EXPECT_EQ(2, part.blend);
    EXPECT_FLOAT_EQ(0.25f, part.u0);
    EXPECT_FLOAT_EQ(0.75f, part.v1);
    // c = trunc(0.5 x 255) = 127: each byte (127 next + 128 current) / 255 gives
    // 0x80007FFF; composing with the identity entry (byte x 255 >> 8) takes one off.
    EXPECT_EQ(0x7F007EFEu, part.colorMultiply);
    // Add bytes start from 0, so they are 127 x byte / 255 cut down: 0x20 gives 15, 0x40 gives 31,
    // 0x60 gives 47 and 0xFF gives 127. Composing adds the entry's zero, so nothing is lost here
    // as it is in the multiply.
    EXPECT_EQ(0x0F1F2F7Fu, part.colorAdd);

    DkKyaPart plain = kyaStill(0, 0);
    const void* none = prepare(kyaOfParts({plain}));
    KY_ANIM2D_NODE* bare = kyAnim2DCreatePart(none, 0, 5);
    EXPECT_EQ(-1, bare->part->texIndex);
    EXPECT_EQ(0xFEFEFEFEu, bare->part->colorMultiply);  // white, composed
    EXPECT_EQ(0u, bare->part->colorAdd);
    EXPECT_EQ(3, bare->part->patternKind);
}

TEST_F(Anim2DTest, SegmentsAndTheirEnd) {
    DkKyaPart first = kyaStill(1, 0, 8, 4, 20);
    // Part 0 runs for 20 frames and then hands over to part 1, whose own time starts from zero:
    // node time 25 is its frame 5, halfway to x = 100.
    first.next = 1;
    DkKyaPart second = kyaStill(0, 0, 8, 4, 40);
    second.layout = 3;
    second.transform->channels[1] = {40, {at(0, 0), at(10, 100)}};
    const void* data = prepare(kyaOfParts({first, second}));
    KY_ANIM2D_NODE* node = kyAnim2DCreatePart(data, 0, 25);
    EXPECT_FLOAT_EQ(50, node->part->x);  // the second segment at 5
    EXPECT_EQ(3u, node->part->layout);
    EXPECT_EQ(1, kyAnim2DIsEnd(node));  // only the first segment's length counts
    kyAnim2DSetTime(node, 19);
    EXPECT_EQ(0, kyAnim2DIsEnd(node));

    // Time is written directly, so the advance starts from inside the second segment. The sum of
    // -70 is held at 0, and the node has to find its way back to the first segment, where x is 1.
    node->time = 30;
    kyAnim2DAdvance(node, -100);
    EXPECT_EQ(0.0f, node->time);
    EXPECT_FLOAT_EQ(1, node->part->x);
}

TEST_F(Anim2DTest, EndBitsAndTransformEnd) {
    DkKyaPart p = kyaStill(0, 0, 8, 4, 20);
    // The position channel ends at 10 and the segment at 20, so the two end bits can be seen to
    // rise at different times.
    p.transform->channels[1] = {10, {at(0, 0), at(5, 10)}};
    // The loop flag is set on the copy and must not reach p, since the two parts are compared at
    // the same times.
    DkKyaPart looping = p;
    looping.transform->flags = KY_KYA_LOOP2;
    const void* data = prepare(kyaOfParts({p, looping}));
    KY_ANIM2D_NODE* once = kyAnim2DCreatePart(data, 0, 0);
    KY_ANIM2D_NODE* loop = kyAnim2DCreatePart(data, 1, 0);
    kyAnim2DAdvance(once, 5);
    kyAnim2DAdvance(loop, 5);
    EXPECT_EQ(0, kyAnim2DIsTransformEnd(once));
    EXPECT_EQ(0u, once->endBits & KY_ANIM2D_END_POSITION);
    // The empty scale channel and the absent sets count as ended; no set C leaves bits 5-7.
    EXPECT_EQ(KY_ANIM2D_END_SCALE_ROTATE | KY_ANIM2D_END_TEXTURE | KY_ANIM2D_END_COLOR |
                  KY_ANIM2D_END_MARK | KY_ANIM2D_END_PATTERN,
              once->endBits);
    kyAnim2DAdvance(once, 5);
    kyAnim2DAdvance(loop, 5);
    EXPECT_EQ(1, kyAnim2DIsTransformEnd(once));
    EXPECT_NE(0u, once->endBits & KY_ANIM2D_END_POSITION);
    EXPECT_EQ(0, kyAnim2DIsTransformEnd(loop));
    EXPECT_EQ(0u, loop->endBits & KY_ANIM2D_END_POSITION);
    // 5 + 5 + 10 = 20, the segment's length.
    kyAnim2DAdvance(once, 10);
    EXPECT_NE(0u, once->endBits & KY_ANIM2D_END_SEGMENT);
}

TEST_F(Anim2DTest, ComposeEntryPlacesTurnsScalesAndTints) {
    DkKyaPart p = kyaStill(10, 0, 8, 4);
    p.material =
        DkKyaTrack{0, {{}, {30, {dkKyaColor(0, DK_KYA_HOLD, 0x80FF40FFu, 0xF0100000u, 1)}}}};
    const void* data = prepare(kyaOfParts({p}));

    // Creation composes the part with the top entry, so the entry must be filled in before
    // kyAnim2DCreatePart. Popping afterwards leaves the values already stored in the part alone. A
    // quarter turn takes (10, 0) to (0, 10).
    KY_ANIM2D_COMPOSE* entry = kyAnim2DComposePush();
    entry->rotation = 90;
    KY_ANIM2D_NODE* turned = kyAnim2DCreatePart(data, 0, 0);
    kyAnim2DComposePop();
    EXPECT_NEAR(0, turned->part->x, 0.01f);
    EXPECT_NEAR(10, turned->part->y, 0.01f);
    EXPECT_FLOAT_EQ(90, turned->part->rotation);

    entry = kyAnim2DComposePush();
    entry->x = 100;
    entry->y = 50;
    entry->z = 3;
    // Position and size scale apart: x becomes 100 + 10 x 2 = 120 while left stays at -8, and
    // bottom becomes 4 x 3 = 12 while y is just the entry's 50.
    entry->positionScaleX = 2;
    entry->sizeScaleY = 3;
    kyAnim2DComposeMulColor(0x8080FFFFu);
    kyAnim2DComposeAddColor(0x20F00000u);
    KY_ANIM2D_NODE* placed = kyAnim2DCreatePart(data, 0, 0);
    kyAnim2DComposePop();
    EXPECT_FLOAT_EQ(120, placed->part->x);
    EXPECT_FLOAT_EQ(50, placed->part->y);
    EXPECT_FLOAT_EQ(3, placed->part->z);
    EXPECT_FLOAT_EQ(-8, placed->part->left);
    EXPECT_FLOAT_EQ(12, placed->part->bottom);
    // The entry's multiply is 0x7F7FFEFE (255 x byte >> 8); each part byte x entry byte >> 8.
    EXPECT_EQ(0x3F7E3FFDu, placed->part->colorMultiply);
    // Adds saturate at 255.
    EXPECT_EQ(0xFFFF0000u, placed->part->colorAdd);
    EXPECT_EQ(1, kyAnim2DComposeDepth());
    EXPECT_EQ(0xFFFFFFFFu, kyAnim2DComposeTop()->colorMultiply);
}

TEST_F(Anim2DTest, ComposeStackNeverOverflowsNorLosesItsBottom) {
    // A push that fits copies the top, so x grows by one per push; one that finds the stack full
    // returns the top itself, and x still grows.
    for (int i = 0; i < 40; ++i) {
        kyAnim2DComposePush()->x += 1;
    }
    EXPECT_EQ(KY_ANIM2D_COMPOSE_DEPTH, kyAnim2DComposeDepth());
    EXPECT_FLOAT_EQ(40, kyAnim2DComposeTop()->x);  // skipped pushes write into the top
    // There are more pops here than entries above the bottom one. The surplus must leave the
    // bottom entry, whose x is still 0, in place.
    for (int i = 0; i < 40; ++i) {
        kyAnim2DComposePop();
    }
    EXPECT_EQ(1, kyAnim2DComposeDepth());
    EXPECT_FLOAT_EQ(0, kyAnim2DComposeTop()->x);
    EXPECT_EQ(KY_ANIM2D_COMPOSE_DEPTH, kyAnim2DGetComposeHighWater());
}

// Parent (100, 0) whose set C moves its children by (40, 20) and doubles their size.
DkKya childTransformTree(uint32_t childFlags) {
    DkKyaPart parent = kyaStill(100, 0);
    // The channels are, in order, scale and rotation, position, and colour. Held keys make the
    // result independent of time.
    parent.child = DkKyaTrack{childFlags,
                              {{30, {dkKyaChild(0, DK_KYA_HOLD, 1, 1, 2, 2, 0)}},
                               {30, {dkKyaPosition(0, DK_KYA_HOLD, 40, 20)}},
                               {30, {dkKyaColor(0, DK_KYA_HOLD, 0xFFFFFF80u, 0, 1)}}}};
    DkKya kya = kyaOfParts({parent, kyaStill(10, 0), kyaStill(0, 0)});
    // Node 0 has child 1, whose sibling is 2. The -1 leaves node 1 without a child, so both are
    // direct children of the root.
    kya.nodes[0].child = 1;
    kya.nodes[1].sibling = 2;
    kya.nodes[1].child = -1;
    return kya;
}

TEST_F(Anim2DTest, TreesComposeChildTransforms) {
    const void* data = prepare(childTransformTree(0));
    // A made-up address will do because the test just compares the pointer.
    ZUS_TEXLIST* const list = reinterpret_cast<ZUS_TEXLIST*>(uintptr_t{0x1000});
    kyAnim2DTexList = list;
    KY_ANIM2D_NODE* root = kyAnim2DCreateNode(data, 0, 0, 1);
    ASSERT_NE(nullptr, root);
    ASSERT_NE(nullptr, root->child);
    ASSERT_NE(nullptr, root->child->sibling);
    EXPECT_EQ(nullptr, root->part->texList) << "creation does not hand out the texture list";
    kyAnim2DAdvance(root, 1);
    EXPECT_EQ(list, root->part->texList);
    const KY_ANIM2D_PART& child = *root->child->part;
    // Set C's position stands in for the parent's own: 40 + 10 = 50, not 150. Size doubles from 8
    // to 16, while the child's offset of 10 keeps its scale of 1.
    EXPECT_FLOAT_EQ(50, child.x);
    EXPECT_FLOAT_EQ(20, child.y);
    EXPECT_FLOAT_EQ(16, child.right);
    EXPECT_EQ(0xFDFDFD7Eu, child.colorMultiply);  // white x (0xFEFEFE7F: identity x C.3)
    EXPECT_FLOAT_EQ(40, root->child->sibling->part->x);
    EXPECT_FLOAT_EQ(1, root->child->sibling->time) << "the advance reaches every descendant";
    EXPECT_EQ(1, kyAnim2DComposeDepth());

    // With the position channel switched off the children follow the parent's own position.
    const void* own =
        prepare(childTransformTree(KY_KYA_CHILD_OWN_POSITION | KY_KYA_CHILD_OWN_SCALE));
    KY_ANIM2D_NODE* follow = kyAnim2DCreateNode(own, 0, 0, 1);
    kyAnim2DAdvance(follow, 0);
    // Now the parent's own x counts, 100 + 10 = 110, and the size stays at 8.
    EXPECT_FLOAT_EQ(110, follow->child->part->x);
    EXPECT_FLOAT_EQ(8, follow->child->part->right);
    // The list is global and would otherwise carry over into later tests.
    kyAnim2DTexList = nullptr;
}

TEST_F(Anim2DTest, PoolsRefuseWhenFullAndTakeBackWhatIsFreed) {
    const void* data = prepare(childTransformTree(0));
    std::vector<KY_ANIM2D_PART*> parts;
    testing::internal::CaptureStderr();
    // Two requests more than the pool holds: both are refused, but the log has a single line for
    // them.
    for (int i = 0; i < KY_ANIM2D_POOL_SIZE + 2; ++i) {
        if (KY_ANIM2D_PART* p = kyAnim2DAllocPart(data, 1, 0)) {
            parts.push_back(p);
        }
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(size_t(KY_ANIM2D_POOL_SIZE), parts.size());
    EXPECT_EQ(1, std::count(log.begin(), log.end(), '\n')) << log;
    EXPECT_EQ(KY_ANIM2D_POOL_SIZE, kyAnim2DGetPartPool()->highWater);

    KY_ANIM2D_PART outside{};
    // A part that is not from the pool must not change its count.
    kyAnim2DFreePart(&outside);
    EXPECT_EQ(KY_ANIM2D_POOL_SIZE, kyAnim2DGetPartPool()->used);

    // One part left: the root takes it, its child fails, the root stays without children.
    kyAnim2DFreePart(parts.back());
    parts.pop_back();
    testing::internal::CaptureStderr();
    KY_ANIM2D_NODE* root = kyAnim2DCreateNode(data, 0, 0, 1);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(nullptr, root->child);
    // The node taken for the failed child has gone back, and so has the compose entry checked
    // below; a failure halfway down a tree must leave neither behind.
    EXPECT_EQ(1, kyAnim2DGetNodePool()->used);
    EXPECT_EQ(1, kyAnim2DComposeDepth());
    kyAnim2DFree(root);
    for (KY_ANIM2D_PART* p : parts) {
        kyAnim2DFreePart(p);
    }
    EXPECT_EQ(0, kyAnim2DGetPartPool()->used);
    EXPECT_EQ(0, kyAnim2DGetNodePool()->used);

    // Freed trees leave the draw list; indices beyond the counts give nothing.
    KY_ANIM2D_NODE* tree = kyAnim2DCreateNode(data, 0, 0, 1);
    EXPECT_EQ(3, kyAnim2DQueueTree(tree));
    kyAnim2DFree(tree);
    EXPECT_EQ(0, kyAnim2DGetDrawList()->count);
    testing::internal::CaptureStderr();
    // The data has three parts, so 3 is the first index out of range. The address four bytes into
    // the block does not start at the file's tag and is refused as well.
    EXPECT_EQ(nullptr, kyAnim2DCreatePart(data, 3, 0));
    EXPECT_EQ(nullptr, kyAnim2DCreateNode(data, -1, 0, 1));
    EXPECT_EQ(nullptr, kyAnim2DCreatePart(blocks[0]->data() + 4, 0, 0));
    testing::internal::GetCapturedStderr();
}

}  // namespace
