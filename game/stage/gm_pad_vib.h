// Pad vibration: the task "GM_PAD_VIB" that drives the active pad's motors.
#pragma once

#include <cstdint>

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

void gmPadVibCreate();
// Kills the task, stops the motors and disables vibration on the active pad.
void gmPadVibKill();
// The task's work, null while the task does not exist.
GM_PAD_VIB_WORK* gmPadVibGetWork();
// Starts a pattern unless the running one has a higher priority (type 0
// always stops it); nothing without the task or with the option off.
void gmPadVibStart(uint32_t type, uint32_t priority, uint16_t left, uint16_t right, float duration,
                   float ramp, float spare, float period);
