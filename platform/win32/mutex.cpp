// Named mutexes as flock'd files: one lock file per name, held for as long as
// the handle is open, so a second process (or a second open in this one)
// finds it taken. The kernel drops the lock when the process ends.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/windows.h"

namespace {

struct Win32Mutex : Win32Object {
    int fd = -1;
    ~Win32Mutex() override {
        if (fd >= 0) {
            close(fd);
        }
    }
};

const char* nonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return (value != nullptr && value[0] != '\0') ? value : nullptr;
}

std::string lockFolder() {
    if (const char* dir = nonEmptyEnv("QUARN_LOCK_DIR"))
        return dir;
    if (const char* dir = nonEmptyEnv("XDG_RUNTIME_DIR"))
        return dir;
    if (const char* dir = nonEmptyEnv("TMPDIR"))
        return dir;
    return "/tmp";
}

// The part after the last backslash ("Global\" and "Local\" are namespaces
// there), made safe as a file name.
std::string lockFileName(const char* name) {
    const char* base = std::strrchr(name, '\\');
    std::string file = base != nullptr ? base + 1 : name;
    for (char& c : file) {
        if (c == '/')
            c = '_';
    }
    return file + ".lock";
}

}  // namespace

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL, LPCSTR name) {
    if (name == nullptr || name[0] == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string path = lockFolder() + "/" + lockFileName(name);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "CreateMutexA: cannot open lock file %s: %s\n", path.c_str(),
                     std::strerror(errno));
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
        return nullptr;
    }
    int rc;
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    // Only a lock held elsewhere means another holder; any other failure
    // gives no mutex, as a failed creation does.
    if (rc != 0 && errno != EWOULDBLOCK) {
        std::fprintf(stderr, "CreateMutexA: cannot lock %s: %s\n", path.c_str(),
                     std::strerror(errno));
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    auto* mutex = new Win32Mutex;
    mutex->fd = fd;
    SetLastError(rc == 0 ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    return mutex;
}
