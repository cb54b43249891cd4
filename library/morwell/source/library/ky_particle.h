// The particle system: effect instances made from resolved KYE data, their
// elements and particles in fixed pools, the per-frame update, stopping,
// killing and collection, group operations, placement and rotation, the
// draw dispatch and the tables of kind handlers. Everything runs on the game
// thread; drawing only records commands.
#pragma once

#include <cstdint>

#include "library/morwell/source/library/ky_effect.h"
#include "library/zu/zu_matrix.h"

struct ZUS_TEXLIST;
struct KY_EFFECT;
struct KY_EFFECT_ELEMENT;

// A link of a circular list whose head is one sentinel node.
struct KY_EFFECT_LIST_NODE {
    KY_EFFECT_LIST_NODE* next;
    KY_EFFECT_LIST_NODE* previous;
};

// Pool sizes.
constexpr int KY_EFFECT_MAX_INSTANCES = 128;
constexpr int KY_EFFECT_MAX_LINKS = 1024;
constexpr int KY_EFFECT_MAX_ELEMENTS = 1024;
constexpr int KY_EFFECT_MAX_PARTICLES = 2560;
// Rows of each handler table.
constexpr int KY_EFFECT_KIND_ROWS = 16;

// Particle record flags.
enum : uint32_t {
    KY_PARTICLE_FRAMES_ENDED = 0x2,
    KY_PARTICLE_REVERSED = 0x4,
    KY_PARTICLE_MIRRORED_U = 0x8,
    KY_PARTICLE_MIRRORED_V = 0x10,
};

// Element flags.
enum : uint32_t {
    KY_ELEMENT_FOLLOWS = 0x2000,   // placement and rotation of the instance reach it
    KY_ELEMENT_STOPPING = 0x4000,  // finishes as soon as it holds no particle
    KY_ELEMENT_FINISHED = 0x8000,  // freed at the end of the update pass
};

// What follows the common head of a particle record, by kind.
struct KY_PARTICLE_BILLBOARD {  // kind 0
    float rect[4];              // uA, vA, uB, vB
    float halfWidth;
    float halfHeight;
    float randomScale;
    float spare;  // written 0, not read
    uint8_t color[4];
    float frameTimer;
    int32_t frameIndex;
};
struct KY_PARTICLE_ROTATING {  // kind 1
    float rect[4];
    float halfWidth;
    float halfHeight;
    float randomScale;
    float spare;
    uint8_t color[4];
    float angle;         // radians
    float angularSpeed;  // radians per second
    float frameTimer;
    int32_t frameIndex;
};
struct KY_PARTICLE_STREAK {  // kind 2
    float rect[4];
    uint8_t color[4];  // at the position
    uint8_t headColor[4];
    float halfWidth;  // at the position
    float headHalfWidth;
    float length;
    float frameTimer;
    int32_t frameIndex;
};
struct KY_PARTICLE_QUAD {  // kind 3
    ZUS_QUATERNION orientation;
    ZUS_VECTOR spinAxis;
    float spinSpeed;
    float rect[4];
    float halfWidth;
    float halfHeight;
    float randomScale;
    float spare;
    uint8_t color[4];
    float frameTimer;
    int32_t frameIndex;
};
struct KY_PARTICLE_MODEL {  // kind 4
    ZUS_QUATERNION orientation;
    ZUS_VECTOR spinAxis;
    float spinSpeed;
    float scale[4];  // x, y, z and the node's fourth word
    uint8_t color[4];
    float uOffset;
    float vOffset;
};
// An emitter's own motion keeps its orientation and four kind values.
struct KY_EMITTER_STATE {
    ZUS_QUATERNION orientation;
    float k[4];
};

// A particle, or the state of an emitter.
struct KY_EFFECT_PARTICLE {
    KY_EFFECT_LIST_NODE link;
    float age;  // frames; negative while waiting
    uint32_t flags;
    ZUS_VECTOR4 position;
    ZUS_VECTOR4 velocity;  // per second
    union {
        KY_PARTICLE_BILLBOARD billboard;
        KY_PARTICLE_ROTATING rotating;
        KY_PARTICLE_STREAK streak;
        KY_PARTICLE_QUAD quad;
        KY_PARTICLE_MODEL model;
        KY_EMITTER_STATE emitter;
    };
};

inline KY_EFFECT_PARTICLE* kyEffectParticleOf(KY_EFFECT_LIST_NODE* link) {
    return reinterpret_cast<KY_EFFECT_PARTICLE*>(link);
}

// One node in play: an emitter, or the container of a node's particles or
// sub-emitters.
struct KY_EFFECT_ELEMENT {
    KY_EFFECT_LIST_NODE sibling;  // in the child list of listOwner
    uint32_t flags;
    float accumulator;   // kept by the parent emitter for this child
    uint32_t emitCount;  // every birth slot, refused ones included
    KY_EFFECT* instance;
    const KY_EFFECT_NODE* node;
    KY_EFFECT_ELEMENT* parent;      // the container a sub-emitter was emitted into
    KY_EFFECT_ELEMENT* deathSpawn;  // container for the node's first particle child
    KY_EFFECT_PARTICLE* emitter;    // an emitter's own state (null for containers)
    KY_EFFECT_LIST_NODE children;   // an emitter's containers; a container's sub-emitters
    int32_t childCount;
    KY_EFFECT_LIST_NODE waiting;  // particles whose age is still negative
    KY_EFFECT_LIST_NODE active;
    int16_t waitingCount;
    int16_t activeCount;
    const ZUS_TEXLIST* texList;    // given at the last draw
    KY_EFFECT_ELEMENT* listOwner;  // whose child list holds this element, or null
};

inline KY_EFFECT_ELEMENT* kyEffectElementOf(KY_EFFECT_LIST_NODE* link) {
    return reinterpret_cast<KY_EFFECT_ELEMENT*>(link);
}

struct KY_EFFECT_LINK {
    KY_EFFECT_LINK* next;
    KY_EFFECT_LINK* previous;
    KY_EFFECT_ELEMENT* element;
};

// An effect instance.
struct KY_EFFECT {
    KY_EFFECT* next;
    KY_EFFECT* previous;
    uint32_t mask;     // category bits (high 16) and group bits (low 16)
    int32_t priority;  // ascending; a newer instance after older ones of its priority
    ZUS_VECTOR4 position;
    ZUS_QUATERNION rotation;
    uint8_t block[32];    // the data's header block, not interpreted
    int32_t alpha;        // 256 = unchanged; the application writes it
    float scale;          // the application writes it
    uintptr_t userWord1;  // the model (ZUS_OBJECT) that particle kind 4 draws
    uintptr_t userWord2;  // the layer key of kind-4 model draws
    KY_EFFECT_LINK* firstLink;
    KY_EFFECT_LINK* lastLink;
    int32_t elementCount;  // -1: dead, freed by the next collection
    uint32_t drawKey;      // of the last draw
    int32_t isNew;         // 1 until the first update
};

// Handed to every init procedure. An init places the record at base +
// offset + the node's offset (w from base) and gives it base direction x
// the node's speed factor + extra velocity (w from the direction).
struct KY_EFFECT_BIRTH {
    KY_EFFECT* instance;
    KY_EFFECT_ELEMENT* element;
    const KY_EFFECT_NODE* node;
    KY_EFFECT_PARTICLE* record;
    const ZUS_VECTOR4* offset;
    const ZUS_VECTOR4* extraVelocity;
    const ZUS_VECTOR4* basePosition;
    const ZUS_VECTOR4* baseDirection;
};

typedef void (*KY_EFFECT_INIT_PROC)(KY_EFFECT_BIRTH* birth);
typedef int (*KY_EMITTER_UPDATE_PROC)(KY_EFFECT_ELEMENT* element);  // 1: ended
typedef void (*KY_PARTICLE_UPDATE_PROC)(KY_EFFECT_ELEMENT* element);
typedef void (*KY_EFFECT_DRAW_PROC)(KY_EFFECT_ELEMENT* element);
// Reads and writes only the record's position and velocity.
typedef void (*KY_EFFECT_FORCE_PROC)(KY_EFFECT* instance, const KY_EFFECT_NODE* force,
                                     KY_EFFECT_PARTICLE* record);

struct KY_EMITTER_KIND {
    KY_EFFECT_INIT_PROC init;
    KY_EMITTER_UPDATE_PROC update;
    KY_EFFECT_DRAW_PROC draw;  // never called
};
struct KY_PARTICLE_KIND {
    KY_EFFECT_INIT_PROC init;
    KY_PARTICLE_UPDATE_PROC update;
    KY_EFFECT_DRAW_PROC draw;
};

// The handler tables; rows 0-3, 0-4 and 0-5 start with the built-in kinds.
extern KY_EMITTER_KIND kyEmitterKinds[KY_EFFECT_KIND_ROWS];
extern KY_PARTICLE_KIND kyParticleKinds[KY_EFFECT_KIND_ROWS];
extern KY_EFFECT_FORCE_PROC kyForceKinds[KY_EFFECT_KIND_ROWS];

// Set-up. Init and Reset empty the list and every pool; the tables stay.
void kyEffectInit();
void kyEffectReset();
// factor 1.0 is normal speed; the step is factor / rate (callers pass 60).
void kyEffectSetTimeScale(float factor, int rate);
float kyEffectGetTimeScale();
// Seconds advanced per update.
float kyEffectGetStep();
// Switches drawing; updating goes on.
void kyEffectEnable(int on);
void kyEffectSetViewMatrix(const ZUS_MATRIX* matrix);
const ZUS_MATRIX* kyEffectGetViewMatrix();
void kyEffectSetEyePosition(const ZUS_VECTOR* eye);
const ZUS_VECTOR* kyEffectGetEyePosition();
// Code 0x100 + n: emitter row n from a KY_EMITTER_KIND; 0x200 + n: particle
// row n from a KY_PARTICLE_KIND; 0x300 + n: force entry n from a
// KY_EFFECT_FORCE_PROC. Other codes, and n of 16 or more, do nothing.
void kyEffectSetUserFunc(int code, const void* record);
void kyEffectClearUserFunc(int code);

// Instances. Null (with one message) when the data is not resolved effect
// data or no instance record is free.
KY_EFFECT* kyEffectCreate(void* data, uint32_t mask, int32_t priority);
// From one node, without the header block and without its siblings.
KY_EFFECT* kyEffectCreateNode(const KY_EFFECT_NODE* node, uint32_t mask, int32_t priority);
void kyEffectSetUserWords(KY_EFFECT* effect, uintptr_t word1, uintptr_t word2);
void kyEffectUpdate(KY_EFFECT* effect);
void kyEffectUpdateByGroup(uint32_t mask, int mode);
void kyEffectDraw(KY_EFFECT* effect, const ZUS_TEXLIST* texList, uint32_t drawKey);
void kyEffectDrawByGroup(const ZUS_TEXLIST* texList, uint32_t mask, uint32_t drawKey, int mode);
// Ends emission; particles already out live their lives.
void kyEffectStop(KY_EFFECT* effect);
void kyEffectStopByGroup(uint32_t mask, int mode);
void kyEffectKill(KY_EFFECT* effect);
void kyEffectKillByGroup(uint32_t mask, int mode);
// Frees every dead instance; once per frame.
void kyEffectCollect();
void kyEffectFree(KY_EFFECT* effect);
void kyEffectSetPosition(KY_EFFECT* effect, const ZUS_VECTOR4* position);
void kyEffectMove(KY_EFFECT* effect, const ZUS_VECTOR4* offset);
void kyEffectSetRotation(KY_EFFECT* effect, const ZUS_QUATERNION* rotation, int relative);
void kyEffectRotate(KY_EFFECT* effect, const ZUS_QUATERNION* rotation);
void kyEffectSetRotationXYZ(KY_EFFECT* effect, ANGLE16 x, ANGLE16 y, ANGLE16 z);
void kyEffectRotateXYZ(KY_EFFECT* effect, ANGLE16 x, ANGLE16 y, ANGLE16 z);

// 1 when the instance mask matches the group operation's mask in the mode
// (0 any, 1 all); `stop` selects the stop form of mode 1; -1 for other modes.
int kyEffectMatchGroup(uint32_t instanceMask, uint32_t mask, int mode, int stop);

// Services of the kind procedures.
// A birth into container `element`: a new emitter element for an emitter
// node (appended to the container's child list), else one particle.
void kyEffectBirth(KY_EFFECT_ELEMENT* element, const ZUS_VECTOR4* offset,
                   const ZUS_VECTOR4* extraVelocity, const ZUS_VECTOR4* basePosition,
                   const ZUS_VECTOR4* baseDirection);
// A particle that died of age: its death spawn runs, then it is freed.
void kyEffectParticleDies(KY_EFFECT_ELEMENT* element, KY_EFFECT_PARTICLE* particle);
// The texture rectangle of a particle of kind 0-3 (null for other kinds).
float* kyEffectParticleRect(KY_EFFECT_PARTICLE* particle, int kind);
// The born record's start: at the base position plus the birth's and the
// node's offsets, moving along the base direction times `speedFactor` plus
// the extra velocity.
void kyEffectPlaceBirth(const KY_EFFECT_BIRTH* birth, float speedFactor);

// Inspection: the first listed instance (null when none) and the records in
// use of a pool (0 instances, 1 links, 2 elements, 3 particles).
KY_EFFECT* kyEffectFirst();
int kyEffectPoolUsed(int pool);
