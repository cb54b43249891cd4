// Pad vibration: the task "GM_PAD_VIB" that drives the active pad's motors.
#pragma once

void gmPadVibCreate();
// Kills the task, stops the motors and disables vibration on the active pad.
void gmPadVibKill();
