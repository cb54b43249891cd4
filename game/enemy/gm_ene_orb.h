// The spiked orbs of the third zone: a body whose four spikes circle it in
// the play-field plane. The plain orb pulses its spikes out and back; the
// launching orb pulses once when the player comes near and then throws its
// spikes off one by one from the lowest point of their circle.
#pragma once

#include <cstdint>

#include "game/enemy/gm_ene_kind.h"

constexpr int32_t GM_ENE_ORB_SPIKES = 4;
constexpr uint16_t GM_ENE_ZOPRIM_SPIKE_TYPE = 339;
constexpr uint16_t GM_ENE_ZOPZOP_SPIKE_TYPE = 340;

// The body work of both kinds (the launching orb uses the fields after
// spikeCount).
struct GM_ENE_ORB_WORK {
    GM_ENE_KIND_WORK kind;
    float radius;        // pixels
    float targetRadius;  // pixels
    float radiusSpeed;   // pixels a frame
    uint16_t tilt;       // about x: a quarter turn lays the circle in the play field
    uint16_t roll;
    int32_t orbit;       // angle count, not wrapped
    FX32 phaseTimer;     // frames
    int32_t spikeCount;  // spikes that still circle the body
    // The launching orb.
    int32_t launchRequest;
    int32_t launched;
    int32_t busy;
    int32_t pulsePhase;
    float scale;
    FX32 walkTimer;  // frames
};

struct GM_ENE_ORB_SPIKE_WORK {
    GM_ENE_KIND_WORK kind;
    int32_t index;  // 0-3; the body is the object's parent
};

// Where spike `index` of a body at (x, y) with radius r and orbit angle
// stands: the spike's position (FX32) and the point's y in pixels (the
// launching orb's lowest-point test reads it).
struct GM_ENE_ORB_PLACE {
    FX32 x;
    FX32 y;
    float pointY;
};
GM_ENE_ORB_PLACE gmEneOrbSpikePlace(FX32 x, FX32 y, float r, int32_t orbit, uint16_t tilt,
                                    int32_t index);

// The states.
void gmEneZopzopMain(GM_OBJ_WORK* obj);
void gmEneZoprimIdle(GM_OBJ_WORK* obj);
void gmEneZoprimLaunch(GM_OBJ_WORK* obj);
void gmEneZoprimWalk(GM_OBJ_WORK* obj);
void gmEneZopzopSpikeMain(GM_OBJ_WORK* obj);
void gmEneZoprimSpikeMain(GM_OBJ_WORK* obj);
