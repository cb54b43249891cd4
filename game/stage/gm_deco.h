// Decoration holder: the stage's scene copies, the task "GM DECO POST" and
// the decorations' light; and the decoration archive record with its model
// sets.
#pragma once

#include <cstdint>

struct GM_OBJ_MODEL;

// Clears the holder, makes it current and creates "GM DECO POST".
void gmDecoInitHolder();
// Kills "GM DECO POST" and forgets the holder.
void gmDecoPostRelease();
void gmDecoSetupLight();

// The decoration archive record: the zone's decoration archive as the stage
// loader stored it, and the two model sets built from it.
struct GM_DECO_ARC {
    void* archive;  // relocated, members prepared
    uint32_t archiveSize;
    GM_OBJ_MODEL* setA;
    GM_OBJ_MODEL* setB;
};
// The current record, null until gmDecoInitArchive.
extern GM_DECO_ARC* gmDecoArc;

// Clears the record and makes it current.
void gmDecoInitArchive();
// The decorations' model sets through the stage build's model-set queue, and
// their release.
void gmDecoBuildModels();
void gmDecoReleaseModels();
// Frees the archive of the current record and forgets the record.
void gmDecoFreeFiles();
