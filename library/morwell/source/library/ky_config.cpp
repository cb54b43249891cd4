#include "library/morwell/source/library/ky_config.h"

#include <cstdio>

KY_CONFIG* kyConfig = nullptr;

const KY_CONFIG kyConfigBuiltIn = {
    1280,
    720,
    0,
    0,
    0,
    1,
    0,
    // left, right, up, down, A (Z), B (X), X (A), Y (S), Start (Enter)
    {0xCB, 0xCD, 0xC8, 0xD0, 0x2C, 0x2D, 0x1E, 0x1F, 0x1C},
};

namespace {

// A little-endian field of `size` bytes; bytes past the end of the file read as 0
// and mark the file as short.
uint32_t readField(std::FILE* file, int size, bool& shortFile) {
    unsigned char bytes[4] = {0, 0, 0, 0};
    if (std::fread(bytes, 1, static_cast<size_t>(size), file) != static_cast<size_t>(size))
        shortFile = true;
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

}  // namespace

void kyConfigLoad() { kyConfigLoadFrom("main.conf"); }

void kyConfigLoadFrom(const char* path) {
    kyConfigFree();
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "Couldn't open main.conf .\n");
        return;
    }
    bool shortFile = false;
    uint32_t magic = readField(file, 4, shortFile);
    if (magic != KY_CONFIG_MAGIC) {
        std::fprintf(stderr, "Error reading in configuration file. Wrong Magick Number [%u].\n",
                     magic);
        std::fclose(file);
        return;
    }
    auto* record = new KY_CONFIG{};
    record->width = static_cast<int16_t>(readField(file, 2, shortFile));
    record->height = static_cast<int16_t>(readField(file, 2, shortFile));
    record->fullScreen = static_cast<uint8_t>(readField(file, 1, shortFile));
    record->language = static_cast<uint8_t>(readField(file, 1, shortFile));
    record->input = static_cast<uint8_t>(readField(file, 1, shortFile));
    record->vibration = static_cast<uint8_t>(readField(file, 1, shortFile));
    record->adapter = static_cast<int8_t>(readField(file, 1, shortFile));
    for (uint32_t& key : record->keys)
        key = readField(file, 4, shortFile);
    uint32_t end = readField(file, 4, shortFile);
    std::fclose(file);

    // A file too short to hold the end number fails here even when the bytes it
    // has happen to spell it.
    if (end != KY_CONFIG_END || shortFile) {
        std::fprintf(stderr, "Error reading in configuration file. Wrong End Number [%u].\n", end);
        delete record;
        return;
    }
    // The window and the device cannot be made with no area.
    if (record->width <= 0 || record->height <= 0) {
        std::fprintf(stderr, "Error reading in configuration file. Wrong screen size [%d x %d].\n",
                     record->width, record->height);
        delete record;
        return;
    }
    std::fprintf(stdout, "Configuration read in successfully.\n");
    std::fflush(stdout);
    kyConfig = record;
}

void kyConfigFree() {
    delete kyConfig;
    kyConfig = nullptr;
}

void kyConfigUseBuiltIn() {
    if (kyConfig != nullptr)
        return;
    kyConfig = new KY_CONFIG(kyConfigBuiltIn);
    std::fprintf(stderr,
                 "main.conf not used: starting on the built-in values (1280 x 720 windowed, "
                 "English, keyboard: arrow keys, Z, X, A, S, Enter).\n");
}
