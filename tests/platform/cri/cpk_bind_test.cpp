// CPK archives bound through the kit's binders: work size, bind status,
// loads by path and by id through the binder, the archive's one open file,
// unbind.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "library/cri_formats/cri_csb.h"
#include "platform/cri/cri.h"
#include "platform/cri/cri_fs_testhooks.h"
#include "platform/cri/cri_loader_factory.h"
#include "tests/platform/cri/kit_root_fixture.h"
#include "tools/datakit/dk_sound.h"

namespace {

// Packs small CPK archives with datakit, binds them through the kit's file system and reads their
// files back. A test writes the archive under the data root, calls bind(), which sizes the work
// memory and runs the server until the analysis is over, and then reads by path or id with load().
// Loads come after a completed bind, and the work memory has to stay in place as long as the
// archive is bound. Other tests count the host files opened, unbind during a read, and load cue
// sheets through the same binder.
std::vector<uint8_t> bytesOf(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Each test gets one binder and one work buffer. bind() refills that buffer, so a test can use one
// bound archive at a time; a second bind would overwrite the memory of the first.
class CpkBindTest : public KitRootTest {
protected:
    CpkBindTest() : KitRootTest("cpkbind_") {}

    void SetUp() override {
        KitRootTest::SetUp();
        // write() does not create folders, and a stream opened in a missing folder fails without a
        // word.
        std::filesystem::create_directories("SOUND");
        startFs();
        // A fatal failure inside startFs() ends just that function, so it has to be asked for here
        // before going on.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(CRIERR_OK, criFsBinder_Create(&binder_));
    }
    void TearDown() override {
        // Tests may leave their archive bound. The binder goes here, while work_, a member, still
        // exists.
        criFsBinder_Destroy(binder_);
        KitRootTest::TearDown();
    }
    static void write(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // Binds path and runs the server until the bind settles.
    CriFsBinderStatus bind(const char* path, CriFsBindId* id) {
        CriSint32 size = 0;
        CriFsBinderHn source = nullptr;
        // The source binder is null: the archive itself is found under the data root and not
        // inside another archive.
        CriFsBinder_GetWorkSizeBindCpk(source, path, &size);
        work_.assign(static_cast<size_t>(size), 0);
        if (criFsBinder_BindCpk(binder_, source, path, work_.data(), size, id) != CRIERR_OK) {
            // NONE means that the bind call was refused outright; ERROR, from the loop below,
            // means that it was accepted and the analysis failed.
            return CRIFSBINDER_STATUS_NONE;
        }
        CriFsBinderStatus status = CRIFSBINDER_STATUS_ANALYZE;
        // Gives up after 5000 tries with a millisecond's sleep between them, at least five
        // seconds. The result is then still ANALYZE, so the caller's check fails instead of the
        // test hanging.
        for (int i = 0; i < 5000 && status == CRIFSBINDER_STATUS_ANALYZE; ++i) {
            criFs_ExecuteServer();
            criFsBinder_GetStatus(*id, &status);
            if (status == CRIFSBINDER_STATUS_ANALYZE)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return status;
    }
    // Loads by id or path through the binder (or by path from the data root).
    std::string load(bool byId, const char* path, CriSint32 id, bool throughBinder = true) {
        CriFsLoaderHn loader = nullptr;
        EXPECT_EQ(CRIERR_OK, criFsLoader_Create(&loader));
        // Reads at most 64 bytes, enough for the short texts used here; a longer file would come
        // back cut.
        std::vector<char> buffer(64, 0);
        if (byId) {
            criFsLoader_LoadById(loader, binder_, id, 0, 64, buffer.data(), 64);
        } else {
            criFsLoader_Load(loader, throughBinder ? binder_ : nullptr, path, 0, 64, buffer.data(),
                             64);
        }
        // The loader writes into the local buffer, so the wait has to come before the buffer or
        // the loader goes away.
        const CriFsLoaderStatus status = waitLoader(loader);
        CriSint64 got = 0;
        criFsLoader_GetLoadedSize(loader, &got);
        criFsLoader_Destroy(loader);
        // The string is built from the size reported by the loader, so the zeros after a short
        // file do not become part of it.
        return status == CRIFSLOADER_STATUS_COMPLETE
                   ? std::string(buffer.data(), static_cast<size_t>(got))
                   : "<error>";
    }

    std::vector<char> work_;
    CriFsBinderHn binder_ = nullptr;
};

TEST_F(CpkBindTest, BindsAndLoadsThroughTheArchive) {
    DkCpkOptions options;
    options.version = 8;
    options.itoc = DK_CPK_ITOC_EID;
    write("SOUND/MUSIC.CPK", dkCpkWrite({{"BGM", "SONG1.ADX", 4, bytesOf("first song"), 0, ""},
                                         {"BGM", "SONG2.ADX", 9, bytesOf("second"), 0, ""}},
                                        options));
    CriFsBindId id = 0;
    // The file was written in capitals and is bound in lower case, so names of host files are
    // matched without regard to case.
    ASSERT_EQ(CRIFSBINDER_STATUS_COMPLETE, bind("sound/music.cpk", &id))
        << (messages().empty() ? "" : messages()[0]);
    CriSint64 size = 0;
    // Names inside the archive also match in another case and with a backslash as separator. The
    // sizes expected are the lengths of the texts: 6 for "second", 10 for "first song".
    criFsBinder_GetFileSize(binder_, "bgm\\song2.adx", &size);
    EXPECT_EQ(6, size);
    criFsBinder_GetFileSizeById(binder_, 4, &size);
    EXPECT_EQ(10, size);
    EXPECT_EQ("first song", load(false, "BGM/SONG1.ADX", 0));
    EXPECT_EQ("second", load(true, nullptr, 9));
    criFsBinder_GetFileSize(binder_, "BGM/SONG3.ADX", &size);
    // An unknown name overwrites size with -1; the 10 from the query before must not remain.
    EXPECT_EQ(-1, size);

    EXPECT_EQ(CRIERR_OK, criFsBinder_Unbind(id));
    criFsBinder_GetFileSize(binder_, "BGM/SONG1.ADX", &size);
    // SONG1 was found before the unbind, so the -1 shows that its entry went with the archive.
    EXPECT_EQ(-1, size);
}

TEST_F(CpkBindTest, WorkSizeCoversTheTables) {
    std::vector<DkCpkFile> files;
    for (uint32_t i = 0; i < 300; ++i)
        files.push_back({"DIR", "FILE" + std::to_string(i) + ".BIN", i, bytesOf("x"), 0, ""});
    DkCpkOptions options;
    // The other tests that set this option use DK_CPK_ITOC_EID, so the load by id below covers a
    // second way of storing ids.
    options.itoc = DK_CPK_ITOC_DATA;
    write("SOUND/BIG.CPK", dkCpkWrite(files, options));
    CriSint32 small = 0, big = 0;
    write("SOUND/ONE.CPK", dkCpkWrite({files[0]}, options));
    ASSERT_EQ(CRIERR_OK, CriFsBinder_GetWorkSizeBindCpk(nullptr, "SOUND/ONE.CPK", &small));
    ASSERT_EQ(CRIERR_OK, CriFsBinder_GetWorkSizeBindCpk(nullptr, "SOUND/BIG.CPK", &big));
    // 300 entries must ask for more memory than a single one, which a fixed work size would not
    // do.
    EXPECT_GT(big, small);
    CriFsBindId id = 0;
    ASSERT_EQ(CRIFSBINDER_STATUS_COMPLETE, bind("SOUND/BIG.CPK", &id));
    // The last file by name and one from the middle by id: tables cut short by too small a work
    // area would lose entries.
    EXPECT_EQ("x", load(false, "DIR/FILE299.BIN", 0));
    EXPECT_EQ("x", load(true, nullptr, 150));
}

TEST_F(CpkBindTest, BrokenOrMissingArchivesDoNotBind) {
    write("SOUND/BAD.CPK", std::vector<uint8_t>(4096, 0x42));
    CriFsBindId id = 0;
    EXPECT_EQ(CRIFSBINDER_STATUS_ERROR, bind("SOUND/BAD.CPK", &id));
    // An archive that fails in the analysis still has an id, because the bind itself was accepted.
    // A missing file is refused by the call, and its id is 0.
    EXPECT_NE(0u, id);
    CriSint32 size = 0;
    EXPECT_EQ(CRIERR_NG, CriFsBinder_GetWorkSizeBindCpk(nullptr, "SOUND/NONE.CPK", &size));
    EXPECT_GT(size, 0);  // still enough to try
    EXPECT_EQ(CRIFSBINDER_STATUS_NONE, bind("SOUND/NONE.CPK", &id));
    EXPECT_EQ(0u, id);
}

TEST_F(CpkBindTest, ABoundArchiveIsOpenedOnceUntilItIsUnbound) {
    std::vector<DkCpkFile> files;
    for (uint32_t i = 0; i < 20; ++i)
        files.push_back({"BGM", "SONG" + std::to_string(i) + ".ADX", i,
                         bytesOf("song " + std::to_string(i)), 0, ""});
    DkCpkOptions options;
    options.itoc = DK_CPK_ITOC_EID;
    write("SOUND/MUSIC.CPK", dkCpkWrite(files, options));
    write("LOOSE.BIN", bytesOf("loose"));
    // `opened` counts all opens so far and `open` the files open now. An open followed by a close
    // shows in the first and not in the second, so both are compared.
    const CriFsHostFileCounts before = criFsTest_HostFileCounts();
    CriFsBindId id = 0;
    ASSERT_EQ(CRIFSBINDER_STATUS_COMPLETE, bind("SOUND/MUSIC.CPK", &id));
    const CriFsHostFileCounts bound = criFsTest_HostFileCounts();
    EXPECT_EQ(before.open + 1, bound.open);  // the archive's file, read by the analyzer too
    for (int round = 0; round < 3; ++round) {
        for (uint32_t i = 0; i < 20; ++i) {
            const std::string path = "BGM/SONG" + std::to_string(i) + ".ADX";
            // Odd numbers are loaded by id and even ones by path, so both ways must read through
            // the file that is already open.
            ASSERT_EQ("song " + std::to_string(i), load(i % 2 == 1, path.c_str(), CriSint32(i)));
        }
    }
    const CriFsHostFileCounts loaded = criFsTest_HostFileCounts();
    EXPECT_EQ(bound.opened, loaded.opened);  // 60 reads, no open
    EXPECT_EQ(bound.open, loaded.open);
    // A file outside the archive is opened for its read and closed after it.
    EXPECT_EQ("loose", load(false, "LOOSE.BIN", 0, false));
    EXPECT_EQ(loaded.opened + 1, criFsTest_HostFileCounts().opened);
    EXPECT_EQ(loaded.open, criFsTest_HostFileCounts().open);

    EXPECT_EQ(CRIERR_OK, criFsBinder_Unbind(id));
    EXPECT_EQ(before.open, criFsTest_HostFileCounts().open);
}

TEST_F(CpkBindTest, AReadInFlightKeepsTheArchiveFileUntilItEnds) {
    // Large enough to be read in many pieces, so the unbind meets the read.
    std::vector<uint8_t> big(8 << 20);
    // The shift adds 1 for each 4096 bytes, so neighbouring blocks differ: byte 0 is 0 and byte
    // 4096 is 1. A piece read from the block next to its own would show in the comparison.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
    write("SOUND/BIG.CPK", dkCpkWrite({{"", "BIG.BIN", 0, big, 0, ""}}, {}));
    const CriSint64 openBefore = criFsTest_HostFileCounts().open;
    CriFsBindId id = 0;
    ASSERT_EQ(CRIFSBINDER_STATUS_COMPLETE, bind("SOUND/BIG.CPK", &id));
    CriFsLoaderHn loader = nullptr;
    ASSERT_EQ(CRIERR_OK, criFsLoader_Create(&loader));
    std::vector<uint8_t> buffer(big.size());
    ASSERT_EQ(CRIERR_OK, criFsLoader_Load(loader, binder_, "BIG.BIN", 0, CriSint64(big.size()),
                                          buffer.data(), CriSint64(buffer.size())));
    // Unbinds straight after starting the load, without waiting. The read must still end with the
    // right bytes, so it needs its own hold on the archive's file.
    EXPECT_EQ(CRIERR_OK, criFsBinder_Unbind(id));
    EXPECT_EQ(CRIFSLOADER_STATUS_COMPLETE, waitLoader(loader));
    EXPECT_TRUE(buffer == big);
    criFsLoader_Destroy(loader);
    // Back to the earlier count: the end of the read closes the file that the unbind had to leave
    // open.
    EXPECT_EQ(openBefore, criFsTest_HostFileCounts().open);
}

TEST_F(CpkBindTest, CueSheetsLoadThroughTheKitLoader) {
    DkCsbSheet sheet;
    sheet.cues = {{"Ok", 3, "s", "", 0}};
    DkCsbSynth synth;
    synth.name = "s";
    // The sheet has no element "w". That does not matter here, as the sheet is loaded and its cue
    // looked up, but never played.
    synth.children = {"w"};
    sheet.synths = {synth};
    const std::vector<uint8_t> csb = dkCsbWrite(sheet);
    write("SOUND/FX.CSB", csb);
    write("SOUND/PACK.CPK", dkCpkWrite({{"CSB", "INNER.CSB", 1, csb, 0, ""}}, {}));
    CriFsBindId id = 0;
    ASSERT_EQ(CRIFSBINDER_STATUS_COMPLETE, bind("SOUND/PACK.CPK", &id));

    std::vector<uint8_t> memory(1 << 20);
    CriHeap heap = criHeap_Create(memory.data(), static_cast<CriSint32>(memory.size()));
    // Has to be set before LoadFile. The setting is shared by the whole process, so it is put back
    // to null at the end and does not reach other tests.
    criAuFileLoader_SetCreationCallback(criAuFileLoader_CreateOnKitLoader, nullptr);
    // The same sheet is loaded twice: as a loose file with no binder, then out of the bound
    // archive.
    for (CriFsBinderHn through : {static_cast<CriFsBinderHn>(nullptr), binder_}) {
        CriError err;
        CriAuCueSheet* cues = criAuCueSheet_Create(heap, &err);
        ASSERT_NE(nullptr, cues);
        cues->LoadFile(through, through ? "CSB/INNER.CSB" : "SOUND/FX.CSB", &err);
        EXPECT_EQ(CRIERR_OK, err);
        CriSint32 status = CRIAU_CUESHEET_LOADSTATUS_LOADING;
        // LoadFile reports just that the load has started, so the outcome is polled, with the same
        // limit as in bind().
        for (int i = 0; i < 5000 && status == CRIAU_CUESHEET_LOADSTATUS_LOADING; ++i) {
            status = cues->GetLoadStatus(&err);
            if (status == CRIAU_CUESHEET_LOADSTATUS_LOADING)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(CRIAU_CUESHEET_LOADSTATUS_LOADED, status);
        EXPECT_EQ(3, cues->GetCueIdByName("Ok", &err));
        cues->Release(&err);
    }
    // Both sheets have been released by now, so a block still counted is one that the loading left
    // behind.
    EXPECT_EQ(0, criHeap_GetNumBlocks(heap));
    criAuFileLoader_SetCreationCallback(nullptr, nullptr);
    criHeap_Destroy(heap);
}

}  // namespace
