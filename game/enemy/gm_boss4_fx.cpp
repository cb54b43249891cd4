// The zone-4 boss's own effects: the child effects of its boss objects from
// the effect data of slots 811-820, the debris spawner of the defeat, and the
// ring's motion and the reset of the ring and thrown-object state.
#include <cstdlib>
#include <cstring>

#include "game/enemy/gm_boss4.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_res_slot.h"
#include "game/stage/gm_eff.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/zu/zu_math.h"
#include "platform/crt/crt.h"

namespace {

// Builds and steps the small effects that ride on boss objects, scatters debris round a moving
// centre, and advances the shared ring state in gmBoss4Ring. gmBoss4EffectCreate makes an effect,
// raises a bit in the caller's flag word if one is given, and installs fxMain and fxRelease.
// fxMain stops the effect once that bit is cleared or the owner is gone, and keeps it on a
// captured node; fxRelease drops the bit again. gmBoss4RingReset sets starting values that
// gmBoss4RingMotion then moves one step per call.
constexpr FX32 kPx = 4096;

// The effect object has to stay the first member, because fxOf casts a GM_OBJ_WORK pointer
// straight to this struct.
struct GM_BOSS4_FX_WORK {
    GM_EFF_OBJ eff;
    GM_OBJ_WORK* owner;  // whose flag word holds the bit
    uint32_t* flagWord;
    uint32_t bit;
    GM_SNM_WORK* capture;
    int32_t item;
    ZUS_VECTOR rotation;  // degrees
    ZUS_VECTOR offset;    // px
};

GM_BOSS4_FX_WORK* fxOf(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_BOSS4_FX_WORK*>(obj); }

// The owner's flag word, only while the owner lives.
uint32_t* liveWord(GM_BOSS4_FX_WORK* w) {
    // Null means either that no word was given or that the owner is gone. fxMain tells the two
    // apart and stops the effect in the second case.
    return w->flagWord != nullptr && gmBoss4IsLive(w->owner) ? w->flagWord : nullptr;
}

void fxMain(GM_OBJ_WORK* obj) {
    GM_BOSS4_FX_WORK* w = fxOf(obj);
    if (w->flagWord != nullptr) {
        uint32_t* word = liveWord(w);
        if (word == nullptr || !(*word & w->bit))
            objEffectStop(obj);
    }
    if (w->capture != nullptr && gmBoss4IsLive(w->owner)) {
        // An affine matrix holds 1 in mtx[15], so a zero there marks an item not captured yet. The
        // effect is not moved to the node until that changes.
        if (w->item >= 0 && w->item < w->capture->capture.count &&
            w->capture->capture.items[w->item].mtx[15] != 0.0f) {
            gmBossSetEffectToNode(obj, &w->capture->capture, w->item, nullptr);
            if (obj->effect != nullptr) {
                obj->effect->rot[0] = zuDegreeToAngle(w->rotation.x);
                obj->effect->rot[1] = zuDegreeToAngle(w->rotation.y);
                obj->effect->rot[2] = zuDegreeToAngle(w->rotation.z);
                // The offset is added to what the node placement left, so this must come after
                // gmBossSetEffectToNode.
                obj->effect->offset.x += w->offset.x;
                obj->effect->offset.y += w->offset.y;
                obj->effect->offset.z += w->offset.z;
            }
        }
    }
    obj->pos.x += gmBoss4RunShift();
    if (obj->dispFlags & GM_DISP_MOTION_END)
        obj->objFlags |= GM_OBJ_DEAD;
}

void fxRelease(GS_TASK_HEADER* header) {
    auto* w = static_cast<GM_BOSS4_FX_WORK*>(gsTaskGetWork(header));
    // The owner may have gone first (the stage's end, a retry).
    if (uint32_t* word = liveWord(w))
        *word &= ~w->bit;
    objRelease(header);
}

// Compares bytes 1 to 3 and ignores byte 0, hence the minimum size of 4.
bool readsKye(int32_t slot) {
    const GM_RES_SLOT* data = objResSlotAt(slot);
    return data != nullptr && data->data != nullptr && data->size >= 4 &&
           std::memcmp(static_cast<const char*>(data->data) + 1, "KYE", 3) == 0;
}

}  // namespace

// The position has two uses: it is the start position, and with a capture it is also kept in
// pixels as the offset from the node, so 8192 becomes 2.0.
GM_OBJ_WORK* gmBoss4EffectCreate(GM_OBJ_WORK* parent, int32_t slot, const GM_OBJ_VEC* position,
                                 int32_t playMode, GM_SNM_WORK* capture, int32_t item,
                                 const ZUS_VECTOR* rotation, uint32_t* flagWord, uint32_t bit) {
    GM_OBJ_WORK* obj = nullptr;
    if (readsKye(slot)) {
        const GM_EFF_ROW row{0, 0, 0, 0.0f, 0.0f, 0.0f, 0, 0, 0, 1.0f, nullptr, -1};
        obj =
            gmEffBuildFromRow(sizeof(GM_BOSS4_FX_WORK), parent, &row, nullptr, slot,
                              GM_BOSS4_SLOT_EFFECT_TEXTURES, GM_BOSS4_SLOT_EFFECT_TEXLIST, -1, -1);
    } else {
        obj = gmEffCreateChildObject(sizeof(GM_BOSS4_FX_WORK), parent);
        // Without an instance it would never end: it goes at once.
        if (obj != nullptr)
            obj->objFlags |= GM_OBJ_DEAD;
    }
    if (obj == nullptr)
        return nullptr;
    GM_BOSS4_FX_WORK* w = fxOf(obj);
    gmEffSetPlayMode(obj, playMode, 0);
    if (position != nullptr)
        obj->pos = *position;
    obj->objFlags |= GM_OBJ_RUN_FROZEN;
    w->owner = parent;
    w->flagWord = flagWord;
    w->bit = bit;
    // The bit is raised at creation because fxMain stops an effect whose bit it finds clear.
    if (flagWord != nullptr)
        *flagWord |= bit;
    w->capture = capture;
    w->item = capture != nullptr ? item : -1;
    w->rotation = rotation != nullptr ? *rotation : ZUS_VECTOR{};
    w->offset = position != nullptr && capture != nullptr
                    ? ZUS_VECTOR{static_cast<float>(position->x) / 4096.0f,
                                 static_cast<float>(position->y) / 4096.0f,
                                 static_cast<float>(position->z) / 4096.0f}
                    : ZUS_VECTOR{};
    // With a capture fxMain places the effect on the node itself, so following the parent would
    // compete with it.
    if (capture != nullptr)
        obj->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
    obj->stateProc = fxMain;
    gsTaskSetRelease(fxRelease, obj->taskHeader);
    return obj;
}

void gmBoss4DebrisStep(GM_BOSS4_DEBRIS* d) {
    d->centreX += gmBoss4RunShift();
    // After a spawn the countdown takes interval calls to reach 0 and the next call spawns, so an
    // interval of 3 gives one piece in 4 calls.
    if (d->countdown > 0) {
        d->countdown -= 1;
        return;
    }
    const FX32 r1 = static_cast<FX32>(gmRandStep() >> 20);
    const FX32 r2 = static_cast<FX32>(gmRandStep() >> 20);
    // The random value acts as a fraction of 4096: 0 gives the left edge, 2048 exactly centreX.
    // The 64-bit product is needed because a width of 320 px times 4095 exceeds 32 bits.
    const FX32 x =
        d->centreX + static_cast<FX32>(static_cast<int64_t>(r1) * d->width / 4096) - d->width / 2;
    const FX32 y =
        d->centreY + static_cast<FX32>(static_cast<int64_t>(r2) * d->height / 4096) - d->height / 2;
    const FX32 z = (gmBoss4IsLive(d->owner) ? d->owner->pos.z : 0) + 96 * kPx;
    GM_OBJ_WORK* fx = nullptr;
    if (d->kind == 0) {
        fx = gmEffCreate(7, nullptr);
        gsSoundPlaySe(nullptr, "Boss0_02");
        if (fx != nullptr) {
            fx->pos = GM_OBJ_VEC{x, y, z};
            fx->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
        }
    } else {
        const GM_OBJ_VEC at{x, y, z};
        fx = gmBoss4EffectCreate(d->owner, GM_BOSS4_SLOT_DEBRIS, &at, 1, nullptr, -1, nullptr,
                                 nullptr, 0);
        if (fx != nullptr)
            fx->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
    }
    d->countdown = d->interval;
}

// The ring angle, the tilts and their timer keep their values here. With ringIndex at 0 the next
// ball created takes slot 0.
void gmBoss4RingReset() {
    GM_BOSS4_RING& r = gmBoss4Ring;
    r.ringIndex = 0;
    r.ringCount = 0;
    r.ringCooldown = 0;
    r.ringCoolMode = 1;
    r.ringDropAll = 0;
    r.ringRadius = 65.0f;
    r.ringHold = 240.0f;
    r.ringGrowing = 0;
}

void gmBoss4RingMotion(float w) {
    GM_BOSS4_RING& r = gmBoss4Ring;
    // The ring wraps at 0xFFFF, not 0x10000 (kept as designed).
    r.ringAngle = (r.ringAngle + zuDegreeToAngle(w)) % 0xFFFF;
    // Tilt timer.
    if (r.ringPhaseTimer >= 0.0f) {
        // Two phases alternate. In one both tilts swing until the timer has run out and X is near
        // level; in the other X rests and Z stops as soon as it passes near level.
        r.ringPhaseTimer -= 1.0f;
        if (!(r.ringTiltXSpeed > 0.0f) && std::abs(r.ringTiltZ) < 5)
            r.ringTiltZSpeed = 0.0f;
    } else if (r.ringTiltXSpeed == 0.0f) {
        r.ringPhaseTimer = 180.0f;
        r.ringTiltXSpeed = 2.0f;
        r.ringTiltZSpeed = 0.5f;
    } else if (std::abs(r.ringTiltX) < 5) {
        r.ringPhaseTimer = 180.0f;
        r.ringTiltXSpeed = 0.0f;
    }
    // The swings, each reversing at its limit.
    const auto swing = [](int32_t* tilt, int32_t* dir, float speed, int32_t limit) {
        if (*dir == 0)
            *dir = 1;
        *tilt += *dir * static_cast<int32_t>(zuDegreeToAngle(speed));
        if (*tilt > limit) {
            *tilt = limit;
            *dir = -1;
        } else if (*tilt < -limit) {
            *tilt = -limit;
            *dir = 1;
        }
    };
    // The limits fit the steps: 0.5 degrees is 91 units, so from 9101 a hundred steps end at 1,
    // and 2 degrees is 364, so from 10921 thirty steps end at 1. Both fall inside the window of 5
    // that stops a swing; other values could step over it.
    swing(&r.ringTiltZ, &r.ringTiltZDir, r.ringTiltZSpeed, 9101);
    swing(&r.ringTiltX, &r.ringTiltXDir, r.ringTiltXSpeed, 10921);
    // Radius.
    if (r.ringHold > 0.0f) {
        r.ringHold -= 1.0f;
    } else if (!r.ringGrowing) {
        // Starting from the reset values, this branch finds the radius already at 65 and only
        // begins a second hold of 240 to just under 300 calls. Growth to 100 then takes 18 calls,
        // and shrinking follows with no hold.
        r.ringRadius -= 2.0f;
        if (r.ringRadius <= 65.0f) {
            r.ringRadius = 65.0f;
            r.ringGrowing = 1;
            r.ringHold = 240.0f + static_cast<float>(std::rand() & 0xFF) / 256.0f * 60.0f;
        }
    } else {
        r.ringRadius += 2.0f;
        if (r.ringRadius >= 100.0f) {
            r.ringRadius = 100.0f;
            r.ringGrowing = 0;
        }
    }
    // Cool-down.
    if (r.ringCooldown > 900 || r.ringCooldown <= 0)
        r.ringCooldown = 0;
    else
        r.ringCooldown -= 1;
}
