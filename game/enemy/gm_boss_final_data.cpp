// The final boss's constant tables for its attacks, hands, turret, phase
// change and defeat, and the pure rules that read them.
#include <cmath>

#include "game/enemy/gm_boss_final_data.h"
#include "game/enemy/gm_boss_node.h"

namespace {

// Constant rows drive the attacks, and small functions turn life, frame or a random value into a
// row or a number. The functions keep no state: running values such as the beep interval and the
// sound accumulator belong to the caller and are updated through pointers. Several lookups scan
// from the top, so row order is part of the data.
constexpr GM_BOSS_FINAL_POSE_ANGLES kZero{0, 0, 0};
constexpr GM_BOSS_FINAL_POSE_ANGLES y(int16_t a) { return GM_BOSS_FINAL_POSE_ANGLES{0, a, 0}; }
constexpr GM_BOSS_FINAL_POSE_ANGLES xy(int16_t a, int16_t b) {
    return GM_BOSS_FINAL_POSE_ANGLES{a, b, 0};
}
constexpr GM_BOSS_FINAL_POSE_JOINT move(GM_BOSS_FINAL_POSE_ANGLES a, GM_BOSS_FINAL_POSE_ANGLES b) {
    return GM_BOSS_FINAL_POSE_JOINT{a, b};
}
constexpr GM_BOSS_FINAL_POSE_JOINT stay(GM_BOSS_FINAL_POSE_ANGLES a) {
    return GM_BOSS_FINAL_POSE_JOINT{a, a};
}

// Degrees as 16-bit angles.
constexpr int16_t k30 = 5461, kM35 = -6371, kM40 = -7281, kM60 = -10922, kM90 = -16383,
                  kM100 = -18204, kM86 = -15655, k10 = 1820, kM30 = -5461;

}  // namespace

// Each row starts from the pose where the previous one ended, and the last returns to zero;
// breaking that chain would make a joint jump. Rows that hold a pose carry a count and a zero
// rate, while moving rows carry a rate and a zero count.
const GM_BOSS_FINAL_POSE_KEY gmBossFinalPoseTable[GM_BOSS_FINAL_POSE_KEYS] = {
    {0, 0.05f, {move(kZero, y(k30)), move(kZero, y(kM35)), move(kZero, y(kM40))}},
    {10, 0.0f, {stay(y(k30)), stay(y(kM35)), stay(y(kM40))}},
    {0, 0.2f, {move(y(k30), y(kM60)), move(y(kM35), kZero), move(y(kM40), kZero)}},
    {0, 0.2f, {move(y(kM60), xy(kM30, kM90)), move(kZero, y(k10)), stay(kZero)}},
    {0, 0.5f, {move(xy(kM30, kM90), xy(kM30, kM100)), stay(y(k10)), stay(kZero)}},
    {0, 0.5f, {move(xy(kM30, kM100), xy(kM30, kM86)), stay(y(k10)), stay(kZero)}},
    {0, 0.5f, {move(xy(kM30, kM86), xy(kM30, kM90)), stay(y(k10)), stay(kZero)}},
    {60, 0.0f, {stay(xy(kM30, kM90)), stay(y(k10)), stay(kZero)}},
    {0, 0.05f, {move(xy(kM30, kM90), kZero), move(y(k10), kZero), stay(kZero)}},
};

// Frames must ascend, because gmBossFinalWalkSegment keeps the last mark it has passed.
const GM_BOSS_FINAL_WALK_MARK gmBossFinalPlantTable[GM_BOSS_FINAL_PLANT_SEGMENTS] = {
    {0.0f, GM_BOSS_FINAL_ITEM_LEG_B},
    {60.0f, GM_BOSS_FINAL_ITEM_LEG_A},
    {142.0f, GM_BOSS_FINAL_ITEM_LEG_B},
    {222.0f, GM_BOSS_FINAL_ITEM_LEG_A},
};
const GM_BOSS_FINAL_WALK_MARK gmBossFinalStepTable[GM_BOSS_FINAL_STEP_SEGMENTS] = {
    {0.0f, 1}, {59.0f, 0}, {140.0f, 1}, {220.0f, 0}, {298.0f, 1},
};

// Life limits must ascend, since the first row that fits is used. The weights in a row total 4095
// or 4096, enough to cover a 12-bit draw; zero weights are padding.
const GM_BOSS_FINAL_HOVER_ROW gmBossFinalHoverTable[GM_BOSS_FINAL_HOVER_ROWS] = {
    {4, {{2457, 60}, {1638, 30}, {0, 0}}},
    {8, {{2048, 120}, {1228, 60}, {819, 30}}},
    {17, {{4096, 150}, {0, 0}, {0, 0}}},
};

const GM_BOSS_FINAL_VOLLEY gmBossFinalVolleyTable[GM_BOSS_FINAL_VOLLEY_ROWS] = {
    {1, 0, 0}, {2, 300, 5}, {4, 300, 3}, {8, 480, 3}, {33, 0, 0},
};

namespace {
// kD is about 0.7 of kS, so a diagonal push is nearly as long as a straight one: 2867 on both axes
// gives about 4054.
constexpr int32_t kS = 4096, kD = 2867;
}  // namespace

// Each push lasts three steps, then two at rest, and is followed by its opposite, so the offsets
// sum to zero.
const int32_t gmBossFinalShakeTable[GM_BOSS_FINAL_SHAKE_STEPS][2] = {
    {0, kS},    {0, kS},    {0, kS},   {0, 0},    {0, 0},    {0, -kS},  {0, -kS},  {0, -kS},
    {0, 0},     {0, 0},     {kD, kD},  {kD, kD},  {kD, kD},  {0, 0},    {0, 0},    {-kD, -kD},
    {-kD, -kD}, {-kD, -kD}, {0, 0},    {0, 0},    {-kD, kD}, {-kD, kD}, {-kD, kD}, {0, 0},
    {0, 0},     {kD, -kD},  {kD, -kD}, {kD, -kD}, {0, 0},    {0, 0},    {-kS, 0},  {-kS, 0},
    {-kS, 0},   {0, 0},     {0, 0},    {kS, 0},   {kS, 0},   {kS, 0},   {0, 0},    {0, 0},
};

const int32_t gmBossFinalCamShake[GM_BOSS_FINAL_CAM_SHAKES][3] = {
    {0, 4, 0}, {0, 4, 0}, {0, 8, 0}, {0, 8, 0}, {0, 8, 0}, {0, 16, 0},
};

namespace {
constexpr GM_BOSS_FINAL_BREAK_ENTRY kept(int32_t node) {
    return GM_BOSS_FINAL_BREAK_ENTRY{node, GM_NODE_XFORM_REPLACE, GM_NODE_XFORM_KEEP_SCALE};
}
constexpr GM_BOSS_FINAL_BREAK_ENTRY hung(int32_t node) {
    return GM_BOSS_FINAL_BREAK_ENTRY{node, GM_NODE_XFORM_AFTER, GM_NODE_XFORM_PARENT_FRAME};
}
}  // namespace

// The six nodes built with kept are the same six listed in gmBossFinalPieceTable, so a change to
// one table concerns the other.
const GM_BOSS_FINAL_BREAK_ENTRY gmBossFinalBreakTable[GM_BOSS_FINAL_BREAK_ENTRIES] = {
    kept(26), kept(3),  kept(7),  kept(15), hung(27), hung(4),  hung(28), hung(5),
    hung(8),  hung(16), hung(9),  hung(17), hung(10), hung(22), hung(14), hung(21),
    kept(11), kept(18), hung(12), hung(20), hung(13), hung(19),
};

const GM_BOSS_FINAL_PIECE gmBossFinalPieceTable[GM_BOSS_FINAL_PIECES] = {
    {26, 12, 10}, {3, 15, 30}, {7, 6, 80}, {15, 7, 90}, {11, 3, 80}, {18, 4, 90},
};

// ---- rules ----

int32_t gmBossFinalWalkSegment(const GM_BOSS_FINAL_WALK_MARK* table, int32_t count, float frame) {
    // Stays -1 when the frame lies before the first mark. In the plant table, frame 100 gives 1,
    // being past 60 but short of 142.
    int32_t seg = -1;
    for (int32_t i = 0; i < count; ++i)
        if (frame >= table[i].frame)
            seg = i;
    return seg;
}

// The interval shrinks on every call but is only read when the countdown runs out, so beeps speed
// up down to one per 10 calls. Starting both at 60 on level 1, the 60th call beeps with the
// interval at 52.5 and reloads 52.
int gmBossFinalBeepStep(float* interval, int32_t* countDown, int32_t alarmLevel) {
    *interval -= alarmLevel == 1 ? 0.125f : 0.25f;
    if (*interval < 0.0f)
        *interval = 0.0f;
    if (--*countDown > 0)
        return 0;
    *countDown = static_cast<int32_t>(*interval > 10.0f ? *interval : 10.0f);
    return 1;
}

const char* gmBossFinalBeepCue(int32_t alarmLevel) {
    return alarmLevel == 1 ? "FinalBoss21" : "FinalBoss05";
}

int32_t gmBossFinalBackHopSpeed(int32_t forward) {
    // Rounds halves away from zero: 4096 gives -3072, and 2 gives -2.
    return static_cast<int32_t>(std::lround(static_cast<double>(forward) * -0.75));
}

// Life 6 uses the row for 8, where r 2048 gives 120 frames and r 3000 gives 60. An r above the
// row's total takes its last weighted entry, and life above 17 gives 0.
int32_t gmBossFinalHoverFrames(int32_t bossLife, int32_t r) {
    for (const GM_BOSS_FINAL_HOVER_ROW& row : gmBossFinalHoverTable) {
        if (bossLife > row.lifeMax)
            continue;
        int32_t sum = 0;
        int32_t last = 0;
        for (const GM_BOSS_FINAL_HOVER_PICK& p : row.pick) {
            if (p.weight <= 0)
                continue;
            sum += p.weight;
            last = p.frames;
            if (sum >= r)
                return p.frames;
        }
        return last;
    }
    return 0;
}

const GM_BOSS_FINAL_VOLLEY* gmBossFinalVolleyFor(int32_t bossLife) {
    for (const GM_BOSS_FINAL_VOLLEY& row : gmBossFinalVolleyTable)
        if (row.lifeMax >= bossLife)
            return &row;
    // Life beyond the table still gets the last row, so the result is never null.
    return &gmBossFinalVolleyTable[GM_BOSS_FINAL_VOLLEY_ROWS - 1];
}

float gmBossFinalSweepProgress(int32_t framesLeft) {
    // Progress follows a circular arc, slow at first and steep at the end: 241 frames left gives
    // 0, 121 about 0.19, and 1 gives 1.
    const float u = 1.0f - static_cast<float>(framesLeft - 1) / 240.0f;
    const float p = (1.0f - std::sqrt(1.0f - 0.81f * u * u)) / (1.0f - std::sqrt(0.19f));
    return p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);
}

float gmBossFinalSweepX(float left, float right, float target, float progress, int32_t dir) {
    // The path is a distance folded into legs of 512, running from left on even legs and from
    // right on odd ones, so right should equal left + 512. The offsets make it end on target: at
    // progress 1 they add up to 4096, eight legs, for dir 0, and to 3584, seven legs, otherwise.
    const float d = dir == 0 ? (target - left) + 768.0f + 3328.0f * progress
                             : (right - target) + 256.0f + 3328.0f * progress;
    const float s = std::floor(d / 512.0f);
    const float h = d - s * 512.0f;
    return (static_cast<int64_t>(s) % 2 == 0) ? left + h : right - h;
}

int gmBossFinalEmitterSoundDue(float* accumulator, float rate) {
    // Adding only below 1 lets a surplus drain at one sound per call instead of piling up. A rate
    // of 0.25 from zero fires on every fourth call, and rates of 1 or more fire on each.
    if (*accumulator < 1.0f)
        *accumulator += rate;
    if (*accumulator >= 1.0f) {
        *accumulator -= 1.0f;
        return 1;
    }
    return 0;
}
