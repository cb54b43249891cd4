// The particle system: instances and their lifecycle, the update pass,
// groups, priorities, the pools' refusals, emission, the particle kinds'
// sizes, colours and frames, forces, death spawns, placement and rotation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_effect_math.h"
#include "library/morwell/source/library/ky_emitter.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/morwell/source/library/ky_particle.h"
#include "library/morwell/source/library/ky_particle_kind.h"
#include "platform/crt/crt.h"
#include "tests/morwell/effect_block.h"

namespace {

// The order matters to the tests, which pick elements by position: an emitter comes before the
// container it fills. The pointers last until the update that frees an element.
std::vector<KY_EFFECT_ELEMENT*> elementsOf(KY_EFFECT* effect) {
    std::vector<KY_EFFECT_ELEMENT*> out;
    for (KY_EFFECT_LINK* link = effect->firstLink; link != nullptr; link = link->next) {
        out.push_back(link->element);
    }
    return out;
}

// The list is circular with its head inside the element, so the walk ends on returning to that
// head and an empty list gives an empty vector. Particles still in their delay are counted in
// waitingCount and are not here.
std::vector<KY_EFFECT_PARTICLE*> activeOf(KY_EFFECT_ELEMENT* e) {
    std::vector<KY_EFFECT_PARTICLE*> out;
    for (KY_EFFECT_LIST_NODE* n = e->active.next; n != &e->active; n = n->next) {
        out.push_back(kyEffectParticleOf(n));
    }
    return out;
}

// A still point emitter: no spread, no push, the given rate and maximum.
DkKyeNode emitterOf(float rate, float maximum, float life = -1.0f, uint8_t kind = 0) {
    DkKyeEmitter e;
    e.rate = rate;
    e.maximum = maximum;
    e.life = life;
    return dkKyeEmitterNode(kind, e);
}

DkKyeNode billboardOf(float life, float delay = 0.0f) {
    DkKyeParticle p;
    p.life = life;
    p.delay = delay;
    return dkKyeParticleNode(0, p);
}

// Starts each test with empty pools and a fixed random seed, so random choices repeat from run to
// run. TearDown also clears the matrix stack that births and draws use.
class Particles : public ::testing::Test {
protected:
    void SetUp() override {
        kyEffectInit();
        srand(1);
    }
    void TearDown() override {
        kyEffectInit();
        kyMatrixReset();
    }
    void* data(const std::vector<DkKyeNode>& tree) {
        // The blocks belong to the fixture and are released after TearDown has reset the effect
        // system, so no instance outlives the data it was made from.
        blocks.push_back(std::make_unique<KyeBlock>(dkWriteKye(tree)));
        EXPECT_EQ(1, blocks.back()->resolve());
        return blocks.back()->data();
    }
    // Makes a new block at each call. Tests that want several instances of the same data call
    // data() once and kyEffectCreate themselves.
    KY_EFFECT* create(const std::vector<DkKyeNode>& tree, uint32_t mask = 0, int32_t priority = 0) {
        KY_EFFECT* effect = kyEffectCreate(data(tree), mask, priority);
        EXPECT_NE(nullptr, effect);
        return effect;
    }
    static void run(KY_EFFECT* effect, int frames) {
        for (int i = 0; i < frames; ++i) {
            kyEffectUpdate(effect);
        }
    }
    std::vector<std::unique_ptr<KyeBlock>> blocks;
};

TEST_F(Particles, EmissionFollowsTheRateTheMaximumAndTheDelay) {
    struct Case {
        float rate;
        float maximum;
        float delay;
        std::vector<int> held;  // particles in the container after each update
    };
    // A rate of 0.25 adds up to one birth in every fourth update. In the fourth row the emitter
    // runs before its container: in update 7 the container still holds 5, so the birth is refused
    // and then one dies, leaving 4. In update 8 there is room for a birth, but the next one dies,
    // so the count stays at 4.
    const Case cases[] = {
        {0.25f, 100.0f, 0.0f, {0, 0, 0, 1, 1, 1, 1, 2, 2}},
        {3.0f, 100.0f, 0.0f, {3, 6, 9}},
        {1.0f, -1.0f, 0.0f, {0, 0, 0}},
        {1.0f, 5.0f, 0.0f, {1, 2, 3, 4, 5, 5, 4, 4, 4}},  // life 7: one dies from update 7 on
        {1.0f, 100.0f, 10.0f, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " max " << c.maximum);
        DkKyeNode emitter = emitterOf(c.rate, c.maximum);
        emitter.emitter.delay = c.delay;
        emitter.children.push_back(billboardOf(7.0f));
        KY_EFFECT* effect = create({emitter});
        ASSERT_EQ(2, effect->elementCount);
        KY_EFFECT_ELEMENT* container = elementsOf(effect)[1];
        std::vector<int> held;
        for (size_t i = 0; i < c.held.size(); ++i) {
            kyEffectUpdate(effect);
            held.push_back(container->waitingCount + container->activeCount);
        }
        EXPECT_EQ(c.held, held);
        // Every birth slot counts, refused or not.
        EXPECT_EQ(uint32_t(c.rate * (c.held.size() - c.delay)), container->emitCount);
        // Drops the instance so that the next case starts with empty pools.
        kyEffectInit();
    }
}

TEST_F(Particles, AnEmitterDoesNotMoveDuringItsDelay) {
    DkKyeNode emitter = emitterOf(0.0f, 1.0f);
    emitter.emitter.delay = 10.0f;
    KY_EFFECT* effect = create({emitter});
    KY_EFFECT_PARTICLE* state = elementsOf(effect)[0]->emitter;
    // Velocities are per second and an update is a sixtieth of one, so 60 moves the emitter by 1
    // in an update. The first 10 updates only use up the delay; the 11th is the first to move it.
    state->velocity = {60.0f, 0.0f, 0.0f, 1.0f};
    run(effect, 10);
    EXPECT_EQ(0.0f, state->position.x);
    kyEffectUpdate(effect);
    EXPECT_FLOAT_EQ(1.0f, state->position.x);
}

TEST_F(Particles, StopRunsEmittersOnceMoreAndTheInstanceDiesWithItsLastParticle) {
    DkKyeNode emitter = emitterOf(1.0f, 100.0f);
    emitter.children.push_back(billboardOf(3.0f));
    KY_EFFECT* effect = create({emitter});
    // isNew stays 1 until the first update that has elements to work on.
    EXPECT_EQ(1, effect->isNew);
    run(effect, 2);
    EXPECT_EQ(0, effect->isNew);
    KY_EFFECT_ELEMENT* container = elementsOf(effect)[1];
    // A stop does not end the emitter at once. It takes effect in the next update, after a last
    // birth, which raises the count from 2 to 3 and leaves the container as the sole element.
    kyEffectStop(effect);
    kyEffectUpdate(effect);  // the emitter's last update emits once more
    EXPECT_EQ(3u, container->emitCount);
    EXPECT_EQ(1, effect->elementCount);
    EXPECT_EQ(container, elementsOf(effect)[0]);
    EXPECT_TRUE(container->flags & KY_ELEMENT_STOPPING);
    // The third particle was born in update 3 with life 3, so updates 3, 4 and 5 are its whole
    // life. An elementCount of -1 marks a finished instance, as distinct from 0 for one that has
    // no elements.
    std::vector<int> counts;
    for (int i = 0; i < 3; ++i) {
        kyEffectUpdate(effect);
        counts.push_back(effect->elementCount);
    }
    // The last particle dies in the 5th update; the next pass finishes its container.
    EXPECT_EQ((std::vector<int>{1, 1, -1}), counts);
    // A finished instance can still be handed to kyEffectDraw and takes the key. It also keeps its
    // place in pool 0 until kyEffectCollect returns it.
    kyEffectDraw(effect, nullptr, 0x55);
    EXPECT_EQ(0x55u, effect->drawKey);
    EXPECT_EQ(1, kyEffectPoolUsed(0));
    kyEffectCollect();
    EXPECT_EQ(nullptr, kyEffectFirst());
    for (int pool = 0; pool < 4; ++pool) {
        EXPECT_EQ(0, kyEffectPoolUsed(pool)) << pool;
    }
}

TEST_F(Particles, AnEndedEmitterStopsItsContainers) {
    DkKyeNode emitter = emitterOf(1.0f, 100.0f, 3.0f);
    emitter.children.push_back(billboardOf(2.0f));
    KY_EFFECT* effect = create({emitter});
    run(effect, 2);
    EXPECT_EQ(2, effect->elementCount);
    // The end of life is checked before any birth, so the count stays at the 2 from the first two
    // updates.
    kyEffectUpdate(effect);  // age 3: ended, no birth
    ASSERT_EQ(1, effect->elementCount);
    KY_EFFECT_ELEMENT* container = elementsOf(effect)[0];
    EXPECT_EQ(2u, container->emitCount);
    EXPECT_TRUE(container->flags & KY_ELEMENT_STOPPING);
    // The last particle was born in update 2 with life 2 and is gone after update 3, so two more
    // updates are enough to finish the container.
    run(effect, 2);
    EXPECT_EQ(-1, effect->elementCount);
}

// Having no elements is not the same as being finished: such an instance keeps elementCount 0,
// updates pass over it, and collecting leaves it in the list. kyEffectKill is what makes it
// collectable.
TEST_F(Particles, ForceOnlyDataMakesAnInstanceWithoutElementsThatLivesUntilKilled) {
    KyeBlock archive(dkWriteSampleEffects());
    ASSERT_EQ(1, kyArcSetupInBlock(archive.data(), archive.size));
    void* forces = kyArcGetByName(archive.data(), "FORCES.KYE", nullptr);
    KY_EFFECT* effect = kyEffectCreate(forces, 0, 0);
    ASSERT_NE(nullptr, effect);
    EXPECT_EQ(0, effect->elementCount);
    run(effect, 5);
    EXPECT_EQ(1, effect->isNew);  // never updated
    kyEffectCollect();
    EXPECT_EQ(effect, kyEffectFirst());
    kyEffectKill(effect);
    kyEffectCollect();
    EXPECT_EQ(nullptr, kyEffectFirst());
}

TEST_F(Particles, TopLevelParticlesWaitAndLive) {
    // A negative life never ends; an age of exactly 0 still waits.
    KY_EFFECT* endless = create({billboardOf(-1.0f)});
    run(endless, 1000);
    EXPECT_EQ(1, endless->elementCount);
    EXPECT_EQ(1, elementsOf(endless)[0]->activeCount);

    // A delay of 1 starts the age at -1. The first update brings it to 0, which still waits, and
    // the second to 1, which moves the particle to the active list.
    KY_EFFECT* delayed = create({billboardOf(10.0f, 1.0f)});
    KY_EFFECT_ELEMENT* e = elementsOf(delayed)[0];
    EXPECT_EQ(1, e->waitingCount);
    kyEffectUpdate(delayed);
    EXPECT_EQ(1, e->waitingCount);
    kyEffectUpdate(delayed);
    ASSERT_EQ(1, e->activeCount);
    EXPECT_EQ(1.0f, activeOf(e)[0]->age);
}

TEST_F(Particles, GroupMatching) {
    struct Case {
        uint32_t instance;
        uint32_t mask;
        int mode;
        int stop;
        int expected;
    };
    // The low 16 bits are groups and the high 16 bits categories. Mode 0 wants a shared group bit
    // and some category bit in the instance. Mode 1 wants every group bit of the mask: 0x00010001
    // fails against 0x00010003 for lack of bit 2. With `stop` set, extra bits in the instance do
    // no harm, as 0x00030003 shows. An unknown mode gives -1.
    const Case cases[] = {
        {0x00010001, 0x0001, 0, 0, 1},  // any category, group bit shared
        {0x00000001, 0x0001, 0, 0, 0},  // no category bit at all
        {0x00010002, 0x0001, 0, 0, 0},
        {0x00000001, 0x0001, 1, 0, 1},  // mode 1 without categories: none allowed
        {0x00010001, 0x0001, 1, 0, 0},
        {0x00000001, 0x0001, 1, 1, 0},  // stop needs a category bit
        {0x00010001, 0x0001, 1, 1, 1},
        {0x00010003, 0x00010003, 1, 0, 1},
        {0x00010001, 0x00010003, 1, 0, 0},
        {0x00030003, 0x00010003, 1, 1, 1},
        {0x00010001, 0x00010001, 2, 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, kyEffectMatchGroup(c.instance, c.mask, c.mode, c.stop))
            << std::hex << c.instance << " " << c.mask << " mode " << c.mode << " stop " << c.stop;
    }
    KY_EFFECT* a = create({billboardOf(-1.0f)}, 0x00000001);
    KY_EFFECT* b = create({billboardOf(-1.0f)}, 0x00010001);
    // Mode 1 with a mask that names no category picks `a`, which has none, and spares `b`. The
    // kill shows in elementCount at once, before any collect.
    kyEffectKillByGroup(0x0001, 1);
    EXPECT_EQ(-1, a->elementCount);
    EXPECT_EQ(1, b->elementCount);
    // Mode 0 needs a category bit, so this reaches `b`, whose isNew drops to 0 with its first
    // update.
    kyEffectUpdateByGroup(0x0001, 0);
    EXPECT_EQ(0, b->isNew);
}

TEST_F(Particles, NewerInstancesFollowOlderOnesOfTheirPriority) {
    // Several instances may share one block of data.
    void* d = data({billboardOf(-1.0f)});
    KY_EFFECT* a = kyEffectCreate(d, 0, 5);
    KY_EFFECT* c = kyEffectCreate(d, 0, 6);
    KY_EFFECT* b = kyEffectCreate(d, 0, 5);
    KY_EFFECT* first = kyEffectCreate(d, 0, -3);
    KY_EFFECT* last = kyEffectCreate(d, 0, 5);
    std::vector<KY_EFFECT*> order;
    // The list ends at a sentinel whose next is null.
    for (KY_EFFECT* e = kyEffectFirst(); e != nullptr && e->next != nullptr; e = e->next) {
        order.push_back(e);
    }
    // Priorities ascend: -3, then the three of 5 in the order they were made, then 6. A newcomer
    // goes behind its equals, so `last` comes before `c` although `c` is older.
    EXPECT_EQ((std::vector<KY_EFFECT*>{first, a, b, last, c}), order);
}

TEST_F(Particles, FullPoolsRefuseInsteadOfReusingLiveRecords) {
    // Data without elements uses up the instance pool alone, so that is the limit being reached.
    void* d = data({});
    std::vector<KY_EFFECT*> made;
    for (int i = 0; i < KY_EFFECT_MAX_INSTANCES; ++i) {
        made.push_back(kyEffectCreate(d, 0, 0));
        ASSERT_NE(nullptr, made.back());
    }
    EXPECT_EQ(nullptr, kyEffectCreate(d, 0, 0));
    // One record is freed while the pool is full, so the next create can get no other: the
    // returned pointer must be that same one.
    kyEffectKill(made[5]);
    kyEffectCollect();
    EXPECT_EQ(made[5], kyEffectCreate(d, 0, 0));  // the ring gives back what was returned
    kyEffectInit();

    // A rate the resolver accepts but no pool could hold: births are capped
    // per update and refused once the particles run out; live ones stay.
    DkKyeNode emitter = emitterOf(1.0e7f, 1.0e9f);
    emitter.children.push_back(billboardOf(-1.0f));
    KY_EFFECT* effect = create({emitter});
    KY_EFFECT_ELEMENT* container = elementsOf(effect)[1];
    kyEffectUpdate(effect);
    EXPECT_EQ(KY_EFFECT_MAX_PARTICLES - 1, container->activeCount);  // one is the emitter's state
    // Refused births are counted as well, so the counter shows the cap on slots for one update and
    // not the number of particles made.
    EXPECT_EQ(uint32_t(KY_EMITTER_MAX_SLOTS), container->emitCount);
    // What the cap cuts off is dropped rather than saved up; otherwise the remainder of 1.0e7
    // would stay in the accumulator.
    EXPECT_LT(container->accumulator, 1.0f);
    // Comparing the pointers before and after a second update shows that no live particle was
    // given up to make room.
    const std::vector<KY_EFFECT_PARTICLE*> before = activeOf(container);
    kyEffectUpdate(effect);
    EXPECT_EQ(before, activeOf(container));
    EXPECT_EQ(KY_EFFECT_MAX_PARTICLES, kyEffectPoolUsed(3));
}

// Top-level emitter E makes sub-emitters S (life 2, emitting nothing) into
// its container C. After a stop, E's last update emits one more S into C,
// and C is freed in that pass while that S still runs; it ends later.
TEST_F(Particles, SubEmittersOutliveTheirContainer) {
    DkKyeNode sub = emitterOf(0.0f, 1.0f, 2.0f);
    sub.children.push_back(billboardOf(5.0f));
    DkKyeNode top = emitterOf(1.0f, 100.0f);
    top.children.push_back(sub);
    KY_EFFECT* effect = create({top});
    // E, the death-spawn container C keeps for S's billboards, and C.
    ASSERT_EQ(3, effect->elementCount);
    KY_EFFECT_ELEMENT* container = elementsOf(effect)[2];
    // S1 is born in update 1 with life 2 and ends in update 2, when S2 is born; hence a single
    // child.
    run(effect, 2);  // S1 made and ended, S2 made
    EXPECT_EQ(1, container->childCount);
    kyEffectStop(effect);
    // The stop reaches the running sub-emitters straight away, so the container has no children
    // left even before the next update.
    EXPECT_EQ(0, container->childCount);
    kyEffectUpdate(effect);  // E emits S3 into C; E, C and S2 are freed
    // The bound makes a sub-emitter that never ends fail the test below instead of hanging it.
    for (int i = 0; i < 4 && effect->elementCount > 0; ++i) {
        kyEffectUpdate(effect);
    }
    EXPECT_EQ(-1, effect->elementCount);
    kyEffectCollect();
    // No record may be lost when a child ends after its container, so the pools have to be empty
    // again.
    for (int pool = 0; pool < 4; ++pool) {
        EXPECT_EQ(0, kyEffectPoolUsed(pool)) << pool;
    }
}

// Counts calls of userInit, which shows that the registered row was really used when the instance
// was made.
int gUserInits = 0;
void userInit(KY_EFFECT_BIRTH* birth) {
    ++gUserInits;
    birth->record->age = 0.0f;
}
int userUpdate(KY_EFFECT_ELEMENT*) { return 0; }

TEST_F(Particles, HandlerCodesAndEmptyKinds) {
    const KY_EMITTER_KIND row = {userInit, userUpdate, nullptr};
    const KY_EMITTER_KIND saved = kyEmitterKinds[15];
    // A code is 0x100 plus the index in the table of 16 kinds, so 0x10F would be the last. Codes
    // beyond it must be ignored; the last row is compared with its saved value to show that it was
    // not overwritten.
    kyEffectSetUserFunc(0x110, &row);  // n = 16: outside the table
    kyEffectSetUserFunc(0x1FF, &row);
    EXPECT_EQ(saved.init, kyEmitterKinds[15].init);

    DkKyeNode user = emitterOf(0.0f, 1.0f, -1.0f, 5);
    DkKyeNode unknown = emitterOf(1.0f, 1.0f, -1.0f, 20);
    DkKyeNode empty = dkKyeParticleNode(9, DkKyeParticle{});
    void* d = data({user, unknown, empty});
    // A kind without handlers, or beyond the table, is left out rather than treated as an error:
    // the instance is made, with no elements.
    EXPECT_EQ(0, kyEffectCreate(d, 0, 0)->elementCount);  // all three kinds are empty
    // Index 5 is the kind of the `user` emitter. The same data now yields one element, because
    // kinds are looked up when an instance is created.
    kyEffectSetUserFunc(0x105, &row);
    EXPECT_EQ(1, kyEffectCreate(d, 0, 0)->elementCount);
    EXPECT_EQ(1, gUserInits);
    // The table is global, so the row is cleared again; the create below shows the kind to be
    // empty once more.
    kyEffectClearUserFunc(0x105);
    EXPECT_EQ(nullptr, kyEmitterKinds[5].init);
    EXPECT_EQ(0, kyEffectCreate(d, 0, 0)->elementCount);
}

TEST_F(Particles, ColoursRunOverTheLifeAndTakeTheInstanceAlpha) {
    DkKyeParticle p;
    p.life = 2.0f;
    p.color[0] = {255, 0, 0, 255};
    p.color[1] = {0, 0, 255, 0};
    void* d = data({dkKyeParticleNode(0, p)});
    for (int32_t alpha : {256, 128}) {
        KY_EFFECT* effect = kyEffectCreate(d, 0, 0);
        effect->alpha = alpha;
        // Red falls from 255 to 0 and reaches 127.5 half way, cut to 127; blue rises to the same
        // value. An instance alpha of 256 leaves the particle's alpha at 127, while 128 halves it
        // to 63.5, cut to 63.
        kyEffectUpdate(effect);  // t = 0.5, i = 128
        const uint8_t* c = activeOf(elementsOf(effect)[0])[0]->billboard.color;
        EXPECT_EQ(127, c[0]);
        EXPECT_EQ(0, c[1]);
        EXPECT_EQ(127, c[2]);
        EXPECT_EQ(alpha == 256 ? 127 : 63, c[3]);
    }
}

TEST_F(Particles, LivesAndSizes) {
    DkKyeParticle p;
    p.life = 60.0f;
    p.halfWidth[0] = 1.0f;
    p.halfWidth[1] = 61.0f;
    KY_EFFECT* effect = create({dkKyeParticleNode(0, p), billboardOf(0.0f)});
    std::vector<KY_EFFECT_ELEMENT*> e = elementsOf(effect);
    // Set before the first update because sizes are worked out there. The scale multiplies the
    // size after it has been blended between start and end.
    effect->scale = 2.0f;
    kyEffectUpdate(effect);
    EXPECT_NEAR(4.0f, activeOf(e[0])[0]->billboard.halfWidth, 1e-5f);  // (61/60 + 59/60) x 2
    EXPECT_EQ(0, e[1]->activeCount);  // life 0 ends in the first update
    // Makes 59 updates in all, one short of the life of 60; the next one ends the particle.
    run(effect, 58);
    EXPECT_EQ(1, e[0]->activeCount);
    kyEffectUpdate(effect);
    EXPECT_EQ(0, e[0]->activeCount);
}

TEST_F(Particles, FrameTablesStepAndLoop) {
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "loop" : "once");
        DkKyeParticle p;
        p.life = 100.0f;
        p.frames = {{2.0f, 0.1f, 0, 0, 0}, {2.0f, 0.2f, 0, 0, 0}, {2.0f, 0.3f, 0, 0, 0}};
        DkKyeNode node = dkKyeParticleNode(0, p);
        // 0x8000 turns the frame table on and 0x10000 makes it loop.
        node.flags = 0x8000 | (loop ? 0x10000 : 0);
        KY_EFFECT* effect = create({node});
        KY_EFFECT_PARTICLE* particle = activeOf(elementsOf(effect)[0])[0];
        // The first frame is shown from creation, before any update. With 2 updates a frame, the
        // rectangle changes in updates 2 and 4, and update 6 runs past the table: it goes back to
        // 0.1 with the loop and stays at 0.3 without.
        std::vector<float> shown = {particle->billboard.rect[0]};
        std::vector<bool> ended;
        for (int i = 0; i < 7; ++i) {
            kyEffectUpdate(effect);
            shown.push_back(particle->billboard.rect[0]);
            ended.push_back(particle->flags & KY_PARTICLE_FRAMES_ENDED);
        }
        const float last = loop ? 0.1f : 0.3f;
        EXPECT_EQ((std::vector<float>{0.1f, 0.1f, 0.2f, 0.2f, 0.3f, 0.3f, last, last}), shown);
        // Entry 5 belongs to update 6, the first past the last frame. A looping table must not set
        // the flag there.
        EXPECT_EQ(!loop, ended[5]);
        EXPECT_FALSE(ended[4]);
    }
}

// Applies one force once with a step of 0.5.
struct ForceCase {
    const char* name;
    DkKyeNode node;
    ZUS_VECTOR4 position;
    ZUS_VECTOR4 velocity;
    ZUS_VECTOR4 expectedPosition;
    ZUS_VECTOR4 expectedVelocity;
};

// The three floats in `v` are a direction for some kinds and a centre for others. They are read
// through a bare pointer, so a caller has to pass all three.
DkKyeNode force(uint8_t kind, std::vector<float> v, float strength, float exponent = 0.0f,
                uint32_t flags = 0) {
    DkKyeNode n = dkKyeForceNode(kind, v.data(), strength, exponent);
    n.flags = flags;
    return n;
}

TEST_F(Particles, Forces) {
    const float origin[3] = {0, 0, 0};
    const float zAxis[3] = {0, 0, 1};
    // With a strength of 4 and a step of 0.5, acceleration adds 2 to the velocity and 0.5 x 4 x
    // 0.25 = 0.5 to the position; the existing velocity of 1 along X does not move the particle,
    // as that is not the force's work. Push divides by the distance raised to the exponent: 4 x
    // 0.5 / 2 = 1, so x goes from 2 to 3. At the centre itself there is no direction, and the
    // particle must stay put.
    const ForceCase cases[] = {
        {"acceleration",
         force(0, {0, -1, 0}, 4),
         {0, 0, 0, 1},
         {1, 0, 0, 1},
         {0, -0.5f, 0, 1},
         {1, -2, 0, 1}},
        {"drift", force(1, {1, 0, 0}, 4), {0, 0, 0, 1}, {0, 0, 0, 1}, {2, 0, 0, 1}, {0, 0, 0, 1}},
        {"push", force(2, {0, 0, 0}, 4, 1), {2, 0, 0, 1}, {0, 0, 0, 1}, {3, 0, 0, 1}, {0, 0, 0, 1}},
        {"push at the centre",
         force(2, {0, 0, 0}, 4, 1),
         {0, 0, 0, 1},
         {0, 0, 0, 1},
         {0, 0, 0, 1},
         {0, 0, 0, 1}},
        {"swirl",
         dkKyeSwirlNode(origin, zAxis),
         {1, 0, 0, 1},
         {0, 0, 0, 1},
         {1, 0, 0, 1},
         {-0.5f, 0.5f, 0, 1}},
        {"away from a point",
         force(4, {0, 0, 0}, 4),
         {3, 0, 0, 1},
         {0, 0, 0, 1},
         {3.5f, 0, 0, 1},
         {2, 0, 0, 1}},
        // The instance sits at (10, 0, 0) turned a quarter about Z.
        {"relative centre",
         force(4, {0, 0, 0}, 4, 0, 0x1),
         {13, 0, 0, 1},
         {0, 0, 0, 1},
         {13.5f, 0, 0, 1},
         {2, 0, 0, 1}},
        {"turned direction",
         force(1, {1, 0, 0}, 4, 0, 0x2),
         {0, 0, 0, 1},
         {0, 0, 0, 1},
         {0, 2, 0, 1},
         {0, 0, 0, 1}},
    };
    kyEffectSetTimeScale(1.0f, 2);
    KY_EFFECT* effect = create({});
    // Matters to the last two cases alone, whose flags ask for it: 0x1 takes the centre relative
    // to this position, 0x2 turns the direction by this rotation, so that (1, 0, 0) becomes (0, 1,
    // 0).
    effect->position = {10, 0, 0, 1};
    const float s = std::sqrt(0.5f);
    effect->rotation.x = 0;
    effect->rotation.y = 0;
    effect->rotation.z = s;
    effect->rotation.w = s;
    for (const ForceCase& c : cases) {
        SCOPED_TRACE(c.name);
        KyeBlock block(dkWriteKye({c.node}));
        ASSERT_EQ(1, block.resolve());
        const KY_EFFECT_NODE* node = block.at(0x30);
        KY_EFFECT_PARTICLE record = {};
        record.position = c.position;
        record.velocity = c.velocity;
        // Called straight from the table, without an update around it, so any change in the record
        // comes from the force.
        kyForceKinds[kyEffectNodeKind(node)](effect, node, &record);
        EXPECT_NEAR(c.expectedPosition.x, record.position.x, 1e-6f);
        EXPECT_NEAR(c.expectedPosition.y, record.position.y, 1e-6f);
        EXPECT_NEAR(c.expectedPosition.z, record.position.z, 1e-6f);
        EXPECT_NEAR(c.expectedVelocity.x, record.velocity.x, 1e-6f);
        EXPECT_NEAR(c.expectedVelocity.y, record.velocity.y, 1e-6f);
        EXPECT_NEAR(c.expectedVelocity.z, record.velocity.z, 1e-6f);
    }
    // Jitter: three fresh fractions, x then y then z.
    KyeBlock block(dkWriteKye({force(5, {2, 4, 0}, 8)}));
    ASSERT_EQ(1, block.resolve());
    KY_EFFECT_PARTICLE record = {};
    srand(7);
    // Elements of a braced list are evaluated from left to right, so these are the x, y and z
    // draws in order. Seeding with 7 again makes the force draw the same three numbers.
    const float r[3] = {rand() / 32768.0f, rand() / 32768.0f, rand() / 32768.0f};
    srand(7);
    kyForceKinds[5](effect, block.at(0x30), &record);
    EXPECT_FLOAT_EQ((r[0] - 0.5f) * 8 * 0.5f * 2, record.position.x);
    EXPECT_FLOAT_EQ((r[1] - 0.5f) * 8 * 0.5f * 4, record.position.y);
    // The third extent is 0, so the z draw has no effect.
    EXPECT_EQ(0.0f, record.position.z);
}

TEST_F(Particles, ADeathSpawnStartsWhereItsParentDiedAndRepeatsItsChoices) {
    DkKyeParticle parent;
    // A life of 1 ends in the first update, which makes the spawn happen at a known moment.
    parent.life = 1.0f;
    DkKyeParticle child;
    child.life = 10.0f;
    child.speedFactor = 2.0f;
    child.angularSpeed = 3.0f;
    child.rect[0] = 0.25f;
    DkKyeNode node = dkKyeParticleNode(1, parent);
    node.flags = 0x4 | 0x20000;
    DkKyeNode spawned = dkKyeParticleNode(1, child);
    spawned.flags = 0x4 | 0x20000 | 0x2000;
    node.children.push_back(spawned);
    node.children.push_back(billboardOf(5.0f));  // only the first particle child spawns
    KY_EFFECT* effect = create({node});
    std::vector<KY_EFFECT_ELEMENT*> e = elementsOf(effect);
    // The billboard added as second child gets no container; with one there would be three
    // elements.
    ASSERT_EQ(2, e.size());  // the death-spawn container is listed first
    KY_EFFECT_ELEMENT* single = e[1];
    ASSERT_EQ(e[0], single->deathSpawn);
    KY_EFFECT_PARTICLE* p = activeOf(single)[0];
    // Replaces the choices made at birth with known ones, so that the spawned particle's flags can
    // be checked against them.
    p->flags = KY_PARTICLE_REVERSED | KY_PARTICLE_MIRRORED_U;
    p->position = {1, 2, 3, 1};
    p->velocity = {60, 0, 0, 1};
    kyEffectUpdate(effect);
    ASSERT_EQ(1, e[0]->activeCount);
    KY_EFFECT_PARTICLE* c = activeOf(e[0])[0];
    EXPECT_FLOAT_EQ(2.0f, c->position.x);  // moved once before dying
    // The parent's velocity of 60 times the child's speed factor of 2.
    EXPECT_FLOAT_EQ(120.0f, c->velocity.x);
    EXPECT_TRUE(c->flags & KY_PARTICLE_REVERSED);
    // The reversal may turn the sign, so the size alone is compared here.
    EXPECT_EQ(3.0f, std::fabs(c->rotating.angularSpeed));
    EXPECT_TRUE(c->flags & KY_PARTICLE_MIRRORED_U);
    // The rectangle started with 0.25 at index 0; mirroring exchanged it with index 2.
    EXPECT_EQ(0.25f, c->rotating.rect[2]);  // the rectangle's U swapped
    EXPECT_TRUE(e[0]->flags & KY_ELEMENT_FOLLOWS);
}

TEST_F(Particles, PlacementAndRotationReachFollowingElementsOnly) {
    DkKyeNode emitter = emitterOf(0.0f, 1.0f);
    emitter.offset[0] = 1.0f;
    emitter.offset[3] = 0.5f;
    DkKyeParticle fixed;
    fixed.life = -1.0f;
    fixed.rect[0] = 0.125f;
    DkKyeNode billboard = dkKyeParticleNode(0, fixed);
    billboard.flags = 0x2000;
    DkKyeNode quad = dkKyeParticleNode(3, fixed);
    quad.offset[1] = 2.0f;
    DkKyeNode stays = billboardOf(-1.0f);
    stays.flags = 0x4000000 | 0x8000000;
    KY_EFFECT* effect = create({emitter, billboard, quad, stays});
    std::vector<KY_EFFECT_ELEMENT*> e = elementsOf(effect);
    ASSERT_EQ(4, e.size());
    const ZUS_VECTOR4 at = {10, 20, 30, 1};
    // The node's own offset is added to the new place: 10 + 1 = 11 for the emitter and 20 + 2 = 22
    // for the quad. The w of 0.5 stays as it was, since x, y and z alone take part.
    kyEffectSetPosition(effect, &at);
    EXPECT_EQ(11.0f, e[0]->emitter->position.x);
    EXPECT_EQ(0.5f, e[0]->emitter->position.w);
    EXPECT_EQ(22.0f, activeOf(e[2])[0]->position.y);
    // The flags on `stays` keep it from following, so it is still at 0.
    EXPECT_EQ(0.0f, activeOf(e[3])[0]->position.x);
    const ZUS_VECTOR4 by = {1, 0, 0, 1};
    kyEffectMove(effect, &by);
    // A move is relative: it adds 1 to where the emitter already is. The instance's w must stay 1
    // and not become 2.
    EXPECT_EQ(12.0f, e[0]->emitter->position.x);
    EXPECT_EQ(11.0f, activeOf(e[1])[0]->position.x);
    EXPECT_EQ(11.0f, effect->position.x);
    EXPECT_EQ(1.0f, effect->position.w);

    ZUS_QUATERNION q;
    // Angles are 16-bit with 0x10000 as a full turn, so 0x4000 is a quarter.
    zuMakeRotateXYZQuaternion(&q, 0, 0, 0x4000);
    kyEffectSetRotation(effect, &q, 0);
    EXPECT_EQ(q.z, e[0]->emitter->emitter.orientation.z);
    EXPECT_EQ(q.z, activeOf(e[2])[0]->quad.orientation.z);
    // Billboards keep their texture rectangle where a quad keeps its orientation.
    EXPECT_EQ(0.125f, activeOf(e[1])[0]->billboard.rect[0]);
    EXPECT_EQ(1.0f, activeOf(e[1])[0]->billboard.rect[2]);
    // Setting replaces the rotation, this call adds to it: two quarter turns make a half turn,
    // whose quaternion has z = 1.
    kyEffectRotate(effect, &q);
    EXPECT_NEAR(1.0f, e[0]->emitter->emitter.orientation.z, 1e-6f);  // a half turn
    EXPECT_NEAR(1.0f, effect->rotation.z, 1e-6f);
}

TEST_F(Particles, RingBirthsAreEvenlySpacedByTheCount) {
    // With a maximum of 4 the step is 65535 / 4 = 0x3FFF, and the births take 1, 2, 3 and then 0
    // steps, so the ring closes at angle 0. A maximum of 0.5 still allows one birth, but no whole
    // count to divide by; that birth goes to angle 0.
    for (float maximum : {4.0f, 0.5f}) {
        SCOPED_TRACE(maximum);
        DkKyeNode ring = emitterOf(1.0f, maximum, -1.0f, 3);
        ring.flags = KY_EMITTER_EDGE | KY_EMITTER_SPACED;
        ring.emitter.param[2] = 10.0f;  // radius
        ring.children.push_back(billboardOf(-1.0f));
        KY_EFFECT* effect = create({ring});
        run(effect, 4);
        std::vector<KY_EFFECT_PARTICLE*> born = activeOf(elementsOf(effect)[1]);
        const std::vector<ANGLE16> angles = maximum == 4.0f
                                                ? std::vector<ANGLE16>{0x3FFF, 0x7FFE, 0xBFFD, 0}
                                                : std::vector<ANGLE16>{0};
        ASSERT_EQ(angles.size(), born.size());
        for (size_t i = 0; i < angles.size(); ++i) {
            float sine = 0.0f;
            float cosine = 0.0f;
            zuSinCos(angles[i], &sine, &cosine);
            // Angle 0 points along Z: x takes the sine and z the cosine, each times the radius of
            // 10.
            EXPECT_NEAR(sine * 10.0f, born[i]->position.x, 1e-4f) << i;
            EXPECT_NEAR(cosine * 10.0f, born[i]->position.z, 1e-4f) << i;
        }
        EXPECT_EQ(0u, kyMatrixGetStack()->depth);
        kyEffectInit();
    }
}

TEST_F(Particles, RectangleBirthsStayInsideOrOnTheEdge) {
    for (bool edge : {false, true}) {
        // Four updates at 50 give 200 births, well under the maximum of 1000, so no birth is
        // refused.
        DkKyeNode rect = emitterOf(50.0f, 1000.0f, -1.0f, 2);
        rect.flags = edge ? uint32_t{KY_EMITTER_EDGE} : 0u;
        rect.emitter.param[0] = 8.0f;  // width
        rect.emitter.param[2] = 4.0f;  // depth
        rect.children.push_back(billboardOf(-1.0f));
        KY_EFFECT* effect = create({rect});
        run(effect, 4);
        for (KY_EFFECT_PARTICLE* p : activeOf(elementsOf(effect)[1])) {
            // Width and depth are full sizes about the centre, so 8 by 4 gives x from -4 up to 4
            // and z from -2 up to 2, with the upper ends left out. On the edge, one coordinate
            // must lie exactly on a side.
            EXPECT_EQ(0.0f, p->position.y);
            if (edge) {
                EXPECT_TRUE(std::fabs(p->position.x) == 4.0f || std::fabs(p->position.z) == 2.0f);
            } else {
                EXPECT_GE(p->position.x, -4.0f);
                EXPECT_LT(p->position.x, 4.0f);
                EXPECT_GE(p->position.z, -2.0f);
                EXPECT_LT(p->position.z, 2.0f);
            }
        }
        kyEffectInit();
    }
}

TEST_F(Particles, ConeBirthsTurnWithTheEmitter) {
    DkKyeNode cone = emitterOf(1.0f, 10.0f, -1.0f, 1);
    cone.emitter.speedMin = 1.0f;  // push 1 along the birth direction
    const float s = std::sqrt(0.5f);
    cone.orientation[2] = s;  // a quarter turn about Z
    cone.orientation[3] = s;
    DkKyeParticle still;
    // The emitter's push is thus what the checks below see as the velocity.
    still.speedFactor = 0.0f;
    cone.children.push_back(dkKyeParticleNode(0, still));
    KY_EFFECT* effect = create({cone});
    kyEffectUpdate(effect);
    KY_EFFECT_PARTICLE* p = activeOf(elementsOf(effect)[1])[0];
    ZUS_VECTOR4 expected;
    const ZUS_VECTOR4 up = {0, 1, 0, 1};
    // The expected direction comes from the orientation the running emitter holds, not from the
    // node.
    kyQuatRotateVector(&expected, &up, &elementsOf(effect)[0]->emitter->emitter.orientation,
                       nullptr);
    EXPECT_NEAR(expected.x, p->velocity.x, 1e-5f);
    EXPECT_NEAR(expected.y, p->velocity.y, 1e-5f);
    // Ties the result to a plain number: up turned a quarter about Z lies along X, so the whole
    // push of 1 must be found there.
    EXPECT_NEAR(1.0f, std::fabs(p->velocity.x), 1e-5f);
}

}  // namespace
