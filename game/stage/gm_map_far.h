// Far backgrounds: the far holder with its three tasks and the far objects,
// and the far data the stage loader fills.
#pragma once

#include <cstdint>

// Clears the holder, makes it current and creates the three far tasks.
void gmMapFarCreate();
// Kills the three tasks and forgets the holder.
void gmMapFarRelease();
// Forgets the 16 far objects (the objects themselves end with the others).
void gmMapFarClearObjects();

// The far-background holder, null while none exists.
struct GM_MAP_FAR_WORK {
    float viewOffset[3];  // added to the far background's camera position
};
extern GM_MAP_FAR_WORK* gmMapFarWork;

// The far-background data: the act's far archive as the stage loader stored
// it, with a buffer and words code outside the far backgrounds attaches.
struct GM_MAP_FAR_DATA {
    void* archive;  // relocated
    uint32_t archiveSize;
    void* attached;  // heap block freed with the data
    uint32_t attachedWords[4];
};
extern GM_MAP_FAR_DATA gmMapFarData;

// Resets the far data; the stage loader calls it when it stores a far archive.
void gmMapFarDataReset();
// Frees the attached buffer and the archive, clears the attached words and
// forgets the far data.
void gmMapFarFreeData();
// The zone kind's far model sets, queued through the stage build's model-set
// queue, and their release.
void gmMapFarBuildModels();
void gmMapFarReleaseModels();
