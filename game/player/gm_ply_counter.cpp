// The player's counters and the rules that change them: rings and the extra
// lives they give, score and the enemy chain, damage, the shield,
// invincibility and speed-up, breath under water, the super form with its
// ring drain, and getting into and out of the mine cart.
#include <cstdio>
#include <cstring>

#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_animal.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_map_event_rec.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/player/gm_ply_efx.h"
#include "game/player/gm_ply_local.h"
#include "game/player/gm_ply_state.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_play_hooks.h"
#include "game/stage/gm_ring.h"
#include "game/stage/gm_sound_stage.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_object.h"
#include "game/system/object/gs_fx.h"

namespace {

// The player's cues go where its effects' cues go (tests listen there).
void cue(const char* name) { gmPlyEfPlayCue(nullptr, name); }

// One frame, or one pixel, in FX32 (1.0 = 4096); the timers below are frame counts multiplied by
// it.
constexpr FX32 kFrame = 4096;
constexpr int16_t kMaxRings = 999;
constexpr int16_t kMaxTotalRings = 9999;
// Keeps the chain counter from growing without end; the points stop rising at the fifth step, long
// before this cap.
constexpr int32_t kMaxChain = 9999;
constexpr int32_t kPlayTimeAttack = 1;
constexpr int16_t kSpecialStageLife = 50;

constexpr FX32 kInvincibleFrames = 999 * kFrame;
constexpr FX32 kSpeedUpFrames = 900 * kFrame;
constexpr FX32 kSuperRingFrames = 60 * kFrame;
constexpr int16_t kHurtDefence = 3;
constexpr int32_t kNoSuperMusicStage = 28;

// Breath under water (whole frames).
constexpr int32_t kBubbleEvery = 50;
constexpr int32_t kWarnEvery = 300;
// The numbers fall at 660, 540, 420, 300, 180 and 60 frames of air left, which gives 5 down to 0.
constexpr int32_t kCountdownFirst = 660;
constexpr int32_t kCountdownLast = 60;
constexpr int32_t kCountdownStep = 120;
// 30 frames before the first countdown number, so the music leads it in.
constexpr int32_t kDrownMusicAt = 690;
// Heights are pixels with y growing downward. With the water level at 500 the player is in the
// water from y 490 on, and his breath starts to run out at y 504.
constexpr int32_t kSurfaceBelow = 4;  // pixels: the head is still out of the water
constexpr int32_t kInWaterBelow = 10;
constexpr uint16_t kNoWater = 0xFFFF;

// The score chain: points, pop-up scale and style by step.
struct ChainStep {
    int32_t points;
    FX32 scale;
    int32_t style;
};
// Scales are FX32: 4096 is 1.0, 6144 is 1.5 and 8192 is 2.0. Row 0 also serves gmPlyAddScore, so
// changing its look changes the plain pop-ups too.
constexpr ChainStep kChainSteps[5] = {
    {100, 4096, 0}, {200, 4096, 0}, {400, 4915, 1}, {800, 6144, 2}, {1600, 8192, 3},
};
constexpr int32_t kSuperScoreFactor = 4;

// Map object types of the spikes (their hit adds the spike cue).
bool spikeType(uint16_t type) { return (type >= 91 && type <= 94) || type == 97 || type == 98; }

// The motions the super form's end keeps in the air only as the fall motion.
constexpr int32_t kMotionRun = 21;
constexpr int32_t kMotionRunFast = 22;
constexpr int32_t kMotionFallSteep = 42;
constexpr int32_t kMotionCartIdle = 70;

// The mine cart's boxes and probe extents (eight wall bytes, eight foot
// bytes), and the normal ones it gives back.
constexpr int8_t kCartProbeExt[16] = {3, 4, 3, 4, 3, 4, 3, 4, 3, 3, 3, 3, 3, 3, 3, 3};
constexpr int8_t kNormalProbeExt[16] = {2, 4, 2, 4, 2, 4, 2, 4, 1, 1, 1, 1, 1, 1, 2, 2};
constexpr int16_t kNormalProbeBox[4] = {-6, -12, 6, 13};
constexpr int16_t kBoxTop = -19;
constexpr int16_t kBoxBottom = 13;
constexpr int16_t kBoxDepth = 500;
constexpr int16_t kCartDepth = 16;
constexpr FX32 kCartAttackSpeed = 256;
// 4 pixels a frame in FX32; below this ground speed cartLanding lets the cart follow the ground
// over a crest.
constexpr int32_t kCartCrestSpeed = 0x4000;
// In angle units of 65536 a turn, so 1024 is 5.625 degrees.
constexpr int32_t kCartTurnStep = 1024;

bool isSuper(const GM_PLY_WORK* p) { return (p->plyFlags & GM_PLY_FLAG_SUPER) != 0; }
bool inCart(const GM_PLY_WORK* p) { return (p->plyFlags & GM_PLY_FLAG_IN_CART) != 0; }
bool underWater(const GM_PLY_WORK* p) { return (p->plyFlags & GM_PLY_FLAG_UNDER_WATER) != 0; }
bool specialStage() { return (gsGameStatus.statusFlag & GS_STATUS_SPECIAL_STAGE) != 0; }
bool onGround(const GM_OBJ_WORK* obj) { return (obj->moveFlags & GM_MOVE_ON_GROUND) != 0; }

const GM_PLY_PHYS_PARAM& physRow(const GM_PLY_WORK* p) {
    return gmPlyPhysTable[gmPlyKindRow(p->kind)];
}

// p->kind must already hold the new kind, because the tables and the physics row are both looked
// up by it.
void takeKindTables(GM_PLY_WORK* p) {
    gmPlyTakeKindTables(p);
    gmPlySetPhysics(&p->obj);
}

// The draw set of a model set (0 normal, 1 super), and the current record
// following the motion.
void useModelSet(GM_PLY_WORK* p, int set) {
    // The four draw records lie in pairs, body then ball: set 0 uses records 0 and 1, set 1 uses
    // records 2 and 3.
    p->drawSet[0] = &p->drawRecords[2 * set];
    p->drawSet[1] = &p->drawRecords[2 * set + 1];
    // The motion id can be -1 (no motion), which must not index the map; the body model is taken
    // then.
    const int32_t id = p->motionId;
    p->obj.model = gmPlyDrawRecord(
        p, id >= 0 && id < GM_PLY_MOTION_IDS ? gmPlyMotionMap(p).model[id] : GM_PLY_MODEL_BODY);
}

// The y span B - a .. B - b of a box, its two values exchanged when the
// subtraction leaves the 16-bit range.
void cartSpan(int16_t bottom, int32_t above, int32_t below, int16_t* top, int16_t* low) {
    // With bottom 10, above 32 and below 0 the span is -22 to 10. Near the 16-bit limit the
    // narrowing can wrap the top to a large positive value, and the exchange keeps top <= low for
    // the hit box.
    const int32_t y0 = bottom - above;
    const int32_t y1 = bottom - below;
    *top = static_cast<int16_t>(y0);
    *low = static_cast<int16_t>(y1);
    if (*top > *low) {
        const int16_t t = *top;
        *top = *low;
        *low = t;
    }
}

// The routine goes on the records of both model sets, so it stays in place when useModelSet
// switches between normal and super.
void setNodeRoutines(GM_PLY_WORK* p, GM_OBJ_AFTER_MOTION_PROC proc) {
    for (GM_OBJ_MODEL& m : p->drawRecords) {
        m.afterMotionProc = proc;
        m.afterMotionArg = proc != nullptr ? reinterpret_cast<uintptr_t>(p) : 0;
    }
}

// The cart's attack box: on while it rolls fast on the ground or flies.
void cartAttackCheck(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    const FX32 gs = player->groundSpeed < 0 ? -player->groundSpeed : player->groundSpeed;
    const bool moving = (onGround(player) && gs > kCartAttackSpeed) || !onGround(player);
    if (moving && !(p->plyFlags & GM_PLY_FLAG_DEAD) && p->stateId != GM_PLY_ST_HURT)
        gmPlyAttackBoxOn(player);
    else
        p->rects[1].flags &= ~GM_RECT_ACTIVE;
}

// The cart's terrain step: over a crest the cart leaves the ground instead of
// following it, and on its rail the body turns with the ground.
void cartLanding(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    struct Saved {
        GM_OBJ_VEC pos, prevPos, vel, frameMove;
        GM_OBJ_ANGLE angle;
        uint16_t ground;
        FX32 gs;
    } saved{};
    const FX32 gs = player->groundSpeed;
    // The negation is done in 64 bits because the lowest 32-bit speed has no positive counterpart.
    const bool fast = (gs < 0 ? -int64_t{gs} : int64_t{gs}) >= kCartCrestSpeed;
    const bool watch = onGround(player) && !(player->moveFlags & GM_MOVE_IN_AIR) && fast;
    if (watch)
        saved = Saved{player->pos,   player->prevPos,   player->vel,        player->frameMove,
                      player->angle, player->moveAngle, player->groundSpeed};
    if (gmObjSys.hookCollide != nullptr)
        gmObjSys.hookCollide(player);
    if (watch && onGround(player)) {
        // The 16-bit difference takes the short way round: from 0xF800 to 0x0800 gives 4096 (22.5
        // degrees), not a large negative number. The ground has to fall away by at least that much
        // in the direction of travel, so running right needs a positive turn and running left a
        // negative one.
        const int16_t turn = static_cast<int16_t>(player->moveAngle - saved.ground);
        const bool crest = (gs > 0 && turn >= 4096 && turn <= 0x4000) || (gs < 0 && turn <= -4096);
        if (crest) {
            // The hook has already pulled the cart onto the new slope and bent its speed. Putting
            // back everything saved and dropping the ground bit lets it fly on with the motion it
            // had before the edge.
            player->pos = saved.pos;
            player->prevPos = saved.prevPos;
            player->vel = saved.vel;
            player->frameMove = saved.frameMove;
            player->angle = saved.angle;
            player->moveAngle = saved.ground;
            player->groundSpeed = saved.gs;
            player->moveFlags &= ~GM_MOVE_ON_GROUND;
            p->plyFlags3 |= GM_PLY_FLAG3_CART_CREST;
        }
    }
    constexpr uint32_t kOnRail = GM_MOVE_WAS_ON_GROUND | GM_MOVE_ON_GROUND;
    // Both bits are needed because the turn is measured from one ground contact to the next; on
    // the frame of a landing cartGroundAngle is still that of the old contact. A crest has cleared
    // the ground bit, so it skips this part too.
    if ((player->moveFlags & kOnRail) == kOnRail) {
        if (player->moveAngle != p->cartGroundAngle) {
            // The body angle collects changes of the ground angle instead of copying it: ground
            // going from 0x0100 to 0x0300 adds 0x0200 to whatever tilt the body had.
            p->cartBodyAngle =
                static_cast<uint16_t>(p->cartBodyAngle + (player->moveAngle - p->cartGroundAngle));
            p->cartGroundAngle = player->moveAngle;
        }
        // Differences of up to kCartTurnStep either way are left alone, so the drawn angle does
        // not tremble on small bumps; larger ones are worked off step by step.
        const int16_t diff = static_cast<int16_t>(p->cartBodyAngle - player->angle.z);
        if (diff > kCartTurnStep || diff < -kCartTurnStep)
            player->angle.z = objApproachAngle(player->angle.z, p->cartBodyAngle, kCartTurnStep);
    }
}

// Undoes the box changes of gmPlyEnterCart. Box 1 is the attack box and starts switched off;
// gmPlyAttackBoxOn turns it on.
void normalRects(GM_PLY_WORK* p) {
    objHitRectSet3DActive(&p->rects[0], -8, kBoxTop, -kBoxDepth, 8, kBoxBottom, kBoxDepth);
    objHitRectSet3D(&p->rects[1], -16, kBoxTop, -kBoxDepth, 16, kBoxBottom, kBoxDepth);
    p->rects[1].flags &= ~GM_RECT_ACTIVE;
    objHitRectSet3DActive(&p->rects[2], -8, kBoxTop, -kBoxDepth, 8, kBoxBottom, kBoxDepth);
}

}  // namespace

// ---- rings, lives, score ----

void gmPlyAddRings(int32_t delta, GM_OBJ_WORK* player) {
    if (player == nullptr)
        return;
    GM_PLY_WORK* p = gmPlyWork(player);
    const int32_t before = p->rings;
    // The sums are made in 32 bits and clamped before they go back into the 16-bit fields. A
    // negative delta lowers the running total as well as the rings in hand.
    int32_t rings = before + delta;
    rings = rings < 0 ? 0 : rings > kMaxRings ? kMaxRings : rings;
    int32_t total = p->totalRings + delta;
    total = total < 0 ? 0 : total > kMaxTotalRings ? kMaxTotalRings : total;
    p->rings = static_cast<int16_t>(rings);
    p->totalRings = static_cast<int16_t>(total);
    gmRingPlayPickupSound();
    if (gsGameStatus.playMode == kPlayTimeAttack)
        return;
    // The special stage gives one life at the crossing of 50 and skips the hundreds below.
    if (specialStage()) {
        if (before < kSpecialStageLife && rings >= kSpecialStageLife) {
            gmPlyAddLife(player);
            gmSoundPlay1upJingle();
        }
        return;
    }
    // A hundred passed in the super form gives no life, and it is not made up later, since the
    // test below looks at this change alone.
    if (isSuper(p))
        return;
    // Each hundred crossed by this one change pays: going from 95 to 205 passes 100 and 200 and
    // gives two lives. Above 900 there is nothing more to cross because of the 999 cap.
    for (int32_t hundred = 100; hundred <= 900; hundred += 100) {
        if (before < hundred && rings >= hundred) {
            gmPlyAddLife(player);
            gmSoundPlay1upJingle();
        }
    }
}

// Unlike gmPlyAddRings with -1, this makes no pickup sound.
void gmPlyTakeRing() {
    GM_OBJ_WORK* player = gmMainWork.playerTable[0];
    if (player == nullptr)
        return;
    GM_PLY_WORK* p = gmPlyWork(player);
    const int32_t rings = p->rings - 1;
    const int32_t total = p->totalRings - 1;
    p->rings = static_cast<int16_t>(rings < 0 ? 0 : rings > kMaxRings ? kMaxRings : rings);
    p->totalRings = static_cast<int16_t>(total < 0                ? 0
                                         : total > kMaxTotalRings ? kMaxTotalRings
                                                                  : total);
}

void gmPlyAddScore(GM_OBJ_WORK* player, int32_t points, FX32 x, FX32 y) {
    if (player == nullptr)
        return;
    // The points are taken as they come: no super factor is applied, and the enemy chain is
    // neither used nor changed.
    gmPlyWork(player)->score += points;
    gmEffCreateScorePopup(points, x, y, kChainSteps[0].scale, kChainSteps[0].style);
}

void gmPlyScoreEnemyDefeat(GM_OBJ_WORK* player, int32_t x, int32_t y) {
    if (player == nullptr)
        return;
    GM_PLY_WORK* p = gmPlyWork(player);
    // A defeat on the ground ends the chain and one in the air extends it.
    if (onGround(player))
        p->enemyChain = 0;
    else if (p->enemyChain < kMaxChain)
        ++p->enemyChain;
    // Chain 0 (on the ground) and chain 1 (first in the air) both give row 0. Five defeats in one
    // jump give 100, 200, 400, 800 and 1600 points, and later ones stay at 1600; the super form
    // multiplies each by 4.
    const int32_t step = p->enemyChain == 0 ? 0 : (p->enemyChain - 1 > 4 ? 4 : p->enemyChain - 1);
    const ChainStep& row = kChainSteps[step];
    const int32_t points = isSuper(p) ? row.points * kSuperScoreFactor : row.points;
    p->score += points;
    gmEffCreateScorePopup(points, x, y, row.scale, row.style);
}

// ---- damage and power-ups ----

void gmPlyDamage(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    if (self == nullptr || self->owner == nullptr)
        return;
    GM_OBJ_WORK* player = self->owner;
    GM_PLY_WORK* p = gmPlyWork(player);
    // Both marks are set before the ring check, so a hit that kills counts as damage taken too.
    gmPlayAchieveSetDamaged();
    gmMainWork.hitTaken = 1;
    // Only a gimmick made from a map record can be a spike.
    GM_OBJ_WORK* attacker = other != nullptr ? other->owner : nullptr;
    // The category is checked before the object is read as a map object, and an object without a
    // map record has no type to compare.
    if (attacker != nullptr && attacker->category == GM_ENE_CLASS_GIMMICK) {
        const GM_ENE_COM_WORK* gimmick = gmEneComOf(attacker);
        if (gimmick != nullptr && gimmick->mapRec != nullptr && spikeType(gimmick->mapRec->type))
            cue("Damage2");
    }
    // Read before the movement reset and before the flag is cleared below, because it decides both
    // between life and death and between losing rings and losing the shield. A shielded player
    // with no rings survives.
    const bool shielded = (p->plyFlags & GM_PLY_FLAG_SHIELD) != 0;
    if (!shielded && p->rings == 0) {
        gmPlyKill(player);
        return;
    }
    gmPlyResetMovement(player);
    if (!shielded) {
        if (p->rings > 0)
            cue("Ring2");
        // The effect's position is the middle of the box in FX32: (x0 + x1) * 2048 is half the sum
        // times 4096. A box from y -19 to 13 gives -12288, 3 pixels above the box's offset.
        gmRingScatter(player, p->rings);
        // The hurt effect stands 160 pixels toward the viewer by itself.
        gmEffCreateHurt(player, (self->x0 + self->x1) * 2048 + self->offset.x,
                        (self->y0 + self->y1) * 2048 + self->offset.y);
    } else {
        cue("Damage1");
    }
    p->blinkTimer = p->hurtBlinkTime;
    p->plyFlags &= ~GM_PLY_FLAG_SHIELD;
    gmPlyChangeStateAndEnter(player, GM_PLY_ST_HURT);
    self->defPower = kHurtDefence;
}

void gmPlyGiveShield(GM_OBJ_WORK* player) {
    if (player == nullptr)
        return;
    GM_PLY_WORK* p = gmPlyWork(player);
    // Taking a second shield while one is up starts no second set of effects and plays no cue.
    if (!(p->plyFlags & GM_PLY_FLAG_SHIELD)) {
        gmPlyShieldEffects(player);
        cue("Barrier");
    }
    p->plyFlags |= GM_PLY_FLAG_SHIELD;
}

void gmPlyGiveInvincibility(GM_OBJ_WORK* player) {
    if (player == nullptr)
        return;
    GM_PLY_WORK* p = gmPlyWork(player);
    // The super form keeps its own music; gmPlyUntransform starts the invincibility music later if
    // the timer is still running.
    if (!isSuper(p))
        gmSoundStartInvincibleMusic();
    // Has to be tested before the timer is refilled. A second pickup sets the time back to the
    // full 999 frames without adding to it, and does not start the effects twice.
    if (p->invincibleTimer == 0)
        gmPlyStartInvincibleEffects(player);
    p->invincibleTimer = kInvincibleFrames;
}

void gmPlyStartSpeedUp(GM_OBJ_WORK* player) {
    if (player == nullptr)
        return;
    // The timer goes first because gmPlySetPhysics applies the speed-up changes while it copies
    // the row.
    gmPlyWork(player)->speedUpTimer = kSpeedUpFrames;
    gmPlySetPhysics(player);
    gmSoundPlaySpeedUpMusic();
}

// ---- breath and water ----

int32_t gmPlyBreathCountdown(FX32 airTimeMax, FX32 airTimer) {
    const int64_t left = int64_t{airTimeMax} - airTimer;
    const int64_t first = int64_t{kCountdownFirst} * kFrame;
    const int64_t last = int64_t{kCountdownLast} * kFrame;
    const int64_t step = int64_t{kCountdownStep} * kFrame;
    // A number comes out on exact frames alone: 540 frames left give (540 - 60) / 120 = 4, while
    // 541 or 539 give -1. That way each number is shown once as the timer passes it.
    if (left < last || left > first || (left - last) % step != 0)
        return -1;
    return static_cast<int32_t>((left - last) / step);
}

void gmPlyUpdateWater(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    const GM_PLY_PHYS_PARAM& row = physRow(p);
    const uint16_t level = gmMainWork.waterLevel;
    const int32_t y = player->pos.y >> 12;
    // While the stage is held the splash, the entry bubbles and the cue are left out, but the
    // physics and the water flag still change.
    const bool quiet = (gmMainWork.flags & GM_MAIN_STAGE_HELD) != 0;
    if (level == kNoWater) {
        // The jump keeps its three quarters until the next physics copy.
        if (underWater(p)) {
            player->gravity = row.gravity;
            player->fallLimit = row.fallLimit;
        }
        p->plyFlags2 &= ~GM_PLY_FLAG2_BREATH_WARNED;
        p->plyFlags &= ~GM_PLY_FLAG_UNDER_WATER;
        p->airTimer = 0;
        return;
    }
    // Out of the water. The inner block runs on the frame of leaving, since it clears the flag it
    // tests.
    if (y + kInWaterBelow < level) {
        if (underWater(p)) {
            if (!quiet) {
                gmPlySplashEffect(player);
                cue("Spray");
            }
            gmSoundEndDrownMusic();
            p->jumpSpeed = row.jumpSpeed;
            player->gravity = row.gravity;
            player->fallLimit = row.fallLimit;
            p->plyFlags &= ~GM_PLY_FLAG_UNDER_WATER;
            p->airTimer = 0;
        }
        return;
    }
    // The frame of entering: the flag is set just below, so the slower physics is put in once and
    // not halved again each frame.
    if (!underWater(p)) {
        if (!quiet) {
            gmPlySplashEffect(player);
            gmPlyBubbleEffect(player);
            cue("Spray");
        }
        // A half plus a quarter: three quarters of the row's jump speed, while gravity drops to a
        // half.
        p->jumpSpeed = (row.jumpSpeed >> 1) + (row.jumpSpeed >> 2);
        player->gravity = row.gravity >> 1;
    }
    p->plyFlags |= GM_PLY_FLAG_UNDER_WATER;
    // A dead or goal-locked player uses no more air. The water flag is already set here, so coming
    // out of the water still restores the physics.
    if (p->plyFlags & (GM_PLY_FLAG_DEAD | GM_PLY_FLAG_GOAL_LOCK))
        return;

    // With the head out the air timer is held at 0; the player still counts as under water for his
    // physics.
    const bool surface = y - kSurfaceBelow < level;
    if (surface) {
        p->airTimer = 0;
        gmPlyWaterRunEffect(player);
    } else {
        p->airTimer = objTimerUp(p->airTimer);
    }
    const int32_t frames = p->airTimer / kFrame;
    if (frames % kBubbleEvery == 0 && p->airTimer < p->airTimeMax)
        gmPlyBubbleEffect(player);
    // Frame 0 is a multiple of 300 as well, so without the surface test the warning would sound at
    // the surface. The flag keeps the cue to one when the timer stays within the same whole frame
    // for several calls, and the next frame clears it.
    if (!surface && frames % kWarnEvery == 0) {
        if (!(p->plyFlags2 & GM_PLY_FLAG2_BREATH_WARNED))
            cue("Attention");
        p->plyFlags2 |= GM_PLY_FLAG2_BREATH_WARNED;
    } else {
        p->plyFlags2 &= ~GM_PLY_FLAG2_BREATH_WARNED;
    }
    const int64_t left = int64_t{p->airTimeMax} - p->airTimer;
    const int32_t number = gmPlyBreathCountdown(p->airTimeMax, p->airTimer);
    if (number >= 0)
        gmPlyMouthBubbleEffect(player, number);
    // Starts at exactly 690 frames left. With more air than that the music is ended, which also
    // covers a timer set back to 0 by fresh air.
    if (left == int64_t{kDrownMusicAt} * kFrame)
        gmSoundStartDrownMusic();
    else if (left > int64_t{kDrownMusicAt} * kFrame)
        gmSoundEndDrownMusic();
    // Strictly greater: the number 0 came 60 frames earlier, and the frame on which the air is
    // just used up is still survived. The vertical speed is cleared after the kill, so nothing the
    // death sets there remains.
    if (p->airTimer > p->airTimeMax) {
        gmPlyKill(player);
        player->vel.y = 0;
        gmPlyEffect34(player);
    }
}

// ---- the super form ----

void gmPlyTransform(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    gmPlyResetMovement(player);
    if (inCart(p)) {
        p->plyFlags2 |= GM_PLY_FLAG2_CART_TRANSFORM;
        player->pos.z = -8 * 4096;
    }
    // The kind is set before the tables and physics are taken, and the cart has a super kind of
    // its own so that the cart's rules stay in force.
    p->kind = inCart(p) ? GM_PLY_KIND_CART_SUPER : GM_PLY_KIND_SUPER;
    p->plyFlags |= GM_PLY_FLAG_SUPER;
    useModelSet(p, 1);
    takeKindTables(p);
    // Hit boxes are off for the transformation; this function does not bring them back.
    player->objFlags |= GM_OBJ_NO_HIT_RECTS;
    player->moveFlags = (player->moveFlags & ~0x8Fu) | GM_MOVE_IN_AIR;
    gmPlySuperBodyEffect(player);
    gmPlySuperAuraEffect(player);
    // No drain while the transformation runs; its end sets 60 frames.
    p->superRingTimer = 0x7FFFFFFF;
    // The reactions' own words (the transformation keeps its timer in work1).
    p->reactCounter = 0;
    p->launchY = 0;
    gmMainWork.flags |= GM_MAIN_SUPER_USED;
    cue("Transform");
    // That stage keeps the music it is playing.
    if (gsGameStatus.stageId != kNoSuperMusicStage)
        gmSoundStartSuperMusic();
}

void gmPlySuperRingDrain(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    p->superRingTimer = objTimerDown(p->superRingTimer);
    if (p->superRingTimer != 0)
        return;
    // Takes a ring every 60 frames, so 50 rings last 3000 frames, and the form ends together with
    // the last ring. The running total is not touched, unlike in gmPlyTakeRing.
    --p->rings;
    if (p->rings > 0) {
        p->superRingTimer = kSuperRingFrames;
        return;
    }
    p->rings = 0;
    gmPlyUntransformKeepMotion(player);
}

void gmPlyUntransform(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    p->kind = inCart(p) ? GM_PLY_KIND_CART : GM_PLY_KIND_NORMAL;
    p->plyFlags &= ~GM_PLY_FLAG_SUPER;
    useModelSet(p, 0);
    takeKindTables(p);
    gmPlyResetColour(player);
    // Invincibility may have gone on under the super form; its music then takes over for the time
    // left.
    if (p->invincibleTimer != 0)
        gmSoundStartInvincibleMusic();
    else
        gmSoundEndSuperMusic();
}

void gmPlyUntransformKeepMotion(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    GM_PLY_MOTION_SAVE saved;
    // Saved before the form ends, because gmPlyUntransform swaps the kind, its motion tables and
    // the draw records under the running motion.
    gmPlySaveMotion(player, &saved);
    gmPlyUntransform(player);
    const bool air = !onGround(player) || (player->moveFlags & GM_MOVE_IN_AIR);
    // A run motion carried on in the air becomes the looping fall motion, except on the card road,
    // where the run goes on without ground contact. Other motions are restored where they were.
    if (air && (saved.motionId == kMotionRun || saved.motionId == kMotionRunFast) &&
        p->stateId != GM_PLY_ST_CARD_ROAD) {
        // -1 matches no motion id, so the fall motion starts afresh instead of following on from
        // the run.
        p->motionId = -1;
        gmPlyChangeMotion(player, kMotionFallSteep);
        player->dispFlags |= GM_DISP_LOOP;
        return;
    }
    gmPlyRestoreMotion(&saved, player);
}

void gmPlyEndPowerUps(GM_OBJ_WORK* player) {
    if (player == nullptr)
        return;
    GM_PLY_WORK* p = gmPlyWork(player);
    if (isSuper(p))
        gmPlyUntransformKeepMotion(player);
    p->rects[0].defPower = kHurtDefence;
    p->blinkTimer = 0;
    p->invincibleTimer = 0;
    // In the cart, box 2 moves to the front half (x 0 to 16); it is 32 pixels high like the one
    // gmPlyEnterCart makes.
    if (inCart(p))
        objHitRectSet3DActive(&p->rects[2], 0, -37, -kCartDepth, 16, -5, kCartDepth);
}

// ---- the mine cart ----

void gmPlyEnterCart(GM_OBJ_WORK* player, GM_OBJ_WORK* cart, int16_t left, int16_t top,
                    int16_t right, int16_t bottom) {
    GM_PLY_WORK* p = gmPlyWork(player);
    // The super form is kept on boarding; gmPlyLeaveCart does the same the other way.
    p->kind = isSuper(p) ? GM_PLY_KIND_CART_SUPER : GM_PLY_KIND_CART;
    player->moveFlags &= ~GM_MOVE_SLOPE_NOT_AT_REST;
    p->plyFlags3 &= ~GM_PLY_FLAG3_CART_CREST;
    p->cartObject = cart;
    player->hitCheckProc = cartAttackCheck;
    player->collideProc = cartLanding;
    p->plyFlags |= GM_PLY_FLAG_IN_CART;
    // gmPlyNodeMatrixCapture fills this matrix when a draw record runs its motion; until then the
    // unit matrix stands in for leftovers of earlier use.
    zuMakeUnitMatrix(&p->nodeMatrix);
    setNodeRoutines(p, gmPlyNodeMatrixCapture);
    if (cart != nullptr)
        player->pos = cart->pos;
    player->angle.z = 0;
    gmPlyLand(player, 0);
    // Both bits together meet the rail condition of cartLanding, so the body can turn with the
    // ground from the first step.
    player->moveFlags |= GM_MOVE_WAS_ON_GROUND | GM_MOVE_ON_GROUND;
    takeKindTables(p);
    player->moveFlags &= ~GM_MOVE_NO_TERRAIN;
    objSetProbeBox(player, left, top, right, bottom);
    std::memcpy(player->probeExt, kCartProbeExt, sizeof(player->probeExt));
    int16_t y0 = 0;
    int16_t y1 = 0;
    // The spans hang from the cart's lower edge: with bottom 10, box 2 reaches from -22 to 10, and
    // boxes 0 and 1, set below, from -38 to -6.
    cartSpan(bottom, 32, 0, &y0, &y1);
    objHitRectSet3DActive(&p->rects[2], -8, y0, -kCartDepth, 8, y1, kCartDepth);
    cartSpan(bottom, 48, 16, &y0, &y1);
    objHitRectSet3DActive(&p->rects[0], -8, y0, -kCartDepth, 8, y1, kCartDepth);
    objHitRectSet3D(&p->rects[1], -16, y0, -kCartDepth, 16, y1, kCartDepth);
    p->rects[1].flags &= ~GM_RECT_ACTIVE;
    // The ride begins facing right, so a mirrored player is turned round.
    if (player->dispFlags & GM_DISP_MIRROR_X)
        gmPlyTurnAround(player);
    // Kept because the change to the stand state overwrites it.
    const int32_t previous = p->stateId;
    gmPlyChangeStateAndEnter(player, GM_PLY_ST_STAND);
    // A player who was held waiting goes on waiting in the cart. The stand entry has run by now,
    // so the wait state is set without an entry of its own, its step routine is removed and the
    // cart's idle motion loops.
    if (previous == GM_PLY_ST_WAIT) {
        gmPlyChangeState(player, GM_PLY_ST_WAIT);
        p->stateProc = nullptr;
        gmPlyClearRide(player);
        gmPlyChangeMotion(player, kMotionCartIdle);
        player->dispFlags |= GM_DISP_LOOP;
    }
}

void gmPlyLeaveCart(GM_OBJ_WORK* player) {
    if (player == nullptr)
        return;
    GM_PLY_WORK* p = gmPlyWork(player);
    p->kind = isSuper(p) ? GM_PLY_KIND_SUPER : GM_PLY_KIND_NORMAL;
    player->moveFlags |= GM_MOVE_SLOPE_NOT_AT_REST;
    p->plyFlags &= ~GM_PLY_FLAG_IN_CART;
    player->hitCheckProc = nullptr;
    player->collideProc = nullptr;
    // A carried object still needs placing after each motion, so the routine for it replaces the
    // matrix capture; with nothing carried the records get none.
    setNodeRoutines(p, p->attachedObj != nullptr ? gmPlyPlaceCarried : nullptr);
    player->angle.z = 0;
    takeKindTables(p);
    player->moveFlags &= ~GM_MOVE_NO_TERRAIN;
    objSetProbeBox(player, kNormalProbeBox[0], kNormalProbeBox[1], kNormalProbeBox[2],
                   kNormalProbeBox[3]);
    std::memcpy(player->probeExt, kNormalProbeExt, sizeof(player->probeExt));
    normalRects(p);
    // The cart's slope must not carry over into walking, so the movement angle and the stage angle
    // both go back to level. The player's state and position stay as they are.
    player->moveAngle = 0;
    gmMainWork.stageAngle = 0;
}
