// The player's effects: the starters, one follow routine that applies each
// effect's rule (by state, by motion, by life, by the water surface, ...)
// until it ends the effect, the release that clears the player's effect
// slots, the trails, the screen-effect presets and the tasks
// "GM_PLY_POSTEF" and "GM_PLY_EF_TRAIL".
#include "game/player/gm_ply_efx.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "game/include/gm_eff_obj.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gm_obj_effect.h"
#include "game/include/gm_obj_model.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gm_res_slot.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_deco.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_stage_zone.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_effobj.h"
#include "library/morwell/source/library/ky_trail.h"
#include "library/zu/zu_light.h"
#include "library/zu/zu_math.h"
#include "library/zu/zu_texture.h"
#include "platform/crt/crt.h"

// Level that stepLight moves the stage 9 light toward, on a scale where 256 is full. The super
// form overrides it with 256. A value above 256 is not eased but taken over in one frame.
int32_t gmPlyPostEfLightTarget = 256;
// Rewritten by drawLight as level / 255 * 59, so it is highest at full light: level 255 gives 59,
// level 0 gives 0.
float gmPlyPostEfDarkness = 0.0f;
// A non-zero entry makes gmPlyPostEfMain leave out the capture, the screen effects and trail group
// 2. Both entries are cleared at the end of that run, so a request has to be set again for every
// frame that needs it.
uint32_t gmPlyPostEfRequests[2] = {0, 0};
void (*gmPlyEfPlayCue)(GS_SE_PLAYER* player, const char* cue) = gsSoundPlaySe;

namespace {

constexpr FX32 kPx = 4096;
constexpr uint32_t kTaskPriority = 0x2100;
constexpr int kTaskGroup = 3;  // group bit 8
constexpr int32_t kLightStage = 9;
constexpr int32_t kLightFull = 256;
constexpr int32_t kLightStep = 32;
// A difference of 15 or less is closed in one step, so the level lands exactly on its target.
constexpr int32_t kLightNear = 15;
constexpr int32_t kLightGlowType = 16;
constexpr uint32_t kPostLayer = 10;
constexpr float kDarknessMax = 59.0f;
constexpr int32_t kTrailTextureSlot = 17;
constexpr uint16_t kTrailPoints = 63;
constexpr int32_t kWaterZoneKind = 2;
constexpr int32_t kSpecialZoneKind = 5;
// Serves two tests that meet at this depth: waterCase starts at level + 4, and onWaterSurface
// still holds there.
constexpr int32_t kWaterDepthPx = 4;
constexpr int32_t kSpinSyncFrames = 20;

// What an effect of the player follows until it ends (`work0` of the effect).
enum Rule : int32_t {
    kRuleNone = 0,
    kRuleSpin,
    kRuleRoll,
    kRuleRollSub,
    kRuleCharge,
    kRuleState,      // while the state is work1
    kRuleMotion,     // while the motion is work1
    kRuleRollStart,  // while the state is 10, for its life
    kRuleTeeter,
    kRuleWaterRun,
    // Handled wholly at the top of followMain. ruleHolds has no case for it and would answer
    // false.
    kRuleBubble,
    kRuleMouthBubble,
    kRuleLockOn,
    kRulePipe,
    kRuleShield,
    kRuleInvincible,
    kRuleSuperBody,
    kRuleSuperAura,
    kRuleTopSpeedTrail,
};
// Effect flag words (`userFlags` of the effect).
constexpr uint32_t kSuperVariant = 0x1;  // made for the super form: rebuilt when it ends
constexpr uint32_t kBreakOnLoss = 0x2;   // the shield effect that shows the break

// Valid only for an object that really is a player's work with the object part at its start.
// followMain therefore checks category 1 before it makes this cast.
GM_PLY_WORK* ply(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_PLY_WORK*>(obj); }
bool specialPlay() { return (gsGameStatus.statusFlag & GS_STATUS_SPECIAL_STAGE) != 0; }
bool isSuper(const GM_PLY_WORK* p) { return (p->plyFlags & GM_PLY_FLAG_SUPER) != 0; }
bool clearDemo(const GM_PLY_WORK* p) { return (p->plyFlags & GM_PLY_FLAG_CLEAR_DEMO) != 0; }
// A stage id outside the table gives 0, the same answer as a real zone of kind 0.
int32_t zoneKind() {
    const int32_t s = gsGameStatus.stageId;
    return s >= 0 && s < GM_STAGE_COUNT ? gmStageZoneKind[s] : 0;
}
// Positions carry 12 fraction bits, and the shift rounds down: a y of -1 gives pixel -1, not 0. Y
// grows downward, so a larger result is deeper.
int32_t pixelY(const GM_OBJ_WORK* obj) { return obj->pos.y >> 12; }
bool facingLeft(const GM_OBJ_WORK* obj) { return (obj->dispFlags & GM_DISP_MIRROR_X) != 0; }

// Zone kind 2, under water and at least 4 px below the level.
bool waterCase(const GM_OBJ_WORK* player) {
    const GM_PLY_WORK* p = reinterpret_cast<const GM_PLY_WORK*>(player);
    // A water level of 0xFFFF counts as no water. With a level of 500 the case begins at pixel
    // 504.
    return zoneKind() == kWaterZoneKind && (p->plyFlags & GM_PLY_FLAG_UNDER_WATER) &&
           gmMainWork.waterLevel != 0xFFFF &&
           pixelY(player) >= gmMainWork.waterLevel + kWaterDepthPx;
}
bool underWater(const GM_OBJ_WORK* player) {
    return (reinterpret_cast<const GM_PLY_WORK*>(player)->plyFlags & GM_PLY_FLAG_UNDER_WATER) != 0;
}

// A dying effect clears every player slot that names it. The players are
// found through the player table: the effect's parent may be gone already.
int releaseEffect(GM_OBJ_WORK* eff) {
    // The effect is only compared by address, not read. The routine runs from endEffect and again
    // as the effect's releaseProc; the second run finds no slot left that names it and changes
    // nothing.
    for (GM_OBJ_WORK* player : gmMainWork.playerTable) {
        if (player == nullptr)
            continue;
        GM_PLY_WORK* p = ply(player);
        // The starters of these five refuse to start or reuse the old effect while the slot is
        // filled, so a slot left behind would block the effect or give them a dead object. A new
        // slot in the player's work has to be added to this list.
        for (GM_OBJ_WORK** slot : {&p->spinEffectObj, &p->rollEffectObj, &p->rollSubEffectObj,
                                   &p->chargeEffectObj, &p->waterRunEffectObj})
            if (*slot == eff)
                *slot = nullptr;
    }
    return 0;
}

void followMain(GM_OBJ_WORK* eff);

// Gives a new effect its rule; null stays null.
GM_OBJ_WORK* follow(GM_OBJ_WORK* eff, int32_t rule, int32_t arg = 0) {
    // Passing null through lets the starters nest creation, follow and offsetPx in one expression
    // even when no effect could be made.
    if (eff == nullptr)
        return nullptr;
    // The two work fields belong to followMain from here on: the rule, and its argument such as a
    // state id, a motion id, a water band or the roll flag. Timers in userTimer are not touched,
    // so a starter with a timed rule sets its own before the first followMain.
    eff->work0 = rule;
    eff->work1 = arg;
    eff->releaseProc = releaseEffect;
    if (rule != kRuleNone)
        eff->stateProc = followMain;
    return eff;
}

GM_OBJ_WORK* common(int32_t id, GM_OBJ_WORK* player) { return gmEffCreate(id, player); }
// The common effect, or in the water case the water zone's effect.
GM_OBJ_WORK* commonOrWater(int32_t id, int32_t zoneIndex, GM_OBJ_WORK* player) {
    // The two numbers index different sets: zoneIndex belongs to the effects of zone kind 2, id to
    // the common ones. Roll dust, for example, is 57 in the common set and 30 in the water zone's.
    if (waterCase(player))
        return gmEffCreateZoneEffect(zoneIndex, player, kWaterZoneKind);
    return gmEffCreate(id, player);
}

void offsetPx(GM_OBJ_WORK* eff, float x, float y, float z) {
    if (eff != nullptr)
        gmEffSetOffsetFloat(eff, x, y, z);
}

// The effect stops emitting and fades out by its row's routine; its player
// slot is free again at once.
void endEffect(GM_OBJ_WORK* eff) {
    // The slot is freed before anything else, so that followMain can call a starter straight
    // afterwards and have a new effect take the slot in the same frame.
    releaseEffect(eff);
    objEffectStop(eff);
    // This wipes the rule, so a caller that still needs the rule has to copy it before calling
    // endEffect.
    eff->work0 = kRuleNone;
    // followMain no longer runs for this effect. With a parent it keeps moving along while it
    // fades; without one it plays out where it is.
    eff->stateProc = eff->parent != nullptr ? gmEffMainFollowParentAngle : gmEffMainDieAtEnd;
}

bool stateIn(int32_t state, std::initializer_list<int32_t> states) {
    for (int32_t s : states)
        if (s == state)
            return true;
    return false;
}

bool spinHolds(const GM_PLY_WORK* p) {
    // In the special stage the spin holds whatever the state or motion, until the clear demo
    // starts. Elsewhere both lists must match: state 17 with motion 26 goes on, state 17 with
    // motion 20 ends.
    if (specialPlay() && !clearDemo(p))
        return true;
    return stateIn(p->stateId, {17, 42, 45, 46, 47, 49, 50, 66}) &&
           stateIn(p->motionId, {26, 27, 39, 68});
}

// The spin effect keeps its frame in step with the model's motion frame.
void syncSpinFrame(GM_OBJ_WORK* eff, GM_OBJ_WORK* player) {
    if (eff->effect == nullptr || player->model == nullptr)
        return;
    // The frame is cut to a whole number, and work2 remembers the last one seen, so the effect
    // moves only when the motion reaches a new whole frame.
    const int32_t whole = static_cast<int32_t>(player->model->curFrame * 4096.0f) >> 12;
    const int32_t diff = whole - eff->work2;
    if (diff != 0) {
        eff->work2 = whole;
        // The step is brought into 0 to 19 so that a motion that loops back still gives a forward
        // step. Going from frame 18 to frame 1 is -17, which becomes 3.
        eff->effect->timeScale =
            static_cast<float>(((diff % kSpinSyncFrames) + kSpinSyncFrames) % kSpinSyncFrames);
    } else {
        // No new whole frame: the effect stands still, otherwise it would go on with the step of
        // the frame before.
        eff->effect->timeScale = 0.0f;
    }
}

// The water-run spray's band: 0 below 4 px a frame, 1 from 4 px.
int32_t waterBand(const GM_OBJ_WORK* player) {
    // The speed's sign is dropped, so both directions share the bands. 4 px is 16384 in fixed
    // point: 16383 is band 0, 16384 is band 1.
    return std::abs(player->groundSpeed) >= 4 * kPx ? 1 : 0;
}
bool onWaterSurface(const GM_OBJ_WORK* player) {
    // The player must stand on something, with a position no deeper than 4 px under the level. For
    // a level of 500, pixel 504 still counts and 505 does not.
    return (player->moveFlags & GM_MOVE_ON_GROUND) && gmMainWork.waterLevel != 0xFFFF &&
           pixelY(player) <= gmMainWork.waterLevel + kWaterDepthPx;
}

// Tells whether the effect may go on. The charge, roll start and mouth bubble rules also count
// their timer down here, so it must be called once a frame for an effect; a second call would
// shorten its life.
bool ruleHolds(GM_OBJ_WORK* eff, GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = ply(player);
    const bool sp = specialPlay();
    switch (eff->work0) {
        case kRuleSpin: return spinHolds(p);
        // In the special stage this rule and the next hold in the clear demo too, unlike the spin
        // rule, which goes back to its lists there.
        case kRuleRoll: return sp || stateIn(p->stateId, {10, 34, 37, 44, 45, 48, 51, 52, 53, 57});
        case kRuleRollSub: return sp || stateIn(p->stateId, {10, 34, 37, 44, 45});
        case kRuleCharge:
            // The timer is stepped before it is tested, and leaving motion 28 ends the charge
            // early whatever time is left.
            eff->userTimer = objTimerDown(eff->userTimer);
            return eff->userTimer > 0 && p->motionId == 28;
        case kRuleState: return p->stateId == eff->work1;
        case kRuleMotion: return p->motionId == eff->work1;
        case kRuleRollStart:
            eff->userTimer = objTimerDown(eff->userTimer);
            return eff->userTimer > 0 && p->stateId == GM_PLY_ST_ROLL;
        case kRuleTeeter: return p->stateId >= 13 && p->stateId <= 15;
        // A change of band fails the rule even at good speed. followMain then ends this spray and
        // starts the one for the new band.
        case kRuleWaterRun:
            return std::abs(player->groundSpeed) > kPx && waterBand(player) == eff->work1 &&
                   onWaterSurface(player);
        case kRuleMouthBubble:
            eff->userTimer = objTimerDown(eff->userTimer);
            // The bubble needs all four conditions: time left, a living player, a position below
            // the level, and a difference of at most 660 between the two air counters. At 661 it
            // ends.
            return eff->userTimer > 0 && !(p->plyFlags & GM_PLY_FLAG_DEAD) &&
                   pixelY(player) > gmMainWork.waterLevel && p->airTimeMax - p->airTimer <= 660;
        // The two pointers are compared without reading the target, so the test also works after
        // the target object is gone. Picking another target ends the marker as well.
        case kRuleLockOn:
            // The marked target rides in `extra` (not owned by the effect).
            return p->homingTarget != nullptr && p->homingTarget == eff->extra &&
                   !(p->plyFlags & GM_PLY_FLAG_AIR_ACTION);
        // Lasts as long as the player has no sideways velocity; the first horizontal movement in
        // either direction ends it.
        case kRulePipe: return player->vel.x == 0;
        case kRuleShield: return (p->plyFlags & GM_PLY_FLAG_SHIELD) != 0;
        case kRuleInvincible: return p->invincibleTimer > 0;
        case kRuleSuperBody: return isSuper(p) && !(p->plyFlags & GM_PLY_FLAG_DEAD);
        case kRuleSuperAura: return isSuper(p) && stateIn(p->stateId, {10, 11, 12, 17});
        // The same motion as kRuleMotion with 22, but kept as a rule of its own so that followMain
        // can hide the trail in the corkscrew state.
        case kRuleTopSpeedTrail: return p->motionId == 22;
        default: return false;
    }
}

// Starts the normal form's effect again when a super variant ends with the form.
void rebuildNormal(int32_t rule, GM_OBJ_WORK* player, int32_t arg) {
    // Must run after endEffect has freed the slot and after the super flag is gone, since the
    // starters check the first and pick their effect by the second. The four rules here are the
    // ones whose starters set kSuperVariant. A rebuilt charge starts with a fresh timer.
    switch (rule) {
        case kRuleSpin: gmPlySpinEffectOn(player); break;
        case kRuleRoll: gmPlyRollEffectOn(player, arg); break;
        case kRuleRollSub: gmPlyRollSubEffectOn(player); break;
        case kRuleCharge: gmPlyChargeEffectOn(player); break;
        default: break;
    }
}

// Runs as the effect's state routine. The order matters: the parentless bubble first, then the
// check that the parent is a player, then the end of the animation and the loss of the super form,
// and the rule last, because ending wipes the fields that the earlier steps read.
void followMain(GM_OBJ_WORK* eff) {
    GM_OBJ_WORK* player = eff->parent;
    if (eff->work0 == kRuleBubble) {
        // Free of its parent: it rises to the surface.
        eff->vel.y -= 64;
        // The climb gains 64 a frame, 1/64 px, and is capped at 16 px a frame. From rest the cap
        // would take 1024 frames.
        if (eff->vel.y < -16 * kPx)
            eff->vel.y = -16 * kPx;
        // Every third frame picks a new sideways speed between -2048 and 2048, half a pixel either
        // way, which makes the bubble wobble as it rises.
        if (++eff->work2 % 3 == 0)
            eff->vel.x = (rand() % 4097) - 2048;
        eff->pos.x += eff->vel.x;
        eff->pos.y += eff->vel.y;
        // The bubble dies 8 px before it reaches the surface: with a level of 500 it is gone at
        // pixel 508 or higher up.
        const int32_t top = gmMainWork.waterLevel + 8;
        if (gmMainWork.waterLevel == 0xFFFF || pixelY(eff) <= top ||
            (eff->dispFlags & GM_DISP_MOTION_END)) {
            eff->objFlags |= GM_OBJ_DEAD;
        }
        return;
    }
    // Without a player as parent the rules have nothing to read, and the cast below would be wrong
    // for another kind of object, so the effect is faded out instead.
    if (player == nullptr || player->category != 1) {
        endEffect(eff);
        return;
    }
    GM_PLY_WORK* p = ply(player);
    eff->angle.z = player->angle.z;
    if (specialPlay() &&
        (eff->work0 == kRuleSpin || eff->work0 == kRuleRoll || eff->work0 == kRuleRollSub)) {
        // In the special stage the player's drawing may be shifted from its position, and these
        // three effects must be shifted with it to stay on the body.
        eff->drawOffset = player->drawOffset;
        // The move angle is added to the copy taken from the player just above, so it does not
        // build up from frame to frame. The 16-bit cast wraps at a full turn.
        if (eff->work0 == kRuleSpin && !clearDemo(p))
            eff->angle.z = static_cast<uint16_t>(eff->angle.z + player->moveAngle);
    }
    // The animation has played out, so there is nothing to fade and the object dies at once.
    // Clearing the slot here lets a starter run again without waiting for the object's release.
    if (eff->dispFlags & GM_DISP_MOTION_END) {
        releaseEffect(eff);
        eff->objFlags |= GM_OBJ_DEAD;
        return;
    }
    if ((eff->userFlags & kSuperVariant) && !isSuper(p)) {
        // Rule and argument are saved first because endEffect resets the rule. For the roll effect
        // the argument is the flag that chooses between its two looks.
        const int32_t rule = eff->work0;
        const int32_t arg = eff->work1;
        endEffect(eff);
        rebuildNormal(rule, player, arg);
        return;
    }
    if (eff->work0 == kRuleSpin)
        syncSpinFrame(eff, player);
    if (eff->work0 == kRuleCharge && eff->effect != nullptr) {
        // All three axes take the grown x scale, so the effect stays uniform whatever y and z held
        // before.
        eff->scale.x = eff->scale.y = eff->scale.z = eff->scale.x + 205;  // 0.05 a frame
    }
    // The trail is hidden rather than ended in the corkscrew, so it shows again by itself if the
    // motion is still 22 when that state is left.
    if (eff->work0 == kRuleTopSpeedTrail) {
        if (p->stateId == GM_PLY_ST_CORKSCREW)
            eff->dispFlags |= GM_DISP_HIDDEN;
        else
            eff->dispFlags &= ~GM_DISP_HIDDEN;
    }
    if (eff->work0 == kRuleShield || eff->work0 == kRuleInvincible) {
        // Two separate bits of plyFlags3: 0x2 hides the shield, 0x4 the invincibility effects. A
        // hidden effect keeps running and stays bound to its rule.
        const uint32_t hideBit = eff->work0 == kRuleShield ? 0x2u : 0x4u;
        if (p->plyFlags3 & hideBit)
            eff->dispFlags |= GM_DISP_HIDDEN;
        else
            eff->dispFlags &= ~GM_DISP_HIDDEN;
    }
    if (ruleHolds(eff, player))
        return;
    // Copied before endEffect, which clears the rule that the follow-up choices below depend on.
    const int32_t rule = eff->work0;
    const int32_t band = eff->work1;
    const uint32_t flags = eff->userFlags;
    endEffect(eff);
    // The follow-up relies on endEffect having emptied the slot, as gmPlyWaterRunEffect does
    // nothing while it is filled. Slowing from 5 px to 3 px a frame swaps band 1 for band 0;
    // dropping to 1 px or less ends the spray with no successor.
    if (rule == kRuleWaterRun && std::abs(player->groundSpeed) > kPx && onWaterSurface(player) &&
        waterBand(player) != band)
        gmPlyWaterRunEffect(player);  // a new band starts at once
    // A shield that was hidden when it was lost shows no break.
    if (rule == kRuleShield && (flags & kBreakOnLoss) && !(p->plyFlags3 & 0x2))
        gmPlyShieldBreakEffect(player);
    if (rule == kRuleLockOn) {
        // When the lock ends, a separate effect without a parent takes over at the marker's last
        // position.
        GM_OBJ_WORK* mark = gmEffCreate(100, nullptr);
        if (mark != nullptr)
            mark->pos = eff->pos;
    }
}

// ---- trails ----

struct TrailState {
    GS_TASK_HEADER* trailTask;
    GS_TASK_HEADER* postTask;
    int32_t lightLevel;
    // Zero means that group 2 has not been drawn yet. Storing the serial plus 1 keeps that start
    // value from matching serial 0.
    uint32_t trailMarkSerial;  // the record serial + 1 of the list that drew group 2
};
TrailState state = {nullptr, nullptr, kLightFull, 0};

const ZUS_TEXLIST* trailTextures() {
    // A resource table that is missing or too short gives null, and lastTexture turns that into
    // -1.
    if (gmObjSys.resTable == nullptr || gmObjSys.resCount <= kTrailTextureSlot)
        return nullptr;
    return static_cast<const ZUS_TEXLIST*>(gmObjSys.resTable[kTrailTextureSlot].data);
}

int32_t lastTexture() {
    const ZUS_TEXLIST* list = trailTextures();
    // The trails use the last picture of the list: a list of 4 gives index 3, and an empty or
    // missing list gives -1.
    return list != nullptr && list->count > 0 ? list->count - 1 : -1;
}

OBJ_CAMERA_WORK* mainCamera() { return objCameraGet(0); }

}  // namespace

// ---- the trail mark and light level the decorations read ----

int32_t gmPlyEfTrailDrawnThisFrame() {
    // The mark runs out by itself: once the record serial moves on, the stored value no longer
    // matches, so nobody has to clear it.
    return state.trailMarkSerial == kyDrawGetRecordSerial() + 1 ? 1 : 0;
}
void gmPlyEfSetTrailDrawn() { state.trailMarkSerial = kyDrawGetRecordSerial() + 1; }
int32_t gmPlyEfTrailBlockCount() { return kyTrailGetArea()->liveCount; }
// Returned as it is, so full light reads 256 here, while gmPlyPostEfLightValues caps it at 255.
int32_t gmPlyPostEfGlowLevel() { return state.lightLevel; }

GM_PLY_POST_LIGHT gmPlyPostEfLightValues() {
    // The level goes up to 256 but the alpha must not pass 1, hence the cap. Level 128 gives an
    // alpha of about 0.5.
    const int32_t level = state.lightLevel > 255 ? 255 : state.lightLevel;
    GM_PLY_POST_LIGHT light{};
    for (int i = 0; i < 3; ++i) {
        light.colour[i] = gmMainWork.light0.colour[i];
        light.dir[i] = gmMainWork.light0.dir[i];
    }
    light.colour[3] = static_cast<float>(level) / 255.0f;
    return light;
}

// ---- starters ----

void gmPlySpinEffectOn(GM_OBJ_WORK* player) {
    // May be called again while the effect runs: nothing new is created then, but the offset is
    // worked out anew, so a change to motion 26 or to depth play moves the running effect from x
    // 11 to x 1.
    if (player == nullptr)
        return;
    GM_PLY_WORK* p = ply(player);
    const float x = (p->motionId == 26 || (p->plyFlags2 & GM_PLY_FLAG2_DEPTH_PLAY)) ? 1.0f : 11.0f;
    if (p->spinEffectObj == nullptr) {
        const bool super = isSuper(p);
        GM_OBJ_WORK* eff = follow(common(super ? 84 : 73, player), kRuleSpin);
        if (eff == nullptr)
            return;
        if (super)
            eff->userFlags |= kSuperVariant;
        p->spinEffectObj = eff;
    }
    offsetPx(p->spinEffectObj, x, 0.0f, 0.0f);
}

void gmPlyRollEffectOn(GM_OBJ_WORK* player, int32_t flag) {
    if (player == nullptr || ply(player)->rollEffectObj != nullptr)
        return;
    GM_PLY_WORK* p = ply(player);
    const bool super = isSuper(p);
    // Flag 0 shares its effects with the spin, 73 or 84 in the super form; another flag gives 77
    // or 86. The flag is also kept as the rule's argument so that the same look can be rebuilt
    // when the super form ends.
    const int32_t id = flag == 0 ? (super ? 84 : 73) : (super ? 86 : 77);
    GM_OBJ_WORK* eff = follow(common(id, player), kRuleRoll, flag);
    if (eff == nullptr)
        return;
    if (super)
        eff->userFlags |= kSuperVariant;
    offsetPx(eff, specialPlay() ? 1.0f : 0.0f, 0.0f, 0.0f);
    // The playing speed is taken from the model once, at the start. Only the spin effect is kept
    // in step afterwards.
    if (eff->effect != nullptr && player->model != nullptr)
        eff->effect->timeScale = player->model->curSpeed;
    p->rollEffectObj = eff;
}

void gmPlyRollSubEffectOn(GM_OBJ_WORK* player) {
    // The filled slot makes repeated calls harmless while the effect lives. If creation fails the
    // slot stays empty and the next call tries again.
    if (player == nullptr || ply(player)->rollSubEffectObj != nullptr)
        return;
    GM_PLY_WORK* p = ply(player);
    const bool super = isSuper(p);
    GM_OBJ_WORK* eff = follow(common(super ? 85 : 76, player), kRuleRollSub);
    if (eff == nullptr)
        return;
    if (super)
        eff->userFlags |= kSuperVariant;
    p->rollSubEffectObj = eff;
}

void gmPlyChargeEffectOn(GM_OBJ_WORK* player) {
    if (player == nullptr)
        return;
    GM_PLY_WORK* p = ply(player);
    if (p->chargeEffectObj != nullptr)
        return;
    const bool super = isSuper(p);
    GM_OBJ_WORK* eff = follow(common(super ? 90 : 78, player), kRuleCharge);
    if (eff == nullptr)
        return;
    if (super)
        eff->userFlags |= kSuperVariant;
    // The side is chosen from the facing at the start and is not changed if the player turns
    // during the charge.
    const float depth = facingLeft(player) ? -14.0f : 14.0f;
    offsetPx(eff, specialPlay() ? 1.0f : 2.0f, 0.0f, depth);
    eff->userTimer = 15 * kPx;
    p->chargeEffectObj = eff;
}

void gmPlyJumpEffect(GM_OBJ_WORK* player) {
    if (player == nullptr || underWater(player))
        return;
    // In the special stage the jump shows no effect, except in the clear demo.
    if (specialPlay() && !clearDemo(ply(player)))
        return;
    offsetPx(follow(common(44, player), kRuleState, GM_PLY_ST_JUMP), 0.0f, 16.0f, 16.0f);
}

void gmPlyBrakeDustEffect(GM_OBJ_WORK* player) {
    if (player == nullptr || underWater(player))
        return;
    offsetPx(follow(common(15, player), kRuleState, GM_PLY_ST_BRAKE), -8.0f, 16.0f, 0.0f);
}

void gmPlyBrakeSmokeEffect(GM_OBJ_WORK* player) {
    // Gets no rule, so unlike the brake dust it does not end when the brake state does, and it
    // also appears under water.
    if (player != nullptr)
        offsetPx(common(14, player), -8.0f, 16.0f, 0.0f);
}

void gmPlyRollDustEffect(GM_OBJ_WORK* player) {
    if (player != nullptr)
        offsetPx(follow(commonOrWater(57, 30, player), kRuleState, GM_PLY_ST_ROLL), -8.0f, 16.0f,
                 0.0f);
}

void gmPlyRollStartEffect(GM_OBJ_WORK* player) {
    if (player == nullptr)
        return;
    GM_OBJ_WORK* eff = follow(common(54, player), kRuleRollStart);
    offsetPx(eff, -6.0f, 16.0f, 0.0f);
    // Has to be set before the first followMain: with a timer of 0 the rule would fail at once.
    if (eff != nullptr)
        eff->userTimer = 30 * kPx;
}

void gmPlySpinDashDustEffect(GM_OBJ_WORK* player) {
    if (player != nullptr)
        follow(commonOrWater(75, 40, player), kRuleState, GM_PLY_ST_SPINDASH_START);
}

void gmPlyTopSpeedEffect(GM_OBJ_WORK* player) {
    // The super form has its own effect for motion 22 in gmPlySuperRunEffect.
    if (player == nullptr || isSuper(ply(player)))
        return;
    offsetPx(follow(common(54, player), kRuleMotion, 22), -8.0f, 16.0f, 0.0f);
}

void gmPlyTopSpeedDustEffect(GM_OBJ_WORK* player) {
    if (player == nullptr || isSuper(ply(player)))
        return;
    GM_OBJ_WORK* eff = follow(commonOrWater(57, 30, player), kRuleMotion, 22);
    if (eff == nullptr)
        return;
    const int32_t stage = gsGameStatus.stageId;
    if ((stage == 15 || stage == 16) && (ply(player)->plyFlags & GM_PLY_FLAG_MIN_SPEED)) {
        // Angles count 65536 to a full turn: -1536 is about -8.4 degrees and -1472 about -8.1. The
        // cast turns them into their unsigned equal, 64000 and 64064.
        const bool steeper = stage == 16 && (gmMainWork.flags & GM_MAIN_SCROLL_AREA);
        gmEffSetRotationFacing(eff, static_cast<uint16_t>(steeper ? -1536 : -1472));
    }
}

void gmPlyRunDustEffect(GM_OBJ_WORK* player) {
    if (player != nullptr && !isSuper(ply(player)))
        follow(commonOrWater(33, 9, player), kRuleMotion, 21);
}

void gmPlyWalkDustEffect(GM_OBJ_WORK* player) {
    // Has no test for the super form, so walking raises dust in both forms, while the run dust is
    // left out for it.
    if (player != nullptr)
        follow(commonOrWater(58, 31, player), kRuleMotion, 20);
}

void gmPlyTopSpeedTrailEffect(GM_OBJ_WORK* player) {
    if (player == nullptr || isSuper(ply(player)) || ply(player)->stateId == GM_PLY_ST_CORKSCREW)
        return;
    // The facing at the start chooses between two separate effects. A later turn does not swap
    // them.
    const bool left = facingLeft(player);
    offsetPx(follow(common(left ? 55 : 56, player), kRuleTopSpeedTrail), -1.5f, 5.0f, 4.0f);
}

void gmPlyTeeterEffect(GM_OBJ_WORK* player) {
    if (player == nullptr)
        return;
    GM_OBJ_WORK* eff = follow(common(99, player), kRuleTeeter);
    if (eff == nullptr)
        return;
    if (eff->dispFlags & GM_DISP_NO_FACING)
        offsetPx(eff, -5.0f, 10.0f, 16.0f);
    else
        offsetPx(eff, -16.0f, 10.0f, -5.0f);
}

void gmPlyWaterRunEffect(GM_OBJ_WORK* player) {
    if (player == nullptr)
        return;
    GM_PLY_WORK* p = ply(player);
    // Standing on the ground at more than 1 px a frame is required, the same limit as in the rule,
    // so the effect is not started at a speed that would end it at once.
    if (p->waterRunEffectObj != nullptr || std::abs(player->groundSpeed) <= kPx ||
        !(player->moveFlags & GM_MOVE_ON_GROUND))
        return;
    const int32_t band = waterBand(player);
    GM_OBJ_WORK* eff = follow(gmEffCreateZoneEffect(band == 0 ? 42 : 41, player, kWaterZoneKind),
                              kRuleWaterRun, band);
    if (eff == nullptr)
        return;
    const float level = static_cast<float>(gmMainWork.waterLevel - pixelY(player));
    offsetPx(eff, 0.0f, -level, 0.0f);
    p->waterRunEffectObj = eff;
}

void gmPlyBubbleEffect(GM_OBJ_WORK* player) {
    if (player == nullptr)
        return;
    GM_OBJ_WORK* eff = follow(common(16, nullptr), kRuleBubble);
    if (eff == nullptr)
        return;
    // Made without a parent, so the position has to be copied by hand. From then on the bubble
    // rises on its own and the player can swim away from it.
    eff->pos = player->pos;
    eff->pos.z = player->pos.z + 10 * kPx;
}

void gmPlyMouthBubbleEffect(GM_OBJ_WORK* player, int32_t n) {
    if (player == nullptr)
        return;
    // The number selects one of a run of effects: n = 2 makes effect 29. The caller must keep 27 +
    // n within the common effects.
    GM_OBJ_WORK* eff = follow(common(27 + n, player), kRuleMouthBubble);
    offsetPx(eff, 0.0f, -16.0f, 18.0f);
    if (eff != nullptr)
        eff->userTimer = 119 * kPx;
}

void gmPlySplashEffect(GM_OBJ_WORK* player) {
    if (player == nullptr)
        return;
    GM_OBJ_WORK* eff = common(79, nullptr);
    // Placed on the water line above or below the player, not at the player's own height. The
    // level is in pixels, so a level of 500 becomes 2048000. Without a parent the splash stays
    // there.
    if (eff != nullptr)
        eff->pos = GM_OBJ_VEC{player->pos.x, gmMainWork.waterLevel * kPx, player->pos.z};
}

void gmPlyLandEffect(GM_OBJ_WORK* player) {
    if (player == nullptr)
        return;
    GM_OBJ_WORK* eff = nullptr;
    // The zone kind picks the effect. Kind 2 makes none under water and kinds above 3 make none at
    // all; the offset call at the end accepts the null.
    switch (zoneKind()) {
        case 0: eff = gmEffCreateZoneEffect(8, player, 0); break;
        case 1: eff = common(71, player); break;
        case 2:
            if (!underWater(player))
                eff = gmEffCreateZoneEffect(36, player, kWaterZoneKind);
            break;
        case 3: eff = common(72, player); break;
        default: break;
    }
    offsetPx(eff, 15.0f, -4.0f, 0.0f);
}

void gmPlyEffect34(GM_OBJ_WORK* player) {
    if (player != nullptr)
        common(34, player);
}

void gmPlySpeedLineEffect(GM_OBJ_WORK* player) {
    if (player == nullptr)
        return;
    GM_OBJ_WORK* eff = common(39, player);
    if (eff == nullptr)
        return;
    // The y velocity is negated because y grows downward while atan2 counts upward as positive. A
    // player without velocity gives angle 0.
    const float a =
        std::atan2(static_cast<float>(-player->vel.y), static_cast<float>(player->vel.x));
    // 10430.378 is 65536 / (2 * pi), which turns radians into 16-bit angle units. The step through
    // int32_t is needed because a negative float must not be cast straight to unsigned: straight
    // down is -16384, which wraps to 49152.
    gmEffSetRotationFacing(eff, static_cast<uint16_t>(static_cast<int32_t>(a * 10430.378f)));
}

namespace {
// The centre of the target's third rectangle, mirrored by its display flags.
bool targetCentre(GM_OBJ_WORK* target, FX32* x, FX32* y) {
    // On failure x and y keep the caller's values. gmPlyHomingEffect relies on the answer and then
    // stays at angle 0.
    if (target == nullptr || target->rects == nullptr || target->rectCount < 3)
        return false;
    const GM_HIT_RECT& r = target->rects[2];
    int32_t cx = (r.x0 + r.x1) / 2;
    int32_t cy = (r.y0 + r.y1) / 2;
    // The mirror bits of object and rectangle cancel out: the centre flips only if exactly one of
    // them is set. A rectangle from -8 to 24 has its centre at 8, or at -8 when flipped.
    if ((target->dispFlags ^ r.flags) & GM_DISP_MIRROR_X)
        cx = -cx;
    if ((target->dispFlags ^ r.flags) & GM_DISP_MIRROR_Y)
        cy = -cy;
    *x = target->pos.x + cx * kPx;
    *y = target->pos.y + cy * kPx;
    return true;
}
}  // namespace

void gmPlyLockOnMarker(GM_OBJ_WORK* player) {
    if (player == nullptr)
        return;
    GM_OBJ_WORK* target = ply(player)->homingTarget;
    // Targets of other categories get no marker, although gmPlyHomingEffect still turns toward
    // them.
    if (target == nullptr || (target->category != 2 && target->category != 3))
        return;
    FX32 x = 0, y = 0;
    if (!targetCentre(target, &x, &y))
        return;
    GM_OBJ_WORK* eff = common(101, nullptr);
    if (eff == nullptr)
        return;
    eff->parent = player;  // followed for its rule only: placed at the target
    eff->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
    eff->pos = GM_OBJ_VEC{x, y, 512 * kPx};
    // Must be in place before followMain runs, since the rule compares it with the player's
    // current target and ends the marker when they differ.
    eff->extra = target;
    follow(eff, kRuleLockOn);
    // Reached only once a marker exists, so the sound is not played for a target that gets none.
    gmPlyEfPlayCue(nullptr, "LockedOn");
}

void gmPlyHomingEffect(GM_OBJ_WORK* player) {
    if (player == nullptr)
        return;
    FX32 x = 0, y = 0;
    uint16_t angle = 0;
    if (targetCentre(ply(player)->homingTarget, &x, &y)) {
        // The direction from the player to the target, with y negated for atan2. A target 10 px to
        // the right and 10 px up gives 45 degrees, which is 8192 units.
        const float a = std::atan2(static_cast<float>(-(y - player->pos.y)),
                                   static_cast<float>(x - player->pos.x));
        angle = static_cast<uint16_t>(static_cast<int32_t>(a * 10430.378f));
    }
    for (int32_t id : {36, 38})
        if (GM_OBJ_WORK* eff = common(id, player))
            gmEffSetRotationFacing(eff, angle);
    // Effects 36 and 38 are turned toward the target and have no rule, while this one gets no
    // rotation and ends with the homing state.
    follow(common(37, player), kRuleState, GM_PLY_ST_HOMING);
}

void gmPlyPipeEffect(GM_OBJ_WORK* player) {
    if (player != nullptr)
        offsetPx(follow(common(isSuper(ply(player)) ? 97 : 96, player), kRulePipe), 0.0f, 0.0f,
                 10.0f);
}

void gmPlyShieldEffects(GM_OBJ_WORK* player) {
    if (player == nullptr)
        return;
    const bool cart = (ply(player)->plyFlags & GM_PLY_FLAG_IN_CART) != 0;
    for (int32_t id : {4, 5}) {
        GM_OBJ_WORK* eff = follow(common(id, player), kRuleShield);
        if (eff == nullptr)
            continue;
        // Both shield effects see the loss in followMain. Marking just one of them makes a single
        // break effect instead of two.
        if (id == 4)
            eff->userFlags |= kBreakOnLoss;
        if (cart)
            offsetPx(eff, 0.0f, 3.75f, 12.0f);
        else
            offsetPx(eff, 0.0f, 0.0f, 15.0f);
    }
}

void gmPlyShieldBreakEffect(GM_OBJ_WORK* player) {
    if (player != nullptr)
        offsetPx(common(6, player), 0.0f, 0.0f, 15.0f);
}

void gmPlyStarRingEffect(GM_OBJ_WORK* player) {
    if (player != nullptr)
        follow(common(45, player), kRuleInvincible);
}

void gmPlyStarEffect(GM_OBJ_WORK* player) {
    if (player != nullptr)
        follow(common(46, player), kRuleInvincible);
}

namespace {
// The invincibility's helper: a star every 15 frames and a ring every 70.
void invincibleMakerMain(GM_OBJ_WORK* obj) {
    GM_OBJ_WORK* player = obj->parent;
    // The helper ends itself when the invincibility runs out, so nobody has to keep a pointer to
    // it.
    if (player == nullptr || ply(player)->invincibleTimer <= 0) {
        obj->objFlags |= GM_OBJ_DEAD;
        return;
    }
    // The counter drives both rhythms: stars at 15, 30, 45 and rings at 70, 140, with both
    // together at 210. The first pair comes from gmPlyStartInvincibleEffects.
    ++obj->work1;
    if (obj->work1 % 15 == 0)
        gmPlyStarEffect(player);
    if (obj->work1 % 70 == 0)
        gmPlyStarRingEffect(player);
}
}  // namespace

void gmPlyStartInvincibleEffects(GM_OBJ_WORK* player) {
    if (player == nullptr)
        return;
    gmPlyStarRingEffect(player);
    gmPlyStarEffect(player);
    // If no helper can be made, the first ring and star still play, but none follow.
    if (GM_OBJ_WORK* maker = gmEffCreateChildObject(sizeof(GM_EFF_OBJ), player))
        maker->stateProc = invincibleMakerMain;
}

void gmPlySuperBodyEffect(GM_OBJ_WORK* player) {
    if (player != nullptr && isSuper(ply(player)))
        follow(common(ply(player)->motionId == 39 ? 0 : 1, player), kRuleSuperBody);
}

void gmPlySuperAuraEffect(GM_OBJ_WORK* player) {
    if (player != nullptr && isSuper(ply(player)))
        follow(common(2, player), kRuleSuperAura);
}

void gmPlySuperRunEffect(GM_OBJ_WORK* player) {
    if (player != nullptr && isSuper(ply(player)))
        follow(common(3, player), kRuleMotion, 22);
}

void gmPlySuperFacingEffect(GM_OBJ_WORK* player) {
    if (player == nullptr || !isSuper(ply(player)))
        return;
    // The mirror bit is copied once here and the other flags are kept; turning later does not flip
    // this effect.
    if (GM_OBJ_WORK* eff = follow(common(89, player), kRuleSuperBody))
        eff->dispFlags =
            (eff->dispFlags & ~GM_DISP_MIRROR_X) | (player->dispFlags & GM_DISP_MIRROR_X);
}

void gmPlySuperDashBurst(GM_OBJ_WORK* player) {
    if (player == nullptr || !isSuper(ply(player)))
        return;
    const int32_t motion = ply(player)->motionId;
    // Outside motions 28 to 30 every call makes a burst. Inside them a burst needs work1 at 0, and
    // since work1 is set to 20 below, repeated calls in the same dash are dropped until something
    // else brings it back to 0.
    if (motion < 28 || motion > 30)
        player->work1 = 0;
    else if (player->work1 != 0)
        return;
    common(facingLeft(player) ? 87 : 88, player);
    KY_EFFOBJ_PARAM record{};
    gmPlyRequestScreenEffect(3, &record);
    player->work1 = 20;
}

void gmPlyCartEffect(GM_OBJ_WORK* player) {
    if (player != nullptr)
        common(83, player);
}

void gmPlySideEffect(GM_OBJ_WORK* player) {
    if (player != nullptr)
        offsetPx(common(91, player), -3.0f, 0.0f, 0.0f);
}

// ---- trails ----

KY_TRAIL* gmPlyTrailStart(GM_OBJ_WORK* player, int32_t kind) {
    if (player == nullptr || ply(player)->stateId == GM_PLY_ST_GEAR_RIDE)
        return nullptr;
    const bool super = isSuper(ply(player));
    KY_TRAIL_PARAM p{};
    const float head[4] = {0.4f, 0.4f, 1.0f, 1.0f};
    const float tail[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float superHead[4] = {0.9f, 0.9f, 0.2f, 0.8f};
    const float superTail[4] = {0.5f, 0.5f, 0.0f, 0.6f};
    std::memcpy(p.color1, super ? superHead : head, sizeof p.color1);
    std::memcpy(p.color2, super ? superTail : tail, sizeof p.color2);
    std::memcpy(p.color3, p.color1, sizeof p.color3);
    // Head and tail widths, then the recording and fade times.
    const float sizes[2][4] = {{14.0f, 13.0f, 50.0f, 50.0f}, {18.0f, 16.0f, 20.0f, 20.0f}};
    // Kind 2 takes the wider and shorter-lived second row; all other kinds take the first.
    const float* s = sizes[kind == 2 ? 1 : 0];
    p.headHalfWidth = s[0];
    p.tailHalfWidth = s[1];
    p.recordTime = s[2];
    p.fadeTime = s[3];
    // The address of the live position is handed over, not its present value, so the trail has a
    // place to read new points from.
    p.source = &player->pos;
    p.sourceZ = static_cast<float>(player->pos.z);
    p.texList = trailTextures();
    p.texIndex = lastTexture();
    p.maxPoints = kTrailPoints;
    p.spriteTexIndex = -1;
    p.blendPreset = 1;
    KY_TRAIL* trail = kyTrailCreate(&p, 1, KY_TRAIL_FX32_SOURCE);
    if (kind == 2 && trail != nullptr) {
        // Three white layers of the same path.
        const float alphas[3] = {0.4f, 0.65f, 0.4f};
        const float widths[3] = {0.4f, 0.25f, 0.1f};
        for (int i = 0; i < 3; ++i) {
            // A copy keeps the source, times, texture and blending, so the layers run along the
            // same path. Only colour and widths differ: the head half widths come to 7.2, 4.5 and
            // 1.8, and the middle layer has the highest alpha.
            KY_TRAIL_PARAM w = p;
            for (float* c : {w.color1, w.color2, w.color3}) {
                c[0] = c[1] = c[2] = 1.0f;
                c[3] = alphas[i];
            }
            w.headHalfWidth = s[0] * widths[i];
            w.tailHalfWidth = s[1] * widths[i];
            kyTrailCreate(&w, 1, 0x21);
        }
    }
    // Only the coloured trail is returned; the white layers of kind 2 are left to run out by
    // themselves.
    return trail;
}

// ---- screen effects ----

void gmPlyRequestScreenEffect(int32_t preset, KY_EFFOBJ_PARAM* r) {
    // In zone kind 5 no screen effects are made, and the record is left as the caller filled it.
    if (r == nullptr || zoneKind() == kSpecialZoneKind)
        return;
    GM_OBJ_WORK* player = gmMainWork.player;
    const bool super = player != nullptr && isSuper(ply(player));
    auto atPlayer = [&]() {
        // Without a player the caller's position fields stay as they were.
        if (player != nullptr) {
            r->positionMode = KY_EFFOBJ_FOLLOW_FX32;
            r->source = &player->pos;
            r->sourceZ = -96.0f;
        }
    };
    auto colourBlock = [&](float blend) {
        for (auto& c : r->colors)
            for (auto& k : c)
                k[0] = k[1] = k[2] = k[3] = 1.0f;
        // The share is cut to a whole number out of 255: 0.5 gives 127.
        r->alphaBlend = static_cast<uint32_t>(blend * 255.0f);
    };
    auto allWhite = [&]() {
        // Fills just the first two colour sets and leaves alphaBlend alone, unlike colourBlock.
        for (int c = 0; c < 2; ++c)
            for (auto& k : r->colors[c])
                k[0] = k[1] = k[2] = k[3] = 1.0f;
    };
    auto rings = [&](float size, float reach, float rate, float strength, float decay) {
        r->type = KY_EFFOBJ_RINGS;
        r->ringStart = size;
        r->ringEnd = reach;
        r->ringGrowth = rate;
        r->width[0] = r->width[1] = r->width[2] = rate;
        r->displacement[0] = strength;
        r->displacement[1] = decay;
        // The time the ring needs to grow from its first size to its last: preset 0 goes from 50
        // to 500 at 20 a step, which is 22.5. The rate must not be zero.
        r->duration = (reach - size) / rate;
    };
    switch (preset) {
        case 0:
            atPlayer();
            rings(50.0f, 500.0f, 20.0f, super ? 20.0f : 2.0f, super ? -20.0f : -2.0f);
            colourBlock(0.5f);
            break;
        case 1:
            r->type = KY_EFFOBJ_GRID;
            r->size = 100.0f + static_cast<float>(rand() % 6);
            r->waveAmplitude = 0.5f;
            r->duration = 60.0f;
            allWhite();
            break;
        case 2:
            atPlayer();
            r->type = KY_EFFOBJ_GROWING_RINGS;
            r->ringStart = 100.0f;
            r->ringGrowth = 8.0f;
            r->width[0] = r->width[1] = r->width[2] = 8.0f;
            r->displacement[0] = 10.0f;
            r->displacement[1] = -10.0f;
            r->duration = 30.0f;
            colourBlock(0.5f);
            break;
        case 3:
            atPlayer();
            rings(50.0f, 150.0f, 10.0f, 5.0f, -5.0f);
            colourBlock(0.5f);
            break;
        case 4:
            r->type = KY_EFFOBJ_FADING_GRID;
            r->size = static_cast<float>(10 + rand() % 4);
            r->waveLength = static_cast<float>(20 + rand() % 4);
            // A random amplitude from 0.5 to 2.5 in steps of 0.01.
            r->waveAmplitude = 0.5f + static_cast<float>(rand() % 201) / 100.0f;
            r->duration = 60.0f;
            allWhite();
            break;
        case 5: {
            atPlayer();
            rings(120.0f, 200.0f, 15.0f, 10.0f, -10.0f);
            r->startDelay = 55.0f;
            // The duration counts from the request, so the delay has to be added. The ring's own
            // (200 - 120) / 15 is about 5.3, which makes about 60.3 in all; without the delay it
            // would be over before it began.
            r->duration += r->startDelay;
            colourBlock(0.6f);
            // This preset makes two effects, so it creates both here and returns; going on to the
            // shared call at the end would make the ring twice.
            kyEffObjCreate(r, 0);
            KY_EFFOBJ_PARAM flash{};
            flash.type = KY_EFFOBJ_FADING_GRID;
            flash.startDelay = 75.0f;
            flash.size = 210.0f;
            flash.waveAmplitude = 0.5f;
            flash.duration = 75.0f + 30.0f;
            for (auto& c : flash.colors)
                for (auto& k : c)
                    k[0] = k[1] = k[2] = k[3] = 1.0f;
            kyEffObjCreate(&flash, 0);
            return;
        }
        default: return;
    }
    kyEffObjCreate(r, 0);
}

void gmPlyRequestScreenEffect(int32_t preset, const GM_PLY_SCREEN_EFFECT_PARAM& param) {
    KY_EFFOBJ_PARAM record{};
    if (zoneKind() == kSpecialZoneKind)
        return;
    // The decorations' request: the preset at their own point and strength.
    static ZUS_VECTOR point;
    // The record keeps this address, so the point has to outlive the call. Every request writes
    // the same storage.
    point = ZUS_VECTOR{param.x, param.y, param.z};
    record.positionMode = KY_EFFOBJ_FOLLOW_FLOATS;
    record.source = &point;
    gmPlyRequestScreenEffect(preset, &record);
    (void)param.size;
    (void)param.strength;
}

// ---- tasks ----

void gmPlyEfTrailCreate() {
    // One task at a time: a second would advance and draw the trails twice a frame. After a failed
    // creation the pointer is null and a later call can try again.
    if (state.trailTask != nullptr)
        return;
    state.trailTask = gsTaskCreate("GM_PLY_EF_TRAIL", kTaskGroup, gmPlyEfTrailMain, nullptr, 0, 0,
                                   kTaskPriority, 0);
    if (state.trailTask == nullptr)
        std::fprintf(stderr, "gmPlyEfTrailCreate: no task for GM_PLY_EF_TRAIL\n");
}

void gmPlyEfTrailKill() {
    if (state.trailTask != nullptr)
        gsTaskKill(state.trailTask);
    // Cleared so that the next gmPlyEfTrailCreate makes a new task instead of taking the dead one
    // for a running one.
    state.trailTask = nullptr;
}

void gmPlyPostEfCreate() {
    // Reset before the check for a running task, so calling this again also restores full light
    // and drops waiting requests.
    state.lightLevel = kLightFull;
    gmPlyPostEfRequests[0] = gmPlyPostEfRequests[1] = 0;
    if (state.postTask != nullptr)
        return;
    state.postTask =
        gsTaskCreate("GM_PLY_POSTEF", kTaskGroup, gmPlyPostEfMain, nullptr, 0, 0, kTaskPriority, 0);
    if (state.postTask == nullptr)
        std::fprintf(stderr, "gmPlyPostEfCreate: no task for GM_PLY_POSTEF\n");
}

void gmPlyPostEfKill() {
    if (state.postTask != nullptr)
        gsTaskKill(state.postTask);
    state.postTask = nullptr;
}

namespace {

// Eases the light level toward its target by 32 a frame, never past it.
void stepLight(const GM_PLY_WORK* p) {
    const int32_t target = isSuper(p) ? kLightFull : gmPlyPostEfLightTarget;
    const int32_t d = target - state.lightLevel;
    if ((d > kLightNear || d < -kLightNear) && target <= kLightFull) {
        // The step is limited by what is left, so it cannot overshoot. From 256 to a target of 100
        // the level goes 224, 192, 160, 128 and then 100, as the last step is cut to 28.
        const int32_t step =
            d > 0 ? (d < kLightStep ? d : kLightStep) : (d > -kLightStep ? d : -kLightStep);
        state.lightLevel += step;
    } else {
        state.lightLevel = target;
    }
}

// Draw thread: the stage light with the light level as its colour's alpha
// for what the post layer draws next, then the frame's lights again.
void setPlayerLight(void* args) {
    const auto* light = static_cast<const GM_PLY_POST_LIGHT*>(args);
    ZUS_LIGHT zl;
    const ZUS_VECTOR dir = {light->dir[0], light->dir[1], light->dir[2]};
    zuInitLight(&zl, light->colour, 1.0f, &dir);
    // This replaces light 0 for whatever the layer draws next, so restorePlayerLight has to be
    // pushed after it or later drawing would keep the dimmed light.
    zuSetLight(0, &zl, ZU_LIGHT_PARALLEL);
    zuSwitchLight(0, 1);
    zuUpdateLights();
}

void restorePlayerLight(void*) { objLightsRestore(); }

void drawLight(GM_OBJ_WORK* player, OBJ_CAMERA_WORK* camera) {
    const int32_t level = state.lightLevel > 255 ? 255 : state.lightLevel;
    // Written before the early return, so the value is also up to date on frames with full light,
    // when nothing is drawn.
    gmPlyPostEfDarkness = static_cast<float>(level) / 255.0f * kDarknessMax;
    if (level >= 255)
        return;
    // The drawing space has y upward, so the pixel position is negated; the 8 lifts the glow 8 px
    // above the player's position. A player at pixel 100 gives -92.
    const float at[3] = {static_cast<float>(player->pos.x) / 4096.0f,
                         static_cast<float>(8 - (player->pos.y >> 12)), -96.0f};
    gmDecoDrawGlowAt(kPostLayer, at, kLightGlowType);
    const GM_PLY_POST_LIGHT light = gmPlyPostEfLightValues();
    // The order on the layer matters: the glow comes before the light change, the backdrop is
    // drawn under the changed light, and the frame's lights come back last.
    objDrawPushCallback(sizeof light, setPlayerLight, &light, kPostLayer);
    kyEffObjDrawBackdrop(kPostLayer, &camera->perspective, &camera->view);
    objDrawPushCallback(0, restorePlayerLight, nullptr, kPostLayer);
}

}  // namespace

void gmPlyPostEfMain(GS_TASK_HEADER*) {
    if (zoneKind() == kSpecialZoneKind)
        return;
    // A frozen game stops the effects from advancing, but they are still drawn below.
    if (!(gmObjSys.flags & GM_SYS_FROZEN))
        kyEffObjUpdateAll();
    GM_OBJ_WORK* player = gmMainWork.player;
    OBJ_CAMERA_WORK* camera = mainCamera();
    if (player != nullptr && !clearDemo(ply(player)) && camera != nullptr) {
        if (gsGameStatus.stageId == kLightStage) {
            // The light moves on even in frames where a request holds back the rest of the layer.
            stepLight(ply(player));
            drawLight(player, camera);
        }
        if (gmPlyPostEfRequests[0] == 0 && gmPlyPostEfRequests[1] == 0) {
            // The capture is pushed first, so the picture is taken before this frame's screen
            // effects and trails are drawn over it, and its texture is bound by the time the
            // effects draw.
            objDrawPushCallback(0, gmPlyPostCaptureCallback, nullptr, kPostLayer);
            kyEffObjDrawAll(kPostLayer, &camera->perspective, &camera->view);
            kyTrailDrawGroup(2, trailTextures(), kPostLayer);
            // Set only when group 2 was really drawn, which is what gmPlyEfTrailDrawnThisFrame
            // reports.
            gmPlyEfSetTrailDrawn();
        }
    }
    // Cleared after the test, so a request counts for one run, including runs without a player or
    // camera.
    gmPlyPostEfRequests[0] = gmPlyPostEfRequests[1] = 0;
}

void gmPlyEfTrailMain(GS_TASK_HEADER*) {
    // Group 2 is advanced here too, although gmPlyPostEfMain draws it, so its trails stand still
    // if this task is not running.
    if (!(gmObjSys.flags & GM_SYS_FROZEN))
        kyTrailRunGroup(1 | 2);
    OBJ_CAMERA_WORK* camera = mainCamera();
    if (camera == nullptr)
        return;
    // The camera's view has to be on the pass before the trails that are drawn with it.
    objPushViewProjection(0, camera, static_cast<uint32_t>(camera->drawPass));
    kyTrailDrawGroup(1, trailTextures(), static_cast<uint32_t>(camera->drawPass));
}
