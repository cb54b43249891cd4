// The steam pipe pieces of types 201-214 and the corners' openings.
#include "game/gimmick/gm_gmk_steam_pipe.h"

const GM_GMK_STEAM_PIPE_TYPE gmGmkSteamPipeTypes[14] = {
    {4, 1, 1, 0, 16},       // 201 entrance, pushes right
    {5, 0, 0, 0, 16},       // 202 entrance, pushes left
    {9, 4, 4, 0, 0},        // 203
    {8, 5, 5, 0, 0},        // 204
    {9, 4, 4, 0, 0},        // 205
    {8, 5, 6, 0, 0},        // 206
    {9, 6, 7, 0, 0},        // 207
    {8, 7, 8, 0, 0},        // 208
    {9, 6, 7, 0, 0},        // 209
    {8, 7, 9, 0, 0},        // 210
    {0, 9, 10, 0x4000, 0},  // 211 corner: right side and bottom
    {1, 8, 11, 0, 0},       // 212 corner: left side and bottom
    {2, 8, 12, 0x4000, 0},  // 213 corner: left side and top
    {3, 9, 13, 0, 0},       // 214 corner: right side and top
};

const uint32_t gmGmkSteamPipeCornerOpenings[4] = {0x9, 0xA, 0x6, 0x5};
