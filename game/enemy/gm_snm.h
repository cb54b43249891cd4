// Node-matrix capture: the node-hook list a model calls while it draws, and
// the capture block ("SNM SYS") that keeps the world matrices of chosen nodes
// for the object logic of the next frame. Bosses and the cut-scene place
// objects and effects at captured nodes (gm_boss.h).
#pragma once

#include <cstdint>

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

// Fills the block for n items (zeroed, framework heap) and hooks it on the
// owner's model.
void gmSnmInit(GM_SNM_WORK* block, GM_OBJ_WORK* owner, uint32_t n);
// The captured matrix of a node (0-31), added as the next item on its first
// request; null beyond the block's limits.
float* gmSnmGetMatrix(GM_SNM_WORK* block, int32_t node);
// Unhooks and frees; nothing unless the block is live.
void gmSnmRelease(GM_SNM_WORK* block);
