// Particles: the update and the draw recording of 10000 particle steps per
// frame. The particle pool holds 2560 records, so one instance with 2500
// live textured billboards under gravity runs four updates and four draws a
// frame. The "particle_time" counter is the time per particle step.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_particle.h"
#include "tools/datakit/dk_kye.h"

namespace {

constexpr int kLive = 2500;
constexpr int kPasses = 4;

void BM_ParticlesUpdateAndDraw(benchmark::State& state) {
    kyDrawInit(0x10000, 0x400000, 0x1000);
    kyDrawListInit(0);
    kyEffectInit();
    ZUS_MATRIX view;
    kyEffectSetViewMatrix(zuMakeUnitMatrix(&view));

    DkKyeEmitter e;
    e.rate = kLive;
    e.maximum = kLive;
    e.speedMin = 10.0f;
    e.distanceRange = 5.0f;
    DkKyeNode emitter = dkKyeEmitterNode(0, e);
    DkKyeParticle p;
    p.life = -1.0f;
    p.color[1] = {255, 128, 0, 0};
    DkKyeNode billboard = dkKyeParticleNode(0, p);
    billboard.flags = 0x1 | 0x1000;
    const float down[3] = {0.0f, -1.0f, 0.0f};
    billboard.children.push_back(dkKyeForceNode(0, down, 9.8f));
    emitter.children.push_back(billboard);
    const DkBytes bytes = dkWriteKye({emitter});
    std::vector<uint64_t> block((bytes.size() + 7) / 8);
    std::memcpy(block.data(), bytes.data(), bytes.size());
    kyEffectDataRelocateInBlock(block.data(), bytes.size());
    KY_EFFECT* effect = kyEffectCreate(block.data(), 0, 0);
    kyEffectUpdate(effect);

    for (auto _ : state) {
        kyDrawListSwap();
        for (int pass = 0; pass < kPasses; ++pass) {
            kyEffectUpdate(effect);
            kyEffectDraw(effect, nullptr, 0x10);
        }
        kyDrawListMarkDrawn(kyDrawListAcquire());
    }
    state.counters["particle_time"] =
        benchmark::Counter(double(kLive) * kPasses, benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
    state.counters["live"] = kyEffectPoolUsed(3) - 1;

    kyEffectInit();
    kyDrawListTerm();
    kyDrawTerm();
}
BENCHMARK(BM_ParticlesUpdateAndDraw);

}  // namespace
