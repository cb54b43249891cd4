// The flying gunner of zone 1: it patrols between two bounds with two engine
// glows, watches a square below and ahead of it with a sight rectangle and
// fires one aimed shot at the player who enters it at a suitable angle. Its
// shot is also the glass enemy's.
#pragma once

#include "game/enemy/gm_ene_kind.h"
#include "game/include/gm_hit_rect.h"

// The captured nodes: 7 and 8 carry the glows, 4 the muzzle.
enum : int32_t {
    GM_ENE_DURAX_NODE_GLOW0 = 0,
    GM_ENE_DURAX_NODE_GLOW1 = 1,
    GM_ENE_DURAX_NODE_MUZZLE = 2,
    GM_ENE_DURAX_NODE_COUNT = 3,
};
inline constexpr int32_t gmEneDuraxNodes[GM_ENE_DURAX_NODE_COUNT] = {7, 8, 4};

struct GM_ENE_DURAX_WORK {
    GM_ENE_KIND_WORK kind;
    GM_HIT_RECT sight;     // registered by the kind's own hit check
    GM_OBJ_WORK* glow[2];  // null once gone
    FX32 accel;
    FX32 brake;
    FX32 shotSpeedX;
    FX32 shotSpeedY;
    uint16_t shotAngle;
    int32_t counter;                                    // whole frames of the attack
    GM_ENE_NODE_CAPTURE node[GM_ENE_DURAX_NODE_COUNT];  // written by the model's draw
};

// Motions: right (facing flag clear) / left.
enum : int32_t {
    GM_ENE_DURAX_FLY_RIGHT = 0,
    GM_ENE_DURAX_FLY_LEFT = 1,
    GM_ENE_DURAX_TURN_RIGHT = 2,
    GM_ENE_DURAX_TURN_LEFT = 3,
    GM_ENE_DURAX_AIM_RIGHT = 4,
    GM_ENE_DURAX_FIRE_RIGHT = 5,
    GM_ENE_DURAX_BACK_RIGHT = 6,
    GM_ENE_DURAX_AIM_LEFT = 7,
    GM_ENE_DURAX_FIRE_LEFT = 8,
    GM_ENE_DURAX_BACK_LEFT = 9,
};

constexpr int32_t GM_ENE_DURAX_GLOW_ROW = 0;
constexpr int32_t GM_ENE_DURAX_SHOT_EFFECT = 18;
constexpr int32_t GM_ENE_DURAX_MUZZLE_EFFECT = 17;

// A shot from the owner: a detached helper object at the owner's position
// plus the shot offset, flying at the given speed, with its trail turned by
// the angle, and a muzzle flash at the owner's position plus the muzzle
// offset. The offsets' x is mirrored while the owner faces left. FX32 all.
// The shot, or null when none could be made.
GM_OBJ_WORK* gmEneDuraxShot(GM_OBJ_WORK* owner, FX32 muzzleX, FX32 muzzleY, FX32 muzzleZ,
                            FX32 shotX, FX32 shotY, FX32 speedX, FX32 speedY, uint16_t angle);

// The sight rectangle's defence routine: aims at a player seen 30 to 60
// degrees below the horizontal ahead and starts the attack.
void gmEneDuraxSight(GM_HIT_RECT* self, GM_HIT_RECT* other);
// The model's after-motion routine: nodes 7, 8 and 4 into the work.
void gmEneDuraxCapture(KY_MOTION_INST* motion, ZUS_OBJECT* object, uintptr_t work);

// States.
void gmEneDuraxPatrol(GM_OBJ_WORK* obj);
void gmEneDuraxTurn(GM_OBJ_WORK* obj);
void gmEneDuraxAttack(GM_OBJ_WORK* obj);
