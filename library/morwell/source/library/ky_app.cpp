/*
 * Opens the game window and its device, turns Windows messages into window events, and runs one
 * frame whenever the message queue is empty. kyAppInitWindow() has to come first: it fills
 * kyCanvas, creates the window and installs kyAppMessage() and kyAppFrame() as its handler and
 * idle hooks, which kyAppMainLoop() then drives. Messages enter at kyWindowProc(), which updates
 * the focus, pointer and closing state and forwards events through sendEvent(). On destruction the
 * closing flag is raised before the draw thread is stopped and joined, and only then is the quit
 * message posted.
 */
#include "library/morwell/source/library/ky_app.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/morwell/source/library/ky_config.h"
#include "library/morwell/source/library/ky_device.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_pad.h"
#include "library/morwell/source/library/ky_task.h"
#include "library/morwell/source/library/ky_testhooks.h"
#include "library/morwell/source/library/ky_thread.h"

// Filled by kyAppInitWindow(); the 2D layout and the mouse mapping both depend on its wide flag.
KY_CANVAS kyCanvas;

namespace {

// Null until kyWindowRegisterClass() allocates it; its window member stays null until
// kyWindowCreate() succeeds.
KY_WINDOW* kyWindow = nullptr;
bool classRegistered = false;
// Null until kyAppSetDrawThread() is called; without it, the destroy event has nothing to join.
KY_THREAD* drawThread = nullptr;

// Window state kept by the window procedure. The draw thread reads the
// focus-lost flag and the closing flag.
std::atomic<int> focusLost{0};
// Read by the window's own thread in kyAppFrame(). It starts at 0 like focusLost, so before the
// first focus message neither state holds.
int focusGained = 0;
int appFlags = 0;  // bit 0: quit requested
int moved = 0;     // set by moves and size/move loops; nothing clears it
// Set once the pointer maps into the usable area and cleared by WM_MOUSELEAVE; while it is 0, each
// move asks for leave tracking again.
int pointerInside = 0;
// Set when the window is going away, so that the draw thread's inactive
// wait cannot keep it from seeing its stop request.
std::atomic<int> closing{0};
// Holds the path of the last file dropped, cut to 511 characters and a terminator.
char droppedFile[512];

constexpr int kQuitRequested = 1;
constexpr const char* kClassName = "KY_WIN";

// Does nothing until the handler is installed, so messages handled inside CreateWindowExA reach no
// handler. Values beyond the fifth are dropped and missing ones read as 0.
void sendEvent(int type, const int* values, int count) {
    if (kyWindow == nullptr || kyWindow->handler == nullptr) {
        return;
    }
    // One record serves all events and is overwritten by the next, so a handler must copy whatever
    // it wants to keep.
    KY_WINDOW_EVENT& event = kyWindow->event;
    std::memset(&event, 0, sizeof(event));
    event.type = type;
    for (int i = 0; i < count && i < 5; ++i) {
        event.value[i] = values[i];
    }
    kyWindow->handler(type, &event);
}

// Events 4 to 7 carry the window position and the client size.
void sendWindowEvent(HWND window, int type, int sizeType = 0) {
    RECT frame = {0, 0, 0, 0};
    RECT client = {0, 0, 0, 0};
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    // The position is the outer frame's, in screen coordinates, while the size is that of the
    // client area.
    const int values[5] = {frame.left, frame.top, client.right - client.left,
                           client.bottom - client.top, sizeType};
    sendEvent(type, values, 5);
}

void sendKeyEvent(int type, WPARAM virtualKey, LPARAM lParam) {
    BYTE state[256];
    GetKeyboardState(state);
    // The high bit of a key's state byte means that the key is down.
    const int alt = (state[VK_MENU] & 0x80) ? 1 : 0;
    WORD character = 0;
    // Bits 16 to 23 of lParam are the scan code. Only a result of 1 is a single character; no
    // translation, a dead key or a pair is reported as character 0. Enter gives 13, which
    // kyAppMessage() looks for.
    const int produced = ToAscii(static_cast<UINT>(virtualKey),
                                 static_cast<UINT>((lParam >> 16) & 0xFF), state, &character, 0);
    const int values[3] = {alt, produced == 1 ? (character & 0xFF) : 0,
                           static_cast<int>(virtualKey)};
    sendEvent(type, values, 3);
}

void mouseMove(HWND window, LPARAM lParam) {
    if (!pointerInside) {
        // Windows cancels a leave request once it has sent WM_MOUSELEAVE, so it must be renewed
        // for each visit.
        TRACKMOUSEEVENT track = {sizeof(TRACKMOUSEEVENT), TME_LEAVE, window, 0};
        TrackMouseEvent(&track);
    }
    RECT client = {0, 0, 0, 0};
    GetClientRect(window, &client);
    const float width = static_cast<float>(client.right - client.left);
    const float height = static_cast<float>(client.bottom - client.top);
    // A minimised window can have an empty client area, which would divide by zero below.
    if (width <= 0.0f || height <= 0.0f) {
        return;
    }
    // Maps client pixels to canvas units around the centre at 640. In a wide client 1920 pixels
    // across, x = 480 gives 640 + 640 * (0.5 - 1) = 320. In a narrow one the left edge gives 640 -
    // 480 = 160.
    const float halfWidth = kyCanvas.wide ? 640.0f : 480.0f;
    const int x = static_cast<int>(
        640.0f + halfWidth * (2.0f * static_cast<float>(GET_X_LPARAM(lParam)) / width - 1.0f));
    const int y = static_cast<int>(
        360.0f + 360.0f * (2.0f * static_cast<float>(GET_Y_LPARAM(lParam)) / height - 1.0f));
    if (x >= kyCanvas.usableLeft && x < kyCanvas.usableRight && y >= kyCanvas.usableTop &&
        y < kyCanvas.usableBottom) {
        pointerInside = 1;
    }
}

// Focus-lost and focus-gained always change together.
void setFocusFlags(bool hasFocus) {
    focusLost = hasFocus ? 0 : 1;
    focusGained = hasFocus ? 1 : 0;
}

void mouseButton(HWND window, int button, int down) {
    // Capture, taken on an edge of 1 and released on -1, keeps the button-up message coming here
    // even if the pointer has left the window.
    const int edge = kyPadMouseButton(button, down);
    if (edge == 1) {
        SetCapture(window);
    } else if (edge == -1) {
        ReleaseCapture();
    }
}

}  // namespace

void kyAppInitWindow(const char* title, int width, int height, int backBufferFormat, int options,
                     HINSTANCE instance) {
    KY_CANVAS& c = kyCanvas;
    c.windowWidth = static_cast<float>(width);
    c.windowHeight = static_cast<float>(height);
    c.refreshRate = 60.0f;
    // 1280 x 720 is about 1.78 and counts as wide; 1024 x 768 is 1.33 and does not. A height of 0
    // is never divided by.
    c.wide = (height > 0 && c.windowWidth / c.windowHeight > 1.5f) ? 1 : 0;
    // The canvas stays 1280 x 720 whatever the window size.
    c.canvasWidth = 1280.0f;
    c.canvasHeight = 720.0f;
    c.screenWidth = 1280.0f;
    c.screenHeight = 720.0f;
    c.aspect = 1.7777778f;
    c.scaleX = 1.0f;
    c.scaleY = 1.0f;
    c.usableLeft = c.wide ? 0 : 160;
    c.usableTop = 0;
    c.usableRight = c.wide ? 1280 : 960;
    c.usableBottom = 720;
    c.fullScreen = options;
    c.backBufferFormat = backBufferFormat;
    c.fullScreenFormat = backBufferFormat;
    c.depthStencilFormat = 75;

    kyWindowRegisterClass(instance);
    kyWindowCreate(title, 0, 0, width, height, options);
    if (kyWindow == nullptr || kyWindow->window == nullptr) {
        // Nothing runs without the window: say why and end, as without a device.
        char text[256];
        std::snprintf(text, sizeof text,
                      "Glimmerun could not open its window of %d x %d.\nThe display may not hold "
                      "that size: check the window size in main.conf.",
                      width, height);
        std::fprintf(stderr, "kyAppInitWindow: %s\n", text);
        MessageBoxA(nullptr, text, "Glimmerun", MB_OK);
        std::exit(EXIT_FAILURE);
    }
    // Installed before the window is shown, so the messages caused by showing it already reach the
    // handler.
    kyWindow->handler = kyAppMessage;
    kyWindow->idle = kyAppFrame;
    ShowWindow(kyWindow->window, SW_SHOWNORMAL);
    UpdateWindow(kyWindow->window);

    // The canvas must carry the window handle before it is handed to kyDeviceOpen().
    c.window = kyWindow->window;
    kyDeviceOpen(&c, c.fullScreen);
    kyDeviceCreated();
    kyKeyboardInit(instance, c.window);
}

// A result of 1 means that the window record was set up, not that Windows accepted the class. That
// shows in classRegistered, without which kyWindowCreate() refuses to go on.
int kyWindowRegisterClass(HINSTANCE instance) {
    if (kyWindow != nullptr) {
        return 0;
    }
    // Kept for the whole run; the program's shutdown ends with the process.
    kyWindow = static_cast<KY_WINDOW*>(std::malloc(sizeof(KY_WINDOW)));
    if (kyWindow == nullptr) {
        return 0;
    }
    std::memset(kyWindow, 0, sizeof(*kyWindow));
    if (instance == nullptr) {
        instance = GetModuleHandleA(nullptr);
    }
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = kyWindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(101));
    wc.hIconSm =
        reinterpret_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(101), IMAGE_ICON, 16, 16, 0));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    classRegistered = RegisterClassExA(&wc) != 0;
    return 1;
}

// Width and height are those of the client area. Returns 0 without a registered class, when a
// window already exists, or when Windows cannot create one.
int kyWindowCreate(const char* title, int x, int y, int width, int height, int options) {
    if (kyWindow == nullptr || kyWindow->window != nullptr || !classRegistered) {
        return 0;
    }
    DWORD style = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                  WS_MAXIMIZEBOX;
    if (options & KY_WINDOW_OPT_SIZABLE)
        style |= WS_THICKFRAME;
    if (!(options & KY_WINDOW_OPT_MAXIMIZE))
        style &= ~WS_MAXIMIZEBOX;
    if (!(options & KY_WINDOW_OPT_MINIMIZE))
        style &= ~WS_MINIMIZEBOX;

    RECT rect = {x, y, x + width, y + height};
    AdjustWindowRectEx(&rect, style, FALSE, 0);
    // Measured before the clamping below. At (0, 0) the added frame pushes left and top below
    // zero; moving them back to 0 must shift the window, not shrink it.
    const int outerWidth = rect.right - rect.left;
    const int outerHeight = rect.bottom - rect.top;
    if (rect.left < 0)
        rect.left = 0;
    if (rect.top < 0)
        rect.top = 0;
    // Kept because kyAppMessage() checks the Alt+Enter option later.
    kyWindow->options = options;
    kyWindow->window =
        CreateWindowExA(0, kClassName, title, style, rect.left, rect.top, outerWidth, outerHeight,
                        nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    return kyWindow->window != nullptr ? 1 : 0;
}

int kyAppMainLoop() {
    if (kyWindow == nullptr || kyWindow->window == nullptr) {
        return 0;
    }
    if (!IsWindowVisible(kyWindow->window)) {
        ShowWindow(kyWindow->window, SW_SHOWNORMAL);
        UpdateWindow(kyWindow->window);
    }
    // Zeroed so that a first pass without any message compares a defined value with WM_QUIT.
    MSG msg = {};
    do {
        // A frame runs only when no message is waiting, so input and window changes are handled
        // before the next frame starts.
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        } else if (kyWindow->idle != nullptr) {
            kyWindow->idle();
        }
    } while (msg.message != WM_QUIT);
    return 1;
}

void kyAppFrame() {
    // Messages may still be pending after the quit request, but by then the draw thread has been
    // stopped, so no further frame is begun.
    if (appFlags & kQuitRequested) {
        return;
    }
    if (!kyTestFastFrames())
        kyFrameWait(&kyFrameTimer);
    kyDrawListSwap();
    // Input is read before the tasks run, so they see this frame's state. Without a configuration
    // the keyboard is used.
    if (kyConfig != nullptr && kyConfig->input == 1) {
        kyPadReadXInput();
    } else {
        kyKeyboardRead();
        kyKeyboardToPad();
    }
    kySystemServer();
    KY_TASK_LIST* list = kyTaskGetMainList();
    if (list != nullptr) {
        kyTaskListExecute(list);
        // Tested as a level in each frame, not as a change, and after the list has run: a pause
        // takes effect from the next frame. Before the first focus message neither branch is
        // taken.
        if (focusLost == 1) {
            kyTaskPauseByGroup(list, 0, 0, 2);
        } else if (focusGained == 1) {
            Sleep(2);
            kyTaskResumeByGroup(list, 0, 0, 2);
        }
    }
}

void kyAppMessage(int type, KY_WINDOW_EVENT* event) {
    switch (type) {
        case KY_EVENT_DESTROY:
            // The flag lets only the first destroy event through, so the thread is joined once.
            if (!(appFlags & kQuitRequested)) {
                if (drawThread != nullptr) {
                    // The join blocks this thread until the draw thread ends. kyWindowProc() has
                    // already marked the window as closing, which keeps kyWindowIsInactive() from
                    // holding that thread in its wait.
                    kyThreadRequestStop(drawThread);
                    kyThreadJoin(drawThread);
                }
                appFlags |= kQuitRequested;
                PostQuitMessage(0);
            }
            break;
        case KY_EVENT_MOVE:
        case KY_EVENT_ENTERSIZEMOVE: moved = 1; break;
        case KY_EVENT_EXITSIZEMOVE:
            if (!moved) {
                kyDeviceResetInPlace();
            }
            break;
        case KY_EVENT_KEYDOWN:
            // value[0] is the Alt state and value[1] the character, so this is Alt+Enter, and only
            // when the window was created with that option.
            if (event != nullptr && event->value[1] == 13 && kyWindow != nullptr &&
                (kyWindow->options & KY_WINDOW_OPT_ALTENTER) && event->value[0]) {
                kyDeviceToggleFullscreen(kyDeviceIsWindowed(), 1);
            }
            break;
        default: break;
    }
}

LRESULT CALLBACK kyWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            DragAcceptFiles(window, TRUE);
            droppedFile[0] = '\0';
            return DefWindowProcA(window, message, wParam, lParam);
        case WM_DESTROY:
            // Has to precede the event, whose handler waits for the draw thread.
            kyWindowMarkClosing();
            sendEvent(KY_EVENT_DESTROY, nullptr, 0);
            return 0;
        case WM_MOVE: sendWindowEvent(window, KY_EVENT_MOVE); return 0;
        case WM_SIZE:
            // Restored, minimised and maximised pass as 0, 1 and 2; the codes about other windows
            // become -1.
            sendWindowEvent(window, KY_EVENT_SIZE,
                            wParam <= SIZE_MAXIMIZED ? static_cast<int>(wParam) : -1);
            return 0;
        case WM_SETFOCUS:
            setFocusFlags(true);
            sendEvent(KY_EVENT_SETFOCUS, nullptr, 0);
            return 0;
        case WM_KILLFOCUS:
            setFocusFlags(false);
            sendEvent(KY_EVENT_KILLFOCUS, nullptr, 0);
            return 0;
        case WM_CLOSE:
            // DefWindowProc would destroy the window by itself, so the message is not passed on;
            // after a refusal the window simply stays.
            if (kyQuitConfirm()) {
                DestroyWindow(window);
            }
            return 1;
        case WM_ACTIVATEAPP:
            if (wParam == 1 || wParam == 0) {
                setFocusFlags(wParam == 1);
            }
            return DefWindowProcA(window, message, wParam, lParam);
        case WM_KEYDOWN:
        // Keys pressed with Alt arrive as system keys and become the same event. They do not reach
        // DefWindowProc, so its own handling of combinations such as Alt+F4 does not run.
        case WM_SYSKEYDOWN: sendKeyEvent(KY_EVENT_KEYDOWN, wParam, lParam); return 0;
        case WM_KEYUP:
        case WM_SYSKEYUP: sendKeyEvent(KY_EVENT_KEYUP, wParam, lParam); return 0;
        case WM_MOUSEMOVE: mouseMove(window, lParam); return 0;
        case WM_MOUSELEAVE: pointerInside = 0; return 0;
        case WM_LBUTTONDOWN: mouseButton(window, 0, 1); return 0;
        case WM_LBUTTONUP: mouseButton(window, 0, 0); return 0;
        case WM_RBUTTONDOWN: mouseButton(window, 1, 1); return 0;
        case WM_RBUTTONUP: mouseButton(window, 1, 0); return 0;
        case WM_ENTERSIZEMOVE: sendWindowEvent(window, KY_EVENT_ENTERSIZEMOVE); return 0;
        case WM_EXITSIZEMOVE: sendWindowEvent(window, KY_EVENT_EXITSIZEMOVE); return 0;
        case WM_DROPFILES: {
            HDROP drop = reinterpret_cast<HDROP>(wParam);
            // The index 0xFFFFFFFF asks for the number of files instead of a name.
            const UINT count = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
            for (UINT i = 0; i < count; ++i) {
                // Each name overwrites the one before, so the last file of a multiple drop
                // remains.
                DragQueryFileA(drop, i, droppedFile, sizeof(droppedFile));
            }
            DragFinish(drop);
            return DefWindowProcA(window, message, wParam, lParam);
        }
        default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

// Blocks until the player answers, and no frame runs meanwhile because kyAppMainLoop() is waiting
// in the message dispatch.
bool kyQuitConfirm() {
    static constexpr const char* kCaption = "Glimmerun";
    static constexpr const char* kTexts[6] = {
        "Are you sure you want to quit Glimmerun ?\nYour progress will not be saved!",
        ("Sind Sie sicher, dass Sie Glimmerun beenden wollen?\nIhr Fortschritt wird nicht "
         "gespeichert."),
        "¿Seguro que quieres salir de Glimmerun?\nTu progreso no será guardado.",
        "Êtes-vous sûr de vouloir quitter Glimmerun ?\nVotre progression ne sera pas sauvegardée !",
        "Sei sicuro di voler uscire da Glimmerun?\nI tuoi progressi non saranno salvati!",
        "Glimmerunを終了してもよろしいですか?\n進行状況は保存されません!",
    };
    // Languages 1 to 5 index the table directly; a missing configuration or any other value falls
    // back to the English text.
    const int language = kyConfig != nullptr ? kyConfig->language : 0;
    const char* text = (language >= 1 && language <= 5) ? kTexts[language] : kTexts[0];
    const int answer = MessageBox(nullptr, text, kCaption, MB_YESNO);
    if (answer == 0) {
        // The player asked to close: without a box to ask in, the close goes ahead.
        std::fprintf(stderr, "kyQuitConfirm: the confirmation cannot be shown; closing\n");
        return true;
    }
    return answer == IDYES;
}

// Closing overrides a lost focus, so a thread waiting for the window to become active is let go at
// shutdown. kyWindowIsFocusLost() keeps reporting the plain flag.
int kyWindowIsInactive() { return closing.load() ? 0 : focusLost.load(); }

// Ends the message loop only; the quit flag and the draw thread are dealt with by the destroy
// event.
void kyAppPostQuit() { PostQuitMessage(0); }

KY_WINDOW* kyWindowGet() { return kyWindow; }

// Must be set before the window is destroyed if that event is to stop and join the thread.
void kyAppSetDrawThread(KY_THREAD* thread) { drawThread = thread; }

void kyWindowMarkClosing() { closing = 1; }

int kyAppIsQuitRequested() { return (appFlags & kQuitRequested) ? 1 : 0; }

// Returns the live buffer, not a copy: the next drop changes its contents.
const char* kyWindowGetDroppedFile() { return droppedFile; }

int kyWindowIsFocusLost() { return focusLost.load(); }

int kyWindowIsFocusGained() { return focusGained; }
