// A stage world for gimmick tests: the stage harness (object system with
// its collision pass, terrain and a flat floor) with the gimmick families'
// model sets filled with ready records, a player object moved by the test,
// a settable game-main frame and play time, and recordings of the cues,
// effects, pad pulses and player reactions the gimmicks ask for.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "game/gimmick/gm_gimmick.h"
#include "game/gimmick/gm_gmk_air_bubble.h"
#include "game/gimmick/gm_gmk_animal.h"
#include "game/gimmick/gm_gmk_b_land.h"
#include "game/gimmick/gm_gmk_b_wall.h"
#include "game/gimmick/gm_gmk_big_rock.h"
#include "game/gimmick/gm_gmk_bobbin.h"
#include "game/gimmick/gm_gmk_bridge.h"
#include "game/gimmick/gm_gmk_bumper.h"
#include "game/gimmick/gm_gmk_bumper_block.h"
#include "game/gimmick/gm_gmk_cannon.h"
#include "game/gimmick/gm_gmk_capsule.h"
#include "game/gimmick/gm_gmk_corkscrew.h"
#include "game/gimmick/gm_gmk_dash_p.h"
#include "game/gimmick/gm_gmk_flipper.h"
#include "game/gimmick/gm_gmk_gear.h"
#include "game/gimmick/gm_gmk_goal_pnl.h"
#include "game/gimmick/gm_gmk_item.h"
#include "game/gimmick/gm_gmk_land.h"
#include "game/gimmick/gm_gmk_p_marker.h"
#include "game/gimmick/gm_gmk_pinball.h"
#include "game/gimmick/gm_gmk_press_wall.h"
#include "game/gimmick/gm_gmk_pulley.h"
#include "game/gimmick/gm_gmk_rock.h"
#include "game/gimmick/gm_gmk_roll_trigger.h"
#include "game/gimmick/gm_gmk_scroll_area.h"
#include "game/gimmick/gm_gmk_seesaw.h"
#include "game/gimmick/gm_gmk_shutter.h"
#include "game/gimmick/gm_gmk_slot.h"
#include "game/gimmick/gm_gmk_sp_ctplt.h"
#include "game/gimmick/gm_gmk_spear.h"
#include "game/gimmick/gm_gmk_spine.h"
#include "game/gimmick/gm_gmk_spring.h"
#include "game/gimmick/gm_gmk_steam_pipe.h"
#include "game/gimmick/gm_gmk_stopper.h"
#include "game/gimmick/gm_gmk_sw_wall.h"
#include "game/gimmick/gm_gmk_switch.h"
#include "game/gimmick/gm_gmk_t_rope.h"
#include "game/gimmick/gm_gmk_torch.h"
#include "game/gimmick/gm_gmk_tp_turn.h"
#include "game/gimmick/gm_gmk_truck.h"
#include "game/gimmick/gm_gmk_trump_road.h"
#include "game/gimmick/gm_gmk_trump_stage.h"
#include "game/gimmick/gm_gmk_up_bmpr.h"
#include "game/gimmick/gm_gmk_water_level.h"
#include "game/gimmick/gm_gmk_water_slider.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_pad_vib.h"
#include "game/stage/gm_water.h"
#include "tests/game/gimmick/player_react_log.h"
#include "tests/game/gimmick/ready_sets.h"
#include "tests/game/stage/stage_harness.h"

// What the doubles saw.
struct GimmickCalls {
    std::vector<std::string> calls;  // "cue Spring", "effect 80", "camera warp x,y", ...
    bool padTask = true;             // the vibration task exists
    GM_PAD_VIB_WORK pad{};
    int motorCalls = 0;
    int32_t specialEntryUsed = -1;  // the stage whose special entry was used
    int32_t stageRecord = -1;       // the stage that holds a record
    int endingClosing = 0;          // the ending control closes
    int32_t timing[2] = {-1, -1};   // the decoration holder's counters 1 and 2
    bool waterTask = false;         // the water surface task exists
    GM_WATER_WORK water{};
    int emitterBusy = 0;           // the ring emitter's answer
    GM_OBJ_VEC quake{};            // the last quake asked for
    int seStatus = 0;              // what every own cue player reports (2 playing)
    uint16_t specialSwitches = 0;  // the special stage's gate switches set
};
extern GimmickCalls gmkCalls;

// What the third zone's doubles saw (zone3_doubles.cpp).
struct GimmickGlow {
    int32_t kind;
    float x, y, z;
    uint32_t layer;
    float scaleX, scaleY, sort;
    uint8_t alpha;
};
struct GimmickQuad {
    float x0, y0, x1, y1;
};
struct GimmickZone3Calls {
    std::vector<GimmickGlow> glows;
    std::vector<GimmickQuad> quads;
    std::vector<float> waterMoves;
};
extern GimmickZone3Calls gmkZone3;

// The player stand-in: a GM_PLY_WORK of class 1 with the body box every
// contact box answers, placed and moved by the test (no terrain of its own).
inline GM_PLY_WORK* makeTestPlayer(int32_t x, int32_t y) {
    auto* p = reinterpret_cast<GM_PLY_WORK*>(objCreate(1, 0x1100, 0, sizeof(GM_PLY_WORK)));
    GM_OBJ_WORK* o = &p->obj;
    o->category = 1;
    o->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    o->moveFlags |= GM_MOVE_NO_TERRAIN;
    o->postProc = objMoveStep;
    o->pos = GM_OBJ_VEC{x * kPixel, y * kPixel, 0};
    o->probeBox[0] = -8;
    o->probeBox[1] = -16;
    o->probeBox[2] = 8;
    o->probeBox[3] = 16;
    objSetHitRectArray(o, p->rects, 1);
    GM_HIT_RECT& body = p->rects[0];
    objHitRectSet2DActive(&body, -8, -16, 8, 16);
    objHitRectSetGroup(&body, 0, 0x2);
    body.owner = o;
    body.atkBits = 0x1;
    body.immuneBits = 0xFFFF;
    body.flags |= GM_RECT_STAYS;
    gmMainWork.player = o;
    return p;
}

class GimmickHarness : public StageHarness {
protected:
    void SetUp() override {
        StageHarness::SetUp();
        gmkCalls = GimmickCalls{};
        gmkZone3 = GimmickZone3Calls{};
        gmPlyReactLog = GM_PLY_REACT_LOG{};
        gmMainWork.checkpointNo = 0;
        gmMainWork.checkpointTime = 0;
        gmMainWork.checkpointX = gmMainWork.checkpointY = 0;
        gmMainWork.playTime = 0;
        gmMainWork.waterLevel = 0xFFFF;
        gsGameStatus.statusFlag |= GS_STATUS_SAVE_IN_USE;
        gmGmkSwitchClearTable();
        gmGmkScrollAreaRegistered = nullptr;
        gmGmkGoalPnlSparkle = nullptr;
        gmMainWork.flags = 0;
        gsGameStatus.playMode = 0;
        gsGameStatus.stageId = 0;
        gsGameStatus.screenW = 1280.0f;
        gsGameStatus.screenH = 720.0f;
        fillFamily(&gmGmkSpringFamily, 3);
        fillFamily(&gmGmkDashPFamily, 1);
        fillFamily(&gmGmkDSignFamily, 1);
        fillFamily(&gmGmkPMarkerFamily, 1);
        fillFamily(&gmGmkItemFamily, 3);
        fillFamily(&gmGmkGoalPnlFamily, 1);
        fillFamily(&gmGmkSsRingFamily, 1);
        fillFamily(&gmGmkFreedAnimalFamily, 5);
        fillFamily(&gmGmkCapsuleFamily, 3);
        fillFamily(&gmGmkSwitchFamily, 2);
        fillFamily(&gmGmkSwWallFamily, 3);
        fillFamily(&gmGmkSpearFamily, 3);
        fillFamily(&gmGmkRockFamily, 2);
        fillFamily(&gmGmkWaterSliderFamily, 10);
        fillFamily(&gmGmkTruckFamily, 2);
        fillFamily(&gmGmkRailEndFamily, 2);
        fillFamily(&gmGmkTorchFamily, 1);
        gmGmkWaterSliderSpray = nullptr;
        gmGmkWaterSliderSe = nullptr;
        fillFamily(&gmGmkTpTurnFamily, 12);
        fillFamily(&gmGmkLandFamily, 4);
        fillFamily(&gmGmkSpineFamily, 3);
        fillFamily(&gmGmkNeedleFamily, 3);
        fillFamily(&gmGmkBWallFamily, 10);
        fillFamily(&gmGmkBObjFamily, 4);
        fillFamily(&gmGmkBLandFamily, 4);
        fillFamily(&gmGmkBigRockFamily, 2);
        fillFamily(&gmGmkShutterFamily, 3);
        fillFamily(&gmGmkUpBmprFamily, 1);
        fillFamily(&gmGmkSteamPipeFamily, 14);
        fillFamily(&gmGmkFlipperFamily, 4);
        fillFamily(&gmGmkBumperFamily, 7);
        fillFamily(&gmGmkBumperBlockFamily, 7);
        fillFamily(&gmGmkCannonFamily, 2);
        fillFamily(&gmGmkBobbinFamily, 1);
        fillFamily(&gmGmkSpCtpltFamily, 1);
        fillFamily(&gmGmkSeesawFamily, 2);
        fillFamily(&gmGmkBridgeFamily, 3);
        fillFamily(&gmGmkTRopeFamily, 3);
        fillFamily(&gmGmkPulleyFamily, 6);
        gmGmkSeesawStage = GM_GMK_SEESAW_STAGE{};
        // A flat floor of 64-pixel tiles with its top at y = 256, 1024 px wide.
        const std::string air = ". . . . . . . . . . . . . . . .\n";
        const std::string floor =
            "full full full full full full full full full full full full full full full full\n";
        loadWorld(air + air + air + air + floor + floor);
    }
    void TearDown() override {
        StageHarness::TearDown();
        objCameraTable = nullptr;
        gmMainWork.mapColl = GM_MAP_COLL_INFO{};
        sets_.clear();
        gmMainWork.player = nullptr;
    }

    // The main camera with its centre at (x, y) pixels, y down; its view is
    // the virtual screen times the scale.
    OBJ_CAMERA_WORK* useCamera(float x, float y, float scale) {
        cameras_.slots[0] = &camera_;
        cameras_.count = 1;
        objCameraTable = &cameras_;
        camera_.pos.x = x;
        camera_.pos.y = -y;
        camera_.orthoScale = scale;
        return &camera_;
    }

    // A set of ready records without device data (nothing is drawn).
    void fillFamily(GM_GMK_FAMILY* family, int count) { sets_.fill(family, count); }

    // A record the test keeps, placed in a block at (x, y) pixels.
    GM_MAP_EVENT_REC* record(uint16_t type, uint16_t flags = 0, uint8_t p0 = 0, uint8_t p1 = 0,
                             uint8_t p2 = 0, uint8_t p3 = 0) {
        recs_.push_back(GM_MAP_EVENT_REC{0x10, 0x20, type, flags, {p0, p1, p2, p3}, 0});
        return &recs_.back();
    }

    // Every live object of a class.
    std::vector<GM_OBJ_WORK*> live(uint16_t category) const {
        std::vector<GM_OBJ_WORK*> out;
        for (GM_OBJ_WORK* o = objFindByCategory(nullptr, category); o != nullptr;
             o = objFindByCategory(o, category))
            if (!(o->objFlags & GM_OBJ_DEAD))
                out.push_back(o);
        return out;
    }

    bool called(const std::string& call) const {
        for (const std::string& c : gmkCalls.calls)
            if (c == call)
                return true;
        return false;
    }
    int reactions(const char* name) const {
        int n = 0;
        for (int i = 0; i < gmPlyReactLog.count && i < GM_PLY_REACT_LOG_MAX; ++i)
            n += std::string(gmPlyReactLog.calls[i].name) == name;
        return n;
    }
    const GM_PLY_REACT_CALL* lastReaction() const {
        const int n =
            gmPlyReactLog.count < GM_PLY_REACT_LOG_MAX ? gmPlyReactLog.count : GM_PLY_REACT_LOG_MAX;
        return n > 0 ? &gmPlyReactLog.calls[n - 1] : nullptr;
    }

    ReadyModelSets sets_;
    OBJ_CAMERA_WORK camera_{};
    OBJ_CAMERA_TABLE cameras_{};
    // Stable addresses: records are kept by pointer.
    std::deque<GM_MAP_EVENT_REC> recs_;
};
