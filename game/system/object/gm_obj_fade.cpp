// Colour-fade objects: an object whose work carries a screen-fade record
// that it steps and draws as its draw routine.
#include <cstdio>

#include "game/include/gm_obj_flags.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"

namespace {

// Valid for a work of at least sizeof(GM_OBJ_FADE_WORK) bytes, which gmCreateFadeObject checks
// before it creates the object.
UR_FADE_WORK* fadeOf(GM_OBJ_WORK* obj) { return &reinterpret_cast<GM_OBJ_FADE_WORK*>(obj)->fade; }

}  // namespace

GM_OBJ_WORK* gmCreateFadeObject(size_t workSize, int32_t layer) {
    if (workSize < sizeof(GM_OBJ_FADE_WORK)) {
        std::fprintf(stderr, "gmCreateFadeObject: a work of %zu bytes cannot hold the fade\n",
                     workSize);
        return nullptr;
    }
    GM_OBJ_WORK* obj = objCreate(3, 0x1A00, 0, workSize);
    if (obj == nullptr)
        return nullptr;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK | GM_OBJ_NO_HIT_RECTS;
    obj->category = 7;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN | GM_MOVE_NO_POST;
    UR_FADE_WORK* fade = fadeOf(obj);
    fade->priority = 0xEFFF;
    fade->layer = layer;
    fade->length = 1.0f;
    obj->drawProc = objFadeDraw;
    return obj;
}

void objFadeDraw(GM_OBJ_WORK* obj) {
    UR_FADE_WORK* fade = fadeOf(obj);
    // Hold and no-motion freeze the fade at its current colour, but it is still drawn. A hidden
    // fade goes on stepping, so it can finish unseen.
    if (!(obj->dispFlags & (GM_DISP_HOLD | GM_DISP_NO_MOTION)))
        urFadeStep(fade);
    if (!(obj->dispFlags & GM_DISP_HIDDEN))
        urFadeQueueDraw(fade);
}

int objFadeIsDone(GM_OBJ_WORK* obj) {
    const UR_FADE_WORK* fade = fadeOf(obj);
    // With a length of 30 the fade is done at an elapsed of 30, not at 29.
    return fade->elapsed >= fade->length ? 1 : 0;
}

void objSetColorFade(GM_OBJ_WORK* obj, int r0, int g0, int b0, int a0, int r1, int g1, int b1,
                     int a1, float frames, int keep) {
    UR_FADE_WORK* fade = fadeOf(obj);
    // Priority and layer are read from the record and handed straight back, so the values set at
    // creation survive the new start.
    urFadeInitWork(fade, fade->priority, fade->layer, 0, r0, g0, b0, a0, r1, g1, b1, a1, frames, 1,
                   keep);
}
