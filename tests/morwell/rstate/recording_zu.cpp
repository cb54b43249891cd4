/*
 * Each setter here formats its arguments into one text line and appends it to zuCalls, without
 * touching a device. A test therefore sees both which setters ran and in what order, and compares
 * the list with literal strings. Nothing here empties the list, so the test clears it before the
 * calls it wants to check.
 */
#include "recording_zu.h"

#include <cstdarg>
#include <cstdio>

#include "library/zu/zu_material.h"
#include "library/zu/zu_prim.h"

std::vector<std::string> zuCalls;

namespace {
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A line longer than 159 characters is cut off, not overrun. %g drops trailing zeros, so 1.0f is
// recorded as "1".
void log(const char* format, ...) {
    char line[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    zuCalls.emplace_back(line);
}
}  // namespace

void zuSetDiffuseOverride(int mode, float r, float g, float b) {
    log("diffuse %d %g %g %g", mode, r, g, b);
}
void zuSetAmbientOverride(int mode, float r, float g, float b) {
    log("ambient %d %g %g %g", mode, r, g, b);
}
void zuSetSpecularOverride(int mode, float r, float g, float b) {
    log("specular %d %g %g %g", mode, r, g, b);
}
void zuSetDiffuseAlphaOverride(int mode, float value) { log("alpha %d %g", mode, value); }
// Only the two scale cells and the two translation cells are recorded; a change in another cell
// leaves the line the same. The matrix is read, so it must not be null.
void zuSetTextureMatrixOverride(int mode, const ZUS_MATRIX* m) {
    log("texmatrix %d %g %g %g %g", mode, m->m[0][0], m->m[1][1], m->m[3][0], m->m[3][1]);
}
void zuSetBlendOverride(int preset) { log("blend %d", preset); }
void zuSetTexOffsetOverride(int stage, int mode, float u, float v) {
    log("texoffset %d %d %g %g", stage, mode, u, v);
}
void zuSetFogEnable(int on) { log("fog %d", on); }
void zuSetFogColor(float r, float g, float b) { log("fogcolor %g %g %g", r, g, b); }
void zuSetFogRange(float start, float end) { log("fogrange %g %g", start, end); }

void zuSetPrim2DDepthTest(int on) { log("2d test %d", on); }
// %x writes no 0x prefix: 0x204 would appear as "2d func 204".
void zuSetPrim2DDepthFunc(uint32_t function) { log("2d func %x", function); }
void zuSetPrim2DDepthWrite(int on) { log("2d write %d", on); }
void zuSetPrim3DAlphaTest(int on) { log("3d alphatest %d", on); }
void zuSetPrim3DDepthTest(int on) { log("3d test %d", on); }
void zuSetPrim3DDepthFunc(uint32_t function) { log("3d func %x", function); }
void zuSetPrim3DDepthWrite(int on) { log("3d write %d", on); }
void zuSetPrim3DMatrix(const ZUS_MATRIX*) { log("3d matrix"); }
