// Reading the play trace the program writes with QUARN_TEST_PLAY_TRACE: its
// lines, and the numbers of a frame line ("N fl FLAGS t TIME l LIVES p X Y
// st STATE r RINGS s SCORE c CX CY", then " boss TYPE life LIFE state STATE
// at X Y" for each live boss body and " hand X Y" for each shown hand of the
// final boss).
#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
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

// The play flags of a frame line (the hex word after " fl "), or 0.
inline uint32_t flagsOf(const std::string& line) {
    const size_t at = line.find(" fl ");
    return at == std::string::npos ? 0 : std::stoul(line.substr(at + 4, 8), nullptr, 16);
}

// The trace from its header up to the `frames`-th frame line whose play flags
// hold `flag`, or nothing while the trace has not got there.
inline std::string traceIntoFlag(const std::string& text, uint32_t flag, int frames) {
    std::string kept;
    int seen = 0;
    for (const std::string& line : linesOf(text)) {
        kept += line + "\n";
        if ((flagsOf(line) & flag) && ++seen == frames)
            return kept;
    }
    return {};
}

// The lines of the trace file once it has `wanted` of them, or what it has
// when `limit` has passed.
inline std::vector<std::string> awaitTraceLines(const std::string& path, size_t wanted,
                                                std::chrono::seconds limit) {
    std::vector<std::string> lines;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (lines.size() < wanted && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        lines = linesOf(text.str());
    }
    return lines;
}

// A frame line's numbers, places in pixels.
struct TraceFrame {
    struct Boss {
        long type, life, state;
        double x, y;
    };
    long frame = -1;
    uint32_t flags = 0;
    long lives = 0, state = 0, rings = 0;
    double x = 0, y = 0, camX = 0, camY = 0;
    std::vector<Boss> bosses;
    std::vector<std::pair<double, double>> hands;
};

// The numbers of a frame line; frame -1 for a header or a line that is not one.
inline TraceFrame parseFrameLine(const std::string& line) {
    TraceFrame f;
    std::istringstream in(line);
    long frame = -1;
    if (!(in >> frame))
        return f;
    f.frame = frame;
    f.flags = flagsOf(line);
    std::string key;
    while (in >> key) {
        if (key == "l") {
            in >> f.lives;
        } else if (key == "p") {
            in >> f.x >> f.y;
            f.x /= 4096;
            f.y /= 4096;
        } else if (key == "st") {
            in >> f.state;
        } else if (key == "r") {
            in >> f.rings;
        } else if (key == "c") {
            in >> f.camX >> f.camY;
        } else if (key == "boss") {
            TraceFrame::Boss b{};
            std::string word;
            in >> b.type >> word >> b.life >> word >> b.state >> word >> b.x >> b.y;
            b.x /= 4096;
            b.y /= 4096;
            f.bosses.push_back(b);
        } else if (key == "hand") {
            double x = 0, y = 0;
            in >> x >> y;
            f.hands.emplace_back(x / 4096, y / 4096);
        }
    }
    return f;
}

// The trace's acts: each set-up's header ("stage N") and its frame lines.
struct TraceSegment {
    int stage;
    std::vector<std::string> lines;
};
inline std::vector<TraceSegment> segmentsOf(const std::string& trace) {
    std::vector<TraceSegment> segments;
    for (const std::string& line : linesOf(trace)) {
        if (line.rfind("stage ", 0) == 0)
            segments.push_back({std::stoi(line.substr(6)), {}});
        else if (!segments.empty())
            segments.back().lines.push_back(line);
    }
    return segments;
}
