// The framework's window, its message loop and the frame tick that drives the game.
#pragma once

#include "platform/win32/windows.h"

struct KY_THREAD;

// Filled by kyAppInitWindow; read by the device and the draw code.
struct KY_CANVAS {
    float canvasWidth;   // 1280: the virtual screen all drawing uses
    float canvasHeight;  // 720
    float windowWidth;   // from the configuration
    float windowHeight;
    int wide;           // 1 when windowWidth / windowHeight > 1.5
    float refreshRate;  // 60
    float screenWidth;  // a second copy of the canvas size
    float screenHeight;
    float aspect;  // 16:9
    float scaleX;  // 1.0
    float scaleY;  // 1.0
    HWND window;
    int fullScreen;          // 0 or 1
    int backBufferFormat;    // 21 (A8R8G8B8)
    int depthStencilFormat;  // 75 (D24S8)
    int fullScreenFormat;    // 21
    int usableLeft;          // the part of the canvas the window shows:
    int usableTop;           // 0, 0, 1280, 720 when wide,
    int usableRight;         // 160, 0, 960, 720 otherwise
    int usableBottom;
    int vsyncPacing;  // written by the device code
};

extern KY_CANVAS kyCanvas;

// Framework window events.
enum {
    KY_EVENT_DESTROY = 1,
    KY_EVENT_SETFOCUS = 2,
    KY_EVENT_KILLFOCUS = 3,
    KY_EVENT_MOVE = 4,
    KY_EVENT_SIZE = 5,
    KY_EVENT_ENTERSIZEMOVE = 6,
    KY_EVENT_EXITSIZEMOVE = 7,
    KY_EVENT_KEYDOWN = 8,
    KY_EVENT_KEYUP = 9,
};

// The event record handed to the event handler. Key events: value[0] Alt held
// (0/1), value[1] the character (0 when none), value[2] the virtual key.
// Events 4 to 7: value[0..1] window position, value[2..3] client size;
// event 5 also value[4] the size type (0 restored, 1 minimised, 2 maximised, -1 other).
struct KY_WINDOW_EVENT {
    int type;
    int value[5];
};

// Window option bits.
enum {
    KY_WINDOW_OPT_ALTENTER = 2,   // Alt+Enter switches full screen
    KY_WINDOW_OPT_SIZABLE = 4,    // sizing border, full overlapped style
    KY_WINDOW_OPT_MAXIMIZE = 8,   // keeps the maximise box
    KY_WINDOW_OPT_MINIMIZE = 16,  // keeps the minimise box
};

struct KY_WINDOW {
    HWND window;
    void (*idle)();                                     // called whenever the queue is empty
    void (*handler)(int type, KY_WINDOW_EVENT* event);  // the event handler
    KY_WINDOW_EVENT event;
    int options;
};

void kyAppInitWindow(const char* title, int width, int height, int backBufferFormat, int options,
                     HINSTANCE instance);
int kyWindowRegisterClass(HINSTANCE instance);
int kyWindowCreate(const char* title, int x, int y, int width, int height, int options);
int kyAppMainLoop();
void kyAppFrame();
void kyAppMessage(int type, KY_WINDOW_EVENT* event);
LRESULT CALLBACK kyWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
bool kyQuitConfirm();
int kyWindowIsInactive();
void kyAppPostQuit();

// The window object (null before kyWindowRegisterClass).
KY_WINDOW* kyWindowGet();
// The draw thread that the window-destroy handler stops and joins.
void kyAppSetDrawThread(KY_THREAD* thread);
// Set once the window is going away: the draw thread's inactive wait ends
// from then on, so that the thread can see its stop request.
void kyWindowMarkClosing();
// The quit-requested bit: set once the destroyed window has stopped the draw thread.
int kyAppIsQuitRequested();
// The name of the last dropped file ("" when none).
const char* kyWindowGetDroppedFile();
// The window's focus state flags.
int kyWindowIsFocusLost();
int kyWindowIsFocusGained();
