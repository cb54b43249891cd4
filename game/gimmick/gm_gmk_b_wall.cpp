// Breakable walls and objects: arming, the contact that presses the player
// in, the break with its cue, pulse, dust and debris, and the pieces' flight.
#include "game/gimmick/gm_gmk_b_wall.h"

#include <cstdio>
#include <cstdlib>

#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_animal.h"
#include "game/gimmick/gm_gmk_solid.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_stage_zone.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "game/system/object/gs_fx.h"

// Handles walls and smaller objects that give way when a player in a fitting motion pushes into
// them. Both begin with an arm routine that sets up the block and the contact box. While contact
// lasts, the hit routine drags the box edges inwards with the player; the main state clears the
// touch mark each frame and arms again if contact stops before the break. A wall's hit only
// signals the break and its main state carries it out, whereas an object breaks inside the hit
// itself. The debris of both comes from gmGmkMakePiece and flies until its lifetime runs out.
GM_GMK_FAMILY gmGmkBWallFamily = {"gmGmkBWall", {}, false};
GM_GMK_FAMILY gmGmkBObjFamily = {"gmGmkBObj", {}, false};
FX32 gmGmkBWallDustOffset = 0;

namespace {

constexpr FX32 kPx = GM_GMK_PIXEL;
constexpr int32_t kWallModelSlot = 882;
constexpr int32_t kWallTextureSlot = 883;
constexpr int32_t kObjModelSlot = 884;
constexpr int32_t kObjTextureSlot = 885;
constexpr int32_t kWallZones = 4;
constexpr uint16_t kBlockType = 143;
constexpr uint16_t kCannonMotion = 68;
constexpr FX32 kRollBreakSpeed = 0x2800;
constexpr int16_t kCore = 16;
constexpr uint32_t kPieceFlags = GM_OBJ_COLL_LAYER1 | GM_OBJ_NO_HIT_RECTS | GM_OBJ_NO_RANGE_CHECK;
constexpr uint16_t kPieceClass = 5;
constexpr uint8_t kPieceGroup = 3;
constexpr uint16_t kPiecePriority = 0x1A00;
constexpr FX32 kWallPieceFall = 384;
constexpr FX32 kObjPieceFall = 1024;
constexpr int16_t kObjPieceLife = 60;
constexpr uint16_t kObjPieceTurn = 512;
// The dust by zone kind: zone effect column (row = zone kind).
constexpr int32_t kDustColumn[kWallZones] = {11, 7, 51, 3};
constexpr uint16_t kRingStage = 2;
constexpr int32_t kObjScore = 100;

GM_GMK_BWALL_WORK* wall(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_BWALL_WORK*>(obj); }
GM_GMK_BOBJ_WORK* bobj(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_BOBJ_WORK*>(obj); }
GM_GMK_PIECE_WORK* piece(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_PIECE_WORK*>(obj); }
const GM_PLY_WORK* ply(const GM_OBJ_WORK* obj) { return reinterpret_cast<const GM_PLY_WORK*>(obj); }

int32_t stageZone() {
    const uint16_t stage = gsGameStatus.stageId;
    return stage < GM_STAGE_COUNT ? gmStageZoneKind[stage] : -1;
}

int32_t wallZone() {
    const int32_t z = stageZone();
    // kDustColumn has four entries, one per zone kind; -1 keeps other stages from indexing the
    // wall tables.
    return z >= 0 && z < kWallZones ? z : -1;
}

int32_t px(FX32 v) { return v >> 12; }

FX32 sinFx(uint32_t a) { return gsFxSin(static_cast<ANGLE16>(a & 0xFFFF)); }
FX32 cosFx(uint32_t a) { return gsFxCos(static_cast<ANGLE16>(a & 0xFFFF)); }

void placeEffect(GM_OBJ_WORK* fx, FX32 x, FX32 y, FX32 z) {
    if (fx != nullptr)
        fx->pos = GM_OBJ_VEC{x, y, z};
}

void wallBreak(GM_OBJ_WORK* obj) {
    GM_GMK_BWALL_WORK* w = wall(obj);
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS | GM_OBJ_KILL;
    gsSoundPlaySe(nullptr, "BreakWall");
    gmPadVibPulse();
    // Broken from the left (-1) or from above (-3), the debris rows apply as written; the other
    // two sides mirror them.
    const uint16_t facing = w->direction == -1 || w->direction == -3 ? 0 : 0x8000;
    gmGmkBWallBreakPieces(obj, w->variant, w->kind, facing);
    const FX32 d = gmGmkBWallNextDust();
    const int32_t zone = wallZone();
    if (zone < 0)
        return;
    GM_OBJ_WORK* dust = gmEffCreateZoneEffect(kDustColumn[zone], nullptr, zone);
    if (dust != nullptr) {
        placeEffect(dust, obj->pos.x, obj->pos.y - d, obj->pos.z);
        dust->dispFlags &= ~GM_DISP_NO_ROTATION;
        dust->angle.z = facing;
    }
}

bool absAtLeast(FX32 v, FX32 limit) { return std::llabs(static_cast<int64_t>(v)) >= limit; }

}  // namespace

// The piece has no contacts and is outside the range check, so it does not go away by itself: the
// caller has to set its speed, its lifetime and a state that counts the lifetime down.
GM_GMK_PIECE_WORK* gmGmkMakePiece(GM_GMK_FAMILY* family, int32_t model) {
    const GM_OBJ_MODEL* source = gmGmkFamilyModel(family, model);
    if (source == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = objCreate(kPieceGroup, kPiecePriority, 0, sizeof(GM_GMK_PIECE_WORK));
    if (obj == nullptr)
        return nullptr;
    obj->category = kPieceClass;
    obj->drawProc = objDrawStandard;
    obj->postProc = objMoveStep;
    obj->objFlags |= kPieceFlags;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    obj->dispFlags |= GM_DISP_NO_FACING;
    obj->dispFlags &= ~GM_DISP_NO_ROTATION;
    GM_GMK_PIECE_WORK* p = piece(obj);
    objAttachModel(obj, &p->model, source);
    return p;
}

// ---- walls ----

FX32 gmGmkBWallNextDust() {
    FX32& d = gmGmkBWallDustOffset;
    // Each break uses the stored height and adds 31 pixels to it; a value above 48 is folded back
    // on the next call. The first five are 0, 31, 10, 41 and 7 pixels, so successive bursts differ
    // in height.
    if (d > 0x30000)
        d = ((d - 0x10001) % 0xD000) + 0x3001;
    const FX32 used = d;
    d += 0x1F000;
    return used;
}

bool gmGmkBWallMotionBreaks(const GM_OBJ_WORK* player, uint16_t breakFlags) {
    const GM_PLY_WORK* p = ply(player);
    // In the cart the break flags do not count; either speed reaching speed40 is enough.
    if (p->plyFlags & GM_PLY_FLAG_IN_CART)
        return absAtLeast(player->groundSpeed, p->speed40) || absAtLeast(player->vel.x, p->speed40);
    switch (p->motionId) {
        // These two also need the roll speed of 2.5 pixels a frame; 29 to 31 break at any speed,
        // though the same flag bars both groups.
        case 26:
        case 27:
            return !(breakFlags & GM_GMK_BWALL_NO_ROLL) &&
                   absAtLeast(player->groundSpeed, kRollBreakSpeed);
        case 29:
        case 30:
        case 31: return !(breakFlags & GM_GMK_BWALL_NO_ROLL);
        case 39: return !(breakFlags & GM_GMK_BWALL_NO_39);
        case 21:
        case 22: return !(breakFlags & GM_GMK_BWALL_NO_RUN);
        default: return false;
    }
}

// Makes the part that walls and blocks share. The caller must still set kind and then call
// gmGmkBWallArm, which picks the geometry by kind.
GM_GMK_BWALL_WORK* gmGmkBWallCreateBase(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t variant) {
    const int32_t zone = wallZone();
    if (zone < 0 || variant < 0 || variant > 7) {
        std::fprintf(stderr, "gmGmkBWall: no breakable walls in this zone; nothing is made\n");
        gmGmkDecline(record);
        return nullptr;
    }
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_BWALL_WORK), GM_GMK_PRIORITY,
                                 &gmGmkBWallFamily, gmGmkBWallModels[zone][variant]);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_GMK_BWALL_WORK* w = wall(obj);
    w->variant = variant;
    gmGmkSetUsualFlags(obj, -32 * kPx);
    g->com.eneFlag |= GM_ENE_NEVER_CRUSHES;
    const uint16_t flags = record != nullptr ? record->flags : 0;
    w->breakFlags = static_cast<uint16_t>(flags & 7);
    return w;
}

GM_OBJ_WORK* gmGmkBWallCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    const GM_GMK_BWALL_TYPE* t = nullptr;
    // Block rows are passed over because gmGmkBWallCreateBlock makes those. A null record matches
    // nothing and is declined, so record is not null below.
    for (const GM_GMK_BWALL_TYPE& row : gmGmkBWallTypes)
        if (record != nullptr && row.type == record->type && row.kind != GM_GMK_BWALL_BLOCK)
            t = &row;
    if (t == nullptr) {
        std::fprintf(stderr, "gmGmkBWall: type %u is no breakable wall\n",
                     record != nullptr ? static_cast<unsigned>(record->type) : 0u);
        gmGmkDecline(record);
        return nullptr;
    }
    GM_GMK_BWALL_WORK* w = gmGmkBWallCreateBase(record, x, y, t->variant);
    if (w == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &w->gmk.com.obj;
    w->kind = t->kind;
    gmGmkBWallArm(obj);
    if (record->type == 140 && obj->model != nullptr)
        obj->model->drawFlagsA |= 0x20;
    // A floor is turned by three quarters (0xC000 of 0x10000). The block flag keeps the collision
    // box from turning too, and rotation has to be allowed again for the turn to show.
    if (t->kind == GM_GMK_BWALL_FLOOR) {
        obj->angle.z = 0xC000;
        w->gmk.com.collBlock.flags |= GM_BLOCK_NO_OWNER_ANGLE;
        obj->dispFlags &= ~GM_DISP_NO_ROTATION;
    }
    return obj;
}

GM_OBJ_WORK* gmGmkBWallCreateBlock(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_GMK_BWALL_WORK* w = gmGmkBWallCreateBase(record, x, y, 6);
    if (w == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &w->gmk.com.obj;
    w->kind = GM_GMK_BWALL_BLOCK;
    const uint16_t flags = record != nullptr ? record->flags : 0;
    // Bit 1 has another use for blocks: it sets them one pixel deeper, at -33 instead of -32. So
    // only bit 0 is kept as a break flag.
    w->breakFlags = static_cast<uint16_t>(flags & 1);
    if (flags & 0x2)
        obj->pos.z = -33 * kPx;
    gmGmkBWallArm(obj);
    return obj;
}

// Also serves as the reset: gmGmkBWallHit moves the box edges and takes the block's owner away,
// and this puts both back and clears touched and direction.
void gmGmkBWallArm(GM_OBJ_WORK* obj) {
    GM_GMK_BWALL_WORK* w = wall(obj);
    GM_ENE_COM_WORK& c = w->gmk.com;
    const GM_GMK_BWALL_GEOMETRY& g = gmGmkBWallGeometry[w->kind];
    gmGmkSetBlock(&c.collBlock, obj, g.left, g.top, g.width, g.height);
    c.rectDef.flags &= ~GM_RECT_ACTIVE;
    c.rectAtk.flags &= ~GM_RECT_ACTIVE;
    c.rectTouch.flags &= ~GM_RECT_CONTACT;
    gmGmkSetContactBox(&c.rectTouch, g.x0, g.y0, g.x1, g.y1, gmGmkBWallHit, false);
    w->touched = 0;
    w->direction = 0;
    obj->stateProc = gmGmkBWallMain;
}

void gmGmkBWallHit(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* player = gmGmkContactPlayer(self, other);
    if (player == nullptr)
        return;
    GM_OBJ_WORK* obj = self->owner;
    GM_GMK_BWALL_WORK* w = wall(obj);
    GM_ENE_COM_WORK& c = w->gmk.com;
    const int32_t dx = px(player->pos.x) - px(obj->pos.x);
    const int32_t dy = px(player->pos.y) - px(obj->pos.y);
    if (w->kind != GM_GMK_BWALL_BLOCK) {
        if (!gmGmkBWallMotionBreaks(player, w->breakFlags))
            return;
        const int32_t m = ply(player)->motionId;
        if (!(ply(player)->plyFlags & GM_PLY_FLAG_IN_CART) && m >= 29 && m <= 31) {
            c.collBlock.owner = nullptr;
            w->direction = 1;
        }
        if (w->kind == GM_GMK_BWALL_SIDE) {
            // The edge facing the player follows the player's front edge. With the wall at 100,
            // the player at 70 and its box reaching to 6, x0 becomes -24; with the player at 80 it
            // is -14, which is inside the core and breaks the wall.
            if (obj->pos.x >= player->pos.x) {
                self->x0 = static_cast<int16_t>(dx + other->x1);
                w->direction = 1;
            } else {
                self->x1 = static_cast<int16_t>(dx + other->x0);
                w->direction = 2;
            }
        } else {
            if (obj->pos.y >= player->pos.y) {
                self->y0 = static_cast<int16_t>(dy + other->y1);
                w->direction = 3;
            } else {
                self->y1 = static_cast<int16_t>(dy + other->y0);
                w->direction = 4;
            }
        }
    } else {
        const int32_t motion = ply(player)->motionId;
        // Blocks with this flag yield only to the cannon motion, and not while the player falls;
        // the others only to motion 39.
        if (w->breakFlags & GM_GMK_BWALL_NO_ROLL) {
            if (motion != kCannonMotion || player->vel.y > 0)
                return;
        } else if (motion != 39) {
            return;
        }
        // The player must be moving towards the block: upwards from below, downwards from above.
        // At equal height there is no side to break from.
        if (player->pos.y > obj->pos.y) {
            if (player->vel.y >= 0)
                return;
            self->y1 = static_cast<int16_t>(dy + other->y0);
            w->direction = 4;
        } else if (player->pos.y < obj->pos.y) {
            if (player->vel.y <= 0)
                return;
            self->y0 = static_cast<int16_t>(dy + other->y1);
            w->direction = 3;
        } else {
            return;
        }
    }
    // With the block withdrawn the player can press on inwards instead of being stopped at the
    // surface.
    c.collBlock.owner = nullptr;
    w->touched = 1;
    // Within 16 px of the core along the wall's axis: it breaks next frame.
    const bool reached = w->kind == GM_GMK_BWALL_SIDE ? self->x0 >= -kCore || self->x1 <= kCore
                                                      : self->y0 >= -kCore || self->y1 <= kCore;
    // A negative direction is the order to break, read by gmGmkBWallMain; its size still tells the
    // side.
    if (reached)
        w->direction = static_cast<int16_t>(-w->direction);
}

void gmGmkBWallMain(GM_OBJ_WORK* obj) {
    GM_GMK_BWALL_WORK* w = wall(obj);
    if (w->direction >= 0) {
        // A side is set but there was no contact since the last call: the player turned away
        // before the core, so the wall becomes solid again.
        if (!w->touched && w->direction != 0)
            gmGmkBWallArm(obj);
        w->touched = 0;
        return;
    }
    wallBreak(obj);
}

void gmGmkBWallBreakPieces(GM_OBJ_WORK* obj, int32_t variant, int32_t kind, uint16_t facing) {
    gmRandSeed = gmRandSeed * 1663525u + 1013904223u;
    // One draw of up to 45 degrees serves the whole break.
    const uint32_t r = (gmRandSeed >> 16) & 0x1FFF;
    const int32_t zone = wallZone();
    if (zone < 0 || variant < 0 || variant > 7)
        return;
    const GM_GMK_BWALL_DEBRIS_LIST& list = gmGmkBWallDebris[zone][variant];
    const GM_OBJ_WORK* player = gmMainWork.player;
    for (int32_t i = 0; list.rows != nullptr && i < list.count; ++i) {
        const GM_GMK_BWALL_DEBRIS& row = list.rows[i];
        GM_GMK_PIECE_WORK* p = gmGmkMakePiece(&gmGmkBWallFamily, row.model);
        if (p == nullptr)
            continue;
        GM_OBJ_WORK* o = &p->obj;
        uint32_t a = row.angle;
        if (kind == GM_GMK_BWALL_SIDE) {
            // For a blow from the left both cases turn the angle towards 0, the blow's direction:
            // 0x1000 less 0x1800 wraps to 0xF800 at the mask below. For a blow from the right,
            // 0x8000 - a mirrors the result.
            a = a >= 0x8000 ? a + r : a - r;
            if (facing == 0) {
                o->pos.x = obj->pos.x + row.x * kPx;
            } else {
                o->pos.x = obj->pos.x - row.x * kPx;
                a = 0x8000 - a;
            }
            o->pos.y = obj->pos.y + row.y * kPx;
        } else {
            // Here the tilt goes towards 0x4000, straight down and away from a player above; for a
            // blow from below the negation mirrors it.
            a = a >= 0xC000 || a <= 0x4000 ? a + r : a - r;
            o->pos.x = obj->pos.x + row.x * kPx;
            if (facing == 0) {
                o->pos.y = obj->pos.y + row.y * kPx;
            } else {
                o->pos.y = obj->pos.y - row.y * kPx;
                a = 0u - a;
            }
        }
        a &= 0xFFFF;
        p->angle = static_cast<uint16_t>(a);
        const uint32_t s = (row.spin + r / 2) & 0xFFFF;
        // The speed is in whole pixels. Its level part h is split by the second angle s into width
        // and depth; the absolute value keeps the depth side independent of flying left or right.
        // Speed 4 with both angles 0 gives a vel.x of 16384.
        const int64_t h = static_cast<int64_t>(row.speed) * cosFx(a);
        o->vel.y = static_cast<FX32>(row.speed * sinFx(a));
        o->vel.x = static_cast<FX32>((h * cosFx(s)) >> 12);
        o->vel.z = static_cast<FX32>(-((std::llabs(h) * sinFx(s)) >> 12));
        o->pos.z = obj->pos.z - 8 * -sinFx(s);
        // Side walls hand on half of the player's movement, so the debris keeps up better with a
        // fast player.
        if (kind == GM_GMK_BWALL_SIDE && player != nullptr)
            o->vel.x += player->frameMove.x / 2;
        o->accel.y = kWallPieceFall;
        o->angle = GM_OBJ_ANGLE{0, 0, 0};
        p->lifetime = static_cast<int16_t>(o->vel.y < 0 ? 90 : 120);
        o->stateProc = gmGmkBWallPieceMain;
    }
}

void gmGmkBWallPieceMain(GM_OBJ_WORK* obj) {
    GM_GMK_PIECE_WORK* p = piece(obj);
    // Angles up to half a turn spin one way, the others the opposite way. 1024 a frame is a full
    // turn in 64 frames, and the casts wrap the angles.
    const int32_t sign = p->angle <= 0x8000 ? -1 : 1;
    obj->angle.x = static_cast<uint16_t>(obj->angle.x + sign * 1024);
    obj->angle.y = static_cast<uint16_t>(obj->angle.y + sign * 768);
    if (--p->lifetime <= 0)
        obj->objFlags |= GM_OBJ_KILL;
}

void gmGmkBWallBuild() { gmGmkFamilyBuild(&gmGmkBWallFamily, kWallModelSlot, kWallTextureSlot); }
void gmGmkBWallRelease() { gmGmkFamilyRelease(&gmGmkBWallFamily); }

// ---- objects ----

int32_t gmGmkBObjZoneRow(int32_t zoneKind) {
    // Zone kind 3 borrows row 0, so the zone kept in the work is a table row and not always the
    // stage's zone kind.
    if (zoneKind == 3)
        return 0;
    return zoneKind >= 0 && zoneKind <= 2 ? zoneKind : -1;
}

GM_OBJ_WORK* gmGmkBObjCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    const int32_t zone = gmGmkBObjZoneRow(stageZone());
    if (zone < 0) {
        std::fprintf(stderr, "gmGmkBObj: no breakable objects in this zone; nothing is made\n");
        gmGmkDecline(record);
        return nullptr;
    }
    GM_GMK_WORK* g =
        gmGmkCreate(record, x, y, sizeof(GM_GMK_BOBJ_WORK), GM_GMK_PRIORITY, &gmGmkBObjFamily, 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    bobj(obj)->zone = zone;
    gmGmkSetUsualFlags(obj, -kPx);
    gmGmkBObjArm(obj);
    return obj;
}

void gmGmkBObjArm(GM_OBJ_WORK* obj) {
    GM_GMK_BOBJ_WORK* w = bobj(obj);
    GM_ENE_COM_WORK& c = w->gmk.com;
    const GM_GMK_BOBJ_ROW& row = gmGmkBObjRows[w->zone];
    gmGmkSetBlock(&c.collBlock, obj, row.left, row.top, row.width, row.height);
    // The inner box is the limit to which gmGmkBObjHit can shrink the contact box.
    w->innerLeft = static_cast<int16_t>(row.left - 4);
    w->innerRight = static_cast<int16_t>(row.left + row.width);
    w->innerTop = static_cast<int16_t>(row.top - 4);
    c.rectAtk.flags &= ~GM_RECT_ACTIVE;
    gmGmkSetContactBox(&c.rectDef, row.x0, row.y0, row.x1, row.y1, gmGmkBObjHit, false);
    objHitRectSet3D(&c.rectTouch, w->innerLeft, w->innerTop, -16, w->innerRight, 0, 16);
    c.rectTouch.onDefend = nullptr;
    c.rectTouch.onAttack = nullptr;
    c.rectTouch.flags |= GM_RECT_ACTIVE;
    w->touchedNow = 0;
    w->touchedSince = 0;
    obj->stateProc = gmGmkBObjMain;
}

void gmGmkBObjMain(GM_OBJ_WORK* obj) {
    GM_GMK_BOBJ_WORK* w = bobj(obj);
    // Touched earlier but not since the last call: the push was given up, so the block and the
    // boxes go back to their full size.
    if (!w->touchedNow && w->touchedSince)
        gmGmkBObjArm(obj);
    w->touchedNow = 0;
}

void gmGmkBObjHit(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* player = gmGmkContactPlayer(self, other);
    if (player == nullptr)
        return;
    const GM_PLY_WORK* p = ply(player);
    if (!(p->motionId == 39 || p->motionId == 31 || (p->plyFlags & GM_PLY_FLAG_IN_CART)))
        return;
    GM_OBJ_WORK* obj = self->owner;
    GM_GMK_BOBJ_WORK* w = bobj(obj);
    const int32_t dx = px(player->pos.x) - px(obj->pos.x);
    const int32_t dy = px(player->pos.y) - px(obj->pos.y);
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    // Measures how deep the player's box overlaps from each side. With x0 = -30, the player 32
    // pixels to the left and its box reaching to 6, left is -32 + 6 + 30 = 4, and x0 moves to -26
    // unless innerLeft stops it sooner.
    if (obj->pos.x >= player->pos.x)
        left = dx + other->x1 - self->x0;
    else
        right = -dx + self->x1 - other->x0;
    if (obj->pos.y >= player->pos.y)
        top = dy - self->y0 + other->y1;
    if (left != 0 || right != 0 || top != 0)
        w->touchedSince = 1;
    if (self->x1 > w->innerRight)
        self->x1 = static_cast<int16_t>(self->x1 - right < w->innerRight ? w->innerRight
                                                                         : self->x1 - right);
    if (self->x0 < w->innerLeft)
        self->x0 =
            static_cast<int16_t>(self->x0 + left > w->innerLeft ? w->innerLeft : self->x0 + left);
    if (self->y0 < w->innerTop)
        self->y0 =
            static_cast<int16_t>(self->y0 + top > w->innerTop ? w->innerTop : self->y0 + top);
    w->touchedNow = 1;
    // The test looks one frame ahead, in whole pixels. The break needs the top edge at or inside
    // innerTop and also one side at its inner limit: with innerLeft = -20, x0 = -24 and vx = 5
    // reach -19, which is enough for the side.
    const int32_t vx = player->vel.x / 4096;
    const int32_t vy = player->vel.y / 4096;
    if ((self->x1 + vx > w->innerRight && self->x0 + vx < w->innerLeft) ||
        self->y0 + vy < w->innerTop)
        return;

    // The break.
    const uint16_t stage = gsGameStatus.stageId;
    // For row 2, 22 is used when the water surface lies above the object's inner top and 23
    // otherwise; a level of 0xFFFF counts as no water.
    int32_t column = 2;
    if (w->zone == 0 && stage == kRingStage)
        column = 3;
    else if (w->zone == 1)
        column = 6;
    else if (w->zone == 2)
        column = gmMainWork.waterLevel != 0xFFFF &&
                         static_cast<int32_t>(gmMainWork.waterLevel) < px(obj->pos.y) + w->innerTop
                     ? 22
                     : 23;
    placeEffect(gmEffCreateZoneEffect(column, nullptr, w->zone), obj->pos.x, obj->pos.y,
                obj->pos.z);
    gmGmkBObjBreakPieces(w->zone, obj);
    w->gmk.com.collBlock.owner = nullptr;
    gmEneDamage(self, other);
    gsSoundPlaySe(nullptr, "BreakOBJ");
    reinterpret_cast<GM_PLY_WORK*>(player)->score += kObjScore;
    // Scale 4096 is 1.0, and wobble index 0 has no amplitude, so the number rises straight.
    gmEffCreateScorePopup(kObjScore, obj->pos.x, obj->pos.y, 4096, 0);
}

void gmGmkBObjBreakPieces(int32_t zone, GM_OBJ_WORK* obj) {
    if (zone < 0 || zone > 2)
        return;
    for (const GM_GMK_BOBJ_PIECE& row : gmGmkBObjPieces) {
        GM_GMK_PIECE_WORK* p = gmGmkMakePiece(&gmGmkBObjFamily, row.model[zone]);
        if (p == nullptr)
            continue;
        GM_OBJ_WORK* o = &p->obj;
        o->pos = GM_OBJ_VEC{obj->pos.x + row.x * kPx, obj->pos.y - row.y * kPx, obj->pos.z + kPx};
        // Speeds here are in 1/4096 pixel, unlike those of the wall rows. The negated speed makes
        // angle 0 fly left while 0x4000 still goes down: 8192 at angle 0 gives 2 pixels a frame to
        // the left.
        o->vel.x = static_cast<FX32>((static_cast<int64_t>(cosFx(row.angle)) * -row.speed) >> 12);
        o->vel.y =
            static_cast<FX32>(-((static_cast<int64_t>(sinFx(row.angle)) * -row.speed) >> 12));
        o->angle.z = row.angle;
        p->angle = row.angle;
        o->accel.y = kObjPieceFall;
        p->lifetime = kObjPieceLife;
        o->stateProc = gmGmkBObjPieceMain;
    }
}

void gmGmkBObjPieceMain(GM_OBJ_WORK* obj) {
    // 512 a frame adds up to just under half a turn over the 60 frames of life.
    obj->angle.z = static_cast<uint16_t>(obj->angle.z + kObjPieceTurn);
    if (--piece(obj)->lifetime <= 0)
        obj->objFlags |= GM_OBJ_KILL;
}

void gmGmkBObjBuild() { gmGmkFamilyBuild(&gmGmkBObjFamily, kObjModelSlot, kObjTextureSlot); }
void gmGmkBObjRelease() { gmGmkFamilyRelease(&gmGmkBObjFamily); }
