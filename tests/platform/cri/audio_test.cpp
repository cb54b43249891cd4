// The audio side offline: ADPCM round trips, the renderer pulled by hand,
// cue players and their status, controls and sheets that go away.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/platform/cri/audio_fixture.h"

namespace {

// Checks the ADPCM codec by itself and then cue playback, with no sound device. Samples come from
// sine(), go through datakit's encoder into a cue sheet, and are heard by pulling frames from the
// renderer, so positions and levels are exact and do not hang on a clock. A typical test attaches
// a sheet, sets a cue on a player, starts it, pulls, runs the server where an ended cue must show,
// and compares level, pitch, status or single samples. decodeAll turns an encoded block back into
// interleaved samples for the codec tests.
std::vector<int16_t> decodeAll(const std::vector<uint8_t>& adx, CriAdxInfo* info) {
    EXPECT_TRUE(criAdx_ReadHeader(adx.data(), static_cast<CriUint32>(adx.size()), info, "test"));
    // Room for whole groups of 32 samples per channel, since a frame is decoded in full. 24007
    // samples need 751 groups, which is 24032 samples; the resize at the end cuts the 25 beyond
    // the sound.
    std::vector<int16_t> out(static_cast<size_t>(criAdx_NumGroups(*info)) * 32 * info->channels);
    // The last two samples of each channel, carried from frame to frame because the decoder
    // predicts from them. There are two rows, so the data must be mono or stereo.
    CriSint32 hist[2][2] = {};
    const CriUint8* p = adx.data() + info->dataOffset;
    for (CriUint32 g = 0; g < criAdx_NumGroups(*info); ++g) {
        // A group holds one frame per channel, one after the other, so p moves on by a frame for
        // each channel, while the output is interleaved sample by sample.
        for (CriUint32 ch = 0; ch < info->channels; ++ch, p += kCriAdxFrameBytes) {
            CriSint16 frame[32];
            criAdx_DecodeFrame(p, info->k1, info->k2, hist[ch], frame);
            for (int i = 0; i < 32; ++i)
                out[(g * 32 + i) * info->channels + ch] = frame[i];
        }
    }
    out.resize(static_cast<size_t>(info->numSamples) * info->channels);
    return out;
}

// Compares signal power with the power of the coding error. Thirty decibels mean that the error
// has at most a thousandth of the signal's power.
TEST(Adpcm, SinesSurviveTheRoundTripAboveThirtyDecibels) {
    struct Case {
        double hertz;
        uint32_t rate;
        int channels;
    } cases[] = {{100, 48000, 1}, {1000, 48000, 1}, {5000, 48000, 2}, {440, 24000, 2}};
    for (const Case& c : cases) {
        // Half a second plus 7 samples: both rates leave exactly 7 samples in the last group
        // (24007 = 750 * 32 + 7), so a partly filled group is tested too.
        const std::vector<int16_t> x = sine(c.hertz, c.rate, c.rate / 2 + 7, c.channels, 20000);
        DkAdpcmOptions options;
        options.sampleRate = c.rate;
        CriAdxInfo info;
        const std::vector<int16_t> y = decodeAll(dkAdpcmEncode(x, c.channels, options), &info);
        // Must stop the test on a mismatch, as the loop below indexes y by the size of x.
        ASSERT_EQ(y.size(), x.size());
        EXPECT_EQ(info.channels, static_cast<CriUint32>(c.channels));
        double signal = 0.0, noise = 0.0;
        for (size_t i = 0; i < x.size(); ++i) {
            signal += static_cast<double>(x[i]) * x[i];
            noise += static_cast<double>(x[i] - y[i]) * (x[i] - y[i]);
        }
        EXPECT_GE(10.0 * std::log10(signal / noise), 30.0) << c.hertz << " Hz";
    }
}

TEST(Adpcm, BadHeadersAreRefusedWithOneLine) {
    DkAdpcmOptions options;
    const std::vector<uint8_t> good = dkAdpcmEncode(sine(500, 48000, 640, 1, 8000), 1, options);
    struct Case {
        size_t at;
        uint8_t value;
    } cases[] = {{0, 0x7F}, {5, 16}, {7, 3}, {16, 0x60}, {27, 5}, {31, 0xFF}};
    for (const Case& c : cases) {
        // A fresh copy for each case, so exactly one fault is tried at a time, apart from the byte
        // that switches the loop fields on.
        std::vector<uint8_t> bad = good;
        bad[c.at] = c.value;
        if (c.at >= 24)
            bad[23] = 1;  // the loop points hold
        CriAdxInfo info;
        EXPECT_FALSE(criAdx_ReadHeader(bad.data(), static_cast<CriUint32>(bad.size()), &info, "w"))
            << c.at;
    }
    CriAdxInfo info;
    // The header needs its full 32 bytes, one fewer is refused. With 32 it is accepted although no
    // sample data lies within the given size, so a reader has to check the data's length
    // separately.
    EXPECT_FALSE(criAdx_ReadHeader(good.data(), 31, &info, "w"));
    EXPECT_TRUE(criAdx_ReadHeader(good.data(), 32, &info, "w"));
}

using AudioRender = AudioTest;

TEST_F(AudioRender, ToneHasItsLevelAndPlace) {
    // Mono plays on the centre, -3 dB on each side; stereo on its own side.
    const std::vector<int16_t> mono = sine(1000, 24000, 24000, 1, 16384);
    // Channel 1, the right side, is silent, so whatever is heard there has leaked from the left.
    const std::vector<int16_t> left = sine(750, 48000, 48000, 2, 16384, 1);
    // The rate must agree with the one given to the sheet. At 24000 Hz the mono cue is played at
    // half the output rate, so its pitch check also covers the rate conversion.
    DkAdpcmOptions options;
    options.sampleRate = 24000;
    attach(oneCueSheet("mono", dkAdpcmEncode(mono, 1, options), 1, 24000, 24000, false));
    options.sampleRate = 48000;
    attach(oneCueSheet("left", dkAdpcmEncode(left, 2, options), 2, 48000, 48000, false));

    CriAuPlayer* p = player();
    p->SetCue("mono", nullptr);
    p->Start(nullptr);
    auto out = pullStereo(24000);
    // A peak of 16384 is 0.5 of full scale; 0.7071 turns peak into RMS and the second 0.7071 is
    // the -3 dB of the centre shared between two sides, which makes 0.25. The first 256 frames are
    // left out of the measurement.
    EXPECT_NEAR(rms(out[0], 256), 0.5 * 0.70710678 * 0.70710678, 0.01);
    EXPECT_NEAR(rms(out[1], 256), rms(out[0], 256), 1e-4);
    EXPECT_NEAR(pitch(out[0], 48000), 1000.0, 2.0);
    auto six = pull(4800);
    // With six channels the centre has an output of its own and takes the tone without the -3 dB:
    // 0.5 * 0.7071 is about 0.354. The front left must then be exactly silent.
    EXPECT_GT(rms(six[2]), 0.3);
    EXPECT_EQ(rms(six[0]), 0.0);

    p->SetCue("left", nullptr);
    p->SetVolume(0.5f, nullptr);
    p->Start(nullptr);
    out = pullStereo(24000);
    // The player's volume of 0.5 halves the level, and a side channel has no centre loss: 0.5 *
    // 0.5 * 0.7071 is about 0.177.
    EXPECT_NEAR(rms(out[0], 256), 0.5 * 0.5 * 0.70710678, 0.01);
    EXPECT_LT(rms(out[1]), 1e-3);
    EXPECT_NEAR(pitch(out[0], 48000), 750.0, 2.0);
}

TEST_F(AudioRender, LoopPointsLoop) {
    // At the output rate the voice passes samples straight through, so what
    // follows the loop end repeats the loop exactly.
    std::vector<int16_t> x = sine(300, 48000, 4096, 1, 12000);
    // The ramp cannot overflow 16 bits: it reaches 4095 * 3 = 12285, and with the sine's 12000
    // that is at most 24285.
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<int16_t>(x[i] + static_cast<int>(i) * 3);  // no two periods alike
    DkAdpcmOptions options;
    options.loop = true;
    // Both loop points are multiples of 32, so they fall on group boundaries. The loop is 3200 -
    // 320 = 2880 frames long.
    options.loopStart = 320;
    options.loopEnd = 3200;
    attach(oneCueSheet("loop", dkAdpcmEncode(x, 1, options), 1, 48000, 4096, true));
    CriAuPlayer* p = player();
    p->SetCue("loop", nullptr);
    p->Start(nullptr);
    // Plays up to the loop end, then two whole loops and 100 frames more.
    const std::vector<float> c = pull(3200 + 2 * 2880 + 100)[2];
    // Frame 3200 must equal frame 320, and so must frame 6080, where the second pass begins. The
    // comparison is exact, so a jump that is off by one sample fails.
    for (size_t i = 0; i < 2880 * 2; ++i)
        ASSERT_EQ(c[3200 + i], c[320 + i % 2880]) << i;
    server();
    EXPECT_EQ(p->GetStatus(nullptr), CRIAUPLAYER_STATUS_PLAYING);
}

TEST_F(AudioRender, OneShotAndLoopingStatusSequences) {
    attachTone("shot", 500, 4800, false);
    // 960 frames hold ten whole periods of 500 Hz, so the tone runs on smoothly where it loops.
    attachTone("ring", 500, 960, true);
    CriAuPlayer* shot = player();
    CriAuPlayer* ring = player();
    EXPECT_EQ(shot->GetStatus(nullptr), CRIAUPLAYER_STATUS_STOP);
    shot->SetCue("shot", nullptr);
    ring->SetCue("ring", nullptr);
    shot->Start(nullptr);
    ring->Start(nullptr);
    EXPECT_EQ(shot->GetStatus(nullptr), CRIAUPLAYER_STATUS_PLAYING);
    // 4096 of the 4800 frames leave the one-shot playing; the next 1024 bring the total to 5120
    // and carry it past its end.
    pull(4096);
    server();
    EXPECT_EQ(shot->GetStatus(nullptr), CRIAUPLAYER_STATUS_PLAYING);
    pull(1024);
    server();
    EXPECT_EQ(shot->GetStatus(nullptr), CRIAUPLAYER_STATUS_PLAYEND);
    EXPECT_EQ(ring->GetStatus(nullptr), CRIAUPLAYER_STATUS_PLAYING);
    // Fifty passes of the 960-frame loop: however long it runs, a looping cue does not reach
    // PLAYEND.
    pull(48000);
    server();
    EXPECT_EQ(ring->GetStatus(nullptr), CRIAUPLAYER_STATUS_PLAYING);
    EXPECT_TRUE(object->IsBusy(nullptr));
    // A plain stop takes effect at once, with no fade, so the object is idle before another frame
    // is pulled. StopWithMode(1) and the object's Stop(1) behave differently, as later tests show.
    ring->Stop(nullptr);
    EXPECT_EQ(ring->GetStatus(nullptr), CRIAUPLAYER_STATUS_STOP);
    EXPECT_FALSE(object->IsBusy(nullptr));
    EXPECT_EQ(rms(pull(512)[2]), 0.0);
    // An ended cue starts again from its beginning.
    shot->Start(nullptr);
    EXPECT_EQ(shot->GetStatus(nullptr), CRIAUPLAYER_STATUS_PLAYING);
    EXPECT_GT(rms(pull(512)[2]), 0.01);
}

TEST_F(AudioRender, UnknownCueEndsInErrorAndIsReportedOnce) {
    CriAuPlayer* p = player();
    // Each round must fail in the same way, with an error from SetCue and an error status after
    // Start, yet the message may appear just once in the log. Stop then clears the error status.
    for (int i = 0; i < 3; ++i) {
        CriError err = CRIERR_OK;
        p->SetCue("Nothing", &err);
        EXPECT_EQ(err, CRIERR_NG);
        p->Start(nullptr);
        EXPECT_EQ(p->GetStatus(nullptr), CRIAUPLAYER_STATUS_ERROR);
    }
    EXPECT_EQ(std::count(messages().begin(), messages().end(),
                         "Audio: cue \"Nothing\" is not in the attached cue sheets."),
              1);
    p->Stop(nullptr);
    EXPECT_EQ(p->GetStatus(nullptr), CRIAUPLAYER_STATUS_STOP);
}

TEST_F(AudioRender, PauseKeepsThePosition) {
    attachTone("tone", 440, 48000, false);
    CriAuPlayer* p = player();
    p->SetCue("tone", nullptr);
    p->Start(nullptr);
    const std::vector<float> reference = pull(8192)[2];
    // Starting a playing player takes the cue back to its beginning. Nothing of the first play may
    // mix into the second, or the comparison with the reference would fail.
    p->Start(nullptr);
    // 3000 is not a multiple of the 128-frame block, so the pause falls inside one.
    std::vector<float> paused = pull(3000)[2];
    p->Pause(CRI_TRUE, nullptr);
    EXPECT_TRUE(p->IsPaused(nullptr));
    EXPECT_EQ(rms(pull(2000)[2]), 0.0);
    p->Pause(CRI_FALSE, nullptr);
    const std::vector<float> rest = pull(8192 - 3000)[2];
    paused.insert(paused.end(), rest.begin(), rest.end());
    // Exact equality: a sample lost or repeated at either edge of the pause shifts the rest and
    // fails.
    EXPECT_EQ(paused, reference);
}

TEST_F(AudioRender, StopAllSilencesEveryPlayerAfterAShortFade) {
    attachTone("ring", 500, 960, true);
    CriAuPlayer* a = player();
    CriAuPlayer* b = player();
    for (CriAuPlayer* p : {a, b}) {
        p->SetCue("ring", nullptr);
        p->Start(nullptr);
    }
    pull(256);
    // The players report STOP at once, while their voices fade over the next frames and keep the
    // object busy. Status alone therefore does not tell when the sound has ended; IsBusy does.
    object->Stop(1, nullptr);
    EXPECT_EQ(a->GetStatus(nullptr), CRIAUPLAYER_STATUS_STOP);
    EXPECT_EQ(b->GetStatus(nullptr), CRIAUPLAYER_STATUS_STOP);
    EXPECT_TRUE(object->IsBusy(nullptr));  // fading
    const std::vector<float> fade = pull(512)[2];
    // The first 128 frames must still be heard, and from frame 256 on there must be exact silence.
    EXPECT_GT(rms(std::vector<float>(fade.begin(), fade.begin() + 128)), 0.01);
    EXPECT_EQ(rms(fade, 256), 0.0);
    EXPECT_FALSE(object->IsBusy(nullptr));
}

// Three tones are shared by three containers that differ in childMode: 0 plays all children
// together, 1 picks one at random, 2 takes the next one at each start. The tones are far enough
// apart for pitch() to tell which child was played.
TEST_F(AudioRender, ContainersPlayAllOneAtRandomOrInTurn) {
    DkCsbSheet sheet;
    DkAdpcmOptions options;
    const double tones[] = {400, 800, 1600};
    for (int i = 0; i < 3; ++i) {
        const std::string n = "t" + std::to_string(i);
        DkCsbSynth s;
        s.name = n;
        s.children = {n};
        sheet.synths.push_back(s);
        DkCsbElement e;
        e.name = n;
        e.waveform = dkAdpcmEncode(sine(tones[i], 48000, 9600, 1, 8000), 1, options);
        e.numSamples = 9600;
        sheet.elements.push_back(e);
    }
    for (uint8_t mode : {0, 1, 2}) {
        DkCsbSynth c;
        c.name = "c" + std::to_string(mode);
        c.kind = 1;
        c.childMode = mode;
        c.children = {"t0", "t1", "t2"};
        // Halves the level, which is the 0.5 in the expected value below.
        c.volume = 500;
        sheet.synths.push_back(c);
        // The cue's id equals the mode, so SetCueById(1) further down picks the random container.
        sheet.cues.push_back({c.name, mode, c.name, "", 0});
    }
    attach(sheet);
    CriAuPlayer* p = player();
    p->SetCue("c0", nullptr);
    p->Start(nullptr);
    const double all = rms(pull(4800)[2]);
    // Sines of different frequencies add by power, so three equal ones are sqrt(3) times as loud
    // as one: 0.5 * 1.732 * 0.244 * 0.7071 is about 0.15. The 4800 frames hold whole periods of
    // all three tones.
    EXPECT_NEAR(all, 0.5 * std::sqrt(3.0) * 8000 / 32768 * 0.70710678, 0.01);
    std::vector<double> turns;
    // The fourth start must come round to the first tone. The place in the sequence is kept
    // although the cue is set anew before each start.
    for (int i = 0; i < 4; ++i) {
        p->SetCue("c2", nullptr);
        p->Start(nullptr);
        turns.push_back(pitch(pull(4800)[2], 48000));
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(turns[i], tones[i % 3], 5.0) << i;
    p->SetCueById(1, nullptr);
    p->Start(nullptr);
    const double one = pitch(pull(4800)[2], 48000);
    // Any of the three is right, as the choice is random; how evenly they are chosen is not
    // tested.
    EXPECT_TRUE(std::any_of(std::begin(tones), std::end(tones), [&](double t) {
        return std::fabs(t - one) < 5.0;
    })) << one;
}

TEST_F(AudioRender, SpeedScalesTheRateByItsPatternAndResetForgetsIt) {
    DkCsbSheet sheet = oneCueSheet("gear", {}, 1, 48000, 9600, true);
    DkAdpcmOptions options;
    sheet.elements[0].waveform = dkAdpcmEncode(sine(600, 48000, 9600, 1, 8000), 1, options);
    // The entry carries the aisac's controlName, not its name "rate".
    sheet.synths[0].aisacList = "Speed\n";
    DkCsbAisac speed;
    speed.name = "rate";
    speed.controlName = "Speed";
    // Control 0 -> 0.5, 1 -> 2.0; the default control 0 gives half speed.
    speed.pattern = {0, 0, 0, 0, 0x3F, 0, 0, 0, 0x3F, 0x80, 0, 0, 0x40, 0, 0, 0};
    speed.scale = 0;
    sheet.aisacs = {speed};
    attach(sheet);
    CriAuPlayer* p = player();
    p->SetCue("gear", nullptr);
    p->Start(nullptr);
    // At control 0 the 600 Hz tone plays at half speed, so 300 Hz; at control 1 the factor is 2,
    // so 1200 Hz.
    EXPECT_NEAR(pitch(pull(9600)[2], 48000), 300.0, 3.0);
    p->SetControlByName("Speed", 1.0f, nullptr);
    EXPECT_NEAR(pitch(pull(9600)[2], 48000), 300.0, 3.0);  // not until the update
    p->UpdateParameters(nullptr);
    EXPECT_NEAR(pitch(pull(9600)[2], 48000), 1200.0, 6.0);
    // The reset drops the control value, and the start after it plays with the default control 0
    // again.
    p->ResetParameters(nullptr);
    p->Start(nullptr);
    EXPECT_NEAR(pitch(pull(9600)[2], 48000), 300.0, 3.0);
}

TEST_F(AudioRender, ReleasedSheetSilencesItsPlayersEvenWhileTheyFade) {
    CriAuCueSheet* sheet = attachTone("ring", 500, 960, true);
    CriAuPlayer* p = player();
    CriAuPlayer* q = player();
    p->SetCue("ring", nullptr);
    q->SetCue("ring", nullptr);
    p->Start(nullptr);
    q->Start(nullptr);
    q->StopWithMode(1, nullptr);  // fading, still reading the sheet
    // Both players have voices that read the waveform out of the sheet's memory, so these must be
    // cut off before it goes, the fading one included. The sheet object itself stays alive, and
    // TearDown still detaches and releases it.
    sheet->ReleaseLoadedBinary(nullptr);
    EXPECT_EQ(p->GetStatus(nullptr), CRIAUPLAYER_STATUS_STOP);
    EXPECT_FALSE(object->IsBusy(nullptr));
    EXPECT_EQ(rms(pull(1024)[2]), 0.0);
    p->Start(nullptr);  // its cue went with the sheet
    EXPECT_EQ(p->GetStatus(nullptr), CRIAUPLAYER_STATUS_ERROR);
}

TEST_F(AudioRender, WaveformsThatCannotPlayEndInError) {
    DkAdpcmOptions options;
    std::vector<uint8_t> shortData = dkAdpcmEncode(sine(500, 48000, 960, 1, 8000), 1, options);
    // The data now ends 18 bytes early while the sheet still promises 960 samples. Start has to
    // refuse it, since playing on would read past the end.
    shortData.resize(shortData.size() - 18);
    attach(oneCueSheet("short", shortData, 1, 48000, 960, false));
    attach(oneCueSheet("streamed", {}, 1, 48000, 960, false));  // no stream binder
    CriAuPlayer* p = player();
    for (const char* cue : {"short", "streamed"}) {
        p->SetCue(cue, nullptr);
        p->Start(nullptr);
        EXPECT_EQ(p->GetStatus(nullptr), CRIAUPLAYER_STATUS_ERROR) << cue;
    }
    // A start that fails must not keep a voice.
    EXPECT_FALSE(object->IsBusy(nullptr));
    EXPECT_EQ(rms(pull(512)[2]), 0.0);
}

// Uses a renderer of two one-channel voices, as the fixture's hundred would not run out. Its
// object, sheet and players are unknown to the fixture, so they are taken down by hand in the same
// order, and the fixture's block count would show one left behind.
TEST_F(AudioRender, VoicesRunOutAsAnErrorNotACrash) {
    const CriSoundRendererBasicConfig config{48000.0f, 128, 2, 1};
    CriSoundRendererBasic* small = CriSoundRendererBasic::Create(heap, &config, nullptr);
    CriAuObj* o = CriAuObj::Create(heap, small, "Small", nullptr);
    DkCsbSheet sheet = oneCueSheet("s", {}, 1, 48000, 960, true);
    DkAdpcmOptions options;
    sheet.elements[0].waveform = dkAdpcmEncode(sine(500, 48000, 960, 1, 8000), 1, options);
    const std::vector<uint8_t> bytes = dkCsbWrite(sheet);
    CriAuCueSheet* s = criAuCueSheet_Create(heap, nullptr);
    s->LoadFromMemory(bytes.data(), static_cast<CriUint32>(bytes.size()), nullptr);
    o->AttachCueSheet(s, nullptr);
    CriAuPlayer* players[3];
    for (CriAuPlayer*& p : players) {
        p = CriAuPlayer::Create(o, nullptr);
        p->SetCue("s", nullptr);
        p->Start(nullptr);
    }
    // No frames are pulled and the cue loops, so the first two players keep both voices and the
    // third finds none.
    EXPECT_EQ(players[1]->GetStatus(nullptr), CRIAUPLAYER_STATUS_PLAYING);
    EXPECT_EQ(players[2]->GetStatus(nullptr), CRIAUPLAYER_STATUS_ERROR);
    for (CriAuPlayer* p : players)
        p->Destroy(nullptr);
    o->DetachCueSheet(s, nullptr);
    s->Release(nullptr);
    o->Destroy(nullptr);
    small->Destroy(nullptr);
}

// Each case spoils one field of a configuration that is otherwise valid, and the single message
// must name that field.
TEST_F(AudioRender, BadRendererSettingsAreNamed) {
    struct Case {
        CriSoundRendererBasicConfig config;
        const char* name;
    } cases[] = {
        {{44100.0f, 128, 100, 2}, "srate"},
        {{48000.0f, 100, 100, 2}, "num_samples_output"},
        {{48000.0f, 8192, 100, 2}, "num_samples_output"},
        {{48000.0f, 128, 0, 2}, "max_voices"},
        {{48000.0f, 128, 100, 3}, "max_voice_channels"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the count and the text below belong to this call alone.
        messages().clear();
        CriError err = CRIERR_OK;
        EXPECT_EQ(CriSoundRendererBasic::Create(heap, &c.config, &err), nullptr);
        EXPECT_EQ(err, CRIERR_INVALID_PARAMETER);
        ASSERT_EQ(messages().size(), 1u) << c.name;
        EXPECT_NE(messages()[0].find(c.name), std::string::npos) << messages()[0];
    }
}

}  // namespace
