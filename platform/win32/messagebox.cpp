// Message boxes as SDL message boxes. With QUARN_TEST_MESSAGEBOX_ANSWER set to
// "yes" or "no" nothing is shown and that answer is given (tests run on a
// display without anyone to click); "fail" makes every box fail (0), as one
// that cannot be shown; "hold" keeps every box open in a child process that
// nobody answers, as SDL shows its own, until a termination request ends it.
// Once a termination request has come, a box is closed (or not shown) and
// answers as one closed without a button.
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/win32_sdl.h"
#include "platform/win32/win32_signals.h"
#include "platform/win32/win32_testhooks.h"
#include "platform/win32/window_internal.h"

namespace {
int boxCount = 0;
std::string lastText;
std::string lastCaption;

// The test hook's box: a child process that waits to be ended, waited for
// like SDL's.
void holdOpen() {
    std::fprintf(stderr, "MessageBox \"%s\" held open by the test hook\n", lastCaption.c_str());
    const pid_t box = fork();
    if (box == 0) {
        for (;;)
            pause();
    }
    int status = 0;
    while (box > 0 && waitpid(box, &status, 0) < 0 && errno == EINTR) {
    }
}

// The SDL box: 0 when it was shown, with the button pressed (-1: none).
int showSdlBox(HWND owner, bool yesNo, int* pressed) {
    const SDL_MessageBoxButtonData yesNoButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"},
    };
    const SDL_MessageBoxButtonData okButton[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK,
         "OK"},
    };
    SDL_MessageBoxData data = {};
    data.flags = yesNo ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
    data.window = win32SdlWindow(owner);
    data.title = lastCaption.c_str();
    data.message = lastText.c_str();
    data.numbuttons = yesNo ? 2 : 1;
    data.buttons = yesNo ? yesNoButtons : okButton;
    return SDL_ShowMessageBox(&data, pressed);
}

}  // namespace

int win32TestMessageBoxCount() { return boxCount; }
const char* win32TestLastMessageBoxText() { return lastText.c_str(); }
const char* win32TestLastMessageBoxCaption() { return lastCaption.c_str(); }

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    ++boxCount;
    lastText = text != nullptr ? text : "";
    lastCaption = caption != nullptr ? caption : "";
    const bool yesNo = (type & MB_TYPEMASK) == MB_YESNO;
    const int closed = yesNo ? IDNO : IDOK;

    const char* answer = std::getenv("QUARN_TEST_MESSAGEBOX_ANSWER");
    const bool hold = answer != nullptr && strcasecmp(answer, "hold") == 0;
    if (answer != nullptr && strcasecmp(answer, "fail") == 0) {
        std::fprintf(stderr, "MessageBox \"%s\" not shown: the test hook fails it\n",
                     lastCaption.c_str());
        return 0;
    }
    if (answer != nullptr && answer[0] != '\0' && !hold) {
        const bool yes = strcasecmp(answer, "yes") == 0;
        std::fprintf(stderr, "MessageBox \"%s\" answered %s by the test hook\n",
                     lastCaption.c_str(), yes ? "yes" : "no");
        return yesNo ? (yes ? IDYES : IDNO) : IDOK;
    }

    if (win32EndRequested()) {
        std::fprintf(stderr, "MessageBox \"%s\" not shown: the program is ending\n",
                     lastCaption.c_str());
        return closed;
    }
    int pressed = -1;
    int shown = 0;
    win32BoxBegin();
    if (hold)
        holdOpen();
    else
        shown = showSdlBox(owner, yesNo, &pressed);
    win32BoxEnd();
    if (win32EndRequested()) {
        std::fprintf(stderr, "MessageBox \"%s\" closed: the program is ending\n",
                     lastCaption.c_str());
        return closed;
    }
    if (shown != 0) {
        std::fprintf(stderr, "MessageBoxA: %s\n", SDL_GetError());
        return 0;
    }
    // Closing the box without a button is a "No" (or the only button).
    return pressed < 0 ? closed : pressed;
}
