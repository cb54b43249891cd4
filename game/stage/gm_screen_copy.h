// The stage's screen copies: render target sets the draw thread captures the
// frame drawn so far into (the map's distortion blocks, the water surface,
// the decorations' scene copies).
#pragma once

struct KY_RENDER_TARGET;

// Draw thread: the set made (or made again) at the current set's size; null
// while the back buffer is current or when it cannot be made.
KY_RENDER_TARGET* gmScreenCopyFit(KY_RENDER_TARGET* copy);
// With the device held: the set's device objects released, the set cleared.
void gmScreenCopyRelease(KY_RENDER_TARGET* copy);
