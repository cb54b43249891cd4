// The sound and file kit the framework calls: its base types, error reporting
// and tagged heaps, the file system (cri_fs.h) and, beside it, the audio side.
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

// A heap over a caller's memory block; every allocation carries a tag (kept
// for inspection) and an alignment (a power of two). Each call may store its
// result in an error word.
typedef struct CriHeapObj* CriHeap;
CriHeap criHeap_Create(void* memory, CriSint32 size, CriError* error = nullptr);
void* criHeap_Alloc(CriHeap heap, CriSint32 size, const CriChar8* tag, CriSint32 alignment,
                    CriError* error = nullptr);
void criHeap_Free(CriHeap heap, void* block, CriError* error = nullptr);
void criHeap_Destroy(CriHeap heap, CriError* error = nullptr);
// Tears down what the heap module keeps beside its heaps (nothing is left
// over once every heap is destroyed; the call is kept for the shutdown order).
void criHeap_Finalize();
// Inspection: the tag of a live block (null when it is not one) and the
// number of live blocks.
const CriChar8* criHeap_GetTag(CriHeap heap, const void* block);
CriSint32 criHeap_GetNumBlocks(CriHeap heap);

#include "platform/cri/cri_fs.h"
