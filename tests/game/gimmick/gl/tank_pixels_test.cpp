// The floating tank's dark quads drawn by the object manager on the GL device
// under Xvfb, through an orthographic camera of one pixel a screen pixel:
// they weigh what is on the screen by its own alpha, so where earlier passes
// left a half alpha the screen around the room window goes half dark and the
// window keeps its colours; over an opaque screen they change nothing.
#include <cstring>
#include <vector>

#include "game/gimmick/gm_gmk_d_tank.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gs_game_status.h"
#include "game/system/object/gm_object.h"
#include "library/zu/zu_light.h"
#include "library/zu/zu_matrix.h"
#include "tests/game/system/obj_gl_fixture.h"

namespace {

constexpr FX32 kPx = 4096;
// The view's centre in the quads' coordinates (y up).
constexpr float kCentreX = -44.0f, kCentreY = 48.0f;

class TankPixels : public ObjGlTest {
protected:
    void SetUp() override {
        ObjGlTest::SetUp();
        if (HasFatalFailure())
            return;
        gmObjSys.flags = GM_SYS_FLAGS_STAGE & ~GM_SYS_RANGE_CHECK;
        gsGameStatus = GS_GAME_STATUS{};
        std::memset(&gmMainWork, 0, sizeof gmMainWork);
        // Ready records without device data: the tank's own model draws
        // nothing, only its quads show.
        for (GM_OBJ_MODEL& m : models) {
            m = GM_OBJ_MODEL{};
            m.flags = GM_MODEL_READY;
            m.request = -1;
        }
        savedSet = gmGmkDTankFamily.set;
        gmGmkDTankFamily.set = GM_MODEL_SET{models, 3};
        // The room layer, then the tank's.
        objSetLayerPlan(1, 9, 1);
        objSetLayerPlan(2, 8, 1);
        ZUS_CAMERA eye{};
        eye.eye = ZUS_VECTOR{kCentreX, kCentreY, 1000.0f};
        eye.target = ZUS_VECTOR{kCentreX, kCentreY, 0.0f};
        eye.up = ZUS_VECTOR{0.0f, 1.0f, 0.0f};
        zuMakeTargetUpVectorViewMatrix(&camera.view, &eye);
        zuMakeOrthoMatrix(&camera.ortho, -kWidth / 2.0f, kWidth / 2.0f, -kHeight / 2.0f,
                          kHeight / 2.0f, 1.0f, 60000.0f);
        camera.perspective = camera.ortho;
        table.slots[0] = &camera;
        table.count = 1;
        objCameraTable = &table;
        gmObjSys.camIndex = 0;
    }
    void TearDown() override {
        objKillAll();
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            frame(false);
        objCameraTable = nullptr;
        gmObjSys.camIndex = -1;
        gmGmkDTankFamily.set = savedSet;
        ObjGlTest::TearDown();
    }
    // The tank at (64, -160) px: its anchor (128, -160) puts the room
    // window's left L at 0 and its floor B and top T at 0 and 96 (the quads'
    // y, up): the window spans x -152..64, y 0..96.
    GM_OBJ_WORK* makeTank() {
        GM_OBJ_WORK* obj = gmGmkDTankCreate(&record, 64 * kPx, -160 * kPx, 0);
        if (obj != nullptr) {
            obj->stateProc = nullptr;
            obj->moveFlags = (obj->moveFlags & ~GM_MOVE_GRAVITY) | GM_MOVE_NO_TERRAIN;
        }
        return obj;
    }
    // The pixel at (x, y) of the quads' coordinates.
    static uint32_t at(const std::vector<uint32_t>& pixels, float x, float y) {
        const int col = int(x - kCentreX + kWidth / 2.0f);
        const int row = int(kCentreY - y + kHeight / 2.0f);
        return pixels[size_t(row) * kWidth + size_t(col)] & 0xFFFFFF;
    }
    static bool near(uint32_t pixel, uint32_t colour) {
        for (int shift : {16, 8, 0})
            if (std::abs(int(pixel >> shift & 0xFF) - int(colour >> shift & 0xFF)) > 6)
                return false;
        return true;
    }

    GM_MAP_EVENT_REC record{0x10, 0x10, 217, 0, {0, 0, 0, 0}, 0};
    GM_OBJ_MODEL models[3];
    GM_MODEL_SET savedSet{};
    OBJ_CAMERA_WORK camera{};
    OBJ_CAMERA_TABLE table{};
};

struct Probe {
    float x, y;
    int quads;  // how many quads cover the point
    const char* where;
};
constexpr Probe kProbes[] = {
    {-44, 48, 0, "the window's middle"},
    {-140, 10, 0, "its lower left"},
    {50, 85, 0, "its upper right"},
    {110, 48, 2, "right of the window (the tank's quad and the room's right one)"},
    {-44, -30, 1, "below its floor"},
    {-190, 48, 1, "left of it"},
    {30, 125, 1, "above its top"},
};
// Each quad leaves colour c a and alpha a a: after n quads the grey is
// 0x80 a^(2^n - 1).
uint32_t greyAfter(int quads, float alpha) {
    float weight = 1.0f;
    for (int i = 0, factor = 1; i < quads; ++i, factor *= 2)
        for (int k = 0; k < factor; ++k)
            weight *= alpha;
    const auto g = static_cast<uint32_t>(128.0f * weight + 0.5f);
    return g << 16 | g << 8 | g;
}

TEST_F(TankPixels, TheQuadsDarkenTheScreenAroundTheRoomByItsAlpha) {
    ASSERT_NE(makeTank(), nullptr);
    // A grey screen whose alpha the earlier passes left at one half, then
    // at one.
    for (const uint8_t alpha : {uint8_t{128}, uint8_t{255}}) {
        const uint8_t grey[4] = {0x80, 0x80, 0x80, alpha};
        clearColour = grey;
        std::vector<uint32_t> pixels;
        for (int i = 0; i < 3; ++i)
            pixels = frame(true);
        ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
        for (const Probe& p : kProbes) {
            const uint32_t want = greyAfter(p.quads, alpha / 255.0f);
            EXPECT_TRUE(near(at(pixels, p.x, p.y), want))
                << p.where << " at alpha " << int(alpha) << ": 0x" << std::hex
                << at(pixels, p.x, p.y) << " not 0x" << want;
        }
    }
    clearColour = kBlack;
}

TEST_F(TankPixels, AHiddenTankDrawsNoQuads) {
    GM_OBJ_WORK* tank = makeTank();
    ASSERT_NE(tank, nullptr);
    tank->dispFlags |= GM_DISP_HIDDEN;
    const uint8_t grey[4] = {0x80, 0x80, 0x80, 128};
    clearColour = grey;
    std::vector<uint32_t> pixels;
    for (int i = 0; i < 3; ++i)
        pixels = frame(true);
    for (const Probe& p : kProbes)
        EXPECT_TRUE(near(at(pixels, p.x, p.y), 0x808080)) << p.where;
    clearColour = kBlack;
}

}  // namespace
