// Pause menu: the menu module with its state word (load, build, open,
// flush and free of its files) and the task "GM_PAUSE" the game main opens.
#pragma once

#include <cstdint>

// Menu states (`gmPauseMenuState`).
enum : int32_t {
    GM_PAUSE_MENU_LOADING = 0,
    GM_PAUSE_MENU_LOADED = 1,
    GM_PAUSE_MENU_BUILDING = 2,
    GM_PAUSE_MENU_READY = 3,
    GM_PAUSE_MENU_OPEN = 4,
    GM_PAUSE_MENU_FLUSHING = 5,
    GM_PAUSE_MENU_EMPTY = 6,
};

// The player's choice in the menu.
enum : int32_t {
    GM_PAUSE_RESTART = 0,
    GM_PAUSE_OPTIONS = 1,
    GM_PAUSE_RANKING = 2,
    GM_PAUSE_STAGE_SELECT = 3,
    GM_PAUSE_TITLE = 4,
    GM_PAUSE_NONE = 5,
};

extern int32_t gmPauseMenuState;

void gmPauseMenuLoad();
void gmPauseMenuBuild();
// 1 when built or open.
int gmPauseMenuIsReady();
// 1 when the state is neither loading nor empty.
int gmPauseMenuHasFiles();
void gmPauseMenuRelease();
// Releases the menu's textures (closing an open menu first); the menu is idle
// again once the flush has ended.
void gmPauseMenuFlush();
int gmPauseMenuIsIdle();
int32_t gmPauseMenuGetResult();
// When open: kills the menu's task; the choice becomes none.
void gmPauseMenuClose();
// 1 when the pause may open now.
int gmPauseMenuCanOpen();
// Freezes the objects, marks the play paused and creates "GM_PAUSE".
void gmPauseCreate();
// Closes an open menu and kills "GM_PAUSE".
void gmPauseKill();
