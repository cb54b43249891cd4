// Every screen a player reaches, seen in the real program: runs from boot on
// the sample data, driven by pad scripts written before the start (they wait
// for the program's trace lines, so each shot falls on the same frame of the
// run however long the loads take), with screenshots along the way. A shot
// must not be of one colour and must show, at two or three probed pixels,
// colours that only that screen's own parts give. A road is one run of the
// program; the table lists its script and, for each shot, its frame and
// probes.
//
// A second test enters the leaderboards from the stage select's list mode
// again and again in one run: leaving the stage select let go of the world
// map's glow shaders while a recorded frame still drew with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/system/program_run.h"
#include "tools/datakit/datakit.h"

namespace {

constexpr uint16_t kUp = 0x1, kDown = 0x2, kRight = 0x8, kStart = 0x10;
constexpr uint16_t kA = 0x1000, kB = 0x2000, kY = 0x8000;

// A pad script and the shots taken along it, by the frames the script plays
// (waits play none).
class Script {
public:
    Script& await(const std::string& line) {
        text_ += "await " + line + "\n";
        return *this;
    }
    Script& hold(uint16_t word, int frames) {
        std::ostringstream s;
        s << "hold 0x" << std::hex << word << std::dec << " " << frames << "\n";
        text_ += s.str();
        frames_ += frames;
        return *this;
    }
    // A press (one frame) and the frames after it.
    Script& press(uint16_t word, int rest = 10) { return hold(word, 1).hold(0, rest); }
    // The shot of the list drawn once the frames so far have run.
    Script& shot(const std::string& name) {
        shots_.push_back({frames_, name});
        return *this;
    }
    const std::string& text() const { return text_; }
    const std::vector<std::pair<int, std::string>>& shots() const { return shots_; }

private:
    std::string text_;
    int frames_ = 0;
    std::vector<std::pair<int, std::string>> shots_;
};

// A pixel (from the top left) and the colour it must have, give or take a
// few steps per channel.
struct Probe {
    int x, y;
    uint32_t rgb;
};

// The longest stretch of one row in a colour (give or take as for a probe)
// must be between two lengths: a part drawn at its size, wherever along the
// row a frame more or less of motion puts it.
struct Stretch {
    int y;
    uint32_t rgb;
    int shortest, longest;
};

struct ShotCheck {
    const char* name;
    std::vector<Probe> probes;
    std::vector<Stretch> stretches = {};
};

struct Road {
    const char* name;
    int startStage;  // -1: the title's new game starts in act 0
    int save;        // 0: no save file; else one whose act 0 holds a record and
                     // that carries this many lives
    std::function<Script()> script;
    std::vector<ShotCheck> checks;
};

void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }

Script titleToMenu() {
    return Script().await("title: press start").press(kStart).await("title: menu").hold(0, 10);
}

// The logos from boot, the title's press start, its load window and menu, and the ranking
// screen from the title: its stage menu and a board.
Script bootRoad() {
    Script s;
    // The hero in the middle of the second dash, then its trail once the hero
    // and the effect have crossed and left.
    s.await("maker logo: dash 2").hold(0, 4).shot("maker logo dash");
    s.hold(0, 11).shot("maker logo");
    s.await("scene 2 -> 13").hold(0, 90).shot("studio logo");
    s.await("title: press start").hold(0, 30).shot("press start");
    s.press(kStart).await("save window: load").hold(0, 20).shot("load window");
    s.await("title: menu").hold(0, 30).shot("title menu");
    s.press(kDown, 5).press(kDown, 5).press(kA).await("ranking: stage menu").hold(0, 30);
    s.shot("ranking stage menu");
    s.press(kA).await("ranking: board").hold(0, 30).shot("ranking board");
    s.press(kB).await("ranking: stage menu").hold(0, 10).press(kB).await("title: menu");
    s.hold(0, 30).shot("title again");
    return s;
}

// The options from the title: the menu, the sound window, the manual and the
// staff roll, then back to the title.
Script optionsRoad() {
    Script s = titleToMenu();
    s.press(kDown).press(kA).await("options: menu").hold(0, 40).shot("options menu");
    s.press(kDown).press(kDown, 20).press(kA).await("options: sound").hold(0, 30);
    s.shot("sound window");
    s.press(kB).await("options: menu").hold(0, 20);
    s.press(kUp).press(kUp, 20).press(kA).await("manual: pages").hold(0, 30).shot("manual");
    s.press(kB).await("options: menu").hold(0, 20);
    s.press(kUp).press(kA).await("staff roll: rolls").hold(0, 120).shot("staff roll");
    s.press(kA).await("options: menu").hold(0, 20).press(kB).await("title: menu");
    s.hold(0, 30).shot("title again");
    return s;
}

// Continue into the stage select (a save with a first clear opens with its
// notice): the world map in map mode, the list, Y to the leaderboards' board,
// and back through the list and the map to the title.
Script stageSelectRoad() {
    Script s;
    s.await("title: press start").press(kStart).await("title: menu").hold(0, 10);
    s.press(kA).await("stage select: notice").hold(0, 20).shot("notice").press(kA);
    s.await("stage select: map").hold(0, 30).shot("world map");
    s.press(kA).await("stage select: list").hold(0, 30).shot("stage list");
    s.press(kY).await("ranking: board").hold(0, 30).shot("leaderboards");
    s.press(kB).await("stage select: list").hold(0, 10).press(kB).await("stage select: map");
    s.hold(0, 10).press(kB).await("title: menu").hold(0, 30).shot("title again");
    return s;
}

// The pause menu over act 1, the options and their sound window from it,
// and back to the pause menu.
Script pauseRoad() {
    Script s = titleToMenu();
    s.press(kA).await("stage 1 set up").hold(0, 150);
    s.press(kStart).await("pause: menu").hold(0, 30).shot("pause menu");
    s.press(kDown, 5).press(kDown, 5).press(kA).await("options: menu").hold(0, 40);
    s.shot("pause options");
    s.press(kDown).press(kDown, 20).press(kA).await("options: sound").hold(0, 30);
    s.shot("pause sound");
    s.press(kB).await("options: menu").hold(0, 10).press(kB).await("pause: menu").hold(0, 30);
    s.shot("pause menu again");
    return s;
}

// Act 1 (a flat act with its goal panel) run to its goal: the act result,
// its next-stage prompt answered by Y pressed every second frame, and the
// next-stage window.
Script actRoad() {
    Script s = titleToMenu();
    // The act's route to its goal panel (jumps over a walker and the side
    // walls), then the act result's tally.
    s.press(kA).await("stage 1 set up").hold(kRight, 295).hold(kRight | kA, 15);
    s.hold(kRight, 710).hold(kRight | kA, 15).hold(kRight, 500).hold(0, 180);
    s.shot("act result");
    // Y at the held prompt opens the next-stage window.
    s.await("act result: next-stage prompt").hold(0, 10).press(kY);
    s.await("scene 6 -> 19").hold(0, 40).shot("next stage");
    // On into the next act, so that the run ends in a play.
    s.press(kA).await("scene 19 -> 6").hold(0, 400).shot("next act");
    return s;
}

// From a save with one life left: continue into the stage select and act 0
// from its list, a life lost to the fish by the bridge, and the game over.
Script gameOverRoad() {
    Script s = titleToMenu();
    s.press(kA).await("stage select: notice").hold(0, 10).press(kA);
    s.await("stage select: map").hold(0, 10).press(kA);
    s.await("stage select: list").hold(0, 10).press(kA);
    s.await("stage select: confirm").hold(0, 10).press(kA);
    s.await("stage 0 set up").hold(0, 150);
    // The walk of the play run's first life: hops over the ring line to the
    // bridge, where the fish takes the rings and then the life.
    for (int i = 0; i < 3; ++i)
        s.hold(0x1008, 20).hold(0x8, 25);
    s.hold(0x1008, 15).hold(0x8, 70).hold(0, 130).hold(0x8, 40).hold(0, 250).hold(0x8, 40);
    s.await("player: dead").await("game over: shown").hold(0, 40).shot("game over");
    return s;
}

// The ending from a new game (the test hook's stage 28), entered as after
// the final stage's clear: the hero runs the ending stage under its control
// (the camera on him), then the staff roll runs over it: the first page's
// text with the page picture, then page 2's picture lines.
Script endingRoad() {
    Script s = titleToMenu();
    s.press(kA).await("scene 3 -> 9").await("stage 28 set up").hold(0, 300).shot("ending");
    s.await("staff roll: rolls").hold(0, 250).shot("ending staff roll");
    s.hold(0, 150).shot("ending staff roll picture");
    return s;
}

// The probes: colours of the sample's parts (they differ by archive, part
// and pattern), each where only that screen puts them.
const Road kRoads[] = {
    {"boot",
     -1,
     0,
     bootRoad,
     // The hero on its way right (one frame more or less puts it 180 pixels
     // further): its torso 96 pixels wide and its nose 54, white above and
     // below the trail and between the logo parts, where a model drawn
     // without its transforms would lie as a band across the screen.
     {{"maker logo dash",
       {{640, 215, 0xFFFFFF}, {640, 505, 0xFFFFFF}, {640, 400, 0xFFFFFF}, {100, 650, 0xFFFFFF}},
       {{400, 0x3060E0, 80, 112}, {340, 0xE03020, 40, 70}}},
      // The logo parts above the trail; the trail across the middle, fading to
      // the left, where the hero came from; white above and below it. Its
      // right end fades by some 25 steps a frame: the probe takes the shot's
      // frame or the one before (a busy machine's shot can show the frame
      // drawn before).
      {"maker logo",
       {{480, 200, 0x809128},
        {1120, 200, 0x80919F},
        {640, 300, 0x9999FF},
        {1260, 300, 0x5252FF},
        {640, 215, 0xFFFFFF},
        {640, 505, 0xFFFFFF},
        {640, 100, 0xFFFFFF},
        {640, 650, 0xFFFFFF}}},
      {"studio logo", {{480, 200, 0x6D2A28}, {800, 200, 0x6D2A64}}},
      {"press start", {{640, 400, 0xA3E0E1}, {640, 250, 0xB2F2FF}}},
      {"load window", {{640, 360, 0x570F7E}, {480, 280, 0x0000FF}, {430, 240, 0xFFFFFF}}},
      {"title menu", {{640, 396, 0x480F80}, {640, 496, 0xEC1D80}, {640, 575, 0x0000FF}}},
      {"ranking stage menu", {{300, 500, 0x4C0F97}, {400, 540, 0x2A10C7}}},
      {"ranking board", {{640, 400, 0x5E1097}, {640, 225, 0x4610C7}, {640, 600, 0x6E10C7}}},
      {"title again", {{640, 496, 0x0E0F80}, {640, 575, 0x0000FF}}}}},
    {"options",
     -1,
     0,
     optionsRoad,
     {{"options menu", {{640, 200, 0x9E0F1D}, {640, 300, 0x3D1233}, {640, 80, 0x141034}}},
      {"sound window", {{300, 300, 0x0000FF}, {500, 322, 0x9E0F1E}, {490, 400, 0x9E0F1E}}},
      {"manual", {{160, 8, 0x210FCD}, {150, 4, 0x210FCD}}},
      {"staff roll", {{650, 368, 0xFFFF00}, {20, 20, 0x000000}}},
      {"title again", {{640, 496, 0xEC1D80}}}}},
    {"stage select",
     -1,
     1,
     stageSelectRoad,
     {{"notice", {{640, 360, 0x573C79}, {640, 420, 0x3C3592}}},
      {"world map", {{440, 240, 0x4708E4}, {840, 440, 0x4C09E5}, {100, 300, 0x2DD843}}},
      {"stage list", {{640, 195, 0x7C07E6}, {700, 284, 0x6BAFE6}}},
      {"leaderboards", {{640, 225, 0x450FC6}, {390, 260, 0x94D5C7}, {640, 600, 0x6D0FC6}}},
      {"title again", {{640, 496, 0x0000FF}}}}},
    {"pause",
     1,
     0,
     pauseRoad,
     {{"pause menu", {{640, 248, 0x070340}, {640, 300, 0x0103C7}, {500, 560, 0x01003F}}},
      {"pause options", {{640, 200, 0x9E0F1D}, {640, 300, 0x3D1233}, {20, 600, 0xFF6644}}},
      {"pause sound", {{300, 300, 0x0000FF}, {500, 322, 0x9E0F1E}}},
      {"pause menu again", {{640, 248, 0x070340}, {640, 300, 0x0103C7}}}}},
    {"act",
     1,
     0,
     actRoad,
     {{"act result", {{880, 344, 0x8242FE}, {1072, 344, 0x8242FE}}},
      {"next stage", {{640, 360, 0x6A0F7D}, {430, 250, 0xFFFF00}, {600, 300, 0xFF0000}}}}},
    {"game over", -1, 1, gameOverRoad, {{"game over", {{368, 94, 0x7C3EFE}, {432, 94, 0x7C3EFE}}}}},
    {"ending",
     28,
     0,
     endingRoad,
     {{"ending", {{640, 40, 0xFF6644}, {640, 385, 0x3060E0}, {640, 600, 0x8B5A2B}}},
      {"ending staff roll", {{950, 332, 0xFFFF00}, {176, 210, 0xFFFFFF}, {20, 20, 0x000000}}},
      {"ending staff roll picture", {{700, 300, 0xFF0000}, {700, 380, 0x00FF00}}}}},
};

// The little-endian u32 at a byte offset of a file's bytes.
uint32_t u32At(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
    return v;
}

// A 24-bit BMP as the screenshot hook writes it (bottom-up rows).
struct Picture {
    uint32_t width = 0, height = 0;
    std::string bytes;
    bool read(const std::string& path) {
        bytes = readFile(path);
        if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0)
            return false;
        width = u32At(bytes, 18);
        height = u32At(bytes, 22);
        return bytes.size() >= 54u + stride() * height;
    }
    size_t stride() const { return (width * 3 + 3) & ~3u; }
    uint32_t at(uint32_t x, uint32_t y) const {
        const size_t i = 54 + (height - 1 - y) * stride() + x * 3;
        const auto b = static_cast<uint8_t>(bytes[i]), g = static_cast<uint8_t>(bytes[i + 1]),
                   r = static_cast<uint8_t>(bytes[i + 2]);
        return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
    }
};

// Within 24 a channel: translucent windows show the moving and fading map
// through them, and where it lies on a shot depends on how many frames the
// draw thread drew, which a loaded machine changes (15 a channel was seen on
// the stage select's notice). A blank or wrong part is much further off.
bool near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > 24 || d < -24)
            return false;
    }
    return true;
}

class ScreensRun : public ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        runFromOwnLink();
        ASSERT_TRUE(dkWriteSample(workDir));
    }

    // Runs the program on the script until its last shot is saved, then ends it.
    void runScript(const Script& script, int startStage, int closeAfter, int waitSeconds) {
        const std::string pad = workDir + "/pad.txt";
        std::ofstream(pad) << script.text();
        std::string shots;
        for (const auto& [frame, name] : script.shots())
            shots += (shots.empty() ? "" : ",") + std::to_string(frame) + ":" + shotPath(name);
        Env env = {{"QUARN_TEST_MESSAGEBOX_ANSWER", "yes"},
                   {"QUARN_TEST_CLOSE_AFTER_FRAMES", std::to_string(closeAfter)},
                   {"QUARN_TEST_SCENE_TRACE", "1"},
                   {"QUARN_TEST_PAD", pad},
                   {"QUARN_STEAM_STORE", workDir + "/online.db"}};
        if (!shots.empty())
            env.push_back({"QUARN_TEST_SCREENSHOT", shots});
        if (startStage >= 0)
            env.push_back({"QUARN_TEST_START_STAGE", std::to_string(startStage)});
        const pid_t pid = start(env);
        const std::string last =
            script.shots().empty() ? std::string() : shotPath(script.shots().back().second);
        EXPECT_TRUE(last.empty() ||
                    waitForOutput("saved to " + last + "\n", std::chrono::seconds(waitSeconds)))
            << readFile(output);
        kill(pid, SIGTERM);
        EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0) << readFile(output);
        EXPECT_EQ(readFile(output).find("pad script:"), std::string::npos) << readFile(output);
    }

    std::string shotPath(const std::string& name) const {
        std::string file = name;
        for (char& c : file)
            if (c == ' ')
                c = '_';
        return workDir + "/" + file + ".bmp";
    }

    // Keeps the shots for a reader when QUARN_TEST_KEEP_SHOTS names a folder.
    void keepShots(const std::string& road) const {
        const char* keep = std::getenv("QUARN_TEST_KEEP_SHOTS");
        if (keep == nullptr)
            return;
        std::filesystem::create_directories(keep);
        for (const auto& entry : std::filesystem::directory_iterator(workDir))
            if (entry.path().extension() == ".bmp")
                std::filesystem::copy_file(
                    entry.path(),
                    std::string(keep) + "/" + road + "-" + entry.path().filename().string(),
                    std::filesystem::copy_options::overwrite_existing);
    }
};

class ScreensRoad : public ScreensRun, public ::testing::WithParamInterface<Road> {};

TEST_P(ScreensRoad, EachScreenShowsItsOwnParts) {
    const Road& road = GetParam();
    if (road.save > 0)
        writeSaveWithRecord(road.save);
    const Script script = road.script();
    runScript(script, road.startStage, 12000, 240);
    std::string roadName = road.name;
    for (char& c : roadName)
        if (c == ' ')
            c = '_';
    keepShots(roadName);
    for (const ShotCheck& check : road.checks) {
        bool taken = false;
        for (const auto& shot : script.shots())
            taken = taken || shot.second == check.name;
        EXPECT_TRUE(taken) << "no shot named " << check.name;
    }
    for (const auto& [frame, name] : script.shots()) {
        SCOPED_TRACE(name + " (frame " + std::to_string(frame) + ")");
        Picture picture;
        ASSERT_TRUE(picture.read(shotPath(name))) << "no screenshot";
        ASSERT_GE(picture.width, 640u);
        ASSERT_GE(picture.height, 360u);
        std::set<uint32_t> colours;
        for (uint32_t y = 0; y < picture.height && colours.size() < 3; y += 7)
            for (uint32_t x = 0; x < picture.width && colours.size() < 3; x += 7)
                colours.insert(picture.at(x, y));
        EXPECT_GE(colours.size(), 3u) << "a blank or nearly one-colour screen";
        for (const ShotCheck& check : road.checks) {
            if (name != check.name)
                continue;
            for (const Probe& p : check.probes)
                EXPECT_TRUE(near(picture.at(p.x, p.y), p.rgb))
                    << "at (" << p.x << ", " << p.y << "): 0x" << std::hex << picture.at(p.x, p.y)
                    << " is not near 0x" << p.rgb << std::dec;
            for (const Stretch& st : check.stretches) {
                int longest = 0, run = 0;
                for (uint32_t x = 0; x < picture.width; ++x) {
                    run = near(picture.at(x, st.y), st.rgb) ? run + 1 : 0;
                    longest = std::max(longest, run);
                }
                EXPECT_TRUE(longest >= st.shortest && longest <= st.longest)
                    << "row " << st.y << ": the longest stretch of 0x" << std::hex << st.rgb
                    << std::dec << " is " << longest << " pixels, not " << st.shortest << "-"
                    << st.longest;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, ScreensRoad, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

// Stage select, list mode, Y to the leaderboards' board and back to the
// list, twenty times in one run: every way out of the stage select lets go of
// the world map while the lists recorded before may still draw its glow.
TEST_F(ScreensRun, TheLeaderboardsFromTheListTwentyTimes) {
    writeSaveWithRecord();
    constexpr int kVisits = 20;
    Script s = titleToMenu();
    s.press(kA).await("stage select: notice").hold(0, 10).press(kA);
    s.await("stage select: map").hold(0, 5).press(kA);
    for (int i = 0; i < kVisits; ++i) {
        s.await("stage select: list").hold(0, 5).press(kY);
        s.await("ranking: board").hold(0, 5).press(kB);
    }
    s.await("stage select: list").hold(0, 5).press(kB).await("stage select: map");
    s.hold(0, 5).press(kB).await("title: menu").hold(0, 10).shot("title again");
    runScript(s, -1, 60000, 900);
    const std::string text = readFile(output);
    int visits = 0;
    for (size_t at = text.find("ranking: board\n"); at != std::string::npos;
         at = text.find("ranking: board\n", at + 1))
        ++visits;
    EXPECT_EQ(visits, kVisits) << text;
}

// A play left by its act result for the stage select, and the program ended
// there: the open stage select's textures, world map, glow shaders and
// targets go with the device, and the leak check at exit finds nothing.
TEST_F(ScreensRun, EndedAtTheStageSelectAfterAnActTheProgramLeavesNothing) {
    Script s = titleToMenu();
    s.press(kA).await("stage 1 set up").hold(kRight, 295).hold(kRight | kA, 15);
    s.hold(kRight, 710).hold(kRight | kA, 15).hold(kRight, 500);
    s.await("stage select: list").hold(0, 60).shot("stage select after the act");
    runScript(s, 1, 60000, 600);
    EXPECT_NE(readFile(output).find("scene 6 -> 5\n"), std::string::npos) << readFile(output);
}

}  // namespace
