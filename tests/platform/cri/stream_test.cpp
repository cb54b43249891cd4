// Streaming: cues whose waveform is a file of the bound CPK are read ahead on
// the kit's loader thread, through the archive's one open file, and play
// exactly as the same waveform in memory.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/cri/cri_fs_testhooks.h"
#include "tests/platform/cri/audio_fixture.h"

namespace {

// Plays cues whose ADX data sits in a CPK and checks them against the same data held in memory,
// then checks the ends and failures of streams. A test encodes a waveform, packs and binds it with
// bind(), attaches a cue sheet and gives that sheet the binder before starting a cue. Reading
// ahead needs server steps, so startPrimed() pumps until the player leaves PREP, and play() pumps
// after each piece it pulls. The binder, bind id and work memory are members because they must
// outlast the helper that fills them.
class AudioStream : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        ASSERT_EQ(criFsBinder_Create(&binder), CRIERR_OK);
    }
    void TearDown() override {
        // Zero means nothing is bound, either because bind() was not called or because the test
        // unbound it itself. The binding goes before its binder, and both go before the base
        // fixture is torn down.
        if (bindId != 0)
            criFsBinder_Unbind(bindId);
        criFsBinder_Destroy(binder);
        AudioTest::TearDown();
    }
    void bind(const std::vector<DkCpkFile>& files) {
        DkCpkOptions options;
        options.align = 2048;
        write("MUSIC.CPK", dkCpkWrite(files, options));
        CriSint32 size = 0;
        ASSERT_EQ(CriFsBinder_GetWorkSizeBindCpk(nullptr, "MUSIC.CPK", &size), CRIERR_OK);
        work.resize(static_cast<size_t>(size));
        ASSERT_EQ(criFsBinder_BindCpk(binder, nullptr, "MUSIC.CPK", work.data(), size, &bindId),
                  CRIERR_OK);
        // Unlike a directory, an archive is analysed over several server steps, so the status is
        // polled, at most 5000 times.
        CriFsBinderStatus status = CRIFSBINDER_STATUS_ANALYZE;
        for (int i = 0; i < 5000 && status == CRIFSBINDER_STATUS_ANALYZE; ++i) {
            criFs_ExecuteServer();
            criFsBinder_GetStatus(bindId, &status);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(status, CRIFSBINDER_STATUS_COMPLETE);
    }
    // Server steps while the loader catches up.
    void pump() {
        // The sleeps add up to at least 4 ms, which gives the loader thread time to run between
        // server steps.
        for (int i = 0; i < 20; ++i) {
            server();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    // Pulls `frames` in pieces of a tenth of a second, pumping in between.
    std::vector<float> play(size_t frames, int channel) {
        std::vector<float> out;
        while (out.size() < frames) {
            // The last piece is cut to what remains: 200000 frames are 41 pieces of 4800 and one
            // of 3200.
            const std::vector<float> piece =
                pull(std::min<size_t>(4800, frames - out.size()))[channel];
            out.insert(out.end(), piece.begin(), piece.end());
            pump();
        }
        return out;
    }
    CriAuPlayer* startPrimed(const char* cue) {
        CriAuPlayer* p = player();
        p->SetCue(cue, nullptr);
        p->Start(nullptr);
        // Right after Start the stream has no data yet, so the player must be preparing. It
        // reaches PLAYING by pumping alone, with nothing pulled, so no frames are lost before
        // play() records.
        EXPECT_EQ(p->GetStatus(nullptr), CRIAUPLAYER_STATUS_PREP);
        for (int i = 0; i < 50 && p->GetStatus(nullptr) == CRIAUPLAYER_STATUS_PREP; ++i)
            pump();
        EXPECT_EQ(p->GetStatus(nullptr), CRIAUPLAYER_STATUS_PLAYING);
        return p;
    }

    CriFsBinderHn binder = nullptr;
    CriFsBindId bindId = 0;
    std::vector<uint8_t> work;
};

TEST_F(AudioStream, StreamedMusicPlaysAsTheSameWaveformInMemory) {
    // Three seconds of stereo: more than the ring holds, so it wraps.
    std::vector<int16_t> x = sine(440, 48000, 144000, 2, 12000);
    // Halving every second sample makes the two channels differ, so swapped channels would show in
    // the compare.
    for (size_t i = 1; i < x.size(); i += 2)
        x[i] = static_cast<int16_t>(x[i] / 2);
    DkAdpcmOptions options;
    options.loop = true;
    // 200000 frames run 56000 past the loop end at 144000, so playback finishes near frame 32000 +
    // 56000 = 88000.
    options.loopStart = 32000;
    options.loopEnd = 144000;
    const std::vector<uint8_t> adx = dkAdpcmEncode(x, 2, options);
    bind({{"", "song.ADX", 0, adx, 0, ""}});
    // The empty data leaves the waveform out of the sheet; its name must match the archive entry.
    DkCsbSheet streamed = oneCueSheet("song.ADX", {}, 2, 48000, 144000, true);
    streamed.cues[0].name = "song";
    CriAuCueSheet* sheet = attach(streamed);
    sheet->SetStreamingBinder(binder, nullptr, nullptr);
    DkCsbSheet inMemory = oneCueSheet("ref", adx, 2, 48000, 144000, true);
    attach(inMemory);

    CriAuPlayer* ref = player();
    ref->SetCue("ref", nullptr);
    ref->Start(nullptr);
    const std::vector<float> expected = play(200000, 1);  // past the loop end
    // The reference has to be silent before the streamed cue is recorded, or the two would mix.
    ref->Stop(nullptr);

    // Taken with the archive already bound, so its open file is part of both counts.
    const CriFsHostFileCounts bound = criFsTest_HostFileCounts();
    CriAuPlayer* p = startPrimed("song");
    const std::vector<float> got = play(200000, 1);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(p->GetStatus(nullptr), CRIAUPLAYER_STATUS_PLAYING);
    // Every read of the stream (dozens of them) went through the bound file.
    EXPECT_EQ(criFsTest_HostFileCounts().opened, bound.opened);
    p->Stop(nullptr);
    EXPECT_EQ(p->GetStatus(nullptr), CRIAUPLAYER_STATUS_STOP);
    // Unbinding closes the archive's file, which the open count shows; the id is cleared so that
    // TearDown does not unbind again.
    criFsBinder_Unbind(bindId);
    bindId = 0;
    EXPECT_EQ(criFsTest_HostFileCounts().open, bound.open - 1);
}

TEST_F(AudioStream, JingleEndsAndMissingFilesOrBuffersAreErrors) {
    DkAdpcmOptions options;
    options.sampleRate = 24000;
    const std::vector<uint8_t> adx = dkAdpcmEncode(sine(660, 24000, 6000, 2, 9000), 2, options);
    // "lost.ADX" is left out of the archive on purpose, and "bad.ADX" has three bytes, too few for
    // a header.
    bind({{"", "jin.ADX", 0, adx, 0, ""}, {"", "bad.ADX", 1, {1, 2, 3}, 0, ""}});
    DkCsbSheet s;
    // Joins three one-cue sheets into one; the cue's name is the file's name up to the dot, such
    // as "jin" for "jin.ADX".
    for (const char* name : {"jin.ADX", "lost.ADX", "bad.ADX"}) {
        DkCsbSheet one = oneCueSheet(name, {}, 2, 24000, 6000, false);
        s.cues.push_back({std::string(name).substr(0, std::string(name).find('.')),
                          static_cast<uint32_t>(s.cues.size()), name, "", 0});
        s.synths.push_back(one.synths[0]);
        s.elements.push_back(one.elements[0]);
    }
    attach(s)->SetStreamingBinder(binder, nullptr, nullptr);

    CriAuPlayer* jin = startPrimed("jin");
    // 6000 frames at 24000 Hz last a quarter of a second, or 12000 output frames, so 13000 runs
    // past the end.
    const std::vector<float> out = play(13000, 0);
    EXPECT_NEAR(pitch(out, 48000), 660.0, 3.0);
    pump();
    EXPECT_EQ(jin->GetStatus(nullptr), CRIAUPLAYER_STATUS_PLAYEND);

    CriAuPlayer* p = player();
    p->SetCue("lost", nullptr);
    p->Start(nullptr);
    // A missing file is an error at Start, while the malformed one below fails only after pumping,
    // once its bytes have been read.
    EXPECT_EQ(p->GetStatus(nullptr), CRIAUPLAYER_STATUS_ERROR);
    p->SetCue("bad", nullptr);
    p->Start(nullptr);
    pump();
    EXPECT_EQ(p->GetStatus(nullptr), CRIAUPLAYER_STATUS_ERROR);

    // Two stream buffers: a third stream at once has none.
    CriAuPlayer* a = startPrimed("jin");
    CriAuPlayer* b = startPrimed("jin");
    p->SetCue("jin", nullptr);
    p->Start(nullptr);
    EXPECT_EQ(p->GetStatus(nullptr), CRIAUPLAYER_STATUS_ERROR);
    // Stopping one stream frees its buffer at once: the next Start, with the cue still set,
    // succeeds without a server step between.
    a->Stop(nullptr);
    p->Start(nullptr);
    EXPECT_EQ(p->GetStatus(nullptr), CRIAUPLAYER_STATUS_PREP);
    b->Stop(nullptr);
}

}  // namespace
