// The name the object and motion checks of this thread put in their lines.
#pragma once

#include <cstddef>

// What the object and motion checks of this thread are reading, named in
// their lines ("zuCheckObject: NAME: ..."): the loader handing data over
// sets it for the while (null: nothing named). Returns the name it replaces.
const char* zuSetCheckName(const char* name);
// The check's line prefix: "NAME: " while a name is set, else "".
void zuCheckPrefix(char* out, size_t size);
