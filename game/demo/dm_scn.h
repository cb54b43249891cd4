// Scene components: the small objects the world map is built from. Each owns
// one kind of draw-thread resource (a model with its motions, a particle
// effect, a 2D animation tree, a render-target set, a shader pair, a screen
// quad) and goes through one cycle: load, wait until the draw thread has
// built it, run and draw every frame, flush (queue the release), wait until
// the release has run. Owners only call the operations and poll IsBuilt and
// IsFlushed; they flush and wait before they destroy a component (a
// component's destructor does not flush).
//
// Everything runs on the game thread except the draw-thread branches of the
// Draw operations and the callbacks they record. What those read of a
// component that the game thread changes from frame to frame (frames, flags,
// matrices, quad colours) is copied into the command list's payload when the
// draw is recorded, so the two threads never share a word that one of them
// writes: a model's draw copy (DM_SCN_MODEL_DRAW), a quad's (DM_SCN_QUAD_DRAW).
// A model's motion instance belongs to the draw thread once it is built,
// unless the model records its draws from the game thread (flag bit 5).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "game/demo/dm_task_holder.h"
#include "library/morwell/source/library/ky_primrec.h"
#include "library/morwell/source/library/ky_rtarget.h"
#include "library/zu/zu_matrix.h"

struct KY_ANIM2D_NODE;
struct KY_EFFECT;
struct KY_MOTION_INST;
struct KY_TCB;
struct ZUS_DRAW_CONTEXT;
struct ZUS_NODE_TRANSFORM;
struct ZUS_OBJECT;
struct ZUS_TEXLIST;
struct IDirect3DVertexShader9;
struct IDirect3DPixelShader9;

// ---- flags ----

// Every component class.
constexpr uint32_t DM_SCN_HELD = 0x1;    // resources held (or being released)
constexpr uint32_t DM_SCN_BUILT = 0x2;   // built: may run and draw
constexpr uint32_t DM_SCN_PAUSED = 0x4;  // the run step does not advance
constexpr uint32_t DM_SCN_HIDDEN = 0x8;  // Draw does nothing
// Models.
constexpr uint32_t DM_SCN_MODEL_HOLD_END = 0x10;  // hold the last frame instead of looping
constexpr uint32_t DM_SCN_MODEL_RECORD = 0x20;    // evaluate and record on the game thread
// Effects.
constexpr uint32_t DM_SCN_EFFECT_NOW = 0x10;   // drawn by the effect system's call at once
constexpr uint32_t DM_SCN_EFFECT_STOP = 0x20;  // stop request
// 2D trees: bit 0 is built, bit 3 hidden.
constexpr uint32_t DM_SCN_2D_DRAW_TREE = 0x10;  // drawn as its own batch, not queued
// The cursor group (4 children): bit 0 held.
constexpr uint32_t DM_SCN_CURSOR_OPEN = 0x2;
constexpr uint32_t DM_SCN_CURSOR_BURST = 0x4;
constexpr uint32_t DM_SCN_CURSOR_CLOSE = 0x8;
// The fading group (9 children): bit 0 held.
constexpr uint32_t DM_SCN_FADE_IN = 0x2;  // the counter rises (else it falls)
// Quads.
constexpr uint32_t DM_SCN_QUAD_BUILT = 0x1;
constexpr uint32_t DM_SCN_QUAD_HIDDEN = 0x2;

// ---- letting go ----
//
// A list the draw thread has still to draw may point at what a component
// lets go of (a model's draw work and texture list, an effect's texture
// list, a shader pair's shaders): a flush notes the list being recorded, and
// the release is queued only once the draw thread has drawn a later list (it
// never goes back to an older one after that).

// The serial of the list being recorded now.
uint32_t dmScnLetGoSerial();
// True once no list of that serial or older is left to draw (or no lists exist).
bool dmScnLetGoIsDue(uint32_t serial);

// ---- the step routine ----

// A member function together with the object it is called on.
class dmScnStep {
public:
    template <class Owner, void (Owner::*Fn)()>
    void Set(Owner* owner) {
        object_ = owner;
        call_ = &thunk<Owner, Fn>;
    }
    void Clear() {
        object_ = nullptr;
        call_ = nullptr;
    }
    bool IsSet() const { return call_ != nullptr; }
    template <class Owner, void (Owner::*Fn)()>
    bool Is(const Owner* owner) const {
        return call_ == &thunk<Owner, Fn> && object_ == owner;
    }
    void Run() const {
        if (call_ != nullptr)
            call_(object_);
    }

private:
    template <class Owner, void (Owner::*Fn)()>
    static void thunk(void* owner) {
        (static_cast<Owner*>(owner)->*Fn)();
    }
    void* object_ = nullptr;
    void (*call_)(void* owner) = nullptr;
};

// ---- interfaces ----

class dmIFlush : public virtual dmObject {
public:
    // When built: queues the release of every held resource.
    virtual void Flush() = 0;
};

class dmIIsBuilt : public virtual dmObject {
public:
    virtual bool IsBuilt() = 0;
};

class dmIIsFlushed : public virtual dmObject {
public:
    // True once nothing is held (also before the first load).
    virtual bool IsFlushed() = 0;
};

class dmIUpdate : public virtual dmObject {
public:
    virtual void Update() = 0;
};

class dmIDraw : public virtual dmObject {
public:
    virtual void Draw() = 0;
};

// Models, effects, 2D trees, groups and the world map.
class dmScnComponent : public dmIFlush,
                       public dmIIsBuilt,
                       public dmIIsFlushed,
                       public dmIUpdate,
                       public dmIDraw {
public:
    bool IsBuilt() override { return (flags & DM_SCN_BUILT) != 0; }
    bool IsFlushed() override { return (flags & DM_SCN_HELD) == 0; }
    // Unless flushed, the current step.
    void Update() override;

    void Show() { flags &= ~DM_SCN_HIDDEN; }
    void Hide() { flags |= DM_SCN_HIDDEN; }
    void Run() { flags &= ~DM_SCN_PAUSED; }
    void Pause() { flags |= DM_SCN_PAUSED; }

    dmScnStep step;
    uint32_t flags = 0;
};

// Target sets, shader pairs and render passes.
class dmScnResource : public dmIFlush, public dmIIsBuilt, public dmIIsFlushed {};

// Quads.
class dmScnDrawable : public dmIFlush, public dmIIsBuilt, public dmIDraw {};

// ---- models ----

// What a model's draw on the draw thread reads, copied on the game thread.
struct DM_SCN_MODEL_DRAW {
    uint32_t flags;
    float frame;
    float materialFrame;
    ZUS_OBJECT* object;
    const ZUS_TEXLIST* texList;
    KY_MOTION_INST* inst;
    uint32_t flagsA;
    uint32_t flagsB;
    uint8_t hasMotion;
    uint8_t hasMaterial;
    alignas(16) ZUS_MATRIX world;
};

// One motion's play state: frame, span and speed.
struct DM_SCN_PLAY {
    float frame;
    float start;
    float end;
    float loop;  // loop offset
    float speed;
    uint8_t holdOnly;  // no span to loop over: it holds at its end frame
};

class dmScnModel : public dmScnComponent {
public:
    ~dmScnModel() override;

    // Needs a model file; otherwise false and nothing changes. The texture
    // list (when the file has one) is loaded by name from the texture source
    // archive; the motions (or null) are chunk files. A file the model
    // reader refuses leaves the component flushed (false).
    bool Load(void* file, size_t fileSize, void* texSource, void* motion, size_t motionSize,
              void* material, size_t materialSize, uint32_t flagsA, uint32_t flagsB);
    // At shutdown, the caller holding the device: a built model's buffers
    // and textures go at once (no request runs any more) and it is flushed.
    void ReleaseNow();
    // Both frames, when built with a motion instance.
    void SetFrame(float frame);
    void SetMaterialFrame(float frame);
    void Flush() override;
    void Draw() override;
    // The material set-up of one mesh; the base passes it on to the model
    // registered before this one on the same model object, and the last one
    // to the library's own set-up. True to draw the mesh.
    virtual bool OnMaterial(ZUS_DRAW_CONTEXT* context);

    // The draw copy of the model as it stands (game thread), and the draw of
    // a copy (draw thread, at once, under the copy's world matrix).
    void GetDrawState(DM_SCN_MODEL_DRAW* out) const;
    static void DrawState(const DM_SCN_MODEL_DRAW& state);

    bool HasMotion() const { return hasMotion_; }
    bool HasMaterialMotion() const { return hasMaterial_; }
    // Built, with a motion instance, and a motion before its end frame.
    bool IsPlaying() const;
    // The first node's pose of the node motion at the current frame (the
    // rest pose without a motion); false while not built.
    bool GetRootPose(ZUS_NODE_TRANSFORM* out) const;

    // The steps.
    void StepWaitBuild();
    void StepRun();
    void StepReleaseWait();

    // Load parameters.
    void* file = nullptr;
    size_t fileSize = 0;
    void* texSource = nullptr;
    void* motion = nullptr;
    size_t motionSize = 0;
    void* material = nullptr;
    size_t materialSize = 0;
    uint32_t flagsA = 0;
    uint32_t flagsB = 0;
    // Built by the draw thread.
    ZUS_OBJECT* source = nullptr;  // the file's object
    ZUS_OBJECT* object = nullptr;  // its draw work
    ZUS_TEXLIST* texList = nullptr;
    void* texListMemory = nullptr;  // null when the file has no texture list
    int32_t request = -1;
    KY_MOTION_INST* inst = nullptr;
    DM_SCN_PLAY play = {};
    DM_SCN_PLAY materialPlay = {};
    uint32_t drawMode = 0;      // layer key of recorded draws
    uint16_t drawPriority = 0;  // of the deferred draw callback
    alignas(16) ZUS_MATRIX world = {};
    dmScnModel* previousOwner = nullptr;  // on the same model object (the hook chain)
    uint32_t letGoSerial = 0;             // the list being recorded at the flush

private:
    bool hasMotion_ = false;
    bool hasMaterial_ = false;
    bool releaseQueued_ = false;
};

// The material hook every model draw passes: the model registered last on
// the drawn object first (see dmScnModel::OnMaterial).
int dmScnMaterialHook(ZUS_DRAW_CONTEXT* context);

// ---- effects ----

class dmScnEffect : public dmScnComponent {
public:
    // Needs effect data. With a texture source (a KYB of textures) its
    // description (the given member, else the source's member 0, a TXB
    // bundle) is loaded; without one the effect runs at once. Effect data the
    // particle system refuses leaves the component flushed (false).
    bool Load(void* data, void* texSource, void* texDescription, uint32_t mask, int32_t priority);
    void SetPosition(float x, float y, float z);
    // The instance's scale value (unless flushed).
    void SetScale(float scale);
    void Flush() override;
    // At shutdown, the caller holding the device: the texture list goes at
    // once and the effect is flushed.
    void ReleaseNow();
    void Draw() override;

    // The instance stopped and every particle is gone.
    bool HasFinished() const { return instance == nullptr && (flags & DM_SCN_BUILT) != 0; }

    void StepWaitBuild();
    void StepRun();
    void StepStopped();
    void StepReleaseWait();

    void* data = nullptr;
    void* texSource = nullptr;
    void* texDescription = nullptr;
    uint32_t mask = 0;
    int32_t priority = 0;
    // Null once the instance has ended (the particle system frees it at its
    // next collection); its placement is kept below for the new instance.
    KY_EFFECT* instance = nullptr;
    ZUS_TEXLIST* texList = nullptr;
    void* texListMemory = nullptr;
    int32_t request = -1;
    uint32_t drawValue = 0;  // the draw key
    uint16_t drawPriority = 0;
    uint32_t letGoSerial = 0;  // the list being recorded at the flush

private:
    void keepPlacement();
    bool releaseQueued_ = false;
    void advance();
    ZUS_VECTOR4 position_ = {0.0f, 0.0f, 0.0f, 1.0f};
    ZUS_QUATERNION rotation_ = {};
    float scale_ = 1.0f;
    uintptr_t userWord1_ = 0;
    uintptr_t userWord2_ = 0;
};

// ---- 2D trees and groups ----

constexpr uint32_t DM_SCN_NO_COLOR = 0xFFFFFFFF;

class dmScnAnim2D : public dmScnComponent {
public:
    bool IsBuilt() override { return (flags & DM_SCN_HELD) != 0; }
    // Instantiates `part` of the animation at the start time (the old tree
    // goes first); false without data or when the pools are exhausted.
    bool Build();
    void Update() override;
    void Draw() override;
    void Flush() override;
    // The evaluated position of the tree's first part; false when none.
    bool GetPosition(float* x, float* y) const;
    // 1 when the shown animation has reached its end time.
    bool IsEnd() const;

    const void* data = nullptr;
    ZUS_TEXLIST* texList = nullptr;
    int32_t part = 0;
    float startTime = 0.0f;
    KY_ANIM2D_NODE* tree = nullptr;
    float offset[3] = {0.0f, 0.0f, 0.0f};
    float scale[2] = {1.0f, 1.0f};
    uint32_t color = DM_SCN_NO_COLOR;
};

// A component owning a fixed array of 2D children.
class dmScnGroup : public dmScnComponent {
public:
    dmScnGroup(dmScnAnim2D* children, int count) : children_(children), count_(count) {}
    bool IsBuilt() override { return (flags & DM_SCN_HELD) != 0; }
    // Every child flushed, the step cleared, nothing held.
    void Flush() override;
    void Draw() override;
    // The children's data, texture list and parts; none is instantiated.
    void SetParts(const void* data, ZUS_TEXLIST* texList, const int32_t* parts);
    // Children i from `first` on get the parts and are instantiated (shown,
    // paused when asked); false when a child could not be made.
    bool BuildChildren(int first, const void* data, ZUS_TEXLIST* texList, const int32_t* parts,
                       int count, bool paused);
    void HideAll();
    dmScnAnim2D& Child(int i) { return children_[i]; }
    int Count() const { return count_; }

private:
    dmScnAnim2D* children_;
    int count_;
};

// Four children: the step routine (when set), then child 0, then children
// 1-3 at child 0's evaluated position, so they follow it.
class dmScnGroup4 : public dmScnGroup {
public:
    dmScnGroup4() : dmScnGroup(child, 4) {}
    void Update() override;
    dmScnAnim2D child[4];
    float target[2] = {0.0f, 0.0f};  // the cursor's position
};

// Nine children faded together: a counter 0-16 that rises while bit 1 is set
// and falls otherwise, given to every child as its time.
class dmScnGroup9 : public dmScnGroup {
public:
    dmScnGroup9() : dmScnGroup(child, 9) {}
    void Update() override;
    // When built: fading in, from 15.
    void ShowNow();
    dmScnAnim2D child[9];
    float fade = 0.0f;
};

// ---- service tasks ----

// A small task in the main list that runs an owner's routine every frame
// until the routine ends it; its destructor clears `task`.
struct DM_SCN_SERVICE {
    KY_TCB* task;
    void (*run)(void* owner);
    void* owner;
};
void dmScnServiceStart(DM_SCN_SERVICE* service, uint32_t attributes);
void dmScnServiceStop(DM_SCN_SERVICE* service);

// ---- target sets, shader pairs, render passes ----

class dmScnTargetSet : public dmScnResource {
public:
    ~dmScnTargetSet() override;
    // Creates the set on the draw thread (1280 x 720 in use).
    void Build(int width, int height);
    void Flush() override;
    // At exit, with the device taken from a draw thread that draws no more:
    // the set goes at once.
    void ReleaseNow();
    bool IsBuilt() override;
    bool IsFlushed() override;

    // Draw thread: the set, or null while it has no surface.
    KY_RENDER_TARGET* DrawSet() { return drawSurface_ ? &set : nullptr; }

    KY_RENDER_TARGET set = {};  // the draw thread's
    int32_t width = 0;
    int32_t height = 0;
    DM_SCN_SERVICE service = {};

private:
    static void serviceBuild(void* owner);
    static void serviceDestroy(void* owner);
    static void drawCreate(KY_TCB* task);
    static void drawDestroy(KY_TCB* task);
    bool drawSurface_ = false;     // the draw thread's view
    std::atomic<int> surface_{0};  // published to the game thread
    uint32_t lastSerial_ = 0;      // list of the last recorded callback
};

class dmScnShaderPair : public dmScnResource {
public:
    ~dmScnShaderPair() override;
    // Only when flushed, and only for two well-formed shader blobs within
    // their sizes (else false, one line): queues the creation.
    bool Build(const void* vertexCode, size_t vertexSize, const void* pixelCode, size_t pixelSize);
    void Flush() override;
    // At exit, with the device taken: the shaders go at once (a release
    // already queued is left to its request).
    void ReleaseNow();
    bool IsBuilt() override { return (flags & DM_SCN_BUILT) != 0; }
    bool IsFlushed() override { return (flags & DM_SCN_HELD) == 0; }

    const void* vertexCode = nullptr;
    const void* pixelCode = nullptr;
    IDirect3DVertexShader9* vertexShader = nullptr;  // filled by the draw thread
    IDirect3DPixelShader9* pixelShader = nullptr;
    int32_t request = -1;
    DM_SCN_SERVICE service = {};
    uint32_t flags = 0;
    uint32_t letGoSerial = 0;  // the list being recorded at the flush

private:
    static void serviceBuild(void* owner);
    static void serviceRelease(void* owner);
    bool releaseQueued_ = false;
};

// One 52-byte vertex of the glow's screen quads: a transformed position, the
// diffuse colour and four texture coordinate pairs.
struct DM_SCN_GLOW_VERTEX {
    float x, y, z, rhw;
    uint32_t diffuse;
    float uv[4][2];
};
static_assert(sizeof(DM_SCN_GLOW_VERTEX) == 52, "the glow quads draw with a 52-byte stride");

class dmScnRenderPass : public dmScnResource {
public:
    // The pair from the shader code and both 1280 x 720 sets; false (and
    // nothing started) when the shader code is refused.
    bool Build(const void* vertexCode, size_t vertexSize, const void* pixelCode, size_t pixelSize);
    void Flush() override;
    // At exit, with the device taken: the shaders and both sets go at once.
    void ReleaseNow();
    bool IsBuilt() override;
    bool IsFlushed() override;

    dmScnShaderPair shaders;
    dmScnTargetSet scene;     // A: the scene
    dmScnTargetSet filtered;  // B: the half-filtered image
    float strength = 0.0f;    // written by the owner every frame
    float latched = 0.0f;     // the draw thread's copy at the start of its frame
};

// ---- quads ----

struct DM_SCN_QUAD_VERTEX {
    float x, y, z;
    uint32_t color;  // 0xRRGGBBAA
};

// The record a quad draws, copied whole into the list's payload.
struct DM_SCN_QUAD_DRAW {
    GS_PRIM_RECORD record;
    DM_SCN_QUAD_VERTEX vertices[4];
    alignas(16) ZUS_MATRIX world;
    uint32_t flags;
};

class dmScnQuad : public dmScnDrawable {
public:
    // Flushes, clears the vertices, resets the record (alpha blend), world
    // identity, projection the unit square with y down; built.
    void Build();
    bool IsBuilt() override { return (quad.flags & DM_SCN_QUAD_BUILT) != 0; }
    void Flush() override { quad.flags &= ~DM_SCN_QUAD_BUILT; }
    void Draw() override;
    // Blending on unless 255; the alpha byte of every vertex's colour.
    void SetAlpha(int alpha);
    // The four corners at (x, y) and the colour (0xRRGGBBAA).
    void SetCorner(int i, float x, float y, uint32_t color);
    void Show() { quad.flags &= ~DM_SCN_QUAD_HIDDEN; }
    void Hide() { quad.flags |= DM_SCN_QUAD_HIDDEN; }

    // A copy whose record points into itself.
    void CopyTo(DM_SCN_QUAD_DRAW* out) const;
    // Draw thread: a built, shown copy at once.
    static void DrawCopy(const DM_SCN_QUAD_DRAW& copy);

    DM_SCN_QUAD_DRAW quad = {};
    uint16_t drawPriority = 0;
};

// An empty texture list: what a component without textures draws with, so
// that no list another draw left current is read for it.
ZUS_TEXLIST* dmScnNoTextures();

// Game thread: records a draw callback at the priority whose data word is a
// block of `size` bytes of the list's payload, and returns the block for the
// caller to fill before the list is handed over (null, nothing recorded,
// when the payload is full).
void* dmScnPushCallbackCopy(void (*proc)(KY_TCB* task), uint16_t priority, size_t size);

// The data word of a draw callback's work (its first word).
uintptr_t dmScnCallbackData(KY_TCB* task);
