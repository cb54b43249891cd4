// One enemy kind over the GL device under Xvfb: its datakit files in their
// slots and its sets built through the model-set queue (the kind's build and
// release routines given by the test), the spare records free, and a count
// of the pixels near a colour.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/enemy/gm_ene_kind.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_res_slot.h"
#include "game/stage/gm_evt.h"
#include "game/stage/gm_stage_build.h"
#include "game/system/object/gm_obj_res.h"
#include "tests/game/stage/stage_file_slot.h"
#include "tests/game/system/obj_gl_fixture.h"
#include "tests/morwell/exact_block.h"

class KindGlTest : public ObjGlTest {
protected:
    KindGlTest(int32_t kind, void (*build)(), void (*release)())
        : kind_(kind), build_(build), release_(release) {}

    void SetUp() override {
        ObjGlTest::SetUp();
        if (HasFatalFailure())
            return;
        gmObjSys.flags = GM_SYS_FLAGS_STAGE & ~GM_SYS_RANGE_CHECK;
        objResTableCreate(GM_RES_SLOT_COUNT);
        gmMainWork.player = nullptr;
        gmEvtSpareMask[0] = gmEvtSpareMask[1] = 0;
        const GM_ENE_KIND_ROW& row = gmEneKindTable[kind_];
        const std::string stem = row.stem;
        storeStageFile(blocks, row.modelSlot, stem + "_MDL.KYB");
        storeStageFile(blocks, row.textureSlot, stem + "_TEX.KYB");
        storeStageFile(blocks, row.motionSlot, stem + "_MTN.KYB");
        if (row.extraSuffix != nullptr)
            storeStageFile(blocks, row.extraSlot, stem + row.extraSuffix + ".KYB");
        build_();
        for (int i = 0; i < 40 && !gmStageStepModelBuilds(); ++i)
            frame(false);
        ASSERT_EQ(gmStageStepModelBuilds(), 1);
    }
    void TearDown() override {
        objKillAll();
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            frame(false);
        release_();
        for (int i = 0; i < 30 && gmStageStepModelReleases() == 0; ++i)
            frame(false);
        gmStageClearModelQueue();
        objResTableFree();
        blocks.clear();
        gmEvtSpareMask[0] = gmEvtSpareMask[1] = 0;
        ObjGlTest::TearDown();
    }
    // Whether a pixel lies within 40 of a colour (0xRRGGBB) in each channel.
    static bool near(uint32_t pixel, uint32_t colour) {
        for (int shift : {16, 8, 0})
            if (std::abs(int(pixel >> shift & 0xFF) - int(colour >> shift & 0xFF)) >= 40)
                return false;
        return true;
    }

    std::vector<std::unique_ptr<ExactBlock>> blocks;
    std::vector<GM_MAP_EVENT_REC> records;

private:
    int32_t kind_;
    void (*build_)();
    void (*release_)();
};
