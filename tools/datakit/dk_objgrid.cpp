// datakit: the object grids of an act's map archive from text lists.
#include "tools/datakit/dk_objgrid.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <tuple>

#include "tools/datakit/dk_deco.h"
#include "tools/datakit/dk_enemy.h"
#include "tools/datakit/dk_gimmick.h"

namespace {

constexpr int32_t kBlock = 256;

bool number(const std::string& word, int64_t* out) {
    char* end = nullptr;
    errno = 0;
    *out = std::strtoll(word.c_str(), &end, 0);
    return errno == 0 && !word.empty() && *end == '\0';
}

// The numbers of a line after its keyword; false when one is not a number
// or the count is outside [least, most].
bool numbers(std::istringstream& in, size_t least, size_t most, std::vector<int64_t>* out) {
    std::string word;
    while (in >> word) {
        int64_t v = 0;
        if (!number(word, &v))
            return false;
        out->push_back(v);
    }
    return out->size() >= least && out->size() <= most;
}

bool parseLine(const std::string& line, DkMapObjects* out) {
    std::istringstream in(line.substr(0, line.find('#')));
    std::string keyword;
    if (!(in >> keyword))
        return true;
    std::vector<int64_t> v;
    auto xy = [&](size_t i) {
        return std::pair<int32_t, int32_t>{int32_t(v[i]), int32_t(v[i + 1])};
    };
    if (keyword == "event") {
        if (!numbers(in, 3, 9, &v) || (v.size() > 4 && v.size() < 8))
            return false;
        DkMapEvent e;
        std::tie(e.x, e.y) = xy(0);
        e.type = uint16_t(v[2]);
        e.flags = v.size() > 3 ? uint16_t(v[3]) : 0;
        for (size_t i = 0; i < 4 && 4 + i < v.size(); ++i) {
            if (v[4 + i] < -128 || v[4 + i] > 255)
                return false;
            e.param[i] = uint8_t(v[4 + i]);
        }
        e.extra = v.size() > 8 ? uint16_t(v[8]) : 0;
        out->events.push_back(e);
    } else if (keyword == "deco") {
        if (!numbers(in, 3, 3, &v))
            return false;
        DkMapDeco d;
        std::tie(d.x, d.y) = xy(0);
        d.type = uint16_t(v[2]);
        out->decos.push_back(d);
    } else if (keyword == "ring") {
        if (!numbers(in, 2, 2, &v))
            return false;
        out->rings.push_back({int32_t(v[0]), int32_t(v[1])});
    } else if (keyword == "rings") {
        if (!numbers(in, 5, 5, &v) || v[4] < 1)
            return false;
        for (int64_t i = 0; i < v[4]; ++i)
            out->rings.push_back({int32_t(v[0] + i * v[2]), int32_t(v[1] + i * v[3])});
    } else if (keyword == "arc") {
        if (!numbers(in, 6, 6, &v) || v[5] < 2)
            return false;
        for (int64_t i = 0; i < v[5]; ++i) {
            const double a = (v[3] + double(v[4] - v[3]) * double(i) / double(v[5] - 1)) *
                             3.14159265358979323846 / 180.0;
            out->rings.push_back({int32_t(std::lround(double(v[0]) + double(v[2]) * std::cos(a))),
                                  int32_t(std::lround(double(v[1]) + double(v[2]) * std::sin(a)))});
        }
    } else {
        return false;
    }
    return true;
}

// One grid: the records by block (each a byte string), laid after the
// offsets; empty blocks share one empty list at the end.
struct Placed {
    size_t block;
    DkBytes bytes;
};

bool writeGrid(uint16_t width, uint16_t height, const std::vector<Placed>& records, DkBytes* out) {
    const size_t blocks = size_t(width) * height;
    std::vector<std::vector<const DkBytes*>> lists(blocks);
    for (const Placed& p : records)
        lists[p.block].push_back(&p.bytes);
    DkBytes grid;
    dkPut16(grid, 0, width);
    dkPut16(grid, 2, height);
    size_t at = 4 + 4 * blocks;
    for (size_t i = 0; i < blocks; ++i) {
        if (lists[i].empty())
            continue;
        dkPut32(grid, 4 + 4 * i, uint32_t(at));
        dkPut16(grid, at, uint16_t(lists[i].size()));
        at += 2;
        for (const DkBytes* r : lists[i]) {
            for (uint8_t b : *r)
                dkPut8(grid, at++, b);
        }
    }
    for (size_t i = 0; i < blocks; ++i)
        if (lists[i].empty())
            dkPut32(grid, 4 + 4 * i, uint32_t(at));
    dkPut16(grid, at, 0);
    *out = grid;
    return true;
}

// The block of a map point and the record's first two bytes (x and y within
// it); false outside the grid.
bool place(uint16_t width, uint16_t height, int32_t x, int32_t y, size_t* block, DkBytes* head) {
    if (x < 0 || y < 0 || x >= width * kBlock || y >= height * kBlock) {
        std::fprintf(stderr, "datakit: a map object at (%d, %d) lies outside the %u x %u grid\n", x,
                     y, width, height);
        return false;
    }
    *block = size_t(x / kBlock) + size_t(y / kBlock) * width;
    dkPut8(*head, 0, uint8_t(x % kBlock));
    dkPut8(*head, 1, uint8_t(y % kBlock));
    return true;
}

}  // namespace

bool dkParseMapObjects(const std::string& text, DkMapObjects* out) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!parseLine(line, out)) {
            std::fprintf(stderr, "datakit: map object line %d cannot be read: %s\n", number,
                         line.c_str());
            return false;
        }
    }
    return true;
}

bool dkWriteObjGrids(uint16_t width, uint16_t height, const DkMapObjects& objects,
                     DkObjGrids* out) {
    if (width == 0 || height == 0) {
        std::fprintf(stderr, "datakit: an object grid needs at least one block\n");
        return false;
    }
    std::vector<Placed> events, decos, rings;
    for (const DkMapEvent& e : objects.events) {
        Placed p;
        if (!place(width, height, e.x, e.y, &p.block, &p.bytes))
            return false;
        dkPut16(p.bytes, 2, e.type);
        dkPut16(p.bytes, 4, e.flags);
        for (int i = 0; i < 4; ++i)
            dkPut8(p.bytes, 6 + size_t(i), e.param[i]);
        dkPut16(p.bytes, 10, e.extra);
        events.push_back(p);
    }
    for (const DkMapDeco& d : objects.decos) {
        Placed p;
        if (!place(width, height, d.x, d.y, &p.block, &p.bytes))
            return false;
        dkPut16(p.bytes, 2, d.type);
        decos.push_back(p);
    }
    for (const DkMapRing& r : objects.rings) {
        Placed p;
        if (!place(width, height, r.x, r.y, &p.block, &p.bytes))
            return false;
        rings.push_back(p);
    }
    return writeGrid(width, height, events, &out->events) &&
           writeGrid(width, height, decos, &out->decos) &&
           writeGrid(width, height, rings, &out->rings);
}

std::string dkSampleActObjects() {
    // The floor's top is y 384 (the pit at x 640-767), the one-way platform
    // over x 256-447 at y 256, the hill's plateau over x 960-1023 at y 320,
    // the wall at x 1408-1471.
    return R"(# the start position, made when the act starts
event 64 368 80 0x8000
# rings: along the floor, over the platform, an arc over the pit, the plateau
rings 128 360 24 0 9
rings 280 232 20 0 8
arc 704 360 80 180 360 9
rings 960 296 16 0 4
# decorations
deco 160 384 0
deco 600 384 2
deco 1200 384 4
# enemies: a spike ball, a walker patrolling 32 px left to 32 px right, a
# jumping fish in the pit
event 1150 368 0 0
event 500 368 1 0 -32 0 64 0
event 704 500 3 0
# gimmicks: an item box, a spring, and an item box the object mode leaves out
event 1100 368 63 0
event 1300 384 70 0
event 1600 368 63 0x2000
)" + dkSampleActDecoLines() +
           dkGimmickSampleActObjects() + dkEnemySampleActObjects();
}
