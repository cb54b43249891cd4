// Reading the play trace the program writes with QUARN_TEST_PLAY_TRACE: its
// lines, and the numbers of a frame line ("N fl FLAGS t TIME l LIVES p X Y
// st STATE r RINGS s SCORE c CX CY").
#pragma once

#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The number after " KEY " in a frame line, or -1.
inline long fieldAfter(const std::string& line, const std::string& key) {
    const size_t at = line.find(" " + key + " ");
    return at == std::string::npos ? -1 : std::stol(line.substr(at + key.size() + 2));
}
