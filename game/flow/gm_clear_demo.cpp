/*
 * Runs the result display after a stage: it works out bonuses, writes save records, builds sprites
 * and then calls one step function a frame. gmClearDemoCreate finishes sums and records before it
 * starts either the tally steps or, in play mode 1, the clock steps that lead to the retry menu.
 * gmClearDemoRetryMenuCreate enters that menu directly. The steps share one work block, whose
 * flags carry skips, choices and visibility, and they move on by replacing its step pointer. The
 * last one sets GM_CLRDM_FINISHED, upon which mainProc kills the task and reports through
 * gmMainWork. The two texture sets have to be loaded before sprites are built.
 */
#include "game/flow/gm_clear_demo.h"

#include "game/flow/gm_main.h"
#include "game/gimmick/gm_gimmick.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_map_event_rec.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/online/gs_achieve.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_act_screen.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_fix.h"
#include "game/stage/gm_map.h"
#include "game/stage/gm_pad_vib.h"
#include "game/stage/gm_ring.h"
#include "game/stage/gm_sound_stage.h"
#include "game/stage/gm_water.h"
#include "game/system/core/dm_disp.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/core/ur_fade.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_config.h"
#include "library/morwell/source/library/ky_pad.h"

namespace {

constexpr uint32_t kPriority = 0x4810;

// One less than 10 * 60 * 60: at 60 frames a second the clock stays under ten minutes, which its
// single minute digit needs.
constexpr int32_t kClearTimeMax = 35999;
// What 999 rings give at 100 each; it also fits the five ring digits.
constexpr int32_t kRingBonusMax = 99900;
// Keeps the total within the nine digits of its row.
constexpr int32_t kTotalMax = 999999990;
constexpr int32_t kExtraLifeTotal = 10000;
constexpr int32_t kCountStep = 100;
constexpr int32_t kLivesMax = 1000;
constexpr int32_t kFinalMax = 2;
constexpr uint16_t kNoStage = 0xFFFF;
constexpr uint16_t kButtonY = 0x8000;
constexpr uint16_t kButtonStart = 0x10;

constexpr float kTallyWait = 150.0f;
constexpr float kExtraLifeWait = 60.0f;
constexpr float kLongWait = 270.0f;
constexpr float kShortWait = 120.0f;
constexpr float kClockWait = 60.0f;
constexpr float kRecordWait = 180.0f;
constexpr float kFadeFrames = 32.0f;
constexpr float kBlinkOn = 30.0f;
constexpr float kBlinkOff = 10.0f;
constexpr float kPromptHold = 290.0f;
constexpr float kPromptReady = 307.0f;
constexpr uint32_t kPromptHeld = GM_DISP_HOLD | GM_DISP_NO_MOTION;

// The player's states behind the menu: held, and running off for a retry.
constexpr int32_t kStateResultHold = 27;
constexpr int32_t kStateRetryRun = 28;

constexpr int32_t kStageFinal = 16;
constexpr int32_t kStageLastFinal = 20;
constexpr int32_t kStageFirstSpecial = 21;
constexpr int32_t kStageLastSpecial = 27;

// Cockpit archive members: the common animation and textures, then an
// animation (32 + 2k) and textures (33 + 2k) per language index k.
constexpr int32_t kCommonAnim = 30;
constexpr int32_t kCommonTex = 31;
constexpr int32_t kLanguageAnim = 32;
constexpr int32_t kLanguageTex = 33;

// The menu's layer plan: the layer key of entries 0-13.
constexpr int32_t kMenuLayerPlan[14] = {1, 2, 3, 5, 11, 12, 9, 4, 8, 7, 10, 6, 0, 13};

// Object categories 2-8 stop behind the menu.
constexpr uint32_t kFrozenKinds = 0x1FC;

// The area the menu's freeze shuts the camera into: the range window
// around the place the player is put at.
constexpr GM_MAP_EVENT_REC kFreezeArea = {0, 0, 332, 0xF, {0xA0, 0xCA, 192, 108}, 0};

// The running result task, or null. gmClearDemoWork and gmClearDemoKill find it here.
GS_TASK_HEADER* holder = nullptr;
GM_ACT_TEX textures[2];  // common, language

GS_GAME_STATUS& status() { return gsGameStatus; }

int32_t language() {
    // An index outside 0-5 falls back to 1, which keeps the archive members computed from it
    // within 32-43.
    const int32_t lang = gsGetLanguage();
    return lang >= 0 && lang < 6 ? lang : 1;
}

GM_PLY_WORK* player() { return reinterpret_cast<GM_PLY_WORK*>(gmMainWork.player); }

bool playFlag(uint32_t bits) { return (gmMainWork.flags & bits) != 0; }

// Stages 3, 7, 11 and 15. The upper limit matters, since 19 also leaves 3 but belongs to the final
// stages.
bool isBossStage(int32_t stage) { return stage < kStageFinal && stage % 4 == 3; }
bool isFinalStage(int32_t stage) { return stage >= kStageFinal && stage <= kStageLastFinal; }
bool isSpecialStage(int32_t stage) { return stage >= kStageFirstSpecial; }

uint16_t pressed() { return gsPadGetPressed(); }

// A wait of n frames on the float timer.
bool waited(GM_CLEAR_DEMO_WORK* w, float frames) {
    // At speed 1 a wait of 150 is over on the 150th call. The timer is then cleared, so the next
    // wait starts from zero.
    w->timer += static_cast<float>(w->speed);
    if (w->timer < frames)
        return false;
    w->timer = 0.0f;
    return true;
}

// The new step first runs on the next frame, with a fresh timer. attackRecord sets the step by
// hand because its timer has to run on.
void go(GM_CLEAR_DEMO_WORK* w, GM_CLEAR_DEMO_STEP step) {
    w->step = step;
    w->timer = 0.0f;
}

// ---- bonuses and records ----

int32_t specialTimeBonus(int32_t timeLeft) {
    // Either flag means that no time is rewarded.
    if (playFlag(GM_MAIN_SPECIAL_GOAL | GM_MAIN_SPECIAL_TIME_UP))
        return 0;
    uint16_t minutes = 0, seconds = 0;
    dmFrameToTime(static_cast<uint32_t>(timeLeft), &minutes, &seconds, nullptr);
    // Pays 100 for each whole second left and drops the hundredths: 1:05 gives 65 * 100 = 6500.
    return (minutes * 60 + seconds) * 100;
}

void computeBonuses(GM_CLEAR_DEMO_WORK* w) {
    GS_GAME_STATUS& s = status();
    const GM_PLY_WORK* ply = player();
    const bool specialLost = w->special && !playFlag(GM_MAIN_SPECIAL_WON);
    int32_t time = gmMainWork.playTime > kClearTimeMax ? kClearTimeMax : gmMainWork.playTime;
    // A lost special stage counts as time 0, and so does a negative time, which must not reach the
    // unsigned conversion below.
    if (time < 0 || specialLost)
        time = 0;
    s.lastScore = ply != nullptr ? ply->score : 0;
    s.lastClearTime = time;
    s.lastRings = ply != nullptr ? ply->rings : 0;
    w->clearTime = time;
    dmFrameToTime(static_cast<uint32_t>(time), &w->minutes, &w->seconds, &w->hundredths);

    // The values both bonuses end at; tallyCount writes them when the count is over or skipped.
    w->timeBonusFinal = w->ringBonusFinal = 0;
    w->timeBonus = w->special ? specialTimeBonus(time) : gmClearDemoActBonus(w->stage, time);
    // Widened before the multiplication, so a huge ring count cannot overflow. 1200 rings make
    // 120000, which is cut to 99900.
    const int64_t rings = static_cast<int64_t>(s.lastRings) * 100;
    w->ringBonus = static_cast<int32_t>(rings > kRingBonusMax ? kRingBonusMax : rings);
    // The shown total starts at the bare score, and countUp moves the bonuses into it until it
    // meets w->total.
    w->totalShown = s.lastScore;
    const int64_t total = static_cast<int64_t>(w->timeBonus) + w->ringBonus + s.lastScore;
    w->total = static_cast<int32_t>(total > kTotalMax ? kTotalMax : total);
}

// The special stage's gem: the act number of the act whose ring led here goes
// into a record that has none.
void specialBookkeeping(GM_CLEAR_DEMO_WORK* w) {
    GS_GAME_STATUS& s = status();
    // Read before a win in the last special stage sets the flag below, so it tells how things
    // stood on arrival.
    w->allSpecials = (s.statusFlag & GS_STATUS_ALL_SPECIAL) ? 1 : 0;
    GS_SPECIAL_RECORD* record = gsSaveFindSpecialRecord(&s.save, w->stage);
    if (playFlag(GM_MAIN_SPECIAL_WON)) {
        w->specialCleared = 1;
        // Three conditions together make a first clear: a win, a record without an act, and a
        // known act that led here. writeSpecialRecord and buildTally read firstClear later.
        if (record != nullptr && gsSaveGetSpecialAct(record) == 0 && s.cutsceneStage != kNoStage) {
            gsSaveSetSpecialAct(record, gsSaveStageToAct(s.cutsceneStage));
            w->firstClear = 1;
        }
        w->specialIndex = w->stage - kStageFirstSpecial;
        if (w->stage == kStageLastSpecial)
            s.statusFlag |= GS_STATUS_ALL_SPECIAL;
    } else {
        w->specialCleared = 0;
        w->specialIndex = -1;
    }
    w->gemCount = 0;
    // Searches from the end, so this is the highest filled record plus one and not a count of
    // filled ones: records 0 and 4 alone give 5.
    for (int32_t i = GS_SAVE_SPECIAL_RECORD_COUNT - 1; i >= 0; --i) {
        if (gsSaveGetSpecialAct(&s.save.special[i]) != 0) {
            w->gemCount = i + 1;
            break;
        }
    }
    // A win without any filled record still shows gems up to this stage: stage 23 gives 3.
    if (w->gemCount == 0 && w->specialCleared)
        w->gemCount = w->stage - 20;
}

// A total below 10 counts as 0.
int32_t storedTotal(const GM_CLEAR_DEMO_WORK* w) { return w->total < 10 ? 0 : w->total; }

void writeActRecord(GM_CLEAR_DEMO_WORK* w) {
    GS_GAME_STATUS& s = status();
    GS_STAGE_RECORD* record = gsSaveFindActRecord(&s.save, w->stage);
    if (record == nullptr)
        return;
    // Each act keeps two entries, chosen by whether the super flag was set during the run.
    const int entry = playFlag(GM_MAIN_SUPER_USED) ? 1 : 0;
    if (playFlag(GM_MAIN_SUPER_AT_GOAL))
        gsSaveMarkActSuper(record);
    if (w->mode == 1) {
        const int32_t t = w->clearTime;
        // A lower time is better, and an equal one is not written again.
        if (!gsSaveHasEntryTime(record, entry) || t < gsSaveGetEntryTime(record, entry)) {
            const int other = 1 - entry;
            // The sign needs a time that beats the other entry too. With 3000 in entry 0 and 2500
            // in entry 1, a run of 2800 for entry 0 is stored but shows no sign.
            if (!gsSaveHasEntryTime(record, other) || t < gsSaveGetEntryTime(record, other))
                w->flags |= GM_CLRDM_NEW_RECORD;
            gsSaveSetActTime(record, t, entry);
            gsSaveSetEntryTimeSent(record, entry, 0);
        }
        return;
    }
    // Must be read before the score is stored below, which would make the entry look used already.
    s.firstClear = gsSaveHasEntryScore(record, 0) ? 0 : 1;
    const int32_t v = storedTotal(w);
    if (!gsSaveHasEntryScore(record, entry) || v > gsSaveGetEntryScore(record, entry)) {
        gsSaveSetActScore(record, v, entry);
        gsSaveSetEntryScoreSent(record, entry, 0);
    }
    // Remembers the act while a special stage is played; specialBookkeeping later reads it to fill
    // the gem's record.
    s.cutsceneStage = playFlag(GM_MAIN_SPECIAL_RING) ? w->stage : kNoStage;
}

void writeSpecialRecord(GM_CLEAR_DEMO_WORK* w) {
    GS_SPECIAL_RECORD* record = gsSaveFindSpecialRecord(&status().save, w->stage);
    const bool cleared = playFlag(GM_MAIN_SPECIAL_WON);
    // A win that is not a first clear pays a life. It stands before the early returns, so it holds
    // in both modes and without a record.
    if (cleared && !w->firstClear)
        gmPlyAddLife(gmMainWork.player);
    if (record == nullptr || !cleared)
        return;
    if (w->mode == 1) {
        const int32_t t = w->clearTime;
        // The comparison is the reverse of the acts': here the time is what was left, so more is
        // better.
        if (!(record->setBits & GS_SAVE_SET_TIME) || t > gsSaveGetSpecialTime(record)) {
            gsSaveSetSpecialTime(record, t);
            gsSaveSetSpecialTimeSent(record, 0);
            w->flags |= GM_CLRDM_NEW_RECORD;
        }
        return;
    }
    const int32_t v = storedTotal(w);
    if (!(record->setBits & GS_SAVE_SET_SCORE) || v > gsSaveGetSpecialScore(record)) {
        gsSaveSetSpecialScore(record, v);
        gsSaveSetSpecialScoreSent(record, 0);
        w->flags |= GM_CLRDM_SPECIAL_RECORD;
    }
}

void writeRecords(GM_CLEAR_DEMO_WORK* w) {
    GS_GAME_STATUS& s = status();
    if (w->special)
        writeSpecialRecord(w);
    else
        writeActRecord(w);
    uint32_t* progress = &s.save.progress;
    gsSaveSetKillCount(progress, s.enemyKills > kLivesMax ? kLivesMax : s.enemyKills);
    gsSaveSetLives(progress, s.livesCarried > kLivesMax ? kLivesMax : s.livesCarried);
    if (isFinalStage(w->stage)) {
        // The count climbs to 2 and then stays, though it is still written to the save each time.
        if (s.finalClears < kFinalMax)
            s.finalClears += 1;
        gsSaveSetFinalCount(progress, s.finalClears);
    }
}

// ---- sprites ----

GM_OBJ_WORK* commonSprite(int32_t part, uint32_t flags = 0) {
    return gmActSpriteCreate(gmActCockpit(), kCommonAnim, gmActTexList(&textures[0]), part, flags);
}

GM_OBJ_WORK* langSprite(int32_t part, uint32_t flags = 0) {
    // The language is read again here, so it has to be the one gmClearDemoLoadTextures used, or
    // the animation and its textures would not match.
    return gmActSpriteCreate(gmActCockpit(), kLanguageAnim + 2 * language(),
                             gmActTexList(&textures[1]), part, flags);
}

// Digits keep the frame they are given.
GM_OBJ_WORK* digitSprite(int32_t part) {
    GM_OBJ_WORK* sprite = commonSprite(part, GM_DISP_HIDDEN);
    // With the speed at 0 the frame number is the digit, and showDigits or buildClock picks it.
    gmActSpriteSetSpeed(sprite, 0.0f);
    return sprite;
}

// The act number 1-3 within its zone; specials 21-23 count 1-3, 24-27 as 3.
int32_t actInZone(int32_t stage) {
    if (isSpecialStage(stage))
        return stage - kStageFirstSpecial < 3 ? stage - kStageFirstSpecial + 1 : 3;
    return stage % 4 + 1;
}

void buildHeadline(GM_CLEAR_DEMO_WORK* w) {
    GM_CLEAR_DEMO_SPRITES& sp = w->sprites;
    const int32_t lang = language();
    const int32_t stage = w->stage;
    // Plain acts only; boss, final and special stages each have their own headline or frame part.
    const bool act = !isBossStage(stage) && !isFinalStage(stage) && !isSpecialStage(stage);
    // German gets no prefix sprite at all, and the languages not named here share part 0.
    if (lang == GS_LANG_ITALIAN)
        sp.headPrefix = commonSprite(84);
    else if (lang == GS_LANG_SPANISH)
        sp.headPrefix = commonSprite(85);
    else if (lang != GS_LANG_GERMAN)
        sp.headPrefix = commonSprite(0);

    int32_t headline = isSpecialStage(stage) ? 13 : isFinalStage(stage) ? 2 : 1;
    if (act)
        headline = lang == GS_LANG_GERMAN ? 0 : 2;
    sp.headline = langSprite(headline);
    if (act && (lang == GS_LANG_JAPANESE || lang == GS_LANG_ENGLISH))
        sp.actWord = langSprite(3);
    sp.actFrame = langSprite(isBossStage(stage) ? 5 : isFinalStage(stage) ? 6 : 4);
    // Boss and final stages carry no act number, so the number below is built for acts and
    // specials only.
    if (isBossStage(stage) || isFinalStage(stage))
        return;
    int32_t first = 1;
    if (lang == GS_LANG_GERMAN)
        first = 81;
    else if (lang == GS_LANG_FRENCH)
        first = 93;
    else if (lang == GS_LANG_ITALIAN || lang == GS_LANG_SPANISH)
        first = 96;
    // The three numbers lie side by side from first on. Stage 5 in German is act 5 % 4 + 1 = 2 and
    // takes part 81 + 2 - 1 = 82.
    const int32_t part = first + actInZone(stage) - 1;
    sp.actNumber = act ? commonSprite(part) : langSprite(part);
}

void buildTally(GM_CLEAR_DEMO_WORK* w) {
    GM_CLEAR_DEMO_SPRITES& sp = w->sprites;
    // The parts run on in blocks: 4-8 for the time, 9-13 for the rings and, below, 18-26 for the
    // total.
    for (int i = 0; i < 5; ++i) {
        sp.timeDigits[i] = digitSprite(4 + i);
        sp.ringDigits[i] = digitSprite(9 + i);
    }
    for (int i = 0; i < 9; ++i)
        sp.totalDigits[i] = digitSprite(18 + i);
    for (int i = 0; i < 3; ++i) {
        sp.totalSigns[i] = commonSprite(14 + i, GM_DISP_HIDDEN);
        sp.labels[i] = langSprite(18 + i);
    }
    sp.extraLife[0] = commonSprite(70, GM_DISP_HIDDEN);
    sp.extraLife[1] = commonSprite(71, GM_DISP_HIDDEN);
    sp.extraLife[2] = langSprite(10, GM_DISP_HIDDEN);
    const bool pad = kyConfig != nullptr && kyConfig->input == 1;
    static constexpr int32_t kPromptParts[3] = {100, 101, 102};
    for (int i = 0; i < 3; ++i)
        sp.prompt[i] = commonSprite(kPromptParts[i]);
    sp.prompt[3] = commonSprite(pad ? 104 : 103);
    // promptStep reads the frame of this sprite to time all five, so it has to run in step with
    // the others.
    sp.prompt[4] = langSprite(21);
    if (!w->special)
        return;
    sp.special[0] = commonSprite(11);
    if (w->firstClear)
        sp.special[1] = commonSprite(12);
    sp.special[2] = commonSprite(13);
    for (int32_t i = 0; i < w->gemCount && i < 7; ++i) {
        // The gem just won takes its part from the row at 34, the rest from the row at 42. A first
        // win in stage 23 has index 2, so part 36 replaces part 44.
        const bool thisGem = w->firstClear && i == w->specialIndex;
        sp.gems[i] = commonSprite((thisGem ? 34 : 42) + i);
    }
}

void buildTimeAttack(GM_CLEAR_DEMO_WORK* w) {
    GM_CLEAR_DEMO_SPRITES& sp = w->sprites;
    sp.clockLabel = langSprite(15);
    sp.superMark = commonSprite(56);
    gmActSpriteSetSpeed(sp.superMark, 0.0f);
    // The sprite stands still, and its frame serves as a yes or no.
    gmActSpriteSetFrame(sp.superMark, playFlag(GM_MAIN_SUPER_USED) ? 1.0f : 0.0f);
    // Stays hidden and still until attackClock finds a new record and starts it from frame 0.
    sp.newRecord = langSprite(14, GM_DISP_HIDDEN | GM_DISP_NO_MOTION);
}

void buildMenu(GM_CLEAR_DEMO_WORK* w) {
    GM_CLEAR_DEMO_SPRITES& sp = w->sprites;
    sp.menuFrame = commonSprite(99, GM_DISP_HIDDEN);
    sp.menuItems[0] = langSprite(16, GM_DISP_HIDDEN);
    sp.menuItems[1] = langSprite(17, GM_DISP_HIDDEN);
    for (GM_OBJ_WORK* item : sp.menuItems)
        gmActSpriteSetSpeed(item, 0.0f);
    // Frame 1 is the chosen look, the same as in selectItem, so the first item starts out chosen.
    gmActSpriteSetFrame(sp.menuItems[0], 1.0f);
}

void buildClock(GM_CLEAR_DEMO_WORK* w) {
    GM_CLEAR_DEMO_SPRITES& sp = w->sprites;
    for (int i = 0; i < 7; ++i)
        sp.clock[i] = digitSprite(49 + i);
    // Places 1 and 4 lie between the number groups and keep frame 0. A time of 1:23.45 gives 1, 0,
    // 2, 3, 0, 4, 5.
    const int32_t digits[7] = {w->minutes % 10,   0, w->seconds / 10,
                               w->seconds % 10,   0, w->hundredths / 10,
                               w->hundredths % 10};
    for (int i = 0; i < 7; ++i)
        gmActSpriteSetFrame(sp.clock[i], static_cast<float>(digits[i]));
    // The digits were made hidden; from here on display shows them by the first of these flags.
    w->flags |= GM_CLRDM_SHOW_CLOCK | GM_CLRDM_SHOW_CLOCK2;
}

void showIf(GM_OBJ_WORK* sprite, bool shown) {
    if (shown)
        gmActSpriteClearFlags(sprite, GM_DISP_HIDDEN);
    else
        gmActSpriteSetFlags(sprite, GM_DISP_HIDDEN);
}

// A row of digit sprites showing the value, least significant last; leading
// zeros hidden (a value of 9 or less shows its last digit).
void showDigits(GM_OBJ_WORK* const* sprites, int count, int32_t value, bool shown) {
    int32_t rest = value < 0 ? 0 : value;
    for (int i = count - 1; i >= 0; --i) {
        // Leading means that nothing is left above this place. For 120 in five places the last
        // three show 1, 2 and 0, and the two in front are hidden. The last place is exempt, so 0
        // still shows one digit.
        const bool lead = i < count - 1 && rest == 0;
        gmActSpriteSetFrame(sprites[i], static_cast<float>(rest % 10));
        showIf(sprites[i], shown && !lead);
        rest /= 10;
    }
}

// ---- the per-frame display ----

bool promptHeldAway(const GM_CLEAR_DEMO_WORK* w) {
    return isFinalStage(w->stage) || playFlag(GM_MAIN_SPECIAL_RING) ||
           (w->special && status().cutsceneStage == kNoStage);
}

void promptStep(GM_CLEAR_DEMO_WORK* w) {
    GM_OBJ_WORK* const* prompt = w->sprites.prompt;
    const bool y = (pressed() & kButtonY) != 0;
    // In these cases the prompt is kept out of sight, and Y skips at once without any frame test.
    if (promptHeldAway(w)) {
        for (int i = 0; i < 5; ++i)
            gmActSpriteSetFlags(prompt[i], GM_DISP_HIDDEN | GM_DISP_HOLD);
        if (y)
            w->flags |= GM_CLRDM_SKIP;
        return;
    }
    // Held at frame 290 the prompt stays up and waits for Y: the sprites'
    // draw routine advances a sprite under the hold flag alone, so the held
    // sprites also keep their animation still until Y lets them run on.
    const float frame = gmActSpriteGetFrame(prompt[4]);
    // The window is one frame wide, and the held animation keeps the sprite inside it for as long
    // as Y is not pressed.
    if (frame >= kPromptHold && frame < kPromptHold + 1.0f) {
        // The hold flags are not yet set on the first held frame, so the trace is written once per
        // hold and not on every frame.
        if (prompt[4] != nullptr && (prompt[4]->dispFlags & kPromptHeld) != kPromptHeld)
            gsSeqTrace("act result: next-stage prompt");
        for (int i = 0; i < 5; ++i)
            gmActSpriteSetFlags(prompt[i], kPromptHeld);
        // This press only lets the prompt run on and raises the window flag. The skip needs
        // another press once frame 307 is reached.
        if (y) {
            for (int i = 0; i < 5; ++i)
                gmActSpriteClearFlags(prompt[i], kPromptHeld | GM_DISP_HIDDEN);
            gmMainWork.flags |= GM_MAIN_NEXT_STAGE_WINDOW;
        }
    } else if (frame >= kPromptReady && y) {
        w->flags |= GM_CLRDM_SKIP;
    }
}

void display(GM_CLEAR_DEMO_WORK* w) {
    GM_CLEAR_DEMO_SPRITES& sp = w->sprites;
    // Blinking starts with the extra life and shows the signs for 30 frames, then hides them for
    // 10. The flag is not cleared later, so it goes on to the end.
    if (w->flags & GM_CLRDM_EXTRA_LIFE) {
        w->blinkTimer += static_cast<float>(w->speed);
        const bool on = (w->flags & GM_CLRDM_BLINK_ON) != 0;
        if (w->blinkTimer >= (on ? kBlinkOn : kBlinkOff)) {
            w->flags ^= GM_CLRDM_BLINK_ON;
            w->blinkTimer = 0.0f;
        }
    }
    // Mode 1 builds no prompt sprites, so the step is left out there.
    if (w->mode != 1)
        promptStep(w);
    for (GM_OBJ_WORK* sign : sp.totalSigns)
        showIf(sign, (w->flags & GM_CLRDM_SHOW_SIGNS) != 0);
    for (GM_OBJ_WORK* sign : sp.extraLife)
        showIf(sign, (w->flags & GM_CLRDM_BLINK_ON) != 0);
    // The bonus fields are the amounts still to be counted, so these rows fall while the total
    // rises.
    showDigits(sp.timeDigits, 5, w->timeBonus, (w->flags & GM_CLRDM_SHOW_TIME) != 0);
    showDigits(sp.ringDigits, 5, w->ringBonus, (w->flags & GM_CLRDM_SHOW_RINGS) != 0);
    showDigits(sp.totalDigits, 9, w->totalShown, (w->flags & GM_CLRDM_SHOW_TOTAL) != 0);
    for (GM_OBJ_WORK* digit : sp.clock)
        showIf(digit, (w->flags & GM_CLRDM_SHOW_CLOCK) != 0);
}

// ---- the tally ----

void fadeToOpaque(bool white) {
    const int c = white ? 255 : 0;
    // The colour stays the same and only the last component climbs from 0 to 255, over 32 frames.
    urFadeStart(0, 0, c, c, c, 0, c, c, c, 255, kFadeFrames);
}

void countUp(GM_CLEAR_DEMO_WORK* w) {
    // Takes at most 100 from each bonus per call and adds the same to the total, so nothing is
    // lost. Bonuses of 250 and 100 need three calls, which add 200, 100 and 50.
    const int32_t time = w->timeBonus < kCountStep ? w->timeBonus : kCountStep;
    const int32_t ring = w->ringBonus < kCountStep ? w->ringBonus : kCountStep;
    w->timeBonus -= time;
    w->ringBonus -= ring;
    w->totalShown += time + ring;
    if (w->timeBonus == 0 && w->ringBonus == 0) {
        w->countStep = nullptr;
        w->flags |= GM_CLRDM_COUNTED;
    }
}

void tallyEnd(GM_CLEAR_DEMO_WORK* w) {
    display(w);
    // The task ends only when the fade has covered the screen, so the sprites do not vanish in
    // plain sight.
    if (urFadeIsDone())
        w->flags |= GM_CLRDM_FINISHED;
}

void tallyWaitLong(GM_CLEAR_DEMO_WORK* w) {
    display(w);
    // The length was chosen in tallyCount: 270 frames when a life is due, 120 otherwise.
    if (!waited(w, w->duration))
        return;
    fadeToOpaque(w->special != 0);
    // A prompt still waiting for Y would stay frozen during the fade, so it is moved on to frame
    // 307 and let go.
    for (GM_OBJ_WORK* sprite : w->sprites.prompt) {
        if (gmActSpriteGetFrame(sprite) < kPromptReady)
            gmActSpriteSetFrame(sprite, kPromptReady);
        gmActSpriteClearFlags(sprite, kPromptHeld);
    }
    go(w, tallyEnd);
}

void tallyExtraLife(GM_CLEAR_DEMO_WORK* w) {
    display(w);
    if (!waited(w, kExtraLifeWait))
        return;
    // The life is given once, because the step changes right after.
    if (w->flags & GM_CLRDM_EXTRA_LIFE) {
        gmSoundPlayJingle(GM_JINGLE_1UP);
        gmPlyAddLife(gmMainWork.player);
    }
    go(w, tallyWaitLong);
}

void tallyCount(GM_CLEAR_DEMO_WORK* w) {
    display(w);
    // Stands before the input is read, so a skip pressed now takes effect on the next frame. Both
    // ways out meet here and set exactly the end values, whatever countUp has reached.
    if (w->flags & (GM_CLRDM_SKIP | GM_CLRDM_COUNTED)) {
        w->timeBonus = w->timeBonusFinal;
        w->ringBonus = w->ringBonusFinal;
        w->totalShown = w->total;
        w->countStep = nullptr;
        // Cleared so that a used skip is not read a second time by a later step.
        w->flags &= ~(GM_CLRDM_SKIP | GM_CLRDM_COUNTED);
        // The whole total decides, so a high score with small bonuses also earns the life.
        if (w->total >= kExtraLifeTotal) {
            w->duration = kLongWait;
            w->flags |= GM_CLRDM_EXTRA_LIFE;
        } else {
            w->duration = kShortWait;
        }
        gsSoundPlaySe(nullptr, "Result2");
        gsAchieveCheckGroup(GS_ACHIEVE_GROUP_RESULT);
        go(w, tallyExtraLife);
        return;
    }
    const uint16_t skip =
        static_cast<uint16_t>(gsMenuButtons.decide | gsMenuButtons.cancel) | kButtonStart;
    if (pressed() & skip)
        w->flags |= GM_CLRDM_SKIP;
    w->timer += static_cast<float>(w->speed);
    // At speed 1 the timer passes 1 on every second frame, so a time bonus of 50000 takes 500
    // steps or about 1000 frames.
    if (w->countStep != nullptr && w->timer > 1.0f) {
        w->countStep(w);
        w->timer = 0.0f;
        gsSoundPlaySe(nullptr, "Result1");
    }
}

void tallyPause(GM_CLEAR_DEMO_WORK* w) {
    display(w);
    if (!waited(w, kTallyWait))
        return;
    w->countStep = countUp;
    go(w, tallyCount);
}

void tallyRows(GM_CLEAR_DEMO_WORK* w) {
    display(w);
    const GM_CLEAR_DEMO_SPRITES& sp = w->sprites;
    // Each row of digits appears when its label has finished moving. Only the third label leads on
    // to the pause.
    if (gmActSpriteIsEnd(sp.labels[0]))
        w->flags |= GM_CLRDM_SHOW_TIME;
    if (gmActSpriteIsEnd(sp.labels[1]))
        w->flags |= GM_CLRDM_SHOW_RINGS;
    if (gmActSpriteIsEnd(sp.labels[2])) {
        w->flags |= GM_CLRDM_SHOW_TOTAL | GM_CLRDM_SHOW_SIGNS;
        go(w, tallyPause);
    }
}

// ---- the time-attack menu ----

void freezeStage(GM_CLEAR_DEMO_WORK* w) {
    GM_PLY_WORK* ply = player();
    if (ply != nullptr)
        ply->plyFlags |= GM_PLY_FLAG_CLEAR_DEMO;
    GS_BGM_PLAYER* const music[3] = {gmSoundStage.music, gmSoundStage.jingle, gmSoundStage.powerUp};
    for (GS_BGM_PLAYER* record : music) {
        if (record != nullptr)
            gsSoundStopBgm(record, 0);
    }
    gsSoundStopAllSe();
    if (GM_MAP_MAIN_WORK* map = gmMapMainGetWork())
        map->flags |= GM_MAP_MAIN_FROZEN;
    if (GM_FIX_WORK* hud = gmFixGetWork())
        hud->flags |= GM_FIX_HIDDEN;
    // Hides the player along with the rest, so the player's own hidden flag has to be cleared
    // after this call.
    gmHideAllObjects();
    gmRingManagerStop();
    gmMainWork.flags |= GM_MAIN_STAGE_HELD;
    gmMainWork.waterLevel = 0xFFFF;
    if (gmMainStageZone(w->stage) == 2)
        gmWaterSurfaceStop();
    gmMainWork.flags &= ~(GM_MAIN_TIMER_ON | GM_MAIN_FRAME_COUNT_ON);
    if (ply != nullptr) {
        GM_OBJ_WORK& obj = ply->obj;
        obj.dispFlags &= ~GM_DISP_HIDDEN;
        if (const OBJ_CAMERA_WORK* camera = objCameraGet(0)) {
            // Puts the player at the camera's centre, with y negated because the camera's y runs
            // up. Speeds are cleared next, or the player would drift away from that place.
            obj.pos.x = zuFloatToInt(camera->pos.x * 4096.0f);
            obj.pos.y = zuFloatToInt(-camera->pos.y * 4096.0f);
        }
        obj.vel = obj.accel = GM_OBJ_VEC{0, 0, 0};
        obj.groundSpeed = 0;
        // Needs the new position, since the scroll window is laid around it.
        gmGmkScrollAreaApply(&kFreezeArea, obj.pos.x, obj.pos.y);
        gmPlyChangeStateAndEnter(&ply->obj, kStateResultHold);
    }
    gmFreezeObjectKinds(kFrozenKinds);
    if (status().statusFlag & GS_STATUS_SAVE_IN_USE) {
        gmPadVibStart(0, 0, 0, 0, -1.0f, 0.0f, 0.0f, 0.0f);
        if (gsCurrentPad >= 0 && gsCurrentPad < KY_PAD_COUNT)
            kyPadVibrate(gsCurrentPad, 0, 0);
    }
    GM_CLEAR_DEMO_SPRITES& sp = w->sprites;
    // buildMenu made these hidden; they may show only now that the black screen covers the change.
    gmActSpriteClearFlags(sp.menuFrame, GM_DISP_HIDDEN);
    gmActSpriteClearFlags(sp.menuItems[0], GM_DISP_HIDDEN);
    gmActSpriteClearFlags(sp.menuItems[1], GM_DISP_HIDDEN);
    for (int i = 0; i < 14; ++i)
        objSetLayerPlan(i, kMenuLayerPlan[i], i >= 2 ? 1 : 0);
}

void menuFinish(GM_CLEAR_DEMO_WORK* w) {
    if (urFadeIsDone())
        w->flags |= GM_CLRDM_FINISHED;
}

void menuRetryRun(GM_CLEAR_DEMO_WORK* w) {
    const GM_OBJ_WORK* obj = gmMainWork.player;
    // Holds the fade back until the player has run out of view. Without a player there is nothing
    // to wait for.
    if (obj != nullptr && !objIsOutOfView(obj->pos.x, obj->pos.y, obj->viewMargin, obj->viewLeft,
                                          obj->viewTop, obj->viewRight, obj->viewBottom))
        return;
    // mainProc turns this into GM_MAIN_RETRY after the task is gone.
    w->flags |= GM_CLRDM_RETRY;
    fadeToOpaque(false);
    go(w, menuFinish);
}

void selectItem(GM_CLEAR_DEMO_WORK* w, int32_t item) {
    if (item != w->menuItem)
        gsSoundPlaySe(nullptr, "Cursol");
    w->menuItem = item;
    gmActSpriteSetFrame(w->sprites.menuItems[item], 1.0f);
    // The other item is found as 1 - item, so item has to be 0 or 1.
    gmActSpriteSetFrame(w->sprites.menuItems[1 - item], 0.0f);
}

void menuRun(GM_CLEAR_DEMO_WORK* w) {
    // Input counts only after the fade-in is over.
    if (!urFadeIsDone())
        return;
    const uint16_t keys = pressed();
    const KY_PAD* pad =
        gsCurrentPad >= 0 && gsCurrentPad < KY_PAD_COUNT ? &kyPad[gsCurrentPad] : nullptr;
    // The stick works for up and down alone; cancel and decide below read the buttons only.
    const uint16_t dirs = static_cast<uint16_t>(keys | (pad != nullptr ? pad->stickPressed : 0));
    // Cancel is tested first and wins if both buttons are pressed in one frame.
    if (keys & gsMenuButtons.cancel) {
        w->flags |= GM_CLRDM_LEAVE;
        gsSoundPlaySe(nullptr, "Cancel");
    } else if (keys & gsMenuButtons.decide) {
        // In this menu the skip flag means retry, and leaving has a flag of its own.
        w->flags |= w->menuItem == 0 ? GM_CLRDM_SKIP : GM_CLRDM_LEAVE;
        gsSoundPlaySe(nullptr, "Ok");
    } else if (dirs & gsMenuButtons.up) {
        selectItem(w, 0);
    } else if (dirs & gsMenuButtons.down) {
        selectItem(w, 1);
    }
    if (w->flags & GM_CLRDM_SKIP) {
        if (gmMainWork.player != nullptr)
            gmPlyChangeStateAndEnter(gmMainWork.player, kStateRetryRun);
        go(w, menuRetryRun);
    } else if (w->flags & GM_CLRDM_LEAVE) {
        urFadeStartPreset(1, 0, kFadeFrames);
        go(w, menuFinish);
    }
}

void menuFadeIn(GM_CLEAR_DEMO_WORK* w) {
    urFadeStartPreset(0, 0, kFadeFrames);
    go(w, menuRun);
}

// Behind the black screen: the freeze and the menu, then the fade back in
// (at once in a special stage, the next frame otherwise).
void menuBuild(GM_CLEAR_DEMO_WORK* w) {
    if (!urFadeIsDone())
        return;
    if (!w->menuBuilt) {
        // menuBuilt keeps the freeze to a single run, as this step is entered again on the next
        // frame in ordinary stages.
        freezeStage(w);
        w->menuBuilt = 1;
        if (!w->special)
            return;
    }
    menuFadeIn(w);
}

void attackWaitMenu(GM_CLEAR_DEMO_WORK* w) {
    display(w);
    if (pressed() & gsMenuButtons.decide)
        w->flags |= GM_CLRDM_SKIP;
    w->timer += static_cast<float>(w->speed);
    // In the record case the timer already holds the frames of the sign's animation: after 40 of
    // them, about 140 remain of the 180.
    if (w->timer <= w->duration && !(w->flags & GM_CLRDM_SKIP))
        return;
    // Must be cleared before the menu, since menuRun would take a leftover skip as the choice to
    // retry.
    w->flags &= ~GM_CLRDM_SKIP;
    fadeToOpaque(false);
    go(w, menuBuild);
}

void attackRecord(GM_CLEAR_DEMO_WORK* w) {
    display(w);
    w->timer += static_cast<float>(w->speed);
    if (!gmActSpriteIsEnd(w->sprites.newRecord))
        return;
    gmSoundPlayJingle(GM_JINGLE_NEW_RECORD);
    // Set without go, which would clear the timer that attackWaitMenu goes on counting.
    w->step = attackWaitMenu;
}

void attackClock(GM_CLEAR_DEMO_WORK* w) {
    display(w);
    if (!waited(w, kClockWait))
        return;
    // writeActRecord or writeSpecialRecord set this flag before the first frame was shown.
    if (w->flags & GM_CLRDM_NEW_RECORD) {
        GM_OBJ_WORK* sign = w->sprites.newRecord;
        gmActSpriteClearFlags(sign, GM_DISP_HIDDEN | GM_DISP_NO_MOTION);
        gmActSpriteSetFrame(sign, 0.0f);
        gmActSpriteSetSpeed(sign, 1.0f);
        w->duration = kRecordWait;
        go(w, attackRecord);
    } else {
        w->duration = kShortWait;
        go(w, attackWaitMenu);
    }
    gsAchieveCheckGroup(GS_ACHIEVE_GROUP_RESULT);
}

void attackLabel(GM_CLEAR_DEMO_WORK* w) {
    display(w);
    if (!gmActSpriteIsEnd(w->sprites.clockLabel))
        return;
    buildClock(w);
    go(w, attackClock);
}

void mainProc(GS_TASK_HEADER* header) {
    GM_CLEAR_DEMO_WORK* w = static_cast<GM_CLEAR_DEMO_WORK*>(gsTaskGetWork(header));
    if (!(w->flags & GM_CLRDM_FINISHED)) {
        if (w->step != nullptr)
            w->step(w);
        return;
    }
    // Copied out first, because the work block belongs to the task that is killed next.
    const uint32_t flags = w->flags;
    const uint16_t stage = w->stage;
    gmClearDemoKill();
    // Special stages leave the remembered act alone. For acts this also covers mode 1 and the
    // retry menu, which do not reach the line in writeActRecord.
    if (stage < kStageFirstSpecial)
        status().cutsceneStage = playFlag(GM_MAIN_SPECIAL_RING) ? stage : kNoStage;
    gmMainWork.flags |= GM_MAIN_RESULT_DONE;
    if (flags & GM_CLRDM_RETRY)
        gmMainWork.flags |= GM_MAIN_RETRY;
}

void release(GS_TASK_HEADER* header) {
    // Compared first, so the release of an older task cannot clear the holder of a newer one.
    if (holder == header)
        holder = nullptr;
}

GM_CLEAR_DEMO_WORK* create() {
    GS_TASK_HEADER* header =
        gmActTaskCreate("CLRDM_MAIN", mainProc, release, 0, kPriority, sizeof(GM_CLEAR_DEMO_WORK));
    if (header == nullptr)
        return nullptr;
    holder = header;
    GM_CLEAR_DEMO_WORK* w = static_cast<GM_CLEAR_DEMO_WORK*>(gsTaskGetWork(header));
    w->speed = 1;
    w->stage = status().stageId;
    // Any play mode other than 1 is treated as the ordinary tally.
    w->mode = status().playMode == 1 ? 1 : 0;
    w->special = w->stage > 20 ? 1 : 0;
    // Stands for no gem; specialBookkeeping replaces it after a win.
    w->specialIndex = -1;
    return w;
}

}  // namespace

int32_t gmClearDemoActBonus(int32_t stage, int32_t clearTime) {
    // The range test also guards the row index of the threshold table.
    if (stage < 0 || stage >= GM_CLEAR_DEMO_STAGES || (status().statusFlag & GS_STATUS_TIME_OUT))
        return 0;
    uint16_t minutes = 0, seconds = 0;
    dmFrameToTime(static_cast<uint32_t>(clearTime), &minutes, &seconds, nullptr);
    const int32_t t = minutes * 60 + seconds;
    for (int i = 0; i < GM_CLEAR_DEMO_THRESHOLDS; ++i) {
        // The first threshold above the time decides, and the test is strict: 59 seconds passes a
        // threshold of 60, while 60 seconds goes on to the next one. A time that passes none earns
        // nothing.
        if (t < gmClearDemoThresholds[stage][i])
            return gmClearDemoTimeBonus[i];
    }
    return 0;
}

void gmClearDemoCreate() {
    GM_CLEAR_DEMO_WORK* w = create();
    if (w == nullptr)
        return;
    // The order matters. This fills the time and total that writeRecords stores, and
    // specialBookkeeping sets firstClear, which writeRecords and the sprite building then read.
    computeBonuses(w);
    if (w->special)
        specialBookkeeping(w);
    writeRecords(w);

    buildHeadline(w);
    if (w->mode == 1) {
        buildTimeAttack(w);
        buildMenu(w);
    } else {
        buildTally(w);
    }
    // Final stages have their own jingle; every other stage, special ones included, gets the
    // common one.
    if (isFinalStage(w->stage))
        gmSoundPlayFinalClearJingle();
    else
        gmSoundPlayClearJingle();
    w->step = w->mode == 1 ? attackLabel : tallyRows;
}

void gmClearDemoRetryMenuCreate() {
    GM_CLEAR_DEMO_WORK* w = create();
    if (w == nullptr)
        return;
    buildMenu(w);
    // No bonuses or records here: the screen goes black first, and menuBuild waits for that before
    // it freezes the stage.
    fadeToOpaque(false);
    w->step = menuBuild;
}

void gmClearDemoKill() {
    GS_TASK_HEADER* header = holder;
    // Cleared before the kill, so gmClearDemoWork gives null from this point on and release finds
    // nothing left to clear.
    holder = nullptr;
    gsTaskKill(header);
}

GM_CLEAR_DEMO_WORK* gmClearDemoWork() {
    return holder != nullptr ? static_cast<GM_CLEAR_DEMO_WORK*>(gsTaskGetWork(holder)) : nullptr;
}

void gmClearDemoLoadTextures() {
    holder = nullptr;
    GM_ACT_ARCHIVE* cockpit = gmActCockpit();
    gmActTexLoad(&textures[0], cockpit, kCommonTex);
    // The set follows the language at this moment, and langSprite must find the same one when the
    // sprites are built.
    gmActTexLoad(&textures[1], cockpit, kLanguageTex + 2 * language());
}

int gmClearDemoTexturesReady() { return gmActTexAllReady(textures, 2); }

void gmClearDemoReleaseTextures() { gmActTexReleaseAll(textures, 2); }

int gmClearDemoFreeTextures() { return gmActTexFreeAll(textures, 2); }

void gmClearDemoReleaseTexturesNow() { gmActTexReleaseAllNow(textures, 2); }
