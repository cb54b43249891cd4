// The effect sets over a null device and the resource table, with the
// effect archives datakit's stage writer writes: when each set starts, which
// slots it fills and shares, and that its releases leave no slot behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/include/gm_res_slot.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/object/gm_obj_res.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "tests/game/system/obj_res_fixture.h"
#include "tests/morwell/exact_block.h"
#include "tools/datakit/dk_model.h"
#include "tools/datakit/dk_stage.h"
#include "tools/datakit/dk_texture.h"

namespace {

class EffectSets : public ObjResTest {
protected:
    void SetUp() override {
        ObjResTest::SetUp();
        objResTableCreate(GM_RES_SLOT_COUNT);
        gmEffResetBossFileSets();
        allocs_ = kyHeapGetAllocCount();  // the table stays
    }
    void TearDown() override {
        objResTableFree();
        archives.clear();
        ObjResTest::TearDown();
    }
    // An effect archive the loader stored and registered in its slot.
    void registerArchive(int32_t slotNo, const std::string& path) {
        archives.push_back(std::make_unique<ExactBlock>(dkStageFile(path)));
        ExactBlock& block = *archives.back();
        ASSERT_EQ(kyArcRelocateInBlock(block.data(), block.size()), 1) << path;
        GM_RES_SLOT* slot = objResSlotAt(slotNo);
        slot->data = block.data();
        slot->size = static_cast<uint32_t>(block.size());
        slot->refs = GM_RES_ARCHIVE_OWNED | 1;
    }
    static GM_RES_SLOT& slot(int32_t n) { return *objResSlotAt(n); }
    static void pending(int requests) {
        for (int i = 0; i < requests; ++i)
            kyDrawRequest(KY_REQ_NONE, nullptr);
    }
    // Steps until the step reports done, one drawn frame between.
    static bool runUntil(int (*step)(), int frames = 50) {
        for (int i = 0; i < frames; ++i) {
            if (step())
                return true;
            frame();
        }
        return false;
    }
    // Slots other than the registered archives that still hold anything.
    static std::vector<int32_t> heldSlots(const std::vector<int32_t>& archiveSlots) {
        std::vector<int32_t> held;
        for (int32_t n = 0; n < GM_RES_SLOT_COUNT; ++n) {
            const bool archive =
                std::find(archiveSlots.begin(), archiveSlots.end(), n) != archiveSlots.end();
            if (archive ? slot(n).refs != (GM_RES_ARCHIVE_OWNED | 1) : slot(n).data != nullptr)
                held.push_back(n);
        }
        return held;
    }

    std::vector<std::unique_ptr<ExactBlock>> archives;
};

// The common and zone builds start only below their backlog limits (64, 80),
// on the first frame the backlog is that low; each then runs to completion
// and its release gives every slot back.
TEST_F(EffectSets, BuildsStartBelowTheirBacklogLimits) {
    registerArchive(GM_EFF_SLOT_COMMON_ARCHIVE, "G_COM/EFF/EFF_CMN.KYB");
    registerArchive(GM_EFF_SLOT_ZONE_ARCHIVE, "G_ZONE1/EFF/EFF_ZONE1.KYB");
    struct Case {
        bool zone;
        int pending;
        bool starts;
    };
    const Case cases[] = {
        {true, 80, false}, {true, 79, true}, {false, 64, false}, {false, 63, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.zone ? "zone " : "common ") << c.pending);
        const int32_t list = c.zone ? GM_EFF_SLOT_ZONE_TEX_LIST : GM_EFF_SLOT_COMMON_TEX_LIST;
        if (c.zone)
            gmEffRequestZoneSetBuild(0);
        else
            gmEffRequestCommonSetBuild();
        int (*build)() = c.zone ? gmEffStepZoneSetBuild : gmEffStepCommonSetBuild;
        int (*release)() = c.zone ? gmEffStepZoneSetRelease : gmEffStepCommonSetRelease;
        pending(c.pending);
        EXPECT_EQ(build(), 0);
        EXPECT_EQ(slot(list).data != nullptr, c.starts);
        frame();  // the backlog is gone: a waiting set starts now
        EXPECT_TRUE(runUntil(build));
        ASSERT_NE(slot(list).data, nullptr);
        if (c.zone)
            gmEffRequestZoneSetRelease(0);
        else
            gmEffRequestCommonSetRelease();
        EXPECT_TRUE(runUntil(release));
        EXPECT_EQ(heldSlots({GM_EFF_SLOT_COMMON_ARCHIVE, GM_EFF_SLOT_ZONE_ARCHIVE}),
                  std::vector<int32_t>{});
    }
    EXPECT_EQ(heapBlocksHeld(), 0);
}

// The common set's particle models: one model and texture list per model
// row, the rows' slots following their ids.
TEST_F(EffectSets, TheCommonSetBuildsTheModelRows) {
    registerArchive(GM_EFF_SLOT_COMMON_ARCHIVE, "G_COM/EFF/EFF_CMN.KYB");
    gmEffRequestCommonSetBuild();
    EXPECT_TRUE(runUntil(gmEffStepCommonSetBuild));
    for (int32_t id : {5, 36, 55, 56, 81}) {
        SCOPED_TRACE(id);
        EXPECT_NE(slot(GM_EFF_SLOT_COMMON_MODEL_DATA + id).data, nullptr);
        EXPECT_EQ(slot(GM_EFF_SLOT_COMMON_MODEL + id).refs, 1);
        EXPECT_EQ(slot(GM_EFF_SLOT_COMMON_MODEL_TEX_ARCHIVE + id).refs, GM_RES_ARCHIVE_OWNED | 1);
        EXPECT_NE(slot(GM_EFF_SLOT_COMMON_MODEL_TEX_LIST + id).data, nullptr);
    }
    EXPECT_EQ(slot(GM_EFF_SLOT_COMMON_MODEL + 6).data, nullptr);
    EXPECT_EQ(slot(GM_EFF_SLOT_COMMON_ARCHIVE).refs, GM_RES_ARCHIVE_OWNED | 2);
    gmEffRequestCommonSetRelease();
    EXPECT_TRUE(runUntil(gmEffStepCommonSetRelease));
    EXPECT_EQ(heldSlots({GM_EFF_SLOT_COMMON_ARCHIVE}), std::vector<int32_t>{});
}

// Rows 44 and 48 of the third zone share a model slot: one model, built
// once, two references; freed once when both are gone.
TEST_F(EffectSets, ZoneRowsSharingAModelSlotBuildItOnce) {
    registerArchive(GM_EFF_SLOT_ZONE_ARCHIVE, "G_ZONE3/EFF/EFF_ZONE3.KYB");
    const int before = kyDrawReqBacklog();
    gmEffRequestZoneSetBuild(2);
    gmEffStepZoneSetBuild();
    // The shared list, three models and three lists: the second of each
    // pair only adds a reference.
    EXPECT_GE(kyDrawReqBacklog() - before, 7);
    for (int32_t base : {638, 639, 640}) {
        EXPECT_EQ(slot(base + 7).refs, 2) << base;
        EXPECT_EQ(slot(base).refs, GM_RES_ARCHIVE_OWNED | 2) << base;
    }
    EXPECT_TRUE(runUntil(gmEffStepZoneSetBuild));
    EXPECT_EQ(gmEffZoneDataSlot(2, 44), 540 + 12 + 8 + 44);
    EXPECT_EQ(gmEffZoneDataSlot(5, 17), 636);
    EXPECT_EQ(gmEffZoneDataSlot(5, 18), -1);
    gmEffRequestZoneSetRelease(2);
    EXPECT_TRUE(runUntil(gmEffStepZoneSetRelease));
    EXPECT_EQ(heldSlots({GM_EFF_SLOT_ZONE_ARCHIVE}), std::vector<int32_t>{});
    EXPECT_EQ(heapBlocksHeld(), 0);
}

// The enemy set by zone: row 12 in every zone, rows 2 and 3 in none; its
// release gives back what it took.
TEST_F(EffectSets, EnemyRowsBuildInTheirZones) {
    const std::vector<int32_t> archiveSlots = {6, 7, 8, 9, 10, 11, 12, 13};
    const char* paths[] = {"EFF_E002", "EFF_E004", "EFF_E005", "EFF_E006",
                           "EFF_E007", "EFF_E010", "EFF_E013", "EFF_E014"};
    for (size_t i = 0; i < archiveSlots.size(); ++i)
        registerArchive(archiveSlots[i], std::string("G_COM/EFF/") + paths[i] + ".KYB");
    const std::vector<int32_t> lists[4] = {
        {667, 669, 681}, {671, 673, 681}, {675, 677, 681}, {679, 681}};
    for (int32_t zone = 0; zone < 4; ++zone) {
        SCOPED_TRACE(zone);
        gmEffBeginEnemySetBuild(zone);
        EXPECT_TRUE(runUntil(gmEffStepEnemySetBuild));
        std::vector<int32_t> built;
        for (int32_t n = 660; n < 700; ++n)
            if (slot(n).data != nullptr && !(slot(n).refs & GM_RES_ARCHIVE_OWNED))
                built.push_back(n);
        EXPECT_EQ(built, lists[zone]);
        gmEffBeginEnemySetRelease(zone);
        EXPECT_TRUE(runUntil(gmEffStepEnemySetRelease));
        EXPECT_EQ(heldSlots(archiveSlots), std::vector<int32_t>{});
    }
}

// The boss-common set asked for twice (the final stage's build, then its
// zone-4 boss's spawner) is built once: its one release gives every slot
// back, and a build after that release builds it again.
TEST_F(EffectSets, TheBossCommonSetAskedForTwiceIsBuiltOnce) {
    registerArchive(GM_EFF_SLOT_BOSS_ARCHIVE, "G_COM/EFF/EFF_BS_CMN.KYB");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        gmEffBuildBossCommonSet();
        EXPECT_TRUE(runUntil(gmEffStepBossCommonBuild));
        ASSERT_NE(slot(GM_EFF_SLOT_BOSS_TEX_LIST).data, nullptr);
        gmEffBuildBossCommonSet();
        EXPECT_TRUE(runUntil(gmEffStepBossCommonBuild));
        EXPECT_EQ(slot(GM_EFF_SLOT_BOSS_TEX_LIST).refs, 1);
        EXPECT_EQ(slot(GM_EFF_SLOT_BOSS_ARCHIVE).refs, GM_RES_ARCHIVE_OWNED | 2);
        gmEffBeginBossCommonRelease();
        EXPECT_TRUE(runUntil(gmEffStepBossCommonRelease));
        EXPECT_EQ(heldSlots({GM_EFF_SLOT_BOSS_ARCHIVE}), std::vector<int32_t>{});
    }
    EXPECT_EQ(heapBlocksHeld(), 0);
}

// A boss row: its file sets registered and built, released, the boss
// archive freed, then the same again (a retry of the final stage). Every slot
// a set filled is given up before the archive goes, so nothing reads it
// after (the sanitizer would say so) and the free finds no slot pointing
// into it.
TEST_F(EffectSets, BossFileSetsGiveUpEverySlotBeforeTheArchiveGoes) {
    const DkBytes textures =
        dkWriteKyb({{"B.TXB", dkWriteTxb({DkTexEntry{0, "B.GBX"}})},
                    {"B.GBX", dkWriteGbix(0x7006, 4, 4, 1, dkTwiddle(DkBytes(64, 1), 4, 4, 4))}});
    const DkBytes boss =
        dkWriteKyb({{"T.KYB", textures}, {"M.ZNO", dkWriteModelFile(dkQuadModel(), {})}});
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        void* archive = kyHeapAlloc(boss.size(), 0);
        std::memcpy(archive, boss.data(), boss.size());
        ASSERT_EQ(kyArcRelocateInBlock(archive, boss.size()), 1);
        gmStageFiles.bossArchive = archive;
        gmStageFiles.bossArchiveSize = static_cast<uint32_t>(boss.size());
        gmEffResetBossFileSets();
        EXPECT_NE(gmEffRegisterBossFileSet(archive, 0, 720, 727, 1, 706, 713), -1);
        gmEffRegisterBossFileSet(archive, 0, 720, 728, 0, 0, 0);  // textures only
        EXPECT_EQ(slot(720).refs, GM_RES_ARCHIVE_OWNED | 2);
        EXPECT_TRUE(runUntil(gmEffStepBossFileSetBuild));
        EXPECT_NE(slot(713).data, nullptr);
        gmEffReleaseBossFileSets();
        EXPECT_TRUE(runUntil(gmEffStepBossFileSetRelease));
        testing::internal::CaptureStderr();
        gmStageFreeEnemyFiles();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(heldSlots({}), std::vector<int32_t>{});
        kyDrawFreeAllNow();
    }
    // The registry holds 48 sets; a 49th is refused.
    for (int i = 0; i < GM_EFF_BOSS_FILE_SET_MAX; ++i)
        gmEffRegisterBossFileSet(nullptr, 0, 720, 727, 0, 0, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(gmEffRegisterBossFileSet(nullptr, 0, 720, 727, 0, 0, 0), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("refused"), std::string::npos);
    gmEffResetBossFileSets();
}

// A release batch may pass the 128-entry request ring; the overflow waits
// in order and the release runs to its end.
TEST_F(EffectSets, AReleaseBatchPastTheRequestRingRunsToItsEnd) {
    registerArchive(GM_EFF_SLOT_ZONE_ARCHIVE, "G_ZONE3/EFF/EFF_ZONE3.KYB");
    registerArchive(GM_EFF_SLOT_COMMON_ARCHIVE, "G_COM/EFF/EFF_CMN.KYB");
    gmEffRequestZoneSetBuild(2);
    gmEffRequestCommonSetBuild();
    EXPECT_TRUE(runUntil([] { return gmEffStepZoneSetBuild() & gmEffStepCommonSetBuild(); }));
    pending(111);
    gmEffRequestZoneSetRelease(2);
    gmEffRequestCommonSetRelease();
    EXPECT_EQ(gmEffStepCommonSetRelease(), 0);  // starts at 111: its 11 requests follow
    EXPECT_EQ(slot(GM_EFF_SLOT_COMMON_TEX_LIST).refs, 0) << "released";
    EXPECT_EQ(gmEffStepZoneSetRelease(), 0);  // at 122 it waits for fewer than 120
    EXPECT_EQ(slot(GM_EFF_SLOT_ZONE_TEX_LIST).refs, 1);
    pending(KY_DRAW_REQ_COUNT - kyDrawReqBacklog() + 8);
    EXPECT_GT(kyDrawReqBacklog(), KY_DRAW_REQ_COUNT);
    EXPECT_TRUE(runUntil([] { return gmEffStepZoneSetRelease() & gmEffStepCommonSetRelease(); }));
    EXPECT_EQ(heldSlots({GM_EFF_SLOT_ZONE_ARCHIVE, GM_EFF_SLOT_COMMON_ARCHIVE}),
              std::vector<int32_t>{});
    EXPECT_EQ(heapBlocksHeld(), 0);
}

}  // namespace
