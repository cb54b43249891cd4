// The special stages' time item (variant, bonus, the language's effect row),
// the emerald and the 1-up in its place (the stage ends on either; the
// glitter kept in one pointer) and the arrows' blink by group.
#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_ss.h"
#include "game/include/gm_obj_coll_block.h"
#include "tests/game/gimmick/ss_doubles.h"

namespace {

constexpr FX32 kPx = 4096;

// Fills the models of the time item, the emerald, the 1-up and the arrow, and puts the player at
// 300,200. Tests call an object's state or touch handler directly when one step is enough, and use
// the harness frames only where objects have to be removed by the world.
class SsItem : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        ssCalls = SsCalls{};
        fillFamily(&gmGmkSsTimeFamily, 3);
        fillFamily(&gmGmkSsEmeraldFamily, 7);
        fillFamily(&gmGmkSs1upFamily, 1);
        fillFamily(&gmGmkSsArrowFamily, 1);
        // The emerald's glitter is kept in a global. It is cleared before and after each test, or
        // it could point at an object of an earlier test's world.
        gmGmkSsEmeraldGlitter = nullptr;
        // Stage 21 is the first special stage; tests that need another one change it before they
        // create the object, as the emerald picks its model from it.
        gsGameStatus.stageId = 21;
        gsGameStatus.statusFlag |= GS_STATUS_SPECIAL_STAGE;
        gmMainWork.frameCount = 0;
        player_ = makeTestPlayer(300, 200);
    }
    void TearDown() override {
        for (GM_GMK_FAMILY* f :
             {&gmGmkSsTimeFamily, &gmGmkSsEmeraldFamily, &gmGmkSs1upFamily, &gmGmkSsArrowFamily})
            f->set = GM_MODEL_SET{};
        gmGmkSsEmeraldGlitter = nullptr;
        GimmickHarness::TearDown();
    }
    GM_ENE_COM_WORK* com(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_ENE_COM_WORK*>(obj); }
    // Calls the handler with the player's first box, whether or not the boxes overlap.
    void touch(GM_OBJ_WORK* obj) {
        com(obj)->rectTouch.onDefend(&com(obj)->rectTouch, &player_->rects[0]);
    }
    // The live effect objects made on an object.
    std::vector<GM_OBJ_WORK*> effectsOn(GM_OBJ_WORK* parent) const {
        std::vector<GM_OBJ_WORK*> out;
        // Matching the parent pointer still works after the item is marked dead, which the tests
        // use right after a touch.
        for (GM_OBJ_WORK* o : live(5))
            if (o->parent == parent)
                out.push_back(o);
        return out;
    }
    GM_PLY_WORK* player_ = nullptr;
};

TEST_F(SsItem, TheTimeItemsVariantPicksItsModelAndBonus) {
    // Flag values 0 to 2 are the variant itself and 3 counts as 2, so both 2 and 3 give the third
    // model and 900.
    const std::pair<uint16_t, int32_t> variants[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}};
    const int32_t bonus[] = {300, 600, 900, 900};
    for (int i = 0; i < 4; ++i) {
        const auto [flags, v] = variants[i];
        // The call log and the play time start afresh in each pass. Otherwise a cue from an
        // earlier variant would satisfy the checks, and the bonuses would add up: variant 0 must
        // leave 1000 + 300 = 1300.
        gmkCalls.calls.clear();
        gmMainWork.playTime = 1000;
        GM_MAP_EVENT_REC* r = record(199, flags);
        GM_OBJ_WORK* obj = gmGmkSsTimeCreate(r, 300 * kPx, 200 * kPx, 0);
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(obj->work0, v);
        EXPECT_EQ(obj->model->layerKey, uint32_t(v + 1)) << "draw record v";
        // 6144 is 1.5 in fixed point, so the item is drawn half as large again.
        EXPECT_EQ(obj->scale.x, 6144);
        EXPECT_EQ(obj->scale.y, 6144);
        GM_ENE_COM_WORK* c = com(obj);
        EXPECT_EQ(c->collBlock.owner, nullptr) << "never solid";
        EXPECT_TRUE(c->collBlock.flags & 0x8000000u);
        EXPECT_FALSE(c->rectDef.flags & GM_RECT_ACTIVE);
        EXPECT_TRUE(c->rectTouch.flags & GM_RECT_ACTIVE);
        EXPECT_FALSE(c->rectTouch.flags & GM_RECT_CONTACT);
        EXPECT_EQ(c->rectTouch.x0, -6);
        EXPECT_EQ(c->rectTouch.x1, 6);
        touch(obj);
        EXPECT_EQ(gmMainWork.playTime, 1000 + bonus[i]) << flags;
        // Taking the item does two things: it marks the object dead and sets the destroyed flag.
        // The emerald below sets only the first.
        EXPECT_TRUE(obj->objFlags & GM_OBJ_DEAD);
        EXPECT_TRUE(c->eneFlag & GM_ENE_DESTROYED);
        EXPECT_TRUE(called("cue Special6"));
        EXPECT_TRUE(called("time pulse"));
        EXPECT_TRUE(called("zone effect 17 zone 5"));
        EXPECT_TRUE(called("zone effect 12 zone 5")) << "language 1";
    }
}

TEST_F(SsItem, TheTimeItemsWordsFollowTheLanguageAndTurnWithTheCamera) {
    // Indexed by language 0 to 5. The rows follow no order, so each one is checked.
    const int32_t rows[] = {16, 12, 14, 15, 10, 13};
    for (int32_t lang = 0; lang < 6; ++lang) {
        ssCalls.language = lang;
        gmkCalls.calls.clear();
        GM_OBJ_WORK* obj = gmGmkSsTimeCreate(record(199), 300 * kPx, 200 * kPx, 0);
        ASSERT_NE(obj, nullptr);
        touch(obj);
        EXPECT_TRUE(called("zone effect " + std::to_string(rows[lang]) + " zone 5")) << lang;
        const std::vector<GM_OBJ_WORK*> fx = effectsOn(obj);
        // One effect is the same for every language, row 17 in the test above; the other carries
        // the words.
        ASSERT_EQ(fx.size(), 2u);
        for (GM_OBJ_WORK* e : fx) {
            EXPECT_EQ(e->stateProc, gmGmkSsFaceCamera);
            // The item is already marked dead when the effects are looked up. Without this flag
            // they would go with their parent and not be seen playing.
            EXPECT_TRUE(e->objFlags & GM_OBJ_OUTLIVE_PARENT);
        }
    }
    // An index outside the table shows no words (with one line).
    ssCalls.language = 9;
    gmkCalls.calls.clear();
    GM_OBJ_WORK* obj = gmGmkSsTimeCreate(record(199), 300 * kPx, 200 * kPx, 0);
    touch(obj);
    EXPECT_EQ(effectsOn(obj).size(), 1u);
    // The item and its effects face the camera.
    OBJ_CAMERA_WORK* cam = useCamera(0, 0, 1.0f);
    gmObjSys.camIndex = 0;
    cam->roll = 0x2000;
    GM_OBJ_WORK* item = gmGmkSsTimeCreate(record(199), 0, 0, 0);
    item->stateProc(item);
    // The angle is the camera's roll negated in 16 bits: 0 - 0x2000 = 0xE000.
    EXPECT_EQ(item->angle.z, 0xE000);
    // The function works on a plain object, so the player's own object serves to test it without
    // an effect.
    gmGmkSsFaceCamera(&player_->obj);
    EXPECT_EQ(player_->obj.angle.z, 0xE000);
    // Over: gone.
    ssCalls.ctrl.flags = GM_SPECIAL_CTRL_CLOSED;
    item->stateProc(item);
    EXPECT_TRUE(item->objFlags & GM_OBJ_DEAD);
}

TEST_F(SsItem, OnlyThePlayerNotHeldByTheItemTakesIt) {
    GM_OBJ_WORK* obj = gmGmkSsTimeCreate(record(199), 300 * kPx, 200 * kPx, 0);
    player_->holder = obj;
    touch(obj);
    EXPECT_FALSE(obj->objFlags & GM_OBJ_DEAD);
    // The holder is cleared first so that the second refusal can come only from the category.
    player_->holder = nullptr;
    player_->obj.category = 2;
    touch(obj);
    EXPECT_FALSE(obj->objFlags & GM_OBJ_DEAD);
    // Neither refused touch added time.
    EXPECT_EQ(gmMainWork.playTime, 0);
}

TEST_F(SsItem, TheEmeraldOfTheStageEndsItWhenTaken) {
    // The index is the stage less 21, so stage 23 gives k = 2. The model set is filled from
    // layerKey 1, hence 3, and the glitter takes row 3.
    gsGameStatus.stageId = 23;
    GM_OBJ_WORK* gem = gmGmkSsEmeraldCreate(record(198), 300 * kPx, 200 * kPx, 0);
    ASSERT_NE(gem, nullptr);
    EXPECT_EQ(gem->model->layerKey, 3u) << "model k = 2 of the emerald set";
    EXPECT_TRUE(called("zone effect 3 zone 5")) << "glitter row k + 1";
    ASSERT_NE(gmGmkSsEmeraldGlitter, nullptr);
    EXPECT_EQ(gmGmkSsEmeraldGlitter->parent, gem);
    EXPECT_EQ(gem->dispFlags & 0x400004u, 0x400004u);
    EXPECT_EQ(com(gem)->rectTouch.x0, -4);
    EXPECT_EQ(com(gem)->rectTouch.y1, 4);
    // The end of the stage does not remove it.
    ssCalls.ctrl.flags = GM_SPECIAL_CTRL_CLOSED;
    gem->stateProc(gem);
    EXPECT_FALSE(gem->objFlags & GM_OBJ_DEAD);
    touch(gem);
    EXPECT_TRUE(called("jingle 3"));
    EXPECT_TRUE(called("cue Special5"));
    EXPECT_TRUE(called("effect 53 at 300,200"));
    // The touch has to drop the kept glitter pointer along with the emerald, or it would refer to
    // an effect that is going away.
    EXPECT_EQ(gmGmkSsEmeraldGlitter, nullptr);
    EXPECT_TRUE(gem->objFlags & GM_OBJ_DEAD);
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_SPECIAL_WON);
    EXPECT_FALSE(com(gem)->eneFlag & GM_ENE_DESTROYED);
}

TEST_F(SsItem, AStageWhoseRecordNamesAnActGivesTheOneUpInstead) {
    gsGameStatus.stageId = 24;
    // Stage 24 uses record 24 - 21 = 3, and the act number lies above the two low bits, so act 5
    // is stored as 20.
    ssCalls.special[3].flags = 5 << 2;  // act 5 gave the stage
    GM_OBJ_WORK* prize = gmGmkSsEmeraldCreate(record(198), 300 * kPx, 200 * kPx, 0);
    ASSERT_NE(prize, nullptr);
    // The 1-up's model is the one inside its own work, so the object must point there and not at a
    // shared record.
    EXPECT_EQ(prize->model, &reinterpret_cast<GM_GMK_WORK*>(prize)->model);
    EXPECT_EQ(prize->model->layerKey, 1u) << "record 0 of the 1-up set";
    EXPECT_EQ(prize->model->motionData[0], nullptr) << "no motion";
    EXPECT_TRUE(called("zone effect 0 zone 5")) << "glitter row 0";
    touch(prize);
    EXPECT_TRUE(called("jingle 3"));
    EXPECT_TRUE(prize->objFlags & GM_OBJ_DEAD);
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_SPECIAL_WON);
}

TEST_F(SsItem, TheEmeraldDeclinesOutsideASpecialStageAndItsGlitterIsForgottenWithIt) {
    // 20 and 28 are the nearest stages on either side of 21 to 27, the seven that have an emerald;
    // 5 is far outside.
    for (uint16_t stage : {uint16_t(20), uint16_t(28), uint16_t(5)}) {
        gsGameStatus.stageId = stage;
        GM_MAP_EVENT_REC* r = record(198);
        EXPECT_EQ(gmGmkSsEmeraldCreate(r, 0, 0, 0), nullptr) << stage;
        // Declining also writes 0xFF to the record's x, so the record is changed even though no
        // object is made.
        EXPECT_EQ(r->x, 0xFF);
    }
    // The glitter ends alone: the emerald forgets it.
    gsGameStatus.stageId = 27;
    GM_OBJ_WORK* gem = gmGmkSsEmeraldCreate(record(198), 0, 0, 0);
    ASSERT_NE(gmGmkSsEmeraldGlitter, nullptr);
    // Only the flag is set and no frame is run, so it must be the emerald's own state that notices
    // the dead glitter and clears the pointer.
    gmGmkSsEmeraldGlitter->objFlags |= GM_OBJ_DEAD;
    gem->stateProc(gem);
    EXPECT_EQ(gmGmkSsEmeraldGlitter, nullptr);
    gmGmkSsEmeraldStopGlitter();  // nothing kept: nothing to stop
    // The emerald leaves the view: its glitter goes with it, and is forgotten.
    gem = gmGmkSsEmeraldCreate(record(198), 0, 0, 0);
    ASSERT_NE(gmGmkSsEmeraldGlitter, nullptr);
    gem->objFlags |= GM_OBJ_DEAD;
    frames(3);
    EXPECT_EQ(gmGmkSsEmeraldGlitter, nullptr);
}

TEST_F(SsItem, ArrowsOfTwoGroupsRestartEightFramesApartAndKeepIt) {
    gmMainWork.frameCount = 5;
    GM_OBJ_WORK* a = gmGmkSsArrowCreate(record(291, 0, 0, 0, 3), 0, 0, 0);
    // The third parameter is the high byte of the angle: 3 gives 0x300 and 0x40 gives 0x4000. The
    // first is the group.
    GM_OBJ_WORK* b = gmGmkSsArrowCreate(record(291, 0, 1, 0, 0x40), 0, 0, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->angle.z, 0x300);
    EXPECT_EQ(b->angle.z, 0x4000);
    EXPECT_EQ(a->work1, 5);
    // The phases fit (frame + 16 * group) mod 24: at frame 5 group 0 is at 5 and group 1 at 21.
    // Group 1 so reaches 0 at frame 8, group 0 at frame 24.
    EXPECT_EQ(b->work1, 21);
    EXPECT_FLOAT_EQ(b->model->matFrame, 21.0f);
    EXPECT_FALSE(a->dispFlags & GM_DISP_LOOP);
    std::vector<int32_t> restartsA, restartsB;
    // Each frame number is visited once and in order, so a restart can't be missed or counted
    // twice.
    for (int32_t f = 6; f < 80; ++f) {
        gmMainWork.frameCount = f;
        a->stateProc(a);
        b->stateProc(b);
        if (a->work1 == 0)
            restartsA.push_back(f);
        if (b->work1 == 0)
            restartsB.push_back(f);
    }
    EXPECT_EQ(restartsA, (std::vector<int32_t>{24, 48, 72}));
    EXPECT_EQ(restartsB, (std::vector<int32_t>{8, 32, 56}));
    // The loop ends at frame 79, 7 frames after the last restart, and the material frame still
    // reads 0. The state sets it at a restart and does not advance it in between.
    EXPECT_FLOAT_EQ(a->model->matFrame, 0.0f);
    // Groups beyond 0-3 are clamped: group 3 falls with group 0.
    gmMainWork.frameCount = 5;
    // Group 3 adds 3 * 16 = 48, two whole periods of 24, so the phase is 5 again.
    EXPECT_EQ(gmGmkSsArrowCreate(record(291, 0, 7), 0, 0, 0)->work1, 5);
    EXPECT_EQ(gmGmkSsArrowCreate(record(291, 0, 0xFF), 0, 0, 0)->work1, 5);
    // The end of the stage ends them only in a special stage.
    ssCalls.ctrl.flags = GM_SPECIAL_CTRL_CLOSED;
    gsGameStatus.statusFlag &= ~GS_STATUS_SPECIAL_STAGE;
    // The closed flag alone is not enough: the same call ends the arrow only after the special
    // stage flag is back.
    a->stateProc(a);
    EXPECT_FALSE(a->objFlags & GM_OBJ_DEAD);
    gsGameStatus.statusFlag |= GS_STATUS_SPECIAL_STAGE;
    a->stateProc(a);
    EXPECT_TRUE(a->objFlags & GM_OBJ_DEAD);
}

}  // namespace
