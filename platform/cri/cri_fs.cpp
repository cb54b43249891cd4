// The kit's file system: start-up, the server step, path resolution and the
// host files it opens.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cri/cri_fs_internal.h"
#include "platform/cri/cri_fs_testhooks.h"

namespace {
// Resolves data-root paths to host paths, opens host files behind shared handles, and starts and
// stops the kit. Resolution tries the path as given and, if that misses, rebuilds it one component
// at a time with a case-blind directory scan. The initialised flag guards start-up and shutdown,
// while two atomic counters follow the opens and closes for the tests.
bool gInitialized = false;
// Counts successful opens and is not lowered on a close, unlike gFilesOpen.
std::atomic<CriSint64> gFilesOpened{0};
std::atomic<CriSint64> gFilesOpen{0};

std::string join(const std::string& dir, const std::string& name) {
    // An empty directory means the working directory; adding a slash would turn the name into an
    // absolute path.
    if (dir.empty()) {
        return name;
    }
    if (dir.back() == '/') {
        return dir + name;
    }
    return dir + "/" + name;
}

bool exists(const std::string& path) {
    struct stat info;
    return ::stat(path.empty() ? "." : path.c_str(), &info) == 0;
}

// The entry of dir whose name matches name ignoring ASCII case; of several,
// the smallest by byte order, so that the choice does not depend on the
// directory's order.
bool findFolded(const std::string& dir, const std::string& name, std::string* found) {
    DIR* handle = ::opendir(dir.empty() ? "." : dir.c_str());
    if (handle == nullptr) {
        return false;
    }
    bool any = false;
    while (const dirent* entry = ::readdir(handle)) {
        // For "SOUND" with both "Sound" and "sound" present, "Sound" wins because 'S' sorts before
        // 's'.
        if (::strcasecmp(entry->d_name, name.c_str()) == 0 &&
            (!any || std::strcmp(entry->d_name, found->c_str()) < 0)) {
            *found = entry->d_name;
            any = true;
        }
    }
    ::closedir(handle);
    return any;
}
}  // namespace

CriFsHostFile::~CriFsHostFile() {
    ::close(fd);
    gFilesOpen.fetch_sub(1, std::memory_order_relaxed);
}

CriFsHostFileRef criFsHostFile_Open(const std::string& hostPath) {
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    gFilesOpened.fetch_add(1, std::memory_order_relaxed);
    gFilesOpen.fetch_add(1, std::memory_order_relaxed);
    return std::make_shared<const CriFsHostFile>(fd);
}

CriFsHostFileCounts criFsTest_HostFileCounts() {
    return {gFilesOpened.load(std::memory_order_relaxed),
            gFilesOpen.load(std::memory_order_relaxed)};
}

bool criFsPath_Resolve(const std::string& root, const CriChar8* path, std::string* hostPath) {
    if (path == nullptr) {
        return false;
    }
    std::string wanted(path);
    for (char& c : wanted) {
        if (c == '\\') {
            c = '/';
        }
    }
    std::string base = root;
    // An absolute path ignores the given root.
    if (!wanted.empty() && wanted[0] == '/') {
        base = "/";
    }
    const std::string direct = join(base, wanted);
    // An empty path must not match the root itself; it falls through to the walk, finds no
    // component and fails.
    if (!wanted.empty() && exists(direct)) {
        *hostPath = direct;
        return true;
    }
    // Exact case failed: walk the components, matching each one exactly
    // first and then ignoring case.
    std::string current = base;
    size_t pos = 0;
    bool anyComponent = false;
    while (pos <= wanted.size()) {
        size_t slash = wanted.find('/', pos);
        if (slash == std::string::npos) {
            slash = wanted.size();
        }
        const std::string component = wanted.substr(pos, slash - pos);
        // After the last component this is one past the size, which ends the loop.
        pos = slash + 1;
        if (component.empty() || component == ".") {
            continue;
        }
        anyComponent = true;
        std::string next = join(current, component);
        // The walk does not back out of a choice: if "Data" exists exactly, a file found only
        // under "data" is not reached. "DATA/a.bin" with just "data/A.bin" on the host becomes
        // "data", then "data/A.bin".
        if (!exists(next)) {
            std::string folded;
            if (!findFolded(current, component, &folded)) {
                return false;
            }
            next = join(current, folded);
        }
        current = next;
    }
    if (!anyComponent) {
        return false;
    }
    *hostPath = current;
    return true;
}

CriBool criFs_ResolvePath(const CriChar8* path, CriChar8* out, CriSint32 outSize) {
    std::string host;
    // The terminator needs room too, so a 10-character path takes an outSize of at least 11. On
    // failure out is left untouched.
    if (out == nullptr || outSize <= 0 || !criFsPath_Resolve("", path, &host) ||
        host.size() >= static_cast<size_t>(outSize)) {
        return CRI_FALSE;
    }
    std::memcpy(out, host.c_str(), host.size() + 1);
    return CRI_TRUE;
}

// Two binders, four loaders, eight binds and a maxPath of 256 give 256 + 64 * 14 + 256 = 1408
// bytes.
CriError criFs_CalculateWorkSize(const CriFsConfig* config, CriSint32* workSize) {
    if (config == nullptr || workSize == nullptr) {
        return CRIERR_INVALID_PARAMETER;
    }
    // Our records live outside the work block; it only has to exist.
    *workSize =
        256 + 64 * (config->numBinders + config->numLoaders + config->maxBinds) + config->maxPath;
    return CRIERR_OK;
}

CriError criFs_Initialize(const CriFsConfig* config, void* work, CriSint32 workSize) {
    CriSint32 needed = 0;
    // The size calculation runs first because it also rejects a null config, in which case needed
    // stays 0 in the message.
    if (criFs_CalculateWorkSize(config, &needed) != CRIERR_OK || work == nullptr ||
        workSize < needed) {
        criErr_Notify("File system: invalid configuration or work area.",
                      static_cast<CriUint32>(workSize), static_cast<CriUint32>(needed));
        return CRIERR_INVALID_PARAMETER;
    }
    if (gInitialized) {
        criErr_Notify("File system: already initialised.", 0, 0);
        return CRIERR_NG;
    }
    criFsLoader_StartWorker();
    gInitialized = true;
    return CRIERR_OK;
}

CriError criFs_Finalize() {
    if (!gInitialized) {
        return CRIERR_NOT_INITIALIZED;
    }
    // The worker ends before the binds are dropped, so no load is still running on it when they
    // go.
    criFsLoader_StopWorker();
    criFsBinder_ReleaseAll();
    gInitialized = false;
    return CRIERR_OK;
}

CriBool criFs_IsInitialized() { return gInitialized ? CRI_TRUE : CRI_FALSE; }
