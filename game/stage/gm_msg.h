// Message windows: the special stages' hint window "GM_S_MSG_MGR".
#pragma once

#include <cstdint>

struct GM_OBJ_WORK;
struct GS_TASK_HEADER;

// `GM_MSG_WORK::flags`.
enum : uint32_t {
    GM_MSG_OPEN = 0x1,  // drawn
    GM_MSG_DONE = 0x4,
};

struct GM_MSG_WORK;
using GM_MSG_STEP = void (*)(GM_MSG_WORK* work);

struct GM_MSG_WORK {
    uint32_t flags;
    int32_t counter;
    int32_t kind;  // 2 in special stages
    GM_MSG_STEP step;
    float factor;  // 0 closed, 1 fully open
    GM_OBJ_WORK* parts[2];
};

// Closes the window when it is open and marks its message seen when the
// stage's gem was taken.
void gmMsgRelease();
// 1 when a special-stage control message is due (special stages only).
int gmMsgShouldShow();
// Opens the message window; it stops the play timer while shown.
void gmMsgMgrCreate();
// The special stages' window textures: built with the stage and released with
// it, each step polled until it returns 1.
void gmMsgBuildStart();
int gmMsgBuildStep();
void gmMsgReleaseStart();
int gmMsgReleaseStep();
// At shutdown, with the device held: the textures go at once.
void gmMsgReleaseNow();

// The task's routines, its steps, the parts' state and the parts' drawing.
void gmMsgMain(GS_TASK_HEADER* header);
void gmMsgTaskRelease(GS_TASK_HEADER* header);
void gmMsgOpen(GM_MSG_WORK* work);
void gmMsgFadeIn(GM_MSG_WORK* work);
void gmMsgWaitButton(GM_MSG_WORK* work);
void gmMsgFadeOut(GM_MSG_WORK* work);
void gmMsgPartState(GM_OBJ_WORK* part);
void gmMsgDrawParts();

// The window's work, null while it does not exist (tests).
GM_MSG_WORK* gmMsgGetWork();
