// Node-matrix capture: the node-hook list a model calls while it draws, and
// the capture block ("SNM SYS") that keeps the world matrices of chosen nodes
// for the object logic of the next frame. Bosses and the cut-scene place
// objects and effects at captured nodes (gm_boss_node.h).
//
// A model record's node hook is its afterMotionProc: the object drawing calls
// it on the game thread once the node motions are applied, with the object's
// transform on top of the matrix stack.
#pragma once

#include <cstdint>

#include "game/include/gm_fx32.h"

struct GM_OBJ_WORK;
struct KY_MOTION_INST;
struct ZUS_OBJECT;

struct GM_NODE_HOOK;
using GM_NODE_HOOK_PROC = void (*)(KY_MOTION_INST* motion, ZUS_OBJECT* object, void* user);

struct GM_NODE_HOOK {
    GM_NODE_HOOK* next;
    GM_NODE_HOOK* prev;
    GM_NODE_HOOK_PROC routine;  // null in the tail terminator
    void* user;
};

// Between a head and a tail terminator of the same shape.
struct GM_NODE_HOOK_LIST {
    GM_NODE_HOOK head;
    GM_NODE_HOOK tail;
};

struct GM_SNM_ITEM {
    int32_t node;
    float mtx[16];  // world space, row-vector layout; zero until captured
};

// The capture hook: its user data is itself.
struct GM_SNM_CAPTURE {
    GM_NODE_HOOK hook;
    uint16_t count;
    uint16_t max;
    GM_SNM_ITEM* items;
};

constexpr int GM_SNM_NODES = 32;

struct GM_SNM_WORK {
    char tag[8];  // "SNM SYS" while live
    uint32_t capacity;
    uint32_t spare;
    GM_NODE_HOOK_LIST hooks;
    GM_SNM_CAPTURE capture;
    int32_t slot[GM_SNM_NODES];  // node index to item, -1 none
    GM_OBJ_WORK* owner;
};

// The routine the model calls, with a GM_NODE_HOOK_LIST as its argument:
// each hook from the first on, up to the tail.
void gmNodeHookDispatch(KY_MOTION_INST* motion, ZUS_OBJECT* object, uintptr_t list);
// Links a hook in front of the list's tail.
void gmNodeHookAppend(GM_NODE_HOOK_LIST* list, GM_NODE_HOOK* hook);

// Fills the block for n items (zeroed, framework heap) and hooks it on the
// owner's model.
void gmSnmInit(GM_SNM_WORK* block, GM_OBJ_WORK* owner, uint32_t n);
// The capture hook's routine: the world matrix of every item's node from the
// motion's current pose and the transform on top of the calling thread's
// matrix stack (user: the GM_SNM_CAPTURE).
void gmSnmCapture(KY_MOTION_INST* motion, ZUS_OBJECT* object, void* user);
// The captured matrix of a node (0-31), added as the next item on its first
// request; null (with a line) beyond the block's limits.
float* gmSnmGetMatrix(GM_SNM_WORK* block, int32_t node);
// Places an object at a captured matrix: its position from the translation
// (y negated) and its model turned by the matrix's rotation.
void gmSnmSetObjectToMatrix(GM_OBJ_WORK* obj, const float* matrix);
// Unhooks and frees; nothing unless the block is live.
void gmSnmRelease(GM_SNM_WORK* block);
// Unhooks every node hook of the object's model.
void gmBossClearNodeHooks(GM_OBJ_WORK* obj);

// Model space to FX32 pixels, rounded half away from zero.
FX32 gmSnmToFx(float value);
