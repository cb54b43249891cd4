// The game main's work: the per-play record of one act, read and written by
// the stage flow, the stage world, the player, the gimmicks, the enemies and
// the act screens; its play flags; and the game's shared random state.
#pragma once

#include <cstdint>

#include "game/include/gm_fx32.h"
#include "game/include/gm_map_coll_info.h"

struct GM_OBJ_WORK;
struct GS_TASK_HEADER;

// Play flags (`GM_MAIN_WORK::flags`). The comment names who sets the bit where
// it is not the game main itself.
enum : uint32_t {
    GM_MAIN_RETRY = 0x2,           // the play ends and the same act starts again
    GM_MAIN_ACT_CLEARED = 0x4,     // goal, capsule, boss defeat, special-stage control, cut-scene
    GM_MAIN_RESULT_STARTED = 0x8,  // the act result has been opened
    GM_MAIN_RESULT_DONE = 0x10,    // set by the act result when it has finished
    GM_MAIN_GAME_OVER = 0x20,      // no lives left, or a time over with lives left
    GM_MAIN_PAUSED = 0x40,         // the pause menu is open
    GM_MAIN_PAUSE_QUIT = 0x80,     // the pause menu asked to leave the act
    GM_MAIN_OVER_DONE = 0x100,     // set by the game-over or time-over screen when it has finished
    GM_MAIN_TIME_OVER = 0x200,     // set by the player's timer check
    GM_MAIN_TIMER_ON = 0x400,      // the play timer runs
    GM_MAIN_FRAME_COUNT_ON = 0x800,  // frame counting runs
    GM_MAIN_TITLE_CARD = 0x1000,     // the title card or the special-stage opening is shown
    // Set when the time-attack result freezes the stage and by the tank
    // gimmicks; the player's air timer and water splash read it.
    GM_MAIN_STAGE_HELD = 0x2000,
    GM_MAIN_SPECIAL_RING = 0x4000,      // the special-stage ring was taken: the act leads there
    GM_MAIN_SCROLL_AREA = 0x8000,       // a scroll area moves the stage limits
    GM_MAIN_SPECIAL_WON = 0x10000,      // the gem of this special stage was taken
    GM_MAIN_SPECIAL_GOAL = 0x20000,     // the special stage's goal was reached without it
    GM_MAIN_SPECIAL_TIME_UP = 0x40000,  // set by the player's timer check in a special stage
    // Set by the super transformation and kept to the end of the play (not
    // cleared when the form ends): the act result and the save record read it
    // as "the act was played in the super form".
    GM_MAIN_SUPER_USED = 0x80000,
    // Set by the goal panel and the capsule: from then on the player may not
    // transform. The pause menu does not open while it is set.
    GM_MAIN_GOAL_PASSED = 0x100000,
    GM_MAIN_BOSS_LOADING = 0x200000,    // a boss-data row is loading
    GM_MAIN_BOSS_RELEASING = 0x400000,  // a boss-data row is releasing
    GM_MAIN_ENDING_CTRL = 0x800000,     // the ending control runs
    GM_MAIN_MESSAGE = 0x1000000,        // a message window is shown
    // Set (or cleared) by the goal panel when the player passes it: the player
    // was in the super form at the goal. The achievement of clearing every act
    // in the super form reads it right after.
    GM_MAIN_SUPER_AT_GOAL = 0x2000000,
    GM_MAIN_CHECKPOINT_RESUMED = 0x4000000,  // this play resumed from a checkpoint reached before
    GM_MAIN_NEXT_STAGE_WINDOW = 0x8000000,   // asked for the next-stage window in the act result
    GM_MAIN_CUTSCENE = 0x10000000,           // the cut-scene control runs
};

// One number a player: the game creates player 0 only, but the rings and the
// player's files keep room for player number 1.
constexpr int GM_MAIN_PLAYER_COUNT = 2;

// The death is acted on when the timer reaches 120 frames.
constexpr FX32 GM_MAIN_DEATH_FRAMES = 120 * 4096;

// A stage light as the set-up made it, for restoring the lights.
struct GM_MAIN_LIGHT {
    float dir[3];
    float colour[4];
};

struct GM_MAIN_WORK {
    uint32_t flags;            // GM_MAIN_*
    GS_TASK_HEADER* preTask;   // "GM_MAIN_PRE", null when not running
    GS_TASK_HEADER* postTask;  // "GM_MAIN_POST", null when not running
    int32_t playTime;          // frames; counts down in special stages
    int32_t frameCount;        // frames while frame counting runs; cycles read it unsigned
    union {                    // the player table by player number
        GM_OBJ_WORK* player;   // player 0: the player, null when the play has none
        GM_OBJ_WORK* playerTable[GM_MAIN_PLAYER_COUNT];
    };
    uint32_t checkpointNo;  // last checkpoint passed, 0 none; the checkpoint keeps the higher
    // Play time at that checkpoint; the play resumes from it after a death.
    // The player's timer check clears it on a time over, so the restart after
    // it begins at 0.
    int32_t checkpointTime;
    FX32 checkpointX;  // restart position: the start position or the last checkpoint
    FX32 checkpointY;
    union {             // life counters by player number
        int32_t lives;  // player 0: taken from the game status at the start, at least 1
        int32_t livesTable[GM_MAIN_PLAYER_COUNT];
    };
    GM_MAP_COLL_INFO mapColl;  // filled by the map set-up
    uint16_t waterLevel;       // pixels, 0xFFFF none
    uint16_t stageAngle;       // rotation of the special stage's maze
    FX32 deathTimer;           // time since the player died
    GM_MAIN_LIGHT light0;      // the stage lights as set at set-up
    GM_MAIN_LIGHT light1;
    int32_t hitTaken;  // 1 once the player took a hit in this play
    int32_t bossRow;   // boss-data row loaded (0-4), -1 none
    // Kept here by the stage world and the player.
    uint16_t gravityAngle;      // 0 normally
    GS_TASK_HEADER* hudTask;    // "GM_FIX_MGR"
    GS_TASK_HEADER* pauseTask;  // "GM_PAUSE"
    int32_t suspended;          // non-zero while the game is suspended: the pause menu opens
    // The player row the stage loader reads (it keeps the pointer while it
    // runs): the game status's player kind, 0xFFFF for none.
    uint16_t loadPlayerRow;
};

extern GM_MAIN_WORK gmMainWork;

// The game's random state, drawn anew at each play start. Users step it as
// seed * 1663525 + 1013904223 and read its high bits.
extern uint32_t gmRandSeed;
// Steps the random state once and returns the new value.
uint32_t gmRandStep();
