// The HUD: the three texture sets from the cockpit archive, the task and its
// element set-up tables by mode, the rings, score, time and lives elements
// (digit split, blink, warning, pulse), the card rows with their adds,
// merges and removals, and the sprites' draw routine.
#include "game/stage/gm_fix.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/gimmick/gm_gimmick.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gm_obj_sprite.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_act_screen.h"
#include "game/stage/gm_eff.h"
#include "game/system/core/dm_disp.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/zu/zu_math.h"

// timeUpdate calls this with a null player, so any routine assigned here has to accept one.
void (*gmFixPlayCue)(GS_SE_PLAYER* player, const char* cue) = gsSoundPlaySe;

namespace {

constexpr uint32_t kPriority = 0x4800;
// FX32 positions count 4096 units to the pixel, so kCardY is 600 * 4096 = 2457600.
constexpr int kPixel = 4096;

// Cockpit members by language row: the KYA members (main, special stage,
// language) and their texture archives.
constexpr int kColumns = 3;
constexpr int kColMain = 0;
constexpr int kColSpecial = 1;
constexpr int kColLanguage = 2;
// Rows are chosen by language() and columns by the kCol constants. Each entry pairs with the one
// at the same place in kTexMembers, so both tables must change together.
constexpr int32_t kAnimMembers[6][kColumns] = {{0, 2, 10}, {0, 2, 14}, {0, 2, 4},
                                               {0, 2, 8},  {0, 2, 6},  {0, 2, 12}};
constexpr int32_t kTexMembers[6][kColumns] = {{1, 3, 11}, {1, 3, 15}, {1, 3, 5},
                                              {1, 3, 9},  {1, 3, 7},  {1, 3, 13}};

// Sprite ids in the main animation.
constexpr int32_t kRingIds[4] = {0, 1, 2, 3};
constexpr int32_t kScoreLabelId = 4;
constexpr int32_t kScoreFirstDigitId = 5;
constexpr int32_t kTimeIds[GM_FIX_TIME_SPRITES] = {14, 15, 16, 17, 18, 19, 20, 21};
// The position in the list, not the id, decides what a sprite shows: timeApply writes minutes to
// 1, separators to 2 and 5, seconds to 3 and 4, hundredths to 6 and 7. That is why 30 stands
// before 29.
constexpr int32_t kTimeAttackIds[GM_FIX_TIME_SPRITES] = {27, 28, 30, 29, 31, 32, 33, 34};
constexpr int32_t kLivesIds[5] = {22, 23, 24, 25, 26};
constexpr int32_t kCardIds[2] = {45, 46};

// Frames 0 to 9 of a ring digit are the numerals; this frame replaces all three digits when the
// player has no rings.
constexpr float kEmptyRingGlyph = 10.0f;
// blinkStep counts down before it compares, so 19 to 10 are ten shown frames and 9 to 0 ten hidden
// ones, after which the timer reloads to 20.
constexpr int32_t kBlinkStart = 20;
constexpr int32_t kBlinkOff = 10;
constexpr int32_t kBlinkThreshold = 10;
constexpr int32_t kShownMax = 999;
// At 60 frames a second this is one frame short of ten minutes, which keeps the minutes within
// their single digit.
constexpr uint32_t kTimeCap = 35999;
constexpr uint16_t kWarnMinutes = 9;
constexpr uint16_t kWarnSeconds = 40;
constexpr uint16_t kSpecialWarnSeconds = 20;
constexpr int32_t kWhite = static_cast<int32_t>(0xFFFFFFFFu);
constexpr int32_t kWarnRed = static_cast<int32_t>(0xFF0000FFu);
// Added to a digit's frame during the warning when the sprites carry a second glyph set: a 4 then
// shows frame 14.
constexpr float kAltGlyphOffset = 10.0f;

constexpr FX32 kCardStartX = -60 * kPixel;
constexpr FX32 kCardY = 600 * kPixel;
constexpr FX32 kCardZ = 10 * kPixel;
constexpr FX32 kCardSpacing = 64 * kPixel;
// The resting place of slot 0 in units of kCardSpacing: slot 0 rests at 640 pixels, slot 1 at 576,
// slot 2 at 512.
constexpr int32_t kCardLastPlace = 10;
constexpr FX32 kCardSlide = 20 * kPixel;
constexpr FX32 kCardMergeY = 536 * kPixel;
constexpr FX32 kCardRise = 5 * kPixel;
constexpr FX32 kCardMergeStep = 5 * kPixel;
constexpr FX32 kCardEffectReach = 10 * kPixel;
constexpr int32_t kCardEffectMade = 0x8;  // beside the state bits: this merge has its effect
constexpr int32_t kMergeEffectZone = 1;
constexpr int32_t kMergeEffectIndex = 2;
constexpr int32_t kMergeEffectShiftX = 160;
constexpr FX32 kMergeEffectZ = 288 * kPixel;

// One texture set per column, used by makeSprite and the texture functions below. Killing the HUD
// task leaves them alone; they go only through their own release calls.
GM_ACT_TEX sets[kColumns];
GS_TASK_HEADER* fixTask = nullptr;
// Null whenever no HUD exists. The draw routine and the outside operations test it, which makes
// them do nothing before creation and after release.
GM_FIX_WORK* fixWork = nullptr;

int32_t language() {
    const int32_t lang = gsGetLanguage();
    // A language outside the six rows falls back to English, so the member tables are never
    // indexed out of range.
    return lang >= 0 && lang < 6 ? lang : GS_LANG_ENGLISH;
}

GM_PLY_WORK* player() { return reinterpret_cast<GM_PLY_WORK*>(gmMainWork.player); }

// ---- sprites ----

// A plain object drawn by the HUD, showing part `id` of the column's
// animation; it has no animation when the member or the archive is missing.
GM_OBJ_WORK* makeSprite(int column, int32_t id) {
    GM_OBJ_WORK* obj = gmObjCreatePlain();
    if (obj == nullptr)
        return nullptr;
    obj->drawProc = gmFixDrawSprite;
    GM_ACT_ARCHIVE* cockpit = gmActCockpit();
    const int32_t member = kAnimMembers[language()][column];
    // Without the data the object is still returned, but with nothing attached to it, so later
    // code must check obj->sprite before using it.
    if (cockpit->data != nullptr && gmActMember(cockpit, member, GM_ACT_ANIMATION) != nullptr) {
        objAttachSprite(obj, nullptr, cockpit->data, member, gmActTexList(&sets[column]), id, 0);
        if (obj->sprite != nullptr) {
            obj->sprite->word0 = kWhite;
            obj->sprite->time = 0.0f;
            // At speed 0 the animation stands still and the frame acts as a picture index: digits
            // choose a numeral with setFrame, and cards are set running only to vanish.
            obj->sprite->timeScale = 0.0f;
        }
    }
    return obj;
}

void setFrame(GM_OBJ_WORK* obj, float frame) { gmActSpriteSetFrame(obj, frame); }
void setShown(GM_OBJ_WORK* obj, bool shown) {
    if (obj == nullptr)
        return;
    if (shown)
        obj->dispFlags &= ~GM_DISP_HIDDEN;
    else
        obj->dispFlags |= GM_DISP_HIDDEN;
}
void setColour(GM_OBJ_WORK* obj, int32_t colour) {
    if (obj != nullptr && obj->sprite != nullptr)
        obj->sprite->word0 = colour;
}
void setAddColour(GM_OBJ_WORK* obj, int32_t colour) {
    if (obj != nullptr && obj->sprite != nullptr)
        obj->sprite->word1 = colour;
}
void setScale(GM_OBJ_WORK* obj, FX32 s) {
    if (obj != nullptr) {
        obj->scale.x = s;
        obj->scale.y = s;
    }
}

// ---- element helpers ----

void link(GM_FIX_WORK* w, GM_FIX_ELEMENT* e, int32_t slot, GM_FIX_PROC update, GM_FIX_PROC apply) {
    e->owner = w;
    e->slot = slot;
    e->flags = GM_FIX_EL_ACTIVE;
    e->update = update;
    e->apply = apply;
    w->elements[slot] = e;
}

// Ones first.
void splitDigits(int32_t v, int32_t* digits, int count) {
    for (int i = 0; i < count; ++i) {
        digits[i] = v % 10;
        v /= 10;
    }
}

void startBlink(GM_FIX_ELEMENT* e) {
    e->flags |= GM_FIX_EL_BLINK;
    e->blinkTimer = kBlinkStart;
    e->blinkOff = kBlinkOff;
    e->blinkThreshold = kBlinkThreshold;
}

// Advances the blink by one frame; the apply routines then read the result through offPhase.
void blinkStep(GM_FIX_ELEMENT* e) {
    if (!(e->flags & GM_FIX_EL_BLINK)) {
        // A blink may stop while the element is hidden, so the off bit is cleared here to bring it
        // back.
        e->flags &= ~GM_FIX_EL_BLINK_OFF;
        return;
    }
    if (e->blinkTimer != 0)
        e->blinkTimer -= 1;
    if (e->blinkTimer < e->blinkThreshold)
        e->flags |= GM_FIX_EL_BLINK_OFF;
    else
        e->flags &= ~GM_FIX_EL_BLINK_OFF;
    if (e->blinkTimer == 0)
        e->blinkTimer = e->blinkOff + e->blinkThreshold;
}

bool offPhase(const GM_FIX_ELEMENT* e) { return (e->flags & GM_FIX_EL_BLINK_OFF) != 0; }

// ---- rings ----

void ringsUpdate(GM_FIX_ELEMENT* e) {
    auto* r = reinterpret_cast<GM_FIX_RINGS*>(e);
    // Without a player the count is taken as 0, which shows the empty glyph and blinks.
    const int32_t count = player() != nullptr ? player()->rings : 0;
    splitDigits(count, r->digits, 3);
    if (count == 0) {
        for (int32_t& d : r->digits)
            d = static_cast<int32_t>(kEmptyRingGlyph);
        // Starting only when not already blinking matters: a restart each frame would hold the
        // timer at its first value and the digits would never go dark.
        if (!(e->flags & GM_FIX_EL_BLINK))
            startBlink(e);
    } else {
        e->flags &= ~GM_FIX_EL_BLINK;
    }
}

void ringsApply(GM_FIX_ELEMENT* e) {
    auto* r = reinterpret_cast<GM_FIX_RINGS*>(e);
    blinkStep(e);
    for (int i = 0; i < 3; ++i) {
        setShown(r->digitSprites[i], !offPhase(e));
        // The digits are stored ones first and the sprites highest place first, hence the reversed
        // index: 57 rings are stored as 7, 5, 0 and shown as 0, 5, 7.
        setFrame(r->digitSprites[i], static_cast<float>(r->digits[2 - i]));
    }
}

void setupRings(GM_FIX_WORK* w) {
    GM_FIX_RINGS* r = &w->rings;
    link(w, &r->head, GM_FIX_SLOT_RINGS, ringsUpdate, ringsApply);
    r->label = makeSprite(kColMain, kRingIds[0]);
    for (int i = 0; i < 3; ++i)
        r->digitSprites[i] = makeSprite(kColMain, kRingIds[1 + i]);
}

// ---- score ----

void scoreUpdate(GM_FIX_ELEMENT* e) {
    auto* s = reinterpret_cast<GM_FIX_SCORE*>(e);
    const int32_t score = player() != nullptr ? player()->score : 0;
    // A negative score is shown as 0, since its remainders would be negative frame numbers.
    splitDigits(score < 0 ? 0 : score, s->digits, GM_FIX_SCORE_DIGITS);
}

void scoreApply(GM_FIX_ELEMENT* e) {
    auto* s = reinterpret_cast<GM_FIX_SCORE*>(e);
    for (int i = 0; i < GM_FIX_SCORE_DIGITS; ++i)
        setFrame(s->digitSprites[i], static_cast<float>(s->digits[GM_FIX_SCORE_DIGITS - 1 - i]));
}

void setupScore(GM_FIX_WORK* w) {
    GM_FIX_SCORE* s = &w->score;
    link(w, &s->head, GM_FIX_SLOT_SCORE, scoreUpdate, scoreApply);
    s->label = makeSprite(kColMain, kScoreLabelId);
    for (int i = 0; i < GM_FIX_SCORE_DIGITS; ++i)
        s->digitSprites[i] = makeSprite(kColMain, kScoreFirstDigitId + i);
}

// ---- lives ----

void livesUpdate(GM_FIX_ELEMENT* e) {
    auto* l = reinterpret_cast<GM_FIX_LIVES*>(e);
    const bool super = player() != nullptr && (player()->plyFlags & GM_PLY_FLAG_SUPER);
    setFrame(l->icon, super ? 1.0f : 0.0f);
    // Shows the lives left besides the current one: 3 lives show 2, and both 1 and 0 show 0. The
    // cap below keeps the number within three digits.
    int32_t shown = gmMainWork.lives > 0 ? gmMainWork.lives - 1 : 0;
    if (shown > kShownMax)
        shown = kShownMax;
    splitDigits(shown, l->digits, 3);
}

void livesApply(GM_FIX_ELEMENT* e) {
    auto* l = reinterpret_cast<GM_FIX_LIVES*>(e);
    for (int i = 0; i < 3; ++i)
        setFrame(l->digitSprites[i], static_cast<float>(l->digits[2 - i]));
}

void setupLives(GM_FIX_WORK* w) {
    GM_FIX_LIVES* l = &w->lives;
    link(w, &l->head, GM_FIX_SLOT_LIVES, livesUpdate, livesApply);
    l->icon = makeSprite(kColMain, kLivesIds[0]);
    l->label = makeSprite(kColMain, kLivesIds[1]);
    for (int i = 0; i < 3; ++i)
        l->digitSprites[i] = makeSprite(kColMain, kLivesIds[2 + i]);
}

// ---- time ----

bool timeWarning(const GM_FIX_WORK* w, uint16_t minutes, uint16_t seconds) {
    if (w->flags & GM_FIX_SPECIAL)
        return minutes == 0 && seconds < kSpecialWarnSeconds;
    return minutes >= kWarnMinutes && seconds >= kWarnSeconds;
}

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// One frame of the clock's pulse. State 0 swells, state 1 fades and state 2 restores the sprites
// and ends the pulse. Sprite 0, the label, takes no part.
void timePulseStep(GM_FIX_TIME* t) {
    if (!(t->look & GM_FIX_TIME_PULSE))
        return;
    // Reached one call after the fade ends. Scale and added colour are put back here because
    // nothing else resets them once the pulse bit is cleared.
    if (t->pulseState == 2) {
        t->pulseState = 0;
        t->pulseIntensity = 0.0f;
        t->pulseGrowth = 0.0f;
        for (int i = 1; i < GM_FIX_TIME_SPRITES; ++i) {
            setScale(t->sprites[i], 4096);
            setAddColour(t->sprites[i], 0);
        }
        t->look &= ~GM_FIX_TIME_PULSE;
        return;
    }
    if (t->pulseState == 0) {
        t->pulseIntensity = clamp01(t->pulseIntensity + 0.5f);
        t->pulseGrowth = clamp01(t->pulseGrowth + 0.25f);
        // Growth reaches exactly 1 after four steps of 0.25, while intensity is full after two.
        // The exact comparison works because clamp01 pins the value to 1.
        if (t->pulseGrowth == 1.0f)
            t->pulseState = 1;
    } else {
        t->pulseIntensity = clamp01(t->pulseIntensity - 0.02f);
        t->pulseGrowth = clamp01(t->pulseGrowth - 0.05f);
        // Growth shrinks faster than intensity, so the sprites are back to normal size well before
        // the glow is gone; the state waits for the slower one.
        if (t->pulseIntensity == 0.0f)
            t->pulseState = 2;
    }
    // Full growth gives 4096 + 2048 = 6144, one and a half times the size; a growth of 0.5 gives
    // 5120.
    const FX32 scale = 4096 + static_cast<int32_t>(t->pulseGrowth * 2048.0f);
    int32_t first = static_cast<int32_t>(t->pulseIntensity * 255.0f);
    first = first < 0 ? 0 : (first > 255 ? 255 : first);
    // The intensity fills the top byte above 24 set bits: 0.5 becomes 127 and gives 0x7FFFFFFF.
    // The shift is done unsigned because a value of 128 or more would run into the sign bit of an
    // int.
    const int32_t add = static_cast<int32_t>((static_cast<uint32_t>(first) << 24) | 0x00FFFFFFu);
    for (int i = 1; i < GM_FIX_TIME_SPRITES; ++i) {
        setScale(t->sprites[i], scale);
        setAddColour(t->sprites[i], add);
    }
}

void timeUpdate(GM_FIX_ELEMENT* e) {
    auto* t = reinterpret_cast<GM_FIX_TIME*>(e);
    GM_FIX_WORK* w = e->owner;
    // A negative play time counts as 0; converted to unsigned as it stands, it would become huge
    // and show the cap.
    uint32_t frames = gmMainWork.playTime < 0 ? 0 : static_cast<uint32_t>(gmMainWork.playTime);
    if (frames > kTimeCap)
        frames = kTimeCap;
    uint16_t minutes = 0, seconds = 0, hundredths = 0;
    dmFrameToTime(frames, &minutes, &seconds, &hundredths);
    t->digits[0] = hundredths % 10;
    t->digits[1] = hundredths / 10 % 10;
    t->digits[2] = seconds % 10;
    t->digits[3] = seconds / 10 % 10;
    t->digits[4] = minutes % 10;

    // A request restarts the pulse even when one is running. This frame only resets the values;
    // the first step of growth comes on the next one.
    if (w->requests & GM_FIX_REQ_PULSE) {
        w->requests &= ~GM_FIX_REQ_PULSE;
        t->pulseIntensity = 0.0f;
        t->pulseGrowth = 0.0f;
        t->pulseState = 0;
        t->look |= GM_FIX_TIME_PULSE;
    } else {
        timePulseStep(t);
    }

    if (!timeWarning(w, minutes, seconds)) {
        e->flags &= ~GM_FIX_EL_BLINK;
        return;
    }
    if (!(e->flags & GM_FIX_EL_BLINK)) {
        startBlink(e);
        // Any value other than the current second makes the test below play the cue on the first
        // warning frame. At second 0 the subtraction wraps to 65535, which still differs.
        t->lastSeconds = static_cast<uint16_t>(seconds - 1);
    }
    // Plays the cue once for each change of the displayed second, not once a frame.
    if (seconds != t->lastSeconds) {
        t->lastSeconds = seconds;
        gmFixPlayCue(nullptr, "Countdown");
    }
}

void timeApply(GM_FIX_ELEMENT* e) {
    auto* t = reinterpret_cast<GM_FIX_TIME*>(e);
    const bool alt = (t->look & GM_FIX_TIME_ALT_GLYPHS) != 0;
    // The warning look comes in two forms: sprites with a second glyph set switch frames, and the
    // others are tinted red. Both blink.
    if (e->flags & GM_FIX_EL_BLINK) {
        if (alt) {
            t->digitOffset = kAltGlyphOffset;
            t->separatorFrame = 1.0f;
        } else {
            for (int i = 1; i < GM_FIX_TIME_SPRITES; ++i)
                setColour(t->sprites[i], kWarnRed);
        }
        blinkStep(e);
    } else {
        if (alt) {
            t->digitOffset = 0.0f;
            t->separatorFrame = 0.0f;
        } else {
            for (int i = 1; i < GM_FIX_TIME_SPRITES; ++i)
                setColour(t->sprites[i], kWhite);
        }
        // blinkStep is not called on this branch, so the off bit has to be cleared here, or a
        // clock caught in its dark phase would stay hidden.
        e->flags &= ~GM_FIX_EL_BLINK_OFF;
    }
    for (int i = 1; i < GM_FIX_TIME_SPRITES; ++i)
        setShown(t->sprites[i], !offPhase(e));
    // Stays 0 for sprites without the second glyph set, as only the alternate branch writes it and
    // the work starts zeroed.
    const float o = t->digitOffset;
    setFrame(t->sprites[1], static_cast<float>(t->digits[4]) + o);
    setFrame(t->sprites[2], t->separatorFrame);
    setFrame(t->sprites[3], static_cast<float>(t->digits[3]) + o);
    setFrame(t->sprites[4], static_cast<float>(t->digits[2]) + o);
    setFrame(t->sprites[5], t->separatorFrame);
    setFrame(t->sprites[6], static_cast<float>(t->digits[1]) + o);
    setFrame(t->sprites[7], static_cast<float>(t->digits[0]) + o);
}

void setupTime(GM_FIX_WORK* w) {
    GM_FIX_TIME* t = &w->time;
    link(w, &t->head, GM_FIX_SLOT_TIME, timeUpdate, timeApply);
    const bool timeAttack = gmFixIsTimeAttack() != 0;
    const int32_t* ids = timeAttack ? kTimeAttackIds : kTimeIds;
    for (int i = 0; i < GM_FIX_TIME_SPRITES; ++i)
        t->sprites[i] = makeSprite(kColMain, ids[i]);
    if (timeAttack)
        t->look |= GM_FIX_TIME_ALT_GLYPHS;
}

// Fills the same GM_FIX_TIME and slot as the normal clock, so timeUpdate and timeApply serve both.
// The label comes from the language member, and sprites 1 to 7 take ids 0 to 6 of the special
// stage member.
void setupSpecialTime(GM_FIX_WORK* w) {
    GM_FIX_TIME* t = &w->time;
    link(w, &t->head, GM_FIX_SLOT_TIME, timeUpdate, timeApply);
    t->sprites[0] = makeSprite(kColLanguage, 0);
    for (int i = 1; i < GM_FIX_TIME_SPRITES; ++i)
        t->sprites[i] = makeSprite(kColSpecial, i - 1);
    t->look |= GM_FIX_TIME_ALT_GLYPHS;
}

// ---- card rows ----

int32_t& cardState(GM_OBJ_WORK* c) { return c->work0; }
int32_t& cardSlot(GM_OBJ_WORK* c) { return c->work1; }
int32_t& cardTarget(GM_OBJ_WORK* c) { return c->work2; }
bool inUse(GM_OBJ_WORK* c) { return c != nullptr && (cardState(c) & GM_FIX_CARD_IN_USE); }
bool busy(GM_OBJ_WORK* c) {
    return (cardState(c) & (GM_FIX_CARD_MERGING | GM_FIX_CARD_VANISHING)) != 0;
}
int next(int i) { return (i + 1) % GM_FIX_ROW_CARDS; }

// The oldest card in use, -1 when none is.
int oldestInUse(const GM_FIX_CARD_ROW& row) {
    int i = next(row.newest);
    for (int step = 0; step < GM_FIX_ROW_CARDS; ++step, i = next(i))
        if (inUse(row.cards[i]))
            return i;
    return -1;
}

void placeCard(GM_OBJ_WORK* c, FX32 x) {
    c->pos.x = x;
    c->pos.y = kCardY;
    c->pos.z = kCardZ;
}

void addCards(GM_FIX_CARDS* k, GM_FIX_CARD_ROW& row) {
    while (row.pendingAdds > 0) {
        const int i = next(row.newest);
        GM_OBJ_WORK* c = row.cards[i];
        // The next place is still occupied or has no object: the request stays counted and is
        // tried again next frame.
        if (c == nullptr || inUse(c))
            return;
        setShown(c, false);
        // The slot comes from the count over both rows, so the two kinds of card form one queue on
        // screen.
        cardSlot(c) = k->shown;
        cardState(c) = 0;
        // Later slots start farther left by the spacing they will rest at. Slot 0 goes from -60 to
        // 640 pixels and slot 2 from -188 to 512: each travels 700 pixels, or 35 steps of
        // kCardSlide.
        placeCard(c, -(k->shown * kCardSpacing) + kCardStartX);
        gmActSpriteSetFrame(c, 0.0f);
        gmActSpriteSetSpeed(c, 0.0f);
        setShown(c, true);
        cardState(c) = GM_FIX_CARD_IN_USE;
        row.pendingAdds -= 1;
        row.newest = i;
        k->shown += 1;
    }
}

// True when the request is served or used up.
bool startMerge(GM_FIX_CARD_ROW& row) {
    const int oldest = oldestInUse(row);
    // With no card in the row there is nothing to merge, so the request is dropped rather than
    // left waiting.
    if (oldest < 0)
        return true;
    GM_OBJ_WORK* three[3] = {};
    int found = 0;
    int i = oldest;
    for (int step = 0; step < GM_FIX_ROW_CARDS && found < 3; ++step, i = next(i)) {
        GM_OBJ_WORK* c = row.cards[i];
        if (inUse(c) && !busy(c))
            three[found++] = c;
    }
    // Fewer than three idle cards: the request waits until more have been added.
    if (found < 3)
        return false;
    // The oldest card stands farthest right, so x1 is normally the larger. With the three at 640,
    // 576 and 512 pixels the target is 576, where the middle card already stands.
    const FX32 x1 = three[0]->pos.x;
    const FX32 x3 = three[2]->pos.x;
    // Half of the span, a half unit rounding up.
    const FX32 target = x3 + (x1 - x3 + 1) / 2;
    for (GM_OBJ_WORK* c : three) {
        // A plain assignment, so no bit of an earlier life of the card, such as kCardEffectMade,
        // survives into this merge.
        cardState(c) = GM_FIX_CARD_IN_USE | GM_FIX_CARD_MERGING;
        cardTarget(c) = target;
    }
    return true;
}

bool startRemoval(GM_FIX_CARD_ROW& row) {
    const int oldest = oldestInUse(row);
    if (oldest < 0)
        return true;
    int i = oldest;
    for (int step = 0; step < GM_FIX_ROW_CARDS; ++step, i = next(i)) {
        GM_OBJ_WORK* c = row.cards[i];
        if (!inUse(c))
            return false;
        if (!busy(c)) {
            cardState(c) |= GM_FIX_CARD_VANISHING;
            // Running the animation is what makes the card vanish; cardsMain retires it when the
            // motion ends.
            gmActSpriteSetSpeed(c, 1.0f);
            return true;
        }
    }
    return false;
}

// Frees a card and closes its gap: every card with a higher slot, in either row, moves down one
// and then slides 64 pixels right in cardsMain.
void retire(GM_FIX_CARDS* k, GM_OBJ_WORK* card) {
    // Cleared before the loop so that inUse no longer counts this card.
    cardState(card) = 0;
    setShown(card, false);  // its vanishing animation has played out
    k->shown -= 1;
    for (GM_FIX_CARD_ROW& row : k->rows)
        for (GM_OBJ_WORK* c : row.cards)
            if (inUse(c) && cardSlot(c) > cardSlot(card))
                cardSlot(c) -= 1;
}

// parentOffset holds a position relative to the camera. Adding the camera position at each draw
// keeps the effect fixed on the screen while the view scrolls.
void mergeEffectDraw(GM_OBJ_WORK* obj) {
    obj->pos.x = obj->parentOffset.x + gmObjSys.camPos.x;
    obj->pos.y = obj->parentOffset.y + gmObjSys.camPos.y;
    objDrawStandard(obj);
}

void cardMergeEffect(FX32 x, FX32 y) {
    GM_OBJ_WORK* eff = gmEffCreateZoneEffect(kMergeEffectIndex, nullptr, kMergeEffectZone);
    if (eff == nullptr)
        return;
    float s = 1.0f;
    // With no current camera, or none found under its index, the scale stays 1.
    if (gmObjSys.camIndex >= 0)
        if (const OBJ_CAMERA_WORK* camera = objCameraGet(gmObjSys.camIndex))
            s = camera->orthoScale;
    const float px = static_cast<float>(x) / 4096.0f + static_cast<float>(kMergeEffectShiftX);
    const float py = static_cast<float>(y) / 4096.0f;
    // With a scale of 1, a target at 576 pixels becomes 576 + 160 = 736. The half takes the sign
    // of the value, so a conversion that truncates rounds to the nearest unit on both sides of
    // zero.
    eff->parentOffset.x = zuFloatToInt(px * s * 4096.0f + (px >= 0 ? 0.5f : -0.5f));
    eff->parentOffset.y = zuFloatToInt(py * s * 4096.0f + (py >= 0 ? 0.5f : -0.5f));
    eff->pos.z = kMergeEffectZ;
    eff->drawProc = mergeEffectDraw;
}

void mergeStep(GM_OBJ_WORK* c) {
    // The card first rises from 600 to 536 pixels in steps of 5. After twelve steps it is at 540;
    // the thirteenth passes the line, is set back to 536 and starts moving sideways in the same
    // frame.
    if (c->pos.y > kCardMergeY) {
        c->pos.y -= kCardRise;
        if (c->pos.y > kCardMergeY)
            return;
    }
    c->pos.y = kCardMergeY;
    const FX32 target = cardTarget(c);
    const FX32 d = std::abs(target - c->pos.x);
    // Within one step of the target the card lands on it exactly, which avoids swinging past, and
    // goes from merging to vanishing.
    if (d <= kCardMergeStep) {
        c->pos.x = target;
        cardState(c) =
            (cardState(c) & ~(GM_FIX_CARD_MERGING | kCardEffectMade)) | GM_FIX_CARD_VANISHING;
        gmActSpriteSetSpeed(c, 1.0f);
    } else if (target < c->pos.x) {
        c->pos.x -= kCardMergeStep;
    } else {
        c->pos.x += kCardMergeStep;
        // Only a card coming from the left gets here, so three evenly spaced cards make one
        // effect, from the newest. From 64 pixels away its distance falls by 5 a frame to 14, then
        // 9, where the effect starts.
        if (d < kCardEffectReach && !(cardState(c) & kCardEffectMade)) {
            cardState(c) |= kCardEffectMade;
            cardMergeEffect(target, kCardMergeY);
        }
    }
}

// Requests are served before the cards move, so a card added now also takes its first step now. A
// freeze holds only the cards; requests are still taken.
void cardsMain(GM_FIX_ELEMENT* e) {
    auto* k = reinterpret_cast<GM_FIX_CARDS*>(e);
    const bool frozen = (gmObjSys.flags & GM_SYS_FROZEN) != 0;
    for (GM_FIX_CARD_ROW& row : k->rows) {
        addCards(k, row);
        // At most one merge and one removal start per row and frame, while addCards serves as many
        // adds as there are free places.
        if (row.pendingMerges > 0 && startMerge(row))
            row.pendingMerges -= 1;
        if (row.pendingRemovals > 0 && startRemoval(row))
            row.pendingRemovals -= 1;
        for (GM_OBJ_WORK* c : row.cards) {
            if (!inUse(c))
                continue;
            if (frozen) {
                // Stops the animation of a vanishing card as well; the flag is taken off again in
                // the first frame after the freeze.
                c->dispFlags |= GM_DISP_NO_MOTION;
                continue;
            }
            c->dispFlags &= ~GM_DISP_NO_MOTION;
            if (cardState(c) & GM_FIX_CARD_VANISHING) {
                // A card without an animation (no cockpit data) has nothing to
                // play out: it retires at once rather than block its row.
                const bool noAnim = c->sprite == nullptr || c->sprite->anim == nullptr;
                if ((c->dispFlags & GM_DISP_MOTION_END) || noAnim) {
                    cardState(c) &= ~GM_FIX_CARD_VANISHING;
                    retire(k, c);
                }
            } else if (cardState(c) & GM_FIX_CARD_MERGING) {
                mergeStep(c);
            } else {
                const FX32 place = (kCardLastPlace - cardSlot(c)) * kCardSpacing;
                // A step may pass the place, and the next frame corrects it: a card closing a 64
                // pixel gap moves 20, 40, 60, 80 and then sits at 64.
                if (c->pos.x < place)
                    c->pos.x += kCardSlide;
                else
                    c->pos.x = place;
            }
        }
    }
}

// Has to exist although it does nothing, because gmFixMgrMain calls apply without a null check.
void cardsApply(GM_FIX_ELEMENT*) {}

void setupCards(GM_FIX_WORK* w) {
    GM_FIX_CARDS* k = &w->cards;
    link(w, &k->head, GM_FIX_SLOT_CARDS, cardsMain, cardsApply);
    for (int r = 0; r < 2; ++r) {
        GM_FIX_CARD_ROW& row = k->rows[r];
        // Every card is made here and kept hidden; addCards and retire only reuse these objects.
        for (GM_OBJ_WORK*& c : row.cards) {
            c = makeSprite(kColMain, kCardIds[r]);
            if (c == nullptr)
                continue;
            setShown(c, false);
            cardSlot(c) = 0;
            cardState(c) = 0;
            placeCard(c, kCardStartX);
        }
        row.pendingAdds = row.pendingMerges = row.pendingRemovals = 0;
        row.newest = 0;
    }
}

// ---- set-up tables ----

using GM_FIX_SETUP = void (*)(GM_FIX_WORK* w);
// A null entry leaves that element out of the mode. Each routine links itself under its own slot
// constant, so the order here only sets the order of creation.
constexpr GM_FIX_SETUP kNormalSetup[GM_FIX_SLOTS] = {setupRings, setupScore, setupTime, setupLives,
                                                     setupCards};
constexpr GM_FIX_SETUP kTimeAttackSetup[GM_FIX_SLOTS] = {setupRings, nullptr, setupTime, nullptr,
                                                         setupCards};
constexpr GM_FIX_SETUP kSpecialSetup[GM_FIX_SLOTS] = {nullptr, nullptr, setupSpecialTime, nullptr,
                                                      nullptr};

void releaseTask(GS_TASK_HEADER* header) {
    // The pointers are cleared only if they still refer to this task, so the end of an old task
    // cannot wipe out a newer HUD.
    if (fixTask == header) {
        fixTask = nullptr;
        fixWork = nullptr;
    }
    if (gmMainWork.hudTask == header)
        gmMainWork.hudTask = nullptr;
}

GM_FIX_CARD_ROW* rowOfFace(int32_t face) {
    // Faces 1 and 2 map to rows 0 and 1; any other face is ignored by the card operations.
    if (fixWork == nullptr || (face != 1 && face != 2))
        return nullptr;
    return &fixWork->cards.rows[face - 1];
}

}  // namespace

// ---- textures ----

void gmFixLoadTextures() {
    GM_ACT_ARCHIVE* cockpit = gmActCockpit();
    const int32_t lang = language();
    for (int c = 0; c < kColumns; ++c) {
        // Makes repeated calls harmless, but also keeps a loaded set when the language changes.
        // makeSprite reads the language afresh, so the sets must be released and loaded again
        // first, or animation and textures would not match.
        if (sets[c].member != nullptr && sets[c].requested)
            continue;
        gmActTexLoad(&sets[c], cockpit, kTexMembers[lang][c]);
    }
}

int gmFixTexturesReady() { return gmActTexAllReady(sets, kColumns); }

void gmFixReleaseTextures() { gmActTexReleaseAll(sets, kColumns); }

int gmFixStepTextureRelease() { return gmActTexFreeAll(sets, kColumns); }

void gmFixReleaseTexturesNow() { gmActTexReleaseAllNow(sets, kColumns); }

// ---- the task ----

void gmFixMgrCreate() {
    GS_TASK_HEADER* header =
        gmActTaskCreate("GM_FIX_MGR", gmFixMgrMain, releaseTask, 0, kPriority, sizeof(GM_FIX_WORK));
    if (header == nullptr)
        return;
    fixTask = header;
    gmMainWork.hudTask = header;
    GM_FIX_WORK* w = static_cast<GM_FIX_WORK*>(gsTaskGetWork(header));
    // Must come before the set-up routines: unused slots have to be null for gmFixMgrMain, and the
    // clock's pulse, look and offset rely on starting at zero.
    std::memset(static_cast<void*>(w), 0, sizeof(GM_FIX_WORK));
    fixWork = w;
    const GM_FIX_SETUP* table = kNormalSetup;
    // The special stage is tested first and so wins over time attack when both hold.
    if (gmFixIsSpecialStage()) {
        w->flags |= GM_FIX_SPECIAL;
        table = kSpecialSetup;
    } else if (gmFixIsTimeAttack()) {
        table = kTimeAttackSetup;
    }
    for (int slot = 0; slot < GM_FIX_SLOTS; ++slot)
        if (table[slot] != nullptr)
            table[slot](w);
    w->hook = nullptr;
}

void gmFixRelease() {
    if (fixTask != nullptr)
        gsTaskKill(fixTask);
    // Cleared here too, so outside calls stop reaching the work at once, whenever the task's own
    // release routine runs.
    fixTask = nullptr;
    fixWork = nullptr;
    gmMainWork.hudTask = nullptr;
}

GM_FIX_WORK* gmFixGetWork() { return fixWork; }

void gmFixMgrMain(GS_TASK_HEADER* header) {
    auto* w = static_cast<GM_FIX_WORK*>(gsTaskGetWork(header));
    // The hook runs ahead of the elements, so what it changes takes effect in the same frame.
    if (w->hook != nullptr)
        w->hook(w);
    // Elements run in slot order, each finishing its update before its apply, which shows the
    // values just computed.
    for (GM_FIX_ELEMENT* e : w->elements) {
        if (e == nullptr || !(e->flags & GM_FIX_EL_ACTIVE))
            continue;
        e->update(e);
        if (!(e->flags & GM_FIX_EL_NO_APPLY))
            e->apply(e);
    }
}

void gmFixDrawSprite(GM_OBJ_WORK* obj) {
    // One flag hides every HUD sprite here without touching their own hidden bits, which blinking
    // and the cards keep using.
    if (fixWork != nullptr && !(fixWork->flags & GM_FIX_HIDDEN))
        objDrawStandard(obj);
}

// ---- outside operations ----

void gmFixHide() {
    // Only drawing stops: the elements still update, so the warning cue can still play.
    if (fixWork != nullptr)
        fixWork->flags |= GM_FIX_HIDDEN;
}

void gmFixPulseTime() {
    if (fixWork != nullptr)
        fixWork->requests |= GM_FIX_REQ_PULSE;
}

void gmFixCardAdd(int32_t face) {
    if (GM_FIX_CARD_ROW* row = rowOfFace(face))
        row->pendingAdds += 1;
}

void gmFixCardMerge(int32_t face) {
    if (GM_FIX_CARD_ROW* row = rowOfFace(face))
        row->pendingMerges += 1;
}

void gmFixCardRemove(int32_t face) {
    if (GM_FIX_CARD_ROW* row = rowOfFace(face))
        row->pendingRemovals += 1;
}

int gmFixIsTimeAttack() { return gsGameStatus.playMode == 1 ? 1 : 0; }

int gmFixIsSpecialStage() {
    // Both ends count, which makes seven stages, 21 to 27.
    return gsGameStatus.stageId >= 21 && gsGameStatus.stageId <= 27 ? 1 : 0;
}
