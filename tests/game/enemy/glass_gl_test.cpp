// The glass figure drawn on the GL device under Xvfb into a screen target,
// over a backdrop yellow on the left and magenta on the right: with the
// stage's scene copy bound its colour is the backdrop seen through it (no
// blue in front of the yellow, no green in front of the magenta); without a
// copy it shows its plain material.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "game/enemy/gm_ene_build.h"
#include "game/enemy/gm_ene_create.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_deco.h"
#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_rtarget.h"
#include "tests/game/enemy/kind_gl_fixture.h"
#include "tools/datakit/dk_enemy.h"

namespace {

constexpr uint32_t kYellow = 0xFFFF00FFu, kMagenta = 0xFF00FFFFu;  // RGBA words

class GlassPixels : public KindGlTest {
protected:
    GlassPixels() : KindGlTest(GM_ENE_KIND_WALDIX, gmEneWaldixBuild, gmEneWaldixRelease) {}

    void SetUp() override {
        KindGlTest::SetUp();
        if (HasFatalFailure())
            return;
        gsGameStatus = GS_GAME_STATUS{};
        const D3DFORMAT formats[1] = {D3DFMT_A8R8G8B8};
        ASSERT_NE(kyRenderTargetCreate(&target, kWidth, kHeight, 1, formats, D3DFMT_D24S8, 0x4031),
                  nullptr);
        objSetLayerPlan(1, 9, 1);
    }
    void TearDown() override {
        gmDecoPostRelease();
        objKillAll();
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            frame(false);
        gmDecoReleaseCopiesNow();
        kyRenderTargetDestroy(&target);
        KindGlTest::TearDown();
    }
    // The figure at the origin, shown and still.
    GM_OBJ_WORK* makeFigure() {
        records.push_back(GM_MAP_EVENT_REC{0x10, 0x10, 4, 0, {0, 0, 0, 0}, 0});
        GM_OBJ_WORK* obj = gmEneWaldixCreate(&records.back(), 0, 16 * 4096, 0);
        if (obj == nullptr)
            return nullptr;
        obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
        obj->moveFlags = (obj->moveFlags & ~GM_MOVE_GRAVITY) | GM_MOVE_NO_TERRAIN;
        obj->stateProc = nullptr;
        obj->vel = GM_OBJ_VEC{};
        obj->dispFlags &= ~GM_DISP_HIDDEN;
        if (obj->model != nullptr)
            obj->model->colour[3] = 1.0f;
        return obj;
    }
    // Behind the figure (z -100) the backdrop's two halves, split at x 0.
    static void pushBackdrop() {
        struct ColourVertex {
            float x, y, z;
            uint32_t colour;
        };
        for (const int side : {-1, 1}) {
            auto* v = static_cast<ColourVertex*>(kyDrawAlloc(6 * sizeof(ColourVertex)));
            ASSERT_NE(v, nullptr);
            const float x0 = 0.0f, x1 = 500.0f * static_cast<float>(side);
            const uint32_t c = side < 0 ? kYellow : kMagenta;
            v[0] = {x0, -500, -100, c};
            v[1] = {x1, -500, -100, c};
            v[2] = {x0, 500, -100, c};
            v[3] = {x1, -500, -100, c};
            v[4] = {x1, 500, -100, c};
            v[5] = {x0, 500, -100, c};
            KY_DRAW_PRIM prim = {};
            prim.vertices = v;
            prim.vertexType = 2;
            prim.kind = 0;
            prim.vertexCount = 6;
            prim.texIndex = -1;
            prim.drawNow = 1;
            objPushMatrixMul(0, nullptr);
            kyDrawPushPrim(0, &prim);
            objPushMatrixPop(0);
        }
    }
    // One frame recorded and drawn into the target, as a play draws into
    // the screen target; its pixels.
    std::vector<uint32_t> drawnFrame() {
        objPushViewProjection(0, nullptr, 0);
        pushBackdrop();
        kyTaskListExecute(kyTaskGetMainList());
        kyDrawListSwap();
        kyDrawListAcquire();
        kyRenderStateReset();
        std::vector<uint32_t> pixels;
        if (kyDrawBeginScene(&target, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0)) {
            kyDrawRunLayer(KY_LAYER_CALLBACK, 0, 0);
            kyDrawRunTasks();
            kyDrawEndScene();
            pixels = gltest::readTexture(target.colorTextures[0]);
        }
        kyDrawReqRunAll();
        compilePendingShaders();
        return pixels;
    }
    std::vector<uint32_t> settled() {
        std::vector<uint32_t> pixels;
        for (int i = 0; i < 3; ++i)
            pixels = drawnFrame();
        return pixels;
    }
    // Whether a pixel is the backdrop itself (yellow or magenta under the
    // primitives' grey material of 0.8).
    static bool backdrop(uint32_t p) { return near(p, 0xCCCC00) || near(p, 0xCC00CC); }

    KY_RENDER_TARGET target = {};
};

TEST_F(GlassPixels, WithTheSceneCopyTheFigureShowsTheBackdropAndWithoutItsPlainMaterial) {
    ASSERT_NE(makeFigure(), nullptr);
    // Without a scene copy (no decoration holder): its material's own colour.
    const std::vector<uint32_t> plain = settled();
    ASSERT_EQ(plain.size(), size_t(kWidth) * kHeight);
    std::vector<bool> outline(plain.size());
    int plainCount = 0, figure = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        outline[i] = !backdrop(plain[i]);
        figure += outline[i];
        plainCount += near(plain[i], DK_ENEMY_WALDIX_COLOUR);
    }
    EXPECT_GT(figure, 400);
    EXPECT_GT(plainCount, figure * 3 / 4) << "the figure is drawn in its material";

    // With the holder the figure's layer takes a copy of the screen drawn so
    // far and looks through it.
    gmDecoInitHolder();
    const std::vector<uint32_t> glass = settled();
    ASSERT_EQ(glass.size(), plain.size());
    int left = 0, leftSeen = 0, right = 0, rightSeen = 0, material = 0;
    for (size_t i = 0; i < glass.size(); ++i) {
        if (!outline[i])
            continue;
        const int x = int(i % kWidth);
        const uint32_t p = glass[i];
        const int g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        material += near(p, DK_ENEMY_WALDIX_COLOUR);
        // Away from the split, where the lookup's small shift stays on one side.
        if (x < kWidth / 2 - 12) {
            ++left;
            leftSeen += b < 40 && g > 60;
        } else if (x > kWidth / 2 + 12) {
            ++right;
            rightSeen += g < 40 && b > 60;
        }
    }
    EXPECT_GT(left, 100);
    EXPECT_GT(right, 100);
    EXPECT_GT(leftSeen, left * 9 / 10) << "the yellow seen through the figure";
    EXPECT_GT(rightSeen, right * 9 / 10) << "the magenta seen through the figure";
    EXPECT_LT(material, figure / 20) << "the plain material is gone";
}

}  // namespace
