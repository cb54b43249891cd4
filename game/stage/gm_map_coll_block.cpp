// Object collision blocks as terrain: the reads of a block's cells, the probe
// over one block and over every block committed last frame (which also sets
// the ride and touch links), and the per-frame registration and commit.
#include <algorithm>
#include <cstdio>

#include "game/include/gm_map_coll_info.h"
#include "game/include/gm_obj_coll_block.h"
#include "game/include/gm_obj_work.h"
#include "game/stage/gm_map_coll.h"
#include "game/stage/gm_map_coll_local.h"
#include "game/system/object/gs_fx.h"

namespace {

using gm_coll::cellOffset;

// Makes the collision blocks of objects act as terrain. Registration places a block for the frame,
// working out its world rectangle, mirroring and angle; the commit then turns the registered list
// into the one the probes test. A probe moves its pixel into a block's own frame, drops blocks
// beyond a margin, measures through the cells or to a solid box, and keeps the smallest distance,
// linking prober and block when they touch. A BlockScope can narrow the committed list for one
// prober beforehand, and must see no commit while it lives.
struct CollList {
    GM_OBJ_COLL_BLOCK* blocks[GM_COLL_LIST_SIZE];
    uint8_t count;
};

// Objects register into the first during a frame; the probes read the second,
// the blocks registered in the frame before.
CollList registered;
// Holds pointers, not copies: a block that registers again moves its rectangle at once for the
// probes still reading this list.
CollList committed;

// The largest near-test margin (outside special stages).
constexpr int32_t kWidestMargin = 24;

// The committed blocks a collision step can reach, in list order.
struct Scope {
    const GM_OBJ_WORK* prober;
    uint8_t count;
    uint8_t index[GM_COLL_LIST_SIZE];
};
// There is one for the whole program: a second BlockScope replaces the first, and when either ends
// the probes go back to the full list.
Scope scope;

// A block's cells are (width / 8) x (height / 8); a block whose size does not
// divide into cells is taken as a solid box. Named once per cell table.
bool hasUsableCells(const GM_OBJ_COLL_BLOCK& b) {
    if (b.cells == nullptr)
        return false;
    if (b.width % 8 == 0 && b.height % 8 == 0)
        return true;
    static const void* named[16];
    static int namedCount = 0;
    for (int i = 0; i < namedCount; ++i) {
        if (named[i] == b.cells)
            return false;
    }
    if (namedCount < 16) {
        named[namedCount++] = b.cells;
        std::fprintf(stderr,
                     "terrain collision: an object block of %u x %u pixels does not divide into "
                     "8-pixel cells; it is taken as a solid box\n",
                     static_cast<unsigned>(b.width), static_cast<unsigned>(b.height));
    }
    return false;
}

bool mirroredX(const GM_OBJ_COLL_BLOCK& b) { return (b.flags & GM_BLOCK_CUR_MIRROR_X) != 0; }
bool mirroredY(const GM_OBJ_COLL_BLOCK& b) { return (b.flags & GM_BLOCK_CUR_MIRROR_Y) != 0; }

// Gives the signed extent of the pixel's column or row: 8 is full, 0 is empty, anything else is
// partial. The outputs are written only when the result is not 0. On a mirrored axis a partial 3
// comes back as -5.
int32_t blockRead(const GM_OBJ_COLL_BLOCK& b, int32_t x, int32_t y, uint16_t flags, bool vertical,
                  uint16_t* angle, int32_t* attribute) {
    if (x < b.worldLeft || x >= b.worldRight || y < b.worldTop || y >= b.worldBottom)
        return 0;
    int32_t v = 8;
    int32_t n = 0;
    const bool mx = mirroredX(b);
    const bool my = mirroredY(b);
    if (hasUsableCells(b)) {
        const int32_t columns = b.width / 8;
        int32_t cx = (x - b.worldLeft) >> 3;
        int32_t cy = (y - b.worldTop) >> 3;
        // Both the cell and the pixel inside it are turned round. In a block 32 wide, pixel 5 lies
        // in cell 0 at offset 5; mirrored, a height read takes cell 3 at offset 2.
        if (mx)
            cx = columns - cx - 1;
        if (my)
            cy = b.height / 8 - cy - 1;
        n = cy * columns + cx;
        const uint8_t* record = b.cells + static_cast<size_t>(n) * 8;
        // A cell has 8 bytes: the high half of each is a height, picked by column, the low half a
        // width, picked by row.
        if (vertical) {
            const int32_t px = cellOffset(x - b.worldLeft);
            v = gm_coll::signedNibble(record[mx ? 7 - px : px] >> 4);
        } else {
            const int32_t py = cellOffset(y - b.worldTop);
            v = gm_coll::signedNibble(record[my ? 7 - py : py]);
        }
    }
    const uint8_t cellAttr = b.cellAttributes != nullptr ? b.cellAttributes[n / 8] : 0;
    if ((flags & GM_PROBE_ONE_WAY_EMPTY) &&
        ((b.attribute & GM_COLL_ATTR_ONE_WAY) || (cellAttr & GM_COLL_ATTR_ONE_WAY)))
        v = 0;
    // Mirroring across the read moves a partial value to the other edge.
    if (gm_coll::isPartial(v) && (vertical ? my : mx))
        v = v > 0 ? v - 8 : v + 8;
    if (v == 0)
        return 0;
    if (angle != nullptr) {
        uint32_t a = b.cellAngles != nullptr ? static_cast<uint32_t>(b.cellAngles[n]) << 8 : 0;
        if (b.flags & GM_BLOCK_TURNED)
            a += static_cast<uint16_t>(b.curAngle);
        // The turn is added first, so mirroring acts on the sum: 0x2000 becomes 0xE000 across x,
        // or 0x6000 across y.
        if (b.flags & GM_BLOCK_MIRROR_ANGLES) {
            if (mx)
                a = 0u - a;
            if (my)
                a = 0x8000u - a;
        }
        *angle = static_cast<uint16_t>(a);
    }
    if (attribute != nullptr)
        *attribute = b.attribute | cellAttr;
    return v;
}

// The probe pixel in a turned block's own frame.
void intoBlockFrame(const GM_OBJ_COLL_BLOCK& b, int32_t* px, int32_t* py) {
    if (!(b.flags & GM_BLOCK_TURNED) || b.curAngle == 0)
        return;
    // Positions have 12 fraction bits, so pixel 100 is 0x64000. The shift goes through an unsigned
    // type because the pixel may be negative.
    const FX32 ox = static_cast<FX32>(static_cast<uint32_t>(*px) << 12) - b.worldPos.x;
    const FX32 oy = static_cast<FX32>(static_cast<uint32_t>(*py) << 12) - b.worldPos.y;
    FX32 rx = 0;
    FX32 ry = 0;
    // Turning the pixel back by the block's angle lets the unturned rectangle and cells be used as
    // they are.
    objRotateFx(-static_cast<int32_t>(b.curAngle), ox, oy, &rx, &ry);
    *px = (b.worldPos.x + rx) >> 12;
    *py = (b.worldPos.y + ry) >> 12;
}

bool movesLeft(const GM_OBJ_WORK* obj) { return obj->frameMove.x < 0; }
bool movesRight(const GM_OBJ_WORK* obj) { return obj->frameMove.x > 0; }

int32_t clamp31(int32_t d) { return d > 31 ? 31 : d < -31 ? -31 : d; }

// The distance to a solid box (its world rectangle), 24 when the probe pixel
// is not in front of it.
int32_t boxDistance(const GM_OBJ_COLL_BLOCK& b, int32_t px, int32_t py, uint16_t dir) {
    const int32_t l = b.worldLeft;
    const int32_t t = b.worldTop;
    const int32_t r = b.worldRight;
    const int32_t bottom = b.worldBottom;
    switch (dir) {
        case GM_PROBE_RIGHT:
            // A pixel on the row of the top edge does not count as in front of the side. With the
            // left edge at 100, pixel 90 gives 10 and pixel 103 gives -3.
            if (px < r && t < py && py < bottom) {
                const int32_t d = clamp31(l - px);
                // An owner moving into the prober at exact contact counts as one pixel of overlap.
                return d == 0 && movesLeft(b.owner) ? -1 : d;
            }
            return 24;
        case GM_PROBE_LEFT:
            if (px > l && t < py && py < bottom) {
                const int32_t d = clamp31(px - r);
                return d == 0 && movesRight(b.owner) ? -1 : d;
            }
            return 24;
        case GM_PROBE_DOWN: return py < bottom && l < px && px < r ? clamp31(t - py) : 24;
        case GM_PROBE_UP: return py > t && l < px && px < r ? clamp31(py - bottom) : 24;
        default: return 24;
    }
}

// The foot direction of a prober and whether a probe goes toward its feet.
struct FootSide {
    // Also the largest distance at which a block is linked: 1 on the ground, 0 in the air.
    int32_t standing;  // 1 when not in the air
    bool towardFeet;
};

FootSide footSide(const GM_OBJ_WORK* p, uint16_t dir) {
    static constexpr uint16_t kFootDir[4] = {GM_PROBE_DOWN, GM_PROBE_LEFT, GM_PROBE_UP,
                                             GM_PROBE_RIGHT};
    FootSide side{1, false};
    uint16_t foot = GM_PROBE_DOWN;
    if (p->moveFlags & GM_MOVE_IN_AIR) {
        side.standing = 0;
        // Adding half a quarter turn rounds to the nearest direction: 0x3000 gives 0x5000 >> 14 =
        // 1, which is GM_PROBE_LEFT.
        foot = kFootDir[((p->angle.z + 0x2000) >> 14) & 3];
    }
    if (dir != foot)
        return side;
    bool moving = false;
    switch (foot) {
        // Down accepts no movement at all, so an airborne prober at rest still counts as going
        // toward its feet; the other directions need real movement.
        case GM_PROBE_DOWN: moving = p->frameMove.y >= 0; break;
        case GM_PROBE_LEFT: moving = p->frameMove.x < 0; break;
        case GM_PROBE_UP: moving = p->frameMove.y < 0; break;
        default: moving = p->frameMove.x > 0; break;
    }
    side.towardFeet = side.standing != 0 || moving;
    return side;
}

int32_t absolute(int32_t v) { return v < 0 ? -v : v; }

// False when no pixel within the square [x - reach, x + reach] x
// [y - reach, y + reach] can be near the block. A turned block's near region
// is bounded around its world position by its farthest corner (the turn
// rounds by at most a pixel on each axis).
bool mayBeNear(const GM_OBJ_COLL_BLOCK& b, int32_t x, int32_t y, int32_t reach) {
    // The widest margin serves special stages too, where the probe uses 16. A block may be kept
    // needlessly but must not be left out, as a scoped probe looks at no others.
    const int32_t m = kWidestMargin;
    const int32_t left = (b.worldPos.x >> 12) + b.curLeft - m;
    const int32_t top = (b.worldPos.y >> 12) + b.curTop - m;
    const int32_t right = (b.worldPos.x >> 12) + b.curLeft + b.width + m;
    const int32_t bottom = (b.worldPos.y >> 12) + b.curTop + b.height + m;
    if ((b.flags & GM_BLOCK_TURNED) && b.curAngle != 0) {
        const int32_t ox = b.worldPos.x >> 12;
        const int32_t oy = b.worldPos.y >> 12;
        const int32_t dx = std::max(absolute(left - ox), absolute(right - ox));
        const int32_t dy = std::max(absolute(top - oy), absolute(bottom - oy));
        // Whatever the turn, a corner is no farther from the world position than dx + dy: 40 and
        // 30 put it 50 away, and r is 72.
        const int32_t r = dx + dy + 2;
        return absolute(x - ox) <= r + reach && absolute(y - oy) <= r + reach;
    }
    return x + reach >= left && x - reach <= right && y + reach >= top && y - reach <= bottom;
}

}  // namespace

gm_coll::BlockScope::BlockScope(const GM_OBJ_WORK* prober, int32_t x, int32_t y, int32_t reach) {
    scope.prober = prober;
    scope.count = 0;
    // Keeps the list order, which settles ties between equally near blocks. A probe by this prober
    // from farther out than reach could miss a block.
    for (int i = 0; i < committed.count; ++i) {
        if (mayBeNear(*committed.blocks[i], x, y, reach))
            scope.index[scope.count++] = static_cast<uint8_t>(i);
    }
}

gm_coll::BlockScope::~BlockScope() { scope.prober = nullptr; }

int32_t gmMapObjBlockReadHeight(const GM_OBJ_COLL_BLOCK* block, int32_t x, int32_t y,
                                uint16_t flags, uint16_t* angle, int32_t* attribute) {
    return blockRead(*block, x, y, flags, true, angle, attribute);
}

int32_t gmMapObjBlockReadWidth(const GM_OBJ_COLL_BLOCK* block, int32_t x, int32_t y, uint16_t flags,
                               uint16_t* angle, int32_t* attribute) {
    return blockRead(*block, x, y, flags, false, angle, attribute);
}

int32_t gmMapProbeObjBlock(const GM_OBJ_COLL_BLOCK* block, GM_COLL_PROBE* probe) {
    if (probe->dir > GM_PROBE_UP)
        return 24;
    const bool vertical = gm_coll::isVertical(probe->dir);
    // Cells are counted from the block's own edge, not the map grid: with worldLeft at 13, pixel
    // 30 is 17 pixels in, at offset 1 of its cell.
    const int32_t a =
        cellOffset(vertical ? probe->y - block->worldTop : probe->x - block->worldLeft);
    return gm_coll::walkCells(probe, a, [block, probe, vertical](int32_t dx, int32_t dy) {
        return blockRead(*block, probe->x + dx, probe->y + dy, probe->flags, vertical, probe->angle,
                         probe->attribute);
    });
}

int32_t gmMapProbeObjects(GM_OBJ_WORK* prober, GM_COLL_PROBE* probe) {
    if (committed.count == 0)
        return 24;
    const FootSide side = footSide(prober, probe->dir);
    const int32_t margin = gm_coll::specialStageRules() ? 16 : 24;
    int32_t best = 24;
    const bool scoped = scope.prober == prober;
    const int count = scoped ? scope.count : committed.count;
    for (int k = 0; k < count; ++k) {
        GM_OBJ_COLL_BLOCK* b = committed.blocks[scoped ? scope.index[k] : k];
        // The box distance and the links below need an owner, so a block without one is passed
        // over.
        if (b->owner == nullptr || b->owner == prober || (b->flags & GM_BLOCK_DISABLED))
            continue;
        int32_t px = probe->x;
        int32_t py = probe->y;
        intoBlockFrame(*b, &px, &py);
        const int32_t left = (b->worldPos.x >> 12) + b->curLeft;
        const int32_t top = (b->worldPos.y >> 12) + b->curTop;
        if (px < left - margin || px > left + b->width + margin || py < top - margin ||
            py > top + b->height + margin)
            continue;
        int32_t d = 24;
        if (hasUsableCells(*b)) {
            GM_COLL_PROBE q = *probe;
            q.x = px;
            q.y = py;
            d = gmMapProbeObjBlock(b, &q);
            if (d == 0 && ((probe->dir == GM_PROBE_RIGHT && movesLeft(b->owner)) ||
                           (probe->dir == GM_PROBE_LEFT && movesRight(b->owner))))
                d = -1;
        } else if ((probe->flags & GM_PROBE_ONE_WAY_EMPTY) &&
                   (b->attribute & GM_COLL_ATTR_ONE_WAY)) {
            // A one-way box reads empty for such a probe, as one-way cells do.
            continue;
        } else {
            d = boxDistance(*b, px, py, probe->dir);
        }
        // On a tie the earlier block in the list wins.
        if (d >= best)
            continue;
        best = d;
        if (d > side.standing)
            continue;
        // A nearer block found later takes over the prober's link, while the earlier block keeps
        // the prober as its toucher until registration clears it.
        prober->sideObj = b->owner;
        b->toucher = prober;
        if (!side.towardFeet)
            continue;
        prober->rideObj = b->owner;
        b->rider = prober;
        if (probe->angle != nullptr)
            *probe->angle = static_cast<uint16_t>(*probe->angle + b->curAngle);
        if (!(b->flags & GM_BLOCK_NO_ATTRIBUTE) && probe->attribute != nullptr)
            *probe->attribute |= b->attribute & 0xFF;
    }
    return best;
}

int32_t gmMapProbeTerrainAndObjects(GM_COLL_PROBE* probe, GM_OBJ_WORK* prober) {
    // 32 is above the 24 the object probe gives for nothing near, so without the map the object
    // result is taken.
    int32_t d = (prober->moveFlags & GM_MOVE_NO_MAP) ? 32 : gmMapProbeTerrain(probe);
    if (!(prober->moveFlags & GM_MOVE_NO_OBJ_BLOCKS)) {
        const int32_t o = gmMapProbeObjects(prober, probe);
        if (o < d)
            d = o;
    }
    return d;
}

void gmMapRegisterObjectCollision(GM_OBJ_COLL_BLOCK* b) {
    if (registered.count >= GM_COLL_LIST_SIZE)
        return;
    GM_OBJ_WORK* owner = b->owner;
    if (owner != nullptr && (owner->objFlags & (GM_OBJ_DEAD | GM_OBJ_KILL)))
        return;
    // The probes set these links and registration checks them: a rider that has since moved to
    // another object is dropped, and so is a toucher below.
    if (b->rider != nullptr && b->rider->rideObj != owner)
        b->rider = nullptr;
    if (b->toucher != nullptr && b->toucher->sideObj != owner)
        b->toucher = nullptr;
    registered.blocks[registered.count++] = b;

    // Without an owner, or with GM_BLOCK_ABSOLUTE, the offset itself is the world position.
    b->worldPos = b->offset;
    if (owner != nullptr && !(b->flags & GM_BLOCK_ABSOLUTE)) {
        b->worldPos.x += owner->pos.x;
        b->worldPos.y += owner->pos.y;
        b->worldPos.z += owner->pos.z;
    }
    b->flags &= ~(GM_BLOCK_CUR_MIRROR_X | GM_BLOCK_CUR_MIRROR_Y);
    const uint32_t mirror =
        owner != nullptr ? owner->dispFlags : b->flags;  // display 0x1/0x2 or block 0x1/0x2
    if (mirror & 0x1)
        b->flags |= GM_BLOCK_CUR_MIRROR_X;
    if (mirror & 0x2)
        b->flags |= GM_BLOCK_CUR_MIRROR_Y;
    // Mirroring swaps the sides around the block's position: left -8 and width 32 cover -8 to 24,
    // and mirrored -24 to 8.
    b->curLeft = static_cast<int16_t>(mirroredX(*b) ? -(b->width + b->left) : b->left);
    b->curTop = static_cast<int16_t>(mirroredY(*b) ? -(b->height + b->top) : b->top);
    b->worldLeft = (b->worldPos.x >> 12) + b->curLeft;
    b->worldTop = (b->worldPos.y >> 12) + b->curTop;
    b->worldRight = b->worldLeft + b->width;
    b->worldBottom = b->worldTop + b->height;

    if (!(b->flags & GM_BLOCK_KEEP_ANGLE))
        b->curAngle = b->baseAngle;
    // The sum wraps at 16 bits, which leaves the angle the same: 0x7000 plus 0x2000 turns negative
    // but still means 0x9000.
    if (!(b->flags & GM_BLOCK_NO_OWNER_ANGLE) && owner != nullptr)
        b->curAngle = static_cast<int16_t>(b->curAngle + owner->moveAngle + owner->angle.z);
}

// Belongs after the frame's registrations. A second call with none in between leaves the probes an
// empty list.
void gmMapCommitCollisionList() {
    const uint8_t n = registered.count;
    for (int i = 0; i < n; ++i)
        committed.blocks[i] = registered.blocks[i];
    committed.count = n;
    for (int i = n; i < GM_COLL_LIST_SIZE; ++i)
        registered.blocks[i] = nullptr;
    registered.count = 0;
}

void gmMapForgetCollInfo() {
    gmMapCollInfo = nullptr;
    // The blocks belong to the objects that went with the manager.
    registered = CollList{};
    committed = CollList{};
}

int gmMapCollRegisteredCount() { return registered.count; }
int gmMapCollCommittedCount() { return committed.count; }
