// The platform kinds: model by zone kind, block and the one-way strip rule.
#include "game/gimmick/gm_gmk_land.h"
#include "game/gimmick/gm_gmk_solid.h"

// Constant rows for the platforms, one per record type, each giving a model index for zone kinds
// 0-4 and a collision block; type 82, for example, spans x -40 to 40 and y -17 to 7.
const GM_GMK_LAND_KIND gmGmkLandKinds[4] = {
    {81, {0, 0, 0, 0, 0}, -24, -17, 48, 24, true},
    {82, {1, 1, 0, 1, 0}, -40, -17, 80, 24, true},
    {83, {0, 2, 1, 0, 0}, -32, -31, 64, 64, false},
    {128, {0, 0, 0, 0, 0}, -24, -17, 48, 24, true},
};

const GM_GMK_LAND_KIND gmGmkLandKind83Water = {83, {0, 2, 1, 0, 0}, -12, -15, 24, 32, false};

// The index does not rise with speed: 0 gives 4, 1 gives 2.
const int32_t gmGmkLandPhaseStep[4] = {4, 2, 3, 5};

static_assert(gmGmkSolidCellsFit(48, 24) && gmGmkSolidCellsFit(80, 24) &&
                  gmGmkSolidCellsFit(64, 64) && gmGmkSolidCellsFit(24, 32) &&
                  gmGmkSolidCellsFit(48, 8) && gmGmkSolidCellsFit(80, 8),
              "every platform block fits the shared cells");
