// Far backgrounds: the far holder with its three tasks and the far objects.
#pragma once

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
