// Decorations of the sample drawn on the GL device under Xvfb over the
// sample act: a bush and a card of set A from the decoration archive, with
// the glow billboard's additive light; the water decorations from the water
// slider's set and motion slots; and every motion the sample's decorations
// ask for. The frame can be written out as a picture
// (QUARN_TEST_DECO_SHOT=file.ppm).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "game/gimmick/gm_gmk_water_slider.h"
#include "game/stage/gm_deco.h"
#include "game/stage/gm_deco_attr.h"
#include "game/stage/gm_evt.h"
#include "library/morwell/source/library/ky_motion.h"
#include "tests/game/stage/map_gl_fixture.h"
#include "tests/game/stage/stage_file_slot.h"

namespace {

class DecoPixels : public MapGlWorld {
protected:
    void TearDown() override {
        // The objects go before the set; the slot table before the heap.
        objKillAll();
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            frame(false);
        if (waterSlider_)
            gmGmkWaterSliderRelease();
        if (ownTable_)
            objResTableFree();
        MapGlWorld::TearDown();
    }
    GM_OBJ_WORK* place(uint16_t type, int x, int y) {
        records.push_back(GM_MAP_DECO_REC{1, 1, type});
        return gmDecoCreatorTable[type](&records.back(), x * 4096, y * 4096, 0);
    }
    // The water slider's four files in their slots (915-918) and its set
    // built, as stages 8 and 10 have them.
    void buildWaterSlider() {
        if (gmObjSys.resTable == nullptr) {
            objResTableCreate(GM_RES_SLOT_COUNT);
            ownTable_ = true;
        }
        const char* kinds[4] = {"MDL", "TEX", "MTN", "MAT"};
        for (int i = 0; i < 4; ++i)
            storeStageFile(blocks_, 915 + i,
                           std::string("G_ZONE3/GMK/GMK_WATER_SLIDER_") + kinds[i] + ".KYB");
        gmGmkWaterSliderBuild();
        waterSlider_ = true;
        ASSERT_TRUE(stepUntil(gmStageStepModelBuilds));
    }
    std::vector<GM_MAP_DECO_REC> records = std::vector<GM_MAP_DECO_REC>(0);
    std::vector<std::unique_ptr<ExactBlock>> blocks_;
    bool waterSlider_ = false;
    bool ownTable_ = false;
};

// The pixel showing play-field point (px, py) in the view at the act's
// bottom left.
uint32_t at(const std::vector<uint32_t>& pixels, float px, float py) {
    const float scale = ObjGlTest::kHeight / (720.0f * GM_CAM_ORTHO_SCALE);
    const float top = 512.0f - 720.0f * GM_CAM_ORTHO_SCALE;
    const int x = static_cast<int>(px * scale);
    const int y = static_cast<int>((py - top) * scale);
    return pixels[size_t(y) * ObjGlTest::kWidth + size_t(x)] & 0xFFFFFF;
}

bool near(uint32_t a, uint32_t b, int tolerance = 6) {
    for (int s = 0; s < 24; s += 8)
        if (std::abs(int(a >> s & 0xFF) - int(b >> s & 0xFF)) > tolerance)
            return false;
    return true;
}

void writeShot(const std::vector<uint32_t>& pixels) {
    const char* path = std::getenv("QUARN_TEST_DECO_SHOT");
    if (path == nullptr)
        return;
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr)
        return;
    std::fprintf(f, "P6\n%d %d\n255\n", ObjGlTest::kWidth, ObjGlTest::kHeight);
    for (uint32_t p : pixels) {
        const unsigned char rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
        std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
}

TEST_F(DecoPixels, SetAModelsAndAGlowOverTheSampleAct) {
    records.reserve(8);
    loadSample(true);
    objCameraGet(0)->follow = ZUS_VECTOR{0.0f, -1000.0f, 50.0f};
    std::vector<uint32_t> before;
    for (int i = 0; i < 3; ++i)
        before = frame(true);
    ASSERT_NE(place(0, 160, 384), nullptr);    // a bush (set A entry 3), 36 x 20 px in play
    ASSERT_NE(place(186, 250, 384), nullptr);  // a card (entry 2), 30 x 30 px
    ASSERT_NE(place(14, 60, 330), nullptr);    // a glow, centred 10 px right and below
    // Type 3: type 2's model (entry 2, 30 x 30 px) mirrored in x, in the air
    // before the sky.
    GM_OBJ_WORK* mirrored = place(3, 330, 360);
    ASSERT_NE(mirrored, nullptr);
    EXPECT_EQ(mirrored->scale.x, -4096);
    for (int i = 0; i < 3 && !gmDecoGlowReady(); ++i)
        frame(false);
    ASSERT_TRUE(gmDecoGlowReady());
    std::vector<uint32_t> after;
    for (int i = 0; i < 3; ++i)
        after = frame(true);
    ASSERT_EQ(after.size(), size_t(kWidth) * kHeight);
    writeShot(after);
    EXPECT_TRUE(near(at(after, 160, 378), 0x30A030)) << std::hex << at(after, 160, 378);
    // Near the bush's top right: only at its size in play.
    EXPECT_TRUE(near(at(after, 172, 370), 0x30A030)) << std::hex << at(after, 172, 370);
    EXPECT_TRUE(near(at(after, 250, 370), 0xF0F040)) << std::hex << at(after, 250, 370);
    EXPECT_FALSE(near(at(after, 330, 345), at(before, 330, 345), 30)) << "the mirrored type 3";
    EXPECT_FALSE(near(at(before, 160, 378), 0x30A030, 30));
    EXPECT_FALSE(near(at(after, 160, 360), 0x30A030, 30)) << "above the bush";
    // The glow adds light around its centre, less toward its edge.
    const uint32_t centre = at(after, 70, 340);
    const uint32_t behind = at(before, 70, 340);
    EXPECT_GT(int(centre >> 16 & 0xFF), int(behind >> 16 & 0xFF) + 20)
        << std::hex << centre << " over " << behind;
}

// Whether a pixel of the rectangle [x0, x1] x [y0, y1] (play-field points)
// differs from the frame before the decorations came.
bool anyChanged(const std::vector<uint32_t>& after, const std::vector<uint32_t>& before, int x0,
                int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (!near(at(after, float(x), float(y)), at(before, float(x), float(y)), 30))
                return true;
    return false;
}

// Types 6-13 draw the water slider's models: 6 its pool (entry 0, 64 x 12
// px), 8 a fall 64 px tall (entry 5) with the foam at its foot (entry 11,
// its second model, 36 px wide, with the slider's node motion 1) and the
// materials of its slots; 12 the same fall mirrored. One made without the
// slider's set draws nothing.
TEST_F(DecoPixels, WaterDecorationsDrawTheWaterSlidersModels) {
    records.reserve(8);
    loadSample(true);
    objCameraGet(0)->follow = ZUS_VECTOR{0.0f, -1000.0f, 50.0f};
    std::vector<uint32_t> before;
    for (int i = 0; i < 3; ++i)
        before = frame(true);
    // Made before the slider's set is built: an empty record for good.
    GM_OBJ_WORK* bare = place(8, 340, 384);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->model, nullptr);
    buildWaterSlider();
    GM_OBJ_WORK* pool = place(6, 120, 384);
    GM_OBJ_WORK* fall = place(8, 260, 384);
    GM_OBJ_WORK* mirrored = place(12, 300, 384);
    ASSERT_NE(pool, nullptr);
    ASSERT_NE(fall, nullptr);
    ASSERT_NE(mirrored, nullptr);
    ASSERT_NE(pool->model, nullptr);
    ASSERT_NE(fall->model, nullptr);
    EXPECT_EQ(mirrored->scale.x, -4096);
    const auto* fall2 = reinterpret_cast<const GM_DECO_WORK2*>(fall);
    ASSERT_NE(fall2->model2.motion, nullptr);
    EXPECT_NE(kyMotionFind(fall2->model2.motion, 0), nullptr);
    EXPECT_NE(kyMotionGetMaterial(fall->model->motion), nullptr);
    EXPECT_NE(kyMotionGetMaterial(fall2->model2.motion), nullptr);
    std::vector<uint32_t> after;
    for (int i = 0; i < 3; ++i)
        after = frame(true);
    writeShot(after);
    EXPECT_TRUE(anyChanged(after, before, 118, 376, 122, 380)) << "the pool";
    EXPECT_TRUE(anyChanged(after, before, 143, 376, 147, 380)) << "the pool's right part";
    EXPECT_FALSE(anyChanged(after, before, 110, 355, 130, 362)) << "above the pool";
    EXPECT_TRUE(anyChanged(after, before, 258, 338, 262, 342)) << "the fall";
    EXPECT_FALSE(anyChanged(after, before, 250, 300, 270, 312)) << "above the fall";
    EXPECT_TRUE(anyChanged(after, before, 298, 338, 302, 342)) << "the mirrored fall";
    EXPECT_FALSE(anyChanged(after, before, 330, 300, 350, 383)) << "the empty record";
    // The foam reaches beyond the fall's sides, only near its foot.
    EXPECT_TRUE(anyChanged(after, before, 244, 366, 248, 383)) << "the foam";
    EXPECT_FALSE(anyChanged(after, before, 244, 330, 248, 350)) << "beside the fall";
}

// Every node and material motion that the sample's decorations load exists,
// and a swing touched from either side finds the motion it asks for.
TEST_F(DecoPixels, EveryMotionTheSampleDecorationsAskForExists) {
    records.reserve(GM_DECO_TYPE_COUNT);
    loadSample(true);
    buildWaterSlider();
    gsGameStatus.statusFlag |= GS_STATUS_ALL_SPECIAL;  // the ending-stage types too
    int checked = 0;
    for (uint16_t type = 0; type < GM_DECO_TYPE_COUNT; ++type) {
        const GM_DECO_ATTR& a = gmDecoAttrTable[type];
        const GM_DECO_CREATOR c = gmDecoCreatorTable[type];
        const bool loadsMotions = c == gmDecoCreateModelMotionMat ||
                                  c == gmDecoCreateModelMotionTouch ||
                                  c == gmDecoCreateModelCentredBox;
        const bool loadsMaterials = c == gmDecoCreateModelMat || c == gmDecoCreateModelMotionMat ||
                                    c == gmDecoCreateModelCentredBox;
        if (!loadsMotions && !loadsMaterials)
            continue;
        GM_OBJ_WORK* obj = place(type, 100 + type, 384);
        ASSERT_NE(obj, nullptr) << type;
        SCOPED_TRACE(testing::Message() << "type " << type);
        // The first model, where the sample has its entry.
        if (obj->model != nullptr) {
            if (loadsMotions && a.motion[0] >= 0) {
                ASSERT_NE(obj->model->motion, nullptr);
                EXPECT_NE(kyMotionFind(obj->model->motion, 0), nullptr);
                ++checked;
            }
            if (loadsMaterials && a.material[0] >= 0) {
                ASSERT_NE(obj->model->motion, nullptr);
                EXPECT_NE(kyMotionGetMaterial(obj->model->motion), nullptr);
                ++checked;
            }
        }
        auto* d2 = reinterpret_cast<GM_DECO_WORK2*>(obj);
        if ((a.decoFlags & GM_DECO_SECOND_MODEL) && (d2->model2.flags & GM_MODEL_READY)) {
            if (loadsMotions && a.motion[1] >= 0) {
                ASSERT_NE(d2->model2.motion, nullptr);
                EXPECT_NE(kyMotionFind(d2->model2.motion, 0), nullptr);
                ++checked;
            }
            if (loadsMaterials && a.material[1] >= 0) {
                ASSERT_NE(d2->model2.motion, nullptr);
                EXPECT_NE(kyMotionGetMaterial(d2->model2.motion), nullptr);
                ++checked;
            }
        }
        if (a.touch == gmDecoTouchSwing && obj->model != nullptr) {
            GM_OBJ_WORK toucher{};
            GM_HIT_RECT body{};
            body.owner = &toucher;
            toucher.groundSpeed = 4 * 4096;
            for (uint32_t facing : {uint32_t(GM_DISP_MIRROR_X), 0u}) {
                toucher.dispFlags = facing;
                gmDecoTouchSwing(obj->rects, &body);
                const int32_t id = facing != 0 ? 1 : 2;
                EXPECT_NE(kyMotionFind(obj->model->motion, id), nullptr) << id;
                ++checked;
            }
        }
    }
    // The swings, the play-once and card types, the side-timed panels and
    // the water types of the sample.
    EXPECT_GE(checked, 40);
}

}  // namespace
