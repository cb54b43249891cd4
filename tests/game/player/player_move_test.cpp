// The player's movers on the stage harness: the run-up with its fade, the
// stick's share of the top speed and the easing limit, a carried landing
// speed, steep ground, rolling and air friction, the cart uphill, the
// landing, the post-state slot and the homing target search.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_map_event_rec.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/player/gm_ply_local.h"
#include "game/player/gm_ply_table.h"
#include "library/morwell/source/library/ky_pad.h"
#include "tests/game/stage/golden_trace.h"
#include "tests/game/stage/stage_harness.h"

namespace {

constexpr FX32 kFrame = 4096;

// Rows that run one mover each, so the movers are seen without the states:
// standing runs the ground mover, the fall the air mover, the roll rolling
// friction.
const auto kRows = [] {
    struct Rows {
        GM_PLY_STATE_ATTR rows[GM_PLY_STATE_COUNT];
    } r{};
    r.rows[GM_PLY_ST_STAND] = {GM_PLY_ATTR_GROUND_MOVER, 0};
    r.rows[GM_PLY_ST_FALL] = {GM_PLY_ATTR_AIR_MOVER, GM_PLY_INPUT_HOMING};
    r.rows[GM_PLY_ST_ROLL] = {GM_PLY_ATTR_ROLL_FRICTION, 0};
    return r;
}();
const GM_PLY_PROC kNoEntries[GM_PLY_STATE_COUNT] = {};

// A long flat floor whose top lies at y = 384.
std::string flatGrid(int columns) {
    std::string grid;
    for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < columns; ++col)
            grid += std::string(col == 0 ? "" : " ") + (row >= 6 ? "full" : ".");
        grid += "\n";
    }
    return grid;
}

constexpr int32_t kStandY = 370;  // the player's y standing on that floor

class PlayerMove : public StageHarness {
protected:
    void SetUp() override {
        StageHarness::SetUp();
        gmMainWork = GM_MAIN_WORK{};
        gmMainWork.waterLevel = 0xFFFF;  // no water
    }
    void TearDown() override {
        StageHarness::TearDown();
        gmMainWork = GM_MAIN_WORK{};
        gsGameStatus = GS_GAME_STATUS{};
    }

    // The player standing at x on the floor, its movers chosen by kRows.
    GM_PLY_WORK* create(int32_t x, int32_t kind = 0) {
        gmMainWork.checkpointX = x * kPixel;
        gmMainWork.checkpointY = kStandY * kPixel;
        GM_OBJ_WORK* obj = gmPlyCreate(kind, 0, 0);
        EXPECT_NE(obj, nullptr);
        gmMainWork.player = obj;
        GM_PLY_WORK* p = reinterpret_cast<GM_PLY_WORK*>(obj);
        p->stateEntry = kNoEntries;
        p->stateAttrTable = kRows.rows;
        p->stateProc = nullptr;
        p->speedLimit = p->topSpeed;
        return p;
    }
    void setState(GM_PLY_WORK* p, int32_t state) { gmPlyChangeState(&p->obj, state); }
    // The pad's stick x of every frame from now on.
    void stickX(int16_t* value) {
        script([value](int) { kyPad[0].leftX = *value; });
    }
};

TEST_F(PlayerMove, TheRunUpFadesIntoTheTopSpeed) {
    loadWorld(flatGrid(220));
    GM_PLY_WORK* p = create(40);
    holdPad(KY_PAD_RIGHT, 720);
    std::vector<FX32> speed;
    script([&](int) { speed.push_back(p->obj.groundSpeed); });
    frames(720);
    speed.push_back(p->obj.groundSpeed);
    // Full acceleration up to 40 % of the top speed, then ever less of it.
    EXPECT_EQ(145, speed[2] - speed[1]);
    int first = 0;
    while (speed[first] < p->speed40)
        ++first;
    EXPECT_EQ(102, first);
    FX32 lastGain = 145;
    for (size_t i = first + 1; i < speed.size(); ++i) {
        const FX32 gain = speed[i] - speed[i - 1];
        ASSERT_LE(gain, lastGain) << i;
        ASSERT_GE(gain, 0) << i;
        lastGain = gain;
        ASSERT_LE(speed[i], 36864) << i;
    }
    EXPECT_EQ(36864, speed.back());
    EXPECT_EQ(kStandY * kPixel, p->obj.pos.y);
    // At the limit the acceleration is a thirty-second of itself; the reduced
    // acceleration is truncated (145 x 128 / 4096 = 4.53, halfway 74.77).
    EXPECT_EQ(4, gmPlyFadeAccel(145, 36864, p->speed40, 36864));
    EXPECT_EQ(74, gmPlyFadeAccel(145, 14745 + 11059, 14745, 36864));
    EXPECT_EQ(-74, gmPlyFadeAccel(-145, 14745 + 11059, 14745, 36864));
}

TEST_F(PlayerMove, TheStickCapsTheSpeedAndEasingLowersTheLimitByTheFriction) {
    loadWorld(flatGrid(200));
    GM_PLY_WORK* p = create(40);
    int16_t stick = 6144;  // three quarters of the full-speed share
    stickX(&stick);
    holdPad(KY_PAD_RIGHT, 607);
    holdPad(0, 50);
    frames(600);
    EXPECT_EQ(27648, p->speedLimit);
    EXPECT_EQ(27648, p->obj.groundSpeed);
    stick = 5000;  // a limit of 22500
    std::vector<FX32> limits;
    for (int i = 0; i < 7; ++i) {
        frame();
        limits.push_back(p->speedLimit);
    }
    // The eased limit steps by the whole friction, one step past the
    // stick's share, and takes the share on the next frame.
    EXPECT_EQ((std::vector<FX32>{26624, 25600, 24576, 23552, 22528, 21504, 22500}), limits);
    EXPECT_GT(p->obj.groundSpeed, 21504);
    EXPECT_LT(p->obj.groundSpeed, 22500);
    // Letting go gives the full top speed as the limit at once.
    const FX32 before = p->obj.groundSpeed;
    frame();
    EXPECT_EQ(36864, p->speedLimit);
    EXPECT_EQ(before - 1024, p->obj.groundSpeed);

    // The fade never amplifies when the limit eases below its start.
    EXPECT_EQ(145 * (4096 - 3968) / 4096, gmPlyFadeAccel(145, 20000, 14745, 10000));
    EXPECT_EQ(145, gmPlyFadeAccel(145, 14745, 14745, 10000));
}

TEST_F(PlayerMove, ALandingAtThirteenPixelsKeepsItsSpeedAsTheCarry) {
    loadWorld(flatGrid(200));
    GM_PLY_WORK* p = create(40);
    frame();
    p->obj.vel.x = 13 * kPixel;
    gmPlyLand(&p->obj, 0);
    EXPECT_EQ(13 * kPixel, p->obj.groundSpeed);
    EXPECT_EQ(13 * kPixel, p->carrySpeed);
    holdPad(KY_PAD_RIGHT, 30);
    frames(30);
    EXPECT_EQ(13 * kPixel, p->obj.groundSpeed);
    // Without input friction takes it down and the carry follows, until
    // the normal limit holds again.
    frame();
    EXPECT_EQ(13 * kPixel - 1024, p->obj.groundSpeed);
    EXPECT_EQ(13 * kPixel, p->carrySpeed);
    frame();
    EXPECT_EQ(13 * kPixel - 1024, p->carrySpeed);
    frames(40);
    EXPECT_LT(p->obj.groundSpeed, 36864);

    // A spring's speed is capped by the slope cap.
    p->obj.vel.x = 15 * kPixel;
    p->obj.groundSpeed = 0;
    gmPlyLand(&p->obj, 0);
    EXPECT_EQ(53248, p->carrySpeed);
}

TEST_F(PlayerMove, FrictionSkipsSteepGroundAndRollingFrictionDependsOnTheHeldDirection) {
    loadWorld(flatGrid(40));
    GM_PLY_WORK* p = create(40);
    GM_OBJ_WORK* o = &p->obj;
    struct Case {
        const char* what;
        uint16_t body;
        bool roll;
        uint16_t held;
        FX32 from, to;
    };
    const Case cases[] = {
        {"flat, no input", 0, false, 0, 20000, 20000 - 1024},
        {"30 degrees, no input", 0x1555, false, 0, 20000, 20000 - 1024},
        {"a 60-degree wall slides", 0x2AAA, false, 0, 20000, 20000},
        {"a 60-degree wall the other way", 0xD556, false, 0, -20000, -20000},
        {"rolling with the motion held", 0, true, GM_PLY_KEY_RIGHT, 20000, 20000 - 64},
        {"rolling without input", 0, true, 0, 20000, 20000 - 256},
        {"rolling against the motion", 0, true, GM_PLY_KEY_LEFT, 20000, 20000 - 256},
        {"rolling left with left held", 0, true, GM_PLY_KEY_LEFT, -20000, -20000 + 64},
        {"rolling stops at 0", 0, true, 0, 100, 0},
    };
    gsGameStatus.statusFlag |= GS_STATUS_MENU_START;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        o->angle.z = c.body;
        o->groundSpeed = c.from;
        p->keyHeld = c.held;
        p->speedLimit = p->topSpeed;
        if (c.roll)
            gmPlyRollFriction(o);
        else
            gmPlyGroundMove(o);
        EXPECT_EQ(c.to, o->groundSpeed);
    }
    // The roll's slope factor and threshold; none while friction is off.
    EXPECT_EQ(640, o->slopeFactor);
    EXPECT_EQ(640, o->groundMode);
    p->noDragTimer = 10 * kFrame;
    o->groundSpeed = 20000;
    gmPlyRollFriction(o);
    EXPECT_EQ(0, o->slopeFactor);
    EXPECT_EQ(20000, o->groundSpeed);
}

TEST_F(PlayerMove, AirBrakingByTiltAndWater) {
    loadWorld(flatGrid(40));
    GM_PLY_WORK* p = create(40);
    GM_OBJ_WORK* o = &p->obj;
    struct Case {
        const char* what;
        uint16_t body;
        uint32_t plyFlags;
        FX32 vx, gs;
    };
    const Case cases[] = {
        {"upright", 0, 0, 20000 - 2048, 20000 - 2048},
        {"tilted past 45 degrees", 0x4000, 0, 20000 - 512, 20000 - 2048},
        {"at exactly 0xE000", 0xE000, 0, 20000 - 512, 20000 - 2048},
        {"just within 45 degrees", 0xE001, 0, 20000 - 2048, 20000 - 2048},
        {"under water", 0, GM_PLY_FLAG_UNDER_WATER, 20000 - 1024, 20000 - 2048},
        {"air control locked", 0, GM_PLY_FLAG_AIR_LOCKED, 20000, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        o->angle.z = c.body;
        p->plyFlags = c.plyFlags;
        p->keyHeld = 0;
        p->carrySpeed = 5000;
        o->vel.x = 20000;
        o->groundSpeed = 20000;
        gmPlyAirMove(o);
        EXPECT_EQ(c.vx, o->vel.x);
        EXPECT_EQ(c.gs, o->groundSpeed);
        EXPECT_EQ(c.plyFlags & GM_PLY_FLAG_AIR_LOCKED ? 5000 : 0, p->carrySpeed);
    }
    // Holding against the motion brakes by the drag, then accelerates.
    p->plyFlags = 0;
    o->angle.z = 0;
    gsGameStatus.statusFlag |= GS_STATUS_MENU_START;
    p->keyHeld = GM_PLY_KEY_RIGHT;
    o->vel.x = -10000;
    o->groundSpeed = 0;
    gmPlyAirMove(o);
    EXPECT_EQ(-10000 + 2048 + 256, o->vel.x);
}

TEST_F(PlayerMove, ACartUphillNeverDropsBelowTenPixels) {
    loadWorld(flatGrid(40));
    GM_PLY_WORK* p = create(40, GM_PLY_KIND_CART);
    GM_OBJ_WORK* o = &p->obj;
    p->plyFlags |= GM_PLY_FLAG_IN_CART;
    o->moveFlags |= GM_MOVE_ON_GROUND | GM_MOVE_GROUND_MOTION | GM_MOVE_SLOPE_ACCEL;
    o->angle.z = 0xE000;  // climbing to the right
    // The slope's pull doubled when fast and again against the motion.
    for (const auto& [from, to] :
         {std::pair{0xA000 + 300, 0xA000}, {0xA000, 0xA000}, {0xC000, 0xC000 - 1448}}) {
        o->groundSpeed = from;
        gmPlyCartMoveStep(o);
        EXPECT_EQ(to, o->groundSpeed) << from;
    }
    // Downhill it gains at least 256 a frame.
    o->angle.z = 0x0010;
    o->groundSpeed = 0xA000;
    gmPlyCartMoveStep(o);
    EXPECT_EQ(0xA000 + 256, o->groundSpeed);
    // The cart's ground mover drives on by itself.
    o->angle.z = 0;
    o->groundSpeed = 0;
    gmPlyGroundMove(o);
    EXPECT_EQ(145, o->groundSpeed);
}

TEST_F(PlayerMove, TheLandingByFloorWallCeilingAndFlatByte) {
    loadWorld(flatGrid(40));
    GM_PLY_WORK* p = create(40);
    GM_OBJ_WORK* o = &p->obj;
    struct Case {
        const char* what;
        int32_t angle;
        uint16_t body, ground;
        uint8_t landFlags;
        uint32_t ply2;
        FX32 vx, gs, mx, my;
        FX32 gsAfter;
        uint16_t bodyAfter;
    };
    const Case cases[] = {
        {"floor, gs below speed x", 0, 0, 0, 0, 0, -9000, 2000, 0, 0, -9000, 0},
        {"floor, gs above speed x", 0, 0, 0, 0, 0, 2000, 9000, 0, 0, 9000, 0},
        {"floor on a slope", 0, 0x2000, 0, 0, 0, 8000, 0, 0, 0, 8000 + 5656, 0x2000},
        {"the flat-landing byte levels the body", 0, 0x2000, 0, 1, 0, 8000, 0, 0, 0, 8000, 0},
        {"the byte while a contact landing is asked", 0, 0x2000, 0, 1, GM_PLY_FLAG2_LAND_REQUEST,
         8000, 0, 0, 0, 8000 + 5656, 0x2000},
        {"a wall", 0x4000, 0, 0, 0, 0, 0, 100, 3000, 7000, 7100, 0x4000},
        {"a wall seen upside down", 0x4000, 0, 0x8000, 0, 0, 0, 100, 3000, 7000, -7100, 0x4000},
        {"the edge of upside down", 0x4000, 0, 0x6000, 0, 0, 0, 100, 3000, 7000, 7100, 0x4000},
        {"just upside down", 0x4000, 0, 0x6001, 0, 0, 0, 100, 3000, 7000, -7100, 0x4000},
        {"and its other edge", 0x4000, 0, 0xA000, 0, 0, 0, 100, 3000, 7000, 7100, 0x4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        o->angle = GM_OBJ_ANGLE{0x300, 0, c.body};
        o->moveAngle = c.ground;
        o->landFlags = c.landFlags;
        p->plyFlags2 = c.ply2;
        p->plyFlags = GM_PLY_FLAG_AIR_ACTION | GM_PLY_FLAG_AIR_LOCKED;
        p->ctrlLockTimer = 9 * kFrame;
        p->enemyChain = 4;
        o->moveFlags |= GM_MOVE_IN_AIR | GM_MOVE_NO_GROUND_SPEED;
        o->dispFlags |= GM_DISP_HIDDEN;
        o->vel = GM_OBJ_VEC{c.vx, 5000, 0};
        o->groundSpeed = c.gs;
        o->frameMove = GM_OBJ_VEC{c.mx, c.my, 0};
        gmPlyLand(o, c.angle);
        EXPECT_EQ(c.gsAfter, o->groundSpeed);
        EXPECT_EQ(c.bodyAfter, o->angle.z);
        EXPECT_EQ(0, o->angle.x);
        EXPECT_EQ(0, o->vel.x);
        EXPECT_EQ(0, o->vel.y);
        EXPECT_EQ(std::min(c.gsAfter < 0 ? -c.gsAfter : c.gsAfter, o->speedLimit), p->carrySpeed);
        EXPECT_EQ(0u, p->plyFlags & (GM_PLY_FLAG_AIR_ACTION | GM_PLY_FLAG_AIR_LOCKED));
        EXPECT_EQ(0, p->ctrlLockTimer);
        EXPECT_EQ(0, p->enemyChain);
        EXPECT_EQ(GM_MOVE_GRAVITY,
                  o->moveFlags & (GM_MOVE_IN_AIR | GM_MOVE_NO_GROUND_SPEED | GM_MOVE_GRAVITY));
        EXPECT_FALSE(o->dispFlags & GM_DISP_HIDDEN);
    }
}

TEST_F(PlayerMove, TheControlLockKeepsTheAirMoverOffUntilItRunsOut) {
    loadWorld(flatGrid(40));
    GM_PLY_WORK* p = create(40);
    GM_OBJ_WORK* o = &p->obj;
    setState(p, GM_PLY_ST_FALL);
    o->pos.y = 100 * kPixel;
    o->moveFlags &= ~GM_MOVE_ON_GROUND;
    p->plyFlags |= GM_PLY_FLAG_AIR_LOCKED;
    p->ctrlLockTimer = 2 * kFrame;
    o->vel.x = 20000;
    std::vector<FX32> vx;
    for (int i = 0; i < 4; ++i) {
        gmPlyStateDispatch(o);
        vx.push_back(o->vel.x);
    }
    EXPECT_EQ((std::vector<FX32>{20000, 20000, 20000 - 2048, 20000 - 4096}), vx);
    EXPECT_FALSE(p->plyFlags & GM_PLY_FLAG_AIR_LOCKED);
}

// A forced-speed section raises the speed only while the player is inside
// the band from 1008 pixels behind the view's origin to 16 ahead of it, and
// turns a player facing left.
TEST_F(PlayerMove, TheForcedSpeedBandOfTheView) {
    loadWorld(flatGrid(40));
    GM_PLY_WORK* p = create(400);
    GM_OBJ_WORK* o = &p->obj;
    p->plyFlags |= GM_PLY_FLAG_MIN_SPEED;
    p->minSpeed = 6 * kPixel;
    // A state without movers, so only the band raises the speed.
    setState(p, GM_PLY_ST_SPINDASH_START);
    struct Case {
        const char* what;
        int32_t originX;  // pixels
        bool raised;
    };
    const Case cases[] = {
        {"16 pixels ahead of the origin", 384, true},
        {"17 pixels ahead", 383, false},
        {"1007 pixels behind", 400 + 1007, true},
        {"1008 pixels behind", 400 + 1008, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gmObjSys.camPos = GM_OBJ_POINT{c.originX * kPixel, 0};
        o->pos.x = 400 * kPixel;
        o->moveFlags |= GM_MOVE_ON_GROUND;
        o->groundSpeed = kPixel;
        gmPlyStateDispatch(o);
        EXPECT_EQ(c.raised ? 6 * kPixel : kPixel, o->groundSpeed);
    }
    // Rolling while facing left turns at once and stands.
    gmObjSys.camPos = GM_OBJ_POINT{390 * kPixel, 0};
    o->pos.x = 400 * kPixel;
    o->dispFlags |= GM_DISP_MIRROR_X;
    setState(p, GM_PLY_ST_ROLL);
    gmPlyStateDispatch(o);
    EXPECT_FALSE(o->dispFlags & GM_DISP_MIRROR_X);
    EXPECT_EQ(GM_PLY_ST_STAND, p->stateId);
    // In the air the x speed is raised.
    o->pos.x = 400 * kPixel;
    o->moveFlags &= ~GM_MOVE_ON_GROUND;
    o->vel.x = 0;
    setState(p, GM_PLY_ST_FALL);
    gmPlyStateDispatch(o);
    EXPECT_EQ(6 * kPixel, o->vel.x);
}

// Homing targets: enemies and gimmicks around the player.
class PlayerHoming : public PlayerMove {
protected:
    GM_ENE_COM_WORK* target(int32_t dx, int32_t dy, uint16_t type) {
        GM_MAP_EVENT_REC& r = records_.emplace_back();
        r = GM_MAP_EVENT_REC{};
        r.type = type;
        GM_ENE_COM_WORK* w = gmEneCreate(GM_ENE_PRIORITY, &r, (from_.x + dx) * kPixel,
                                         (from_.y + dy) * kPixel, sizeof(GM_ENE_COM_WORK));
        EXPECT_NE(w, nullptr);
        w->obj.objFlags |= GM_OBJ_NO_RANGE_CHECK;
        w->obj.moveFlags |= GM_MOVE_NO_TERRAIN;
        objHitRectSet3D(&w->rectDef, -8, -8, -8, 8, 8, 8);
        return w;
    }
    GM_OBJ_WORK* search(GM_PLY_WORK* p) {
        gmPlyFindHomingTarget(&p->obj);
        return p->homingTarget;
    }
    struct {
        int32_t x, y;
    } from_{};
    std::deque<GM_MAP_EVENT_REC> records_;
};

TEST_F(PlayerHoming, TheSectorTheReachAndTheWhitelist) {
    loadWorld(flatGrid(40));
    GM_PLY_WORK* p = create(400);
    // The contact box's centre: 3 pixels above the position.
    from_ = {400, kStandY - 3};
    struct Case {
        const char* what;
        int32_t dx, dy;
        uint16_t type;
        bool taken;
    };
    const Case cases[] = {
        {"an enemy 191 pixels ahead", 191, 0, 0, true},
        {"an enemy 193 pixels ahead", 193, 0, 0, false},
        {"an enemy above", 100, -10, 0, false},
        {"an enemy behind", -100, 0, 0, false},
        {"an enemy 79 degrees down", 20, 100, 0, true},
        {"an enemy straight down", 0, 100, 0, false},
        {"a spring", 50, 50, 70, true},
        {"the card block", 50, 50, 295, true},
        {"a gimmick of no listed type", 50, 50, 80, false},
        {"an intact item box", 50, 50, 63, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GM_ENE_COM_WORK* w = target(c.dx, c.dy, c.type);
        EXPECT_EQ(c.taken ? &w->obj : nullptr, search(p));
        w->obj.objFlags |= GM_OBJ_DEAD;
        frames(3);
    }

    // A broken item box, a target without the no-target flag, a hidden one.
    GM_ENE_COM_WORK* box = target(50, 50, 64);
    gmEvtRecSetLastByte(box->mapRec, 1);
    EXPECT_EQ(nullptr, search(p));
    gmEvtRecSetLastByte(box->mapRec, 0);
    EXPECT_EQ(&box->obj, search(p));
    box->eneFlag |= GM_ENE_NO_HOMING_TARGET;
    EXPECT_EQ(nullptr, search(p));
    box->eneFlag &= ~GM_ENE_NO_HOMING_TARGET;
    box->obj.dispFlags |= GM_DISP_HIDDEN;
    EXPECT_EQ(nullptr, search(p));
    box->obj.dispFlags &= ~GM_DISP_HIDDEN;

    // The nearer of two wins; a dead target is dropped.
    GM_ENE_COM_WORK* near = target(30, 10, 0);
    EXPECT_EQ(&near->obj, search(p));
    near->obj.objFlags |= GM_OBJ_DEAD;
    EXPECT_EQ(&box->obj, search(p));
}

TEST_F(PlayerHoming, AfterAnAttackTheSearchIsCircularForSixtyFourFrames) {
    loadWorld(flatGrid(40));
    GM_PLY_WORK* p = create(400);
    from_ = {400, kStandY - 3};
    // 100 across and 120 down: 156 pixels away, 201 with the vertical
    // distance counted one and a half times.
    GM_ENE_COM_WORK* w = target(100, 120, 0);
    EXPECT_EQ(nullptr, search(p));
    p->homingSearchTimer = 64 * kFrame;
    for (int i = 0; i < 63; ++i)
        ASSERT_EQ(&w->obj, search(p)) << i;
    EXPECT_EQ(nullptr, search(p));

    // The lock stays only on the found target in a state that keeps it.
    p->homingSearchTimer = 64 * kFrame;
    setState(p, GM_PLY_ST_FALL);
    p->homingLocked = &w->obj;
    search(p);
    EXPECT_EQ(&w->obj, p->homingLocked);
    setState(p, GM_PLY_ST_STAND);
    search(p);
    EXPECT_EQ(nullptr, p->homingLocked);
}

// The facing left mirrors the sector.
TEST_F(PlayerHoming, FacingLeftSearchesTheOtherSide) {
    loadWorld(flatGrid(40));
    GM_PLY_WORK* p = create(400);
    from_ = {400, kStandY - 3};
    p->obj.dispFlags |= GM_DISP_MIRROR_X;
    GM_ENE_COM_WORK* behind = target(100, 10, 0);
    EXPECT_EQ(nullptr, search(p));
    GM_ENE_COM_WORK* ahead = target(-100, 10, 0);
    EXPECT_EQ(&ahead->obj, search(p));
    (void)behind;
}

// A short run traced frame by frame, compared with a kept trace, and the
// same run again giving the identical trace.
TEST_F(PlayerMove, AScriptedRunOverTheSampleActIsKeptAndRepeats) {
    auto run = [this](int) {
        loadSampleAct();
        GM_PLY_WORK* p = create(40);
        followPlayer("ply", &p->obj);
        holdPad(KY_PAD_RIGHT, 120);
        holdPad(0, 30);
        holdPad(KY_PAD_LEFT, 40);
        frames(190);
        std::string text = traceText();
        p->obj.objFlags |= GM_OBJ_DEAD;
        frames(4);
        trace_.clear();
        players_.clear();
        padScript_.clear();
        padFrame_ = 0;
        frames_ = 0;
        return text;
    };
    const std::string first = run(0);
    EXPECT_EQ(first, run(1));
    compareWithGolden("player_run.txt", first);
}

}  // namespace
