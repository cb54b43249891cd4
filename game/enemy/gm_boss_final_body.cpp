// The final boss's body core: creation, the node captures and override
// table, the cockpit marker, the box rows and motion rows, the per-frame main
// routine, the hit routine with the player's rebound, the damage and the
// state framework.
#include <cstdio>

#include "game/enemy/gm_boss_final.h"
#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gm_res_slot.h"
#include "game/player/gm_player.h"
#include "game/player/gm_ply_state.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_evt.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"

namespace {

// One pixel in fixed point, so a speed of 5 * kPx is 20480 units, or 5 pixels a frame.
constexpr FX32 kPx = 4096;
constexpr int32_t kMotionTable = 64;
constexpr int32_t kMatMotionTable = 16;
constexpr float kBlendStep = 0.125f;
constexpr uint16_t kPlayerClass = 1;
// The player state id that reboundPlayer answers with the stronger push.
constexpr int32_t kHomingRebound = 20;
// How long the defence boxes stay off after a hit.
constexpr int32_t kBoxFlashFrames = 10;
constexpr int32_t kHurtFrames = 120;
constexpr int32_t kJetFadeFrames = 30;
constexpr float kFogParam = 32.0f;
constexpr int16_t kBoxZ = 16;

// The cast holds only while com.obj is at the very start of the body work.
GM_BOSS_FINAL_BODY_WORK* bodyOf(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_BOSS_FINAL_BODY_WORK*>(obj);
}

void cue(const char* name) { gsSoundPlaySe(nullptr, name); }

// The three boxes of group g: defence, attack, touch.
GM_HIT_RECT* groupOf(GM_BOSS_FINAL_BODY_WORK* b, int g) {
    // Group 2 is addressed as an array from com.rectDef, so rectDef, rectAtk and rectTouch must
    // stay adjacent and in that order in GM_ENE_COM_WORK.
    return g == 0 ? b->rectA : (g == 1 ? b->rectB : &b->com.rectDef);
}

// The two flags are changed as a pair, so a box is never left both active and disabled.
void boxOn(GM_HIT_RECT* r) { r->flags = (r->flags | GM_RECT_ACTIVE) & ~GM_RECT_DISABLED; }
void boxOff(GM_HIT_RECT* r) { r->flags = (r->flags | GM_RECT_DISABLED) & ~GM_RECT_ACTIVE; }

// Only box 0 of each group goes off; attack and touch keep working. defenceBoxesByRow undoes this.
void defenceBoxesOff(GM_BOSS_FINAL_BODY_WORK* b) {
    for (int g = 0; g < 3; ++g)
        boxOff(&groupOf(b, g)[0]);
}

// The defence boxes back as the box row left them.
void defenceBoxesByRow(GM_BOSS_FINAL_BODY_WORK* b) {
    for (int g = 0; g < 3; ++g) {
        GM_HIT_RECT* def = &groupOf(b, g)[0];
        if (b->groupActive & (1u << g))
            boxOn(def);
        else
            boxOff(def);
    }
}

bool usableModel() {
    return gmBossFinalModelSet != nullptr && gmBossFinalModelCount >= GM_BOSS_FINAL_MODELS &&
           (gmBossFinalModelSet[GM_BOSS_FINAL_MODEL_BODY].flags & GM_MODEL_READY);
}

// The node's captured translation, once it was captured.
const float* capturedMatrix(GM_BOSS_FINAL_BODY_WORK* b, int32_t slot) {
    // The index is -1 until bodyWaitSpawner has asked for the captures, and a zero in element 15
    // marks a matrix not yet filled. The whole matrix is returned, with the translation in
    // elements 12 to 14.
    const int32_t item = b->item[slot];
    const GM_SNM_CAPTURE& cap = b->snm.capture;
    if (item < 0 || item >= cap.count || cap.items == nullptr || cap.items[item].mtx[15] == 0.0f)
        return nullptr;
    return cap.items[item].mtx;
}

// ---- player rebound ----

void reboundPlayer(GM_BOSS_FINAL_BODY_WORK* b, GM_OBJ_WORK* po) {
    // Pushes the player back against the way he was moving, and up or down away from the cockpit.
    // The general rebound runs first, and the speeds set afterwards replace what it left.
    GM_PLY_WORK* p = reinterpret_cast<GM_PLY_WORK*>(po);
    gmPlyReboundFromHit(po);
    po->groundSpeed = 0;
    // No sideways movement counts as moving right, so such a player is pushed left.
    const bool movedLeft = po->frameMove.x < 0;
    // Read after the rebound call, so a state change made there decides the branch.
    if (p->stateId == kHomingRebound) {
        po->work2 = 0;
        if (p->ctrlLockTimer == 0)
            p->plyFlags &= ~GM_PLY_FLAG_AIR_LOCKED;
        p->plyFlags = (p->plyFlags & ~0xEu) | 0x81u;
        // Takes the player out of the rebound routine at once and into the ordinary airborne one,
        // in its cart form if he rides one.
        p->stateProc = (p->plyFlags & GM_PLY_FLAG_IN_CART) ? gmPlyCartAirMain : gmPlyAirMain;
        po->vel.x = movedLeft ? 5 * kPx : -5 * kPx;
        p->ctrlLockTimer = 25 * kPx;
    } else {
        po->vel.x = movedLeft ? 3 * kPx : -3 * kPx;
        p->ctrlLockTimer = 16 * kPx;
        p->landTimer = 10 * kPx;
    }
    p->plyFlags |= GM_PLY_FLAG_AIR_LOCKED;
    const GM_OBJ_WORK* marker = gmBossFinalIsLive(b->marker) ? b->marker : &b->com.obj;
    // y grows downward. With the marker at 100 and the player at 140 the speed is +4 pixels, which
    // sends him down; level with it or above, he goes up.
    po->vel.y = marker->pos.y < po->pos.y ? 4 * kPx : -4 * kPx;
}

bool isHand(const GM_OBJ_WORK* o) {
    const auto* com = reinterpret_cast<const GM_ENE_COM_WORK*>(o);
    // The category is tested first, because only an enemy object can be read as GM_ENE_COM_WORK.
    // The record can be null, so that is tested before its type.
    return o->category == GM_ENE_CLASS_ENEMY && com->mapRec != nullptr &&
           com->mapRec->type == GM_BOSS_FINAL_TYPE_HAND;
}

// ---- state framework ----

using StateProc = void (*)(GM_BOSS_FINAL_BODY_WORK* body);
// Indexed by state number, in the same order as kLeave and the state constants. Hop, stomp and
// hands each fill two entries with one routine, which can tell them apart by b->state.
constexpr StateProc kEnter[GM_BOSS_FINAL_STATES] = {
    nullptr,
    gmBossFinalOpeningEnter,
    gmBossFinalWalkEnter,
    gmBossFinalHopEnter,
    gmBossFinalHopEnter,
    gmBossFinalStompEnter,
    gmBossFinalStompEnter,
    gmBossFinalLastEnter,
    gmBossFinalHandsEnter,
    gmBossFinalHandsEnter,
    gmBossFinalChangeEnter,
    gmBossFinalDefeatEnter,
};
// State 0 and the final defeat state have nothing to undo.
constexpr StateProc kLeave[GM_BOSS_FINAL_STATES] = {
    nullptr,
    gmBossFinalOpeningLeave,
    gmBossFinalWalkLeave,
    gmBossFinalHopLeave,
    gmBossFinalHopLeave,
    gmBossFinalStompLeave,
    gmBossFinalStompLeave,
    gmBossFinalLastLeave,
    gmBossFinalHandsLeave,
    gmBossFinalHandsLeave,
    gmBossFinalChangeLeave,
    nullptr,
};

// The old state's leave routine runs while b->state still names it; the enter routine runs after
// all fields are updated, so it may read prevState and choice and set its own subState. Asking for
// the current state runs both again. A number out of range changes nothing.
void changeState(GM_BOSS_FINAL_BODY_WORK* b, int32_t state, int32_t choice) {
    if (state < 0 || state >= GM_BOSS_FINAL_STATES)
        return;
    if (b->state >= 0 && b->state < GM_BOSS_FINAL_STATES && kLeave[b->state] != nullptr)
        kLeave[b->state](b);
    b->prevState = b->state;
    b->state = state;
    b->subState = -1;
    b->choice = choice;
    if (kEnter[state] != nullptr)
        kEnter[state](b);
}

// ---- body routines ----

void bodyMain(GM_OBJ_WORK* obj) {
    // Runs the timers, then exactly one of the forced step, the defeat, the wall turn or the
    // normal step, and last the flash and the jets, so requests raised by the step are served in
    // the same frame.
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(obj);
    if (b->hurtTimer > 0)
        b->hurtTimer -= 1;
    if (b->hurtTimer == 0)
        b->bodyFlag &= ~GM_BOSS_FINAL_HURT_TIMER;
    // The flag is cleared before the boxes return. A new hit sets the timer back to 10, and the
    // boxes come back on the call that counts it down to zero.
    if (b->boxFlashTimer > 0 && --b->boxFlashTimer == 0) {
        b->bodyFlag &= ~GM_BOSS_FINAL_BOX_FLASH;
        defenceBoxesByRow(b);
    }
    // The timer stands still in sub-states 0 and 1.
    if (b->subState != 0 && b->subState != 1 && b->hopTimer > 0)
        b->hopTimer -= 1;

    // Goes before the defeat and wall checks: while this flag is set a defeat request stays
    // pending, and it is served once the flag drops.
    if (b->bodyFlag & GM_BOSS_FINAL_STEP_ONLY) {
        if (b->step != nullptr)
            b->step(b);
    } else if (b->bodyFlag & GM_BOSS_FINAL_DEFEAT_REQ) {
        // The flash request is dropped as well, because the flash is started right here and would
        // otherwise be started again below.
        b->bodyFlag &= ~(GM_BOSS_FINAL_DEFEAT_REQ | GM_BOSS_FINAL_FLASH_REQ);
        gmBossFogFlashStart(&b->fogFlash, obj, kFogParam);
        changeState(b, GM_BOSS_FINAL_STATE_DEFEAT, b->choice);
    } else if (gmBossFinalWallTurnCheck(b)) {
        // A turn takes the place of this frame's step.
        cue("FinalBoss12");
    } else if (b->step != nullptr) {
        b->step(b);
    }

    if (b->bodyFlag & GM_BOSS_FINAL_FLASH_REQ) {
        b->bodyFlag &= ~GM_BOSS_FINAL_FLASH_REQ;
        gmBossFogFlashStart(&b->fogFlash, obj, kFogParam);
    }
    gmBossFogFlashStep(&b->fogFlash, obj);

    // JETS_REQ is what the box row wants and JETS_ON is what is running. Acting only when they
    // differ starts or stops the sound and the effects once per change instead of every frame.
    if ((b->bodyFlag & GM_BOSS_FINAL_JETS_REQ) && !(b->bodyFlag & GM_BOSS_FINAL_JETS_ON)) {
        gsSoundPlaySe(b->seAlloc, "FinalBoss11");
        gmBossFinalJetsOn(b);
        b->bodyFlag |= GM_BOSS_FINAL_JETS_ON;
    } else if (!(b->bodyFlag & GM_BOSS_FINAL_JETS_REQ) && (b->bodyFlag & GM_BOSS_FINAL_JETS_ON)) {
        gsSoundStopSe(b->seAlloc, kJetFadeFrames);
        gmBossFinalJetsOff(b);
        b->bodyFlag &= ~GM_BOSS_FINAL_JETS_ON;
    }
}

// First state routine of the body: does nothing until the spawner is live and marked as linked,
// then does the remaining setup once and hands over to bodyMain.
void bodyWaitSpawner(GM_OBJ_WORK* obj) {
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(obj);
    const GM_BOSS_FINAL_SPAWNER_WORK* s = gmBossFinalSpawnerOf(b);
    if (s == nullptr || !(s->spawnFlag & GM_BOSS_FINAL_SPAWN_LINKED))
        return;
    gmSnmInit(&b->snm, obj, GM_BOSS_FINAL_ITEMS);
    for (int i = 0; i < GM_BOSS_FINAL_ITEMS; ++i) {
        // The request has to come first, since it is what gives the node its slot; the slot is
        // then kept as the index capturedMatrix uses.
        gmSnmGetMatrix(&b->snm, gmBossFinalCaptureNodes[i]);
        b->item[i] = b->snm.slot[gmBossFinalCaptureNodes[i]];
    }
    // If the table can't be made, the entries stay at -1 and the boss goes on without node
    // overrides.
    if (gmBossNodeXformTableInit(&b->xform, GM_BOSS_FINAL_XFORM_MAX)) {
        gmBossNodeXformInstall(obj);
        for (int i = 0; i < GM_BOSS_FINAL_ENTRIES; ++i)
            b->entry[i] = gmBossNodeXformTableAdd(&b->xform, gmBossFinalOverrideNodes[i]);
    }
    gmBossFinalHandSpawn(b, 0);
    gmBossFinalHandSpawn(b, 1);
    obj->stateProc = bodyMain;
    // Comes last, so the opening's enter routine finds captures, overrides and hands already set
    // up.
    changeState(b, GM_BOSS_FINAL_STATE_OPENING, 1);
}

// The node overrides are published before drawing so that they act on this frame's pose. The
// position is kept because the captured matrices belong to the place where the body was drawn,
// which markerMain has to allow for.
void bodyDraw(GM_OBJ_WORK* obj) {
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(obj);
    gmBossNodeXformPublish(obj, &b->xform);
    objDrawStandard(obj);
    b->posAtDraw = obj->pos;
    b->posAtDraw2 = obj->pos;
}

// Groups 0 and 1 in the frame's hit list, owned by the body.
void bodyHitCheck(GM_OBJ_WORK* obj) {
    // Only the two foot groups are registered here; group 2 is made of the common enemy boxes.
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(obj);
    for (int g = 0; g < 2; ++g)
        for (int i = 0; i < 3; ++i)
            objHitRectRegisterOwned(&groupOf(b, g)[i], obj);
}

// The node hooks go before the capture and override data they work with. gmEneRelease is last
// because b lies in the task work it is given.
void bodyRelease(GS_TASK_HEADER* header) {
    auto* b = static_cast<GM_BOSS_FINAL_BODY_WORK*>(gsTaskGetWork(header));
    GM_OBJ_WORK* obj = &b->com.obj;
    gmBossClearNodeHooks(obj);
    gmSnmRelease(&b->snm);
    gmBossNodeXformTableRelease(&b->xform);
    if (obj->model != nullptr) {
        obj->model->nodeXform = nullptr;
        obj->model->nodeXformData = nullptr;
    }
    if (b->seAlloc != nullptr)
        gsSoundReleaseSe(b->seAlloc);
    b->seAlloc = nullptr;
    gmEneRelease(header);
}

// ---- cockpit marker ----

void markerMain(GM_OBJ_WORK* obj) {
    // Puts the marker on the cockpit and moves all nine of the body's boxes with the model. It
    // needs the body as its parent and waits, like the body, for the linked spawner.
    GM_OBJ_WORK* bodyObj = obj->parent;
    if (!gmBossFinalIsLive(bodyObj))
        return;
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(bodyObj);
    const GM_BOSS_FINAL_SPAWNER_WORK* s = gmBossFinalSpawnerOf(b);
    if (s == nullptr || !(s->spawnFlag & GM_BOSS_FINAL_SPAWN_LINKED))
        return;
    if (capturedMatrix(b, GM_BOSS_FINAL_ITEM_COCKPIT) != nullptr) {
        gmBossSetObjectPosToNode(obj, &b->snm.capture, b->item[GM_BOSS_FINAL_ITEM_COCKPIT]);
        // The capture dates from the last draw, so the body's movement since then is added. Drawn
        // at x 100 and now at 103, with the cockpit captured at 120, the marker goes to 123.
        obj->pos.x += bodyObj->pos.x - b->posAtDraw.x;
        obj->pos.y += bodyObj->pos.y - b->posAtDraw.y;
        obj->pos.z += bodyObj->pos.z - b->posAtDraw.z;
    }
    // Offsets count from the body, so the common boxes follow the cockpit. z stays 0 to keep them
    // in the body's depth plane.
    for (GM_HIT_RECT* r : {&b->com.rectDef, &b->com.rectAtk, &b->com.rectTouch})
        r->offset = GM_OBJ_VEC{obj->pos.x - bodyObj->pos.x, obj->pos.y - bodyObj->pos.y, 0};
    // Group 0 follows foot A and group 1 foot B. A foot without a capture keeps its last offset.
    const int32_t feet[2] = {GM_BOSS_FINAL_ITEM_FOOT_A, GM_BOSS_FINAL_ITEM_FOOT_B};
    for (int g = 0; g < 2; ++g) {
        const float* m = capturedMatrix(b, feet[g]);
        if (m == nullptr)
            continue;
        // Model space has y up, hence the minus. In pixels, a captured height of 50 and a drawn
        // body y of -80 give -50 + 80 = 30, below the body's origin. Both values come from the
        // same draw, so no movement correction is needed.
        const GM_OBJ_VEC ofs{gmSnmToFx(m[12]) - b->posAtDraw.x, -gmSnmToFx(m[13]) - b->posAtDraw.y,
                             0};
        for (int i = 0; i < 3; ++i)
            groupOf(b, g)[i].offset = ofs;
    }
    // The player homes in on the marker rather than the body, so the body's flag is copied here
    // every frame.
    auto* com = reinterpret_cast<GM_ENE_COM_WORK*>(obj);
    if (b->bodyFlag & GM_BOSS_FINAL_NO_TARGET)
        com->eneFlag |= GM_ENE_NO_HOMING_TARGET;
    else
        com->eneFlag &= ~GM_ENE_NO_HOMING_TARGET;
}

}  // namespace

// ---- creators ----

GM_OBJ_WORK* gmBossFinalBodyCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    // Tested before the object is made, so a missing model leaves nothing to clean up.
    if (!usableModel()) {
        std::fprintf(stderr, "gmBossFinalBodyCreate: no body model; no body\n");
        return nullptr;
    }
    GM_ENE_COM_WORK* com =
        gmEneCreate(GM_BOSS_FINAL_PRIORITY, record, x, y, sizeof(GM_BOSS_FINAL_BODY_WORK));
    if (com == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &com->obj;
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(obj);
    obj->moveFlags &= ~GM_MOVE_NO_TERRAIN;
    obj->pos.z = 0;
    b->baseY = y;
    // Not the boss's real life: gmBossFinalBodyDamage counts that on the spawner's bossLife.
    com->hitPoints = 1;
    obj->probeBox[0] = -32;
    obj->probeBox[1] = -128;
    obj->probeBox[2] = 32;
    obj->probeBox[3] = -2;

    // Groups 0 and 1 are set up as the common three are.
    for (GM_HIT_RECT* group : {b->rectA, b->rectB}) {
        // Whole-struct copies, so they must come after gmEneCreate has set up the common boxes.
        // The sizes are filled in by the box row below.
        group[0] = com->rectDef;
        group[1] = com->rectAtk;
        group[2] = com->rectTouch;
    }
    // Only defence boxes report hits, and all three groups lead to the same routine.
    for (int g = 0; g < 3; ++g)
        groupOf(b, g)[0].onDefend = gmBossFinalBodyHit;
    gmBossFinalSetBoxRow(0, b);

    objAttachModel(obj, &b->model, &gmBossFinalModelSet[GM_BOSS_FINAL_MODEL_BODY]);
    GM_RES_SLOT* motions = objResSlotAt(GM_BOSS_FINAL_SLOT_BODY_MOTION);
    // Without the motion data the body is still made, but has no motion loaded.
    if (motions != nullptr && motions->data != nullptr)
        objModelLoadMotion(motions, obj->model, 0, 1, nullptr, 0, nullptr, kMotionTable,
                           kMatMotionTable);
    obj->model->blendStep = kBlendStep;

    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    obj->rangeProc = nullptr;
    obj->dispFlags |= GM_DISP_LOOP | GM_DISP_NO_FACING | GM_DISP_OWN_DRAW_STATE;
    com->eneFlag |= GM_ENE_NO_HOMING_TARGET;
    obj->moveFlags = (obj->moveFlags & ~(GM_MOVE_GRAVITY | GM_MOVE_LIMITS_SOLID)) |
                     GM_MOVE_NO_WALL_PROBE | GM_MOVE_NO_TERRAIN;

    // bodyMain takes over only after the spawner is linked.
    obj->stateProc = bodyWaitSpawner;
    b->state = 0;
    b->prevState = 0;
    b->subState = -1;
    b->choice = 0;
    // No row yet, so the first gmBossFinalSetMotion call is not mistaken for a repeat.
    b->motionRow = -1;
    // capturedMatrix treats -1 as no capture, so nothing is read before the node slots exist.
    for (int32_t& i : b->item)
        i = -1;
    for (int32_t& e : b->entry)
        e = -1;
    obj->drawProc = bodyDraw;
    obj->hitCheckProc = bodyHitCheck;
    gsTaskSetRelease(bodyRelease, obj->taskHeader);
    b->seAlloc = gsSoundAllocSe();
    return obj;
}

GM_OBJ_WORK* gmBossFinalMarkerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_COM_WORK* com =
        gmEneCreate(GM_BOSS_FINAL_PRIORITY, record, x, y, sizeof(GM_ENE_COM_WORK));
    if (com == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &com->obj;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    // The marker has no hits of its own; the boxes it moves belong to the body. It also has to
    // survive away from the screen, like the body.
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK | GM_OBJ_NO_HIT_RECTS;
    obj->rangeProc = nullptr;
    obj->dispFlags &= ~GM_DISP_HIDDEN;
    obj->stateProc = markerMain;
    return obj;
}

// ---- shared ----

GM_BOSS_FINAL_SPAWNER_WORK* gmBossFinalSpawnerOf(const GM_BOSS_FINAL_BODY_WORK* b) {
    // The spawner is a separate object and may be gone, so callers have to test the result.
    if (b == nullptr || !gmBossFinalIsLive(b->spawner))
        return nullptr;
    return reinterpret_cast<GM_BOSS_FINAL_SPAWNER_WORK*>(b->spawner);
}

int gmBossFinalIsSecondHalf(const GM_BOSS_FINAL_BODY_WORK* b) {
    const GM_BOSS_FINAL_SPAWNER_WORK* s = gmBossFinalSpawnerOf(b);
    // Without a spawner the fight counts as being in its first half.
    return s != nullptr && (s->spawnFlag & GM_BOSS_FINAL_SPAWN_SECOND_HALF) ? 1 : 0;
}

// One row gives the sizes and on/off state of all nine boxes as well as the immunity and jet
// requests. A row out of range leaves everything as it was.
void gmBossFinalSetBoxRow(int32_t row, GM_BOSS_FINAL_BODY_WORK* b) {
    if (row < 0 || row >= GM_BOSS_FINAL_BOX_ROWS)
        return;
    const GM_BOSS_FINAL_BOX_ROW& r = gmBossFinalBoxTable[row];
    b->bodyFlag =
        r.immune ? b->bodyFlag | GM_BOSS_FINAL_IMMUNE : b->bodyFlag & ~GM_BOSS_FINAL_IMMUNE;
    b->bodyFlag =
        r.jets ? b->bodyFlag | GM_BOSS_FINAL_JETS_REQ : b->bodyFlag & ~GM_BOSS_FINAL_JETS_REQ;
    for (int g = 0; g < 3; ++g) {
        GM_HIT_RECT* group = groupOf(b, g);
        for (int i = 0; i < 3; ++i) {
            GM_HIT_RECT* box = &group[i];
            const int16_t* v = r.box[g][i];
            // A row may name any two opposite corners. The values 20, -10, -20, -40 become x from
            // -20 to 20 and y from -40 to -10.
            box->x0 = v[0] < v[2] ? v[0] : v[2];
            box->x1 = v[0] < v[2] ? v[2] : v[0];
            box->y0 = v[1] < v[3] ? v[1] : v[3];
            box->y1 = v[1] < v[3] ? v[3] : v[1];
            box->z0 = -kBoxZ;
            box->z1 = kBoxZ;
            // The boxes sit on the body's origin until markerMain next moves them to their nodes.
            box->offset = GM_OBJ_VEC{};
            // Bit 0 is defence, bit 1 attack and bit 2 touch: a mask of 5 turns on defence and
            // touch only.
            const bool on = (r.mask[g] >> i) & 1;
            // Noted even while the boxes flash, so that defenceBoxesByRow later restores what the
            // newest row asks for, not the row that was set at the time of the hit.
            if (i == 0) {
                if (on)
                    b->groupActive |= 1u << g;
                else
                    b->groupActive &= ~(1u << g);
            }
            // While the boxes flash off after a hit the defence box waits.
            if (on && !(i == 0 && (b->bodyFlag & GM_BOSS_FINAL_BOX_FLASH)))
                boxOn(box);
            else
                boxOff(box);
        }
    }
}

void gmBossFinalSetBoxRowByHalf(GM_BOSS_FINAL_BODY_WORK* b) {
    gmBossFinalSetBoxRow(gmBossFinalIsSecondHalf(b) ? 1 : 0, b);
}

void gmBossFinalSetMotion(int32_t row, GM_BOSS_FINAL_BODY_WORK* b, int force) {
    // A repeat of the current row is ignored so the motion isn't restarted each frame; force
    // restarts it on purpose.
    if (row < 0 || row >= GM_BOSS_FINAL_MOTION_ROWS || (!force && row == b->motionRow))
        return;
    b->motionRow = row;
    GM_OBJ_WORK* o = b->modelOwner;
    if (o == nullptr || o->model == nullptr)
        return;
    const GM_BOSS_MOTION_REC& r = gmBossFinalMotionTable[row];
    objChangeMotion(o, r.motion, r.loop, r.blend != 0);
    // Speed and blend step are written after the change, so the row's values are the ones that
    // stand.
    o->model->curSpeed = r.speed;
    o->model->blendStep = r.blendStep;
}

// Takes hits from the player and from the boss's own hands only. A player is thrown back; a hand
// stuns the body. Both then share the flash, the effect and, where allowed, the damage.
void gmBossFinalBodyHit(GM_HIT_RECT* own, GM_HIT_RECT* other) {
    if (own == nullptr || own->owner == nullptr || other == nullptr || other->owner == nullptr)
        return;
    GM_OBJ_WORK* hitter = other->owner;
    const bool hand = isHand(hitter);
    if (hitter->category != kPlayerClass && !hand)
        return;
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(own->owner);
    if (hand) {
        // Set before the stun's enter routine, which therefore sees the new sub-state.
        b->subState = 2;
        gmBossFinalStunEnter(b);
        gmBossFinalVibrate(GM_BOSS_FINAL_VIB_HIT);
        cue("FinalBoss15");
    } else {
        reboundPlayer(b, hitter);
        gmBossFinalVibrate(GM_BOSS_FINAL_VIB_HIT);
    }
    // Done even when the body is immune. With all three defence boxes off for 10 frames, one
    // contact can't register again on the following frames.
    b->bodyFlag |= GM_BOSS_FINAL_BOX_FLASH;
    b->boxFlashTimer = kBoxFlashFrames;
    defenceBoxesOff(b);
    cue("Boss0_01");
    const GM_OBJ_WORK* at = gmBossFinalIsLive(b->marker) ? b->marker : &b->com.obj;
    if (GM_OBJ_WORK* fx = gmEffCreateBossEffect(0, nullptr)) {
        fx->pos = at->pos;
        fx->pos.z += 64 * kPx;
    }
    // A hand does damage even through immunity; the player does not.
    if (!(b->bodyFlag & GM_BOSS_FINAL_IMMUNE) || hand) {
        gmBossFinalBodyDamage(b);
        if (gmBossFinalIsHandStep(b))
            b->bodyFlag |= GM_BOSS_FINAL_HOLD;
    }
}

// Life is kept on the spawner, so without one a hit costs nothing.
void gmBossFinalBodyDamage(GM_BOSS_FINAL_BODY_WORK* b) {
    GM_BOSS_FINAL_SPAWNER_WORK* s = gmBossFinalSpawnerOf(b);
    if (s == nullptr)
        return;
    if (s->bossLife > 0)
        s->bossLife -= 1;
    if (s->bossLife <= 0) {
        // Only a blow with LAST_BLOW set can kill. Otherwise life stops at 1: a hit at 1 goes to 0
        // and back to 1, and the boss counts as surviving it.
        if (b->bodyFlag & GM_BOSS_FINAL_LAST_BLOW) {
            b->com.obj.objFlags |= GM_OBJ_NO_HIT_RECTS;
            // Only a request; bodyMain makes the change to the defeat state on a later run,
            // outside the hit routine.
            b->bodyFlag |= GM_BOSS_FINAL_DEFEAT_REQ;
            s->bossLife = 0;
        } else {
            s->bossLife = 1;
        }
    }
    if (s->bossLife > 0) {
        b->bodyFlag |= GM_BOSS_FINAL_FLASH_REQ;
        if (b->state == GM_BOSS_FINAL_STATE_WALK) {
            // While walking, the first hit only starts the 120-frame timer. Another hit before it
            // runs out asks for a recoil, unless a pose is running.
            if (!(b->bodyFlag & GM_BOSS_FINAL_HURT_TIMER)) {
                b->bodyFlag |= GM_BOSS_FINAL_HURT_TIMER;
                b->hurtTimer = kHurtFrames;
            } else if (!(b->bodyFlag & GM_BOSS_FINAL_POSE_RUNS)) {
                b->bodyFlag |= GM_BOSS_FINAL_RECOIL_REQ;
            }
        }
        if (s->bossLife <= GM_BOSS_FINAL_LIFE_TURRET &&
            !(b->bodyFlag & GM_BOSS_FINAL_TURRET_MADE)) {
            // Set before the spawn, so the turret is tried once only, even if that spawn fails.
            b->bodyFlag |= GM_BOSS_FINAL_TURRET_MADE;
            GM_OBJ_WORK* obj = &b->com.obj;
            if (GM_OBJ_WORK* t = gmEvtSpawnByType(GM_BOSS_FINAL_TYPE_TURRET, obj->pos.x, obj->pos.y,
                                                  0, 0, 0, 0, 0, 0))
                t->parent = obj;
        }
    }
    // Outside the survival branch, so it is also set by the killing blow.
    if (s->bossLife <= GM_BOSS_FINAL_LIFE_SECOND_HALF)
        s->spawnFlag |= GM_BOSS_FINAL_SPAWN_LOW_LIFE;
}

// Keeps the current choice, unlike gmBossFinalEnterChoice, which sets a new one and looks up its
// state in the table.
void gmBossFinalSetState(GM_BOSS_FINAL_BODY_WORK* b, int32_t state) {
    changeState(b, state, b->choice);
}

void gmBossFinalEnterChoice(GM_BOSS_FINAL_BODY_WORK* b, int32_t choice) {
    // Guards the table lookup below; a bad choice leaves the current state running.
    if (choice < 0 || choice >= GM_BOSS_FINAL_CHOICES)
        return;
    changeState(b, gmBossFinalChoiceState[choice], choice);
}

int gmBossFinalIsHandStep(const GM_BOSS_FINAL_BODY_WORK* b) {
    // Compares the step pointer itself, so the answer changes as soon as a state moves to another
    // step.
    return b->step != nullptr &&
                   (b->step == gmBossFinalHandStep1 || b->step == gmBossFinalHandStep3 ||
                    b->step == gmBossFinalHandStep4)
               ? 1
               : 0;
}

int gmBossFinalPlayerBehind(const GM_BOSS_FINAL_BODY_WORK* b) {
    const GM_OBJ_WORK* p = gmMainWork.player;
    const GM_OBJ_WORK* marker = gmBossFinalIsLive(b->marker) ? b->marker : &b->com.obj;
    if (p == nullptr)
        return 0;
    const bool left = (b->com.obj.dispFlags & GM_DISP_MIRROR_X) != 0;
    // Measured from the cockpit marker if it is live. A boss facing right with the marker at 200
    // has a player at 150 behind it; facing left, one at 250. Equal positions count as not behind.
    return (!left && p->pos.x < marker->pos.x) || (left && p->pos.x > marker->pos.x) ? 1 : 0;
}
