// The plain orb's spikes drawn on the GL device under Xvfb: at the inner
// and the outer radius the four spikes show right of, below, left of and
// above the body, twice as far out at 35.5 as at 17.5.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "game/enemy/gm_ene_build.h"
#include "game/enemy/gm_ene_create.h"
#include "game/enemy/gm_ene_orb.h"
#include "tests/game/enemy/kind_gl_fixture.h"
#include "tools/datakit/dk_enemy.h"

namespace {

constexpr FX32 kDepth = -100 * 4096;

class OrbPixels : public KindGlTest {
protected:
    OrbPixels() : KindGlTest(GM_ENE_KIND_ZOPZOP, gmEneZopzopBuild, gmEneZopzopRelease) {}

    // The mean place (column, row) of the spike-coloured pixels in each of
    // four directions from their common centre: right, below, left, above.
    struct Probe {
        double x[4] = {}, y[4] = {};
        int count[4] = {};
        double cx = 0, cy = 0;
    };
    static Probe probe(const std::vector<uint32_t>& pixels) {
        std::vector<std::pair<int, int>> hits;
        for (int i = 0; i < kWidth * kHeight; ++i) {
            const uint32_t p = pixels[size_t(i)];
            if (near(p, DK_ENEMY_ZOPZOP_COLOUR))
                hits.emplace_back(i % kWidth, i / kWidth);
        }
        Probe pr;
        for (auto [x, y] : hits) {
            pr.cx += x;
            pr.cy += y;
        }
        if (hits.empty())
            return pr;
        pr.cx /= double(hits.size());
        pr.cy /= double(hits.size());
        for (auto [x, y] : hits) {
            const double dx = x - pr.cx, dy = y - pr.cy;
            const int side = std::abs(dx) > std::abs(dy) ? (dx > 0 ? 0 : 2) : (dy > 0 ? 1 : 3);
            pr.x[side] += x;
            pr.y[side] += y;
            ++pr.count[side];
        }
        for (int s = 0; s < 4; ++s)
            if (pr.count[s] > 0) {
                pr.x[s] /= pr.count[s];
                pr.y[s] /= pr.count[s];
            }
        return pr;
    }
};

TEST_F(OrbPixels, TheSpikesStandOnTheInnerAndTheOuterCircle) {
    records.push_back(GM_MAP_EVENT_REC{0x10, 0x10, 12, 0x1, {0, 0, 0, 0}, 0});
    GM_OBJ_WORK* body = gmEneZopzopCreate(&records.back(), 0, 0, 0);
    ASSERT_NE(body, nullptr);
    body->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    body->stateProc = nullptr;
    body->dispFlags |= GM_DISP_HIDDEN;  // the spikes alone, in the kind's colour
    auto* w = reinterpret_cast<GM_ENE_ORB_WORK*>(body);
    ASSERT_EQ(w->spikeCount, 4);
    std::vector<GM_OBJ_WORK*> spikes;
    for (GM_OBJ_WORK* o = objFindByCategory(nullptr, 2); o != nullptr; o = objFindByCategory(o, 2))
        if (o->parent == body)
            spikes.push_back(o);
    ASSERT_EQ(spikes.size(), 4u);
    double spread[2] = {};
    int n = 0;
    for (const float r : {17.5f, 35.5f}) {
        SCOPED_TRACE(r);
        w->radius = r;
        for (GM_OBJ_WORK* s : spikes) {
            s->objFlags |= GM_OBJ_NO_RANGE_CHECK;
            gmEneZopzopSpikeMain(s);
            s->stateProc = nullptr;
            // Farther off than the fixture's view at z 0, so both circles fit.
            s->pos.z = kDepth;
        }
        std::vector<uint32_t> pixels;
        for (int i = 0; i < 3; ++i)
            pixels = frame(true);
        const Probe p = probe(pixels);
        for (int side = 0; side < 4; ++side)
            ASSERT_GT(p.count[side], 4) << "a spike on side " << side;
        // Right and left on the centre's row, below and above on its column.
        EXPECT_GT(p.x[0], p.cx + 2);
        EXPECT_LT(p.x[2], p.cx - 2);
        EXPECT_GT(p.y[1], p.cy + 2) << "index 1 below the body";
        EXPECT_LT(p.y[3], p.cy - 2);
        EXPECT_NEAR(p.y[0], p.cy, 1.5);
        EXPECT_NEAR(p.x[1], p.cx, 1.5);
        spread[n++] = (p.x[0] - p.x[2]) + (p.y[1] - p.y[3]);
    }
    EXPECT_NEAR(spread[1] / spread[0], 35.5 / 17.5, 0.25) << "twice as far out";
}

}  // namespace
