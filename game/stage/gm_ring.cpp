// The ring manager: the pool of ring slots with its free stack and three
// lists (placed, scattered, emitted), the scatter fan, the emitter, the
// per-frame move, pickup and draw of every ring, the terrain bounce, the
// pickup sound and the ring model.
#include "game/stage/gm_ring.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "game/gimmick/gm_gmk_slot.h"
#include "game/include/gm_hit_rect.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gm_obj_model.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gm_res_slot.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_map_coll.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "game/system/object/gs_fx.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_heap.h"

// One task owns all ring state: gmRingManagerCreate fills its work block and publishes it here,
// and gmRingManagerRelease clears the pointer again. The spawn functions take a slot from the pool
// and append it to one of three lists; they return null without a manager or a free slot. Each
// frame gmRingManagerMain builds the players' boxes, runs the emitter and walks the lists, which
// move, draw, collect and free the rings. The model has a life of its own: it is built once,
// polled until ready, and released in steps, independent of the task.
GM_RING_MGR_WORK* gmRingManager = nullptr;
// Fixed point with 4096 as 1. Only placed rings take this scale, at the moment they are spawned;
// scattered and emitted rings use 4096.
FX32 gmRingScale = 4096;
// This pair is added to the speed of each scattered ring per frame, in 1/4096 pixel, whether or
// not a cart is involved. The resting value 288 is about 0.07 pixel per frame, downwards.
int16_t gmRingCartGravityX = 0;
int16_t gmRingCartGravityY = 288;
int16_t gmRingSpawnMargin = 20;
// Placed rings further outside the view than this are given back by runList. It stays 52 above the
// spawn margin, since the special stages add the same widening to both.
int16_t gmRingKeepMargin = 72;
GM_OBJ_MODEL* gmRingModel = nullptr;
void (*gmRingPlayCue)(GS_SE_PLAYER* player, const char* cue) = gsSoundPlaySe;

namespace {

constexpr uint16_t kPriority = 0x1E00;
constexpr int kGroupIndex = 5;  // group mask 32
constexpr int kPixel = 4096;
constexpr uint32_t kSoundMark = 0x80000000u;
constexpr int16_t kBaseSpawnMargin = 20;
constexpr int16_t kBaseKeepMargin = 72;
constexpr float kSpecialWidening = 1.4f;
constexpr int16_t kBaseCartGravityY = 288;

constexpr int32_t kMaxScatter = 32;
constexpr int32_t kFanStart = 0x488;
// The cap of the scatter count, by a game-status value that is 1 in this game.
constexpr uint8_t kScatterCountCaps[4] = {3, 4, 5, 0};
// Index 1 selects 4, so scatterCount runs from 0 to 4. gmRingScatter depends on that limit for its
// speed shift.
constexpr int kScatterCapIndex = 1;
// How the ground angle (65536 a turn) turns the fan: the sum's low eight bits
// are taken as the fan angle in 1/256 turns, so on slopes only the angle's
// low bits shift it. Kept as the game has it.
constexpr bool kFanAddsRawGroundAngle = true;
constexpr uint32_t kLifeSeedStep = 1663525u;
constexpr uint16_t kScatterLife = 256;
// A scattered ring starts with a life of 256 to 287 and can be caught once the life has fallen to
// 216, which is on its 40th to 71st update. This keeps the player from taking the rings back at
// once.
constexpr uint16_t kCollectableLife = 216;
constexpr uint16_t kBlinkLife = 32;
constexpr int16_t kScatterViewMargin = 196;
constexpr int16_t kEmitViewMargin = 512;
// 0x2D8 is 728 of 65536 units, so a ring turns once in about 90 frames.
constexpr int16_t kSpinStep = 0x2D8;

constexpr int32_t kEmitRadius = 256;
constexpr float kEmitSpeed = 6.0f;
constexpr int32_t kEmitPairTurn = 0x7800;
constexpr int32_t kEmitStepTurn = -0x800;
constexpr int32_t kEmitInterval = 4;

constexpr int16_t kRingHalf = 9;
constexpr int16_t kRingDepth = 8;
constexpr int32_t kBounceReach = 9;
constexpr int32_t kPickupSoundsPerFrame = 2;
constexpr int32_t kPlayerContactRect = 2;

// The cast needs the object work to lie at the very start of the player work.
GM_PLY_WORK* plyWork(GM_OBJ_WORK* player) { return reinterpret_cast<GM_PLY_WORK*>(player); }
const GM_PLY_WORK* plyWork(const GM_OBJ_WORK* player) {
    return reinterpret_cast<const GM_PLY_WORK*>(player);
}

bool isSpecialStage() { return gsGameStatus.stageId >= 21 && gsGameStatus.stageId <= 27; }

// ---- slots and lists ----

GM_RING_WORK* takeSlot(GM_RING_MGR_WORK* m) {
    // freeDepth counts the slots in use, not the free ones: entries below it are null and entries
    // from it upwards are free. At GM_RING_SLOTS the pool is used up.
    if (m->freeDepth >= GM_RING_SLOTS)
        return nullptr;
    GM_RING_WORK* ring = m->freeSlots[m->freeDepth];
    m->freeSlots[m->freeDepth++] = nullptr;
    // The spawners set only the fields they need and count on zero for the rest: no speed for
    // placed rings, and a null recordX for emitted ones.
    std::memset(static_cast<void*>(ring), 0, sizeof(GM_RING_WORK));
    return ring;
}

// New rings go to the end, so a walk from first along newer meets the oldest ring first.
void append(GM_RING_LIST& list, GM_RING_WORK* ring) {
    ring->older = list.last;
    ring->newer = nullptr;
    if (list.last != nullptr)
        list.last->newer = ring;
    else
        list.first = ring;
    list.last = ring;
}

// Unlinks the ring and gives its slot back.
void freeRing(GM_RING_MGR_WORK* m, GM_RING_LIST& list, GM_RING_WORK* ring) {
    // The list passed in must be the one that holds the ring, because its first or last pointer is
    // moved when the ring sits at an end.
    if (ring->older != nullptr)
        ring->older->newer = ring->newer;
    else
        list.first = ring->newer;
    if (ring->newer != nullptr)
        ring->newer->older = ring->older;
    else
        list.last = ring->older;
    ring->older = nullptr;
    ring->newer = nullptr;
    if (m->freeDepth > 0)
        m->freeSlots[--m->freeDepth] = ring;
}

// The map record holds one byte of x, the pixel within a 256-pixel block: a ring at pixel 600
// gives 600 - 512 = 88.
uint8_t pixelXInBlock(const GM_RING_WORK* ring) {
    return static_cast<uint8_t>((ring->x >> 12) & 0xFF);
}

// ---- pickups ----

struct PlayerBox {
    GM_OBJ_WORK* player;
    GM_HIT_RECT rect;
};

// Rounds halves away from zero so that both edges grow alike: at scale 6144 (1.5) an edge of 9
// becomes 13.5 and then 14, and -9 becomes -14.
int16_t scaleEdge(int16_t v, FX32 scale) {
    const float s = static_cast<float>(v) * static_cast<float>(scale) / 4096.0f;
    return static_cast<int16_t>(s < 0 ? s - 0.5f : s + 0.5f);
}

// The player's contact rectangle, mirrored by its display flags and scaled,
// with no depth.
void buildPlayerBox(GM_OBJ_WORK* player, PlayerBox* box) {
    box->player = player;
    GM_HIT_RECT& r = box->rect;
    std::memset(static_cast<void*>(&r), 0, sizeof(r));
    const GM_HIT_RECT& src = plyWork(player)->rects[kPlayerContactRect];
    int16_t x0 = src.x0, x1 = src.x1, y0 = src.y0, y1 = src.y1;
    // Only a difference between the rectangle's own mirror flags and the player's calls for a
    // flip; when both are set, the edges already fit.
    const uint32_t differ = src.flags ^ player->dispFlags;
    if (differ & GM_RECT_MIRROR_X) {
        const int16_t t = x0;
        // Negating alone would put the edges in the wrong order, so they also change places: -6
        // and 10 become -10 and 6, and x0 stays the smaller one.
        x0 = static_cast<int16_t>(-x1);
        x1 = static_cast<int16_t>(-t);
    }
    if (differ & GM_RECT_MIRROR_Y) {
        const int16_t t = y0;
        y0 = static_cast<int16_t>(-y1);
        y1 = static_cast<int16_t>(-t);
    }
    if (player->scale.x != 4096) {
        x0 = scaleEdge(x0, player->scale.x);
        x1 = scaleEdge(x1, player->scale.x);
    }
    if (player->scale.y != 4096) {
        y0 = scaleEdge(y0, player->scale.y);
        y1 = scaleEdge(y1, player->scale.y);
    }
    r.x0 = x0;
    r.x1 = x1;
    r.y0 = y0;
    r.y1 = y1;
    r.offset = player->pos;
}

bool touches(GM_RING_MGR_WORK* m, const GM_RING_WORK* ring, const PlayerBox& box) {
    GM_HIT_RECT rect;
    std::memset(static_cast<void*>(&rect), 0, sizeof(rect));
    rect.x0 = -kRingHalf;
    rect.x1 = kRingHalf;
    rect.y0 = -kRingHalf;
    rect.y1 = kRingHalf;
    rect.z0 = -kRingDepth;
    rect.z1 = kRingDepth;
    rect.offset = GM_OBJ_VEC{ring->x, ring->y, ring->z};
    return m->boxTest(&rect, &box.rect) != 0;
}

// The player that takes the ring, or null. The ring is given and sparkles.
GM_OBJ_WORK* collect(GM_RING_MGR_WORK* m, const GM_RING_WORK* ring, const PlayerBox* boxes,
                     int count) {
    // The boxes are tried in order and the first match wins, so of two players touching the same
    // ring the one with the lower index gets it. The ring is only read here; the caller must free
    // it when a player comes back.
    for (int i = 0; i < count; ++i) {
        GM_OBJ_WORK* player = boxes[i].player;
        if (player == nullptr || (plyWork(player)->plyFlags & GM_PLY_FLAG_DEAD))
            continue;
        if (!touches(m, ring, boxes[i]))
            continue;
        gmPlyAddRings(1, player);
        gmEffCreateAt(ring->x, ring->y);
        return player;
    }
    return nullptr;
}

// ---- per frame ----

void drawScatteredBlinking(GM_RING_MGR_WORK* m, GM_RING_WORK* ring) {
    // In the last 32 frames bit 1 of the life decides, which shows the ring for two frames and
    // hides it for two: lives 31 and 30 are drawn, 29 and 28 are not.
    if (ring->life > kBlinkLife || (ring->life & 0x2))
        m->drawRing(ring);
}

// Nothing is moved, aged or collected on this path, so the rings stand still with their last spin
// angle.
void drawOnly(GM_RING_MGR_WORK* m) {
    for (GM_RING_WORK* r = m->placed.first; r != nullptr; r = r->newer)
        m->drawRing(r);
    for (GM_RING_WORK* r = m->scattered.first; r != nullptr; r = r->newer)
        drawScatteredBlinking(m, r);
    for (GM_RING_WORK* r = m->emitted.first; r != nullptr; r = r->newer)
        m->drawRing(r);
}

void updateCartGravity(const GM_OBJ_WORK* player) {
    if (player == nullptr || !(plyWork(player)->plyFlags & GM_PLY_FLAG_IN_CART))
        return;
    const ANGLE16 g = player->angle.z;
    // Turns the resting gravity by the cart's angle. At angle 0 this gives (0, 288), at a quarter
    // turn (-288, 0). Adding 0x800 before the shift by 12 rounds to the nearest unit.
    gmRingCartGravityX = static_cast<int16_t>((-gsFxSin(g) * kBaseCartGravityY + 0x800) >> 12);
    gmRingCartGravityY = static_cast<int16_t>((gsFxCos(g) * kBaseCartGravityY + 0x800) >> 12);
}

void runEmitter(GM_RING_MGR_WORK* m) {
    if (m->emitLeft <= 0)
        return;
    // With the interval of 4 the timer passes 3, 2 and 1 without effect and fires on the fourth
    // frame.
    if (--m->emitTimer >= 1)
        return;
    // Rings leave in pairs and an odd one goes last: a payout of 5 is made as 2, 2 and 1. The
    // count falls even when no slot was free for a ring, so the emitter also comes to an end with
    // a full pool.
    if (m->emitLeft == 1) {
        gmRingSpawnEmitted(m->emitCentre, m->emitAngle);
        m->emitLeft -= 1;
    } else {
        gmRingSpawnEmitted(m->emitCentre, m->emitAngle);
        gmRingSpawnEmitted(m->emitCentre, m->emitAngle + kEmitPairTurn);
        m->emitLeft -= 2;
    }
    m->emitAngle = static_cast<int16_t>(m->emitAngle + kEmitStepTurn);
    m->emitTimer = kEmitInterval;
}

// Placed and emitted rings: out of the widened view a ring goes (a placed
// one back to its map record); otherwise it moves by its velocity (placed
// rings have none), is drawn and may be collected.
void runList(GM_RING_MGR_WORK* m, GM_RING_LIST& list, int16_t margin, const PlayerBox* boxes,
             int count) {
    for (GM_RING_WORK* r = list.first; r != nullptr;) {
        // freeRing clears the ring's links, so the next ring has to be read before anything can
        // free this one.
        GM_RING_WORK* next = r->newer;
        if (objIsOutOfView(r->x, r->y, margin, 0, 0, 0, 0)) {
            // Only a ring that leaves the view gets its x written back. A collected ring is freed
            // below without this, so its record keeps the 0xFF that marked it as taken.
            if (r->recordX != nullptr)
                *r->recordX = pixelXInBlock(r);
            freeRing(m, list, r);
        } else {
            r->x += r->vx;
            r->y += r->vy;
            m->drawRing(r);
            if (collect(m, r, boxes, count) != nullptr)
                freeRing(m, list, r);
        }
        r = next;
    }
}

void runScattered(GM_RING_MGR_WORK* m, const PlayerBox* boxes, int count) {
    for (GM_RING_WORK* r = m->scattered.first; r != nullptr;) {
        GM_RING_WORK* next = r->newer;
        if (objIsOutOfView(r->x, r->y, kScatterViewMargin, 0, 0, 0, 0)) {
            freeRing(m, m->scattered, r);
            r = next;
            continue;
        }
        r->x += r->vx;
        r->y += r->vy;
        // Gravity goes in after the move and before the bounce, so the bounce judges the direction
        // by the new speed.
        r->vx += gmRingCartGravityX;
        r->vy += gmRingCartGravityY;
        m->bounce(r);
        r->life = static_cast<uint16_t>(r->life - 1);
        if (r->life == 0) {
            freeRing(m, m->scattered, r);
            r = next;
            continue;
        }
        if (r->life <= kCollectableLife) {
            GM_OBJ_WORK* taker = nullptr;
            // The boxes are passed one at a time so that the loop knows which player caught the
            // ring and can correct that player's total.
            for (int i = 0; i < count && taker == nullptr; ++i) {
                GM_OBJ_WORK* player = boxes[i].player;
                if (player == nullptr)
                    continue;
                GM_PLY_WORK* p = plyWork(player);
                // Has to be read before collect, which already credits the ring through
                // gmPlyAddRings.
                const int16_t totalBefore = p->totalRings;
                taker = collect(m, r, &boxes[i], 1);
                if (taker == nullptr)
                    continue;
                // A ring caught again does not count twice in the act's total.
                if (totalBefore < 999)
                    p->totalRings = static_cast<int16_t>(p->totalRings - 1);
                // One caught ring is enough to clear the player's mark; endUncaughtScatters then
                // leaves scatterCount as it is, and the next scatter starts from the higher count.
                m->flags &= ~(1u << (GM_RING_MGR_SCATTER_BIT + p->playerNo));
            }
            if (taker != nullptr) {
                freeRing(m, m->scattered, r);
                r = next;
                continue;
            }
        }
        drawScatteredBlinking(m, r);
        r = next;
    }
}

// A scatter none of whose rings was caught resets the count.
void endUncaughtScatters(GM_RING_MGR_WORK* m) {
    // The verdict waits until the last scattered ring is gone, since any ring still in the list
    // might yet be caught.
    if (m->scattered.first != nullptr)
        return;
    for (int n = 0; n < m->playerCount && n < GM_MAIN_PLAYER_COUNT; ++n) {
        const uint32_t bit = 1u << (GM_RING_MGR_SCATTER_BIT + n);
        if (m->flags & bit) {
            m->flags &= ~bit;
            // The count is shared, but only the first player's uncaught scatter resets it; for
            // other players just the mark is cleared.
            if (n == 0)
                m->scatterCount = 0;
        }
    }
}

// One short probe from the ring's edge; moves the ring out of what it finds
// and reverses the speed at three quarters.
void bounceAxis(GM_RING_WORK* ring, FX32& pos, FX32& vel, uint16_t dirPos, uint16_t dirNeg,
                bool vertical) {
    if (vel == 0)
        return;
    // The direction of travel selects the side to probe, 9 pixels from the centre, so a ring is
    // stopped only by what lies ahead of it on this axis.
    const bool positive = vel > 0;
    const int32_t reach = positive ? kBounceReach : -kBounceReach;
    GM_COLL_PROBE probe{(ring->x >> 12) + (vertical ? 0 : reach),
                        (ring->y >> 12) + (vertical ? reach : 0),
                        nullptr,
                        nullptr,
                        static_cast<uint16_t>((ring->flags & GM_RING_LAYER1) ? GM_PROBE_LAYER1 : 0),
                        positive ? dirPos : dirNeg};
    const int32_t d = gmMapProbeTerrainShort(&probe);
    if (d >= 0)
        return;
    // A negative distance is the depth inside the terrain, and the ring is moved back against its
    // travel: with d = -3 a falling ring goes up 3 pixels and a rising one down 3.
    pos += positive ? d * kPixel : -d * kPixel;
    // A quarter minus the whole leaves minus three quarters: a speed of 4096 becomes 1024 - 4096 =
    // -3072.
    vel = (vel >> 2) - vel;
}

GS_TASK_HEADER* ringTask = nullptr;

}  // namespace

// ---- the task ----

void gmRingManagerCreate() {
    GS_TASK_HEADER* header =
        gsTaskCreate("GM RING MAIN", kGroupIndex, gmRingManagerMain, gmRingManagerRelease, 0, 0,
                     kPriority, sizeof(GM_RING_MGR_WORK));
    if (header == nullptr) {
        std::fprintf(stderr, "gmRingManagerCreate: no task for GM RING MAIN\n");
        return;
    }
    auto* m = static_cast<GM_RING_MGR_WORK*>(gsTaskGetWork(header));
    std::memset(static_cast<void*>(m), 0, sizeof(GM_RING_MGR_WORK));
    m->soundLeft = gsSoundAllocSe();
    m->soundRight = gsSoundAllocSe();
    if (m->soundLeft != nullptr)
        m->soundLeft->flags |= kSoundMark;
    if (m->soundRight != nullptr)
        m->soundRight->flags |= kSoundMark;
    m->playerCount = 1;
    // The stack points into the slots of the same work block, and freeDepth is 0 from the clearing
    // above, so all slots start out free.
    for (int i = 0; i < GM_RING_SLOTS; ++i)
        m->freeSlots[i] = &m->slots[i];
    // These globals outlive the task and may still hold values of an earlier stage, so each new
    // manager sets them afresh.
    gmRingScale = 4096;
    gmRingCartGravityX = 0;
    gmRingCartGravityY = kBaseCartGravityY;
    gmRingSpawnMargin = kBaseSpawnMargin;
    gmRingKeepMargin = kBaseKeepMargin;
    if (isSpecialStage()) {
        // Both margins grow by 1.4 times the amount by which the view is wider than high: a
        // difference of 100 adds 140 and gives 160 and 212.
        const float widen = static_cast<float>(gmObjSys.viewW - gmObjSys.viewH) * kSpecialWidening;
        gmRingSpawnMargin = static_cast<int16_t>(kBaseSpawnMargin + widen);
        gmRingKeepMargin = static_cast<int16_t>(kBaseKeepMargin + widen);
    }
    // The per-frame code calls drawing, box test and bounce through these pointers without a null
    // test, so they must be set before the first frame runs.
    m->drawRing = gmRingDraw;
    m->boxTest = objHitRectOverlap2D;
    m->bounce = gmRingBounce;
    gmRingManager = m;
    ringTask = header;
}

void gmRingKill() {
    if (ringTask != nullptr)
        gsTaskKill(ringTask);
}

void gmRingManagerStop() {
    if (gmRingManager != nullptr)
        gmRingManager->flags |= GM_RING_MGR_DRAW_ONLY;
}

void gmRingManagerMain(GS_TASK_HEADER* header) {
    auto* m = static_cast<GM_RING_MGR_WORK*>(gsTaskGetWork(header));
    if (m->flags & GM_RING_MGR_DRAW_ONLY) {
        drawOnly(m);
        // Reset on this path too; otherwise gmRingPlayPickupSound would stay silent once two
        // sounds had been counted.
        m->pickupsThisFrame = 0;
        return;
    }
    if (gmObjSys.camIndex >= 0) {
        OBJ_CAMERA_WORK* camera = objCameraGet(gmObjSys.camIndex);
        if (camera != nullptr)
            objPushViewProjection(gmObjSys.camMode, camera,
                                  static_cast<uint32_t>(camera->drawPass));
    }
    // The boxes start with null players, and the pickup code skips those. Players missing from the
    // table therefore need no further handling.
    PlayerBox boxes[GM_MAIN_PLAYER_COUNT] = {};
    const int count = m->playerCount < GM_MAIN_PLAYER_COUNT ? m->playerCount : GM_MAIN_PLAYER_COUNT;
    if (!(gmObjSys.flags & GM_SYS_FROZEN)) {
        for (int i = 0; i < count; ++i)
            if (GM_OBJ_WORK* player = gmMainWork.playerTable[i])
                buildPlayerBox(player, &boxes[i]);
        m->spinAngle = static_cast<int16_t>(m->spinAngle + kSpinStep);
        updateCartGravity(gmMainWork.player);
        runEmitter(m);
        runList(m, m->placed, gmRingKeepMargin, boxes, count);
        runScattered(m, boxes, count);
    }
    endUncaughtScatters(m);
    // Stands outside the freeze test, so emitted rings keep flying and being drawn while the
    // objects are frozen. The boxes are empty then, and no ring is collected.
    runList(m, m->emitted, kEmitViewMargin, boxes, count);
    m->pickupsThisFrame = 0;
}

void gmRingManagerRelease(GS_TASK_HEADER* header) {
    auto* m = static_cast<GM_RING_MGR_WORK*>(gsTaskGetWork(header));
    // Rings still in place return their x to the map records, as they do on leaving the view. The
    // records must therefore still be in memory when the task is released.
    for (GM_RING_WORK* r = m->placed.first; r != nullptr; r = r->newer)
        if (r->recordX != nullptr)
            *r->recordX = pixelXInBlock(r);
    for (GS_SE_PLAYER* se : {m->soundLeft, m->soundRight}) {
        if (se == nullptr)
            continue;
        gsSoundStopSe(se, 0);
        // The volumes go back to full before the player is returned, so the next user does not
        // inherit a changed level.
        se->volume = 1.0f;
        se->cueVolume = 1.0f;
        gsSoundReleaseSe(se);
    }
    m->soundLeft = nullptr;
    m->soundRight = nullptr;
    // Cleared only if it still points at this work, so the release of an old manager cannot wipe
    // out a newer one.
    if (gmRingManager == m)
        gmRingManager = nullptr;
    if (ringTask == header)
        ringTask = nullptr;
}

// ---- making rings ----

namespace {

// A cleared slot of the manager at (x, y); null without a manager or a free slot.
GM_RING_WORK* newRingAt(FX32 x, FX32 y) {
    GM_RING_MGR_WORK* m = gmRingManager;
    GM_RING_WORK* ring = m != nullptr ? takeSlot(m) : nullptr;
    if (ring == nullptr)
        return nullptr;
    ring->x = x;
    ring->y = y;
    return ring;
}

}  // namespace

// The ring keeps recordX for as long as it lives and writes through it later, so the record must
// outlast the ring. With a null recordX the ring has no record and does not come back after
// leaving the view.
GM_RING_WORK* gmRingSpawnPlaced(uint8_t* recordX, FX32 x, FX32 y) {
    GM_RING_WORK* ring = newRingAt(x, y);
    if (ring == nullptr)
        return nullptr;
    GM_RING_MGR_WORK* m = gmRingManager;
    ring->scaleX = ring->scaleY = ring->scaleZ = gmRingScale;
    ring->recordX = recordX;
    if (recordX != nullptr)
        *recordX = 0xFF;
    append(m->placed, ring);
    return ring;
}

GM_RING_WORK* gmRingSpawnScattered(FX32 x, FX32 y, FX32 vx, FX32 vy, uint16_t flags) {
    GM_RING_WORK* ring = newRingAt(x, y);
    if (ring == nullptr)
        return nullptr;
    GM_RING_MGR_WORK* m = gmRingManager;
    ring->vx = vx;
    ring->vy = vy;
    ring->scaleX = ring->scaleY = ring->scaleZ = 4096;
    ring->flags = flags;
    const uint32_t seed = gmRandStep();
    // Five random bits add 0 to 31 frames, so the rings of one scatter do not all vanish in the
    // same frame.
    ring->life = static_cast<uint16_t>(kScatterLife + ((seed >> 16) & 0x1F));
    append(m->scattered, ring);
    return ring;
}

GM_RING_WORK* gmRingSpawnEmitted(GM_OBJ_WORK* centre, int32_t angle) {
    GM_RING_MGR_WORK* m = gmRingManager;
    if (m == nullptr || centre == nullptr)
        return nullptr;
    GM_RING_WORK* ring = takeSlot(m);
    if (ring == nullptr)
        return nullptr;
    const ANGLE16 a = static_cast<ANGLE16>(angle);
    // The ring starts 256 pixels from the centre and flies along the opposite angle, towards it.
    // At angle 0 it appears to the right with vx = -6 * 4096 = -24576 and needs about 43 frames.
    // The centre's position is read only here, so the ring does not follow if it moves.
    const ANGLE16 back = static_cast<ANGLE16>(angle - 0x8000);
    ring->x = centre->pos.x + gsFxCos(a) * kEmitRadius;
    ring->y = centre->pos.y - gsFxSin(a) * kEmitRadius;
    ring->vx = zuFloatToInt(zuCos(back) * kEmitSpeed * 4096.0f);
    ring->vy = zuFloatToInt(-zuSin(back) * kEmitSpeed * 4096.0f);
    ring->scaleX = ring->scaleY = ring->scaleZ = 4096;
    append(m->emitted, ring);
    return ring;
}

void gmRingScatter(GM_OBJ_WORK* player, int32_t n) {
    GM_RING_MGR_WORK* m = gmRingManager;
    if (m == nullptr || player == nullptr)
        return;
    GM_PLY_WORK* p = plyWork(player);
    // Asking for more rings than the player owns takes just those owned; a negative request is
    // dropped.
    if (p->rings < n)
        n = p->rings;
    else if (n < 0)
        return;
    p->rings = static_cast<int16_t>(p->rings - n);
    // The limit comes after the subtraction: a player who loses 50 rings is charged all 50, but
    // only 32 appear.
    if (n > kMaxScatter)
        n = kMaxScatter;
    m->flags |= 1u << (GM_RING_MGR_SCATTER_BIT + p->playerNo);
    uint16_t flags = GM_RING_SCATTERED;
    if (p->playerNo & 1)
        flags |= GM_RING_PLAYER1;
    if (player->objFlags & GM_OBJ_COLL_LAYER1)
        flags |= GM_RING_LAYER1;
    // The value packs two things: the bits above the low byte choose the speed, the low byte is
    // the fan angle in 1/256 turns. The first scatter starts at 0x488, with shift 4 and angle
    // 0x88, which on level ground is nearly straight up.
    int32_t g = m->scatterCount * 256 + kFanStart;
    FX32 vx = 0, vy = 0;
    for (int32_t i = 0; i < n; ++i) {
        // The sign of g marks the half of a pair. A positive value computes a new direction; after
        // the spawn vx and g are negated, so the next ring skips this block and flies as the
        // mirror image of the first.
        if (g >= 0) {
            int32_t fan = g & 0xFF;
            if (kFanAddsRawGroundAngle)
                fan = (g + player->moveAngle) & 0xFF;
            const ANGLE16 angle = static_cast<ANGLE16>(fan * 256);
            // Counts 0 to 4 start with shifts 4, 5, 3, 2 and 1, and a smaller shift means a faster
            // ring. After 16 rings the next speed step begins, so count 4 ends at 9 - 9 = 0. A
            // higher count cap or more than 32 rings could make the shift negative.
            const int32_t s = g < 0x600 ? g >> 8 : 9 - (g >> 8);
            vx = (gsFxSin(angle) * 16) >> s;
            vy = (gsFxCos(angle) * 16) >> s;
            vx -= vx >> 2;
            vy -= vy >> 2;
            // Each pair turns the fan by 16/256 of a turn. Setting 0x80 keeps the angle in the
            // upper half when the low byte overflows: 0x4F8 + 16 = 0x508 becomes 0x588, the next
            // speed step.
            g = (g + 16) | 0x80;
        }
        if (gmRingSpawnScattered(player->pos.x, player->pos.y, vx, vy, flags) == nullptr)
            break;
        vx = -vx;
        g = -g;
    }
    if (m->scatterCount < kScatterCountCaps[kScatterCapIndex])
        m->scatterCount = static_cast<uint8_t>(m->scatterCount + 1);
}

// ---- sound and emitter ----

void gmRingPlayPickupSound() {
    GM_RING_MGR_WORK* m = gmRingManager;
    if (m == nullptr || m->pickupsThisFrame >= kPickupSoundsPerFrame)
        return;
    // The side is read before the flag flips, so a new manager starts on the left and the sounds
    // then alternate. A third pickup in the same frame has returned above and leaves the side
    // unchanged.
    const bool right = (m->flags & GM_RING_MGR_SOUND_RIGHT) != 0;
    m->flags ^= GM_RING_MGR_SOUND_RIGHT;
    if (right)
        gmRingPlayCue(m->soundRight, "Ring1R");
    else
        gmRingPlayCue(m->soundLeft, "Ring1L");
    m->pickupsThisFrame += 1;
}

void gmRingEmitterStart(int32_t n) {
    GM_RING_MGR_WORK* m = gmRingManager;
    if (n <= 0 || m == nullptr)
        return;
    // A new start replaces whatever was left of a running payout instead of adding to it.
    m->emitLeft = n;
    m->emitAngle = 0;
    // The running slot machine's payout (kept by the slot machine's family).
    m->emitCentre = gmGmkSlotRunning;
}

int gmRingEmitterBusy() {
    const GM_RING_MGR_WORK* m = gmRingManager;
    if (m == nullptr)
        return 0;
    // Stays 1 after the last ring has been made, until all emitted rings are collected or out of
    // view.
    return m->emitLeft > 0 || m->emitted.first != nullptr ? 1 : 0;
}

// ---- ring routines ----

void gmRingDraw(GM_RING_WORK* ring) {
    if (gmRingModel == nullptr || gmRingManager == nullptr)
        return;
    const OBJ_CAMERA_WORK* camera =
        gmObjSys.camIndex >= 0 ? objCameraGet(gmObjSys.camIndex) : nullptr;
    const uint16_t roll = camera != nullptr ? static_cast<uint16_t>(camera->roll) : 0;
    const GM_OBJ_VEC pos{ring->x, ring->y, ring->z};
    const GM_OBJ_VEC scale{ring->scaleX, ring->scaleY, ring->scaleZ};
    // All rings share the manager's spin angle and so turn in step. The camera's roll is taken off
    // again to keep them upright on the screen.
    const GM_OBJ_ANGLE rot{0, static_cast<uint16_t>(gmRingManager->spinAngle),
                           static_cast<uint16_t>(-roll)};
    uint32_t disp = 0;
    objDrawModel(&scale, gmRingModel, &pos, &rot, &disp);
}

void gmRingBounce(GM_RING_WORK* ring) {
    // The vertical probe comes first and may move the ring, so the horizontal probe already starts
    // from the corrected height.
    bounceAxis(ring, ring->y, ring->vy, GM_PROBE_DOWN, GM_PROBE_UP, true);
    bounceAxis(ring, ring->x, ring->vx, GM_PROBE_RIGHT, GM_PROBE_LEFT, false);
}

// ---- the model ----

void gmRingBuildModel() {
    // A second call with a model in place does nothing. The table must reach past GM_SLOT_RING +
    // 1, because the textures lie in the slot after the models.
    if (gmRingModel != nullptr || gmObjSys.resTable == nullptr ||
        gmObjSys.resCount <= GM_SLOT_RING + 1)
        return;
    void* models = gmObjSys.resTable[GM_SLOT_RING].data;
    void* textures = gmObjSys.resTable[GM_SLOT_RING + 1].data;
    if (models == nullptr) {
        std::fprintf(stderr, "gmRingBuildModel: no ring model archive\n");
        return;
    }
    auto* model = static_cast<GM_OBJ_MODEL*>(kyHeapAlloc(sizeof(GM_OBJ_MODEL), KY_HEAP_MODE_LOW));
    if (model == nullptr) {
        std::fprintf(stderr, "gmRingBuildModel: no heap room for the ring model\n");
        return;
    }
    std::memset(static_cast<void*>(model), 0, sizeof(GM_OBJ_MODEL));
    {
        KY_ARC_REPORT_NAME name(gmStageFileName(models), 0);
        objModelSetup(model, 0, models, textures, 0, 0);
    }
    gmRingModel = model;
}

int gmRingModelIsReady() {
    // No model counts as ready, so a wait for it also ends when the build gave up early.
    return gmRingModel == nullptr ? 1 : gmStageModelRecordReady(gmRingModel);
}

void gmRingReleaseModelData() {
    if (gmRingModel != nullptr)
        gmStageModelRecordRelease(gmRingModel);
}

int gmRingModelReleaseStep() {
    if (gmRingModel == nullptr)
        return 1;
    // Returns 0 while the release is still under way; the caller repeats the step until it gets 1.
    // Only then are the motions and the record given up.
    if (!objModelRelease(gmRingModel))
        return 0;
    objModelFreeMotions(gmRingModel);
    // A recorded draw may still read the record.
    kyDrawFreeLater(gmRingModel, kyHeapFree);
    // Clearing the pointer stops gmRingDraw and lets gmRingBuildModel build a new model.
    gmRingModel = nullptr;
    return 1;
}

void gmRingReleaseNow() {
    if (gmRingModel == nullptr)
        return;
    gmStageReleaseDeviceNow(gmRingModel->zuObj, gmRingModel->texList);
    // The record itself stays allocated; the two pointers are cleared so that nothing reaches the
    // released device objects through it.
    gmRingModel->zuObj = nullptr;
    gmRingModel->texList = nullptr;
}
