// Messages of the format readers. Texts start with an E code (error) or a
// W code (warning) and go to the kit's error callback with the error code.
#pragma once

#include <cstdint>

// Kit error codes carried with a message.
inline constexpr int32_t kCriFmtErrNg = -1;
inline constexpr int32_t kCriFmtErrInvalidParameter = -2;
inline constexpr int32_t kCriFmtErrNoMemory = -3;

void criFmtReport(int32_t code, const char* format, ...) __attribute__((format(printf, 2, 3)));
