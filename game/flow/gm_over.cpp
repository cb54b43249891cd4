/*
 * Runs the end-of-play screen as a chain of step functions, called by one task through the step
 * pointer in its work. Creation builds the sprites for both kinds hidden, and the kind only picks
 * the first step. The steps then reveal sprites, wait on the timer or on a sprite's animation end,
 * fade out and raise GM_MAIN_OVER_DONE. The sprites are created from one shared pair of texture
 * lists, which the texture functions load and free separately from the screen.
 */
#include "game/flow/gm_over.h"

#include "game/include/gm_main_work.h"
#include "game/stage/gm_act_screen.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/gs_task.h"
#include "game/system/core/ur_fade.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_pad.h"

namespace {

constexpr uint32_t kPriority = 0x4820;
constexpr int32_t kShowAfter = 30;
constexpr int32_t kGameOverWait = 480;
constexpr uint16_t kFaceButtons = 0xF000;
constexpr uint32_t kHiddenHeld = GM_DISP_NO_MOTION | GM_DISP_HIDDEN;
constexpr FX32 kCommonZ = -16 * 4096;

// Members of the cockpit archive: the common animation and textures, then
// an animation and textures per language index.
constexpr int32_t kCommonAnim = 16;
constexpr int32_t kCommonTex = 17;
// Each texture member below is the animation member plus one: language index 1 takes members 28
// and 29.
constexpr int32_t kLanguageAnim[6] = {24, 28, 18, 22, 20, 26};
constexpr int32_t kLanguageTex[6] = {25, 29, 19, 23, 21, 27};

GS_TASK_HEADER* holder = nullptr;
GM_ACT_TEX textures[2];  // common, language

// An index outside 0-5 becomes 1, which keeps the reads of the two six-entry tables in bounds.
int32_t language() {
    const int32_t lang = gsGetLanguage();
    return lang >= 0 && lang < 6 ? lang : 1;
}

GM_OVER_WORK* work(GS_TASK_HEADER* header) {
    return static_cast<GM_OVER_WORK*>(gsTaskGetWork(header));
}

// The timer runs down to 0; true in the frame it gets there (or is there).
bool countDown(GM_OVER_WORK* w) {
    // Started at 30, the timer makes this return true for the first time on the 30th call.
    if (w->timer > 0)
        w->timer -= 1;
    return w->timer == 0;
}

void show(GM_OBJ_WORK* sprite) { gmActSpriteClearFlags(sprite, kHiddenHeld); }

void emptyStep(GS_TASK_HEADER*) {}

void stepWaitFade(GS_TASK_HEADER* header) {
    if (!urFadeIsDone())
        return;
    // Raised only when the fade is done, so the play is not ended while the picture is still
    // fading.
    gmMainWork.flags |= GM_MAIN_OVER_DONE;
    work(header)->step = nullptr;
}

void fadeOut(GM_OVER_WORK* w) {
    urFadeStart(0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 1.0f);
    w->step = stepWaitFade;
}

void gameOverWaitEnd(GS_TASK_HEADER* header) {
    GM_OVER_WORK* w = work(header);
    if (gmActSpriteIsEnd(w->common[0]))
        fadeOut(w);
}

void gameOverWaitText(GS_TASK_HEADER* header) {
    GM_OVER_WORK* w = work(header);
    countDown(w);
    // Held buttons count, not new presses, so one that was already down when the text appeared
    // cuts the 480 frames short at once.
    if (gsPadGetHeld() & kFaceButtons)
        w->timer = 0;
    if (w->timer != 0)
        return;
    show(w->common[0]);
    w->step = gameOverWaitEnd;
}

void gameOverShow(GS_TASK_HEADER* header) {
    GM_OVER_WORK* w = work(header);
    if (!countDown(w))
        return;
    show(w->language[0]);
    show(w->language[1]);
    w->timer = kGameOverWait;
    w->step = gameOverWaitText;
}

void timeOverWaitEnd(GS_TASK_HEADER* header) {
    GM_OVER_WORK* w = work(header);
    if (gmActSpriteIsEnd(w->common[1]))
        fadeOut(w);
}

void timeOverShow(GS_TASK_HEADER* header) {
    GM_OVER_WORK* w = work(header);
    if (!countDown(w))
        return;
    // Unlike game over, the common sprite appears together with the text and no button is read;
    // the length of its animation decides how long the screen stays.
    show(w->language[2]);
    show(w->language[3]);
    show(w->common[1]);
    w->step = timeOverWaitEnd;
}

void mainProc(GS_TASK_HEADER* header) {
    GM_OVER_WORK* w = work(header);
    if (w->step != nullptr)
        w->step(header);
    if (w->step2 != nullptr)
        w->step2(header);
}

void release(GS_TASK_HEADER* header) {
    if (holder == header)
        holder = nullptr;
}

GM_OBJ_WORK* makeSprite(int32_t member, GM_ACT_TEX* tex, int32_t part) {
    return gmActSpriteCreate(gmActCockpit(), member, gmActTexList(tex), part, kHiddenHeld);
}

GM_OBJ_WORK* makeCommonSprite(int32_t part) {
    GM_OBJ_WORK* sprite = makeSprite(kCommonAnim, &textures[0], part);
    // Without the loop bit the animation can come to an end, which the two wait-end steps need
    // before they fade.
    gmActSpriteClearFlags(sprite, GM_DISP_LOOP);
    if (sprite != nullptr)
        sprite->pos.z = kCommonZ;
    return sprite;
}

}  // namespace

void gmOverMgrCreate(int32_t kind) {
    GS_TASK_HEADER* header =
        gmActTaskCreate("GM_OVER_MGR", mainProc, release, 0, kPriority, sizeof(GM_OVER_WORK));
    if (header == nullptr)
        return;
    holder = header;
    GM_OVER_WORK* w = work(header);
    w->step2 = emptyStep;
    // Game over shows parts 2 and 3, time over parts 0 and 1.
    static constexpr int32_t kLanguageParts[4] = {2, 3, 0, 1};
    for (int i = 0; i < 4; ++i)
        w->language[i] = makeSprite(kLanguageAnim[language()], &textures[1], kLanguageParts[i]);
    w->common[0] = makeCommonSprite(1);
    w->common[1] = makeCommonSprite(0);
    gsSeqTrace(kind == GM_OVER_GAME_OVER ? "game over: shown" : "time over: shown");
    if (kind == GM_OVER_GAME_OVER)
        w->step = gameOverShow;
    else if (kind == GM_OVER_TIME_OVER)
        w->step = timeOverShow;
    w->timer = kShowAfter;
}

void gmOverMgrKill() {
    GS_TASK_HEADER* header = holder;
    // Cleared before the kill, so gmOverMgrWork returns null from here on.
    holder = nullptr;
    gsTaskKill(header);
}

GM_OVER_WORK* gmOverMgrWork() { return holder != nullptr ? work(holder) : nullptr; }

void gmOverLoadTextures() {
    GM_ACT_ARCHIVE* cockpit = gmActCockpit();
    gmActTexLoad(&textures[0], cockpit, kCommonTex);
    // gmOverMgrCreate looks the language up again to choose its animations, so the language must
    // not change between this load and the screen.
    gmActTexLoad(&textures[1], cockpit, kLanguageTex[language()]);
}

int gmOverTexturesReady() { return gmActTexAllReady(textures, 2); }

void gmOverReleaseTextures() { gmActTexReleaseAll(textures, 2); }

int gmOverFreeTextures() { return gmActTexFreeAll(textures, 2); }

void gmOverReleaseTexturesNow() { gmActTexReleaseAllNow(textures, 2); }
