// Byte stores and file output shared by the writers.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tools/datakit/datakit.h"

// The other put functions all end up here, so any of them may write past the end: the buffer grows
// to fit, the gap is filled with zeros, and it never shrinks. Offset 5 in an empty buffer leaves
// six bytes.
void dkPut8(DkBytes& out, size_t offset, uint8_t value) {
    if (out.size() < offset + 1) {
        out.resize(offset + 1);
    }
    out[offset] = value;
}

// Low byte first: 0x1234 is stored as 34 12.
void dkPut16(DkBytes& out, size_t offset, uint16_t value) {
    dkPut8(out, offset, static_cast<uint8_t>(value));
    dkPut8(out, offset + 1, static_cast<uint8_t>(value >> 8));
}

void dkPut32(DkBytes& out, size_t offset, uint32_t value) {
    dkPut16(out, offset, static_cast<uint16_t>(value));
    dkPut16(out, offset + 2, static_cast<uint16_t>(value >> 16));
}

// High byte first: 0x1234 is stored as 12 34.
void dkPutBig16(DkBytes& out, size_t offset, uint16_t value) {
    dkPut8(out, offset, static_cast<uint8_t>(value >> 8));
    dkPut8(out, offset + 1, static_cast<uint8_t>(value));
}

void dkPutBig32(DkBytes& out, size_t offset, uint32_t value) {
    dkPutBig16(out, offset, static_cast<uint16_t>(value >> 16));
    dkPutBig16(out, offset + 2, static_cast<uint16_t>(value));
}

// Copies the bit pattern without converting the value: 1.0f gives 0x3F800000.
uint32_t dkFloatBits(float value) {
    uint32_t bits;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Writes neither a terminator nor a length; empty text leaves the buffer untouched.
void dkPutText(DkBytes& out, size_t offset, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        dkPut8(out, offset + i, static_cast<uint8_t>(text[i]));
    }
}

DkBytes dkBytesOf(const std::string& text) { return DkBytes(text.begin(), text.end()); }

bool dkWriteFile(const std::string& path, const DkBytes& data) {
    std::error_code error;
    const std::filesystem::path target(path);
    // A bare file name has no parent, so there is nothing to create.
    if (target.has_parent_path()) {
        // Taking an error code keeps this from throwing; a directory that could not be made shows
        // up as the failed open below.
        std::filesystem::create_directories(target.parent_path(), error);
    }
    std::ofstream file(target, std::ios::binary | std::ios::trunc);
    if (!file) {
        std::fprintf(stderr, "datakit: cannot write %s\n", path.c_str());
        return false;
    }
    file.write(reinterpret_cast<const char*>(data.data()),
               static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(file);
}

// The file is opened in binary mode, so line ends are written as given on every platform.
bool dkWriteTextFile(const std::string& path, const std::string& text) {
    return dkWriteFile(path, dkBytesOf(text));
}
