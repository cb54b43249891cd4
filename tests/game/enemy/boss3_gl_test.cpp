// The zone-3 boss from the sample archive it shares with the ending, on the
// GL device under Xvfb, in front of a raised pillar pattern of the arena:
// the body's three node quads in a row, the mounted part just above the
// body's node 2 where it rides, each in its texture's first half; once the
// defeat's texture override is set, body and part read their second halves.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

#include "game/enemy/gm_boss3.h"
#include "game/gimmick/gm_gmk_pillar_f.h"
#include "library/morwell/source/library/ky_arc.h"
#include "tests/game/enemy/boss_gl_fixture.h"
#include "tools/datakit/dk_ending.h"
#include "tools/datakit/dk_stage.h"

namespace {

// Where the body waits: the arena's middle, 100 px under the pillars' top row.
constexpr int32_t kBodyX = 1160, kBodyY = 200;

class Boss3Pixels : public BossGlFixture<> {
protected:
    void SetUp() override {
        BossGlFixture::SetUp();
        if (HasFatalFailure())
            return;
        gsGameStatus.stageId = 11;
        GM_MAP_COLL_INFO& c = gmMainWork.mapColl;
        c.left = kBodyX - 192;
        c.right = kBodyX + 192;
        c.top = 0;
        c.bottom = 4000;
        c.pixelWidth = 4096;
        c.pixelHeight = 8000;
        // The arena's pillars and shutters from their sample files.
        files.push_back(load(1016, "G_ZONE3/GMK/GMK_B3_PILLAR_MDL.KYB"));
        files.push_back(load(1017, "G_ZONE3/GMK/GMK_B3_PILLAR_TEX.KYB"));
        files.push_back(load(1019, "G_ZONE3/GMK/GMK_SW_WALL3_MDL.KYB"));
        files.push_back(load(1020, "G_ZONE3/GMK/GMK_SW_WALL3_TEX.KYB"));
        files.push_back(load(1021, "G_ZONE3/GMK/GMK_SW_WALL3_MAT.KYB"));
        gmGmkPillarFBuild();
        loadBossArchive(*dkEndingFile(DK_ENDING_ARCHIVE_PATH));
        buildBoss(gmBoss3Build, gmBoss3Flush);
    }
    void TearDown() override {
        BossGlFixture::TearDown();
        gmStageClearModelQueue();
    }
    // The arena's gimmick goes with the boss.
    void flush() override {
        BossGlFixture::flush();
        gmGmkPillarFRelease();
    }
    std::unique_ptr<ExactBlock> load(int32_t slot, const char* path) {
        auto block = std::make_unique<ExactBlock>(dkStageFile(path));
        EXPECT_EQ(kyArcRelocateInBlock(block->data(), block->size()), 1);
        GM_RES_SLOT* s = objResSlotAt(slot);
        s->data = block->data();
        s->size = uint32_t(block->size());
        s->refs = GM_RES_ARCHIVE_OWNED | 1;
        return block;
    }
    GM_MAP_EVENT_REC* record(uint16_t type) {
        records.push_back(GM_MAP_EVENT_REC{0x10, 0x20, type, 0, {0, 0, 0, 0}, 0});
        return &records.back();
    }
    // Lit pixels of none of the boss's colours.
    static int background(const std::vector<uint32_t>& pixels) {
        std::vector<uint32_t> boss = {DK_ENDING_CARRIED_COLOURS[0], DK_ENDING_CARRIED_COLOURS[1]};
        for (const auto& halves : DK_ENDING_FIGURE_COLOURS)
            boss.insert(boss.end(), {halves[0], halves[1]});
        int n = 0;
        for (uint32_t p : pixels) {
            if ((p & 0xFFFFFF) == 0)
                continue;
            bool theBoss = false;
            for (uint32_t c : boss)
                theBoss = theBoss || nearColour(p, c);
            n += theBoss ? 0 : 1;
        }
        return n;
    }
    static void dump(const std::vector<uint32_t>& pixels, const char* name) {
        if (std::getenv("QUARN_DUMP_PIXELS") == nullptr)
            return;
        FILE* f = std::fopen(name, "wb");
        std::fprintf(f, "P6 %d %d 255\n", kWidth, kHeight);
        for (uint32_t p : pixels) {
            const unsigned char rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
            std::fwrite(rgb, 1, 3, f);
        }
        std::fclose(f);
    }

    std::vector<std::unique_ptr<ExactBlock>> files;
    std::deque<GM_MAP_EVENT_REC> records;
};

TEST_F(Boss3Pixels, BodyAndPartOnNodeTwoBeforeRaisedPillarsAndTheDefeatedHalves) {
    // The arena around the body, its pattern 1 raised at once.
    GM_OBJ_WORK* ctrl =
        gmGmkPillarFCtrlCreate(record(279), (kBodyX - 160) * kPx, (kBodyY - 100) * kPx, 0);
    ASSERT_NE(nullptr, ctrl);
    auto* s = reinterpret_cast<GM_BOSS3_SPAWNER_WORK*>(
        gmBoss3SpawnerCreate(record(GM_BOSS3_TYPE_SPAWNER), kBodyX * kPx, kBodyY * kPx, 0));
    ASSERT_NE(nullptr, s);
    for (int i = 0; i < 4 && s->bodyObj == nullptr; ++i)
        frame(false);
    ASSERT_NE(nullptr, s->bodyObj);
    auto* b = reinterpret_cast<GM_BOSS3_BODY_WORK*>(s->bodyObj);
    for (int i = 0; i < 10 && b->state != 1; ++i)
        frame(false);
    ASSERT_EQ(1, b->state);
    GM_OBJ_WORK* body = &b->com.obj;
    GM_OBJ_WORK* part = b->animObj[1];
    ASSERT_NE(nullptr, part);
    // A known pose: facing the camera (yaw 0), the motions held at rest.
    b->stateRoutine = nullptr;
    b->targetYaw = 0;
    body->dispFlags &= ~GM_DISP_MIRROR_X;
    for (GM_OBJ_WORK* o : {body, part})
        o->dispFlags |= GM_DISP_HOLD;
    gmGmkPillarFSetPattern(ctrl, 1);
    auto* c = reinterpret_cast<GM_GMK_PILLAR_CTRL_WORK*>(ctrl);
    int pillars = 0;
    for (GM_OBJ_WORK* p : c->pillar)
        if (p != nullptr) {
            auto* w = reinterpret_cast<GM_GMK_PILLAR_F_WORK*>(p);
            p->pos = w->target;
            p->vel = GM_OBJ_VEC{};
            p->stateProc = nullptr;
            ++pillars;
        }
    ASSERT_GT(pillars, 0);
    ctrl->stateProc = nullptr;

    std::vector<uint32_t> pixels;
    auto look = [&](float dx, float dy, float distance, const char* name) {
        lookAt(body, dx, dy, distance);
        for (int i = 0; i < 3; ++i)
            pixels = frame(true);
        ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
        dump(pixels, name);
    };

    // The body's node quads in a row (4 units apart), the part above node 2.
    look(4.0f, 1.0f, 16.0f, "boss3_before.ppm");
    const Blob node0 = blob(pixels, DK_ENDING_FIGURE_COLOURS[0][0]);
    const Blob node1 = blob(pixels, DK_ENDING_FIGURE_COLOURS[1][0]);
    const Blob node2 = blob(pixels, DK_ENDING_FIGURE_COLOURS[2][0]);
    const Blob node2b = blob(pixels, DK_ENDING_FIGURE_COLOURS[2][1]);
    const Blob partA = blob(pixels, DK_ENDING_CARRIED_COLOURS[0]);
    const Blob partB = blob(pixels, DK_ENDING_CARRIED_COLOURS[1]);
    for (const Blob* each : {&node0, &node1, &node2, &node2b, &partA, &partB})
        EXPECT_GT(each->count, 20);
    EXPECT_LT(node0.meanColumn, node1.meanColumn);
    EXPECT_LT(node1.meanColumn, node2.meanColumn);
    // Each two-halved image: its first colour on the left.
    EXPECT_LT(node2.meanColumn, node2b.meanColumn);
    EXPECT_LT(partA.meanColumn, partB.meanColumn);
    // The part rides on node 2: over its column, above it.
    const double node2Column = (node2.meanColumn + node2b.meanColumn) / 2.0;
    const double partColumn = (partA.meanColumn + partB.meanColumn) / 2.0;
    EXPECT_NEAR(node2Column, partColumn, 6.0);
    EXPECT_LT(partA.meanRow + 10.0, node2.meanRow);

    // Behind them the raised pillars' segments show in the background.
    const int raised = background(pixels);
    EXPECT_GT(raised, 300);

    // Defeated: the override on the body, the request to the part; both read
    // their second halves, the halves trade places.
    body->model->drawState.texOffset[0] = {2, 0.5f, 0.0f};
    body->model->drawFlagsA |= GM_BOSS3_DRAW_TEX_OFFSET;
    body->dispFlags |= GM_DISP_OWN_DRAW_STATE;
    b->bodyFlag |= GM_BOSS3_REQ_TEXTURE;
    look(4.0f, 1.0f, 16.0f, "boss3_defeated.ppm");
    const Blob node2After = blob(pixels, DK_ENDING_FIGURE_COLOURS[2][1]);
    const Blob node2bAfter = blob(pixels, DK_ENDING_FIGURE_COLOURS[2][0]);
    const Blob partAAfter = blob(pixels, DK_ENDING_CARRIED_COLOURS[1]);
    const Blob partBAfter = blob(pixels, DK_ENDING_CARRIED_COLOURS[0]);
    for (const Blob* each : {&node2After, &node2bAfter, &partAAfter, &partBAfter})
        EXPECT_GT(each->count, 20);
    EXPECT_LT(node2After.meanColumn, node2bAfter.meanColumn);
    EXPECT_LT(partAAfter.meanColumn, partBAfter.meanColumn);
    EXPECT_NEAR(node2After.meanColumn, node2.meanColumn, 4.0);
    EXPECT_NEAR(partAAfter.meanColumn, partA.meanColumn, 4.0);

    // With the pillars removed the background is gone; body and part stay.
    gmGmkPillarFRemoveAll(ctrl);
    look(4.0f, 1.0f, 16.0f, "boss3_removed.ppm");
    EXPECT_LT(background(pixels), raised / 10);
    EXPECT_GT(blob(pixels, DK_ENDING_CARRIED_COLOURS[0]).count, 20);
}

}  // namespace
