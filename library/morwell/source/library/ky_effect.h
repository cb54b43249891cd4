// KYE effect data.
#pragma once

// The "KYE" member handler: resolves effect data in place.
int kyEffectDataRelocate(void* data);
