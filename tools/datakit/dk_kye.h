// Writers of KYE effect data: node trees laid out at the format's offsets,
// every class and kind with its parameters and frame tables, and the sample
// effects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datakit/datakit.h"

struct DkKyeColor {
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

struct DkKyeFrame {
    float duration = 1.0f;
    float uA = 0.0f, vA = 0.0f, uB = 1.0f, vB = 1.0f;
};

// Emitter nodes (class 1).
struct DkKyeEmitter {
    float speedFactor = 0.0f;
    float life = -1.0f;  // -1: endless
    float delay = 0.0f;
    float distanceMin = 0.0f, distanceRange = 0.0f;
    float speedMin = 0.0f, speedRange = 0.0f;
    float maximum = 16.0f;  // -1: emit nothing
    float rate = 1.0f;      // per frame
    float param[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// Particle kinds 0 and 1 (billboards), 3 (oriented quad) and the shared
// parts of kind 2; fields a kind does not have are not written.
struct DkKyeParticle {
    float depthBias = 0.0f;
    float speedFactor = 1.0f;
    float life = 60.0f;  // negative: never dies of age
    float delay = 0.0f;
    float scaleMin = 1.0f, scaleRange = 0.0f;                       // kinds 0, 1, 3
    float halfWidth[2] = {1.0f, 1.0f};                              // kind 2: at the position
    float halfHeight[2] = {1.0f, 1.0f};                             // kinds 0, 1, 3
    float headHalfWidth[2] = {1.0f, 1.0f};                          // kind 2
    float length[2] = {1.0f, 1.0f};                                 // kind 2
    float angleMin = 0.0f, angleRange = 0.0f, angularSpeed = 0.0f;  // kind 1
    float spinAxis[3] = {0.0f, 1.0f, 0.0f};                         // kind 3
    float spinSpeed = 0.0f;
    DkKyeColor color[2];      // start, end (kind 2: at the position)
    DkKyeColor headColor[2];  // kind 2
    uint32_t blend = 50;
    int16_t texture = -1;
    float rect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    float scroll[2] = {0.0f, 0.0f};
    std::vector<DkKyeFrame> frames;
};

// Particle kind 4 (model copies).
struct DkKyeModel {
    float spinAxis[3] = {0.0f, 1.0f, 0.0f};
    float spinSpeed = 0.0f;
    float scale[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // start x, y, z and the fourth word
    float scaleEnd[3] = {1.0f, 1.0f, 1.0f};
    float depthBias = 0.0f;
    float speedFactor = 1.0f;
    float life = 60.0f;
    float delay = 0.0f;
    DkKyeColor color[2];
    uint32_t blend = 50;
    float offsetSpeed[2] = {0.0f, 0.0f};
};

struct DkKyeNode {
    int16_t id = 0;
    uint8_t nodeClass = 0;  // 1 emitter, 2 particle, 3 force
    uint8_t kind = 0;
    uint32_t flags = 0;
    // Force nodes: direction, centre or amplitude.
    float offset[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Force nodes: strength and exponent, or the swirl axis.
    float orientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    DkKyeEmitter emitter;
    DkKyeParticle particle;
    DkKyeModel model;
    std::vector<DkKyeNode> children;
    DkBytes extra;  // an extra block, written after the node when not empty
    // Raw mode: stored link words written as given.
    int64_t rawChild = -1;
    int64_t rawSibling = -1;
};

DkKyeNode dkKyeEmitterNode(uint8_t kind, const DkKyeEmitter& emitter);
DkKyeNode dkKyeParticleNode(uint8_t kind, const DkKyeParticle& particle);
DkKyeNode dkKyeModelNode(const DkKyeModel& model);
// Kinds 0, 1, 2, 4, 5: the vector at 0x20, strength at 0x30, exponent at 0x34.
DkKyeNode dkKyeForceNode(uint8_t kind, const float vector[3], float strength,
                         float exponent = 0.0f);
// Kind 3: the centre at 0x20, the axis at 0x30.
DkKyeNode dkKyeSwirlNode(const float centre[3], const float axis[3]);

// The header, then every node (a node, its children, its later siblings),
// each 16-byte aligned; block fills the 32 bytes at 0x10 when given.
DkBytes dkWriteKye(const std::vector<DkKyeNode>& topLevel, const uint8_t* block = nullptr);

// A burst of billboards: an emitter of `emitterLife` frames (-1: endless,
// until the effect is stopped) sending out particles of `particleLife`
// frames that shrink from 3 to 1 and fade from `start` to `end`.
DkBytes dkWriteBurstKye(float emitterLife, float particleLife, DkKyeColor start, DkKyeColor end);

// The sample effects: "SPARK.KYE" (a point emitter of billboards with
// gravity), "BURST.KYE" (a streak particle whose death spawns a rotating
// billboard), "FORCES.KYE" (forces only), in one KYB archive.
DkBytes dkWriteSampleEffects();
bool dkWriteSampleEffectFiles(const std::string& root);
