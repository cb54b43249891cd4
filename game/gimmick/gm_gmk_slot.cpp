// The slot machine: the claim word, the two random words, the reels and
// their texture offsets, the outcome draw, the spin phases, payout, penalty
// and loss.
#include "game/gimmick/gm_gmk_slot.h"

#include <cstdio>

#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_animal.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_ring.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"

// Runs a three-reel slot game as a chain of state functions. A claim puts a machine's number and
// the player in the shared state; the idle machine with that number draws its outcome and stop
// indices, then spins through numbered phases that stop the reels one after another. The end of
// the spin leads to a payout, a penalty or straight back to idle, and endGame frees the claim for
// the next game. Reel positions live in the machine's work, and the reel objects only read them to
// set their texture offsets.
GM_SLOT_STATE gmGmkSlotState = {0, nullptr, 0};
GM_OBJ_WORK* gmGmkSlotRunning = nullptr;
GM_GMK_FAMILY gmGmkSlotFamily = {"gmGmkSlot", {}, false};

namespace {

constexpr int32_t kModelSlot = 955;
constexpr int32_t kTextureSlot = 956;
constexpr int32_t kMatMotionSlot = 957;
constexpr int32_t kCabinetModel = 3;
constexpr int32_t kReelModels[GM_SLOT_REELS] = {1, 0, 2};
// The first game starts from indices 15, 0 and 1; a later one starts from wherever the reels last
// stopped, as gmGmkSlotStart leaves the positions alone.
constexpr uint16_t kReelPositions[GM_SLOT_REELS] = {0xF000, 0, 4096};
constexpr int32_t kStartDelays[GM_SLOT_REELS] = {0, 15, 30};
// Speeds are position units per frame, with 4096 units to an index: 585 passes an index in about 7
// frames, 341 in about 12.
constexpr int32_t kTopSpeed = 585;
constexpr int32_t kStopSpeed = 341;
constexpr int32_t kPenaltyWait = 30;
constexpr int32_t kPenaltyFrames = 100;
constexpr int32_t kRedrawTries = 16;
constexpr int32_t kColumns[4] = {2, 1, 0, 3};
constexpr int8_t kShake[8][2] = {{1, 0}, {0, 0}, {0, 1}, {0, 0}, {0, -1}, {0, 0}, {0, 1}, {0, 0}};
constexpr int kTexOffsetSet = 2;

GM_SLOT_WORK* work(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_SLOT_WORK*>(obj); }

void stepR1() { gmRandSeed = gmRandSeed * 1663525u + 1013904223u; }

// One turn is the whole 16-bit range, so a position wraps by itself and the index stays within
// 0-15.
int32_t indexOf(uint16_t pos) { return pos >> 12; }

// The player of the game, forgotten once it is dead.
GM_OBJ_WORK* gamePlayer() {
    GM_OBJ_WORK* p = gmGmkSlotState.player;
    if (p != nullptr && (p->objFlags & GM_OBJ_DEAD))
        gmGmkSlotState.player = p = nullptr;
    return p;
}

void idle(GM_OBJ_WORK* obj);

// The claim has to return to -1 here, or gmGmkSlotClaim would refuse the next game. The running
// pointer is cleared only if it is this machine's.
void endGame(GM_OBJ_WORK* obj) {
    gmGmkSlotState.claim = -1;
    if (gmGmkSlotRunning == obj)
        gmGmkSlotRunning = nullptr;
    obj->stateProc = idle;
}

void idle(GM_OBJ_WORK* obj) {
    stepR1();
    // The old low half moves up and the seed's upper 16 bits come in below, so the draw depends on
    // the frame in which the claim is noticed.
    gmGmkSlotState.r2 = (gmGmkSlotState.r2 << 16) | (gmRandSeed >> 16);
    if (gmGmkSlotState.claim == work(obj)->number)
        gmGmkSlotStart(obj);
}

void penalty(GM_OBJ_WORK* obj) {
    GM_SLOT_WORK* w = work(obj);
    GM_OBJ_WORK* player = gamePlayer();
    // The count enters at 101 and drops before use: t runs from 100 to 1 for the shake and ring
    // loss, and 0 ends the penalty.
    const int32_t t = --w->wait;
    if (player == nullptr) {
        endGame(obj);
        return;
    }
    if (t <= 0) {
        player->pos.x = w->savedX;
        player->pos.y = w->savedY;
        endGame(obj);
        return;
    }
    // Offsets are added to the saved position, not the current one, so the shake cannot drift. At
    // t = 100, 100 & 7 is 4, which takes one pixel off y.
    player->pos.x = w->savedX + kShake[t & 7][0] * GM_GMK_PIXEL;
    player->pos.y = w->savedY + kShake[t & 7][1] * GM_GMK_PIXEL;
    gmPlyTakeRing();
    if (t % 6 == 0)
        gsSoundPlaySe(nullptr, "Damage2");
}

void penaltyWait(GM_OBJ_WORK* obj) {
    GM_SLOT_WORK* w = work(obj);
    if (--w->wait > 0)
        return;
    GM_OBJ_WORK* player = gamePlayer();
    if (player == nullptr) {
        endGame(obj);
        return;
    }
    w->savedX = player->pos.x;
    w->savedY = player->pos.y;
    // One extra because penalty runs in this same frame and decrements first.
    w->wait = kPenaltyFrames + 1;
    obj->stateProc = penalty;
    penalty(obj);
}

void payoutWait(GM_OBJ_WORK* obj) {
    // Holds the score bonus and the end of the game back until the emitter has finished its rings.
    if (gmRingEmitterBusy())
        return;
    // The index fits the seven rows: a loss ends in nextStep, 1 goes to the penalty, and 8 has
    // become 1 in phase 62.
    const GM_SLOT_PAYOUT& pay = gmSlotPayouts[work(obj)->outcome];
    if (GM_OBJ_WORK* player = gamePlayer()) {
        reinterpret_cast<GM_PLY_WORK*>(player)->score += pay.score;
        gmEffCreateScorePopup(pay.score, player->pos.x, player->pos.y, GM_GMK_PIXEL, 0);
    }
    endGame(obj);
}

void payout(GM_OBJ_WORK* obj) {
    GM_SLOT_WORK* w = work(obj);
    if (w->outcome == 1) {
        if (GM_OBJ_WORK* player = gamePlayer())
            gmEffCreate(102, player);
        w->wait = kPenaltyWait;
        obj->stateProc = penaltyWait;
        return;
    }
    const int32_t rings = gmSlotPayouts[w->outcome].rings;
    if (rings > 0) {
        gmGmkSlotRunning = obj;
        gmRingEmitterStart(rings);
    }
    obj->stateProc = payoutWait;
}

// Called when a reel has come to rest: the next reel gets its starting phase, or after the third
// the outcome is settled.
void nextStep(GM_OBJ_WORK* obj) {
    GM_SLOT_WORK* w = work(obj);
    if (w->curReel < 2) {
        stepR1();
        w->wait = 0;
        w->phase = w->curReel == 0 ? 20 : 30;
        return;
    }
    if (w->outcome < 0) {
        endGame(obj);
        return;
    }
    payout(obj);
}

// The deceleration of phases 40, 50 and 60 to the stop speed.
bool slowDown(GM_SLOT_REEL& r, int32_t step) {
    // With step 8 a reel at 585 slows for 32 frames, to 329, and the next call sets exactly 341.
    // With step 4 this takes 62 frames. The change itself is applied by reelMotion, after this
    // call.
    if (r.speed > kStopSpeed - step) {
        r.accel = -step;
        return false;
    }
    r.speed = kStopSpeed;
    r.accel = 0;
    return true;
}

// Handles one reel at a time. A usual stop runs 40, 41 (slowing), 70 (wait for a boundary), 71
// (wait for the stop index), 69 (cue) and 72 (bounce).
void phaseStep(GM_OBJ_WORK* obj) {
    GM_SLOT_WORK* w = work(obj);
    GM_SLOT_REEL& r = w->reels[w->curReel];
    switch (w->phase) {
        case 0:
            for (int i = 0; i < GM_SLOT_REELS; ++i) {
                // At 64 a frame the first reel reaches the 585 cap on its tenth motion step,
                // within the wait of 10 set below. The others start 15 and 30 frames later.
                w->reels[i].accel = 64;
                w->reels[i].delay = kStartDelays[i];
            }
            stepR1();
            w->wait = 10;
            w->phase = 10;
            break;
        case 10:
        case 20:
            w->curReel = w->phase == 10 ? 0 : 1;
            w->phase = 40;
            w->stopEnabled = 1;
            break;
        case 30:
            w->curReel = 2;
            // When the first two reels show the same symbol for a triple, the last one runs 60
            // more frames and then slows at half the usual rate.
            if ((w->outcome >= 0 && w->outcome <= 4) || w->outcome == 8) {
                w->wait = 60;
                w->phase = w->outcome == 8 ? 60 : 50;
            } else {
                w->phase = 40;
            }
            break;
        case 40:
        case 41:
            w->phase = 41;
            if (slowDown(r, 8))
                w->phase = 70;
            break;
        case 50:
        case 51:
            w->phase = 51;
            if (slowDown(r, 4)) {
                w->wait = 30;
                w->phase = 70;
            }
            break;
        case 60:
        case 61:
            w->phase = 61;
            if (slowDown(r, 4))
                w->phase = 62;
            break;
        case 62:
            if (indexOf(r.pos) == r.stopIndex) {
                r.pos = static_cast<uint16_t>(r.stopIndex << 12);
                // Three 1s drawn as outcome 8 become the penalty here; payout tests for 1, and the
                // payout table has no row 8.
                w->outcome = 1;
                w->phase = 69;
            }
            break;
        case 70:
            // Waiting for a fresh boundary means the stop index is met just after it is entered,
            // so the snap moves the reel back by less than one 341 step. Without it, a reel
            // already deep in that index would jump back visibly.
            if (!r.crossed)
                break;
            w->phase = 71;
            [[fallthrough]];
        case 71:
            if (indexOf(r.pos) == r.stopIndex) {
                r.pos = static_cast<uint16_t>(r.stopIndex << 12);
                w->phase = 69;
            }
            break;
        case 69:
            r.bounce = 8;
            gsSoundPlaySe(nullptr, "Quorrindel5");
            w->phase = 72;
            break;
        case 72:
            // The speed flips at 8, 6, 4 and 2 and is halved at 4. From 682 units past the
            // boundary the reel goes back to 0, out to 682, back to 342 and out to 512; the last
            // count then snaps it to the boundary.
            if (r.bounce % 2 == 0) {
                if (r.bounce == 4)
                    r.speed /= 2;
                r.speed = -r.speed;
            }
            if (--r.bounce <= 0) {
                r.pos = static_cast<uint16_t>(r.stopIndex << 12);
                r.speed = 0;
                nextStep(obj);
            }
            break;
        default: break;
    }
}

void reelMotion(GM_SLOT_WORK* w, bool tick) {
    for (GM_SLOT_REEL& r : w->reels) {
        // A reel still in its delay keeps its acceleration unused. The limits below apply only
        // while accelerating, which lets the bounce run with a negative speed.
        if (r.delay > 0) {
            --r.delay;
        } else if (r.accel != 0) {
            r.speed += r.accel;
            if (r.speed > kTopSpeed) {
                r.speed = kTopSpeed;
                r.accel = 0;
            } else if (r.speed < 0) {
                r.speed = 0;
                r.accel = 0;
            }
        }
        const int32_t before = indexOf(r.pos);
        r.pos = static_cast<uint16_t>(r.pos + r.speed);
        const int32_t after = indexOf(r.pos);
        r.crossed = before != after;
        // The cue needs a new index that differs from the last one sounded, so moving to and fro
        // over one boundary does not repeat it.
        if (tick && r.speed != 0 && r.crossed && after != r.lastIndex) {
            gsSoundPlaySe(nullptr, "Quorrindel4");
            r.lastIndex = after;
        }
    }
}

void spin(GM_OBJ_WORK* obj) {
    GM_SLOT_WORK* w = work(obj);
    // A wait holds back the phases, not the reels: they keep turning, without the tick cue.
    if (w->wait > 0) {
        --w->wait;
        reelMotion(w, false);
        return;
    }
    phaseStep(obj);
    // The phase step may have ended the spin and installed another state; the reels then stay
    // where they stopped.
    if (obj->stateProc == spin)
        reelMotion(w, true);
}

// The reel companion shows its reel's position through the texture offset.
void reelState(GM_OBJ_WORK* reel) {
    GM_OBJ_WORK* machine = reel->parent;
    if (machine == nullptr || (machine->objFlags & GM_OBJ_DEAD) || reel->model == nullptr)
        return;
    const auto* rw = reinterpret_cast<GM_SLOT_REEL_WORK*>(reel);
    float u = 0.0f;
    float v = 0.0f;
    gmGmkSlotReelOffsets(work(machine)->reels[rw->index].pos, &u, &v);
    reel->model->drawState.texOffset[0] = {kTexOffsetSet, u, v};
}

void createReels(GM_OBJ_WORK* machine) {
    for (int i = 0; i < GM_SLOT_REELS; ++i) {
        const GM_OBJ_MODEL* source = gmGmkFamilyModel(&gmGmkSlotFamily, kReelModels[i]);
        // A reel without a model or object is skipped; the game still plays, because positions and
        // outcome are kept in the machine.
        if (source == nullptr)
            continue;
        GM_OBJ_WORK* reel = objCreate(3, 0x1A00, 0, sizeof(GM_SLOT_REEL_WORK));
        if (reel == nullptr)
            continue;
        auto* rw = reinterpret_cast<GM_SLOT_REEL_WORK*>(reel);
        rw->index = i;
        reel->category = 5;
        reel->objFlags |= GM_OBJ_COLL_LAYER1 | GM_OBJ_NO_HIT_RECTS | GM_OBJ_NO_RANGE_CHECK;
        reel->drawProc = objDrawStandard;
        reel->postProc = objMoveStep;
        reel->gravity = 672;
        reel->fallLimit = 61440;
        objAttachModel(reel, &rw->gmk.model, source);
        reel->pos = machine->pos;
        // Puts the reels at -48, 0 and +48 pixels from the cabinet's centre.
        reel->pos.x += (i - 1) * 48 * GM_GMK_PIXEL;
        reel->parent = machine;
        reel->moveFlags |= GM_MOVE_NO_TERRAIN;
        reel->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
        reel->dispFlags &= ~GM_DISP_NO_ROTATION;
        reel->dispFlags |= GM_DISP_OWN_DRAW_STATE | GM_DISP_NO_FACING;
        reel->stateProc = reelState;
        reelState(reel);
    }
}

void slotRelease(GS_TASK_HEADER* header) {
    // A machine released mid-game is no longer the emitter's centre; the
    // claim word stays, so the machine plays at once when it spawns again.
    if (auto* obj = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header)))
        if (gmGmkSlotRunning == obj)
            gmGmkSlotRunning = nullptr;
    gmEneRelease(header);
}

// The stop index: from a random start, the next index that shows the target.
int32_t stopIndexFor(int32_t reel, int32_t target) {
    int32_t s = static_cast<int32_t>(gmGmkSlotNextRandom() & 0xFFFF);
    // Sixteen steps cover the whole strip, and each strip holds every symbol 0-4, so the target is
    // found. From 0x1234 on reel 0 with target 4, indices 5 and 6 show 2 and 3, and 7 shows 4.
    for (int i = 0; i < GM_SLOT_SYMBOLS; ++i) {
        s = (s + 1) % GM_SLOT_SYMBOLS;
        if (gmGmkSlotSymbolAt(reel, s) == target)
            break;
    }
    return s;
}

void setTargets(GM_SLOT_WORK* w, int32_t a, int32_t b, int32_t c) {
    w->reels[0].target = a;
    w->reels[1].target = b;
    w->reels[2].target = c;
}

void chooseOutcome(GM_OBJ_WORK* machine) {
    GM_SLOT_WORK* w = work(machine);
    const int32_t r = static_cast<int32_t>(gmGmkSlotState.r2 % 100);
    const GM_OBJ_WORK* player = gamePlayer();
    // A super player gets three 0s whatever the draw, the row worth 150 rings.
    if (player != nullptr &&
        (reinterpret_cast<const GM_PLY_WORK*>(player)->plyFlags & GM_PLY_FLAG_SUPER)) {
        w->outcome = 0;
        setTargets(w, 0, 0, 0);
        return;
    }
    if (r < 15) {
        w->outcome = -1;
        // The mask keeps symbol 4 out of a losing row, since one or two 4s are outcomes 5 and 6.
        const int32_t a = static_cast<int32_t>(gmGmkSlotNextRandom() & 3);
        const int32_t b = static_cast<int32_t>(gmGmkSlotNextRandom() & 3);
        int32_t c = static_cast<int32_t>(gmGmkSlotNextRandom() & 3);
        if (a == b && b == c) {
            if (a == 1) {
                w->outcome = 8;
            } else {
                // Bounded: a generator whose low bits repeat would never differ.
                int tries = 0;
                while (c == a && tries++ < kRedrawTries)
                    c = static_cast<int32_t>(gmGmkSlotNextRandom() & 3);
                // Reached when all the redraws repeat. With r2 at 0 every draw is 0, and the row
                // becomes 0, 0, 1.
                if (c == a)
                    c = (a + 1) & 3;
            }
        }
        setTargets(w, a, b, c);
        return;
    }
    if (r < 25) {
        w->outcome = 8;
        setTargets(w, 1, 1, 1);
        return;
    }
    // Rescales r from 25-99 to 0-98. The weights are then taken off in turn: r = 50 gives 33, then
    // 23, 13 and -2, so outcome 2 is chosen. Values above their sum of 70 fall through to the rows
    // with 4s.
    int32_t a = (r - 25) * 100 / 75;
    for (int i = 0; i < GM_SLOT_WEIGHTS; ++i) {
        a -= w->weights[i];
        if (a <= 0) {
            w->outcome = static_cast<int16_t>(i);
            setTargets(w, i, i, i);
            return;
        }
    }
    int32_t t[3];
    int fours = 0;
    for (int32_t& v : t) {
        v = static_cast<int32_t>(gmGmkSlotNextRandom() % 5);
        fours += v == 4;
    }
    // The row must match its payout: outcome 5 shows exactly one 4 and outcome 6 exactly two. A
    // row without a 4 is given one, and a row of three loses one.
    if (fours == 0) {
        t[gmGmkSlotNextRandom() % 3] = 4;
        w->outcome = 5;
    } else if (fours == 1) {
        w->outcome = 5;
    } else if (fours == 2) {
        w->outcome = 6;
    } else {
        const uint32_t reel = gmGmkSlotNextRandom() % 3;
        t[reel] = static_cast<int32_t>(gmGmkSlotNextRandom() & 3);
        w->outcome = 6;
    }
    setTargets(w, t[0], t[1], t[2]);
}

}  // namespace

int32_t gmGmkSlotSymbolAt(int32_t reel, int32_t index) {
    if (reel < 0 || reel >= GM_SLOT_REELS)
        return -1;
    // Strips are read backwards as the index grows: index 0 is entry 0, index 1 is entry 15. The
    // outer remainder keeps index 0 from reading entry 16.
    return gmSlotStrips[reel][(16 - (index & 15)) % 16];
}

void gmGmkSlotReelOffsets(uint16_t pos, float* u, float* v) {
    const int32_t k = pos >> 12;
    const int32_t group = k / 5;
    const int32_t c = kColumns[group];
    // Indices lie five to a texture column, in rows 2-6; index 15 stands alone in column 3, row 6.
    // The low 12 bits scroll within a row: 0x7800 is index 7, column 1, row 4, so u is 0.25 and v
    // is -0.5625.
    const int32_t row = group < 3 ? 2 + k % 5 : (k % 5 == 0 ? 6 : 0);
    *u = static_cast<float>(c) * 0.25f;
    *v = -static_cast<float>(row * 4096 + (pos % 4096)) / 32768.0f;
}

int gmGmkSlotClaim(GM_OBJ_WORK* player, int32_t number) {
    // Also refuses while the word is 0, that is, after a build and before a machine has been
    // created.
    if (gmGmkSlotState.claim != -1)
        return 0;
    gmGmkSlotState.claim = number;
    gmGmkSlotState.player = player;
    return 1;
}

int gmGmkSlotIsFree() { return gmGmkSlotState.claim == -1; }

uint32_t gmGmkSlotNextRandom() {
    const uint32_t r = gmGmkSlotState.r2;
    // Unsigned arithmetic wraps by design. A word of 0 stays 0, so successive draws can be equal.
    gmGmkSlotState.r2 = r * 330382099u + (r / 13u) * 10u;
    return gmGmkSlotState.r2;
}

GM_OBJ_WORK* gmGmkSlotCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_SLOT_WORK), GM_GMK_PRIORITY,
                                 &gmGmkSlotFamily, kCabinetModel);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_SLOT_WORK* w = work(obj);
    gmGmkLoadMatMotion(obj, kMatMotionSlot);
    objSetModelMatMotion(obj->model, 0);
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    obj->dispFlags |= GM_DISP_NO_FACING | GM_DISP_LOOP;
    obj->pos.z = -1 * GM_GMK_PIXEL;
    w->number = record != nullptr ? static_cast<int8_t>(record->param[0]) : 0;
    // The first machine created after a build or clear opens the word for claims. Another claim
    // value is kept.
    if (gmGmkSlotState.claim == 0)
        gmGmkSlotState.claim = -1;
    gsTaskSetRelease(slotRelease, obj->taskHeader);
    createReels(obj);
    for (int i = 0; i < GM_SLOT_REELS; ++i)
        w->reels[i] = GM_SLOT_REEL{kReelPositions[i], 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < GM_SLOT_WEIGHTS; ++i)
        w->weights[i] = gmSlotWeights[i];
    obj->stateProc = idle;
    return obj;
}

void gmGmkSlotStart(GM_OBJ_WORK* machine) {
    GM_SLOT_WORK* w = work(machine);
    w->phase = 0;
    w->curReel = 0;
    // Has to come before the stop indices, which are looked up from the targets it sets.
    chooseOutcome(machine);
    for (int i = 0; i < GM_SLOT_REELS; ++i)
        w->reels[i].stopIndex = stopIndexFor(i, w->reels[i].target);
    w->stopEnabled = 0;
    machine->stateProc = spin;
    // Runs phase 0 in this frame, so the first reel moves at once.
    spin(machine);
}

void gmGmkSlotBuild() {
    gmGmkFamilyBuild(&gmGmkSlotFamily, kModelSlot, kTextureSlot);
    gmGmkSlotState.claim = 0;
}
void gmGmkSlotRelease() { gmGmkFamilyRelease(&gmGmkSlotFamily); }
void gmGmkSlotClearClaim() { gmGmkSlotState.claim = 0; }
