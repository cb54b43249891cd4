/*
 * Builds the title card's sprites and drives them through a fixed chain: wait for the opening
 * fade, play to a middle frame, stand there, play out and remove the card. The step pointer in the
 * work names the current phase, and a frame timer restarted between phases tells when to move on.
 * As the card begins to play out, it starts the act's play or opens the message window instead.
 * The archive and textures sit in one global block that is separate from any card, while the
 * holder names the running card for the hold, the kill and band 2's draw routine.
 */
#include "game/flow/gm_start_demo.h"

#include <cstring>

#include "game/flow/gm_main.h"
#include "game/include/gm_main_work.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_msg.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_task.h"
#include "game/system/core/ur_fade.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_file.h"

GM_START_DEMO_RES gmStartDemoRes;

namespace {

constexpr uint32_t kPriority = 0x4810;
constexpr int kMaxPendingRequests = 64;

// Archive members: the language-neutral animation and textures, then an
// animation and textures per language index.
constexpr int32_t kNeutralAnim = 0;
constexpr int32_t kNeutralTex = 1;
// Each texture member below is the animation member plus one: language index 1 takes members 12
// and 13.
constexpr int32_t kLanguageAnim[6] = {8, 12, 2, 6, 4, 10};
constexpr int32_t kLanguageTex[6] = {9, 13, 3, 7, 5, 11};

constexpr int32_t kHoldFrame = 40;
constexpr int32_t kPlayAfter = 60;
constexpr int32_t kEndAfter = 70;
constexpr int32_t kScrollWrap = 160;
constexpr FX32 kBandStep = 32 * 4096;
constexpr FX32 kBandGap = 160 * 4096;
constexpr int32_t kFinalZone = 4;
constexpr int32_t kBossPosition = 3;

GS_TASK_HEADER* holder = nullptr;

int32_t language() {
    const int32_t lang = gsGetLanguage();
    return lang >= 0 && lang < 6 ? lang : 1;
}

GM_START_DEMO_WORK* work(GS_TASK_HEADER* header) {
    return static_cast<GM_START_DEMO_WORK*>(gsTaskGetWork(header));
}

// Every sprite of the card, for the steps that treat them alike.
template <typename Each>
void forEachSprite(GM_START_DEMO_WORK* w, Each each) {
    // buildSprites makes no act[0] on a boss stage and neither act sprite in the final zone, so
    // whatever is applied here must cope with entries that have no sprite.
    for (GM_OBJ_WORK* band : w->bands)
        each(band);
    each(w->zone);
    each(w->act[0]);
    each(w->act[1]);
    each(w->stageName);
}

void setAll(GM_START_DEMO_WORK* w, float speed, float frame) {
    forEachSprite(w, [&](GM_OBJ_WORK* sprite) {
        gmActSpriteSetSpeed(sprite, speed);
        // A negative frame means that the sprites keep the one they are at; stepHold uses this to
        // resume from the middle.
        if (frame >= 0.0f)
            gmActSpriteSetFrame(sprite, frame);
    });
}

// Band 2 draws itself twice, 160 pixels apart, on a scroll that wraps; the
// second draw holds the animation at the first one's time.
void drawBand2(GM_OBJ_WORK* obj) {
    GM_START_DEMO_WORK* w = holder != nullptr ? work(holder) : nullptr;
    const int32_t scroll = w != nullptr ? w->scroll : 0;
    const FX32 y = obj->pos.y;
    const uint32_t flags = obj->dispFlags;
    // The division makes the band jump 32 pixels every 20 frames instead of gliding: scroll 0 to
    // -19 gives y = -32, -20 to -39 gives -64, and -159 gives -256.
    obj->pos.y = (scroll / 20) * kBandStep - kBandStep;
    objDrawStandard(obj);
    if (w != nullptr && obj->sprite != nullptr && w->band2Second.anim != nullptr) {
        w->band2Second.time = obj->sprite->time;
        obj->pos.y += kBandGap;
        obj->dispFlags |= GM_DISP_HOLD;
        objDrawSpriteAt(obj, &w->band2Second);
    }
    obj->pos.y = y;
    // The hold bit used for the second draw must not stay, or band 2 itself would stop. Only the
    // motion-end bit is taken over from the drawing; the others return to their earlier state.
    obj->dispFlags = (flags & ~GM_DISP_MOTION_END) | (obj->dispFlags & GM_DISP_MOTION_END);
}

void scrollBand(GM_START_DEMO_WORK* w) {
    w->scroll -= 1;
    // At -160 the scroll returns to 0.
    if (w->scroll <= -kScrollWrap)
        w->scroll += kScrollWrap;
}

void endCard(GM_START_DEMO_WORK* w) {
    // The sprite pointers are read from the card's work, so the sprites go before the task that
    // owns it.
    forEachSprite(w, gmActSpriteKill);
    gmStartDemoKill();
    gmMainWork.flags &= ~GM_MAIN_TITLE_CARD;
}

void stepOut(GM_START_DEMO_WORK* w) {
    scrollBand(w);
    // Cleared first, so the ending cannot run a second time through the step pointer.
    w->step = nullptr;
    endCard(w);
}

void stepPlayOut(GM_START_DEMO_WORK* w) {
    scrollBand(w);
    // stepHold's frame leaves the timer at 1, so this becomes true on the 71st call; the card then
    // goes one frame later, in stepOut.
    if (w->timer > kEndAfter)
        w->step = stepOut;
}

// The player gets control, unless a message window opens first (it starts
// the play timer when it closes).
void startPlay() {
    if (gmMsgShouldShow()) {
        gmMsgMgrCreate();
        return;
    }
    if (GM_OBJ_WORK* player = gmMainWork.player) {
        gmPlyLand(player, 0);
        gmPlyChangeStateAndEnter(player, 0);
    }
    gmMainWork.flags |= GM_MAIN_TIMER_ON;
}

void stepHold(GM_START_DEMO_WORK* w) {
    scrollBand(w);
    // The timer restarts on every held frame, so the 60 frames are counted from the release of the
    // hold, however long loading took.
    if (w->flags & GM_START_DEMO_HOLD)
        w->timer = 0;
    if (w->timer != kPlayAfter)
        return;
    setAll(w, 1.0f, -1.0f);
    w->timer = 0;
    w->step = stepPlayOut;
    // Called as the play-out begins, so the player can already move while the card is still
    // leaving.
    startPlay();
}

void stepIn(GM_START_DEMO_WORK* w) {
    scrollBand(w);
    if (w->timer != kHoldFrame)
        return;
    // Setting frame 40 outright stops all sprites on the same picture, wherever their own playback
    // stands.
    setAll(w, 0.0f, static_cast<float>(kHoldFrame));
    w->timer = 0;
    w->step = stepHold;
}

void stepWaitFade(GM_START_DEMO_WORK* w) {
    scrollBand(w);
    if (!urFadeIsDone())
        return;
    urFadeEnd();
    // The animations start over from frame 0, so nothing that ran behind the fade is lost.
    setAll(w, 1.0f, 0.0f);
    w->timer = 0;
    w->step = stepIn;
}

void mainProc(GS_TASK_HEADER* header) {
    GM_START_DEMO_WORK* w = work(header);
    // Tested before the step, so the end flag closes the card from any phase.
    if (w->flags & GM_START_DEMO_END) {
        endCard(w);
        return;
    }
    if (w->step != nullptr)
        w->step(w);
    // The step may have ended the card, which clears the holder; the work is then left alone, as
    // it may have gone with its task.
    if (holder == header)
        w->timer += 1;
}

void release(GS_TASK_HEADER* header) {
    // Band 2's second animation is part of this work and not a sprite of its own, so killing the
    // sprites does not free it.
    objSpriteFreeAnim(&work(header)->band2Second);
    if (holder == header)
        holder = nullptr;
}

GM_OBJ_WORK* sprite(int32_t member, int32_t slot, int32_t part, uint32_t dispFlags) {
    GM_START_DEMO_RES& res = gmStartDemoRes;
    return gmActSpriteCreate(&res.archive, member, gmActTexList(&res.textures[slot]), part,
                             dispFlags);
}

void buildSprites(GM_START_DEMO_WORK* w) {
    const int32_t lang = language();
    // Language index 1 uses slots 2 and 3.
    const int32_t neutral = 2 * lang;
    const int32_t local = 2 * lang + 1;
    const int32_t stage = gsGameStatus.stageId;
    const int32_t zone = gmMainStageZone(stage);
    const int32_t position = gmStartDemoActPosition(stage);

    static constexpr int32_t kBandParts[4] = {2, 0, 1, 12};
    static constexpr uint32_t kBandFlags[4] = {0, GM_DISP_MIRROR_X, GM_DISP_MIRROR_X, 0};
    for (int i = 0; i < 4; ++i)
        w->bands[i] = sprite(kNeutralAnim, neutral, kBandParts[i], kBandFlags[i]);
    // Cleared before the checks, so drawBand2 finds no animation and draws the band once if band 2
    // or its sprite could not be made.
    objSpriteClear(&w->band2Second);
    if (GM_OBJ_WORK* band2 = w->bands[1]) {
        band2->drawProc = drawBand2;
        const GM_OBJ_SPRITE* first = band2->sprite;
        if (first != nullptr) {
            objSpriteSetup(&w->band2Second, gmStartDemoRes.archive.data, kNeutralAnim,
                           first->texList, first->part, 0);
            w->band2Second.timeScale = 0.0f;
        }
    }
    // In the neutral animation zones 0-4 take parts 2-6 and the acts 0-2 parts 7-9.
    w->zone = sprite(kNeutralAnim, neutral, 2 + zone, GM_DISP_MIRROR_X);
    if (zone != kFinalZone) {
        // A boss stage has no act number; it shows part 1 of the language's animation in place of
        // part 0.
        if (position != kBossPosition)
            w->act[0] = sprite(kNeutralAnim, neutral, 7 + position, GM_DISP_MIRROR_X);
        w->act[1] =
            sprite(kLanguageAnim[lang], local, position == kBossPosition ? 1 : 0, GM_DISP_MIRROR_X);
    }
    // Names start at part 2 with four to a zone: zone 1, position 2 gives 8 and zone 3's boss
    // gives 17. The final zone has the single part 18.
    const int32_t namePart = zone < kFinalZone ? 2 + 4 * zone + position : 18;
    w->stageName = sprite(kLanguageAnim[lang], local, namePart, GM_DISP_MIRROR_X);
}

// Even slots take the neutral textures; slot 3 belongs to language 1 and gives member 13.
int32_t slotMember(int slot) { return slot % 2 == 0 ? kNeutralTex : kLanguageTex[slot / 2]; }

}  // namespace

int32_t gmStartDemoActPosition(int32_t stageId) {
    // Four stages make a zone: id 6 gives position 2 and id 7 the boss. Id 20 counts as a boss
    // too, and ids outside 0-20 give 0.
    if (stageId >= 0 && stageId < 20)
        return stageId % 4;
    return stageId == 20 ? kBossPosition : 0;
}

void gmStartDemoSetupResources(KY_FILE_REQUEST* request) {
    GM_START_DEMO_RES& res = gmStartDemoRes;
    // This forgets existing texture lists without releasing them, so it has to run before any
    // textures are requested.
    std::memset(&res, 0, sizeof res);
    res.archive.name = "G_COM/CPIT/CPIT_STARTDEMO.KYB";
    res.archive.data = request->buffer;
    res.archive.size = request->buffer != nullptr ? request->fileSize : 0;
    // A missing file was named by the file layer: its screens say no more of it.
    if (request->buffer == nullptr)
        res.archive.reported = uint64_t{1} << 63;
    // The buffer now belongs to the card; emptying the request keeps it from being reached through
    // both.
    request->buffer = nullptr;
    // A refusal is one line naming the file; the card then goes on without pictures.
    if (res.archive.data != nullptr)
        kyArcSetupInBlock(res.archive.data, res.archive.size, res.archive.name);
    for (int slot = 0; slot < GM_START_DEMO_TEX_SLOTS; ++slot)
        gmActTexSetup(&res.textures[slot], &res.archive, slotMember(slot));
}

int gmStartDemoCreateTextures() {
    GM_START_DEMO_RES& res = gmStartDemoRes;
    if (!res.requested) {
        // With too many draw requests waiting nothing is requested yet, and the caller's next call
        // tries again.
        if (kyDrawReqBacklog() >= kMaxPendingRequests)
            return 0;
        for (GM_ACT_TEX& tex : res.textures)
            gmActTexRequest(&tex);
        res.requested = 1;
    }
    return gmActTexAllReady(res.textures, GM_START_DEMO_TEX_SLOTS);
}

void gmStartDemoReleaseTextures() {
    for (GM_ACT_TEX& tex : gmStartDemoRes.textures)
        kyTxbListReleaseNow(&tex.list);
    // Reset so that a later gmStartDemoCreateTextures would request the textures anew.
    gmStartDemoRes.requested = 0;
}

void gmStartDemoCreate() {
    // Dropped first, so if the task cannot be made the hold and work calls find no card.
    holder = nullptr;
    GS_TASK_HEADER* header = gmActTaskCreate("START_DEMO_MAIN", mainProc, release, 0, kPriority,
                                             sizeof(GM_START_DEMO_WORK));
    if (header == nullptr)
        return;
    holder = header;
    GM_START_DEMO_WORK* w = work(header);
    w->step = stepWaitFade;
    buildSprites(w);
    // Started before the task first runs, so stepWaitFade waits for this fade.
    urFadeStart(0, 1, 255, 255, 255, 255, 255, 255, 255, 0, 30.0f);
}

void gmStartDemoSetHold(int hold) {
    if (holder == nullptr)
        return;
    GM_START_DEMO_WORK* w = work(holder);
    if (hold)
        w->flags |= GM_START_DEMO_HOLD;
    else
        w->flags &= ~GM_START_DEMO_HOLD;
}

void gmStartDemoKill() {
    GS_TASK_HEADER* header = holder;
    // Cleared before the kill; mainProc also reads this to learn that the card ended during its
    // step.
    holder = nullptr;
    gsTaskKill(header);
}

GM_START_DEMO_WORK* gmStartDemoWork() { return holder != nullptr ? work(holder) : nullptr; }
