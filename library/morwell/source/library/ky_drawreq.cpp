/*
 * Queues device work from other code and carries it out on the thread that owns drawing.
 * kyDrawRequest fills a slot, kyDrawReqPublish releases the filled slots to the next pass, and
 * kyDrawReqRunAll passes each one to the handler chosen by its type. The list lock guards the
 * queue counters, while completion is signalled through the slot's atomic type word, which
 * kyDrawReqIsDone reads without the lock. Slots stay counted until the pass has finished, so none
 * is refilled while its handler still reads it. Two flags carry shader decisions between the pass
 * and its handlers.
 */
#include "library/morwell/source/library/ky_drawreq.h"

#include <cstdio>
#include <cstring>

#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_shader.h"
#include "library/morwell/source/library/ky_thread.h"
#include "library/zu/zu_device.h"
#include "library/zu/zu_objbuf.h"
#include "library/zu/zu_shader.h"
#include "library/zu/zu_texture.h"
#include "platform/d3dx9/d3dx9.h"

namespace {

// One FIFO of entries with the bookkeeping of the swap and the request pass.
struct Queue {
    // Used as a circular array: the entries in use start at read and number published plus queued,
    // the published ones first.
    KY_DRAW_REQ* entries;
    int capacity;
    int base;        // index of entry 0 as handed to requesters
    int write;       // next entry to fill
    int queued;      // since the last swap
    int published;   // published and not yet run
    int publishEnd;  // write index at the last swap
    int read;        // next entry to run
};

KY_DRAW_REQ ringEntries[KY_DRAW_REQ_COUNT];
KY_DRAW_REQ overflowEntries[KY_DRAW_REQ_OVERFLOW];
// Handed out for a refused request: always reads as done.
constexpr int kRefusedIndex = KY_DRAW_REQ_COUNT + KY_DRAW_REQ_OVERFLOW;

Queue ring{ringEntries, KY_DRAW_REQ_COUNT, 0, 0, 0, 0, 0, 0};
// Its base is the ring's size, so one index names a slot in either queue: index 130 is overflow
// entry 2.
Queue overflow{overflowEntries, KY_DRAW_REQ_OVERFLOW, KY_DRAW_REQ_COUNT, 0, 0, 0, 0, 0};

// Draw-thread flags of the request pass.
int shaderCreation = 1;
// Raised by handlers that asked for object shaders, so that the pass loads them once at its end
// and not once per object.
int pendingShaders = 0;

bool loggedOverflow = false;

inline bool succeeded(HRESULT result) { return result >= 0; }
inline bool failed(HRESULT result) { return result < 0; }

class ListLock {
public:
    // Without a list lock the guard does nothing. The pointer is kept, so the destructor leaves
    // exactly the lock that was entered.
    ListLock() : lock_(kyDrawGetListLock()) {
        if (lock_ != nullptr)
            kyLockEnter(lock_);
    }
    ~ListLock() {
        if (lock_ != nullptr)
            kyLockLeave(lock_);
    }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

private:
    CRITICAL_SECTION* lock_;
};

// Counts entries waiting for a swap as well as published ones, because neither kind of slot may be
// overwritten.
int outstanding(const Queue& q) { return q.queued + q.published; }

void resetQueue(Queue& q) {
    q.write = q.queued = q.published = q.publishEnd = q.read = 0;
    for (int i = 0; i < q.capacity; ++i) {
        // Requests dropped here read as done afterwards, although their handlers never ran and
        // their outputs were not written.
        q.entries[i].type.store(0, std::memory_order_relaxed);
        std::memset(q.entries[i].param, 0, sizeof(q.entries[i].param));
    }
}

template <typename T>
T* word(const KY_DRAW_REQ* req, int n) {
    // A parameter word holds either a number or a pointer; this reads it as a pointer, and a zero
    // word gives null.
    return reinterpret_cast<T*>(req->param[n]);
}

IDirect3DDevice9* deviceFor(const char* what) {
    IDirect3DDevice9* device = zuGetDevice();
    if (device == nullptr) {
        std::fprintf(stderr, "%s: there is no device\n", what);
    }
    return device;
}

// Hands a made object to the requester, or releases it when nobody asked for it.
template <typename T>
void storeOrRelease(T** out, T* value) {
    // A null value is stored too, so a requester that gave an address sees a failure as null and
    // not as its old content.
    if (out != nullptr) {
        *out = value;
    } else if (value != nullptr) {
        value->Release();
    }
}

// Compiles one shader stage from the text in word `source` (its length in the
// next word) and makes it with `create`; null when either step fails.
template <typename Shader, typename Create>
Shader* compileStage(IDirect3DDevice9* device, const KY_DRAW_REQ* req, int source,
                     const char* entry, const char* profile, ID3DXConstantTable** table,
                     Create create) {
    Shader* shader = nullptr;
    ID3DXBuffer* code = nullptr;
    // The device is checked first, so neither the compiler nor the create callback, which uses the
    // device, runs without one.
    if (device != nullptr &&
        succeeded(D3DXCompileShader(word<const char>(req, source),
                                    static_cast<UINT>(req->param[source + 1]), nullptr, nullptr,
                                    entry, profile, 0, &code, nullptr, table))) {
        if (failed(create(static_cast<const DWORD*>(code->GetBufferPointer()), &shader))) {
            shader = nullptr;
        }
    }
    // The device keeps its own copy of the shader code, so the buffer is released whether or not
    // the shader was made.
    if (code != nullptr)
        code->Release();
    return shader;
}

using RequestHandler = void (*)(KY_DRAW_REQ* req);
// Indexed by request type, so the order must match the KY_REQ_ values: entry 3 serves
// KY_REQ_BUILD_OBJECT. A new type needs its handler at the same position.
const RequestHandler handlers[] = {
    kyReqNone,          kyReqCreateTexture, kyReqReleaseTextures,  kyReqBuildObject,
    kyReqReleaseObject, kyReqObjectShaders, kyReqClearShaderCache, kyReqLoadShaderSet,
    kyReqCompileShader, kyReqCreateShader,  kyReqReleaseShader,    kyReqCreateTextureFromFile,
    kyReqReleaseOne,
};
constexpr int kHandlerCount = static_cast<int>(sizeof(handlers) / sizeof(handlers[0]));

void runEntry(KY_DRAW_REQ* req) {
    // The acquire pairs with the release store in kyDrawRequest, so the parameter words are
    // complete once the type is seen.
    const int32_t type = req->type.load(std::memory_order_acquire);
    if (type >= 0 && type < kHandlerCount) {
        handlers[type](req);
    } else {
        std::fprintf(stderr, "kyDrawReqRunAll: request type %d is unknown and is dropped\n", type);
    }
    // Cleared only after the handler returns, so a requester that reads 0 also sees the outputs.
    // Unknown types are cleared as well; otherwise their requester would wait for good.
    req->type.store(0, std::memory_order_release);
}

// Runs `count` published entries from `read`; returns how many ran.
int runQueue(Queue& q, int read, int count) {
    for (int i = 0; i < count; ++i) {
        // The index wraps at the end of the array: in the ring of 128, a read of 126 and a count
        // of 4 run entries 126, 127, 0 and 1.
        runEntry(&q.entries[(read + i) % q.capacity]);
    }
    return count;
}

}  // namespace

int kyDrawRequest(int type, const uintptr_t* params) {
    ListLock lock;
    Queue* q = nullptr;
    // Once requests wait in the overflow list, new ones queue behind them, so
    // that requests run in the order they were made.
    if (outstanding(overflow) == 0 && outstanding(ring) < ring.capacity) {
        q = &ring;
    } else if (outstanding(overflow) < overflow.capacity) {
        q = &overflow;
        if (!loggedOverflow) {
            loggedOverflow = true;
            std::fprintf(
                stderr,
                "kyDrawRequest: the request ring is full; requests wait in the overflow list\n");
        }
    } else {
        std::fprintf(stderr,
                     "kyDrawRequest: the request ring and its overflow list are full; request type "
                     "%d is refused\n",
                     type);
        // This is 128 + 1024 = 1152, one past the last overflow index, which kyDrawReqIsDone
        // reports as done.
        return kRefusedIndex;
    }
    const int index = q->write;
    KY_DRAW_REQ& entry = q->entries[index];
    if (params != nullptr) {
        // Copies all eleven words whatever the type uses, so the caller's array must be that long.
        std::memcpy(entry.param, params, sizeof(entry.param));
    } else {
        std::memset(entry.param, 0, sizeof(entry.param));
    }
    // Stored after the parameters, with release order, so that a reader who sees the type also
    // sees the words. A request of type 0 reads as done at once.
    entry.type.store(type, std::memory_order_release);
    ++q->queued;
    q->write = (index + 1) % q->capacity;
    return q->base + index;
}

// The answer is about the slot, not the request. Once a request is done its slot can be filled
// again, and the same index then reports on the newer one.
int kyDrawReqIsDone(int index) {
    const KY_DRAW_REQ* entry = nullptr;
    if (index >= 0 && index < KY_DRAW_REQ_COUNT) {
        entry = &ringEntries[index];
    } else if (index >= KY_DRAW_REQ_COUNT && index < kRefusedIndex) {
        entry = &overflowEntries[index - KY_DRAW_REQ_COUNT];
    } else {
        return 1;  // the refused entry, or no request at all
    }
    return entry->type.load(std::memory_order_acquire) == 0 ? 1 : 0;
}

void kyDrawReqPublish() {
    // The caller may already hold this lock; a critical section can be entered again by the thread
    // that owns it.
    ListLock lock;
    for (Queue* q : {&ring, &overflow}) {
        // Added and not assigned, because entries of an earlier swap may still be waiting to run.
        q->published += q->queued;
        q->publishEnd = q->write;
        q->queued = 0;
    }
}

void kyDrawReqClear() {
    ListLock lock;
    resetQueue(ring);
    resetQueue(overflow);
}

int kyDrawReqBacklog() {
    ListLock lock;
    return outstanding(ring) + outstanding(overflow);
}

void kyDrawReqRunAll() {
    int ringCount, ringRead, overflowCount, overflowRead;
    {
        ListLock lock;
        // Counts and positions are copied under the lock, and the handlers then run without it, so
        // requesters can go on queueing during slow device work. Requests published after this
        // point wait for the next pass.
        ringCount = ring.published;
        ringRead = ring.read;
        overflowCount = overflow.published;
        overflowRead = overflow.read;
    }

    // Nothing bound may be released under the device.
    if (IDirect3DDevice9* device = zuGetDevice()) {
        for (DWORD stage = 0; stage < 4; ++stage) {
            device->SetTexture(stage, nullptr);
        }
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
    }
    // Tested after the unbinding, which therefore happens on every call with a device, even when
    // there is nothing to run.
    if (ringCount == 0 && overflowCount == 0) {
        return;
    }

    const KY_DRAW_LIST_HEADER* header = kyDrawGetDrawingHeader();
    // Bit 0 of the drawing list's options turns object shader requests off for this pass; without
    // a header they stay on.
    shaderCreation = (header != nullptr && (header->options & 1)) ? 0 : 1;
    pendingShaders = 0;

    // The ring goes first because its requests are the older ones: nothing new enters it while the
    // overflow list holds any.
    const int ranRing = runQueue(ring, ringRead, ringCount);
    const int ranOverflow = runQueue(overflow, overflowRead, overflowCount);

    if (pendingShaders) {
        kyShaderLoadPendingIfSet();
    }

    ListLock lock;
    // Subtracted and not zeroed, since a swap may have published more meanwhile. If 5 ran and 2
    // were added, 2 remain for the next pass. Only now can kyDrawRequest reuse the slots that ran.
    ring.published -= ranRing;
    ring.read = (ringRead + ranRing) % ring.capacity;
    overflow.published -= ranOverflow;
    overflow.read = (overflowRead + ranOverflow) % overflow.capacity;
}

// Handlers. Each leaves its failure values (null outputs) when it cannot do
// its work, with a line on stderr; the caller clears the type word.

void kyReqNone(KY_DRAW_REQ*) {}

void kyReqCreateTexture(KY_DRAW_REQ* req) {
    // One word packs two 16-bit codes, the low half first: 0x00020001 passes 1 and then 2.
    const uintptr_t codes = req->param[2];
    const int result = zuCreateTexture(
        word<ZUS_TEXINFO>(req, 0), word<const void>(req, 1), static_cast<uint16_t>(codes & 0xFFFF),
        static_cast<uint16_t>((codes >> 16) & 0xFFFF), static_cast<int32_t>(req->param[3]),
        static_cast<uint32_t>(req->param[4]), static_cast<uint32_t>(req->param[5]),
        static_cast<uint32_t>(req->param[6]));
    if (result < 0) {
        std::fprintf(stderr, "kyReqCreateTexture: the texture could not be created\n");
    }
    // A buffer in word 7 belongs to the request and is freed even when creation failed. It goes
    // last because the texture data may lie inside it; a requester that keeps its buffer passes
    // null.
    if (void* buffer = word<void>(req, 7)) {
        kyHeapFree(buffer);
    }
}

void kyReqReleaseTextures(KY_DRAW_REQ* req) {
    ZUS_TEXLIST* list = word<ZUS_TEXLIST>(req, 0);
    ZUS_TEXINFO* entries = list != nullptr ? list->entries.get() : nullptr;
    if (entries == nullptr) {
        return;
    }
    // With a count of 0 the loop does not run. The list itself is not freed here.
    for (int i = list->count - 1; i >= 0; --i) {
        zuReleaseTexture(&entries[i]);
    }
}

void kyReqBuildObject(KY_DRAW_REQ* req) {
    ZUS_OBJECT* work = word<ZUS_OBJECT>(req, 0);
    zuBuildObject(work, word<ZUS_OBJECT>(req, 1), 0);
    // The object is built in either case; with shader creation off, only the shader request is
    // left out.
    if (shaderCreation) {
        zuRequestObjectShaders(work, static_cast<uint32_t>(req->param[4]),
                               static_cast<uint32_t>(req->param[5]));
        pendingShaders = 1;
    }
}

void kyReqReleaseObject(KY_DRAW_REQ* req) { zuReleaseObjectBuffers(word<ZUS_OBJECT>(req, 0)); }

void kyReqObjectShaders(KY_DRAW_REQ* req) {
    if (!shaderCreation) {
        return;
    }
    // Word 0 is the address of an object pointer, read only when the request runs. The pointer may
    // thus be filled in after queueing, but its address must stay valid until then.
    ZUS_OBJECT** address = word<ZUS_OBJECT*>(req, 0);
    ZUS_OBJECT* work = address != nullptr ? *address : nullptr;
    const auto* pairs = word<const uint32_t>(req, 4);
    if (pairs != nullptr) {
        const uintptr_t count = req->param[1];
        for (uintptr_t i = 0; i < count; ++i) {
            // Word 1 counts pairs, not values: a count of 2 reads pairs[0] to pairs[3]. Without a
            // pair list, words 2 and 3 hold the single pair.
            zuRequestObjectShaders(work, pairs[2 * i], pairs[2 * i + 1]);
        }
    } else {
        zuRequestObjectShaders(work, static_cast<uint32_t>(req->param[2]),
                               static_cast<uint32_t>(req->param[3]));
    }
    pendingShaders = 1;
}

void kyReqClearShaderCache(KY_DRAW_REQ*) {
    zuReleaseShaderPrograms();
    zuResetShaderRequests();
    // The requests behind the flag have just been reset. A later entry of the same pass can raise
    // it again.
    pendingShaders = 0;
}

void kyReqLoadShaderSet(KY_DRAW_REQ* req) {
    void* archive = word<void>(req, 0);
    kyShaderSetArchive(archive);
    // Loads at once, so entries after this one in the pass run with the set already loaded.
    kyShaderLoadPending(archive);
}

void kyReqCompileShader(KY_DRAW_REQ* req) {
    // Words 0 and 1 hold the vertex shader text and its length, words 2 and 3 the pixel shader's.
    // Words 4 to 7 are the addresses for the two shaders and their constant tables, and a null
    // address means the result is released.
    auto** vertexOut = word<IDirect3DVertexShader9*>(req, 4);
    auto** pixelOut = word<IDirect3DPixelShader9*>(req, 5);
    auto** vertexTableOut = word<ID3DXConstantTable*>(req, 6);
    auto** pixelTableOut = word<ID3DXConstantTable*>(req, 7);
    IDirect3DDevice9* device = deviceFor("kyReqCompileShader");

    ID3DXConstantTable* vertexTable = nullptr;
    IDirect3DVertexShader9* vertex = compileStage<IDirect3DVertexShader9>(
        device, req, 0, "main_VS", "vs_3_0", &vertexTable,
        [device](const DWORD* code, IDirect3DVertexShader9** out) {
            return device->CreateVertexShader(code, out);
        });
    if (vertex == nullptr) {
        std::fprintf(stderr, "kyReqCompileShader: the vertex shader could not be made\n");
    }

    ID3DXConstantTable* pixelTable = nullptr;
    IDirect3DPixelShader9* pixel = compileStage<IDirect3DPixelShader9>(
        device, req, 2, "main_PS", "ps_3_0", &pixelTable,
        [device](const DWORD* code, IDirect3DPixelShader9** out) {
            return device->CreatePixelShader(code, out);
        });
    if (pixel == nullptr) {
        std::fprintf(stderr, "kyReqCompileShader: the pixel shader could not be made\n");
    }

    storeOrRelease(vertexOut, vertex);
    storeOrRelease(pixelOut, pixel);
    storeOrRelease(vertexTableOut, vertexTable);
    storeOrRelease(pixelTableOut, pixelTable);
}

void kyReqCreateShader(KY_DRAW_REQ* req) {
    auto** vertexOut = word<IDirect3DVertexShader9*>(req, 2);
    auto** pixelOut = word<IDirect3DPixelShader9*>(req, 3);
    IDirect3DDevice9* device = deviceFor("kyReqCreateShader");
    IDirect3DVertexShader9* vertex = nullptr;
    IDirect3DPixelShader9* pixel = nullptr;
    // A stage without code is not created and its result stays null, which also leads to the
    // message below. The two stages are independent, so one can be delivered without the other.
    if (device != nullptr && word<const DWORD>(req, 0) != nullptr &&
        failed(device->CreateVertexShader(word<const DWORD>(req, 0), &vertex))) {
        vertex = nullptr;
    }
    if (device != nullptr && word<const DWORD>(req, 1) != nullptr &&
        failed(device->CreatePixelShader(word<const DWORD>(req, 1), &pixel))) {
        pixel = nullptr;
    }
    if (vertex == nullptr || pixel == nullptr) {
        std::fprintf(stderr, "kyReqCreateShader: a shader could not be created\n");
    }
    storeOrRelease(vertexOut, vertex);
    storeOrRelease(pixelOut, pixel);
}

void kyReqReleaseShader(KY_DRAW_REQ* req) {
    // Either word may be null, so a single shader can be released alone.
    if (auto* vertex = word<IDirect3DVertexShader9>(req, 0))
        vertex->Release();
    if (auto* pixel = word<IDirect3DPixelShader9>(req, 1))
        pixel->Release();
}

void kyReqCreateTextureFromFile(KY_DRAW_REQ* req) {
    auto** out = word<IDirect3DTexture9*>(req, 0);
    IDirect3DDevice9* device = deviceFor("kyReqCreateTextureFromFile");
    IDirect3DTexture9* texture = nullptr;
    // Dynamic textures cannot live in the managed pool, hence the default pool; such a texture
    // must be released before the device is reset. Words 1 and 2 give the file image in memory and
    // its size in bytes.
    if (device != nullptr &&
        failed(D3DXCreateTextureFromFileInMemoryEx(
            device, word<const void>(req, 1), static_cast<UINT>(req->param[2]), D3DX_DEFAULT,
            D3DX_DEFAULT, D3DX_DEFAULT, D3DUSAGE_DYNAMIC, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT,
            D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR, 0, nullptr, nullptr, &texture))) {
        texture = nullptr;
    }
    if (texture == nullptr) {
        std::fprintf(stderr, "kyReqCreateTextureFromFile: the texture could not be created\n");
    }
    storeOrRelease(out, texture);
}

void kyReqReleaseOne(KY_DRAW_REQ* req) {
    // Works through IUnknown, so one request type can release any COM object, such as a texture
    // made by kyReqCreateTextureFromFile.
    if (auto* object = word<IUnknown>(req, 0))
        object->Release();
}
