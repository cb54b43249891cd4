#include "game/stage/gm_pause.h"

// The pause menu comes with the stage world; until then its files count as
// loaded and built, and it never opens.

int32_t gmPauseMenuState = GM_PAUSE_MENU_EMPTY;

void gmPauseMenuLoad() { gmPauseMenuState = GM_PAUSE_MENU_LOADED; }
void gmPauseMenuBuild() { gmPauseMenuState = GM_PAUSE_MENU_READY; }
int gmPauseMenuIsReady() { return 1; }
int gmPauseMenuHasFiles() {
    return gmPauseMenuState != GM_PAUSE_MENU_LOADING && gmPauseMenuState != GM_PAUSE_MENU_EMPTY;
}
void gmPauseMenuRelease() { gmPauseMenuState = GM_PAUSE_MENU_EMPTY; }
void gmPauseMenuFlush() {}
int gmPauseMenuIsIdle() { return 1; }
int32_t gmPauseMenuGetResult() { return GM_PAUSE_NONE; }
void gmPauseMenuClose() {}
int gmPauseMenuCanOpen() { return 0; }
void gmPauseCreate() {}
void gmPauseKill() {}
