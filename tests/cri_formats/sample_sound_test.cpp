// The sample sound files open with the readers and hold the cues the game plays.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "library/cri_formats/cri_cpk.h"
#include "library/cri_formats/cri_csb.h"
#include "tests/cri_formats/cri_test_util.h"
#include "tools/datakit/dk_sound.h"

namespace {

// Writes sample sound files to a temporary directory, then opens them from memory with the
// library's own readers. Two cue sheets are loaded in turn on one heap and queried by cue name.
// The archive is then mounted through a small in-memory reader, and the id the second sheet gave
// for its title cue has to find the matching file in it. The file loader hook must be set before
// the sheets load and cleared before its local state goes away.
std::vector<uint8_t> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(SampleSound, CueSheetsAndArchiveOpen) {
    // The process id in the name keeps test processes running side by side apart; anything left
    // under the same name is deleted before writing.
    const auto dir =
        std::filesystem::temp_directory_path() / ("sample_sound_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(dkWriteSampleSound(dir.string()));
    std::vector<uint8_t> memory(4 << 20);
    CriHeap heap = criHeap_Create(memory.data(), static_cast<CriSint32>(memory.size()));
    CriAuMemoryFiles files{};
    criAuFileLoader_SetCreationCallback(criAuFileLoader_CreateOnMemory, &files);
    ErrorCapture errors;
    CriError err;

    const std::vector<uint8_t> fx = readFile(dir / "SOUND/SND_FX.CSB");
    CriAuCueSheet* sheet = criAuCueSheet_Create(heap, &err);
    sheet->LoadFromMemory(fx.data(), static_cast<CriUint32>(fx.size()), &err);
    ASSERT_EQ(err, CRIERR_OK) << errors.joined();
    for (const char* cue : {"Ok", "Cancel", "Cursol", "Window", "Jump", "Ring2"}) {
        EXPECT_GE(sheet->GetCueIdByName(cue, &err), 0) << cue;
        EXPECT_EQ(sheet->GetVoiceCountByCueName(cue, &err), 1) << cue;
    }
    sheet->Release(&err);

    const std::vector<uint8_t> music = readFile(dir / "SOUND/VELKODL_SNG01.CSB");
    sheet = criAuCueSheet_Create(heap, &err);
    sheet->LoadFromMemory(music.data(), static_cast<CriUint32>(music.size()), &err);
    ASSERT_EQ(err, CRIERR_OK) << errors.joined();
    const CriSint32 title = sheet->GetCueIdByName("snd_sng_title", &err);
    EXPECT_GE(title, 0);
    sheet->Release(&err);

    std::vector<uint8_t> cpk = readFile(dir / "SOUND/VELKODL_SNG01.CPK");
    std::vector<uint8_t> work(1 << 20);
    CriCpkAnalyzer an;
    criCpkAnalyzer_Initialize(&an, work.data(), static_cast<uint32_t>(work.size()));
    struct Reader {
        std::vector<uint8_t>* bytes;
        int64_t loaded = 0;
    } reader{&cpk};
    const CriCpkLocation where{
        [](void* user, CriCpkReader* out) -> int32_t {
            *out = CriCpkReader{
                user,
                [](void* o, int64_t off, uint32_t n, void* b) -> int32_t {
                    auto* r = static_cast<Reader*>(o);
                    // Clamps a read at the end of the archive: with 100 bytes, offset 90 and a
                    // request for 32, loaded becomes 10. The size callback below reports that
                    // count.
                    r->loaded = std::min<int64_t>(n, static_cast<int64_t>(r->bytes->size()) - off);
                    std::memcpy(b, r->bytes->data() + off, static_cast<size_t>(r->loaded));
                    return 1;
                },
                [](void*) -> int32_t { return 2; },
                [](void* o) -> int64_t { return static_cast<Reader*>(o)->loaded; }, [](void*) {}};
            return 1;
        },
        &reader, 0, static_cast<int64_t>(cpk.size())};
    criCpkAnalyzer_Mount(&an, &where);
    // Mounting advances one step per call, so it is polled; the bound of 20 turns a stuck mount
    // into a failed assertion instead of a hang.
    for (int i = 0; i < 20 && an.state != CRI_CPK_STATE_MOUNTED && an.state != CRI_CPK_STATE_FAILED;
         ++i)
        criCpkAnalyzer_Step(&an);
    ASSERT_EQ(an.state, CRI_CPK_STATE_MOUNTED) << errors.joined();
    CriCpkFileInfo f;
    EXPECT_TRUE(criCpkAnalyzer_GetFileByPath(&an, "snd_sng_title.ADX", &f));
    // Cue id and archive file id must be the same number, since title came from the cue sheet.
    EXPECT_TRUE(criCpkAnalyzer_GetFileById(&an, static_cast<uint32_t>(title), &f));
    EXPECT_STREQ(f.fileName, "snd_sng_title.ADX");
    criCpkAnalyzer_Finalize(&an);

    // The hook holds the address of the local files object, so it is cleared while that object
    // still exists.
    criAuFileLoader_SetCreationCallback(nullptr, nullptr);
    criHeap_Destroy(heap);
    std::filesystem::remove_all(dir);
}

}  // namespace
