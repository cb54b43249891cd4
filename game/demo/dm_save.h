// The save window and the save event (scene 18).
//
// Loading and saving are always shown in a small framed message window, the
// game task "SAVE_TASK": it reads its two archives, opens, shows its message
// while the save storage works, stays at least a second and closes. One
// request may chain several steps (load, a message that waits for the decide
// button, a save), shown one after the other; the lowest step bit runs
// first. Screens start it with one call and poll dmSaveTaskIsDone. No window
// starts during the plays (scenes 6, 9, 11 and 17).
//
// The save event, after the staff roll, saves through the window on a black
// screen with the sound banks loaded for it and then goes to the title.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/demo/dm_screen.h"
#include "game/demo/dm_task_holder.h"

struct GS_TASK_HEADER;
struct KY_ANIM2D_NODE;
struct KY_TCB;

// Step bits of a request.
enum : uint32_t {
    DM_SAVE_LOAD = 0x01,          // read the save file; message part 8
    DM_SAVE_WAIT_DECIDE = 0x02,   // parts 9 and 1 until the decide button; no storage work
    DM_SAVE_WRITE = 0x04,         // save (argument, 0); part 10
    DM_SAVE_WRITE_ALWAYS = 0x08,  // save (argument, 1); part 10
    DM_SAVE_WRITE_EVENT = 0x10,   // the effects master from the game status, then as WRITE
};

// DM_SAVE_WORK::flags
constexpr uint32_t DM_SAVE_FINISHED = 0x1;
constexpr uint32_t DM_SAVE_DECIDED = 0x4;
constexpr uint32_t DM_SAVE_ANIM_DONE = 0x10;  // the open or close animation completed
constexpr uint32_t DM_SAVE_ABORT_NO_PAD = 0x80000000u;

// Module words: one window at a time.
extern GS_TASK_HEADER** dmSaveHolder;  // receives the window's header; null once ended
extern uint32_t dmSaveMode;
extern int32_t dmSaveArg;
extern int32_t dmSaveFrameStyle;  // frame texture 1; in layered drawing, the window runs its layer
extern int32_t dmSaveWithBanks;   // the window loads the sound banks and releases the menu sound
extern int32_t dmSaveBusy;        // 1 while a step's window is open

struct DM_SAVE_WORK;
using DM_SAVE_PROC = void (*)(DM_SAVE_WORK* work);

// The window's task work, zeroed at creation.
struct DM_SAVE_WORK {
    DM_SCREEN_ARC files[2];    // the window archive, the message archive of the language
    KY_ANIM2D_NODE* parts[4];  // message parts 8, 9, 10 and 1
    DM_SAVE_PROC input;        // the decide watch, or null
    DM_SAVE_PROC state;
    DM_SAVE_PROC draw;  // dmSaveTaskDraw while a step's window is up
    uint32_t flags;     // DM_SAVE_FINISHED ...
    uint32_t pending;   // step bits not done yet
    uint32_t shown;     // bit 0: the message is visible
    int32_t count;      // frames in the present state
    int32_t openCount;  // the open and close animation
    float scaleX, scaleY;
    int32_t type;     // bit number of the step shown
    int32_t layered;  // the 2D layer mode at creation
};

inline constexpr const char* DM_SAVE_WINDOW_FILE = "DEMO/CMN/D_CMN_WIN.KYB";
// The message archive of a language index (an index outside 0-5 counts as 1).
const char* dmSaveMessageFile(int32_t language);

// Nothing during the plays. Otherwise the window with these steps, saving
// with the argument, in the frame style.
void dmSaveTaskStart(uint32_t mode, int32_t saveArg, int32_t frameStyle);
// Also nothing without a current pad. The counters are stored into the save
// block; when it is unchanged since it was last read or written nothing more
// happens, else the window saves it.
void dmSaveTaskStartIfChanged(int32_t frameStyle);
// The same skips; counters stored; the event's save with the sound banks.
void dmSaveTaskStartSave();
// The task with the module words as they stand; the header goes to *dmSaveHolder.
void dmSaveTaskCreate();
// Lives carried and enemies defeated (each at most 1000) into the save block.
void dmSaveTaskStoreCounters();
// 1 when no save data is present or the save block equals its snapshot.
int dmSaveTaskIsUnchanged();
int dmSaveTaskIsDone();
int dmSaveTaskIsBusy();
// Draws the window: the frame box, and the step's message while visible.
void dmSaveTaskDraw(DM_SAVE_WORK* work);
// The running window's work, or null.
DM_SAVE_WORK* dmSaveTaskGetWork();

// The save event: a class object in the framework heap whose task runs
// Execute every frame.
class dmSaveEvent : public dmObject, public dmTaskHolder {
public:
    static void* operator new(size_t size) noexcept { return dmHeapNew(size); }
    static void operator delete(void* block) noexcept { dmHeapDelete(block); }

    dmSaveEvent();
    ~dmSaveEvent() override;
    void Execute(KY_TCB* task);

private:
    using State = void (dmSaveEvent::*)();
    void SetState(State next);
    void Cover();
    void WaitCover();
    void Save();
    void FadeBack();

    State state = nullptr;   // null: finished, the object deletes itself
    uint32_t count = 0;      // frames in the state, saturating
    uint32_t lastCount = 0;  // the count before this frame: 0 on a state's first frame
};

// Scene 18's start routine.
void dmSaveEventStart(void* param);
