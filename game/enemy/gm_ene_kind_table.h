// The enemy kinds' table: for each of the fourteen kinds its map types, its
// resource slots, its zone and its archive names (and, in a table of its own,
// the creators of its types). The spawn table takes the kinds' rows from here
// and datakit writes the kinds' files from it, so a type, slot or path is
// written down once.
#pragma once

#include <cstdint>

// Kind indexes, in table order.
enum : int32_t {
    GM_ENE_KIND_TOLV = 0,
    GM_ENE_KIND_BELUTA,
    GM_ENE_KIND_DURAX,
    GM_ENE_KIND_FESK,
    GM_ENE_KIND_WALDIX,
    GM_ENE_KIND_TIRN,
    GM_ENE_KIND_PLENTH,
    GM_ENE_KIND_VORDEL,
    GM_ENE_KIND_WEPA,
    GM_ENE_KIND_QUIB,
    GM_ENE_KIND_ZOPRIM,
    GM_ENE_KIND_ZOPZOP,
    GM_ENE_KIND_VOSH,
    GM_ENE_KIND_NUSK,
    GM_ENE_KIND_COUNT
};

// A kind of every zone.
constexpr int32_t GM_ENE_ZONE_ALL = -1;
constexpr int32_t GM_ENE_KIND_TYPES_MAX = 3;

struct GM_ENE_KIND_ROW {
    const char* name;
    uint16_t types[GM_ENE_KIND_TYPES_MAX];  // its map types (secondary objects included)
    int32_t typeCount;
    int32_t modelSlot;    // "<stem>_MDL.KYB"
    int32_t textureSlot;  // "<stem>_TEX.KYB"
    int32_t motionSlot;   // "<stem>_MTN.KYB"
    int32_t zone;         // zone index 0-3, or GM_ENE_ZONE_ALL
    const char* stem;
    // A further archive ("_MAT" material motions, "_R_MDL" a second model
    // set) and its slot; null and -1 when none.
    const char* extraSuffix;
    int32_t extraSlot;
};

// clang-format off
inline constexpr GM_ENE_KIND_ROW gmEneKindTable[GM_ENE_KIND_COUNT] = {
    {"gmEneTolv", {0, 15}, 2, 734, 735, 736, GM_ENE_ZONE_ALL, "G_COM/ENE/ENE_TOLV", nullptr, -1},
    {"gmEneBeluta", {1}, 1, 737, 738, 739, 0, "G_ZONE1/ENE/ENE_BELUTA", nullptr, -1},
    {"gmEneDurax", {2}, 1, 743, 744, 745, 0, "G_ZONE1/ENE/ENE_DURAX", nullptr, -1},
    {"gmEneFesk", {3}, 1, 740, 741, 742, 0, "G_ZONE1/ENE/ENE_FESK", nullptr, -1},
    {"gmEneWaldix", {4, 5}, 2, 746, 748, 749, 0, "G_ZONE1/ENE/ENE_WALDIX", "_R_MDL", 747},
    {"gmEneTirn", {6}, 1, 750, 751, 752, 2, "G_ZONE3/ENE/ENE_TIRN", nullptr, -1},
    {"gmEnePlenth", {7}, 1, 753, 754, 755, 1, "G_ZONE2/ENE/ENE_PLENTH", nullptr, -1},
    {"gmEneVordel", {8, 338}, 2, 756, 757, 758, 3, "G_ZONE4/ENE/ENE_VORDEL", "_MAT", 759},
    {"gmEneWepa", {9}, 1, 760, 761, 762, 3, "G_ZONE4/ENE/ENE_WEPA", nullptr, -1},
    {"gmEneQuib", {10}, 1, 763, 764, 765, 1, "G_ZONE2/ENE/ENE_QUIB", nullptr, -1},
    {"gmEneZoprim", {11, 339}, 2, 766, 767, 768, 2, "G_ZONE3/ENE/ENE_ZOPRIM", nullptr, -1},
    {"gmEneZopzop", {12, 340}, 2, 769, 770, 771, 2, "G_ZONE3/ENE/ENE_ZOPZOP", nullptr, -1},
    {"gmEneVosh", {13}, 1, 772, 773, 774, 2, "G_ZONE3/ENE/ENE_VOSH", nullptr, -1},
    {"gmEneNusk", {14, 341, 342}, 3, 775, 776, 777, 3, "G_ZONE4/ENE/ENE_NUSK", nullptr, -1},
};
// clang-format on
