// The game status: one record that the whole game reads and writes.
#pragma once

#include <cstdint>

#include "game/include/gs_save_data.h"

// Status flag bits (`GS_GAME_STATUS::statusFlag`).
enum : uint32_t {
    // Set by the title, the stage select and the next-stage screen whenever
    // they start a play. The player's input reads the same bit as its control
    // mode: set, directions come from the pad's direction bits; clear, left and
    // right come from the triggers. Every play starts from those screens, so a
    // play runs with it set.
    GS_STATUS_MENU_START = 0x1,
    GS_STATUS_ACT_CLEARED = 0x2,         // act cleared
    GS_STATUS_CHECKPOINT_RESTART = 0x4,  // restart at the checkpoint
    GS_STATUS_TIME_OUT = 0x8,            // the time ran out in this play
    GS_STATUS_STAGE_LOADED = 0x10,       // stage data loaded
    GS_STATUS_ALL_SPECIAL = 0x20,        // all special stages cleared
    // Set when the save data are taken into use (a new or a loaded save). The
    // stage world and the bosses read it as "the vibration option is on": the
    // game asks for pad vibration only while it is set, and nothing else sets it.
    GS_STATUS_SAVE_IN_USE = 0x40,
    // The play is a special stage (set by the special-stage entry, which also
    // keeps the act it came from in `cutsceneStage`; the next-stage screen
    // reads that stage back only while the bit is set). The player, the
    // camera and the gimmicks test it as "special stage".
    GS_STATUS_SPECIAL_STAGE = 0x80,
    GS_STATUS_CHECKPOINT_TIME_OVER = 0x100,  // time over at a checkpoint restart
    // Copy of option bit 9 of the save record, the control-type option: the
    // special-stage hint shows the controls of that type.
    GS_STATUS_OPTION_BIT9 = 0x200,
};

struct GS_GAME_STATUS {
    uint32_t statusFlag;
    float screenW;          // 1280.0 when the canvas is wide, else 960.0
    float screenH;          // 720.0
    int32_t levelWord;      // 1 at start; a table index and shift of the stage world
    int32_t playMode;       // 0 normal, 1 time attack, 2 ending stage, 3 cut-scene stage
    uint16_t stageId;       // 0-29
    int32_t playerKind;     // -1 creates no player; 2 in the special stage
    int32_t lastRings;      // last act clear: rings
    int32_t lastScore;      // last act clear: score
    int32_t lastClearTime;  // last act clear: frames, at most 35999
    int32_t livesCarried;
    float seVolume;             // mirrors the effects master
    float bgmVolume;            // mirrors the music master
    int32_t enemyKills;         // up to 1000
    int32_t finalClears;        // up to 2, after act results of stages 16-20
    GS_SAVE_DATA save;          // the live save block
    GS_SAVE_DATA saveSnapshot;  // the block as last written or read
    int32_t savePresent;        // 1 once a save file has been read or written
    uint16_t cutsceneStage;  // the act a special or cut-scene stage was entered from; 0xFFFF none
    int32_t firstClear;      // 1 when the last act result was the act's first clear
};

extern GS_GAME_STATUS gsGameStatus;
