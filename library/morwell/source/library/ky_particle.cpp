// The particle system: pools, instances, the element tree, the update pass,
// stopping, killing and collection, groups, placement and rotation.
#include "library/morwell/source/library/ky_particle.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "library/morwell/source/library/ky_ring_pool.h"
#include "library/zu/zu_prim.h"

namespace {

// One sixtieth as a float, the same value kyEffectSetTimeScale(1.0f, 60) computes, so the state
// after kyEffectInit matches normal speed at 60 updates per second.
constexpr float kNormalStep = 0.016666668f;

// A ring pool with its name for the message of a refusal.
template <class T, int N>
struct Pool {
    const char* name;
    KY_RING_POOL<T, N> records;
    bool reported;  // the full pool was reported; again once half is free
};

// Starts the pool afresh without visiting the records in use, so pointers taken from it earlier
// must not be used afterwards.
template <class T, int N>
void poolReset(Pool<T, N>& pool, const char* name) {
    pool.name = name;
    kyRingPoolReset(pool.records);
    pool.reported = false;
}

// A zeroed record, or null (one message per run of refusals) when all are in use.
template <class T, int N>
T* poolTake(Pool<T, N>& pool) {
    T* record = kyRingPoolTake(pool.records);
    // The flag limits the output to one line per run of refusals, as a full pool could otherwise
    // print for each particle refused in a frame.
    if (record == nullptr && !pool.reported) {
        std::fprintf(stderr, "kyEffect: all %d %s in use; refused\n", N, pool.name);
        pool.reported = true;
    }
    return record;
}

// Returns a record to its pool; the caller must already have taken it out of the lists that hold
// it. The message is armed again only below half use: with N = 100 that is at 49 records, so a
// pool hovering around full does not print again and again.
template <class T, int N>
void poolGive(Pool<T, N>& pool, T* record) {
    kyRingPoolGive(pool.records, record);
    if (pool.records.used < N / 2) {
        pool.reported = false;
    }
}

// The four pools hold the whole system. An instance owns a chain of links, each link names one
// element, and an element holds its particles in two lists. An emitter's own state is also a
// record of the particle pool, so emitters and particles compete for the same records.
Pool<KY_EFFECT, KY_EFFECT_MAX_INSTANCES> instances;
Pool<KY_EFFECT_LINK, KY_EFFECT_MAX_LINKS> links;
Pool<KY_EFFECT_ELEMENT, KY_EFFECT_MAX_ELEMENTS> elements;
Pool<KY_EFFECT_PARTICLE, KY_EFFECT_MAX_PARTICLES> particles;
bool poolsReady = false;

// End markers of the instance list. They are not pool records, and with them in place inserting or
// removing an instance needs no null checks.
KY_EFFECT listHead;
KY_EFFECT listTail;

// timeScale is the amount added to a waiting particle's age per update, so ages count in frames.
// step is the same factor divided by the update rate. kyEffectSetTimeScale changes both together.
float timeScale = 1.0f;
float step = kNormalStep;
int drawing = 1;
ZUS_MATRIX viewMatrix;
ZUS_VECTOR eyePosition;

// Stands for "nothing added" in each of the four birth arguments. Its w of 1 ends up as the w of
// position and velocity when kyEffectPlaceBirth uses it as base and direction.
const ZUS_VECTOR4 kOrigin = {0.0f, 0.0f, 0.0f, 1.0f};

// Sets up pools and list on first use, so the functions that call it also work before
// kyEffectInit. Clearing poolsReady is how kyEffectInit forces a complete restart.
void ensurePools() {
    if (!poolsReady) {
        poolReset(instances, "effect instances");
        poolReset(links, "effect links");
        poolReset(elements, "effect elements");
        poolReset(particles, "particle records");
        listHead.next = &listTail;
        listTail.previous = &listHead;
        poolsReady = true;
    }
}

// ---- lists ----

void listInit(KY_EFFECT_LIST_NODE* head) {
    // An empty list is a head that points at itself, so walks end on reaching the head again and
    // never meet a null. A merely zeroed head is not a valid list, which is why newElement calls
    // this for all three lists.
    head->next = head;
    head->previous = head;
}

void listAppend(KY_EFFECT_LIST_NODE* head, KY_EFFECT_LIST_NODE* node) {
    node->previous = head->previous;
    node->next = head;
    head->previous->next = node;
    head->previous = node;
}

// Needs no head, as the neighbours are enough. The node must be in a list, because its cleared
// links would be followed on a second removal. Counts such as activeCount are left to the caller.
void listRemove(KY_EFFECT_LIST_NODE* node) {
    node->previous->next = node->next;
    node->next->previous = node->previous;
    node->next = nullptr;
    node->previous = nullptr;
}

// ---- kind rows ----

const KY_EMITTER_KIND* emitterRow(const KY_EFFECT_NODE* node) {
    const int kind = kyEffectNodeKind(node);
    return kind < KY_EFFECT_KIND_ROWS ? &kyEmitterKinds[kind] : nullptr;
}

const KY_PARTICLE_KIND* particleRow(const KY_EFFECT_NODE* node) {
    const int kind = kyEffectNodeKind(node);
    return kind < KY_EFFECT_KIND_ROWS ? &kyParticleKinds[kind] : nullptr;
}

// Null means either a kind beyond the table or a row with no procedure; applyForces skips both
// alike.
KY_EFFECT_FORCE_PROC forceRow(const KY_EFFECT_NODE* node) {
    const int kind = kyEffectNodeKind(node);
    return kind < KY_EFFECT_KIND_ROWS ? kyForceKinds[kind] : nullptr;
}

// Emitter and particle nodes whose kind has no procedures are skipped.
bool playable(const KY_EFFECT_NODE* node) {
    switch (kyEffectNodeClass(node)) {
        case KY_EFFECT_CLASS_EMITTER: {
            const KY_EMITTER_KIND* row = emitterRow(node);
            return row != nullptr && row->init != nullptr;
        }
        case KY_EFFECT_CLASS_PARTICLE: {
            const KY_PARTICLE_KIND* row = particleRow(node);
            return row != nullptr && row->init != nullptr;
        }
        // Other classes, forces among them, count as playable here; callers decide by class what
        // to do with them.
        default: return true;
    }
}

// ---- elements ----

KY_EFFECT_ELEMENT* newElement(KY_EFFECT* effect, const KY_EFFECT_NODE* node) {
    KY_EFFECT_ELEMENT* e = poolTake(elements);
    if (e == nullptr) {
        return nullptr;
    }
    // The record arrives zeroed, so only the list heads and the two back references need setting.
    // The element belongs to no instance chain until linkElement succeeds, and until then it must
    // be given back directly on failure.
    listInit(&e->children);
    listInit(&e->waiting);
    listInit(&e->active);
    e->instance = effect;
    e->node = node;
    return e;
}

// Appends at the end of the instance's chain. kyEffectUpdate relies on this: an element born
// during its pass lands behind the current one and is still reached.
bool linkElement(KY_EFFECT* effect, KY_EFFECT_ELEMENT* e) {
    KY_EFFECT_LINK* link = poolTake(links);
    if (link == nullptr) {
        return false;
    }
    link->element = e;
    link->next = nullptr;
    link->previous = effect->lastLink;
    if (effect->lastLink != nullptr) {
        effect->lastLink->next = link;
    } else {
        effect->firstLink = link;
    }
    effect->lastLink = link;
    ++effect->elementCount;
    return true;
}

// Returns only the link to its pool. The element is released separately and before this, since the
// link is what leads to it.
void unlinkLink(KY_EFFECT* effect, KY_EFFECT_LINK* link) {
    if (link->previous != nullptr) {
        link->previous->next = link->next;
    } else {
        effect->firstLink = link->next;
    }
    if (link->next != nullptr) {
        link->next->previous = link->previous;
    } else {
        effect->lastLink = link->previous;
    }
    --effect->elementCount;
    poolGive(links, link);
}

// Records list membership only. The parent field stays untouched and is set by kyEffectBirth
// alone, which is how finishEmitter tells a sub-emitter from a container.
void adopt(KY_EFFECT_ELEMENT* owner, KY_EFFECT_ELEMENT* child) {
    listAppend(&owner->children, &child->sibling);
    child->listOwner = owner;
    ++owner->childCount;
}

// Out of the child list that holds it; nothing when it is in none.
void detachFromOwner(KY_EFFECT_ELEMENT* e) {
    if (e->listOwner != nullptr) {
        listRemove(&e->sibling);
        --e->listOwner->childCount;
        e->listOwner = nullptr;
    }
    e->parent = nullptr;
}

void freeParticles(KY_EFFECT_LIST_NODE* head) {
    for (KY_EFFECT_LIST_NODE* n = head->next; n != head;) {
        // The next node is read first because giving the record back ends the right to read its
        // links.
        KY_EFFECT_LIST_NODE* next = n->next;
        poolGive(particles, kyEffectParticleOf(n));
        n = next;
    }
    listInit(head);
}

// Frees an element and its records. Whatever it lists is detached first, so
// nothing is left pointing at it.
void releaseElement(KY_EFFECT_ELEMENT* e) {
    detachFromOwner(e);
    // The children are let go, not freed: each has its own link in the instance and lives on until
    // it finishes. Thus a container can end while the sub-emitters it started still run. Clearing
    // listOwner keeps their later detachFromOwner from touching this element.
    for (KY_EFFECT_LIST_NODE* n = e->children.next; n != &e->children;) {
        KY_EFFECT_LIST_NODE* next = n->next;
        KY_EFFECT_ELEMENT* child = kyEffectElementOf(n);
        child->sibling.next = nullptr;
        child->sibling.previous = nullptr;
        child->listOwner = nullptr;
        child->parent = nullptr;
        n = next;
    }
    if (e->emitter != nullptr) {
        poolGive(particles, e->emitter);
    }
    freeParticles(&e->waiting);
    freeParticles(&e->active);
    poolGive(elements, e);
}

const KY_EFFECT_NODE* firstParticleChild(const KY_EFFECT_NODE* node) {
    for (const KY_EFFECT_NODE* c = node->child.get(); c != nullptr; c = c->sibling.get()) {
        if (kyEffectNodeClass(c) == KY_EFFECT_CLASS_PARTICLE) {
            // The first particle child decides alone. If its kind has no init procedure the answer
            // is null, and later siblings are not tried.
            return playable(c) ? c : nullptr;
        }
    }
    return nullptr;
}

// The container of one node, with its death-spawn container made (and
// listed) first.
KY_EFFECT_ELEMENT* newContainer(KY_EFFECT* effect, const KY_EFFECT_NODE* node) {
    KY_EFFECT_ELEMENT* e = newElement(effect, node);
    if (e == nullptr) {
        return nullptr;
    }
    // Recursion builds a whole chain when the spawn node has a particle child of its own. Because
    // the inner container is linked first, an update visits it before its owner: a particle born
    // from a death gets its first update in the next pass.
    if (const KY_EFFECT_NODE* spawnNode = firstParticleChild(node)) {
        e->deathSpawn = newContainer(effect, spawnNode);
    }
    if (!linkElement(effect, e)) {
        // Nothing is attached to the new element's own lists yet, so giving back the bare record
        // is enough.
        poolGive(elements, e);
        return nullptr;
    }
    return e;
}

// Makes one particle in a container and returns it, or null when the kind has no init procedure or
// the pool is empty. The init procedure must set up the record including its age, since the age
// picks the list right afterwards.
KY_EFFECT_PARTICLE* spawn(KY_EFFECT_ELEMENT* e, const ZUS_VECTOR4* offset,
                          const ZUS_VECTOR4* extraVelocity, const ZUS_VECTOR4* basePosition,
                          const ZUS_VECTOR4* baseDirection) {
    const KY_PARTICLE_KIND* row = particleRow(e->node);
    if (row == nullptr || row->init == nullptr) {
        return nullptr;
    }
    KY_EFFECT_PARTICLE* p = poolTake(particles);
    if (p == nullptr) {
        return nullptr;
    }
    KY_EFFECT_BIRTH birth = {e->instance,  e, e->node, p, offset, extraVelocity, basePosition,
                             baseDirection};
    row->init(&birth);
    // A negative age is a delay. A particle born at -3 waits in a list that is moved with the
    // effect but neither drawn nor updated by its kind; one born at 0 is active at once.
    if (p->age < 0.0f) {
        listAppend(&e->waiting, &p->link);
        ++e->waitingCount;
    } else {
        listAppend(&e->active, &p->link);
        ++e->activeCount;
    }
    return p;
}

KY_EFFECT_ELEMENT* newEmitter(KY_EFFECT* effect, const KY_EFFECT_NODE* node,
                              const ZUS_VECTOR4* offset, const ZUS_VECTOR4* extraVelocity,
                              const ZUS_VECTOR4* basePosition, const ZUS_VECTOR4* baseDirection) {
    const KY_EMITTER_KIND* row = emitterRow(node);
    if (row == nullptr || row->init == nullptr) {
        return nullptr;
    }
    KY_EFFECT_ELEMENT* e = newElement(effect, node);
    if (e == nullptr) {
        return nullptr;
    }
    if (!linkElement(effect, e)) {
        poolGive(elements, e);
        return nullptr;
    }
    e->emitter = poolTake(particles);
    if (e->emitter == nullptr) {
        // The element was linked just above and nothing has been linked since, so lastLink is
        // certain to be its link.
        unlinkLink(effect, effect->lastLink);
        poolGive(elements, e);
        return nullptr;
    }
    KY_EFFECT_BIRTH birth = {effect,       e, node, e->emitter, offset, extraVelocity, basePosition,
                             baseDirection};
    row->init(&birth);
    // Each particle or sub-emitter child gets an empty container now, which later births fill.
    // Forces need none, because applyForces reads them from the node tree. A container refused by
    // a full pool is left out and the emitter still runs.
    for (const KY_EFFECT_NODE* c = node->child.get(); c != nullptr; c = c->sibling.get()) {
        if (kyEffectNodeClass(c) == KY_EFFECT_CLASS_FORCE || !playable(c)) {
            continue;
        }
        if (KY_EFFECT_ELEMENT* container = newContainer(effect, c)) {
            adopt(e, container);
        }
    }
    return e;
}

void createTopLevel(KY_EFFECT* effect, const KY_EFFECT_NODE* node) {
    if (!playable(node)) {
        return;
    }
    switch (kyEffectNodeClass(node)) {
        case KY_EFFECT_CLASS_EMITTER:
            if (KY_EFFECT_ELEMENT* e =
                    newEmitter(effect, node, &kOrigin, &kOrigin, &kOrigin, &kOrigin)) {
                // Only top-level elements get this flag here, not the containers under an emitter.
                // Moving an effect therefore moves its emitter, while particles already emitted
                // stay where they are.
                e->flags |= KY_ELEMENT_FOLLOWS;
            }
            break;
        case KY_EFFECT_CLASS_PARTICLE:
            if (KY_EFFECT_ELEMENT* e = newContainer(effect, node)) {
                // The container holds just this one particle, so it is marked as stopping from the
                // start: it finishes in the first update that finds both counts at zero. If the
                // spawn is refused, that is the next update.
                e->flags |= KY_ELEMENT_STOPPING | KY_ELEMENT_FOLLOWS;
                spawn(e, &kOrigin, &kOrigin, &kOrigin, &kOrigin);
            }
            break;
        default: break;
    }
}

KY_EFFECT* newInstance(uint32_t mask, int32_t priority) {
    ensurePools();
    KY_EFFECT* effect = poolTake(instances);
    if (effect == nullptr) {
        return nullptr;
    }
    effect->scale = 1.0f;
    effect->mask = mask;
    effect->priority = priority;
    effect->alpha = 256;
    effect->position = kOrigin;
    zuMakeUnitQuaternion(&effect->rotation);
    // The list is kept in ascending priority, and equal priorities keep their order of creation.
    // With 1, 3, 3, 5 listed, a new 3 goes before the 5. Updates and draws by group walk in this
    // order.
    KY_EFFECT* after = listHead.next;
    while (after != &listTail && after->priority <= priority) {
        after = after->next;
    }
    effect->next = after;
    effect->previous = after->previous;
    after->previous->next = effect;
    after->previous = effect;
    return effect;
}

void freeInstance(KY_EFFECT* effect) {
    // The loop goes by the chain and not by elementCount, which is -1 for a killed effect that
    // still has all its links.
    while (effect->firstLink != nullptr) {
        releaseElement(effect->firstLink->element);
        unlinkLink(effect, effect->firstLink);
    }
    effect->previous->next = effect->next;
    effect->next->previous = effect->previous;
    poolGive(instances, effect);
}

// Runs the force children of a node, in sibling order, on one record: an emitter's own or a single
// particle's.
void applyForces(KY_EFFECT* effect, const KY_EFFECT_NODE* node, KY_EFFECT_PARTICLE* record) {
    for (const KY_EFFECT_NODE* c = node->child.get(); c != nullptr; c = c->sibling.get()) {
        if (kyEffectNodeClass(c) == KY_EFFECT_CLASS_FORCE) {
            if (KY_EFFECT_FORCE_PROC force = forceRow(c)) {
                force(effect, c, record);
            }
        }
    }
}

// An emitter that ended or was stopped: it finishes, its containers stop,
// and a sub-emitter leaves its container's list.
void finishEmitter(KY_EFFECT_ELEMENT* e) {
    e->flags |= KY_ELEMENT_FINISHED;
    // The containers are only told to stop, so particles already born play out their lives.
    // Nothing is freed here; freeFinished does that at the end of an update, once no walk over the
    // links is under way.
    for (KY_EFFECT_LIST_NODE* n = e->children.next; n != &e->children; n = n->next) {
        kyEffectElementOf(n)->flags |= KY_ELEMENT_STOPPING;
    }
    if (e->parent != nullptr) {
        detachFromOwner(e);
    }
}

void updateParticles(KY_EFFECT* effect, KY_EFFECT_ELEMENT* e) {
    for (KY_EFFECT_LIST_NODE* n = e->waiting.next; n != &e->waiting;) {
        KY_EFFECT_LIST_NODE* next = n->next;
        KY_EFFECT_PARTICLE* p = kyEffectParticleOf(n);
        // With timeScale 1 a particle born at -2.5 reaches -1.5, then -0.5, then 0.5. On that
        // third pass it is put back to -0.5 and made active, so its kind's update brings it to 0.5
        // in the same frame. An age of exactly 0 still waits.
        p->age += timeScale;
        if (p->age > 0.0f) {
            // Its own update adds the frame again.
            p->age -= timeScale;
            listRemove(n);
            listAppend(&e->active, n);
            --e->waitingCount;
            ++e->activeCount;
        }
        n = next;
    }
    const KY_PARTICLE_KIND* row = particleRow(e->node);
    if (row != nullptr && row->update != nullptr) {
        row->update(e);
    }
    // Forces come after the kind's update, so particles that died in it have left the list and are
    // not touched.
    for (KY_EFFECT_LIST_NODE* n = e->active.next; n != &e->active; n = n->next) {
        applyForces(effect, e->node, kyEffectParticleOf(n));
    }
}

void freeFinished(KY_EFFECT* effect) {
    for (KY_EFFECT_LINK* link = effect->firstLink; link != nullptr;) {
        KY_EFFECT_LINK* next = link->next;
        if (link->element->flags & KY_ELEMENT_FINISHED) {
            releaseElement(link->element);
            unlinkLink(effect, link);
        }
        link = next;
    }
    // Zero becomes -1, the mark kyEffectCollect looks for. The instance itself stays valid until
    // then, so a caller holding the pointer can still see that the effect has ended.
    if (effect->elementCount == 0) {
        effect->elementCount = -1;
    }
}

// Visits waiting particles as well, so a delayed one follows the effect before it appears. The
// next link is read after the call, so f must not remove the particle.
template <class F>
void forEachParticle(KY_EFFECT_ELEMENT* e, F f) {
    for (KY_EFFECT_LIST_NODE* head : {&e->waiting, &e->active}) {
        for (KY_EFFECT_LIST_NODE* n = head->next; n != head; n = n->next) {
            f(kyEffectParticleOf(n));
        }
    }
}

// Orientation of the particle kinds that have one (3 and 4).
ZUS_QUATERNION* particleOrientation(const KY_EFFECT_ELEMENT* e, KY_EFFECT_PARTICLE* p) {
    switch (kyEffectNodeKind(e->node)) {
        case 3: return &p->quad.orientation;
        case 4: return &p->model.orientation;
        default: return nullptr;
    }
}

bool turnable(const KY_EFFECT_ELEMENT* e) {
    // Turning needs both the element's flag and the node's consent; placeable applies the same
    // test with the node's placement bit.
    return (e->flags & KY_ELEMENT_FOLLOWS) && !(e->node->flags & KY_EFFECT_NOT_TURNED);
}

bool placeable(const KY_EFFECT_ELEMENT* e) {
    return (e->flags & KY_ELEMENT_FOLLOWS) && !(e->node->flags & KY_EFFECT_NOT_PLACED);
}

template <class F>
void forEachMatching(uint32_t mask, int mode, int stop, F f) {
    ensurePools();
    for (KY_EFFECT* effect = listHead.next; effect != &listTail;) {
        // Reading the neighbour first allows f to take its own effect out of the list.
        KY_EFFECT* next = effect->next;
        // The comparison with 1 matters: an unknown mode gives -1, which would pass a plain truth
        // test and select every effect.
        if (kyEffectMatchGroup(effect->mask, mask, mode, stop) == 1) {
            f(effect);
        }
        effect = next;
    }
}

}  // namespace

// ---- set-up ----

void kyEffectInit() {
    static const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    zuSetPrimMaterial(white, white, 1.0f);
    timeScale = 1.0f;
    step = kNormalStep;
    drawing = 1;
    // Forgets all live effects at once. Pointers returned by earlier kyEffectCreate calls are
    // invalid from here on.
    poolsReady = false;
    ensurePools();
}

void kyEffectReset() { kyEffectInit(); }

void kyEffectSetTimeScale(float factor, int rate) {
    // A zero rate would divide by zero below. A refused call keeps the previous factor and step.
    if (rate <= 0) {
        std::fprintf(stderr, "kyEffectSetTimeScale: rate %d refused\n", rate);
        return;
    }
    timeScale = factor;
    step = factor / static_cast<float>(rate);
}

float kyEffectGetTimeScale() { return timeScale; }
float kyEffectGetStep() { return step; }
void kyEffectEnable(int on) { drawing = on; }
void kyEffectSetViewMatrix(const ZUS_MATRIX* matrix) { viewMatrix = *matrix; }
const ZUS_MATRIX* kyEffectGetViewMatrix() { return &viewMatrix; }
void kyEffectSetEyePosition(const ZUS_VECTOR* eye) { eyePosition = *eye; }
const ZUS_VECTOR* kyEffectGetEyePosition() { return &eyePosition; }

// The upper part of the code picks the table and the low byte the row: 0x203 replaces particle
// kind 3. The row is copied, so the record may be temporary. For forces the record points to a
// variable holding the procedure, not to the procedure itself.
void kyEffectSetUserFunc(int code, const void* record) {
    const int n = code & 0xFF;
    if (record == nullptr || n >= KY_EFFECT_KIND_ROWS) {
        return;
    }
    switch (code & ~0xFF) {
        case 0x100: kyEmitterKinds[n] = *static_cast<const KY_EMITTER_KIND*>(record); break;
        case 0x200: kyParticleKinds[n] = *static_cast<const KY_PARTICLE_KIND*>(record); break;
        case 0x300: kyForceKinds[n] = *static_cast<const KY_EFFECT_FORCE_PROC*>(record); break;
        default: break;
    }
}

// An emptied row makes playable refuse new nodes of that kind. Elements already running keep their
// records but get no further kind updates or draws.
void kyEffectClearUserFunc(int code) {
    const int n = code & 0xFF;
    if (n >= KY_EFFECT_KIND_ROWS) {
        return;
    }
    switch (code & ~0xFF) {
        case 0x100: kyEmitterKinds[n] = {}; break;
        case 0x200: kyParticleKinds[n] = {}; break;
        case 0x300: kyForceKinds[n] = nullptr; break;
        default: break;
    }
}

// ---- instances ----

KY_EFFECT* kyEffectCreate(void* data, uint32_t mask, int32_t priority) {
    if (!kyEffectDataIsResolved(data)) {
        std::fprintf(stderr, "kyEffectCreate: not resolved effect data\n");
        return nullptr;
    }
    KY_EFFECT* effect = newInstance(mask, priority);
    if (effect == nullptr) {
        return nullptr;
    }
    const KY_EFFECT_DATA* header = static_cast<const KY_EFFECT_DATA*>(data);
    // The effect gets its own copy of the block, independent of the data it was created from.
    std::memcpy(effect->block, header->block, sizeof effect->block);
    for (const KY_EFFECT_NODE* node = header->root.get(); node != nullptr;
         node = node->sibling.get()) {
        createTopLevel(effect, node);
    }
    // Stays set until the first update that finds elements. The effect is returned even if full
    // pools refused some of its elements.
    effect->isNew = 1;
    return effect;
}

// Plays this one node with its children; its siblings are ignored. There is no data header here,
// so the block is not filled.
KY_EFFECT* kyEffectCreateNode(const KY_EFFECT_NODE* node, uint32_t mask, int32_t priority) {
    if (node == nullptr) {
        std::fprintf(stderr, "kyEffectCreateNode: no node\n");
        return nullptr;
    }
    KY_EFFECT* effect = newInstance(mask, priority);
    if (effect == nullptr) {
        return nullptr;
    }
    createTopLevel(effect, node);
    effect->isNew = 1;
    return effect;
}

void kyEffectSetUserWords(KY_EFFECT* effect, uintptr_t word1, uintptr_t word2) {
    if (effect == nullptr) {
        return;
    }
    effect->userWord1 = word1;
    effect->userWord2 = word2;
}

void kyEffectUpdate(KY_EFFECT* effect) {
    if (effect == nullptr || effect->elementCount <= 0) {
        return;
    }
    effect->isNew = 0;
    // Elements made during the pass are appended and visited in it too.
    for (KY_EFFECT_LINK* link = effect->firstLink; link != nullptr; link = link->next) {
        KY_EFFECT_ELEMENT* e = link->element;
        // A stopping element ends only when nothing waits or lives in it. Its death-spawn
        // container is told to stop at this point and no sooner, because any earlier death could
        // still have put a particle there.
        if ((e->flags & KY_ELEMENT_STOPPING) && e->waitingCount + e->activeCount == 0) {
            if (e->deathSpawn != nullptr) {
                e->deathSpawn->flags |= KY_ELEMENT_STOPPING;
            }
            e->flags |= KY_ELEMENT_FINISHED;
            continue;
        }
        switch (kyEffectNodeClass(e->node)) {
            case KY_EFFECT_CLASS_EMITTER: {
                const KY_EMITTER_KIND* row = emitterRow(e->node);
                if (e->emitter == nullptr || row == nullptr || row->update == nullptr) {
                    break;
                }
                // A nonzero result means the emitter has ended, and forces are then no longer
                // applied to it.
                if (row->update(e)) {
                    finishEmitter(e);
                } else {
                    applyForces(effect, e->node, e->emitter);
                }
                break;
            }
            case KY_EFFECT_CLASS_PARTICLE: updateParticles(effect, e); break;
            default: break;
        }
    }
    // Freeing waits until the pass is over, so no link or element disappears while the loop or a
    // kind's procedure may still refer to it.
    freeFinished(effect);
}

void kyEffectUpdateByGroup(uint32_t mask, int mode) {
    forEachMatching(mask, mode, 0, kyEffectUpdate);
}

void kyEffectDraw(KY_EFFECT* effect, const ZUS_TEXLIST* texList, uint32_t drawKey) {
    if (effect == nullptr) {
        return;
    }
    // The key is stored even while drawing is switched off or the effect is empty.
    effect->drawKey = drawKey;
    if (!drawing || effect->elementCount <= 0) {
        return;
    }
    // All elements receive the texture list before the first draw procedure runs.
    for (KY_EFFECT_LINK* link = effect->firstLink; link != nullptr; link = link->next) {
        link->element->texList = texList;
    }
    for (KY_EFFECT_LINK* link = effect->firstLink; link != nullptr; link = link->next) {
        KY_EFFECT_ELEMENT* e = link->element;
        if (kyEffectNodeClass(e->node) != KY_EFFECT_CLASS_PARTICLE || e->activeCount < 1) {
            continue;
        }
        const KY_PARTICLE_KIND* row = particleRow(e->node);
        if (row != nullptr && row->draw != nullptr) {
            row->draw(e);
        }
    }
}

void kyEffectDrawByGroup(const ZUS_TEXLIST* texList, uint32_t mask, uint32_t drawKey, int mode) {
    if (!drawing) {
        return;
    }
    forEachMatching(mask, mode, 0,
                    [&](KY_EFFECT* effect) { kyEffectDraw(effect, texList, drawKey); });
}

// Ends the emitters, while living particles remain until their own end. The finished elements are
// released by the next kyEffectUpdate.
void kyEffectStop(KY_EFFECT* effect) {
    if (effect == nullptr) {
        return;
    }
    for (KY_EFFECT_LINK* link = effect->firstLink; link != nullptr; link = link->next) {
        KY_EFFECT_ELEMENT* e = link->element;
        if (kyEffectNodeClass(e->node) != KY_EFFECT_CLASS_EMITTER ||
            (e->flags & KY_ELEMENT_FINISHED)) {
            continue;
        }
        if (e->deathSpawn != nullptr) {
            e->deathSpawn->flags |= KY_ELEMENT_STOPPING;
        }
        finishEmitter(e);
    }
}

void kyEffectStopByGroup(uint32_t mask, int mode) { forEachMatching(mask, mode, 1, kyEffectStop); }

// Marks the effect and nothing more: updates and draws skip it from now on, and its elements,
// links and record stay taken until kyEffectCollect.
void kyEffectKill(KY_EFFECT* effect) {
    if (effect != nullptr) {
        effect->elementCount = -1;
    }
}

void kyEffectKillByGroup(uint32_t mask, int mode) { forEachMatching(mask, mode, 0, kyEffectKill); }

// Frees the effects whose count is negative, whether they ran out or were killed. Pointers to them
// are invalid afterwards.
void kyEffectCollect() {
    ensurePools();
    for (KY_EFFECT* effect = listHead.next; effect != &listTail;) {
        KY_EFFECT* next = effect->next;
        if (effect->elementCount < 0) {
            freeInstance(effect);
        }
        effect = next;
    }
}

// Frees at once, without waiting for kyEffectCollect, so it must not be used on an effect that is
// being updated or drawn.
void kyEffectFree(KY_EFFECT* effect) {
    if (effect != nullptr) {
        freeInstance(effect);
    }
}

// ---- placement and rotation ----

void kyEffectSetPosition(KY_EFFECT* effect, const ZUS_VECTOR4* position) {
    if (effect == nullptr) {
        return;
    }
    effect->position = *position;
    for (KY_EFFECT_LINK* link = effect->firstLink; link != nullptr; link = link->next) {
        KY_EFFECT_ELEMENT* e = link->element;
        if (!placeable(e)) {
            continue;
        }
        const ZUS_VECTOR4& o = e->node->offset;
        // Sets an absolute place: a node offset of (1, 0, 0) and a position of (10, 5, 0) give
        // (11, 5, 0) for the emitter and for all particles of the element. Any distance a particle
        // had travelled is lost; kyEffectMove keeps it.
        const ZUS_VECTOR4 at = {o.x + position->x, o.y + position->y, o.z + position->z, o.w};
        if (e->emitter != nullptr) {
            e->emitter->position = at;
        }
        forEachParticle(e, [&](KY_EFFECT_PARTICLE* p) { p->position = at; });
    }
}

void kyEffectMove(KY_EFFECT* effect, const ZUS_VECTOR4* offset) {
    if (effect == nullptr) {
        return;
    }
    const auto move = [offset](ZUS_VECTOR4& v) {
        v.x += offset->x;
        v.y += offset->y;
        v.z += offset->z;
    };
    move(effect->position);
    for (KY_EFFECT_LINK* link = effect->firstLink; link != nullptr; link = link->next) {
        KY_EFFECT_ELEMENT* e = link->element;
        if (!placeable(e)) {
            continue;
        }
        if (e->emitter != nullptr) {
            move(e->emitter->position);
        }
        forEachParticle(e, [&](KY_EFFECT_PARTICLE* p) { move(p->position); });
    }
}

void kyEffectSetRotation(KY_EFFECT* effect, const ZUS_QUATERNION* rotation, int relative) {
    if (effect == nullptr) {
        return;
    }
    effect->rotation = *rotation;
    for (KY_EFFECT_LINK* link = effect->firstLink; link != nullptr; link = link->next) {
        KY_EFFECT_ELEMENT* e = link->element;
        if (!turnable(e)) {
            continue;
        }
        ZUS_QUATERNION q = *rotation;
        if (relative) {
            // With relative set, the node's own orientation is combined with the rotation;
            // otherwise the rotation replaces it for each element.
            zuMultiplyQuaternion(&q, &e->node->orientation, rotation);
        }
        if (e->emitter != nullptr) {
            e->emitter->emitter.orientation = q;
        }
        forEachParticle(e, [&](KY_EFFECT_PARTICLE* p) {
            // Only kinds 3 and 4 store an orientation; particles of other kinds are left as they
            // are.
            if (ZUS_QUATERNION* o = particleOrientation(e, p)) {
                *o = q;
            }
        });
    }
}

void kyEffectRotate(KY_EFFECT* effect, const ZUS_QUATERNION* rotation) {
    if (effect == nullptr) {
        return;
    }
    zuMultiplyQuaternion(&effect->rotation, &effect->rotation, rotation);
    for (KY_EFFECT_LINK* link = effect->firstLink; link != nullptr; link = link->next) {
        KY_EFFECT_ELEMENT* e = link->element;
        if (!turnable(e) || e->emitter == nullptr) {
            continue;
        }
        ZUS_QUATERNION& o = e->emitter->emitter.orientation;
        zuMultiplyQuaternion(&o, &o, rotation);
        forEachParticle(e, [&](KY_EFFECT_PARTICLE* p) {
            if (ZUS_QUATERNION* po = particleOrientation(e, p)) {
                zuMultiplyQuaternion(po, &o, rotation);
            }
        });
    }
}

void kyEffectSetRotationXYZ(KY_EFFECT* effect, ANGLE16 x, ANGLE16 y, ANGLE16 z) {
    ZUS_QUATERNION q;
    zuMakeRotateXYZQuaternion(&q, x, y, z);
    // Passes relative as 0, so the node orientations are not taken into account.
    kyEffectSetRotation(effect, &q, 0);
}

void kyEffectRotateXYZ(KY_EFFECT* effect, ANGLE16 x, ANGLE16 y, ANGLE16 z) {
    ZUS_QUATERNION q;
    zuMakeRotateXYZQuaternion(&q, x, y, z);
    kyEffectRotate(effect, &q);
}

int kyEffectMatchGroup(uint32_t instanceMask, uint32_t mask, int mode, int stop) {
    // A mask without upper bits accepts any category, yet the instance must have at least one. In
    // mode 0, mask 0x00000003 matches instance 0x00010002, since they share bit 1, but not
    // instance 0x00000002.
    const uint32_t category = (mask & 0xFFFF0000u) != 0 ? (mask & 0xFFFF0000u) : 0xFFFF0000u;
    const uint32_t group = mask & 0xFFFFu;
    switch (mode) {
        case 0: return (instanceMask & category) != 0 && (instanceMask & group) != 0;
        case 1:
            if (stop) {
                // Stopping wants all group bits but only one common category bit. Mask 0x00030001
                // thus stops instance 0x00010001, which the comparison below would reject because
                // it lacks 0x00020000.
                return (instanceMask & category) != 0 && (instanceMask & group) == group;
            }
            return (instanceMask & (group | category)) == mask;
        default: return -1;
    }
}

// ---- services of the kinds ----

void kyEffectBirth(KY_EFFECT_ELEMENT* element, const ZUS_VECTOR4* offset,
                   const ZUS_VECTOR4* extraVelocity, const ZUS_VECTOR4* basePosition,
                   const ZUS_VECTOR4* baseDirection) {
    // Called with a container, whose node tells what to make. A sub-emitter becomes a new element
    // of the same instance and is listed under the container; a particle goes into the container
    // itself.
    switch (kyEffectNodeClass(element->node)) {
        case KY_EFFECT_CLASS_EMITTER:
            if (KY_EFFECT_ELEMENT* sub = newEmitter(element->instance, element->node, offset,
                                                    extraVelocity, basePosition, baseDirection)) {
                sub->parent = element;
                adopt(element, sub);
            }
            break;
        case KY_EFFECT_CLASS_PARTICLE:
            spawn(element, offset, extraVelocity, basePosition, baseDirection);
            break;
        default: break;
    }
}

float* kyEffectParticleRect(KY_EFFECT_PARTICLE* particle, int kind) {
    switch (kind) {
        case 0: return particle->billboard.rect;
        case 1: return particle->rotating.rect;
        case 2: return particle->streak.rect;
        case 3: return particle->quad.rect;
        default: return nullptr;
    }
}

void kyEffectPlaceBirth(const KY_EFFECT_BIRTH* birth, float speedFactor) {
    KY_EFFECT_PARTICLE* p = birth->record;
    const ZUS_VECTOR4& base = *birth->basePosition;
    const ZUS_VECTOR4& offset = *birth->offset;
    const ZUS_VECTOR4& n = birth->node->offset;
    const ZUS_VECTOR4& dir = *birth->baseDirection;
    const ZUS_VECTOR4& extra = *birth->extraVelocity;
    // Sums base, offset and node offset: 10, 1 and 2 on one axis give 13. Only the direction is
    // scaled, so direction 1 with factor 0.5 and extra velocity 0.25 gives 0.75. The w values come
    // from base and direction.
    p->position = {base.x + offset.x + n.x, base.y + offset.y + n.y, base.z + offset.z + n.z,
                   base.w};
    p->velocity = {dir.x * speedFactor + extra.x, dir.y * speedFactor + extra.y,
                   dir.z * speedFactor + extra.z, dir.w};
}

// For an active particle only, since it lowers activeCount. The record is back in the pool on
// return, so a loop over the active list must read the next node before calling.
void kyEffectParticleDies(KY_EFFECT_ELEMENT* element, KY_EFFECT_PARTICLE* particle) {
    if (KY_EFFECT_ELEMENT* d = element->deathSpawn) {
        if (element->flags & KY_ELEMENT_FOLLOWS) {
            // Handing the flag on lets the child go on following the effect as its parent did.
            d->flags |= KY_ELEMENT_FOLLOWS;
        }
        // The child is made while the dying record is still held, because its position and
        // velocity serve as the child's base position and direction.
        KY_EFFECT_PARTICLE* child =
            spawn(d, &kOrigin, &kOrigin, &particle->position, &particle->velocity);
        const int kind = kyEffectNodeKind(element->node);
        // The limit of 3 matches the kinds for which kyEffectParticleRect has a rectangle, so rect
        // is not null below.
        if (child != nullptr && kind == kyEffectNodeKind(d->node) && kind <= 3) {
            // The child repeats the parent's random choices where both nodes make them.
            const uint32_t both = element->node->flags & d->node->flags;
            if (kind == 1 && (both & KY_EFFECT_RANDOM_SPIN)) {
                child->flags = (child->flags & ~KY_PARTICLE_REVERSED) |
                               (particle->flags & KY_PARTICLE_REVERSED);
            }
            float* rect = kyEffectParticleRect(child, kind);
            const uint32_t differ = child->flags ^ particle->flags;
            if ((both & KY_EFFECT_RANDOM_MIRROR_U) && (differ & KY_PARTICLE_MIRRORED_U)) {
                // Flag and rectangle must change together. If the parent is mirrored and the child
                // is not, the flag is toggled on and the two entries swapped; if both agree,
                // nothing happens.
                child->flags ^= KY_PARTICLE_MIRRORED_U;
                std::swap(rect[0], rect[2]);
            }
            if ((both & KY_EFFECT_RANDOM_MIRROR_V) && (differ & KY_PARTICLE_MIRRORED_V)) {
                child->flags ^= KY_PARTICLE_MIRRORED_V;
                std::swap(rect[1], rect[3]);
            }
        }
    }
    listRemove(&particle->link);
    --element->activeCount;
    poolGive(particles, particle);
}

// ---- inspection ----

KY_EFFECT* kyEffectFirst() {
    ensurePools();
    // Gives the effect with the lowest priority value, from which the next fields can be followed.
    // The walk must stop at the end marker, which is not a real effect and is not null.
    return listHead.next != &listTail ? listHead.next : nullptr;
}

// The numbers follow the order of the pool definitions; any other number gives -1.
int kyEffectPoolUsed(int pool) {
    ensurePools();
    switch (pool) {
        case 0: return instances.records.used;
        case 1: return links.records.used;
        case 2: return elements.records.used;
        case 3: return particles.records.used;
        default: return -1;
    }
}
