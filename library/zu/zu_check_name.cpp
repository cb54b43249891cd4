// The name the object and motion checks of this thread put in their lines.
#include "library/zu/zu_check_name.h"

#include <cstdio>

namespace {
thread_local const char* gCheckName = nullptr;
}  // namespace

const char* zuSetCheckName(const char* name) {
    const char* previous = gCheckName;
    gCheckName = name;
    return previous;
}

void zuCheckPrefix(char* out, size_t size) {
    std::snprintf(out, size, "%s%s", gCheckName != nullptr ? gCheckName : "",
                  gCheckName != nullptr ? ": " : "");
}
