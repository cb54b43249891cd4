// The particle-effect record an object may carry: the effect instance, its
// data, textures and mesh model with their resource slots, and how it is
// placed relative to the object.
#pragma once

#include <cstdint>

#include "library/zu/zu_matrix.h"

struct GM_RES_SLOT;
struct KY_EFFECT;
struct ZUS_OBJECT;
struct ZUS_TEXLIST;

struct GM_OBJ_EFFECT {
    KY_EFFECT* inst;
    ZUS_TEXLIST* texList;
    void* texData;  // memory of the texture list
    GM_RES_SLOT* texSlot;
    ZUS_OBJECT* mesh;  // model of the mesh particles
    GM_RES_SLOT* meshSlot;
    void* data;  // KYE effect data
    GM_RES_SLOT* dataSlot;
    void* texArchive;  // archive of the effect's textures
    GM_RES_SLOT* texArchiveSlot;
    void* meshData;  // model data of the mesh particles
    GM_RES_SLOT* meshDataSlot;
    uint32_t flags;     // GM_EFFECT_*
    uint32_t layerKey;  // draw layer of the effect
    int32_t camIndex;   // camera of the effect's view command
    int32_t camMode;    // its projection mode
    uint16_t rot[3];    // base rotation x, y, z (ANGLE16)
    uint16_t rotPad;
    ZUS_VECTOR offset;  // draw offset from the object
    float offsetW;      // 1.0 once an offset is set
    uint32_t spare0[2];
    ZUS_VECTOR offset2;  // offset of the second drawing
    uint32_t spare1;
    ZUS_QUATERNION quat;  // extra rotation
    uint32_t loadWord;    // 0 at load
    int32_t texRequest;   // pending release requests
    int32_t meshRequest;
    float timeScale;
    float overrideColour[4];  // with GM_EFFECT_COLOUR_OVERRIDE: multiplies the particles' colour
};

// Effect flags (`GM_OBJ_EFFECT::flags`).
enum : uint32_t {
    GM_EFFECT_OBJECT_SPACE = 0x1,      // particles follow the object (emitted in object space)
    GM_EFFECT_BY_MATRIX = 0x2,         // placed by matrix
    GM_EFFECT_FACING_Z = 0x4,          // the facing turns about z instead of y
    GM_EFFECT_SCALE_XYZ = 0x8,         // scaled by x, y and z (otherwise by x alone)
    GM_EFFECT_TURN_RUNNING = 0x10,     // the rotation turns the running elements too
    GM_EFFECT_EXTRA_ROT = 0x20,        // `quat` is applied
    GM_EFFECT_DRAW_TWICE = 0x40,       // drawn a second time at `offset2`
    GM_EFFECT_COLOUR_OVERRIDE = 0x80,  // `overrideColour` applies
    GM_EFFECT_DATA_ARCHIVE = 0x10000,
    GM_EFFECT_TEX_ARCHIVE = 0x20000,
    GM_EFFECT_MESH_ARCHIVE = 0x40000,
    GM_EFFECT_TEX_RELEASE = 0x40000000,
    GM_EFFECT_MESH_RELEASE = 0x80000000,
};
