// Display helpers shared by the screens and the game code: digits for digit
// sprites, frame counts as minutes, seconds and hundredths, a direction from
// an angle, and a node matrix taken apart into its scale and its rotation.
#pragma once

#include <cstdint>

#include "library/zu/zu_math.h"

struct ZUS_MATRIX;

// digits[0] gets the least significant digit, up to `count` digits. Returns
// the value with those lower digits zeroed (its higher digits remain). A
// count of 0 or less writes nothing.
int32_t dmSplitDigits(int32_t value, int32_t* digits, int32_t count);
// Frames (above 215999, compared unsigned, shown as 59:59.99) into minutes,
// seconds and hundredths; a null output is skipped. Returns the hundredths.
uint16_t dmFrameToTime(uint32_t frames, uint16_t* minutes, uint16_t* seconds, uint16_t* hundredths);
// (cos a * r, sin a * r, z) with r = the signed square root of 1 - z * z.
void dmVecFromAzimuth(float* out, ANGLE16 angle, float z);
// The scaling matrix of the lengths of the upper 3 x 3's columns.
void dmMatrixGetScale(ZUS_MATRIX* out, const ZUS_MATRIX* in);
// The upper 3 x 3's columns divided by their lengths, in an identity matrix
// (no translation). A column of length 0 stays the identity's.
void dmMatrixRemoveScale(ZUS_MATRIX* out, const ZUS_MATRIX* in);
