// The world map on the sample archive, read through the file layer, on the
// null device: the model rounds, the markers of an open final stage, the six
// zones entered from the cursor, both announcements frame by frame, the
// ambient effects' phases, and what the draw-thread passes select and run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/demo/dm_worldmap.h"
#include "game/system/core/gs_sound.h"
#include "library/morwell/source/library/ky_file.h"
#include "platform/cri/cri_au.h"
#include "tests/game/cue_notes.h"
#include "tests/game/demo/scn_fixture.h"
#include "tools/datakit/dk_worldmap.h"

namespace {

namespace fs = std::filesystem;

class WorldMap : public ScnNullTest {
protected:
    void SetUp() override {
        ScnNullTest::SetUp();
        previous = fs::current_path();
        dir = fs::temp_directory_path() / ("quarn_worldmap_" + std::to_string(getpid()));
        fs::create_directories(dir);
        fs::current_path(dir);
        ASSERT_TRUE(dkWriteSampleWorldMap(""));
        kyFileInit(0, nullptr, 0, 0, 128, 128, 4);
        menu = std::make_unique<AlignedBytes>(dkWriteWorldMapMenuArchive());
        ASSERT_EQ(kyArcSetupInBlock(menu->data(), menu->size()), 1);
        menuAnim = kyArcGetByIndex(menu->data(), 0, nullptr);
        seDefault = gsSound.seDefault;
        cueRecord = GS_SE_PLAYER{};
        cueRecord.player = &cues;
        gsSound.seDefault = &cueRecord;
        map = std::make_unique<dmWorldMap>();
    }

    void TearDown() override {
        if (map != nullptr && map->IsBuilt())
            map->Flush();
        for (int i = 0; i < 200 && map != nullptr && !map->IsFlushed(); ++i)
            frame();
        EXPECT_TRUE(map == nullptr || map->IsFlushed()) << "the map was never released";
        map.reset();
        menu.reset();
        gsSound.seDefault = seDefault;
        kyDrawSetAppProcs(nullptr, nullptr);
        kyFileExit();
        fs::current_path(previous);
        fs::remove_all(dir);
        ScnNullTest::TearDown();
    }

    // One game frame (the file server, the map as the stage select runs it,
    // the tasks), then the drawn frame on this thread.
    void frame() {
        kySystemServer();
        map->Update();
        map->Draw();
        runTasks();
        drawFrame();
        ++frames;
    }
    // Loads with the flags (bits 3 and 4) and runs until built.
    void load(uint32_t bits = 0) {
        map->flags |= bits;
        map->Load();
        map->SetMenuData(menuAnim, dmScnNoTextures());
        for (int i = 0; i < 3000 && !map->IsBuilt(); ++i) {
            frame();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_TRUE(map->IsBuilt()) << "the map was never built";
    }
    template <void (dmWorldMap::*Step)()>
    bool at() const {
        return map->step.Is<dmWorldMap, Step>(map.get());
    }
    // Map mode, the overlay gone: the map waits in Choose.
    void toChoose() {
        map->flags |= DM_WORLDMAP_CURSOR;
        for (int i = 0; i < 40 && !at<&dmWorldMap::StepChoose>(); ++i)
            frame();
        ASSERT_TRUE(at<&dmWorldMap::StepChoose>());
    }
    static int alphaOf(const dmScnQuad& q) { return int(q.quad.vertices[0].color & 0xFF); }
    bool shown(int model) const { return !(map->models[model].flags & DM_SCN_HIDDEN); }
    bool running(int model) const { return !(map->models[model].flags & DM_SCN_PAUSED); }

    fs::path previous, dir;
    std::unique_ptr<AlignedBytes> menu;
    const void* menuAnim = nullptr;
    GS_SE_PLAYER* seDefault = nullptr;
    GS_SE_PLAYER cueRecord{};
    CueNotes cues;
    std::unique_ptr<dmWorldMap> map;
    int frames = 0;
};

}  // namespace

// At shutdown no request runs any more: the release at once gives back the
// device objects of every built model and effect (their buffers and
// textures), so that the usual release finds none of them left. The glow
// pass (its targets and shaders) goes first, by its own release.
TEST_F(WorldMap, TheReleaseAtShutdownLeavesNoModelOrEffectOnTheDevice) {
    load();
    map->glow.Flush();
    for (int i = 0; i < 100 && !map->glow.IsFlushed(); ++i)
        frame();
    ASSERT_TRUE(map->glow.IsFlushed());
    const int built = d3d9LiveObjectCount();
    map->ReleaseNow();
    const int released = d3d9LiveObjectCount();
    EXPECT_LT(released, built);
    for (const dmScnModel& m : map->models)
        EXPECT_FALSE(m.flags & (DM_SCN_BUILT | DM_SCN_HELD));
    EXPECT_FALSE(map->ambient[0].flags & DM_SCN_BUILT);
    EXPECT_FALSE(map->ambient[1].flags & DM_SCN_BUILT);
    map->Flush();
    for (int i = 0; i < 200 && !map->IsFlushed(); ++i)
        frame();
    EXPECT_EQ(d3d9LiveObjectCount(), released) << "left for the usual release";
}

TEST_F(WorldMap, ModelsLoadInFourRoundsEachAfterTheOneBefore) {
    map->Load();
    map->SetMenuData(menuAnim, dmScnNoTextures());
    int loadedAt[DM_WORLDMAP_MODELS], builtAt[DM_WORLDMAP_MODELS];
    for (int m = 0; m < DM_WORLDMAP_MODELS; ++m)
        loadedAt[m] = builtAt[m] = -1;
    int effectsAt = -1;
    for (int f = 0; f < 3000 && !map->IsBuilt(); ++f) {
        frame();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        for (int m = 0; m < DM_WORLDMAP_MODELS; ++m) {
            if (loadedAt[m] < 0 && !map->models[m].IsFlushed())
                loadedAt[m] = f;
            if (builtAt[m] < 0 && map->models[m].IsBuilt())
                builtAt[m] = f;
        }
        if (effectsAt < 0 && !map->ambient[0].IsFlushed())
            effectsAt = f;
    }
    ASSERT_TRUE(map->IsBuilt());
    const int rounds[5] = {0, 9, 21, 33, 39};
    for (int r = 0; r < 4; ++r) {
        for (int m = rounds[r]; m < rounds[r + 1]; ++m) {
            ASSERT_GE(builtAt[m], 0) << "model " << m;
            EXPECT_EQ(loadedAt[m], loadedAt[rounds[r]]) << "model " << m << " of round " << r;
            if (r > 0) {
                for (int before = rounds[r - 1]; before < rounds[r]; ++before)
                    EXPECT_GT(loadedAt[m], builtAt[before]) << m << " after " << before;
            }
        }
    }
    for (int m = 0; m < DM_WORLDMAP_MODELS; ++m)
        EXPECT_GT(effectsAt, builtAt[m]) << "the effects wait for model " << m;
    // The table's flag bytes: the camera model and model 3 hidden, the zone
    // models hidden and paused, the pairs holding at their ends.
    EXPECT_FALSE(shown(0));
    EXPECT_FALSE(shown(3));
    EXPECT_TRUE(shown(1));
    EXPECT_FALSE(shown(19));
    EXPECT_FALSE(running(22));
    EXPECT_TRUE(map->models[22].flags & DM_SCN_MODEL_HOLD_END);
    EXPECT_FALSE(map->models[21].flags & DM_SCN_MODEL_HOLD_END);
    EXPECT_TRUE(map->ambient[0].IsBuilt());
    EXPECT_TRUE(map->glow.IsBuilt());
    EXPECT_TRUE(map->cursor.IsBuilt());
    EXPECT_TRUE(map->overlay.IsBuilt());
    EXPECT_TRUE(at<&dmWorldMap::StepIdle>());
}

TEST_F(WorldMap, AnOpenFinalStageShowsItsMarkersFromTheFirstDrawnFrame) {
    load(DM_WORLDMAP_FINAL_OPEN);
    EXPECT_TRUE(shown(19));
    EXPECT_TRUE(running(19));
    EXPECT_TRUE(running(33));
    EXPECT_FALSE(shown(17));  // the special stages are not open
    // The first frame the map draws carries it shown.
    DM_WORLDMAP_FRAME copy;
    map->GetFrame(&copy);
    EXPECT_FALSE(copy.models[19].flags & DM_SCN_HIDDEN);
}

TEST_F(WorldMap, EnteringAZoneShowsItsExtrasOnceThePairHasFinished) {
    load(DM_WORLDMAP_FINAL_OPEN | DM_WORLDMAP_SPECIAL_OPEN);
    const std::vector<int> extras[DM_WORLDMAP_ZONES] = {{6}, {7, 10, 11}, {}, {}, {19}, {}};
    const int pairEnd[DM_WORLDMAP_ZONES] = {30, 30, 30, 30, 30, 30};
    for (int z = 0; z < DM_WORLDMAP_ZONES; ++z) {
        SCOPED_TRACE("zone " + std::to_string(z));
        toChoose();
        map->SetCursor(z);
        map->Activate();
        EXPECT_TRUE(shown(21 + 3 * z)) << "the zone's highlight";
        for (int i = 0; i < 3; ++i)
            frame();
        map->flags |= DM_WORLDMAP_CURSOR | DM_WORLDMAP_ZONE_CHOSEN;
        frame();
        ASSERT_TRUE(at<&dmWorldMap::StepZone>());
        EXPECT_FALSE(shown(21 + 3 * z)) << "the highlights go";
        EXPECT_TRUE(shown(22 + 3 * z) && shown(23 + 3 * z)) << "the pair shows";
        for (int m : extras[z])
            EXPECT_FALSE(shown(m)) << "extra " << m << " waits";
        int zoneFrames = 0;
        bool burst = false;
        while (at<&dmWorldMap::StepZone>() && zoneFrames < 200) {
            burst = burst || (map->cursor.flags & DM_SCN_CURSOR_BURST);
            frame();
            ++zoneFrames;
        }
        EXPECT_TRUE(burst) << "the cursor bursts";
        // The overlay fades in only once the pair has finished.
        EXPECT_GE(zoneFrames, pairEnd[z]);
        EXPECT_TRUE(map->overlay.flags & DM_SCN_FADE_IN);
        EXPECT_FALSE(map->flags & (DM_WORLDMAP_CURSOR | DM_WORLDMAP_ZONE_CHOSEN));
        for (int m : extras[z])
            EXPECT_TRUE(shown(m)) << "extra " << m;
        frame();  // Leave: the pair goes
        EXPECT_TRUE(at<&dmWorldMap::StepIdle>());
        EXPECT_FALSE(shown(22 + 3 * z) || shown(23 + 3 * z));
        EXPECT_FALSE(running(22 + 3 * z) || running(23 + 3 * z));
        EXPECT_FALSE(map->cursor.flags & DM_SCN_CURSOR_OPEN);
    }
    // Zones 2, 3 and 5 changed no model outside their own.
    map->SetCursor(9);  // no such zone: no highlight, the cursor stays
    EXPECT_EQ(map->zone, 9);
}

namespace {

// What a sequence did, by the frame of its script.
struct Script {
    std::map<int, int> flash;  // alpha at frames
    std::map<int, std::string> events;
};

}  // namespace

TEST_F(WorldMap, TheAnnouncementsFollowTheirScripts) {
    struct Case {
        const char* name;
        uint32_t bits;
        const char* cue;
        int length;
        std::vector<std::pair<int, std::string>> events;
    };
    const Case cases[] = {
        {"final stage",
         DM_WORLDMAP_PLAY_FINAL,
         "WorldMap1",
         460,
         {{262, "20 shown"}, {342, "20 hidden"}, {342, "19 shown"}}},
        {"special stages",
         DM_WORLDMAP_PLAY_SPECIAL,
         "WorldMap3",
         409,
         {{235, "18 runs"},
          {262, "18 shown"},
          {262, "shade hidden"},
          {355, "18 hidden"},
          {355, "17 shown"}}},
        {"both: the final stage's only",
         DM_WORLDMAP_PLAY_FINAL | DM_WORLDMAP_PLAY_SPECIAL,
         "WorldMap1",
         460,
         {{262, "20 shown"}, {342, "20 hidden"}}},
    };
    load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toChoose();
        cues.cues.clear();
        map->flags |= c.bits;
        Script s;
        bool was[4] = {shown(17), shown(18), shown(19), shown(20)};
        bool wasRunning18 = running(18);
        bool shadeShown = !(map->shade.quad.flags & DM_SCN_QUAD_HIDDEN);
        int fadeInFrames = 0;
        bool cueAtScriptStart = false;
        for (int i = 0; i < 700 && (i == 0 || !at<&dmWorldMap::StepChoose>()); ++i) {
            const size_t cuesBefore = cues.cues.size();
            frame();
            if (at<&dmWorldMap::StepSequenceFadeIn>())
                ++fadeInFrames;
            // The cue sounds in the frame that starts the script, with the
            // sparkle shown and running.
            if (cues.cues.size() > cuesBefore)
                cueAtScriptStart = at<&dmWorldMap::StepSequenceScript>() && map->counter == -1 &&
                                   !(map->sparkle.flags & (DM_SCN_HIDDEN | DM_SCN_PAUSED));
            if (!at<&dmWorldMap::StepSequenceScript>() || map->counter < 0)
                continue;
            const int f = map->counter;
            s.flash[f] = alphaOf(map->flash);
            const bool now[4] = {shown(17), shown(18), shown(19), shown(20)};
            for (int m = 0; m < 4; ++m) {
                if (now[m] != was[m])
                    s.events[f] += std::to_string(17 + m) + (now[m] ? " shown;" : " hidden;");
                was[m] = now[m];
            }
            if (running(18) && !wasRunning18)
                s.events[f] += "18 runs;";
            wasRunning18 = running(18);
            const bool shade = !(map->shade.quad.flags & DM_SCN_QUAD_HIDDEN);
            if (shadeShown && !shade)
                s.events[f] += "shade hidden;";
            shadeShown = shade;
        }
        ASSERT_TRUE(at<&dmWorldMap::StepChoose>()) << "the sequence never ended";
        // The cue when the script starts (the script's first frame is 0).
        ASSERT_EQ(cues.cues.size(), 1u);
        EXPECT_EQ(cues.cues[0], c.cue);
        EXPECT_TRUE(cueAtScriptStart);
        EXPECT_GE(fadeInFrames, 31);               // 0 to 30
        EXPECT_EQ(int(s.flash.size()), c.length);  // the script's frames, then the fade-out
        for (const auto& [frame, alpha] : std::vector<std::pair<int, int>>{
                 {218, 0}, {236, 127}, {254, 255}, {265, 255}, {295, 127}, {325, 0}, {100, 0}})
            EXPECT_EQ(s.flash[frame], alpha) << "flash at " << frame;
        for (const auto& [frame, what] : c.events)
            EXPECT_NE(s.events[frame].find(what), std::string::npos)
                << what << " at " << frame << ": " << s.events[frame];
        if (c.bits & DM_WORLDMAP_PLAY_FINAL) {
            EXPECT_EQ(s.events[262].find("18"), std::string::npos) << "no special stage models";
        }
        EXPECT_FALSE(map->flags & (DM_WORLDMAP_PLAY_FINAL | DM_WORLDMAP_PLAY_SPECIAL));
        EXPECT_TRUE(map->shade.quad.flags & DM_SCN_QUAD_HIDDEN);
        EXPECT_TRUE(map->flash.quad.flags & DM_SCN_QUAD_HIDDEN);
        EXPECT_TRUE(map->sparkle.IsFlushed());
    }
}

TEST_F(WorldMap, AmbientEffectsEmitAndRestInPhasesOf120To599Frames) {
    load();
    std::vector<int> phases[2];
    int since[2] = {0, 0};
    bool stopped[2] = {false, false};
    for (int i = 0; i < 4000; ++i) {
        frame();
        for (int e = 0; e < 2; ++e) {
            const bool now = (map->ambient[e].flags & DM_SCN_EFFECT_STOP) != 0;
            ++since[e];
            if (now != stopped[e]) {
                phases[e].push_back(since[e]);
                since[e] = 0;
                stopped[e] = now;
            }
        }
    }
    for (int e = 0; e < 2; ++e) {
        ASSERT_GE(phases[e].size(), 4u) << "effect " << e;
        // The first phase began before the map was built.
        for (size_t p = 1; p < phases[e].size(); ++p) {
            EXPECT_GE(phases[e][p], 120) << "effect " << e << " phase " << p;
            // Emitting phases (the even ones, ended by a stop) last at most
            // 599 frames; a stop lasts until the effect has ended.
            if (p % 2 == 0) {
                EXPECT_LE(phases[e][p], 599) << "effect " << e << " phase " << p;
            }
        }
    }
    // The countdowns are the module's: a new map goes on with them.
    map->Flush();
    for (int i = 0; i < 100 && !map->IsFlushed(); ++i)
        frame();
    const int32_t kept[2] = {dmWorldMapAmbientCountdown[0], dmWorldMapAmbientCountdown[1]};
    map = std::make_unique<dmWorldMap>();
    EXPECT_EQ(dmWorldMapAmbientCountdown[0], kept[0]);
    EXPECT_EQ(dmWorldMapAmbientCountdown[1], kept[1]);
}

namespace {

// Marks recorded under the map's layer keys: when the draw thread runs them,
// which set is current and how many device calls came before.
struct LayerMark {
    uint32_t key;
    KY_RENDER_TARGET* target;
    size_t calls;
};
std::vector<LayerMark> marks;

void noteLayer(KY_DRAW_CMD* cmd, uint32_t, uint32_t) {
    marks.push_back({cmd->key, kyRenderTargetGetCurrent(), d3d9NullCalls(kyDeviceGet()).size()});
}

}  // namespace

TEST_F(WorldMap, TheGlowRunsOnlyUnderTheOverlayAndLeavesTheOverlaySharp) {
    load();
    kyDrawSetAppProcs(noteLayer, nullptr);
    const uint64_t sceneSurface = d3d9ObjectId(map->glow.scene.set.colorSurfaces[0]);
    auto targetsSelected = [&] {
        int n = 0;
        for (const D3D9Call& c : d3d9NullCalls(kyDeviceGet()))
            n += c.method == "SetRenderTarget" && c.args.size() >= 2 && c.args[1] == sceneSurface;
        return n;
    };
    auto drawMarked = [&] {
        marks.clear();
        clearDeviceCalls();
        kyDrawPushCommand(DM_WORLDMAP_LAYER_CURSOR, 0, nullptr);
        kyDrawPushCommand(DM_WORLDMAP_LAYER_OVERLAY, 0, nullptr);
        frame();
    };
    // The overlay at 0: nothing goes into the target sets.
    ASSERT_EQ(map->overlay.fade, 0.0f);
    drawMarked();
    EXPECT_EQ(targetsSelected(), 0);

    // The overlay up: the scene into A, filtered through B onto the screen.
    map->ShowOverlay();
    frame();
    drawMarked();
    EXPECT_GT(targetsSelected(), 0);
    std::vector<size_t> composite;
    const std::vector<D3D9Call>& calls = d3d9NullCalls(kyDeviceGet());
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].method == "DrawPrimitiveUP" && calls[i].args.size() == 3 &&
            calls[i].args[2] == 52)
            composite.push_back(i);
    }
    ASSERT_EQ(composite.size(), 2u);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].key, DM_WORLDMAP_LAYER_CURSOR);
    EXPECT_EQ(marks[0].target, &map->glow.scene.set) << "the cursor is blurred with the map";
    EXPECT_LT(marks[0].calls, composite[0]);
    EXPECT_EQ(marks[1].key, DM_WORLDMAP_LAYER_OVERLAY);
    EXPECT_EQ(marks[1].target, &kyScreenTarget) << "the overlay is drawn sharp";
    EXPECT_GT(marks[1].calls, composite[1]);

    // Without the render pass built the map draws straight to the screen.
    DM_WORLDMAP_FRAME copy;
    map->GetFrame(&copy);
    copy.glowBuilt = 0;
    clearDeviceCalls();
    kyDrawThreadId.store(GetCurrentThreadId());
    kyRenderTargetSelect(&kyScreenTarget, 3, nullptr, 1.0f, 0);
    map->DrawPasses(copy);
    kyDrawEndScene();
    kyDrawThreadId.store(0);
    EXPECT_EQ(targetsSelected(), 0);
    kyDrawSetAppProcs(nullptr, nullptr);
}
