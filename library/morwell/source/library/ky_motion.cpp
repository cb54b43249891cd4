#include "library/morwell/source/library/ky_motion.h"

#include "library/morwell/source/library/ky_thread.h"

namespace {

ZUS_MATRIX storage[2][KY_MATRIX_STACK_DEPTH];
ZUS_MATRIX_STACK stacks[2];

}  // namespace

ZUS_MATRIX_STACK* kyMatrixGetStack() {
    // Each thread only ever touches its own stack, so the first use sets it up.
    ZUS_MATRIX_STACK* stack = &stacks[kyIsDrawThread(0) ? 1 : 0];
    if (stack->capacity == 0) {
        zuInitMatrixStack(stack, storage[stack - stacks], KY_MATRIX_STACK_DEPTH);
    }
    return stack;
}

void kyMatrixPush(const ZUS_MATRIX* m) { zuPushMatrix(kyMatrixGetStack(), m); }

void kyMatrixPop() { zuPopMatrix(kyMatrixGetStack()); }

ZUS_MATRIX* kyMatrixGetTop() { return zuGetMatrixStackTop(kyMatrixGetStack()); }

void kyMatrixReset() { zuResetMatrixStack(kyMatrixGetStack()); }

void kyMatrixTransformPoint4(ZUS_VECTOR4* out, const ZUS_VECTOR4* p) {
    const ZUS_VECTOR in = {p->x, p->y, p->z};
    const float w = p->w;
    ZUS_VECTOR result;
    zuTransformPoint(&result, kyMatrixGetTop(), &in);
    *out = {result.x, result.y, result.z, w};
}

void kyMatrixTransformXYZ(ZUS_VECTOR4* out, float x, float y, float z) {
    const ZUS_VECTOR4 p = {x, y, z, 1.0f};
    kyMatrixTransformPoint4(out, &p);
}

void kyMatrixTransformVector(ZUS_VECTOR4* out, const ZUS_VECTOR4* direction) {
    const ZUS_VECTOR in = {direction->x, direction->y, direction->z};
    const float w = direction->w;
    ZUS_VECTOR result;
    zuTransformDirection(&result, kyMatrixGetTop(), &in);
    *out = {result.x, result.y, result.z, w};
}

// Least bodies of motion instances until the framework's motion module
// lands: no instance is made, so models show their rest pose.
KY_MOTION_INST* kyMotionCreate(ZUS_OBJECT*, int, int, uint32_t) { return nullptr; }
void kyMotionDestroy(KY_MOTION_INST*) {}
int kyMotionAttachFile(KY_MOTION_INST*, int, void*, size_t) { return 0; }
int kyMotionAttachArchive(KY_MOTION_INST*, int, void*) { return 0; }
int kyMotionAttachMaterialFile(KY_MOTION_INST*, int, void*, size_t) { return 0; }
int kyMotionAttachMaterialArchive(KY_MOTION_INST*, int, void*) { return 0; }
ZUS_MOTION* kyMotionFind(const KY_MOTION_INST*, int32_t) { return nullptr; }
ZUS_MOTION* kyMotionSetMotion(KY_MOTION_INST*, int, int32_t) { return nullptr; }
void kyMotionSetFrame(KY_MOTION_INST*, int, float) {}
void kyMotionUpdate(KY_MOTION_INST*, float, float) {}
float kyMotionGetStartFrame(const KY_MOTION_INST*, int32_t) { return 0.0f; }
void kyMotionGetFrameRange(const KY_MOTION_INST*, int32_t, float* start, float* end) {
    *start = 0.0f;
    *end = 0.0f;
}
void kyMotionSelectMaterial(KY_MOTION_INST*, int) {}
void kyMotionSetMaterialFrame(KY_MOTION_INST*, float) {}
ZUS_MOTION* kyMotionGetMaterial(const KY_MOTION_INST*) { return nullptr; }
void kyMotionApplyMaterial(KY_MOTION_INST*) {}
void kyMotionGetMaterialFrameRange(const KY_MOTION_INST*, float* start, float* end) {
    *start = 0.0f;
    *end = 0.0f;
}
