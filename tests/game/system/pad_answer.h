// Playing a running program from what it shows: with QUARN_TEST_PAD_ASK the
// program asks for each pad word its script has not given yet and waits for
// the answer, so a test can choose every word from the play trace's last
// frame line. Each answer is the same on every run: the program waits, and
// the frame line it answers is the one the program wrote just before asking.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

// The text appended to a file since the last read.
class FileTail {
public:
    explicit FileTail(std::string path) : path_(std::move(path)) {}
    ~FileTail() {
        if (fd_ >= 0)
            close(fd_);
    }
    FileTail(const FileTail&) = delete;
    FileTail& operator=(const FileTail&) = delete;
    std::string readNew() {
        if (fd_ < 0)
            fd_ = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        std::string text;
        char buffer[65536];
        ssize_t n;
        while (fd_ >= 0 && (n = read(fd_, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<size_t>(n));
        return text;
    }

private:
    std::string path_;
    int fd_ = -1;
};

// Answers the asks of one program run: `nextAsk` waits for the program to
// ask, keeping the trace it has written by then; `answer` gives the word of
// that read.
class PadAnswerer {
public:
    PadAnswerer(const std::string& askPath, const std::string& padPath,
                const std::string& tracePath)
        : asks_(askPath), trace_(tracePath), padPath_(padPath) {}

    // False when the program gave no ask before the deadline or ended.
    bool nextAsk(pid_t pid, std::chrono::steady_clock::time_point deadline) {
        for (;;) {
            askText_ += asks_.readNew();
            const size_t end = askText_.find('\n');
            if (end != std::string::npos) {
                askText_.erase(0, end + 1);
                takeTrace();
                return true;
            }
            if (std::chrono::steady_clock::now() > deadline || kill(pid, 0) != 0)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
    void answer(uint16_t word, int frames = 1) {
        std::ofstream(padPath_, std::ios::app)
            << "hold 0x" << std::hex << word << std::dec << " " << frames << "\n";
    }
    // Ends the answering: the program plays 0 from now on without asking, so
    // that it can end (a program waiting for an answer ends only after the
    // ask's time-out).
    void finish() { answer(0, 1000000); }
    // The whole trace so far and its last line (empty before the first).
    const std::string& trace() const { return traceText_; }
    const std::string& lastLine() const { return lastLine_; }

private:
    void takeTrace() {
        const std::string added = trace_.readNew();
        if (added.empty())
            return;
        traceText_ += added;
        const size_t end = traceText_.find_last_of('\n');
        if (end == std::string::npos)
            return;
        const size_t start = traceText_.find_last_of('\n', end == 0 ? 0 : end - 1);
        lastLine_ = traceText_.substr(start == std::string::npos ? 0 : start + 1,
                                      end - (start == std::string::npos ? 0 : start + 1));
    }

    FileTail asks_, trace_;
    std::string padPath_, askText_, traceText_, lastLine_;
};
