// What the format readers need of the sound kit: its base types, its error
// reporting and the heap interface its heaps implement. Declared here so that
// the readers stand on their own; the kit (platform/cri) builds on them.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int8_t CriSint8;
typedef uint8_t CriUint8;
typedef int16_t CriSint16;
typedef uint16_t CriUint16;
typedef int32_t CriSint32;
typedef uint32_t CriUint32;
typedef int64_t CriSint64;
typedef uint64_t CriUint64;
typedef float CriFloat32;
typedef char CriChar8;
typedef int32_t CriBool;

#define CRI_TRUE 1
#define CRI_FALSE 0

// Results of kit calls.
enum CriError {
    CRIERR_OK = 0,
    CRIERR_NG = -1,
    CRIERR_INVALID_PARAMETER = -2,
    CRIERR_FAILED_TO_ALLOCATE_MEMORY = -3,
    CRIERR_NOT_INITIALIZED = -4,
};

// Error reporting: every kit message goes to the registered callback (the
// message and two values); without one it is printed on stderr.
typedef void (*CriErrCallback)(const CriChar8* message, CriUint32 value1, CriUint32 value2);
void criErr_SetCallback(CriErrCallback callback);
void criErr_Notify(const CriChar8* message, CriUint32 value1, CriUint32 value2);

// A heap whose allocations carry a tag and an alignment (a power of two). The
// kit's heaps (criHeap_Create) implement it; the readers only allocate and
// free through it.
struct CriHeapObj {
    virtual void* Allocate(CriSint32 size, const CriChar8* tag, CriSint32 alignment,
                           CriError* error) = 0;
    virtual void Free(void* block, CriError* error) = 0;

protected:
    ~CriHeapObj() = default;
};
typedef CriHeapObj* CriHeap;

// Each call may store its result in an error word.
inline void* criHeap_Alloc(CriHeap heap, CriSint32 size, const CriChar8* tag, CriSint32 alignment,
                           CriError* error = nullptr) {
    if (heap == nullptr) {
        if (error != nullptr)
            *error = CRIERR_INVALID_PARAMETER;
        return nullptr;
    }
    return heap->Allocate(size, tag, alignment, error);
}

inline void criHeap_Free(CriHeap heap, void* block, CriError* error = nullptr) {
    if (heap == nullptr || block == nullptr) {
        if (error != nullptr)
            *error = CRIERR_INVALID_PARAMETER;
        return;
    }
    heap->Free(block, error);
}

// Handles of the kit's file system that the cue sheets pass on to their file
// loaders (cri_au_loader.h) without looking inside.
typedef struct CriFsBinderObj* CriFsBinderHn;
typedef struct CriFsManagerObj* CriFsManagerHn;
