// The player object on the stage harness: its creation (kinds, the special
// stage, the player table, a refused object), the release, the frame's
// checks (time limit, fall death, crush, contact landing, blinking,
// invincibility, speed-up), the camera offset and the movement resets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <vector>

#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_ss.h"
#include "game/gimmick/gm_gmk_truck.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/player/gm_ply_table.h"
#include "game/stage/gm_camera.h"
#include "tests/game/gimmick/ready_sets.h"
#include "tests/game/stage/stage_harness.h"

namespace {

// Puts one player through whole frames and through single steps, then reads back its fields. Tests
// that need other globals set gmMainWork or gsGameStatus before create(), since creation takes the
// position, the routines and the boxes from them. After that they write timers, flags or positions
// and run frame(), or call one step such as gmPlyCheckCrush directly so that no other step
// disturbs the staged values. Timers and speeds are fixed point with 4096 for one, so a timer of 2
// * kFrame runs out on the second frame.
constexpr FX32 kFrame = 4096;

class PlayerFrame : public StageHarness {
protected:
    // The harness goes first, then the whole of gmMainWork is replaced, so a test starts from
    // zeroed flags and times. The checkpoint must stand before create() is called, because the
    // player appears there.
    void SetUp() override {
        StageHarness::SetUp();
        gmMainWork = GM_MAIN_WORK{};
        gmMainWork.waterLevel = 0xFFFF;  // no water
        gmMainWork.checkpointX = 40 * kPixel;
        gmMainWork.checkpointY = 20 * kPixel;
    }
    // The harness is taken down while the globals still hold the test's values. Wiping them
    // afterwards keeps a special stage flag or a time-out from reaching the next test.
    void TearDown() override {
        StageHarness::TearDown();
        gmMainWork = GM_MAIN_WORK{};
        gsGameStatus = GS_GAME_STATUS{};
    }

    // The cast relies on the object work being the start of the player work. The zeros are no
    // position: the player still appears at the checkpoint.
    GM_PLY_WORK* create(int32_t kind = 0) {
        GM_OBJ_WORK* obj = gmPlyCreate(kind, 0, 0);
        EXPECT_NE(obj, nullptr);
        gmMainWork.player = obj;
        return reinterpret_cast<GM_PLY_WORK*>(obj);
    }
    static bool dead(const GM_PLY_WORK* p) { return (p->plyFlags & GM_PLY_FLAG_DEAD) != 0; }
    // Undoes the dead flag and the state and nothing else. The flags in gmMainWork stay, which
    // lets the time limit test show that a second frame at the limit does not kill again.
    static void revive(GM_PLY_WORK* p) {
        p->plyFlags &= ~GM_PLY_FLAG_DEAD;
        p->stateId = GM_PLY_ST_STAND;
    }
};

TEST_F(PlayerFrame, CreationByKindWithItsRoutinesRectanglesAndTable) {
    // Kinds 9, 3 and 4 come back as kind 0, while 1 and 5 are kept, so the kind asked for is not
    // always the kind made.
    for (const auto& [asked, made] : {std::pair{9, 0}, {3, 0}, {4, 0}, {1, 1}, {5, 5}}) {
        GM_PLY_WORK* p = create(asked);
        EXPECT_EQ(made, p->kind) << asked;
        // Marking the object dead does not release it at once; the frames that follow give the
        // manager time to do so before the next kind is created.
        p->obj.objFlags |= GM_OBJ_DEAD;
        frames(4);
    }
    GM_PLY_WORK* p = create(0);
    GM_OBJ_WORK& o = p->obj;
    EXPECT_EQ(1, o.category);
    // The mask has one bit more than the expected value, so this also demands that
    // GM_OBJ_NO_HIT_RECTS is clear.
    EXPECT_EQ(GM_OBJ_COLL_LAYER1 | GM_OBJ_NO_RANGE_CHECK,
              o.objFlags & (GM_OBJ_COLL_LAYER1 | GM_OBJ_NO_RANGE_CHECK | GM_OBJ_NO_HIT_RECTS));
    EXPECT_EQ(gmPlyMain, o.moveProc);
    EXPECT_EQ(gmPlyStateStep, o.stateProc);
    EXPECT_EQ(gmPlyStateDispatch, o.postProc);
    EXPECT_EQ(gmPlyDraw, o.drawProc);
    EXPECT_EQ(gmPlyLastStep, o.lastProc);
    EXPECT_EQ(GM_PLY_ST_STAND, p->stateId);
    EXPECT_EQ(0, p->motionId);
    EXPECT_EQ(40 * kPixel, o.pos.x);
    EXPECT_EQ(20 * kPixel, o.pos.y);
    // Left, top, right and bottom from the player's position, y growing downward: 12 pixels up and
    // 13 down.
    const int16_t box[4] = {-6, -12, 6, 13};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(box[i], o.probeBox[i]);
    const uint16_t keys[8] = {0x1, 0x2, 0x4, 0x8, 0x1000, 0x2000, 0x4000, 0x8000};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(keys[i], p->keyMap[i]);
    // The left side comes to 0x402E00C0, the bits a movement reset sets when it starts from zero.
    // All of them must be on after creation; the other bits are not looked at.
    EXPECT_EQ(0xD7FF0CE0u & 0x402E00C0u, o.moveFlags & 0x402E00C0u);
    ASSERT_EQ(p->rects, o.rects);
    EXPECT_EQ(3u, o.rectCount);
    const GM_HIT_RECT& body = p->rects[0];
    const GM_HIT_RECT& attack = p->rects[1];
    const GM_HIT_RECT& contact = p->rects[2];
    EXPECT_EQ(gmPlyDamage, body.onDefend);
    // Only bit 0x2 is left clear. The invincibility test expects it to be filled in, giving
    // 0xFFFF, while the timer runs.
    EXPECT_EQ(0xFFFD, body.immuneBits);
    EXPECT_EQ(-8, body.x0);
    EXPECT_EQ(-19, body.y0);
    EXPECT_EQ(13, body.y1);
    EXPECT_EQ(500, body.z1);
    EXPECT_TRUE(body.flags & GM_RECT_ACTIVE);
    // The attack box is set up at creation but stays off until gmPlyAttackBoxOn is called below.
    EXPECT_FALSE(attack.flags & GM_RECT_ACTIVE);
    EXPECT_EQ(6, attack.atkBits);
    EXPECT_EQ(16, attack.x1);
    EXPECT_EQ(0xE0u | GM_RECT_ACTIVE, contact.flags & (0xE0u | GM_RECT_ACTIVE));
    EXPECT_EQ(0x2, contact.targets);
    EXPECT_EQ(0, contact.group);

    gmPlyAttackBoxOn(&o);
    EXPECT_TRUE(attack.flags & GM_RECT_ACTIVE);
    EXPECT_EQ(-16, attack.x0);
}

TEST_F(PlayerFrame, TheSpecialStagePlayerRollsWithoutDispatch) {
    // The flag has to be set before create(), since creation picks the move routine, the motion
    // and the boxes by it.
    gsGameStatus.statusFlag = GS_STATUS_SPECIAL_STAGE;
    GM_PLY_WORK* p = create(0);
    GM_OBJ_WORK& o = p->obj;
    EXPECT_EQ(gmPlySpecialMain, o.moveProc);
    EXPECT_EQ(39, p->motionId);
    EXPECT_TRUE(o.dispFlags & GM_DISP_LOOP);
    // Bit 0x40000 is in the mask but not in the expected value, so it must be clear.
    EXPECT_EQ(GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN | 0x20000u,
              o.moveFlags & (GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN | 0x20000u | 0x40000u));
    const int16_t box[4] = {-7, -8, 7, 10};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(box[i], o.probeBox[i]);
    // The boxes are centred on the player here: the first spans -12 to 12, where the normal body
    // box runs from -19 to 13 in height.
    const int16_t half[3] = {12, 13, 11};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(-half[i], p->rects[i].x0);
        EXPECT_EQ(half[i], p->rects[i].y1);
    }
    // Without the post-state slot nothing moves the player.
    const GM_OBJ_VEC before = o.pos;
    frames(3);
    EXPECT_EQ(before.y, o.pos.y);
}

TEST_F(PlayerFrame, TheReleaseClearsItsTableSlot) {
    GM_PLY_WORK* p = create();
    EXPECT_EQ(&p->obj, gmMainWork.player);
    p->obj.objFlags |= GM_OBJ_DEAD;
    frames(4);
    EXPECT_EQ(nullptr, gmMainWork.player);
}

TEST_F(PlayerFrame, NoObjectGivesNoPlayer) {
    std::vector<GM_OBJ_WORK*> filler;
    // Uses up the objects until objCreate returns null, so that the player's creation is refused
    // for want of one and has to pass the null on.
    while (GM_OBJ_WORK* obj = objCreate(0, 0x1500, 0, sizeof(GM_OBJ_WORK)))
        filler.push_back(obj);
    EXPECT_EQ(nullptr, gmPlyCreate(0, 0, 0));
}

TEST_F(PlayerFrame, TheTimeLimitKillsOnceAndClearsTheCheckpointTime) {
    GM_PLY_WORK* p = create();
    // The limit lies between 35998, which the player survives, and 35999, which kills. The time is
    // written by hand so that each frame meets an exact value.
    gmMainWork.playTime = 35998;
    gmMainWork.checkpointTime = 1200;
    frame();
    EXPECT_FALSE(dead(p));
    gmMainWork.playTime = 35999;
    frame();
    EXPECT_TRUE(dead(p));
    EXPECT_EQ(GM_PLY_ST_DEAD, p->stateId);
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_TIME_OVER);
    EXPECT_TRUE(gsGameStatus.statusFlag & GS_STATUS_TIME_OUT);
    EXPECT_EQ(0, gmMainWork.checkpointTime);
    // The time still stands at the limit and GM_MAIN_TIME_OVER is still set, so the next frame
    // checks that the death is not repeated.
    revive(p);
    frame();
    EXPECT_FALSE(dead(p)) << "once";

    // Not while the clear demo runs, nor with any guard bit.
    gmMainWork.flags = 0;
    p->plyFlags |= GM_PLY_FLAG_CLEAR_DEMO;
    frame();
    EXPECT_FALSE(dead(p));
    p->plyFlags &= ~GM_PLY_FLAG_CLEAR_DEMO;
    // Shifts a single bit through the word until it falls off the top and leaves zero. The mask
    // 0x1014423C lets nine bits through, and each of them must stop the time limit on its own.
    for (uint32_t bit = 1; bit != 0; bit <<= 1) {
        if (!(bit & 0x1014423Cu))
            continue;
        gmMainWork.flags = bit;
        // A marker value: the time-over handling writes zero here, so a 5 that survives shows that
        // none of that reset ran, not merely that the player lived.
        gmMainWork.checkpointTime = 5;
        frame();
        EXPECT_FALSE(dead(p)) << std::hex << bit;
        EXPECT_EQ(5, gmMainWork.checkpointTime);
    }
}

TEST_F(PlayerFrame, TheSpecialStageTimeRunsOut) {
    gsGameStatus.statusFlag = GS_STATUS_SPECIAL_STAGE;
    GM_PLY_WORK* p = create();
    gmMainWork.playTime = 1;
    frame();
    EXPECT_FALSE(gmMainWork.flags & GM_MAIN_SPECIAL_TIME_UP);
    // The clock is tested at the other end here: 1 is still in time and 0 is over. The player is
    // not killed, but gets both bits of 0x2100 in its move flags.
    gmMainWork.playTime = 0;
    gmMainWork.checkpointTime = 7;
    frame();
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_SPECIAL_TIME_UP);
    EXPECT_TRUE(gsGameStatus.statusFlag & GS_STATUS_TIME_OUT);
    EXPECT_EQ(0, gmMainWork.checkpointTime);
    EXPECT_EQ(0x2100u, p->obj.moveFlags & 0x2100u);
    EXPECT_FALSE(dead(p));
}

// The ball resting on a floor of oblong maze blocks takes the floor's tilt
// against the maze's rotation each frame it stands: a turned maze rolls it
// downhill along the floor from rest, the unturned one leaves it at rest.
struct TiltCase {
    // A 16-bit angle that wraps, so 0xF000 is 0x1000 turned the other way and must roll the ball
    // to the other side.
    uint16_t rotation;
    int downhill;  // -1 toward -x, +1 toward +x, 0 at rest
};

// GoogleTest finds this overload by the argument's type and uses it in failure messages; without
// it the case would be shown as raw bytes.
void PrintTo(const TiltCase& c, std::ostream* out) { *out << "rotation " << c.rotation; }

class SpecialBallRoll : public PlayerFrame, public ::testing::WithParamInterface<TiltCase> {
protected:
    // The model sets go last, after the harness has taken down the stage with the blocks made from
    // them.
    void TearDown() override {
        PlayerFrame::TearDown();
        sets_.clear();
    }
    ReadyModelSets sets_;
    // The blocks write to their records when they go, after the test body.
    GM_MAP_EVENT_REC recs_[9]{};
};

TEST_P(SpecialBallRoll, TheBallRollsDownTheFloorOfATurnedMaze) {
    const TiltCase c = GetParam();
    // The ball starts at y 178, ten pixels above the floor's top at 188, which matches the bottom
    // of 10 in the special stage's probe box. It therefore begins at rest height instead of
    // dropping from far above.
    constexpr int32_t kFloorTop = 188, kBallX = 300;
    sets_.fill(&gmGmkSsOblongFamily, 1);
    gsGameStatus.statusFlag = GS_STATUS_SPECIAL_STAGE;
    gsGameStatus.stageId = 21;
    for (int i = 0; i < 9; ++i) {
        recs_[i] = GM_MAP_EVENT_REC{0x10, 0x20, 292, 0, {}, 0};
        // The nine blocks stand at x 108, 156 and so on up to 492. The ball at 300 is on the
        // fifth, with four more on either side to roll over. Each block has a record of its own
        // because it writes to it.
        ASSERT_NE(nullptr, gmGmkSsOblongCreate(&recs_[i], (108 + 48 * i) * kPixel,
                                               (kFloorTop + 12) * kPixel, 0));
    }
    gmMainWork.checkpointX = kBallX * kPixel;
    gmMainWork.checkpointY = (kFloorTop - 10) * kPixel;
    GM_PLY_WORK* p = create(GM_PLY_KIND_SPECIAL);
    GM_OBJ_WORK& o = p->obj;
    frame();
    // Creation in the special stage leaves both bits set, and with them the ball would neither
    // move nor meet the floor.
    o.moveFlags &= ~(GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN);  // the control's opening
    frames(4);  // the blocks registered, the ball landed
    ASSERT_TRUE(o.moveFlags & GM_MOVE_ON_GROUND);
    const GM_OBJ_VEC rest = o.pos;
    // A state reset (a bounce's landing) sets the at-rest bit again.
    o.moveFlags |= GM_MOVE_SLOPE_NOT_AT_REST;
    // The maze is turned only after the ball has landed and its place is noted, so the movement
    // measured from here on comes from the tilt.
    gmMainWork.stageAngle = c.rotation;
    FX32 lastSpeed = 0;
    for (int f = 0; f < 30; ++f) {
        frame();
        ASSERT_TRUE(o.moveFlags & GM_MOVE_ON_GROUND) << "frame " << f;
        ASSERT_LE(std::abs(o.pos.y - rest.y), kPixel) << "on the floor, frame " << f;
        // Multiplying by the direction lets one comparison serve both sides: rolling left from
        // -100 to -150 reads as 150 >= 100. With direction 0 both sides are zero, and the check
        // after the loop decides instead.
        EXPECT_GE(c.downhill * o.groundSpeed, c.downhill * lastSpeed) << "frame " << f;
        lastSpeed = o.groundSpeed;
    }
    if (c.downhill == 0) {
        EXPECT_EQ(rest.x, o.pos.x);
        EXPECT_EQ(0, o.groundSpeed);
    } else {
        EXPECT_GT(c.downhill * (o.pos.x - rest.x), 4 * kPixel);
        EXPECT_GT(c.downhill * o.groundSpeed, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Tilts, SpecialBallRoll,
                         ::testing::Values(TiltCase{0, 0}, TiltCase{0x1000, -1},
                                           TiltCase{0xF000, 1}, TiltCase{0x1C00, -1},
                                           TiltCase{0xE400, 1}),
                         [](const ::testing::TestParamInfo<TiltCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and wants them unique. The number is decimal, so 0x1000
                             // becomes Rotation4096.
                             return "Rotation" + std::to_string(info.param.rotation);
                         });

TEST_F(PlayerFrame, FallDeathSixteenPixelsAboveTheBottom) {
    GM_PLY_WORK* p = create();
    gmMainWork.mapColl.pixelHeight = 512;
    // With a map 512 pixels high, y 495 is still alive and y 496 is dead, so the limit itself
    // already kills.
    p->obj.pos.y = (512 - 17) * kPixel;
    frame();
    EXPECT_FALSE(dead(p));
    revive(p);
    p->obj.pos.y = (512 - 16) * kPixel;
    frame();
    EXPECT_TRUE(dead(p));
    EXPECT_EQ(GM_PLY_ST_DEAD, p->stateId);
}

TEST_F(PlayerFrame, CrushCases) {
    GM_PLY_WORK* p = create();
    HarnessSolid* block = createSolid(0, 0, 32, 32);
    GM_ENE_COM_WORK* gimmick = gmEneCreate(0x1500, nullptr, 0, 0, sizeof(GM_ENE_COM_WORK));
    ASSERT_NE(gimmick, nullptr);
    gimmick->obj.category = GM_ENE_CLASS_GIMMICK;
    // It has the gimmick's category but only a bare object behind it, so there is no eneFlag to
    // consult. The crush check must treat it like an ordinary block.
    GM_OBJ_WORK* plainGimmick = objCreate(3, 0x1500, 0, sizeof(GM_OBJ_WORK));
    plainGimmick->category = GM_ENE_CLASS_GIMMICK;
    struct Case {
        const char* name;
        uint32_t contacts;
        // Goes into the contact object's frameMove.y, where a positive value means the object
        // moved down in this frame.
        FX32 contactMoveY;
        bool riding;
        GM_OBJ_WORK* contact;
        uint32_t eneFlag;
        bool dies;
    };
    const uint32_t vertical = GM_MOVE_ON_GROUND | GM_MOVE_CEILING;
    const uint32_t walls = GM_MOVE_WALL_FRONT | GM_MOVE_WALL_BACK;
    // Between floor and ceiling the player dies only if the block moves down or the player is
    // riding; a block moving by -4096 or 0 spares it. Between two walls no movement is needed. A
    // single wall, a missing contact object or a gimmick with GM_ENE_NEVER_CRUSHES does no harm.
    const Case cases[] = {
        {"floor and ceiling, the block rising", vertical, -kFrame, false, &block->obj, 0, false},
        {"floor and ceiling, the block still", vertical, 0, false, &block->obj, 0, false},
        {"floor and ceiling, the block coming down", vertical, kFrame, false, &block->obj, 0, true},
        {"floor and ceiling on a ride", vertical, 0, true, &block->obj, 0, true},
        {"walls on both sides", walls, 0, false, &block->obj, 0, true},
        {"one wall", GM_MOVE_WALL_FRONT, kFrame, false, &block->obj, 0, false},
        {"no contact object", walls, 0, false, nullptr, 0, false},
        {"a gimmick with flag 0x4000", walls, 0, false, &gimmick->obj, GM_ENE_NEVER_CRUSHES, false},
        {"a gimmick without it", walls, 0, false, &gimmick->obj, 0, true},
        {"a gimmick without the enemy work", walls, 0, false, plainGimmick, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        revive(p);
        gimmick->eneFlag = c.eneFlag;
        if (c.contact != nullptr)
            c.contact->frameMove.y = c.contactMoveY;
        // Only the contact bits are exchanged, and the check is called directly, because a full
        // frame would work out the contacts anew and overwrite them.
        p->obj.moveFlags = (p->obj.moveFlags & ~GM_MOVE_CONTACTS) | c.contacts;
        p->obj.sideObj = c.contact;
        p->obj.rideObj = c.riding ? &block->obj : nullptr;
        gmPlyCheckCrush(&p->obj);
        EXPECT_EQ(c.dies, dead(p));
    }
}

TEST_F(PlayerFrame, ContactLandingByContactAndFacing) {
    GM_PLY_WORK* p = create();
    struct Case {
        const char* name;
        uint32_t contact;
        uint32_t requestBits;
        bool left;
        FX32 speed;
        uint16_t bodyAngle;
        bool endsLeft;
        FX32 endSpeed;
    };
    // LAND_TURN flips the facing and keeps the speed, while LAND_REVERSE flips both. LAND_BY_ANGLE
    // takes the facing from the body angle: 0x4000 gives left and 0xC000 gives right. In both of
    // these rows the facing changes, and the sign of the speed changes with it.
    const Case cases[] = {
        {"floor, right", GM_MOVE_ON_GROUND, 0, false, kFrame, 0, false, kFrame},
        {"floor, turning", GM_MOVE_ON_GROUND, GM_PLY_FLAG2_LAND_TURN, false, kFrame, 0, true,
         kFrame},
        {"wall 0x4, reversed", GM_MOVE_WALL_FRONT, GM_PLY_FLAG2_LAND_REVERSE, true, kFrame, 0,
         false, -kFrame},
        {"wall 0x8, facing by the angle below 0x8000", GM_MOVE_WALL_BACK,
         GM_PLY_FLAG2_LAND_BY_ANGLE, false, kFrame, 0x4000, true, -kFrame},
        {"wall 0x8, facing by the angle from 0x8000", GM_MOVE_WALL_BACK, GM_PLY_FLAG2_LAND_BY_ANGLE,
         true, -kFrame, 0xC000, false, kFrame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GM_OBJ_WORK& o = p->obj;
        p->stateId = GM_PLY_ST_FALL;
        p->plyFlags2 = GM_PLY_FLAG2_LAND_REQUEST | c.requestBits;
        o.moveFlags = (o.moveFlags & ~GM_MOVE_CONTACTS) | c.contact;
        o.dispFlags = c.left ? (o.dispFlags | GM_DISP_MIRROR_X) : (o.dispFlags & ~GM_DISP_MIRROR_X);
        o.groundSpeed = c.speed;
        o.angle.z = c.bodyAngle;
        gmPlyContactLand(&o);
        EXPECT_EQ(c.endsLeft, (o.dispFlags & GM_DISP_MIRROR_X) != 0);
        EXPECT_EQ(c.endSpeed, o.groundSpeed);
        EXPECT_TRUE(o.moveFlags & GM_MOVE_ON_GROUND);
        // The landing uses up the request together with its modifiers, so a later contact does not
        // land again on the same request.
        EXPECT_EQ(0u, p->plyFlags2 & GM_PLY_FLAG2_LAND_BITS);
        // The stand's entry goes on walking with a ground speed.
        EXPECT_EQ(GM_PLY_ST_WALK, p->stateId);
    }
    // Without a request or without a contact nothing lands.
    p->stateId = GM_PLY_ST_FALL;
    p->plyFlags2 = 0;
    p->obj.moveFlags |= GM_MOVE_ON_GROUND;
    gmPlyContactLand(&p->obj);
    p->plyFlags2 = GM_PLY_FLAG2_LAND_REQUEST;
    p->obj.moveFlags &= ~GM_MOVE_CONTACTS;
    gmPlyContactLand(&p->obj);
    EXPECT_EQ(GM_PLY_ST_FALL, p->stateId);
    // The angles by contact and facing (left, right).
    const uint16_t angles[4][2] = {{0, 0}, {0x6000, 0xA000}, {0x4000, 0xC000}, {0xC000, 0x4000}};
    for (int c = 0; c < 4; ++c)
        for (int f = 0; f < 2; ++f)
            EXPECT_EQ(angles[c][f], gmPlyContactLandAngle[c][f]);
}

// A rail switch touched on one frame (the collision pass sets its foot
// direction's bit) refuses that direction on the next frame, out of the cart
// too, and the player stands on it again the frame after.
TEST_F(PlayerFrame, ARailSwitchRefusesAFootDirectionForOneFrame) {
    loadSampleAct();
    gmMainWork.checkpointX = 200 * kPixel;
    gmMainWork.checkpointY = 370 * kPixel;
    GM_PLY_WORK* p = create();
    GM_OBJ_WORK& o = p->obj;
    frames(3);
    ASSERT_TRUE(o.moveFlags & GM_MOVE_ON_GROUND);
    ASSERT_EQ(0u, o.noLandMask);
    // Type 264 names foot direction 0, the floor; a box of 64 x 64 px.
    GM_MAP_EVENT_REC record{0, 0, 264, 0, {0xF0, 0xF0, 32, 32}, 0};
    // Placed on the player's own position, so the boxes overlap without the player having to walk.
    GM_OBJ_WORK* marker = gmGmkTruckMarkerCreate(&record, o.pos.x, o.pos.y, 0);
    ASSERT_NE(marker, nullptr);
    // The pass tests the rectangles registered the frame before: wait for the
    // contact, then take the marker's box away.
    for (int i = 0; i < 3 && !(o.noLandMask & 0x1); ++i)
        frame();
    ASSERT_EQ(0x01u, o.noLandMask & 0xFF) << "the switch was never touched";
    EXPECT_TRUE(o.moveFlags & GM_MOVE_ON_GROUND) << "the contact frame's terrain step came first";
    reinterpret_cast<GM_ENE_COM_WORK*>(marker)->rectTouch.flags &= ~GM_RECT_ACTIVE;
    struct Frame {
        const char* name;
        uint32_t mask;
        bool onGround;
    };
    // The low four bits collect this frame's contacts and the next four hold the directions
    // refused now. The touch is seen as 0x01, becomes 0x10 one frame later and is then gone, since
    // the marker's box no longer renews it.
    const Frame after[] = {
        {"the frame after the contact: refused", 0x10, false},
        {"two frames later: allowed", 0x00, true},
        {"and on", 0x00, true},
    };
    for (const Frame& f : after) {
        frame();
        EXPECT_EQ(f.mask, o.noLandMask & 0xFF) << f.name;
        EXPECT_EQ(f.onGround, (o.moveFlags & GM_MOVE_ON_GROUND) != 0) << f.name;
    }
    marker->objFlags |= GM_OBJ_DEAD;
}

TEST_F(PlayerFrame, BlinkingShowsTwoFramesAndHidesTwo) {
    GM_PLY_WORK* p = create();
    p->blinkTimer = 8 * kFrame;
    // Set to something other than zero, so that the check at the end proves the blinking puts it
    // back.
    p->rects[0].defPower = 3;
    std::string shown;
    for (int i = 0; i < 9; ++i) {
        frame();
        shown += (p->obj.dispFlags & GM_DISP_HIDDEN) ? 'H' : 's';
    }
    // The pattern follows bit 0x2 of the frames left after each step: 7 and 6 hide, 5 and 4 show,
    // 3 and 2 hide, 1 and 0 show. The ninth frame comes after the timer has ended and stays
    // visible.
    EXPECT_EQ("HHssHHsss", shown);
    EXPECT_EQ(0, p->rects[0].defPower);
}

TEST_F(PlayerFrame, InvincibilityAndSuperFormGuardTheBreathAndArmTheContactBox) {
    GM_PLY_WORK* p = create();
    p->invincibleTimer = 2 * kFrame;
    p->airTimer = 100 * kFrame;
    frame();
    EXPECT_EQ(0, p->airTimer);
    EXPECT_EQ(3, p->rects[2].atkPower);
    EXPECT_TRUE(p->rects[2].atkBits & 0x2);
    EXPECT_EQ(0xFFFF, p->rects[0].immuneBits);
    // The second frame brings the timer to zero, and the normal powers and bits must return in
    // that same frame.
    frame();
    EXPECT_EQ(1, p->rects[2].atkPower);
    EXPECT_FALSE(p->rects[2].atkBits & 0x2);
    EXPECT_EQ(0xFFFD, p->rects[0].immuneBits);
    p->plyFlags |= GM_PLY_FLAG_SUPER;
    p->superRingTimer = 60 * kFrame;  // the drain is not due yet
    p->airTimer = 100 * kFrame;
    frames(3);
    EXPECT_EQ(0, p->airTimer);
    EXPECT_EQ(3, p->rects[2].atkPower);
}

TEST_F(PlayerFrame, TheSpeedUpEndsWithTheNormalPhysics) {
    GM_PLY_WORK* p = create();
    p->speedUpTimer = 2 * kFrame;
    // Writing the timer by hand does not change the acceleration; this call works it out, giving
    // twice the normal 145. When the timer runs out, the frame itself has to restore the normal
    // value.
    gmPlySetPhysics(&p->obj);
    EXPECT_EQ(2 * 145, p->accel);
    frames(2);
    EXPECT_EQ(0, p->speedUpTimer);
    EXPECT_EQ(145, p->accel);
}

TEST_F(PlayerFrame, TheCameraOffsetClosesASixteenthAFrame) {
    // Camera 0 has to exist before the frames run, because the offset is also read back from its
    // lookOffset.
    objCameraCreate(0, ZUS_VECTOR{0.0f, 0.0f, 0.0f}, 0, 0xEFFE);
    GM_PLY_WORK* p = create();
    p->camTargetX = 100;
    p->camTargetY = -40;
    frames(16);
    // The target is in whole pixels and the offset in 4096ths, hence the factor. Closing a
    // sixteenth of the gap per frame leaves (15/16)^16, about 0.356, after 16 frames, so about
    // 0.644 of the way is done.
    const double share = p->camOffsetX / (100.0 * kFrame);
    EXPECT_GT(share, 0.62);
    EXPECT_LT(share, 0.66);
    EXPECT_LT(p->camOffsetY, 0);
    const OBJ_CAMERA_WORK* camera = objCameraGet(0);
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(static_cast<float>(p->camOffsetX) / 4096.0f, camera->lookOffset.x);
    EXPECT_FLOAT_EQ(static_cast<float>(p->camOffsetY) / 4096.0f, camera->lookOffset.y);
}

TEST_F(PlayerFrame, TheForcedScrollLetsThePlayerThroughWallsPastTheLeftLimit) {
    GM_PLY_WORK* p = create();
    gmMainWork.mapColl.left = 100;
    p->plyFlags |= GM_PLY_FLAG_MIN_SPEED;
    // 228 is exactly 128 pixels past the left limit of 100 and changes nothing; one pixel more
    // sets the flag.
    p->obj.pos.x = 228 * kPixel;
    gmPlyLastStep(&p->obj);
    EXPECT_FALSE(p->obj.moveFlags & GM_MOVE_NO_WALL_STOP);
    p->obj.pos.x = 229 * kPixel;
    gmPlyLastStep(&p->obj);
    EXPECT_TRUE(p->obj.moveFlags & GM_MOVE_NO_WALL_STOP);
}

TEST_F(PlayerFrame, MovementResetsOnFlagWords) {
    GM_PLY_WORK* p = create();
    struct Case {
        const char* name;
        bool clearRide;
        uint32_t status;
        uint32_t plyFlags;
        uint32_t from;
        uint32_t to;
    };
    // Starting from all ones shows which bits are cleared, starting from zero which are set. In
    // the cart 0x40000 ends up clear, and the special stage adds 0x20000000 and 0x1000. Unlike the
    // full reset, gmPlyClearRide leaves the low five bits alone and does not set 0x80000.
    const Case cases[] = {
        {"reset", false, 0, 0, 0xFFFFFFFF, 0xD7FF0CE0},
        {"reset from none", false, 0, 0, 0, 0x402E00C0},
        {"reset in the cart", false, 0, GM_PLY_FLAG_IN_CART, 0xFFFFFFFF, 0xD7FB0CE0},
        {"reset in the cart from none", false, 0, GM_PLY_FLAG_IN_CART, 0, 0x402A00C0},
        {"reset in the special stage", false, GS_STATUS_SPECIAL_STAGE, 0, 0xFFFFFFFF, 0xF7FF1CE0},
        {"reset in the special stage from none", false, GS_STATUS_SPECIAL_STAGE, 0, 0, 0x602E10C0},
        {"clear ride", true, 0, 0, 0xFFFFFFFF, 0xD7FF0CFF},
        {"clear ride from none", true, 0, 0, 0, 0x402600C0},
        {"clear ride in the cart", true, 0, GM_PLY_FLAG_IN_CART, 0xFFFFFFFF, 0xD7FB0CFF},
        {"clear ride in the special stage", true, GS_STATUS_SPECIAL_STAGE, 0, 0, 0x602610C0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gsGameStatus.statusFlag = c.status;
        // The ride bits and the quiet run are added to each case and must be gone afterwards,
        // while GM_PLY_FLAG_IN_CART from the table has to survive.
        p->plyFlags = c.plyFlags | GM_PLY_FLAG_RIDE_BITS | GM_PLY_FLAG_QUIET_RUN;
        p->obj.moveFlags = c.from;
        // Any pointer other than null will do, since the test only checks that it is cleared.
        p->holder = &p->obj;
        p->scriptTargetX = 5;
        p->ctrlLockTimer = 9;
        p->obj.dispFlags |= GM_DISP_HIDDEN;
        if (c.clearRide)
            gmPlyClearRide(&p->obj);
        else
            gmPlyResetMovement(&p->obj);
        EXPECT_EQ(c.to, p->obj.moveFlags);
        EXPECT_EQ(nullptr, p->holder);
        EXPECT_EQ(0, p->scriptTargetX);
        EXPECT_EQ(0, p->ctrlLockTimer);
        EXPECT_EQ(c.plyFlags, p->plyFlags);
        EXPECT_FALSE(p->obj.dispFlags & GM_DISP_HIDDEN);
    }
}

}  // namespace
