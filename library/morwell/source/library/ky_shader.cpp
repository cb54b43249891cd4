/*
 * Builds the shader programs the zu library is waiting for out of a precompiled archive, and
 * queues shader work for the draw thread. kyShaderLoadPending takes one pending profile at a time,
 * turns it into a key and the key into a member name, creates the vertex and pixel shader from the
 * two members, and stores the result back, which brings up the next profile. The request functions
 * only pack their arguments into a word array for kyDrawRequest, so whatever they point to must
 * stay valid until the request has been handled.
 */
#include "library/morwell/source/library/ky_shader.h"

#include <cstdio>
#include <cstring>

#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/zu/zu_device.h"
#include "library/zu/zu_shader.h"
#include "platform/d3d9/d3d9_shader_blob.h"
#include "platform/d3dx9/d3dx9.h"

namespace {

// Borrowed, not owned: nothing here frees the archive, so it must outlive its use by
// kyShaderLoadPendingIfSet.
void* shaderArchive = nullptr;
// Not cleared again, so the waiting programs are reported once and not at every pass.
bool reportedNoDevice = false;

// Exactly 32 digits, one for each value of a five-bit group.
constexpr char kKeyDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";

template <class T>
void releaseIf(T* object) {
    if (object != nullptr)
        object->Release();
}

// The blob header's two words: the magic and the blob's size.
constexpr size_t kBlobHeadBytes = 8;

// The member's shader code, when the member holds a whole blob. Nothing past
// the member's size is read: the header only when the member holds it.
const DWORD* memberCode(void* archive, const char* name) {
    KY_ARC_ENTRY* entry = nullptr;
    void* data = kyArcGetByName(archive, name, &entry);
    if (data == nullptr || entry == nullptr)
        return nullptr;
    // A member shorter than 8 bytes is given size 0 without its header being read, and is then
    // refused like any other broken one.
    const size_t size = entry->size >= kBlobHeadBytes ? d3d9ShaderBlobSize(data) : 0;
    // A blob smaller than its member is accepted, so bytes after the shader do no harm; a blob
    // that claims more than the member holds is refused.
    if (size == 0 || size > entry->size) {
        std::fprintf(stderr, "kyShaderLoadPending: member %s is not a whole shader\n", name);
        return nullptr;
    }
    return static_cast<const DWORD*>(data);
}

// Creates the pair of one key from its two members; state 0 when it cannot.
ZUS_SHADER_OBJECTS createPair(IDirect3DDevice9* device, const DWORD* vertexCode,
                              const DWORD* pixelCode) {
    ZUS_SHADER_OBJECTS made{1, nullptr, nullptr, nullptr, nullptr};
    // The steps stop at the first failure and the later pointers stay null, so the clean-up can
    // pass all four to releaseIf whichever step failed.
    if (FAILED(device->CreateVertexShader(vertexCode, &made.vertexShader)) ||
        FAILED(D3DXGetShaderConstantTable(vertexCode, &made.vertexTable)) ||
        FAILED(device->CreatePixelShader(pixelCode, &made.pixelShader)) ||
        FAILED(D3DXGetShaderConstantTable(pixelCode, &made.pixelTable))) {
        releaseIf(made.vertexTable);
        releaseIf(made.vertexShader);
        releaseIf(made.pixelTable);
        releaseIf(made.pixelShader);
        return {0, nullptr, nullptr, nullptr, nullptr};
    }
    return made;
}

}  // namespace

int kyShaderReqLoadSet(void* archive) {
    uintptr_t params[KY_DRAW_REQ_WORDS] = {reinterpret_cast<uintptr_t>(archive)};
    return kyDrawRequest(KY_REQ_LOAD_SHADER_SET, params);
}

void kyShaderSetArchive(void* archive) { shaderArchive = archive; }
void* kyShaderGetArchive() { return shaderArchive; }

int kyShaderKeyToName(const ZUS_SHADER_KEY* key, char* out) {
    // Digit i holds the bits from 127 - 3 - 5 (i - 1) down: the first one three bits.
    for (int i = 0; i < 26; ++i) {
        // The 128 bits split into 3 + 25 * 5: digit 0 starts at bit 125, digit 1 at bit 120, and
        // digit 25 at bit 0.
        const int low = i == 0 ? 125 : 125 - 5 * i;
        uint32_t digit = 0;
        for (int bit = 0; bit < (i == 0 ? 3 : 5); ++bit) {
            // Bits are fetched one by one because a digit can straddle two words: digit 19 starts
            // at bit 30 and takes bits 30 and 31 from word 0 and 32 to 34 from word 1. A key with
            // nothing but bit 127 set gives a 4 followed by 25 zeros.
            const int at = low + bit;
            digit |= ((key->word[at / 32] >> (at % 32)) & 1u) << bit;
        }
        out[i] = kKeyDigits[digit];
    }
    out[26] = '\0';
    return 26;
}

int kyShaderLoadPending(void* archive) {
    ZUS_SHADER_PROFILE profile;
    int pending = zuGetPendingShaderProfile(&profile);
    IDirect3DDevice9* device = zuGetDevice();
    if (pending > 0 && (device == nullptr || archive == nullptr)) {
        // Nothing can be created now; the requests wait for a later pass.
        if (!reportedNoDevice) {
            reportedNoDevice = true;
            std::fprintf(stderr, "kyShaderLoadPending: no device or archive; %d programs wait\n",
                         pending);
        }
        return pending;
    }
    while (pending > 0) {
        ZUS_SHADER_KEY key;
        zuMakeShaderKey(&key, &profile);
        // Room for 26 digits, a four-character extension and the terminator, 31 bytes in all.
        char name[32];
        kyShaderKeyToName(&key, name);
        std::strcpy(name + 26, ".VSH");
        const DWORD* vertexCode = memberCode(archive, name);
        std::strcpy(name + 26, ".PSH");
        // Without the vertex half the pixel half is of no use, so it is not looked up.
        const DWORD* pixelCode = vertexCode != nullptr ? memberCode(archive, name) : nullptr;
        // Cuts the extension off again, since the messages below name the pair and not one member.
        name[26] = '\0';
        ZUS_SHADER_OBJECTS made{0, nullptr, nullptr, nullptr, nullptr};
        if (vertexCode == nullptr || pixelCode == nullptr) {
            std::fprintf(stderr, "kyShaderLoadPending: the shader archive has no pair for %s\n",
                         name);
        } else {
            made = createPair(device, vertexCode, pixelCode);
            if (made.state != 1)
                std::fprintf(stderr, "kyShaderLoadPending: the pair %s cannot be created\n", name);
        }
        // Stored either way (without a program when it failed), so the loop moves on.
        zuSetShaderProgram(&made, &profile);
        const int left = zuGetPendingShaderProfile(&profile);
        // The count must fall at every pass. If 5 were pending and 5 are still left, the same
        // profile would come back for ever, so the loop gives up.
        if (left >= pending) {
            std::fprintf(stderr, "kyShaderLoadPending: %d requests cannot be stored\n", left);
            return left;
        }
        pending = left;
    }
    return pending;
}

void kyShaderLoadPendingIfSet() {
    if (shaderArchive != nullptr)
        kyShaderLoadPending(shaderArchive);
}

// The two output addresses travel as plain words, so the places they name must still exist when
// the draw thread handles the request, as must the byte code.
int kyShaderReqCreate(const void* vertexCode, const void* pixelCode,
                      IDirect3DVertexShader9** vertexOut, IDirect3DPixelShader9** pixelOut,
                      uintptr_t unused0, uintptr_t unused1, uintptr_t unused2, uintptr_t unused3) {
    const uintptr_t params[KY_DRAW_REQ_WORDS] = {reinterpret_cast<uintptr_t>(vertexCode),
                                                 reinterpret_cast<uintptr_t>(pixelCode),
                                                 reinterpret_cast<uintptr_t>(vertexOut),
                                                 reinterpret_cast<uintptr_t>(pixelOut),
                                                 unused0,
                                                 unused1,
                                                 unused2,
                                                 unused3};
    return kyDrawRequest(KY_REQ_CREATE_SHADER, params);
}

// The words not listed are zero, and a null shader travels as a zero word too.
int kyShaderReqRelease(IDirect3DVertexShader9* vertexShader, IDirect3DPixelShader9* pixelShader) {
    const uintptr_t params[KY_DRAW_REQ_WORDS] = {reinterpret_cast<uintptr_t>(vertexShader),
                                                 reinterpret_cast<uintptr_t>(pixelShader)};
    return kyDrawRequest(KY_REQ_RELEASE_SHADER, params);
}

int kyShaderCreateSizedAsync(const void*, uint32_t, const void*, uint32_t, IDirect3DVertexShader9**,
                             IDirect3DPixelShader9**) {
    return -1;
}

void kyShaderSetLoaded() {}
