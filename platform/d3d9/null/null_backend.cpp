// The null backend: the device keeps and records everything; nothing is
// drawn. It follows the same context hand-over rule as the gl backend, so
// the hand-over can be tested without GL.
#include "platform/d3d9/d3d9_internal.h"

#include <thread>

namespace d3d9 {

namespace {

// Draws nothing and keeps just two things: the thread that holds the context and the device given
// to open. Hand-overs, texture and surface transfers and buffer uploads are written to the
// device's record; creation, destruction, clear, draw and present leave no trace here.
class NullBackend final : public Backend {
public:
    bool records() const override { return true; }
    HRESULT open(Device& device, HWND) override {
        // The opening thread starts as the owner. open must run before any transfer, because the
        // transfer methods other than the hand-over calls get no device and write through device_,
        // which is null until then.
        owner_ = std::this_thread::get_id();
        device_ = &device;
        return D3D_OK;
    }
    void close(Device&) override {}
    HRESULT resize(Device&) override { return D3D_OK; }
    void present(Device&) override {}
    bool holdsContext(const Device&) const override {
        // True just for the thread that last opened or acquired; any other thread gets false.
        return owner_.load() == std::this_thread::get_id();
    }
    void releaseContext(Device& device) override {
        device.record("ReleaseContext", {});
        // A default-built id equals that of no running thread, so after a release holdsContext is
        // false for every caller until acquireContext stores a new owner.
        owner_ = std::thread::id();
    }
    void acquireContext(Device& device) override {
        device.record("AcquireContext", {});
        owner_ = std::this_thread::get_id();
    }
    void textureCreated(Texture&) override {}
    void textureDestroyed(Texture&) override {}
    // Transfers are recorded: object, level (0 for surfaces) and rectangle,
    // or the bytes and flags of a buffer lock.
    void textureUpload(Texture& t, UINT level, const RECT& r) override {
        transfer("TextureUpload", t.objectId(), level, r);
    }
    void textureReadBack(Texture& t, UINT level, const RECT& r) override {
        transfer("TextureReadBack", t.objectId(), level, r);
    }
    void surfaceCreated(Surface&) override {}
    void surfaceDestroyed(Surface&) override {}
    void surfaceReadBack(Surface& s, const RECT& r) override {
        transfer("SurfaceReadBack", s.objectId(), 0, r);
    }
    void surfaceUpload(Surface& s, const RECT& r) override {
        transfer("SurfaceUpload", s.objectId(), 0, r);
    }
    void bufferCreated(BufferData&) override {}
    void bufferDestroyed(BufferData&) override {}
    void bufferUpload(BufferData&, UINT offset, UINT size, DWORD flags) override {
        device_->record("BufferUpload", {offset, size, flags});
    }
    void declarationCreated(Declaration&) override {}
    void declarationDestroyed(Declaration&) override {}
    bool shaderCreated(VertexShader&) override { return true; }
    bool shaderCreated(PixelShader&) override { return true; }
    void shaderDestroyed(VertexShader&) override {}
    void shaderDestroyed(PixelShader&) override {}
    void clear(Device&, DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override {}
    void draw(Device&, const DrawCall&) override {}

private:
    // Writes six numbers in a fixed order: id, level, left, top, right, bottom. The rectangle's
    // signed edges are widened to unsigned 64 bits, so a negative edge would show up as a huge
    // value.
    void transfer(const char* what, uint64_t id, UINT level, const RECT& r) {
        device_->record(what, {id, level, uint64_t(r.left), uint64_t(r.top), uint64_t(r.right),
                               uint64_t(r.bottom)});
    }
    // Atomic because one thread may ask holdsContext while another releases or acquires.
    std::atomic<std::thread::id> owner_{};
    Device* device_ = nullptr;
};

}  // namespace

std::unique_ptr<Backend> makeNullBackend() { return std::make_unique<NullBackend>(); }

}  // namespace d3d9
