// Model objects, used in place as the model file stores them: the header,
// its material, vertex-list and primitive-list tables, the nodes, subobjects
// and meshes, and the material records that hang from the material table.
//
// Every record here is a file layout: pointer fields are Rel32 (0 is none)
// and the device objects the object builder stores are 32-bit handles of the
// Direct3D layer. Integers are little-endian; "none" in index fields is -1.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/zu/zu_matrix.h"
#include "platform/crt/rel32.h"
#include "platform/d3d9/d3d9_handle.h"

struct ZUS_TEXINFO;

// ---- material records ----

// Colours and shininess of a material (shared by materials that use it).
struct ZUS_MATERIAL_COLOR {
    uint32_t flags;  // 0x2: the specular colour's RGB is scaled by the level
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float emission[4];
    float shininess;
    float specularLevel;
};
static_assert(sizeof(ZUS_MATERIAL_COLOR) == 76);
static_assert(offsetof(ZUS_MATERIAL_COLOR, ambient) == 4);
static_assert(offsetof(ZUS_MATERIAL_COLOR, diffuse) == 20);
static_assert(offsetof(ZUS_MATERIAL_COLOR, specular) == 36);
static_assert(offsetof(ZUS_MATERIAL_COLOR, emission) == 52);
static_assert(offsetof(ZUS_MATERIAL_COLOR, shininess) == 68);
static_assert(offsetof(ZUS_MATERIAL_COLOR, specularLevel) == 72);

// Blending, alpha test and depth test of a material; Direct3D 9 values.
struct ZUS_MATERIAL_LOGIC {
    uint32_t flags;  // 0x1 blend, 0x2 separate alpha factors, 0x8 alpha test, 0x10 depth test
    uint16_t sourceBlend;
    uint16_t destBlend;
    uint16_t alphaSourceBlend;
    uint16_t alphaDestBlend;
    uint32_t blendFactor;
    uint16_t blendOp;  // colour and alpha
    uint16_t unread18;
    uint16_t alphaFunc;
    uint16_t depthFunc;
    uint8_t alphaRef;
    uint8_t unread25[3];
};
static_assert(sizeof(ZUS_MATERIAL_LOGIC) == 28);
static_assert(offsetof(ZUS_MATERIAL_LOGIC, blendFactor) == 12);
static_assert(offsetof(ZUS_MATERIAL_LOGIC, blendOp) == 16);
static_assert(offsetof(ZUS_MATERIAL_LOGIC, alphaFunc) == 20);
static_assert(offsetof(ZUS_MATERIAL_LOGIC, depthFunc) == 22);
static_assert(offsetof(ZUS_MATERIAL_LOGIC, alphaRef) == 24);

// Sampler filters of a texture map (Direct3D values).
struct ZUS_TEXMAP_FILTER {
    uint16_t minFilter;
    uint16_t magFilter;
    uint16_t mipFilter;
    uint16_t maxAnisotropy;
};
static_assert(sizeof(ZUS_TEXMAP_FILTER) == 8);

// Mip settings of a texture map.
struct ZUS_TEXMAP_MIP {
    uint32_t maxMipLevel;
    float mipBias;
};
static_assert(sizeof(ZUS_TEXMAP_MIP) == 8);

// Texture-map flag bits beside the map kind (bits 0-19).
constexpr uint32_t ZU_TEXMAP_KIND_MASK = 0xFFFFF;
constexpr uint32_t ZU_TEXMAP_NORMAL_AXES2 = 0x10000000;
constexpr uint32_t ZU_TEXMAP_SCALE = 0x20000000;
constexpr uint32_t ZU_TEXMAP_NO_OFFSET = 0x40000000;

// One texture map of a material, sixteen 32-bit words.
struct ZUS_TEXMAP {
    uint32_t flags;                   // word 0: map kind and the flag bits above
    int32_t textureIndex;             // word 1: entry of the current texture list
    int32_t texCoordSet;              // word 2: -1 and -2 are generated coordinates
    float level;                      // word 3
    float offsetU, offsetV;           // words 4, 5
    float scaleU, scaleV;             // words 6, 7
    uint16_t addressU;                // word 8, low half
    uint16_t addressV;                // word 8, high half
    uint32_t borderColor;             // word 9
    Rel32<ZUS_TEXMAP_FILTER> filter;  // word 10, or none
    Rel32<ZUS_TEXMAP_MIP> mip;        // word 11, or none
    Rel32<ZUS_TEXINFO> texture;       // word 12: used instead of word 1 when set
    uint32_t unread13[3];
};
static_assert(sizeof(ZUS_TEXMAP) == 64);
static_assert(offsetof(ZUS_TEXMAP, level) == 12);
static_assert(offsetof(ZUS_TEXMAP, offsetU) == 16);
static_assert(offsetof(ZUS_TEXMAP, offsetV) == 20);
static_assert(offsetof(ZUS_TEXMAP, scaleU) == 24);
static_assert(offsetof(ZUS_TEXMAP, addressU) == 32);
static_assert(offsetof(ZUS_TEXMAP, borderColor) == 36);
static_assert(offsetof(ZUS_TEXMAP, filter) == 40);
static_assert(offsetof(ZUS_TEXMAP, mip) == 44);
static_assert(offsetof(ZUS_TEXMAP, texture) == 48);

// A material record: 28 bytes, or 32 in the long form (with the user profile).
struct ZUS_MATERIAL {
    uint32_t flags;                   // word 0: material flags
    uint32_t userValue;               // word 1: the game's tag of the material (0 when untagged)
    Rel32<ZUS_MATERIAL_COLOR> color;  // word 2
    Rel32<ZUS_MATERIAL_LOGIC> logic;  // word 3
    uint32_t mapKinds;                // word 4: OR of the kinds of its maps
    int32_t mapCount;                 // word 5
    Rel32<ZUS_TEXMAP> maps;           // word 6: mapCount maps
    uint32_t userProfile;             // word 7, long form only
};
static_assert(sizeof(ZUS_MATERIAL) == 32);
static_assert(offsetof(ZUS_MATERIAL, userValue) == 4);
static_assert(offsetof(ZUS_MATERIAL, color) == 8);
static_assert(offsetof(ZUS_MATERIAL, logic) == 12);
static_assert(offsetof(ZUS_MATERIAL, mapKinds) == 16);
static_assert(offsetof(ZUS_MATERIAL, mapCount) == 20);
static_assert(offsetof(ZUS_MATERIAL, maps) == 24);
static_assert(offsetof(ZUS_MATERIAL, userProfile) == 28);

constexpr uint32_t ZU_MATERIAL_SHORT_SIZE = 28;
constexpr uint32_t ZU_MATERIAL_LONG_SIZE = 32;

// ---- table entries: a kind word and the record ----

// Material entry kinds: a material record, and its long form.
constexpr uint32_t ZU_MATERIAL_KIND_RECORD = 0x10000000;
constexpr uint32_t ZU_MATERIAL_KIND_LONG = 0x20000000;

struct ZUS_MATERIAL_ENTRY {
    uint32_t kind;
    Rel32<ZUS_MATERIAL> material;
};
static_assert(sizeof(ZUS_MATERIAL_ENTRY) == 8);

// The bytes of the material record an entry holds: the long form has the
// user profile word.
inline uint32_t zuMaterialRecordSize(const ZUS_MATERIAL_ENTRY& entry) {
    return (entry.kind & ZU_MATERIAL_KIND_LONG) ? ZU_MATERIAL_LONG_SIZE : ZU_MATERIAL_SHORT_SIZE;
}

// Vertex-list entry kinds: bit 0 a drawable list; bits 16-23 a multi-stream record.
constexpr uint32_t ZU_VERTEX_KIND_LIST = 0x1;
constexpr uint32_t ZU_VERTEX_KIND_STREAMS_MASK = 0xFF0000;

struct ZUS_VERTEX_LIST_ENTRY {
    uint32_t kind;
    Rel32<void> record;  // ZUS_VERTEX_LIST or ZUS_VERTEX_STREAMS by the kind
};
static_assert(sizeof(ZUS_VERTEX_LIST_ENTRY) == 8);

// Primitive-list entry kinds: bit 0 a strip list; the others only copied.
constexpr uint32_t ZU_PRIM_KIND_LIST = 0x1;
constexpr uint32_t ZU_PRIM_KIND_RUNS_A = 0x10000;
constexpr uint32_t ZU_PRIM_KIND_RUNS_B = 0x20000;
constexpr uint32_t ZU_PRIM_KIND_ARRAY_A = 0x40000;
constexpr uint32_t ZU_PRIM_KIND_ARRAY_B = 0x80000;
constexpr uint32_t ZU_PRIM_KIND_ARRAY2 = 0x100000;

struct ZUS_PRIM_LIST_ENTRY {
    uint32_t kind;
    Rel32<void> record;  // ZUS_PRIM_LIST or one of the copied-only records by the kind
};
static_assert(sizeof(ZUS_PRIM_LIST_ENTRY) == 8);

// Buffer flags the object builder sets in vertex and primitive lists.
constexpr uint32_t ZU_BUFFER_BUILT = 0x1;         // set together with the owner flag
constexpr uint32_t ZU_BUFFER_OWNED = 0x10;        // the list owns its device buffer
constexpr uint32_t ZU_BUFFER_DEVICE_ONLY = 0x20;  // the vertices live only in the device buffer

// ---- vertex lists ----

struct ZUS_VERTEX_LIST {
    uint32_t format;  // vertex format word (zu_vertex.h)
    uint32_t unread4;
    uint32_t stride;  // bytes a vertex
    uint32_t count;
    Rel32<void> data;  // stride x count bytes
    int32_t paletteCount;
    Rel32<int32_t> palette;   // paletteCount indices into the object's matrix palette
    D3D9HANDLE vertexBuffer;  // set by the object builder
    D3D9HANDLE declaration;   // set by the object builder
    uint32_t unread36;
    uint32_t bufferFlags;  // ZU_BUFFER_*
    uint32_t unread44;
};
static_assert(sizeof(ZUS_VERTEX_LIST) == 48);
static_assert(offsetof(ZUS_VERTEX_LIST, stride) == 8);
static_assert(offsetof(ZUS_VERTEX_LIST, count) == 12);
static_assert(offsetof(ZUS_VERTEX_LIST, data) == 16);
static_assert(offsetof(ZUS_VERTEX_LIST, paletteCount) == 20);
static_assert(offsetof(ZUS_VERTEX_LIST, palette) == 24);
static_assert(offsetof(ZUS_VERTEX_LIST, vertexBuffer) == 28);
static_assert(offsetof(ZUS_VERTEX_LIST, declaration) == 32);
static_assert(offsetof(ZUS_VERTEX_LIST, bufferFlags) == 40);

// One stream of a multi-stream record: count0 x count1 bytes of data.
struct ZUS_VERTEX_STREAM {
    uint32_t code;  // what the stream holds
    uint32_t count0;
    uint32_t count1;
    Rel32<void> data;  // none for an absent stream
};
static_assert(sizeof(ZUS_VERTEX_STREAM) == 16);

// A multi-stream vertex record: copied with the object, never drawn.
struct ZUS_VERTEX_STREAMS {
    ZUS_VERTEX_STREAM stream[4];
};
static_assert(sizeof(ZUS_VERTEX_STREAMS) == 64);

// ---- primitive lists ----

// Triangle strips: strip lengths and their 16-bit indices one after another.
struct ZUS_PRIM_LIST {
    uint32_t kind;  // 0x10: shown by the strip debug display
    uint32_t indexCount;
    uint32_t stripCount;
    Rel32<uint16_t> stripLengths;  // stripCount lengths
    Rel32<uint16_t> indices;       // indexCount indices
    D3D9HANDLE indexBuffer;        // set by the object builder
    uint32_t bufferFlags;          // ZU_BUFFER_*
    uint32_t unread28;
};
static_assert(sizeof(ZUS_PRIM_LIST) == 32);
static_assert(offsetof(ZUS_PRIM_LIST, stripLengths) == 12);
static_assert(offsetof(ZUS_PRIM_LIST, indices) == 16);
static_assert(offsetof(ZUS_PRIM_LIST, indexBuffer) == 20);
static_assert(offsetof(ZUS_PRIM_LIST, bufferFlags) == 24);

// The primitive records that are copied with the object and never read.
// Their pointer words are ours to place: the data follows the counts.

// Kinds 0x10000, 0x20000: runCount 16-bit run lengths, then
// (sum of the runs) x unit 16-bit values.
struct ZUS_PRIM_RUNS {
    uint32_t kind;
    uint32_t unit;      // word 1
    uint32_t runCount;  // word 2
    Rel32<uint16_t> runs;
    Rel32<uint16_t> data;
};
static_assert(sizeof(ZUS_PRIM_RUNS) == 20);

// Kinds 0x40000, 0x80000: count x unit 16-bit values.
struct ZUS_PRIM_ARRAY {
    uint32_t kind;
    uint32_t unit;   // word 1
    uint32_t count;  // word 2
    Rel32<uint16_t> data;
};
static_assert(sizeof(ZUS_PRIM_ARRAY) == 16);

// Kind 0x100000: count x unit and count2 x unit 16-bit values.
struct ZUS_PRIM_ARRAY2 {
    uint32_t kind;
    uint32_t unit;   // word 1
    uint32_t count;  // word 2
    Rel32<uint16_t> data;
    uint32_t count2;  // word 4
    Rel32<uint16_t> data2;
};
static_assert(sizeof(ZUS_PRIM_ARRAY2) == 24);

// ---- nodes ----

constexpr uint32_t ZU_NODE_NO_TRANSLATE = 0x1;
constexpr uint32_t ZU_NODE_NO_ROTATE = 0x2;
constexpr uint32_t ZU_NODE_NO_SCALE = 0x4;
constexpr uint32_t ZU_NODE_PALETTE_DIRECT = 0x8;  // the palette gets the node matrix itself
constexpr uint32_t ZU_NODE_HIDDEN = 0x10;
constexpr uint32_t ZU_NODE_HIDDEN_TREE = 0x20;
constexpr uint32_t ZU_NODE_ORDER_MASK = 0xF00;
constexpr uint32_t ZU_NODE_ORDER_XZY = 0x100;
constexpr uint32_t ZU_NODE_ORDER_ZXY = 0x400;
constexpr uint32_t ZU_NODE_BASE_ORIENT = 0x1000;    // orientation from the base matrix
constexpr uint32_t ZU_NODE_BASE_POSITION = 0x2000;  // translation is a base-space point
constexpr uint32_t ZU_NODE_CHAIN_ONE = 0x4000;      // starts a one-joint chain
constexpr uint32_t ZU_NODE_CHAIN_TWO = 0x8000;      // starts a two-joint chain
constexpr uint32_t ZU_NODE_CHAIN_MIDDLE = 0x10000;  // middle joint of a two-joint chain
constexpr uint32_t ZU_NODE_CHAIN_ANY = 0x1C000;
constexpr uint32_t ZU_NODE_CHAIN_BEND = 0x20000;  // on a middle joint: bend the other way
constexpr uint32_t ZU_NODE_NORMALIZE_X = 0x40000;
constexpr uint32_t ZU_NODE_NORMALIZE_Y = 0x80000;
constexpr uint32_t ZU_NODE_NORMALIZE_Z = 0x100000;
constexpr uint32_t ZU_NODE_TEST_BOX = 0x200000;
constexpr uint32_t ZU_NODE_TEST_SPHERE = 0x400000;  // the sphere even with the box flag

struct ZUS_NODE {
    uint32_t flags;
    int16_t paletteIndex;  // where the skinning matrix goes, or -1
    int16_t parent;        // -1 for none
    int16_t child;         // first child, -1 for none
    int16_t sibling;       // next sibling, -1 for none
    ZUS_VECTOR translation;
    ZUS_ROTATION rotation;  // ANGLE16 values in 32-bit fields
    ZUS_VECTOR scale;
    ZUS_MATRIX inverseBind;
    ZUS_VECTOR boundCenter;  // node space
    float boundRadius;
    uint32_t unread128;
    ZUS_VECTOR boundExtents;  // box half-extents; x is also the bone length of chains
};
static_assert(sizeof(ZUS_NODE) == 144);
static_assert(offsetof(ZUS_NODE, paletteIndex) == 4);
static_assert(offsetof(ZUS_NODE, parent) == 6);
static_assert(offsetof(ZUS_NODE, child) == 8);
static_assert(offsetof(ZUS_NODE, sibling) == 10);
static_assert(offsetof(ZUS_NODE, translation) == 12);
static_assert(offsetof(ZUS_NODE, rotation) == 24);
static_assert(offsetof(ZUS_NODE, scale) == 36);
static_assert(offsetof(ZUS_NODE, inverseBind) == 48);
static_assert(offsetof(ZUS_NODE, boundCenter) == 112);
static_assert(offsetof(ZUS_NODE, boundRadius) == 124);
static_assert(offsetof(ZUS_NODE, boundExtents) == 132);

// ---- subobjects and meshes ----

struct ZUS_MESH {
    uint32_t unread0[4];
    int32_t node;          // word 4: skipped while this node is hidden
    int32_t paletteIndex;  // word 5: world matrix of a rigid mesh, or -1 (identity)
    int32_t material;      // word 6
    int32_t vertexList;    // word 7
    int32_t primList;      // word 8
    uint32_t unread9;
};
static_assert(sizeof(ZUS_MESH) == 40);
static_assert(offsetof(ZUS_MESH, node) == 16);
static_assert(offsetof(ZUS_MESH, primList) == 32);

// Subobject type bits that classify it for draw passes: drawn by a pass with
// mask m when (type & m & 0x7) and (type & m & 0x300) are both non-zero.
constexpr uint32_t ZU_SUBOBJECT_PASS_A = 0x7;
constexpr uint32_t ZU_SUBOBJECT_PASS_B = 0x300;

struct ZUS_SUBOBJECT {
    uint32_t type;
    int32_t meshCount;
    Rel32<ZUS_MESH> meshes;
    int32_t extraCount;
    Rel32<uint32_t> extra;  // copied with the object, never read
};
static_assert(sizeof(ZUS_SUBOBJECT) == 20);
static_assert(offsetof(ZUS_SUBOBJECT, meshes) == 8);
static_assert(offsetof(ZUS_SUBOBJECT, extra) == 16);

// ---- the object ----

constexpr uint32_t ZU_OBJECT_TRANSPARENT = 0x2;  // drawn through the depth-sorted list

struct ZUS_OBJECT {
    ZUS_VECTOR center;  // bounding sphere, object space; also the model's reference point
    float radius;
    int32_t materialCount;
    Rel32<ZUS_MATERIAL_ENTRY> materials;
    int32_t vertexListCount;
    Rel32<ZUS_VERTEX_LIST_ENTRY> vertexLists;
    int32_t primListCount;
    Rel32<ZUS_PRIM_LIST_ENTRY> primLists;
    int32_t nodeCount;  // palettes and node-flag arrays are sized by it
    uint32_t unread44;
    Rel32<ZUS_NODE> nodes;
    uint32_t unread52;
    int32_t subobjectCount;
    Rel32<ZUS_SUBOBJECT> subobjects;
    uint32_t unread64;
    uint32_t flags;  // ZU_OBJECT_*
    uint32_t unread72[4];
};
static_assert(sizeof(ZUS_OBJECT) == 88);
static_assert(offsetof(ZUS_OBJECT, radius) == 12);
static_assert(offsetof(ZUS_OBJECT, materialCount) == 16);
static_assert(offsetof(ZUS_OBJECT, materials) == 20);
static_assert(offsetof(ZUS_OBJECT, vertexListCount) == 24);
static_assert(offsetof(ZUS_OBJECT, vertexLists) == 28);
static_assert(offsetof(ZUS_OBJECT, primListCount) == 32);
static_assert(offsetof(ZUS_OBJECT, primLists) == 36);
static_assert(offsetof(ZUS_OBJECT, nodeCount) == 40);
static_assert(offsetof(ZUS_OBJECT, nodes) == 48);
static_assert(offsetof(ZUS_OBJECT, subobjectCount) == 56);
static_assert(offsetof(ZUS_OBJECT, subobjects) == 60);
static_assert(offsetof(ZUS_OBJECT, flags) == 68);

// The records behind table entries, or null when the entry is of another kind.
inline ZUS_MATERIAL* zuGetEntryMaterial(const ZUS_MATERIAL_ENTRY* entry) {
    return (entry->kind & ZU_MATERIAL_KIND_RECORD) ? entry->material.get() : nullptr;
}
inline ZUS_VERTEX_LIST* zuGetEntryVertexList(const ZUS_VERTEX_LIST_ENTRY* entry) {
    return (entry->kind & ZU_VERTEX_KIND_LIST) ? static_cast<ZUS_VERTEX_LIST*>(entry->record.get())
                                               : nullptr;
}
inline ZUS_VERTEX_STREAMS* zuGetEntryVertexStreams(const ZUS_VERTEX_LIST_ENTRY* entry) {
    return (!(entry->kind & ZU_VERTEX_KIND_LIST) && (entry->kind & ZU_VERTEX_KIND_STREAMS_MASK))
               ? static_cast<ZUS_VERTEX_STREAMS*>(entry->record.get())
               : nullptr;
}
inline ZUS_PRIM_LIST* zuGetEntryPrimList(const ZUS_PRIM_LIST_ENTRY* entry) {
    return (entry->kind & ZU_PRIM_KIND_LIST) ? static_cast<ZUS_PRIM_LIST*>(entry->record.get())
                                             : nullptr;
}

// ---- checking and copying ----

// Checks an object before its first use, with every record and array
// bounded by [block, block + size) (block null: indices and links only).
// Bad parts are made harmless and skipped, with one message for the object:
// a table or array outside the block is dropped (count 0 or entry kind 0),
// an index or link out of range becomes -1, a link that would close a cycle
// is cut, a chain without its shape loses its chain flags, a primitive list
// with a strip shorter than 3 or strips beyond its indices is dropped, and a
// mesh whose indices are bad (or whose strips index past its vertices) gets
// material, vertex list and primitive list -1. Returns the number of parts
// mended, or -1 when the header itself lies outside the block.
int zuCheckObject(ZUS_OBJECT* object, const void* block, size_t size);

// The copy rules of the device-ready object. With dest null they only
// measure; both return the bytes used from dest. Every reference of a copied
// record is set again from its absolute target.
// The material table, then each material record with its colour and logic
// records (shared ones once), its texture maps and their sub-records.
size_t zuCopyMaterialTable(void* dest, const ZUS_MATERIAL_ENTRY* source, int count,
                           uint32_t buildFlags);
// The subobject array, then each subobject's meshes and extra words.
size_t zuCopySubobjects(void* dest, const ZUS_SUBOBJECT* source, int count);
