// The cockpit archive of the sample data: small animations laid out on a
// grid, each part one rectangle of its member's texture.
#include "tools/datakit/dk_cockpit.h"

#include <vector>

#include "tools/datakit/dk_boot.h"
#include "tools/datakit/dk_kya.h"

namespace {

// Language suffixes in the order the HUD's and the game-over screen's
// members take them (members 4-15 and 18-29), and the act result's order,
// by language index (members 32-43).
const char* const kSuffixOrder[6] = {"FR", "GE", "IT", "JP", "SP", "US"};
const char* const kResultOrder[6] = {"JP", "US", "FR", "IT", "GE", "SP"};

// Part counts the screens read: the HUD's main, special-stage and language
// animations; the game-over screen's common and language animations; the
// act result's.
constexpr int kHudMain = 47;
constexpr int kHudSpecial = 7;
constexpr int kHudLanguage = 1;
constexpr int kOverCommon = 2;
constexpr int kOverLanguage = 4;
constexpr int kResultCommon = 105;
constexpr int kResultLanguage = 22;

// The act result's next-stage prompt plays past frame 307.
constexpr uint32_t kPromptLength = 320;

// The member's name stem: CPIT_<screen>[_<language>].
std::string stem(int member) {
    if (member < 4)
        return member < 2 ? "CPIT_MAIN" : "CPIT_SS";
    if (member < 16)
        return std::string("CPIT_MAIN_") + kSuffixOrder[(member - 4) / 2];
    if (member < 18)
        return "CPIT_OVER";
    if (member < 30)
        return std::string("CPIT_OVER_") + kSuffixOrder[(member - 18) / 2];
    if (member < 32)
        return "CPIT_RESULT";
    return std::string("CPIT_RESULT_") + kResultOrder[(member - 32) / 2];
}

// Parts on a grid, each the whole texture for 30 frames (the prompt's longer).
DkKya animation(int member) {
    DkKya kya;
    const int count = dkCockpitPartCount(member);
    for (int i = 0; i < count; ++i) {
        const bool prompt = (member == 30 && i >= 100) || (member >= 32 && i == 21);
        const float x = 80.0f + 64.0f * static_cast<float>(i % 18);
        const float y = 80.0f + 48.0f * static_cast<float>(i / 18) + 8.0f * (member / 2 % 4);
        kya.parts.push_back(dkKyaSprite(x, y, 32, 32, 0, 0, 1, 1, prompt ? kPromptLength : 30));
    }
    return kya;
}

}  // namespace

int dkCockpitPartCount(int member) {
    if (member < 0 || member >= DK_COCKPIT_MEMBERS || member % 2 != 0)
        return 0;
    if (member == 0)
        return kHudMain;
    if (member == 2)
        return kHudSpecial;
    if (member < 16)
        return kHudLanguage;
    if (member == 16)
        return kOverCommon;
    if (member < 30)
        return kOverLanguage;
    return member == 30 ? kResultCommon : kResultLanguage;
}

DkBytes dkWriteCockpitArchive() {
    std::vector<DkArcMember> members;
    for (int member = 0; member < DK_COCKPIT_MEMBERS; member += 2) {
        const std::string name = stem(member);
        // A colour per animation: 5-6-5 bits from the member number.
        const uint16_t colour = static_cast<uint16_t>(0x1F + 0x820 * (member / 2 + 1));
        members.push_back({name + ".KYA", dkWriteKya(animation(member))});
        members.push_back({name + "_TEX.KYB", dkWriteTextureArchive(name, colour)});
    }
    return dkWriteKyb(members);
}

bool dkWriteSampleCockpit(const std::string& root) {
    return dkWriteFile(root + "G_COM/CPIT/CPIT_MAIN.KYB", dkWriteCockpitArchive());
}
