// KYE effect data: the layout against bytes written by hand, resolution in
// place, the refusal of data that would be read or resolved out of its
// member, the archive path and the node search.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_effect.h"
#include "library/morwell/source/library/ky_particle.h"
#include "tests/morwell/effect_block.h"

namespace {

// An emitter (kind 0, id 7) at 0x30 whose child is a textured billboard (id
// 8) at 0xB0, word by word from the format tables.
DkBytes goldenEffect() {
    const std::pair<uint32_t, uint32_t> words[] = {
        {0x00, 0x45594B23},                        // "#KYE"
        {0x0C, 0x30},                              // root
        {0x30, 0x01000007},                        // id 7, class 1 kind 0
        {0x44, 0xB0},                              // child
        {0x5C, 0x3F800000},                        // offset w 1.0
        {0x6C, 0x3F800000},                        // orientation w 1.0
        {0x74, 0xBF800000},                        // life -1.0
        {0x8C, 0x40A00000},                        // maximum 5.0
        {0x90, 0x3E800000},                        // rate 0.25
        {0xB0, 0x02000008},                        // id 8, class 2 kind 0
        {0xB4, 0x1000},                            // textured
        {0xDC, 0x3F800000},                        // offset w
        {0xEC, 0x3F800000},                        // orientation w
        {0xF4, 0x3F800000},                        // speed factor 1.0
        {0xF8, 0x42700000},                        // life 60.0
        {0x100, 0x3F800000},                       // scale minimum 1.0
        {0x108, 0x3F800000},                       // half-width 1.0, 1.0
        {0x10C, 0x3F800000}, {0x110, 0x40000000},  // half-height 2.0, 2.0
        {0x114, 0x40000000}, {0x124, 0xFF0000FF},  // colour start 255, 0, 0, 255
        {0x128, 0x00FF0000},                       // colour end 0, 0, 255, 0
        {0x12C, 162},                              // blend code
        {0x130, 0x00030000},                       // texture index 3
        {0x13C, 0x3F800000},                       // rectangle 0, 0, 1, 1
        {0x140, 0x3F800000}, {0x150, 0},           // no frames
    };
    DkBytes out(0x154, 0);
    for (const auto& [offset, word] : words) {
        dkPut32(out, offset, word);
    }
    return out;
}

std::vector<DkKyeNode> goldenTree() {
    DkKyeEmitter e;
    e.maximum = 5.0f;
    e.rate = 0.25f;
    DkKyeNode emitter = dkKyeEmitterNode(0, e);
    emitter.id = 7;
    DkKyeParticle p;
    p.halfHeight[0] = p.halfHeight[1] = 2.0f;
    p.color[0] = {255, 0, 0, 255};
    p.color[1] = {0, 0, 255, 0};
    p.blend = 162;
    p.texture = 3;
    DkKyeNode billboard = dkKyeParticleNode(0, p);
    billboard.id = 8;
    billboard.flags = 0x1000;
    emitter.children.push_back(billboard);
    return {emitter};
}

TEST(EffectData, WriterAndReaderMeetTheHandWrittenBytes) {
    EXPECT_EQ(goldenEffect(), dkWriteKye(goldenTree()));

    KyeBlock block(goldenEffect());
    ASSERT_EQ(1, block.resolve());
    ASSERT_TRUE(kyEffectDataIsResolved(block.data()));
    const KY_EFFECT_DATA* header = reinterpret_cast<KY_EFFECT_DATA*>(block.data());
    const auto* emitter = reinterpret_cast<const KY_EFFECT_EMITTER_NODE*>(header->root.get());
    ASSERT_EQ(block.at(0x30), &emitter->head);
    EXPECT_EQ(7, emitter->head.id);
    EXPECT_EQ(KY_EFFECT_CLASS_EMITTER, kyEffectNodeClass(&emitter->head));
    EXPECT_EQ(-1.0f, emitter->life);
    EXPECT_EQ(5.0f, emitter->maximum);
    EXPECT_EQ(0.25f, emitter->rate);
    EXPECT_EQ(nullptr, emitter->head.sibling.get());
    const auto* billboard =
        reinterpret_cast<const KY_EFFECT_BILLBOARD_NODE*>(emitter->head.child.get());
    ASSERT_EQ(block.at(0xB0), &billboard->head);
    EXPECT_EQ(0x1000u, billboard->head.flags);
    EXPECT_EQ(60.0f, billboard->life);
    EXPECT_EQ(2.0f, billboard->halfHeight[1]);
    EXPECT_EQ(255, billboard->color[0][0]);
    EXPECT_EQ(255, billboard->color[1][2]);
    EXPECT_EQ(162u, billboard->blend);
    EXPECT_EQ(3, billboard->texture);
    EXPECT_EQ(1.0f, billboard->rect[3]);
    EXPECT_EQ(0, billboard->frameCount);
}

TEST(EffectData, NodesWithoutLinksResolveUnchangedAndUntaggedDataIsLeft) {
    DkKyeParticle p;
    p.life = 12.5f;
    KyeBlock block(dkWriteKye({dkKyeParticleNode(1, p)}));
    const std::vector<char> before(block.data(), block.data() + block.size);
    ASSERT_EQ(1, block.resolve());
    KY_EFFECT_NODE* node = block.at(0x30);
    EXPECT_EQ(nullptr, node->child.get());
    EXPECT_EQ(nullptr, node->sibling.get());
    EXPECT_EQ(nullptr, node->extra.get());
    // Only the marker and the root word changed.
    EXPECT_EQ(0, std::memcmp(before.data() + 0x10, block.data() + 0x10, block.size - 0x10));

    KyeBlock other(dkBytesOf("#KYX" + std::string(60, '\0')));
    EXPECT_EQ(0, other.resolve());
    EXPECT_EQ(0, kyEffectDataRelocate(other.data()));
    EXPECT_EQ(0, std::memcmp(other.data(), "#KYX", 4));
    EXPECT_EQ(0, kyEffectDataRelocate(nullptr));
}

TEST(EffectData, LinksAndExtraBlocksResolveToTheirTargets) {
    std::vector<DkKyeNode> tree = goldenTree();
    tree[0].extra = dkBytesOf("authoring data");
    DkKyeNode second = dkKyeForceNode(1, std::vector<float>{0, 1, 0}.data(), 2.0f);
    second.id = 9;
    tree.push_back(second);
    KyeBlock block(dkWriteKye(tree));
    ASSERT_EQ(1, kyEffectDataRelocate(block.data()));  // the trusted form, too
    EXPECT_EQ('!', block.data()[0]);
    KY_EFFECT_NODE* first = block.at(0x30);
    ASSERT_NE(nullptr, first->extra.get());
    EXPECT_EQ(0, std::memcmp(first->extra.get(), "authoring data", 14));
    ASSERT_NE(nullptr, first->sibling.get());
    EXPECT_EQ(9, first->sibling->id);
    EXPECT_EQ(8, first->child->id);
}

// One case of data that must be refused: the tree to write and a change of
// stored words afterwards.
struct BadCase {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> words;  // offset, stored word
    bool trustedRefuses;  // the trusted form sees it too (no size needed)
};

TEST(EffectData, DataThatWouldLeaveItsMemberIsRefusedAndLeftAsStored) {
    // The golden effect: emitter at 0x30 (to 0xA4), billboard at 0xB0 (to 0x154).
    const BadCase cases[] = {
        {"root outside the member", {{0x0C, 0x1000}}, false},
        {"root inside the header", {{0x0C, 0x10}}, true},
        {"root not aligned", {{0x0C, 0x32}}, true},
        {"child outside the member", {{0x44, 0x120}}, false},
        {"child whose parameters run past the end", {{0x44, 0x110}, {0x110, 0x02000000}}, false},
        {"frame table past the end", {{0x150, 1}}, false},
        {"negative frame count", {{0x150, 0xFFFFFFFF}}, true},
        {"animated node without frames", {{0xB4, 0x9000}}, true},
        {"child is its own parent", {{0x44, 0x30}}, true},
        {"sibling back to the root", {{0xB0 + 0x18, 0x30}}, true},
        {"overlapping nodes", {{0x44, 0x40}}, true},
        {"rate of 2^24", {{0x90, 0x4B800000}}, true},
        {"infinite rate", {{0x90, 0x7F800000}}, true},
        {"extra block outside", {{0x30 + 0x1C, 0x154}}, false},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        DkBytes bytes = goldenEffect();
        for (const auto& [offset, word] : c.words) {
            dkPut32(bytes, offset, word);
        }
        for (bool trusted : {false, true}) {
            if (trusted && !c.trustedRefuses) {
                continue;
            }
            KyeBlock block(bytes);
            EXPECT_EQ(trusted ? 0 : -1,
                      trusted ? kyEffectDataRelocate(block.data()) : block.resolve());
            // Lowered so that nothing takes it for effect data again.
            EXPECT_EQ(0, std::memcmp(block.data(), "#kye", 4));
            EXPECT_EQ(0, std::memcmp(block.data() + 4, bytes.data() + 4, bytes.size() - 4));
            EXPECT_FALSE(kyEffectDataIsResolved(block.data()));
            EXPECT_EQ(nullptr, kyEffectCreate(block.data(), 0, 0));
        }
    }
    // A rate just below the limit still counts down.
    DkBytes bytes = goldenEffect();
    dkPut32(bytes, 0x90, 0x4B7FFFFF);
    KyeBlock block(bytes);
    EXPECT_EQ(1, block.resolve());
}

TEST(EffectData, DataMarkedResolvedIsCheckedAsItStands) {
    // Resolved data is sound as it stands, also when an archive is set up again.
    const DkBytes archive = dkWriteKyb({{"GOOD.KYE", goldenEffect()}});
    KyeBlock set(archive);
    ASSERT_EQ(1, kyArcSetupInBlock(set.data(), set.size));
    char* good = static_cast<char*>(kyArcGetByName(set.data(), "GOOD.KYE", nullptr));
    ASSERT_NE(nullptr, good);
    const std::vector<char> resolved(good, good + goldenEffect().size());
    EXPECT_EQ(0, kyArcSetupInBlock(set.data(), set.size));
    EXPECT_EQ(0, std::memcmp(resolved.data(), good, resolved.size())) << "left as it was";
    EXPECT_TRUE(kyEffectDataIsResolved(good));

    // Resolved, then copied into a shorter member: its second node runs past the end.
    const DkBytes stored(resolved.begin(), resolved.begin() + 0x100);
    KyeBlock block(stored);
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, block.resolve());
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("effect refused"));
    EXPECT_EQ(0, std::memcmp(block.data(), "#kye", 4));
    EXPECT_FALSE(kyEffectDataIsResolved(block.data()));

    // Too small to hold its tag: nothing of it is read.
    std::unique_ptr<char[]> one(new char[1]{'!'});
    EXPECT_EQ(0, kyEffectDataRelocateInBlock(one.get(), 1));
}

TEST(EffectData, ArchiveMembersAreBoundedByTheirEntries) {
    DkBytes bad = goldenEffect();
    dkPut32(bad, 0x44, 0x120);  // the billboard would run past its member
    const DkBytes archive = dkWriteKyb({{"GOOD.KYE", goldenEffect()}, {"BAD.KYE", bad}});
    KyeBlock block(archive);
    ASSERT_EQ(1, kyArcSetupInBlock(block.data(), block.size));
    char* good = static_cast<char*>(kyArcGetByName(block.data(), "GOOD.KYE", nullptr));
    char* refused = static_cast<char*>(kyArcGetByName(block.data(), "BAD.KYE", nullptr));
    ASSERT_NE(nullptr, good);
    ASSERT_NE(nullptr, refused);
    EXPECT_TRUE(kyEffectDataIsResolved(good));
    EXPECT_EQ(0, std::memcmp(refused, "#kye", 4));
    // Resolving it again later (as object resources do) finds no such kind.
    EXPECT_EQ(0, kyArcResolveMember(refused));
    EXPECT_EQ('#', refused[0]);

    kyEffectInit();
    KY_EFFECT* effect = kyEffectCreate(good, 0, 0);
    ASSERT_NE(nullptr, effect);
    EXPECT_EQ(2, effect->elementCount);  // the emitter and its container
    kyEffectInit();
}

TEST(EffectData, SearchMeetsTheTopLevelFirstThenGoesDepthFirst) {
    // root(1) -> child a(2) -> grandchild(3); a's sibling b(3); root's sibling c(2).
    auto node = [](int16_t id) {
        DkKyeNode n = dkKyeParticleNode(0, DkKyeParticle{});
        n.id = id;
        return n;
    };
    DkKyeNode root = node(1);
    DkKyeNode a = node(2);
    a.children.push_back(node(3));
    a.children.back().flags = 0x10;  // tells the two id-3 nodes apart
    root.children.push_back(a);
    root.children.push_back(node(3));
    KyeBlock block(dkWriteKye({root, node(2)}));
    ASSERT_EQ(1, block.resolve());
    KY_EFFECT_NODE* top = kyEffectFindNode(block.data(), 1);
    ASSERT_NE(nullptr, top);
    EXPECT_EQ(block.at(0x30), top);
    KY_EFFECT_NODE* deep = kyEffectFindNode(block.data(), 3);
    ASSERT_NE(nullptr, deep);
    EXPECT_EQ(0x10u, deep->flags);  // the grandchild comes before a's sibling
    KY_EFFECT_NODE* two = kyEffectFindNode(block.data(), 2);
    ASSERT_NE(nullptr, two);
    EXPECT_EQ(top->child.get(), two);  // before the root's sibling
    EXPECT_EQ(nullptr, kyEffectFindNode(block.data(), 4));
    EXPECT_EQ(two, kyEffectFindNodeFrom(two, 2));
    EXPECT_EQ(nullptr, kyEffectFindNodeFrom(two->child.get(), 1));

    KyeBlock unresolved(dkWriteKye({root}));
    EXPECT_EQ(nullptr, kyEffectFindNode(unresolved.data(), 1));
}

}  // namespace
