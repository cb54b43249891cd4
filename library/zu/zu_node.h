// Node matrices: the world matrix of every node of an object and the
// skinning matrices of its matrix palette, from the rest pose, from a pose
// or straight from a node motion, with the view-volume test of each node;
// joint chains solved towards their targets; one node's world matrix.
//
// The walks visit node 0, then its first child's subtree, then its next
// sibling, pushing one matrix-stack level per tree level: a tree deeper
// than the stack has room for is refused (nothing is written).
#pragma once

#include <cstdint>

#include "library/zu/zu_matrix.h"
#include "library/zu/zu_motion.h"
#include "library/zu/zu_mstack.h"
#include "library/zu/zu_object.h"

// ---- matrix steps of the walks, in m's local frame (before m) ----
// A point turns about the axes in the named order; zero angles are skipped.
void zuRotateNodeMatrixXYZ(ZUS_MATRIX* m, ANGLE16 x, ANGLE16 y, ANGLE16 z);
void zuRotateNodeMatrixXZY(ZUS_MATRIX* m, ANGLE16 x, ANGLE16 y, ANGLE16 z);
void zuRotateNodeMatrixZXY(ZUS_MATRIX* m, ANGLE16 x, ANGLE16 y, ANGLE16 z);
// In the rotation order of the node flags (XYZ unless they say XZY or ZXY).
void zuRotateNodeMatrix(ZUS_MATRIX* m, uint32_t nodeFlags, ANGLE16 x, ANGLE16 y, ANGLE16 z);
// row3 += x row0 + y row1 + z row2 (x y z only).
void zuTranslateNodeMatrix(ZUS_MATRIX* m, float x, float y, float z);
// Rows 0, 1, 2 (x y z) times x, y, z.
void zuScaleNodeMatrix(ZUS_MATRIX* m, float x, float y, float z);
// The row (0-2) rescaled to unit length; a zero row stays as it is.
void zuNormalizeMatrixAxis(ZUS_MATRIX* m, int row);
// The rows the node flags 0x40000, 0x80000, 0x100000 ask to rescale.
void zuNormalizeNodeAxes(ZUS_MATRIX* m, uint32_t nodeFlags);
// Local turns about Y and Z by a given sine and cosine, in place.
void zuRotateMatrixYSinCos(ZUS_MATRIX* m, float s, float c);
void zuRotateMatrixZSinCos(ZUS_MATRIX* m, float s, float c);
// Turns m locally so that its X axis points along v (given in m's frame).
// A v along Z skips only the turn about Z; a zero v changes nothing.
void zuAimMatrixX(ZUS_MATRIX* m, const ZUS_VECTOR* v);
// Law of cosines of a two-bone chain: the root and middle joint angles.
void zuSolveJointAngles(float* s1, float* c1, float* s2, float* c2, float boneLength1,
                        float distance, float boneLength2);

// ---- joint chains; e's translation holds the target (world) on entry ----
// One joint: p becomes the root's world matrix, e the end's.
void zuSolveOneJointChain(ZUS_MATRIX* p, ZUS_MATRIX* r, ZUS_MATRIX* e, float boneLength);
// Two joints: p the root's, middle the middle's and e the end's world matrix.
void zuSolveTwoJointChain(ZUS_MATRIX* p, ZUS_MATRIX* r, ZUS_MATRIX* middle, ZUS_MATRIX* q,
                          ZUS_MATRIX* e, float boneLength1, float boneLength2, int bend);

// ---- walks ----
// palette: one matrix per palette index (sized by the node count); words:
// one node-flag word per node, cleared by the caller, or null for no tests;
// base: the object's placement or null for identity; options: the
// view-volume test options (0 tests no bounding volumes).
void zuCalcObjectMatrices(ZUS_MATRIX* palette, uint32_t* words, const ZUS_OBJECT* object,
                          const ZUS_MATRIX* base, ZUS_MATRIX_STACK* stack, uint32_t options);
void zuCalcObjectMatricesFromTransforms(ZUS_MATRIX* palette, uint32_t* words,
                                        const ZUS_OBJECT* object, const ZUS_NODE_TRANSFORM* pose,
                                        const ZUS_MATRIX* base, ZUS_MATRIX_STACK* stack,
                                        uint32_t options);
// Nothing for a motion that is not a node motion; the rest pose where the
// motion does not apply at the frame.
void zuCalcObjectMatricesMotion(ZUS_MATRIX* palette, uint32_t* words, const ZUS_OBJECT* object,
                                const ZUS_MOTION* motion, float frame, const ZUS_MATRIX* base,
                                ZUS_MATRIX_STACK* stack, uint32_t options);

// One node's world matrix from the rest pose or from a pose (identity for a
// node index out of range).
void zuCalcNodeMatrix(ZUS_MATRIX* out, const ZUS_OBJECT* object, int node, const ZUS_MATRIX* base);
void zuCalcNodeMatrixFromTransforms(ZUS_MATRIX* out, const ZUS_OBJECT* object, int node,
                                    const ZUS_NODE_TRANSFORM* pose, const ZUS_MATRIX* base);

// Levels of the node tree from node 0, or -1 when its links leave the node
// table or do not form a tree.
int zuGetNodeTreeDepth(const ZUS_OBJECT* object);
