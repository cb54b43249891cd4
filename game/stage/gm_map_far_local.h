// What the far background's files share: the zone kind and map size it works
// with, the zone's fog colour and the set-up of a zone kind's far objects.
#pragma once

#include <cstdint>

namespace gm_far {

// The zone kind of the stage being played.
int32_t zoneKind();
// The front block map's width or height in pixels (the collision map's when
// the front map is absent).
int32_t mapPixels(bool width);
// The far layer's fog colour for the stage.
void fogColour(float out[3]);
// The factors of the holder and the far objects of a zone kind.
void setUpKind(int32_t kind);

}  // namespace gm_far
