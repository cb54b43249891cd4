// The scripted pad words and the screenshot of runs of the program.
#include "library/morwell/source/library/ky_testhooks.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "library/morwell/source/library/ky_device.h"
#include "library/morwell/source/library/ky_pad.h"
#include "platform/input/input_testhooks.h"

namespace {

INPUT_PAD_SCRIPT* padScript = nullptr;
// Frames counted for the screenshot (main thread writes, draw thread reads).
std::atomic<int64_t> framesCounted{0};
std::atomic<int64_t> shotFrame{-1};  // -1: no shot, or taken
std::string shotPath;                // written before the draw thread starts
int fastFrames = 0;                  // QUARN_TEST_FAST_FRAMES

void readShotSetting() {
    const char* setting = std::getenv("QUARN_TEST_SCREENSHOT");
    if (setting == nullptr)
        return;
    char* end = nullptr;
    const long long frame = std::strtoll(setting, &end, 10);
    if (end == setting || *end != ':' || end[1] == '\0' || frame < 0) {
        std::fprintf(stderr, "QUARN_TEST_SCREENSHOT: \"%s\" is not FRAME:FILE; no screenshot\n",
                     setting);
        return;
    }
    shotPath = end + 1;
    shotFrame.store(frame);
}

}  // namespace

void kyTestHooksInit() {
    kyTestHooksExit();
    if (const char* path = std::getenv("QUARN_TEST_PAD"))
        padScript = inputPadScriptOpen(path);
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
    const int64_t frame = shotFrame.load();
    if (frame < 0 || framesCounted.load() < frame)
        return;
    shotFrame.store(-1);
    // The whole back buffer: the rectangle is clamped to its size.
    const RECT whole = {0, 0, 1 << 15, 1 << 15};
    if (kyScreenshotSave(shotPath.c_str(), &whole) < 0)
        std::fprintf(stderr, "QUARN_TEST_SCREENSHOT: %s could not be saved\n", shotPath.c_str());
    else
        std::fprintf(stderr, "QUARN_TEST_SCREENSHOT: frame %lld saved to %s\n",
                     static_cast<long long>(frame), shotPath.c_str());
}
