// The sickle thrower's red glow drawn on the GL device under Xvfb: at an
// amount of 1.0 the fog's red covers its whole silhouette, at 0.02 it keeps
// nearly its own colours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "game/enemy/gm_boss_fx.h"
#include "game/enemy/gm_ene_build.h"
#include "game/enemy/gm_ene_create.h"
#include "game/enemy/gm_ene_nusk.h"
#include "tests/game/enemy/kind_gl_fixture.h"
#include "tools/datakit/dk_enemy.h"

namespace {

class GlowPixels : public KindGlTest {
protected:
    GlowPixels() : KindGlTest(GM_ENE_KIND_NUSK, gmEneNuskBuild, gmEneNuskRelease) {}

    // Pixels within 40 of a colour (0xRRGGBB) in each channel.
    static int count(const std::vector<uint32_t>& pixels, uint32_t colour) {
        int n = 0;
        for (const uint32_t p : pixels)
            n += near(p, colour);
        return n;
    }
};

TEST_F(GlowPixels, TheFogsRedCoversTheThrowerAtFullAmountOnly) {
    records.push_back(GM_MAP_EVENT_REC{0x10, 0x10, 14, 0x1, {0, 0, 0, 0}, 0});
    GM_OBJ_WORK* body = gmEneNuskCreate(&records.back(), 0, 0, 0);
    ASSERT_NE(body, nullptr);
    body->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    body->stateProc = nullptr;
    body->moveFlags = (body->moveFlags & ~GM_MOVE_GRAVITY) | GM_MOVE_NO_TERRAIN;
    // Away from the eye (at depth 0 without a camera), so the fog has a depth
    // to reach.
    body->pos.z = -100 * 4096;
    // The sickles share the kind's colour: out of the picture.
    for (GM_OBJ_WORK* o = objFindByCategory(nullptr, 2); o != nullptr; o = objFindByCategory(o, 2))
        if (o->parent == body) {
            o->stateProc = nullptr;
            o->dispFlags |= GM_DISP_HIDDEN;
        }
    std::vector<uint32_t> plain;
    for (int i = 0; i < 3; ++i)
        plain = frame(true);
    const int own = count(plain, DK_ENEMY_NUSK_COLOUR);
    ASSERT_GT(own, 100) << "the body in its own colour";
    body->dispFlags |= GM_DISP_OWN_DRAW_STATE;
    const float red[3] = {1.0f, 0.0f, 0.0f};
    struct Case {
        float amount;
        bool red;
    };
    for (const Case c : {Case{1.0f, true}, Case{0.02f, false}}) {
        SCOPED_TRACE(c.amount);
        gmBossSetFog(red, body, c.amount, 0.0f, 10000.0f);
        std::vector<uint32_t> pixels;
        for (int i = 0; i < 3; ++i)
            pixels = frame(true);
        const int reds = count(pixels, 0xFF0000);
        const int owns = count(pixels, DK_ENEMY_NUSK_COLOUR);
        if (c.red) {
            EXPECT_GT(reds, own * 9 / 10) << "the whole silhouette";
            EXPECT_LT(owns, own / 20);
        } else {
            EXPECT_LT(reds, own / 20);
            EXPECT_GT(owns, own * 9 / 10) << "nearly its own colours";
        }
    }
}

}  // namespace
