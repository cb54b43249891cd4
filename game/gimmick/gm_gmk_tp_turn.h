// The turning cards: card frames of one or four rows of four cards, the
// cards that spin to show their face when the player touches them, the
// stage's pattern table that keeps faces and turned marks across respawns,
// the group timers that light a frame, and the manager task that keeps the
// pending cards of a set.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

struct GS_TASK_HEADER;

constexpr int GM_TP_TURN_PIECES = 10;
constexpr int GM_TP_TURN_KINDS = 7;
constexpr int GM_TP_TURN_PATTERNS = 128;
constexpr int GM_TP_TURN_GROUPS = 64;
constexpr int GM_TP_TURN_FIRST_RUNNING_GROUP = 8;
constexpr int32_t GM_TP_TURN_PENDING_FRAMES = 300;
constexpr int32_t GM_TP_TURN_LIT_FRAMES = 120;

// Card faces.
enum : int32_t {
    GM_TP_TURN_BLANK = 0,
    GM_TP_TURN_RING = 1,
    GM_TP_TURN_LIFE = 2,
};

// One frame kind: the model, rest and lit material motion of each piece (-1
// for an absent piece) and its offset from the frame (pixels).
struct GM_TP_TURN_KIND {
    int8_t model[GM_TP_TURN_PIECES];
    int8_t rest[GM_TP_TURN_PIECES];
    int8_t lit[GM_TP_TURN_PIECES];
    float offset[GM_TP_TURN_PIECES][3];
    bool vertical;    // the row of cards runs down
    int32_t rows;     // 4 or 1
    int32_t matSlot;  // resource slot of the material motions
};
extern const GM_TP_TURN_KIND gmTpTurnKinds[GM_TP_TURN_KINDS];
// The fixed patterns of the four-row frame: faces of slots 0-3 for rows 0-3.
extern const uint8_t gmTpTurnFixedPatterns[8][4][4];

// The card code a frame hands a card: bits 6-7 row, 4-5 slot, 1-3 face,
// bit 0 turned.
constexpr int32_t gmTpTurnCardCode(int32_t row, int32_t slot, int32_t face, int32_t turned) {
    return ((row & 3) << 6) | ((slot & 3) << 4) | ((face & 7) << 1) | (turned & 1);
}

struct GM_TP_TURN_FRAME_WORK {
    GM_ENE_COM_WORK com;  // work0 bit 0: a card turns this frame
    GM_OBJ_MODEL pieces[GM_TP_TURN_PIECES];
    int32_t curMat[GM_TP_TURN_PIECES];  // material motion in use, -1 none
    int32_t group;
    int32_t kind;
    int32_t entry;  // pattern entry of row 0
    uint8_t rowBytes[2];
};

struct GM_TP_TURN_CARD_WORK {
    GM_GMK_WORK gmk;  // work1: remaining spin frames
    int32_t face;
    int32_t slot;
    int32_t row;
    int32_t turned;
    int32_t axis;  // 0-3
    float rate;    // degrees a frame
};

struct GM_TP_TURN_PENDING {
    int32_t face;
    FX32 x, y, z;
    int32_t remaining;  // frames; -1 free
    int32_t group;
};
static_assert(sizeof(GM_TP_TURN_PENDING) == 24);

struct GM_TP_TURN_MGR_WORK {
    GM_TP_TURN_PENDING pending[3][2];  // by face
    int32_t occupied[3][2];
};
static_assert(sizeof(GM_TP_TURN_MGR_WORK) == 168);

struct GM_TP_TURN_STATE {
    GS_TASK_HEADER* mgr;
    int32_t patternCounter;  // last entry handed out
    int32_t groupCounter;    // next running group, 8..63
    int32_t sparkles;        // live sparkle effects
    int32_t groupTimers[GM_TP_TURN_GROUPS];
    uint8_t pattern[GM_TP_TURN_PATTERNS][2];  // faces, turned marks
};
extern GM_TP_TURN_STATE gmTpTurnState;
extern GM_GMK_FAMILY gmGmkTpTurnFamily;

// Entries of the pattern table: one random row, or four rows of a fixed
// pattern; the number of the (first) entry.
int32_t gmGmkTpTurnTakeEntry();
int32_t gmGmkTpTurnTakeFourEntries();
// The spin a touch gives for the player's movement (FX32): axis 0-3 and rate.
void gmGmkTpTurnTouchSpin(FX32 dx, FX32 dy, int32_t* axis, float* rate);

GM_OBJ_WORK* gmGmkTpTurnCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkTpTurnCardCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t cardCode);
void gmGmkTpTurnCardOnTouch(GM_HIT_RECT* self, GM_HIT_RECT* other);
// A card has finished turning.
void gmGmkTpTurnReportCard(int32_t face, int32_t group, const GM_OBJ_VEC* pos);

void gmGmkTpTurnBuild();
void gmGmkTpTurnReset();
void gmGmkTpTurnRelease();
