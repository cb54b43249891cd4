// The stage asset tables: every file a stage loads, in load order, with its
// store routine and resource slot. The boss stages' enemy rows hold their boss
// archives; stage 16 takes its boss files through boss-data row 4.
#include "game/stage/gm_stage_asset.h"
#include "game/stage/gm_stage_load.h"

namespace {

// Builds one table row from a path, a store routine and an optional resource slot, so the arrays
// below state just what differs between rows. The default slot of -1 marks a row that names no
// slot: the cockpit, player, map, far map, deco, water model and boss archive rows all rely on it.
// Ring, effect, enemy and gimmick rows pass a slot number, and leaving it out there would still
// compile and quietly give -1. Being constexpr, it lets the arrays be built as compile-time
// constants, with no start-up code and no initialisation order to mind.
constexpr GM_STAGE_ASSET_REC file(const char* path, GM_LOAD_ENTRY_PROC store, int32_t slot = -1) {
    // The values are matched to the members of GM_STAGE_ASSET_REC by position, so reordering that
    // struct means reordering this line too. The load mode and the null third member are fixed
    // here, which makes them the same for all rows in these tables; a row that needs another value
    // must be written out in braces or get a helper of its own. For example,
    // file("G_COM/RING/RING_MDL.KYB", gmLoadStoreRingFile, 2) yields that path, gmLoadModeHeap,
    // nullptr, gmLoadStoreRingFile and 2.
    return {path, gmLoadModeHeap, nullptr, store, slot};
}

// The two ring files go to slots 2 and 3, just below the effect archives, which start at slot 4;
// the cockpit row leaves its slot at -1. The same two ring paths are listed again in kGimmick28,
// there with the gimmick store routine and slots 1029 and 1030, so a change to a ring path has to
// be made in both arrays.
constexpr GM_STAGE_ASSET_REC kCommon[] = {
    file("G_COM/RING/RING_MDL.KYB", gmLoadStoreRingFile, 2),
    file("G_COM/RING/RING_TEX.KYB", gmLoadStoreRingFile, 3),
    file("G_COM/CPIT/CPIT_MAIN.KYB", gmLoadStoreCockpit),
};

// Every player row loads the same five files.
constexpr GM_STAGE_ASSET_REC kPlayer[] = {
    file("G_COM/PLY/VEL_MDL.KYB", gmLoadStorePlayerFile),
    file("G_COM/PLY/VEL_TEX.KYB", gmLoadStorePlayerFile),
    file("G_COM/PLY/SVEL_MDL.KYB", gmLoadStorePlayerFile),
    file("G_COM/PLY/SVEL_TEX.KYB", gmLoadStorePlayerFile),
    file("G_COM/PLY/VEL_MTN.KYB", gmLoadStorePlayerFile),
};

// Map files of stage 0.
constexpr GM_STAGE_ASSET_REC kMap0[] = {
    file("G_ZONE1/MAP/ZONE11_MAP.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAP/ZONE1_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAP/ZONE1_T.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAP/ZONE1_ATTR.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAP/ZONE1_M_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAP/ZONE1_M_V.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAPFAR/ZONE1_MAPFAR.KYB", gmLoadStoreMapFar),
    file("G_ZONE1/DECO/DECO_ZONE1.KYB", gmLoadStoreDeco),
};

// Map files of stage 1.
constexpr GM_STAGE_ASSET_REC kMap1[] = {
    file("G_ZONE1/MAP/ZONE12_MAP.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAP/ZONE1_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAP/ZONE1_T.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAP/ZONE1_ATTR.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAP/ZONE1_M_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAP/ZONE1_M_V.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAPFAR/ZONE1_MAPFAR.KYB", gmLoadStoreMapFar),
    file("G_ZONE1/DECO/DECO_ZONE1.KYB", gmLoadStoreDeco),
};

// Map files of stage 2.
constexpr GM_STAGE_ASSET_REC kMap2[] = {
    file("G_ZONE1/MAP/ZONE13_MAP.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAP/ZONE1_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAP/ZONE1_T.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAP/ZONE1_ATTR.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAP/ZONE1_M_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAP/ZONE1_M_V.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAPFAR/ZONE13_MAPFAR.KYB", gmLoadStoreMapFar),
    file("G_ZONE1/DECO/DECO_ZONE1.KYB", gmLoadStoreDeco),
};

// Map files of stage 3.
constexpr GM_STAGE_ASSET_REC kMap3[] = {
    file("G_ZONE1/MAP/ZONE1BOSS_MAP.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAP/ZONE1_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAP/ZONE1_T.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAP/ZONE1_ATTR.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAP/ZONE1_M_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAP/ZONE1_M_V.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAPFAR/ZONE13_MAPFAR.KYB", gmLoadStoreMapFar),
    file("G_ZONE1/DECO/DECO_ZONE1.KYB", gmLoadStoreDeco),
};

// Map files of stage 4.
constexpr GM_STAGE_ASSET_REC kMap4[] = {
    file("G_ZONE2/MAP/ZONE21_MAP.KYB", gmLoadStoreMapFile),
    file("G_ZONE2/MAP/ZONE2_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE2/MAP/ZONE2_T.KYB", gmLoadStoreMapFile),
    file("G_ZONE2/MAP/ZONE2_ATTR.KYB", gmLoadStoreMapFile),
    file("G_ZONE2/MAP/ZONE2_M_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE2/MAP/ZONE2_M_V.KYB", gmLoadStoreMapFile),
    file("G_ZONE2/MAPFAR/ZONE2_MAPFAR.KYB", gmLoadStoreMapFar),
    file("G_ZONE2/DECO/DECO_ZONE2.KYB", gmLoadStoreDeco),
};

// Map files of stage 5.
constexpr GM_STAGE_ASSET_REC kMap5[] = {
    file("G_ZONE2/MAP/ZONE22_MAP.KYB", gmLoadStoreMapFile),
    file("G_ZONE2/MAP/ZONE2_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE2/MAP/ZONE2_T.KYB", gmLoadStoreMapFile),
    file("G_ZONE2/MAP/ZONE2_ATTR.KYB", gmLoadStoreMapFile),
    file("G_ZONE2/MAP/ZONE2_M_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE2/MAP/ZONE2_M_V.KYB", gmLoadStoreMapFile),
    file("G_ZONE2/MAPFAR/ZONE2_MAPFAR.KYB", gmLoadStoreMapFar),
    file("G_ZONE2/DECO/DECO_ZONE2.KYB", gmLoadStoreDeco),
};

// Map files of stage 6.
constexpr GM_STAGE_ASSET_REC kMap6[] = {
    file("G_ZONE2/MAP/ZONE23_MAP.KYB", gmLoadStoreMapFile),
    file("G_ZONE2/MAP/ZONE2_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE2/MAP/ZONE2_T.KYB", gmLoadStoreMapFile),
    file("G_ZONE2/MAP/ZONE2_ATTR.KYB", gmLoadStoreMapFile),
    file("G_ZONE2/MAP/ZONE2_M_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE2/MAP/ZONE2_M_V.KYB", gmLoadStoreMapFile),
    file("G_ZONE2/MAPFAR/ZONE2_MAPFAR.KYB", gmLoadStoreMapFar),
    file("G_ZONE2/DECO/DECO_ZONE2.KYB", gmLoadStoreDeco),
};

// Map files of stage 7.
constexpr GM_STAGE_ASSET_REC kMap7[] = {
    file("G_ZONE2/MAP/ZONE2BOSS_MAP.KYB", gmLoadStoreMapFile),
    file("G_ZONE2/MAP/ZONE2_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE2/MAP/ZONE2_T.KYB", gmLoadStoreMapFile),
    file("G_ZONE2/MAP/ZONE2_ATTR.KYB", gmLoadStoreMapFile),
    file("G_ZONE2/MAP/ZONE2_M_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE2/MAP/ZONE2_M_V.KYB", gmLoadStoreMapFile),
    file("G_ZONE2/MAPFAR/ZONE2_MAPFAR.KYB", gmLoadStoreMapFar),
    file("G_ZONE2/DECO/DECO_ZONE2.KYB", gmLoadStoreDeco),
};

// Map files of stage 8.
constexpr GM_STAGE_ASSET_REC kMap8[] = {
    file("G_ZONE3/MAP/ZONE31_MAP.KYB", gmLoadStoreMapFile),
    file("G_ZONE3/MAP/ZONE3_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE3/MAP/ZONE3_T.KYB", gmLoadStoreMapFile),
    file("G_ZONE3/MAP/ZONE3_ATTR.KYB", gmLoadStoreMapFile),
    file("G_ZONE3/MAP/ZONE3_M_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE3/MAP/ZONE3_M_V.KYB", gmLoadStoreMapFile),
    file("G_ZONE3/MAPFAR/ZONE3_MAPFAR.KYB", gmLoadStoreMapFar),
    file("G_ZONE3/DECO/DECO_ZONE3.KYB", gmLoadStoreDeco),
    file("G_ZONE3/GMK/GMK_WATER_SF_MDL.KYB", gmLoadStoreWaterModel),
};

// Map files of stage 9.
constexpr GM_STAGE_ASSET_REC kMap9[] = {
    file("G_ZONE3/MAP/ZONE32_MAP.KYB", gmLoadStoreMapFile),
    file("G_ZONE3/MAP/ZONE3_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE3/MAP/ZONE3_T.KYB", gmLoadStoreMapFile),
    file("G_ZONE3/MAP/ZONE3_ATTR.KYB", gmLoadStoreMapFile),
    file("G_ZONE3/MAP/ZONE3_M_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE3/MAP/ZONE3_M_V.KYB", gmLoadStoreMapFile),
    file("G_ZONE3/MAPFAR/ZONE3_MAPFAR.KYB", gmLoadStoreMapFar),
    file("G_ZONE3/DECO/DECO_ZONE3.KYB", gmLoadStoreDeco),
    file("G_ZONE3/GMK/GMK_WATER_SF_MDL.KYB", gmLoadStoreWaterModel),
};

// Map files of stage 10.
constexpr GM_STAGE_ASSET_REC kMap10[] = {
    file("G_ZONE3/MAP/ZONE33_MAP.KYB", gmLoadStoreMapFile),
    file("G_ZONE3/MAP/ZONE3_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE3/MAP/ZONE3_T.KYB", gmLoadStoreMapFile),
    file("G_ZONE3/MAP/ZONE3_ATTR.KYB", gmLoadStoreMapFile),
    file("G_ZONE3/MAP/ZONE3_M_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE3/MAP/ZONE3_M_V.KYB", gmLoadStoreMapFile),
    file("G_ZONE3/MAPFAR/ZONE3_MAPFAR.KYB", gmLoadStoreMapFar),
    file("G_ZONE3/DECO/DECO_ZONE3.KYB", gmLoadStoreDeco),
    file("G_ZONE3/GMK/GMK_WATER_SF_MDL.KYB", gmLoadStoreWaterModel),
};

// Map files of stage 11.
constexpr GM_STAGE_ASSET_REC kMap11[] = {
    file("G_ZONE3/MAP/ZONE3BOSS_MAP.KYB", gmLoadStoreMapFile),
    file("G_ZONE3/MAP/ZONE3_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE3/MAP/ZONE3_T.KYB", gmLoadStoreMapFile),
    file("G_ZONE3/MAP/ZONE3_ATTR.KYB", gmLoadStoreMapFile),
    file("G_ZONE3/MAP/ZONE3_M_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE3/MAP/ZONE3_M_V.KYB", gmLoadStoreMapFile),
    file("G_ZONE3/MAPFAR/ZONE3_MAPFAR.KYB", gmLoadStoreMapFar),
    file("G_ZONE3/DECO/DECO_ZONE3.KYB", gmLoadStoreDeco),
    file("G_ZONE3/GMK/GMK_WATER_SF_MDL.KYB", gmLoadStoreWaterModel),
};

// Map files of stage 12.
constexpr GM_STAGE_ASSET_REC kMap12[] = {
    file("G_ZONE4/MAP/ZONE41_MAP.KYB", gmLoadStoreMapFile),
    file("G_ZONE4/MAP/ZONE4_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE4/MAP/ZONE4_T.KYB", gmLoadStoreMapFile),
    file("G_ZONE4/MAP/ZONE4_ATTR.KYB", gmLoadStoreMapFile),
    file("G_ZONE4/MAP/ZONE4_M_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE4/MAP/ZONE4_M_V.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAPFAR/ZONE1_MAPFAR.KYB", gmLoadStoreMapFar),
    file("G_ZONE4/DECO/DECO_ZONE4.KYB", gmLoadStoreDeco),
};

// Map files of stage 13.
constexpr GM_STAGE_ASSET_REC kMap13[] = {
    file("G_ZONE4/MAP/ZONE42_MAP.KYB", gmLoadStoreMapFile),
    file("G_ZONE4/MAP/ZONE4_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE4/MAP/ZONE4_T.KYB", gmLoadStoreMapFile),
    file("G_ZONE4/MAP/ZONE4_ATTR.KYB", gmLoadStoreMapFile),
    file("G_ZONE4/MAP/ZONE4_M_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE4/MAP/ZONE4_M_V.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAPFAR/ZONE1_MAPFAR.KYB", gmLoadStoreMapFar),
    file("G_ZONE4/DECO/DECO_ZONE4.KYB", gmLoadStoreDeco),
};

// Map files of stage 14.
constexpr GM_STAGE_ASSET_REC kMap14[] = {
    file("G_ZONE4/MAP/ZONE43_MAP.KYB", gmLoadStoreMapFile),
    file("G_ZONE4/MAP/ZONE4_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE4/MAP/ZONE4_T.KYB", gmLoadStoreMapFile),
    file("G_ZONE4/MAP/ZONE4_ATTR.KYB", gmLoadStoreMapFile),
    file("G_ZONE4/MAP/ZONE4_M_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE4/MAP/ZONE4_M_V.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAPFAR/ZONE1_MAPFAR.KYB", gmLoadStoreMapFar),
    file("G_ZONE4/DECO/DECO_ZONE4.KYB", gmLoadStoreDeco),
};

// Map files of stage 15.
constexpr GM_STAGE_ASSET_REC kMap15[] = {
    file("G_ZONE4/MAP/ZONE4BOSS_MAP.KYB", gmLoadStoreMapFile),
    file("G_ZONE4/MAP/ZONE4_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE4/MAP/ZONE4_T.KYB", gmLoadStoreMapFile),
    file("G_ZONE4/MAP/ZONE4_ATTR.KYB", gmLoadStoreMapFile),
    file("G_ZONE4/MAP/ZONE4_M_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE4/MAP/ZONE4_M_V.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAPFAR/ZONE1_MAPFAR.KYB", gmLoadStoreMapFar),
    file("G_ZONE4/DECO/DECO_ZONE4.KYB", gmLoadStoreDeco),
};

// Map files of stages 16, 17, 18, 20.
constexpr GM_STAGE_ASSET_REC kMap16[] = {
    file("G_ZONEF/MAP/ZONEFB_MAP.KYB", gmLoadStoreMapFile),
    file("G_ZONEF/MAP/ZONEF_M.KYB", gmLoadStoreMapFile),
    file("G_ZONEF/MAP/ZONEF_T.KYB", gmLoadStoreMapFile),
    file("G_ZONEF/MAP/ZONEF_ATTR.KYB", gmLoadStoreMapFile),
    file("G_ZONEF/MAP/ZONEF_M_M.KYB", gmLoadStoreMapFile),
    file("G_ZONEF/MAP/ZONEF_M_V.KYB", gmLoadStoreMapFile),
    file("G_ZONEF/MAPFAR/ZONEF_MAPFAR.KYB", gmLoadStoreMapFar),
    file("G_ZONEF/DECO/DECO_ZONEF.KYB", gmLoadStoreDeco),
};

// Map files of stage 19.
constexpr GM_STAGE_ASSET_REC kMap19[] = {
    file("/bb/gmstage.bb", gmLoadStoreMapFile),
};

// Map files of stage 21.
constexpr GM_STAGE_ASSET_REC kMap21[] = {
    file("G_SS/MAP/SS1_MAP.KYB", gmLoadStoreMapFile),
    file("G_SS/MAP/SS_M.KYB", gmLoadStoreMapFile),
    file("G_SS/MAP/SS_T.KYB", gmLoadStoreMapFile),
    file("G_SS/MAP/SS_ATTR.KYB", gmLoadStoreMapFile),
    file("G_SS/MAPFAR/SS01_MAPFAR.KYB", gmLoadStoreMapFar),
};

// Map files of stage 22.
constexpr GM_STAGE_ASSET_REC kMap22[] = {
    file("G_SS/MAP/SS2_MAP.KYB", gmLoadStoreMapFile),
    file("G_SS/MAP/SS_M.KYB", gmLoadStoreMapFile),
    file("G_SS/MAP/SS_T.KYB", gmLoadStoreMapFile),
    file("G_SS/MAP/SS_ATTR.KYB", gmLoadStoreMapFile),
    file("G_SS/MAPFAR/SS02_MAPFAR.KYB", gmLoadStoreMapFar),
};

// Map files of stage 23.
constexpr GM_STAGE_ASSET_REC kMap23[] = {
    file("G_SS/MAP/SS3_MAP.KYB", gmLoadStoreMapFile),
    file("G_SS/MAP/SS_M.KYB", gmLoadStoreMapFile),
    file("G_SS/MAP/SS_T.KYB", gmLoadStoreMapFile),
    file("G_SS/MAP/SS_ATTR.KYB", gmLoadStoreMapFile),
    file("G_SS/MAPFAR/SS03_MAPFAR.KYB", gmLoadStoreMapFar),
};

// Map files of stage 24.
constexpr GM_STAGE_ASSET_REC kMap24[] = {
    file("G_SS/MAP/SS4_MAP.KYB", gmLoadStoreMapFile),
    file("G_SS/MAP/SS_M.KYB", gmLoadStoreMapFile),
    file("G_SS/MAP/SS_T.KYB", gmLoadStoreMapFile),
    file("G_SS/MAP/SS_ATTR.KYB", gmLoadStoreMapFile),
    file("G_SS/MAPFAR/SS04_MAPFAR.KYB", gmLoadStoreMapFar),
};

// Map files of stage 25.
constexpr GM_STAGE_ASSET_REC kMap25[] = {
    file("G_SS/MAP/SS5_MAP.KYB", gmLoadStoreMapFile),
    file("G_SS/MAP/SS_M.KYB", gmLoadStoreMapFile),
    file("G_SS/MAP/SS_T.KYB", gmLoadStoreMapFile),
    file("G_SS/MAP/SS_ATTR.KYB", gmLoadStoreMapFile),
    file("G_SS/MAPFAR/SS05_MAPFAR.KYB", gmLoadStoreMapFar),
};

// Map files of stage 26.
constexpr GM_STAGE_ASSET_REC kMap26[] = {
    file("G_SS/MAP/SS6_MAP.KYB", gmLoadStoreMapFile),
    file("G_SS/MAP/SS_M.KYB", gmLoadStoreMapFile),
    file("G_SS/MAP/SS_T.KYB", gmLoadStoreMapFile),
    file("G_SS/MAP/SS_ATTR.KYB", gmLoadStoreMapFile),
    file("G_SS/MAPFAR/SS06_MAPFAR.KYB", gmLoadStoreMapFar),
};

// Map files of stage 27.
constexpr GM_STAGE_ASSET_REC kMap27[] = {
    file("G_SS/MAP/SS7_MAP.KYB", gmLoadStoreMapFile),
    file("G_SS/MAP/SS_M.KYB", gmLoadStoreMapFile),
    file("G_SS/MAP/SS_T.KYB", gmLoadStoreMapFile),
    file("G_SS/MAP/SS_ATTR.KYB", gmLoadStoreMapFile),
    file("G_SS/MAPFAR/SS07_MAPFAR.KYB", gmLoadStoreMapFar),
};

// Map files of stage 28.
constexpr GM_STAGE_ASSET_REC kMap28[] = {
    file("G_ZONE1/MAP/ZONE1E_MAP.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAP/ZONE1_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAP/ZONE1_T.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAP/ZONE1_ATTR.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAP/ZONE1_M_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAP/ZONE1_M_V.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAPFAR/ZONE1_MAPFAR.KYB", gmLoadStoreMapFar),
    file("G_ZONE1/DECO/DECO_ZONE1.KYB", gmLoadStoreDeco),
};

// Map files of stage 29.
constexpr GM_STAGE_ASSET_REC kMap29[] = {
    file("G_ZONE1/MAP/ZONE1DEMO_MAP.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAP/ZONE1_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAP/ZONE1_T.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAP/ZONE1_ATTR.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAP/ZONE1_M_M.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAP/ZONE1_M_V.KYB", gmLoadStoreMapFile),
    file("G_ZONE1/MAPFAR/ZONE13_MAPFAR.KYB", gmLoadStoreMapFar),
    file("G_ZONE1/DECO/DECO_ZONE1.KYB", gmLoadStoreDeco),
};

// Effect archives of stages 0, 1, 2.
constexpr GM_STAGE_ASSET_REC kEffect0[] = {
    file("G_COM/EFF/EFF_CMN.KYB", gmLoadStoreEffectArchive, 4),
    file("G_COM/EFF/EFF_E002.KYB", gmLoadStoreEffectArchive, 6),
    file("G_COM/EFF/EFF_E004.KYB", gmLoadStoreEffectArchive, 7),
    file("G_COM/EFF/EFF_E014.KYB", gmLoadStoreEffectArchive, 13),
    file("G_ZONE1/EFF/EFF_ZONE1.KYB", gmLoadStoreEffectArchive, 5),
};

// Effect archives of stages 3, 29.
constexpr GM_STAGE_ASSET_REC kEffect3[] = {
    file("G_COM/EFF/EFF_CMN.KYB", gmLoadStoreEffectArchive, 4),
    file("G_ZONE1/EFF/EFF_ZONE1.KYB", gmLoadStoreEffectArchive, 5),
    file("G_COM/EFF/EFF_BS_CMN.KYB", gmLoadStoreEffectArchive, 14),
};

// Effect archives of stages 4, 5, 6.
constexpr GM_STAGE_ASSET_REC kEffect4[] = {
    file("G_COM/EFF/EFF_CMN.KYB", gmLoadStoreEffectArchive, 4),
    file("G_COM/EFF/EFF_E005.KYB", gmLoadStoreEffectArchive, 8),
    file("G_COM/EFF/EFF_E006.KYB", gmLoadStoreEffectArchive, 9),
    file("G_COM/EFF/EFF_E014.KYB", gmLoadStoreEffectArchive, 13),
    file("G_ZONE2/EFF/EFF_ZONE2.KYB", gmLoadStoreEffectArchive, 5),
};

// Effect archives of stage 7.
constexpr GM_STAGE_ASSET_REC kEffect7[] = {
    file("G_COM/EFF/EFF_CMN.KYB", gmLoadStoreEffectArchive, 4),
    file("G_COM/EFF/EFF_BS_CMN.KYB", gmLoadStoreEffectArchive, 14),
    file("G_ZONE2/EFF/EFF_ZONE2.KYB", gmLoadStoreEffectArchive, 5),
};

// Effect archives of stages 8, 9, 10.
constexpr GM_STAGE_ASSET_REC kEffect8[] = {
    file("G_COM/EFF/EFF_CMN.KYB", gmLoadStoreEffectArchive, 4),
    file("G_COM/EFF/EFF_E007.KYB", gmLoadStoreEffectArchive, 10),
    file("G_COM/EFF/EFF_E010.KYB", gmLoadStoreEffectArchive, 11),
    file("G_COM/EFF/EFF_E014.KYB", gmLoadStoreEffectArchive, 13),
    file("G_ZONE3/EFF/EFF_ZONE3.KYB", gmLoadStoreEffectArchive, 5),
};

// Effect archives of stage 11.
constexpr GM_STAGE_ASSET_REC kEffect11[] = {
    file("G_COM/EFF/EFF_CMN.KYB", gmLoadStoreEffectArchive, 4),
    file("G_COM/EFF/EFF_E007.KYB", gmLoadStoreEffectArchive, 10),
    file("G_COM/EFF/EFF_E010.KYB", gmLoadStoreEffectArchive, 11),
    file("G_COM/EFF/EFF_E014.KYB", gmLoadStoreEffectArchive, 13),
    file("G_ZONE3/EFF/EFF_ZONE3.KYB", gmLoadStoreEffectArchive, 5),
    file("G_COM/EFF/EFF_BS_CMN.KYB", gmLoadStoreEffectArchive, 14),
};

// Effect archives of stages 12, 13, 14.
constexpr GM_STAGE_ASSET_REC kEffect12[] = {
    file("G_COM/EFF/EFF_CMN.KYB", gmLoadStoreEffectArchive, 4),
    file("G_COM/EFF/EFF_E013.KYB", gmLoadStoreEffectArchive, 12),
    file("G_COM/EFF/EFF_E014.KYB", gmLoadStoreEffectArchive, 13),
    file("G_ZONE4/EFF/EFF_ZONE4.KYB", gmLoadStoreEffectArchive, 5),
};

// Effect archives of stage 15.
constexpr GM_STAGE_ASSET_REC kEffect15[] = {
    file("G_COM/EFF/EFF_CMN.KYB", gmLoadStoreEffectArchive, 4),
    file("G_COM/EFF/EFF_BS_CMN.KYB", gmLoadStoreEffectArchive, 14),
    file("G_ZONE4/EFF/EFF_ZONE4.KYB", gmLoadStoreEffectArchive, 5),
};

// Effect archives of stages 16, 17, 18, 20.
constexpr GM_STAGE_ASSET_REC kEffect16[] = {
    file("G_COM/EFF/EFF_CMN.KYB", gmLoadStoreEffectArchive, 4),
    file("G_ZONEF/EFF/EFF_ZONE5.KYB", gmLoadStoreEffectArchive, 5),
    file("G_COM/EFF/EFF_BS_CMN.KYB", gmLoadStoreEffectArchive, 14),
};

// Effect archives of stage 19.
constexpr GM_STAGE_ASSET_REC kEffect19[] = {
    file("G_COM/EFF/EFF_CMN.KYB", gmLoadStoreEffectArchive, 4),
    file("G_ZONEF/EFF/EFF_ZONE5.KYB", gmLoadStoreEffectArchive, 5),
};

// Effect archives of stages 21, 22, 23, 24, 25, 26, 27.
constexpr GM_STAGE_ASSET_REC kEffect21[] = {
    file("G_COM/EFF/EFF_CMN.KYB", gmLoadStoreEffectArchive, 4),
    file("G_SS/EFF/EFF_ZONESS.KYB", gmLoadStoreEffectArchive, 5),
};

// Effect archives of stage 28.
constexpr GM_STAGE_ASSET_REC kEffect28[] = {
    file("G_COM/EFF/EFF_CMN.KYB", gmLoadStoreEffectArchive, 4),
    file("G_COM/EFF/EFF_E002.KYB", gmLoadStoreEffectArchive, 6),
    file("G_COM/EFF/EFF_E004.KYB", gmLoadStoreEffectArchive, 7),
    file("G_ZONE1/EFF/EFF_ZONE1.KYB", gmLoadStoreEffectArchive, 5),
};

// Enemy files of stages 0, 1, 2.
constexpr GM_STAGE_ASSET_REC kEnemy0[] = {
    file("G_COM/ENE/ENE_TOLV_MDL.KYB", gmLoadStoreEnemyFile, 734),
    file("G_COM/ENE/ENE_TOLV_TEX.KYB", gmLoadStoreEnemyFile, 735),
    file("G_COM/ENE/ENE_TOLV_MTN.KYB", gmLoadStoreEnemyFile, 736),
    file("G_ZONE1/ENE/ENE_BELUTA_MDL.KYB", gmLoadStoreEnemyFile, 737),
    file("G_ZONE1/ENE/ENE_BELUTA_TEX.KYB", gmLoadStoreEnemyFile, 738),
    file("G_ZONE1/ENE/ENE_BELUTA_MTN.KYB", gmLoadStoreEnemyFile, 739),
    file("G_ZONE1/ENE/ENE_FESK_MDL.KYB", gmLoadStoreEnemyFile, 740),
    file("G_ZONE1/ENE/ENE_FESK_TEX.KYB", gmLoadStoreEnemyFile, 741),
    file("G_ZONE1/ENE/ENE_FESK_MTN.KYB", gmLoadStoreEnemyFile, 742),
    file("G_ZONE1/ENE/ENE_DURAX_MDL.KYB", gmLoadStoreEnemyFile, 743),
    file("G_ZONE1/ENE/ENE_DURAX_TEX.KYB", gmLoadStoreEnemyFile, 744),
    file("G_ZONE1/ENE/ENE_DURAX_MTN.KYB", gmLoadStoreEnemyFile, 745),
    file("G_ZONE1/ENE/ENE_WALDIX_MDL.KYB", gmLoadStoreEnemyFile, 746),
    file("G_ZONE1/ENE/ENE_WALDIX_R_MDL.KYB", gmLoadStoreEnemyFile, 747),
    file("G_ZONE1/ENE/ENE_WALDIX_TEX.KYB", gmLoadStoreEnemyFile, 748),
    file("G_ZONE1/ENE/ENE_WALDIX_MTN.KYB", gmLoadStoreEnemyFile, 749),
};

// Enemy files of stage 3.
constexpr GM_STAGE_ASSET_REC kEnemy3[] = {
    file("G_ZONE1/BOSS/BOSS01.KYB", gmLoadStoreBossArchive),
};

// Enemy files of stages 4, 5, 6.
constexpr GM_STAGE_ASSET_REC kEnemy4[] = {
    file("G_COM/ENE/ENE_TOLV_MDL.KYB", gmLoadStoreEnemyFile, 734),
    file("G_COM/ENE/ENE_TOLV_TEX.KYB", gmLoadStoreEnemyFile, 735),
    file("G_COM/ENE/ENE_TOLV_MTN.KYB", gmLoadStoreEnemyFile, 736),
    file("G_ZONE2/ENE/ENE_PLENTH_MDL.KYB", gmLoadStoreEnemyFile, 753),
    file("G_ZONE2/ENE/ENE_PLENTH_TEX.KYB", gmLoadStoreEnemyFile, 754),
    file("G_ZONE2/ENE/ENE_PLENTH_MTN.KYB", gmLoadStoreEnemyFile, 755),
    file("G_ZONE2/ENE/ENE_QUIB_MDL.KYB", gmLoadStoreEnemyFile, 763),
    file("G_ZONE2/ENE/ENE_QUIB_TEX.KYB", gmLoadStoreEnemyFile, 764),
    file("G_ZONE2/ENE/ENE_QUIB_MTN.KYB", gmLoadStoreEnemyFile, 765),
};

// Enemy files of stage 7.
constexpr GM_STAGE_ASSET_REC kEnemy7[] = {
    file("G_ZONE2/BOSS/BOSS02.KYB", gmLoadStoreBossArchive),
};

// Enemy files of stages 8, 9, 10.
constexpr GM_STAGE_ASSET_REC kEnemy8[] = {
    file("G_COM/ENE/ENE_TOLV_MDL.KYB", gmLoadStoreEnemyFile, 734),
    file("G_COM/ENE/ENE_TOLV_TEX.KYB", gmLoadStoreEnemyFile, 735),
    file("G_COM/ENE/ENE_TOLV_MTN.KYB", gmLoadStoreEnemyFile, 736),
    file("G_ZONE3/ENE/ENE_TIRN_MDL.KYB", gmLoadStoreEnemyFile, 750),
    file("G_ZONE3/ENE/ENE_TIRN_TEX.KYB", gmLoadStoreEnemyFile, 751),
    file("G_ZONE3/ENE/ENE_TIRN_MTN.KYB", gmLoadStoreEnemyFile, 752),
    file("G_ZONE3/ENE/ENE_ZOPRIM_MDL.KYB", gmLoadStoreEnemyFile, 766),
    file("G_ZONE3/ENE/ENE_ZOPRIM_TEX.KYB", gmLoadStoreEnemyFile, 767),
    file("G_ZONE3/ENE/ENE_ZOPRIM_MTN.KYB", gmLoadStoreEnemyFile, 768),
    file("G_ZONE3/ENE/ENE_ZOPZOP_MDL.KYB", gmLoadStoreEnemyFile, 769),
    file("G_ZONE3/ENE/ENE_ZOPZOP_TEX.KYB", gmLoadStoreEnemyFile, 770),
    file("G_ZONE3/ENE/ENE_ZOPZOP_MTN.KYB", gmLoadStoreEnemyFile, 771),
    file("G_ZONE3/ENE/ENE_VOSH_MDL.KYB", gmLoadStoreEnemyFile, 772),
    file("G_ZONE3/ENE/ENE_VOSH_TEX.KYB", gmLoadStoreEnemyFile, 773),
    file("G_ZONE3/ENE/ENE_VOSH_MTN.KYB", gmLoadStoreEnemyFile, 774),
};

// Enemy files of stage 11.
constexpr GM_STAGE_ASSET_REC kEnemy11[] = {
    file("G_COM/ENE/ENE_TOLV_MDL.KYB", gmLoadStoreEnemyFile, 734),
    file("G_COM/ENE/ENE_TOLV_TEX.KYB", gmLoadStoreEnemyFile, 735),
    file("G_COM/ENE/ENE_TOLV_MTN.KYB", gmLoadStoreEnemyFile, 736),
    file("G_ZONE3/BOSS/BOSS03.KYB", gmLoadStoreBossArchive),
    file("G_ZONE3/ENE/ENE_TIRN_MDL.KYB", gmLoadStoreEnemyFile, 750),
    file("G_ZONE3/ENE/ENE_TIRN_TEX.KYB", gmLoadStoreEnemyFile, 751),
    file("G_ZONE3/ENE/ENE_TIRN_MTN.KYB", gmLoadStoreEnemyFile, 752),
    file("G_ZONE3/ENE/ENE_ZOPRIM_MDL.KYB", gmLoadStoreEnemyFile, 766),
    file("G_ZONE3/ENE/ENE_ZOPRIM_TEX.KYB", gmLoadStoreEnemyFile, 767),
    file("G_ZONE3/ENE/ENE_ZOPRIM_MTN.KYB", gmLoadStoreEnemyFile, 768),
};

// Enemy files of stages 12, 13, 14.
constexpr GM_STAGE_ASSET_REC kEnemy12[] = {
    file("G_COM/ENE/ENE_TOLV_MDL.KYB", gmLoadStoreEnemyFile, 734),
    file("G_COM/ENE/ENE_TOLV_TEX.KYB", gmLoadStoreEnemyFile, 735),
    file("G_COM/ENE/ENE_TOLV_MTN.KYB", gmLoadStoreEnemyFile, 736),
    file("G_ZONE4/ENE/ENE_VORDEL_MDL.KYB", gmLoadStoreEnemyFile, 756),
    file("G_ZONE4/ENE/ENE_VORDEL_TEX.KYB", gmLoadStoreEnemyFile, 757),
    file("G_ZONE4/ENE/ENE_VORDEL_MTN.KYB", gmLoadStoreEnemyFile, 758),
    file("G_ZONE4/ENE/ENE_VORDEL_MAT.KYB", gmLoadStoreEnemyFile, 759),
    file("G_ZONE4/ENE/ENE_WEPA_MDL.KYB", gmLoadStoreEnemyFile, 760),
    file("G_ZONE4/ENE/ENE_WEPA_TEX.KYB", gmLoadStoreEnemyFile, 761),
    file("G_ZONE4/ENE/ENE_WEPA_MTN.KYB", gmLoadStoreEnemyFile, 762),
    file("G_ZONE4/ENE/ENE_NUSK_MDL.KYB", gmLoadStoreEnemyFile, 775),
    file("G_ZONE4/ENE/ENE_NUSK_TEX.KYB", gmLoadStoreEnemyFile, 776),
    file("G_ZONE4/ENE/ENE_NUSK_MTN.KYB", gmLoadStoreEnemyFile, 777),
};

// Enemy files of stage 15.
constexpr GM_STAGE_ASSET_REC kEnemy15[] = {
    file("G_ZONE4/BOSS/BOSS04.KYB", gmLoadStoreBossArchive),
};

// Enemy files of stages 16, 20.
constexpr GM_STAGE_ASSET_REC kEnemy16[] = {
    file("G_ZONEF/BOSS/BOSS05.KYB", gmLoadStoreBossArchive),
};

// Enemy files of stages 17, 18, 19.
constexpr GM_STAGE_ASSET_REC kEnemy17[] = {
    file("G_COM/ENE/ENE_TOLV_MDL.KYB", gmLoadStoreEnemyFile, 734),
    file("G_COM/ENE/ENE_TOLV_TEX.KYB", gmLoadStoreEnemyFile, 735),
    file("G_COM/ENE/ENE_TOLV_MTN.KYB", gmLoadStoreEnemyFile, 736),
};

// Enemy files of stages 28, 29.
constexpr GM_STAGE_ASSET_REC kEnemy28[] = {
    file("G_ZONE3/BOSS/BOSS03.KYB", gmLoadStoreBossArchive),
};

// The gimmick files of every stage.
constexpr GM_STAGE_ASSET_REC kGimmickCommon[] = {
    file("G_COM/GMK/GMK_SPRING_MDL.KYB", gmLoadStoreGimmickFile, 876),
    file("G_COM/GMK/GMK_SPRING_TEX.KYB", gmLoadStoreGimmickFile, 877),
    file("G_COM/GMK/GMK_SPRING_MTN.KYB", gmLoadStoreGimmickFile, 878),
    file("G_COM/GMK/GMK_NEEDLE_MDL.KYB", gmLoadStoreGimmickFile, 906),
    file("G_COM/GMK/GMK_NEEDLE_TEX.KYB", gmLoadStoreGimmickFile, 907),
    file("G_COM/GMK/GMK_DASH_P_MDL.KYB", gmLoadStoreGimmickFile, 908),
    file("G_COM/GMK/GMK_DASH_P_TEX.KYB", gmLoadStoreGimmickFile, 909),
    file("G_COM/GMK/GMK_DASH_P_MTN.KYB", gmLoadStoreGimmickFile, 910),
    file("G_COM/GMK/GMK_DASH_P_MAT.KYB", gmLoadStoreGimmickFile, 911),
    file("G_COM/GMK/GMK_GOAL_PNL_MDL.KYB", gmLoadStoreGimmickFile, 919),
    file("G_COM/GMK/GMK_GOAL_PNL_TEX.KYB", gmLoadStoreGimmickFile, 920),
    file("G_COM/GMK/GMK_P_MARKER_MDL.KYB", gmLoadStoreGimmickFile, 921),
    file("G_COM/GMK/GMK_P_MARKER_TEX.KYB", gmLoadStoreGimmickFile, 922),
    file("G_COM/GMK/GMK_P_MARKER_MTN.KYB", gmLoadStoreGimmickFile, 923),
    file("G_COM/GMK/GMK_P_MARKER_MAT.KYB", gmLoadStoreGimmickFile, 924),
    file("G_COM/GMK/GMK_ITEM_MDL.KYB", gmLoadStoreGimmickFile, 874),
    file("G_COM/GMK/GMK_ITEM_TEX.KYB", gmLoadStoreGimmickFile, 875),
    file("G_COM/GMK/GMK_ANIMAL_MDL.KYB", gmLoadStoreGimmickFile, 952),
    file("G_COM/GMK/GMK_ANIMAL_TEX.KYB", gmLoadStoreGimmickFile, 953),
    file("G_COM/GMK/GMK_ANIMAL_MTN.KYB", gmLoadStoreGimmickFile, 954),
    file("G_COM/GMK/GMK_SS_RING_MDL.KYB", gmLoadStoreGimmickFile, 962),
    file("G_COM/GMK/GMK_SS_RING_TEX.KYB", gmLoadStoreGimmickFile, 963),
};

// Gimmick files of stages 0, 1.
constexpr GM_STAGE_ASSET_REC kGimmick0[] = {
    file("G_ZONE1/GMK/GMK_LAND_1_MDL.KYB", gmLoadStoreGimmickFile, 886),
    file("G_ZONE1/GMK/GMK_LAND_1_TEX.KYB", gmLoadStoreGimmickFile, 887),
    file("G_ZONE1/GMK/GMK_T_ROPE_MDL.KYB", gmLoadStoreGimmickFile, 912),
    file("G_ZONE1/GMK/GMK_T_ROPE_TEX.KYB", gmLoadStoreGimmickFile, 913),
    file("G_ZONE1/GMK/GMK_T_ROPE_MTN.KYB", gmLoadStoreGimmickFile, 914),
    file("G_ZONE1/GMK/GMK_B_LAND1_MDL.KYB", gmLoadStoreGimmickFile, 879),
    file("G_ZONE1/GMK/GMK_B_LAND1_TEX.KYB", gmLoadStoreGimmickFile, 880),
    file("G_ZONE1/GMK/GMK_B_LAND1_MTN.KYB", gmLoadStoreGimmickFile, 881),
    file("G_ZONE1/GMK/GMK_B_OBJ_1_MDL.KYB", gmLoadStoreGimmickFile, 884),
    file("G_ZONE1/GMK/GMK_B_OBJ_1_TEX.KYB", gmLoadStoreGimmickFile, 885),
    file("G_ZONE1/GMK/GMK_B_WALL1_MDL.KYB", gmLoadStoreGimmickFile, 882),
    file("G_ZONE1/GMK/GMK_B_WALL1_TEX.KYB", gmLoadStoreGimmickFile, 883),
    file("G_ZONE1/GMK/GMK_BRIDGE_MDL.KYB", gmLoadStoreGimmickFile, 960),
    file("G_ZONE1/GMK/GMK_BRIDGE_TEX.KYB", gmLoadStoreGimmickFile, 961),
};

// Gimmick files of stage 2.
constexpr GM_STAGE_ASSET_REC kGimmick2[] = {
    file("G_ZONE1/GMK/GMK_LAND_1_MDL.KYB", gmLoadStoreGimmickFile, 886),
    file("G_ZONE1/GMK/GMK_LAND_1_TEX.KYB", gmLoadStoreGimmickFile, 887),
    file("G_ZONE1/GMK/GMK_PULLEY_MDL.KYB", gmLoadStoreGimmickFile, 903),
    file("G_ZONE1/GMK/GMK_PULLEY_TEX.KYB", gmLoadStoreGimmickFile, 904),
    file("G_ZONE1/GMK/GMK_PULLEY_MTN.KYB", gmLoadStoreGimmickFile, 905),
    file("G_ZONE1/GMK/GMK_T_ROPE_MDL.KYB", gmLoadStoreGimmickFile, 912),
    file("G_ZONE1/GMK/GMK_T_ROPE_TEX.KYB", gmLoadStoreGimmickFile, 913),
    file("G_ZONE1/GMK/GMK_T_ROPE_MTN.KYB", gmLoadStoreGimmickFile, 914),
    file("G_ZONE1/GMK/GMK_B_LAND1_MDL.KYB", gmLoadStoreGimmickFile, 879),
    file("G_ZONE1/GMK/GMK_B_LAND1_TEX.KYB", gmLoadStoreGimmickFile, 880),
    file("G_ZONE1/GMK/GMK_B_LAND1_MTN.KYB", gmLoadStoreGimmickFile, 881),
    file("G_ZONE1/GMK/GMK_B_OBJ_1_MDL.KYB", gmLoadStoreGimmickFile, 884),
    file("G_ZONE1/GMK/GMK_B_OBJ_1_TEX.KYB", gmLoadStoreGimmickFile, 885),
    file("G_ZONE1/GMK/GMK_B_WALL1_MDL.KYB", gmLoadStoreGimmickFile, 882),
    file("G_ZONE1/GMK/GMK_B_WALL1_TEX.KYB", gmLoadStoreGimmickFile, 883),
    file("G_ZONE1/GMK/GMK_BRIDGE_MDL.KYB", gmLoadStoreGimmickFile, 960),
    file("G_ZONE1/GMK/GMK_BRIDGE_TEX.KYB", gmLoadStoreGimmickFile, 961),
};

// Gimmick files of stage 3.
constexpr GM_STAGE_ASSET_REC kGimmick3[] = {
    file("G_ZONE1/GMK/GMK_LAND_1_MDL.KYB", gmLoadStoreGimmickFile, 886),
    file("G_ZONE1/GMK/GMK_LAND_1_TEX.KYB", gmLoadStoreGimmickFile, 887),
    file("G_ZONE1/GMK/GMK_T_ROPE_MDL.KYB", gmLoadStoreGimmickFile, 912),
    file("G_ZONE1/GMK/GMK_T_ROPE_TEX.KYB", gmLoadStoreGimmickFile, 913),
    file("G_ZONE1/GMK/GMK_T_ROPE_MTN.KYB", gmLoadStoreGimmickFile, 914),
    file("G_COM/GMK/GMK_CAPSULE_MDL.KYB", gmLoadStoreGimmickFile, 942),
    file("G_COM/GMK/GMK_CAPSULE_TEX.KYB", gmLoadStoreGimmickFile, 943),
    file("G_COM/GMK/GMK_CAPSULE_MTN.KYB", gmLoadStoreGimmickFile, 944),
};

// Gimmick files of stage 4.
constexpr GM_STAGE_ASSET_REC kGimmick4[] = {
    file("G_ZONE2/GMK/GMK_LAND_2_MDL.KYB", gmLoadStoreGimmickFile, 888),
    file("G_ZONE2/GMK/GMK_LAND_2_TEX.KYB", gmLoadStoreGimmickFile, 889),
    file("G_ZONE2/GMK/GMK_LAND_2_MTN.KYB", gmLoadStoreGimmickFile, 890),
    file("G_ZONE2/GMK/GMK_LAND_2_MAT.KYB", gmLoadStoreGimmickFile, 891),
    file("G_ZONE2/GMK/GMK_BUMPER_MDL.KYB", gmLoadStoreGimmickFile, 934),
    file("G_ZONE2/GMK/GMK_BUMPER_TEX.KYB", gmLoadStoreGimmickFile, 935),
    file("G_ZONE2/GMK/GMK_BUMPER_MTN.KYB", gmLoadStoreGimmickFile, 936),
    file("G_ZONE2/GMK/GMK_BUMPER_MAT.KYB", gmLoadStoreGimmickFile, 937),
    file("G_ZONE2/GMK/GMK_BOBBIN_MDL.KYB", gmLoadStoreGimmickFile, 945),
    file("G_ZONE2/GMK/GMK_BOBBIN_TEX.KYB", gmLoadStoreGimmickFile, 946),
    file("G_ZONE2/GMK/GMK_BOBBIN_MTN.KYB", gmLoadStoreGimmickFile, 947),
    file("G_ZONE2/GMK/GMK_BOBBIN_MAT.KYB", gmLoadStoreGimmickFile, 948),
    file("G_ZONE2/GMK/GMK_FLIPPER_MDL.KYB", gmLoadStoreGimmickFile, 949),
    file("G_ZONE2/GMK/GMK_FLIPPER_TEX.KYB", gmLoadStoreGimmickFile, 950),
    file("G_ZONE2/GMK/GMK_FLIPPER_MAT.KYB", gmLoadStoreGimmickFile, 951),
    file("G_ZONE2/GMK/GMK_STOPPER_MDL.KYB", gmLoadStoreGimmickFile, 929),
    file("G_ZONE2/GMK/GMK_STOPPER_TEX.KYB", gmLoadStoreGimmickFile, 930),
    file("G_ZONE2/GMK/GMK_STOPPER_MAT.KYB", gmLoadStoreGimmickFile, 931),
    file("G_ZONE2/GMK/GMK_SLOT_MDL.KYB", gmLoadStoreGimmickFile, 955),
    file("G_ZONE2/GMK/GMK_SLOT_TEX.KYB", gmLoadStoreGimmickFile, 956),
    file("G_ZONE2/GMK/GMK_SLOT_MAT.KYB", gmLoadStoreGimmickFile, 957),
    file("G_ZONE2/GMK/GMK_SP_CTPLT_MDL.KYB", gmLoadStoreGimmickFile, 964),
    file("G_ZONE2/GMK/GMK_SP_CTPLT_TEX.KYB", gmLoadStoreGimmickFile, 965),
    file("G_ZONE2/GMK/GMK_SP_CTPLT_MTN.KYB", gmLoadStoreGimmickFile, 966),
    file("G_ZONE2/GMK/GMK_SP_CTPLT_MAT.KYB", gmLoadStoreGimmickFile, 967),
    file("G_ZONE2/GMK/GMK_B_OBJ_2_MDL.KYB", gmLoadStoreGimmickFile, 884),
    file("G_ZONE2/GMK/GMK_B_OBJ_2_TEX.KYB", gmLoadStoreGimmickFile, 885),
};

// Gimmick files of stage 5.
constexpr GM_STAGE_ASSET_REC kGimmick5[] = {
    file("G_ZONE2/GMK/GMK_LAND_2_MDL.KYB", gmLoadStoreGimmickFile, 888),
    file("G_ZONE2/GMK/GMK_LAND_2_TEX.KYB", gmLoadStoreGimmickFile, 889),
    file("G_ZONE2/GMK/GMK_LAND_2_MTN.KYB", gmLoadStoreGimmickFile, 890),
    file("G_ZONE2/GMK/GMK_LAND_2_MAT.KYB", gmLoadStoreGimmickFile, 891),
    file("G_ZONE2/GMK/GMK_BUMPER_MDL.KYB", gmLoadStoreGimmickFile, 934),
    file("G_ZONE2/GMK/GMK_BUMPER_TEX.KYB", gmLoadStoreGimmickFile, 935),
    file("G_ZONE2/GMK/GMK_BUMPER_MTN.KYB", gmLoadStoreGimmickFile, 936),
    file("G_ZONE2/GMK/GMK_BUMPER_MAT.KYB", gmLoadStoreGimmickFile, 937),
    file("G_ZONE2/GMK/GMK_BOBBIN_MDL.KYB", gmLoadStoreGimmickFile, 945),
    file("G_ZONE2/GMK/GMK_BOBBIN_TEX.KYB", gmLoadStoreGimmickFile, 946),
    file("G_ZONE2/GMK/GMK_BOBBIN_MTN.KYB", gmLoadStoreGimmickFile, 947),
    file("G_ZONE2/GMK/GMK_BOBBIN_MAT.KYB", gmLoadStoreGimmickFile, 948),
    file("G_ZONE2/GMK/GMK_FLIPPER_MDL.KYB", gmLoadStoreGimmickFile, 949),
    file("G_ZONE2/GMK/GMK_FLIPPER_TEX.KYB", gmLoadStoreGimmickFile, 950),
    file("G_ZONE2/GMK/GMK_FLIPPER_MAT.KYB", gmLoadStoreGimmickFile, 951),
    file("G_ZONE2/GMK/GMK_SP_CTPLT_MDL.KYB", gmLoadStoreGimmickFile, 964),
    file("G_ZONE2/GMK/GMK_SP_CTPLT_TEX.KYB", gmLoadStoreGimmickFile, 965),
    file("G_ZONE2/GMK/GMK_SP_CTPLT_MTN.KYB", gmLoadStoreGimmickFile, 966),
    file("G_ZONE2/GMK/GMK_SP_CTPLT_MAT.KYB", gmLoadStoreGimmickFile, 967),
    file("G_ZONE2/GMK/GMK_B_OBJ_2_MDL.KYB", gmLoadStoreGimmickFile, 884),
    file("G_ZONE2/GMK/GMK_B_OBJ_2_TEX.KYB", gmLoadStoreGimmickFile, 885),
    file("G_SS/GMK/GMK_SS_ARROW_MDL.KYB", gmLoadStoreGimmickFile, 1047),
    file("G_SS/GMK/GMK_SS_ARROW_TEX.KYB", gmLoadStoreGimmickFile, 1048),
    file("G_SS/GMK/GMK_SS_ARROW_MAT.KYB", gmLoadStoreGimmickFile, 1049),
    file("G_ZONE2/GMK/GMK_TP_TURN_MDL.KYB", gmLoadStoreGimmickFile, 1067),
    file("G_ZONE2/GMK/GMK_TP_TURN_TEX.KYB", gmLoadStoreGimmickFile, 1068),
    file("G_ZONE2/GMK/GMK_TP_TURN_MAT.KYB", gmLoadStoreGimmickFile, 1069),
    file("G_ZONE2/GMK/GMK_TP_TURN_8_MAT.KYB", gmLoadStoreGimmickFile, 1070),
    file("G_ZONE2/GMK/GMK_TRUMPSTAGE_S_MDL.KYB", gmLoadStoreGimmickFile, 1071),
    file("G_ZONE2/GMK/GMK_TRUMPSTAGE_H_MDL.KYB", gmLoadStoreGimmickFile, 1072),
    file("G_ZONE2/GMK/GMK_TRUMPSTAGE_D_MDL.KYB", gmLoadStoreGimmickFile, 1073),
    file("G_ZONE2/GMK/GMK_TRUMPSTAGE_C_MDL.KYB", gmLoadStoreGimmickFile, 1074),
    file("G_ZONE2/GMK/GMK_TRUMPSTAGE_S5_MDL.KYB", gmLoadStoreGimmickFile, 1075),
    file("G_ZONE2/GMK/GMK_TRUMPSTAGE_H7_MDL.KYB", gmLoadStoreGimmickFile, 1076),
    file("G_ZONE2/GMK/GMK_TRUMPSTAGE_D10_MDL.KYB", gmLoadStoreGimmickFile, 1077),
    file("G_ZONE2/GMK/GMK_TRUMPSTAGE_C9_MDL.KYB", gmLoadStoreGimmickFile, 1078),
    file("G_ZONE2/GMK/GMK_TRUMPSTAGE_TEX.KYB", gmLoadStoreGimmickFile, 1079),
    file("G_ZONE2/GMK/GMK_TRUMPSTAGE_MTN.KYB", gmLoadStoreGimmickFile, 1080),
    file("G_ZONE2/GMK/GMK_TRUMPSTAGE_MAT.KYB", gmLoadStoreGimmickFile, 1081),
    file("G_ZONE2/GMK/GMK_TRUMPROAD_MDL.KYB", gmLoadStoreGimmickFile, 1055),
    file("G_ZONE2/GMK/GMK_TRUMPROAD_TEX.KYB", gmLoadStoreGimmickFile, 1056),
    file("G_ZONE2/GMK/GMK_TRUMPROAD_MTN.KYB", gmLoadStoreGimmickFile, 1057),
};

// Gimmick files of stage 6.
constexpr GM_STAGE_ASSET_REC kGimmick6[] = {
    file("G_ZONE2/GMK/GMK_LAND_2_MDL.KYB", gmLoadStoreGimmickFile, 888),
    file("G_ZONE2/GMK/GMK_LAND_2_TEX.KYB", gmLoadStoreGimmickFile, 889),
    file("G_ZONE2/GMK/GMK_LAND_2_MTN.KYB", gmLoadStoreGimmickFile, 890),
    file("G_ZONE2/GMK/GMK_LAND_2_MAT.KYB", gmLoadStoreGimmickFile, 891),
    file("G_ZONE2/GMK/GMK_BUMPER_MDL.KYB", gmLoadStoreGimmickFile, 934),
    file("G_ZONE2/GMK/GMK_BUMPER_TEX.KYB", gmLoadStoreGimmickFile, 935),
    file("G_ZONE2/GMK/GMK_BUMPER_MTN.KYB", gmLoadStoreGimmickFile, 936),
    file("G_ZONE2/GMK/GMK_BUMPER_MAT.KYB", gmLoadStoreGimmickFile, 937),
    file("G_ZONE2/GMK/GMK_BOBBIN_MDL.KYB", gmLoadStoreGimmickFile, 945),
    file("G_ZONE2/GMK/GMK_BOBBIN_TEX.KYB", gmLoadStoreGimmickFile, 946),
    file("G_ZONE2/GMK/GMK_BOBBIN_MTN.KYB", gmLoadStoreGimmickFile, 947),
    file("G_ZONE2/GMK/GMK_BOBBIN_MAT.KYB", gmLoadStoreGimmickFile, 948),
    file("G_ZONE2/GMK/GMK_FLIPPER_MDL.KYB", gmLoadStoreGimmickFile, 949),
    file("G_ZONE2/GMK/GMK_FLIPPER_TEX.KYB", gmLoadStoreGimmickFile, 950),
    file("G_ZONE2/GMK/GMK_FLIPPER_MAT.KYB", gmLoadStoreGimmickFile, 951),
    file("G_ZONE2/GMK/GMK_STOPPER_MDL.KYB", gmLoadStoreGimmickFile, 929),
    file("G_ZONE2/GMK/GMK_STOPPER_TEX.KYB", gmLoadStoreGimmickFile, 930),
    file("G_ZONE2/GMK/GMK_STOPPER_MAT.KYB", gmLoadStoreGimmickFile, 931),
    file("G_ZONE2/GMK/GMK_CANNON_MDL.KYB", gmLoadStoreGimmickFile, 940),
    file("G_ZONE2/GMK/GMK_CANNON_TEX.KYB", gmLoadStoreGimmickFile, 941),
    file("G_ZONE2/GMK/GMK_SLOT_MDL.KYB", gmLoadStoreGimmickFile, 955),
    file("G_ZONE2/GMK/GMK_SLOT_TEX.KYB", gmLoadStoreGimmickFile, 956),
    file("G_ZONE2/GMK/GMK_SLOT_MAT.KYB", gmLoadStoreGimmickFile, 957),
    file("G_ZONE2/GMK/GMK_SP_CTPLT_MDL.KYB", gmLoadStoreGimmickFile, 964),
    file("G_ZONE2/GMK/GMK_SP_CTPLT_TEX.KYB", gmLoadStoreGimmickFile, 965),
    file("G_ZONE2/GMK/GMK_SP_CTPLT_MTN.KYB", gmLoadStoreGimmickFile, 966),
    file("G_ZONE2/GMK/GMK_SP_CTPLT_MAT.KYB", gmLoadStoreGimmickFile, 967),
    file("G_ZONE2/GMK/GMK_B_OBJ_2_MDL.KYB", gmLoadStoreGimmickFile, 884),
    file("G_ZONE2/GMK/GMK_B_OBJ_2_TEX.KYB", gmLoadStoreGimmickFile, 885),
    file("G_ZONE2/GMK/GMK_B_WALL2_MDL.KYB", gmLoadStoreGimmickFile, 882),
    file("G_ZONE2/GMK/GMK_B_WALL2_TEX.KYB", gmLoadStoreGimmickFile, 883),
    file("G_SS/GMK/GMK_SS_ARROW_MDL.KYB", gmLoadStoreGimmickFile, 1047),
    file("G_SS/GMK/GMK_SS_ARROW_TEX.KYB", gmLoadStoreGimmickFile, 1048),
    file("G_SS/GMK/GMK_SS_ARROW_MAT.KYB", gmLoadStoreGimmickFile, 1049),
};

// Gimmick files of stage 7.
constexpr GM_STAGE_ASSET_REC kGimmick7[] = {
    file("G_ZONE2/GMK/GMK_LAND_2_MDL.KYB", gmLoadStoreGimmickFile, 888),
    file("G_ZONE2/GMK/GMK_LAND_2_TEX.KYB", gmLoadStoreGimmickFile, 889),
    file("G_ZONE2/GMK/GMK_LAND_2_MTN.KYB", gmLoadStoreGimmickFile, 890),
    file("G_ZONE2/GMK/GMK_LAND_2_MAT.KYB", gmLoadStoreGimmickFile, 891),
    file("G_ZONE2/GMK/GMK_BUMPER_MDL.KYB", gmLoadStoreGimmickFile, 934),
    file("G_ZONE2/GMK/GMK_BUMPER_TEX.KYB", gmLoadStoreGimmickFile, 935),
    file("G_ZONE2/GMK/GMK_BUMPER_MTN.KYB", gmLoadStoreGimmickFile, 936),
    file("G_ZONE2/GMK/GMK_BUMPER_MAT.KYB", gmLoadStoreGimmickFile, 937),
    file("G_ZONE2/GMK/GMK_BOBBIN_MDL.KYB", gmLoadStoreGimmickFile, 945),
    file("G_ZONE2/GMK/GMK_BOBBIN_TEX.KYB", gmLoadStoreGimmickFile, 946),
    file("G_ZONE2/GMK/GMK_BOBBIN_MTN.KYB", gmLoadStoreGimmickFile, 947),
    file("G_ZONE2/GMK/GMK_BOBBIN_MAT.KYB", gmLoadStoreGimmickFile, 948),
    file("G_ZONE2/GMK/GMK_FLIPPER_MDL.KYB", gmLoadStoreGimmickFile, 949),
    file("G_ZONE2/GMK/GMK_FLIPPER_TEX.KYB", gmLoadStoreGimmickFile, 950),
    file("G_ZONE2/GMK/GMK_FLIPPER_MAT.KYB", gmLoadStoreGimmickFile, 951),
    file("G_ZONE2/GMK/GMK_SHUTTER_MDL.KYB", gmLoadStoreGimmickFile, 1013),
    file("G_ZONE2/GMK/GMK_SHUTTER_TEX.KYB", gmLoadStoreGimmickFile, 1014),
    file("G_COM/GMK/GMK_CAPSULE_MDL.KYB", gmLoadStoreGimmickFile, 942),
    file("G_COM/GMK/GMK_CAPSULE_TEX.KYB", gmLoadStoreGimmickFile, 943),
    file("G_COM/GMK/GMK_CAPSULE_MTN.KYB", gmLoadStoreGimmickFile, 944),
};

// Gimmick files of stage 8.
constexpr GM_STAGE_ASSET_REC kGimmick8[] = {
    file("G_ZONE3/GMK/GMK_LAND_3_MDL.KYB", gmLoadStoreGimmickFile, 892),
    file("G_ZONE3/GMK/GMK_LAND_3_TEX.KYB", gmLoadStoreGimmickFile, 893),
    file("G_ZONE3/GMK/GMK_LAND_3_MAT.KYB", gmLoadStoreGimmickFile, 894),
    file("G_ZONE3/GMK/GMK_ROCK_MDL.KYB", gmLoadStoreGimmickFile, 900),
    file("G_ZONE3/GMK/GMK_ROCK_TEX.KYB", gmLoadStoreGimmickFile, 901),
    file("G_ZONE3/GMK/GMK_ROCK_MTN.KYB", gmLoadStoreGimmickFile, 902),
    file("G_ZONE3/GMK/GMK_WATER_SLIDER_MDL.KYB", gmLoadStoreGimmickFile, 915),
    file("G_ZONE3/GMK/GMK_WATER_SLIDER_TEX.KYB", gmLoadStoreGimmickFile, 916),
    file("G_ZONE3/GMK/GMK_WATER_SLIDER_MTN.KYB", gmLoadStoreGimmickFile, 917),
    file("G_ZONE3/GMK/GMK_WATER_SLIDER_MAT.KYB", gmLoadStoreGimmickFile, 918),
    file("G_ZONE3/GMK/GMK_SPEAR_MDL.KYB", gmLoadStoreGimmickFile, 938),
    file("G_ZONE3/GMK/GMK_SPEAR_TEX.KYB", gmLoadStoreGimmickFile, 939),
    file("G_ZONE3/GMK/GMK_PRESSWALL_MDL.KYB", gmLoadStoreGimmickFile, 973),
    file("G_ZONE3/GMK/GMK_PRESSWALL_TEX.KYB", gmLoadStoreGimmickFile, 974),
    file("G_ZONE3/GMK/GMK_B_OBJ_3_MDL.KYB", gmLoadStoreGimmickFile, 884),
    file("G_ZONE3/GMK/GMK_B_OBJ_3_TEX.KYB", gmLoadStoreGimmickFile, 885),
    file("G_ZONE3/GMK/GMK_B_WALL3_MDL.KYB", gmLoadStoreGimmickFile, 882),
    file("G_ZONE3/GMK/GMK_B_WALL3_TEX.KYB", gmLoadStoreGimmickFile, 883),
    file("G_ZONE3/GMK/GMK_SWITCH3_MDL.KYB", gmLoadStoreGimmickFile, 1007),
    file("G_ZONE3/GMK/GMK_SWITCH3_TEX.KYB", gmLoadStoreGimmickFile, 1008),
    file("G_ZONE3/GMK/GMK_SWITCH3_MAT.KYB", gmLoadStoreGimmickFile, 1009),
    file("G_ZONE3/GMK/GMK_SW_WALL3_MDL.KYB", gmLoadStoreGimmickFile, 1010),
    file("G_ZONE3/GMK/GMK_SW_WALL3_TEX.KYB", gmLoadStoreGimmickFile, 1011),
    file("G_ZONE3/GMK/GMK_SW_WALL3_MAT.KYB", gmLoadStoreGimmickFile, 1012),
};

// Gimmick files of stage 9.
constexpr GM_STAGE_ASSET_REC kGimmick9[] = {
    file("G_ZONE3/GMK/GMK_LAND_3_MDL.KYB", gmLoadStoreGimmickFile, 892),
    file("G_ZONE3/GMK/GMK_LAND_3_TEX.KYB", gmLoadStoreGimmickFile, 893),
    file("G_ZONE3/GMK/GMK_LAND_3_MAT.KYB", gmLoadStoreGimmickFile, 894),
    file("G_ZONE3/GMK/GMK_SPEAR_MDL.KYB", gmLoadStoreGimmickFile, 938),
    file("G_ZONE3/GMK/GMK_SPEAR_TEX.KYB", gmLoadStoreGimmickFile, 939),
    file("G_ZONE3/GMK/GMK_PRESSWALL_MDL.KYB", gmLoadStoreGimmickFile, 973),
    file("G_ZONE3/GMK/GMK_PRESSWALL_TEX.KYB", gmLoadStoreGimmickFile, 974),
    file("G_ZONE3/GMK/GMK_B_OBJ_3_MDL.KYB", gmLoadStoreGimmickFile, 884),
    file("G_ZONE3/GMK/GMK_B_OBJ_3_TEX.KYB", gmLoadStoreGimmickFile, 885),
    file("G_ZONE3/GMK/GMK_B_WALL3_MDL.KYB", gmLoadStoreGimmickFile, 882),
    file("G_ZONE3/GMK/GMK_B_WALL3_TEX.KYB", gmLoadStoreGimmickFile, 883),
    file("G_ZONE3/GMK/GMK_TRUCK_MDL.KYB", gmLoadStoreGimmickFile, 1004),
    file("G_ZONE3/GMK/GMK_TRUCK_TEX.KYB", gmLoadStoreGimmickFile, 1005),
    file("G_ZONE3/GMK/GMK_TRUCK_MTN.KYB", gmLoadStoreGimmickFile, 1006),
    file("G_ZONE3/GMK/GMK_DSIGN_MDL.KYB", gmLoadStoreGimmickFile, 1027),
    file("G_ZONE3/GMK/GMK_DSIGN_TEX.KYB", gmLoadStoreGimmickFile, 1028),
    file("G_ZONE3/GMK/GMK_SWITCH3_MDL.KYB", gmLoadStoreGimmickFile, 1007),
    file("G_ZONE3/GMK/GMK_SWITCH3_TEX.KYB", gmLoadStoreGimmickFile, 1008),
    file("G_ZONE3/GMK/GMK_SWITCH3_MAT.KYB", gmLoadStoreGimmickFile, 1009),
    file("G_ZONE3/GMK/GMK_SW_WALL3_MDL.KYB", gmLoadStoreGimmickFile, 1010),
    file("G_ZONE3/GMK/GMK_SW_WALL3_TEX.KYB", gmLoadStoreGimmickFile, 1011),
    file("G_ZONE3/GMK/GMK_SW_WALL3_MAT.KYB", gmLoadStoreGimmickFile, 1012),
    file("G_ZONE3/GMK/GMK_TORCH_MDL.KYB", gmLoadStoreGimmickFile, 1058),
    file("G_ZONE3/GMK/GMK_TORCH_TEX.KYB", gmLoadStoreGimmickFile, 1059),
    file("G_ZONE3/GMK/GMK_CANDLE_MDL.KYB", gmLoadStoreGimmickFile, 1060),
    file("G_ZONE3/GMK/GMK_CANDLE_TEX.KYB", gmLoadStoreGimmickFile, 1061),
    file("G_ZONE3/GMK/GMK_RAILEND_MDL.KYB", gmLoadStoreGimmickFile, 1065),
    file("G_ZONE3/GMK/GMK_RAILEND_TEX.KYB", gmLoadStoreGimmickFile, 1066),
    file("G_ZONE3/GMK/GMK_DYNAMITE_MDL.KYB", gmLoadStoreGimmickFile, 1062),
    file("G_ZONE3/GMK/GMK_DYNAMITE_TEX.KYB", gmLoadStoreGimmickFile, 1063),
    file("G_ZONE3/GMK/GMK_DYNAMITE_MAT.KYB", gmLoadStoreGimmickFile, 1064),
};

// Gimmick files of stage 10.
constexpr GM_STAGE_ASSET_REC kGimmick10[] = {
    file("G_ZONE3/GMK/GMK_LAND_3_MDL.KYB", gmLoadStoreGimmickFile, 892),
    file("G_ZONE3/GMK/GMK_LAND_3_TEX.KYB", gmLoadStoreGimmickFile, 893),
    file("G_ZONE3/GMK/GMK_LAND_3_MAT.KYB", gmLoadStoreGimmickFile, 894),
    file("G_ZONE3/GMK/GMK_ROCK_MDL.KYB", gmLoadStoreGimmickFile, 900),
    file("G_ZONE3/GMK/GMK_ROCK_TEX.KYB", gmLoadStoreGimmickFile, 901),
    file("G_ZONE3/GMK/GMK_ROCK_MTN.KYB", gmLoadStoreGimmickFile, 902),
    file("G_ZONE3/GMK/GMK_WATER_SLIDER_MDL.KYB", gmLoadStoreGimmickFile, 915),
    file("G_ZONE3/GMK/GMK_WATER_SLIDER_TEX.KYB", gmLoadStoreGimmickFile, 916),
    file("G_ZONE3/GMK/GMK_WATER_SLIDER_MTN.KYB", gmLoadStoreGimmickFile, 917),
    file("G_ZONE3/GMK/GMK_WATER_SLIDER_MAT.KYB", gmLoadStoreGimmickFile, 918),
    file("G_ZONE3/GMK/GMK_SPEAR_MDL.KYB", gmLoadStoreGimmickFile, 938),
    file("G_ZONE3/GMK/GMK_SPEAR_TEX.KYB", gmLoadStoreGimmickFile, 939),
    file("G_ZONE3/GMK/GMK_PRESSWALL_MDL.KYB", gmLoadStoreGimmickFile, 973),
    file("G_ZONE3/GMK/GMK_PRESSWALL_TEX.KYB", gmLoadStoreGimmickFile, 974),
    file("G_ZONE3/GMK/GMK_B_OBJ_3_MDL.KYB", gmLoadStoreGimmickFile, 884),
    file("G_ZONE3/GMK/GMK_B_OBJ_3_TEX.KYB", gmLoadStoreGimmickFile, 885),
    file("G_ZONE3/GMK/GMK_B_WALL3_MDL.KYB", gmLoadStoreGimmickFile, 882),
    file("G_ZONE3/GMK/GMK_B_WALL3_TEX.KYB", gmLoadStoreGimmickFile, 883),
    file("G_ZONE3/GMK/GMK_D_TANK_MDL.KYB", gmLoadStoreGimmickFile, 999),
    file("G_ZONE3/GMK/GMK_D_TANK_TEX.KYB", gmLoadStoreGimmickFile, 1000),
    file("G_ZONE3/GMK/GMK_D_TANK_MAT.KYB", gmLoadStoreGimmickFile, 1001),
    file("G_ZONE3/GMK/GMK_SWITCH3_MDL.KYB", gmLoadStoreGimmickFile, 1007),
    file("G_ZONE3/GMK/GMK_SWITCH3_TEX.KYB", gmLoadStoreGimmickFile, 1008),
    file("G_ZONE3/GMK/GMK_SWITCH3_MAT.KYB", gmLoadStoreGimmickFile, 1009),
    file("G_ZONE3/GMK/GMK_SW_WALL3_MDL.KYB", gmLoadStoreGimmickFile, 1010),
    file("G_ZONE3/GMK/GMK_SW_WALL3_TEX.KYB", gmLoadStoreGimmickFile, 1011),
    file("G_ZONE3/GMK/GMK_SW_WALL3_MAT.KYB", gmLoadStoreGimmickFile, 1012),
};

// Gimmick files of stage 11.
constexpr GM_STAGE_ASSET_REC kGimmick11[] = {
    file("G_ZONE3/GMK/GMK_LAND_3_MDL.KYB", gmLoadStoreGimmickFile, 892),
    file("G_ZONE3/GMK/GMK_LAND_3_TEX.KYB", gmLoadStoreGimmickFile, 893),
    file("G_ZONE3/GMK/GMK_LAND_3_MAT.KYB", gmLoadStoreGimmickFile, 894),
    file("G_ZONE3/GMK/GMK_SPEAR_MDL.KYB", gmLoadStoreGimmickFile, 938),
    file("G_ZONE3/GMK/GMK_SPEAR_TEX.KYB", gmLoadStoreGimmickFile, 939),
    file("G_ZONE3/GMK/GMK_B3_PILLAR_MDL.KYB", gmLoadStoreGimmickFile, 1016),
    file("G_ZONE3/GMK/GMK_B3_PILLAR_TEX.KYB", gmLoadStoreGimmickFile, 1017),
    file("G_ZONE3/GMK/GMK_SW_WALL3_MDL.KYB", gmLoadStoreGimmickFile, 1019),
    file("G_ZONE3/GMK/GMK_SW_WALL3_TEX.KYB", gmLoadStoreGimmickFile, 1020),
    file("G_ZONE3/GMK/GMK_SW_WALL3_MAT.KYB", gmLoadStoreGimmickFile, 1021),
    file("G_COM/GMK/GMK_CAPSULE_MDL.KYB", gmLoadStoreGimmickFile, 942),
    file("G_COM/GMK/GMK_CAPSULE_TEX.KYB", gmLoadStoreGimmickFile, 943),
    file("G_COM/GMK/GMK_CAPSULE_MTN.KYB", gmLoadStoreGimmickFile, 944),
};

// Gimmick files of stages 12, 13.
constexpr GM_STAGE_ASSET_REC kGimmick12[] = {
    file("G_ZONE4/GMK/GMK_LAND_4_MDL.KYB", gmLoadStoreGimmickFile, 895),
    file("G_ZONE4/GMK/GMK_LAND_4_TEX.KYB", gmLoadStoreGimmickFile, 896),
    file("G_ZONE4/GMK/GMK_PISTON_MDL.KYB", gmLoadStoreGimmickFile, 925),
    file("G_ZONE4/GMK/GMK_PISTON_TEX.KYB", gmLoadStoreGimmickFile, 926),
    file("G_ZONE4/GMK/GMK_BELT_CONV_MDL.KYB", gmLoadStoreGimmickFile, 927),
    file("G_ZONE4/GMK/GMK_BELT_CONV_TEX.KYB", gmLoadStoreGimmickFile, 928),
    file("G_ZONE4/GMK/GMK_UP_BMPR_MDL.KYB", gmLoadStoreGimmickFile, 932),
    file("G_ZONE4/GMK/GMK_UP_BMPR_TEX.KYB", gmLoadStoreGimmickFile, 933),
    file("G_ZONE4/GMK/GMK_SEESAW_MDL.KYB", gmLoadStoreGimmickFile, 958),
    file("G_ZONE4/GMK/GMK_SEESAW_TEX.KYB", gmLoadStoreGimmickFile, 959),
    file("G_ZONE4/GMK/GMK_STEAMPIPE_MDL.KYB", gmLoadStoreGimmickFile, 997),
    file("G_ZONE4/GMK/GMK_STEAMPIPE_TEX.KYB", gmLoadStoreGimmickFile, 998),
    file("G_ZONE4/GMK/GMK_P_STEAM_MDL.KYB", gmLoadStoreGimmickFile, 1002),
    file("G_ZONE4/GMK/GMK_P_STEAM_TEX.KYB", gmLoadStoreGimmickFile, 1003),
    file("G_ZONE3/GMK/GMK_SPEAR_MDL.KYB", gmLoadStoreGimmickFile, 938),
    file("G_ZONE3/GMK/GMK_SPEAR_TEX.KYB", gmLoadStoreGimmickFile, 939),
    file("G_ZONE4/GMK/GMK_PRESSWALL4_MDL.KYB", gmLoadStoreGimmickFile, 973),
    file("G_ZONE4/GMK/GMK_PRESSWALL4_TEX.KYB", gmLoadStoreGimmickFile, 974),
    file("G_ZONE4/GMK/GMK_PRESSWALL4_MTN.KYB", gmLoadStoreGimmickFile, 975),
    file("G_ZONE4/GMK/GMK_PRESSWALL4_MAT.KYB", gmLoadStoreGimmickFile, 976),
    file("G_ZONE1/GMK/GMK_B_OBJ_1_MDL.KYB", gmLoadStoreGimmickFile, 884),
    file("G_ZONE1/GMK/GMK_B_OBJ_1_TEX.KYB", gmLoadStoreGimmickFile, 885),
    file("G_ZONE4/GMK/GMK_B_WALL4_MDL.KYB", gmLoadStoreGimmickFile, 882),
    file("G_ZONE4/GMK/GMK_B_WALL4_TEX.KYB", gmLoadStoreGimmickFile, 883),
    file("G_ZONE4/GMK/GMK_GEAR.KYB", gmLoadStoreGimmickFile, 968),
    file("G_ZONE4/GMK/GMK_GEAR_MDL.KYB", gmLoadStoreGimmickFile, 969),
    file("G_ZONE4/GMK/GMK_GEAR_TEX.KYB", gmLoadStoreGimmickFile, 970),
    file("G_ZONE4/GMK/GMK_GEAR2_MDL.KYB", gmLoadStoreGimmickFile, 971),
    file("G_ZONE4/GMK/GMK_GEAR2_OPT_MDL.KYB", gmLoadStoreGimmickFile, 972),
    file("G_ZONE4/GMK/GMK_SWITCH4_MDL.KYB", gmLoadStoreGimmickFile, 1007),
    file("G_ZONE4/GMK/GMK_SWITCH4_TEX.KYB", gmLoadStoreGimmickFile, 1008),
    file("G_ZONE4/GMK/GMK_SW_WALL4_MDL.KYB", gmLoadStoreGimmickFile, 1010),
    file("G_ZONE4/GMK/GMK_SW_WALL4_TEX.KYB", gmLoadStoreGimmickFile, 1011),
};

// Gimmick files of stage 14.
constexpr GM_STAGE_ASSET_REC kGimmick14[] = {
    file("G_ZONE4/GMK/GMK_LAND_4_MDL.KYB", gmLoadStoreGimmickFile, 895),
    file("G_ZONE4/GMK/GMK_LAND_4_TEX.KYB", gmLoadStoreGimmickFile, 896),
    file("G_ZONE4/GMK/GMK_PISTON_MDL.KYB", gmLoadStoreGimmickFile, 925),
    file("G_ZONE4/GMK/GMK_PISTON_TEX.KYB", gmLoadStoreGimmickFile, 926),
    file("G_ZONE4/GMK/GMK_BELT_CONV_MDL.KYB", gmLoadStoreGimmickFile, 927),
    file("G_ZONE4/GMK/GMK_BELT_CONV_TEX.KYB", gmLoadStoreGimmickFile, 928),
    file("G_ZONE4/GMK/GMK_UP_BMPR_MDL.KYB", gmLoadStoreGimmickFile, 932),
    file("G_ZONE4/GMK/GMK_UP_BMPR_TEX.KYB", gmLoadStoreGimmickFile, 933),
    file("G_ZONE4/GMK/GMK_SEESAW_MDL.KYB", gmLoadStoreGimmickFile, 958),
    file("G_ZONE4/GMK/GMK_SEESAW_TEX.KYB", gmLoadStoreGimmickFile, 959),
    file("G_ZONE4/GMK/GMK_STEAMPIPE_MDL.KYB", gmLoadStoreGimmickFile, 997),
    file("G_ZONE4/GMK/GMK_STEAMPIPE_TEX.KYB", gmLoadStoreGimmickFile, 998),
    file("G_ZONE4/GMK/GMK_P_STEAM_MDL.KYB", gmLoadStoreGimmickFile, 1002),
    file("G_ZONE4/GMK/GMK_P_STEAM_TEX.KYB", gmLoadStoreGimmickFile, 1003),
    file("G_ZONE3/GMK/GMK_SPEAR_MDL.KYB", gmLoadStoreGimmickFile, 938),
    file("G_ZONE3/GMK/GMK_SPEAR_TEX.KYB", gmLoadStoreGimmickFile, 939),
    file("G_ZONE4/GMK/GMK_PRESSWALL4_MDL.KYB", gmLoadStoreGimmickFile, 973),
    file("G_ZONE4/GMK/GMK_PRESSWALL4_TEX.KYB", gmLoadStoreGimmickFile, 974),
    file("G_ZONE4/GMK/GMK_PRESSWALL4_MTN.KYB", gmLoadStoreGimmickFile, 975),
    file("G_ZONE4/GMK/GMK_PRESSWALL4_MAT.KYB", gmLoadStoreGimmickFile, 976),
    file("G_ZONE1/GMK/GMK_B_OBJ_1_MDL.KYB", gmLoadStoreGimmickFile, 884),
    file("G_ZONE1/GMK/GMK_B_OBJ_1_TEX.KYB", gmLoadStoreGimmickFile, 885),
    file("G_ZONE4/GMK/GMK_B_WALL4_MDL.KYB", gmLoadStoreGimmickFile, 882),
    file("G_ZONE4/GMK/GMK_B_WALL4_TEX.KYB", gmLoadStoreGimmickFile, 883),
    file("G_ZONE4/GMK/GMK_GEAR.KYB", gmLoadStoreGimmickFile, 968),
    file("G_ZONE4/GMK/GMK_GEAR_MDL.KYB", gmLoadStoreGimmickFile, 969),
    file("G_ZONE4/GMK/GMK_GEAR_TEX.KYB", gmLoadStoreGimmickFile, 970),
    file("G_ZONE4/GMK/GMK_GEAR2_MDL.KYB", gmLoadStoreGimmickFile, 971),
    file("G_ZONE4/GMK/GMK_GEAR2_OPT_MDL.KYB", gmLoadStoreGimmickFile, 972),
    file("G_ZONE4/GMK/GMK_SWITCH4_MDL.KYB", gmLoadStoreGimmickFile, 1007),
    file("G_ZONE4/GMK/GMK_SWITCH4_TEX.KYB", gmLoadStoreGimmickFile, 1008),
    file("G_ZONE4/GMK/GMK_SW_WALL4_MDL.KYB", gmLoadStoreGimmickFile, 1010),
    file("G_ZONE4/GMK/GMK_SW_WALL4_TEX.KYB", gmLoadStoreGimmickFile, 1011),
    file("G_ZONE4/GMK/GMK_P_PILLAR_MDL.KYB", gmLoadStoreGimmickFile, 1024),
    file("G_ZONE4/GMK/GMK_P_PILLAR_TEX.KYB", gmLoadStoreGimmickFile, 1025),
    file("G_ZONE4/GMK/GMK_P_PILLAR_MAT.KYB", gmLoadStoreGimmickFile, 1026),
};

// Gimmick files of stage 15.
constexpr GM_STAGE_ASSET_REC kGimmick15[] = {
    file("G_ZONE4/GMK/GMK_LAND_4_MDL.KYB", gmLoadStoreGimmickFile, 895),
    file("G_ZONE4/GMK/GMK_LAND_4_TEX.KYB", gmLoadStoreGimmickFile, 896),
    file("G_ZONE4/GMK/GMK_PISTON_MDL.KYB", gmLoadStoreGimmickFile, 925),
    file("G_ZONE4/GMK/GMK_PISTON_TEX.KYB", gmLoadStoreGimmickFile, 926),
    file("G_ZONE4/GMK/GMK_BELT_CONV_MDL.KYB", gmLoadStoreGimmickFile, 927),
    file("G_ZONE4/GMK/GMK_BELT_CONV_TEX.KYB", gmLoadStoreGimmickFile, 928),
    file("G_ZONE4/GMK/GMK_UP_BMPR_MDL.KYB", gmLoadStoreGimmickFile, 932),
    file("G_ZONE4/GMK/GMK_UP_BMPR_TEX.KYB", gmLoadStoreGimmickFile, 933),
    file("G_ZONE4/GMK/GMK_SEESAW_MDL.KYB", gmLoadStoreGimmickFile, 958),
    file("G_ZONE4/GMK/GMK_SEESAW_TEX.KYB", gmLoadStoreGimmickFile, 959),
    file("G_ZONE4/GMK/GMK_STEAMPIPE_MDL.KYB", gmLoadStoreGimmickFile, 997),
    file("G_ZONE4/GMK/GMK_STEAMPIPE_TEX.KYB", gmLoadStoreGimmickFile, 998),
    file("G_ZONE4/GMK/GMK_P_STEAM_MDL.KYB", gmLoadStoreGimmickFile, 1002),
    file("G_ZONE4/GMK/GMK_P_STEAM_TEX.KYB", gmLoadStoreGimmickFile, 1003),
    file("G_ZONE3/GMK/GMK_SPEAR_MDL.KYB", gmLoadStoreGimmickFile, 938),
    file("G_ZONE3/GMK/GMK_SPEAR_TEX.KYB", gmLoadStoreGimmickFile, 939),
    file("G_ZONE4/GMK/GMK_PRESSWALL4_MDL.KYB", gmLoadStoreGimmickFile, 973),
    file("G_ZONE4/GMK/GMK_PRESSWALL4_TEX.KYB", gmLoadStoreGimmickFile, 974),
    file("G_ZONE4/GMK/GMK_PRESSWALL4_MTN.KYB", gmLoadStoreGimmickFile, 975),
    file("G_ZONE4/GMK/GMK_PRESSWALL4_MAT.KYB", gmLoadStoreGimmickFile, 976),
    file("G_COM/GMK/GMK_CAPSULE_MDL.KYB", gmLoadStoreGimmickFile, 942),
    file("G_COM/GMK/GMK_CAPSULE_TEX.KYB", gmLoadStoreGimmickFile, 943),
    file("G_COM/GMK/GMK_CAPSULE_MTN.KYB", gmLoadStoreGimmickFile, 944),
    file("G_ZONE4/GMK/GMK_GEAR.KYB", gmLoadStoreGimmickFile, 968),
    file("G_ZONE4/GMK/GMK_GEAR_MDL.KYB", gmLoadStoreGimmickFile, 969),
    file("G_ZONE4/GMK/GMK_GEAR_TEX.KYB", gmLoadStoreGimmickFile, 970),
    file("G_ZONE4/GMK/GMK_GEAR2_MDL.KYB", gmLoadStoreGimmickFile, 971),
    file("G_ZONE4/GMK/GMK_GEAR2_OPT_MDL.KYB", gmLoadStoreGimmickFile, 972),
};

// Gimmick files of stages 16, 17, 18.
constexpr GM_STAGE_ASSET_REC kGimmick16[] = {
    file("G_ZONEF/GMK/GMK_LAND_F_MDL.KYB", gmLoadStoreGimmickFile, 897),
    file("G_ZONEF/GMK/GMK_LAND_F_TEX.KYB", gmLoadStoreGimmickFile, 898),
    file("G_ZONEF/GMK/GMK_LAND_F_MAT.KYB", gmLoadStoreGimmickFile, 899),
    file("G_ZONEF/GMK/GMK_STEAMPIPE_F_MDL.KYB", gmLoadStoreGimmickFile, 997),
    file("G_ZONEF/GMK/GMK_STEAMPIPE_F_TEX.KYB", gmLoadStoreGimmickFile, 998),
    file("G_ZONE2/GMK/GMK_BUMPER_MDL.KYB", gmLoadStoreGimmickFile, 934),
    file("G_ZONE2/GMK/GMK_BUMPER_TEX.KYB", gmLoadStoreGimmickFile, 935),
    file("G_ZONE2/GMK/GMK_BUMPER_MTN.KYB", gmLoadStoreGimmickFile, 936),
    file("G_ZONE2/GMK/GMK_BUMPER_MAT.KYB", gmLoadStoreGimmickFile, 937),
    file("G_ZONE2/GMK/GMK_BOBBIN_MDL.KYB", gmLoadStoreGimmickFile, 945),
    file("G_ZONE2/GMK/GMK_BOBBIN_TEX.KYB", gmLoadStoreGimmickFile, 946),
    file("G_ZONE2/GMK/GMK_BOBBIN_MTN.KYB", gmLoadStoreGimmickFile, 947),
    file("G_ZONE2/GMK/GMK_BOBBIN_MAT.KYB", gmLoadStoreGimmickFile, 948),
    file("G_ZONE2/GMK/GMK_FLIPPER_MDL.KYB", gmLoadStoreGimmickFile, 949),
    file("G_ZONE2/GMK/GMK_FLIPPER_TEX.KYB", gmLoadStoreGimmickFile, 950),
    file("G_ZONE2/GMK/GMK_FLIPPER_MAT.KYB", gmLoadStoreGimmickFile, 951),
    file("G_COM/GMK/GMK_CAPSULE_MDL.KYB", gmLoadStoreGimmickFile, 942),
    file("G_COM/GMK/GMK_CAPSULE_TEX.KYB", gmLoadStoreGimmickFile, 943),
    file("G_COM/GMK/GMK_CAPSULE_MTN.KYB", gmLoadStoreGimmickFile, 944),
    file("G_ZONEF/GMK/GMK_B3_PILLAR_F_MDL.KYB", gmLoadStoreGimmickFile, 1016),
    file("G_ZONEF/GMK/GMK_B3_PILLAR_F_TEX.KYB", gmLoadStoreGimmickFile, 1017),
    file("G_ZONEF/GMK/GMK_B3_PILLAR_F_MAT.KYB", gmLoadStoreGimmickFile, 1018),
    file("G_ZONEF/GMK/GMK_SHUTTER_F_MDL.KYB", gmLoadStoreGimmickFile, 1019),
    file("G_ZONEF/GMK/GMK_SHUTTER_F_TEX.KYB", gmLoadStoreGimmickFile, 1020),
    file("G_ZONEF/GMK/GMK_SHUTTER_F_MAT.KYB", gmLoadStoreGimmickFile, 1021),
    file("G_ZONEF/GMK/GMK_SHUTTER_F_MDL.KYB", gmLoadStoreGimmickFile, 1013),
    file("G_ZONEF/GMK/GMK_SHUTTER_F_TEX.KYB", gmLoadStoreGimmickFile, 1014),
    file("G_ZONEF/GMK/GMK_SHUTTER_F_MAT.KYB", gmLoadStoreGimmickFile, 1015),
};

// Gimmick files of stage 19.
constexpr GM_STAGE_ASSET_REC kGimmick19[] = {
    file("G_ZONEF/GMK/GMK_LAND_F_MDL.KYB", gmLoadStoreGimmickFile, 897),
    file("G_ZONEF/GMK/GMK_LAND_F_TEX.KYB", gmLoadStoreGimmickFile, 898),
    file("G_ZONEF/GMK/GMK_LAND_F_MAT.KYB", gmLoadStoreGimmickFile, 899),
};

// Gimmick files of stage 20.
constexpr GM_STAGE_ASSET_REC kGimmick20[] = {
    file("G_ZONEF/GMK/GMK_LAND_F_MDL.KYB", gmLoadStoreGimmickFile, 897),
    file("G_ZONEF/GMK/GMK_LAND_F_TEX.KYB", gmLoadStoreGimmickFile, 898),
    file("G_ZONEF/GMK/GMK_LAND_F_MAT.KYB", gmLoadStoreGimmickFile, 899),
    file("G_ZONE4/GMK/GMK_STEAMPIPE_MDL.KYB", gmLoadStoreGimmickFile, 997),
    file("G_ZONE4/GMK/GMK_STEAMPIPE_TEX.KYB", gmLoadStoreGimmickFile, 998),
    file("G_ZONE2/GMK/GMK_BUMPER_MDL.KYB", gmLoadStoreGimmickFile, 934),
    file("G_ZONE2/GMK/GMK_BUMPER_TEX.KYB", gmLoadStoreGimmickFile, 935),
    file("G_ZONE2/GMK/GMK_BUMPER_MTN.KYB", gmLoadStoreGimmickFile, 936),
    file("G_ZONE2/GMK/GMK_BUMPER_MAT.KYB", gmLoadStoreGimmickFile, 937),
    file("G_ZONE2/GMK/GMK_BOBBIN_MDL.KYB", gmLoadStoreGimmickFile, 945),
    file("G_ZONE2/GMK/GMK_BOBBIN_TEX.KYB", gmLoadStoreGimmickFile, 946),
    file("G_ZONE2/GMK/GMK_BOBBIN_MTN.KYB", gmLoadStoreGimmickFile, 947),
    file("G_ZONE2/GMK/GMK_BOBBIN_MAT.KYB", gmLoadStoreGimmickFile, 948),
    file("G_ZONE2/GMK/GMK_FLIPPER_MDL.KYB", gmLoadStoreGimmickFile, 949),
    file("G_ZONE2/GMK/GMK_FLIPPER_TEX.KYB", gmLoadStoreGimmickFile, 950),
    file("G_ZONE2/GMK/GMK_FLIPPER_MAT.KYB", gmLoadStoreGimmickFile, 951),
    file("G_COM/GMK/GMK_CAPSULE_MDL.KYB", gmLoadStoreGimmickFile, 942),
    file("G_COM/GMK/GMK_CAPSULE_TEX.KYB", gmLoadStoreGimmickFile, 943),
    file("G_COM/GMK/GMK_CAPSULE_MTN.KYB", gmLoadStoreGimmickFile, 944),
    file("G_ZONEF/GMK/GMK_B3_PILLAR_F_MDL.KYB", gmLoadStoreGimmickFile, 1016),
    file("G_ZONEF/GMK/GMK_B3_PILLAR_F_TEX.KYB", gmLoadStoreGimmickFile, 1017),
    file("G_ZONEF/GMK/GMK_B3_PILLAR_F_MAT.KYB", gmLoadStoreGimmickFile, 1018),
    file("G_ZONEF/GMK/GMK_SHUTTER_F_MDL.KYB", gmLoadStoreGimmickFile, 1019),
    file("G_ZONEF/GMK/GMK_SHUTTER_F_TEX.KYB", gmLoadStoreGimmickFile, 1020),
    file("G_ZONEF/GMK/GMK_SHUTTER_F_MAT.KYB", gmLoadStoreGimmickFile, 1021),
    file("G_ZONEF/GMK/GMK_SHUTTER_F_MDL.KYB", gmLoadStoreGimmickFile, 1013),
    file("G_ZONEF/GMK/GMK_SHUTTER_F_TEX.KYB", gmLoadStoreGimmickFile, 1014),
};

// Gimmick files of stages 21, 22, 23, 24, 25, 26, 27.
constexpr GM_STAGE_ASSET_REC kGimmick21[] = {
    file("G_SS/GMK/GMK_SS_SQUARE_MDL.KYB", gmLoadStoreGimmickFile, 977),
    file("G_SS/GMK/GMK_SS_SQUARE_TEX.KYB", gmLoadStoreGimmickFile, 978),
    file("G_SS/GMK/GMK_SS_SQUARE_MAT.KYB", gmLoadStoreGimmickFile, 979),
    file("G_SS/GMK/GMK_SS_CIRCLE_MDL.KYB", gmLoadStoreGimmickFile, 980),
    file("G_SS/GMK/GMK_SS_CIRCLE_TEX.KYB", gmLoadStoreGimmickFile, 981),
    file("G_SS/GMK/GMK_SS_ENDURANCE_MDL.KYB", gmLoadStoreGimmickFile, 982),
    file("G_SS/GMK/GMK_SS_ENDURANCE_TEX.KYB", gmLoadStoreGimmickFile, 983),
    file("G_SS/GMK/GMK_SS_ENDURANCE_MAT.KYB", gmLoadStoreGimmickFile, 984),
    file("G_SS/GMK/GMK_SS_GOAL_MDL.KYB", gmLoadStoreGimmickFile, 985),
    file("G_SS/GMK/GMK_SS_GOAL_TEX.KYB", gmLoadStoreGimmickFile, 986),
    file("G_SS/GMK/GMK_SS_EMERALD_MDL.KYB", gmLoadStoreGimmickFile, 987),
    file("G_SS/GMK/GMK_SS_EMERALD_TEX.KYB", gmLoadStoreGimmickFile, 988),
    file("G_SS/GMK/GMK_SS_EMERALD_MTN.KYB", gmLoadStoreGimmickFile, 989),
    file("G_SS/GMK/GMK_SS_1UP_MDL.KYB", gmLoadStoreGimmickFile, 990),
    file("G_SS/GMK/GMK_SS_1UP_TEX.KYB", gmLoadStoreGimmickFile, 991),
    file("G_SS/GMK/GMK_SS_TIME_MDL.KYB", gmLoadStoreGimmickFile, 992),
    file("G_SS/GMK/GMK_SS_TIME_TEX.KYB", gmLoadStoreGimmickFile, 993),
    file("G_SS/GMK/GMK_SS_RINGGATE_MDL.KYB", gmLoadStoreGimmickFile, 994),
    file("G_SS/GMK/GMK_SS_RINGGATE_TEX.KYB", gmLoadStoreGimmickFile, 995),
    file("G_SS/GMK/GMK_SS_RINGGATE_MAT.KYB", gmLoadStoreGimmickFile, 996),
    file("G_SS/GMK/GMK_SS_ARROW_MDL.KYB", gmLoadStoreGimmickFile, 1047),
    file("G_SS/GMK/GMK_SS_ARROW_TEX.KYB", gmLoadStoreGimmickFile, 1048),
    file("G_SS/GMK/GMK_SS_ARROW_MAT.KYB", gmLoadStoreGimmickFile, 1049),
    file("G_SS/GMK/GMK_SS_OBLONG_MDL.KYB", gmLoadStoreGimmickFile, 1050),
    file("G_SS/GMK/GMK_SS_OBLONG_TEX.KYB", gmLoadStoreGimmickFile, 1051),
    file("G_SS/GMK/GMK_SS_OBLONG_MAT.KYB", gmLoadStoreGimmickFile, 1052),
    file("G_ZONE2/GMK/GMK_BOBBIN_MDL.KYB", gmLoadStoreGimmickFile, 945),
    file("G_ZONE2/GMK/GMK_BOBBIN_TEX.KYB", gmLoadStoreGimmickFile, 946),
    file("G_ZONE2/GMK/GMK_BOBBIN_MTN.KYB", gmLoadStoreGimmickFile, 947),
    file("G_ZONE2/GMK/GMK_BOBBIN_MAT.KYB", gmLoadStoreGimmickFile, 948),
    file("G_SS/MSG/G_MSG_SS.KYB", gmLoadStoreGimmickFile, 1053),
    file("DEMO/CMN/D_CMN_WIN.KYB", gmLoadStoreGimmickFile, 1054),
};

// Gimmick files of stage 28.
constexpr GM_STAGE_ASSET_REC kGimmick28[] = {
    file("G_ZONE1/GMK/GMK_LAND_1_MDL.KYB", gmLoadStoreGimmickFile, 886),
    file("G_ZONE1/GMK/GMK_LAND_1_TEX.KYB", gmLoadStoreGimmickFile, 887),
    file("G_COM/RING/RING_MDL.KYB", gmLoadStoreGimmickFile, 1029),
    file("G_COM/RING/RING_TEX.KYB", gmLoadStoreGimmickFile, 1030),
    file("DEMO/STFRL/D_STFRL_FONT.KYB", gmLoadStoreGimmickFile, 1031),
    file("DEMO/CMN/D_CMN_WIN.KYB", gmLoadStoreGimmickFile, 1032),
    file("DEMO/STFRL/D_STFRL_IMG000.KYB", gmLoadStoreGimmickFile, 1033),
    file("DEMO/CMN/D_CMN_MSG_JP.KYB", gmLoadStoreGimmickFile, 1034),
    file("DEMO/CMN/D_CMN_MSG_US.KYB", gmLoadStoreGimmickFile, 1035),
    file("DEMO/CMN/D_CMN_MSG_FR.KYB", gmLoadStoreGimmickFile, 1036),
    file("DEMO/CMN/D_CMN_MSG_IT.KYB", gmLoadStoreGimmickFile, 1037),
    file("DEMO/CMN/D_CMN_MSG_GE.KYB", gmLoadStoreGimmickFile, 1038),
    file("DEMO/CMN/D_CMN_MSG_SP.KYB", gmLoadStoreGimmickFile, 1039),
    file("DEMO/STFRL/D_STFRL_END.KYB", gmLoadStoreGimmickFile, 1040),
    file("DEMO/STFRL/D_STFRL_END_JP.KYB", gmLoadStoreGimmickFile, 1041),
    file("DEMO/STFRL/D_STFRL_END_US.KYB", gmLoadStoreGimmickFile, 1042),
    file("DEMO/STFRL/D_STFRL_END_FR.KYB", gmLoadStoreGimmickFile, 1043),
    file("DEMO/STFRL/D_STFRL_END_IT.KYB", gmLoadStoreGimmickFile, 1044),
    file("DEMO/STFRL/D_STFRL_END_GE.KYB", gmLoadStoreGimmickFile, 1045),
    file("DEMO/STFRL/D_STFRL_END_SP.KYB", gmLoadStoreGimmickFile, 1046),
};

// Gimmick files of stage 29.
constexpr GM_STAGE_ASSET_REC kGimmick29[] = {
    file("G_ZONE1/GMK/GMK_ROCKET_MDL.KYB", gmLoadStoreGimmickFile, 1082),
    file("G_ZONE1/GMK/GMK_ROCKET_TEX.KYB", gmLoadStoreGimmickFile, 1083),
};

// Gimmick files of stages 21-27 with the keyboard: the control hints for keys.
constexpr GM_STAGE_ASSET_REC kGimmickKey21[] = {
    file("G_SS/GMK/GMK_SS_SQUARE_MDL.KYB", gmLoadStoreGimmickFile, 977),
    file("G_SS/GMK/GMK_SS_SQUARE_TEX.KYB", gmLoadStoreGimmickFile, 978),
    file("G_SS/GMK/GMK_SS_SQUARE_MAT.KYB", gmLoadStoreGimmickFile, 979),
    file("G_SS/GMK/GMK_SS_CIRCLE_MDL.KYB", gmLoadStoreGimmickFile, 980),
    file("G_SS/GMK/GMK_SS_CIRCLE_TEX.KYB", gmLoadStoreGimmickFile, 981),
    file("G_SS/GMK/GMK_SS_ENDURANCE_MDL.KYB", gmLoadStoreGimmickFile, 982),
    file("G_SS/GMK/GMK_SS_ENDURANCE_TEX.KYB", gmLoadStoreGimmickFile, 983),
    file("G_SS/GMK/GMK_SS_ENDURANCE_MAT.KYB", gmLoadStoreGimmickFile, 984),
    file("G_SS/GMK/GMK_SS_GOAL_MDL.KYB", gmLoadStoreGimmickFile, 985),
    file("G_SS/GMK/GMK_SS_GOAL_TEX.KYB", gmLoadStoreGimmickFile, 986),
    file("G_SS/GMK/GMK_SS_EMERALD_MDL.KYB", gmLoadStoreGimmickFile, 987),
    file("G_SS/GMK/GMK_SS_EMERALD_TEX.KYB", gmLoadStoreGimmickFile, 988),
    file("G_SS/GMK/GMK_SS_EMERALD_MTN.KYB", gmLoadStoreGimmickFile, 989),
    file("G_SS/GMK/GMK_SS_1UP_MDL.KYB", gmLoadStoreGimmickFile, 990),
    file("G_SS/GMK/GMK_SS_1UP_TEX.KYB", gmLoadStoreGimmickFile, 991),
    file("G_SS/GMK/GMK_SS_TIME_MDL.KYB", gmLoadStoreGimmickFile, 992),
    file("G_SS/GMK/GMK_SS_TIME_TEX.KYB", gmLoadStoreGimmickFile, 993),
    file("G_SS/GMK/GMK_SS_RINGGATE_MDL.KYB", gmLoadStoreGimmickFile, 994),
    file("G_SS/GMK/GMK_SS_RINGGATE_TEX.KYB", gmLoadStoreGimmickFile, 995),
    file("G_SS/GMK/GMK_SS_RINGGATE_MAT.KYB", gmLoadStoreGimmickFile, 996),
    file("G_SS/GMK/GMK_SS_ARROW_MDL.KYB", gmLoadStoreGimmickFile, 1047),
    file("G_SS/GMK/GMK_SS_ARROW_TEX.KYB", gmLoadStoreGimmickFile, 1048),
    file("G_SS/GMK/GMK_SS_ARROW_MAT.KYB", gmLoadStoreGimmickFile, 1049),
    file("G_SS/GMK/GMK_SS_OBLONG_MDL.KYB", gmLoadStoreGimmickFile, 1050),
    file("G_SS/GMK/GMK_SS_OBLONG_TEX.KYB", gmLoadStoreGimmickFile, 1051),
    file("G_SS/GMK/GMK_SS_OBLONG_MAT.KYB", gmLoadStoreGimmickFile, 1052),
    file("G_ZONE2/GMK/GMK_BOBBIN_MDL.KYB", gmLoadStoreGimmickFile, 945),
    file("G_ZONE2/GMK/GMK_BOBBIN_TEX.KYB", gmLoadStoreGimmickFile, 946),
    file("G_ZONE2/GMK/GMK_BOBBIN_MTN.KYB", gmLoadStoreGimmickFile, 947),
    file("G_ZONE2/GMK/GMK_BOBBIN_MAT.KYB", gmLoadStoreGimmickFile, 948),
    file("G_SS/MSG/G_MSG_SS_key.KYB", gmLoadStoreGimmickFile, 1053),
    file("DEMO/CMN/D_CMN_WIN.KYB", gmLoadStoreGimmickFile, 1054),
};

// Pairs a record array with its length. The parameter is a reference to an array, which keeps the
// bound in the type and lets the compiler deduce N; a plain pointer parameter would lose it, and
// passing a pointer here does not compile. Counts therefore follow the arrays by themselves:
// adding a line to kCommon turns its 3 into 4 with no other edit. It cannot describe an empty set,
// since C++ has no arrays of length zero, and kNone fills that gap.
template <int N>
constexpr GM_STAGE_ASSET_LIST list(const GM_STAGE_ASSET_REC (&records)[N]) {
    // The array name decays to a pointer to its first record, so the list borrows the records and
    // copies none of them. That holds up because the arrays are constants at namespace scope and
    // live for the whole run; their addresses are also constant expressions, which is what allows
    // the tables below to be constexpr. Two rows built from the same array share the same storage:
    // list(kEffect0) gives the address of kEffect0 and the count 5 each time it is written.
    return {records, N};
}

// The empty list, used for stages with no enemy files. Its pointer is null, so a reader has to go
// by the count of 0 and must not touch the first record before checking it. A loop that runs from
// 0 up to the count does nothing here and needs no special case.
constexpr GM_STAGE_ASSET_LIST kNone = {nullptr, 0};

}  // namespace

// A single list with no stage index, holding the three kCommon records: two ring files and the
// cockpit. This and the tables after it stand outside the unnamed namespace, but that alone does
// not make them visible elsewhere: a constexpr variable at namespace scope has internal linkage
// unless an earlier declaration makes it extern. Other source files can link to these names only
// while such a declaration is in effect here, and its type and array bound must agree with the
// definition.
constexpr GM_STAGE_ASSET_LIST gmStageAssetCommon = list(kCommon);

// Seven rows that all point at the one kPlayer array, so an edit to kPlayer changes the five files
// of all seven rows at once. To give one row different files, add a new array and put it in that
// row's place. GM_PLAYER_ROW_COUNT has to stay in step with the initialisers: a value below 7
// fails to compile, while a larger one compiles and leaves the extra rows initialised from empty
// braces, without any files listed for them.
constexpr GM_STAGE_ASSET_LIST gmStageAssetPlayer[GM_PLAYER_ROW_COUNT] = {
    list(kPlayer), list(kPlayer), list(kPlayer), list(kPlayer),
    list(kPlayer), list(kPlayer), list(kPlayer),
};

// Indexed by stage number. The numbers in the row comments are labels that the compiler does not
// check, so a row inserted or dropped in the middle shifts the stages after it.
// gmStageAssetMap[20], for instance, gives the 8 records of kMap16, shared with stages 16 to 18.
// The lengths differ: stages 8 to 11 have a ninth file for the water model, stages 21 to 27 have 5
// and stage 19 has 1, so readers must use the count. Within a row, the gmLoadStoreMapFile records
// share one routine and slot -1; just path and position tell them apart, so keep their order.
constexpr GM_STAGE_ASSET_LIST gmStageAssetMap[GM_STAGE_COUNT] = {
    /*  0 */ list(kMap0),
    /*  1 */ list(kMap1),
    /*  2 */ list(kMap2),
    /*  3 */ list(kMap3),
    /*  4 */ list(kMap4),
    /*  5 */ list(kMap5),
    /*  6 */ list(kMap6),
    /*  7 */ list(kMap7),
    /*  8 */ list(kMap8),
    /*  9 */ list(kMap9),
    /* 10 */ list(kMap10),
    /* 11 */ list(kMap11),
    /* 12 */ list(kMap12),
    /* 13 */ list(kMap13),
    /* 14 */ list(kMap14),
    /* 15 */ list(kMap15),
    /* 16 */ list(kMap16),
    /* 17 */ list(kMap16),
    /* 18 */ list(kMap16),
    /* 19 */ list(kMap19),
    /* 20 */ list(kMap16),
    /* 21 */ list(kMap21),
    /* 22 */ list(kMap22),
    /* 23 */ list(kMap23),
    /* 24 */ list(kMap24),
    /* 25 */ list(kMap25),
    /* 26 */ list(kMap26),
    /* 27 */ list(kMap27),
    /* 28 */ list(kMap28),
    /* 29 */ list(kMap29),
};

// Each row holds the common archive in slot 4 and one zone archive in slot 5. Slot 5 means
// whatever zone the stage belongs to: stage 0 puts EFF_ZONE1 there and stage 21 puts EFF_ZONESS,
// so code can read the slot without asking which stage is running. Slots 6 to 13 belong to the
// numbered EFF_E archives and slot 14 to EFF_BS_CMN, and a row lists just those its stage uses.
// Load order is not slot order: stage 0 fills 4, 6, 7, 13 and then 5. Readers must expect slots in
// this range that the current stage does not fill.
constexpr GM_STAGE_ASSET_LIST gmStageAssetEffect[GM_STAGE_COUNT] = {
    /*  0 */ list(kEffect0),
    /*  1 */ list(kEffect0),
    /*  2 */ list(kEffect0),
    /*  3 */ list(kEffect3),
    /*  4 */ list(kEffect4),
    /*  5 */ list(kEffect4),
    /*  6 */ list(kEffect4),
    /*  7 */ list(kEffect7),
    /*  8 */ list(kEffect8),
    /*  9 */ list(kEffect8),
    /* 10 */ list(kEffect8),
    /* 11 */ list(kEffect11),
    /* 12 */ list(kEffect12),
    /* 13 */ list(kEffect12),
    /* 14 */ list(kEffect12),
    /* 15 */ list(kEffect15),
    /* 16 */ list(kEffect16),
    /* 17 */ list(kEffect16),
    /* 18 */ list(kEffect16),
    /* 19 */ list(kEffect19),
    /* 20 */ list(kEffect16),
    /* 21 */ list(kEffect21),
    /* 22 */ list(kEffect21),
    /* 23 */ list(kEffect21),
    /* 24 */ list(kEffect21),
    /* 25 */ list(kEffect21),
    /* 26 */ list(kEffect21),
    /* 27 */ list(kEffect21),
    /* 28 */ list(kEffect28),
    /* 29 */ list(kEffect3),
};

// An enemy keeps its slots in whichever stage it appears: the TOLV files are 734 to 736 in all
// rows that list them, and the TIRN files are 750 to 752 for stages 8 to 11. A new enemy needs
// slots that no other enemy uses. Boss archives carry slot -1 and go through their own store
// routine. Stage 11 mixes both kinds, with BOSS03 between ordinary enemies. Sharing a map does not
// mean sharing enemies: stages 16 to 18 and 20 use kMap16, yet 16 and 20 load BOSS05 while 17 and
// 18 load the TOLV files. Stages 21 to 27 are empty.
constexpr GM_STAGE_ASSET_LIST gmStageAssetEnemy[GM_STAGE_COUNT] = {
    /*  0 */ list(kEnemy0),
    /*  1 */ list(kEnemy0),
    /*  2 */ list(kEnemy0),
    /*  3 */ list(kEnemy3),
    /*  4 */ list(kEnemy4),
    /*  5 */ list(kEnemy4),
    /*  6 */ list(kEnemy4),
    /*  7 */ list(kEnemy7),
    /*  8 */ list(kEnemy8),
    /*  9 */ list(kEnemy8),
    /* 10 */ list(kEnemy8),
    /* 11 */ list(kEnemy11),
    /* 12 */ list(kEnemy12),
    /* 13 */ list(kEnemy12),
    /* 14 */ list(kEnemy12),
    /* 15 */ list(kEnemy15),
    /* 16 */ list(kEnemy16),
    /* 17 */ list(kEnemy17),
    /* 18 */ list(kEnemy17),
    /* 19 */ list(kEnemy17),
    /* 20 */ list(kEnemy16),
    /* 21 */ kNone,
    /* 22 */ kNone,
    /* 23 */ kNone,
    /* 24 */ kNone,
    /* 25 */ kNone,
    /* 26 */ kNone,
    /* 27 */ kNone,
    /* 28 */ list(kEnemy28),
    /* 29 */ list(kEnemy28),
};

// The 22 gimmick records that do not depend on the stage, kept apart so the stage rows below need
// not repeat them. Their slots are 874 to 878, 906 to 911, 919 to 924, 952 to 954, 962 and 963. No
// stage row in this table set uses any of these numbers, and a new stage gimmick must keep clear
// of them too, or two files would claim one slot in the same stage. The order is again not by
// slot: the item files, 874 and 875, come after the marker files, 921 to 924.
constexpr GM_STAGE_ASSET_LIST gmStageAssetGimmickCommon = list(kGimmickCommon);

// Stage rows for play without the keyboard set. Some slots stand for a role that different zones
// fill with different files: 882 and 883 hold B_WALL1 in stage 0, B_WALL2 in stage 6, B_WALL3 in
// stage 8 and B_WALL4 in stage 12. Such files must never meet in one row. The reverse also occurs:
// kGimmick16 lists the three SHUTTER_F files twice, first for slots 1019 to 1021 and then for 1013
// to 1015. Those lines are not duplicates to be merged, because dropping one group would leave its
// slots without a file from that row.
constexpr GM_STAGE_ASSET_LIST gmStageAssetGimmickPad[GM_STAGE_COUNT] = {
    /*  0 */ list(kGimmick0),
    /*  1 */ list(kGimmick0),
    /*  2 */ list(kGimmick2),
    /*  3 */ list(kGimmick3),
    /*  4 */ list(kGimmick4),
    /*  5 */ list(kGimmick5),
    /*  6 */ list(kGimmick6),
    /*  7 */ list(kGimmick7),
    /*  8 */ list(kGimmick8),
    /*  9 */ list(kGimmick9),
    /* 10 */ list(kGimmick10),
    /* 11 */ list(kGimmick11),
    /* 12 */ list(kGimmick12),
    /* 13 */ list(kGimmick12),
    /* 14 */ list(kGimmick14),
    /* 15 */ list(kGimmick15),
    /* 16 */ list(kGimmick16),
    /* 17 */ list(kGimmick16),
    /* 18 */ list(kGimmick16),
    /* 19 */ list(kGimmick19),
    /* 20 */ list(kGimmick20),
    /* 21 */ list(kGimmick21),
    /* 22 */ list(kGimmick21),
    /* 23 */ list(kGimmick21),
    /* 24 */ list(kGimmick21),
    /* 25 */ list(kGimmick21),
    /* 26 */ list(kGimmick21),
    /* 27 */ list(kGimmick21),
    /* 28 */ list(kGimmick28),
    /* 29 */ list(kGimmick29),
};

constexpr GM_STAGE_ASSET_LIST gmStageAssetGimmickKey[GM_STAGE_COUNT] = {
    /*  0 */ list(kGimmick0),
    /*  1 */ list(kGimmick0),
    /*  2 */ list(kGimmick2),
    /*  3 */ list(kGimmick3),
    /*  4 */ list(kGimmick4),
    /*  5 */ list(kGimmick5),
    /*  6 */ list(kGimmick6),
    /*  7 */ list(kGimmick7),
    /*  8 */ list(kGimmick8),
    /*  9 */ list(kGimmick9),
    /* 10 */ list(kGimmick10),
    /* 11 */ list(kGimmick11),
    /* 12 */ list(kGimmick12),
    /* 13 */ list(kGimmick12),
    /* 14 */ list(kGimmick14),
    /* 15 */ list(kGimmick15),
    /* 16 */ list(kGimmick16),
    /* 17 */ list(kGimmick16),
    /* 18 */ list(kGimmick16),
    /* 19 */ list(kGimmick19),
    /* 20 */ list(kGimmick20),
    /* 21 */ list(kGimmickKey21),
    /* 22 */ list(kGimmickKey21),
    /* 23 */ list(kGimmickKey21),
    /* 24 */ list(kGimmickKey21),
    /* 25 */ list(kGimmickKey21),
    /* 26 */ list(kGimmickKey21),
    /* 27 */ list(kGimmickKey21),
    /* 28 */ list(kGimmick28),
    /* 29 */ list(kGimmick29),
};

// Maps a boss row to its stage number. The order matches the archives in the enemy table: row 0 is
// stage 3 with BOSS01, row 2 is stage 11 with BOSS03, and row 4 is stage 16 with BOSS05. It is not
// a list of all stages that load a boss archive: stage 20 also loads BOSS05, and stages 28 and 29
// load BOSS03, so a search for them here finds nothing. Raising GM_BOSS_ROW_COUNT without adding a
// value would still compile and fill the new row with 0, which reads as stage 0.
constexpr uint16_t gmBossStageTable[GM_BOSS_ROW_COUNT] = {3, 7, 11, 15, 16};
