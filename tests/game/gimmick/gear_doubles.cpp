// Doubles for the gear family's tests: the stage build's queue with a shared
// texture list (recorded), the archive member count, and the player's held
// directions (set by the test).
#include <string>

#include "game/stage/gm_stage_build.h"
#include "library/morwell/source/library/ky_arc.h"
#include "tests/game/gimmick/gear_doubles.h"
#include "tests/game/gimmick/gimmick_harness.h"

GearHeld gearHeld;

int32_t gmStageArchiveCount(const void* archive) {
    if (!kyArcIsRelocated(archive))
        return 0;
    return static_cast<int32_t>(static_cast<const KY_ARC_HEADER*>(archive)->count);
}

GM_OBJ_MODEL* gmStageQueueModelBuild(void*, void*, uint32_t, uint32_t, void* sharedTexList) {
    gmkCalls.calls.push_back(std::string("queue set with ") +
                             (sharedTexList != nullptr ? "shared textures" : "own textures"));
    return nullptr;
}

int gmPlyIsRightHeld(GM_OBJ_WORK*) { return gearHeld.right; }
int gmPlyIsLeftHeld(GM_OBJ_WORK*) { return gearHeld.left; }
