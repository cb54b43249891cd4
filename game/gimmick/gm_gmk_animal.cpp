// Freed animals and the score pop-up.
#include "game/gimmick/gm_gmk_animal.h"

#include <cstdio>

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_eff_obj.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_effect.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_play_hooks.h"
#include "game/stage/gm_stage_zone.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"

// Makes small animals that hop about, and a number that rises from a point and vanishes. Both ways
// of making an animal keep its kind in work0 and take the model from the set below, which
// gmGmkFreedAnimalBuild fills. An animal made from a parent waits out a delay and then hops off in
// one direction; one placed by a map record drops to the ground first. Their states watch the
// ground flag and start the next hop on landing. The pop-up is separate: one object moves itself
// and keeps up to five digit effects, which it ends together with itself.
GM_GMK_FAMILY gmGmkFreedAnimalFamily = {"gmGmkFreedAnimal", {}, false};

// The row index is the kind, which is not the model number: kind 2 uses model 4. A model's three
// motions start at three times its number, so model 4 has 12, 13 and 14.
const GM_GMK_ANIMAL_KIND gmGmkAnimalKinds[GM_GMK_ANIMAL_KINDS] = {
    {0, 0, 1, 2, 864},   {1, 3, 4, 5, 480}, {4, 12, 13, 14, 864},
    {3, 9, 10, 11, 864}, {2, 6, 7, 8, 480},
};
// The entries are kinds, that is rows of gmGmkAnimalKinds, so they must stay within 0-4.
const int32_t gmGmkAnimalZonePairs[GM_GMK_ANIMAL_ZONE_KINDS][2] = {
    {3, 1}, {4, 0}, {2, 1}, {4, 3}, {0, 0}, {0, 0},
};

namespace {

constexpr FX32 kPx = GM_GMK_PIXEL;
constexpr int32_t kModelSlot = 952;
constexpr int32_t kTextureSlot = 953;
constexpr int32_t kMotionSlot = 954;
constexpr uint32_t kBuildOption = 4;
constexpr FX32 kHopX = 5120;
constexpr FX32 kHopY = -16384;
constexpr uint16_t kAngleRight = 0xE800;
constexpr uint16_t kAngleLeft = 0x9800;
constexpr uint16_t kAngleFront = 0xC000;
// Display flags of the animals: no facing turn, no own scale, looping.
constexpr uint32_t kAnimalDisp = 0x410004;
// Waiting: no terrain, probes, map or after-state routine.
constexpr uint32_t kWaitMove = 0x3F00;
// Hopping undoes only part of the waiting flags: 0x3F00 less 0x3900 leaves 0x0600, and those bits
// stay, as they are also in 0x690.
constexpr uint32_t kHopOff = 0x3900;
constexpr uint32_t kHopOn = 0x690;

struct FreedAnimalWork {
    GM_EFF_OBJ eff;
    GM_OBJ_MODEL model;
};

// The multiplier and the increment are odd, so bit 0 of the seed merely alternates; bit 16 is
// taken instead. The seed is shared, and a draw here moves it on for the debris of breaking walls
// too.
int32_t randomBit() {
    gmRandSeed = gmRandSeed * 1663525u + 1013904223u;
    return static_cast<int32_t>((gmRandSeed >> 16) & 1);
}

const GM_GMK_ANIMAL_KIND& kindOf(const GM_OBJ_WORK* obj) {
    const int32_t k = obj->work0;
    return gmGmkAnimalKinds[k >= 0 && k < GM_GMK_ANIMAL_KINDS ? k : 0];
}

// With the kind's model attached: its blending motions from slot 954, the
// start motion, the standing test, the display flags and the probe box; the
// range check removes it and it has no contact.
void setUpModel(GM_OBJ_WORK* obj, const GM_GMK_ANIMAL_KIND& kind) {
    gmGmkLoadMotion(obj, kMotionSlot, 1);
    gmGmkChangeMotion(obj, kind.startMotion, false);
    obj->moveFlags &= ~GM_MOVE_NO_TERRAIN;
    obj->dispFlags |= kAnimalDisp;
    objSetProbeBox(obj, -2, -8, 2, 0);
    obj->objFlags &= ~GM_OBJ_NO_RANGE_CHECK;
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS | GM_OBJ_OUTLIVE_PARENT;
}

// The rising motion while going up, the falling one after, blended in.
void followMotion(GM_OBJ_WORK* obj) {
    const GM_GMK_ANIMAL_KIND& kind = kindOf(obj);
    const int32_t motion = obj->vel.y < 0 ? kind.riseMotion : kind.fallMotion;
    // Blending only on a change keeps the motion from starting over every frame.
    if (objGetMotionId(obj, 0) != motion) {
        objBlendMotion(obj, motion);
        obj->dispFlags |= GM_DISP_LOOP;
    }
}

void hopAgain(GM_OBJ_WORK* obj, FX32 vx, uint16_t angleY) {
    obj->vel.x = vx;
    obj->angle.y = angleY;
    obj->dispFlags &= ~(GM_DISP_NO_FACING | GM_DISP_NO_ROTATION);
    obj->vel.y = kHopY;
    // The ground flag has to go when the upward speed is set, since the states read it as a
    // landing.
    obj->moveFlags &= ~GM_MOVE_ON_GROUND;
    obj->moveFlags |= GM_MOVE_IN_AIR;
}

void hopping(GM_OBJ_WORK* obj) {
    followMotion(obj);
    if (!(obj->moveFlags & GM_MOVE_ON_GROUND))
        return;
    if (obj->userFlags != 0)
        hopAgain(obj, kHopX, kAngleRight);
    else
        hopAgain(obj, -kHopX, kAngleLeft);
}

void waiting(GM_OBJ_WORK* obj) {
    // Delays of 0 and 1 both hop on the first call; 3 waits two calls and hops on the third.
    if (obj->work1 > 0 && --obj->work1 > 0)
        return;
    obj->moveFlags &= ~kHopOff;
    obj->moveFlags |= kHopOn;
    // Only the upward speed is set: sideways speed comes from hopAgain at the first landing.
    obj->vel.y = kHopY;
    obj->gravity = kindOf(obj).gravity;
    obj->pos.z = 32 * kPx;
    obj->stateProc = hopping;
}

// Records without flags 0x18, and every record once the ending closes, hop
// on the spot; the others two hops right and two left.
void mapHopping(GM_OBJ_WORK* obj) {
    followMotion(obj);
    if (!(obj->moveFlags & GM_MOVE_ON_GROUND))
        return;
    const GM_MAP_EVENT_REC* r = reinterpret_cast<GM_ENE_COM_WORK*>(obj)->mapRec;
    const uint16_t flags = r != nullptr ? r->flags : 0;
    if (!(flags & 0x18) || gmPlayEndingCtrlIsClosing()) {
        hopAgain(obj, 0, kAngleFront);
        return;
    }
    // userFlags cycles through 0-3 and its bit 1 picks the side, so 0 and 1 go left, 2 and 3
    // right.
    const bool right = (obj->userFlags & 0x2) != 0;
    obj->userFlags = (obj->userFlags + 1) & 3;
    if (right)
        hopAgain(obj, kHopX, kAngleRight);
    else
        hopAgain(obj, -kHopX, kAngleLeft);
}

}  // namespace

int32_t gmGmkFreedAnimalKind(int32_t zoneKind, int32_t kindBit) {
    if (zoneKind < 0 || zoneKind >= GM_GMK_ANIMAL_ZONE_KINDS)
        zoneKind = 0;
    // For zone kind 0, with the pair {3, 1}, a kind bit of 1 gives kind 3 and 2 gives kind 1. The
    // random seed moves on only for 0.
    const int32_t which = kindBit == 0 ? randomBit() : (kindBit - 1) & 1;
    return gmGmkAnimalZonePairs[zoneKind][which];
}

GM_OBJ_WORK* gmGmkFreedAnimalCreate(GM_OBJ_WORK* parent, FX32 dx, FX32 dy, FX32 z, int32_t kindBit,
                                    int32_t direction, int32_t delay) {
    const uint16_t stage = gsGameStatus.stageId;
    const int32_t zoneKind = stage < GM_STAGE_COUNT ? gmStageZoneKind[stage] : 0;
    const int32_t kind = gmGmkFreedAnimalKind(zoneKind, kindBit);
    const GM_GMK_ANIMAL_KIND& row = gmGmkAnimalKinds[kind];
    const GM_OBJ_MODEL* source = gmGmkFamilyModel(&gmGmkFreedAnimalFamily, row.model);
    if (source == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = gmEffCreateChildObject(sizeof(FreedAnimalWork), parent);
    if (obj == nullptr)
        return nullptr;
    if (parent != nullptr) {
        obj->pos.x = parent->pos.x + dx;
        obj->pos.y = parent->pos.y + dy;
    }
    obj->pos.z = z - 32 * kPx;
    obj->viewMargin = 64;
    obj->work0 = kind;
    objAttachModel(obj, &reinterpret_cast<FreedAnimalWork*>(obj)->model, source);
    setUpModel(obj, row);
    obj->moveFlags &= ~GM_MOVE_GRAVITY;
    // This has to follow setUpModel, which clears the no-terrain bit that waiting needs set.
    obj->moveFlags |= kWaitMove;
    obj->userFlags = static_cast<uint32_t>(direction);
    obj->work1 = delay;
    obj->stateProc = waiting;
    return obj;
}

GM_OBJ_WORK* gmGmkFreedAnimalFromMap(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    // Kinds 5-7 fit the mask but have no row, and a null record gives -1; both are declined, so
    // record is not null further down.
    const int32_t kind = record != nullptr ? record->flags & 7 : -1;
    if (kind < 0 || kind >= GM_GMK_ANIMAL_KINDS) {
        std::fprintf(stderr, "gmGmkFreedAnimalFromMap: no animal of kind %d\n", kind);
        gmGmkDecline(record);
        return nullptr;
    }
    const GM_GMK_ANIMAL_KIND& row = gmGmkAnimalKinds[kind];
    GM_GMK_WORK* w = gmGmkCreate(record, x, y, sizeof(GM_GMK_WORK), GM_GMK_PRIORITY,
                                 &gmGmkFreedAnimalFamily, row.model);
    if (w == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &w->com.obj;
    obj->work0 = kind;
    setUpModel(obj, row);
    // Flag 0x10 becomes 2, the first right hop of the cycle in mapHopping; without it the cycle
    // starts at 0 with the left hops.
    obj->userFlags = (record->flags & 0x10) >> 3;
    obj->moveFlags &= ~kHopOff;
    obj->moveFlags |= kHopOn;
    obj->vel.y = 4 * kPx;
    obj->gravity = row.gravity;
    obj->pos.z = -32 * kPx;
    obj->stateProc = mapHopping;
    return obj;
}

void gmGmkFreedAnimalBuild() {
    gmGmkFamilyBuild(&gmGmkFreedAnimalFamily, kModelSlot, kTextureSlot, kBuildOption);
}
void gmGmkFreedAnimalRelease() { gmGmkFamilyRelease(&gmGmkFreedAnimalFamily); }

// ---- the score pop-up ----

namespace {

constexpr uint16_t kPopupGroup = 5;
constexpr uint16_t kPopupPriority = 0x4800;
constexpr int32_t kPopupLife = 45;
constexpr int32_t kRiseFrames = 30;
constexpr int32_t kMaxScore = 99999;
constexpr int32_t kDigitEffect = 59;
constexpr uint32_t kDigitDrawKey = 10;
constexpr FX32 kWobbleAmplitude[4] = {0, 4096, 6144, 8192};
struct WobbleStep {
    int8_t x, y;
};
// One circle left, up, right, down, then the same circle the other way round; the step changes
// each time the counter gains 4096.
constexpr WobbleStep kWobble[8] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1},
                                   {-1, 0}, {0, 1},  {1, 0}, {0, -1}};

GM_GMK_POPUP_WORK* popupWork(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_POPUP_WORK*>(obj); }

void popupMain(GM_OBJ_WORK* obj) {
    GM_GMK_POPUP_WORK* w = popupWork(obj);
    // A digit that has died on its own is forgotten first, so that the final loop does not write
    // to it.
    for (GM_OBJ_WORK*& d : w->digits)
        if (d != nullptr && (d->objFlags & GM_OBJ_DEAD))
            d = nullptr;
    FX32 x = w->baseX;
    FX32 y = w->trackY;
    // The wobble ends together with the rise: once the speed is zero the number rests exactly on
    // baseX and trackY.
    if (w->riseSpeed != 0) {
        w->trackY += w->riseSpeed;
        w->riseSpeed += w->riseDecel;
        if (w->riseSpeed > 0)
            w->riseSpeed = 0;
        y = w->trackY;
        w->wobbleCounter += gmObjSys.frameStep;
        const WobbleStep& s = kWobble[(w->wobbleCounter >> 12) & 7];
        const FX32 a = kWobbleAmplitude[w->wobbleIndex];
        x += s.x * a;
        y += s.y * a;
    }
    obj->pos = GM_OBJ_VEC{x, y, w->z};
    w->life -= gmObjSys.frameStep;
    if (w->life > 0)
        return;
    for (GM_OBJ_WORK*& d : w->digits) {
        if (d != nullptr)
            d->objFlags |= GM_OBJ_KILL;
        d = nullptr;
    }
    obj->objFlags |= GM_OBJ_KILL;
}

}  // namespace

void gmEffCreateScorePopup(int32_t score, FX32 x, FX32 y, FX32 scale, int32_t wobbleIndex) {
    if (score <= 0)
        return;
    GM_OBJ_WORK* obj = objCreate(kPopupGroup, kPopupPriority, 0, sizeof(GM_GMK_POPUP_WORK));
    if (obj == nullptr)
        return;
    GM_GMK_POPUP_WORK* w = popupWork(obj);
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS | GM_OBJ_NO_RANGE_CHECK;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    w->baseX = x;
    w->trackY = y - 16 * kPx;
    w->z = 288 * kPx;
    obj->pos = GM_OBJ_VEC{w->baseX, w->trackY, w->z};
    // An index beyond the table does not wobble.
    w->wobbleIndex = wobbleIndex >= 0 && wobbleIndex < 4 ? wobbleIndex : 0;
    w->scale = scale;
    w->height = 24 * kPx + 8 * scale;
    // Even braking from 2h/t by 2h/t² a frame covers about h in t frames. At scale 4096 h is 32
    // pixels (131072), the speed -8738 and the braking 291, which brings the speed to zero on the
    // 31st step; the number then stands still for the rest of its life.
    w->riseSpeed = -(2 * w->height / kRiseFrames);
    w->riseDecel = 2 * w->height / (kRiseFrames * kRiseFrames);
    w->life = kPopupLife * 4096;
    obj->stateProc = popupMain;

    int32_t value = score < kMaxScore ? score : kMaxScore;
    int32_t digits[5];
    int n = 0;
    while (value > 0 && n < 5) {
        digits[n++] = value % 10;  // last digit first
        value /= 10;
    }
    // Centres the row at 12 pixels per digit; the term reduces to 6n - 6. For 250 the 0 sits at
    // +12, the 5 at 0 and the 2 at -12.
    const float last = (12.0f * static_cast<float>(n) - 1.0f) / 2.0f - 5.5f;
    for (int i = 0; i < n; ++i) {
        GM_OBJ_WORK* d = gmEffCreate(kDigitEffect + digits[i], obj);
        if (d == nullptr)
            continue;
        d->scale = GM_OBJ_VEC{scale, scale, scale};
        if (d->effect != nullptr)
            d->effect->layerKey = kDigitDrawKey;
        gmEffSetOffset(d, static_cast<FX32>((last - 12.0f * static_cast<float>(i)) * 4096.0f), 0,
                       0);
        w->digits[i] = d;
    }
}
