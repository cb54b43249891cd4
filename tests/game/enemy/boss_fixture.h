// The boss fixture: a boss act over the object resources' null device with
// datakit's boss archive loaded as the stage loader keeps it, the boss's
// data built through the real model-set queue, an arena of stage limits,
// the boss-row state and the stage id set by the test, the cues noted, and a
// scripted hitter that brings the player's attack box onto a named
// rectangle of a boss object at given frames through the real collision
// pass. Every boss's tests use it.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/enemy/gm_boss_link.h"
#include "game/flow/gm_main.h"
#include "game/flow/gs_hooks.h"
#include "game/gimmick/gm_gmk_capsule.h"
#include "game/include/gm_ene_com_work.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gm_res_slot.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_evt.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_particle.h"
#include "library/morwell/source/library/ky_task.h"
#include "tests/game/cue_notes.h"
#include "tests/game/enemy/boss_data.h"
#include "tests/game/system/obj_res_fixture.h"
#include "tests/morwell/exact_block.h"
#include "tools/datakit/datakit.h"

constexpr FX32 kBossPx = 4096;

// The boss-data row as the game main reports it.
enum class BossRow { None, Loading, Loaded, Releasing };

class BossFixture : public ObjResTest {
protected:
    static void SetUpTestSuite() { kyTaskListCreate(256, 64); }
    static void TearDownTestSuite() { kyTaskListDestroy(kyTaskGetMainList()); }

    void SetUp() override {
        ObjResTest::SetUp();
        if (HasFatalFailure())
            return;
        kyEffectInit();
        objSystemInit(215, 383, 720.0f, 720.0f);
        // The resource table outlives the object manager, as in a play: the
        // boss's flush after the objects have gone still finds its slots.
        gmObjSys.flags = (GM_SYS_FLAGS_STAGE & ~GM_SYS_RANGE_CHECK) | GM_SYS_KEEP_RES_TABLE;
        gmObjSys.hookAfterHit = gmObjRegisterHitRects;
        gsHooksRegister();
        objResTableCreate(GM_RES_SLOT_COUNT);
        gsGameStatus = GS_GAME_STATUS{};
        gmMainWork.flags = 0;
        gmMainWork.waterLevel = 0xFFFF;
        gmMainWork.player = nullptr;
        gmMainWork.bossRow = -1;
        gmStageClearModelQueue();
        gmEffResetBossFileSets();
        gmEvtSpareMask[0] = gmEvtSpareMask[1] = 0;
        seDefault_ = gsSound.seDefault;
        cueRecord_ = GS_SE_PLAYER{};
        cueRecord_.player = &cues_;
        gsSound.seDefault = &cueRecord_;
        arena(1000, 384);
    }
    void TearDown() override {
        // The scripts refer to the test body's locals, gone by now.
        watchers_.clear();
        hits_.clear();
        player_ = nullptr;
        objKillAll();
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            run();
        // The table the manager kept when it ended.
        if (gmObjSys.resTable == nullptr)
            objResTableCreate(0);
        if (flush_)
            flush_();
        BossData::release([this] { frame(); });
        gmEffResetBossFileSets();
        gmGmkCapsuleFamily.set = GM_MODEL_SET{};
        objResTableFree();
        gsSound.seDefault = seDefault_;
        gmMainWork.player = nullptr;
        gmMainWork.flags = 0;
        gmMainWork.bossRow = -1;
        kyEffectReset();
        data_.reset();
        ObjResTest::TearDown();
    }

    void loadBossArchive(const DkBytes& bytes) { data_.load(bytes); }
    // The boss's data built (and flushed at the end).
    void buildBoss(void (*build)(), void (*flush)()) {
        flush_ = flush;
        BossData::build(build, [this] { frame(); });
    }

    // The stage limits of a one-screen arena: left and width in pixels.
    void arena(int32_t left, int32_t width) {
        GM_MAP_COLL_INFO& c = gmMainWork.mapColl;
        c.left = left;
        c.right = left + width;
        c.top = 0;
        c.bottom = 4000;
        c.pixelWidth = left + width + 2000;
        c.pixelHeight = 8000;
    }
    void stage(uint16_t id) { gsGameStatus.stageId = id; }
    void bossRow(BossRow state, int32_t row = 0) {
        gmMainWork.flags &= ~GM_MAIN_BOSS_RELEASING;
        gmMainWork.bossRow = state == BossRow::Loaded || state == BossRow::Releasing ? row : -1;
        if (state == BossRow::Releasing)
            gmMainWork.flags |= GM_MAIN_BOSS_RELEASING;
    }
    // The scroll areas close the arena: the limits move for `frames`.
    void scrollLimitsMove(bool moving) {
        if (moving)
            gmMainWork.flags |= GM_MAIN_SCROLL_AREA;
        else
            gmMainWork.flags &= ~GM_MAIN_SCROLL_AREA;
    }

    // One frame: the hitter, the tasks with the collision pass, the drawn
    // frame (the node captures run in it), then the frame's observers.
    void run() {
        hitter();
        kyTaskListExecute(kyTaskGetMainList());
        frame();
        ++frameNo_;
        for (auto& watch : watchers_)
            watch(frameNo_);
    }
    void runFrames(int n) {
        for (int i = 0; i < n; ++i)
            run();
    }
    // Runs until the test holds (at most `limit` frames); the frames run.
    int runUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return i;
            run();
        }
        return done() ? limit : -1;
    }
    int frameNo() const { return frameNo_; }
    void watch(std::function<void(int)> w) { watchers_.push_back(std::move(w)); }

    // The player: class 1, no terrain, no movement of its own, one attack box
    // (group 0 against group 1, attack bit 0x2, power 1) that is never hit.
    // It waits far from the arena until the hitter brings it in.
    GM_PLY_WORK* player() {
        auto* p = reinterpret_cast<GM_PLY_WORK*>(objCreate(1, 0x1100, 0, sizeof(GM_PLY_WORK)));
        GM_OBJ_WORK* o = &p->obj;
        o->category = 1;
        o->objFlags |= GM_OBJ_NO_RANGE_CHECK;
        o->moveFlags |= GM_MOVE_NO_TERRAIN;
        o->pos = GM_OBJ_VEC{0, 0, 0};
        objSetHitRectArray(o, p->rects, 1);
        GM_HIT_RECT& box = p->rects[0];
        objHitRectSet2DActive(&box, -8, -16, 8, 16);
        objHitRectSetGroup(&box, 0, 0x2);
        box.owner = o;
        box.atkBits = 0x2;
        box.atkPower = 1;
        box.immuneBits = 0xFFFF;
        gmMainWork.player = o;
        player_ = p;
        return p;
    }
    // At each frame given the player's box stands on the rectangle the
    // function names (null: none this frame); the rest of the time it waits
    // far away.
    void hitAt(std::vector<int> frames, std::function<GM_HIT_RECT*()> target) {
        for (int f : frames)
            hits_[f] = target;
    }
    void hitter() {
        if (player_ == nullptr)
            return;
        GM_OBJ_WORK* o = &player_->obj;
        o->pos = GM_OBJ_VEC{0, 0, 0};
        const auto at = hits_.find(frameNo_ + 1);
        if (at == hits_.end())
            return;
        GM_HIT_RECT* r = at->second();
        if (r == nullptr || r->owner == nullptr)
            return;
        o->pos.x = r->owner->pos.x + r->offset.x + (r->x0 + r->x1) / 2 * kBossPx;
        o->pos.y = r->owner->pos.y + r->offset.y + (r->y0 + r->y1) / 2 * kBossPx;
        o->pos.z = r->owner->pos.z;
        ++hitsBrought_;
    }

    // Whether a cue was played, and how many times.
    int cueCount(const std::string& name) const {
        int n = 0;
        for (const std::string& c : cues_.cues)
            n += c == name ? 1 : 0;
        return n;
    }

    // An object of the event type made through a spare record, or null.
    static GM_OBJ_WORK* findByType(uint16_t type) {
        for (GM_OBJ_WORK* o = gmObjSys.head; o != nullptr; o = o->next) {
            auto* com = reinterpret_cast<GM_ENE_COM_WORK*>(o);
            if ((o->category == 2 || o->category == 3) && com->mapRec != nullptr &&
                com->mapRec->type == type && !(o->objFlags & GM_OBJ_DEAD))
                return o;
        }
        return nullptr;
    }

    // Stand-in model records (ready, no request) for a gimmick family.
    static void fillFamily(GM_GMK_FAMILY* family, std::vector<GM_OBJ_MODEL>& models) {
        uint32_t key = 1;
        for (GM_OBJ_MODEL& m : models) {
            m = GM_OBJ_MODEL{};
            m.flags = GM_MODEL_READY;
            m.request = -1;
            m.layerKey = key++;
        }
        family->set = GM_MODEL_SET{models.data(), static_cast<int32_t>(models.size())};
        family->named = false;
    }
    // The end-of-act capsule's family with stand-in models, so that the
    // act's type-163 record makes the button, its body and its cap.
    void capsuleModels() { fillFamily(&gmGmkCapsuleFamily, capsuleModels_); }
    // The capsule button the act's record made (null: none), with its body
    // and cap kept from the range check: the test spawns each record once.
    static GM_GMK_CAPSULE_WORK* keepCapsule(GM_OBJ_WORK* button) {
        if (button == nullptr)
            return nullptr;
        auto* capsule = reinterpret_cast<GM_GMK_CAPSULE_WORK*>(button);
        for (GM_OBJ_WORK* o : {button, capsule->body, capsule->cap})
            if (o != nullptr)
                o->objFlags |= GM_OBJ_NO_RANGE_CHECK;
        return capsule;
    }
    // The player rides the capsule's button while it stands within 16 px
    // of it (the test's player does not collide with blocks).
    static void standOnButton(GM_GMK_CAPSULE_WORK* capsule, GM_OBJ_WORK* player) {
        if (capsule == nullptr || !gmBossIsLive(&capsule->gmk.com.obj))
            return;
        const FX32 dx = player->pos.x - capsule->gmk.com.obj.pos.x;
        capsule->gmk.com.collBlock.rider =
            dx > -16 * kBossPx && dx < 16 * kBossPx ? player : nullptr;
    }

    GM_MAP_EVENT_REC* record(uint16_t type) {
        recs_.push_back(GM_MAP_EVENT_REC{0x10, 0x20, type, 0, {0, 0, 0, 0}, 0});
        return &recs_.back();
    }

    BossData data_;
    void (*flush_)() = nullptr;
    CueNotes cues_;
    GS_SE_PLAYER cueRecord_{};
    GS_SE_PLAYER* seDefault_ = nullptr;
    GM_PLY_WORK* player_ = nullptr;
    std::map<int, std::function<GM_HIT_RECT*()>> hits_;
    int hitsBrought_ = 0;
    int frameNo_ = 0;
    std::vector<std::function<void(int)>> watchers_;
    std::deque<GM_MAP_EVENT_REC> recs_;
    std::vector<GM_OBJ_MODEL> capsuleModels_ = std::vector<GM_OBJ_MODEL>(3);
};
