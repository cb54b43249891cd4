/*
 * Creates Direct3D textures for the entries of texture lists and binds them, or the user and
 * shadow slots, to device stages. A list is laid out by zuInitTexList, its entries are filled by
 * zuCreateTexture, and zuSetTexList makes it the one that indices refer to. The current list, the
 * filter lock, the default sampler state and the slots are file-level state without locking. The
 * two slot reset functions must run before slots are applied, since they supply the identity
 * matrices and sampler defaults.
 */
#include "library/zu/zu_texture.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "library/zu/zu_device.h"
#include "library/zu/zu_draw.h"
#include "library/zu/zu_texconv.h"
#include "platform/d3d9/d3d9_handle.h"
#include "platform/d3dx9/d3dx9_tex.h"

namespace {

// The texture pointer is stored without taking a reference, so whoever sets it must keep the
// texture alive while the slot can be applied.
struct UserSlot {
    IDirect3DBaseTexture9* texture;
    ZUS_MATRIX matrix;
    ZUS_SAMPLER_STATE state;
};

// Shares the member names of UserSlot that applySlot relies on. The colour is not applied to a
// stage; it is read through zuGetShadowTextureColor.
struct ShadowSlot {
    IDirect3DBaseTexture9* texture;
    ZUS_MATRIX matrix;
    float color[3];
    ZUS_SAMPLER_STATE state;
};

// Borrowed: the list lives in its owner's buffer and must stay valid while it is current.
ZUS_TEXLIST* currentList = nullptr;
int filtersLocked = 0;
ZUS_SAMPLER_STATE defaultState;
UserSlot userSlots[ZU_USER_TEXTURES];
ShadowSlot shadowSlots[ZU_SHADOW_TEXTURES];
bool loggedListIndex = false;

// The header is a plain byte array, so its fields are copied out instead of being read through a
// cast pointer.
uint32_t read32(const ZUS_TEXINFO* e, size_t at) {
    uint32_t v;
    std::memcpy(&v, e->header + at, 4);
    return v;
}
uint32_t read16(const ZUS_TEXINFO* e, size_t at) {
    uint16_t v;
    std::memcpy(&v, e->header + at, 2);
    return v;
}
void write32(ZUS_TEXINFO* e, size_t at, uint32_t v) { std::memcpy(e->header + at, &v, 4); }
// Keeps the low 16 bits only, so a value above 65535 would be cut.
void write16(ZUS_TEXINFO* e, size_t at, uint32_t v) {
    const uint16_t h = static_cast<uint16_t>(v);
    std::memcpy(e->header + at, &h, 2);
}

// Minification codes: minification filter, mip filter, maximum anisotropy.
struct MinCode {
    uint32_t minFilter, mipFilter, anisotropy;
};
// The code is the row index: code 10, for instance, is anisotropic minification with point mip
// filtering and a maximum anisotropy of 4.
constexpr MinCode kMinCodes[12] = {
    {D3DTEXF_POINT, D3DTEXF_NONE, 4},         {D3DTEXF_LINEAR, D3DTEXF_NONE, 1},
    {D3DTEXF_POINT, D3DTEXF_POINT, 1},        {D3DTEXF_POINT, D3DTEXF_LINEAR, 1},
    {D3DTEXF_LINEAR, D3DTEXF_POINT, 1},       {D3DTEXF_LINEAR, D3DTEXF_LINEAR, 1},
    {D3DTEXF_ANISOTROPIC, D3DTEXF_NONE, 2},   {D3DTEXF_ANISOTROPIC, D3DTEXF_POINT, 2},
    {D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR, 2}, {D3DTEXF_ANISOTROPIC, D3DTEXF_NONE, 4},
    {D3DTEXF_ANISOTROPIC, D3DTEXF_POINT, 4},  {D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR, 4},
};

// Turns the two codes into the sampler values zuApplyTexFilters sends later. Minification codes of
// 12 and above fall back to row 0.
void deriveFilters(ZUS_TEXINFO* e, uint16_t minCode, uint16_t magCode) {
    const MinCode& m = kMinCodes[minCode < 12 ? minCode : 0];
    e->minFilter = m.minFilter;
    e->mipFilter = m.mipFilter;
    e->maxAnisotropy = m.anisotropy;
    // Magnification codes beyond 2 leave the filter as it was.
    constexpr uint32_t kMag[3] = {D3DTEXF_POINT, D3DTEXF_LINEAR, D3DTEXF_ANISOTROPIC};
    if (magCode < 3) {
        e->magFilter = kMag[magCode];
    }
}

void setTexture(int stage, IDirect3DBaseTexture9* texture) {
    if (IDirect3DDevice9* device = zuGetDevice()) {
        device->SetTexture(static_cast<DWORD>(stage), texture);
    }
}

// The values follow the field order of ZUS_SAMPLER_STATE; the 1 is the maximum anisotropy. Only
// addressing and border colour differ between the callers.
void stateDefaults(ZUS_SAMPLER_STATE* s, uint32_t address, uint32_t addressW, uint32_t border) {
    *s = ZUS_SAMPLER_STATE{
        address, address, addressW, border, D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_NONE, 0, 0,
        1,       0,       0,        0};
}

// Writes the slot's whole sampler state whether or not the filters are locked. A slot without a
// texture clears the stage's texture.
template <class Slot>
void applySlot(int stage, Slot& slot) {
    zuSetTextureMatrix(stage, &slot.matrix);
    zuApplySamplerState(stage, &slot.state);
    setTexture(stage, slot.texture);
}

}  // namespace

uint32_t zuGetTexInfoType(const ZUS_TEXINFO* e) { return read32(e, ZU_TEXHEADER_TYPE); }
uint32_t zuGetTexInfoWidth(const ZUS_TEXINFO* e) { return read16(e, ZU_TEXHEADER_WIDTH); }
uint32_t zuGetTexInfoHeight(const ZUS_TEXINFO* e) { return read16(e, ZU_TEXHEADER_HEIGHT); }
uint32_t zuGetTexInfoMips(const ZUS_TEXINFO* e) { return read32(e, ZU_TEXHEADER_MIPS) & 0xF; }
IDirect3DTexture9* zuGetTexInfoTexture(const ZUS_TEXINFO* e) {
    return d3d9HandleTexture(read32(e, ZU_TEXHEADER_TEXTURE));
}

size_t zuCalcTexListSize(int n) {
    return sizeof(ZUS_TEXLIST) + sizeof(ZUS_TEXINFO) * static_cast<size_t>(n > 0 ? n : 0);
}

// The buffer must hold zuCalcTexListSize(n) bytes, all of which are cleared. A count of zero or
// less gives an empty list with a null entries reference. Only entry 0 is marked with -1; the
// others start with identifier 0.
void zuInitTexList(ZUS_TEXLIST** list, int n, void* buffer) {
    auto* l = static_cast<ZUS_TEXLIST*>(buffer);
    std::memset(buffer, 0, zuCalcTexListSize(n));
    l->count = n > 0 ? n : 0;
    auto* entries = reinterpret_cast<ZUS_TEXINFO*>(static_cast<uint8_t*>(buffer) + sizeof *l);
    l->entries.set(n > 0 ? entries : nullptr);
    if (n > 0) {
        entries[0].identifier = -1;
    }
    if (list != nullptr) {
        *list = l;
    }
}

// Passing null is also the way to leave no list current; the -1 then reports that, not a failed
// call.
int zuSetTexList(ZUS_TEXLIST* list) {
    currentList = list;
    return list != nullptr ? 1 : -1;
}

ZUS_TEXLIST* zuGetTexList() { return currentList; }

ZUS_TEXINFO* zuGetTexListEntry(int index) {
    ZUS_TEXINFO* entries = currentList != nullptr ? currentList->entries.get() : nullptr;
    if (entries == nullptr || index < 0 || index >= currentList->count) {
        return nullptr;
    }
    return &entries[index];
}

void zuSetTexListTexture(int stage, int index) {
    ZUS_TEXINFO* entry = zuGetTexListEntry(index);
    // Reported once per run, so that a bad index used in every frame does not flood the log.
    // Negative indices and a missing list stay silent, and in all these cases the null entry
    // clears the stage below.
    if (entry == nullptr && index >= 0 && currentList != nullptr && !loggedListIndex) {
        loggedListIndex = true;
        std::fprintf(stderr, "zuSetTexListTexture: texture %d is not in the current list (%d)\n",
                     index, currentList->count);
    }
    zuSetTextureEntry(stage, entry);
}

int zuSetTextureEntry(int stage, const ZUS_TEXINFO* entry) {
    if (stage < 0 || stage >= ZU_TEXTURE_STAGES) {
        return -1;
    }
    if (entry == nullptr) {
        setTexture(stage, nullptr);
        return 1;
    }
    if (!filtersLocked) {
        zuApplyTexFilters(stage, entry);
    }
    // Clamping is set even while the filters are locked. Other layouts leave the stage's
    // addressing as it was.
    if (((zuGetTexInfoType(entry) >> 8) & 0xFF) == ZU_TEXEL_LINEAR) {
        zuSetTexAddress(stage, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
    }
    setTexture(stage, zuGetTexInfoTexture(entry));
    return 1;
}

void zuApplyTexFilters(int stage, const ZUS_TEXINFO* e) {
    const DWORD s = static_cast<DWORD>(stage);
    zuSetSamplerState(s, D3DSAMP_MINFILTER, e->minFilter);
    zuSetSamplerState(s, D3DSAMP_MIPFILTER, e->mipFilter);
    zuSetSamplerState(s, D3DSAMP_MAXANISOTROPY, e->maxAnisotropy);
    zuSetSamplerState(s, D3DSAMP_MAGFILTER, e->magFilter);
}

void zuSetTexAddress(int stage, uint32_t u, uint32_t v) {
    zuSetSamplerState(static_cast<DWORD>(stage), D3DSAMP_ADDRESSU, u);
    zuSetSamplerState(static_cast<DWORD>(stage), D3DSAMP_ADDRESSV, v);
}

// Affects zuSetTextureEntry only; zuApplyTexFilters and zuApplySamplerState still write filters
// when called directly.
void zuLockTexFilters(int on) { filtersLocked = on; }

namespace {
// Equals the offset at which zuMakeTextureImage places the texels.
constexpr uint64_t kImageHeader = 128;
constexpr uint64_t kPadAllowance = 0x10000;
}  // namespace

// The caller must have filled in the header copy first, since the type word decides how data is
// read and the sides size the image. An entry that still has a texture must be released
// beforehand, because its handle is overwritten here.
int zuCreateTexture(ZUS_TEXINFO* entry, const void* data, uint16_t minCode, uint16_t magCode,
                    int32_t identifier, uint32_t callerWord1, uint32_t callerWord2, uint32_t size) {
    if (entry == nullptr) {
        return -1;
    }
    // Stored before data is checked, so the identifier, caller words, codes and filters change
    // even when the call returns -1.
    entry->identifier = identifier;
    entry->callerWords[0] = callerWord1;
    entry->callerWords[1] = callerWord2;
    entry->minCode = minCode;
    entry->magCode = magCode;
    deriveFilters(entry, minCode, magCode);
    if (data == nullptr) {
        return -1;
    }
    IDirect3DTexture9* texture = nullptr;
    const uint32_t type = zuGetTexInfoType(entry);
    if (type == 0) {
        if (zuCreateTextureFromMemory(data, size, 0, D3DPOOL_DEFAULT, &texture) < 0) {
            return -1;
        }
    } else {
        const uint64_t imageSize =
            zuCalcTextureImageSize(zuGetTexInfoWidth(entry), zuGetTexInfoHeight(entry), type);
        // Pixel formats without a size have no image to write; a size the
        // texels cannot come near (a damaged header) is refused before an
        // image that large is allocated.
        if (imageSize == 0 || imageSize > UINT32_MAX) {
            return -1;
        }
        // For 1024 bytes of texels the limit is 128 + 4096 + 65536 = 69760 bytes, so a header
        // claiming 4096 x 4096 texels of 32 bits, over 67 million bytes, stops here. The fixed
        // allowance leaves room for small images and their rounding.
        if (imageSize > kImageHeader + uint64_t{size} * 4 + kPadAllowance) {
            std::fprintf(stderr,
                         "zuCreateTexture: texture %d claims %u x %u texels, far more than its "
                         "%u bytes; refused\n",
                         identifier, zuGetTexInfoWidth(entry), zuGetTexInfoHeight(entry), size);
            return -1;
        }
        std::vector<uint8_t> image(static_cast<size_t>(imageSize));
        const size_t written = zuMakeTextureImage(image.data(), image.size(), data, size, entry);
        if (written == 0) {
            std::fprintf(stderr, "zuCreateTexture: texture %d of type 0x%X cannot be converted\n",
                         identifier, type);
            return -1;
        }
        if (zuCreateTextureFromMemory(image.data(), static_cast<uint32_t>(written), 0,
                                      D3DPOOL_DEFAULT, &texture) < 0) {
            return -1;
        }
    }
    // The size of level 0 as created replaces the header's. These writes come last so that the
    // failure paths above leave size and texture alone.
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    write16(entry, ZU_TEXHEADER_WIDTH, desc.Width);
    write16(entry, ZU_TEXHEADER_HEIGHT, desc.Height);
    write32(entry, ZU_TEXHEADER_TEXTURE, d3d9HandleOf(texture));
    return 1;
}

// Reads the image's own format and mip count first and passes them on, so the texture keeps both;
// the NONPOW2 defaults keep its sides from being rounded to powers of two. The output pointer is
// written only on success, and the caller then owns the reference.
int zuCreateTextureFromMemory(const void* data, uint32_t size, DWORD usage, D3DPOOL pool,
                              IDirect3DTexture9** texture) {
    IDirect3DDevice9* device = zuGetDevice();
    D3DXIMAGE_INFO info{};
    if (device == nullptr || texture == nullptr ||
        D3DXGetImageInfoFromFileInMemory(data, size, &info) < 0) {
        return -1;
    }
    IDirect3DTexture9* made = nullptr;
    if (D3DXCreateTextureFromFileInMemoryEx(
            device, data, size, D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, info.MipLevels, usage,
            info.Format, pool, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &made) < 0 ||
        made == nullptr) {
        return -1;
    }
    *texture = made;
    return 1;
}

int zuCreateTextureDefault(const void* data, uint32_t size, IDirect3DTexture9** texture) {
    return zuCreateTextureFromMemory(data, size, 0, D3DPOOL_DEFAULT, texture);
}

int zuReleaseTexture(ZUS_TEXINFO* entry) {
    if (entry == nullptr) {
        return 1;
    }
    if (IDirect3DTexture9* texture = zuGetTexInfoTexture(entry)) {
        texture->Release();
    }
    // Clearing the handle is what makes a second call harmless to the texture. The type, sides,
    // codes and anisotropy stay in the entry.
    write32(entry, ZU_TEXHEADER_TEXTURE, 0);
    entry->callerWords[0] = entry->callerWords[1] = 0;
    entry->minFilter = entry->magFilter = entry->mipFilter = 0;
    entry->identifier = -1;
    return 1;
}

void zuInitSamplerState(ZUS_SAMPLER_STATE* state) {
    stateDefaults(state, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 0);
}

// Lookups outside the texture in u or v return the border colour, white with full alpha.
void zuInitShadowSamplerState(ZUS_SAMPLER_STATE* state) {
    stateDefaults(state, D3DTADDRESS_BORDER, D3DTADDRESS_WRAP, 0xFFFFFFFF);
}

void zuInitDefaultSamplerState() { zuInitSamplerState(&defaultState); }

// The state holds zeros until zuInitDefaultSamplerState has run.
const ZUS_SAMPLER_STATE* zuGetDefaultSamplerState() { return &defaultState; }

void zuApplySamplerState(int stage, const ZUS_SAMPLER_STATE* state) {
    // Walks the thirteen fields as an array, which relies on their order matching Direct3D's
    // numbering from 1: values[0] is D3DSAMP_ADDRESSU and values[9] is D3DSAMP_MAXANISOTROPY.
    // Reordering the struct would send values to the wrong states.
    const uint32_t* values = &state->addressU;
    for (int i = 0; i < 13; ++i) {
        zuSetSamplerState(static_cast<DWORD>(stage), static_cast<D3DSAMPLERSTATETYPE>(i + 1),
                          values[i]);
    }
}

// Drops the texture pointers without releasing them, as the slots own no reference.
void zuResetUserTextures() {
    for (UserSlot& slot : userSlots) {
        slot.texture = nullptr;
        zuMakeUnitMatrix(&slot.matrix);
        zuInitSamplerState(&slot.state);
    }
}

void zuSetUserTexture(int slot, IDirect3DBaseTexture9* texture, const ZUS_MATRIX* matrix,
                      const ZUS_SAMPLER_STATE* state) {
    if (slot < 0 || slot >= ZU_USER_TEXTURES) {
        std::fprintf(stderr, "zuSetUserTexture: slot %d does not exist\n", slot);
        return;
    }
    UserSlot& s = userSlots[slot];
    // The texture is replaced even by null, while a null matrix or state keeps what the slot
    // already had.
    s.texture = texture;
    if (matrix != nullptr) {
        s.matrix = *matrix;
    }
    if (state != nullptr) {
        s.state = *state;
    }
}

void zuResetShadowTextures() {
    for (ShadowSlot& slot : shadowSlots) {
        slot.texture = nullptr;
        zuMakeUnitMatrix(&slot.matrix);
        slot.color[0] = slot.color[1] = slot.color[2] = 0.0f;
        zuInitShadowSamplerState(&slot.state);
    }
}

// The context is not used. A slot out of range leaves the stage as it was instead of clearing it.
void zuApplyUserTexture(int stage, ZUS_DRAW_CONTEXT*, int slot) {
    if (slot >= 0 && slot < ZU_USER_TEXTURES) {
        applySlot(stage, userSlots[slot]);
    }
}

void zuApplyShadowTexture(int stage, ZUS_DRAW_CONTEXT*, int slot) {
    if (slot >= 0 && slot < ZU_SHADOW_TEXTURES) {
        applySlot(stage, shadowSlots[slot]);
    }
}

// Points into the slot itself, so a later zuResetShadowTextures shows through a pointer already
// handed out.
const float* zuGetShadowTextureColor(int slot) {
    return (slot >= 0 && slot < ZU_SHADOW_TEXTURES) ? shadowSlots[slot].color : nullptr;
}
