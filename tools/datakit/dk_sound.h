// Writers of the sound data formats: @UTF tables, CPK archives, CSB cue sheets,
// and the sample sound files.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// ---- @UTF tables ----

enum DkUtfType : uint8_t {
    DK_UTF_UINT8 = 0,
    DK_UTF_SINT8 = 1,
    DK_UTF_UINT16 = 2,
    DK_UTF_SINT16 = 3,
    DK_UTF_UINT32 = 4,
    DK_UTF_SINT32 = 5,
    DK_UTF_UINT64 = 6,
    DK_UTF_SINT64 = 7,
    DK_UTF_FLOAT32 = 8,
    DK_UTF_FLOAT64 = 9,
    DK_UTF_STRING = 10,
    DK_UTF_VLDATA = 11,
};

// Where a column's value lives.
enum DkUtfStorage : uint8_t {
    DK_UTF_NONE = 0,      // neither constant nor per-row: reads as nothing
    DK_UTF_CONSTANT = 1,  // one value for every row, in the descriptor
    DK_UTF_PER_ROW = 2,   // a value in every row
    DK_UTF_BOTH = 3,      // per-row value plus a constant for rows beyond the count
};

struct DkUtfValue {
    uint64_t integer = 0;  // every integer type, two's complement
    double real = 0.0;     // Float32 and Float64
    bool isNull = false;   // a String with pool offset 0
    std::string text;
    std::vector<uint8_t> data;  // VLData bytes

    static DkUtfValue u(uint64_t v);
    static DkUtfValue s(int64_t v);
    static DkUtfValue f(double v);
    static DkUtfValue str(std::string v);
    static DkUtfValue null();
    static DkUtfValue blob(std::vector<uint8_t> v);
};

struct DkUtfColumn {
    std::string name;  // empty: written without a name
    DkUtfType type = DK_UTF_UINT32;
    DkUtfStorage storage = DK_UTF_PER_ROW;
    DkUtfValue constant;
};

struct DkUtfTable {
    std::string name;
    std::vector<DkUtfColumn> columns;
    std::vector<std::vector<DkUtfValue>>
        rows;  // one value per column; constant-only columns ignored

    int addColumn(std::string columnName, DkUtfType type, DkUtfStorage storage = DK_UTF_PER_ROW);
    // Per-row columns, in order.
    void addColumns(std::initializer_list<std::pair<const char*, DkUtfType>> namedTypes);
    int addConstant(std::string columnName, DkUtfType type, DkUtfValue value);
    // Appends a row of default values and returns its number.
    size_t addRow();
    // Appends a row holding `values` in column order (missing ones default).
    size_t addRow(std::vector<DkUtfValue> values);
    void set(size_t row, int column, DkUtfValue value);
};

// The table's bytes: magic, size, header, descriptors, rows, string pool, data pool.
std::vector<uint8_t> dkUtfWrite(const DkUtfTable& table);

// ---- CPK archives ----

struct DkCpkFile {
    std::string dir;  // without a trailing '/'; empty for none
    std::string name;
    uint32_t id = 0;
    std::vector<uint8_t> data;
    uint32_t extractSize = 0;  // written as given; 0 means the same as the stored size
    std::string userString;
};

enum DkCpkItoc : uint8_t { DK_CPK_ITOC_NONE, DK_CPK_ITOC_EID, DK_CPK_ITOC_DATA };

struct DkCpkGroup {
    std::string name;       // one level below the root
    std::string attribute;  // attribute name of its file list
    uint16_t attributeAlign = 0;
    std::vector<uint32_t> files;  // TOC rows
};

struct DkCpkOptions {
    uint16_t version = 7;
    uint16_t revision = 0;
    uint16_t align = 32;
    bool toc = true;
    bool sorted = true;  // TOC rows sorted by folded path; written "Sorted" 1
    DkCpkItoc itoc = DK_CPK_ITOC_NONE;
    std::vector<DkCpkGroup> groups;  // non-empty: a GTOC is written
    bool scrambled = false;          // every table chunk, the header included
    bool checksums = true;           // TocCrc/ItocCrc/GtocCrc; false writes 0
    std::string comment;
};

std::vector<uint8_t> dkCpkWrite(std::vector<DkCpkFile> files, const DkCpkOptions& options);

// The archive's table checksum (table 0 TOC, 1 ITOC, 2 GTOC; the stored form)
// and scramble (its own inverse).
uint32_t dkCpkChecksum(int table, const uint8_t* bytes, size_t size);
void dkCpkScramble(uint8_t* bytes, size_t size);

// ---- CSB cue sheets ----

struct DkCsbCue {
    std::string name;
    uint32_t id = 0;
    std::string synth;
    std::string userText;
    uint8_t flags = 0;
};

struct DkCsbSynth {
    std::string name;
    uint8_t kind = 0;                   // 0 one sound element, 1 container
    uint8_t childMode = 0;              // 0 sum, 1 and 2 largest
    std::vector<std::string> children;  // kind 0: the element name; kind 1: child synths
    std::string aisacList;              // AISAC control names, each followed by a line feed
    int16_t volume = 1000;              // column 5, thousandths
    int16_t pitch = 0;                  // column 6
    uint32_t delay = 0;                 // column 7
    std::string voiceLimitGroup;        // column 20
    std::vector<std::pair<int, int64_t>> values;  // further numeric columns: (column, value)
};

struct DkCsbElement {
    std::string name;
    std::vector<uint8_t>
        waveform;                 // ADPCM (dkAdpcmEncode); empty: streamed from the CPK file `name`
    uint8_t channels = 1;         // column 2
    uint8_t value3 = 0;           // column 3, not played from
    uint8_t loop = 0;             // column 4: 1 loops
    uint32_t sampleRate = 48000;  // column 5
    uint32_t numSamples = 0;      // column 6, per channel
};

struct DkCsbVoiceLimit {
    std::string name;
    uint32_t limit = 0;
};

struct DkCsbAisac {
    std::string name;
    std::string controlName;
    uint8_t type = 0;
    std::vector<uint8_t> pattern;
    uint8_t scale = 255;
};

struct DkCsbSheet {
    std::vector<DkCsbCue> cues;
    std::vector<DkCsbSynth> synths;
    std::vector<DkCsbElement> elements;
    std::vector<DkCsbVoiceLimit> voiceLimits;  // empty: no VOICE_LIMIT_GROUP row
    std::vector<DkCsbAisac> aisacs;            // empty: no ISAAC row
    int synthColumns = 87;                     // 52 writes the older layout
    int cueColumns = 5;                        // 3 writes the short CUE table
};

std::vector<uint8_t> dkCsbWrite(const DkCsbSheet& sheet);

// ---- ADPCM waveforms ----

// 4-bit ADPCM in 18-byte frames of 32 samples with fixed second-order
// prediction from a cutoff frequency (the kit's waveform format).
struct DkAdpcmOptions {
    uint32_t sampleRate = 48000;
    uint16_t cutoff = 500;
    bool loop = false;  // loop points: multiples of 32, the end may be the sample count
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
};

// Encodes interleaved 16-bit samples of 1 or 2 channels (header and frames).
std::vector<uint8_t> dkAdpcmEncode(const std::vector<int16_t>& samples, int channels,
                                   const DkAdpcmOptions& options);

// ---- sample sound ----

// The synthesised tone of a sample effect cue: a sine at `hertz` (0 for a
// cue the sample sheet lacks) that lasts `seconds`, looping when `loops`.
struct DkSampleTone {
    double hertz = 0.0;
    double seconds = 0.0;
    bool loops = false;
};
DkSampleTone dkSampleEffectTone(const std::string& cue);

// The sample sound files under dir: "SOUND/SND_FX.CSB", "SOUND/VELKODL_SNG01.CSB",
// "SOUND/VELKODL_SNG01.CPK".
bool dkWriteSampleSound(const std::string& dir);
