// Hit rectangles: the pair test, the group pass, placement on the owner, the
// one-frame delay, the list limits and the rectangle arrays.
#include <functional>
#include <string>
#include <vector>

#include "tests/game/system/objects/object_doubles.h"

namespace {

std::string calls;

// Each rectangle's routines leave its name in `calls`: "A>" for an attack,
// "D<" for a defence.
struct Named {
    // Has to stay the first member. The routines get a GM_HIT_RECT pointer and cast it back to
    // Named, which works only while both share one address.
    GM_HIT_RECT rect;
    char name;
};

// The pass calls this with the attacker as self and then onDefend with the defender as self, so a
// full hit of a on d reads "a>d<".
void onAttack(GM_HIT_RECT* self, GM_HIT_RECT*) {
    calls += reinterpret_cast<Named*>(self)->name;
    calls += '>';
}

void onDefend(GM_HIT_RECT* self, GM_HIT_RECT*) {
    calls += reinterpret_cast<Named*>(self)->name;
    calls += '<';
}

class HitRect : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        calls.clear();
        // With this flag off objHitRectRegisterOwned registers nothing, as the end of
        // RegisterOwnedMirrorsUpsideDownObjects shows.
        gmObjSys.flags |= GM_SYS_HIT_RECTS;
        for (GM_OBJ_WORK* o : {&ownerA, &ownerD, &ownerE}) {
            *o = GM_OBJ_WORK{};
            // 4096 stands for 1 in scales and for one pixel in positions, so 8192 doubles a box
            // and 2048 halves it. A zeroed owner would have scale 0.
            o->scale = GM_OBJ_VEC{4096, 4096, 4096};
        }
    }

    // An attacker of group 0 against group 1, or a defender of group 1, with
    // a 16-pixel box at the owner's position.
    static Named attacker(char name, GM_OBJ_WORK* owner) {
        Named n{GM_HIT_RECT{}, name};
        // Two of these boxes reach 8 + 8 = 16 pixels between their owners. At 16 the edges touch,
        // which counts as a hit; at 17 they are apart.
        objHitRectSet2DActive(&n.rect, -8, -8, 8, 8);
        // The targets are a mask with one bit per group: 0x2 is group 1, and 0x8 in a later test
        // is group 3.
        objHitRectSetGroup(&n.rect, 0, 0x2);
        objHitRectSetAttack(&n.rect, 0x1, 5);
        n.rect.owner = owner;
        n.rect.onAttack = onAttack;
        n.rect.onDefend = onDefend;
        return n;
    }
    static Named defender(char name, GM_OBJ_WORK* owner) {
        Named n{GM_HIT_RECT{}, name};
        objHitRectSet2DActive(&n.rect, -8, -8, 8, 8);
        objHitRectSetGroup(&n.rect, 1, 0);
        // Defence 5 equals the attacker's power 5, and an equal power passes. PairTest raises it
        // to 6 to stop the hit.
        objHitRectSetDefence(&n.rect, 0, 5);
        n.rect.owner = owner;
        n.rect.onAttack = onAttack;
        n.rect.onDefend = onDefend;
        return n;
    }

    // Registration in one frame, the pass in the next.
    static void pass(std::initializer_list<Named*> rects) {
        // The order of the arguments is the order of registration, which decides who comes first
        // within a group.
        for (Named* n : rects)
            objHitRectRegister(&n->rect);
        // Makes what was just registered the list to be checked. Without it this pass would find
        // nothing, because objCollisionPass tests the current check list before it takes over new
        // registrations.
        objHitRectListSwap();
        objCollisionPass();
    }

    GM_OBJ_WORK ownerA, ownerD, ownerE;
};

struct PairCase {
    const char* name;
    // Changes one thing in a pair that would otherwise hit, so a case that expects no calls fails
    // for the named reason alone.
    std::function<void(Named& a, Named& d)> setUp;
    const char* calls;
    uint32_t aMarks, dMarks;  // HAS_HIT and WAS_HIT afterwards
};

TEST_F(HitRect, PairTest) {
    const uint32_t hasHit = GM_RECT_HAS_HIT;
    const uint32_t wasHit = GM_RECT_WAS_HIT;
    const PairCase cases[] = {
        {"a hit", [](Named&, Named&) {}, "a>d<", hasHit, wasHit},
        {"immune to every attack kind", [](Named&, Named& d) { d.rect.immuneBits = 0x1; }, "", 0,
         0},
        {"one kind gets through",
         [](Named& a, Named& d) {
             // Kinds 0x3 against immunity 0x1 leave 0x2, and one kind left over is enough.
             a.rect.atkBits = 0x3;
             d.rect.immuneBits = 0x1;
         },
         "a>d<", hasHit, wasHit},
        {"power 5 against defence 6", [](Named&, Named& d) { d.rect.defPower = 6; }, "", 0, 0},
        {"negative powers compare signed",
         [](Named& a, Named& d) {
             // -1 is not below -2, so the attack passes although both numbers are negative.
             a.rect.atkPower = -1;
             d.rect.defPower = -2;
         },
         "a>d<", hasHit, wasHit},
        {"the attacker refuses",
         [](Named& a, Named&) { a.rect.accept = [](GM_HIT_RECT*, GM_HIT_RECT*) { return 0; }; }, "",
         0, 0},
        {"the defender refuses",
         [](Named&, Named& d) { d.rect.accept = [](GM_HIT_RECT*, GM_HIT_RECT*) { return 0; }; }, "",
         0, 0},
        {"both accept",
         [](Named& a, Named& d) {
             // A routine that returns 0 refuses the pair, as in the two cases before; here each
             // side has one and both return 1.
             a.rect.accept = [](GM_HIT_RECT*, GM_HIT_RECT*) { return 1; };
             d.rect.accept = a.rect.accept;
         },
         "a>d<", hasHit, wasHit},
        {"no attacker mark", [](Named&, Named& d) { d.rect.flags |= GM_RECT_NO_ATK_MARK; }, "a>d<",
         0, wasHit},
        {"no defender mark", [](Named& a, Named&) { a.rect.flags |= GM_RECT_NO_DEF_MARK; }, "a>d<",
         hasHit, 0},
        {"both already marked",
         [](Named& a, Named& d) {
             // These marks are put there beforehand, so the expected marks are the ones set here
             // and not the result of a hit. The empty call string is what shows that the pair was
             // skipped.
             a.rect.flags |= GM_RECT_HAS_HIT;
             d.rect.flags |= GM_RECT_WAS_HIT;
         },
         "", hasHit, wasHit},
        {"same owner", [](Named& a, Named& d) { d.rect.owner = a.rect.owner; }, "", 0, 0},
        {"no owners", [](Named& a, Named& d) { a.rect.owner = d.rect.owner = nullptr; }, "a>d<",
         hasHit, wasHit},
        {"defender owner dead", [](Named&, Named& d) { d.rect.owner->objFlags = GM_OBJ_DEAD; }, "",
         0, 0},
        {"attacker owner without rectangles",
         [](Named& a, Named&) { a.rect.owner->objFlags = GM_OBJ_NO_HIT_RECTS; }, "", 0, 0},
        {"disabled defender", [](Named&, Named& d) { d.rect.flags |= GM_RECT_DISABLED; }, "", 0, 0},
        {"apart", [](Named&, Named& d) { d.rect.owner->pos.x = 17 * 4096; }, "", 0, 0},
        {"touching edges", [](Named&, Named& d) { d.rect.owner->pos.x = 16 * 4096; }, "a>d<",
         hasHit, wasHit},
        {"apart but always overlapping",
         [](Named&, Named& d) {
             // 100 pixels is far beyond the 16 the two boxes reach, so only the flag can make this
             // pair meet.
             d.rect.owner->pos.x = 100 * 4096;
             d.rect.flags |= GM_RECT_ALWAYS_OVERLAP;
         },
         "a>d<", hasHit, wasHit},
        {"the defender's group is not targeted", [](Named& a, Named&) { a.rect.targets = 0x4; }, "",
         0, 0},
    };
    for (const PairCase& c : cases) {
        // Some cases kill or move an owner, so both start afresh each time.
        ownerA = GM_OBJ_WORK{};
        ownerD = GM_OBJ_WORK{};
        ownerA.scale = ownerD.scale = GM_OBJ_VEC{4096, 4096, 4096};
        Named a = attacker('a', &ownerA);
        Named d = defender('d', &ownerD);
        c.setUp(a, d);
        calls.clear();
        pass({&a, &d});
        EXPECT_EQ(calls, c.calls) << c.name;
        // HIT_PENDING is part of the mask but of no expected value, so an attacker left with a
        // pending hit fails every case.
        EXPECT_EQ(a.rect.flags & (GM_RECT_HAS_HIT | GM_RECT_HIT_PENDING), c.aMarks) << c.name;
        EXPECT_EQ(d.rect.flags & GM_RECT_WAS_HIT, c.dMarks) << c.name;
        // The rectangles are locals of the loop body, and the lists hold their addresses, so they
        // are emptied before the next case.
        objHitRectReset();
    }
}

// Without STAYS an attacker leaves the pass after its first hit; with it, it
// goes on to the next defender. Within one group every ordered pair meets.
TEST_F(HitRect, RemovalAfterAHit) {
    struct Case {
        uint32_t attackerFlags;
        const char* calls;
    };
    for (const Case c : {Case{0, "a>d<"}, Case{GM_RECT_STAYS, "a>d<a>e<"}}) {
        Named a = attacker('a', &ownerA);
        Named d = defender('d', &ownerD);
        Named e = defender('e', &ownerE);
        a.rect.flags |= c.attackerFlags;
        calls.clear();
        pass({&a, &d, &e});
        EXPECT_EQ(calls, c.calls);
        objHitRectReset();
    }
    Named x = attacker('x', &ownerA);
    Named y = attacker('y', &ownerD);
    for (Named* n : {&x, &y}) {
        objHitRectSetGroup(&n->rect, 3, 0x8);
        // Gives each attacker a defence as well without touching its attack, so both can play
        // either part. Defence 0 lets power 5 through.
        objHitRectSetDefence(&n->rect, 0, 0);
        // Both must stay: x hits first, and it has to be in the pass still when y's turn comes to
        // hit it.
        n->rect.flags |= GM_RECT_STAYS;
    }
    calls.clear();
    pass({&x, &y});
    EXPECT_EQ(calls, "x>y<y>x<");
}

// The check list is sorted by group, keeping the registration order within
// a group.
TEST_F(HitRect, SortKeepsTheOrderWithinAGroup) {
    Named a = attacker('a', &ownerA);
    // Uses the third owner, because rectangles that share an owner never hit each other.
    Named b = attacker('b', &ownerE);
    Named d = defender('d', &ownerD);
    a.rect.flags |= GM_RECT_STAYS;
    b.rect.flags |= GM_RECT_STAYS;
    d.rect.flags |= GM_RECT_STAYS;
    // The defender is registered first, yet the attackers lead, since group 0 sorts before group
    // 1. Swapping a and b in the second pass swaps their hits.
    pass({&d, &a, &b});
    EXPECT_EQ(calls, "a>d<b>d<");
    // The same rectangles go through a second pass, and a pair with both marks set would be
    // skipped.
    for (Named* n : {&a, &b, &d})
        objHitRectClearMarks(&n->rect);
    calls.clear();
    pass({&b, &d, &a});
    EXPECT_EQ(calls, "b>d<a>d<");
}

TEST_F(HitRect, RectanglesAreTestedInTheFrameAfterTheirRegistration) {
    Named a = attacker('a', &ownerA);
    Named d = defender('d', &ownerD);
    objHitRectRegister(&a.rect);
    objHitRectRegister(&d.rect);
    // Called without a swap, unlike in pass(). This first pass finds an empty check list, then
    // moves the two new rectangles into it for the second.
    objCollisionPass();
    EXPECT_EQ(calls, "");
    objCollisionPass();
    EXPECT_EQ(calls, "a>d<");
    objCollisionPass();
    EXPECT_EQ(calls, "a>d<") << "not registered again: not tested again";
}

TEST_F(HitRect, RegistrationLimits) {
    struct Case {
        int filler;
        uint8_t defenderGroup;
        bool hit;
    };
    // The list takes 80 rectangles. 78 fillers with a and d make exactly 80; with 79 the defender
    // is the 81st and is dropped. The last case uses no filler and fails on the group alone, as
    // group 8 lies outside 0 to 7.
    for (const Case c : {Case{78, 1, true}, Case{79, 1, false}, Case{0, 8, false}}) {
        std::vector<GM_HIT_RECT> filler(static_cast<size_t>(c.filler));
        for (GM_HIT_RECT& r : filler) {
            r.flags = GM_RECT_ACTIVE | GM_RECT_DISABLED;  // registered, never tested
            r.group = 5;
            objHitRectRegister(&r);
        }
        Named a = attacker('a', &ownerA);
        Named d = defender('d', &ownerD);
        d.rect.group = c.defenderGroup;
        a.rect.targets = 0xFF;
        GM_HIT_RECT inactive = d.rect;
        inactive.flags &= ~GM_RECT_ACTIVE;
        // If it did take a place, 78 + 1 + 2 = 81 would push the defender out and the first case
        // would miss.
        objHitRectRegister(&inactive);  // never takes a place
        calls.clear();
        pass({&a, &d});
        EXPECT_EQ(calls, c.hit ? "a>d<" : "") << c.filler << " before, group " << +c.defenderGroup;
        objHitRectReset();
    }
}

// In contact mode the routines run when a contact begins, not again while
// it lasts, and again after a pass without contact; no marks are set.
TEST_F(HitRect, ContactModeRunsOncePerContact) {
    Named a = attacker('a', &ownerA);
    Named d = defender('d', &ownerD);
    // The rectangles live through all four steps without a reset, because the held bit of one pass
    // decides whether the next one calls the routines.
    a.rect.flags |= GM_RECT_CONTACT;
    d.rect.flags |= GM_RECT_CONTACT;
    const struct {
        int defenderX;
        const char* calls;
        bool held;
    } steps[] = {{0, "a>d<", true}, {4, "", true}, {40, "", false}, {0, "a>d<", true}};
    for (const auto& s : steps) {
        ownerD.pos.x = s.defenderX * 4096;
        calls.clear();
        pass({&a, &d});
        EXPECT_EQ(calls, s.calls) << "defender at " << s.defenderX;
        EXPECT_EQ((a.rect.flags & GM_RECT_CONTACT_HELD) != 0, s.held);
        EXPECT_EQ((d.rect.flags & GM_RECT_CONTACT_HELD) != 0, s.held);
        EXPECT_EQ(a.rect.flags & (GM_RECT_HAS_HIT | GM_RECT_HIT_PENDING), 0u);
        EXPECT_EQ(d.rect.flags & GM_RECT_WAS_HIT, 0u);
    }
    objHitRectClearMarks(&d.rect);
    EXPECT_TRUE(d.rect.flags & GM_RECT_CONTACT_HELD) << "contact bits are not marks";
}

// A cancel puts both rectangles back as they were before the pair and
// removes neither, from either routine and in either argument order.
TEST_F(HitRect, CancelInsideAHitRoutine) {
    struct Case {
        bool fromDefence;
        const char* calls;
    };
    // Cancelled in the attack routine, d's own routine is not run: "a>" and then "a>e<". Cancelled
    // in the defence routine, both have already run. Either way a goes on to e although it lacks
    // STAYS, because a cancelled hit does not remove it.
    for (const Case c : {Case{false, "a>a>e<"}, Case{true, "a>d<a>e<"}}) {
        Named a = attacker('a', &ownerA);
        Named d = defender('d', &ownerD);
        Named e = defender('e', &ownerE);
        // Static because the lambda becomes a plain function pointer and so can capture nothing.
        // It is assigned again in every round.
        static bool fromDefence;
        fromDefence = c.fromDefence;
        d.rect.flags |= 0x8000;  // a kind's own bit, kept by the cancel
        auto cancelOnce = [](GM_HIT_RECT* self, GM_HIT_RECT* other) {
            Named* n = reinterpret_cast<Named*>(self);
            calls += n->name;
            calls += n->name == 'a' ? '>' : '<';
            if (other->owner == nullptr || n->name == 'e')
                return;
            // Only the pair with d is cancelled.
            if (n->name == 'a' && !fromDefence && reinterpret_cast<Named*>(other)->name == 'd')
                objHitRectCancel(self, other);
            // Here self is the defender, so the cancel gets defender and attacker; from the attack
            // routine it gets them the other way round. Both orders must give the same result.
            if (n->name == 'd' && fromDefence)
                objHitRectCancel(self, other);  // own rectangle first
        };
        a.rect.onAttack = cancelOnce;
        d.rect.onDefend = cancelOnce;
        e.rect.onDefend = cancelOnce;
        calls.clear();
        pass({&a, &d, &e});
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(d.rect.flags & ~GM_RECT_ACTIVE, 0x8000u) << "d's flags as before the pair";
        EXPECT_TRUE(e.rect.flags & GM_RECT_WAS_HIT) << "the pass went on to e";
        objHitRectReset();
    }
}

// Owned boxes follow the owner's position, facing and scales.
TEST_F(HitRect, PlacementOnTheOwner) {
    struct Case {
        const char* name;
        std::function<void(GM_OBJ_WORK& owner, GM_HIT_RECT& r)> setUp;
        bool hit;
    };
    // The attacker's box spans x 2..10 right of its owner (-10..-2 facing
    // left); the defender is an ownerless box at x -6..-5.
    const Case cases[] = {
        {"facing right", [](GM_OBJ_WORK&, GM_HIT_RECT&) {}, false},
        {"facing left mirrors it", [](GM_OBJ_WORK& o, GM_HIT_RECT&) { o.dispFlags = 1; }, true},
        {"a mirrored rectangle on a left-facing owner",
         [](GM_OBJ_WORK& o, GM_HIT_RECT& r) {
             // The two mirrorings undo each other and the box is back at 2..10.
             o.dispFlags = 1;
             r.flags |= GM_RECT_MIRROR_X;
         },
         false},
        {"the offset moves it", [](GM_OBJ_WORK&, GM_HIT_RECT& r) { r.offset.x = -16 * 4096; },
         true},
        {"absolute: the owner is not applied",
         [](GM_OBJ_WORK& o, GM_HIT_RECT& r) {
             // The owner faces left, but an absolute rectangle ignores that and stays at 2..10.
             o.dispFlags = 1;
             r.flags |= GM_RECT_ABSOLUTE;
         },
         false},
        {"from 10 pixels it falls short",
         [](GM_OBJ_WORK& o, GM_HIT_RECT&) {
             // Mirrored to -10..-2 and moved by 10, the box covers 0..8 and misses -6..-5.
             o.dispFlags = 1;
             o.pos.x = 10 * 4096;
         },
         false},
        {"at double scale it reaches",
         [](GM_OBJ_WORK& o, GM_HIT_RECT&) {
             // Doubled, the mirrored box is -20..-4. Moved by 10 it covers -10..6, which takes in
             // the defender.
             o.dispFlags = 1;
             o.pos.x = 10 * 4096;
             o.scale.x = 8192;
         },
         true},
        {"half world scale falls short",
         [](GM_OBJ_WORK& o, GM_HIT_RECT&) {
             // Halved, the mirrored box reaches only 5 pixels to the left of its owner, and an
             // owner right of 0 cannot bring it to -5.
             o.dispFlags = 1;
             o.pos.x = 3 * 4096;
             gmObjSys.worldScale.x = 2048;
         },
         false},
        {"the world scale switched off for rectangles",
         [](GM_OBJ_WORK& o, GM_HIT_RECT&) {
             // At full size the mirrored box at 3 covers -7..1 and reaches the defender, though
             // the world scale is still set to half.
             o.dispFlags = 1;
             o.pos.x = 3 * 4096;
             gmObjSys.worldScale.x = 2048;
             gmObjSys.flags |= GM_SYS_RECTS_NO_WORLD_SCALE;
         },
         true},
    };
    for (const Case& c : cases) {
        ownerA = GM_OBJ_WORK{};
        ownerA.scale = GM_OBJ_VEC{4096, 4096, 4096};
        gmObjSys.worldScale.x = 4096;
        gmObjSys.flags &= ~GM_SYS_RECTS_NO_WORLD_SCALE;
        Named a = attacker('a', &ownerA);
        objHitRectSet2DActive(&a.rect, 2, -1, 10, 1);
        Named d = defender('d', nullptr);
        objHitRectSet2DActive(&d.rect, 0, 0, 1, 1);
        // The box 0..1 moved by -6 gives the -6..-5 that the cases are worked out against.
        d.rect.offset.x = -6 * 4096;
        c.setUp(ownerA, a.rect);
        calls.clear();
        pass({&a, &d});
        EXPECT_EQ(calls, c.hit ? "a>d<" : "") << c.name;
        objHitRectReset();
    }
    gmObjSys.worldScale.x = 4096;
}

TEST_F(HitRect, RegisterOwnedMirrorsUpsideDownObjects) {
    // An object counts as upside down when its angle is less than 0x2000 from the half turn
    // 0x8000. The limits 0x6000 and 0xA000 themselves are still upright.
    struct Case {
        uint16_t moveAngle;
        uint32_t objFlags;
        bool registered;
        uint32_t mirror;
    };
    const uint32_t both = GM_RECT_MIRROR_X | GM_RECT_MIRROR_Y;
    const Case cases[] = {
        {0x6000, 0, true, 0},       {0x6001, 0, true, both},
        {0x8000, 0, true, both},    {0x9FFF, 0, true, both},
        {0xA000, 0, true, 0},       {0x8000, GM_OBJ_DEAD, false, 0},
        {0, GM_OBJ_KILL, false, 0}, {0, GM_OBJ_NO_HIT_RECTS, false, 0},
    };
    for (const Case& c : cases) {
        GM_OBJ_WORK obj{};
        obj.moveAngle = c.moveAngle;
        obj.objFlags = c.objFlags;
        GM_HIT_RECT r{};
        // Starts with the X mirror already set, so the upright cases prove that registration
        // clears an old mirror and does not merely leave it unset.
        r.flags = GM_RECT_ACTIVE | GM_RECT_MIRROR_X;
        objHitRectRegisterOwned(&r, &obj);
        // The owner is written only when the rectangle is accepted, which makes it the sign of a
        // registration here.
        EXPECT_EQ(r.owner, c.registered ? &obj : nullptr) << std::hex << c.moveAngle;
        if (c.registered) {
            EXPECT_EQ(r.flags & both, c.mirror) << std::hex << c.moveAngle;
        }
        objHitRectReset();
    }
    gmObjSys.flags &= ~GM_SYS_HIT_RECTS;
    GM_OBJ_WORK obj{};
    GM_HIT_RECT r{};
    objHitRectRegisterOwned(&r, &obj);
    EXPECT_EQ(r.owner, nullptr) << "hit rectangles off";
}

TEST_F(HitRect, SetUpOperations) {
    GM_HIT_RECT r{};
    r.offset = GM_OBJ_VEC{1, 2, 3};
    // The corners come in mixed order: 5 and -5, -2 and 4, 9 and 1. Each axis is sorted by itself
    // so that the lower value lands in x0, y0 and z0.
    objHitRectSet3D(&r, 5, -2, 9, -5, 4, 1);
    EXPECT_EQ(r.x0, -5);
    EXPECT_EQ(r.x1, 5);
    EXPECT_EQ(r.y0, -2);
    EXPECT_EQ(r.y1, 4);
    EXPECT_EQ(r.z0, 1);
    EXPECT_EQ(r.z1, 9);
    EXPECT_EQ(r.offset.x, 0);
    EXPECT_EQ(r.flags, 0u);
    // The 2D form also sorts its corners, and it fills in a depth of -16..16 so that flat boxes
    // overlap in z.
    objHitRectSet2DActive(&r, 3, 3, 1, 1);
    EXPECT_EQ(r.z0, -16);
    EXPECT_EQ(r.z1, 16);
    EXPECT_EQ(r.flags, GM_RECT_ACTIVE);

    // ACTIVE is left out on purpose: objHitRectSetAttack has to add it while clearing the
    // attacker's two marks and keeping WAS_HIT. The defence call then clears WAS_HIT in turn.
    r.flags = GM_RECT_HAS_HIT | GM_RECT_HIT_PENDING | GM_RECT_WAS_HIT;
    objHitRectSetAttack(&r, 0x30, -7);
    EXPECT_EQ(r.flags, GM_RECT_ACTIVE | GM_RECT_WAS_HIT);
    EXPECT_EQ(r.atkBits, 0x30);
    EXPECT_EQ(r.atkPower, -7);
    objHitRectSetDefence(&r, 0xFFFE, 2);
    EXPECT_EQ(r.flags, GM_RECT_ACTIVE);
    r.flags |= GM_RECT_HAS_HIT | GM_RECT_WAS_HIT;
    objHitRectClearMarks(&r);
    EXPECT_EQ(r.flags, GM_RECT_ACTIVE);

    GM_HIT_RECT a{}, b{};
    objHitRectSet2D(&a, 0, 0, 4, 4);
    objHitRectSet2D(&b, 4, 4, 8, 8);
    EXPECT_EQ(objHitRectOverlap2D(&a, &b), 1) << "touching corners count";
    // Moves b to 5..9 in x, one pixel away from a's edge at 4.
    b.offset.x = 1 * 4096;
    EXPECT_EQ(objHitRectOverlap2D(&a, &b), 0);
    EXPECT_EQ(objHitPowerPasses(5, 5), 1);
    EXPECT_EQ(objHitPowerPasses(5, 6), 0);
}

TEST_F(HitRect, RectangleArrays) {
    GM_OBJ_WORK* obj = create();
    objSetHitRectArray(obj, nullptr, 0);
    objSetHitRectArray(obj, nullptr, 33);
    EXPECT_EQ(obj->rects, nullptr) << "counts outside 1-32 are ignored";
    // Without an array given, the object gets a zeroed one of its own, marked by GM_OBJ_OWN_RECTS.
    // 32 is the largest count allowed.
    objSetHitRectArray(obj, nullptr, 32);
    ASSERT_NE(obj->rects, nullptr);
    EXPECT_EQ(obj->rectCount, 32u);
    EXPECT_TRUE(obj->objFlags & GM_OBJ_OWN_RECTS);
    EXPECT_EQ(obj->rects[31].flags, 0u);

    // Re-set while a rectangle of the old array waits in the check list: the
    // old array leaves the lists and the pass never reaches it.
    GM_HIT_RECT* old = obj->rects;
    Named d = defender('d', &ownerD);
    // Made without an owner, so no owner's state can be what keeps it from hitting d below.
    old[0] = attacker('o', nullptr).rect;
    objHitRectRegister(&old[0]);
    objHitRectRegister(&d.rect);
    // Puts old[0] on the check list, the place from which the coming pass would reach it if the
    // change of arrays did not take it off.
    objHitRectListSwap();
    objSetHitRectArray(obj, nullptr, 2);
    EXPECT_NE(obj->rects, old);
    objCollisionPass();
    EXPECT_EQ(calls, "");

    // A given array is not the object's; it is not replaced.
    GM_HIT_RECT own[2] = {};
    GM_OBJ_WORK* other = create();
    objSetHitRectArray(other, own, 2);
    EXPECT_FALSE(other->objFlags & GM_OBJ_OWN_RECTS);
    // Asks for a new array of 4, but the caller's array stays in place with its count of 2.
    objSetHitRectArray(other, nullptr, 4);
    EXPECT_EQ(other->rects, own);
    EXPECT_EQ(other->rectCount, 2u);
}

}  // namespace
