// File access: synchronous whole-file loads and a queue of asynchronous file
// requests served one at a time by the per-frame server, over the kit's file
// system. Paths are relative to the data root (the working directory).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/cri/cri.h"

constexpr uint32_t KY_FILE_SECTOR = 2048;
// Request paths hold at most this many characters; longer ones are refused.
constexpr size_t KY_FILE_PATH_MAX = 56;

enum {
    KY_FILE_KIND_LOAD = 0,
    KY_FILE_KIND_BIND = 1,
    KY_FILE_KIND_LIST = 2,
};

enum {
    KY_FILE_STATE_QUEUED = 0,
    KY_FILE_STATE_STARTED = 1,
    KY_FILE_STATE_LOADING = 2,
    KY_FILE_STATE_COMPLETE = 3,
    KY_FILE_STATE_ERROR = 4,
    KY_FILE_STATE_NOT_STARTABLE = 5,
};

// Mount flag: bind a directory instead of an archive.
constexpr uint32_t KY_FILE_BIND_DIRECTORY = 0x8000000;

struct KY_FILE_REQUEST {
    uint8_t kind;        // KY_FILE_KIND_*
    uint8_t ownsBuffer;  // 1: the layer allocated the buffer and frees it
    uint8_t heapMode;    // heap mode of the buffer
    uint8_t spare;
    int16_t state;  // KY_FILE_STATE_*
    char path[KY_FILE_PATH_MAX + 2];
    int32_t cacheLink;  // 0 no cache, -1 use the cache, else cache record index + 1
    int32_t
        binderId;  // -1 current binder; else binder << 16 | file id (0xFFFF: by path); kind 1: binder
    uint32_t size;      // bytes to read, whole sectors
    uint32_t sectors;   // size / 2048; kind 1: extra work size of the bind
    uint32_t loaded;    // bytes loaded; kind 1: its flags; kind 2: next member to load
    uint32_t fileSize;  // the file's real size (the buffer is zero past it)
    uint32_t capacity;  // bytes a given buffer holds (UINT32_MAX: not known)
    void* buffer;
    KY_FILE_REQUEST* next;
    KY_FILE_REQUEST* prev;
    uint8_t inUse;     // taken from the pool
    uint8_t queued;    // linked in the queue
    uint8_t reported;  // a failure of this request was printed already
};

struct KY_FILE_CACHE {
    uint8_t kind;
    uint8_t ownsBuffer;
    char name[KY_FILE_PATH_MAX + 2];
    int32_t refCount;  // -1 free
    int32_t binderId;  // low 16 bits of the request's
    uint32_t size;
    uint32_t sectors;
    uint32_t loaded;
    uint32_t fileSize;
    void* buffer;
    int16_t state;
};

struct KY_FILE_BINDER {
    uint32_t flags;                        // bit 0 bound, bit 1 binding
    char name[KY_FILE_PATH_MAX + 2];       // what it is bound to
    char requested[KY_FILE_PATH_MAX + 2];  // what was asked for
    CriFsBinderHn handle;
    CriFsBindId bindId;
    int32_t workSize;
    void* work;
};

// "No request": what the request calls return when every record is in use.
inline KY_FILE_REQUEST* const KY_FILE_NO_REQUEST =
    reinterpret_cast<KY_FILE_REQUEST*>(static_cast<intptr_t>(-1));

void kyFileInit(int argc, char** argv, uint32_t flags, uint32_t unused, int requests,
                int cacheRecords, int binders, uint32_t unused2 = 0);
void kyFileExit();

// Loads a whole file; returns its size, or 0 on failure. Without a buffer one
// is allocated: mode bit 0x10 from system memory, else the heap (mode & 3).
uint32_t kyFileLoad(const char* path, void** buffer, int mode);

void kyFileSetHeapMode(int mode);

KY_FILE_REQUEST* kyFileRequest(const char* path, void* buffer, int useCache);
KY_FILE_REQUEST* kyFileRequestInBinder(int binder, const char* path, void* buffer, int useCache);
KY_FILE_REQUEST* kyFileRequestById(int32_t binderId, void* buffer, int useCache);
KY_FILE_REQUEST* kyFileRequestList(const char* path, void* buffer);
KY_FILE_REQUEST* kyFileRequestListInBinder(int binder, const char* path, void* buffer);
KY_FILE_REQUEST* kyFileMountBinder(int binder, const char* path, uint32_t flags);
KY_FILE_REQUEST* kyFileMountDirectory(int binder, const char* path, uint32_t flags);
void kySetCurrentBinder(int index);

void kyFileRelease(KY_FILE_REQUEST* request, int unused = 0);
void kyFileResetQueue(int clearBinders);

void kySystemServer();
void kyFileServer();
// The kit's error callback: prints the message with its two values (signed:
// the kit's codes are negative).
void kyFileErrorCallback(const char* message, uint32_t value1, uint32_t value2);

// While one is alive, the kit's messages on this thread are held instead of
// printed, so that a caller whose work on a file fails can give the first of
// them in its own one line naming the file (and drop them). What is still
// held when it ends is printed then, as the callback would have.
struct KY_FILE_KIT_MESSAGES {
    KY_FILE_KIT_MESSAGES();
    ~KY_FILE_KIT_MESSAGES();
    KY_FILE_KIT_MESSAGES(const KY_FILE_KIT_MESSAGES&) = delete;
    KY_FILE_KIT_MESSAGES& operator=(const KY_FILE_KIT_MESSAGES&) = delete;
    // The first message held (without its values), or null.
    const char* first() const { return count > 0 ? lines[0] : nullptr; }
    void drop() { count = 0; }

    static constexpr int kMax = 4;  // later ones are not kept
    char lines[kMax][160];
    int32_t values[kMax][2];
    int count;
    KY_FILE_KIT_MESSAGES* saved;
};

// The list parser the list requests use. An entry's path holds at most
// KY_FILE_LIST_PATH_MAX characters; a longer one is left empty (its member is
// kept empty, so the later members keep their indices) and `written` points at
// it in the text.
constexpr size_t KY_FILE_LIST_PATH_MAX = 31;
struct KY_FILE_LIST_ENTRY {
    char path[KY_FILE_LIST_PATH_MAX + 1];
    int32_t numbers[4];   // missing ones read as 0
    const char* written;  // the path as the text spells it, not terminated
    uint32_t writtenLength;
};
struct KY_FILE_LIST_READER {
    const char* p;
    const char* end;
    bool done;
};
// Reads a list text of `size` bytes; it ends at its '$' or at the end of the text.
void kyFileListBegin(KY_FILE_LIST_READER* reader, const char* text, size_t size);
// The next entry into *entry (not filled when null); false at the end of the list.
bool kyFileListNext(KY_FILE_LIST_READER* reader, KY_FILE_LIST_ENTRY* entry);

// What the sound layer needs of this one: the current binder's kit handle
// (null for none), the start-up flags and the root path of root-relative mode.
CriFsBinderHn kyFileGetCurrentBinder();
uint32_t kyFileGetFlags();
const char* kyFileGetRootPath();
// The path the kit opens for `name` resolved through the current binder: in
// root-relative mode while no binder is current, the root path in front.
void kyFileKitPath(const char* name, char* out, size_t size);

// Inspection for tests and tools: the request pool, the queue head, a binder.
KY_FILE_REQUEST* kyFileGetRequestPool();
KY_FILE_REQUEST* kyFileGetQueueHead();
const KY_FILE_BINDER* kyFileGetBinder(int index);
