// Pad vibration: the task "GM_PAD_VIB" that drives the active pad's motors.
#pragma once

#include <cstdint>

struct GS_TASK_HEADER;

// Pattern types (`GM_PAD_VIB_WORK::type`).
enum : uint32_t {
    GM_PAD_VIB_OFF = 0,
    GM_PAD_VIB_CONSTANT = 1,
    GM_PAD_VIB_FADE_OUT = 2,  // falls to 0 over the ramp at the end
    GM_PAD_VIB_FADE_IN = 3,   // rises from 0 over the ramp at the start
    GM_PAD_VIB_PULSE = 4,     // period frames on, period frames off
};

// Flag bits (`GM_PAD_VIB_WORK::flags`).
enum : uint32_t {
    GM_PAD_VIB_PULSE_OFF = 0x1,         // the pulse is in its off phase
    GM_PAD_VIB_SILENT_FROZEN = 0x2,     // the motors were stopped for the frozen world
    GM_PAD_VIB_SILENT_SUSPENDED = 0x4,  // ... for the suspended game
    GM_PAD_VIB_SILENT_PAUSED = 0x8,     // ... for the pause
    GM_PAD_VIB_SILENT = 0xE,
};

// The task's work: the running pattern.
struct GM_PAD_VIB_WORK {
    uint32_t type;   // 0 off, 1 constant, 2 fade out, 3 fade in, 4 pulse
    float duration;  // frames; -1.0 none
    float ramp;
    float spare;
    float period;
    uint16_t left;  // motor speeds 0-65535
    uint16_t right;
    uint32_t flags;
    float elapsed;
    float phaseTimer;
    uint32_t priority;  // of the running pattern
};

// Creates "GM_PAD_VIB" for the play of a stage; with the vibration option on
// it enables the active pad's motors and stops them, otherwise disables them.
void gmPadVibCreate();
// Kills the task, stops the motors and disables vibration on the active pad.
void gmPadVibKill();
// The task's work, null while the task does not exist.
GM_PAD_VIB_WORK* gmPadVibGetWork();
// Starts a pattern unless the running one has a higher priority (type 0
// always stops it); nothing without the task or with the option off.
void gmPadVibStart(uint32_t type, uint32_t priority, uint16_t left, uint16_t right, float duration,
                   float ramp, float spare, float period);
// The task's routines.
void gmPadVibMain(GS_TASK_HEADER* header);
void gmPadVibRelease(GS_TASK_HEADER* header);

// Where the motor speeds go: the framework's pad layer (tests listen here).
extern void (*gmPadVibSend)(int pad, uint16_t left, uint16_t right);
