// Platforms: the kinds' blocks, the start phase from the record, the placement
// by the stage's frame counter, the ride, the fall and the landing; and the
// spinning and texture-animated pieces.
#include "game/gimmick/gm_gmk_land.h"

#include <cmath>
#include <cstdio>

#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_solid.h"
#include "game/include/gm_main_work.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_map_coll.h"
#include "game/stage/gm_stage_zone.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gs_fx.h"
#include "library/morwell/source/library/ky_motion.h"

// Places moving platforms as a function of the stage's frame counter instead of adding up steps,
// so a platform created late appears where it would have been anyway. gmGmkLandCreate picks the
// kind for the zone, and gmGmkLandInitMotion turns the record into a centre and a start phase.
// From then on gmGmkLandMain places the platform each frame and handles the ride, the trigger and
// the fall. Once a fall starts, placement ends and the object's own movement takes over. The
// spinning and animated pieces share the model set but have no block.
GM_GMK_FAMILY gmGmkLandFamily = {"gmGmkLand", {}, false};

namespace {

constexpr FX32 kPx = GM_GMK_PIXEL;
constexpr int32_t kZones = 5;
// Model and texture slots of the platform set by zone kind.
constexpr int32_t kModelSlots[kZones] = {886, 888, 892, 895, 897};
constexpr int32_t kTextureSlots[kZones] = {887, 889, 893, 896, 898};
constexpr int32_t kZoneWithMotions = 1;
constexpr int32_t kMotionSlot = 890;
constexpr int32_t kMatMotionSlot = 891;
constexpr int32_t kFinalZone = 4;
constexpr int32_t kFinalMatMotionSlot = 899;
constexpr int32_t kAnimMatMotionSlot = 894;  // the third zone's material motions
constexpr int32_t kSpinModel = 2;
constexpr int32_t kAnimModel = 3;
constexpr uint16_t kRectType = 128;
constexpr uint16_t kLargeType = 83;
constexpr uint16_t kAnimTurnedType = 275;
// 7.5 pixels a frame.
constexpr FX32 kFallLimit = 30720;
constexpr int16_t kRectMargin = 256;

GM_GMK_LAND_WORK* work(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_LAND_WORK*>(obj); }

const GM_MAP_EVENT_REC& recordOf(GM_OBJ_WORK* obj) {
    // A platform without a record reads as all zeros: no offset, no extent and no flags, so it
    // stays at its spawn point.
    static const GM_MAP_EVENT_REC kNone = {};
    const GM_MAP_EVENT_REC* r = work(obj)->gmk.com.mapRec;
    return r != nullptr ? *r : kNone;
}

// The record's offsets (signed) and extents (unsigned), whole pixels.
struct Params {
    // b0 and b1 are the x and y offsets, b2 and b3 the x and y extents. A byte of 0xF0 is -16 as
    // an offset but 240 as an extent.
    int32_t b0, b1, b2, b3;
};
Params paramsOf(const GM_MAP_EVENT_REC& r) {
    return {static_cast<int8_t>(r.param[0]), static_cast<int8_t>(r.param[1]), r.param[2],
            r.param[3]};
}

// The rectangle's corner, sides and perimeter.
struct Rect {
    int32_t x, y, w, h, p;
};
// Record values are doubled for the rectangle path. Offsets -32 and 0 with extents 64 and 32 give
// a corner at (-64, 0), sides of 128 and 64 and a perimeter of 384.
Rect rectOf(const Params& q) {
    const int32_t w = 2 * q.b2;
    const int32_t h = 2 * q.b3;
    return {2 * q.b0, 2 * q.b1, w, h, 2 * (w + h)};
}

uint32_t frameCounter() { return static_cast<uint32_t>(gmMainWork.frameCount); }

// Cuts the angle to 16 bits, so callers may pass sums beyond a full turn. A result of 4096 stands
// for 1.
FX32 sinFx(uint32_t a) { return gsFxSin(static_cast<ANGLE16>(a & 0xFFFF)); }

// Turns a distance d along the edge, from 0 to below p, into a point relative to the spawn.
// Forward runs from the top left corner along the top, down the right side and back; reverse is
// its mirror image in x. For the corner (-64, 0) with sides 128 and 64, d = 160 is (64, 32)
// forward and (-64, 32) in reverse. Neighbouring branches agree at the corners, so the path has no
// jumps.
void rectPoint(const Rect& r, int32_t d, bool reverse, int32_t* px, int32_t* py) {
    if (!reverse) {
        if (d <= r.w) {
            *px = r.x + d;
            *py = r.y;
        } else if (d <= r.w + r.h) {
            *px = r.x + r.w;
            *py = r.y + d - r.w;
        } else if (d <= 2 * r.w + r.h) {
            *px = r.x + 2 * r.w + r.h - d;
            *py = r.y + r.h;
        } else {
            *px = r.x;
            *py = r.y + r.p - d;
        }
    } else {
        if (d <= r.w) {
            *px = r.x + r.w - d;
            *py = r.y;
        } else if (d <= r.w + r.h) {
            *px = r.x;
            *py = r.y + d - r.w;
        } else if (d <= 2 * r.w + r.h) {
            *px = r.x + d - r.w - r.h;
            *py = r.y + r.h;
        } else {
            *px = r.x + r.w;
            *py = r.y + r.p - d;
        }
    }
}

void setBlock(GM_GMK_WORK* g, const GM_GMK_LAND_KIND& k, uint16_t flags) {
    GM_OBJ_COLL_BLOCK& b = g->com.collBlock;
    gmGmkSetBlock(&b, &g->com.obj, k.left, k.top, k.width, k.height);
    b.attribute = 0;
    // A one-way kind becomes a thin strip, 8 pixels high and starting 16 above the position,
    // unless the record asks for a solid one. It must follow gmGmkSetBlock, whose top and height
    // it replaces.
    if (k.oneWay && !(flags & GM_GMK_LAND_SOLID)) {
        b.attribute = GM_COLL_ATTR_ONE_WAY;
        b.top = -16;
        b.height = 8;
    }
    gmGmkUseSolidCells(&b);
}

void setPieceFlags(GM_OBJ_WORK* obj, FX32 z) {
    gmGmkSetUsualFlags(obj, z);
    // Platforms and pieces take no part in hits; riding works through the block.
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
}

// A piece without a block: model n of the set at depth z.
GM_OBJ_WORK* makePiece(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t n, FX32 z) {
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_LAND_WORK), GM_GMK_PRIORITY_CARRIER,
                                 &gmGmkLandFamily, n);
    if (g == nullptr)
        return nullptr;
    setPieceFlags(&g->com.obj, z);
    return &g->com.obj;
}

}  // namespace

// Gives -1 for a stage outside the table or a zone without a platform set, so any other result is
// a valid index into the slot arrays.
int32_t gmGmkLandZone() {
    const uint16_t stage = gsGameStatus.stageId;
    const int32_t zone = stage < GM_STAGE_COUNT ? gmStageZoneKind[stage] : -1;
    return zone >= 0 && zone < kZones ? zone : -1;
}

const GM_GMK_LAND_KIND* gmGmkLandKindOf(uint16_t type, int32_t zone) {
    // Tested before the table, so this kind replaces the usual one for type 83 in zone 2.
    if (type == kLargeType && zone == 2)
        return &gmGmkLandKind83Water;
    for (const GM_GMK_LAND_KIND& k : gmGmkLandKinds)
        if (k.type == type)
            return &k;
    return nullptr;
}

void gmGmkLandInitMotion(GM_OBJ_WORK* obj) {
    GM_GMK_LAND_WORK* w = work(obj);
    const GM_MAP_EVENT_REC& r = recordOf(obj);
    const Params q = paramsOf(r);
    const int32_t x0 = w->gmk.com.spawnX >> 12;
    const int32_t y0 = w->gmk.com.spawnY >> 12;
    // The offset marks the low edge of the swing and half the extent leads to its middle: spawn
    // 1000, offset -32 and extent 64 give a centre of 1000 and a swing from 968 to 1032.
    w->centreX = x0 + q.b0 + q.b2 / 2;
    w->centreY = y0 + q.b1 + q.b3 / 2;
    obj->stateProc = gmGmkLandMain;
    // Also keeps a zero perimeter out of the division below.
    if (q.b2 == 0 && q.b3 == 0)
        return;
    if (r.type == kRectType) {
        const Rect rc = rectOf(q);
        int32_t d = 0;
        // Finds how far along the edge the spawn point lies, so that the path begins there. Each
        // case is one side: top, left, right, and bottom for the rest. With the corner at (-64, 0)
        // and sides 128 and 64, d is 64 and the phase 64 * 4096 / 384 = 682. Converting back gives
        // 63, a pixel less, through truncation.
        if (rc.y == 0)
            d = std::abs(rc.x);
        else if (rc.x == 0)
            d = rc.p - std::abs(rc.y);
        else if (rc.x == -rc.w)
            d = rc.w + std::abs(rc.y);
        else
            d = rc.p - rc.h - std::abs(rc.x);
        w->phase = d * 4096 / rc.p;
        obj->viewMargin = static_cast<int16_t>(obj->viewMargin + kRectMargin);
        return;
    }
    // Starts at the centre of the swing, as the sine of 0 is 0, before the quarter turns below are
    // taken off.
    if (r.flags & GM_GMK_LAND_TRIGGERED) {
        w->phase = 0;
        w->trigger = 0;
    } else {
        // The longer axis decides, as it gives the finer match. k falls from 768, the low end of
        // the sine, towards 256, the high end, until the position passes the spawn point. With
        // centre and spawn at 1000 and a half extent of 32, that is k = 504, the first step worth
        // a whole pixel. If none passes, 256 stands for the high end.
        const bool alongY = q.b3 >= q.b2;
        const int32_t c = alongY ? w->centreY : w->centreX;
        const int32_t h = (alongY ? q.b3 : q.b2) / 2;
        const int32_t p = alongY ? y0 : x0;
        int32_t n = 256;
        for (int32_t k = 768; k > 256; k -= 4) {
            if (c + h * sinFx(static_cast<uint32_t>(k) * 64) / 4096 > p) {
                n = k;
                break;
            }
        }
        w->phase = n;
    }
    // Bits 4 and 5 of the flags set the platform back by quarter cycles of 256. The mask keeps the
    // result positive: 256 - 512 becomes 16128, which gmGmkLandMove reduces to 768.
    w->phase = (w->phase - 256 * ((r.flags >> 4) & 3)) & 0x3FFF;
}

void gmGmkLandMove(GM_OBJ_WORK* obj) {
    GM_GMK_LAND_WORK* w = work(obj);
    const GM_MAP_EVENT_REC& r = recordOf(obj);
    const Params q = paramsOf(r);
    const uint32_t s = static_cast<uint32_t>(gmGmkLandPhaseStep[r.flags & GM_GMK_LAND_SPEED]);
    const uint32_t phase = static_cast<uint32_t>(w->phase) & 0xFFFF;
    FX32 x = 0;
    FX32 y = 0;
    if (q.b2 == 0 && q.b3 == 0) {
        // Extents 0 and 0: the platform sits at the offset point.
        x = w->gmk.com.spawnX + q.b0 * kPx;
        y = w->gmk.com.spawnY + q.b1 * kPx;
    } else if (r.type == kRectType) {
        const Rect rc = rectOf(q);
        // A lap is 4096 units. That divides the 32-bit range, so a wrapping counter causes no
        // jump.
        const uint32_t u = (phase + s * frameCounter()) & 0xFFF;
        const int32_t d = static_cast<int32_t>(u) * rc.p / 4096;
        int32_t px = 0;
        int32_t py = 0;
        rectPoint(rc, d, (r.flags & GM_GMK_LAND_REVERSE) != 0, &px, &py);
        x = w->gmk.com.spawnX + px * kPx;
        y = w->gmk.com.spawnY + py * kPx;
    } else {
        uint32_t a = phase;
        if (!(r.flags & GM_GMK_LAND_TRIGGERED)) {
            a = phase + s * frameCounter();
        } else if (w->trigger != 0) {
            a = phase + s * (static_cast<uint32_t>(w->trigger) & 0xFFFF);
            // Counts the platform's own frames in the low ten bits. Wrapping at 1024 does not
            // show, because a cycle is 1024 units and the step is whole. The started bit is
            // carried over so that trigger stays nonzero when the count returns to 0.
            w->trigger = ((w->trigger + 1) & 0x3FF) | (w->trigger & GM_GMK_LAND_STARTED);
        }
        a &= 0x3FF;
        const uint32_t angle = a * 64;
        // Half a turn flips the sign of the sine, so reverse mirrors the path in x and leaves y
        // alone.
        const uint32_t angleX = (r.flags & GM_GMK_LAND_REVERSE) ? angle + 0x8000 : angle;
        x = w->centreX * kPx + (q.b2 / 2) * sinFx(angleX);
        y = w->centreY * kPx + (q.b3 / 2) * sinFx(angle);
    }
    // Must be taken before pos is overwritten; it is the distance moved this frame.
    obj->frameMove.x = x - obj->pos.x;
    obj->frameMove.y = y - obj->pos.y;
    obj->pos.x = x;
    obj->pos.y = y;
}

void gmGmkLandMain(GM_OBJ_WORK* obj) {
    GM_GMK_LAND_WORK* w = work(obj);
    GM_ENE_COM_WORK& c = w->gmk.com;
    const GM_MAP_EVENT_REC& r = recordOf(obj);
    // Once the fall has begun, placing the platform again would pull it back onto its path.
    if (w->ridden < GM_GMK_LAND_FALL_AFTER)
        gmGmkLandMove(obj);
    GM_OBJ_WORK* rider = c.collBlock.rider;
    // The block's rider may have stepped onto something else since, so the player's own rideObj
    // has to agree.
    if (rider != nullptr && rider->rideObj == obj) {
        // Not cleared here: after one ride the countdown goes on even if the player jumps off.
        c.eneFlag |= GM_GMK_LAND_RIDDEN;
        // The platform is drawn a pixel lower under the rider; a model mirrored in y needs the
        // opposite sign.
        obj->drawOffset.y = (obj->dispFlags & GM_DISP_MIRROR_Y) ? -kPx : kPx;
    } else {
        obj->drawOffset.y = 0;
    }
    if (!(c.eneFlag & GM_GMK_LAND_RIDDEN))
        return;
    // The count stops at the limit, so this block runs once.
    if ((r.flags & GM_GMK_LAND_FALLS) && w->ridden < GM_GMK_LAND_FALL_AFTER &&
        ++w->ridden == GM_GMK_LAND_FALL_AFTER) {
        // Removes the last step of the path, so the fall starts from rest.
        obj->prevPos = obj->pos;
        obj->frameMove = GM_OBJ_VEC{};
        obj->moveFlags &= ~GM_MOVE_NO_POST;
        obj->moveFlags |= GM_MOVE_GRAVITY;
        obj->fallLimit = kFallLimit;
        if (r.type == kLargeType) {
            // This type needs terrain in order to land, and gmGmkLandLanded then waits for the
            // ground.
            obj->moveFlags &= ~GM_MOVE_NO_TERRAIN;
            obj->moveFlags |= GM_MOVE_NO_WALL_PROBE;
            obj->stateProc = gmGmkLandLanded;
        } else {
            // Falls until the range check removes it.
            obj->stateProc = nullptr;
        }
    }
    // Set after this frame's move, so the platform sets off on the next one. Repeating it on later
    // frames changes nothing.
    if (r.flags & GM_GMK_LAND_TRIGGERED)
        w->trigger |= GM_GMK_LAND_STARTED;
}

void gmGmkLandLanded(GM_OBJ_WORK* obj) {
    if (!(obj->moveFlags & GM_MOVE_ON_GROUND))
        return;
    // After landing, terrain checks are switched off and no state is left to run.
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    obj->stateProc = nullptr;
}

void gmGmkLandSpin(GM_OBJ_WORK* obj) {
    obj->angle.z = static_cast<uint16_t>(obj->angle.z + work(obj)->turn);
}

GM_OBJ_WORK* gmGmkLandCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr)
        return nullptr;
    const int32_t zone = gmGmkLandZone();
    const GM_GMK_LAND_KIND* k = zone >= 0 ? gmGmkLandKindOf(record->type, zone) : nullptr;
    if (k == nullptr) {
        std::fprintf(stderr, "gmGmkLand: no platform of type %u in this zone; nothing is made\n",
                     static_cast<unsigned>(record->type));
        gmGmkDecline(record);
        return nullptr;
    }
    // The same number selects the model and, where the zone has them, its motion and material
    // motion.
    const int32_t m = k->model[zone];
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_LAND_WORK), GM_GMK_PRIORITY_CARRIER,
                                 &gmGmkLandFamily, m);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    if (zone == kZoneWithMotions) {
        gmGmkLoadMotion(obj, kMotionSlot);
        gmGmkChangeMotion(obj, m, true);
        gmGmkLoadMatMotion(obj, kMatMotionSlot);
        objSetModelMatMotion(obj->model, m);
    } else if (zone == kFinalZone) {
        gmGmkLoadMatMotion(obj, kFinalMatMotionSlot);
        objSetModelMatMotion(obj->model, m);
        obj->dispFlags |= GM_DISP_LOOP;
    }
    setBlock(g, *k, record->flags);
    // This type can land after its fall, so the box it probes the terrain with is made to match
    // its block.
    if (record->type == kLargeType) {
        obj->probeBox[0] = k->left;
        obj->probeBox[1] = k->top;
        obj->probeBox[2] = static_cast<int16_t>(k->left + k->width);
        obj->probeBox[3] = static_cast<int16_t>(k->top + k->height);
    }
    setPieceFlags(obj, -32 * kPx);
    // Comes after gmGmkCreate, as it reads the spawn position and the record from the work.
    gmGmkLandInitMotion(obj);
    return obj;
}

GM_OBJ_WORK* gmGmkLandSpinCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_OBJ_WORK* obj = makePiece(record, x, y, kSpinModel, -40 * kPx);
    if (obj == nullptr)
        return nullptr;
    const int32_t speed = record != nullptr ? static_cast<int8_t>(record->param[0]) : 0;
    // The parameter is signed, in tenths of 256 angle units a frame: 10 turns the piece once in
    // 256 frames, -5 turns it backwards at half that speed.
    work(obj)->turn = speed * 256 / 10;
    obj->stateProc = gmGmkLandSpin;
    return obj;
}

GM_OBJ_WORK* gmGmkLandAnimCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_OBJ_WORK* obj = makePiece(record, x, y, kAnimModel, -48 * kPx);
    if (obj == nullptr)
        return nullptr;
    gmGmkLoadMatMotion(obj, kAnimMatMotionSlot);
    GM_OBJ_MODEL* model = obj->model;
    objSetModelMatMotion(model, 0);
    obj->dispFlags |= GM_DISP_LOOP;
    if (record != nullptr) {
        uint16_t angle = record->type == kAnimTurnedType ? 0xC000 : 0;
        // The sum wraps at a full turn: 0xC000 plus the half turn gives 0x4000.
        if (record->flags & 0x1)
            angle = static_cast<uint16_t>(angle + 0x8000);
        obj->angle.z = angle;
        // Tenths again, so 15 means 1.5. A value of 0 keeps the speed the model already has. This
        // has to precede the start frame, which is worked out from the speed.
        if (model != nullptr && record->param[0] != 0)
            model->matSpeed = static_cast<float>(record->param[0]) / 10.0f;
    }
    if (model != nullptr)
        model->matFrame = gmGmkLandAnimStartFrame(model);
    obj->stateProc = nullptr;
    return obj;
}

// Uses the stage counter, so pieces created at different times show the same frame if length and
// speed match. Without a material motion the length stays 0 and so does the start frame.
float gmGmkLandAnimStartFrame(const GM_OBJ_MODEL* model) {
    float start = 0.0f;
    float end = 0.0f;
    if (model->motion != nullptr && kyMotionGetMaterial(model->motion) != nullptr)
        kyMotionGetMaterialFrameRange(model->motion, &start, &end);
    return gmGmkLandStepFrame(end - start, model->matSpeed, frameCounter());
}

// Returns how far a looping motion has got after the given number of frames. Length 60 at speed
// 1.5 has a period of 40, so frame 100 is 2.5 turns, and the half left over gives 30.
float gmGmkLandStepFrame(float length, float speed, uint32_t frame) {
    // An empty or missing motion, or no speed, starts at frame 0.
    if (!(length > 0.0f) || !(speed > 0.0f))
        return 0.0f;
    const float period = length / speed;
    const float turns = static_cast<float>(frame) / period;
    return length * (turns - std::floor(turns));
}

void gmGmkLandBuild() {
    const int32_t zone = gmGmkLandZone();
    // The family holds the set of one zone, and in a stage without one nothing is built.
    // gmGmkLandCreate makes the same zone check and declines there.
    if (zone >= 0)
        gmGmkFamilyBuild(&gmGmkLandFamily, kModelSlots[zone], kTextureSlots[zone]);
}

void gmGmkLandRelease() { gmGmkFamilyRelease(&gmGmkLandFamily); }
