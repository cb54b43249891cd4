// The final boss's fight flow: the first-half and second-half attack choice
// with its weighted rows, and the opening (state 1) from the fall into the
// arena to the first choice.
#include "game/enemy/gm_boss_final.h"
#include "game/include/gm_main_work.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_evt.h"
#include "game/system/core/gs_sound.h"
#include "library/zu/zu_math.h"

namespace {

// The body works as a chain of step functions: each one waits on a flag, a timer or a position,
// does its work, then writes its successor into b->step. The opening runs landing, boarding,
// hatch, pause, rise, cover wait and end, and then hands over to the first-half choice. Bits in
// the spawner's spawnFlag mark the stages reached, and some steps wait on them. The two choosers
// map the last choice to the next, by a fixed successor or a weighted draw, and pass it to
// gmBossFinalEnterChoice.
constexpr FX32 kPx = 4096;
constexpr int32_t kHopFrames = 360;
constexpr uint16_t kFaceLeft = 0xC001;
constexpr FX32 kOpeningZ = -256 * kPx;
// Used both as the depth the body is dropped on landing and as the divisor in openRise, so the
// shake curve follows the real travel. At 2 px a step the rise takes 52 steps and ends exactly on
// baseY.
constexpr FX32 kSink = 104 * kPx;
constexpr FX32 kCoverZ = -129 * kPx;
constexpr FX32 kFreezeBehind = 128 * kPx;
constexpr FX32 kRiseSpeed = -2 * kPx;
constexpr int16_t kBoardOfsX = 56;
// Added to the speed on each openHatch call, so hatchT grows quadratically: 0.99 after 44 calls,
// and clamped to 1 on the 45th.
constexpr float kHatchAccel = 0.001f;
constexpr float kHatchTopSpeed = 0.5f;
constexpr ANGLE16 kHatchOpenX = static_cast<ANGLE16>(-14563);

GM_NODE_XFORM_ENTRY* entryOf(GM_BOSS_FINAL_BODY_WORK* b, int slot) {
    const int32_t e = b->entry[slot];
    // A negative or out-of-range index means the slot has no entry, and callers skip it on null.
    if (e < 0 || e >= b->xform.count || b->xform.entries == nullptr)
        return nullptr;
    return &b->xform.entries[e];
}

// The hatch and turret entries (6-9): on after the node, in the parent's
// frame, identity; or off.
void hatchEntries(GM_BOSS_FINAL_BODY_WORK* b, bool on) {
    for (int slot = GM_BOSS_FINAL_ENTRY_HATCH; slot <= GM_BOSS_FINAL_ENTRY_SHAFT; ++slot) {
        GM_NODE_XFORM_ENTRY* e = entryOf(b, slot);
        if (e == nullptr)
            continue;
        // Switching off leaves mode, flags and matrix as they were; switching on rewrites them
        // all, so no old pose carries over.
        e->enabled = on ? 1 : 0;
        if (!on)
            continue;
        e->mode = GM_NODE_XFORM_AFTER;
        e->xflag = GM_NODE_XFORM_PARENT_FRAME;
        zuMakeUnitMatrix(&e->mtx);
    }
}

void hatchPose(GM_BOSS_FINAL_BODY_WORK* b) {
    if (GM_NODE_XFORM_ENTRY* e = entryOf(b, GM_BOSS_FINAL_ENTRY_HATCH)) {
        ZUS_QUATERNION q;
        // hatchT 0 gives the open rotation and 1 the closed one; the result overwrites the entry's
        // whole matrix.
        zuSlerpQuaternion(&q, &b->hatchRotFrom, &b->hatchRotTo, b->hatchT);
        zuMakeQuaternionMatrix(&e->mtx, &q);
    }
}

GM_OBJ_WORK* spawnChild(GM_BOSS_FINAL_BODY_WORK* b, uint16_t type) {
    GM_OBJ_WORK* obj = &b->com.obj;
    GM_OBJ_WORK* child = gmEvtSpawnByType(type, obj->pos.x, obj->pos.y, 0, 0, 0, 0, 0, 0);
    if (child != nullptr)
        child->parent = obj;
    return child;
}

int32_t weightedRow(GM_BOSS_FINAL_BODY_WORK* b, int32_t row) {
    // The shift leaves the top 12 bits of a 32-bit draw, 0 to 4095, to match weights measured
    // against 4096.
    const int32_t r = static_cast<int32_t>(gmRandStep() >> 20);
    return gmBossFinalWeightedPick(row, r, gmBossFinalPlayerBehind(b));
}

// ---- opening steps ----

void openEnd(GM_BOSS_FINAL_BODY_WORK* b) {
    if (--b->stepTimer > 0)
        return;
    gmBossFinalChooseFirstHalf(b);
}

void openCoverWait(GM_BOSS_FINAL_BODY_WORK* b) {
    GM_BOSS_FINAL_SPAWNER_WORK* s = gmBossFinalSpawnerOf(b);
    if (s == nullptr || !(s->spawnFlag & GM_BOSS_FINAL_SPAWN_COVER_SUNK))
        return;
    gmBossFinalRestoreCamOffsets(s);
    b->stepTimer = 30;
    b->step = openEnd;
}

void openRise(GM_BOSS_FINAL_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    // Y grows downward, so the rise has negative speed and ends once y is no longer below baseY.
    // Speed and acceleration are cleared before gravity and terrain come back, so the body settles
    // on the ground without leftover motion.
    if (obj->pos.y <= b->baseY) {
        obj->vel = GM_OBJ_VEC{};
        obj->accel = GM_OBJ_VEC{};
        obj->moveFlags = (obj->moveFlags | GM_MOVE_GRAVITY) & ~GM_MOVE_NO_TERRAIN;
        if (GM_BOSS_FINAL_SPAWNER_WORK* s = gmBossFinalSpawnerOf(b))
            s->spawnFlag |= GM_BOSS_FINAL_SPAWN_RISEN;
        b->step = openCoverWait;
        return;
    }
    // Sets the quake on every fourth call, starting with the first because openPause zeroed
    // stepTimer.
    if ((b->stepTimer++ & 3) == 0) {
        // 2 px at the middle of the rise, none at its ends.
        const float t = static_cast<float>(obj->pos.y - b->baseY) / static_cast<float>(kSink);
        // 32768 is half a turn, so t falling from 1 to 0 traces one sine hump: 52 px from the top
        // gives t 0.5 and the full 2 px. Going through int32_t lets 32768 wrap to the same angle
        // in 16 bits.
        const float shake = 2.0f * zuSin(static_cast<ANGLE16>(static_cast<int32_t>(t * 32768.0f)));
        gmCamSetQuake(static_cast<FX32>(shake * static_cast<float>(kPx)), 0, 0);
    }
}

void openPause(GM_BOSS_FINAL_BODY_WORK* b) {
    if (--b->stepTimer > 0)
        return;
    b->com.obj.vel.y = kRiseSpeed;
    b->stepTimer = 0;
    b->step = openRise;
}

void openHatch(GM_BOSS_FINAL_BODY_WORK* b) {
    b->hatchSpeed =
        b->hatchSpeed + kHatchAccel > kHatchTopSpeed ? kHatchTopSpeed : b->hatchSpeed + kHatchAccel;
    b->hatchT = b->hatchT + b->hatchSpeed > 1.0f ? 1.0f : b->hatchT + b->hatchSpeed;
    hatchPose(b);
    if (GM_NODE_XFORM_ENTRY* e = entryOf(b, GM_BOSS_FINAL_ENTRY_SHAFT))
        zuMakeScaleMatrix(&e->mtx, 0.0f, 0.0f, 0.0f);
    // The clamp above stores exactly 1.0f, so this test is sure to end the step.
    if (b->hatchT < 1.0f)
        return;
    gsSoundPlaySe(nullptr, "FinalBoss01");
    if (GM_BOSS_FINAL_SPAWNER_WORK* s = gmBossFinalSpawnerOf(b))
        s->spawnFlag |= GM_BOSS_FINAL_SPAWN_HATCH_CLOSED;
    b->stepTimer = 30;
    b->step = openPause;
}

void openBoarding(GM_BOSS_FINAL_BODY_WORK* b) {
    GM_BOSS_FINAL_SPAWNER_WORK* s = gmBossFinalSpawnerOf(b);
    if (s != nullptr && (s->spawnFlag & GM_BOSS_FINAL_SPAWN_PILOT_JUMPED) &&
        !(s->spawnFlag & GM_BOSS_FINAL_SPAWN_CAM_SHIFTED)) {
        // Latched before the screen test, so the shift is considered once only, whether or not the
        // screen is narrow.
        s->spawnFlag |= GM_BOSS_FINAL_SPAWN_CAM_SHIFTED;
        if (gmBossFinalNarrowScreen())
            gmBossFinalSaveCamOffsets(s, kBoardOfsX, 0);
    }
    // Holds the hatch fully open on each call until the pilot is in.
    b->hatchT = 0.0f;
    hatchPose(b);
    if (!(b->bodyFlag & GM_BOSS_FINAL_PILOT_IN))
        return;
    b->bodyFlag &= ~GM_BOSS_FINAL_PILOT_IN;
    gmBossFinalCaptureFeet(b);
    b->step = openHatch;
}

void openLanding(GM_BOSS_FINAL_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    if (!(obj->moveFlags & GM_MOVE_ON_GROUND))
        return;
    // Gravity and terrain must go off before the body is moved below the floor, or it would
    // collide or fall. baseY is taken before the sink, since it is the height the rise returns to.
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_GRAVITY) | GM_MOVE_NO_TERRAIN;
    obj->vel = GM_OBJ_VEC{};
    b->baseY = obj->pos.y;
    obj->pos.y += kSink;
    // The spawn uses the body's sunken position, so the cover is then moved up to floor height.
    if (GM_OBJ_WORK* cover = spawnChild(b, GM_BOSS_FINAL_TYPE_COVER))
        cover->pos = GM_OBJ_VEC{obj->pos.x, b->baseY, kCoverZ};
    if (GM_BOSS_FINAL_SPAWNER_WORK* s = gmBossFinalSpawnerOf(b)) {
        s->spawnFlag |= GM_BOSS_FINAL_SPAWN_LANDED;
        s->freezeX = obj->pos.x - kFreezeBehind;
    }
    hatchEntries(b, true);
    zuMakeRotateXYZQuaternion(&b->hatchRotFrom, kHatchOpenX, 0, 0);
    zuMakeRotateXYZQuaternion(&b->hatchRotTo, 0, 0, 0);
    b->hatchT = 0.0f;
    b->hatchSpeed = 0.0f;
    b->step = openBoarding;
}

}  // namespace

// ---- the choice ----

int32_t gmBossFinalWeightedPick(int32_t row, int32_t r, int behind) {
    // A draw r picks the first candidate whose running weight total reaches it: with weights 2048,
    // 1024, 1024, r 2048 takes the first and 2049 the second. A bad row gives choice 0.
    if (row < 0 || row >= GM_BOSS_FINAL_WEIGHT_ROWS)
        return 0;
    const GM_BOSS_FINAL_CANDIDATE* c = gmBossFinalWeightRows[row];
    if (behind) {
        int32_t total = 4096;
        for (int i = 0; i < 3; ++i)
            if (c[i].notBehind)
                total -= c[i].weight;
        total = total < 0 ? 0 : (total > 4096 ? 4096 : total);
        // With the player behind, barred candidates leave the total and r is scaled to what
        // remains, keeping the others' proportions. Barring a weight of 1024 leaves 3072, so r
        // 2048 becomes 1536.
        r = (r * total + 2048) >> 12;
        r = r < 0 ? 0 : (r > total ? total : r);
    }
    int32_t sum = 0;
    int last = -1;
    for (int i = 0; i < 3; ++i) {
        if ((behind && c[i].notBehind) || c[i].weight <= 0)
            continue;
        sum += c[i].weight;
        last = i;
        if (sum >= r)
            return c[i].choice;
    }
    // Reached when the weights add up to less than r, or when no candidate was eligible; the
    // latter falls back to the first entry, even a barred one.
    return last >= 0 ? c[last].choice : c[0].choice;
}

int32_t gmBossFinalNextFirstHalf(GM_BOSS_FINAL_BODY_WORK* b) {
    GM_BOSS_FINAL_SPAWNER_WORK* s = gmBossFinalSpawnerOf(b);
    // Low life takes effect only here, between attacks. The second-half bit is then latched, and 8
    // is the choice from which gmBossFinalNextSecondHalf continues with 9.
    if (s != nullptr && (s->spawnFlag & GM_BOSS_FINAL_SPAWN_LOW_LIFE))
        s->spawnFlag |= GM_BOSS_FINAL_SPAWN_SECOND_HALF;
    if (s != nullptr && (s->spawnFlag & GM_BOSS_FINAL_SPAWN_SECOND_HALF))
        return 8;
    switch (b->choice) {
        case 1: return 2;
        case 5: return weightedRow(b, 0);
        case 7: return weightedRow(b, 1);
        case 2:
        case 3:
        case 4:
        case 6: return 5;
        default: return 0;
    }
}

int32_t gmBossFinalNextSecondHalf(GM_BOSS_FINAL_BODY_WORK* b) {
    const GM_BOSS_FINAL_SPAWNER_WORK* s = gmBossFinalSpawnerOf(b);
    // Tested ahead of the switch, so the last point of life overrides whatever the previous choice
    // would lead to.
    if (s != nullptr && s->bossLife <= 1)
        return 16;
    switch (b->choice) {
        case 8: return 9;
        case 10:
        case 13: return gmBossFinalPlayerBehind(b) ? 12 : 15;
        case 12: return weightedRow(b, 2);
        case 14: return weightedRow(b, 3);
        case 9:
        case 11:
        case 15: return 12;
        default: return 0;
    }
}

void gmBossFinalChooseFirstHalf(GM_BOSS_FINAL_BODY_WORK* b) {
    gmBossFinalEnterChoice(b, gmBossFinalNextFirstHalf(b));
}

void gmBossFinalChooseSecondHalf(GM_BOSS_FINAL_BODY_WORK* b) {
    const int32_t next = gmBossFinalNextSecondHalf(b);
    // Set before the choice is entered, so the new state starts with its timer ready. next indexes
    // the state table directly and must stay within it.
    b->hopTimer = gmBossFinalChoiceState[next] == GM_BOSS_FINAL_STATE_HOP ? kHopFrames : 0;
    gmBossFinalEnterChoice(b, next);
}

// ---- the opening ----

void gmBossFinalOpeningEnter(GM_BOSS_FINAL_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    gmBossFinalSetMotion(0, b, 0);
    obj->dispFlags |= GM_DISP_MIRROR_X;
    obj->angle.y = kFaceLeft;
    b->bodyFlag |= GM_BOSS_FINAL_NO_TARGET;
    obj->moveFlags = (obj->moveFlags | GM_MOVE_GRAVITY) & ~GM_MOVE_NO_TERRAIN;
    // Starts the fall at its limit instead of building up speed.
    obj->vel.y = obj->fallLimit;
    obj->pos.z = kOpeningZ;
    gmBossFinalSetBoxRow(2, b);
    spawnChild(b, GM_BOSS_FINAL_TYPE_PILOT);
    b->step = openLanding;
}

void gmBossFinalOpeningLeave(GM_BOSS_FINAL_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    if (gmBossFinalNarrowScreen())
        gmBossFinalRestoreCamOffsets(gmBossFinalSpawnerOf(b));
    hatchEntries(b, false);
    gmBossFinalSetBoxRowByHalf(b);
    b->bodyFlag &= ~GM_BOSS_FINAL_NO_TARGET;
    obj->pos.z = 0;
    // Repeats what openRise does at its end, so leaving from an earlier step, with the body sunk
    // and terrain off, still restores normal movement.
    obj->moveFlags = (obj->moveFlags | GM_MOVE_GRAVITY) & ~GM_MOVE_NO_TERRAIN;
}
