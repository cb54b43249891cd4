/*
 * Gives objects 32-bit handles and turns them back into pointers. d3d9HandleOf puts an object into
 * a slot and remembers it in a map, so asking again finds the same handle; d3d9HandleResolve
 * checks the slot and its generation, and the typed lookups cast that result. d3d9HandleForget
 * empties the slot for reuse and must run before the object's memory goes, or handles would
 * resolve to a dead pointer. One mutex guards the slots, the free list and the map.
 */
#include "platform/d3d9/d3d9_handle.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace {
// Handle = slot index (low 20 bits, from 1) | generation (high 12 bits), so a
// reused slot does not resolve an old handle.
struct Slot {
    IUnknown* object = nullptr;
    uint32_t generation = 0;
};
std::mutex g_lock;
// Slot 0 is a placeholder that is never handed out, so no handle has index 0.
std::vector<Slot> g_slots(1);
std::vector<uint32_t> g_free;
std::unordered_map<IUnknown*, D3D9HANDLE> g_byObject;

constexpr uint32_t kIndexBits = 20;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
}  // namespace

D3D9HANDLE d3d9HandleOf(IUnknown* object) {
    if (!object)
        return 0;
    std::lock_guard<std::mutex> hold(g_lock);
    auto found = g_byObject.find(object);
    if (found != g_byObject.end())
        return found->second;
    uint32_t index;
    if (!g_free.empty()) {
        index = g_free.back();
        g_free.pop_back();
    } else {
        // The index must fit its 20 bits; with the table full the object gets the null handle.
        if (g_slots.size() > kIndexMask)
            return 0;
        index = static_cast<uint32_t>(g_slots.size());
        g_slots.push_back({});
    }
    Slot& slot = g_slots[index];
    slot.object = object;
    // The first use of slot 1 gives 0x00100001, the next use 0x00200001, and the old handle no
    // longer matches. After 4095 the generation returns to 1.
    slot.generation = (slot.generation + 1) & 0xFFF;
    if (slot.generation == 0)
        slot.generation = 1;
    D3D9HANDLE handle = (slot.generation << kIndexBits) | index;
    g_byObject[object] = handle;
    return handle;
}

IUnknown* d3d9HandleResolve(D3D9HANDLE handle) {
    if (!handle)
        return nullptr;
    std::lock_guard<std::mutex> hold(g_lock);
    uint32_t index = handle & kIndexMask;
    if (index >= g_slots.size())
        return nullptr;
    const Slot& slot = g_slots[index];
    if (!slot.object || slot.generation != (handle >> kIndexBits))
        return nullptr;
    return slot.object;
}

// The cast gives null for a handle of another kind of object, as for a stale one.
IDirect3DTexture9* d3d9HandleTexture(D3D9HANDLE handle) {
    return dynamic_cast<IDirect3DTexture9*>(d3d9HandleResolve(handle));
}
IDirect3DVertexBuffer9* d3d9HandleVertexBuffer(D3D9HANDLE handle) {
    return dynamic_cast<IDirect3DVertexBuffer9*>(d3d9HandleResolve(handle));
}
IDirect3DIndexBuffer9* d3d9HandleIndexBuffer(D3D9HANDLE handle) {
    return dynamic_cast<IDirect3DIndexBuffer9*>(d3d9HandleResolve(handle));
}
IDirect3DVertexDeclaration9* d3d9HandleDeclaration(D3D9HANDLE handle) {
    return dynamic_cast<IDirect3DVertexDeclaration9*>(d3d9HandleResolve(handle));
}

void d3d9HandleForget(IUnknown* object) {
    std::lock_guard<std::mutex> hold(g_lock);
    auto found = g_byObject.find(object);
    if (found == g_byObject.end())
        return;
    uint32_t index = found->second & kIndexMask;
    g_slots[index].object = nullptr;
    g_free.push_back(index);
    g_byObject.erase(found);
}
