// datakit: writers of the program's data formats, used in memory by tests
// and by the `datakit` command. Every writer follows the format tables; none
// shares code with the readers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

typedef std::vector<uint8_t> DkBytes;

// Little-endian stores into a byte vector, growing it when needed.
void dkPut8(DkBytes& out, size_t offset, uint8_t value);
void dkPut16(DkBytes& out, size_t offset, uint16_t value);
void dkPut32(DkBytes& out, size_t offset, uint32_t value);
void dkPutText(DkBytes& out, size_t offset, const std::string& text);
// Big-endian stores, for the formats that keep their words that way.
void dkPutBig16(DkBytes& out, size_t offset, uint16_t value);
void dkPutBig32(DkBytes& out, size_t offset, uint32_t value);
// The bits of a float as the word a file stores.
uint32_t dkFloatBits(float value);
DkBytes dkBytesOf(const std::string& text);

// Writes a file, creating its directories; false (with a message) on failure.
bool dkWriteFile(const std::string& path, const DkBytes& data);
bool dkWriteTextFile(const std::string& path, const std::string& text);

// ---- main.conf ----

struct DkMainConf {
    uint32_t magic = 20111005;
    int16_t width = 1280;
    int16_t height = 720;
    uint8_t fullScreen = 0;
    uint8_t language = 0;  // 0 English, 1 German, 2 Spanish, 3 French, 4 Italian, 5 Japanese
    uint8_t input = 0;     // 1 game controller, else keyboard
    uint8_t vibration = 1;
    int8_t adapter = 0;
    // Keyboard key numbers: left, right, up, down, A, B, X, Y, Start
    // (cursor keys, Z, X, A, S, Enter).
    uint32_t keys[9] = {0xCB, 0xCD, 0xC8, 0xD0, 0x2C, 0x2D, 0x1E, 0x1F, 0x1C};
    uint32_t endNumber = 1701;
};

// The 53-byte file.
DkBytes dkWriteMainConf(const DkMainConf& conf);

// ---- KYB archives ----

struct DkArcMember {
    DkArcMember(std::string memberName = {}, DkBytes memberData = {})
        : name(std::move(memberName)), data(std::move(memberData)) {}
    std::string name;  // up to 31 characters; may hold "DIR\\" and lower case
    DkBytes data;
    int32_t word = -1;  // the entry words the archive code does not read
    uint16_t half0 = 0;
    uint16_t half1 = 0;
    // Raw mode: stored values written as given instead of the computed ones.
    std::optional<uint32_t> rawOffset;
    std::optional<uint32_t> rawSize;
};

struct DkArcOptions {
    uint32_t align = 64;  // member data alignment: 64 or 2048
    uint32_t unread[2] = {0, 0};
    bool names = true;  // write a name table
    // Raw mode for the header.
    std::optional<uint32_t> rawCount;
    std::optional<uint32_t> rawEntryOffset;
    std::optional<uint32_t> rawNameOffset;
};

// Header, entry table, name table, then the members' data, each aligned.
// Empty (with a message) when a name is longer than 31 characters.
DkBytes dkWriteKyb(const std::vector<DkArcMember>& members, const DkArcOptions& options = {});

// ---- list files ----

// Builds the text of a list file line by line.
class DkListWriter {
public:
    DkListWriter& comment(const std::string& text);  // "# text"
    DkListWriter& angle(const std::string& text);    // "<text"
    DkListWriter& blank();
    // "path n1 n2 n3 n4" with as many numbers as given (up to four).
    DkListWriter& entry(const std::string& path, const std::vector<int32_t>& numbers = {});
    DkListWriter& raw(const std::string& line);  // a line as given
    DkListWriter& end();                         // "$"
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// ---- the sample data set ----

// main.conf and a minimal valid data tree in dir.
bool dkWriteSample(const std::string& dir);

#include "tools/datakit/dk_sound.h"
