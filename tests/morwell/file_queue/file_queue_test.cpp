// The file request queue: states, the one-at-a-time server, retries, lists
// and path rules, over a recording kit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_heap.h"
#include "tests/morwell/file_queue/recording_kit.h"
#include "tools/datakit/datakit.h"

namespace {

// Checks the request queue step by step against a recording kit, which serves files from a map,
// can be told to fail or hold loads, and logs each load and the blocks in use. A request is
// queued, the server works on the head of the queue, and the test steps it with kySystemServer
// until the state it wants appears. A completed request's buffer is either taken over by the test
// or freed with the request, and TearDown checks that no block is left. The kit is shared between
// tests, so SetUp resets it before starting the file layer.
class FileQueueTest : public testing::Test {
protected:
    void SetUp() override {
        resetRecordingKit();
        kyFileInit(0, nullptr, 0, 0, 128, 128, 4, 0);
    }
    void TearDown() override {
        kyFileExit();
        // Counted after kyFileExit, so blocks of requests still open have been freed by then. A
        // buffer that a test took and forgot to free fails here.
        EXPECT_EQ(0, kit().heapBlocks);
        EXPECT_EQ(0, kit().alignedBlocks);
    }
    static RecordingKit& kit() { return recordingKit(); }

    // Runs server steps until the request reaches state 3 (at most limit steps).
    static int stepUntilComplete(KY_FILE_REQUEST* r, int limit = 20) {
        int steps = 0;
        // The limit makes a stuck request return instead of looping forever, so callers check the
        // state afterwards.
        while (r->state != KY_FILE_STATE_COMPLETE && steps < limit) {
            kySystemServer();
            ++steps;
        }
        return steps;
    }
    // Takes the buffer out of a completed request and releases it, as owners do.
    static void* take(KY_FILE_REQUEST* r) {
        void* buffer = r->buffer;
        // With the field cleared, the release finds no buffer to free. The caller must free the
        // one returned with kyHeapFree.
        r->buffer = nullptr;
        kyFileRelease(r, 0);
        return buffer;
    }
    static size_t count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++n;
        }
        return n;
    }
};

TEST_F(FileQueueTest, OneByteFileFillsOneZeroedSectorAndKeepsItsSize) {
    kit().files["ONE.BIN"] = "x";
    KY_FILE_REQUEST* r = kyFileRequest("ONE.BIN", nullptr, 0);
    ASSERT_NE(KY_FILE_NO_REQUEST, r);
    EXPECT_EQ(KY_FILE_STATE_LOADING, r->state);  // the head starts at once
    stepUntilComplete(r);
    ASSERT_EQ(KY_FILE_STATE_COMPLETE, r->state);
    // One byte is rounded up to a full sector of 2048. The size, sectors and loaded fields count
    // whole sectors; fileSize alone keeps the 1.
    EXPECT_EQ(2048u, r->size);
    EXPECT_EQ(1u, r->sectors);
    EXPECT_EQ(2048u, r->loaded);
    EXPECT_EQ(1u, r->fileSize);
    const char* data = static_cast<const char*>(r->buffer);
    EXPECT_EQ('x', data[0]);
    // The rest of the sector must read as zero, not as whatever the heap block held before.
    for (int i = 1; i < 2048; ++i) {
        ASSERT_EQ(0, data[i]) << i;
    }
    kyHeapFree(take(r));
}

TEST_F(FileQueueTest, PoolHolds128Requests) {
    kit().files["A"] = "a";
    KY_FILE_REQUEST* requests[128];
    for (KY_FILE_REQUEST*& r : requests) {
        // Caching is off, so asking for the same file again still takes a record of its own each
        // time.
        r = kyFileRequest("A", nullptr, 0);
        ASSERT_NE(KY_FILE_NO_REQUEST, r);
    }
    EXPECT_EQ(KY_FILE_NO_REQUEST, kyFileRequest("A", nullptr, 0));
    // Releasing any record, here one from the middle, makes room for exactly one new request. The
    // list request below then fails too, because it needs a record from the same pool.
    kyFileRelease(requests[5], 0);
    requests[5] = kyFileRequest("A", nullptr, 0);
    EXPECT_NE(KY_FILE_NO_REQUEST, requests[5]);
    EXPECT_EQ(KY_FILE_NO_REQUEST, kyFileRequestList("A", nullptr));
}

TEST_F(FileQueueTest, MissingFileBlocksTheQueueUntilReleasedAndIsReportedOnce) {
    kit().files["THERE.BIN"] = "data";
    testing::internal::CaptureStderr();
    KY_FILE_REQUEST* missing = kyFileRequest("MISSING.BIN", nullptr, 0);
    KY_FILE_REQUEST* later = kyFileRequest("THERE.BIN", nullptr, 0);
    // The head is tried inside kyFileRequest itself, so the failure shows without a server step.
    EXPECT_EQ(KY_FILE_STATE_NOT_STARTABLE, missing->state);
    for (int i = 0; i < 5; ++i) {
        kySystemServer();
    }
    EXPECT_EQ(KY_FILE_STATE_NOT_STARTABLE, missing->state);
    EXPECT_EQ(KY_FILE_STATE_QUEUED, later->state);
    EXPECT_TRUE(kit().loads.empty());
    // Releasing the head does not start the next request by itself; the queue moves on at the
    // following server step.
    kyFileRelease(missing, 0);
    EXPECT_EQ(KY_FILE_STATE_QUEUED, later->state);  // starts at the next step
    kySystemServer();
    EXPECT_EQ(KY_FILE_STATE_LOADING, later->state);
    stepUntilComplete(later);
    EXPECT_EQ(KY_FILE_STATE_COMPLETE, later->state);
    EXPECT_EQ(1u, count(testing::internal::GetCapturedStderr(), "MISSING.BIN"));
    kyHeapFree(take(later));
}

TEST_F(FileQueueTest, ReadErrorsAreRetriedWithoutLimitAndReportedOnce) {
    kit().files["FLAKY.BIN"] = "payload";
    // Three failed reads and one good one give the four loads counted below.
    kit().failLoads = 3;
    testing::internal::CaptureStderr();
    KY_FILE_REQUEST* r = kyFileRequest("FLAKY.BIN", nullptr, 0);
    kySystemServer();  // the first read fails: back to 0, buffer freed
    EXPECT_EQ(KY_FILE_STATE_QUEUED, r->state);
    EXPECT_EQ(nullptr, r->buffer);
    // The buffer is given back after each failed read, so a file that keeps failing does not hold
    // heap while it waits.
    EXPECT_EQ(0, kit().heapBlocks);
    stepUntilComplete(r);
    ASSERT_EQ(KY_FILE_STATE_COMPLETE, r->state);
    EXPECT_EQ(4u, kit().loads.size());
    EXPECT_EQ(0, r->cacheLink);  // a retry does not turn to the cache
    EXPECT_EQ(0, std::memcmp(r->buffer, "payload", 7));
    EXPECT_EQ(1u, count(testing::internal::GetCapturedStderr(), "FLAKY.BIN"));
    kyHeapFree(take(r));
}

TEST_F(FileQueueTest, ReleasingTheLoadingHeadStopsTheLoaderAndTheNextStartsAtTheNextStep) {
    kit().files["A.BIN"] = "a";
    kit().files["B.BIN"] = "b";
    // Held loads stay unfinished, which keeps the first request in the loading state so that it
    // can be released in the middle.
    kit().holdLoads = true;
    KY_FILE_REQUEST* first = kyFileRequest("A.BIN", nullptr, 0);
    KY_FILE_REQUEST* second = kyFileRequest("B.BIN", nullptr, 0);
    kySystemServer();
    EXPECT_EQ(KY_FILE_STATE_LOADING, first->state);
    // Compared as a difference, since the kit may have counted stops before this point.
    const int stops = kit().stops;
    kyFileRelease(first, 0);
    EXPECT_EQ(stops + 1, kit().stops);
    EXPECT_EQ(KY_FILE_STATE_QUEUED, second->state);
    EXPECT_EQ(1u, kit().loads.size());
    kySystemServer();
    EXPECT_EQ(KY_FILE_STATE_LOADING, second->state);
    EXPECT_EQ("B.BIN", kit().loads.back());
    kit().holdLoads = false;
    stepUntilComplete(second);
    kyHeapFree(take(second));
}

TEST_F(FileQueueTest, PathRules) {
    const std::string longest = std::string(50, 'D') + "/A.BIN";  // 56 characters
    const std::string tooLong = "D" + longest;                    // 57
    kit().files[longest] = "ok";
    // If a path were cut at 56 characters, this file would load and the request would seem to
    // succeed with the wrong data.
    kit().files[tooLong.substr(0, 56)] = "another file";  // what a cut would open
    kit().files["DIR/SUB/A.BIN"] = "backslashes";

    KY_FILE_REQUEST* r = kyFileRequest(longest.c_str(), nullptr, 0);
    stepUntilComplete(r);
    EXPECT_EQ(KY_FILE_STATE_COMPLETE, r->state);
    kyHeapFree(take(r));

    testing::internal::CaptureStderr();
    r = kyFileRequest(tooLong.c_str(), nullptr, 0);
    EXPECT_EQ(KY_FILE_STATE_NOT_STARTABLE, r->state);
    for (int i = 0; i < 3; ++i) {
        kySystemServer();
    }
    EXPECT_EQ(1u, count(testing::internal::GetCapturedStderr(), tooLong));
    // The single load is the 56-character path from before.
    EXPECT_EQ(1u, kit().loads.size());  // nothing opened for it
    kyFileRelease(r, 0);

    // Backslashes stay in the request; the kit turns them at open.
    r = kyFileRequest("DIR\\SUB\\A.BIN", nullptr, 0);
    EXPECT_STREQ("DIR\\SUB\\A.BIN", r->path);
    stepUntilComplete(r);
    ASSERT_EQ(KY_FILE_STATE_COMPLETE, r->state);
    EXPECT_EQ("DIR\\SUB\\A.BIN", kit().loads.back());
    EXPECT_EQ(0, std::memcmp(r->buffer, "backslashes", 11));
    kyHeapFree(take(r));
}

// One expected archive member. The second, third and fourth numbers of a list line become word,
// half0 and half1, so {5, 7, 8, 9} gives 7, 8 and 9; numbers left out read as 0.
struct ListMember {
    const char* name;
    const char* content;
    int32_t word;
    uint16_t half0;
    uint16_t half1;
};

// A list text and the members it must produce, in the order they stand in the archive.
struct ListCase {
    const char* what;
    std::string text;
    std::vector<ListMember> members;
};

TEST_F(FileQueueTest, ListsBuildAnArchiveInMemory) {
    // A '$' ends the list when it stands as a field of its own or anywhere in a skipped line, but
    // not inside a path or number: "A$.BIN 1 3$ 4" still gives word 3 and half0 4. In "ONE.BIN 1 2
    // $" the entry is kept and TWO.BIN is never reached. A '#' at the start of a field drops the
    // rest of the line, so the 5 in "1 # 5 6" does not become the word.
    const ListCase cases[] = {
        {"one entry and '$'", "ONE.BIN\r\n$\r\n", {{"ONE.BIN", "one", 0, 0, 0}}},
        {"comments, blank lines and numbers",
         DkListWriter()
             .comment("models")
             .angle("group")
             .blank()
             .raw("  \t\r\n")
             .entry("DIR\\TWO.BIN", {5, 7, 8, 9})
             .entry("ONE.BIN", {1, -2})
             .end()
             .entry("NEVER.BIN")
             .text(),
         {{"TWO.BIN", "two", 7, 8, 9}, {"ONE.BIN", "one", -2, 0, 0}}},
        {"'$' in a skipped line",
         "ONE.BIN\r\n# end here $\r\nDIR\\TWO.BIN\r\n$",
         {{"ONE.BIN", "one", 0, 0, 0}}},
        {"'$' after the fields",
         "ONE.BIN 1 2 $\r\nDIR\\TWO.BIN\r\n$",
         {{"ONE.BIN", "one", 2, 0, 0}}},
        {"'$' inside a path and a number", "A$.BIN 1 3$ 4\r\n$", {{"A$.BIN", "dollar", 3, 4, 0}}},
        {"'#' where a field starts", "ONE.BIN 1 # 5 6\r\n$", {{"ONE.BIN", "one", 0, 0, 0}}},
        {"no '$': the text ends the list",
         "ONE.BIN\nDIR\\TWO.BIN",
         {{"ONE.BIN", "one", 0, 0, 0}, {"TWO.BIN", "two", 0, 0, 0}}},
        {"no entries", "# nothing\r\n$\r\n", {}},
    };
    kit().files["ONE.BIN"] = "one";
    kit().files["DIR/TWO.BIN"] = "two";
    kit().files["A$.BIN"] = "dollar";
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        kit().files["LIST.TXT"] = c.text;
        KY_FILE_REQUEST* r = kyFileRequestList("LIST.TXT", nullptr);
        stepUntilComplete(r);
        ASSERT_EQ(KY_FILE_STATE_COMPLETE, r->state);
        const uint32_t size = r->fileSize;
        char* arc = static_cast<char*>(take(r));
        const uint32_t n = static_cast<uint32_t>(c.members.size());
        uint32_t stored = 0;
        // The count at byte 16 and the first entry's offset at byte 32 are read raw, before
        // relocation, to check the layout as built.
        std::memcpy(&stored, arc + 16, 4);
        ASSERT_EQ(n, stored);
        uint32_t offset = 0;
        if (n > 0) {
            std::memcpy(&offset, arc + 32, 4);
            // A 32-byte header and 112 bytes per entry, rounded up to 64: one entry gives 144, so
            // data starts at 192; two give exactly 256.
            EXPECT_EQ((32 + 112 * n + 63) / 64 * 64, offset);  // one entry: 192
        }
        ASSERT_EQ(1, kyArcRelocateInBlock(arc, size));
        for (uint32_t i = 0; i < n; ++i) {
            const ListMember& m = c.members[i];
            KY_ARC_ENTRY* entry = nullptr;
            const char* data = static_cast<const char*>(kyArcGetByName(arc, m.name, &entry));
            ASSERT_NE(nullptr, data) << m.name;
            // Comparing addresses shows that entries keep the order of the list, which a lookup by
            // name alone would not reveal.
            EXPECT_EQ(entry, reinterpret_cast<KY_ARC_ENTRY*>(arc + 32) + i);
            EXPECT_EQ(strlen(m.content), entry->size);
            EXPECT_EQ(0, std::memcmp(data, m.content, entry->size));
            EXPECT_EQ(m.word, entry->word);
            EXPECT_EQ(m.half0, entry->half0);
            EXPECT_EQ(m.half1, entry->half1);
        }
        kyHeapFree(arc);
    }
    // Member paths reach the kit with their backslashes.
    EXPECT_NE(std::find(kit().loads.begin(), kit().loads.end(), "DIR\\TWO.BIN"), kit().loads.end());
}

TEST_F(FileQueueTest, ListEntriesWithNothingToLoadStayEmptyMembersAndTheListCompletes) {
    // A member name holds at most 31 characters. The other name has 44, though its whole path of
    // 48 is within the 56 allowed for a request, so it is the name that rules it out.
    const std::string longest = std::string(27, 'L') + ".BIN";  // 31 characters
    const std::string tooLong = "DIR\\" + std::string(40, 'X') + ".BIN";
    kit().files["ONE.BIN"] = "one";
    kit().files[longest] = "longest";
    kit().files["EMPTY.BIN"] = "";
    kit().files["DIR/TWO.BIN"] = "two";
    kit().files["LATER.BIN"] = "later";
    kit().files["LIST.TXT"] = "ONE.BIN\r\n" + tooLong + " 1 2\r\nMISSING.BIN\r\nEMPTY.BIN\r\n" +
                              longest + "\r\nDIR\\TWO.BIN 3 4\r\n$";
    testing::internal::CaptureStderr();
    KY_FILE_REQUEST* list = kyFileRequestList("LIST.TXT", nullptr);
    KY_FILE_REQUEST* later = kyFileRequest("LATER.BIN", nullptr, 0);
    // The later request finishes only after the list ahead of it, so stepping until it completes
    // covers both.
    stepUntilComplete(later);
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_EQ(KY_FILE_STATE_COMPLETE, list->state);
    ASSERT_EQ(KY_FILE_STATE_COMPLETE, later->state);
    // Nothing was asked for the empty members.
    EXPECT_EQ(
        (std::vector<std::string>{"LIST.TXT", "ONE.BIN", longest, "DIR\\TWO.BIN", "LATER.BIN"}),
        kit().loads);
    // Each reported once, the long one by its whole path.
    EXPECT_EQ(1u, count(errors, tooLong));
    EXPECT_EQ(1u, count(errors, "MISSING.BIN"));
    // An empty file is a valid member with nothing to read, so it is not reported as an error.
    EXPECT_EQ(0u, count(errors, "EMPTY.BIN"));

    const uint32_t size = list->fileSize;
    char* arc = static_cast<char*>(take(list));
    ASSERT_EQ(1, kyArcRelocateInBlock(arc, size));
    const struct {
        const char* content;
        int32_t word;
    } members[] = {{"one", 0}, {"", 2}, {"", 0}, {"", 0}, {"longest", 0}, {"two", 4}};
    // Members are fetched by index because positions must hold even for those with no data. The
    // one with the long name still keeps the numbers from its line, so its word is 2.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        KY_ARC_ENTRY* entry = nullptr;
        const char* data = static_cast<const char*>(kyArcGetByIndex(arc, i, &entry));
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(std::strlen(members[i].content), entry->size);
        EXPECT_EQ(0, std::memcmp(data, members[i].content, entry->size));
        EXPECT_EQ(members[i].word, entry->word);
    }
    kyHeapFree(arc);
    kyHeapFree(take(later));
}

TEST_F(FileQueueTest, AListTooLargeForOneBlockIsNotStartable) {
    kit().files["BIG.BIN"] = "big";
    // Two of these sizes come to 0xFFFFE000, just under 4 GB; the third makes 0x17FFFD000. Kept in
    // 32 bits that would wrap to 0x7FFFD000 and look like a size that fits.
    kit().sizes["BIG.BIN"] = 0x7FFFF000;  // three of them pass 4 GB
    kit().files["LIST.TXT"] = "BIG.BIN\r\nBIG.BIN\r\nBIG.BIN\r\n$";
    testing::internal::CaptureStderr();
    KY_FILE_REQUEST* list = kyFileRequestList("LIST.TXT", nullptr);
    for (int i = 0; i < 4; ++i) {
        kySystemServer();
    }
    EXPECT_EQ(1u, count(testing::internal::GetCapturedStderr(), "too large"));
    EXPECT_EQ(KY_FILE_STATE_NOT_STARTABLE, list->state);
    // Only the list text was read; the total is refused before any member is requested.
    EXPECT_EQ((std::vector<std::string>{"LIST.TXT"}), kit().loads);
    kyFileRelease(list, 0);
}

TEST_F(FileQueueTest, ListMembersRunBeforeLaterRequests) {
    kit().files["ONE.BIN"] = "one";
    kit().files["LATER.BIN"] = "later";
    // The same file is listed twice and is loaded twice, once for each member.
    kit().files["LIST.TXT"] = "ONE.BIN\r\nONE.BIN\r\n$";
    KY_FILE_REQUEST* list = kyFileRequestList("LIST.TXT", nullptr);
    KY_FILE_REQUEST* later = kyFileRequest("LATER.BIN", nullptr, 0);
    kySystemServer();  // the list is read; its members go ahead of the later request
    EXPECT_EQ(KY_FILE_STATE_LOADING, list->state);
    EXPECT_EQ(KY_FILE_STATE_QUEUED, later->state);
    stepUntilComplete(later);
    EXPECT_EQ(KY_FILE_STATE_COMPLETE, list->state);
    EXPECT_EQ((std::vector<std::string>{"LIST.TXT", "ONE.BIN", "ONE.BIN", "LATER.BIN"}),
              kit().loads);
    kyHeapFree(take(list));
    kyHeapFree(take(later));
}

TEST_F(FileQueueTest, ReleasingAListWhileItsMembersLoad) {
    kit().files["ONE.BIN"] = "one";
    kit().files["LIST.TXT"] = "ONE.BIN\r\nONE.BIN\r\n$";
    KY_FILE_REQUEST* list = kyFileRequestList("LIST.TXT", nullptr);
    kySystemServer();  // list read and built; its first member starts
    ASSERT_EQ(KY_FILE_STATE_LOADING, list->state);
    const int stops = kit().stops;
    kyFileRelease(list, 0);
    // An empty queue shows that the release removed the waiting members along with the list, and
    // the loader was stopped once for the member in progress.
    EXPECT_EQ(nullptr, kyFileGetQueueHead());
    EXPECT_EQ(stops + 1, kit().stops);
}

TEST_F(FileQueueTest, OutOfHeapWaitsInStateZeroAndKeepsItsCacheChoice) {
    kit().files["A.BIN"] = "a";
    for (int useCache : {0, 1}) {
        SCOPED_TRACE(useCache);
        kit().heapFails = true;
        KY_FILE_REQUEST* r = kyFileRequest("A.BIN", nullptr, useCache);
        kySystemServer();
        EXPECT_EQ(KY_FILE_STATE_QUEUED, r->state);
        // A cacheLink of -1 marks a request that asked for the cache, and 0 one that did not.
        // Failing to get heap must leave that mark alone, or the retry would change who owns the
        // buffer.
        EXPECT_EQ(useCache ? -1 : 0, r->cacheLink);
        kit().heapFails = false;
        stepUntilComplete(r);
        ASSERT_EQ(KY_FILE_STATE_COMPLETE, r->state);
        if (useCache) {
            EXPECT_EQ(0, r->ownsBuffer);  // the cache record frees it
            // The buffer is not taken here: it belongs to the cache record, and this last release
            // frees it.
            kyFileRelease(r, 0);
        } else {
            // Not turned into a cached load: the buffer is the owner's to take.
            EXPECT_EQ(0, r->cacheLink);
            EXPECT_EQ(1, r->ownsBuffer);
            kyHeapFree(take(r));
        }
        EXPECT_EQ(0, kit().heapBlocks);
    }
}

TEST_F(FileQueueTest, ListMemberWithoutAFreeRecordStillRunsFirst) {
    kit().files["ONE.BIN"] = "one";
    kit().files["LATER.BIN"] = "later";
    kit().files["LIST.TXT"] = "ONE.BIN\r\n$";
    KY_FILE_REQUEST* list = kyFileRequestList("LIST.TXT", nullptr);
    // The list and these 127 requests fill the pool of 128, so its member has no record to run in.
    KY_FILE_REQUEST* later[127];
    for (KY_FILE_REQUEST*& r : later) {
        r = kyFileRequest("LATER.BIN", nullptr, 0);
    }
    kySystemServer();  // the list is built; its member finds the pool full
    kySystemServer();
    EXPECT_EQ((std::vector<std::string>{"LIST.TXT"}), kit().loads);
    // The queue waits for the member instead of letting the later requests overtake it.
    EXPECT_EQ(KY_FILE_STATE_QUEUED, later[0]->state);
    // Frees the one record the member needs. Its load must then come directly after the list text,
    // ahead of the 126 requests still queued.
    kyFileRelease(later[126], 0);
    stepUntilComplete(list);
    ASSERT_EQ(KY_FILE_STATE_COMPLETE, list->state);
    ASSERT_LE(2u, kit().loads.size());
    EXPECT_EQ("ONE.BIN", kit().loads[1]);
    char* arc = static_cast<char*>(list->buffer);
    // With one entry the data starts at 192, so it can be read here without relocating the
    // archive.
    EXPECT_EQ(0, std::memcmp(arc + 192, "one", 3));
    kyFileRelease(list, 0);
    for (int i = 0; i < 126; ++i) {
        kyFileRelease(later[i], 0);
    }
}

TEST_F(FileQueueTest, SynchronousLoad) {
    kit().files["DIR/A.BIN"] = "whole file";
    void* data = nullptr;
    EXPECT_EQ(10u, kyFileLoad("DIR\\A.BIN", &data, 0));
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(0, std::memcmp(data, "whole file", 10));
    kyHeapFree(data);
    data = nullptr;
    // Mode 0x10 returns an aligned block, which must go back through kyAlignedFree; mode 0 returns
    // a heap block for kyHeapFree.
    EXPECT_EQ(10u, kyFileLoad("DIR/A.BIN", &data, 0x10));
    EXPECT_EQ(1, kit().alignedBlocks - 1);  // the kit heap's block plus this one
    kyAlignedFree(data, 0);
    data = nullptr;
    EXPECT_EQ(0u, kyFileLoad("NONE.BIN", &data, 0));
    EXPECT_EQ(nullptr, data);
}

TEST_F(FileQueueTest, SynchronousLoadOfAnEmptyFileFailsAndKeepsNothing) {
    kit().files["EMPTY.BIN"] = "";
    const std::string onDisk = testing::TempDir() + "quarn_empty_file.bin";
    std::fclose(std::fopen(onDisk.c_str(), "wb"));
    // Through the kit, then without it (the runtime library's path).
    for (bool kitUp : {true, false}) {
        if (!kitUp) {
            // Runs in the second round only. From here kyFileLoad has no kit to ask, so it is
            // given a real empty file on disk.
            kyFileExit();
        }
        for (int mode : {0, 0x10}) {
            SCOPED_TRACE(std::to_string(kitUp) + " " + std::to_string(mode));
            // Taken inside the loop, because shutting down the kit changes the counts between
            // rounds.
            const int heap = kit().heapBlocks;
            const int aligned = kit().alignedBlocks;
            void* data = nullptr;
            EXPECT_EQ(0u, kyFileLoad(kitUp ? "EMPTY.BIN" : onDisk.c_str(), &data, mode));
            EXPECT_EQ(nullptr, data);
            EXPECT_EQ(heap, kit().heapBlocks);
            EXPECT_EQ(aligned, kit().alignedBlocks);
        }
    }
    std::remove(onDisk.c_str());
    // Starts the file layer again so that the kyFileExit in TearDown has something to close.
    kyFileInit(0, nullptr, 0, 0, 128, 128, 4, 0);
}

TEST_F(FileQueueTest, DirectoryBinderResolvesLaterRequests) {
    kit().files["DATA/A.BIN"] = "bound";
    // The same name exists inside and outside the bound directory with different content, so the
    // data read shows which one was opened.
    kit().files["A.BIN"] = "root";
    KY_FILE_REQUEST* mount = kyFileMountDirectory(0, "DATA", 0);
    ASSERT_NE(KY_FILE_NO_REQUEST, mount);
    kySystemServer();
    EXPECT_EQ(1u, kyFileGetBinder(0)->flags & 3u);  // bound, no longer binding
    EXPECT_EQ(nullptr, kyFileGetQueueHead());       // a directory mount releases itself
    EXPECT_EQ(0, kyFileGetRequestPool()[0].inUse);

    KY_FILE_REQUEST* r = kyFileRequestInBinder(0, "A.BIN", nullptr, 0);
    stepUntilComplete(r);
    ASSERT_EQ(KY_FILE_STATE_COMPLETE, r->state);
    kyHeapFree(take(r));
    // From here a plain request looks in binder 0 without naming it. The setting outlives the
    // request, so it is put back to -1 at the end.
    kySetCurrentBinder(0);
    r = kyFileRequest("A.BIN", nullptr, 0);
    stepUntilComplete(r);
    EXPECT_EQ(0, std::memcmp(r->buffer, "bound", 5));
    kyHeapFree(take(r));
    kySetCurrentBinder(-1);
}

TEST_F(FileQueueTest, CachedRequestsShareOneLoad) {
    kit().files["SHARED.BIN"] = "shared";
    KY_FILE_REQUEST* first = kyFileRequest("SHARED.BIN", nullptr, 1);
    stepUntilComplete(first);
    KY_FILE_REQUEST* second = kyFileRequest("SHARED.BIN", nullptr, 1);
    // No server step lies between the request and this check, so a cache hit completes inside
    // kyFileRequest.
    EXPECT_EQ(KY_FILE_STATE_COMPLETE, second->state);  // served from the cache at once
    EXPECT_EQ(first->buffer, second->buffer);
    EXPECT_EQ(6u, second->fileSize);
    EXPECT_EQ(1u, kit().loads.size());
    EXPECT_EQ(0, first->ownsBuffer);  // the cache record owns it now
    kyFileRelease(first, 0);
    // The shared block lives until the last request using it is released, whichever of them loaded
    // it.
    EXPECT_EQ(1, kit().heapBlocks);  // still held for the second
    kyFileRelease(second, 0);
    EXPECT_EQ(0, kit().heapBlocks);
}

TEST_F(FileQueueTest, ServerStepAndErrorCallback) {
    kySystemServer();
    kySystemServer();
    // Each server step also runs the sound step once, even with no file request waiting.
    EXPECT_EQ(2, kit().soundSteps);
    testing::internal::CaptureStderr();
    kyFileErrorCallback("E2008020104F:Need more memory", 100, 0);
    kyFileErrorCallback("E0000000000:other", 50, 0);
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("Need more memory"));
    // The memory message stores its first number in record 0's sectors, although no request was
    // made. The other message leaves it alone: the field stays 100 and does not become 50.
    EXPECT_EQ(100u, kyFileGetRequestPool()[0].sectors);
}

}  // namespace
