// The final boss's act (stage 20: the final stage's map, started before its
// last arena) played in the real program on the sample data by a pad script
// written before the start (frames counted from the act's set-up): the
// title's new game leads into the act, the hero walks into the arena and onto
// the plate over the machine's feet, the body drops in, the pilot boards and
// the fight begins; the hero jumps into the cockpit whenever it stands low,
// jumping away from a wall so that the hit throws him clear, and walks off
// before each stomp comes down where he stood, until the body's life is below
// the second half's (17) and it changes halves. The play trace is the same
// on two runs on the null device and is kept as a golden trace (every eighth
// frame); a third run on the gl device takes a screenshot of the fight, in
// which the body shows.
//
// The whole fight is also played closed-loop: each pad word after the act's
// set-up is chosen from the trace's last frame line by the fight's player
// (final_boss_play.h), through the second half, the last crash and the
// defeat into the act's result.
#include <algorithm>
#include <cmath>
#include <map>

#include "tests/game/enemy/boss_run/boss_run.h"
#include "tests/game/enemy/boss_run/final_boss_play.h"
#include "tests/game/system/pad_answer.h"
#include "tools/datakit/dk_stage16.h"

namespace {

using namespace boss_run;

// Stage 20: the walk into the arena (the hero is walked on to the plate's
// start while the pilot boards), the walk under the cockpit, then each jump
// or pair of jumps while the body stands, and the walks away from the
// stomps' aim.
constexpr PadStep kFinalFirstHalf[] = {
    {70, kRight, 350},         {470, kRight, 128},        {625, kJump, 20},
    {662, kRight, 20},         {682, kJump | kRight, 8},  {1080, kJump, 20},
    {1112, kRight, 20},        {1132, kJump | kRight, 8}, {1562, kJump, 20},
    {1594, kRight, 20},        {1614, kJump | kRight, 8}, {2028, kJump | kLeft, 18},
    {2060, kJump | kLeft, 18}, {2492, kJump, 20},         {2524, kRight, 20},
    {2544, kJump | kRight, 8}, {2974, kJump | kLeft, 18}, {3006, kJump, 20},
    {3067, kRight, 70},        {3517, kJump, 20},         {3549, kRight, 20},
    {3569, kJump | kRight, 8}, {4035, kRight, 70},        {4485, kJump, 20},
    {4517, kRight, 20},        {4537, kJump | kRight, 8}, {4951, kJump, 20},
    {4983, kJump, 20},
};

constexpr int kChangeOfHalves = 10;  // the body's state
constexpr int kSecondHalfLife = 17;  // at or below: the next choice changes halves

const BossAct kFinal = {20,
                        360,
                        kFinalFirstHalf,
                        std::size(kFinalFirstHalf),
                        600,  // the body stands, before the first hit flashes it
                        "final_boss_first_half.trace",
                        14464,
                        15040,
                        33,
                        false};

// The trace up to 120 frames into the change of halves; empty before.
std::string untilTheChange(const std::string& text) {
    const std::vector<std::string> lines = linesOf(text);
    std::string kept;
    int endFrame = -1;
    for (const std::string& line : lines) {
        if (line.rfind("stage ", 0) != 0) {
            const int frame = std::stoi(line);
            if (endFrame >= 0 && frame > endFrame)
                return kept;
            if (endFrame < 0 && line.find(" boss 360 ") != std::string::npos &&
                fieldAfter(line, "state") == kChangeOfHalves)
                endFrame = frame + 120;
        }
        kept += line + "\n";
    }
    return {};
}

// The body's red (datakit's 0xA03030, lighter while a hit flashes it):
// red above green, green and blue equal. The hero's red has less blue than
// green; the dust and sparks give at most a few hundred such pixels.
bool bodyRed(uint8_t r, uint8_t g, uint8_t b) {
    return r >= g + 0x20 && std::abs(g - b) <= 2 && g >= 0x20;
}

// Calls `each`(r, g, b) for every pixel of a 24-bit BMP's picture; false
// when the file is short.
template <typename Each>
bool forEachPixel(const std::string& bmp, Each each) {
    auto word = [&](size_t at) {
        return static_cast<uint32_t>(
            static_cast<uint8_t>(bmp[at]) | static_cast<uint8_t>(bmp[at + 1]) << 8 |
            static_cast<uint8_t>(bmp[at + 2]) << 16 | static_cast<uint8_t>(bmp[at + 3]) << 24);
    };
    if (bmp.size() < 54)
        return false;
    const size_t offset = word(10), width = word(18), height = word(22);
    const size_t stride = (width * 3 + 3) & ~size_t{3};
    if (width == 0 || height == 0 || bmp.size() < offset + stride * height)
        return false;
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x) {
            const size_t at = offset + y * stride + x * 3;
            each(static_cast<uint8_t>(bmp[at + 2]), static_cast<uint8_t>(bmp[at + 1]),
                 static_cast<uint8_t>(bmp[at]));
        }
    return true;
}

// The share of a 24-bit BMP's picture that its most common colour covers
// (-1 when the file is short).
double largestColourShare(const std::string& bmp) {
    std::map<uint32_t, long> counts;
    long most = 0, all = 0;
    const bool read = forEachPixel(bmp, [&](uint8_t r, uint8_t g, uint8_t b) {
        most = std::max(most, ++counts[static_cast<uint32_t>(r << 16 | g << 8 | b)]);
        ++all;
    });
    return read ? static_cast<double>(most) / static_cast<double>(all) : -1.0;
}

// The pixels of a 24-bit BMP's picture that are the body's red.
long bodyRedPixels(const std::string& bmp) {
    long count = 0;
    const bool read = forEachPixel(bmp, [&](uint8_t r, uint8_t g, uint8_t b) {
        if (bodyRed(r, g, b))
            ++count;
    });
    return read ? count : -1;
}

class FinalBossRun : public BossRun {
protected:
    // The fight on the gl device: the body stands in profile, and its red
    // covers a good part of the shot (some 20 percent).
    void bodyDrawnOnGl() {
        // In the run's own folder (made afresh by the run): the shared temporary
        // folder may hold another run's shot of the same name.
        const std::string shot = workDir + "/boss20.bmp";
        shotOnGl(kFinal, shot);
        const std::string bmp = readFile(shot);
        ASSERT_GT(bmp.size(), 54u + 1000u) << shot;
        EXPECT_GT(bodyRedPixels(bmp), 20000) << shot;
    }
};

// The hero reaches the arena and keeps his lives and his rings (no hit
// taken); the body comes with its whole life, which falls one hit at a time,
// every hit by the hero's own jumps, below the second half's; the body then
// changes halves. No zone boss comes on the way.
TEST_F(FinalBossRun, TheHeroJumpsTheFinalBossDownToItsSecondHalf) {
    ASSERT_TRUE(dkWriteSample(workDir));
    const std::string first = twoEqualRuns(kFinal, untilTheChange);
    ASSERT_FALSE(first.empty());
    bodyDrawnOnGl();
    const std::vector<std::string> lines = linesOf(first);
    ASSERT_EQ(lines[0], "stage 20");
    const long lives = fieldAfter(lines[1], "l");
    long life = -1, rings = 0;
    bool inArena = false, changed = false;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        ASSERT_EQ(lives, fieldAfter(line, "l")) << line;
        for (const char* other : {" boss 343 ", " boss 346 ", " boss 349 ", " boss 351 "})
            ASSERT_EQ(line.find(other), std::string::npos) << line;
        ASSERT_GE(fieldAfter(line, "r"), rings) << "a hit took the rings: " << line;
        rings = fieldAfter(line, "r");
        const long x = static_cast<long>(pairAfter(line, "p").first) / kPx;
        inArena = inArena || (x > kFinal.arenaLeft && x < kFinal.arenaRight);
        if (line.find(" boss 360 ") == std::string::npos)
            continue;
        const long now = fieldAfter(line, "life");
        if (life < 0)
            EXPECT_EQ(kFinal.life, now) << line;
        else
            ASSERT_TRUE(now == life || now == life - 1) << line;
        life = now;
        changed = changed || fieldAfter(line, "state") == kChangeOfHalves;
    }
    EXPECT_TRUE(inArena);
    EXPECT_LE(life, kSecondHalfLife);
    EXPECT_TRUE(changed);
    compareWithGolden("../../enemy/boss_run/golden/" + std::string(kFinal.golden),
                      goldenLines(first));
}

}  // namespace

namespace {

using namespace boss_run;

// The body's first frame whose state is `state` (-1: none), from `from` on.
long firstFrameInState(const std::vector<std::string>& lines, long state, long from = 0) {
    for (const std::string& line : lines) {
        const TraceFrame f = parseFrameLine(line);
        if (f.frame < from)
            continue;
        for (const TraceFrame::Boss& b : f.bosses)
            if (b.type == 360 && b.state == state)
                return f.frame;
    }
    return -1;
}

class FinalBossFight : public BossRun {
protected:
    // One run of the act played by the fight's player from the set-up on
    // (the hero standing `waitFrames` before he goes); the trace a while
    // into the act's result, or nothing when the run did not get there.
    // `shots` (frame:file,...) are taken on the gl device.
    std::string playedRun(const std::string& device, const std::string& shots = {},
                          long waitFrames = 0) {
        Env more;
        if (!shots.empty())
            more.push_back({"QUARN_TEST_SCREENSHOT", shots});
        const pid_t pid = startAnswered(20, device, more);
        PadAnswerer answerer(askFile(), padFile(), traceFile());
        final_boss_play::FinalBossPlay play;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1200);
        std::string complete;
        while (answerer.nextAsk(pid, deadline)) {
            complete = completeTraceOnceTheResultRuns(answerer);
            if (!complete.empty())
                break;
            // Nothing is pressed before the first step's frame: the title
            // card ends a frame or two earlier or later from run to run.
            const TraceFrame f = parseFrameLine(answerer.lastLine());
            answerer.answer(f.frame < kFirstStepFrame + waitFrames ? 0 : play.word(f));
        }
        answerer.finish();
        kill(pid, SIGTERM);
        EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0) << readFile(output);
        const std::string log = readFile(output);
        EXPECT_FALSE(complete.empty()) << device << " run did not get to its end:\n"
                                       << answerer.lastLine() << "\n"
                                       << log;
        EXPECT_EQ(log.find("pad script:"), std::string::npos) << log;
        return complete;
    }
};

// The whole fight played from the trace: the hero keeps his lives; the
// body comes with its whole life, which falls one hit at a time to 0; it
// changes halves, and in the second half loses life first to a hand the
// hero knocked into it; it is beaten, the act clears and its result starts.
// Two runs on the null device give the same trace, kept as a golden trace;
// a run on the gl device shows a knocked hand striking the body and the
// defeat.
TEST_F(FinalBossFight, TheHeroBeatsTheFinalBossPlayedFromTheTrace) {
    const std::string first = playedRun("null");
    ASSERT_FALSE(first.empty());
    const std::string second = playedRun("null");
    ASSERT_FALSE(second.empty());
    ASSERT_TRUE(sameSharedLines(first, second));
    const std::vector<std::string> lines = linesOf(first);
    ASSERT_EQ(lines[0], "stage 20");
    const long lives = fieldAfter(lines[1], "l");
    long life = -1, knocked = -1;
    bool secondHalf = false, cleared = false;
    for (size_t i = 1; i < lines.size(); ++i) {
        const TraceFrame f = parseFrameLine(lines[i]);
        ASSERT_GE(f.lives, lives) << lines[i];
        for (const TraceFrame::Boss& b : f.bosses) {
            if (b.type != 360)
                continue;
            if (life < 0)
                EXPECT_EQ(33, b.life) << lines[i];
            else
                ASSERT_TRUE(b.life == life || b.life == life - 1) << lines[i];
            secondHalf = secondHalf || b.state == 10;
            if (secondHalf && b.life < life && knocked < 0 && b.state == 9)
                knocked = f.frame;
            life = b.life;
        }
        if (f.flags & kActCleared) {
            EXPECT_EQ(0, life) << lines[i];
            cleared = true;
        }
    }
    EXPECT_TRUE(secondHalf);
    EXPECT_GT(knocked, 0);
    EXPECT_EQ(0, life);
    EXPECT_TRUE(cleared);
    EXPECT_TRUE(flagsOf(lines.back()) & kResultStarted) << lines.back();
    compareWithGolden("../../enemy/boss_run/golden/final_boss_fight.trace", goldenLines(first));
    if (HasFailure())
        return;

    // On the gl device, drawn shots (not of one colour) of a knocked hand
    // flying at the body some frames before it strikes, and of the defeat's
    // break-up (its pieces fly from 40 frames on).
    const long defeat = firstFrameInState(lines, 11);
    ASSERT_GT(defeat, 0);
    const std::string knockShot = workDir + "/knock.bmp", defeatShot = workDir + "/defeat.bmp";
    const std::string shots = std::to_string(kTitleFrames + knocked - 8) + ":" + knockShot + "," +
                              std::to_string(kTitleFrames + defeat + 60) + ":" + defeatShot;
    ASSERT_FALSE(playedRun("gl", shots).empty());
    // Nothing is drawn over the whole view: no colour covers more than 60
    // percent of a shot, and the body shows by the knocked hand.
    for (const std::string& shot : {knockShot, defeatShot}) {
        const std::string bmp = readFile(shot);
        ASSERT_GT(bmp.size(), 54u + 1000u) << shot;
        EXPECT_LT(largestColourShare(bmp), 0.6) << shot;
    }
    EXPECT_GT(bodyRedPixels(readFile(knockShot)), 2000) << knockShot;
}

// Where the last attack's body crashed down, against the middle of the
// arena's limits (its drop point: the middle or 256 px to either side); 1
// when it never came down.
long lastCrashOffset(const std::vector<std::string>& lines) {
    constexpr double kLimitsMiddle = (14464 + DK_STAGE16_FINAL_RIGHT) / 2.0;
    double startY = 0, highest = 1e9;
    bool inLast = false;
    for (const std::string& line : lines) {
        for (const TraceFrame::Boss& b : parseFrameLine(line).bosses) {
            if (b.type != 360 || b.state != 7)
                continue;
            if (!inLast)
                startY = b.y;
            inLast = true;
            highest = std::min(highest, b.y);
            if (highest < startY - 100 && std::abs(b.y - startY) < 1)
                return std::lround(b.x - kLimitsMiddle);
        }
    }
    return 1;
}

// The last crash comes down where the play time's last digit puts it. A
// hero who stood some frames before he went plays another fight to another
// drop point: the player meets the crash, beats the body and the act
// clears, at each of the three points.
struct LastCrashCase {
    long waitFrames;
    long offset;
};

class FinalBossLastCrash : public FinalBossFight,
                           public testing::WithParamInterface<LastCrashCase> {};

TEST_P(FinalBossLastCrash, ThePlayerMeetsTheCrashWhereverItComesDown) {
    const std::string run = playedRun("null", {}, GetParam().waitFrames);
    ASSERT_FALSE(run.empty());
    const std::vector<std::string> lines = linesOf(run);
    EXPECT_EQ(lastCrashOffset(lines), GetParam().offset);
    EXPECT_TRUE(flagsOf(lines.back()) & kResultStarted) << lines.back();
    EXPECT_EQ(fieldAfter(lines[1], "l"), fieldAfter(lines.back(), "l")) << lines.back();
}

// A case's name: the hero's wait and where the crash comes down.
std::string lastCrashCaseName(const testing::TestParamInfo<LastCrashCase>& info) {
    std::string side = "Middle";
    if (info.param.offset < 0)
        side = "Left";
    else if (info.param.offset > 0)
        side = "Right";
    return "Wait" + std::to_string(info.param.waitFrames) + side;
}

INSTANTIATE_TEST_SUITE_P(Waits, FinalBossLastCrash,
                         testing::Values(LastCrashCase{1, -256}, LastCrashCase{2, 256},
                                         LastCrashCase{3, 0}),
                         lastCrashCaseName);

}  // namespace
