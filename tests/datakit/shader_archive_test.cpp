// The shader archive datakit writes: its member names against the loader's
// key-to-name rule, its contents, and the loader serving the library's
// requests from it on the null device (a missing pair included).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_shader.h"
#include "tests/morwell/exact_block.h"
#include "tests/zu/shader_null_device.h"
#include "tools/datakit/dk_shader.h"

namespace {

// The loader's name for a key: 26 characters, with the terminator filling the last of the 27
// bytes. The tests look members up by this name, so they ask for what the loader would ask for.
std::string loaderName(const ZUS_SHADER_KEY& key) {
    char out[27];
    EXPECT_EQ(kyShaderKeyToName(&key, out), 26);
    return out;
}

// Takes the start of an archive that kyArcRelocateInBlock has already accepted; the index is not
// checked against the header's count.
std::string archiveMemberName(void* archive, int index) {
    KY_ARC_HEADER* h = static_cast<KY_ARC_HEADER*>(archive);
    return h->names.get()[index].text;
}

}  // namespace

TEST(ShaderArchive, KeyNamesOfTheWriterAndTheLoaderAgree) {
    // A digit carries 5 bits, lowest bits last: bit 0 alone ends the name in 1. 128 bits are 25
    // full digits and 3 bits over, so the all-ones key starts with 7 and goes on with V, which is
    // 31.
    ZUS_SHADER_KEY bit0{{1, 0, 0, 0}}, all{{~0u, ~0u, ~0u, ~0u}};
    EXPECT_EQ(loaderName(bit0), std::string(25, '0') + "1");
    EXPECT_EQ(loaderName(all), "7" + std::string(25, 'V'));
    EXPECT_EQ(dkShaderKeyName(bit0), loaderName(bit0));
    EXPECT_EQ(dkShaderKeyName(all), loaderName(all));
    // 32 is not a multiple of 5, so some digits take bits from two words. Setting each bit alone
    // shows which one is misplaced; bit 37, for example, is bit 5 of word 1.
    for (int bit = 0; bit < 128; ++bit) {
        ZUS_SHADER_KEY k{{0, 0, 0, 0}};
        k.word[bit / 32] = 1u << (bit % 32);
        EXPECT_EQ(dkShaderKeyName(k), loaderName(k)) << "bit " << bit;
    }
    ZUS_SHADER_KEY mixed{{0x12345678, 0x9ABCDEF0, 0x0F1E2D3C, 0xA5A5A5A5}};
    EXPECT_EQ(dkShaderKeyName(mixed), loaderName(mixed));
}

TEST(ShaderArchive, HoldsAPairForEveryBuiltinKey) {
    DkBytes bytes = dkWriteShaderArchive({});
    ASSERT_FALSE(bytes.empty());
    // Relocation works on the buffer itself and the header points into it, so the bytes must not
    // be resized from here on.
    ASSERT_EQ(kyArcRelocateInBlock(bytes.data(), bytes.size()), 1);
    KY_ARC_HEADER* header = reinterpret_cast<KY_ARC_HEADER*>(bytes.data());
    ASSERT_EQ(header->count, 2u * ZU_BUILTIN_SHADER_COUNT);
    std::set<std::string> names;
    for (uint32_t i = 0; i < header->count; ++i)
        names.insert(archiveMemberName(bytes.data(), static_cast<int>(i)));
    // The library's own request order names the same keys.
    ZUS_SHADER_SETTINGS s;
    zuClearShaderSettings(&s);
    // The capacity given here and to zuInitShaderCache must agree, or the cache would work in a
    // buffer sized for another count.
    std::vector<uint8_t> storage(zuCalcShaderCacheSize(64));
    zuInitShaderCache(&s, storage.data(), 64);
    for (int i = 0; i < ZU_BUILTIN_SHADER_COUNT; ++i) {
        const std::string stem = loaderName(zuGetShaderProgramRecord(i)->key);
        EXPECT_TRUE(names.count(stem + ".VSH")) << stem;
        EXPECT_TRUE(names.count(stem + ".PSH")) << stem;
    }
}

namespace {

// Gives each test its own relocated archive and a cache whose builtin requests are still pending.
// A test may alter the archive in place, then hands it to kyShaderLoadPending and looks at which
// programs exist.
class ShaderLoader : public ShaderNullDevice {
protected:
    void SetUp() override {
        ShaderNullDevice::SetUp();
        archive = dkWriteShaderArchive({});
        ASSERT_EQ(kyArcRelocateInBlock(archive.data(), archive.size()), 1);
        initCache(64);
    }
    void TearDown() override {
        // Cleared while the archive's bytes still exist, as they go away with the fixture.
        kyShaderSetArchive(nullptr);
        ShaderNullDevice::TearDown();
    }
    // Renames one member, as an archive lacking that pair would be.
    void dropMember(const std::string& name) {
        KY_ARC_HEADER* h = reinterpret_cast<KY_ARC_HEADER*>(archive.data());
        // '#' is not a digit of key names, so no key can match the renamed member, while the count
        // and the other members' indices stay as they were. A name that is not found changes
        // nothing.
        for (uint32_t i = 0; i < h->count; ++i)
            if (name == h->names.get()[i].text)
                h->names.get()[i].text[0] = '#';
    }

    DkBytes archive;
};

}  // namespace

TEST_F(ShaderLoader, ServesEveryPendingProgramFromTheArchive) {
    // The result is the number of requests still waiting, so 0 means the queue was worked through,
    // not that each program was made.
    EXPECT_EQ(kyShaderLoadPending(archive.data()), 0);
    ASSERT_EQ(zuGetShaderCompiledCount(), ZU_BUILTIN_SHADER_COUNT);
    for (int i = 0; i < ZU_BUILTIN_SHADER_COUNT; ++i) {
        ZUS_SHADER_PROGRAM* p = zuFindShaderProgram(&zuGetShaderProgramRecord(i)->key);
        ASSERT_NE(p, nullptr) << i;
        EXPECT_NE(p->vertexShader, nullptr);
        EXPECT_NE(p->pixelShader, nullptr);
        EXPECT_NE(p->vertexTable, nullptr);
        EXPECT_NE(p->pixelTable, nullptr);
    }
}

TEST_F(ShaderLoader, AMissingPairEndsTheLoopAndLeavesTheKeyWithoutAProgram) {
    const ZUS_SHADER_KEY missing = zuGetShaderProgramRecord(3)->key;
    // Only the pixel half goes; the vertex half alone must not yield a program.
    dropMember(loaderName(missing) + ".PSH");
    testing::internal::CaptureStderr();
    EXPECT_EQ(kyShaderLoadPending(archive.data()), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(loaderName(missing)), std::string::npos) << log;
    // A failed key still counts as compiled, so the total is reached even though one program is
    // absent.
    EXPECT_EQ(zuGetShaderCompiledCount(), ZU_BUILTIN_SHADER_COUNT);
    EXPECT_EQ(zuFindShaderProgram(&missing), nullptr);
    // Binding it binds no shaders; a later pass does not try it again.
    *zuGetCurrentShaderKey() = missing;
    zuBindShaderProgram();
    // Starts as a non-null dummy, never dereferenced, so that the null below must have been
    // written by GetVertexShader.
    IDirect3DVertexShader9* vs = reinterpret_cast<IDirect3DVertexShader9*>(1);
    device->GetVertexShader(&vs);
    EXPECT_EQ(vs, nullptr);
    testing::internal::CaptureStderr();
    zuRequestShaderKey(&missing);
    EXPECT_EQ(kyShaderLoadPending(archive.data()), 0);
    // The first attempt logged the key's name; silence here shows that the repeated request did
    // not search the archive again.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ShaderLoader, AMemberShorterThanItsBlobIsRefused) {
    const ZUS_SHADER_KEY key = zuGetShaderProgramRecord(0)->key;
    KY_ARC_HEADER* h = reinterpret_cast<KY_ARC_HEADER*>(archive.data());
    // Only the recorded size shrinks and the blob's bytes stay intact, so the refusal has to come
    // from checking the blob against its entry's size.
    for (uint32_t i = 0; i < h->count; ++i)
        if (loaderName(key) + ".VSH" == h->names.get()[i].text)
            h->entries.get()[i].size = 16;
    testing::internal::CaptureStderr();
    EXPECT_EQ(kyShaderLoadPending(archive.data()), 0);
    // Ends the capture, which must happen before another can start; the text itself is not
    // checked.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(zuFindShaderProgram(&key), nullptr);
    EXPECT_EQ(zuGetShaderCompiledCount(), ZU_BUILTIN_SHADER_COUNT);
}

TEST_F(ShaderLoader, AMemberTooShortForABlobHeaderIsNotReadPast) {
    // The key's 2-byte vertex member ends the block, which is exactly its size.
    const ZUS_SHADER_KEY key = zuGetShaderProgramRecord(0)->key;
    const std::string stem = loaderName(key);
    KY_ARC_HEADER* full = reinterpret_cast<KY_ARC_HEADER*>(archive.data());
    // The archive is rebuilt with the other members copied in order, because the shortened one has
    // to come last: only there does reading a longer header leave the block.
    std::vector<DkArcMember> members;
    for (uint32_t i = 0; i < full->count; ++i) {
        const std::string name = full->names.get()[i].text;
        if (name != stem + ".VSH") {
            const auto* data = static_cast<const uint8_t*>(full->entries.get()[i].data.get());
            members.push_back({name, DkBytes(data, data + full->entries.get()[i].size)});
        }
    }
    members.push_back({stem + ".VSH", DkBytes{'Q', 'S'}});
    ExactBlock block(dkWriteKyb(members));
    // The archive as a whole is still accepted; the short member is refused only when its key is
    // loaded.
    ASSERT_EQ(kyArcRelocateInBlock(block.data(), block.size()), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(kyShaderLoadPending(block.data()), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(stem + ".VSH is not a whole shader"), std::string::npos) << log;
    EXPECT_EQ(zuFindShaderProgram(&key), nullptr);
    EXPECT_EQ(zuGetShaderCompiledCount(), ZU_BUILTIN_SHADER_COUNT);
}

// Unlike a missing member, which uses its request up, a missing device leaves the requests queued
// and the compiled count at 0.
TEST_F(ShaderLoader, WithoutADeviceTheRequestsWait) {
    zuReleaseDeviceObjects();
    zuInitDevice(nullptr, nullptr, 4, 4);
    testing::internal::CaptureStderr();
    EXPECT_EQ(kyShaderLoadPending(archive.data()), ZU_BUILTIN_SHADER_COUNT);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(zuGetShaderCompiledCount(), 0);
    // Puts the fixture's device back before TearDown runs the base class's cleanup.
    zuInitDevice(device, &params, 4, 4);
}
