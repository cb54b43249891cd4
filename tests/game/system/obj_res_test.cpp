// The object resource table and its slots, and the model record's load,
// ready and release steps over recorded draw-thread requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "game/include/gm_obj_model.h"
#include "game/include/gm_res_slot.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/zu/zu_motion.h"
#include "library/zu/zu_texture.h"
#include "tests/game/system/obj_res_fixture.h"
#include "tests/morwell/exact_block.h"
#include "tools/datakit/dk_model.h"
#include "tools/datakit/dk_texture.h"

namespace {

// The end value tells one motion file from another. The queued-motion test reads 30 back from the
// bound motion and so knows that RUN.MOT was loaded and not WALK.MOT, whose end is 60.
DkBytes motionFile(float end) {
    DkMotion motion;
    motion.end = end;
    return dkWriteChunkFile({{"QZMO", dkBuildMotion(motion)}});
}

// The sample quad model and its texture, and two motion files.
DkBytes modelArchive() {
    DkTexEntry texture;
    texture.name = "QUAD.GBX";
    // 4 x 4 texels of 4 bytes each make the 64 bytes, so a change of the texture's size has to
    // change this count as well.
    DkBytes texels(64, 0x80);
    // The order of the members matters: the first test asks for index 2 and expects WALK.MOT, so a
    // new member belongs at the end.
    return dkWriteKyb({{"QUAD.ZNO", dkWriteModelFile(dkQuadModel(), {texture})},
                       {"QUAD.GBX", dkWriteGbix(0x7006, 4, 4, 1, dkTwiddle(texels, 4, 4, 4))},
                       {"WALK.MOT", motionFile(60)},
                       {"RUN.MOT", motionFile(30)}});
}

}  // namespace

TEST_F(ObjResTest, AnArchiveMemberSharedThroughOneSlot) {
    ExactBlock archive(modelArchive());
    ASSERT_EQ(1, kyArcRelocateInBlock(archive.data(), archive.size()));
    // Copied after the relocation, which rewrites the archive in place, so that the comparison
    // further down shows only what the slot calls do to it.
    const DkBytes before = archive.bytes();
    KY_ARC_ENTRY* entry = nullptr;
    void* member = kyArcGetByName(archive.data(), "WALK.MOT", &entry);
    GM_RES_SLOT slot{};
    uint32_t size = 0;
    EXPECT_EQ(member, objResGetByIndex(archive.data(), &slot, 2, &size));
    // 0x8000 marks data that lies inside an archive and the low bits count the users: 0x8001 is
    // one user, 0x8002 two. A slot that loaded a file of its own counts plain 1, 2.
    EXPECT_EQ(0x8001, slot.refs);
    EXPECT_EQ(entry->size, size);
    EXPECT_EQ(entry->size, slot.size);
    // A second user, by name, gets the slot's data.
    EXPECT_EQ(member, objResGetByName(archive.data(), &slot, "RUN.MOT"));
    // The call asked for RUN.MOT and still got WALK.MOT. A slot that holds data answers with it
    // whatever the name, and only the count goes up.
    EXPECT_EQ(0x8002, slot.refs);
    objResRelease(&slot);
    EXPECT_EQ(0x8001, slot.refs);
    // The last user takes the archive mark away with the count, so 0x8001 becomes 0 and not
    // 0x8000.
    objResRelease(&slot);
    EXPECT_EQ(0, slot.refs);
    EXPECT_EQ(nullptr, slot.data);
    EXPECT_EQ(before, archive.bytes()) << "archive data is only forgotten";
    EXPECT_EQ(0, heapBlocksHeld());

    // Data that is no archive gives nothing and leaves the slot as it was.
    DkBytes notArchive = motionFile(10);
    // A motion file is a chunk file without the archive's mark, so both look-ups have to turn it
    // down before they read a member table from it.
    EXPECT_EQ(nullptr, objResGetByIndex(notArchive.data(), &slot, 0));
    EXPECT_EQ(nullptr, objResGetByName(notArchive.data(), &slot, "WALK.MOT"));
    EXPECT_EQ(0, slot.refs);
}

// An empty member, last in its block, holds nothing: neither look-up hands
// out its address, whose bytes belong to whatever follows the archive.
TEST_F(ObjResTest, AnEmptyMemberIsNoData) {
    ExactBlock archive(dkWriteKyb({{"WALK.MOT", motionFile(60)}, {"EMPTY.MOT", {}}}));
    ASSERT_EQ(1, kyArcRelocateInBlock(archive.data(), archive.size()));
    GM_RES_SLOT slot{};
    // Starts at 7 so that the 0 below proves the failed look-up wrote the size and did not just
    // leave it alone.
    uint32_t size = 7;
    EXPECT_EQ(nullptr, objResGetByIndex(archive.data(), &slot, 1, &size));
    EXPECT_EQ(0u, size);
    EXPECT_EQ(nullptr, objResGetByName(archive.data(), &slot, "EMPTY.MOT", &size));
    EXPECT_EQ(0, slot.refs);
    // The same slot still works after two refusals, because neither of them took a reference or
    // left a pointer in it.
    EXPECT_NE(nullptr, objResGetByIndex(archive.data(), &slot, 0, &size));
    objResRelease(&slot);
}

TEST_F(ObjResTest, AFileLoadedByNameIsFreedByItsLastUser) {
    ASSERT_TRUE(dkWriteFile("OBJ/WALK.MOT", motionFile(60)));
    GM_RES_SLOT slot{};
    uint32_t size = 0;
    // Without an archive the name is a file path. The slot then owns a heap block, which is why
    // its count lacks the 0x8000 mark.
    void* data = objResGetByName(nullptr, &slot, "OBJ/WALK.MOT", &size);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(1, slot.refs);
    EXPECT_EQ(motionFile(60).size(), size);
    // OBJ/OTHER.MOT was never written. Getting the first file's data back shows that a filled slot
    // opens no file at all.
    EXPECT_EQ(data, objResGetByName(nullptr, &slot, "OBJ/OTHER.MOT"));
    EXPECT_EQ(2, slot.refs);
    objResRelease(&slot);
    // One user is left, so the block must still be held here; only the next release may free it.
    EXPECT_EQ(1, heapBlocksHeld());
    objResRelease(&slot);
    EXPECT_EQ(nullptr, slot.data);
    EXPECT_EQ(0, heapBlocksHeld());

    // A missing file and a name longer than the name buffer give nothing.
    EXPECT_EQ(nullptr, objResGetByName(nullptr, &slot, "OBJ/NONE.MOT"));
    // 4 + 123 = 127 characters, the longest name accepted. Both this file and the one with "B"
    // added exist, so the refusal at 128 characters comes from the length, and a name cut short to
    // 127 would be noticed because it would find a file.
    const std::string longest = "OBJ/" + std::string(123, 'A');
    ASSERT_TRUE(dkWriteFile(longest, motionFile(60)));
    ASSERT_TRUE(dkWriteFile(longest + "B", motionFile(60)));
    EXPECT_EQ(nullptr, objResGetByName(nullptr, &slot, (longest + "B").c_str()));
    // With no slot to keep the data the caller owns the block and has to free it itself.
    void* fits = objResGetByName(nullptr, nullptr, longest.c_str());
    EXPECT_NE(nullptr, fits) << "127 characters fit";
    kyHeapFree(fits);
    EXPECT_EQ(0, slot.refs);
    EXPECT_EQ(nullptr, slot.data);
}

TEST_F(ObjResTest, AKeptTableIsTakenOverWithItsReferences) {
    objResTableCreate(GM_RES_SLOT_COUNT);
    ASSERT_EQ(GM_RES_SLOT_COUNT, gmObjSys.resCount);
    GM_RES_SLOT* table = gmObjSys.resTable;
    int marker = 0;
    // A fresh reference counts 1 and the added one makes 2, the count looked for after the table
    // has changed hands.
    objResSetRef(objResSlotAt(804), &marker, 4);
    objResAddRef(objResSlotAt(804));
    EXPECT_EQ(nullptr, objResSlotAt(GM_RES_SLOT_COUNT));
    EXPECT_EQ(nullptr, objResSlotAt(-1));

    // With this flag the manager's release sets the table aside and does not free it; the next
    // objResTableCreate picks it up again.
    gmObjSys.flags |= GM_SYS_KEEP_RES_TABLE;
    objManagerRelease(nullptr);
    EXPECT_EQ(nullptr, gmObjSys.resTable);
    // The 10 asked for is ignored, as the kept table comes back with its full count. Otherwise
    // slot 804 would be out of range below.
    objResTableCreate(10);
    EXPECT_EQ(table, gmObjSys.resTable);
    EXPECT_EQ(GM_RES_SLOT_COUNT, gmObjSys.resCount);
    EXPECT_EQ(&marker, objResSlotAt(804)->data);
    EXPECT_EQ(2, objResSlotAt(804)->refs);
    // Taking the table over clears the kept pointer, so the table has one owner and the next
    // create does not hand it out again.
    EXPECT_EQ(nullptr, gmObjKeptResTable);
    objResTableFree();
    EXPECT_EQ(0, gmObjSys.resCount);
}

TEST_F(ObjResTest, AModelIsLoadingUntilItsRequestHasRunThenItsQueuedMotionsLoad) {
    ExactBlock archive(modelArchive());
    ASSERT_EQ(1, kyArcSetupInBlock(archive.data(), archive.size()));
    // Set before objModelSetup, which copies the light mask and default colour from the
    // environment into the model.
    gmObjSys.env.lightMask = 0x3;
    gmObjSys.env.defColour[1] = 0.5f;
    GM_OBJ_MODEL model{};
    objModelSetup(&model, 0, archive.data(), archive.data(), 0x4, 0x8);
    EXPECT_EQ(GM_MODEL_LOADING | GM_MODEL_SRC_ARCHIVE, model.flags);
    EXPECT_NE(nullptr, model.srcData);
    EXPECT_NE(nullptr, model.zuObj);
    // A number from 0 up is a draw-thread request still to be followed; -1 stands for none, as
    // seen once the model is ready.
    EXPECT_GE(model.request, 0);
    EXPECT_EQ(0x3u, model.lightMask);
    EXPECT_EQ(0.5f, model.colour[1]);
    EXPECT_EQ(0x4u, model.drawFlagsA);
    EXPECT_EQ(0.25f, model.blendStep);
    EXPECT_EQ(0, std::memcmp(&model.drawState, objDrawGetDefaultState(), sizeof(KY_RENDER_STATE)));

    // Loads while loading wait, one per bank: the second of bank 1 replaces the first.
    GM_RES_SLOT slot{};
    objModelLoadMotion(&slot, &model, 1, 0, "WALK.MOT", 0, archive.data(), 64, 16);
    objModelLoadMotion(&slot, &model, 1, 0, "RUN.MOT", 0, archive.data(), 64, 16);
    // 64 characters do not fit the queue's name field. The load is dropped whole, so bank 2 stays
    // free and no shortened name is looked up later.
    const std::string tooLong(64, 'M');
    objModelLoadMotion(nullptr, &model, 2, 0, tooLong.c_str(), 0, archive.data(), 64, 16);
    EXPECT_TRUE(model.flags & GM_MODEL_MOTION_QUEUED);
    EXPECT_EQ(1u, model.motionQueue[1].pending);
    EXPECT_EQ(0u, model.motionQueue[2].pending) << "a name that does not fit is refused";
    EXPECT_EQ(nullptr, model.motionData[1]);

    // Nothing has played the recorded request yet. The model can become ready only after frame()
    // has run it.
    EXPECT_EQ(0, objModelIsReady(&model));
    frame();
    EXPECT_EQ(1, objModelIsReady(&model));
    // The loading and source bits are gone, and the archive bit is shifted by the bank number,
    // here 1. The whole word is compared, so a leftover bit fails too.
    EXPECT_EQ(GM_MODEL_READY | (GM_MODEL_MOTION_ARCHIVE0 << 1), model.flags);
    EXPECT_EQ(-1, model.request);
    EXPECT_EQ(nullptr, model.srcData) << "the source is given up";
    EXPECT_EQ(0u, model.motionQueue[1].pending);
    EXPECT_EQ(kyArcGetByName(archive.data(), "RUN.MOT", nullptr), model.motionData[1]);
    EXPECT_EQ(&slot, model.motionSlot[1]);
    // One reference, although two loads were queued with this slot: the replaced WALK.MOT load
    // never took one.
    EXPECT_EQ(0x8001, slot.refs);
    // Bound as bank 1 of the motion instance made for the model.
    ASSERT_NE(nullptr, model.motion);
    EXPECT_EQ(model.zuObj, model.motion->object);
    const ZUS_MOTION* run = kyMotionFind(model.motion, 0x10000);
    ASSERT_NE(nullptr, run);
    EXPECT_EQ(30.0f, run->end);
    EXPECT_EQ(1, objModelIsReady(&model));

    // Release takes two steps. This one records the request, and objModelRelease returns 0 until a
    // frame has run it, then 1 with the pointers cleared.
    objModelStartRelease(&model);
    EXPECT_TRUE(model.flags & GM_MODEL_RELEASING);
    EXPECT_EQ(0, objModelRelease(&model));
    frame();
    EXPECT_EQ(1, objModelRelease(&model));
    EXPECT_EQ(nullptr, model.zuObj);
    EXPECT_EQ(nullptr, model.texData);
    EXPECT_EQ(-1, model.request);
    EXPECT_FALSE(model.flags & GM_MODEL_RELEASING);
    // The motions have a call of their own, which drops the slot's reference and clears the bank's
    // archive bit. Without it the slot would keep its user.
    objModelFreeMotions(&model);
    EXPECT_EQ(0, slot.refs);
    EXPECT_EQ(nullptr, model.motionData[1]);
    EXPECT_EQ(0u, model.flags & (GM_MODEL_MOTION_ARCHIVE0 << 1));
    EXPECT_EQ(0, heapBlocksHeld());
}

namespace {

// An archive of 64 bytes whose member table leaves it: "#KYB" as stored, or
// "!KYB" as a file may claim to be relocated already.
DkBytes cutArchive(char mark) {
    DkBytes bytes = dkWriteKyb({{"A.MOT", motionFile(60)}});
    // The cut comes after the writing, so the header still describes the longer archive and its
    // offsets point beyond the 64 bytes.
    bytes.resize(64);
    bytes[0] = static_cast<uint8_t>(mark);
    return bytes;
}

// Counts line ends, so a last line without one would not be counted.
size_t lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

}  // namespace

TEST_F(ObjResTest, ACorruptMotionArchiveLoadedByNameIsRefusedInOneLine) {
    ExactBlock archive(modelArchive());
    ASSERT_EQ(1, kyArcSetupInBlock(archive.data(), archive.size()));
    GM_OBJ_MODEL model{};
    objModelSetup(&model, 0, archive.data(), archive.data(), 0, 0);
    frame();
    // The model has to be ready first, since a load on a loading model is only queued and the
    // refusal would not happen inside the captured section.
    ASSERT_EQ(1, objModelIsReady(&model));
    for (char mark : {'#', '!'}) {
        SCOPED_TRACE(mark);
        ASSERT_TRUE(dkWriteFile("OBJ/CUT.KYB", cutArchive(mark)));
        GM_RES_SLOT slot{};
        testing::internal::CaptureStderr();
        objModelLoadMotion(&slot, &model, 0, 0, "OBJ/CUT.KYB", 0, nullptr, 64, 16);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(1u, lines(log)) << log;
        EXPECT_NE(std::string::npos, log.find("OBJ/CUT.KYB: archive refused")) << log;
        EXPECT_EQ(nullptr, model.motionData[0]);
        EXPECT_EQ(nullptr, slot.data) << "the refused file is given up";
        EXPECT_EQ(0, slot.refs);
        // The model may or may not have a motion instance after the refusal; either way bank 0
        // must hold no motion.
        EXPECT_EQ(0, model.motion != nullptr ? model.motion->banks[0].count : 0);
    }
    objModelStartRelease(&model);
    frame();
    EXPECT_EQ(1, objModelRelease(&model));
    objModelFreeMotions(&model);
    EXPECT_EQ(0, heapBlocksHeld());
}

TEST_F(ObjResTest, ACorruptTextureArchiveIsRefusedOnceBySlotAndByIndex) {
    objResTableCreate(16);
    ExactBlock cut(cutArchive('#'));
    GM_RES_SLOT* held = objResSlotAt(5);
    // The slot records the block's address with its size. That lets the look-ups below, which get
    // only the address, check the archive's bounds and name slot 5 in the message.
    objResSetRef(held, cut.data(), static_cast<uint32_t>(cut.size()));
    GM_RES_SLOT texSlot{};
    GM_RES_SLOT member{};
    // Any address that is not null will do: the check below must see that the refused load cleared
    // it.
    void* memory = &texSlot;
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, objResLoadTexList(&texSlot, cut.data(), &memory));
    // With the call before the loop and the model set-up after it, the archive is refused 1 + 30 +
    // 1 = 32 times, yet the log may hold a single line.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(nullptr, objResGetByIndex(cut.data(), &member, 0));
        EXPECT_EQ(nullptr, objResGetByName(cut.data(), &member, "A.MOT"));
        EXPECT_EQ(-1, objResLoadTexList(&texSlot, cut.data(), &memory));
    }
    GM_OBJ_MODEL model{};
    objModelSetup(&model, 0, cut.data(), nullptr, 0, 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ("kyArc: resource slot 5: archive refused (name table outside the block)\n", log);
    EXPECT_EQ(nullptr, memory);
    EXPECT_EQ(nullptr, texSlot.data);
    EXPECT_EQ(0, member.refs);
    EXPECT_EQ(0u, model.flags) << "no model is built from it";

    // An archive of unknown size is never relocated: refused once too.
    ExactBlock unknown(modelArchive());
    testing::internal::CaptureStderr();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(nullptr, objResGetByIndex(unknown.data(), nullptr, 0));
    // No slot holds this block, so its size cannot be looked up. The message differs from the one
    // above, and ten tries still give one line.
    EXPECT_EQ("kyArc: archive refused (not prepared, and its size is unknown)\n",
              testing::internal::GetCapturedStderr());
    EXPECT_EQ('#', unknown.data()[0]);
    *held = GM_RES_SLOT{};  // the test's own block
    objResTableFree();
    EXPECT_EQ(0, heapBlocksHeld());
}

TEST_F(ObjResTest, ModelsAndTextureListsInSlots) {
    ExactBlock file(dkWriteModelFile(dkQuadModel(), {}));
    GM_RES_SLOT slot{};
    const int built = objResLoadModel(&slot, file.data(), static_cast<uint32_t>(file.size()));
    ASSERT_GE(built, 0);
    EXPECT_EQ(1, slot.refs);
    EXPECT_NE(nullptr, slot.data);
    // Only the first user gets a request number to wait for. A later one gets -1 and just adds a
    // reference.
    EXPECT_EQ(-1, objResLoadModel(&slot, file.data(), static_cast<uint32_t>(file.size())));
    EXPECT_EQ(2, slot.refs);
    frame();
    // Release mirrors this: -1 while users remain, and a request number from the last one.
    EXPECT_EQ(-1, objResModelRelease(&slot));
    const int released = objResModelRelease(&slot);
    ASSERT_GE(released, 0);
    void* model = slot.data;
    // The draw thread may still use the model, so its memory is freed, and the pointer nulled,
    // only once the release request has run. Before that the call returns 0 and changes nothing.
    EXPECT_EQ(0, objFreeWhenDone(released, &model));
    frame();
    EXPECT_EQ(1, objFreeWhenDone(released, &model));
    EXPECT_EQ(nullptr, model);

    DkTexEntry entry;
    entry.name = "T.GBX";
    ExactBlock textures(dkWriteKyb({{"T.TXB", dkWriteTxb({entry, entry})},
                                    {"T.GBX", dkWriteGbix(0x7006, 4, 4, 1, DkBytes(64, 0x10))}}));
    ASSERT_EQ(1, kyArcRelocateInBlock(textures.data(), textures.size()));
    GM_RES_SLOT texSlot{};
    void* memory = nullptr;
    const int loaded = objResLoadTexList(&texSlot, textures.data(), &memory);
    ASSERT_GE(loaded, 0);
    ASSERT_NE(nullptr, memory);
    EXPECT_EQ(memory, texSlot.data);
    // Both entries name the same member, and each still gets its own place in the list.
    EXPECT_EQ(2, static_cast<ZUS_TEXLIST*>(texSlot.data)->count);
    // Starts non-null to show that a second user is given null: the list's memory is handed out
    // once, to the first caller, so it cannot be freed twice.
    void* again = &slot;
    EXPECT_EQ(-1, objResLoadTexList(&texSlot, textures.data(), &again));
    EXPECT_EQ(nullptr, again);
    EXPECT_EQ(2, texSlot.refs);
    frame();
    EXPECT_EQ(-1, objResTexListRelease(&texSlot));
    const int freed = objResTexListRelease(&texSlot);
    frame();
    EXPECT_EQ(1, objFreeWhenDone(freed, &memory));
    GM_RES_SLOT empty{};
    EXPECT_EQ(-1, objResLoadTexList(&empty, nullptr, &memory)) << "no archive";
    EXPECT_EQ(0, heapBlocksHeld());
}
