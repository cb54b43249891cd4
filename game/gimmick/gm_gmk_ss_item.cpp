// The special stages' items: the time item that adds to the time limit, the
// emerald (or the 1-up that takes its place) whose touch ends the stage, and
// the arrows that blink in a running sequence by group.
#include <cstdio>

#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_ss.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_effect.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gm_sstage_work.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_fix.h"
#include "game/stage/gm_sound_stage.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_particle.h"

// Each creator builds its object from its own model family and installs a state function, and the
// time item and the emerald also get a small contact box with a hit handler. Their handlers accept
// just a player the item isn't already holding, play the effects and mark the item dead; the time
// item then adds to gmMainWork.playTime, while the emerald raises a flag in gmMainWork.flags to
// report the win. The emerald's glitter is tracked through one global pointer, which has to be
// dropped whenever the effect or the emerald goes. Arrows have no contact box and just run a frame
// counter offset by group.
GM_GMK_FAMILY gmGmkSsTimeFamily = {"gmGmkSsTime", {}, false};
GM_GMK_FAMILY gmGmkSsEmeraldFamily = {"gmGmkSsEmerald", {}, false};
GM_GMK_FAMILY gmGmkSs1upFamily = {"gmGmkSs1up", {}, false};
GM_GMK_FAMILY gmGmkSsArrowFamily = {"gmGmkSsArrow", {}, false};
// Refers to the glitter without owning it. It can be null, both before an emerald exists and after
// its glitter has gone, so users test it first.
GM_OBJ_WORK* gmGmkSsEmeraldGlitter = nullptr;

namespace {

// With 4096 as 1.0, this draws the item at 1.5 times its size.
constexpr FX32 kTimeScale = 6144;
constexpr int32_t kTimeEffect = 17;
constexpr uint32_t kTimeDrawKey = 10;
constexpr uint32_t kNoBlockOwner = 0x8000000;
constexpr int32_t kEmeraldJingle = 3;
constexpr int32_t kArrowCycle = 24;
// Three steps of 8 fill the cycle of 24, so groups 0, 1 and 2 are evenly spread and group 3 falls
// in step with group 0.
constexpr int32_t kArrowGroupStep = 8;

constexpr int32_t kTimeModel = 992, kTimeTexture = 993;
constexpr int32_t kEmeraldModel = 987, kEmeraldTexture = 988, kEmeraldMotion = 989;
constexpr int32_t k1upModel = 990, k1upTexture = 991;
constexpr int32_t kArrowModel = 1047, kArrowTexture = 1048, kArrowMat = 1049;

GM_GMK_WORK* gmk(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_WORK*>(obj); }

// The player touching an item, unless the item itself holds it.
GM_OBJ_WORK* touchingPlayer(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* p = gmGmkContactPlayer(self, other);
    if (p == nullptr || reinterpret_cast<GM_PLY_WORK*>(p)->holder == self->owner)
        return nullptr;
    return p;
}

void faceEffect(GM_OBJ_WORK* fx) {
    // The time item marks itself dead in the same call that makes these effects, so without this
    // flag they would go with it.
    fx->objFlags |= GM_OBJ_OUTLIVE_PARENT;
    fx->stateProc = gmGmkSsFaceCamera;
}

// Called before the pointer is used, so that a glitter already flagged for removal is never
// followed.
void forgetDeadGlitter() {
    if (gmGmkSsEmeraldGlitter != nullptr &&
        (gmGmkSsEmeraldGlitter->objFlags & (GM_OBJ_DEAD | GM_OBJ_KILL)))
        gmGmkSsEmeraldGlitter = nullptr;
}

// The emerald's release: its glitter (a child of it) goes with it.
void emeraldRelease(GS_TASK_HEADER* header) {
    gmGmkSsEmeraldGlitter = nullptr;
    gmEneRelease(header);
}

void restartArrow(GM_OBJ_WORK* obj) {
    objSetMatMotion(obj, 0);
    if (obj->model != nullptr)
        obj->model->matFrame = 0.0f;
}

}  // namespace

void gmGmkSsFaceCamera(GM_OBJ_WORK* obj) {
    int32_t roll = 0;
    // Without a roll the old angle is kept. The cast wraps the negated roll into a 16-bit angle: a
    // roll of 0x1000 gives 0xF000.
    if (gmGmkSsCameraRoll(&roll))
        obj->angle.z = static_cast<uint16_t>(-roll);
}

// ---- time item ----

GM_OBJ_WORK* gmGmkSsTimeCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    // Two flag bits can hold 0 to 3, but there are three variants, so 3 is treated as 2. The
    // variant picks the model here and, through work0, the bonus in gmGmkSsTimeHit.
    int32_t v = record != nullptr ? (record->flags & 3) : 0;
    if (v > 2)
        v = 2;
    GM_GMK_WORK* g = gmGmkSsCreate(record, x, y, &gmGmkSsTimeFamily, v);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    obj->work0 = v;
    g->com.collBlock.flags |= kNoBlockOwner;
    g->com.collBlock.owner = nullptr;
    g->com.rectDef.flags &= ~GM_RECT_ACTIVE;
    obj->stateProc = gmGmkSsTimeMain;
    obj->scale = GM_OBJ_VEC{kTimeScale, kTimeScale, kTimeScale};
    GM_HIT_RECT& r = g->com.rectTouch;
    gmGmkSetContactBox(&r, -6, -6, 6, 6, gmGmkSsTimeHit, false);
    r.flags &= ~GM_RECT_WAS_HIT;
    return obj;
}

void gmGmkSsTimeMain(GM_OBJ_WORK* obj) {
    if (gmGmkSsStageOver()) {
        obj->objFlags |= GM_OBJ_DEAD;
        return;
    }
    gmGmkSsFaceCamera(obj);
}

void gmGmkSsTimeHit(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    if (touchingPlayer(self, other) == nullptr)
        return;
    GM_OBJ_WORK* obj = self->owner;
    GM_GMK_WORK* g = gmk(obj);
    if (GM_OBJ_WORK* fx = gmEffCreateZoneEffect(kTimeEffect, obj, GM_GMK_SS_EFFECT_ZONE))
        faceEffect(fx);
    const int32_t lang = gsGetLanguage();
    // The row table has six entries, so the language is checked before it is used as an index. A
    // language outside the range loses just this one effect; the sound and the time bonus still
    // follow.
    if (lang >= 0 && lang < 6) {
        if (GM_OBJ_WORK* fx =
                gmEffCreateZoneEffect(gmGmkSsTimeLanguageRows[lang], obj, GM_GMK_SS_EFFECT_ZONE)) {
            faceEffect(fx);
            if (fx->effect != nullptr)
                fx->effect->layerKey = kTimeDrawKey;
        }
    } else {
        std::fprintf(stderr, "gmGmkSsTime: no effect row for language %d\n", lang);
    }
    g->com.eneFlag |= GM_ENE_DESTROYED;
    gsSoundPlaySe(nullptr, "Special6");
    gmFixPulseTime();
    // Held to the bounds of the bonus table, with variant 0 as the fallback. A variant of 1 adds
    // 600 to the play time.
    const int32_t v = obj->work0 >= 0 && obj->work0 <= 2 ? obj->work0 : 0;
    gmMainWork.playTime += gmGmkSsTimeBonus[v];
    obj->objFlags |= GM_OBJ_DEAD;
}

// ---- emerald ----

GM_OBJ_WORK* gmGmkSsEmeraldCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    const int32_t stage = gsGameStatus.stageId;
    // Zero-based stage number, which picks the emerald's model and its motion; it is checked first
    // because those lookups depend on it.
    const int32_t k = stage - GM_SPECIAL_STAGE_FIRST;
    if (k < 0 || k >= GM_SPECIAL_STAGE_COUNT) {
        std::fprintf(stderr, "gmGmkSsEmerald: stage %d is not a special stage\n", stage);
        gmGmkDecline(record);
        return nullptr;
    }
    const GS_SPECIAL_RECORD* saved = gsSaveFindSpecialRecord(gsSaveGetBlock(), stage);
    // An act bit already set in the saved record for this stage means a 1-up is placed; with no
    // record at all the emerald appears.
    const bool oneUp = saved != nullptr && (saved->flags & GS_SPECIAL_FLAG_ACT_MASK) != 0;
    GM_GMK_WORK* g = oneUp ? gmGmkSsCreate(record, x, y, &gmGmkSs1upFamily, 0)
                           : gmGmkSsCreate(record, x, y, &gmGmkSsEmeraldFamily, k);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    // Replaces the release function so that the global glitter pointer is cleared however the
    // emerald is removed, not just when it is touched.
    gsTaskSetRelease(emeraldRelease, obj->taskHeader);
    // Row 0 is the 1-up's glitter and the emeralds use the rows after it, so the first special
    // stage takes row 1.
    int32_t glitterRow = 0;
    if (!oneUp) {
        gmGmkLoadMotion(obj, kEmeraldMotion);
        gmGmkChangeMotion(obj, k, false);
        glitterRow = k + 1;
    }
    obj->dispFlags |= GM_DISP_NO_FACING | GM_DISP_LOOP;
    g->com.rectDef.flags &= ~GM_RECT_ACTIVE;
    obj->stateProc = gmGmkSsEmeraldMain;
    GM_HIT_RECT& r = g->com.rectTouch;
    gmGmkSetContactBox(&r, -4, -4, 4, 4, gmGmkSsEmeraldHit, false);
    r.flags &= ~GM_RECT_WAS_HIT;
    gmGmkSsEmeraldGlitter = gmEffCreateZoneEffect(glitterRow, obj, GM_GMK_SS_EFFECT_ZONE);
    return obj;
}

void gmGmkSsEmeraldMain(GM_OBJ_WORK* obj) {
    forgetDeadGlitter();
    gmGmkSsFaceCamera(obj);
}

void gmGmkSsEmeraldHit(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    if (touchingPlayer(self, other) == nullptr)
        return;
    GM_OBJ_WORK* obj = self->owner;
    gmSoundPlayJingle(kEmeraldJingle);
    gsSoundPlaySe(nullptr, "Special5");
    gmEffCreateAt(obj->pos.x, obj->pos.y);
    // Done while the emerald still exists, before it is marked dead: the particle instance is
    // stopped through the effect object, and the global is cleared.
    gmGmkSsEmeraldStopGlitter();
    obj->objFlags |= GM_OBJ_DEAD;
    gmMainWork.flags |= GM_MAIN_SPECIAL_WON;
}

void gmGmkSsEmeraldStopGlitter() {
    forgetDeadGlitter();
    GM_OBJ_WORK* glitter = gmGmkSsEmeraldGlitter;
    // Each link is tested because the effect object can exist without a running particle instance.
    if (glitter != nullptr && glitter->effect != nullptr && glitter->effect->inst != nullptr)
        kyEffectStop(glitter->effect->inst);
    gmGmkSsEmeraldGlitter = nullptr;
}

// ---- arrows ----

GM_OBJ_WORK* gmGmkSsArrowCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_GMK_WORK* g = gmGmkSsCreate(record, x, y, &gmGmkSsArrowFamily, 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    gmGmkLoadMatMotion(obj, kArrowMat);
    // Starts the material motion at frame 0; the frame is then overwritten below with the group's
    // own starting point.
    restartArrow(obj);
    obj->stateProc = gmGmkSsArrowMain;
    // The parameter counts 256ths of a turn: 64 becomes 0x4000, a quarter turn.
    obj->angle.z = static_cast<uint16_t>((record != nullptr ? record->param[2] : 0) * 256);
    int32_t group = record != nullptr ? static_cast<int8_t>(record->param[0]) : 0;
    group = group < 0 ? 0 : (group > 3 ? 3 : group);
    // Taking the start from the global frame count keeps arrows in sequence even if they are
    // created at different moments. At frame 100 the remainder is 4, so group 0 starts at 4, group
    // 1 at 4 - 8 + 24 = 20 and group 2 at 12.
    int32_t d = static_cast<int32_t>(static_cast<uint32_t>(gmMainWork.frameCount) % kArrowCycle) -
                kArrowGroupStep * group;
    if (d < 0)
        d += kArrowCycle;
    // The counter and the drawn frame start from the same value, so the restart in
    // gmGmkSsArrowMain falls where the motion's cycle ends.
    obj->work1 = d;
    g->model.matFrame = static_cast<float>(d);
    return obj;
}

void gmGmkSsArrowMain(GM_OBJ_WORK* obj) {
    // The stage-over test counts just inside a special stage; elsewhere the arrows keep blinking.
    if ((gsGameStatus.statusFlag & GS_STATUS_SPECIAL_STAGE) && gmGmkSsStageOver()) {
        obj->objFlags |= GM_OBJ_DEAD;
        return;
    }
    if (++obj->work1 >= kArrowCycle) {
        restartArrow(obj);
        obj->work1 = 0;
    }
}

// ---- build and release ----

void gmGmkSsTimeBuild() { gmGmkFamilyBuild(&gmGmkSsTimeFamily, kTimeModel, kTimeTexture); }
void gmGmkSsTimeRelease() { gmGmkFamilyRelease(&gmGmkSsTimeFamily); }
// Both families are built because the choice between emerald and 1-up isn't made until the item is
// created.
void gmGmkSsEmeraldBuild() {
    gmGmkFamilyBuild(&gmGmkSsEmeraldFamily, kEmeraldModel, kEmeraldTexture);
    gmGmkFamilyBuild(&gmGmkSs1upFamily, k1upModel, k1upTexture);
}
void gmGmkSsEmeraldRelease() {
    gmGmkFamilyRelease(&gmGmkSsEmeraldFamily);
    gmGmkFamilyRelease(&gmGmkSs1upFamily);
}
void gmGmkSsArrowBuild() { gmGmkFamilyBuild(&gmGmkSsArrowFamily, kArrowModel, kArrowTexture); }
void gmGmkSsArrowRelease() { gmGmkFamilyRelease(&gmGmkSsArrowFamily); }
