#include "library/morwell/source/library/ky_anim2d.h"

#include <cstring>

// The least form of the 2D layer: KYA data stay as stored, no node is ever
// made and the draw list stays empty.

uint16_t kyAnim2DDrawPriority = 4096;
int32_t kyAnim2DLayerMode = 0;
uint32_t kyAnim2DLayerKey = 0;

// Stands for the KYA preparation for now: prepares nothing.
int kyKyaRelocate(void*) { return 0; }
int kyKyaRelocateInBlock(void*, size_t) { return 0; }

// Stand for the runtime block for now.
void kyAnim2DInit() {}
void kyAnim2DTerm() {}

// Stand for the runtime for now: no node is made.
KY_ANIM2D_NODE* kyAnim2DCreatePart(void*, int, float) { return nullptr; }
void kyAnim2DFree(KY_ANIM2D_NODE*) {}
void kyAnim2DSetTime(KY_ANIM2D_NODE*, float) {}
void kyAnim2DAdvance(KY_ANIM2D_NODE*, float) {}

// Stand for the compose stack for now: one scratch entry.
KY_ANIM2D_COMPOSE* kyAnim2DComposePush() {
    static KY_ANIM2D_COMPOSE scratch;
    scratch = {0, 0, 0, 0xFFFFFFFFu, 0, 1, 1, 1, 1, 0};
    return &scratch;
}
void kyAnim2DComposePop() {}

// Stands for the current texture list for now.
void kyAnim2DSetTexList(ZUS_TEXLIST*) {}

// Stand for the draw list for now: nothing is queued.
int kyAnim2DQueueTree(KY_ANIM2D_NODE*) { return 0; }
void kyAnim2DUnqueueTree(KY_ANIM2D_NODE*) {}

void kyAnim2DSortDrawList() {}

void kyAnim2DFlush() {}

void kyAnim2DClearDrawList() {}

void kyAnim2DSetCamera() {}

// Stand for the texture-list loader for now: it keeps its archive and
// reports a list loaded and released at once.
void kyTxbListInit(KY_TXB_LIST* loader, void* archive) {
    if (loader == nullptr || archive == nullptr)
        return;
    std::memset(loader, 0, sizeof *loader);
    loader->request = -1;
    loader->archive = archive;
}
void kyTxbListLoad(KY_TXB_LIST*) {}
int kyTxbListIsLoaded(KY_TXB_LIST* loader) { return loader != nullptr ? 1 : 0; }
ZUS_TEXLIST* kyTxbListGet(KY_TXB_LIST* loader) {
    return loader != nullptr ? loader->list : nullptr;
}
void kyTxbListRelease(KY_TXB_LIST*) {}
int kyTxbListIsReleased(KY_TXB_LIST*) { return 1; }
