// Draw-thread requests: device work asked for by the game thread, queued in a
// ring, published at the list swap and run after the frame's list was drawn.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int KY_DRAW_REQ_COUNT = 128;      // the ring
constexpr int KY_DRAW_REQ_OVERFLOW = 1024;  // requests that found the ring full
constexpr int KY_DRAW_REQ_WORDS = 11;

// One entry: the type (0 once handled) and eleven parameter words, each wide
// enough for a pointer. The handler clears the type with release order;
// requesters read it with acquire order before they read the outputs.
struct KY_DRAW_REQ {
    std::atomic<int32_t> type;
    uintptr_t param[KY_DRAW_REQ_WORDS];
};

enum {
    KY_REQ_NONE = 0,
    KY_REQ_CREATE_TEXTURE = 1,
    KY_REQ_RELEASE_TEXTURES = 2,
    KY_REQ_BUILD_OBJECT = 3,
    KY_REQ_RELEASE_OBJECT = 4,
    KY_REQ_OBJECT_SHADERS = 5,
    KY_REQ_CLEAR_SHADER_CACHE = 6,
    KY_REQ_LOAD_SHADER_SET = 7,
    KY_REQ_COMPILE_SHADER = 8,
    KY_REQ_CREATE_SHADER = 9,
    KY_REQ_RELEASE_SHADER = 10,
    KY_REQ_CREATE_TEXTURE_FROM_FILE = 11,
    KY_REQ_RELEASE_ONE = 12,
};

// Game thread: queues a request (parameters: eleven words, or null for
// zeros) and returns its index for kyDrawReqIsDone. A request that finds the
// ring full waits in the overflow list (indices from 128 on) and runs after
// the ring's requests; never is an unfinished request overwritten. Only when
// the overflow list is full too is a request refused: it is reported, and the
// index returned reads as done with the requester's outputs left unset.
int kyDrawRequest(int type, const uintptr_t* params);
int kyDrawReqIsDone(int index);
// Draw thread, once per drawn frame after the scene has ended.
void kyDrawReqRunAll();
// Requests queued since the last swap plus those published and not yet run.
int kyDrawReqBacklog();

// Called by the command lists: under the command-list lock, at the swap and
// when the lists are set up.
void kyDrawReqPublish();
void kyDrawReqClear();

// The handlers, by request type.
void kyReqNone(KY_DRAW_REQ* req);
void kyReqCreateTexture(KY_DRAW_REQ* req);
void kyReqReleaseTextures(KY_DRAW_REQ* req);
void kyReqBuildObject(KY_DRAW_REQ* req);
void kyReqReleaseObject(KY_DRAW_REQ* req);
void kyReqObjectShaders(KY_DRAW_REQ* req);
void kyReqClearShaderCache(KY_DRAW_REQ* req);
void kyReqLoadShaderSet(KY_DRAW_REQ* req);
void kyReqCompileShader(KY_DRAW_REQ* req);
void kyReqCreateShader(KY_DRAW_REQ* req);
void kyReqReleaseShader(KY_DRAW_REQ* req);
void kyReqCreateTextureFromFile(KY_DRAW_REQ* req);
void kyReqReleaseOne(KY_DRAW_REQ* req);
