// The whole path from a cue to the device: under SDL's disk audio driver the
// device's output goes to a file, where the sample cue's tone must be found
// with its level and pitch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "game/system/core/gs_sound.h"
#include "tests/morwell/sound_fixture.h"

namespace {

class DiskAudio : public SoundTest {
protected:
    DiskAudio() : SoundTest(false) {}

    static std::string file() {
        return (std::filesystem::temp_directory_path() /
                ("quarn_disk_audio_" + std::to_string(::getpid()) + ".raw"))
            .string();
    }
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file().c_str(), 1);
        SoundTest::SetUpTestSuite();
    }
    static void TearDownTestSuite() { std::filesystem::remove(file()); }
};

TEST_F(DiskAudio, ASampleCueReachesTheDeviceAtItsLevelAndPitch) {
    ASSERT_EQ(kySoundGetManager()->output->GetKind(), CRISMP_SOUND_OUTPUT_SDL);
    GS_SOUND_BANK se{}, bgm{};
    gsSoundBankLoadSe(&se, 4096);
    ASSERT_TRUE(runUntil([&] { return gsSoundBankIsReady(&se, &bgm) != 0; }));
    gsSoundReset();
    gsSoundPlaySe(nullptr, "Ok");
    runUntil([] { return false; }, 400);  // the cue lasts 0.2 s
    gsSoundOff();
    gsSoundBankRelease(&se);
    exitSound();  // closes the device, so the file is complete

    std::ifstream in(file(), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<float> left, right;
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        const auto sample = [&](size_t at) {
            return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) |
                                        static_cast<uint8_t>(bytes[at + 1]) << 8);
        };
        left.push_back(sample(i));
        right.push_back(sample(i + 2));
    }
    // The tone is where the signal is loud; measure its middle.
    float peak = 0.0f;
    for (float x : left)
        peak = std::max(peak, std::fabs(x));
    size_t first = left.size(), last = 0;
    for (size_t i = 0; i < left.size(); ++i) {
        if (std::fabs(left[i]) > peak / 2) {
            first = std::min(first, i);
            last = i;
        }
    }
    ASSERT_GT(last, first + 4800) << "no tone in " << left.size() << " frames";
    const size_t from = first + (last - first) / 5, to = last - (last - first) / 5;
    const std::vector<float> tone(left.begin() + from, left.begin() + to);
    // A mono effect at 0.5 of full scale plays on the centre: -3 dB a side.
    EXPECT_NEAR(rms(tone), 0.5 * 0.70710678 * 32768 / std::sqrt(2.0), 8192 * 0.1);
    EXPECT_NEAR(rms(std::vector<float>(right.begin() + from, right.begin() + to)), rms(tone), 50.0);
    size_t crossings = 0, a = 0, b = 0;
    for (size_t i = 1; i < tone.size(); ++i) {
        if (tone[i - 1] < 0 && tone[i] >= 0) {
            a = crossings++ == 0 ? i : a;
            b = i;
        }
    }
    const double hertz = (crossings - 1) * 48000.0 / static_cast<double>(b - a);
    EXPECT_NEAR(hertz, dkSampleEffectTone("Ok").hertz, dkSampleEffectTone("Ok").hertz * 0.02);
}

}  // namespace
