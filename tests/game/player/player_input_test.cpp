// The player's input: the pad read into the button words in both control
// modes, the button mapping, the lock and the player number, and the
// held-direction and stick tests.
#include <gtest/gtest.h>

#include <vector>

#include "game/include/gm_obj_sys.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "library/morwell/source/library/ky_pad.h"

namespace {

// Feeds hand-written pad states to gmPlyReadInput and checks the words it leaves in a bare player
// work, without an object manager or a frame loop. The pad comes from kyPad at the index
// gsCurrentPad, and gsGameStatus.statusFlag chooses between directions and triggers. Each read
// compares the new held word with the one left by the read before, so the order of reads decides
// what counts as pressed or released. The lock timer runs down by gmObjSys.frameStep, which is why
// the setup has to fill it in.
class PlayerInput : public ::testing::Test {
protected:
    void SetUp() override {
        gsGameStatus = GS_GAME_STATUS{};
        gmObjSys.frameStep = 4096;
        for (KY_PAD& pad : kyPad)
            pad = KY_PAD{};
        gsCurrentPad = 0;
        p_ = GM_PLY_WORK{};
        // Maps every button to itself: entries 0 to 3 are the directions 0x1 to 0x8, entries 4 to
        // 7 the buttons 0x1000 to 0x8000.
        for (int i = 0; i < GM_PLY_KEY_MAP; ++i)
            p_.keyMap[i] = static_cast<uint16_t>(i < 4 ? 1u << i : 0x1000u << (i - 4));
    }
    void TearDown() override {
        gsGameStatus = GS_GAME_STATUS{};
        for (KY_PAD& pad : kyPad)
            pad = KY_PAD{};
        gsCurrentPad = -1;
    }
    GM_OBJ_WORK* obj() { return &p_.obj; }
    GM_PLY_WORK p_{};
};

// With this bit set, the pad's directions and the stick steer; without it the triggers do.
constexpr uint32_t kRemapped = GS_STATUS_MENU_START;

// One frame of input: the mode, the pad, last frame's held word; what the
// player's words read after it.
struct InputCase {
    const char* what;
    uint32_t status;
    uint16_t padHeld, stickDirs;
    int16_t leftX;
    uint16_t leftTrigger, rightTrigger;
    uint16_t heldBefore;
    uint16_t held;
    // What analogX[0] and analogX[1] must hold after the read.
    int32_t raw, stick;
};

TEST_F(PlayerInput, OneFrameOfThePadInEitherMode) {
    // When both directions are down, the one held on the last frame stays; with neither held
    // before, both bits remain and the stick reads right. A stick direction with x up to 4096
    // counts as a full 32767, beyond that x is taken as it is. A trigger scales 255 to 32767, so 8
    // gives 1028, just above the 1024 that the mapping needs for a direction.
    const InputCase cases[] = {
        {"both directions, right held first", kRemapped, 0xC, 0, 0, 0, 0, 0x8, 0x8, 0, 32767},
        {"both directions, left held first", kRemapped, 0xC, 0, 0, 0, 0, 0x4, 0x4, 0, -32767},
        {"both directions pressed at once", kRemapped, 0xC, 0, 0, 0, 0, 0, 0xC, 0, 32767},
        {"stick directions before the pad's", kRemapped, 0x4, 0x8, 0, 0, 0, 0, 0x8, 0, 32767},
        {"stick x beyond its dead zone", kRemapped, 0, 0x8, 5000, 0, 0, 0, 0x8, 0, 5000},
        {"stick x inside the dead zone", kRemapped, 0, 0x8, 4096, 0, 0, 0, 0x8, 0, 32767},
        {"up, down and the buttons", kRemapped, 0xF003, 0, 0, 0, 0, 0, 0xF003, 0, 0},
        {"triggers at 7 count nothing", 0, 0, 0, 0, 7, 7, 0, 0, 0, 0},
        {"one trigger at 8 counts", 0, 0, 0, 0, 0, 8, 0, 0x8, 1028, 1028},
        {"a full left trigger", 0, 0, 0, 0, 255, 0, 0, 0x4, -32767, -32767},
        {"both triggers full", 0, 0, 0, 0, 255, 255, 0, 0, 0, 0},
        {"trigger mode ignores the pad's directions", 0, 0x100F, 0x8, 9000, 0, 0, 0, 0x1000, 0, 0},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.what);
        gsGameStatus.statusFlag = c.status;
        kyPad[0].held = c.padHeld;
        kyPad[0].stickHeld = c.stickDirs;
        kyPad[0].leftX = c.leftX;
        kyPad[0].leftTrigger = c.leftTrigger;
        kyPad[0].rightTrigger = c.rightTrigger;
        p_.keyHeld = c.heldBefore;
        gmPlyReadInput(obj());
        EXPECT_EQ(c.held, p_.keyHeld);
        // The complement is computed as an int, so the result is cut back to 16 bits. With right
        // held before and still held, 0x8 & ~0x8 leaves nothing pressed.
        EXPECT_EQ(static_cast<uint16_t>(c.held & ~c.heldBefore), p_.keyPressed);
        EXPECT_EQ(static_cast<uint16_t>(c.heldBefore & ~c.held), p_.keyReleased);
        EXPECT_EQ(c.raw, p_.analogX[0]);
        EXPECT_EQ(c.stick, p_.analogX[1]);
    }
}

TEST_F(PlayerInput, TheMappingThresholdsAndTheKeyMap) {
    // The threshold itself does not count on either side: 1024 is still neutral and 1025 is right.
    EXPECT_EQ(0u, gmPlyMapButtons(1024, 0, obj()));
    EXPECT_EQ(0x8u, gmPlyMapButtons(1025, 0, obj()));
    EXPECT_EQ(0u, gmPlyMapButtons(-1024, 0, obj()));
    EXPECT_EQ(0x4u, gmPlyMapButtons(-1025, 0, obj()));
    // Of the bits the pad gives only 0x8000 passes unmapped.
    p_.keyMap[7] = 0;
    EXPECT_EQ(0x8000u, gmPlyMapButtons(0, 0x8000, obj()));
    gsGameStatus.statusFlag = kRemapped;
    p_.keyMap[3] = GM_PLY_KEY_LEFT;
    p_.keyMap[4] = GM_PLY_KEY_SECOND_A;
    EXPECT_EQ(uint32_t{GM_PLY_KEY_LEFT | GM_PLY_KEY_SECOND_A},
              gmPlyMapButtons(0, KY_PAD_RIGHT | KY_PAD_A, obj()));
}

TEST_F(PlayerInput, AButtonHeldThroughTheLockIsPressedAfterIt) {
    kyPad[0].held = KY_PAD_A;
    gmPlyReadInput(obj());
    EXPECT_EQ(GM_PLY_KEY_JUMP_A, p_.keyPressed);
    // Two reads are locked and see nothing held. The third finds the button down after an empty
    // word and reports a press; by the fourth it is already held, so no press follows.
    p_.inputLockTimer = 2 * 4096;
    std::vector<uint16_t> pressed;
    for (int i = 0; i < 4; ++i) {
        gmPlyReadInput(obj());
        pressed.push_back(p_.keyPressed);
        EXPECT_EQ(i < 2 ? 0 : GM_PLY_KEY_JUMP_A, p_.keyHeld) << i;
    }
    EXPECT_EQ((std::vector<uint16_t>{0, 0, GM_PLY_KEY_JUMP_A, 0}), pressed);
    EXPECT_EQ(0, p_.inputLockTimer);

    // Scripted control reads nothing and keeps the stick.
    p_.analogX[1] = 777;
    p_.plyFlags |= GM_PLY_FLAG_SCRIPTED;
    gmPlyReadInput(obj());
    EXPECT_EQ(0, p_.keyHeld);
    EXPECT_EQ(777, p_.analogX[1]);
}

TEST_F(PlayerInput, OnlyPlayerZeroAndAValidPadAreRead) {
    kyPad[0].held = KY_PAD_A | KY_PAD_RIGHT;
    kyPad[0].rightTrigger = 200;
    p_.playerNo = 1;
    p_.keyHeld = 0x2;
    // For another player the read leaves the words as they were, so 0x2 stays held. Player zero
    // without a valid pad is read as an empty pad instead, and the same 0x2 is released.
    gmPlyReadInput(obj());
    EXPECT_EQ(0x2, p_.keyHeld);
    EXPECT_EQ(0, p_.keyPressed);
    EXPECT_EQ(0, p_.analogX[0]);

    p_.playerNo = 0;
    gsCurrentPad = -1;
    gmPlyReadInput(obj());
    EXPECT_EQ(0, p_.keyHeld);
    EXPECT_EQ(0x2, p_.keyReleased);
}

TEST_F(PlayerInput, HeldDirectionsAndTheSteeringStick) {
    struct Case {
        const char* what;
        uint32_t status, plyFlags;
        uint16_t held;
        int32_t raw, stick;
        int right, left;
        int32_t steer;
    };
    // In the remapped mode the steering value is twice the part beyond 0x4000: 0x5000 gives 0x2000
    // and 32767 gives 32766. In the trigger mode the raw value is returned unchanged. In the cart
    // the raw value decides the held direction, so -1 means left although the stick says 1.
    const Case cases[] = {
        {"remapped: the held word only", kRemapped, 0, 0, 9000, 9000, 0, 0, 0},
        {"remapped: right held, stick past the zone", kRemapped, 0, 0x8, 0, 0x5000, 1, 0, 0x2000},
        {"remapped: left held, stick past the zone", kRemapped, 0, 0x4, 0, -0x5000, 0, 1, -0x2000},
        {"remapped: stick at the zone", kRemapped, 0, 0x8, 0, 0x4000, 1, 0, 0},
        {"remapped: the full stick", kRemapped, 0, 0x8, 0, 32767, 1, 0, 32766},
        {"trigger: the stick counts", 0, 0, 0, -3, 5, 1, 0, -3},
        {"trigger: the held word counts", 0, 0, 0x4, 12, -1, 0, 1, 12},
        {"cart: the raw value counts", kRemapped, GM_PLY_FLAG_IN_CART, 0, -1, 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gsGameStatus.statusFlag = c.status;
        p_.plyFlags = c.plyFlags;
        p_.keyHeld = c.held;
        p_.analogX[0] = c.raw;
        p_.analogX[1] = c.stick;
        EXPECT_EQ(c.right, gmPlyIsRightHeld(obj()));
        EXPECT_EQ(c.left, gmPlyIsLeftHeld(obj()));
        EXPECT_EQ(c.steer, gmPlyGetStickX(obj()));
    }
}

}  // namespace
