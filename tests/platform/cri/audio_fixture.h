// The kit's audio side over a data root of its own: a heap, a renderer that
// the test pulls by hand (no output thread unless a test starts one), a sound
// object, stream buffers, and cue sheets made by datakit.
#pragma once

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "library/cri_formats/cri_csb.h"
#include "platform/cri/au_adpcm.h"
#include "tests/platform/cri/kit_root_fixture.h"
#include "tools/datakit/dk_sound.h"

// A one-element cue sheet: cue `name` plays synth `name` with element `name`.
inline DkCsbSheet oneCueSheet(const std::string& name, std::vector<uint8_t> waveform,
                              uint8_t channels, uint32_t rate, uint32_t samples, bool loop) {
    DkCsbSheet sheet;
    // The one name links all three tables: cue to synth, synth to element. The cue id is 0 in each
    // sheet made here, so with several sheets attached the cues are told apart by name.
    sheet.cues = {{name, 0, name, "", 0}};
    DkCsbSynth synth;
    synth.name = name;
    synth.children = {name};
    sheet.synths = {synth};
    DkCsbElement element;
    element.name = name;
    element.waveform = std::move(waveform);
    element.channels = channels;
    element.loop = loop ? 1 : 0;
    element.sampleRate = rate;
    element.numSamples = samples;
    sheet.elements = {element};
    return sheet;
}

// Interleaved sine samples.
inline std::vector<int16_t> sine(double hertz, uint32_t rate, size_t frames, int channels,
                                 double amplitude, int silentChannel = -1) {
    // The size counts samples, not frames: 4800 frames of two channels give 9600 values. The
    // amplitude must stay within 32767, as the cast to 16 bits does not clamp. The default
    // silentChannel of -1 matches no channel, so all of them sound.
    std::vector<int16_t> out(frames * static_cast<size_t>(channels));
    for (size_t n = 0; n < frames; ++n)
        for (int ch = 0; ch < channels; ++ch)
            out[n * channels + ch] = static_cast<int16_t>(
                ch == silentChannel
                    ? 0
                    : std::lround(amplitude * std::sin(6.283185307179586 * hertz * n / rate)));
    return out;
}

// Root mean square of v from index `from` on, which lets a test leave out the start of a sound. A
// full sine of peak 0.5 gives about 0.354. An empty range gives 0 instead of a division by zero.
inline double rms(const std::vector<float>& v, size_t from = 0) {
    double sum = 0.0;
    for (size_t i = from; i < v.size(); ++i)
        sum += static_cast<double>(v[i]) * v[i];
    return v.size() > from ? std::sqrt(sum / static_cast<double>(v.size() - from)) : 0.0;
}

// Upward zero crossings per second of a signal at `rate`.
inline double pitch(const std::vector<float>& v, double rate, size_t from = 0) {
    size_t first = 0, last = 0, count = 0;
    for (size_t i = from + 1; i < v.size(); ++i) {
        // Strictly below zero, then zero or above: a sample of exactly 0 is counted once, and
        // silence is not counted at all.
        if (v[i - 1] < 0.0f && v[i] >= 0.0f) {
            if (count == 0)
                first = i;
            last = i;
            ++count;
        }
    }
    // Crossings enclose one period fewer than their count. Crossings at 48, 96 and 144 with a rate
    // of 48000 give 2 * 48000 / 96 = 1000. With fewer than two there is no period to measure, and
    // the result is 0.
    return count > 1 ? (count - 1) * rate / static_cast<double>(last - first) : 0.0;
}

// Time in these tests moves by pulling: a test attaches a sheet, takes a player, starts it and
// asks the renderer for frames. Sheets and players made through attach() and player() are
// remembered here and taken down in TearDown, so a test must not release or destroy them itself.
class AudioTest : public KitRootTest {
protected:
    AudioTest() : KitRootTest("quarn_audio_") {}

    void SetUp() override {
        KitRootTest::SetUp();
        startFs();
        // The heap lives inside this vector, so it must not be resized until criHeap_Destroy has
        // run.
        memory_.resize(16 << 20);
        heap = criHeap_Create(memory_.data(), static_cast<CriSint32>(memory_.size()));
        // 48000 Hz output, 128 frames to a block, and 100 voices of up to two channels.
        const CriSoundRendererBasicConfig config{48000.0f, 128, 100, 2};
        renderer = CriSoundRendererBasic::Create(heap, &config, nullptr);
        ASSERT_NE(renderer, nullptr);
        object = CriAuObj::Create(heap, renderer, "Test", nullptr);
        ASSERT_NE(object, nullptr);
        const CriAuStreamDesc streams[2] = {{{0, 0}, 2, 48000}, {{0, 0}, 1, 48000}};
        criAuStreaming_Initialize(
            heap, criAuStreaming_CalculateBufferSize(2, streams, 0.0f, nullptr), nullptr);
    }
    // Users go before what they use: players, then sheets, each detached before its release, then
    // the object, the streaming buffers and the renderer. The block count comes last, when nothing
    // may be left on the heap.
    void TearDown() override {
        for (CriAuPlayer* p : players_)
            p->Destroy(nullptr);
        for (CriAuCueSheet* s : sheets_) {
            object->DetachCueSheet(s, nullptr);
            s->Release(nullptr);
        }
        object->Destroy(nullptr);
        criAuStreaming_Finalize(nullptr);
        renderer->Destroy(nullptr);
        EXPECT_EQ(criHeap_GetNumBlocks(heap), 0) << "the audio side left a block behind";
        criHeap_Destroy(heap);
        KitRootTest::TearDown();
    }

    // Loads a sheet from memory (the sheet keeps a copy) and attaches it.
    CriAuCueSheet* attach(const DkCsbSheet& sheet) {
        const std::vector<uint8_t> bytes = dkCsbWrite(sheet);
        CriAuCueSheet* s = criAuCueSheet_Create(heap, nullptr);
        // Starts as a failure, so a load that never writes the error is noticed as well.
        CriError err = CRIERR_NG;
        s->LoadFromMemory(bytes.data(), static_cast<CriUint32>(bytes.size()), &err);
        EXPECT_EQ(err, CRIERR_OK);
        object->AttachCueSheet(s, nullptr);
        sheets_.push_back(s);
        return s;
    }
    // A mono 48 kHz sine of amplitude 8000 as cue, synth and element `name`.
    CriAuCueSheet* attachTone(const std::string& name, double hertz, uint32_t frames, bool loop) {
        DkAdpcmOptions options;
        // The peak of 8000 is about 0.244 of full scale (8000 / 32768), the figure that level
        // checks start from.
        return attach(oneCueSheet(name,
                                  dkAdpcmEncode(sine(hertz, 48000, frames, 1, 8000), 1, options), 1,
                                  48000, frames, loop));
    }
    // The returned pointer stays valid when more players are added, since the vector holds
    // pointers and not the players themselves.
    CriAuPlayer* player() {
        players_.push_back(CriAuPlayer::Create(object, nullptr));
        return players_.back();
    }
    // Pulls `frames` frames through the renderer: six channels.
    std::vector<std::vector<float>> pull(size_t frames) {
        std::vector<std::vector<float>> out(6, std::vector<float>(frames));
        // The renderer writes through these pointers straight into the vectors of `out`. Index 2
        // is the centre, where a mono cue is heard.
        float* buffers[6];
        for (int ch = 0; ch < 6; ++ch)
            buffers[ch] = out[ch].data();
        renderer->GetData(6, static_cast<CriSint32>(frames), buffers);
        return out;
    }
    // Pulls stereo, as the output plays it.
    std::vector<std::vector<float>> pullStereo(size_t frames) {
        std::vector<std::vector<float>> out(2, std::vector<float>(frames));
        float* buffers[2] = {out[0].data(), out[1].data()};
        renderer->GetData(2, static_cast<CriSint32>(frames), buffers);
        return out;
    }
    void write(const std::string& path, const std::vector<uint8_t>& bytes) {
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        // A bare file name has an empty parent path, and then there is no folder to make.
        if (!folder.empty())
            std::filesystem::create_directories(folder);
        // The temporary stream closes at the end of the statement, so the file is complete when
        // write() returns.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // Called after a pull and before reading a status, so that the end of a cue can show in its
    // player.
    static void server() { criAu_ExecuteServer(nullptr); }

    CriHeap heap = nullptr;
    CriSoundRendererBasic* renderer = nullptr;
    CriAuObj* object = nullptr;

private:
    std::vector<uint8_t> memory_;
    std::vector<CriAuCueSheet*> sheets_;
    std::vector<CriAuPlayer*> players_;
};
