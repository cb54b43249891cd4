// The player's effects over the sample effect archives: each starter's
// follow rule (alive while the state or motion holds, ended after), the
// spin effect kept once and moved, the slots a dying effect leaves clear,
// the water-run spray's restart on a band change, the screen effects'
// refusal in special stages and the stage-9 light's easing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/include/gm_eff_obj.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gm_res_slot.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_ply_efx.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_eff.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_effobj.h"
#include "library/morwell/source/library/ky_particle.h"
#include "library/morwell/source/library/ky_task.h"
#include "tests/game/system/obj_res_fixture.h"
#include "tests/morwell/exact_block.h"
#include "tools/datakit/dk_stage.h"

namespace {

constexpr FX32 kPx = 4096;

class PlayerEffects : public ObjResTest {
protected:
    static void SetUpTestSuite() { kyTaskListCreate(256, 64); }
    static void TearDownTestSuite() { kyTaskListDestroy(kyTaskGetMainList()); }

    void SetUp() override {
        ObjResTest::SetUp();
        kyEffectInit();
        kyEffObjReset();
        objSystemInit(215, 383, 720.0f, 720.0f);
        gmObjSys.flags = GM_SYS_FLAGS_STAGE & ~GM_SYS_RANGE_CHECK;
        objResTableCreate(GM_RES_SLOT_COUNT);
        gsGameStatus = GS_GAME_STATUS{};
        gmMainWork.waterLevel = 0xFFFF;
        block_ = std::make_unique<ExactBlock>(dkStageFile("G_COM/EFF/EFF_CMN.KYB"));
        ASSERT_EQ(kyArcRelocateInBlock(block_->data(), block_->size()), 1);
        registerArchive(GM_EFF_SLOT_COMMON_ARCHIVE, *block_);
        zone_ = std::make_unique<ExactBlock>(dkStageFile("G_ZONE3/EFF/EFF_ZONE3.KYB"));
        ASSERT_EQ(kyArcRelocateInBlock(zone_->data(), zone_->size()), 1);
        registerArchive(GM_EFF_SLOT_ZONE_ARCHIVE, *zone_);
        player_ = reinterpret_cast<GM_PLY_WORK*>(objCreate(1, 0x1100, 0, sizeof(GM_PLY_WORK)));
        ASSERT_NE(player_, nullptr);
        player_->obj.category = 1;
        player_->obj.objFlags |= GM_OBJ_NO_RANGE_CHECK;
        player_->obj.moveFlags |= GM_MOVE_NO_TERRAIN;
        player_->obj.pos = GM_OBJ_VEC{100 * kPx, 100 * kPx, 0};
        gmMainWork.player = &player_->obj;
    }
    void TearDown() override {
        gmMainWork.player = nullptr;
        objKillAll();
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            run();
        kyEffectReset();
        kyEffObjReset();
        ObjResTest::TearDown();
    }
    static void registerArchive(int32_t slotNo, ExactBlock& block) {
        GM_RES_SLOT* slot = objResSlotAt(slotNo);
        slot->data = block.data();
        slot->size = static_cast<uint32_t>(block.size());
        slot->refs = GM_RES_ARCHIVE_OWNED | 1;
    }
    static void run() {
        kyTaskListExecute(kyTaskGetMainList());
        frame();
    }
    // The newest effect object, or null.
    static GM_OBJ_WORK* newestEffect() {
        GM_OBJ_WORK* last = nullptr;
        for (GM_OBJ_WORK* o = objFindByCategory(nullptr, 5); o != nullptr;
             o = objFindByCategory(o, 5))
            last = o;
        return last;
    }
    // Still following its rule (not handed to its row's fading routine).
    static bool following(const GM_OBJ_WORK* eff) {
        return eff->stateProc != gmEffMainFollowParentAngle &&
               eff->stateProc != gmEffMainDieAtEnd && !(eff->objFlags & GM_OBJ_DEAD);
    }
    GM_OBJ_WORK* player() { return &player_->obj; }
    GM_PLY_WORK* player_ = nullptr;
    std::unique_ptr<ExactBlock> block_, zone_;
};

TEST_F(PlayerEffects, EachStarterFollowsItsRuleUntilItEnds) {
    struct Case {
        const char* what;
        void (*start)(GM_OBJ_WORK*);
        int32_t state, motion;        // while it lives
        int32_t endState, endMotion;  // what ends it
    };
    const Case cases[] = {
        {"spin", gmPlySpinEffectOn, 17, 26, 17, 0},
        {"spin in the ball", gmPlySpinEffectOn, 50, 39, 1, 39},
        {"roll", [](GM_OBJ_WORK* p) { gmPlyRollEffectOn(p, 0); }, 10, 0, 1, 0},
        {"roll on a seesaw", [](GM_OBJ_WORK* p) { gmPlyRollEffectOn(p, 1); }, 44, 0, 46, 0},
        {"roll sub", gmPlyRollSubEffectOn, 37, 0, 48, 0},
        {"charge", gmPlyChargeEffectOn, 11, 28, 11, 29},
        {"jump dust", gmPlyJumpEffect, 17, 0, 16, 0},
        {"brake dust", gmPlyBrakeDustEffect, 9, 0, 0, 0},
        {"roll dust", gmPlyRollDustEffect, 10, 0, 9, 0},
        {"spin-dash dust", gmPlySpinDashDustEffect, 11, 0, 12, 0},
        {"top speed", gmPlyTopSpeedEffect, 1, 22, 1, 21},
        {"top-speed dust", gmPlyTopSpeedDustEffect, 1, 22, 1, 20},
        {"top-speed trail", gmPlyTopSpeedTrailEffect, 1, 22, 1, 21},
        {"run dust", gmPlyRunDustEffect, 1, 21, 1, 22},
        {"walk dust", gmPlyWalkDustEffect, 1, 20, 1, 21},
        {"teeter", gmPlyTeeterEffect, 14, 0, 16, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player_->stateId = c.state;
        player_->motionId = c.motion;
        c.start(player());
        GM_OBJ_WORK* eff = newestEffect();
        ASSERT_NE(eff, nullptr);
        EXPECT_EQ(eff->parent, player());
        run();
        EXPECT_TRUE(following(eff));
        player_->stateId = c.endState;
        player_->motionId = c.endMotion;
        run();
        EXPECT_FALSE(following(eff));
        EXPECT_EQ(player_->spinEffectObj, nullptr);
        EXPECT_EQ(player_->rollEffectObj, nullptr);
        EXPECT_EQ(player_->rollSubEffectObj, nullptr);
        EXPECT_EQ(player_->chargeEffectObj, nullptr);
        // The next case starts without effects.
        for (GM_OBJ_WORK* o = objFindByCategory(nullptr, 5); o != nullptr;
             o = objFindByCategory(o, 5))
            o->objFlags |= GM_OBJ_DEAD;
        for (int i = 0; i < 4; ++i)
            run();
    }
}

TEST_F(PlayerEffects, SpinTwiceKeepsOneEffectAndMovesIt) {
    player_->stateId = 17;
    player_->motionId = 27;
    gmPlySpinEffectOn(player());
    GM_OBJ_WORK* first = player_->spinEffectObj;
    ASSERT_NE(first, nullptr);
    const float before = first->effect->offset.z;
    player_->motionId = 26;  // the near offset
    gmPlySpinEffectOn(player());
    EXPECT_EQ(player_->spinEffectObj, first);
    EXPECT_EQ(newestEffect(), first);
    EXPECT_NE(first->effect->offset.z, before);
}

TEST_F(PlayerEffects, ADyingRollEffectLeavesNoSlotNamingIt) {
    player_->stateId = 10;
    gmPlyRollEffectOn(player(), 0);
    GM_OBJ_WORK* old = player_->rollEffectObj;
    ASSERT_NE(old, nullptr);
    // The state ends it; a new one is made at once while the old one fades.
    player_->stateId = 1;
    run();
    EXPECT_EQ(player_->rollEffectObj, nullptr);
    player_->stateId = 10;
    gmPlyRollEffectOn(player(), 0);
    GM_OBJ_WORK* fresh = player_->rollEffectObj;
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    // The old one dies and is released: the new one stays in the slot.
    old->objFlags |= GM_OBJ_DEAD;
    for (int i = 0; i < 4; ++i)
        run();
    EXPECT_EQ(player_->rollEffectObj, fresh);
    // The new one dies with its slot still naming it: the slot is cleared.
    fresh->objFlags |= GM_OBJ_DEAD;
    for (int i = 0; i < 4; ++i)
        run();
    EXPECT_EQ(player_->rollEffectObj, nullptr);
}

TEST_F(PlayerEffects, TheWaterRunSprayRestartsWhenItsBandChanges) {
    gsGameStatus.stageId = 8;  // the water zone
    gmMainWork.waterLevel = 100;
    player_->obj.moveFlags |= GM_MOVE_ON_GROUND;
    player_->obj.groundSpeed = 3 * kPx;
    gmPlyWaterRunEffect(player());
    GM_OBJ_WORK* slow = player_->waterRunEffectObj;
    ASSERT_NE(slow, nullptr);
    run();
    EXPECT_EQ(player_->waterRunEffectObj, slow);
    player_->obj.groundSpeed = 5 * kPx;
    run();
    ASSERT_NE(player_->waterRunEffectObj, nullptr);
    EXPECT_NE(player_->waterRunEffectObj, slow);
    EXPECT_FALSE(following(slow));
    // Slowing to 1 px a frame ends it without a new one.
    player_->obj.groundSpeed = kPx;
    run();
    EXPECT_EQ(player_->waterRunEffectObj, nullptr);
    // Too slow or off the ground: none starts.
    gmPlyWaterRunEffect(player());
    EXPECT_EQ(player_->waterRunEffectObj, nullptr);
}

TEST_F(PlayerEffects, NoScreenEffectInSpecialStages) {
    for (int32_t preset = 0; preset <= 5; ++preset) {
        kyEffObjReset();
        gsGameStatus.stageId = 0;
        KY_EFFOBJ_PARAM record{};
        gmPlyRequestScreenEffect(preset, &record);
        int made = 0;
        for (int i = 0; i < KY_EFFOBJ_SLOTS; ++i)
            made += kyEffObjGet(i)->duration > 0.0f;
        EXPECT_GE(made, 1) << preset;
        kyEffObjReset();
        gsGameStatus.stageId = 23;
        KY_EFFOBJ_PARAM again{};
        gmPlyRequestScreenEffect(preset, &again);
        for (int i = 0; i < KY_EFFOBJ_SLOTS; ++i)
            EXPECT_EQ(kyEffObjGet(i)->duration, 0.0f) << preset;
    }
}

TEST_F(PlayerEffects, TheStageNineLightReachesItsTargetAndStays) {
    gsGameStatus.stageId = 9;
    ASSERT_EQ(objCameraCreate(5, ZUS_VECTOR{0, 0, 0}, 0, 0x1000), 0);
    struct Case {
        int32_t target;
        std::vector<int32_t> levels;  // frame by frame
    };
    // 256 - 16 = 240 sits 16 away from the target: the step must not swing past.
    for (const Case& c : {Case{80, {224, 192, 160, 128, 96, 80, 80}},
                          Case{96, {224, 192, 160, 128, 96, 96}}, Case{240, {240, 240}}}) {
        gmPlyPostEfCreate();  // a second call resets the light
        EXPECT_EQ(gmPlyPostEfGlowLevel(), 256);
        gmPlyPostEfLightTarget = c.target;
        std::vector<int32_t> seen;
        for (size_t i = 0; i < c.levels.size(); ++i) {
            gmPlyPostEfMain(nullptr);
            seen.push_back(gmPlyPostEfGlowLevel());
        }
        EXPECT_EQ(seen, c.levels) << c.target;
    }
    // The light's draw callbacks get the stage light with the level as alpha.
    gmMainWork.light0 = GM_MAIN_LIGHT{{0.0f, -1.0f, 0.0f}, {0.5f, 0.25f, 1.0f, 1.0f}};
    const GM_PLY_POST_LIGHT light = gmPlyPostEfLightValues();
    EXPECT_EQ(light.colour[0], 0.5f);
    EXPECT_EQ(light.colour[3], 240.0f / 255.0f);
    EXPECT_EQ(light.dir[1], -1.0f);
    EXPECT_FLOAT_EQ(gmPlyPostEfDarkness, 240.0f / 255.0f * 59.0f);
    gmPlyPostEfLightTarget = 256;
    objCameraKill();
}

}  // namespace
