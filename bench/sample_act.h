// The sample act's collision record for the benchmarks, current while it
// lives.
#pragma once

#include <vector>

#include "game/include/gm_map_coll_info.h"
#include "game/stage/gm_map_coll.h"
#include "tools/datakit/dk_coll.h"

// Generates the sample tiles, writes their tables and two block layers as bytes, and sets up a
// collision record from them. The byte buffers are members because the setup receives pointers
// into them. Construction makes the record the global current one and destruction calls the forget
// routine, so one instance at a time should live.
struct SampleAct {
    SampleAct() {
        const std::vector<DkCollTile> tiles = dkCollSampleTiles();
        const DkCollTables t = dkWriteCollTables(tiles);
        attr = t.attributes;
        heights = t.heights;
        angles = t.angles;
        layer0 = dkWriteBlockMap(dkParseBlockMap(dkSampleActGrid(0), tiles));
        layer1 = dkWriteBlockMap(dkParseBlockMap(dkSampleActGrid(1), tiles));
        gmMapSetupCollision(&info, GM_MAP_COLL_SOURCE{{attr.data(), attr.size()},
                                                      {heights.data(), heights.size()},
                                                      {angles.data(), angles.size()},
                                                      {{layer0.data(), layer0.size()},
                                                       {layer1.data(), layer1.size()}}});
        gmMapCollInfo = &info;
    }
    ~SampleAct() { gmMapForgetCollInfo(); }
    // A copy's record would be a different object from the one the global points to.
    SampleAct(const SampleAct&) = delete;
    SampleAct& operator=(const SampleAct&) = delete;
    DkBytes attr, heights, angles, layer0, layer1;
    GM_MAP_COLL_INFO info{};
};
