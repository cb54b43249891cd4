// The third zone's kinds over their real model sets: the spike placement,
// the plain orb's pulse, the launching orb's launch and walk, the burrower's
// states and water test, the floating patroller, and the spikes on the
// collision pass.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/enemy/gm_ene_com.h"
#include "game/enemy/gm_ene_create.h"
#include "game/enemy/gm_ene_orb.h"
#include "game/enemy/gm_ene_tirn.h"
#include "game/enemy/gm_ene_vosh.h"
#include "game/gimmick/gm_gmk_switch.h"
#include "game/include/gm_obj_effect.h"
#include "game/system/object/gm_obj_draw.h"
#include "tests/game/enemy/zone_kinds_fixture.h"

namespace {

using Zone3Kinds = ZoneKindTest;

// The same memory is read through the kind's larger record, so this is valid just for objects made
// by an orb creator or for their body, not for a spike or a burrower.
GM_ENE_ORB_WORK* orbOf(GM_OBJ_WORK* o) { return reinterpret_cast<GM_ENE_ORB_WORK*>(o); }
GM_ENE_TIRN_WORK* tirnOf(GM_OBJ_WORK* o) { return reinterpret_cast<GM_ENE_TIRN_WORK*>(o); }

// ---- the spike placement ----

TEST(OrbSpikePlace, LiesOnTheCircleInThePlayFieldPlane) {
    const FX32 x = 100 * kPx, y = 200 * kPx;
    // The angle tested is the orbit's remainder by 0xFFFF plus index times the step. For -0x3FFF
    // and index 1 the two cancel and the spike lands at (20, 0); 3 * 0xFFFF + 0x7FFF leaves
    // 0x7FFF, half a turn, so (-20, 0).
    struct Case {
        int32_t orbit, index;
        float dx, dy;  // pixels from the body
    };
    // A quarter turn of 0x3FFF per index; the orbit angle's remainder by
    // 0xFFFF keeps its sign.
    const Case cases[] = {
        {0, 0, 20, 0},
        {0, 1, 0, 20},
        {0, 2, -20, 0},
        {0, 3, 0, -20},
        {0xFFFF, 0, 20, 0},
        {0xFFFF + 0x3FFF, 0, 0, 20},
        {-0xFFFF - 0x3FFF, 0, 0, -20},
        {-0x3FFF, 1, 20, 0},
        {3 * 0xFFFF + 0x7FFF, 0, -20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "orbit " << c.orbit << " index " << c.index);
        const GM_ENE_ORB_PLACE p = gmEneOrbSpikePlace(x, y, 20.0f, c.orbit, 0x3FFF, c.index);
        // The step of 0x3FFF falls one unit short of a true quarter turn. At index 3 the angle is
        // three units off, about 0.006 px on a 20 px circle, which the 0.05 tolerance takes in.
        EXPECT_NEAR((p.x - x) / 4096.0, c.dx, 0.05);
        EXPECT_NEAR((p.y - y) / 4096.0, c.dy, 0.05) << "y is not negated";
        EXPECT_NEAR(p.pointY, c.dy, 0.05);
    }
    // Half a unit rounds away from zero both ways.
    const float half = 0.5f / 4096.0f;
    EXPECT_EQ(gmEneOrbSpikePlace(x, y, half, 0, 0x3FFF, 0).x, x + 1);
    // 0x8000 is below the modulus 0xFFFF, so it passes unchanged and points exactly left: -0.5
    // unit has to become -1, where rounding by adding a half and flooring would give 0.
    EXPECT_EQ(gmEneOrbSpikePlace(x, y, half, 0x8000, 0x3FFF, 0).x - x, -1);
}

// ---- the plain orb ----

TEST_F(Zone3Kinds, ThePlainOrbHoldsEachRadiusForOneHundredTwentyOneFrames) {
    buildZoneKinds();
    GM_OBJ_WORK* body = create(gmEneZopzopCreate, record(12, 0x1), 300, 200);
    ASSERT_NE(body, nullptr);
    GM_ENE_ORB_WORK* w = orbOf(body);
    ASSERT_EQ(w->spikeCount, 4);
    EXPECT_EQ(body->angle.y, 0xE001) << "facing right";
    EXPECT_FLOAT_EQ(w->radius, 17.5f);
    std::vector<int> holds;
    // Kept outside the loop as the target in force before each frame. A frame that switches the
    // target is therefore still judged by the old one, and the switch is noticed at the end of the
    // loop body.
    float target = w->targetRadius;
    int held = 0;
    int reachedOuter = 0;
    for (int i = 0; i < 300; ++i) {
        const int32_t orbit = w->orbit;
        const float before = w->radius;
        // Read before the frame runs, because the turn and speed of a frame follow the target it
        // started with. With the spikes out the orbit turns at half the rate, 0x5B against 0xB6.
        const bool out = w->targetRadius == 35.5f;
        run();
        const int32_t turn = w->orbit - orbit;
        if (out) {
            EXPECT_EQ(turn, -0x5B) << "frame " << i;
            EXPECT_EQ(body->vel.x, 0) << "stands while the spikes are out";
        } else {
            EXPECT_EQ(turn, -0xB6) << "frame " << i;
            EXPECT_EQ(body->vel.x, 0x600);
        }
        // The radius moves toward the target and never passes it.
        if (before <= target)
            EXPECT_LE(w->radius, target) << "frame " << i;
        else
            EXPECT_GE(w->radius, target) << "frame " << i;
        // The exact comparison asks the radius to land on 35.5 itself rather than near it, and the
        // check on the earlier value counts the arrival once, not each frame spent there.
        if (w->radius == 35.5f && before != 35.5f)
            ++reachedOuter;
        // Counted before the comparison, so the frame in which the target switches belongs to the
        // hold it ends. Moving this below the test would shift that frame into the next hold.
        ++held;
        if (w->targetRadius != target) {
            holds.push_back(held);
            held = 0;
            target = w->targetRadius;
        }
    }
    ASSERT_GE(holds.size(), 3u);
    // The first hold is left out, as it starts with the orb's creation and not with a switch of
    // the target.
    for (size_t i = 1; i < holds.size(); ++i)
        EXPECT_EQ(holds[i], 121) << "hold " << i;
    EXPECT_EQ(reachedOuter, 1) << "out to 35.5 once in the 242-frame cycle";
    // The spikes stand on the circle about the body.
    for (GM_OBJ_WORK* s : childrenOf(body)) {
        const double dx = (s->pos.x - body->pos.x) / 4096.0, dy = (s->pos.y - body->pos.y) / 4096.0;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), w->radius, 1.5);
        EXPECT_EQ(s->pos.z, 10 * kPx);
    }
}

// ---- the launching orb ----

TEST_F(Zone3Kinds, TheLaunchingOrbLaunchesWithinNinetySixPixels) {
    buildZoneKinds();
    struct Case {
        FX32 dx;
        bool launches;
    };
    // 96 px: squared 9216, not below it; 95.995 px: 9215.
    for (const Case c : {Case{96 * kPx, false}, Case{95 * kPx + 4076, true}}) {
        GM_OBJ_WORK* body = create(gmEneZoprimCreate, record(11, 0x1), 300, 200);
        ASSERT_NE(body, nullptr);
        GM_PLY_WORK* p = player(300, 200);
        // Set in raw units relative to the body, since the player helper is given whole pixels and
        // the second case needs 4076/4096 of one.
        p->obj.pos.x = body->pos.x + c.dx;
        runFrames(2);
        EXPECT_EQ(body->stateProc == gmEneZoprimLaunch, c.launches) << c.dx;
        // Without this the first case's orb and player would still be present when the second case
        // measures its distance.
        clearObjects();
    }
}

TEST_F(Zone3Kinds, TheLaunchingOrbPulsesThrowsItsSpikesAndWalksOff) {
    buildZoneKinds();
    for (const uint16_t flags : {0x1, 0x0}) {
        SCOPED_TRACE(flags ? "facing right" : "facing left");
        const FX32 sign = flags ? 1 : -1;
        GM_OBJ_WORK* body = create(gmEneZoprimCreate, record(11, flags), 400, 200);
        ASSERT_NE(body, nullptr);
        GM_ENE_ORB_WORK* w = orbOf(body);
        // Gathered before the launch: a thrown spike loses its parent, so a later search for the
        // body's children would miss it.
        const std::vector<GM_OBJ_WORK*> spikes = childrenOf(body);
        ASSERT_EQ(spikes.size(), 4u);
        // 50 px straight below the orb, squared 2500 and so under the 9216 limit: the launch
        // starts whichever way the orb faces.
        player(400, 250);
        std::vector<float> scales;
        std::vector<int> thrownAt;
        int frame = 0;
        for (; frame < 900 && body->stateProc != gmEneZoprimWalk; ++frame) {
            const int32_t before = w->spikeCount;
            run();
            // The pulse is recorded from its first frame to its last, including frames where the
            // scale passes through 1.0 while the orb is busy.
            if (w->busy || w->scale != 1.0f)
                scales.push_back(w->scale);
            if (w->spikeCount < before)
                thrownAt.push_back(frame);
            EXPECT_EQ(body->scale.x, zuFloatToInt(w->scale * 4096.0f));
        }
        ASSERT_EQ(body->stateProc, gmEneZoprimWalk);
        // The pulse: up past 1.4, down 11 steps, up 11 steps, back to 1.0.
        ASSERT_GE(scales.size(), 30u);
        // The peak is the first sample above 1.4. Eleven steps of 0.07 take off 0.77, so a peak of
        // 1.42 would fall to 0.65 and be back at 1.42 after eleven more.
        size_t peak = 0;
        while (peak < scales.size() && scales[peak] <= 1.4f)
            ++peak;
        ASSERT_LT(peak, scales.size());
        EXPECT_NEAR(scales[peak + 11], scales[peak] - 11 * 0.07f, 1e-4);
        EXPECT_NEAR(scales[peak + 22], scales[peak], 1e-4);
        EXPECT_EQ(w->scale, 1.0f);
        // One at a time at the lowest point, each at 1 px a frame.
        ASSERT_EQ(thrownAt.size(), 4u);
        for (size_t i = 1; i < 4; ++i)
            EXPECT_GT(thrownAt[i] - thrownAt[i - 1], 50) << "a quarter turn apart";
        for (GM_OBJ_WORK* s : spikes) {
            EXPECT_EQ(s->parent, nullptr);
            EXPECT_EQ(s->vel.x, sign * kPx);
            // With no parent and no state routine, nothing of the orb steers the spike any longer;
            // it travels on the velocity it was given at the throw.
            EXPECT_EQ(s->stateProc, nullptr);
        }
        // 60 frames, then off in its facing direction for good.
        runFrames(59);
        // The walking state is already set here, but the orb still stands for its first 60 frames.
        // It then moves at 0x600, which is 0.375 px a frame.
        EXPECT_EQ(body->vel.x, 0);
        runFrames(200);
        EXPECT_EQ(body->vel.x, sign * 0x600);
        EXPECT_EQ(body->dispFlags & GM_DISP_MIRROR_X, flags ? 0u : 1u) << "never turns";
        clearObjects();
    }
}

TEST_F(Zone3Kinds, AnOrbWithTwoSpikesMadeWalksAfterTheSecond) {
    buildZoneKinds();
    // Two spare records left.
    gmEvtSpareMask[0] = ~0x3u;
    // A set bit marks a spare record as taken. The first word leaves bits 0 and 1 clear and this
    // one leaves none, so two of the four spikes can be made.
    gmEvtSpareMask[1] = ~0u;
    GM_OBJ_WORK* body = create(gmEneZoprimCreate, record(11, 0x1), 400, 200);
    ASSERT_NE(body, nullptr);
    // The count holds the spikes really made, not the four wanted. The walk has to follow the
    // second throw, so the launch must not wait for spikes that do not exist.
    EXPECT_EQ(orbOf(body)->spikeCount, 2);
    EXPECT_EQ(childrenOf(body).size(), 2u);
    player(400, 250);
    for (int i = 0; i < 900 && body->stateProc != gmEneZoprimWalk; ++i)
        run();
    EXPECT_EQ(body->stateProc, gmEneZoprimWalk);
}

// ---- the spikes on the collision pass ----

TEST_F(Zone3Kinds, SpikesPassThroughEveryAttackAndHurtThePlayer) {
    buildZoneKinds();
    for (const auto creator : {gmEneZopzopCreate, gmEneZoprimCreate}) {
        GM_OBJ_WORK* body =
            create(creator, record(creator == gmEneZopzopCreate ? 12 : 11), 400, 200);
        ASSERT_NE(body, nullptr);
        body->stateProc = nullptr;  // the spikes stand still
        // The body itself is out of the test: no attack defeats it.
        reinterpret_cast<GM_ENE_COM_WORK*>(body)->rectDef.defPower = 0x7FFF;
        runFrames(1);
        GM_OBJ_WORK* spike = childrenOf(body).front();
        auto* com = reinterpret_cast<GM_ENE_COM_WORK*>(spike);
        EXPECT_NE(com->eneFlag & GM_ENE_NO_HOMING_TARGET, 0u);
        // Compared with the whole mask so that both bits must be set; a test for non-zero would
        // pass with either one.
        EXPECT_EQ(spike->dispFlags & 0x400004u, 0x400004u);
        hurtablePlayer(spike->pos.x / kPx, spike->pos.y / kPx, 100);
        runFrames(3);
        EXPECT_EQ(spike->objFlags & (GM_OBJ_DEAD | GM_OBJ_KILL), 0u) << "never hit";
        EXPECT_EQ(com->eneFlag & GM_ENE_DESTROYED, 0u);
        EXPECT_GT(hurts_, 0) << "hurts the player";
        clearObjects();
    }
}

// ---- the burrower ----

TEST_F(Zone3Kinds, TheBurrowerSurfacesAtItsTrigger) {
    buildZoneKinds();
    // Normal mode: within 160 px, not at 161.
    for (const int dx : {160, 161}) {
        GM_OBJ_WORK* t = create(gmEneTirnCreate, record(6, 0x1), 300, 200);
        ASSERT_NE(t, nullptr);
        // With terrain and gravity off the burrower keeps its height, so the two cases differ in
        // horizontal distance alone.
        t->moveFlags |= GM_MOVE_NO_TERRAIN;
        t->moveFlags &= ~GM_MOVE_GRAVITY;
        player(300 + dx, 200);
        runFrames(2);
        EXPECT_EQ(t->stateProc != gmEneTirnBuried, dx == 160) << dx;
        clearObjects();
    }
    // Switch mode: index 70 reads switch 63; never by the player alone.
    gmGmkSwitchTable[63] = GM_SWITCH_ENTRY{};
    GM_OBJ_WORK* t = create(gmEneTirnCreate, record(6, 0x4, 0, 70), 300, 200);
    ASSERT_NE(t, nullptr);
    // 70 is brought down to 63 by clamping to the last switch; wrapping by 64 would have given 6.
    EXPECT_EQ(tirnOf(t)->switchIndex, 63);
    t->moveFlags = (t->moveFlags | GM_MOVE_NO_TERRAIN) & ~GM_MOVE_GRAVITY;
    // At 40 px the player is well inside the 160 px of normal mode, so staying buried shows that
    // distance does not count in switch mode.
    player(340, 200);  // near, clear of its boxes
    runFrames(20);
    EXPECT_EQ(t->stateProc, gmEneTirnBuried) << "its switch is off";
    gmGmkSwitchTable[63].on = 1;
    run();
    EXPECT_NE(t->stateProc, gmEneTirnBuried);
    // The switch table is global, so the entry is cleared again for whatever test runs next.
    gmGmkSwitchTable[63] = GM_SWITCH_ENTRY{};
}

TEST_F(Zone3Kinds, TheBurrowerPopsLandsAndHopsOverWalls) {
    buildZoneKinds();
    GM_OBJ_WORK* t = create(gmEneTirnCreate, record(6, 0x0), 300, 200);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(objGetMotionId(t, 0), GM_ENE_TIRN_BURIED);
    EXPECT_EQ(t->pos.z, -10 * kPx);
    // The states are called by hand from here on, without running frames. Nothing moves between
    // calls, and each contact or motion flag is exactly what the test sets.
    t->stateProc = gmEneTirnPop;
    gmEneTirnPop(t);
    EXPECT_EQ(t->pos.y, 196 * kPx) << "4 px up";
    EXPECT_EQ(t->vel.y, -6 * kPx);
    EXPECT_EQ(t->vel.x, -0x800) << "0.5 px a frame the way it faces";
    EXPECT_EQ(t->gravity, 0x28F);
    EXPECT_EQ(t->stateProc, gmEneTirnAir);
    // Falling again: terrain on, the walking probe box, splashes allowed.
    t->vel.y = 1;
    gmEneTirnAir(t);
    EXPECT_EQ(objGetMotionId(t, 0), GM_ENE_TIRN_AIR);
    EXPECT_EQ(t->moveFlags & GM_MOVE_NO_TERRAIN, 0u);
    EXPECT_EQ(t->probeBox[1], -8);
    EXPECT_EQ(t->pos.z, 0);
    EXPECT_NE(tirnOf(t)->water & GM_ENE_TIRN_SPLASHES, 0u);
    // A wall in the air turns it; the ground lands it with motion 0/1.
    t->moveFlags |= GM_MOVE_WALL_FRONT;
    gmEneTirnAir(t);
    EXPECT_EQ(t->dispFlags & GM_DISP_MIRROR_X, 0u);
    EXPECT_EQ(t->vel.x, 0x800);
    // The wall bit is cleared along with setting the ground bit; left set, the next call would
    // meet the wall again and could turn the burrower a second time.
    t->moveFlags = (t->moveFlags & ~GM_MOVE_WALL_FRONT) | GM_MOVE_ON_GROUND;
    gmEneTirnAir(t);
    EXPECT_EQ(t->stateProc, gmEneTirnLand);
    EXPECT_EQ(objGetMotionId(t, 0), GM_ENE_TIRN_LAND_RIGHT);
    // Stuck inside the terrain: up by 16 px.
    const FX32 y = t->pos.y;
    t->moveFlags |= GM_MOVE_CONTACTS;
    gmEneTirnLand(t);
    EXPECT_EQ(t->pos.y, y - 16 * kPx);
    // No frame is drawn to play the landing motion, so its end is flagged by hand. The contact bit
    // goes too, so this call tests the change to walking and not another lift.
    t->dispFlags |= GM_DISP_MOTION_END;
    t->moveFlags &= ~GM_MOVE_CONTACTS;
    gmEneTirnLand(t);
    EXPECT_EQ(t->stateProc, gmEneTirnWalk);
    EXPECT_EQ(objGetMotionId(t, 0), GM_ENE_TIRN_WALK_RIGHT);
    // A wall while walking: it hops again, through the wall.
    t->moveFlags |= GM_MOVE_WALL_FRONT;
    gmEneTirnWalk(t);
    ASSERT_EQ(t->stateProc, gmEneTirnPop);
    gmEneTirnPop(t);
    EXPECT_EQ(t->vel.y, -6 * kPx);
    EXPECT_NE(t->moveFlags & GM_MOVE_NO_TERRAIN, 0u);
    // The speed keeps its sign here, unlike the wall met in the air, which turned the burrower
    // from -0x800 to 0x800.
    EXPECT_EQ(t->vel.x, 0x800) << "on beyond the wall";
}

TEST_F(Zone3Kinds, TheBurrowerTurnsByChanceFarAndTowardThePlayerNear) {
    buildZoneKinds();
    struct Case {
        const char* name;
        uint16_t flags;
        int playerDx;  // 0: no player
        uint32_t seed;
        bool turns;
    };
    // The seed's next value: (value & 0xFFF0) above 0x8000 turns.
    auto seedFor = [](uint32_t value) {
        // Searches for a seed whose next generator step has the wanted upper 16 bits. The
        // multiplier is odd, so the step maps the 32-bit seeds one to one, every upper half is
        // reachable and the loop ends.
        for (uint32_t s = 0;; ++s)
            if (((s * 1663525u + 1013904223u) >> 16) == value)
                return s;
    };
    // 0x8010 masked with 0xFFF0 stays 0x8010, above 0x8000, and turns. 0x800F is masked to 0x8000,
    // not above it, and stays: the closest pair on either side of the limit.
    const uint32_t turnSeed = seedFor(0x8010), stay = seedFor(0x800F);
    // The near cases are paired with the draw that would give the opposite result, so passing them
    // shows that the player's side decides and not chance.
    const Case cases[] = {
        {"far, a high draw", 0x1, 0, turnSeed, true},
        {"far, 0x800F", 0x1, 0, stay, false},
        {"flag 0x2 never turns by itself", 0x3, 0, turnSeed, false},
        {"near, player behind", 0x1, -40, stay, true},
        {"near, player in front", 0x1, 40, turnSeed, false},
        {"flag 0x2, player behind", 0x3, -40, stay, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GM_OBJ_WORK* t = create(gmEneTirnCreate, record(6, c.flags), 300, 200);
        ASSERT_NE(t, nullptr);
        if (c.playerDx != 0)
            player(300 + c.playerDx, 200);
        t->stateProc = gmEneTirnWalk;
        // A timer of zero makes the decision fall due on the single call below. The seed is set
        // after the objects are made, so that call takes the chosen draw.
        tirnOf(t)->turnTimer = 0;
        gmRandSeed = c.seed;
        gmEneTirnWalk(t);
        EXPECT_EQ(t->stateProc == gmEneTirnTurn, c.turns);
        if ((c.flags & 0x2) || c.playerDx == 0) {
            // 216000 frames are one hour at 60 a second. The timer counts in 4096ths of a frame,
            // giving 884,736,000, which still fits a signed 32-bit value.
            EXPECT_EQ(tirnOf(t)->turnTimer, 216000 * kPx) << "held, or one draw an hour";
        }
        clearObjects();
    }
}

TEST_F(Zone3Kinds, TheBurrowersWaterTest) {
    buildZoneKinds();
    GM_OBJ_WORK* t = create(gmEneTirnCreate, record(6, 0x1), 300, 200);
    ASSERT_NE(t, nullptr);
    t->stateProc = nullptr;
    struct Case {
        const char* name;
        uint16_t level;
        int32_t y, offset;
        // Bit 0x1 says the burrower is under water and bit 0x2 that a crossing may splash. A
        // crossing changes 0x1 and leaves 0x2 as it was.
        uint32_t before, after;
        int splashes;
    };
    // It is under water when y less the offset reaches the level: 200 against 200 is in, 199 is
    // out. An offset of 48 makes 240 count as 192, out, and 260 as 212, still in.
    const Case cases[] = {
        {"no water", 0xFFFF, 300, 0, 0x2, 0x2, 0},
        {"down, splashing", 200, 200, 0, 0x2, 0x3, 1},
        {"down, no splash", 200, 200, 0, 0x0, 0x1, 0},
        {"just above", 200, 199, 0, 0x2, 0x2, 0},
        {"the offset lifts the test", 200, 240, 48, 0x2, 0x2, 0},
        {"up, splashing", 200, 199, 0, 0x3, 0x2, 1},
        {"up, no splash", 200, 150, 0, 0x1, 0x0, 0},
        {"stays below", 200, 260, 48, 0x3, 0x3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gmMainWork.waterLevel = c.level;
        t->pos.y = c.y * kPx;
        tirnOf(t)->water = c.before;
        // Splashes of earlier rows may still be alive, so each row is judged by the change in the
        // count.
        const int effects = countCategory(5, true);
        // The offset goes in as whole pixels, unlike the position, which is scaled by kPx.
        gmEneTirnWaterTest(t, c.offset);
        EXPECT_EQ(tirnOf(t)->water, c.after);
        EXPECT_EQ(countCategory(5, true) - effects, c.splashes);
    }
    gmMainWork.waterLevel = 0xFFFF;
}

// ---- the floating patroller ----

TEST_F(Zone3Kinds, ThePatrollerFloatsBetweenItsBoundsWithItsEffect) {
    buildZoneKinds();
    // The bounds come from the record: the left edge is 300 - 32 = 268 px, and a width of 64 puts
    // the right edge at 332 px.
    GM_OBJ_WORK* v = create(gmEneVoshCreate, record(13, 0x1, -32, 0, 64), 300, 150);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->moveFlags & GM_MOVE_GRAVITY, 0u);
    EXPECT_NE(v->moveFlags & GM_MOVE_NO_TERRAIN, 0u);
    EXPECT_EQ(v->vel.x, 0x800);
    auto* w = reinterpret_cast<GM_ENE_VOSH_WORK*>(v);
    ASSERT_NE(w->effect, nullptr);
    // A reference, so the checks after the flag is flipped read the recomputed offset and not a
    // copy of the first one.
    const ZUS_VECTOR& o = w->effect->effect->offset;
    if (w->effect->dispFlags & GM_DISP_NO_FACING) {
        EXPECT_FLOAT_EQ(o.x, -24.0f);
        EXPECT_FLOAT_EQ(o.z, 0.0f);
    } else {
        EXPECT_FLOAT_EQ(o.x, 0.0f);
        EXPECT_FLOAT_EQ(o.z, -24.0f);
    }
    EXPECT_FLOAT_EQ(o.y, 5.0f);
    // The other state of the effect's flag.
    w->effect->dispFlags ^= GM_DISP_NO_FACING;
    // The 24 px go along x when the effect has GM_DISP_NO_FACING and along z when it has not. Both
    // branches are tested whichever flag the effect was made with.
    gmEneVoshEffectOffset(w->effect);
    const bool flat = (w->effect->dispFlags & GM_DISP_NO_FACING) != 0;
    EXPECT_FLOAT_EQ(o.x, flat ? -24.0f : 0.0f);
    EXPECT_FLOAT_EQ(o.z, flat ? 0.0f : -24.0f);
    // Between 268 and 332 px, turning at each bound.
    int turns = 0;
    FX32 lo = v->pos.x, hi = v->pos.x;
    for (int i = 0; i < 600; ++i) {
        const uint32_t facing = v->dispFlags & GM_DISP_MIRROR_X;
        run();
        turns += (v->dispFlags & GM_DISP_MIRROR_X) != facing;
        lo = std::min(lo, v->pos.x);
        hi = std::max(hi, v->pos.x);
        EXPECT_EQ(v->pos.y, 150 * kPx) << "floats level";
    }
    // At 0.5 px a frame the first bound is 64 frames away and a full crossing takes 128, so 600
    // frames would hold five turns at full speed; three leaves room for the braking.
    EXPECT_GE(turns, 3);
    // It brakes from 20 px before each bound.
    EXPECT_GE(lo, 268 * kPx);
    EXPECT_LE(hi, 332 * kPx);
    // The patroller must also enter both braking stretches, 268 to 288 and 312 to 332 px; a patrol
    // that turned too early would pass the outer limits but fail here.
    EXPECT_LE(lo, 288 * kPx);
    EXPECT_GE(hi, 312 * kPx);
}

}  // namespace
