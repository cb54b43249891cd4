// The boss pixel fixture: a boss act over the GL device under Xvfb (the
// object fixture, or a fixture built on it such as the map world) with the
// resource table, a fresh game status and the boss archive stored as the
// stage loader keeps it, the boss's data built through the model-set queue
// and its file sets, and flushed and released at the end; a camera of the
// test's own aimed at a point or a body, and a counter of the pixels near a
// colour. The boss pixel tests use it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <type_traits>
#include <vector>

#include "game/flow/gs_hooks.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gm_res_slot.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_evt.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/object/gm_obj_res.h"
#include "library/morwell/source/library/ky_particle.h"
#include "library/zu/zu_matrix.h"
#include "tests/game/enemy/boss_data.h"
#include "tests/game/system/obj_gl_fixture.h"
#include "tests/morwell/exact_block.h"
#include "tools/datakit/datakit.h"

template <class Base = ObjGlTest>
class BossGlFixture : public Base {
protected:
    static constexpr FX32 kPx = 4096;
    static constexpr int kWidth = Base::kWidth, kHeight = Base::kHeight;

    void SetUp() override {
        Base::SetUp();
        if (this->HasFatalFailure())
            return;
        kyEffectInit();
        // The resource table outlives the object manager, as in a play: the
        // boss's flush after the objects have gone still finds its slots.
        gmObjSys.flags = (GM_SYS_FLAGS_STAGE & ~GM_SYS_RANGE_CHECK) | GM_SYS_KEEP_RES_TABLE;
        objResTableCreate(GM_RES_SLOT_COUNT);
        gsHooksRegister();
        // A fixture with a world of its own has set the status, the main
        // work and the model queue up already.
        if constexpr (std::is_same_v<Base, ObjGlTest>) {
            gsGameStatus = GS_GAME_STATUS{};
            gmMainWork.flags = 0;
            gmMainWork.player = nullptr;
            gmStageClearModelQueue();
        }
        gmMainWork.waterLevel = 0xFFFF;
        gmMainWork.bossRow = -1;
        gmEffResetBossFileSets();
        gmEvtSpareMask[0] = gmEvtSpareMask[1] = 0;
    }
    void TearDown() override {
        objKillAll();
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            this->frame(false);
        objCameraTable = nullptr;
        gmMainWork.player = nullptr;
        // The table the manager kept when it ended.
        if (gmObjSys.resTable == nullptr)
            objResTableCreate(0);
        flush();
        BossData::release(drawn());
        gmEffResetBossFileSets();
        objResTableFree();
        gmMainWork.bossRow = -1;
        kyEffectReset();
        data_.reset();
        Base::TearDown();
    }

    void loadBossArchive(const DkBytes& bytes) { data_.load(bytes); }
    // The boss's data built (and flushed at the end).
    void buildBoss(void (*build)(), void (*flush)()) {
        flush_ = flush;
        BossData::build(build, drawn());
    }
    // Only file sets built (and released at the end).
    void buildFileSets(void (*build)(), void (*release)()) {
        build();
        flush_ = release;
        BossData::stepFileSetBuilds(drawn());
    }
    // A frame drawn and not read, as the build and release steps run them.
    auto drawn() {
        return [this] { this->frame(false); };
    }
    // The boss's data let go, after its objects have gone.
    virtual void flush() {
        if (flush_ != nullptr)
            flush_();
    }

    // A camera `distance` units in front of (x, y, z), world units (y up),
    // looking straight at it.
    void lookAt(float x, float y, float z, float distance) {
        ZUS_CAMERA eye{};
        eye.eye = ZUS_VECTOR{x, y, z + distance};
        eye.target = ZUS_VECTOR{x, y, z};
        eye.up = ZUS_VECTOR{0.0f, 1.0f, 0.0f};
        zuMakeTargetUpVectorViewMatrix(&camera_.view, &eye);
        zuMakePerspectiveMatrix(&camera_.perspective, 8191, float(kWidth) / kHeight, 1.0f,
                                60000.0f);
        useCamera();
    }
    // The same in front of an object's origin (whole pixels of the field,
    // y down), moved by (dx, dy) units.
    void lookAt(const GM_OBJ_WORK* o, float dx, float dy, float distance) {
        lookAt(static_cast<float>(o->pos.x / kPx) + dx, -static_cast<float>(o->pos.y / kPx) + dy,
               static_cast<float>(o->pos.z / kPx), distance);
    }
    // The test's camera (its matrices set) as the one the objects draw with.
    void useCamera() {
        table_.slots[0] = &camera_;
        table_.count = 1;
        objCameraTable = &table_;
        gmObjSys.camIndex = 0;
        gmObjSys.camMode = 0;
    }

    // Each channel closer than `tolerance`.
    static bool nearColour(uint32_t pixel, uint32_t colour, int tolerance = 40) {
        for (int shift : {16, 8, 0})
            if (std::abs(int(pixel >> shift & 0xFF) - int(colour >> shift & 0xFF)) >= tolerance)
                return false;
        return true;
    }
    // The pixels near a colour: how many, and where their middle is.
    struct Blob {
        int count = 0;
        double meanRow = 0, meanColumn = 0;
    };
    static Blob blob(const std::vector<uint32_t>& pixels, uint32_t colour, int tolerance = 40) {
        Blob b;
        double rows = 0, columns = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
            if (nearColour(pixels[i], colour, tolerance)) {
                ++b.count;
                rows += double(i / kWidth);
                columns += double(i % kWidth);
            }
        b.meanRow = b.count > 0 ? rows / b.count : 0;
        b.meanColumn = b.count > 0 ? columns / b.count : 0;
        return b;
    }
    // Near the middle of the screen.
    static bool centred(const Blob& b) {
        return std::abs(b.meanColumn - kWidth / 2.0) < 20.0 &&
               std::abs(b.meanRow - kHeight / 2.0) < 20.0;
    }

    OBJ_CAMERA_WORK camera_{};
    OBJ_CAMERA_TABLE table_{};
    BossData data_;
    void (*flush_)() = nullptr;
};
