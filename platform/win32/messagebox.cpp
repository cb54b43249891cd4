// Message boxes as SDL message boxes. With QUARN_TEST_MESSAGEBOX_ANSWER set to
// "yes" or "no" nothing is shown and that answer is given (tests run on a
// display without anyone to click); "fail" makes every box fail (0), as one
// that cannot be shown.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/win32_sdl.h"
#include "platform/win32/win32_testhooks.h"
#include "platform/win32/window_internal.h"

namespace {
int boxCount = 0;
std::string lastText;
std::string lastCaption;
}

int win32TestMessageBoxCount() { return boxCount; }
const char* win32TestLastMessageBoxText() { return lastText.c_str(); }
const char* win32TestLastMessageBoxCaption() { return lastCaption.c_str(); }

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    ++boxCount;
    lastText = text != nullptr ? text : "";
    lastCaption = caption != nullptr ? caption : "";
    const bool yesNo = (type & MB_TYPEMASK) == MB_YESNO;

    const char* answer = std::getenv("QUARN_TEST_MESSAGEBOX_ANSWER");
    if (answer != nullptr && strcasecmp(answer, "fail") == 0) {
        std::fprintf(stderr, "MessageBox \"%s\" not shown: the test hook fails it\n",
                     lastCaption.c_str());
        return 0;
    }
    if (answer != nullptr && answer[0] != '\0') {
        const bool yes = strcasecmp(answer, "yes") == 0;
        std::fprintf(stderr, "MessageBox \"%s\" answered %s by the test hook\n",
                     lastCaption.c_str(), yes ? "yes" : "no");
        return yesNo ? (yes ? IDYES : IDNO) : IDOK;
    }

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
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        std::fprintf(stderr, "MessageBoxA: %s\n", SDL_GetError());
        return 0;
    }
    // Closing the box without a button is a "No" (or the only button).
    if (pressed < 0)
        return yesNo ? IDNO : IDOK;
    return pressed;
}
