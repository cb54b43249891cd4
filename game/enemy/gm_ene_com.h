// The enemy common object: the creation, hit and release of every object made
// from a map record (enemies, gimmicks, bosses and their parts), and the
// activation range of every record type, which the map-object spawner shares.
#pragma once

#include <array>
#include <cstdint>

#include "game/include/gm_ene_com_work.h"

struct GS_TASK_HEADER;

// By record type: how far beyond the view (pixels) its records are made; the
// objects are removed 192 pixels farther out.
extern const std::array<uint16_t, GM_EVT_TYPE_COUNT> gmEvtTypeSize;
// The activation range of a type; 64 for a type beyond the table.
uint16_t gmEvtTypeSizeOf(uint32_t type);
// The object class a record type makes: enemy for 0-59 and 338-364, else
// gimmick.
uint16_t gmEneClassOfType(uint32_t type);

constexpr uint16_t GM_ENE_PRIORITY = 0x1500;
// The margin beyond the activation range at which the range check removes
// an object.
constexpr int16_t GM_ENE_VIEW_MARGIN = 192;

// Creates the object of a map record (or of none) at (x, y) with a work of
// at least sizeof(GM_ENE_COM_WORK): the record marked spawned, the class,
// the view margin and range check, the routines, gravity and the three
// inactive rectangles. Null when no task or work could be had; the record is
// then untouched.
GM_ENE_COM_WORK* gmEneCreate(uint16_t priority, GM_MAP_EVENT_REC* record, FX32 x, FX32 y,
                             uint32_t workSize);
// The task release of every such object: a spare record goes back to the
// spare pool; any other record gets its x byte back, so that it spawns
// again, unless the object was destroyed for good.
void gmEneRelease(GS_TASK_HEADER* header);
// The enemy common work of a live object made by gmEneCreate (it carries
// GM_ENE_COM_MARK, whatever release its family installed), else null: only
// such objects carry the enemy flags.
GM_ENE_COM_WORK* gmEneComOf(GM_OBJ_WORK* obj);
// The defence routine of `rectDef`: takes a hit point, or defeats the object;
// a player attacker rebounds either way.
void gmEneDamage(GM_HIT_RECT* self, GM_HIT_RECT* other);
// Forgets the attached object once it is dead.
void gmEneMoveDefault(GM_OBJ_WORK* obj);
// The standard movement step.
void gmEnePostStateDefault(GM_OBJ_WORK* obj);
