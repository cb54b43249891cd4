// A stage file as the stage loader stores and registers it: datakit's file
// in a block of exactly its size, relocated within that size, and entered in
// a resource slot as an archive with one reference.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/include/gm_res_slot.h"
#include "game/system/object/gm_obj_res.h"
#include "library/morwell/source/library/ky_arc.h"
#include "tests/morwell/exact_block.h"
#include "tools/datakit/dk_stage.h"

// The block is kept in `blocks`, which must outlive the slot's use.
inline void storeStageFile(std::vector<std::unique_ptr<ExactBlock>>& blocks, int32_t slotNo,
                           const std::string& path) {
    blocks.push_back(std::make_unique<ExactBlock>(dkStageFile(path)));
    ExactBlock& block = *blocks.back();
    ASSERT_EQ(kyArcRelocateInBlock(block.data(), block.size()), 1) << path;
    GM_RES_SLOT* slot = objResSlotAt(slotNo);
    slot->data = block.data();
    slot->size = static_cast<uint32_t>(block.size());
    slot->refs = GM_RES_ARCHIVE_OWNED | 1;
}
