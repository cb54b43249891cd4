// Start-up logo screens: studio logo (scene 13), rating logo (14), controls
// explanation (15) and start-up notice (16). One pattern serves all four: a
// file-list task loads the screen's archive, a build task waits for its
// textures, a main task shows its parts between a fade in and a fade out,
// and a flush task releases the textures; then the scene leaves by exit 0.
// The members differ only by the data of one table (dm_logo_table.cpp).
#pragma once

#include <cstdint>

#include "game/demo/dm_screen.h"

struct GS_TASK_HEADER;
struct KY_ANIM2D_NODE;

enum : int32_t {
    DM_LOGO_STUDIO = 0,
    DM_LOGO_RATING = 1,
    DM_LOGO_NOTICE = 2,
    DM_LOGO_CONTROLS = 3,
    DM_LOGO_MAKER = 4,  // the maker logo (scene 2): the pattern with a 3D scene (dm_maker_logo)
    DM_LOGO_SCREENS = 5,
};

constexpr int DM_LOGO_MAX_PARTS = 8;

struct DM_LOGO_WORK;
struct DM_LOGO_HOOKS;

// How a screen may be cut short.
enum : int32_t {
    DM_LOGO_SKIP_NONE = 0,
    DM_LOGO_SKIP_DECIDE_OR_START = 1,  // the menu decide button or start (0x10), any pad
    DM_LOGO_SKIP_FACE = 2,             // one of the face buttons 0x1000-0x8000, any pad
};

// One member of the family: what differs from screen to screen.
struct DM_LOGO_DEF {
    const char* fileListName;
    const char* buildName;
    const char* mainName;
    const char* flushName;
    // The archive by language index 0-5 (JP, US, FR, IT, GE, SP); the second
    // set on a screen that is not wide, when the screen has one.
    const char* paths[6];
    const char* narrowPaths[6];
    int32_t parts;
    int32_t fadeInFromWhite;  // 1 opaque white to clear, 0 opaque black to clear
    int32_t fadeInFrames;
    int32_t holdFrames;  // from the end of the fade in to the fade out; -1 until skipped
    int32_t skipKind;    // DM_LOGO_SKIP_*
    int32_t skipFrom;    // the hold frame from which the skip is allowed
    int32_t skipFadeFrames;
    int32_t fadeOutFrames;       // to opaque white
    int32_t objectSystem;        // starts the object system and the white clear colour
    const DM_LOGO_HOOKS* hooks;  // what a member adds to the pattern, or null
};

// A member with more in it than the pattern adds these (any may be null).
struct DM_LOGO_HOOKS {
    const char* (*path)();                       // its archive
    void (*start)();                             // at the scene start
    void (*addFiles)(GS_TASK_HEADER* loadList);  // its other files, after the archive
    int (*filesPresent)();                       // they are loaded
    void (*build)();                             // at the build step
    int (*built)();                              // polled with the textures
    void (*setUp)(DM_LOGO_WORK* work);           // the main step instead of the pattern's
    int (*partsRun)(const DM_LOGO_WORK* work);   // the parts advance this frame
    void (*finish)(DM_LOGO_WORK* work);          // when finished, before the wind-down
    void (*windDown)(DM_LOGO_WORK* work);        // after the three runs
    int (*canFlush)();                           // the flush step waits for it
    void (*flush)();                             // at the flush step
    int (*flushed)();                            // the flush task waits for it
    void (*freeFiles)();                         // with the archive
};

extern const DM_LOGO_DEF dmLogoDefs[DM_LOGO_SCREENS];

// DM_LOGO_WORK::flags
constexpr uint32_t DM_LOGO_SKIP_ALLOWED = 0x1;
constexpr uint32_t DM_LOGO_SKIPPED = 0x2;
constexpr uint32_t DM_LOGO_FINISHED = 0x4;

using DM_LOGO_PROC = void (*)(DM_LOGO_WORK* work);

// The main task's work.
struct DM_LOGO_WORK {
    int32_t screen;
    uint32_t flags;  // DM_LOGO_SKIP_ALLOWED ...
    int32_t counter;
    KY_ANIM2D_NODE* parts[DM_LOGO_MAX_PARTS];
    DM_LOGO_PROC state;
    int32_t windDownRuns;
};

// Module state of one screen; it outlives the scene so that a revisit finds
// the textures still built.
struct DM_LOGO_MODULE {
    GS_TASK_HEADER* loadList;  // cleared by the load list when it ends
    GS_TASK_HEADER* fileList;
    GS_TASK_HEADER* build;
    GS_TASK_HEADER* flush;
    GS_TASK_HEADER* main;
    DM_SCREEN_ARC arc;
    int32_t built;
    int32_t buildStarted;
    const char* path;
};

// The scene start routines.
void dmLVeltStart(void* param);
void dmRatingLogoStart(void* param);
void dmControlsStart(void* param);
void dmNoticeStart(void* param);
// The maker logo's start (dm_maker_logo.cpp) runs the pattern for its member.
void dmLogoStart(int32_t screen);
// Marks the main task finished (the maker logo's states end it).
void dmLogoFinish(DM_LOGO_WORK* work);

// Records the white primitive material for the draw thread (the state is
// the draw thread's; the game thread never writes it).
void dmLogoPushWhiteMaterial();

// At program exit, with the device held: the screens' textures still built
// (they outlive their scenes) go with the device.
void dmLogoReleaseTexturesNow();

// The archive a screen loads for the present language and screen.
const char* dmLogoPath(int32_t screen);
// For tests and callers: a screen's state and its main task's work (null
// while no main task runs).
const DM_LOGO_MODULE* dmLogoModule(int32_t screen);
const DM_LOGO_WORK* dmLogoWork(int32_t screen);
