// Game over and time over: the screen task "GM_OVER_MGR" and its textures.
#pragma once

// Kind 0 game over, 1 time over.
void gmOverMgrCreate(int kind);
void gmOverMgrKill();
void gmOverLoadTextures();
// 1 when both texture lists exist.
int gmOverTexturesReady();
