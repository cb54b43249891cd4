/*
 * Classifies node spheres and boxes against the view volume and collects the outcome in one word
 * per node. A test moves the centre into view space, reduces the shape to a radius towards each
 * plane and leaves the verdict to one shared routine. That routine reads the screen distances,
 * projection kind and edges at the time of the call, so the projection must be set first. The node
 * test only ORs bits into the words, so a new pass needs cleared ones. Visiting parents before
 * children saves work, because marks pushed down a subtree make later calls return at once.
 */
#include "library/zu/zu_view.h"

#include <cmath>

#include "library/zu/zu_device.h"

namespace {

// The radius a volume has towards each plane: one for near and far, one
// for each edge pair.
struct Radii {
    float depth;
    // Indexed like the view edges: 0 and 1 bound y, 2 and 3 bound x.
    float side[4];
};

// The order only decides which plane gets to reject first. The result is the same either way,
// since one plane is enough to reject and crossings are merely collected.
constexpr int kPerspectiveOrder[4] = {2, 3, 0, 1};
constexpr int kOrthoOrder[4] = {0, 1, 2, 3};

bool isOrtho() { return zuGetProjectionKind() == 1; }

// Positive means beyond edge k, negative within it. Orthographic edges are positions on x or y,
// given by e + f. Perspective edges are planes through the eye with normal (e, f), so no constant
// is added; the normal needs unit length for the result to compare with a sphere's radius.
float sideDistance(int k, const ZUS_VECTOR& p, const ZUS_VIEW_EDGES& v, bool ortho) {
    if (ortho) {
        switch (k) {
            case 0: return p.y - (v.e[0] + v.f[0]);
            case 1: return (v.e[1] + v.f[1]) - p.y;
            case 2: return p.x - (v.e[2] + v.f[2]);
            default: return (v.e[3] + v.f[3]) - p.x;
        }
    }
    return (k >= 2 ? v.e[k] * p.x : v.e[k] * p.y) + v.f[k] * p.z;
}

// The sphere rules with a radius of its own for each plane.
uint32_t testVolume(const ZUS_VECTOR& p, const Radii& r) {
    const ZUS_SCREEN* screen = zuGetScreen();
    const float n = screen->nearDistance, f = screen->farDistance;
    const float z = p.z;
    // Visible z runs from -n down to -f. With n = 1, f = 100 and a depth radius of 2, z above 1 or
    // below -102 is outside, z above -3 crosses near and z below -98 crosses far.
    if (r.depth - n < z || z < -r.depth - f) {
        return ZU_VIEW_OUTSIDE;
    }
    uint32_t bits = 0;
    if (z > -r.depth - n) {
        bits |= ZU_VIEW_NEAR;
    }
    if (z < r.depth - f) {
        bits |= ZU_VIEW_FAR;
    }
    const bool ortho = isOrtho();
    const ZUS_VIEW_EDGES& edges = *zuGetViewEdges();
    bool crossed = false;
    for (int k : ortho ? kOrthoOrder : kPerspectiveOrder) {
        const float d = sideDistance(k, p, edges, ortho);
        if (d > r.side[k]) {
            return ZU_VIEW_OUTSIDE;
        }
        if (d > -r.side[k]) {
            crossed = true;
        }
    }
    // The near and far bits wait until here because a volume crossing those planes can still lie
    // outside a side plane. They also win over a side crossing, which gives 0 only without them.
    if (bits != 0) {
        return bits;
    }
    return crossed ? 0 : ZU_VIEW_INSIDE;
}

float rowDot(const ZUS_MATRIX* m, int a, int b) {
    return m->m[a][0] * m->m[b][0] + m->m[a][1] * m->m[b][1] + m->m[a][2] * m->m[b][2];
}

bool validIndex(int index, int count) { return index >= 0 && index < count; }

// ORs bits into the words of every node below `index`. The depth limit and
// the visit budget keep corrupt links from looping.
void markBelow(uint32_t* words, const ZUS_NODE* nodes, int count, int index, uint32_t bits) {
    struct Walk {
        uint32_t* words;
        const ZUS_NODE* nodes;
        int count;
        uint32_t bits;
        int budget;
        void list(int first, int depth) {
            for (int i = first; validIndex(i, count) && budget > 0 && depth < 64;
                 i = nodes[i].sibling) {
                --budget;
                words[i] |= bits;
                list(nodes[i].child, depth + 1);
            }
        }
    };
    // A proper tree has fewer than count nodes below index, so this budget never cuts one short;
    // only levels beyond the 64th stay unmarked. Starting at the child leaves the node itself and
    // its siblings alone.
    Walk walk{words, nodes, count, bits, count};
    walk.list(nodes[index].child, 0);
}

}  // namespace

// Bounds the largest eigenvalue of the 3x3 part times its transpose by the longest squared row
// plus twice the largest row product. Rows (2,0,0), (0,1,0), (0,0,1) give 4 + 0, so 2. Rows
// (1,0,0), (1,1,0), (0,0,1) give 2 + 2, so 2 again, where the true stretch is about 1.62.
float zuMatrixMaxScale(const ZUS_MATRIX* m) {
    float length = 0.0f;
    for (int r = 0; r < 3; ++r) {
        const float l = rowDot(m, r, r);
        length = l > length ? l : length;
    }
    float dot = 0.0f;
    const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (const auto& p : pairs) {
        const float d = std::fabs(rowDot(m, p[0], p[1]));
        dot = d > dot ? d : dot;
    }
    return zuSqrtSigned(length + 2.0f * dot);
}

// The matrix moves only the centre. The radius must already be in view-space units, which is what
// the two scaled variants take care of.
uint32_t zuTestSphere(const ZUS_VECTOR* center, float radius, const ZUS_MATRIX* m) {
    ZUS_VECTOR p;
    zuTransformPoint(&p, m, center);
    return testVolume(p, Radii{radius, {radius, radius, radius, radius}});
}

uint32_t zuTestSphereScaled(const ZUS_VECTOR* center, float radius, const ZUS_MATRIX* m,
                            float scale) {
    // 0 is not ZU_VIEW_OUTSIDE, so a node without a bounding radius is never culled by its sphere.
    if (radius == 0.0f) {
        return 0;
    }
    return zuTestSphere(center, radius * scale, m);
}

uint32_t zuTestSphereMaxScaled(const ZUS_VECTOR* center, float radius, const ZUS_MATRIX* m) {
    if (radius == 0.0f) {
        return 0;
    }
    return zuTestSphere(center, radius * zuMatrixMaxScale(m), m);
}

uint32_t zuTestBox(const ZUS_VECTOR* center, float hx, float hy, float hz, const ZUS_MATRIX* m) {
    ZUS_VECTOR p;
    zuTransformPoint(&p, m, center);
    const float h[3] = {hx, hy, hz};
    ZUS_VECTOR axis[3];
    for (int r = 0; r < 3; ++r) {
        // Row r of the matrix is where the node's axis r ends up in view space. Translation is
        // left out because these are directions.
        axis[r] = {h[r] * m->m[r][0], h[r] * m->m[r][1], h[r] * m->m[r][2]};
    }
    const bool ortho = isOrtho();
    const ZUS_VIEW_EDGES& v = *zuGetViewEdges();
    Radii r{};
    for (const ZUS_VECTOR& a : axis) {
        r.depth += std::fabs(a.z);
        for (int k = 0; k < 4; ++k) {
            const float across = k >= 2 ? a.x : a.y;
            // The box reaches towards a plane by the sum of its half axes projected on the normal.
            // With an identity matrix, half-extents 1, 2, 3 and e = 0.8, f = 0.6 on an x edge,
            // that is 0.8 + 0 + 1.8 = 2.6.
            r.side[k] += ortho ? std::fabs(across) : std::fabs(v.e[k] * across + v.f[k] * a.z);
        }
    }
    return testVolume(p, r);
}

void zuTestNodeVisibility(uint32_t* words, const ZUS_NODE* nodes, int nodeCount, int index,
                          const ZUS_MATRIX* m, float rootScale, uint32_t options) {
    if (words == nullptr || nodes == nullptr || !validIndex(index, nodeCount)) {
        return;
    }
    uint32_t& word = words[index];
    // Already settled, by an earlier call or by a mark pushed down from an ancestor.
    if (word & (ZU_NODEWORD_HIDDEN | ZU_NODEWORD_OUTSIDE_KEPT)) {
        return;
    }
    const ZUS_NODE& node = nodes[index];
    // Hides this node alone: its children keep their words, and its own bounds are still tested
    // below.
    if (node.flags & ZU_NODE_HIDDEN) {
        word |= ZU_NODEWORD_HIDDEN;
    }
    if (node.flags & ZU_NODE_HIDDEN_TREE) {
        word |= ZU_NODEWORD_HIDDEN;
        markBelow(words, nodes, nodeCount, index, ZU_NODEWORD_HIDDEN);
        return;
    }
    if (options == 0 || (node.paletteIndex < 0 && !(options & ZU_VIEWTEST_ALL_NODES))) {
        return;
    }
    uint32_t result;
    // The box is used only when nothing asks for the sphere; a node with both flags set gets the
    // sphere.
    if ((node.flags & ZU_NODE_TEST_BOX) && !(node.flags & ZU_NODE_TEST_SPHERE) &&
        !(options & ZU_VIEWTEST_SPHERES)) {
        result = zuTestBox(&node.boundCenter, node.boundExtents.x, node.boundExtents.y,
                           node.boundExtents.z, m);
    } else if (options & ZU_VIEWTEST_OWN_SCALE) {
        result = zuTestSphereMaxScaled(&node.boundCenter, node.boundRadius, m);
    } else {
        result = zuTestSphereScaled(&node.boundCenter, node.boundRadius, m, rootScale);
    }
    word |= result;
    if (result & ZU_VIEW_OUTSIDE) {
        word |=
            (options & ZU_VIEWTEST_KEEP_OUTSIDE) ? ZU_NODEWORD_OUTSIDE_KEPT : ZU_NODEWORD_HIDDEN;
        // Descendants inherit the whole word, for instance 0x11 when hidden or 0x410 when kept,
        // and so skip their own tests. Without this option each child is judged by its own bounds.
        if (options & ZU_VIEWTEST_ALL_NODES) {
            markBelow(words, nodes, nodeCount, index, word);
        }
    }
}
