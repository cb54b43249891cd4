/*
 * Chooses the text language, the region and the menu pad bits and keeps them in globals that the
 * getters return. gsSelectLanguage sets the defaults first, then replaces region and language
 * through the two table look-ups, so a failed step leaves a usable value. Before that call the
 * getters return the static defaults.
 */
#include "game/system/core/gs_lang.h"

#include <cstring>

#include "game/system/core/gs_lang_table.h"
#include "library/morwell/source/library/ky_config.h"
#include "platform/win32/windows.h"

GS_MENU_BUTTONS gsMenuButtons = {0x1000, 0x2000, 0x0001, 0x0002, 0x0004, 0x0008};
int32_t gsLanguage = GS_LANG_ENGLISH;
int32_t gsRegion = GS_REGION_OTHER;
int32_t gsMenuLayoutFlag = 1;

namespace {

void setMenuButtons() {
    gsMenuButtons = {0x1000, 0x2000, 0x0001, 0x0002, 0x0004, 0x0008};
    gsMenuLayoutFlag = 1;
}

}  // namespace

int32_t gsLanguageFromConfig(int32_t configLanguage) {
    constexpr int32_t count = sizeof gsConfigLanguages / sizeof gsConfigLanguages[0];
    if (configLanguage < 0 || configLanguage >= count)
        return GS_LANG_ENGLISH;
    return gsConfigLanguages[configLanguage];
}

int32_t gsRegionFromCountry(const char* country) {
    for (const GS_COUNTRY_REGION& entry : gsCountryRegions) {
        if (std::strcmp(entry.code, country) == 0)
            return entry.region;
    }
    return GS_REGION_OTHER;
}

void gsSelectLanguage() {
    setMenuButtons();
    gsRegion = GS_REGION_OTHER;
    gsLanguage = GS_LANG_ENGLISH;

    char country[6] = {};
    // GetLocaleInfoA returns 0 on failure, which keeps GS_REGION_OTHER.
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SISO3166CTRYNAME, country, sizeof country) > 0)
        gsRegion = gsRegionFromCountry(country);

    // The built-in configuration stands in while kyConfig is null. Language byte 1, for example,
    // gives index 4, German.
    const KY_CONFIG& config = kyConfig != nullptr ? *kyConfig : kyConfigBuiltIn;
    gsLanguage = gsLanguageFromConfig(config.language);
    setMenuButtons();
}

int32_t gsGetLanguage() { return gsLanguage; }
int32_t gsGetRegion() { return gsRegion; }
int32_t gsGetMenuLayoutFlag() { return gsMenuLayoutFlag; }
