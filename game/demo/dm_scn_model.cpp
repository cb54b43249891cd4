// The model component and the material hook chain of the models that share a
// model object.
#include <cstdio>
#include <mutex>

#include "game/demo/dm_scn.h"
#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_model.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/morwell/source/library/ky_thread.h"
#include "library/zu/zu_draw.h"
#include "library/zu/zu_material.h"
#include "library/zu/zu_matmotion.h"
#include "library/zu/zu_motion.h"
#include "library/zu/zu_texture.h"

namespace {

// ---- the hook chains ----
//
// A model object is a file layout with no room for a pointer, so the owner
// chain of each object lives here: per file object the model registered last
// (its own link leads to the one before), and per draw work the file object
// it was built from. The game thread registers at wait-build and removes at
// flush; the draw thread walks a chain while it draws, under the same lock.

constexpr int kHookSlots = 64;

struct HookChain {
    const ZUS_OBJECT* source;
    dmScnModel* owner;
};

struct HookWork {
    const ZUS_OBJECT* work;
    const ZUS_OBJECT* source;
};

std::recursive_mutex hookLock;
HookChain chains[kHookSlots];
HookWork works[kHookSlots];

HookChain* findChain(const ZUS_OBJECT* source) {
    for (HookChain& c : chains) {
        if (c.source == source && source != nullptr)
            return &c;
    }
    return nullptr;
}

HookWork* findWork(const ZUS_OBJECT* work) {
    for (HookWork& w : works) {
        if (w.work == work && work != nullptr)
            return &w;
    }
    return nullptr;
}

void hookRegister(dmScnModel* model) {
    std::lock_guard<std::recursive_mutex> guard(hookLock);
    HookWork* work = findWork(model->object);
    HookChain* chain = findChain(model->source);
    if (work == nullptr) {
        for (HookWork& w : works) {
            if (w.work == nullptr) {
                work = &w;
                break;
            }
        }
    }
    if (chain == nullptr) {
        for (HookChain& c : chains) {
            if (c.source == nullptr) {
                chain = &c;
                break;
            }
        }
    }
    if (work == nullptr || chain == nullptr) {
        std::fprintf(stderr,
                     "dmScnModel: more than %d models share material hooks; this one draws "
                     "with the library's set-up\n",
                     kHookSlots);
        return;
    }
    work->work = model->object;
    work->source = model->source;
    chain->source = model->source;
    model->previousOwner = chain->owner;
    chain->owner = model;
}

void hookRemove(dmScnModel* model) {
    std::lock_guard<std::recursive_mutex> guard(hookLock);
    if (HookWork* w = findWork(model->object))
        *w = HookWork{};
    HookChain* chain = findChain(model->source);
    if (chain == nullptr)
        return;
    for (dmScnModel** link = &chain->owner; *link != nullptr; link = &(*link)->previousOwner) {
        if (*link == model) {
            *link = model->previousOwner;
            break;
        }
    }
    model->previousOwner = nullptr;
    if (chain->owner == nullptr)
        *chain = HookChain{};
}

// ---- motions ----

// Frames of a motion; a span of 0 or less cannot be looped over (the frame
// would never come back, or grow without end): such a motion holds.
void setPlay(DM_SCN_PLAY* play, float start, float end, const char* what) {
    *play = DM_SCN_PLAY{start, start, end, 0.0f, 1.0f, 0};
    if (end - play->loop <= 0.0f || end - start - play->loop <= 0.0f) {
        std::fprintf(stderr,
                     "dmScnModel: the %s runs from frame %g to %g; it holds at its end frame\n",
                     what, static_cast<double>(start), static_cast<double>(end));
        play->holdOnly = 1;
    }
}

// A frame beyond the end is brought back by (end - loop offset) at a time.
float wrapSetFrame(const DM_SCN_PLAY& play, float frame) {
    if (play.holdOnly)
        return frame > play.end ? play.end : frame;
    const float span = play.end - play.loop;
    while (frame > play.end) {
        const float next = frame - span;
        if (next == frame)
            return play.end;  // too large for the span to move it
        frame = next;
    }
    return frame;
}

void advancePlay(DM_SCN_PLAY* play, bool holdAtEnd) {
    play->frame += play->speed;
    if (play->frame >= play->end) {
        if (holdAtEnd || play->holdOnly)
            play->frame = play->end;
        else
            play->frame -= play->end - play->start - play->loop;
    }
}

void drawCallback(KY_TCB* task) {
    const auto* state = reinterpret_cast<const DM_SCN_MODEL_DRAW*>(dmScnCallbackData(task));
    if (state != nullptr) {
        dmScnModel::DrawState(*state);
        kyDrawFlushSorted();
    }
}

}  // namespace

int dmScnMaterialHook(ZUS_DRAW_CONTEXT* context) {
    std::lock_guard<std::recursive_mutex> guard(hookLock);
    const ZUS_OBJECT* drawn = context != nullptr ? context->object : nullptr;
    // A material copy stands for its object.
    if (const ZUS_MATERIAL_COPY* copy = zuGetMaterialCopy(drawn))
        drawn = copy->object;
    const HookWork* work = findWork(drawn);
    HookChain* chain = work != nullptr ? findChain(work->source) : nullptr;
    dmScnModel* owner = chain != nullptr ? chain->owner : nullptr;
    if (owner == nullptr)
        return zuDefaultMaterialCallback(context) != 0 ? 1 : 0;
    // The owner's own call passes on to the owner before it.
    chain->owner = owner->previousOwner;
    const bool result = owner->OnMaterial(context);
    chain->owner = owner;
    return result ? 1 : 0;
}

dmScnModel::~dmScnModel() { hookRemove(this); }

bool dmScnModel::Load(void* modelFile, size_t modelSize, void* textures, void* motionFile,
                      size_t motionFileSize, void* materialFile, size_t materialFileSize,
                      uint32_t drawFlagsA, uint32_t drawFlagsB) {
    if (modelFile == nullptr)
        return false;
    if (!IsFlushed()) {
        std::fprintf(stderr, "dmScnModel: a model is loaded while it still holds one; refused\n");
        return false;
    }
    flagsA = drawFlagsA;
    flagsB = drawFlagsB;
    ZUS_OBJECT* parsed = nullptr;
    KY_TEXLIST_DESC* description = nullptr;
    if (kyModelParse(&parsed, &description, modelFile, modelSize) == 0 || parsed == nullptr)
        return false;  // the reader named the fault
    ZUS_OBJECT* work = nullptr;
    const int build = kyModelReqBuild(&work, parsed, flagsA, flagsB);
    if (build < 0)
        return false;
    file = modelFile;
    fileSize = modelSize;
    texSource = textures;
    motion = motionFile;
    motionSize = motionFileSize;
    material = materialFile;
    materialSize = materialFileSize;
    source = parsed;
    object = work;
    request = build;
    texList = dmScnNoTextures();
    texListMemory = nullptr;
    if (description != nullptr) {
        const int count = static_cast<int>(description->count);
        texListMemory = kyHeapAlloc(zuCalcTexListSize(count), KY_HEAP_MODE_LOW);
        if (texListMemory == nullptr) {
            std::fprintf(stderr,
                         "dmScnModel: no heap room for a texture list of %d; drawn "
                         "without textures\n",
                         count);
        } else {
            zuInitTexList(&texList, count, texListMemory);
            // Only from the archive: without a source nothing is read from disk.
            const int last = textures != nullptr
                                 ? kyTextureListLoadQueued(texList, description, nullptr, textures)
                                 : -1;
            if (last >= 0)
                request = last;  // requests run in order: the build is done before it
        }
    }
    zuMakeUnitMatrix(&world);
    step.Set<dmScnModel, &dmScnModel::StepWaitBuild>(this);
    flags = DM_SCN_HELD;
    return true;
}

void dmScnModel::StepWaitBuild() {
    if (!kyDrawReqIsDone(request))
        return;
    hasMotion_ = false;
    hasMaterial_ = false;
    if (motion != nullptr || material != nullptr)
        inst = kyMotionCreateDefault(object, 0);
    if (inst != nullptr && motion != nullptr) {
        kyMotionAttachFile(inst, 0, motion, motionSize);
        if (kyMotionSetMotion(inst, 0, 0) != nullptr) {
            hasMotion_ = true;
            setPlay(&play, kyMotionGetStartFrame(inst, 0), kyMotionGetEndFrame(inst, 0),
                    "node motion");
        }
    }
    if (inst != nullptr && material != nullptr) {
        kyMotionAttachMaterialFile(inst, 0, material, materialSize);
        if (kyMotionGetMaterial(inst) != nullptr) {
            hasMaterial_ = true;
            setPlay(&materialPlay, kyMotionGetMaterialStartFrame(inst),
                    kyMotionGetMaterialEndFrame(inst), "material motion");
        }
    }
    hookRegister(this);
    step.Set<dmScnModel, &dmScnModel::StepRun>(this);
    flags |= DM_SCN_BUILT;
}

void dmScnModel::StepRun() {
    if (!(flags & DM_SCN_BUILT) || (flags & DM_SCN_PAUSED) || inst == nullptr)
        return;
    const bool holdAtEnd = (flags & DM_SCN_MODEL_HOLD_END) != 0;
    // Only a model that records from the game thread touches its instance
    // here; the others' instance is the draw thread's.
    const bool record = (flags & DM_SCN_MODEL_RECORD) != 0;
    if (hasMotion_) {
        if (record) {
            kyMotionSetFrame(inst, 0, play.frame);
            kyMotionEvaluate(inst, 0x3);
            kyMotionBlend(inst, 0.0f, 1.0f);
        }
        advancePlay(&play, holdAtEnd);
    }
    if (hasMaterial_) {
        if (record) {
            kyMotionSetMaterialFrame(inst, materialPlay.frame);
            kyMotionApplyMaterial(inst);
        }
        advancePlay(&materialPlay, holdAtEnd);
    }
}

void dmScnModel::SetFrame(float frame) {
    if (!(flags & DM_SCN_BUILT) || inst == nullptr)
        return;
    if (hasMotion_)
        play.frame = wrapSetFrame(play, frame);
    if (hasMaterial_)
        materialPlay.frame = wrapSetFrame(materialPlay, frame);
}

void dmScnModel::SetMaterialFrame(float frame) {
    if ((flags & DM_SCN_BUILT) && inst != nullptr && hasMaterial_)
        materialPlay.frame = wrapSetFrame(materialPlay, frame);
}

bool dmScnModel::IsPlaying() const {
    if (!(flags & DM_SCN_BUILT) || inst == nullptr)
        return false;
    return (hasMotion_ && play.frame < play.end) ||
           (hasMaterial_ && materialPlay.frame < materialPlay.end);
}

bool dmScnModel::GetRootPose(ZUS_NODE_TRANSFORM* out) const {
    if (!(flags & DM_SCN_BUILT) || object == nullptr || object->nodeCount < 1)
        return false;
    const ZUS_NODE* nodes = object->nodes.get();
    if (nodes == nullptr)
        return false;
    constexpr int kMaxNodes = 64;
    ZUS_MOTION* node = hasMotion_ ? kyMotionFind(inst, 0) : nullptr;
    if (node == nullptr || object->nodeCount > kMaxNodes) {
        zuInitNodeTransform(out, &nodes[0]);
        return true;
    }
    // The game thread's own evaluation: the instance is the draw thread's.
    ZUS_NODE_TRANSFORM pose[kMaxNodes];
    zuInitNodeTransforms(pose, object);
    zuCalcNodeTransforms(pose, object, node, play.frame);
    *out = pose[0];
    return true;
}

void dmScnModel::GetDrawState(DM_SCN_MODEL_DRAW* out) const {
    out->flags = flags;
    out->frame = play.frame;
    out->materialFrame = materialPlay.frame;
    out->object = object;
    out->texList = texList;
    out->inst = inst;
    out->flagsA = flagsA;
    out->flagsB = flagsB;
    out->hasMotion = hasMotion_ ? 1 : 0;
    out->hasMaterial = hasMaterial_ ? 1 : 0;
    zuCopyMatrix(&out->world, &world);
}

void dmScnModel::DrawState(const DM_SCN_MODEL_DRAW& s) {
    if (!(s.flags & DM_SCN_BUILT) || (s.flags & DM_SCN_HIDDEN) || s.object == nullptr)
        return;
    kyMatrixPush(&s.world);
    KY_MOTION_INST* inst = s.inst;
    if (inst != nullptr && s.hasMotion) {
        kyMotionSetFrame(inst, 0, s.frame);
        kyMotionEvaluate(inst, 0x3);
        kyMotionBlend(inst, 0.0f, 1.0f);
    }
    if (inst != nullptr && s.hasMaterial) {
        kyMotionSetMaterialFrame(inst, s.materialFrame);
        kyMotionApplyMaterial(inst);
    }
    if (inst != nullptr && s.hasMaterial) {
        kyDrawMotionModelMaterialNow(inst, s.texList, s.flagsA, s.flagsB, dmScnMaterialHook);
    } else if (inst != nullptr && s.hasMotion) {
        kyDrawMotionModelNow(inst, s.texList, s.flagsA, s.flagsB, dmScnMaterialHook);
    } else {
        kyDrawObjectNow(s.object, s.texList, s.flagsA, s.flagsB, dmScnMaterialHook);
    }
    kyMatrixPop();
}

void dmScnModel::Draw() {
    if (!(flags & DM_SCN_BUILT) || (flags & DM_SCN_HIDDEN))
        return;
    if (kyIsDrawThread(0)) {
        // Drawn as the members stand: only for owners whose game thread holds still.
        DM_SCN_MODEL_DRAW state;
        GetDrawState(&state);
        DrawState(state);
        return;
    }
    if (flags & DM_SCN_MODEL_RECORD) {
        kyMatrixPush(&world);
        if (inst != nullptr && hasMaterial_)
            kyDrawPushMotionModelMaterial(drawMode, inst, texList, flagsA, flagsB,
                                          dmScnMaterialHook);
        else if (inst != nullptr && hasMotion_)
            kyDrawPushMotionModel(drawMode, inst, texList, flagsA, flagsB, dmScnMaterialHook);
        else
            kyDrawPushObject(drawMode, object, texList, flagsA, flagsB, dmScnMaterialHook);
        kyMatrixPop();
        return;
    }
    if (void* state = dmScnPushCallbackCopy(drawCallback, drawPriority, sizeof(DM_SCN_MODEL_DRAW)))
        GetDrawState(static_cast<DM_SCN_MODEL_DRAW*>(state));
}

bool dmScnModel::OnMaterial(ZUS_DRAW_CONTEXT* context) {
    // The chain's head was moved on to the model before this one: the hook
    // now reaches it, and the library's set-up after the last.
    return dmScnMaterialHook(context) != 0;
}

void dmScnModel::Flush() {
    if (!(flags & DM_SCN_BUILT))
        return;
    hookRemove(this);
    if (inst != nullptr) {
        kyMotionDestroy(inst);  // freed once its lists are drawn
        inst = nullptr;
    }
    // Recorded draws name the draw work and the texture list until their
    // lists are drawn: the release is queued after that.
    letGoSerial = dmScnLetGoSerial();
    releaseQueued_ = false;
    step.Set<dmScnModel, &dmScnModel::StepReleaseWait>(this);
    flags &= ~DM_SCN_BUILT;
}

void dmScnModel::ReleaseNow() {
    if (!(flags & DM_SCN_BUILT))
        return;
    hookRemove(this);
    if (inst != nullptr) {
        kyMotionDestroy(inst);
        inst = nullptr;
    }
    KY_DRAW_REQ release{};
    release.param[0] = reinterpret_cast<uintptr_t>(object);
    kyReqReleaseObject(&release);
    if (texListMemory != nullptr) {
        release.param[0] = reinterpret_cast<uintptr_t>(texList);
        kyReqReleaseTextures(&release);
    }
    flags &= ~DM_SCN_BUILT;
    // No list draws any more: the wait for the draw thread is over.
    releaseQueued_ = true;
    request = -1;
    StepReleaseWait();
}

void dmScnModel::StepReleaseWait() {
    if (!releaseQueued_) {
        if (!dmScnLetGoIsDue(letGoSerial))
            return;
        // The device buffers go with the texture list, or alone (a model file
        // without a texture list): dropping the draw work without a release
        // would leave its buffers on the device.
        request =
            texListMemory != nullptr ? kyModelRelease(object, texList) : kyModelReqRelease(object);
        releaseQueued_ = true;
    }
    if (!kyDrawReqIsDone(request))
        return;
    kyHeapFree(texListMemory);
    kyHeapFree(object);
    texListMemory = nullptr;
    texList = nullptr;
    object = nullptr;
    source = nullptr;
    request = -1;
    hasMotion_ = false;
    hasMaterial_ = false;
    step.Clear();
    flags &= ~DM_SCN_HELD;
}
