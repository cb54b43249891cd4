// Single-colour 3D lines (debug shapes).
#pragma once

// Colour as four floats R, G, B, A (null: all 0).
void zuBeginPrim3DColor(const float* color, int blend);
// kind 0 line list, 1 line strip; positions of three floats.
void zuDrawPrim3DLines(int kind, const float* positions, int count);
void zuEndPrim3DColor();
