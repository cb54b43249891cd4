// KYE effect data.
#pragma once

#include <cstdint>

// The "KYE" member handler: resolves effect data in place.
int kyEffectDataRelocate(void* data);

// Least bodies until the trails and the screen distortions land.
inline void kyTrailInit() {}
inline void kyTrailKillGroup(uint32_t) {}
inline void kyEffObjInit() {}
inline void kyEffObjReset() {}
