// The scripted pad words and the screenshot of runs of the program.
#include "library/morwell/source/library/ky_testhooks.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/morwell/source/library/ky_device.h"
#include "library/morwell/source/library/ky_pad.h"
#include "platform/input/input_testhooks.h"

namespace {

INPUT_PAD_SCRIPT* padScript = nullptr;
// Frames counted for the screenshots (main thread writes, draw thread reads).
std::atomic<int64_t> framesCounted{0};
int fastFrames = 0;  // QUARN_TEST_FAST_FRAMES

// The shots asked for, in the order of their frames; the draw thread takes
// them one after the other. The list is written before the draw thread starts.
struct Shot {
    int64_t frame;
    std::string path;
};
std::vector<Shot> shots;
std::atomic<size_t> nextShot{0};

// "FRAME:FILE", several joined by commas; a bad entry is reported and the
// setting gives no shot at all, so a test never compares the wrong pictures.
void readShotSetting() {
    shots.clear();
    nextShot.store(0);
    const char* setting = std::getenv("QUARN_TEST_SCREENSHOT");
    if (setting == nullptr)
        return;
    std::vector<Shot> read;
    const std::string text = setting;
    for (size_t at = 0; at <= text.size();) {
        size_t end = text.find(',', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string entry = text.substr(at, end - at);
        char* stop = nullptr;
        const long long frame = std::strtoll(entry.c_str(), &stop, 10);
        if (stop == entry.c_str() || *stop != ':' || stop[1] == '\0' || frame < 0) {
            std::fprintf(stderr,
                         "QUARN_TEST_SCREENSHOT: \"%s\" is not FRAME:FILE[,FRAME:FILE...]; no "
                         "screenshot\n",
                         setting);
            return;
        }
        read.push_back(Shot{frame, stop + 1});
        at = end + 1;
    }
    std::stable_sort(read.begin(), read.end(),
                     [](const Shot& a, const Shot& b) { return a.frame < b.frame; });
    shots = std::move(read);
}

}  // namespace

void kyTestHooksInit() {
    kyTestHooksExit();
    if (const char* path = std::getenv("QUARN_TEST_PAD"))
        padScript = inputPadScriptOpen(path);
    if (const char* ask = std::getenv("QUARN_TEST_PAD_ASK"); ask != nullptr && padScript != nullptr)
        inputPadScriptAskTo(padScript, ask);
    framesCounted.store(0);
    readShotSetting();
    fastFrames = 0;
    if (const char* fast = std::getenv("QUARN_TEST_FAST_FRAMES")) {
        if (std::string(fast) == "1")
            fastFrames = 1;
        else if (std::string(fast) != "0")
            std::fprintf(stderr, "QUARN_TEST_FAST_FRAMES: \"%s\" is neither 0 nor 1; frames wait\n",
                         fast);
    }
}

int kyTestFastFrames() { return fastFrames; }

void kyTestHooksExit() {
    inputPadScriptClose(padScript);
    padScript = nullptr;
}

uint16_t kyTestPadWord(int pad) {
    int played = 0;
    const uint16_t word = inputPadScriptStep(padScript, &played);
    if (padScript == nullptr || played)
        framesCounted.fetch_add(1);
    const bool active = gsCurrentPad == pad || gsCurrentPad < 0 || gsCurrentPad >= KY_PAD_COUNT;
    return active ? word : 0;
}

void kyTestSignal(const char* marker) { inputPadScriptSignal(padScript, marker); }

void kyTestScreenshotCheck() {
    // One shot a drawn list: shots due together land on consecutive lists.
    const size_t index = nextShot.load();
    if (index >= shots.size() || framesCounted.load() < shots[index].frame)
        return;
    nextShot.store(index + 1);
    const Shot& shot = shots[index];
    // The whole back buffer: the rectangle is clamped to its size.
    const RECT whole = {0, 0, 1 << 15, 1 << 15};
    if (kyScreenshotSave(shot.path.c_str(), &whole) < 0)
        std::fprintf(stderr, "QUARN_TEST_SCREENSHOT: %s could not be saved\n", shot.path.c_str());
    else
        std::fprintf(stderr, "QUARN_TEST_SCREENSHOT: frame %lld saved to %s\n",
                     static_cast<long long>(shot.frame), shot.path.c_str());
}
