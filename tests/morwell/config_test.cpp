/*
 * The tests write a binary main.conf image to a temporary path, load it through the configuration
 * library, and check the global record kyConfig along with the text printed. ConfFile supplies a
 * valid image whose fields a test can alter before bytes() serializes it. ConfigTest owns the
 * path, writes the image and captures both output streams around the load. Since kyConfig outlives
 * a test, the fixture frees it before and after each one. A rejected or missing file has to leave
 * kyConfig null, while the built-in values fill it just when it is empty.
 */
#include "library/morwell/source/library/ky_config.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// main.conf as the format describes it: 53 bytes, little-endian.
struct ConfFile {
    uint32_t magic = 20111005;
    int16_t width = 1280;
    int16_t height = 720;
    uint8_t fullScreen = 1;
    uint8_t language = 3;
    uint8_t input = 1;
    uint8_t vibration = 1;
    int8_t adapter = -1;
    uint32_t keys[9] = {0xCB, 0xCD, 0xC8, 0xD0, 0x2C, 0x2D, 0x1E, 0x1F, 0x1C};
    uint32_t end = 1701;

    // Serializes field by field, because copying the struct would include its alignment padding
    // ahead of keys. The offsets are magic 0, width 4, height 6, four single bytes from 8, adapter
    // 12, keys 13 to 48 and end 49 to 52.
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out;
        auto put = [&](uint32_t value, int size) {
            for (int i = 0; i < size; ++i)
                out.push_back(static_cast<uint8_t>(value >> (8 * i)));
        };
        put(magic, 4);
        put(static_cast<uint16_t>(width), 2);
        // A negative height keeps its two's complement bits: -720 becomes 0xFD30 and is written as
        // 30 FD.
        put(static_cast<uint16_t>(height), 2);
        put(fullScreen, 1);
        put(language, 1);
        put(input, 1);
        put(vibration, 1);
        put(static_cast<uint8_t>(adapter), 1);
        for (uint32_t key : keys)
            put(key, 4);
        put(end, 4);
        return out;
    }
};

struct ConfigTest : ::testing::Test {
    std::string path;
    void SetUp() override {
        // The test name keeps tests of one run from sharing a file. Nothing is created here, so a
        // test that never calls write() has no file at its path.
        path = (std::filesystem::temp_directory_path() /
                ("quarn_conf_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                   .string();
        kyConfigFree();
    }
    void TearDown() override {
        // The result is ignored because MissingFile leaves nothing to remove.
        std::remove(path.c_str());
        kyConfigFree();
    }
    void write(std::vector<uint8_t> bytes) {
        // Opening with "wb" empties an existing file, so loops can reuse the path and an empty
        // vector leaves a file of zero bytes. A failed ASSERT_NE returns from write() alone, not
        // from the calling test.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // Loads and returns what went to stderr and stdout.
    std::pair<std::string, std::string> load() {
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        // Both captures must be running before the load and both must be collected after it, since
        // gtest permits one active capture per stream and the loops call load() repeatedly.
        kyConfigLoadFrom(path.c_str());
        std::string out = ::testing::internal::GetCapturedStdout();
        return {::testing::internal::GetCapturedStderr(), out};
    }
};

TEST_F(ConfigTest, ValidFileLoadsEveryField) {
    ConfFile conf;
    std::vector<uint8_t> bytes = conf.bytes();
    ASSERT_EQ(bytes.size(), 53u);
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5});  // bytes after the record are not read
    write(bytes);
    auto [err, out] = load();
    EXPECT_EQ(out, "Configuration read in successfully.\n");
    EXPECT_EQ(err, "");
    ASSERT_NE(kyConfig, nullptr);
    EXPECT_EQ(kyConfig->width, 1280);
    EXPECT_EQ(kyConfig->height, 720);
    EXPECT_EQ(kyConfig->fullScreen, 1);
    EXPECT_EQ(kyConfig->language, 3);
    EXPECT_EQ(kyConfig->input, 1);
    EXPECT_EQ(kyConfig->vibration, 1);
    EXPECT_EQ(kyConfig->adapter, -1);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(kyConfig->keys[i], conf.keys[i]);
}

TEST_F(ConfigTest, FieldVariantsLoad) {
    // The last case shows that a 1 x 1 screen passes the size check and that an input value other
    // than 0 or 1 is stored unchanged.
    const struct {
        int16_t width, height;
        uint8_t input;
    } cases[] = {{960, 720, 1}, {1024, 768, 0}, {1, 1, 7}};
    for (const auto& c : cases) {
        ConfFile conf;
        conf.width = c.width;
        conf.height = c.height;
        conf.input = c.input;
        write(conf.bytes());
        load();
        ASSERT_NE(kyConfig, nullptr);
        EXPECT_EQ(kyConfig->width, c.width);
        EXPECT_EQ(kyConfig->height, c.height);
        EXPECT_EQ(kyConfig->input, c.input);
    }
}

TEST_F(ConfigTest, RejectedFilesLeaveNoRecord) {
    ConfFile wrongMagic;
    wrongMagic.magic = 20111006;
    ConfFile wrongEnd;
    wrongEnd.end = 1702;
    std::vector<uint8_t> truncated = ConfFile{}.bytes();
    // Bytes 49 and 50 are still there, A5 06, which give 0x06A5 = 1701. The file must be rejected
    // even so, which means that comparing the value alone is not enough: the end number has to be
    // read in full.
    truncated.resize(51);  // the two high bytes of the end number are missing: 1701 all the same
    ConfFile zeroWidth;
    zeroWidth.width = 0;
    ConfFile negativeHeight;
    negativeHeight.height = -720;
    const struct {
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {wrongMagic.bytes(),
         "Error reading in configuration file. Wrong Magick Number [20111006].\n"},
        {wrongEnd.bytes(), "Error reading in configuration file. Wrong End Number [1702].\n"},
        {truncated, "Error reading in configuration file. Wrong End Number [1701].\n"},
        {std::vector<uint8_t>(truncated.begin(), truncated.begin() + 20),
         "Error reading in configuration file. Wrong End Number [0].\n"},
        {{}, "Error reading in configuration file. Wrong Magick Number [0].\n"},
        {zeroWidth.bytes(), "Error reading in configuration file. Wrong screen size [0 x 720].\n"},
        {negativeHeight.bytes(),
         "Error reading in configuration file. Wrong screen size [1280 x -720].\n"},
    };
    for (const auto& c : cases) {
        // Its own message goes to stderr before load() starts capturing, so it does not end up in
        // err. The empty file in the table would fail the magic, end and size checks alike; its
        // expected message shows that the magic number is judged first.
        kyConfigUseBuiltIn();  // a previous record must not survive a failed load
        write(c.bytes);
        auto [err, out] = load();
        EXPECT_EQ(err, c.message);
        EXPECT_EQ(out, "");
        EXPECT_EQ(kyConfig, nullptr) << c.message;
    }
}

TEST_F(ConfigTest, TruncatedInsideTheEndNumber) {
    std::vector<uint8_t> bytes = ConfFile{}.bytes();
    // Offset 49 is the last byte kept. The three absent bytes count as zero, so the number
    // reported is 0x000000A5 = 165.
    bytes.resize(50);  // only the low byte 0xA5 of 1701 is present
    write(bytes);
    auto [err, out] = load();
    EXPECT_EQ(err, "Error reading in configuration file. Wrong End Number [165].\n");
    EXPECT_EQ(kyConfig, nullptr);
}

TEST_F(ConfigTest, MissingFile) {
    auto [err, out] = load();
    EXPECT_EQ(err, "Couldn't open main.conf .\n");
    EXPECT_EQ(kyConfig, nullptr);
}

TEST_F(ConfigTest, BuiltInValues) {
    ::testing::internal::CaptureStderr();
    kyConfigUseBuiltIn();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "main.conf not used: starting on the built-in values (1280 x 720 windowed, English, "
              "keyboard: arrow keys, Z, X, A, S, Enter).\n");
    ASSERT_NE(kyConfig, nullptr);
    EXPECT_EQ(kyConfig->width, 1280);
    EXPECT_EQ(kyConfig->height, 720);
    EXPECT_EQ(kyConfig->fullScreen, 0);
    EXPECT_EQ(kyConfig->language, 0);
    EXPECT_NE(kyConfig->input, 1) << "keyboard";
    EXPECT_NE(kyConfig->vibration, 0);
    EXPECT_EQ(kyConfig->adapter, 0);
    // These codes equal the ConfFile defaults, so they cannot tell a built-in record from a loaded
    // one; fullScreen, language and adapter can.
    const uint32_t keys[9] = {0xCB, 0xCD, 0xC8, 0xD0, 0x2C, 0x2D, 0x1E, 0x1F, 0x1C};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(kyConfig->keys[i], keys[i]);
    // A loaded record is kept, and nothing is said.
    KY_CONFIG* loaded = kyConfig;
    ::testing::internal::CaptureStderr();
    // The record in place comes from the first call, not from a file. The second call must leave
    // that same object alone, hence the pointer comparison.
    kyConfigUseBuiltIn();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(kyConfig, loaded);
}

}  // namespace
