// A window at most 1.5 times as wide as high shows the middle 800 x 720 of the canvas.
#include <gtest/gtest.h>

#include <cstdlib>

#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_thread.h"

namespace {

TEST(AppCanvasDeathTest, AWindowThatCannotBeCreatedEndsTheProgramSayingWhy) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("QUARN_TEST_MESSAGEBOX_ANSWER", "yes", 1);
    EXPECT_EXIT(kyAppInitWindow("Glimmerun", 30000, 20000, 21, 0, nullptr),
                ::testing::ExitedWithCode(EXIT_FAILURE),
                "could not open its window of 30000 x 20000");
    unsetenv("QUARN_TEST_MESSAGEBOX_ANSWER");
}

TEST(AppCanvas, NarrowWindowUsesTheMiddleOfTheCanvas) {
    EXPECT_EQ(kyAppMainLoop(), 0);                             // no window yet
    EXPECT_EQ(kyWindowCreate("early", 0, 0, 640, 480, 0), 0);  // no window object yet
    kyAppInitWindow("Glimmerun", 960, 720, 21, 0, nullptr);
    EXPECT_EQ(kyCanvas.wide, 0);
    EXPECT_EQ(kyCanvas.usableLeft, 160);
    EXPECT_EQ(kyCanvas.usableTop, 0);
    EXPECT_EQ(kyCanvas.usableRight, 960);
    EXPECT_EQ(kyCanvas.usableBottom, 720);
    EXPECT_EQ(kyCanvas.canvasWidth, 1280.0f);
    EXPECT_EQ(kyCanvas.windowWidth, 960.0f);
    ASSERT_NE(kyWindowGet(), nullptr);
    RECT client;
    ASSERT_TRUE(GetClientRect(kyWindowGet()->window, &client));
    EXPECT_EQ(client.right, 960);
    EXPECT_EQ(client.bottom, 720);
    // A second window object is refused.
    EXPECT_EQ(kyWindowRegisterClass(nullptr), 0);
    EXPECT_EQ(kyWindowCreate("again", 0, 0, 640, 480, 0), 0);

    // The title menu's exit: the loop ends with the window still there and
    // the draw thread left for the shutdown to stop.
    kyTimerCreate(&kyFrameTimer);
    kyTimerSetPeriod(&kyFrameTimer, 16666);
    kyAppPostQuit();
    EXPECT_EQ(kyAppMainLoop(), 1);
    EXPECT_TRUE(IsWindow(kyWindowGet()->window));
    EXPECT_EQ(kyAppIsQuitRequested(), 0);
    kyTimerDestroy(&kyFrameTimer);
}

}  // namespace
