// Termination requests, and the message-box process they must end.
//
// SDL shows a message box in a child process it forks and then waits for,
// retrying the wait when a signal interrupts it: a request that came while a
// box was up would wait behind the box. So every process forked while a box
// is being shown records its id on a page shared with this process and takes
// the default action for the two signals again; the handler ends that process,
// and the wait returns.
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <new>

#include "platform/win32/win32_signals.h"
#include "platform/win32/window_internal.h"

namespace {

volatile sig_atomic_t endRequested = 0;
bool installed = false;

// The page this process and a box's process share. Lock-free atomics, so both
// the handler and the other process may use them.
struct BoxPage {
    std::atomic<pid_t> pid;   // the box's process, 0 when none
    std::atomic<int> ending;  // set by the handler, never cleared
};
static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
BoxPage* boxPage = nullptr;
// Set while this process shows a box; a forked child sees its own copy.
volatile sig_atomic_t boxShowing = 0;

void onEndSignal(int) {
    endRequested = 1;
    if (boxPage != nullptr) {
        // Either the box's process has recorded itself and is ended here, or
        // it sees the flag as it starts and ends itself.
        boxPage->ending.store(1);
        const pid_t box = boxPage->pid.load();
        if (box > 0)
            kill(box, SIGTERM);
    }
}

void setAction(int signal, void (*handler)(int), int flags) {
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signal, &action, nullptr);
}

// In every forked child (only async-signal-safe calls here).
void inForkedChild() {
    if (!boxShowing || boxPage == nullptr)
        return;
    setAction(SIGINT, SIG_DFL, 0);
    setAction(SIGTERM, SIG_DFL, 0);
    boxPage->pid.store(getpid());
    if (boxPage->ending.load() != 0)
        _exit(1);
}

}  // namespace

void win32InstallEndSignals() {
    if (installed)
        return;
    installed = true;
    void* page =
        mmap(nullptr, sizeof(BoxPage), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page != MAP_FAILED) {
        boxPage = new (page) BoxPage{};
        pthread_atfork(nullptr, nullptr, inForkedChild);
    }
    // One-shot: a second signal while the program ends takes the default action.
    setAction(SIGINT, onEndSignal, SA_RESETHAND);
    setAction(SIGTERM, onEndSignal, SA_RESETHAND);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

int win32EndRequested() { return endRequested ? 1 : 0; }

void win32BoxBegin() {
    if (boxPage != nullptr)
        boxPage->pid.store(0);
    boxShowing = 1;
}

void win32BoxEnd() {
    boxShowing = 0;
    if (boxPage != nullptr)
        boxPage->pid.store(0);
}
