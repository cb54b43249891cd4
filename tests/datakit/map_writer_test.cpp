// The act writer's drawn part: drawn maps and reference bytes from a text
// grid (golden bytes written by hand from the format), the block model,
// texture and motion archives with the distortion mark, and the far archive.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/datakit/kyb_read.h"
#include "tools/datakit/dk_map.h"

namespace {

uint16_t half(const DkBytes& bytes, size_t at) {
    uint16_t value = 0;
    std::memcpy(&value, bytes.data() + at, 2);
    return value;
}

// Member i of an archive written by dkWriteKyb (entries of 16 bytes from
// byte 32: offset, size, a word and two half words).
uint32_t count(const DkBytes& archive) { return word(archive, 16); }

TEST(MapWriter, DrawnMapAndReferenceBytes) {
    const DkDrawnMap d = dkParseDrawnMap("up:fx big .\n. . .\n", dkSampleBlockModels());
    // u16 width, height; cells: up (3) mirrored in x, big (7), then nothing.
    EXPECT_EQ(dkWriteBlockMap(d.map), (DkBytes{0x03, 0x00, 0x02, 0x00, 0x03, 0x40, 0x07, 0x00, 0x00,
                                               0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    // The header, then the cells big covers: one column left (0x0F), one row
    // up (0xF0), both (0xFF).
    EXPECT_EQ(d.refs, (DkBytes{0x03, 0x00, 0x02, 0x00, 0x00, 0x00, 0x0F, 0x00, 0xF0, 0xFF}));

    testing::internal::CaptureStderr();
    EXPECT_TRUE(dkParseDrawnMap(". big\n. up\n", dkSampleBlockModels()).refs.empty());
    EXPECT_TRUE(dkParseDrawnMap(". . big\n. . .\n", dkSampleBlockModels()).refs.empty());
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("covers a cell that is outside the map or in use"), std::string::npos);
}

TEST(MapWriter, BlockModelArchivesAndTheDistortionMark) {
    const std::vector<DkBlockModel> models = dkSampleBlockModels();
    const DkBytes m = dkWriteBlockModelArchive(models);
    ASSERT_EQ(count(m), models.size());
    EXPECT_TRUE(member(m, 0).empty()) << "model 0 is none";
    for (uint32_t i = 0; i < count(m); ++i) {
        // Half word 0 of the entry, bit 0: a distortion block.
        EXPECT_EQ(half(m, 32 + 16 * i + 12), models[i].distortion ? 1 : 0) << i;
        if (i > 0) {
            const DkBytes file = member(m, i);
            EXPECT_EQ(std::string(file.begin() + 32, file.begin() + 36), "QZOB") << "a model file";
        }
    }
    EXPECT_TRUE(models[8].distortion);
    const DkBytes nodes = dkWriteBlockMotionArchive(models, false);
    const DkBytes materials = dkWriteBlockMotionArchive(models, true);
    ASSERT_EQ(count(nodes), models.size());
    for (uint32_t i = 0; i < count(nodes); ++i) {
        EXPECT_EQ(member(nodes, i).empty(), !models[i].motions) << i;
        EXPECT_EQ(member(materials, i).empty(), !models[i].motions) << i;
    }
    const DkBytes textures = dkWriteBlockTextureArchive(models);
    EXPECT_EQ(count(textures), models.size());  // the bundle and an image a model
    const DkBytes bundle = member(textures, 0);
    EXPECT_EQ(std::string(bundle.begin(), bundle.begin() + 4), "#TXB");
}

TEST(MapWriter, TheFarArchive) {
    const DkBytes far = dkSampleFarArchive();
    ASSERT_EQ(count(far), 4u);
    EXPECT_EQ(count(member(far, 0)), uint32_t(DK_SAMPLE_FAR_SET_A)) << "set A";
    EXPECT_EQ(count(member(far, 1)), 11u) << "the bundle and the ten images";
    EXPECT_EQ(count(member(far, 2)), 3u) << "material motions";
    EXPECT_EQ(count(member(far, 3)), 1u) << "set B";
    EXPECT_EQ(dkSampleMapModelFiles().size(), 9u + 10u) << "every block and far model";
}

}  // namespace

TEST(MapWriter, WideActMapsFromGrids) {
    const auto archive = [](const std::string& grid0, const std::string& grid1) {
        const std::vector<DkCollTile> tiles = dkCollSampleTiles();
        const std::vector<DkBlockModel> models = dkSampleBlockModels();
        return dkWriteActMapArchive(dkParseBlockMap(grid0, tiles), dkParseBlockMap(grid1, tiles),
                                    dkParseDrawnMap(grid0, models), dkParseDrawnMap(grid1, models),
                                    {});
    };
    const std::string grid = dkFlatActGrid(40, {3});
    // Row 0 holds only the wall; row 6 is floor over the whole width.
    EXPECT_EQ(grid.substr(0, 14), ". . . full . .");
    const DkBytes map = archive(grid, dkFlatActGrid(40));
    ASSERT_FALSE(map.empty());
    const DkBytes coll0 = member(map, 4);
    EXPECT_EQ(half(coll0, 0), 40);
    EXPECT_EQ(half(coll0, 2), 8);
    // Collision layers are made of whole grid blocks of 4 x 4.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(archive(dkFlatActGrid(41), dkFlatActGrid(41)).empty());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("multiples of"), std::string::npos);
}
