// The map-object spawner's world for tests: the object system running whole
// frames with range checks, one camera, grids written by datakit handed to
// the spawner as the map archive's members, creators that make plain enemy
// common objects, and a record of every call the doubles receive.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gs_game_status.h"
#include "game/online/gs_achieve.h"
#include "game/stage/gm_evt.h"
#include "game/stage/gm_play_hooks.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_task.h"
#include "tests/morwell/exact_block.h"
#include "tools/datakit/dk_objgrid.h"

// What the doubles saw, and how the test creators behave.
struct MapObjectsCalls {
    std::vector<std::string> calls;
    bool creatorsDecline = false;  // the event creators make no object
    bool padVibration = true;      // the pad-vibration task exists
    int offers = 0;                // event creator calls
    int releases = 0;              // objects the test creators made, released
    GM_OBJ_VEC effectPos{};        // of the last effect made
    GM_OBJ_VEC effectOffset{};     // its offset as given (FX32)
};
extern MapObjectsCalls mapCalls;

constexpr FX32 kPx = 4096;

class MapObjectsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static bool ready = false;
        if (!ready) {
            kyTaskListCreate(512, 64);
            ready = true;
        }
    }

    void SetUp() override {
        kyHeapInit(8 << 20);
        kyDrawInit(0x40000, 0x40000, 0x40000);
        kyDrawListInit(0);
        mapCalls = MapObjectsCalls{};
        gsGameStatus = GS_GAME_STATUS{};
        gsGameStatus.levelWord = 1;
        gsGameStatus.statusFlag = GS_STATUS_SAVE_IN_USE;
        gmStageFiles = GM_STAGE_FILES{};
        gmEvtSpareMask[0] = gmEvtSpareMask[1] = 0;
        objSystemInit(215, 383, 720.0f, 720.0f);
        gmObjSys.flags = GM_SYS_FLAGS_STAGE;
        // The kill count as the game registers it, over its double.
        gmPlaySetAchieveHooks(GM_ACHIEVE_HOOKS{nullptr, gsAchieveCountEnemyKill, nullptr});
        camera_ = OBJ_CAMERA_WORK{};
        cameraTable_ = OBJ_CAMERA_TABLE{};
        cameraTable_.slots[0] = &camera_;
        cameraTable_.count = 1;
        objCameraTable = &cameraTable_;
        gmObjSys.camIndex = 0;
        view(0, 0);
    }

    void TearDown() override {
        objKillAll();
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            frame();
        gmEvtMgrKill();
        kyTaskKillByGroup(kyTaskGetMainList(), 0, 0, 2);
        kyTaskListRun(kyTaskGetMainList());
        kyTaskListReset(kyTaskGetMainList());
        objCameraTable = nullptr;
        gmEvtReleaseMapLists();
        kyDrawFreeAllNow();
        kyDrawListTerm();
        kyDrawTerm();
        kyHeapDestroy();
        members_.clear();
    }

    // The three grids as the map archive's members 6 (events), 7
    // (decorations) and 8 (rings), then the spawner's copies.
    void loadGrids(const DkMapObjects& objects, uint16_t w = 8, uint16_t h = 4) {
        DkObjGrids grids;
        ASSERT_TRUE(dkWriteObjGrids(w, h, objects, &grids));
        setMember(6, grids.events);
        setMember(7, grids.decos);
        setMember(8, grids.rings);
        gmEvtLoadMapLists();
    }
    void setMember(int index, const DkBytes& bytes) {
        members_.push_back(std::make_unique<ExactBlock>(bytes));
        gmStageFiles.mapMember[index] =
            GM_STAGE_FILE{members_.back()->data(), uint32_t(members_.back()->size()), nullptr};
    }

    // The view's top-left corner (pixels) at once, and the camera with it.
    void view(int32_t x, int32_t y) {
        origin(x, y);
        objSetCameraPos(origin_.x, origin_.y);
        camera_.pos = ZUS_VECTOR{float(x), float(-y), 0.0f};
    }
    // The view origin alone, from the next frame.
    void origin(int32_t x, int32_t y) { origin_ = GM_OBJ_POINT{x * kPx, y * kPx}; }

    // One frame: the view origin set again, as the stage camera does every
    // frame, then every task.
    void frame() {
        objSetCameraPos(origin_.x, origin_.y);
        kyTaskListExecute(kyTaskGetMainList());
        kyDrawListSwap();
        const int slot = kyDrawListAcquire();
        if (slot >= 0)
            kyDrawListMarkDrawn(slot);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }

    // Every object ends, and the next frames release them.
    void endObjects() {
        objMarkAllDead();
        frames(3);
    }

    // The first live object made from a record of the type, or null.
    static GM_ENE_COM_WORK* objectOfType(uint16_t type) {
        for (GM_OBJ_WORK* o = gmObjSys.head; o != nullptr; o = o->next) {
            auto* w = reinterpret_cast<GM_ENE_COM_WORK*>(o);
            if (!(o->objFlags & GM_OBJ_DEAD) && w->mapRec != nullptr && w->mapRec->type == type)
                return w;
        }
        return nullptr;
    }
    static int liveObjects() {
        int n = 0;
        for (GM_OBJ_WORK* o = gmObjSys.head; o != nullptr; o = o->next)
            n += (o->objFlags & GM_OBJ_DEAD) ? 0 : 1;
        return n;
    }
    // The first record of the event grid's copy in block (bx, by).
    static GM_MAP_EVENT_REC* eventRecord(uint32_t bx, uint32_t by, uint32_t i = 0) {
        auto* bytes = reinterpret_cast<uint8_t*>(gmEvtGrids[GM_EVT_LIST_EVENTS]);
        uint32_t at = 0;
        std::memcpy(&at, bytes + 4 + 4 * (bx + by * gmEvtGrids[GM_EVT_LIST_EVENTS]->width), 4);
        return reinterpret_cast<GM_MAP_EVENT_REC*>(bytes + at + 2 + i * sizeof(GM_MAP_EVENT_REC));
    }
    bool called(const std::string& call) const {
        for (const std::string& c : mapCalls.calls)
            if (c == call)
                return true;
        return false;
    }

    static DkMapObjects events(std::initializer_list<DkMapEvent> list) {
        DkMapObjects o;
        o.events = list;
        return o;
    }
    static DkMapEvent event(int32_t x, int32_t y, uint16_t type, uint16_t flags = 0) {
        DkMapEvent e;
        e.x = x;
        e.y = y;
        e.type = type;
        e.flags = flags;
        return e;
    }

    GM_OBJ_POINT origin_{};
    OBJ_CAMERA_WORK camera_{};
    OBJ_CAMERA_TABLE cameraTable_{};
    std::vector<std::unique_ptr<ExactBlock>> members_;
};
