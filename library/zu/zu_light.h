// Lights: eight light slots, the global ambient light, the light view matrix,
// the shader light records built from the lit slots, and the look-at view
// matrix makers.
#pragma once

#include <cstdint>

#include "library/zu/zu_matrix.h"

// Light types; 1, 16 and 32 are parallel lights, 2 a point light, 4 and 8 spots.
enum : int32_t {
    ZU_LIGHT_PARALLEL = 1,
    ZU_LIGHT_POINT = 2,
    ZU_LIGHT_SPOT_TARGET = 4,       // aimed at a target point
    ZU_LIGHT_SPOT_ROTATE = 8,       // aimed by three angles
    ZU_LIGHT_PARALLEL_TARGET = 16,  // aimed from its position at a target point
    ZU_LIGHT_PARALLEL_ROTATE = 32,  // aimed by three angles
};

constexpr int ZU_LIGHT_SLOT_COUNT = 8;
// Lit slots of one group (parallel, point, spot) at most.
constexpr int ZU_LIGHT_GROUP_MAX = 4;

// A light as the game describes it, 32-bit words; the words after 8 depend on
// the type.
struct ZUS_LIGHT {
    uint32_t unread0;
    float color[4];     // words 1-4: red, green, blue, alpha
    float intensity;    // word 5
    ZUS_VECTOR vector;  // words 6-8: the direction (type 1), else the position
    union {
        struct {  // type 2
            float falloffStart, falloffEnd;
        } point;
        struct {  // types 4 and 16 (16 reads no angles)
            ZUS_VECTOR target;
            ANGLE16 inner, outer;
            float falloffStart, falloffEnd;
        } aimed;
        struct {  // types 8 and 32 (32 reads no angles)
            ZUS_ROTATION angles;
            int32_t order;  // 0 XYZ, 1 XZY, 4 ZXY
            ANGLE16 inner, outer;
            float falloffStart, falloffEnd;
        } rotated;
    };
};
static_assert(sizeof(ZUS_LIGHT) == 17 * 4, "17 words, the longest form (types 8 and 32)");

// A camera as the view makers read it.
struct ZUS_CAMERA {
    ANGLE16 fov;
    float aspect;
    float nearDistance;
    float farDistance;
    uint32_t unread4;
    ZUS_VECTOR eye;     // words 5-7
    ZUS_VECTOR target;  // words 8-10
    union {             // words 11-13, by the maker
        ANGLE16 roll;
        ZUS_VECTOR up;
        ZUS_VECTOR upTarget;
    };
};
static_assert(sizeof(ZUS_CAMERA) == 14 * 4, "eye at word 5, target at 8, up at 11");

// One element of the standard shader's light array.
struct ZUS_SHADER_LIGHT {
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float position[4];
    float halfVector[4];
    float spotDirection[4];
    float spotExponent;
    float spotCutoff;  // degrees
    float spotCosCutoff;
    float constantAttenuation;
    float linearAttenuation;
    float quadraticAttenuation;
};
static_assert(sizeof(ZUS_SHADER_LIGHT) == 30 * 4, "30 floats");

// What zuUpdateLights made of the lit slots: records of the parallel group
// first, then point, then spot, and the fall-off arrays of the last two.
struct ZUS_LIGHT_UPLOAD {
    ZUS_SHADER_LIGHT records[ZU_LIGHT_SLOT_COUNT];
    int32_t litParallel, litPoint, litSpot;
    float pointFallOffEnd[ZU_LIGHT_GROUP_MAX];
    float pointFallOffScale[ZU_LIGHT_GROUP_MAX];
    float spotFallOffEnd[ZU_LIGHT_GROUP_MAX];
    float spotFallOffScale[ZU_LIGHT_GROUP_MAX];
    float spotAngleScale[ZU_LIGHT_GROUP_MAX];
};

// Every slot and the ambient light back to their defaults.
void zuResetLights();
// Slot below 8: its on word (1 on, any other value off).
void zuSwitchLight(int slot, int on);
// Slot below 8: the light as the given type; the on word stays.
void zuSetLight(int slot, const ZUS_LIGHT* light, int type);
// Words 1-8: colour, intensity and the direction as given (not normalised).
void zuInitLight(ZUS_LIGHT* light, const float* color, float intensity,
                 const ZUS_VECTOR* direction);
void zuSetAmbientLight(float r, float g, float b);
// The view matrix positions and directions are taken into view space with.
void zuSetLightViewMatrix(const ZUS_MATRIX* matrix);
// Picks the lit slots (four per group at most) and builds the records.
void zuUpdateLights();

// The records of the last update, and the light-model ambient (RGBA).
const ZUS_LIGHT_UPLOAD* zuGetLightUpload();
const float* zuGetAmbientLight();

// The view matrix of an eye and its right, up and back axes.
ZUS_MATRIX* zuMakeViewMatrix(ZUS_MATRIX* out, const ZUS_VECTOR* eye, const ZUS_VECTOR* right,
                             const ZUS_VECTOR* up, const ZUS_VECTOR* back);
// Look-at matrices: world Y as up and a roll about the viewing axis; an up
// vector; an up-target point.
ZUS_MATRIX* zuMakeTargetRollViewMatrix(ZUS_MATRIX* out, const ZUS_CAMERA* camera);
ZUS_MATRIX* zuMakeTargetUpVectorViewMatrix(ZUS_MATRIX* out, const ZUS_CAMERA* camera);
ZUS_MATRIX* zuMakeTargetUpTargetViewMatrix(ZUS_MATRIX* out, const ZUS_CAMERA* camera);
