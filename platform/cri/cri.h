// The sound and file kit the framework calls: its base types and error
// reporting (from the format readers it builds on, cri_kit.h), tagged heaps,
// the file system (cri_fs.h) and, beside it, the audio side.
#pragma once

#include "library/cri_formats/cri_kit.h"

// A heap over a caller's memory block, first fit; its allocations keep their
// tags for inspection. criHeap_Alloc and criHeap_Free (cri_kit.h) serve it.
CriHeap criHeap_Create(void* memory, CriSint32 size, CriError* error = nullptr);
void criHeap_Destroy(CriHeap heap, CriError* error = nullptr);
// Tears down what the heap module keeps beside its heaps (nothing is left
// over once every heap is destroyed; the call is kept for the shutdown order).
void criHeap_Finalize();
// Inspection: the tag of a live block (null when it is not one) and the
// number of live blocks.
const CriChar8* criHeap_GetTag(CriHeap heap, const void* block);
CriSint32 criHeap_GetNumBlocks(CriHeap heap);

#include "platform/cri/cri_au.h"
#include "platform/cri/cri_fs.h"
