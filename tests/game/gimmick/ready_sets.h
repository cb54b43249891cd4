// Model sets of ready draw records without device data, for the programs
// that run gimmick families and enemy kinds without building their
// archives: an object takes its record from such a set as from a built one,
// and nothing is drawn.
#pragma once

#include <deque>
#include <vector>

#include "game/gimmick/gm_gmk_frame.h"
#include "game/include/gm_obj_model.h"
#include "game/stage/gm_stage_build.h"

class ReadyModelSets {
public:
    // `count` ready records; record i carries layer key i + 1, so that a test
    // can tell which record an object copied.
    void fill(GM_MODEL_SET* set, int count) {
        std::vector<GM_OBJ_MODEL>& records = records_.emplace_back(count);
        uint32_t key = 1;
        for (GM_OBJ_MODEL& m : records) {
            m = GM_OBJ_MODEL{};
            m.flags = GM_MODEL_READY;
            m.request = -1;
            m.layerKey = key++;
        }
        *set = GM_MODEL_SET{records.data(), count};
        filled_.push_back(set);
    }
    void fill(GM_GMK_FAMILY* family, int count) {
        fill(&family->set, count);
        family->named = false;
    }
    // Every filled set emptied and its records let go.
    void clear() {
        for (GM_MODEL_SET* set : filled_)
            *set = GM_MODEL_SET{};
        filled_.clear();
        records_.clear();
    }

private:
    std::deque<std::vector<GM_OBJ_MODEL>> records_;
    std::vector<GM_MODEL_SET*> filled_;
};
