#include "game/player/gm_ply_efx.h"

#include "library/morwell/source/library/ky_draw.h"

// The player effects come with their own issue: no trail uses a block, the
// post effect shows no glow, and requests are dropped. The trail mark holds
// for the list being recorded.
namespace {
uint32_t trailMarkSerial = 0;  // the record serial + 1 of the marked list, 0 none
}  // namespace

int32_t gmPlyEfTrailDrawnThisFrame() {
    return trailMarkSerial == kyDrawGetRecordSerial() + 1 ? 1 : 0;
}
void gmPlyEfSetTrailDrawn() { trailMarkSerial = kyDrawGetRecordSerial() + 1; }
int32_t gmPlyEfTrailBlockCount() { return 0; }
int32_t gmPlyPostEfGlowLevel() { return 256; }
void gmPlyRequestScreenEffect(int32_t, const GM_PLY_SCREEN_EFFECT_PARAM&) {}
