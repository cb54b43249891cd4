// Scripted keys and pad words: commands read from a file that a test appends
// to while the program runs.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "platform/input/input_testhooks.h"

namespace {

// The lines appended to a file since the last read.
struct LineFeed {
    int fd = -1;
    std::string partial;  // a line not yet ended

    bool open(const char* path, const char* what) {
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            std::fprintf(stderr, "%s: %s cannot be opened\n", what, path);
        return fd >= 0;
    }
    ~LineFeed() {
        if (fd >= 0)
            close(fd);
    }
    void readNew(const std::function<void(const std::string&)>& line) {
        char buffer[512];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return;
            partial.append(buffer, static_cast<size_t>(n));
            size_t end;
            while ((end = partial.find('\n')) != std::string::npos) {
                const std::string text = partial.substr(0, end);
                partial.erase(0, end + 1);
                if (!text.empty())
                    line(text);
            }
        }
    }
};

void skipped(const char* what, const std::string& line) {
    std::fprintf(stderr, "%s: \"%s\" is not a command; skipped\n", what, line.c_str());
}

constexpr const char* kKeyScript = "key script";
constexpr const char* kPadScript = "pad script";

}  // namespace

struct INPUT_KEY_SCRIPT {
    LineFeed feed;
    struct Press {
        SDL_Scancode key;
        int frames;
    };
    std::deque<Press> queue;
    SDL_Scancode down = SDL_SCANCODE_UNKNOWN;
    int framesLeft = 0;  // reads the key stays down
    int rest = 0;        // reads up before the next command
};

struct INPUT_PAD_SCRIPT {
    LineFeed feed;
    // A hold of a word, or (frames 0) a wait for the marker text. A hold
    // with a marker ends early, before its read, once the marker came.
    struct Hold {
        uint16_t word;
        int frames;
        std::string marker;
    };
    std::deque<Hold> queue;
    // Markers signalled and not yet taken by a wait, by text.
    std::mutex markerLock;
    std::map<std::string, int> markers;
    // Asking: a read that finds no line left writes "ask N" here and waits
    // for the next line.
    FILE* ask = nullptr;
    long reads = 0;
};

namespace {

void parseKey(INPUT_KEY_SCRIPT* s, const std::string& line) {
    char name[64] = {};
    int frames = 0;
    if (std::sscanf(line.c_str(), "press %63s %d", name, &frames) == 2 && frames > 0) {
        const SDL_Scancode key = SDL_GetScancodeFromName(name);
        if (key != SDL_SCANCODE_UNKNOWN) {
            s->queue.push_back({key, frames});
            return;
        }
    }
    skipped(kKeyScript, line);
}

void parsePad(INPUT_PAD_SCRIPT* s, const std::string& line) {
    if (line.rfind("await ", 0) == 0 && line.size() > 6) {
        s->queue.push_back({0, 0, line.substr(6)});
        return;
    }
    char word[32] = {};
    int frames = 0;
    int used = 0;
    if (std::sscanf(line.c_str(), "hold %31s %d%n", word, &frames, &used) == 2 && frames > 0) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(word, &end, 0);
        const std::string rest = line.substr(static_cast<size_t>(used));
        std::string marker;
        if (rest.rfind(" until ", 0) == 0 && rest.size() > 7)
            marker = rest.substr(7);
        if (end != word && *end == '\0' && value <= 0xFFFF && (rest.empty() || !marker.empty())) {
            s->queue.push_back({static_cast<uint16_t>(value), frames, marker});
            return;
        }
    }
    skipped(kPadScript, line);
}

}  // namespace

INPUT_KEY_SCRIPT* inputKeyScriptOpen(const char* path) {
    auto* s = new INPUT_KEY_SCRIPT;
    if (!s->feed.open(path, kKeyScript)) {
        delete s;
        return nullptr;
    }
    return s;
}

void inputKeyScriptClose(INPUT_KEY_SCRIPT* script) { delete script; }

void inputKeyScriptStep(INPUT_KEY_SCRIPT* s, uint8_t* state, int count) {
    if (s == nullptr)
        return;
    s->feed.readNew([s](const std::string& line) { parseKey(s, line); });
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

INPUT_PAD_SCRIPT* inputPadScriptOpen(const char* path) {
    auto* s = new INPUT_PAD_SCRIPT;
    if (!s->feed.open(path, kPadScript)) {
        delete s;
        return nullptr;
    }
    return s;
}

void inputPadScriptClose(INPUT_PAD_SCRIPT* script) {
    if (script != nullptr && script->ask != nullptr)
        std::fclose(script->ask);
    delete script;
}

bool inputPadScriptAskTo(INPUT_PAD_SCRIPT* s, const char* path) {
    if (s == nullptr)
        return false;
    s->ask = std::fopen(path, "a");
    if (s->ask == nullptr)
        std::fprintf(stderr, "%s: %s cannot be opened; no asking\n", kPadScript, path);
    return s->ask != nullptr;
}

namespace {

// How long an asking read waits for its answer before the script stops asking.
constexpr int kAskWaitSeconds = 30;

// Takes the lines appended to the script since the last read.
void readPadLines(INPUT_PAD_SCRIPT* s) {
    s->feed.readNew([s](const std::string& line) { parsePad(s, line); });
}

// Waits and holds whose marker came are done. False when a wait without its
// marker is in front (the read gives 0).
bool takeMarkers(INPUT_PAD_SCRIPT* s) {
    while (!s->queue.empty() && !s->queue.front().marker.empty()) {
        std::lock_guard<std::mutex> lock(s->markerLock);
        auto found = s->markers.find(s->queue.front().marker);
        const bool came = found != s->markers.end() && found->second > 0;
        if (!came && s->queue.front().frames == 0)
            return false;
        if (!came)
            break;
        --found->second;
        s->queue.pop_front();
    }
    return true;
}

// Asks for the next line and waits for it; with no answer in time the
// script stops asking (named on stderr) and the word stays 0.
void askForLine(INPUT_PAD_SCRIPT* s) {
    std::fprintf(s->ask, "ask %ld\n", s->reads);
    std::fflush(s->ask);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kAskWaitSeconds);
    while (s->queue.empty()) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "%s: no answer to ask %ld in %d s; asking stops\n", kPadScript,
                         s->reads, kAskWaitSeconds);
            std::fclose(s->ask);
            s->ask = nullptr;
            return;
        }
        usleep(100);
        readPadLines(s);
    }
}

}  // namespace

uint16_t inputPadScriptStep(INPUT_PAD_SCRIPT* s, int* played) {
    *played = 0;
    if (s == nullptr)
        return 0;
    ++s->reads;
    readPadLines(s);
    // The next line plays this read; a wait without its marker gives 0.
    if (!takeMarkers(s))
        return 0;
    if (s->queue.empty() && s->ask != nullptr) {
        askForLine(s);
        if (!takeMarkers(s))
            return 0;
    }
    if (s->queue.empty())
        return 0;
    INPUT_PAD_SCRIPT::Hold& hold = s->queue.front();
    const uint16_t word = hold.word;
    if (--hold.frames == 0)
        s->queue.pop_front();
    *played = 1;
    return word;
}

void inputPadScriptSignal(INPUT_PAD_SCRIPT* s, const char* marker) {
    if (s == nullptr || marker == nullptr)
        return;
    std::lock_guard<std::mutex> lock(s->markerLock);
    ++s->markers[marker];
}
