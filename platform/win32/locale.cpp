// The user's country from the POSIX locale variables.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/win32/windows.h"

namespace {

// The locale the messages would be shown in: LC_ALL overrides LC_MESSAGES,
// which overrides LANG; an empty variable counts as unset.
const char* userLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return "";
}

}  // namespace

int GetLocaleInfoA(LCID, LCTYPE type, LPSTR data, int size) {
    if (type != LOCALE_SISO3166CTRYNAME || size < 0 || (size > 0 && data == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // "ll_CC.encoding@modifier": the territory lies between '_' and '.' or '@'.
    // "C", "POSIX" and a bare language have none and give the empty text.
    const char* locale = userLocale();
    const char* territory = std::strchr(locale, '_');
    territory = territory != nullptr ? territory + 1 : locale + std::strlen(locale);
    const size_t length = std::strcspn(territory, ".@");
    const int needed = static_cast<int>(length) + 1;
    if (size == 0)
        return needed;
    if (needed > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(data, territory, length);
    data[length] = '\0';
    return needed;
}
