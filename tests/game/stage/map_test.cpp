// The map: its set-up from the stored map files (collision record, drawn
// maps and their refusals), the block models' build and release, the map
// task's layers, the walks over the drawn maps with a recording sink, the
// placement of a block, the layer cameras and the auto-scroll, the map
// frame's commands and the stage light.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "game/system/object/gm_obj_draw_cmd.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_motion.h"
#include "tests/game/stage/map_fixture.h"
#include "tools/datakit/dk_act.h"
#include "tools/datakit/dk_model.h"
#include "tools/datakit/dk_texture.h"

namespace {

// ---- the act's files ----

std::vector<DkCollTile> tiles() { return dkCollSampleTiles(); }

// The sample act with drawn grids of its own.
MapFiles actWith(const std::string& front, const std::string& back,
                 const std::vector<std::string>& layers) {
    const std::vector<DkBlockModel> models = dkSampleBlockModels();
    MapFiles f = MapFiles::sample();
    std::vector<DkDrawnMap> drawnLayers;
    for (const std::string& g : layers)
        drawnLayers.push_back(dkParseDrawnMap(g, models));
    f.files[0] = dkWriteActMapArchive(
        dkParseBlockMap(dkSampleActGrid(0), tiles()), dkParseBlockMap(dkSampleActGrid(1), tiles()),
        dkParseDrawnMap(front, models), dkParseDrawnMap(back, models), drawnLayers);
    return f;
}

// A grid of w x h cells, "." but for the named cells.
std::string grid(int w, int h, const std::vector<std::tuple<int, int, std::string>>& blocks) {
    std::string text;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::string word = ".";
            for (const auto& [bx, by, name] : blocks)
                if (bx == x && by == y)
                    word = name;
            text += (x == 0 ? "" : " ") + word;
        }
        text += "\n";
    }
    return text;
}

// The map archive's members as dkWriteKyb lays them out, one replaced.
MapFiles withMember(int index, const DkBytes& data) {
    MapFiles f = MapFiles::sample();
    const std::vector<DkBlockModel> models = dkSampleBlockModels();
    std::vector<DkBytes> m = {
        dkWriteBlockMap(dkParseDrawnMap(dkActGrid("zone11", "front"), models).map),
        dkWriteBlockMap(dkParseDrawnMap(dkActGrid("zone11", "back"), models).map),
        dkParseDrawnMap(dkActGrid("zone11", "front"), models).refs,
        dkParseDrawnMap(dkActGrid("zone11", "back"), models).refs,
        dkWriteBlockMap(dkParseBlockMap(dkSampleActGrid(0), tiles())),
        dkWriteBlockMap(dkParseBlockMap(dkSampleActGrid(1), tiles())),
        dkWriteEmptyObjGrid(8, 2),
        dkWriteEmptyObjGrid(8, 2),
        dkWriteEmptyObjGrid(8, 2),
        dkWriteBlockMap(dkParseDrawnMap(dkActGrid("zone11", "layer 0"), models).map),
        dkParseDrawnMap(dkActGrid("zone11", "layer 0"), models).refs,
    };
    m[size_t(index)] = data;
    std::vector<DkArcMember> members;
    for (size_t i = 0; i < m.size(); ++i)
        members.emplace_back("M" + std::to_string(i), m[i]);
    f.files[0] = dkWriteKyb(members);
    return f;
}

DkBytes shorter(DkBytes b, size_t n = 2) {
    b.resize(b.size() - n);
    return b;
}

int linesWith(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class Map : public MapWorld {};

// The collision record and the drawn maps of the sample act.
TEST_F(Map, SetUpFillsTheCollisionRecordAndTheDrawnMaps) {
    store(MapFiles::sample());
    gmMapSetupBlockData();
    const GM_MAP_COLL_INFO& c = gmMainWork.mapColl;
    ASSERT_NE(c.heightTable, nullptr);
    EXPECT_EQ(c.width, 32);
    EXPECT_EQ(c.height, 8);
    EXPECT_EQ(c.left, 0);
    EXPECT_EQ(c.top, 0);
    EXPECT_EQ(c.right, 32 * 64);
    EXPECT_EQ(c.bottom, 8 * 64);
    EXPECT_EQ(c.pixelWidth, 2048);
    EXPECT_EQ(c.pixelHeight, 512);
    EXPECT_EQ(c.heightCount, 7u);
    EXPECT_EQ(c.angleCount, 7u);
    EXPECT_EQ(c.attrCount, 7u);
    const GM_MAP_BLOCK_DATA& d = gmMapBlockData;
    ASSERT_NE(d.front.cells, nullptr);
    ASSERT_NE(d.back.cells, nullptr);
    EXPECT_EQ(d.front.width, 32);
    EXPECT_EQ(d.back.height, 8);
    // The back map's 2 x 2 block at (2, 4) and the cells it covers.
    EXPECT_EQ(d.back.cells[4 * 32 + 2] & 0xFFF, 7);
    EXPECT_EQ(d.back.cells[4 * 32 + 3], 0);
    EXPECT_EQ(d.back.refs[5 * 32 + 3], 0xFF) << "one column left, one row up";
    ASSERT_NE(d.layers[0].cells, nullptr);
    EXPECT_EQ(d.layers[0].width, 16);
    for (int j = 1; j < GM_MAP_LAYERS; ++j)
        EXPECT_EQ(d.layers[j].cells, nullptr) << j;
}

// A bad member: a drawn one leaves its map or layer absent, a collision one
// the stage without collision data, each with one line.
TEST_F(Map, BadMembersAreRefusedEachWithOneLine) {
    const std::vector<DkBlockModel> models = dkSampleBlockModels();
    const DkDrawnMap front = dkParseDrawnMap(dkActGrid("zone11", "front"), models);
    const DkDrawnMap layer = dkParseDrawnMap(dkActGrid("zone11", "layer 0"), models);
    const DkBlockMap coll1 = dkParseBlockMap(dkSampleActGrid(1), tiles());
    struct Case {
        int member;
        DkBytes data;
        const char* line;  // what the one line says
        bool front, back, layer, collision;
    };
    DkBlockMap narrow = coll1;
    narrow.width = 16;
    narrow.cells.resize(16 * 8);
    const Case cases[] = {
        {0, shorter(dkWriteBlockMap(front.map)), "the front map", false, true, true, true},
        {2, shorter(front.refs, 1), "the front map", false, true, true, true},
        {3, {}, "the back map", true, false, true, true},
        {10, shorter(layer.refs, 3), "layer 0", true, true, false, true},
        {4, shorter(dkWriteBlockMap(front.map)), "collision layer 0", true, true, true, false},
        {5, dkWriteBlockMap(narrow), "collision layer 1", true, true, true, false},
    };
    for (const Case& c : cases) {
        store(withMember(c.member, c.data));
        testing::internal::CaptureStderr();
        gmMapSetupBlockData();
        const std::string text = testing::internal::GetCapturedStderr();
        EXPECT_EQ(linesWith(text, "\n"), 1) << c.member << ": " << text;
        EXPECT_NE(text.find(c.line), std::string::npos) << c.member << ": " << text;
        const GM_MAP_BLOCK_DATA& d = gmMapBlockData;
        EXPECT_EQ(d.front.cells != nullptr, c.front) << c.member;
        EXPECT_EQ(d.back.cells != nullptr, c.back) << c.member;
        EXPECT_EQ(d.layers[0].cells != nullptr, c.layer) << c.member;
        EXPECT_EQ(gmMainWork.mapColl.heightTable != nullptr, c.collision) << c.member;
        gmStageFreeStageFiles();
    }
}

// ---- the block models ----

// One record per "_M" member from 1 on, with the option words, the draw
// option by zone and the motions; the distortion flag keeps its capture key
// in zone kinds 1 and 4 only.
TEST_F(Map, BlockModelsBuildWithTheirOptionsMotionsAndCaptureKey) {
    struct Case {
        uint16_t stage;
        int32_t distortion;
        uint32_t key;
        bool drawOptChanged;
    } cases[] = {{0, 0, 0, true},  {4, 1, 5, false}, {5, 1, 5, true},
                 {8, 0, 0, false}, {13, 0, 0, true}, {16, 1, 12, false}};
    for (const Case& c : cases) {
        store(MapFiles::sample(), c.stage);
        build();
        const GM_MAP_BLOCK_MODELS& b = gmMapBlockModels;
        EXPECT_EQ(b.count, 10) << c.stage;
        EXPECT_EQ(b.next, 10) << c.stage;
        EXPECT_EQ(b.distortion, c.distortion) << c.stage;
        EXPECT_EQ(b.captureKey, c.key) << c.stage;
        EXPECT_EQ(b.records[0].flags, 0u) << "model 0 is never built";
        for (int i = 1; i < 10; ++i) {
            const GM_OBJ_MODEL& r = b.records[i];
            EXPECT_TRUE(r.flags & GM_MODEL_READY) << i;
            EXPECT_EQ(r.drawFlagsB, i == 8 ? GM_MAP_DISTORTION_OPTION : 0u) << i;
            EXPECT_EQ(r.drawFlagsA & 0x20, 0x20u) << i;
            EXPECT_EQ(r.drawOpt & 0x21, c.drawOptChanged ? 0x20u : 0u) << c.stage << " " << i;
            EXPECT_EQ(r.motionData[0] != nullptr, i == 9) << i;
            EXPECT_EQ(r.matMotionData[0] != nullptr, i == 9) << i;
        }
        gmMapBeginBlockModelRelease();
        ASSERT_TRUE(runUntil(gmMapStepBlockModelRelease));
        EXPECT_EQ(gmMapBlockModels.records, nullptr);
        EXPECT_EQ(gmMapBlockModels.next, 0);
        gmMapFarReleaseModels();
        runUntil(gmStageStepModelReleases);
        gmStageFreeStageFiles();
    }
}

// Nothing is set up while 64 requests are pending; at 63 the set-up starts
// and stops again at 64.
TEST_F(Map, BlockModelsWaitForFewerThan64PendingRequests) {
    store(MapFiles::sample());
    gmMapAllocBlockModels();
    for (int i = 0; i < 64; ++i)
        kyDrawRequest(KY_REQ_NONE, nullptr);
    EXPECT_EQ(gmMapStepBlockModelBuild(), 0);
    EXPECT_EQ(gmMapBlockModels.next, 1);
    frame();
    for (int i = 0; i < 63; ++i)
        kyDrawRequest(KY_REQ_NONE, nullptr);
    EXPECT_EQ(gmMapStepBlockModelBuild(), 0);
    EXPECT_GT(gmMapBlockModels.next, 1);
    EXPECT_LT(gmMapBlockModels.next, 10);
    EXPECT_GE(kyDrawReqBacklog(), 64);
    ASSERT_TRUE(runUntil(gmMapStepBlockModelBuild));
}

// An "_M" archive of more than 300 models builds the first 300 and names the
// rest once.
TEST_F(Map, MoreThan300BlockModelsBuildThe300AndReportTheRest) {
    MapFiles f = MapFiles::sample();
    std::vector<DkArcMember> members;
    DkTexEntry texture;
    texture.name = "BLK1_full.GBX";
    const DkBytes quad = dkWriteModelFile(dkQuadModel(), {texture});
    for (int i = 0; i < 302; ++i)
        members.emplace_back("Q" + std::to_string(i), quad);
    f.files[1] = dkWriteKyb(members);
    store(f);
    testing::internal::CaptureStderr();
    gmMapAllocBlockModels();
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("the 2 beyond 300 are not built"), std::string::npos) << text;
    EXPECT_EQ(gmMapBlockModels.count, GM_MAP_BLOCK_MODEL_MAX);
    ASSERT_TRUE(runUntil(gmMapStepBlockModelBuild, 200));
    EXPECT_EQ(gmMapBlockModels.next, GM_MAP_BLOCK_MODEL_MAX);
    EXPECT_TRUE(gmMapBlockModels.records[299].flags & GM_MODEL_READY);
}

// ---- the map task's layers ----

// Depths and keys by stage; the ratios against the view; all five layers.
TEST_F(Map, LayersTakeTheirDepthsKeysAndRatiosByStage) {
    const std::string layer = dkActGrid("zone11", "layer 0");
    const MapFiles f = actWith(dkActGrid("zone11", "front"), dkActGrid("zone11", "back"),
                               {layer, layer, layer, layer, layer});
    struct Case {
        uint16_t stage;
        float depth[5];
        int32_t key[5];
    } cases[] = {
        {0, {256, -256, -384, -512, -640}, {7, 0, 0, 0, 0}},
        {1, {256, -256, -384, -512, -640}, {7, 11, 11, 11, 11}},
        {5, {756, -256, -384, -512, -640}, {7, 0, 0, 0, 0}},
        {9, {256, -256, 160, -96, -640}, {7, 0, 0, 0, 0}},
        {16, {256, -320, -448, -576, -640}, {7, 11, 11, 11, 11}},
    };
    for (const Case& c : cases) {
        store(f, c.stage);
        gmMapSetupBlockData();
        gmMapMainCreate();
        const GM_MAP_MAIN_WORK* w = gmMapMainGetWork();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->flags & GM_MAP_MAIN_LAYER_BITS, 0x1Fu);
        for (int j = 0; j < 5; ++j) {
            const GM_MAP_LAYER& l = w->layers[j];
            EXPECT_EQ(l.depth, c.depth[j]) << c.stage << " " << j;
            EXPECT_EQ(l.layerKey, c.key[j]) << c.stage << " " << j;
            EXPECT_EQ(l.pixelsW, 1024);
            EXPECT_FLOAT_EQ(l.ratioX, (1024.0f - 383.0f) / (2048.0f - 383.0f));
            EXPECT_FLOAT_EQ(l.ratioY, 1.0f);
        }
        EXPECT_EQ(gmMapCollInfo, &gmMainWork.mapColl);
        gmMapKill();
        EXPECT_EQ(gmMapMainGetWork(), nullptr);
        gmStageFreeStageFiles();
    }
}

// A map as wide as the view would divide by zero: the layer stands still
// that way, with one line; a map narrower than the view keeps the ratio the
// rule gives.
TEST_F(Map, AMapAsWideAsTheViewLeavesItsLayersStill) {
    store(MapFiles::sample());
    gmMapSetupBlockData();
    gmObjSys.viewW = 2048;
    testing::internal::CaptureStderr();
    gmMapMainCreate();
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(linesWith(text, "\n"), 1) << text;
    EXPECT_EQ(gmMapMainGetWork()->layers[0].ratioX, 0.0f);
    gmMapKill();
    gmObjSys.viewW = 3048;
    gmMapMainCreate();
    EXPECT_FLOAT_EQ(gmMapMainGetWork()->layers[0].ratioX,
                    (1024.0f - 3048.0f) / (2048.0f - 3048.0f));
}

// ---- the walks ----

struct Placed {
    int32_t model, column, row;
    uint16_t cell;
    float offsetX, depth;
    bool operator==(const Placed& o) const {
        return model == o.model && column == o.column && row == o.row && offsetX == o.offsetX;
    }
};

std::vector<Placed>* placedInto = nullptr;

void record(void*, int32_t model, int32_t column, int32_t row, uint16_t cell, float offsetX, float,
            float depth) {
    placedInto->push_back(Placed{model, column, row, cell, offsetX, depth});
}

// A hand-made drawn map of w x h cells.
struct HandMap {
    HandMap(int w, int h) : cells(size_t(w) * h, 0), refs(size_t(w) * h, 0), width(w) {
        map = GM_MAP_DRAWN_MAP{cells.data(), refs.data(), w, h};
    }
    void set(int x, int y, uint16_t word) { cells[size_t(y) * width + x] = word; }
    void ref(int x, int y, int dx, int dy) {
        refs[size_t(y) * width + x] = static_cast<uint8_t>(((dy & 0xF) << 4) | (dx & 0xF));
    }
    std::vector<uint16_t> cells;
    std::vector<uint8_t> refs;
    int width;
    GM_MAP_DRAWN_MAP map;
};

class Walk : public ::testing::Test {
protected:
    void SetUp() override {
        placedInto = &placed;
        gmMapBlockModels = GM_MAP_BLOCK_MODELS{};
        gmMapBlockModels.next = 10;
        gmMapSetDrawSpan(6, 6);
        gmMapWideSpanOff();
    }
    void TearDown() override {
        gmMapBlockModels = GM_MAP_BLOCK_MODELS{};
        placedInto = nullptr;
    }
    std::vector<int32_t> columns() const {
        std::vector<int32_t> c;
        for (const Placed& p : placed)
            c.push_back(p.column);
        return c;
    }
    GM_MAP_DRAW_SINK sink{record, nullptr};
    std::vector<Placed> placed;
};

// A model covering 2 x 2 cells is placed once from its origin, whatever
// cells of it the pass reaches; references to a cell without a model or
// outside the map, and models at or beyond the counter, draw nothing.
TEST_F(Walk, EachModelOncePerPassFromItsOrigin) {
    HandMap m(8, 6);
    m.set(2, 2, 7 | 0x1000);
    m.ref(3, 2, -1, 0);
    m.ref(2, 3, 0, -1);
    m.ref(3, 3, -1, -1);
    m.ref(5, 1, 1, 0);   // a cell without a model
    m.ref(0, 0, -1, 0);  // outside the map
    m.ref(7, 5, 2, 0);   // outside the map
    m.set(6, 4, 10);     // at the counter
    m.set(6, 5, 9);
    gmMapDrawBlockRange(m.map, 4 * 64, 3 * 64, 128.0f, nullptr, sink);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0], (Placed{7, 2, 2, 0, 0.0f, 128.0f}));
    EXPECT_EQ(placed[0].cell, 7 | 0x1000) << "the origin cell's word";
    EXPECT_EQ(placed[1], (Placed{9, 6, 5, 0, 0.0f, 128.0f}));
    // The pass reaching only covered cells still draws it once.
    placed.clear();
    gmMapBlockModels.next = 8;
    gmMapSetDrawSpan(0, 0);  // one cell each way
    gmMapDrawBlockRange(m.map, 4 * 64, 4 * 64, 128.0f, nullptr, sink);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].model, 7);
    EXPECT_EQ(placed[0].column, 2);
    EXPECT_EQ(placed[0].row, 2);
}

// The front map: rows clamped; a range starting before column 0 takes its
// first columns from the map's end, where the map has them.
TEST_F(Walk, ColumnsBeforeTheStartComeFromTheMapsEnd) {
    HandMap m(20, 2);
    for (int x = 0; x < 20; ++x)
        m.set(x, 0, 1);
    gmMapDrawBlockRange(m.map, 64 + 10, 0, 128.0f, nullptr, sink);
    EXPECT_EQ(columns(), (std::vector<int32_t>{17, 18, 19, 0, 1, 2, 3, 4, 5}));
    for (const Placed& p : placed)
        EXPECT_EQ(p.offsetX, 0.0f);
    placed.clear();
    gmMapDrawBlockRange(m.map, 18 * 64, 0, 128.0f, nullptr, sink);
    EXPECT_EQ(columns(), (std::vector<int32_t>{14, 15, 16, 17, 18, 19}));
    placed.clear();
    gmMapDrawBlockRange(m.map, 30 * 64, 0, 128.0f, nullptr, sink);
    EXPECT_TRUE(placed.empty()) << "a camera past the map's end";
    // The wrap is applied once: on a narrow map a camera farther left than
    // the map is wide draws only the columns one map's width away.
    HandMap narrow(3, 1);
    for (int x = 0; x < 3; ++x)
        narrow.set(x, 0, 1);
    placed.clear();
    gmMapDrawBlockRange(narrow.map, -6 * 64, 0, 128.0f, nullptr, sink);
    EXPECT_EQ(columns(), (std::vector<int32_t>{0, 1}));
    placed.clear();
    gmMapDrawBlockRange(narrow.map, -20 * 64, 0, 128.0f, nullptr, sink);
    EXPECT_TRUE(placed.empty()) << "a camera far left of the map";
}

// A layer with wrap: columns beyond either edge from the other end, shifted
// by the map's width; without wrap, clamped. Wide adds a cell each way.
TEST_F(Walk, LayersWrapOrClamp) {
    HandMap m(10, 1);
    for (int x = 0; x < 10; ++x)
        m.set(x, 0, 1);
    gmMapDrawLayer(m.map, 64, 0, -256.0f, true, sink);
    ASSERT_EQ(columns(), (std::vector<int32_t>{7, 8, 9, 0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(placed[0].offsetX, -640.0f);
    EXPECT_EQ(placed[3].offsetX, 0.0f);
    EXPECT_EQ(placed[0].depth, -256.0f);
    placed.clear();
    gmMapDrawLayer(m.map, 9 * 64, 0, -256.0f, true, sink);
    ASSERT_EQ(columns(), (std::vector<int32_t>{5, 6, 7, 8, 9, 0, 1, 2, 3}));
    EXPECT_EQ(placed[5].offsetX, 640.0f);
    placed.clear();
    gmMapDrawLayer(m.map, 64, 0, -256.0f, false, sink);
    EXPECT_EQ(columns(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    placed.clear();
    gmMapWideSpanOn();
    gmMapDrawLayer(m.map, 5 * 64, 0, -256.0f, false, sink);
    EXPECT_EQ(columns(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// The zone with the water surface: a back cell showing the front map's
// model at that place is not drawn.
TEST_F(Walk, TheBackMapSkipsTheFrontsModels) {
    HandMap front(4, 1), back(4, 1);
    front.set(1, 0, 3);
    front.set(2, 0, 4);
    back.set(1, 0, 3);
    back.set(2, 0, 5);
    gmMapDrawBlockRange(back.map, 64, 0, -128.0f, &front.map, sink);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].model, 5);
}

// A span wider than the origin table holds is clamped to it (with a line).
TEST_F(Walk, TheSpanIsClampedToTheOriginTable) {
    testing::internal::CaptureStderr();
    gmMapSetDrawSpan(100, -3);
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(linesWith(text, "\n"), 2) << text;
    gmMapWideSpanOn();
    EXPECT_EQ(2 * gmMapHalfSpanColumns() + 1, 27);
    EXPECT_LE(2 * gmMapHalfSpanColumns() + 1, GM_MAP_SPAN_CELLS);
    EXPECT_EQ(gmMapHalfSpanRows(), 2);
}

// ---- the placement of a block ----

// Where the cell model's lower-right corner (20, 0) lands for each turn and
// mirror: the corners of cell (0, 0), camera space (y up).
TEST(BlockMatrix, TurnsAndMirrorsAgainstTheCellsCorners) {
    const ZUS_VECTOR BR{64, -64, 0}, TR{64, 0, 0}, TL{0, 0, 0}, BL{0, -64, 0};
    struct Case {
        uint16_t cell;
        ZUS_VECTOR corner;
    } cases[] = {
        {0x0000, BR}, {0x1000, TR}, {0x2000, TL}, {0x3000, BL},  // turned a quarter at a time
        {0x4000, BL}, {0x5000, BR}, {0x6000, TR}, {0x7000, TL},  // mirrored in x first
        {0x8000, TR}, {0x9000, TL}, {0xA000, BL}, {0xB000, BR},  // mirrored in y first
        {0xC000, TL}, {0xD000, BL}, {0xE000, BR}, {0xF000, TR},  // both
    };
    for (const Case& c : cases) {
        ZUS_MATRIX m;
        gmMapBlockMatrix(&m, 0, 0, static_cast<uint16_t>(c.cell | 5), 0.0f, 0.0f, 0.0f,
                         ZUS_VECTOR{0, 0, 0});
        ZUS_VECTOR out;
        const ZUS_VECTOR corner{20.0f, 0.0f, 0.0f};
        zuTransformPoint(&out, &m, &corner);
        EXPECT_NEAR(out.x, c.corner.x, 1e-3f) << std::hex << c.cell;
        EXPECT_NEAR(out.y, c.corner.y, 1e-3f) << std::hex << c.cell;
    }
    // The cell, the offsets, the depth and the reference point.
    ZUS_MATRIX m;
    gmMapBlockMatrix(&m, 3, 2, 0, 640.0f, 5.0f, 128.0f, ZUS_VECTOR{5, 5, 2});
    ZUS_VECTOR out;
    const ZUS_VECTOR origin{5, 25, 2};  // the reference point's top-left
    zuTransformPoint(&out, &m, &origin);
    EXPECT_NEAR(out.x, 3 * 64 + 640.0f, 1e-3f);
    EXPECT_NEAR(out.y, -2 * 64 - 5.0f, 1e-3f);
    EXPECT_NEAR(out.z, 128.0f, 1e-3f);
}

// ---- the layer cameras and the auto-scroll ----

// The ratio of the way between the edges, clamped at them; the x offset; y
// the same way with the heights; z as it is. With the map ratios, x is the
// ratio times x with no clamp.
TEST_F(Map, LayerCamerasFollowTheRatioRule) {
    store(MapFiles::sample());
    gmMapSetupBlockData();
    gmMapMainCreate();
    GM_MAP_MAIN_WORK* w = gmMapMainGetWork();
    const float hw = 640.0f * 0.29972595f;
    const float hh = 360.0f * 0.29972595f;
    const float r = w->layers[0].ratioX;
    struct Case {
        float x, y;
        float outX, outY;
    } cases[] = {
        {100.0f, -50.0f, hw, -hh},                             // both below the half view
        {1000.0f, -300.0f, hw + r * (1000.0f - hw), -300.0f},  // between; y ratio 1
        {2000.0f, -500.0f, 1024.0f - hw, -(512.0f - hh)},      // beyond the far edges
    };
    for (const Case& c : cases) {
        const ZUS_VECTOR in{c.x, c.y, 1050.0f};
        ZUS_VECTOR pos{}, target{};
        gmMapLayerCameraPosition(&in, &in, &pos, &target, 2);
        EXPECT_NEAR(pos.x, c.outX, 1e-3f) << c.x;
        EXPECT_NEAR(pos.y, c.outY, 1e-3f) << c.x;
        EXPECT_EQ(pos.z, 1050.0f);
        EXPECT_EQ(target.x, pos.x);
    }
    w->layers[0].offsetX = 7.0f;
    const ZUS_VECTOR at{100.0f, -50.0f, 0.0f};
    ZUS_VECTOR pos{}, target{};
    gmMapLayerCameraPosition(&at, &at, &pos, &target, 0);
    EXPECT_NEAR(pos.x, hw + 7.0f, 1e-3f);

    gmMapSetLayerScrollRatios();
    EXPECT_TRUE(w->flags & GM_MAP_MAIN_MAP_RATIOS);
    EXPECT_FLOAT_EQ(w->layers[0].ratioX, 0.5f);
    gmMapLayerCameraPosition(&at, &at, &pos, &target, 2);
    EXPECT_NEAR(pos.x, 0.5f * 100.0f + 7.0f, 1e-3f) << "no clamp at the edge";
    gmMapSetLayerRatio(0);
    EXPECT_FLOAT_EQ(w->layers[0].ratioX, 0.5f);
}

// The frozen origin replaces the camera (taken once); the added offset stays
// within a map width of it.
TEST_F(Map, TheFrozenOriginIsTakenOnceAndTheOffsetWraps) {
    store(MapFiles::sample());
    gmMapSetupBlockData();
    setUpAct();
    OBJ_CAMERA_WORK* camera = objCameraGet(0);
    camera->pos = ZUS_VECTOR{500.0f, -300.0f, 1050.0f};
    gmMapFreezeScrollOrigin();
    camera->pos = ZUS_VECTOR{900.0f, -100.0f, 1050.0f};
    gmMapFreezeScrollOrigin();
    GM_MAP_MAIN_WORK* w = gmMapMainGetWork();
    EXPECT_EQ(w->frozenX, 500.0f);
    EXPECT_EQ(w->frozenY, -300.0f);
    EXPECT_EQ(w->frozenX2, 500.0f);
    gmMapAddScrollOffset(100.0f);
    EXPECT_EQ(w->addedX, 100.0f);
    const ZUS_VECTOR in{1500.0f, -100.0f, 0.0f};
    ZUS_VECTOR pos{}, target{};
    gmMapLayerCameraPosition(&in, &in, &pos, &target, 2);
    const float hw = 640.0f * 0.29972595f;
    EXPECT_NEAR(pos.x, hw + w->layers[0].ratioX * (600.0f - hw), 1e-3f) << "from the origin";
    // 500 + offset - 383 >= 2048 takes a map width off.
    gmMapAddScrollOffset(1831.0f);
    EXPECT_EQ(w->addedX, 1931.0f - 2048.0f);
    gmMapAddScrollOffset(-3000.0f + 117.0f);
    EXPECT_EQ(w->addedX, -3000.0f + 2048.0f);
}

// ---- the map frame ----

// On stage 9 a front-layer block with a material motion shows the forced
// frame, or its start frame when the forced frame lies outside it.
TEST_F(Map, StageNinesFrontBlocksShowTheForcedFrame) {
    const std::string layer = grid(16, 8, {{2, 6, "bob"}});
    store(actWith(dkActGrid("zone11", "front"), dkActGrid("zone11", "back"), {layer}), 9);
    build();
    setUpAct();
    gmCamWarpTo(200 * 4096, 400 * 4096, 0);
    runFrame();
    GM_OBJ_MODEL& bob = gmMapBlockModels.records[9];
    ASSERT_EQ(bob.layerKey, 7u) << "drawn in layer 0";
    float start = 0, end = 0;
    kyMotionGetMaterialFrameRange(bob.motion, &start, &end);
    ASSERT_EQ(start, 0.0f);
    ASSERT_EQ(end, 40.0f);
    for (const auto& [forced, shown] : std::vector<std::pair<float, float>>{
             {0.0f, 0.0f}, {12.0f, 12.0f}, {40.0f, 0.0f}, {-3.0f, 0.0f}}) {
        gmMapSetBlockMatFrame(forced);
        runFrame();
        EXPECT_EQ(bob.matFrame, shown) << forced;
    }
    gmMapSetBlockMatFrame(0.0f);
}

// The capture command carries the mark of its own list: set when that list
// drew a distortion block, clear when it drew none.
TEST_F(Map, TheCaptureMarkBelongsToTheRecordedList) {
    const std::string front = grid(32, 8, {{2, 5, "glass"}, {20, 5, "full"}});
    store(actWith(front, dkActGrid("zone11", "back"), {}), 4);
    build();
    setUpAct();
    auto captureMark = [this] {
        for (const KY_DRAW_CMD& c : recorded()) {
            if (c.key == 5 && c.handler == GM_CMD_CALL) {
                uint32_t drawn = 0;
                std::memcpy(&drawn, static_cast<const GM_OBJ_CALL_CMD*>(c.data)->args, 4);
                return static_cast<int>(drawn);
            }
        }
        return -1;
    };
    OBJ_CAMERA_WORK* camera = objCameraGet(0);
    camera->follow = ZUS_VECTOR{200.0f, -360.0f, 50.0f};
    kyTaskListExecute(kyTaskGetMainList());
    EXPECT_EQ(captureMark(), 1);
    EXPECT_GE(countOn(0, GM_CMD_CALL), 1) << "the screen copy bound before the block";
    frame();
    camera->follow = ZUS_VECTOR{1300.0f, -360.0f, 50.0f};
    kyTaskListExecute(kyTaskGetMainList());
    EXPECT_EQ(captureMark(), 0) << "no distortion block in this list";
    frame();
}

// The key override gives the front and back blocks its key for one frame;
// the frozen map records nothing.
TEST_F(Map, TheKeyOverrideLastsAFrameAndTheFrozenMapDrawsNothing) {
    loadSample();
    gmCamWarpTo(200 * 4096, 400 * 4096, 0);
    runFrame();
    const int32_t key = 12;
    gmMapSetLayerKeyOverride(&key);
    gmMapMain(nullptr);
    EXPECT_EQ(gmMapBlockModels.records[1].layerKey, 12u);
    EXPECT_GE(countOn(12, GM_CMD_VIEW_PROJECTION), 1);
    gmMapMain(nullptr);
    EXPECT_EQ(gmMapBlockModels.records[1].layerKey, 0u);
    frame();
    gmMapMainGetWork()->flags |= GM_MAP_MAIN_FROZEN;
    gmMapMain(nullptr);
    EXPECT_TRUE(recorded().empty());
}

// ---- the stage light ----

TEST_F(Map, TheStageLightByZoneAndStage) {
    const float k = 1.0f / std::sqrt(3.0f);
    struct Case {
        uint16_t stage;
        float x, y, z, intensity;
    } cases[] = {
        {0, -k, -k, -k, 1.0f},
        {8, k, k, k, 1.0f},
        {5, 0.0f, -0.3f / std::sqrt(0.1f), -0.1f / std::sqrt(0.1f), 1.0f},
        {12, -0.2f / std::sqrt(1.1025f), 0.25f / std::sqrt(1.1025f), -1.0f / std::sqrt(1.1025f),
         1.0f},
        {14, -0.2f / std::sqrt(1.1025f), 0.25f / std::sqrt(1.1025f), -1.0f / std::sqrt(1.1025f),
         0.4f},
    };
    for (const Case& c : cases) {
        gsGameStatus.stageId = c.stage;
        gmObjSys.env.lights[GM_MAP_LIGHT_SLOT].on = 0;
        gmMapSetupLight();
        const GM_OBJ_LIGHT_SLOT& l = gmObjSys.env.lights[GM_MAP_LIGHT_SLOT];
        EXPECT_EQ(l.on, 1u);
        EXPECT_NEAR(l.light.vector.x, c.x, 1e-5f) << c.stage;
        EXPECT_NEAR(l.light.vector.y, c.y, 1e-5f) << c.stage;
        EXPECT_NEAR(l.light.vector.z, c.z, 1e-5f) << c.stage;
        EXPECT_EQ(l.light.intensity, c.intensity) << c.stage;
        EXPECT_EQ(l.light.color[0], 1.0f);
    }
}

}  // namespace
