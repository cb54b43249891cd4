// 2D animation runtime: pools, the compose stack, and the evaluation of KYA
// channels, segments and trees into evaluated parts.
#include "library/morwell/source/library/ky_anim2d.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "library/morwell/source/library/ky_heap.h"
#include "library/zu/zu_math.h"

// kyAnim2DEvaluate copies this into a part when it re-evaluates it, so a new list reaches a part
// at its next dirty evaluation and not at once.
ZUS_TEXLIST* kyAnim2DTexList = nullptr;
float kyAnim2DTimeScale = 1.0f;
uint16_t kyAnim2DDrawPriority = 4096;
// Neither kyAnim2DInit nor kyAnim2DTerm touches the layer mode and key, so both keep their last
// values across a restart of the runtime.
int32_t kyAnim2DLayerMode = 0;
uint32_t kyAnim2DLayerKey = 0;

namespace {

// The runtime block.
struct Block {
    // Rings, nodes and draw items hold pointers into these arrays, and poolGive checks a released
    // pointer against them, so the block must not move between init and term.
    KY_ANIM2D_PART parts[KY_ANIM2D_POOL_SIZE];
    // Free records are read at allocIndex and released ones written at releaseIndex, so a released
    // record is reused after those that were already free.
    KY_ANIM2D_PART* partRing[KY_ANIM2D_POOL_SIZE];
    KY_ANIM2D_NODE nodes[KY_ANIM2D_POOL_SIZE];
    KY_ANIM2D_NODE* nodeRing[KY_ANIM2D_POOL_SIZE];
    KY_ANIM2D_DRAW_ITEM drawItems[KY_ANIM2D_POOL_SIZE];
    KY_ANIM2D_COMPOSE compose[KY_ANIM2D_COMPOSE_DEPTH];
    uint32_t flagStack[KY_ANIM2D_COMPOSE_DEPTH];  // only zeros are pushed
};

// Null means the runtime is not initialised: poolTake and composePush then refuse, and
// kyAnim2DComposeTop falls back to a stand-alone identity.
Block* gBlock = nullptr;
KY_ANIM2D_POOL gPartPool = {};
KY_ANIM2D_POOL gNodePool = {};
KY_ANIM2D_DRAW_LIST gDrawList = {};
// Counts the bottom identity entry too, so it is at least 1 while a block exists; reading
// compose[gComposeCount - 1] relies on that.
int gComposeCount = 0;
int gComposeHighWater = 0;
// Moves together with gComposeCount and stays one below it while a block exists, since the bottom
// compose entry has no flag; the compose limit therefore bounds this stack as well.
int gFlagCount = 0;
int gFlagHighWater = 0;
// A full pool is reported once until it has room again.
bool gPartsFullReported = false;
bool gNodesFullReported = false;

// Zero offsets, white multiply, no add, unit scales and no rotation. The initialiser is
// positional, so it must follow the field order of KY_ANIM2D_COMPOSE.
constexpr KY_ANIM2D_COMPOSE kIdentity = {0, 0, 0, 0xFFFFFFFFu, 0, 1, 1, 1, 1, 0};

// Float to integer toward zero; NaN and values beyond any frame count give 0.
int64_t truncTime(float t) {
    // The test is a negated range so that NaN, which fails both comparisons, is caught as well;
    // casting an out-of-range float to an integer is undefined behaviour.
    if (!(t > -4.0e18f && t < 4.0e18f)) {
        return 0;
    }
    return static_cast<int64_t>(t);
}

// Equal indices describe both a full and an empty ring, so the used count decides between them;
// here it is 0 and every record is free.
void resetPool(KY_ANIM2D_POOL* pool) { *pool = {KY_ANIM2D_POOL_SIZE, 0, 0, 0, 0}; }

// Hands out the next free record with whatever it last held; callers must reset it with clearPart
// or initNode.
template <class T>
T* poolTake(KY_ANIM2D_POOL* pool, T** ring, bool* reported, const char* what) {
    if (gBlock == nullptr) {
        return nullptr;
    }
    // With all records in use, the ring slot at allocIndex still names a record someone holds, so
    // this check must come before the read.
    if (pool->used >= pool->capacity) {
        // The flag stays set until poolGive takes a record back, which keeps a caller that retries
        // every frame from flooding stderr.
        if (!*reported) {
            *reported = true;
            std::fprintf(stderr, "kyAnim2D: all %d %s in use; creation refused\n", pool->capacity,
                         what);
        }
        return nullptr;
    }
    T* record = ring[pool->allocIndex];
    pool->allocIndex = (pool->allocIndex + 1) % pool->capacity;
    pool->highWater = std::max(pool->highWater, ++pool->used);
    return record;
}

// Accepts a pointer inside the record array while something is in use and refuses others. It does
// not track which records are out, so callers must give each one back once per take.
template <class T>
bool poolGive(KY_ANIM2D_POOL* pool, T** ring, const T* records, T* record, bool* reported) {
    if (gBlock == nullptr || record < records || record >= records + KY_ANIM2D_POOL_SIZE ||
        pool->used <= 0) {
        return false;
    }
    ring[pool->releaseIndex] = record;
    pool->releaseIndex = (pool->releaseIndex + 1) % pool->capacity;
    --pool->used;
    *reported = false;
    return true;
}

// Returns the record alone: its links, its part and its queued draw items are the caller's
// business.
void releaseNode(KY_ANIM2D_NODE* node) {
    if (gBlock != nullptr) {
        poolGive(&gNodePool, gBlock->nodeRing, gBlock->nodes, node, &gNodesFullReported);
    }
}

// A push that says whether it happened, so that evaluation pops only what it pushed.
bool composePush() {
    if (gBlock == nullptr || gComposeCount >= KY_ANIM2D_COMPOSE_DEPTH) {
        return false;
    }
    // The new entry starts as a copy of its parent, so transforms applied to it accumulate down
    // the tree and vanish with the pop.
    gBlock->compose[gComposeCount] = gBlock->compose[gComposeCount - 1];
    gBlock->flagStack[gFlagCount++] = 0;
    ++gComposeCount;
    gComposeHighWater = std::max(gComposeHighWater, gComposeCount);
    gFlagHighWater = std::max(gFlagHighWater, gFlagCount);
    return true;
}

void composePopIf(bool pushed) {
    if (pushed) {
        kyAnim2DComposePop();
    }
}

// ---- colours ----

uint32_t byteOf(uint32_t color, int shift) { return (color >> shift) & 0xFFu; }

// Works byte by byte with a shift instead of a division by 255, so white is not quite neutral:
// 0xFF x 0xFF gives 0xFE, and 0x80 x 0xFF gives 0x7F. Every multiplication by white lowers a
// nonzero channel by one.
uint32_t mulColor(uint32_t a, uint32_t b) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        out |= ((byteOf(a, shift) * byteOf(b, shift)) >> 8) << shift;
    }
    return out;
}

uint32_t addColor(uint32_t a, uint32_t b) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // The clamp to 255 also keeps a channel's carry from spilling into the next byte: 0xF0 +
        // 0x20 gives 0xFF.
        out |= std::min(byteOf(a, shift) + byteOf(b, shift), 255u) << shift;
    }
    return out;
}

// ---- channels ----

float ease(float f, float w) { return f * f * (1.0f - w) + f * w; }

// At f = 0 this gives the current value and at f = 1 the next; f is not clamped, so an eased
// fraction outside 0..1 extrapolates.
float lerp(float f, float next, float current) { return f * next + (1.0f - f) * current; }

uint32_t lerpColor(float f, uint32_t next, uint32_t current) {
    // The weight becomes an integer from 0 to 255, so f = 0.5 gives 127. The clamp is needed
    // because easing can leave 0..1, and 255 - c would then wrap as unsigned.
    const uint32_t c = static_cast<uint32_t>(std::clamp<int64_t>(truncTime(f * 255.0f), 0, 255));
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        out |= ((c * byteOf(next, shift) + (255 - c) * byteOf(current, shift)) / 255) << shift;
    }
    return out;
}

// The keys a channel interpolates between at a time.
struct KeyPick {
    // Points into the caller's channel, so a pick is valid no longer than the animation data it
    // came from.
    const KY_KYA_CHANNEL* channel;
    int32_t current;
    int32_t next;
    bool interpolates;  // false: the current key's value as it stands
    float fraction;     // before easing
};

// Finds the keys of a channel at time t. False when the channel gives its
// default (no keys, no values or no length); the cache is then -1.
bool pickKeys(const KY_KYA_CHANNEL& channel, bool loops, float t, int32_t* cache, KeyPick* pick) {
    const KY_KYA_KEY* keys = channel.keys.get();
    const int64_t n = channel.keyCount;
    const int64_t length = channel.length;
    // Besides missing data this catches a zero length, which the modulo below would divide by.
    if (keys == nullptr || !channel.values || n == 0 || length == 0) {
        *cache = -1;
        return false;
    }
    // Looping wraps the whole frames and keeps the fraction: with length 60, t = 70.5 becomes
    // 10.5. A channel that does not loop holds at its length.
    if (loops) {
        const int64_t whole = truncTime(t);
        t = (t - static_cast<float>(whole)) + static_cast<float>(whole % length);
    } else {
        t = std::min(t, static_cast<float>(length));
    }
    int64_t i = 0;
    float local = 0.0f;
    // Below frame 1 the search is skipped: key 0 is taken with a local time of 0, whatever its
    // frame is.
    if (t >= 1.0f) {
        const int64_t m = truncTime(t);
        // Without a cached key a halving search runs. With frames 0, 10, 20, 30 and m = 15, i
        // starts at 2, moves to 1 because 20 > 15, and stays there as 10 <= 15.
        if (*cache < 0) {
            int64_t step = (n + 1) / 2;
            i = n / 2;
            while (step > 1) {
                i = keys[i].frame > m ? i - step / 2 : i + step / 2;
                i = std::clamp<int64_t>(i, 0, n - 1);
                step = (step + 1) / 2;
            }
            // The halving can stop one key too far; for m = 5 in the same example it ends on key 1
            // (frame 10) and this steps back to key 0.
            if (keys[i].frame > m && i > 0) {
                --i;
            }
        } else {
            // A cached index may come from another segment's channel.
            i = std::min<int64_t>(*cache, n - 1);
            // Walks back first, for a time that was set back or wrapped by a loop, then forward
            // below. Steady playback moves few keys, and of several keys on one frame the last one
            // wins.
            while (i > 0 && keys[i].frame > m) {
                --i;
            }
            while (i < n - 1 && keys[i + 1].frame <= m) {
                ++i;
            }
        }
        local = t - static_cast<float>(keys[i].frame);
    }
    *cache = static_cast<int32_t>(i);
    pick->channel = &channel;
    pick->current = static_cast<int32_t>(i);
    pick->next = static_cast<int32_t>(i);
    pick->interpolates = false;
    pick->fraction = 0.0f;
    // Kinds other than linear and spline hold their value until the next key; a single key has
    // nothing to blend with and holds too.
    const uint32_t kind = keys[i].kind;
    if ((kind == KY_KYA_KEY_LINEAR || kind == KY_KYA_KEY_SPLINE) && n >= 2) {
        const bool last = i == n - 1;
        // The last key blends toward key 0 over the frames left in the channel: with length 60 and
        // a last key at 45, t = 50 gives 5 / 15, a third of the way.
        pick->next = last ? 0 : static_cast<int32_t>(i + 1);
        const int64_t span = (last ? length : static_cast<int64_t>(keys[i + 1].frame)) -
                             static_cast<int64_t>(keys[i].frame);
        // Keys on one frame (or a last key at the channel's end) have no span.
        pick->fraction = span > 0 ? local / static_cast<float>(span) : 0.0f;
        pick->interpolates = true;
    }
    return true;
}

// The cast is unchecked, so V must be the value type of the picked channel; values run parallel to
// the keys and share their index.
template <class V>
const V& valueAt(const KeyPick& pick, int32_t key) {
    return static_cast<const V*>(pick.channel->values.get())[key];
}

// Catmull-Rom through the previous, current, next and following key.
float spline(float t, float p0, float p1, float p2, float p3) {
    // The weights sum to 1 and the curve passes through its inner keys: t = 0 gives p1 and t = 1
    // gives p2. At t = 0.5 they are -0.0625, 0.5625, 0.5625 and -0.0625, so results may overshoot
    // the keys.
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float w0 = -0.5f * t3 + t2 - 0.5f * t;
    const float w1 = 1.5f * t3 - 2.5f * t2 + 1.0f;
    const float w2 = -1.5f * t3 + 2.0f * t2 + 0.5f * t;
    const float w3 = 0.5f * t3 - 0.5f * t2;
    return w0 * p0 + w1 * p1 + w2 * p2 + w3 * p3;
}

// Channel indices count from 0, matching the channel array of the same track.
bool loopBit(uint32_t flags, int channel) { return (flags >> channel) & 1u; }

struct Position {
    float x = 0, y = 0, z = 0;
};

// The one evaluator that honours spline keys; the others blend them linearly.
Position evalPosition(const KY_KYA_CHANNEL& channel, bool loops, float t, int32_t* cache) {
    KeyPick pick;
    if (!pickKeys(channel, loops, t, cache, &pick)) {
        return {};
    }
    const KY_KYA_POSITION& a = valueAt<KY_KYA_POSITION>(pick, pick.current);
    if (!pick.interpolates) {
        return {a.x, a.y, a.z};
    }
    const KY_KYA_POSITION& b = valueAt<KY_KYA_POSITION>(pick, pick.next);
    const float f = ease(pick.fraction, a.ease);
    const int32_t n = static_cast<int32_t>(channel.keyCount);
    const uint32_t kind = channel.keys.get()[pick.current].kind;
    // Four keys are needed for four different neighbours; with fewer, a spline key blends
    // linearly.
    if (kind == KY_KYA_KEY_SPLINE && n > 3) {
        // Neighbours wrap around the channel. With four keys and current = 3, next is 0, p0 is key
        // 2 and p3 is key 1.
        const KY_KYA_POSITION& p0 =
            valueAt<KY_KYA_POSITION>(pick, pick.current == 0 ? n - 1 : pick.current - 1);
        const KY_KYA_POSITION& p3 =
            valueAt<KY_KYA_POSITION>(pick, pick.next + 1 >= n ? 0 : pick.next + 1);
        return {spline(f, p0.x, a.x, b.x, p3.x), spline(f, p0.y, a.y, b.y, p3.y),
                spline(f, p0.z, a.z, b.z, p3.z)};
    }
    return {lerp(f, b.x, a.x), lerp(f, b.y, a.y), lerp(f, b.z, a.z)};
}

struct ScaleRotate {
    float scaleX = 1, scaleY = 1, rotation = 0;
};

// Both scale axes share one easing weight and rotation has its own. Degrees are blended as plain
// numbers, so 350 to 10 turns back through 180 and not across 0.
ScaleRotate evalScaleRotate(const KY_KYA_CHANNEL& channel, bool loops, float t, int32_t* cache) {
    KeyPick pick;
    if (!pickKeys(channel, loops, t, cache, &pick)) {
        return {};
    }
    const KY_KYA_SCALE_ROTATE& a = valueAt<KY_KYA_SCALE_ROTATE>(pick, pick.current);
    if (!pick.interpolates) {
        return {a.scaleX, a.scaleY, a.rotation};
    }
    const KY_KYA_SCALE_ROTATE& b = valueAt<KY_KYA_SCALE_ROTATE>(pick, pick.next);
    const float fs = ease(pick.fraction, a.easeScale);
    const float fr = ease(pick.fraction, a.easeRotation);
    return {lerp(fs, b.scaleX, a.scaleX), lerp(fs, b.scaleY, a.scaleY),
            lerp(fr, b.rotation, a.rotation)};
}

// The texture window; false leaves the part's index, wrap and coordinates alone.
bool evalTexture(const KY_KYA_CHANNEL& channel, bool loops, float t, int32_t* cache,
                 KY_ANIM2D_PART* out) {
    KeyPick pick;
    if (!pickKeys(channel, loops, t, cache, &pick)) {
        return false;
    }
    const KY_KYA_TEXTURE& a = valueAt<KY_KYA_TEXTURE>(pick, pick.current);
    // Index and wrap step from key to key and are not blended; the window's coordinates alone
    // interpolate.
    out->texIndex = a.index;
    out->wrap = a.wrap;
    if (!pick.interpolates) {
        out->u0 = a.u0, out->v0 = a.v0, out->u1 = a.u1, out->v1 = a.v1;
        return true;
    }
    const KY_KYA_TEXTURE& b = valueAt<KY_KYA_TEXTURE>(pick, pick.next);
    const float f = ease(pick.fraction, a.ease);
    out->u0 = lerp(f, b.u0, a.u0);
    out->v0 = lerp(f, b.v0, a.v0);
    out->u1 = lerp(f, b.u1, a.u1);
    out->v1 = lerp(f, b.v1, a.v1);
    return true;
}

struct Color {
    uint32_t multiply = 0xFFFFFFFFu;
    uint32_t add = 0;
    int32_t blend = 1;
};

Color evalColor(const KY_KYA_CHANNEL& channel, bool loops, float t, int32_t* cache) {
    KeyPick pick;
    if (!pickKeys(channel, loops, t, cache, &pick)) {
        return {};
    }
    const KY_KYA_COLOR& a = valueAt<KY_KYA_COLOR>(pick, pick.current);
    if (!pick.interpolates) {
        return {a.multiply, a.add, a.blend};
    }
    const KY_KYA_COLOR& b = valueAt<KY_KYA_COLOR>(pick, pick.next);
    // Multiply and add ease separately, while the blend mode is taken from the current key because
    // it is a code and not a quantity.
    return {lerpColor(ease(pick.fraction, a.easeMultiply), b.multiply, a.multiply),
            lerpColor(ease(pick.fraction, a.easeAdd), b.add, a.add), a.blend};
}

// Fills in just the scales and the rotation; offsets and colours stay at identity for
// childTransform to set.
KY_ANIM2D_COMPOSE evalChild(const KY_KYA_CHANNEL& channel, bool loops, float t, int32_t* cache) {
    KY_ANIM2D_COMPOSE out = kIdentity;
    KeyPick pick;
    if (!pickKeys(channel, loops, t, cache, &pick)) {
        return out;
    }
    const KY_KYA_CHILD& a = valueAt<KY_KYA_CHILD>(pick, pick.current);
    out.positionScaleX = a.positionScaleX;
    out.positionScaleY = a.positionScaleY;
    out.sizeScaleX = a.sizeScaleX;
    out.sizeScaleY = a.sizeScaleY;
    out.rotation = a.rotation;
    if (pick.interpolates) {
        const KY_KYA_CHILD& b = valueAt<KY_KYA_CHILD>(pick, pick.next);
        const float fp = ease(pick.fraction, a.easePosition);
        const float fs = ease(pick.fraction, a.easeSize);
        const float fr = ease(pick.fraction, a.easeRotation);
        out.positionScaleX = lerp(fp, b.positionScaleX, a.positionScaleX);
        out.positionScaleY = lerp(fp, b.positionScaleY, a.positionScaleY);
        out.sizeScaleX = lerp(fs, b.sizeScaleX, a.sizeScaleX);
        out.sizeScaleY = lerp(fs, b.sizeScaleY, a.sizeScaleY);
        out.rotation = lerp(fr, b.rotation, a.rotation);
    }
    return out;
}

void evalPattern(const KY_KYA_CHANNEL& channel, bool loops, float t, int32_t* cache,
                 KY_ANIM2D_PART* out) {
    KeyPick pick;
    if (!pickKeys(channel, loops, t, cache, &pick)) {
        // Marks the part as having no pattern; the id and values from an earlier evaluation remain
        // but do not count.
        out->patternKind = 3;
        return;
    }
    const KY_KYA_PATTERN& a = valueAt<KY_KYA_PATTERN>(pick, pick.current);
    out->patternId = a.id;
    // Stored kinds 1 and 2 become 0 (four values) and 1 (three values and a word).
    out->patternKind = a.kind == 1 ? 0 : a.kind == 2 ? 1 : 3;
    if (out->patternKind == 3) {
        return;
    }
    // For the kind with a word, the fourth slot is left out of the blend.
    const int interpolated = out->patternKind == 0 ? 4 : 3;
    const KY_KYA_PATTERN& b = valueAt<KY_KYA_PATTERN>(pick, pick.next);
    const float f = ease(pick.fraction, a.ease);
    for (int k = 0; k < interpolated; ++k) {
        out->patternValue[k] = pick.interpolates ? lerp(f, b.value[k], a.value[k]) : a.value[k];
    }
    if (interpolated == 3) {
        // Copied as raw bytes, because float arithmetic on a word that is not a float would change
        // its bits.
        std::memcpy(&out->patternValue[3], &a.value[3], sizeof(float));
    }
}

// ---- segments and parts ----

// The segment that holds time t; t becomes the time inside it.
const KY_KYA_PART* walkSegments(const KY_KYA_PART* segment, float* t) {
    // With lengths 30 and 20, time 35 lands in the second segment at 5. The last segment has no
    // successor, so its time runs on past its length: 60 gives 30 there.
    while (segment->next && *t >= static_cast<float>(segment->length)) {
        *t -= static_cast<float>(segment->length);
        segment = segment->next.get();
    }
    return segment;
}

// Null for a tree node whose record shows no part; callers treat such a node as a pure group or as
// ended.
const KY_KYA_PART* firstSegment(const KY_ANIM2D_NODE* node) {
    if (node->kind == KY_ANIM2D_PART_NODE) {
        return node->source.part;
    }
    if (node->kind == KY_ANIM2D_TREE_NODE && node->source.node != nullptr) {
        return node->source.node->part.get();
    }
    return nullptr;
}

// Defaults that differ from zero: alpha blend, white multiply, no texture, no pattern and unit
// pattern scale. texList is null until the first dirty kyAnim2DEvaluate.
void clearPart(KY_ANIM2D_PART* part) {
    *part = {};
    part->blend = 1;
    part->colorMultiply = 0xFFFFFFFFu;
    part->texIndex = -1;
    part->patternKind = 3;
    part->patternScaleX = 1.0f;
    part->patternScaleY = 1.0f;
}

// Channels, then the compose entry on top of the stack.
void evaluatePart(KY_ANIM2D_PART* out, const KY_KYA_PART* first, float time, int32_t* cache) {
    float t = time;
    const KY_KYA_PART* seg = walkSegments(first, &t);
    // The box is copied afresh from the segment each time, so the scaling below starts from the
    // authored size and does not build up over frames.
    out->layout = seg->layout;
    out->left = seg->left;
    out->top = seg->top;
    out->right = seg->right;
    out->bottom = seg->bottom;

    // A segment without a transform track keeps these defaults: scale 1, no rotation, position 0.
    ScaleRotate scale;
    Position position;
    if (const KY_KYA_TRACK2* a = seg->transform.get()) {
        position =
            evalPosition(a->channel[1], loopBit(a->flags, 1), t, &cache[KY_ANIM2D_KEY_POSITION]);
        scale = evalScaleRotate(a->channel[0], loopBit(a->flags, 0), t,
                                &cache[KY_ANIM2D_KEY_SCALE_ROTATE]);
    }
    out->x = position.x;
    out->y = position.y;
    out->z = position.z;
    out->rotation = scale.rotation;
    // The part's own scale changes the box around the position and leaves the position itself
    // alone.
    out->left *= scale.scaleX;
    out->right *= scale.scaleX;
    out->top *= scale.scaleY;
    out->bottom *= scale.scaleY;

    Color color;
    if (const KY_KYA_TRACK2* b = seg->material.get()) {
        if (!evalTexture(b->channel[0], loopBit(b->flags, 0), t, &cache[KY_ANIM2D_KEY_TEXTURE],
                         out)) {
            out->texIndex = -1;
        }
        color = evalColor(b->channel[1], loopBit(b->flags, 1), t, &cache[KY_ANIM2D_KEY_COLOR]);
    } else {
        out->texIndex = -1;
    }
    out->colorMultiply = color.multiply;
    out->colorAdd = color.add;
    out->blend = color.blend;

    if (const KY_KYA_TRACK1* e = seg->pattern.get()) {
        evalPattern(e->channel[0], loopBit(e->flags, 0), t, &cache[KY_ANIM2D_KEY_PATTERN], out);
        out->patternScaleX = scale.scaleX;
        out->patternScaleY = scale.scaleY;
    } else {
        out->patternKind = 3;
    }

    // From here on the values leave the part's own space, so the entry for this node must already
    // be on top of the stack.
    const KY_ANIM2D_COMPOSE& entry = *kyAnim2DComposeTop();
    out->left *= entry.sizeScaleX;
    out->right *= entry.sizeScaleX;
    out->top *= entry.sizeScaleY;
    out->bottom *= entry.sizeScaleY;
    // A pattern with an odd id keeps the part's own scale and ignores the entry's size scale.
    if ((out->patternId & 1) == 0) {
        out->patternScaleX *= entry.sizeScaleX;
        out->patternScaleY *= entry.sizeScaleY;
    }
    if (entry.rotation != 0.0f) {
        float s, c;
        zuSinCos(zuDegreeToAngle(entry.rotation), &s, &c);
        // Both old coordinates are saved because out->x is overwritten before out->y is computed
        // from it.
        const float x = out->x;
        const float y = out->y;
        out->x = x * c - y * s;
        out->y = x * s + y * c;
        out->rotation += entry.rotation;
    }
    // Scale and offset follow the rotation. A part at (10, 0) under an entry with rotation 90,
    // position scale 2 and x offset 100 ends at (100, 20).
    out->x = out->x * entry.positionScaleX + entry.x;
    out->y = out->y * entry.positionScaleY + entry.y;
    out->z += entry.z;
    out->colorMultiply = mulColor(out->colorMultiply, entry.colorMultiply);
    out->colorAdd = addColor(out->colorAdd, entry.colorAdd);
}

// The transform a segment's set C gives its children; the switched-off
// channels take the part's own (uncomposed) values.
KY_ANIM2D_COMPOSE childTransform(const KY_KYA_PART* seg, float t, int32_t* cache) {
    const KY_KYA_TRACK3* c = seg->child.get();
    const KY_KYA_TRACK2* a = seg->transform.get();
    const KY_KYA_TRACK2* b = seg->material.get();
    KY_ANIM2D_COMPOSE out = kIdentity;
    // The own-value flags reuse the part's channels and also their cache slots, which fits because
    // the same channel is sampled at the same time. Without the track, that portion stays at
    // identity.
    if (c->flags & KY_KYA_CHILD_OWN_SCALE) {
        if (a != nullptr) {
            const ScaleRotate own = evalScaleRotate(a->channel[0], loopBit(a->flags, 0), t,
                                                    &cache[KY_ANIM2D_KEY_SCALE_ROTATE]);
            out.sizeScaleX = own.scaleX;
            out.sizeScaleY = own.scaleY;
            out.rotation = own.rotation;
        }
    } else {
        // This assigns the whole entry, so it has to come before position and colour are filled
        // in.
        out = evalChild(c->channel[0], loopBit(c->flags, 0), t, &cache[KY_ANIM2D_KEY_CHILD_SCALE]);
    }
    Position position;
    if (c->flags & KY_KYA_CHILD_OWN_POSITION) {
        if (a != nullptr) {
            position = evalPosition(a->channel[1], loopBit(a->flags, 1), t,
                                    &cache[KY_ANIM2D_KEY_POSITION]);
        }
    } else {
        position = evalPosition(c->channel[1], loopBit(c->flags, 1), t,
                                &cache[KY_ANIM2D_KEY_CHILD_POSITION]);
    }
    out.x = position.x;
    out.y = position.y;
    out.z = position.z;
    Color color;
    if (c->flags & KY_KYA_CHILD_OWN_COLOR) {
        if (b != nullptr) {
            color = evalColor(b->channel[1], loopBit(b->flags, 1), t, &cache[KY_ANIM2D_KEY_COLOR]);
        }
    } else {
        color =
            evalColor(c->channel[2], loopBit(c->flags, 2), t, &cache[KY_ANIM2D_KEY_CHILD_COLOR]);
    }
    out.colorMultiply = color.multiply;
    out.colorAdd = color.add;
    return out;
}

// A channel has ended when it has no keys, or does not loop and t reached its length.
bool channelEnded(const KY_KYA_CHANNEL& channel, bool loops, float t) {
    // An absent channel counts as ended, so waiting for it cannot block; a channel that has keys
    // and loops does not end.
    if (!channel.keys || channel.keyCount == 0) {
        return true;
    }
    return !loops && t >= static_cast<float>(channel.length);
}

// Gives a missing track the same answer as a channel without keys.
template <int N>
bool trackEnded(const KY_KYA_TRACK_OF<N>* track, int channel, float t) {
    return track == nullptr ||
           channelEnded(track->channel[channel], loopBit(track->flags, channel), t);
}

uint32_t endState(const KY_ANIM2D_NODE* node) {
    const KY_KYA_PART* first = firstSegment(node);
    if (first == nullptr) {
        // A node without a part reports everything as ended except the child bits, which are set
        // only when a child track exists.
        return KY_ANIM2D_END_SEGMENT | KY_ANIM2D_END_POSITION | KY_ANIM2D_END_SCALE_ROTATE |
               KY_ANIM2D_END_TEXTURE | KY_ANIM2D_END_COLOR | KY_ANIM2D_END_MARK |
               KY_ANIM2D_END_PATTERN;
    }
    // Channel ends are judged by the time inside the current segment. Since walkSegments leaves a
    // segment at its length when another follows, the segment bit can come up in the last segment
    // alone.
    float t = node->time;
    const KY_KYA_PART* seg = walkSegments(first, &t);
    const KY_KYA_TRACK2* a = seg->transform.get();
    const KY_KYA_TRACK2* b = seg->material.get();
    uint32_t bits = 0;
    auto set = [&bits](bool on, uint32_t bit) { bits |= on ? bit : 0; };
    set(t >= static_cast<float>(seg->length), KY_ANIM2D_END_SEGMENT);
    set(trackEnded(a, 1, t), KY_ANIM2D_END_POSITION);
    set(trackEnded(a, 0, t), KY_ANIM2D_END_SCALE_ROTATE);
    set(trackEnded(b, 0, t), KY_ANIM2D_END_TEXTURE);
    set(trackEnded(b, 1, t), KY_ANIM2D_END_COLOR);
    if (const KY_KYA_TRACK3* c = seg->child.get()) {
        set(c->flags & KY_KYA_CHILD_OWN_POSITION ? trackEnded(a, 1, t) : trackEnded(c, 1, t),
            KY_ANIM2D_END_CHILD_POSITION);
        set(c->flags & KY_KYA_CHILD_OWN_SCALE ? trackEnded(a, 0, t) : trackEnded(c, 0, t),
            KY_ANIM2D_END_CHILD_SCALE);
        set(c->flags & KY_KYA_CHILD_OWN_COLOR ? trackEnded(b, 1, t) : trackEnded(c, 2, t),
            KY_ANIM2D_END_CHILD_COLOR);
    }
    set(trackEnded(seg->end.get(), 0, t), KY_ANIM2D_END_MARK);
    set(trackEnded(seg->pattern.get(), 0, t), KY_ANIM2D_END_PATTERN);
    return bits;
}

void initNode(KY_ANIM2D_NODE* node, int32_t kind, float time) {
    *node = {};
    node->kind = kind;
    node->time = time;
    // A cached key of -1 sends pickKeys through the full search; 0 would pass for a real cached
    // index.
    std::fill(std::begin(node->cachedKey), std::end(node->cachedKey), -1);
}

}  // namespace

void kyAnim2DInit() {
    // A second call keeps the running block, since setting it up again would discard records in
    // use.
    if (gBlock != nullptr) {
        return;
    }
    gBlock = static_cast<Block*>(kyHeapAlloc(sizeof(Block), KY_HEAP_MODE_LOW));
    if (gBlock == nullptr) {
        std::fprintf(stderr, "kyAnim2D: no memory for the runtime block\n");
        return;
    }
    for (int i = 0; i < KY_ANIM2D_POOL_SIZE; ++i) {
        clearPart(&gBlock->parts[i]);
        gBlock->partRing[i] = &gBlock->parts[i];
        initNode(&gBlock->nodes[i], KY_ANIM2D_PART_NODE, 0.0f);
        gBlock->nodeRing[i] = &gBlock->nodes[i];
    }
    resetPool(&gPartPool);
    resetPool(&gNodePool);
    gDrawList = {gBlock->drawItems, KY_ANIM2D_POOL_SIZE, 0, 0};
    // The bottom entry must exist before any push, which copies the entry below it.
    gBlock->compose[0] = kIdentity;
    gComposeCount = 1;
    gComposeHighWater = 1;
    gFlagCount = 0;
    gFlagHighWater = 0;
    gPartsFullReported = false;
    gNodesFullReported = false;
    kyAnim2DTexList = nullptr;
    kyAnim2DTimeScale = 1.0f;
    kyAnim2DDrawPriority = 4096;
}

// Every node, part and draw list pointer handed out points into the block, so callers must have
// dropped them all before this.
void kyAnim2DTerm() {
    kyHeapFree(gBlock);
    gBlock = nullptr;
    gPartPool = {};
    gNodePool = {};
    gDrawList = {};
    gComposeCount = 0;
    gComposeHighWater = 0;
    gFlagCount = 0;
    gFlagHighWater = 0;
    kyAnim2DTexList = nullptr;
    kyAnim2DTimeScale = 1.0f;
}

// ---- compose stack ----

KY_ANIM2D_COMPOSE* kyAnim2DComposePush() {
    composePush();
    return kyAnim2DComposeTop();
}

void kyAnim2DComposePop() {
    // Keeps the bottom identity entry; without a block the count is 0 and nothing happens either.
    if (gComposeCount > 1) {
        --gComposeCount;
        --gFlagCount;
    }
}

KY_ANIM2D_COMPOSE* kyAnim2DComposeTop() {
    // Callers may write through the returned pointer, which is why the fallback is a separate
    // object and is rewritten: their changes last until the next call.
    static KY_ANIM2D_COMPOSE sIdentity;
    if (gBlock == nullptr) {
        // Without a block the identity stands in, rewritten at each call.
        sIdentity = kIdentity;
        return &sIdentity;
    }
    return &gBlock->compose[gComposeCount - 1];
}

int kyAnim2DComposeDepth() { return gComposeCount; }

void kyAnim2DComposeApply(const KY_ANIM2D_COMPOSE* t) {
    KY_ANIM2D_COMPOSE* e = kyAnim2DComposeTop();
    // The offset uses the position scale from before this transform, so these lines must precede
    // the scale update. With x = 100, scale 2, and a transform of x = 10 and scale 0.5, the entry
    // gets x = 120 and scale 1.
    e->x += t->x * e->positionScaleX;
    e->y += t->y * e->positionScaleY;
    e->z += t->z;
    e->colorMultiply = mulColor(e->colorMultiply, t->colorMultiply);
    e->colorAdd = addColor(e->colorAdd, t->colorAdd);
    e->positionScaleX *= t->positionScaleX;
    e->positionScaleY *= t->positionScaleY;
    e->sizeScaleX *= t->sizeScaleX;
    e->sizeScaleY *= t->sizeScaleY;
    e->rotation += t->rotation;
}

void kyAnim2DComposeMulColor(uint32_t color) {
    KY_ANIM2D_COMPOSE* e = kyAnim2DComposeTop();
    e->colorMultiply = mulColor(e->colorMultiply, color);
}

void kyAnim2DComposeAddColor(uint32_t color) {
    KY_ANIM2D_COMPOSE* e = kyAnim2DComposeTop();
    e->colorAdd = addColor(e->colorAdd, color);
}

// ---- pools ----

KY_ANIM2D_PART* kyAnim2DAllocPart(const void* data, int32_t part, float time) {
    const KY_KYA_PART* first = part < 0 ? nullptr : kyKyaGetPart(data, static_cast<uint32_t>(part));
    if (first == nullptr) {
        std::fprintf(stderr, "kyAnim2D: part %d is not in the animation (or it is not prepared)\n",
                     part);
        return nullptr;
    }
    KY_ANIM2D_PART* record =
        poolTake(&gPartPool, gBlock ? gBlock->partRing : nullptr, &gPartsFullReported, "parts");
    if (record == nullptr) {
        return nullptr;
    }
    clearPart(record);
    // Creation searches afresh and leaves no cached keys behind.
    int32_t cache[KY_ANIM2D_KEY_SLOTS];
    std::fill(std::begin(cache), std::end(cache), -1);
    evaluatePart(record, first, time, cache);
    return record;
}

void kyAnim2DFreePart(KY_ANIM2D_PART* part) {
    if (gBlock == nullptr || part == nullptr) {
        return;
    }
    // Queued items hold part pointers, so the part leaves the draw list before its record can be
    // handed out again and drawn as something else. The range check keeps foreign pointers out of
    // that step.
    if (part >= gBlock->parts && part < gBlock->parts + KY_ANIM2D_POOL_SIZE) {
        kyAnim2DUnqueuePart(part);
    }
    poolGive(&gPartPool, gBlock->partRing, gBlock->parts, part, &gPartsFullReported);
}

KY_ANIM2D_NODE* kyAnim2DAllocNode() {
    KY_ANIM2D_NODE* node =
        poolTake(&gNodePool, gBlock ? gBlock->nodeRing : nullptr, &gNodesFullReported, "nodes");
    if (node != nullptr) {
        initNode(node, KY_ANIM2D_PART_NODE, 0.0f);
    }
    return node;
}

void kyAnim2DFreeNode(KY_ANIM2D_NODE* node) {
    if (node == nullptr) {
        return;
    }
    // Unqueuing follows the node's links, so it has to run before the record goes back. The
    // children and the part stay allocated; kyAnim2DFree releases those as well.
    kyAnim2DUnqueueTree(node);
    releaseNode(node);
}

const KY_ANIM2D_POOL* kyAnim2DGetPartPool() { return &gPartPool; }
const KY_ANIM2D_POOL* kyAnim2DGetNodePool() { return &gNodePool; }
int kyAnim2DGetComposeHighWater() { return gComposeHighWater; }
int kyAnim2DGetFlagHighWater() { return gFlagHighWater; }
KY_ANIM2D_DRAW_LIST* kyAnim2DGetDrawList() { return &gDrawList; }

void kyAnim2DResetHighWater() {
    gPartPool.highWater = gPartPool.used;
    gNodePool.highWater = gNodePool.used;
    gDrawList.highWater = gDrawList.count;
    gComposeHighWater = gComposeCount;
    gFlagHighWater = gFlagCount;
}

// ---- trees ----

KY_ANIM2D_NODE* kyAnim2DCreatePart(const void* data, int32_t part, float time) {
    const KY_KYA_PART* first = part < 0 ? nullptr : kyKyaGetPart(data, static_cast<uint32_t>(part));
    if (first == nullptr) {
        std::fprintf(stderr, "kyAnim2D: part %d is not in the animation (or it is not prepared)\n",
                     part);
        return nullptr;
    }
    KY_ANIM2D_NODE* node = kyAnim2DAllocNode();
    if (node == nullptr) {
        return nullptr;
    }
    const bool pushed = composePush();
    // Sets the requested time but leaves the dirty bit clear, since kyAnim2DAllocPart evaluates
    // the part right away.
    initNode(node, KY_ANIM2D_PART_NODE, time);
    node->source.part = first;
    node->part = kyAnim2DAllocPart(data, part, time);
    composePopIf(pushed);
    if (node->part == nullptr) {
        // The node has not left this function, so it cannot be queued and is released directly.
        releaseNode(node);
        return nullptr;
    }
    return node;
}

KY_ANIM2D_NODE* kyAnim2DCreateNode(const void* data, int32_t index, float time, int withSiblings) {
    const KY_KYA_NODE* record =
        index < 0 ? nullptr : kyKyaGetNode(data, static_cast<uint32_t>(index));
    if (record == nullptr) {
        std::fprintf(stderr, "kyAnim2D: node %d is not in the animation (or it is not prepared)\n",
                     index);
        return nullptr;
    }
    KY_ANIM2D_NODE* node = kyAnim2DAllocNode();
    if (node == nullptr) {
        return nullptr;
    }
    // Every exit below must undo this push exactly once. Creation applies no child transform;
    // children get their parent's placement when kyAnim2DEvaluate runs.
    const bool pushed = composePush();
    initNode(node, KY_ANIM2D_TREE_NODE, time);
    node->source.node = record;
    if (const KY_KYA_PART* shown = record->part.get()) {
        node->part = kyAnim2DAllocPart(data, static_cast<int32_t>(shown->index), time);
        if (node->part == nullptr) {
            releaseNode(node);
            composePopIf(pushed);
            return nullptr;
        }
    }
    if (const KY_KYA_NODE* child = record->child.get()) {
        // Passes 1 so that the child brings its whole sibling chain with it, whatever this call
        // was asked to do for its own siblings.
        node->child = kyAnim2DCreateNode(data, static_cast<int32_t>(child->index), time, 1);
        if (node->child == nullptr) {
            composePopIf(pushed);
            return node;
        }
    }
    composePopIf(pushed);
    // Runs after the pop, so a sibling sees the same entry as this node did. A sibling that cannot
    // be made just ends the chain.
    if (withSiblings) {
        if (const KY_KYA_NODE* sibling = record->sibling.get()) {
            node->sibling = kyAnim2DCreateNode(data, static_cast<int32_t>(sibling->index), time, 1);
        }
    }
    return node;
}

// Recurses into children and loops over siblings. Nothing here clears a parent's or earlier
// sibling's link to the node, so callers freeing part of a tree must unlink it themselves.
void kyAnim2DFree(KY_ANIM2D_NODE* node) {
    while (node != nullptr) {
        // Read first because the links are cleared before the record is released.
        KY_ANIM2D_NODE* sibling = node->sibling;
        kyAnim2DFree(node->child);
        kyAnim2DFreePart(node->part);
        node->child = nullptr;
        node->sibling = nullptr;
        node->part = nullptr;
        releaseNode(node);
        node = sibling;
    }
}

// Gives the whole tree one absolute time and marks it dirty; the parts do not change until the
// next evaluation.
void kyAnim2DSetTime(KY_ANIM2D_NODE* node, float time) {
    for (; node != nullptr; node = node->sibling) {
        node->time = time;
        node->flags |= KY_ANIM2D_DIRTY;
        kyAnim2DSetTime(node->child, time);
    }
}

void kyAnim2DEvaluate(KY_ANIM2D_NODE* node) {
    for (; node != nullptr; node = node->sibling) {
        // One entry per node: its child transform reaches the descendants evaluated below and is
        // popped before the next sibling.
        const bool pushed = composePush();
        if (const KY_KYA_PART* first = firstSegment(node)) {
            // A clean node keeps its last composed values, so changing the compose stack alone
            // does not move a part; its time must be set again. The part is evaluated before the
            // child transform is applied, so that transform does not affect the node itself.
            if ((node->flags & KY_ANIM2D_DIRTY) && node->part != nullptr) {
                evaluatePart(node->part, first, node->time, node->cachedKey);
                node->part->texList = kyAnim2DTexList;
            }
            float t = node->time;
            // Done for clean nodes as well, because a dirty descendant still needs the transform
            // of every ancestor.
            const KY_KYA_PART* seg = walkSegments(first, &t);
            if (seg->child) {
                const KY_ANIM2D_COMPOSE transform = childTransform(seg, t, node->cachedKey);
                kyAnim2DComposeApply(&transform);
            }
        }
        node->flags &= ~KY_ANIM2D_DIRTY;
        kyAnim2DEvaluate(node->child);
        composePopIf(pushed);
    }
}

void kyAnim2DAdvance(KY_ANIM2D_NODE* node, float step) {
    if (node == nullptr) {
        return;
    }
    // At time 10, a step of 1 with time scale 0.5 gives 10.5. Negative steps play backwards and
    // stop at 0.
    node->time += step * kyAnim2DTimeScale;
    if (node->time < 0.0f) {
        node->time = 0.0f;
    }
    node->flags |= KY_ANIM2D_DIRTY;
    if (node->child != nullptr) {
        // Descendants take the node's absolute time instead of adding the step to their own, which
        // keeps the tree in step. The node's siblings are evaluated below but their time does not
        // move.
        kyAnim2DSetTime(node->child, node->time);
    }
    kyAnim2DEvaluate(node);
    // Only the advanced node gets fresh end bits; those of its descendants and siblings stay as
    // they were.
    node->endBits = endState(node);
}

int kyAnim2DIsEnd(const KY_ANIM2D_NODE* node) {
    if (node == nullptr) {
        return 1;
    }
    const KY_KYA_PART* first = firstSegment(node);
    if (first == nullptr) {
        return 1;
    }
    // Compares the total time with the first segment alone: with segments of 30 and 20 frames this
    // reports the end at 30, while KY_ANIM2D_END_SEGMENT comes up at 50.
    return node->time >= static_cast<float>(first->length) ? 1 : 0;
}

int kyAnim2DIsTransformEnd(const KY_ANIM2D_NODE* node) {
    const KY_KYA_PART* first = node == nullptr ? nullptr : firstSegment(node);
    const KY_KYA_TRACK2* a = first == nullptr ? nullptr : first->transform.get();
    if (a == nullptr) {
        return 1;
    }
    // Only the position channel counts here; scale and rotation on the same track are not asked.
    // It is compared with the node's total time, not the time inside a segment.
    const KY_KYA_CHANNEL& position = a->channel[1];
    if (!position.keys || position.keyCount == 0) {
        return 1;
    }
    if (loopBit(a->flags, 1) || static_cast<float>(position.length) > node->time) {
        return 0;
    }
    return 1;
}
