// CSB cue sheets: load states, memory loads, releases and the sheet's answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "library/cri_formats/cri_csb.h"
#include "tests/cri_formats/cri_test_util.h"
#include "tools/datakit/dk_sound.h"

namespace {

// Builds a leaf synth. Kind 0 makes its single child the name of a sound element, so `elem` has to
// match an entry in the sheet's `elements`. A name with no match still writes, and only shows up
// when the element is looked up, as "lost_wav" does in SynthQuestions.
DkCsbSynth element(const std::string& name, const std::string& elem) {
    DkCsbSynth s;
    s.name = name;
    s.kind = 0;
    s.children = {elem};
    return s;
}

// Builds a synth of kind 1, whose children are names of other synths. The mode decides how voice
// counts combine: in VoiceCountsAndLimits mode 0 adds up the children, while modes 1 and 2 both
// give the largest child.
DkCsbSynth container(const std::string& name, uint8_t mode, std::vector<std::string> children) {
    DkCsbSynth s;
    s.name = name;
    s.kind = 1;
    s.childMode = mode;
    s.children = std::move(children);
    return s;
}

// The sheet most tests start from. Row order is part of its contract: tests address cues, synths
// and AISACs by index, so new entries belong at the end. VoiceCountsAndLimits and SynthQuestions
// append theirs for that reason.
DkCsbSheet sampleSheet() {
    DkCsbSheet s;
    // Each entry is name, id, synth name, user text and flag. The ids 7, 3 and 9 differ from the
    // row numbers 0, 1 and 2, so a lookup that mixes up row and id gives a wrong answer.
    s.cues = {
        {"Jump", 7, "jump_syn", "hop", 1}, {"Ok", 3, "sum", "", 0}, {"Cursol", 9, "max", "u", 2}};
    // With one voice per leaf, "two" counts 2 and "three_sum" counts 3. "sum" therefore gives 2 +
    // 3 = 5, and "max" and "max2" give 3. Repeating "a" inside "three_sum" shows that a child
    // listed twice counts twice.
    s.synths = {element("jump_syn", "jump_wav"),
                element("a", "jump_wav"),
                element("b", "jump_wav"),
                container("two", 0, {"a", "b"}),
                container("three", 1, {"a", "b", "a"}),
                container("sum", 0, {"two", "three_sum"}),
                container("three_sum", 0, {"a", "b", "a"}),
                container("max", 1, {"two", "three_sum"}),
                container("max2", 2, {"two", "three_sum"})};
    // Control names are listed one per line. "Speed" stands in both lists so that collecting names
    // over several synths has a repeat to drop.
    s.synths[0].aisacList = "Speed\nPitch\n";
    s.synths[1].aisacList = "Speed\nFilter\n";
    // Volume is stored in thousandths, so -500 reads back as -0.5. The pitch below reads back
    // unscaled as -1200.
    s.synths[0].volume = -500;
    s.synths[0].pitch = -1200;
    s.elements = {{"jump_wav", {1, 2, 3, 4}, 2, 1, 0, 44100, 22050}};
    s.voiceLimits = {{"se", 4}, {"voice", 1}};
    // The bytes of "a0" are big-endian floats in pairs: (0.0, 1.0) and (0.75, 2.0). The first
    // value of each pair gives the range 0 to 0.75. The trailing 51 is the default control in
    // 255ths, 51 / 255 = 0.2. "a1" has no points, which exercises the fallback range 0 to 1.
    s.aisacs = {
        {"a0", "Speed", 0, {0x00, 0, 0, 0, 0x3F, 0x80, 0, 0, 0x3F, 0x40, 0, 0, 0x40, 0, 0, 0}, 51},
        {"a1", "Pitch", 0, {}, 255}};
    return s;
}

// A kit heap, the memory loader factory and an error capture.
struct Kit {
    // Has to be declared before `heap`: members are initialised in declaration order, and the heap
    // is created on top of this 4 MiB buffer. The buffer is also destroyed after the destructor
    // body has closed the heap.
    std::vector<uint8_t> memory = std::vector<uint8_t>(4 << 20);
    CriHeap heap = criHeap_Create(memory.data(), static_cast<CriSint32>(memory.size()));
    std::vector<CriAuMemoryFiles::File> fileList;
    CriAuMemoryFiles files{};
    std::vector<std::vector<uint8_t>> store;
    ErrorCapture errors;

    // Installs the memory loader for the whole process, as the creation callback is global. Only
    // one Kit should be alive at a time, because the destructor of any Kit clears that callback
    // and its ErrorCapture clears the error callback.
    Kit() {
        // With -1 the loader reports its own status. FileLoadFailures sets 0 or 7 here to force an
        // error or an unknown status.
        files.statusOverride = -1;
        criAuFileLoader_SetCreationCallback(criAuFileLoader_CreateOnMemory, &files);
    }
    // The sheets are not released here, so each test releases its own before the Kit goes. The
    // body runs before the members are destroyed, which keeps the error capture active while the
    // heap closes.
    ~Kit() {
        criAuFileLoader_SetCreationCallback(nullptr, nullptr);
        criHeap_Destroy(heap);
    }
    // Adds a file to the list the memory loader serves. Growing `store` moves the inner vectors
    // but not their byte buffers, so the data pointers already in `fileList` stay valid.
    void addFile(const char* path, std::vector<uint8_t> bytes) {
        store.push_back(std::move(bytes));
        fileList.push_back(
            {path, store.back().data(), static_cast<CriSint64>(store.back().size())});
        // `fileList` may have been reallocated by the push, so the loader's pointer and count are
        // refreshed on every call.
        files.files = fileList.data();
        files.numFiles = static_cast<CriSint32>(fileList.size());
    }
    // Returns the concrete sheet type so that tests can read fields such as `loadState` and
    // `ownedCopy` directly. The caller owns the sheet and has to release it.
    CriAuCueSheetLoc* create() {
        CriError err;
        auto* s = static_cast<CriAuCueSheetLoc*>(criAuCueSheet_Create(heap, &err));
        EXPECT_EQ(err, CRIERR_OK);
        return s;
    }
    // Loads a sheet through LoadFromMemory, which takes its own copy. That is required here:
    // `bytes` dies on return, and a sheet filled with SetMemory would be left pointing at freed
    // memory.
    CriAuCueSheetLoc* loaded(const DkCsbSheet& sheet) {
        auto* s = create();
        std::vector<uint8_t> bytes = dkCsbWrite(sheet);
        CriError err;
        s->LoadFromMemory(bytes.data(), static_cast<CriUint32>(bytes.size()), &err);
        EXPECT_EQ(err, CRIERR_OK) << errors.joined();
        return s;
    }
};

// A hand-written cue sheet: the top table with one "CUE" row whose VLData is a
// three-column CUE table of one cue, "Ok" (id 3) playing synth "s".
const std::vector<uint8_t> kCueTable = {
    0x40, 0x55, 0x54, 0x46, 0x00, 0x00, 0x00, 0x51, 0x00, 0x01, 0x00, 0x27, 0x00, 0x00,
    0x00, 0x33, 0x00, 0x00, 0x00, 0x51, 0x00, 0x00, 0x00, 0x07, 0x00, 0x03, 0x00, 0x0C,
    0x00, 0x00, 0x00, 0x01, 0x5A, 0x00, 0x00, 0x00, 0x0B,  // "name" String
    0x54, 0x00, 0x00, 0x00, 0x10,                          // "id" Uint32
    0x5A, 0x00, 0x00, 0x00, 0x13,                          // "synth" String
    0x00, 0x00, 0x00, 0x19, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x1C, '<',  'N',
    'U',  'L',  'L',  '>',  0,    'C',  'U',  'E',  0,    'n',  'a',  'm',  'e',  0,
    'i',  'd',  0,    's',  'y',  'n',  't',  'h',  0,    'O',  'k',  0,    's',  0,
};

// Builds the outer table around kCueTable. These bytes are 96 long and the inner table 89 (0x59,
// the size in the row). Together that is 185, which is the 0xB1 in the header plus the 8 bytes of
// signature and size field.
std::vector<uint8_t> handWrittenSheet() {
    std::vector<uint8_t> top = {
        0x40, 0x55, 0x54, 0x46, 0x00, 0x00, 0x00, 0xB1, 0x00, 0x01, 0x00, 0x27, 0x00,
        0x00, 0x00, 0x34, 0x00, 0x00, 0x00, 0x58, 0x00, 0x00, 0x00, 0x07, 0x00, 0x03,
        0x00, 0x0D, 0x00, 0x00, 0x00, 0x01, 0x5A, 0x00, 0x00, 0x00, 0x0E,  // "name" String
        0x50, 0x00, 0x00, 0x00, 0x13,                                      // "ttype" Uint8
        0x5B, 0x00, 0x00, 0x00, 0x19,                                      // "utf" VLData
        0x00, 0x00, 0x00, 0x1D, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x59,
        '<',  'N',  'U',  'L',  'L',  '>',  0,    'T',  'B',  'L',  'C',  'S',  'B',
        0,    'n',  'a',  'm',  'e',  0,    't',  't',  'y',  'p',  'e',  0,    'u',
        't',  'f',  0,    'C',  'U',  'E',  0,    0,    0,    0,  // the data pool starts on an 8-byte boundary
    };
    // The row gives the inner table's offset as 0 within the data pool, so it has to follow
    // directly after the padding.
    top.insert(top.end(), kCueTable.begin(), kCueTable.end());
    return top;
}

// Checks the reader against bytes that the writer did not produce, then the writer against the
// same bytes. An error shared by reader and writer would go unnoticed in the tests that only
// round-trip.
TEST(CueSheet, ReadsHandWrittenSheet) {
    Kit kit;
    const std::vector<uint8_t> bytes = handWrittenSheet();
    CriAuCueSheetLoc* s = kit.create();
    CriError err;
    // SetMemory does not copy, so `bytes` has to outlive the sheet's use of it.
    s->SetMemory(bytes.data(), static_cast<CriUint32>(bytes.size()), &err);
    ASSERT_EQ(err, CRIERR_OK) << kit.errors.joined();
    EXPECT_EQ(s->GetNumCues(&err), 1);
    EXPECT_EQ(s->GetCueIdByName("Ok", &err), 3);
    EXPECT_STREQ(s->GetSynthNameOfCue("Ok", &err), "s");
    EXPECT_EQ(s->GetCueUserTextByName("Ok", &err), nullptr);
    EXPECT_EQ(s->GetSynthRowOfCue("Ok", &err), -1);  // no SYNTH table
    EXPECT_TRUE(kit.errors.has("E2006060509A:Can not find specified Synth. (Name:s)"));
    s->Release(&err);

    // The writer's CUE table of the same cue is the same bytes.
    DkCsbSheet sheet;
    // Three columns leave only name, id and synth, matching the hand-written table. With more
    // columns the byte search below could not succeed.
    sheet.cueColumns = 3;
    sheet.cues = {{"Ok", 3, "s", "", 0}};
    const std::vector<uint8_t> written = dkCsbWrite(sheet);
    // Only the inner table is searched for, since the rest of the written sheet need not match the
    // hand-written outer table.
    const auto at = std::search(written.begin(), written.end(), kCueTable.begin(), kCueTable.end());
    EXPECT_NE(at, written.end());
}

TEST(CueSheet, CreateNeedsTheLoaderCallbackAndHeap) {
    Kit kit;
    const CriSint32 before = criHeap_GetNumBlocks(kit.heap);
    CriAuCueSheet* sheet = kit.create();
    ASSERT_NE(sheet, nullptr);
    EXPECT_STREQ(criHeap_GetTag(kit.heap, sheet), "CueSheet");
    CriError err;
    sheet->Release(&err);
    // Comparing block counts before and after shows that Release gives back everything Create took
    // from the heap. Several tests below use the same check.
    EXPECT_EQ(criHeap_GetNumBlocks(kit.heap), before);

    criAuFileLoader_SetCreationCallback(nullptr, nullptr);
    EXPECT_EQ(criAuCueSheet_Create(kit.heap, &err), nullptr);
    EXPECT_EQ(err, CRIERR_NG);
    EXPECT_TRUE(
        kit.errors.has("E20081010u00:CriAuFileLoader::CreationCallback function is not set."));

    // The callback is put back first, so that the next failure can only come from the heap.
    criAuFileLoader_SetCreationCallback(criAuFileLoader_CreateOnMemory, &kit.files);
    // 64 bytes are too few for a sheet. Creating a heap this small may itself fail, hence the null
    // check before it is destroyed.
    uint8_t tiny[64];
    CriHeap small = criHeap_Create(tiny, sizeof(tiny));
    EXPECT_EQ(criAuCueSheet_Create(small, &err), nullptr);
    EXPECT_EQ(err, CRIERR_FAILED_TO_ALLOCATE_MEMORY);
    EXPECT_TRUE(kit.errors.has("E2006060100"));
    EXPECT_EQ(kit.errors.code("E2006060100"), CRIERR_FAILED_TO_ALLOCATE_MEMORY);
    if (small)
        criHeap_Destroy(small);
}

// Walks one sheet through loading, loaded and failed. A load moves on only when GetLoadStatus is
// called: the field `loadState` shows the state at rest, and the getter polls the loader and
// builds the tables.
TEST(CueSheet, FileLoadStates) {
    Kit kit;
    kit.addFile("SOUND/GOOD.CSB", dkCsbWrite(sampleSheet()));
    kit.addFile("SOUND/BROKEN.CSB", std::vector<uint8_t>(100, 0x11));
    // Holds the read in progress until `complete` is set, which gives the test time to look at the
    // loading state.
    kit.files.manualStatus = CRI_TRUE;
    const CriSint32 before = criHeap_GetNumBlocks(kit.heap);

    CriAuCueSheetLoc* s = kit.create();
    CriError err;
    s->LoadFile(nullptr, "SOUND/GOOD.CSB", &err);
    EXPECT_EQ(err, CRIERR_OK);
    EXPECT_EQ(s->loadState, CRIAU_CUESHEET_LOADSTATUS_LOADING);
    // The buffer for the file is already allocated while the read runs, so it has to stay in place
    // until the loader is done with it.
    EXPECT_STREQ(criHeap_GetTag(kit.heap, s->ownedCopy), "CueSheetBinary");
    EXPECT_EQ(s->GetLoadStatus(&err), CRIAU_CUESHEET_LOADSTATUS_LOADING);
    s->LoadFile(nullptr, "SOUND/GOOD.CSB", &err);  // refused, the first load goes on
    EXPECT_EQ(err, CRIERR_NG);
    EXPECT_TRUE(kit.errors.has("E2007030206A:Already started loading csb file."));
    // A memory load is refused during a file load as well. Its message number differs from the one
    // for LoadFile, so the two refusals can be told apart.
    s->LoadFromMemory(kit.store[0].data(), static_cast<CriUint32>(kit.store[0].size()), &err);
    EXPECT_TRUE(kit.errors.has("E2007030205A:Already started loading csb file."));
    kit.files.complete = CRI_TRUE;
    EXPECT_EQ(s->GetLoadStatus(&err), CRIAU_CUESHEET_LOADSTATUS_LOADED);
    EXPECT_EQ(kit.files.numLive, 0);  // the loader is gone once the file arrived
    EXPECT_EQ(s->GetNumCues(&err), 3);

    // A broken file ends in state 3 with its binary released.
    s->LoadFile(nullptr, "SOUND/BROKEN.CSB", &err);
    EXPECT_EQ(s->GetLoadStatus(&err), CRIAU_CUESHEET_LOADSTATUS_FAILED);
    EXPECT_TRUE(kit.errors.has("E2007030211A:Failed to create tables."));
    EXPECT_EQ(s->ownedCopy, nullptr);
    s->Release(&err);
    EXPECT_EQ(criHeap_GetNumBlocks(kit.heap), before);
}

// Releasing the binary of a load in progress stops its read before the buffer goes.
TEST(CueSheet, ReleaseDuringLoadStopsTheReadFirst) {
    Kit kit;
    kit.addFile("SOUND/GOOD.CSB", dkCsbWrite(sampleSheet()));
    kit.files.manualStatus = CRI_TRUE;
    const CriSint32 before = criHeap_GetNumBlocks(kit.heap);
    CriAuCueSheetLoc* s = kit.create();
    CriError err;
    s->LoadFile(nullptr, "SOUND/GOOD.CSB", &err);
    ASSERT_EQ(s->loadState, CRIAU_CUESHEET_LOADSTATUS_LOADING);
    s->ReleaseLoadedBinary(&err);
    EXPECT_EQ(err, CRIERR_OK);
    EXPECT_EQ(kit.files.numLive, 0);
    EXPECT_EQ(s->ownedCopy, nullptr);
    // The read is marked complete only after the release. The status has to stay at none, since a
    // late completion must not bring back a load that was given up.
    kit.files.complete = CRI_TRUE;
    EXPECT_EQ(s->GetLoadStatus(&err), CRIAU_CUESHEET_LOADSTATUS_NONE);
    s->Release(&err);
    EXPECT_EQ(criHeap_GetNumBlocks(kit.heap), before);
}

// Runs each way a file load can fail and checks that no loader survives it. A read that does not
// start leaves the state at 0, while a missing file or a failure reported by the loader ends in
// state 3.
TEST(CueSheet, FileLoadFailures) {
    struct Case {
        const char* what;
        const char* path;
        bool refuse;
        CriSint32 status;  // statusOverride
        CriSint32 state;
        // Null means that no particular message is checked.
        const char* message;
    } cases[] = {
        {"missing file", "SOUND/NONE.CSB", false, -1, 3, nullptr},
        {"read does not start", "SOUND/GOOD.CSB", true, -1, 0,
         "E2007030209A:Failed in CriAuFileLoader::Load()"},
        {"loader error", "SOUND/GOOD.CSB", false, 0, 3, "E2007030210A"},
        {"unknown status", "SOUND/GOOD.CSB", false, 7, 3,
         "E2007030212A:CriAuFileLoader::GetStatus() returns unknown status."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new Kit per case starts with an empty message list and fresh loader settings, so a
        // message from one case cannot satisfy the next.
        Kit kit;
        kit.addFile("SOUND/GOOD.CSB", dkCsbWrite(sampleSheet()));
        kit.files.refuseLoad = c.refuse;
        kit.files.statusOverride = c.status;
        CriAuCueSheetLoc* s = kit.create();
        CriError err;
        s->LoadFile(nullptr, c.path, &err);
        EXPECT_EQ(s->GetLoadStatus(&err), c.state);
        if (c.message) {
            EXPECT_TRUE(kit.errors.has(c.message)) << kit.errors.joined();
        }
        EXPECT_EQ(kit.files.numLive, 0);
        s->Release(&err);
    }
    Kit kit;
    CriAuCueSheetLoc* s = kit.create();
    CriError err;
    // The null first argument is what gets refused here. LoadFile accepts null in the same place,
    // but LoadFileFs needs a manager.
    s->LoadFileFs(nullptr, "SOUND/GOOD.CSB", &err);
    EXPECT_EQ(err, CRIERR_INVALID_PARAMETER);
    EXPECT_TRUE(kit.errors.has("E2007072601:Required to set a CriFsManager."));
    EXPECT_EQ(kit.errors.code("E2007072601:Required to set a CriFsManager."),
              CRIERR_INVALID_PARAMETER);
    // A file larger than the heap: its buffer cannot be had.
    const uint8_t byte = 0;
    // The size claims 64 MiB against a heap of 4 MiB, while only one byte really exists. The load
    // therefore has to fail at the allocation, before anything is read.
    const CriAuMemoryFiles::File huge{"SOUND/HUGE.CSB", &byte, 64 << 20};
    kit.files.files = &huge;
    kit.files.numFiles = 1;
    s->LoadFile(nullptr, "SOUND/HUGE.CSB", &err);
    EXPECT_EQ(err, CRIERR_FAILED_TO_ALLOCATE_MEMORY);
    EXPECT_EQ(kit.errors.code("E2007030208A"), CRIERR_FAILED_TO_ALLOCATE_MEMORY);
    EXPECT_EQ(s->GetLoadStatus(&err), CRIAU_CUESHEET_LOADSTATUS_FAILED);
    EXPECT_EQ(kit.files.numLive, 0);
    // A factory that is set but returns null reaches a different branch from a missing factory.
    // The sheet is still in the failed state from the load before, which shows that a failed sheet
    // takes a new load.
    criAuFileLoader_SetCreationCallback([](void*, CriHeap) -> CriAuFileLoader* { return nullptr; },
                                        nullptr);
    s->LoadFile(nullptr, "SOUND/GOOD.CSB", &err);
    EXPECT_EQ(s->GetLoadStatus(&err), CRIAU_CUESHEET_LOADSTATUS_FAILED);
    EXPECT_TRUE(kit.errors.has("E2007030204A:Failed to create CriAuFileLoader"));
    s->Release(&err);
}

// Follows the two ways to fill a sheet from memory. LoadFromMemory copies and pairs with
// ReleaseLoadedBinary; SetMemory borrows and pairs with ReleaseSetBinary. Crossing the pairs, or
// filling a sheet that is already full, is refused with a message of its own.
TEST(CueSheet, MemoryLoadsAndTheirRefusals) {
    Kit kit;
    const CriSint32 before = criHeap_GetNumBlocks(kit.heap);
    std::vector<uint8_t> bytes = dkCsbWrite(sampleSheet());
    std::vector<uint8_t> padded = bytes;
    padded.resize(bytes.size() + 100,
                  0xEE);  // a buffer longer than the CSB: only the packet is copied
    CriAuCueSheetLoc* s = kit.create();
    CriError err;
    int word = 0;
    s->LoadFromMemory(&word, padded.data(), static_cast<CriUint32>(padded.size()), &err);
    EXPECT_EQ(err, CRIERR_OK);
    EXPECT_EQ(s->userWord, &word);
    // The size comes from the table itself and not from the argument, so the 100 bytes of padding
    // are not counted.
    EXPECT_EQ(s->size, bytes.size());
    EXPECT_NE(s->bytes, padded.data());
    EXPECT_EQ(s->GetLoadStatus(&err), CRIAU_CUESHEET_LOADSTATUS_LOADED);
    s->SetMemory(bytes.data(), static_cast<CriUint32>(bytes.size()), &err);
    EXPECT_TRUE(kit.errors.has("E2006122503A:CSB File is already loaded."));
    s->ReleaseSetBinary(&err);
    EXPECT_TRUE(kit.errors.has("E2006122506A:CSB File is loaded."));
    s->ReleaseLoadedBinary(&err);
    EXPECT_EQ(err, CRIERR_OK);
    EXPECT_EQ(s->loadState, CRIAU_CUESHEET_LOADSTATUS_NONE);
    // A second release is an error, not a silent no-op.
    s->ReleaseLoadedBinary(&err);
    EXPECT_EQ(err, CRIERR_NG);
    EXPECT_TRUE(kit.errors.has("E2006122502A:CSB File is not loaded."));

    // Without copy: the caller's bytes are used and only forgotten.
    s->SetMemory(&word, bytes.data(), static_cast<CriUint32>(bytes.size()), &err);
    EXPECT_EQ(err, CRIERR_OK);
    EXPECT_EQ(s->bytes, bytes.data());
    s->SetMemory(bytes.data(), static_cast<CriUint32>(bytes.size()), &err);
    EXPECT_TRUE(kit.errors.has("E2006122504A:CSB File is already set."));
    s->LoadFromMemory(bytes.data(), static_cast<CriUint32>(bytes.size()), &err);
    EXPECT_TRUE(kit.errors.has("E2006122500A:CSB File is already set."));
    s->LoadFile(nullptr, "X.CSB", &err);
    EXPECT_TRUE(kit.errors.has("E2007030207A:CSB File is already set."));
    s->ReleaseSetBinary(&err);
    EXPECT_EQ(err, CRIERR_OK);

    // 64 zero bytes carry no table signature, so both ways of filling have to fail. The SetMemory
    // after the failed load gets as far as building tables, so the failure did not leave the sheet
    // marked as filled.
    std::vector<uint8_t> junk(64, 0);
    s->LoadFromMemory(junk.data(), 64, &err);
    EXPECT_TRUE(kit.errors.has("E2007020500A:Failed to create UtfRtv."));
    s->SetMemory(junk.data(), 64, &err);
    EXPECT_TRUE(kit.errors.has("E2006122505A:Failed to create tables."));
    EXPECT_EQ(s->bytes, nullptr);
    s->Release(&err);
    EXPECT_EQ(criHeap_GetNumBlocks(kit.heap), before);
}

// Releasing a binary still in use goes ahead, but it warns and calls the stop callback first,
// while the tables are still open. Users can then let go of names and data that point into the
// sheet.
TEST(CueSheet, ReleaseWarnsAndStopsUsersBeforeClosing) {
    Kit kit;
    CriAuCueSheetLoc* s = kit.loaded(sampleSheet());
    struct Seen {
        bool tablesOpen = false;
        int calls = 0;
    } seen;
    // The sheet keeps the pointer to `seen`, which is why `seen` has to outlive the last release
    // below.
    s->SetStopCallback(
        [](void* user, CriAuCueSheet* sheet) {
            auto* seenPtr = static_cast<Seen*>(user);
            // `cue` is non-null only while the tables are open, so this records whether the
            // callback ran before they were closed.
            seenPtr->tablesOpen = static_cast<CriAuCueSheetLoc*>(sheet)->cue != nullptr;
            ++seenPtr->calls;
        },
        &seen);
    s->AddUser();
    s->AddUser();
    // RemoveUser returns the number of users left, so 2 - 1 = 1. One user therefore remains when
    // the binary is released.
    EXPECT_EQ(s->RemoveUser(), 1);
    // Marks the first pattern as used by hand, so that the AISAC warning is raised along with the
    // one for the sheet.
    s->patterns[0]->useCount = 1;
    CriError err;
    s->ReleaseLoadedBinary(&err);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_TRUE(seen.tablesOpen);
    // The release resets the count, so the user left over does not carry into the next binary.
    EXPECT_EQ(s->users, 0);
    const auto& all = kit.errors.all();
    // Gives a message's position in the list, which lets the test compare the order in which
    // warnings were sent.
    auto at = [&](const char* text) {
        return std::find(all.begin(), all.end(), text) - all.begin();
    };
    EXPECT_LT(at("W08051201A:This cue sheet binary is still used."),
              at("W2009032401A:The AISAC included in this cuesheet is still used."));
    std::vector<uint8_t> bytes = dkCsbWrite(sampleSheet());
    s->SetMemory(bytes.data(), static_cast<CriUint32>(bytes.size()), &err);
    s->AddUser();
    // The borrowed binary has the same check, with its own warning number.
    s->ReleaseSetBinary(&err);
    EXPECT_TRUE(kit.errors.has("W08051202A:This cue sheet binary is still used."));
    s->Release(&err);
}

TEST(CueSheet, CueQuestions) {
    Kit kit;
    CriAuCueSheetLoc* s = kit.loaded(sampleSheet());
    CriError err;
    EXPECT_EQ(s->GetNumCues(&err), 3);
    // GetCueName takes a row number, not an id: row 2 is "Cursol", whose id is 9. Row 3 is the
    // first one past the end.
    EXPECT_STREQ(s->GetCueName(2, &err), "Cursol");
    EXPECT_EQ(s->GetCueName(3, &err), nullptr);
    EXPECT_TRUE(kit.errors.has("E2006060503A:Can not find specified cue. (NO.:3)"));
    EXPECT_EQ(s->GetCueIdByName("Ok", &err), 3);
    EXPECT_EQ(s->GetCueIdByName("ok", &err), -1);  // exact names only
    EXPECT_EQ(err, CRIERR_NG);
    EXPECT_EQ(s->GetCueIdByNo(0, &err), 7);
    EXPECT_STREQ(s->GetCueNameById(9, &err), "Cursol");
    EXPECT_EQ(s->GetCueNameById(8, &err), nullptr);
    EXPECT_STREQ(s->GetCueUserTextByName("Jump", &err), "hop");
    EXPECT_STREQ(s->GetCueUserTextById(9, &err), "u");
    EXPECT_EQ(s->GetCueUserTextByName("Ok", &err), nullptr);  // null text
    // "Jump" stores 1 and "Cursol" stores 2. Masked with bit 0 they give 1 and 0.
    EXPECT_EQ(s->GetCueFlagByName("Jump", &err), 1);
    EXPECT_EQ(s->GetCueFlagById(9, &err), 0);  // only bit 0
    EXPECT_STREQ(s->GetSynthNameOfCue("Jump", &err), "jump_syn");
    EXPECT_EQ(s->GetSynthRowOfCue("Jump", &err), 0);
    s->Release(&err);

    // A CUE table of three columns has no user texts.
    DkCsbSheet shortCue = sampleSheet();
    shortCue.cueColumns = 3;
    s = kit.loaded(shortCue);
    EXPECT_EQ(s->GetCueUserTextByName("Jump", &err), nullptr);
    EXPECT_EQ(s->GetCueFlagByName("Jump", &err), 0);
    s->Release(&err);

    // Without a CUE table every cue question reports.
    s = kit.create();
    // A valid table with one column and no rows. SetMemory succeeds on it, which leaves an open
    // sheet without any of its sub-tables.
    std::vector<uint8_t> empty = [] {
        DkUtfTable t;
        t.name = "TBLCSB";
        t.addColumn("name", DK_UTF_STRING);
        return dkUtfWrite(t);
    }();
    s->SetMemory(empty.data(), static_cast<CriUint32>(empty.size()), &err);
    ASSERT_EQ(err, CRIERR_OK);
    // The message number tells why a lookup failed: for a row number it is E2006060502A when the
    // CUE table is absent, and E2006060503A above when the table exists but the row does not.
    s->GetCueIdByName("Jump", &err);
    EXPECT_TRUE(kit.errors.has("E2006060500A:Can not find specified cue. (Name:Jump)"));
    s->GetCueName(1, &err);
    EXPECT_TRUE(kit.errors.has("E2006060502A:Can not find specified cue. (NO.:1)"));
    s->GetCueNameById(4, &err);
    EXPECT_TRUE(kit.errors.has("E2006060504A:Can not find specified cue. (ID:4)"));
    s->GetSynthRow("a", &err);
    EXPECT_TRUE(kit.errors.has("E2006060509A:Can not find specified Synth. (Name:a)"));
    s->GetSynthVolume(2, &err);
    EXPECT_TRUE(kit.errors.has("E2007121400A:Can not find specified Synth. (index:2)"));
    CriAuElementRecord e;
    s->GetElementByName("w", &e);
    EXPECT_TRUE(kit.errors.has("E2006060507A:Can not find specified Sound Element. (Name:w)"));
    EXPECT_EQ(s->GetVoiceLimit("se"), 0u);
    EXPECT_TRUE(kit.errors.has("E2006073101A:No Voice Limit Group. (name:se)"));
    // A null group name means no limit and answers 65535 even without a limit table. An unknown
    // name gives 0.
    EXPECT_EQ(s->GetVoiceLimit(nullptr), 65535u);
    EXPECT_EQ(s->numPatterns, 0u);  // no ISAAC row: no patterns
    s->Release(&err);
}

// Counts the voices a cue can take by walking its synth tree. When any part of the tree cannot be
// resolved the whole count is 0 with an error, never a partial sum.
TEST(CueSheet, VoiceCountsAndLimits) {
    Kit kit;
    DkCsbSheet sheet = sampleSheet();
    sheet.cues.push_back({"Max2", 10, "max2", "", 0});
    sheet.cues.push_back({"Loop", 11, "loop", "", 0});
    sheet.cues.push_back({"Lost", 12, "lost", "", 0});
    sheet.synths.push_back(container("loop", 0, {"a", "loop"}));  // names itself
    // The first child "a" would count 1 on its own, so the expected 0 shows that the missing child
    // discards the total.
    sheet.synths.push_back(container("lost", 0, {"a", "nowhere"}));
    CriAuCueSheetLoc* s = kit.loaded(sheet);
    CriError err;
    struct Case {
        const char* cue;
        CriSint32 count;
        CriError err;
    } cases[] = {
        {"Jump", 1, CRIERR_OK},   {"Ok", 5, CRIERR_OK},    // sum of 2 and 3
        {"Cursol", 3, CRIERR_OK}, {"Max2", 3, CRIERR_OK},  // largest of 2 and 3
        {"Loop", 0, CRIERR_NG},   {"Lost", 0, CRIERR_NG}, {"None", 0, CRIERR_NG},
    };
    // For "Ok" the walk is sum -> two (1 + 1 = 2) and three_sum (1 + 1 + 1 = 3), 5 in all.
    // "Cursol" takes the larger of the same two children.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cue);
        EXPECT_EQ(s->GetVoiceCountByCueName(c.cue, &err), c.count);
        EXPECT_EQ(err, c.err);
    }
    EXPECT_EQ(s->GetVoiceLimit("se"), 4u);
    EXPECT_EQ(s->GetVoiceLimit("voice"), 1u);
    EXPECT_EQ(s->GetVoiceLimit("other"), 0u);
    EXPECT_EQ(s->GetVoiceLimit(nullptr), 65535u);
    s->Release(&err);
}

TEST(CueSheet, SynthQuestions) {
    Kit kit;
    DkCsbSheet sheet = sampleSheet();
    // Longer than a name buffer, to check that a child name is cut and still terminated.
    const std::string longName(200, 'n');
    sheet.synths.push_back(container("long", 0, {longName, "a"}));
    sheet.synths.push_back(element("odd", "jump_wav"));
    // Neither 0 nor 1, so the synth is neither leaf nor container and IsContainerSynth has to
    // answer -1 with an error.
    sheet.synths.back().kind = 5;
    sheet.synths.push_back(element("lost_wav", "nothing"));
    CriAuCueSheetLoc* s = kit.loaded(sheet);
    CriError err;
    const CriSint32 two = s->GetSynthRow("two", &err);
    EXPECT_EQ(s->GetSynthRow("absent", &err), -1);
    EXPECT_EQ(s->IsContainerSynth(two, &err), 1);
    EXPECT_EQ(s->IsContainerSynth(0, &err), 0);
    EXPECT_EQ(s->IsContainerSynth(s->GetSynthRow("odd", &err), &err), -1);
    EXPECT_EQ(err, CRIERR_NG);
    EXPECT_EQ(s->GetNumChildSynths(two, &err), 2);
    CriChar8 name[kCriAuNameSize];
    EXPECT_TRUE(s->GetChildSynthName(two, 1, name, &err));
    EXPECT_STREQ(name, "b");
    // Children are counted from 0, so index 2 is the first invalid one for a synth with two. The
    // message carries both the synth's row and the child index.
    EXPECT_FALSE(s->GetChildSynthName(two, 2, name, &err));
    EXPECT_TRUE(kit.errors.has("E2007120300A:Specified synth:index(" + std::to_string(two) +
                               ") has not child synth of index 2."));
    EXPECT_TRUE(s->GetChildSynthName(s->GetSynthRow("long", &err), 0, name, &err));
    EXPECT_EQ(std::string(name), longName.substr(0, 127));  // 127 characters and the terminator
    EXPECT_FLOAT_EQ(s->GetSynthVolume(0, &err), -0.5f);
    EXPECT_EQ(s->GetSynthPitch(0, &err), -1200);
    CriUint8 v3;
    CriUint32 v5, v6;
    // Follows the synth's child name to the element row and returns three of its values. A child
    // name without an element row makes it return false, as with "lost_wav" below.
    ASSERT_TRUE(s->GetSynthElement(0, &v3, &v5, &v6, &err));
    EXPECT_EQ(v3, 1);
    EXPECT_EQ(v5, 44100u);
    EXPECT_EQ(v6, 22050u);
    EXPECT_FALSE(s->GetSynthElement(s->GetSynthRow("lost_wav", &err), &v3, &v5, &v6, &err));
    EXPECT_TRUE(kit.errors.has("E07121000:Can't find Sound Element 'nothing'"));
    CriAuElementRecord e;
    ASSERT_TRUE(s->GetElementByName("jump_wav", &e));
    EXPECT_EQ(e.dataSize, 4u);
    EXPECT_EQ(e.data[3], 4);
    s->Release(&err);
}

// Reads the same synth from tables of different widths. Columns beyond `synthColumns` are not
// written, so the record has to fall back to defaults that depend on the layout.
TEST(CueSheet, SynthRecordLayouts) {
    DkCsbSynth syn = element("s", "w");
    // Pairs of column and raw value. The reader scales by column: 255 in column 22 becomes 1.0 and
    // 51 in column 58 becomes 0.2 (255ths), while -2000 in column 52 becomes -2.0 (thousandths).
    // Columns 19, 74 and 84 to 86 are taken as they are.
    syn.values = {{16, 0},   {17, 0},    {19, 7},   {22, 255}, {52, -2000}, {58, 51},
                  {74, 9},   {75, 1500}, {77, 250}, {80, 100}, {81, 200},   {82, 300},
                  {83, 400}, {84, 50},   {85, 60},  {86, 70}};
    struct Case {
        int columns;
        bool newer;
        // Up to 84 columns the defaults 100, 0, 1 apply. At 85 columns only column 84 exists, so
        // the result is 50 followed by two zeros and not by the defaults. The widths 84 and 85 sit
        // on either side of that switch.
        CriUint8 v84[3];
    } cases[] = {{52, false, {100, 0, 1}},
                 {84, true, {100, 0, 1}},
                 {85, true, {50, 0, 0}},
                 {87, true, {50, 60, 70}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        Kit kit;
        DkCsbSheet sheet;
        sheet.synthColumns = c.columns;
        sheet.synths = {syn};
        CriAuCueSheetLoc* s = kit.loaded(sheet);
        CriAuSynthRecord r;
        ASSERT_TRUE(s->GetSynthRecord(0, &r));
        EXPECT_FLOAT_EQ(r.levels22to29[0], 1.0f);
        if (c.newer) {
            EXPECT_FLOAT_EQ(r.levels58to65[0], 0.2f);
            EXPECT_EQ(r.value74, 9);
            EXPECT_FLOAT_EQ(r.params75to76[0], 1.5f);
            EXPECT_FLOAT_EQ(r.params75to76[3], 1.0f);
            EXPECT_FLOAT_EQ(r.params77to78[0], 0.25f);
            // Columns 16 and 17 both 0: the band comes from columns 80 to 83.
            EXPECT_FLOAT_EQ(r.frequency[0], 0.1f);
            EXPECT_FLOAT_EQ(r.frequency[3], 0.4f);
            EXPECT_EQ(r.value19, 7);
            EXPECT_FLOAT_EQ(r.values52to53[0], -2.0f);
        } else {
            // In the older layout these fields hold fixed defaults, since a 52-column table ends
            // at column 51.
            EXPECT_FLOAT_EQ(r.levels58to65[0], 1.0f);
            EXPECT_FLOAT_EQ(r.levels66to73[7], 1.0f);
            EXPECT_EQ(r.value74, 0);
            EXPECT_FLOAT_EQ(r.params75to76[3], 0.0f);
            EXPECT_FLOAT_EQ(r.params77to78[2], 2.0f);
            EXPECT_FLOAT_EQ(r.params77to78[3], 5.0f);
            EXPECT_FLOAT_EQ(r.frequency[0], 0.0f);  // equal columns 16 and 17
            EXPECT_FLOAT_EQ(r.frequency[2], 1.0f);
            // Column 19 exists in this table and holds 7, yet the older layout reports 2, so its
            // content is not passed through.
            EXPECT_EQ(r.value19, 2);
            EXPECT_FLOAT_EQ(r.values52to53[0], 0.0f);
        }
        // More than 84 columns: 84 to 86 are read (missing ones read 0).
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(r.values84to86[i], c.v84[i]) << i;
        CriError err;
        s->Release(&err);
    }
}

// The position is logarithmic between 24 Hz and 24000 Hz: ln(hz / 24) / ln(1000). For 1000 Hz that
// is about 3.730 / 6.908 = 0.54. Values outside the band are held at 0 and 1, and 24.0001 is still
// expected at 0.
TEST(CueSheet, FrequencyPositions) {
    auto position = [](double hz) {
        return static_cast<float>((std::log(hz) / std::log(24.0) - 1) /
                                  (std::log(24000.0) / std::log(24.0) - 1));
    };
    const float top = position(1000.0);
    struct Case {
        float hz, position;
    } cases[] = {{0.0f, 0.0f},   {24.0f, 0.0f},    {24.0001f, 0.0f},
                 {1000.0f, top}, {24000.0f, 1.0f}, {1e9f, 1.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(criAuSynth_FrequencyPosition(c.hz), c.position) << c.hz;
    // The newer layout turns non-zero columns 16 and 17 into positions around 1.0 places.
    Kit kit;
    DkCsbSheet sheet;
    DkCsbSynth syn = element("s", "w");
    // One non-zero column is enough to choose columns 16 and 17 over 80 to 83. 50 Hz lands at
    // about 0.106, and the 0 in column 17 gives position 0 in the third place.
    syn.values = {{16, 50000}, {17, 0}};  // thousandths: 50 Hz
    sheet.synths = {syn};
    CriAuCueSheetLoc* s = kit.loaded(sheet);
    CriAuSynthRecord r;
    ASSERT_TRUE(s->GetSynthRecord(0, &r));
    EXPECT_FLOAT_EQ(r.frequency[0], position(50.0));
    EXPECT_FLOAT_EQ(r.frequency[1], 1.0f);
    EXPECT_FLOAT_EQ(r.frequency[2], 0.0f);
    EXPECT_FLOAT_EQ(r.frequency[3], 1.0f);
    CriError err;
    s->Release(&err);
}

// Checks the patterns built from the ISAAC rows, the collecting of control names over a synth
// tree, and the refusal of an unknown pattern type.
TEST(CueSheet, AisacPatterns) {
    Kit kit;
    CriAuCueSheetLoc* s = kit.loaded(sampleSheet());
    CriError err;
    ASSERT_EQ(s->numPatterns, 2u);
    EXPECT_STREQ(criHeap_GetTag(kit.heap, s->patterns), "CueSheetAisac");
    EXPECT_STREQ(s->GetAisacName(0, &err), "a0");
    EXPECT_STREQ(s->GetAisacControlName(1, &err), "Pitch");
    CriFloat32 first, last;
    s->GetAisacRange(0, &first, &last, &err);
    EXPECT_EQ(first, 0.0f);
    EXPECT_EQ(last, 0.75f);
    s->GetAisacRange(1, &first, &last, &err);  // no points
    EXPECT_EQ(first, 0.0f);
    EXPECT_EQ(last, 1.0f);
    // The stored 51 is scaled by 255.
    EXPECT_FLOAT_EQ(s->patterns[0]->defaultControl, 0.2f);
    EXPECT_EQ(s->GetAisacName(2, &err), nullptr);
    EXPECT_TRUE(kit.errors.has("E2006060506A:Can not find specified AISAC. (NO.:2)"));
    // The search goes by control name, so "Pitch" finds the second pattern while its own name "a1"
    // finds nothing.
    EXPECT_EQ(s->FindAisacPattern("Pitch"), s->patterns[1]);
    EXPECT_EQ(s->FindAisacPattern("a1"), nullptr);

    // Names of a cue's synths, without repeats, into a bounded array.
    CriChar8 names[8][kCriAuNameSize];
    // The arguments after the array are its capacity and the number of names already in it. Cue 0
    // plays "jump_syn", which lists Speed and Pitch.
    EXPECT_EQ(s->CollectCueAisacNames(0, names, 8, 0, &err), 2);
    EXPECT_STREQ(names[1], "Pitch");
    // Starting at 2 keeps the names from the call above. The walk meets Speed again and skips it,
    // then adds Filter at index 2, so the returned total is 3.
    const CriSint32 n =
        s->CollectSynthAisacNames("sum", names, 8, 2, &err);  // sum -> two -> a: "Filter"
    EXPECT_EQ(n, 3);
    EXPECT_STREQ(names[2], "Filter");
    EXPECT_EQ(s->CollectSynthAisacNames("sum", names, 2, 0, &err), 2);  // capacity bounds the array
    s->Release(&err);

    // A container that names itself: the walk ends within the row count.
    DkCsbSheet cyclic = sampleSheet();
    cyclic.synths.push_back(container("self", 0, {"self", "a"}));
    cyclic.synths.back().aisacList = "Self\n";
    s = kit.loaded(cyclic);
    EXPECT_EQ(s->CollectSynthAisacNames("self", names, 8, 0, &err), 3);  // Self, Speed, Filter
    s->Release(&err);

    DkCsbSheet bad = sampleSheet();
    // Type 1 is refused, and one bad pattern fails the whole load: the pattern reports its own
    // message, the load adds a second, and the tables are closed again.
    bad.aisacs[1].type = 1;
    s = kit.create();
    std::vector<uint8_t> bytes = dkCsbWrite(bad);
    s->LoadFromMemory(bytes.data(), static_cast<CriUint32>(bytes.size()), &err);
    EXPECT_EQ(err, CRIERR_NG);
    EXPECT_TRUE(kit.errors.has("E2006122508A:Unsupported AISAC type is specified."));
    EXPECT_TRUE(kit.errors.has("E2006122501A:Failed to create tables."));
    EXPECT_EQ(s->cue, nullptr);
    s->Release(&err);
}

TEST(CueSheet, BrokenSubTableFailsTheBuild) {
    Kit kit;
    // A top table whose SYNTH row holds bytes that are not a table.
    DkUtfTable top;
    top.name = "TBLCSB";
    top.addColumn("name", DK_UTF_STRING);
    top.addColumn("ttype", DK_UTF_UINT8);
    top.addColumn("utf", DK_UTF_VLDATA);
    top.set(top.addRow(), 0, DkUtfValue::str("SYNTH"));
    // Nine bytes with no table signature. The row is still found by its name "SYNTH", so the
    // failure comes from opening the inner table and not from a missing row.
    top.set(0, 2, DkUtfValue::blob({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    std::vector<uint8_t> bytes = dkUtfWrite(top);
    CriAuCueSheetLoc* s = kit.create();
    CriError err;
    // Taken after the sheet is created, because the check below runs while the sheet is still
    // alive. It shows that a failed build frees its blocks at once and not only on Release.
    const CriSint32 before = criHeap_GetNumBlocks(kit.heap);
    s->SetMemory(bytes.data(), static_cast<CriUint32>(bytes.size()), &err);
    EXPECT_TRUE(kit.errors.has("E2006082500"));
    EXPECT_TRUE(kit.errors.has("E2006060203A:Failed to create CriAuTblSyn."));
    EXPECT_EQ(criHeap_GetNumBlocks(kit.heap), before);
    s->Release(&err);
}

TEST(CueSheet, StreamingSource) {
    Kit kit;
    CriAuCueSheetLoc* s = kit.create();
    CriError err;
    // Any distinct non-null value will do as a handle, since the test only compares it and opens
    // nothing through it.
    CriFsBinderHn binder = reinterpret_cast<CriFsBinderHn>(&kit);
    const CriChar8* path = nullptr;
    s->SetStreamingBinder(binder, nullptr, &err);
    EXPECT_EQ(s->GetStreamingBinder(&path, &err), binder);
    EXPECT_STREQ(path, "");
    // 255 characters is the longest path accepted, and one more is refused.
    const std::string max(255, 'p');
    s->SetStreamingBinder(binder, max.c_str(), &err);
    EXPECT_EQ(err, CRIERR_OK);
    // The binder differs from the stored one as well, so the checks below show that a refused call
    // changes neither the binder nor the path.
    s->SetStreamingBinder(nullptr, (max + "q").c_str(), &err);
    EXPECT_EQ(err, CRIERR_NG);
    EXPECT_TRUE(kit.errors.has("E2007020600A:Specified path is too long."));
    EXPECT_EQ(s->GetStreamingBinder(&path, &err), binder);  // not taken
    EXPECT_EQ(std::string(path), max);
    s->Release(&err);
}

}  // namespace
