// The program cache on the null device: requests, the sorted compiled
// prefix, replacement, release and reset, a full cache, binding, and
// compiling the pending requests from the standard shader's source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "tests/zu/shader_null_device.h"

namespace {

// A profile told apart by its draw user profile.
ZUS_SHADER_PROFILE userProfile(int value) {
    ZUS_SHADER_PROFILE p;
    // The other options stay at their defaults, so userProfile(0) has the same key as the plain
    // mesh profile among the built-ins.
    zuInitShaderProfile(&p);
    p.option[ZU_OPT_USER_PROFILE_DRAWOBJ] = value;
    return p;
}

ZUS_SHADER_KEY keyOf(const ZUS_SHADER_PROFILE& p) {
    ZUS_SHADER_KEY k;
    zuMakeShaderKey(&k, &p);
    return k;
}

bool sameKey(const ZUS_SHADER_KEY& a, const ZUS_SHADER_KEY& b) {
    return zuCompareShaderKey(&a, &b) == 0;
}

// Each test starts with the built-in requests already pending. Records form one array: the
// compiled ones first, in key order, then the pending ones up to the requested count. The
// inherited live count is the number of device objects that a test must get back to once its
// shaders are released.
class ShaderCache : public ShaderNullDevice {
protected:
    void init(int capacity) { initCache(capacity); }

    // A created pair of trivial shaders with their tables.
    ZUS_SHADER_OBJECTS made() {
        // The leading 1 marks a set that has a program, where storeAllPending passes 0. The caller
        // hands the result to zuSetShaderProgram, which from then on owns the shaders and tables.
        ZUS_SHADER_OBJECTS o{1, nullptr, nullptr, nullptr, nullptr};
        const char* vs = "#version 450 core\nvoid main() { gl_Position = vec4(0.0); }\n";
        const char* ps =
            "#version 450 core\nlayout(location = 0) out vec4 c;\nvoid main() { c = vec4(1.0); }\n";
        ID3DXBuffer* code = nullptr;
        EXPECT_EQ(D3DXCompileShader(vs, UINT(std::strlen(vs)), nullptr, nullptr, "main", "vs_3_0",
                                    0, &code, nullptr, &o.vertexTable),
                  D3D_OK);
        device->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()),
                                   &o.vertexShader);
        // The device has made its shader from the code by now. Releasing the buffer keeps it out
        // of the live object counts and frees the pointer for the pixel shader.
        code->Release();
        EXPECT_EQ(D3DXCompileShader(ps, UINT(std::strlen(ps)), nullptr, nullptr, "main", "ps_3_0",
                                    0, &code, nullptr, &o.pixelTable),
                  D3D_OK);
        device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()),
                                  &o.pixelShader);
        code->Release();
        return o;
    }
    // Stores every pending request with no program.
    void storeAllPending() {
        ZUS_SHADER_PROFILE p;
        const ZUS_SHADER_OBJECTS none{0, nullptr, nullptr, nullptr, nullptr};
        // Ends because each store moves one request into the compiled prefix. An entry without a
        // program still counts as compiled, though a search does not find it.
        while (zuGetPendingShaderProfile(&p) > 0)
            zuSetShaderProgram(&none, &p);
    }
    // The requested count includes the compiled records, so 33 requested with 31 compiled leaves 2
    // pending.
    int pending() { return zuGetShaderRequestedCount() - zuGetShaderCompiledCount(); }
};

}  // namespace

TEST_F(ShaderCache, InitRequestsTheBuiltinSetInOrder) {
    // The checks sample both ends of each group: records 0, 5 and 23 for primitive keys, 24 and 29
    // for mesh profiles.
    ASSERT_EQ(pending(), ZU_BUILTIN_SHADER_COUNT);
    ZUS_SHADER_KEY k;
    zuMakePrimShaderKey(&k, 0, 0, 0, 0, 0);
    EXPECT_TRUE(sameKey(zuGetShaderProgramRecord(0)->key, k));
    zuMakePrimShaderKey(&k, 0, 0, 1, 1, 1);
    EXPECT_TRUE(sameKey(zuGetShaderProgramRecord(5)->key, k));
    zuMakePrimShaderKey(&k, 1, 1, 1, 1, 1);
    EXPECT_TRUE(sameKey(zuGetShaderProgramRecord(23)->key, k));
    ZUS_SHADER_PROFILE mesh;
    zuInitShaderProfile(&mesh);
    EXPECT_TRUE(sameKey(zuGetShaderProgramRecord(24)->key, keyOf(mesh)));
    mesh.option[ZU_OPT_VTX_COLOR] = 1;
    mesh.option[ZU_OPT_VTX_TFM_MODE] = 2;
    EXPECT_TRUE(sameKey(zuGetShaderProgramRecord(29)->key, keyOf(mesh)));
    // Asking again adds nothing.
    EXPECT_EQ(zuRequestBuiltinShaders(), 29);
    EXPECT_EQ(zuGetShaderRequestedCount(), ZU_BUILTIN_SHADER_COUNT);
}

TEST_F(ShaderCache, StoringTheLastPendingKeyMovesTheFirstIntoItsSlot) {
    // With the 30 built-ins out of the way, the three new requests take slots 30, 31 and 32.
    storeAllPending();
    const ZUS_SHADER_PROFILE a = userProfile(1), b = userProfile(2), c = userProfile(3);
    EXPECT_EQ(zuRequestShaderProfile(&a), 30);
    EXPECT_EQ(zuRequestShaderProfile(&b), 31);
    EXPECT_EQ(zuRequestShaderProfile(&c), 32);
    ZUS_SHADER_OBJECTS o = made();
    // c waits in slot 32 while the compiled prefix has to grow over slot 30, where a waits. So a
    // moves to slot 32, and c goes into the prefix at its sorted place. That leaves b in 31 and a
    // in 32, which makes b the first pending request.
    zuSetShaderProgram(&o, &c);
    EXPECT_EQ(zuGetShaderCompiledCount(), 31);
    EXPECT_TRUE(sameKey(zuGetShaderProgramRecord(31)->key, keyOf(b)));
    EXPECT_TRUE(sameKey(zuGetShaderProgramRecord(32)->key, keyOf(a)));
    ZUS_SHADER_PROFILE first;
    // The return value is the number of pending requests, and the profile filled in is that of the
    // first one.
    EXPECT_EQ(zuGetPendingShaderProfile(&first), 2);
    EXPECT_TRUE(sameKey(keyOf(first), keyOf(b)));
    const ZUS_SHADER_KEY ck = keyOf(c);
    ZUS_SHADER_PROGRAM* found = zuFindShaderProgram(&ck);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->vertexShader, o.vertexShader);
    // A key already compiled is found by a request, which adds nothing.
    EXPECT_EQ(zuRequestShaderKey(&ck), static_cast<int>(found - zuGetShaderProgramRecord(0)));
    EXPECT_EQ(zuGetShaderRequestedCount(), 33);
}

TEST_F(ShaderCache, StoringAKeyAgainReplacesItsShadersInPlace) {
    const ZUS_SHADER_PROFILE a = userProfile(7);
    // Requested before storeAllPending, so the key already has a compiled record without a program
    // when the first pair arrives.
    zuRequestShaderProfile(&a);
    storeAllPending();
    ZUS_SHADER_OBJECTS first = made();
    zuSetShaderProgram(&first, &a);
    const int compiled = zuGetShaderCompiledCount();
    const ZUS_SHADER_KEY ka = keyOf(a);
    ZUS_SHADER_PROGRAM* record = zuFindShaderProgram(&ka);
    ASSERT_NE(record, nullptr);
    // Taken with the first pair stored. The second pair adds its objects and the store must
    // release as many, so the count comes back to this value.
    const int liveWithFirst = d3d9LiveObjectCount();
    ZUS_SHADER_OBJECTS second = made();
    zuSetShaderProgram(&second, &a);
    EXPECT_EQ(zuGetShaderCompiledCount(), compiled);
    // The key has not changed, so the record keeps its sorted place and its address stays valid.
    EXPECT_EQ(zuFindShaderProgram(&ka), record);
    EXPECT_EQ(record->vertexShader, second.vertexShader);
    EXPECT_EQ(record->pixelTable, second.pixelTable);
    EXPECT_EQ(d3d9LiveObjectCount(), liveWithFirst) << "the first pair was not released";
}

TEST_F(ShaderCache, TheCompiledPrefixStaysSortedAndIsSearched) {
    storeAllPending();
    // Given out of order, so an append without sorting would fail. None of these keys was
    // requested first: storing a key adds its record when there is room, and 30 built-ins plus 10
    // make 40.
    std::vector<int> values = {200, 3, 77, 150, 1, 255, 64, 9, 128, 33};
    for (int v : values) {
        const ZUS_SHADER_PROFILE p = userProfile(v);
        ZUS_SHADER_OBJECTS o = made();
        zuSetShaderProgram(&o, &p);
    }
    const int n = zuGetShaderCompiledCount();
    ASSERT_EQ(n, 40);
    // Strictly less, so a duplicate key fails as well as a wrong order.
    for (int i = 1; i < n; ++i)
        EXPECT_LT(zuCompareShaderKey(&zuGetShaderProgramRecord(i - 1)->key,
                                     &zuGetShaderProgramRecord(i)->key),
                  0)
            << i;
    for (int v : values) {
        const ZUS_SHADER_KEY k = keyOf(userProfile(v));
        ZUS_SHADER_PROGRAM* found = zuFindShaderProgram(&k);
        ASSERT_NE(found, nullptr) << v;
        EXPECT_TRUE(sameKey(found->key, k));
    }
    // 100 lies between the stored 77 and 128, so a search that settled for the nearest record
    // would be caught.
    const ZUS_SHADER_KEY missing = keyOf(userProfile(100));
    EXPECT_EQ(zuFindShaderProgram(&missing), nullptr);
    // The built-ins were stored without a program: they are not found.
    ZUS_SHADER_KEY prim;
    zuMakePrimShaderKey(&prim, 1, 0, 0, 0, 0);
    EXPECT_EQ(zuFindShaderProgram(&prim), nullptr);
}

TEST_F(ShaderCache, WithOneProgramOnlyItsOwnKeyIsFound) {
    zuResetShaderRequests();
    zuReleaseShaderPrograms();
    // Starts again with just the built-ins pending; storing the first of them leaves a compiled
    // prefix of one record, the shortest range a search can meet.
    init(512);
    ZUS_SHADER_PROFILE p;
    zuGetPendingShaderProfile(&p);
    ZUS_SHADER_OBJECTS o = made();
    zuSetShaderProgram(&o, &p);
    ASSERT_EQ(zuGetShaderCompiledCount(), 1);
    const ZUS_SHADER_KEY own = keyOf(p);
    EXPECT_NE(zuFindShaderProgram(&own), nullptr);
    // The key for 0 belongs to a built-in that is still pending, and a search does not return
    // pending records. The keys for 1 and 255 were never requested.
    for (int v : {0, 1, 255}) {
        const ZUS_SHADER_KEY other = keyOf(userProfile(v));
        EXPECT_EQ(zuFindShaderProgram(&other), nullptr) << v;
    }
}

TEST_F(ShaderCache, ReleaseAndResetLeaveTheBuiltinsPending) {
    storeAllPending();
    for (int v = 1; v <= 5; ++v) {
        const ZUS_SHADER_PROFILE p = userProfile(v);
        ZUS_SHADER_OBJECTS o = made();
        zuSetShaderProgram(&o, &p);
    }
    // The cache now holds records with programs, records without, and one plain request. The
    // release has to free the first kind, and the reset must drop this request too, since only the
    // 30 built-ins may remain.
    const ZUS_SHADER_PROFILE waiting = userProfile(99);
    zuRequestShaderProfile(&waiting);
    zuReleaseShaderPrograms();
    zuResetShaderRequests();
    EXPECT_EQ(zuGetShaderCompiledCount(), 0);
    EXPECT_EQ(pending(), ZU_BUILTIN_SHADER_COUNT);
    EXPECT_EQ(d3d9LiveObjectCount(), live);
}

TEST_F(ShaderCache, AFullCacheRefusesNewKeysAndDropsWhatItCannotStore) {
    // Room for the 30 built-ins and one more. Pending requests use up capacity as well: nothing is
    // compiled here, yet the second new key gets -1.
    init(31);
    const ZUS_SHADER_PROFILE a = userProfile(1), b = userProfile(2);
    EXPECT_EQ(zuRequestShaderProfile(&a), 30);
    EXPECT_EQ(zuRequestShaderProfile(&b), -1);
    ZUS_SHADER_OBJECTS o = made();
    testing::internal::CaptureStderr();
    // b has no record and there is no free one. The cache still takes ownership of the pair, so
    // the caller must not release it after a refusal.
    zuSetShaderProgram(&o, &b);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(zuGetShaderCompiledCount(), 0);
    EXPECT_EQ(zuGetShaderRequestedCount(), 31);
    EXPECT_EQ(d3d9LiveObjectCount(), live) << "the refused pair is released";
}

TEST_F(ShaderCache, BindingTheCurrentKey) {
    storeAllPending();
    const ZUS_SHADER_PROFILE a = userProfile(5);
    ZUS_SHADER_OBJECTS o = made();
    zuSetShaderProgram(&o, &a);
    *zuGetCurrentShaderKey() = keyOf(a);
    zuBindShaderProgram();
    IDirect3DVertexShader9* vs = nullptr;
    device->GetVertexShader(&vs);
    EXPECT_EQ(vs, o.vertexShader);
    // GetVertexShader adds a reference, which has to be given back or the shader would outlive the
    // cache.
    if (vs)
        vs->Release();
    EXPECT_EQ(zuGetCurrentShaderProgram()->vertexShader, o.vertexShader);
    // A key without a program binds no shaders.
    *zuGetCurrentShaderKey() = keyOf(userProfile(6));
    // The shaders bound before must not stay on the device when the current key has no program, so
    // both the device and the current program are checked for null.
    zuBindShaderProgram();
    EXPECT_EQ(zuGetCurrentShaderProgram(), nullptr);
    device->GetVertexShader(&vs);
    EXPECT_EQ(vs, nullptr);
}

TEST_F(ShaderCache, PendingRequestsCompileFromTheStandardSource) {
    UINT vsLength = 0, psLength = 0;
    const char* vs = zuGetStdShaderSource(0, &vsLength);
    const char* ps = zuGetStdShaderSource(1, &psLength);
    ASSERT_GT(vsLength, 0u);
    const char broken[] = "#version 450 core\n#if 1\nvoid main() {}\n";  // no #endif
    testing::internal::CaptureStderr();
    // The vertex source fails, so nothing is stored and no half-made object may remain.
    EXPECT_EQ(zuCompilePendingShader(broken, UINT(sizeof broken - 1), ps, psLength), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(pending(), ZU_BUILTIN_SHADER_COUNT) << "the failed request stays pending";
    EXPECT_EQ(d3d9LiveObjectCount(), live);

    // One call works through all the pending requests, and returns 0 when they succeed.
    EXPECT_EQ(zuCompilePendingShader(vs, vsLength, ps, psLength), 0);
    EXPECT_EQ(pending(), 0);
    for (int i = 0; i < ZU_BUILTIN_SHADER_COUNT; ++i) {
        ZUS_SHADER_PROGRAM* record = zuGetShaderProgramRecord(i);
        EXPECT_EQ(record->state, 1);
        EXPECT_NE(record->vertexShader, nullptr);
        EXPECT_NE(record->pixelTable, nullptr);
    }
    const ZUS_SHADER_KEY fresh = keyOf(userProfile(0x41));
    // Here the key is requested and compiled in one step, with no separate request before it.
    EXPECT_EQ(zuRequestAndCompileShader(&fresh, vs, vsLength, ps, psLength), 0);
    EXPECT_NE(zuFindShaderProgram(&fresh), nullptr);
}
