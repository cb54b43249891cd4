// The act files: their reader, the acts built into datakit and the map
// archive each is written as.
#include "tools/datakit/dk_act.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

#include "tools/datakit/dk_coll.h"
#include "tools/datakit/dk_map.h"

namespace {

// Parses the act texts built into the program and turns an act that names maps into a map archive.
// A Reader goes through a text line by line, translating grid characters into block words at once
// and collecting maps, grids and objects in a DkAct. dkActs does this for the whole source table
// on its first call, resolving includes recursively, and keeps the result for the lookups by act
// name or map path. Grids stay as text until dkWriteActArchive parses them against the sample
// tiles and models, with dkActGrid supplying substitutes for absent ones.
struct ActSource {
    const char* name;
    const char* text;
};

// Every tools/datakit/acts/*.act, written into the build by CMake.
constexpr ActSource kActSources[] = {
#include "dk_act_sources.inc"
};

constexpr int kLayers = 5;

// The characters every act knows; a tile line adds or replaces one.
const std::map<char, std::string>& defaultLegend() {
    // '.' has no entry because the grid reader handles it itself as the empty block. Each Reader
    // copies this table, so one act's tile lines do not reach another act.
    static const std::map<char, std::string> legend = {
        {'#', "full"},   {'_', "half"}, {'/', "up"},    {'\\', "down"}, {'~', "ceil"},
        {'-', "oneway"}, {'B', "big"},  {'G', "glass"}, {'o', "bob"},
    };
    return legend;
}

std::vector<std::string> namesOf(bool collision) {
    std::vector<std::string> names;
    if (collision) {
        for (const DkCollTile& t : dkCollSampleTiles())
            names.push_back(t.name);
    } else {
        for (const DkBlockModel& b : dkSampleBlockModels())
            names.push_back(b.name);
    }
    return names;
}

// A block word: a name of the list, then any of :r1 :r2 :r3 :fx :fy.
bool knownBlock(const std::string& word, const std::vector<std::string>& names) {
    std::istringstream parts(word);
    std::string part;
    std::getline(parts, part, ':');
    if (std::find(names.begin(), names.end(), part) == names.end())
        return false;
    while (std::getline(parts, part, ':'))
        if (part != "r1" && part != "r2" && part != "r3" && part != "fx" && part != "fy")
            return false;
    return true;
}

// The layer names run from "layer 0" to "layer 4", following kLayers.
bool gridName(const std::string& name) {
    if (name == "collision 0" || name == "collision 1" || name == "front" || name == "back")
        return true;
    for (int j = 0; j < kLayers; ++j)
        if (name == "layer " + std::to_string(j))
            return true;
    return false;
}

// Stripping '\r' as well lets a text with CRLF line ends read like one with plain newlines. A line
// of nothing but white space comes back empty.
std::string trimmed(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const size_t last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

// Holds the state of one parse: the legend as changed so far and the current line number for
// messages. The lookup for included acts is kept by reference, so it must outlive the Reader.
class Reader {
public:
    Reader(const std::string& name, const std::function<const DkAct*(const std::string&)>& other)
        : name_(name), other_(other), legend_(defaultLegend()) {}

    // Stops at the first line that fails, leaving in out whatever was read before it. Lines that
    // start with none of the four keywords go to the map object parser, so that parser defines the
    // rest of the syntax.
    bool read(const std::string& text, DkAct* out) {
        out->name = name_;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            // grid() takes its rows from the same stream and counts them too, which keeps later
            // messages on the right line.
            ++number_;
            const std::string t = trimmed(line);
            if (t.empty() || t[0] == '#')
                continue;
            std::istringstream words(t);
            std::string keyword;
            words >> keyword;
            bool ok = true;
            if (keyword == "map")
                ok = mapLine(words, out);
            else if (keyword == "tile")
                ok = tileLine(words);
            else if (keyword == "grid")
                ok = grid(words, lines, out);
            else if (keyword == "include")
                ok = include(words, out);
            else if (!dkParseMapObjectLine(t, &out->objects))
                ok = fail("cannot read \"" + t + "\"");
            if (!ok)
                return false;
        }
        return finish(out);
    }

private:
    // Returns false so that a caller can report and give up in one return statement.
    bool fail(const std::string& what) {
        std::fprintf(stderr, "datakit: act %s line %d: %s\n", name_.c_str(), number_, what.c_str());
        return false;
    }

    // Adds to the list, so an act can be written under several paths by having several map lines.
    // A second word on the line is an error, which also rules out paths with spaces.
    bool mapLine(std::istringstream& words, DkAct* out) {
        std::string path, more;
        if (!(words >> path) || (words >> more))
            return fail("a map line names one path");
        out->maps.push_back(path);
        return true;
    }

    bool tileLine(std::istringstream& words) {
        std::string c, block, more;
        if (!(words >> c >> block) || (words >> more) || c.size() != 1)
            return fail("a tile line is: tile CHARACTER BLOCK");
        if (c == ".")
            return fail("'.' is always the empty block");
        if (!knownBlock(block, namesOf(false)))
            return fail("no block \"" + block + "\"");
        // Changes only the grids below this line, because the rows above were already translated.
        // The block was checked against the drawn models; a collision grid checks it again against
        // its own tiles.
        legend_[c[0]] = block;
        return true;
    }

    // Reads rows up to the "end" line and stores them as block words separated by spaces, one text
    // line per row. With the default legend the row "#./" becomes "full . up". Inside a grid a
    // leading '#' is a block, not a comment, and blank rows are errors.
    bool grid(std::istringstream& words, std::istringstream& lines, DkAct* out) {
        std::string which, word;
        // Joining the words with single spaces makes the name match the stored key however widely
        // the line was spaced.
        while (words >> word)
            which += (which.empty() ? "" : " ") + word;
        if (!gridName(which))
            return fail("no grid \"" + which + "\"");
        if (out->grids.count(which) != 0)
            return fail("a second " + which + " grid");
        const int first = number_;
        const bool collision = which.rfind("collision", 0) == 0;
        const std::vector<std::string> names = namesOf(collision);
        std::string rows;
        size_t width = 0;
        std::string line;
        while (true) {
            if (!std::getline(lines, line)) {
                // The whole text has been consumed here, so the message goes back to the line that
                // opened the grid.
                number_ = first;
                return fail("the " + which + " grid has no end line");
            }
            ++number_;
            const std::string row = trimmed(line);
            if (row == "end")
                break;
            if (row.empty())
                return fail("an empty row in the " + which + " grid");
            // Width 0 means that no row has been read yet; the first row sets the width the others
            // must match.
            if (width != 0 && row.size() != width)
                return fail("the row is " + std::to_string(row.size()) + " blocks wide, the " +
                            which + " grid's first " + std::to_string(width));
            width = row.size();
            for (size_t i = 0; i < row.size(); ++i) {
                std::string block = ".";
                if (row[i] != '.') {
                    const auto found = legend_.find(row[i]);
                    if (found == legend_.end())
                        return fail(std::string("no block for '") + row[i] + "'");
                    block = found->second;
                    // The legend is shared by both kinds of grid, but their block lists differ, so
                    // a character can be valid in one grid and refused in another.
                    if (!knownBlock(block, names))
                        return fail("the " + which + " grid cannot hold \"" + block + "\"");
                }
                rows += (i == 0 ? "" : " ") + block;
            }
            rows += "\n";
        }
        if (width == 0)
            return fail("the " + which + " grid has no rows");
        out->grids[which] = rows;
        return true;
    }

    // include ACT DX DY [without TYPE ...]: the act's objects moved, the
    // events of the given types left out.
    bool include(std::istringstream& words, DkAct* out) {
        // Only objects are taken over; the other act's maps and grids are not. That act has
        // already been read in full, so shifts add up: if B includes A with DX 10 and C includes B
        // with DX 5, A's objects end up 15 further along x in C.
        std::string act, dx, dy, word;
        if (!(words >> act >> dx >> dy))
            return fail("an include line is: include ACT DX DY [without TYPE ...]");
        std::vector<int> leaveOut;
        if (words >> word) {
            if (word != "without")
                return fail("\"" + word + "\" where \"without\" or the line's end belongs");
            // A number or NAME:NUMBER leaves out one type, a family's name
            // all of its types.
            while (words >> word) {
                uint16_t type = 0;
                char* end = nullptr;
                // Base 0 accepts decimal, hexadecimal and octal, so 0x10 means 16 and 010 means 8.
                // The number counts only if it uses up the whole word; otherwise the word is tried
                // as a family and then as a single type.
                const long n = std::strtol(word.c_str(), &end, 0);
                const std::vector<uint16_t> family = dkObjFamilyTypes(word);
                if (!word.empty() && *end == '\0')
                    leaveOut.push_back(static_cast<int>(n));
                else if (!family.empty())
                    leaveOut.insert(leaveOut.end(), family.begin(), family.end());
                else if (dkObjTypeOf(word, &type))
                    leaveOut.push_back(type);
                else
                    return fail("no event type \"" + word + "\"");
            }
        }
        char* endX = nullptr;
        char* endY = nullptr;
        const long x = std::strtol(dx.c_str(), &endX, 0);
        const long y = std::strtol(dy.c_str(), &endY, 0);
        if (*endX != '\0' || *endY != '\0')
            return fail("the shift is two numbers");
        // An empty lookup function is allowed and makes every include fail with the message below.
        const DkAct* from = other_ ? other_(act) : nullptr;
        if (from == nullptr)
            return fail("no act \"" + act + "\" to include");
        // The loops copy each object before moving it, so the included act keeps its own
        // coordinates: with DX -32 an event at x 100 is added at 68. The list of types to leave
        // out applies to events alone; decos and rings all come along.
        for (DkMapEvent e : from->objects.events) {
            if (std::find(leaveOut.begin(), leaveOut.end(), e.type) != leaveOut.end())
                continue;
            e.x += static_cast<int32_t>(x);
            e.y += static_cast<int32_t>(y);
            out->objects.events.push_back(e);
        }
        for (DkMapDeco d : from->objects.decos) {
            d.x += static_cast<int32_t>(x);
            d.y += static_cast<int32_t>(y);
            out->objects.decos.push_back(d);
        }
        for (DkMapRing r : from->objects.rings) {
            r.x += static_cast<int32_t>(x);
            r.y += static_cast<int32_t>(y);
            out->objects.rings.push_back(r);
        }
        return true;
    }

    // Checks what can only be known once the whole text is read, since grids may come in any
    // order. Layers must be numbered without gaps because dkWriteActArchive stops at the first one
    // that is absent.
    bool finish(DkAct* out) {
        if (!out->maps.empty() && out->grids.count("collision 0") == 0)
            return fail("an act written as a map needs a collision 0 grid");
        for (int j = 1; j < kLayers; ++j)
            if (out->grids.count("layer " + std::to_string(j)) != 0 &&
                out->grids.count("layer " + std::to_string(j - 1)) == 0)
                return fail("layer " + std::to_string(j) + " without layer " +
                            std::to_string(j - 1));
        return true;
    }

    std::string name_;
    const std::function<const DkAct*(const std::string&)>& other_;
    std::map<char, std::string> legend_;
    int number_ = 0;
};

}  // namespace

// Clears out first, so nothing from an earlier parse remains. When the result is false, out may
// hold part of an act.
bool dkParseAct(const std::string& name, const std::string& text, DkAct* out,
                const std::function<const DkAct*(const std::string&)>& other) {
    *out = DkAct{};
    Reader reader(name, other);
    return reader.read(text, out);
}

const std::vector<DkAct>& dkActs() {
    static const std::vector<DkAct> acts = [] {
        // Each act once, an included one before the act that includes it.
        std::map<std::string, DkAct> read;
        // An act in reading is still being parsed, so meeting it again means an include cycle, and
        // the lookup returns null. The acts of the cycle then fail and are dropped. Remembering
        // failed acts keeps them from being parsed, and their errors printed, a second time.
        std::set<std::string> failed, reading;
        std::function<const DkAct*(const std::string&)> get =
            [&](const std::string& name) -> const DkAct* {
            if (const auto found = read.find(name); found != read.end())
                return &found->second;
            if (failed.count(name) != 0 || reading.count(name) != 0)
                return nullptr;
            for (const ActSource& source : kActSources) {
                if (name != source.name)
                    continue;
                reading.insert(name);
                DkAct act;
                // Includes are resolved through get rather than dkFindAct, which would re-enter
                // dkActs while its static is still being initialised.
                const bool ok = dkParseAct(name, source.text, &act, get);
                reading.erase(name);
                if (!ok) {
                    failed.insert(name);
                    return nullptr;
                }
                // Map nodes do not move when others are inserted, so pointers already handed out
                // stay valid during the recursion.
                return &read.emplace(name, std::move(act)).first->second;
            }
            return nullptr;
        };
        // The result follows the source table's order, not the order in which includes caused acts
        // to be read. The acts are copied because the map ends with this lambda.
        std::vector<DkAct> all;
        for (const ActSource& source : kActSources)
            if (const DkAct* act = get(source.name))
                all.push_back(*act);
        return all;
    }();
    return acts;
}

// The pointer refers to the static list, so callers may keep it without owning it.
const DkAct* dkFindAct(const std::string& name) {
    for (const DkAct& act : dkActs())
        if (act.name == name)
            return &act;
    return nullptr;
}

// Replaces the objects in out instead of adding to them; for an unknown act it prints a message
// and leaves out as it was.
bool dkActObjects(const std::string& name, DkMapObjects* out) {
    const DkAct* act = dkFindAct(name);
    if (act == nullptr) {
        std::fprintf(stderr, "datakit: there is no act %s\n", name.c_str());
        return false;
    }
    *out = act->objects;
    return true;
}

// If several acts name the same path, the first in the list wins.
const DkAct* dkActOfMap(const std::string& path) {
    for (const DkAct& act : dkActs())
        if (std::find(act.maps.begin(), act.maps.end(), path) != act.maps.end())
            return &act;
    return nullptr;
}

// An absent grid falls back step by step: "front" and "collision 1" to "collision 0", and "back"
// to "collision 1" and from there to "collision 0". Layers have no substitute and give an empty
// text.
std::string dkActGrid(const DkAct& act, const std::string& grid) {
    if (const auto found = act.grids.find(grid); found != act.grids.end())
        return found->second;
    if (grid == "collision 1" || grid == "front")
        return dkActGrid(act, "collision 0");
    if (grid == "back")
        return dkActGrid(act, "collision 1");
    return {};
}

std::string dkActGrid(const std::string& name, const std::string& grid) {
    const DkAct* act = dkFindAct(name);
    return act != nullptr ? dkActGrid(*act, grid) : std::string{};
}

DkBytes dkWriteActArchive(const DkAct& act) {
    const std::vector<DkCollTile> tiles = dkCollSampleTiles();
    const std::vector<DkBlockModel> models = dkSampleBlockModels();
    std::vector<DkDrawnMap> layers;
    for (int j = 0; j < kLayers; ++j) {
        const std::string layer = dkActGrid(act, "layer " + std::to_string(j));
        // An empty text marks the end of the layers, so an act with only layers 0 and 1 passes
        // two.
        if (layer.empty())
            break;
        layers.push_back(dkParseDrawnMap(layer, models));
    }
    return dkWriteActMapArchive(dkParseBlockMap(dkActGrid(act, "collision 0"), tiles),
                                dkParseBlockMap(dkActGrid(act, "collision 1"), tiles),
                                dkParseDrawnMap(dkActGrid(act, "front"), models),
                                dkParseDrawnMap(dkActGrid(act, "back"), models), layers,
                                act.objects);
}

// No value means that no act claims the path, which is not an error. The archive is built anew on
// each call.
std::optional<DkBytes> dkActFile(const std::string& path) {
    if (const DkAct* act = dkActOfMap(path))
        return dkWriteActArchive(*act);
    return std::nullopt;
}
