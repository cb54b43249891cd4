// The title card's resources: the archive "G_COM/CPIT/CPIT_STARTDEMO.KYB",
// loaded once by the boot, its animation members and the textures of every
// language, created once and kept for the whole run.
#pragma once

#include <cstdint>

#include "library/morwell/source/library/ky_txblist.h"

struct KY_FILE_REQUEST;

constexpr int GM_START_DEMO_TEX_SLOTS = 12;

struct GM_START_DEMO_RES {
    KY_TXB_LIST textures[GM_START_DEMO_TEX_SLOTS];  // two per language index
    void* members[GM_START_DEMO_TEX_SLOTS];         // the texture archive of each slot, or null
    void* archive;
    int32_t requested;  // the texture creation was requested
};

extern GM_START_DEMO_RES gmStartDemoRes;

// The card itself comes with the act screens (least bodies so far): create,
// the hold that keeps it in the middle of its animation, and the kill.
void gmStartDemoCreate();
void gmStartDemoSetHold(int hold);
void gmStartDemoKill();

// Takes the loaded archive out of the request (the card keeps it), prepares
// it and finds each slot's member. A refused archive leaves every slot empty
// with one line.
void gmStartDemoSetupResources(KY_FILE_REQUEST* request);
// Called each frame until it returns 1: requests every slot's textures once
// (when fewer than 64 draw requests wait), then 1 once they are all created.
int gmStartDemoCreateTextures();
// At shutdown, with the device held: every slot's textures go.
void gmStartDemoReleaseTextures();
// The animation member of the language index (language-neutral: -1), or null.
void* gmStartDemoAnimMember(int language);
// Texture slot 2k (neutral) or 2k + 1 (language k).
ZUS_TEXLIST* gmStartDemoTexList(int slot);
