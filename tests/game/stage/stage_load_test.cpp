// The stage loader over the framework's real request records, with the test
// playing the file queue: it completes requests in any order it likes, with
// the bytes datakit writes for each path, so the loader's order and store
// rules show whatever order files arrive in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/include/gs_game_status.h"
#include "game/stage/gm_map_far.h"
#include "game/stage/gm_stage_load.h"
#include "game/stage/gm_water.h"
#include "game/system/core/gs_task.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_config.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_task.h"
#include "tools/datakit/datakit.h"
#include "tools/datakit/dk_stage.h"

namespace {

constexpr uint16_t kNoPlayer = 0xFFFF;

class StageLoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static bool ready = false;
        if (!ready) {
            kyHeapInit(64 << 20);
            kyTaskListCreate(256, 64);
            ready = true;
        }
    }
    void SetUp() override {
        previous = std::filesystem::current_path();
        // No file exists here, and a request for a missing one holds the
        // head of the queue, so the queue starts nothing behind it: only the
        // test completes requests.
        dir = std::filesystem::temp_directory_path() /
              ("quarn_stage_load_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        kyFileInit(0, nullptr, 0, 0, 128, 128, 4);
        testing::internal::CaptureStderr();
        blocker = kyFileRequest("HELD.BIN", nullptr, 0);
        testing::internal::GetCapturedStderr();
        config = kyConfigBuiltIn;
        kyConfig = &config;
        gsGameStatus = GS_GAME_STATUS{};
        allocs = kyHeapGetAllocCount();
    }
    void TearDown() override {
        gmLoadKill();
        runFrame();
        gmStageFreeCommonFiles();
        gmStageFreeStageFiles();
        gmStageFreeEnemyFiles();
        kyFileRelease(blocker, 0);
        kyConfig = nullptr;
        kyFileExit();
        EXPECT_EQ(kyHeapGetAllocCount(), allocs) << "a file or the loader's work was kept";
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(dir);
    }
    static void runFrame() { kyTaskListRun(kyTaskGetMainList()); }

    static GM_LOAD_ENTRY& entry(int i) { return gmLoadWork->entries[i]; }
    static std::vector<std::string> paths() {
        std::vector<std::string> out;
        for (int i = 0; gmLoadWork != nullptr && i < gmLoadWork->count; ++i)
            out.push_back(entry(i).path);
        return out;
    }
    // The file queue finishing one request with the file datakit writes (or
    // the bytes given).
    static void complete(int i, const DkBytes* bytes = nullptr) {
        const DkBytes data = bytes != nullptr ? *bytes : dkStageFile(entry(i).path);
        KY_FILE_REQUEST* request = entry(i).request;
        ASSERT_NE(request, nullptr) << entry(i).path;
        void* buffer = kyHeapAlloc(std::max<size_t>(data.size(), 1), KY_HEAP_MODE_LOW);
        std::memcpy(buffer, data.data(), data.size());
        request->buffer = buffer;
        request->ownsBuffer = 1;
        request->fileSize = static_cast<uint32_t>(data.size());
        request->state = KY_FILE_STATE_COMPLETE;
    }
    static void completeAll() {
        for (int i = 0; i < gmLoadWork->count; ++i)
            complete(i);
    }

    std::filesystem::path previous, dir;
    KY_FILE_REQUEST* blocker = nullptr;
    KY_CONFIG config = {};
    int allocs = 0;
};

int find(const std::vector<std::string>& list, const std::string& path) {
    const auto at = std::find(list.begin(), list.end(), path);
    return at == list.end() ? -1 : static_cast<int>(at - list.begin());
}

// The entry order of gmLoadCreate over the stages the loader treats apart.
TEST_F(StageLoad, EntriesFollowTheListsOfTheStageInOrder) {
    struct Case {
        uint16_t stage;
        uint8_t input;  // 1 the pad
        uint16_t playerRow;
        int count;
        int firstMap;  // entry of the first map file
        const char* firstMapPath;
        const char* present;  // a path the lists hold
        const char* absent;   // one they do not
    };
    const Case cases[] = {
        {0, 1, 0, 73, 8, "G_ZONE1/MAP/ZONE11_MAP.KYB", "G_ZONE1/ENE/ENE_WALDIX_R_MDL.KYB",
         "G_SS/MSG/G_MSG_SS.KYB"},
        {5, 1, 0, 94, 8, "G_ZONE2/MAP/ZONE22_MAP.KYB", "G_ZONE2/GMK/GMK_TRUMPSTAGE_C9_MDL.KYB",
         "G_ZONE1/GMK/GMK_LAND_1_MDL.KYB"},
        // The final stage's boss files come through its boss-data rows.
        {16, 1, 0, 69, 8, "G_ZONEF/MAP/ZONEFB_MAP.KYB", "G_ZONEF/GMK/GMK_SHUTTER_F_MAT.KYB",
         "G_ZONEF/BOSS/BOSS05.KYB"},
        // One map file, named from the data root.
        {19, 1, 0, 39, 8, "bb/gmstage.bb", "G_COM/ENE/ENE_TOLV_MTN.KYB",
         "G_ZONEF/MAPFAR/ZONEF_MAPFAR.KYB"},
        {21, 1, 0, 69, 8, "G_SS/MAP/SS1_MAP.KYB", "G_SS/MSG/G_MSG_SS.KYB",
         "G_SS/MSG/G_MSG_SS_key.KYB"},
        {21, 0, 0, 69, 8, "G_SS/MAP/SS1_MAP.KYB", "G_SS/MSG/G_MSG_SS_key.KYB",
         "G_SS/MSG/G_MSG_SS.KYB"},
        // No player files: the first map file is entry 3.
        {0, 1, kNoPlayer, 68, 3, "G_ZONE1/MAP/ZONE11_MAP.KYB", "G_COM/CPIT/CPIT_MAIN.KYB",
         "G_COM/PLY/VEL_MDL.KYB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << " input " << int(c.input));
        config.input = c.input;
        gmLoadCreate(0, c.stage, &c.playerRow);
        ASSERT_NE(gmLoadWork, nullptr);
        const std::vector<std::string> list = paths();
        EXPECT_EQ(gmLoadWork->count, c.count);
        EXPECT_EQ(find(list, c.firstMapPath), c.firstMap);
        EXPECT_EQ(list[0], "G_COM/RING/RING_MDL.KYB");
        EXPECT_EQ(list[2], "G_COM/CPIT/CPIT_MAIN.KYB");
        EXPECT_GE(find(list, c.present), 0);
        EXPECT_EQ(find(list, c.absent), -1);
        for (int i = 0; i < gmLoadWork->count; ++i)
            EXPECT_NE(entry(i).request, nullptr) << "every request is issued at once";
        EXPECT_EQ(gmLoadGetStatus(), GM_LOAD_LOADING);
        gmLoadKill();
        runFrame();
        EXPECT_EQ(gmLoadGetStatus(), GM_LOAD_NONE);
    }
}

// Files arriving last-first are stored strictly in list order, and the
// loader finishes only with the first.
TEST_F(StageLoad, StoresRunInListOrderWhateverOrderFilesArriveIn) {
    const uint16_t row = 0;
    gmLoadCreate(0, 0, &row);
    ASSERT_NE(gmLoadWork, nullptr);
    const int count = gmLoadWork->count;
    for (int i = count - 1; i >= 1; --i)
        complete(i);
    for (int frame = 0; frame < 5; ++frame)
        runFrame();
    EXPECT_EQ(gmLoadGetStatus(), GM_LOAD_LOADING);
    EXPECT_EQ(gmLoadWork->finished, 0);
    EXPECT_EQ(entry(1).state, GM_LOAD_ENTRY_REQUESTED) << "stored only after entry 0";
    EXPECT_EQ(gmStageFiles.ring[1].data, nullptr);
    EXPECT_EQ(gmStageFiles.cockpit, nullptr);

    complete(0);
    runFrame();
    EXPECT_EQ(gmLoadGetStatus(), GM_LOAD_FINISHED);
    EXPECT_EQ(gmLoadWork->allRead, 1);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(entry(i).request, nullptr) << "released once stored";
    // Each store kept its file where the stage finds it, archives relocated.
    EXPECT_EQ(static_cast<char*>(gmStageFiles.ring[0].data)[0], '!');
    EXPECT_EQ(static_cast<char*>(gmStageFiles.cockpit)[0], '!');
    EXPECT_EQ(gmStageFiles.cockpitSize, dkStageFile("G_COM/CPIT/CPIT_MAIN.KYB").size());
    EXPECT_EQ(gmStageFiles.player[4].uses, 1);
    EXPECT_NE(gmStageFiles.map[5].data, nullptr);
    EXPECT_NE(gmStageGetEnemyFile(749), nullptr);
    EXPECT_NE(gmStageGetGimmickFile(961), nullptr);
    EXPECT_EQ(gmStageGetGimmickFile(962 + 100), nullptr);
    EXPECT_NE(gmStageFiles.effect[GM_SLOT_EFFECT_COUNT - 2].data, nullptr) << "EFF_E014";
    EXPECT_STREQ(gmStageFileName(gmStageGetEnemyFile(734)), "G_COM/ENE/ENE_TOLV_MDL.KYB");
}

// Map archive members: 9 members, then the layer pairs by the member count;
// the attribute archive's three tables.
TEST_F(StageLoad, MapMembersAndLayerPairsFollowTheArchivesMemberCount) {
    const auto archive = [](int members) {
        std::vector<DkArcMember> list;
        for (int i = 0; i < members; ++i)
            list.push_back({"M" + std::to_string(i), DkBytes(16, static_cast<uint8_t>(i))});
        return dkWriteKyb(list);
    };
    const uint16_t row = kNoPlayer;
    gmLoadCreate(0, 0, &row);
    const int map = find(paths(), "G_ZONE1/MAP/ZONE11_MAP.KYB");
    const DkBytes eleven = archive(11);
    const DkBytes two = archive(2);
    for (int i = 0; i < gmLoadWork->count; ++i) {
        // The map archive and the attribute archive (position 3).
        if (i == map)
            complete(i, &eleven);
        else if (i == map + 3)
            complete(i, &two);
        else
            complete(i);
    }
    runFrame();
    ASSERT_EQ(gmLoadGetStatus(), GM_LOAD_FINISHED);
    const GM_STAGE_FILES& f = gmStageFiles;
    for (int i = 0; i < GM_MAP_MEMBER_COUNT; ++i)
        ASSERT_NE(f.mapMember[i].data, nullptr) << i;
    EXPECT_EQ(static_cast<uint8_t*>(f.mapMember[8].data)[0], 8);
    EXPECT_EQ(static_cast<uint8_t*>(f.layer[0][0].data)[0], 9);
    EXPECT_EQ(static_cast<uint8_t*>(f.layer[0][1].data)[0], 10);
    EXPECT_EQ(f.layer[0][1].size, 16u);
    for (int j = 1; j < GM_MAP_LAYER_COUNT; ++j)
        EXPECT_TRUE(f.layer[j][0].data == nullptr && f.layer[j][1].data == nullptr) << j;
    EXPECT_NE(f.attribute[1].data, nullptr);
    EXPECT_EQ(f.attribute[2].data, nullptr) << "beyond the member count";

    gmStageFreeStageFiles();
    EXPECT_EQ(gmStageFiles.map[0].data, nullptr);
    EXPECT_EQ(gmStageFiles.mapMember[0].data, nullptr);
    EXPECT_EQ(gmStageFiles.layer[0][0].data, nullptr);
    EXPECT_EQ(gmStageFiles.attribute[0].data, nullptr);
}

// A boss-data row loads the enemy list of its stage only; the final stage's
// release keeps the enemy files, whose boss-data row frees them.
TEST_F(StageLoad, ABossRowLoadsItsStagesEnemyFilesOnly) {
    gmLoadBbCreate(4);
    ASSERT_NE(gmLoadWork, nullptr);
    ASSERT_EQ(gmLoadWork->count, 1);
    EXPECT_STREQ(entry(0).path, "G_ZONEF/BOSS/BOSS05.KYB");
    completeAll();
    runFrame();
    ASSERT_EQ(gmLoadGetStatus(), GM_LOAD_FINISHED);
    EXPECT_NE(gmStageFiles.bossArchive, nullptr);
    gmLoadKill();
    runFrame();
    gmStageFreeEnemyFiles();

    gmLoadBbCreate(2);  // stage 11: the common enemy, the boss, two kinds
    ASSERT_EQ(gmLoadWork->count, 10);
    completeAll();
    runFrame();
    ASSERT_EQ(gmLoadGetStatus(), GM_LOAD_FINISHED);
    gsGameStatus.stageId = 16;
    gmStageFreeStageFiles();
    EXPECT_NE(gmStageGetEnemyFile(734), nullptr) << "the row's";
    gmStageFreeEnemyFiles();
    EXPECT_EQ(gmStageGetEnemyFile(734), nullptr);
    EXPECT_EQ(gmStageFiles.bossArchive, nullptr);
}

// A second store into a filled place names the file and frees the one it
// replaces (the heap check at the end shows nothing is lost).
TEST_F(StageLoad, ASecondStoreIntoAFilledPlaceFreesTheFirst) {
    gmLoadBbCreate(0);
    completeAll();
    runFrame();
    gmLoadKill();
    runFrame();
    void* first = gmStageFiles.bossArchive;
    ASSERT_NE(first, nullptr);
    testing::internal::CaptureStderr();
    gmLoadBbCreate(0);
    completeAll();
    runFrame();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("G_ZONE1/BOSS/BOSS01.KYB replaces"), std::string::npos) << said;
    EXPECT_NE(gmStageFiles.bossArchive, nullptr);
}

// Requests the file queue refuses (every record in use) are asked again on
// the next frame, named once; the loader never stores a refused request.
TEST_F(StageLoad, RefusedRequestsAreIssuedAgainOnTheNextFrame) {
    std::vector<KY_FILE_REQUEST*> held;
    for (int i = 0; i < 128 - 10 - 1; ++i)  // with the fixture's one
        held.push_back(kyFileRequest("HELD.BIN", nullptr, 0));
    const uint16_t row = 0;
    testing::internal::CaptureStderr();
    gmLoadCreate(0, 0, &row);
    runFrame();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(entry(9).request != nullptr, true);
    EXPECT_EQ(entry(10).request, nullptr);
    EXPECT_NE(said.find("no file request free for G_ZONE1/MAP/ZONE1_T.KYB"), std::string::npos);
    for (KY_FILE_REQUEST* request : held)
        kyFileRelease(request, 0);
    runFrame();
    for (int i = 0; i < gmLoadWork->count; ++i)
        EXPECT_NE(entry(i).request, nullptr) << i;
    completeAll();
    runFrame();
    EXPECT_EQ(gmLoadGetStatus(), GM_LOAD_FINISHED);
}

// Files missing or refused on the water act: each refusal is one line
// naming the file, the file is freed and its place (or holder) stays empty,
// and the loader finishes; a missing file (named by the file layer) adds no
// line of the loader's.
TEST_F(StageLoad, MissingAndRefusedFilesAreLeftOutAndTheLoadFinishes) {
    const auto forged = [](DkBytes bytes, const char* mark, uint32_t entries) {
        std::memcpy(bytes.data(), mark, 4);
        if (entries != 0)
            dkPut32(bytes, 20, entries);
        return bytes;
    };
    const auto cut = [](DkBytes bytes) {
        bytes.resize(bytes.size() / 2);
        return bytes;
    };
    const char* water = "G_ZONE3/GMK/GMK_WATER_SF_MDL.KYB";
    const char* far = "G_ZONE3/MAPFAR/ZONE3_MAPFAR.KYB";
    const char* map = "G_ZONE3/MAP/ZONE32_MAP.KYB";
    const char* effect = "G_COM/EFF/EFF_E007.KYB";
    const char* gimmick = "G_ZONE3/GMK/GMK_TORCH_MDL.KYB";
    struct Case {
        const char* what;
        const char* path;
        bool missing;
        DkBytes bytes;
        std::function<const void*()> place;
    };
    const Case cases[] = {
        {"a forged header with a far entry table", water, false,
         forged(dkStageFile(water), "!kyb", 0x7FFFFFF0),
         [] { return gmWaterModelHolder != nullptr ? gmWaterModelHolder->archive : nullptr; }},
        {"marked relocated in the file", effect, false, forged(dkStageFile(effect), "!KYB", 0),
         [] { return gmStageFiles.effect[10 - GM_SLOT_EFFECT].data; }},
        {"marked refused in the file", gimmick, false, forged(dkStageFile(gimmick), "#kyb", 0),
         [] { return gmStageGetGimmickFile(1058); }},
        {"a far entry table", far, false, forged(dkStageFile(far), "#KYB", 0x7FFFFFF0),
         [] { return gmMapFarData.archive; }},
        {"a cut map", map, false, cut(dkStageFile(map)), [] { return gmStageFiles.map[0].data; }},
        {"a missing map", map, true, {}, [] { return gmStageFiles.map[0].data; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint16_t row = kNoPlayer;
        gmLoadCreate(0, 9, &row);
        ASSERT_NE(gmLoadWork, nullptr);
        const int at = find(paths(), c.path);
        ASSERT_GE(at, 0);
        testing::internal::CaptureStderr();
        for (int i = 0; i < gmLoadWork->count; ++i) {
            if (i != at)
                complete(i);
            else if (c.missing)
                entry(i).request->state = KY_FILE_STATE_NOT_STARTABLE;
            else
                complete(i, &c.bytes);
        }
        runFrame();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(gmLoadGetStatus(), GM_LOAD_FINISHED);
        EXPECT_EQ(c.place(), nullptr);
        if (c.missing) {
            EXPECT_EQ(said, "");
        } else {
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_NE(said.find(c.path), std::string::npos) << said;
        }
        if (c.path == map) {
            EXPECT_EQ(gmStageFiles.mapMember[0].data, nullptr);
            EXPECT_EQ(gmStageFiles.layer[0][0].data, nullptr);
        }
        gmLoadKill();
        runFrame();
        gmStageFreeCommonFiles();
        gmStageFreeStageFiles();
    }
}

// Every free may run when nothing was loaded.
TEST_F(StageLoad, FreesOfNothingLoadedDoNothing) {
    gmStageFreeCommonFiles();
    gmStageFreeStageFiles();
    gmStageFreeEnemyFiles();
    EXPECT_EQ(gmLoadGetStatus(), GM_LOAD_NONE);
    EXPECT_EQ(gmStageGetGimmickFile(874), nullptr);
    EXPECT_EQ(gmStageGetEnemyFile(733), nullptr);
}

}  // namespace
