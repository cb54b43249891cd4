// Scene components on the null device, through their cycles: a model with
// and without its motions and texture list, the material hook chain of
// models sharing an object, hidden and paused models, an effect stopped and
// made again in place, 2D trees and the two groups, and the resources built
// and released through their service tasks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/demo/dm_scn.h"
#include "library/morwell/source/library/ky_motion.h"
#include "tests/game/demo/scn_fixture.h"
#include "tests/morwell/draw_record.h"
#include "tools/datakit/dk_boot.h"
#include "tools/datakit/dk_kye.h"
#include "tools/datakit/dk_model.h"
#include "tools/datakit/dk_texture.h"
#include "tools/datakit/dk_worldmap.h"

namespace {

// Node 0 moves along x from frame `start` to `end`.
DkBytes nodeMotion(float start, float end) {
    DkChannel c;
    c.flags = 0x100;
    c.keyWord = 0x2 | 0x20000;
    // The channel range reaches far past the motion's own start and end, so the keys lie inside it
    // for every span the tests ask for, 0 to 10 as well as 10 to 10.
    c.timeStart = c.rangeStart = -1000.0f;
    c.timeEnd = c.rangeEnd = 1000.0f;
    // The value climbs from 0 to 1 across the span. With `start` equal to `end` both keys land on
    // one frame, which is how the motion without a span is made.
    c.keys = {dkKeyFloat(start, 0.0f), dkKeyFloat(end, 1.0f)};
    DkMotion m;
    m.flags = 0x1 | 0x20000;
    m.start = start;
    m.end = end;
    m.channels = {c};
    return dkWriteChunkFile({{"QZMO", dkBuildMotion(m)}});
}

// Runs its one channel from 0 to 1 between frame 0 and `end`. Here the channel range is the
// motion's span itself, and the chunk is tagged "QZMA" where the node motion has "QZMO".
DkBytes materialMotion(float end) {
    DkChannel c;
    c.flags = 0x200;
    c.keyWord = 0x2 | 0x20000;
    c.timeStart = c.rangeStart = 0.0f;
    c.timeEnd = c.rangeEnd = end;
    c.keys = {dkKeyFloat(0.0f, 0.0f), dkKeyFloat(end, 1.0f)};
    DkMotion m;
    m.flags = 0x10 | 0x20000;
    m.start = 0.0f;
    m.end = end;
    m.channels = {c};
    return dkWriteChunkFile({{"QZMA", dkBuildMotion(m)}});
}

// An endless emitter of particles that live ten frames.
DkBytes endlessEffect() {
    DkKyeEmitter e;
    e.life = -1.0f;
    e.maximum = 8.0f;
    e.rate = 1.0f;
    DkKyeNode emitter = dkKyeEmitterNode(0, e);
    emitter.id = 1;
    DkKyeParticle p;
    // The stop test leans on this life: a particle born just before the stop keeps the effect
    // going for about ten more frames.
    p.life = 10.0f;
    p.texture = 0;
    DkKyeNode particle = dkKyeParticleNode(0, p);
    particle.id = 2;
    particle.flags = 0x1 | 0x1000;
    // `push_back` stores a copy, so the particle's id and flags have to be set before this.
    emitter.children.push_back(particle);
    return dkWriteKye({emitter});
}

// The sample model archive: "QUAD.ZNO" (a quad with a texture list naming
// "QUAD.GBX") and the texture.
class ScnComponents : public ScnNullTest {
protected:
    void SetUp() override {
        ScnNullTest::SetUp();
        archive = std::make_unique<AlignedBytes>(dkWriteSampleModelArchive());
        ASSERT_EQ(kyArcSetupInBlock(archive->data(), archive->size()), 1);
        KY_ARC_ENTRY* entry = nullptr;
        // Entry 0 is the model. `quad` is a bare pointer found through the archive and is not
        // freed on its own.
        quad = kyArcGetByIndex(archive->data(), 0, &entry);
        quadSize = entry->size;
        // The same quad with an empty list of texture names, for the loads that ask for no texture
        // list.
        bare = std::make_unique<AlignedBytes>(dkWriteModelFile(dkQuadModel(), {}));
        motion = std::make_unique<AlignedBytes>(nodeMotion(0.0f, 10.0f));
        material = std::make_unique<AlignedBytes>(materialMotion(6.0f));
    }
    // The test body has returned by now, so its local models are gone before the data they were
    // loaded from is freed.
    void TearDown() override {
        archive.reset();
        bare.reset();
        motion.reset();
        material.reset();
        ScnNullTest::TearDown();
    }

    // Gives `Load` the quad from the archive or the bare one, and null with size 0 for a motion
    // that is left out. A true result means the load was accepted, not that the model is built;
    // `build` has to follow.
    bool load(dmScnModel* m, bool withMotion, bool withMaterial, bool withTexList = true) {
        return m->Load(withTexList ? quad : bare->data(), withTexList ? quadSize : bare->size(),
                       archive->data(), withMotion ? motion->data() : nullptr,
                       withMotion ? motion->size() : 0, withMaterial ? material->data() : nullptr,
                       withMaterial ? material->size() : 0, 0, 2);
    }
    // Frames until the component is built (or the limit).
    template <class C>
    static void build(C* c) {
        // The frame comes first, because the draw thread has to run the request before `Update`
        // can find it done. After four rounds the loop gives up without a word, so callers check
        // `IsBuilt` themselves.
        for (int i = 0; i < 4 && !c->IsBuilt(); ++i) {
            drawFrame();
            c->Update();
        }
    }
    // The counterpart of `build`, for a component whose `Flush` has already been called. It takes
    // several rounds, since a release is requested some frames after the flush and then has to be
    // run.
    template <class C>
    static void release(C* c) {
        for (int i = 0; i < 4 && !c->IsFlushed(); ++i) {
            drawFrame();
            c->Update();
        }
    }

    std::unique_ptr<AlignedBytes> archive, bare, motion, material;
    void* quad = nullptr;
    size_t quadSize = 0;
};

// A model that notes each material call it gets before it passes it on.
class NotingModel : public dmScnModel {
public:
    NotingModel(std::vector<std::string>* notes, const char* name) : notes_(notes), name_(name) {}
    bool OnMaterial(ZUS_DRAW_CONTEXT* context) override {
        // The note is taken before the base call, because that call hands on to the next model.
        // Noted afterwards, the names of a chain would come out in reverse.
        notes_->push_back(name_);
        return dmScnModel::OnMaterial(context);
    }

private:
    // Shared by the models of one test and not owned, so the vector has to be declared before
    // them.
    std::vector<std::string>* notes_;
    std::string name_;
};

}  // namespace

// Takes a fresh model through load, build, play, draw and release for each row, and stops between
// the stages to show that none of them finishes early. The heap count taken before the load has to
// be reached again at the end, so a leak is reported under the row that caused it.
TEST_F(ScnComponents, ModelCyclesByItsMotionsAndTextureList) {
    struct Case {
        const char* name;
        bool motion, material, texList, hold;
        float afterTenFrames;  // the node motion's frame (the material's when alone)
    };
    // Ten updates start from frame 0 and move one frame each. The motion of 0 to 10 arrives at 10
    // and wraps to 0, or stays at 10 when held. Rows without a node motion read the material's
    // frame, which stays 0 when there is no material motion either.
    const Case cases[] = {
        {"motion, looping", true, false, true, false, 0.0f},
        {"motion, holding", true, false, true, true, 10.0f},
        {"material motion", false, true, true, false, 4.0f},  // 0..6: 6 wraps to 0, then 4
        {"both", true, true, true, false, 0.0f},
        {"neither", false, false, true, false, 0.0f},
        {"no texture list", true, false, false, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int blocks = kyHeapGetAllocCount();
        dmScnModel m;
        EXPECT_TRUE(m.IsFlushed());
        ASSERT_TRUE(load(&m, c.motion, c.material, c.texList));
        EXPECT_EQ(m.flags, DM_SCN_HELD);
        EXPECT_EQ(m.texListMemory != nullptr, c.texList);
        if (c.hold)
            m.flags |= DM_SCN_MODEL_HOLD_END;
        m.Update();
        EXPECT_FALSE(m.IsBuilt()) << "built before the draw thread ran its request";
        build(&m);
        ASSERT_TRUE(m.IsBuilt());
        // An instance exists only when there is something to play; a model with neither motion
        // goes without.
        EXPECT_EQ(m.inst != nullptr, c.motion || c.material);
        EXPECT_EQ(m.HasMotion(), c.motion);
        EXPECT_EQ(m.HasMaterialMotion(), c.material);
        // With no node motion there is nothing to move, so `play.frame` stays at 0 even for the
        // row with a material motion.
        m.SetFrame(3.0f);
        EXPECT_FLOAT_EQ(m.play.frame, c.motion ? 3.0f : 0.0f);
        // Rewound from 3, so that the ten updates below count from 0.
        m.SetFrame(0.0f);
        for (int i = 0; i < 10; ++i)
            m.Update();
        EXPECT_FLOAT_EQ(c.motion ? m.play.frame : m.materialPlay.frame, c.afterTenFrames);

        // The draw: a callback, played by the draw thread.
        clearDeviceCalls();
        m.Draw();
        drawFrame();
        EXPECT_GT(deviceCalls("DrawIndexedPrimitive"), 0);

        // The release: the buffers and the texture list, or the buffers
        // alone, asked for once a list recorded after the flush is drawn.
        const int backlog = kyDrawReqBacklog();
        // `IsBuilt` turns false at once, but a draw list recorded earlier may still use the
        // buffers. The steps below are written out in place of `release` to show the waiting:
        // nothing is requested after the first frame, the requests go out after the second, and
        // the third runs them.
        m.Flush();
        EXPECT_FALSE(m.IsBuilt());
        m.Update();
        drawFrame();
        m.Update();
        EXPECT_EQ(kyDrawReqBacklog(), backlog) << "asked for while a list may draw the model";
        EXPECT_FALSE(m.IsFlushed());
        drawFrame();
        m.Update();
        EXPECT_EQ(kyDrawReqBacklog() - backlog, c.texList ? 2 : 1);
        EXPECT_FALSE(m.IsFlushed()) << "freed before the release ran";
        drawFrame();
        m.Update();
        EXPECT_TRUE(m.IsFlushed());
        kyDrawFreeAllNow();
        EXPECT_EQ(kyHeapGetAllocCount(), blocks) << "a block of the model is left";
    }
}

// With start and end both at 10 there is no length to wrap by, so the model marks the play as
// `holdOnly`. The frame then stays at 10 through updates and through any `SetFrame`.
TEST_F(ScnComponents, AMotionWithoutASpanHoldsAtItsEnd) {
    AlignedBytes still(nodeMotion(10.0f, 10.0f));
    dmScnModel m;
    ASSERT_TRUE(
        m.Load(quad, quadSize, archive->data(), still.data(), still.size(), nullptr, 0, 0, 2));
    build(&m);
    ASSERT_TRUE(m.play.holdOnly);
    for (int i = 0; i < 5; ++i)
        m.Update();
    EXPECT_FLOAT_EQ(m.play.frame, 10.0f);
    m.SetFrame(1e9f);
    EXPECT_FLOAT_EQ(m.play.frame, 10.0f);
    // A frame too large for the span to move it ends at the end frame.
    dmScnModel n;
    ASSERT_TRUE(load(&n, true, false));
    build(&n);
    // In float arithmetic 1e30 minus 10 is still 1e30, so taking the span off again and again
    // would never bring this frame into range.
    n.SetFrame(1e30f);
    EXPECT_FLOAT_EQ(n.play.frame, 10.0f);
    // An ordinary overshoot wraps: 25 less two spans of 10 leaves 5.
    n.SetFrame(25.0f);
    EXPECT_FLOAT_EQ(n.play.frame, 5.0f);
    // Both models are run out here, while `still` and the fixture's data are alive.
    m.Flush();
    n.Flush();
    release(&m);
    release(&n);
}

// Both models are loaded from the same quad and so share one object, whose material hook they have
// to share too. The later model is called first and passes the call on to the earlier one. Once
// the later model is released, the earlier one has to go on working alone.
TEST_F(ScnComponents, ModelsSharingAnObjectChainTheirMaterialCalls) {
    std::vector<std::string> notes;
    NotingModel older(&notes, "older"), newer(&notes, "newer");
    ASSERT_TRUE(load(&older, false, false));
    ASSERT_TRUE(load(&newer, false, false));
    build(&older);
    build(&newer);
    ASSERT_EQ(older.source, newer.source);
    clearDeviceCalls();
    // Just the older model is drawn, yet the newer one hears of it first: the hook belongs to the
    // shared object and not to the model being drawn.
    older.Draw();
    drawFrame();
    ASSERT_FALSE(notes.empty());
    // Every material call passes through both models, so the notes come in pairs.
    EXPECT_EQ(notes.size() % 2, 0u);
    EXPECT_EQ(notes[0], "newer");
    EXPECT_EQ(notes[1], "older");
    // The library's set-up ran after both: the mesh was drawn.
    EXPECT_GT(deviceCalls("DrawIndexedPrimitive"), 0);
    newer.Flush();
    // The newer model is run out completely before the next draw, which must then find no trace of
    // it in the chain.
    release(&newer);
    notes.clear();
    older.Draw();
    drawFrame();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes[0], "older");
    for (const std::string& n : notes)
        EXPECT_EQ(n, "older");
    older.Flush();
    release(&older);
}

// Hiding and pausing are independent. Hidden, two updates still take the motion from 0 to 2, but
// no draw reaches the device; paused, a further update leaves it at 2 while the draw goes through.
TEST_F(ScnComponents, HiddenStillAdvancesAndPausedStillDraws) {
    dmScnModel m;
    ASSERT_TRUE(load(&m, true, false));
    build(&m);
    m.Hide();
    m.Update();
    m.Update();
    EXPECT_FLOAT_EQ(m.play.frame, 2.0f);
    clearDeviceCalls();
    m.Draw();
    drawFrame();
    EXPECT_EQ(deviceCalls("DrawIndexedPrimitive"), 0);
    m.Show();
    m.Pause();
    m.Update();
    EXPECT_FLOAT_EQ(m.play.frame, 2.0f);
    // The count was 0 after the hidden draw, so any call found now comes from this one.
    m.Draw();
    drawFrame();
    EXPECT_GT(deviceCalls("DrawIndexedPrimitive"), 0);
    m.Flush();
    release(&m);
}

// Follows an effect from load through a stop to a second instance, which has to carry the
// placement given to the first. Each frame is an `Update` followed by `kyEffectCollect`.
TEST_F(ScnComponents, AStoppedEffectIsMadeAgainInPlaceOnceItHasEnded) {
    AlignedBytes data(endlessEffect());
    ASSERT_EQ(kyEffectDataRelocateInBlock(data.data(), data.size()), 1);
    AlignedBytes textures(dkWriteTextureArchive("FX", 0xFFFF));
    ASSERT_EQ(kyArcSetupInBlock(textures.data(), textures.size()), 1);

    dmScnEffect e;
    // Missing data is refused, and the same component can still be loaded on the next line.
    EXPECT_FALSE(e.Load(nullptr, textures.data(), nullptr, 0, 0));
    ASSERT_TRUE(e.Load(data.data(), textures.data(), nullptr, 0, 0));
    EXPECT_EQ(e.flags, DM_SCN_HELD);  // waits for its textures
    // No instance has been built yet, so the component has to keep these values itself. They are
    // checked on the instance made after the stop.
    e.SetPosition(5.0f, 6.0f, 7.0f);
    e.SetScale(2.0f);
    build(&e);
    ASSERT_TRUE(e.IsBuilt());
    ASSERT_NE(e.texList, nullptr);
    // Some frames of emission, so that there are particles to die out when the stop comes.
    for (int i = 0; i < 5; ++i) {
        e.Update();
        kyEffectCollect();
    }
    // The stop ends the emission but lets living particles finish. With a life of ten frames that
    // takes at least ten updates; the limit of 40 turns an effect that never ends into a failure,
    // not a hang.
    e.flags |= DM_SCN_EFFECT_STOP;
    int frames = 0;
    for (; frames < 40 && !e.HasFinished(); ++frames) {
        e.Update();
        kyEffectCollect();
    }
    ASSERT_TRUE(e.HasFinished()) << "the particles never died out";
    EXPECT_GE(frames, 10);
    // Still stopped while the request stands.
    e.Update();
    kyEffectCollect();
    EXPECT_TRUE(e.HasFinished());
    // Clearing the request is enough: the next `Update` makes the new instance, with no second
    // `Load`.
    e.flags &= ~DM_SCN_EFFECT_STOP;
    e.Update();
    kyEffectCollect();
    ASSERT_NE(e.instance, nullptr);
    EXPECT_FLOAT_EQ(e.instance->position.x, 5.0f);
    EXPECT_FLOAT_EQ(e.instance->position.y, 6.0f);
    EXPECT_FLOAT_EQ(e.instance->position.z, 7.0f);
    EXPECT_FLOAT_EQ(e.instance->scale, 2.0f);
    EXPECT_TRUE((e.step.Is<dmScnEffect, &dmScnEffect::StepRun>(&e)));
    // Drawn at once under its key.
    e.drawValue = 0x10001004;
    e.flags |= DM_SCN_EFFECT_NOW;
    for (int i = 0; i < 3; ++i)
        e.Update();
    e.Draw();
    bool recorded = false;
    for (const KY_DRAW_CMD& cmd : recordedCommands())
        recorded = recorded || cmd.key == 0x10001004;
    EXPECT_TRUE(recorded);
    e.Flush();
    EXPECT_FALSE(e.IsFlushed());
    release(&e);
    EXPECT_TRUE(e.IsFlushed());
    EXPECT_EQ(e.instance, nullptr);
}

// A failed `Build` leaves the tree unbuilt but usable: after no data and then a part that cannot
// be made, the same object builds part 56. Trees need no draw frame on either side, so they are
// held straight after `Build` and flushed straight after `Flush`.
TEST_F(ScnComponents, TreesThatCannotBeMadeStayUnbuilt) {
    AlignedBytes menu(dkWriteWorldMapMenuArchive());
    ASSERT_EQ(kyArcSetupInBlock(menu.data(), menu.size()), 1);
    const void* anim = kyArcGetByIndex(menu.data(), 0, nullptr);
    dmScnAnim2D tree;
    EXPECT_FALSE(tree.Build());  // no data
    tree.data = anim;
    tree.part = 500;
    EXPECT_FALSE(tree.Build());
    EXPECT_FALSE(tree.IsBuilt());
    tree.Update();  // nothing to run
    tree.part = 56;
    ASSERT_TRUE(tree.Build());
    EXPECT_EQ(tree.flags, DM_SCN_HELD);
    tree.Flush();
    EXPECT_TRUE(tree.IsFlushed());
}

TEST_F(ScnComponents, GroupsOfFourFollowTheirFirstChildAndGroupsOfNineFade) {
    AlignedBytes menu(dkWriteWorldMapMenuArchive());
    ASSERT_EQ(kyArcSetupInBlock(menu.data(), menu.size()), 1);
    const void* anim = kyArcGetByIndex(menu.data(), 0, nullptr);

    dmScnGroup4 cursor;
    // The first part goes to child 0, the one the other three follow.
    const int32_t cursorParts[4] = {56, 53, 54, 55};
    cursor.flags = DM_SCN_HELD;
    // Child 0 not yet built: the others follow the origin.
    ASSERT_TRUE(cursor.BuildChildren(1, anim, nullptr, cursorParts + 1, 3, false));
    cursor.Update();
    EXPECT_FLOAT_EQ(cursor.child[1].offset[0], 0.0f);
    // The first argument is the child to begin at and the fifth the number of parts, so this adds
    // the leader to the three children already made.
    ASSERT_TRUE(cursor.BuildChildren(0, anim, nullptr, cursorParts, 1, false));
    cursor.child[0].offset[0] = 100.0f;
    cursor.child[0].offset[1] = 50.0f;
    // The leader lands at its offset plus its own place, (100 + 170, 50 + 40) = (270, 90), and the
    // update hands that point to the others as their offset.
    cursor.Update();
    float x = 0, y = 0;
    ASSERT_TRUE(cursor.child[0].GetPosition(&x, &y));
    EXPECT_FLOAT_EQ(x, 270.0f);  // the part stands at (170, 40) of its offset
    EXPECT_FLOAT_EQ(y, 90.0f);
    for (int i = 1; i < 4; ++i) {
        EXPECT_FLOAT_EQ(cursor.child[i].offset[0], 270.0f) << i;
        EXPECT_FLOAT_EQ(cursor.child[i].offset[1], 90.0f) << i;
        float cx = 0, cy = 0;
        ASSERT_TRUE(cursor.child[i].GetPosition(&cx, &cy));
        float px, py, hw, hh;
        // A follower adds its own place to the offset it was given, so `px` is what sets it apart
        // from the leader.
        dkWorldMapMenuPlace(cursorParts[i], &px, &py, &hw, &hh);
        EXPECT_FLOAT_EQ(cx, 270.0f + px) << i;
    }
    cursor.Flush();
    EXPECT_TRUE(cursor.IsFlushed());
    EXPECT_FALSE(cursor.child[0].IsBuilt());

    dmScnGroup9 overlay;
    const int32_t overlayParts[9] = {64, 67, 72, 70, 66, 69, 65, 71, 68};
    ASSERT_TRUE(overlay.BuildChildren(0, anim, nullptr, overlayParts, 9, true));
    overlay.flags = DM_SCN_HELD;
    // Starts the counter at 15, one short of its top: the first update brings it to 16 and the
    // second shows that it goes no further.
    overlay.ShowNow();
    EXPECT_FLOAT_EQ(overlay.fade, 15.0f);
    overlay.Update();
    EXPECT_FLOAT_EQ(overlay.fade, 16.0f);
    overlay.Update();
    EXPECT_FLOAT_EQ(overlay.fade, 16.0f);
    for (dmScnAnim2D& c : overlay.child)
        EXPECT_FLOAT_EQ(c.tree->time, 16.0f);  // paused: the counter is their time
    // Without this bit the counter runs down. From 16 in steps of one it needs 16 updates, and the
    // remaining ones of the 20 show that it stops at 0.
    overlay.flags &= ~DM_SCN_FADE_IN;
    for (int i = 0; i < 20; ++i)
        overlay.Update();
    EXPECT_FLOAT_EQ(overlay.fade, 0.0f);
    EXPECT_FLOAT_EQ(overlay.child[4].tree->time, 0.0f);
    overlay.Flush();
}

// Counts the live tasks around each stage: a refused build starts none, an accepted build or flush
// does its work in tasks that end by themselves, and the count comes back to where it began.
TEST_F(ScnComponents, ResourcesAreBuiltAndReleasedThroughServiceTasks) {
    auto liveTasks = [] { return kyTaskGetMainList()->count; };
    const int tasks = liveTasks();
    dmScnRenderPass pass;
    EXPECT_FALSE(pass.Build(nullptr, 0, nullptr, 0));  // no shader code: nothing starts
    EXPECT_EQ(liveTasks(), tasks);
    EXPECT_TRUE(pass.IsFlushed());

    AlignedBytes archive(dkWriteWorldMapArchive());
    ASSERT_EQ(kyArcSetupInBlock(archive.data(), archive.size()), 1);
    KY_ARC_ENTRY* vsEntry = nullptr;
    KY_ARC_ENTRY* psEntry = nullptr;
    void* vs = kyArcGetByIndex(archive.data(), 95, &vsEntry);
    void* ps = kyArcGetByIndex(archive.data(), 96, &psEntry);
    dmScnShaderPair cut;
    EXPECT_FALSE(cut.Build(vs, vsEntry->size / 2, ps, psEntry->size));  // not whole
    ASSERT_TRUE(pass.Build(vs, vsEntry->size, ps, psEntry->size));
    // The three tasks all belong to `pass`, so this also shows that the refused `cut` started
    // none.
    EXPECT_EQ(liveTasks(), tasks + 3);
    EXPECT_FALSE(pass.IsBuilt());
    // Tasks run before the frame, so that what they request can be served by the draw thread and
    // found done in the next round.
    for (int i = 0; i < 6 && !pass.IsBuilt(); ++i) {
        runTasks();
        drawFrame();
    }
    ASSERT_TRUE(pass.IsBuilt());
    // One more pass lets the last service task leave the list before it is counted.
    runTasks();
    EXPECT_EQ(liveTasks(), tasks);  // every service task ended
    EXPECT_NE(pass.shaders.vertexShader, nullptr);
    EXPECT_NE(pass.scene.set.colorSurfaces[0], nullptr);
    EXPECT_EQ(pass.scene.set.width, 1280);

    pass.Flush();
    EXPECT_FALSE(pass.IsBuilt());
    for (int i = 0; i < 6 && !pass.IsFlushed(); ++i) {
        runTasks();
        drawFrame();
    }
    EXPECT_TRUE(pass.IsFlushed());
    runTasks();
    EXPECT_EQ(liveTasks(), tasks);
    EXPECT_EQ(pass.shaders.vertexShader, nullptr);
    EXPECT_EQ(pass.scene.set.colorSurfaces[0], nullptr);
}

// A quad is built and flushed on the spot, with no request to wait for. `Draw` records a copy, so
// later changes to the quad do not reach a drawing already recorded.
TEST_F(ScnComponents, QuadsDrawACopyOfTheirRecord) {
    dmScnQuad quad;
    quad.Build();
    EXPECT_TRUE(quad.IsBuilt());
    // Bit 0 of `i` gives x and bit 1 gives y, so the corners are (0,0), (1,0), (0,1) and (1,1).
    // Alpha is the low byte of the colour and starts at 0.
    for (int i = 0; i < 4; ++i)
        quad.SetCorner(i, float(i & 1), float(i >> 1), 0xFFFFFF00u);
    // 128 is 0x80, which replaces the low byte of every corner and turns blending on. At 255 the
    // quad is opaque and blending goes off again.
    quad.SetAlpha(128);
    EXPECT_EQ(quad.quad.record.prim.blend, 1);
    for (const DM_SCN_QUAD_VERTEX& v : quad.quad.vertices)
        EXPECT_EQ(v.color, 0xFFFFFF80u);
    quad.SetAlpha(255);
    EXPECT_EQ(quad.quad.record.prim.blend, 0);
    clearDeviceCalls();
    quad.Draw();
    quad.SetAlpha(0);  // after the recording: the copy is drawn as it was
    drawFrame();
    EXPECT_GT(deviceCalls("DrawPrimitiveUP") + deviceCalls("DrawPrimitive"), 0);
    quad.Hide();
    clearDeviceCalls();
    quad.Draw();
    drawFrame();
    EXPECT_EQ(deviceCalls("DrawPrimitiveUP") + deviceCalls("DrawPrimitive"), 0);
    quad.Flush();
    EXPECT_FALSE(quad.IsBuilt());
}
