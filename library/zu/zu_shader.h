// The standard shader program cache.
#pragma once

#include <cstddef>
#include <cstdint>

// Global shader options, emitted as the ZUD_PROF_ defines.
struct ZUS_SHADER_SETTINGS {
    int32_t NORMALIZE_VTX_NORMAL;
    int32_t RESCALE_NORMAL;
    int32_t MAX_PARALLEL_LIGHT;
    int32_t MAX_POINT_LIGHT;
    int32_t MAX_SPOT_LIGHT;
    int32_t LIGHT_AMBIENT;
    int32_t POINTLIGHT_DISTATTEN;
    int32_t SPOTLIGHT_DISTATTEN;
    int32_t FOG_MODEL;
    int32_t DISTANCE_FOG;
    int32_t FRAG_FOG;
    int32_t MAX_USER_UNIFORM;
    int32_t NO_SCALE_ENVELOPE;
    int32_t VTX_SPECULAR;
    int32_t CALC_VTX_BINORMAL;
};
static_assert(sizeof(ZUS_SHADER_SETTINGS) == 15 * 4, "15 signed 32-bit options");

// Bytes of cache storage for `capacity` programs.
size_t zuCalcShaderCacheSize(int capacity);
int zuInitShaderCache(const ZUS_SHADER_SETTINGS* settings, void* storage, int capacity);
void zuReleaseShaderPrograms();
int zuResetShaderRequests();

// Shader program requests of model objects.
struct ZUS_OBJECT;

// Requests the programs every mesh of the object needs: the requested count, or -1.
int zuRequestObjectShaders(ZUS_OBJECT* object, uint32_t flagsA, uint32_t flagsB);
