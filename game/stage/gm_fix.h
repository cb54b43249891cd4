// HUD: the task "GM_FIX_MGR", its five elements (rings, score, time, lives,
// the card rows) made of plain sprite objects, and the three texture sets
// from the cockpit archive.
#pragma once

#include <cstdint>

struct GM_OBJ_WORK;
struct GS_SE_PLAYER;

void gmFixMgrCreate();
// Kills the task and forgets it.
void gmFixRelease();
void gmFixLoadTextures();
// 1 when every texture set exists.
int gmFixTexturesReady();
// Starts releasing the texture sets; the step returns 1 once every one is freed.
void gmFixReleaseTextures();
int gmFixStepTextureRelease();
// At shutdown with the device held: the texture sets at once.
void gmFixReleaseTexturesNow();

struct GM_FIX_WORK;
struct GM_FIX_ELEMENT;
using GM_FIX_PROC = void (*)(GM_FIX_ELEMENT* element);

// Element flags (`GM_FIX_ELEMENT::flags`).
enum : uint32_t {
    GM_FIX_EL_ACTIVE = 0x1,
    GM_FIX_EL_NO_APPLY = 0x2,
    GM_FIX_EL_BLINK = 0x4,
    GM_FIX_EL_BLINK_OFF = 0x8,  // in the blink's off-phase
};

// The head of every element record.
struct GM_FIX_ELEMENT {
    GM_FIX_WORK* owner;
    int32_t slot;  // GM_FIX_SLOT_*
    uint32_t flags;
    int32_t blinkTimer;
    int32_t blinkOff;
    int32_t blinkThreshold;
    GM_FIX_PROC update;
    GM_FIX_PROC apply;
};

enum : int32_t {
    GM_FIX_SLOT_RINGS = 0,
    GM_FIX_SLOT_SCORE = 1,
    GM_FIX_SLOT_TIME = 2,
    GM_FIX_SLOT_LIVES = 3,
    GM_FIX_SLOT_CARDS = 4,
    GM_FIX_SLOTS = 5,
};

struct GM_FIX_RINGS {
    GM_FIX_ELEMENT head;
    GM_OBJ_WORK* label;
    GM_OBJ_WORK* digitSprites[3];  // hundreds, tens, ones
    int32_t digits[3];             // ones, tens, hundreds
};

constexpr int GM_FIX_SCORE_DIGITS = 9;
struct GM_FIX_SCORE {
    GM_FIX_ELEMENT head;
    GM_OBJ_WORK* label;
    GM_OBJ_WORK* digitSprites[GM_FIX_SCORE_DIGITS];  // hundred-millions down to ones
    int32_t digits[GM_FIX_SCORE_DIGITS];             // ones up to hundred-millions
};

// Time look flags (`GM_FIX_TIME::look`).
enum : uint32_t {
    GM_FIX_TIME_ALT_GLYPHS = 0x1,  // the warning shows other glyphs instead of red
    GM_FIX_TIME_PULSE = 0x2,
};
constexpr int GM_FIX_TIME_SPRITES = 8;
struct GM_FIX_TIME {
    GM_FIX_ELEMENT head;
    // Label, minutes, separator, tens of seconds, seconds, separator, tens of
    // hundredths, hundredths.
    GM_OBJ_WORK* sprites[GM_FIX_TIME_SPRITES];
    uint32_t look;
    // Hundredths ones and tens, seconds ones and tens, minutes.
    int32_t digits[5];
    float digitOffset;
    float separatorFrame;
    uint16_t lastSeconds;
    float pulseIntensity;  // 0.0-1.0
    float pulseGrowth;
    int32_t pulseState;  // 0 growing, 1 fading, 2 ending
};

struct GM_FIX_LIVES {
    GM_FIX_ELEMENT head;
    GM_OBJ_WORK* icon;
    GM_OBJ_WORK* label;
    GM_OBJ_WORK* digitSprites[3];  // hundreds, tens, ones
    int32_t digits[3];             // ones, tens, hundreds
};

constexpr int GM_FIX_ROW_CARDS = 12;
struct GM_FIX_CARD_ROW {
    GM_OBJ_WORK* cards[GM_FIX_ROW_CARDS];  // a ring
    int32_t pendingAdds;
    int32_t pendingMerges;
    int32_t pendingRemovals;
    int32_t newest;
};
struct GM_FIX_CARDS {
    GM_FIX_ELEMENT head;
    GM_FIX_CARD_ROW rows[2];
    int32_t shown;  // shared by both rows
};

// A card's state word (the card object's work0; work1 its slot, work2 the x
// it merges toward).
enum : int32_t {
    GM_FIX_CARD_IN_USE = 0x1,
    GM_FIX_CARD_VANISHING = 0x2,
    GM_FIX_CARD_MERGING = 0x4,
};

// The HUD task's work.
struct GM_FIX_WORK {
    uint32_t flags;  // GM_FIX_*
    uint32_t requests;
    void (*hook)(GM_FIX_WORK* work);  // first in every frame, or null
    GM_FIX_ELEMENT* elements[GM_FIX_SLOTS];
    GM_FIX_RINGS rings;
    GM_FIX_SCORE score;
    GM_FIX_TIME time;
    GM_FIX_LIVES lives;
    GM_FIX_CARDS cards;
};
enum : uint32_t {
    GM_FIX_HIDDEN = 0x2,  // no HUD sprite is drawn
    GM_FIX_SPECIAL = 0x4,
};
enum : uint32_t {
    GM_FIX_REQ_PULSE = 0x1,  // `GM_FIX_WORK::requests`: the time pulses
};
// The HUD's work, null while the HUD does not exist.
GM_FIX_WORK* gmFixGetWork();

// Outside operations; each does nothing while no HUD exists.
void gmFixHide();
void gmFixPulseTime();
// Card faces 1 (ring cards, row 0) and 2 (life cards, row 1).
void gmFixCardAdd(int32_t face);
void gmFixCardMerge(int32_t face);
void gmFixCardRemove(int32_t face);
int gmFixIsTimeAttack();
int gmFixIsSpecialStage();

// The task's frame and the sprites' draw routine.
void gmFixMgrMain(struct GS_TASK_HEADER* header);
void gmFixDrawSprite(GM_OBJ_WORK* obj);
// Where the HUD's cues go (the sound control; tests listen here).
extern void (*gmFixPlayCue)(GS_SE_PLAYER* player, const char* cue);
