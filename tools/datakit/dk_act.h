// datakit: acts as text files. Each act of the sample is one file under
// tools/datakit/acts/ (built into datakit): the map archives it is written
// as, its terrain as character grids (one character a block) and its object
// list; datakit turns it into the act's map archive (drawn maps, collision
// layers, object grids, drawn layers). docs/act_files.md
// describes the format.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/datakit/datakit.h"
#include "tools/datakit/dk_objgrid.h"

struct DkAct {
    std::string name;               // the file's stem
    std::vector<std::string> maps;  // the map archive paths it is written as
    // By grid name ("collision 0", "collision 1", "front", "back", "layer 0"
    // to "layer 4"): the rows as block names (the dk_coll grid syntax).
    std::map<std::string, std::string> grids;
    DkMapObjects objects;
};

// Reads an act file's text. `other` gives the act an include line names
// (null when there is none). False, with a message naming the act and the
// line, on a line it cannot read, a character without a block, a block name
// the grid cannot hold, rows of different lengths or a grid it lacks.
bool dkParseAct(const std::string& name, const std::string& text, DkAct* out,
                const std::function<const DkAct*(const std::string&)>& other = {});

// The act files built into datakit, by name, each read once; an act that
// cannot be read is left out (its message says why).
const std::vector<DkAct>& dkActs();
const DkAct* dkFindAct(const std::string& name);
// The objects of the act of that name into `out`; false (with a message)
// when there is none.
bool dkActObjects(const std::string& name, DkMapObjects* out);
// The act written as this map archive path, or null.
const DkAct* dkActOfMap(const std::string& path);

// A grid of the act with the defaults applied (collision 1 is collision 0,
// the front map collision 0 and the back map collision 1 unless given);
// empty when the act or the grid does not exist.
std::string dkActGrid(const DkAct& act, const std::string& grid);
std::string dkActGrid(const std::string& name, const std::string& grid);

// The act's map archive; empty (with a message) when its grids do not make
// one (dkWriteActMapArchive's refusals).
DkBytes dkWriteActArchive(const DkAct& act);
// The map archive of the act written as `path`, or none.
std::optional<DkBytes> dkActFile(const std::string& path);
