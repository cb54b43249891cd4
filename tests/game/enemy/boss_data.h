// The boss's data as the boss fixtures hold it: the boss archive stored as
// the stage loader keeps it, the boss's build through the model-set queue
// and its file sets, and the release steps at the end. Each
// fixture passes the frame it runs between the steps.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "game/stage/gm_eff.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_load.h"
#include "tests/morwell/exact_block.h"
#include "tools/datakit/datakit.h"

class BossData {
public:
    // The boss archive as the stage loader keeps it (relocated in a block of
    // exactly its size).
    void load(const DkBytes& bytes) {
        archive_ = std::make_unique<ExactBlock>(bytes);
        gmStageFiles.bossArchive = archive_->data();
        gmStageFiles.bossArchiveSize = static_cast<uint32_t>(archive_->size());
    }
    // The boss's data built through the model-set queue, then its file sets.
    template <class Frame>
    static void build(void (*build)(), Frame frame) {
        build();
        for (int i = 0; i < 50 && !gmStageStepModelBuilds(); ++i)
            frame();
        ASSERT_EQ(1, gmStageStepModelBuilds());
        stepFileSetBuilds(frame);
    }
    template <class Frame>
    static void stepFileSetBuilds(Frame frame) {
        for (int i = 0; i < 50 && !gmEffStepBossFileSetBuild(); ++i)
            frame();
    }
    // The release steps after the flush, once the objects have gone.
    template <class Frame>
    static void release(Frame frame) {
        for (int i = 0; i < 50 && !gmStageStepModelReleases(); ++i)
            frame();
        for (int i = 0; i < 50 && !gmEffStepBossFileSetRelease(); ++i)
            frame();
        // The last release requests run in the next drawn frames.
        for (int i = 0; i < 3; ++i)
            frame();
    }
    // The archive let go of, once the stage files no longer point at it.
    void reset() {
        gmStageFiles.bossArchive = nullptr;
        gmStageFiles.bossArchiveSize = 0;
        archive_.reset();
    }

private:
    std::unique_ptr<ExactBlock> archive_;
};
