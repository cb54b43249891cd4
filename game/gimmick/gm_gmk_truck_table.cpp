// The slope markers' tilts (types 223-238), ANGLE16.
#include "game/gimmick/gm_gmk_truck.h"

namespace {

// Turns a slope marker's type into its tilt by table index, giving 0 for types outside 223 to 238.
constexpr uint16_t kSlopeTilt[16] = {
    0x0000, 0x4000, 0x8000, 0xC000, 0x1300, 0x6D00, 0x9300, 0xED00,
    0x1F00, 0x6100, 0x9F00, 0xE100, 0x2D00, 0x5300, 0xAD00, 0xD300,
};

}  // namespace

uint16_t gmGmkTruckSlopeTilt(uint16_t type) {
    return type >= 223 && type <= 238 ? kSlopeTilt[type - 223] : 0;
}
