// Termination requests. SIGINT and SIGTERM end the program in order, as a
// confirmed close does: the window layer destroys every window at its next
// message poll (or posts the quit when there is none). A message box shown
// at that moment is closed, so the request is never held up by it. The
// handler is one-shot: a second request while the program ends takes the
// default action.
#pragma once

// Installs the handlers (once) and lets the two signals in, in case the
// program was started with them blocked. Programs call it first in main, so
// that no request meets the default action; the first window installs it too.
void win32InstallEndSignals();
// 1 once a termination request has come.
int win32EndRequested();
