/*
 * Holds the light slots and turns the lit ones into the packed records and fall-off factors of the
 * upload. zuSetLight and zuSwitchLight store values in a slot; nothing that depends on the view is
 * worked out until zuUpdateLights picks slots, refreshes their view-space vectors and fills the
 * upload. The light view matrix must therefore be set before the update, and a later change to a
 * slot or to the matrix shows after the next one. Slots, ambient light, view matrix and upload are
 * shared without locking. The view-matrix makers at the end use none of that state.
 */
#include "library/zu/zu_light.h"

#include <cstring>

namespace {

// One light slot; the view values are filled by zuUpdateLights.
struct ZUS_LIGHT_SLOT {
    int32_t on;
    int32_t type;
    ZUS_VECTOR position;
    ZUS_VECTOR direction;
    float color[3];
    float alpha;
    ZUS_VECTOR target;
    ZUS_ROTATION angles;
    int32_t order;
    float intensity;
    float falloffStart, falloffEnd;
    float diffuse[4];
    float specular[4];
    float ambient[4];
    ZUS_VECTOR viewPosition;
    ZUS_VECTOR viewDirection;
    float falloffEndCopy;
    float spotExponent;
    float attenuation[3];          // constant, linear, quadratic
    float innerAngle, outerAngle;  // radians
};

// The float nearest 1e12: the factor a vanishing range gets.
constexpr float kHugeFactor = 999999995904.0f;
// Radians per angle unit (the float nearest pi/32768), applied in double.
constexpr double kRadianPerAngle = 9.58738019107841e-05;
constexpr float kDegreePerRadian = 57.29578f;

constexpr float kPointAttenuation[3] = {1.0f, 0.020833f, 0.000868f};
constexpr float kSpotAttenuation[3] = {1.0f, 0.1137f, 0.001f};

// Static storage starts as zeros, so before zuResetLights a slot has type 0, which belongs to no
// group and stays unlit even when switched on.
ZUS_LIGHT_SLOT slots[ZU_LIGHT_SLOT_COUNT];
float ambientLight[4];
// Starts as the identity, so an update made before any view is set treats world space as view
// space.
ZUS_MATRIX viewMatrix = [] {
    ZUS_MATRIX m;
    zuMakeUnitMatrix(&m);
    return m;
}();
ZUS_LIGHT_UPLOAD upload;

// The cast turns a negative slot into a huge number (-1 becomes 4294967295), so one comparison
// rejects both ends.
bool validSlot(int slot) { return static_cast<unsigned>(slot) < ZU_LIGHT_SLOT_COUNT; }

void setFour(float* out, float a, float b, float c, float d) {
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = d;
}

// 0 parallel, 1 point, 2 spot; -1 for a type that is never lit.
int groupOf(int32_t type) {
    switch (type) {
        case ZU_LIGHT_PARALLEL:
        case ZU_LIGHT_PARALLEL_TARGET:
        case ZU_LIGHT_PARALLEL_ROTATE: return 0;
        case ZU_LIGHT_POINT: return 1;
        case ZU_LIGHT_SPOT_TARGET:
        case ZU_LIGHT_SPOT_ROTATE: return 2;
        default: return -1;
    }
}

void resetSlot(ZUS_LIGHT_SLOT* s) {
    // Clearing the slot also switches it off and leaves specular and ambient black.
    std::memset(s, 0, sizeof *s);
    s->type = ZU_LIGHT_PARALLEL;
    s->color[0] = s->color[1] = s->color[2] = 1.0f;
    s->alpha = 1.0f;
    s->intensity = 1.0f;
    setFour(s->diffuse, 1.0f, 1.0f, 1.0f, 1.0f);
    s->spotExponent = 1.0f;
    s->attenuation[0] = 1.0f;
}

// The fall-off range; the attenuation falls with the square of the start.
void setFalloff(ZUS_LIGHT_SLOT* s, float start, float end) {
    s->falloffStart = start;
    s->falloffEnd = end;
    s->falloffEndCopy = end;
    s->attenuation[0] = 1.0f;
    s->attenuation[1] = 0.0f;
    // A start of 10 gives 1 / 100 = 0.01; a start of 0 or below takes the huge factor instead of a
    // division by zero.
    s->attenuation[2] = start > 1e-12f ? 1.0f / (start * start) : kHugeFactor;
}

// Copies three floats. It has to run after setFalloff, which writes the same three values.
void setAttenuation(ZUS_LIGHT_SLOT* s, const float* a) { std::memcpy(s->attenuation, a, 12); }

void setSpotAngles(ZUS_LIGHT_SLOT* s, ANGLE16 inner, ANGLE16 outer) {
    // 8192 units come to about 0.7854 radians, which is 45 degrees.
    s->innerAngle = static_cast<float>(inner * kRadianPerAngle);
    s->outerAngle = static_cast<float>(outer * kRadianPerAngle);
    s->spotExponent = 1.0f;
}

// The rotation of a slot's angles in its order; unknown orders turn as XYZ.
void makeRotation(ZUS_MATRIX* r, const ZUS_LIGHT_SLOT& s) {
    const ZUS_ROTATION& a = s.angles;
    switch (s.order) {
        case 1: zuMakeRotateXZYMatrix(r, a.x, a.y, a.z); break;
        case 4: zuMakeRotateZXYMatrix(r, a.x, a.y, a.z); break;
        default: zuMakeRotateXYZMatrix(r, a.x, a.y, a.z); break;
    }
}

// The slot's world direction and its view-space direction and position.
void updateDirections(ZUS_LIGHT_SLOT* s) {
    switch (s->type) {
        case ZU_LIGHT_PARALLEL: {
            // A plain parallel direction is stored as given, so its length is taken out after the
            // transform. The aimed and rotated kinds start from unit vectors and are not
            // normalised again, so they rely on a view matrix without scale.
            ZUS_VECTOR turned;
            zuTransformDirection(&turned, &viewMatrix, &s->direction);
            zuNormalizeVector(&s->viewDirection, &turned);
            break;
        }
        case ZU_LIGHT_SPOT_TARGET:
        case ZU_LIGHT_PARALLEL_TARGET: {
            ZUS_VECTOR toTarget;
            zuSubtractVector(&toTarget, &s->target, &s->position);
            zuNormalizeVector(&s->direction, &toTarget);
            zuTransformDirection(&s->viewDirection, &viewMatrix, &s->direction);
            break;
        }
        case ZU_LIGHT_SPOT_ROTATE:
        case ZU_LIGHT_PARALLEL_ROTATE: {
            ZUS_MATRIX r;
            makeRotation(&r, *s);
            // With angles of zero the light shines along negative Z.
            const ZUS_VECTOR forward = {0.0f, 0.0f, -1.0f};
            zuTransformDirection(&s->direction, &r, &forward);
            zuTransformDirection(&s->viewDirection, &viewMatrix, &s->direction);
            break;
        }
        default: break;
    }
    // The parallel kinds get no view position, as fillRecord uses their direction instead; a
    // parallel light with a target needs its position just to derive that direction.
    if (s->type == ZU_LIGHT_POINT || s->type == ZU_LIGHT_SPOT_TARGET ||
        s->type == ZU_LIGHT_SPOT_ROTATE) {
        zuTransformPoint(&s->viewPosition, &viewMatrix, &s->position);
    }
}

void scaledColour(float* out, const float* colour, float intensity) {
    // Alpha is copied but not scaled, and nothing is clamped: (1, 0.5, 0, 1) at intensity 2
    // becomes (2, 1, 0, 1).
    std::memcpy(out, colour, 16);
    if (intensity != 1.0f) {
        for (int i = 0; i < 3; ++i) {
            out[i] *= intensity;
        }
    }
}

float cosineOf(float radians) { return zuCos(zuRadianToAngle(radians)); }

void fillRecord(ZUS_SHADER_LIGHT* r, const ZUS_LIGHT_SLOT& s, bool parallel) {
    std::memset(r, 0, sizeof *r);
    scaledColour(r->ambient, s.ambient, s.intensity);
    scaledColour(r->diffuse, s.diffuse, s.intensity);
    scaledColour(r->specular, s.specular, s.intensity);
    if (parallel) {
        // Negated because the stored direction runs from the light outwards, while the record
        // wants the vector towards the light. The fourth value is 0 for positional lights too, so
        // the kind has to be told from the lit counts and the record order.
        setFour(r->position, -s.viewDirection.x, -s.viewDirection.y, -s.viewDirection.z, 0.0f);
    } else {
        setFour(r->position, s.viewPosition.x, s.viewPosition.y, s.viewPosition.z, 0.0f);
    }
    // The fourth value carries the fall-off end, not a direction component.
    setFour(r->spotDirection, s.viewDirection.x, s.viewDirection.y, s.viewDirection.z,
            s.falloffEndCopy);
    r->spotExponent = s.spotExponent;
    r->spotCutoff = s.outerAngle * kDegreePerRadian;
    r->spotCosCutoff = cosineOf(s.outerAngle);
    r->constantAttenuation = s.attenuation[0];
    r->linearAttenuation = s.attenuation[1];
    r->quadraticAttenuation = s.attenuation[2];
}

float rangeScale(float start, float end) {
    const float range = end - start;
    // A range from 10 to 30 gives 0.05. An end at or before the start gives the huge factor, so
    // the scale is never negative or infinite.
    return range > 1e-12f ? 1.0f / range : kHugeFactor;
}

}  // namespace

// The view matrix stays, and the upload keeps its last records until the next zuUpdateLights.
void zuResetLights() {
    for (ZUS_LIGHT_SLOT& s : slots) {
        resetSlot(&s);
    }
    setFour(ambientLight, 0.0f, 0.0f, 0.0f, 0.0f);
}

void zuSwitchLight(int slot, int on) {
    if (validSlot(slot)) {
        slots[slot].on = on;
    }
}

void zuSetLight(int slot, const ZUS_LIGHT* light, int type) {
    if (!validSlot(slot) || light == nullptr) {
        return;
    }
    ZUS_LIGHT_SLOT* s = &slots[slot];
    // Stored before the check, so an unknown type takes the slot out of the lighting while its
    // other values remain.
    s->type = type;
    if (groupOf(type) < 0) {
        return;
    }
    if (type == ZU_LIGHT_PARALLEL) {
        s->direction = light->vector;
    } else {
        s->position = light->vector;
    }
    const bool aimed = type == ZU_LIGHT_SPOT_TARGET || type == ZU_LIGHT_PARALLEL_TARGET;
    const bool rotated = type == ZU_LIGHT_SPOT_ROTATE || type == ZU_LIGHT_PARALLEL_ROTATE;
    if (type == ZU_LIGHT_POINT) {
        // The range is still needed after the fixed attenuation replaces the derived one:
        // zuUpdateLights builds the fall-off arrays from it.
        setFalloff(s, light->point.falloffStart, light->point.falloffEnd);
        setAttenuation(s, kPointAttenuation);
    } else if (aimed) {
        s->target = light->aimed.target;
        setFalloff(s, light->aimed.falloffStart, light->aimed.falloffEnd);
    } else if (rotated) {
        s->angles = light->rotated.angles;
        s->order = light->rotated.order;
        setFalloff(s, light->rotated.falloffStart, light->rotated.falloffEnd);
    }
    // Spots take their own attenuation and angles; the parallel kinds keep
    // the fall-off's attenuation.
    if (type == ZU_LIGHT_SPOT_TARGET) {
        setAttenuation(s, kSpotAttenuation);
        setSpotAngles(s, light->aimed.inner, light->aimed.outer);
    } else if (type == ZU_LIGHT_SPOT_ROTATE) {
        setAttenuation(s, kSpotAttenuation);
        setSpotAngles(s, light->rotated.inner, light->rotated.outer);
    }
    std::memcpy(s->color, light->color, 12);
    s->alpha = light->color[3];
    s->intensity = light->intensity;
    // Diffuse and specular share the light's one colour, unscaled. fillRecord multiplies the
    // intensity in on a copy, so repeated updates do not compound it.
    std::memcpy(s->diffuse, light->color, 16);
    std::memcpy(s->specular, light->color, 16);
    setFour(s->ambient, 0.0f, 0.0f, 0.0f, 0.0f);
}

void zuInitLight(ZUS_LIGHT* light, const float* color, float intensity,
                 const ZUS_VECTOR* direction) {
    // The words after the vector are not written, so types other than plain parallel need their
    // part of the union filled by the caller.
    std::memcpy(light->color, color, 16);
    light->intensity = intensity;
    light->vector = *direction;
}

void zuSetAmbientLight(float r, float g, float b) {
    // The fourth value is left alone; zuResetLights puts it at 0.
    ambientLight[0] = r;
    ambientLight[1] = g;
    ambientLight[2] = b;
}

void zuSetLightViewMatrix(const ZUS_MATRIX* matrix) { viewMatrix = *matrix; }

void zuUpdateLights() {
    int lit[3] = {0, 0, 0};
    int chosen[3][ZU_LIGHT_GROUP_MAX];
    for (int i = 0; i < ZU_LIGHT_SLOT_COUNT; ++i) {
        const int group = groupOf(slots[i].type);
        // Slots are taken in rising order and a full group ignores the rest: with slots 0 to 4 lit
        // as points, slot 4 is dropped. The record array cannot overflow, since it has as many
        // places as there are slots.
        if (slots[i].on == 1 && group >= 0 && lit[group] < ZU_LIGHT_GROUP_MAX) {
            chosen[group][lit[group]++] = i;
        }
    }
    upload.litParallel = lit[0];
    upload.litPoint = lit[1];
    upload.litSpot = lit[2];
    int record = 0;
    for (int group = 0; group < 3; ++group) {
        for (int k = 0; k < lit[group]; ++k) {
            ZUS_LIGHT_SLOT* s = &slots[chosen[group][k]];
            updateDirections(s);
            // Records are packed across groups while the fall-off arrays count within a group:
            // with two parallel lights and one point light, the point light has record 2 but
            // fall-off entry 0.
            fillRecord(&upload.records[record++], *s, group == 0);
            if (group == 1) {
                upload.pointFallOffEnd[k] = s->falloffEnd;
                upload.pointFallOffScale[k] = rangeScale(s->falloffStart, s->falloffEnd);
            } else if (group == 2) {
                upload.spotFallOffEnd[k] = s->falloffEnd;
                upload.spotFallOffScale[k] = rangeScale(s->falloffStart, s->falloffEnd);
                // Outer beyond inner makes the difference negative; equal
                // angles give 1/0, which the shader clamps.
                const float spread = cosineOf(s->outerAngle) - cosineOf(s->innerAngle);
                // Inner 30 and outer 45 degrees give 0.7071 - 0.8660 = -0.1589 and a scale of
                // about -6.29. An outer angle inside the inner one makes the difference positive
                // and takes the negative huge factor, which keeps the sign.
                upload.spotAngleScale[k] = spread < 1e-12f ? 1.0f / spread : -kHugeFactor;
            }
        }
    }
}

const ZUS_LIGHT_UPLOAD* zuGetLightUpload() { return &upload; }
const float* zuGetAmbientLight() { return ambientLight; }

ZUS_MATRIX* zuMakeViewMatrix(ZUS_MATRIX* out, const ZUS_VECTOR* eye, const ZUS_VECTOR* right,
                             const ZUS_VECTOR* up, const ZUS_VECTOR* back) {
    // The axes go into the columns and the translation into row 3, which inverts the camera's
    // placement as long as the axes are perpendicular unit vectors. An eye at (0, 0, 5) with the
    // world axes puts -5 into m[3][2], so the world origin lies in front, along negative Z.
    const ZUS_VECTOR* axes[3] = {right, up, back};
    for (int c = 0; c < 3; ++c) {
        out->m[0][c] = axes[c]->x;
        out->m[1][c] = axes[c]->y;
        out->m[2][c] = axes[c]->z;
        out->m[3][c] = -zuDotVector(axes[c], eye);
    }
    out->m[0][3] = 0.0f;
    out->m[1][3] = 0.0f;
    out->m[2][3] = 0.0f;
    out->m[3][3] = 1.0f;
    return out;
}

namespace {

// The look-at view from the camera's eye and target with the given up.
ZUS_MATRIX* lookAt(ZUS_MATRIX* out, const ZUS_CAMERA* camera, const ZUS_VECTOR* up) {
    // The up vector need be neither unit length nor perpendicular, as trueUp is rebuilt from the
    // other two axes. It must not run along the line of sight, and eye and target must differ, or
    // a cross product or difference has no direction.
    ZUS_VECTOR back, right, trueUp, t;
    zuSubtractVector(&t, &camera->eye, &camera->target);
    zuNormalizeVector(&back, &t);
    zuCrossVector(&t, up, &back);
    zuNormalizeVector(&right, &t);
    zuCrossVector(&trueUp, &back, &right);
    return zuMakeViewMatrix(out, &camera->eye, &right, &trueUp, &back);
}

}  // namespace

ZUS_MATRIX* zuMakeTargetRollViewMatrix(ZUS_MATRIX* out, const ZUS_CAMERA* camera) {
    const ZUS_VECTOR worldUp = {0.0f, 1.0f, 0.0f};
    ZUS_MATRIX view, roll;
    lookAt(&view, camera, &worldUp);
    // Rolling the camera one way turns the picture the other way, hence the minus sign.
    zuMakeRotateZMatrix(&roll, -camera->roll);
    return zuMultiplyMatrix(out, &roll, &view);
}

ZUS_MATRIX* zuMakeTargetUpVectorViewMatrix(ZUS_MATRIX* out, const ZUS_CAMERA* camera) {
    return lookAt(out, camera, &camera->up);
}

ZUS_MATRIX* zuMakeTargetUpTargetViewMatrix(ZUS_MATRIX* out, const ZUS_CAMERA* camera) {
    // Here words 11 to 13 are a point, so the eye is subtracted to get a direction. The union does
    // not record which form it holds; the caller must pick the maker that matches.
    ZUS_VECTOR up;
    zuSubtractVector(&up, &camera->upTarget, &camera->eye);
    return lookAt(out, camera, &up);
}
