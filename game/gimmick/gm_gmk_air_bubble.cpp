// The air-bubble spot: waiting and emitting under water, the spot effect
// hidden above it, the bubble's sway and pop, the breath on contact and the
// gulp's flight to the player.
#include "game/gimmick/gm_gmk_air_bubble.h"

#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_frame.h"
#include "game/include/gm_eff_obj.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/player/gm_ply_efx.h"
#include "game/stage/gm_eff.h"
#include "game/system/object/gm_object.h"

namespace {

constexpr int32_t kThirdZone = 2;
constexpr int32_t kBubbleEffect = 2;
constexpr int32_t kPopEffect = 3;
constexpr int32_t kGulpEffect = 4;
constexpr int32_t kSpotEffect = 5;
constexpr FX32 kSwayStep = 128;
constexpr FX32 kSwayReach = 2048;
constexpr FX32 kRise = -2048;
constexpr int32_t kGulpFrames = 20;
constexpr uint16_t kPlayerClass = 1;

uint16_t interval(const GM_OBJ_WORK* spot) {
    return static_cast<uint16_t>(static_cast<uint32_t>(spot->work0) >> 16);
}
int32_t delaySeconds(const GM_OBJ_WORK* spot) { return spot->work0 & 0xFFFF; }

GM_ENE_COM_WORK* spotOf(GM_MAP_EVENT_REC* record, FX32 x, FX32 y) {
    GM_ENE_COM_WORK* w = gmEneCreate(GM_GMK_PRIORITY, record, x, y, sizeof(GM_ENE_COM_WORK));
    if (w == nullptr)
        return nullptr;
    w->rectDef.flags &= ~GM_RECT_ACTIVE;
    w->rectAtk.flags &= ~GM_RECT_ACTIVE;
    w->obj.moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    return w;
}

// Both sway states call this last, so that leaving the water overrides the change of direction
// they may just have chosen.
void sway(GM_OBJ_WORK* bubble) {
    if (!gmGmkAirBubbleUnderWater(bubble->pos.y))
        bubble->stateProc = gmGmkAirBubblePop;
}

}  // namespace

bool gmGmkAirBubbleUnderWater(FX32 y) {
    // y grows downwards, so deeper means larger. The level is in whole pixels and y in 1/4096
    // pixel: level 100 gives a limit of 409600, which itself counts as under water. The 64-bit
    // product keeps a large level from wrapping.
    return static_cast<int64_t>(y) >= static_cast<int64_t>(gmMainWork.waterLevel) * 4096;
}

GM_OBJ_WORK* gmGmkAirBubbleCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr)
        return nullptr;
    GM_ENE_COM_WORK* w = spotOf(record, x, y);
    if (w == nullptr)
        return nullptr;
    // Seconds to frames: a parameter of 3 gives 180, kept in the high half of work0. A zero stays
    // zero here and gmGmkAirBubbleEmit replaces it.
    const uint16_t frames = static_cast<uint16_t>(60 * static_cast<int8_t>(record->param[0]));
    w->obj.work0 = static_cast<int32_t>((static_cast<uint32_t>(frames) << 16) | record->param[1]);
    gmGmkAirBubbleRestart(&w->obj);
    return &w->obj;
}

GM_OBJ_WORK* gmGmkAirBubbleCreatePlain(GM_MAP_EVENT_REC* record, FX32 x, FX32 y) {
    GM_ENE_COM_WORK* w = spotOf(record, x, y);
    if (w == nullptr)
        return nullptr;
    // Without a state routine this spot neither waits nor emits, and it gets no spot effect
    // either.
    w->obj.stateProc = nullptr;
    return &w->obj;
}

void gmGmkAirBubbleRestart(GM_OBJ_WORK* spot) {
    if (spot == nullptr)
        return;
    spot->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    spot->work1 = 0;
    spot->stateProc = gmGmkAirBubbleWait;
    if (GM_OBJ_WORK* fx = gmEffCreateZoneEffect(kSpotEffect, spot, kThirdZone))
        fx->stateProc = gmGmkAirBubbleSpotFx;
}

void gmGmkAirBubbleWait(GM_OBJ_WORK* spot) {
    // The count stands still while the spot is dry, so the delay measures frames under water.
    if (!gmGmkAirBubbleUnderWater(spot->pos.y))
        return;
    ++spot->work1;
    // The test is strict: a delay of 2 seconds passes at count 121, and with no delay the first
    // frame under water is enough. The count is not reset, so with an interval of 180 the first
    // bubble then comes at count 180, not right at the end of the delay.
    if (spot->work1 > 60 * delaySeconds(spot))
        spot->stateProc = gmGmkAirBubbleEmit;
}

void gmGmkAirBubbleEmit(GM_OBJ_WORK* spot) {
    if (!gmGmkAirBubbleUnderWater(spot->pos.y))
        return;
    // A zero interval would divide by zero below; one bubble per 60 frames takes its place.
    const uint32_t every = interval(spot) != 0 ? interval(spot) : 60;
    if (static_cast<uint32_t>(spot->work1) % every == 0) {
        if (GM_OBJ_WORK* bubble = gmEffCreateZoneEffect(kBubbleEffect, spot, kThirdZone))
            gmGmkAirBubbleSetup(bubble);
    }
    ++spot->work1;
}

void gmGmkAirBubbleSpotFx(GM_OBJ_WORK* fx) {
    if (gmGmkAirBubbleUnderWater(fx->pos.y))
        fx->dispFlags &= ~GM_DISP_HIDDEN;
    else
        fx->dispFlags |= GM_DISP_HIDDEN;
}

void gmGmkAirBubbleSetup(GM_OBJ_WORK* bubble) {
    if (bubble == nullptr)
        return;
    bubble->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    bubble->moveFlags &= ~(GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN);
    bubble->moveFlags |= GM_MOVE_NO_OBJ_BLOCKS | GM_MOVE_NO_MAP;
    bubble->vel.y = kRise;
    bubble->pos.z = 256 * GM_GMK_PIXEL;
    const uint16_t atk[2] = {0, 0};
    const uint16_t immune[2] = {0xFFFE, 0};
    gmEffInitHitRectPair(bubble, atk, immune);
    GM_EFF_OBJ* eff = reinterpret_cast<GM_EFF_OBJ*>(bubble);
    // A strip one pixel high at the bubble's lower edge.
    objHitRectSet3D(&eff->rectDef, -8, 7, -16, 8, 8, 16);
    eff->rectDef.offset = GM_OBJ_VEC{0, 0, 0};
    eff->rectDef.flags |= GM_RECT_ACTIVE | GM_RECT_CONTACT;
    eff->rectDef.onDefend = gmGmkAirBubbleHit;
    eff->rectAtk.flags |= GM_RECT_DISABLED | GM_RECT_CONTACT;
    bubble->work0 = 0;
    bubble->stateProc = gmGmkAirBubbleSwayLeft;
}

// The speed changes by 128 a frame and turns once past 2048. From rest the 17th step reaches
// -2176; the way to +2176 then takes 34 steps, so a full sway lasts 68 frames.
void gmGmkAirBubbleSwayLeft(GM_OBJ_WORK* bubble) {
    bubble->work0 -= kSwayStep;
    bubble->vel.x = bubble->work0;
    if (bubble->work0 < -kSwayReach)
        bubble->stateProc = gmGmkAirBubbleSwayRight;
    sway(bubble);
}

void gmGmkAirBubbleSwayRight(GM_OBJ_WORK* bubble) {
    bubble->work0 += kSwayStep;
    bubble->vel.x = bubble->work0;
    if (bubble->work0 > kSwayReach)
        bubble->stateProc = gmGmkAirBubbleSwayLeft;
    sway(bubble);
}

void gmGmkAirBubblePop(GM_OBJ_WORK* bubble) {
    bubble->objFlags |= GM_OBJ_DEAD;
    // Created without a parent, so the pop does not hang on the bubble that dies here.
    if (GM_OBJ_WORK* pop = gmEffCreateZoneEffect(kPopEffect, nullptr, kThirdZone))
        pop->pos = bubble->pos;
}

void gmGmkAirBubbleHit(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    if (self == nullptr || self->owner == nullptr || other == nullptr || other->owner == nullptr)
        return;
    GM_OBJ_WORK* bubble = self->owner;
    GM_OBJ_WORK* player = other->owner;
    // The category check is what makes the cast below valid, and the dead check stops a further
    // contact with the same bubble from giving air twice.
    if (player->category != kPlayerClass || (bubble->objFlags & GM_OBJ_DEAD))
        return;
    auto* p = reinterpret_cast<GM_PLY_WORK*>(player);
    if (!(p->plyFlags & GM_PLY_FLAG_SUPER))
        gmPlyBreatheBubble(player);
    // The air timer is cleared even for a super player, who skips the breathing call above.
    p->airTimer = 0;
    bubble->objFlags |= GM_OBJ_DEAD;
    // Taken once: the rectangle leaves the pass with its bubble.
    self->flags &= ~GM_RECT_ACTIVE;
    if (GM_OBJ_WORK* gulp = gmEffCreateZoneEffect(kGulpEffect, nullptr, kThirdZone)) {
        gulp->pos = bubble->pos;
        gulp->work1 = 0;
        gulp->stateProc = gmGmkAirBubbleGulp;
    }
    gmPadVibPulse();
}

void gmGmkAirBubbleGulp(GM_OBJ_WORK* gulp) {
    // n runs from 20 down to 0. Dividing the remaining distance by it each frame gives an even
    // flight that still follows a moving player: 80 pixels at n = 20 is 4 pixels a frame, and n =
    // 1 covers whatever is left. The target is 4 pixels ahead of the player and 10 above.
    const int32_t n = kGulpFrames - gulp->work1;
    ++gulp->work1;
    GM_OBJ_WORK* player = gmMainWork.player;
    if (player == nullptr)
        return;
    // The player's own bubble effect is requested in the last six frames, n = 5 to 0.
    if (n < 6)
        gmPlyBubbleEffect(player);
    if (n > 0) {
        const FX32 ahead =
            (player->dispFlags & GM_DISP_MIRROR_X) ? -4 * GM_GMK_PIXEL : 4 * GM_GMK_PIXEL;
        gulp->vel.x = (player->pos.x + ahead - gulp->pos.x) / n;
        gulp->vel.y = (player->pos.y - 40960 - gulp->pos.y) / n;
    } else {
        gulp->objFlags |= GM_OBJ_DEAD;
        gulp->work1 = 0;
    }
}
