// Particle drawing: the quads each kind records into one primitive record
// per element, their corners, colours, texture coordinates, blend and depth,
// and the tinted model draws of kind 4.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/morwell/source/library/ky_particle.h"
#include "library/morwell/source/library/ky_particle_draw.h"
#include "tests/morwell/draw_record.h"
#include "tests/morwell/effect_block.h"

namespace {

// Records draw commands instead of drawing them. With a unit view matrix and the eye at (0, 0,
// 10), a billboard at the origin lies in the XY plane at depth 10, which keeps the expected
// corners readable. The effect system and the matrix stack are global, so both are reset before a
// test.
class ParticleDraw : public ::testing::Test {
protected:
    void SetUp() override {
        kyEffectInit();
        kyMatrixReset();
        ZUS_MATRIX identity;
        kyEffectSetViewMatrix(zuMakeUnitMatrix(&identity));
        const ZUS_VECTOR eye = {0, 0, 10};
        kyEffectSetEyePosition(&eye);
    }
    void TearDown() override { kyEffectInit(); }

    // One update (so sizes and colours are set) and one draw.
    KY_EFFECT* drawn(const std::vector<DkKyeNode>& tree, uint32_t key = 0x77) {
        // The block stays in `blocks` until the end of the test, because an effect may be drawn
        // again after this helper returns.
        blocks.push_back(std::make_unique<KyeBlock>(dkWriteKye(tree)));
        // The data must have been resolved before kyEffectCreate may use it; 1 is success.
        EXPECT_EQ(1, blocks.back()->resolve());
        KY_EFFECT* effect = kyEffectCreate(blocks.back()->data(), 0, 0);
        kyEffectUpdate(effect);
        kyEffectDraw(effect, texList(), key);
        return effect;
    }
    // Any address stands for a texture list: drawing only passes it on.
    static const ZUS_TEXLIST* texList() {
        static int list;
        return reinterpret_cast<const ZUS_TEXLIST*>(&list);
    }
    // The cast is valid for primitive commands alone, so the handler is checked first.
    static const KY_DRAW_PRIM* primAt(const KY_DRAW_CMD& cmd) {
        EXPECT_EQ(KY_DRAW_HANDLER_PRIM, cmd.handler);
        return static_cast<const KY_DRAW_PRIM*>(cmd.data);
    }

    // Commands pile up over a test: a second draw adds to recordedCommands() rather than replacing
    // the first. Tests therefore pick theirs by index or with back().
    RecordingLists lists;
    std::vector<std::unique_ptr<KyeBlock>> blocks;
};

DkKyeParticle still(float halfWidth, float halfHeight) {
    DkKyeParticle p;
    // A negative life never ends. Start and end values are equal in everything below, so sizes and
    // colours do not depend on how many updates have run.
    p.life = -1.0f;
    p.halfWidth[0] = p.halfWidth[1] = halfWidth;
    p.halfHeight[0] = p.halfHeight[1] = halfHeight;
    // Four different bytes make the packing visible: they must come out as 0x11223344, the first
    // in the highest byte.
    p.color[0] = p.color[1] = {0x11, 0x22, 0x33, 0x44};
    p.rect[0] = 0.25f;
    p.rect[1] = 0.5f;
    p.texture = 5;
    return p;
}

void expectAt(const KY_PARTICLE_VERTEX_UV& v, float x, float y, float z) {
    EXPECT_NEAR(x, v.x, 1e-5f);
    EXPECT_NEAR(y, v.y, 1e-5f);
    EXPECT_NEAR(z, v.z, 1e-5f);
}

TEST_F(ParticleDraw, TexturedBillboardCornersColoursAndCoordinates) {
    DkKyeNode node = dkKyeParticleNode(0, still(1.0f, 2.0f));
    node.flags = KY_EFFECT_TEXTURED | KY_EFFECT_FIXED_RECT;
    drawn({node});
    const std::vector<KY_DRAW_CMD> cmds = recordedCommands();
    ASSERT_EQ(1u, cmds.size());
    EXPECT_EQ(0x77u, cmds[0].key);
    const KY_DRAW_PRIM* prim = primAt(cmds[0]);
    // Vertex type 4 goes with KY_PARTICLE_VERTEX_UV and type 2, in the untextured tests, with
    // KY_PARTICLE_VERTEX. The cast of `vertices` has to agree with it.
    EXPECT_EQ(4, prim->vertexType);
    EXPECT_EQ(0, prim->kind);
    // A quad is two triangles with no shared vertices, so corners 2 and 3 are stored twice.
    EXPECT_EQ(6, prim->vertexCount);
    EXPECT_EQ(texList(), prim->texList);
    EXPECT_EQ(5, prim->texIndex);
    EXPECT_EQ(0, prim->blend);
    EXPECT_FLOAT_EQ(10.0f, prim->depth);  // |C.z - eye.z|
    EXPECT_NE(nullptr, prim->matrix);
    const auto* v = static_cast<const KY_PARTICLE_VERTEX_UV*>(prim->vertices);
    // Triangles (1, 2, 3) and (2, 3, 4).
    expectAt(v[0], -1, 2, 0);
    expectAt(v[1], 1, 2, 0);
    expectAt(v[2], -1, -2, 0);
    expectAt(v[3], 1, 2, 0);
    expectAt(v[4], -1, -2, 0);
    expectAt(v[5], 1, -2, 0);
    EXPECT_EQ(0x11223344u, v[0].color);
    EXPECT_EQ(0.25f, v[0].u);  // (uA, vA), (uB, vA), (uA, vB), (uB, vB)
    EXPECT_EQ(0.5f, v[0].v);
    EXPECT_EQ(1.0f, v[1].u);
    EXPECT_EQ(0.5f, v[1].v);
    // Vertex 4 is corner 3 again, at the left edge, and so has the left u of 0.25.
    EXPECT_EQ(0.25f, v[4].u);
    EXPECT_EQ(1.0f, v[5].v);
}

TEST_F(ParticleDraw, RotatingBillboardAtAQuarterTurnSwapsItsAxes) {
    DkKyeParticle p = still(1.0f, 2.0f);
    // A quarter turn in radians. The half width of 1 then runs along Y and the half height of 2
    // along X.
    p.angleMin = 1.5707964f;
    DkKyeNode node = dkKyeParticleNode(1, p);
    drawn({node});
    const KY_DRAW_PRIM* prim = primAt(recordedCommands().at(0));
    EXPECT_EQ(2, prim->vertexType);  // untextured
    EXPECT_EQ(-1, prim->texIndex);
    const auto* v = static_cast<const KY_PARTICLE_VERTEX*>(prim->vertices);
    // R = -up x 1, U = right x 2: corner 1 = -R + U = (2, 1, 0).
    EXPECT_NEAR(2.0f, v[0].x, 1e-4f);
    EXPECT_NEAR(1.0f, v[0].y, 1e-4f);
    // Corner 2 is R + U: (0, -1, 0) + (2, 0, 0) = (2, -1, 0).
    EXPECT_NEAR(2.0f, v[1].x, 1e-4f);
    EXPECT_NEAR(-1.0f, v[1].y, 1e-4f);
    EXPECT_FLOAT_EQ(10.0f, prim->depth);  // the distance to the eye
}

// A streak runs from the particle's position C to a head H in the direction of its velocity, with
// its own half width and colour at each end. Without a velocity there is no direction, and the
// quad shrinks to a point.
TEST_F(ParticleDraw, StreaksRunAlongTheVelocityAndCollapseWithoutOne) {
    DkKyeParticle p = still(1.0f, 1.0f);
    p.length[0] = p.length[1] = 2.0f;
    p.headHalfWidth[0] = p.headHalfWidth[1] = 3.0f;
    p.headColor[0] = p.headColor[1] = {0xAA, 0xBB, 0xCC, 0xDD};
    // Both are drawn at rest at first. The second is never touched again; the first gets its
    // velocity by hand below.
    KY_EFFECT* moving = drawn({dkKyeParticleNode(2, p)});
    KY_EFFECT* resting = drawn({dkKyeParticleNode(2, p)});
    (void)resting;
    const std::vector<KY_DRAW_CMD> cmds = recordedCommands();
    ASSERT_EQ(2u, cmds.size());
    const auto* still = static_cast<const KY_PARTICLE_VERTEX*>(primAt(cmds[1])->vertices);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(0.0f, still[i].x) << i;  // every corner on the point itself
        EXPECT_EQ(0.0f, still[i].y) << i;
    }
    // Give the first one a velocity along X and draw again.
    KY_EFFECT_PARTICLE* particle = kyEffectParticleOf(moving->firstLink->element->active.next);
    // Written straight into the record and drawn without another update, so the particle is still
    // at the origin. The velocity gives the direction alone: the head lies at the length of 2, not
    // at 5.
    particle->velocity = {5, 0, 0, 1};
    kyEffectDraw(moving, nullptr, 0x78);
    const KY_DRAW_PRIM* prim = primAt(recordedCommands().back());
    const auto* v = static_cast<const KY_PARTICLE_VERTEX*>(prim->vertices);
    // W = D x depth axis = (0, -1, 0); head H = (2, 0, 0).
    EXPECT_FLOAT_EQ(2.0f, v[0].x);
    EXPECT_FLOAT_EQ(3.0f, v[0].y);  // H - W x 3
    EXPECT_FLOAT_EQ(-3.0f, v[1].y);
    EXPECT_EQ(0xAABBCCDDu, v[0].color);
    // The tail end uses the half width of 1: (0, 0, 0) - (0, -1, 0) x 1 = (0, 1, 0).
    EXPECT_FLOAT_EQ(0.0f, v[2].x);  // C - W x 1
    EXPECT_FLOAT_EQ(1.0f, v[2].y);
    EXPECT_EQ(0x11223344u, v[5].color);
    // The distance from the head (2, 0, 0) to the eye (0, 0, 10), not from the particle's own
    // position.
    EXPECT_FLOAT_EQ(std::sqrt(4.0f + 100.0f), prim->depth);  // measured at the head
}

TEST_F(ParticleDraw, OrientedQuadsTurnAboutTheirCentre) {
    DkKyeNode node = dkKyeParticleNode(3, still(1.0f, 2.0f));
    node.offset[0] = 5.0f;
    // Half of a quarter turn is 45 degrees, whose sine and cosine are both the root of 0.5; they
    // are the z and w of the quaternion.
    const float s = std::sqrt(0.5f);
    node.orientation[2] = s;  // a quarter turn about Z
    node.orientation[3] = s;
    drawn({node});
    const auto* v = static_cast<const KY_PARTICLE_VERTEX*>(primAt(recordedCommands()[0])->vertices);
    // (-1, 2, 0) turned a quarter about Z is (-2, -1, 0), then moved to x = 5.
    EXPECT_NEAR(3.0f, v[0].x, 1e-4f);
    EXPECT_NEAR(-1.0f, v[0].y, 1e-4f);
    // Whatever drawing pushed on the matrix stack has been popped again.
    EXPECT_EQ(0u, kyMatrixGetStack()->depth);
}

TEST_F(ParticleDraw, BlendCodesNeedTheBlendedFlag) {
    struct Case {
        uint32_t flags;
        uint32_t code;
        int blend;
        int32_t source, dest, equation;
    };
    // Flag 0x1 decides whether the blend code is used: 162 without it leaves blending off and the
    // factors 0. Code 7 with the flag turns blending on but yields no factors. The last row has a
    // known code and three other flags, each of which sets a field of its own without switching
    // blending on.
    const Case cases[] = {
        {0x1, 162, 1, 0x302, 1, 0x8006},
        {0x0, 162, 0, 0, 0, 0},
        {0x1, 50, 1, 0x302, 0x303, 0x8006},
        {0x1, 674, 1, 0x302, 1, 0x800B},
        {0x1, 7, 1, 0, 0, 0},
        {0x2 | 0x1000000 | 0x2000000, 50, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        DkKyeParticle p = still(1, 1);
        p.blend = c.code;
        DkKyeNode node = dkKyeParticleNode(0, p);
        node.flags = c.flags;
        drawn({node});
        // Each case adds a command, so the current one is the last.
        const KY_DRAW_PRIM* prim = primAt(recordedCommands().back());
        EXPECT_EQ(c.blend, prim->blend) << c.flags << " " << c.code;
        EXPECT_EQ(c.source, prim->sourceFactor);
        EXPECT_EQ(c.dest, prim->destFactor);
        EXPECT_EQ(c.equation, prim->blendEquation);
        EXPECT_EQ((c.flags & 0x2) ? 1 : 0, prim->alphaTest);
        EXPECT_EQ((c.flags & 0x1000000) ? 1 : 0, prim->depthTest);
        EXPECT_EQ((c.flags & 0x2000000) ? 1 : 0, prim->depthWriteOff);
    }
}

TEST_F(ParticleDraw, OneRecordPerElementWhateverItsParticles) {
    DkKyeEmitter e;
    // Three births per update give 3 x 6 = 18 vertices after the first and 6 x 6 = 36 after the
    // second, in one command each time. The emitter adds no command of its own.
    e.rate = 3.0f;
    e.maximum = 100.0f;
    DkKyeNode emitter = dkKyeEmitterNode(0, e);
    emitter.children.push_back(dkKyeParticleNode(0, still(1, 1)));
    KY_EFFECT* effect = drawn({emitter});
    kyEffectUpdate(effect);
    kyEffectDraw(effect, nullptr, 0x77);
    const std::vector<KY_DRAW_CMD> cmds = recordedCommands();
    ASSERT_EQ(2u, cmds.size());
    EXPECT_EQ(18, primAt(cmds[0])->vertexCount);
    EXPECT_EQ(36, primAt(cmds[1])->vertexCount);
    // With drawing off, no command is recorded but the effect still stores the key it was given.
    kyEffectEnable(0);
    kyEffectDraw(effect, nullptr, 0x79);
    EXPECT_EQ(2u, recordedCommands().size());
    EXPECT_EQ(0x79u, effect->drawKey);
    // The switch belongs to the whole system and not to this effect, so it is put back.
    kyEffectEnable(1);
}

TEST_F(ParticleDraw, ModelCopiesDrawTintedUnderTheInstanceLayerKey) {
    DkKyeModel m;
    m.life = -1.0f;
    m.scale[0] = m.scaleEnd[0] = 2.0f;
    m.scale[2] = m.scaleEnd[2] = 3.0f;
    m.color[0] = m.color[1] = {255, 0, 51, 102};
    m.blend = 162;
    DkKyeNode node = dkKyeModelNode(m);
    node.flags = KY_EFFECT_BLENDED;
    blocks.push_back(std::make_unique<KyeBlock>(dkWriteKye({node})));
    ASSERT_EQ(1, blocks.back()->resolve());
    KY_EFFECT* effect = kyEffectCreate(blocks.back()->data(), 0, 0);
    kyEffectUpdate(effect);
    kyEffectDraw(effect, texList(), 0x77);
    EXPECT_TRUE(recordedCommands().empty());  // no model attached

    // Only the address counts: drawing passes it on as the object and does not look inside. The
    // second user word, 0x4242, replaces the key given to kyEffectDraw.
    int model = 0;
    kyEffectSetUserWords(effect, reinterpret_cast<uintptr_t>(&model), 0x4242);
    KY_EFFECT_PARTICLE* p = kyEffectParticleOf(effect->firstLink->element->active.next);
    // The offsets come out wrapped into one texture width: 2.25 becomes 0.25 and -0.5 becomes 0.5.
    p->model.uOffset = 2.25f;
    p->model.vOffset = -0.5f;
    kyEffectDraw(effect, texList(), 0x77);
    const std::vector<KY_DRAW_CMD> cmds = recordedCommands();
    ASSERT_EQ(1u, cmds.size());
    EXPECT_EQ(0x4242u, cmds[0].key);
    EXPECT_EQ(KY_DRAW_HANDLER_OBJECT_TINTED, cmds[0].handler);
    const auto* t = static_cast<const KY_DRAW_TINTED_PARAM*>(cmds[0].data);
    EXPECT_EQ(reinterpret_cast<const ZUS_OBJECT*>(&model), t->object.object);
    EXPECT_EQ(texList(), t->object.texList);
    EXPECT_EQ(0x800400u | 0x10300000u, t->object.flagsA);
    EXPECT_EQ(0u, t->object.flagsB);
    EXPECT_EQ(1u, t->unread);  // the additive preset
    EXPECT_FLOAT_EQ(-3.0f, t->object.depthScale);
    // Colour bytes are divided by 255: 255 gives 1, 51 gives 0.2 and the alpha of 102 gives 0.4.
    EXPECT_FLOAT_EQ(1.0f, t->color[0]);
    EXPECT_FLOAT_EQ(0.2f, t->color[2]);
    EXPECT_FLOAT_EQ(0.4f, t->alpha);
    EXPECT_FLOAT_EQ(0.25f, t->offsetU);
    EXPECT_FLOAT_EQ(0.5f, t->offsetV);
    // The scale applies first: the matrix's first row is scaled by x.
    EXPECT_FLOAT_EQ(2.0f, t->object.matrixCopy.m[0][0]);
    EXPECT_FLOAT_EQ(3.0f, t->object.matrixCopy.m[2][2]);
    // The command points at the matrix stored inside itself, so it does not rely on a matrix that
    // may have changed by the time it is executed.
    EXPECT_EQ(&t->object.matrixCopy, t->object.matrix);
}

}  // namespace
