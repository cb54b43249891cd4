// The model-set queue over a null device: records set up and released in
// order within the draw-request budget, newest entries first, removed only
// from the top; and its refusals.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/include/gm_obj_model.h"
#include "game/include/gm_res_slot.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/object/gm_obj_res.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_txb.h"
#include "library/zu/zu_texture.h"
#include "tests/game/system/obj_res_fixture.h"
#include "tests/morwell/exact_block.h"
#include "tools/datakit/dk_model.h"
#include "tools/datakit/dk_texture.h"

namespace {

DkTexEntry quadTexture() {
    DkTexEntry texture;
    texture.name = "QUAD.GBX";
    return texture;
}

DkBytes gbix() { return dkWriteGbix(0x7006, 4, 4, 1, dkTwiddle(DkBytes(64, 0x80), 4, 4, 4)); }

// n quads; a member given as missing is written empty.
DkBytes modelArchive(int n, int missing = -1) {
    std::vector<DkArcMember> members;
    for (int i = 0; i < n; ++i)
        members.push_back(
            {"Q" + std::to_string(i) + ".ZNO",
             i == missing ? DkBytes{} : dkWriteModelFile(dkQuadModel(), {quadTexture()})});
    return dkWriteKyb(members);
}

// The texture archive: its bundle first, then the image.
DkBytes textureArchive() {
    return dkWriteKyb({{"QUAD.TXB", dkWriteTxb({quadTexture()})}, {"QUAD.GBX", gbix()}});
}

class ModelQueue : public ObjResTest {
protected:
    void SetUp() override {
        ObjResTest::SetUp();
        gmStageClearModelQueue();
        textures = prepared(textureArchive());
    }
    void TearDown() override {
        gmStageClearModelQueue();
        archives.clear();
        ObjResTest::TearDown();
    }
    // A relocated archive, as the stage loader stores one.
    void* prepared(const DkBytes& bytes) {
        archives.push_back(std::make_unique<ExactBlock>(bytes));
        EXPECT_GE(kyArcSetupInBlock(archives.back()->data(), archives.back()->size()), 0);
        return archives.back()->data();
    }
    static void pending(int requests) {
        for (int i = 0; i < requests; ++i)
            kyDrawRequest(KY_REQ_NONE, nullptr);
    }
    static int setUp(const GM_OBJ_MODEL* records, int count) {
        int n = 0;
        for (int i = 0; i < count; ++i)
            n += (records[i].flags & (GM_MODEL_LOADING | GM_MODEL_READY)) != 0 ? 1 : 0;
        return n;
    }
    // Steps until the queue is empty, one draw-thread pass a frame; the
    // frames it took, -1 when it never emptied.
    static int stepAll(int (*step)()) {
        for (int i = 0; i < 100; ++i) {
            if (step())
                return i;
            frame();
        }
        return -1;
    }
    static int buildAll() { return stepAll(gmStageStepModelBuilds); }
    static int releaseAll() { return stepAll(gmStageStepModelReleases); }

    std::vector<std::unique_ptr<ExactBlock>> archives;
    void* textures = nullptr;
};

// A set is built record by record, ready, released through states 2 and 3,
// and freed: nothing of it stays on the heap.
TEST_F(ModelQueue, ASetIsBuiltThenReleasedAndFreed) {
    void* models = prepared(modelArchive(3));
    GM_OBJ_MODEL* set = gmStageQueueModelBuild(models, textures, 0, 4, nullptr);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(gmModelQueue.count, 1);
    EXPECT_EQ(gmModelQueue.entries[0].count, 3);
    ASSERT_GE(buildAll(), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(set[i].flags & GM_MODEL_READY) << i;
        EXPECT_NE(set[i].zuObj, nullptr) << i;
        EXPECT_EQ(set[i].drawFlagsB, 4u);
    }
    EXPECT_EQ(gmModelQueue.count, 0) << "the records stay with their owner";

    gmStageQueueModelRelease(set, 3);
    EXPECT_EQ(gmStageStepModelReleases(), 0);
    EXPECT_EQ(gmModelQueue.entries[0].state, GM_MODEL_ENTRY_RELEASED);
    EXPECT_TRUE(set[2].flags & GM_MODEL_RELEASING);
    ASSERT_GE(releaseAll(), 0);
    EXPECT_EQ(gmModelQueue.count, 0);
    EXPECT_EQ(heapBlocksHeld(), 0);
}

// The budget: no record is set up while more than 60 requests are pending,
// checked before the first record and after each one.
TEST_F(ModelQueue, RecordsAreSetUpOnlyWithinTheRequestBudget) {
    // What one record's set-up queues.
    void* one = prepared(modelArchive(1));
    GM_OBJ_MODEL* first = gmStageQueueModelBuild(one, textures, 0, 0, nullptr);
    const int before = kyDrawReqBacklog();
    gmStageStepModelBuilds();
    const int cost = kyDrawReqBacklog() - before;
    ASSERT_GT(cost, 0);
    buildAll();
    gmStageQueueModelRelease(first, 1);
    releaseAll();

    struct Case {
        int pending;
        int expectSetUp;
    };
    const Case cases[] = {
        {61, 0},                  // over at the start: nothing, at once
        {60, 1},                  // the first fits, then it is over
        {60 - cost, 2},           // the second still fits
        {0, (60 + cost) / cost},  // crossed in the middle of the entry
    };
    void* models = prepared(modelArchive(40));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pending);
        frame();
        gmStageClearModelQueue();
        GM_OBJ_MODEL* set = gmStageQueueModelBuild(models, textures, 0, 0, nullptr);
        void* lower = prepared(modelArchive(1));
        // The entry below is never reached in a frame that set up nothing.
        GM_OBJ_MODEL* lowerSet = gmStageQueueModelBuild(lower, textures, 0, 0, nullptr);
        std::swap(gmModelQueue.entries[0], gmModelQueue.entries[1]);
        pending(c.pending);
        EXPECT_EQ(gmStageStepModelBuilds(), 0);
        EXPECT_EQ(setUp(set, 40), c.expectSetUp);
        EXPECT_EQ(gmModelQueue.entries[1].next, c.expectSetUp);
        EXPECT_EQ(gmModelQueue.entries[1].state, GM_MODEL_ENTRY_BUILDING);
        if (c.expectSetUp == 0) {
            EXPECT_EQ(gmModelQueue.entries[0].next, 0) << "the walk ended for the frame";
        }
        // The rest follow over later frames, strictly in order.
        ASSERT_GE(buildAll(), 0);
        EXPECT_EQ(setUp(set, 40), 40);
        gmStageQueueModelRelease(set, 40);
        gmStageQueueModelRelease(lowerSet, 1);
        ASSERT_GE(releaseAll(), 0);
    }
}

// A top entry that is ready is removed while a lower one still waits; the
// lower one stays until it is ready itself.
TEST_F(ModelQueue, OnlyTheTopEntryIsRemovedWhileALowerOneWaits) {
    void* many = prepared(modelArchive(40));
    void* few = prepared(modelArchive(1));
    GM_OBJ_MODEL* lower = gmStageQueueModelBuild(many, textures, 0, 0, nullptr);
    GM_OBJ_MODEL* top = gmStageQueueModelBuild(few, textures, 0, 0, nullptr);
    EXPECT_EQ(gmStageStepModelBuilds(), 0);  // top set up, the lower one partly
    frame();
    EXPECT_EQ(gmStageStepModelBuilds(), 0);
    EXPECT_EQ(gmModelQueue.count, 1) << "the top went, the lower one waits";
    EXPECT_TRUE(top[0].flags & GM_MODEL_READY);
    EXPECT_EQ(gmModelQueue.entries[0].records, lower);
    ASSERT_GE(buildAll(), 0);
    gmStageQueueModelRelease(lower, 40);
    gmStageQueueModelRelease(top, 1);
    ASSERT_GE(releaseAll(), 0);
}

// Edges: an empty archive completes at once (a null set); a missing model is
// named once and counts as done; the 65th entry is refused with one line.
TEST_F(ModelQueue, EmptyArchivesMissingModelsAndAFullQueue) {
    void* empty = prepared(dkWriteKyb({}));
    EXPECT_EQ(gmStageQueueModelBuild(empty, textures, 0, 0, nullptr), nullptr);
    EXPECT_EQ(gmModelQueue.count, 1);
    EXPECT_EQ(gmStageStepModelBuilds(), 1) << "state 0 to 1 and removed in one step";
    EXPECT_EQ(gmModelQueue.count, 0);
    gmStageQueueModelRelease(nullptr, 0);
    EXPECT_EQ(gmModelQueue.count, 0);

    void* short1 = prepared(modelArchive(2, 1));
    testing::internal::CaptureStderr();
    GM_OBJ_MODEL* set = gmStageQueueModelBuild(short1, textures, 0, 0, nullptr);
    const int frames = buildAll();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_GE(frames, 0) << "one short archive does not hang the build";
    EXPECT_NE(said.find("has no model 1"), std::string::npos) << said;
    EXPECT_EQ(said.find("has no model 1"), said.rfind("has no model 1")) << "named once";
    gmStageQueueModelRelease(set, 2);
    ASSERT_GE(releaseAll(), 0);

    for (int i = 0; i < GM_MODEL_QUEUE_MAX; ++i)
        gmStageQueueModelBuild(empty, textures, 0, 0, nullptr);
    void* models = prepared(modelArchive(1));
    testing::internal::CaptureStderr();
    EXPECT_EQ(gmStageQueueModelBuild(models, textures, 0, 0, nullptr), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("holds 64 entries"), std::string::npos);
    EXPECT_EQ(gmModelQueue.count, GM_MODEL_QUEUE_MAX);
    // Archives the loader did not prepare are refused too.
    ExactBlock raw(modelArchive(1));
    testing::internal::CaptureStderr();
    gmStageClearModelQueue();
    EXPECT_EQ(gmStageQueueModelBuild(raw.data(), textures, 0, 0, nullptr), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no prepared archive"),
              std::string::npos);
    EXPECT_EQ(gmModelQueue.count, 0);
}

// A set with a shared texture list: every record takes the TXB bundle's list.
TEST_F(ModelQueue, ASharedTextureListServesEveryRecord) {
    void* models = prepared(modelArchive(2));
    void* txb = gmStageArchiveMember(textures, 0);
    ASSERT_NE(txb, nullptr);
    EXPECT_EQ(static_cast<char*>(txb)[0], '!') << "resolved within its member";
    GM_OBJ_MODEL* set = gmStageQueueModelBuild(models, textures, 0, 0, txb);
    ASSERT_GE(buildAll(), 0);
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(set[i].texList, nullptr);
        EXPECT_EQ(set[i].texList->count, 1);
    }
    gmStageQueueModelRelease(set, 2);
    ASSERT_GE(releaseAll(), 0);
}

// Registration enters each stored file as the stage's own data (bit 15);
// freeing the files gives those slots up again, so none is left pointing at
// freed memory while the play goes on (a boss-data row).
TEST_F(ModelQueue, RegisteredFilesAreTheStagesAndGoWithTheFiles) {
    objResTableCreate(GM_RES_SLOT_COUNT);
    void* enemy = kyHeapAlloc(64, 0);
    void* gimmick = kyHeapAlloc(64, 0);
    gmStageFiles.enemy[1] = {enemy, 64, "ENEMY"};
    gmStageFiles.gimmick[0] = {gimmick, 64, "GIMMICK"};
    gmStageQueueModelBuild(prepared(dkWriteKyb({})), nullptr, 0, 0, nullptr);
    gmStageRegisterLoadedFiles();
    EXPECT_EQ(gmModelQueue.count, 0) << "a batch starts with an empty queue";
    EXPECT_EQ(objResSlotAt(735)->data, enemy);
    EXPECT_EQ(objResSlotAt(735)->size, 64u);
    EXPECT_EQ(objResSlotAt(735)->refs, GM_RES_ARCHIVE_OWNED | 1);
    EXPECT_EQ(objResSlotAt(874)->data, gimmick);
    EXPECT_EQ(objResSlotAt(734)->data, nullptr) << "an empty place is left alone";
    gmStageRegisterEnemyFiles();
    EXPECT_EQ(objResSlotAt(735)->refs, GM_RES_ARCHIVE_OWNED | 2);
    gmStageFreeEnemyFiles();
    EXPECT_EQ(gmStageFiles.enemy[1].data, nullptr);
    EXPECT_EQ(objResSlotAt(735)->data, nullptr);
    EXPECT_EQ(objResSlotAt(874)->data, gimmick);
    gmStageFreeStageFiles();
    EXPECT_EQ(objResSlotAt(874)->data, nullptr);
    objResTableFree();
    EXPECT_EQ(heapBlocksHeld(), 0);
}

// The stage's build step waits while 64 or more draw requests are pending
// (the water models' limit), in every zone.
TEST_F(ModelQueue, TheStageBuildWaitsForFewerThan64PendingRequests) {
    for (int32_t stage : {0, 8}) {
        SCOPED_TRACE(stage);
        gsGameStatus.stageId = static_cast<uint16_t>(stage);
        frame();
        pending(64);
        EXPECT_EQ(gmStageStepBuilds(), 0);
        frame();
        pending(63);
        EXPECT_EQ(gmStageStepBuilds(), 1);
    }
    gsGameStatus = GS_GAME_STATUS{};
}

}  // namespace
