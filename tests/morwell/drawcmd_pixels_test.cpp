// A datakit model posed by a motion instance, drawn through recorded
// commands on the GL device under Xvfb: at two frames of the motion the
// quad stands where the motion puts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "game/flow/gs_app.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/zu/zu_draw.h"
#include "library/zu/zu_light.h"
#include "library/zu/zu_material.h"
#include "library/zu/zu_texture.h"
#include "platform/d3d9/d3d9_handle.h"
#include "tests/morwell/motion_fixture.h"
#include "tests/morwell/rtarget_gl_device.h"
#include "tests/zu/draw_model.h"

namespace {

constexpr int kWidth = 320, kHeight = 180;
constexpr uint32_t kKey = 0x1E;

// Node 0 from x = -1.5 at frame 0 to x = 1.5 at frame 10.
DkMotion slide() {
    // Linear keys run over the whole range, so x = -1.5 + 0.3 x frame. The test looks at the two
    // ends, where the quad is farthest from its other place.
    DkMotion m;
    m.flags = ZU_MOTION_NODE | ZU_PLAY_CLAMP;
    m.start = 0.0f;
    m.end = 10.0f;
    m.channels = {everywhereChannel(ZU_CHANNEL_TRANSLATE_X, ZU_KEY_LINEAR,
                                    {dkKeyFloat(0, -1.5f), dkKeyFloat(10, 1.5f)})};
    return m;
}

// Subclasses the plain test fixture to own the device, the heap and the draw system. They are set
// up in that order and taken down from the draw lists back to the device.
class DrawCmdPixels : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes the test framework skip the test body, so no draw is
        // tried without a device.
        ASSERT_TRUE(gltest::openDevice(kWidth, kHeight))
            << "needs a display with OpenGL 4.5 (run under Xvfb)";
        device = kyDeviceGet();
        // 4 << 20 is 4 MiB.
        kyHeapInit(4 << 20);
        kyDrawInit(0x20000, 0x100000, 0x100000);
        kyDrawListInit(0);
    }
    void TearDown() override {
        kyDrawListTerm();
        kyDrawTerm();
        kyHeapDestroy();
        gltest::releaseDrawing(device);
        // The current list is dropped before the texture it names is released.
        zuSetTexList(nullptr);
        if (texture != nullptr) {
            texture->Release();
        }
        gltest::closeDevice();
    }

    // A 4 x 4 white texture in a one-entry texture list.
    ZUS_TEXLIST* whiteTexture() {
        // Full white lets the lighting alone decide how bright a covered pixel is.
        texture = gltest::solidTexture(device, 0xFFFFFFFFu);
        EXPECT_NE(texture, nullptr);
        // The list is built inside listBytes, a member, because it must outlive this call and last
        // until the frames are drawn.
        return textureList(&listBytes, 1, 0, texture);
    }

    // The mesh's program, compiled from the standard source.
    void compileProgram(const BuiltModel& model) {
        // The profile is derived from the model's first material, first subobject and first vertex
        // list, then requested and compiled, so the program is ready before the first draw.
        ZUS_SHADER_SETTINGS settings;
        gsShaderSettings(&settings);
        cache.assign(zuCalcShaderCacheSize(64), 0);
        zuInitShaderCache(&settings, cache.data(), 64);
        ZUS_SHADER_PROFILE profile;
        const ZUS_OBJECT* o = model.object();
        ASSERT_EQ(zuMakeMeshShaderProfile(&profile, &o->materials.get()[0], 0, 0,
                                          o->subobjects.get()[0].type, model.vertexList(0)->format),
                  0);
        ASSERT_GE(zuRequestShaderProfile(&profile), 0);
        // Subtracting one leaves a single request to compile: with five pending, four are skipped.
        // This is why the mesh's own request has to be made first.
        skipPendingRequests(zuGetPendingShaderProfile(&profile) - 1);  // the built-ins' own
        ASSERT_EQ(compilePendingShaders(), 0);
    }

    // Plays the list recorded since the last swap into a cleared back buffer.
    std::vector<uint32_t> drawFrame() {
        // The swap ends recording and the acquire picks the finished list. The slot is kept
        // because the same one must be marked as drawn at the end.
        kyDrawListSwap();
        const int slot = kyDrawListAcquire();
        // Empties the sorted list, so nothing deferred in the previous frame is drawn again.
        kyDrawFrameReset();
        const uint8_t black[4] = {0, 0, 0, 255};
        EXPECT_EQ(kyDrawBeginScene(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, black, 1.0f, 0), 1);
        kyRenderStateReset();
        kyDrawRunLayer(kKey, 0, 0);
        // Runs after the layer, because the layer's commands are what fill the sorted list, and
        // before the scene ends.
        kyDrawFlushSorted();
        kyDrawEndScene();
        kyDrawListMarkDrawn(slot);
        return gltest::readSurface(kyBackBufferTarget.colorSurfaces[0]);
    }

    // The brightness (max of R, G, B) where a view-space point lands.
    static int brightness(const std::vector<uint32_t>& pixels, float x, float y, float z) {
        // Projects the point by hand as a row vector, divides by w and maps -1..1 to pixels with y
        // turned over. For example cx / w = -0.5 gives (-0.25 + 0.5) x 320 = column 80, and cy = 0
        // gives row 90. The point must land inside the picture, since the index is not clamped.
        const ZUS_MATRIX& p = *zuGetProjectionMatrix();
        const float w = x * p.m[0][3] + y * p.m[1][3] + z * p.m[2][3] + p.m[3][3];
        const float cx = x * p.m[0][0] + y * p.m[1][0] + z * p.m[2][0] + p.m[3][0];
        const float cy = x * p.m[0][1] + y * p.m[1][1] + z * p.m[2][1] + p.m[3][1];
        const int px = int((cx / w * 0.5f + 0.5f) * kWidth);
        const int py = int((0.5f - cy / w * 0.5f) * kHeight);
        const uint32_t c = pixels[size_t(py) * kWidth + px];
        // Taking the maximum of the three low bytes makes the result independent of the order of
        // red and blue; the top byte is left out.
        return std::max({int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)});
    }

    IDirect3DDevice9* device = nullptr;
    IDirect3DTexture9* texture = nullptr;
    std::vector<uint8_t> listBytes;
    std::vector<uint8_t> cache;
};

TEST_F(DrawCmdPixels, TheMotionMovesTheModelBetweenFrames) {
    ZUS_TEXLIST* list = whiteTexture();
    DkModel m = dkQuadModel();
    m.materials[0].mapKinds = 0x2;
    m.materials[0].maps[0].flags = 0x2;
    m.materials[0].flags = 0x1;  // both faces
    // Without ambient or specular light the quad's brightness comes from its diffuse colour, the
    // texture and the one parallel light.
    m.colors[0].ambient = {0, 0, 0, 1};
    m.colors[0].specularLevel = 0.0f;
    m.nodes[0].boundRadius = 0.0f;  // no view-volume test of the node
    BuiltModel model(m);
    ASSERT_NE(model.object(), nullptr);
    compileProgram(model);
    whiteParallelLight(ZUS_VECTOR{0.0f, 0.0f, -1.0f});

    FileBlock motions(dkWriteChunkFile({motionChunk(slide())}));
    KY_MOTION_INST* inst = kyMotionCreateDefault(model.object(), 0);
    ASSERT_NE(nullptr, inst);
    ASSERT_EQ(1, kyMotionAttachFile(inst, 0, motions.data(), motions.size()));
    kyMotionSetMotion(inst, 0, 0);
    kyViewMatrix = ZUS_MATRIX{};
    // The same -5 is passed to brightness() below, so the sampled points lie in the plane of the
    // quad.
    zuMakeTranslateMatrix(&kyViewMatrix, 0.0f, 0.0f, -5.0f);

    for (const float frame : {0.0f, 10.0f}) {
        SCOPED_TRACE(frame);
        // The frame is set directly and the update then advances by 0, so the pose belongs to
        // exactly this frame.
        kyMotionSetFrame(inst, 0, frame);
        kyMotionUpdate(inst, 0.0f, 1.0f);
        kyDrawPushMotionModel(kKey, inst, list, 0, 0, nullptr);
        const std::vector<uint32_t> pixels = drawFrame();
        ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
        // Both places are sampled in both frames. One must be lit and the other black, which rules
        // out a quad that never moves as well as one that leaves a trail.
        const int left = brightness(pixels, -1.5f, 0.0f, -5.0f);
        const int right = brightness(pixels, 1.5f, 0.0f, -5.0f);
        if (frame == 0.0f) {
            // The limits of 200 and 8 out of 255 leave room for shading and rounding.
            EXPECT_GT(left, 200);
            EXPECT_LT(right, 8);
        } else {
            EXPECT_LT(left, 8);
            EXPECT_GT(right, 200);
        }
    }
    kyMotionDestroy(inst);
    // Destroying the instance only queues its memory until the lists have passed. No more frames
    // follow here, so the queue is emptied at once.
    kyDrawFreeAllNow();
}

}  // namespace
