// Preloaded into a program: every SDL_GL_SwapWindow first samples the pixel
// in the middle of the window's back buffer, then appends "nanoseconds r g b"
// to the file named by QUARN_TEST_SWAP_LOG, then swaps.
#include <SDL.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

typedef void (*SwapProc)(SDL_Window*);
typedef void (*GetIntegervProc)(unsigned int, int*);
typedef void (*BindFramebufferProc)(unsigned int, unsigned int);
typedef void (*ReadBufferProc)(unsigned int);
typedef void (*ReadPixelsProc)(int, int, int, int, unsigned int, unsigned int, void*);

// The OpenGL enum values are written out by hand because no GL header is included; the entry
// points come from SDL at run time.
constexpr unsigned int kReadFramebuffer = 0x8CA8;
constexpr unsigned int kReadFramebufferBinding = 0x8CAA;
constexpr unsigned int kReadBufferState = 0x0C02;
constexpr unsigned int kBack = 0x0405;
constexpr unsigned int kRgba = 0x1908;
constexpr unsigned int kUnsignedByte = 0x1401;

// Opens the file on the first call only and keeps it open. Mode "w" drops the lines of an earlier
// run. With the variable unset or the open failing it stays null for the whole run, and the caller
// then skips only the logging.
std::FILE* log() {
    static std::FILE* file = [] {
        const char* name = std::getenv("QUARN_TEST_SWAP_LOG");
        return name != nullptr ? std::fopen(name, "w") : nullptr;
    }();
    return file;
}

}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    // RTLD_NEXT looks past this library for the next definition of the name. A plain lookup could
    // find this very function, and the call at the end would recurse.
    static SwapProc real = reinterpret_cast<SwapProc>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    unsigned char rgba[4] = {255, 0, 255, 0};  // magenta: nothing could be read
    auto getIntegerv = reinterpret_cast<GetIntegervProc>(SDL_GL_GetProcAddress("glGetIntegerv"));
    auto bindFramebuffer =
        reinterpret_cast<BindFramebufferProc>(SDL_GL_GetProcAddress("glBindFramebuffer"));
    auto readBuffer = reinterpret_cast<ReadBufferProc>(SDL_GL_GetProcAddress("glReadBuffer"));
    auto readPixels = reinterpret_cast<ReadPixelsProc>(SDL_GL_GetProcAddress("glReadPixels"));
    if (getIntegerv != nullptr && bindFramebuffer != nullptr && readBuffer != nullptr &&
        readPixels != nullptr) {
        int w = 0, h = 0, framebuffer = 0, buffer = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        // The read buffer belongs to the bound framebuffer, so it is saved after framebuffer 0 is
        // bound and restored before the old binding comes back.
        getIntegerv(kReadFramebufferBinding, &framebuffer);
        bindFramebuffer(kReadFramebuffer, 0);
        getIntegerv(kReadBufferState, &buffer);
        readBuffer(kBack);
        readPixels(w / 2, h / 2, 1, 1, kRgba, kUnsignedByte, rgba);
        readBuffer(static_cast<unsigned int>(buffer));
        bindFramebuffer(kReadFramebuffer, static_cast<unsigned int>(framebuffer));
    }
    if (std::FILE* file = log()) {
        const long long now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count();
        std::fprintf(file, "%lld %u %u %u\n", now, rgba[0], rgba[1], rgba[2]);
        // Nothing closes the file, so each line is flushed to reach a reader even if the program
        // is killed.
        std::fflush(file);
    }
    if (real != nullptr)
        real(window);
}
