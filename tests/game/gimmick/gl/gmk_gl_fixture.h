// A gimmick family's set from the sample's archives, built through the
// model-set queue for the object manager's draws on the GL device: the
// fixture of the gimmick pixel tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "game/gimmick/gm_gmk_frame.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_res_slot.h"
#include "game/stage/gm_stage_build.h"
#include "game/system/object/gm_obj_res.h"
#include "library/morwell/source/library/ky_arc.h"
#include "tests/game/system/obj_gl_fixture.h"
#include "tests/morwell/exact_block.h"
#include "tools/datakit/dk_stage.h"

// Carries one family from raw archives to a finished model set and back. setUpFamily fills the
// resource slots first, because the build reads from them, then alternates ready() with undrawn
// frames until each record of the set reports ready. TearDown goes the other way: objects, then
// models, then the slot table. The slots point straight into models and textures, so these two
// blocks have to stay alive until the table is freed.
class GmkGlTest : public ObjGlTest {
protected:
    // The family's model and texture archives stored in their slots, then
    // its set built and ready.
    void setUpFamily(GM_GMK_FAMILY* family, int32_t modelSlot, const char* modelPath,
                     int32_t textureSlot, const char* texturePath, void (*build)(),
                     void (*release)()) {
        ObjGlTest::SetUp();
        if (HasFatalFailure())
            return;
        // Kept before build() so that TearDown can release the family even if an assertion below
        // ends the set-up early. When the base set-up fails, release_ stays null and the release
        // is skipped.
        family_ = family;
        release_ = release;
        gmObjSys.flags = GM_SYS_FLAGS_STAGE & ~GM_SYS_RANGE_CHECK;
        objResTableCreate(GM_RES_SLOT_COUNT);
        models = load(modelSlot, modelPath);
        textures = load(textureSlot, texturePath);
        gmMainWork.player = nullptr;
        build();
        ASSERT_NE(family->set.records, nullptr);
        for (int i = 0; i < 30 && !ready(); ++i)
            frame(false);
        ASSERT_TRUE(ready());
    }
    void TearDown() override {
        objKillAll();
        // The objects go before the models they draw with: killing only marks them, and the
        // manager needs frames to let them go.
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            frame(false);
        if (release_ != nullptr)
            release_();
        for (int i = 0; i < 30 && gmStageStepModelReleases() == 0; ++i)
            frame(false);
        gmStageClearModelQueue();
        objResTableFree();
        ObjGlTest::TearDown();
    }
    std::unique_ptr<ExactBlock> load(int32_t slot, const char* path) {
        auto block = std::make_unique<ExactBlock>(dkStageFile(path));
        // Relocation works in place, so the slot must get this same block. The caller keeps the
        // returned pointer, as the slot holds only a raw address.
        EXPECT_EQ(kyArcRelocateInBlock(block->data(), block->size()), 1);
        GM_RES_SLOT* s = objResSlotAt(slot);
        s->data = block->data();
        s->size = uint32_t(block->size());
        s->refs = GM_RES_ARCHIVE_OWNED | 1;
        return block;
    }
    bool ready() {
        if (gmStageStepModelBuilds() == 0)
            return false;
        for (int i = 0; i < family_->set.count; ++i)
            if (!gmStageModelRecordReady(&family_->set.records[i]))
                return false;
        return true;
    }
    // Pixels of the colour (within a tolerance) in the frame.
    static int count(const std::vector<uint32_t>& pixels, int r, int g, int b) {
        int n = 0;
        for (uint32_t p : pixels) {
            const int pr = int(p >> 16 & 0xFF), pg = int(p >> 8 & 0xFF), pb = int(p & 0xFF);
            // The bounds are strict: 188 takes 149 to 227 and 56 takes 17 to 95, so the lit grey
            // (188, 188, 188) is never counted as the orange (188, 129, 56).
            n += std::abs(pr - r) < 40 && std::abs(pg - g) < 40 && std::abs(pb - b) < 40;
        }
        return n;
    }
    static void dump(const std::vector<uint32_t>& pixels, const char* name) {
        if (std::getenv("QUARN_DUMP_PIXELS") == nullptr)
            return;
        FILE* f = std::fopen(name, "wb");
        std::fprintf(f, "P6 %d %d 255\n", kWidth, kHeight);
        for (uint32_t p : pixels) {
            const unsigned char rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
            std::fwrite(rgb, 1, 3, f);
        }
        std::fclose(f);
    }

    std::unique_ptr<ExactBlock> models, textures;
    GM_GMK_FAMILY* family_ = nullptr;
    void (*release_)() = nullptr;
};
