// The name menu in a harness task of its own over the sample archives: the
// wrap from entry 0 to entry 5, held and fresh; Back on an empty entry; a
// cancelled keyboard's return to the same entry; clearing entry 0 resets the
// save block and writes it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "game/include/gs_game_status.h"
#include "game/online/dm_namemenu.h"
#include "game/online/dm_username.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/qo_storage.h"
#include "library/morwell/source/library/ky_heap.h"
#include "tests/game/screen_fixture.h"
#include "tools/datakit/dk_option.h"

namespace {

// Pad bits as pressFrame and repeatFrame take them. The tests use kDecide to open the keyboard or
// accept a window, kCancel to leave the keyboard, and kBack to ask for an entry to be cleared.
constexpr uint16_t kUp = 0x1, kDown = 0x2, kLeft = 0x4, kDecide = 0x1000, kCancel = 0x2000,
                   kBack = 0x20;

// Loads three option archives, waits for their textures and hands them to the menu; open() then
// runs the menu's task up to the point where it takes input. The menu reaches the archives and the
// task through pointers to this fixture's members, so files, names and header must live as long as
// the task does.
class NameMenu : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The position in this list is also the slot in files, for the archive, its animation and
        // its textures alike, so the order may not change.
        const int which[3] = {DK_OPTION_NAMEMENU, DK_OPTION_NAMEMENU_LANG + 1, DK_OPTION_USER};
        for (int i = 0; i < 3; ++i) {
            const DkBytes bytes = dkWriteOptionArchive(which[i]);
            names[i] = dkOptionArchivePath(which[i]);
            GM_ACT_ARCHIVE& a = files.archives[i];
            // The archive keeps a pointer into names[i], so that string must stay untouched until
            // TearDown.
            a.name = names[i].c_str();
            a.data = kyHeapAlloc(bytes.size(), 0);
            std::memcpy(a.data, bytes.data(), bytes.size());
            a.size = static_cast<uint32_t>(bytes.size());
            files.animations[i] = gmActMember(&a, 0, GM_ACT_ANIMATION);
            gmActTexLoad(&files.textures[i], &a, 1);
        }
        // Textures become ready over several frames. The limit of 100 turns a load that never ends
        // into a failed assertion instead of a hang.
        for (int i = 0; i < 100 && !gmActTexAllReady(files.textures, 3); ++i)
            frame();
        ASSERT_EQ(gmActTexAllReady(files.textures, 3), 1);
        dmNameMenuHandOver = &files;
    }
    void TearDown() override {
        // The order matters: both tasks go first, a frame runs, the textures are released and
        // waited for, and the archive memory they were loaded from is freed last.
        dmUserNameKill();
        dmNameMenuKill();
        frame();
        gmActTexReleaseAll(files.textures, 3);
        for (int i = 0; i < 100 && !gmActTexFreeAll(files.textures, 3); ++i)
            frame();
        for (GM_ACT_ARCHIVE& a : files.archives)
            kyHeapFree(a.data);
        dmNameMenuHandOver = nullptr;
        ScreenTest::TearDown();
    }
    // The harness: the menu's task, its used entries, the start; then the intro.
    DM_NAMEMENU_WORK* open(uint32_t usedEntries) {
        header = gsTaskCreate("NAME_MENU", 10, dmNameMenuMain, nullptr, 0, 0x7FFF, 0x2000,
                              sizeof(DM_NAMEMENU_WORK));
        EXPECT_NE(header, nullptr);
        dmNameMenuTaskCell = &header;
        auto* w = static_cast<DM_NAMEMENU_WORK*>(gsTaskGetWork(header));
        // Bit n stands for entry n, so 0x1 means that entry 0 is used and the others are empty.
        w->usedEntries = usedEntries;
        dmNameMenuStart(w);
        // Two waits are needed: the intro flag is not yet up right after the start, so waiting for
        // it to be clear would succeed before the intro had begun.
        for (int i = 0; i < 40 && (w->flags & DM_NAMEMENU_INTRO) == 0; ++i)
            frame();
        for (int i = 0; i < 40 && (w->flags & DM_NAMEMENU_INTRO) != 0; ++i)
            frame();
        EXPECT_TRUE(w->flags & DM_NAMEMENU_SHOWN);
        EXPECT_NE(w->nodes[DM_NAMEMENU_NODE_ROW0], nullptr);
        return w;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    DM_NAMEMENU_FILES files{};
    std::string names[3];
    GS_TASK_HEADER* header = nullptr;
};

TEST_F(NameMenu, AFreshUpAtEntry0ShowsEntries3To5WithTheCursorOn5) {
    DM_NAMEMENU_WORK* w = open(0x1);
    repeatFrame(kUp);
    EXPECT_EQ(w->entry, 0) << "holding up at entry 0 does nothing";
    pressFrame(kUp);
    // The entry is page plus row: 3 + 2 = 5.
    EXPECT_EQ(w->page, 3);
    EXPECT_EQ(w->row, 2);
    EXPECT_EQ(w->entry, 5);
    frames(12);
    // The slide must land exactly on its target within the 12 frames. Page 3 at -480 makes 160
    // units an entry.
    EXPECT_EQ(w->listY, -480.0f);
    EXPECT_EQ(w->cursorY, 420.0f);
    pressFrame(kDown);
    EXPECT_EQ(w->entry, 0) << "a fresh down at entry 5 wraps";
}

TEST_F(NameMenu, BackOnAnEmptyEntryDoesNothing) {
    DM_NAMEMENU_WORK* w = open(0x1);
    pressFrame(kDown);  // entry 1, empty
    frames(8);
    pressFrame(kBack);
    frame();
    EXPECT_EQ(w->pendingWindows, 0u);
    EXPECT_EQ(dmNameMenuIsBusy(), 0);
}

TEST_F(NameMenu, ACancelledKeyboardReturnsToTheSameEntry) {
    DM_NAMEMENU_WORK* w = open(0x1);
    pressFrame(kDown);
    frames(8);
    ASSERT_EQ(w->entry, 1);
    pressFrame(kDecide);
    frames(112);
    // A fatal check, since the cancel below would otherwise go to the menu itself.
    ASSERT_TRUE(w->flags & DM_NAMEMENU_KEYBOARD) << "the keyboard started";
    ASSERT_NE(usernameTaskCell, nullptr);
    frames(14);           // the keyboard opens
    pressFrame(kCancel);  // no change: it closes at once
    frames(14);
    EXPECT_EQ(usernameTaskCell, nullptr);
    frames(34);
    EXPECT_EQ(dmNameMenuIsBusy(), 0) << "back in the menu";
    EXPECT_EQ(w->entry, 1);
    EXPECT_FALSE(w->flags & DM_NAMEMENU_END);
}

TEST_F(NameMenu, ClearingEntry0ResetsTheBlockAndWritesIt) {
    gsGameStatus.savePresent = 1;
    // Seven lives differ from the 3 expected after the reset, so the later check cannot pass on an
    // untouched block.
    gsSaveSetLives(&gsGameStatus.save.progress, 7);
    DM_NAMEMENU_WORK* w = open(0x1);
    pressFrame(kBack);
    frames(10);
    EXPECT_EQ(w->windowChoice, 1) << "no by default";
    // The window opens on choice 1, no; left moves to yes before decide accepts it.
    pressFrame(kLeft);
    pressFrame(kDecide);
    // The clearing message waits for the storage's worker, then 60 frames:
    // the frames wait on the clock, which a loaded machine's worker needs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((w->usedEntries & 1u) && std::chrono::steady_clock::now() < deadline) {
        frame();
        // The short sleep gives the storage's worker time to run between frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(w->usedEntries & 1u, 0u);
    EXPECT_EQ(gsGameStatus.save.progress, 3u);
    EXPECT_TRUE(std::filesystem::exists(savePath())) << "the block was written";
    EXPECT_EQ(gsGameStatus.savePresent, 1);
    frames(10);
    EXPECT_EQ(w->pendingWindows, 0u);
}

}  // namespace
