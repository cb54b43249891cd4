// The sample act's map archive as the stage loader stores it: relocated, its
// object grids (members 6-8) in gmStageFiles for the spawner to copy.
#pragma once

#include <gtest/gtest.h>

#include "game/stage/gm_stage_load.h"
#include "library/morwell/source/library/ky_arc.h"
#include "tests/morwell/exact_block.h"
#include "tools/datakit/dk_coll.h"
#include "tools/datakit/dk_map.h"

// The archive must outlive the spawner's use of the members.
inline void storeSampleActGrids(ExactBlock& archive) {
    ASSERT_EQ(kyArcRelocateInBlock(archive.data(), archive.size()), 1);
    for (int member = 6; member <= 8; ++member) {
        KY_ARC_ENTRY* entry = nullptr;
        void* data = kyArcGetByIndex(archive.data(), member, &entry);
        ASSERT_NE(data, nullptr);
        gmStageFiles.mapMember[member] = GM_STAGE_FILE{data, entry->size, nullptr};
    }
}
