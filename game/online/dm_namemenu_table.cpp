// The name menu's nodes: the part of its archive group each one shows.
#include "game/online/dm_namemenu.h"

namespace {

constexpr DM_NAMEMENU_NODE own(int part) { return {DM_NAMEMENU_OWN, static_cast<int16_t>(part)}; }
constexpr DM_NAMEMENU_NODE lang(int part) { return {DM_NAMEMENU_LANG, static_cast<int16_t>(part)}; }

}  // namespace

// 0 header, 1-2 the background strips, 3 cursor, 4 window panel, 5 window
// message (time 0 the confirmation, 1 the clearing message), 6-7 yes and no,
// 8 list frame, 9 title, 10 legend; then per row its plate, empty-entry image,
// emblem (time by region), seven digits, gem icons (time = count), name frame
// and highlight: parts 5-11 for every row.
const DM_NAMEMENU_NODE dmNameMenuNodes[DM_NAMEMENU_NODES] = {
    own(0), own(1),  own(1),  own(2),  lang(0), lang(1), lang(2), lang(3), own(3),  lang(4),
    own(4), own(5),  own(6),  own(7),  own(8),  own(8),  own(8),  own(8),  own(8),  own(8),
    own(8), own(9),  own(10), own(11), own(5),  own(6),  own(7),  own(8),  own(8),  own(8),
    own(8), own(8),  own(8),  own(8),  own(9),  own(10), own(11), own(5),  own(6),  own(7),
    own(8), own(8),  own(8),  own(8),  own(8),  own(8),  own(8),  own(9),  own(10), own(11),
    own(5), own(6),  own(7),  own(8),  own(8),  own(8),  own(8),  own(8),  own(8),  own(8),
    own(9), own(10), own(11), own(5),  own(6),  own(7),  own(8),  own(8),  own(8),  own(8),
    own(8), own(8),  own(8),  own(9),  own(10), own(11), own(5),  own(6),  own(7),  own(8),
    own(8), own(8),  own(8),  own(8),  own(8),  own(8),  own(9),  own(10), own(11),
};
