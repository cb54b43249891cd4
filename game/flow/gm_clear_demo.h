// Act clear and result tally: the result task "CLRDM_MAIN" that the game main
// opens when an act or special stage is cleared. It computes the bonuses,
// writes the stage's record into the save data, counts the bonuses into the
// total on screen, grants an extra life for a large total, offers the
// next-stage window, fades out and reports the result finished (play flag
// 0x10) and, when asked, a retry (0x2). In time attack it shows the clear
// time, a new-record notice and a menu to retry or leave; the same menu
// opens alone after a death in time attack.
#pragma once

#include <cstdint>

struct GM_OBJ_WORK;
struct GM_CLEAR_DEMO_WORK;

using GM_CLEAR_DEMO_STEP = void (*)(GM_CLEAR_DEMO_WORK* work);

constexpr int GM_CLEAR_DEMO_STAGES = 30;
constexpr int GM_CLEAR_DEMO_THRESHOLDS = 9;
// Thresholds in whole seconds per stage id, and the bonus each selects.
extern const int16_t gmClearDemoThresholds[GM_CLEAR_DEMO_STAGES][GM_CLEAR_DEMO_THRESHOLDS];
extern const int32_t gmClearDemoTimeBonus[GM_CLEAR_DEMO_THRESHOLDS];

// Result flags (`GM_CLEAR_DEMO_WORK::flags`).
enum : uint32_t {
    GM_CLRDM_FINISHED = 0x1,     // the task ends on its next frame
    GM_CLRDM_LEAVE = 0x2,        // leave chosen in the menu
    GM_CLRDM_SKIP = 0x4,         // skip requested (tally) / retry chosen (menu)
    GM_CLRDM_COUNTED = 0x8,      // the count-up emptied both bonuses
    GM_CLRDM_EXTRA_LIFE = 0x10,  // total of 10,000 or more
    GM_CLRDM_SHOW_SIGNS = 0x20,  // the three total-row signs
    GM_CLRDM_BLINK_ON = 0x40,    // the extra-life sign is shown
    GM_CLRDM_SHOW_TIME = 0x80,   // the time-bonus digits
    GM_CLRDM_SHOW_RINGS = 0x100,
    GM_CLRDM_SHOW_TOTAL = 0x200,
    GM_CLRDM_SHOW_CLOCK = 0x400,  // the clock digits (time attack)
    GM_CLRDM_SHOW_CLOCK2 = 0x800,
    GM_CLRDM_NEW_RECORD = 0x1000,  // a new best time (time attack)
    GM_CLRDM_RETRY = 0x2000,       // retry confirmed
    GM_CLRDM_SPECIAL_RECORD = 0x8000,
};

// The screen's sprites (null where a member or the variant has none).
struct GM_CLEAR_DEMO_SPRITES {
    GM_OBJ_WORK* headPrefix;
    GM_OBJ_WORK* headline;
    GM_OBJ_WORK* actWord;
    GM_OBJ_WORK* actFrame;
    GM_OBJ_WORK* actNumber;
    GM_OBJ_WORK* timeDigits[5];  // least significant last
    GM_OBJ_WORK* ringDigits[5];
    GM_OBJ_WORK* totalDigits[9];
    GM_OBJ_WORK* totalSigns[3];
    GM_OBJ_WORK* labels[3];  // time bonus, ring bonus, total
    GM_OBJ_WORK* extraLife[3];
    GM_OBJ_WORK* prompt[5];  // the next-stage prompt; its frame follows the last
    GM_OBJ_WORK* clockLabel;
    GM_OBJ_WORK* clock[7];  // minutes, separator, two seconds, separator, two hundredths
    GM_OBJ_WORK* superMark;
    GM_OBJ_WORK* newRecord;
    GM_OBJ_WORK* menuFrame;
    GM_OBJ_WORK* menuItems[2];  // retry, leave
    GM_OBJ_WORK* special[3];
    GM_OBJ_WORK* gems[7];
};

struct GM_CLEAR_DEMO_WORK {
    GM_CLEAR_DEMO_STEP step;       // null: nothing runs
    GM_CLEAR_DEMO_STEP countStep;  // the count-up while the tally runs
    int32_t timeBonusFinal;
    int32_t ringBonusFinal;
    int32_t timeBonus;  // shown, counted down
    int32_t ringBonus;
    int32_t total;
    int32_t totalShown;  // shown, counted up
    int32_t clearTime;   // frames
    uint16_t minutes;
    uint16_t seconds;
    uint16_t hundredths;
    float timer;  // frames
    float blinkTimer;
    uint32_t flags;  // GM_CLRDM_*
    float duration;  // frames of the current wait
    int32_t speed;   // 1
    int32_t mode;    // 0 normal, 1 time attack
    int32_t special;
    int32_t allSpecials;
    int32_t specialCleared;
    int32_t gemCount;
    int32_t specialIndex;  // stage id - 21 when cleared, else -1
    int32_t firstClear;    // this clear gave the special stage its act number
    uint16_t stage;
    int32_t menuItem;   // 0 retry, 1 leave
    int32_t menuBuilt;  // the freeze and the menu are done
    GM_CLEAR_DEMO_SPRITES sprites;
};

void gmClearDemoCreate();
// The result task with the retry menu only (a death in time attack).
void gmClearDemoRetryMenuCreate();
void gmClearDemoKill();
// The running result's work, or null.
GM_CLEAR_DEMO_WORK* gmClearDemoWork();

// The time bonus of a clear time on a stage (acts and the final stage).
int32_t gmClearDemoActBonus(int32_t stage, int32_t clearTime);

void gmClearDemoLoadTextures();
// 1 when both texture records' textures exist.
int gmClearDemoTexturesReady();
void gmClearDemoReleaseTextures();
// 1 once both are free.
int gmClearDemoFreeTextures();
// At shutdown, with the device held: both released and freed at once.
void gmClearDemoReleaseTexturesNow();
