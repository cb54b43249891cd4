// The names of the map's event types by the family or kind that makes them,
// as the object lists of the act files write them ("Spring:72", "TOLV").
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/datakit/dk_objgrid.h"

namespace {

// A constant table pairs each family name with up to nine inclusive ranges of type numbers, and
// the public lookups answer by walking it from the top. Lookups by name go through byName and
// lookups by number through holds, while rangeCount tells both the membership test and the type
// listing where a family's ranges stop. Nothing here changes at run time, so calls may come in any
// order. No two families' ranges overlap, so a number has at most one family and the order of the
// table does not affect the answer.
struct Range {
    uint16_t first, last;
};

// The first range must be a real one, since a bare family name stands for its first number. Ranges
// left out of a table entry are zeroed by aggregate initialization.
struct Family {
    const char* name;
    // Trigger fills all nine places. A family with more ranges needs this size and the limit in
    // rangeCount raised together.
    Range ranges[9];  // ascending; the ranges after the last in use are {0, 0}
};

// Enemy kinds by their codenames, boss spawners and parts, then the gimmick
// families without their "gmGmk" prefix.
constexpr Family kFamilies[] = {
    {"TOLV", {{0, 0}, {15, 15}}},
    {"BELUTA", {{1, 1}}},
    {"DURAX", {{2, 2}}},
    {"FESK", {{3, 3}}},
    {"WALDIX", {{4, 5}}},
    {"TIRN", {{6, 6}}},
    {"PLENTH", {{7, 7}}},
    {"VORDEL", {{8, 8}, {338, 338}}},
    {"WEPA", {{9, 9}}},
    {"QUIB", {{10, 10}}},
    {"ZOPRIM", {{11, 11}, {339, 339}}},
    {"ZOPZOP", {{12, 12}, {340, 340}}},
    {"VOSH", {{13, 13}}},
    {"NUSK", {{14, 14}, {341, 342}}},
    {"BossFinal", {{55, 55}}},
    {"Boss4", {{56, 56}}},
    {"Boss3", {{57, 57}}},
    {"Boss2", {{58, 58}}},
    {"Boss1", {{59, 59}}},
    {"Boss1Part", {{343, 345}}},
    {"Boss2Part", {{346, 348}}},
    {"Boss3Part", {{349, 350}}},
    {"Boss4Part", {{351, 359}}},
    {"BossFinalPart", {{360, 364}, {374, 375}}},
    {"Trigger",
     {{60, 62},
      {99, 99},
      {131, 131},
      {139, 139},
      {162, 162},
      {195, 195},
      {276, 278},
      {282, 283},
      {286, 286}}},
    {"Item", {{63, 67}}},
    {"Spring", {{70, 79}, {100, 101}}},
    {"StartPos", {{80, 80}}},
    {"Land", {{81, 83}, {128, 128}, {273, 275}}},
    {"BigRock", {{84, 85}, {330, 330}, {336, 337}}},
    {"Pulley", {{86, 90}, {95, 95}}},
    {"Spine", {{91, 94}, {97, 98}, {365, 366}}},
    {"Rock", {{96, 96}}},
    {"WaterLevel", {{102, 106}}},
    {"DashP", {{107, 110}}},
    {"AirBubble", {{111, 111}}},
    {"TRope", {{112, 114}}},
    {"WaterSlider", {{115, 122}}},
    {"GoalPnl", {{123, 123}}},
    {"BLand", {{124, 125}}},
    {"Piston", {{126, 127}}},
    {"PMarker", {{129, 129}}},
    {"BObj", {{130, 130}}},
    {"ScrollArea", {{132, 132}, {177, 177}, {332, 333}}},
    {"BeltConv", {{133, 133}}},
    {"BWall", {{134, 138}, {140, 140}, {143, 143}, {272, 272}}},
    {"Stopper", {{141, 142}}},
    {"UpBmpr", {{144, 145}}},
    {"BumperBlock", {{146, 155}}},
    {"Spear", {{156, 159}}},
    {"Corkscrew", {{160, 160}}},
    {"Cannon", {{161, 161}}},
    {"Capsule", {{163, 163}, {331, 331}}},
    {"Bumper", {{164, 167}}},
    {"Bobbin", {{168, 168}}},
    {"Flipper", {{169, 171}}},
    {"Slot", {{172, 172}}},
    {"Seesaw", {{173, 175}}},
    {"Bridge", {{176, 176}}},
    {"SpCtplt", {{178, 180}}},
    {"Gear", {{181, 184}}},
    {"RollTrigger", {{185, 186}}},
    {"PressWall", {{189, 191}}},
    {"SsSquare", {{192, 192}}},
    {"SsCircle", {{193, 194}}},
    {"SsEndurance", {{196, 196}}},
    {"SsGoal", {{197, 197}}},
    {"SsEmerald", {{198, 198}}},
    {"SsTime", {{199, 199}}},
    {"SsRingGate", {{200, 200}}},
    {"SteamPipe", {{201, 215}}},
    {"DTank", {{216, 217}, {335, 335}}},
    {"PSteam", {{218, 221}}},
    {"Truck", {{222, 246}, {264, 271}}},
    {"Switch", {{247, 247}}},
    {"SwWall", {{248, 259}}},
    {"WarpShift", {{260, 260}}},
    {"Shutter", {{261, 262}}},
    {"Needle", {{263, 263}, {367, 368}}},
    {"PillarF", {{279, 279}, {369, 373}}},
    {"FreedAnimal", {{280, 280}}},
    {"FinalBossTrigger", {{281, 281}}},
    {"PPillar", {{284, 285}}},
    {"DSign", {{287, 290}}},
    {"SsArrow", {{291, 291}}},
    {"SsOblong", {{292, 292}}},
    {"OnceMarker", {{293, 294}}},
    {"TrumpRoad", {{295, 295}, {378, 378}}},
    {"Torch", {{296, 296}}},
    {"Candle", {{297, 297}, {300, 301}, {312, 313}}},
    {"RailEnd", {{298, 299}}},
    {"TpTurn", {{302, 304}, {377, 377}}},
    {"Dynamite", {{305, 307}, {318, 320}}},
    {"TrumpStage", {{308, 311}, {314, 317}}},
    {"SsRing", {{334, 334}}},
    {"Warning", {{376, 376}}},
};

// The ranges in use: the first, and each after it that is not {0, 0}.
int rangeCount(const Family& f) {
    // The count starts at one because TOLV's first range is itself {0, 0}, the real type 0, and
    // would otherwise read as the end mark. The limit of nine ends the loop for Trigger, which has
    // no zero range to stop at.
    int n = 1;
    while (n < 9 && f.ranges[n].last != 0)
        ++n;
    return n;
}

// Both ends of a range belong to it: {4, 5} holds 4 and 5. A negative number falls in no range.
bool holds(const Family& f, int type) {
    for (int i = 0; i < rangeCount(f); ++i)
        if (type >= f.ranges[i].first && type <= f.ranges[i].last)
            return true;
    return false;
}

// The whole name must match, case included, so "spring" finds nothing and gives null.
const Family* byName(std::string_view name) {
    for (const Family& f : kFamilies)
        if (name == f.name)
            return &f;
    return nullptr;
}

}  // namespace

bool dkObjTypeOf(const std::string& word, uint16_t* type) {
    const size_t colon = word.find(':');
    // Without a colon, find gives npos and substr takes the whole word, so both spellings share
    // this lookup.
    const Family* family = byName(std::string_view(word).substr(0, colon));
    if (family == nullptr)
        return false;
    if (colon == std::string::npos) {
        *type = family->ranges[0].first;
        return true;
    }
    const std::string number = word.substr(colon + 1);
    char* end = nullptr;
    // Base 0 accepts decimal, hex with 0x and octal with a leading 0, so "Spring:0x48" gives 72.
    const long value = std::strtol(number.c_str(), &end, 0);
    // The empty number needs its own test: strtol gives 0 for it and leaves end on the terminator,
    // so "TOLV:" would pass as type 0. The test of *end refuses trailing text such as "72x", and
    // holds refuses another family's number, as in "Spring:80".
    if (number.empty() || *end != '\0' || !holds(*family, static_cast<int>(value)))
        return false;
    *type = static_cast<uint16_t>(value);
    return true;
}

// The result points at a string literal of the table, so it stays valid for the whole run and must
// not be freed. Numbers in the gaps, such as 68, give null.
const char* dkObjFamilyOf(uint16_t type) {
    for (const Family& f : kFamilies)
        if (holds(f, type))
            return f.name;
    return nullptr;
}

// The ascending order comes from the table, not from a sort: "Spring" gives 70 to 79, then 100 and
// 101. An unknown name gives an empty list.
std::vector<uint16_t> dkObjFamilyTypes(const std::string& name) {
    std::vector<uint16_t> types;
    if (const Family* f = byName(name))
        for (int i = 0; i < rangeCount(*f); ++i)
            for (int t = f->ranges[i].first; t <= f->ranges[i].last; ++t)
                types.push_back(static_cast<uint16_t>(t));
    return types;
}

std::vector<std::string> dkObjFamilyNames() {
    std::vector<std::string> names;
    for (const Family& f : kFamilies)
        names.emplace_back(f.name);
    return names;
}
