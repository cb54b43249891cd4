// CPK archive analyzer: mounts an archive step by step through a chunk reader
// (header, then TOC, ITOC and GTOC tables, with an optional checksum pass) and
// answers look-ups by path, by TOC row, by id and by group.
#pragma once

#include <atomic>
#include <cstdint>

#include "library/cri_formats/cri_utf.h"

// Reads byte ranges of the file that holds the archive. Status values are the
// kit loader's: 0 stopped, 1 loading, 2 complete, 3 error.
struct CriCpkReader {
    void* obj;
    int32_t (*load)(void* obj, int64_t offset, uint32_t size, void* buffer);  // 1 started
    int32_t (*getStatus)(void* obj);
    int64_t (*loadedSize)(void* obj);  // bytes of the last completed load
    void (*destroy)(void* obj);
};

// Where the archive lies and how to make its chunk reader.
struct CriCpkLocation {
    int32_t (*createReader)(void* user, CriCpkReader* reader);  // 1 made
    void* user;
    int64_t baseOffset;  // archive start inside its file (0 for a plain file)
    int64_t length;
};

enum CriCpkState : int32_t {
    CRI_CPK_STATE_IDLE = 0,
    CRI_CPK_STATE_HEADER = 3,
    CRI_CPK_STATE_MOUNTED = 18,
    CRI_CPK_STATE_FAILED = -1,
};

// Checksum pass result.
enum CriCpkCrcResult : int32_t {
    CRI_CPK_CRC_NONE = 0,
    CRI_CPK_CRC_UNVERIFIED = 1,
    CRI_CPK_CRC_MISMATCH = 2
};

struct CriCpkHeader {
    uint64_t contentOffset, tocOffset, tocSize, etocOffset, etocSize;
    uint64_t itocOffset, itocSize, gtocOffset, gtocSize;
    uint16_t version, revision, align, sorted, eid;
    uint32_t cpkMode, tocCrc, itocCrc, gtocCrc, codec, dpkItoc, files;
    char comment[128];
    char tvers[128];
};

struct CriCpkFileInfo {
    const char* dirName;
    const char* fileName;
    uint32_t fileSize;
    uint32_t extractSize;
    int64_t offset;  // position in the file that holds the archive
    uint32_t id;
    const char* userString;
    uint32_t crc;
};

// A file found by the group walk and its place in the group loader's buffer.
struct CriCpkGroupFile {
    CriCpkFileInfo file;
    uint64_t groupOffset;
};

// Blocks taken from the bind's work area, freed in reverse order.
struct CriCpkWorkArea {
    uint8_t* base;
    uint32_t size;
    uint32_t top;
    uint32_t last;       // header offset + 1 of the newest block, 0 for none
    uint32_t shortfall;  // bytes missing at the last failed request
    int32_t failed;      // an allocation failed since the last check
};

struct CriCpkAnalyzer {
    int32_t state;
    int32_t headerOnly;
    CriCpkReader reader;
    int32_t hasReader;
    CriCpkWorkArea work;
    CriUtfAllocator userHeap;    // registered heap; allocate null when none
    CriUtfAllocator tableAlloc;  // what the tables are opened with
    CriCpkHeader header;
    int64_t baseOffset;
    int64_t length;
    uint8_t* chunk;  // buffer of the chunk being read
    uint32_t chunkSize;
    UtfRtv* toc;
    uint8_t* tocBuffer;
    uint32_t tocRows;
    UtfRtv* itoc;  // EID form
    UtfRtv* dataL;
    UtfRtv* dataH;
    uint8_t* itocBuffer;
    uint32_t itocRows, dataLRows, dataHRows;
    UtfRtv* gdata;
    UtfRtv* fdata;
    UtfRtv* attrData;
    uint8_t* gtocBuffer;
    uint32_t gdataRows, fdataRows, attrRows;
    uint32_t groupCursor;  // traversal cursor of the group reader
    CriCpkReader crcReader;
    int32_t hasCrcReader;
    int32_t crcResult;
    std::atomic<int32_t> busy;
};

// Record set-up over a work area; Finalize unmounts and destroys the readers.
void criCpkAnalyzer_Initialize(CriCpkAnalyzer* an, void* work, uint32_t workSize);
void criCpkAnalyzer_SetUserHeap(CriCpkAnalyzer* an, const CriUtfAllocator* heap);
void criCpkAnalyzer_AttachCrcReader(CriCpkAnalyzer* an, const CriCpkReader* reader);
void criCpkAnalyzer_Finalize(CriCpkAnalyzer* an);

int32_t criCpkAnalyzer_Mount(CriCpkAnalyzer* an, const CriCpkLocation* location);
int32_t criCpkAnalyzer_Step(CriCpkAnalyzer* an);
void criCpkAnalyzer_Unmount(CriCpkAnalyzer* an);
int32_t criCpkAnalyzer_HasToc(const CriCpkAnalyzer* an);
int32_t criCpkAnalyzer_HasItoc(const CriCpkAnalyzer* an);

// Look-ups: 1 found, 0 not (the record is then cleared).
int32_t criCpkAnalyzer_GetFileByPath(const CriCpkAnalyzer* an, const char* path,
                                     CriCpkFileInfo* info);
int32_t criCpkAnalyzer_GetFileByIndex(const CriCpkAnalyzer* an, uint32_t row, CriCpkFileInfo* info);
int32_t criCpkAnalyzer_GetFileById(const CriCpkAnalyzer* an, uint32_t id, CriCpkFileInfo* info);

// Files of a group whose attribute matches (null: any) and that match the path
// (matchPath non-null) or the id; fills up to maxOut records, returns the count.
int32_t criCpkAnalyzer_GetGroupFiles(CriCpkAnalyzer* an, const char* groupPath,
                                     const char* attribute, const char* matchPath, uint32_t matchId,
                                     CriCpkGroupFile* out, int32_t maxOut);

// Header chunk from the first bytes of an archive (for the work-size query);
// 1 when it is a CPK header. allocator opens the table.
int32_t criCpkAnalyzer_ReadHeader(const CriUtfAllocator* allocator, uint8_t* bytes, uint32_t size,
                                  CriCpkHeader* header);
// Work area a bind of an archive with this header needs.
uint32_t criCpkAnalyzer_CalcWorkSize(const CriCpkHeader* header);

// The archive's scramble (its own inverse) and table checksum (table 0 TOC, 1 ITOC, 2 GTOC).
void criCpkAnalyzer_Unscramble(uint8_t* bytes, uint32_t size);
uint32_t criCpkAnalyzer_Checksum(int table, const uint8_t* bytes, uint32_t size);
