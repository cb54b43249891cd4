// What every front-end screen repeats, kept in one place:
//
// - a screen archive: a KYB read by a file request (or handed over by a load
//   list's on-load routine), relocated through the bounded calls, member 0 its
//   2D animation and member 1 its texture archive, whose bundle (the first
//   "txb" member, else "TXB") feeds a texture loader; at the end the textures
//   are released, the release is waited for and the data freed. A member that
//   is missing, refused or of the wrong kind is reported once by archive and
//   member and the screen goes on without it;
// - 2D parts of an archive's animation: a part that cannot be created (a part
//   number the animation lacks, full pools) is reported once and stays null;
//   the 2D runtime's set-time, advance, queue and free calls skip a null part;
// - the menu pad test: no current pad means a pad index of 4 or more
//   compared unsigned, so -1 (no pad chosen yet) counts as none.
#pragma once

#include <cstdint>

#include "game/stage/gm_act_screen.h"

struct DM_LOAD_ENTRY;
struct KY_ANIM2D_NODE;
struct KY_FILE_REQUEST;
struct ZUS_TEXLIST;

// Letting go of device objects that recorded lists may still draw with: the
// release is asked for once the draw thread has drawn a list recorded after
// the note (it never goes back to an older list after that).
struct DM_SCREEN_LET_GO {
    int32_t pending;  // noted, the release not yet asked for
    uint32_t serial;  // the list being recorded at the note
};
// Notes the list being recorded now; a second note while pending keeps the first.
void dmScreenLetGoNote(DM_SCREEN_LET_GO* letGo);
// 1 once, when the noted release may be asked for (at once without draw lists).
int dmScreenLetGoIsDue(DM_SCREEN_LET_GO* letGo);

struct DM_SCREEN_ARC {
    KY_FILE_REQUEST* request;  // while the file loads
    GM_ACT_ARCHIVE archive;    // the path (for the reports), the data once taken (owned)
    void* anim;                // member 0 when it is a 2D animation, else null
    GM_ACT_TEX tex;            // member 1's texture loader
    int32_t state;             // DM_SCREEN_ARC_*
    DM_SCREEN_LET_GO letGo;    // the textures' release, once the lists using them are drawn
    int32_t releaseAsked;
};

enum : int32_t {
    DM_SCREEN_ARC_IDLE = 0,
    DM_SCREEN_ARC_LOADING = 1,  // requested (or waiting for a free request record)
    DM_SCREEN_ARC_TAKEN = 2,    // the data is the screen's; members prepared
};

// Clears the record and requests the file. The path must outlive the record.
void dmScreenArcRequest(DM_SCREEN_ARC* arc, const char* path);
// 1 once the requested file is in (or the data was taken already).
int dmScreenArcIsLoaded(DM_SCREEN_ARC* arc);
// Takes the loaded file from its request and prepares it: the request is let
// go, the members are checked and the textures' creation is requested. 1 once
// taken, 0 while the file still loads.
int dmScreenArcTake(DM_SCREEN_ARC* arc);
// Takes the loaded file without preparing it, for a screen that hands the
// archive to another one which prepares it and creates its textures.
int dmScreenArcTakeData(DM_SCREEN_ARC* arc);
// The same for a load list's on-load routine: takes the entry's buffer.
void dmScreenArcTakeEntry(DM_SCREEN_ARC* arc, const char* path, DM_LOAD_ENTRY* entry);
// 1 when the textures exist, or there are none to wait for.
int dmScreenArcTexIsReady(DM_SCREEN_ARC* arc);
// The texture list once created, else null.
ZUS_TEXLIST* dmScreenArcTexList(DM_SCREEN_ARC* arc);
// Lets go of a request still pending and of the textures: their release is
// asked for once no list recorded until now is left to draw.
void dmScreenArcRelease(DM_SCREEN_ARC* arc);
// 1 once the textures are released; the data is then freed and the record
// cleared (the path stays for the reports). Polled after dmScreenArcRelease.
int dmScreenArcFree(DM_SCREEN_ARC* arc);

// Part `part` of the archive's animation at the time, textured by the
// archive's list (the 2D texture-list word is set to it). Null when it cannot
// be made; reported once (a missing animation was reported with its member).
KY_ANIM2D_NODE* dmScreenArcCreatePart(DM_SCREEN_ARC* arc, int32_t part, float time);
// Takes a part out of the draw list, returns its nodes and clears the pointer.
void dmScreenPartFree(KY_ANIM2D_NODE** part);
// The frame's 2D list sorted, recorded and emptied.
void dmScreenFlush2D();

// No current pad: index 4 or more, compared unsigned.
int dmScreenNoPad();

// The language index for a screen's files and offsets: 0-5, anything else
// counts as English.
int32_t dmScreenLanguage();

// The seven files a full menu screen requests, in this order: its own
// archive, its own archive of the language, then the common background,
// button, band and window archives and the language's common messages.
enum : int {
    DM_SCREEN_FILE_OWN = 0,
    DM_SCREEN_FILE_OWN_LANG = 1,
    DM_SCREEN_FILE_BG = 2,   // "DEMO/CMN/D_CMN_BG.KYB"
    DM_SCREEN_FILE_BTN = 3,  // "DEMO/CMN/D_CMN_BTN.KYB"
    DM_SCREEN_FILE_OBI = 4,  // "DEMO/CMN/D_CMN_OBI.KYB"
    DM_SCREEN_FILE_WIN = 5,  // "DEMO/CMN/D_CMN_WIN.KYB"
    DM_SCREEN_FILE_MSG = 6,  // "DEMO/CMN/D_CMN_MSG_JP.KYB" ... by language
    DM_SCREEN_FILE_COUNT = 7,
};
// The path of a slot for the screen whose own archives are `own` and
// `ownByLanguage` (six, JP US FR IT GE SP); the language is bounded as
// dmScreenLanguage bounds it. Null for a slot outside 0-6.
const char* dmScreenFilePath(int file, int32_t language, const char* own,
                             const char* const (&ownByLanguage)[6]);
// The language's common message archive.
const char* dmScreenMessageFile(int32_t language);
