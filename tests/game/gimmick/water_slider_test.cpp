// Water chutes: the type table, who is taken (grounded only; a sliding
// player only changes holder), one shared spray and cue across chained
// pieces, and the spray's release that stops the pad.
#include "tests/game/gimmick/gimmick_harness.h"

namespace {

// Checks what each chute type builds, whom a piece takes and how the shared effects begin and end.
// A test puts a player on a piece, steps some frames and reads the piece's held pointer, the
// player's flags and the call log. The spray and its cue are reached through globals rather than
// through a piece, which lets chained pieces share them. Tests set the player's stateId by hand,
// because a piece treats a player who is already sliding differently from a new one.
class WaterSlider : public GimmickHarness {
protected:
    GM_GMK_WATER_SLIDER_WORK* make(uint16_t type, int32_t x, int32_t y) {
        return reinterpret_cast<GM_GMK_WATER_SLIDER_WORK*>(
            gmGmkWaterSliderCreate(record(type), x * kPixel, y * kPixel, 0));
    }
    // Compares whole log lines, so a call logged with other arguments is not counted.
    int count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : gmkCalls.calls)
            n += c == call;
        return n;
    }
};

TEST_F(WaterSlider, TypesPiecesModelsAndBoxes) {
    struct Row {
        uint16_t type;
        int32_t piece;
        bool right;
        int16_t boxBottom;
    };
    // Types 116 to 118 run left and 120 to 122 run right. In both groups the piece number, 1 to 3,
    // selects the two models and the depth of the box.
    const Row rows[] = {{116, 1, false, 40}, {117, 2, false, 72}, {118, 3, false, 136},
                        {120, 1, true, 40},  {121, 2, true, 72},  {122, 3, true, 136}};
    for (const Row& r : rows) {
        GM_GMK_WATER_SLIDER_WORK* w = make(r.type, 100, 100);
        ASSERT_NE(w, nullptr) << r.type;
        GM_OBJ_WORK* obj = &w->gmk.com.obj;
        EXPECT_EQ(gmGmkWaterSliderPiece(r.type), r.piece);
        // Piece 3, for example, has layer key 4 on its first model and 10 on its second.
        EXPECT_EQ(obj->model->layerKey, static_cast<uint32_t>(r.piece + 1)) << r.type;
        EXPECT_EQ(w->second.layerKey, static_cast<uint32_t>(7 + r.piece)) << r.type;
        // The sign gives the direction; a player who is taken gets the same amount as ground
        // speed.
        EXPECT_EQ(obj->work1, r.right ? 0xF000 : -0xF000);
        EXPECT_EQ((obj->dispFlags & GM_DISP_MIRROR_X) != 0, r.right);
        const GM_HIT_RECT& box = w->gmk.com.rectTouch;
        EXPECT_EQ(box.x0, -72);
        EXPECT_EQ(box.y0, -8);
        EXPECT_EQ(box.x1, 8);
        EXPECT_EQ(box.y1, r.boxBottom);
        EXPECT_EQ(box.z0, -500);
        EXPECT_EQ(obj->angle.y, 0xC000);
        EXPECT_EQ(obj->pos.z, 32 * kPixel);
    }
    // These types lie just below each group and must give no object and piece 0.
    for (uint16_t type : {115, 119}) {
        GM_MAP_EVENT_REC* rec = record(type);
        EXPECT_EQ(gmGmkWaterSliderCreate(rec, 0, 0, 0), nullptr);
        EXPECT_EQ(gmGmkWaterSliderPiece(type), 0);
    }
}

TEST_F(WaterSlider, OnlyAGroundedPlayerIsTaken) {
    // The box of type 116 at (100, 100) spans x 28 to 108 and y 92 to 140, so the player touches
    // it from the start and lacks just the ground flag.
    GM_PLY_WORK* player = makeTestPlayer(80, 110);
    GM_GMK_WATER_SLIDER_WORK* w = make(116, 100, 100);
    ASSERT_NE(w, nullptr);
    frames(3);
    EXPECT_EQ(reactions("gmPlyEnterWaterSlider"), 0);
    EXPECT_EQ(w->held, nullptr);

    player->obj.moveFlags |= GM_MOVE_ON_GROUND;
    player->obj.vel.x = 0x3000;
    frame();
    ASSERT_EQ(reactions("gmPlyEnterWaterSlider"), 1);
    EXPECT_EQ(w->held, &player->obj);
    // The chute's speed replaces the player's own: the 0x3000 set above is gone, not added.
    EXPECT_EQ(player->obj.groundSpeed, -0xF000);
    EXPECT_EQ(player->obj.vel.x, 0);
    EXPECT_TRUE(player->obj.dispFlags & GM_DISP_MIRROR_X);
    EXPECT_TRUE(w->gmk.com.rectTouch.flags & GM_RECT_CONTACT);
    EXPECT_TRUE(player->plyFlags2 & GM_PLY_FLAG2_EXTRA_MATRIX);
    EXPECT_FLOAT_EQ(player->extraMatrix._42, -2.0f);
    // Turned about y by +0x1800 when facing left.
    EXPECT_GT(player->extraMatrix._31, 0.5f);
}

TEST_F(WaterSlider, ChainedPiecesShareOneSprayAndOneCue) {
    GM_PLY_WORK* player = makeTestPlayer(80, 110);
    player->obj.moveFlags |= GM_MOVE_ON_GROUND;
    GM_GMK_WATER_SLIDER_WORK* a = make(116, 100, 100);
    GM_GMK_WATER_SLIDER_WORK* b = make(117, 300, 100);
    GM_GMK_WATER_SLIDER_WORK* c = make(118, 500, 100);
    ASSERT_TRUE(a && b && c);
    frames(2);
    ASSERT_NE(gmGmkWaterSliderSpray, nullptr);
    // From here the player counts as sliding, so the next pieces may take over as holder without a
    // second enter reaction.
    player->stateId = GM_PLY_ST_WATER_SLIDE;
    // x 280 lies in the second box (228 to 308) and 480 in the third (428 to 508).
    for (int x : {280, 480}) {
        player->obj.pos.x = x * kPixel;
        frame();
    }
    EXPECT_EQ(reactions("gmPlyEnterWaterSlider"), 1);
    EXPECT_EQ(player->holder, &c->gmk.com.obj);
    EXPECT_EQ(count("zone effect 34 zone 2"), 1);
    EXPECT_EQ(count("own cue WaterSlider"), 1);
    // The player's slide state asks again for each piece: still one of each.
    gmGmkWaterSliderStartFx(&player->obj);
    EXPECT_EQ(count("zone effect 34 zone 2"), 1);
    EXPECT_EQ(count("own cue WaterSlider"), 1);
}

TEST_F(WaterSlider, LeavingTheSlideEndsTheSprayAndStopsThePad) {
    // Type 120 is mirrored, so the player stands on the other side of the origin than with type
    // 116.
    GM_PLY_WORK* player = makeTestPlayer(120, 110);
    player->obj.moveFlags |= GM_MOVE_ON_GROUND;
    GM_GMK_WATER_SLIDER_WORK* w = make(120, 100, 100);
    ASSERT_NE(w, nullptr);
    frames(2);
    ASSERT_NE(gmGmkWaterSliderSpray, nullptr);
    player->stateId = GM_PLY_ST_WATER_SLIDE;
    frames(2);
    EXPECT_EQ(w->held, &player->obj);
    // A planted value, so that the -1 below can come only from the release.
    gmkCalls.pad.duration = 30.0f;
    player->stateId = 0;
    player->obj.pos.x = 600 * kPixel;
    frames(4);
    EXPECT_EQ(w->held, nullptr);
    EXPECT_FALSE(w->gmk.com.rectTouch.flags & GM_RECT_CONTACT);
    EXPECT_EQ(gmGmkWaterSliderSpray, nullptr);
    EXPECT_EQ(gmGmkWaterSliderSe, nullptr);
    EXPECT_TRUE(called("sound record released"));
    EXPECT_EQ(gmkCalls.pad.duration, -1.0f);
    EXPECT_TRUE(live(5).empty());
}

}  // namespace
