// Recording and playing a frame of 10000 commands with small payloads.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "library/morwell/source/library/ky_draw.h"

namespace {

// Each iteration records the commands under two alternating keys, swaps and acquires the list,
// then runs one layer per key. The callback reads every payload it is given into a sum, so
// playback touches the recorded data as well as the commands.
constexpr int kCommands = 10000;
uint64_t sink = 0;

void countCommand(KY_DRAW_CMD* cmd, uint32_t, uint32_t) {
    sink += *static_cast<const uint32_t*>(cmd->data);
}

void BM_RecordAndPlayFrame(benchmark::State& state) {
    // Room for 10000 commands: the default command buffer holds 8189.
    kyDrawInit(48 + kCommands * 16, 0x100000, 0x1000);
    kyDrawListInit(0);
    kyDrawSetAppProcs(countCommand, nullptr);
    for (auto _ : state) {
        for (int i = 0; i < kCommands; ++i) {
            auto* payload = static_cast<uint32_t*>(kyDrawAlloc(32));
            payload[0] = static_cast<uint32_t>(i);
            // Odd i goes to key 0x10 and even i to 0x32, 5000 each, with i & 7 cycling through 0
            // to 7.
            kyDrawPushCommand(i & 1 ? 0x10 : 0x32, i & 7, payload);
        }
        kyDrawListSwap();
        kyDrawListAcquire();
        kyDrawRunLayer(0x10, 0, 0);
        kyDrawRunLayer(0x32, 0, 0);
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * kCommands);
    kyDrawSetAppProcs(nullptr, nullptr);
    kyDrawListTerm();
    kyDrawTerm();
}
BENCHMARK(BM_RecordAndPlayFrame);

}  // namespace
