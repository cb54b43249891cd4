// The audio side's two costs: ADPCM decoding, reported as a multiple of real
// time on one core (goal: 500 or more), and mixing 32 voices into one
// 128-frame block, reported as the share of one core it takes at 48 kHz
// (goal: under 0.02).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/cri_formats/cri_csb.h"
#include "platform/cri/au_adpcm.h"
#include "platform/cri/cri.h"
#include "platform/cri/cri_loader_factory.h"
#include "tools/datakit/dk_sound.h"

namespace {

// Fills one channel with a sine whose peak of 12000 stays well inside the 16-bit range. The phase
// is worked out in double, so hertz * n / rate loses no fraction: 440 Hz at 48000 repeats about
// every 109 frames.
std::vector<int16_t> tone(double hertz, uint32_t rate, size_t frames) {
    std::vector<int16_t> out(frames);
    for (size_t n = 0; n < frames; ++n)
        out[n] =
            static_cast<int16_t>(std::lround(12000 * std::sin(6.283185307 * hertz * n / rate)));
    return out;
}

void BM_AdpcmDecode(benchmark::State& state) {
    DkAdpcmOptions options;
    const std::vector<uint8_t> adx = dkAdpcmEncode(tone(440, 48000, 48000), 1, options);
    CriAdxInfo info;
    criAdx_ReadHeader(adx.data(), static_cast<CriUint32>(adx.size()), &info, "bench");
    const CriUint32 groups = criAdx_NumGroups(info);
    CriSint16 out[kCriAdxFrameSamples];
    for (auto _ : state) {
        // The two history values carry over from one group to the next, so they are cleared for
        // each pass; every iteration then decodes the same stream from its start.
        CriSint32 hist[2] = {0, 0};
        for (CriUint32 g = 0; g < groups; ++g) {
            // With one channel a group is a single frame, so group g starts g * kCriAdxFrameBytes
            // past the data offset.
            criAdx_DecodeFrame(adx.data() + info.dataOffset + g * kCriAdxFrameBytes, info.k1,
                               info.k2, hist, out);
            benchmark::DoNotOptimize(out);
        }
    }
    // Seconds of 48 kHz sound decoded per second.
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(groups * kCriAdxFrameSamples) / 48000.0,
                           benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_AdpcmDecode);

void BM_Mix32Voices(benchmark::State& state) {
    DkCsbSheet sheet;
    DkAdpcmOptions options;
    options.sampleRate = 24000;
    for (int i = 0; i < 4; ++i) {
        const std::string name = "loop" + std::to_string(i);
        // Cue, synth and element share one name, which is how the cue reaches its synth and the
        // synth its waveform.
        sheet.cues.push_back({name, static_cast<uint32_t>(i), name, "", 0});
        DkCsbSynth synth;
        synth.name = name;
        synth.children = {name};
        sheet.synths.push_back(synth);
        DkCsbElement element;
        element.name = name;
        // Sounds 0 and 2 are mono, 1 and 3 stereo, so the mix covers both layouts.
        element.channels = i % 2 ? 2 : 1;
        std::vector<int16_t> mono = tone(300.0 + 100 * i, 24000, 24000), samples;
        for (int16_t s : mono)
            for (int ch = 0; ch < element.channels; ++ch)
                samples.push_back(s);
        element.waveform = dkAdpcmEncode(samples, element.channels, options);
        element.loop = 1;
        element.sampleRate = 24000;
        // Counted per channel: a stereo sound holds 48000 interleaved values but still 24000
        // samples.
        element.numSamples = 24000;
        sheet.elements.push_back(element);
    }
    const std::vector<uint8_t> bytes = dkCsbWrite(sheet);

    std::vector<uint8_t> memory(16 << 20);
    CriHeap heap = criHeap_Create(memory.data(), static_cast<CriSint32>(memory.size()));
    CriAuMemoryFiles files{};
    // The callback keeps a pointer to the local files object, so it is unset at the end before
    // that object goes out of scope.
    criAuFileLoader_SetCreationCallback(criAuFileLoader_CreateOnMemory, &files);
    const CriSoundRendererBasicConfig config{48000.0f, 128, 100, 2};
    CriSoundRendererBasic* renderer = CriSoundRendererBasic::Create(heap, &config, nullptr);
    CriAuObj* object = CriAuObj::Create(heap, renderer, "Bench", nullptr);
    CriAuCueSheet* cues = criAuCueSheet_Create(heap, nullptr);
    cues->SetMemory(bytes.data(), static_cast<CriUint32>(bytes.size()), nullptr);
    object->AttachCueSheet(cues, nullptr);
    std::vector<CriAuPlayer*> players;
    for (int i = 0; i < 32; ++i) {
        players.push_back(CriAuPlayer::Create(object, nullptr));
        players.back()->SetCue(("loop" + std::to_string(i % 4)).c_str(), nullptr);
        // Thirty-two voices at 0.03 add up to a gain of 0.96, which keeps the sum below full
        // scale.
        players.back()->SetVolume(0.03f, nullptr);
        players.back()->Start(nullptr);
    }
    // One run of 128 samples per channel, not interleaved: channel 2 starts at index 256.
    std::vector<float> channels(6 * 128);
    float* buffers[6];
    for (int ch = 0; ch < 6; ++ch)
        buffers[ch] = channels.data() + ch * 128;
    for (auto _ : state) {
        renderer->GetData(6, 128, buffers);
        benchmark::DoNotOptimize(channels.data());
    }
    // Seconds of work per second of sound: the share of one core.
    state.counters["core_share"] =
        benchmark::Counter(128.0 / 48000.0, benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
    // Teardown runs against the order of creation: players, sheet, object, renderer, and last the
    // heap they were all made from.
    for (CriAuPlayer* p : players)
        p->Destroy(nullptr);
    object->DetachCueSheet(cues, nullptr);
    cues->Release(nullptr);
    object->Destroy(nullptr);
    renderer->Destroy(nullptr);
    criHeap_Destroy(heap);
    criAuFileLoader_SetCreationCallback(nullptr, nullptr);
}
BENCHMARK(BM_Mix32Voices);

}  // namespace
