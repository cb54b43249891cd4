// The final boss's tables: the captured nodes, the override nodes, the box
// rows, the motion rows, the weighted attack rows and the choice -> state map.
#include "game/enemy/gm_boss_final.h"

namespace {

// Supplies constant data that is looked up by position and holds no running state. Row order is
// therefore part of the meaning: inserting or moving a row changes what every later index selects.
// The first number of each weighted entry is a choice, and the last table turns that choice into a
// state, so those two must be changed together.
constexpr float kStep = 0.125f;
// A motion row: motion, loop, speed, blend, blend step (keep and hold unused).
constexpr GM_BOSS_MOTION_REC rec(uint16_t motion, uint8_t loop, float speed, uint32_t blend,
                                 float step = kStep) {
    // With the default step of 0.125 a blend from 0 to 1 takes 8 steps; a row giving 0.05 takes 20
    // and one giving 0.0625 takes 16.
    return GM_BOSS_MOTION_REC{motion, 0, loop, speed, blend, step, 0};
}

// One bit per box column, combined in a mask for each group. A box with its bit clear stays off
// even when its corners are filled in, as in row 6.
constexpr uint8_t kDef = 0x1;
constexpr uint8_t kAtk = 0x2;

}  // namespace

// The place in the list is the item number and the value is the node, so entries cannot be sorted.
const int32_t gmBossFinalCaptureNodes[GM_BOSS_FINAL_ITEMS] = {2,  12, 20, 11, 18, 29, 7, 15,
                                                              30, 31, 26, 27, 28, 3,  4, 5};
// Nodes 23, 24 and 25 appear only here; the other seven are also captured above.
const int32_t gmBossFinalOverrideNodes[GM_BOSS_FINAL_ENTRIES] = {26, 27, 28, 3,  4,
                                                                 5,  23, 24, 25, 29};

// Per group: defence, attack, touch boxes.
const GM_BOSS_FINAL_BOX_ROW gmBossFinalBoxTable[GM_BOSS_FINAL_BOX_ROWS] = {
    // 0
    {0,
     0,
     {kAtk, kAtk, kDef},
     {{{}, {-24, -24, 24, 24}, {}}, {{}, {-24, -24, 24, 24}, {}}, {{-32, -32, 32, 32}, {}, {}}}},
    // 1
    {1,
     1,
     {kAtk, kAtk, kDef | kAtk},
     {{{}, {-24, -24, 24, 24}, {}},
      {{}, {-24, -24, 24, 24}, {}},
      {{-16, -16, 16, 16}, {-32, -32, 32, 32}, {}}}},
    // 2
    {0, 0, {0, 0, 0}, {}},
    // 3
    {0, 0, {0, 0, kDef | kAtk}, {{}, {}, {{-16, -16, 16, 16}, {-32, -32, 32, 48}, {}}}},
    // 4
    {1, 1, {0, 0, kDef | kAtk}, {{}, {}, {{-16, -16, 16, 16}, {-32, -32, 32, 48}, {}}}},
    // 5
    {1, 1, {0, 0, kDef | kAtk}, {{}, {}, {{-16, -16, 16, 16}, {-32, -32, 32, 48}, {}}}},
    // 6: the attack box of group 2 is set but stays off
    {0,
     0,
     {kAtk, kAtk, kDef},
     {{{}, {-24, -24, 24, 24}, {}},
      {{}, {-24, -24, 24, 24}, {}},
      {{-32, -32, 32, 32}, {-16, -16, 16, 16}, {}}}},
    // 7
    {0, 0, {0, 0, 0}, {}},
    // 8
    {0,
     0,
     {kAtk, kAtk, kDef},
     {{{}, {-24, -24, 24, 24}, {}}, {{}, {-24, -24, 24, 24}, {}}, {{-32, -32, 32, 32}, {}, {}}}},
    // 9
    {1,
     0,
     {kAtk, kAtk, kDef},
     {{{}, {-24, -24, 24, 24}, {}}, {{}, {-24, -24, 24, 24}, {}}, {{-32, -32, 32, 32}, {}, {}}}},
    // 10
    {0, 0, {0, 0, 0}, {}},
};

// The row number is not the motion number: row 4 plays motion 13 and row 32 plays motion 8. Motion
// 0 has five rows, which differ in looping and blending: rows 0 and 1 loop without a blend, 3 and
// 20 blend in at different steps, and 39 plays once.
const GM_BOSS_MOTION_REC gmBossFinalMotionTable[GM_BOSS_FINAL_MOTION_ROWS] = {
    // 0-3
    rec(0, 1, 1, 0),
    rec(0, 1, 1, 0),
    rec(1, 0, 1, 0),
    rec(0, 1, 1, 1, 0.05f),
    // 4-11
    rec(13, 0, 1, 1),
    rec(14, 0, 6, 0),
    rec(15, 0, 1, 0),
    rec(16, 0, 4, 1),
    rec(17, 0, 6, 0),
    rec(18, 0, 1, 0),
    rec(19, 0, 4, 1),
    rec(20, 0, 1, 1),
    // 12-19
    rec(21, 0, 6, 0),
    rec(22, 0, 1, 0),
    rec(23, 0, 4, 1),
    rec(24, 0, 6, 0),
    rec(25, 0, 1, 0),
    rec(26, 0, 4, 1),
    rec(27, 0, 1, 1),
    rec(28, 0, 1, 1),
    // 20-25
    rec(0, 1, 1, 1, 0.0625f),
    rec(3, 1, 1, 0),
    rec(4, 0, 1, 0),
    rec(5, 1, 1, 1),
    rec(6, 1, 1, 0),
    rec(7, 0, 1, 0),
    // 26-31
    rec(29, 0, 1, 0),
    rec(30, 0, 1, 0),
    rec(31, 1, 1, 0),
    rec(32, 1, 1, 0),
    rec(33, 0, 1, 0),
    rec(34, 1, 1, 0),
    // 32-39
    rec(8, 0, 1, 0),
    rec(9, 0, 1, 0),
    rec(10, 0, 1, 0),
    rec(11, 0, 1, 0),
    rec(40, 0, 1, 0),
    rec(41, 1, 1, 0),
    rec(42, 0, 1, 0),
    rec(0, 0, 1, 0),
    // 40-45
    rec(12, 1, 1, 0),
    rec(35, 1, 1, 1),
    rec(36, 0, 1, 1),
    rec(37, 1, 1, 0),
    rec(38, 0, 1, 0),
    rec(39, 0, 1, 0),
};

// Each entry begins with a choice and its weight. The weights of a row add up to 4096 or just
// under: 2048, 819 and 1228 make 4095, or about 50, 20 and 30 percent. Entries of zeros fill up
// rows with two candidates and carry no weight.
const GM_BOSS_FINAL_CANDIDATE gmBossFinalWeightRows[GM_BOSS_FINAL_WEIGHT_ROWS][3] = {
    {{3, 2048, 0}, {6, 819, 0}, {7, 1228, 1}},
    {{4, 2048, 0}, {5, 2048, 0}, {0, 0, 0}},
    {{10, 409, 0}, {13, 409, 0}, {14, 3276, 1}},
    {{11, 2048, 0}, {12, 2048, 0}, {0, 0, 0}},
};

// Several choices can share a state: 2, 3 and 4 all lead to state 2, while 7 leads to 8. From the
// first weighted row, choices 3, 6 and 7 thus give states 2, 5 and 8.
const int32_t gmBossFinalChoiceState[GM_BOSS_FINAL_CHOICES] = {0, 1, 2, 2, 2, 5, 5, 8, 10,
                                                               3, 3, 3, 6, 6, 9, 9, 7};
