// Hit rectangles and the collision pass. Rectangles registered during one
// frame become the next frame's check list, sorted by group, and every group
// is tested against the groups it targets.
#include <cstdio>
#include <cstring>

#include "game/system/object/gm_object.h"
#include "game/system/object/gs_fx.h"
#include "library/morwell/source/library/ky_heap.h"

namespace {

constexpr int kMaxRects = 80;
constexpr int kGroups = 8;
constexpr int kMaxArrayRects = 32;

// targetMask[g] is the union of the targets of the rectangles registered in group g, and
// groupCount[g] their number. Once the list is sorted, the counts alone say where each group's
// slice lies.
struct HitList {
    GM_HIT_RECT* rects[kMaxRects];
    uint16_t count;
    uint16_t targetMask[kGroups];
    uint8_t groupCount[kGroups];
};

HitList registration;
HitList check;

// The pair under test, for objHitRectCancel.
GM_HIT_RECT* savedRect[2];
uint32_t savedFlags[2];
uint8_t cancelled;

bool hasFlag(const GM_HIT_RECT* r, uint32_t flag) { return (r->flags & flag) != 0; }

bool inContactMode(const GM_HIT_RECT* r) { return hasFlag(r, GM_RECT_CONTACT); }

bool ownerOut(const GM_HIT_RECT* r) {
    return r->owner != nullptr && (r->owner->objFlags & (GM_OBJ_DEAD | GM_OBJ_NO_HIT_RECTS));
}

// One axis of an owned box: mirrored, then scaled by the owner's scale and,
// unless switched off, the world scale.
void placeAxis(bool mirror, int16_t lo, int16_t hi, FX32 ownerScale, FX32 worldScale, bool useWorld,
               FX32 position, int32_t* origin, int32_t* extent) {
    // Mirroring swaps and negates the edges: -4 to 10 becomes -10 to 4, so base is -10 and the
    // width stays 14. An owner scale of 8192, twice the 4096 that stands for 1.0, then gives base
    // -20 and width 28.
    int32_t base = mirror ? -hi : lo;
    int32_t w = static_cast<uint16_t>(hi - lo);
    FX32 k = ownerScale;
    base = gsFxMul(base, ownerScale);
    if (useWorld) {
        k = gsFxMul(k, worldScale);
        base = gsFxMul(base, worldScale);
    }
    if (k != 4096)
        w = gsFxMul(w, k);
    *origin = (position >> 12) + base;
    *extent = w;
}

}  // namespace

// Boxes are tested in x and y only.
GM_HIT_BOX objHitRectPlace(const GM_HIT_RECT* r) {
    GM_HIT_BOX box;
    const GM_OBJ_WORK* o = r->owner;
    if (o != nullptr && !hasFlag(r, GM_RECT_ABSOLUTE)) {
        const GM_OBJ_VEC& world = gmObjSys.worldScale;
        const bool worldOff = (o->dispFlags & GM_DISP_NO_WORLD_SCALE) ||
                              (gmObjSys.flags & GM_SYS_RECTS_NO_WORLD_SCALE);
        // Exclusive or, so a mirrored object with a mirrored rectangle comes out unmirrored. The
        // mirror bits must have the same values in dispFlags and in the rectangle flags.
        const uint32_t mirror = o->dispFlags ^ r->flags;
        placeAxis(mirror & GM_RECT_MIRROR_X, r->x0, r->x1, o->scale.x, world.x,
                  world.x != 4096 && !worldOff, o->pos.x + r->offset.x, &box.x, &box.w);
        placeAxis(mirror & GM_RECT_MIRROR_Y, r->y0, r->y1, o->scale.y, world.y,
                  world.y != 4096 && !worldOff, o->pos.y + r->offset.y, &box.y, &box.h);
        return box;
    }
    // Without an owner, or with GM_RECT_ABSOLUTE, the offset alone is the position and no scale
    // applies. Just the rectangle's own mirror bits count.
    box.x = (r->offset.x >> 12) + (hasFlag(r, GM_RECT_MIRROR_X) ? -r->x1 : r->x0);
    box.y = (r->offset.y >> 12) + (hasFlag(r, GM_RECT_MIRROR_Y) ? -r->y1 : r->y0);
    box.w = static_cast<uint16_t>(r->x1 - r->x0);
    box.h = static_cast<uint16_t>(r->y1 - r->y0);
    return box;
}

namespace {

// Touching edges count.
bool overlap(const GM_HIT_BOX& a, const GM_HIT_BOX& b) {
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

// Settles a rectangle that leaves the pass after a hit.
void settlePending(GM_HIT_RECT* r) {
    // Until it is settled, a first hit does not count as GM_RECT_HAS_HIT, so during that pass the
    // attacker can still hit a defender that is already marked as hit.
    if (hasFlag(r, GM_RECT_HIT_PENDING)) {
        r->flags |= GM_RECT_HAS_HIT;
        r->flags &= ~GM_RECT_HIT_PENDING;
    }
}

// One side of a hit: in contact mode its routine runs only when the contact
// begins. False when a routine cancelled the pair.
bool hitSide(GM_HIT_RECT* self, GM_HIT_RECT* other, GM_HIT_PROC routine) {
    // GM_RECT_CONTACT_HELD is set before the routine runs, so a cancel inside it can take the flag
    // back with the saved word, and the contact counts as new next time.
    if (!(inContactMode(self) && hasFlag(self, GM_RECT_CONTACT_HELD))) {
        if (inContactMode(self))
            self->flags |= GM_RECT_CONTACT_HELD;
        if (routine != nullptr)
            routine(self, other);
    }
    // Used up here, so a cancel ends this pair and does not spill into the next one.
    if (cancelled) {
        cancelled = 0;
        return false;
    }
    if (inContactMode(self))
        self->flags |= GM_RECT_CONTACT_NOW;
    return true;
}

// 1: the attacker leaves the pass, 2: the defender leaves it; 0 when no hit.
int pairTest(GM_HIT_RECT* a, GM_HIT_RECT* d) {
    // Taken before the first mark or routine, so a cancel can put both rectangles back to this
    // point.
    savedRect[0] = a;
    savedRect[1] = d;
    savedFlags[0] = a->flags;
    savedFlags[1] = d->flags;
    // Both marks are needed to refuse the pair: an attacker that has hit can still hit a fresh
    // defender.
    if (hasFlag(a, GM_RECT_HAS_HIT) && hasFlag(d, GM_RECT_WAS_HIT))
        return 0;
    // An immunity has to cover every attack bit to stop the hit: attack 0x3 against immunity 0x1
    // leaves 0x2 and goes on. Attack bits of 0 hit nothing.
    if ((a->atkBits & ~d->immuneBits) == 0)
        return 0;
    if (!objHitPowerPasses(a->atkPower, d->defPower))
        return 0;
    if (a->accept != nullptr && a->accept(a, d) == 0)
        return 0;
    if (d->accept != nullptr && d->accept(d, a) == 0)
        return 0;

    // The flags are joined, so a no-mark or contact flag on either side keeps the mark off.
    const uint32_t both = a->flags | d->flags;
    if (!(both & (GM_RECT_NO_ATK_MARK | GM_RECT_CONTACT)))
        a->flags |= GM_RECT_HIT_PENDING;
    if (!(both & (GM_RECT_NO_DEF_MARK | GM_RECT_CONTACT)))
        d->flags |= GM_RECT_WAS_HIT;

    if (!hitSide(a, d, a->onAttack) || !hitSide(d, a, d->onDefend))
        return 0;
    return (hasFlag(a, GM_RECT_STAYS) ? 0 : 1) + (hasFlag(d, GM_RECT_STAYS) ? 0 : 2);
}

// The check-list slice of group g starts behind the groups below it.
int sliceStart(int g) {
    // With counts 2, 0 and 3, group 2 starts at entry 2. Entries removed from the check list
    // become null and keep their place, or the later slices would shift.
    int start = 0;
    for (int i = 0; i < g; ++i)
        start += check.groupCount[i];
    return start;
}

void groupTest(int g, int t) {
    const int aBegin = sliceStart(g);
    const int aEnd = aBegin + check.groupCount[g];
    const int dBegin = sliceStart(t);
    const int dEnd = dBegin + check.groupCount[t];
    for (int ia = aBegin; ia < aEnd; ++ia) {
        GM_HIT_RECT* a = check.rects[ia];
        if (a == nullptr || hasFlag(a, GM_RECT_DISABLED) || !hasFlag(a, GM_RECT_ACTIVE) ||
            !(a->targets & (1u << t)) || ownerOut(a))
            continue;
        // Placed once per attacker. If a hit routine moves objects, the later tests of this loop
        // see it for the defenders, whose boxes are placed anew, but not for the attacker.
        const GM_HIT_BOX aBox = objHitRectPlace(a);
        // A hit routine may take the attacker out of the pass.
        for (int id = dBegin; id < dEnd && check.rects[ia] != nullptr; ++id) {
            GM_HIT_RECT* d = check.rects[id];
            if (d == nullptr || d == a || (a->owner != nullptr && a->owner == d->owner) ||
                hasFlag(d, GM_RECT_DISABLED) || !hasFlag(d, GM_RECT_ACTIVE) || ownerOut(d))
                continue;
            if (!hasFlag(a, GM_RECT_ALWAYS_OVERLAP) && !hasFlag(d, GM_RECT_ALWAYS_OVERLAP) &&
                !overlap(aBox, objHitRectPlace(d)))
                continue;
            const int r = pairTest(a, d);
            if (r & 1) {
                // Settled now, since the closing loop of objCollisionPass skips null entries.
                settlePending(a);
                check.rects[ia] = nullptr;
            }
            if (r & 2) {
                settlePending(d);
                check.rects[id] = nullptr;
            }
        }
    }
}

void sortSet(GM_HIT_RECT* r, int16_t x0, int16_t y0, int16_t z0, int16_t x1, int16_t y1,
             int16_t z1) {
    // Corners may come in either order. The width casts to uint16_t need the low edge first, as 4
    // - 10 would read as 65530. The offset is cleared too, so set it afterwards.
    r->x0 = x0 < x1 ? x0 : x1;
    r->x1 = x0 < x1 ? x1 : x0;
    r->y0 = y0 < y1 ? y0 : y1;
    r->y1 = y0 < y1 ? y1 : y0;
    r->z0 = z0 < z1 ? z0 : z1;
    r->z1 = z0 < z1 ? z1 : z0;
    r->offset = GM_OBJ_VEC{0, 0, 0};
}

}  // namespace

void objHitRectRegister(GM_HIT_RECT* rect) {
    // Inactive rectangles, groups of 8 or more and entries beyond the 80th are dropped without
    // notice. The list keeps the pointer, so the rectangle must live until it is forgotten or its
    // pass is over.
    if (!hasFlag(rect, GM_RECT_ACTIVE) || rect->group >= kGroups || registration.count >= kMaxRects)
        return;
    registration.rects[registration.count++] = rect;
    registration.targetMask[rect->group] |= rect->targets;
    registration.groupCount[rect->group]++;
}

void objHitRectListSwap() {
    // The group counts were taken at registration while the sort reads each group now, so a
    // rectangle's group must not change in between.
    check = registration;
    registration = HitList{};
    // A stable bubble pass from the end: equal groups keep their order.
    const int n = check.count;
    // Groups 2, 0, 1 become 0, 2, 1 and then 0, 1, 2. The strict comparison is what leaves equal
    // groups alone.
    for (int i = 0; i < n - 1; ++i) {
        for (int j = n - 1; j > i; --j) {
            if (check.rects[j]->group < check.rects[j - 1]->group) {
                GM_HIT_RECT* swap = check.rects[j];
                check.rects[j] = check.rects[j - 1];
                check.rects[j - 1] = swap;
            }
        }
    }
}

void objHitRectReset() {
    registration = HitList{};
    check = HitList{};
    savedRect[0] = savedRect[1] = nullptr;
    savedFlags[0] = savedFlags[1] = 0;
    cancelled = 0;
}

void objCollisionPass() {
    savedRect[0] = savedRect[1] = nullptr;
    savedFlags[0] = savedFlags[1] = 0;
    cancelled = 0;
    // GM_RECT_CONTACT_NOW is rebuilt in each pass: cleared here and set by hits. A contact that
    // lacks it at the end is over, so its held flag falls and the routine can run again.
    for (int i = 0; i < check.count; ++i) {
        if (check.rects[i] != nullptr && inContactMode(check.rects[i]))
            check.rects[i]->flags &= ~GM_RECT_CONTACT_NOW;
    }
    for (int g = 0; g < kGroups; ++g) {
        // Pairs are directed, g attacking t, so two groups that target each other are tested both
        // ways. A group may also target itself.
        for (int t = 0; t < kGroups; ++t) {
            if (check.groupCount[t] != 0 && (check.targetMask[g] & (1u << t)))
                groupTest(g, t);
        }
    }
    for (int i = 0; i < check.count; ++i) {
        GM_HIT_RECT* r = check.rects[i];
        if (r == nullptr)
            continue;
        settlePending(r);
        if (inContactMode(r) && !hasFlag(r, GM_RECT_CONTACT_NOW))
            r->flags &= ~GM_RECT_CONTACT_HELD;
    }
    objHitRectListSwap();
}

void objHitRectCancel(GM_HIT_RECT* attacker, GM_HIT_RECT* defender) {
    // Matched by identity, so a defence routine may pass its own rectangle first.
    GM_HIT_RECT* const given[2] = {attacker, defender};
    for (GM_HIT_RECT* r : given) {
        for (int i = 0; i < 2; ++i) {
            // The whole flag word goes back, so other flag changes the routine made to this
            // rectangle are undone as well.
            if (r != nullptr && r == savedRect[i])
                r->flags = savedFlags[i];
        }
    }
    cancelled = 1;
}

void objHitRectSet3D(GM_HIT_RECT* rect, int16_t x0, int16_t y0, int16_t z0, int16_t x1, int16_t y1,
                     int16_t z1) {
    sortSet(rect, x0, y0, z0, x1, y1, z1);
}

void objHitRectSet3DActive(GM_HIT_RECT* rect, int16_t x0, int16_t y0, int16_t z0, int16_t x1,
                           int16_t y1, int16_t z1) {
    sortSet(rect, x0, y0, z0, x1, y1, z1);
    rect->flags |= GM_RECT_ACTIVE;
}

void objHitRectSet2D(GM_HIT_RECT* rect, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    sortSet(rect, x0, y0, -16, x1, y1, 16);
}

void objHitRectSet2DActive(GM_HIT_RECT* rect, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    sortSet(rect, x0, y0, -16, x1, y1, 16);
    rect->flags |= GM_RECT_ACTIVE;
}

void objHitRectSetAttack(GM_HIT_RECT* rect, uint16_t atkBits, int16_t power) {
    rect->atkBits = atkBits;
    rect->atkPower = power;
    rect->flags |= GM_RECT_ACTIVE;
    // Both hit marks go, so setting an attack again re-arms it, even against defenders already
    // hit.
    rect->flags &= ~(GM_RECT_HAS_HIT | GM_RECT_HIT_PENDING);
}

void objHitRectSetDefence(GM_HIT_RECT* rect, uint16_t immuneBits, int16_t power) {
    rect->immuneBits = immuneBits;
    rect->defPower = power;
    rect->flags |= GM_RECT_ACTIVE;
    rect->flags &= ~GM_RECT_WAS_HIT;
}

void objHitRectSetGroup(GM_HIT_RECT* rect, uint8_t group, uint8_t targets) {
    // Bit t of targets stands for group t: 0x05 aims at groups 0 and 2. A group above 7 is refused
    // at registration.
    rect->group = group;
    rect->targets = targets;
}

void objHitRectClearMarks(GM_HIT_RECT* rect) {
    if (!inContactMode(rect))
        rect->flags &= ~(GM_RECT_WAS_HIT | GM_RECT_HAS_HIT);
}

int objHitRectOverlap2D(const GM_HIT_RECT* a, const GM_HIT_RECT* b) {
    // Unlike objHitRectPlace this ignores owner, scale and mirror, so both offsets must be in the
    // same space.
    const GM_HIT_BOX boxA{(a->offset.x >> 12) + a->x0, (a->offset.y >> 12) + a->y0,
                          static_cast<uint16_t>(a->x1 - a->x0),
                          static_cast<uint16_t>(a->y1 - a->y0)};
    const GM_HIT_BOX boxB{(b->offset.x >> 12) + b->x0, (b->offset.y >> 12) + b->y0,
                          static_cast<uint16_t>(b->x1 - b->x0),
                          static_cast<uint16_t>(b->y1 - b->y0)};
    return overlap(boxA, boxB) ? 1 : 0;
}

void objSetHitRectArray(GM_OBJ_WORK* obj, GM_HIT_RECT* array, int count) {
    if (count < 1 || count > kMaxArrayRects)
        return;
    // A borrowed array is not replaced; the call returns without a change. An owned one is
    // released first, so if the new allocation then fails the object has no rectangles.
    if (obj->rects != nullptr) {
        if (!(obj->objFlags & GM_OBJ_OWN_RECTS))
            return;
        objFreeHitRectArray(obj);
    }
    if (array == nullptr) {
        const size_t size = static_cast<size_t>(count) * sizeof(GM_HIT_RECT);
        array = static_cast<GM_HIT_RECT*>(kyHeapAlloc(size, KY_HEAP_MODE_HIGH));
        if (array == nullptr) {
            std::fprintf(stderr, "objSetHitRectArray: no memory for %d rectangles\n", count);
            return;
        }
        std::memset(array, 0, size);
        obj->objFlags |= GM_OBJ_OWN_RECTS;
    }
    obj->rectCount = static_cast<uint32_t>(count);
    obj->rects = array;
}

void objFreeHitRectArray(GM_OBJ_WORK* obj) {
    if (!(obj->objFlags & GM_OBJ_OWN_RECTS) || obj->rects == nullptr)
        return;
    // Forgotten before it is buried, because both lists may hold pointers into the array.
    objHitRectForget(nullptr, obj->rects, obj->rectCount);
    objGraveyardBury(obj->rects);
    obj->rects = nullptr;
    obj->rectCount = 0;
    obj->objFlags &= ~GM_OBJ_OWN_RECTS;
}

void objHitRectRegisterOwned(GM_HIT_RECT* rect, GM_OBJ_WORK* obj) {
    if ((obj->objFlags & (GM_OBJ_DEAD | GM_OBJ_KILL)) || !(gmObjSys.flags & GM_SYS_HIT_RECTS) ||
        (obj->objFlags & GM_OBJ_NO_HIT_RECTS))
        return;
    // The mirror bits are rebuilt at each registration, upside down meaning both axes at once.
    // Bits set by hand are lost here.
    rect->flags &= ~(GM_RECT_MIRROR_X | GM_RECT_MIRROR_Y);
    rect->owner = obj;
    if (objIsUpsideDown(obj->moveAngle))
        rect->flags |= GM_RECT_MIRROR_X | GM_RECT_MIRROR_Y;
    objHitRectRegister(rect);
}

int objIsUpsideDown(int32_t angle) {
    // 0x10000 is a full turn, so the mask also folds negative angles: -0x8000 becomes 0x8000. The
    // result is true strictly between 0x6000 and 0xA000, that is 135 and 225 degrees.
    const int32_t a = angle & 0xFFFF;
    return a > 0x6000 && a < 0xA000 ? 1 : 0;
}

int objHitPowerPasses(int16_t attack, int16_t defence) { return attack >= defence ? 1 : 0; }

void objHitRectForget(const GM_OBJ_WORK* owner, const GM_HIT_RECT* array, uint32_t count) {
    // A null owner or array switches its test off. The owner is read from the rectangle itself, so
    // call this while the rectangle's memory can still be read.
    auto gone = [&](const GM_HIT_RECT* r) {
        return (owner != nullptr && r->owner == owner) ||
               (array != nullptr && r >= array && r < array + count);
    };
    // The registration list stays packed: the swap sorts it by group.
    int kept = 0;
    for (int i = 0; i < registration.count; ++i) {
        GM_HIT_RECT* r = registration.rects[i];
        if (!gone(r)) {
            registration.rects[kept++] = r;
        } else if (r->group < kGroups && registration.groupCount[r->group] != 0) {
            // The count falls with the entry, or the slices of the groups above would be off.
            // targetMask may keep a bit too many, which is harmless as groupTest checks each
            // attacker's own targets.
            registration.groupCount[r->group]--;
        }
    }
    for (int i = kept; i < registration.count; ++i)
        registration.rects[i] = nullptr;
    registration.count = static_cast<uint16_t>(kept);
    // The check list keeps its slices; a removed entry is skipped by the pass.
    for (int i = 0; i < check.count; ++i) {
        if (check.rects[i] != nullptr && gone(check.rects[i]))
            check.rects[i] = nullptr;
    }
}
