// Motions: frame mapping, key search and every interpolation, poses,
// visibility and the per-node step, on channels written by datakit.
#include <gtest/gtest.h>

#include <cmath>

#include "library/zu/zu_motion.h"
#include "library/zu/zu_node.h"
#include "tests/zu/model_fixture.h"

namespace {

// Repeating does not alter the frames used here: motionOf's range reaches 100000 both ways, and
// the largest frame asked for is 32770.
constexpr uint32_t kNodeRepeat = ZU_MOTION_NODE | ZU_PLAY_REPEAT;

// Wraps ready channels in a motion whose own frame mapping does nothing to the test frames, so
// that a result depends on the channels and their keys alone. A test of the motion's own playback
// passes other flags.
DkMotion motionOf(std::vector<DkChannel> channels, uint32_t flags = kNodeRepeat) {
    DkMotion m;
    m.flags = flags;
    m.start = -100000.0f;
    m.end = 100000.0f;
    m.channels = std::move(channels);
    return m;
}

// An object of `nodes` nodes in a line and a motion, prepared together.
struct Rig {
    // Both chunks go into one file, from which object() and motion() later pick their part. The
    // motion is found by the default id of PreparedFile::motion, number 0.
    explicit Rig(const DkMotion& motion, int nodes = 1, uint32_t nodeFlags = 0)
        : file({modelChunk(model(nodes, nodeFlags)), motionChunk(motion)}) {}
    // Each node's parent is the one before it: three nodes get the parents -1, 0 and 1, so node 0
    // is the root. It is static so that a test can take the bare model and change its nodes before
    // preparing a file.
    static DkModel model(int nodes, uint32_t nodeFlags) {
        DkModel m;
        for (int i = 0; i < nodes; ++i) {
            DkNode n;
            n.flags = nodeFlags;
            n.parent = static_cast<int16_t>(i - 1);
            m.nodes.push_back(n);
        }
        // Linking comes after the loop, when the list is complete and the parent indices are set.
        dkLinkNodes(m.nodes);
        return m;
    }
    ZUS_OBJECT* object() const { return file.object(); }
    ZUS_MOTION* motion() const { return file.motion(); }
    // The pointer leads into the memory held by `file` and must not outlive the Rig. The index is
    // not checked against the number of channels.
    const ZUS_MOTION_CHANNEL* channel(int i = 0) const { return &motion()->channels.get()[i]; }
    // Calculates the transforms of the whole object, since the call fills one entry per node, and
    // returns a copy of the one asked for. `node` must be below the node count.
    ZUS_NODE_TRANSFORM pose(float frame, int node = 0) const {
        std::vector<ZUS_NODE_TRANSFORM> p(object()->nodeCount);
        zuCalcNodeTransforms(p.data(), object(), motion(), frame);
        return p[node];
    }
    // Owns the block that object(), motion() and channel() point into.
    PreparedFile file;
};

// Evaluates the keys of channel 0 directly, without going through a pose. The odd start value
// shows up in the caller's comparison if the evaluator reports success but writes nothing.
float evalFloat(const Rig& rig, float frame) {
    float out = -12345.0f;
    EXPECT_EQ(1, zuEvalFloatKeys(rig.channel(), frame, &out));
    return out;
}

// Angles count 0x10000 to a full turn, so 0x4000 is 90 degrees and 0x2000 is 45. Expected
// rotations are built here from angles and compared as quaternions, which avoids comparing angle
// triples that differ but mean one rotation.
ZUS_QUATERNION angleQuaternion(ANGLE16 x, ANGLE16 y, ANGLE16 z) {
    ZUS_QUATERNION q;
    zuMakeRotateXYZQuaternion(&q, x, y, z);
    return q;
}

// Same rotation (q and -q are one rotation).
void expectSameRotation(const ZUS_QUATERNION& a, const ZUS_QUATERNION& b, float tolerance = 1e-4f) {
    // For unit quaternions this is the cosine of half the angle between the two rotations. A
    // tolerance of 1e-4 therefore admits about 1.6 degrees, and 2e-3 about 7 degrees. A quaternion
    // that is not of unit length also moves the value away from 1.
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    EXPECT_NEAR(1.0f, std::fabs(dot), tolerance)
        << a.x << " " << a.y << " " << a.z << " " << a.w << " vs " << b.x << " " << b.y << " "
        << b.z << " " << b.w;
}

}  // namespace

// The return value tells whether the motion applies at the frame, and the out value is the mapped
// frame. Both are checked, because the out value is written even where the motion does not apply.
TEST(ZuMotionFrame, EveryPlaybackKindMapsAsItsTableSays) {
    struct Case {
        uint32_t playback;
        float start, end, frame;
        int applies;
        float out;
    };
    // Repeat takes 23 to 23 - 2 * 10 = 3 and -3 to 7, while -10 lands on the end, 10, and not on
    // the start. Mirror runs back in the second pass (13 gives 7) and forward again in the third
    // (23 gives 3). Once leaves out its end frame: 9.5 applies, 10 does not, and the frame comes
    // back unchanged.
    const Case cases[] = {
        {ZU_PLAY_REPEAT, 0, 10, 23, 1, 3}, {ZU_PLAY_REPEAT, 0, 10, -10, 1, 10},
        {ZU_PLAY_REPEAT, 0, 10, -3, 1, 7}, {ZU_PLAY_REPEAT, 0, 10, 5, 1, 5},
        {ZU_PLAY_MIRROR, 0, 10, 13, 1, 7}, {ZU_PLAY_MIRROR, 0, 10, 23, 1, 3},
        {ZU_PLAY_MIRROR, 0, 10, 4, 1, 4},  {ZU_PLAY_CLAMP, 0, 10, 12, 1, 10},
        {ZU_PLAY_CLAMP, 0, 10, -2, 1, 0},  {ZU_PLAY_CLAMP, 0, 10, 10, 1, 10},
        {ZU_PLAY_ONCE, 0, 10, 10, 0, 10},  {ZU_PLAY_ONCE, 0, 10, 9.5f, 1, 9.5f},
        {ZU_PLAY_ONCE, 0, 10, -1, 0, -1},  {0, 0, 10, 5, 0, 5},
        {0x100000, 0, 10, 5, 0, 5},       // bit 20 alone is no playback kind
        {ZU_PLAY_REPEAT, 4, 4, 9, 1, 4},  // a range of length 0 never divides by it
        {ZU_PLAY_MIRROR, 4, 4, -9, 1, 4},
    };
    // The out value is set anew for each case, so a result left over from the case before cannot
    // pass.
    for (const Case& c : cases) {
        float out = -999.0f;
        EXPECT_EQ(c.applies, zuWrapMotionFrame(&out, c.playback, c.start, c.end, c.frame))
            << std::hex << c.playback << " frame " << c.frame;
        EXPECT_FLOAT_EQ(c.out, out) << std::hex << c.playback << " frame " << c.frame;
    }
    // Range-test mode: [s, e + 1) without touching the out frame.
    float out = -999.0f;
    // The range test wins over the repeat bit beside it: repeating would have written 0.5 for
    // frame 10.5. With the end at 10, the frames below 11 are inside.
    EXPECT_EQ(1, zuWrapMotionFrame(&out, ZU_PLAY_RANGE_TEST | ZU_PLAY_REPEAT, 0, 10, 10.5f));
    EXPECT_EQ(0, zuWrapMotionFrame(&out, ZU_PLAY_RANGE_TEST, 0, 10, 11.0f));
    EXPECT_EQ(-999.0f, out);
}

// Each case becomes a motion of its own with a single channel, and its keys are evaluated at one
// frame.
TEST(ZuMotionKeys, FloatKindsSearchInterpolateAndHoldTheEnds) {
    struct Case {
        uint32_t kind;
        std::vector<DkBytes> keys;
        float frame, value;
    };
    // Bezier handles are offsets from their key. At a third of a ten-frame segment they make time
    // run evenly along the curve, so frame 4 is at 0.4 of the way, and 0.4 * 30 = 12.
    const float third = 10.0f / 3.0f;
    // In the first three cases frame 15 is halfway from 10 down to 0, frame -5 continues the first
    // segment's slope of 1, and frame 25 keeps the last key's 0 where a continued slope would give
    // -5. Constant keys hold their value up to the next key and do not round to the nearer one.
    const Case cases[] = {
        // Linear: inside, extrapolated before key 0, held after the last key.
        {ZU_KEY_LINEAR, {dkKeyFloat(0, 0), dkKeyFloat(10, 10), dkKeyFloat(20, 0)}, 15, 5},
        {ZU_KEY_LINEAR, {dkKeyFloat(0, 0), dkKeyFloat(10, 10), dkKeyFloat(20, 0)}, -5, -5},
        {ZU_KEY_LINEAR, {dkKeyFloat(0, 0), dkKeyFloat(10, 10), dkKeyFloat(20, 0)}, 25, 0},
        {ZU_KEY_LINEAR, {dkKeyFloat(3, 7)}, -50, 7},  // one key always
        {ZU_KEY_CONSTANT, {dkKeyFloat(0, 1), dkKeyFloat(10, 2)}, 9.9f, 1},
        {ZU_KEY_CONSTANT, {dkKeyFloat(0, 1), dkKeyFloat(10, 2)}, -5, 1},
        // Hermite with flat ends: 30 s^2 - 20 s^3 at s = 0.25.
        {ZU_KEY_HERMITE, {dkKeyHermite(0, 0, 0, 0), dkKeyHermite(10, 10, 0, 0)}, 2.5f, 1.5625f},
        // Hermite extrapolates before key 0 (s = -0.5): 7.5 + 2.5.
        {ZU_KEY_HERMITE, {dkKeyHermite(0, 0, 0, 0), dkKeyHermite(10, 10, 0, 0)}, -5, 10},
        // A straight Bezier segment (handles a third of the way) is linear.
        {ZU_KEY_BEZIER,
         {dkKeyBezier(0, 0, 0, 0, third, 10), dkKeyBezier(10, 30, -third, -10, 0, 0)},
         4,
         12},
        // Equal key times: the first key, no division by zero.
        {ZU_KEY_LINEAR, {dkKeyFloat(5, 1), dkKeyFloat(5, 2), dkKeyFloat(10, 3)}, 0, 1},
    };
    for (const Case& c : cases) {
        // The channel kind only has to be one with float keys; the value is read from the
        // evaluator and not from a node's translation.
        Rig rig(motionOf({everywhereChannel(ZU_CHANNEL_TRANSLATE_X, c.kind, c.keys)}));
        EXPECT_NEAR(c.value, evalFloat(rig, c.frame), 1e-4f)
            << "kind " << c.kind << " frame " << c.frame;
    }
}

// Here time does not run evenly along the curve, so the evaluator has to find the curve position
// for a frame before it can take the value. The test finds that position in its own way and
// compares the values.
TEST(ZuMotionKeys, CurvedBezierFollowsItsCurve) {
    // Ease in and out: horizontal handles of half the segment.
    Rig rig(motionOf(
        {everywhereChannel(ZU_CHANNEL_TRANSLATE_X, ZU_KEY_BEZIER,
                           {dkKeyBezier(0, 0, 0, 0, 5, 0), dkKeyBezier(10, 10, -5, 0, 0, 0)})}));
    for (float frame : {1.0f, 2.5f, 5.0f, 7.0f, 9.5f}) {
        // The curve's own x(u) = frame solved by bisection in double.
        double lo = 0, hi = 1;
        // Bisection works because x(u) rises throughout: its slope is 15(1-u)^2 + 15u^2. Sixty
        // halvings narrow the interval to the limits of a double.
        for (int i = 0; i < 60; ++i) {
            const double u = (lo + hi) / 2;
            // The control times are 0, 5, 5 and 10: the keys' own times, and between them the
            // handles 0 + 5 and 10 - 5.
            const double x =
                3 * u * (1 - u) * (1 - u) * 5 + 3 * u * u * (1 - u) * 5 + u * u * u * 10;
            (x < frame ? lo : hi) = u;
        }
        const double u = lo;
        // The control values are 0, 0, 10 and 10, so the first two terms of the cubic vanish. At u
        // = 0.5 this gives 3.75 + 1.25 = 5, the middle of the segment.
        const double y = 3 * u * u * (1 - u) * 10 + u * u * u * 10;
        EXPECT_NEAR(y, evalFloat(rig, frame), 2e-3) << "frame " << frame;
    }
}

// A channel with no keys must be told apart from one whose value is 0: the evaluator returns 0 and
// leaves the out value as it was. evalFloat cannot be used here, as it expects a return value of
// 1.
TEST(ZuMotionKeys, ChannelsWithoutKeysEvaluateToNothing) {
    DkChannel c = everywhereChannel(ZU_CHANNEL_TRANSLATE_X, ZU_KEY_LINEAR, {});
    DkChannel r = everywhereChannel(ZU_CHANNEL_ROTATE_X, ZU_KEY_LINEAR, {});
    Rig rig(motionOf({c, r}));
    float out = -1.0f;
    EXPECT_EQ(0, zuEvalFloatKeys(rig.channel(), 3, &out));
    EXPECT_EQ(-1.0f, out);
    // Through the pose, both empty channels leave node 0 at its rest values.
    const ZUS_NODE_TRANSFORM t = rig.pose(3);
    EXPECT_EQ(0.0f, t.translation.x);
    expectSameRotation(angleQuaternion(0, 0, 0), t.rotation);
}

TEST(ZuMotionKeys, AnglesOf16BitsTakeTheShortWayAnd32BitsDoNot) {
    // 0xF000 to 0x1000 over ten frames, one channel of each key format.
    Rig shortRig(
        motionOf({everywhereChannel(ZU_CHANNEL_ROTATE_X | ZU_CHANNEL_KEYS_16, ZU_KEY_LINEAR,
                                    {dkKeyShort(0, -0x1000), dkKeyShort(10, 0x1000)})}));
    Rig longRig(motionOf({everywhereChannel(ZU_CHANNEL_ROTATE_X, ZU_KEY_LINEAR,
                                            {dkKeyInt(0, 0xF000), dkKeyInt(10, 0x1000)})}));
    // Halfway between -0x1000 and 0x1000 is 0: the turn passes through zero.
    expectSameRotation(angleQuaternion(0, 0, 0), shortRig.pose(5).rotation);
    // Taken as plain numbers, 0xF000 and 0x1000 have their middle at 0x8000, so this turn runs the
    // long way through half a revolution.
    expectSameRotation(angleQuaternion(0x8000, 0, 0), longRig.pose(5).rotation);
    // Three quarters of the way: -0x1000 + 0.75 * 0x2000 = 0x0800.
    expectSameRotation(angleQuaternion(0x0800, 0, 0), shortRig.pose(7.5f).rotation);

    // A frame far outside the segment makes the blend position exceed 32
    // bits: the angle still follows the straight extrapolation, modulo a turn.
    Rig far(motionOf({everywhereChannel(ZU_CHANNEL_ROTATE_Z | ZU_CHANNEL_KEYS_16, ZU_KEY_LINEAR,
                                        {dkKeyShort(0, 256), dkKeyShort(1, 0)})}));
    const float frame = 32770.0f;
    const int64_t straight = 256 - int64_t{256} * 32770;
    // A C++ remainder takes the sign of the dividend, hence the added turn and the second
    // remainder. Here -8388864 leaves -256, which becomes 65280, or 0xFF00.
    const ANGLE16 wrapped = static_cast<ANGLE16>(((straight % 65536) + 65536) % 65536);
    expectSameRotation(angleQuaternion(0, 0, wrapped), far.pose(frame).rotation, 1e-3f);
}

// The expected angles x, y and z are those of node 0 after a pose with this one channel. Axes that
// the channel does not drive stay at 0.
TEST(ZuMotionKeys, AngleKindsOfEveryKeyLayout) {
    struct Case {
        uint32_t flags, kind;
        std::vector<DkBytes> keys;
        float frame;
        ANGLE16 x, y, z;
    };
    const float third = 10.0f / 3.0f;
    // Frame 5 is the middle of each segment, so the flat Hermite gives half of 0x4000 and the
    // straight Bezier half of 0x3000. Constant keys still give the first key there. The two
    // quaternion kinds meet at the half angle too, and the lerp result has to be of unit length:
    // the plain average of two rotations 90 degrees apart has a length of only 0.92.
    const Case cases[] = {
        {ZU_CHANNEL_ROTATE_Y,
         ZU_KEY_CONSTANT,
         {dkKeyInt(0, 0x1000), dkKeyInt(10, 0x2000)},
         5,
         0,
         0x1000,
         0},
        {ZU_CHANNEL_ROTATE_Z,
         ZU_KEY_HERMITE,
         {dkKeyHermiteInt(0, 0, 0, 0), dkKeyHermiteInt(10, 0x4000, 0, 0)},
         5,
         0,
         0,
         0x2000},
        {ZU_CHANNEL_ROTATE_X,
         ZU_KEY_BEZIER,
         {dkKeyBezierInt(0, 0, 0, 0, third, 0x1000),
          dkKeyBezierInt(10, 0x3000, -third, -0x1000, 0, 0)},
         5,
         0x1800,
         0,
         0},
        {ZU_CHANNEL_ROTATE_X | ZU_CHANNEL_KEYS_16,
         ZU_KEY_HERMITE,
         {dkKeyHermiteShort(0, -0x1000, 0, 0), dkKeyHermiteShort(10, 0x1000, 0, 0)},
         5,
         0,
         0,
         0},
        {ZU_CHANNEL_ROTATE_XYZ,
         ZU_KEY_LINEAR,
         {dkKeyInt3(0, 0, 0x1000, 0), dkKeyInt3(10, 0x2000, 0x1000, 0x800)},
         5,
         0x1000,
         0x1000,
         0x400},
        {ZU_CHANNEL_ROTATE_XYZ | ZU_CHANNEL_KEYS_16,
         ZU_KEY_CONSTANT,
         {dkKeyShort3(0, 0x100, 0x200, 0x300), dkKeyShort3(10, 0, 0, 0)},
         5,
         0x100,
         0x200,
         0x300},
        // Quaternion kinds over three-angle keys.
        {ZU_CHANNEL_ROTATE_XYZ,
         ZU_KEY_QUAT_SLERP,
         {dkKeyInt3(0, 0, 0, 0), dkKeyInt3(10, 0, 0, 0x4000)},
         5,
         0,
         0,
         0x2000},
        {ZU_CHANNEL_ROTATE_XYZ | ZU_CHANNEL_KEYS_16,
         ZU_KEY_QUAT_LERP,
         {dkKeyShort3(0, 0, 0, 0), dkKeyShort3(10, 0x4000, 0, 0)},
         5,
         0x2000,
         0,
         0},
    };
    for (const Case& c : cases) {
        Rig rig(motionOf({everywhereChannel(c.flags, c.kind, c.keys)}));
        expectSameRotation(angleQuaternion(c.x, c.y, c.z), rig.pose(c.frame).rotation, 2e-3f);
    }
}

TEST(ZuMotionKeys, QuaternionKindsAndTheSplineEnds) {
    // The sine and cosine of 45 degrees. A quaternion holds half the turn, so 90 degrees about z
    // is (s, s) in z and w, and 270 degrees is (s, -s).
    const float s = std::sqrt(0.5f);
    // Four keys turning about z by 0, 90, 180 and 270 degrees.
    const std::vector<DkBytes> keys = {dkKeyQuat(0, 0, 0, 0, 1), dkKeyQuat(10, 0, 0, s, s),
                                       dkKeyQuat(20, 0, 0, 1, 0), dkKeyQuat(30, 0, 0, s, -s)};
    const auto at = [](ANGLE16 z) { return angleQuaternion(0, 0, z); };
    // Frame 5 lies halfway between 0 and 90 degrees, which is 0x2000, and it must come out the
    // same for the three kinds.
    for (uint32_t kind : {ZU_KEY_QUAT_SLERP, ZU_KEY_QUAT_SPLINE, ZU_KEY_QUAT_LERP}) {
        Rig rig(motionOf({everywhereChannel(ZU_CHANNEL_QUATERNION, kind, keys)}));
        // The spline blends spherically on its first and last two segments.
        expectSameRotation(at(0x2000), rig.pose(5).rotation, 2e-3f);
        // Halfway from 180 to 270 degrees is 225, or 0xA000.
        expectSameRotation(at(0xA000), rig.pose(25).rotation, 2e-3f);
        // Ten frames past the last key its 270 degrees are held; nothing is extrapolated.
        expectSameRotation(at(0xC000), rig.pose(40).rotation);
    }
    // Frame 19 is close to the key at 20 but still shows the one at 10, a turn of 90 degrees.
    Rig constant(motionOf({everywhereChannel(ZU_CHANNEL_QUATERNION, ZU_KEY_CONSTANT, keys)}));
    expectSameRotation(at(0x4000), constant.pose(19).rotation);
    // A kind quaternion channels do not have writes nothing: the rest pose.
    Rig linear(motionOf({everywhereChannel(ZU_CHANNEL_QUATERNION, ZU_KEY_LINEAR, keys)}));
    expectSameRotation(at(0), linear.pose(19).rotation);
}

// An event is reported for a short while after its key: half a frame and one whole frame later it
// is still due, two and a half frames later no more.
TEST(ZuMotionKeys, EventAndIntegerKeys) {
    Rig rig(motionOf(
        {everywhereChannel(ZU_CHANNEL_USER_INT, ZU_KEY_EVENT, {dkKeyInt(0, 7), dkKeyInt(10, 9)})}));
    int32_t value = -1;
    EXPECT_EQ(1, zuEvalEventKeys(rig.channel(), 0.5f, &value));
    EXPECT_EQ(7, value);
    EXPECT_EQ(0, zuEvalEventKeys(rig.channel(), 2.5f, &value));
    // With no event due the out value is overwritten with 0, unlike in the evaluation of a channel
    // without keys.
    EXPECT_EQ(0, value);
    EXPECT_EQ(1, zuEvalEventKeys(rig.channel(), 11.0f, &value));
    EXPECT_EQ(9, value);
    // Constant integers compare the frame truncated: 9.9 is still frame 9.
    Rig indices(motionOf({everywhereChannel(ZU_CHANNEL_VISIBILITY, ZU_KEY_CONSTANT,
                                            {dkKeyInt(0, 1), dkKeyInt(9.5f, 2)})}));
    // The second key stands at 9.5. Frame 9.9 counts as 9 and is still before it, whereas 10 is
    // past it.
    EXPECT_EQ(1, zuEvalIntConstKeys(indices.channel(), 9.9f, &value));
    EXPECT_EQ(1, value);
    EXPECT_EQ(1, zuEvalIntConstKeys(indices.channel(), 10.0f, &value));
    EXPECT_EQ(2, value);
}

// The three nodes get the same rest angles, so differences between their rest rotations can come
// only from the flags.
TEST(ZuMotionPose, RestPoseFlagsAndTranslationScaleChannels) {
    DkModel model = Rig::model(3, 0);
    model.nodes[0].rotation = {0x1000, 0x2000, 0x3000};
    model.nodes[0].flags = 0x200;  // an order value that is taken as XYZ
    model.nodes[1].rotation = {0x1000, 0x2000, 0x3000};
    model.nodes[1].flags = ZU_NODE_CHAIN_MIDDLE;  // only the x angle counts
    model.nodes[2].rotation = {0x1000, 0x2000, 0x3000};
    model.nodes[2].flags = ZU_NODE_NO_ROTATE;
    model.nodes[2].translation = {1, 2, 3};
    model.nodes[2].scale = {4, 5, 6};
    // One channel moves node 1 on three axes at once, the other scales node 2 on y alone. Node 0
    // has no channel.
    const DkMotion motion = motionOf({
        everywhereChannel(ZU_CHANNEL_TRANSLATE_MASK, ZU_KEY_LINEAR,
                          {dkKeyFloat3(0, 0, 0, 0), dkKeyFloat3(10, 10, 20, 30)}, 1),
        everywhereChannel(ZU_CHANNEL_SCALE_Y, ZU_KEY_CONSTANT, {dkKeyFloat(0, 9)}, 2),
    });
    PreparedFile file({modelChunk(model), motionChunk(motion)});
    // One entry per node of the model. The count that is returned is asserted before the entries
    // are read.
    ZUS_NODE_TRANSFORM rest[3], posed[3];
    ASSERT_EQ(3, zuInitNodeTransforms(rest, file.object()));
    expectSameRotation(angleQuaternion(0x1000, 0x2000, 0x3000), rest[0].rotation);
    expectSameRotation(angleQuaternion(0x1000, 0, 0), rest[1].rotation);
    expectSameRotation(angleQuaternion(0, 0, 0), rest[2].rotation);

    // Frame 5 is halfway between the keys, so node 1 moves to (5, 10, 15).
    zuCalcNodeTransforms(posed, file.object(), file.motion(), 5);
    EXPECT_FLOAT_EQ(5.0f, posed[1].translation.x);
    EXPECT_FLOAT_EQ(15.0f, posed[1].translation.z);
    // Node 2 keeps what its channel does not drive: the model's x translation of 1 and z scale of
    // 6. The key's 9 replaces the y scale of 5 and is not multiplied with it.
    EXPECT_FLOAT_EQ(1.0f, posed[2].translation.x);
    EXPECT_FLOAT_EQ(9.0f, posed[2].scale.y);
    EXPECT_FLOAT_EQ(6.0f, posed[2].scale.z);

    // Blending into the first pose; halfway between rest and pose.
    zuBlendNodeTransforms(rest, rest, posed, 3, 0.5f);
    // The output is also the first input, so the blend has to work in place. Node 1 goes from 0
    // halfway to 5, and the y scale of node 2 from 5 halfway to 9.
    EXPECT_FLOAT_EQ(2.5f, rest[1].translation.x);
    EXPECT_FLOAT_EQ(7.0f, rest[2].scale.y);
}

TEST(ZuMotionPose, VisibilityMarksOnlyNodesInRange) {
    // Node 1 switches at frame 5. Target 7 does not exist in an object of two nodes, and the
    // channel of node 0 has a kind that is not used for visibility.
    const DkMotion motion = motionOf({
        everywhereChannel(ZU_CHANNEL_VISIBILITY, ZU_KEY_CONSTANT, {dkKeyInt(0, 0), dkKeyInt(5, 1)},
                          1),
        everywhereChannel(ZU_CHANNEL_VISIBILITY, ZU_KEY_CONSTANT, {dkKeyInt(0, 1)}, 7),
        everywhereChannel(ZU_CHANNEL_VISIBILITY, ZU_KEY_LINEAR, {dkKeyInt(0, 1)}, 0),
    });
    Rig rig(motion, 2);
    // The third word lies behind the two that are passed as the count, and must keep its marker.
    uint32_t words[3] = {0, 0, 0xABCD};
    zuCalcNodeHideFlags(words, 2, rig.motion(), 4.0f);
    EXPECT_EQ(0u, words[1]);
    zuCalcNodeHideFlags(words, 2, rig.motion(), 5.0f);
    EXPECT_EQ(1u, words[1]);
    EXPECT_EQ(0u, words[0]);  // only constant keys count
    EXPECT_EQ(0xABCDu, words[2]);
}

TEST(ZuMotionApply, ClampAtTheChannelEndAndQuaternionsOfUnrotatedNodes) {
    // A repeating channel over [0, 10]: at its end frame the per-node step
    // clamps (the motion asks for it), the pose wraps to the start.
    DkChannel c = everywhereChannel(ZU_CHANNEL_TRANSLATE_X, ZU_KEY_LINEAR,
                                    {dkKeyFloat(0, 0), dkKeyFloat(10, 100)});
    // Replaces the clamp that everywhereChannel sets. The four range fields must be narrowed too,
    // or frame 10 would lie far inside the range and never reach its end.
    c.keyWord = ZU_KEY_LINEAR | ZU_PLAY_REPEAT;
    c.timeStart = 0;
    c.timeEnd = c.rangeEnd = 10;
    c.rangeStart = 0;
    const float s = std::sqrt(0.5f);
    DkChannel q =
        everywhereChannel(ZU_CHANNEL_QUATERNION, ZU_KEY_CONSTANT, {dkKeyQuat(0, 0, 0, s, s)});
    // The motion clamps while its first channel repeats, and the node is flagged against rotation:
    // the two conditions that this test is about.
    Rig rig(motionOf({c, q}, ZU_MOTION_NODE | ZU_PLAY_CLAMP), 1, ZU_NODE_NO_ROTATE);
    // In the pose the channel's repeat takes frame 10 back to 0, where the key value is 0.
    EXPECT_FLOAT_EQ(0.0f, rig.pose(10).translation.x);
    ZUS_MATRIX m;
    zuMakeUnitMatrix(&m);
    int hide = -1;
    // The search starts at channel 0 and the return value is 2, behind both channels of node 0.
    // `hide` starts at -1 to show that it is written even without a visibility channel.
    const int cursor = zuApplyNodeMotion(&m, &hide, nullptr, &rig.object()->nodes.get()[0], 0,
                                         rig.motion(), 0, 10);
    EXPECT_EQ(2, cursor);
    EXPECT_EQ(0, hide);
    // Row 3 holds the translation. The same frame that gave 0 in the pose gives the last key's 100
    // here.
    EXPECT_FLOAT_EQ(100.0f, m.m[3][0]);
    // The quaternion channel turns the node although flag 0x2 is set.
    EXPECT_NEAR(1.0f, m.m[0][1], 1e-6f);
}
