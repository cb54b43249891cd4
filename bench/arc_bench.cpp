// Relocation and name look-up over an archive of 2000 members.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "library/morwell/source/library/ky_arc.h"
#include "tools/datakit/datakit.h"

namespace {

// The archive is built once, on the first call, and shared by every benchmark here, so its cost
// must be paid outside the timed part.
const DkBytes& archive2000() {
    static const DkBytes bytes = [] {
        std::vector<DkArcMember> members;
        for (int i = 0; i < 2000; ++i) {
            members.emplace_back("dir\\member_" + std::to_string(i) + ".dds",
                                 dkBytesOf("DDS data"));
        }
        return dkWriteKyb(members);
    }();
    return bytes;
}

struct Copy {
    // size is declared before data, so it is set first and can be used for the allocation.
    // aligned_alloc wants a multiple of the alignment, hence the rounding up: 100 bytes become
    // 128.
    Copy()
        : size(archive2000().size()),
          data(static_cast<char*>(std::aligned_alloc(64, (size + 63) / 64 * 64))) {}
    ~Copy() { std::free(data); }
    void reset() { std::memcpy(data, archive2000().data(), size); }
    size_t size;
    char* data;
};

void BM_Relocate(benchmark::State& state) {
    Copy copy;
    for (auto _ : state) {
        state.PauseTiming();
        // Restores the unrelocated bytes with the clock stopped, so each pass relocates a fresh
        // archive and not the previous pass's result.
        copy.reset();
        state.ResumeTiming();
        benchmark::DoNotOptimize(kyArcRelocate(copy.data));
    }
}
BENCHMARK(BM_Relocate);

void BM_RelocateInBlock(benchmark::State& state) {
    Copy copy;
    for (auto _ : state) {
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
        benchmark::DoNotOptimize(kyArcRelocateInBlock(copy.data, copy.size));
    }
}
BENCHMARK(BM_RelocateInBlock);

void BM_GetByName(benchmark::State& state) {
    Copy copy;
    copy.reset();
    kyArcRelocate(copy.data);
    // Upper case and without the directory, unlike the stored form "dir\member_1000.dds".
    const std::string name = "MEMBER_" + std::to_string(state.range(0)) + ".DDS";
    for (auto _ : state) {
        benchmark::DoNotOptimize(kyArcGetByName(copy.data, name.c_str(), nullptr));
    }
}
// First, middle and last member in the order they were added.
BENCHMARK(BM_GetByName)->Arg(0)->Arg(1000)->Arg(1999);

}  // namespace
