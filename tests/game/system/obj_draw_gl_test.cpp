// One object through the whole object path on the GL device under Xvfb: a
// datakit model loaded into its model record, built by the draw requests,
// drawn by the object manager's draw pass and played by the end-of-frame
// layer plan through the object draw handlers; checked at probe pixels.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/flow/gs_app.h"
#include "game/include/gm_obj_model.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/morwell/source/library/ky_rstate.h"
#include "library/morwell/source/library/ky_task.h"
#include "library/zu/zu_shader.h"
#include "tests/game/system/obj_gl_fixture.h"
#include "tests/morwell/exact_block.h"
#include "tests/morwell/rtarget_gl_device.h"
#include "tests/zu/draw_model.h"
#include "tools/datakit/dk_texture.h"

namespace {

// A quad of 2 x 2 units showing its base map unlit: black ambient and
// diffuse, white emission.
DkBytes quadArchive(uint8_t b, uint8_t g, uint8_t r) {
    DkModel m = dkQuadModel();
    m.colors[0].ambient = {0, 0, 0, 1};
    m.colors[0].diffuse = {0, 0, 0, 1};
    m.colors[0].emission = {1, 1, 1, 1};
    m.materials[0].mapKinds = 0x2;
    m.materials[0].maps[0].flags = 0x2;
    DkTexEntry texture;
    texture.name = "QUAD.GBX";
    DkBytes texels;
    for (int i = 0; i < 16; ++i)
        texels.insert(texels.end(), {b, g, r, 0xFF});
    return dkWriteKyb({{"QUAD.ZNO", dkWriteModelFile(m, {texture})},
                       {"QUAD.GBX", dkWriteGbix(0x7006, 4, 4, 1, dkTwiddle(texels, 4, 4, 4))}});
}

::testing::AssertionResult near(uint32_t actual, uint32_t expected, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = int(actual >> shift & 0xFF), e = int(expected >> shift & 0xFF);
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure()
                   << "0x" << std::hex << actual << " is not near 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

class ObjDrawPixels : public ObjGlTest {};

}  // namespace

TEST_F(ObjDrawPixels, AnObjectsModelDrawsThroughTheLayerPlan) {
    ExactBlock archive(quadArchive(0xC8, 0x64, 0x32));
    ASSERT_EQ(1, kyArcSetupInBlock(archive.data(), archive.size()));
    GM_OBJ_WORK* obj = objCreate(0, 0x1500, 0, sizeof(GM_OBJ_WORK));
    ASSERT_NE(nullptr, obj);
    obj->model = static_cast<GM_OBJ_MODEL*>(kyHeapAlloc(sizeof(GM_OBJ_MODEL), KY_HEAP_MODE_LOW));
    *obj->model = GM_OBJ_MODEL{};
    obj->objFlags |= GM_OBJ_OWN_MODEL | GM_OBJ_NO_RANGE_CHECK;
    obj->drawProc = objDrawStandard;
    obj->dispFlags = GM_DISP_NO_FACING;
    // 8 x 8 units at the origin, 12 units left of it in play-field pixels.
    obj->scale = GM_OBJ_VEC{4 * 4096, 4 * 4096, 4096};
    obj->pos = GM_OBJ_VEC{-12 * 4096, 0, 0};
    objModelSetup(obj->model, 0, archive.data(), archive.data(), 0, 0);

    std::vector<uint32_t> pixels;
    for (int i = 0; i < 4; ++i)
        pixels = frame(true);
    ASSERT_EQ(1, objModelIsReady(obj->model));
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
    auto at = [&](int x, int y) { return pixels[size_t(y) * kWidth + x]; };
    // The default camera: 50 units away, a vertical field of 45 degrees.
    const float unitsPerPixel = 2.0f * 50.0f * 0.41421356f / kHeight;
    const int cx = kWidth / 2 + int(-12.0f / unitsPerPixel);
    const int cy = kHeight / 2;
    EXPECT_TRUE(near(at(cx, cy), 0xFF3264C8, 2)) << "the texel, unlit";
    EXPECT_TRUE(
        near(at(cx + int(3.0f / unitsPerPixel), cy - int(3.0f / unitsPerPixel)), 0xFF3264C8, 2))
        << "inside the quad's corner";
    EXPECT_TRUE(near(at(kWidth / 2 + 4, cy), 0xFF000000, 1)) << "right of the quad";
    EXPECT_TRUE(near(at(cx, cy - int(6.0f / unitsPerPixel)), 0xFF000000, 1)) << "above it";
}
