// The device's bookkeeping on the null backend: references, stored states,
// buffer locks, test switches, handles and the recorded calls.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <thread>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_handle.h"
#include "platform/d3d9/d3d9_layer.h"

namespace {

// Gives each test a fresh IDirect3D9 object and device on the null backend, whose recorded calls
// and stored states the tests read back. The backend choice and the fail switches belong to the
// process, not to a device, so TearDown puts both back for the tests that follow.
class NullDevice : public ::testing::Test {
protected:
    // The backend is chosen before Direct3DCreate9 is called. The back buffer size stays 0 in
    // params, so CreateDevice has to fill it in, and the tests compare against the filled values.
    void SetUp() override {
        d3d9SetBackend(D3D9_BACKEND_NULL);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        params = {};
        params.Windowed = TRUE;
        params.EnableAutoDepthStencil = TRUE;
        params.AutoDepthStencilFormat = D3DFMT_D24S8;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &params, &device), D3D_OK);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after an ASSERT in SetUp has failed, so device can still
        // be null here.
        if (device)
            device->Release();
        d3d->Release();
        d3d9ClearFailSwitches();
        d3d9SetBackend(D3D9_BACKEND_GL);
    }
    // Returns a managed A8R8G8B8 texture with one reference, which the caller must release.
    // EXPECT_EQ is used because the ASSERT macros can't be used in a function that returns a
    // value.
    IDirect3DTexture9* texture(UINT w = 4, UINT h = 4, UINT levels = 1) {
        IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(
            device->CreateTexture(w, h, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr),
            D3D_OK);
        return t;
    }
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS params{};
};

TEST_F(NullDevice, CreationFillsAZeroBackBufferSize) {
    EXPECT_GT(params.BackBufferWidth, 0u);
    EXPECT_GT(params.BackBufferHeight, 0u);
    D3DVIEWPORT9 vp;
    device->GetViewport(&vp);
    // With no viewport set, the device starts with one as wide as the back buffer it has just
    // sized.
    EXPECT_EQ(vp.Width, params.BackBufferWidth);
    D3DCAPS9 caps;
    device->GetDeviceCaps(&caps);
    EXPECT_EQ(caps.VertexShaderVersion, D3DVS_VERSION(3, 0));
    EXPECT_EQ(caps.PixelShaderVersion, D3DPS_VERSION(3, 0));
    EXPECT_EQ(caps.MaxSimultaneousTextures, 8u);
}

TEST_F(NullDevice, BoundTextureStaysAliveAndGetTextureAddsAReference) {
    // The device may own objects of its own, so the test compares against this count instead of
    // against 0.
    int live = d3d9LiveObjectCount();
    IDirect3DTexture9* t = texture();
    device->SetTexture(3, t);
    EXPECT_EQ(d3d9RefCount(t), 2u);
    IDirect3DBaseTexture9* got = nullptr;
    ASSERT_EQ(device->GetTexture(3, &got), D3D_OK);
    EXPECT_EQ(got, t);
    EXPECT_EQ(d3d9RefCount(t), 3u);
    got->Release();
    t->Release();  // only the device holds it now
    // The references went 1 at creation, 2 with SetTexture, 3 with GetTexture, then back to 1
    // after the two releases. The count of live objects is read here because the test no longer
    // owns a reference to t.
    EXPECT_EQ(d3d9LiveObjectCount(), live + 1);
    device->SetTexture(3, nullptr);
    EXPECT_EQ(d3d9LiveObjectCount(), live);
}

TEST_F(NullDevice, RenderAndSamplerStatesReadBack) {
    const D3DRENDERSTATETYPE states[] = {D3DRS_ZENABLE,
                                         D3DRS_FILLMODE,
                                         D3DRS_ZWRITEENABLE,
                                         D3DRS_ALPHATESTENABLE,
                                         D3DRS_SRCBLEND,
                                         D3DRS_DESTBLEND,
                                         D3DRS_CULLMODE,
                                         D3DRS_ZFUNC,
                                         D3DRS_ALPHAREF,
                                         D3DRS_ALPHAFUNC,
                                         D3DRS_ALPHABLENDENABLE,
                                         D3DRS_FOGENABLE,
                                         D3DRS_STENCILENABLE,
                                         D3DRS_COLORWRITEENABLE,
                                         D3DRS_BLENDOP,
                                         D3DRS_BLENDFACTOR,
                                         D3DRS_SEPARATEALPHABLENDENABLE,
                                         D3DRS_SRCBLENDALPHA,
                                         D3DRS_DESTBLENDALPHA,
                                         D3DRS_BLENDOPALPHA};
    DWORD value = 0;
    // The default must be read before the loop below, which overwrites D3DRS_CULLMODE too.
    device->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, DWORD(D3DCULL_CCW));  // the device default
    for (D3DRENDERSTATETYPE s : states) {
        // Adding the state's number makes each value different, so two states sharing one slot
        // would be noticed. The values needn't mean anything to the state: they are stored as
        // given.
        ASSERT_EQ(device->SetRenderState(s, 0x1234 + s), D3D_OK);
        ASSERT_EQ(device->GetRenderState(s, &value), D3D_OK);
        EXPECT_EQ(value, DWORD(0x1234 + s)) << s;
    }
    for (DWORD stage = 0; stage < 16; ++stage)
        for (DWORD type = 1; type <= 13; ++type) {
            // Types stay below 100, so no two pairs share a value: stage 2, type 5 stores 205.
            ASSERT_EQ(device->SetSamplerState(stage, D3DSAMPLERSTATETYPE(type), stage * 100 + type),
                      D3D_OK);
            device->GetSamplerState(stage, D3DSAMPLERSTATETYPE(type), &value);
            EXPECT_EQ(value, stage * 100 + type);
        }
    // Stage 16 is just past the pixel samplers 0 to 15, and type 14 just past the last sampler
    // state, 13. Both are refused with an error.
    EXPECT_EQ(device->SetSamplerState(16, D3DSAMP_MINFILTER, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetSamplerState(0, D3DSAMPLERSTATETYPE(14), 1), D3DERR_INVALIDCALL);
}

// Every state reads Direct3D 9's documented default after creation and after
// a Reset that follows changes to all of them. The expectations are the
// documented numbers (floats as their bits); states not listed read 0.
TEST_F(NullDevice, EveryStateStartsAtItsDocumentedDefault) {
    const DWORD one = 0x3F800000, sixtyFour = 0x42800000, all = 0xFFFFFFFF;
    // The keys are the numeric values of the D3DRS names: 22 is D3DRS_CULLMODE, and its 3 is
    // D3DCULL_CCW. Key 7, D3DRS_ZENABLE, is 1 only because the fixture asks for an automatic
    // depth-stencil surface.
    const std::map<DWORD, DWORD> render = {
        {7, 1},     {8, 3},     {9, 2},           {14, 1},    {16, 1},    {19, 2},    {20, 1},
        {22, 3},    {23, 4},    {25, 8},          {37, one},  {38, one},  {53, 1},    {54, 1},
        {55, 1},    {56, 8},    {58, all},        {59, all},  {60, all},  {136, 1},   {137, 1},
        {141, 1},   {142, 1},   {145, 1},         {146, 2},   {154, one}, {155, one}, {158, one},
        {161, 1},   {162, all}, {166, sixtyFour}, {168, 0xF}, {171, 1},   {172, 3},   {173, 1},
        {178, one}, {179, one}, {182, one},       {186, 1},   {187, 1},   {188, 1},   {189, 8},
        {190, 0xF}, {191, 0xF}, {192, 0xF},       {193, all}, {207, 2},   {208, 1},   {209, 1}};
    const std::map<DWORD, DWORD> stage0 = {{1, 4}, {2, 2},  {3, 1},  {4, 2}, {5, 2},
                                           {6, 1}, {26, 1}, {27, 1}, {28, 1}};
    const std::map<DWORD, DWORD> sampler = {{1, 1}, {2, 1}, {3, 1}, {5, 1}, {6, 1}, {10, 1}};
    auto expected = [](const std::map<DWORD, DWORD>& table, DWORD state) {
        auto found = table.find(state);
        return found == table.end() ? 0u : found->second;
    };
    // Runs once after creation and once after Reset; the trace names the pass in a failure
    // message. An ASSERT in here leaves only the lambda, so the test itself goes on.
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        DWORD value = 0;
        for (DWORD state = 0; state < 256; ++state) {
            ASSERT_EQ(device->GetRenderState(D3DRENDERSTATETYPE(state), &value), D3D_OK);
            EXPECT_EQ(value, expected(render, state)) << "render state " << state;
        }
        for (DWORD stage = 0; stage < 8; ++stage)
            for (DWORD type = 1; type <= 32; ++type) {
                ASSERT_EQ(
                    device->GetTextureStageState(stage, D3DTEXTURESTAGESTATETYPE(type), &value),
                    D3D_OK);
                DWORD want = expected(stage0, type);
                // The stage0 table fits stage 0 only. For stage 3, for example, both operations
                // must read D3DTOP_DISABLE and the coordinate index must read 3.
                if (stage > 0 && (type == D3DTSS_COLOROP || type == D3DTSS_ALPHAOP))
                    want = D3DTOP_DISABLE;
                if (type == D3DTSS_TEXCOORDINDEX)
                    want = stage;
                EXPECT_EQ(value, want) << "stage " << stage << " state " << type;
            }
        // Samples the first, a middle and the last pixel sampler, and the first vertex sampler,
        // whose index lies outside 0 to 15.
        for (DWORD s : {0u, 7u, 15u, DWORD(D3DVERTEXTEXTURESAMPLER0)})
            for (DWORD type = 1; type <= 13; ++type) {
                ASSERT_EQ(device->GetSamplerState(s, D3DSAMPLERSTATETYPE(type), &value), D3D_OK);
                EXPECT_EQ(value, expected(sampler, type)) << "sampler " << s << " state " << type;
            }
    };
    check("after creation");
    // 0x5A5A5A5A equals none of the defaults, so a state that Reset forgets shows up in the second
    // check.
    for (DWORD state = 0; state < 256; ++state)
        device->SetRenderState(D3DRENDERSTATETYPE(state), 0x5A5A5A5A);
    for (DWORD stage = 0; stage < 8; ++stage)
        for (DWORD type = 1; type <= 32; ++type)
            device->SetTextureStageState(stage, D3DTEXTURESTAGESTATETYPE(type), 0x5A5A5A5A);
    for (DWORD s : {0u, 7u, 15u, DWORD(D3DVERTEXTEXTURESAMPLER0)})
        for (DWORD type = 1; type <= 13; ++type)
            device->SetSamplerState(s, D3DSAMPLERSTATETYPE(type), 0x5A5A5A5A);
    // Reset gets a copy because it may write to the structure, and params has to keep the values
    // from creation.
    D3DPRESENT_PARAMETERS p = params;
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    check("after Reset");
    // Without an automatic depth-stencil surface depth testing starts off.
    p.EnableAutoDepthStencil = FALSE;
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    // Starts at 1 so that a getter which wrote nothing would fail the comparison with D3DZB_FALSE.
    DWORD z = 1;
    device->GetRenderState(D3DRS_ZENABLE, &z);
    EXPECT_EQ(z, DWORD(D3DZB_FALSE));
}

TEST_F(NullDevice, BufferLocksReadBackAtAnOffset) {
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &vb, nullptr),
              D3D_OK);
    void* data = nullptr;
    // Locks bytes 16 to 23. The later lock at byte 20 starts four bytes into them, so it must read
    // "efgh".
    ASSERT_EQ(vb->Lock(16, 8, &data, D3DLOCK_DISCARD), D3D_OK);
    std::memcpy(data, "abcdefgh", 8);
    // The refused second lock leaves the first one in force, and the single Unlock below ends it.
    EXPECT_EQ(vb->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL);  // already locked
    vb->Unlock();
    ASSERT_EQ(vb->Lock(20, 4, &data, D3DLOCK_NOOVERWRITE | D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(std::memcmp(data, "efgh", 4), 0);
    vb->Unlock();
    // 60 + 8 = 68 is more than the buffer's 64 bytes; the range is refused, not shortened.
    EXPECT_EQ(vb->Lock(60, 8, &data, 0), D3DERR_INVALIDCALL);  // past the end
    IDirect3DIndexBuffer9* ib = nullptr;
    // Only 16-bit indices are accepted, so this creation must fail while the same size with
    // D3DFMT_INDEX16 succeeds.
    EXPECT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_INDEX32, D3DPOOL_DEFAULT, &ib, nullptr),
              D3DERR_INVALIDCALL);
    ASSERT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib, nullptr),
              D3D_OK);
    ib->Release();
    vb->Release();
}

// Locks move only what they must: a read lock reads back its rectangle (and
// only a render target's texels, which the device may have changed), a
// discarding lock reads nothing, an unlock sends the locked rectangle, a
// read-only lock sends nothing; a buffer lock sends its bytes and flags.
TEST_F(NullDevice, LocksMoveOnlyTheirRectangleOrRange) {
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(64, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                    D3DPOOL_DEFAULT, &target, nullptr),
              D3D_OK);
    // Level 1 of this 32x16 texture is 16x8, which is where the "0 0 16 8" of its expected upload
    // comes from.
    IDirect3DTexture9* managed = texture(32, 16, 2);
    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    const uint64_t t = d3d9ObjectId(target), m = d3d9ObjectId(managed), b = d3d9ObjectId(back);
    // The recorded calls hold edges, not sizes: left 8, top 4, right 24, bottom 12 for an area of
    // 16x8 texels.
    const RECT r = {8, 4, 24, 12};
    struct Case {
        IDirect3DTexture9* texture;  // or the back buffer
        UINT level;
        const RECT* rect;
        DWORD flags;
        std::vector<std::string> want;
    } cases[] = {
        {target, 0, &r, 0, {"TextureReadBack 1 0 8 4 24 12", "TextureUpload 1 0 8 4 24 12"}},
        {target, 0, &r, D3DLOCK_DISCARD, {"TextureUpload 1 0 8 4 24 12"}},
        {target, 0, nullptr, D3DLOCK_READONLY, {"TextureReadBack 1 0 0 0 64 32"}},
        {managed, 1, nullptr, 0, {"TextureUpload 2 1 0 0 16 8"}},
        {managed, 0, &r, D3DLOCK_READONLY, {}},
        {nullptr, 0, &r, D3DLOCK_READONLY, {"SurfaceReadBack 3 0 8 4 24 12"}},
        {nullptr, 0, &r, D3DLOCK_DISCARD, {"SurfaceUpload 3 0 8 4 24 12"}},
    };
    // Turns a recorded call into one line of text. Object ids differ from run to run, so they
    // become 1 for target, 2 for managed and 3 for the back buffer.
    auto describe = [&](const D3D9Call& c) {
        std::string line = c.method;
        for (size_t i = 0; i < c.args.size(); ++i) {
            uint64_t v = c.args[i];
            // The first argument of a buffer call is the byte offset, not an object id, so it is
            // left as it is.
            if (i == 0 && c.method.find("Buffer") == std::string::npos)
                v = v == t ? 1 : v == m ? 2 : v == b ? 3 : 0;  // objects by their place above
            line += " " + std::to_string(v);
        }
        return line;
    };
    for (const Case& c : cases) {
        // Drops the calls of creation and of the case before, so the comparison covers this lock
        // and unlock alone. Comparing whole lists also catches an extra call or a wrong order.
        d3d9NullClearCalls(device);
        D3DLOCKED_RECT locked;
        if (c.texture) {
            ASSERT_EQ(c.texture->LockRect(c.level, &locked, c.rect, c.flags), D3D_OK);
            c.texture->UnlockRect(c.level);
        } else {
            ASSERT_EQ(back->LockRect(&locked, c.rect, c.flags), D3D_OK);
            back->UnlockRect();
        }
        std::vector<std::string> got;
        for (const D3D9Call& call : d3d9NullCalls(device))
            got.push_back(describe(call));
        EXPECT_EQ(got, c.want) << "flags " << c.flags;
    }
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(256, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                         D3DPOOL_DEFAULT, &vb, nullptr),
              D3D_OK);
    void* data = nullptr;
    d3d9NullClearCalls(device);
    vb->Lock(32, 16, &data, D3DLOCK_NOOVERWRITE);
    vb->Unlock();
    // Offset 0 with size 0 locks the whole buffer, so the upload is recorded as 0 256. The last
    // number is the lock flag: 4096 for D3DLOCK_NOOVERWRITE, 8192 for D3DLOCK_DISCARD.
    vb->Lock(0, 0, &data, D3DLOCK_DISCARD);
    vb->Unlock();
    std::vector<std::string> got;
    for (const D3D9Call& call : d3d9NullCalls(device))
        got.push_back(describe(call));
    EXPECT_EQ(got,
              (std::vector<std::string>{"BufferUpload 32 16 4096", "BufferUpload 0 256 8192"}));
    vb->Release();
    back->Release();
    managed->Release();
    target->Release();
}

TEST_F(NullDevice, UserPointerDrawLeavesStreamZeroUnset) {
    IDirect3DVertexBuffer9* vb = nullptr;
    device->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, &vb, nullptr);
    device->SetStreamSource(0, vb, 0, 16);
    // Five floats make the 20-byte stride passed below: 16 bytes of position with rhw and 4 of
    // diffuse colour.
    float v[3][5] = {};
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, 20), D3D_OK);
    // The outputs start with values that differ from the expected ones, so a getter that leaves
    // them alone fails.
    IDirect3DVertexBuffer9* bound = vb;
    UINT offset = 1, stride = 1;
    device->GetStreamSource(0, &bound, &offset, &stride);
    EXPECT_EQ(bound, nullptr);
    EXPECT_EQ(stride, 0u);
    // The draw also dropped the device's reference to vb, leaving just the one held by the test.
    EXPECT_EQ(d3d9RefCount(vb), 1u);
    vb->Release();
}

TEST_F(NullDevice, RenderTargetZeroResetsTheViewport) {
    IDirect3DTexture9* rt = nullptr;
    ASSERT_EQ(device->CreateTexture(64, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                    D3DPOOL_DEFAULT, &rt, nullptr),
              D3D_OK);
    IDirect3DSurface9* s = nullptr;
    rt->GetSurfaceLevel(0, &s);
    EXPECT_EQ(device->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->SetRenderTarget(0, s), D3D_OK);
    D3DVIEWPORT9 vp;
    device->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 64u);
    EXPECT_EQ(vp.Height, 32u);
    ASSERT_EQ(device->SetRenderTarget(1, s), D3D_OK);  // index 1 keeps the viewport
    device->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 64u);
    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    // Unlike target 0, target 1 may be set to null.
    device->SetRenderTarget(1, nullptr);
    device->SetRenderTarget(0, back);
    device->GetViewport(&vp);
    EXPECT_EQ(vp.Width, params.BackBufferWidth);
    back->Release();
    s->Release();
    rt->Release();
}

TEST_F(NullDevice, ResetKeepsResourcesAndRestoresDefaultStates) {
    IDirect3DTexture9* t = texture();
    D3DLOCKED_RECT locked;
    t->LockRect(0, &locked, nullptr, 0);
    // Texel 5 is written before Reset and must read the same after it, while the cull mode set
    // below goes back to its default.
    static_cast<uint32_t*>(locked.pBits)[5] = 0xCAFEF00D;
    t->UnlockRect(0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    D3DPRESENT_PARAMETERS p = params;
    p.BackBufferWidth = 0;
    p.BackBufferHeight = 0;
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_GT(p.BackBufferWidth, 0u);
    DWORD cull = 0;
    device->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, DWORD(D3DCULL_CCW));
    t->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
    EXPECT_EQ(static_cast<uint32_t*>(locked.pBits)[5], 0xCAFEF00Du);
    t->UnlockRect(0);
    t->Release();
}

TEST_F(NullDevice, CallsAreRecordedInOrder) {
    // Creating the device may record calls too; clearing them lets the test expect exactly two.
    d3d9NullClearCalls(device);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    // Stage 2 has no texture yet, but the call is still recorded: setting the same value again
    // isn't filtered out.
    device->SetTexture(2, nullptr);
    const std::vector<D3D9Call>& calls = d3d9NullCalls(device);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, "SetRenderState");
    EXPECT_EQ(calls[0].args, (std::vector<uint64_t>{D3DRS_ZFUNC, D3DCMP_ALWAYS}));
    EXPECT_EQ(calls[1].method, "SetTexture");
}

TEST_F(NullDevice, ContextHandOverMovesBetweenThreads) {
    // The creating thread holds the context, so it must let go before another thread can take it.
    // The join below then ensures that the other thread has released it.
    d3d9ReleaseContext(device);
    std::thread other([&] {
        d3d9AcquireContext(device);
        EXPECT_TRUE(d3d9HoldsContext(device));
        d3d9ReleaseContext(device);
    });
    other.join();
    EXPECT_FALSE(d3d9HoldsContext(device));
    d3d9AcquireContext(device);
    EXPECT_TRUE(d3d9HoldsContext(device));
}

TEST_F(NullDevice, HandlesResolveUntilTheObjectIsGone) {
    IDirect3DTexture9* t = texture();
    D3D9HANDLE h = d3d9HandleOf(t);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(d3d9HandleOf(t), h);
    EXPECT_EQ(d3d9HandleTexture(h), t);
    EXPECT_EQ(d3d9HandleVertexBuffer(h), nullptr);  // the wrong kind resolves to null
    // This drops the last reference, since taking a handle added none. From here on the handle
    // must resolve to null.
    t->Release();
    EXPECT_EQ(d3d9HandleResolve(h), nullptr);
    IDirect3DTexture9* again = texture();  // may reuse the slot; the old handle stays stale
    EXPECT_EQ(d3d9HandleResolve(h), nullptr);
    EXPECT_NE(d3d9HandleOf(again), h);
    again->Release();
    EXPECT_EQ(d3d9HandleResolve(0), nullptr);
}

TEST(NullDirect3D, FailSwitches) {
    d3d9SetBackend(D3D9_BACKEND_NULL);
    IDirect3D9Ex* ex = nullptr;
    // This test makes its own objects without the fixture, because the switch has to be set before
    // the interface is created.
    d3d9SetFailCreate9Ex(true);
    EXPECT_TRUE(FAILED(Direct3DCreate9Ex(D3D_SDK_VERSION, &ex)));
    EXPECT_EQ(ex, nullptr);
    d3d9SetFailCreate9Ex(false);
    ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, &ex), D3D_OK);
    // The switch is tied to one pair of device type and behaviour flags: 0x44 fails, while 0x24 on
    // the same device type still succeeds.
    d3d9SetFailDeviceTry(D3DDEVTYPE_HAL, 0x44, true);
    D3DPRESENT_PARAMETERS p{};
    p.Windowed = TRUE;
    IDirect3DDevice9Ex* device = nullptr;
    EXPECT_TRUE(FAILED(ex->CreateDeviceEx(0, D3DDEVTYPE_HAL, nullptr, 0x44, &p, nullptr, &device)));
    EXPECT_EQ(device, nullptr);
    ASSERT_EQ(ex->CreateDeviceEx(0, D3DDEVTYPE_HAL, nullptr, 0x24, &p, nullptr, &device), D3D_OK);
    device->Release();
    ex->Release();
    d3d9ClearFailSwitches();
    d3d9SetBackend(D3D9_BACKEND_GL);
}

}  // namespace

namespace {

TEST(NullDeviceDeathTest, ACallWithoutTheContextIsCaught) {
    // In this style the child process runs the test again from its start instead of only forking
    // at the death statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    d3d9SetBackend(D3D9_BACKEND_NULL);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p{};
    p.Windowed = TRUE;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &p, &device), D3D_OK);
    IDirect3DVertexBuffer9* locked = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(16, 0, 0, D3DPOOL_DEFAULT, &locked, nullptr), D3D_OK);
    void* data = nullptr;
    // The buffer is locked while the context is still held, so that the Unlock below is refused
    // for the missing context and not for a missing lock.
    ASSERT_EQ(locked->Lock(0, 0, &data, 0), D3D_OK);
    d3d9ReleaseContext(device);
    IDirect3DVertexBuffer9* vb = nullptr;
    // Debug builds stop at the assertion; others refuse the call.
    EXPECT_DEBUG_DEATH(
        EXPECT_EQ(device->CreateVertexBuffer(16, 0, 0, D3DPOOL_DEFAULT, &vb, nullptr),
                  D3DERR_INVALIDCALL),
        "does not hold the device context");
    EXPECT_DEBUG_DEATH(EXPECT_EQ(locked->Unlock(), D3DERR_INVALIDCALL),
                       "does not hold the device context");
    // The context must be back on this thread before the unlock, which is refused without it.
    d3d9AcquireContext(device);
    EXPECT_EQ(locked->Unlock(), D3D_OK);  // still locked: the refused unlock changed nothing
    locked->Release();
    device->Release();
    d3d->Release();
    d3d9SetBackend(D3D9_BACKEND_GL);
}

}  // namespace
