// HUD: the task "GM_FIX_MGR" and its texture sets.
#pragma once

void gmFixMgrCreate();
// Kills the task and forgets it.
void gmFixRelease();
void gmFixLoadTextures();
// 1 when every texture set exists.
int gmFixTexturesReady();
