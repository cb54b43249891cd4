// Pad vibration: the task "GM_PAD_VIB" plays the pattern a caller asked for on
// the active pad's two motors, ramps and pulses it, ends it after its
// duration and silences the pad while the world is frozen, the game is
// suspended or the pause menu is open.
#include "game/stage/gm_pad_vib.h"

#include <cstdio>
#include <cstring>

#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_flags.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gs_game_status.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gs_fx.h"
#include "library/morwell/source/library/ky_pad.h"

// Plays one vibration pattern at a time, held in the task's work. gmPadVibStart stores a pattern
// and sends its first speeds at once; gmPadVibMain then works out both motor speeds on each call
// and sends them again. Speeds leave through this pointer, so another receiver can take the place
// of kyPadVibrate. Requests made before gmPadVibCreate or after the task's release are dropped.
void (*gmPadVibSend)(int pad, uint16_t left, uint16_t right) = kyPadVibrate;

namespace {

constexpr uint32_t kPriority = 0x1080;
constexpr int kGroupIndex = 5;  // group mask 32

GS_TASK_HEADER* vibTask = nullptr;

// While this bit is clear gmPadVibStart ignores all requests, even one to stop.
bool optionOn() { return (gsGameStatus.statusFlag & GS_STATUS_SAVE_IN_USE) != 0; }

// Only pads 0-3 have motors; any other active pad number receives nothing.
void send(uint16_t left, uint16_t right) {
    if (gsCurrentPad >= 0 && gsCurrentPad < KY_PAD_COUNT)
        gmPadVibSend(gsCurrentPad, left, right);
}

void setPadEnabled(int flag) {
    if (gsCurrentPad >= 0 && gsCurrentPad < KY_PAD_COUNT)
        kyPadSetVibrationEnabled(gsCurrentPad, flag);
}

// The idle state. A duration of zero or less keeps the clock in gmPadVibMain from running.
void stopPattern(GM_PAD_VIB_WORK* w) {
    w->type = GM_PAD_VIB_OFF;
    w->duration = -1.0f;
}

// Rounds to the nearest speed: 1001 at 0.25 is 250.25, plus 0.5, cut to 250. It is called only
// with parts below 1.
uint16_t scaled(uint16_t speed, float part) {
    return static_cast<uint16_t>(static_cast<float>(speed) * part + 0.5f);
}

// The first silencing reason present and not yet recorded, 0 when none.
uint32_t newSilencing(const GM_PAD_VIB_WORK* w) {
    const uint32_t present = ((gmObjSys.flags & GM_SYS_FROZEN) ? GM_PAD_VIB_SILENT_FROZEN : 0u) |
                             (gmMainWork.suspended ? GM_PAD_VIB_SILENT_SUSPENDED : 0u) |
                             ((gmMainWork.flags & GM_MAIN_PAUSED) ? GM_PAD_VIB_SILENT_PAUSED : 0u);
    for (uint32_t bit = GM_PAD_VIB_SILENT_FROZEN; bit <= GM_PAD_VIB_SILENT_PAUSED; bit <<= 1)
        if ((present & bit) && !(w->flags & bit))
            return bit;
    return present != 0 ? GM_PAD_VIB_SILENT : 0u;
}

}  // namespace

void gmPadVibCreate() {
    if (vibTask != nullptr)
        return;
    if (optionOn()) {
        // The pad is enabled before zero speeds are sent, so a leftover rumble does not carry
        // over.
        setPadEnabled(1);
        send(0, 0);
    } else {
        setPadEnabled(0);
    }
    vibTask = gsTaskCreate("GM_PAD_VIB", kGroupIndex, gmPadVibMain, gmPadVibRelease, 0, 0,
                           kPriority, sizeof(GM_PAD_VIB_WORK));
    if (vibTask == nullptr) {
        std::fprintf(stderr, "gmPadVibCreate: no task for GM_PAD_VIB\n");
        return;
    }
    GM_PAD_VIB_WORK* w = gmPadVibGetWork();
    std::memset(static_cast<void*>(w), 0, sizeof(GM_PAD_VIB_WORK));
    if (optionOn()) {
        stopPattern(w);
        send(0, 0);
    }
}

void gmPadVibKill() {
    if (vibTask != nullptr)
        gsTaskKill(vibTask);
    // Zero speeds go out before vibration is switched off, and both happen even when no task
    // exists.
    send(0, 0);
    setPadEnabled(0);
}

GM_PAD_VIB_WORK* gmPadVibGetWork() {
    return vibTask != nullptr ? static_cast<GM_PAD_VIB_WORK*>(gsTaskGetWork(vibTask)) : nullptr;
}

void gmPadVibStart(uint32_t type, uint32_t priority, uint16_t left, uint16_t right, float duration,
                   float ramp, float spare, float period) {
    GM_PAD_VIB_WORK* w = gmPadVibGetWork();
    if (w == nullptr || !optionOn())
        return;
    // A weaker request is dropped and an equal one replaces the running pattern: against priority
    // 5, 3 is refused and 5 accepted. GM_PAD_VIB_OFF passes regardless, but its own priority is
    // stored and gates the next request.
    if (type != GM_PAD_VIB_OFF && w->priority > priority)
        return;
    // A pulse begins in its sounding half.
    w->flags &= ~GM_PAD_VIB_PULSE_OFF;
    w->type = type;
    w->priority = priority;
    w->left = left;
    w->right = right;
    w->duration = duration;
    w->ramp = ramp;
    w->spare = spare;
    w->period = period;
    w->elapsed = 0.0f;
    // The first speeds go out here without waiting for the task. A fade-in starts from zero, the
    // other patterns at full speed.
    switch (type) {
        case GM_PAD_VIB_OFF:
            w->duration = -1.0f;
            send(0, 0);
            break;
        case GM_PAD_VIB_CONSTANT:
        case GM_PAD_VIB_FADE_OUT:
        case GM_PAD_VIB_PULSE: send(left, right); break;
        case GM_PAD_VIB_FADE_IN: send(0, 0); break;
        default: break;
    }
}

void gmPadVibMain(GS_TASK_HEADER* header) {
    auto* w = static_cast<GM_PAD_VIB_WORK*>(gsTaskGetWork(header));
    const uint32_t silencing = newSilencing(w);
    if (silencing == GM_PAD_VIB_SILENT)
        return;  // every present reason already stopped the motors; the clock stands
    if (silencing != 0) {
        // Recorded so that the zero speeds are sent once for each reason and not on every call.
        w->flags |= silencing;
        send(0, 0);
        return;
    }
    // Reached only when no reason is left. Forgetting them all lets the next freeze or pause
    // silence the pad again; the pattern resumes where its clock stood.
    w->flags &= ~GM_PAD_VIB_SILENT;
    if (w->duration > 0.0f) {
        w->elapsed = objStepFrameFloat(w->elapsed);
        if (w->elapsed >= w->duration) {
            // The type is now GM_PAD_VIB_OFF, so the switch below leaves both speeds at 0 and the
            // motors stop in this same call. Priority 0 then admits any new request.
            stopPattern(w);
            w->priority = 0;
        }
    }
    uint16_t left = 0;
    uint16_t right = 0;
    switch (w->type) {
        case GM_PAD_VIB_CONSTANT:
            left = w->left;
            right = w->right;
            break;
        case GM_PAD_VIB_FADE_OUT: {
            const float remaining = w->duration - w->elapsed;
            // Full speed until the time left is shorter than the ramp. With duration 60, ramp 20
            // and elapsed 45, 15 remain and the part is 0.75, so a speed of 1000 becomes 750.
            const float part = w->ramp > remaining ? remaining / w->ramp : 1.0f;
            left = part < 1.0f ? scaled(w->left, part) : w->left;
            right = part < 1.0f ? scaled(w->right, part) : w->right;
            break;
        }
        case GM_PAD_VIB_FADE_IN: {
            // Rises over the first ramp frames: ramp 20 at elapsed 5 gives 0.25. A ramp of 0 fails
            // the test, so there is no division by it.
            const float part = w->ramp > w->elapsed ? w->elapsed / w->ramp : 1.0f;
            left = part < 1.0f ? scaled(w->left, part) : w->left;
            right = part < 1.0f ? scaled(w->right, part) : w->right;
            break;
        }
        case GM_PAD_VIB_PULSE:
            w->phaseTimer = objStepFrameFloat(w->phaseTimer);
            // The pulse has its own timer, apart from elapsed. A period of 10 means 10 on and 10
            // off, and any overshoot is dropped at the switch.
            if (w->phaseTimer >= w->period) {
                w->phaseTimer = 0.0f;
                w->flags ^= GM_PAD_VIB_PULSE_OFF;
            }
            if (!(w->flags & GM_PAD_VIB_PULSE_OFF)) {
                left = w->left;
                right = w->right;
            }
            break;
        default: break;
    }
    // Sent on every unsilenced call, even when unchanged; idle and unknown types send zeros.
    send(left, right);
}

// Runs however the task ends, so the motors stop even without gmPadVibKill, and gmPadVibCreate can
// then build a new task.
void gmPadVibRelease(GS_TASK_HEADER*) {
    send(0, 0);
    vibTask = nullptr;
}
