// View-volume tests of node bounding spheres and boxes, against the volume
// the current projection describes (near and far distances, projection
// kind and the four edge pairs). Node matrices map into view space, which
// is right-handed with the camera looking down -z.
#pragma once

#include <cstdint>

#include "library/zu/zu_matrix.h"
#include "library/zu/zu_object.h"

// Test results.
constexpr uint32_t ZU_VIEW_INSIDE = 0x2;
constexpr uint32_t ZU_VIEW_NEAR = 0x4;  // crosses the near plane
constexpr uint32_t ZU_VIEW_FAR = 0x8;   // crosses the far plane
constexpr uint32_t ZU_VIEW_OUTSIDE = 0x10;
// Node-flag word bits besides the results.
constexpr uint32_t ZU_NODEWORD_HIDDEN = 0x1;
constexpr uint32_t ZU_NODEWORD_OUTSIDE_KEPT = 0x400;
// Test options.
constexpr uint32_t ZU_VIEWTEST_KEEP_OUTSIDE = 0x2;  // mark outside nodes 0x400, not hidden
constexpr uint32_t ZU_VIEWTEST_ALL_NODES = 0x8;     // test nodes without palette; hide subtrees
constexpr uint32_t ZU_VIEWTEST_OWN_SCALE = 0x10;    // each sphere by its own matrix's scale
constexpr uint32_t ZU_VIEWTEST_SPHERES = 0x20;      // never the box

// The largest factor by which m's upper 3x3 can lengthen a vector (a bound).
float zuMatrixMaxScale(const ZUS_MATRIX* m);

// One of the results above, or 0 when only side planes are crossed.
uint32_t zuTestSphere(const ZUS_VECTOR* center, float radius, const ZUS_MATRIX* m);
// With the radius times scale; 0 without a test for a radius of exactly 0.
uint32_t zuTestSphereScaled(const ZUS_VECTOR* center, float radius, const ZUS_MATRIX* m,
                            float scale);
// With the radius times zuMatrixMaxScale of m.
uint32_t zuTestSphereMaxScaled(const ZUS_VECTOR* center, float radius, const ZUS_MATRIX* m);
// A box of half-extents along the node's axes.
uint32_t zuTestBox(const ZUS_VECTOR* center, float hx, float hy, float hz, const ZUS_MATRIX* m);

// Tests node `index` with its matrix and marks its word (and, where the
// options say, the words of its subtree) in words[0 .. nodeCount).
void zuTestNodeVisibility(uint32_t* words, const ZUS_NODE* nodes, int nodeCount, int index,
                          const ZUS_MATRIX* m, float rootScale, uint32_t options);
