// The player's model sets and motions over a null device with the sample's
// player files: the sets built, flushed and freed with the files' uses; the
// blend steps, body and ball, turning around, the carrying variants, the
// run ladder, the body turns, the draw routine's matrix and the node
// routines.
#include <gtest/gtest.h>

#include <cmath>

#include "game/player/gm_ply_table.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/morwell/source/library/ky_trail.h"
#include "library/zu/zu_object.h"
#include "tests/game/player/player_fixture.h"

namespace {

// Checks how a motion id becomes a model record, a motion number, a blend and a yaw on the player,
// and how the draw and node routines turn that into matrices. The tests mostly call the motion
// routines directly and set frames, timers and flags by hand, so a result doesn't depend on the
// playing speed. The order is fixed: player files, then model sets, then the player, who takes his
// draw records from the sets. Positions, speeds and timers are fixed point, with 4096 for one
// pixel or one frame.
constexpr FX32 kFrame = 4096;

class PlayerMotion : public PlayerWorld {
protected:
    void SetUp() override {
        PlayerWorld::SetUp();
        // A fatal assertion in the base SetUp just returns from that function, so without this
        // test the set-up would go on with a broken world.
        if (HasFatalFailure())
            return;
        storeSampleFiles();
        buildSets();
        if (HasFatalFailure())
            return;
        // Comes last: a player made before the sets are built has no model, and the tests read
        // record() without a null check.
        p = createPlayer();
    }
    // Looked up at each call, because a motion change can move obj.model from the body's record to
    // the ball's.
    GM_OBJ_MODEL* record() const { return p->obj.model; }
    void change(int32_t id) { gmPlyChangeMotion(&p->obj, id); }

    GM_PLY_WORK* p = nullptr;
};

TEST_F(PlayerWorld, SetsAreBuiltFlushedAndFreedWithTheFilesUses) {
    storeSampleFiles();
    // Counted with the files stored but no sets built, so the last check shows that the files'
    // blocks went too and not just the sets'.
    const int blocksWithFiles = heapBlocksHeld();
    buildSets();
    for (const GM_PLY_MODEL_SET& set : gmPlyModelSets) {
        ASSERT_EQ(2, set.count);
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(set.records[i].flags & GM_MODEL_READY);
    }
    GM_PLY_WORK* p = createPlayer();
    EXPECT_EQ(2, gmStageFiles.player[4].uses) << "the player takes a use of its motion file";
    KY_MOTION_INST* inst = p->drawRecords[0].motion;
    // Fatal, as the bank and node counts are read through this pointer below.
    ASSERT_NE(inst, nullptr);
    for (const GM_OBJ_MODEL& record : p->drawRecords)
        EXPECT_EQ(inst, record.motion);
    // The bank must cover the highest number the motion tables can ask for, so the two counts have
    // to agree.
    EXPECT_EQ(gmPlyMotionNumberCount(), inst->banks[0].count);
    EXPECT_EQ(DK_PLAYER_BODY_NODES, inst->nodeCount);
    EXPECT_TRUE(p->obj.objFlags & GM_OBJ_SHARED_MODEL);
    EXPECT_EQ(&p->drawRecords[0], p->obj.model);

    // The flag just marks the player; he is removed, and his use of the file returned, during the
    // frames that follow.
    p->obj.objFlags |= GM_OBJ_DEAD;
    frames(4);
    EXPECT_EQ(nullptr, gmMainWork.player);
    EXPECT_EQ(1, gmStageFiles.player[4].uses) << "and gives it back";

    gmPlyModelFlushStart();
    int steps = 0;
    // The releases run on the draw side as frames pass, so the end is polled. The limit of 20
    // turns a release that never finishes into a failed check below instead of a hang.
    while (!gmPlyModelFree() && steps < 20) {
        frame();
        ++steps;
    }
    EXPECT_GT(steps, 0) << "the draw thread had releases to run";
    EXPECT_EQ(nullptr, gmPlyModelSets[0].records);
    gmPlyReleaseFiles();
    for (const GM_STAGE_PLAYER_FILE& file : gmStageFiles.player)
        EXPECT_EQ(nullptr, file.data);
    EXPECT_LT(heapBlocksHeld(), blocksWithFiles);
}

// Built on PlayerWorld and not PlayerMotion, since it needs a world where neither files nor sets
// exist.
TEST_F(PlayerWorld, APlayerWithoutModelsRunsAndDrawsNothing) {
    GM_PLY_WORK* p = createPlayer();
    EXPECT_EQ(nullptr, p->obj.model);
    gmPlyChangeMotion(&p->obj, 19);
    // The id is kept even with no model to play it, so code that tests motionId works the same
    // either way.
    EXPECT_EQ(19, p->motionId);
    EXPECT_EQ(nullptr, p->obj.model);
    const GM_OBJ_VEC before = p->obj.pos;
    frames(2);
    // y grows downward, so falling makes it larger.
    EXPECT_GT(p->obj.pos.y, before.y) << "it runs (and falls)";
}

TEST_F(PlayerMotion, BlendStepsAndModels) {
    ASSERT_EQ(0, p->motionId);
    // prevState matters for the pair 1 to 2, where state 20 goes with a step of 1/12. A pair such
    // as 0 to 28 goes from body to ball, two different models, and doesn't blend.
    struct Case {
        int32_t from, to;
        int32_t prevState;
        bool blends;
        float step;
    };
    const Case cases[] = {
        {0, 19, 0, true, 0.125f},    {19, 40, 0, true, 0.125f}, {21, 42, 0, true, 0.125f},
        {1, 26, 0, true, 0.125f},    {1, 27, 0, true, 0.125f},  {1, 2, 20, true, 1.0f / 12},
        {1, 99, 0, true, 1.0f / 24}, {0, 1, 0, true, 0.25f},    {22, 40, 0, true, 0.25f},
        {0, 28, 0, false, 0.0f},     {28, 29, 0, false, 0.0f},  {29, 1, 0, false, 0.0f},
        {0, 50, 0, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        // -1 is no motion id, so the change to c.from doesn't start from what the last case left.
        p->motionId = -1;
        change(c.from);
        // Set between the two changes, so that the second one, whose blend is checked, sees it.
        p->prevStateId = c.prevState;
        change(c.to);
        const GM_PLY_MOTION_MAP& map = gmPlyMotionMaps[0];
        ASSERT_NE(nullptr, record());
        EXPECT_EQ(map.model[c.to] == GM_PLY_MODEL_BALL ? &p->drawRecords[1] : &p->drawRecords[0],
                  record());
        EXPECT_EQ(c.blends, (record()->flags & GM_MODEL_BLENDING) != 0);
        if (c.blends) {
            EXPECT_FLOAT_EQ(c.step, record()->blendStep);
        }
        // The right-hand column applies because the player has not been turned. An id and its
        // number can differ: id 0 is number 12 here.
        EXPECT_EQ(map.right[c.to], record()->curMotion);
        EXPECT_EQ(c.from, p->prevMotionId);
    }
    // An id beyond the table is id 0.
    change(200);
    EXPECT_EQ(0, p->motionId);
}

TEST_F(PlayerMotion, TurningAroundKeepsAMotionOfOneNumber) {
    change(1);
    // A frame set by hand shows whether the turn restarts the motion, which would put it back to
    // the start.
    record()->curFrame = 3.0f;
    p->obj.dispFlags |= GM_DISP_LOOP;
    const int32_t number = record()->curMotion;
    gmPlyTurnAround(&p->obj);
    EXPECT_TRUE(p->obj.dispFlags & GM_DISP_MIRROR_X);
    EXPECT_EQ(number, record()->curMotion);
    EXPECT_FLOAT_EQ(3.0f, record()->curFrame);
    EXPECT_TRUE(p->obj.dispFlags & GM_DISP_LOOP);

    // The idle has a number for each facing: it changes, keeping its frame.
    gmPlyTurnAround(&p->obj);
    // The player faces right again, so id 0 starts as number 12; the next turn makes it 72 and the
    // one after 12 again.
    change(0);
    record()->curFrame = 2.0f;
    p->plyFlags |= GM_PLY_FLAG_TURNING | GM_PLY_FLAG_TURN_PENDING;
    gmPlyTurnAround(&p->obj);
    EXPECT_EQ(72, record()->curMotion);
    // The number is held twice, in the record and in the instance's channel. If the channel fell
    // behind, the old facing's motion would go on playing.
    EXPECT_EQ(72, p->drawRecords[0].motion->channels[0].motionId);
    EXPECT_FLOAT_EQ(2.0f, record()->curFrame);
    EXPECT_EQ(0u, p->plyFlags & (GM_PLY_FLAG_TURNING | GM_PLY_FLAG_TURN_PENDING));
    gmPlyTurnAround(&p->obj);
    EXPECT_EQ(12, record()->curMotion);
}

TEST_F(PlayerMotion, ACarriedObjectTakesTheCarryingVariants) {
    GM_OBJ_WORK* torch = objCreate(3, 0x1500, 0, sizeof(GM_OBJ_WORK));
    p->attachedObj = torch;
    change(0);
    // The table is indexed by motion number, not by id: id 0 facing right is number 12, and entry
    // 12 gives 124.
    EXPECT_EQ(gmPlyCarryTable[12], record()->curMotion);
    EXPECT_EQ(124, record()->curMotion);
    change(19);
    EXPECT_EQ(125, record()->curMotion);
    p->plyFlags |= GM_PLY_FLAG_CLEAR_DEMO;
    change(19);
    EXPECT_EQ(19, record()->curMotion) << "not during the clear demo";
    p->plyFlags &= ~GM_PLY_FLAG_CLEAR_DEMO;
    p->attachedObj = nullptr;
    change(0);
    EXPECT_EQ(12, record()->curMotion) << "dropped: back at the next change";
}

TEST_F(PlayerMotion, TheRunLadderReachesTheFastestRunOnlyDownhill) {
    // Halfway between the two thresholds, a speed at which slope and timer alone decide between
    // motions 21 and 22.
    const FX32 between40and45 = (p->speed40 + p->speed45) / 2;
    struct Case {
        const char* name;
        FX32 speed;
        bool left;
        uint16_t angle;
        FX32 timer;
        int32_t motion;
    };
    // Downhill depends on the facing: 0x0100 falls to the right, and 0xFF00, the same tilt the
    // other way, falls to the left. The last row shows that the window for 22 ends below speed45,
    // even downhill.
    const Case cases[] = {
        {"slow", p->speed15 - 1, false, 0, 0, 19},
        {"walk", p->speed30 - 1, false, 0, 0, 20},
        {"fast on the flat", between40and45, false, 0, 0, 21},
        {"fast within the timer", between40and45, false, 0, 29 * kFrame, 22},
        {"fast downhill facing right", between40and45, false, 0x0100, 0, 22},
        {"fast downhill facing left", between40and45, true, 0xFF00, 0, 22},
        {"fast uphill facing left", between40and45, true, 0x0100, 0, 21},
        {"top speed", p->speed45, false, 0x0100, 0, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ground speed is signed, so a case facing left needs both the negative speed and the
        // mirror flag.
        p->obj.groundSpeed = c.left ? -c.speed : c.speed;
        p->obj.dispFlags =
            c.left ? (p->obj.dispFlags | GM_DISP_MIRROR_X) : (p->obj.dispFlags & ~GM_DISP_MIRROR_X);
        p->obj.angle.z = c.angle;
        p->downhillTimer = c.timer;
        gmPlySetRunMotion(&p->obj);
        EXPECT_EQ(c.motion, p->motionId);
        EXPECT_TRUE(p->obj.dispFlags & GM_DISP_LOOP);
    }
    // The last case began with the timer at 0 on a downhill slope. The slope refilled it to 30
    // frames although the motion chosen was 21.
    EXPECT_EQ(30 * kFrame, p->downhillTimer);

    // The walk's ladder steps at the end of a cycle.
    p->obj.dispFlags &= ~GM_DISP_MIRROR_X;
    p->obj.angle.z = 0;
    p->downhillTimer = 0;
    change(21);
    p->obj.groundSpeed = p->speed50;
    // No frames run here, so the end of the cycle is raised by hand before a step that should be
    // able to change the motion.
    p->obj.dispFlags |= GM_DISP_MOTION_END;
    gmPlyUpdateRunMotion(&p->obj);
    EXPECT_EQ(21, p->motionId) << "not on the flat";
    p->downhillTimer = kFrame;
    p->obj.dispFlags |= GM_DISP_MOTION_END;
    gmPlyUpdateRunMotion(&p->obj);
    EXPECT_EQ(22, p->motionId) << "within the timer";
    p->downhillTimer = 0;
    p->obj.dispFlags |= GM_DISP_MOTION_END;
    gmPlyUpdateRunMotion(&p->obj);
    EXPECT_EQ(21, p->motionId) << "the timer ran out";
    // Just under speed40 the ladder goes down one rung, from 21 to 20, but it waits for the cycle
    // to end.
    p->obj.groundSpeed = p->speed40 - 1;
    p->obj.dispFlags &= ~GM_DISP_MOTION_END;
    gmPlyUpdateRunMotion(&p->obj);
    EXPECT_EQ(21, p->motionId) << "only at a cycle's end";
    p->obj.dispFlags |= GM_DISP_MOTION_END;
    gmPlyUpdateRunMotion(&p->obj);
    EXPECT_EQ(20, p->motionId);
    // Motion 5 is no rung, so the update enters at the bottom with 19, although the same speed
    // held rung 20 a moment ago.
    change(5);
    gmPlyUpdateRunMotion(&p->obj);
    EXPECT_EQ(19, p->motionId) << "outside the ladder";
}

TEST_F(PlayerMotion, BodyTurnsAndTheirYawTables) {
    // The half turn: the facing turns now, the yaw makes up for it.
    gmPlyStartBodyTurn(&p->obj);
    EXPECT_TRUE(p->obj.dispFlags & GM_DISP_MIRROR_X);
    EXPECT_TRUE(p->plyFlags & GM_PLY_FLAG_TURNING);
    EXPECT_EQ(0x8000, p->turnAngle);
    // The yaw of 0x8000 is eight steps of 4096. The null table below marks a turn that goes by
    // this step and not by table entries.
    EXPECT_EQ(4096, p->turnStep);
    EXPECT_EQ(nullptr, p->turnTable);
    // Again while it runs: from where it stood.
    p->turnAngle = 0x3000;
    gmPlyStartBodyTurn(&p->obj);
    EXPECT_FALSE(p->obj.dispFlags & GM_DISP_MIRROR_X);
    // The facing flips again, which is another half turn to make up for: 0x3000 + 0x8000 = 0xB000.
    EXPECT_EQ(0xB000, p->turnAngle);

    // The table turn of a fall motion, then again half-way.
    p->plyFlags = 0;
    p->turnAngle = 0;
    change(42);
    gmPlyStartTableTurn(&p->obj);
    EXPECT_EQ(42, p->turnDoneMotion);
    EXPECT_EQ(43, p->motionId);
    EXPECT_EQ(gmPlyTurnFacingRight, p->turnTable);
    EXPECT_EQ(GM_PLY_TURN_ENTRIES, p->turnCount);
    // The first entry of the table for a player who faced right; the table is chosen by the facing
    // before the flip.
    EXPECT_EQ(28503, p->turnAngle);
    EXPECT_EQ(GM_PLY_FLAG_TURNING | GM_PLY_FLAG_TURN_DONE_MOTION,
              p->plyFlags & (GM_PLY_FLAG_TURNING | GM_PLY_FLAG_TURN_DONE_MOTION));
    EXPECT_TRUE(p->obj.dispFlags & GM_DISP_MIRROR_X);
    // Three entries into the turn, with GM_PLY_FLAG_TURNING still set, the next start counts as a
    // reversal. It enters the other table at 10 - 3 = 7.
    p->turnIndex = 3;
    gmPlyStartTableTurn(&p->obj);
    EXPECT_EQ(42, p->turnDoneMotion) << "kept from the first turn";
    EXPECT_EQ(7, p->turnIndex);
    EXPECT_EQ(gmPlyTurnFacingLeft, p->turnTable);
    EXPECT_EQ(uint16_t(gmPlyTurnFacingLeft[7]), p->turnAngle);
    // The turn motion's frame jumps to the table index, so the pose and the yaw stay in step.
    EXPECT_FLOAT_EQ(7.0f, record()->curFrame);
    change(40);
    // Without this the running turn would make the next start a reversal, and motion 40 would not
    // be taken as a new turn.
    p->plyFlags = 0;
    gmPlyStartTableTurn(&p->obj);
    EXPECT_EQ(41, p->motionId);

    // The pending turn keeps the facing.
    p->plyFlags = 0;
    const uint32_t facing = p->obj.dispFlags & GM_DISP_MIRROR_X;
    gmPlyStartPendingTurn(&p->obj);
    EXPECT_EQ(facing, p->obj.dispFlags & GM_DISP_MIRROR_X);
    EXPECT_EQ(GM_PLY_FLAG_TURNING | GM_PLY_FLAG_TURN_PENDING, p->plyFlags);
    EXPECT_EQ(facing ? gmPlyTurnLeftPending : gmPlyTurnRightPending, p->turnTable);

    // Left and right entries add up to a full circle, as in 61271 + 4265 = 65536. The last two
    // rows are the first two plus 32768, because there the facing has already flipped: 4265 +
    // 32768 = 37033. So the pending tables end at a half turn and the others at 0.
    const uint16_t tables[4][GM_PLY_TURN_ENTRIES] = {
        {61271, 57006, 52741, 48476, 44211, 39946, 35680, 34710, 33740, 32768},
        {4265, 8530, 12795, 17060, 21325, 25590, 29856, 30826, 31796, 32768},
        {28503, 24238, 19973, 15708, 11443, 7178, 2912, 1942, 972, 0},
        {37033, 41298, 45563, 49828, 54093, 58358, 62624, 63594, 64564, 0},
    };
    // The entries are signed 16-bit, where 61271 is stored as -4265; hence the casts in the
    // comparison.
    const int16_t* ours[4] = {gmPlyTurnRightPending, gmPlyTurnLeftPending, gmPlyTurnFacingRight,
                              gmPlyTurnFacingLeft};
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < GM_PLY_TURN_ENTRIES; ++i)
            EXPECT_EQ(tables[t][i], uint16_t(ours[t][i])) << t << " " << i;
}

// A trail made holding keeps holding while the player stands and is let go
// on the player's first frame in the air.
TEST_F(PlayerMotion, TrailsStopHoldingInTheAir) {
    KY_TRAIL_PARAM tp{};
    tp.source = &p->obj.pos;
    tp.recordTime = 30.0f;
    tp.fadeTime = 30.0f;
    tp.maxPoints = 16;
    tp.spriteTexIndex = -1;
    tp.hold = 1;
    // The flag tells the trail that its source is a fixed-point position, as the player's is, and
    // not floats.
    KY_TRAIL* trail = kyTrailCreate(&tp, 1, KY_TRAIL_FX32_SOURCE);
    ASSERT_NE(trail, nullptr);
    p->obj.moveFlags = (p->obj.moveFlags & ~GM_MOVE_IN_AIR) | GM_MOVE_ON_GROUND;
    gmPlyMotionStretch(&p->obj);
    EXPECT_TRUE(trail->flags & KY_TRAIL_HOLDING);
    p->obj.moveFlags = (p->obj.moveFlags & ~GM_MOVE_ON_GROUND) | GM_MOVE_IN_AIR;
    gmPlyMotionStretch(&p->obj);
    EXPECT_FALSE(trail->flags & KY_TRAIL_HOLDING);
    // The trail holds a pointer into the player, so the trails are reset before the world takes
    // him down.
    kyTrailInit();
}

TEST_F(PlayerMotion, TheDrawPlacesTheBodyAndKeepsTheYaw) {
    // The offset is in pixels, negative for down as y points up in the matrix. The special stage
    // puts the body 6 pixels lower, and the clear demo takes that back.
    struct Case {
        const char* name;
        uint32_t status;
        uint32_t plyFlags;
        float offset;
    };
    const Case cases[] = {
        {"normal", 0, 0, -15.0f},
        {"special stage", GS_STATUS_SPECIAL_STAGE, 0, -21.0f},
        {"special stage clear demo", GS_STATUS_SPECIAL_STAGE, GM_PLY_FLAG_CLEAR_DEMO, -15.0f},
        {"mine cart", 0, GM_PLY_FLAG_IN_CART, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gsGameStatus.statusFlag = c.status;
        p->plyFlags = c.plyFlags;
        gmPlyDraw(&p->obj);
        EXPECT_EQ(0u, record()->layerKey);
        // In model units: the world scale makes it pixels again.
        EXPECT_FLOAT_EQ(c.offset * 4096.0f / kPlayWorldScale, record()->matB._42);
        EXPECT_FLOAT_EQ(1.0f, record()->matB._11);
    }
    // The status is global; left set, it would carry the special stage into what follows.
    gsGameStatus.statusFlag = 0;
    // The extra matrix first, then the offset.
    p->plyFlags = 0;
    p->plyFlags2 |= GM_PLY_FLAG2_EXTRA_MATRIX;
    zuScaleMatrix(&p->extraMatrix, &p->extraMatrix, 2.0f, 2.0f, 2.0f);
    gmPlyDraw(&p->obj);
    EXPECT_FLOAT_EQ(2.0f, record()->matB._11);
    // The turn yaw only while drawing.
    p->plyFlags |= GM_PLY_FLAG_TURNING;
    p->turnAngle = 0x1234;
    // Not zero, so the check tells an angle put back from one merely cleared.
    p->obj.angle.y = 0x10;
    gmPlyDraw(&p->obj);
    EXPECT_EQ(0x10, p->obj.angle.y);
    // On a card road: pass 13, the matrix left as it is.
    p->plyFlags |= GM_PLY_FLAG_CARD_ROAD;
    // A value that no branch of the draw would compute, so finding it afterwards proves the matrix
    // was not written.
    record()->matB._42 = 5.0f;
    gmPlyDraw(&p->obj);
    EXPECT_EQ(13u, record()->layerKey);
    EXPECT_FLOAT_EQ(5.0f, record()->matB._42);
}

TEST_F(PlayerMotion, TheNodeMatrixFollowsTheTorso) {
    p->obj.pos = GM_OBJ_VEC{100 * kFrame, 50 * kFrame, 0};
    // Standing: the world has no terrain to stand on.
    p->obj.moveFlags |= GM_MOVE_ON_GROUND;
    p->drawRecords[0].afterMotionProc = gmPlyNodeMatrixCapture;
    // The hook's argument is an integer, so the object's pointer travels as one; the procedure
    // needs it to find the player to write to.
    p->drawRecords[0].afterMotionArg = reinterpret_cast<uintptr_t>(&p->obj);
    frames(2);
    // The torso stands 11 to 12 pixels above the feet, which are 15 below
    // the object (y up in the matrix).
    EXPECT_NEAR(100.0f, p->nodeMatrix._41, 0.01f);
    // With y up, the object at 50 gives -50, the feet -65, and the torso between -54 and -53.
    EXPECT_GE(p->nodeMatrix._42, -50.0f - 15.0f + 11.0f - 0.01f);
    EXPECT_LE(p->nodeMatrix._42, -50.0f - 15.0f + 12.0f + 0.01f);

    // The ball has no node 2: the identity.
    p->drawRecords[1].afterMotionProc = gmPlyNodeMatrixCapture;
    p->drawRecords[1].afterMotionArg = reinterpret_cast<uintptr_t>(&p->obj);
    change(28);
    frames(2);
    // The body left 100 here, so a 0 shows that the identity was written and the old matrix not
    // just kept.
    EXPECT_FLOAT_EQ(0.0f, p->nodeMatrix._41);
    EXPECT_FLOAT_EQ(1.0f, p->nodeMatrix._11);
}

// A carried object and its chain of three children are placed on the body.
struct Carried {
    // Must stay the first member: objCreate returns a pointer to the object, which is cast to
    // Carried. The model lies in the same block, so creation asks for sizeof(Carried).
    GM_OBJ_WORK obj;
    GM_OBJ_MODEL model;
};

// Derives from PlayerWorld because the sets must be built from the archive a test chooses;
// PlayerMotion would already have built them from the sample.
class PlayerCarry : public PlayerWorld {
protected:
    // The children placed on the body's carry node (the sample body, or the
    // body archive given); the first child's y in pixels below the player.
    float carry(const DkBytes& bodyArchive) {
        storeSampleFiles(bodyArchive);
        buildSets();
        GM_PLY_WORK* p = createPlayer();
        auto* torch = reinterpret_cast<Carried*>(objCreate(3, 0x1500, 0, sizeof(Carried)));
        torch->obj.model = &torch->model;
        GM_OBJ_WORK* link = &torch->obj;
        GM_OBJ_WORK* chain[3];
        for (GM_OBJ_WORK*& child : chain) {
            child = objCreate(3, 0x1600, 0, sizeof(GM_OBJ_WORK));
            // Links the children in a line and not all to the torch: the first hangs on the torch,
            // the second on the first, the third on the second.
            child->parent = link;
            child->objFlags |= GM_OBJ_OUTLIVE_PARENT;
            child->moveFlags |= GM_MOVE_NO_TERRAIN;
            link = child;
        }
        p->attachedObj = &torch->obj;
        p->drawRecords[0].afterMotionProc = gmPlyPlaceCarried;
        p->drawRecords[0].afterMotionArg = reinterpret_cast<uintptr_t>(&p->obj);
        frames(1);
        // EXPECT and not ASSERT here, since a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(torch->obj.dispFlags & GM_DISP_MATRIX_A);
        // 4096 is one pixel, so a child lies one pixel below the one before it.
        EXPECT_EQ(chain[0]->pos.y + 4096, chain[1]->pos.y);
        EXPECT_EQ(chain[1]->pos.y + 4096, chain[2]->pos.y);
        // The axes of the object's matrix are unit length.
        const ZUS_MATRIX& m = torch->model.matA;
        // A length other than 1 would mean that the scale of the body's node had leaked into the
        // carried object's matrix.
        EXPECT_NEAR(1.0f, std::sqrt(m._11 * m._11 + m._12 * m._12 + m._13 * m._13), 1e-4f);
        return float(chain[0]->pos.y - p->obj.pos.y) / 4096.0f;
    }
};

TEST_F(PlayerCarry, ABodyOfTwelveNodesCarriesOnItsRoot) {
    // Node 0 is at the feet: 15 pixels below the object at y 0.
    EXPECT_NEAR(15.0f, carry({}), 0.01f);
}

TEST_F(PlayerCarry, ABodyOfMoreThanEightyNodesCarriesOnNode81) {
    // The ball goes in as well, because a set is built of two models. The expected height is 15 -
    // (70 + 19) = -74, which is 74 pixels above the player, and the tolerance covers the torso's
    // lift.
    const DkBytes archive = dkWriteKyb(
        {{"VEL_BODY.ZNO", dkPlayerCarryTestBody()}, {"VEL_BALL.ZNO", dkPlayerBallModel(false)}});
    // Node 81 is 70 nodes above the head (19 above the feet), a pixel apart;
    // the torso's motion lifts it by up to a pixel.
    EXPECT_NEAR(15.0f - 89.0f, carry(archive), 1.01f);
}

}  // namespace
