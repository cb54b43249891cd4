// The save storage's worker and the synchronisation above it, on files in a
// temporary folder that stands for the program's folder.
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/include/gs_game_status.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/qo_storage.h"
#include "tests/game/system/task_fixture.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Runs real saves and loads on files in a fresh temporary folder and compares files and blocks
// byte by byte. A request starts a worker thread and a task; the test thread then runs frames
// until qoStorageStatus.operation is idle and reads the outcome. Hooks set the program path, make
// thread creation fail or stop the worker at a pause point, so that a test can act in the middle
// of an operation. Saves that are killed or limited in file size run in a forked child, and the
// parent examines the files.
Bytes bytesOf(const GS_SAVE_DATA& block) {
    const auto* p = reinterpret_cast<const uint8_t*>(&block);
    return Bytes(p, p + sizeof(block));
}

// Byte i is seed + 7 * i, cut to eight bits: seed 1 gives 1, 8, 15, and at byte 37 260 becomes 4.
// Blocks of two different seeds differ in every byte, so a mix of old and new data cannot pass for
// either.
GS_SAVE_DATA patternBlock(uint8_t seed) {
    GS_SAVE_DATA block;
    auto* p = reinterpret_cast<uint8_t*>(&block);
    for (size_t i = 0; i < sizeof(block); ++i)
        p[i] = static_cast<uint8_t>(seed + i * 7);
    return block;
}

// A file that cannot be opened gives an empty vector, so comparing with a full block also fails
// when the file is missing.
Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Holds the worker at one pause point until the test lets it go.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    // The pause point to stop at; -1 lets the worker run through.
    int point = -1;
    // Set by the worker under the mutex when it stops, and awaited by waitUntilHeld.
    bool reached = false;
    // Stays true after a release, so later operations of the same test are no longer held.
    bool released = false;
};
Gate gate;

// Called on the worker thread at each pause point. The wait gives up the mutex while it sleeps, so
// releaseGate can take it, and the condition covers a release that came before the wait began.
void waitAtGate(int point) {
    std::unique_lock<std::mutex> lock(gate.mutex);
    if (point != gate.point)
        return;
    gate.reached = true;
    gate.changed.notify_all();
    gate.changed.wait(lock, [] { return gate.released; });
}

class SaveStorageTest : public GameTaskTest {
protected:
    void SetUp() override {
        GameTaskTest::SetUp();
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/quarn_save_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        program = (dir / "quarn").string();
        // The hooks keep a bare pointer into the member program, so that string must stay
        // unchanged and alive while the storage uses it.
        hooks = QO_STORAGE_TEST_HOOKS{program.c_str(), 0, waitAtGate};
        qoStorageSetTestHooks(&hooks);
        {
            std::lock_guard<std::mutex> lock(gate.mutex);
            gate.point = -1;
            gate.reached = false;
            gate.released = false;
        }
        gsGameStatus = GS_GAME_STATUS{};
        sceneBefore = gsSeqGetState()->currentId;
        // gsSaveWrite does nothing in the play scenes, so the tests start from a scene in which it
        // saves.
        gsSeqGetState()->currentId = GS_SCENE_TITLE;
        qoStorageInit();
    }

    void TearDown() override {
        // Has to come first: qoStorageExit waits for a running worker, and one still held at the
        // gate after a failed assertion would block it for good. The folder goes only after the
        // worker has ended.
        releaseGate();
        qoStorageExit();
        qoStorageSetTestHooks(nullptr);
        gsSeqGetState()->currentId = sceneBefore;
        fs::remove_all(dir);
        GameTaskTest::TearDown();
    }

    fs::path savePath() const { return dir / "quarn_save.dat"; }
    fs::path tempPath() const { return dir / "quarn_save.dat.tmp"; }

    // Call this before the request. Otherwise the worker may already have passed the point.
    void holdAt(int point) {
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.point = point;
    }
    void waitUntilHeld() {
        std::unique_lock<std::mutex> lock(gate.mutex);
        // The limit of 20 seconds turns a pause point that is never reached into a failure instead
        // of a hang.
        ASSERT_TRUE(gate.changed.wait_for(lock, std::chrono::seconds(20), [] {
            return gate.reached;
        })) << "the worker never reached its pause point";
    }
    void releaseGate() {
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.released = true;
        gate.changed.notify_all();
    }

    // Runs frames until the storage is idle again.
    void waitIdle() {
        // Sleeping alone is not enough: the request also has a task in the list, which needs
        // passes to see the worker's end. 20000 rounds of at least 1 ms give a slow disk 20
        // seconds.
        for (int i = 0; i < 20000 && qoStorageStatus.operation != QO_STORAGE_IDLE; ++i) {
            runPass();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(qoStorageStatus.operation, QO_STORAGE_IDLE) << "the operation never ended";
    }

    // A live task of the list by name, or null.
    KY_TCB* findTask(const char* name) {
        for (KY_TCB* t = list->head.next; t != &list->tail; t = t->next) {
            // A killed task can still be linked in the list, so it is skipped here and counts as
            // gone.
            if (!kyTaskIsKilled(t) && std::strcmp(t->name, name) == 0)
                return t;
        }
        return nullptr;
    }

    // A save of block through the game's own path, waited for.
    void saveNow(const GS_SAVE_DATA& block) {
        gsGameStatus.save = block;
        // The first argument forces the save, since savePresent may still be 0 and an unforced
        // call would then write nothing.
        gsSaveWrite(1, 0);
        waitIdle();
        ASSERT_EQ(gsSaveIsDone(), 1);
    }

    void loadNow() {
        gsSaveLoadStart();
        waitIdle();
        // The result 1 means that no load is running any more, not that it worked. Callers check
        // the status for that.
        ASSERT_EQ(gsSaveLoadFinish(), 1);
    }

    fs::path dir;
    std::string program;
    // The storage holds a pointer to this member, so a test can change a field in place before its
    // next request.
    QO_STORAGE_TEST_HOOKS hooks{};
    int16_t sceneBefore = 0;
};

TEST_F(SaveStorageTest, RoundTripThroughTheWorker) {
    const GS_SAVE_DATA saved = patternBlock(1);
    gsGameStatus.save = saved;
    gsSaveWrite(1, 0);
    EXPECT_EQ(qoStorageStatus.operation, QO_STORAGE_SAVING);
    KY_TCB* task = findTask("qoStorage::Save");
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->priority, 0u);
    EXPECT_EQ(task->groupMask, 0u);
    EXPECT_EQ(task->attrMask, 0u);
    // No frame has run since the request, so the save still counts as running, however fast the
    // worker was.
    EXPECT_EQ(gsSaveIsDone(), 0);
    waitIdle();
    EXPECT_EQ(findTask("qoStorage::Save"), nullptr);
    EXPECT_EQ(gsSaveIsDone(), 1);
    EXPECT_EQ(gsGameStatus.savePresent, 1);
    EXPECT_EQ(qoStorageStatus.status, QO_STORAGE_OK);
    EXPECT_EQ(qoStorageStatus.workerAlive, 0);
    EXPECT_EQ(readFile(savePath()), bytesOf(saved)) << "the file is the block's raw bytes";
    EXPECT_FALSE(fs::exists(tempPath()));

    // Wipes the saved data from memory and puts another pattern in the live block, so the bytes
    // compared at the end can only come from the file.
    gsGameStatus = GS_GAME_STATUS{};
    gsGameStatus.save = patternBlock(2);
    gsSaveLoadStart();
    EXPECT_NE(findTask("qoStorage::Load"), nullptr);
    EXPECT_EQ(gsSaveLoadFinish(), 0);
    EXPECT_EQ(bytesOf(gsGameStatus.save), bytesOf(patternBlock(2)))
        << "the live block changes only when the load has ended";
    waitIdle();
    EXPECT_EQ(gsSaveLoadFinish(), 1);
    EXPECT_EQ(gsGameStatus.savePresent, 1);
    EXPECT_EQ(bytesOf(gsGameStatus.save), bytesOf(saved));
    // A load refreshes the snapshot too, so freshly loaded data count as unchanged.
    EXPECT_EQ(bytesOf(gsGameStatus.saveSnapshot), bytesOf(saved));
}

TEST_F(SaveStorageTest, WrongFilesAreRefusedAndTheLiveBlockIsUntouched) {
    struct Case {
        const char* what;
        int size;  // -1 no file, -2 a folder
    };
    // A save file must have exactly the block's 568 bytes; one byte less or more is refused.
    const Case cases[] = {
        {"567 bytes", 567}, {"569 bytes", 569}, {"0 bytes", 0}, {"no file", -1}, {"a folder", -2}};
    const GS_SAVE_DATA live = patternBlock(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears whatever the previous case left, which may be a folder as well as a file.
        fs::remove_all(savePath());
        if (c.size >= 0)
            writeFile(savePath(), Bytes(static_cast<size_t>(c.size), 0xAB));
        if (c.size == -2)
            fs::create_directory(savePath());
        gsGameStatus.save = live;
        // Starts from 1 so that the 0 below shows the failed load clearing it.
        gsGameStatus.savePresent = 1;
        loadNow();
        EXPECT_EQ(qoStorageStatus.status, QO_STORAGE_LOAD_FAILED);
        EXPECT_EQ(qoStorageStatus.loadDone, 0);
        EXPECT_EQ(gsGameStatus.savePresent, 0);
        EXPECT_EQ(bytesOf(gsGameStatus.save), bytesOf(live));
        // The snapshot was zero after the set-up, so even a failed load brings it in line with the
        // live block.
        EXPECT_EQ(bytesOf(gsGameStatus.saveSnapshot), bytesOf(live));
    }
}

// A file cut short after its size was checked: the read comes short, and
// nothing of it reaches the live block.
TEST_F(SaveStorageTest, AReadThatComesShortLeavesTheLiveBlock) {
    writeFile(savePath(), bytesOf(patternBlock(22)));
    const GS_SAVE_DATA live = patternBlock(23);
    gsGameStatus.save = live;
    // Stops the worker between the size check and the read. The file has its full 568 bytes when
    // checked and 284 when read.
    holdAt(QO_STORAGE_PAUSE_SIZE_CHECKED);
    gsSaveLoadStart();
    waitUntilHeld();
    fs::resize_file(savePath(), sizeof(GS_SAVE_DATA) / 2);
    releaseGate();
    waitIdle();
    EXPECT_EQ(gsSaveLoadFinish(), 1);
    EXPECT_EQ(qoStorageStatus.status, QO_STORAGE_LOAD_FAILED);
    EXPECT_EQ(gsGameStatus.savePresent, 0);
    EXPECT_EQ(bytesOf(gsGameStatus.save), bytesOf(live));
}

// While a save runs, a request starts nothing and returns the status as it
// was; the status becomes 5 only from 0 or 5.
TEST_F(SaveStorageTest, RequestsWhileBusyAreRefused) {
    const int32_t cases[][2] = {
        // status before, status after
        {QO_STORAGE_OK, QO_STORAGE_BUSY},
        {QO_STORAGE_BUSY, QO_STORAGE_BUSY},
        {QO_STORAGE_LOAD_FAILED, QO_STORAGE_LOAD_FAILED},
        {QO_STORAGE_SAVE_FAILED, QO_STORAGE_SAVE_FAILED},
    };
    const GS_SAVE_DATA block = patternBlock(4);
    GS_SAVE_DATA other = patternBlock(5);
    holdAt(QO_STORAGE_PAUSE_HALF_WRITTEN);
    ASSERT_EQ(qoStorage::Save(&block), QO_STORAGE_OK);
    waitUntilHeld();
    for (const auto& c : cases) {
        qoStorageStatus.status = c[0];
        // The refusal cannot be told from the return value alone: with status 0 before, the call
        // returns 0 although nothing starts, and just the stored status turns to busy.
        EXPECT_EQ(qoStorage::Load(&other), c[0]);
        EXPECT_EQ(qoStorageStatus.status, c[1]);
        qoStorageStatus.status = c[0];
        EXPECT_EQ(qoStorage::Save(&other), c[0]);
        EXPECT_EQ(qoStorageStatus.status, c[1]);
    }
    EXPECT_EQ(findTask("qoStorage::Load"), nullptr);
    EXPECT_EQ(qoStorageStatus.operation, QO_STORAGE_SAVING);
    // gsSaveLoadFinish looks at loads alone, so it gives 1 while the save is still held.
    EXPECT_EQ(gsSaveLoadFinish(), 1) << "no load runs";
    EXPECT_EQ(gsSaveIsDone(), 0);

    // The loop left a failure status behind; this puts back the value the save began with.
    qoStorageStatus.status = QO_STORAGE_OK;
    releaseGate();
    waitIdle();
    EXPECT_EQ(qoStorageStatus.saveDone, 1);
    EXPECT_EQ(readFile(savePath()), bytesOf(block));
    EXPECT_EQ(bytesOf(other), bytesOf(patternBlock(5)));
}

// The worker writes the block as it was at the request, whatever the game
// does to it meanwhile; the snapshot is taken at the request too.
TEST_F(SaveStorageTest, SaveTakesItsCopyAtTheRequest) {
    const GS_SAVE_DATA requested = patternBlock(6);
    gsGameStatus.save = requested;
    // The first half is written and the second is not. If the worker read the live block, the
    // change below would give a file mixed from two patterns.
    holdAt(QO_STORAGE_PAUSE_HALF_WRITTEN);
    gsSaveWrite(0, 1);
    waitUntilHeld();
    EXPECT_EQ(bytesOf(gsGameStatus.saveSnapshot), bytesOf(requested));
    gsGameStatus.save = patternBlock(7);
    releaseGate();
    waitIdle();
    EXPECT_EQ(readFile(savePath()), bytesOf(requested));
}

TEST_F(SaveStorageTest, AWorkerThatCannotStartEndsTheRequestAtOnce) {
    hooks.failThreadCreate = 1;
    GS_SAVE_DATA block = patternBlock(8);

    EXPECT_EQ(qoStorage::Save(&block), QO_STORAGE_SAVE_FAILED);
    EXPECT_EQ(qoStorageStatus.status, QO_STORAGE_SAVE_FAILED);
    EXPECT_EQ(qoStorageStatus.saveDone, 0);
    EXPECT_EQ(qoStorageStatus.operation, QO_STORAGE_IDLE);
    EXPECT_EQ(qoStorageStatus.workerAlive, 0);
    EXPECT_EQ(findTask("qoStorage::Save"), nullptr);

    // Clears the failure of the save, so the load has to report its own.
    qoStorageStatus.status = QO_STORAGE_OK;
    EXPECT_EQ(qoStorage::Load(&block), QO_STORAGE_LOAD_FAILED);
    EXPECT_EQ(qoStorageStatus.loadDone, 0);
    EXPECT_EQ(qoStorageStatus.operation, QO_STORAGE_IDLE);
    EXPECT_EQ(findTask("qoStorage::Load"), nullptr);
    EXPECT_EQ(bytesOf(block), bytesOf(patternBlock(8)));
    EXPECT_TRUE(fs::is_empty(dir));

    // With save data present the unforced call does try to save, and the failed start then takes
    // the mark away.
    gsGameStatus.savePresent = 1;
    gsSaveWrite(0, 0);
    EXPECT_EQ(gsSaveIsDone(), 1) << "nothing is left to wait for";
    EXPECT_EQ(gsGameStatus.savePresent, 0);
}

TEST_F(SaveStorageTest, RequestsBeforeInitAreRefused) {
    // Undoes the fixture's init, which brings the storage back to the state before it.
    qoStorageExit();
    GS_SAVE_DATA block = patternBlock(9);
    EXPECT_EQ(qoStorage::Save(&block), QO_STORAGE_SAVE_FAILED);
    EXPECT_EQ(qoStorageStatus.operation, QO_STORAGE_IDLE);
    EXPECT_EQ(findTask("qoStorage::Save"), nullptr);
    EXPECT_TRUE(fs::is_empty(dir));

    qoStorageInit();
    qoStorageStatus.status = QO_STORAGE_LOAD_FAILED;
    // The status set just before would be lost if a second init cleared the record again.
    qoStorageInit();
    EXPECT_EQ(qoStorageStatus.status, QO_STORAGE_LOAD_FAILED) << "a second init does nothing";
}

// Each failure reports status 2 with save-done 0, leaves the old save as it
// was and no temporary file behind.
TEST_F(SaveStorageTest, FailedSavesKeepTheOldSave) {
    struct Case {
        const char* what;
        std::function<std::string()> prepare;  // gives the program path
    };
    const Case cases[] = {
        {"missing folder", [&] { return (dir / "gone" / "quarn").string(); }},
        {"path longer than a path may be", [&] { return program + std::string(PATH_MAX, 'x'); }},
        {"file name too long",
         [&] {
             const std::string p = (dir / "").string();
             // Brings the program path to PATH_MAX - 4 characters. The nine of "_save.dat" then
             // take it 5 past PATH_MAX.
             return p + std::string(PATH_MAX - 4 - p.size(), 'x');
         }},
        {"rename onto a folder",
         [&] {
             // A file cannot be renamed onto a folder, so this save fails at its last step, when
             // the temporary file already exists and has to be removed.
             fs::create_directories(dir / "other_save.dat" / "inside");
             return (dir / "other").string();
         }},
    };
    const GS_SAVE_DATA old = patternBlock(10);
    saveNow(old);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.prepare();
        // The hook keeps the pointer, so path has to outlive the operation; waitIdle below ends it
        // within the same round.
        hooks.programPath = path.c_str();
        gsGameStatus.save = patternBlock(11);
        gsSaveWrite(1, 0);
        waitIdle();
        EXPECT_EQ(qoStorageStatus.status, QO_STORAGE_SAVE_FAILED);
        EXPECT_EQ(qoStorageStatus.saveDone, 0);
        EXPECT_EQ(gsSaveIsDone(), 1);
        EXPECT_EQ(gsGameStatus.savePresent, 0);
        // The old save lies beside the fixture's own program path, not the one the failing save
        // was given.
        EXPECT_EQ(readFile(savePath()), bytesOf(old));
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
    EXPECT_TRUE(fs::is_directory(dir / "other_save.dat" / "inside"));

    const std::string tooLong = program + std::string(PATH_MAX, 'x');
    hooks.programPath = tooLong.c_str();
    gsGameStatus.save = patternBlock(12);
    loadNow();
    EXPECT_EQ(qoStorageStatus.status, QO_STORAGE_LOAD_FAILED);
    EXPECT_EQ(bytesOf(gsGameStatus.save), bytesOf(patternBlock(12)));
}

// Runs body in a child process and gives its exit code (-1 when it did not exit).
int runInChild(const std::function<int()>& body) {
    // Output still buffered would be copied by fork and could be printed twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    // A child ended by a signal has no exit code and falls in here as well.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A disk that takes only part of the file: the limit on file size makes the
// writes come short.
TEST_F(SaveStorageTest, AShortWriteFailsTheSave) {
    const GS_SAVE_DATA old = patternBlock(13);
    saveNow(old);
    const int code = runInChild([&] {
        // 100 bytes is less than the block's 568, so the file cannot be completed. The limit holds
        // for the whole process, which is why it is set in a child.
        const rlimit limit = {100, 100};
        // By default this signal ends the process when the limit is passed. Ignored, it lets the
        // write return an error that the worker can handle.
        signal(SIGXFSZ, SIG_IGN);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 99;
        gsGameStatus.save = patternBlock(14);
        gsSaveWrite(1, 0);
        for (int i = 0; i < 20000 && qoStorageStatus.operation != QO_STORAGE_IDLE; ++i) {
            kyTaskListExecute(kyTaskGetMainList());
            usleep(1000);
        }
        // Packs both results in one exit code: status 2 with save-done 0 gives 20. The 99 above
        // stands for a limit that could not be set.
        return qoStorageStatus.status * 10 + qoStorageStatus.saveDone;
    });
    EXPECT_EQ(code, QO_STORAGE_SAVE_FAILED * 10 + 0);
    EXPECT_EQ(readFile(savePath()), bytesOf(old));
    EXPECT_FALSE(fs::exists(tempPath()));
}

// Set in the child to the pipe's write end; it stays -1 in the parent.
int killPipe = -1;

// Tells the parent where the worker stands, then waits to be killed.
void reportAndStop(int point) {
    const char c = static_cast<char>(point);
    if (write(killPipe, &c, 1) != 1)
        _exit(98);
    // pause returns after a handled signal, so it is repeated until the process is killed.
    for (;;)
        pause();
}

// A save killed half-way, or with its temporary file complete but not yet
// renamed, leaves the previous save intact and loadable; the next save
// replaces the leftover temporary file.
TEST_F(SaveStorageTest, ASaveKilledMidwayLeavesThePreviousSave) {
    struct Case {
        int point;
        uintmax_t tempSize;
    };
    // The sizes are what each kill must leave in the temporary file: 284 bytes half-way, 568
    // before the rename.
    const Case cases[] = {{QO_STORAGE_PAUSE_HALF_WRITTEN, sizeof(GS_SAVE_DATA) / 2},
                          {QO_STORAGE_PAUSE_BEFORE_RENAME, sizeof(GS_SAVE_DATA)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        const GS_SAVE_DATA previous = patternBlock(15);
        saveNow(previous);

        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            killPipe = fds[1];
            // Static, because the worker reads the hooks through a pointer until the process dies.
            static QO_STORAGE_TEST_HOOKS childHooks;
            childHooks = hooks;
            // Replaces waitAtGate, so the worker reports through the pipe and then never goes on.
            childHooks.pause = [](int point) {
                if (point == gate.point)
                    reportAndStop(point);
            };
            // Set before gsSaveWrite starts the worker, so the hook finds the right point without
            // taking the mutex.
            gate.point = c.point;
            qoStorageSetTestHooks(&childHooks);
            gsGameStatus.save = patternBlock(16);
            gsSaveWrite(1, 0);
            // Keeps the child's main thread here; returning would run the rest of the tests in the
            // child as well.
            for (;;)
                pause();
        }
        // With the parent's copy closed, the pipe ends when the child dies early. The read then
        // gives 0 bytes and reported is false, instead of a wait without end.
        close(fds[1]);
        pollfd waiting = {fds[0], POLLIN, 0};
        char reached = -1;
        const bool reported = poll(&waiting, 1, 20000) == 1 && read(fds[0], &reached, 1) == 1;
        // SIGKILL cannot be caught, so no code of the child gets to remove the temporary file.
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(fds[0]);
        ASSERT_TRUE(reported) << "the child never reached its pause point";
        EXPECT_EQ(reached, c.point);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        EXPECT_EQ(fs::file_size(tempPath()), c.tempSize);
        EXPECT_EQ(readFile(savePath()), bytesOf(previous));
        // A third pattern in the live block, so a match with previous proves that the load
        // replaced it.
        gsGameStatus.save = patternBlock(17);
        loadNow();
        EXPECT_EQ(qoStorageStatus.status, QO_STORAGE_OK);
        EXPECT_EQ(gsGameStatus.savePresent, 1);
        EXPECT_EQ(bytesOf(gsGameStatus.save), bytesOf(previous));

        const GS_SAVE_DATA next = patternBlock(18);
        saveNow(next);
        EXPECT_EQ(readFile(savePath()), bytesOf(next));
        EXPECT_FALSE(fs::exists(tempPath()));
    }
}

TEST_F(SaveStorageTest, WriteSavesOnlyOutsideThePlaysAndWhenAsked) {
    struct Case {
        int16_t scene;
        int forceA, forceB, present;
        bool saves;
        int32_t statusAfter;  // the status is 2 before the call
    };
    // In the four play scenes the call returns before it touches the status, so the 2 stays even
    // with both force flags. Elsewhere the status goes to OK even when neither a force flag nor
    // savePresent asks for a save.
    const Case cases[] = {
        {GS_SCENE_GAME_MAIN, 1, 1, 1, false, QO_STORAGE_SAVE_FAILED},
        {GS_SCENE_GAME_MAIN_FINAL, 1, 1, 1, false, QO_STORAGE_SAVE_FAILED},
        {GS_SCENE_SPECIAL_ENTRY, 1, 1, 1, false, QO_STORAGE_SAVE_FAILED},
        {GS_SCENE_CUTSCENE, 1, 1, 1, false, QO_STORAGE_SAVE_FAILED},
        {GS_SCENE_STAGE_SELECT, 0, 0, 0, false, QO_STORAGE_OK},
        {GS_SCENE_STAGE_SELECT, 1, 0, 0, true, QO_STORAGE_OK},
        {GS_SCENE_SAVE_EVENT, 0, 1, 0, true, QO_STORAGE_OK},
        {GS_SCENE_TITLE, 0, 0, 1, true, QO_STORAGE_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scene " << c.scene << " force " << c.forceA << ","
                                        << c.forceB << " present " << c.present);
        fs::remove(savePath());
        gsSeqGetState()->currentId = c.scene;
        gsGameStatus.savePresent = c.present;
        gsGameStatus.save = patternBlock(static_cast<uint8_t>(c.scene));
        gsGameStatus.saveSnapshot = patternBlock(0);
        qoStorageStatus.status = QO_STORAGE_SAVE_FAILED;
        gsSaveWrite(c.forceA, c.forceB);
        EXPECT_EQ(qoStorageStatus.operation, c.saves ? QO_STORAGE_SAVING : QO_STORAGE_IDLE);
        EXPECT_EQ(qoStorageStatus.status, c.statusAfter);
        // A started save copies the live block to the snapshot, and without save data the answer
        // is 1 whatever the bytes are. The play scenes keep their differing snapshot and give 0.
        EXPECT_EQ(gsSaveIsUnchanged(), c.saves || c.present == 0 ? 1 : 0);
        waitIdle();
        EXPECT_EQ(fs::exists(savePath()), c.saves);
    }
}

// A failed save still took its snapshot: the same data count as unchanged
// until the failure is seen.
TEST_F(SaveStorageTest, TheSnapshotIsTakenWhenTheSaveStarts) {
    gsGameStatus.savePresent = 1;
    gsGameStatus.save = patternBlock(19);
    const std::string missing = (dir / "gone" / "quarn").string();
    hooks.programPath = missing.c_str();
    // The snapshot is still zero from the set-up and differs from the live pattern.
    EXPECT_EQ(gsSaveIsUnchanged(), 0);
    gsSaveWrite(0, 0);
    waitIdle();
    EXPECT_EQ(qoStorageStatus.status, QO_STORAGE_SAVE_FAILED);
    EXPECT_EQ(gsSaveIsUnchanged(), 1);
    EXPECT_EQ(gsSaveIsDone(), 1);
    EXPECT_EQ(gsGameStatus.savePresent, 0);
}

TEST_F(SaveStorageTest, UnchangedComparesEveryField) {
    struct Case {
        const char* what;
        int offset;  // byte changed in the live block, -1 none
        int present;
        int expected;
    };
    // The offsets pick single bytes: 0x008 + 27 ends the first act record, 0x1E3 the last one, and
    // 0x237 is the last byte of the block. Flipping 0x80 at 0x005 changes option bit 15, which no
    // setter owns but which still counts as a change.
    const Case cases[] = {
        {"no save data", 0x000, 0, 1},    {"same", -1, 1, 1},
        {"lives", 0x000, 1, 0},           {"message flag 9", 0x003, 1, 0},
        {"option word", 0x005, 1, 0},     {"act record flags", 0x008 + 27, 1, 0},
        {"last act record", 0x1E3, 1, 0}, {"last special record", 0x237, 1, 0},
    };
    for (const Case& c : cases) {
        gsGameStatus.saveSnapshot = patternBlock(20);
        gsGameStatus.save = patternBlock(20);
        if (c.offset >= 0)
            reinterpret_cast<uint8_t*>(&gsGameStatus.save)[c.offset] ^= 0x80;
        gsGameStatus.savePresent = c.present;
        EXPECT_EQ(gsSaveIsUnchanged(), c.expected) << c.what;
    }
}

// Exit waits for a running worker before the record goes.
TEST_F(SaveStorageTest, ExitWaitsForTheWorker) {
    const GS_SAVE_DATA block = patternBlock(21);
    holdAt(QO_STORAGE_PAUSE_BEFORE_RENAME);
    ASSERT_EQ(qoStorage::Save(&block), QO_STORAGE_OK);
    waitUntilHeld();
    // qoStorageExit blocks the test thread until the worker ends, so another thread has to open
    // the gate.
    std::thread releaser([this] { releaseGate(); });
    qoStorageExit();
    releaser.join();
    EXPECT_EQ(readFile(savePath()), bytesOf(block));
    EXPECT_EQ(qoStorageStatus.initialised, 0);
    EXPECT_EQ(qoStorageStatus.workerAlive, 0);
    EXPECT_EQ(qoStorageStatus.operation, QO_STORAGE_IDLE);
    EXPECT_EQ(findTask("qoStorage::Save"), nullptr);
}

// The save file of each program sits beside it; ".exe" goes only when present.
TEST(SaveFileName, LinuxNames) {
    const char* cases[][2] = {
        {"/opt/game/quarn", "/opt/game/quarn_save.dat"},
        {"/opt/game/quarn_basic", "/opt/game/quarn_basic_save.dat"},
        {"/games/QUARN.EXE", "/games/QUARN_save.dat"},
        {"/games/quarn.Exe", "/games/quarn_save.dat"},
        {"/games/quarn.exec", "/games/quarn.exec_save.dat"},
        {"/games/quarnexe", "/games/quarnexe_save.dat"},
        {"/games/a.bin", "/games/a.bin_save.dat"},
        {"/q", "/q_save.dat"},
    };
    for (const auto& c : cases) {
        char name[64];
        ASSERT_EQ(qoStorageMakeFileName(c[0], name, sizeof(name)), 1) << c[0];
        EXPECT_STREQ(name, c[1]);
    }
    char name[64];
    EXPECT_EQ(qoStorageMakeFileName("", name, sizeof(name)), 0);
    // The size includes the ending zero: 24 characters need 25 bytes, and with 24 the call must
    // give 0.
    const size_t exact = std::strlen("/opt/game/quarn_save.dat") + 1;
    EXPECT_EQ(qoStorageMakeFileName("/opt/game/quarn", name, exact), 1);
    EXPECT_EQ(qoStorageMakeFileName("/opt/game/quarn", name, exact - 1), 0);

    char self[PATH_MAX];
    // readlink does not end the text with a zero, so one byte is kept free for the line below.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    char running[PATH_MAX];
    // No hooks are set in this test, so the name comes from the running program itself.
    ASSERT_EQ(qoStorageGetFileName(running, sizeof(running)), 1);
    EXPECT_EQ(std::string(running), std::string(self) + "_save.dat");
}

}  // namespace
