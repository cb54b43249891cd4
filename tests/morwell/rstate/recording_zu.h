// Recording doubles of the graphics library's material and primitive-state setters.
#pragma once

#include <string>
#include <vector>

// Every call as one line: the setter's short name and its arguments.
extern std::vector<std::string> zuCalls;
