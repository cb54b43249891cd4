// Message windows: the special stages' hint window "GM_S_MSG_MGR".
#pragma once

// Closes the window when it is open and marks its message seen when the
// stage's gem was taken.
void gmMsgRelease();
