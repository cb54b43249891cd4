// The sample effects: small effects that use emitters, particles with frame
// tables, a death spawn and forces, for the game's effect paths and tests.
#include <string>

#include "tools/datakit/dk_kye.h"

namespace {

const float kDown[3] = {0.0f, -1.0f, 0.0f};
const float kUp[3] = {0.0f, 1.0f, 0.0f};

// A point emitter of additive billboards with a looping frame table, falling.
DkBytes spark() {
    DkKyeEmitter e;
    e.life = 30.0f;
    e.speedMin = 20.0f;
    e.speedRange = 20.0f;
    e.maximum = 40.0f;
    e.rate = 2.0f;
    DkKyeNode emitter = dkKyeEmitterNode(0, e);
    emitter.id = 1;

    DkKyeParticle p;
    p.life = 30.0f;
    p.halfWidth[0] = p.halfHeight[0] = 2.0f;
    p.halfWidth[1] = p.halfHeight[1] = 0.5f;
    p.color[0] = {255, 200, 80, 255};
    p.color[1] = {255, 60, 0, 0};
    p.blend = 162;
    p.frames = {{4.0f, 0.0f, 0.0f, 0.5f, 0.5f}, {4.0f, 0.5f, 0.0f, 1.0f, 0.5f}};
    DkKyeNode particle = dkKyeParticleNode(0, p);
    particle.id = 2;
    particle.flags = 0x1 | 0x8000 | 0x10000 | 0x80000;
    particle.children.push_back(dkKyeForceNode(0, kDown, 98.0f));
    emitter.children.push_back(particle);
    return dkWriteKye({emitter});
}

// A rising streak that bursts into a spinning billboard when it dies.
DkBytes burst() {
    DkKyeParticle s;
    s.life = 20.0f;
    s.length[0] = 4.0f;
    s.length[1] = 8.0f;
    s.halfWidth[0] = s.halfWidth[1] = 0.5f;
    s.headHalfWidth[0] = s.headHalfWidth[1] = 1.0f;
    s.color[0] = {255, 255, 255, 255};
    s.headColor[0] = {255, 255, 160, 255};
    s.color[1] = s.headColor[1] = {255, 160, 60, 128};
    DkKyeNode streak = dkKyeParticleNode(2, s);
    streak.id = 10;
    streak.flags = 0x1;
    streak.children.push_back(dkKyeForceNode(0, kUp, 200.0f));

    DkKyeParticle b;
    b.life = 30.0f;
    b.halfWidth[0] = b.halfHeight[0] = 3.0f;
    b.halfWidth[1] = b.halfHeight[1] = 6.0f;
    b.angularSpeed = 3.0f;
    b.color[1] = {255, 255, 255, 0};
    DkKyeNode spin = dkKyeParticleNode(1, b);
    spin.id = 11;
    spin.flags = 0x1 | 0x4;
    streak.children.push_back(spin);
    return dkWriteKye({streak});
}

// Forces only: an instance without elements.
DkBytes forces() {
    const float amplitude[3] = {1.0f, 1.0f, 0.0f};
    const float centre[3] = {0.0f, 0.0f, 0.0f};
    const float axis[3] = {0.0f, 0.0f, 2.0f};
    DkKyeNode jitter = dkKyeForceNode(5, amplitude, 10.0f);
    jitter.id = 20;
    DkKyeNode swirl = dkKyeSwirlNode(centre, axis);
    swirl.id = 21;
    return dkWriteKye({jitter, swirl});
}

}  // namespace

DkBytes dkWriteSampleEffects() {
    return dkWriteKyb({{"SPARK.KYE", spark()}, {"BURST.KYE", burst()}, {"FORCES.KYE", forces()}});
}

bool dkWriteSampleEffectFiles(const std::string& root) {
    return dkWriteFile(root + "EFFECT/SAMPLE.KYB", dkWriteSampleEffects());
}
