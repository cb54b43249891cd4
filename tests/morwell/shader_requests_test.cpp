// The shader requests of the draw thread on the null device: the shader set
// (type 7), and creating (9) and releasing (10) an explicit pair.
#include <gtest/gtest.h>

#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_shader.h"
#include "library/zu/zu_device.h"
#include "library/zu/zu_shader.h"
#include "platform/d3d9/d3d9_layer.h"
#include "tools/datakit/dk_shader.h"

namespace {

class ShaderRequests : public ::testing::Test {
protected:
    void SetUp() override {
        d3d9SetBackend(D3D9_BACKEND_NULL);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = 64;
        params.BackBufferHeight = 64;
        params.Windowed = TRUE;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &params, &device), D3D_OK);
        zuInitDevice(device, &params, 4, 4);
        live = d3d9LiveObjectCount();
        kyDrawInit(0x1000, 0x1000, 0x1000);
        kyDrawListInit(0);
        archive = dkWriteShaderArchive({});
        ASSERT_EQ(kyArcRelocateInBlock(archive.data(), archive.size()), 1);
        ZUS_SHADER_SETTINGS s;
        zuClearShaderSettings(&s);
        storage.resize(zuCalcShaderCacheSize(64));
        zuInitShaderCache(&s, storage.data(), 64);
    }
    void TearDown() override {
        zuReleaseShaderPrograms();
        kyShaderSetArchive(nullptr);
        kyDrawListTerm();
        kyDrawTerm();
        EXPECT_EQ(d3d9LiveObjectCount(), live);
        zuReleaseDeviceObjects();
        zuInitDevice(nullptr, nullptr, 4, 4);
        device->Release();
        d3d->Release();
        d3d9SetBackend(D3D9_BACKEND_GL);
    }
    // Publishes what was queued and runs it, as one frame of the draw thread.
    static void runFrame() {
        kyDrawListSwap();
        kyDrawListAcquire();
        kyDrawReqRunAll();
    }
    const void* member(const char* suffix) {
        const std::string name = dkShaderKeyName(zuGetShaderProgramRecord(0)->key) + suffix;
        return kyArcGetByName(archive.data(), name.c_str(), nullptr);
    }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    DkBytes archive;
    std::vector<uint8_t> storage;
    int live = 0;
};

}  // namespace

TEST_F(ShaderRequests, TheSetIsLoadedByThePassThatHandsItOver) {
    // Model shaders asked for before the archive is there: none is created.
    uintptr_t words[KY_DRAW_REQ_WORDS] = {};
    const int early = kyDrawRequest(KY_REQ_OBJECT_SHADERS, words);
    runFrame();
    EXPECT_EQ(kyDrawReqIsDone(early), 1);
    EXPECT_EQ(zuGetShaderCompiledCount(), 0);

    const int load = kyShaderReqLoadSet(archive.data());
    EXPECT_EQ(kyDrawReqIsDone(load), 0);
    runFrame();
    EXPECT_EQ(kyDrawReqIsDone(load), 1);
    EXPECT_EQ(kyShaderGetArchive(), archive.data());
    EXPECT_EQ(zuGetShaderCompiledCount(), ZU_BUILTIN_SHADER_COUNT);
}

TEST_F(ShaderRequests, AnExplicitPairIsCreatedAndReleased) {
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    const int create = kyShaderReqCreate(member(".VSH"), member(".PSH"), &vs, &ps, 1, 2, 3, 4);
    runFrame();
    ASSERT_EQ(kyDrawReqIsDone(create), 1);
    ASSERT_NE(vs, nullptr);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(d3d9LiveObjectCount(), live + 2);
    const int release = kyShaderReqRelease(vs, ps);
    runFrame();
    EXPECT_EQ(kyDrawReqIsDone(release), 1);
    EXPECT_EQ(d3d9LiveObjectCount(), live);
    EXPECT_EQ(kyShaderCreateSizedAsync(nullptr, 0, nullptr, 0, &vs, &ps), -1);
}
