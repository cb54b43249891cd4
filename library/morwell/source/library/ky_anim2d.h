// 2D animation: KYA files, the runtime that evaluates their node trees and
// parts, the texture-list loader of a 2D animation archive, and sprite
// drawing of the evaluated parts.
#pragma once

#include <cstddef>
#include <cstdint>

struct ZUS_TEXLIST;
struct KY_ANIM2D_NODE;
struct KY_ANIM2D_PART;

// The "KYA" member handler: prepares a KYA file in place. 1 when prepared;
// 0 for another tag or data prepared before. The sized form reads nothing
// outside the member (-1 when it refuses it).
int kyKyaRelocate(void* data);
int kyKyaRelocateInBlock(void* data, size_t size);

// The runtime block, from the game's boot to its shutdown.
void kyAnim2DInit();
void kyAnim2DTerm();

// Null when the index is out of range or the pools are full.
KY_ANIM2D_NODE* kyAnim2DCreatePart(void* kya, int part, float time);
void kyAnim2DFree(KY_ANIM2D_NODE* node);
void kyAnim2DSetTime(KY_ANIM2D_NODE* node, float time);
void kyAnim2DAdvance(KY_ANIM2D_NODE* node, float step);

// The compose stack: push a copy of the top entry (returned), change it,
// create, advance or queue, pop.
struct KY_ANIM2D_COMPOSE {
    float x, y, z;
    uint32_t mulColor;
    uint32_t addColor;
    float posScaleX, posScaleY;
    float sizeScaleX, sizeScaleY;
    float rotation;  // degrees
};
KY_ANIM2D_COMPOSE* kyAnim2DComposePush();
void kyAnim2DComposePop();

// The texture list handed to the parts created or advanced from now on.
void kyAnim2DSetTexList(ZUS_TEXLIST* list);

// The draw list: queue a node's tree, take parts out again.
int kyAnim2DQueueTree(KY_ANIM2D_NODE* node);
void kyAnim2DUnqueueTree(KY_ANIM2D_NODE* node);

// Game thread: orders the draw list far to near (equal depths keep their
// order), records it for drawing, and empties it.
void kyAnim2DSortDrawList();
void kyAnim2DFlush();
void kyAnim2DClearDrawList();

// Draw mode words: the callback priority of a callback-mode flush, the mode
// (0 callback, else layer key) and the layer key of layer-key mode.
extern uint16_t kyAnim2DDrawPriority;
extern int32_t kyAnim2DLayerMode;
extern uint32_t kyAnim2DLayerKey;

// Draw thread: the fixed 2D camera over the 1280 x 720 canvas.
void kyAnim2DSetCamera();

// The texture-list loader of a 2D animation archive: its first "txb" (else
// "TXB") member, the list laid out from it and the pending request.
struct KY_TXB_LIST {
    ZUS_TEXLIST* list;
    void* block;      // framework heap
    int32_t request;  // -1 none
    void* archive;
    void* bundle;
};
void kyTxbListInit(KY_TXB_LIST* loader, void* archive);
void kyTxbListLoad(KY_TXB_LIST* loader);
int kyTxbListIsLoaded(KY_TXB_LIST* loader);
ZUS_TEXLIST* kyTxbListGet(KY_TXB_LIST* loader);
void kyTxbListRelease(KY_TXB_LIST* loader);
int kyTxbListIsReleased(KY_TXB_LIST* loader);
// At shutdown, on the thread that holds the device: the textures go at once,
// whatever is pending, and the loader is cleared.
void kyTxbListReleaseNow(KY_TXB_LIST* loader);

// Least body until the runtime's pools land: sets the high-water marks of the
// two pools, the draw list and the two stacks to 0.
inline void kyAnim2DResetHighWater() {}
