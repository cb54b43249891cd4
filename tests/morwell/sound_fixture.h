// The sound manager over the real kit and the sample sound files, in a data
// root of its own: file layer and sound layer up, a main task list, and the
// frame step (system server, then one task pass). With `mixByHand` the
// output is stopped, so the test pulls the mixer itself and cues advance
// only when it does.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_sound.h"
#include "library/morwell/source/library/ky_task.h"
#include "tools/datakit/dk_sound.h"

class SoundTest : public ::testing::Test {
protected:
    explicit SoundTest(bool mixByHand = true) : mixByHand_(mixByHand) {}

    // The heap, the main list and the sample files, once for the program.
    static void SetUpTestSuite() {
        static bool ready = false;
        if (!ready) {
            kyHeapInit(4 << 20);
            kyTaskListCreate(256, 64);  // the first list is the main list
            std::filesystem::remove_all(root());
            ASSERT_TRUE(dkWriteSampleSound(root().string()));
            std::atexit([] { std::filesystem::remove_all(root()); });
            ready = true;
        }
    }
    static const std::filesystem::path& root() {
        static const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("quarn_sound_" + std::to_string(::getpid()));
        return dir;
    }

    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(root());
        kyFileInit(0, nullptr, 0, 0, 128, 128, 4);
        kySoundInit(nullptr);
        ASSERT_NE(kySoundGetManager()->soundObject, nullptr);
        if (mixByHand_)
            kySoundGetManager()->output->Stop();
        up_ = true;
    }

    void TearDown() override {
        KY_TASK_LIST* list = kyTaskGetMainList();
        for (KY_TCB* t = list->head.next; t != &list->tail; t = t->next)
            kyTaskKill(t);
        kyTaskListRun(list);
        kyTaskListReset(list);
        exitSound();
        kyFileExit();
        std::filesystem::current_path(previous_);
    }

    void exitSound() {
        if (up_)
            kySoundExit();
        up_ = false;
    }

    // One frame: the system server (files, sound), then the task pass.
    static void frame() {
        kySystemServer();
        kyTaskListRun(kyTaskGetMainList());
    }
    // Frames (a millisecond apart, for the loader thread) until `done` holds.
    static bool runUntil(const std::function<bool()>& done, int frames = 3000) {
        for (int i = 0; i < frames; ++i) {
            if (done())
                return true;
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    static bool hasTask(const char* name) {
        KY_TASK_LIST* list = kyTaskGetMainList();
        for (KY_TCB* t = list->head.next; t != &list->tail; t = t->next)
            if (!kyTaskIsKilled(t) && std::strncmp(t->name, name, sizeof(t->name) - 1) == 0)
                return true;
        return false;
    }
    // Pulls the mixer by hand; the front-left channel of the stereo mix.
    static std::vector<float> mix(size_t frames) {
        std::vector<float> left(frames), right(frames);
        float* buffers[2] = {left.data(), right.data()};
        kySoundOutputCallback(kySoundGetManager()->renderer, 2, buffers,
                              static_cast<CriSint32>(frames));
        return left;
    }
    static double rms(const std::vector<float>& v) {
        double sum = 0.0;
        for (float x : v)
            sum += static_cast<double>(x) * x;
        return v.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(v.size()));
    }

private:
    bool mixByHand_;
    bool up_ = false;
    std::filesystem::path previous_;
};
