// What the keyboard's code and its data table share: the parts it draws and
// their pattern times.
#pragma once

#include <cstdint>

struct DM_USERNAME_PARTS {
    int32_t box;
    int32_t keyFirst;
    int32_t commandFirst;
    int32_t glyph;
    int32_t caret;
    int32_t cursorFirst;
    int32_t windowPanel;
    int32_t windowMessage;
    int32_t windowChoiceFirst;
};
extern const DM_USERNAME_PARTS dmUserNameParts;

// Pattern times: a key's lit pattern is +1, its lower-case patterns +2; a
// command key or a choice shows 1 when lit; a glyph shows its code.
enum : int32_t {
    DM_USERNAME_TIME_LIT = 1,
    DM_USERNAME_TIME_LOWER = 2,
    DM_USERNAME_KEY_PATTERNS = 4,
    DM_USERNAME_GLYPH_PATTERNS = 77,  // codes 0-76
};
// The name field on the 960-unit layout: glyph i at (x + 40 i, y), the
// insertion mark below it.
constexpr float DM_USERNAME_NAME_X = 300.0f;
constexpr float DM_USERNAME_NAME_Y = 160.0f;
constexpr float DM_USERNAME_NAME_STEP = 40.0f;
constexpr float DM_USERNAME_CARET_DY = 24.0f;
// The cursor's end parts stand this far from its centre times its width scale.
constexpr float DM_USERNAME_CURSOR_HALF = 30.0f;
