/*
 * Animates a model object: motion chunks from files or archives are listed in fixed tables, up to
 * two of them are evaluated into poses, and the poses are mixed into one result. The tables and
 * poses share the heap block made by kyMotionCreate. Motion ids resolve only once a bank is
 * attached, and evaluation has to precede the blend, the order kyMotionUpdate keeps. Material
 * motions use a table of their own and a writable material copy, which the draw thread updates.
 * Blocks that a draw list may still use are freed through kyDrawFreeLater. The matrix functions at
 * the end act on the calling thread's stack.
 */
#include "library/morwell/source/library/ky_motion.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_model.h"
#include "library/morwell/source/library/ky_thread.h"
#include "library/zu/zu_matmotion.h"
#include "library/zu/zu_object.h"

namespace {

// 5 becomes 8 and 64 stays 64; 0 stays 0, which gives an empty table.
int roundUp4(int n) { return (n + 3) & ~3; }

// The archive's member count, or 0 for an archive that is not relocated.
int memberCount(void* archive) {
    // Fetching member 0 is the test for a usable archive. One whose member 0 gives no data counts
    // as empty too, and its header count is not read.
    KY_ARC_ENTRY* entry = nullptr;
    if (archive == nullptr || kyArcGetByIndex(archive, 0, &entry) == nullptr) {
        return 0;
    }
    return static_cast<int>(static_cast<const KY_ARC_HEADER*>(archive)->count);
}

// Deferred callback of kyMotionDestroy. The copy goes first because its pointer is stored in the
// instance; the tables and poses lie in the instance's own block and go with it.
void releaseInstance(void* block) {
    auto* inst = static_cast<KY_MOTION_INST*>(block);
    kyHeapFree(inst->materialCopy);
    kyHeapFree(inst);
}

void releaseHeapBlock(void* block) { kyHeapFree(block); }

// A work copy of at least `size` bytes laid out from the object's materials
// for the current slot's motion; a copy too small is replaced (the old one
// freed once no list drawn later can use it).
void makeWorkCopy(KY_MOTION_INST* inst, size_t size) {
    const ZUS_MOTION* motion = kyMotionGetMaterial(inst);
    // The caller's size is a lower bound, raised to what the current slot's motion needs.
    // kyMotionSelectMaterial passes 0 and gets just that need; an archive passes its largest size,
    // so that switching between its members can reuse the block.
    size = std::max(size, zuCalcObjectMaterialCopySize(inst->object, motion));
    if (inst->materialCopy == nullptr || size > static_cast<size_t>(inst->materialCopySize)) {
        kyDrawFreeLater(inst->materialCopy, releaseHeapBlock);
        inst->materialCopy = static_cast<ZUS_OBJECT*>(kyHeapAlloc(size, KY_HEAP_MODE_LOW));
        // After a failed allocation the size is 0 to match the null pointer, and the next call
        // tries to allocate again.
        inst->materialCopySize = inst->materialCopy != nullptr ? static_cast<int32_t>(size) : 0;
        if (inst->materialCopy == nullptr) {
            std::fprintf(stderr, "kyMotion: no heap room for a material copy\n");
            return;
        }
    }
    // This also runs for a reused block, so that what an earlier motion wrote into the copy does
    // not carry over to the new one.
    zuCopyObjectMaterials(inst->materialCopy, inst->object, motion);
}

// A new binding: the old copy goes, the slot becomes current at frame 0.
void bindMaterial(KY_MOTION_INST* inst, int slot, size_t size) {
    kyDrawFreeLater(inst->materialCopy, releaseHeapBlock);
    // Clearing the pointer forces makeWorkCopy to allocate. If it were kept, the block already
    // queued for freeing would be reused or queued a second time.
    inst->materialCopy = nullptr;
    inst->materialCopySize = 0;
    inst->materialFrame = 0.0f;
    // The slot has to be set before makeWorkCopy, which sizes and lays out the copy for the motion
    // that kyMotionGetMaterial finds through it.
    inst->materialSlot = slot;
    makeWorkCopy(inst, size);
}

// A null instance is refused silently, a slot outside 0 to materialCapacity - 1 with a message
// naming the caller.
bool materialSlotValid(const KY_MOTION_INST* inst, int slot, const char* caller) {
    if (inst == nullptr) {
        return false;
    }
    if (slot < 0 || slot >= inst->materialCapacity) {
        std::fprintf(stderr, "%s: slot %d is outside the material table (%d)\n", caller, slot,
                     inst->materialCapacity);
        return false;
    }
    return true;
}

void reportBadId(int32_t motionId) {
    // One flag serves all instances: only the first bad id is printed, so an id set again every
    // frame does not flood the output.
    static bool reported = false;
    if (!reported) {
        reported = true;
        std::fprintf(stderr, "kyMotionSetMotion: motion id 0x%08X selects no motion\n",
                     static_cast<uint32_t>(motionId));
    }
}

// Where a new bank list starts: after the furthest end of all current lists.
int nextListStart(const KY_MOTION_INST* inst) {
    // With bank 0 at entries 0-9 and bank 1 at 10-14 the result is 15. Binding bank 0 again then
    // puts its list at 15, because its old list still counts; bank 1 stays where it is, and
    // entries 0-9 are no longer listed by a bank.
    int end = 0;
    for (const KY_MOTION_BANK& bank : inst->banks) {
        if (bank.list != nullptr) {
            end = std::max(end, static_cast<int>(bank.list - inst->motions) + bank.count);
        }
    }
    return end;
}

// The motion chunks of a file, in file order, at most `capacity`; the ones
// that do not fit are counted in *dropped.
int collectInto(ZUS_MOTION** list, int capacity, void* file, size_t size, int* dropped) {
    // The parse is called only to check the file and prepare it in place, hence the null outputs.
    // Relocation happens once per file, so a file may be collected from repeatedly.
    if (file == nullptr || kyModelParse(nullptr, nullptr, file, size) == 0) {
        return 0;
    }
    // The motion chunks of the three kinds, put back in file order.
    struct Found {
        ZUS_MOTION* motion;
        size_t bytes;
    };
    std::vector<Found> found;
    for (const char* id : {"QZMO", "QZMA", "QZMC"}) {
        size_t bytes = 0;
        // n counts chunks of this kind alone, and the first null ends the kind.
        for (int n = 0; void* data = kyModelFindChunk(file, size, id, n, &bytes); ++n) {
            found.push_back(Found{static_cast<ZUS_MOTION*>(data), bytes});
        }
    }
    // All entries point into one file block, so address order is file order. Chunks QZMA, QZMO,
    // QZMA are found as QZMO, QZMA, QZMA and sorted back; the position here becomes the index part
    // of a motion id.
    std::sort(found.begin(), found.end(),
              [](const Found& x, const Found& y) { return x.motion < y.motion; });
    int count = 0;
    for (const Found& f : found) {
        // A skipped chunk takes no index, so the motions after it move up by one, and it does not
        // count as dropped.
        if (f.bytes < sizeof(ZUS_MOTION)) {
            std::fprintf(stderr, "kyMotion: a motion chunk too small for its header is skipped\n");
            continue;
        }
        if (count >= capacity) {
            // Counting goes on past the limit so that the report gives the full number left out.
            ++*dropped;
            continue;
        }
        list[count++] = f.motion;
    }
    return count;
}

int collectArchiveInto(ZUS_MOTION** list, int capacity, void* archive, int* dropped) {
    int total = 0;
    const int members = memberCount(archive);
    for (int i = 0; i < members; ++i) {
        KY_ARC_ENTRY* entry = nullptr;
        void* data = kyArcGetByIndex(archive, i, &entry);
        if (data != nullptr) {
            // Each member continues where the last one ended. total cannot exceed capacity, so the
            // room passed on is never negative: with 64 places and members of 40 and 30 motions,
            // the second lists 24 and drops 6.
            total += collectInto(list + total, capacity - total, data, entry->size, dropped);
        }
    }
    return total;
}

void reportDropped(const char* caller, int dropped) {
    if (dropped > 0) {
        std::fprintf(stderr, "%s: the table is full; %d motions are left out\n", caller, dropped);
    }
}

// Binds a bank to what `collect` lists after the furthest end of all banks'
// current lists; motions past the table's capacity are reported by `caller`.
template <typename Collect>
int bindBank(KY_MOTION_INST* inst, int bank, const void* source, const char* caller,
             Collect collect) {
    // A bad bank number returns before anything is written, so existing bindings stay as they are.
    if (inst == nullptr || bank < 0 || bank >= KY_MOTION_BANKS) {
        return 0;
    }
    KY_MOTION_BANK& b = inst->banks[bank];
    // This must be computed before the bank is overwritten, since its current list and count are
    // part of the search for the furthest end.
    const int start = nextListStart(inst);
    int dropped = 0;
    b.source = source;
    // The pointer is set even when collect lists nothing; the count of 0 then makes kyMotionFind
    // return null for this bank.
    b.list = inst->motions + start;
    b.count = collect(b.list, inst->motionCapacity - start, &dropped);
    reportDropped(caller, dropped);
    return b.count;
}

}  // namespace

// ---- chunk collection ----

int kyMotionCollectChunks(ZUS_MOTION** list, int capacity, void* file, size_t size) {
    int dropped = 0;
    const int count = collectInto(list, capacity, file, size, &dropped);
    reportDropped("kyMotionCollectChunks", dropped);
    return count;
}

int kyMotionCollectArchiveChunks(ZUS_MOTION** list, int capacity, void* archive) {
    int dropped = 0;
    const int count = collectArchiveInto(list, capacity, archive, &dropped);
    reportDropped("kyMotionCollectArchiveChunks", dropped);
    return count;
}

// ---- instances ----

KY_MOTION_INST* kyMotionCreate(ZUS_OBJECT* object, int motionCapacity, int materialCapacity,
                               uint32_t flags) {
    if (object == nullptr) {
        std::fprintf(stderr, "kyMotionCreate: no model object\n");
        return nullptr;
    }
    const int motions = roundUp4(std::max(motionCapacity, 0));
    const int materials = roundUp4(std::max(materialCapacity, 0));
    const int nodes = std::max(object->nodeCount, 0);
    const bool twoChannels = (flags & KY_MOTION_TWO_CHANNELS) != 0;
    // The result and channel 0 have a pose each; the second channel adds its own and the scratch
    // pose of the blend.
    const int poses = twoChannels ? 4 : 2;
    // Capacities 64 and 16 with 20 nodes and two channels put 80 pointers and 80 transforms behind
    // the header.
    const size_t bytes = sizeof(KY_MOTION_INST) + sizeof(ZUS_MOTION*) * (motions + materials) +
                         sizeof(ZUS_NODE_TRANSFORM) * nodes * poses;
    auto* inst = static_cast<KY_MOTION_INST*>(kyHeapAlloc(bytes, KY_HEAP_MODE_LOW));
    if (inst == nullptr) {
        std::fprintf(stderr, "kyMotionCreate: no heap room for a motion instance\n");
        return nullptr;
    }
    // Later tests rely on the zero fill: a null pose makes kyMotionEvaluate skip channel 1, a null
    // list marks an unbound bank, and a null table entry marks an empty material slot.
    std::memset(inst, 0, bytes);
    inst->object = object;
    inst->nodeCount = nodes;
    inst->motionCapacity = motions;
    inst->motions = reinterpret_cast<ZUS_MOTION**>(inst + 1);
    inst->materialCapacity = materials;
    inst->materialMotions = inst->motions + motions;
    auto* pose = reinterpret_cast<ZUS_NODE_TRANSFORM*>(inst->materialMotions + materials);
    inst->result = pose;
    inst->channels[0].pose = pose + nodes;
    if (twoChannels) {
        inst->channels[1].pose = pose + 2 * nodes;
        inst->blend = pose + 3 * nodes;
    }
    // The blend buffer is left out because kyMotionBlend fills it before reading it. The result
    // needs a valid pose from the start, since a followWeight below 1 moves on from what it holds.
    for (ZUS_NODE_TRANSFORM* p : {inst->result, inst->channels[0].pose, inst->channels[1].pose}) {
        if (p != nullptr) {
            zuInitNodeTransforms(p, object);
        }
    }
    return inst;
}

KY_MOTION_INST* kyMotionCreateDefault(ZUS_OBJECT* object, uint32_t flags) {
    return kyMotionCreate(object, 64, 16, flags);
}

void kyMotionDestroy(KY_MOTION_INST* inst) { kyDrawFreeLater(inst, releaseInstance); }

int kyMotionAttachFile(KY_MOTION_INST* inst, int bank, void* file, size_t size) {
    return bindBank(inst, bank, file, "kyMotionAttachFile",
                    [=](ZUS_MOTION** list, int capacity, int* dropped) {
                        return collectInto(list, capacity, file, size, dropped);
                    });
}

int kyMotionAttachArchive(KY_MOTION_INST* inst, int bank, void* archive) {
    return bindBank(inst, bank, archive, "kyMotionAttachArchive",
                    [=](ZUS_MOTION** list, int capacity, int* dropped) {
                        return collectArchiveInto(list, capacity, archive, dropped);
                    });
}

ZUS_MOTION* kyMotionFind(const KY_MOTION_INST* inst, int32_t motionId) {
    // The unsigned cast keeps a negative id from giving a negative bank: 0x00020005 is bank 2,
    // index 5, while -1 gives bank 65535 and is refused.
    const uint32_t bank = static_cast<uint32_t>(motionId) >> 16;
    const int index = motionId & 0xFFFF;
    if (inst == nullptr || bank >= KY_MOTION_BANKS) {
        return nullptr;
    }
    const KY_MOTION_BANK& b = inst->banks[bank];
    return b.list != nullptr && index < b.count ? b.list[index] : nullptr;
}

ZUS_MOTION* kyMotionSetMotion(KY_MOTION_INST* inst, int channel, int32_t motionId) {
    if (inst == nullptr || channel < 0 || channel > 1) {
        return nullptr;
    }
    ZUS_MOTION* motion = kyMotionFind(inst, motionId);
    KY_MOTION_CHANNEL& c = inst->channels[channel];
    // The id is stored even when it selects nothing. kyMotionEvaluate looks it up afresh on each
    // call, so a bank attached later makes it work without another kyMotionSetMotion, though the
    // frame stays as set here.
    c.motionId = motionId;
    c.frame = motion != nullptr ? motion->start : 0.0f;
    if (motion == nullptr) {
        reportBadId(motionId);
    }
    return motion;
}

void kyMotionSetFrame(KY_MOTION_INST* inst, int channel, float frame) {
    if (inst != nullptr && channel >= 0 && channel <= 1) {
        inst->channels[channel].frame = frame;
    }
}

void kyMotionEvaluate(KY_MOTION_INST* inst, uint32_t mask) {
    if (inst == nullptr) {
        return;
    }
    for (int i = 0; i < 2; ++i) {
        const KY_MOTION_CHANNEL& c = inst->channels[i];
        if (!(mask & (1u << i)) || c.pose == nullptr) {
            continue;
        }
        if (const ZUS_MOTION* motion = kyMotionFind(inst, c.motionId)) {
            zuCalcNodeTransforms(c.pose, inst->object, motion, c.frame);
        }
    }
}

void kyMotionBlend(KY_MOTION_INST* inst, float mixWeight, float followWeight) {
    if (inst == nullptr || followWeight <= 0.0f) {
        return;
    }
    const int n = inst->nodeCount;
    // Channel 0's pose is the mix when there is no second channel or mixWeight is 0 or less.
    const ZUS_NODE_TRANSFORM* mix = inst->channels[0].pose;
    if (inst->channels[1].pose != nullptr) {
        if (mixWeight >= 1.0f) {
            mix = inst->channels[1].pose;
        } else if (mixWeight > 0.0f) {
            // At full follow the mix can go straight into the result. Otherwise it needs the
            // scratch buffer, because the result still holds the pose to move on from: weights 0.5
            // and 0.25 first mix the channels halfway into blend, then move result a quarter of
            // the way toward it.
            ZUS_NODE_TRANSFORM* out = followWeight >= 1.0f ? inst->result : inst->blend;
            zuBlendNodeTransforms(out, inst->channels[0].pose, inst->channels[1].pose, n,
                                  mixWeight);
            if (out == inst->result) {
                return;
            }
            mix = out;
        }
    }
    if (followWeight >= 1.0f) {
        std::memcpy(inst->result, mix, sizeof(ZUS_NODE_TRANSFORM) * n);
    } else {
        zuBlendNodeTransforms(inst->result, inst->result, mix, n, followWeight);
    }
}

void kyMotionUpdate(KY_MOTION_INST* inst, float mixWeight, float followWeight) {
    // Mask 3 selects both channels; one without a pose buffer is skipped.
    kyMotionEvaluate(inst, 3);
    kyMotionBlend(inst, mixWeight, followWeight);
}

float kyMotionGetStartFrame(const KY_MOTION_INST* inst, int32_t motionId) {
    const ZUS_MOTION* motion = kyMotionFind(inst, motionId);
    return motion != nullptr ? motion->start : 0.0f;
}

float kyMotionGetEndFrame(const KY_MOTION_INST* inst, int32_t motionId) {
    const ZUS_MOTION* motion = kyMotionFind(inst, motionId);
    return motion != nullptr ? motion->end : 0.0f;
}

void kyMotionGetFrameRange(const KY_MOTION_INST* inst, int32_t motionId, float* start, float* end) {
    *start = kyMotionGetStartFrame(inst, motionId);
    *end = kyMotionGetEndFrame(inst, motionId);
}

// ---- material motions ----

int kyMotionAttachMaterialFile(KY_MOTION_INST* inst, int slot, void* file, size_t size) {
    if (!materialSlotValid(inst, slot, "kyMotionAttachMaterialFile")) {
        return 0;
    }
    int dropped = 0;
    const int count = collectInto(inst->materialMotions + slot, inst->materialCapacity - slot, file,
                                  size, &dropped);
    reportDropped("kyMotionAttachMaterialFile", dropped);
    // The rebind happens even when no motion was listed; the slot then keeps the entry it had
    // before, and the copy is made for that.
    bindMaterial(inst, slot, 0);
    return count;
}

int kyMotionAttachMaterialArchive(KY_MOTION_INST* inst, int firstSlot, void* archive) {
    if (!materialSlotValid(inst, firstSlot, "kyMotionAttachMaterialArchive")) {
        return 0;
    }
    // One material motion per member: member i from slot first + i on.
    int dropped = 0;
    int count = 0;
    size_t largest = 0;
    const int members = memberCount(archive);
    for (int i = 0; i < members; ++i) {
        // The slot follows the member number, so a member without data leaves a gap and does not
        // shift the later ones.
        const int slot = firstSlot + i;
        KY_ARC_ENTRY* entry = nullptr;
        void* data = kyArcGetByIndex(archive, i, &entry);
        if (data == nullptr) {
            continue;
        }
        if (slot >= inst->materialCapacity) {
            ++dropped;
            continue;
        }
        // A member with several motions fills the following slots too, until the next members
        // overwrite them: with first slot 4, member 0 holding two motions lists them in 4 and 5,
        // and member 1 then replaces slot 5.
        const int listed = collectInto(inst->materialMotions + slot, inst->materialCapacity - slot,
                                       data, entry->size, &dropped);
        if (listed > 0) {
            ++count;
            // Only the member's first motion, the one in its own slot, counts toward the size.
            largest = std::max(
                largest, zuCalcObjectMaterialCopySize(inst->object, inst->materialMotions[slot]));
        }
    }
    reportDropped("kyMotionAttachMaterialArchive", dropped);
    // This comes after the loop because the copy is made once, for the largest need found.
    bindMaterial(inst, firstSlot, largest);
    return count;
}

void kyMotionSelectMaterial(KY_MOTION_INST* inst, int slot) {
    if (!materialSlotValid(inst, slot, "kyMotionSelectMaterial")) {
        return;
    }
    inst->materialFrame = 0.0f;
    inst->materialSlot = slot;
    // Without a copy only the slot and frame change; creating the first copy is left to the attach
    // functions.
    if (inst->materialCopy != nullptr) {
        makeWorkCopy(inst, 0);
    }
}

void kyMotionSetMaterialFrame(KY_MOTION_INST* inst, float frame) {
    if (inst != nullptr) {
        inst->materialFrame = frame;
    }
}

ZUS_MOTION* kyMotionGetMaterial(const KY_MOTION_INST* inst) {
    if (inst == nullptr || inst->materialSlot < 0 || inst->materialSlot >= inst->materialCapacity) {
        return nullptr;
    }
    return inst->materialMotions[inst->materialSlot];
}

void kyMotionApplyMaterial(KY_MOTION_INST* inst) {
    // The copy exists only after a material attach that found heap room; until then there is
    // nothing to write into.
    if (inst == nullptr || inst->materialCopy == nullptr || !kyIsDrawThread(0)) {
        return;
    }
    if (const ZUS_MOTION* motion = kyMotionGetMaterial(inst)) {
        // The object is passed alongside the copy as the source, while the results go to the copy,
        // so other instances of the same object are not affected.
        zuApplyMaterialMotion(inst->materialCopy, inst->object, motion, inst->materialFrame);
    }
}

float kyMotionGetMaterialStartFrame(const KY_MOTION_INST* inst) {
    const ZUS_MOTION* motion = kyMotionGetMaterial(inst);
    return motion != nullptr ? motion->start : 0.0f;
}

float kyMotionGetMaterialEndFrame(const KY_MOTION_INST* inst) {
    const ZUS_MOTION* motion = kyMotionGetMaterial(inst);
    return motion != nullptr ? motion->end : 0.0f;
}

void kyMotionGetMaterialFrameRange(const KY_MOTION_INST* inst, float* start, float* end) {
    *start = kyMotionGetMaterialStartFrame(inst);
    *end = kyMotionGetMaterialEndFrame(inst);
}

// ---- matrix stacks ----

namespace {

ZUS_MATRIX ownStorage[2][KY_MATRIX_STACK_DEPTH];
ZUS_MATRIX_STACK ownStacks[2];

// Ready before main, so that either thread's first call finds its stack.
bool initOwnStacks() {
    for (int i = 0; i < 2; ++i) {
        zuInitMatrixStack(&ownStacks[i], ownStorage[i], KY_MATRIX_STACK_DEPTH);
    }
    return true;
}
[[maybe_unused]] const bool ownStacksReady = initOwnStacks();

// Index 0 is the game thread's stack and index 1 the draw thread's. Neither entry is ever null, as
// kyMatrixSetStacks puts the own stack in place of a null argument, so the functions below use
// them untested.
ZUS_MATRIX_STACK* stacks[2] = {&ownStacks[0], &ownStacks[1]};

}  // namespace

void kyMatrixSetStacks(ZUS_MATRIX_STACK* gameStack, ZUS_MATRIX_STACK* drawStack) {
    stacks[0] = gameStack != nullptr ? gameStack : &ownStacks[0];
    stacks[1] = drawStack != nullptr ? drawStack : &ownStacks[1];
}

// The thread is asked on each call, so a returned pointer must not be handed to the other thread.
ZUS_MATRIX_STACK* kyMatrixGetStack() { return stacks[kyIsDrawThread(0) ? 1 : 0]; }

void kyMatrixPush(const ZUS_MATRIX* m) { zuPushMatrix(kyMatrixGetStack(), m); }

void kyMatrixPop() { zuPopMatrix(kyMatrixGetStack()); }

ZUS_MATRIX* kyMatrixGetTop() { return zuGetMatrixStackTop(kyMatrixGetStack()); }

void kyMatrixReset() { zuResetMatrixStack(kyMatrixGetStack()); }

void kyMatrixTransformPoint4(ZUS_VECTOR4* out, const ZUS_VECTOR4* p) {
    const ZUS_VECTOR in = {p->x, p->y, p->z};
    // w is saved and the result built in a local before out is written, so out and p may be the
    // same vector.
    const float w = p->w;
    ZUS_VECTOR result;
    zuTransformPoint(&result, kyMatrixGetTop(), &in);
    *out = ZUS_VECTOR4{result.x, result.y, result.z, w};
}

void kyMatrixTransformXYZ(ZUS_VECTOR4* out, float x, float y, float z) {
    const ZUS_VECTOR4 p = {x, y, z, 1.0f};
    kyMatrixTransformPoint4(out, &p);
}

void kyMatrixTransformVector(ZUS_VECTOR4* out, const ZUS_VECTOR4* direction) {
    const ZUS_VECTOR in = {direction->x, direction->y, direction->z};
    // As with points, the input is read in full before out is written, so a vector can be
    // transformed in place.
    const float w = direction->w;
    ZUS_VECTOR result;
    zuTransformDirection(&result, kyMatrixGetTop(), &in);
    *out = ZUS_VECTOR4{result.x, result.y, result.z, w};
}
