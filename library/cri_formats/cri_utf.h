// @UTF table reader: a read-only view of a big-endian row-and-column table
// that stays in the caller's buffer. Opening parses the header and the column
// descriptors into a small handle; every value is decoded on access.
#pragma once

#include <cstdint>

#include "library/cri_formats/cri_kit.h"

enum CriUtfType : int32_t {
    CRI_UTF_UINT8 = 0,
    CRI_UTF_SINT8 = 1,
    CRI_UTF_UINT16 = 2,
    CRI_UTF_SINT16 = 3,
    CRI_UTF_UINT32 = 4,
    CRI_UTF_SINT32 = 5,
    CRI_UTF_UINT64 = 6,
    CRI_UTF_SINT64 = 7,
    CRI_UTF_FLOAT32 = 8,
    CRI_UTF_FLOAT64 = 9,
    CRI_UTF_STRING = 10,
    CRI_UTF_VLDATA = 11,
};

// Descriptor flag bits.
inline constexpr uint8_t kCriUtfColTypeMask = 0x0F;
inline constexpr uint8_t kCriUtfColHasName = 0x10;
inline constexpr uint8_t kCriUtfColHasConstant = 0x20;
inline constexpr uint8_t kCriUtfColPerRow = 0x40;

inline constexpr uint8_t kCriUtfNoValue = 255;  // value record type of a column with no constant

// Allocator interface copied into each handle.
struct CriUtfAllocator {
    void* (*allocate)(void* user, uint32_t size, const char* tag, uint32_t alignment, int32_t kind);
    void (*free)(void* user, void* block);
    void* user;
};

// A typed value as handed out. Integers are widened into u32 (signed types
// sign-extended; 64-bit types fill u64), floats keep their bits.
struct CriUtfValue {
    uint8_t type;
    union {
        uint32_t u32;
        int32_t s32;
        uint64_t u64;
        int64_t s64;
        float f32;
        double f64;
        const char* str;
        struct {
            const uint8_t* ptr;
            uint32_t size;
        } data;
    } v;
};

struct CriUtfColumn {
    int32_t type;
    const char* name;  // null when the column has none
    uint8_t hasConstant;
    uint8_t perRow;
    uint16_t rowOffset;
    CriUtfValue constant;
    const uint8_t* constantBytes;  // the constant's encoded bytes inside the table
};

struct CriUtfIndexSlot {
    int32_t column;  // -1 = slot free
    uint32_t* rows;
    void* rawRows;
};

inline constexpr int kCriUtfNumIndexSlots = 4;

struct UtfRtv {
    CriUtfAllocator allocator;
    int32_t kind;
    const uint8_t* body;  // table start + 8
    uint32_t tableSize;   // bytes after the size field
    const uint8_t* stringPool;
    const uint8_t* dataPool;
    const char* tableName;
    const uint8_t* firstRow;
    uint16_t numColumns;
    uint16_t rowWidth;
    uint32_t numRows;
    CriUtfColumn* columns;
    CriUtfIndexSlot index[kCriUtfNumIndexSlots];
    void* rawHandle;
    void* rawColumns;
};

// Open and close. The data must outlive the handle.
UtfRtv* criUtfRtv_Create(const CriUtfAllocator* allocator, const void* data, uint32_t dataSize);
UtfRtv* criUtfRtv_Create(const CriUtfAllocator* allocator, int32_t kind, const void* data,
                         uint32_t dataSize);
// Over the kit's heap; kinds 0 to 3 pass through, others are reported and taken as 0.
UtfRtv* criUtfRtv_CreateOnHeap(CriHeap heap, const void* data, uint32_t dataSize);
UtfRtv* criUtfRtv_CreateOnHeap(CriHeap heap, int32_t kind, const void* data, uint32_t dataSize);
void criUtfRtv_Destroy(UtfRtv* rtv);

// Table queries.
uint32_t criUtfRtv_GetNumColumns(const UtfRtv* rtv);
uint32_t criUtfRtv_GetNumRows(const UtfRtv* rtv);
uint32_t criUtfRtv_GetPacketSize(const UtfRtv* rtv);
int32_t criUtfRtv_GetColumnNo(const UtfRtv* rtv, const char* name);

// Value getters. Narrow getters never sign-extend; the 64-bit and float getters
// read their width from the value's position whatever the column type.
uint8_t criUtfRtv_GetUint8(const UtfRtv* rtv, uint32_t row, int32_t column);
uint16_t criUtfRtv_GetUint16(const UtfRtv* rtv, uint32_t row, int32_t column);
uint32_t criUtfRtv_GetUint32(const UtfRtv* rtv, uint32_t row, int32_t column);
uint64_t criUtfRtv_GetUint64(const UtfRtv* rtv, uint32_t row, int32_t column);
float criUtfRtv_GetFloat32(const UtfRtv* rtv, uint32_t row, int32_t column);
const char* criUtfRtv_GetString(const UtfRtv* rtv, uint32_t row, int32_t column);
CriUtfValue criUtfRtv_GetValue(const UtfRtv* rtv, uint32_t row, int32_t column);

uint64_t criUtfRtv_GetUint64ByName(const UtfRtv* rtv, uint32_t row, const char* name);
uint32_t criUtfRtv_GetUint32ByName(const UtfRtv* rtv, uint32_t row, const char* name);
uint16_t criUtfRtv_GetUint16ByName(const UtfRtv* rtv, uint32_t row, const char* name);
const char* criUtfRtv_GetStringByName(const UtfRtv* rtv, uint32_t row, const char* name);
const uint8_t* criUtfRtv_GetDataByName(int32_t* length, const UtfRtv* rtv, uint32_t row,
                                       const char* name);

// Row search; a result not below the row count (unsigned) means "not found".
int32_t criUtfRtv_FindRowByString(const UtfRtv* rtv, int32_t column, const char* text);
int32_t criUtfRtv_FindRowByUint32(const UtfRtv* rtv, int32_t column, uint32_t value);

// Sorted row indexes, four slots per handle.
int32_t criUtfRtv_CreateIndex(UtfRtv* rtv, uint32_t slot, int32_t column);
void criUtfRtv_DestroyIndex(UtfRtv* rtv, uint32_t slot);
