// The act screens' archives on generated data: the title card's texture
// slots by language, the cockpit members of the game-over screen and the act
// result with their texture lists, the part counts the screens read, and the
// one report of a member that is missing or of the wrong kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "game/flow/gm_clear_demo.h"
#include "game/flow/gm_over.h"
#include "game/flow/gm_start_demo.h"
#include "game/stage/gm_act_screen.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/core/gs_lang.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_kya.h"
#include "library/zu/zu_device.h"
#include "platform/d3d9/d3d9_layer.h"
#include "tests/game/system/task_fixture.h"
#include "tests/zu/null_device.h"
#include "tools/datakit/dk_boot.h"
#include "tools/datakit/dk_cockpit.h"
#include "tools/datakit/dk_kya.h"

namespace {

TestNullDevice nullDevice;

// Runs the screens' resource code against a draw list and a null Direct3D device that last for the
// whole suite. Each test notes the number of live device objects at its start and states what it
// expects as a difference from that, so it does not depend on what the set-up itself created.
class ActScreens : public GameTaskTest {
protected:
    static void SetUpTestSuite() {
        GameTaskTest::SetUpTestSuite();
        kyDrawInit(0x10000, 0x10000, 0x1000);
        kyDrawListInit(0);
        testOpenNullDevice(&nullDevice);
        ASSERT_NE(nullDevice.device, nullptr);
    }
    // Undoes the suite's set-up in reverse: the device goes first, then the draw list, then the
    // draw system.
    static void TearDownTestSuite() {
        testCloseNullDevice(&nullDevice);
        kyDrawListTerm();
        kyDrawTerm();
    }
    void SetUp() override {
        GameTaskTest::SetUp();
        live = d3d9LiveObjectCount();
    }
    void TearDown() override {
        kyDrawFreeAllNow();
        GameTaskTest::TearDown();
    }
    // The draw thread's part of a frame: the queued requests run.
    static void drawFrame() {
        // Tests call this between asking for textures and expecting them. Until it has run, the
        // ready checks answer 0, because creation is only queued.
        kyDrawListSwap();
        kyDrawReqRunAll();
    }
    // A heap copy of generated data, as a file load gives it.
    static void* loaded(const DkBytes& data) {
        // The caller owns the copy and gives it back with kyHeapFree.
        void* block = kyHeapAlloc(data.size(), KY_HEAP_MODE_HIGH);
        std::memcpy(block, data.data(), data.size());
        return block;
    }
    int live = 0;
};

// Builds a request as it looks once a load has finished: path, heap buffer and size are filled in.
// The buffer must come from the heap, because the card's set-up takes it over and the test later
// frees it through the archive record.
KY_FILE_REQUEST cardRequest(const DkBytes& archive) {
    KY_FILE_REQUEST request{};
    // The reports name this path, so the expected log texts in the tests below begin with it.
    std::strcpy(request.path, "G_COM/CPIT/CPIT_STARTDEMO.KYB");
    request.buffer = kyHeapAlloc(archive.size(), KY_HEAP_MODE_HIGH);
    std::memcpy(request.buffer, archive.data(), archive.size());
    request.fileSize = static_cast<uint32_t>(archive.size());
    return request;
}

// Looks a member up by index and gives its address, or null if the archive has no such index; the
// directory entry is not needed here.
void* member(void* archive, int index) {
    KY_ARC_ENTRY* entry = nullptr;
    return kyArcGetByIndex(archive, index, &entry);
}

TEST_F(ActScreens, TitleCardSlotsTakeMember1AndEachLanguagesTextures) {
    KY_FILE_REQUEST request = cardRequest(dkWriteStartDemoArchive());
    gmStartDemoSetupResources(&request);
    EXPECT_EQ(request.buffer, nullptr) << "the card keeps the archive";
    GM_START_DEMO_RES& res = gmStartDemoRes;
    void* archive = res.archive.data;
    // Slots go in pairs: slot 2k holds the shared member 1 and slot 2k + 1 the language's own.
    // Language 2 therefore has member 1 in slot 4 and member 3 in slot 5.
    const int languageTex[6] = {9, 13, 3, 7, 5, 11};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(res.textures[2 * k].member, member(archive, 1)) << "language " << k;
        EXPECT_EQ(res.textures[2 * k + 1].member, member(archive, languageTex[k]));
    }
    EXPECT_EQ(gmStartDemoCreateTextures(), 0) << "the textures wait for the draw thread";
    drawFrame();
    // The same call both queues the textures and polls for them, so it is repeated after the draw
    // until it answers 1.
    EXPECT_EQ(gmStartDemoCreateTextures(), 1);
    EXPECT_EQ(d3d9LiveObjectCount(), live + 12) << "member 1 makes six identical lists";
    for (int slot = 0; slot < GM_START_DEMO_TEX_SLOTS; ++slot)
        EXPECT_NE(gmActTexList(&res.textures[slot]), nullptr);

    gmStartDemoReleaseTextures();
    // The count is back at its start without another drawFrame, unlike the cockpit screens further
    // down, whose releases wait for the draw.
    EXPECT_EQ(d3d9LiveObjectCount(), live);
    kyHeapFree(archive);
    // The resource record is global, so it is zeroed once its archive is freed; otherwise the next
    // test would find pointers into freed memory.
    std::memset(&gmStartDemoRes, 0, sizeof gmStartDemoRes);
}

TEST_F(ActScreens, AMissingOrWrongMemberIsReportedOnceAndTheRestGoesOn) {
    // Member 3 (French textures) is an animation; members 12 and 13 are gone.
    std::vector<DkArcMember> members;
    for (int i = 0; i < 12; ++i) {
        // The even indices and 3 become animations, the other odd ones texture archives. Of the
        // language members 9, 13, 3, 7, 5 and 11, this leaves 13 absent and 3 of the wrong kind,
        // while the other four stay usable.
        if (i == 3 || i % 2 == 0)
            members.push_back(
                {"A" + std::to_string(i) + ".KYA",
                 dkWriteKya(DkKya{{}, {dkKyaSprite(0, 0, 8, 8, 0, 0, 1, 1, 10)}, false})});
        else
            members.push_back({"T" + std::to_string(i) + ".KYB", dkWriteTextureArchive("T", 0)});
    }
    KY_FILE_REQUEST request = cardRequest(dkWriteKyb(members));
    testing::internal::CaptureStderr();
    gmStartDemoSetupResources(&request);
    GM_START_DEMO_RES& res = gmStartDemoRes;
    // The set-up has already asked for both members, so these calls are repeats. The exact
    // comparison below shows that they add no second line.
    EXPECT_EQ(gmActMember(&res.archive, 13, GM_ACT_TEXTURES), nullptr);
    EXPECT_EQ(gmActMember(&res.archive, 3, GM_ACT_TEXTURES), nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log,
              "G_COM/CPIT/CPIT_STARTDEMO.KYB: member 13 is missing; the screen goes on without "
              "it\nG_COM/CPIT/CPIT_STARTDEMO.KYB: member 3 is no texture archive; the screen "
              "goes on without it\n");
    // Slot 3 is 2 * 1 + 1 and slot 5 is 2 * 2 + 1, the own textures of languages 1 and 2.
    EXPECT_EQ(res.textures[3].member, nullptr) << "language 1";
    EXPECT_EQ(res.textures[5].member, nullptr) << "language 2";
    EXPECT_NE(res.textures[1].member, nullptr);

    EXPECT_EQ(gmStartDemoCreateTextures(), 0);
    drawFrame();
    // An empty slot has to count as ready, or a screen polling for its textures would wait
    // forever. Its list stays null all the same.
    EXPECT_EQ(gmStartDemoCreateTextures(), 1) << "the slots without members are ready";
    EXPECT_EQ(gmActTexList(&res.textures[3]), nullptr);
    gmStartDemoReleaseTextures();
    EXPECT_EQ(d3d9LiveObjectCount(), live);
    kyHeapFree(res.archive.data);
    std::memset(&gmStartDemoRes, 0, sizeof gmStartDemoRes);
}

TEST_F(ActScreens, ARefusedArchiveOrMemberIsOneLineNamingTheFile) {
    kyArcRegisterType("KYA", kyKyaRelocate, kyKyaRelocateInBlock);
    // Cut short, the card's archive is refused when it is set up; the
    // fourteen texture slots and every later request say nothing more.
    DkBytes cut = dkWriteStartDemoArchive();
    // The directory still describes the full archive, so with only 3000 bytes left a member
    // reaches past the end, which is the reason named in the expected line.
    cut.resize(3000);
    KY_FILE_REQUEST request = cardRequest(cut);
    testing::internal::CaptureStderr();
    gmStartDemoSetupResources(&request);
    GM_START_DEMO_RES& res = gmStartDemoRes;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(gmActMember(&res.archive, 0, GM_ACT_ANIMATION), nullptr);
        EXPECT_EQ(gmActMember(&res.archive, 1, GM_ACT_TEXTURES), nullptr);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "kyArc: G_COM/CPIT/CPIT_STARTDEMO.KYB: archive refused (member outside the block)\n");
    for (const GM_ACT_TEX& tex : res.textures)
        EXPECT_EQ(tex.member, nullptr);
    // Even a refused archive's buffer stays in the record and is the test's to free.
    kyHeapFree(res.archive.data);
    std::memset(&gmStartDemoRes, 0, sizeof gmStartDemoRes);

    // A sound cockpit whose first animation is cut inside: its member is
    // refused once, by file and member, however often a screen asks.
    DkBytes cockpit = dkWriteCockpitArchive();
    void* data = loaded(cockpit);
    // The archive has to pass relocation with its true sizes. Only afterwards is the first entry
    // shrunk, so that the refusal falls on that one member and not on the whole archive.
    ASSERT_EQ(kyArcRelocateInBlock(data, cockpit.size()), 1);
    KY_ARC_ENTRY* entry = nullptr;
    ASSERT_NE(kyArcGetByIndex(data, 0, &entry), nullptr);
    entry->size = 20;  // the animation's records now lie past its member
    gmStageFiles.cockpit = data;
    gmStageFiles.cockpitSize = static_cast<uint32_t>(cockpit.size());
    testing::internal::CaptureStderr();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(gmActMember(gmActCockpit(), 0, GM_ACT_ANIMATION), nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    // One newline for ten requests means one report, and a find result of 0 means that the line
    // starts with the expected text.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(log.find("kyKya: G_COM/CPIT/CPIT_MAIN.KYB, member 0: animation refused"), 0u) << log;
    EXPECT_NE(gmActMember(gmActCockpit(), 2, GM_ACT_ANIMATION), nullptr) << "the others serve";
    // The cockpit's record outlives this test. Its report marks are cleared so that a later test
    // expecting a report is not met with silence.
    gmActCockpit()->reported = 0;
    gmStageFiles = {};
    kyHeapFree(data);
}

TEST_F(ActScreens, CockpitTexturesOfGameOverAndTheResultByLanguage) {
    const DkBytes cockpit = dkWriteCockpitArchive();
    void* data = loaded(cockpit);
    ASSERT_GE(kyArcSetupInBlock(data, cockpit.size()), 0);
    gmStageFiles.cockpit = data;
    gmStageFiles.cockpitSize = static_cast<uint32_t>(cockpit.size());
    // The language is a global that the loop overwrites, so it is kept here and put back at the
    // end.
    const int32_t language = gsLanguage;
    // Each language goes through a complete cycle of load, draw, release and draw, and ends at the
    // starting object count, so nothing from one language can hide a leak in the next.
    for (int lang = 0; lang < 6; ++lang) {
        gsLanguage = lang;
        testing::internal::CaptureStderr();
        gmOverLoadTextures();
        gmClearDemoLoadTextures();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "language " << lang;
        // A sum of 0 checks in one go that neither screen is ready yet.
        EXPECT_EQ(gmOverTexturesReady() + gmClearDemoTexturesReady(), 0);
        drawFrame();
        EXPECT_EQ(gmOverTexturesReady(), 1);
        EXPECT_EQ(gmClearDemoTexturesReady(), 1);
        // Four more objects for the two screens together, whichever language is set.
        EXPECT_EQ(d3d9LiveObjectCount(), live + 4);
        gmOverReleaseTextures();
        gmClearDemoReleaseTextures();
        EXPECT_EQ(gmOverFreeTextures() + gmClearDemoFreeTextures(), 0) << "the releases wait";
        drawFrame();
        EXPECT_EQ(gmOverFreeTextures(), 1);
        EXPECT_EQ(gmClearDemoFreeTextures(), 1);
        EXPECT_EQ(d3d9LiveObjectCount(), live);
    }
    gsLanguage = language;
    gmStageFiles = {};
    kyHeapFree(data);
}

TEST_F(ActScreens, CockpitAnimationsHoldThePartsTheScreensRead) {
    // The highest part each screen reads of a member (the HUD's members as
    // its element tables give them).
    struct Case {
        int member;
        int highest;
    };
    const Case cases[] = {
        {0, 46}, {2, 6}, {10, 0}, {16, 1}, {18, 3}, {28, 3}, {30, 104}, {32, 21}, {42, 21},
    };
    const DkBytes cockpit = dkWriteCockpitArchive();
    void* data = loaded(cockpit);
    ASSERT_GE(kyArcRelocateInBlock(data, cockpit.size()), 0);
    for (const Case& c : cases) {
        const auto* kya = static_cast<const uint8_t*>(member(data, c.member));
        ASSERT_NE(kya, nullptr);
        EXPECT_EQ(std::memcmp(kya + 1, "KYA", 3), 0);
        // The part count is the 32-bit value at byte 12 of the animation. It is copied out with
        // memcpy because the byte pointer promises no alignment.
        uint32_t parts = 0;
        std::memcpy(&parts, kya + 12, sizeof parts);
        // Parts are numbered from 0, so the count must exceed the highest one read: member 2, read
        // up to part 6, needs at least 7 parts.
        EXPECT_GT(static_cast<int>(parts), c.highest) << "member " << c.member;
        EXPECT_EQ(static_cast<int>(parts), dkCockpitPartCount(c.member));
        // An animation's textures are in the member right after it, so 0 goes with 1 and 30 with
        // 31.
        const auto* tex = static_cast<const uint8_t*>(member(data, c.member + 1));
        EXPECT_EQ(std::memcmp(tex + 1, "KYB", 3), 0);
    }
    // The first index past the last member gives null.
    EXPECT_EQ(member(data, DK_COCKPIT_MEMBERS), nullptr);
    kyHeapFree(data);
}

TEST_F(ActScreens, WithoutACockpitTheScreensReportItOnce) {
    // With no cockpit both screens ask in vain, yet the log holds a single line for the two of
    // them.
    gmStageFiles = {};
    testing::internal::CaptureStderr();
    gmOverLoadTextures();
    gmClearDemoLoadTextures();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "G_COM/CPIT/CPIT_MAIN.KYB is not loaded; its screens go on without pictures\n");
    // With nothing to load or free, the four polls answer 1 at once, without a drawFrame, so a
    // screen waiting on them can go on.
    EXPECT_EQ(gmOverTexturesReady(), 1);
    EXPECT_EQ(gmClearDemoTexturesReady(), 1);
    EXPECT_EQ(gmOverFreeTextures(), 1);
    EXPECT_EQ(gmClearDemoFreeTextures(), 1);
}

}  // namespace
