// Act clear and result tally: the act result, the time-attack retry menu and
// their textures.
#pragma once

void gmClearDemoCreate();
// The result task with the retry menu only (a death in time attack).
void gmClearDemoRetryMenuCreate();
void gmClearDemoKill();
void gmClearDemoLoadTextures();
// 1 when both texture records' textures exist.
int gmClearDemoTexturesReady();
