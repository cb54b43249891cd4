// Scripted keys: commands read from a file that a test appends to while the
// program runs.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <string>

#include "platform/input/input_testhooks.h"

struct INPUT_KEY_SCRIPT {
    int fd = -1;
    std::string partial;  // a line not yet ended
    struct Press {
        SDL_Scancode key;
        int frames;
    };
    std::deque<Press> queue;
    SDL_Scancode down = SDL_SCANCODE_UNKNOWN;
    int framesLeft = 0;  // reads the key stays down
    int rest = 0;        // reads up before the next command
};

namespace {

void parse(INPUT_KEY_SCRIPT* s, const std::string& line) {
    if (line.empty())
        return;
    char name[64] = {};
    int frames = 0;
    if (std::sscanf(line.c_str(), "press %63s %d", name, &frames) == 2 && frames > 0) {
        const SDL_Scancode key = SDL_GetScancodeFromName(name);
        if (key != SDL_SCANCODE_UNKNOWN) {
            s->queue.push_back({key, frames});
            return;
        }
    }
    std::fprintf(stderr, "key script: \"%s\" is not a command; skipped\n", line.c_str());
}

void readNew(INPUT_KEY_SCRIPT* s) {
    char buffer[512];
    for (;;) {
        const ssize_t n = read(s->fd, buffer, sizeof buffer);
        if (n <= 0)
            return;
        s->partial.append(buffer, static_cast<size_t>(n));
        size_t end;
        while ((end = s->partial.find('\n')) != std::string::npos) {
            parse(s, s->partial.substr(0, end));
            s->partial.erase(0, end + 1);
        }
    }
}

}  // namespace

INPUT_KEY_SCRIPT* inputKeyScriptOpen(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "key script: %s cannot be opened\n", path);
        return nullptr;
    }
    auto* s = new INPUT_KEY_SCRIPT;
    s->fd = fd;
    return s;
}

void inputKeyScriptClose(INPUT_KEY_SCRIPT* script) {
    if (script == nullptr)
        return;
    close(script->fd);
    delete script;
}

void inputKeyScriptStep(INPUT_KEY_SCRIPT* s, uint8_t* state, int count) {
    if (s == nullptr)
        return;
    readNew(s);
    if (s->framesLeft == 0) {
        s->down = SDL_SCANCODE_UNKNOWN;
        if (s->rest > 0) {
            --s->rest;
        } else if (!s->queue.empty()) {
            s->down = s->queue.front().key;
            s->framesLeft = s->queue.front().frames;
            s->queue.pop_front();
        }
    }
    if (s->down == SDL_SCANCODE_UNKNOWN)
        return;
    if (s->down < count)
        state[s->down] = 1;
    if (--s->framesLeft == 0)
        s->rest = 1;
}
