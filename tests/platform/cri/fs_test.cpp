// The kit's file-system side over POSIX: heaps, path resolution, loaders on
// the worker thread and directory binders.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/cri/cri.h"
#include "tests/platform/cri/kit_root_fixture.h"
#include "tools/datakit/datakit.h"

namespace {

// Exercises heaps, path lookup, file loaders and directory binders against real files in a
// temporary directory that the base fixture makes current, so relative names land there. Heap and
// path tests run without the file system started, while loader and binder tests call startFs
// first. A load is issued, polled with waitLoader until it leaves the loading state, and then
// judged by status and bytes. Error reports are checked by counting the messages the fixture has
// recorded since SetUp.
class KitFsTest : public KitRootTest {
protected:
    KitFsTest() : KitRootTest("kitfs_") {}
};

TEST_F(KitFsTest, HeapServesTaggedAlignedBlocksAndMergesFreedOnes) {
    // The 64-byte alignment gives the buffer a known start, which the last allocation of the test
    // is compared with.
    alignas(64) static char memory[4096];
    // Starting from an error value means the check for CRIERR_OK proves that creation wrote it.
    CriError error = CRIERR_NG;
    CriHeap heap = criHeap_Create(memory, sizeof memory, &error);
    ASSERT_NE(nullptr, heap);
    EXPECT_EQ(CRIERR_OK, error);
    void* a = criHeap_Alloc(heap, 100, "crifs_work", 8, &error);
    // 100 is not a multiple of 64, so a block placed straight after a 100-byte one at the buffer's
    // start would be misaligned; it has to move up to offset 128.
    void* b = criHeap_Alloc(heap, 100, "binder_work", 64, &error);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(b) % 64);
    EXPECT_STREQ("binder_work", criHeap_GetTag(heap, b));
    EXPECT_EQ(2, criHeap_GetNumBlocks(heap));
    // The two live blocks already take 200 of the 4096 bytes, so this size cannot fit until both
    // are freed.
    EXPECT_EQ(nullptr, criHeap_Alloc(heap, 4096, "big", 8, &error));
    EXPECT_EQ(CRIERR_FAILED_TO_ALLOCATE_MEMORY, error);
    EXPECT_EQ(1u, messages().size());
    // An alignment of 3 is no power of two, so the call fails as a bad parameter although 16 bytes
    // would fit.
    EXPECT_EQ(nullptr, criHeap_Alloc(heap, 16, "odd", 3, &error));
    EXPECT_EQ(CRIERR_INVALID_PARAMETER, error);
    criHeap_Free(heap, a);
    criHeap_Free(heap, b);
    EXPECT_EQ(nullptr, criHeap_GetTag(heap, b));
    // The block is as large as the buffer and starts at its first byte, so this succeeds only if
    // no freed piece stays separate and no header takes room inside the buffer.
    EXPECT_EQ(memory,
              criHeap_Alloc(heap, 4096, "whole", 1, &error));  // the free parts merged again
    criHeap_Destroy(heap);
}

TEST_F(KitFsTest, PathsResolveInExactCaseFirstThenIgnoringCase) {
    dkWriteTextFile("DATA/Stage/Map.bin", "map");
    // These two names differ only in case, so the test needs a host file system that tells them
    // apart.
    dkWriteTextFile("two/x.bin", "lower");
    dkWriteTextFile("two/X.BIN", "upper");
    struct Case {
        const char* path;
        const char* host;  // null: not found
    };
    // An exact match comes back as it was given, with "./" and "//" kept; otherwise each part
    // takes the spelling found on disk. For "two/X.Bin" neither file matches exactly, and X.BIN
    // wins because 'X' (0x58) sorts before 'x' (0x78).
    const Case cases[] = {
        {"DATA/Stage/Map.bin", "DATA/Stage/Map.bin"},
        {"data/stage/MAP.BIN", "DATA/Stage/Map.bin"},
        {"DATA\\STAGE\\map.bin", "DATA/Stage/Map.bin"},
        {"./DATA//Stage/Map.bin", "./DATA//Stage/Map.bin"},
        {"two/x.bin", "two/x.bin"},
        {"two/X.Bin", "two/X.BIN"},  // of two matches, the first in byte order
        {"DATA/none.bin", nullptr},
        {"DATA/Stage/Map.bin/more", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Cleared for each case, so a result left from the previous one cannot pass.
        char host[256] = "";
        const CriBool found = criFs_ResolvePath(c.path, host, sizeof host);
        EXPECT_EQ(c.host != nullptr, found != CRI_FALSE);
        if (c.host != nullptr) {
            EXPECT_STREQ(c.host, host);
        }
    }
    // The path needs 18 characters and a terminator, so four bytes must give a failure, not a
    // shortened path.
    char tiny[4];
    EXPECT_EQ(CRI_FALSE, criFs_ResolvePath("DATA/Stage/Map.bin", tiny, sizeof tiny));
}

TEST_F(KitFsTest, LoadersReadOnTheWorkerThread) {
    CriFsLoaderHn loader = nullptr;
    EXPECT_NE(CRIERR_OK, criFsLoader_Create(&loader));  // not before the file system is up
    startFs();
    std::string big(300000, 0);
    // The pattern repeats every 256 bytes, so a read from a wrong offset shows: byte 1000 holds
    // 7000 mod 256 = 88, byte 0 holds 0.
    for (size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<char>(i * 7);
    }
    dkWriteTextFile("Big.Bin", big);
    ASSERT_EQ(CRIERR_OK, criFsLoader_Create(&loader));
    CriSint64 size = 0;
    criFsBinder_GetFileSize(nullptr, "BIG.BIN", &size);
    ASSERT_EQ(300000, size);
    // The request runs 2048 bytes beyond the file, and the 'z' filling reveals a write past the
    // file's last byte.
    std::vector<char> buffer(300000 + 2048, 'z');
    ASSERT_EQ(CRIERR_OK, criFsLoader_Load(loader, nullptr, "big.bin", 0, 300000 + 2048,
                                          buffer.data(), buffer.size()));
    ASSERT_EQ(CRIFSLOADER_STATUS_COMPLETE, waitLoader(loader));
    CriSint64 loaded = 0;
    criFsLoader_GetLoadedSize(loader, &loaded);
    EXPECT_EQ(300000, loaded);
    EXPECT_EQ(0, std::memcmp(buffer.data(), big.data(), big.size()));
    EXPECT_EQ('z', buffer[300000]);  // nothing past the end of the file

    // An offset and a buffer smaller than the request.
    std::vector<char> small(10, 0);
    criFsLoader_Load(loader, nullptr, "Big.Bin", 1000, 500, small.data(), small.size());
    ASSERT_EQ(CRIFSLOADER_STATUS_COMPLETE, waitLoader(loader));
    EXPECT_EQ(0, std::memcmp(small.data(), big.data() + 1000, 10));

    // The failure is read from the loader's status after waiting, not from the return value of the
    // load call.
    criFsLoader_Load(loader, nullptr, "missing.bin", 0, 16, small.data(), small.size());
    EXPECT_EQ(CRIFSLOADER_STATUS_ERROR, waitLoader(loader));

    // A stop returns with the worker out of the buffer.
    criFsLoader_Load(loader, nullptr, "Big.Bin", 0, 300000, buffer.data(), buffer.size());
    criFsLoader_Stop(loader);
    // Set to a different status first, so STOP must come from the call below.
    CriFsLoaderStatus status = CRIFSLOADER_STATUS_ERROR;
    criFsLoader_GetStatus(loader, &status);
    EXPECT_EQ(CRIFSLOADER_STATUS_STOP, status);
    EXPECT_EQ(CRIERR_OK, criFsLoader_Destroy(loader));
}

TEST_F(KitFsTest, DirectoryBindsResolveBelowTheirDirectory) {
    startFs();
    dkWriteTextFile("SOUND/Se/a.csb", "12345");
    CriFsBinderHn binder = nullptr;
    ASSERT_EQ(CRIERR_OK, criFsBinder_Create(&binder));
    CriSint32 workSize = 0;
    criFsBinder_GetWorkSizeBindDirectory(nullptr, "sound", &workSize);
    std::vector<char> work(static_cast<size_t>(workSize));
    CriFsBindId id = 0;
    ASSERT_EQ(CRIERR_OK,
              criFsBinder_BindDirectory(binder, nullptr, "sound", work.data(), workSize, &id));
    // A directory bind is complete as soon as the call returns; no server step runs before this
    // check.
    CriFsBinderStatus status = CRIFSBINDER_STATUS_NONE;
    criFsBinder_GetStatus(id, &status);
    EXPECT_EQ(CRIFSBINDER_STATUS_COMPLETE, status);
    CriSint64 size = 0;
    criFsBinder_GetFileSize(binder, "SE\\A.CSB", &size);
    EXPECT_EQ(5, size);
    // With a binder given, the name is taken relative to SOUND, and the lookup does not fall back
    // to the root, where this path exists.
    criFsBinder_GetFileSize(binder, "SOUND/Se/a.csb", &size);
    EXPECT_EQ(-1, size);  // below the bound directory only

    CriFsLoaderHn loader = nullptr;
    criFsLoader_Create(&loader);
    // Five of the eight zeroed bytes are filled, so the text stays terminated for the string
    // compare.
    char data[8] = {};
    criFsLoader_Load(loader, binder, "se/a.csb", 0, 8, data, sizeof data);
    EXPECT_EQ(CRIFSLOADER_STATUS_COMPLETE, waitLoader(loader));
    EXPECT_STREQ("12345", data);
    criFsLoader_Destroy(loader);

    // A missing directory fails, reported once however often it is retried.
    CriFsBindId missing = 0;
    criFsBinder_BindDirectory(binder, nullptr, "NOWHERE", work.data(), workSize, &missing);
    criFsBinder_GetStatus(missing, &status);
    EXPECT_EQ(CRIFSBINDER_STATUS_ERROR, status);
    criFsBinder_Unbind(missing);
    criFsBinder_BindDirectory(binder, nullptr, "NOWHERE", work.data(), workSize, &missing);
    // The count covers the whole test, so the failed size lookup above added no message either.
    EXPECT_EQ(1u, messages().size());

    criFsBinder_Unbind(id);
    criFsBinder_GetStatus(id, &status);
    EXPECT_EQ(CRIFSBINDER_STATUS_NONE, status);
    criFsBinder_GetFileSize(binder, "SE/A.CSB", &size);
    EXPECT_EQ(-1, size);
    EXPECT_EQ(CRIERR_OK, criFsBinder_Destroy(binder));
}

}  // namespace
