// The final stage played by the real program on the sample data from the
// title: a save with every zone cleared (every act of stages 0-15 holds a
// record), so that the stage select offers the final stage and opens with
// its announcement; the title's continue, the stage select's final page and
// its confirm lead into stage 16. The stage is played frame by frame from
// the play trace (the road between the arenas and each boss's controller in
// its arena), through the four zone bosses and the final boss to the act's
// clear and its result; the ending stage, the staff roll (its pages, its
// closing scene and its window) and the save event follow, back to the
// title's menu. The same stage entered from the title's new game is played
// the same on two runs up to the final boss's arrival and kept as a golden
// trace, and played on the gl device for a shot of each fight.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/include/gs_save_data.h"
#include "game/system/core/gs_save.h"
#include "tests/game/enemy/boss_run/boss_run.h"
#include "tests/game/enemy/boss_run/final_boss_play.h"
#include "tests/game/enemy/boss_run/zone1_boss_play.h"
#include "tests/game/enemy/boss_run/zone2_boss_play.h"
#include "tests/game/enemy/boss_run/zone3_boss_play.h"
#include "tests/game/enemy/boss_run/zone4_boss_play.h"
#include "tests/game/player/play_run/play_trace.h"
#include "tests/game/stage/final_stage_run/final_stage_road.h"
#include "tests/game/stage/golden_trace.h"
#include "tests/game/system/pad_answer.h"
#include "tests/game/system/program_run.h"
#include "tools/datakit/datakit.h"
#include "tools/datakit/dk_stage16.h"

namespace {

using final_stage::BossLegMaker;
using final_stage::kBossTypes;
using final_stage::StageRoad;

constexpr uint32_t kActCleared = 0x4;
constexpr uint32_t kResultStarted = 0x8, kResultDone = 0x10;
// The zone bosses come with half their acts' life in this stage.
constexpr long kArrivalLife[5] = {4, 4, 4, 4, 33};
// The longest a fight may last (five minutes of play: the final boss's
// 33 hits take some three).
constexpr long kMostFightFrames = 18000;
// The pad frames of the shots: a few frames after the boss's first hit,
// the hero thrown off the body, or a while after its arrival where no hit
// came (the final boss's, which comes down into its arena, once it stands
// there with the hero). The gl run's waits for the rows may differ by some
// frames.
constexpr long kAfterHit = 6, kAfterArrival[5] = {150, 150, 150, 150, 400};

// The bosses' controllers, by arena; an empty one ends the run at that
// boss's arrival.
//
// This stage's arenas have no capsules: each zone fight is over once the
// beaten body has gone; the final boss's lasts to the act's clear. Where
// the final boss's last crash comes down (the arena's middle or 256 px to
// either side) follows the play time's last digit at its drop, and the play
// time counts the hero's waits for the rows, which last as long as their
// files take to load: a run with the final boss's fight is not the same on
// every run from that boss's arrival on.
std::vector<BossLegMaker> bossMakers(bool withFinalBoss) {
    using final_stage::legOf;
    BossLegMaker final = nullptr;
    if (withFinalBoss)
        final = [](int, int) { return legOf(std::make_shared<final_boss_play::FinalBossPlay>()); };
    return {
        [](int dx, int dy) { return legOf(std::make_shared<Zone1BossPlay>(dx, dy, false)); },
        [](int dx, int dy) { return legOf(std::make_shared<boss_run::Zone2BossPlay>(dx, dy)); },
        [](int dx, int dy) {
            return legOf(std::make_shared<boss_run::Zone3BossPlay>(dx, dy, false));
        },
        [](int, int) { return legOf(std::make_shared<Zone4BossPlay>(zone4BossPlayInStage16())); },
        final,
    };
}

// The title's continue into the stage select, which shows the final stage's
// announcement (its map sequence, then the notice) once; on the map the
// cursor goes up to the final stage, whose list holds the one entry; its
// confirm starts the stage.
constexpr const char* kWayIn =
    "await title: press start\nhold 0x10 3\nawait title: menu\nhold 0 10\nhold 0x1000 3\n"
    "await stage select: notice\nhold 0 10\nhold 0x1000 3\n"
    "await stage select: map\nhold 0 10\nhold 0x1 3\nhold 0 20\nhold 0x1000 3\n"
    "await stage select: list\nhold 0 10\nhold 0x1000 3\n"
    "await stage select: confirm\nhold 0 10\nhold 0x1000 3\n"
    "await stage 16 set up\n";

// After the clear: the act result runs out by itself; the ending stage's
// control plays the hero; the staff roll's pages roll to their end; A ends
// its closing scene and closes its window; the save event leads back to the
// title's menu.
constexpr const char* kAfterTheClear =
    "await stage 28 set up\nawait staff roll: rolls\n"
    "await staff roll: closing\nhold 0 60\nhold 0x1000 3\n"
    "await staff roll: window\nhold 0 20\nhold 0x1000 3\n"
    "await scene 18 -> 4\nawait title: menu\nhold 0 1000000\n";

// The title's new game straight into stage 16 (the test hook's start
// stage), without a save.
const std::string kNewGameWayIn = boss_run::padToSetUp(16);

// How a run enters stage 16. The stage select's world map draws its ambient
// effects' waits from the C library's random numbers as long as its files
// take to load, and the play's random state is drawn from them when the
// stage starts: a play entered from the stage select is the same from run
// to run only with the random numbers restarted at the set-up
// (QUARN_TEST_PLAY_SEED); one entered from the title's new game is as it is.
enum class Entry { kStageSelect, kNewGame };

const char* wayIn(Entry entry) {
    return entry == Entry::kStageSelect ? kWayIn : kNewGameWayIn.c_str();
}

// The pad frames a way in plays (its waits play none).
int wayInFrames(Entry entry) {
    int frames = 0;
    std::istringstream in(wayIn(entry));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("hold ", 0) == 0)
            frames += std::stoi(line.substr(line.rfind(' ') + 1));
    return frames;
}

// The trace of stage 16 alone (without the ending stage's).
std::string stageLines(const std::string& trace) {
    const size_t ending = trace.find("\nstage 28\n");
    return ending == std::string::npos ? trace : trace.substr(0, ending + 1);
}

// The stage's play as two runs share it: from the first frame after the
// title card's time on, the frame lines without the play time, the title
// card's flag and the boss-data rows' loading and releasing flags, and
// without a line that only repeats the one before (a wait at rest). The
// rows load as fast as the files come, so the hero's waits for them differ
// in length from run to run; the lines are numbered in their order. Where
// the run ends at a boss's arrival (`stoppedAt`), the lines end where the
// hero's touch of that row's trigger starts its loading: the hero then
// waits at the trigger and the body shows once its models have loaded, a
// frame sooner or later from run to run.
std::vector<std::string> playLines(const std::string& trace, int stoppedAt) {
    const double endX =
        stoppedAt >= 0 ? dkStage16Arenas()[static_cast<size_t>(stoppedAt)].triggerX : 1e9;
    constexpr uint32_t kBossRowLoading = 0x200000;
    constexpr uint32_t kVarying = 0x1000 | kBossRowLoading | 0x400000;
    // The trigger's box meets the hero's this far before its x.
    constexpr double kTriggerReach = 512;
    std::vector<std::string> kept;
    std::string last;
    long n = 0;
    for (std::string line : linesOf(stageLines(trace))) {
        if (line.rfind("stage ", 0) == 0) {
            kept.push_back(line);
            continue;
        }
        if (std::stol(line) < boss_run::kFirstStepFrame)
            continue;
        const double x = parseFrameLine(line).x;
        if (x >= endX || (x >= endX - kTriggerReach && (flagsOf(line) & kBossRowLoading)))
            break;
        const size_t at = line.find(" t ");
        if (at != std::string::npos)
            line.erase(at, line.find(' ', at + 3) - at);
        const size_t fl = line.find(" fl ");
        char word[9];
        std::snprintf(word, sizeof word, "%08x", flagsOf(line) & ~kVarying);
        line.replace(fl + 4, 8, word);
        const std::string rest = line.substr(line.find(' '));
        if (rest == last)
            continue;
        last = rest;
        kept.push_back(std::to_string(n++) + rest);
    }
    return kept;
}

// What a run gives: its trace, the program's output, where the road ended
// and the pad frames of each boss's arrival and first hit (-1 where none
// came).
struct StageRun {
    std::string trace, log;
    int stoppedAt = -1;
    bool cleared = false;
    long arrivalFrame[5] = {-1, -1, -1, -1, -1};
    long firstHitFrame[5] = {-1, -1, -1, -1, -1};
};

class FinalStageRun : public ProgramRun {
protected:
    // Every act of stages 0-15 with a record; the announcements of the
    // first act's, the zones' acts' records seen, the final stage's not.
    void writeZonesClearedSave() {
        GS_SAVE_DATA block;
        gsSaveInitBlock(&block);
        gsSaveSetLives(&block.progress, 5);
        for (int msg = 0; msg <= 4; ++msg)
            gsSaveSetMsgSeen(&block.progress, msg);
        for (int stage = 0; stage < 16; ++stage) {
            gsSaveSetActScore(&block.act[stage], 10000 + 100 * stage, 0);
            gsSaveSetActTime(&block.act[stage], 6000 + 60 * stage, 0);
        }
        std::ofstream out(workDir + "/quarn_save.dat", std::ios::binary);
        out.write(reinterpret_cast<const char*>(&block), sizeof block);
    }

    // Whether the output gives `text` after `after`, within the limit.
    bool waitForOutputAfter(const std::string& after, const std::string& text,
                            std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string log = readFile(output);
            const size_t at = log.find(after);
            if (at != std::string::npos && log.find(text, at) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // One run from the title: the stage played from its trace until the
    // road stops (at the final boss's arrival, unless `fightFinalBoss`) or,
    // after the clear, the flow is back at the title's menu; `shots` are
    // the screenshots to take (the run ends once the last is saved).
    StageRun runOnce(Entry entry, bool fightFinalBoss, const std::string& device,
                     const std::string& shots = "") {
        std::filesystem::remove_all(workDir);
        std::filesystem::create_directories(workDir);
        EXPECT_TRUE(dkWriteSample(workDir));
        runFromOwnLink();
        if (entry == Entry::kStageSelect)
            writeZonesClearedSave();
        const std::string pad = workDir + "/pad.txt";
        const std::string ask = workDir + "/ask.txt";
        const std::string trace = workDir + "/trace.txt";
        std::ofstream(pad) << wayIn(entry);
        std::ofstream(ask).close();
        Env more = {{"QUARN_TEST_PAD_ASK", ask},
                    {"QUARN_TEST_DEVICE", device},
                    {"QUARN_TEST_FAST_FRAMES", "1"},
                    // The whole play outlasts the idle passes' close.
                    {"QUARN_TEST_CLOSE_AFTER_FRAMES", ""}};
        if (!shots.empty())
            more.push_back({"QUARN_TEST_SCREENSHOT", shots});
        if (entry == Entry::kNewGame)
            more.push_back({"QUARN_TEST_START_STAGE", "16"});
        else
            more.push_back({"QUARN_TEST_PLAY_SEED", "1"});
        const pid_t pid = start(scriptedPlay(pad, trace, more));
        PadAnswerer answerer(ask, pad, trace);
        StageRoad road(bossMakers(fightFinalBoss));
        StageRun run;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1200);
        long answered = 0, fightFrames = 0, startLives = -1;
        const std::string lastShot = shots.empty() ? "" : shots.substr(shots.rfind(':') + 1);
        while (answerer.nextAsk(pid, deadline)) {
            // A run for its shots ends with the last.
            if (!lastShot.empty() && answered % 30 == 0 && outputHas("saved to " + lastShot + "\n"))
                break;
            const TraceFrame f = parseFrameLine(answerer.lastLine());
            const uint16_t word = road.word(f);
            const int a = road.arena();
            if (a < 5 && run.arrivalFrame[a] < 0 && (road.fighting() || road.stoppedAt() == a))
                run.arrivalFrame[a] = wayInFrames(entry) + answered;
            for (const TraceFrame::Boss& b : f.bosses)
                for (int i = 0; i < 5; ++i)
                    if (b.type == kBossTypes[i] && b.life >= 0 && b.life < kArrivalLife[i] &&
                        run.firstHitFrame[i] < 0)
                        run.firstHitFrame[i] = wayInFrames(entry) + answered;
            if (road.stoppedAt() >= 0)
                break;
            if (f.frame >= 0 && startLives < 0)
                startLives = f.lives;
            if (f.frame >= 0 && f.lives < startLives) {
                ADD_FAILURE() << "a life lost by boss " << road.arena() << ": "
                              << answerer.lastLine();
                break;
            }
            fightFrames = road.fighting() ? fightFrames + 1 : 0;
            if (fightFrames > kMostFightFrames) {
                ADD_FAILURE() << "boss " << road.arena() << " not beaten in " << kMostFightFrames
                              << " frames: " << answerer.lastLine();
                break;
            }
            if ((f.flags & kActCleared) && lastShot.empty()) {
                run.cleared = true;
                std::ofstream(pad, std::ios::app) << kAfterTheClear;
                break;
            }
            answerer.answer(word);
            ++answered;
        }
        run.stoppedAt = road.stoppedAt();
        if (!lastShot.empty()) {
            answerer.finish();
            EXPECT_TRUE(waitForOutput("saved to " + lastShot + "\n", std::chrono::seconds(600)))
                << readFile(output);
        } else if (run.cleared) {
            EXPECT_TRUE(waitForOutput("scene 18 -> 4\n", std::chrono::seconds(600)))
                << readFile(output);
            EXPECT_TRUE(
                waitForOutputAfter("scene 18 -> 4\n", "title: menu\n", std::chrono::seconds(60)))
                << readFile(output);
        } else {
            answerer.finish();
        }
        kill(pid, SIGTERM);
        EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0) << readFile(output);
        run.trace = readFile(trace);
        run.log = readFile(output);
        for (const char* bad : {"pad script:", "kyFile:", "has no model", "table is full",
                                "is not a map object", "nothing is made"})
            EXPECT_EQ(run.log.find(bad), std::string::npos) << bad << "\n" << run.log;
        return run;
    }

    // The play again on the gl device, a shot of each boss's fight that
    // came in the null run; the run ends with the last shot. Each shot is a
    // drawn picture, not of one colour.
    void shotsOnGl(const StageRun& null) {
        std::string shots;
        std::vector<std::string> files;
        for (int i = 0; i < 5; ++i) {
            if (null.arrivalFrame[i] < 0)
                continue;
            files.push_back(workDir + "/boss" + std::to_string(i) + ".bmp");
            const long frame = null.firstHitFrame[i] >= 0 ? null.firstHitFrame[i] + kAfterHit
                                                          : null.arrivalFrame[i] + kAfterArrival[i];
            shots += (shots.empty() ? "" : ",") + std::to_string(frame) + ":" + files.back();
        }
        if (shots.empty())
            return;
        runOnce(Entry::kNewGame, true, "gl", shots);
        for (const std::string& file : files) {
            const std::string bmp = readFile(file);
            ASSERT_GT(bmp.size(), 54u + 1000u) << file;
            EXPECT_NE(bmp.find_first_not_of(bmp[54], 54), std::string::npos)
                << file << " is of one colour";
        }
    }
};

// Each boss's fight in the stage's trace: the body comes with its life
// in this stage, which falls one hit at a time to its defeat; the hero's
// lives never fall. Up to the arena `upTo` (the bosses before it beaten).
void expectBossesBeaten(const TraceSegment& stage, int upTo) {
    ASSERT_EQ(stage.stage, 16);
    ASSERT_FALSE(stage.lines.empty());
    const long lives = fieldAfter(stage.lines[0], "l");
    long life[5] = {-1, -1, -1, -1, -1};
    for (const std::string& line : stage.lines) {
        ASSERT_GE(fieldAfter(line, "l"), lives) << line;
        const TraceFrame f = parseFrameLine(line);
        for (const TraceFrame::Boss& b : f.bosses)
            for (int i = 0; i < 5; ++i) {
                if (b.type != kBossTypes[i])
                    continue;
                if (life[i] < 0) {
                    EXPECT_EQ(kArrivalLife[i], b.life) << line;
                } else if (b.life >= 0) {
                    ASSERT_TRUE(b.life == life[i] || b.life == life[i] - 1) << line;
                }
                if (b.life >= 0)
                    life[i] = b.life;
            }
    }
    for (int i = 0; i < upTo && i < 5; ++i)
        EXPECT_EQ(0, life[i]) << "boss " << i << " was not beaten";
    if (upTo < 5) {
        EXPECT_EQ(kArrivalLife[upTo], life[upTo]) << "boss " << upTo << " did not come";
    }
}

// The scene flow's markers after the clear, in their order.
void expectTheEndingFlow(const std::string& log) {
    size_t at = log.find("stage 16 set up\n");
    ASSERT_NE(at, std::string::npos) << log;
    for (const char* marker :
         {"scene 6 -> 9\n", "stage 28 set up\n", "scene 9 -> 10\n", "staff roll: rolls\n",
          "staff roll: closing\n", "staff roll: window\n", "scene 10 -> 18\n", "scene 18 -> 4\n",
          "title: menu\n"}) {
        const size_t next = log.find(marker, at);
        ASSERT_NE(next, std::string::npos) << "no " << marker << " after the clear:\n" << log;
        at = next;
    }
}

// What a run's stage 16 shows: the bosses beaten in turn (up to where the
// road stops), the hero's lives kept; after a clear the act result runs to
// its end, then the ending stage.
void expectTheStage(const StageRun& run) {
    const std::vector<TraceSegment> stages = segmentsOf(run.trace);
    ASSERT_FALSE(stages.empty());
    const int upTo = run.cleared ? 5 : run.stoppedAt;
    ASSERT_GE(upTo, 0) << "the road ended before any boss came";
    expectBossesBeaten(stages[0], upTo);
    if (!run.cleared)
        return;
    bool result = false, resultDone = false;
    for (const std::string& line : stages[0].lines) {
        result = result || (flagsOf(line) & kResultStarted);
        resultDone = resultDone || (flagsOf(line) & kResultDone);
    }
    EXPECT_TRUE(result && resultDone) << stages[0].lines.back();
    ASSERT_GE(stages.size(), 2u);
    EXPECT_EQ(stages[1].stage, 28);
}

// The player's road: the save with the zones cleared, the title's continue,
// the stage select's final stage, its five bosses, the clear, the ending
// and the staff roll, back at the title.
TEST_F(FinalStageRun, TheStageSelectsFinalStagePlaysThroughItsBossesToTheEndingAndTheTitle) {
    const StageRun run = runOnce(Entry::kStageSelect, true, "null");
    ASSERT_FALSE(HasFailure()) << run.log;
    EXPECT_NE(run.log.find("scene 5 -> 6\n"), std::string::npos) << run.log;
    EXPECT_TRUE(run.cleared) << "the road ended at boss " << run.stoppedAt;
    expectTheStage(run);
    if (run.cleared)
        expectTheEndingFlow(run.log);
}

// The same stage from the title's new game plays the same on two runs up to
// the final boss's arrival; its play is kept as a golden trace, and a gl
// run takes a shot of each fight (of the final boss's arrival).
TEST_F(FinalStageRun, TheFinalStagesBossesAreBeatenTheSameOnEveryRun) {
    const StageRun run = runOnce(Entry::kNewGame, false, "null");
    ASSERT_FALSE(HasFailure()) << run.log;
    expectTheStage(run);
    const std::vector<std::string> play = playLines(run.trace, run.stoppedAt);
    const StageRun again = runOnce(Entry::kNewGame, false, "null");
    EXPECT_EQ(run.stoppedAt, again.stoppedAt);
    const std::vector<std::string> playAgain = playLines(again.trace, run.stoppedAt);
    for (size_t i = 0; i < play.size() && i < playAgain.size(); ++i)
        ASSERT_EQ(play[i], playAgain[i]) << "the runs part at line " << i;
    EXPECT_EQ(play.size(), playAgain.size());
    shotsOnGl(run);
    std::string golden;
    for (const std::string& line : play)
        if (line.rfind("stage ", 0) == 0 || std::stol(line) % 8 == 0)
            golden += line + "\n";
    compareWithGolden("../final_stage_run/golden/final_stage_run.trace", golden);
}

}  // namespace
