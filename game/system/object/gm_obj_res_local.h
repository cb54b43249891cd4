// Helpers shared by the resource records' sources.
#pragma once

#include <cstddef>
#include <cstdint>

struct GM_OBJ_WORK;

struct GM_RES_SLOT;

// "resource slot N" for a slot of the table, naming its data in report lines.
const char* objResSlotName(const GM_RES_SLOT* slot);
// The size of a block the object resources may prepare: that of a slot
// holding it, else of its entry in the (relocated) archive; 0 when unknown.
uint32_t objResBlockSize(const void* data, void* archive);
// 1 when bytes 1-3 of the data are the three-letter tag; data of a known
// size too small to hold one is not read.
int objResIsTagged(const void* data, const char* tag, uint32_t size = 0);
// Frees a heap block once no recorded draw command can read it.
void objResFreeLater(void* block);
// Gives up data: through its slot when it has one, else freed unless it
// belongs to an archive.
void objResGiveUp(GM_RES_SLOT* slot, void* data, bool archiveOwned);
// Copies a file name into the one static name buffer; null (with one line)
// when it does not fit.
const char* objResCopyName(const char* name);
// The record an attach fills: the one given, else the object's own record
// again (`current`, when the object owns it) or a new one, zeroed and owned
// (`ownFlag`). Null (with one line) when there is no heap room.
void* objResAttachRecord(GM_OBJ_WORK* obj, void* record, void* current, uint32_t ownFlag,
                         size_t size, const char* caller);
