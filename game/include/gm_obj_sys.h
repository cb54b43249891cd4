// The shared state of the object system: one static record, zeroed and set
// up by objSystemInit.
#pragma once

#include <cstdint>

#include "game/include/gm_obj_work.h"
#include "library/zu/zu_light.h"

struct GM_RES_SLOT;

struct GM_OBJ_POINT {
    FX32 x, y;
};

constexpr int GM_OBJ_LIGHT_SLOTS = 8;

struct GM_OBJ_LIGHT_SLOT {
    uint32_t on;
    ZUS_LIGHT light;
};

// The drawing environment: models copy it at set-up, and each frame the
// object manager hands the draw thread a copy of it for the draw handlers.
struct GM_OBJ_DRAW_ENV {
    float defColour[4];  // colour multiply and alpha of models without their own
    float defAdd[4];     // colour add
    float ambient[3];
    GM_OBJ_LIGHT_SLOT lights[GM_OBJ_LIGHT_SLOTS];
    uint32_t lightMask;  // bit i: light slot i lit
};

// The option words objSystemInit gives every model the object system creates.
constexpr uint32_t GM_OBJ_MODEL_OPT_A = 0x10000;
constexpr uint32_t GM_OBJ_MODEL_OPT_B = 2;

struct GM_OBJ_SYS {
    GM_OBJ_VEC globalScale;   // scales positions and sizes of everything drawn
    GM_OBJ_VEC worldScale;    // scales sizes (models, hit rectangles) but not positions
    FX32 frameStep;           // game time per frame; 4096 = normal speed
    GM_OBJ_POINT moveOffset;  // added to every object's x and y velocity
    uint32_t screenWord;      // set by the screens, never read
    int32_t wholeFrames;      // whole part of frameTime
    FX32 frameTime;           // game time accumulated from frameStep
    uint32_t flags;           // GM_SYS_*
    int16_t viewW;            // view size in pixels
    int16_t viewH;
    int16_t rangeW;  // range-check window size in pixels
    int16_t rangeH;
    int32_t freezeOwner;      // 2 after objFreezeRequest, -1 after objFreezeClear
    float screenH0;           // the two floats given to objSystemInit
    float screenH;            // sets the orthographic view height
    uint32_t camWords[4];     // kept for the camera: its screen origin, now and before
    GM_OBJ_POINT camPos;      // top-left corner of the view in pixels
    GM_OBJ_POINT prevCamPos;  // before the last change
    int32_t camIndex;         // camera of the object pass; -1 none
    int32_t camMode;          // projection mode of the object pass
    uint32_t modelOptA;       // OR-ed into every model creation (GM_OBJ_MODEL_OPT_A)
    uint32_t modelOptB;
    uint32_t runFlagsA;  // OR-ed into every object draw played by the layer plan
    uint32_t runFlagsB;
    GM_OBJ_DRAW_ENV env;
    int8_t ledgeMargin;  // pixels, read by the terrain probes; 5 after init
    GM_RES_SLOT* resTable;
    int32_t resCount;
    GM_OBJ_WORK* head;  // ends of the object list
    GM_OBJ_WORK* tail;
    void* sparePointer;  // not used by the object system
    void (*hookFrameBegin)();
    void (*hookFrameEnd)();
    void (*spareHook)();         // never set
    GM_OBJ_PROC hookCollide;     // terrain step of objects whose collideProc is null
    GM_OBJ_PROC hookBeforeMove;  // every running object, before its pushes
    GM_OBJ_PROC hookAfterLast;   // every running object, after its last routine
    GM_OBJ_PROC hookAfterHit;    // after an object's hit check
    GM_OBJ_VEC effScale;         // globalScale x worldScale, each frame
    GM_OBJ_VEC effScaleInv;      // 4096 x 4096 / effScale, rounded, each frame
    FX32 spareScales[6];         // 4096 at init; the screens set the last three
    int32_t camIndex2;           // the stage's second camera
    float viewFactors[3];        // set by the screens (the maker logo's 0.8), never read
};

extern GM_OBJ_SYS gmObjSys;
