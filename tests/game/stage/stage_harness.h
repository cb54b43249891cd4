// A stage world for tests: a collision record built in memory from datakit
// tiles and text grids, and the object system running whole frames with its
// collision pass, the terrain hooks and the hit-registration hook as a play
// registers them, with a per-frame trace of the objects it follows, a
// scripted pad (held words per frame) and a per-frame trace of the player.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/flow/gm_main.h"
#include "game/flow/gs_hooks.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_map_coll_info.h"
#include "game/include/gm_obj_coll_block.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_map_coll.h"
#include "game/stage/gm_map_obj.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_pad.h"
#include "library/morwell/source/library/ky_task.h"
#include "tools/datakit/dk_coll.h"

// A collision record over tiles and two block-map grids; the record stays
// current while the world lives.
class CollWorld {
public:
    CollWorld(const std::vector<DkCollTile>& tiles, const std::string& grid0,
              const std::string& grid1 = "") {
        const DkCollTables tables = dkWriteCollTables(tiles);
        attr_ = tables.attributes;
        height_ = tables.heights;
        angle_ = tables.angles;
        const DkBlockMap map0 = dkParseBlockMap(grid0, tiles);
        layer0_ = dkWriteBlockMap(map0);
        layer1_ = dkWriteBlockMap(grid1.empty() ? map0 : dkParseBlockMap(grid1, tiles));
        EXPECT_EQ(1, gmMapSetupCollision(&info_, source()));
        gmMapCollInfo = &info_;
    }
    ~CollWorld() {
        if (gmMapCollInfo == &info_)
            gmMapCollInfo = nullptr;
    }
    CollWorld(const CollWorld&) = delete;
    CollWorld& operator=(const CollWorld&) = delete;

    GM_MAP_COLL_SOURCE source() const {
        return GM_MAP_COLL_SOURCE{
            {attr_.data(), attr_.size()},
            {height_.data(), height_.size()},
            {angle_.data(), angle_.size()},
            {{layer0_.data(), layer0_.size()}, {layer1_.data(), layer1_.size()}}};
    }
    GM_MAP_COLL_INFO& info() { return info_; }

private:
    DkBytes attr_, height_, angle_, layer0_, layer1_;
    GM_MAP_COLL_INFO info_{};
};

// One probe of the current record.
inline int32_t probeMap(int32_t x, int32_t y, uint16_t dir, uint16_t flags = 0,
                        uint16_t* angle = nullptr, int32_t* attribute = nullptr) {
    GM_COLL_PROBE probe{x, y, angle, attribute, flags, dir};
    return gmMapProbeTerrain(&probe);
}

constexpr FX32 kPixel = 4096;

// An object with its own collision block, registered every frame it lives.
struct HarnessSolid {
    GM_OBJ_WORK obj;
    GM_OBJ_COLL_BLOCK block;
};

// A play's object flags without range checks (every object runs), the map's
// terrain routines, the contacts found afresh in each collision pass and the
// hit rectangles registered after it; the play hooks as the game registers them.
inline void usePlayObjectHooks() {
    gsHooksRegister();
    objSetTerrainHooks(
        GM_OBJ_TERRAIN_HOOKS{gmMapObjectCollide, gmMapCommitCollisionList, gmMapForgetCollInfo});
    gmObjSys.flags = GM_SYS_FLAGS_STAGE & ~GM_SYS_RANGE_CHECK;
    gmObjSys.hookCollide = [](GM_OBJ_WORK* obj) {
        obj->rideObj = nullptr;
        obj->sideObj = nullptr;
        objCollideStep(obj);
    };
    gmObjSys.hookAfterHit = gmObjRegisterHitRects;
}

class StageHarness : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static bool ready = false;
        if (!ready) {
            kyTaskListCreate(256, 64);
            ready = true;
        }
    }

    void SetUp() override {
        kyHeapInit(8 << 20);
        kyDrawInit(0x40000, 0x40000, 0x40000);
        kyDrawListInit(0);
        gsGameStatus = GS_GAME_STATUS{};
        gmMainWork.player = nullptr;
        gmMainWork.stageAngle = 0;
        gmMainWork.waterLevel = 0xFFFF;  // no water, as the game main sets up
        objSystemInit(215, 383, 720.0f, 720.0f);
        usePlayObjectHooks();
    }

    void TearDown() override {
        // The scripts refer to the test body's locals, gone by now.
        scripts_.clear();
        if (padUsed_) {
            kyPad[0] = KY_PAD{};
            gsCurrentPad = -1;
        }
        objKillAll();
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            frame();
        kyTaskKillByGroup(kyTaskGetMainList(), 0, 0, 2);
        kyTaskListRun(kyTaskGetMainList());
        kyTaskListReset(kyTaskGetMainList());
        objSetTerrainHooks(GM_OBJ_TERRAIN_HOOKS{});
        kyDrawFreeAllNow();
        kyDrawListTerm();
        kyDrawTerm();
        kyHeapDestroy();
        world_.reset();
    }

    // The sample act's collision (datakit's stage 0).
    void loadSampleAct() {
        world_ = std::make_unique<CollWorld>(dkCollSampleTiles(), dkSampleActGrid(0),
                                             dkSampleActGrid(1));
    }
    void loadWorld(const std::string& grid0, const std::string& grid1 = "") {
        world_ = std::make_unique<CollWorld>(dkCollSampleTiles(), grid0, grid1);
    }

    // One frame of the task list (every object, then the manager with its
    // collision pass and commit), the scripts before it and a trace line of
    // every followed object after it.
    void frame() {
        if (padUsed_) {
            const size_t at = static_cast<size_t>(padFrame_++);
            kyPad[0].held = at < padScript_.size() ? padScript_[at] : 0;
        }
        for (auto& script : scripts_)
            script(frames_);
        kyTaskListExecute(kyTaskGetMainList());
        // The list is drawn at once: what the frame let go of is freed later.
        kyDrawListSwap();
        const int slot = kyDrawListAcquire();
        if (slot >= 0)
            kyDrawListMarkDrawn(slot);
        for (const auto& [name, obj] : followed_)
            trace_.push_back(traceLine(name, obj));
        for (const auto& [name, p] : players_)
            trace_.push_back(playerLine(name, p));
        ++frames_;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }

    // A box of terrain collision: a probe box of the half sizes given, gravity,
    // and in the air while not standing.
    GM_OBJ_WORK* createBox(int32_t x, int32_t y, int16_t halfW = 8, int16_t halfH = 8) {
        GM_OBJ_WORK* obj = objCreate(0, 0x1500, 0, sizeof(GM_OBJ_WORK));
        EXPECT_NE(obj, nullptr);
        obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
        obj->pos = GM_OBJ_VEC{x * kPixel, y * kPixel, 0};
        objSetProbeBox(obj, static_cast<int16_t>(-halfW), static_cast<int16_t>(-halfH), halfW,
                       halfH);
        obj->moveFlags |= GM_MOVE_GRAVITY | GM_MOVE_IN_AIR;
        obj->gravity = 672;
        obj->fallLimit = 16 * kPixel;
        obj->postProc = objMoveStep;
        obj->stateProc = [](GM_OBJ_WORK* o) {
            if (o->moveFlags & GM_MOVE_ON_GROUND)
                o->moveFlags &= ~GM_MOVE_IN_AIR;
            else
                o->moveFlags |= GM_MOVE_IN_AIR;
        };
        return obj;
    }

    // A solid box of width x height pixels whose top-left lies at (x, y); it
    // does not move unless a script moves it.
    HarnessSolid* createSolid(int32_t x, int32_t y, uint16_t width, uint16_t height) {
        auto* s = reinterpret_cast<HarnessSolid*>(objCreate(0, 0x10F6, 0, sizeof(HarnessSolid)));
        EXPECT_NE(s, nullptr);
        s->obj.objFlags |= GM_OBJ_NO_RANGE_CHECK;
        s->obj.moveFlags |= GM_MOVE_NO_TERRAIN;
        s->obj.pos = GM_OBJ_VEC{x * kPixel, y * kPixel, 0};
        s->obj.collBlock = &s->block;
        s->block.owner = &s->obj;
        s->block.width = width;
        s->block.height = height;
        return s;
    }

    void follow(const std::string& name, GM_OBJ_WORK* obj) { followed_.push_back({name, obj}); }
    // A player traced every frame: position, speeds, state, motion and its
    // flag and input words.
    void followPlayer(const std::string& name, GM_OBJ_WORK* player) {
        players_.push_back({name, reinterpret_cast<const GM_PLY_WORK*>(player)});
    }

    // The scripted pad: pad 0 becomes the active one, in the remapped control
    // mode, and holds `word` (pad bits) for the next `count` frames after
    // what is already scripted; after the script it holds nothing.
    void holdPad(uint16_t word, int count) {
        if (!padUsed_) {
            padUsed_ = true;
            kyPad[0] = KY_PAD{};
            gsCurrentPad = 0;
            gsGameStatus.statusFlag |= GS_STATUS_MENU_START;
        }
        padScript_.insert(padScript_.end(), static_cast<size_t>(count), word);
    }
    void script(std::function<void(int frame)> s) { scripts_.push_back(std::move(s)); }

    std::string nameOf(const GM_OBJ_WORK* obj) const {
        if (obj == nullptr)
            return "-";
        for (const auto& [name, o] : followed_)
            if (o == obj)
                return name;
        for (const auto& [name, o] : named_)
            if (o == obj)
                return name;
        return "?";
    }
    void name(const std::string& n, GM_OBJ_WORK* obj) { named_.push_back({n, obj}); }

    std::string traceLine(const std::string& name, const GM_OBJ_WORK* o) const {
        char line[256];
        std::snprintf(line, sizeof line,
                      "%3d %s pos=(%d,%d) vel=(%d,%d) gs=%d move=0x%08x body=0x%04x ground=0x%04x "
                      "ride=%s side=%s",
                      frames_, name.c_str(), o->pos.x, o->pos.y, o->vel.x, o->vel.y, o->groundSpeed,
                      o->moveFlags, o->angle.z, o->moveAngle, nameOf(o->rideObj).c_str(),
                      nameOf(o->sideObj).c_str());
        return line;
    }
    std::string playerLine(const std::string& name, const GM_PLY_WORK* p) const {
        const GM_OBJ_WORK& o = p->obj;
        char line[320];
        std::snprintf(line, sizeof line,
                      "%3d %s pos=(%d,%d) gs=%d vel=(%d,%d) st=%d mo=%d ply=0x%08x ply2=0x%08x "
                      "move=0x%08x body=0x%04x ground=0x%04x key=0x%04x",
                      frames_, name.c_str(), o.pos.x, o.pos.y, o.groundSpeed, o.vel.x, o.vel.y,
                      p->stateId, p->motionId, p->plyFlags, p->plyFlags2, o.moveFlags, o.angle.z,
                      o.moveAngle, p->keyHeld);
        return line;
    }
    std::string traceText() const {
        std::string text;
        for (const std::string& line : trace_)
            text += line + "\n";
        return text;
    }

    std::unique_ptr<CollWorld> world_;
    std::vector<std::pair<std::string, GM_OBJ_WORK*>> followed_;
    std::vector<std::pair<std::string, GM_OBJ_WORK*>> named_;
    std::vector<std::function<void(int)>> scripts_;
    std::vector<std::pair<std::string, const GM_PLY_WORK*>> players_;
    std::vector<std::string> trace_;
    int frames_ = 0;
    std::vector<uint16_t> padScript_;
    int padFrame_ = 0;
    bool padUsed_ = false;
};
