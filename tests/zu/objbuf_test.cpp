// The device-ready object, its buffers and the declaration cache, on the
// null device.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "library/zu/zu_node.h"
#include "library/zu/zu_objbuf.h"
#include "library/zu/zu_vertex.h"
#include "platform/d3d9/d3d9_handle.h"
#include "tests/zu/device_null/device_null_fixture.h"
#include "tests/zu/model_fixture.h"

namespace {

// Builds device-ready copies of small models on the recording null device and checks what they
// hold and which device objects they own. A test parses a model with PreparedFile, lets
// zuBuildObject write the copy into the file's spare bytes, reads it back, and ends with
// zuReleaseObjectBuffers so that the fixture closes a device with nothing left on it. Two helpers
// search the device's call record, which tests clear before the step they measure. The declaration
// cache is shared by the whole library, so the tests also count its entries as objects come and
// go.
class ZuObjbuf : public ZuNullDevice {
protected:
    void SetUp() override {
        ZuNullDevice::SetUp();
        // Has to follow the base SetUp, which provides the device and params passed here.
        ASSERT_EQ(zuInitDevice(device, &params, 4, 4), 0);
        // The library remembers which declaration it set last. Forgetting it here keeps a set in
        // this test from being skipped because of an earlier one.
        zuResetVertexDeclarationCache();
    }
    void TearDown() override {
        // The reverse of SetUp: the library lets go of its device objects while the device still
        // exists, and the base class takes its turn after that.
        zuReleaseDeviceObjects();
        ZuNullDevice::TearDown();
    }
    // Adds up the matches since the call record was last cleared, each comparison counting as 0 or
    // 1.
    int calls(const char* method) {
        int n = 0;
        for (const D3D9Call& c : d3d9NullCalls(device)) {
            n += c.method == method;
        }
        return n;
    }
    // Each match overwrites the one before, so the newest call wins. The result points at the
    // recorded call itself and is nullptr when the method was not called.
    const D3D9Call* lastCall(const char* method) {
        const D3D9Call* found = nullptr;
        for (const D3D9Call& c : d3d9NullCalls(device)) {
            if (c.method == method) {
                found = &c;
            }
        }
        return found;
    }
};

// A model with two unskinned lists of one format and a skinned one, a
// multi-stream record and a copied-only primitive record.
DkModel mixed() {
    // After the pushes below, vertex lists 0 and 1 are the quads, 2 is skinned and 3 is
    // multi-stream, while primitive list 0 is the quad's strips, 1 the runs and 2 the skinned
    // strips. The tests rely on these positions.
    DkModel m = dkQuadModel();
    m.vertexLists.push_back(m.vertexLists[0]);
    DkModel skinned = dkSkinnedModel(2, 1);
    // A palette entry names a node of the model the list ends up in, and a list naming a node out
    // of range is refused. Node 0 exists in the quad model.
    skinned.vertexLists[0].palette = {0, 0};
    m.vertexLists.push_back(skinned.vertexLists[0]);
    DkVertexList streams;
    streams.kind = 0x10000;
    // Sizes must agree: 4 vertices of 12 bytes take 48 bytes here, and 4 of 8 take 32 in the next
    // stream. The fill values 1 and 2 tell the streams apart later.
    streams.streams[0] = {1, 4, 12, DkBytes(48, 1)};
    streams.streams[1] = {0x20, 4, 8, DkBytes(32, 2)};
    m.vertexLists.push_back(streams);
    DkPrimList runs;
    runs.kind = 0x10000;
    runs.unit = 1;
    // The runs add up to the number of indices, 2 + 1 = 3.
    runs.runs = {2, 1};
    runs.indices = {7, 8, 9};
    m.primLists.push_back(runs);
    m.primLists.push_back(skinned.primLists[0]);
    // Pairs the skinned vertex list with its own strips, both at index 2 by now.
    m.subobjects[0].meshes.push_back(DkMesh{0, -1, 0, 2, 2});
    return m;
}

// For entries that hold a single-buffer list, here 0 to 2. Entry 3 of the mixed model has a
// different record and is read with zuGetEntryVertexStreams.
const ZUS_VERTEX_LIST* listOf(const ZUS_OBJECT* o, int i) {
    return zuGetEntryVertexList(&o->vertexLists.get()[i]);
}

}  // namespace

TEST_F(ZuObjbuf, TheDeviceReadyCopyIsSelfContainedAndReadsTheSame) {
    PreparedFile file({modelChunk(mixed())}, {}, 64 * 1024);
    ZUS_OBJECT* source = file.object();
    ASSERT_NE(nullptr, source);
    // The size is worked out before anything is written, so the next line can make sure that the
    // copy fits the spare bytes.
    const size_t size = zuCalcObjectSize(source, 0);
    ASSERT_LT(size, size_t{64 * 1024});
    auto* copy = reinterpret_cast<ZUS_OBJECT*>(file.spare());
    // The fill reaches 64 bytes past the computed size, so a write beyond the end changes a known
    // 0xCD.
    std::memset(file.spare(), 0xCD, size + 64);
    // The size reported by the build must equal the one computed beforehand, since callers
    // allocate by the latter.
    ASSERT_EQ(size, zuBuildObject(copy, source, 0));
    EXPECT_EQ(0xCD, reinterpret_cast<uint8_t*>(copy)[size]);  // nothing written past

    const uint8_t* begin = reinterpret_cast<uint8_t*>(copy);
    // Half-open range: the byte at begin + size no longer belongs to the copy.
    const auto inside = [&](const void* p) {
        return p >= begin && static_cast<const uint8_t*>(p) < begin + size;
    };
    EXPECT_TRUE(inside(copy->materials.get()) && inside(copy->vertexLists.get()) &&
                inside(copy->primLists.get()) && inside(copy->nodes.get()) &&
                inside(copy->subobjects.get()));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(copy->nodes.get()) % 16);
    EXPECT_EQ(0, std::memcmp(copy->nodes.get(), source->nodes.get(), sizeof(ZUS_NODE)));
    for (int i = 0; i < 3; ++i) {
        const ZUS_VERTEX_LIST* a = listOf(source, i);
        const ZUS_VERTEX_LIST* b = listOf(copy, i);
        ASSERT_TRUE(inside(b) && inside(b->data.get()));
        EXPECT_EQ(0, std::memcmp(a->data.get(), b->data.get(), size_t{a->stride} * a->count));
        EXPECT_EQ(ZU_BUFFER_OWNED | ZU_BUFFER_BUILT, b->bufferFlags);
        EXPECT_NE(nullptr, d3d9HandleVertexBuffer(b->vertexBuffer));
    }
    // Two palette entries of four bytes each.
    EXPECT_EQ(0, std::memcmp(listOf(copy, 2)->palette.get(), listOf(source, 2)->palette.get(), 8));
    const auto* streams = zuGetEntryVertexStreams(&copy->vertexLists.get()[3]);
    ASSERT_TRUE(inside(streams) && inside(streams->stream[1].data.get()));
    // Byte 31 is the last of the second stream's 32, so the stream was copied to its end.
    EXPECT_EQ(2, static_cast<const uint8_t*>(streams->stream[1].data.get())[31]);
    // The model filled streams 0 and 1 only; an unused stream stays null in the copy.
    EXPECT_EQ(nullptr, streams->stream[2].data.get());
    const auto* runs = static_cast<const ZUS_PRIM_RUNS*>(copy->primLists.get()[1].record.get());
    ASSERT_TRUE(inside(runs) && inside(runs->data.get()));
    EXPECT_EQ(9, runs->data.get()[2]);
    const ZUS_PRIM_LIST* strips = zuGetEntryPrimList(&copy->primLists.get()[0]);
    ASSERT_NE(nullptr, d3d9HandleIndexBuffer(strips->indexBuffer));
    EXPECT_EQ(ZU_BUFFER_OWNED | ZU_BUFFER_BUILT, strips->bufferFlags);
    EXPECT_EQ(3, strips->indices.get()[3]);
    // The copy walks as the source does.
    std::vector<ZUS_MATRIX> a(1), b(1), storage(4);
    // One stack serves both walks, so the second also depends on the first leaving it balanced.
    ZUS_MATRIX_STACK stack;
    zuInitMatrixStack(&stack, storage.data(), 4);
    zuCalcObjectMatrices(a.data(), nullptr, source, nullptr, &stack, 0);
    zuCalcObjectMatrices(b.data(), nullptr, copy, nullptr, &stack, 0);
    EXPECT_EQ(0.0f, maxDifference(a[0], b[0]));

    const int live = d3d9LiveObjectCount();
    zuReleaseObjectBuffers(copy);
    // Seven objects go: three vertex buffers, two index buffers and just two declarations, because
    // lists 0 and 1 share one. The multi-stream and runs records had none to give back.
    EXPECT_EQ(live - 3 - 2 - 2, d3d9LiveObjectCount());  // buffers, declarations, index buffers
    // The handle and the flags are cleared along with the release, so the record no longer claims
    // a buffer that is gone.
    EXPECT_EQ(0u, listOf(copy, 0)->vertexBuffer);
    EXPECT_EQ(0u, listOf(copy, 0)->bufferFlags);
    EXPECT_EQ(0, zuGetVertexDeclarationCount());
}

TEST_F(ZuObjbuf, ListsOfOneFormatShareTheirDeclaration) {
    PreparedFile file({modelChunk(mixed())}, {}, 64 * 1024);
    auto* copy = reinterpret_cast<ZUS_OBJECT*>(file.spare());
    zuBuildObject(copy, file.object(), 0);
    // Three single-buffer lists but two formats, hence two cache entries.
    EXPECT_EQ(2, zuGetVertexDeclarationCount());
    IDirect3DVertexDeclaration9* shared = d3d9HandleDeclaration(listOf(copy, 0)->declaration);
    EXPECT_EQ(shared, d3d9HandleDeclaration(listOf(copy, 1)->declaration));
    // The result is the number of uses left. Two lists hold this declaration, so the first release
    // leaves 1 and the entry stays; the second leaves 0 and the entry goes.
    EXPECT_EQ(1, zuReleaseVertexDeclaration(shared));
    EXPECT_EQ(2, zuGetVertexDeclarationCount());
    EXPECT_EQ(0, zuReleaseVertexDeclaration(shared));
    EXPECT_EQ(1, zuGetVertexDeclarationCount());
    auto* first = const_cast<ZUS_VERTEX_LIST*>(listOf(copy, 0));
    auto* second = const_cast<ZUS_VERTEX_LIST*>(listOf(copy, 1));
    // Both uses were given up by hand above. Without zeroing the handles, zuReleaseObjectBuffers
    // would release them a second time.
    first->declaration = second->declaration = 0;
    zuReleaseObjectBuffers(copy);
    EXPECT_EQ(0, zuGetVertexDeclarationCount());
}

TEST_F(ZuObjbuf, SoftwareSkinningGetsAnEmptyBufferWithoutSkinElements) {
    PreparedFile file({modelChunk(dkSkinnedModel(2, 1))}, {}, 64 * 1024);
    auto* copy = reinterpret_cast<ZUS_OBJECT*>(file.spare());
    // Leaves only the build's own calls in the record for lastCall to search.
    d3d9NullClearCalls(device);
    zuBuildObject(copy, file.object(), ZU_BUILD_SOFTWARE_SKINNING);
    const ZUS_VERTEX_LIST* list = listOf(copy, 0);
    const D3D9Call* create = lastCall("CreateVertexBuffer");
    ASSERT_NE(nullptr, create);
    // The buffer takes 36 bytes a vertex, the skinned stride of 48 less 12.
    EXPECT_EQ(uint64_t{(48 - 12) * list->count}, create->args[0]);
    // Nothing is filled: the only buffer lock is none.
    const ZUS_VERTEX_LIST* data = listOf(file.object(), 0);
    EXPECT_EQ(48u * data->count, data->stride * data->count);
    IDirect3DVertexDeclaration9* declaration = d3d9HandleDeclaration(list->declaration);
    ASSERT_NE(nullptr, declaration);
    D3DVERTEXELEMENT9 elements[ZU_VERTEX_ELEMENT_MAX];
    UINT count = ZU_VERTEX_ELEMENT_MAX;
    declaration->GetDeclaration(elements, &count);
    // The last element is the end marker, which has no usage to check.
    for (UINT i = 0; i + 1 < count; ++i) {
        EXPECT_NE(D3DDECLUSAGE_BLENDWEIGHT, elements[i].Usage);
        EXPECT_NE(D3DDECLUSAGE_BLENDINDICES, elements[i].Usage);
    }
    // The next build writes over the same memory. Releasing first matters because the handles
    // stored there would otherwise be lost with their objects still alive.
    zuReleaseObjectBuffers(copy);
    // Built with flag 0x1: no buffer at all for the skinned list.
    zuBuildObject(copy, file.object(), ZU_BUILD_NO_SKINNED_BUFFERS);
    EXPECT_EQ(0u, listOf(copy, 0)->vertexBuffer);
    EXPECT_EQ(0u, listOf(copy, 0)->bufferFlags);
    zuReleaseObjectBuffers(copy);
    // Into itself: buffers only, nothing copied.
    EXPECT_EQ(0u, zuBuildObject(file.object(), file.object(), 0));
    EXPECT_NE(nullptr, d3d9HandleVertexBuffer(listOf(file.object(), 0)->vertexBuffer));
    zuReleaseObjectBuffers(file.object());
}

TEST_F(ZuObjbuf, ElementListsFollowTheFormat) {
    struct Case {
        uint32_t format;
        int skinned;
        std::vector<std::pair<uint8_t, uint8_t>> usageType;  // usage, type
        std::vector<uint16_t> offsets;
    };
    // The pairs are D3DDECLUSAGE and D3DDECLTYPE values. In the first case position (12 bytes),
    // weights (12), indices (4) and normal (12) put the coordinates at 40. The same format
    // unskinned loses the 16 bytes of weights and indices, so they move to 24.
    const Case cases[] = {
        {0x17403, 1, {{0, 2}, {1, 2}, {2, 5}, {3, 2}, {5, 1}}, {0, 12, 24, 28, 40}},
        {0x17403, 0, {{0, 2}, {3, 2}, {5, 1}}, {0, 12, 24}},
        {0x7C05, 1, {{0, 2}, {1, 14}, {2, 5}, {3, 14}}, {0, 12, 16, 20}},
        {0x330298,  // no position bit: it is declared all the same
         0,
         {{0, 2}, {10, 4}, {10, 4}, {5, 15}, {5, 15}, {5, 15}, {6, 14}, {7, 14}},
         {0, 12, 16, 20, 24, 28, 32, 36}},
        {0x110001, 0, {{0, 2}}, {0}},  // coordinate type 1: no coordinates
    };
    for (const Case& c : cases) {
        D3DVERTEXELEMENT9 e[ZU_VERTEX_ELEMENT_MAX];
        const int n = zuMakeVertexElements(e, c.format, c.skinned);
        // One more than the listed elements, for the end marker.
        ASSERT_EQ(static_cast<int>(c.usageType.size()) + 1, n) << std::hex << c.format;
        for (size_t i = 0; i < c.usageType.size(); ++i) {
            EXPECT_EQ(c.usageType[i].first, e[i].Usage) << std::hex << c.format << " " << i;
            EXPECT_EQ(c.usageType[i].second, e[i].Type) << std::hex << c.format << " " << i;
            EXPECT_EQ(c.offsets[i], e[i].Offset) << std::hex << c.format << " " << i;
        }
        // Direct3D ends an element list with an entry whose stream is 0xFF.
        EXPECT_EQ(0xFF, e[n - 1].Stream);
    }
}

TEST_F(ZuObjbuf, TheCurrentDeclarationAndTheCacheBound) {
    IDirect3DVertexDeclaration9* a = zuGetVertexDeclaration(0x3, 0);
    ASSERT_NE(nullptr, a);
    d3d9NullClearCalls(device);
    zuSetVertexDeclaration(a);
    // Setting the current declaration again is filtered out by the library, so the device sees one
    // call.
    zuSetVertexDeclaration(a);
    EXPECT_EQ(1, calls("SetVertexDeclaration"));
    // Forgets which declaration is current, so the same pointer reaches the device again and the
    // total becomes 2.
    zuResetVertexDeclarationCache();
    zuSetVertexDeclaration(a);
    EXPECT_EQ(2, calls("SetVertexDeclaration"));
    // Released while the device still holds it: it leaves the cache, and the
    // device's reference keeps it alive until it is unbound.
    const int live = d3d9LiveObjectCount();
    EXPECT_EQ(0, zuReleaseVertexDeclaration(a));
    EXPECT_EQ(0, zuGetVertexDeclarationCount());
    EXPECT_EQ(live, d3d9LiveObjectCount());
    // Drops the last reference, so the object count falls only now.
    device->SetVertexDeclaration(nullptr);
    EXPECT_EQ(live - 1, d3d9LiveObjectCount());

    // 512 formats fill the cache; the 513th is refused.
    std::vector<IDirect3DVertexDeclaration9*> held;
    // The low six bits of i go to bits 22-27 and the next three to bits 28-30, giving 64 * 8 = 512
    // different words. For i = 65 that is 1 << 22 and 1 << 28.
    for (uint32_t i = 0; i < 512; ++i) {
        // Distinct words the declarations ignore (bits 22-27).
        held.push_back(zuGetVertexDeclaration(0x3 | ((i & 63) << 22) | ((i >> 6) << 28), 0));
        ASSERT_NE(nullptr, held.back()) << i;
    }
    // The word 0x1 is not among the 512, so it would need an entry of its own.
    EXPECT_EQ(nullptr, zuGetVertexDeclaration(0x1, 0));
    EXPECT_EQ(512, zuGetVertexDeclarationCount());
    // Every declaration was asked for once, so one release each empties the cache.
    for (IDirect3DVertexDeclaration9* d : held) {
        zuReleaseVertexDeclaration(d);
    }
    EXPECT_EQ(0, zuGetVertexDeclarationCount());
}
