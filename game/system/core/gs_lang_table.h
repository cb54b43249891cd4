// The country table of the region choice, searched in this order.
#pragma once

#include <cstdint>

struct GS_COUNTRY_REGION {
    char code[3];  // ISO 3166 two-letter code
    int8_t region;
};

inline constexpr GS_COUNTRY_REGION gsCountryRegions[] = {
    {"JP", 0}, {"US", 1}, {"CA", 1}, {"PM", 1}, {"FR", 2}, {"IT", 2}, {"DE", 2}, {"ES", 2},
    {"AL", 2}, {"AD", 2}, {"AZ", 2}, {"AT", 2}, {"AM", 2}, {"BE", 2}, {"BA", 2}, {"BG", 2},
    {"BY", 2}, {"HR", 2}, {"CZ", 2}, {"DK", 2}, {"EE", 2}, {"FO", 2}, {"FI", 2}, {"AX", 2},
    {"GE", 2}, {"GI", 2}, {"GR", 2}, {"GL", 2}, {"VA", 2}, {"HU", 2}, {"IS", 2}, {"IE", 2},
    {"LV", 2}, {"LI", 2}, {"LT", 2}, {"LU", 2}, {"MC", 2}, {"MD", 2}, {"ME", 2}, {"NL", 2},
    {"NO", 2}, {"PL", 2}, {"PT", 2}, {"RO", 2}, {"SM", 2}, {"RS", 2}, {"SK", 2}, {"SI", 2},
    {"SJ", 2}, {"SE", 2}, {"CH", 2}, {"UA", 2}, {"MK", 2}, {"GB", 2}, {"GG", 2}, {"JE", 2},
    {"IM", 2},
};
static_assert(sizeof gsCountryRegions / sizeof gsCountryRegions[0] == 57);

// Language index by the configuration's language byte: English, German,
// Spanish, French, Italian, Japanese.
inline constexpr int32_t gsConfigLanguages[] = {1, 4, 5, 2, 3, 0};
