// The framework window under Xvfb: closing, focus, dropped files, Alt+Enter
// and the end of the loop, on a 1280 x 720 window.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_config.h"
#include "library/morwell/source/library/ky_device.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_task.h"
#include "library/morwell/source/library/ky_thread.h"
#include "platform/win32/win32_sdl.h"
#include "platform/win32/win32_testhooks.h"

namespace {

// Drives one real window through window messages and SDL events and checks what the framework
// makes of them. The suite creates the timer, the main task list and the window once, and its
// tests share them. Events are pushed into SDL's queue and reach the window's handler when
// dispatchAll or kyAppMainLoop takes them out, while SendMessageA reaches the window procedure
// directly. Order matters: the last test destroys the window and sets the quit state, so a test
// that needs the window must stand before it.
int groupedRuns = 0;
int ungroupedRuns = 0;
void countGrouped(KY_TCB*) { ++groupedRuns; }
void countUngrouped(KY_TCB*) { ++ungroupedRuns; }

std::vector<KY_WINDOW_EVENT> events;
// Stores a copy before passing the event on, so the recorder sees what arrived and the framework
// still reacts as usual.
void recordEvent(int type, KY_WINDOW_EVENT* event) {
    events.push_back(*event);
    kyAppMessage(type, event);
}

KY_THREAD drawThread;

class AppWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The framework refuses a second window object, so an existing one is kept.
        if (kyWindowGet() != nullptr)
            return;
        kyTimerCreate(&kyFrameTimer);
        kyTimerSetPeriod(&kyFrameTimer, 16666);
        ASSERT_NE(kyTaskListCreate(256, 64), nullptr);  // the first list: the main list
        kyAppInitWindow("Glimmerun", 1280, 720, 21, 0, nullptr);
    }
    void SetUp() override {
        ASSERT_NE(kyWindowGet(), nullptr);
        window = kyWindowGet()->window;
        ASSERT_NE(window, nullptr);
        // Messages left by the window's creation or an earlier test are handled now, so they
        // cannot mix with those the test sends.
        dispatchAll();
    }
    static void dispatchAll() {
        MSG msg;
        // PeekMessageA returns at once when the queue is empty, which ends the loop; GetMessageA
        // would wait for another message.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // SDL copies the event into its queue, so callers can change and push the same variable again.
    // A result of 1 means queued; 0 would mean that a filter dropped it.
    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    Uint32 sdlId() const { return SDL_GetWindowID(win32SdlWindow(window)); }

    HWND window = nullptr;
};

TEST_F(AppWindow, CanvasOfAWideWindow) {
    // 1280 / 720 is about 1.78, above the limit of 1.5, so the full canvas is usable. A window of
    // 960 x 720 (1.33) would get the columns from 160 to 960.
    EXPECT_EQ(kyCanvas.wide, 1);
    EXPECT_EQ(kyCanvas.usableLeft, 0);
    EXPECT_EQ(kyCanvas.usableTop, 0);
    EXPECT_EQ(kyCanvas.usableRight, 1280);
    EXPECT_EQ(kyCanvas.usableBottom, 720);
    EXPECT_EQ(kyCanvas.canvasWidth, 1280.0f);
    EXPECT_EQ(kyCanvas.windowHeight, 720.0f);
    EXPECT_EQ(kyCanvas.refreshRate, 60.0f);
    EXPECT_EQ(kyCanvas.backBufferFormat, 21);
    EXPECT_EQ(kyCanvas.depthStencilFormat, 75);
    EXPECT_EQ(kyCanvas.window, window);
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 1280);
    EXPECT_EQ(client.bottom, 720);
}

TEST_F(AppWindow, CloseAnsweredNoKeepsTheWindow) {
    setenv("QUARN_TEST_MESSAGEBOX_ANSWER", "no", 1);
    // The result 1 comes straight from the window procedure. The default handling of WM_CLOSE
    // would destroy the window, so a refusal must not be passed on to it.
    EXPECT_EQ(SendMessageA(window, WM_CLOSE, 0, 0), 1);
    unsetenv("QUARN_TEST_MESSAGEBOX_ANSWER");
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(kyAppIsQuitRequested(), 0);
    EXPECT_STREQ(win32TestLastMessageBoxCaption(), "Glimmerun");
}

TEST_F(AppWindow, QuitConfirmationSpeaksTheConfiguredLanguage) {
    // Indexed by the language number. The French text is split before its "e !" because a hex
    // escape takes in every hex digit that follows, and that e would become part of the character
    // code.
    const char* texts[] = {
        "Are you sure you want to quit Glimmerun ?\nYour progress will not be saved!",
        "Sind Sie sicher, dass Sie Glimmerun beenden wollen?\nIhr Fortschritt wird nicht "
        "gespeichert.",
        "\xC2\xBFSeguro que quieres salir de Glimmerun?\nTu progreso no ser\xC3\xA1 guardado.",
        "\xC3\x8Ates-vous s\xC3\xBBr de vouloir quitter Glimmerun ?\nVotre progression ne sera pas "
        "sauvegard\xC3\xA9"
        "e !",
        "Sei sicuro di voler uscire da Glimmerun?\nI tuoi progressi non saranno salvati!",
        "Glimmerun\xE3\x82\x92\xE7\xB5\x82\xE4\xBA\x86\xE3\x81\x97\xE3\x81\xA6\xE3\x82\x82\xE3\x82"
        "\x88\xE3\x82\x8D"
        "\xE3\x81\x97\xE3\x81\x84\xE3\x81\xA7\xE3\x81\x99\xE3\x81\x8B?"
        "\n\xE9\x80\xB2\xE8\xA1\x8C\xE7\x8A\xB6\xE6"
        "\xB3\x81\xE3\x81\xAF\xE4\xBF\x9D\xE5\xAD\x98\xE3\x81\x95\xE3\x82\x8C\xE3\x81\xBE\xE3\x81"
        "\x9B\xE3\x82\x93!",
    };
    KY_CONFIG* saved = kyConfig;
    KY_CONFIG config = kyConfigBuiltIn;
    // kyConfig points at a local copy while the test changes the language. It must be set back
    // before the function returns, or it would point at a dead variable.
    kyConfig = &config;
    setenv("QUARN_TEST_MESSAGEBOX_ANSWER", "yes", 1);
    // Languages 0 to 5 have texts of their own; 6 lies past the table and falls back to text 0.
    for (int language = 0; language <= 6; ++language) {
        config.language = static_cast<uint8_t>(language);
        EXPECT_TRUE(kyQuitConfirm());
        EXPECT_STREQ(win32TestLastMessageBoxText(), texts[language <= 5 ? language : 0])
            << language;
    }
    setenv("QUARN_TEST_MESSAGEBOX_ANSWER", "no", 1);
    EXPECT_FALSE(kyQuitConfirm());
    // A box that cannot be shown lets the close the player asked for go ahead.
    setenv("QUARN_TEST_MESSAGEBOX_ANSWER", "fail", 1);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(kyQuitConfirm());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot be shown; closing"),
              std::string::npos);
    unsetenv("QUARN_TEST_MESSAGEBOX_ANSWER");
    kyConfig = saved;
}

TEST_F(AppWindow, AltEnterChangesNothingWithTheProgramsOptions) {
    ASSERT_EQ(kyWindowGet()->options & KY_WINDOW_OPT_ALTENTER, 0);
    events.clear();
    // Events reach the handler when they are dispatched, not when they are pushed, so the recorder
    // stays in place until dispatchAll has returned.
    kyWindowGet()->handler = recordEvent;
    SDL_Event e = {};
    e.key.windowID = sdlId();
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_LALT;
    e.key.keysym.mod = KMOD_LALT;
    push(e);
    e.key.keysym.scancode = SDL_SCANCODE_RETURN;
    push(e);
    // Return is released with Alt still held, then Alt itself, so that no key stays down for later
    // tests.
    e.type = SDL_KEYUP;
    push(e);
    e.key.keysym.scancode = SDL_SCANCODE_LALT;
    e.key.keysym.mod = KMOD_NONE;
    push(e);
    dispatchAll();
    kyWindowGet()->handler = kyAppMessage;
    // The Enter press reached the handler as Alt held with character 13 ...
    bool sawAltEnter = false;
    for (const KY_WINDOW_EVENT& ev : events) {
        if (ev.type == KY_EVENT_KEYDOWN && ev.value[1] == 13 && ev.value[0] == 1)
            sawAltEnter = true;
    }
    EXPECT_TRUE(sawAltEnter);
    // ... and the display mode stayed.
    EXPECT_TRUE(kyDeviceIsWindowed());
}

TEST_F(AppWindow, FocusLossPausesGroupedTasksAtTheNextTick) {
    KY_TASK_LIST* list = kyTaskGetMainList();
    KY_TCB* grouped = kyTaskCreate(list, countGrouped, nullptr, 10, 1, 0, "grouped");
    KY_TCB* ungrouped = kyTaskCreate(list, countUngrouped, nullptr, 11, 0, 0, "ungrouped");
    // The fifth argument of kyTaskCreate is the group mask: 1 for the task that pauses, 0 for the
    // one that does not. Pausing and resuming both take effect after a tick's tasks have run, so
    // the grouped task runs in the first and fourth ticks and misses the second and third.
    groupedRuns = ungroupedRuns = 0;

    SendMessageA(window, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(kyWindowIsInactive(), 1);
    kyAppFrame();  // the tick runs its tasks, then pauses the grouped ones
    EXPECT_EQ(groupedRuns, 1);
    EXPECT_TRUE(kyTaskIsPaused(grouped));
    kyAppFrame();
    EXPECT_EQ(groupedRuns, 1);
    EXPECT_EQ(ungroupedRuns, 2);  // a task of group mask 0 never pauses

    SendMessageA(window, WM_SETFOCUS, 0, 0);
    EXPECT_EQ(kyWindowIsInactive(), 0);
    kyAppFrame();  // resumed at the end of this tick, after the 2 ms sleep
    EXPECT_EQ(groupedRuns, 1);
    EXPECT_TRUE(kyTaskIsRunnable(grouped));
    kyAppFrame();
    EXPECT_EQ(groupedRuns, 2);

    kyTaskKill(grouped);
    kyTaskKill(ungrouped);
    kyTaskListRun(list);
}

TEST_F(AppWindow, SeveralDroppedFilesKeepTheLastName) {
    SDL_Event e = {};
    e.drop.windowID = sdlId();
    e.type = SDL_DROPBEGIN;
    push(e);
    for (const char* name : {"/tmp/one.kya", "/tmp/two.kya", "/tmp/three.kya"}) {
        e.type = SDL_DROPFILE;
        // The receiver of a drop event frees the name with SDL_free, so it has to come from SDL's
        // allocator; a string literal must not be passed.
        e.drop.file = SDL_strdup(name);
        push(e);
    }
    e.type = SDL_DROPCOMPLETE;
    // The closing event carries no file. Without this it would hold the pointer of the last name,
    // which now belongs to the receiver.
    e.drop.file = nullptr;
    push(e);
    dispatchAll();
    EXPECT_STREQ(kyWindowGetDroppedFile(), "/tmp/three.kya");
}

// Last: ends the loop. The draw thread sits in its inactive wait when the
// window goes; the destroy handler must still be able to join it.
TEST_F(AppWindow, CloseAnsweredYesJoinsTheDrawThreadAndEndsTheLoop) {
    ASSERT_NE(kyThreadCreate(&drawThread, gsDrawThreadMain, 0, 0, THREAD_PRIORITY_NORMAL, 0x10000,
                             "DRAW_THREAD"),
              0u);
    kyAppSetDrawThread(&drawThread);
    // Losing focus sends the draw thread into its inactive wait, and the delay gives it time to
    // get there before the close arrives.
    SendMessageA(window, WM_KILLFOCUS, 0, 0);
    SDL_Delay(50);

    setenv("QUARN_TEST_MESSAGEBOX_ANSWER", "yes", 1);
    // Posted rather than sent, so that the main loop itself takes out the close and ends through
    // it. A sent message would have destroyed the window before the loop began.
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(kyAppMainLoop(), 1);
    unsetenv("QUARN_TEST_MESSAGEBOX_ANSWER");

    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(kyAppIsQuitRequested(), 1);
    EXPECT_EQ(kyThreadIsFinished(&drawThread), 1);
    // No focus message came back, yet the flag is clear: closing has to lift the inactive state,
    // or the draw thread would stay in its wait and the join would not return.
    EXPECT_EQ(kyWindowIsInactive(), 0);

    // After the quit bit the tick returns at once: no frame wait, no tasks.
    KY_TCB* task = kyTaskCreate(kyTaskGetMainList(), countGrouped, nullptr, 1, 1, 0, "late");
    groupedRuns = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i)
        kyAppFrame();
    // Ten ticks together must take less than 16 ms, about the time of a single frame at 60 a
    // second, so one remaining frame wait would show.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(16));
    EXPECT_EQ(groupedRuns, 0);
    kyTaskKill(task);
    // The framework lets go of the thread object before it is released.
    kyAppSetDrawThread(nullptr);
    kyThreadRelease(&drawThread);
}

}  // namespace
