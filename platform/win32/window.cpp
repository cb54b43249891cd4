// Window classes, windows over SDL, the message queue and the translation of
// SDL events into window messages.
#include <dlfcn.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/win32/win32_sdl.h"
#include "platform/win32/win32_signals.h"
#include "platform/win32/window_internal.h"

// Turns SDL windows and events into window handles and a message queue. PeekMessageA drives it: it
// acts on a termination request, drains SDL's events through translate() into `queue` and hands
// out the first match, which DispatchMessageA passes to the window's procedure. A class must be
// registered before CreateWindowExA, which copies the procedure into the window and starts video
// on first use. Handles are pointers kept in `windows` until the process ends, so a destroyed one
// is still recognised and refused. Tables and queue have no lock, so these calls belong on one
// thread.
struct Win32Window {
    SDL_Window* sdl = nullptr;
    Uint32 sdlId = 0;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    bool visible = false;
    bool destroyed = false;
    bool acceptFiles = false;
    bool trackLeave = false;  // a WM_MOUSELEAVE was asked for
    bool pointerInside = false;
    HDROP pendingDrop = nullptr;  // files of a drop still arriving
};

// The file list behind an HDROP. A window owns it while the drop is arriving; once WM_DROPFILES is
// posted it belongs to the receiver, who frees it with DragFinish.
struct Win32Drop {
    std::vector<std::string> files;
};

namespace {

struct WindowClass {
    bool used;
    char name[64];
    WNDCLASSEXA wc;
};

// Fixed tables: windows and their SDL windows live until the process ends.
constexpr int kMaxClasses = 8;
// Destroyed windows keep their slots, so this limits the windows created over the whole run, not
// those open at once.
constexpr int kMaxWindows = 16;
WindowClass classes[kMaxClasses];
Win32Window* windows[kMaxWindows];
int windowCount = 0;

// A queued message with the side-specific key it came from.
struct Queued {
    MSG msg;
    // The left or right key code for key messages, the button's virtual key for mouse buttons, 0
    // for the rest. applyInputState needs it when the message is taken out.
    BYTE sideKey;
};
std::deque<Queued> queue;
// A flag rather than a queue entry: the quit is reported after the matching queued messages, and
// DestroyWindow's clearing of the queue cannot remove it.
bool quitPosted = false;
int quitCode = 0;
HWND captureWindow = nullptr;

// The idle count of the close-request test hook.
long closeAfterFrames = -1;
long idleCalls = 0;

// Set once and never cleared, so a termination request is acted on a single time.
bool endSignalHandled = false;

// The display library reports a lost display connection (the display server
// ended) to this handler and would then end the process itself, from
// whichever thread met the loss, running the process's clean-up under the
// threads that still run. Nothing can be shown or released without the
// display: the program ends here at once, with one line, leaving its files
// (the save, the online store) as they are.
int onDisplayLost(void*) {
    static const char line[] = "The display connection was lost (its server ended); ending.\n";
    // A direct write needs no stdio lock, which another thread might hold at this moment.
    ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
    (void)written;
    _exit(1);
}

// Applies to the x11 driver only. It must run after video start-up, because until then SDL reports
// no driver and may not have loaded the library.
void catchDisplayLoss() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0)
        return;
    // The display library SDL has loaded; not loaded again here.
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr)
        return;
    using Handler = int (*)(void*);
    using SetHandler = Handler (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(library, "XSetIOErrorHandler")))
        set(onDisplayLost);
    // Gives back only the reference taken by dlopen above; SDL's own keeps the library loaded and
    // the handler in place.
    dlclose(library);
}

// Starts video once; later calls return at the first test. The hints come before SDL_InitSubSystem
// because SDL decides on its signal handlers while it starts.
bool ensureVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        return true;
    // Closing windows and signals are ours to turn into messages.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint("SDL_QUIT_ON_LAST_WINDOW_CLOSE", "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "CreateWindowExA: video start-up failed: %s\n", SDL_GetError());
        return false;
    }
    catchDisplayLoss();
    const char* frames = std::getenv("QUARN_TEST_CLOSE_AFTER_FRAMES");
    if (frames != nullptr && frames[0] != '\0') {
        closeAfterFrames = std::strtol(frames, nullptr, 10);
    }
    return true;
}

// Names compare without regard to case, so "Main" and "MAIN" are the same class.
WindowClass* findClass(LPCSTR name) {
    if (name == nullptr)
        return nullptr;
    for (WindowClass& c : classes) {
        if (c.used && strcasecmp(c.name, name) == 0)
            return &c;
    }
    return nullptr;
}

// A window this layer made, destroyed or not.
bool isKnown(HWND window) {
    if (window == nullptr)
        return false;
    for (int i = 0; i < windowCount; ++i) {
        if (windows[i] == window)
            return true;
    }
    return false;
}

bool isLive(HWND window) { return isKnown(window) && !window->destroyed; }

// Leaves out destroyed windows: their SDL windows still exist and may produce events, which are
// dropped this way.
HWND windowFromSdlId(Uint32 id) {
    for (int i = 0; i < windowCount; ++i) {
        if (windows[i]->sdlId == id && !windows[i]->destroyed)
            return windows[i];
    }
    return nullptr;
}

// Appends to the end, so messages keep the order in which they were translated or posted. Nothing
// is merged: ten mouse motions become ten messages.
void post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, BYTE sideKey = 0) {
    Queued q;
    q.msg.hwnd = window;
    q.msg.message = message;
    q.msg.wParam = wParam;
    q.msg.lParam = lParam;
    q.msg.time = SDL_GetTicks();
    q.msg.pt = {0, 0};
    q.sideKey = sideKey;
    queue.push_back(q);
}

void translateWindowEvent(HWND w, const SDL_WindowEvent& e) {
    switch (e.event) {
        // MAKELPARAM keeps 16 bits of each coordinate. A negative one survives if read with
        // GET_X_LPARAM: -5 is stored as 0xFFFB and comes back as -5.
        case SDL_WINDOWEVENT_MOVED: post(w, WM_MOVE, 0, MAKELPARAM(e.data1, e.data2)); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: {
            int width = 0, height = 0;
            // Size and state are asked of the window, since one branch serves three events and not
            // all of them carry a size.
            SDL_GetWindowSize(w->sdl, &width, &height);
            const Uint32 flags = SDL_GetWindowFlags(w->sdl);
            const WPARAM type = (flags & SDL_WINDOW_MAXIMIZED) ? SIZE_MAXIMIZED : SIZE_RESTORED;
            post(w, WM_SIZE, type, MAKELPARAM(width, height));
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED: post(w, WM_SIZE, SIZE_MINIMIZED, 0); break;
        case SDL_WINDOWEVENT_ENTER: w->pointerInside = true; break;
        case SDL_WINDOWEVENT_LEAVE:
            w->pointerInside = false;
            // A request from TrackMouseEvent is good for one notice; the window must ask again
            // after each WM_MOUSELEAVE.
            if (w->trackLeave) {
                w->trackLeave = false;
                post(w, WM_MOUSELEAVE, 0, 0);
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            post(w, WM_ACTIVATEAPP, TRUE, 0);
            post(w, WM_SETFOCUS, 0, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            post(w, WM_ACTIVATEAPP, FALSE, 0);
            post(w, WM_KILLFOCUS, 0, 0);
            break;
        case SDL_WINDOWEVENT_CLOSE: post(w, WM_CLOSE, 0, 0); break;
        default: break;
    }
}

// Keys without a virtual-key code produce no message. Ctrl+Alt chords come as ordinary key
// messages, although the Alt bit in lParam is still set for them.
void translateKey(HWND w, const SDL_KeyboardEvent& e) {
    const Win32KeyCodes key = win32KeyFromScancode(e.keysym.scancode);
    if (key.generic == 0)
        return;
    const bool down = e.type == SDL_KEYDOWN;
    // Alt's own key is tested as well, because the modifier state may no longer include it when it
    // is released.
    const bool alt = (e.keysym.mod & KMOD_ALT) != 0 || key.generic == VK_MENU;
    const bool ctrl = (e.keysym.mod & KMOD_CTRL) != 0;
    // As on the desktop system: Alt chords (without Ctrl), Alt itself and F10 are system keys.
    const bool sys = (alt && !ctrl) || key.generic == VK_F10;
    const UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // The low bits hold a repeat count of 1. Bit 24 marks an extended key, 29 Alt held, 30 a key
    // that was already down, 31 a release. The first press of F4 with Alt gives 0x20000001, and
    // its release with Alt still held 0xE0000001.
    DWORD lParam = 1;
    if (key.extended)
        lParam |= 1u << 24;
    if (alt)
        lParam |= 1u << 29;
    if (!down || e.repeat)
        lParam |= 1u << 30;
    if (!down)
        lParam |= 1u << 31;
    post(w, message, key.generic, static_cast<LPARAM>(lParam), key.side);
}

WPARAM mouseKeys(Uint32 buttons) {
    WPARAM keys = 0;
    if (buttons & SDL_BUTTON_LMASK)
        keys |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK)
        keys |= MK_RBUTTON;
    return keys;
}

// Completes a drop by passing its ownership to the message, or frees it when it is empty or the
// window does not accept files. Acceptance is tested here, so a DragAcceptFiles call made while
// the files arrive still counts.
void finishDrop(HWND w) {
    HDROP drop = w->pendingDrop;
    w->pendingDrop = nullptr;
    if (drop == nullptr)
        return;
    if (w->acceptFiles && !drop->files.empty()) {
        post(w, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    } else {
        delete drop;
    }
}

void translate(const SDL_Event& e) {
    switch (e.type) {
        case SDL_WINDOWEVENT:
            if (HWND w = windowFromSdlId(e.window.windowID))
                translateWindowEvent(w, e.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (HWND w = windowFromSdlId(e.key.windowID))
                translateKey(w, e.key);
            break;
        case SDL_MOUSEMOTION:
            if (HWND w = windowFromSdlId(e.motion.windowID)) {
                w->pointerInside = true;
                post(w, WM_MOUSEMOVE, mouseKeys(e.motion.state),
                     MAKELPARAM(e.motion.x, e.motion.y));
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (HWND w = windowFromSdlId(e.button.windowID)) {
                const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                UINT message = 0;
                if (e.button.button == SDL_BUTTON_LEFT)
                    message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
                if (e.button.button == SDL_BUTTON_RIGHT)
                    message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
                // Buttons other than left and right leave `message` at 0 and are dropped.
                if (message != 0) {
                    const BYTE vk = e.button.button == SDL_BUTTON_LEFT ? VK_LBUTTON : VK_RBUTTON;
                    // The button event names only the button that changed, so the mask of held
                    // buttons is read from SDL.
                    post(w, message, mouseKeys(SDL_GetMouseState(nullptr, nullptr)),
                         MAKELPARAM(e.button.x, e.button.y), vk);
                }
            }
            break;
        case SDL_DROPBEGIN:
            if (HWND w = windowFromSdlId(e.drop.windowID)) {
                // A drop that began but never completed is discarded here, so a new one starts
                // with an empty list.
                delete w->pendingDrop;
                w->pendingDrop = new Win32Drop;
            }
            break;
        case SDL_DROPFILE: {
            HWND w = windowFromSdlId(e.drop.windowID);
            if (w != nullptr && e.drop.file != nullptr) {
                // A file without a surrounding begin is a drop of its own.
                const bool alone = w->pendingDrop == nullptr;
                if (alone)
                    w->pendingDrop = new Win32Drop;
                w->pendingDrop->files.emplace_back(e.drop.file);
                if (alone)
                    finishDrop(w);
            }
            // SDL hands over the path string with the event. It is freed even when no window took
            // the file; the list holds its own copy.
            SDL_free(e.drop.file);
            break;
        }
        case SDL_DROPCOMPLETE:
            if (HWND w = windowFromSdlId(e.drop.windowID))
                finishDrop(w);
            break;
        case SDL_DROPTEXT:
            // Dropped text is not a file; its copy is still ours to free.
            SDL_free(e.drop.file);
            break;
        default:
            // SDL_QUIT included: only PostQuitMessage ends a message loop.
            break;
    }
}

void handleEndSignal() {
    if (!win32EndRequested() || endSignalHandled)
        return;
    // Set before the loop, because DestroyWindow calls window procedures, and one that polls
    // messages would otherwise start this again.
    endSignalHandled = true;
    std::fprintf(stderr, "Ending on signal.\n");
    bool any = false;
    for (int i = 0; i < windowCount; ++i) {
        if (!windows[i]->destroyed) {
            any = true;
            DestroyWindow(windows[i]);
        }
    }
    // With no live window there is no procedure to answer WM_DESTROY with a quit, so it is posted
    // here.
    if (!any)
        PostQuitMessage(0);
}

// A null window matches every message, those posted to no window included. A filter of 0 and 0
// lets every message number through; otherwise both ends are inclusive.
bool matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
    if (window != nullptr && msg.hwnd != window)
        return false;
    if (filterMin == 0 && filterMax == 0)
        return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

// Updates the key table when a message is removed, not when SDL reports the key, so the table
// agrees with the message the program is handling. A look with PM_NOREMOVE leaves it alone.
void applyInputState(const Queued& q) {
    switch (q.msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            win32KeyStateApply(static_cast<BYTE>(q.msg.wParam), q.sideKey, true);
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            win32KeyStateApply(static_cast<BYTE>(q.msg.wParam), q.sideKey, false);
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN: win32KeyStateApply(q.sideKey, 0, true); break;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP: win32KeyStateApply(q.sideKey, 0, false); break;
        default: break;
    }
}

// A pop-up without a caption has no title bar or border of its own.
bool borderlessStyle(DWORD style) {
    // WS_CAPTION is two bits, so the whole mask is compared: a pop-up with only one of them still
    // counts as borderless.
    return (style & WS_POPUP) != 0 && (style & WS_CAPTION) != WS_CAPTION;
}

// The frame a caption and a fixed or sizing border add around the client area.
RECT frameOf(DWORD style) {
    RECT frame = {0, 0, 0, 0};
    if (borderlessStyle(style) && (style & WS_THICKFRAME) == 0) {
        return frame;
    }
    // Left and top are negative, so adding the frame to a client rectangle grows it on all sides.
    // WS_OVERLAPPEDWINDOW gives (-8, -31, 8, 8); a caption with a fixed border gives (-3, -26, 3,
    // 3).
    const LONG border = (style & WS_THICKFRAME) ? 8 : 3;
    frame.left = -border;
    frame.right = border;
    frame.bottom = border;
    frame.top = ((style & WS_CAPTION) == WS_CAPTION) ? -(border + 23) : -border;
    return frame;
}

}  // namespace

// Also for a destroyed window: its SDL window stays until the process ends.
SDL_Window* win32SdlWindow(HWND window) { return isKnown(window) ? window->sdl : nullptr; }

// Copies the class into a free slot. The name must fit 64 bytes with its terminator, which the
// length test ensures before the strcpy below. A full table is reported as
// ERROR_INVALID_PARAMETER.
ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
    if (wc == nullptr || wc->cbSize != sizeof(WNDCLASSEXA) || wc->lpszClassName == nullptr ||
        wc->lpfnWndProc == nullptr || std::strlen(wc->lpszClassName) >= sizeof(WindowClass::name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (findClass(wc->lpszClassName) != nullptr) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    for (int i = 0; i < kMaxClasses; ++i) {
        WindowClass& c = classes[i];
        if (!c.used) {
            c.used = true;
            std::strcpy(c.name, wc->lpszClassName);
            c.wc = *wc;
            // Points at the slot's own copy, so the caller's string need not outlive the call.
            c.wc.lpszClassName = c.name;
            c.wc.lpszMenuName = nullptr;
            return static_cast<ATOM>(0xC000 + i);
        }
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    WindowClass* c = findClass(className);
    if (c == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Existing windows go on working, since each holds its own copy of the procedure. The slot,
    // and with it the atom, may be given to the next class.
    c->used = false;
    return TRUE;
}

// There are no resources: icons and cursors are the system's own.
HICON LoadIconA(HINSTANCE, LPCSTR) { return nullptr; }
HCURSOR LoadCursorA(HINSTANCE, LPCSTR) { return nullptr; }
HANDLE LoadImageA(HINSTANCE, LPCSTR, UINT, int, int, UINT) { return nullptr; }

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL, DWORD) {
    if (rect == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const RECT frame = frameOf(style);
    rect->left += frame.left;
    rect->top += frame.top;
    rect->right += frame.right;
    rect->bottom += frame.bottom;
    return TRUE;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
    WindowClass* c = findClass(className);
    if (c == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return nullptr;
    }
    if (windowCount == kMaxWindows || !ensureVideo()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const RECT frame = frameOf(style);
    // The caller gives the outer size, SDL wants the client area. For WS_OVERLAPPEDWINDOW, 656 by
    // 519 at (100, 100) becomes a client area of 640 by 480 at (108, 131). Sizes smaller than the
    // frame are raised to 1.
    const int clientWidth = SDL_max(1, width - (frame.right - frame.left));
    const int clientHeight = SDL_max(1, height - (frame.bottom - frame.top));

    // The device creates an OpenGL 4.5 core context on this window and draws
    // its back buffer (A8R8G8B8 with D24S8) straight into the window's own.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    // SDL chooses the window's pixel format from these attributes when it creates the window, so
    // they have to be set before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags =
        SDL_WINDOW_OPENGL | ((style & WS_VISIBLE) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    if (style & WS_THICKFRAME)
        flags |= SDL_WINDOW_RESIZABLE;
    if (borderlessStyle(style))
        flags |= SDL_WINDOW_BORDERLESS;
    SDL_Window* sdl = SDL_CreateWindow(windowName != nullptr ? windowName : "", x - frame.left,
                                       y - frame.top, clientWidth, clientHeight, flags);
    if (sdl == nullptr) {
        std::fprintf(stderr, "CreateWindowExA: %s\n", SDL_GetError());
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* w = new Win32Window;
    w->sdl = sdl;
    w->sdlId = SDL_GetWindowID(sdl);
    w->proc = c->wc.lpfnWndProc;
    w->style = style;
    w->exStyle = exStyle;
    w->visible = (style & WS_VISIBLE) != 0;
    // Entered in the table before WM_CREATE is sent, because the procedure may already use the
    // handle and each call checks it with isLive. A window refused by WM_CREATE keeps its slot.
    windows[windowCount++] = w;
    win32InstallEndSignals();

    CREATESTRUCTA create = {
        param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
        windowName, className, exStyle};
    if (w->proc(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(w);
        return nullptr;
    }
    return w;
}

// Returns after WM_DESTROY has been handled. The Win32Window is not freed, so the handle stays
// comparable and later calls on it fail cleanly.
BOOL DestroyWindow(HWND window) {
    if (!isLive(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    SDL_HideWindow(window->sdl);
    window->visible = false;
    if (captureWindow == window)
        ReleaseCapture();
    // The window still exists while it handles WM_DESTROY; its SDL window
    // (and any GL context on it) stays until the process ends.
    window->proc(window, WM_DESTROY, 0, 0);
    // Set only after the procedure returns, so that calls on the window made while it handles
    // WM_DESTROY still find it live.
    window->destroyed = true;
    delete window->pendingDrop;
    window->pendingDrop = nullptr;
    // Done last, so that messages posted during WM_DESTROY are removed too. A queued WM_DROPFILES
    // owns its file list, which nobody else would free once the message is gone.
    for (auto it = queue.begin(); it != queue.end();) {
        if (it->msg.hwnd == window) {
            if (it->msg.message == WM_DROPFILES)
                DragFinish(reinterpret_cast<HDROP>(it->msg.wParam));
            it = queue.erase(it);
        } else {
            ++it;
        }
    }
    return TRUE;
}

// Any command but SW_HIDE shows the window. The result is the earlier visibility, not success:
// FALSE stands for a hidden window as well as a dead one.
BOOL ShowWindow(HWND window, int command) {
    if (!isLive(window))
        return FALSE;
    const BOOL wasVisible = window->visible ? TRUE : FALSE;
    if (command == SW_HIDE) {
        SDL_HideWindow(window->sdl);
        window->visible = false;
    } else {
        SDL_ShowWindow(window->sdl);
        window->visible = true;
    }
    return wasVisible;
}

BOOL UpdateWindow(HWND window) { return isLive(window) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND window) { return (isLive(window) && window->visible) ? TRUE : FALSE; }

BOOL IsWindow(HWND window) { return isLive(window) ? TRUE : FALSE; }

BOOL GetClientRect(HWND window, RECT* rect) {
    if (!isLive(window) || rect == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    int width = 0, height = 0;
    SDL_GetWindowSize(window->sdl, &width, &height);
    *rect = {0, 0, width, height};
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    if (!isLive(window) || rect == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window->sdl, &x, &y);
    SDL_GetWindowSize(window->sdl, &width, &height);
    *rect = {x, y, x + width, y + height};
    // SDL gives position and size of the client area, and the frame is added to them. A client
    // area of 640 by 480 at (108, 131) with WS_OVERLAPPEDWINDOW gives (100, 100, 756, 619),
    // matching the size calculation in CreateWindowExA.
    return AdjustWindowRectEx(rect, window->style, FALSE, window->exStyle);
}

LONG GetWindowLongA(HWND window, int index) {
    if (!isLive(window) || index != GWL_STYLE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The visible bit is taken from `visible`, which ShowWindow keeps current, and not from the
    // stored style.
    DWORD style = window->style & ~WS_VISIBLE;
    if (window->visible)
        style |= WS_VISIBLE;
    return static_cast<LONG>(style);
}

// Keeps the new style for GetWindowLongA and applies what SDL can show of it:
// the border, the sizing frame and visibility.
LONG SetWindowLongA(HWND window, int index, LONG value) {
    if (!isLive(window) || index != GWL_STYLE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Read before anything changes, since the style and visibility it is built from are
    // overwritten below.
    const LONG previous = GetWindowLongA(window, GWL_STYLE);
    const DWORD style = static_cast<DWORD>(value);
    window->style = style & ~WS_VISIBLE;
    SDL_SetWindowBordered(window->sdl, borderlessStyle(style) ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowResizable(window->sdl, (style & WS_THICKFRAME) != 0 ? SDL_TRUE : SDL_FALSE);
    ShowWindow(window, (style & WS_VISIBLE) != 0 ? SW_SHOW : SW_HIDE);
    return previous;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE: DestroyWindow(window); return 0;
        case WM_SYSKEYDOWN:
            // Alt+F4 asks the window to close.
            if (wParam == VK_F4 && (static_cast<DWORD>(lParam) & (1u << 29)) != 0) {
                // Sent to the window's own procedure instead of destroying the window here, so the
                // program can ask for confirmation or refuse.
                SendMessageA(window, WM_CLOSE, 0, 0);
            }
            return 0;
        default: return 0;
    }
}

// Never blocks: it returns FALSE when nothing matches. Every call drains SDL's events first, even
// when the filter then matches none; unmatched messages stay queued in order for a later call.
BOOL PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (message == nullptr)
        return FALSE;
    handleEndSignal();
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            translate(e);
    }
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (matches(it->msg, window, filterMin, filterMax)) {
            *message = it->msg;
            if (removeFlags & PM_REMOVE) {
                applyInputState(*it);
                // Erasing invalidates the iterator, so the message has been copied out and applied
                // before, and the loop is left at once.
                queue.erase(it);
            }
            return TRUE;
        }
    }
    // Reached only when no queued message matched. The quit belongs to no window, so a call
    // limited to one window does not see it, and a message filter must include WM_QUIT.
    if (quitPosted && window == nullptr &&
        ((filterMin == 0 && filterMax == 0) || (WM_QUIT >= filterMin && WM_QUIT <= filterMax))) {
        *message = {};
        message->message = WM_QUIT;
        message->wParam = static_cast<WPARAM>(quitCode);
        message->time = SDL_GetTicks();
        if (removeFlags & PM_REMOVE)
            quitPosted = false;
        return TRUE;
    }
    // Test hook: a close request for every window after N idle calls.
    if (closeAfterFrames >= 0 && ++idleCalls == closeAfterFrames) {
        for (int i = 0; i < windowCount; ++i) {
            if (windows[i]->destroyed)
                continue;
            int width = 0, height = 0;
            SDL_GetWindowSize(windows[i]->sdl, &width, &height);
            std::fprintf(stderr,
                         "test hook: close request to a %dx%d window after %ld idle calls\n", width,
                         height, idleCalls);
            SDL_Event e = {};
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_CLOSE;
            e.window.windowID = windows[i]->sdlId;
            // Goes through SDL's queue like a real close, so WM_CLOSE appears at the next call.
            // With N = 3 the third idle call pushes the event and still returns FALSE. The test
            // for equality makes it happen once.
            SDL_PushEvent(&e);
        }
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG* message) {
    // No character messages are made; report whether this was a key message.
    if (message == nullptr)
        return FALSE;
    switch (message->message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP: return TRUE;
        default: return FALSE;
    }
}

LRESULT DispatchMessageA(const MSG* message) {
    // A window may be destroyed between the peek and the dispatch. This test also drops WM_QUIT
    // and messages posted to no window.
    if (message == nullptr || !isLive(message->hwnd))
        return 0;
    return message->hwnd->proc(message->hwnd, message->message, message->wParam, message->lParam);
}

// A null window is allowed: the message is queued without an owner and is seen only by a
// PeekMessageA call that names no window.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window != nullptr && !isLive(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    post(window, message, wParam, lParam);
    return TRUE;
}

// Calls the procedure directly, past the queue, so it runs before messages already waiting and can
// be nested inside another one.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!isLive(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return window->proc(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    quitPosted = true;
    quitCode = exitCode;
}

void DragAcceptFiles(HWND window, BOOL accept) {
    if (isLive(window))
        window->acceptFiles = accept != FALSE;
}

// Lengths leave out the terminator, so a caller needs one byte more than the null-buffer call
// reports. A short buffer gets a cut but terminated name: "abcdef" with size 4 gives "abc" and the
// result 3.
UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size) {
    if (drop == nullptr)
        return 0;
    if (index == 0xFFFFFFFFu)
        return static_cast<UINT>(drop->files.size());
    if (index >= drop->files.size())
        return 0;
    const std::string& name = drop->files[index];
    if (buffer == nullptr)
        return static_cast<UINT>(name.size());
    if (size == 0)
        return 0;
    const size_t n = SDL_min(name.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return static_cast<UINT>(n);
}

void DragFinish(HDROP drop) { delete drop; }

// Of the requests only TME_LEAVE has an effect; others are accepted and do nothing. Cancelling
// clears a pending request but does not take back a WM_MOUSELEAVE already queued.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
    if (track == nullptr || track->cbSize != sizeof(TRACKMOUSEEVENT) || !isLive(track->hwndTrack)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HWND w = track->hwndTrack;
    if (track->dwFlags & TME_CANCEL) {
        if (track->dwFlags & TME_LEAVE)
            w->trackLeave = false;
        return TRUE;
    }
    if (track->dwFlags & TME_LEAVE) {
        if (w->pointerInside) {
            w->trackLeave = true;
        } else {
            // Asked while the pointer is already outside: the notice comes at once.
            post(w, WM_MOUSELEAVE, 0, 0);
        }
    }
    return TRUE;
}

// A null or dead window leaves the present capture as it is; only ReleaseCapture, which
// DestroyWindow also calls for the capturing window, ends it.
HWND SetCapture(HWND window) {
    HWND previous = captureWindow;
    if (isLive(window)) {
        captureWindow = window;
        SDL_CaptureMouse(SDL_TRUE);
    }
    return previous;
}

BOOL ReleaseCapture() {
    if (captureWindow != nullptr) {
        captureWindow = nullptr;
        SDL_CaptureMouse(SDL_FALSE);
    }
    return TRUE;
}

HWND GetCapture() { return captureWindow; }
