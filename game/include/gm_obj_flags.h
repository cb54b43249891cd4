// The flag words of the game object record and of the object system: the
// object flags (`objFlags`), the movement and terrain flags (`moveFlags`),
// the display flags (`dispFlags`) and the system flags (`GM_OBJ_SYS::flags`).
#pragma once

#include <cstdint>

// Object flags (`GM_OBJ_WORK::objFlags`).
enum : uint32_t {
    GM_OBJ_COLL_LAYER1 = 0x1,   // the terrain probes test collision layer 1
    GM_OBJ_NO_HIT_RECTS = 0x2,  // rectangles neither registered nor checked
    GM_OBJ_DEAD = 0x4,          // release starts on the next run
    GM_OBJ_KILL = 0x8,          // becomes dead on the next run
    GM_OBJ_NO_RANGE_CHECK = 0x10,
    GM_OBJ_RUN_FROZEN = 0x20,           // runs while the world is frozen
    GM_OBJ_MOVE_FROZEN = 0x40,          // its movement routine runs while frozen
    GM_OBJ_NO_STATE = 0x80,             // no state routine
    GM_OBJ_RUN_UNREADY = 0x100,         // runs before its model or sprite is ready
    GM_OBJ_OUTLIVE_PARENT = 0x200,      // survives the death of its parent
    GM_OBJ_FOLLOW_PARENT = 0x400,       // takes the parent's position
    GM_OBJ_COPY_PARENT_ANIM = 0x800,    // copies the parent's display bits 0x4-0x20
    GM_OBJ_IGNORE_STOP_TIMER = 0x2000,  // `stopTimer` is cleared each frame
    GM_OBJ_NO_SHAKE = 0x4000,           // no shake jitter
    GM_OBJ_HIT_FROZEN = 0x10000,        // hit check runs while frozen
    GM_OBJ_KEEP_MIRROR = 0x20000,       // with FOLLOW_PARENT: mirror flags not copied
    GM_OBJ_LAST_FROZEN = 0x40000,       // last routine runs while frozen
    GM_OBJ_KEEP_HIDDEN = 0x80000,       // with FOLLOW_PARENT: hidden flag not copied
    GM_OBJ_OWN_EXTRA = 0x800000,        // owns `extra`
    GM_OBJ_OWN_COLL_BLOCK = 0x1000000,  // owns `collBlock`
    GM_OBJ_OWN_RECTS = 0x2000000,       // owns `rects`
    GM_OBJ_OWN_SPRITE = 0x4000000,      // owns `sprite`
    GM_OBJ_OWN_MODEL = 0x8000000,       // owns `model`
    GM_OBJ_OWN_EFFECT = 0x10000000,     // owns `effect`
    GM_OBJ_SHARED_MODEL = 0x20000000,   // the model data belongs to another record
};

// Movement and terrain flags (`GM_OBJ_WORK::moveFlags`), read and written by
// the object system and by the terrain response (game/stage/gm_map_obj.h).
enum : uint32_t {
    GM_MOVE_ON_GROUND = 0x1,  // no gravity while set; set and cleared by the ground probe
    GM_MOVE_CEILING = 0x2,    // the head touched a ceiling
    GM_MOVE_WALL_FRONT = 0x4,
    GM_MOVE_WALL_BACK = 0x8,       // or squeezed between two walls
    GM_MOVE_CONTACTS = 0xF,        // the four contact bits, cleared before a collision
    GM_MOVE_IN_AIR = 0x10,         // feet straight down whatever the body angle
    GM_MOVE_ONE_WAY_OFF = 0x20,    // one-way cells ignored; kept only while `collResult` has 0x2
    GM_MOVE_GROUND_MOTION = 0x40,  // `groundSpeed` along the body angle, which follows the ground
    GM_MOVE_GRAVITY = 0x80,
    GM_MOVE_NO_TERRAIN = 0x100,     // no terrain collision; carriers hand on their movement
    GM_MOVE_NO_OBJ_BLOCKS = 0x200,  // the probes ignore the object collision blocks
    GM_MOVE_NO_WALL_PROBE = 0x400,
    GM_MOVE_NO_GROUND_PROBE = 0x800,
    GM_MOVE_NO_MAP = 0x1000,              // the probes ignore the map (it counts as 32 pixels away)
    GM_MOVE_NO_POST = 0x2000,             // no after-state routine
    GM_MOVE_NO_WALL_STOP = 0x4000,        // walls and ceilings do not stop the speed
    GM_MOVE_NO_GROUND_SPEED = 0x8000,     // `groundSpeed` is not turned into movement
    GM_MOVE_GROUND_NEAR = 0x10000,        // the ground was exactly one pixel away
    GM_MOVE_SLOPE_ACCEL = 0x20000,        // also: a landing turns the fall speed into x speed
    GM_MOVE_SLOPE_NOT_AT_REST = 0x40000,  // with SLOPE_ACCEL: none while `groundSpeed` is 0
    GM_MOVE_LIMITS_SOLID = 0x80000,       // the region outside the stage limits is solid
    GM_MOVE_ONE_WAY_SOLID = 0x100000,     // the feet are clear of one-way cells: they hold
    GM_MOVE_SCAN_BLOCKS = 0x200000,       // the ground probe scans object blocks between the feet
    // On ground before this frame's collision; then the one-way state follows
    // the probe axis instead of a test.
    GM_MOVE_WAS_ON_GROUND = 0x400000,
    GM_MOVE_EASE_ANGLE = 0x800000,         // the body angle turns toward the ground by 0x100 a step
    GM_MOVE_PUSH_ACTOR = 0x1000000,        // pushes the blocks it touches, is carried by sides
    GM_MOVE_PUSH_BLOCK = 0x2000000,        // is pushed by its toucher, carries its side objects
    GM_MOVE_NO_GLOBAL_OFFSET = 0x4000000,  // `GM_OBJ_SYS::moveOffset` not added
    GM_MOVE_CLEAR_PUSH = 0x8000000,        // pushes cleared before the movement step
    GM_MOVE_KEEP_ANGLE = 0x10000000,       // the ground never changes the body angle
    GM_MOVE_KEEP_VEL_X = 0x20000000,       // walls and ceilings do not clear the x velocity
    GM_MOVE_DEEP_PUSH = 0x40000000,        // pushes of up to 28 pixels; the head probe always runs
};

// Display flags (`GM_OBJ_WORK::dispFlags`).
enum : uint32_t {
    GM_DISP_MIRROR_X = 0x1,  // facing left
    GM_DISP_MIRROR_Y = 0x2,
    GM_DISP_LOOP = 0x4,        // motion loops
    GM_DISP_MOTION_END = 0x8,  // the node motion ended or wrapped this frame
    GM_DISP_HOLD = 0x10,       // motions and sprites do not advance
    GM_DISP_HIDDEN = 0x20,
    GM_DISP_NO_ROTATION = 0x100,
    GM_DISP_NO_MOTION = 0x1000,  // motions neither advance nor are applied
    GM_DISP_NO_POSITION = 0x2000,
    GM_DISP_NO_OWN_SCALE = 0x10000,
    GM_DISP_NO_GLOBAL_SCALE = 0x80000,     // to position and size
    GM_DISP_NO_WORLD_SCALE = 0x100000,     // to size and hit rectangles
    GM_DISP_RAW_AXES = 0x200000,           // y and the x, z rotations used unchanged
    GM_DISP_NO_FACING = 0x400000,          // no turn for the facing direction
    GM_DISP_MATRIX_A = 0x800000,           // the model's first matrix after the transform
    GM_DISP_MATRIX_B = 0x1000000,          // the second, in the model's frame (extra rotation)
    GM_DISP_MAT_MOTION_END = 0x2000000,    // the material motion ended or wrapped this frame
    GM_DISP_HALF_TURN_FACING = 0x4000000,  // facing by half turns about x and y
    GM_DISP_OWN_DRAW_STATE = 0x8000000,    // the model's own draw-state block
};

// System flags (`GM_OBJ_SYS::flags`).
enum : uint32_t {
    GM_SYS_FROZEN = 0x1,          // frozen this frame
    GM_SYS_FREEZE_REQUEST = 0x2,  // becomes FROZEN at the end of the manager's frame
    GM_SYS_RANGE_CHECK = 0x8,
    GM_SYS_TERRAIN = 0x10,  // also read by the terrain probes
    GM_SYS_TERRAIN2 = 0x20,
    GM_SYS_HIT_RECTS = 0x40,                 // registration, collision pass and hit checks
    GM_SYS_NEW_FRAME = 0x1000,               // a new whole frame of game time began
    GM_SYS_NEW_NO_RANGE = 0x10000,           // new objects get GM_OBJ_NO_RANGE_CHECK
    GM_SYS_RECTS_NO_WORLD_SCALE = 0x400000,  // the world scale is not applied to rectangles
    GM_SYS_KEEP_RES_TABLE = 0x40000000,      // the resource table outlives the manager
    GM_SYS_WINDING_DOWN = 0x80000000,        // `objKillAll` ran
};

// The system flags of a play and of the front-end screens that use objects.
constexpr uint32_t GM_SYS_FLAGS_STAGE = 0x400068;
constexpr uint32_t GM_SYS_FLAGS_SCREEN = 0x410008;
