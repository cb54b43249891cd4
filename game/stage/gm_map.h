// Map blocks and map drawing: the map task "GM_MAP_MAIN", the terrain
// collision record's set-up and the stage's directional light.
#pragma once

// Makes the collision record current and creates "GM_MAP_MAIN".
void gmMapMainCreate();
void gmMapKill();
// Points the terrain collision record at the loaded map's block data and sets
// the stage limits and the map size.
void gmMapSetupBlockData();
void gmMapSetupLight();
