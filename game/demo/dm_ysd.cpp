// The YSD accessors: little-endian reads, each bounded by the file's size.
#include "game/demo/dm_ysd.h"

#include <cstdint>
#include <cstring>

namespace {

// Each lookup goes from a number to a record offset to a value: entryOffset bounds the entry,
// lineOffset builds on it and bounds the line, and the public readers turn kNone into 0 or null.
// Nothing is cached, so the magic and the counts are checked again on each call. Returned pointers
// point into the image's own bytes and last only as long as those do.
constexpr size_t kNone = SIZE_MAX;  // no such entry or line

// Does no bounds check: the caller must have shown that offset + 4 lies inside the image. Reading
// by bytes makes alignment and host byte order irrelevant.
uint32_t read32(const DM_YSD_IMAGE& image, size_t offset) {
    const uint8_t* p = image.data + offset;
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The offset of the entry's record, or kNone.
size_t entryOffset(const DM_YSD_IMAGE& image, uint32_t entry) {
    if (entry >= dmYsdEntryCount(image))
        return kNone;
    return DM_YSD_HEADER_SIZE + size_t{entry} * DM_YSD_ENTRY_SIZE;
}

// The offset of the line's record, or kNone.
size_t lineOffset(const DM_YSD_IMAGE& image, uint32_t entry, uint32_t line) {
    if (line >= dmYsdEntryLineCount(image, entry))
        return kNone;
    // A missing entry counts 0 lines, so a line number that got past the test proves the entry
    // exists and this is not kNone.
    const size_t at = entryOffset(image, entry);
    return size_t{read32(image, at + 20)} + size_t{line} * DM_YSD_LINE_SIZE;
}

}  // namespace

int dmYsdIsYsd(DM_YSD_IMAGE image) {
    // The null and size tests must come before memcmp, which reads bytes 1-3.
    return image.data != nullptr && image.size >= DM_YSD_HEADER_SIZE &&
                   std::memcmp(image.data + 1, "YSD", 3) == 0
               ? 1
               : 0;
}

uint32_t dmYsdEntryCount(DM_YSD_IMAGE image) {
    if (!dmYsdIsYsd(image))
        return 0;
    const uint32_t count = read32(image, 4);
    // The magic test has ensured size >= 8, so this cannot wrap. A 100-byte file fits 92 / 24 = 3
    // entries, even if its header claims 5.
    const size_t fit = (image.size - DM_YSD_HEADER_SIZE) / DM_YSD_ENTRY_SIZE;
    return count < fit ? count : static_cast<uint32_t>(fit);
}

uint32_t dmYsdEntryFirst(DM_YSD_IMAGE image, uint32_t entry) {
    const size_t at = entryOffset(image, entry);
    return at != kNone ? read32(image, at) : 0;
}

int dmYsdEntryHasSecond(DM_YSD_IMAGE image, uint32_t entry) {
    const size_t at = entryOffset(image, entry);
    return at != kNone && static_cast<int32_t>(read32(image, at + 4)) >= 0 ? 1 : 0;
}

int32_t dmYsdEntrySecond(DM_YSD_IMAGE image, uint32_t entry) {
    return dmYsdEntryHasSecond(image, entry)
               ? static_cast<int32_t>(read32(image, entryOffset(image, entry) + 4))
               : 0;
}

int dmYsdEntryHasThird(DM_YSD_IMAGE image, uint32_t entry) {
    const size_t at = entryOffset(image, entry);
    return at != kNone && static_cast<int32_t>(read32(image, at + 8)) >= 0 ? 1 : 0;
}

uint32_t dmYsdEntryLineCount(DM_YSD_IMAGE image, uint32_t entry) {
    const size_t at = entryOffset(image, entry);
    if (at == kNone)
        return 0;
    const uint64_t count = read32(image, at + 16);
    const uint64_t lines = read32(image, at + 20);
    // The offset is tested first so that the subtraction cannot wrap. Unlike the entry count, a
    // count too large is not clamped: with size 100 and lines at 80, 2 fit, and a count of 3 gives
    // 0.
    if (lines > image.size || count > (image.size - lines) / DM_YSD_LINE_SIZE)
        return 0;
    return static_cast<uint32_t>(count);
}

uint32_t dmYsdLineValue(DM_YSD_IMAGE image, uint32_t entry, uint32_t line) {
    const size_t at = lineOffset(image, entry, line);
    return at != kNone ? read32(image, at) : 0;
}

const uint8_t* dmYsdLineData(DM_YSD_IMAGE image, uint32_t entry, uint32_t line) {
    const size_t at = lineOffset(image, entry, line);
    if (at == kNone)
        return nullptr;
    const uint32_t data = read32(image, at + 4);
    return data < image.size ? image.data + data : nullptr;
}

const char* dmYsdLineText(DM_YSD_IMAGE image, uint32_t entry, uint32_t line) {
    const uint8_t* text = dmYsdLineData(image, entry, line);
    if (text == nullptr)
        return nullptr;
    // At least 1, since dmYsdLineData accepts only offsets below the size.
    const size_t left = image.size - static_cast<size_t>(text - image.data);
    return std::memchr(text, 0, left) != nullptr ? reinterpret_cast<const char*>(text) : nullptr;
}

int dmYsdEntryIsWhole(DM_YSD_IMAGE image, uint32_t entry) {
    const size_t at = entryOffset(image, entry);
    if (at == kNone)
        return 0;
    const uint32_t count = read32(image, at + 16);
    // An array that does not fit counts as 0, which differs from the nonzero count stored.
    if (dmYsdEntryLineCount(image, entry) != count)
        return 0;
    for (uint32_t line = 0; line < count; ++line)
        if (dmYsdLineText(image, entry, line) == nullptr)
            return 0;
    return 1;
}

void dmYsdStart() {}
int dmYsdIsReady() { return 1; }
void dmYsdFinish() {}
