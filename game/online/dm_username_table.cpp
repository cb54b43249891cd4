// The keyboard's data: the built-in default name and the parts of its two
// animations that the keyboard draws.
#include "game/online/dm_username.h"
#include "game/online/dm_username_local.h"

// "Guest" in the sample glyphs: keys 0-9 the digits, 10-35 the letters A-Z
// (upper case k + 1, lower case k + 27), so G 17, u 57, e 41, s 55, t 56.
const uint8_t dmUserNameDefault[5] = {17, 57, 41, 55, 56};

const DM_USERNAME_PARTS dmUserNameParts = {
    0,   // box
    1,   // keys 0-48: parts 1-49
    50,  // delete, case, space, OK: parts 50-53
    54,  // glyph
    55,  // caret
    56,  // cursor: left end, middle, right end: parts 56-58
    0,   // window panel (language animation)
    1,   // window message
    2,   // choices "leave", "stay": parts 2, 3
};
