// The player's input: the active pad read once a frame into the player's
// button words and stick values, the button mapping of the two control modes,
// and the held-direction and stick tests everything else reads.
#include <cstdlib>

#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/player/gm_ply_local.h"
#include "game/stage/gm_play_hooks.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_pad.h"
#include "library/zu/zu_math.h"

namespace {

constexpr uint16_t kTriggerDeadZone = 7;
// A full trigger of 255 gives 32767.
constexpr double kTriggerUnit = 0.007782;
constexpr int32_t kAnalogThreshold = 1024;
constexpr int32_t kStickDeadZone = 4096;
constexpr int32_t kStickFull = 32767;
constexpr int32_t kSteerDeadZone = 0x4000;
constexpr int32_t kEndingPlayMode = 2;
// The pad bits passed on as they are; of what the pad gives only 0x8000.
constexpr uint32_t kPassedBits = 0x8FF0;
constexpr uint16_t kPadDirections = 0xF;
constexpr uint16_t kPadButtons = 0xF000;

// With the menu-start flag the directions come from the pad's own bits
// through the key map; without it left and right come from the triggers.
bool remappedMode() { return (gsGameStatus.statusFlag & GS_STATUS_MENU_START) != 0; }

const KY_PAD* activePad() {
    if (gsCurrentPad < 0 || gsCurrentPad >= KY_PAD_COUNT)
        return nullptr;
    return &kyPad[gsCurrentPad];
}

int32_t triggerSteps(uint16_t value) {
    return zuDoubleToInt(static_cast<double>(value) / kTriggerUnit);
}

int32_t analogValue(const KY_PAD* pad) {
    if (pad == nullptr)
        return 0;
    if (pad->leftTrigger <= kTriggerDeadZone && pad->rightTrigger <= kTriggerDeadZone)
        return 0;
    return triggerSteps(pad->rightTrigger) - triggerSteps(pad->leftTrigger);
}

uint32_t padBits(const KY_PAD* pad) {
    if (pad == nullptr)
        return 0;
    uint32_t bits = pad->stickHeld & kPadDirections;
    if (bits == 0)
        bits = pad->held & kPadDirections;
    return bits | (pad->held & kPadButtons);
}

int32_t stickValue(const GM_PLY_WORK* p, const KY_PAD* pad, int32_t analog) {
    if (!remappedMode())
        return analog;
    if (pad != nullptr && std::abs(int32_t{pad->leftX}) > kStickDeadZone)
        return pad->leftX;
    if (p->keyHeld & GM_PLY_KEY_RIGHT)
        return kStickFull;
    if (p->keyHeld & GM_PLY_KEY_LEFT)
        return -kStickFull;
    return 0;
}

bool heldBy(GM_OBJ_WORK* player, uint16_t key, int sign) {
    const GM_PLY_WORK* p = gmPlyWork(player);
    if (p->keyHeld & key)
        return true;
    if (p->plyFlags & GM_PLY_FLAG_IN_CART)
        return sign * p->analogX[0] > 0;
    if (remappedMode())
        return false;
    return sign * p->analogX[1] > 0;
}

}  // namespace

void gmPlyReadInput(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (p->inputLockTimer != 0 || (p->plyFlags & GM_PLY_FLAG_SCRIPTED)) {
        p->inputLockTimer = objTimerDown(p->inputLockTimer);
        p->keyHeld = p->keyPressed = p->keyReleased = 0;
        return;
    }
    if (p->playerNo == 0) {
        const KY_PAD* pad = activePad();
        const int32_t analog = analogValue(pad);
        p->analogX[0] = analog;
        const auto held = static_cast<uint16_t>(gmPlyMapButtons(analog, padBits(pad), player));
        p->keyPressed = static_cast<uint16_t>(held & ~p->keyHeld);
        p->keyReleased = static_cast<uint16_t>(p->keyHeld & ~held);
        p->keyHeld = held;
        p->analogX[1] = stickValue(p, pad, analog);
    }
    if (gsGameStatus.playMode == kEndingPlayMode)
        gmPlayEndingCtrlPlayerInput(player);
}

uint32_t gmPlyMapButtons(int32_t analog, uint32_t bits, GM_OBJ_WORK* player) {
    const GM_PLY_WORK* p = gmPlyWork(player);
    uint32_t result = bits & kPassedBits;
    if (remappedMode()) {
        // Of two opposite directions the one held last frame stays alone.
        if ((bits & GM_PLY_KEY_RIGHT) && !(p->keyHeld & GM_PLY_KEY_LEFT))
            result |= p->keyMap[3];
        if ((bits & GM_PLY_KEY_LEFT) && !(p->keyHeld & GM_PLY_KEY_RIGHT))
            result |= p->keyMap[2];
        if (bits & GM_PLY_KEY_UP)
            result |= p->keyMap[0];
        if (bits & GM_PLY_KEY_DOWN)
            result |= p->keyMap[1];
    } else {
        if (analog > kAnalogThreshold)
            result |= GM_PLY_KEY_RIGHT;
        if (analog < -kAnalogThreshold)
            result |= GM_PLY_KEY_LEFT;
    }
    for (int i = 0; i < 4; ++i)
        if (bits & (GM_PLY_KEY_JUMP_A << i))
            result |= p->keyMap[4 + i];
    return result;
}

int gmPlyIsRightHeld(GM_OBJ_WORK* player) { return heldBy(player, GM_PLY_KEY_RIGHT, 1) ? 1 : 0; }

int gmPlyIsLeftHeld(GM_OBJ_WORK* player) { return heldBy(player, GM_PLY_KEY_LEFT, -1) ? 1 : 0; }

int32_t gmPlyGetStickX(GM_OBJ_WORK* player) {
    const GM_PLY_WORK* p = gmPlyWork(player);
    if (!remappedMode())
        return p->analogX[0];
    const int32_t x = p->analogX[1];
    if (!gmPlyIsRightHeld(player) && !gmPlyIsLeftHeld(player))
        return 0;
    if (x > kSteerDeadZone)
        return (x - kSteerDeadZone) * 2;
    if (x < -kSteerDeadZone)
        return (x + kSteerDeadZone) * 2;
    return 0;
}
