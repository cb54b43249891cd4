// datakit: the object grids of an act's map archive from text lists.
#include "tools/datakit/dk_objgrid.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <tuple>

namespace {

// Turns a text list of map objects into three binary grids: events, decorations and rings. A line
// is parsed by its keyword into records in DkMapObjects; shorthand such as start, water, rings or
// arc becomes ordinary events or rings at this point, so the later steps know nothing of it.
// dkWriteObjGrids then sorts the records into square blocks of 256 units, a size that lets a
// position within a block fit one byte per axis, and writeGrid lays out the bytes.
// dkShiftActObjects goes back from records to text.
constexpr int32_t kBlock = 256;

// Base 0 takes decimal, 0x hex and octal after a leading zero, so 010 reads as 8. errno has to be
// cleared first because strtoll sets it on overflow but does not reset it.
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

// A flags value: numbers and the spawner's bit names joined by '|'.
bool flagsValue(const std::string& text, int64_t* out) {
    *out = 0;
    std::istringstream parts(text);
    std::string part;
    while (std::getline(parts, part, '|')) {
        int64_t v = 0;
        if (part == "load")
            v = 0x8000;
        else if (part == "omit")
            v = 0x2000;
        else if (part == "keep")
            v = 0x800;
        else if (!number(part, &v))
            return false;
        *out |= v;
    }
    return !text.empty() && *out >= 0 && *out <= 0xFFFF;
}

// Takes the signed and the unsigned spelling of a byte: -1 and 255 both store 0xFF.
bool setParam(DkMapEvent& e, size_t i, int64_t v) {
    if (v < -128 || v > 255)
        return false;
    e.param[i] = uint8_t(v);
    return true;
}

// An event line after its keyword: X Y TYPE, the positional numbers, then
// NAME=VALUE fields.
bool eventLine(std::istringstream& in, DkMapEvent* out) {
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    size_t fields = 0;
    while (fields < words.size() && words[fields].find('=') == std::string::npos)
        ++fields;
    // Leaves 3, 4, 8 or 9 positional words: the four parameters come as a whole group or not at
    // all, and the extra value can only follow them.
    if (fields < 3 || fields > 9 || (fields > 4 && fields < 8))
        return false;
    DkMapEvent e;
    int64_t n = 0;
    if (!number(words[0], &n))
        return false;
    e.x = int32_t(n);
    if (!number(words[1], &n))
        return false;
    e.y = int32_t(n);
    // The spawner's types run from 0 to 378.
    if (!number(words[2], &n)) {
        if (!dkObjTypeOf(words[2], &e.type))
            return false;
    } else if (n < 0 || n > 378) {
        return false;
    } else {
        e.type = uint16_t(n);
    }
    if (fields > 3) {
        if (!flagsValue(words[3], &n))
            return false;
        e.flags = uint16_t(n);
    }
    for (size_t i = 0; i < 4 && 4 + i < fields; ++i)
        if (!number(words[4 + i], &n) || !setParam(e, i, n))
            return false;
    if (fields > 8) {
        if (!number(words[8], &n) || n < 0 || n > 0xFFFF)
            return false;
        e.extra = uint16_t(n);
    }
    // Named fields are read after the positional ones and replace them: event 0 0 80 0 flags=load
    // ends with flags 0x8000.
    for (size_t i = fields; i < words.size(); ++i) {
        // For a stray word without '=' this is npos, and npos + 1 wraps to 0, so name and value
        // are both the whole word and no branch accepts it.
        const size_t eq = words[i].find('=');
        const std::string name = words[i].substr(0, eq);
        const std::string value = words[i].substr(eq + 1);
        if (name == "flags") {
            if (!flagsValue(value, &n))
                return false;
            e.flags = uint16_t(n);
        } else if (name.size() == 2 && name[0] == 'p' && name[1] >= '0' && name[1] <= '3') {
            if (!number(value, &n) || !setParam(e, size_t(name[1] - '0'), n))
                return false;
        } else if (name == "extra") {
            if (!number(value, &n) || n < 0 || n > 0xFFFF)
                return false;
            e.extra = uint16_t(n);
        } else {
            return false;
        }
    }
    *out = e;
    return true;
}

// A water-level trigger: its type by the way the player passes, the level
// in parameters 0 and 1 (level / 100, level % 100), the seconds as the sum
// of (bit + 1) over flag bits 0-9 (the largest first), the box in 2 and 3.
bool waterLine(std::istringstream& in, DkMapEvent* out) {
    std::string dir;
    in >> dir;
    // The order matters: the index is added to 102, so right is type 102 and start is 106.
    const char* dirs[] = {"right", "left", "down", "up", "start"};
    int d = 0;
    while (d < 5 && dir != dirs[d])
        ++d;
    std::vector<int64_t> v;
    if (d == 5 || !numbers(in, 4, 6, &v) || v.size() == 5)
        return false;
    const int64_t level = v[2], seconds = v[3];
    // The level has to keep level / 100 within 127, so 12799 is the highest; 55 seconds is 1 + 2 +
    // ... + 10, with all ten bits set.
    if (level < 0 || level > 127 * 100 + 99 || seconds < 0 || seconds > 55)
        return false;
    DkMapEvent e;
    e.x = int32_t(v[0]);
    e.y = int32_t(v[1]);
    e.type = uint16_t(102 + d);
    int64_t left = seconds;
    // Taking the largest first reaches every value from 0 to 55 exactly: 23 takes 10, 9 and 4,
    // which sets bits 9, 8 and 3 (0x308).
    for (int bit = 9; bit >= 0; --bit) {
        if (left >= bit + 1) {
            e.flags = uint16_t(e.flags | (1u << bit));
            left -= bit + 1;
        }
    }
    e.param[0] = uint8_t(level / 100);
    e.param[1] = uint8_t(level % 100);
    if (v.size() == 6 && (!setParam(e, 2, v[4]) || !setParam(e, 3, v[5]) || v[4] < 0 || v[5] < 0))
        return false;
    *out = e;
    return true;
}

bool parseLine(const std::string& line, DkMapObjects* out) {
    // Text after '#' is a comment; a line that is blank without it is accepted and adds nothing.
    std::istringstream in(line.substr(0, line.find('#')));
    std::string keyword;
    if (!(in >> keyword))
        return true;
    std::vector<int64_t> v;
    auto xy = [&](size_t i) {
        return std::pair<int32_t, int32_t>{int32_t(v[i]), int32_t(v[i + 1])};
    };
    if (keyword == "event") {
        DkMapEvent e;
        if (!eventLine(in, &e))
            return false;
        out->events.push_back(e);
    } else if (keyword == "start" || keyword == "goal" || keyword == "checkpoint") {
        // A start takes two or four numbers, a goal two, a checkpoint three. The range given to
        // numbers() would let a start with three through, hence the extra test.
        const bool checkpoint = keyword == "checkpoint";
        const bool start = keyword == "start";
        // A start may name the first and last stage it serves.
        if (!numbers(in, checkpoint ? 3 : 2, checkpoint ? 3 : (start ? 4 : 2), &v) ||
            (start && v.size() == 3))
            return false;
        DkMapEvent e;
        std::tie(e.x, e.y) = xy(0);
        if (start) {
            e.type = 80;
            e.flags = 0x8000;
            if (v.size() == 4 && (!setParam(e, 0, v[2]) || !setParam(e, 1, v[3])))
                return false;
        } else if (keyword == "goal") {
            e.type = 123;
        } else {
            e.type = 129;
            if (!setParam(e, 0, v[2]))
                return false;
        }
        out->events.push_back(e);
    } else if (keyword == "water") {
        DkMapEvent e;
        if (!waterLine(in, &e))
            return false;
        out->events.push_back(e);
    } else if (keyword == "deco") {
        // Decoration types run from 0 to 199.
        if (!numbers(in, 3, 3, &v) || v[2] < 0 || v[2] > 199)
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
        // At least two rings, because the angle step divides by the count less one.
        if (!numbers(in, 6, 6, &v) || v[5] < 2)
            return false;
        for (int64_t i = 0; i < v[5]; ++i) {
            // The angles run in degrees from v[3] to v[4], both ends included: arc 100 100 50 0
            // 180 3 uses 0, 90 and 180 and gives (150, 100), (100, 150) and (50, 100). A full turn
            // from 0 to 360 therefore puts two rings on the same point.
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
    // The first list follows the two sizes and one 4-byte offset per block, so it starts at 12 in
    // a 2 x 1 grid. Offsets count from the grid start.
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
    // A second pass, since the place of the shared empty list is known only once the filled ones
    // are laid. In a 2 x 1 grid with one ring in block 0, that list takes 2 + 2 bytes from 12 and
    // block 1 points at 16.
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
    // In a grid 4 blocks wide, (600, 300) falls in block 2 + 1 * 4 = 6 and stores 88 and 44.
    dkPut8(*head, 0, uint8_t(x % kBlock));
    dkPut8(*head, 1, uint8_t(y % kBlock));
    return true;
}

}  // namespace

bool dkParseMapObjectLine(const std::string& line, DkMapObjects* out) {
    return parseLine(line, out);
}

// Stops at the first bad line; objects from the lines before it are already in out.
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
    // All three kinds are placed before a grid is written, so an object outside the grid leaves
    // out untouched.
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

// Reads the list into records and writes them out again, so shorthand comes back as event and ring
// lines, comments are lost and the order becomes events, decorations, rings. A list that cannot be
// read gives an empty string, as does an empty one. Shifted positions are not checked here;
// dkWriteObjGrids refuses those outside its grid.
std::string dkShiftActObjects(const std::string& list, int dx, int dy,
                              const std::vector<int>& leaveOut) {
    DkMapObjects objects;
    if (!dkParseMapObjects(list, &objects))
        return {};
    std::string out;
    char text[128];
    for (const DkMapEvent& e : objects.events) {
        if (std::find(leaveOut.begin(), leaveOut.end(), e.type) != leaveOut.end())
            continue;
        // Writes all nine positional words, a count eventLine accepts; the hex flags read back
        // because number() uses base 0.
        std::snprintf(text, sizeof text, "event %d %d %u 0x%X %u %u %u %u %u\n", e.x + dx, e.y + dy,
                      e.type, e.flags, e.param[0], e.param[1], e.param[2], e.param[3], e.extra);
        out += text;
    }
    for (const DkMapDeco& d : objects.decos) {
        std::snprintf(text, sizeof text, "deco %d %d %u\n", d.x + dx, d.y + dy, d.type);
        out += text;
    }
    for (const DkMapRing& r : objects.rings) {
        std::snprintf(text, sizeof text, "ring %d %d\n", r.x + dx, r.y + dy);
        out += text;
    }
    return out;
}
