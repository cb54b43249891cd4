// The pinball pieces' shared steps: factors, products, the material frame,
// the flash, the second model and the own cue player.
#include "game/gimmick/gm_gmk_pinball.h"

#include <cmath>

#include "game/gimmick/gm_gmk_frame.h"
#include "game/include/gm_main_work.h"
#include "game/stage/gm_eff.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "library/morwell/source/library/ky_motion.h"

namespace {
// Small stateless helpers for the pinball pieces: fixed-point factors and products, effects turned
// along a throw, a second model, and the life of an object's own cue player. Material frames come
// from the global frame counter instead of a count per object, so equal motions show equal frames
// whenever their pieces were made.
constexpr FX32 kFlashZ = 32 * GM_GMK_PIXEL;
constexpr int32_t kFlashEffect = 19;
constexpr int kSePreparing = 1;
constexpr int kSePlaying = 2;
}  // namespace

// The byte is read as signed: 0xCE is -50, so 50 percent gives 2048. Bytes below -100 would turn
// negative and are held at 0.
int32_t gmGmkPinballFactor(uint8_t byte) {
    const int32_t percent = static_cast<int8_t>(byte) + 100;
    const auto f = static_cast<int32_t>(std::lround(percent * 0.01 * 4096.0));
    return f < 0 ? 0 : f;
}

// Widening comes before the product, which could overflow 32 bits. Adding 2048 rounds to nearest,
// with halves going upwards: 3 x 2048 gives 2, and -3 x 2048 gives -1.
int32_t gmGmkPinballMul(int32_t a, int32_t b) {
    return static_cast<int32_t>((static_cast<int64_t>(a) * b + 2048) >> 12);
}

void gmGmkPinballMatFrame(GM_OBJ_MODEL* model) {
    if (model == nullptr)
        return;
    float start = 0.0f;
    float end = 0.0f;
    if (model->motion != nullptr && kyMotionGetMaterial(model->motion) != nullptr)
        kyMotionGetMaterialFrameRange(model->motion, &start, &end);
    // A missing motion leaves both ends at 0, and the length test then avoids a modulo by zero.
    // With a length of 60, counter 130 gives frame 10.
    const auto length = static_cast<int32_t>(end - start);
    const auto counter = static_cast<uint32_t>(gmMainWork.frameCount);
    model->matFrame =
        length > 0 ? static_cast<float>(counter % static_cast<uint32_t>(length)) : 0.0f;
}

// The factor is 65536 / 2 pi, which turns radians into 16-bit angle units. A throw straight along
// +x gives 0 - 0x4000, which wraps to 0xC000.
uint16_t gmGmkPinballFlashAngle(FX32 vx, FX32 vy) {
    const float a = std::atan2(static_cast<float>(vy), static_cast<float>(vx)) * 10430.378f;
    return static_cast<uint16_t>(static_cast<int32_t>(a) - 0x4000);
}

GM_OBJ_WORK* gmGmkPinballEffect(int32_t kind, FX32 x, FX32 y, FX32 z, uint16_t angle) {
    GM_OBJ_WORK* fx = gmEffCreate(kind, nullptr);
    if (fx != nullptr) {
        fx->pos = GM_OBJ_VEC{x, y, z};
        fx->dispFlags &= ~GM_DISP_NO_ROTATION;
        fx->angle.z = angle;
    }
    return fx;
}

GM_OBJ_WORK* gmGmkPinballFlash(FX32 x, FX32 y, FX32 vx, FX32 vy) {
    return gmGmkPinballEffect(kFlashEffect, x, y, kFlashZ, gmGmkPinballFlashAngle(vx, vy));
}

void gmGmkPinballDrawSecond(GM_OBJ_WORK* obj, GM_OBJ_MODEL* second, FX32 dz) {
    const GM_OBJ_VEC at{obj->pos.x, obj->pos.y, obj->pos.z + dz};
    // The draw call gets a pointer to this copy, so whatever it writes there does not reach the
    // object's own flags.
    uint32_t flags = obj->dispFlags;
    objDrawModel(&obj->scale, second, &at, &obj->angle, &flags);
}

void gmGmkPinballCopySecond(GM_GMK_FAMILY* family, int32_t n, GM_OBJ_MODEL* second) {
    if (const GM_OBJ_MODEL* m = gmGmkFamilyModel(family, n))
        objCopyModelParams(m, second);
}

bool gmGmkSeBusy(const GS_SE_PLAYER* se) {
    if (se == nullptr)
        return false;
    const int status = gsSoundSeStatus(se);
    return status == kSePreparing || status == kSePlaying;
}

// Clearing the caller's pointer makes a second call do nothing. An idle player skips the stop but
// is still released.
void gmGmkSeFree(GS_SE_PLAYER** se) {
    if (*se == nullptr)
        return;
    if (gmGmkSeBusy(*se)) {
        (*se)->fadeMode = 0;
        (*se)->fadeFrames = 0;
        (*se)->fadeCount = 0;
        (*se)->volume = 1.0f;
        gsSoundStopSe(*se, 0);
    }
    gsSoundReleaseSe(*se);
    *se = nullptr;
}
