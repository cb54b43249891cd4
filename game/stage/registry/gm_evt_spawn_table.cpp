// The creator tables of the map-object spawner: by event type (0-378) the
// creator of the gimmick family, enemy kind or boss part it makes, and by
// decoration type (0-199) the decoration family's creator. Types without a
// creator make nothing.
// A kind registry: with its two siblings in this folder, the one place where
// the stage world learns the gimmick families, enemy kinds and bosses it makes.
// Other files of the stage world include a gimmick or enemy header only where
// docs/architecture.md lists it.
#include <array>

#include "game/enemy/gm_boss.h"
#include "game/enemy/gm_ene_create.h"
#include "game/enemy/gm_ene_kind_creators.h"
#include "game/gimmick/gm_gmk_capsule.h"
#include "game/gimmick/gm_gmk_create.h"
#include "game/gimmick/gm_gmk_dash_p.h"
#include "game/gimmick/gm_gmk_goal_pnl.h"
#include "game/gimmick/gm_gmk_item.h"
#include "game/gimmick/gm_gmk_p_marker.h"
#include "game/gimmick/gm_gmk_rock.h"
#include "game/gimmick/gm_gmk_roll_trigger.h"
#include "game/gimmick/gm_gmk_scroll_area.h"
#include "game/gimmick/gm_gmk_slot.h"
#include "game/gimmick/gm_gmk_spear.h"
#include "game/gimmick/gm_gmk_spring.h"
#include "game/gimmick/gm_gmk_stopper.h"
#include "game/gimmick/gm_gmk_sw_wall.h"
#include "game/gimmick/gm_gmk_switch.h"
#include "game/gimmick/gm_gmk_tp_turn.h"
#include "game/gimmick/gm_gmk_trump_road.h"
#include "game/gimmick/gm_gmk_trump_stage.h"
#include "game/stage/gm_deco.h"
#include "game/stage/gm_evt.h"

namespace {

// Turns compact rows of inclusive type ranges into flat arrays, so that finding a creator is a
// single index by type number. A row names the first and last type and the creator they share;
// spread copies it into each slot of that range and leaves the other slots null. The event table
// then passes through withKinds, which writes the enemy creators over the result, while the
// decoration table is the spread output as it is. The work happens during compilation, so the
// finished tables are constants with no start-up order to respect.
template <class Creator>
struct Range {
    // Both ends belong to the range, so a single type is written with the same number twice, as in
    // {55, 55, ...}. A row whose first is above its last would fill nothing and raise no error.
    uint16_t first, last;
    // Stored unchanged for each type of the range. Types that need different creators need rows of
    // their own, as 126 and 127 have for the piston's up and down forms.
    Creator creator;
};

// Expands the rows into an array indexed by type. N comes first because it cannot be deduced and
// the caller must give it, while Creator and the row count R follow from the array passed in.
// Taking that array by reference keeps its length, so adding or removing a row needs no count to
// be updated.
template <size_t N, class Creator, size_t R>
constexpr std::array<Creator, N> spread(const Range<Creator> (&ranges)[R]) {
    // The empty braces set each slot to null before the rows are applied. A type that no row
    // covers keeps that null, so code that indexes the table has to test the entry before calling
    // it.
    std::array<Creator, N> out{};
    // Rows are applied in the order written, so if two covered the same type the later one would
    // win without any message; the rows below do not overlap. For example {60, 62,
    // gmGmkTriggerCreate} writes slots 60, 61 and 62, and the next row starts at 63. The int
    // counter can step past any 16-bit last value, where a uint16_t counter would wrap at 65535
    // and never end. A last of N or more indexes outside the array, which constant evaluation
    // rejects, so such a row stops the build.
    for (const Range<Creator>& r : ranges)
        for (int t = r.first; t <= r.last; ++t)
            out[t] = r.creator;
    // Returned by value, which lets the event table hand the result straight to withKinds and the
    // decoration table keep it directly.
    return out;
}

// The enemy kinds' types (0-15, 338-342) come from the kind table.
constexpr std::array<GM_EVT_CREATOR, GM_EVT_TYPE_COUNT> withKinds(
    std::array<GM_EVT_CREATOR, GM_EVT_TYPE_COUNT> out) {
    // The two kind tables run in parallel: creator [k][i] belongs to the type number at types[i]
    // of kind k. Reordering kinds or types in one table alone would still compile but would pair
    // types with the wrong creators. These writes come after the ranges, so a type listed in both
    // places gets the enemy creator, and a type listed under two kinds gets the later kind's. A
    // kind with a typeCount of 0 adds nothing.
    for (int32_t k = 0; k < GM_ENE_KIND_COUNT; ++k)
        for (int32_t i = 0; i < gmEneKindTable[k].typeCount; ++i)
            out[gmEneKindTable[k].types[i]] = gmEneKindCreators[k][i];
    // The parameter is the function's own copy, so the slots no kind names come back just as the
    // ranges left them.
    return out;
}

// Types 16-54, 68, 69, 187, 188 and 321-329 have none.
constexpr Range<GM_EVT_CREATOR> kEvents[] = {
    // clang-format off
    {55, 55, gmBossFinalSpawnerCreate},
    {56, 56, gmBoss4SpawnerCreate},
    {57, 57, gmBoss3SpawnerCreate},
    {58, 58, gmBoss2SpawnerCreate},
    {59, 59, gmBoss1SpawnerCreate},
    {60, 62, gmGmkTriggerCreate},
    {63, 67, gmGmkItemCreate},
    {70, 79, gmGmkSpringCreate},
    {80, 80, gmGmkStartPosCreate},
    {81, 83, gmGmkLandCreate},
    {84, 84, gmGmkBigRockHoleCreate},
    {85, 85, gmGmkBigRockDropperCreate},
    {86, 86, gmGmkPulleyCreate},
    {87, 90, gmGmkPulleyPartCreate},
    {91, 94, gmGmkSpineCreate},
    {95, 95, gmGmkPulleyPartCreate},
    {96, 96, gmGmkRockCreate},
    {97, 98, gmGmkSpineMoveCreate},
    {99, 99, gmGmkTriggerCreate},
    {100, 101, gmGmkSpringCreate},
    {102, 106, gmGmkWaterLevelCreate},
    {107, 110, gmGmkDashPCreate},
    {111, 111, gmGmkAirBubbleCreate},
    {112, 114, gmGmkTRopeCreate},
    {115, 122, gmGmkWaterSliderCreate},
    {123, 123, gmGmkGoalPnlCreate},
    {124, 124, gmGmkBLandCreateReversed},
    {125, 125, gmGmkBLandCreateForward},
    {126, 126, gmGmkPistonCreateUp},
    {127, 127, gmGmkPistonCreateDown},
    {128, 128, gmGmkLandCreate},
    {129, 129, gmGmkPMarkerCreate},
    {130, 130, gmGmkBObjCreate},
    {131, 131, gmGmkTriggerCreate},
    {132, 132, gmGmkScrollAreaCreate},
    {133, 133, gmGmkBeltConvCreate},
    {134, 138, gmGmkBWallCreate},
    {139, 139, gmGmkSpinTriggerCreate},
    {140, 140, gmGmkBWallCreate},
    {141, 142, gmGmkStopperCreate},
    {143, 143, gmGmkBWallCreateBlock},
    {144, 144, gmGmkUpBmprRightCreate},
    {145, 145, gmGmkUpBmprLeftCreate},
    {146, 155, gmGmkBumperBlockCreate},
    {156, 156, gmGmkSpearUpCreate},
    {157, 157, gmGmkSpearDownCreate},
    {158, 158, gmGmkSpearLeftCreate},
    {159, 159, gmGmkSpearRightCreate},
    {160, 160, gmGmkCorkscrewCreate},
    {161, 161, gmGmkCannonCreate},
    {162, 162, gmGmkTriggerCreate},
    {163, 163, gmGmkCapsuleCreate},
    {164, 167, gmGmkBumperCreate},
    {168, 168, gmGmkBobbinCreate},
    {169, 171, gmGmkFlipperCreate},
    {172, 172, gmGmkSlotCreate},
    {173, 175, gmGmkSeesawCreate},
    {176, 176, gmGmkBridgeCreate},
    {177, 177, gmGmkScrollFreeCreate},
    {178, 180, gmGmkSpCtpltCreate},
    {181, 182, gmGmkGearCreate},
    {183, 183, gmGmkGearStopCreate},
    {184, 184, gmGmkGearCreate},
    {185, 185, gmGmkRollTriggerCreateStart},
    {186, 186, gmGmkRollTriggerCreateEnd},
    {189, 189, gmGmkPressWallCreate},
    {190, 190, gmGmkPressWallMarkerCreate},
    {191, 191, gmGmkPressWallTriggerCreate},
    {192, 192, gmGmkSsSquareCreate},
    {193, 194, gmGmkSsCircleCreate},
    {195, 195, gmGmkTriggerCreate},
    {196, 196, gmGmkSsEnduranceCreate},
    {197, 197, gmGmkSsGoalCreate},
    {198, 198, gmGmkSsEmeraldCreate},
    {199, 199, gmGmkSsTimeCreate},
    {200, 200, gmGmkSsRingGateCreate},
    {201, 214, gmGmkSteamPipeCreate},
    {215, 215, gmGmkSteamPipeExitCreate},
    {216, 216, gmGmkDTankGateCreate},
    {217, 217, gmGmkDTankCreate},
    {218, 218, gmGmkPSteamCreateUp},
    {219, 219, gmGmkPSteamCreateRight},
    {220, 220, gmGmkPSteamCreateDown},
    {221, 221, gmGmkPSteamCreateLeft},
    {222, 222, gmGmkTruckCreate},
    {223, 246, gmGmkTruckMarkerCreate},
    {247, 247, gmGmkSwitchCreate},
    {248, 259, gmGmkSwWallCreate},
    {260, 260, gmGmkWarpShiftCreate},
    {261, 262, gmGmkShutterCreate},
    {263, 263, gmGmkNeedleBaseCreate},
    {264, 271, gmGmkTruckMarkerCreate},
    {272, 272, gmGmkBWallCreate},
    {273, 273, gmGmkLandSpinCreate},
    {274, 275, gmGmkLandAnimCreate},
    {276, 277, gmGmkTriggerCreate},
    {278, 278, gmGmkEnemyPushCreate},
    {279, 279, gmGmkPillarFCtrlCreate},
    {280, 280, gmGmkFreedAnimalFromMap},
    {281, 281, gmGmkFinalBossTriggerCreate},
    {282, 282, gmGmkMarkerCreate},
    {283, 283, gmGmkTriggerCreate},
    {284, 285, gmGmkPPillarCreate},
    {286, 286, gmGmkTriggerCreate},
    {287, 290, gmGmkDSignCreate},
    {291, 291, gmGmkSsArrowCreate},
    {292, 292, gmGmkSsOblongCreate},
    {293, 294, gmGmkOnceMarkerCreate},
    {295, 295, gmGmkTrumpRoadBlockCreate},
    {296, 296, gmGmkTorchCreate},
    {297, 297, gmGmkCandleStickCreate},
    {298, 299, gmGmkRailEndCreate},
    {300, 301, gmGmkCandleTriggerCreate},
    {302, 304, gmGmkTpTurnCreate},
    {305, 306, gmGmkDynamiteCreate},
    {307, 307, gmGmkDynamiteWallCreate},
    {308, 311, gmGmkTrumpStageCreate},
    {312, 312, gmGmkCandleGlowAreaCreate},
    {313, 313, gmGmkCandleTriggerCreate},
    {314, 317, gmGmkTrumpStageCreate},
    {318, 319, gmGmkDynamiteCreate},
    {320, 320, gmGmkDynamiteWallCreate},
    {330, 330, gmGmkBigRockFallCreate},
    {331, 331, gmGmkCapsuleBodyCreate},
    {332, 332, gmGmkScrollAreaCreate},
    {333, 333, gmGmkScrollFreeCreate},
    {334, 334, gmGmkSsRingCreate},
    {335, 335, gmGmkDTankBurstCreate},
    {336, 336, gmGmkBigRockHatchCreate},
    {337, 337, gmGmkBigRockBoulderCreate},
    {343, 343, gmBoss1BodyCreate},
    {344, 344, gmBoss1WeaponCreate},
    {345, 345, gmBoss1RiderCreate},
    {346, 346, gmBoss2BodyCreate},
    {347, 347, gmBoss2RiderCreate},
    {348, 348, gmBoss2BombCreate},
    {349, 349, gmBoss3BodyCreate},
    {350, 350, gmBoss3PartCreate},
    {351, 351, gmBoss4BodyCreate},
    {352, 352, gmBoss4PartCreate},
    {353, 353, gmBoss4BallCreate},
    {354, 354, gmBoss4DropCreate},
    {355, 359, gmBoss4BombCreate},
    {360, 360, gmBossFinalBodyCreate},
    {361, 361, gmBossFinalMarkerCreate},
    {362, 362, gmBossFinalHandCreate},
    {363, 363, gmBossFinalTurretCreate},
    {364, 364, gmBossFinalPilotCreate},
    {365, 365, gmGmkSpinePartACreate},
    {366, 366, gmGmkSpinePartBCreate},
    {367, 367, gmGmkNeedleCreate},
    {368, 368, gmGmkNeedleCreateNone},
    {369, 372, gmGmkPillarFCreate},
    {373, 373, gmGmkShutterFCreate},
    {374, 374, gmBossFinalFloorCreate},
    {375, 375, gmBossFinalCoverCreate},
    {376, 376, gmGmkWarningCreate},
    {377, 377, gmGmkTpTurnCardCreate},
    {378, 378, gmGmkTrumpRoadCreate},
    // clang-format on
};

// Types 100 and 142 have none.
constexpr Range<GM_DECO_CREATOR> kDecos[] = {
    // clang-format off
    {0, 5, gmDecoCreateModel},
    {6, 6, gmDecoCreateModelMat},
    {7, 9, gmDecoCreateModelMotionMat},
    {10, 10, gmDecoCreateModelMat},
    {11, 13, gmDecoCreateModelMotionMat},
    {14, 16, gmDecoCreateGlow},
    {17, 17, gmDecoCreateModelMotionTouch},
    {18, 19, gmDecoCreateModel},
    {20, 20, gmDecoCreateModelMat},
    {21, 25, gmDecoCreateModel},
    {26, 26, gmDecoCreateModelMotionTouch},
    {27, 27, gmDecoCreateModelMat},
    {28, 39, gmDecoCreateModel},
    {40, 53, gmDecoCreateModelMat},
    {54, 54, gmDecoCreateGlow},
    {55, 65, gmDecoCreateModel},
    {66, 67, gmDecoCreateZoneEffect},
    {68, 68, gmDecoCreateTwoZoneEffects},
    {69, 69, gmDecoCreateZoneEffect},
    {70, 73, gmDecoCreateModelMat},
    {74, 98, gmDecoCreateModel},
    {99, 99, gmDecoCreateZoneEffect},
    {101, 108, gmDecoCreateModel},
    {109, 110, gmDecoCreateGlow},
    {111, 111, gmDecoCreateModelMotionTouch},
    {112, 113, gmDecoCreateModel},
    {114, 114, gmDecoCreateModelMotionTouch},
    {115, 140, gmDecoCreateModel},
    {141, 141, gmDecoCreateOffsetEffect},
    {143, 169, gmDecoCreateModel},
    {170, 171, gmDecoCreateModelCentredBox},
    {172, 172, gmDecoCreateModelMotionMat},
    {173, 173, gmDecoCreateModel},
    {174, 174, gmDecoCreateModelMotionMat},
    {175, 175, gmDecoCreateModelMat},
    {176, 176, gmDecoCreateModelMotionMat},
    {177, 177, gmDecoCreateModel},
    {178, 178, gmDecoCreateModelMotionMat},
    {179, 179, gmDecoCreateModelMat},
    {180, 181, gmDecoCreateModel},
    {182, 182, gmDecoCreateZoneEffect},
    {183, 183, gmDecoCreateShutter},
    {184, 185, gmDecoCreateModel},
    {186, 188, gmDecoCreateModelMotionTouch},
    {189, 192, gmDecoCreateModelTouch},
    {193, 195, gmDecoCreateModelMotionTouch},
    {196, 199, gmDecoCreateModelTouch},
    // clang-format on
};

}  // namespace

// The order of the two calls matters: spread builds a whole new array, so the kinds can only be
// added to its result. Being constexpr, this also needs the kind tables to be readable at compile
// time. A constexpr variable at namespace scope is private to its source file unless an earlier
// declaration makes it extern, so use from other files depends on such a declaration being
// included above.
constexpr std::array<GM_EVT_CREATOR, GM_EVT_TYPE_COUNT> gmEvtSpawnTable =
    withKinds(spread<GM_EVT_TYPE_COUNT>(kEvents));
// Only the ranges fill this table. Types 100 and 142 fall between rows, after {99, 99} and {141,
// 141}, and so stay null. Raising GM_DECO_TYPE_COUNT without adding rows would compile and give
// the new types null entries, while lowering it below a row's last type would not compile.
constexpr std::array<GM_DECO_CREATOR, GM_DECO_TYPE_COUNT> gmDecoCreatorTable =
    spread<GM_DECO_TYPE_COUNT>(kDecos);
