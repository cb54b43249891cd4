// The creators of the enemy kinds' map types, in the order of the kind
// table's types: the spawn table's rows for the kinds.
#pragma once

#include "game/enemy/gm_ene_create.h"
#include "game/enemy/gm_ene_kind_table.h"

// clang-format off
inline constexpr GM_EVT_CREATOR gmEneKindCreators[GM_ENE_KIND_COUNT][GM_ENE_KIND_TYPES_MAX] = {
    {gmEneTolvCreate, gmEneTolvCreate},
    {gmEneBelutaCreate},
    {gmEneDuraxCreate},
    {gmEneFeskCreate},
    {gmEneWaldixCreate, gmEneWaldixCreate},
    {gmEneTirnCreate},
    {gmEnePlenthCreate},
    {gmEneVordelCreate, gmEneVordelShardCreate},
    {gmEneWepaCreate},
    {gmEneQuibCreate},
    {gmEneZoprimCreate, gmEneZoprimSpikeCreate},
    {gmEneZopzopCreate, gmEneZopzopSpikeCreate},
    {gmEneVoshCreate},
    {gmEneNuskCreate, gmEneNuskSickleCreate, gmEneNuskSickleCreate},
};
// clang-format on
