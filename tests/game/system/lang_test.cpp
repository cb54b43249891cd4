// Language and region: the user's country from the locale variables, the two
// tables, and the choice the first boot step makes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_lang_table.h"
#include "library/morwell/source/library/ky_config.h"
#include "platform/win32/windows.h"

namespace {

class Locale : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kNames) {
            const char* v = std::getenv(name);
            // The value is copied because a later setenv may invalidate the pointer from getenv.
            // An empty optional marks an unset variable, which the restore must tell apart from
            // one set to an empty string.
            saved.push_back(v ? std::optional<std::string>(v) : std::nullopt);
        }
        // Only the pointer is saved. A test may aim kyConfig at a local record, and TearDown must
        // take it back before another test reads it.
        savedConfig = kyConfig;
    }
    void TearDown() override {
        for (size_t i = 0; i < 3; ++i) {
            if (saved[i])
                setenv(kNames[i], saved[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
        kyConfig = savedConfig;
    }
    // A null argument removes the variable, while "" sets it to an empty value; the cases below
    // use both.
    static void setLocale(const char* all, const char* messages, const char* lang) {
        const char* values[3] = {all, messages, lang};
        for (int i = 0; i < 3; ++i) {
            if (values[i])
                setenv(kNames[i], values[i], 1);
            else
                unsetenv(kNames[i]);
        }
    }
    static std::string country() {
        char buffer[6] = "xxxxx";
        const int n = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SISO3166CTRYNAME, buffer, 6);
        // 0 means failure. A locale without a country still succeeds with an empty string, so the
        // two outcomes stay distinct in the tests.
        return n > 0 ? std::string(buffer) : "<failed>";
    }

    static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved;
    KY_CONFIG* savedConfig = nullptr;
};

TEST_F(Locale, TheTerritoryComesFromTheFirstVariableSet) {
    struct Case {
        const char *all, *messages, *lang, *country;
    } cases[] = {
        {nullptr, nullptr, "en_GB.UTF-8", "GB"},
        {"de_AT.UTF-8@euro", nullptr, "en_US", "AT"},
        {"", "fr_CA", "en_US", "CA"},  // an empty variable counts as unset
        {"C", nullptr, "ja_JP", ""},   // "C" and "POSIX" name no country
        {nullptr, "POSIX", "ja_JP", ""},
        {nullptr, nullptr, "sr_RS@latin", "RS"},
        {nullptr, nullptr, "de", ""},
        {nullptr, nullptr, nullptr, ""},
    };
    // The order is LC_ALL, LC_MESSAGES, LANG, and the first one that is not empty decides alone:
    // "C" hides the ja_JP behind it. The country is the part after the underscore, up to a dot or
    // an at sign.
    for (const Case& c : cases) {
        setLocale(c.all, c.messages, c.lang);
        EXPECT_EQ(country(), c.country) << (c.all ? c.all : "-") << " " << (c.lang ? c.lang : "-");
    }
}

TEST_F(Locale, ATerritoryThatDoesNotFitIsRefused) {
    // Seven letters and the terminator need 8 bytes and the buffer has 6. The call reports an
    // error instead of cutting the code short.
    setLocale(nullptr, nullptr, "xx_ABCDEFG.UTF-8");
    char buffer[6];
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SISO3166CTRYNAME, buffer, 6), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(RegionTable, CountriesMapToTheirRegionsAndTheRestToOther) {
    EXPECT_EQ(gsRegionFromCountry("JP"), 0);
    for (const char* code : {"US", "CA", "PM"})
        EXPECT_EQ(gsRegionFromCountry(code), 1) << code;
    for (const char* code : {"FR", "DE", "GB", "AX", "IM", "VA"})
        EXPECT_EQ(gsRegionFromCountry(code), 2) << code;
    // The match is exact in case and length, so "gb" and "JPN" fall to 3 like an unknown code.
    for (const char* code : {"gb", "ZZ", "", "BR", "JPN"})
        EXPECT_EQ(gsRegionFromCountry(code), 3) << code;
    // The set folds equal codes together, so one entered twice in place of another would bring the
    // count below 57. Adding a country means raising the number here.
    std::set<std::string> codes;
    for (const GS_COUNTRY_REGION& entry : gsCountryRegions)
        codes.insert(entry.code);
    EXPECT_EQ(codes.size(), 57u) << "every code once";
}

TEST_F(Locale, SelectLanguageTakesTheConfigurationAndTheCountry) {
    // A copy of the built-in settings, so the loop can change the language without touching the
    // original.
    KY_CONFIG config = kyConfigBuiltIn;
    kyConfig = &config;
    struct Case {
        const char* lang;
        uint8_t configLanguage;
        int32_t language, region;
    } cases[] = {
        {"ja_JP.UTF-8", 0, GS_LANG_ENGLISH, GS_REGION_JAPAN},
        {"en_GB.UTF-8", 1, GS_LANG_GERMAN, GS_REGION_EUROPE},
        {"en_US.UTF-8", 2, GS_LANG_SPANISH, GS_REGION_AMERICAS},
        {"pt_BR.UTF-8", 3, GS_LANG_FRENCH, GS_REGION_OTHER},
        {"C", 4, GS_LANG_ITALIAN, GS_REGION_OTHER},
        {"ja_JP", 5, GS_LANG_JAPANESE, GS_REGION_JAPAN},
        {"ja_JP", 7, GS_LANG_ENGLISH, GS_REGION_JAPAN},
        {"ja_JP", 255, GS_LANG_ENGLISH, GS_REGION_JAPAN},
    };
    // The two results have separate sources: the language follows the configuration byte and the
    // region the locale, so ja_JP with byte 0 gives English in the Japanese region. The bytes 7
    // and 255 name no language and fall back to English.
    for (const Case& c : cases) {
        setLocale(nullptr, nullptr, c.lang);
        config.language = c.configLanguage;
        // Cleared in each round, so the button values checked after the loop must come from the
        // last call.
        gsMenuButtons = {};
        gsSelectLanguage();
        EXPECT_EQ(gsGetLanguage(), c.language) << c.lang << " " << int(c.configLanguage);
        EXPECT_EQ(gsGetRegion(), c.region) << c.lang;
    }
    EXPECT_EQ(gsMenuButtons.decide, 0x1000);
    EXPECT_EQ(gsMenuButtons.cancel, 0x2000);
    // Four buttons are packed into one number, four bits each from up at the bottom to right at
    // the top: 1, 2, 4 and 8 make 0x8421.
    EXPECT_EQ(gsMenuButtons.up | gsMenuButtons.down << 4 | gsMenuButtons.left << 8 |
                  gsMenuButtons.right << 12,
              0x8421);
    EXPECT_EQ(gsGetMenuLayoutFlag(), 1);
}

}  // namespace
