// Cue look-up by name in a cue sheet of 2000 cues (through the sorted index).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "library/cri_formats/cri_csb.h"
#include "platform/cri/cri.h"
#include "platform/cri/cri_loader_factory.h"
#include "tools/datakit/dk_sound.h"

namespace {

void BM_CueIdByName(benchmark::State& state) {
    DkCsbSheet sheet;
    std::vector<std::string> names;
    for (uint32_t i = 0; i < 2000; ++i) {
        // 7919 shares no factor with 2000, so the 2000 names are all different but out of order: i
        // = 1 gives cue_1919, i = 2 gives cue_1838.
        names.push_back("cue_" + std::to_string(i * 7919 % 2000));
        sheet.cues.push_back({names.back(), i, "syn", "", 0});
    }
    DkCsbSynth synth;
    synth.name = "syn";
    synth.children = {"wav"};
    sheet.synths = {synth};
    const std::vector<uint8_t> bytes = dkCsbWrite(sheet);

    // Backing storage for the heap, which must outlive it.
    std::vector<uint8_t> memory(16 << 20);
    CriHeap heap = criHeap_Create(memory.data(), static_cast<CriSint32>(memory.size()));
    CriAuMemoryFiles files{};
    // The callback is registered with the address of a local, so it is cleared before the function
    // returns.
    criAuFileLoader_SetCreationCallback(criAuFileLoader_CreateOnMemory, &files);
    CriError err;
    CriAuCueSheet* cues = criAuCueSheet_Create(heap, &err);
    cues->SetMemory(bytes.data(), static_cast<CriUint32>(bytes.size()), &err);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cues->GetCueIdByName(names[i].c_str(), &err));
        // Steps through the names in creation order, wrapping from 1999 to 0.
        i = (i + 1) % names.size();
    }
    // The sheet was created from the heap, so it goes first.
    cues->Release(&err);
    criHeap_Destroy(heap);
    criAuFileLoader_SetCreationCallback(nullptr, nullptr);
}
BENCHMARK(BM_CueIdByName);

}  // namespace
