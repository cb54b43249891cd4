// The gear family: the archive checks and the sets, the turning gear's speed,
// phase and carry, the two volume rules and the light; the rolling gear's
// ride, limits, way home and wound rocking; the stop mark and the wheel
// through the collision pass, their switch entry and the finish that
// outlives the area.
#include <cmath>
#include <string>
#include <vector>

#include "game/gimmick/gm_gmk_gear.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gm_res_slot.h"
#include "game/system/core/gs_sound.h"
#include "library/morwell/source/library/ky_task.h"
#include "tests/game/gimmick/gear_doubles.h"
#include "tests/game/gimmick/gimmick_harness.h"
#include "tools/datakit/dk_gear.h"

namespace {

// Tests the gear family from its archive to a full machine of gear, stop mark and wheel. The
// fixture puts a generated archive in a resource slot, runs the build and fills the four model
// families, after which creators work on map records. Early tests call handlers or set states by
// hand; the machine tests let the collision pass bring the parts together. There the mark gives
// the gear its limit, the wheel engages at that limit, and cranking lowers a shared switch entry
// that a wall follows. A finished machine is remembered in the map records, which outlive the
// objects.
constexpr FX32 kPx = 4096;
constexpr int32_t kArchiveSlot = 968;

// Byte 11 of the record keeps the finish: 1 once the gear, wheel or mark is done for good. It is
// read raw because it has to survive the object.
uint8_t& lastByte(GM_MAP_EVENT_REC* r) { return reinterpret_cast<uint8_t*>(r)[11]; }

class Gear : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        // The resource table is global, so the fixture swaps in its own and keeps the old pointer
        // and count for TearDown.
        savedTable_ = gmObjSys.resTable;
        savedCount_ = gmObjSys.resCount;
        table_.assign(GM_RES_SLOT_COUNT, GM_RES_SLOT{});
        gmObjSys.resTable = table_.data();
        gmObjSys.resCount = GM_RES_SLOT_COUNT;
        gearHeld = GearHeld{};
        gsGameStatus.stageId = 13;
        gmMainWork.frameCount = 0;
        build(dkGearArchive());
    }
    void TearDown() override {
        // Taken down in reverse: the gear data is released while the fixture's table is still in
        // place, then the families lose their filled records, and the old table returns before the
        // harness ends.
        gmGmkGearRelease();
        for (GM_GMK_FAMILY* f :
             {&gmGmkGearFamilyA, &gmGmkGearFamilyB, &gmGmkGearFamilyC, &gmGmkGearFamilyD})
            f->set = GM_MODEL_SET{};
        gmObjSys.resTable = savedTable_;
        gmObjSys.resCount = savedCount_;
        GimmickHarness::TearDown();
    }
    // The archive in slot 968, the build, then ready records in the sets.
    void build(DkBytes archive) {
        // The slot holds a bare pointer into these bytes, so the archive is kept in a member that
        // lives as long as the fixture.
        archive_ = std::move(archive);
        table_[kArchiveSlot] =
            GM_RES_SLOT{archive_.data(), static_cast<uint32_t>(archive_.size()), 1};
        // Cleared just before the build, so the log compared by the tests holds this build's calls
        // from its start.
        gmkCalls.calls.clear();
        gmGmkGearBuild();
        // The queue is a double that makes no models, so ready records are filled in afterwards.
        // This also happens after a refused build, which means a creator that then declines does
        // so because of the archive and not for want of a set.
        fillFamily(&gmGmkGearFamilyA, 1);
        fillFamily(&gmGmkGearFamilyB, 1);
        fillFamily(&gmGmkGearFamilyC, 1);
        fillFamily(&gmGmkGearFamilyD, 2);
    }
    GM_OBJ_WORK* make(GM_MAP_EVENT_REC* r, int32_t x, int32_t y, int32_t extra = 0) {
        // The stop mark has a creator of its own; the other gear types share one.
        return r->type == GM_GMK_GEAR_STOP ? gmGmkGearStopCreate(r, x * kPx, y * kPx, extra)
                                           : gmGmkGearCreate(r, x * kPx, y * kPx, extra);
    }
    GM_GMK_GEAR_WORK* turning(uint8_t p0, uint8_t p1, uint16_t flags = 0, int32_t x = 400) {
        return gmGmkGearWork(make(record(181, flags, p0, p1), x, 200));
    }
    // A rider: the player stand-in, held by the gear.
    GM_PLY_WORK* rideOn(GM_OBJ_WORK* gear) {
        GM_PLY_WORK* p = makeTestPlayer(gear->pos.x / kPx, gear->pos.y / kPx - 96);
        // A ride is linked from both sides, the gear's attachObj and the player's holder. Tests
        // end it by clearing holder, as if the player had left.
        gmGmkGearWork(gear)->gmk.com.attachObj = &p->obj;
        p->holder = gear;
        return p;
    }
    std::vector<GM_RES_SLOT> table_;
    GM_RES_SLOT* savedTable_ = nullptr;
    int32_t savedCount_ = 0;
    DkBytes archive_;
};

// ---- the archive and the family ----

TEST_F(Gear, TheBuildKeepsTheMembersAndQueuesTheFourSets) {
    EXPECT_TRUE(gmGmkGearData.built);
    for (int i = 0; i < GM_GMK_GEAR_MEMBERS; ++i)
        EXPECT_NE(gmGmkGearData.member[i], nullptr) << i;
    EXPECT_EQ(gmGmkGearData.size[0], GM_GMK_GEAR_CELL_BYTES);
    EXPECT_EQ(gmGmkGearData.size[17], GM_GMK_GEAR_ANGLE_BYTES);
    const std::vector<std::string> want = {"build set 969,970", "build set 971,970",
                                           "queue set with shared textures", "build set 972,970"};
    // Compared as a whole list, so order counts as well. The third set goes through the queue that
    // takes a shared texture list; the others name texture slot 970.
    EXPECT_EQ(gmkCalls.calls, want);
    gmGmkGearRelease();
    EXPECT_FALSE(gmGmkGearData.built);
    // Release must drop the member pointers, since they point into archive bytes it does not own.
    EXPECT_EQ(gmGmkGearData.member[16], nullptr);
}

TEST_F(Gear, AShortArchiveIsRefusedAndEveryCreatorDeclines) {
    const struct {
        int members;
        size_t cellBytes;
    } cases[] = {{18, 0}, {19, GM_GMK_GEAR_CELL_BYTES - 8}, {19, GM_GMK_GEAR_ANGLE_BYTES - 1}};
    for (const auto& c : cases) {
        build(dkGearArchive(c.members, c.cellBytes));
        EXPECT_FALSE(gmGmkGearData.built) << c.members << " " << c.cellBytes;
        // SetUp had already built a good archive whose bytes are now replaced, so a pointer left
        // from it would dangle.
        EXPECT_EQ(gmGmkGearData.member[0], nullptr);
        EXPECT_FALSE(called("build set 969,970"));
        for (uint16_t type : {181, 182, 183, 184}) {
            GM_MAP_EVENT_REC* r = record(type);
            EXPECT_EQ(make(r, 300, 200), nullptr) << type;
            // A refused creation spends the record; it is not offered again.
            EXPECT_EQ(r->x, 0xFF) << type;
        }
    }
}

TEST_F(Gear, CreatorsSetTheCommonParts) {
    GM_OBJ_WORK* t = make(record(181), 300, 200);
    GM_OBJ_WORK* r = make(record(182, 0, 0, 0, 4), 500, 200);
    GM_OBJ_WORK* w = make(record(184, 0, 0, 0, 4, 2), 700, 200);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(t->taskHeader->task->priority, GM_GMK_PRIORITY_CARRIER);
    EXPECT_EQ(r->taskHeader->task->priority, GM_GMK_PRIORITY_CARRIER);
    EXPECT_EQ(w->taskHeader->task->priority, GM_GMK_PRIORITY);
    for (GM_OBJ_WORK* g : {t, r, w}) {
        const GM_OBJ_COLL_BLOCK& b = gmGmkGearWork(g)->gmk.com.collBlock;
        // 176 px wide from -88, so the block is centred on the gear.
        EXPECT_EQ(b.width, 176);
        EXPECT_EQ(b.left, -88);
        EXPECT_EQ(b.flags & 0x18000020u, 0x18000020u);
        EXPECT_EQ(g->pos.z, -32 * kPx);
        EXPECT_EQ(gmGmkGearWork(g)->gmk.com.eneFlag & GM_ENE_NEVER_CRUSHES, GM_ENE_NEVER_CRUSHES);
        EXPECT_EQ(gmGmkGearWork(g)->gmk.model.drawFlagsA & 0x3u, 0x2u);
    }
    EXPECT_EQ(gmGmkGearWork(t)->gmk.com.collBlock.cells, gmGmkGearData.member[0]);
    EXPECT_EQ(gmGmkGearWork(r)->gmk.com.collBlock.cellAngles, gmGmkGearData.member[17]);
    // The second back layer's draw bits only in stage 14.
    EXPECT_EQ(gmGmkGearWork(r)->second.drawFlagsA & 0x2u, 0u);
    EXPECT_EQ(gmGmkGearWork(r)->third.drawFlagsA & 0x2u, 0x2u);
    EXPECT_TRUE(called("own cue Gear"));
    // The release gives the sound record back.
    gmkCalls.calls.clear();
    // The flag only marks the object; it goes in the frames that follow, and its sound record with
    // it.
    t->objFlags |= GM_OBJ_DEAD;
    frames(2);
    EXPECT_TRUE(called("sound record released"));
}

// ---- turning gears ----

TEST_F(Gear, SpeedAndPhaseBytesAreClamped) {
    const struct {
        uint8_t p0, p1;
        // Speed 0 gives 32, 1 gives 64, and 3 and 5 both give 128; 0xFE is -2 as a signed byte and
        // falls back to 32. A phase step is 2048, held at three steps, so 9 gives 6144. Flag bit 0
        // turns the speed around but leaves the phase alone.
        uint16_t flags;
        float t;
        uint16_t angle;
    } cases[] = {{5, 0, 0, 128.0f, 0},   {0xFE, 0, 0, 32.0f, 0},   {1, 2, 0, 64.0f, 4096},
                 {0, 9, 0, 32.0f, 6144}, {3, 1, 1, -128.0f, 2048}, {0, 0, 1, -32.0f, 0}};
    for (const auto& c : cases) {
        GM_GMK_GEAR_WORK* g = turning(c.p0, c.p1, c.flags);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->turnSpeed, c.t) << int(c.p0);
        EXPECT_EQ(g->gmk.com.obj.angle.z, c.angle) << int(c.p0) << " " << int(c.p1);
    }
}

TEST_F(Gear, GearsOfTheSameBytesStandAtTheSameAngleWhenEverMade) {
    // The angle has to come from the global frame count and not from the gear's age, so the script
    // advances that count with each frame.
    script([](int k) { gmMainWork.frameCount = k; });
    for (uint16_t flags : {0, 1}) {
        gmMainWork.frameCount = frames_;
        GM_GMK_GEAR_WORK* a = turning(1, 1, flags, 300);
        GM_GMK_GEAR_WORK* b = nullptr;
        const int start = frames_;
        for (int k = 0; k < 200; ++k) {
            // The second gear appears 37 frames late. That is no multiple of the 16 frames a step
            // takes at 64 a frame, so counting from creation would show as a difference.
            if (frames_ - start == 37) {
                // Set by hand because the creator reads the count before the next frame's script
                // has run.
                gmMainWork.frameCount = frames_;
                b = turning(1, 1, flags, 600);
            }
            frame();
            if (b != nullptr) {
                ASSERT_EQ(a->gmk.com.obj.angle.z, b->gmk.com.obj.angle.z) << k;
            }
            EXPECT_EQ(a->gmk.com.obj.angle.z % 1024, 0);
            // The body turns in steps of 1024, and eight cell shapes at the even members repeat
            // every 8192. Angle 2048 is step 2 and uses member 4; angle 9216 is step 9, which
            // wraps to 1 and uses member 2.
            EXPECT_EQ(a->gmk.com.collBlock.cells,
                      gmGmkGearData.member[((a->gmk.com.obj.angle.z >> 10) & 7) * 2]);
        }
    }
}

TEST_F(Gear, ThePlayerOnTopIsCarriedAboutTheCentreByOneStepAtATime) {
    GM_GMK_GEAR_WORK* g = turning(0, 0);
    GM_OBJ_WORK* gear = &g->gmk.com.obj;
    GM_PLY_WORK* p = makeTestPlayer(400, 112);
    // Names the player as the block's rider in every frame, which is what the carry depends on.
    script([&](int) { g->gmk.com.collBlock.rider = &p->obj; });
    auto angleOf = [&] {
        // Gives the player's bearing in angle units, 65536 to a turn. It starts at -16384,
        // straight above the centre, and five steps of 1024 end at -11264, so the difference never
        // meets the jump of atan2 at half a turn.
        return std::atan2(static_cast<float>(p->obj.pos.y - gear->pos.y),
                          static_cast<float>(p->obj.pos.x - gear->pos.x)) *
               65536.0f / 6.2831855f;
    };
    float last = angleOf();
    int steps = 0;
    for (int k = 0; k < 160; ++k) {
        frame();
        const float now = angleOf();
        const float d = now - last;
        if (d != 0.0f) {
            // One body step of 1/64 of a turn, the radius kept.
            EXPECT_NEAR(d, 1024.0f, 8.0f) << k;
            ++steps;
        }
        last = now;
        const float dx = static_cast<float>(p->obj.pos.x - gear->pos.x) / 4096.0f;
        const float dy = static_cast<float>(p->obj.pos.y - gear->pos.y) / 4096.0f;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 88.0f, 0.5f);
    }
    EXPECT_EQ(steps, 5);  // 32 a frame: a step every 32 frames
}

TEST(GearRules, VolumesAndSpeed) {
    // Both rules take the squared distance, which spares a root. The volume is (limit² - d²) /
    // 90000 held between 0 and 1, with a limit of 400 for turning gears: at 265 that is (160000 -
    // 70225) / 90000 = 0.9975.
    EXPECT_EQ(gmGmkGearTurningVolume(100.0f * 100.0f), 1.0f);
    EXPECT_NEAR(gmGmkGearTurningVolume(265.0f * 265.0f), 0.9975f, 1e-4f);
    EXPECT_EQ(gmGmkGearTurningVolume(400.0f * 400.0f), 0.0f);
    EXPECT_EQ(gmGmkGearTurningVolume(500.0f * 500.0f), 0.0f);
    EXPECT_EQ(gmGmkGearRollingVolume(300.0f * 300.0f), 1.0f);
    EXPECT_EQ(gmGmkGearRollingVolume(450.0f * 450.0f), 1.0f);
    // Rolling gears are heard out to 600: (360000 - 302500) / 90000 is about 0.64. At 450 the
    // quotient is 1.75 and is cut to 1.
    EXPECT_NEAR(gmGmkGearRollingVolume(550.0f * 550.0f), 57500.0f / 90000.0f, 1e-4f);
    EXPECT_EQ(gmGmkGearRollingVolume(600.0f * 600.0f), 0.0f);
    // Up to 4 the control is 0, at 434 it is half, and large speeds stop at 1.
    EXPECT_EQ(gmGmkGearSpeedControl(3), 0.0f);
    EXPECT_EQ(gmGmkGearSpeedControl(4), 0.0f);
    EXPECT_EQ(gmGmkGearSpeedControl(434), static_cast<float>(2048) / 4096.0f);
    EXPECT_EQ(gmGmkGearSpeedControl(5000), 1.0f);
}

TEST_F(Gear, TheTurningGearsVolumeFollowsTheCamera) {
    GM_GMK_GEAR_WORK* g = turning(0, 0);
    gmObjSys.camIndex = 0;
    for (const auto& [d, v] : {std::pair{100.0f, 1.0f}, {265.0f, 0.9975f}, {400.0f, 0.0f}}) {
        // The camera shares the gear's y, so the distance is d alone and the expected volumes are
        // those of the plain rule.
        useCamera(400.0f + d, 200.0f, 1.0f);
        frame();
        EXPECT_NEAR(g->se->volume, v, 1e-3f) << d;
    }
}

TEST_F(Gear, TheZoneLight) {
    for (int stage : {13, 14}) {
        gsGameStatus.stageId = stage;
        gmGmkGearSetLight();
        const ZUS_LIGHT& l = gmObjSys.env.lights[0].light;
        EXPECT_EQ(gmObjSys.env.lights[0].on, 1);
        EXPECT_FLOAT_EQ(l.intensity, stage == 14 ? 0.9f : 1.0f);
        // The stored direction is a unit vector, so the expected parts are divided by the length,
        // about 2.45.
        const float n = std::sqrt(0.35f * 0.35f + 2.25f * 2.25f + 0.9f * 0.9f);
        EXPECT_NEAR(l.vector.x, -0.35f / n, 1e-5f);
        EXPECT_NEAR(l.vector.y, 2.25f / n, 1e-5f);
    }
}

// ---- rolling gears ----

TEST_F(Gear, TheRideStartsOnlyForAWalkerAtTheGearsPlace) {
    const struct {
        int32_t state;
        int32_t dx, prevDx;  // px from the gear's x, now and before the frame
        bool onGround;
        bool taken;
    } cases[] = {
        {GM_PLY_ST_WALK, 3, 6, true, true},    {GM_PLY_ST_WALK, -4, -9, true, true},
        {GM_PLY_ST_WALK, 10, 14, true, false}, {GM_PLY_ST_WALK, 6, -6, true, true},
        {GM_PLY_ST_STAND, 0, 0, true, false},  {GM_PLY_ST_CROUCH, 0, 0, true, false},
        {GM_PLY_ST_LOOKUP, 0, 0, true, false}, {GM_PLY_ST_WALK, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        GM_OBJ_WORK* gear = make(record(182), 300, 240);
        GM_GMK_GEAR_WORK* g = gmGmkGearWork(gear);
        GM_PLY_WORK* p = makeTestPlayer(300 + c.dx, 170);
        p->obj.prevPos.x = (300 + c.prevDx) * kPx;
        p->stateId = c.state;
        if (c.onGround)
            p->obj.moveFlags |= GM_MOVE_ON_GROUND;
        // Emptied for each case, so the count and the last reaction belong to this contact.
        gmPlyReactLog = GM_PLY_REACT_LOG{};
        gmGmkGearOnRide(&g->gmk.com.rectTouch, &p->rects[0]);
        EXPECT_EQ(reactions("gmPlyRideGear") == 1, c.taken) << c.state << " " << c.dx;
        EXPECT_EQ(g->gmk.com.attachObj == &p->obj, c.taken);
        EXPECT_EQ(gear->stateProc == gmGmkGearRide, c.taken);
        if (c.taken) {
            EXPECT_EQ(g->gmk.com.hang.offset.y, -(16 + 64) * kPx);
            // The touch rect is switched off with the ride, so the gear can't be taken a second
            // time while it is ridden.
            EXPECT_NE(g->gmk.com.rectTouch.flags & GM_RECT_DISABLED, 0u);
            EXPECT_EQ(lastReaction()->args[0], 1);  // flags bit 2 clear: the camera is reset
        }
        // Gear and player are removed before the next case, which puts new ones at the same place.
        gear->objFlags |= GM_OBJ_DEAD;
        p->obj.objFlags |= GM_OBJ_DEAD;
        frames(2);
    }
}

TEST_F(Gear, ARiddenGearStaysBetweenHomeAndLimitAndGoesHomeAfterThreeSeconds) {
    GM_OBJ_WORK* gear = make(record(182), 300, 240);
    GM_GMK_GEAR_WORK* g = gmGmkGearWork(gear);
    // The largest value means no limit. A stop mark would supply one; here the test sets it 64 px
    // from home.
    EXPECT_EQ(g->limitX, 0x7FFFFFFF);
    g->limitX = 364 * kPx;
    GM_PLY_WORK* p = rideOn(gear);
    p->obj.moveFlags |= GM_MOVE_ON_GROUND;
    // The ride is put together by hand instead of through gmGmkGearOnRide, so state, move flag and
    // timer all have to be set here.
    g->gmk.com.obj.stateProc = gmGmkGearRide;
    gear->moveFlags &= ~GM_MOVE_NO_POST;
    // The timer counts frames in fixed point, 4096 to a frame.
    g->rideTimer = 180 * kPx;
    p->obj.groundSpeed = -6 * kPx;  // the runner pushes the gear toward its limit
    int32_t most = 0;
    for (int k = 0; k < 40; ++k) {
        frame();
        // The furthest place is tracked in each frame, so a single frame beyond the limit fails
        // even if the gear is pulled back afterwards.
        most = std::max(most, gear->pos.x);
    }
    EXPECT_EQ(most, 364 * kPx);
    EXPECT_EQ(gear->pos.x, 364 * kPx);
    p->obj.groundSpeed = 6 * kPx;
    int32_t least = gear->pos.x;
    for (int k = 0; k < 40; ++k) {
        frame();
        least = std::min(least, gear->pos.x);
    }
    EXPECT_EQ(least, 300 * kPx);
    // Standing still: released after 180 frames, then home.
    p->obj.groundSpeed = -6 * kPx;
    // These frames also move the gear off its home, so there is a way back to test. The full 180
    // frames of rest afterwards show that moving refills the timer.
    frames(5);
    p->obj.groundSpeed = 0;
    frames(179);
    // After 179 frames at rest the rider is still held; the next frame lets go.
    EXPECT_EQ(g->gmk.com.attachObj, &p->obj);
    frame();
    EXPECT_EQ(g->gmk.com.attachObj, nullptr);
    EXPECT_NE(g->gmk.com.eneFlag & GM_ENE_RELEASE_PLAIN, 0u);
    frames(60);
    EXPECT_EQ(gear->pos.x, 300 * kPx);
    EXPECT_EQ(gear->stateProc, gmGmkGearIdle);
    // The first moving frame gave the one 60-frame pulse.
    EXPECT_EQ(gmkCalls.pad.duration, 60.0f);
}

TEST_F(Gear, ComingHomeFastShakes) {
    for (const auto& [away, shakes] : {std::pair{200, true}, std::pair{20, false}}) {
        GM_OBJ_WORK* gear = make(record(182), 300, 240);
        gear->pos.x += away * kPx;
        gear->moveFlags &= ~GM_MOVE_NO_POST;
        gmGmkGearStartHome(gear);
        FX32 shake = 0;
        for (int k = 0; k < 120 && gear->stateProc != gmGmkGearIdle; ++k) {
            frame();
            // The timer runs down again, so its peak is kept. The way home from 200 px has to
            // reach a shake of 15 frames, the one from 20 px must not.
            shake = std::max(shake, gear->shakeTimer);
        }
        EXPECT_EQ(gear->stateProc, gmGmkGearIdle) << away;
        EXPECT_EQ(gear->pos.x, 300 * kPx) << away;
        EXPECT_EQ(shake >= 15 * kPx, shakes) << away;
        gear->objFlags |= GM_OBJ_DEAD;
        frames(2);
    }
}

TEST_F(Gear, TheWoundGearRocksByItsSubStates) {
    GM_OBJ_WORK* gear = make(record(182), 300, 240);
    GM_GMK_GEAR_WORK* g = gmGmkGearWork(gear);
    GM_PLY_WORK* p = rideOn(gear);
    p->obj.groundSpeed = -4 * kPx;
    g->rockSpeed = -4 * kPx;
    // Entered directly, without a wheel, so the rocking is tested apart from the cranking.
    gear->stateProc = gmGmkGearWound;
    gear->userFlags |= GM_GMK_GEAR_WOUND;
    std::vector<int> seen;
    auto run = [&](int n) {
        for (int k = 0; k < n; ++k) {
            frame();
            // work0 is the sub-state. Only changes are noted, so the list shows the order of the
            // steps whatever their length.
            if (seen.empty() || seen.back() != gear->work0)
                seen.push_back(gear->work0);
            // work1 mirrors the rocking speed and must not drift from it in any frame.
            EXPECT_EQ(gear->work1, g->rockSpeed);
        }
    };
    gearHeld.left = 1;  // toward the limit on a horizontal rail
    run(400);
    // Must stop the test on failure, because the next check slices the first six entries.
    ASSERT_GE(seen.size(), 6u);
    // Sub-state 0 leads in once; while the direction is held, 1 to 4 form the cycle.
    EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 6),
              (std::vector<int>{0, 1, 2, 3, 4, 1}));
    gearHeld.left = 0;
    seen.clear();
    run(300);
    // Without the held direction the rocking settles: 5, 6, then 7.
    ASSERT_FALSE(seen.empty());
    // 7 is the rest state, with the tilt back at zero.
    EXPECT_EQ(seen.back(), 7);
    EXPECT_EQ(g->tilt, 0);
    gearHeld.left = 1;
    seen.clear();
    run(1);
    // Holding the direction again leaves rest within one frame and joins the cycle at 3, not at
    // its start.
    EXPECT_EQ(seen.back(), 3);
    // The rider leaves: with a wheel that unwinds the gear waits, without
    // one it is done and finished.
    p->holder = nullptr;
    frame();
    EXPECT_EQ(gear->stateProc, gmGmkGearDone);
    EXPECT_EQ(lastByte(g->gmk.com.mapRec), 1);
    EXPECT_EQ(gear->userFlags & GM_GMK_GEAR_WOUND, 0u);
}

// ---- stop marks and wheels, through the collision pass ----

struct Machine {
    // The records are kept beside the objects because the finish is written to them and the area
    // can be made again from them.
    GM_OBJ_WORK* gear;
    GM_OBJ_WORK* mark;
    GM_OBJ_WORK* wheel;
    GM_MAP_EVENT_REC* gearRec;
    GM_MAP_EVENT_REC* markRec;
    GM_MAP_EVENT_REC* wheelRec;
};

class GearMachine : public Gear {
protected:
    // A gear at x 300 on the floor, its stop mark at 364 and the wheel next
    // to it at 524.
    Machine machine(uint8_t gearId, uint8_t wheelId, uint8_t unwind) {
        Machine m{};
        m.gearRec = record(182, 0, 0, 0, gearId);
        m.markRec = record(183, 0x1);
        // The bytes are the camera offset 5 and 3, the id shared with the gear, and the unwinding;
        // 0 in the last means the machine stays wound.
        m.wheelRec = record(184, 0, 5, 3, wheelId, unwind);
        m.gear = make(m.gearRec, 300, 240);
        m.mark = make(m.markRec, 364, 240);
        m.wheel = make(m.wheelRec, 524, 240);
        m.gear->moveFlags &= ~GM_MOVE_NO_POST;
        // Put straight into the ride, so the machine tests need no player walking onto the gear
        // first.
        m.gear->stateProc = gmGmkGearRide;
        w(m.gear)->rideTimer = 180 * kPx;
        return m;
    }
    GM_GMK_GEAR_WORK* w(GM_OBJ_WORK* o) { return gmGmkGearWork(o); }
};

TEST_F(GearMachine, AWheelOfAnotherIdIgnoresTheGearAndOneNotAtItsLimitRejectsIt) {
    // No rider: rejected, so the gear never learns of the wheel.
    Machine m = machine(4, 4, 2);
    // Gear and wheel carry the same id here and the gear has no limit in reach, so the refusal
    // isn't due to the id.
    w(m.gear)->limitX = 0x7FFFFFFF;
    m.gear->pos.x = 400 * kPx;
    m.gear->stateProc = gmGmkGearIdle;
    frames(2);
    EXPECT_EQ(w(m.gear)->wheel, nullptr);
    EXPECT_EQ(w(m.wheel)->gear, nullptr);
    // A rider but short of the limit (without the stop mark's place).
    m.mark->objFlags |= GM_OBJ_NO_HIT_RECTS;
    GM_PLY_WORK* p = rideOn(m.gear);
    m.gear->stateProc = gmGmkGearRide;
    // 20 px short of its limit: touching the wheel with a rider isn't enough.
    m.gear->pos.x = 380 * kPx;
    w(m.gear)->limitX = 400 * kPx;
    frames(2);
    EXPECT_EQ(w(m.gear)->wheel, nullptr);
    EXPECT_EQ(m.wheel->stateProc, gmGmkGearWheelIdle);
    // Another id: the contact stands but nothing engages.
    m.wheelRec->param[2] = 5;
    m.gear->pos.x = 400 * kPx;
    p->obj.groundSpeed = 0;
    frames(2);
    EXPECT_EQ(m.wheel->stateProc, gmGmkGearWheelIdle);
    EXPECT_EQ(m.gear->stateProc, gmGmkGearRide);
}

TEST_F(GearMachine, CrankingWindsTheSwitchEntryDownAndUnwindingBringsItBack) {
    Machine m = machine(7, 7, 2);
    GM_PLY_WORK* p = rideOn(m.gear);
    w(m.gear)->rideTimer = 180 * kPx;
    // Cleared so that the values found when the wheel engages must come from its record.
    p->camTargetX = 0;
    p->camTargetY = 0;
    p->obj.groundSpeed = -2 * kPx;
    const GM_SWITCH_ENTRY* e = gmGmkSwitchEntry(7);
    // A switch wall of that id, out of the way.
    auto* wall = reinterpret_cast<GM_GMK_SW_WALL_WORK*>(
        gmGmkSwWallCreate(record(248, 0, 7), 800 * kPx, 100 * kPx, 0));
    ASSERT_NE(wall, nullptr);
    // The wall's extension before any winding, to compare with the open one and with the end of
    // the test.
    const FX32 closed = wall->extension;
    frames(3);
    EXPECT_EQ(w(m.gear)->limitX, 364 * kPx);  // the stop mark's place
    // The entry starts full at 0x1000, so this is the highest value the first latched frame may
    // show.
    int32_t last = 0x1000;
    bool engaged = false;
    for (int k = 0; k < 200 && m.gear->stateProc != gmGmkGearWound; ++k) {
        frame();
        if (m.gear->stateProc == gmGmkGearCrank && !engaged) {
            engaged = true;
            EXPECT_EQ(p->camTargetX, 5);
            // The record's 3 arrives with its sign turned, the 5 as it is.
            EXPECT_EQ(p->camTargetY, -3);
            EXPECT_NE(m.gear->userFlags & GM_GMK_GEAR_CRANKING, 0u);
            EXPECT_TRUE(called("cue Gear2"));
        }
        if (e->latched) {
            // Winding may pause but never gives anything back: the value falls or stays, and the
            // entry reads as on.
            EXPECT_LE(e->value, last);
            EXPECT_EQ(e->on, 1);
            last = e->value;
        }
        EXPECT_LE(m.gear->pos.x, 364 * kPx);
    }
    ASSERT_TRUE(engaged);
    EXPECT_EQ(m.gear->stateProc, gmGmkGearWound);
    EXPECT_EQ(e->value, 0);
    // The crank drove the rider to 4 px a frame by itself.
    EXPECT_EQ(p->obj.groundSpeed, -4 * kPx);
    EXPECT_EQ(lastByte(m.gearRec), 0);  // it unwinds: not finished
    frames(2);
    const FX32 open = wall->extension;
    // The wall shares nothing with the machine but id 7, so a changed extension shows that the
    // entry reached it.
    EXPECT_NE(open, closed);
    // The rider leaves; 60 frames later the wheel unwinds and the gear goes home.
    p->holder = nullptr;
    // 60 frames of waiting and one in which the state changes.
    frames(61);
    EXPECT_EQ(m.gear->stateProc, gmGmkGearUnwind);
    last = e->value;
    for (int k = 0; k < 80 && m.gear->stateProc == gmGmkGearUnwind; ++k) {
        frame();
        EXPECT_GE(e->value, last);
        // Unwinding runs the value up again with the entry already off.
        EXPECT_EQ(e->on, 0);
        last = e->value;
    }
    EXPECT_EQ(e->value, 0x1000);
    EXPECT_EQ(m.wheel->stateProc, gmGmkGearWheelIdle);
    // Time for the 64 px back from the mark to the gear's home.
    frames(120);
    EXPECT_EQ(m.gear->pos.x, 300 * kPx);
    EXPECT_EQ(m.gear->stateProc, gmGmkGearIdle);
    EXPECT_EQ(wall->extension, closed);
}

TEST_F(GearMachine, WoundForGoodTheFinishedGearStandsAtTheStopMarkNextTime) {
    // The last argument 0 makes a wheel that never unwinds, so being wound finishes gear and wheel
    // at once.
    Machine m = machine(9, 9, 0);
    GM_PLY_WORK* p = rideOn(m.gear);
    p->obj.groundSpeed = -4 * kPx;
    for (int k = 0; k < 300 && m.gear->stateProc != gmGmkGearWound; ++k)
        frame();
    ASSERT_EQ(m.gear->stateProc, gmGmkGearWound);
    EXPECT_EQ(lastByte(m.gearRec), 1);
    EXPECT_EQ(lastByte(m.wheelRec), 1);
    EXPECT_EQ(m.wheel->stateProc, nullptr);
    EXPECT_EQ(gmGmkSwitchEntry(9)->value, 0);
    p->holder = nullptr;
    frames(2);
    EXPECT_EQ(m.gear->stateProc, gmGmkGearDone);
    // The mark's record is finished later than the other two, only after the rider has left and
    // the gear is done.
    EXPECT_EQ(lastByte(m.markRec), 1);
    // The area again: the gear's own record is a hidden placeholder, the
    // mark makes the finished gear at its place.
    for (GM_OBJ_WORK* o : {m.gear, m.mark, m.wheel, &p->obj})
        o->objFlags |= GM_OBJ_DEAD;
    frames(2);
    GM_OBJ_WORK* placeholder = make(m.gearRec, 300, 240);
    ASSERT_NE(placeholder, nullptr);
    // The placeholder has no model and stays hidden, so the gear doesn't show at its old home as
    // well as at the mark.
    EXPECT_NE(placeholder->dispFlags & GM_DISP_HIDDEN, 0u);
    EXPECT_EQ(placeholder->model, nullptr);
    gmkCalls.calls.clear();
    GM_OBJ_WORK* mark = make(m.markRec, 364, 240);
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(called("spawn 182 364,240 flags 0 0,0,0,0 1"));
    // The mark keeps the gear it made as its parent, which is how the test gets hold of it.
    GM_OBJ_WORK* finished = mark->parent;
    ASSERT_NE(finished, nullptr);
    EXPECT_EQ(finished->pos.x, 364 * kPx);
    EXPECT_EQ(finished->stateProc, gmGmkGearDone);
    EXPECT_EQ(w(finished)->turnAngle, 1365);
    // Without hit rects the finished gear can't be ridden or engage a wheel again.
    EXPECT_NE(finished->objFlags & GM_OBJ_NO_HIT_RECTS, 0u);
}

TEST_F(GearMachine, AnIdAbove63WritesEntry63) {
    // The id is held to the last entry, so 100 lands on 63 instead of reaching past it.
    Machine m = machine(100, 100, 2);
    GM_PLY_WORK* p = rideOn(m.gear);
    p->obj.groundSpeed = -4 * kPx;
    for (int k = 0; k < 40 && !gmGmkSwitchEntry(63)->latched; ++k)
        frame();
    EXPECT_EQ(gmGmkSwitchEntry(63)->latched, 1);
    // In the frame that latches the entry its value has already dropped below full.
    EXPECT_LT(gmGmkSwitchEntry(63)->value, 0x1000);
}

}  // namespace
