// The sound manager: start-up, cue-sheet loads and the music archive through
// "# LOAD CUESHEET #" tasks, slot release and shutdown.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "library/cri_formats/cri_au_loader.h"
#include "platform/cri/cri_loader_factory.h"
#include "tests/morwell/sound_fixture.h"

namespace {

// The paths are relative: the fixture makes its data root the current directory before the file
// layer starts.
constexpr const char* kEffects = "SOUND/SND_FX.CSB";
constexpr const char* kMusic = "SOUND/VELKODL_SNG01.CSB";
constexpr const char* kArchive = "SOUND/VELKODL_SNG01.CPK";

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Whether the sound object finds a cue (an attached sheet holds it).
bool attached(const char* cue) {
    // A throwaway player asks for the cue and is destroyed before the result is returned, so the
    // check leaves no player behind. The error starts as CRIERR_NG, so the cue counts as found
    // only if SetCue reports CRIERR_OK.
    CriAuPlayer* p = CriAuPlayer::Create(kySoundGetManager()->soundObject, nullptr);
    CriError err = CRIERR_NG;
    p->SetCue(cue, &err);
    p->Destroy(nullptr);
    return err == CRIERR_OK;
}

using SoundManager = SoundTest;

TEST_F(SoundManager, StartsWithItsKitObjectsAndNoCueOrMusicPlayer) {
    const KY_SOUND_MANAGER* m = kySoundGetManager();
    EXPECT_STREQ(criHeap_GetTag(m->csbHeap, m->csbWork), "kyCriWork_csb");
    EXPECT_STREQ(criHeap_GetTag(m->streamHeap, m->streamWork), "kyCriWork_strm");
    EXPECT_NE(m->renderer, nullptr);
    EXPECT_NE(m->output, nullptr);
    for (int i = 0; i < KY_SOUND_NUM_SLOTS; ++i) {
        EXPECT_EQ(m->cueSheets[i], nullptr);
        EXPECT_EQ(m->loadStatus[i], 0);
    }
    for (CriAuPlayer* p : m->players)
        EXPECT_EQ(p, nullptr);
    EXPECT_FALSE(m->soundObject->IsBusy(nullptr));
    // With no players created yet, playing a cue has to report an error.
    EXPECT_EQ(kySoundPlayCue(0, "snd_sng_title"), CRIERR_NG);
}

TEST_F(SoundManager, EffectsSheetIsAttachedOnceLoaded) {
    kySoundLoadCueSheet(kEffects, 1, 4096);
    EXPECT_TRUE(hasTask("# LOAD CUESHEET #"));
    ASSERT_TRUE(runUntil([] { return kySoundGetManager()->loadStatus[1] == KY_SOUND_LOADED; }));
    // The loaded status alone does not finish the job: one more frame gives the load task a pass,
    // after which the sheet is attached and the task gone.
    frame();
    EXPECT_FALSE(hasTask("# LOAD CUESHEET #"));
    EXPECT_TRUE(attached("Ok"));
    kySoundPlayObjectCue("Ok");
    EXPECT_TRUE(kySoundGetManager()->soundObject->IsBusy(nullptr));
    // The output is stopped in this fixture, so the cue sounds only in the frames pulled here.
    EXPECT_GT(rms(mix(2400)), 0.1);
    kySoundReleaseCueSheet(1);
    EXPECT_EQ(kySoundGetManager()->cueSheets[1], nullptr);
    EXPECT_EQ(kySoundGetManager()->loadStatus[1], KY_SOUND_LOADED);  // left as it was
    EXPECT_FALSE(attached("Ok"));
}

TEST_F(SoundManager, MusicSheetWaitsForItsArchiveThenGetsItsPlayers) {
    KY_SOUND_MANAGER* m = kySoundGetManager();
    kySoundLoadCueSheet(kMusic, 2, 4096);
    ASSERT_TRUE(runUntil([m] { return m->loadStatus[2] == KY_SOUND_LOADED; }));
    // Extra frames show that the sheet really waits: it is loaded, but without its archive neither
    // the cue nor the players appear.
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_FALSE(attached("snd_sng_title"));
    EXPECT_EQ(m->players[0], nullptr);

    kySoundBindStreamArchive(kArchive, 4096);
    EXPECT_STREQ(criHeap_GetTag(m->streamHeap, m->binderWork), "bndr_work");
    // Waiting for the first player is enough. The checks that follow run no further frame, so the
    // bind status, the other players and the attached sheet must all be ready by then.
    ASSERT_TRUE(runUntil([m] { return m->players[0] != nullptr; }));
    EXPECT_EQ(m->bindStatus, KY_SOUND_BOUND);
    for (CriAuPlayer* p : m->players)
        EXPECT_NE(p, nullptr);
    EXPECT_TRUE(attached("snd_sng_title"));

    EXPECT_EQ(kySoundPlayCue(3, "snd_sng_title"), CRIERR_OK);
    EXPECT_EQ(m->players[3]->GetStatus(nullptr), CRIAUPLAYER_STATUS_PREP);
    // The cue is streamed, so it starts in PREP and needs frames before it plays. No mixing is
    // pulled until it has reached PLAYING.
    ASSERT_TRUE(
        runUntil([m] { return m->players[3]->GetStatus(nullptr) == CRIAUPLAYER_STATUS_PLAYING; }));
    EXPECT_GT(rms(mix(4800)), 0.05);

    kySoundReleaseCueSheet(2);
    for (CriAuPlayer* p : m->players)
        EXPECT_EQ(p, nullptr);
    EXPECT_EQ(m->cueSheets[2], nullptr);
    EXPECT_EQ(m->streamBinder, nullptr);
    EXPECT_EQ(m->binderWork, nullptr);
    // Exact zero is expected, not merely a quiet signal: nothing may still be sounding once the
    // slot is released.
    EXPECT_EQ(rms(mix(512)), 0.0);
}

TEST_F(SoundManager, MissingSheetReadsFailedWithOneLineAndItsTaskAlive) {
    // The capture spans the load and twenty frames, so a failure reported again on each poll would
    // raise the count above one.
    testing::internal::CaptureStderr();
    kySoundLoadCueSheet("SOUND/NONE.CSB", 1, 4096);
    for (int i = 0; i < 20; ++i)
        frame();
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(kySoundGetManager()->loadStatus[1], KY_SOUND_LOAD_FAILED);
    EXPECT_TRUE(hasTask("# LOAD CUESHEET #"));
    EXPECT_EQ(count(out, "SOUND/NONE.CSB"), 1u) << out;
    // Releasing the slot ends the task that polled it.
    kySoundReleaseCueSheet(1);
    frame();
    EXPECT_FALSE(hasTask("# LOAD CUESHEET #"));
}

TEST_F(SoundManager, ABrokenSheetIsOneLineNamingItWithTheKitsCause) {
    // Not a table at all, and a sheet cut short inside its table.
    std::ifstream sample(root() / kEffects, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(sample)), {});
    struct Case {
        std::string name;
        std::string bytes;
        int slot;  // one each: a slot keeps the status it last read
    };
    const Case broken[] = {
        {"SOUND/GARBAGE.CSB", "garbage, not a cue sheet", 0},
        {"SOUND/CUT.CSB", whole.substr(0, 100), 3},
    };
    for (const Case& c : broken) {
        SCOPED_TRACE(c.name);
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before the load opens the file.
        std::ofstream(root() / c.name, std::ios::binary) << c.bytes;
        testing::internal::CaptureStderr();
        kySoundLoadCueSheet(c.name.c_str(), c.slot, 4096);
        const int slot = c.slot;
        const bool failed = runUntil(
            [slot] { return kySoundGetManager()->loadStatus[slot] == KY_SOUND_LOAD_FAILED; });
        // Further frames after the failure would bring out a repeated message; the newline count
        // must still be one.
        for (int i = 0; i < 5; ++i)
            frame();
        const std::string out = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(failed);
        EXPECT_EQ(count(out, "\n"), 1u) << out;
        const std::string line = "kySound: cue sheet " + c.name + " did not load (slot " +
                                 std::to_string(c.slot) + "): E";
        // Position 0 means the output begins with this text, whose final E starts the kit's own
        // message. The next check rejects 4294967295, which is -1 printed as an unsigned 32-bit
        // value.
        EXPECT_EQ(out.find(line), 0u) << out;
        EXPECT_EQ(out.find("4294967295"), std::string::npos) << out;
        kySoundReleaseCueSheet(c.slot);
        frame();
    }
    // Without a sheet to hold its messages, the kit's own line shows its code signed.
    testing::internal::CaptureStderr();
    kyFileErrorCallback("E0000TEST", static_cast<uint32_t>(-1), 7);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "E0000TEST (-1, 7)\n");
}

TEST_F(SoundManager, NoCueSheetFromTheKitLeavesTheSlotEmptyAndFailed) {
    criAuFileLoader_SetCreationCallback(nullptr, nullptr);
    testing::internal::CaptureStderr();
    kySoundLoadCueSheet(kEffects, 1, 4096);
    const std::string out = testing::internal::GetCapturedStderr();
    // The callback is shared by the whole program, so it is put back before any check, and later
    // tests can load sheets again.
    criAuFileLoader_SetCreationCallback(criAuFileLoader_CreateOnKitLoader, nullptr);
    EXPECT_EQ(kySoundGetManager()->cueSheets[1], nullptr);
    EXPECT_EQ(kySoundGetManager()->loadStatus[1], KY_SOUND_LOAD_FAILED);
    EXPECT_FALSE(hasTask("# LOAD CUESHEET #"));
    EXPECT_NE(out.find(kEffects), std::string::npos) << out;
    for (int i = 0; i < 5; ++i)
        frame();
    kySoundReleaseCueSheet(1);
}

TEST_F(SoundManager, ShutdownGivesUpOnCuesThatNeverEnd) {
    // The output is stopped, so nothing mixes and the fading cue never ends.
    kySoundLoadCueSheet(kEffects, 1, 4096);
    ASSERT_TRUE(runUntil([] { return kySoundGetManager()->loadStatus[1] == KY_SOUND_LOADED; }));
    frame();
    kySoundPlayObjectCue("Lorry");
    testing::internal::CaptureStderr();
    // This also clears the fixture's flag, so TearDown does not shut the sound layer down a second
    // time.
    exitSound();
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("still sound"), std::string::npos) << out;
}

class SoundManagerMixing : public SoundTest {
protected:
    // Passing false leaves the output running, so cues advance and fade without the test pulling
    // the mixer.
    SoundManagerMixing() : SoundTest(false) {}
};

TEST_F(SoundManagerMixing, ShutdownWaitsUntilTheStoppedCuesHaveFaded) {
    kySoundLoadCueSheet(kEffects, 1, 4096);
    ASSERT_TRUE(runUntil([] { return kySoundGetManager()->loadStatus[1] == KY_SOUND_LOADED; }));
    frame();
    kySoundPlayObjectCue("Lorry");
    CriAuObj* object = kySoundGetManager()->soundObject;
    EXPECT_TRUE(object->IsBusy(nullptr));
    testing::internal::CaptureStderr();
    // The cue is stopped just before shutdown. With the output running its fade can end, so the
    // message about cues that still sound must not appear.
    object->Stop(1, nullptr);
    exitSound();
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.find("still sound"), std::string::npos) << out;
    EXPECT_EQ(kySoundGetManager()->soundObject, nullptr);
}

}  // namespace
