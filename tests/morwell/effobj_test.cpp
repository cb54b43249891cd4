// Screen distortion effects on the game thread: the slot ring, start delays
// and timing, colour keys, the angle tables, and the meshes they record.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_effobj.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/morwell/source/library/ky_particle.h"
#include "tests/morwell/draw_record.h"

namespace {

// Drives the effect slots through create, update and draw, then reads back either the slot's own
// fields or the draw commands that the recording lists caught. SetUp rebuilds the effect state,
// the matrices and the canvas size before each test, because the slots and the canvas are shared
// by the whole process. Creating an effect already runs its first step, so the tests count frames
// from there. Recorded commands pile up during a test, and kyEffObjInit empties the slots but not
// the recording, so later checks compare against an earlier count.
class EffObj : public ::testing::Test {
protected:
    void SetUp() override {
        kyEffectInit();
        kyEffObjInit();
        kyMatrixReset();
        // The expected pixels rest on this size: with identity matrices a point (x, y) lands at
        // 640 + 640x, 360 - 360y.
        kyCanvas.canvasWidth = 1280.0f;
        kyCanvas.canvasHeight = 720.0f;
        zuMakeUnitMatrix(&identity);
    }

    // Builds a plain white effect: colour keys all 1, and delay, speed, widths and blend flags all
    // zero. A test sets just the fields it is about.
    static KY_EFFOBJ_PARAM param(uint16_t type, float duration) {
        KY_EFFOBJ_PARAM p = {};
        p.type = type;
        p.duration = duration;
        p.start = {0, 0, 0, 1};
        for (auto& color : p.colors) {
            for (auto& key : color) {
                key[0] = key[1] = key[2] = key[3] = 1.0f;
            }
        }
        return p;
    }
    // Returns every effect recorded so far in the test, not just those of the last draw. The
    // pointers refer to the recorded data and are not copies.
    static std::vector<const KY_DRAW_EFFECT*> effects() {
        std::vector<const KY_DRAW_EFFECT*> out;
        for (const KY_DRAW_CMD& cmd : recordedCommands()) {
            EXPECT_EQ(KY_DRAW_HANDLER_EFFECT, cmd.handler);
            out.push_back(static_cast<const KY_DRAW_EFFECT*>(cmd.data));
        }
        return out;
    }

    RecordingLists lists;
    ZUS_MATRIX identity;
};

TEST_F(EffObj, EightSlotsInARing) {
    const KY_EFFOBJ_PARAM p = param(KY_EFFOBJ_GRID, 100.0f);
    std::vector<KY_EFFOBJ*> made;
    for (int i = 0; i < 9; ++i) {
        made.push_back(kyEffObjCreate(&p, static_cast<uint16_t>(i)));
    }
    // Eight slots are handed out in turn, so create number nine lands on slot 0 again and
    // overwrites its tag, 0, with 8. Pointers from earlier creates therefore see the new effect.
    EXPECT_EQ(kyEffObjGet(0), made[0]);
    EXPECT_EQ(made[0], made[8]);  // the ninth replaced the first
    EXPECT_EQ(8, made[0]->tag);
    EXPECT_EQ(8, kyEffObjCountType(KY_EFFOBJ_GRID));
    // A clear request uses up a ring position like any other type. Slot 0 was taken last, so this
    // one wipes the grid in slot 1 and leaves seven.
    const KY_EFFOBJ_PARAM clear = param(KY_EFFOBJ_CLEAR, 100.0f);
    kyEffObjCreate(&clear, 0);  // slot 1
    EXPECT_EQ(0.0f, kyEffObjGet(1)->duration);
    EXPECT_EQ(7, kyEffObjCountType(KY_EFFOBJ_GRID));
    EXPECT_EQ(1, kyEffObjCountType(KY_EFFOBJ_RINGS));  // a cleared slot counts as type 0
    EXPECT_EQ(nullptr, kyEffObjGet(8));
}

TEST_F(EffObj, StartDelaysAndTiming) {
    KY_EFFOBJ_PARAM p = param(KY_EFFOBJ_RINGS, 10.0f);
    p.startDelay = 1.0f;
    // A delay of one frame is already over when create returns, since create itself runs a step.
    EXPECT_FALSE(kyEffObjCreate(&p, 0)->flags & KY_EFFOBJ_WAITING);
    kyEffObjInit();

    p.startDelay = 3.0f;
    p.ringStart = 2.0f;
    p.ringEnd = 12.0f;
    p.displacement[0] = 4.0f;
    KY_EFFOBJ* slot = kyEffObjCreate(&p, 0);
    EXPECT_TRUE(slot->flags & KY_EFFOBJ_WAITING);
    EXPECT_EQ(1.0f, slot->time);  // the create's advance counted one frame
    kyEffObjUpdateAll();
    kyEffObjUpdateAll();
    EXPECT_TRUE(slot->flags & KY_EFFOBJ_WAITING);
    kyEffObjUpdateAll();  // time 3 reaches the delay
    EXPECT_FALSE(slot->flags & KY_EFFOBJ_WAITING);
    // The delay is taken out of the duration: 10 - 3 leaves 7 frames to play. The frame just run
    // used k = 1/7, and time was counted on to 2 afterwards.
    EXPECT_EQ(7.0f, slot->duration);
    EXPECT_EQ(2.0f, slot->time);
    EXPECT_FLOAT_EQ(2.0f + 10.0f / 7.0f, slot->radius);  // k = 1/7
    // Displacement fades to nothing over the effect as 4 * (1 - k), while the radius grows from 2
    // towards 12.
    EXPECT_FLOAT_EQ(4.0f * 6.0f / 7.0f, slot->displacement[0]);
    // Five more frames take time from 2 to 7. Reaching the duration does not end the effect; the
    // slot is cleared one update later.
    for (int i = 0; i < 5; ++i) {
        kyEffObjUpdateAll();
    }
    EXPECT_EQ(7.0f, slot->time);
    kyEffObjUpdateAll();  // time 8 passes the duration: cleared
    EXPECT_EQ(0.0f, slot->duration);
    EXPECT_EQ(0u, slot->flags);
}

TEST_F(EffObj, ColoursRunThroughTheirThreeKeysAndPositionsMove) {
    // With a duration of 4, each update moves k by a quarter. The keys sit at k = 0, 1/2 and 1, so
    // with these values red equals k: at 3/4 it is halfway between 0.5 and 1.
    KY_EFFOBJ_PARAM p = param(KY_EFFOBJ_GRID, 4.0f);
    for (int k = 0; k < 3; ++k) {
        p.colors[2][k][0] = 0.5f * static_cast<float>(k);  // C3 red: 0, 0.5, 1
    }
    // The direction is brought to unit length before the speed applies: (3, 4) has length 5, so
    // one frame moves 10 * (0.6, 0.8) = (6, 8). Create has made that first move already.
    p.direction = {3, 4, 0, 1};
    p.speed = 10.0f;
    KY_EFFOBJ* slot = kyEffObjCreate(&p, 0);  // k = 0
    EXPECT_EQ(0.0f, slot->colors[2][0]);
    EXPECT_FLOAT_EQ(6.0f, slot->position.x);
    EXPECT_FLOAT_EQ(8.0f, slot->position.y);
    kyEffObjUpdateAll();  // k = 1/4
    EXPECT_FLOAT_EQ(0.25f, slot->colors[2][0]);
    kyEffObjUpdateAll();  // k = 1/2
    EXPECT_FLOAT_EQ(0.5f, slot->colors[2][0]);
    kyEffObjUpdateAll();  // k = 3/4
    EXPECT_FLOAT_EQ(0.75f, slot->colors[2][0]);
    EXPECT_EQ(1.0f, slot->colors[2][1]);
}

TEST_F(EffObj, AResetKeepsTheAngleTables) {
    kyEffObjReset();
    const KY_EFFOBJ_SYSTEM* system = kyEffObjGetSystem();
    ASSERT_NE(nullptr, system->sinTable);
    ASSERT_NE(nullptr, system->cosTable);
    // The last segment spans 2079 units: entry 32 is entry 0 again.
    float s = 0.0f, c = 0.0f;
    // Entries are 2047 units apart, so entry 31 is at 63457 and the remaining 2079 complete the
    // 65536 of a full turn. Exact equality at entry 32 closes the ring without a gap.
    zuSinCos(31 * 2047, &s, &c);
    EXPECT_EQ(s, system->sinTable[31]);
    EXPECT_EQ(c, system->cosTable[31]);
    EXPECT_EQ(system->sinTable[0], system->sinTable[32]);
    EXPECT_EQ(1.0f, system->cosTable[32]);
    const KY_EFFOBJ_PARAM p = param(KY_EFFOBJ_RINGS, 10.0f);
    kyEffObjCreate(&p, 0);
    kyEffObjDrawAll(0x10, &identity, &identity);
    EXPECT_EQ(2u, effects().size());
}

TEST_F(EffObj, RingsAreTwoStripsOfSixtySixVertices) {
    KY_EFFOBJ_PARAM p = param(KY_EFFOBJ_RINGS, 10.0f);
    // Equal start and end hold the radius at 0.25 whatever k is. The sizes are binary fractions,
    // so the sums 0.375 and 0.4375 are exact.
    p.ringStart = p.ringEnd = 0.25f;
    p.width[0] = 0.125f;
    p.displacement[0] = 0.0625f;
    p.alphaBlend = 1;
    p.depthTest = 1;
    kyEffObjCreate(&p, 0);
    kyEffObjDrawAll(0x10, &identity, &identity);
    const std::vector<const KY_DRAW_EFFECT*> drawn = effects();
    ASSERT_EQ(2u, drawn.size());
    const KY_DRAW_EFFECT* ring = drawn[0];
    // The 33 angle table entries each give an outer and an inner vertex, which makes 66.
    EXPECT_EQ(KY_EFFOBJ_RING_VERTICES, ring->vertexCount);
    EXPECT_EQ(1, ring->strip);
    EXPECT_EQ(0, ring->blendMode);
    EXPECT_EQ(1u, ring->alphaBlend);
    EXPECT_EQ(1, ring->depthTest);
    EXPECT_NE(nullptr, ring->matrix);
    // Angle 0: the outer vertex at (0, 0.375), its sample pushed out by d1; the
    // inner one at (0, 0.25) sampling itself.
    const KY_EFFOBJ_VERTEX& outer = ring->vertices[0];
    const KY_EFFOBJ_VERTEX& inner = ring->vertices[1];
    EXPECT_FLOAT_EQ(640.0f, outer.x);
    // In numbers: outer y is 225 and its sample 202.5 / 720 = 0.28125, while inner y is 270 and
    // samples 270 / 720 = 0.375, its own place.
    EXPECT_FLOAT_EQ(360.0f - 360.0f * 0.375f, outer.y);
    EXPECT_FLOAT_EQ((360.0f - 360.0f * 0.4375f) / 720.0f, outer.v);
    EXPECT_FLOAT_EQ(360.0f - 360.0f * 0.25f, inner.y);
    EXPECT_FLOAT_EQ(inner.y / 720.0f, inner.v);
    EXPECT_FLOAT_EQ(inner.x / 1280.0f, inner.u);
    EXPECT_EQ(0xFFFFFFFFu, inner.color);
    EXPECT_EQ(1.0f, inner.rhw);
    EXPECT_EQ(0x10u, recordedCommands()[0].key);

    // A ring that reaches past twice the width is not drawn.
    kyEffObjInit();
    p.ringStart = p.ringEnd = 10.0f;
    kyEffObjCreate(&p, 0);
    kyEffObjDrawAll(0x10, &identity, &identity);
    // The recording still holds the first ring's two strips, so an unchanged count means nothing
    // was added.
    EXPECT_EQ(drawn.size(), effects().size());
}

// The camera adds z to x, so a sample's wave height shows as the distance
// between its screen x and its vertex's.
TEST_F(EffObj, GridsAreOneStripWithTheWaveFallingOffOutward) {
    ZUS_MATRIX camera = identity;
    camera.m[2][0] = 1.0f;
    for (float period : {0.6366198f, 0.0f}) {  // 2/pi: a 45-degree wave at time 1; 0: 0.001
        SCOPED_TRACE(period);
        kyEffObjInit();
        KY_EFFOBJ_PARAM p = param(KY_EFFOBJ_GRID, 10.0f);
        p.size = 20.0f / 11.0f;  // reach 10
        p.waveAmplitude = 0.25f;
        p.wavePeriod = period;
        // A wave this long adds almost no phase across the grid, so every vertex has the same wave
        // and height varies by falloff alone.
        p.waveLength = 1.0e9f;
        const size_t before = effects().size();
        kyEffObjCreate(&p, 0);
        kyEffObjDrawAll(0x10, &identity, &camera);
        const std::vector<const KY_DRAW_EFFECT*> drawn = effects();
        ASSERT_EQ(before + 1, drawn.size());
        const KY_DRAW_EFFECT* grid = drawn.back();
        // Eleven rows of 12 vertex pairs make 264, and the 10 joins between rows add two repeated
        // vertices each: 264 + 20 = 284.
        ASSERT_EQ(284, grid->vertexCount);
        float s = 0.0f, c = 0.0f;
        zuSinCos(zuRadianToAngle(period != 0.0f ? 1.0f / (2.0f * period) : 1000.0f), &s, &c);
        int outside = 0;
        for (int i = 0; i < grid->vertexCount; ++i) {
            const KY_EFFOBJ_VERTEX& v = grid->vertices[i];
            const float x = (v.x - 640.0f) / 640.0f;
            const float y = (360.0f - v.y) / 360.0f;
            const float d = std::sqrt(x * x + y * y);
            // Vertices lie at odd multiples of 10/11, so none falls exactly on 5 or 10 and
            // rounding cannot move one into another band. At d = 8 the factor is 10 / 8.1, about
            // 1.23.
            const float falloff = d < 5.0f ? 1.0f : d < 10.0f ? 10.0f / (d + 0.1f) : 0.0f;
            const float z = (v.u * 1280.0f - v.x) / 640.0f;
            EXPECT_NEAR(2.0f * falloff * 0.25f * s * c, z, 2e-3f) << i << " at " << d;
            outside += d >= 10.0f ? 1 : 0;
        }
        // The corners are about 14.1 from the centre, so the zero band must have been reached;
        // otherwise that part of the check would pass untested.
        EXPECT_GT(outside, 0);
        // The first row, then its last vertex and the next row's first repeated.
        EXPECT_EQ(grid->vertices[23].x, grid->vertices[24].x);
        EXPECT_EQ(grid->vertices[23].y, grid->vertices[24].y);
        EXPECT_EQ(grid->vertices[25].x, grid->vertices[26].x);
        EXPECT_EQ(grid->vertices[25].y, grid->vertices[26].y);
        EXPECT_EQ(grid->vertices[0].x, grid->vertices[25].x);
        EXPECT_NEAR(grid->vertices[1].y, grid->vertices[25].y, 1e-2f);  // row 1 starts a cell down
    }
}

TEST_F(EffObj, WaitingGridsAreNotDrawnAndTheBackdropMultiplies) {
    KY_EFFOBJ_PARAM p = param(KY_EFFOBJ_GRID, 10.0f);
    p.startDelay = 5.0f;
    kyEffObjCreate(&p, 0);
    kyEffObjDrawAll(0x10, &identity, &identity);
    EXPECT_TRUE(effects().empty());
    // The backdrop is drawn even though the only slot is still waiting. Its last vertex is at the
    // right and bottom edge of the canvas.
    kyEffObjDrawBackdrop(0x11, &identity, &identity);
    const std::vector<const KY_DRAW_EFFECT*> drawn = effects();
    ASSERT_EQ(1u, drawn.size());
    EXPECT_EQ(4, drawn[0]->vertexCount);
    EXPECT_EQ(1, drawn[0]->blendMode);
    EXPECT_EQ(1u, drawn[0]->alphaBlend);
    EXPECT_EQ(1, drawn[0]->depthWriteOff);
    EXPECT_EQ(1280.0f, drawn[0]->vertices[3].x);
    EXPECT_EQ(1.0f, drawn[0]->vertices[3].v);
}

}  // namespace
