// The final boss's explosion emitters, the second half's cockpit effects,
// the delayed dust, the last crash's hit box, the reticles of its aimed
// attacks and the alarm overlay.
#include <cmath>

#include "game/enemy/gm_boss_final_data.h"
#include "game/enemy/gm_boss_final_fx.h"
#include "game/enemy/gm_boss_final_link.h"
#include "game/enemy/gm_ene_kind.h"
#include "game/include/gm_eff_obj.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_effect.h"
#include "game/stage/gm_eff.h"
#include "game/system/core/gs_task.h"
#include "game/system/core/ur_fade.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "library/zu/zu_math.h"

namespace {

// Steps the explosion emitters and runs the effects that need a small state machine of their own.
// An emitter is plain data that its holder steps once a frame; the others are objects whose work
// begins with the engine's object, so their state procedures cast back to it. They keep a pointer
// to the body or spawner rather than depending on it, and check that link before using it, since
// they can outlast it. Cockpit keepers hold a separate effect in place, while a reticle replaces
// itself with a new object when it goes from aiming to locked to the end flash.
constexpr FX32 kPx = GM_BOSS_FINAL_PX;

// Gives 0 up to just under the range. The product is taken in 64 bits because a range of 1000000
// times 4095 no longer fits in 32.
FX32 randomIn(FX32 range) {
    return static_cast<FX32>(static_cast<int64_t>(range) * gmBossFinalRandom12() / 4096);
}

void dieAtEnd(GM_OBJ_WORK* obj) {
    if (obj->dispFlags & GM_DISP_MOTION_END)
        obj->objFlags |= GM_OBJ_DEAD;
}

}  // namespace

// ---- emitters ----

void gmBossFinalEmitterSet(GM_BOSS_FINAL_EMITTER* e, GM_OBJ_WORK* anchor, int32_t kind,
                           int32_t shortest, int32_t longest, float soundRate, FX32 ofsX, FX32 ofsY,
                           FX32 rangeX, FX32 rangeY) {
    *e = GM_BOSS_FINAL_EMITTER{anchor, kind, 0,    shortest, longest, soundRate,
                               0.0f,   ofsX, ofsY, rangeX,   rangeY};
}

// A fresh emitter has a count-down of 0, so its first explosion comes on the first call. After
// that, a count-down of n gives n quiet calls before the next one.
void gmBossFinalEmitterRun(GM_BOSS_FINAL_EMITTER* e) {
    if (e->countdown > 0) {
        --e->countdown;
        return;
    }
    gmRandStep();
    gmRandStep();
    // The sound pace advances even if the anchor has gone, and the cue below can then still play
    // without a picture.
    const bool sound = gmBossFinalEmitterSoundDue(&e->soundAcc, e->soundRate) != 0;
    if (gmBossFinalIsLive(e->anchor)) {
        const GM_OBJ_WORK* a = e->anchor;
        // Subtracting half the range centres the scatter on the offset: a range of 64 pixels gives
        // -32 up to almost +32.
        const FX32 x = a->pos.x + e->ofsX + randomIn(e->rangeX) - e->rangeX / 2;
        const FX32 y = a->pos.y + e->ofsY + randomIn(e->rangeY) - e->rangeY / 2;
        const FX32 z = a->pos.z + 64 * kPx;
        const int32_t common = e->kind == 2 ? 8 : 7;
        if (GM_OBJ_WORK* fx = gmEffCreate(common, nullptr))
            fx->pos = GM_OBJ_VEC{x, y, z};
        // Kind 1 lays a boss effect over the common explosion at the same point.
        if (e->kind == 1)
            if (GM_OBJ_WORK* fx = gmEffCreateBossEffect(0, nullptr))
                fx->pos = GM_OBJ_VEC{x, y, z};
    }
    if (sound)
        gmBossFinalCue(e->kind == 2 ? "Boss0_03" : "Boss0_02");
    // The longest wait itself is not reached: with 10 and 20, the highest random value 4095 gives
    // 10 + 9 = 19.
    e->countdown =
        e->shortest + static_cast<int32_t>(static_cast<int64_t>(e->longest - e->shortest) *
                                           gmBossFinalRandom12() / 4096);
}

// ---- the second half's cockpit effects ----

namespace {

// A hidden keeper that holds a common or boss-common effect on the cockpit
// node with a local offset and rotation, stops it after its life, and for
// the sparks makes a new one a while after the old one has ended, for as
// long as the body lives.
struct CockpitKeeper {
    // Must stay first, since keeperOf casts the object pointer to the whole work.
    GM_OBJ_WORK obj;
    GM_OBJ_WORK* body;
    // Made without a parent, so the keeper alone places it, times it and notices its end.
    GM_OBJ_WORK* fx;
    int32_t bossCommon, kind;
    ZUS_VECTOR ofs;
    uint16_t rot[3];
    int32_t life;  // frames until the effect stops (0: stopped)
    int32_t wait;  // frames before a new spark (-1: not waiting)
    int32_t renew;
};
CockpitKeeper* keeperOf(GM_OBJ_WORK* obj) { return reinterpret_cast<CockpitKeeper*>(obj); }

// 0 to 120 frames, drawn anew for each spark.
int32_t sparkLife() { return static_cast<int32_t>(gmEneRandom() % 121); }

void keeperSpawn(CockpitKeeper* k) {
    // kind indexes two different effect sets, and bossCommon says which. If creation fails, fx is
    // left null.
    k->fx = k->bossCommon ? gmEffCreateBossEffect(k->kind, nullptr) : gmEffCreate(k->kind, nullptr);
    if (k->fx != nullptr)
        k->fx->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
}

// While the effect lives, this places it and counts down its life. Once it has ended, the keeper
// either dies or waits and spawns the next spark.
void keeperMain(GM_OBJ_WORK* obj) {
    CockpitKeeper* k = keeperOf(obj);
    GM_BOSS_FINAL_BODY_WORK* b = gmBossFinalBodyLink(k->body);
    const bool fxLive = gmBossFinalIsLive(k->fx);
    // The pointer is dropped as soon as the effect is no longer live, so it is not followed into a
    // freed object.
    if (!fxLive)
        k->fx = nullptr;
    // Without a body or a matrix for the cockpit the effect is left where it was; its life still
    // runs down below.
    if (fxLive && b != nullptr && gmBossFinalNodeMatrix(b, GM_BOSS_FINAL_ITEM_COCKPIT) != nullptr) {
        ZUS_MATRIX r, m;
        zuMakeRotateXYZMatrix(&r, k->rot[0], k->rot[1], k->rot[2]);
        zuTranslateMatrix(&m, &r, k->ofs.x, k->ofs.y, k->ofs.z);
        gmBossSetEffectToNode(k->fx, gmBossFinalCapture(b),
                              gmBossFinalItem(b, GM_BOSS_FINAL_ITEM_COCKPIT), &m);
    }
    if (fxLive && k->life > 0 && --k->life == 0)
        objEffectStop(k->fx);
    if (fxLive)
        return;
    // The effect has ended.
    if (!k->renew || b == nullptr) {
        obj->objFlags |= GM_OBJ_DEAD;
        return;
    }
    // -1 means that no pause has been drawn yet. A draw of 2 returns on this call and the next,
    // then spawns on the third; a draw of 0 spawns at once.
    if (k->wait < 0)
        k->wait = static_cast<int32_t>(gmEneRandom() % 61);
    if (k->wait-- > 0)
        return;
    k->wait = -1;
    k->life = sparkLife();
    keeperSpawn(k);
}

void keeper(GM_BOSS_FINAL_BODY_WORK* b, bool bossCommon, int32_t kind, ZUS_VECTOR ofs, float rx,
            float ry, float rz, int32_t life, bool renew) {
    GM_OBJ_WORK* obj = objCreate(3, 0x1A00, 0, sizeof(CockpitKeeper));
    if (obj == nullptr)
        return;
    obj->category = 5;
    // The keeper is pure logic: hidden, without hit boxes or terrain, and not removed for being
    // out of range.
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK | GM_OBJ_NO_HIT_RECTS;
    obj->dispFlags |= GM_DISP_HIDDEN;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN | GM_MOVE_NO_POST;
    CockpitKeeper* k = keeperOf(obj);
    k->body = &b->com.obj;
    k->bossCommon = bossCommon ? 1 : 0;
    k->kind = kind;
    k->ofs = ofs;
    // Angles are 16 bits for a full circle, so negative degrees wrap: -45 becomes 57344, the same
    // as 315.
    k->rot[0] = static_cast<uint16_t>(zuDegreeToAngle(rx));
    k->rot[1] = static_cast<uint16_t>(zuDegreeToAngle(ry));
    k->rot[2] = static_cast<uint16_t>(zuDegreeToAngle(rz));
    k->life = life;
    k->wait = -1;
    k->renew = renew ? 1 : 0;
    // The effect must exist before keeperMain runs, because a keeper that finds no live effect
    // takes it as ended. The immediate run also places it in this frame.
    keeperSpawn(k);
    obj->stateProc = keeperMain;
    keeperMain(obj);
}

}  // namespace

// A mirrored pair, stopped after 90 frames and not renewed.
void gmBossFinalCockpitSmoke(GM_BOSS_FINAL_BODY_WORK* b) {
    keeper(b, true, 3, ZUS_VECTOR{32.0f, 40.0f, 16.0f}, -45.0f, -45.0f, 0.0f, 90, false);
    keeper(b, true, 3, ZUS_VECTOR{-32.0f, 40.0f, 16.0f}, -45.0f, 45.0f, 0.0f, 90, false);
}

// The three keepers draw their lives and pauses separately, so the sparks fall out of step with
// one another.
void gmBossFinalCockpitSparks(GM_BOSS_FINAL_BODY_WORK* b) {
    keeper(b, true, 2, ZUS_VECTOR{0.0f, 30.0f, -28.0f}, 0.0f, 0.0f, 0.0f, sparkLife(), true);
    keeper(b, true, 2, ZUS_VECTOR{-16.0f, 30.0f, 40.0f}, 0.0f, 180.0f, 0.0f, sparkLife(), true);
    keeper(b, true, 2, ZUS_VECTOR{16.0f, 46.0f, 28.0f}, 0.0f, 180.0f, 0.0f, sparkLife(), true);
}

void gmBossFinalFlameBursts(GM_BOSS_FINAL_BODY_WORK* b) {
    keeper(b, false, 95, ZUS_VECTOR{32.0f, 48.0f, 0.0f}, -20.0f, 0.0f, 0.0f, 6, false);
    keeper(b, false, 95, ZUS_VECTOR{-32.0f, 48.0f, 0.0f}, -20.0f, 0.0f, 0.0f, 6, false);
}

// ---- row effects of the body ----

namespace {

// A row effect that waits, follows, or keeps a box of its own.
struct RowFx {
    // Must stay first for the cast in rowOf.
    GM_EFF_OBJ eff;
    GM_OBJ_WORK* body;
    // Counts down as the dust's delay, but counts up as the age of the crash box.
    int32_t timer;
    // Used by the steam alone, as a latch so that the stop is issued once.
    int32_t phase;
    int32_t foot;
};
RowFx* rowOf(GM_OBJ_WORK* obj) { return reinterpret_cast<RowFx*>(obj); }

void steamMain(GM_OBJ_WORK* obj) {
    RowFx* r = rowOf(obj);
    GM_BOSS_FINAL_BODY_WORK* b = gmBossFinalBodyLink(r->body);
    if (b == nullptr || !(b->bodyFlag & GM_BOSS_FINAL_FX7)) {
        if (r->phase == 0)
            objEffectStop(obj);
        r->phase = 1;
    }
    // The steam keeps following the cockpit after it has been stopped, while it fades out its
    // motion.
    if (b != nullptr) {
        const GM_BOSS_FINAL_POS p = gmBossFinalNodePos(b, GM_BOSS_FINAL_ITEM_COCKPIT);
        obj->pos = GM_OBJ_VEC{p.x, p.y, p.z + 80 * kPx};
    }
    dieAtEnd(obj);
}

void delayedDustMain(GM_OBJ_WORK* obj) {
    RowFx* r = rowOf(obj);
    // The state procedure in gmBossFinalDelayedFootDust hands over with the timer at 1 or less, so
    // this lets the first call through.
    if (r->timer > 0 && --r->timer > 0)
        return;
    if (GM_BOSS_FINAL_BODY_WORK* b = gmBossFinalBodyLink(r->body)) {
        // The foot is read when the dust appears, not when it was ordered, so it lands where the
        // foot is by then.
        const GM_BOSS_FINAL_POS p = gmBossFinalNodePos(
            b, r->foot == 0 ? GM_BOSS_FINAL_ITEM_FOOT_A : GM_BOSS_FINAL_ITEM_FOOT_B);
        obj->pos = GM_OBJ_VEC{p.x, b->baseY, p.z + 16 * kPx};
    }
    obj->dispFlags &= ~GM_DISP_HIDDEN;
    // Changing the state procedure makes the placing and showing happen once.
    obj->stateProc = dieAtEnd;
}

void boxOff(GM_OBJ_WORK* obj) {
    GM_HIT_RECT* rc = &reinterpret_cast<GM_EFF_OBJ*>(obj)->rectAtk;
    rc->flags = (rc->flags | GM_RECT_DISABLED) & ~GM_RECT_ACTIVE;
}

// The box starts at the body's position. On step 26 it jumps to the second hand's x on the base
// height, and on step 41 it is switched off.
void crashBoxMain(GM_OBJ_WORK* obj) {
    RowFx* r = rowOf(obj);
    ++r->timer;
    if (r->timer == 26) {
        if (GM_BOSS_FINAL_BODY_WORK* b = gmBossFinalBodyLink(r->body)) {
            const GM_BOSS_FINAL_POS p = gmBossFinalNodePos(b, GM_BOSS_FINAL_ITEM_HAND1);
            obj->pos = GM_OBJ_VEC{p.x, b->baseY, b->com.obj.pos.z + 64 * kPx};
        }
    }
    if (r->timer == 26 + 15)
        boxOff(obj);
    dieAtEnd(obj);
}

}  // namespace

void gmBossFinalSteam(GM_BOSS_FINAL_BODY_WORK* b) {
    GM_OBJ_WORK* obj = gmBossFinalEffCreate(7, nullptr, sizeof(RowFx));
    if (obj == nullptr)
        return;
    rowOf(obj)->body = &b->com.obj;
    obj->stateProc = steamMain;
    // This first step already tests GM_BOSS_FINAL_FX7, so the bit has to be set before the steam
    // is made, or it is stopped at once.
    steamMain(obj);
}

void gmBossFinalDelayedFootDust(GM_BOSS_FINAL_BODY_WORK* b, int32_t foot, int32_t delay) {
    GM_OBJ_WORK* obj = gmBossFinalEffCreate(9, nullptr, sizeof(RowFx));
    if (obj == nullptr)
        return;
    RowFx* r = rowOf(obj);
    r->body = &b->com.obj;
    r->timer = delay;
    r->foot = foot;
    // Hidden and held through the delay. The hold comes off in the state procedure below and the
    // hiding in delayedDustMain.
    obj->dispFlags |= GM_DISP_HIDDEN | GM_DISP_HOLD;
    obj->stateProc = [](GM_OBJ_WORK* o) {
        RowFx* rr = rowOf(o);
        // A delay of 3 returns twice and shows the dust on the third step; 0 and 1 both show it on
        // the first.
        if (rr->timer > 1) {
            --rr->timer;
            return;
        }
        o->dispFlags &= ~GM_DISP_HOLD;
        delayedDustMain(o);
    };
}

void gmBossFinalCrashBox(GM_BOSS_FINAL_BODY_WORK* b) {
    GM_OBJ_WORK* obj = gmBossFinalEffCreate(29, nullptr, sizeof(RowFx));
    if (obj == nullptr)
        return;
    RowFx* r = rowOf(obj);
    r->body = &b->com.obj;
    obj->dispFlags |= 0x1020;
    obj->pos = b->com.obj.pos;
    obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    const uint16_t atk[2] = {0, 0x6};
    const uint16_t immune[2] = {0xFFFB, 0xFFFB};
    gmEffInitHitRectPair(obj, atk, immune);
    GM_HIT_RECT* rc = &reinterpret_cast<GM_EFF_OBJ*>(obj)->rectAtk;
    objHitRectSet3DActive(rc, -64, -64, -16, 64, 32, 16);
    rc->offset = GM_OBJ_VEC{};
    obj->viewMargin = 64;
    obj->stateProc = crashBoxMain;
}

// ---- reticles ----

namespace {

// One reticle: its row and ring, the point it marks, its scale and blink.
struct Reticle {
    // Must stay first for the cast in reticleOf.
    GM_EFF_OBJ eff;
    GM_OBJ_WORK* body;
    GM_OBJ_WORK* ring;
    int32_t kind;  // 0 aiming, 1 locked, 2 end flash
    int32_t frames;
    // Drives the blink rate as well as the size.
    float scale;
    int32_t sweep;  // the last attack's sweeping reticle
    int32_t dir;
    float left, right, target;  // pixels
    float y;
};
Reticle* reticleOf(GM_OBJ_WORK* obj) { return reinterpret_cast<Reticle*>(obj); }

// 4096 is a scale of 1, so 0.5 is stored as 2048.
void setScale(GM_OBJ_WORK* obj, float s) {
    const FX32 v = zuFloatToInt(s * 4096.0f);
    obj->scale = GM_OBJ_VEC{v, v, v};
}

// The ring has no state of its own: it copies position and scale from the reticle, its parent, and
// shows in the gaps of its blink.
void ringMain(GM_OBJ_WORK* ring) {
    GM_OBJ_WORK* owner = ring->parent;
    if (owner == nullptr)
        return;
    ring->pos = owner->pos;
    ring->scale = owner->scale;
    // The ring shows while the reticle blinks off.
    if (owner->dispFlags & GM_DISP_HIDDEN)
        ring->dispFlags &= ~GM_DISP_HIDDEN;
    else
        ring->dispFlags |= GM_DISP_HIDDEN;
    dieAtEnd(ring);
}

// Declared ahead because becomeNext creates reticles, while reticle installs reticleMain, which
// calls becomeNext.
GM_OBJ_WORK* reticle(int32_t row, int32_t ringRow, GM_BOSS_FINAL_BODY_WORK* b, int32_t kind);

// The bigger the reticle, the faster it blinks: at scale 0.5 it shows 20 frames out of 40, at
// scale 1 it shows 10 out of 20.
void blink(Reticle* r) {
    GM_OBJ_WORK* obj = &r->eff.obj;
    // A scale of zero or less is read as 1, which keeps the divisions below defined.
    const float s = r->scale > 0.0f ? r->scale : 1.0f;
    const int32_t period = zuFloatToInt(20.0f / s);
    const int32_t shown = zuFloatToInt(10.0f / s);
    if (period > 0 && (r->frames % period) >= shown)
        obj->dispFlags |= GM_DISP_HIDDEN;
    else
        obj->dispFlags &= ~GM_DISP_HIDDEN;
}

void reticleMain(GM_OBJ_WORK* obj);

// Hands over to a new object of the next kind and ends this one. The sweep's limits and direction
// are not carried over, because only an aiming reticle moves. Without a body there is no
// successor, but the old pair still ends.
void becomeNext(Reticle* r, int32_t kind) {
    GM_BOSS_FINAL_BODY_WORK* b = gmBossFinalBodyLink(r->body);
    GM_OBJ_WORK* obj = &r->eff.obj;
    if (b != nullptr) {
        GM_OBJ_WORK* next = kind == 1 ? reticle(30, 33, b, 1) : reticle(31, 34, b, 2);
        if (next != nullptr) {
            Reticle* n = reticleOf(next);
            next->pos = obj->pos;
            n->sweep = r->sweep;
            n->target = r->target;
            n->y = r->y;
            // A locked reticle starts at 0.8 whatever the aiming size was, while the end flash
            // keeps the size it replaces.
            n->scale = kind == 1 ? 0.8f : r->scale;
            setScale(next, n->scale);
        }
    }
    // The ring is a separate object and would otherwise wait for the end of its own motion.
    if (gmBossFinalIsLive(r->ring))
        r->ring->objFlags |= GM_OBJ_DEAD;
    obj->objFlags |= GM_OBJ_DEAD;
}

void reticleMain(GM_OBJ_WORK* obj) {
    Reticle* r = reticleOf(obj);
    GM_BOSS_FINAL_BODY_WORK* b = gmBossFinalBodyLink(r->body);
    ++r->frames;
    if (r->kind == 2) {
        dieAtEnd(obj);
        return;
    }
    if (b == nullptr || !(b->bodyFlag & GM_BOSS_FINAL_RETICLE)) {
        // A cleared flag ends a locked reticle or one aiming at the player. A sweeping one still
        // finishes its path to the target first.
        if (r->kind == 1 || r->sweep == 0) {
            becomeNext(r, 2);
            return;
        }
    }
    if (r->kind == 0) {
        if (r->sweep) {
            // frames has already been raised, so the first step has 240 left and the last has 1.
            const int32_t left = 240 - r->frames + 1;
            const float p = gmBossFinalSweepProgress(left);
            obj->pos.x =
                zuFloatToInt(gmBossFinalSweepX(r->left, r->right, r->target, p, r->dir) * kPx);
            obj->pos.y = zuFloatToInt(r->y * kPx);
            if (const GM_OBJ_WORK* pl = gmBossFinalPlayer())
                obj->pos.z = pl->pos.z + 32 * kPx;
            if (r->frames >= 240) {
                // With one frame still left the eased path need not have arrived, so the last step
                // sets the target exactly.
                obj->pos.x = zuFloatToInt(r->target * kPx);
                becomeNext(r, 1);
                return;
            }
        } else {
            if (b != nullptr) {
                // Follows entry 10 of the player's trail rather than the present position.
                const GM_OBJ_VEC t = gmBossFinalTrailAt(&b->playerTrail, 10);
                obj->pos = GM_OBJ_VEC{t.x, t.y, t.z + 32 * kPx};
            }
            // Grows from half to full size over 120 frames; at frame 60 the scale is 0.75.
            r->scale = 0.5f + 0.5f * static_cast<float>(r->frames > 120 ? 120 : r->frames) / 120.0f;
            setScale(obj, r->scale);
            if (r->frames >= 120) {
                becomeNext(r, 1);
                return;
            }
        }
    } else if (!r->sweep) {
        // From 0.8 this takes about 140 frames to reach the cap of 1.5, with the blink quickening
        // on the way. A locked sweep keeps its size.
        r->scale += 0.005f;
        if (r->scale > 1.5f)
            r->scale = 1.5f;
        setScale(obj, r->scale);
    }
    blink(r);
}

// Builds the reticle and its ring. The ring is optional: if it cannot be made, the reticle works
// alone.
GM_OBJ_WORK* reticle(int32_t row, int32_t ringRow, GM_BOSS_FINAL_BODY_WORK* b, int32_t kind) {
    GM_OBJ_WORK* obj = gmBossFinalEffCreate(row, nullptr, sizeof(Reticle));
    if (obj == nullptr)
        return nullptr;
    Reticle* r = reticleOf(obj);
    r->body = &b->com.obj;
    r->kind = kind;
    r->scale = 1.0f;
    obj->stateProc = reticleMain;
    if (GM_OBJ_WORK* ring = gmBossFinalEffCreate(ringRow, obj, 0)) {
        ring->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
        ring->stateProc = ringMain;
        r->ring = ring;
    }
    return obj;
}

}  // namespace

void gmBossFinalStompReticle(GM_BOSS_FINAL_BODY_WORK* b) {
    GM_OBJ_WORK* obj = reticle(32, 35, b, 0);
    if (obj == nullptr)
        return;
    Reticle* r = reticleOf(obj);
    // Matches the size that reticleMain starts growing from, so the first frame does not show it
    // at full scale.
    r->scale = 0.5f;
    setScale(obj, 0.5f);
    if (const GM_OBJ_WORK* p = gmBossFinalPlayer())
        obj->pos = GM_OBJ_VEC{p->pos.x, p->pos.y, p->pos.z + 32 * kPx};
}

void gmBossFinalSweepReticle(GM_BOSS_FINAL_BODY_WORK* b, FX32 dropX) {
    GM_OBJ_WORK* obj = reticle(32, 35, b, 0);
    if (obj == nullptr)
        return;
    Reticle* r = reticleOf(obj);
    const GM_MAP_COLL_INFO& l = gmMainWork.mapColl;
    // The sweep covers 512 pixels about the middle of the map's collision area.
    const float centre = static_cast<float>(l.left + (l.right - l.left) / 2);
    r->sweep = 1;
    r->left = centre - 256.0f;
    r->right = centre + 256.0f;
    float t = static_cast<float>(dropX) / kPx;
    // Keeps the target inside the sweep: with the centre at 1000 the limits are 744 and 1256, so a
    // drop at 1300 ends at 1256.
    t = t < r->left ? r->left : (t > r->right ? r->right : t);
    r->target = t;
    r->y = static_cast<float>(b->baseY / kPx - 32);
    r->dir = static_cast<int32_t>(gmEneRandom() & 1);
    // Places the reticle at once and uses up the first of its 240 frames.
    reticleMain(obj);
}

// ---- the alarm overlay ----

namespace {

struct Alarm {
    GM_OBJ_FADE_WORK fade;
    GM_OBJ_WORK* spawner;
    int32_t phase;  // 0 in, 1 held, 2 out, 3 held
    int32_t phaseLeft;
    // Held through a pulse, while soundLevel follows a change at once.
    int32_t level;  // taken at each pulse's start
    int32_t soundLeft;
    int32_t soundLevel;
};

// The first row is the slow pulse, 350 frames in all; the second, for alarm level 1, takes 160.
constexpr int32_t kPulse[2][4] = {{40, 90, 40, 180}, {30, 50, 30, 50}};
// The overlay's draw layer: one that holds nothing else. Its callback runs
// the whole layer under the 2D camera; on the scene's layer (0) that drew
// every model there again in screen space, over the whole view.
constexpr int32_t kAlarmLayer = 17;

// Only phases 0 and 2 start a colour fade; 1 and 3 just time the hold between them.
void alarmPhase(Alarm* a) {
    GM_OBJ_WORK* obj = &a->fade.obj;
    const int32_t len = kPulse[a->level][a->phase];
    if (a->phase == 0)
        objSetColorFade(obj, 255, 0, 0, 0, 204, 0, 0, 63, static_cast<float>(len), 0);
    else if (a->phase == 2)
        objSetColorFade(obj, 255, 0, 0, 0, 255, 0, 0, 0, static_cast<float>(len), 1);
    a->phaseLeft = len;
}

// Folds levels other than 1 to 0, so the result is a valid row of kPulse. If the spawner is gone,
// the last level stands.
int32_t spawnerLevel(Alarm* a) {
    if (!gmBossFinalIsLive(a->spawner))
        return a->level;
    const int32_t l = reinterpret_cast<GM_BOSS_FINAL_SPAWNER_WORK*>(a->spawner)->alarmLevel;
    return l == 1 ? 1 : 0;
}

void alarmMain(GM_OBJ_WORK* obj) {
    Alarm* a = reinterpret_cast<Alarm*>(obj);
    if (!gmBossFinalIsLive(a->spawner) ||
        !(reinterpret_cast<GM_BOSS_FINAL_SPAWNER_WORK*>(a->spawner)->spawnFlag &
          GM_BOSS_FINAL_SPAWN_ALARM)) {
        obj->objFlags |= GM_OBJ_DEAD;
        return;
    }
    const int32_t level = spawnerLevel(a);
    // A change of level clears the wait, so the cue sounds in this same frame at the new pace.
    if (level != a->soundLevel) {
        a->soundLevel = level;
        a->soundLeft = 0;
    }
    if (a->soundLeft > 0) {
        --a->soundLeft;
    } else {
        gmBossFinalCue("FinalBoss10");
        // The cue is followed by 60 or 120 quiet frames, so it repeats after 61 or 121.
        a->soundLeft = a->soundLevel == 1 ? 60 : 120;
    }
    if (--a->phaseLeft > 0)
        return;
    a->phase = (a->phase + 1) % 4;
    // The new level is taken up only here, so a pulse never changes its lengths halfway.
    if (a->phase == 0)
        a->level = level;
    alarmPhase(a);
}

}  // namespace

int32_t gmBossFinalAlarmPulse(int32_t level, int32_t phase) {
    // The phase wraps at 4, so 5 reads the same entry as 1.
    return kPulse[level == 1 ? 1 : 0][phase & 3];
}

void gmBossFinalAlarmStart(GM_BOSS_FINAL_SPAWNER_WORK* s) {
    if (s->spawnFlag & GM_BOSS_FINAL_SPAWN_ALARM)
        return;
    GM_OBJ_WORK* obj = gmCreateFadeObject(sizeof(Alarm), kAlarmLayer);
    if (obj == nullptr)
        return;
    // Set only once the object exists, so a failed creation can be tried again. The same bit keeps
    // alarmMain running, and clearing it ends the overlay.
    s->spawnFlag |= GM_BOSS_FINAL_SPAWN_ALARM;
    Alarm* a = reinterpret_cast<Alarm*>(obj);
    obj->parent = &s->com.obj;
    // The overlay is not removed together with its parent; alarmMain checks the spawner and ends
    // it.
    obj->objFlags |= GM_OBJ_OUTLIVE_PARENT;
    a->spawner = &s->com.obj;
    a->level = a->soundLevel = s->alarmLevel == 1 ? 1 : 0;
    a->phase = 0;
    a->soundLeft = 0;
    // Sets the first phase's length before alarmMain starts counting it down.
    alarmPhase(a);
    obj->stateProc = alarmMain;
}
