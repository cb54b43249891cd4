// The spike ball of every zone: type 0 floats and never spikes; type 15
// extends its spikes on a timer. An effect stands on node 7 of its model.
#pragma once

#include "game/enemy/gm_ene_kind.h"

struct GM_ENE_TOLV_WORK {
    GM_ENE_KIND_WORK kind;
    GM_ENE_NODE_CAPTURE node7;  // written by the model's draw
    FX32 retractedTime;         // T1, FX32 frames
    FX32 spikedTime;            // T2
    FX32 timer;
    GM_OBJ_WORK* effect;  // the child on node 7; null once dead
};

// Motions.
enum : int32_t {
    GM_ENE_TOLV_RETRACTED = 0,
    GM_ENE_TOLV_SPIKED = 1,
    GM_ENE_TOLV_WARNING = 2,
    GM_ENE_TOLV_EXTEND = 3,
};

constexpr int32_t GM_ENE_TOLV_NODE = 7;
constexpr int32_t GM_ENE_TOLV_EFFECT_ROW = 12;
constexpr uint16_t GM_ENE_TOLV_SPIKING_TYPE = 15;
constexpr int16_t GM_ENE_TOLV_SPIKED_DEFENCE = 2;

// The model's after-motion routine: node 7's world matrix into the work.
void gmEneTolvCapture(KY_MOTION_INST* motion, ZUS_OBJECT* object, uintptr_t work);

// The states of the spiking type.
void gmEneTolvRetracted(GM_OBJ_WORK* obj);
void gmEneTolvWarning(GM_OBJ_WORK* obj);
void gmEneTolvExtend(GM_OBJ_WORK* obj);
void gmEneTolvSpiked(GM_OBJ_WORK* obj);
