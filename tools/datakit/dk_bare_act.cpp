// The bare act: a flat stretch of the sample's blocks with the start
// position, a ring line and the goal panel, for the acts without their own.
#include "tools/datakit/dk_bare_act.h"

#include "tools/datakit/dk_map.h"

namespace {

constexpr int kWidthBlocks = 36;

// The floor's top is y 384; the goal panel stands 384 px before the end.
constexpr const char* kObjects = R"(# the start position, made when the act starts
event 64 368 80 0x8000
# a ring line along the floor
rings 320 360 32 0 8
# the goal panel
event 1920 384 123 0
)";

}  // namespace

std::optional<DkBytes> dkBareActFile(const std::string& path) {
    for (const char zone : {'1', '2', '3', '4'}) {
        const std::string stem = std::string("G_ZONE") + zone + "/MAP/ZONE" + zone;
        for (const char* act : {"1", "2", "3", "BOSS"}) {
            if (path != stem + act + "_MAP.KYB")
                continue;
            const std::string grid = dkFlatActGrid(kWidthBlocks);
            return dkActMapArchiveFromGrids(grid, grid, kObjects);
        }
    }
    return std::nullopt;
}
