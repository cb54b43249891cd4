// The dummy output: without a sound device a timer thread wakes every 10 ms
// and pulls as many frames as real time has advanced, then drops them, so
// cues still start, play and end on time.
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/cri/au_output.h"

namespace {

class DummyOutput final : public CriSmpSoundOutput {
public:
    CriAuOutputPull pull;
    CriSint16 sink[2 * kCriAuOutputMaxPull];
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    bool running = false;

    CriSmpSoundOutputKind GetKind() const override { return CRISMP_SOUND_OUTPUT_DUMMY; }
    void SetCallback(CriSmpSoundOutputCallback callback, void* user) override {
        pull.SetCallback(callback, user);
    }
    void Start() override {
        std::lock_guard<std::mutex> guard(lock);
        if (running)
            return;
        running = true;
        thread = std::thread([this] { Run(); });
    }
    void Stop() override {
        {
            std::lock_guard<std::mutex> guard(lock);
            if (!running)
                return;
            running = false;
        }
        wake.notify_all();
        thread.join();
    }
    void Execute() override {}
    void Destroy() override {
        Stop();
        delete this;
    }

    void Run() {
        pthread_setname_np(pthread_self(), "cri audio out");
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        CriSint64 played = 0;
        std::unique_lock<std::mutex> guard(lock);
        while (running) {
            wake.wait_for(guard, std::chrono::milliseconds(10));
            if (!running)
                break;
            guard.unlock();
            const CriSint64 elapsed =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
            const CriSint64 due = elapsed * kCriAuOutputRate / 1000000;
            // After a long stall the output catches up by a second at most.
            if (due - played > kCriAuOutputRate)
                played = due - kCriAuOutputRate;
            while (due - played >= kCriAuOutputBlock) {
                CriSint64 n = (due - played) / kCriAuOutputBlock * kCriAuOutputBlock;
                n = n > kCriAuOutputMaxPull ? kCriAuOutputMaxPull : n;
                pull.Pull(static_cast<CriSint32>(n), sink);
                played += n;
            }
            guard.lock();
        }
    }

private:
    ~DummyOutput() = default;
};

}  // namespace

CriSmpSoundOutput* criAuOutput_CreateDummy() { return new DummyOutput; }
