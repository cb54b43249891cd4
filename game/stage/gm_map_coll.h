// Terrain collision: the stage's collision record and the per-frame lists of
// object collision blocks that the terrain probes test.
#pragma once

struct GM_MAP_COLL_INFO;
struct GM_OBJ_COLL_BLOCK;

// The collision record the probes read; set by the map task, cleared by the
// object manager's release.
extern GM_MAP_COLL_INFO* gmMapCollInfo;

// The collision record is gone (the object manager has ended).
void gmMapForgetCollInfo();

// Registers an object's collision block for this frame (at most 144).
void gmMapRegisterObjectCollision(GM_OBJ_COLL_BLOCK* block);
// This frame's registrations become the list the probes test from now on;
// the registration list starts empty.
void gmMapCommitCollisionList();
