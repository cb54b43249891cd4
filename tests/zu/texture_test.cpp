// Texture lists, filter codes, binding and the sampler slots, on the null
// device; texture creation from image files and from the library's texels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "library/zu/zu_texture.h"
#include "platform/d3d9/d3d9_handle.h"
#include "tests/zu/device_null/device_null_fixture.h"
#include "tools/datakit/dk_texture.h"

namespace {

// Starts each test with the library initialised on the null device, no current texture list and
// the filter lock off. Both are set explicitly because they are library state outside the fixture
// that a test may change; the list is dropped again in TearDown since the tests keep it in local
// buffers.
class ZuTexture : public ZuNullDevice {
protected:
    void SetUp() override {
        ZuNullDevice::SetUp();
        ASSERT_EQ(zuInitDevice(device, &params, 4, 4), 0);
        zuSetTexList(nullptr);
        zuLockTexFilters(0);
    }
    void TearDown() override {
        zuSetTexList(nullptr);
        zuReleaseDeviceObjects();
        ZuNullDevice::TearDown();
    }
    DWORD sampler(DWORD stage, D3DSAMPLERSTATETYPE s) {
        DWORD v = 0;
        device->GetSamplerState(stage, s, &v);
        return v;
    }
    // GetTexture adds a reference, which is given back at once so that the live object counts stay
    // true. The pointer returned is therefore only good for comparing, not for keeping.
    IDirect3DBaseTexture9* bound(DWORD stage) {
        IDirect3DBaseTexture9* t = nullptr;
        device->GetTexture(stage, &t);
        if (t != nullptr) {
            t->Release();
        }
        return t;
    }
};

// An entry whose header copy comes from a GBIX image header.
void setHeader(ZUS_TEXINFO* e, uint32_t type, uint32_t width, uint32_t height, uint32_t mips) {
    const DkBytes header = dkWriteGbix(type, width, height, mips, {});
    std::memcpy(e->header, header.data(), 64);
}

DkBytes checker(uint32_t w, uint32_t h) {
    DkBytes t;
    for (uint32_t i = 0; i < w * h; ++i) {
        // The value alternates with the running index, so even widths give vertical stripes rather
        // than a chequered pattern: at width 4, texels 0 and 4 are both 0x20.
        const uint8_t v = (i & 1) ? 0xFF : 0x20;
        t.insert(t.end(), {v, 0x40, 0x80, 0xFF});
    }
    return t;
}

}  // namespace

TEST_F(ZuTexture, ListsLayOutTheirEntriesBehindTheCount) {
    EXPECT_EQ(8u + 96u * 3u, zuCalcTexListSize(3));
    EXPECT_EQ(8u, zuCalcTexListSize(0));
    // The 0xCC fill makes the zero identifiers below meaningful: they can only come from
    // zuInitTexList writing them.
    std::vector<uint8_t> buffer(zuCalcTexListSize(3), 0xCC);
    ZUS_TEXLIST* list = nullptr;
    zuInitTexList(&list, 3, buffer.data());
    ASSERT_EQ(reinterpret_cast<ZUS_TEXLIST*>(buffer.data()), list);
    EXPECT_EQ(3, list->count);
    ASSERT_EQ(reinterpret_cast<ZUS_TEXINFO*>(buffer.data() + 8), list->entries.get());
    // Only the first entry is marked -1; the others start at 0.
    EXPECT_EQ(-1, list->entries.get()[0].identifier);
    EXPECT_EQ(0, list->entries.get()[1].identifier);
    EXPECT_EQ(0, list->entries.get()[2].identifier);
    EXPECT_EQ(1, zuSetTexList(list));
    EXPECT_EQ(&list->entries.get()[2], zuGetTexListEntry(2));
    EXPECT_EQ(nullptr, zuGetTexListEntry(3));
    EXPECT_EQ(-1, zuSetTexList(nullptr));
}

TEST_F(ZuTexture, FilterCodesGiveTheirSamplerValues) {
    struct Case {
        uint16_t code;
        uint32_t minFilter, mipFilter, anisotropy;
    };
    // Filter values are D3DTEXTUREFILTERTYPE numbers: 0 none, 1 point, 2 linear, 3 anisotropic.
    // Code 7, for example, is anisotropic minification, point between mips and an anisotropy of 2.
    // Codes 12 and 14 give the same values as code 0.
    const Case cases[] = {
        {0, 1, 0, 4},  {1, 2, 0, 1},  {2, 1, 1, 1},  {3, 1, 2, 1},  {4, 2, 1, 1},
        {5, 2, 2, 1},  {6, 3, 0, 2},  {7, 3, 1, 2},  {8, 3, 2, 2},  {9, 3, 0, 4},
        {10, 3, 1, 4}, {11, 3, 2, 4}, {12, 1, 0, 4}, {14, 1, 0, 4},
    };
    for (const Case& c : cases) {
        ZUS_TEXINFO e{};
        // With no image the call returns -1, yet the filters, identifier and caller words are
        // already stored in the entry, which lets the table be checked without making a texture.
        EXPECT_EQ(-1, zuCreateTexture(&e, nullptr, c.code, 1, 5, 6, 7, 0));
        EXPECT_EQ(c.minFilter, e.minFilter) << c.code;
        EXPECT_EQ(c.mipFilter, e.mipFilter) << c.code;
        EXPECT_EQ(c.anisotropy, e.maxAnisotropy) << c.code;
        EXPECT_EQ(5, e.identifier);
        EXPECT_EQ(7u, e.callerWords[1]);
    }
    ZUS_TEXINFO e{};
    // The same entry is reused on purpose: the loop ends with code 2 leaving magFilter at 3, the
    // value that code 3 must then leave alone.
    for (uint16_t mag : {0, 1, 2}) {
        zuCreateTexture(&e, nullptr, 0, mag, 0, 0, 0, 0);
        EXPECT_EQ(uint32_t{mag} + 1u, e.magFilter);
    }
    zuCreateTexture(&e, nullptr, 0, 3, 0, 0, 0, 0);  // code 3 keeps the filter
    EXPECT_EQ(3u, e.magFilter);
}

TEST_F(ZuTexture, BindingEntriesStagesAndTheFilterLock) {
    std::vector<uint8_t> buffer(zuCalcTexListSize(2));
    ZUS_TEXLIST* list = nullptr;
    zuInitTexList(&list, 2, buffer.data());
    ZUS_TEXINFO* entries = list->entries.get();
    const DkBytes dds = dkWriteDds32(2, 2, checker(2, 2));
    // Filter code 5 means linear between mips and code 2, used for entry 1, means point, so the
    // mip filter read back from a stage shows which entry set it.
    ASSERT_EQ(1, zuCreateTexture(&entries[0], dds.data(), 5, 1, 0, 0, 0,
                                 static_cast<uint32_t>(dds.size())));
    // Entry 1 claims layout 0x72: bound, it forces clamped addressing.
    setHeader(&entries[1], 0x7206, 2, 2, 0);
    const DkBytes linear = checker(2, 2);
    ASSERT_EQ(1, zuCreateTexture(&entries[1], linear.data(), 2, 0, 1, 0, 0,
                                 static_cast<uint32_t>(linear.size())));
    zuSetTexList(list);

    zuSetTexListTexture(0, 0);
    EXPECT_EQ(zuGetTexInfoTexture(&entries[0]), bound(0));
    EXPECT_EQ(uint32_t{D3DTEXF_LINEAR}, sampler(0, D3DSAMP_MIPFILTER));
    // Wrap and mirror are set before binding, so the clamp read afterwards can only come from
    // binding entry 1.
    zuSetTexAddress(1, D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR);
    zuSetTexListTexture(1, 1);
    EXPECT_EQ(uint32_t{D3DTADDRESS_CLAMP}, sampler(1, D3DSAMP_ADDRESSU));
    EXPECT_EQ(uint32_t{D3DTADDRESS_CLAMP}, sampler(1, D3DSAMP_ADDRESSV));
    EXPECT_EQ(uint32_t{D3DTEXF_POINT}, sampler(1, D3DSAMP_MIPFILTER));

    // Index -1, and an index beyond the list, bind no texture.
    zuSetTexListTexture(0, -1);
    EXPECT_EQ(nullptr, bound(0));
    zuSetTexListTexture(1, 2);
    EXPECT_EQ(nullptr, bound(1));
    // With the lock, the stage keeps its filters.
    zuLockTexFilters(1);
    // Entry 0 would bring a linear mip filter; the point filter still found on the stage is the
    // one entry 1 left there.
    zuSetTexListTexture(1, 0);
    EXPECT_EQ(zuGetTexInfoTexture(&entries[0]), bound(1));
    EXPECT_EQ(uint32_t{D3DTEXF_POINT}, sampler(1, D3DSAMP_MIPFILTER));
    zuLockTexFilters(0);
    // Stage 16 is refused with -1, even though the entry itself holds a valid texture.
    EXPECT_EQ(-1, zuSetTextureEntry(16, &entries[0]));

    // Released twice, the texture goes once.
    const int live = d3d9LiveObjectCount();
    // Stage 1 still holds a reference to entry 0's texture. It has to be unbound first, or the
    // release below would not destroy the texture and the live count would not drop.
    device->SetTexture(1, nullptr);
    EXPECT_EQ(1, zuReleaseTexture(&entries[0]));
    EXPECT_EQ(live - 1, d3d9LiveObjectCount());
    EXPECT_EQ(1, zuReleaseTexture(&entries[0]));
    EXPECT_EQ(live - 1, d3d9LiveObjectCount());
    // Release also resets the entry: the identifier returns to -1 and the minification filter, 2
    // from code 5, to 0.
    EXPECT_EQ(-1, entries[0].identifier);
    EXPECT_EQ(0u, entries[0].minFilter);
    zuReleaseTexture(&entries[1]);
}

TEST_F(ZuTexture, CreationFromFilesAndTexelsAndTheSizelessFormat) {
    const DkBytes tga = dkWriteTga32(4, 2, checker(4, 2));
    ZUS_TEXINFO e{};
    ASSERT_EQ(1, zuCreateTexture(&e, tga.data(), 0, 0, 3, 0, 0, static_cast<uint32_t>(tga.size())));
    // The entry started with an all-zero header, so the 4 x 2 size reported here was taken from
    // the TGA data.
    EXPECT_EQ(4u, zuGetTexInfoWidth(&e));
    EXPECT_EQ(2u, zuGetTexInfoHeight(&e));
    zuReleaseTexture(&e);

    // Twiddled 32-bit texels with a chain of four levels.
    std::vector<DkBytes> levels = {checker(8, 8), checker(4, 4), checker(2, 2), checker(1, 1)};
    // The chain takes (64 + 16 + 4 + 1) texels of 4 bytes, 340 in all, which is the byte count
    // expected in the message further down.
    const DkBytes chain = dkTwiddleChain(levels, 8, 8, 4);
    ZUS_TEXINFO t{};
    setHeader(&t, 0x7106, 8, 8, 4);
    ASSERT_EQ(
        1, zuCreateTexture(&t, chain.data(), 5, 1, 0, 0, 0, static_cast<uint32_t>(chain.size())));
    ASSERT_NE(nullptr, zuGetTexInfoTexture(&t));
    EXPECT_EQ(4u, zuGetTexInfoTexture(&t)->GetLevelCount());
    zuReleaseTexture(&t);

    // Pixel format 22 has no size: refused, nothing made.
    ZUS_TEXINFO none{};
    // The low byte of the type is the pixel format: 0x16 is 22.
    setHeader(&none, 0x7216, 8, 8, 0);
    const int live = d3d9LiveObjectCount();
    EXPECT_EQ(-1, zuCreateTexture(&none, chain.data(), 0, 0, 0, 0, 0,
                                  static_cast<uint32_t>(chain.size())));
    EXPECT_EQ(nullptr, zuGetTexInfoTexture(&none));
    // The refusal leaves the header in the entry, so its width can still be read.
    EXPECT_EQ(8u, zuGetTexInfoWidth(&none));
    EXPECT_EQ(live, d3d9LiveObjectCount());
    // A header claiming far more texels than the data holds (a 64 MB image
    // for 340 bytes) is refused before its image is made.
    ZUS_TEXINFO huge{};
    setHeader(&huge, 0x7106, 4096, 4096, 0);
    // Capturing has to begin before the call. A return of -1 alone would not tell this refusal
    // from others; the message does.
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, zuCreateTexture(&huge, chain.data(), 0, 0, 0, 0, 0,
                                  static_cast<uint32_t>(chain.size())));
    const std::string line = testing::internal::GetCapturedStderr();
    EXPECT_NE(line.find("claims 4096 x 4096 texels, far more than its 340 bytes"),
              std::string::npos)
        << line;
    EXPECT_EQ(live, d3d9LiveObjectCount());
    // Garbage as an image file.
    const DkBytes junk(64, 0x33);
    // The entry still carries the 0x7216 header here; the second call repeats the attempt with a
    // type and sizes of 0.
    EXPECT_EQ(-1, zuCreateTexture(&none, junk.data(), 0, 0, 0, 0, 0, 64));
    setHeader(&none, 0, 0, 0, 0);
    EXPECT_EQ(-1, zuCreateTexture(&none, junk.data(), 0, 0, 0, 0, 0, 64));
}

TEST_F(ZuTexture, SamplerRecordsAndSlots) {
    ZUS_SAMPLER_STATE s, shadow;
    zuInitSamplerState(&s);
    zuInitShadowSamplerState(&shadow);
    EXPECT_EQ(uint32_t{D3DTADDRESS_WRAP}, s.addressU);
    EXPECT_EQ(1u, s.maxAnisotropy);
    EXPECT_EQ(uint32_t{D3DTADDRESS_BORDER}, shadow.addressV);
    EXPECT_EQ(uint32_t{D3DTADDRESS_WRAP}, shadow.addressW);
    EXPECT_EQ(0xFFFFFFFFu, shadow.borderColor);
    // Comparing whole records works only because zuInitSamplerState fills all of s, which was
    // declared uninitialised. It must also come before s is altered below.
    EXPECT_EQ(0, std::memcmp(&s, zuGetDefaultSamplerState(), sizeof s));

    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture,
                                            nullptr));
    s.addressU = D3DTADDRESS_MIRROR;
    s.maxMipLevel = 3;
    zuSetUserTexture(2, texture, nullptr, &s);
    zuSetUserTexture(6, texture, nullptr, &s);  // no such slot: nothing bound
    zuSetUserTexture(-1, texture, nullptr, &s);
    // Slots and stages are numbered apart: slot 2 is applied to stage 5, and the stage takes both
    // the texture and the changed sampler values.
    zuApplyUserTexture(5, nullptr, 2);
    EXPECT_EQ(texture, bound(5));
    EXPECT_EQ(uint32_t{D3DTADDRESS_MIRROR}, sampler(5, D3DSAMP_ADDRESSU));
    EXPECT_EQ(3u, sampler(5, D3DSAMP_MAXMIPLEVEL));
    // Nothing was stored in slot 0, so stage 4 ends up without a texture.
    zuApplyUserTexture(4, nullptr, 0);
    EXPECT_EQ(nullptr, bound(4));
    // This test never fills shadow slot 1, yet applying it still gives the stage border
    // addressing, as in the shadow defaults above.
    zuApplyShadowTexture(6, nullptr, 1);
    EXPECT_EQ(uint32_t{D3DTADDRESS_BORDER}, sampler(6, D3DSAMP_ADDRESSU));
    EXPECT_EQ(0.0f, zuGetShadowTextureColor(1)[2]);
    // Shadow index 1 has a colour, while 2 is out of range and gives null.
    EXPECT_EQ(nullptr, zuGetShadowTextureColor(2));
    // The slots are reset and stage 5 unbound before the test gives up its own reference to the
    // texture.
    zuResetUserTextures();
    device->SetTexture(5, nullptr);
    texture->Release();
}
