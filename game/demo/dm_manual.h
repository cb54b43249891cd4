// The manual viewer "MANUAL_MAIN": 14 pages of 2D animations turned with left
// and right and left with cancel, over the manual data that the options
// screen loads, hands over with dmManualSetData and releases.
#pragma once

#include <cstdint>

#include "game/stage/gm_act_screen.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"

struct KY_ANIM2D_NODE;

constexpr int DM_MANUAL_PAGES = 14;
constexpr int DM_MANUAL_IDS = 193;
// Instances 0-131 name animations of the manual archive, 132-192 of its
// language archive.
constexpr int DM_MANUAL_LANG_FIRST = 132;
constexpr int DM_MANUAL_FRAME_LAST = 20;        // persistent manual instances 0-20
constexpr int DM_MANUAL_LANG_FRAME_LAST = 134;  // persistent language instances 132-134

// Inclusive ranges of a page's instances.
struct DM_MANUAL_PAGE {
    int16_t firstManual, lastManual;
    int16_t firstLang, lastLang;
};
extern const int16_t dmManualAnimIds[DM_MANUAL_IDS];
extern const DM_MANUAL_PAGE dmManualPages[DM_MANUAL_PAGES];

// `flags`.
enum : uint32_t {
    DM_MANUAL_END = 0x1,
    DM_MANUAL_CANCEL = 0x2,
    DM_MANUAL_RIGHT = 0x8,
    DM_MANUAL_LEFT = 0x10,
    DM_MANUAL_SKIPPABLE = 0x80000000u,
};

struct DM_MANUAL_WORK;
using DM_MANUAL_PROC = void (*)(DM_MANUAL_WORK* work);

struct DM_MANUAL_WORK {
    KY_ANIM2D_NODE* frame[DM_MANUAL_FRAME_LAST + 1];  // instances 0-20
    KY_ANIM2D_NODE* langFrame[DM_MANUAL_LANG_FRAME_LAST - DM_MANUAL_LANG_FIRST + 1];
    DM_MANUAL_PROC step;
    DM_MANUAL_PROC draw;
    DM_MANUAL_PROC input;
    uint32_t flags;
    int32_t page;
    int32_t legendVariant;
    int32_t layered;
    uint16_t drawPriority;
    int32_t inGame;
    GS_SE_PLAYER* sePlayer;
    // What the last draw did with the page's instances, for the tests:
    // bit n of `pageAdvanced` is instance (first of the page + n) advanced.
    uint64_t pageAdvanced;
    int32_t pageInstances;
};

// The two loaded archives (the manual's, then its language's): prepared and
// their texture lists created. The records must outlive the viewer.
void dmManualSetData(GM_ACT_ARCHIVE* archives);
int dmManualIsBuilt();
void dmManualRelease();
int dmManualIsReleased();
void dmManualStart();
int dmManualIsDone();
void dmManualKill();
DM_MANUAL_WORK* dmManualGetWork();
