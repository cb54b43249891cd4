// Model draw commands on the null backend: matrices, flag words and masks
// handed to the drawer, immediate forms, tinting, motions and motion
// instances, material copies, transparent parts in the sorted pass, and
// instances destroyed while a list that drew them is still to be drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_thread.h"
#include "library/zu/zu_matmotion.h"
#include "tests/morwell/drawcmd_fixture.h"

namespace {

constexpr uint32_t kKey = 0x10;

// Node 1 hidden at every frame.
DkChannel hideNode1() {
    // One constant key at frame 0 holds the value 0, and the last argument aims the channel at
    // node 1.
    return everywhereChannel(ZU_CHANNEL_VISIBILITY, ZU_KEY_CONSTANT, {dkKeyInt(0, 1)}, 1);
}

// A material motion that sets the diffuse red of `material`.
DkMotion diffuseMotion(float red, int material = 0) {
    // The channel has a single key, so the red is the same at whichever frame a test sets, or at
    // frame 0 if it sets none.
    DkMotion m;
    m.flags = ZU_MOTION_MATERIAL | ZU_PLAY_CLAMP;
    m.start = 0.0f;
    m.end = 10.0f;
    m.channels = {everywhereChannel(0x200, ZU_KEY_LINEAR, {dkKeyFloat(0, red)}, material)};
    return m;
}

// Positions come out of a chain of matrix products, so they are compared with a small tolerance
// and not for equality.
void expectAt(const SeenMesh& s, float x, float y, float z) {
    EXPECT_NEAR(x, s.position.x, 1e-5f);
    EXPECT_NEAR(y, s.position.y, 1e-5f);
    EXPECT_NEAR(z, s.position.z, 1e-5f);
}

class DrawModel : public DrawCmdDevice {
protected:
    // Both files hold the same two-node model and differ only in the flag. At rest node 0 stands
    // at x = 0 and node 1 at x = 1, so each draw of a model normally yields two records in
    // seenMeshes, in node order.
    DrawModel()
        : opaque({modelChunk(twoNodeModel(false))}), clear({modelChunk(twoNodeModel(true))}) {}

    PreparedFile opaque;
    PreparedFile clear;  // with transparent parts
};

// Four matrices meet in one position: the node's own, the stack top copied at the push, the stack
// top at play and the view. Scaling by 2 and moving by 1 do not commute, so the order shows: node
// 1 lands at 1 x 2 + 1 = 3, while the reverse order would give (1 + 1) x 2 = 4.
TEST_F(DrawModel, RecordedModelsTakeTheirMatrixThenTheDrawTopThenTheView) {
    using Push = void (*)(uint32_t, const ZUS_OBJECT*, const ZUS_TEXLIST*, uint32_t, uint32_t,
                          ZU_MATERIAL_CALLBACK);
    for (const Push push : {kyDrawPushObject, kyDrawPushObject2}) {
        seenMeshes.clear();
        kyMatrixReset();
        const ZUS_MATRIX recorded = scale(2);
        kyMatrixPush(&recorded);
        push(kKey, opaque.object(), nullptr, 0x10000, 0x40, recordMesh);
        // Clearing the stack here proves that the command took its own copy of the scale at the
        // push.
        kyMatrixReset();
        const ZUS_MATRIX drawTop = translate(1, 0, 0);
        kyMatrixPush(&drawTop);
        // Replaces the view that puts the models of the other tests at z = -10.
        kyViewMatrix = translate(0, 0, -5);
        // Set after the push, so the bit can reach the drawer's flags only if the live render
        // state is read at play.
        kyRenderStateSetColor1(1, 1, 1, 1);  // switches its override bit on
        play(kKey, 0x20000, 0x80);

        ASSERT_EQ(2u, seenMeshes.size());
        expectAt(seenMeshes[0], 1, 0, -5);
        expectAt(seenMeshes[1], 3, 0, -5);  // (1 x 2 + 1, 0, 0 - 5)
        for (const SeenMesh& s : seenMeshes) {
            EXPECT_EQ(0x305u, s.mask);
            // Flag words given at the push and at play are joined by OR, and the override bits of
            // the render state go into the first word alone. The second word is 0x40 | 0x80 =
            // 0xC0.
            EXPECT_EQ(0x10000u | 0x20000u | KY_RS_COLOR1, s.flagsA);
            EXPECT_EQ(0xC0u, s.flagsB);
        }
        EXPECT_EQ(0, kyDrawGetSortedCount()) << "no transparent parts";
        EXPECT_EQ(1u, kyMatrixGetStack()->depth) << "the handler pops what it pushed";
        EXPECT_EQ(nullptr, zuGetMaterialCallback()) << "the set-up is reset after the draw";
        // The top of the loop resets only the matrices, so the colour override has to be taken off
        // here before the other push form is tried.
        kyRenderStateReset();
    }
}

TEST_F(DrawModel, ImmediateFormsDrawAtOnceUnderTheDrawTop) {
    const ZUS_MATRIX top = translate(0, 2, 0);
    kyMatrixPush(&top);
    kyDrawObjectNow(opaque.object(), nullptr, 0, 0, recordMesh);
    kyDrawObjectNow2(opaque.object(), nullptr, 0, 0, recordMesh);
    ASSERT_EQ(4u, seenMeshes.size());
    // Each call adds two records, so indices 1 and 3 are node 1 of the first and of the second
    // form. The y of 2 comes from the stack top and the z of -10 from the view.
    expectAt(seenMeshes[1], 1, 2, -10);
    expectAt(seenMeshes[3], 1, 2, -10);
    kyDrawObjectNow(nullptr, nullptr, 0, 0, recordMesh);  // nothing to draw
    EXPECT_EQ(4u, seenMeshes.size());
}

// A model with transparent parts is drawn twice, once at play and once in the sorted pass under a
// different mask. The render state is changed between the two, which tells the saved state from
// the live one.
TEST_F(DrawModel, TransparentPartsAreDrawnInTheSortedPassUnderTheirSavedState) {
    kyDrawPushObject(kKey, clear.object(), nullptr, 0x10000, 0, recordMesh);
    kyDrawPushObject(kKey, opaque.object(), nullptr, 0x10000, 0, recordMesh);
    // Switched on after both pushes, so the state the deferred part saves is the one in force at
    // play, not the one at the push.
    kyRenderStateSetColor2(1, 1, 1, 1);
    play(kKey);
    EXPECT_EQ(4u, seenMeshes.size());
    EXPECT_EQ(1, kyDrawGetSortedCount()) << "only the model with transparent parts is deferred";

    // A mode of -1 turns the override off. From here on KY_RS_COLOR2 can come only from the state
    // saved with the deferred item.
    kyRenderStateSetColor2(-1, 0, 0, 0);  // off again before the pass
    seenMeshes.clear();
    kyDrawFlushSorted();
    ASSERT_EQ(2u, seenMeshes.size());
    EXPECT_EQ(0x302u, seenMeshes[0].mask);
    EXPECT_EQ(0x10000u | KY_RS_COLOR2, seenMeshes[0].flagsA);
    EXPECT_EQ(KY_RS_COLOR2, seenMeshes[0].state.flags[0]);
    expectAt(seenMeshes[1], 1, 0, -10);
    EXPECT_EQ(0, kyDrawGetSortedCount());
    EXPECT_EQ(0u, kyRenderStateGet(nullptr)->flags[0]) << "the state before the pass is back";
}

// The nearer model is pushed first, so drawing in push order would fail. With the view at -10 the
// keys are (1.5 + 10) x 100 = 1150 and (1.5 + 20) x 100 = 2150, and the larger key goes first.
TEST_F(DrawModel, DeferredModelsSortByRadiusLessViewDepth) {
    // Keys (1.5 - z) x 100: the model at view z = -20 is drawn before the one at -10.
    for (const float z : {0.0f, -10.0f}) {
        // The x offset of 0.5 marks the far model, so a record can be told apart by more than its
        // depth.
        const ZUS_MATRIX at = translate(z == 0.0f ? 0.0f : 0.5f, 0, z);
        kyMatrixPush(&at);
        kyDrawPushObject(kKey, clear.object(), nullptr, 0, 0, recordMesh);
        kyMatrixPop();
    }
    play(kKey);
    seenMeshes.clear();
    kyDrawFlushSorted();
    ASSERT_EQ(4u, seenMeshes.size());
    expectAt(seenMeshes[0], 0.5f, 0, -20);
    expectAt(seenMeshes[2], 0, 0, -10);
}

// The tint lives only for the length of the draw: it is laid over the render state, seen by the
// drawer, saved with the deferred part and then taken back.
TEST_F(DrawModel, TintedModelsDrawUnderTheirOverridesAndRestoreTheState) {
    KY_RENDER_STATE before;
    // With a pointer the call fills in a copy; with null, as further down, the returned pointer is
    // used to read the live state.
    kyRenderStateGet(&before);
    const ZUS_VECTOR4 s = {1, 1, 2, 1};
    kyDrawPushObjectTinted(kKey, clear.object(), nullptr, &s, 0.5f, 0.25f, 0.125f, 0.75f, 0.1f,
                           0.2f, 7, KY_RS_COLOR1 | KY_RS_ALPHA | KY_RS_TEXOFFSET, 0, recordMesh);
    play(kKey);
    ASSERT_EQ(2u, seenMeshes.size());
    const KY_RENDER_STATE& t = seenMeshes[0].state;
    EXPECT_EQ(3, t.color1.mode);
    EXPECT_EQ(0.5f, t.color1.r);
    EXPECT_EQ(0.125f, t.color2.b);
    EXPECT_EQ(3, t.alphaMode);
    EXPECT_EQ(0.75f, t.alpha);
    EXPECT_EQ(1, t.texOffset[0].mode);
    EXPECT_EQ(0.2f, t.texOffset[0].v);
    // The push asked for KY_RS_COLOR1 alone among the colours, yet both colour bits are set: the
    // one request switches on both colour overrides, the scale vector and the r, g, b values being
    // passed together.
    EXPECT_EQ(KY_RS_COLOR1 | KY_RS_COLOR2 | KY_RS_ALPHA | KY_RS_TEXOFFSET, t.flags[0]);
    // Comparing the whole structure catches a leak in a field that the checks above do not name.
    EXPECT_EQ(0, std::memcmp(&before, kyRenderStateGet(nullptr), sizeof before));

    // The deferred part keeps the tinted state.
    seenMeshes.clear();
    kyDrawFlushSorted();
    ASSERT_EQ(2u, seenMeshes.size());
    // The live state was already shown to be back to its old value, so 0.75 must come from the
    // copy saved with the item.
    EXPECT_EQ(0.75f, seenMeshes[0].state.alpha);
    EXPECT_EQ(0, std::memcmp(&before, kyRenderStateGet(nullptr), sizeof before));
}

// With node 1 hidden each draw leaves exactly one record, so the counts show the visibility
// channel at work and the x of 2 shows the translation.
TEST_F(DrawModel, MotionDrawsArePosedByTheirMotionAndHideItsNodes) {
    DkMotion hiding = moveMotion(2);
    hiding.channels.push_back(hideNode1());
    PreparedFile file({modelChunk(twoNodeModel(false)), motionChunk(hiding)});
    ASSERT_NE(nullptr, file.motion());
    kyDrawPushObjectMotion(kKey, file.motion(), 3.0f, file.object(), nullptr, 0, 0, recordMesh);
    kyDrawPushObjectMotion2(kKey, file.motion(), 3.0f, file.object(), nullptr, 0, 0, recordMesh);
    play(kKey);
    ASSERT_EQ(2u, seenMeshes.size()) << "node 1 is hidden";
    expectAt(seenMeshes[0], 2, 0, -10);
    expectAt(seenMeshes[1], 2, 0, -10);
    seenMeshes.clear();
    kyDrawObjectMotionNow(file.motion(), 3.0f, file.object(), nullptr, 0, 0, recordMesh);
    kyDrawObjectMotionNow2(file.motion(), 3.0f, file.object(), nullptr, 0, 0, recordMesh);
    EXPECT_EQ(2u, seenMeshes.size());

    // Without a node motion the model stands in its rest pose.
    seenMeshes.clear();
    // The same model without a motion shows both nodes again, so the hiding belonged to the
    // earlier draws and left no mark on the object.
    kyDrawObjectMotionNow(nullptr, 3.0f, file.object(), nullptr, 0, 0, recordMesh);
    ASSERT_EQ(2u, seenMeshes.size());
    expectAt(seenMeshes[0], 0, 0, -10);
    expectAt(seenMeshes[1], 1, 0, -10);
}

class DrawMotionModel : public DrawModel {
protected:
    // The two motions end up at different x values, 1.5 and 2.5, so a position tells which motion
    // index was played. Only index 1 hides node 1.
    DrawMotionModel() : motions(motionFile({moveMotion(1.5f), hidingMotion()})) {}
    static DkMotion hidingMotion() {
        DkMotion m = moveMotion(2.5f);
        m.channels.push_back(hideNode1());
        return m;
    }
    FileBlock motions;
};

// Two lifetimes are checked: the pose, copied into the command at the push, and the instance
// memory, which stays allocated until the lists that might draw it have gone by.
TEST_F(DrawMotionModel, TheRecordedPoseIsACopyAndTheInstanceMayGoAtOnce) {
    KY_MOTION_INST* inst = kyMotionCreate(opaque.object(), 4, 0, 0);
    ASSERT_NE(nullptr, inst);
    kyMotionAttachFile(inst, 0, motions.data(), motions.size());
    kyMotionSetMotion(inst, 0, 0);
    kyMotionUpdate(inst, 0.0f, 1.0f);
    kyDrawPushMotionModel(kKey, inst, nullptr, 0, 0, recordMesh);
    // Changed and destroyed before the list is drawn: the command keeps its copy.
    inst->result[0].translation.x = 9.0f;
    const int blocks = kyHeapGetAllocCount();
    kyMotionDestroy(inst);
    EXPECT_EQ(blocks, kyHeapGetAllocCount()) << "freed only once no list can draw it";
    EXPECT_EQ(1, kyDrawPendingFreeCount());
    play(kKey);
    ASSERT_EQ(2u, seenMeshes.size());
    expectAt(seenMeshes[0], 1.5f, 0, -10);
    // Node 1 follows node 0: the motion's 1.5 plus its own offset of 1 gives 2.5.
    expectAt(seenMeshes[1], 2.5f, 0, -10);
    play(kKey);  // a list recorded after the destroy
    kyDrawListSwap();
    EXPECT_EQ(0, kyDrawPendingFreeCount());
    // The whole instance goes back as one heap block, hence a drop of exactly one.
    EXPECT_EQ(blocks - 1, kyHeapGetAllocCount());
}

TEST_F(DrawMotionModel, ChannelZerosMotionHidesNodes) {
    KY_MOTION_INST* inst = kyMotionCreate(opaque.object(), 4, 0, 0);
    ASSERT_NE(nullptr, inst);
    kyMotionAttachFile(inst, 0, motions.data(), motions.size());
    // Channel 0 is given motion index 1, the one that moves to 2.5 and hides node 1.
    kyMotionSetMotion(inst, 0, 1);
    kyMotionUpdate(inst, 0.0f, 1.0f);
    kyDrawMotionModelNow(inst, nullptr, 0, 0, recordMesh);
    ASSERT_EQ(1u, seenMeshes.size());
    expectAt(seenMeshes[0], 2.5f, 0, -10);
    kyMotionDestroy(inst);
}

// Handler -11 draws the plain pose and -12 the pose with animated materials. Which of them the
// same push records depends on whether the instance has a material copy yet.
TEST_F(DrawMotionModel, MaterialMotionsDrawAnAnimatedCopyOfTheMaterials) {
    FileBlock materials(motionFile({diffuseMotion(0.9f)}, "QZMA"));
    KY_MOTION_INST* inst = kyMotionCreate(opaque.object(), 4, 4, 0);
    ASSERT_NE(nullptr, inst);
    kyMotionAttachFile(inst, 0, motions.data(), motions.size());

    // Without a material copy the command falls back to the plain pose draw.
    kyDrawPushMotionModelMaterial(kKey, inst, nullptr, 0, 0, recordMesh);
    // A list can be searched for commands only after it has been swapped out of recording and
    // acquired.
    kyDrawListSwap();
    kyDrawListAcquire();
    EXPECT_EQ(1, kyDrawHasCommand(kKey, -11));
    EXPECT_EQ(0, kyDrawHasCommand(kKey, -12));

    // The return value is the number of motions taken from the file. Attaching also builds the
    // work copy that the next push relies on.
    EXPECT_EQ(1, kyMotionAttachMaterialFile(inst, 0, materials.data(), materials.size()));
    ASSERT_NE(nullptr, inst->materialCopy);
    kyMotionSetMaterialFrame(inst, 2.0f);
    kyDrawPushMotionModelMaterial(kKey, inst, nullptr, 0, 0, recordMesh);
    play(kKey);
    EXPECT_EQ(1, kyDrawHasCommand(kKey, -12));
    ASSERT_EQ(2u, seenMeshes.size());
    EXPECT_FLOAT_EQ(0.9f, seenMeshes[0].diffuse) << "the copy's material";
    // The shared object still holds 0.25, while the drawn material had 0.9: the motion writes to
    // the instance's copy, so other users of the model see no change.
    const ZUS_MATERIAL* own = zuGetEntryMaterial(opaque.object()->materials.get());
    EXPECT_EQ(0.25f, own->color.get()->diffuse[0]) << "the shared object is left alone";

    seenMeshes.clear();
    kyDrawMotionModelMaterialNow(inst, nullptr, 0, 0, recordMesh);
    ASSERT_EQ(2u, seenMeshes.size());
    EXPECT_FLOAT_EQ(0.9f, seenMeshes[1].diffuse);
    kyMotionDestroy(inst);
}

// No node motion is attached and no material frame is set. The instance is destroyed only after
// the sorted pass.
TEST_F(DrawMotionModel, DeferredMaterialDrawsKeepTheirCopy) {
    FileBlock materials(motionFile({diffuseMotion(0.9f)}, "QZMA"));
    KY_MOTION_INST* inst = kyMotionCreate(clear.object(), 4, 4, 0);
    ASSERT_NE(nullptr, inst);
    kyMotionAttachMaterialFile(inst, 0, materials.data(), materials.size());
    kyDrawPushMotionModelMaterial(kKey, inst, nullptr, 0, 0, recordMesh);
    play(kKey);
    seenMeshes.clear();
    kyDrawFlushSorted();
    ASSERT_EQ(2u, seenMeshes.size());
    EXPECT_EQ(0x302u, seenMeshes[0].mask);
    EXPECT_FLOAT_EQ(0.9f, seenMeshes[0].diffuse);
    kyMotionDestroy(inst);
}

// ---- material motions of the instance ----

DkModel twoMaterialModel() {
    DkModel m = twoNodeModel(false);
    // The second material starts as a twin of the first, so both begin with the diffuse red of
    // 0.25 that the test below expects before the motion is applied.
    m.materials.push_back(m.materials[0]);
    m.subobjects[0].meshes[1].material = 1;
    return m;
}

// The size of the work copy depends on how many materials the selected motion touches, so choosing
// another slot can require a larger copy.
TEST_F(DrawMotionModel, ASlotNeedingMoreRoomGrowsTheWorkCopy) {
    PreparedFile model({modelChunk(twoMaterialModel())});
    DkMotion both = diffuseMotion(0.5f, 0);
    both.channels.push_back(diffuseMotion(0.6f, 1).channels[0]);
    FileBlock materials(motionFile({diffuseMotion(0.9f, 0), both}, "QZMA"));
    KY_MOTION_INST* inst = kyMotionCreate(model.object(), 0, 4, 0);
    ASSERT_NE(nullptr, inst);
    EXPECT_EQ(2, kyMotionAttachMaterialFile(inst, 0, materials.data(), materials.size()));
    const size_t one = zuCalcObjectMaterialCopySize(model.object(), inst->materialMotions[0]);
    const size_t two = zuCalcObjectMaterialCopySize(model.object(), inst->materialMotions[1]);
    // Without this difference in size the growth checked below would prove nothing.
    ASSERT_LT(one, two);
    EXPECT_EQ(static_cast<int32_t>(one), inst->materialCopySize);
    // Besides enlarging the copy, selecting a slot sets the material frame back to 0.
    kyMotionSelectMaterial(inst, 1);
    EXPECT_EQ(static_cast<int32_t>(two), inst->materialCopySize);
    EXPECT_EQ(0.0f, inst->materialFrame);

    // Applied on the draw thread only.
    kyMotionSetMaterialFrame(inst, 1.0f);
    // The draw thread id does not match this thread yet, so the call leaves the copy at 0.25.
    kyMotionApplyMaterial(inst);
    // This points into the work copy, so it is looked up after the slot change that grew it.
    const ZUS_MATERIAL* copied = zuGetEntryMaterial(zuGetDrawMaterialEntry(inst->materialCopy, 1));
    EXPECT_EQ(0.25f, copied->color.get()->diffuse[0]);
    kyDrawThreadId.store(GetCurrentThreadId());
    kyMotionApplyMaterial(inst);
    // The id is global, so it is cleared again before other tests run.
    kyDrawThreadId.store(0);
    EXPECT_FLOAT_EQ(0.6f, copied->color.get()->diffuse[0]);
    kyMotionDestroy(inst);
}

// The table has four slots and filling starts at 2, so members a and b take slots 2 and 3, while c
// finds no room and costs one line in the log.
TEST_F(DrawMotionModel, ArchiveMembersTakeOneSlotEachUpToTheCapacity) {
    const DkBytes a = motionFile({diffuseMotion(0.1f)}, "QZMA");
    const DkBytes b = motionFile({diffuseMotion(0.2f)}, "QZMA");
    FileBlock arc(dkWriteKyb({{"a.mat", a}, {"b.mat", b}, {"c.mat", a}}));
    // The archive is relocated before it is handed to the instance.
    ASSERT_EQ(1, kyArcRelocate(arc.data()));
    KY_MOTION_INST* inst = kyMotionCreate(opaque.object(), 0, 4, 0);
    ASSERT_NE(nullptr, inst);
    testing::internal::CaptureStderr();
    EXPECT_EQ(2, kyMotionAttachMaterialArchive(inst, 2, arc.data()));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, std::count(log.begin(), log.end(), '\n')) << log;
    // The first slot filled also becomes the selected one.
    EXPECT_EQ(2, inst->materialSlot);
    EXPECT_EQ(inst->materialMotions[2], kyMotionGetMaterial(inst));
    EXPECT_NE(nullptr, inst->materialMotions[3]);
    EXPECT_EQ(nullptr, inst->materialMotions[1]);
    EXPECT_EQ(10.0f, kyMotionGetMaterialEndFrame(inst));
    testing::internal::CaptureStderr();
    // Valid slots are 0 to 3. A refused call logs something and keeps the old selection.
    kyMotionSelectMaterial(inst, 4);  // outside the table: refused
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    EXPECT_EQ(2, inst->materialSlot);
    kyMotionDestroy(inst);
}

}  // namespace
