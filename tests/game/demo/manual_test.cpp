// The manual viewer on the sample manual archives: the page turns at the
// ends, held and fresh, the page number's digits, the instances a device does
// not advance, cancel and a lost pad; the tables' entries the text names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/demo/dm_manual.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/ur_fade.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_config.h"
#include "library/morwell/source/library/ky_heap.h"
#include "tests/game/cue_notes.h"
#include "tests/game/screen_fixture.h"
#include "tools/datakit/dk_option.h"

namespace {

// Each pair is an index into dmManualAnimIds and the id expected there. Entries 16 and 17, and 114
// and 115, hold each other's numbers, so a table filled in plain counting order would fail here.
TEST(ManualTables, TheEntriesTheTextNames) {
    const struct {
        int index, id;
    } ids[] = {{0, 3},     {4, 1},     {5, 5},     {16, 17},   {17, 16},   {114, 115},
               {115, 114}, {116, 116}, {117, 128}, {120, 131}, {121, 117}, {131, 127},
               {132, 0},   {186, 54},  {187, 60},  {188, 55},  {192, 59}};
    for (const auto& c : ids)
        EXPECT_EQ(dmManualAnimIds[c.index], c.id) << c.index;
    EXPECT_EQ(dmManualPages[0].firstManual, 117);
    EXPECT_EQ(dmManualPages[0].lastLang, 187);
    EXPECT_EQ(dmManualPages[9].lastManual, 90);
    EXPECT_EQ(dmManualPages[13].lastLang, 182);
}

class Manual : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        cueCapture.attach();
        // The viewer reads the configuration through kyConfig, so pointing it at the fixture's own
        // copy lets a test change config.input without altering kyConfigBuiltIn.
        config = kyConfigBuiltIn;
        kyConfig = &config;
        const int which[2] = {DK_OPTION_MANUAL, DK_OPTION_MANUAL_LANG + 1};
        for (int i = 0; i < 2; ++i) {
            const DkBytes bytes = dkWriteOptionArchive(which[i]);
            // files[i].name keeps only a pointer to the characters, so the string lives in the
            // fixture and not in this loop.
            names[i] = dkOptionArchivePath(which[i]);
            files[i].name = names[i].c_str();
            // bytes dies at the end of each pass, so the archive is copied into a heap block,
            // which TearDown frees.
            files[i].data = kyHeapAlloc(bytes.size(), 0);
            std::memcpy(files[i].data, bytes.data(), bytes.size());
            files[i].size = static_cast<uint32_t>(bytes.size());
        }
        dmManualSetData(files);
        // The build is spread over frames. The limit of 100 turns a build that never finishes into
        // a failed assertion instead of an endless loop.
        for (int i = 0; i < 100 && !dmManualIsBuilt(); ++i)
            frame();
        ASSERT_EQ(dmManualIsBuilt(), 1);
        // Counted after the build and before a viewer exists, so TearDown can tell whether the
        // viewer returned each node it took.
        nodesBefore = kyAnim2DGetNodePool()->used;
    }
    // The order matters: the viewer is killed and given a frame to end before the nodes are
    // compared, then the release is waited for, and the archives' blocks are freed after that.
    void TearDown() override {
        dmManualKill();
        frame();
        EXPECT_EQ(kyAnim2DGetNodePool()->used, nodesBefore) << "every instance went back";
        urFadeEnd();
        frame();
        dmManualRelease();
        for (int i = 0; i < 100 && !dmManualIsReleased(); ++i)
            frame();
        EXPECT_EQ(dmManualIsReleased(), 1);
        for (GM_ACT_ARCHIVE& f : files)
            kyHeapFree(f.data);
        // config is a member of this fixture, so the global pointer must not outlive it.
        kyConfig = nullptr;
        cueCapture.detach();
        ScreenTest::TearDown();
    }
    // Starts the viewer and runs through its fade-in to the page step.
    DM_MANUAL_WORK* open() {
        // w->input stays null during the fade-in, which makes it the sign that the page step has
        // begun. The cues noted until then are dropped, so a test counts just those its own input
        // causes.
        dmManualStart();
        DM_MANUAL_WORK* w = dmManualGetWork();
        EXPECT_NE(w, nullptr);
        for (int i = 0; i < 60 && w->input == nullptr; ++i)
            frame();
        EXPECT_NE(w->input, nullptr) << "the fade-in never ended";
        notes.cues.clear();
        return w;
    }
    DefaultCueNotes cueCapture;
    CueNotes& notes = cueCapture.notes;
    KY_CONFIG config{};
    GM_ACT_ARCHIVE files[2] = {};
    std::string names[2];
    int nodesBefore = 0;
};

constexpr uint16_t kLeft = 0x4, kRight = 0x8, kCancel = 0x2000;

TEST_F(Manual, RightStopsAtPage13HeldOrFreshAndLeftAtPage0) {
    DM_MANUAL_WORK* w = open();
    repeatFrame(kLeft);
    pressFrame(kLeft);
    EXPECT_EQ(w->page, 0);
    EXPECT_TRUE(notes.cues.empty()) << "no cue at the first page";
    // Twenty repeats are more than the 13 turns from page 0 to page 13. The remaining seven must
    // neither move the page nor add a cue.
    for (int i = 0; i < 20; ++i)
        repeatFrame(kRight);
    EXPECT_EQ(w->page, 13);
    EXPECT_EQ(notes.cues.size(), 13u);
    pressFrame(kRight);
    EXPECT_EQ(w->page, 13);
    EXPECT_EQ(notes.cues.size(), 13u) << "right on page 13 plays nothing";
}

TEST_F(Manual, ThePageNumbersDigits) {
    DM_MANUAL_WORK* w = open();
    // The expected values follow tens = page / 10 and units = (page + 1) % 10: page 13 gives 1 and
    // 4, page 9 gives 0 and 0.
    const struct {
        int page, tens, units;
    } cases[] = {{0, 0, 1}, {8, 0, 9}, {9, 0, 0}, {10, 1, 1}, {13, 1, 4}};
    for (const auto& c : cases) {
        // The page is set directly, without a turn, and one frame is enough for both digit
        // instances to take their new time.
        w->page = c.page;
        frame();
        EXPECT_EQ(w->frame[14]->time, float(c.tens)) << "page " << c.page;
        EXPECT_EQ(w->frame[15]->time, float(c.units)) << "page " << c.page;
    }
}

TEST_F(Manual, OnPage3TheDeviceKeepsTwoLanguageInstancesStill) {
    DM_MANUAL_WORK* w = open();
    // Page 3: manual instances 33-40 (bits 0-7), language 140-145 (bits 8-13).
    w->page = 3;
    config.input = 0;
    frame();
    EXPECT_EQ(w->pageInstances, 14);
    // Eight manual and six language instances make 14 bits, 0x3FFF. Language instance n has bit n
    // - 132, so 142 is bit 10 and 144 is bit 12.
    EXPECT_EQ(w->pageAdvanced, 0x3FFFu & ~(1u << 10 | 1u << 12)) << "142 and 144 stay";
    config.input = 1;
    frame();
    EXPECT_EQ(w->pageAdvanced, 0x3FFFu & ~(1u << 11 | 1u << 13)) << "143 and 145 stay";
}

TEST_F(Manual, CancelFadesOutWithItsCueAndEnds) {
    open();
    pressFrame(kCancel);
    EXPECT_EQ(notes.cues, (std::vector<std::string>{"Cancel"}));
    // The cue sounds in the frame of the press, but the viewer is done only after its fade-out,
    // hence the wait.
    for (int i = 0; i < 60 && !dmManualIsDone(); ++i)
        frame();
    EXPECT_EQ(dmManualIsDone(), 1);
}

TEST_F(Manual, ALostPadClosesTheViewerWithoutTheCancelCue) {
    open();
    gsCurrentPad = -1;
    for (int i = 0; i < 60 && !dmManualIsDone(); ++i)
        frame();
    EXPECT_EQ(dmManualIsDone(), 1);
    EXPECT_TRUE(notes.cues.empty());
    // The pad number is a global, so it is put back for whatever runs next.
    gsCurrentPad = 0;
}

}  // namespace
