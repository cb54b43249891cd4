// The final boss's smaller objects: the two hands, the turret, the pilot,
// the floor row of the last attack and the opening's cover. Each is a
// map-spawned object that only the boss creates; the body is the parent of
// the hands, the turret, the pilot and the cover, the spawner the owner of
// the floor row.
#pragma once

#include <cstdint>

#include "game/enemy/gm_boss_final.h"
#include "game/enemy/gm_snm.h"
#include "game/include/gm_ene_com_work.h"
#include "game/include/gm_obj_model.h"
#include "library/zu/zu_matrix.h"

struct GS_SE_PLAYER;

// The marker (a gimmick) whose record places the floor row.
constexpr uint16_t GM_BOSS_FINAL_TYPE_FLOOR_MARKER = 282;

// A position (FX32).
struct GM_BOSS_FINAL_POS {
    int32_t x, y, z;
};

// The player trail (GM_BOSS_FINAL_TRAIL) as a ring of `size` entries.
void gmBossFinalTrailFill(GM_BOSS_FINAL_TRAIL* t, int32_t size, GM_OBJ_VEC p);
void gmBossFinalTrailPush(GM_BOSS_FINAL_TRAIL* t, GM_OBJ_VEC p);
// The entry written `age` pushes ago (0: the newest); age below the size.
GM_OBJ_VEC gmBossFinalTrailAt(const GM_BOSS_FINAL_TRAIL* t, int32_t age);

// ---- hands ----

// GM_BOSS_FINAL_HAND_WORK::handFlag
enum : uint32_t {
    GM_BOSS_FINAL_HAND_TOUCHED = 0x1,  // touched the player while falling
    GM_BOSS_FINAL_HAND_GROUNDED = 0x2,
    GM_BOSS_FINAL_HAND_FALL_JET = 0x4,  // effect 23 spawned
    GM_BOSS_FINAL_HAND_BLINK = 0x8,
    GM_BOSS_FINAL_HAND_FLAME = 0x10,       // launch flame (effect 25) on
    GM_BOSS_FINAL_HAND_FLAME_BACK = 0x20,  // turned flame on
    GM_BOSS_FINAL_HAND_FALL_FX = 0x40,     // falling effect on
};

struct GM_BOSS_FINAL_HAND_WORK;
using GM_BOSS_FINAL_HAND_STEP = void (*)(GM_BOSS_FINAL_HAND_WORK* h);

// A straight flight toward a point.
struct GM_BOSS_FINAL_FLIGHT {
    uint16_t angle;
    int32_t accel;     // FX32 per frame squared
    int32_t topSpeed;  // FX32 per frame
    GM_BOSS_FINAL_POS start;
    GM_BOSS_FINAL_POS target;
    int32_t brakeX, brakeY;  // the brake direction (sign of the velocity that ends it)
};

struct GM_BOSS_FINAL_HAND_WORK {
    GM_ENE_COM_WORK com;
    GM_OBJ_MODEL model;
    GM_BOSS_FINAL_HAND_STEP step;
    uint32_t handFlag;
    int32_t handIndex;
    int32_t stepTimer;
    int32_t hitCount;
    int32_t boxFlashTimer;
    int32_t blinkCount;
    GM_BOSS_FINAL_FLIGHT flight;
    int32_t spinStep;
    uint16_t baseAngle;
    float wobble;
    uint16_t wobblePhase;
    uint16_t swayPhase;
    ZUS_QUATERNION spinRot, rot;
    int32_t socketItem;
    ZUS_QUATERNION socketRot;
    GM_SNM_WORK capture;  // its own node 3
    int32_t nodeItem;
    GM_BOSS_FINAL_POS posAtDraw;
    float rotT, rotSpeed;
    GM_BOSS_FINAL_TRAIL trail;  // 21 entries, the oldest 20 frames old
    int32_t docked;             // 1 for the two hands that live in their sockets
    int32_t recalled;           // 1 while a second-half hand turns back into its socket
    int32_t bounced;            // 1 once a knocked hand has met the body
};

// Box modes.
void gmBossFinalHandBoxMode(GM_BOSS_FINAL_HAND_WORK* h, int32_t mode);
// The straight flight: velocity and acceleration along the way to the target.
void gmBossFinalHandFly(GM_BOSS_FINAL_HAND_WORK* h, int32_t accel, int32_t topSpeed,
                        GM_BOSS_FINAL_POS target, int32_t startSpeed);
// One frame of a flight: 1 once the velocity points away from the target.
int gmBossFinalHandFlightArrived(GM_BOSS_FINAL_HAND_WORK* h);
void gmBossFinalHandStartFirstHalf(GM_OBJ_WORK* hand);
void gmBossFinalHandStartSecondHalf(GM_OBJ_WORK* hand);
void gmBossFinalHandHit(GM_HIT_RECT* own, GM_HIT_RECT* other);

// ---- turret ----

struct GM_BOSS_FINAL_TURRET_WORK;
using GM_BOSS_FINAL_TURRET_STEP = void (*)(GM_BOSS_FINAL_TURRET_WORK* t);

// GM_OBJ_WORK::userFlags of the turret: the beam ends.
constexpr uint32_t GM_BOSS_FINAL_TURRET_BEAM_END = 0x1;

struct GM_BOSS_FINAL_TURRET_WORK {
    GM_ENE_COM_WORK com;
    GM_OBJ_MODEL model;
    GM_BOSS_FINAL_TURRET_STEP step;
    int32_t stepTimer;
    uint16_t aimAngle;
    ZUS_QUATERNION aimRot;
    int32_t retracting;
    float height;
    int32_t closing;
    float lidT;
    int32_t shotsLeft;
    int32_t shotTimer;
    uint16_t shotAngle;
    GM_BOSS_FINAL_POS muzzleA, muzzleB;
    GM_BOSS_FINAL_POS beamTarget;  // x offset from the turret, absolute y, z offset
    int32_t beamSpeed, beamAccel;
};

// The turret's aim: turns `aimAngle` toward (x, y) by at most `degrees` and
// rebuilds `aimRot`.
void gmBossFinalTurretAim(GM_BOSS_FINAL_TURRET_WORK* t, int32_t x, int32_t y, int32_t degrees);
// `aimRot` of an angle.
void gmBossFinalTurretAimRot(ZUS_QUATERNION* out, uint16_t aimAngle);

// ---- floor row, pilot, cover ----

// GM_BOSS_FINAL_FLOOR_WORK::floorFlag
enum : uint32_t {
    GM_BOSS_FINAL_FLOOR_SHAKE = 0x1,
    GM_BOSS_FINAL_FLOOR_BREAK = 0x2,
};

struct GM_BOSS_FINAL_FLOOR_WORK {
    GM_ENE_COM_WORK com;
    void (*step)(GM_BOSS_FINAL_FLOOR_WORK* f);
    GM_OBJ_WORK* floorOwner;  // the spawner
    uint32_t floorFlag;
    int32_t blocks;
};

struct GM_BOSS_FINAL_PILOT_WORK {
    GM_ENE_COM_WORK com;
    GM_OBJ_MODEL model;
    void (*step)(GM_BOSS_FINAL_PILOT_WORK* p);
    uint32_t pilotFlag;  // 0x1 its light is on
    int32_t jumpTargetX;
    int32_t jumpFalling;  // motion 3 on the way down was set
};

struct GM_BOSS_FINAL_COVER_WORK {
    GM_ENE_COM_WORK com;
    GM_OBJ_MODEL model;
    void (*step)(GM_BOSS_FINAL_COVER_WORK* c);
};

// The block count of a floor row from its marker's parameter bytes.
int32_t gmBossFinalFloorBlockCount(const GM_MAP_EVENT_REC* marker);
