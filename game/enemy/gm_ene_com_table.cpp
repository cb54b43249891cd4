// The activation range of every map record type, in pixels: records are made
// when they come this far (plus the spawner's band) beyond the view, and their
// objects removed 192 pixels farther out.
#include <array>

#include "game/enemy/gm_ene_com.h"

namespace {

struct Range {
    uint16_t first, last, size;
};

// Every type not listed is 64.
constexpr Range kRanges[] = {
    {0, 0, 128},     {1, 3, 255},     {4, 4, 128},     {5, 7, 255},     {8, 8, 128},
    {9, 10, 255},    {11, 11, 128},   {12, 14, 255},   {15, 15, 128},   {60, 62, 255},
    {70, 79, 32},    {81, 83, 255},   {85, 85, 128},   {99, 99, 255},   {100, 101, 32},
    {123, 123, 500}, {128, 128, 255}, {133, 133, 255}, {134, 138, 128}, {140, 140, 128},
    {143, 143, 128}, {176, 176, 96},  {181, 182, 128}, {183, 184, 255}, {189, 191, 255},
    {217, 217, 110}, {222, 246, 255}, {247, 247, 40},  {248, 259, 255}, {264, 271, 255},
    {272, 272, 128}, {283, 283, 255}, {287, 290, 128}, {302, 307, 128}, {308, 311, 96},
    {312, 313, 384}, {314, 317, 96},  {318, 319, 447}, {320, 320, 448}, {336, 336, 256},
    {338, 342, 256},
};

constexpr std::array<uint16_t, GM_EVT_TYPE_COUNT> sizes() {
    std::array<uint16_t, GM_EVT_TYPE_COUNT> out{};
    for (uint16_t& s : out)
        s = 64;
    for (const Range& r : kRanges)
        for (int t = r.first; t <= r.last; ++t)
            out[t] = r.size;
    return out;
}

}  // namespace

constexpr std::array<uint16_t, GM_EVT_TYPE_COUNT> gmEvtTypeSize = sizes();
