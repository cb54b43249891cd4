// What the gear tests set for their doubles.
#pragma once

struct GearHeld {
    int right = 0;
    int left = 0;
};
extern GearHeld gearHeld;
