// Ranking screen: scene 7, also opened from a stage's pause menu.
#pragma once

void dmRankStart(void* param);
