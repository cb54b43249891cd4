// Motion instances: bank placement and ids, bad ids, the table capacity,
// channel evaluation and blending; the per-thread matrix stacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_thread.h"
#include "tests/morwell/motion_fixture.h"

namespace {

// Each motion has its own start frame and its own x for node 0, so either number tells which
// motion was selected: file A has starts 10, 20, 30 with x 1, 2, 3, and file B has 40, 50 with 4,
// 5.
class MotionInst : public MotionHeap {
protected:
    MotionInst()
        : model({modelChunk(chainModel(2))}),
          bytesA(motionFile({moveMotion(1, 10), moveMotion(2, 20), moveMotion(3, 30)})),
          bytesB(motionFile({moveMotion(4, 40), moveMotion(5, 50)})),
          fileA(bytesA),
          fileB(bytesB) {}

    float x(const ZUS_NODE_TRANSFORM* pose) const { return pose->translation.x; }

    PreparedFile model;
    // Declared before the blocks because members are initialized in this order and fileA and fileB
    // copy from these. They stay as written whatever attaching does to the blocks, so an archive
    // can be built from them.
    DkBytes bytesA;
    DkBytes bytesB;
    FileBlock fileA;
    FileBlock fileB;
};

// One table holds the motions of all banks, and each bank points at its own stretch of it.
TEST_F(MotionInst, BanksAreListedAfterEveryListAndIdsSelectBankAndIndex) {
    KY_MOTION_INST* inst = kyMotionCreate(model.object(), 10, 2, 0);
    ASSERT_NE(nullptr, inst);
    EXPECT_EQ(12, inst->motionCapacity);  // rounded up to a multiple of 4
    EXPECT_EQ(4, inst->materialCapacity);
    EXPECT_EQ(3, kyMotionAttachFile(inst, 1, fileA.data(), fileA.size()));
    EXPECT_EQ(2, kyMotionAttachFile(inst, 0, fileB.data(), fileB.size()));
    // Places follow the order of the attach calls, not the bank numbers: bank 1 came first and
    // starts at 0, bank 0 starts after its three motions.
    EXPECT_EQ(inst->motions, inst->banks[1].list);
    EXPECT_EQ(inst->motions + 3, inst->banks[0].list);

    // The third motion of bank 1; the second of bank 0.
    EXPECT_EQ(30.0f, kyMotionGetStartFrame(inst, 0x00010002));
    EXPECT_EQ(40.0f, kyMotionGetEndFrame(inst, 0x00010002));
    float start = 0, end = 0;
    // The high half of an id is the bank and the low half the index, so 0x00000001 is the second
    // motion of bank 0, with frames 50 to 60.
    kyMotionGetFrameRange(inst, 0x00000001, &start, &end);
    EXPECT_EQ(50.0f, start);
    EXPECT_EQ(60.0f, end);

    // Bound again, bank 0 goes after the end of all lists, its old one included.
    EXPECT_EQ(3, kyMotionAttachFile(inst, 0, fileA.data(), fileA.size()));
    EXPECT_EQ(inst->motions + 5, inst->banks[0].list);
    EXPECT_EQ(20.0f, kyMotionGetStartFrame(inst, 0x00000001));
    kyMotionDestroy(inst);
}

TEST_F(MotionInst, IdsOutsideTheBoundBanksSelectNothing) {
    KY_MOTION_INST* inst = kyMotionCreate(model.object(), 8, 0, 0);
    ASSERT_NE(nullptr, inst);
    kyMotionAttachFile(inst, 1, fileA.data(), fileA.size());
    ASSERT_NE(nullptr, kyMotionSetMotion(inst, 0, 0x00010000));
    // Gives the channel a pose other than the rest pose, so that the loop can tell a kept pose
    // from a reset one.
    kyMotionEvaluate(inst, 1);
    ASSERT_EQ(1.0f, x(inst->channels[0].pose));

    // Banks 4, 0xFFFF, 2 and 0 were not bound here, and the last id is index 3 in a bank of three
    // motions. 0xFFFF0000 is negative once cast, so a signed bank number must be refused too.
    for (const uint32_t id : {0x00040000u, 0xFFFF0000u, 0x00020000u, 0x00000000u, 0x00010003u}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(nullptr, kyMotionFind(inst, static_cast<int32_t>(id)));
        EXPECT_EQ(nullptr, kyMotionSetMotion(inst, 0, static_cast<int32_t>(id)));
        // A failed selection sets the frame to 0, where the valid motion had started it at 10.
        EXPECT_EQ(0.0f, inst->channels[0].frame);
        EXPECT_EQ(0.0f, kyMotionGetStartFrame(inst, static_cast<int32_t>(id)));
        kyMotionEvaluate(inst, 1);
        EXPECT_EQ(1.0f, x(inst->channels[0].pose)) << "the channel keeps its pose";
    }
    EXPECT_EQ(nullptr, kyMotionSetMotion(inst, 2, 0x00010000));  // no such channel
    kyMotionDestroy(inst);
}

TEST_F(MotionInst, BindsStopAtTheTableCapacityWithOneLine) {
    // The archive holds 3 + 2 = 5 motions, more than the two places that remain after file B has
    // been attached.
    FileBlock arc(dkWriteKyb({{"a.mot", bytesA}, {"b.mot", bytesB}}));
    ASSERT_EQ(1, kyArcRelocate(arc.data()));

    KY_MOTION_INST* inst = kyMotionCreate(model.object(), 4, 0, 0);
    ASSERT_NE(nullptr, inst);
    EXPECT_EQ(2, kyMotionAttachFile(inst, 0, fileB.data(), fileB.size()));
    testing::internal::CaptureStderr();
    // Two of the three motions in a.mot fit. The return value counts what was listed, and the bank
    // keeps that part: index 1 works and index 2 finds nothing.
    EXPECT_EQ(2, kyMotionAttachArchive(inst, 1, arc.data()));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, std::count(log.begin(), log.end(), '\n')) << log;
    EXPECT_NE(std::string::npos, log.find("kyMotionAttachArchive")) << log;
    EXPECT_EQ(20.0f, kyMotionGetStartFrame(inst, 0x00010001));
    EXPECT_EQ(nullptr, kyMotionFind(inst, 0x00010002));

    // A full table lists nothing more.
    testing::internal::CaptureStderr();
    // Even with no room at all the caller gets 0 and one line in the log.
    EXPECT_EQ(0, kyMotionAttachFile(inst, 2, fileA.data(), fileA.size()));
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, std::count(log.begin(), log.end(), '\n')) << log;
    kyMotionDestroy(inst);

    // The collectors alone, bounded by their capacity.
    ZUS_MOTION* list[4] = {};
    // The collectors fill a plain array and return how many entries they wrote, here 3 of 4.
    EXPECT_EQ(3, kyMotionCollectChunks(list, 4, fileA.data(), fileA.size()));
    EXPECT_EQ(10.0f, list[0]->start);
    EXPECT_EQ(30.0f, list[2]->start);
    testing::internal::CaptureStderr();
    // Starts again at list[0]: three motions from a.mot, then the first of b.mot, which starts at
    // frame 40. The last one does not fit and is reported.
    EXPECT_EQ(4, kyMotionCollectArchiveChunks(list, 4, arc.data()));
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    EXPECT_EQ(40.0f, list[3]->start);
}

TEST_F(MotionInst, AFileThatIsNoChunkFileListsNothing) {
    const DkBytes junk(64, 0x5A);
    FileBlock block(junk);
    KY_MOTION_INST* inst = kyMotionCreate(model.object(), 4, 0, 0);
    ASSERT_NE(nullptr, inst);
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, kyMotionAttachFile(inst, 0, block.data(), block.size()));
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    EXPECT_EQ(0, kyMotionAttachArchive(inst, 1, block.data()));  // not a relocated archive
    // Id 0 is bank 0, index 0, the very bank the refused file was meant for, and it stays empty.
    EXPECT_EQ(nullptr, kyMotionFind(inst, 0));
    kyMotionDestroy(inst);
}

TEST_F(MotionInst, UpdateEvaluatesBothChannelsAndBlendsByBothWeights) {
    KY_MOTION_INST* inst = kyMotionCreate(model.object(), 4, 0, KY_MOTION_TWO_CHANNELS);
    ASSERT_NE(nullptr, inst);
    ASSERT_NE(nullptr, inst->blend);
    const DkBytes bytes = motionFile({moveMotion(0), moveMotion(10)});
    FileBlock file(bytes);
    kyMotionAttachFile(inst, 0, file.data(), file.size());
    // Ids 0 and 1 are the two motions of bank 0, which hold node 0 at x = 0 and x = 10.
    kyMotionSetMotion(inst, 0, 0);
    kyMotionSetMotion(inst, 1, 1);
    kyMotionEvaluate(inst, 2);
    EXPECT_EQ(10.0f, x(inst->channels[1].pose));
    EXPECT_EQ(0.0f, x(inst->channels[0].pose));

    // The mix weight goes from channel 0 to channel 1 and is held to 0 to 1; the follow weight
    // then moves the previous result toward that mix. With mix 0.5, follow 0.5 and a previous x of
    // 1, the mix is 5 and the result 1 + 0.5 * (5 - 1) = 3.
    struct Case {
        float mix, follow;
        float before, after;
    };
    const Case cases[] = {
        {0.5f, 0.0f, 3.0f, 3.0f},                             // follow weight 0: unchanged
        {0.5f, -1.0f, 3.0f, 3.0f},                            // below 0 as well
        {0.5f, 1.0f, 3.0f, 5.0f},                             // the midpoint
        {1.0f, 1.0f, 3.0f, 10.0f},                            // the target
        {2.0f, 1.0f, 3.0f, 10.0f}, {0.0f, 1.0f, 3.0f, 0.0f},  // channel 0
        {1.0f, 0.5f, 4.0f, 7.0f},                             // half-way toward channel 1
        {0.5f, 0.5f, 1.0f, 3.0f},                             // half-way toward the midpoint
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mix << " " << c.follow);
        // The blend reads the previous result as well as writing it, so each case must set its own
        // starting value.
        inst->result->translation.x = c.before;
        kyMotionBlend(inst, c.mix, c.follow);
        EXPECT_FLOAT_EQ(c.after, x(inst->result));
    }

    // Update evaluates first: frames moved to a point where nothing changes.
    inst->channels[1].pose->translation.x = 99.0f;
    kyMotionUpdate(inst, 1.0f, 1.0f);
    EXPECT_EQ(10.0f, x(inst->result));
    kyMotionDestroy(inst);
}

TEST_F(MotionInst, WithoutTheSecondChannelTheMixIsChannelZero) {
    KY_MOTION_INST* inst = kyMotionCreateDefault(model.object(), 0);
    ASSERT_NE(nullptr, inst);
    EXPECT_EQ(64, inst->motionCapacity);
    EXPECT_EQ(16, inst->materialCapacity);
    EXPECT_EQ(nullptr, inst->channels[1].pose);
    EXPECT_EQ(nullptr, inst->blend);
    kyMotionAttachFile(inst, 0, fileA.data(), fileA.size());
    kyMotionSetMotion(inst, 0, 2);
    EXPECT_EQ(30.0f, inst->channels[0].frame);
    kyMotionSetMotion(inst, 1, 1);  // a channel without a pose only keeps its id
    // A mix of 0.5 has no second pose to use, so the result is channel 0 alone, x = 3.
    kyMotionUpdate(inst, 0.5f, 1.0f);
    EXPECT_EQ(3.0f, x(inst->result));
    // Full weight on the absent channel changes nothing either, and following halfway from 3
    // toward 3 stays at 3.
    kyMotionUpdate(inst, 1.0f, 0.5f);
    EXPECT_EQ(3.0f, x(inst->result));
    kyMotionDestroy(inst);
}

TEST_F(MotionInst, PosesStartAtTheRestPose) {
    // Capacities of 0 are accepted: the poses depend on the model's nodes, not on the tables.
    KY_MOTION_INST* inst = kyMotionCreate(model.object(), 0, 0, KY_MOTION_TWO_CHANNELS);
    ASSERT_NE(nullptr, inst);
    EXPECT_EQ(2, inst->nodeCount);
    // Nothing has been evaluated yet, so these values come from creation: node 1 sits 1 along x
    // from its parent, with unit scale and no rotation.
    for (const ZUS_NODE_TRANSFORM* pose :
         {inst->result, inst->channels[0].pose, inst->channels[1].pose}) {
        EXPECT_EQ(0.0f, pose[0].translation.x);
        EXPECT_EQ(1.0f, pose[1].translation.x);
        EXPECT_EQ(1.0f, pose[1].scale.y);
        EXPECT_EQ(1.0f, pose[1].rotation.w);
    }
    EXPECT_EQ(0, inst->channels[0].motionId);
    kyMotionDestroy(inst);
    EXPECT_EQ(nullptr, kyMotionCreate(nullptr, 4, 4, 0));
}

// ---- matrix stacks ----

ZUS_MATRIX translation(float x) {
    ZUS_MATRIX m;
    zuMakeTranslateMatrix(&m, x, 0, 0);
    return m;
}

TEST(MatrixStack, PushesStopWhenFullAndPopsAtTheBottomDoNothing) {
    kyMatrixReset();
    kyMatrixPop();
    EXPECT_EQ(0u, kyMatrixGetStack()->depth);
    EXPECT_EQ(1.0f, kyMatrixGetTop()->m[0][0]);
    // A push replaces the top instead of multiplying into it: after pushing translations 1 to 31
    // the top reads 31, not their sum. The depth constant includes the bottom matrix, so the stack
    // is full at depth 31.
    for (int i = 1; i < KY_MATRIX_STACK_DEPTH; ++i) {
        const ZUS_MATRIX m = translation(static_cast<float>(i));
        kyMatrixPush(&m);
    }
    EXPECT_EQ(31u, kyMatrixGetStack()->depth);
    const ZUS_MATRIX extra = translation(99);
    kyMatrixPush(&extra);
    kyMatrixPush(nullptr);
    EXPECT_EQ(31u, kyMatrixGetStack()->depth);
    EXPECT_EQ(31.0f, kyMatrixGetTop()->m[3][0]);
    // The two refused pushes were not counted, so one pop already uncovers 30. Code that pushes
    // past the limit and pops as often takes off matrices it did not push.
    kyMatrixPop();
    EXPECT_EQ(30.0f, kyMatrixGetTop()->m[3][0]);
    kyMatrixPush(nullptr);  // a copy of the top
    EXPECT_EQ(30.0f, kyMatrixGetTop()->m[3][0]);
    kyMatrixReset();
    EXPECT_EQ(0u, kyMatrixGetStack()->depth);
    EXPECT_EQ(0.0f, kyMatrixGetTop()->m[3][0]);
}

TEST(MatrixStack, TransformsUseTheTop) {
    kyMatrixReset();
    ZUS_MATRIX m;
    zuMakeRotateZMatrix(&m, 0x4000);  // x turns to y
    const ZUS_VECTOR t = {5, 6, 7};
    // Set after the rotation, so the offset itself is not rotated: a point is turned first and
    // then moved.
    zuSetMatrixTranslation(&m, &t);
    kyMatrixPush(&m);
    ZUS_VECTOR4 out;
    const ZUS_VECTOR4 p = {1, 0, 0, 3};
    // (1, 0, 0) turns to (0, 1, 0) and moves to (5, 7, 7). The input w of 3 is passed through and
    // does not scale the translation.
    kyMatrixTransformPoint4(&out, &p);
    EXPECT_NEAR(5.0f, out.x, 1e-5f);
    EXPECT_NEAR(7.0f, out.y, 1e-5f);
    EXPECT_NEAR(7.0f, out.z, 1e-5f);
    EXPECT_EQ(3.0f, out.w);
    // (0, 1, 0) turns to (-1, 0, 0) and moves to (4, 6, 7); w is set to 1.
    kyMatrixTransformXYZ(&out, 0, 1, 0);
    EXPECT_NEAR(4.0f, out.x, 1e-5f);
    EXPECT_NEAR(6.0f, out.y, 1e-5f);
    EXPECT_EQ(1.0f, out.w);
    // Directions are turned but not moved, so (1, 0, 0) ends at (0, 1, 0), again with w passed
    // through.
    kyMatrixTransformVector(&out, &p);
    EXPECT_NEAR(0.0f, out.x, 1e-5f);
    EXPECT_NEAR(1.0f, out.y, 1e-5f);
    EXPECT_NEAR(0.0f, out.z, 1e-5f);
    EXPECT_EQ(3.0f, out.w);
    kyMatrixReset();
}

TEST(MatrixStack, EachThreadHasItsOwnOnceTheDrawThreadExists) {
    kyMatrixReset();
    ZUS_MATRIX_STACK* gameStack = kyMatrixGetStack();
    ZUS_MATRIX_STACK* drawStack = nullptr;
    std::thread draw([&] {
        // Before the draw thread is known, every thread gets the game thread's.
        EXPECT_EQ(gameStack, kyMatrixGetStack());
        // From here on this thread counts as the draw thread, and the next lookup gives it the
        // second stack.
        kyDrawThreadId.store(GetCurrentThreadId());
        drawStack = kyMatrixGetStack();
        const ZUS_MATRIX m = translation(8);
        kyMatrixPush(&m);
    });
    // Joining first makes the thread's writes to drawStack and to the stack itself visible here.
    draw.join();
    EXPECT_NE(gameStack, drawStack);
    EXPECT_EQ(gameStack, kyMatrixGetStack());
    EXPECT_EQ(0u, gameStack->depth);
    EXPECT_EQ(1u, drawStack->depth);
    EXPECT_EQ(8.0f, drawStack->top->m[3][0]);
    kyDrawThreadId.store(0);
    // Reset through its pointer, because kyMatrixReset on this thread would act on the game
    // thread's stack. With the id back at 0, later tests start with no known draw thread.
    zuResetMatrixStack(drawStack);

    // The program's own stacks replace the framework's.
    ZUS_MATRIX storage[2][4];
    ZUS_MATRIX_STACK own[2];
    zuInitMatrixStack(&own[0], storage[0], 4);
    zuInitMatrixStack(&own[1], storage[1], 4);
    kyMatrixSetStacks(&own[0], &own[1]);
    EXPECT_EQ(&own[0], kyMatrixGetStack());
    // Null brings back the framework's stacks. It has to happen before own and storage go out of
    // scope, or later lookups would return dangling pointers.
    kyMatrixSetStacks(nullptr, nullptr);
    EXPECT_EQ(gameStack, kyMatrixGetStack());
}

}  // namespace
