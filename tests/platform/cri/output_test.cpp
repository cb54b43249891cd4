// The sample outputs on their own threads: what they pull, and the renderer
// pulled by a real output while the main thread plays, pauses and stops cues.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/cri/au_output.h"
#include "tests/platform/cri/audio_fixture.h"

namespace {

// Runs the dummy and the real sound output on their own threads against a callback, first one that
// only counts and checks pulls, then one that forwards them to the renderer while the main thread
// drives players. The counters are atomic because the output's thread writes them while the test
// polls them. Each output gets its callback before Start, and Stop comes before Destroy, since the
// callback uses data owned by the test.
struct Pulls {
    std::atomic<int> calls{0};
    std::atomic<long> frames{0};
    std::atomic<int> bad{0};  // pulls that break the output's rules
};

CriSint32 record(void* user, CriSint32 channels, CriFloat32* const* buffers, CriSint32 n) {
    auto* p = static_cast<Pulls*>(user);
    // A bad pull is only counted here and asserted on the main thread after Stop.
    if (channels != kCriAuRendererChannels || n <= 0 || n % kCriAuOutputBlock != 0 ||
        n > kCriAuOutputMaxPull)
        ++p->bad;
    for (CriSint32 ch = 0; ch < channels; ++ch)
        for (CriSint32 i = 0; i < n; ++i)
            buffers[ch][i] = 0.0f;
    ++p->calls;
    p->frames += n;
    return n;
}

// Polls up to 2000 times with a millisecond between, then loads once more so that frames arriving
// during the last sleep still count.
bool waitFor(const std::atomic<long>& frames, long atLeast) {
    for (int i = 0; i < 2000 && frames.load() < atLeast; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return frames.load() >= atLeast;
}

TEST(AudioOutput, BothOutputsPullSixChannelsInBlocksAndStopForGood) {
    CriSmpSoundOutput::InitializeLibrary();
    for (CriSmpSoundOutput* output : {criAuOutput_CreateDummy(), CriSmpSoundOutput::Create()}) {
        ASSERT_NE(output, nullptr);
        // Lives for one pass of the loop, so the output must have stopped pulling before the pass
        // ends.
        Pulls pulls;
        output->SetCallback(record, &pulls);
        output->Start();
        EXPECT_TRUE(waitFor(pulls.frames, 4800)) << output->GetKind();
        output->Stop();
        const int calls = pulls.calls.load();
        // The call count is taken right after Stop; a pull arriving within these 30 ms would raise
        // it.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(pulls.calls.load(), calls);
        EXPECT_EQ(pulls.bad.load(), 0);
        output->Execute();
        output->Destroy();
    }
    CriSmpSoundOutput::FinalizeLibrary();
}

using AudioThreads = AudioTest;

CriSint32 forward(void* renderer, CriSint32 channels, CriFloat32* const* buffers, CriSint32 n) {
    // GetData takes the frame count before the buffers, the reverse of the callback's order.
    return static_cast<CriSoundRendererBasic*>(renderer)->GetData(channels, n, buffers);
}

TEST_F(AudioThreads, PlayersChangeWhileTheOutputMixes) {
    attachTone("ring", 500, 960, true);
    attachTone("shot", 700, 480, false);
    CriSmpSoundOutput::InitializeLibrary();
    for (CriSmpSoundOutput* output : {criAuOutput_CreateDummy(), CriSmpSoundOutput::Create()}) {
        output->SetCallback(forward, renderer);
        output->Start();
        CriAuPlayer* players[4] = {player(), player(), player(), player()};
        // 4 and 5 share no factor, so every 20 rounds each of the four players meets each of the
        // five actions, ten times over in 200 rounds.
        for (int round = 0; round < 200; ++round) {
            CriAuPlayer* p = players[round % 4];
            switch (round % 5) {
                case 0:
                    p->SetCue("ring", nullptr);
                    p->Start(nullptr);
                    break;
                case 1:
                    p->SetCue("shot", nullptr);
                    p->Start(nullptr);
                    break;
                case 2: p->Pause(!p->IsPaused(nullptr), nullptr); break;
                case 3:
                    // The volume follows the player's index, from 0 for the first to 0.75 for the
                    // last.
                    p->SetVolume(0.25f * (round % 4), nullptr);
                    p->UpdateParameters(nullptr);
                    break;
                default: p->StopWithMode(round % 2, nullptr); break;
            }
            server();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        // The output is still running during this wait, so the players have to become idle while
        // pulls can arrive.
        object->Stop(1, nullptr);
        for (int i = 0; i < 500 && object->IsBusy(nullptr); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_FALSE(object->IsBusy(nullptr));
        output->Stop();
        // The renderer is detached once the output has stopped and before it is destroyed.
        output->SetCallback(nullptr, nullptr);
        output->Destroy();
    }
    CriSmpSoundOutput::FinalizeLibrary();
}

}  // namespace
