// Shader profiles, keys and the program cache.
#include "library/zu/zu_shader.h"

#include <cstdio>
#include <cstring>

#include "library/zu/zu_device.h"
#include "library/zu/zu_object.h"
#include "library/zu/zu_shader_tables.h"
#include "library/zu/zu_vertex.h"
#include "platform/d3d9/d3d9_layer.h"

namespace {

ZUS_SHADER_SETTINGS settings{};
// Both arrays lie in the caller's storage. Records below compiled are sorted by
// zuCompareShaderKey, with keys[i] equal to programs[i].key, so they can be searched by halves.
// Records from compiled up to requested wait for a program in no sorted order, and their slots in
// keys are not valid yet. 0 <= compiled <= requested <= capacity holds throughout.
ZUS_SHADER_KEY* keys = nullptr;
ZUS_SHADER_PROGRAM* programs = nullptr;
int capacity = 0;
int requested = 0;
int compiled = 0;
// The key zuBindShaderProgram looks up; callers fill it through zuGetCurrentShaderKey.
ZUS_SHADER_KEY currentKey{};
// Points into programs, so moving records means finding it again.
ZUS_SHADER_PROGRAM* currentProgram = nullptr;

// Options already reported as out of range (one line each per run).
uint64_t reportedOptions = 0;

// The skinning mode a vertex format and subobject call for.
int32_t transformMode(uint32_t format, uint32_t subobjectFlags) {
    // 0 is no skinning, 1 skinning without blend indices in the vertex, 2 with them. Subobject
    // flag 0x100 forces 0 even for a skinned format.
    if ((subobjectFlags & 0x100) || !zuIsSkinnedFormat(format))
        return 0;
    return (format & ZU_VTX_BLEND_INDICES) ? 2 : 1;
}

const ZUS_MATERIAL* standardMaterial(const ZUS_MATERIAL_ENTRY* entry) {
    return entry != nullptr ? zuGetEntryMaterial(entry) : nullptr;
}

// The key as one 128-bit number in two halves.
struct Wide {
    uint64_t low, high;
};

// Bits must be 1 to 63, here and in shiftRight: a count of 0 would shift the other half by 64,
// which C++ leaves undefined.
void shiftLeft(Wide& v, int bits) {
    v.high = (v.high << bits) | (v.low >> (64 - bits));
    v.low <<= bits;
}

void shiftRight(Wide& v, int bits) {
    v.low = (v.low >> bits) | (v.high << (64 - bits));
    v.high >>= bits;
}

// Takes the lowest byte of each word first: byte 5 is bits 8 to 15 of word 1.
uint8_t keyByte(const ZUS_SHADER_KEY* key, int i) {
    return static_cast<uint8_t>(key->word[i / 4] >> (8 * (i % 4)));
}

bool sameKey(const ZUS_SHADER_KEY& a, const ZUS_SHADER_KEY& b) {
    return std::memcmp(a.word, b.word, sizeof a.word) == 0;
}

// Zeroing the record gives it state 0 and null objects, so it holds nothing to release.
void clearRecord(ZUS_SHADER_PROGRAM* record, const ZUS_SHADER_KEY& key) {
    std::memset(record, 0, sizeof *record);
    record->key = key;
}

}  // namespace

// ---- profile and key ----

void zuInitShaderProfile(ZUS_SHADER_PROFILE* profile) { std::memset(profile, 0, sizeof *profile); }

// Packs the options into 128 bits, from the last to the first, so option 0 ends in the lowest bits
// where zuUnpackShaderKey starts reading. Equal profiles give equal keys, which the cache relies
// on to avoid duplicates.
ZUS_SHADER_KEY* zuMakeShaderKey(ZUS_SHADER_KEY* key, const ZUS_SHADER_PROFILE* profile) {
    Wide v{0, 0};
    for (int k = ZU_SHADER_OPTION_COUNT - 1; k >= 0; --k) {
        const ZuShaderOptionField f = kZuShaderOptionFields[k];
        const uint32_t mask = (1u << f.bits) - 1;
        // The bias moves the smallest allowed value to 0: with bias -1 and two bits, -1 to 2 are
        // stored as 0 to 3. A value below the bias wraps to a huge unsigned number, so the one
        // comparison with mask catches both ends.
        const uint32_t stored = static_cast<uint32_t>(profile->option[k] - f.bias);
        if (stored > mask && !(reportedOptions & (uint64_t(1) << k))) {
            reportedOptions |= uint64_t(1) << k;
            std::fprintf(stderr,
                         "zuMakeShaderKey: shader option %d has the value %d, outside %d .. %d; "
                         "only its low bits are kept\n",
                         k, profile->option[k], f.bias, f.bias + static_cast<int>(mask));
        }
        // The field widths together must not exceed 128 bits, or the options packed first are
        // pushed out at the top.
        shiftLeft(v, f.bits);
        v.low |= stored & mask;
    }
    key->word[0] = static_cast<uint32_t>(v.low);
    key->word[1] = static_cast<uint32_t>(v.low >> 32);
    key->word[2] = static_cast<uint32_t>(v.high);
    key->word[3] = static_cast<uint32_t>(v.high >> 32);
    return key;
}

// Reads the fields in ascending order and adds the bias back. An option that was out of range
// returns as its reduced value, not the original.
void zuUnpackShaderKey(ZUS_SHADER_PROFILE* profile, const ZUS_SHADER_KEY* key) {
    Wide v{key->word[0] | (uint64_t(key->word[1]) << 32),
           key->word[2] | (uint64_t(key->word[3]) << 32)};
    for (int k = 0; k < ZU_SHADER_OPTION_COUNT; ++k) {
        const ZuShaderOptionField f = kZuShaderOptionFields[k];
        profile->option[k] = static_cast<int32_t>(v.low & ((1u << f.bits) - 1)) + f.bias;
        shiftRight(v, f.bits);
    }
}

// Orders keys byte by byte from byte 0, which is not numeric order: a word[0] of 0x100 sorts
// before 0x001, as its first byte is 0. Insertion and search must both use this order.
int zuCompareShaderKey(const ZUS_SHADER_KEY* a, const ZUS_SHADER_KEY* b) {
    for (int i = 0; i < 16; ++i) {
        const uint8_t x = keyByte(a, i), y = keyByte(b, i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// Starts with all 20 kind bits set and clears those whose switch bit is in drawFlags2.
uint32_t zuGetEnabledMapKinds(uint32_t, uint32_t drawFlags2) {
    uint32_t enabled = 0xFFFFF;
    for (const ZuShaderKindSwitch& s : kZuShaderKindSwitches)
        if (drawFlags2 & s.drawBit)
            enabled &= ~s.kind;
    return enabled;
}

// Options not set here stay 0. Both the requests and the lookups for primitives must build their
// keys this way, or a compiled program would not be found.
void zuMakePrimShaderKey(ZUS_SHADER_KEY* key, int lighting, int normals, int colours, int textured,
                         int textureMode) {
    ZUS_SHADER_PROFILE p;
    zuInitShaderProfile(&p);
    p.option[ZU_OPT_LIGHTING] = lighting;
    p.option[ZU_OPT_VTX_NORMAL] = normals;
    p.option[ZU_OPT_VTX_COLOR] = colours;
    p.option[ZU_OPT_SPECULAR] = 1;
    if (textured) {
        p.option[ZU_OPT_MAP_BASE] = 1;
        // Texture mode 1 is stored as coordinate set -1; every other mode uses set 0.
        p.option[ZU_OPT_TEXCOORD0] = textureMode == 1 ? -1 : 0;
    }
    zuMakeShaderKey(key, &p);
}

// Derives the shader options from vertex format, material and draw flags. Returns -1 without a
// material, leaving the profile cleared. Texture stages are handed out in a fixed order: the
// material's maps, then shadow maps, then the extra samplers.
int zuMakeMeshShaderProfile(ZUS_SHADER_PROFILE* profile, const ZUS_MATERIAL_ENTRY* entry,
                            uint32_t drawFlags, uint32_t drawFlags2, uint32_t subobjectFlags,
                            uint32_t v) {
    zuInitShaderProfile(profile);
    const ZUS_MATERIAL* material = standardMaterial(entry);
    if (material == nullptr)
        return -1;
    int32_t* p = profile->option;
    // A specular colour alone also switches the vertex colour option on.
    p[ZU_OPT_VTX_COLOR] = (v & (ZU_VTX_DIFFUSE | ZU_VTX_SPECULAR)) != 0;
    p[ZU_OPT_VTX_COLOR_SPECULAR] = (v & ZU_VTX_SPECULAR) != 0;
    p[ZU_OPT_VTX_NORMAL] = (v & (ZU_VTX_NORMAL | ZU_VTX_NORMAL_PACKED)) != 0;
    p[ZU_OPT_VTX_OBJECT_SPACE_NORMAL] = (v & ZU_VTX_OBJECT_NORMALS) != 0;
    p[ZU_OPT_VTX_REVERSE_TANGENT] = (v & ZU_VTX_TANGENT_REVERSED) != 0;
    p[ZU_OPT_VTX_TFM_MODE] = transformMode(v, subobjectFlags);

    // Material flag 0x2 skips the whole block, so lighting, specular and light counts stay 0.
    if (!(material->flags & 0x2)) {
        p[ZU_OPT_LIGHTING] = (drawFlags & 0x80) ? 0 : 1;
        // Draw flag 0x400 wins over 0x400000. With neither, specular needs a non-zero level and at
        // least one non-zero colour component.
        if (drawFlags & 0x400) {
            p[ZU_OPT_SPECULAR] = 0;
        } else if (drawFlags & 0x400000) {
            p[ZU_OPT_SPECULAR] = 1;
        } else {
            const ZUS_MATERIAL_COLOR* c = material->color.get();
            p[ZU_OPT_SPECULAR] =
                c != nullptr && c->specularLevel != 0.0f &&
                (c->specular[0] != 0.0f || c->specular[1] != 0.0f || c->specular[2] != 0.0f);
        }
        p[ZU_OPT_TWOSIDED_LIGHTING] = (material->flags & 0x8) ? 1 : 0;
        // Two bits each, so 0 to 3 lights: drawFlags 0x60000 gives 2 parallel lights and 1 point
        // light.
        p[ZU_OPT_NUM_FRAG_PARALLEL_LIGHT] = (drawFlags >> 16) & 3;
        p[ZU_OPT_NUM_FRAG_POINT_LIGHT] = (drawFlags >> 18) & 3;
    }

    const int stages = zuGetTextureStageCount();
    int walked = 0;
    if (!(drawFlags & 0x800)) {
        const uint32_t enabled = zuGetEnabledMapKinds(drawFlags, drawFlags2);
        const ZUS_TEXMAP* maps = material->maps.get();
        int count = maps != nullptr && material->mapCount > 0 ? material->mapCount : 0;
        count = count < stages ? count : stages;
        int coordinates = 0;
        // walked counts every map passed, even one that matches no kind, because each map keeps
        // its own stage. coordinates counts only the slots filled, and the loop ends at eight.
        for (; walked < count && coordinates < 8; ++walked) {
            const ZUS_TEXMAP& map = maps[walked];
            const uint32_t m = map.flags & enabled;
            for (const ZuShaderMapKind& kind : kZuShaderMapKinds) {
                // The whole masked value must equal the kind; this is not a bit test. A map whose
                // kind is switched off matches no non-zero kind and sets no option.
                if (m != kind.kind)
                    continue;
                // A table value of 0 stands for plain on, stored as 1.
                int32_t value = kind.value ? kind.value : 1;
                if (kind.kind == 0x1 && (map.flags & ZU_TEXMAP_NORMAL_AXES2))
                    value = 2;
                p[kind.option] = value;
                // Kind 0x400 uses a stage but no texture coordinate slot.
                if (kind.kind != 0x400)
                    p[ZU_OPT_TEXCOORD0 + coordinates++] = map.texCoordSet;
                break;
            }
        }
    }

    if (entry->kind & ZU_MATERIAL_KIND_LONG)
        p[ZU_OPT_USER_PROFILE] = static_cast<int32_t>(material->userProfile);

    if (!(drawFlags & 0x800)) {
        // Shadow maps go on from the first stage after the maps walked above.
        int c = walked;
        const uint32_t shadows = (drawFlags >> 29) & 3;
        if (shadows == 1 && c < stages) {
            p[ZU_OPT_SHADOW_MAPS] = 1;
            c += 1;
        } else if (shadows == 2) {
            // Two shadow maps shrink to one when a single stage is left, and to none when the
            // stages are used up.
            if (c + 1 < stages) {
                p[ZU_OPT_SHADOW_MAPS] = 2;
                c += 2;
            } else if (c < stages) {
                p[ZU_OPT_SHADOW_MAPS] = 1;
                c += 1;
            }
        }
        for (int k = 0; k < 6; ++k) {
            // Bits 26 to 31 ask for the six samplers. Each takes one stage; a sampler that finds
            // none left is dropped without a message.
            if ((drawFlags2 & (0x4000000u << k)) && c < stages) {
                p[ZU_OPT_SAMPLER2D1 + k] = 1;
                ++c;
            }
        }
    }
    // Bits 2 to 9 as one number: drawFlags2 of 0x14 gives 5.
    p[ZU_OPT_USER_PROFILE_DRAWOBJ] = (drawFlags2 >> 2) & 0xFF;
    return 0;
}

// Sets only the vertex colour and skinning options; without a material the skinning mode stays 0.
void zuMakeDebugShaderProfile(uint32_t vertexFormat, ZUS_SHADER_PROFILE* profile,
                              const ZUS_MATERIAL_ENTRY* material, uint32_t subobjectFlags,
                              int colourFlag) {
    zuInitShaderProfile(profile);
    profile->option[ZU_OPT_VTX_COLOR] = colourFlag;
    if (standardMaterial(material) != nullptr)
        profile->option[ZU_OPT_VTX_TFM_MODE] = transformMode(vertexFormat, subobjectFlags);
}

int zuRequestShaderProfile(const ZUS_SHADER_PROFILE* profile) {
    ZUS_SHADER_KEY key;
    return zuRequestShaderKey(zuMakeShaderKey(&key, profile));
}

int zuRequestPrimShader(int lighting, int normals, int colours, int textured, int textureMode) {
    ZUS_SHADER_KEY key;
    zuMakePrimShaderKey(&key, lighting, normals, colours, textured, textureMode);
    return zuRequestShaderKey(&key);
}

int zuGetTextureStageCount() { return D3D9_TEXTURE_STAGE_COUNT; }

// ---- program cache ----

size_t zuCalcShaderCacheSize(int count) {
    return count > 0
               ? static_cast<size_t>(count) * (sizeof(ZUS_SHADER_KEY) + sizeof(ZUS_SHADER_PROGRAM))
               : 0;
}

void zuClearShaderSettings(ZUS_SHADER_SETTINGS* out) { std::memset(out, 0, sizeof *out); }

// Takes over storage of at least zuCalcShaderCacheSize(count) bytes, which must be aligned for
// both record types and outlive the cache. Null storage or no count gives an empty cache that
// accepts no request. The counts are reset without releasing programs, so a cache in use needs
// zuReleaseShaderPrograms first.
int zuInitShaderCache(const ZUS_SHADER_SETTINGS* s, void* storage, int count) {
    settings = *s;
    capacity = storage != nullptr && count > 0 ? count : 0;
    keys = capacity ? static_cast<ZUS_SHADER_KEY*>(storage) : nullptr;
    programs = capacity ? reinterpret_cast<ZUS_SHADER_PROGRAM*>(keys + capacity) : nullptr;
    requested = compiled = 0;
    currentProgram = nullptr;
    return zuRequestBuiltinShaders();
}

const ZUS_SHADER_SETTINGS* zuGetShaderSettings() { return &settings; }

// Queues 24 primitive and 6 debug variants. Returns the result of the last request alone: its
// index, or -1 when it did not fit.
int zuRequestBuiltinShaders() {
    std::memset(&currentKey, 0, sizeof currentKey);
    int result = 0;
    for (int lighting = 0; lighting < 2; ++lighting)
        for (int normals = 0; normals < 2; ++normals)
            for (int colours = 0; colours < 2; ++colours) {
                result = zuRequestPrimShader(lighting, normals, colours, 0, 0);
                result = zuRequestPrimShader(lighting, normals, colours, 1, 0);
                result = zuRequestPrimShader(lighting, normals, colours, 1, 1);
            }
    for (int colour = 0; colour < 2; ++colour)
        for (int mode = 0; mode < 3; ++mode) {
            ZUS_SHADER_PROFILE p;
            zuInitShaderProfile(&p);
            p.option[ZU_OPT_VTX_COLOR] = colour;
            p.option[ZU_OPT_VTX_TFM_MODE] = mode;
            result = zuRequestShaderProfile(&p);
        }
    return result;
}

// Searches compiled and pending records alike, so a key is never entered twice. Returns the
// record's index or -1 when the cache is full. The index holds only until zuSetShaderProgram moves
// records.
int zuRequestShaderKey(const ZUS_SHADER_KEY* key) {
    for (int i = 0; i < requested; ++i)
        if (sameKey(programs[i].key, *key))
            return i;
    if (requested >= capacity)
        return -1;
    clearRecord(&programs[requested], *key);
    return requested++;
}

// Gives the first pending profile and the number still waiting, this one included. The profile is
// left unchanged when none waits. Handing the result to zuSetShaderProgram, even a failed one,
// moves on to the next.
int zuGetPendingShaderProfile(ZUS_SHADER_PROFILE* profile) {
    const int pending = requested - compiled;
    if (pending > 0)
        zuUnpackShaderKey(profile, &programs[compiled].key);
    return pending;
}

// Frees objects that never reached a record; each pointer is checked on its own and none is
// cleared.
void zuReleaseShaderObjects(const ZUS_SHADER_OBJECTS* p) {
    if (p->vertexTable)
        p->vertexTable->Release();
    if (p->vertexShader)
        p->vertexShader->Release();
    if (p->pixelTable)
        p->pixelTable->Release();
    if (p->pixelShader)
        p->pixelShader->Release();
}

// Stores a finished program under its profile's key and takes over its objects. A pending key
// moves into the sorted part; a compiled one is replaced in place. A key nobody requested is added
// first.
void zuSetShaderProgram(const ZUS_SHADER_OBJECTS* program, const ZUS_SHADER_PROFILE* profile) {
    ZUS_SHADER_KEY key;
    zuMakeShaderKey(&key, profile);
    int index = -1;
    for (int i = compiled; i < requested && index < 0; ++i)
        if (sameKey(programs[i].key, key))
            index = i;
    for (int i = 0; i < compiled && index < 0; ++i)
        if (sameKey(programs[i].key, key))
            index = i;
    if (index < 0)
        index = zuRequestShaderKey(&key);
    if (index < 0) {
        // A full cache has no record for a new key: what was handed over is not kept.
        std::fprintf(stderr,
                     "zuSetShaderProgram: the shader cache is full; the program is dropped\n");
        // The objects were handed over, so they are released here or they would leak.
        if (program->state == 1)
            zuReleaseShaderObjects(program);
        return;
    }
    ZUS_SHADER_PROGRAM* record;
    if (index < compiled) {
        record = &programs[index];
        // The key and so the sorted position stay the same; only the old objects must go.
        zuReleaseShaderProgram(record);
    } else {
        // Records move: the current program is found again by its key.
        ZUS_SHADER_KEY currentProgramKey{};
        const bool hadCurrent = currentProgram != nullptr;
        if (hadCurrent)
            currentProgramKey = currentProgram->key;
        // Frees slot compiled for the insertion. With 3 compiled and the key at index 5, the
        // pending record in slot 3 moves to slot 5.
        if (index != compiled)
            programs[index] = programs[compiled];  // the first pending one takes its slot
        int p = compiled;
        // Shifts larger keys up by one until the new key's place is free, keeping keys and
        // programs in step.
        while (p > 0 && zuCompareShaderKey(&keys[p - 1], &key) > 0) {
            programs[p] = programs[p - 1];
            keys[p] = keys[p - 1];
            --p;
        }
        keys[p] = key;
        clearRecord(&programs[p], key);
        ++compiled;
        record = &programs[p];
        // After the shift the old pointer may refer to a neighbour. The search must come after
        // compiled has grown, or it would miss the last record.
        if (hadCurrent)
            currentProgram = zuFindShaderProgram(&currentProgramKey);
    }
    if (program->state == 1) {
        record->state = 1;
        record->vertexShader = program->vertexShader;
        record->pixelShader = program->pixelShader;
        record->vertexTable = program->vertexTable;
        record->pixelTable = program->pixelTable;
        // Needs the tables stored in the record just above.
        zuLookupShaderUniforms(record, profile);
    } else {
        // A failed program still counts as compiled, so it is not handed out as pending again,
        // while zuFindShaderProgram passes over it.
        record->state = 0;
    }
}

// Halves the sorted part until lo is the last key not above the wanted one. With 5 keys and the
// match at 3, lo and hi go 0,5 then 2,5 then 3,5 then 3,4. Returns null for an empty cache, an
// unknown key or a program that failed.
ZUS_SHADER_PROGRAM* zuFindShaderProgram(const ZUS_SHADER_KEY* key) {
    int lo = 0, hi = compiled;
    while (lo + 1 < hi) {
        const int mid = (lo + hi) / 2;
        if (zuCompareShaderKey(&keys[mid], key) <= 0)
            lo = mid;
        else
            hi = mid;
    }
    if (lo < compiled && sameKey(programs[lo].key, *key) && programs[lo].state == 1)
        return &programs[lo];
    return nullptr;
}

// A null program unbinds both shaders, so nothing of the previous draw stays bound.
void zuBindProgramShaders(const ZUS_SHADER_PROGRAM* program) {
    IDirect3DDevice9* device = zuGetDevice();
    if (device == nullptr)
        return;
    device->SetVertexShader(program ? program->vertexShader : nullptr);
    device->SetPixelShader(program ? program->pixelShader : nullptr);
}

// When the current key has no usable program, currentProgram becomes null and no shader is bound.
void zuBindShaderProgram() {
    currentProgram = zuFindShaderProgram(&currentKey);
    zuBindProgramShaders(currentProgram);
}

// Clears the pointers it releases, so a second call does nothing. Key and state are left alone;
// the callers see to them.
void zuReleaseShaderProgram(ZUS_SHADER_PROGRAM* program) {
    if (program->vertexShader) {
        if (program->vertexTable)
            program->vertexTable->Release();
        program->vertexShader->Release();
        program->vertexTable = nullptr;
        program->vertexShader = nullptr;
    }
    if (program->pixelShader) {
        if (program->pixelTable)
            program->pixelTable->Release();
        program->pixelShader->Release();
        program->pixelTable = nullptr;
        program->pixelShader = nullptr;
    }
}

void zuReleaseShaderPrograms() {
    for (int i = 0; i < compiled; ++i)
        zuReleaseShaderProgram(&programs[i]);
    // requested stays, so every record becomes pending again and can be compiled anew for a
    // recreated device.
    compiled = 0;
    currentProgram = nullptr;
}

// Forgets the pending requests but keeps the compiled programs; built-in variants already compiled
// are found, not added again.
int zuResetShaderRequests() {
    requested = compiled;
    return zuRequestBuiltinShaders();
}

int zuGetShaderRequestedCount() { return requested; }
int zuGetShaderCompiledCount() { return compiled; }
// Reaches pending records too. The pointer holds only until records move.
ZUS_SHADER_PROGRAM* zuGetShaderProgramRecord(int index) {
    return index >= 0 && index < requested ? &programs[index] : nullptr;
}
ZUS_SHADER_KEY* zuGetCurrentShaderKey() { return &currentKey; }
ZUS_SHADER_PROGRAM* zuGetCurrentShaderProgram() { return currentProgram; }
void zuSetCurrentShaderProgram(ZUS_SHADER_PROGRAM* program) { currentProgram = program; }

// Requests the shaders of an object's meshes ahead of drawing. Returns the total number of
// requested records, or -1 at the first failure; requests made before it stay in the cache.
int zuRequestObjectShaders(ZUS_OBJECT* object, uint32_t flagsA, uint32_t flagsB) {
    if (object == nullptr)
        return requested;
    const ZUS_SUBOBJECT* subobjects = object->subobjects.get();
    const ZUS_MATERIAL_ENTRY* materials = object->materials.get();
    const ZUS_VERTEX_LIST_ENTRY* lists = object->vertexLists.get();
    for (int s = 0; subobjects != nullptr && s < object->subobjectCount; ++s) {
        const ZUS_SUBOBJECT& sub = subobjects[s];
        // Only subobjects carrying both pass bits are considered.
        if (!(sub.type & ZU_SUBOBJECT_PASS_A) || !(sub.type & ZU_SUBOBJECT_PASS_B))
            continue;
        const ZUS_MESH* meshes = sub.meshes.get();
        for (int m = 0; meshes != nullptr && m < sub.meshCount; ++m) {
            const ZUS_MESH& mesh = meshes[m];
            if (materials == nullptr || mesh.material < 0 ||
                mesh.material >= object->materialCount) {
                std::fprintf(stderr, "zuRequestObjectShaders: a mesh names material %d of %d\n",
                             mesh.material, object->materialCount);
                return -1;
            }
            // A mesh without a usable vertex list keeps format 0, meaning no vertex colours,
            // normals or skinning.
            uint32_t format = 0;
            if (lists != nullptr && mesh.vertexList >= 0 &&
                mesh.vertexList < object->vertexListCount)
                if (const ZUS_VERTEX_LIST* list = zuGetEntryVertexList(&lists[mesh.vertexList]))
                    format = list->format;
            ZUS_SHADER_PROFILE profile;
            if (zuMakeMeshShaderProfile(&profile, &materials[mesh.material], flagsA, flagsB,
                                        sub.type, format) < 0)
                return -1;
            if (zuRequestShaderProfile(&profile) < 0)
                return -1;
            // A skinned mesh also gets the variant with mode 0, so the same material can be drawn
            // unskinned.
            if (profile.option[ZU_OPT_VTX_TFM_MODE] != 0) {
                profile.option[ZU_OPT_VTX_TFM_MODE] = 0;
                if (zuRequestShaderProfile(&profile) < 0)
                    return -1;
            }
        }
    }
    return requested;
}
