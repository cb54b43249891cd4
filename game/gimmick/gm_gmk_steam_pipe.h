// The steam pipes of the fourth and final zones (types 201-215): an
// entrance that swallows the player, straight pieces, corners that turn the
// travelling player through a right angle where he crosses their centre,
// and an exit that blows him out. The map's placement makes the route.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

// Piece kinds: corners 0-3, entrances 4 (pushes right) and 5 (left), exits
// 6 (blows right) and 7 (left), straight pieces 8 and 9.
enum : int32_t {
    GM_GMK_PIPE_ENTRANCE_R = 4,
    GM_GMK_PIPE_ENTRANCE_L = 5,
    GM_GMK_PIPE_EXIT_R = 6,
    GM_GMK_PIPE_EXIT_L = 7,
};

// A corner's openings.
enum : uint32_t {
    GM_GMK_PIPE_OPEN_RIGHT = 0x1,  // taken by a player moving left
    GM_GMK_PIPE_OPEN_LEFT = 0x2,
    GM_GMK_PIPE_OPEN_TOP = 0x4,
    GM_GMK_PIPE_OPEN_BOTTOM = 0x8,
};

// userFlags: a corner's inside mark, an exit's record flags.
struct GM_GMK_STEAM_PIPE_WORK {
    GM_GMK_WORK gmk;
    int32_t kind;
    int16_t counter;  // frames
    uint8_t entered;
    GM_OBJ_WORK* player;  // once taken; forgotten once dead
};

// A type's piece: its kind, the model in zone kind 4 and elsewhere, the
// z angle in zone kind 4 and the z added (pixels).
struct GM_GMK_STEAM_PIPE_TYPE {
    int32_t kind;
    int32_t modelFinal;
    int32_t modelOther;
    uint16_t angleZFinal;
    int32_t zAdd;
};
// Types 201-214.
extern const GM_GMK_STEAM_PIPE_TYPE gmGmkSteamPipeTypes[14];
// The openings of corner kinds 0-3.
extern const uint32_t gmGmkSteamPipeCornerOpenings[4];

GM_OBJ_WORK* gmGmkSteamPipeCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkSteamPipeExitCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkSteamPipeBuild();
void gmGmkSteamPipeRelease();
extern GM_GMK_FAMILY gmGmkSteamPipeFamily;
