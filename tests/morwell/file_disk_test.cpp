// File requests, lists and whole-file loads over the real kit, in a data
// root of their own: the path rules as the game meets them on disk.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_thread.h"
#include "tools/datakit/datakit.h"

namespace {

// Runs the file layer against real files in a scratch directory that becomes the current
// directory, so that relative game paths resolve inside it. SetUp writes the files first, then
// starts the heap and the file layer; TearDown undoes these in reverse and returns to the old
// directory before deleting the scratch one. Requests make progress only as the tests call
// kySystemServer, while kyFileLoad returns its result directly.
class FileDiskTest : public testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        // The process id keeps test processes running side by side out of each other's files. A
        // directory left by an earlier run is removed before use.
        root_ = std::filesystem::temp_directory_path() / ("filedisk_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        std::filesystem::current_path(root_);
        dkWriteTextFile("DEMO/Title/TITLE.KYB", "title data");
        dkWriteTextFile("DEMO/Title/LOGO.KYB", "logo");
        dkWriteTextFile("LISTS/TITLE.TXT", DkListWriter()
                                               .comment("title")
                                               .entry("demo\\title\\title.kyb", {0, 3})
                                               .entry("DEMO\\TITLE\\Logo.kyb")
                                               .end()
                                               .text());
        kyHeapInit(8 << 20);
        kyFileInit(0, nullptr, 0, 0, 128, 128, 4, 0);
    }
    void TearDown() override {
        kyFileExit();
        kyHeapDestroy();
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(root_);
    }
    // Gives up after 5000 rounds, so a request that never completes fails the test instead of
    // hanging it. The sleep gives the real loader time between steps.
    static bool serveUntilComplete(KY_FILE_REQUEST* r) {
        for (int i = 0; i < 5000 && r->state != KY_FILE_STATE_COMPLETE; ++i) {
            kySystemServer();
            kySleep(1);
        }
        return r->state == KY_FILE_STATE_COMPLETE;
    }
    std::filesystem::path previous_;
    std::filesystem::path root_;
};

TEST_F(FileDiskTest, RequestsFindFilesWithBackslashesAndOtherCase) {
    KY_FILE_REQUEST* r = kyFileRequest("demo\\TITLE\\title.kyb", nullptr, 0);
    ASSERT_TRUE(serveUntilComplete(r));
    EXPECT_EQ(10u, r->fileSize);
    // The buffer is sized in whole 2048-byte sectors, so 10 bytes take one sector, while fileSize
    // keeps the true length.
    EXPECT_EQ(2048u, r->size);
    void* data = r->buffer;
    // Clearing the field before the release keeps the data alive; it then belongs to the test,
    // which frees it.
    r->buffer = nullptr;
    kyFileRelease(r, 0);
    EXPECT_EQ(0, std::memcmp(data, "title data", 10));
    kyHeapFree(data);
}

TEST_F(FileDiskTest, ListRequestLoadsEveryMemberIntoOneArchive) {
    KY_FILE_REQUEST* r = kyFileRequestList("lists/title.txt", nullptr);
    ASSERT_TRUE(serveUntilComplete(r));
    const uint32_t size = r->fileSize;
    void* arc = r->buffer;
    r->buffer = nullptr;
    kyFileRelease(r, 0);
    // Relocation has to succeed before members can be looked up by name. It needs the archive's
    // size, which is saved before the request is released.
    ASSERT_EQ(1, kyArcRelocateInBlock(arc, size));
    KY_ARC_ENTRY* entry = nullptr;
    const char* title = static_cast<const char*>(kyArcGetByName(arc, "TITLE.KYB", &entry));
    ASSERT_NE(nullptr, title);
    EXPECT_EQ(0, std::memcmp(title, "title data", 10));
    // The second number of the list entry {0, 3} ends up in word.
    EXPECT_EQ(3, entry->word);
    const char* logo = static_cast<const char*>(kyArcGetByName(arc, "LOGO.KYB", nullptr));
    ASSERT_NE(nullptr, logo);
    EXPECT_EQ(2048, logo - title);  // members start on whole sectors
    EXPECT_EQ(0, std::memcmp(logo, "logo", 4));
    kyHeapFree(arc);
}

TEST_F(FileDiskTest, WholeFileLoads) {
    void* data = nullptr;
    EXPECT_EQ(4u, kyFileLoad("Demo\\Title\\logo.KYB", &data, 0));
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(0, std::memcmp(data, "logo", 4));
    kyHeapFree(data);
    data = nullptr;
    // A failed load returns 0 and leaves the caller's pointer null.
    EXPECT_EQ(0u, kyFileLoad("DEMO/none.kyb", &data, 0x10));
    EXPECT_EQ(nullptr, data);
}

TEST_F(FileDiskTest, MissingDirectoryMountIsRetriedAndReportedOnce) {
    testing::internal::CaptureStderr();
    KY_FILE_REQUEST* mount = kyFileMountDirectory(1, "NO_SUCH_DIR", 0);
    // Ten steps give the mount many chances to fail, so a message printed on each retry would show
    // up in the count.
    for (int i = 0; i < 10; ++i) {
        kySystemServer();
    }
    EXPECT_NE(KY_FILE_STATE_COMPLETE, mount->state);
    const std::string errors = testing::internal::GetCapturedStderr();
    size_t n = 0;
    for (size_t at = errors.find("NO_SUCH_DIR"); at != std::string::npos;
         at = errors.find("NO_SUCH_DIR", at + 1)) {
        ++n;
    }
    EXPECT_EQ(2u, n) << errors;  // the kit's message and the layer's, once each
    kyFileRelease(mount, 0);
}

}  // namespace
