// The final boss's effect table over datakit's archive on the boss fixture:
// each row's files registered once, shared slots counted by reference, a
// row whose slot is missing left empty; and the effects' lives: those that
// end by themselves go at their animation's end, those the boss keeps stay
// until their bit clears.
#include <functional>
#include <vector>

#include "game/enemy/gm_boss_final.h"
#include "game/enemy/gm_boss_final_fx.h"
#include "game/include/gm_eff_obj.h"
#include "game/include/gm_obj_effect.h"
#include "game/include/gm_obj_sys.h"
#include "tests/game/enemy/boss_fixture.h"
#include "tools/datakit/dk_boss_final.h"
#include "tools/datakit/dk_boss_final_fx.h"

namespace {

constexpr FX32 kPx = kBossPx;

class BossFinalFx : public BossFixture {
protected:
    void SetUp() override {
        BossFixture::SetUp();
        if (HasFatalFailure())
            return;
        stage(20);
        loadBossArchive(dkWriteBossFinalArchive());
    }
    void TearDown() override {
        gmObjSys.resCount = GM_RES_SLOT_COUNT;
        BossFixture::TearDown();
    }
    static const GM_RES_SLOT& slot(int32_t n) { return *objResSlotAt(n); }
    // The live effect objects whose data came through the slot.
    static std::vector<GM_OBJ_WORK*> effectsOf(int32_t dataSlot) {
        std::vector<GM_OBJ_WORK*> out;
        for (GM_OBJ_WORK* o = gmObjSys.head; o != nullptr; o = o->next)
            if (o->effect != nullptr && !(o->objFlags & GM_OBJ_DEAD) &&
                o->effect->dataSlot == objResSlotAt(dataSlot))
                out.push_back(o);
        return out;
    }
    // The body, standing still on a floor at y 300.
    GM_BOSS_FINAL_BODY_WORK* body() {
        auto* s = reinterpret_cast<GM_BOSS_FINAL_SPAWNER_WORK*>(
            gmBossFinalSpawnerCreate(record(GM_BOSS_FINAL_TYPE_SPAWNER), 1200 * kPx, 300 * kPx, 0));
        runFrames(3);
        auto* b = reinterpret_cast<GM_BOSS_FINAL_BODY_WORK*>(s->bodyObj);
        if (b == nullptr)
            return nullptr;
        GM_OBJ_WORK* o = &b->com.obj;
        b->step = nullptr;
        o->vel = o->accel = GM_OBJ_VEC{};
        o->pos.y = b->baseY = 300 * kPx;
        o->moveFlags |= GM_MOVE_ON_GROUND | GM_MOVE_NO_TERRAIN;
        o->gravity = 0;
        return b;
    }
    // Frames until the test holds (-1: not within the limit).
    int framesUntil(const std::function<bool()>& done, int limit) { return runUntil(done, limit); }
};

TEST_F(BossFinalFx, EachRowIsRegisteredOnceAndSharedSlotsCountReferences) {
    buildBoss(gmBossFinalBuild, gmBossFinalFlush);
    // Texture member 47 serves 31 rows, 49 the four jets, 48 the launch
    // flame; the jets share model 10, the flame has model 9: 36 in all.
    const uint16_t owned = GM_RES_ARCHIVE_OWNED;
    EXPECT_EQ(owned | 31, slot(855).refs);
    EXPECT_EQ(owned | 1, slot(857).refs);
    EXPECT_EQ(owned | 4, slot(859).refs);
    EXPECT_EQ(owned | 4, slot(863).refs);
    EXPECT_EQ(owned | 1, slot(861).refs);
    for (int32_t list : {856, 858, 860, 862, 864})
        EXPECT_NE(nullptr, slot(list).data) << list;

    // Every row makes an effect with its data, its texture list and, for
    // the jets and the flame, its particle model.
    for (int32_t row = 0; row < GM_BOSS_FINAL_EFF_ROWS; ++row) {
        const GM_BOSS_FINAL_EFF_FILES& f = gmBossFinalEffFiles[row];
        GM_OBJ_WORK* obj = gmBossFinalEffCreate(row, nullptr, 0);
        ASSERT_NE(nullptr, obj) << row;
        ASSERT_NE(nullptr, obj->effect->inst) << row;
        EXPECT_EQ(slot(f.texListSlot).data, obj->effect->texList) << row;
        if (f.hasModel)
            EXPECT_EQ(slot(f.modelTexSlot).data, obj->effect->mesh) << row;
        else
            EXPECT_EQ(nullptr, obj->effect->mesh) << row;
        obj->objFlags |= GM_OBJ_DEAD;
    }
    runFrames(2);

    // The flush gives every slot back.
    flush_();
    flush_ = nullptr;
    for (int i = 0; i < 50 && !gmEffStepBossFileSetRelease(); ++i)
        frame();
    for (int i = 0; i < 3; ++i)
        frame();
    for (int32_t n = 828; n <= 873; ++n)
        EXPECT_EQ(nullptr, slot(n).data) << n;
}

// A table that ends at slot 860: the jets' texture list (860) and both
// particle models (861-864) are missing, and so are the data slots of rows
// 14-22 (865-873).
TEST_F(BossFinalFx, ARowWhoseSlotIsMissingIsLeftEmpty) {
    gmObjSys.resCount = 860;
    testing::internal::CaptureStderr();
    buildBoss(gmBossFinalBuild, gmBossFinalFlush);
    // The jets' textures are not taken; the flame's are, without a model.
    EXPECT_EQ(nullptr, slot(859).data);
    EXPECT_EQ(GM_RES_ARCHIVE_OWNED | 1, slot(857).refs);
    EXPECT_EQ(GM_RES_ARCHIVE_OWNED | 31, slot(855).refs);

    // The beam's sparkle (row 14, slot 871) has nothing to show: no data,
    // gone the next frame. A jet (row 0) has its data but no textures.
    GM_OBJ_WORK* sparkle = gmBossFinalEffCreate(14, nullptr, 0);
    ASSERT_NE(nullptr, sparkle);
    EXPECT_EQ(nullptr, sparkle->effect->inst);
    EXPECT_TRUE(sparkle->objFlags & GM_OBJ_DEAD);
    GM_OBJ_WORK* jet = gmBossFinalEffCreate(0, nullptr, 0);
    ASSERT_NE(nullptr, jet);
    EXPECT_NE(nullptr, jet->effect->inst);
    EXPECT_EQ(nullptr, jet->effect->texList);
    EXPECT_EQ(nullptr, jet->effect->mesh);
    jet->objFlags |= GM_OBJ_DEAD;
    runFrames(2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("slot 871"));
}

// A dust cloud (row 8) goes at its animation's end; the hand's ground glow
// (row 13) and the eight jets stay while their bits are set and go once
// their particles are out after the bit clears.
TEST_F(BossFinalFx, EffectsEndWithTheirAnimationOrWhenTheirBitClears) {
    buildBoss(gmBossFinalBuild, gmBossFinalFlush);
    GM_BOSS_FINAL_BODY_WORK* b = body();
    ASSERT_NE(nullptr, b);
    const int32_t dustSlot = gmBossFinalEffFiles[8].dataSlot;
    const int32_t glowSlot = gmBossFinalEffFiles[13].dataSlot;
    runFrames(2);
    ASSERT_TRUE(effectsOf(dustSlot).empty());

    gmBossFinalFootDust(b, 8, 0);
    ASSERT_EQ(1u, effectsOf(dustSlot).size());
    const int life = static_cast<int>(dkBossFinalEffectLife(8));
    const int particle = static_cast<int>(DK_BOSS_FINAL_FX_PARTICLE_LIFE);
    const int dust = framesUntil([&] { return effectsOf(dustSlot).empty(); }, 200);
    EXPECT_GE(dust, life);
    EXPECT_LE(dust, life + particle + 4);

    b->bodyFlag |= GM_BOSS_FINAL_HAND_FX13;
    gmBossFinalHandEffect13(b);
    runFrames(300);
    EXPECT_EQ(1u, effectsOf(glowSlot).size()) << "kept while its bit is set";
    b->bodyFlag &= ~GM_BOSS_FINAL_HAND_FX13;
    const int glow = framesUntil([&] { return effectsOf(glowSlot).empty(); }, 200);
    EXPECT_GE(glow, 1);
    EXPECT_LE(glow, particle + 4);

    // The jets: on at the body's request, off when it ends, with the two
    // puffs (rows 3 and 6) that go at their animation's end.
    auto count = [](std::initializer_list<int32_t> rows) {
        size_t n = 0;
        for (int32_t row : rows)
            n += effectsOf(gmBossFinalEffFiles[row].dataSlot).size();
        return n;
    };
    b->bodyFlag |= GM_BOSS_FINAL_JETS_REQ;
    run();
    ASSERT_EQ(8u, count({0, 1, 2, 4, 5}));
    runFrames(300);
    EXPECT_EQ(8u, count({0, 1, 2, 4, 5})) << "kept while the jets are on";
    b->bodyFlag &= ~GM_BOSS_FINAL_JETS_REQ;
    run();
    EXPECT_EQ(2u, count({3, 6}));
    const int off = framesUntil([&] { return count({0, 1, 2, 4, 5}) == 0; }, 200);
    EXPECT_GE(off, 1);
    EXPECT_LE(off, particle + 4);
    const int puffs = framesUntil([&] { return count({3, 6}) == 0; }, 200);
    EXPECT_GE(off + puffs, static_cast<int>(dkBossFinalEffectLife(3)));
    EXPECT_LE(off + puffs, static_cast<int>(dkBossFinalEffectLife(3)) + particle + 4);
}

}  // namespace
