// The candles: the candlestick's lighting, burn and going out with its
// flame's glow, the glow areas' fade by their entry's weight, the light
// trigger, the snuffer's one-pass mark and the light-level trigger.
#include "game/gimmick/gm_gmk_candle.h"

#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_switch.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_ply_efx.h"
#include "game/stage/gm_deco.h"
#include "game/stage/gm_eff.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"

// Links candles, glow areas and triggers through numbered switch entries instead of pointers to
// each other. The contact callback just sets a touch bit, which the object's state routine takes
// later. A lit candle or light trigger adds weight to its entry, and glow areas with the same id
// brighten while that weight is 16 or more. A snuffer sets the entry's mark, on which candles and
// light triggers take back their share, so each amount added must be removed with the same values.
// The level trigger stands apart and moves the player's light target directly.
GM_GMK_FAMILY gmGmkCandleFamily = {"gmGmkCandle", {}, false};

namespace {

constexpr int32_t kModelSlot = 1060;
constexpr int32_t kTextureSlot = 1061;
constexpr int32_t kEffectZone = 2;
constexpr FX32 kPx = GM_GMK_PIXEL;
constexpr uint32_t kLit = 0x1;
constexpr uint32_t kTouched = 0x2;

GM_GMK_CANDLE_WORK* candle(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_CANDLE_WORK*>(obj); }
GM_GMK_GLOW_AREA_WORK* area(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_GMK_GLOW_AREA_WORK*>(obj);
}

// Reading the bit also clears it, so each recorded touch is answered once, however many contacts
// set it in between.
bool takeTouch(GM_OBJ_WORK* obj) {
    if (!(obj->userFlags & kTouched))
        return false;
    obj->userFlags &= ~kTouched;
    return true;
}

// Reads the record without a check, so callers must have ruled out a null one.
int32_t idOf(const GM_MAP_EVENT_REC* record) {
    return gmGmkSwitchClampId(static_cast<int8_t>(record->param[0]));
}

// ---- the candlestick ----

void flameDraw(GM_OBJ_WORK* flame) {
    if (objIsOutOfView(flame->pos.x, flame->pos.y, 20, 0, 0, 0, 16))
        flame->dispFlags |= GM_DISP_HIDDEN | GM_DISP_NO_MOTION;
    else
        flame->dispFlags &= ~(GM_DISP_HIDDEN | GM_DISP_NO_MOTION);
    float scale = 1.0f;
    // work1 of 17 means burning steadily at full scale; 16 or less means fading. A fade set to 16
    // is first drawn at 15/16 and reaches 0 after sixteen draws, with the count standing still
    // while the system is frozen.
    if (flame->work1 <= 16) {
        if (flame->work1 > 0 && !(gmObjSys.flags & GM_SYS_FROZEN))
            --flame->work1;
        scale = static_cast<float>(flame->work1) / 16.0f;
    }
    // The glow reaches further than the flame, so it has a wider margin and is still drawn when
    // the flame itself is already hidden.
    if (!objIsOutOfView(flame->pos.x, flame->pos.y, 128, 0, 0, 0, 0))
        gmDecoDrawGlow(255, static_cast<float>(flame->pos.x / kPx),
                       -static_cast<float>(flame->pos.y / kPx), -96.0f, 16, scale, scale, 0.0f,
                       255);
}

void stickBurn(GM_OBJ_WORK* obj);

void stickWait(GM_OBJ_WORK* obj) {
    if (!takeTouch(obj))
        return;
    GM_GMK_CANDLE_WORK* w = candle(obj);
    // The weight is added on the change from unlit to lit, which keeps it matched with the single
    // removal in goOut().
    if (!(obj->userFlags & kLit)) {
        obj->userFlags |= kLit;
        gmGmkSwitchAddWeight(w->id, w->timer, w->weight);
        w->flame = gmEffCreateZoneEffect(16, obj, kEffectZone);
        // The effect may fail to appear; the candle then burns without a flame. Position and
        // parent offset are both raised by 21 px, so the flame starts in place and keeps that
        // distance from its parent.
        if (w->flame != nullptr) {
            w->flame->pos.y -= 21 * kPx;
            w->flame->parentOffset.y -= 21 * kPx;
            w->flame->drawProc2 = flameDraw;
            w->flame->work1 = 17;
        }
        gsSoundPlaySe(nullptr, "CandleStick");
    }
    // Exempt from the range check while burning, since its weight stands in the switch entry until
    // goOut() takes it back.
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    w->burnTimer = w->burnTime;
    obj->stateProc = stickBurn;
}

void goOut(GM_OBJ_WORK* obj) {
    GM_GMK_CANDLE_WORK* w = candle(obj);
    obj->userFlags &= ~kLit;
    // A candle without a burn time gives back its timer share too, so that
    // the entry's timer does not grow with every lighting.
    gmGmkSwitchRemoveWeight(w->id, w->timer, w->weight);
    obj->objFlags &= ~GM_OBJ_NO_RANGE_CHECK;
    // The flame is stopped and set to fade, then let go: it finishes on its own, and the next
    // lighting makes a new one.
    if (w->flame != nullptr && !(w->flame->objFlags & GM_OBJ_DEAD)) {
        objEffectStop(w->flame);
        w->flame->work1 = 16;
    }
    w->flame = nullptr;
    obj->stateProc = stickWait;
}

// A touch while burning restarts the full burn time. A burn time of 0 means no limit, so such a
// candle goes out by the snuffer's mark alone.
void stickBurn(GM_OBJ_WORK* obj) {
    GM_GMK_CANDLE_WORK* w = candle(obj);
    if (takeTouch(obj))
        w->burnTimer = w->burnTime;
    const bool marked = gmGmkSwitchGetMark(w->id) != 0;
    if (w->burnTime != 0) {
        w->burnTimer = objTimerDown(w->burnTimer);
        if (w->burnTimer > 0 && !marked)
            return;
    } else if (!marked) {
        return;
    }
    goOut(obj);
}

void stickMove(GM_OBJ_WORK* obj) {
    gmEneMoveDefault(obj);
    GM_GMK_CANDLE_WORK* w = candle(obj);
    // Drops the pointer as soon as the flame is flagged dead, so that goOut() does not work on an
    // object that is gone.
    if (w->flame != nullptr && (w->flame->objFlags & GM_OBJ_DEAD))
        w->flame = nullptr;
}

// ---- the glow area ----

void glowAreaMain(GM_OBJ_WORK* obj) {
    GM_GMK_GLOW_AREA_WORK* w = area(obj);
    const GM_OBJ_WORK* p = gmMainWork.player;
    // Areas at or left of x 22000 px remove themselves once the player has reached x 23000 px.
    if (obj->pos.x <= 22000 * kPx && p != nullptr && p->pos.x >= 23000 * kPx) {
        obj->objFlags |= GM_OBJ_KILL;
        return;
    }
    // A permanent area is at full brightness at once and does not consult a switch entry.
    if (w->areaFlags & 0x2) {
        w->areaFlags |= 0x1;
        w->brightness = 32;
        return;
    }
    // 16 is also the amount a light trigger adds. Brightness moves by one step at a time between 0
    // and 32, so a full fade takes 32 steps, and a change midway turns it around from where it
    // stands.
    const int32_t weight = gmGmkSwitchEntry(w->id)->weight;
    if ((w->areaFlags & 0x1) && weight < 16)
        w->areaFlags &= ~0x1;
    else if (!(w->areaFlags & 0x1) && weight >= 16)
        w->areaFlags |= 0x1;
    if (w->areaFlags & 0x1)
        w->brightness = w->brightness < 32 ? w->brightness + 1 : 32;
    else
        w->brightness = w->brightness > 0 ? w->brightness - 1 : 0;
}

void glowAreaDraw(GM_OBJ_WORK* obj) {
    const GM_GMK_GLOW_AREA_WORK* w = area(obj);
    // An area that is switched off is still drawn until its fade has reached 0.
    if (!(w->areaFlags & 0x1) && w->brightness == 0)
        return;
    const int32_t x = obj->pos.x / kPx;
    const int32_t y = obj->pos.y / kPx;
    const auto* p = reinterpret_cast<const GM_PLY_WORK*>(gmMainWork.player);
    if (p != nullptr && !(p->plyFlags & GM_PLY_FLAG_DEAD)) {
        // The view is estimated around the player. On a 1280 by 720 screen hx is 383 / 2 + 64 =
        // 255 px and hy is 215 + 64 = 279 px; the height is not halved. Without a living player
        // the test is skipped and the glow is drawn.
        const int32_t hx = static_cast<int16_t>(gsGameStatus.screenW * 0.29972595f) / 2 + 64;
        const int32_t hy = static_cast<int16_t>(gsGameStatus.screenH * 0.29972595f) + 64;
        const int32_t px = p->obj.pos.x / kPx;
        const int32_t py = p->obj.pos.y / kPx;
        if (px + hx < x || x + w->width < px - hx || py + hy < y || y + w->height < py - hy)
            return;
    }
    // The object's position is the area's upper left corner, so half the size is added to find the
    // centre, and y is negated for the glow. A scale of 1 stands for 176 px. Brightness 32 gives
    // alpha 255, and 16 gives 127.
    gmDecoDrawGlow(255, static_cast<float>(x) + static_cast<float>(w->width) / 2.0f,
                   -static_cast<float>(y) - static_cast<float>(w->height) / 2.0f, -96.0f, 16,
                   static_cast<float>(w->width) / 176.0f, static_cast<float>(w->height) / 176.0f,
                   1.0f, static_cast<uint8_t>(w->brightness * 255 >> 5));
}

// ---- the triggers ----

void lightOn(GM_OBJ_WORK* obj);

void lightWait(GM_OBJ_WORK* obj) {
    if (!takeTouch(obj))
        return;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    gmGmkSwitchAddWeight(obj->work0, 0, 16);
    obj->stateProc = lightOn;
}

void lightOn(GM_OBJ_WORK* obj) {
    if (gmGmkSwitchGetMark(obj->work0) == 0)
        return;
    // Forgets touches made while the light was on, so that an old one does not switch it on again
    // right after the snuffing.
    obj->userFlags &= ~kTouched;
    obj->objFlags &= ~GM_OBJ_NO_RANGE_CHECK;
    gmGmkSwitchRemoveWeight(obj->work0, 0, 16);
    obj->stateProc = lightWait;
}

// The mark stays from one run of this routine to the next, so objects that run before it and after
// it both get to see it. Without the clearing, a candle lit later would go out at once.
void snuffMain(GM_OBJ_WORK* obj) {
    gmGmkSwitchClearMark(obj->work0);
    if (takeTouch(obj))
        gmGmkSwitchSetMark(obj->work0);
}

void levelMain(GM_OBJ_WORK* obj) {
    if (!takeTouch(obj))
        return;
    const GM_MAP_EVENT_REC* r = reinterpret_cast<GM_ENE_COM_WORK*>(obj)->mapRec;
    const bool raise = r != nullptr && (r->flags & 0x1);
    // With a target between 0 and 256, the step and the clamp always end at one of the two limits:
    // 100 becomes 256 when raising and 0 when lowering. A missing record lowers.
    int32_t t = gmPlyPostEfLightTarget + (raise ? 256 : -256);
    gmPlyPostEfLightTarget = t < 0 ? 0 : (t > 256 ? 256 : t);
}

// An object without a model: null without a record or an object.
GM_ENE_COM_WORK* invisible(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, uint32_t size) {
    if (record == nullptr) {
        gmGmkDecline(record);
        return nullptr;
    }
    return gmEneCreate(GM_GMK_PRIORITY, record, x, y, size);
}

}  // namespace

void gmGmkCandleContact(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    if (gmGmkContactPlayer(self, other) != nullptr)
        self->owner->userFlags |= kTouched;
}

GM_OBJ_WORK* gmGmkCandleStickCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr) {
        gmGmkDecline(record);
        return nullptr;
    }
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_CANDLE_WORK), GM_GMK_PRIORITY,
                                 &gmGmkCandleFamily, 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_GMK_CANDLE_WORK* w = candle(obj);
    gmGmkSetUsualFlags(obj, -96 * kPx);
    g->com.rectDef.flags &= ~GM_RECT_ACTIVE;
    g->com.rectAtk.flags &= ~GM_RECT_ACTIVE;
    gmGmkSetContactBox(&g->com.rectTouch, -8, -8, 8, 8, gmGmkCandleContact, false);
    obj->userFlags = 0;
    w->id = idOf(record);
    // The byte is widened with its sign before the 16-bit cast, so 0xFF becomes 0xFFFF.
    w->timer = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(record->param[1])));
    w->weight = record->param[2];
    // Fixed point with 12 fraction bits: a parameter of 2 gives 245760, which is 60.0.
    w->burnTime = record->param[3] * 30 * 4096;
    obj->moveProc = stickMove;
    obj->stateProc = stickWait;
    return obj;
}

GM_OBJ_WORK* gmGmkCandleGlowAreaCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_COM_WORK* com = invisible(record, x, y, sizeof(GM_GMK_GLOW_AREA_WORK));
    if (com == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &com->obj;
    GM_GMK_GLOW_AREA_WORK* w = area(obj);
    obj->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    // 0xFF marks a permanent area. Its id of 0 is a filler, as glowAreaMain() returns before
    // looking at the entry.
    const bool always = record->param[0] == 0xFF;
    w->id = always ? 0 : idOf(record);
    w->width = record->param[2] * 64;
    w->height = record->param[3] * 64;
    w->areaFlags = always ? 0x2 : 0;
    w->brightness = 0;
    obj->stateProc = glowAreaMain;
    obj->drawProc2 = glowAreaDraw;
    return obj;
}

GM_OBJ_WORK* gmGmkCandleTriggerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_COM_WORK* com = invisible(record, x, y, sizeof(GM_ENE_COM_WORK));
    if (com == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &com->obj;
    GM_HIT_RECT* r = &com->rectTouch;
    // The box starts at the object's position and extends right and down by the two parameters,
    // unlike the candlestick's, which is centred.
    objHitRectSet3D(r, 0, 0, -16, record->param[2], record->param[3], 16);
    r->flags |= GM_RECT_ACTIVE | GM_RECT_CONTACT | GM_RECT_NO_ATK_MARK | GM_RECT_NO_DEF_MARK;
    r->atkPower = 1;
    r->defPower = 0;
    objHitRectSetGroup(r, 1, 1);
    r->atkBits = 0;
    r->immuneBits = 0xFFFE;
    r->offset = GM_OBJ_VEC{};
    r->owner = obj;
    r->onDefend = gmGmkCandleContact;
    r->onAttack = nullptr;
    obj->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN | GM_MOVE_ONE_WAY_OFF;
    obj->userFlags = 0;
    obj->work0 = idOf(record);
    // Any type other than 313 and 300 becomes a light trigger, so a new trigger type needs its own
    // case here.
    obj->stateProc =
        record->type == 313 ? levelMain : (record->type == 300 ? snuffMain : lightWait);
    return obj;
}

// The set serves the candlestick; glow areas and triggers are created without a model.
void gmGmkCandleBuild() { gmGmkFamilyBuild(&gmGmkCandleFamily, kModelSlot, kTextureSlot); }
void gmGmkCandleRelease() { gmGmkFamilyRelease(&gmGmkCandleFamily); }
