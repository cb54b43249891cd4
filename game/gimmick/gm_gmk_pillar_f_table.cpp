// The arena's seven pillar patterns: the period and, per pillar slot, the
// length, the delay and the arrival mark.
#include <initializer_list>

#include "game/gimmick/gm_gmk_pillar_f.h"

namespace {

// Expands short lists of used slots into complete 26-slot pattern rows. Each listed entry is
// written to its own slot by pattern(), and an unlisted slot stays at zero, where a length of 0
// means that it has no pillar.
struct Entry {
    int slot, length, delay;
    bool marked;
};

// The row starts zeroed, so a list names just the slots it uses, in any order. A slot listed twice
// would keep its last entry.
constexpr GM_GMK_PILLAR_PATTERN pattern(int period, std::initializer_list<Entry> entries) {
    GM_GMK_PILLAR_PATTERN p{};
    p.period = period;
    // The slot number indexes the array directly and must lie in 0 to 25; length and delay are
    // narrowed to signed bytes.
    for (const Entry& e : entries)
        p.slot[e.slot] = GM_GMK_PILLAR_SLOT{static_cast<int8_t>(e.length),
                                            static_cast<int8_t>(e.delay), e.marked};
    return p;
}

constexpr bool M = true;
constexpr bool U = false;

}  // namespace

// In the first row, {1, 5, 2, M} gives slot 1 a length of 5 cells (200 px), a delay of 2 and the
// mark. No length exceeds 8, the number of segments a pillar can hold.
const GM_GMK_PILLAR_PATTERN gmGmkPillarPatterns[GM_GMK_PILLAR_PATTERNS] = {
    pattern(
        4, {{1, 5, 2, M}, {6, 5, 2, M}, {8, 5, 1, M}, {10, 5, 1, M}, {13, 5, 1, M}, {15, 5, 1, M}}),
    pattern(4, {{16, 2, 3, U},
                {17, 2, 3, U},
                {18, 4, 3, M},
                {19, 4, 2, M},
                {20, 4, 1, M},
                {21, 2, 3, U},
                {22, 2, 3, U},
                {23, 4, 3, M},
                {24, 4, 2, M},
                {25, 4, 1, M}}),
    pattern(5, {{0, 2, 4, M},
                {1, 2, 4, M},
                {2, 2, 4, M},
                {3, 2, 4, M},
                {18, 4, 3, M},
                {19, 8, 1, M},
                {23, 4, 3, M},
                {25, 8, 2, M}}),
    pattern(4, {{2, 5, 1, M},
                {3, 4, 2, U},
                {12, 4, 1, U},
                {13, 4, 1, U},
                {14, 4, 1, U},
                {15, 4, 1, U},
                {19, 2, 3, M},
                {20, 2, 2, U}}),
    pattern(5, {{5, 2, 4, U},
                {6, 2, 4, U},
                {7, 2, 4, U},
                {8, 2, 2, U},
                {9, 2, 2, U},
                {10, 2, 3, U},
                {18, 5, 1, U},
                {24, 5, 3, M},
                {25, 5, 2, M}}),
    pattern(3, {{3, 2, 2, M}, {11, 3, 1, M}, {18, 3, 1, M}, {23, 4, 2, M}}),
    pattern(3, {{4, 2, 2, M}, {12, 3, 1, M}, {18, 4, 2, M}, {23, 3, 1, M}}),
};
