// Windows over SDL (run under Xvfb): creation and destruction messages, and
// SDL events turned into window messages.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/win32_sdl.h"
#include "platform/win32/win32_testhooks.h"
#include "platform/win32/windows.h"

namespace {

struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Seen> seen;
std::vector<std::string> droppedNames;
bool createdWithinCreate = false;
HWND windowBeingCreated = nullptr;

LRESULT CALLBACK recorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    seen.push_back({message, wParam, lParam});
    switch (message) {
        case WM_CREATE:
            createdWithinCreate = true;
            windowBeingCreated = window;
            return 0;
        case WM_DESTROY:
            // The window still exists while it handles WM_DESTROY.
            EXPECT_TRUE(IsWindow(window));
            return 0;
        case WM_CLOSE: return 1;  // kept open
        case WM_DROPFILES: {
            auto drop = reinterpret_cast<HDROP>(wParam);
            const UINT count = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
            for (UINT i = 0; i < count; ++i) {
                char name[64];
                EXPECT_EQ(DragQueryFileA(drop, i, nullptr, 0),
                          DragQueryFileA(drop, i, name, sizeof(name)));
                droppedNames.emplace_back(name);
            }
            DragFinish(drop);
            return 0;
        }
        default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

class Window : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = recorder;
        wc.lpszClassName = "TEST_WIN";
        ASSERT_NE(RegisterClassExA(&wc), 0);
        EXPECT_EQ(RegisterClassExA(&wc), 0);  // once per name
        EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
        RECT r = {0, 0, 640, 360};
        const DWORD style = WS_CAPTION | WS_SYSMENU;
        AdjustWindowRectEx(&r, style, FALSE, 0);
        window =
            CreateWindowExA(0, "test_win", "test", style, 0, 0, r.right - r.left, r.bottom - r.top,
                            nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        DragAcceptFiles(window, TRUE);
        ShowWindow(window, SW_SHOWNORMAL);
    }

    void SetUp() override {
        ASSERT_NE(window, nullptr);
        // Whatever the display sent on its own (exposure, moves, focus) is not part
        // of a test. Under load it can come late: wait until it has been quiet for
        // 100 ms (at most 2 s).
        MSG msg;
        int quietRounds = 0;
        for (int round = 0; round < 100 && quietRounds < 5; ++round) {
            bool any = false;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageA(&msg);
                any = true;
            }
            quietRounds = any ? 0 : quietRounds + 1;
            SDL_Delay(20);
        }
        seen.clear();
    }

    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    static SDL_Event windowEvent(Uint8 kind) {
        SDL_Event e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.event = kind;
        e.window.windowID = SDL_GetWindowID(win32SdlWindow(window));
        return e;
    }
    static SDL_Event key(Uint32 type, SDL_Scancode sc, Uint16 mod) {
        SDL_Event e = {};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(win32SdlWindow(window));
        e.key.keysym.scancode = sc;
        e.key.keysym.mod = mod;
        return e;
    }
    // Dispatches every queued message; the ones of interest, in order.
    static std::vector<Seen> pump(std::initializer_list<UINT> interesting) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        std::vector<Seen> out;
        for (const Seen& s : seen) {
            for (UINT m : interesting) {
                if (s.message == m)
                    out.push_back(s);
            }
        }
        return out;
    }

    static HWND window;
};
HWND Window::window = nullptr;

TEST_F(Window, CreateSendsWmCreateAndKeepsTheClientSize) {
    EXPECT_TRUE(createdWithinCreate);
    EXPECT_EQ(windowBeingCreated, window);
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 360);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(SDL_GetWindowFlags(win32SdlWindow(window)) & SDL_WINDOW_OPENGL);
}

TEST_F(Window, StyleSetWithSetWindowLongReadsBackAndShapesTheWindow) {
    const LONG created = GetWindowLongA(window, GWL_STYLE);
    EXPECT_EQ(static_cast<DWORD>(created) & WS_VISIBLE, WS_VISIBLE);

    EXPECT_EQ(SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE)), created);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), WS_POPUP | WS_VISIBLE);
    EXPECT_TRUE(SDL_GetWindowFlags(win32SdlWindow(window)) & SDL_WINDOW_BORDERLESS);

    // Back to the framed window the other tests expect.
    EXPECT_EQ(static_cast<DWORD>(SetWindowLongA(window, GWL_STYLE, created)),
              WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE), created);
    EXPECT_FALSE(SDL_GetWindowFlags(win32SdlWindow(window)) & SDL_WINDOW_BORDERLESS);
}

TEST_F(Window, SdlEventsBecomeMessages) {
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    push(windowEvent(SDL_WINDOWEVENT_CLOSE));
    SDL_Event button = {};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.windowID = SDL_GetWindowID(win32SdlWindow(window));
    button.button.button = SDL_BUTTON_RIGHT;
    button.button.x = 10;
    button.button.y = 20;
    push(button);
    const std::vector<Seen> got =
        pump({WM_ACTIVATEAPP, WM_KILLFOCUS, WM_SETFOCUS, WM_CLOSE, WM_RBUTTONDOWN});
    // The pushed events are ahead of anything the display sends meanwhile
    // (a late focus change under load is pumped in after them).
    ASSERT_GE(got.size(), 6u);
    EXPECT_EQ(got[0].message, WM_ACTIVATEAPP);
    EXPECT_EQ(got[0].wParam, 0u);
    EXPECT_EQ(got[1].message, WM_KILLFOCUS);
    EXPECT_EQ(got[2].message, WM_ACTIVATEAPP);
    EXPECT_EQ(got[2].wParam, 1u);
    EXPECT_EQ(got[3].message, WM_SETFOCUS);
    EXPECT_EQ(got[4].message, WM_CLOSE);
    EXPECT_EQ(got[5].message, WM_RBUTTONDOWN);
    EXPECT_EQ(got[5].lParam, MAKELPARAM(10, 20));
    EXPECT_TRUE(IsWindow(window));  // the close request was declined
}

TEST_F(Window, KeysCarryVirtualKeysAndTheSystemVariantWithAlt) {
    push(key(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE));
    push(key(SDL_KEYUP, SDL_SCANCODE_A, KMOD_NONE));
    push(key(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT));
    push(key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT));
    const std::vector<Seen> got = pump({WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP});
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].message, WM_KEYDOWN);
    EXPECT_EQ(got[0].wParam, static_cast<WPARAM>('A'));
    EXPECT_EQ(got[1].message, WM_KEYUP);
    EXPECT_NE(static_cast<DWORD>(got[1].lParam) & (1u << 31), 0u);
    EXPECT_EQ(got[2].message, WM_SYSKEYDOWN);
    EXPECT_EQ(got[2].wParam, static_cast<WPARAM>(VK_MENU));
    EXPECT_EQ(got[3].message, WM_SYSKEYDOWN);
    EXPECT_EQ(got[3].wParam, static_cast<WPARAM>(VK_RETURN));
    EXPECT_NE(static_cast<DWORD>(got[3].lParam) & (1u << 29), 0u);
    BYTE state[256];
    ASSERT_TRUE(GetKeyboardState(state));
    EXPECT_EQ(state['A'] & 0x80, 0);
    EXPECT_NE(state[VK_MENU] & 0x80, 0);
    EXPECT_NE(state[VK_LMENU] & 0x80, 0);
    EXPECT_NE(state[VK_RETURN] & 0x80, 0);
    push(key(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_LALT));
    push(key(SDL_KEYUP, SDL_SCANCODE_LALT, KMOD_NONE));
    pump({});
    ASSERT_TRUE(GetKeyboardState(state));
    EXPECT_EQ(state[VK_MENU] & 0x80, 0);
}

TEST_F(Window, DroppedFilesArriveAsOneMessage) {
    droppedNames.clear();
    const Uint32 id = SDL_GetWindowID(win32SdlWindow(window));
    SDL_Event e = {};
    e.drop.windowID = id;
    e.type = SDL_DROPBEGIN;
    push(e);
    for (const char* name : {"/data/first.kyb", "/data/second.kyb", "/data/third.kyb"}) {
        e.type = SDL_DROPFILE;
        e.drop.file = SDL_strdup(name);
        push(e);
    }
    e.type = SDL_DROPCOMPLETE;
    e.drop.file = nullptr;
    push(e);
    EXPECT_EQ(pump({WM_DROPFILES}).size(), 1u);
    EXPECT_EQ(droppedNames,
              (std::vector<std::string>{"/data/first.kyb", "/data/second.kyb", "/data/third.kyb"}));
}

TEST_F(Window, QuitComesOnlyFromPostQuitMessage) {
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    push(quit);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        ASSERT_NE(msg.message, WM_QUIT);
    PostMessageA(window, WM_USER, 1, 2);
    PostQuitMessage(5);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER);  // posted messages come before the quit
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Window, MouseLeaveIsAskedFor) {
    SDL_Event motion = {};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(win32SdlWindow(window));
    push(motion);
    pump({});
    TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, window, 0};
    ASSERT_TRUE(TrackMouseEvent(&track));
    EXPECT_TRUE(pump({WM_MOUSELEAVE}).empty());
    push(windowEvent(SDL_WINDOWEVENT_LEAVE));
    push(windowEvent(SDL_WINDOWEVENT_LEAVE));
    EXPECT_EQ(pump({WM_MOUSELEAVE}).size(), 1u);  // one notice per request
}

TEST_F(Window, MessageBoxTestHookAnswers) {
    const int before = win32TestMessageBoxCount();
    setenv("QUARN_TEST_MESSAGEBOX_ANSWER", "no", 1);
    EXPECT_EQ(MessageBox(nullptr, "Leave?", "Title", MB_YESNO), IDNO);
    setenv("QUARN_TEST_MESSAGEBOX_ANSWER", "yes", 1);
    EXPECT_EQ(MessageBoxA(window, "Really?", "Title", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBoxA(window, "Note", "Title", MB_OK), IDOK);
    unsetenv("QUARN_TEST_MESSAGEBOX_ANSWER");
    EXPECT_EQ(win32TestMessageBoxCount(), before + 3);
    EXPECT_STREQ(win32TestLastMessageBoxText(), "Note");
}

// Last: the window is gone afterwards.
TEST_F(Window, DestroySendsWmDestroyAndKeepsTheSdlWindow) {
    PostMessageA(window, WM_USER, 0, 0);
    ASSERT_TRUE(DestroyWindow(window));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().message, WM_DESTROY);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_FALSE(DestroyWindow(window));
    SDL_Window* sdl = win32SdlWindow(window);
    ASSERT_NE(sdl, nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_HIDDEN);
    // Messages queued for the destroyed window are dropped.
    seen.clear();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    EXPECT_TRUE(seen.empty());
}

}  // namespace
