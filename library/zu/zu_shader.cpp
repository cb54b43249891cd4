// Shader profiles, keys and the program cache.
#include "library/zu/zu_shader.h"

#include <cstdio>
#include <cstring>

#include "library/zu/zu_device.h"
#include "library/zu/zu_shader_tables.h"
#include "platform/d3d9/d3d9_layer.h"

namespace {

ZUS_SHADER_SETTINGS settings{};
ZUS_SHADER_KEY* keys = nullptr;
ZUS_SHADER_PROGRAM* programs = nullptr;
int capacity = 0;
int requested = 0;
int compiled = 0;
ZUS_SHADER_KEY currentKey{};
ZUS_SHADER_PROGRAM* currentProgram = nullptr;

// Options already reported as out of range (one line each per run).
uint64_t reportedOptions = 0;

// The key as one 128-bit number in two halves.
struct Wide {
    uint64_t low, high;
};

void shiftLeft(Wide& v, int bits) {
    v.high = (v.high << bits) | (v.low >> (64 - bits));
    v.low <<= bits;
}

void shiftRight(Wide& v, int bits) {
    v.low = (v.low >> bits) | (v.high << (64 - bits));
    v.high >>= bits;
}

uint8_t keyByte(const ZUS_SHADER_KEY* key, int i) {
    return static_cast<uint8_t>(key->word[i / 4] >> (8 * (i % 4)));
}

bool sameKey(const ZUS_SHADER_KEY& a, const ZUS_SHADER_KEY& b) {
    return std::memcmp(a.word, b.word, sizeof a.word) == 0;
}

void clearRecord(ZUS_SHADER_PROGRAM* record, const ZUS_SHADER_KEY& key) {
    std::memset(record, 0, sizeof *record);
    record->key = key;
}

void releaseObjects(const ZUS_SHADER_OBJECTS* p) {
    if (p->vertexTable)
        p->vertexTable->Release();
    if (p->vertexShader)
        p->vertexShader->Release();
    if (p->pixelTable)
        p->pixelTable->Release();
    if (p->pixelShader)
        p->pixelShader->Release();
}

}  // namespace

// ---- profile and key ----

void zuInitShaderProfile(ZUS_SHADER_PROFILE* profile) { std::memset(profile, 0, sizeof *profile); }

ZUS_SHADER_KEY* zuMakeShaderKey(ZUS_SHADER_KEY* key, const ZUS_SHADER_PROFILE* profile) {
    Wide v{0, 0};
    for (int k = ZU_SHADER_OPTION_COUNT - 1; k >= 0; --k) {
        const ZuShaderOptionField f = kZuShaderOptionFields[k];
        const uint32_t mask = (1u << f.bits) - 1;
        const uint32_t stored = static_cast<uint32_t>(profile->option[k] - f.bias);
        if (stored > mask && !(reportedOptions & (uint64_t(1) << k))) {
            reportedOptions |= uint64_t(1) << k;
            std::fprintf(stderr,
                         "zuMakeShaderKey: shader option %d has the value %d, outside %d .. %d; "
                         "only its low bits are kept\n",
                         k, profile->option[k], f.bias, f.bias + static_cast<int>(mask));
        }
        shiftLeft(v, f.bits);
        v.low |= stored & mask;
    }
    key->word[0] = static_cast<uint32_t>(v.low);
    key->word[1] = static_cast<uint32_t>(v.low >> 32);
    key->word[2] = static_cast<uint32_t>(v.high);
    key->word[3] = static_cast<uint32_t>(v.high >> 32);
    return key;
}

void zuUnpackShaderKey(ZUS_SHADER_PROFILE* profile, const ZUS_SHADER_KEY* key) {
    Wide v{key->word[0] | (uint64_t(key->word[1]) << 32),
           key->word[2] | (uint64_t(key->word[3]) << 32)};
    for (int k = 0; k < ZU_SHADER_OPTION_COUNT; ++k) {
        const ZuShaderOptionField f = kZuShaderOptionFields[k];
        profile->option[k] = static_cast<int32_t>(v.low & ((1u << f.bits) - 1)) + f.bias;
        shiftRight(v, f.bits);
    }
}

int zuCompareShaderKey(const ZUS_SHADER_KEY* a, const ZUS_SHADER_KEY* b) {
    for (int i = 0; i < 16; ++i) {
        const uint8_t x = keyByte(a, i), y = keyByte(b, i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

uint32_t zuGetEnabledMapKinds(uint32_t, uint32_t drawFlags2) {
    uint32_t enabled = 0xFFFFF;
    for (const ZuShaderKindSwitch& s : kZuShaderKindSwitches)
        if (drawFlags2 & s.drawBit)
            enabled &= ~s.kind;
    return enabled;
}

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
        p.option[ZU_OPT_TEXCOORD0] = textureMode == 1 ? -1 : 0;
    }
    zuMakeShaderKey(key, &p);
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

int zuRequestShaderKey(const ZUS_SHADER_KEY* key) {
    for (int i = 0; i < requested; ++i)
        if (sameKey(programs[i].key, *key))
            return i;
    if (requested >= capacity)
        return -1;
    clearRecord(&programs[requested], *key);
    return requested++;
}

int zuGetPendingShaderProfile(ZUS_SHADER_PROFILE* profile) {
    const int pending = requested - compiled;
    if (pending > 0)
        zuUnpackShaderKey(profile, &programs[compiled].key);
    return pending;
}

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
        if (program->state == 1)
            releaseObjects(program);
        return;
    }
    ZUS_SHADER_PROGRAM* record;
    if (index < compiled) {
        record = &programs[index];
        zuReleaseShaderProgram(record);
    } else {
        // Records move: the current program is found again by its key.
        ZUS_SHADER_KEY currentProgramKey{};
        const bool hadCurrent = currentProgram != nullptr;
        if (hadCurrent)
            currentProgramKey = currentProgram->key;
        if (index != compiled)
            programs[index] = programs[compiled];  // the first pending one takes its slot
        int p = compiled;
        while (p > 0 && zuCompareShaderKey(&keys[p - 1], &key) > 0) {
            programs[p] = programs[p - 1];
            keys[p] = keys[p - 1];
            --p;
        }
        keys[p] = key;
        clearRecord(&programs[p], key);
        ++compiled;
        record = &programs[p];
        if (hadCurrent)
            currentProgram = zuFindShaderProgram(&currentProgramKey);
    }
    if (program->state == 1) {
        record->state = 1;
        record->vertexShader = program->vertexShader;
        record->pixelShader = program->pixelShader;
        record->vertexTable = program->vertexTable;
        record->pixelTable = program->pixelTable;
        zuLookupShaderUniforms(record, profile);
    } else {
        record->state = 0;
    }
}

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

void zuBindProgramShaders(const ZUS_SHADER_PROGRAM* program) {
    IDirect3DDevice9* device = zuGetDevice();
    if (device == nullptr)
        return;
    device->SetVertexShader(program ? program->vertexShader : nullptr);
    device->SetPixelShader(program ? program->pixelShader : nullptr);
}

void zuBindShaderProgram() {
    currentProgram = zuFindShaderProgram(&currentKey);
    zuBindProgramShaders(currentProgram);
}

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
    compiled = 0;
    currentProgram = nullptr;
}

int zuResetShaderRequests() {
    requested = compiled;
    return zuRequestBuiltinShaders();
}

int zuGetShaderRequestedCount() { return requested; }
int zuGetShaderCompiledCount() { return compiled; }
ZUS_SHADER_PROGRAM* zuGetShaderProgramRecord(int index) {
    return index >= 0 && index < requested ? &programs[index] : nullptr;
}
ZUS_SHADER_KEY* zuGetCurrentShaderKey() { return &currentKey; }
ZUS_SHADER_PROGRAM* zuGetCurrentShaderProgram() { return currentProgram; }
void zuSetCurrentShaderProgram(ZUS_SHADER_PROGRAM* program) { currentProgram = program; }

// Stands for requesting a model's shader programs for now: nothing is requested.
int zuRequestObjectShaders(ZUS_OBJECT*, uint32_t, uint32_t) { return requested; }
