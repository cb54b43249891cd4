// Effect objects over a null device with the effect archives datakit's stage
// writer writes: made from every table, their play-mode flags, the facing
// convention of the offsets, following a parent, the defeat burst by the
// water level, the spin toward a target, the end of an effect whose data is
// missing, the helpers' rectangles, and the tables against the sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "game/include/gm_eff_obj.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_res_slot.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_eff.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_particle.h"
#include "library/morwell/source/library/ky_task.h"
#include "tests/game/stage/stage_file_slot.h"
#include "tests/game/system/obj_res_fixture.h"
#include "tests/morwell/exact_block.h"
#include "tools/datakit/dk_stage.h"

namespace {

constexpr FX32 kPx = 4096;

class EffectObjects : public ObjResTest {
protected:
    // The main task list first: the first list made is the main list.
    static void SetUpTestSuite() { kyTaskListCreate(256, 64); }
    static void TearDownTestSuite() { kyTaskListDestroy(kyTaskGetMainList()); }

    void SetUp() override {
        ObjResTest::SetUp();
        kyEffectInit();
        objSystemInit(215, 383, 720.0f, 720.0f);
        gmObjSys.flags = GM_SYS_FLAGS_STAGE & ~GM_SYS_RANGE_CHECK;
        objResTableCreate(GM_RES_SLOT_COUNT);
        gsGameStatus = GS_GAME_STATUS{};
        gmMainWork.waterLevel = 0xFFFF;
    }
    void TearDown() override {
        objKillAll();
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            run();
        kyEffectReset();
        archives_.clear();
        ObjResTest::TearDown();
    }
    // An effect archive as the loader stores and registers it.
    void registerArchive(int32_t slotNo, const std::string& path) {
        storeStageFile(archives_, slotNo, path);
    }
    void registerAll() {
        registerArchive(GM_EFF_SLOT_COMMON_ARCHIVE, "G_COM/EFF/EFF_CMN.KYB");
        registerArchive(GM_EFF_SLOT_ZONE_ARCHIVE, "G_ZONE3/EFF/EFF_ZONE3.KYB");
        registerArchive(6, "G_COM/EFF/EFF_E002.KYB");
        registerArchive(GM_EFF_SLOT_BOSS_ARCHIVE, "G_COM/EFF/EFF_BS_CMN.KYB");
    }
    // One frame of the tasks and a drawn frame.
    static void run() {
        kyTaskListExecute(kyTaskGetMainList());
        frame();
    }
    static GM_OBJ_EFFECT& effect(GM_OBJ_WORK* obj) { return *obj->effect; }
    GM_OBJ_WORK* plainObject(int32_t x, int32_t y) {
        GM_OBJ_WORK* obj = objCreate(0, 0x1500, 0, sizeof(GM_OBJ_WORK));
        obj->pos = GM_OBJ_VEC{x * kPx, y * kPx, 0};
        obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
        return obj;
    }

    std::vector<std::unique_ptr<ExactBlock>> archives_;
};

// One effect from each table shows its data, from the slot of its row.
TEST_F(EffectObjects, EveryTableMakesItsEffects) {
    registerAll();
    struct Case {
        const char* what;
        GM_OBJ_WORK* obj;
        int32_t dataSlot;
    };
    const Case cases[] = {
        {"common 41", gmEffCreate(41, nullptr), GM_EFF_SLOT_COMMON_DATA + 41},
        {"common 5, with a model", gmEffCreate(5, nullptr), GM_EFF_SLOT_COMMON_DATA + 5},
        {"zone 2 row 1", gmEffCreateZoneEffect(1, nullptr, 2), gmEffZoneDataSlot(2, 1)},
        {"enemy row 0", gmEffCreateEnemyEffect(0, nullptr), 683},
        {"boss row 3", gmEffCreateBossEffect(3, nullptr), GM_EFF_SLOT_BOSS_DATA + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.obj, nullptr);
        EXPECT_EQ(c.obj->category, 5);
        EXPECT_EQ(c.obj->effect, &reinterpret_cast<GM_EFF_OBJ*>(c.obj)->effect);
        EXPECT_NE(effect(c.obj).inst, nullptr);
        EXPECT_EQ(effect(c.obj).dataSlot, objResSlotAt(c.dataSlot));
        EXPECT_FALSE(c.obj->objFlags & GM_OBJ_DEAD);
        EXPECT_EQ(effect(c.obj).offsetW, 1.0f);
    }
    // Row 5's own placing: its offset and scale 3.2.
    GM_OBJ_WORK* five = cases[1].obj;
    EXPECT_EQ(effect(five).offset.y, 1.875f);
    EXPECT_EQ(five->scale.x, 13107);
    // Boss row 3: offset z -8, rotation x -10922, its main routine.
    GM_OBJ_WORK* boss = cases[4].obj;
    EXPECT_EQ(effect(boss).offset.z, -8.0f);
    EXPECT_EQ(effect(boss).rot[0], uint16_t(-10922));
    EXPECT_EQ(boss->stateProc, gmEffMainDieAtEnd);
    EXPECT_EQ(cases[3].obj->stateProc, gmEffMainFollowParentAngle);
    // Outside the tables: nothing, with a line.
    testing::internal::CaptureStderr();
    EXPECT_EQ(gmEffCreate(103, nullptr), nullptr);
    EXPECT_EQ(gmEffCreateZoneEffect(54, nullptr, 2), nullptr);
    EXPECT_EQ(gmEffCreateEnemyEffect(13, nullptr), nullptr);
    EXPECT_EQ(gmEffCreateBossEffect(-1, nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("gmEff"), 0u);
}

// The play-mode flags, each by itself.
TEST_F(EffectObjects, PlayModeFlags) {
    registerAll();
    GM_OBJ_WORK* obj = gmEffCreate(7, nullptr);
    ASSERT_NE(obj, nullptr);
    struct Case {
        int32_t mode, flags;
        uint32_t disp, object, effect;  // expected set among the bits tested
    };
    constexpr uint32_t kDisp = GM_DISP_NO_FACING | GM_DISP_NO_ROTATION;
    constexpr uint32_t kObj = GM_OBJ_FOLLOW_PARENT | GM_OBJ_KEEP_HIDDEN;
    constexpr uint32_t kEff =
        GM_EFFECT_OBJECT_SPACE | GM_EFFECT_BY_MATRIX | GM_EFFECT_SCALE_XYZ | GM_EFFECT_TURN_RUNNING;
    const Case cases[] = {
        {0, 0, GM_DISP_NO_ROTATION, GM_OBJ_KEEP_HIDDEN, 0},
        {1, 0, GM_DISP_NO_ROTATION, GM_OBJ_KEEP_HIDDEN, GM_EFFECT_OBJECT_SPACE},
        {2, 0, GM_DISP_NO_ROTATION, GM_OBJ_KEEP_HIDDEN,
         GM_EFFECT_OBJECT_SPACE | GM_EFFECT_BY_MATRIX},
        {0, 0x1, kDisp, GM_OBJ_KEEP_HIDDEN, 0},
        {0, 0x2, GM_DISP_NO_ROTATION, kObj, 0},
        {0, 0x4, GM_DISP_NO_ROTATION, GM_OBJ_KEEP_HIDDEN, GM_EFFECT_SCALE_XYZ},
        {0, 0x10, 0, GM_OBJ_KEEP_HIDDEN, 0},
        {0, 0x20, GM_DISP_NO_ROTATION, 0, 0},
        {0, 0x40, GM_DISP_NO_ROTATION, GM_OBJ_KEEP_HIDDEN, GM_EFFECT_TURN_RUNNING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << "/" << c.flags);
        obj->stateProc = nullptr;
        gmEffSetPlayMode(obj, c.mode, c.flags);
        EXPECT_EQ(obj->dispFlags & kDisp, c.disp);
        EXPECT_EQ(obj->objFlags & kObj, c.object);
        EXPECT_EQ(effect(obj).flags & kEff, c.effect);
        EXPECT_EQ(obj->stateProc, gmEffMainDieAtEnd);
        EXPECT_EQ(reinterpret_cast<GM_EFF_OBJ*>(obj)->playFlags, c.flags);
    }
    obj->stateProc = gmEffMainFollowParentAngle;
    gmEffSetLoopKeepMain(obj, 0x2);
    EXPECT_EQ(obj->stateProc, gmEffMainFollowParentAngle);
    EXPECT_TRUE(effect(obj).flags & GM_EFFECT_OBJECT_SPACE);
    EXPECT_TRUE(obj->objFlags & GM_OBJ_FOLLOW_PARENT);
}

// Offsets follow the facing: without display flag 0x400000 (x, y, z) is
// stored as (-z, -y, x), with it as (x, -y, z); the raw forms store as given.
TEST_F(EffectObjects, OffsetsFollowTheFacing) {
    registerAll();
    GM_OBJ_WORK* obj = gmEffCreate(7, nullptr);
    ASSERT_NE(obj, nullptr);
    auto offset = [&] {
        const ZUS_VECTOR& v = effect(obj).offset;
        return std::vector<float>{v.x, v.y, v.z};
    };
    obj->dispFlags &= ~GM_DISP_NO_FACING;
    gmEffSetOffset(obj, 1 * kPx, 2 * kPx, 3 * kPx);
    EXPECT_EQ(offset(), (std::vector<float>{-3, -2, 1}));
    gmEffAddOffsetFacing(obj, 1, 1, 1);
    EXPECT_EQ(offset(), (std::vector<float>{-4, -3, 2}));
    obj->dispFlags |= GM_DISP_NO_FACING;
    gmEffSetOffsetFloat(obj, 1, 2, 3);
    EXPECT_EQ(offset(), (std::vector<float>{1, -2, 3}));
    gmEffAddOffset(obj, kPx / 2, 0, 0);
    EXPECT_EQ(offset(), (std::vector<float>{1.5f, -2, 3}));
    gmEffSetOffsetRaw(obj, 1, 2, 3);
    gmEffAddOffsetRaw(obj, 1, 0, 0);
    EXPECT_EQ(offset(), (std::vector<float>{2, 2, 3}));

    // Rotations by the same convention, and the colour override.
    gmEffSetRotation(obj, 1, 2, 3);
    gmEffSetRotationFacing(obj, 100);
    EXPECT_EQ(effect(obj).rot[2], 100);
    EXPECT_EQ(effect(obj).rot[0], 1);
    obj->dispFlags &= ~GM_DISP_NO_FACING;
    gmEffSetRotationFacing(obj, 100);
    gmEffAddRotationFacing(obj, 10);
    EXPECT_EQ(effect(obj).rot[0], uint16_t(-110));
    EXPECT_EQ(effect(obj).rot[1], 0);
    EXPECT_EQ(effect(obj).rot[2], 0);
    gmEffSetColor(obj, 1.0f, 0.5f, 0.25f);
    EXPECT_TRUE(effect(obj).flags & GM_EFFECT_COLOUR_OVERRIDE);
    EXPECT_EQ(effect(obj).overrideColour[3], 1.0f);
    gmEffClearColor(obj);
    EXPECT_FALSE(effect(obj).flags & GM_EFFECT_COLOUR_OVERRIDE);
    EXPECT_EQ(effect(obj).overrideColour[0], 0.0f);
}

// With play flag 0x2 (common 1) the effect follows its parent each frame;
// without it (common 7) it stays where it was made.
TEST_F(EffectObjects, FollowingAParent) {
    registerAll();
    GM_OBJ_WORK* parent = plainObject(100, 50);
    GM_OBJ_WORK* follows = gmEffCreate(1, parent);
    GM_OBJ_WORK* stays = gmEffCreate(7, parent);
    ASSERT_NE(follows, nullptr);
    ASSERT_NE(stays, nullptr);
    EXPECT_EQ(stays->pos.x, 100 * kPx) << "made at the parent";
    for (int i = 1; i <= 3; ++i) {
        parent->pos.x += 10 * kPx;
        run();
        EXPECT_EQ(follows->pos.x, (100 + 10 * i) * kPx);
        EXPECT_EQ(stays->pos.x, 100 * kPx);
    }
    parent->angle.z = 0x1234;
    run();
    EXPECT_EQ(follows->angle.z, 0x1234) << "common 1 takes its parent's angle";
}

// The defeat burst: in the water zone a point more than 48 pixels below the
// water level makes the underwater burst, anything higher common effect 11.
TEST_F(EffectObjects, TheDefeatBurstByTheWaterLevel) {
    registerAll();
    GM_OBJ_WORK* enemy = plainObject(300, 400);
    struct Case {
        uint16_t stage, level;
        int32_t below;  // the point's distance below the level
        int32_t dataSlot;
    };
    const int32_t under = gmEffZoneDataSlot(2, 1);
    const int32_t common = GM_EFF_SLOT_COMMON_DATA + 11;
    const Case cases[] = {
        {8, 500, 49, under},
        {8, 500, 48, common},
        {8, 0xFFFF, 49, common},
        {4, 500, 49, common},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << ", " << c.below << " px below");
        gsGameStatus.stageId = c.stage;
        gmMainWork.waterLevel = c.level;
        const FX32 y = (500 + c.below - 400) * kPx;
        const GM_OBJ_WORK* last = gmObjSys.tail;
        gmEffSpawnDefeat(enemy, 4 * kPx, y);
        GM_OBJ_WORK* burst = gmObjSys.tail;
        ASSERT_NE(burst, last);
        EXPECT_EQ(effect(burst).dataSlot, objResSlotAt(c.dataSlot));
        EXPECT_EQ(burst->parent, nullptr);
        EXPECT_EQ(burst->pos.y, enemy->pos.y);
        // Both rows keep their own facing (play flag 0x1): (x, -y, 160).
        EXPECT_EQ(effect(burst).offset.x, 4.0f);
        EXPECT_EQ(effect(burst).offset.z, 160.0f);
    }
}

// The spin toward a target: 4096 pixels away gives 204 pixels a frame (the
// product does not fit 32 bits), a quarter of the target's own movement
// more when it runs the same way.
TEST_F(EffectObjects, SpinTowardATarget) {
    GM_OBJ_WORK* obj = gmEffCreateChildObject(0, nullptr);
    GM_OBJ_WORK target{};
    target.pos = GM_OBJ_VEC{4096 * kPx, -4096 * kPx, 0};
    gmEffSpinTowardTarget(obj, &target);
    EXPECT_EQ(obj->vel.x, 204 * kPx);
    EXPECT_EQ(obj->vel.y, -204 * kPx);
    EXPECT_EQ(obj->angle.z, 1820);
    target.frameMove = GM_OBJ_VEC{4 * kPx, 4 * kPx, 0};
    gmEffSpinTowardTarget(obj, &target);
    EXPECT_EQ(obj->vel.x, 205 * kPx);
    EXPECT_EQ(obj->vel.y, -204 * kPx) << "moving the other way adds nothing";
    EXPECT_EQ(obj->angle.z, 3640);
}

// An effect whose data is found neither in its slot nor in its archive ends
// at once (one line per row, once); enemy rows 2 and 3 have no slots and
// touch none.
TEST_F(EffectObjects, AMissingEffectEndsAtOnce) {
    testing::internal::CaptureStderr();
    GM_OBJ_WORK* a = gmEffCreate(9, nullptr);
    GM_OBJ_WORK* b = gmEffCreate(9, nullptr);
    GM_OBJ_WORK* c = gmEffCreateEnemyEffect(2, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(c, nullptr);
    for (GM_OBJ_WORK* o : {a, b, c})
        EXPECT_TRUE(o->objFlags & GM_OBJ_DEAD);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    EXPECT_NE(err.find("slot 27"), std::string::npos) << err;
    EXPECT_NE(err.find("slot -1"), std::string::npos) << err;
    gmEffSetOffset(a, kPx, 0, 0);  // its fields may still be set
    for (int32_t n = 0; n < GM_RES_SLOT_COUNT; ++n)
        EXPECT_EQ(objResSlotAt(n)->data, nullptr) << n;
    run();
    run();
    EXPECT_EQ(objFindByCategory(nullptr, 5), nullptr) << "released";
}

// An effect ends once its motion has: drawn frame after frame, the sample
// effect runs its course and its object goes.
TEST_F(EffectObjects, AnEffectEndsWithItsMotion) {
    registerAll();
    ASSERT_NE(gmEffCreate(41, nullptr), nullptr);
    int frames = 0;
    while (objFindByCategory(nullptr, 5) != nullptr && frames < 200) {
        run();
        ++frames;
    }
    EXPECT_LT(frames, 200);
    EXPECT_GT(frames, 10);
}

// Without its set's texture list an effect makes the list from the texture
// archive its slot holds, and gives it back when it goes; an empty list slot
// is never kept, so nothing is given back that was not taken.
TEST_F(EffectObjects, TheTextureListOfAnEffect) {
    registerAll();
    void* archive = objResSlotAt(GM_EFF_SLOT_COMMON_ARCHIVE)->data;
    GM_RES_SLOT* textures = objResSlotAt(GM_EFF_SLOT_COMMON_TEX_ARCHIVE);
    GM_RES_SLOT* list = objResSlotAt(GM_EFF_SLOT_COMMON_TEX_LIST);
    GM_OBJ_WORK* bare = gmEffCreate(7, nullptr);
    EXPECT_EQ(effect(bare).texSlot, nullptr) << "no archive, no list";
    ASSERT_NE(objResGetByIndex(archive, textures, GM_EFF_COMMON_ROWS), nullptr);
    GM_OBJ_WORK* obj = gmEffCreate(7, nullptr);
    ASSERT_NE(list->data, nullptr);
    EXPECT_EQ(effect(obj).texSlot, list);
    EXPECT_EQ(list->refs & GM_RES_REF_MASK, 1);
    GM_OBJ_WORK* second = gmEffCreate(8, nullptr);
    EXPECT_EQ(list->refs & GM_RES_REF_MASK, 2) << "shared";
    for (GM_OBJ_WORK* o : {bare, obj, second})
        o->objFlags |= GM_OBJ_DEAD;
    for (int i = 0; i < 4; ++i)
        run();
    EXPECT_EQ(list->data, nullptr) << "released with the last effect";
}

// The helpers' rectangle pair: group 1 against group 0, power 1, the bits of
// the pairs, inactive, owned by the object.
TEST_F(EffectObjects, TheRectanglePair) {
    GM_OBJ_WORK* obj = gmEffCreateChildObject(100, nullptr);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->objFlags & 0x13u, 0x13u);
    EXPECT_TRUE(obj->dispFlags & GM_DISP_NO_ROTATION);
    EXPECT_TRUE(obj->moveFlags & GM_MOVE_NO_TERRAIN);
    const uint16_t atk[2] = {0x2, 0x0};
    const uint16_t immune[2] = {0xFFFD, 0xFFFB};
    gmEffInitHitRectPair(obj, atk, immune);
    auto* eff = reinterpret_cast<GM_EFF_OBJ*>(obj);
    EXPECT_EQ(obj->rects, &eff->rectDef);
    EXPECT_EQ(obj->rectCount, 2u);
    EXPECT_EQ(eff->rectDef.atkBits, 0x2);
    EXPECT_EQ(eff->rectAtk.immuneBits, 0xFFFB);
    for (const GM_HIT_RECT* r : {&eff->rectDef, &eff->rectAtk}) {
        EXPECT_EQ(r->flags & (GM_RECT_ACTIVE | 0x10300), 0u);
        EXPECT_EQ(r->group, 1);
        EXPECT_EQ(r->targets, 1);
        EXPECT_EQ(r->atkPower, 1);
        EXPECT_EQ(r->owner, obj);
    }
    EXPECT_NE(eff->rectDef.onDefend, nullptr);
    EXPECT_NE(eff->rectAtk.onAttack, nullptr);
}

// The sets build the particle models the tables name, with the rows' counts.
TEST_F(EffectObjects, TheTablesAgreeWithTheSets) {
    for (int32_t k = 0; k < gmEffCommonSet.modelCount; ++k) {
        const GM_EFF_MODEL_ROW& m = gmEffCommonSet.models[k];
        EXPECT_EQ(gmEffCommonTable[m.row].row.modelMember, m.modelMember) << m.row;
        EXPECT_EQ(gmEffCommonTable[m.row].modelTextureMember, m.textureMember) << m.row;
    }
    int models = 0;
    for (const GM_EFF_TABLE_ROW& r : gmEffCommonTable)
        models += r.row.modelMember != -1 ? 1 : 0;
    EXPECT_EQ(models, gmEffCommonSet.modelCount);
    for (int z = 0; z < GM_EFF_ZONE_COUNT; ++z) {
        SCOPED_TRACE(z);
        EXPECT_EQ(gmEffZoneTables[z].count, gmEffZoneSets[z].rowCount);
        int zoneModels = 0;
        for (int32_t i = 0; i < gmEffZoneTables[z].count; ++i) {
            const GM_EFF_ZONE_ROW& r = gmEffZoneTables[z].rows[i];
            EXPECT_EQ(r.row.dataIndex, i);
            if (r.row.modelMember == -1)
                continue;
            const GM_EFF_MODEL_ROW& m = gmEffZoneSets[z].models[zoneModels++];
            EXPECT_EQ(m.row, i);
            EXPECT_EQ(m.modelMember, r.row.modelMember);
            EXPECT_EQ(m.dataSlot, r.modelSlotBase);
            EXPECT_EQ(m.textureMember, r.modelTextureMember);
        }
        EXPECT_EQ(zoneModels, gmEffZoneSets[z].modelCount);
    }
    for (int i = 0; i < GM_EFF_COMMON_ROWS; ++i)
        EXPECT_EQ(gmEffCommonTable[i].row.dataIndex, i);
}

}  // namespace
