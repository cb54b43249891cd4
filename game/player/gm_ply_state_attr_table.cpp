// The attribute rows of the player's states: for every state and each of
// the kinds 0, 1, 2, 5 and 6, the movers and checks word and the input
// transitions word (game/player/gm_ply_state.h names the bits).
#include "game/player/gm_player.h"
#include "game/player/gm_ply_state.h"
#include "game/player/gm_ply_table.h"

namespace {

// One state's rows for the five kinds, in kind order.
struct StateRows {
    // The index is a row position, not a kind number: positions 0 to 2 hold kinds 0 to 2, but
    // positions 3 and 4 hold kinds 5 and 6, and gmPlyStateAttrs at the end translates between the
    // two. For example, kRows[1].kinds[3] is {0x80000008, 0x8}, the walk of kind 5, while kind 0
    // walks with {0x8080000D, 0x148C}. A cell of {0, 0} sets no bit in either word. The rows carry
    // no index of their own, so a row's place in kRows is its state id; the empty row 65 must
    // stay, or rows 66 to 70 would each slide down by one.
    GM_PLY_STATE_ATTR kinds[GM_PLY_KIND_ROWS];
};

// clang-format off
constexpr StateRows kRows[GM_PLY_STATE_COUNT] = {
    // {kind 0, kind 1, kind 2, kind 5, kind 6}, each {movers and checks, transitions}
    {{{0x8009, 0x14CA}, {0x9, 0x14CA}, {0x8, 0x0}, {0x80000008, 0xA}, {0x80000008, 0xA}}},  // 0 GM_PLY_ST_STAND
    {{{0x8080000D, 0x148C}, {0x8080000D, 0x148C}, {0x8, 0x0}, {0x80000008, 0x8}, {0x80000008, 0x8}}},  // 1 GM_PLY_ST_WALK
    {{{0x80000009, 0x8}, {0x80000009, 0x8}, {0x8, 0x0}, {0x80000009, 0x8}, {0x80000009, 0x8}}},  // 2 GM_PLY_ST_TURN
    {{{0x18, 0x8}, {0x18, 0x8}, {0x8, 0x0}, {0x18, 0x8}, {0x18, 0x8}}},  // 3 GM_PLY_ST_LOOKUP_START
    {{{0x18, 0x8}, {0x18, 0x8}, {0x8, 0x0}, {0x18, 0x8}, {0x18, 0x8}}},  // 4 GM_PLY_ST_LOOKUP
    {{{0x8, 0xA}, {0x8, 0xA}, {0x8, 0x0}, {0x8, 0xA}, {0x8, 0xA}}},  // 5 GM_PLY_ST_LOOKUP_END
    {{{0x8, 0x300}, {0x8, 0x300}, {0x8, 0x0}, {0x8, 0x0}, {0x8, 0x0}}},  // 6 GM_PLY_ST_CROUCH_START
    {{{0x28, 0x300}, {0x28, 0x300}, {0x8, 0x0}, {0x28, 0x0}, {0x28, 0x0}}},  // 7 GM_PLY_ST_CROUCH
    {{{0x8, 0x8A}, {0x8, 0x8A}, {0x8, 0x0}, {0x8, 0x8A}, {0x8, 0x8A}}},  // 8 GM_PLY_ST_CROUCH_END
    {{{0x80000008, 0x8}, {0x80000008, 0x8}, {0x8, 0x0}, {0x80000008, 0x8}, {0x80000008, 0x8}}},  // 9 GM_PLY_ST_BRAKE
    {{{0x20800088, 0x8}, {0x20800088, 0x8}, {0x8, 0x0}, {0, 0}, {0, 0}}},  // 10 GM_PLY_ST_ROLL
    {{{0x8, 0x200}, {0x8, 0x200}, {0x8, 0x0}, {0, 0}, {0, 0}}},  // 11 GM_PLY_ST_SPINDASH_START
    {{{0x80000008, 0x200}, {0x80000008, 0x200}, {0x8, 0x0}, {0, 0}, {0, 0}}},  // 12 GM_PLY_ST_SPINDASH
    {{{0x8, 0xA}, {0x8, 0xA}, {0x8, 0x0}, {0, 0}, {0, 0}}},  // 13 GM_PLY_ST_TEETER_A
    {{{0x8, 0xA}, {0x8, 0xA}, {0x8, 0x0}, {0, 0}, {0, 0}}},  // 14 GM_PLY_ST_TEETER_B
    {{{0x8, 0xA}, {0x8, 0xA}, {0x8, 0x0}, {0, 0}, {0, 0}}},  // 15 GM_PLY_ST_TEETER_C
    {{{0x50000002, 0x10}, {0x50000002, 0x10}, {0, 0}, {0x50000000, 0x0}, {0x50000000, 0x0}}},  // 16 GM_PLY_ST_FALL
    {{{0x50000002, 0x10}, {0x50000002, 0x10}, {0, 0}, {0x50000000, 0x0}, {0x50000000, 0x0}}},  // 17 GM_PLY_ST_JUMP
    {{{0x80000408, 0x8}, {0x80000408, 0x8}, {0x8, 0x0}, {0, 0}, {0, 0}}},  // 18 GM_PLY_ST_PUSH
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // 19 GM_PLY_ST_HOMING
    {{{0x10000002, 0x10}, {0x10000002, 0x10}, {0, 0}, {0, 0}, {0, 0}}},  // 20 GM_PLY_ST_HOMING_REBOUND
    {{{0x50000000, 0x0}, {0x50000000, 0x0}, {0, 0}, {0, 0}, {0, 0}}},  // 21 GM_PLY_ST_AIR_DASH
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // 22 GM_PLY_ST_HURT
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // 23 GM_PLY_ST_DEAD
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // 24 GM_PLY_ST_TRANSFORM
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // 25 GM_PLY_ST_VICTORY
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // 26 GM_PLY_ST_HALT
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // 27 GM_PLY_ST_CLEAR_DEMO
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // 28 GM_PLY_ST_CLEAR_RUN
    {{{0x50000002, 0x10}, {0x50000002, 0x10}, {0, 0}, {0x50000000, 0x0}, {0x50000000, 0x0}}},  // 29 GM_PLY_ST_SPRING
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // 30 GM_PLY_ST_ROCK_PUSH
    {{{0x800000, 0x8}, {0x800000, 0x8}, {0, 0}, {0x800000, 0x8}, {0x800000, 0x8}}},  // 31 GM_PLY_ST_ROCK_RIDE
    {{{0x0, 0x8}, {0x0, 0x8}, {0, 0}, {0x0, 0x8}, {0x0, 0x8}}},  // 32 GM_PLY_ST_PULLEY
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // 33 GM_PLY_ST_BREATHE
    {{{0x8800008, 0x8}, {0x8800008, 0x8}, {0, 0}, {0x8000008, 0x8}, {0x8000008, 0x8}}},  // 34 GM_PLY_ST_DASH_PANEL
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // 35 GM_PLY_ST_ROPE
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // 36 GM_PLY_ST_WATER_SLIDE
    {{{0x20800000, 0x0}, {0x20800000, 0x0}, {0, 0}, {0x20800000, 0x0}, {0x20800000, 0x0}}},  // 37 GM_PLY_ST_FORCE_SPIN
    {{{0x800000, 0x8}, {0x800000, 0x8}, {0, 0}, {0x800000, 0x8}, {0x800000, 0x8}}},  // 38 GM_PLY_ST_CORKSCREW
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // 39 GM_PLY_ST_WAIT
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // 40 GM_PLY_ST_STOPPER
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // 41 GM_PLY_ST_CANNON_IN
    {{{0x40000002, 0x10}, {0x40000002, 0x10}, {0, 0}, {0, 0}, {0, 0}}},  // 42 GM_PLY_ST_CANNON_SHOT
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // 43 GM_PLY_ST_UP_BUMPER
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // 44 GM_PLY_ST_SEESAW
    {{{0x20000000, 0x0}, {0x20000000, 0x0}, {0, 0}, {0x20000000, 0x0}, {0x20000000, 0x0}}},  // 45 GM_PLY_ST_FLIPPER_ROLL
    {{{0x50000002, 0x10}, {0x50000002, 0x10}, {0, 0}, {0x50000002, 0x10}, {0x50000002, 0x0}}},  // 46 GM_PLY_ST_BOUNCE
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // 47 GM_PLY_ST_FLIPPER_SHOT
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // 48 GM_PLY_ST_CATAPULT_HOLD
    {{{0x40000002, 0x10}, {0x40000002, 0x10}, {0, 0}, {0x40000002, 0x10}, {0x40000002, 0x10}}},  // 49 GM_PLY_ST_CATAPULT_SHOT
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // 50 GM_PLY_ST_CATAPULT_ROLL
    {{{0x8000000, 0x0}, {0x8000000, 0x0}, {0, 0}, {0x8000000, 0x0}, {0x8000000, 0x0}}},  // 51 GM_PLY_ST_FORCE_ROLL
    {{{0x8000000, 0x0}, {0x20000000, 0x0}, {0, 0}, {0x20000000, 0x0}, {0x20000000, 0x0}}},  // 52 GM_PLY_ST_FORCE_ROLL_BRAKE
    {{{0x30000000, 0x0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // 53 GM_PLY_ST_FORCE_ROLL_AIR
    {{{0x400000, 0x0}, {0x400000, 0x0}, {0, 0}, {0x400000, 0x0}, {0x400000, 0x0}}},  // 54 GM_PLY_ST_GEAR_RIDE
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // 55 GM_PLY_ST_TANK_HOLD
    {{{0x0, 0x10}, {0x0, 0x10}, {0, 0}, {0x0, 0x10}, {0x0, 0x10}}},  // 56 GM_PLY_ST_TANK_FLOAT
    {{{0x400000, 0x0}, {0x400000, 0x0}, {0, 0}, {0x400000, 0x0}, {0x400000, 0x0}}},  // 57 GM_PLY_ST_PIPE
    {{{0x50000002, 0x10}, {0x50000002, 0x10}, {0, 0}, {0x50000002, 0x0}, {0x50000002, 0x0}}},  // 58 GM_PLY_ST_STEAM_LAUNCH
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // 59 GM_PLY_ST_GIANT_RING
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // 60 GM_PLY_ST_HELD
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // 61 GM_PLY_ST_STAGGER
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // 62 GM_PLY_ST_ENDING_POSE
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // 63 GM_PLY_ST_ENDING_FLY
    {{{0x8, 0x0}, {0x8, 0x0}, {0, 0}, {0x8, 0x0}, {0x8, 0x0}}},  // 64 GM_PLY_ST_CART_TIP
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // 65 65, no state
    {{{0x50000002, 0x10}, {0x50000002, 0x10}, {0, 0}, {0x50000000, 0x0}, {0x50000000, 0x0}}},  // 66 GM_PLY_ST_FORCE_LAUNCH
    {{{0x400000, 0x0}, {0x400000, 0x0}, {0x400000, 0x0}, {0x400000, 0x0}, {0x400000, 0x0}}},  // 67 GM_PLY_ST_CARD_ROAD
    {{{0x40000000, 0x0}, {0x40000000, 0x0}, {0x40000000, 0x0}, {0x40000000, 0x0}, {0x40000000, 0x0}}},  // 68 GM_PLY_ST_CART_JUMP
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // 69 GM_PLY_ST_CUTSCENE
    {{{0x10000000, 0x0}, {0x10000000, 0x0}, {0x10000000, 0x0}, {0x10000000, 0x0}, {0x10000000, 0x0}}},  // 70 GM_PLY_ST_CART_BOARD
};
// clang-format on

constexpr auto kByKind = [] {
    // kRows is written state by state, which keeps the kinds of one state side by side for
    // editing, but a reader of gmPlyStateAttrs picks a kind first and a state second. This lambda
    // runs at compile time and turns the table round. The braces after b zero the whole block
    // before the loops fill it, because a constant evaluation before C++20 accepts no
    // uninitialised local.
    struct Blocks {
        // Kind position first, state second: the GM_PLY_STATE_COUNT attributes of one kind then
        // lie next to each other, so a plain pointer to the first of them can be indexed by state
        // id.
        GM_PLY_STATE_ATTR rows[GM_PLY_KIND_ROWS][GM_PLY_STATE_COUNT];
    } b{};
    // Here kind is again the position 0 to 4. Traced for the fall of kind 5: position 3 and state
    // 16 copy kRows[16].kinds[3], which is {0x50000000, 0x0}, to rows[3][16]. gmPlyStateAttrs[5]
    // points to rows[3], so gmPlyStateAttrs[5][16] reads that same pair. A new kind with rows of
    // its own needs a further column in each row, a larger GM_PLY_KIND_ROWS and a pointer in
    // gmPlyStateAttrs.
    for (int kind = 0; kind < GM_PLY_KIND_ROWS; ++kind)
        for (int state = 0; state < GM_PLY_STATE_COUNT; ++state)
            b.rows[kind][state] = kRows[state].kinds[kind];
    // Returned by value into kByKind, which lives as long as the program. The pointers in
    // gmPlyStateAttrs refer to kByKind and not to the local b, so they stay valid. Both tables are
    // built from constants, so other files may read them even during start-up. Kinds 3 and 4 point
    // to the very rows of kind 0, so an edit to a kind 0 cell changes three kinds at once.
    return b;
}();

}  // namespace

// By kind: 3 and 4 (not assigned) take the normal kind's rows.
const GM_PLY_STATE_ATTR* const gmPlyStateAttrs[GM_PLY_KIND_COUNT] = {
    kByKind.rows[0], kByKind.rows[1], kByKind.rows[2], kByKind.rows[0],
    kByKind.rows[0], kByKind.rows[3], kByKind.rows[4],
};
