// Helpers shared by the resource records' sources.
#pragma once

#include <cstdint>

struct GM_RES_SLOT;

// 1 when bytes 1-3 of the data are "KYB"; relocates an archive not yet
// relocated. 0 for null and for anything else.
int objResCheckArchive(void* archive);
// 1 when bytes 1-3 of the data are the three-letter tag.
int objResIsTagged(const void* data, const char* tag);
// Frees a heap block once no recorded draw command can read it.
void objResFreeLater(void* block);
// Gives up data: through its slot when it has one, else freed unless it
// belongs to an archive.
void objResGiveUp(GM_RES_SLOT* slot, void* data, bool archiveOwned);
// Copies a file name into the one static name buffer; null (with one line)
// when it does not fit.
const char* objResCopyName(const char* name);
