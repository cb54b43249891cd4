#include "game/system/core/gs_loadlist.h"

#include <cstdio>
#include <cstring>

#include "game/system/core/gs_task.h"
#include "library/morwell/source/library/ky_file.h"

namespace {

DM_LOAD_LIST* listOf(GS_TASK_HEADER* header) {
    return static_cast<DM_LOAD_LIST*>(gsTaskGetWork(header));
}

// Copies the pair's path and requests the file; true when a request record
// was free. A path that does not fit is refused once and never requested:
// the list then waits, as for a file that never arrives.
bool requestEntry(DM_LOAD_ENTRY* entry) {
    if (entry->refused)
        return false;
    const char* path = entry->pair->path != nullptr ? entry->pair->path : "";
    if (std::strlen(path) >= sizeof entry->path) {
        std::fprintf(stderr, "DM_LC_LOAD: path longer than %zu characters: %.64s...\n",
                     sizeof entry->path - 1, path);
        entry->refused = 1;
        return false;
    }
    std::strcpy(entry->path, path);
    KY_FILE_REQUEST* request = kyFileRequest(entry->path, nullptr, 0);
    if (request == nullptr || request == KY_FILE_NO_REQUEST)
        return false;
    entry->request = request;
    entry->state = DM_LOAD_LOADING;
    return true;
}

// Clears the caller's handle when it still names this task, and lets go of
// the requests of a list killed before it finished.
void dmLoadListRelease(GS_TASK_HEADER* header) {
    DM_LOAD_LIST* list = listOf(header);
    for (int i = 0; i < list->count && i < DM_LOAD_LIST_MAX; ++i) {
        DM_LOAD_ENTRY& entry = list->entries[i];
        if (entry.request != nullptr) {
            kyFileRelease(entry.request);
            entry.request = nullptr;
        }
    }
    if (list->handle != nullptr && *list->handle == header)
        *list->handle = nullptr;
}

}  // namespace

GS_TASK_HEADER* dmLoadListCreate(GS_TASK_HEADER** handle) {
    GS_TASK_HEADER* header = gsTaskCreate("DM_LC_LOAD", 0, nullptr, dmLoadListRelease, 0,
                                          GS_PAUSE_ALWAYS, 0x1000, sizeof(DM_LOAD_LIST));
    if (handle != nullptr)
        *handle = header;
    if (header != nullptr)
        listOf(header)->handle = handle;
    return header;
}

void dmLoadListAdd(GS_TASK_HEADER* header, const DM_LOAD_PAIR* pairs, int count) {
    DM_LOAD_LIST* list = listOf(header);
    for (int i = 0; i < count; ++i) {
        if (list->count > DM_LOAD_LIST_MAX - 1)
            break;
        DM_LOAD_ENTRY* entry = &list->entries[list->count];
        entry->index = list->count;
        entry->pair = &pairs[i];
        if (entry->state == DM_LOAD_IDLE)
            requestEntry(entry);
        ++list->count;
    }
}

void dmLoadListStart(GS_TASK_HEADER* header) { gsTaskSetMain(dmLoadListMain, header); }

void dmLoadListMain(GS_TASK_HEADER* header) {
    DM_LOAD_LIST* list = listOf(header);
    for (int i = 0; i < list->count; ++i) {
        DM_LOAD_ENTRY* entry = &list->entries[i];
        if (entry->state == DM_LOAD_IDLE) {
            requestEntry(entry);
            return;
        }
        if (entry->state == DM_LOAD_LOADING) {
            if (entry->request->state != KY_FILE_STATE_COMPLETE)
                return;
            if (entry->pair->onLoad != nullptr)
                entry->pair->onLoad(entry);
            kyFileRelease(entry->request);
            entry->request = nullptr;
            entry->state = DM_LOAD_DONE;
        }
    }
    gsTaskKill(header);
}
