// The name-entry keyboard: the keys' effects on the name and the insertion
// point as tables, the grid's moves, and the task driven by the pad (the
// fresh-press rules, the name field, cancel with and without a change and the
// confirmation window, accept and the end), without archives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/online/dm_username.h"
#include "game/system/core/gs_sound.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_heap.h"
#include "tests/game/cue_notes.h"
#include "tests/game/screen_fixture.h"
#include "tools/datakit/dk_option.h"

namespace {

// Overwrites just the leading entries and adds no terminator, so the record must start zeroed, as
// `DM_USERNAME_WORK w{}` leaves it; otherwise old codes would follow the new name.
void setName(DM_USERNAME_WORK* w, const std::vector<int>& name) {
    for (size_t i = 0; i < name.size(); ++i)
        w->name[i] = static_cast<uint8_t>(name[i]);
}

// A name ends at its first zero or, when full, at DM_USERNAME_LENGTH with no zero after it. Both
// conditions are needed to read a name of ten codes.
std::vector<int> codes(const DM_USERNAME_WORK& w) {
    std::vector<int> out;
    for (int i = 0; i < DM_USERNAME_LENGTH && w.name[i] != 0; ++i)
        out.push_back(w.name[i]);
    return out;
}

// A key press on a bare work record: the cursor to (row, col), then the key.
void typeAt(DM_USERNAME_WORK* w, int row, int col) {
    // The work record holds the cursor as floats even on whole cells, which is why the checks
    // below cast back to int.
    w->row = float(row);
    w->col = float(col);
    dmUserNameApplyKey(w);
}

// One row of the key table: the name and insertion point before, the keys pressed, and both after.
// The insertion point is an index into the name, 0 being before the first character.
struct Typing {
    const char* what;
    std::vector<int> start;
    int startPos;
    std::vector<std::pair<int, int>> keys;  // (row, col) in order
    std::vector<int> name;
    int textPos;
};

// The insertion point stops at 9, the last index. After ten keys it stands on the tenth character,
// so an eleventh key replaces it (10 becomes 12) and delete there removes that character without
// moving the point. Elsewhere delete takes the character before the point: {1, 2, 3} at 2 gives
// {1, 3} at 1. The case keys shift letter codes by 26, 11 to 37, while symbol 63 stays the same.
TEST(UserNameKeys, KeysChangeTheNameAndTheInsertionPoint) {
    const Typing cases[] = {
        {"three keys", {}, 0, {{0, 0}, {1, 0}, {3, 6}}, {1, 11, 63}, 3},
        {"eleven characters: the last replaces the tenth",
         {},
         0,
         {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {0, 8}, {0, 9}, {1, 1}},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 12},
         9},
        {"insert in the middle moves the rest right", {1, 2, 3}, 1, {{0, 9}}, {1, 10, 2, 3}, 2},
        {"insert into a full name drops the tenth",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         0,
         {{0, 4}},
         {5, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         1},
        {"delete at 0 with text after does nothing", {1, 2, 3}, 0, {{5, 0}}, {1, 2, 3}, 0},
        {"delete at the end", {1, 2, 3}, 3, {{5, 1}}, {1, 2}, 2},
        {"delete in the middle", {1, 2, 3}, 2, {{5, 0}}, {1, 3}, 1},
        {"delete at 9 on a character",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         9,
         {{5, 0}},
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         9},
        {"case, then a letter in lower case, a symbol unchanged",
         {},
         0,
         {{5, 2}, {1, 0}, {3, 6}, {5, 3}, {1, 0}},
         {37, 63, 11},
         3},
        {"space", {1}, 1, {{5, 4}}, {1, DM_USERNAME_SPACE}, 2},
    };
    for (const Typing& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh record for each case matters, since the case switch is kept in it: a zeroed one
        // starts in upper case, where (1, 0) types 11.
        DM_USERNAME_WORK w{};
        setName(&w, c.start);
        w.textPos = c.startPos;
        for (const auto& [row, col] : c.keys)
            typeAt(&w, row, col);
        EXPECT_EQ(codes(w), c.name);
        EXPECT_EQ(w.textPos, c.textPos);
    }
}

// An empty name and one made up of code 76 alone are refused; a single other code, as in {76, 5},
// is enough to accept. The key pressed is OK, reached here at (5, 8).
TEST(UserNameKeys, OkAcceptsOnlyANameWithMoreThanSpaces) {
    const struct {
        std::vector<int> name;
        bool accepted;
    } cases[] = {{{}, false}, {{76, 76}, false}, {{76, 5}, true}, {{3}, true}};
    for (const auto& c : cases) {
        DM_USERNAME_WORK w{};
        setName(&w, c.name);
        typeAt(&w, 5, 8);
        EXPECT_EQ((w.flags & DM_USERNAME_ACCEPTED) != 0, c.accepted) << c.name.size();
    }
}

// Row 4 ends at column 8, so right wraps from there to 0, and down from (3, 9) skips to (5, 9),
// with up skipping back. Row 5 has keys wider than one column: a sideways move goes to the first
// column of the neighbouring key, so left from 8 lands on 4 and right from 5 lands on 7. Vertical
// moves keep the column.
TEST(UserNameKeys, GridMoves) {
    const struct {
        int row, col;
        uint32_t dir;
        int toRow, toCol;
    } cases[] = {
        {0, 9, DM_USERNAME_RIGHT, 0, 0}, {0, 0, DM_USERNAME_LEFT, 0, 9},
        {4, 8, DM_USERNAME_RIGHT, 4, 0}, {4, 0, DM_USERNAME_LEFT, 4, 8},
        {5, 7, DM_USERNAME_RIGHT, 5, 0}, {5, 9, DM_USERNAME_RIGHT, 5, 0},
        {5, 1, DM_USERNAME_RIGHT, 5, 2}, {5, 3, DM_USERNAME_RIGHT, 5, 4},
        {5, 5, DM_USERNAME_RIGHT, 5, 7}, {5, 0, DM_USERNAME_LEFT, 5, 7},
        {5, 2, DM_USERNAME_LEFT, 5, 0},  {5, 4, DM_USERNAME_LEFT, 5, 2},
        {5, 8, DM_USERNAME_LEFT, 5, 4},  {3, 9, DM_USERNAME_DOWN, 5, 9},
        {5, 9, DM_USERNAME_UP, 3, 9},    {3, 6, DM_USERNAME_DOWN, 4, 6},
        {2, 3, DM_USERNAME_DOWN, 3, 3},  {4, 3, DM_USERNAME_DOWN, 5, 3},
    };
    for (const auto& c : cases) {
        DM_USERNAME_WORK w{};
        w.row = float(c.row);
        w.col = float(c.col);
        dmUserNameMove(&w, c.dir);
        EXPECT_EQ(int(w.row), c.toRow) << c.row << "," << c.col << " dir " << c.dir;
        EXPECT_EQ(int(w.col), c.toCol) << c.row << "," << c.col << " dir " << c.dir;
        // The key number follows the cursor as row * 10 + column, so left from (5, 8) to (5, 4)
        // leaves 54.
        EXPECT_EQ(w.key, c.toRow * 10 + c.toCol);
    }
}

// Rows above the last use a regular grid, 64 across and 51 down: (2, 3) lands at 387, 337 with
// scale 1. Row 5 has places of its own, and its cursor is stretched to suit the wide keys.
TEST(UserNameKeys, CursorPlaces) {
    float x, y, s;
    dmUserNameCursorPlace(2, 3, &x, &y, &s);
    EXPECT_EQ(x, 3 * 64 + 195);
    EXPECT_EQ(y, 2 * 51 + 235);
    EXPECT_EQ(s, 1.0f);
    dmUserNameCursorPlace(5, 4, &x, &y, &s);
    EXPECT_EQ(x, 483);
    EXPECT_EQ(y, 500);
    EXPECT_EQ(s, 4.6f);
    dmUserNameCursorPlace(5, 9, &x, &y, &s);
    EXPECT_EQ(x, 708);
    EXPECT_EQ(s, 7.4f);
}

// Runs the keyboard as a task, frame by frame, and records the sound cues it plays. In the tests
// pressFrame gives a fresh press and repeatFrame the repeat of a held button; the two differ at
// the edges, where a repeat stops and a fresh press goes on.
class UserName : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        cueCapture.attach();
    }
    // Some tests end with the keyboard still open and others after it has gone, so the kill must
    // serve both. The frame after it runs while the cue capture is attached and the base fixture
    // still stands.
    void TearDown() override {
        dmUserNameKill();
        frame();
        cueCapture.detach();
        ScreenTest::TearDown();
    }
    // Creates the keyboard and runs it open (the node step and 12 frames).
    DM_USERNAME_WORK* open() {
        DM_USERNAME_WORK* w = dmUserNameCreate();
        EXPECT_NE(w, nullptr);
        for (int i = 0; i < 12; ++i)
            frame();
        EXPECT_TRUE(w->showFlags & DM_USERNAME_SHOWN);
        // Drops whatever cues came before this point, so that a test's cue list starts with its
        // own first press.
        notes.cues.clear();
        return w;
    }
    DefaultCueNotes cueCapture;
    // Refers into cueCapture and so must be declared after it, as members are initialised in
    // declaration order.
    CueNotes& notes = cueCapture.notes;
};

constexpr uint16_t kUp = 0x1, kDown = 0x2, kLeft = 0x4, kRight = 0x8, kDecide = 0x1000,
                   kCancel = 0x2000;

TEST_F(UserName, TheDefaultNameAndAnOpeningOf12Frames) {
    DM_USERNAME_WORK* w = dmUserNameCreate();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(codes(*w), (std::vector<int>{17, 57, 41, 55, 56}));
    EXPECT_EQ(w->textPos, 5);
    // The backup matches over the whole array, unused entries included, before any key is pressed.
    EXPECT_EQ(0, std::memcmp(w->name, w->nameBackup, sizeof w->name));
    // The scale grows by a twelfth a frame, so after eleven frames it is 11/12 and the shown flag
    // is still clear; the twelfth frame sets it.
    for (int i = 0; i < 11; ++i)
        frame();
    EXPECT_FALSE(w->showFlags & DM_USERNAME_SHOWN);
    EXPECT_FLOAT_EQ(w->scale, 11.0f / 12.0f);
    frame();
    EXPECT_EQ(w->showFlags & 0x5u, 0x5u);
    EXPECT_EQ(dmUserNameResult(), 0);
}

TEST_F(UserName, HoldingRightStopsAtColumn9AndAFreshPressWraps) {
    DM_USERNAME_WORK* w = open();
    // Starting at column 0, nine of the twelve repeats move and the last three do nothing at the
    // edge. With the wrap to 0 that makes ten moves, hence the ten cues below.
    for (int i = 0; i < 12; ++i)
        repeatFrame(kRight);
    EXPECT_EQ(int(w->col), 9);
    pressFrame(kRight);
    EXPECT_EQ(int(w->col), 0);
    EXPECT_EQ(notes.cues.size(), 10u) << "one Cursol a move";
}

// Row 5 cannot be entered from column 6, so down from (4, 6) leads to the name field instead. The
// field remembers where it was entered from: up goes back to row 4 here, whereas the next test
// enters from row 0 and returns there with down.
TEST_F(UserName, ColumnSixNeverReachesRowFiveAndTheFieldReturnsToRowFour) {
    DM_USERNAME_WORK* w = open();
    for (int i = 0; i < 6; ++i)
        pressFrame(kRight);
    for (int i = 0; i < 4; ++i)
        pressFrame(kDown);
    ASSERT_EQ(int(w->row), 4);
    ASSERT_EQ(int(w->col), 6);
    repeatFrame(kDown);
    EXPECT_EQ(w->fieldMode, 0) << "from row 4 in column 6 only a fresh press leaves";
    pressFrame(kDown);
    EXPECT_EQ(w->fieldMode, 1);
    EXPECT_FALSE(w->showFlags & DM_USERNAME_CURSOR_SHOWN);
    pressFrame(kUp);
    EXPECT_EQ(w->fieldMode, 0);
    EXPECT_EQ(int(w->row), 4);
}

TEST_F(UserName, TheFieldMovesTheInsertionPointAndTheMarkBlinks) {
    DM_USERNAME_WORK* w = open();
    pressFrame(kUp);  // row 0 -> the field
    ASSERT_EQ(w->fieldMode, 1);
    repeatFrame(kRight);
    EXPECT_EQ(w->textPos, 5) << "at the end only a fresh press moves on";
    // Five repeats bring the insertion point from 5 to 0 and the other two leave it there, without
    // wrapping.
    for (int i = 0; i < 7; ++i)
        repeatFrame(kLeft);
    EXPECT_EQ(w->textPos, 0);
    // The mark's alpha drops by 10 a frame while it fades. The check compares two neighbouring
    // frames in that fading part, so changing the number of frames run before it may upset it.
    const int alpha = w->caretColour[3];
    frame();
    EXPECT_EQ(w->caretColour[3], alpha - 10);
    pressFrame(kDown);
    EXPECT_EQ(int(w->row), 0);
    EXPECT_EQ(w->fieldMode, 0);
}

TEST_F(UserName, CancelWithoutAChangeLeavesAtOnce) {
    DM_USERNAME_WORK* w = open();
    pressFrame(kCancel);
    EXPECT_EQ(notes.cues, (std::vector<std::string>{"Cancel"}));
    EXPECT_EQ(dmUserNameIsWindowOpen(), 0);
    // The loop ends as soon as the task is gone; its limit keeps a keyboard that never closes from
    // hanging the test, and the check after it then fails. The result turns to -1 once the task
    // has ended.
    for (int i = 0; i < 13 && usernameTaskCell != nullptr; ++i)
        frame();
    EXPECT_EQ(usernameTaskCell, nullptr);
    EXPECT_EQ(dmUserNameResult(), -1);
    (void)w;
}

// The window opens on choice 1, which stays, so deciding at once closes the window alone. Leaving
// takes a move left to the other choice first. The 14 frames after each step let the window finish
// opening or closing before the next press.
TEST_F(UserName, CancelWithAChangedCodeAsksAndTheDefaultAnswerStays) {
    DM_USERNAME_WORK* w = open();
    pressFrame(kDecide);  // types key 0 at the end
    ASSERT_EQ(codes(*w).size(), 6u);
    pressFrame(kCancel);
    EXPECT_EQ(dmUserNameIsWindowOpen(), 1);
    for (int i = 0; i < 14; ++i)
        frame();
    EXPECT_TRUE(w->showFlags & DM_USERNAME_WINDOW_SHOWN);
    EXPECT_EQ(w->windowChoice, 1);
    pressFrame(kDecide);
    for (int i = 0; i < 14; ++i)
        frame();
    EXPECT_EQ(dmUserNameIsWindowOpen(), 0);
    EXPECT_NE(usernameTaskCell, nullptr) << "the keyboard stays";
    EXPECT_EQ(w->fieldMode, 0);
    // The first "Ok" is the typed key and the last is the window's answer; the cancel press gives
    // both "Cancel" and "Window".
    EXPECT_EQ(notes.cues, (std::vector<std::string>{"Ok", "Cancel", "Window", "Ok"}));
    // Leave this time: left, decide.
    pressFrame(kCancel);
    for (int i = 0; i < 14; ++i)
        frame();
    pressFrame(kLeft);
    pressFrame(kDecide);
    for (int i = 0; i < 14 && usernameTaskCell != nullptr; ++i)
        frame();
    EXPECT_EQ(usernameTaskCell, nullptr);
    EXPECT_EQ(dmUserNameResult(), -1);
}

TEST_F(UserName, OkAcceptsAfter32FramesAndCloses) {
    DM_USERNAME_WORK* w = open();
    // To OK: from row 0 column 0 left wraps to 9, down goes 1, 2, 3 and on to 5.
    pressFrame(kLeft);
    for (int i = 0; i < 4; ++i)
        pressFrame(kDown);
    ASSERT_EQ(int(w->row), 5);
    ASSERT_EQ(int(w->col), 9);
    pressFrame(kDecide);
    EXPECT_TRUE(w->flags & DM_USERNAME_ACCEPTED);
    // The answer is stored at once, but dmUserNameResult reports it only after the task has ended,
    // so a caller polling it sees 0 until then.
    EXPECT_EQ(usernameResult, 1);
    EXPECT_EQ(dmUserNameResult(), 0) << "0 while the task lives";
    // The limit of 60 leaves room for the 32 frames after accepting and for a close, which the
    // other tests see finished within 14.
    for (int i = 0; i < 60 && usernameTaskCell != nullptr; ++i)
        frame();
    EXPECT_EQ(dmUserNameResult(), 1);
}

// With the sample archives the keyboard makes its parts, and gives every node
// back to the 2D pools when it closes; the textures are built and released
// through its four routines.
TEST_F(UserName, TheSampleArchivesGiveThePartsAndTheCloseReturnsThem) {
    const int nodesBefore = kyAnim2DGetNodePool()->used;
    GM_ACT_ARCHIVE files[2] = {};
    const int which[2] = {DK_OPTION_USER, DK_OPTION_USER_LANG + 1};
    // Holds the path strings for the whole test, because files[i].name points into them.
    std::string names[2];
    for (int i = 0; i < 2; ++i) {
        const DkBytes bytes = dkWriteOptionArchive(which[i]);
        names[i] = dkOptionArchivePath(which[i]);
        files[i].name = names[i].c_str();
        files[i].data = kyHeapAlloc(bytes.size(), 0);
        std::memcpy(files[i].data, bytes.data(), bytes.size());
        files[i].size = static_cast<uint32_t>(bytes.size());
    }
    // The textures are built before the keyboard is created and flushed after it has closed, so
    // its parts never outlive them.
    dmUserNameBuildTextures(files);
    for (int i = 0; i < 100 && !dmUserNameIsBuildDone(); ++i)
        frame();
    ASSERT_EQ(dmUserNameIsBuildDone(), 1);
    DM_USERNAME_WORK* w = open();
    EXPECT_NE(w->box, nullptr);
    for (KY_ANIM2D_NODE* key : w->keys)
        EXPECT_NE(key, nullptr);
    EXPECT_NE(w->glyphs[9], nullptr);
    EXPECT_NE(w->cursor[2], nullptr);
    EXPECT_NE(w->windowChoices[1], nullptr);
    EXPECT_GT(kyAnim2DGetNodePool()->used, nodesBefore);
    pressFrame(kCancel);
    for (int i = 0; i < 14 && usernameTaskCell != nullptr; ++i)
        frame();
    ASSERT_EQ(usernameTaskCell, nullptr);
    // Compared before the flush, so closing the keyboard must by itself return the nodes it took.
    EXPECT_EQ(kyAnim2DGetNodePool()->used, nodesBefore);
    dmUserNameFlushTextures();
    for (int i = 0; i < 100 && !dmUserNameIsFlushDone(); ++i)
        frame();
    EXPECT_EQ(dmUserNameIsFlushDone(), 1);
    // The test owns the archive data and frees it last, once the flush has reported done.
    for (GM_ACT_ARCHIVE& f : files)
        kyHeapFree(f.data);
}

}  // namespace
