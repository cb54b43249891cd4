// The fuse chains: the pieces and their table, the lighting handed from
// piece to piece with the "Fuse" cue and two sparks, the dynamite's glow and
// blast, and the rock wall that breaks for good when its dynamite explodes.
#include "game/gimmick/gm_gmk_dynamite.h"

#include <cstdio>
#include <cstring>

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_map_event_rec.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_deco.h"
#include "game/stage/gm_eff.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_motion.h"

// Links fuse pieces through a shared table of groups, where a piece finds its successor at its own
// number plus one. A touch lights piece 0; each piece plays its burning animation, hands the
// burning bit and the sound to the next and dies, while the sparks move along with the bit. When
// the bit reaches the dynamite, it counts down, blasts and writes its number into the group. The
// wall with that number waits for this, then turns to rubble and marks its record so that it stays
// broken. Creation must fill a slot before neighbours can find the piece.
GM_GMK_FAMILY gmGmkDynamiteFamily = {"gmGmkDynamite", {}, false};
GM_GMK_FUSE_TABLE gmGmkFuseTable;

// One row per four frames, eight rows to a blast. The wall reads rows 0 to 7, or 8 to 15 when its
// blast-up bit is set, and the box moves in y and widens as it goes.
const GM_GMK_FUSE_BLAST_ROW gmGmkDynamiteBlastRows[16] = {
    {-80, -128, 80, -64}, {-80, -112, 80, -56}, {-82, -96, 82, -32}, {-84, -56, 84, 8},
    {-86, 0, 86, 64},     {-88, 64, 88, 128},   {-90, 128, 90, 192}, {-92, 192, 92, 255},
    {-80, -32, 80, 32},   {-80, 0, 80, 56},     {-82, 32, 82, 96},   {-84, 72, 84, 136},
    {-86, 128, 86, 192},  {-88, 192, 88, 256},  {-90, 256, 90, 320}, {-92, 320, 92, 383},
};

namespace {

constexpr int32_t kModelSlot = 1062;
constexpr int32_t kTextureSlot = 1063;
constexpr int32_t kMatMotionSlot = 1064;
constexpr int32_t kEffectZone = 2;
constexpr FX32 kPx = GM_GMK_PIXEL;

constexpr int32_t kIgnitionModel[4] = {7, 13, 5, 15};
constexpr int32_t kIgnitionMat[4] = {7, 15, 6, 13};
constexpr int32_t kDynamiteModel[4] = {2, 0, 3, 1};
// Indexed by entry * 4 + exit. Entry 0 and exit 2 give index 2, which is model 4; kFuseMat is read
// at the same index.
constexpr int32_t kFuseModel[16] = {22, 9, 4, 16, 17, 20, 10, 14, 6, 18, 23, 11, 8, 12, 19, 21};
constexpr int32_t kFuseMat[16] = {1, 9, 4, 16, 17, 3, 10, 12, 5, 18, 0, 11, 8, 14, 19, 2};
constexpr int32_t kWallModel = 25;
constexpr int32_t kRubbleModel = 26;

// Edge points of the sides of a piece's 32-px cell (origin lower left).
constexpr float kEdge[4][2] = {{0, -16}, {16, -32}, {32, -16}, {16, 0}};
// The same-side piece's second leg ends by exit side.
constexpr float kLoopEnd[4][2] = {{40, -32}, {40, 0}, {-8, -32}, {-8, 0}};

GM_GMK_DYNAMITE_WORK* work(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_GMK_DYNAMITE_WORK*>(obj);
}

// Lowest set bit of a side nibble, 4 when none.
int16_t sideOf(uint32_t nibble) {
    // With more than one bit set the lowest wins, so 0x6 gives side 1. The result 4 lies outside
    // the side tables, and the creator refuses a piece that needs the side.
    for (int16_t i = 0; i < 4; ++i)
        if (nibble & (1u << i))
            return i;
    return 4;
}

// The byte is read as signed, so 200 becomes -56 and then 0, while 40 becomes 32. readIndices
// still has to compare the result with the table size.
int32_t clampIndex(uint8_t byte) {
    const int32_t v = static_cast<int8_t>(byte);
    return v < 0 ? 0 : (v > 32 ? 32 : v);
}

GM_GMK_FUSE_GROUP& groupOf(const GM_GMK_DYNAMITE_WORK* w) { return gmGmkFuseTable.group[w->group]; }

// Null stands for the end of the table as well as for a piece that is not alive now, since
// pieceRelease empties its slot. Callers treat both as the end of the chain.
GM_OBJ_WORK* nextPiece(const GM_GMK_DYNAMITE_WORK* w) {
    const int32_t n = w->number + 1;
    return n < GM_GMK_FUSE_PIECES ? groupOf(w).piece[n] : nullptr;
}

bool killed(const GM_OBJ_WORK* obj) { return (obj->objFlags & (GM_OBJ_DEAD | GM_OBJ_KILL)) != 0; }

void stopSound(GM_GMK_DYNAMITE_WORK* w) {
    if (w->se == nullptr)
        return;
    gsSoundStopSe(w->se, 0);
    gsSoundReleaseSe(w->se);
    w->se = nullptr;
}

// The outlive flag matters for the sparks, since the piece they were made on is killed when it has
// burnt and they go on to the next.
GM_OBJ_WORK* zoneEffect(int32_t index, GM_OBJ_WORK* on) {
    GM_OBJ_WORK* eff = gmEffCreateZoneEffect(index, on, kEffectZone);
    if (eff != nullptr)
        eff->objFlags |= GM_OBJ_OUTLIVE_PARENT;
    return eff;
}

void setBlastRect(GM_HIT_RECT* r, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    objHitRectSet3D(r, x0, y0, -500, x1, y1, 500);
    r->offset = GM_OBJ_VEC{};
    r->flags |= GM_RECT_ACTIVE | GM_RECT_CONTACT;
}

// Pieces of an active group stay alive off screen.
void groupActivity(GM_OBJ_WORK* obj) {
    // The group counts as active while its first piece exists or once it has been lit. The flag is
    // set again in each move, so the pieces follow the group's state without being told.
    const GM_GMK_FUSE_GROUP& g = groupOf(work(obj));
    if (g.piece[0] != nullptr || g.lit != 0)
        obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    else
        obj->objFlags &= ~GM_OBJ_NO_RANGE_CHECK;
}

// The ignition piece too: a lit one must finish its burn off screen.
void pieceMove(GM_OBJ_WORK* obj) {
    gmEneMoveDefault(obj);
    groupActivity(obj);
}

// ---- sparks ----

void sparkGlow(GM_OBJ_WORK* spark) {
    const GM_OBJ_WORK* parent = spark->parent;
    if (parent == nullptr || killed(parent))
        return;
    gmDecoDrawGlow(255, static_cast<float>(spark->pos.x / kPx),
                   -static_cast<float>(spark->pos.y / kPx - 12), -96.0f, 16, 0.3f, 0.3f, 0.0f, 255);
}

// Gives the burnt share of the piece, such as 15 of 30 frames as 0.5. No motion or an empty range
// gives 0 and avoids a division by zero.
float materialProgress(const GM_OBJ_WORK* piece) {
    const GM_OBJ_MODEL* m = piece->model;
    if (m == nullptr || m->motion == nullptr)
        return 0.0f;
    float start = 0.0f, end = 0.0f;
    kyMotionGetMaterialFrameRange(m->motion, &start, &end);
    return end - start > 0.0f ? m->matFrame / (end - start) : 0.0f;
}

void spark(GM_OBJ_WORK* eff) {
    GM_OBJ_WORK* parent = eff->parent;
    if (parent == nullptr) {
        gmEffMainDieAtEnd(eff);
        return;
    }
    GM_GMK_DYNAMITE_WORK* p = work(parent);
    // burn clears the bit on its piece and sets it on the next in one call, so a parent that no
    // longer burns means the fire has moved on. The spark changes parent and is placed on the new
    // piece in the same frame. At the dynamite, or with no burning successor, it lets go and plays
    // out.
    if (!(p->kind & GM_GMK_FUSE_BURNING)) {
        GM_OBJ_WORK* n = nextPiece(p);
        if (n != nullptr && (work(n)->kind & GM_GMK_FUSE_BURNING) &&
            !(work(n)->kind & GM_GMK_FUSE_DYNAMITE)) {
            eff->parent = n;
            parent = n;
            p = work(n);
        } else {
            objEffectStop(eff);
            eff->parent = nullptr;
            eff->drawProc2 = nullptr;
            gmEffMainDieAtEnd(eff);
            return;
        }
    }
    const GM_GMK_FUSE_POINT at =
        gmGmkDynamiteSparkOffset(p->kind, p->entry, p->exit, materialProgress(parent));
    eff->pos.x = parent->pos.x + at.x;
    eff->pos.y = parent->pos.y + at.y;
}

void lightSparks(GM_OBJ_WORK* obj) {
    if (GM_OBJ_WORK* eff = zoneEffect(18, obj)) {
        // Following is turned off because spark works out the position from the burn progress.
        // Only the first of the two effects draws the glow.
        eff->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
        eff->stateProc = spark;
        eff->drawProc2 = sparkGlow;
    }
    GM_GMK_DYNAMITE_WORK* w = work(obj);
    if (w->se == nullptr)
        w->se = gsSoundAllocSe();
    gsSoundPlaySe(w->se, "Fuse");
    if (GM_OBJ_WORK* eff = zoneEffect(19, obj)) {
        eff->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
        eff->stateProc = spark;
    }
}

// ---- pieces ----

void burn(GM_OBJ_WORK* obj);

// Releasing the hold lets the material animation run, and its end is what burn waits for.
void startBurning(GM_OBJ_WORK* obj) {
    obj->dispFlags &= ~GM_DISP_HOLD;
    work(obj)->gmk.com.eneFlag |= GM_ENE_DESTROYED;
    obj->stateProc = burn;
}

void startWait(GM_OBJ_WORK* obj) {
    // The touch callback only leaves a request bit, which is taken here in the piece's own state
    // routine and cleared so that it lights once.
    if (!(obj->userFlags & 0x1))
        return;
    GM_GMK_DYNAMITE_WORK* w = work(obj);
    w->kind |= GM_GMK_FUSE_BURNING;
    obj->userFlags &= ~0x1u;
    startBurning(obj);
    // From here the group stays active even after this first piece has burnt and emptied slot 0.
    groupOf(w).lit = 1;
    lightSparks(obj);
}

void fuseWait(GM_OBJ_WORK* obj) {
    if (work(obj)->kind & GM_GMK_FUSE_BURNING)
        startBurning(obj);
}

void burn(GM_OBJ_WORK* obj) {
    // The length of the animation is the burning time, so the material speed set at creation
    // decides how fast the fire passes.
    if (!(obj->dispFlags & GM_DISP_MAT_MOTION_END))
        return;
    GM_GMK_DYNAMITE_WORK* w = work(obj);
    GM_OBJ_WORK* n = nextPiece(w);
    if (n != nullptr) {
        w->kind &= ~GM_GMK_FUSE_BURNING;
        work(n)->kind |= GM_GMK_FUSE_BURNING;
    }
    if (n != nullptr && !(work(n)->kind & GM_GMK_FUSE_DYNAMITE) && w->se != nullptr) {
        // The sound handle changes owner without a break in the sound. A handle the next piece
        // already holds is released first, and the old owner's pointer is cleared so that its
        // release does not stop the sound. Before the dynamite, or at the chain's end, the sound
        // stops instead.
        GM_GMK_DYNAMITE_WORK* nw = work(n);
        if (nw->se != nullptr && nw->se != w->se) {
            gsSoundStopSe(nw->se, 0);
            gsSoundReleaseSe(nw->se);
        }
        nw->se = w->se;
        w->se = nullptr;
    } else {
        stopSound(w);
    }
    obj->stateProc = nullptr;
    obj->objFlags |= GM_OBJ_KILL;
}

// ---- the dynamite ----

void blast(GM_OBJ_WORK* obj);

// Counts down the record's third parameter through both the countdown and the blast, then keeps
// the following piece alive off screen. A start value of 0 does nothing.
void byteCounter(GM_OBJ_WORK* obj) {
    GM_GMK_DYNAMITE_WORK* w = work(obj);
    if (w->counter == 0)
        return;
    if (--w->counter == 0)
        if (GM_OBJ_WORK* n = nextPiece(w))
            n->objFlags |= GM_OBJ_NO_RANGE_CHECK;
}

void bombGlow(GM_OBJ_WORK* obj) {
    int32_t& g = obj->work1;
    // From the start value of 38 the size is 6 * 10/24 = 2.5; it peaks at 6 when g is 24 and
    // shrinks to 0.
    float c = g < 25 ? static_cast<float>(g) / 24.0f : static_cast<float>(48 - g) / 24.0f;
    if (g == 0)
        c = 0.0f;
    gmDecoDrawGlow(255, static_cast<float>(obj->pos.x / kPx),
                   -static_cast<float>(obj->pos.y / kPx - 12), -96.0f, 16, 6.0f * c, 6.0f * c, 0.0f,
                   255);
    // This is a draw routine, so it tests for the freeze itself and holds the glow's size
    // meanwhile.
    if (g > 0 && !(gmObjSys.flags & GM_SYS_FROZEN))
        --g;
}

void bombCount(GM_OBJ_WORK* obj) {
    byteCounter(obj);
    if (--obj->work0 > 0)
        return;
    GM_GMK_DYNAMITE_WORK* w = work(obj);
    obj->stateProc = blast;
    // Both counters start now but end apart: the number is published after 10 frames and the hit
    // box is shut after 30.
    w->blastEnd = 30;
    w->blastHide = 10;
    const bool odd = (w->exit & 1) != 0;
    if (odd)
        setBlastRect(&w->gmk.com.rectAtk, -32, -16, 32, 80);
    else
        setBlastRect(&w->gmk.com.rectAtk, -32, -80, 32, 16);
    gmCamSetQuake(16 * kPx, 16 * kPx, 0);
    if (GM_OBJ_WORK* eff = gmEffCreate(odd ? 12 : 13, obj)) {
        eff->objFlags |= GM_OBJ_OUTLIVE_PARENT;
        eff->pos.x += 24 * kPx;
    }
    gsSoundPlaySe(nullptr, "Dynamite");
}

void bombWait(GM_OBJ_WORK* obj) {
    GM_GMK_DYNAMITE_WORK* w = work(obj);
    if (!(w->kind & GM_GMK_FUSE_BURNING))
        return;
    w->gmk.com.eneFlag |= GM_ENE_DESTROYED;
    obj->stateProc = bombCount;
    obj->drawProc2 = bombGlow;
    obj->work1 = 38;
    // bombCount tests after the decrement, so the blast starts on its fourth call. The glow's 38
    // steps go on well into the blast.
    obj->work0 = 4;
    if (GM_OBJ_WORK* eff = zoneEffect(0, obj)) {
        eff->pos.x += 24 * kPx;
        eff->pos.z += 64 * kPx;
    }
}

void blast(GM_OBJ_WORK* obj) {
    byteCounter(obj);
    GM_GMK_DYNAMITE_WORK* w = work(obj);
    if (w->blastHide > 0 && --w->blastHide == 0) {
        // This is the wall's signal. The dynamite has to stay in its slot for some frames more,
        // since the wall reads its exit side from there.
        groupOf(w).exploded = w->number;
        obj->dispFlags |= GM_DISP_HIDDEN;
    }
    if (w->blastEnd > 0 && --w->blastEnd == 0)
        w->gmk.com.rectAtk.flags &= ~GM_RECT_ACTIVE;
    // All three counters must be at zero before the kill, so a long record counter keeps the
    // hidden dynamite alive until it has reached the next piece.
    if (w->counter == 0 && w->blastHide == 0 && w->blastEnd == 0) {
        obj->stateProc = nullptr;
        obj->objFlags |= GM_OBJ_KILL;
    }
}

// ---- the rock wall ----

void wallBlast(GM_OBJ_WORK* obj) {
    GM_GMK_DYNAMITE_WORK* w = work(obj);
    GM_HIT_RECT* r = &w->gmk.com.rectAtk;
    const int32_t frame = w->blastEnd++;
    if (frame >= 32) {
        r->flags &= ~GM_RECT_ACTIVE;
        obj->stateProc = nullptr;
        return;
    }
    // A new box is set on frames 0, 4, up to 28. Frame 12 takes row 3, or row 11 with the blast-up
    // bit.
    if (frame % 4 == 0) {
        const GM_GMK_FUSE_BLAST_ROW& row =
            gmGmkDynamiteBlastRows[frame / 4 + ((w->kind & GM_GMK_FUSE_BLAST_UP) ? 8 : 0)];
        setBlastRect(r, row.x0, row.y0, row.x1, row.y1);
    }
}

void wallDelay(GM_OBJ_WORK* obj) {
    GM_GMK_DYNAMITE_WORK* w = work(obj);
    if (--w->blastHide > 0)
        return;
    w->blastEnd = 0;
    obj->stateProc = wallBlast;
    // Called at once so that the first row replaces the large box set by wallMain in this same
    // frame.
    wallBlast(obj);
}

void showBroken(GM_OBJ_WORK* obj) {
    GM_GMK_DYNAMITE_WORK* w = work(obj);
    const GM_MAP_EVENT_REC* r = w->gmk.com.mapRec;
    if (r != nullptr && (r->flags & 0x1)) {
        obj->dispFlags |= GM_DISP_HIDDEN;
    } else if (const GM_OBJ_MODEL* m = gmGmkFamilyModel(&gmGmkDynamiteFamily, kRubbleModel)) {
        objAttachModel(obj, &w->gmk.model, m);
    }
}

void wallMain(GM_OBJ_WORK* obj) {
    GM_GMK_DYNAMITE_WORK* w = work(obj);
    const GM_GMK_FUSE_GROUP& g = groupOf(w);
    if (g.exploded != w->number)
        return;
    if (w->gmk.com.mapRec != nullptr)
        gmEvtRecSetLastByte(w->gmk.com.mapRec, 1);
    // The block has an owner only while the wall stands; a wall created broken never gets one.
    w->gmk.com.collBlock.owner = nullptr;
    showBroken(obj);
    obj->stateProc = wallDelay;
    setBlastRect(&w->gmk.com.rectAtk, -80, -144, 80, 16);
    w->blastHide = 10;
    if (const GM_OBJ_WORK* d = g.piece[w->number]) {
        // The dynamite's exit side picks both the rows of the blast and the effects, 44 to 46 for
        // an odd side and 48 to 50 for an even one. If it is already gone, the wall breaks without
        // effects.
        const bool odd = (work(const_cast<GM_OBJ_WORK*>(d))->exit & 1) != 0;
        if (odd)
            w->kind |= GM_GMK_FUSE_BLAST_UP;
        for (int32_t i = 0; i < 3; ++i)
            if (GM_OBJ_WORK* eff = zoneEffect((odd ? 44 : 48) + i, obj))
                eff->pos.z += 160 * kPx;
    }
}

void pieceRelease(GS_TASK_HEADER* header) {
    if (auto* obj = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header))) {
        GM_GMK_DYNAMITE_WORK* w = work(obj);
        // A wall shares the number of its dynamite and must not empty that slot. The comparison
        // with obj also protects a newer piece that has taken the same number.
        if (!(w->kind & GM_GMK_FUSE_WALL)) {
            GM_OBJ_WORK*& slot = groupOf(w).piece[w->number];
            if (slot == obj)
                slot = nullptr;
        }
        stopSound(w);
    }
    gmEneRelease(header);
}

bool readIndices(GM_MAP_EVENT_REC* record, int32_t* group, int32_t* number) {
    *group = clampIndex(record->param[0]);
    *number = clampIndex(record->param[1]);
    if (*group < GM_GMK_FUSE_GROUPS && *number < GM_GMK_FUSE_PIECES)
        return true;
    std::fprintf(stderr, "gmGmkDynamite: group %d, number %d beyond the fuse table; no piece\n",
                 *group, *number);
    return false;
}

GM_GMK_DYNAMITE_WORK* createWork(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t model) {
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_DYNAMITE_WORK), GM_GMK_PRIORITY,
                                 &gmGmkDynamiteFamily, model);
    if (g == nullptr)
        return nullptr;
    // All three hit boxes start shut. The ignition piece opens its contact box and the dynamite
    // and wall their attack box when they need it.
    g->com.rectDef.flags &= ~GM_RECT_ACTIVE;
    g->com.rectAtk.flags &= ~GM_RECT_ACTIVE;
    g->com.rectTouch.flags &= ~GM_RECT_ACTIVE;
    gsTaskSetRelease(pieceRelease, g->com.obj.taskHeader);
    return reinterpret_cast<GM_GMK_DYNAMITE_WORK*>(g);
}

}  // namespace

GM_GMK_FUSE_POINT gmGmkDynamiteSparkOffset(uint32_t kind, int32_t entry, int32_t exit, float t) {
    // The mask keeps the index within four sides, as ignition and dynamite pieces store the raw
    // entry nibble, which can be up to 15.
    const int32_t x = exit & 3;
    float p0x, p0y, p1x, p1y, u = t;
    if (kind & GM_GMK_FUSE_IGNITION) {
        p0x = 16, p0y = -16, p1x = kEdge[x][0], p1y = kEdge[x][1];
    } else if (kind & GM_GMK_FUSE_SAME_SIDE) {
        // The path has two legs of equal time that meet at (20, -16), with u running from 0 to 1
        // on each. For exit 0 and t 0.75, u is 0.5 and the point is (30, -24).
        if (t < 0.5f) {
            p0x = (entry & 3) < 2 ? 0.0f : 32.0f, p0y = -16, p1x = 20, p1y = -16;
            u = 2.0f * t;
        } else {
            p0x = 20, p0y = -16, p1x = kLoopEnd[x][0], p1y = kLoopEnd[x][1];
            u = 2.0f * t - 1.0f;
        }
    } else {
        p0x = kEdge[entry & 3][0], p0y = kEdge[entry & 3][1], p1x = kEdge[x][0], p1y = kEdge[x][1];
    }
    const auto axis = [u](float a, float b) {
        // Pixels become fixed point at 4096 each, and both terms are truncated on their own. From
        // 16 to 32 at u 0.5 the sum is 65536 + 32768, or 24 px.
        return static_cast<FX32>(4096.0f * a) - static_cast<FX32>(-4096.0f * (b - a) * u);
    };
    return GM_GMK_FUSE_POINT{axis(p0x, p1x), axis(p0y, p1y)};
}

void gmGmkDynamiteTouch(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    if (gmGmkContactPlayer(self, other) != nullptr)
        self->owner->userFlags |= 0x1;
}

GM_OBJ_WORK* gmGmkDynamiteCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    int32_t group = 0, number = 0;
    if (record == nullptr || !readIndices(record, &group, &number)) {
        gmGmkDecline(record);
        return nullptr;
    }
    const bool dynamite = record->type == 306 || record->type == 319;
    const bool ignition = number == 0;
    const uint32_t entryNibble = record->flags & 0xF;
    // The low nibble holds the entry side and the next one the exit: flags 0x41 mean entry 0 and
    // exit 2. Only a plain fuse needs an entry; the others need just the exit.
    const int16_t entry = sideOf(entryNibble);
    const int16_t exit = sideOf((record->flags >> 4) & 0xF);
    if (exit > 3 || (!ignition && !dynamite && entry > 3)) {
        std::fprintf(stderr,
                     "gmGmkDynamite: a piece without its side bits (flags 0x%x); no piece\n",
                     record->flags);
        gmGmkDecline(record);
        return nullptr;
    }
    int32_t model = 0, mat = -1;
    uint32_t kind = 0;
    if (ignition) {
        kind = GM_GMK_FUSE_IGNITION;
        model = kIgnitionModel[exit];
        mat = kIgnitionMat[exit];
    } else if (dynamite) {
        kind = GM_GMK_FUSE_DYNAMITE;
        model = kDynamiteModel[exit];
    } else {
        model = kFuseModel[entry * 4 + exit];
        mat = kFuseMat[entry * 4 + exit];
        if (entry == exit)
            kind = GM_GMK_FUSE_SAME_SIDE;
    }
    GM_GMK_DYNAMITE_WORK* w = createWork(record, x, y, model);
    if (w == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &w->gmk.com.obj;
    w->group = group;
    w->number = number;
    w->kind = kind;
    w->entry = (ignition || dynamite) ? static_cast<int16_t>(entryNibble) : entry;
    w->exit = exit;
    w->counter = record->param[2];
    gmGmkSetUsualFlags(obj, ((ignition || dynamite) ? 160 : 176) * kPx);
    obj->dispFlags |= GM_DISP_HOLD;
    if (!dynamite) {
        // Each piece kind has its burning animation in a member of its own.
        gmGmkLoadMatMember(obj, kMatMotionSlot, mat);
        if (obj->model != nullptr && obj->model->motion != nullptr) {
            objSetMatMotion(obj, 0);
            obj->model->matFrame = 0.0f;
            // The parameter is in tenths, so 15 gives a speed of 1.5, and 0 leaves the speed as it
            // was. For a dynamite the same byte is the frame counter.
            if (record->param[2] != 0)
                obj->model->matSpeed = static_cast<float>(record->param[2]) / 10.0f;
        }
    }
    GM_OBJ_WORK*& slot = gmGmkFuseTable.group[group].piece[number];
    // A second piece with the same number is reported, then takes the slot, and the chain
    // continues through it.
    if (slot != nullptr && slot != obj)
        std::fprintf(stderr, "gmGmkDynamite: piece %d of group %d made twice\n", number, group);
    slot = obj;
    obj->moveProc = pieceMove;
    if (ignition) {
        gmGmkSetContactBox(&w->gmk.com.rectTouch, 8, -24, 24, -8, gmGmkDynamiteTouch, true);
        obj->stateProc = startWait;
    } else if (dynamite) {
        obj->stateProc = bombWait;
    } else {
        obj->stateProc = fuseWait;
    }
    return obj;
}

GM_OBJ_WORK* gmGmkDynamiteWallCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    int32_t group = 0, number = 0;
    if (record == nullptr || !readIndices(record, &group, &number)) {
        gmGmkDecline(record);
        return nullptr;
    }
    const bool broken = gmEvtRecLastByte(record) != 0;
    GM_GMK_DYNAMITE_WORK* w = createWork(record, x, y, broken ? kRubbleModel : kWallModel);
    if (w == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &w->gmk.com.obj;
    // Here the number names the dynamite to wait for. The wall is not entered in the table, where
    // it would displace that piece.
    w->group = group;
    w->number = number;
    w->kind = GM_GMK_FUSE_WALL;
    gmGmkSetUsualFlags(obj, -16 * kPx);
    obj->moveProc = pieceMove;
    // A wall broken earlier gets no state routine and no collision block; it is only scenery, or
    // hidden when the record asks for it.
    if (broken) {
        if (record->flags & 0x1)
            obj->dispFlags |= GM_DISP_HIDDEN;
        return obj;
    }
    GM_OBJ_COLL_BLOCK& b = w->gmk.com.collBlock;
    b.owner = obj;
    b.left = -64;
    b.top = -128;
    b.width = 128;
    b.height = 128;
    obj->stateProc = wallMain;
    return obj;
}

// Clears the lit and exploded marks along with the piece pointers; pieceRelease empties only the
// slots.
void gmGmkDynamiteClearTable() { std::memset(&gmGmkFuseTable, 0, sizeof(gmGmkFuseTable)); }

void gmGmkDynamiteBuild() {
    gmGmkFamilyBuild(&gmGmkDynamiteFamily, kModelSlot, kTextureSlot);
    if (gsGameStatus.stageId == 9)
        gmGmkDynamiteClearTable();
}

void gmGmkDynamiteRelease() { gmGmkFamilyRelease(&gmGmkDynamiteFamily); }
