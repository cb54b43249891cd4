// The far background: the wrap range, the far camera's mapping, the far
// tasks' commands by zone kind, the far objects (stage 0 and stage 29, a far
// set short of records, every stage's own far archive) and the phases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "game/system/object/gm_obj_draw_cmd.h"
#include "library/morwell/source/library/ky_arc.h"
#include "tests/game/stage/map_fixture.h"
#include "tools/datakit/dk_stage.h"

namespace {

TEST(FarWrap, ValuesOfAWrapRange) {
    struct Case {
        GM_MAP_FAR_WRAP range;
        float v, out;
    } cases[] = {
        {{0, 600, 1}, 0.0f, 0.0f},       {{0, 600, 1}, 250.5f, 250.5f},
        {{0, 600, 1}, 599.0f, 599.0f},   {{0, 600, 1}, 600.0f, 600.0f},
        {{0, 600, 1}, 9000.0f, 600.0f},  {{10, 600, 1}, 700.0f, 610.0f},
        {{0, 600, 2}, 700.0f, 100.0f},   {{5, 600, 2}, 1300.0f, 605.0f},
        {{0, 600, 1}, -250.0f, -250.0f}, {{0, 600, 1}, -700.0f, -100.0f},
        {{3, 20, 0}, 77.0f, 77.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gmMapFarWrap(c.range, c.v), c.out)
            << c.range.base << " " << c.range.count << " " << c.v;
}

class Far : public MapWorld {
protected:
    // The value of the commands of that key and handler, read as a u32.
    std::vector<uint32_t> words(uint32_t key, int32_t handler, size_t offset = 0) {
        std::vector<uint32_t> out;
        for (const KY_DRAW_CMD& c : recorded()) {
            if (c.key != key || c.handler != handler)
                continue;
            uint32_t v = 0;
            const auto* bytes = static_cast<const uint8_t*>(c.data);
            if (handler == GM_CMD_CALL)
                bytes = static_cast<const GM_OBJ_CALL_CMD*>(c.data)->args;
            std::memcpy(&v, bytes + offset, 4);
            out.push_back(v);
        }
        return out;
    }
    static constexpr int32_t kFogEnable = -23;
};

// The far camera creeps along -z as the main camera crosses the map and
// rises with its height above the bottom; past the right edge it stays at
// -period. Kind 5 looks at a fixed point.
TEST_F(Far, TheFarCameraFollowsTheMainCamera) {
    loadSample();
    struct Case {
        float x, y;
        float z, fy;
    } cases[] = {
        {0.0f, -512.0f, 0.0f, 0.0f},
        {1024.0f, -256.0f, -300.0f, 10.0f},
        {2047.0f, -512.0f, -(2047.0f * 600.0f / 2048.0f), 0.0f},
        {5000.0f, 0.0f, -600.0f, 20.0f},
    };
    for (const Case& c : cases) {
        const ZUS_VECTOR p{c.x, c.y, 1050.0f};
        ZUS_VECTOR out{};
        gmMapFarCameraPosition(&p, &out);
        EXPECT_EQ(out.x, 160.0f);
        EXPECT_FLOAT_EQ(out.z, c.z) << c.x;
        EXPECT_FLOAT_EQ(out.y, c.fy) << c.y;
        EXPECT_EQ(gmMapFarData.cameraZ, out.z);
    }
    gmMapFarHolder->offsetX = 5.0f;
    gmMapFarHolder->offsetZ = 7.0f;
    const ZUS_VECTOR p{0.0f, -512.0f, 0.0f};
    ZUS_VECTOR out{};
    gmMapFarCameraPosition(&p, &out);
    EXPECT_EQ(out.x, 167.0f);
    EXPECT_EQ(out.z, -5.0f);

    gsGameStatus.stageId = 21;  // a special stage
    for (float x : {0.0f, 900.0f}) {
        const ZUS_VECTOR q{x, -100.0f, 3.0f};
        gmMapFarCameraPosition(&q, &out);
        EXPECT_EQ(out.x, 383.0f);
        EXPECT_EQ(out.y, 215.0f);
        EXPECT_EQ(out.z, 50.0f);
    }
    gsGameStatus.stageId = 0;
}

// Each frame the far layer sets the clear colour, the far camera's view and
// its fog on key 1, and the fog off for keys 0 and 3; the fourth zone keeps
// the clear colour without fog or far objects.
TEST_F(Far, TheFarTasksCommandsByZoneKind) {
    loadSample();
    gmMapFarPreDraw(nullptr);
    EXPECT_EQ(words(1, GM_CMD_CALL), (std::vector<uint32_t>{0xFFFF6644}));
    EXPECT_EQ(countOn(1, GM_CMD_VIEW_PROJECTION), 1);
    EXPECT_EQ(words(1, kFogEnable), (std::vector<uint32_t>{1}));
    EXPECT_EQ(words(0, kFogEnable), (std::vector<uint32_t>{0}));
    EXPECT_EQ(words(3, kFogEnable), (std::vector<uint32_t>{0}));
    gmMapFarPostDraw(nullptr);
    EXPECT_EQ(countOn(3, GM_CMD_CALL), 1);
    EXPECT_EQ(countOn(3, GM_CMD_VIEW_PROJECTION), 1);
    frame();

    gmMapFarClearObjects();
    gmMapFarRelease();
    gsGameStatus.stageId = 12;
    gmMapFarCreate();
    for (const GM_OBJ_WORK* o : gmMapFarData.objects)
        EXPECT_EQ(o, nullptr);
    gmMapFarPreDraw(nullptr);
    EXPECT_EQ(words(1, GM_CMD_CALL), (std::vector<uint32_t>{0xFFFFFF44}));
    EXPECT_TRUE(words(1, kFogEnable).empty());
    EXPECT_EQ(words(0, kFogEnable), (std::vector<uint32_t>{0}));
    gsGameStatus.stageId = 0;
}

// Stage 0: slots 0-8 of the first zone's table with their keys, scales and
// motions; stage 29 leaves slots 0 and 5 out and has slot 9 at (120, 80).
TEST_F(Far, TheFirstZonesFarObjects) {
    loadSample();
    const GM_MAP_FAR_DATA& d = gmMapFarData;
    for (int slot = 0; slot < 9; ++slot) {
        ASSERT_NE(d.objects[slot], nullptr) << slot;
        const GM_OBJ_WORK* o = d.objects[slot];
        EXPECT_EQ(o->category, 8);
        EXPECT_EQ(o->work0, slot);
        EXPECT_TRUE(o->objFlags & GM_OBJ_NO_RANGE_CHECK);
        EXPECT_TRUE(o->moveFlags & GM_MOVE_NO_TERRAIN);
        const GM_OBJ_MODEL& m = reinterpret_cast<const GM_MAP_FAR_OBJ_WORK*>(o)->model;
        EXPECT_EQ(m.layerKey, slot <= 3 ? 1u : 2u) << slot;
        EXPECT_EQ(m.zuObj, (slot == 4 ? d.setB[0] : d.setA[slot < 4 ? slot : slot - 1]).zuObj)
            << "the far set's model, shared";
        EXPECT_EQ(m.drawState.depthWrite, 0);
        EXPECT_EQ(m.matMotionData[0] != nullptr, slot == 0 || slot == 4 || slot == 5) << slot;
    }
    EXPECT_EQ(d.objects[9], nullptr);
    EXPECT_EQ(d.objects[5]->scale.y, 8192);
    EXPECT_EQ(d.objects[4]->dispFlags & (GM_DISP_LOOP | GM_DISP_MOTION_END), 0u);
    EXPECT_EQ(reinterpret_cast<const GM_MAP_FAR_OBJ_WORK*>(d.objects[4])->model.matSpeed, 0.2f);
    EXPECT_GE(d.phase1, 0.0f);
    EXPECT_LT(d.phase1, 340.0f);
    kyTaskListExecute(kyTaskGetMainList());
    // At far z -56: two of slot 1's copies, one of slot 2's and slot 3's.
    EXPECT_EQ(countOn(1, GM_CMD_MODEL_STATIC), 4) << "slots 1-3 on key 1";
    EXPECT_EQ(countOn(1, GM_CMD_MODEL_POSE_MATERIAL), 1) << "slot 0 with its material motion";
    frame();

    // Stage 29: slots 1-4 and 6-9.
    gmMapFarClearObjects();
    gmMapFarRelease();
    gsGameStatus.stageId = 29;
    gmMapFarCreate();
    int made = 0;
    for (GM_OBJ_WORK* o : d.objects)
        made += o != nullptr ? 1 : 0;
    EXPECT_EQ(made, 8);
    EXPECT_EQ(d.objects[0], nullptr);
    EXPECT_EQ(d.objects[5], nullptr);
    ASSERT_NE(d.objects[9], nullptr);
    EXPECT_EQ(d.objects[9]->pos.x, 120 * 4096);
    EXPECT_EQ(d.objects[9]->pos.y, 80 * 4096);
    EXPECT_EQ(d.objects[9]->angle.y, 0x3FFF);
    EXPECT_EQ(d.objects[9]->scale.x, 409);
    gsGameStatus.stageId = 0;
}

// A far set short of the records the table names: those slots stay empty,
// with one line.
TEST_F(Far, ASlotWithoutItsRecordIsNotMade) {
    MapFiles f = MapFiles::sample();
    // Set A of three models only.
    std::vector<uint8_t> far = f.files[6];
    ASSERT_EQ(kyArcRelocateInBlock(far.data(), far.size()), 1);
    KY_ARC_ENTRY* entry = nullptr;
    auto* setA = static_cast<uint8_t*>(kyArcGetByIndex(far.data(), 0, &entry));
    ASSERT_NE(setA, nullptr);
    std::vector<uint8_t> a(setA, setA + entry->size);
    ASSERT_EQ(kyArcRelocateInBlock(a.data(), a.size()), 1);
    std::vector<DkArcMember> models;
    for (int i = 0; i < 3; ++i) {
        KY_ARC_ENTRY* e = nullptr;
        auto* m = static_cast<uint8_t*>(kyArcGetByIndex(a.data(), i, &e));
        models.emplace_back("A" + std::to_string(i), DkBytes(m, m + e->size));
    }
    std::vector<DkArcMember> members;
    for (int i = 0; i < 4; ++i) {
        KY_ARC_ENTRY* e = nullptr;
        auto* m = static_cast<uint8_t*>(kyArcGetByIndex(far.data(), i, &e));
        members.emplace_back("F" + std::to_string(i),
                             i == 0 ? dkWriteKyb(models) : DkBytes(m, m + e->size));
    }
    f.files[6] = dkWriteKyb(members);
    store(f);
    build();
    gmMapMainCreate();
    testing::internal::CaptureStderr();
    gmMapFarCreate();
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    const GM_MAP_FAR_DATA& d = gmMapFarData;
    for (int slot = 0; slot < 9; ++slot)
        EXPECT_EQ(d.objects[slot] != nullptr, slot <= 2 || slot == 4) << slot;
}

// The turning objects' phases advance by their steps and start again past
// 360; frozen, they hold.
TEST_F(Far, ThePhasesOfTheTurningObjects) {
    loadSample();
    GM_MAP_FAR_DATA& d = gmMapFarData;
    d.phase1 = 359.998f;
    d.phase2 = 100.0f;
    runFrame();  // two turning objects: past 360, then one step on
    EXPECT_FLOAT_EQ(d.phase1, 0.005f);
    EXPECT_FLOAT_EQ(d.phase2, 100.02f);
    gmObjSys.flags |= GM_SYS_FROZEN;
    runFrame();
    EXPECT_FLOAT_EQ(d.phase2, 100.02f);
    gmObjSys.flags &= ~GM_SYS_FROZEN;
}

// Every stage's own far archive (as datakit writes it) holds the models and
// motions its zone kind's table asks for: the far objects are made and drawn
// without a line.
class FarFiles : public Far, public testing::WithParamInterface<int> {};

std::vector<int> stagesWithAFarBackground() {
    std::vector<int> stages;
    for (int stage = 0; stage < GM_STAGE_COUNT; ++stage)
        for (const std::string& path : dkStageFilePaths(stage))
            if (path.find("/MAPFAR/") != std::string::npos) {
                stages.push_back(stage);
                break;
            }
    return stages;
}

TEST_P(FarFiles, TheStagesFarArchiveMakesEveryFarObject) {
    const int stage = GetParam();
    MapFiles f = MapFiles::sample();
    for (const std::string& path : dkStageFilePaths(stage))
        if (path.find("/MAPFAR/") != std::string::npos)
            f.files[6] = dkStageFile(path);
    testing::internal::CaptureStderr();
    store(f, static_cast<uint16_t>(stage));
    build();
    setUpAct();
    runFrame();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    int made = 0;
    for (const GM_OBJ_WORK* o : gmMapFarData.objects)
        made += o != nullptr ? 1 : 0;
    // The fourth zone's stages (12-15) load an archive but make no far objects.
    EXPECT_EQ(made > 0, stage < 12 || stage > 15) << made;
    gsGameStatus.stageId = 0;
}

INSTANTIATE_TEST_SUITE_P(Stages, FarFiles, testing::ValuesIn(stagesWithAFarBackground()),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Stage" + std::to_string(info.param);
                         });

}  // namespace
