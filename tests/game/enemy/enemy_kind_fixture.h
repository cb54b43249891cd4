// The enemy kinds over the object resources' null device: datakit's files of
// the spike ball, walker and fish in their resource slots, the enemy effect
// archive, the kinds' sets built through the stage's model-set queue, the
// object system with its collision pass, and a player stand-in.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "game/enemy/gm_ene_build.h"
#include "game/enemy/gm_ene_kind.h"
#include "game/enemy/gm_ene_kind_table.h"
#include "game/flow/gm_main.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gm_res_slot.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_stage_build.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_particle.h"
#include "library/morwell/source/library/ky_task.h"
#include "tests/game/stage/stage_file_slot.h"
#include "tests/game/system/obj_res_fixture.h"
#include "tests/morwell/exact_block.h"
#include "tools/datakit/dk_stage.h"

constexpr FX32 kPx = 4096;

class EnemyKindTest : public ObjResTest {
protected:
    // The main task list first: the first list made is the main list.
    static void SetUpTestSuite() { kyTaskListCreate(256, 64); }
    static void TearDownTestSuite() { kyTaskListDestroy(kyTaskGetMainList()); }

    void SetUp() override {
        ObjResTest::SetUp();
        if (HasFatalFailure())
            return;
        kyEffectInit();
        objSystemInit(215, 383, 720.0f, 720.0f);
        gmObjSys.flags = GM_SYS_FLAGS_STAGE & ~GM_SYS_RANGE_CHECK;
        gmObjSys.hookAfterHit = gmObjRegisterHitRects;
        objResTableCreate(GM_RES_SLOT_COUNT);
        gsGameStatus = GS_GAME_STATUS{};
        gmMainWork.waterLevel = 0xFFFF;
        gmMainWork.player = nullptr;
        gmStageClearModelQueue();
        for (const int32_t kind : {GM_ENE_KIND_TOLV, GM_ENE_KIND_BELUTA, GM_ENE_KIND_FESK}) {
            const GM_ENE_KIND_ROW& row = gmEneKindTable[kind];
            const std::string stem = row.stem;
            registerArchive(row.modelSlot, stem + "_MDL.KYB");
            registerArchive(row.textureSlot, stem + "_TEX.KYB");
            registerArchive(row.motionSlot, stem + "_MTN.KYB");
        }
        registerArchive(13, "G_COM/EFF/EFF_E014.KYB");
    }
    void TearDown() override {
        objKillAll();
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            run();
        gmEneTolvRelease();
        gmEneBelutaRelease();
        gmEneFeskRelease();
        for (int i = 0; i < 50 && !gmStageStepModelReleases(); ++i)
            frame();
        for (GM_ENE_KIND_SETS& sets : gmEneKindSets)
            sets = GM_ENE_KIND_SETS{};
        gmMainWork.player = nullptr;
        kyEffectReset();
        archives_.clear();
        ObjResTest::TearDown();
    }
    void registerArchive(int32_t slotNo, const std::string& path) {
        storeStageFile(archives_, slotNo, path);
    }
    // A kind's model, texture and motion files (and its extra one) in its slots.
    void registerKindFiles(int32_t kind) {
        const GM_ENE_KIND_ROW& row = gmEneKindTable[kind];
        const std::string stem = row.stem;
        registerArchive(row.modelSlot, stem + "_MDL.KYB");
        registerArchive(row.textureSlot, stem + "_TEX.KYB");
        registerArchive(row.motionSlot, stem + "_MTN.KYB");
        if (row.extraSuffix != nullptr)
            registerArchive(row.extraSlot, stem + row.extraSuffix + ".KYB");
    }
    // The three kinds' sets, queued and built.
    void buildKinds() {
        gmEneTolvBuild();
        gmEneBelutaBuild();
        gmEneFeskBuild();
        finishBuilds();
    }
    void finishBuilds() {
        for (int i = 0; i < 50 && !gmStageStepModelBuilds(); ++i)
            frame();
        ASSERT_EQ(1, gmStageStepModelBuilds());
    }
    // One frame of the tasks and a drawn frame.
    static void run() {
        kyTaskListExecute(kyTaskGetMainList());
        frame();
    }
    static void runFrames(int n) {
        for (int i = 0; i < n; ++i)
            run();
    }

    // A record the test keeps.
    GM_MAP_EVENT_REC* record(uint16_t type, uint16_t flags = 0, int p0 = 0, int p1 = 0, int p2 = 0,
                             int p3 = 0) {
        recs_.push_back(GM_MAP_EVENT_REC{0x10,
                                         0x20,
                                         type,
                                         flags,
                                         {static_cast<uint8_t>(p0), static_cast<uint8_t>(p1),
                                          static_cast<uint8_t>(p2), static_cast<uint8_t>(p3)},
                                         0});
        return &recs_.back();
    }
    GM_OBJ_WORK* create(GM_EVT_CREATOR creator, GM_MAP_EVENT_REC* rec, int32_t x, int32_t y) {
        GM_OBJ_WORK* obj = creator(rec, x * kPx, y * kPx, 0);
        if (obj != nullptr)
            obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
        return obj;
    }

    // The player stand-in: class 1, no terrain, one box (group 0 against
    // group 1) that attacks with bit 0x2 at the power given and is never hit.
    GM_PLY_WORK* player(int32_t x, int32_t y, int16_t power = 1) {
        auto* p = reinterpret_cast<GM_PLY_WORK*>(objCreate(1, 0x1100, 0, sizeof(GM_PLY_WORK)));
        GM_OBJ_WORK* o = &p->obj;
        o->category = 1;
        o->objFlags |= GM_OBJ_NO_RANGE_CHECK;
        o->moveFlags |= GM_MOVE_NO_TERRAIN;
        o->pos = GM_OBJ_VEC{x * kPx, y * kPx, 0};
        objSetHitRectArray(o, p->rects, 1);
        GM_HIT_RECT& box = p->rects[0];
        objHitRectSet2DActive(&box, -8, -16, 8, 16);
        objHitRectSetGroup(&box, 0, 0x2);
        box.owner = o;
        box.atkBits = 0x2;
        box.atkPower = power;
        box.immuneBits = 0xFFFF;
        gmMainWork.player = o;
        return p;
    }

    std::vector<std::unique_ptr<ExactBlock>> archives_;
    std::deque<GM_MAP_EVENT_REC> recs_;
};
