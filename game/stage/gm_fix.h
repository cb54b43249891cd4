// HUD: the task "GM_FIX_MGR" and its texture sets.
#pragma once

#include <cstdint>

void gmFixMgrCreate();
// Kills the task and forgets it.
void gmFixRelease();
void gmFixLoadTextures();
// 1 when every texture set exists.
int gmFixTexturesReady();
// Starts releasing the texture sets; the step returns 1 once every one is freed.
void gmFixReleaseTextures();
int gmFixStepTextureRelease();

// The HUD task's work.
struct GM_FIX_WORK {
    uint32_t flags;  // GM_FIX_*
    uint32_t requests;
};
enum : uint32_t {
    GM_FIX_HIDDEN = 0x2,  // no HUD sprite is drawn
    GM_FIX_SPECIAL = 0x4,
};
// The HUD's work, null while the HUD does not exist.
GM_FIX_WORK* gmFixGetWork();

// The card row's counts for a face (1 ring cards, 2 life cards; other faces
// nothing): a turned card, a completed set of three, an expired card.
void gmFixCardAdd(int32_t face);
void gmFixCardMerge(int32_t face);
void gmFixCardRemove(int32_t face);
