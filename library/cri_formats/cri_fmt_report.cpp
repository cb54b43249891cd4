// Formats a reader message and hands it to the kit's error callback, with the
// error code as the first value (0 for a warning).
#include "library/cri_formats/cri_fmt_report.h"

#include <cstdarg>
#include <cstdio>

#include "library/cri_formats/cri_kit.h"

void criFmtReport(int32_t code, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    criErr_Notify(text, text[0] == 'W' ? 0u : static_cast<CriUint32>(code), 0);
}
