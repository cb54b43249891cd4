// Options screen: scene 8, also opened from a stage's pause menu.
#pragma once

void dmOptStart();
