// The objects' terrain response: after each movement sub-step an object
// probes the map and the object blocks from points on its collision box, is
// pushed out of walls, floors and ceilings, snapped onto the ground, takes
// the ground's angle, and has its contact flags set and its speed stopped
// against what it hits. Everything works in the object's own orientation, so
// walls and ceilings are run like floors.
#include "game/stage/gm_map_obj.h"

#include <algorithm>

#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gm_obj_work.h"
#include "game/stage/gm_map_coll.h"
#include "game/stage/gm_map_coll_local.h"
#include "game/system/object/gs_fx.h"

namespace {

// Settles an object against terrain and object blocks after a movement sub-step.
// gmMapObjectCollide is the entry: a first wall pass pushes the object out sideways, the ground
// probe then handles feet, angle and head, and a second wall pass at the settled position sets the
// wall flags and stops the speed. Distances are whole pixels along the probe direction, negative
// when the point is inside something. The steps pass results on through the object itself, in its
// position, moveFlags, collResult and rideObj, so their order matters.
int32_t absolute(int32_t v) { return v < 0 ? -v : v; }

// Rounds to the nearest quarter turn: 0x1FFF gives 0, 0x2000 gives 1, and 0xE000 is 0 again.
uint32_t quadrant(uint32_t angle) { return (((angle & 0xFFFF) + 0x2000) >> 14) & 3; }

bool inAir(const GM_OBJ_WORK* obj) { return (obj->moveFlags & GM_MOVE_IN_AIR) != 0; }
bool standing(const GM_OBJ_WORK* obj) { return (obj->moveFlags & GM_MOVE_ON_GROUND) != 0; }

// The quadrant the feet point into.
uint32_t footQuadrant(const GM_OBJ_WORK* obj) {
    // In the air the body's own angle is ignored, so a spinning object still has its feet toward
    // the movement frame's down.
    uint32_t q = inAir(obj) ? 0 : quadrant(obj->angle.z);
    if (obj->moveAngle != 0)
        q += quadrant(obj->moveAngle);
    return q & 3;
}

// The movement toward the feet.
FX32 speedTowardFeet(const GM_OBJ_WORK* obj, uint32_t q) {
    // Positive means moving toward the feet, matching the directions feetOf gives: down, left, up,
    // right for quadrants 0 to 3.
    switch (q) {
        case 0: return obj->frameMove.y;
        case 1: return -obj->frameMove.x;
        case 2: return -obj->frameMove.y;
        default: return obj->frameMove.x;
    }
}

uint16_t probeFlags(const GM_OBJ_WORK* obj) {
    uint16_t flags = (obj->objFlags & GM_OBJ_COLL_LAYER1) ? GM_PROBE_LAYER1 : 0;
    if (obj->moveFlags & GM_MOVE_LIMITS_SOLID)
        flags |= GM_PROBE_LIMITS_SOLID;
    // GM_MOVE_ONE_WAY_OFF wins over GM_MOVE_ONE_WAY_SOLID: with both set, one-way cells still
    // count as empty.
    if ((obj->moveFlags & GM_MOVE_ONE_WAY_OFF) || !(obj->moveFlags & GM_MOVE_ONE_WAY_SOLID))
        flags |= GM_PROBE_ONE_WAY_EMPTY;
    return flags;
}

bool deep(const GM_OBJ_WORK* obj) { return (obj->moveFlags & GM_MOVE_DEEP_PUSH) != 0; }

// A point relative to the object's pixel position.
struct Offset {
    int32_t x;
    int32_t y;
};

// The object's pixel position while a routine corrects it.
struct Pixel {
    int32_t x;
    int32_t y;

    // A negative distance backs out of the surface: -3 with GM_PROBE_DOWN moves the pixel up by 3.
    void move(int32_t d, uint16_t dir) {
        switch (dir) {
            case GM_PROBE_RIGHT: x += d; break;
            case GM_PROBE_LEFT: x -= d; break;
            case GM_PROBE_UP: y -= d; break;
            default: y += d; break;
        }
    }
};

Pixel pixelOf(const GM_OBJ_WORK* obj) { return Pixel{obj->pos.x >> 12, obj->pos.y >> 12}; }

// The whole pixel with the fraction of the old coordinate.
FX32 withFraction(int32_t pixel, FX32 old) {
    // The shift is done unsigned because the pixel may be negative. A pixel of 3 with an old
    // fraction of 0x400 gives 0x3400.
    return static_cast<FX32>(static_cast<uint32_t>(pixel) << 12) | (old & 0xFFF);
}

// The map and the object blocks at one point.
int32_t probeAt(GM_OBJ_WORK* obj, const Pixel& p, Offset o, uint16_t dir, uint16_t flags,
                uint16_t* angle = nullptr, int32_t* attribute = nullptr) {
    GM_COLL_PROBE probe{p.x + o.x, p.y + o.y, angle, attribute, flags, dir};
    return gmMapProbeTerrainAndObjects(&probe, obj);
}

// The object blocks alone at one point.
int32_t probeBlocksAt(GM_OBJ_WORK* obj, const Pixel& p, Offset o, uint16_t dir, uint16_t flags,
                      uint16_t* angle = nullptr) {
    GM_COLL_PROBE probe{p.x + o.x, p.y + o.y, angle, nullptr, flags, dir};
    return gmMapProbeObjects(obj, &probe);
}

int32_t smaller(int32_t a, int32_t b) { return a < b ? a : b; }

// The result bits of a surface's attribute.
void noteAttribute(GM_OBJ_WORK* obj, int32_t attribute) {
    // Bits are only added here, so both feet and the middle point contribute; gmMapObjectCollide
    // clears them at the start of a step.
    if (attribute & GM_COLL_ATTR_KEEP_ANGLE)
        obj->collResult |= 0x1;
    if (attribute & GM_COLL_ATTR_STEEP)
        obj->collResult |= 0x4;
}

bool forbidsLanding(const GM_OBJ_WORK* obj, uint32_t q) {
    // Both halves of the mask count: for quadrant 2, either bit 2 or bit 6 forbids landing.
    return ((obj->noLandMask >> q) & 1) || ((obj->noLandMask >> (q + 4)) & 1);
}

// A wall pass's two points and direction, by the quadrant of the facing
// angle; sign is +1 or -1 for the marked coordinates.
struct WallPair {
    uint16_t dir;
    Offset first;   // at the feet
    Offset second;  // at the head
};

// probeExt holds two values per quadrant: the first pushes the points outward, the second lifts
// the foot point. h lowers the head point from the top of the box. Facing right while upright
// gives quadrant 3 and sign -1: x is x1 + w[6], and y is y1 - w[7] at the feet and y0 + h at the
// head.
WallPair wallPair(const GM_OBJ_WORK* obj, uint32_t fq, int32_t sign, int32_t h) {
    const int32_t x0 = obj->probeBox[0];
    const int32_t y0 = obj->probeBox[1];
    const int32_t x1 = obj->probeBox[2];
    const int32_t y1 = obj->probeBox[3];
    const int8_t* w = obj->probeExt;
    switch (fq) {
        case 0:
            return {GM_PROBE_DOWN, {sign * (y1 - w[1]), x1 + w[0]}, {sign * (y0 + h), x1 + w[0]}};
        case 1:
            return {GM_PROBE_LEFT, {x0 - w[2], sign * (y1 - w[3])}, {x0 - w[2], sign * (y0 + h)}};
        case 2:
            return {GM_PROBE_UP, {-sign * (y1 - w[5]), x0 - w[4]}, {-sign * (y0 + h), x0 - w[4]}};
        default:
            return {
                GM_PROBE_RIGHT, {x1 + w[6], -sign * (y1 - w[7])}, {x1 + w[6], -sign * (y0 + h)}};
    }
}

// A wall stops the object when it moves into it.
void stopAgainstWall(GM_OBJ_WORK* obj, uint16_t dir, FX32 v) {
    if (obj->moveFlags & GM_MOVE_NO_WALL_STOP)
        return;
    // v is the x movement for even quadrants of moveAngle and the y movement for odd ones, so it
    // is compared with walls on that axis. An object moving away from a touching wall keeps its
    // speed.
    bool into;
    if (quadrant(obj->moveAngle) % 2 == 0)
        into = (dir == GM_PROBE_LEFT && v < 0) || (dir == GM_PROBE_RIGHT && v > 0);
    else
        into = (dir == GM_PROBE_UP && v < 0) || (dir == GM_PROBE_DOWN && v > 0);
    if (!into)
        return;
    // Cleared even when GM_MOVE_KEEP_VEL_X saves the x velocity below.
    obj->groundSpeed = 0;
    if (!(obj->moveFlags & GM_MOVE_KEEP_VEL_X))
        obj->vel.x = 0;
}

// Moves a fraction to the middle of its pixel from the side the movement
// comes from.
FX32 centreFraction(FX32 c, bool forward) {
    const FX32 f = c & 0xFFF;
    // The pixel never changes. Moving forward, 0x5C00 becomes 0x5800 and 0x5300 stays, which keeps
    // a leftover fraction from carrying the object straight into the next pixel.
    if ((forward && f > 0x800) || (!forward && f < 0x800))
        return (c & ~0xFFF) | 0x800;
    return c;
}

// Relies on opposite directions differing in the lowest bit alone.
uint16_t reverse(uint16_t dir) { return static_cast<uint16_t>(dir ^ 1); }

// The ground probe's feet, one-way test offset and direction.
struct Feet {
    uint16_t dir;
    Offset a;
    Offset b;
    Offset oneWay;
};

// Uses the second half of probeExt, two values per quadrant, to widen or narrow the stance. The
// one-way offset moves the test points from the feet back toward the body: by the ledge margin in
// quadrants 0 and 2, and to the box's half width in the others. With y1 = 16 and x1 = 8, quadrant
// 1 has its feet at x -16 and its test points at -8.
Feet feetOf(const GM_OBJ_WORK* obj, uint32_t q) {
    const int32_t x0 = obj->probeBox[0];
    const int32_t x1 = obj->probeBox[2];
    const int32_t y1 = obj->probeBox[3];
    const int8_t* g = obj->probeExt + 8;
    const int32_t e = gmObjSys.ledgeMargin;
    switch (q) {
        case 0: return {GM_PROBE_DOWN, {x1 + g[0], y1}, {x0 - g[1], y1}, {0, -e}};
        case 1: return {GM_PROBE_LEFT, {-y1, x0 - g[3]}, {-y1, x1 + g[2]}, {y1 - absolute(x1), 0}};
        case 2: return {GM_PROBE_UP, {x1 + g[4], -y1}, {x0 - g[5], -y1}, {0, e}};
        default: return {GM_PROBE_RIGHT, {y1, x0 - g[7]}, {y1, x1 + g[6]}, {absolute(x0) - y1, 0}};
    }
}

Offset plus(Offset a, Offset b) { return {a.x + b.x, a.y + b.y}; }

}  // namespace

// Probes from the head end of the box, two pixels in from its sides, away from the feet. The
// result is 0 for a free or touching head, or the overlap as a negative number; the wall probe
// uses it to keep its head point out of the ceiling.
int32_t gmMapObjectHeadClearance(GM_OBJ_WORK* obj) {
    const int32_t x0 = obj->probeBox[0];
    const int32_t y0 = obj->probeBox[1];
    const int32_t x1 = obj->probeBox[2];
    Offset first{};
    Offset second{};
    uint16_t dir = GM_PROBE_UP;
    switch (footQuadrant(obj)) {
        case 0: first = {x1 - 2, y0}, second = {x0 + 2, y0}, dir = GM_PROBE_UP; break;
        case 1: first = {-y0, x0 + 2}, second = {-y0, x1 - 2}, dir = GM_PROBE_RIGHT; break;
        case 2: first = {x1 - 2, -y0}, second = {x0 + 2, -y0}, dir = GM_PROBE_DOWN; break;
        default: first = {y0, x0 + 2}, second = {y0, x1 - 2}, dir = GM_PROBE_LEFT; break;
    }
    const Pixel p = pixelOf(obj);
    const uint16_t flags = probeFlags(obj);
    const int32_t d =
        smaller(probeAt(obj, p, first, dir, flags), probeAt(obj, p, second, dir, flags));
    return d <= 0 ? d : 0;
}

void gmMapObjectWallProbe(GM_OBJ_WORK* obj, int32_t pass, FX32 v) {
    const uint32_t body = obj->angle.z;
    const uint32_t ground = obj->moveAngle;
    const bool facingLeft = (obj->dispFlags & GM_DISP_MIRROR_X) != 0;
    // f becomes the angle of the object's front and m tells whether the cross coordinates are
    // mirrored. On the ground with a body angle of 0x8000, facing right: 0xC000 is negated to
    // 0x4000, then 0x8000 is added, giving 0xC000, the right side again. m flips twice, so the
    // foot point lies at -(y1 - w[7]), above the position.
    uint32_t f = quadrant(body) == 2 ? 0xC000 : 0x4000;
    bool m = false;
    if (!facingLeft) {
        f = 0u - f;
        m = true;
    }
    f += ground;
    if (quadrant(ground) == 2) {
        f += 0x8000;
        m = !m;
    }
    if (quadrant(body) == 2)
        m = !m;
    if (!inAir(obj))
        f += body;

    const int32_t c = gmMapObjectHeadClearance(obj);
    // A head 6 pixels inside a ceiling gives h = 7, one pixel clear of it, so that the ceiling is
    // not taken for a wall. Overlaps up to 3 keep the usual 4.
    int32_t h = c < -3 ? 1 - c : 4;
    // Keeps the head point at least one pixel above the bottom of the box when the box is low.
    const int32_t tallest = obj->probeBox[3] - obj->probeBox[1] - 1;
    if (h > tallest)
        h = tallest;

    const uint16_t flags = probeFlags(obj) | GM_PROBE_ONE_WAY_EMPTY;
    Pixel p = pixelOf(obj);
    // Captures p by reference, so in pass 0 the back is measured after the front's push.
    auto distance = [&](const WallPair& pair) {
        // On a tie the head point counts; the distances are the same.
        return smaller(probeAt(obj, p, pair.first, pair.dir, flags),
                       probeAt(obj, p, pair.second, pair.dir, flags));
    };
    auto alsoVerticalStop = [&](uint16_t dir) {
        // For a front wall met in a vertical direction the ground speed ends whatever way the
        // object moves, except under special stage rules.
        if (gm_coll::isVertical(dir) && !(obj->moveFlags & GM_MOVE_NO_WALL_STOP) &&
            !gm_coll::specialStageRules())
            obj->groundSpeed = 0;
    };

    const WallPair front = wallPair(obj, quadrant(f), m ? -1 : 1, h);
    const int32_t dF = distance(front);
    // A distance of 0, just touching, already counts as a hit; in pass 0 it moves nothing.
    const bool frontHit = dF < 1;
    if (frontHit) {
        if (pass == 0) {
            p.move(dF, front.dir);
        } else {
            obj->moveFlags |= GM_MOVE_WALL_FRONT;
            stopAgainstWall(obj, front.dir, v);
            alsoVerticalStop(front.dir);
        }
    }

    const WallPair back = wallPair(obj, quadrant(f + 0x8000), m ? 1 : -1, h);
    const int32_t dB = distance(back);
    const bool backHit = dB < 1;
    if (backHit) {
        if (pass == 0) {
            p.move(dB, back.dir);
        } else {
            // With the front already marked and neither distance negative, the back is left
            // unmarked: fitting exactly between two walls counts as a front contact.
            if (!(obj->moveFlags & GM_MOVE_WALL_FRONT) || dF < 0 || dB < 0)
                obj->moveFlags |= GM_MOVE_WALL_BACK;
            stopAgainstWall(obj, back.dir, v);
        }
    }
    if (pass != 0)
        return;

    obj->pos.y = withFraction(p.y, obj->pos.y);
    const GM_OBJ_WORK* side = obj->sideObj;
    if (side != nullptr && side->frameMove.x == 0 && side->frameMove.y != 0) {
        // Pressed by something that moves only up or down: x is corrected by
        // no more than this step's own movement.
        const FX32 delta =
            (obj->pos.x & ~0xFFF) - static_cast<FX32>(static_cast<uint32_t>(p.x) << 12);
        // v is rounded up to whole pixels: a movement of 0x1800 allows a push of up to 2 pixels to
        // the left, and no movement allows none. A larger correction is dropped and x stays.
        if ((delta > 0 && delta <= ((v + 0xFFF) & ~0xFFF)) ||
            (delta < 0 && ((v - 0xFFF) & ~0xFFF) <= delta))
            obj->pos.x = withFraction(p.x, obj->pos.x);
    } else {
        obj->pos.x = withFraction(p.x, obj->pos.x);
    }

    if ((frontHit || backHit) && v != 0) {
        const bool s = ground == 0xC000 ? v < 0 : v > 0;
        // True when the object moves forward with no wall behind, or backward with one behind, so
        // the fraction is trimmed just when the movement heads for the wall that was hit.
        if ((s != facingLeft) != backHit) {
            FX32& across = gm_coll::isVertical(front.dir) ? obj->pos.y : obj->pos.x;
            across = centreFraction(across, v > 0);
        }
    }
}

void gmMapObjectGroundProbe(GM_OBJ_WORK* obj) {
    uint16_t flags = probeFlags(obj);
    Pixel p = pixelOf(obj);
    const uint32_t q = footQuadrant(obj);
    const Feet feet = feetOf(obj, q);
    const uint16_t dir = feet.dir;
    GM_OBJ_WORK* const rideAtEntry = obj->rideObj;
    // Both start from the present angle, so a probe that reports no angle leaves the object as it
    // is turned.
    uint16_t angA = obj->angle.z;
    uint16_t angB = obj->angle.z;
    const FX32 vf = speedTowardFeet(obj, q);

    // The one-way state: one-way cells hold only once the feet are clear of them.
    if (!(obj->moveFlags & GM_MOVE_ONE_WAY_OFF)) {
        // Coming from the air, the points behind the feet are probed with one-way cells solid. An
        // overlap there means the object is still passing through, so those cells must not hold it
        // yet.
        if (!(obj->moveFlags & GM_MOVE_WAS_ON_GROUND)) {
            GM_OBJ_WORK* const ride = obj->rideObj;
            const uint16_t solid = flags & ~GM_PROBE_ONE_WAY_EMPTY;
            const int32_t dA = probeAt(obj, p, plus(feet.a, feet.oneWay), dir, solid);
            const int32_t dB = probeAt(obj, p, plus(feet.b, feet.oneWay), dir, solid);
            // These probes only test the one-way state, so a block they meet must not become the
            // one ridden.
            obj->rideObj = ride;
            if (dA < 0 || dB < 0)
                obj->moveFlags &= ~GM_MOVE_ONE_WAY_SOLID;
            else
                obj->moveFlags |= GM_MOVE_ONE_WAY_SOLID;
        } else if (gm_coll::isVertical(dir) || (obj->prevCollResult & 0x4)) {
            // An object that was already standing keeps one-way cells solid under it on floors and
            // ceilings; on walls it does so just when the last step met a steep surface.
            obj->moveFlags |= GM_MOVE_ONE_WAY_SOLID;
        } else {
            obj->moveFlags &= ~GM_MOVE_ONE_WAY_SOLID;
        }
        // The empty bit is only added here. If it was set on entry it stays for the rest of this
        // probe, and a change to solid shows from the next probeFlags call on.
        if (!(obj->moveFlags & GM_MOVE_ONE_WAY_SOLID))
            flags |= GM_PROBE_ONE_WAY_EMPTY;
    }

    // The feet.
    int32_t attrA = 0;
    int32_t dA = probeAt(obj, p, feet.a, dir, flags, &angA, &attrA);
    noteAttribute(obj, attrA);
    int32_t attrB = 0;
    int32_t dB = probeAt(obj, p, feet.b, dir, flags, &angB, &attrB);
    noteAttribute(obj, attrB);

    // Object blocks narrower than the feet's span.
    if ((obj->moveFlags & GM_MOVE_SCAN_BLOCKS) && !(obj->moveFlags & GM_MOVE_NO_OBJ_BLOCKS)) {
        // Feet at x -8 and 8 scan from -7 to 6. On walls both feet share one x, the span is 0 and
        // the loop does not run.
        const int32_t low = smaller(feet.a.x, feet.b.x);
        const int32_t span = absolute(feet.a.x - feet.b.x);
        for (int32_t x = low + 1; x <= low + span - 2; ++x) {
            uint16_t angle = obj->angle.z;
            const int32_t d = probeBlocksAt(obj, p, Offset{x, feet.a.y}, dir, flags, &angle);
            // A nearer block replaces foot A's distance and angle, and then competes with foot B
            // like any foot result.
            if (d < dA) {
                dA = d;
                angA = angle;
            }
        }
    }

    // The middle counts for its links and its attribute only.
    {
        // Halfway between the feet when they lie on opposite sides of the position: -8 + (8 + 8) /
        // 2 = 0. The distance found there is dropped, so it can neither lift nor hold the object.
        Offset middle{};
        if (q % 2 == 0)
            middle = {smaller(feet.a.x, feet.b.x) + (absolute(feet.a.x) + absolute(feet.b.x)) / 2,
                      feet.b.y};
        else
            middle = {feet.a.x,
                      smaller(feet.a.y, feet.b.y) + (absolute(feet.a.y) + absolute(feet.b.y)) / 2};
        int32_t attr = 0;
        probeAt(obj, p, middle, dir, flags, nullptr, &attr);
        noteAttribute(obj, attr);
    }

    // A steep surface does not take a falling object.
    if ((obj->collResult & 0x4) && inAir(obj) && vf >= 1 && !(obj->collResult & 0x1)) {
        auto steep = [](uint32_t a) {
            a &= 0xFFFF;
            return a >= 0x4000 && a <= 0xC000;
        };
        // With the movement angle added, anything from vertical wall to ceiling refuses the
        // landing. 24 stands for no ground: an airborne object does nothing with a positive
        // distance above 1.
        if (steep(angA + obj->moveAngle) || steep(obj->moveAngle + angB))
            dA = dB = 24;
    }

    const int32_t d = smaller(dA, dB);
    const bool forbidden = forbidsLanding(obj, q);
    bool deepPush = false;
    if (d == 0) {
        // An object rising in the air, or kept off by noLandMask, may touch the surface without
        // landing. The flag is merely not set; it is not cleared here.
        if (!((inAir(obj) && obj->vel.y < 0) || forbidden))
            obj->moveFlags |= GM_MOVE_ON_GROUND;
    } else if (d < 0) {
        if (!((inAir(obj) && vf < 0) || forbidden))
            obj->moveFlags |= GM_MOVE_ON_GROUND;
        // The push is limited, so that a surface far inside the body does not throw the object
        // across it: 14 pixels when standing, or 28 with GM_MOVE_DEEP_PUSH, which needs no
        // standing.
        if ((!deep(obj) && d >= -14 && standing(obj)) || (deep(obj) && d >= -28)) {
            p.move(d, dir);
            obj->moveFlags &= ~GM_MOVE_GROUND_NEAR;
            deepPush = deep(obj) && d < -16;
        }
    } else {
        if (d == 1)
            obj->moveFlags |= GM_MOVE_GROUND_NEAR;
        if (!inAir(obj)) {
            // Holds the object to ground that falls away, further the faster it moves: a step of
            // 0x5800 gives 5 + 3 = 8, so a gap of 8 is closed and one of 9 makes it leave the
            // ground. The limit is 11.
            int32_t reach = (absolute(obj->frameMove.x) >> 12) + 3;
            if (reach > 11)
                reach = 11;
            if (d > reach || forbidden) {
                obj->moveFlags &= ~GM_MOVE_ON_GROUND;
            } else {
                obj->moveFlags |= GM_MOVE_ON_GROUND;
                p.move(d, dir);
                if (!(obj->moveFlags & (GM_MOVE_NO_OBJ_BLOCKS | GM_MOVE_GROUND_MOTION)) &&
                    obj->sideObj == nullptr) {
                    // Probes again from the snapped position for the links to the blocks
                    // underfoot; the distances are not used.
                    probeBlocksAt(obj, p, feet.a, dir, flags);
                    probeBlocksAt(obj, p, feet.b, dir, flags);
                }
            }
        }
    }

    // Probing can change rideObj, and an object that did not end up standing must not keep a link
    // found by the way.
    if (!standing(obj))
        obj->rideObj = rideAtEntry;

    if (standing(obj) && !(obj->moveFlags & GM_MOVE_KEEP_ANGLE)) {
        if (!(obj->collResult & 0x1) && (obj->moveFlags & GM_MOVE_GROUND_MOTION)) {
            uint16_t surface = angA;
            // The nearer foot gives the angle. On a tie the foot whose angle is closer to the
            // present one wins, so the object does not flip between two surfaces at an edge.
            if (dB < dA) {
                surface = angB;
            } else if (dA == dB) {
                const int32_t now = static_cast<uint16_t>(obj->moveAngle + obj->angle.z);
                if (absolute(angB - now) < absolute(angA - now))
                    surface = angB;
            }
            // angle.z is relative to moveAngle: a surface of 0x5000 under a movement angle of
            // 0x4000 gives 0x1000.
            const uint16_t target = static_cast<uint16_t>(surface - obj->moveAngle);
            obj->angle.z =
                (obj->moveFlags & GM_MOVE_EASE_ANGLE)
                    ? static_cast<uint16_t>(objApproachAngle(obj->angle.z, target, 0x100))
                    : target;
        } else if (gm_coll::specialStageRules() && !gm_coll::specialBallScripted()) {
            // The maze ball keeps its own angle: the floor's tilt against
            // the maze's rotation, within a quarter turn, every frame it
            // stands, so that a turned maze makes it roll.
            const uint32_t rotation = gmMainWork.stageAngle;
            // A rotation of 0 gives 0, 0x1000 gives 0xF000, and 0x4000 gives 0 again, since after
            // a quarter turn another side of the maze is the floor.
            obj->angle.z = static_cast<uint16_t>(0x2000 - ((rotation - 0x2000) & 0x3FFF));
        }
        if (!(obj->moveFlags & (GM_MOVE_KEEP_VEL_X | GM_MOVE_NO_WALL_STOP))) {
            // Removes the velocity that points into the surface and leaves movement away from it
            // alone.
            switch (inAir(obj) ? 0 : quadrant(obj->angle.z)) {
                case 1:
                    if (obj->vel.x < 0)
                        obj->vel.x = 0;
                    break;
                case 2:
                    if (obj->vel.y < 0)
                        obj->vel.y = 0;
                    break;
                case 3:
                    if (obj->vel.x > 0)
                        obj->vel.x = 0;
                    break;
                default:
                    if (obj->vel.y > 0) {
                        if (obj->moveFlags & GM_MOVE_SLOPE_ACCEL) {
                            const uint16_t a = static_cast<uint16_t>(
                                obj->moveAngle - gmMainWork.stageAngle + obj->angle.z);
                            // Turns falling speed into speed along the slope, and must run before
                            // vel.y is cleared. A sine of 0x800 and a vel.y of 0x4000 add 0x2000;
                            // the product is 64-bit because it can exceed 32 bits.
                            const int64_t product = static_cast<int64_t>(gsFxSin(a)) * obj->vel.y;
                            obj->vel.x += static_cast<FX32>(product >> 12);
                        }
                        obj->vel.y = 0;
                    }
                    break;
            }
        }
    }

    // The head, unless the object moves fast toward its feet.
    if (deep(obj) || vf <= 0xFF) {
        const uint16_t headFlags = flags | GM_PROBE_ONE_WAY_EMPTY;
        const uint16_t headDir = reverse(dir);
        // The head points keep the feet's spacing but start two pixels inside the opposite end of
        // the box.
        Offset ha = feet.a;
        Offset hb = feet.b;
        switch (dir) {
            case GM_PROBE_DOWN: ha.y = hb.y = obj->probeBox[1] + 2; break;
            case GM_PROBE_UP: ha.y = hb.y = obj->probeBox[3] - 2; break;
            case GM_PROBE_LEFT: ha.x = hb.x = obj->probeBox[2] - 2; break;
            default: ha.x = hb.x = obj->probeBox[0] + 2; break;
        }
        const int32_t dH = smaller(probeAt(obj, p, ha, headDir, headFlags),
                                   probeAt(obj, p, hb, headDir, headFlags));
        if (dH < 1) {
            obj->moveFlags |= GM_MOVE_CEILING;
            if ((!deep(obj) && dH >= -14) || (deep(obj) && dH >= -28)) {
                if (deepPush && standing(obj)) {
                    // The object has already been pushed up by d, so the head returns just the
                    // excess: d = -18 and dH = -25 move it back by 7, not 25. Otherwise floor and
                    // ceiling would throw it to and fro.
                    if (d > dH)
                        p.move(dH - d, headDir);
                } else {
                    p.move(dH, headDir);
                }
            }
            // In an unturned stage a ceiling stops just movement toward the head. In a turned one
            // it ends the ground speed and both velocity components, whatever the direction.
            if (gmMainWork.stageAngle == 0) {
                if (!(obj->moveFlags & (GM_MOVE_KEEP_VEL_X | GM_MOVE_NO_WALL_STOP)) && vf < 0) {
                    if (gm_coll::isVertical(headDir))
                        obj->vel.y = 0;
                    else
                        obj->vel.x = 0;
                }
            } else {
                if (!(obj->moveFlags & GM_MOVE_NO_WALL_STOP))
                    obj->groundSpeed = 0;
                if (!(obj->moveFlags & GM_MOVE_KEEP_VEL_X))
                    obj->vel = GM_OBJ_VEC{0, 0, obj->vel.z};
            }
        }
    }

    obj->pos.x = withFraction(p.x, obj->pos.x);
    obj->pos.y = withFraction(p.y, obj->pos.y);
    if (standing(obj)) {
        // Trims the fraction across the surface, so a standing object does not slip into the next
        // pixel.
        FX32& across = gm_coll::isVertical(dir) ? obj->pos.y : obj->pos.x;
        across = centreFraction(across, vf > 0);
    }
}

void gmMapObjectCollide(GM_OBJ_WORK* obj) {
    // Every probe of the step lies within the box and its probe extents of
    // the position, which the step moves by less than 128 pixels.
    int32_t reach = 0;
    // The scope's radius is the largest box side, plus the largest extent, plus 2 and 128: for 16
    // and 8 that is 154. A probe that reaches further needs a larger radius here.
    for (int16_t v : obj->probeBox)
        reach = std::max(reach, absolute(v));
    int32_t ext = absolute(gmObjSys.ledgeMargin);
    for (int8_t v : obj->probeExt)
        ext = std::max(ext, absolute(v));
    // Stays open until this function returns, so both wall passes and the ground probe run inside
    // it.
    const gm_coll::BlockScope scope(obj, obj->pos.x >> 12, obj->pos.y >> 12, reach + ext + 2 + 128);

    obj->collResult = 0;
    const bool oddGround = quadrant(obj->moveAngle) % 2 != 0;
    // The movement along the ground: y when the movement frame lies on its side, x otherwise. Both
    // wall passes must get the same value.
    const FX32 v = oddGround ? obj->frameMove.y : obj->frameMove.x;
    if (!(obj->moveFlags & GM_MOVE_NO_WALL_PROBE))
        gmMapObjectWallProbe(obj, 0, v);
    if (!(obj->moveFlags & GM_MOVE_NO_GROUND_PROBE))
        gmMapObjectGroundProbe(obj);
    // On level ground or a level ceiling the fraction across the surface is dropped after the
    // ground probe has centred it, so 0x5800 becomes 0x5000 and the object rests on a whole pixel.
    if (standing(obj) && (obj->angle.z == 0 || obj->angle.z == 0x8000)) {
        if (oddGround)
            obj->pos.x &= ~0xFFF;
        else
            obj->pos.y &= ~0xFFF;
    }
    // Runs after the ground probe so that flags and stops describe the final position, not one the
    // feet or head have since changed.
    if (!(obj->moveFlags & GM_MOVE_NO_WALL_PROBE))
        gmMapObjectWallProbe(obj, 1, v);
}
