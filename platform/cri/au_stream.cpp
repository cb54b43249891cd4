// Stream buffers: each ring reads one waveform file ahead of its voice
// through a kit loader, so the file is read on the loader's thread and the
// mixer only decodes what has arrived.
#include <cstring>

#include "platform/cri/au_internal.h"

namespace {

// Each slot keeps one ring and one loader for as long as streaming is initialised. Opening a slot
// loads the file's first bytes into the ring; each later step polls the loader, parses that
// header, then chains reads of whole frame groups until the waveform ends, or round its loop. The
// written and consumed totals are atomic, and their difference is what the ring holds. A failure
// leaves the slot in the error state, and closing it makes it free again.
constexpr CriUint32 kHeaderRead = 2048;
constexpr CriUint32 kReadChunk = 32 * 1024;
// What one buffer takes from the heap beyond its ring.
constexpr CriSint32 kSlotOverhead = static_cast<CriSint32>(sizeof(CriAuStreamSlot)) + 64;

struct Streaming {
    CriHeap heap = nullptr;
    // Also serves as the initialised flag: a second start-up is refused while this is set.
    CriAuStreamSlot* slots = nullptr;
    CriSint32 numSlots = 0;
};
Streaming gStreaming;

// The error state lasts until criAuStream_Close, because a step neither polls nor reads in it.
void fail(CriAuStreamSlot* slot, const CriChar8* why) {
    criAu_Report("Audio: stream \"%s\": %s.", slot->name, why);
    slot->state = CRIAU_STREAM_ERROR;
}

// Starts the next read into the free part of the ring.
void startRead(CriAuStreamSlot* slot) {
    const CriUint32 group = criAdx_GroupBytes(slot->info);
    // Both totals count bytes since the open and are not wrapped; only the position in the ring is
    // taken modulo the capacity. Relaxed is enough here, as the step that calls this is also what
    // advances written.
    const CriUint64 written = slot->written.load(std::memory_order_relaxed);
    const CriUint64 used = written - slot->consumed.load(std::memory_order_acquire);
    const CriUint32 free = slot->capacity - static_cast<CriUint32>(used);
    // One read fills one unbroken piece of memory, so it stops at the ring's end and the next read
    // carries on from the ring's start.
    const CriUint32 contiguous = slot->capacity - static_cast<CriUint32>(written % slot->capacity);
    CriUint32 room = free < contiguous ? free : contiguous;
    room = room < kReadChunk ? room : kReadChunk;
    CriUint32 groups = room / group;
    // No read crosses the end group, so the jump back to the loop start falls between two reads.
    if (groups > slot->endGroup - slot->nextGroup)
        groups = slot->endGroup - slot->nextGroup;
    // With less than one group of room nothing starts and readBytes stays 0, so the next step
    // tries again.
    if (groups == 0)
        return;
    const CriUint32 bytes = groups * group;
    const CriSint64 offset = static_cast<CriSint64>(slot->info.dataOffset) +
                             static_cast<CriSint64>(slot->nextGroup) * group;
    if (criFsLoader_LoadLocation(slot->loader, slot->location, offset, bytes,
                                 slot->ring + written % slot->capacity, bytes) != CRIERR_OK) {
        fail(slot, "a read does not start");
        return;
    }
    // A non-zero value marks a read in flight, and the step later checks the loaded size against
    // it.
    slot->readBytes = bytes;
}

// The header lies at the start of the ring. As written is still 0, the first waveform read
// overwrites it.
void readHeader(CriAuStreamSlot* slot, CriSint64 loaded) {
    CriAdxInfo& info = slot->info;
    if (!criAdx_ReadHeader(slot->ring, static_cast<CriUint32>(loaded), &info, slot->name)) {
        slot->state = CRIAU_STREAM_ERROR;
        return;
    }
    const CriUint32 group = criAdx_GroupBytes(info);
    const CriUint32 groups = criAdx_NumGroups(info);
    // Refusing a truncated file here keeps the later reads, which run up to the end group, inside
    // the file.
    if (static_cast<CriSint64>(criAdx_DataEnd(info)) > slot->location.size) {
        fail(slot, "the file is shorter than its frames");
        return;
    }
    // A whole number of groups keeps a group from being split at the wrap. With groups of 36
    // bytes, 131072 becomes 3640 * 36 = 131040.
    slot->capacity = kCriAuStreamBufferBytes / group * group;
    slot->loopStartGroup = 0;
    slot->endGroup = groups;
    if (slot->loops && info.hasLoop) {
        // The start rounds down and the end rounds up, so the frames holding both loop points are
        // read whole. If a frame held 32 samples, a loop from 100 to 1000 would give groups 3 up
        // to, but not including, 32.
        slot->loopStartGroup = info.loopStart / kCriAdxFrameSamples;
        slot->endGroup = (info.loopEnd + kCriAdxFrameSamples - 1) / kCriAdxFrameSamples;
    }
    slot->nextGroup = 0;
    slot->readBytes = 0;
    // Without groups no read would ever start, so the slot has to leave the reading state here.
    slot->state = groups == 0 ? CRIAU_STREAM_ALL_READ : CRIAU_STREAM_READING;
}

}  // namespace

CriSint32 criAuStreaming_CalculateBufferSize(CriSint32 count, const CriAuStreamDesc* list,
                                             CriFloat32 /*seconds*/, CriError* err) {
    if (count < 0 || (count > 0 && list == nullptr)) {
        criAu_SetError(err, CRIERR_INVALID_PARAMETER);
        return 0;
    }
    CriSint32 used = 0;
    for (CriSint32 i = 0; i < count; ++i)
        used += list[i].numChannels > 0 && list[i].samplingRate > 0 ? 1 : 0;
    criAu_SetError(err, CRIERR_OK);
    // criAuStreaming_Initialize divides by this same sum, so three records of which two are used
    // yield exactly two slots.
    return used * (kCriAuStreamBufferBytes + kSlotOverhead);
}

void criAuStreaming_Initialize(CriHeap heap, CriSint32 size, CriError* err) {
    if (gStreaming.slots != nullptr) {
        criAu_Report("Audio: streaming is initialised already.");
        criAu_SetError(err, CRIERR_NG);
        return;
    }
    const CriSint32 n = size / (kCriAuStreamBufferBytes + kSlotOverhead);
    if (heap == nullptr || n <= 0) {
        criAu_SetError(err, CRIERR_INVALID_PARAMETER);
        return;
    }
    void* block =
        criHeap_Alloc(heap, static_cast<CriSint32>(sizeof(CriAuStreamSlot) * n), "StreamSlots", 8);
    if (block == nullptr) {
        criAu_SetError(err, CRIERR_FAILED_TO_ALLOCATE_MEMORY);
        return;
    }
    gStreaming.heap = heap;
    gStreaming.slots = static_cast<CriAuStreamSlot*>(block);
    gStreaming.numSlots = n;
    for (CriSint32 i = 0; i < n; ++i)
        new (&gStreaming.slots[i]) CriAuStreamSlot();
    // Every slot is constructed before the first ring is taken, because a failure in this loop
    // calls criAuStreaming_Finalize, which destroys all numSlots of them.
    for (CriSint32 i = 0; i < n; ++i) {
        CriAuStreamSlot* s = &gStreaming.slots[i];
        s->ring = static_cast<CriUint8*>(
            criHeap_Alloc(heap, kCriAuStreamBufferBytes, "StreamBuffer", 16));
        if (s->ring == nullptr || criFsLoader_Create(&s->loader) != CRIERR_OK) {
            criAu_Report("Audio: the stream buffers cannot be set up.");
            criAuStreaming_Finalize(nullptr);
            criAu_SetError(err, CRIERR_NG);
            return;
        }
    }
    criAu_SetError(err, CRIERR_OK);
}

void criAuStreaming_Finalize(CriError* err) {
    for (CriSint32 i = 0; i < gStreaming.numSlots; ++i) {
        CriAuStreamSlot* s = &gStreaming.slots[i];
        if (s->loader != nullptr)
            criFsLoader_Destroy(s->loader);  // stops a read in progress first
        // The ring may go only after its loader, which could still be writing into it.
        criHeap_Free(gStreaming.heap, s->ring);
        s->~CriAuStreamSlot();
    }
    criHeap_Free(gStreaming.heap, gStreaming.slots);
    gStreaming = Streaming{};
    criAu_SetError(err, CRIERR_OK);
}

// Returns null only when no slot is free. A file that cannot be read still takes a slot, in the
// error state, which the caller has to close.
CriAuStreamSlot* criAuStream_Open(const CriFsFileLocation& location, const CriChar8* name,
                                  CriBool loops) {
    for (CriSint32 i = 0; i < gStreaming.numSlots; ++i) {
        CriAuStreamSlot* s = &gStreaming.slots[i];
        if (s->state != CRIAU_STREAM_FREE)
            continue;
        std::strncpy(s->name, name ? name : "", sizeof(s->name) - 1);
        s->name[sizeof(s->name) - 1] = 0;
        s->location = location;
        s->loops = loops;
        s->info = CriAdxInfo{};
        s->written.store(0, std::memory_order_relaxed);
        s->consumed.store(0, std::memory_order_relaxed);
        const CriSint64 head = location.size < kHeaderRead ? location.size : kHeaderRead;
        s->state = CRIAU_STREAM_HEADER;
        // The step expects exactly this many bytes: 2048 for a 5000-byte file, 900 for a 900-byte
        // one.
        s->readBytes = static_cast<CriUint32>(head);
        if (head < kCriAdxHeaderSize ||
            criFsLoader_LoadLocation(s->loader, location, 0, head, s->ring, head) != CRIERR_OK)
            fail(s, "its header cannot be read");
        return s;
    }
    return nullptr;
}

void criAuStream_Step(CriAuStreamSlot* slot) {
    if (slot->state == CRIAU_STREAM_HEADER ||
        (slot->state == CRIAU_STREAM_READING && slot->readBytes)) {
        CriFsLoaderStatus status = CRIFSLOADER_STATUS_ERROR;
        criFsLoader_GetStatus(slot->loader, &status);
        if (status == CRIFSLOADER_STATUS_LOADING)
            return;
        CriSint64 loaded = 0;
        criFsLoader_GetLoadedSize(slot->loader, &loaded);
        if (status != CRIFSLOADER_STATUS_COMPLETE || loaded != slot->readBytes) {
            fail(slot, "a read failed");
            return;
        }
        if (slot->state == CRIAU_STREAM_HEADER) {
            readHeader(slot, loaded);
        } else {
            // Released only once the bytes are in the ring, so a thread that loads written with
            // acquire also sees the data.
            slot->written.fetch_add(slot->readBytes, std::memory_order_release);
            slot->nextGroup += slot->readBytes / criAdx_GroupBytes(slot->info);
            slot->readBytes = 0;
            // On a loop only nextGroup jumps back while written keeps growing, so the ring holds
            // one continuous run. With loop start 3 and end 8, groups 0 to 7 are followed by 3 to
            // 7 again.
            if (slot->nextGroup >= slot->endGroup) {
                if (slot->loops)
                    slot->nextGroup = slot->loopStartGroup;
                else
                    slot->state = CRIAU_STREAM_ALL_READ;
            }
        }
    }
    // Not an else branch: a finished header or read starts the next read within the same step.
    if (slot->state == CRIAU_STREAM_READING && slot->readBytes == 0)
        startRead(slot);
}

// A short waveform may end before half the ring is filled, hence the first test. With 36-byte
// groups a full read is 910 * 36 = 32760 bytes, so two of them reach half of 131040.
CriBool criAuStream_IsPrimed(const CriAuStreamSlot* slot) {
    return slot->state == CRIAU_STREAM_ALL_READ ||
           (slot->state == CRIAU_STREAM_READING &&
            slot->written.load(std::memory_order_relaxed) >= slot->capacity / 2);
}

void criAuStream_Close(CriAuStreamSlot* slot) {
    // Stopping comes first, since the next open reuses the ring and a late read would write over
    // its header.
    criFsLoader_Stop(slot->loader);
    slot->location = CriFsFileLocation{};  // lets the archive's file go
    slot->readBytes = 0;
    slot->state = CRIAU_STREAM_FREE;
}
