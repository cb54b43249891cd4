/*
 * Evaluates keyframed motions: it finds the keys around a frame, blends them and turns the results
 * into node poses, hide flags or matrix changes. A channel's flags and the kind bits of its
 * keyWord together select a key layout, and both the size calculation and the evaluators depend on
 * that choice. A frame may be wrapped to the motion's range, is then mapped to the channel's own
 * range, and then goes through a binary search to an interpolator. Node values begin at the node's
 * rest values, and channels overwrite only the components they animate. Channels must be sorted by
 * target node and nodes visited in ascending order, because a cursor into the channel list is
 * handed from one node to the next.
 */
#include "library/zu/zu_motion.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "library/zu/zu_check_name.h"
#include "library/zu/zu_node.h"

namespace {

// Key families: the layouts a channel's evaluator reads.
enum class Family {
    // Also stands for flag combinations that no evaluator takes; keySize gives 0 for it.
    None,
    Float,       // linear, constant, Bezier or Hermite float keys
    Float2,      // linear or constant two floats
    Float3,      // linear or constant three floats
    IntConst,    // constant 32-bit integers
    Event,       // 32-bit integer events (and constants)
    Angle,       // one 32-bit angle: linear, constant, Bezier, Hermite
    Angle3,      // three 32-bit angles: linear, constant, quaternion kinds
    Short,       // one 16-bit angle: linear, constant, Hermite
    Short3,      // three 16-bit angles: linear, constant, quaternion kinds
    Quaternion,  // constant or quaternion kinds
};

uint32_t kindOf(const ZUS_MOTION_CHANNEL* channel) { return channel->keyWord & ZU_KEY_KIND_MASK; }

bool isQuaternionKind(uint32_t kind) {
    return kind == ZU_KEY_QUAT_LERP || kind == ZU_KEY_QUAT_SLERP || kind == ZU_KEY_QUAT_SPLINE;
}

bool has16BitKeys(uint32_t flags) { return (flags & ZU_CHANNEL_KEYS_MASK) == ZU_CHANNEL_KEYS_16; }

// A vector group is either animated whole or through one component. Clearing the lowest set bit
// tests for the latter: 010 & 001 is 0, so Float; 011 & 010 leaves 010, so two components out of
// three give None.
Family singleOrAll(uint32_t group, uint32_t all) {
    if (group == all) {
        return Family::Float3;
    }
    // One component: a single bit of the group.
    return (group & (group - 1)) == 0 ? Family::Float : Family::None;
}

// Groups are tested in a fixed order and the first one present decides, so a channel with both
// rotate and translate bits counts as a rotation. evalNodeChannels tests its groups in the same
// order; keep the two in step, or a channel would be evaluated with the wrong key layout.
Family nodeFamily(uint32_t flags) {
    if (const uint32_t r = flags & ZU_CHANNEL_ROTATE_MASK) {
        switch (r) {
            case ZU_CHANNEL_ROTATE_X:
            case ZU_CHANNEL_ROTATE_Y:
            case ZU_CHANNEL_ROTATE_Z: return has16BitKeys(flags) ? Family::Short : Family::Angle;
            case ZU_CHANNEL_ROTATE_XYZ:
                return has16BitKeys(flags) ? Family::Short3 : Family::Angle3;
            case ZU_CHANNEL_QUATERNION: return Family::Quaternion;
            default: return Family::None;
        }
    }
    if (const uint32_t t = flags & ZU_CHANNEL_TRANSLATE_MASK) {
        return singleOrAll(t, ZU_CHANNEL_TRANSLATE_MASK);
    }
    if (const uint32_t s = flags & ZU_CHANNEL_SCALE_MASK) {
        return singleOrAll(s, ZU_CHANNEL_SCALE_MASK);
    }
    if (flags & ZU_CHANNEL_USER_INT) {
        return Family::Event;
    }
    if (flags & ZU_CHANNEL_USER_FLOAT) {
        return Family::Float;
    }
    if (flags & ZU_CHANNEL_VISIBILITY) {
        return Family::IntConst;
    }
    return Family::None;
}

// Material channels: the groups of the material motion, in their order.
Family materialFamily(uint32_t flags) {
    // One row per group: single is the layout for a part of the mask, all the layout when every
    // bit of the mask is set. Groups with one bit have the same layout in both.
    struct Group {
        uint32_t mask;
        Family single;
        Family all;
    };
    static constexpr Group kGroups[] = {
        {0xE00, Family::Float, Family::Float3},    {0x1000, Family::Float, Family::Float},
        {0xE000, Family::Float, Family::Float3},   {0x20000, Family::Float, Family::Float},
        {0x1C0000, Family::Float, Family::Float3}, {0x200000, Family::IntConst, Family::IntConst},
        {0x400000, Family::Float, Family::Float},  {0x1800000, Family::Float, Family::Float2},
    };
    if (flags & 0x100) {
        return Family::None;
    }
    for (const Group& g : kGroups) {
        // The first group with a bit set decides. Flags 0xE00 fill the first mask and give Float3,
        // while 0x200 or 0x600 fill it partly and give Float.
        if (const uint32_t bits = flags & g.mask) {
            return bits == g.mask ? g.all : g.single;
        }
    }
    return Family::None;
}

// Bytes per key, which must equal the stride the evaluators step by, since zuCheckMotion
// multiplies it by the key count. A float Bezier key is time, value and two handles of two floats,
// 6 * 4 = 24; a Hermite key is time, value and two slopes, 16. A result of 0 means the family has
// no such key kind.
uint32_t keySize(Family family, uint32_t kind) {
    const bool plain = kind == ZU_KEY_LINEAR || kind == ZU_KEY_CONSTANT;
    switch (family) {
        case Family::Float:
            return plain ? 8 : kind == ZU_KEY_BEZIER ? 24 : kind == ZU_KEY_HERMITE ? 16 : 0;
        case Family::Float2: return plain ? 12 : 0;
        case Family::Float3: return plain ? 16 : 0;
        case Family::IntConst: return kind == ZU_KEY_CONSTANT ? 8 : 0;
        case Family::Event: return (kind == ZU_KEY_CONSTANT || kind == ZU_KEY_EVENT) ? 8 : 0;
        case Family::Angle:
            return plain ? 8 : kind == ZU_KEY_BEZIER ? 24 : kind == ZU_KEY_HERMITE ? 16 : 0;
        case Family::Angle3: return (plain || isQuaternionKind(kind)) ? 16 : 0;
        case Family::Short: return plain ? 4 : kind == ZU_KEY_HERMITE ? 12 : 0;
        case Family::Short3: return (plain || isQuaternionKind(kind)) ? 8 : 0;
        case Family::Quaternion:
            return (kind == ZU_KEY_CONSTANT || isQuaternionKind(kind)) ? 20 : 0;
        case Family::None: return 0;
    }
    return 0;
}

// ---- key search ----

float timeOf(const ZUS_KEY_SHORT& k) { return static_cast<float>(k.time); }
float timeOf(const ZUS_KEY_SHORT3& k) { return static_cast<float>(k.time); }
float timeOf(const ZUS_KEY_HERMITE_SHORT& k) { return static_cast<float>(k.time); }
// Takes the layouts whose time needs no conversion; for the short-frame layouts the plain
// overloads above win over this template.
template <class Key>
float timeOf(const Key& k) {
    return k.time;
}

// The frame as keys with a short frame compare it: truncated to an integer,
// then to a signed 16-bit value.
float shortFrame(float frame) {
    return static_cast<float>(static_cast<int16_t>(zuFloatToInt(frame)));
}

// The segment a frame falls in: key lo, and whether it interpolates towards
// key lo + 1 with parameter s. Key 0's time is never compared, so a frame
// before it uses the first segment with s below 0.
struct Segment {
    uint32_t lo;
    bool between;
    float s;
};

// Binary search for the last key whose time is not after the frame. With keys at 0, 10 and 20,
// frame 15 gives lo 1 and s 0.5, frame -5 gives lo 0 and s -0.5, and frame 25 gives lo 2 with
// nothing to blend. Times must ascend. With count 0 it still answers lo 0, so callers have to rule
// out empty channels before they read that key.
template <class Key>
Segment findSegment(const Key* keys, uint32_t count, float frame, bool shortTime) {
    // Only the search uses the shortened frame. The parameter s below comes from the full frame,
    // so motion between short-frame keys keeps its fractions.
    const float compare = shortTime ? shortFrame(frame) : frame;
    uint32_t lo = 0, hi = count;
    while (hi - lo > 1) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (compare >= timeOf(keys[mid])) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    // The last key has no successor: its value is held for later frames, and callers must not
    // touch key lo + 1.
    if (lo + 1 >= count) {
        return {lo, false, 0.0f};
    }
    const float t0 = timeOf(keys[lo]), t1 = timeOf(keys[lo + 1]);
    // Equal key times give the first key's value, never a division by zero.
    const float s = t1 != t0 ? (frame - t0) / (t1 - t0) : 0.0f;
    return {lo, true, s};
}

template <class Key>
const Key* keysOf(const ZUS_MOTION_CHANNEL* channel) {
    return static_cast<const Key*>(channel->keys.get());
}

float lerp(float a, float b, float s) { return a + (b - a) * s; }

// d is the value change over the segment (wrapped to 16 bits for short angles).
float hermite(float y0, float t0, float t1, float m0, float m1, float d, float s) {
    // Slopes are per unit of time, so they are scaled by the segment length to match s. At s = 1
    // the slope terms cancel and y0 + d is left; with both slopes 0, s = 0.5 gives y0 + 0.75d -
    // 0.25d, halfway.
    const float dt = t1 - t0;
    const float s2 = s * s, s3 = s2 * s;
    return y0 + s * (dt * m0) + s2 * (3.0f * d - dt * (2.0f * m0 + m1)) +
           s3 * (dt * (m0 + m1) - 2.0f * d);
}

// The Bezier curve's parameter u at which its x (time) equals the frame.
float solveBezier(float x0, float x3, float outDx, float inDx, float x) {
    const float h = x3 - x0;
    if (h == 0.0f) {
        return 0.0f;
    }
    // Polynomial coefficients of the curve's time, with the handles given as offsets from their
    // own keys, so inDx normally points back and is negative. For h = 30, outDx = 10 and inDx =
    // -10 they come to 30, 0 and 0: time is then linear in u and the first guess below is already
    // exact.
    const float c1 = 3.0f * outDx;
    const float c2 = 3.0f * (h + inDx - 2.0f * outDx);
    const float c3 = -2.0f * h - 3.0f * (inDx - outDx);
    const float offset = x0 - x;
    // Time at u minus the wanted time, so the solution is where X is 0; dX is its derivative.
    auto X = [&](float u) { return offset + u * (c1 + u * (c2 + u * c3)); };
    auto dX = [&](float u) { return c1 + u * (2.0f * c2 + 3.0f * c3 * u); };
    constexpr float kSmall = 1.0f / 4294967296.0f;  // 2^-32

    // Tolerance of 1/65536 of the segment. It serves both as the accepted time error and as the
    // smallest slope a Newton step may divide by.
    const float tau = h / 65536.0f;
    float u = (x - x0) / h;
    const float x0u = X(u);
    if (tau * tau > x0u * x0u) {
        return u;
    }
    const float d0 = dX(u);
    // The curve is too flat at the guess to divide by its slope, so the search restarts from the
    // end on the side where the solution lies: X below 0 means that u has to grow.
    if (tau > d0) {
        u = x0u < 0.0f ? 1.0f : 0.0f;
    } else {
        const float delta = x0u / d0;
        if (delta * delta < kSmall) {
            return u;
        }
        u -= delta;
        // A first step that overshoots is brought back into the segment before the iteration goes
        // on.
        u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
    }
    // Newton steps while the slope is steep enough, ending once a step is shorter than 2^-16. The
    // counter starts at 1 and stops the loop at 8, so at most seven steps are taken before the
    // bisection takes over.
    for (int counter = 1; dX(u) >= tau;) {
        const float delta = X(u) / dX(u);
        if (delta * delta < kSmall) {
            return u;
        }
        u -= delta;
        if (++counter >= 8) {
            break;
        }
    }
    // Fallback that cannot diverge: sixteen halvings of 0..1, moving low up while the curve is
    // still before the wanted time. It relies on X rising with u. The step ends at 2^-17, so the
    // result is the middle of the last interval.
    float low = 0.0f, step = 0.5f;
    for (int i = 0; i < 16; ++i) {
        if (X(low + step) < 0.0f) {
            low += step;
        }
        step *= 0.5f;
    }
    return low + step;
}

// A key's curve gives time and value as separate cubics of the same u. The time cubic is solved
// for u first, then the value cubic, built with the same coefficient formulas, is evaluated there.
float bezierValue(float t0, float y0, float outDx, float outDy, float t1, float y1, float inDx,
                  float inDy, float frame) {
    const float u = solveBezier(t0, t1, outDx, inDx, frame);
    const float hy = y1 - y0;
    const float c1 = 3.0f * outDy;
    const float c2 = 3.0f * (hy + inDy - 2.0f * outDy);
    const float c3 = -2.0f * hy - 3.0f * (inDy - outDy);
    return y0 + u * (c1 + u * (c2 + u * c3));
}

// A float truncated to a 64-bit integer; beyond its range (and NaN) the
// lowest value, as the 32-bit conversion gives for its own range.
int64_t truncate64(float x) {
    // Written as a negated range test because comparisons with NaN are false, which sends NaN here
    // too. Casting an out-of-range float to an integer would be undefined.
    if (!(x > -9.2233715e18f && x < 9.2233715e18f)) {
        return INT64_MIN;
    }
    return static_cast<int64_t>(x);
}

// 16-bit angles blend the short way round: y1 + ((c * d) >> 16) with c the
// segment position in 1/65536 from key 1 and d = y0 - y1 wrapped to 16 bits.
// The product is formed in 64 bits and its low 32 bits kept, so that a frame
// far outside the segment (c beyond 32 bits) wraps instead of being undefined.
int32_t shortLerp(int32_t y0, int32_t y1, float t0, float t1, float frame) {
    // Keys at the same time would divide by zero below, so the first key's value is used.
    if (t0 == t1) {
        return y0;
    }
    // Measured back from key 1: c is 65536 at t0 and 0 at t1. For angles 28672 and -28672 at times
    // 0 and 10, d wraps from 57344 to -8192; at frame 5 c is 32768, the shifted product is -4096
    // and the result -32768. The blend passes through the half turn instead of back through 0.
    const int64_t c = truncate64((frame - t1) * 65536.0f / (t0 - t1));
    const int64_t d = static_cast<int16_t>(y0 - y1);
    const uint64_t product = static_cast<uint64_t>(c) * static_cast<uint64_t>(d);
    const int32_t low = static_cast<int32_t>(static_cast<uint32_t>(product));
    return y1 + (low >> 16);
}

int32_t shortHermite(const ZUS_KEY_HERMITE_SHORT& a, const ZUS_KEY_HERMITE_SHORT& b, float s) {
    // The difference is wrapped to 16 bits so the curve takes the short way round. The result
    // starts from the first key's value and is not wrapped itself, so it may leave the 16-bit
    // range.
    const float d = static_cast<float>(static_cast<int16_t>(b.value - a.value));
    return zuFloatToInt(
        hermite(static_cast<float>(a.value), timeOf(a), timeOf(b), a.outSlope, b.inSlope, d, s));
}

// ---- angle evaluators: 1 when written ----

int evalAngle(const ZUS_MOTION_CHANNEL* ch, float frame, int32_t* out) {
    const uint32_t n = ch->keyCount;
    switch (kindOf(ch)) {
        case ZU_KEY_LINEAR:
        case ZU_KEY_CONSTANT: {
            const auto* k = keysOf<ZUS_KEY_INT>(ch);
            const Segment g = findSegment(k, n, frame, false);
            // A held key is copied as an integer; only blended values pass through float, which
            // cannot hold every integer above 2^24.
            if (!g.between || kindOf(ch) == ZU_KEY_CONSTANT) {
                *out = k[g.lo].value;
            } else {
                *out = zuFloatToInt(lerp(static_cast<float>(k[g.lo].value),
                                         static_cast<float>(k[g.lo + 1].value), g.s));
            }
            return 1;
        }
        case ZU_KEY_BEZIER: {
            const auto* k = keysOf<ZUS_KEY_BEZIER_INT>(ch);
            const Segment g = findSegment(k, n, frame, false);
            if (!g.between) {
                *out = k[g.lo].value;
            } else {
                const auto &a = k[g.lo], &b = k[g.lo + 1];
                *out = zuFloatToInt(bezierValue(a.time, static_cast<float>(a.value), a.outDx,
                                                a.outDy, b.time, static_cast<float>(b.value),
                                                b.inDx, b.inDy, frame));
            }
            return 1;
        }
        case ZU_KEY_HERMITE: {
            const auto* k = keysOf<ZUS_KEY_HERMITE_INT>(ch);
            const Segment g = findSegment(k, n, frame, false);
            if (!g.between) {
                *out = k[g.lo].value;
            } else {
                const auto &a = k[g.lo], &b = k[g.lo + 1];
                const float y0 = static_cast<float>(a.value), y1 = static_cast<float>(b.value);
                *out =
                    zuFloatToInt(hermite(y0, a.time, b.time, a.outSlope, b.inSlope, y1 - y0, g.s));
            }
            return 1;
        }
        default: return 0;
    }
}

// 16-bit single angles: a kind they do not have still counts as written.
void evalShort(const ZUS_MOTION_CHANNEL* ch, float frame, int32_t* out) {
    const uint32_t n = ch->keyCount;
    switch (kindOf(ch)) {
        case ZU_KEY_LINEAR:
        case ZU_KEY_CONSTANT: {
            const auto* k = keysOf<ZUS_KEY_SHORT>(ch);
            // The search compares the shortened frame, while shortLerp gets the full frame and
            // works out its own position from the key times.
            const Segment g = findSegment(k, n, frame, true);
            if (!g.between || kindOf(ch) == ZU_KEY_CONSTANT) {
                *out = k[g.lo].value;
            } else {
                *out = shortLerp(k[g.lo].value, k[g.lo + 1].value, timeOf(k[g.lo]),
                                 timeOf(k[g.lo + 1]), frame);
            }
            return;
        }
        case ZU_KEY_HERMITE: {
            const auto* k = keysOf<ZUS_KEY_HERMITE_SHORT>(ch);
            const Segment g = findSegment(k, n, frame, true);
            *out = g.between ? shortHermite(k[g.lo], k[g.lo + 1], g.s) : k[g.lo].value;
            return;
        }
        default: return;
    }
}

// Common form of both three-angle layouts, widened to 32 bits, so that blending and quaternion
// conversion need not know the key type.
struct Angles3 {
    int32_t v[3];
};

Angles3 anglesOf(const ZUS_KEY_INT3& k) { return {{k.x, k.y, k.z}}; }
Angles3 anglesOf(const ZUS_KEY_SHORT3& k) { return {{k.x, k.y, k.z}}; }

// Both overloads share one signature so that evalAngles3 can call either. This one uses s and
// ignores the frame; the 16-bit one does the reverse, because shortLerp measures its position from
// the second key.
Angles3 lerpAngles(const ZUS_KEY_INT3& a, const ZUS_KEY_INT3& b, float s, float) {
    Angles3 r;
    const Angles3 p = anglesOf(a), q = anglesOf(b);
    for (int i = 0; i < 3; ++i) {
        r.v[i] = zuFloatToInt(lerp(static_cast<float>(p.v[i]), static_cast<float>(q.v[i]), s));
    }
    return r;
}
Angles3 lerpAngles(const ZUS_KEY_SHORT3& a, const ZUS_KEY_SHORT3& b, float, float frame) {
    Angles3 r;
    const Angles3 p = anglesOf(a), q = anglesOf(b);
    for (int i = 0; i < 3; ++i) {
        r.v[i] = shortLerp(p.v[i], q.v[i], timeOf(a), timeOf(b), frame);
    }
    return r;
}

// Chosen over the template below for keys that already hold a quaternion. It ignores the node
// flags, which is why evalQuaternion can pass 0 for them.
ZUS_QUATERNION quaternionOf(const ZUS_KEY_QUAT& k, uint32_t) {
    ZUS_QUATERNION q;
    q.x = k.x;
    q.y = k.y;
    q.z = k.z;
    q.w = k.w;
    return q;
}
template <class Key>
ZUS_QUATERNION quaternionOf(const Key& k, uint32_t nodeFlags) {
    const Angles3 a = anglesOf(k);
    ZUS_QUATERNION q;
    // The node's flags pick the rotation order, so the same three angles can give different
    // quaternions on different nodes.
    zuMakeNodeQuaternion(&q, nodeFlags, a.v[0], a.v[1], a.v[2]);
    return q;
}

// The quaternion kinds over any key layout that turns into quaternions.
template <class Key>
void blendQuaternions(const Key* k, uint32_t n, const Segment& g, uint32_t kind, uint32_t nodeFlags,
                      ZUS_QUATERNION* out) {
    const ZUS_QUATERNION q0 = quaternionOf(k[g.lo], nodeFlags);
    if (!g.between || kind == ZU_KEY_CONSTANT) {
        *out = q0;
        return;
    }
    const ZUS_QUATERNION q1 = quaternionOf(k[g.lo + 1], nodeFlags);
    // A spline segment needs a key on either side, lo - 1 and lo + 2, to form its control
    // quaternions. With four keys only the middle segment, lo 1, has both; the first and last fall
    // through to the plain slerp.
    if (kind == ZU_KEY_QUAT_LERP) {
        zuLerpQuaternion(out, &q0, &q1, g.s);
    } else if (kind == ZU_KEY_QUAT_SPLINE && g.lo != 0 && g.lo + 2 < n) {
        const ZUS_QUATERNION qa = quaternionOf(k[g.lo - 1], nodeFlags);
        const ZUS_QUATERNION qb = quaternionOf(k[g.lo + 2], nodeFlags);
        ZUS_QUATERNION a, b;
        zuMakeSquadControlQuaternion(&a, &qa, &q0, &q1);
        zuMakeSquadControlQuaternion(&b, &q0, &q1, &qb);
        zuSquadQuaternion(out, &q0, &a, &b, &q1, g.s);
    } else {
        zuSlerpQuaternion(out, &q0, &q1, g.s);
    }
}

// Three angles: 1 with the angles written, 2 with a quaternion, 0 for nothing.
template <class Key>
int evalAngles3(const ZUS_MOTION_CHANNEL* ch, float frame, bool shortTime, uint32_t nodeFlags,
                int32_t angles[3], ZUS_QUATERNION* q) {
    const uint32_t kind = kindOf(ch);
    const auto* k = keysOf<Key>(ch);
    const Segment g = findSegment(k, ch->keyCount, frame, shortTime);
    // The plain kinds stay angles, and the caller turns them into a rotation together with angles
    // from other channels. The quaternion kinds write q and leave the angles alone.
    if (kind == ZU_KEY_LINEAR || kind == ZU_KEY_CONSTANT) {
        const Angles3 r = (!g.between || kind == ZU_KEY_CONSTANT)
                              ? anglesOf(k[g.lo])
                              : lerpAngles(k[g.lo], k[g.lo + 1], g.s, frame);
        for (int i = 0; i < 3; ++i) {
            angles[i] = r.v[i];
        }
        return 1;
    }
    if (isQuaternionKind(kind)) {
        blendQuaternions(k, ch->keyCount, g, kind, nodeFlags, q);
        return 2;
    }
    return 0;
}

int evalQuaternion(const ZUS_MOTION_CHANNEL* ch, float frame, ZUS_QUATERNION* q) {
    const uint32_t kind = kindOf(ch);
    // Linear is not a kind of this family; keySize turns it down in the same way.
    if (kind != ZU_KEY_CONSTANT && !isQuaternionKind(kind)) {
        return 0;
    }
    const auto* k = keysOf<ZUS_KEY_QUAT>(ch);
    blendQuaternions(k, ch->keyCount, findSegment(k, ch->keyCount, frame, false), kind, 0, q);
    return 2;
}

// Any bit other than x or y counts as z, so callers must pass a single component bit. The
// single-component families of nodeFamily guarantee that.
int componentOf(uint32_t bits, uint32_t x, uint32_t y) { return bits == x ? 0 : bits == y ? 1 : 2; }

// One node's values while its channels are evaluated.
struct NodeValues {
    float translation[3];
    int32_t angles[3];
    ZUS_QUATERNION rotation;
    float scale[3];
    int translated = 0;
    int rotated = 0;
    int scaled = 0;
    int hidden = -1;  // -1: no visibility channel applied
};

// Rotation result: 1 angles written, 2 a quaternion written, 0 nothing.
int evalRotation(const ZUS_MOTION_CHANNEL* ch, float frame, uint32_t nodeFlags, NodeValues* v) {
    const uint32_t r = ch->flags & ZU_CHANNEL_ROTATE_MASK;
    switch (nodeFamily(ch->flags)) {
        case Family::Angle:
            return evalAngle(ch, frame,
                             &v->angles[componentOf(r, ZU_CHANNEL_ROTATE_X, ZU_CHANNEL_ROTATE_Y)]);
        case Family::Short:
            evalShort(ch, frame,
                      &v->angles[componentOf(r, ZU_CHANNEL_ROTATE_X, ZU_CHANNEL_ROTATE_Y)]);
            return 1;
        case Family::Angle3:
            return evalAngles3<ZUS_KEY_INT3>(ch, frame, false, nodeFlags, v->angles, &v->rotation);
        case Family::Short3:
            return evalAngles3<ZUS_KEY_SHORT3>(ch, frame, true, nodeFlags, v->angles, &v->rotation);
        case Family::Quaternion: return evalQuaternion(ch, frame, &v->rotation);
        default: return 0;
    }
}

// Translation or scale: 1 when written.
int evalVector(const ZUS_MOTION_CHANNEL* ch, uint32_t bits, uint32_t x, uint32_t y, float frame,
               float out[3]) {
    if (nodeFamily(ch->flags) == Family::Float3) {
        return zuEvalFloat3Keys(ch, frame, out);
    }
    if (nodeFamily(ch->flags) == Family::Float) {
        return zuEvalFloatKeys(ch, frame, &out[componentOf(bits, x, y)]);
    }
    return 0;
}

// Evaluates node `index`'s channels from the cursor into v; returns the
// cursor of the next node.
int evalNodeChannels(const ZUS_MOTION* motion, uint32_t nodeFlags, int index, int cursor,
                     float frame, bool clampAtEnd, NodeValues* v) {
    const ZUS_MOTION_CHANNEL* channels = motion->channels.get();
    const int count = channels != nullptr ? motion->channelCount : 0;
    if (cursor < 0) {
        cursor = 0;
    }
    for (; cursor < count; ++cursor) {
        const ZUS_MOTION_CHANNEL* ch = &channels[cursor];
        if (ch->target > index) {
            break;
        }
        float local;
        // A channel without keys evaluates to nothing.
        if (ch->target != index || ch->keyCount == 0 || !ch->keys ||
            !zuMapChannelFrame(motion, ch, frame, clampAtEnd, &local)) {
            continue;
        }
        // Channels run in list order, so for the same component the later one wins. The written
        // flags are combined with OR, so angle and quaternion channels on one node leave rotated
        // at 3 and the caller then uses the quaternion.
        const uint32_t flags = ch->flags;
        if (flags & ZU_CHANNEL_ROTATE_MASK) {
            v->rotated |= evalRotation(ch, local, nodeFlags, v);
        } else if (const uint32_t t = flags & ZU_CHANNEL_TRANSLATE_MASK) {
            v->translated |= evalVector(ch, t, ZU_CHANNEL_TRANSLATE_X, ZU_CHANNEL_TRANSLATE_Y,
                                        local, v->translation);
        } else if (const uint32_t s = flags & ZU_CHANNEL_SCALE_MASK) {
            v->scaled |= evalVector(ch, s, ZU_CHANNEL_SCALE_X, ZU_CHANNEL_SCALE_Y, local, v->scale);
        } else if (flags & ZU_CHANNEL_USER_MASK) {
            // User values change nothing in the pose.
        } else if (flags & ZU_CHANNEL_VISIBILITY) {
            int32_t value;
            // A channel that yields no value leaves hidden as it is, so -1 still tells the caller
            // that nothing decided visibility.
            if (zuEvalIntConstKeys(ch, local, &value)) {
                v->hidden = value != 0 ? 1 : 0;
            }
        }
    }
    return cursor;
}

// Leaves rotation, the quaternion, unset; each caller fills it by its own rule.
void restValues(const ZUS_NODE* node, NodeValues* v) {
    v->translation[0] = node->translation.x;
    v->translation[1] = node->translation.y;
    v->translation[2] = node->translation.z;
    v->scale[0] = node->scale.x;
    v->scale[1] = node->scale.y;
    v->scale[2] = node->scale.z;
    v->angles[0] = node->rotation.x;
    v->angles[1] = node->rotation.y;
    v->angles[2] = node->rotation.z;
}

void writeTransform(ZUS_NODE_TRANSFORM* out, const NodeValues& v) {
    out->translation = {v.translation[0], v.translation[1], v.translation[2]};
    out->rotation = v.rotation;
    out->scale = {v.scale[0], v.scale[1], v.scale[2]};
}

// The pose values a motion starts from: rest values, no rotation for 0x2,
// only the x angle for chain members.
void poseStart(const ZUS_NODE* node, NodeValues* v) {
    restValues(node, v);
    // The angles are cleared along with the quaternion, so a later channel for one angle does not
    // bring the other rest angles back.
    if (node->flags & ZU_NODE_NO_ROTATE) {
        v->angles[0] = v->angles[1] = v->angles[2] = 0;
        zuMakeUnitQuaternion(&v->rotation);
        return;
    }
    if (node->flags & ZU_NODE_CHAIN_ANY) {
        v->angles[1] = v->angles[2] = 0;
    }
    // The quaternion is built even before any channel runs, so a node without rotation channels
    // still gets a valid pose.
    zuMakeNodeQuaternion(&v->rotation, node->flags, v->angles[0], v->angles[1], v->angles[2]);
}

bool usableMotion(const ZUS_MOTION* motion, uint32_t kind) {
    return motion != nullptr && (motion->flags & kind) != 0;
}

const ZUS_NODE* nodesOf(const ZUS_OBJECT* object) {
    return object != nullptr ? object->nodes.get() : nullptr;
}

}  // namespace

int zuWrapMotionFrame(float* out, uint32_t playback, float start, float end, float frame) {
    // This mode leaves *out untouched; zuMapChannelFrame stores the frame there beforehand so that
    // it passes through unchanged. The last frame counts in full: a range of 10 to 20 accepts 20.5
    // but not 21.
    if (playback & ZU_PLAY_RANGE_TEST) {
        return (start <= frame && frame < end + 1.0f) ? 1 : 0;
    }
    const float length = end - start;
    switch (playback & ZU_PLAY_MASK) {
        // The end is excluded here, though *out is written even when the result is 0.
        case ZU_PLAY_ONCE: *out = frame; return (start <= frame && frame < end) ? 1 : 0;
        case ZU_PLAY_CLAMP: *out = frame < start ? start : (frame >= end ? end : frame); return 1;
        case ZU_PLAY_REPEAT:
        case ZU_PLAY_MIRROR: {
            const bool mirror = (playback & ZU_PLAY_MASK) == ZU_PLAY_MIRROR;
            if (!mirror && start <= frame && frame < end) {
                *out = frame;
                return 1;
            }
            // A range of length 0 holds one frame: its start.
            if (length == 0.0f) {
                *out = start;
                return 1;
            }
            // n counts whole ranges before the frame, rounded down for negatives. For a range 0 to
            // 10, frame 23 has n 2 and repeats as 3; frame -3 has n -1 and gives 7. A mirrored
            // range runs backwards when n is odd: frame 13 has n 1 and gives 20 - 13 = 7. The test
            // is against 0 because fmod of a negative odd n is -1.
            const float r = (frame - start) / length;
            const float n = zuTruncate(r) - (r < 0.0f ? 1.0f : 0.0f);
            if (mirror && std::fmod(n, 2.0f) != 0.0f) {
                *out = length * (n + 1.0f) + start - (frame - start);
            } else {
                *out = frame - length * n;
            }
            return 1;
        }
        default: *out = frame; return 0;
    }
}

int zuMapChannelFrame(const ZUS_MOTION* motion, const ZUS_MOTION_CHANNEL* channel, float frame,
                      int clampAtEnd, float* local) {
    // Flags of 0 mark a switched-off channel, which is how zuCheckMotion disables one. Both ends
    // of the time window belong to it, and the negated test also turns away a NaN frame.
    if (channel->flags == 0 || !(channel->timeStart <= frame && frame <= channel->timeEnd)) {
        return 0;
    }
    // One word carries both the playback bits read here and the key kind read by kindOf.
    uint32_t playback = channel->keyWord;
    // Holds the last frame of a clamped motion. Without it, a channel of 0 to 30 would at frame 30
    // drop out when played once, or jump back to 0 when repeating; clamped, it gives 30.
    if (clampAtEnd && (motion->flags & ZU_PLAY_CLAMP) && frame == channel->timeEnd) {
        playback = ZU_PLAY_CLAMP;
    }
    *local = frame;
    return zuWrapMotionFrame(local, playback, channel->rangeStart, channel->rangeEnd, frame);
}

// The same flag bits mean different things for nodes and materials, so the motion's type has to be
// known first. The node type wins if both bits are set.
uint32_t zuGetMotionKeySize(const ZUS_MOTION* motion, const ZUS_MOTION_CHANNEL* channel) {
    Family family = Family::None;
    if (motion->flags & ZU_MOTION_NODE) {
        family = nodeFamily(channel->flags);
    } else if (motion->flags & ZU_MOTION_MATERIAL) {
        family = materialFamily(channel->flags);
    }
    return keySize(family, kindOf(channel));
}

// Checks the pointers of a motion against the block that holds it and changes the motion in place,
// switching off what lies outside. Returns -1 when the header itself is outside, otherwise the
// number of parts disabled, 0 meaning none.
int zuCheckMotion(ZUS_MOTION* motion, const void* block, size_t size) {
    const uintptr_t begin = reinterpret_cast<uintptr_t>(block);
    const auto inside = [&](const void* p, uint64_t bytes) {
        // The remaining space is compared instead of an end address, so a huge length cannot
        // overflow the sum. With a block of 100 bytes, 8 bytes at offset 96 fail because only 4
        // remain. An empty part passes wherever it points, even at null.
        const uintptr_t at = reinterpret_cast<uintptr_t>(p);
        if (bytes == 0) {
            return true;
        }
        return p != nullptr && at % 4 == 0 && at >= begin && at - begin <= size &&
               bytes <= size - (at - begin);
    };
    char named[160];
    zuCheckPrefix(named, sizeof named);
    if (motion == nullptr || !inside(motion, sizeof *motion)) {
        std::fprintf(stderr, "zuCheckMotion: %smotion refused (header outside its data)\n", named);
        return -1;
    }
    int faults = 0;
    // A negative count is caught before the cast to unsigned would make it huge. The byte count is
    // formed in 64 bits so the product cannot wrap.
    if (motion->channelCount < 0 ||
        !inside(motion->channels.get(),
                uint64_t{40} * static_cast<uint32_t>(motion->channelCount))) {
        // A count of 0 also keeps the loop below, and the evaluators, from reading the channel
        // array.
        motion->channelCount = 0;
        ++faults;
    }
    ZUS_MOTION_CHANNEL* channels = motion->channels.get();
    for (int i = 0; i < motion->channelCount; ++i) {
        ZUS_MOTION_CHANNEL& ch = channels[i];
        const uint64_t bytes = uint64_t{ch.keyCount} * zuGetMotionKeySize(motion, &ch);
        if (ch.flags != 0 && !inside(ch.keys.get(), bytes)) {
            // Clearing the flags is enough: zuMapChannelFrame refuses such a channel, and the rest
            // of the motion still plays.
            ch.flags = 0;
            ++faults;
        }
    }
    if (faults > 0) {
        std::fprintf(stderr, "zuCheckMotion: %s%d bad part(s) of the motion ignored\n", named,
                     faults);
    }
    return faults;
}

// Past the last key the value is held, but before the first key a linear channel extends its first
// segment backwards: keys of 0 at time 10 and 10 at time 20 give -5 at frame 5. Returns 0 with
// *out untouched for an empty channel or a kind it lacks.
int zuEvalFloatKeys(const ZUS_MOTION_CHANNEL* ch, float frame, float* out) {
    const uint32_t n = ch->keyCount;
    if (n == 0 || !ch->keys) {
        return 0;
    }
    switch (kindOf(ch)) {
        case ZU_KEY_LINEAR:
        case ZU_KEY_CONSTANT: {
            const auto* k = keysOf<ZUS_KEY_FLOAT>(ch);
            const Segment g = findSegment(k, n, frame, false);
            *out = (!g.between || kindOf(ch) == ZU_KEY_CONSTANT)
                       ? k[g.lo].value
                       : lerp(k[g.lo].value, k[g.lo + 1].value, g.s);
            return 1;
        }
        case ZU_KEY_BEZIER: {
            const auto* k = keysOf<ZUS_KEY_BEZIER>(ch);
            const Segment g = findSegment(k, n, frame, false);
            if (!g.between) {
                *out = k[g.lo].value;
            } else {
                const auto &a = k[g.lo], &b = k[g.lo + 1];
                *out = bezierValue(a.time, a.value, a.outDx, a.outDy, b.time, b.value, b.inDx,
                                   b.inDy, frame);
            }
            return 1;
        }
        case ZU_KEY_HERMITE: {
            const auto* k = keysOf<ZUS_KEY_HERMITE>(ch);
            const Segment g = findSegment(k, n, frame, false);
            if (!g.between) {
                *out = k[g.lo].value;
            } else {
                const auto &a = k[g.lo], &b = k[g.lo + 1];
                *out =
                    hermite(a.value, a.time, b.time, a.outSlope, b.inSlope, b.value - a.value, g.s);
            }
            return 1;
        }
        default: return 0;
    }
}

int zuEvalFloat2Keys(const ZUS_MOTION_CHANNEL* ch, float frame, float out[2]) {
    const uint32_t kind = kindOf(ch);
    if (ch->keyCount == 0 || !ch->keys || (kind != ZU_KEY_LINEAR && kind != ZU_KEY_CONSTANT)) {
        return 0;
    }
    const auto* k = keysOf<ZUS_KEY_FLOAT2>(ch);
    const Segment g = findSegment(k, ch->keyCount, frame, false);
    // Decided once for both components, so that key lo + 1 is read only when it exists and is
    // needed.
    const bool hold = !g.between || kind == ZU_KEY_CONSTANT;
    out[0] = hold ? k[g.lo].u : lerp(k[g.lo].u, k[g.lo + 1].u, g.s);
    out[1] = hold ? k[g.lo].v : lerp(k[g.lo].v, k[g.lo + 1].v, g.s);
    return 1;
}

int zuEvalFloat3Keys(const ZUS_MOTION_CHANNEL* ch, float frame, float out[3]) {
    const uint32_t kind = kindOf(ch);
    if (ch->keyCount == 0 || !ch->keys || (kind != ZU_KEY_LINEAR && kind != ZU_KEY_CONSTANT)) {
        return 0;
    }
    const auto* k = keysOf<ZUS_KEY_FLOAT3>(ch);
    const Segment g = findSegment(k, ch->keyCount, frame, false);
    const bool hold = !g.between || kind == ZU_KEY_CONSTANT;
    const ZUS_KEY_FLOAT3& a = k[g.lo];
    // When the value is held, b refers to the same key as a, so no reference past the last key is
    // formed.
    const ZUS_KEY_FLOAT3& b = hold ? a : k[g.lo + 1];
    out[0] = hold ? a.x : lerp(a.x, b.x, g.s);
    out[1] = hold ? a.y : lerp(a.y, b.y, g.s);
    out[2] = hold ? a.z : lerp(a.z, b.z, g.s);
    return 1;
}

// Because the frame is shortened to an integer first, a key at time 3.5 takes effect at frame 4,
// not at 3.9. Kinds other than constant are refused.
int zuEvalIntConstKeys(const ZUS_MOTION_CHANNEL* ch, float frame, int32_t* out) {
    if (ch->keyCount == 0 || !ch->keys || kindOf(ch) != ZU_KEY_CONSTANT) {
        return 0;
    }
    const auto* k = keysOf<ZUS_KEY_INT>(ch);
    // Compared as a short frame; the search itself compares the float times.
    *out = k[findSegment(k, ch->keyCount, shortFrame(frame), false).lo].value;
    return 1;
}

int zuEvalEventKeys(const ZUS_MOTION_CHANNEL* ch, float frame, int32_t* out) {
    if (ch->keyCount == 0 || !ch->keys || kindOf(ch) != ZU_KEY_EVENT) {
        return 0;
    }
    const auto* k = keysOf<ZUS_KEY_INT>(ch);
    const ZUS_KEY_INT& key = k[findSegment(k, ch->keyCount, frame, false).lo];
    // An event lasts one frame from its key: a key at 10 answers up to and including frame 11, and
    // after that the result is 0 until the next key. Since the search does not compare key 0's
    // time, that key also answers for earlier frames.
    if (frame <= key.time + 1.0f) {
        *out = key.value;
        return 1;
    }
    *out = 0;
    return 0;
}

// Any order bits other than the two named ones use the XYZ order.
void zuMakeNodeQuaternion(ZUS_QUATERNION* out, uint32_t nodeFlags, ANGLE16 x, ANGLE16 y,
                          ANGLE16 z) {
    switch (nodeFlags & ZU_NODE_ORDER_MASK) {
        case ZU_NODE_ORDER_XZY: zuMakeRotateXZYQuaternion(out, x, y, z); break;
        case ZU_NODE_ORDER_ZXY: zuMakeRotateZXYQuaternion(out, x, y, z); break;
        default: zuMakeRotateXYZQuaternion(out, x, y, z); break;
    }
}

void zuInitNodeTransform(ZUS_NODE_TRANSFORM* out, const ZUS_NODE* node) {
    NodeValues v;
    poseStart(node, &v);
    writeTransform(out, v);
}

// pose must have room for the object's nodeCount entries. Returns how many were written, 0 when
// there is no object, node array or pose.
int zuInitNodeTransforms(ZUS_NODE_TRANSFORM* pose, const ZUS_OBJECT* object) {
    const ZUS_NODE* nodes = nodesOf(object);
    if (nodes == nullptr || pose == nullptr) {
        return 0;
    }
    for (int i = 0; i < object->nodeCount; ++i) {
        zuInitNodeTransform(&pose[i], &nodes[i]);
    }
    return object->nodeCount;
}

// Writes one transform per node of the object. An unusable motion leaves the pose untouched,
// whereas a frame outside the motion's active range resets it to the rest pose.
void zuCalcNodeTransforms(ZUS_NODE_TRANSFORM* pose, const ZUS_OBJECT* object,
                          const ZUS_MOTION* motion, float frame) {
    const ZUS_NODE* nodes = nodesOf(object);
    if (!usableMotion(motion, ZU_MOTION_NODE) || nodes == nullptr || pose == nullptr) {
        return;
    }
    float f;
    if (!zuWrapMotionFrame(&f, motion->flags, motion->start, motion->end, frame)) {
        zuInitNodeTransforms(pose, object);
        return;
    }
    // Threaded through the loop so that the channel list is walked once for all nodes; this is why
    // the nodes go in ascending order.
    int cursor = 0;
    for (int i = 0; i < object->nodeCount; ++i) {
        const ZUS_NODE& node = nodes[i];
        NodeValues v;
        poseStart(&node, &v);
        cursor = evalNodeChannels(motion, node.flags, i, cursor, f, false, &v);
        // Exactly 1 means only angles were written, so the quaternion from poseStart is stale and
        // has to be rebuilt. With 2 or 3 a channel already wrote the quaternion, and with 0 the
        // starting one still holds.
        if (v.rotated == 1) {
            zuMakeNodeQuaternion(&v.rotation, node.flags, v.angles[0], v.angles[1], v.angles[2]);
        }
        writeTransform(&pose[i], v);
    }
}

// Each component is read from both inputs before it is written, and the rotation goes through a
// local, so out may be the same array as a or b. All three need count entries.
void zuBlendNodeTransforms(ZUS_NODE_TRANSFORM* out, const ZUS_NODE_TRANSFORM* a,
                           const ZUS_NODE_TRANSFORM* b, int count, float t) {
    for (int i = 0; i < count; ++i) {
        const ZUS_NODE_TRANSFORM& p = a[i];
        const ZUS_NODE_TRANSFORM& q = b[i];
        ZUS_NODE_TRANSFORM& r = out[i];
        r.translation.x = lerp(p.translation.x, q.translation.x, t);
        r.translation.y = lerp(p.translation.y, q.translation.y, t);
        r.translation.z = lerp(p.translation.z, q.translation.z, t);
        r.scale.x = lerp(p.scale.x, q.scale.x, t);
        r.scale.y = lerp(p.scale.y, q.scale.y, t);
        r.scale.z = lerp(p.scale.z, q.scale.z, t);
        ZUS_QUATERNION rotation;
        zuSlerpQuaternion(&rotation, &p.rotation, &q.rotation, t);
        r.rotation = rotation;
    }
}

// Only sets bit 0 and never clears it, so the caller must clear the words beforehand. It scans all
// channels without a cursor, so it does not depend on their order, and one nonzero channel is
// enough to hide a node.
void zuCalcNodeHideFlags(uint32_t* words, int nodeCount, const ZUS_MOTION* motion, float frame) {
    float f;
    if (words == nullptr || !usableMotion(motion, ZU_MOTION_NODE) ||
        !zuWrapMotionFrame(&f, motion->flags, motion->start, motion->end, frame)) {
        return;
    }
    const ZUS_MOTION_CHANNEL* channels = motion->channels.get();
    for (int i = 0; channels != nullptr && i < motion->channelCount; ++i) {
        const ZUS_MOTION_CHANNEL* ch = &channels[i];
        float local;
        int32_t value;
        // A visibility channel: the first group its flags match (as in the pose).
        if (nodeFamily(ch->flags) == Family::IntConst && ch->target >= 0 &&
            ch->target < nodeCount && ch->keyCount != 0 && ch->keys &&
            zuMapChannelFrame(motion, ch, f, 1, &local) && zuEvalIntConstKeys(ch, local, &value) &&
            value != 0) {
            words[ch->target] |= 1;
        }
    }
}

// Applies one node to m in place and returns the cursor for the next node, unchanged when there is
// no motion. Unlike zuCalcNodeTransforms it does not wrap the frame to the motion's range; the
// frame goes straight to the channels.
int zuApplyNodeMotion(ZUS_MATRIX* m, int* hide, const ZUS_MATRIX* base, const ZUS_NODE* node,
                      int index, const ZUS_MOTION* motion, int cursor, float frame) {
    ZUS_MATRIX identity;
    if (base == nullptr) {
        base = zuMakeUnitMatrix(&identity);
    }
    NodeValues v;
    restValues(node, &v);
    if (node->flags & ZU_NODE_CHAIN_ANY) {
        v.angles[0] = v.angles[1] = v.angles[2] = 0;
    }
    zuMakeUnitQuaternion(&v.rotation);
    // The rest values count as written unless the node's flags suppress them, so a node without
    // channels still gets its rest transform. A channel can switch a suppressed part back on
    // through the OR in evalNodeChannels.
    v.translated = (node->flags & ZU_NODE_NO_TRANSLATE) ? 0 : 1;
    v.rotated = (node->flags & ZU_NODE_NO_ROTATE) ? 0 : 1;
    v.scaled = (node->flags & ZU_NODE_NO_SCALE) ? 0 : 1;
    if (hide != nullptr) {
        *hide = 0;
    }
    if (motion != nullptr) {
        cursor = evalNodeChannels(motion, node->flags, index, cursor, frame, true, &v);
    }
    if (hide != nullptr && v.hidden >= 0) {
        *hide = v.hidden;
    }

    // The steps build on each other in m, so their order matters: the position is set before the
    // axes are replaced and normalised, and rotation and scale come after, or the normalising
    // would remove the scale.
    if (v.translated == 1) {
        // The translation is taken as a point in the space of base, and the result replaces the
        // position row of m instead of adding to it.
        if (node->flags & ZU_NODE_BASE_POSITION) {
            const ZUS_VECTOR p{v.translation[0], v.translation[1], v.translation[2]};
            ZUS_VECTOR q;
            zuTransformPoint(&q, base, &p);
            m->m[3][0] = q.x;
            m->m[3][1] = q.y;
            m->m[3][2] = q.z;
            m->m[3][3] = 1.0f;
        } else {
            zuTranslateNodeMatrix(m, v.translation[0], v.translation[1], v.translation[2]);
        }
    }
    if (node->flags & ZU_NODE_BASE_ORIENT) {
        zuCopyMatrix3x3(m, base);
    }
    zuNormalizeNodeAxes(m, node->flags);
    // Since rotated normally starts at 1, a quaternion channel leaves it at 3, not 2. The test for
    // exactly 1 therefore picks the angles, and the bit test after it lets a quaternion win over
    // them.
    if (v.rotated == 1) {
        zuRotateNodeMatrix(m, node->flags, v.angles[0], v.angles[1], v.angles[2]);
    } else if (v.rotated & 2) {
        zuRotateMatrixQuaternion(m, m, &v.rotation);
    }
    if (v.scaled == 1) {
        zuScaleNodeMatrix(m, v.scale[0], v.scale[1], v.scale[2]);
    }
    return cursor;
}
