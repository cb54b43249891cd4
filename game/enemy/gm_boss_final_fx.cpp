// The final boss's effects: the registration of its effect table's files,
// effect objects from the table, the followers that stand on a captured node
// and stop when an owner's flag clears, and the spawners of the body's and
// the hands' effects.
#include "game/enemy/gm_boss_final_fx.h"

#include <cmath>

#include "game/enemy/gm_boss_final_data.h"
#include "game/enemy/gm_boss_final_link.h"
#include "game/enemy/gm_ene_kind.h"
#include "game/include/gm_eff_obj.h"
#include "game/include/gm_obj_effect.h"
#include "game/include/gm_res_slot.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/zu/zu_math.h"

namespace {

// Creates the boss's effects from table rows and keeps them on the owner, on one of its captured
// nodes, or at a fixed point. Apart from the hand's falling effect, the spawners go through
// gmBossFinalEffCreate; those that need state lay a Follower or TimedBox over the object's work
// and install a state procedure. That procedure re-places the effect where it has to move and
// stops it when its owner goes or its flag bit clears. Stopping only asks for an end: the object
// is marked dead later, once its motion-end flag shows. gmBossFinalEffBuild separately registers
// the textures and models into the slots the rows name.
constexpr FX32 kPx = GM_BOSS_FINAL_PX;

// Null stands both for an archive that is not loaded and for one that fails the size check, so
// callers need a single test.
void* bossArchive() {
    void* archive = gmStageFiles.bossArchive;
    if (archive == nullptr || !objResCheckArchive(archive, gmStageFiles.bossArchiveSize))
        return nullptr;
    return archive;
}

// An effect that follows a captured node of an owner (or the owner itself)
// and stops once a bit of a flag word in the owner clears.
struct Follower {
    // Must stay first: followerOf turns the object pointer into the whole work by a plain cast.
    GM_EFF_OBJ eff;
    GM_OBJ_WORK* owner;
    GM_SNM_CAPTURE* capture;  // in the owner's work, or null
    int32_t item;
    ZUS_VECTOR offset;   // in the node's frame, pixels
    FX32 addZ;           // added after the placement
    // Points into the owner's memory, so the owner's liveness has to be tested before it is read.
    uint32_t* flagWord;  // in the owner's work, or null
    uint32_t flagBit;
    // Latch that lets objEffectStop run once, however many frames the stop condition holds.
    int32_t stopped;
    // Negative values never count down, which leaves -1 free as a marker for jetMain.
    int32_t timer;  // a count-down of the follower's own (0 none)
    // Held by the follower: whoever spawns it may fill this in, and followerRelease stops and
    // gives it back.
    GS_SE_PLAYER* se;
};
Follower* followerOf(GM_OBJ_WORK* obj) { return reinterpret_cast<Follower*>(obj); }

void followerStop(Follower* f) {
    if (f->stopped)
        return;
    f->stopped = 1;
    objEffectStop(&f->eff.obj);
}

// Runs once a frame. With a capture it places the effect on the node, and without one on the
// owner's own position. Once the owner is gone the effect stays where it last was and plays out
// its ending.
void followerMain(GM_OBJ_WORK* obj) {
    Follower* f = followerOf(obj);
    const bool live = gmBossFinalIsLive(f->owner);
    // The order matters: flagWord is read only after the owner has proved live. A null flagWord
    // means that no flag can stop the effect.
    if (!live || (f->flagWord != nullptr && !(*f->flagWord & f->flagBit)))
        followerStop(f);
    if (f->timer > 0 && --f->timer == 0)
        followerStop(f);
    // An item out of range, or a matrix whose last element is still 0, has no usable placement, so
    // the effect keeps its previous position for this frame.
    if (live && f->capture != nullptr && f->item >= 0 && f->item < f->capture->count &&
        f->capture->items != nullptr && f->capture->items[f->item].mtx[15] != 0.0f) {
        ZUS_MATRIX ofs;
        zuMakeTranslateMatrix(&ofs, f->offset.x, f->offset.y, f->offset.z);
        gmBossSetEffectToNode(obj, f->capture, f->item, &ofs);
        obj->pos.z += f->addZ;
    } else if (live && f->capture == nullptr) {
        // The position is assigned afresh before addZ goes on, so the offset does not pile up from
        // frame to frame.
        obj->pos = f->owner->pos;
        obj->pos.z += f->addZ;
    }
    if (obj->dispFlags & GM_DISP_MOTION_END)
        obj->objFlags |= GM_OBJ_DEAD;
}

// The follower lives inside the task's work, so the sound is stopped and released before
// objRelease takes the object down.
void followerRelease(GS_TASK_HEADER* header) {
    auto* f = static_cast<Follower*>(gsTaskGetWork(header));
    if (f->se != nullptr) {
        gsSoundStopSe(f->se, 30);
        gsSoundReleaseSe(f->se);
        f->se = nullptr;
    }
    objRelease(header);
}

// Fills the placement fields, then leaves the flag, timer and sound for the caller to add. Those
// are taken to start at zero, which means no flag, no count-down and no sound.
Follower* follower(int32_t row, GM_OBJ_WORK* owner, GM_SNM_CAPTURE* capture, int32_t item,
                   ZUS_VECTOR offset, int32_t addZpx) {
    GM_OBJ_WORK* obj = gmBossFinalEffCreate(row, owner, sizeof(Follower));
    if (obj == nullptr)
        return nullptr;
    Follower* f = followerOf(obj);
    // followerMain does the placing, so the engine's own following of the parent is switched off.
    obj->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
    f->owner = owner;
    f->capture = capture;
    f->item = item;
    f->offset = offset;
    f->addZ = addZpx * kPx;
    obj->stateProc = followerMain;
    gsTaskSetRelease(followerRelease, obj->taskHeader);
    // Run once here so that the effect already stands on its node in the frame it is made.
    followerMain(obj);
    return f;
}

GM_BOSS_FINAL_HAND_WORK* handOf(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_BOSS_FINAL_HAND_WORK*>(obj);
}
// With flagBit 0 the flag word stays null, and the effect lasts until its motion ends or the hand
// is gone.
Follower* onHand(int32_t row, GM_OBJ_WORK* hand, ZUS_VECTOR offset, int32_t addZpx,
                 uint32_t flagBit) {
    GM_BOSS_FINAL_HAND_WORK* h = handOf(hand);
    Follower* f = follower(row, hand, &h->capture.capture, h->nodeItem, offset, addZpx);
    if (f != nullptr && flagBit != 0) {
        f->flagWord = &h->handFlag;
        f->flagBit = flagBit;
    }
    return f;
}

void dieAtEnd(GM_OBJ_WORK* obj) {
    if (obj->dispFlags & GM_DISP_MOTION_END)
        obj->objFlags |= GM_OBJ_DEAD;
}

// A parentless effect that stays where it is put and dies with its motion; a failed creation is
// simply skipped by the callers here.
GM_OBJ_WORK* atPoint(int32_t row, FX32 x, FX32 y, FX32 z) {
    GM_OBJ_WORK* obj = gmBossFinalEffCreate(row, nullptr, 0);
    if (obj == nullptr)
        return nullptr;
    obj->pos = GM_OBJ_VEC{x, y, z};
    if (obj->stateProc == nullptr)
        obj->stateProc = dieAtEnd;
    return obj;
}

}  // namespace

void gmBossFinalEffBuild() {
    void* archive = bossArchive();
    if (archive == nullptr)
        return;
    for (const GM_BOSS_FINAL_EFF_FILES& f : gmBossFinalEffFiles) {
        if (objResSlotAt(f.texListSlot) == nullptr)
            continue;  // a missing slot leaves its row empty
        // The model is optional: without its texture slot the row's textures are still registered,
        // with zeros in the model arguments.
        const bool model = f.hasModel && objResSlotAt(f.modelTexSlot) != nullptr;
        gmEffRegisterBossFileSet(archive, f.texMember, f.texSlot, f.texListSlot,
                                 model ? f.modelMember : 0, model ? f.modelSlot : 0,
                                 model ? f.modelTexSlot : 0);
    }
}

// Shared constructor for rows 0 to 35; any other row gives null. Callers with a larger work pass
// its size and usually replace the state procedure afterwards.
GM_OBJ_WORK* gmBossFinalEffCreate(int32_t row, GM_OBJ_WORK* parent, uint32_t workSize) {
    if (row < 0 || row >= GM_BOSS_FINAL_EFF_ROWS)
        return nullptr;
    const GM_BOSS_FINAL_EFF_FILES& f = gmBossFinalEffFiles[row];
    const uint32_t size = workSize > sizeof(GM_EFF_OBJ) ? workSize : sizeof(GM_EFF_OBJ);
    // Both tables must agree that the row has a model; otherwise -1 goes in for its two slots.
    const bool model = f.hasModel && gmBossFinalEffRows[row].modelMember != -1;
    // A row whose data slot is not in the table gets no data (it would
    // otherwise be read from the archive into no slot).
    void* archive = objResSlotAt(f.dataSlot) != nullptr ? bossArchive() : nullptr;
    GM_OBJ_WORK* obj =
        gmEffBuildFromRow(size, parent, &gmBossFinalEffRows[row], archive, f.dataSlot, f.texSlot,
                          f.texListSlot, model ? f.modelSlot : -1, model ? f.modelTexSlot : -1);
    // Without a state procedure nothing would mark the effect dead at the end of its motion, so a
    // default is filled in.
    if (obj != nullptr && obj->stateProc == nullptr)
        obj->stateProc = dieAtEnd;
    return obj;
}

void gmBossFinalHandJet(GM_OBJ_WORK* hand) {
    onHand(26, hand, ZUS_VECTOR{-7.0f, 0.0f, 0.0f}, 16, 0);
}

// The two flames sit at opposite ends of the hand and watch different bits of handFlag, so one can
// be put out without the other.
void gmBossFinalHandFlame(GM_OBJ_WORK* hand, int turned) {
    Follower* f = onHand(25, hand, ZUS_VECTOR{turned ? 4.0f : -6.0f, 0.0f, 0.0f}, 8,
                         turned ? GM_BOSS_FINAL_HAND_FLAME_BACK : GM_BOSS_FINAL_HAND_FLAME);
    if (f != nullptr && turned)
        gmEffAddRotation(&f->eff.obj, 0, static_cast<uint16_t>(0x8000), 0);
}

void gmBossFinalHandFallJet(GM_OBJ_WORK* hand) {
    Follower* f = onHand(23, hand, ZUS_VECTOR{-7.0f, 0.0f, 0.0f}, 64, GM_BOSS_FINAL_HAND_FALL_JET);
    if (f == nullptr)
        return;
    // The sound is optional: if none can be allocated, the jet still shows.
    f->se = gsSoundAllocSe();
    if (f->se != nullptr)
        gsSoundPlaySe(f->se, "FinalBoss11");
}

void gmBossFinalHandFallEffect(GM_OBJ_WORK* hand) {
    GM_OBJ_WORK* fx = gmEffCreateBossEffect(3, hand);
    if (fx == nullptr)
        return;
    auto* f = reinterpret_cast<GM_BOSS_FINAL_HAND_WORK*>(hand);
    (void)f;
    // There is no Follower in this work, so the hand is reached through the parent link, and a
    // lost parent counts as a cleared flag.
    fx->stateProc = [](GM_OBJ_WORK* o) {
        GM_OBJ_WORK* h = o->parent;
        if (h == nullptr || !(handOf(h)->handFlag & GM_BOSS_FINAL_HAND_FALL_FX))
            objEffectStop(o);
        dieAtEnd(o);
    };
}

// Takes x from the hand but y from the floor, so the impact lies on the ground whatever height the
// hand has reached.
void gmBossFinalHandImpact(GM_OBJ_WORK* hand, FX32 baseY) {
    atPoint(27, hand->pos.x, baseY, hand->pos.z + 64 * kPx);
}

void gmBossFinalDockFlash(GM_BOSS_FINAL_BODY_WORK* body, int32_t handIndex) {
    const int32_t k = handIndex == 0 ? GM_BOSS_FINAL_ITEM_HAND0 : GM_BOSS_FINAL_ITEM_HAND1;
    follower(24, &body->com.obj, gmBossFinalCapture(body), gmBossFinalItem(body, k),
             ZUS_VECTOR{handIndex == 0 ? 2.0f : -2.0f, 0.0f, 0.0f}, 16);
}

// Starts from the unit quaternion and multiplies in two small turns, so the result is never more
// than about 6 degrees from no rotation.
void gmBossFinalRandomSpin(ZUS_QUATERNION* out) {
    zuMakeUnitQuaternion(out);
    for (int i = 0; i < 2; ++i) {
        const float u = static_cast<float>(gmBossFinalRandom12()) / 4096.0f;
        const float v = static_cast<float>(gmBossFinalRandom12()) / 4096.0f;
        // Picks the axis evenly over the sphere: a uniform height z, then a uniform angle round
        // it. For u = 0.75, z is 0.5 and the circle's radius r is about 0.866.
        const float z = 2.0f * u - 1.0f;
        // Rounding could push 1 - z * z just below zero, hence the floor before the root.
        const float r = std::sqrt(1.0f - z * z > 0.0f ? 1.0f - z * z : 0.0f);
        const auto az = static_cast<uint16_t>(zuDegreeToAngle(360.0f * v));
        ZUS_QUATERNION q, next;
        // 546 of 65536 units is 3 degrees.
        zuMakeAxisRotateQuaternion(&q, r * zuCos(az), r * zuSin(az), z, 546);
        zuMultiplyQuaternion(&next, out, &q);
        *out = next;
    }
}

// ---- the body's effects ----

namespace {

struct JetDesc {
    int32_t row, item;
};
// Row and node item of the eight jets. Entry 0 is special: gmBossFinalJetsOn makes it the one that
// looks after the sound.
constexpr JetDesc kJets[8] = {{0, 0}, {4, 0}, {1, 3}, {2, 1}, {5, 3}, {1, 4}, {2, 2}, {5, 4}};

// Restarts the jet sound whenever its status is not 2, then behaves as an ordinary follower. The
// sound handle belongs to the body, so followerRelease does not touch it.
void jetMain(GM_OBJ_WORK* obj) {
    Follower* f = followerOf(obj);
    if (gmBossFinalIsLive(f->owner) && f->timer == -1) {
        auto* b = reinterpret_cast<GM_BOSS_FINAL_BODY_WORK*>(f->owner);
        if (b->seAlloc != nullptr && gsSoundSeStatus(b->seAlloc) != 2)
            gsSoundPlaySe(b->seAlloc, "FinalBoss11");
    }
    followerMain(obj);
}

}  // namespace

void gmBossFinalJetsOn(GM_BOSS_FINAL_BODY_WORK* body) {
    for (int i = 0; i < 8; ++i) {
        const JetDesc& j = kJets[i];
        Follower* f = follower(j.row, &body->com.obj, gmBossFinalCapture(body),
                               gmBossFinalItem(body, j.item), ZUS_VECTOR{}, j.item == 0 ? 80 : 64);
        if (f == nullptr)
            continue;
        // This function does not set the bit itself. It has to be set in bodyFlag by the jets'
        // next step, or followerMain stops them.
        f->flagWord = &body->bodyFlag;
        f->flagBit = GM_BOSS_FINAL_JETS_ON;
        if (i == 0) {
            f->timer = -1;  // marks the jet that keeps the sound going
            f->eff.obj.stateProc = jetMain;
        }
    }
}

// Only spawns the two closing effects at the cockpit; the jets themselves go out when
// GM_BOSS_FINAL_JETS_ON is cleared.
void gmBossFinalJetsOff(GM_BOSS_FINAL_BODY_WORK* body) {
    const GM_BOSS_FINAL_POS p = gmBossFinalNodePos(body, GM_BOSS_FINAL_ITEM_COCKPIT);
    atPoint(3, p.x, p.y, p.z + 80 * kPx);
    atPoint(6, p.x, p.y, p.z + 80 * kPx);
}

void gmBossFinalFootDust(GM_BOSS_FINAL_BODY_WORK* body, int32_t row, int32_t foot) {
    const GM_BOSS_FINAL_POS p =
        gmBossFinalNodePos(body, foot == 0 ? GM_BOSS_FINAL_ITEM_FOOT_A : GM_BOSS_FINAL_ITEM_FOOT_B);
    atPoint(row, p.x, body->baseY, p.z + 16 * kPx);
}

void gmBossFinalCrashDust(GM_BOSS_FINAL_BODY_WORK* body) {
    const GM_OBJ_WORK* obj = &body->com.obj;
    atPoint(10, obj->pos.x, body->baseY, obj->pos.z + 64 * kPx);
}

namespace {

struct TimedBox {
    // First for the same reason as Follower's eff: followerMain and followerRelease are run on
    // this work too.
    Follower f;
    int32_t boxOn;   // frames until the box turns on (0: on)
    int32_t boxOff;  // frames until it turns off (0: stays)
    int32_t cueAt;   // frames until a cue (0 none)
};
TimedBox* timedOf(GM_OBJ_WORK* obj) { return reinterpret_cast<TimedBox*>(obj); }

// Keeps the two bits opposite, so the box is never marked both active and disabled.
void boxFlags(GM_OBJ_WORK* obj, bool on) {
    GM_HIT_RECT* r = &reinterpret_cast<GM_EFF_OBJ*>(obj)->rectAtk;
    if (on)
        r->flags = (r->flags | GM_RECT_ACTIVE) & ~GM_RECT_DISABLED;
    else
        r->flags = (r->flags | GM_RECT_DISABLED) & ~GM_RECT_ACTIVE;
}

// The three count-downs are independent and fire on the step from 1 to 0; one that is 0 stays
// idle.
void timedMain(GM_OBJ_WORK* obj) {
    TimedBox* t = timedOf(obj);
    if (t->boxOn > 0 && --t->boxOn == 0)
        boxFlags(obj, true);
    if (t->boxOff > 0 && --t->boxOff == 0)
        boxFlags(obj, false);
    if (t->cueAt > 0 && --t->cueAt == 0)
        gmBossFinalCue("FinalBoss04");
    followerMain(obj);
}

// Leaves the box active at once, so a caller that wants a late start has to switch it off
// afterwards.
void attackBox(GM_OBJ_WORK* obj, int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t margin) {
    obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    const uint16_t atk[2] = {0, 0x6};
    const uint16_t immune[2] = {0xFFFB, 0xFFFB};
    gmEffInitHitRectPair(obj, atk, immune);
    GM_HIT_RECT* r = &reinterpret_cast<GM_EFF_OBJ*>(obj)->rectAtk;
    objHitRectSet3DActive(r, x0, y0, -16, x1, y1, 16);
    r->offset = GM_OBJ_VEC{};
    obj->viewMargin = margin;
}

// A negative item means no node, so the effect follows the body's position. Unlike follower, this
// does not run the state procedure, which lets the caller set counters and flag first.
TimedBox* timed(int32_t row, GM_BOSS_FINAL_BODY_WORK* body, int32_t item, int32_t addZ) {
    GM_OBJ_WORK* obj = gmBossFinalEffCreate(row, &body->com.obj, sizeof(TimedBox));
    if (obj == nullptr)
        return nullptr;
    TimedBox* t = timedOf(obj);
    obj->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
    t->f.owner = &body->com.obj;
    t->f.capture = item >= 0 ? gmBossFinalCapture(body) : nullptr;
    t->f.item = item >= 0 ? gmBossFinalItem(body, item) : -1;
    t->f.addZ = addZ * kPx;
    obj->stateProc = timedMain;
    gsTaskSetRelease(followerRelease, obj->taskHeader);
    return t;
}

}  // namespace

void gmBossFinalHandEffect12(GM_BOSS_FINAL_BODY_WORK* body) {
    // The side is chosen once here; a body that turns later keeps the effect on the same node.
    const int32_t item = gmBossFinalFacingLeft(&body->com.obj) ? GM_BOSS_FINAL_ITEM_FX_LEFT
                                                               : GM_BOSS_FINAL_ITEM_FX_RIGHT;
    TimedBox* t = timed(12, body, item, 0);
    if (t == nullptr)
        return;
    GM_OBJ_WORK* obj = &t->f.eff.obj;
    attackBox(obj, -8, 0, 8, 88, 16);
    boxFlags(obj, false);
    // The call of timedMain below already counts as one step: the cue comes on step 50 and the box
    // on step 65, 15 frames after the cue.
    t->boxOn = 65;
    t->cueAt = 50;
    t->f.flagWord = &body->bodyFlag;
    t->f.flagBit = GM_BOSS_FINAL_HAND_FX12;
    timedMain(obj);
}

void gmBossFinalHandEffect13(GM_BOSS_FINAL_BODY_WORK* body) {
    const int32_t item = gmBossFinalFacingLeft(&body->com.obj) ? GM_BOSS_FINAL_ITEM_FX_LEFT
                                                               : GM_BOSS_FINAL_ITEM_FX_RIGHT;
    const GM_BOSS_FINAL_POS p = gmBossFinalNodePos(body, item);
    GM_OBJ_WORK* obj = gmBossFinalEffCreate(13, &body->com.obj, sizeof(Follower));
    if (obj == nullptr)
        return;
    Follower* f = followerOf(obj);
    obj->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
    f->owner = &body->com.obj;
    f->flagWord = &body->bodyFlag;
    f->flagBit = GM_BOSS_FINAL_HAND_FX13;
    // Placed once, at the node's x on the base height. The state procedure below only watches the
    // flag and does not move it.
    obj->pos = GM_OBJ_VEC{p.x, body->baseY, body->com.obj.pos.z};
    obj->stateProc = [](GM_OBJ_WORK* o) {
        Follower* fo = followerOf(o);
        if (!gmBossFinalIsLive(fo->owner) || !(*fo->flagWord & fo->flagBit))
            followerStop(fo);
        dieAtEnd(o);
    };
    gsTaskSetRelease(followerRelease, obj->taskHeader);
}

void gmBossFinalShockWave(GM_BOSS_FINAL_BODY_WORK* body) {
    TimedBox* t = timed(28, body, -1, 64);
    if (t == nullptr)
        return;
    GM_OBJ_WORK* obj = &t->f.eff.obj;
    attackBox(obj, -88, -32, 88, 32, 128);
    // The box hits for a short time only: the eighth step switches it off while the picture plays
    // on.
    t->boxOff = 8;
    t->f.capture = nullptr;
    obj->pos = body->com.obj.pos;
    obj->pos.z += 64 * kPx;
    t->f.owner = nullptr;  // it stays where it was made
    // Replaces timedMain because followerMain needs an owner; only the box timer and the end check
    // are still wanted.
    obj->stateProc = [](GM_OBJ_WORK* o) {
        TimedBox* tb = timedOf(o);
        if (tb->boxOff > 0 && --tb->boxOff == 0)
            boxFlags(o, false);
        dieAtEnd(o);
    };
}
