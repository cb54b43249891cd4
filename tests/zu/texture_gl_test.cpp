// A GBIX image of twiddled texels made into a texture on the gl backend
// and sampled back 1:1 (under Xvfb).
#include <gtest/gtest.h>

#include <cstring>

#include "library/morwell/source/library/ky_txb.h"
#include "library/zu/zu_device.h"
#include "library/zu/zu_texture.h"
#include "tests/platform/d3d9/d3d9_gl_fixture.h"
#include "tools/datakit/dk_texture.h"

using namespace d3d9test;

namespace {

// Runs the texture path end to end on the GL device: a GBIX image is built in memory, its header
// is split off into an entry, a texture is made from the texels, drawn, and the pixels are
// compared with the linear source. GlDevice::SetUp has to come first because zuInitDevice takes
// its device and params, and TearDown undoes the two in reverse order.
class ZuTextureGl : public GlDevice {
protected:
    void SetUp() override {
        GlDevice::SetUp();
        ASSERT_EQ(zuInitDevice(device, &params, 4, 4), 0);
    }
    void TearDown() override {
        zuReleaseDeviceObjects();
        GlDevice::TearDown();
    }
    // Draws the texture over the top-left w x h pixels, point sampled.
    std::vector<uint32_t> sample(IDirect3DTexture9* texture, uint32_t w, uint32_t h) {
        plainStates();
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        device->SetTexture(0, texture);
        // Selecting the first argument alone keeps the vertex colour out of the result, so the
        // texels reach the target unmodulated.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        Vertex q[4];
        // Direct3D 9 puts pixel centres on whole coordinates, so the half-pixel shift lands each
        // texel centre on a pixel centre; for w = 8 the quad runs from -0.5 to 7.5.
        quad(q, -0.5f, -0.5f, float(w) - 0.5f, float(h) - 0.5f, 0, 0xFFFFFFFF);
        drawQuad(q);
        device->SetTexture(0, nullptr);
        return readTarget();
    }
};

// Texels B, G, R, A, each one of its own.
DkBytes distinct(uint32_t w, uint32_t h) {
    DkBytes t;
    for (uint32_t i = 0; i < w * h; ++i) {
        // Blue alone tells texels apart up to 64 of them, the 8 x 8 case: i = 63 gives 252, while
        // i = 64 would wrap to 0.
        t.insert(t.end(), {uint8_t(i * 4), uint8_t(255 - i * 4), uint8_t(i * 9 % 256), 0xFF});
    }
    return t;
}

uint32_t argb(const DkBytes& t, size_t i) {
    return uint32_t(t[i * 4 + 3]) << 24 | uint32_t(t[i * 4 + 2]) << 16 |
           uint32_t(t[i * 4 + 1]) << 8 | t[i * 4];
}

}  // namespace

TEST_F(ZuTextureGl, TwiddledGbixImageSamplesAsItsLinearTexels) {
    struct Case {
        uint32_t type, width, height, mips, selector;
    };
    const Case cases[] = {
        {0x7106, 8, 8, 4, 1},  // with mips, texels at +64
        {0x7006, 8, 4, 0, 0},  // one level, two squares, texels at +2048
        {0x7206, 4, 4, 0, 1},  // linear
    };
    for (const Case& c : cases) {
        std::vector<DkBytes> levels;
        // A mip count of 0 still builds one level, and sides stop halving at 1.
        for (uint32_t w = c.width, h = c.height, i = 0; i < (c.mips ? c.mips : 1); ++i) {
            levels.push_back(distinct(w, h));
            w = w > 1 ? w / 2 : 1;
            h = h > 1 ? h / 2 : 1;
        }
        const bool linear = (c.type >> 8) == 0x72;
        const DkBytes texels = linear ? levels[0] : dkTwiddleChain(levels, c.width, c.height, 4);
        const DkBytes file = dkWriteGbix(c.type, c.width, c.height, c.mips, texels, c.selector);
        ZUS_TEXINFO entry{};
        const uint8_t* start = kyGbixSkipHeader(entry.header, file.data(), file.size());
        ASSERT_EQ(file.data() + (c.selector ? 64 : 2048), start);
        ASSERT_EQ(1, zuCreateTexture(&entry, start, 0, 0, 0, 0, 0,
                                     static_cast<uint32_t>(file.data() + file.size() - start)));
        const std::vector<uint32_t> px = sample(zuGetTexInfoTexture(&entry), c.width, c.height);
        int wrong = 0;
        for (uint32_t y = 0; y < c.height; ++y) {
            for (uint32_t x = 0; x < c.width; ++x) {
                // Rows of the target are kSize pixels apart, not c.width. The tolerance of 0 asks
                // for exact colours.
                wrong += !closeTo(px[y * kSize + x], argb(levels[0], y * c.width + x), 0);
            }
        }
        EXPECT_EQ(0, wrong) << std::hex << c.type;
        // The first pixel below the quad still has the clear colour, so the draw covered no more
        // rows than the image has.
        EXPECT_EQ(0xFF000000u, px[c.height * kSize]);
        zuReleaseTexture(&entry);
    }
}
