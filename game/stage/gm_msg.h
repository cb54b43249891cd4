// Message windows: the special stages' hint window "GM_S_MSG_MGR".
#pragma once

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
