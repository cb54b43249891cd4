// The physics copy of every kind, with its thresholds, the under-water and
// speed-up changes and the slope threshold by play.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/player/gm_ply_table.h"

namespace {

constexpr int32_t kAny = -1;
constexpr int32_t kFrame = 4096;

struct Case {
    const char* name;
    uint8_t kind;
    uint32_t plyFlags;
    FX32 speedUp;
    uint32_t status;
    // Expected values; kAny is not checked.
    int32_t jump, gravity, topSpeed, accel, speed50, decel, spinMax, airTopSpeed, threshold,
        fallLimit, fallOffDelay;
};

TEST(PlayerPhysics, TheRowsWithWaterSpeedUpAndPlay) {
    const Case cases[] = {
        {"kind 0", 0, 0, 0, 0, 23130, 680, 36864, 145, 18432, 1024, 40960, 36864, 192, 61440,
         24 * kFrame},
        {"kind 0 under water", 0, GM_PLY_FLAG_UNDER_WATER, 0, 0, 17347, 340, kAny, kAny, kAny, kAny,
         kAny, kAny, kAny, kAny, kAny},
        {"kind 1 speed-up", 1, 0, 100, 0, 32703, kAny, 61440, 870, 30720, 4096, 61440, 61440, kAny,
         kAny, kAny},
        {"kind 0 speed-up", 0, 0, 100, 0, 23130, kAny, 61440, 290, 18432, 2048, 61440, 61440, kAny,
         kAny, kAny},
        {"kind 2 in the special stage", 2, 0, 0, GS_STATUS_SPECIAL_STAGE, 16384, 312, kAny, kAny,
         kAny, kAny, kAny, kAny, 1, 24576, 24 * kFrame},
        {"kind 5 in the cart", 5, GM_PLY_FLAG_IN_CART, 0, 0, 19275, 680, 40960, kAny, kAny, 512,
         kAny, kAny, 512, kAny, 120 * kFrame},
        {"kind 6 in the cart", 6, GM_PLY_FLAG_IN_CART, 0, 0, 27252, kAny, 45056, 435, kAny, kAny,
         kAny, kAny, 512, kAny, 120 * kFrame},
        {"an unassigned kind", 4, 0, 0, 0, 23130, 680, 36864, kAny, kAny, kAny, kAny, kAny, 192,
         kAny, kAny},
    };
    auto p = std::make_unique<GM_PLY_WORK>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(static_cast<void*>(p.get()), 0, sizeof(GM_PLY_WORK));
        p->kind = c.kind;
        p->plyFlags = c.plyFlags;
        p->speedUpTimer = c.speedUp;
        gsGameStatus.statusFlag = c.status;
        gmPlySetPhysics(&p->obj);
        const auto check = [](int32_t expected, int32_t actual, const char* what) {
            if (expected != kAny) {
                EXPECT_EQ(expected, actual) << what;
            }
        };
        check(c.jump, p->jumpSpeed, "jump");
        check(c.gravity, p->obj.gravity, "gravity");
        check(c.topSpeed, p->topSpeed, "top speed");
        check(c.accel, p->accel, "accel");
        check(c.speed50, p->speed50, "speed50");
        check(c.decel, p->decel, "decel");
        check(c.spinMax, p->spinMax, "spin maximum");
        check(c.airTopSpeed, p->airTopSpeed, "air top speed");
        check(c.threshold, p->obj.groundMode, "slope threshold");
        check(c.fallLimit, p->obj.fallLimit, "fall limit");
        check(c.fallOffDelay, p->fallOffDelay, "fall-off delay");
    }
    gsGameStatus.statusFlag = 0;
}

// The thresholds are the top speed's shares in double precision, truncated;
// the object part and the times come from the row.
TEST(PlayerPhysics, ThresholdsTimesAndTheObjectPart) {
    auto p = std::make_unique<GM_PLY_WORK>();
    std::memset(static_cast<void*>(p.get()), 0, sizeof(GM_PLY_WORK));
    gsGameStatus.statusFlag = 0;
    gmPlySetPhysics(&p->obj);
    EXPECT_EQ(5529, p->speed15);  // 5529.6
    EXPECT_EQ(11059, p->speed30);
    EXPECT_EQ(14745, p->speed40);
    EXPECT_EQ(16588, p->speed45);
    EXPECT_EQ(18432, p->speed50);
    EXPECT_EQ(1800 * kFrame, p->airTimeMax);
    EXPECT_EQ(180 * kFrame, p->hurtBlinkTime);
    EXPECT_EQ(192, p->obj.slopeFactor);
    EXPECT_EQ(53248, p->obj.speedLimit);
    EXPECT_EQ(7168, p->obj.pushLimit);
    // The speed-up keeps the thresholds of the normal top speed.
    p->kind = 1;
    p->speedUpTimer = kFrame;
    gmPlySetPhysics(&p->obj);
    EXPECT_EQ(30720, p->speed50);
    EXPECT_EQ(9216, p->speed15);
}

// The kind is a byte of the shared work: one beyond the tables (written by
// anything but creation) takes the normal kind's state tables.
TEST(PlayerPhysics, AKindBeyondTheTablesTakesTheNormalTables) {
    auto p = std::make_unique<GM_PLY_WORK>();
    for (const auto& [kind, row] : {std::pair{2, 2}, {6, 6}, {7, 0}, {255, 0}}) {
        SCOPED_TRACE(kind);
        p->kind = static_cast<uint8_t>(kind);
        gmPlyTakeKindTables(p.get());
        EXPECT_EQ(gmPlyStateTables[row], p->stateEntry);
        EXPECT_EQ(gmPlyStateAttrs[row], p->stateAttrTable);
    }
}

}  // namespace
