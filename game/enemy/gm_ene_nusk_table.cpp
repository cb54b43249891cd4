// The sickle thrower's red glow before it blows up: amount and frames of
// each row, the colour always red.
#include "game/enemy/gm_ene_nusk.h"

#define RED \
    { 1.0f, 0.0f, 0.0f }

// clang-format off
const GM_ENE_NUSK_GLOW_ROW gmEneNuskGlowTable[GM_ENE_NUSK_GLOW_ROWS] = {
    {RED, 0.02f, 30}, {RED, 0.8f, 4}, {RED, 0.05f, 30}, {RED, 0.8f, 4},
    {RED, 0.1f, 20},  {RED, 0.8f, 4}, {RED, 0.15f, 20}, {RED, 0.8f, 4},
    {RED, 0.15f, 10}, {RED, 0.8f, 4}, {RED, 0.2f, 10},  {RED, 0.8f, 4},
    {RED, 0.3f, 5},   {RED, 0.9f, 4}, {RED, 0.3f, 5},   {RED, 0.9f, 4},
    {RED, 0.3f, 5},   {RED, 0.9f, 4}, {RED, 0.3f, 5},   {RED, 0.9f, 4},
    {RED, 0.4f, 2},   {RED, 1.0f, 4}, {RED, 0.4f, 2},   {RED, 1.0f, 4},
    {RED, 0.4f, 2},   {RED, 1.0f, 4}, {RED, 0.4f, 2},   {RED, 1.0f, 4},
};
// clang-format on

#undef RED
