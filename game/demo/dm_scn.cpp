// The scene components other than the model: effects, 2D trees and their
// groups, the service tasks, target sets, shader pairs, the render pass and
// the screen quads.
#include "game/demo/dm_scn.h"

#include <cstdio>
#include <cstring>

#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_kya.h"
#include "library/morwell/source/library/ky_particle.h"
#include "library/morwell/source/library/ky_shader.h"
#include "library/morwell/source/library/ky_task.h"
#include "library/morwell/source/library/ky_thread.h"
#include "library/morwell/source/library/ky_txb.h"
#include "library/zu/zu_texture.h"
#include "platform/d3d9/d3d9_shader_blob.h"

namespace {

// A request that was never queued counts as run.
bool requestDone(int32_t request) { return request < 0 || kyDrawReqIsDone(request) != 0; }

// A prepared TXB bundle.
bool isTxb(const void* data) {
    const auto* bytes = static_cast<const char*>(data);
    return data != nullptr && bytes[0] == '!' && std::memcmp(bytes + 1, "TXB", 3) == 0;
}

// The texture list of a TXB bundle's textures, by name from the archive; the
// request index of the last texture (-1 when none was queued).
int32_t loadBundle(void* bundle, void* archive, ZUS_TEXLIST** list, void** memory) {
    const int count = static_cast<int>(kyTxbGetCount(bundle));
    *memory = kyHeapAlloc(zuCalcTexListSize(count), KY_HEAP_MODE_LOW);
    // When the heap has no room, *list is left alone, so the effect keeps the empty list Load gave
    // it. The null *memory later tells Flush that there is no texture list to release.
    if (*memory == nullptr) {
        std::fprintf(stderr, "dmScnEffect: no heap room for a texture list of %d\n", count);
        return -1;
    }
    zuInitTexList(list, count, *memory);
    return kyTextureListLoadQueued(*list, kyTxbGetTable(bundle), nullptr, archive);
}

// Draw thread: an effect recorded under its key, drawn at the callback's priority.
void effectLayerCallback(KY_TCB* task) {
    kyDrawRunLayer(static_cast<uint32_t>(dmScnCallbackData(task)), 0, 0);
    kyDrawFlushSorted();
}

void quadCallback(KY_TCB* task) {
    if (const auto* copy = reinterpret_cast<const DM_SCN_QUAD_DRAW*>(dmScnCallbackData(task)))
        dmScnQuad::DrawCopy(*copy);
}

// ---- service tasks ----

DM_SCN_SERVICE*& serviceLink(KY_TCB* task) {
    // The first pointer in the task's work leads back to its service. It is returned by reference
    // so that a start can fill it and a stop can clear it.
    return *static_cast<DM_SCN_SERVICE**>(kyTaskGetWork(task));
}

void serviceProc(KY_TCB* task) {
    DM_SCN_SERVICE* service = serviceLink(task);
    if (service == nullptr) {
        kyTaskKill(task);
        return;
    }
    // The routine may stop its own service, as the build and release routines below do, and that
    // kills this task. So neither the task nor the service is touched after the call.
    service->run(service->owner);
}

// A task killed by something other than dmScnServiceStop still has its link. Clearing the owner's
// pointer here keeps a later stop from killing a task that is already gone.
void serviceOnKill(KY_TCB* task) {
    if (DM_SCN_SERVICE* service = serviceLink(task))
        service->task = nullptr;
}

}  // namespace

uint32_t dmScnLetGoSerial() { return kyDrawGetRecordSerial(); }

bool dmScnLetGoIsDue(uint32_t serial) {
    // Without a list lock there is no deferred drawing to wait for, and a serial of 0 means no
    // list was noted. Both count as due at once.
    return kyDrawGetListLock() == nullptr || serial == 0 || kyDrawIsPastSerial(serial);
}

ZUS_TEXLIST* dmScnNoTextures() {
    static ZUS_TEXLIST none = {};
    return &none;
}

void* dmScnPushCallbackCopy(void (*proc)(KY_TCB* task), uint16_t priority, size_t size) {
    void* block = kyDrawAlloc(static_cast<uint32_t>(size));
    if (block != nullptr)
        kyDrawPushCallbackData(proc, priority, reinterpret_cast<uintptr_t>(block));
    return block;
}

uintptr_t dmScnCallbackData(KY_TCB* task) {
    return static_cast<uintptr_t*>(kyTaskGetWork(task))[0];
}

// A component being released is still held, so its release step runs from here too. After Flush
// the owner therefore has to go on calling Update until IsFlushed, or the release never finishes.
void dmScnComponent::Update() {
    if (!IsFlushed())
        step.Run();
}

void dmScnServiceStart(DM_SCN_SERVICE* service, uint32_t attributes) {
    // Stopping first keeps a service from having two tasks when it goes from building to
    // releasing.
    dmScnServiceStop(service);
    KY_TCB* task = kyTaskCreate(kyTaskGetMainList(), serviceProc, serviceOnKill, 0, 0, attributes,
                                nullptr, 1, 0, -1);
    if (task == nullptr)
        return;  // the list is full; it said so
    serviceLink(task) = service;
    service->task = task;
    kyTaskNotifyCreated(task);
}

void dmScnServiceStop(DM_SCN_SERVICE* service) {
    KY_TCB* task = service->task;
    if (task == nullptr)
        return;
    // The link is cut before the kill. If the kill handler ran with the link intact after a
    // restart, it would clear the pointer to the new task.
    serviceLink(task) = nullptr;
    service->task = nullptr;
    kyTaskKill(task);
}

// ---- effects ----

bool dmScnEffect::Load(void* effectData, void* textures, void* description, uint32_t groupMask,
                       int32_t effectPriority) {
    if (effectData == nullptr)
        return false;
    if (!IsFlushed()) {
        std::fprintf(stderr,
                     "dmScnEffect: an effect is loaded while it still holds one; refused\n");
        return false;
    }
    KY_EFFECT* created = kyEffectCreate(effectData, groupMask, effectPriority);
    if (created == nullptr)
        return false;  // the particle system named the fault
    data = effectData;
    texSource = textures;
    texDescription = description;
    mask = groupMask;
    priority = effectPriority;
    instance = created;
    // The fresh instance's own placement is taken at once, so a restart that comes before the
    // first SetPosition or SetScale still has valid values to put back.
    keepPlacement();
    texList = dmScnNoTextures();
    texListMemory = nullptr;
    request = -1;
    if (textures != nullptr) {
        void* bundle = description != nullptr ? description : kyArcGetByIndex(textures, 0, nullptr);
        if (isTxb(bundle))
            request = loadBundle(bundle, textures, &texList, &texListMemory);
        else
            std::fprintf(stderr, "dmScnEffect: the texture archive has no texture bundle first\n");
        // Also taken when no bundle was found or no list could be allocated. The request is then
        // -1, which counts as done, so the next Update marks the effect built and it draws with
        // the empty list.
        step.Set<dmScnEffect, &dmScnEffect::StepWaitBuild>(this);
        flags = DM_SCN_HELD;
    } else {
        step.Set<dmScnEffect, &dmScnEffect::StepRun>(this);
        flags = DM_SCN_HELD | DM_SCN_BUILT;
    }
    return true;
}

void dmScnEffect::keepPlacement() {
    if (instance == nullptr)
        return;
    position_ = instance->position;
    rotation_ = instance->rotation;
    scale_ = instance->scale;
    userWord1_ = instance->userWord1;
    userWord2_ = instance->userWord2;
}

// One step; an instance that ended is let go (the particle system frees it
// at its next collection), its placement kept for the next one.
void dmScnEffect::advance() {
    if (instance == nullptr)
        return;
    // The placement is read before the update because the update may end the instance, and its
    // pointer is dropped right after that. A negative element count is the sign that it has ended.
    keepPlacement();
    kyEffectUpdate(instance);
    if (instance->elementCount < 0)
        instance = nullptr;
}

void dmScnEffect::SetPosition(float x, float y, float z) {
    if (IsFlushed() || instance == nullptr)
        return;
    const ZUS_VECTOR4 at = {x, y, z, 1.0f};
    kyEffectSetPosition(instance, &at);
    keepPlacement();
}

void dmScnEffect::SetScale(float value) {
    // After the instance has ended the call changes nothing, not even the kept scale. A restart
    // uses the last placement read while the old instance was alive.
    if (IsFlushed() || instance == nullptr)
        return;
    instance->scale = value;
    scale_ = value;
}

void dmScnEffect::StepWaitBuild() {
    if (!requestDone(request))
        return;
    step.Set<dmScnEffect, &dmScnEffect::StepRun>(this);
    flags |= DM_SCN_BUILT;
}

void dmScnEffect::StepRun() {
    if (!(flags & DM_SCN_BUILT))
        return;
    // The stop request does not end the instance here. It goes on being advanced, in this step and
    // in StepStopped, until its element count turns negative.
    if (flags & DM_SCN_EFFECT_STOP) {
        kyEffectStop(instance);
        step.Set<dmScnEffect, &dmScnEffect::StepStopped>(this);
    }
    if (!(flags & DM_SCN_PAUSED))
        advance();
}

void dmScnEffect::StepStopped() {
    // A restart needs both the stop flag cleared and the old instance gone. If the flag is cleared
    // while particles are still alive, they play out first and the new instance is made on the
    // following step. When creation fails the step stays set, so the next Update tries again.
    if (!(flags & DM_SCN_EFFECT_STOP) && instance == nullptr) {
        // Made again in place from the same data.
        if (KY_EFFECT* created = kyEffectCreate(data, mask, priority)) {
            kyEffectSetPosition(created, &position_);
            kyEffectSetRotation(created, &rotation_, 0);
            created->scale = scale_;
            kyEffectSetUserWords(created, userWord1_, userWord2_);
            instance = created;
            step.Set<dmScnEffect, &dmScnEffect::StepRun>(this);
        }
    }
    if (!(flags & DM_SCN_PAUSED))
        advance();
}

void dmScnEffect::Flush() {
    // A flush during loading does nothing, because the queued texture request is still working on
    // the list. The owner has to wait for IsBuilt and flush then. A second flush during the
    // release is ignored in the same way.
    if (!(flags & DM_SCN_BUILT))
        return;
    if (texListMemory != nullptr) {
        // Recorded particles name the texture list until their lists are drawn.
        letGoSerial = dmScnLetGoSerial();
        releaseQueued_ = false;
        step.Set<dmScnEffect, &dmScnEffect::StepReleaseWait>(this);
        // Dropping only the built bit stops Draw at once, while the held bit keeps Update running
        // StepReleaseWait.
        flags &= ~DM_SCN_BUILT;
        return;
    }
    kyEffectKill(instance);
    instance = nullptr;
    step.Clear();
    flags &= ~(DM_SCN_HELD | DM_SCN_BUILT);
}

void dmScnEffect::ReleaseNow() {
    if (!(flags & DM_SCN_BUILT))
        return;
    if (texListMemory != nullptr) {
        KY_DRAW_REQ release{};
        release.param[0] = reinterpret_cast<uintptr_t>(texList);
        kyReqReleaseTextures(&release);
    }
    flags &= ~DM_SCN_BUILT;
    // No list draws any more: the wait for the draw thread is over.
    releaseQueued_ = true;
    // With the release marked as queued and the request at -1, both waits in StepReleaseWait pass,
    // so the call below frees everything before it returns.
    request = -1;
    StepReleaseWait();
}

// Two waits in a row: first for the recorded lists, then for the release request. With serial 40
// noted at the flush, the steps return until a list later than 40 has been drawn, then the release
// is queued once. The list's memory is freed only when that request is done, since the request
// still works on it.
void dmScnEffect::StepReleaseWait() {
    if (!releaseQueued_) {
        if (!dmScnLetGoIsDue(letGoSerial))
            return;
        request = kyTextureListRelease(texList);
        releaseQueued_ = true;
    }
    if (!requestDone(request))
        return;
    kyEffectKill(instance);
    instance = nullptr;
    kyHeapFree(texListMemory);
    texListMemory = nullptr;
    texList = dmScnNoTextures();
    request = -1;
    step.Clear();
    flags &= ~DM_SCN_HELD;
}

void dmScnEffect::Draw() {
    if (!(flags & DM_SCN_BUILT) || (flags & DM_SCN_HIDDEN) || kyIsDrawThread(0))
        return;
    // The particle system only records, so the deferred form records too
    // and plays its key from a callback at the draw priority.
    kyEffectDraw(instance, texList, drawValue);
    if (!(flags & DM_SCN_EFFECT_NOW))
        kyDrawPushCallbackData(effectLayerCallback, drawPriority, drawValue);
}

// ---- 2D trees ----

bool dmScnAnim2D::Build() {
    // The old tree goes before the new one is checked, so a Build that returns false leaves the
    // component without a tree.
    if (flags & DM_SCN_HELD)
        Flush();
    if (data == nullptr)
        return false;
    if (part < 0 || kyKyaGetPart(data, static_cast<uint32_t>(part)) == nullptr) {
        std::fprintf(stderr, "dmScnAnim2D: the animation has no part %d\n", part);
        return false;
    }
    // The 2D library gets its texture list through this global instead of an argument. It is set
    // here and again before each advance, because another tree may have left its own list there.
    kyAnim2DTexList = texList;
    tree = kyAnim2DCreatePart(data, part, startTime);
    if (tree == nullptr)
        return false;  // the pools are full; they said so
    offset[0] = offset[1] = offset[2] = 0.0f;
    scale[0] = scale[1] = 1.0f;
    color = DM_SCN_NO_COLOR;
    // This drops the paused, hidden and draw-tree bits as well, and the lines above reset offset,
    // scale and colour. Set such options after Build, as BuildChildren does with Pause.
    flags = DM_SCN_HELD;
    return true;
}

void dmScnAnim2D::Update() {
    if (!(flags & DM_SCN_HELD))
        return;
    const int depth = kyAnim2DComposeDepth();
    KY_ANIM2D_COMPOSE* top = kyAnim2DComposePush();
    // The push may fail to add a level. Comparing depths makes sure the pop at the end removes
    // only a level added here and not the parent's.
    const bool pushed = kyAnim2DComposeDepth() > depth;
    kyAnim2DTexList = texList;
    // The parent's scale is saved before this tree's own is multiplied in, because the offset is
    // measured in the parent's units. With a parent scale of 2, an own scale of 0.5 and an offset
    // of 10, x moves by 20, while the tree's positions are scaled by 1.
    const float parentScaleX = top->positionScaleX;
    const float parentScaleY = top->positionScaleY;
    if (scale[0] != 1.0f || scale[1] != 1.0f) {
        top->positionScaleX *= scale[0];
        top->positionScaleY *= scale[1];
        top->sizeScaleX *= scale[0];
        top->sizeScaleY *= scale[1];
    }
    if (offset[0] != 0.0f || offset[1] != 0.0f || offset[2] != 0.0f) {
        top->x += offset[0] * parentScaleX;
        top->y += offset[1] * parentScaleY;
        top->z += offset[2];
    }
    if (color != DM_SCN_NO_COLOR)
        kyAnim2DComposeMulColor(color);
    // A paused tree is still advanced, by 0, so that changes to its offset, scale or colour show
    // up. A hidden tree keeps running too, since only Draw looks at that bit.
    kyAnim2DAdvance(tree, (flags & DM_SCN_PAUSED) ? 0.0f : 1.0f);
    if (pushed)
        kyAnim2DComposePop();
}

void dmScnAnim2D::Draw() {
    if (!(flags & DM_SCN_HELD) || (flags & DM_SCN_HIDDEN))
        return;
    if (flags & DM_SCN_2D_DRAW_TREE)
        kyAnim2DDrawTree(tree);
    else
        kyAnim2DQueueTree(tree);
}

void dmScnAnim2D::Flush() {
    if (!(flags & DM_SCN_HELD))
        return;
    // A Draw earlier in the frame may have queued the tree, so it has to leave the queue before
    // its nodes are freed. Nothing waits for the draw thread here, and the component is flushed on
    // return.
    kyAnim2DUnqueueTree(tree);
    kyAnim2DFree(tree);
    tree = nullptr;
    flags &= ~DM_SCN_HELD;
}

bool dmScnAnim2D::GetPosition(float* x, float* y) const {
    if (!(flags & DM_SCN_HELD) || tree == nullptr || tree->part == nullptr)
        return false;
    *x = tree->part->x;
    *y = tree->part->y;
    return true;
}

bool dmScnAnim2D::IsEnd() const { return kyAnim2DIsEnd(tree) != 0; }

// ---- groups ----

void dmScnGroup::Flush() {
    if (!(flags & DM_SCN_HELD))
        return;
    for (int i = 0; i < count_; ++i)
        children_[i].Flush();
    step.Clear();
    flags = 0;
}

void dmScnGroup::Draw() {
    // The hidden bit is not tested for the group itself, because bits 1 to 3 of a group's flags
    // can have other meanings: 0x8 is DM_SCN_CURSOR_CLOSE in the cursor group. Hide the children
    // instead, with HideAll.
    if (!(flags & DM_SCN_HELD))
        return;
    for (int i = 0; i < count_; ++i)
        children_[i].Draw();
}

void dmScnGroup::SetParts(const void* data, ZUS_TEXLIST* texList, const int32_t* parts) {
    for (int i = 0; i < count_; ++i) {
        children_[i].data = data;
        children_[i].texList = texList;
        children_[i].part = parts[i];
    }
}

bool dmScnGroup::BuildChildren(int first, const void* data, ZUS_TEXLIST* texList,
                               const int32_t* parts, int count, bool paused) {
    bool all = true;
    // Parts that would run past the last child are ignored. In a group of 9, first 7 and count 4
    // build children 7 and 8 from parts[0] and parts[1]. A child that fails does not stop the
    // others. The group's own held bit is not set here, and Update, Draw and Flush skip the group
    // until it is.
    for (int i = 0; i < count && first + i < count_; ++i) {
        dmScnAnim2D& c = children_[first + i];
        c.data = data;
        c.texList = texList;
        c.part = parts[i];
        c.startTime = 0.0f;
        if (!c.Build()) {
            all = false;
            continue;
        }
        if (paused)
            c.Pause();
    }
    return all;
}

void dmScnGroup::HideAll() {
    for (int i = 0; i < count_; ++i)
        children_[i].Hide();
}

void dmScnGroup4::Update() {
    if (!(flags & DM_SCN_HELD))
        return;
    step.Run();
    // The order matters: the step may move child 0, and child 0 must be evaluated before its
    // position is read, or the others would trail a frame behind. Offsets set on children 1 to 3
    // from outside are overwritten here.
    child[0].Update();
    float x = 0.0f, y = 0.0f;
    if (!child[0].GetPosition(&x, &y))
        x = y = 0.0f;
    for (int i = 1; i < 4; ++i) {
        child[i].offset[0] = x;
        child[i].offset[1] = y;
        child[i].offset[2] = 0.0f;
        child[i].Update();
    }
}

void dmScnGroup9::Update() {
    if (!(flags & DM_SCN_HELD))
        return;
    const float before = fade;
    if (flags & DM_SCN_FADE_IN)
        fade = fade + 1.0f > 16.0f ? 16.0f : fade + 1.0f;
    else
        fade = fade - 1.0f < 0.0f ? 0.0f : fade - 1.0f;
    // At either end, 0 or 16, the counter stands still and the children's time is left alone. A
    // child that is not paused is advanced by 1 more in its own Update, so only paused children
    // stay exactly at the counter.
    if (fade != before) {
        for (dmScnAnim2D& c : child) {
            if (c.IsBuilt())
                kyAnim2DSetTime(c.tree, fade);  // marks the nodes changed
        }
    }
    for (dmScnAnim2D& c : child)
        c.Update();
}

void dmScnGroup9::ShowNow() {
    if (!(flags & DM_SCN_HELD))
        return;
    flags |= DM_SCN_FADE_IN;
    // Starting at 15 lets the next Update step to 16, see a change and pass the time on to the
    // children. Starting at 16 would be clamped to 16 again, and no child would be told.
    fade = 15.0f;
}

// ---- target sets ----

dmScnTargetSet::~dmScnTargetSet() { dmScnServiceStop(&service); }

void dmScnTargetSet::Build(int w, int h) {
    width = w;
    height = h;
    service.run = serviceBuild;
    service.owner = this;
    dmScnServiceStart(&service, 12);
}

void dmScnTargetSet::serviceBuild(void* owner) {
    auto* self = static_cast<dmScnTargetSet*>(owner);
    if (self->surface_.load(std::memory_order_acquire)) {
        dmScnServiceStop(&self->service);
        return;
    }
    // A callback is recorded on each run until the surface is seen, so several may be under way
    // before the draw thread reaches the first. The extra ones find the surface made and return;
    // after a failed creation they serve as retries.
    kyDrawPushCallbackData(drawCreate, 0, reinterpret_cast<uintptr_t>(self));
    self->lastSerial_ = kyDrawGetRecordSerial();
}

void dmScnTargetSet::drawCreate(KY_TCB* task) {
    auto* self = reinterpret_cast<dmScnTargetSet*>(dmScnCallbackData(task));
    if (self == nullptr || self->drawSurface_)
        return;                         // made by an earlier frame's callback
    kyRenderTargetDestroy(&self->set);  // what a failed try left
    const D3DFORMAT formats[1] = {D3DFMT_A8R8G8B8};
    kyRenderTargetCreate(&self->set, self->width, self->height, 1, formats, D3DFMT_D24S8, 0x4021);
    self->drawSurface_ = self->set.colorSurfaces[0] != nullptr;
    // The release store pairs with the acquire loads on the game thread: whoever reads 1 there
    // also sees the finished set. The plain drawSurface_ flag remains the draw thread's own.
    if (self->drawSurface_)
        self->surface_.store(1, std::memory_order_release);
}

void dmScnTargetSet::Flush() {
    if (!IsBuilt())
        return;
    service.run = serviceDestroy;
    service.owner = this;
    dmScnServiceStart(&service, 12);
}

void dmScnTargetSet::serviceDestroy(void* owner) {
    auto* self = static_cast<dmScnTargetSet*>(owner);
    if (!self->surface_.load(std::memory_order_acquire)) {
        dmScnServiceStop(&self->service);
        return;
    }
    kyDrawPushCallbackData(drawDestroy, 0, reinterpret_cast<uintptr_t>(self));
    self->lastSerial_ = kyDrawGetRecordSerial();
}

void dmScnTargetSet::drawDestroy(KY_TCB* task) {
    auto* self = reinterpret_cast<dmScnTargetSet*>(dmScnCallbackData(task));
    if (self == nullptr || !self->drawSurface_)
        return;
    kyRenderTargetDestroy(&self->set);
    self->drawSurface_ = false;
    self->surface_.store(0, std::memory_order_release);
}

void dmScnTargetSet::ReleaseNow() {
    dmScnServiceStop(&service);
    if (drawSurface_)
        kyRenderTargetDestroy(&set);
    drawSurface_ = false;
    surface_.store(0, std::memory_order_release);
    // Those lists will not be drawn any more, so forgetting the serial lets IsFlushed return true
    // without waiting for them.
    lastSerial_ = 0;
}

bool dmScnTargetSet::IsBuilt() {
    return service.task == nullptr && surface_.load(std::memory_order_acquire) != 0;
}

// Flushed once no list that holds one of its callbacks is left to draw.
bool dmScnTargetSet::IsFlushed() {
    // The surface may be gone while later lists still carry callbacks that point to this object.
    // Waiting for the last serial keeps the owner from destroying it under them.
    return service.task == nullptr && surface_.load(std::memory_order_acquire) == 0 &&
           (lastSerial_ == 0 || kyDrawIsPastSerial(lastSerial_));
}

// ---- shader pairs ----

namespace {

bool isBlob(const void* code, size_t size) {
    if (code == nullptr || size < 8)
        return false;
    // The measuring call is not given the buffer's length, so its result is compared afterwards. A
    // blob that measures 400 bytes passes in a buffer of 512 and is refused in one of 256.
    const size_t blob = d3d9ShaderBlobSize(code);
    return blob != 0 && blob <= size;
}

}  // namespace

dmScnShaderPair::~dmScnShaderPair() { dmScnServiceStop(&service); }

bool dmScnShaderPair::Build(const void* vs, size_t vsSize, const void* ps, size_t psSize) {
    if (!IsFlushed())
        return false;
    if (!isBlob(vs, vsSize) || !isBlob(ps, psSize)) {
        std::fprintf(stderr,
                     "dmScnShaderPair: the shader code is missing or not whole; "
                     "no shaders made\n");
        return false;
    }
    vertexCode = vs;
    pixelCode = ps;
    // The request receives the addresses of the two shader members, so this object must stay where
    // it is until the request is done.
    request = kyShaderReqCreate(vs, ps, &vertexShader, &pixelShader, 0, 0, 0, 0);
    service.run = serviceBuild;
    service.owner = this;
    dmScnServiceStart(&service, 2);
    flags = DM_SCN_HELD;
    return true;
}

void dmScnShaderPair::serviceBuild(void* owner) {
    auto* self = static_cast<dmScnShaderPair*>(owner);
    if (!requestDone(self->request))
        return;
    self->flags |= DM_SCN_BUILT;
    dmScnServiceStop(&self->service);
}

// Recorded frames hold the shaders (the world map's glow copies them): they
// are released once those frames are drawn.
void dmScnShaderPair::Flush() {
    if (!(flags & DM_SCN_BUILT))
        return;
    letGoSerial = dmScnLetGoSerial();
    releaseQueued_ = false;
    request = -1;
    flags &= ~DM_SCN_BUILT;
    service.run = serviceRelease;
    service.owner = this;
    // Unlike an effect, the pair waits in its own service task, so the owner only has to poll
    // IsFlushed and needs no Update call.
    dmScnServiceStart(&service, 2);
}

void dmScnShaderPair::serviceRelease(void* owner) {
    auto* self = static_cast<dmScnShaderPair*>(owner);
    if (!self->releaseQueued_) {
        if (!dmScnLetGoIsDue(self->letGoSerial))
            return;
        self->request = kyShaderReqRelease(self->vertexShader, self->pixelShader);
        self->releaseQueued_ = true;
    }
    if (!requestDone(self->request))
        return;
    self->vertexShader = nullptr;
    self->pixelShader = nullptr;
    self->request = -1;
    self->flags &= ~DM_SCN_HELD;
    dmScnServiceStop(&self->service);
}

void dmScnShaderPair::ReleaseNow() {
    if (!(flags & DM_SCN_HELD) || releaseQueued_)
        return;
    dmScnServiceStop(&service);
    KY_DRAW_REQ release{};
    release.param[0] = reinterpret_cast<uintptr_t>(vertexShader);
    release.param[1] = reinterpret_cast<uintptr_t>(pixelShader);
    kyReqReleaseShader(&release);
    vertexShader = nullptr;
    pixelShader = nullptr;
    request = -1;
    flags &= ~(DM_SCN_HELD | DM_SCN_BUILT);
}

// ---- the render pass ----

bool dmScnRenderPass::Build(const void* vs, size_t vsSize, const void* ps, size_t psSize) {
    if (!shaders.Build(vs, vsSize, ps, psSize))
        return false;
    scene.Build(1280, 720);
    filtered.Build(1280, 720);
    return true;
}

void dmScnRenderPass::Flush() {
    // Each part ignores a flush while it is still being built. Flush the pass only once IsBuilt is
    // true for the whole, otherwise a part that finishes later stays held and IsFlushed does not
    // become true.
    shaders.Flush();
    scene.Flush();
    filtered.Flush();
}

void dmScnRenderPass::ReleaseNow() {
    shaders.ReleaseNow();
    scene.ReleaseNow();
    filtered.ReleaseNow();
}

bool dmScnRenderPass::IsBuilt() {
    return shaders.IsBuilt() && scene.IsBuilt() && filtered.IsBuilt();
}

bool dmScnRenderPass::IsFlushed() {
    return shaders.IsFlushed() && scene.IsFlushed() && filtered.IsFlushed();
}

// ---- quads ----

void dmScnQuad::Build() {
    Flush();
    // The hidden bit is saved before the record is cleared and put back at the end, so a quad
    // hidden by its owner stays hidden through a rebuild.
    const uint32_t keep = quad.flags;
    std::memset(&quad, 0, sizeof quad);
    drawPriority = 0;
    KY_DRAW_PRIM& prim = quad.record.prim;
    kyDrawSetBlendPreset(0, &prim);
    prim.vertexType = 2;  // position and colour
    prim.kind = 1;        // a strip
    prim.vertexCount = 4;
    prim.texIndex = -1;
    prim.depthWriteOff = 1;
    zuMakeUnitMatrix(&quad.world);
    // The unit square, y pointing down.
    zuMakeOrthoMatrix(&quad.record.projection, 0.0f, 1.0f, 1.0f, 0.0f, -1.0f, 1.0f);
    quad.flags = (keep & DM_SCN_QUAD_HIDDEN) | DM_SCN_QUAD_BUILT;
}

void dmScnQuad::SetAlpha(int alpha) {
    KY_DRAW_PRIM& prim = quad.record.prim;
    prim.blend = alpha != 255 ? 1 : 0;
    if (!IsBuilt())
        return;
    // The alpha sits in the lowest byte: 0x336699FF with alpha 128 becomes 0x33669980. SetCorner
    // replaces the whole colour, so call SetAlpha after the corners are set.
    for (DM_SCN_QUAD_VERTEX& v : quad.vertices)
        v.color = (v.color & 0xFFFFFF00u) | (static_cast<uint32_t>(alpha) & 0xFF);
    kyDrawSetBlendPreset(0, &prim);
}

void dmScnQuad::SetCorner(int i, float x, float y, uint32_t color) {
    if (i < 0 || i > 3)
        return;
    // The corners form a triangle strip, with triangles 0-1-2 and 1-2-3, so they go in zigzag
    // order, for example top left, top right, bottom left, bottom right. Going round the edge
    // would fold the quad.
    quad.vertices[i] = DM_SCN_QUAD_VERTEX{x, y, 0.0f, color};
}

void dmScnQuad::CopyTo(DM_SCN_QUAD_DRAW* out) const {
    std::memcpy(out, &quad, sizeof quad);
    // The component's own record has no vertex or matrix pointer after Build; they are set only in
    // a copy. A finished copy must not be copied on byte by byte, as its pointers would still lead
    // to the old place.
    out->record.prim.vertices = out->vertices;
    out->record.prim.matrix = &out->world;
}

void dmScnQuad::DrawCopy(const DM_SCN_QUAD_DRAW& copy) {
    // The flags tested are those of the copy, so a Hide or Flush after recording does not affect a
    // frame already in a list.
    if (!(copy.flags & DM_SCN_QUAD_BUILT) || (copy.flags & DM_SCN_QUAD_HIDDEN))
        return;
    gsDrawPrimitiveRecord(&copy.record);
}

void dmScnQuad::Draw() {
    if (!IsBuilt() || (quad.flags & DM_SCN_QUAD_HIDDEN))
        return;
    if (kyIsDrawThread(0)) {
        // On the draw thread a copy on the stack is enough, because it is drawn before this
        // function returns. A recorded draw outlives the call, so its copy goes into the list's
        // payload; when that is full, the quad is left out of this frame.
        DM_SCN_QUAD_DRAW copy;
        CopyTo(&copy);
        DrawCopy(copy);
        return;
    }
    if (void* copy = dmScnPushCallbackCopy(quadCallback, drawPriority, sizeof(DM_SCN_QUAD_DRAW)))
        CopyTo(static_cast<DM_SCN_QUAD_DRAW*>(copy));
}
