// YSD tables: page-structured text used in place as loaded. A file holds a
// list of 24-byte entries, each with a list of 8-byte typed lines whose data
// (zero-terminated texts) lie elsewhere in the file; every offset counts from
// the file's first byte, every number is 32-bit little-endian. The accessors
// check the magic, every entry and line number and every offset against the
// file's size: what does not fit reads as absent (0 or null), never beyond
// the image.
#pragma once

#include <cstddef>
#include <cstdint>

// A loaded file: its bytes and their count.
struct DM_YSD_IMAGE {
    const uint8_t* data;
    size_t size;
};

constexpr size_t DM_YSD_HEADER_SIZE = 8;
constexpr size_t DM_YSD_ENTRY_SIZE = 24;
constexpr size_t DM_YSD_LINE_SIZE = 8;

// 1 when bytes 1-3 are "YSD" (byte 0 is not looked at).
int dmYsdIsYsd(DM_YSD_IMAGE image);
// The entry count, 0 without the magic; entries the file does not hold whole
// are not counted.
uint32_t dmYsdEntryCount(DM_YSD_IMAGE image);
// Each gives 0 when the magic is wrong or the entry number is not below the count.
uint32_t dmYsdEntryFirst(DM_YSD_IMAGE image, uint32_t entry);
int dmYsdEntryHasSecond(DM_YSD_IMAGE image, uint32_t entry);
int32_t dmYsdEntrySecond(DM_YSD_IMAGE image, uint32_t entry);  // 0 when negative
int dmYsdEntryHasThird(DM_YSD_IMAGE image, uint32_t entry);
// The entry's line count; 0 when its line array does not lie whole inside the file.
uint32_t dmYsdEntryLineCount(DM_YSD_IMAGE image, uint32_t entry);
// A line's value (0 when the line is not there).
uint32_t dmYsdLineValue(DM_YSD_IMAGE image, uint32_t entry, uint32_t line);
// A line's data: null when the line is not there or its offset is not inside the file.
const uint8_t* dmYsdLineData(DM_YSD_IMAGE image, uint32_t entry, uint32_t line);
// A line's data as a text: null as above, and when no terminator follows
// inside the file.
const char* dmYsdLineText(DM_YSD_IMAGE image, uint32_t entry, uint32_t line);

// 1 when the entry exists, its line array lies whole inside the file and
// every line's data is a text that ends inside it.
int dmYsdEntryIsWhole(DM_YSD_IMAGE image, uint32_t entry);

// The module's life: nothing to start or finish; always ready.
void dmYsdStart();
int dmYsdIsReady();
void dmYsdFinish();
