// Map blocks and map drawing: the map task "GM_MAP_MAIN", the terrain
// collision record's set-up and the stage's directional light.
#pragma once

#include <cstdint>

// Makes the collision record current and creates "GM_MAP_MAIN".
void gmMapMainCreate();
void gmMapKill();
// Points the terrain collision record at the loaded map's block data and sets
// the stage limits and the map size.
void gmMapSetupBlockData();
void gmMapSetupLight();

// The block models of the stage build: the record array is allocated and the
// build state reset, then one build step a frame until it returns 1; the
// release starts from record 1 and steps the same way.
void gmMapAllocBlockModels();
int gmMapStepBlockModelBuild();
void gmMapBeginBlockModelRelease();
int gmMapStepBlockModelRelease();

// The work of "GM_MAP_MAIN".
struct GM_MAP_MAIN_WORK {
    uint32_t flags;  // GM_MAP_MAIN_*
};
enum : uint32_t {
    GM_MAP_MAIN_FROZEN = 0x8000000,  // set by the time-attack menu behind it
};
// The map task's work, null while it does not exist.
GM_MAP_MAIN_WORK* gmMapMainGetWork();
