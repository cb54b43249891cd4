// The effect sets' rows: which rows of the effect tables carry a particle
// model (and so need a model and its texture list built) with their slots,
// and the row counts of the effect zones. The enemy set reads the enemy
// table itself.
#include "game/stage/gm_eff.h"

namespace {

// A common row: its slots follow its id.
constexpr GM_EFF_MODEL_ROW common(int32_t id, int32_t model, int32_t texture) {
    return {id,
            model,
            texture,
            GM_EFF_SLOT_COMMON_MODEL_DATA + id,
            GM_EFF_SLOT_COMMON_MODEL + id,
            GM_EFF_SLOT_COMMON_MODEL_TEX_ARCHIVE + id,
            GM_EFF_SLOT_COMMON_MODEL_TEX_LIST + id};
}

// A zone row: its slots follow its base.
constexpr GM_EFF_MODEL_ROW zone(int32_t row, int32_t model, int32_t base, int32_t texture) {
    return {row, model, texture, base, base + 7, base + 14, base + 21};
}

constexpr GM_EFF_MODEL_ROW kCommonModels[] = {
    common(5, 104, 109),  common(36, 105, 110), common(55, 106, 111),
    common(56, 107, 111), common(81, 108, 112),
};

// Rows 44-46 and 48-50 of the third zone share their three models.
constexpr GM_EFF_MODEL_ROW kZone3Models[] = {
    zone(44, 55, 638, 58), zone(45, 56, 639, 58), zone(46, 57, 640, 58),
    zone(48, 55, 638, 58), zone(49, 56, 639, 58), zone(50, 57, 640, 58),
};

constexpr GM_EFF_SET_DESC zoneSet(int32_t rows) {
    return {GM_EFF_SLOT_ZONE_ARCHIVE,  rows,    GM_EFF_SLOT_ZONE_TEX_ARCHIVE,
            GM_EFF_SLOT_ZONE_TEX_LIST, nullptr, 0};
}

}  // namespace

constexpr GM_EFF_SET_DESC gmEffCommonSet = {
    GM_EFF_SLOT_COMMON_ARCHIVE,  GM_EFF_COMMON_ROWS, GM_EFF_SLOT_COMMON_TEX_ARCHIVE,
    GM_EFF_SLOT_COMMON_TEX_LIST, kCommonModels,      5,
};

constexpr GM_EFF_SET_DESC gmEffZoneSets[GM_EFF_ZONE_COUNT] = {
    zoneSet(12),
    zoneSet(8),
    {GM_EFF_SLOT_ZONE_ARCHIVE, 54, GM_EFF_SLOT_ZONE_TEX_ARCHIVE, GM_EFF_SLOT_ZONE_TEX_LIST,
     kZone3Models, 6},
    zoneSet(4),
    zoneSet(1),
    zoneSet(18),
};

// The boss table's rows carry no model.
constexpr GM_EFF_SET_DESC gmEffBossCommonSet = {
    GM_EFF_SLOT_BOSS_ARCHIVE,  GM_EFF_BOSS_ROWS, GM_EFF_SLOT_BOSS_TEX_ARCHIVE,
    GM_EFF_SLOT_BOSS_TEX_LIST, nullptr,          0,
};
