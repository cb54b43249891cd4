// Water surface: the water level, the task "GM WATER SURFACE" of the water
// zone, and the holder of the water-surface model archive.
#pragma once

#include <cstdint>

// At the play's start: no water; in the water zone the task is created.
void gmWaterSurfaceInit();
void gmWaterSurfaceKill();
// The water surface stops moving (the time-attack menu).
void gmWaterSurfaceStop();

// The water-surface model archive as the stage loader stored it, and whether
// its models were built.
struct GM_WATER_MODEL_HOLDER {
    void* archive;  // relocated, members prepared
    uint32_t archiveSize;
    int32_t built;
};
// The current holder, null until gmWaterModelHolderInit.
extern GM_WATER_MODEL_HOLDER* gmWaterModelHolder;

// Clears the holder and makes it current.
void gmWaterModelHolderInit();
// The stage build's water model build (water zone only): start, then one step
// a frame until it returns 1. The release step likewise; both return 1 at
// once outside the water zone.
void gmWaterBuildStart();
int gmWaterBuildStep();
int gmWaterReleaseStep();
// Frees the holder's archive and forgets the holder.
void gmWaterFreeModelArchive();
