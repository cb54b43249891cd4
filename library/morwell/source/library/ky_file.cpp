// File access and the file request queue.
#include "library/morwell/source/library/ky_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_sound.h"
#include "library/morwell/source/library/ky_thread.h"

namespace {

// One block holds everything the kit allocates through kitHeap: the file system's work area from
// kyFileInit and the work area of each mounted binder from startBind.
constexpr uint32_t kKitHeapSize = 2 * 1024 * 1024;
// A bit of the flags given to kyFileInit. It puts gRootPath in front of bind paths and of paths
// made by kyFileKitPath while no binder is current.
constexpr uint32_t kRootRelative = 8;
// Bits of a binder's flags word. startBind clears "bound" and sets "binding"; the server swaps
// them when the bind completes. A bound binder lets a repeated mount of the same name finish
// without any work.
constexpr uint32_t kBinderBound = 1;
constexpr uint32_t kBinderBinding = 2;
// The largest file a request reads, and the largest archive a list builds.
constexpr uint32_t kMaxRequestBytes = 0x7FFFF800;

// The whole state of the file layer. The request and cache pools each pair an array of records
// with an array of pointers used as a stack: entries from the "used" index upward are free, so
// taking reads at used++ and returning writes at --used. Queued requests form a doubly linked
// list, and work is done on its head.
struct FileLayer {
    KY_FILE_REQUEST* requests = nullptr;
    KY_FILE_REQUEST** requestFree = nullptr;
    int requestCount = 0;
    int requestsUsed = 0;
    // Records of loaded files that several requests may share, counted by refCount. A free record
    // has refCount -1, which keeps it out of the name search in startNext.
    KY_FILE_CACHE* cache = nullptr;
    KY_FILE_CACHE** cacheFree = nullptr;
    int cacheCount = 0;
    int cacheUsed = 0;
    KY_FILE_BINDER* binders = nullptr;
    int binderCount = 0;
    KY_FILE_REQUEST* head = nullptr;
    KY_FILE_REQUEST* tail = nullptr;
    // Set just while issueListMember creates a member, so that the member goes ahead of the
    // waiting requests.
    bool insertFront = false;
    // The list whose archive is being filled. It has already left the queue; its members pass
    // through the queue one at a time. While this is set and currentMember is null, the next
    // member still has to be issued, and startNext holds everything else back.
    KY_FILE_REQUEST* currentList = nullptr;
    KY_FILE_REQUEST* currentMember = nullptr;
    // Copied into each request when it is made, so a later kyFileSetHeapMode does not affect
    // requests already waiting.
    int heapMode = 0;
    // A borrowed handle that belongs to one of the binders; null stands for the root. Requests
    // with binderId -1 look it up when their work starts, not when they are made.
    CriFsBinderHn currentBinder = nullptr;
    uint32_t flags = 0;
    bool up = false;
    void* kitMemory = nullptr;
    CriHeap kitHeap = nullptr;
    void* fsWork = nullptr;
    // Shared by all queued loads, which is why one request at a time is in progress. kyFileLoad
    // makes a loader of its own.
    CriFsLoaderHn loader = nullptr;
};

FileLayer gFile;
// Put in front of paths in root-relative mode; nothing in the program sets it.
char gRootPath[260] = "";

// Works for units that are not powers of two as well. roundUp(144, 64) is 207 / 64 * 64 = 192, an
// exact multiple stays as it is, and 0 stays 0.
uint64_t roundUp(uint64_t value, uint64_t unit) { return (value + unit - 1) / unit * unit; }

// The target must have KY_FILE_PATH_MAX + 2 bytes, because the closing zero goes to index
// KY_FILE_PATH_MAX + 1. Longer names are cut.
void copyName(char* out, const char* in) {
    std::strncpy(out, in, KY_FILE_PATH_MAX + 1);
    out[KY_FILE_PATH_MAX + 1] = 0;
}

// ---- the queue ----

void unlink(KY_FILE_REQUEST* r) {
    // A request outside the queue has null links, and running the code below on it would set both
    // head and tail to null. The check makes a second unlink harmless, for example when a finished
    // request is released.
    if (!r->queued) {
        return;
    }
    (r->prev ? r->prev->next : gFile.head) = r->next;
    (r->next ? r->next->prev : gFile.tail) = r->prev;
    // Clearing the links and the mark together keeps the rule that queued is set exactly while the
    // request is in the list.
    r->next = r->prev = nullptr;
    r->queued = 0;
}

void enqueue(KY_FILE_REQUEST* r) {
    // At either end, the conditional assignment also covers an empty queue: the new request then
    // becomes both head and tail.
    if (gFile.insertFront) {
        r->prev = nullptr;
        r->next = gFile.head;
        (gFile.head ? gFile.head->prev : gFile.tail) = r;
        gFile.head = r;
    } else {
        r->next = nullptr;
        r->prev = gFile.tail;
        (gFile.tail ? gFile.tail->next : gFile.head) = r;
        gFile.tail = r;
    }
    r->queued = 1;
}

KY_FILE_REQUEST* takeRequest() {
    // An empty pool is an ordinary result: newRequest turns it into KY_FILE_NO_REQUEST, and
    // issueListMember tries again at a later step.
    if (gFile.requestsUsed >= gFile.requestCount) {
        return nullptr;
    }
    KY_FILE_REQUEST* r = gFile.requestFree[gFile.requestsUsed++];
    std::memset(r, 0, sizeof *r);
    r->inUse = 1;
    return r;
}

// The caller must already have unlinked the request, dropped its cache reference and dealt with
// its buffer, since clearing the record loses all three. Clearing inUse also makes a repeated
// kyFileRelease on the free record do nothing.
void returnRequest(KY_FILE_REQUEST* r) {
    std::memset(r, 0, sizeof *r);
    r->ownsBuffer = 1;
    gFile.requestFree[--gFile.requestsUsed] = r;
}

// Links count from 1, so link 3 is cache[2]. Link 0 means "no cache" and -1 means "use the cache,
// no record yet"; both give null here.
KY_FILE_CACHE* cacheRecord(int32_t link) {
    return link > 0 && link <= gFile.cacheCount ? &gFile.cache[link - 1] : nullptr;
}

// Drops the request's cache reference; a record nobody uses goes back to its pool.
void dropCache(KY_FILE_REQUEST* r) {
    // The request's cacheLink is left as it was, so a caller that keeps the request has to reset
    // it. The record's ownsBuffer is set once the load is complete; until then the buffer still
    // belongs to the request and is not freed here.
    KY_FILE_CACHE* c = cacheRecord(r->cacheLink);
    if (c != nullptr && --c->refCount <= 0) {
        if (c->ownsBuffer) {
            kyHeapFree(c->buffer);
        }
        std::memset(c, 0, sizeof *c);
        c->refCount = -1;
        gFile.cacheFree[--gFile.cacheUsed] = c;
    }
}

KY_FILE_BINDER* binderAt(int index) {
    return index >= 0 && index < gFile.binderCount ? &gFile.binders[index] : nullptr;
}

// The kit binder a request resolves its path through, or null for the root.
CriFsBinderHn requestBinder(const KY_FILE_REQUEST* r) {
    // Otherwise the upper 16 bits of binderId are the binder index and the lower 16 the file id,
    // with 0xFFFF meaning "by path". 0x00020007 is file 7 of binder 2, and 0x0002FFFF is a path in
    // binder 2.
    if (r->binderId == -1) {
        return gFile.currentBinder;
    }
    const KY_FILE_BINDER* b = binderAt(r->binderId >> 16);
    return b ? b->handle : nullptr;
}

// The path handed to the kit: a load resolved through the current binder
// takes kyFileKitPath's form.
const char* openPath(const KY_FILE_REQUEST* r, char* buffer, size_t size) {
    // The result may point into the given buffer, so it is valid no longer than that buffer or the
    // request.
    if (r->binderId == -1) {
        kyFileKitPath(r->path, buffer, size);
        return buffer;
    }
    return r->path;
}

// Failures are met again at every server step while a request is retried; the mark keeps that to
// one line per request.
void reportOnce(KY_FILE_REQUEST* r, const char* what) {
    if (!r->reported) {
        r->reported = 1;
        std::fprintf(stderr, "kyFile: %s: %s\n", what, r->path);
    }
}

// ---- starting work ----

void startLoad(KY_FILE_REQUEST* r) {
    // NOT_STARTABLE is final for the request. It stays at the head, and the server does nothing
    // further until it is released.
    if (!gFile.up) {
        r->state = KY_FILE_STATE_NOT_STARTABLE;
        reportOnce(r, "file system not up");
        return;
    }
    char pathBuffer[sizeof gRootPath + KY_FILE_PATH_MAX + 2];
    const char* path = openPath(r, pathBuffer, sizeof pathBuffer);
    CriFsBinderHn binder = requestBinder(r);
    // A binderId of -1 has 0xFFFF in its lower half too, but it is tested first because it stands
    // for the current binder and not for an index.
    const bool byId = r->binderId != -1 && (r->binderId & 0xFFFF) != 0xFFFF;
    // Starts at -1 so that a lookup that does not fill it in counts as a missing file.
    CriSint64 fileSize = -1;
    if (byId) {
        criFsBinder_GetFileSizeById(binder, r->binderId & 0xFFFF, &fileSize);
    } else {
        criFsBinder_GetFileSize(binder, path, &fileSize);
    }
    if (fileSize < 0 || fileSize > kMaxRequestBytes) {
        // Missing, or too large for a request's sizes: never started.
        r->state = KY_FILE_STATE_NOT_STARTABLE;
        reportOnce(r, fileSize < 0 ? "file not found" : "file too large");
        return;
    }
    r->fileSize = static_cast<uint32_t>(fileSize);
    // The size is rounded up to whole sectors: a file of one byte takes one sector, an empty file
    // none.
    r->sectors = (r->fileSize + KY_FILE_SECTOR - 1) / KY_FILE_SECTOR;
    r->size = r->sectors * KY_FILE_SECTOR;
    // A buffer passed by the caller is used as it is, so it must have room for the file rounded up
    // to whole sectors.
    if (r->buffer == nullptr) {
        // At least one byte is asked for, so that a null result means lack of memory and not an
        // empty file.
        r->buffer = kyHeapAlloc(r->size ? r->size : 1, r->heapMode);
        if (r->buffer == nullptr) {
            // Out of memory: wait in state 0 and start again later. Only a
            // request that uses the cache goes back to "use the cache".
            dropCache(r);
            r->cacheLink = r->cacheLink != 0 ? -1 : 0;
            // The state is still QUEUED, so the next server step calls startNext and the whole
            // start is repeated.
            return;
        }
        r->ownsBuffer = 1;
        // A text file then always ends in zero bytes.
        std::memset(static_cast<char*>(r->buffer) + r->fileSize, 0, r->size - r->fileSize);
    }
    // A list member never reads past its place in the archive, even when its
    // file has grown since the list was read.
    const uint32_t room = r->capacity < r->size ? r->capacity : r->size;
    // The room is passed both as the length to read and as the size of the buffer. Ordinary
    // requests have capacity UINT32_MAX, so for them it equals r->size.
    if (byId) {
        criFsLoader_LoadById(gFile.loader, binder, r->binderId & 0xFFFF, 0, room, r->buffer, room);
    } else {
        criFsLoader_Load(gFile.loader, binder, path, 0, room, r->buffer, room);
    }
    r->state = KY_FILE_STATE_LOADING;
    // The record learns the buffer here, because startLoad may just have allocated it; the sizes
    // follow when the load completes.
    if (KY_FILE_CACHE* c = cacheRecord(r->cacheLink)) {
        c->buffer = r->buffer;
        c->state = r->state;
    }
}

void startNext();

// For a bind request, loaded holds the mount flags. With any flag set the request releases itself
// here, so its pointer must not be used after completion; without flags it stays in state COMPLETE
// until the caller releases it.
void finishBind(KY_FILE_REQUEST* r) {
    unlink(r);
    if (r->loaded != 0) {
        kyFileRelease(r, 0);
    }
}

void startBind(KY_FILE_REQUEST* r) {
    KY_FILE_BINDER* b = binderAt(r->binderId);
    if (b == nullptr || !gFile.up) {
        r->state = KY_FILE_STATE_NOT_STARTABLE;
        reportOnce(r, "cannot bind");
        return;
    }
    // The name is kept for startNext, which compares it with later mounts. The bound bit goes off
    // first, so a binder in the middle of a change is not taken for a finished one.
    copyName(b->name, r->path);
    b->flags = (b->flags & ~kBinderBound) | kBinderBinding;
    char pathBuffer[sizeof gRootPath + KY_FILE_PATH_MAX + 2];
    const char* path = r->path;
    // The root is joined without a separator, so it has to end in one itself. Unlike in
    // kyFileKitPath, the current binder plays no part in the choice.
    if ((gFile.flags & kRootRelative) != 0) {
        std::snprintf(pathBuffer, sizeof pathBuffer, "%s%s", gRootPath, r->path);
        path = pathBuffer;
    }
    // The old binding is removed before its work area is freed, because the kit uses that memory
    // while the binding exists.
    if (b->bindId != 0) {
        criFsBinder_Unbind(b->bindId);
        b->bindId = 0;
    }
    if (b->work != nullptr) {
        criHeap_Free(gFile.kitHeap, b->work);
        b->work = nullptr;
    }
    // The handle is created once and kept through later mounts, so a current binder pointing at it
    // stays valid when the binder is bound anew.
    if (b->handle == nullptr) {
        criFsBinder_Create(&b->handle);
    }
    const bool directory = (r->loaded & KY_FILE_BIND_DIRECTORY) != 0;
    CriSint32 workSize = 0;
    if (directory) {
        criFsBinder_GetWorkSizeBindDirectory(gFile.currentBinder, path, &workSize);
    } else {
        CriFsBinder_GetWorkSizeBindCpk(gFile.currentBinder, path, &workSize);
    }
    // sectors is 0 in a new bind request. kyFileErrorCallback can raise it in the first pool
    // record, and if that record is this request, the retry after a failed bind gets a work area
    // larger by that amount.
    b->workSize = workSize + static_cast<int32_t>(r->sectors);
    b->work = criHeap_Alloc(gFile.kitHeap, b->workSize, "binder_work", 64);
    if (directory) {
        criFsBinder_BindDirectory(b->handle, gFile.currentBinder, path, b->work, b->workSize,
                                  &b->bindId);
    } else {
        criFsBinder_BindCpk(b->handle, gFile.currentBinder, path, b->work, b->workSize, &b->bindId);
    }
    // From here the server polls the bind status until the kit has finished.
    r->state = KY_FILE_STATE_LOADING;
}

// Starts work on the head request when it is queued; requests that complete
// at once leave the queue and the next head is examined.
void startNext() {
    // A list whose next member found no free record goes first: nothing else
    // takes the shared loader until that member is issued.
    if (gFile.currentList != nullptr && gFile.currentMember == nullptr) {
        return;
    }
    // The loop goes on past requests that finish without reading, namely repeated mounts and cache
    // hits, and ends as soon as one has been started or the queue is empty.
    while (KY_FILE_REQUEST* r = gFile.head) {
        // The head is already in progress, or has failed for good; the requests behind it wait.
        if (r->state != KY_FILE_STATE_QUEUED) {
            return;
        }
        if (r->kind == KY_FILE_KIND_BIND) {
            KY_FILE_BINDER* b = binderAt(r->binderId);
            // The same name is already bound, so there is nothing to do. The flags of the new
            // mount still decide in finishBind whether the request releases itself.
            if (b != nullptr && (b->flags & kBinderBound) != 0 &&
                std::strcmp(b->name, r->path) == 0) {
                r->state = KY_FILE_STATE_COMPLETE;
                finishBind(r);
                continue;
            }
            startBind(r);
            return;
        }
        if (r->cacheLink == 0) {
            startLoad(r);
            return;
        }
        // The lower half is 0xFFFF for a load by path and the file id for a load by id. A load by
        // id carries its binder's requested name as path, so equal ids in differently named
        // archives get separate records.
        const int32_t binderKey = r->binderId & 0xFFFF;
        KY_FILE_CACHE* found = nullptr;
        for (int i = 0; i < gFile.cacheCount && found == nullptr; ++i) {
            KY_FILE_CACHE& c = gFile.cache[i];
            if (c.refCount > 0 && c.binderId == binderKey && std::strcmp(c.name, r->path) == 0) {
                found = &c;
            }
        }
        // A hit takes the record's data, sizes and state and leaves the queue without reading. The
        // request's buffer then points at the shared data, and a buffer passed by the caller is
        // not filled.
        if (found != nullptr) {
            ++found->refCount;
            r->cacheLink = static_cast<int32_t>(found - gFile.cache) + 1;
            r->size = found->size;
            r->sectors = found->sectors;
            r->loaded = found->loaded;
            r->buffer = found->buffer;
            r->fileSize = found->fileSize;
            r->state = found->state;
            // The shared buffer is freed by dropCache with the last reference, so releasing this
            // request must not free it.
            r->ownsBuffer = 0;
            unlink(r);
            continue;
        }
        if (gFile.cacheUsed < gFile.cacheCount) {
            KY_FILE_CACHE* c = gFile.cacheFree[gFile.cacheUsed++];
            std::memset(c, 0, sizeof *c);
            copyName(c->name, r->path);
            c->kind = r->kind;
            c->refCount = 1;
            c->binderId = binderKey;
            c->buffer = r->buffer;
            c->state = r->state;
            // Stored counting from 1, so that the first record does not look like "no cache".
            r->cacheLink = static_cast<int32_t>(c - gFile.cache) + 1;
        } else {
            r->cacheLink = 0;  // no record free: load without the cache
        }
        startLoad(r);
        return;
    }
}

// All requests come through here. The request may already be loading, or complete after a cache
// hit, when this returns, because startNext runs at once if nothing is ahead of it.
KY_FILE_REQUEST* newRequest(uint8_t kind, const char* path, void* buffer, int useCache,
                            int32_t binderId, uint32_t loaded, uint32_t capacity = UINT32_MAX) {
    KY_FILE_REQUEST* r = takeRequest();
    if (r == nullptr) {
        return KY_FILE_NO_REQUEST;
    }
    if (path == nullptr) {
        path = "";
    }
    r->kind = kind;
    // The layer frees just what it allocates: without a buffer from the caller, startLoad makes
    // one and the request owns it.
    r->ownsBuffer = buffer == nullptr;
    r->heapMode = static_cast<uint8_t>(gFile.heapMode);
    r->state = KY_FILE_STATE_QUEUED;
    // -1 asks startNext to search the cache; it is replaced by a record's link, or by 0 if no
    // record is free.
    r->cacheLink = useCache ? -1 : 0;
    r->binderId = binderId;
    r->loaded = loaded;
    r->buffer = buffer;
    r->capacity = capacity;
    if (std::strlen(path) > KY_FILE_PATH_MAX) {
        // Cut short it could name another file: never started, like a missing one.
        std::fprintf(stderr, "kyFile: path longer than %zu characters: %s\n", KY_FILE_PATH_MAX,
                     path);
        r->reported = 1;
        // It is queued all the same, so the caller gets a request whose state shows the failure
        // and which is released like the others.
        r->state = KY_FILE_STATE_NOT_STARTABLE;
    } else {
        std::strcpy(r->path, path);
    }
    enqueue(r);
    startNext();
    return r;
}

// A kind-1 request; the binder keeps the name it was asked to bind.
KY_FILE_REQUEST* newMount(int binder, const char* path, uint32_t flags) {
    KY_FILE_BINDER* b = binderAt(binder);
    if (b == nullptr) {
        std::fprintf(stderr, "kyFile: no binder %d\n", binder);
        return KY_FILE_NO_REQUEST;
    }
    // Kept from the moment of the request, before the bind starts, so that kyFileRequestById can
    // name its file by the archive.
    if (path != nullptr) {
        copyName(b->requested, path);
    }
    // For a mount, binderId is the plain binder index, not shifted as in a load, and the flags
    // travel in loaded.
    return newRequest(KY_FILE_KIND_BIND, path, nullptr, 0, binder, flags);
}

// ---- lists ----

void issueListMember(KY_FILE_REQUEST* list) {
    // Issues the next member of a built archive, or completes the list. For a list, loaded counts
    // the members passed so far and so is also the index of the next one.
    KY_ARC_HEADER* arc = static_cast<KY_ARC_HEADER*>(list->buffer);
    const KY_ARC_ENTRY* entries =
        reinterpret_cast<const KY_ARC_ENTRY*>(reinterpret_cast<char*>(arc) + 32);
    // Empty members (a path too long, a file missing or empty) have nothing to load.
    while (list->loaded < arc->count && entries[list->loaded].size == 0) {
        ++list->loaded;
    }
    if (list->loaded < arc->count) {
        const uint32_t index = list->loaded;
        // Each member has 16 bytes of entry and 32 of name in front of the paths. With 3 members
        // the paths begin at 32 + 48 * 3 = 176, and member 2 has its path at 176 + 128 = 304.
        const char* paths = reinterpret_cast<const char*>(arc) + 32 + 48 * arc->count;
        char path[65];
        std::memcpy(path, paths + 64 * index, 64);
        path[64] = 0;
        // The entry holds an offset from the start of the archive, so the member is read straight
        // into its final place and does not own that memory.
        void* place = reinterpret_cast<char*>(arc) + entries[index].data.raw();
        // Members are loaded by path from the binder of the list; -1 is kept so that they go
        // through the current binder.
        const int32_t binderId = list->binderId == -1 ? -1 : (list->binderId | 0xFFFF);
        // For the first member, newRequest starts the load itself. For later ones currentMember is
        // still null at that point, so startNext holds back, and the server starts the member
        // after this method returns.
        gFile.insertFront = true;
        // The member may fill its place: whole sectors of its listed size.
        KY_FILE_REQUEST* member =
            newRequest(KY_FILE_KIND_LOAD, path, place, 0, binderId, 0,
                       static_cast<uint32_t>(roundUp(entries[index].size, KY_FILE_SECTOR)));
        gFile.insertFront = false;
        gFile.currentList = list;
        if (member == KY_FILE_NO_REQUEST) {
            gFile.currentMember = nullptr;  // issued again at the next step
            return;
        }
        gFile.currentMember = member;
        // Counted after the request exists, so a failed issue leaves the index unchanged and the
        // same member is tried again.
        ++list->loaded;
        return;
    }
    // Every member is in (a list without entries completes at once).
    if (gFile.currentList == list || gFile.currentList == nullptr) {
        list->state = KY_FILE_STATE_COMPLETE;
        gFile.currentList = nullptr;
        gFile.currentMember = nullptr;
    }
}

enum class ListBuild { Built, Retry, Refused };

// Builds the archive of a loaded list: Retry when its memory could not be
// allocated yet, Refused when it would be larger than a request can hold.
ListBuild buildList(KY_FILE_REQUEST* r) {
    // The text is read twice, first to count the entries and then to keep them with their sizes,
    // because the offset of the data depends on the count. Until the archive is allocated the
    // request is left unchanged, so after Retry the build can start over from the same text.
    const char* text = static_cast<const char*>(r->buffer);
    KY_FILE_LIST_READER counter;
    kyFileListBegin(&counter, text, r->fileSize);
    uint64_t count = 0;
    while (kyFileListNext(&counter, nullptr)) {
        ++count;
    }
    // Header, entry table, names (32 bytes each) and paths (64 bytes each), then the members.
    const uint64_t dataOffset = roundUp(32 + 112 * count, 64);
    // The 112 bytes per member are 16 for the entry, 32 for the name and 64 for the path. Three
    // members end at 32 + 336 = 368, so their data starts at 384.
    if (dataOffset > kMaxRequestBytes) {
        return ListBuild::Refused;
    }
    struct Member {
        KY_FILE_LIST_ENTRY line;
        uint32_t size;
        uint32_t offset;
        bool found;
    };
    // Scratch memory for this call; each way out below frees it. One element is allocated for an
    // empty list, so null still means lack of memory.
    Member* members = static_cast<Member*>(kyHeapAlloc(sizeof(Member) * (count ? count : 1), 1));
    if (members == nullptr) {
        return ListBuild::Retry;
    }
    KY_FILE_LIST_READER reader;
    kyFileListBegin(&reader, text, r->fileSize);
    CriFsBinderHn binder = requestBinder(r);
    uint64_t total = dataOffset;
    for (uint64_t i = 0; i < count; ++i) {
        Member& m = members[i];
        kyFileListNext(&reader, &m.line);
        CriSint64 size = -1;
        // The path is empty when the one in the list was too long; such an entry counts as not
        // found and gets size 0.
        if (m.line.path[0] != 0) {
            criFsBinder_GetFileSize(binder, m.line.path, &size);
        }
        m.found = size >= 0;
        m.size = size < 0 || size > kMaxRequestBytes ? 0 : static_cast<uint32_t>(size);
        // The limit keeps the cast from wrapping. A limited offset is not written to any table,
        // because a total above the maximum refuses the list below.
        m.offset = static_cast<uint32_t>(std::min<uint64_t>(total, kMaxRequestBytes));
        // Each member gets whole sectors, matching the reads in startLoad. An empty member takes
        // no room and has the same offset as the one after it.
        total += roundUp(m.size, KY_FILE_SECTOR);
    }
    if (total > kMaxRequestBytes) {
        kyHeapFree(members);
        return ListBuild::Refused;
    }
    char* arc = static_cast<char*>(r->buffer);
    // With the caller's buffer the archive is built over the list text, so that buffer must have
    // room for the entire archive.
    if (r->ownsBuffer) {
        arc = static_cast<char*>(kyHeapAlloc(static_cast<uint32_t>(total), 0));
        if (arc == nullptr) {
            kyHeapFree(members);
            return ListBuild::Retry;
        }
    }
    // Reported here, once per list: an entry kept as an empty member keeps
    // the indices of the members after it.
    for (uint64_t i = 0; i < count; ++i) {
        // written points into the list text. The messages have to be printed before the text is
        // freed or overwritten below.
        const KY_FILE_LIST_ENTRY& line = members[i].line;
        if (line.writtenLength > KY_FILE_LIST_PATH_MAX) {
            std::fprintf(stderr,
                         "kyFile: %s: entry %llu: path longer than %zu characters, kept as an "
                         "empty member: %.*s\n",
                         r->path, static_cast<unsigned long long>(i), KY_FILE_LIST_PATH_MAX,
                         static_cast<int>(line.writtenLength), line.written);
        } else if (!members[i].found) {
            std::fprintf(stderr,
                         "kyFile: %s: entry %llu: file not found, kept as an empty member: %s\n",
                         r->path, static_cast<unsigned long long>(i), line.path);
        }
    }
    if (r->ownsBuffer) {
        kyHeapFree(r->buffer);
    }
    // The string copies below write at most 31 and 63 characters; their closing zeros come from
    // this clearing, as does the content of empty members' names.
    std::memset(arc, 0, total);
    KY_ARC_HEADER* header = reinterpret_cast<KY_ARC_HEADER*>(arc);
    std::memcpy(header->magic, "#KYB", 4);
    header->headerSize = 32;
    header->count = static_cast<uint32_t>(count);
    header->entries.setRaw(32);
    header->dataOffset = static_cast<uint32_t>(dataOffset);
    header->names.setRaw(static_cast<uint32_t>(32 + 16 * count));
    KY_ARC_ENTRY* table = reinterpret_cast<KY_ARC_ENTRY*>(arc + 32);
    char* names = arc + 32 + 16 * count;
    char* paths = arc + 32 + 48 * count;
    for (uint64_t i = 0; i < count; ++i) {
        const Member& m = members[i];
        table[i].data.setRaw(m.offset);
        table[i].size = m.size;
        // The first number of the line is not stored. A line "a.bin 10 20 30 40" gives word 20,
        // half0 30 and half1 40.
        table[i].word = m.line.numbers[1];
        table[i].half0 = static_cast<uint16_t>(m.line.numbers[2]);
        table[i].half1 = static_cast<uint16_t>(m.line.numbers[3]);
        // The name is the part after the last backslash, or the whole path if there is none.
        const char* slash = std::strrchr(m.line.path, '\\');
        std::strncpy(names + 32 * i, slash ? slash + 1 : m.line.path, 31);
        std::strncpy(paths + 64 * i, m.line.path, 63);
    }
    kyHeapFree(members);
    r->buffer = arc;
    // From here the request describes the archive instead of the text, and loaded starts again
    // from 0 as the count of members issued.
    r->size = static_cast<uint32_t>(total);
    r->fileSize = r->size;
    r->sectors = (r->size + KY_FILE_SECTOR - 1) / KY_FILE_SECTOR;
    r->loaded = 0;
    return ListBuild::Built;
}

}  // namespace

// ---- start-up and shutdown ----

void kyFileInit(int /*argc*/, char** /*argv*/, uint32_t flags, uint32_t /*unused*/, int requests,
                int cacheRecords, int binders, uint32_t /*unused2*/) {
    // Overwrites the state without freeing anything, so a second call needs a kyFileExit before
    // it.
    gFile = FileLayer{};
    gFile.flags = flags;
    // Set before the other kit calls, so that messages from the start-up itself are reported.
    criErr_SetCallback(kyFileErrorCallback);

    const CriFsConfig config{0, 16, 16, 2, 16, 0, 16, 16, 256};
    CriSint32 workSize = 0;
    criFs_CalculateWorkSize(&config, &workSize);
    gFile.kitMemory = kyAlignedAlloc(kKitHeapSize, 0);
    gFile.kitHeap = criHeap_Create(gFile.kitMemory, kKitHeapSize);
    gFile.fsWork = criHeap_Alloc(gFile.kitHeap, workSize, "crifs_work", 8);
    const bool kitUp = criFs_Initialize(&config, gFile.fsWork, workSize) == CRIERR_OK;
    gFile.currentBinder = nullptr;
    if (kitUp) {
        criFsLoader_Create(&gFile.loader);
    }

    // Each pool gets at least one record, whatever the caller asks for.
    gFile.requestCount = requests < 1 ? 1 : requests;
    gFile.requests = new KY_FILE_REQUEST[gFile.requestCount]();
    gFile.requestFree = new KY_FILE_REQUEST*[gFile.requestCount];
    gFile.cacheCount = cacheRecords < 1 ? 1 : cacheRecords;
    gFile.cache = new KY_FILE_CACHE[gFile.cacheCount]();
    gFile.cacheFree = new KY_FILE_CACHE*[gFile.cacheCount];
    gFile.binderCount = binders < 1 ? 1 : binders;
    gFile.binders = new KY_FILE_BINDER[gFile.binderCount]();
    // Fills the two stacks of free records, which hold no valid pointers before this. It must run
    // before the first request.
    kyFileResetQueue(0);
    // If the kit did not start, the pools still exist: requests become NOT_STARTABLE, and
    // kyFileLoad reads through the runtime library.
    gFile.up = kitUp && gFile.loader != nullptr;
}

void kyFileExit() {
    // Everything is taken down against the order of kyFileInit: requests, then bindings and their
    // work areas, then the loader, the file system, its work area, the heap and last the memory
    // under the heap.
    for (int i = 0; i < gFile.requestCount; ++i) {
        if (gFile.requests[i].inUse) {
            kyFileRelease(&gFile.requests[i], 0);
        }
    }
    kyFileResetQueue(1);
    for (int i = 0; i < gFile.binderCount; ++i) {
        KY_FILE_BINDER& b = gFile.binders[i];
        if (b.bindId != 0) {
            criFsBinder_Unbind(b.bindId);
        }
        if (b.work != nullptr) {
            criHeap_Free(gFile.kitHeap, b.work);
        }
        if (b.handle != nullptr) {
            criFsBinder_Destroy(b.handle);
        }
    }
    delete[] gFile.requests;
    delete[] gFile.requestFree;
    delete[] gFile.cache;
    delete[] gFile.cacheFree;
    delete[] gFile.binders;
    if (gFile.loader != nullptr) {
        criFsLoader_Destroy(gFile.loader);
    }
    criFs_Finalize();
    if (gFile.fsWork != nullptr) {
        criHeap_Free(gFile.kitHeap, gFile.fsWork);
    }
    criHeap_Destroy(gFile.kitHeap);
    criHeap_Finalize();
    kyAlignedFree(gFile.kitMemory, 0);
    // Taken off after the kit has shut down, so messages from the shutdown are still reported.
    criErr_SetCallback(nullptr);
    gFile = FileLayer{};
}

void kyFileResetQueue(int clearBinders) {
    if (gFile.requests == nullptr) {
        return;
    }
    // The read is stopped before the buffers are freed, since it writes into one of them.
    if (gFile.loader != nullptr) {
        criFsLoader_Stop(gFile.loader);
    }
    for (int i = 0; i < gFile.requestCount; ++i) {
        KY_FILE_REQUEST& r = gFile.requests[i];
        // Requests that share a cached buffer do not own it; the loop over the records below frees
        // it once. Request pointers held by callers are invalid after this reset.
        if (r.inUse && r.ownsBuffer) {
            kyHeapFree(r.buffer);
        }
        std::memset(&r, 0, sizeof r);
        r.ownsBuffer = 1;
        gFile.requestFree[i] = &r;
    }
    gFile.requestsUsed = 0;
    for (int i = 0; i < gFile.cacheCount; ++i) {
        KY_FILE_CACHE& c = gFile.cache[i];
        if (c.refCount > 0 && c.ownsBuffer) {
            kyHeapFree(c.buffer);
        }
        std::memset(&c, 0, sizeof c);
        c.refCount = -1;
        gFile.cacheFree[i] = &c;
    }
    gFile.cacheUsed = 0;
    gFile.head = gFile.tail = nullptr;
    gFile.insertFront = false;
    gFile.currentList = nullptr;
    gFile.currentMember = nullptr;
    // Just the marks and names go; handles and bindings stay. With the bound bit off, the next
    // mount binds again even for the same name.
    if (clearBinders) {
        for (int i = 0; i < gFile.binderCount; ++i) {
            gFile.binders[i].flags = 0;
            gFile.binders[i].name[0] = 0;
            gFile.binders[i].requested[0] = 0;
        }
    }
}

// ---- synchronous loads ----

uint32_t kyFileLoad(const char* path, void** buffer, int mode) {
    // Loads a whole file before returning, outside the queue. The result is the number of bytes,
    // with 0 for failure. If *buffer is null, memory is allocated according to mode and then
    // belongs to the caller.
    if (path == nullptr || buffer == nullptr) {
        return 0;
    }
    const char* slash = std::strrchr(path, '/');
    // The name without its folders goes to the heap as a label: "data/ui/font.bin" gives
    // "font.bin".
    const char* tag = slash ? slash + 1 : path;
    auto allocate = [&](uint32_t size) -> void* {
        const uint32_t bytes = size ? size : 1;
        // Bit 0x10 selects the aligned allocator, otherwise the two low bits are the heap mode.
        // The caller has to free the buffer with the matching function, as release does below.
        return (mode & 0x10) ? kyAlignedAlloc(bytes, 0) : kyHeapAlloc(bytes, mode & 3, 0, tag, 0);
    };
    auto release = [&](void* p) {
        if (mode & 0x10) {
            kyAlignedFree(p, 0);
        } else {
            kyHeapFree(p);
        }
    };
    if (gFile.up) {
        // A separate loader leaves a queued read on the shared one undisturbed.
        CriFsLoaderHn loader = nullptr;
        if (criFsLoader_Create(&loader) != CRIERR_OK) {
            return 0;
        }
        CriSint64 size = -1;
        criFsBinder_GetFileSize(gFile.currentBinder, path, &size);
        if (size < 0 || size > 0x7FFFFFFF) {
            criFsLoader_Destroy(loader);
            return 0;
        }
        // Remembered because *buffer is no longer null afterwards, and a failure may free just
        // what was allocated here.
        const bool allocated = *buffer == nullptr;
        if (allocated) {
            *buffer = allocate(static_cast<uint32_t>(size));
            if (*buffer == nullptr) {
                criFsLoader_Destroy(loader);
                return 0;
            }
        }
        criFsLoader_Load(loader, gFile.currentBinder, path, 0, size, *buffer, size);
        for (;;) {
            // Preset to an error, so that a status call which does not fill it in ends the loop
            // instead of leaving it waiting.
            CriFsLoaderStatus status = CRIFSLOADER_STATUS_ERROR;
            criFsLoader_GetStatus(loader, &status);
            if (status == CRIFSLOADER_STATUS_COMPLETE && size > 0) {
                criFsLoader_Destroy(loader);
                return static_cast<uint32_t>(size);
            }
            if (status == CRIFSLOADER_STATUS_COMPLETE || status == CRIFSLOADER_STATUS_ERROR) {
                // An empty file is a failure as well: nothing is kept.
                criFsLoader_Destroy(loader);
                // A buffer from the caller is not freed, but *buffer becomes null in both cases.
                if (allocated) {
                    release(*buffer);
                }
                *buffer = nullptr;
                return 0;
            }
            // The read advances through the kit's server, so it is run here while the caller is
            // blocked.
            criFs_ExecuteServer();
            kySleep(10);
        }
    }
    // Without the file system: the runtime library.
    char host[1024];
    if (!criFs_ResolvePath(path, host, sizeof host)) {
        return 0;
    }
    FILE* file = std::fopen(host, "rb");
    if (file == nullptr) {
        return 0;
    }
    std::fseek(file, 0, SEEK_END);
    const long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    if (length < 0) {
        std::fclose(file);
        return 0;
    }
    const bool allocated = *buffer == nullptr;
    if (allocated) {
        *buffer = allocate(static_cast<uint32_t>(length));
        if (*buffer == nullptr) {
            std::fclose(file);
            return 0;
        }
    }
    // The count really read is returned, which may be less than the file's length.
    const size_t read = std::fread(*buffer, 1, static_cast<size_t>(length), file);
    std::fclose(file);
    // An empty file or a failed read keeps no allocation; a buffer from the caller stays in
    // *buffer here.
    if (read == 0 && allocated) {
        release(*buffer);
        *buffer = nullptr;
    }
    return static_cast<uint32_t>(read);
}

// ---- requests ----

void kyFileSetHeapMode(int mode) { gFile.heapMode = mode & 3; }

KY_FILE_REQUEST* kyFileRequest(const char* path, void* buffer, int useCache) {
    return newRequest(KY_FILE_KIND_LOAD, path, buffer, useCache, -1, 0);
}

// Binder 2 gives 0x0002FFFF: the index in the upper half and "by path" in the lower.
KY_FILE_REQUEST* kyFileRequestInBinder(int binder, const char* path, void* buffer, int useCache) {
    return newRequest(KY_FILE_KIND_LOAD, path, buffer, useCache, (binder << 16) | 0xFFFF, 0);
}

KY_FILE_REQUEST* kyFileRequestById(int32_t binderId, void* buffer, int useCache) {
    // Nothing is opened through this name; it serves the messages and the cache search. The file
    // is found by the id in the lower half of binderId.
    const KY_FILE_BINDER* b = binderAt(binderId >> 16);
    return newRequest(KY_FILE_KIND_LOAD, b ? b->requested : "", buffer, useCache, binderId, 0);
}

// The buffer first receives the list text and then the archive; without one, both are allocated.
// When the request is complete, its buffer holds the archive.
KY_FILE_REQUEST* kyFileRequestList(const char* path, void* buffer) {
    return newRequest(KY_FILE_KIND_LIST, path, buffer, 0, -1, 0);
}

KY_FILE_REQUEST* kyFileRequestListInBinder(int binder, const char* path, void* buffer) {
    return newRequest(KY_FILE_KIND_LIST, path, buffer, 0, (binder << 16) | 0xFFFF, 0);
}

KY_FILE_REQUEST* kyFileMountBinder(int binder, const char* path, uint32_t flags) {
    // The method called decides between archive and directory, so the directory bit is removed
    // here whatever the caller passes.
    return newMount(binder, path, flags & ~KY_FILE_BIND_DIRECTORY);
}

KY_FILE_REQUEST* kyFileMountDirectory(int binder, const char* path, uint32_t flags) {
    // The directory bit makes the flags nonzero, so this request releases itself once bound and
    // its pointer must not be kept.
    return newMount(binder, path, flags | KY_FILE_BIND_DIRECTORY);
}

void kySetCurrentBinder(int index) {
    const KY_FILE_BINDER* b = index < 0 ? nullptr : binderAt(index);
    // The handle is read now. A binder whose first mount has not started has none yet, and
    // selecting it gives the root.
    gFile.currentBinder = b ? b->handle : nullptr;
}

void kyFileRelease(KY_FILE_REQUEST* r, int /*unused*/) {
    // Accepts both "no request" values as well as a record that was already returned to the pool.
    if (r == nullptr || r == KY_FILE_NO_REQUEST || !r->inUse) {
        return;
    }
    // Has to be noted before unlink, which changes the head.
    const bool atHead = r->queued && gFile.head == r;
    if (r->state == KY_FILE_STATE_STARTED || r->state == KY_FILE_STATE_LOADING) {
        // The list's member reads into the list's archive, so it is released, and its read
        // stopped, before the buffer is freed below. Both pointers are cleared first, so the
        // nested call finds no list in progress.
        if (r->kind == KY_FILE_KIND_LIST && r == gFile.currentList) {
            KY_FILE_REQUEST* member = gFile.currentMember;
            gFile.currentList = nullptr;
            gFile.currentMember = nullptr;
            kyFileRelease(member, 0);
        } else if (r->kind != KY_FILE_KIND_BIND && atHead) {
            // Only the head request reads through the shared loader.
            criFsLoader_Stop(gFile.loader);
        }
    }
    if (r == gFile.currentMember) {
        gFile.currentMember = nullptr;
    }
    unlink(r);
    // After a completed cached load the record owns the buffer and the request does not, so the
    // two steps free it at most once between them.
    dropCache(r);
    if (r->ownsBuffer) {
        kyHeapFree(r->buffer);
    }
    returnRequest(r);
}

// ---- the server ----

void kyFileServer() {
    // One step of the queue: it starts the head request or polls it, and on completion hands its
    // result on and starts the next. It has to be called repeatedly, since a load or bind moves on
    // by these calls.
    KY_FILE_REQUEST* r = gFile.head;
    if (gFile.currentList != nullptr && gFile.currentMember == nullptr) {
        issueListMember(gFile.currentList);  // a member that found no free record
        r = gFile.head;
    }
    if (r == nullptr) {
        return;
    }
    if (r->state == KY_FILE_STATE_QUEUED) {
        startNext();
        return;
    }
    // The failed head holds the queue until its owner releases it.
    if (r->state == KY_FILE_STATE_ERROR || r->state == KY_FILE_STATE_NOT_STARTABLE) {
        return;
    }
    if (r->kind == KY_FILE_KIND_BIND) {
        const KY_FILE_BINDER* b = binderAt(r->binderId);
        CriFsBinderStatus status = CRIFSBINDER_STATUS_NONE;
        if (b != nullptr) {
            criFsBinder_GetStatus(b->bindId, &status);
        }
        // A status other than analyzing or complete, also for a binder index out of range, counts
        // as an error and leads to a retry.
        r->state = status == CRIFSBINDER_STATUS_ANALYZE    ? KY_FILE_STATE_LOADING
                   : status == CRIFSBINDER_STATUS_COMPLETE ? KY_FILE_STATE_COMPLETE
                                                           : KY_FILE_STATE_ERROR;
    } else {
        // Only the head reads through the shared loader, so the loader's status is the status of
        // this request.
        CriFsLoaderStatus status = CRIFSLOADER_STATUS_ERROR;
        criFsLoader_GetStatus(gFile.loader, &status);
        r->state = status == CRIFSLOADER_STATUS_STOP       ? KY_FILE_STATE_STARTED
                   : status == CRIFSLOADER_STATUS_LOADING  ? KY_FILE_STATE_LOADING
                   : status == CRIFSLOADER_STATUS_COMPLETE ? KY_FILE_STATE_COMPLETE
                                                           : KY_FILE_STATE_ERROR;
    }
    // The record follows the request, so that a later hit copies the right state.
    if (KY_FILE_CACHE* c = cacheRecord(r->cacheLink)) {
        c->state = r->state;
    }
    if (r->state == KY_FILE_STATE_STARTED || r->state == KY_FILE_STATE_LOADING) {
        return;
    }
    if (r->state == KY_FILE_STATE_ERROR) {
        // Start again at the next step, without limit.
        reportOnce(
            r, r->kind == KY_FILE_KIND_BIND ? "bind failed, retrying" : "read failed, retrying");
        if (r->kind != KY_FILE_KIND_BIND) {
            criFsLoader_Stop(gFile.loader);
        }
        // The record goes back before the retry, and startNext searches the cache afresh.
        dropCache(r);
        r->cacheLink = r->cacheLink != 0 ? -1 : 0;
        // With the buffer gone, startLoad asks for the size again and allocates to match. A buffer
        // from the caller is kept and filled anew.
        if (r->ownsBuffer) {
            kyHeapFree(r->buffer);
            r->buffer = nullptr;
        }
        r->state = KY_FILE_STATE_QUEUED;
        return;
    }
    // Complete.
    if (r->kind == KY_FILE_KIND_LOAD) {
        r->loaded += r->size;
        unlink(r);
        if (gFile.currentList != nullptr && r == gFile.currentMember) {
            KY_FILE_REQUEST* list = gFile.currentList;
            gFile.currentMember = nullptr;
            // Returned before the next member is issued, so that member finds at least this record
            // free.
            returnRequest(r);
            issueListMember(list);
        } else if (KY_FILE_CACHE* c = cacheRecord(r->cacheLink)) {
            // Ownership moves from the request to the record, so the data outlives this request as
            // long as others refer to it. This happens before startNext, which may serve the next
            // request from this very record.
            c->ownsBuffer = r->ownsBuffer;
            r->ownsBuffer = 0;
            c->size = r->size;
            c->sectors = r->sectors;
            c->loaded = r->loaded;
            c->fileSize = r->fileSize;
        }
        startNext();
    } else if (r->kind == KY_FILE_KIND_BIND) {
        if (KY_FILE_BINDER* b = binderAt(r->binderId)) {
            // Set before finishBind and startNext, so a queued mount of the same name finds the
            // binder bound.
            b->flags = (b->flags | kBinderBound) & ~kBinderBinding;
        }
        finishBind(r);
        startNext();
    } else {
        const ListBuild built = buildList(r);
        if (built == ListBuild::Retry) {
            return;  // no memory for the archive yet: built again at the next step
        }
        if (built == ListBuild::Refused) {
            r->state = KY_FILE_STATE_NOT_STARTABLE;
            reportOnce(r, "list archive too large");
            return;
        }
        // The list leaves the queue so that its members can be at the head. It stays in state
        // LOADING until issueListMember has passed the last one.
        unlink(r);
        r->state = KY_FILE_STATE_LOADING;
        issueListMember(r);
        startNext();
    }
}

void kySystemServer() {
    if (!gFile.up) {
        return;
    }
    // The kit runs first, so kyFileServer reads states from this step and not from the one before.
    criFs_ExecuteServer();
    kySoundServer();
    kyFileServer();
}

namespace {
// Each thread has its own innermost holder, so messages raised on another thread are not collected
// by it.
thread_local KY_FILE_KIT_MESSAGES* gKitMessages = nullptr;
}  // namespace

// While the object lives, kit messages on this thread are stored in it instead of printed. The
// previous holder is remembered, so holders can be nested if they are destroyed in reverse order
// on the same thread.
KY_FILE_KIT_MESSAGES::KY_FILE_KIT_MESSAGES() : count(0), saved(gKitMessages) {
    gKitMessages = this;
}

KY_FILE_KIT_MESSAGES::~KY_FILE_KIT_MESSAGES() {
    // The outer holder is put back first; then the stored messages are printed in the order they
    // came.
    gKitMessages = saved;
    for (int i = 0; i < count; ++i)
        std::fprintf(stderr, "%s (%d, %d)\n", lines[i], values[i][0], values[i][1]);
}

void kyFileErrorCallback(const char* message, uint32_t value1, uint32_t value2) {
    const int32_t first = static_cast<int32_t>(value1);
    const int32_t second = static_cast<int32_t>(value2);
    if (KY_FILE_KIT_MESSAGES* held = gKitMessages) {
        // Messages beyond kMax are dropped.
        if (held->count < KY_FILE_KIT_MESSAGES::kMax) {
            std::snprintf(held->lines[held->count], sizeof held->lines[0], "%s",
                          message ? message : "");
            held->values[held->count][0] = first;
            held->values[held->count][1] = second;
            ++held->count;
        }
    } else {
        std::fprintf(stderr, "%s (%d, %d)\n", message ? message : "", first, second);
    }
    // For messages beginning with this code, value1 is added to sectors of the first pool record.
    // startBind adds that field to its work size, so with value1 = 128 a bind request in that
    // record asks for 128 bytes more at its next try.
    if (message != nullptr && std::strncmp(message, "E2008020104F", 12) == 0 &&
        gFile.requests != nullptr) {
        gFile.requests[0].sectors += value1;
    }
}

CriFsBinderHn kyFileGetCurrentBinder() { return gFile.currentBinder; }
uint32_t kyFileGetFlags() { return gFile.flags; }
const char* kyFileGetRootPath() { return gRootPath; }
KY_FILE_REQUEST* kyFileGetRequestPool() { return gFile.requests; }
KY_FILE_REQUEST* kyFileGetQueueHead() { return gFile.head; }
const KY_FILE_BINDER* kyFileGetBinder(int index) { return binderAt(index); }

void kyFileKitPath(const char* name, char* out, size_t size) {
    // Within a binder, names are relative to the binder, so the root is added just when none is
    // current. The result is cut to size.
    if ((gFile.flags & kRootRelative) != 0 && gFile.currentBinder == nullptr) {
        std::snprintf(out, size, "%s%s", gRootPath, name);
    } else {
        std::snprintf(out, size, "%s", name);
    }
}

// ---- the list parser ----

namespace {

bool atLineEnd(const KY_FILE_LIST_READER* r) {
    // The end of the text counts as a line end, so a last line without a newline is read like the
    // others.
    return r->p == r->end || *r->p == '\r' || *r->p == '\n';
}

void skipBlanks(KY_FILE_LIST_READER* r) {
    while (r->p < r->end && (*r->p == ' ' || *r->p == '\t')) {
        ++r->p;
    }
}

// Skips the rest of the line; a '$' in it ends the list.
void skipLine(KY_FILE_LIST_READER* r) {
    while (r->p < r->end && *r->p != '\n') {
        // This holds inside a comment line as well, and for what follows the numbers of an entry.
        if (*r->p == '$') {
            r->done = true;
            return;
        }
        ++r->p;
    }
    if (r->p < r->end) {
        ++r->p;
    }
}

// The next token up to a blank or the line end.
size_t token(KY_FILE_LIST_READER* r, const char** start) {
    *start = r->p;
    // '#' and '$' do not end a token, so a path may contain them after its first character.
    while (!atLineEnd(r) && *r->p != ' ' && *r->p != '\t') {
        ++r->p;
    }
    return static_cast<size_t>(r->p - *start);
}

}  // namespace

void kyFileListBegin(KY_FILE_LIST_READER* reader, const char* text, size_t size) {
    // The text is not copied and needs no closing zero. It must stay in place while the reader, or
    // the written pointer of an entry, is in use.
    reader->p = text;
    reader->end = text + size;
    reader->done = false;
}

bool kyFileListNext(KY_FILE_LIST_READER* r, KY_FILE_LIST_ENTRY* entry) {
    // Each pass handles one line. Blank lines, and lines beginning with '#' or '<', are passed
    // over; the first line with a path is returned.
    while (!r->done) {
        skipBlanks(r);
        if (r->p == r->end || *r->p == '$') {
            r->done = true;
            break;
        }
        if (*r->p == '#' || *r->p == '<' || *r->p == '\r' || *r->p == '\n') {
            skipLine(r);
            continue;
        }
        const char* start;
        const size_t length = token(r, &start);
        // Fields that are absent stay 0: "a.bin 10 # x" gives 10, 0, 0, 0.
        int32_t numbers[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4; ++i) {
            skipBlanks(r);
            if (atLineEnd(r) || *r->p == '#' || *r->p == '$') {
                break;
            }
            const char* field;
            const size_t fieldLength = token(r, &field);
            // At most 15 characters are copied, so the array keeps a closing zero for strtol. A
            // field that is not a number gives 0.
            char digits[16] = {};
            std::memcpy(digits, field, fieldLength < 15 ? fieldLength : 15);
            numbers[i] = static_cast<int32_t>(std::strtol(digits, nullptr, 10));
        }
        // May set done when a '$' follows on the same line. The entry is still returned, and the
        // next call gives false.
        skipLine(r);
        // buildList passes null to count the entries without storing them.
        if (entry != nullptr) {
            std::memset(entry, 0, sizeof *entry);
            // A longer path is left empty rather than cut, since a cut one could name another
            // file; written and writtenLength still show it in full for the message.
            if (length <= KY_FILE_LIST_PATH_MAX) {
                std::memcpy(entry->path, start, length);
            }
            std::memcpy(entry->numbers, numbers, sizeof numbers);
            entry->written = start;
            entry->writtenLength = static_cast<uint32_t>(length);
        }
        return true;
    }
    return false;
}
