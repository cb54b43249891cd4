/*
 * Loads a screen's archive file, hands out its animation and textures, and gives both back once
 * the draw side is finished with them. A record is asked for, polled until its file is complete,
 * then taken, which moves the file buffer into the record and starts texture creation. Release and
 * free are polled too: recorded draw lists may still name the textures, so their release waits on
 * a draw serial, and the buffer is freed last. The rest creates and frees 2D animation parts,
 * flushes the 2D draw list and picks file paths by language.
 */
#include "game/demo/dm_screen.h"

#include <cstdio>
#include <cstring>

#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_loadlist.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_kya.h"
#include "library/morwell/source/library/ky_pad.h"

namespace {

void clearRecord(DM_SCREEN_ARC* arc, const char* path) {
    std::memset(arc, 0, sizeof *arc);
    arc->archive.name = path;
    // Has to follow the memset, which would leave 0 here.
    arc->tex.list.request = -1;
}

// A request record may be busy: asked for again until one is free.
void requestFile(DM_SCREEN_ARC* arc) {
    // A refused request is stored as null, which dmScreenArcIsLoaded reads as a cue to ask again
    // on its next poll.
    KY_FILE_REQUEST* request = kyFileRequest(arc->archive.name, nullptr, 0);
    arc->request = request != KY_FILE_NO_REQUEST ? request : nullptr;
}

// The data is the screen's from here on: member 0 the animation, member 1
// the textures, whose creation starts at once.
void prepare(DM_SCREEN_ARC* arc, void* data, uint32_t size) {
    arc->archive.data = data;
    arc->archive.size = size;
    arc->state = DM_SCREEN_ARC_TAKEN;
    arc->anim = gmActMember(&arc->archive, 0, GM_ACT_ANIMATION);
    gmActTexLoad(&arc->tex, &arc->archive, 1);
}

}  // namespace

void dmScreenArcRequest(DM_SCREEN_ARC* arc, const char* path) {
    clearRecord(arc, path);
    arc->state = DM_SCREEN_ARC_LOADING;
    requestFile(arc);
}

int dmScreenArcIsLoaded(DM_SCREEN_ARC* arc) {
    if (arc->state == DM_SCREEN_ARC_TAKEN)
        return 1;
    if (arc->state != DM_SCREEN_ARC_LOADING)
        return 0;
    if (arc->request == nullptr)
        requestFile(arc);
    return arc->request != nullptr && arc->request->state == KY_FILE_STATE_COMPLETE ? 1 : 0;
}

int dmScreenArcTake(DM_SCREEN_ARC* arc) {
    if (arc->state == DM_SCREEN_ARC_TAKEN)
        return 1;
    if (!dmScreenArcTakeData(arc))
        return 0;
    // Data and size are already in the record; this call adds the animation and texture set-up
    // that dmScreenArcTakeData leaves out.
    prepare(arc, arc->archive.data, arc->archive.size);
    return 1;
}

int dmScreenArcTakeData(DM_SCREEN_ARC* arc) {
    if (arc->state == DM_SCREEN_ARC_TAKEN)
        return 1;
    if (!dmScreenArcIsLoaded(arc))
        return 0;
    KY_FILE_REQUEST* request = arc->request;
    arc->archive.data = request->buffer;
    arc->archive.size = request->fileSize;
    // Cleared before the request goes back, so that the record alone holds the buffer until
    // dmScreenArcFree.
    request->buffer = nullptr;
    kyFileRelease(request);
    arc->request = nullptr;
    arc->state = DM_SCREEN_ARC_TAKEN;
    return 1;
}

// Nothing is polled here: the entry's request must be non-null and its load finished. The request
// stays with the entry, without its buffer.
void dmScreenArcTakeEntry(DM_SCREEN_ARC* arc, const char* path, DM_LOAD_ENTRY* entry) {
    clearRecord(arc, path);
    KY_FILE_REQUEST* request = entry->request;
    void* data = request->buffer;
    request->buffer = nullptr;
    prepare(arc, data, request->fileSize);
}

int dmScreenArcTexIsReady(DM_SCREEN_ARC* arc) { return gmActTexIsReady(&arc->tex); }

ZUS_TEXLIST* dmScreenArcTexList(DM_SCREEN_ARC* arc) { return gmActTexList(&arc->tex); }

void dmScreenLetGoNote(DM_SCREEN_LET_GO* letGo) {
    // The first note stands: if serial 10 is noted and this is called again at 12, the wait is
    // still for 10.
    if (letGo->pending)
        return;
    letGo->pending = 1;
    letGo->serial = kyDrawGetRecordSerial();
}

// Answers 1 once per note, since it clears pending; releaseWhenDue therefore releases the textures
// a single time. Without a list lock, or with serial 0, there is nothing to wait for.
int dmScreenLetGoIsDue(DM_SCREEN_LET_GO* letGo) {
    if (!letGo->pending)
        return 0;
    if (kyDrawGetListLock() != nullptr && letGo->serial != 0 && !kyDrawIsPastSerial(letGo->serial))
        return 0;
    letGo->pending = 0;
    return 1;
}

namespace {

void releaseWhenDue(DM_SCREEN_ARC* arc) {
    if (dmScreenLetGoIsDue(&arc->letGo))
        gmActTexRelease(&arc->tex);
}

}  // namespace

void dmScreenArcRelease(DM_SCREEN_ARC* arc) {
    if (arc->request != nullptr) {
        kyFileRelease(arc->request);
        arc->request = nullptr;
    }
    // Only textures asked for can be named by a recorded list.
    if (!arc->releaseAsked && arc->tex.member != nullptr && arc->tex.requested) {
        arc->releaseAsked = 1;
        dmScreenLetGoNote(&arc->letGo);
    }
    releaseWhenDue(arc);
}

// Call it until it returns 1. The name survives the clearing because it is passed by value before
// the memset.
int dmScreenArcFree(DM_SCREEN_ARC* arc) {
    releaseWhenDue(arc);
    if (arc->letGo.pending || !gmActTexFree(&arc->tex))
        return 0;
    kyHeapFree(arc->archive.data);
    clearRecord(arc, arc->archive.name);
    return 1;
}

KY_ANIM2D_NODE* dmScreenArcCreatePart(DM_SCREEN_ARC* arc, int32_t part, float time) {
    if (arc->anim == nullptr)
        return nullptr;
    // The sign is tested before the cast, which would turn -1 into 4294967295.
    if (part < 0 || kyKyaGetPart(arc->anim, static_cast<uint32_t>(part)) == nullptr) {
        std::fprintf(stderr, "%s: the animation has no part %d; the screen goes on without it\n",
                     arc->archive.name, part);
        return nullptr;
    }
    // The list is passed through a global, so it is set anew for each part; another archive's list
    // could still be there.
    kyAnim2DTexList = dmScreenArcTexList(arc);
    // Full pools are reported by the pools themselves.
    return kyAnim2DCreatePart(arc->anim, part, time);
}

void dmScreenPartFree(KY_ANIM2D_NODE** part) {
    if (*part == nullptr)
        return;
    // Taken off the queue first, or the draw list could keep a pointer to a freed node.
    kyAnim2DUnqueueTree(*part);
    kyAnim2DFree(*part);
    *part = nullptr;
}

void dmScreenFlush2D() {
    kyAnim2DSortDrawList();
    kyAnim2DFlush();
    kyAnim2DClearDrawList();
}

// The cast covers negative values as well: -1 becomes 4294967295 and counts as no pad.
int dmScreenNoPad() { return static_cast<uint32_t>(gsCurrentPad) >= KY_PAD_COUNT ? 1 : 0; }

namespace {

int32_t boundedLanguage(int32_t language) {
    return language >= 0 && language < 6 ? language : GS_LANG_ENGLISH;
}

constexpr const char* kCommonFiles[4] = {
    "DEMO/CMN/D_CMN_BG.KYB",
    "DEMO/CMN/D_CMN_BTN.KYB",
    "DEMO/CMN/D_CMN_OBI.KYB",
    "DEMO/CMN/D_CMN_WIN.KYB",
};
// Indexed by language number, so the order must match it; boundedLanguage keeps the index within 0
// to 5.
constexpr const char* kMessageFiles[6] = {
    "DEMO/CMN/D_CMN_MSG_JP.KYB", "DEMO/CMN/D_CMN_MSG_US.KYB", "DEMO/CMN/D_CMN_MSG_FR.KYB",
    "DEMO/CMN/D_CMN_MSG_IT.KYB", "DEMO/CMN/D_CMN_MSG_GE.KYB", "DEMO/CMN/D_CMN_MSG_SP.KYB",
};

}  // namespace

int32_t dmScreenLanguage() { return boundedLanguage(gsGetLanguage()); }

const char* dmScreenFilePath(int file, int32_t language, const char* own,
                             const char* const (&ownByLanguage)[6]) {
    switch (file) {
        case DM_SCREEN_FILE_OWN: return own;
        case DM_SCREEN_FILE_OWN_LANG: return ownByLanguage[boundedLanguage(language)];
        case DM_SCREEN_FILE_MSG: return dmScreenMessageFile(language);
        default:
            // The file number less DM_SCREEN_FILE_BG is the index, so those constants must follow
            // the order of kCommonFiles. Numbers outside the range give null.
            return file > DM_SCREEN_FILE_OWN_LANG && file < DM_SCREEN_FILE_MSG
                       ? kCommonFiles[file - DM_SCREEN_FILE_BG]
                       : nullptr;
    }
}

const char* dmScreenMessageFile(int32_t language) {
    return kMessageFiles[boundedLanguage(language)];
}
