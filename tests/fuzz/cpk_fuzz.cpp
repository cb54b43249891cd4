// Fuzz target: arbitrary bytes mounted as a CPK archive and looked up.
#include <algorithm>
#include <cstring>
#include <vector>

#include "library/cri_formats/cri_cpk.h"
#include "platform/cri/cri.h"

namespace {

// State behind one reader's callbacks: load fills in the byte count and marks the request done,
// and status and loadedSize only report what it left here.
struct Reader {
    const uint8_t* data;
    size_t size;
    int32_t status = 0;
    int64_t loaded = 0;
};

int32_t load(void* obj, int64_t offset, uint32_t size, void* buffer) {
    auto* r = static_cast<Reader*>(obj);
    r->loaded = 0;
    // An offset at or past the end copies nothing, yet the request still completes with loaded at
    // 0. Otherwise the copy stops at the input's end: with 100 bytes, offset 90 and a request for
    // 64, loaded is 10.
    if (offset >= 0 && static_cast<uint64_t>(offset) < r->size) {
        r->loaded =
            static_cast<int64_t>(std::min<uint64_t>(size, r->size - static_cast<uint64_t>(offset)));
        std::memcpy(buffer, r->data + offset, static_cast<size_t>(r->loaded));
    }
    r->status = 2;
    return 1;
}
int32_t status(void* obj) { return static_cast<Reader*>(obj)->status; }
int64_t loadedSize(void* obj) { return static_cast<Reader*>(obj)->loaded; }
// Nothing to free, since both Readers are locals of the fuzz entry point.
void destroy(void*) {}
int32_t create(void* user, CriCpkReader* out) {
    *out = CriCpkReader{user, load, status, loadedSize, destroy};
    return 1;
}
void quiet(const CriChar8*, CriUint32, CriUint32) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    criErr_SetCallback(quiet);
    Reader reader{data, size};
    // A separate Reader, so that CRC loads cannot overwrite the status and byte count of the main
    // one.
    Reader crc{data, size};
    std::vector<uint8_t> work(1 << 20);
    CriCpkAnalyzer an;
    criCpkAnalyzer_Initialize(&an, work.data(), static_cast<uint32_t>(work.size()));
    CriCpkReader crcReader{&crc, load, status, loadedSize, destroy};
    // An odd first byte turns the CRC reader on, so the input itself selects the path; the size
    // test keeps data[0] from being read on empty input.
    if (size > 0 && data[0] & 1)
        criCpkAnalyzer_AttachCrcReader(&an, &crcReader);
    const CriCpkLocation where{create, &reader, 0, static_cast<int64_t>(size)};
    criCpkAnalyzer_Mount(&an, &where);
    // The cap of 64 steps ends runs that reach neither final state. The look-ups below run in
    // whatever state results, failed mounts included.
    for (int i = 0; i < 64 && an.state != CRI_CPK_STATE_MOUNTED && an.state != CRI_CPK_STATE_FAILED;
         ++i)
        criCpkAnalyzer_Step(&an);
    CriCpkFileInfo info;
    for (const char* path : {"A", "/a/b", "SOUND\\X.ADX", ""})
        criCpkAnalyzer_GetFileByPath(&an, path, &info);
    for (uint32_t i = 0; i < 8; ++i) {
        criCpkAnalyzer_GetFileByIndex(&an, i, &info);
        criCpkAnalyzer_GetFileById(&an, i, &info);
    }
    CriCpkGroupFile files[4];
    criCpkAnalyzer_GetGroupFiles(&an, "G", nullptr, "A", 0, files, 4);
    criCpkAnalyzer_GetGroupFiles(&an, "", "A", nullptr, 1, files, 4);
    criCpkAnalyzer_Finalize(&an);
    return 0;
}
