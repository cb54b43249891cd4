// The final boss's floor row on the boss fixture: made on its marker's
// position with the marker's block count, solid over the whole row until
// the break, its blocks shaking after the last crash and flying off when the
// floor breaks, the odd ones a frame later; no row without a marker or with
// a count of no blocks.
#include "tests/game/enemy/boss_fixture.h"

#include "game/enemy/gm_boss_final.h"
#include "game/enemy/gm_boss_final_parts.h"
#include "game/enemy/gm_ene_com.h"

namespace {

class BossFinalFloor : public BossFixture {
protected:
    // A marker gimmick of type 282 with its parameter bytes.
    GM_OBJ_WORK* marker(uint8_t p0, uint8_t p2, FX32 x, FX32 y) {
        GM_MAP_EVENT_REC* rec = record(GM_BOSS_FINAL_TYPE_FLOOR_MARKER);
        rec->param[0] = p0;
        rec->param[2] = p2;
        GM_ENE_COM_WORK* com = gmEneCreate(0x1500, rec, x, y, sizeof(GM_ENE_COM_WORK));
        com->obj.category = GM_ENE_CLASS_GIMMICK;
        com->obj.objFlags |= GM_OBJ_NO_RANGE_CHECK;
        return &com->obj;
    }
    GM_BOSS_FINAL_SPAWNER_WORK* spawner() {
        GM_ENE_COM_WORK* com =
            gmEneCreate(0x1500, nullptr, 0, 0, sizeof(GM_BOSS_FINAL_SPAWNER_WORK));
        com->obj.objFlags |= GM_OBJ_NO_RANGE_CHECK;
        com->obj.moveFlags |= GM_MOVE_NO_TERRAIN | GM_MOVE_NO_POST;
        return reinterpret_cast<GM_BOSS_FINAL_SPAWNER_WORK*>(com);
    }
    std::vector<GM_OBJ_WORK*> blocks(GM_OBJ_WORK* row) {
        std::vector<GM_OBJ_WORK*> out;
        for (GM_OBJ_WORK* o = gmObjSys.head; o != nullptr; o = o->next)
            if (o->parent == row && !(o->objFlags & GM_OBJ_DEAD))
                out.push_back(o);
        return out;
    }
};

TEST_F(BossFinalFloor, ARowOfEightBlocksIsSolidUntilItBreaks) {
    GM_BOSS_FINAL_SPAWNER_WORK* s = spawner();
    marker(0xF8, 72, 1000 * kBossPx, 320 * kBossPx);  // (72 - 8) x 8 / 64 = 8
    GM_OBJ_WORK* row = gmBossFinalFloorCreate(record(GM_BOSS_FINAL_TYPE_FLOOR), 0, 0, 0);
    ASSERT_NE(row, nullptr);
    row->parent = &s->com.obj;
    EXPECT_EQ(row->pos.x, 1000 * kBossPx);
    EXPECT_EQ(row->pos.y, 320 * kBossPx);
    EXPECT_EQ(row->pos.z, -128 * kBossPx);
    auto* f = reinterpret_cast<GM_BOSS_FINAL_FLOOR_WORK*>(row);
    EXPECT_EQ(f->blocks, 8);
    EXPECT_EQ(f->com.collBlock.owner, row);
    EXPECT_EQ(f->com.collBlock.width, 8 * 64);
    EXPECT_EQ(f->com.collBlock.height, 64);
    EXPECT_EQ(row->viewLeft, -512);
    EXPECT_EQ(row->viewRight, 512);
    std::vector<GM_OBJ_WORK*> b = blocks(row);
    ASSERT_EQ(b.size(), 8u);
    runFrames(3);
    for (size_t i = 0; i < b.size(); ++i) {
        EXPECT_EQ(b[i]->pos.x, row->pos.x + (static_cast<int32_t>(i) * 64 + 29) * kBossPx) << i;
        EXPECT_EQ(b[i]->pos.y, row->pos.y + 38 * kBossPx) << i;
    }
    // The shake: each block moves by twice a table step about its place.
    s->spawnFlag |= GM_BOSS_FINAL_SPAWN_FLOOR_SHAKE;
    bool moved = false;
    for (int i = 0; i < 40; ++i) {
        run();
        for (size_t k = 0; k < b.size(); ++k) {
            const FX32 dx =
                b[k]->pos.x - (row->pos.x + (static_cast<int32_t>(k) * 64 + 29) * kBossPx);
            const FX32 dy = b[k]->pos.y - (row->pos.y + 38 * kBossPx);
            EXPECT_LE(std::abs(dx), 2 * 4096);
            EXPECT_LE(std::abs(dy), 2 * 4096);
            moved = moved || dx != 0 || dy != 0;
        }
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(f->com.collBlock.owner, row);  // still solid
    // The break: not solid; even blocks leave first, odd ones a frame later.
    s->spawnFlag |= GM_BOSS_FINAL_SPAWN_FLOOR_BREAK;
    run();
    EXPECT_EQ(f->com.collBlock.owner, nullptr);
    for (size_t k = 0; k < b.size(); ++k) {
        if (k % 2 == 0)
            EXPECT_NE(b[k]->vel.y, 0) << k;
        else
            EXPECT_EQ(b[k]->vel.y, 0) << k;
    }
    run();
    for (size_t k = 0; k < b.size(); ++k) {
        EXPECT_LT(b[k]->vel.y, 0) << k;  // thrown upward at 240-299 degrees
        EXPECT_FALSE(b[k]->objFlags & GM_OBJ_FOLLOW_PARENT);
    }
}

TEST_F(BossFinalFloor, NoMarkerOrNoWidthMakesNoRow) {
    EXPECT_EQ(gmBossFinalFloorCreate(record(GM_BOSS_FINAL_TYPE_FLOOR), 0, 0, 0), nullptr);
    marker(0x80, 64, 0, 0);  // -128 + 64: no width
    testing::internal::CaptureStderr();
    EXPECT_EQ(gmBossFinalFloorCreate(record(GM_BOSS_FINAL_TYPE_FLOOR), 0, 0, 0), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no floor row"), std::string::npos);
}

}  // namespace
