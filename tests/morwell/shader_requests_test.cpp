// The shader requests of the draw thread on the null device: the shader set
// (type 7), and creating (9) and releasing (10) an explicit pair.
#include <gtest/gtest.h>

#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_shader.h"
#include "tests/zu/shader_null_device.h"
#include "tools/datakit/dk_shader.h"

namespace {

class ShaderRequests : public ShaderNullDevice {
protected:
    void SetUp() override {
        ShaderNullDevice::SetUp();
        kyDrawInit(0x1000, 0x1000, 0x1000);
        kyDrawListInit(0);
        archive = dkWriteShaderArchive({});
        ASSERT_EQ(kyArcRelocateInBlock(archive.data(), archive.size()), 1);
        initCache(64);
    }
    void TearDown() override {
        kyShaderSetArchive(nullptr);
        kyDrawListTerm();
        kyDrawTerm();
        ShaderNullDevice::TearDown();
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

    DkBytes archive;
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
