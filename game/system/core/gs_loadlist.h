// Load lists: the front-end screens load their files through a game task
// "DM_LC_LOAD" that reads up to ten files one after another and hands each
// loaded file to the screen's on-load routine, in list order. The screen
// keeps a handle to the task, which the task clears when it ends.
#pragma once

#include <cstdint>

struct GS_TASK_HEADER;
struct KY_FILE_REQUEST;
struct DM_LOAD_ENTRY;

constexpr int DM_LOAD_LIST_MAX = 10;
constexpr int DM_LOAD_PATH_SIZE = 256;

// Gets the entry while its request still holds the loaded buffer. A routine
// that keeps the data takes the buffer out (sets request->buffer to null);
// otherwise the release frees it.
using DM_LOAD_PROC = void (*)(DM_LOAD_ENTRY* entry);

// Supplied and kept by the caller.
struct DM_LOAD_PAIR {
    const char* path;
    DM_LOAD_PROC onLoad;  // or null
};

enum : int32_t {
    DM_LOAD_IDLE = 0,
    DM_LOAD_LOADING = 1,
    DM_LOAD_DONE = 2,
};

struct DM_LOAD_ENTRY {
    int32_t state;  // DM_LOAD_*
    int32_t index;  // position in the list
    const DM_LOAD_PAIR* pair;
    char path[DM_LOAD_PATH_SIZE];  // copied from the pair when the request is made
    KY_FILE_REQUEST* request;      // while loading
    int32_t refused;               // the pair's path does not fit: never requested
};

// The task's work block.
struct DM_LOAD_LIST {
    GS_TASK_HEADER** handle;  // the caller's word that holds the task header
    int32_t count;
    DM_LOAD_ENTRY entries[DM_LOAD_LIST_MAX];
};

// Creates the idle task, stores its header in *handle and returns it (null
// when no task could be created; *handle is then null too).
GS_TASK_HEADER* dmLoadListCreate(GS_TASK_HEADER** handle);
// Appends entries (beyond ten the pairs are dropped) and requests their files at once.
void dmLoadListAdd(GS_TASK_HEADER* header, const DM_LOAD_PAIR* pairs, int count);
// From the next frame on the task walks its entries; once every file is in
// it ends and clears the handle.
void dmLoadListStart(GS_TASK_HEADER* header);
void dmLoadListMain(GS_TASK_HEADER* header);
