// 2D animation: sprite drawing of the evaluated parts of 2D animations.
#pragma once

// Game thread: orders the draw list far to near (equal depths keep their
// order), records it for drawing, and empties it.
void kyAnim2DSortDrawList();
void kyAnim2DFlush();
void kyAnim2DClearDrawList();

// Draw thread: the fixed 2D camera over the 1280 x 720 canvas.
void kyAnim2DSetCamera();

// Least body until the runtime's pools land: sets the high-water marks of the
// two pools, the draw list and the two stacks to 0.
inline void kyAnim2DResetHighWater() {}
