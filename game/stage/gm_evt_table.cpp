// The spawner's sizes: the margin of each grid's block range beyond the view
// and the size of every decoration type (how far beyond the view its
// records are made).
#include <array>

#include "game/stage/gm_evt.h"

// Events, rings, decorations; stage 9 walks its events farther out.
constexpr int16_t gmEvtBlockMargin[2][GM_EVT_LIST_COUNT] = {
    {256, 16, 256},
    {448, 16, 256},
};

namespace {

constexpr uint16_t kLarge[] = {4, 5, 56, 58, 134, 135, 137, 139};
constexpr uint16_t kWhole[] = {55,  57,  168, 169, 170, 171, 172, 173,
                               174, 175, 176, 177, 178, 179, 183};

// 128 for the large types, 256 for the ones a block wide, else 64.
constexpr std::array<uint16_t, GM_DECO_TYPE_COUNT> decoSizes() {
    std::array<uint16_t, GM_DECO_TYPE_COUNT> out{};
    for (uint16_t& s : out)
        s = 64;
    for (uint16_t t : kLarge)
        out[t] = 128;
    for (uint16_t t : kWhole)
        out[t] = 256;
    return out;
}

}  // namespace

constexpr std::array<uint16_t, GM_DECO_TYPE_COUNT> gmDecoTypeSize = decoSizes();
