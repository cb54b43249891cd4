// The player's motions: ids turned into a model and a motion number by the
// kind's maps, blending, turning around, saving and restoring, the walk and
// run ladder, the body turns and the motion stretch.
#include <cmath>
#include <cstdio>

#include "game/include/gm_obj_sys.h"
#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/player/gm_ply_local.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "library/morwell/source/library/ky_effobj.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/morwell/source/library/ky_trail.h"
#include "library/zu/zu_object.h"

namespace {

constexpr int32_t kFrame = 4096;
constexpr FX32 kDownhillFrames = 30 * kFrame;
// The four ids of the walk and run ladder must stay consecutive and in order of speed:
// gmPlyUpdateRunMotion and gmPlyMotionStretch test them as a range.
constexpr int32_t kWalkSlow = 19;
constexpr int32_t kWalk = 20;
constexpr int32_t kRun = 21;
constexpr int32_t kRunFast = 22;
// A half turn is 0x8000, so steps of this size cover it in eight.
constexpr int32_t kHalfTurnStep = 4096;
constexpr int32_t kScreenPresetRun = 2;

bool facingLeft(const GM_OBJ_WORK* obj) { return (obj->dispFlags & GM_DISP_MIRROR_X) != 0; }

FX32 absSpeed(FX32 v) { return v < 0 ? -v : v; }

// The blend step from motion id `from` into `to`.
float blendStep(const GM_PLY_WORK* p, int32_t from, int32_t to) {
    // The first match wins, so the order matters: motion 26 after a homing rebound takes 0.125,
    // not 1/12, and motion 99 after one takes 1/12, not 1/24.
    if (to == 26 || to == 27)
        return 0.125f;
    if (from >= 19 && from <= 21 && (to == 40 || to == 42))
        return 0.125f;
    if (from == 0 && to == 19)
        return 0.125f;
    if (p->prevStateId == GM_PLY_ST_HOMING_REBOUND)
        return 1.0f / 12.0f;
    if (to == 99)
        return 1.0f / 24.0f;
    return 0.25f;
}

// The number fits the motion file the motion player was given; one line
// otherwise.
bool numberInFile(const KY_MOTION_INST* inst, int32_t number) {
    // Without a motion player the number passes: it is only noted in the record, and
    // gmPlyAttachMotionWhenReady starts it once the file is bound.
    if (inst == nullptr || number < inst->banks[0].count)
        return true;
    std::fprintf(stderr,
                 "gmPlyChangeMotion: the motion file has %d motions, not motion %d; the motion "
                 "stays\n",
                 inst->banks[0].count, number);
    return false;
}

// The downhill test of the run motions: the timer restarts while the player
// runs down a slope.
bool runsDownhill(GM_PLY_WORK* p) {
    // Read as signed, an angle of 0xF000 becomes -4096, so the sign alone tells which way the
    // slope falls.
    const int16_t angle = static_cast<int16_t>(p->obj.angle.z);
    const bool left = facingLeft(&p->obj);
    // The flag only stops the timer from being restarted; time still left on it keeps the answer
    // true. For the same reason a short flat stretch does not end the downhill run.
    if (!(p->plyFlags2 & GM_PLY_FLAG2_NO_DOWNHILL) && ((!left && angle > 0) || (left && angle < 0)))
        p->downhillTimer = kDownhillFrames;
    return p->downhillTimer > 0;
}

bool quiet(const GM_PLY_WORK* p) { return (p->plyFlags & GM_PLY_FLAG_QUIET_RUN) != 0; }

void topSpeedEffects(GM_OBJ_WORK* player) {
    gmPlyTopSpeedTrailEffect(player);
    // The quiet flag holds back only the dust here, which is why runEffects calls this before its
    // own test of the flag.
    if (!quiet(gmPlyWork(player)))
        gmPlyTopSpeedDustEffect(player);
    gmPlyTopSpeedEffect(player);
    gmPlySuperRunEffect(player);
}

// The effects of a run motion just chosen.
void runEffects(GM_OBJ_WORK* player, int32_t motion) {
    if (motion == kRunFast) {
        topSpeedEffects(player);
        return;
    }
    if (quiet(gmPlyWork(player)))
        return;
    if (motion == kWalk)
        gmPlyWalkDustEffect(player);
    else if (motion == kRun)
        gmPlyRunDustEffect(player);
}

void loopMotion(GM_OBJ_WORK* player, int32_t motion) {
    // The loop bit has to be set after the change, because an unblended gmPlyChangeMotion clears
    // it.
    gmPlyChangeMotion(player, motion);
    player->dispFlags |= GM_DISP_LOOP;
}

// Turns the facing and keeps the current motion in the new facing's number,
// its frame kept; the turn words are the caller's.
void turnFacing(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    obj->dispFlags ^= GM_DISP_MIRROR_X;
    const int32_t id = p->motionId;
    GM_OBJ_MODEL* record = obj->model;
    if (id < 0 || id >= GM_PLY_MOTION_IDS || record == nullptr)
        return;
    // The mirror bit is already flipped, so the negated facing gives the number used until now.
    const int32_t before = gmPlyMotionNumber(p, id, !facingLeft(obj));
    const int32_t after = gmPlyMotionNumber(p, id, facingLeft(obj));
    // With one number for both facings the mirror bit alone does the turn. A number the file lacks
    // leaves the old motion running, but the facing stays turned.
    if (before == after || !numberInFile(record->motion, after))
        return;
    const uint32_t bits = obj->dispFlags & (GM_DISP_LOOP | GM_DISP_MOTION_END);
    const float frame = record->curFrame;
    objSetChannelMotion(record, 0, after);
    record->curMotion = after;
    record->curFrame = frame;
    record->prevFrame = 0.0f;
    record->flags &= ~GM_MODEL_BLENDING;
    record->blend = 0.0f;
    obj->dispFlags = (obj->dispFlags & ~(GM_DISP_LOOP | GM_DISP_MOTION_END)) | bits;
}

void startTable(GM_PLY_WORK* p, const int16_t* table, uint32_t flags) {
    // The first entry counts at once, without waiting for a step. The flags are added to those
    // already set; gmPlyStartTableTurn clears the old turn flags through gmPlyTurnAround first.
    p->turnTable = table;
    p->turnCount = GM_PLY_TURN_ENTRIES;
    p->turnIndex = 0;
    p->turnAngle = static_cast<uint16_t>(table[0]);
    p->plyFlags |= flags;
}

}  // namespace

// ---- maps ----

const GM_PLY_MOTION_MAP& gmPlyMotionMap(const GM_PLY_WORK* p) {
    return gmPlyMotionMaps[gmPlyKindRow(p->kind)];
}

int32_t gmPlyMotionNumber(const GM_PLY_WORK* p, int32_t id, bool left) {
    const GM_PLY_MOTION_MAP& map = gmPlyMotionMap(p);
    // The id is not checked here, so callers must keep it within the map: gmPlyChangeMotion
    // replaces a bad one by 0 and turnFacing returns early. The facing is a parameter so that
    // turnFacing can ask for both sides.
    int32_t number = left ? map.left[id] : map.right[id];
    // The carrying table is indexed by the motion number, not the id, so it applies after the
    // facing is chosen. Picking up or dropping an object shows only when a number is next asked
    // for.
    if (p->attachedObj != nullptr && !(p->plyFlags & GM_PLY_FLAG_CLEAR_DEMO)) {
        if (number < GM_PLY_CARRY_ENTRIES)
            number = gmPlyCarryTable[number];
        else
            std::fprintf(stderr, "gmPlyChangeMotion: motion %d has no carrying variant\n", number);
    }
    return number;
}

void gmPlySetRecordObject(GM_PLY_WORK* p, GM_OBJ_MODEL* record) {
    // The player's records share one motion player, so it must be pointed at the other model
    // whenever the body and the ball change places.
    KY_MOTION_INST* inst = record->motion;
    if (inst == nullptr || record->zuObj == nullptr || !objModelIsReady(record) ||
        inst->object == record->zuObj)
        return;
    // The motion player was made for the largest model ready at that time; one that finished
    // loading later may have more nodes. If it was made for 40 nodes, a model of 41 is refused.
    if (record->zuObj->nodeCount > inst->nodeCount) {
        std::fprintf(stderr,
                     "gmPlyChangeMotion: player %d's model of %d nodes is beyond its motion "
                     "player's %d; it keeps the last pose\n",
                     p->playerNo, record->zuObj->nodeCount, inst->nodeCount);
        return;
    }
    inst->object = record->zuObj;
}

// ---- motion changes ----

void gmPlyChangeMotion(GM_OBJ_WORK* player, int32_t motion) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (motion < 0 || motion >= GM_PLY_MOTION_IDS) {
        std::fprintf(stderr, "gmPlyChangeMotion: there is no motion id %d; id 0 is taken\n",
                     motion);
        motion = 0;
    }
    // The ids are stored before any early return, so they name the wanted motion even when no
    // model or motion can be shown yet.
    const int32_t previous = p->motionId;
    p->prevMotionId = previous;
    p->motionId = motion;
    // This comes before the record is used, since it may give the records their motion player,
    // which the number check and the blend test below read.
    gmPlyAttachMotionWhenReady(p);

    const GM_PLY_MOTION_MAP& map = gmPlyMotionMap(p);
    GM_OBJ_MODEL* record = gmPlyDrawRecord(p, map.model[motion]);
    player->model = record;
    if (record == nullptr)
        return;
    gmPlySetRecordObject(p, record);
    const int32_t number = gmPlyMotionNumber(p, motion, facingLeft(player));
    // The model has already been switched at this point; its record keeps the motion it last had.
    if (!numberInFile(record->motion, number))
        return;
    // Blending needs the same model on both sides and both ids marked for it. The range test also
    // lets gmPlyRestoreMotion force an unblended start by setting the id to -1.
    const bool blends = previous >= 0 && previous < GM_PLY_MOTION_IDS &&
                        map.model[previous] == map.model[motion] && map.blend[previous] &&
                        map.blend[motion] && record->motion != nullptr;
    if (blends) {
        objBlendModelMotion(record, number);
        record->blendStep = blendStep(p, previous, motion);
        return;
    }
    player->dispFlags &= ~(GM_DISP_LOOP | GM_DISP_MOTION_END);
    record->flags &= ~GM_MODEL_BLENDING;
    record->blend = 0.0f;
    // Motion and frame are noted even without a motion player, because gmPlyAttachMotionWhenReady
    // later starts whatever curMotion holds.
    record->curMotion = number;
    record->curFrame = 0.0f;
    if (record->motion != nullptr)
        kyMotionSetMotion(record->motion, 0, number);
}

void gmPlyTurnAround(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    // Ends any turn under way and faces the other way at once. The two turn starters call this
    // first, so they must read the old turn state before the call.
    p->plyFlags &= ~(GM_PLY_FLAG_TURN_PENDING | GM_PLY_FLAG_TURNING | GM_PLY_FLAG_TURN_DONE_MOTION);
    p->turnAngle = 0;
    turnFacing(p);
}

void gmPlySaveMotion(GM_OBJ_WORK* player, GM_PLY_MOTION_SAVE* saved) {
    const GM_PLY_WORK* p = gmPlyWork(player);
    const GM_OBJ_MODEL* record = player->model;
    *saved = GM_PLY_MOTION_SAVE{};
    // Ids are saved rather than motion numbers, so the restore works out the number again for the
    // facing and carrying state of that moment.
    saved->motionId = p->motionId;
    saved->prevMotionId = p->prevMotionId;
    saved->dispBits = player->dispFlags & (GM_DISP_LOOP | GM_DISP_MOTION_END);
    saved->blendStep = 0.25f;
    saved->speed = 1.0f;
    if (record != nullptr) {
        saved->frame = record->curFrame;
        saved->blendStep = record->blendStep;
        saved->speed = record->curSpeed;
    }
}

void gmPlyRestoreMotion(const GM_PLY_MOTION_SAVE* saved, GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    // The previous motion first, then the current one unblended: the record
    // is fresh.
    p->motionId = -1;
    if (saved->prevMotionId >= 0)
        gmPlyChangeMotion(player, saved->prevMotionId);
    // The call above has set the id to the previous motion; without this second reset the current
    // one could blend in from it.
    p->motionId = -1;
    gmPlyChangeMotion(player, saved->motionId >= 0 ? saved->motionId : 0);
    // Both this and the display bits are written after the changes, which overwrite the first and
    // can clear the others.
    p->prevMotionId = saved->prevMotionId;
    player->dispFlags =
        (player->dispFlags & ~(GM_DISP_LOOP | GM_DISP_MOTION_END)) | saved->dispBits;
    GM_OBJ_MODEL* record = player->model;
    if (record == nullptr)
        return;
    record->blendStep = saved->blendStep;
    record->curSpeed = saved->speed;
    record->curFrame = saved->frame;
    const float length = kyMotionGetEndFrame(record->motion, record->curMotion) -
                         kyMotionGetStartFrame(record->motion, record->curMotion);
    // Frames count from the motion's start: with a start of 10 and an end of 40 the length is 30,
    // so a saved frame of 30 is kept and one of 35 goes back to 0.
    if (record->curFrame > length || record->curFrame < 0.0f)
        record->curFrame = 0.0f;
}

// ---- walk and run ----

void gmPlySetRunMotion(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    const bool downhill = runsDownhill(p);
    // The motion is picked from the speed right away, in either direction of travel, whereas
    // gmPlyUpdateRunMotion waits for the current cycle to end.
    const FX32 gs = absSpeed(player->groundSpeed);
    int32_t motion = kRun;
    if (gs < p->speed15)
        motion = kWalkSlow;
    else if (gs < p->speed30)
        motion = kWalk;
    else if (gs >= p->speed40 && gs < p->speed45 && downhill)
        motion = kRunFast;
    loopMotion(player, motion);
    runEffects(player, motion);
}

void gmPlyUpdateRunMotion(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    // Tested on every call, even when the motion is not due to change, so that the downhill timer
    // is restarted in the middle of a cycle too.
    const bool downhill = runsDownhill(p);
    int32_t motion = p->motionId;
    // From outside the ladder the player enters at the slowest motion whatever the speed, and
    // without effects.
    if (motion < kWalkSlow || motion > kRunFast) {
        loopMotion(player, kWalkSlow);
        return;
    }
    // The ladder moves at most one rung for each finished cycle, so a sudden high speed still
    // passes through the motions between.
    if (!(player->dispFlags & GM_DISP_MOTION_END))
        return;
    const FX32 gs = absSpeed(player->groundSpeed);
    switch (motion) {
        case kWalkSlow:
            if (gs >= p->speed30)
                motion = kWalk;
            break;
        case kWalk:
            if (gs >= p->speed40)
                motion = kRun;
            else if (gs < p->speed30)
                motion = kWalkSlow;
            break;
        case kRun:
            if (gs >= p->speed50 && downhill)
                motion = kRunFast;
            else if (gs < p->speed40)
                motion = kWalk;
            break;
        default:
            if (gs < p->speed50 || !downhill)
                motion = kRun;
            break;
    }
    // An unchanged motion is left alone; starting it again would also repeat its effects.
    if (motion == p->motionId)
        return;
    loopMotion(player, motion);
    runEffects(player, motion);
    if (motion == kRunFast) {
        KY_EFFOBJ_PARAM record{};
        gmPlyRequestScreenEffect(kScreenPresetRun, &record);
    }
}

// ---- body turns ----

void gmPlyStartBodyTurn(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    // Read before gmPlyTurnAround clears it, so a turn reversed halfway goes on from its present
    // angle.
    const uint16_t angle = (p->plyFlags & GM_PLY_FLAG_TURNING) ? p->turnAngle : 0;
    gmPlyTurnAround(player);
    p->plyFlags |= GM_PLY_FLAG_TURNING;
    // The facing flips at once and the half turn offsets it, so the body starts from where it was.
    // From rest the angle is 0x8000; with 0x3000 left of an earlier turn it is 0xB000.
    p->turnAngle = static_cast<uint16_t>(angle - 0x8000);
    p->turnStep = kHalfTurnStep;
    // The null table marks a turn driven by turnStep; gmPlyStartTableTurn then does not take it
    // for a table turn to continue.
    p->turnTable = nullptr;
}

void gmPlyStartTableTurn(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    const bool running = (p->plyFlags & GM_PLY_FLAG_TURNING) && p->turnTable != nullptr;
    const int32_t position = p->turnIndex;
    // During a table turn the current id is already the turning motion, so the motion to return to
    // is kept from the first start.
    if (!running)
        p->turnDoneMotion = p->motionId;
    const bool wasLeft = facingLeft(player);
    // Motion 42 has its own turning motion, 43; testing for 43 as well keeps it when that turn is
    // itself reversed.
    const int32_t motion = p->motionId == 42 || p->motionId == 43 ? 43 : 41;
    gmPlyTurnAround(player);
    startTable(p, wasLeft ? gmPlyTurnFacingLeft : gmPlyTurnFacingRight,
               GM_PLY_FLAG_TURNING | GM_PLY_FLAG_TURN_DONE_MOTION);
    gmPlyChangeMotion(player, motion);
    if (running) {
        // A turn under way continues from where it stood, mirrored.
        p->turnIndex = GM_PLY_TURN_ENTRIES - position;
        // A position of 0 mirrors to one past the last entry, which must not be read; the angle
        // then stays at the first entry set by startTable.
        if (p->turnIndex < GM_PLY_TURN_ENTRIES)
            p->turnAngle = static_cast<uint16_t>(p->turnTable[p->turnIndex]);
        if (player->model != nullptr)
            player->model->curFrame = static_cast<float>(p->turnIndex);
    }
}

void gmPlyStartPendingTurn(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    // Neither the facing nor the motion changes here; the pending flag stays until gmPlyTurnAround
    // clears it.
    startTable(p, facingLeft(player) ? gmPlyTurnLeftPending : gmPlyTurnRightPending,
               GM_PLY_FLAG_TURNING | GM_PLY_FLAG_TURN_PENDING);
}

// ---- the motion stretch ----

void gmPlyMotionStretch(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (p->motionId == kWalk)
        p->walked = 1;
    // The vector points from the present position back to the last one, in pixels, with y negated:
    // a move of 8192 to the right gives x = -2.
    float x = static_cast<float>(player->prevPos.x - player->pos.x) / 4096.0f;
    float y = -static_cast<float>(player->prevPos.y - player->pos.y) / 4096.0f;
    if (gmObjSys.camMode == 1 && (p->plyFlags & GM_PLY_FLAG_MIN_SPEED)) {
        x = -1.0f;
        y = 0.0f;
    }
    float length = std::sqrt(x * x + y * y);
    // The direction is taken before the length is capped, so it stays a unit vector, or zero when
    // the player did not move.
    const float unitX = length > 0.0f ? x / length : 0.0f;
    const float unitY = length > 0.0f ? y / length : 0.0f;
    if (length > 9.0f)
        length = 9.0f;
    // A move of 12 pixels is capped at 9 and gives 8.1, or 5.85 once the player has walked; the
    // super flag halves that to 2.925.
    float amount = length * (p->walked ? 0.65f : 0.9f);
    if (p->plyFlags & GM_PLY_FLAG_SUPER)
        amount *= 0.5f;
    if (p->stateId == GM_PLY_ST_GEAR_RIDE)
        amount = 0.0f;
    // Trails made holding record without using up their time until the
    // player leaves the ground.
    if (player->moveFlags & GM_MOVE_IN_AIR)
        kyTrailStopHoldAll();
    const int32_t id = p->motionId;
    bool stretches = id >= kWalk && id <= kRunFast;
    if (id == 44) {
        const bool started = player->model != nullptr && player->model->curFrame <= 1.0f;
        // Motion 44 stretches in its first frame, and later only while pos.y is growing.
        stretches = started || unitY > 0.0f;
    }
    if (!stretches || length == 0.0f)
        amount = 0.0f;
    // The direction is stored even when the amount is 0; its third part runs from 0 to -2.25
    // because of the cap.
    p->stretchDir[0] = unitX;
    p->stretchDir[1] = unitY;
    p->stretchDir[2] = -length / 4.0f;
    p->stretchAmount = amount;
}
