// Boss fog and screen flashes: the model fog against the current camera,
// the five-flash fog cycle, the white screen flash through fade objects, and
// the motion-end and one-axis rectangle tests.
#include "game/enemy/gm_boss_fx.h"

#include <cfloat>
#include <cmath>

#include "game/include/gm_hit_rect.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gm_obj_flags.h"
#include "game/include/gm_obj_model.h"
#include "game/include/gm_obj_work.h"
#include "game/system/core/ur_fade.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/morwell/source/library/ky_rstate.h"
#include "library/zu/zu_math.h"

namespace {

constexpr int32_t kFogCycles = 5;
// Eight steps reach 65528, still under the wrap, and the ninth returns to 0, so one flash lasts
// nine steps and five last 45.
constexpr int32_t kFogPhaseStep = 0x1FFF;
constexpr int32_t kFogPhaseWrap = 0xFFFF;
constexpr float kFogFlashDepth = 10000.0f;
constexpr uint16_t kFadePriority = 0xEFFF;
constexpr int32_t kFadeLayer = 0;
constexpr uint16_t kFadeClass = 7;

void defaultFog(GM_OBJ_WORK* obj) {
    if (obj == nullptr || obj->model == nullptr)
        return;
    const KY_RENDER_STATE* d = objDrawGetDefaultState();
    KY_RENDER_STATE& s = obj->model->drawState;
    s.fogEnable = d->fogEnable;
    s.fogR = d->fogR;
    s.fogG = d->fogG;
    s.fogB = d->fogB;
    s.fogStart = d->fogStart;
    s.fogEnd = d->fogEnd;
}

// Whether the object is still in the object list and alive. Only pointers are
// compared until it is found: a fade object released meanwhile may already
// be freed.
bool fadeAlive(const GM_OBJ_WORK* fade) {
    if (fade == nullptr)
        return false;
    for (GM_OBJ_WORK* o = objFindByCategory(nullptr, kFadeClass); o != nullptr;
         o = objFindByCategory(o, kFadeClass)) {
        if (o == fade)
            return !(o->objFlags & (GM_OBJ_DEAD | GM_OBJ_KILL));
    }
    return false;
}

GM_OBJ_WORK* fadeFromTo(uint8_t from, uint8_t to, float frames) {
    // All four bytes, alpha among them, take the same value, so 0 to 255 runs from transparent
    // black to opaque white.
    const uint8_t a[4] = {from, from, from, from};
    const uint8_t b[4] = {to, to, to, to};
    return gmBossFadeObjCreate(a, b, frames);
}

// The frames channel 0 moves at the next step.
float nextStep(const GM_OBJ_MODEL* m) {
    return static_cast<float>(gmObjSys.frameStep) / 4096.0f * m->curSpeed;
}

// The meeting rule along one axis, from both lower edges and extents.
int overlapAxis(int32_t lowA, int32_t extentA, int32_t lowB, int32_t extentB, int32_t* offset) {
    // The spans must do more than overlap: an edge of one has to reach the other's centre. Spans 0
    // to 10 and 8 to 18 share 2, but 10 is short of 13 and 5 is short of 8, so they do not meet; 0
    // to 10 and 4 to 14 do, as 10 passes the centre 9. Equal centres always meet.
    const int32_t centreA = lowA + extentA / 2;
    const int32_t centreB = lowB + extentB / 2;
    bool meet = true;
    if (centreA < centreB)
        meet = lowA + extentA >= centreB || centreA >= lowB;
    else if (centreB < centreA)
        meet = lowB + extentB >= centreA || centreB >= lowA;
    // Written whether or not they meet; the unsigned product wraps instead of overflowing a signed
    // integer.
    if (offset != nullptr)
        *offset = static_cast<int32_t>(static_cast<uint32_t>(centreB - centreA) * 4096u);
    return meet ? 1 : 0;
}

}  // namespace

// ---- model fog ----

void gmBossSetFog(const float colour[3], GM_OBJ_WORK* obj, float amount, float start, float depth) {
    if (obj == nullptr || obj->model == nullptr)
        return;
    KY_RENDER_STATE& s = obj->model->drawState;
    s.fogEnable = 1;
    s.fogR = colour[0];
    s.fogG = colour[1];
    s.fogB = colour[2];
    // Without a camera the eye counts as standing at depth 0.
    const OBJ_CAMERA_WORK* camera = objCameraGet(gmObjSys.camIndex);
    const float eyeZ = camera != nullptr ? camera->pos.z : 0.0f;
    const float d = std::fabs(eyeZ - static_cast<float>(obj->pos.z) / 4096.0f);
    float e = FLT_MIN;
    float end = 0.0f;
    // Both branches place the range so that linear fog at distance d comes out at `amount` when
    // `start` is 0. With depth 10000 and amount 0.5, a d of 2000 gives a range of 0 to 4000, and a
    // d of 8000 gives 3000 to 13000: half fogged each time. Amount 0 cannot reach the division, as
    // d is never below 0.
    if (d < amount * depth) {
        end = d / amount + e;
    } else {
        e = d - amount * depth;
        if (!(e > 0.0f))
            e = FLT_MIN;
        end = depth + e;
    }
    s.fogStart = start + e;
    s.fogEnd = end - start;
}

void gmBossFogReset(GM_BOSS_FOG_FLASH* flash, GM_OBJ_WORK* obj) {
    *flash = GM_BOSS_FOG_FLASH{};
    defaultFog(obj);
}

void gmBossFogFlashStart(GM_BOSS_FOG_FLASH* flash, GM_OBJ_WORK* obj, float param) {
    *flash = GM_BOSS_FOG_FLASH{1, kFogCycles, 0, 0, param};
    defaultFog(obj);
}

int gmBossFogFlashStep(GM_BOSS_FOG_FLASH* flash, GM_OBJ_WORK* obj) {
    if (!flash->active)
        return 1;
    // The last flash ends on a call that still returns 0; the next call lands here, restores the
    // default fog and reports the end.
    if (flash->cycles == 0) {
        gmBossFogReset(flash, obj);
        return 1;
    }
    if (flash->delay > 0) {
        flash->delay -= 1;
    } else {
        flash->phase += kFogPhaseStep;
        if (flash->phase >= kFogPhaseWrap) {
            flash->phase = 0;
            flash->cycles -= 1;
        }
    }
    // Rises and falls once per turn of the phase: 0 gives 0, and the fourth step, at 32764, gives
    // nearly 1.
    const float amount = (1.0f - zuCos(static_cast<ANGLE16>(flash->phase))) * 0.5f;
    const float white[3] = {1.0f, 1.0f, 1.0f};
    gmBossSetFog(white, obj, amount, 0.0f, kFogFlashDepth);
    return 0;
}

// ---- screen flash ----

GM_OBJ_WORK* gmBossFadeObjCreate(const uint8_t from[4], const uint8_t to[4], float frames) {
    GM_OBJ_WORK* obj = gmCreateFadeObject(sizeof(GM_OBJ_FADE_WORK), kFadeLayer);
    if (obj == nullptr)
        return nullptr;
    urFadeInitWork(&reinterpret_cast<GM_OBJ_FADE_WORK*>(obj)->fade, kFadePriority, kFadeLayer, 0,
                   from[0], from[1], from[2], from[3], to[0], to[1], to[2], to[3], frames, 1, 0);
    return obj;
}

void gmBossFlashStart(GM_BOSS_FLASH* flash, float in, float hold, float out) {
    *flash = GM_BOSS_FLASH{};
    flash->phaseFlag = GM_BOSS_FLASH_IN | GM_BOSS_FLASH_OUT;
    flash->outTime = out;
    flash->hold = hold;
    // Only the fade to white is made now; the times for the rest wait in the record. If no object
    // could be made, the first gmBossFlashStep clears the record and returns 1.
    flash->fadeObj = fadeFromTo(0, 255, in);
}

int gmBossFlashStep(GM_BOSS_FLASH* flash) {
    if (flash->phaseFlag == 0)
        return 1;
    if (!fadeAlive(flash->fadeObj)) {
        *flash = GM_BOSS_FLASH{};
        return 1;
    }
    if (!objFadeIsDone(flash->fadeObj))
        return 0;
    if (flash->phaseFlag & GM_BOSS_FLASH_IN) {
        // Counts only after the fade in is done, one per call: a hold of 2.5 waits three calls.
        if (flash->hold > 0.0f) {
            flash->hold -= 1.0f;
            return 0;
        }
        flash->phaseFlag &= ~GM_BOSS_FLASH_IN;
        // Flagged before the pointer is replaced, as the record no longer names the old fade
        // afterwards.
        flash->fadeObj->objFlags |= GM_OBJ_KILL;
        flash->fadeObj = fadeFromTo(255, 0, flash->outTime);
        return 0;
    }
    flash->fadeObj->objFlags |= GM_OBJ_KILL;
    flash->phaseFlag &= ~GM_BOSS_FLASH_OUT;
    // This call still returns 0; with both phase flags down the next one returns 1.
    flash->fadeObj = nullptr;
    return 0;
}

// ---- motion tests ----

int gmBossMotionOverrun(GM_OBJ_WORK* obj, float* excess) {
    if (excess != nullptr)
        *excess = 0.0f;
    const GM_OBJ_MODEL* m = obj != nullptr ? obj->model : nullptr;
    if (m == nullptr || m->motion == nullptr)
        return 0;
    float start = 0.0f;
    float end = 0.0f;
    kyMotionGetFrameRange(m->motion, m->curMotion, &start, &end);
    const float next = m->curFrame + nextStep(m);
    // For a range of 0 to 30 the last frame is 29: frame 28.5 at one frame per step gives 29.5, an
    // excess of 0.5. curFrame is compared with the motion's length, so it counts from the motion's
    // start.
    const float last = end - start - 1.0f;
    if (!(next > last))
        return 0;
    if (excess != nullptr)
        *excess = next - last;
    return 1;
}

int gmBossMotionWillEnd(GM_OBJ_WORK* obj) {
    if (obj != nullptr && (obj->dispFlags & GM_DISP_MOTION_END))
        return 1;
    return gmBossMotionOverrun(obj, nullptr);
}

int gmBossMotionFinishedDir(GM_OBJ_WORK* obj, float factor) {
    if (obj != nullptr && (obj->dispFlags & GM_DISP_MOTION_END))
        return 1;
    float excess = 0.0f;
    gmBossMotionOverrun(obj, &excess);
    // At factor 1 this asks whether the current frame is already past the last one, at factor 0
    // whether the step passes it at all.
    if (obj == nullptr || obj->model == nullptr || !(excess > nextStep(obj->model) * factor))
        return 0;
    // In backward play the threshold is negative and an excess of 0 passes it, so the overrun
    // itself is tested again.
    return gmBossMotionWillEnd(obj);
}

// ---- rectangle tests ----

int gmBossRectOverlapX(const GM_HIT_RECT* a, const GM_HIT_RECT* b, int32_t* offset) {
    const GM_HIT_BOX boxA = objHitRectPlace(a);
    const GM_HIT_BOX boxB = objHitRectPlace(b);
    return overlapAxis(boxA.x, boxA.w, boxB.x, boxB.w, offset);
}

int gmBossRectOverlapY(const GM_HIT_RECT* a, const GM_HIT_RECT* b, int32_t* offset) {
    const GM_HIT_BOX boxA = objHitRectPlace(a);
    const GM_HIT_BOX boxB = objHitRectPlace(b);
    return overlapAxis(boxA.y, boxA.h, boxB.y, boxB.h, offset);
}
