// The configuration record read from "main.conf".
#pragma once

#include <cstddef>
#include <cstdint>

struct KY_CONFIG {
    int16_t width;
    int16_t height;
    uint8_t fullScreen;  // 0 windowed, non-zero full screen
    uint8_t language;    // 0 English, 1 German, 2 Spanish, 3 French, 4 Italian, 5 Japanese
    uint8_t input;       // 1 game controller, anything else the keyboard
    uint8_t vibration;   // 0 off
    int8_t adapter;
    // DirectInput key numbers: left, right, up, down, A, B, X, Y, Start.
    uint32_t keys[9];
};
static_assert(offsetof(KY_CONFIG, input) == 6, "game code reads the input byte at offset 6");
static_assert(offsetof(KY_CONFIG, keys) == 12 && sizeof(KY_CONFIG) == 48, "record layout");

enum {
    KY_CONFIG_KEY_LEFT = 0,
    KY_CONFIG_KEY_RIGHT,
    KY_CONFIG_KEY_UP,
    KY_CONFIG_KEY_DOWN,
    KY_CONFIG_KEY_A,
    KY_CONFIG_KEY_B,
    KY_CONFIG_KEY_X,
    KY_CONFIG_KEY_Y,
    KY_CONFIG_KEY_START,
};

#define KY_CONFIG_MAGIC 20111005u
#define KY_CONFIG_END 1701u
#define KY_CONFIG_FILE_SIZE 53

// The loaded record; null when there is no valid configuration.
extern KY_CONFIG* kyConfig;

// The values start-up runs on when "main.conf" is missing or rejected:
// 1280 x 720 windowed, language 0, keyboard, vibration on, adapter 0, the arrow
// keys, Z, X, A, S and Enter.
extern const KY_CONFIG kyConfigBuiltIn;

// Reads "main.conf" from the working directory.
void kyConfigLoad();
// The same from a given path (the file name is the only difference).
void kyConfigLoadFrom(const char* path);
void kyConfigFree();
// Installs a copy of kyConfigBuiltIn when no record is loaded, and says so on stderr.
void kyConfigUseBuiltIn();
