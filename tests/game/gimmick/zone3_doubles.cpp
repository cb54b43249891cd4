// Recording doubles of the glow billboards, the flat quads and the water
// and camera calls of the third zone's fuse chains, tank, candles and arena.
#include <string>

#include "game/player/gm_ply_efx.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_deco.h"
#include "game/stage/gm_water.h"
#include "tests/game/gimmick/gimmick_harness.h"

GimmickZone3Calls gmkZone3;

void gmDecoDrawGlow(int32_t kind, float x, float y, float z, uint32_t layer, float scaleX,
                    float scaleY, float sort, uint8_t alpha) {
    gmkZone3.glows.push_back({kind, x, y, z, layer, scaleX, scaleY, sort, alpha});
}
void gmDrawFlatQuad(float x0, float y0, float x1, float y1) {
    gmkZone3.quads.push_back({x0, y0, x1, y1});
}
void gmWaterSurfaceMoveLevel(float delta) {
    gmkZone3.waterMoves.push_back(delta);
    gmkCalls.water.target -= delta;
}
void gmCamResetOffsets() { gmkCalls.calls.push_back("camera offsets reset"); }
int32_t gmPlyPostEfLightTarget = 256;
