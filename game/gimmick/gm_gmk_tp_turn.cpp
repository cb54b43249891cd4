// The turning cards: frames, cards, the pattern table, group timers, the
// sparkles and the manager of pending cards.
#include "game/gimmick/gm_gmk_tp_turn.h"

#include <cstdio>
#include <cstring>

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_res_slot.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_evt.h"
#include "game/stage/gm_fix.h"
#include "game/stage/gm_sound_stage.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/zu/zu_matrix.h"

// Runs frames of cards that the player turns by touch, and pays out for three equal ring or life
// cards. A frame takes an entry of the shared pattern table, stores its number in the map record
// and spawns the cards; a touch marks the card in the table, spins it and, when the spin ends,
// reports it to the manager task. The manager keeps two waiting cards per face for a limited time,
// and a third pays and lights the frames of the cards' groups. gmGmkTpTurnBuild must come first,
// since it loads the models and makes the manager.
GM_TP_TURN_STATE gmTpTurnState = {};
GM_GMK_FAMILY gmGmkTpTurnFamily = {"gmGmkTpTurn", {}, false};

namespace {

constexpr int32_t kModelSlot = 1067;
constexpr int32_t kTextureSlot = 1068;
constexpr uint16_t kFrameType = 302;
constexpr uint16_t kCardType = 377;
constexpr int32_t kEffectZone = 1;  // the second zone's effects
constexpr int32_t kSparkleLimit = 8;
constexpr uint32_t kSparkleCounted = 0x80000000;  // user word: lowered already
constexpr uint32_t kPieceMarked = 0x20;
constexpr int32_t kMotionTable = 64;
constexpr int32_t kMatMotionTable = 16;
constexpr float kAngleUnit = 182.04443f;  // 65536 / 360
constexpr FX32 kMoveThreshold = 0x2000;   // 2 px
constexpr uint16_t kBackAngle = 0x7FFF;
constexpr int kMgrGroup = 5;  // group mask 0x20
constexpr uint32_t kMgrPriority = 0x4800;
constexpr uint16_t kPlayerClass = 1;

GM_TP_TURN_FRAME_WORK* frameOf(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_TP_TURN_FRAME_WORK*>(obj);
}
GM_TP_TURN_CARD_WORK* cardOf(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_TP_TURN_CARD_WORK*>(obj);
}
GM_TP_TURN_MGR_WORK* mgrWork() {
    GS_TASK_HEADER* h = gmTpTurnState.mgr;
    return h != nullptr ? static_cast<GM_TP_TURN_MGR_WORK*>(gsTaskGetWork(h)) : nullptr;
}

// The game's shared generator, stepped inline.
uint32_t nextValue() {
    // Callers get the upper 16 bits, as the low bits of such a generator repeat after short
    // periods. The seed is shared, so each draw here also changes what its other users receive.
    gmRandSeed = gmRandSeed * 1663525u + 1013904223u;
    return gmRandSeed >> 16;
}

bool timeAttack() { return gsGameStatus.playMode == 1; }

// Rounds halves away from zero, so offsets to the left and right stay symmetrical.
FX32 pixels(float v) {
    const float f = v * 4096.0f;
    return static_cast<FX32>(f < 0.0f ? f - 0.5f : f + 0.5f);
}

// Zero would count as a running timer, so every entry gets the free mark -1 after the clear.
void clearMgr(GM_TP_TURN_MGR_WORK* w) {
    std::memset(w, 0, sizeof(*w));
    for (auto& face : w->pending)
        for (GM_TP_TURN_PENDING& p : face)
            p.remaining = -1;
}

// Leaves the manager's handle alone. The pattern counter goes back to 0, and as entries are handed
// out from 1 on, 0 in a record means that no entry has been taken.
void clearTables() {
    std::memset(gmTpTurnState.groupTimers, 0, sizeof(gmTpTurnState.groupTimers));
    std::memset(gmTpTurnState.pattern, 0, sizeof(gmTpTurnState.pattern));
    gmTpTurnState.groupCounter = GM_TP_TURN_FIRST_RUNNING_GROUP;
    gmTpTurnState.patternCounter = 0;
    gmTpTurnState.sparkles = 0;
}

// Only ring and life cards are collected, so other faces never reach the display calls.
void fixCard(void (*call)(int32_t), int32_t face) {
    if (face == GM_TP_TURN_RING || face == GM_TP_TURN_LIFE)
        call(face);
}

void mgrMain(GS_TASK_HEADER* header) {
    auto* w = static_cast<GM_TP_TURN_MGR_WORK*>(gsTaskGetWork(header));
    if (w == nullptr)
        return;
    for (int f = 0; f < 3; ++f)
        for (int i = 0; i < 2; ++i) {
            GM_TP_TURN_PENDING& p = w->pending[f][i];
            if (p.remaining == -1)
                continue;
            // When the wait runs out, the slot becomes free again and one card of that face leaves
            // the display. Each slot counts for itself, so the other waiting card stays.
            if (--p.remaining <= 0) {
                p.remaining = -1;
                w->occupied[f][i] = 0;
                fixCard(gmFixCardRemove, f);
            }
        }
}

void mgrRelease(GS_TASK_HEADER*) {}

// Time is added, not set: three cards of one group light it three times as long. The range test
// also drops the -1 of a card whose frame is gone.
void addGroupTime(int32_t group) {
    if (group >= 0 && group < GM_TP_TURN_GROUPS)
        gmTpTurnState.groupTimers[group] += GM_TP_TURN_LIT_FRAMES;
}

void setEffect(int32_t index, FX32 x, FX32 y, FX32 z) {
    if (GM_OBJ_WORK* e = gmEffCreateZoneEffect(index, nullptr, kEffectZone))
        e->pos = GM_OBJ_VEC{x, y, z};
}

// ---- sparkles ----

GS_TASK_PROC sparkleBaseRelease = nullptr;

// Both the early kill in sparkleMain and the later release come through here; the flag makes sure
// that one sparkle lowers the count once.
void sparkleCountOff(GM_OBJ_WORK* e) {
    if (!(e->userFlags & kSparkleCounted)) {
        e->userFlags |= kSparkleCounted;
        --gmTpTurnState.sparkles;
    }
}

void sparkleMain(GM_OBJ_WORK* e) {
    // The count drops at once, so the sparkles that run next see the new value. With 10 alive, two
    // end themselves and the remaining eight go on.
    if (gmTpTurnState.sparkles > kSparkleLimit) {
        e->objFlags |= GM_OBJ_KILL;
        sparkleCountOff(e);
        return;
    }
    if (e->dispFlags & GM_DISP_MOTION_END)
        e->objFlags |= GM_OBJ_DEAD;
}

void sparkleRelease(GS_TASK_HEADER* header) {
    if (auto* e = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header)))
        sparkleCountOff(e);
    if (sparkleBaseRelease != nullptr)
        sparkleBaseRelease(header);
}

void startSparkle(GM_OBJ_WORK* card) {
    const GM_TP_TURN_CARD_WORK* c = cardOf(card);
    const bool up = c->rate > 0.0f;
    int32_t index = 5;
    float zAngle = 0.0f;
    // Straight spins have an effect for each direction, while the two diagonals share effect 5 and
    // turn it by 25 or 205 degrees.
    switch (c->axis) {
        case 0: index = up ? 4 : 3; break;
        case 1: index = up ? 0 : 5; break;
        case 2: zAngle = up ? 205.0f : 25.0f; break;
        default: zAngle = up ? -205.0f : -25.0f; break;
    }
    GM_OBJ_WORK* e = gmEffCreateZoneEffect(index, nullptr, kEffectZone);
    if (e == nullptr)
        return;
    e->pos = card->pos;
    e->pos.z += 32 * GM_GMK_PIXEL;
    // The step through a signed integer is needed, because converting a negative float straight to
    // an unsigned type is undefined. An angle of -25 degrees becomes -4551 and wraps to 60985.
    e->angle.z = static_cast<uint16_t>(static_cast<int32_t>(zAngle * kAngleUnit));
    e->stateProc = sparkleMain;
    // Every effect object has the same release; the sparkle's runs first.
    if (e->taskHeader == nullptr)
        return;
    // Storing the sparkle's own routine as the base would make sparkleRelease call itself without
    // end.
    if (e->taskHeader->releaseProc != sparkleRelease)
        sparkleBaseRelease = e->taskHeader->releaseProc;
    gsTaskSetRelease(sparkleRelease, e->taskHeader);
    // Counted only once the release is in place, so every sparkle in the count has a way to leave
    // it.
    ++gmTpTurnState.sparkles;
}

// ---- cards ----

GM_OBJ_WORK* liveParent(GM_OBJ_WORK* obj) {
    // A parent marked dead is treated as none, so cards do not read a frame that is about to go.
    GM_OBJ_WORK* p = obj->parent;
    return p != nullptr && !(p->objFlags & GM_OBJ_DEAD) ? p : nullptr;
}

void cardIdle(GM_OBJ_WORK*) {}

// Turns the card a little each frame and ends face up. The rotation builds up in matB from frame
// to frame, starting from the unit matrix set at creation. Since a card can be touched only once,
// matB needs no reset before a spin.
void cardSpin(GM_OBJ_WORK* card) {
    GM_TP_TURN_CARD_WORK* c = cardOf(card);
    GM_GMK_WORK* g = &c->gmk;
    GM_OBJ_WORK* frame = liveParent(card);
    // Renewed on every frame of the spin, because frameMain clears the bit after reading it. The
    // frame therefore stays while any of its cards is turning.
    if (frame != nullptr)
        frame->work0 |= 1;
    float ax = 0.0f, ay = 1.0f, az = 0.0f;
    switch (c->axis) {
        case 0: break;
        // At 15 degrees a frame a full turn takes 24 frames, and the remainder tells which part of
        // it the card is in. While the back shows, the card gets a half turn in angle.y and the
        // axis is reversed to match. The count starts at 108, remainder 12, so the first frames
        // use the front setting.
        case 1: {
            const int32_t m = card->work1 % 24;
            const bool back = m < 7 || m > 18;
            ax = back ? -1.0f : 1.0f;
            ay = 0.0f;
            card->angle.y = back ? 0x8000 : 0;
            break;
        }
        case 2: ax = 2.0f, ay = -3.0f; break;
        default: ax = 2.0f, ay = 3.0f; break;
    }
    // The axis is normalised with the rotation, so the card is never scaled.
    ZUS_QUATERNION q;
    zuMakeAxisRotateQuaternion(&q, ax, ay, az, static_cast<ANGLE16>(c->rate * kAngleUnit));
    zuRotateMatrixQuaternion(&g->model.matB, &g->model.matB, &q);
    card->dispFlags |= GM_DISP_MATRIX_B;
    if (--card->work1 > 0)
        return;
    // The exact resting pose replaces the accumulated matrix, which removes any rounding left from
    // the many small turns.
    card->dispFlags &= ~GM_DISP_MATRIX_B;
    card->angle = GM_OBJ_ANGLE{0, 0, 0};
    card->stateProc = cardIdle;
    // The report waits until here, so a card joins the waiting ones only after its face is
    // visible.
    const int32_t group = frame != nullptr ? frameOf(frame)->group : -1;
    gmGmkTpTurnReportCard(c->face, group, &card->pos);
}

// The frame routine, range check: skipped while a card turns.
void frameMain(GM_OBJ_WORK* obj) {
    GM_TP_TURN_FRAME_WORK* f = frameOf(obj);
    if (obj->work0 & 1)
        obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    else
        obj->objFlags &= ~GM_OBJ_NO_RANGE_CHECK;
    obj->work0 &= ~1;
    int32_t& timer = gmTpTurnState.groupTimers[f->group];
    // Kinds 4 and 6 only read the timer, so one that shares a group with another frame does not
    // make the light run out faster.
    if (f->kind != 4 && f->kind != 6 && timer > 0)
        --timer;
    const GM_TP_TURN_KIND& k = gmTpTurnKinds[f->kind];
    for (int i = 0; i < GM_TP_TURN_PIECES; ++i) {
        const int32_t want = timer > 0 ? k.lit[i] : k.rest[i];
        // The material motion is set only when it changes. Entries below 0 mean that the kind has
        // no such piece or no motion for it in this state.
        if (k.model[i] < 0 || want < 0 || f->curMat[i] == want)
            continue;
        f->curMat[i] = want;
        objSetModelMatMotion(&f->pieces[i], want);
    }
}

void frameDraw(GM_OBJ_WORK* obj) {
    GM_TP_TURN_FRAME_WORK* f = frameOf(obj);
    const GM_TP_TURN_KIND& k = gmTpTurnKinds[f->kind];
    // The game's frame counter drives the materials, so all frames animate in step however late
    // they appeared. At length 30 a counter of 65 gives frame 5; a length of 0 is caught before
    // the division.
    const uint32_t counter = static_cast<uint32_t>(gmMainWork.frameCount);
    for (int i = 0; i < GM_TP_TURN_PIECES; ++i) {
        if (k.model[i] < 0)
            continue;
        GM_OBJ_MODEL& m = f->pieces[i];
        if (m.motion != nullptr) {
            float start = 0.0f;
            float end = 0.0f;
            kyMotionGetMaterialFrameRange(m.motion, &start, &end);
            const int32_t length = static_cast<int32_t>(end - start);
            m.matFrame =
                length > 0 ? static_cast<float>(counter % static_cast<uint32_t>(length)) : 0.0f;
        }
        const GM_OBJ_VEC at{obj->pos.x + pixels(k.offset[i][0]),
                            obj->pos.y + pixels(k.offset[i][1]),
                            obj->pos.z + pixels(k.offset[i][2])};
        // Odd pieces are the mirrored halves, made by a negative x scale.
        const GM_OBJ_VEC scale{(i & 1) ? -obj->scale.x : obj->scale.x, obj->scale.y, obj->scale.z};
        uint32_t flags = GM_DISP_HOLD | GM_DISP_LOOP | (obj->dispFlags & GM_DISP_HIDDEN);
        objDrawModel(&scale, &m, &at, &obj->angle, &flags);
    }
}

// The pieces hold motions of their own, which must be freed before gmEneRelease takes the object
// away. Only pieces that the kind uses were given any.
void frameRelease(GS_TASK_HEADER* header) {
    if (auto* obj = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header))) {
        GM_TP_TURN_FRAME_WORK* f = frameOf(obj);
        for (int i = 0; i < GM_TP_TURN_PIECES; ++i)
            if (gmTpTurnKinds[f->kind].model[i] >= 0)
                objModelFreeMotions(&f->pieces[i]);
    }
    gmEneRelease(header);
}

// Places four cards centred on the frame: at -54, -18, 18 and 54 px in a horizontal row, with
// steps of 49 px in a vertical one. Each card takes two bits of both row bytes, so a face byte of
// 0x24 gives faces 0, 1, 2 and 0. A card that cannot be made leaves a gap.
void spawnRow(GM_OBJ_WORK* frame, int32_t row, FX32 y, bool vertical) {
    const GM_TP_TURN_FRAME_WORK* f = frameOf(frame);
    for (int32_t i = 0; i < 4; ++i) {
        const float along = (static_cast<float>(i) - 1.5f) * (vertical ? 49.0f : 36.0f);
        const FX32 cx = frame->pos.x + (vertical ? 0 : pixels(along));
        const FX32 cy = y + (vertical ? pixels(along) : 0);
        const int32_t face = (f->rowBytes[0] >> (2 * i)) & 3;
        const int32_t turned = (f->rowBytes[1] >> (2 * i)) & 1;
        GM_OBJ_WORK* card = gmEvtSpawnByType(kCardType, cx, cy, 0, 0, 0, 0, 0,
                                             gmTpTurnCardCode(row, i, face, turned));
        if (card == nullptr)
            continue;
        card->pos.z = -6 * GM_GMK_PIXEL;
        // The parent is set after the spawn, as the card code carries only row, slot, face and
        // turned bit. The card needs it to find its pattern entry and group.
        card->parent = frame;
    }
}

// Entry 0 is not usable, and a block of four rows must end by 127, so it can start at 124 at the
// latest.
bool entryUsable(int32_t p, int32_t rows) { return p >= 1 && p + rows - 1 <= 127; }

// Overwrites the previous row's bytes, so each row must be spawned before the next is copied.
void copyEntry(GM_TP_TURN_FRAME_WORK* f, int32_t p) {
    f->rowBytes[0] = gmTpTurnState.pattern[p][0];
    f->rowBytes[1] = gmTpTurnState.pattern[p][1];
}

}  // namespace

// Hands out the next entry with four random faces, none of them turned. After the last entry it
// goes on from 1 and reuses old ones. Time attack draws faces 0 and 1 only, other modes 0 to 2.
// Draws of 2, 1, 0 and 2 pack into 2 + 4 + 0 + 128 = 134.
int32_t gmGmkTpTurnTakeEntry() {
    int32_t p = gmTpTurnState.patternCounter + 1;
    if (p >= GM_TP_TURN_PATTERNS)
        p = 1;
    gmTpTurnState.patternCounter = p;
    const uint32_t mod = timeAttack() ? 2 : 3;
    uint8_t faces = 0;
    for (int i = 0; i < 4; ++i)
        faces = static_cast<uint8_t>(faces | ((nextValue() % mod) << (2 * i)));
    gmTpTurnState.pattern[p][0] = faces;
    gmTpTurnState.pattern[p][1] = 0;
    return p;
}

int32_t gmGmkTpTurnTakeFourEntries() {
    int32_t start = gmTpTurnState.patternCounter + 1;
    // The frame reads four entries in a row from its start, so a block that would not fit before
    // the end of the table begins again at 1.
    if (gmTpTurnState.patternCounter + 5 >= GM_TP_TURN_PATTERNS)
        start = 1;
    // One draw picks a whole layout of four rows, unlike single rows, whose cards are drawn one by
    // one.
    const uint32_t pattern = nextValue() % 8;
    for (int r = 0; r < 4; ++r) {
        uint8_t faces = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t face = gmTpTurnFixedPatterns[pattern][r][i];
            if (timeAttack() && face == GM_TP_TURN_LIFE)
                face = GM_TP_TURN_RING;
            faces = static_cast<uint8_t>(faces | (face << (2 * i)));
        }
        gmTpTurnState.pattern[start + r][0] = faces;
        gmTpTurnState.pattern[start + r][1] = 0;
    }
    gmTpTurnState.patternCounter = start + 3;
    return start;
}

// Derives the spin from the player's movement in this frame. More than 2 px in both directions
// gives a diagonal: 3 px right and 3 px up is axis 2 at -15. Otherwise any sideways movement wins,
// so half a pixel right with 10 px down still gives axis 0. Without movement the rate is 0 and the
// card waits unturned before it shows its face.
void gmGmkTpTurnTouchSpin(FX32 dx, FX32 dy, int32_t* axis, float* rate) {
    const FX32 t = kMoveThreshold;
    if (dx > t && dy > t)
        *axis = 3, *rate = 15.0f;
    else if (dx > t && dy < -t)
        *axis = 2, *rate = -15.0f;
    else if (dx < -t && dy < -t)
        *axis = 3, *rate = -15.0f;
    else if (dx < -t && dy > t)
        *axis = 2, *rate = 15.0f;
    else if (dx > 0)
        *axis = 0, *rate = 15.0f;
    else if (dx < 0)
        *axis = 0, *rate = -15.0f;
    else if (dy > 0)
        *axis = 1, *rate = 15.0f;
    else if (dy < 0)
        *axis = 1, *rate = -15.0f;
    else
        *axis = 0, *rate = 0.0f;
}

GM_OBJ_WORK* gmGmkTpTurnCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr || record->type < kFrameType || record->type > kFrameType + 2) {
        std::fprintf(stderr, "gmGmkTpTurnCreate: not a card frame record\n");
        gmGmkDecline(record);
        return nullptr;
    }
    if (gmGmkTpTurnFamily.set.records == nullptr) {
        gmGmkFamilyModel(&gmGmkTpTurnFamily, 0);  // names the family once
        gmGmkDecline(record);
        return nullptr;
    }
    int32_t kind = record->type - kFrameType;
    // The record's flags pick a variant: type 303 gives kind 1, 3 or 4 and type 304 gives kind 2,
    // 5 or 6. If both bits are set, the first wins.
    if (kind > 0) {
        const int32_t base = kind == 1 ? 3 : 5;
        if (record->flags & 0x1)
            kind = base;
        else if (record->flags & 0x2)
            kind = base + 1;
    }
    GM_ENE_COM_WORK* com =
        gmEneCreate(GM_GMK_PRIORITY, record, x, y, sizeof(GM_TP_TURN_FRAME_WORK));
    if (com == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &com->obj;
    GM_TP_TURN_FRAME_WORK* f = frameOf(obj);
    const GM_TP_TURN_KIND& k = gmTpTurnKinds[kind];
    f->kind = kind;
    obj->moveFlags |= 0x2100;
    // Kinds from 3 up name their group in the record, so several frames can light together; a
    // value outside 0 to 7 becomes 0. The others take the next running number, which starts again
    // after the last group.
    if (kind >= 3) {
        const int32_t g = static_cast<int8_t>(record->param[0]);
        f->group = g >= 0 && g <= 7 ? g : 0;
    } else {
        f->group = gmTpTurnState.groupCounter;
        gmTpTurnState.groupCounter =
            f->group >= GM_TP_TURN_GROUPS - 1 ? GM_TP_TURN_FIRST_RUNNING_GROUP : f->group + 1;
    }
    // A group number can come round again, so light left from an earlier user is cleared.
    gmTpTurnState.groupTimers[f->group] = 0;
    obj->stateProc = frameMain;
    obj->postProc = nullptr;
    gsTaskSetRelease(frameRelease, obj->taskHeader);

    GM_RES_SLOT* matSlot = objResSlotAt(k.matSlot);
    for (int i = 0; i < GM_TP_TURN_PIECES; ++i) {
        // Pieces without a model keep -1, and every loop over the pieces skips them.
        f->curMat[i] = -1;
        if (k.model[i] < 0)
            continue;
        const GM_OBJ_MODEL* src = gmGmkFamilyModel(&gmGmkTpTurnFamily, k.model[i]);
        if (src == nullptr)
            continue;
        objCopyModelParams(src, &f->pieces[i]);
        f->pieces[i].flags |= kPieceMarked;
        if (matSlot != nullptr && matSlot->data != nullptr)
            objModelLoadMatMotion(nullptr, &f->pieces[i], 0, matSlot, nullptr, 0, kMotionTable,
                                  kMatMotionTable);
        f->curMat[i] = k.rest[i];
        objSetModelMatMotion(&f->pieces[i], k.rest[i]);
    }
    obj->drawProc = frameDraw;

    // The pattern entry kept in the record, when it can serve this frame.
    int32_t p = gmEvtRecLastByte(record);
    if (!entryUsable(p, k.rows)) {
        p = k.rows == 4 ? gmGmkTpTurnTakeFourEntries() : gmGmkTpTurnTakeEntry();
        // Kept in the record so that the frame, when created again from it, shows the same faces
        // with the touched cards still turned.
        gmEvtRecSetLastByte(record, static_cast<uint8_t>(p));
    }
    f->entry = p;
    if (k.rows == 4) {
        for (int32_t r = 0; r < 4; ++r) {
            copyEntry(f, p + r);
            // Rows lie 49 px apart around the frame's centre, at -73.5, -24.5, 24.5 and 73.5 px.
            const float dy = (static_cast<float>(r) - 1.5f) * 49.0f;
            spawnRow(obj, r, y + pixels(dy), false);
        }
    } else {
        copyEntry(f, p);
        spawnRow(obj, 0, y - (kind == 5 ? 4 * GM_GMK_PIXEL : 0), k.vertical);
    }
    return obj;
}

// Unpacks the card code: bit 0 is turned, bits 1 to 3 the face, 4 and 5 the slot, 6 and 7 the row.
// A code of 85 is a turned card with face 2 in slot 1 of row 1.
GM_OBJ_WORK* gmGmkTpTurnCardCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t cardCode) {
    const int32_t face = (cardCode >> 1) & 7;
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_TP_TURN_CARD_WORK), GM_GMK_PRIORITY,
                                 &gmGmkTpTurnFamily, face <= 2 ? face : 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_TP_TURN_CARD_WORK* c = cardOf(obj);
    c->face = face;
    c->slot = (cardCode >> 4) & 3;
    c->row = (cardCode >> 6) & 3;
    c->turned = cardCode & 1;
    // cardSpin multiplies its rotations into this matrix, so it must start as the unit matrix.
    zuMakeUnitMatrix(&g->model.matB);
    g->com.rectDef.flags &= ~GM_RECT_ACTIVE;
    g->com.rectAtk.flags &= ~GM_RECT_ACTIVE;
    obj->moveFlags |= 0x2100;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    GM_HIT_RECT& box = g->com.rectTouch;
    gmGmkSetContactBox(&box, -16, -16, 16, 16, gmGmkTpTurnCardOnTouch, true);
    box.z0 = -500;
    box.z1 = 500;
    box.flags &= ~0x10300u;
    box.flags |= 0x404u;
    obj->dispFlags |= GM_DISP_HALF_TURN_FACING;
    obj->postProc = nullptr;
    // A card turned before starts face up without hit boxes, so it cannot be collected twice.
    if (c->turned) {
        obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
        obj->dispFlags &= ~GM_DISP_MATRIX_B;
        obj->angle = GM_OBJ_ANGLE{0, 0, 0};
    } else {
        obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
        obj->angle = GM_OBJ_ANGLE{0, kBackAngle, 0};
    }
    obj->stateProc = cardIdle;
    return obj;
}

void gmGmkTpTurnCardOnTouch(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* player = gmGmkContactPlayer(self, other);
    if (player == nullptr || player->category != kPlayerClass)
        return;
    GM_OBJ_WORK* card = self->owner;
    GM_TP_TURN_CARD_WORK* c = cardOf(card);
    // Records the touch in the shared table, not only in the card, so that it survives the frame.
    // Slot 2 sets bit 4. Kind 0 has four entries, hence the row is added; the others use one.
    if (GM_OBJ_WORK* frame = liveParent(card)) {
        const GM_TP_TURN_FRAME_WORK* f = frameOf(frame);
        const int32_t p = f->entry + (f->kind == 0 ? c->row : 0);
        if (p >= 1 && p < GM_TP_TURN_PATTERNS)
            gmTpTurnState.pattern[p][1] =
                static_cast<uint8_t>(gmTpTurnState.pattern[p][1] | (1 << (2 * c->slot)));
    }
    c->turned = 1;
    gmGmkTpTurnTouchSpin(player->pos.x - player->prevPos.x, player->pos.y - player->prevPos.y,
                         &c->axis, &c->rate);
    card->stateProc = cardSpin;
    // At 15 degrees a frame 108 frames make four and a half turns, which bring a card from back to
    // front. The diagonals make four full turns in 96 frames and end as they began, so their angle
    // is set to face up beforehand.
    card->work1 = c->axis < 2 ? 108 : 96;
    if (c->axis >= 2)
        card->angle.y = 0;
    // Takes the card out of the hit tests at once, so the contact on the next frame does not
    // restart the spin.
    card->objFlags |= GM_OBJ_NO_HIT_RECTS;
    startSparkle(card);
    // The display gains its card at the touch, while the manager hears of it only when the spin is
    // over.
    fixCard(gmFixCardAdd, c->face);
    gsSoundPlaySe(nullptr, "Cards1");
}

// The first two cards of a face take a waiting slot and return. The third finds both taken, pays
// out and frees them. Without a manager, or for other faces, nothing happens.
void gmGmkTpTurnReportCard(int32_t face, int32_t group, const GM_OBJ_VEC* pos) {
    GM_TP_TURN_MGR_WORK* w = mgrWork();
    if (w == nullptr || (face != GM_TP_TURN_RING && face != GM_TP_TURN_LIFE))
        return;
    for (int i = 0; i < 2; ++i)
        if (!w->occupied[face][i]) {
            w->pending[face][i] =
                GM_TP_TURN_PENDING{face, pos->x, pos->y, pos->z, GM_TP_TURN_PENDING_FRAMES, group};
            w->occupied[face][i] = 1;
            return;
        }
    setEffect(0, pos->x, pos->y, pos->z - 4 * GM_GMK_PIXEL);
    addGroupTime(group);
    // Each waiting card gets its own effect and lights its own group, which may differ from the
    // third card's. The mark -1 keeps mgrMain from letting the slot expire and removing a display
    // card that has already been merged.
    for (int i = 0; i < 2; ++i) {
        GM_TP_TURN_PENDING& p = w->pending[face][i];
        setEffect(0, p.x, p.y, p.z);
        addGroupTime(p.group);
        w->occupied[face][i] = 0;
        p.remaining = -1;
    }
    gmFixCardMerge(face);
    GM_OBJ_WORK* player = gmMainWork.player;
    if (face == GM_TP_TURN_RING) {
        gmPlyAddRings(10, player);
    } else {
        gmPlyAddLife(player);
        gmSoundPlay1upJingle();
    }
    gsSoundPlaySe(nullptr, "Cards2");
}

void gmGmkTpTurnBuild() {
    gmGmkFamilyBuild(&gmGmkTpTurnFamily, kModelSlot, kTextureSlot);
    clearTables();
    // A manager that already exists is kept, so repeated calls do not start a second one counting
    // the same timers.
    if (gmTpTurnState.mgr != nullptr)
        return;
    GS_TASK_HEADER* h = gsTaskCreate("GM TRUMP TURN MGR", kMgrGroup, mgrMain, mgrRelease, 0, 0,
                                     kMgrPriority, sizeof(GM_TP_TURN_MGR_WORK));
    if (h == nullptr) {
        std::fprintf(stderr, "gmGmkTpTurnBuild: no task for the card manager\n");
        return;
    }
    // The entries are marked free before the handle is published, so no report can meet unprepared
    // slots.
    clearMgr(static_cast<GM_TP_TURN_MGR_WORK*>(gsTaskGetWork(h)));
    gmTpTurnState.mgr = h;
}

void gmGmkTpTurnReset() {
    // The free marks are written back after the clear, so that no pending
    // record reads as taken and expires once.
    if (GM_TP_TURN_MGR_WORK* w = mgrWork())
        clearMgr(w);
    clearTables();
}

void gmGmkTpTurnRelease() {
    gmGmkFamilyRelease(&gmGmkTpTurnFamily);
    if (gmTpTurnState.mgr != nullptr) {
        gsTaskKill(gmTpTurnState.mgr);
        // With the handle null, late card reports are ignored and the next build makes a new
        // manager.
        gmTpTurnState.mgr = nullptr;
    }
}
