// Language and region: the text language from the configuration, the region
// from the user's country, and the pad bits the menus take for decide,
// cancel and the four directions. Fixed once by the first boot step; the
// screens read them for the rest of the run.
#pragma once

#include <cstdint>

// Language indices; they select the per-language files ("JP", "US", ...).
enum : int32_t {
    GS_LANG_JAPANESE = 0,
    GS_LANG_ENGLISH = 1,
    GS_LANG_FRENCH = 2,
    GS_LANG_ITALIAN = 3,
    GS_LANG_GERMAN = 4,
    GS_LANG_SPANISH = 5,
};

enum : int32_t {
    GS_REGION_JAPAN = 0,
    GS_REGION_AMERICAS = 1,
    GS_REGION_EUROPE = 2,
    GS_REGION_OTHER = 3,
};

// The menus' pad bits.
struct GS_MENU_BUTTONS {
    int16_t decide;  // 0x1000 (A)
    int16_t cancel;  // 0x2000 (B)
    int16_t up;
    int16_t down;
    int16_t left;
    int16_t right;
};

extern GS_MENU_BUTTONS gsMenuButtons;
extern int32_t gsLanguage;        // 1 until chosen
extern int32_t gsRegion;          // 3 until chosen
extern int32_t gsMenuLayoutFlag;  // 1

// Sets everything above from the configuration and the user's country.
void gsSelectLanguage();
int32_t gsGetLanguage();
int32_t gsGetRegion();
int32_t gsGetMenuLayoutFlag();

// The two tables: the configuration's language byte to a language index (1
// for unknown bytes), and a two-letter country code to a region (3 for
// codes the table does not hold; compared exactly, case and all).
int32_t gsLanguageFromConfig(int32_t configLanguage);
int32_t gsRegionFromCountry(const char* country);
