// The player object: creation, the routines of its frame in their order
// (time limit, crush, contact landing, camera offset), the movement resets,
// the ride clearing, the attack box, the life gain and the release.
#include "game/player/gm_player.h"
#include "game/include/gs_achieve_group.h"

#include <cstdio>
#include <cstring>

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_hit_rect.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_ply_local.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_map_coll.h"
#include "game/stage/gm_play_hooks.h"
#include "game/stage/gm_sound_stage.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_object.h"

namespace {

constexpr uint8_t kPlayerGroup = 1;
constexpr uint16_t kPlayerPriority = 0x1100;
constexpr uint16_t kPlayerClass = 1;
// Display flag 0x800 is set at creation; the object system gives it no meaning.
constexpr uint32_t kDispCreated = 0x800;

// Play flags that stop the timer check: act cleared, result started, game
// over, time over, special ring taken, special-stage time up, goal passed,
// cut-scene.
constexpr uint32_t kTimeGuard = 0x1014423C;
// The test is "at or above", so the time is over on the first frame whose count reads 35999.
constexpr int32_t kTimeLimitFrames = 35999;
constexpr int32_t kFallDeathMargin = 16;  // pixels above the map's bottom

// The movement flags the resets keep and set.
constexpr uint32_t kResetKeep = 0xD7FF0CE0;
constexpr uint32_t kResetSet = 0x402E00C0;
// Differs from the reset pair in two places: the low five movement bits survive (FF against E0),
// and bit 0x80000 is not set (26 against 2E).
constexpr uint32_t kClearRideKeep = 0xD7FF0CFF;
constexpr uint32_t kClearRideSet = 0x402600C0;
// Both keep masks drop these two bits and neither set mask holds them, so setMoveFlagsForMode has
// to add them again in a special stage.
constexpr uint32_t kSpecialMoveBits = 0x20001000;
constexpr uint32_t kSpecialCreateMove = 0x20000 | GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
constexpr uint32_t kTimeUpMove = GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;

constexpr int32_t kBallMotion = 39;
constexpr int32_t kPushMotion = 18;

// The movement flags the crush test reads.
constexpr uint32_t kFloorAndCeiling = GM_MOVE_ON_GROUND | GM_MOVE_CEILING;
constexpr uint32_t kBothWalls = GM_MOVE_WALL_FRONT | GM_MOVE_WALL_BACK;

// Hit rectangles (pixels).
struct RectShape {
    int16_t half;  // x and y from -half..half in the special stage
    uint16_t atkBits;
    uint16_t immuneBits;
    uint32_t flags;
};
constexpr int16_t kBoxTop = -19;
constexpr int16_t kBoxBottom = 13;
constexpr int16_t kBoxDepth = 500;
constexpr int16_t kBodyHalf = 8;
constexpr int16_t kAttackHalf = 16;
// The row order is the index used by bodyRect, attackRect and contactRect. The attack row has no
// active flag; gmPlyAttackBoxOn sets it when an attack begins.
constexpr RectShape kRectShapes[GM_PLY_HIT_RECTS] = {
    {12, 0, 0xFFFD, GM_RECT_NO_DEF_MARK | GM_RECT_ACTIVE},
    {13, 6, 0xFFFF, GM_RECT_STAYS},
    {11, 1, 0xFFFE, GM_RECT_STAYS | GM_RECT_NO_ATK_MARK | GM_RECT_NO_DEF_MARK | GM_RECT_ACTIVE},
};
constexpr int16_t kNormalHalfX[GM_PLY_HIT_RECTS] = {kBodyHalf, kAttackHalf, kBodyHalf};
constexpr uint16_t kInvincibleAttack = 0x2;
constexpr int16_t kInvinciblePower = 3;
// The same mask as the body row of kRectShapes; stepInvincibility writes it back when
// invincibility ends, so the two must change together.
constexpr uint16_t kBodyImmune = 0xFFFD;

// Left, top, right and bottom in pixels around the position; readCeilingAngle relies on the second
// value being the top.
constexpr int16_t kProbeBox[4] = {-6, -12, 6, 13};
constexpr int16_t kSpecialProbeBox[4] = {-7, -8, 7, 10};

constexpr int32_t kForcedScrollMargin = 128;  // pixels right of the left limit

bool specialStage() { return (gsGameStatus.statusFlag & GS_STATUS_SPECIAL_STAGE) != 0; }

// Pixels as FX32 in 64 bits, so that a position compares with any limit.
int64_t pixelsToFx(int64_t pixels) { return pixels * 4096; }

void noAttack(GM_HIT_RECT*, GM_HIT_RECT*) {}

GM_HIT_RECT& bodyRect(GM_PLY_WORK* p) { return p->rects[0]; }
GM_HIT_RECT& attackRect(GM_PLY_WORK* p) { return p->rects[1]; }
GM_HIT_RECT& contactRect(GM_PLY_WORK* p) { return p->rects[2]; }

// Builds the three rects for the kind of stage. In a special stage each is a square from its row,
// so the attack rect spans -13..13 both ways. Elsewhere the height is -19..13 for all three and
// only the half width differs: 16 for the attack rect, 8 for the others.
void setUpRects(GM_PLY_WORK* p) {
    const bool special = specialStage();
    objSetHitRectArray(&p->obj, p->rects, GM_PLY_HIT_RECTS);
    for (int i = 0; i < GM_PLY_HIT_RECTS; ++i) {
        GM_HIT_RECT& r = p->rects[i];
        const RectShape& shape = kRectShapes[i];
        objHitRectSetGroup(&r, 0, 0x2);
        r.owner = &p->obj;
        r.atkPower = 1;
        r.defPower = 0;
        r.atkBits = shape.atkBits;
        r.immuneBits = shape.immuneBits;
        r.flags |= shape.flags;
        const int16_t hx = special ? shape.half : kNormalHalfX[i];
        const int16_t top = special ? static_cast<int16_t>(-shape.half) : kBoxTop;
        const int16_t bottom = special ? shape.half : kBoxBottom;
        objHitRectSet3D(&r, static_cast<int16_t>(-hx), top, -kBoxDepth, hx, bottom, kBoxDepth);
        r.offset = GM_OBJ_VEC{0, 0, 0};
    }
    bodyRect(p).onDefend = gmPlyDamage;
    attackRect(p).onAttack = noAttack;
}

// The order of the steps decides the result: the mask and the set bits come first, then the
// corrections for the mode. A cart therefore ends without the slope flag even when the set mask
// holds it.
void setMoveFlagsForMode(GM_PLY_WORK* p, uint32_t keep, uint32_t set) {
    uint32_t m = (p->obj.moveFlags & keep) | set;
    if (p->plyFlags & GM_PLY_FLAG_IN_CART)
        m &= ~GM_MOVE_SLOPE_NOT_AT_REST;
    if (specialStage())
        m |= kSpecialMoveBits;
    p->obj.moveFlags = m;
}

void toggleFacing(GM_OBJ_WORK* obj) { obj->dispFlags ^= GM_DISP_MIRROR_X; }

bool facingLeft(const GM_OBJ_WORK* obj) { return (obj->dispFlags & GM_DISP_MIRROR_X) != 0; }

// The ceiling landing's angle, read again from the surface above the head.
void readCeilingAngle(GM_OBJ_WORK* obj) {
    uint16_t angle = obj->angle.z;
    // Probes upwards from 4 pixels above the top of the probe box: at y 100 with a top of -12 the
    // point is y 84. The probe gets the address of a local copy that starts with the present
    // angle, so the object keeps its angle if nothing is written.
    GM_COLL_PROBE probe{
        (obj->pos.x >> 12),
        (obj->pos.y >> 12) + obj->probeBox[1] - 4,
        &angle,
        nullptr,
        static_cast<uint16_t>((obj->objFlags & GM_OBJ_COLL_LAYER1) ? GM_PROBE_LAYER1 : 0),
        GM_PROBE_UP};
    gmMapProbeTerrainShort(&probe);
    obj->angle.z = angle;
}

// The rail switches' foot directions (bits 0-3, set by the switch markers
// during the collision pass) move to bits 4-7 for one more frame, so that a
// direction is refused on the frame after the contact and free the frame after.
void ageRailSwitchBits(GM_OBJ_WORK* obj) {
    // Contact bits 0x05 become 0x50 on this call and are gone on the next, unless a marker sets
    // them again. Bits above the low byte are not touched.
    obj->noLandMask = (obj->noLandMask & ~0xFFu) | ((obj->noLandMask & 0xFu) << 4);
}

void stepCartWords(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    // The old previous mark is dropped and this frame's mark moves into its place. The shift by
    // one needs the previous flag to be the bit directly above the mark.
    p->plyFlags3 = (p->plyFlags3 & ~(GM_PLY_FLAG3_CART_MARK | GM_PLY_FLAG3_CART_MARK_PREV)) |
                   ((p->plyFlags3 & GM_PLY_FLAG3_CART_MARK) << 1);
    // A pending marker becomes the current one only on a frame where railMarker is 0; otherwise
    // the current one stays. Both words are then zeroed, so each frame has to report its markers
    // anew.
    if (p->railMarker == 0)
        p->railMarkerCurrent = p->railMarkerPending;
    p->railMarker = 0;
    p->railMarkerPending = 0;
    // Saved before the mode can change below, so that it holds the mode of the frame before.
    p->prevGroundMode = obj->moveAngle;
    const uint16_t from =
        (obj->moveFlags & GM_MOVE_ON_GROUND) ? obj->angle.z : static_cast<uint16_t>(p->cartTilt);
    // Rounds to the nearest quarter turn by adding an eighth and keeping the top two bits: 0x1FFF
    // gives 0, 0x2000 gives 0x4000, and 0xE000 wraps round to 0.
    const uint16_t quadrant = static_cast<uint16_t>((from + 0x2000) & 0xC000);
    if (quadrant != obj->moveAngle) {
        // The drawn angle (body plus ground mode) stays where it was.
        obj->angle.z = static_cast<uint16_t>(obj->angle.z - (quadrant - obj->moveAngle));
        // Written after the angle, which needs the old mode. With angle 0x2400 and mode 0 on the
        // ground, the new mode is 0x4000 and the angle becomes 0xE400; their 16-bit sum is still
        // 0x2400.
        obj->moveAngle = quadrant;
    }
}

// Lets go of a holder as soon as it is flagged dead, so that the later steps of the frame see
// none; gmPlyLastStep then clears the wall-stop exemption.
void dropGoneHolder(GM_PLY_WORK* p) {
    if (p->holder != nullptr && (p->holder->objFlags & GM_OBJ_DEAD))
        p->holder = nullptr;
}

void stepBlink(GM_PLY_WORK* p) {
    if (p->blinkTimer == 0)
        return;
    p->blinkTimer = objTimerDown(p->blinkTimer);
    if (p->blinkTimer != 0) {
        // One timer bit drives the blinking: values 0x2000..0x3FFF hide the player and
        // 0x4000..0x5FFF show it.
        if (p->blinkTimer & 0x2000)
            p->obj.dispFlags |= GM_DISP_HIDDEN;
        else
            p->obj.dispFlags &= ~GM_DISP_HIDDEN;
        return;
    }
    // Reached once, on the frame the timer runs out. The player must not stay hidden if the last
    // blink phase hid it, and the body's defence returns to the 0 that setUpRects gave it.
    p->obj.dispFlags &= ~GM_DISP_HIDDEN;
    bodyRect(p).defPower = 0;
}

void stepInvincibility(GM_PLY_WORK* p) {
    p->invincibleTimer = objTimerDown(p->invincibleTimer);
    GM_HIT_RECT& contact = contactRect(p);
    // The super form holds this branch open without a timer, so its effects are written again on
    // every frame.
    if (p->invincibleTimer != 0 || (p->plyFlags & GM_PLY_FLAG_SUPER)) {
        p->airTimer = 0;
        contact.atkBits |= kInvincibleAttack;
        contact.atkPower = kInvinciblePower;
        bodyRect(p).immuneBits = 0xFFFF;
    } else if (contact.atkBits & kInvincibleAttack) {
        p->obj.dispFlags &= ~GM_DISP_HIDDEN;
        // This bit in the contact rect also serves as the memory that invincibility was on.
        // Clearing it makes the ending branch run, and the music end, only once; the rect's normal
        // attack bits must therefore never include it.
        contact.atkBits &= ~kInvincibleAttack;
        contact.atkPower = 1;
        bodyRect(p).immuneBits = kBodyImmune;
        gmSoundEndInvincibleMusic();
    }
}

void stepSpeedUp(GM_PLY_WORK* p) {
    if (p->speedUpTimer == 0)
        return;
    p->speedUpTimer = objTimerDown(p->speedUpTimer);
    // The physics are set again only on the frame the timer reaches 0; a timer already at 0 has
    // returned above.
    if (p->speedUpTimer == 0)
        gmPlySetPhysics(&p->obj);
}

}  // namespace

// The cast works only while the object work is the first member of GM_PLY_WORK and the object was
// created with that size, as gmPlyCreate does. Do not pass other objects.
GM_PLY_WORK* gmPlyWork(GM_OBJ_WORK* player) { return reinterpret_cast<GM_PLY_WORK*>(player); }

void gmPlyTakeKindTables(GM_PLY_WORK* p) {
    // A kind outside the tables reads the normal player's rows, so the lookup stays in range even
    // if the field holds a bad value.
    const int kind = p->kind < GM_PLY_KIND_COUNT ? int{p->kind} : int{GM_PLY_KIND_NORMAL};
    p->stateEntry = gmPlyStateTables[kind];
    p->stateAttrTable = gmPlyStateAttrs[kind];
}

// ---- creation and release ----

GM_OBJ_WORK* gmPlyCreate(int32_t kind, int32_t padNo, int32_t playerNo) {
    if (kind < 0 || kind >= GM_PLY_KIND_COUNT || kind == 3 || kind == 4)
        kind = GM_PLY_KIND_NORMAL;
    if (playerNo < 0 || playerNo >= GM_MAIN_PLAYER_COUNT) {
        std::fprintf(stderr, "gmPlyCreate: there is no player number %d; player 0 is made\n",
                     playerNo);
        playerNo = 0;
    }
    GM_OBJ_WORK* obj = objCreate(kPlayerGroup, kPlayerPriority, 0, sizeof(GM_PLY_WORK));
    if (obj == nullptr) {
        std::fprintf(stderr, "gmPlyCreate: no object for the player; the play has none\n");
        return nullptr;
    }
    GM_PLY_WORK* p = gmPlyWork(obj);
    gsTaskSetRelease(gmPlyRelease, obj->taskHeader);

    p->playerNo = static_cast<uint8_t>(playerNo);
    p->kind = static_cast<uint8_t>(kind);
    p->padNo = static_cast<uint8_t>(padNo);
    obj->releaseProc = gmPlyReleaseHook;
    obj->releaseWaitProc = gmPlyModelReleaseHook;
    p->motionId = -1;
    p->prevMotionId = -1;
    zuMakeUnitMatrix(&p->extraMatrix);
    zuMakeUnitMatrix(&p->nodeMatrix);

    gmPlyModelSetup(obj);

    obj->objFlags |= GM_OBJ_COLL_LAYER1 | GM_OBJ_NO_RANGE_CHECK;
    // Entries 0 to 3 map to bits 0x1 to 0x8, and from entry 4 on the bits start at 0x1000: entry 5
    // gives 0x2000. Entry 7 gives 0x8000, the last that fits 16 bits.
    for (int i = 0; i < GM_PLY_KEY_MAP; ++i)
        p->keyMap[i] = static_cast<uint16_t>(i < 4 ? 1u << i : 0x1000u << (i - 4));
    obj->category = kPlayerClass;
    obj->drawProc = gmPlyDraw;
    obj->moveProc = specialStage() ? gmPlySpecialMain : gmPlyMain;
    obj->lastProc = gmPlyLastStep;
    obj->postProc = gmPlyStateDispatch;
    obj->dispFlags |= kDispCreated;
    gmPlyTakeKindTables(p);

    gmPlyResetMovement(obj);

    // Comes after the reset, which rewrites the movement flags. A special stage turns the terrain
    // off again further down.
    obj->moveFlags &= ~GM_MOVE_NO_TERRAIN;
    const int16_t* box = specialStage() ? kSpecialProbeBox : kProbeBox;
    objSetProbeBox(obj, box[0], box[1], box[2], box[3]);
    setUpRects(p);

    obj->stateProc = gmPlyStateStep;
    gmPlyChangeStateAndEnter(obj, GM_PLY_ST_STAND);
    obj->pos.x = gmMainWork.checkpointX;
    obj->pos.y = gmMainWork.checkpointY;

    // Comes after the stand state has been entered, so that the flags, physics and looping ball
    // motion chosen here are the ones creation ends with.
    if (specialStage()) {
        obj->moveFlags = (obj->moveFlags & ~GM_MOVE_SLOPE_NOT_AT_REST) | kSpecialCreateMove;
        gmPlyTakeKindTables(p);
        gmPlySetPhysics(obj);
        gmPlyChangeMotion(obj, kBallMotion);
        obj->dispFlags |= GM_DISP_LOOP;
    }
    return obj;
}

void gmPlyRelease(GS_TASK_HEADER* header) {
    auto* obj = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header));
    if (obj != nullptr) {
        const uint8_t number = gmPlyWork(obj)->playerNo;
        // The slot is cleared only while it still points to this object, so a newer player
        // registered under the same number keeps its entry.
        if (number < GM_MAIN_PLAYER_COUNT && gmMainWork.playerTable[number] == obj)
            gmMainWork.playerTable[number] = nullptr;
        // Killed without the release steps: the shared motion player goes
        // here, once, and the object system frees no record of it.
        gmPlyModelReleaseHook(obj);
        obj->model = nullptr;
    }
    objRelease(header);
}

int gmPlyReleaseHook(GM_OBJ_WORK* player) {
    player->model = nullptr;
    return 1;
}

// ---- the frame ----

void gmPlyMain(GM_OBJ_WORK* player) {
    // The checks that can kill (time, fall, crush) run before the contact landing. The cart's
    // angles are copied after the landing, which can change them, and before stepCartWords, which
    // may split the angle between body and ground mode anew.
    GM_PLY_WORK* p = gmPlyWork(player);
    gmPlyReadInput(player);
    gmPlyUpdateWater(player);
    gmPlyCheckTimeLimit(player);

    // The fall line lies 16 pixels above the map's bottom: in a map 1024 pixels high the player
    // dies from y 1008 on.
    const int32_t height = gmMainWork.mapColl.pixelHeight;
    // A play without a map has no bottom to fall out of.
    if (!(p->plyFlags & GM_PLY_FLAG_DEAD) && height > 0 &&
        player->pos.y >= pixelsToFx(height - kFallDeathMargin))
        gmPlyChangeStateAndEnter(player, GM_PLY_ST_DEAD);

    gmPlyCheckCrush(player);
    gmPlyFindHomingTarget(player);
    if (p->plyFlags & GM_PLY_FLAG_SUPER)
        gmPlySuperRingDrain(player);
    // Decided anew each frame. Both the state and the motion must match, so a push state that is
    // showing another motion does not push.
    if (p->stateId == GM_PLY_ST_PUSH && p->motionId == kPushMotion)
        player->moveFlags |= GM_MOVE_PUSH_ACTOR;
    else
        player->moveFlags &= ~GM_MOVE_PUSH_ACTOR;
    gmPlyContactLand(player);
    if (p->plyFlags & GM_PLY_FLAG_IN_CART) {
        p->cartBodyAngle = player->angle.z;
        p->cartGroundAngle = player->moveAngle;
    }
    dropGoneHolder(p);
    stepBlink(p);
    stepInvincibility(p);
    stepSpeedUp(p);
    p->homingLockTimer = objTimerDown(p->homingLockTimer);
    ageRailSwitchBits(player);
    if (p->plyFlags & GM_PLY_FLAG_IN_CART)
        stepCartWords(p);
}

void gmPlySpecialMain(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    gmPlyReadInput(player);
    gmPlyCheckTimeLimit(player);
    gmPlyContactLand(player);
    if (!(p->plyFlags & GM_PLY_FLAG_CLEAR_DEMO)) {
        const OBJ_CAMERA_WORK* camera = objCameraGet(0);
        // The stage turns against the camera's roll: a roll of 0x3000 gives rotation 0xD000,
        // ground mode 0xC000 and a tilt of -0x3000. Without a camera the last stage angle is used
        // again.
        const uint16_t rotation =
            camera != nullptr ? static_cast<uint16_t>(-camera->roll) : gmMainWork.stageAngle;
        gmMainWork.stageAngle = rotation;
        // The older value must be saved first, or both history words would hold the same mode.
        p->prevGroundMode2 = p->prevGroundMode;
        p->prevGroundMode = player->moveAngle;
        player->moveAngle = static_cast<uint16_t>((rotation + 0x2000) & 0xC000);
        p->cartTilt = static_cast<int16_t>(rotation);
    }
    dropGoneHolder(p);
}

void gmPlyStateStep(GM_OBJ_WORK* player) {
    gmPlyRunState(player);
    gmPlyMotionStretch(player);
}

void gmPlyLastStep(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    gmPlyUpdateCamOffset(player);
    // Cleared first and set again below if the forced minimum speed asks for it, so the second
    // test wins. With a left limit of 200 pixels the flag is set only beyond x 328.
    if (p->holder == nullptr)
        player->moveFlags &= ~GM_MOVE_NO_WALL_STOP;
    if ((p->plyFlags & GM_PLY_FLAG_MIN_SPEED) &&
        player->pos.x > pixelsToFx(int64_t{gmMainWork.mapColl.left} + kForcedScrollMargin))
        player->moveFlags |= GM_MOVE_NO_WALL_STOP;
}

void gmPlyCheckTimeLimit(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    GM_MAIN_WORK& m = gmMainWork;
    if ((m.flags & kTimeGuard) || (p->plyFlags & GM_PLY_FLAG_CLEAR_DEMO))
        return;
    if (specialStage()) {
        // In a special stage the play time is tested against 0 from above, elsewhere against an
        // upper limit. Running out here does not kill the player; it only raises the flags and
        // takes the player out of terrain collision.
        if (m.playTime <= 0) {
            m.flags |= GM_MAIN_SPECIAL_TIME_UP;
            gsGameStatus.statusFlag |= GS_STATUS_TIME_OUT;
            m.checkpointTime = 0;
            player->moveFlags |= kTimeUpMove;
        }
        return;
    }
    if (!(p->plyFlags & GM_PLY_FLAG_DEAD) && m.playTime >= kTimeLimitFrames) {
        gmPlyKill(player);
        m.flags |= GM_MAIN_TIME_OVER;
        gsGameStatus.statusFlag |= GS_STATUS_TIME_OUT;
        // The restart after a time over begins at 0.
        m.checkpointTime = 0;
    }
}

void gmPlyCheckCrush(GM_OBJ_WORK* player) {
    // Without an object at the side nothing can crush, whatever contact flags are set.
    GM_OBJ_WORK* contact = player->sideObj;
    if (contact == nullptr)
        return;
    if (contact->category == GM_ENE_CLASS_GIMMICK) {
        const GM_ENE_COM_WORK* gimmick = gmEneComOf(contact);
        if (gimmick != nullptr && (gimmick->eneFlag & GM_ENE_NEVER_CRUSHES))
            return;
    }
    const uint32_t m = player->moveFlags;
    // Floor and ceiling together, or both walls together, count as a squeeze. y grows downwards,
    // so a block with frameMove.y of 4096 is coming down and kills, while one at 0 or below spares
    // a player who is not riding anything.
    const bool squeezed = (m & kFloorAndCeiling) == kFloorAndCeiling;
    const bool walls = (m & kBothWalls) == kBothWalls;
    // Standing on the ground under a block that does not come down.
    if (player->rideObj == nullptr && squeezed && contact->frameMove.y <= 0)
        return;
    if (squeezed || walls)
        gmPlyKill(player);
}

void gmPlyContactLand(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (!(p->plyFlags2 & GM_PLY_FLAG2_LAND_REQUEST) || !(player->moveFlags & GM_MOVE_CONTACTS))
        return;
    const uint32_t m = player->moveFlags;
    // With several contacts at once the first in this order wins: ground, ceiling, front wall,
    // back wall. The number picks the row of the angle table, and the facing picks the column, 0
    // for left.
    const int contact = (m & GM_MOVE_ON_GROUND)    ? 0
                        : (m & GM_MOVE_CEILING)    ? 1
                        : (m & GM_MOVE_WALL_FRONT) ? 2
                                                   : 3;
    gmPlyLand(player, gmPlyContactLandAngle[contact][facingLeft(player) ? 0 : 1]);
    // A ceiling's real slope replaces the fixed table angle. It has to be read before the test
    // below, which takes the direction from the angle.
    if (contact == 1)
        readCeilingAngle(player);
    if (p->plyFlags2 & GM_PLY_FLAG2_LAND_BY_ANGLE) {
        const FX32 speed = player->groundSpeed < 0 ? -player->groundSpeed : player->groundSpeed;
        // Angles below 0x8000 send the player left and the others right, keeping the amount of
        // speed: at angle 0x4000 a ground speed of 4096 becomes -4096, and -4096 stays.
        if (player->angle.z < 0x8000) {
            player->dispFlags |= GM_DISP_MIRROR_X;
            player->groundSpeed = -speed;
        } else {
            player->dispFlags &= ~GM_DISP_MIRROR_X;
            player->groundSpeed = speed;
        }
    } else {
        if (p->plyFlags2 & GM_PLY_FLAG2_LAND_TURN)
            toggleFacing(player);
        // When turn and reverse are both requested, the two toggles cancel out: the facing stays
        // and only the speed changes sign.
        if (p->plyFlags2 & GM_PLY_FLAG2_LAND_REVERSE) {
            toggleFacing(player);
            player->groundSpeed = -player->groundSpeed;
        }
    }
    // Wall and ceiling contacts count as ground from here on. The request bits are cleared before
    // the state change, so that one request lands once.
    player->moveFlags |= GM_MOVE_ON_GROUND;
    p->plyFlags2 &= ~GM_PLY_FLAG2_LAND_BITS;
    gmPlyChangeStateAndEnter(player, GM_PLY_ST_STAND);
}

void gmPlyUpdateCamOffset(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (p->playerNo != 0)
        return;
    if (specialStage() && !(p->plyFlags & GM_PLY_FLAG_CLEAR_DEMO))
        return;
    // Moves a sixteenth of the remaining way each frame: for a target of 32 pixels the first step
    // is 8192, or 2 pixels, and the second 7680. The shift rounds down, so a rising offset stops
    // up to 15 units short while a falling one reaches its target.
    p->camOffsetX += (p->camTargetX * 4096 - p->camOffsetX) >> 4;
    p->camOffsetY += (p->camTargetY * 4096 - p->camOffsetY) >> 4;
    if (OBJ_CAMERA_WORK* camera = objCameraGet(0)) {
        camera->lookOffset.x = static_cast<float>(p->camOffsetX) / 4096.0f;
        camera->lookOffset.y = static_cast<float>(p->camOffsetY) / 4096.0f;
    }
}

// ---- movement resets ----

void gmPlyResetMovement(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    // The reset takes the player back to rest: tables and physics, angles, speeds, holder and
    // script words. The x and y position stays, so a caller that wants another place has to set
    // it.
    gmPlyTakeKindTables(p);
    gmPlySetPhysics(player);
    player->angle = GM_OBJ_ANGLE{0, 0, 0};
    player->groundSpeed = 0;
    player->vel = GM_OBJ_VEC{0, 0, 0};
    player->pos.z = 0;
    player->sideObj = nullptr;
    p->holder = nullptr;
    p->scriptTargetX = 0;
    p->scriptTargetY = 0;
    p->scriptDir = 0;
    p->scriptWord = 0;
    p->carrySpeed = 0;
    p->reactCounter = 0;
    p->plyFlags2 &= ~(GM_PLY_FLAG2_LAND_BITS | GM_PLY_FLAG2_CART_TRANSFORM);
    p->plyFlags &= ~(GM_PLY_FLAG_RIDE_BITS | GM_PLY_FLAG_AIR_LOCKED | GM_PLY_FLAG_AIR_ACTION |
                     GM_PLY_FLAG_QUIET_RUN | GM_PLY_FLAG_DEAD | GM_PLY_FLAG_CLEAR_DEMO);
    player->dispFlags &= ~(GM_DISP_HOLD | GM_DISP_HIDDEN | GM_DISP_NO_ROTATION);
    player->objFlags = (player->objFlags & ~GM_OBJ_NO_HIT_RECTS) | GM_OBJ_NO_RANGE_CHECK;
    // Runs after the player flags have been cleaned, because it reads the cart flag from them.
    setMoveFlagsForMode(p, kResetKeep, kResetSet);
    p->ctrlLockTimer = 0;
    if (player->model != nullptr)
        player->model->blendStep = 0.25f;
}

void gmPlyClearRide(GM_OBJ_WORK* player) {
    // Milder than gmPlyResetMovement: velocity, ground speed, position, the z angle and the dead
    // flag are left alone, so a player leaving a ride keeps its motion.
    GM_PLY_WORK* p = gmPlyWork(player);
    p->holder = nullptr;
    p->scriptTargetX = 0;
    p->scriptTargetY = 0;
    p->scriptDir = 0;
    p->scriptWord = 0;
    player->angle.x = 0;
    player->angle.y = 0;
    p->enemyChain = 0;
    // Only the targets go to 0 here; the player's own offsets ease back over the following frames
    // in gmPlyUpdateCamOffset.
    p->camTargetX = 0;
    p->camTargetY = 0;
    gmCamResetOffsets();
    p->plyFlags &= ~(GM_PLY_FLAG_RIDE_BITS | GM_PLY_FLAG_AIR_LOCKED | GM_PLY_FLAG_AIR_ACTION |
                     GM_PLY_FLAG_QUIET_RUN);
    p->plyFlags2 &= ~(GM_PLY_FLAG2_HELD | GM_PLY_FLAG2_EXTRA_MATRIX | GM_PLY_FLAG2_FORCE_SPIN |
                      GM_PLY_FLAG2_NO_DOWNHILL);
    p->plyFlags3 &= ~GM_PLY_FLAG3_RIDE_MARKS;
    player->dispFlags &= ~(GM_DISP_HIDDEN | GM_DISP_NO_ROTATION);
    p->ctrlLockTimer = 0;
    setMoveFlagsForMode(p, kClearRideKeep, kClearRideSet);
}

void gmPlyAttackBoxOn(GM_OBJ_WORK* player) {
    GM_HIT_RECT& r = attackRect(gmPlyWork(player));
    r.flags |= GM_RECT_ACTIVE;
    // The hit marks are kept while a contact lasts, so calling this again in the middle of one
    // does not wipe the record of a hit.
    if (!(r.flags & GM_RECT_CONTACT))
        r.flags &= ~(GM_RECT_WAS_HIT | GM_RECT_HAS_HIT);
    // Writes the full normal attack box, 16 pixels to each side and -19..13 in height, whatever
    // size the rect had before; in a special stage it replaces the smaller square.
    objHitRectSet3D(&r, -kAttackHalf, kBoxTop, -kBoxDepth, kAttackHalf, kBoxBottom, kBoxDepth);
    r.offset = GM_OBJ_VEC{0, 0, 0};
}

// ---- lives ----

// One more life (at most 1000), then the achievements of a life gained; in
// time attack only the special stages give one.
void gmPlyAddLife(GM_OBJ_WORK* player) {
    const int32_t stage = gsGameStatus.stageId;
    if (gsGameStatus.playMode == 1 && (stage < 21 || stage > 27))
        return;
    // A null player, or one whose number is not 1, credits entry 0.
    const int number = player != nullptr && gmPlyWork(player)->playerNo == 1 ? 1 : 0;
    // A count of 999 still rises to 1000 and then stays there; the achievement check below runs
    // either way.
    if (gmMainWork.livesTable[number] < 1000)
        gmMainWork.livesTable[number] += 1;
    gmPlayAchieveCheckGroup(GS_ACHIEVE_GROUP_LIFE);
}

// ---- effects and tasks: game/player/gm_ply_efx.cpp ----
