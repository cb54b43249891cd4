// Fuzz target: arbitrary bytes opened as a @UTF table and read every way.
#include <cstdlib>

#include "library/cri_formats/cri_utf.h"
#include "platform/cri/cri.h"

namespace {
void* allocate(void*, uint32_t size, const char*, uint32_t, int32_t) {
    // A request for zero bytes still gets one, because malloc(0) may return null and that would
    // look like a failed allocation.
    return std::malloc(size ? size : 1);
}
void release(void*, void* block) { std::free(block); }
void quiet(const CriChar8*, CriUint32, CriUint32) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    criErr_SetCallback(quiet);
    const CriUtfAllocator alloc{allocate, release, nullptr};
    UtfRtv* t = criUtfRtv_Create(&alloc, data, static_cast<uint32_t>(size));
    if (!t)
        return 0;
    const uint32_t rows = criUtfRtv_GetNumRows(t) < 64 ? criUtfRtv_GetNumRows(t) : 64;
    // The unsigned count is compared before the cast, so a huge count is capped at 64 and cannot
    // turn negative.
    const int32_t columns =
        criUtfRtv_GetNumColumns(t) < 64 ? static_cast<int32_t>(criUtfRtv_GetNumColumns(t)) : 64;
    // Volatile keeps the compiler from dropping reads whose results are otherwise unused.
    volatile uint64_t sink = 0;
    // The bound is inclusive: a table of 3 rows is also asked for row 3, which it does not have.
    for (uint32_t r = 0; r <= rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            sink = sink + criUtfRtv_GetUint8(t, r, c) + criUtfRtv_GetUint16(t, r, c) +
                   criUtfRtv_GetUint32(t, r, c) + criUtfRtv_GetUint64(t, r, c);
            sink = sink + static_cast<uint64_t>(criUtfRtv_GetFloat32(t, r, c) != 0.0f);
            if (const char* s = criUtfRtv_GetString(t, r, c))
                sink = sink + static_cast<uint8_t>(s[0]);
            CriUtfValue v = criUtfRtv_GetValue(t, r, c);
            // Reading the last byte shows whether the whole reported length is readable; the size
            // check keeps size - 1 from wrapping.
            if (v.type == CRI_UTF_VLDATA && v.v.data.ptr && v.v.data.size)
                sink = sink + v.v.data.ptr[v.v.data.size - 1];
        }
    }
    for (int32_t c = 0; c < columns && c < 4; ++c) {
        // The string look-up runs only where an index was made, the integer one either way.
        if (criUtfRtv_CreateIndex(t, static_cast<uint32_t>(c), c))
            criUtfRtv_FindRowByString(t, c, "a");
        criUtfRtv_FindRowByUint32(t, c, 1);
    }
    int32_t length = 0;
    criUtfRtv_GetDataByName(&length, t, 0, "DataL");
    criUtfRtv_Destroy(t);
    return 0;
}
