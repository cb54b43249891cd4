/*
 * Turns an object's node tree into world matrices, either a palette for the whole object or one
 * matrix for one node, from rest values, a pose or a motion. The palette calls fill a Walk for
 * runWalk, which checks the tree against the matrix stack and then walks depth first from node 0,
 * with the parent's world matrix on the stack's top. Nodes that form a one-joint or two-joint
 * chain are solved together toward a target point and then pushed like ordinary nodes. The
 * single-node calls follow parent links instead and need no stack. Rows 0 to 2 of a matrix are its
 * axes, row 3 its translation.
 */
#include "library/zu/zu_node.h"

#include <cstdio>

#include "library/zu/zu_view.h"

namespace {

// Deeper trees are refused before their links are followed recursively.
constexpr int kMaxTreeDepth = 1024;

bool validIndex(int index, int count) { return index >= 0 && index < count; }

void scaleRow(ZUS_MATRIX* m, int row, float s) {
    m->m[row][0] *= s;
    m->m[row][1] *= s;
    m->m[row][2] *= s;
}

// rows r and s turned by a sine and cosine: r' = c r + s s, s' = c s - s r.
void turnRows(ZUS_MATRIX* m, int r, int s, float sn, float cs) {
    for (int k = 0; k < 3; ++k) {
        // Both old values are read before either is written, because each new row mixes the two
        // old ones.
        const float a = m->m[r][k], b = m->m[s][k];
        m->m[r][k] = cs * a + sn * b;
        m->m[s][k] = cs * b - sn * a;
    }
}

// The upper 3x3 of m as a matrix of its own (no translation).
ZUS_MATRIX upper3x3(const ZUS_MATRIX* m) {
    // Starts from identity so that row 3 stays neutral: multiplying the end by this matrix then
    // turns and scales it without moving it.
    ZUS_MATRIX k;
    zuMakeUnitMatrix(&k);
    zuCopyMatrix3x3(&k, m);
    return k;
}

ZUS_VECTOR translationOf(const ZUS_MATRIX* m) { return {m->m[3][0], m->m[3][1], m->m[3][2]}; }

void setTranslation(ZUS_MATRIX* m, const ZUS_VECTOR& v) {
    m->m[3][0] = v.x;
    m->m[3][1] = v.y;
    m->m[3][2] = v.z;
    m->m[3][3] = 1.0f;
}

// The target (the end's translation) in p's frame.
ZUS_VECTOR targetInFrame(const ZUS_MATRIX* p, const ZUS_MATRIX* e) {
    ZUS_MATRIX inverse;
    zuMakeUnitMatrix(&inverse);
    zuInvertMatrix(&inverse, p);
    const ZUS_VECTOR target = translationOf(e);
    ZUS_VECTOR local;
    zuTransformPoint(&local, &inverse, &target);
    return local;
}

// ---- the shape of the tree ----

struct DepthScan {
    const ZUS_NODE* nodes;
    int count;
    // Visits left, set to the node count by the caller. A sound tree reaches a node once, so
    // running out means that the links loop or share a node.
    int budget;
    int deepest = 0;
    bool bad = false;
    void list(int first, int depth) {
        for (int i = first; i != -1 && !bad; i = nodes[i].sibling) {
            // With three nodes the budget goes 3, 2, 1 on sound visits; a link back into the tree
            // makes a fourth visit, finds 0 and marks the tree bad. The depth limit bounds the
            // recursion itself, and a link that is negative but not -1 is bad too.
            if (!validIndex(i, count) || budget-- <= 0 || depth >= kMaxTreeDepth) {
                bad = true;
                return;
            }
            deepest = depth + 1 > deepest ? depth + 1 : deepest;
            list(nodes[i].child, depth + 1);
        }
    }
};

// A chain root whose chain has the shape the solver needs: a parent, and its
// first child (and for two joints that child's first child).
bool isChainRoot(const ZUS_NODE* nodes, int count, int i) {
    const ZUS_NODE& n = nodes[i];
    // A flagged node without a valid parent or child is not a chain and is walked as an ordinary
    // node. When both flags are set, the one-joint form wins, here as in walkChain and chainOf.
    if (!(n.flags & (ZU_NODE_CHAIN_ONE | ZU_NODE_CHAIN_TWO)) || !validIndex(n.parent, count) ||
        !validIndex(n.child, count)) {
        return false;
    }
    return (n.flags & ZU_NODE_CHAIN_ONE) || validIndex(nodes[n.child].child, count);
}

// ---- the walks ----

enum class Source { Rest, Pose, Motion };

// Root scales, one per walk kind, kept from call to call.
thread_local float restRootScale = 1.0f;
thread_local float poseRootScale = 1.0f;
thread_local float motionRootScale = 1.0f;
// The object refused last on this thread, so that retrying it prints only one message. Only one
// address is held, so two refused objects taken in turn are reported each time.
thread_local const void* lastRefused = nullptr;

// State of one pass over the tree, shared by reference through the recursion. The public calls
// fill the inputs; runWalk sets nodes, count, cursor and budget, and puts an identity in place of
// a null base.
struct Walk {
    Source source;
    ZUS_MATRIX* palette;
    uint32_t* words;
    const ZUS_OBJECT* object;
    const ZUS_NODE* nodes;
    int count;
    const ZUS_MATRIX* base;
    ZUS_MATRIX_STACK* stack;
    uint32_t options;
    float* rootScale;
    const ZUS_NODE_TRANSFORM* pose;
    const ZUS_MOTION* motion;
    float frame;
    // Position in the motion's channels, handed to zuApplyNodeMotion and replaced by its result.
    // Each node must therefore be evaluated once and in walk order.
    int cursor;
    // Nodes that may still be visited; it ends the walk even if the links would go on.
    int budget;
};

// Rest-pose steps 1-4 on m.
void restStep(const ZUS_NODE& n, const ZUS_MATRIX* base, ZUS_MATRIX* m) {
    // Translation comes first because it is measured along the parent's axes, which the later
    // steps change. A base-position node ignores the parent here: its translation is a point in
    // base space and replaces row 3.
    if (!(n.flags & ZU_NODE_NO_TRANSLATE)) {
        if (n.flags & ZU_NODE_BASE_POSITION) {
            ZUS_VECTOR p;
            zuTransformPoint(&p, base, &n.translation);
            m->m[3][0] = p.x;
            m->m[3][1] = p.y;
            m->m[3][2] = p.z;
        } else {
            zuTranslateNodeMatrix(m, n.translation.x, n.translation.y, n.translation.z);
        }
    }
    // Taking the base's axes discards everything inherited from the parent, scale included, so
    // axis normalizing applies only to the other nodes.
    if (n.flags & ZU_NODE_BASE_ORIENT) {
        zuCopyMatrix3x3(m, base);
    } else {
        zuNormalizeNodeAxes(m, n.flags);
    }
    if (!(n.flags & ZU_NODE_NO_ROTATE)) {
        zuRotateNodeMatrix(m, n.flags, n.rotation.x, n.rotation.y, n.rotation.z);
    }
    if (!(n.flags & ZU_NODE_NO_SCALE)) {
        zuScaleNodeMatrix(m, n.scale.x, n.scale.y, n.scale.z);
    }
}

// The pose walk's steps on m.
void poseStep(const ZUS_NODE& n, const ZUS_NODE_TRANSFORM& t, const ZUS_MATRIX* base,
              ZUS_MATRIX* m) {
    // The pose's translation, rotation and scale are applied whatever the node's flags say; only
    // the base-orientation and normalizing flags are read here.
    zuTranslateMatrix(m, m, t.translation.x, t.translation.y, t.translation.z);
    if (n.flags & ZU_NODE_BASE_ORIENT) {
        zuCopyMatrix3x3(m, base);
    } else {
        zuNormalizeNodeAxes(m, n.flags);
    }
    zuRotateMatrixQuaternion(m, m, &t.rotation);
    zuScaleMatrix(m, m, t.scale.x, t.scale.y, t.scale.z);
}

// The node's local transform onto m (a copy of its parent's world matrix);
// returns whether a motion hides it.
int localStep(Walk& w, int i, ZUS_MATRIX* m) {
    const ZUS_NODE& n = w.nodes[i];
    switch (w.source) {
        case Source::Rest: restStep(n, w.base, m); return 0;
        case Source::Pose: poseStep(n, w.pose[i], w.base, m); return 0;
        case Source::Motion: {
            int hide = 0;
            w.cursor = zuApplyNodeMotion(m, &hide, w.base, &n, i, w.motion, w.cursor, w.frame);
            return hide;
        }
    }
    return 0;
}

// Steps 5 and 6: the palette entry, visibility and the view-volume test.
void finishNode(Walk& w, int i, const ZUS_MATRIX* m, int hidden, bool direct) {
    const ZUS_NODE& n = w.nodes[i];
    // The index is checked against the node count, so the palette needs room for that many
    // matrices. Nodes with an index outside that range write no entry but still pass their matrix
    // on to their children.
    if (validIndex(n.paletteIndex, w.count)) {
        ZUS_MATRIX* entry = &w.palette[n.paletteIndex];
        // Only ordinary nodes may store the world matrix as it is. Chain nodes pass direct as
        // false and always go through the inverse bind matrix.
        if (direct && (n.flags & ZU_NODE_PALETTE_DIRECT)) {
            *entry = *m;
        } else {
            zuMultiplyMatrix(entry, m, &n.inverseBind);
        }
    }
    if (w.words == nullptr) {
        return;
    }
    // The bit is only ORed in at this point, so the caller has to start each pass with words in a
    // known state.
    if (hidden) {
        w.words[i] |= ZU_NODEWORD_HIDDEN;
    }
    // Node 0 is finished before the nodes below and beside it, so they are tested with this call's
    // scale. With options 0 the value from an earlier call stays in place.
    if (i == 0 && w.options != 0) {
        *w.rootScale = zuMatrixMaxScale(m);
    }
    zuTestNodeVisibility(w.words, w.nodes, w.count, i, m, *w.rootScale, w.options);
}

// A chain node's local matrix: rotation with row 0 scaled by the x scale
// (root and middle) or with the whole scale and translation (end).
ZUS_MATRIX chainLocal(Walk& w, int i, bool end) {
    ZUS_MATRIX local;
    zuMakeUnitMatrix(&local);
    const ZUS_NODE& n = w.nodes[i];
    if (w.source == Source::Motion) {
        // The identity serves as both matrix and base, which keeps the result local; walkChain
        // later takes the end's translation through the real base. No hide result is asked for, so
        // a motion does not hide chain nodes.
        w.cursor = zuApplyNodeMotion(&local, nullptr, &local, &n, i, w.motion, w.cursor, w.frame);
        return local;
    }
    ZUS_NODE_TRANSFORM rest;
    const ZUS_NODE_TRANSFORM* t = &rest;
    if (w.source == Source::Pose) {
        t = &w.pose[i];
    } else {
        zuInitNodeTransform(&rest, &n);
    }
    zuMakeQuaternionMatrix(&local, &t->rotation);
    if (end) {
        zuScaleMatrix(&local, &local, t->scale.x, t->scale.y, t->scale.z);
        setTranslation(&local, t->translation);
    } else {
        scaleRow(&local, 0, t->scale.x);
    }
    return local;
}

void walkList(Walk& w, int first);

// Solves the chain that starts at root, writes its nodes' matrices, then
// walks on below and beside its end, its middle and its root.
void walkChain(Walk& w, int root) {
    const ZUS_NODE* nodes = w.nodes;
    const bool two = (nodes[root].flags & ZU_NODE_CHAIN_ONE) == 0;
    const int middle = two ? nodes[root].child : -1;
    const int end = two ? nodes[middle].child : nodes[root].child;
    // walkList has already counted the root, so only the middle and the end are charged here.
    w.budget -= two ? 2 : 1;

    // A copy, because the solver turns p from the parent's world matrix into the root's, while the
    // stack's top must stay the parent's for the root's siblings.
    ZUS_MATRIX p = *zuGetMatrixStackTop(w.stack);
    // The locals are built in the order root, middle, end, since in a motion walk each call moves
    // the channel cursor on for the next.
    ZUS_MATRIX r = chainLocal(w, root, false);
    ZUS_MATRIX q, mid;
    if (two) {
        q = chainLocal(w, middle, false);
    }
    ZUS_MATRIX e = chainLocal(w, end, true);
    // The end's translation is a point in base space: the target.
    const ZUS_VECTOR local = translationOf(&e);
    ZUS_VECTOR target;
    zuTransformPoint(&target, w.base, &local);
    setTranslation(&e, target);
    if (two) {
        zuSolveTwoJointChain(&p, &r, &mid, &q, &e, nodes[root].boundExtents.x,
                             nodes[middle].boundExtents.x,
                             (nodes[middle].flags & ZU_NODE_CHAIN_BEND) ? 1 : 0);
    } else {
        zuSolveOneJointChain(&p, &r, &e, nodes[root].boundExtents.x);
    }
    // Only the axes are replaced; the position found by the solver stays.
    if (nodes[end].flags & ZU_NODE_BASE_ORIENT) {
        zuCopyMatrix3x3(&e, w.base);
    }

    // The solved matrices are pushed in parent order, so that at each walkList below the top is
    // the right parent: the end for its children, the middle (or the root in a one-joint chain)
    // for the end's siblings, and the root for the middle's siblings. The root's own siblings are
    // left to the loop in walkList.
    zuPushMatrix(w.stack, &p);
    finishNode(w, root, &p, 0, false);
    if (two) {
        zuPushMatrix(w.stack, &mid);
        finishNode(w, middle, &mid, 0, false);
    }
    zuPushMatrix(w.stack, &e);
    finishNode(w, end, &e, 0, false);
    walkList(w, nodes[end].child);
    zuPopMatrix(w.stack);
    walkList(w, nodes[end].sibling);
    if (two) {
        zuPopMatrix(w.stack);
        walkList(w, nodes[middle].sibling);
    }
    zuPopMatrix(w.stack);
}

void walkList(Walk& w, int first) {
    for (int i = first; validIndex(i, w.count) && w.budget > 0; i = w.nodes[i].sibling) {
        --w.budget;
        if (isChainRoot(w.nodes, w.count, i)) {
            walkChain(w, i);
            continue;
        }
        // Pushing null duplicates the parent's world matrix, which localStep then changes in place
        // into this node's.
        zuPushMatrix(w.stack, nullptr);
        ZUS_MATRIX* m = zuGetMatrixStackTop(w.stack);
        const int hidden = localStep(w, i, m);
        finishNode(w, i, m, hidden, true);
        walkList(w, w.nodes[i].child);
        zuPopMatrix(w.stack);
    }
}

// Checks the tree against the stack, sets the stack's top to the base and
// walks from node 0.
void runWalk(Walk& w) {
    if (w.object == nullptr || w.stack == nullptr || w.palette == nullptr) {
        return;
    }
    w.nodes = w.object->nodes.get();
    w.count = w.nodes != nullptr ? w.object->nodeCount : 0;
    if (w.count <= 0) {
        return;
    }
    // This check must precede the walk: a full stack skips a push without a word, and the matching
    // pop would then drop a level that belongs to a parent.
    const int depth = zuGetNodeTreeDepth(w.object);
    // Level 0 cannot be pushed into and the caller's levels are kept: capacity 8 at depth 2 leaves
    // room for a tree 5 deep.
    const int64_t room = static_cast<int64_t>(w.stack->capacity) - 1 - w.stack->depth;
    if (depth < 0 || depth > room) {
        if (lastRefused != w.object) {
            lastRefused = w.object;
            std::fprintf(
                stderr, "zuCalcObjectMatrices: node tree refused (%s: depth %d, stack room %lld)\n",
                depth < 0 ? "bad links" : "deeper than the matrix stack", depth,
                static_cast<long long>(room));
        }
        return;
    }
    ZUS_MATRIX identity;
    if (w.base == nullptr) {
        w.base = zuMakeUnitMatrix(&identity);
    }
    // This overwrites the caller's current top, so a caller that still needs that matrix must push
    // before the walk. The depth is the same again afterwards.
    zuSetMatrixStackTop(w.stack, w.base);
    w.cursor = 0;
    w.budget = w.count;
    walkList(w, 0);
}

// The parent chain from the root down to node, at most count long.
int ancestors(const ZUS_NODE* nodes, int count, int node, int* path, int capacity) {
    int length = 0;
    // The path is filled from the node upward: path[0] is the node and the last entry its topmost
    // ancestor. The capacity also ends a parent chain that loops.
    for (int i = node; validIndex(i, count) && length < capacity; i = nodes[i].parent) {
        path[length++] = i;
    }
    return length;
}

// ---- one node from a pose ----

struct PoseChain {
    int root = -1;
    int middle = -1;
    int end = -1;
};

// The chain a node belongs to, judged by the flags of it and its parents.
PoseChain chainOf(const ZUS_NODE* nodes, int count, int i) {
    PoseChain c;
    const ZUS_NODE& n = nodes[i];
    const auto chainRoot = [&](int k) {
        return validIndex(k, count) && isChainRoot(nodes, count, k);
    };
    if (n.flags & (ZU_NODE_CHAIN_ONE | ZU_NODE_CHAIN_TWO)) {
        if (chainRoot(i)) {
            c.root = i;
        }
    } else if (n.flags & ZU_NODE_CHAIN_MIDDLE) {
        // Being the first child matters, because a chain runs through first children only. Their
        // siblings hang from a solved node but take the ordinary steps.
        if (chainRoot(n.parent) && (nodes[n.parent].flags & ZU_NODE_CHAIN_TWO) &&
            nodes[n.parent].child == i) {
            c.root = n.parent;
        }
    } else if (n.flags & ZU_NODE_BASE_POSITION) {
        // The end of a one-joint chain has the root as its parent, that of a two-joint chain has
        // the middle, with the root one level higher. If neither fits, root stays -1 and the node
        // counts as ordinary.
        const int p = n.parent;
        if (chainRoot(p) && (nodes[p].flags & ZU_NODE_CHAIN_ONE) && nodes[p].child == i) {
            c.root = p;
        } else if (validIndex(p, count) && (nodes[p].flags & ZU_NODE_CHAIN_MIDDLE) &&
                   nodes[p].child == i && chainRoot(nodes[p].parent) &&
                   (nodes[nodes[p].parent].flags & ZU_NODE_CHAIN_TWO) &&
                   nodes[nodes[p].parent].child == p) {
            c.root = nodes[p].parent;
        }
    }
    if (c.root >= 0) {
        const ZUS_NODE& r = nodes[c.root];
        if (r.flags & ZU_NODE_CHAIN_ONE) {
            c.end = r.child;
        } else {
            c.middle = r.child;
            c.end = nodes[c.middle].child;
        }
    }
    return c;
}

// A pose entry as a matrix of its own. The empty node has no flags set, so poseStep never reads
// the base argument and passing m twice is harmless.
ZUS_MATRIX fullLocal(const ZUS_NODE_TRANSFORM& t) {
    ZUS_MATRIX m;
    zuMakeUnitMatrix(&m);
    poseStep(ZUS_NODE{}, t, &m, &m);
    return m;
}

void nodeFromPose(ZUS_MATRIX* out, const ZUS_NODE* nodes, int count, int i,
                  const ZUS_NODE_TRANSFORM* pose, const ZUS_MATRIX* base, int depth) {
    // The recursion ends above the topmost node, where the index is invalid and the base is the
    // starting matrix. The depth limits end it as well when parent links loop.
    if (!validIndex(i, count) || depth > count || depth > kMaxTreeDepth) {
        *out = *base;
        return;
    }
    const PoseChain c = chainOf(nodes, count, i);
    if (c.root < 0) {
        // The parent's world matrix is built in out first, and this node's step is then applied on
        // top of it.
        nodeFromPose(out, nodes, count, nodes[i].parent, pose, base, depth + 1);
        poseStep(nodes[i], pose[i], base, out);
        return;
    }
    ZUS_MATRIX p;
    // For any member of a chain the recursion goes on from the root's parent, and the whole chain
    // is solved again to pick out one of its matrices.
    nodeFromPose(&p, nodes, count, nodes[c.root].parent, pose, base, depth + 1);
    ZUS_MATRIX r = fullLocal(pose[c.root]);
    ZUS_MATRIX e = fullLocal(pose[c.end]);
    const ZUS_VECTOR local = translationOf(&e);
    ZUS_VECTOR target;
    zuTransformPoint(&target, base, &local);
    setTranslation(&e, target);
    ZUS_MATRIX mid;
    if (c.middle >= 0) {
        ZUS_MATRIX q = fullLocal(pose[c.middle]);
        zuSolveTwoJointChain(&p, &r, &mid, &q, &e, nodes[c.root].boundExtents.x,
                             nodes[c.middle].boundExtents.x,
                             (nodes[c.middle].flags & ZU_NODE_CHAIN_BEND) ? 1 : 0);
    } else {
        zuSolveOneJointChain(&p, &r, &e, nodes[c.root].boundExtents.x);
    }
    if (nodes[c.end].flags & ZU_NODE_BASE_ORIENT) {
        zuCopyMatrix3x3(&e, base);
    }
    *out = i == c.root ? p : (i == c.middle ? mid : e);
}

}  // namespace

// ---- matrix steps ----

void zuRotateNodeMatrixXYZ(ZUS_MATRIX* m, ANGLE16 x, ANGLE16 y, ANGLE16 z) {
    // The calls run in the reverse of the name's order, here z, y, x, as in the two variants
    // below. The same angles give another matrix in another order, so the calls cannot be swapped.
    zuRotateMatrixZ(m, m, z);
    zuRotateMatrixY(m, m, y);
    zuRotateMatrixX(m, m, x);
}

void zuRotateNodeMatrixXZY(ZUS_MATRIX* m, ANGLE16 x, ANGLE16 y, ANGLE16 z) {
    zuRotateMatrixY(m, m, y);
    zuRotateMatrixZ(m, m, z);
    zuRotateMatrixX(m, m, x);
}

void zuRotateNodeMatrixZXY(ZUS_MATRIX* m, ANGLE16 x, ANGLE16 y, ANGLE16 z) {
    zuRotateMatrixY(m, m, y);
    zuRotateMatrixX(m, m, x);
    zuRotateMatrixZ(m, m, z);
}

void zuRotateNodeMatrix(ZUS_MATRIX* m, uint32_t nodeFlags, ANGLE16 x, ANGLE16 y, ANGLE16 z) {
    switch (nodeFlags & ZU_NODE_ORDER_MASK) {
        case ZU_NODE_ORDER_XZY: zuRotateNodeMatrixXZY(m, x, y, z); break;
        case ZU_NODE_ORDER_ZXY: zuRotateNodeMatrixZXY(m, x, y, z); break;
        default: zuRotateNodeMatrixXYZ(m, x, y, z); break;
    }
}

void zuTranslateNodeMatrix(ZUS_MATRIX* m, float x, float y, float z) {
    for (int c = 0; c < 3; ++c) {
        // The offset is taken along the matrix's own axes, so their scale counts: with row 0 at
        // (2, 0, 0), an x of 3 moves the translation by 6. Rows 0 to 2 are not changed, so the
        // columns can be updated one after another.
        m->m[3][c] += x * m->m[0][c] + y * m->m[1][c] + z * m->m[2][c];
    }
}

void zuScaleNodeMatrix(ZUS_MATRIX* m, float x, float y, float z) {
    scaleRow(m, 0, x);
    scaleRow(m, 1, y);
    scaleRow(m, 2, z);
}

void zuNormalizeMatrixAxis(ZUS_MATRIX* m, int row) {
    if (row < 0 || row > 2) {
        return;
    }
    const float length2 =
        m->m[row][0] * m->m[row][0] + m->m[row][1] * m->m[row][1] + m->m[row][2] * m->m[row][2];
    // A zero row has no direction to keep and would need an infinite factor, so it stays zero.
    if (length2 == 0.0f) {
        return;
    }
    scaleRow(m, row, zuInvSqrt(length2));
}

void zuNormalizeNodeAxes(ZUS_MATRIX* m, uint32_t nodeFlags) {
    constexpr uint32_t kRows[3] = {ZU_NODE_NORMALIZE_X, ZU_NODE_NORMALIZE_Y, ZU_NODE_NORMALIZE_Z};
    for (int r = 0; r < 3; ++r) {
        if (nodeFlags & kRows[r]) {
            zuNormalizeMatrixAxis(m, r);
        }
    }
}

void zuRotateMatrixYSinCos(ZUS_MATRIX* m, float s, float c) { turnRows(m, 2, 0, s, c); }

void zuRotateMatrixZSinCos(ZUS_MATRIX* m, float s, float c) { turnRows(m, 0, 1, s, c); }

// Turns m about its z axis and then its y axis until its x axis points along v, given in m's own
// frame. For v = (3, 4, 12), h is 5 and the length 13: the first turn has sine 0.8 and cosine 0.6,
// the second sine -12/13 and cosine 5/13, and the x axis ends as (3, 4, 12) / 13 in the old axes.
// A zero v leaves m alone.
void zuAimMatrixX(ZUS_MATRIX* m, const ZUS_VECTOR* v) {
    const float across2 = v->x * v->x + v->y * v->y;
    const float length2 = across2 + v->z * v->z;
    if (length2 == 0.0f) {
        return;
    }
    const float h = zuSqrtSigned(across2);
    // A v along the z axis has no heading in the xy plane, and the second turn alone then does the
    // aiming.
    if (h != 0.0f) {
        zuRotateMatrixZSinCos(m, v->y / h, v->x / h);
    }
    const float inverse = zuInvSqrt(length2);
    zuRotateMatrixYSinCos(m, -v->z * inverse, h * inverse);
}

// Law of cosines on the triangle of both bones and the line to the target: the first pair is the
// angle at the root, the second the angle between the bones at the middle. With l1 = 3, d = 5 and
// l2 = 4 the cosines are 18/30 = 0.6 and 0/24 = 0, so the sines are 0.8 and 1. A triangle that
// cannot close is clamped: d = 10 gives 1 and -1, a straight chain.
void zuSolveJointAngles(float* s1, float* c1, float* s2, float* c2, float l1, float d, float l2) {
    const float cosines[2] = {(d * d + l1 * l1 - l2 * l2) / (2.0f * l1 * d),
                              (l1 * l1 + l2 * l2 - d * d) / (2.0f * l1 * l2)};
    float* outS[2] = {s1, s2};
    float* outC[2] = {c1, c2};
    for (int k = 0; k < 2; ++k) {
        const float c = cosines[k];
        if (c > 1.0f) {
            *outC[k] = 1.0f;
            *outS[k] = 0.0f;
        } else if (c < -1.0f) {
            *outC[k] = -1.0f;
            *outS[k] = 0.0f;
        } else {
            *outC[k] = c;
            *outS[k] = zuSqrtSigned(1.0f - c * c);
        }
    }
}

// Aims the root's x axis at the target and puts the end at the bone's tip, which need not reach
// the target. On return p is the root's world matrix and e the end's.
void zuSolveOneJointChain(ZUS_MATRIX* p, ZUS_MATRIX* r, ZUS_MATRIX* e, float boneLength) {
    const ZUS_VECTOR target = targetInFrame(p, e);
    zuAimMatrixX(p, &target);
    // The x scale is read from a single element, which holds it only while r turns about x alone.
    // It is divided out so that the products work on unit axes, used to lengthen the bone, and put
    // back on the finished matrices.
    const float b = r->m[0][0];
    scaleRow(r, 0, 1.0f / b);
    zuMultiplyMatrix(p, p, r);
    // The end's own rotation and scale are saved before the root's axes overwrite them, and
    // applied again after the position is set.
    const ZUS_MATRIX k = upper3x3(e);
    zuCopyMatrix3x3(e, p);
    const ZUS_VECTOR bone{b * boneLength, 0.0f, 0.0f};
    ZUS_VECTOR at;
    zuTransformPoint(&at, p, &bone);
    setTranslation(e, at);
    zuMultiplyMatrix(e, e, &k);
    scaleRow(p, 0, b);
    scaleRow(e, 0, b);
}

// Bends two bones so that the end lands on the target, with bend choosing the side to which the
// middle goes. On return p, middle and e are world matrices; r and q are changed as well.
void zuSolveTwoJointChain(ZUS_MATRIX* p, ZUS_MATRIX* r, ZUS_MATRIX* middle, ZUS_MATRIX* q,
                          ZUS_MATRIX* e, float boneLength1, float boneLength2, int bend) {
    const ZUS_VECTOR target = targetInFrame(p, e);
    const float distance = zuVectorLength(&target);
    zuAimMatrixX(p, &target);
    const float d = r->m[0][0];
    const float qs = q->m[0][0];
    scaleRow(r, 0, 1.0f / d);
    scaleRow(q, 0, 1.0f / qs);
    // The root's x scale carries over to the second bone, so both scales multiply: scales of 2 and
    // 3 make that bone 6 times as long.
    const float g = qs * d;
    const float l1 = d * boneLength1;
    const float l2 = g * boneLength2;
    float s1, c1, s2, c2;
    zuSolveJointAngles(&s1, &c1, &s2, &c2, l1, distance, l2);
    zuMultiplyMatrix(p, p, r);
    // Without bend, the 3-4-5 case turns the root by sine -0.8 and puts the middle at (1.8, -2.4)
    // in the aimed frame; the second bone then adds (3.2, 2.4) and reaches (5, 0), the target.
    zuRotateMatrixZSinCos(p, bend ? s1 : -s1, c1);
    *middle = *p;
    zuTranslateNodeMatrix(middle, l1, 0.0f, 0.0f);
    // The solved angle lies between the bones, while the turn needed is how far the second bone
    // departs from the first, hence the negated cosine. A straight chain has c2 = -1 and gets no
    // turn.
    zuRotateMatrixZSinCos(middle, bend ? -s2 : s2, -c2);
    // The middle already sits at the first bone's tip, so q must add only its rotation and scale.
    q->m[3][0] = q->m[3][1] = q->m[3][2] = 0.0f;
    zuMultiplyMatrix(middle, middle, q);
    const ZUS_MATRIX k = upper3x3(e);
    zuCopyMatrix3x3(e, middle);
    if (l1 + l2 < distance) {
        // Out of reach: the end continues the line from the root through the middle.
        const ZUS_VECTOR rootAt = translationOf(p), middleAt = translationOf(middle);
        // With lengths 3 and 4, f is 4/3: the middle lies 3 from the root, and the end goes 4
        // further to a distance of 7. Within reach, e simply keeps the target as its position.
        const float f = l2 / l1;
        setTranslation(
            e, {middleAt.x + f * (middleAt.x - rootAt.x), middleAt.y + f * (middleAt.y - rootAt.y),
                middleAt.z + f * (middleAt.z - rootAt.z)});
    }
    zuMultiplyMatrix(e, e, &k);
    // The x scales return only now, each node with its full product, since scaling p earlier would
    // also have scaled the middle and the end built from it.
    scaleRow(p, 0, d);
    scaleRow(middle, 0, g);
    scaleRow(e, 0, g);
}

// ---- walks ----

int zuGetNodeTreeDepth(const ZUS_OBJECT* object) {
    const ZUS_NODE* nodes = object != nullptr ? object->nodes.get() : nullptr;
    if (nodes == nullptr || object->nodeCount <= 0) {
        return 0;
    }
    DepthScan scan{nodes, object->nodeCount, object->nodeCount};
    // Starts at node 0 and follows its siblings too, as the walk does. A node with a child and a
    // grandchild gives 3; bad links give -1, which runWalk treats as a refusal.
    scan.list(0, 0);
    return scan.bad ? -1 : scan.deepest;
}

void zuCalcObjectMatrices(ZUS_MATRIX* palette, uint32_t* words, const ZUS_OBJECT* object,
                          const ZUS_MATRIX* base, ZUS_MATRIX_STACK* stack, uint32_t options) {
    Walk w{Source::Rest, palette,        words,   object,  nullptr, 0, base, stack,
           options,      &restRootScale, nullptr, nullptr, 0.0f,    0, 0};
    runWalk(w);
}

void zuCalcObjectMatricesFromTransforms(ZUS_MATRIX* palette, uint32_t* words,
                                        const ZUS_OBJECT* object, const ZUS_NODE_TRANSFORM* pose,
                                        const ZUS_MATRIX* base, ZUS_MATRIX_STACK* stack,
                                        uint32_t options) {
    if (pose == nullptr) {
        return;
    }
    Walk w{Source::Pose, palette,        words, object,  nullptr, 0, base, stack,
           options,      &poseRootScale, pose,  nullptr, 0.0f,    0, 0};
    runWalk(w);
}

void zuCalcObjectMatricesMotion(ZUS_MATRIX* palette, uint32_t* words, const ZUS_OBJECT* object,
                                const ZUS_MOTION* motion, float frame, const ZUS_MATRIX* base,
                                ZUS_MATRIX_STACK* stack, uint32_t options) {
    if (motion == nullptr || !(motion->flags & ZU_MOTION_NODE)) {
        return;
    }
    float f;
    // Outside the motion's range the object falls back to its rest pose, so the palette is still
    // written. A motion that does not drive nodes returns above and leaves it untouched.
    if (!zuWrapMotionFrame(&f, motion->flags, motion->start, motion->end, frame)) {
        zuCalcObjectMatrices(palette, words, object, base, stack, options);
        return;
    }
    Walk w{Source::Motion, palette,          words,   object, nullptr, 0, base, stack,
           options,        &motionRootScale, nullptr, motion, f,       0, 0};
    runWalk(w);
}

void zuCalcNodeMatrix(ZUS_MATRIX* out, const ZUS_OBJECT* object, int node, const ZUS_MATRIX* base) {
    ZUS_MATRIX identity;
    if (base == nullptr) {
        base = zuMakeUnitMatrix(&identity);
    }
    *out = *base;
    const ZUS_NODE* nodes = object != nullptr ? object->nodes.get() : nullptr;
    if (nodes == nullptr) {
        return;
    }
    int path[kMaxTreeDepth];
    const int length = ancestors(nodes, object->nodeCount, node, path, kMaxTreeDepth);
    // The path is read backwards so that the topmost ancestor is applied first. Every node on it
    // gets the plain rest steps, chain members included, and an invalid node has an empty path,
    // which leaves the base.
    for (int k = length - 1; k >= 0; --k) {
        restStep(nodes[path[k]], base, out);
    }
}

void zuCalcNodeMatrixFromTransforms(ZUS_MATRIX* out, const ZUS_OBJECT* object, int node,
                                    const ZUS_NODE_TRANSFORM* pose, const ZUS_MATRIX* base) {
    ZUS_MATRIX identity;
    if (base == nullptr) {
        base = zuMakeUnitMatrix(&identity);
    }
    const ZUS_NODE* nodes = object != nullptr ? object->nodes.get() : nullptr;
    if (nodes == nullptr || pose == nullptr) {
        *out = *base;
        return;
    }
    // Unlike zuCalcNodeMatrix, this solves the chains it meets on the way up, with the pose's
    // values for their nodes.
    nodeFromPose(out, nodes, object->nodeCount, node, pose, base, 0);
}
