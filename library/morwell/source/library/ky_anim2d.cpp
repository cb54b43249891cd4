#include "library/morwell/source/library/ky_anim2d.h"

#include <cstdio>
#include <cstring>

#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_txb.h"
#include "library/zu/zu_texture.h"

// The least form of the 2D layer: KYA data stay as stored, no node is ever
// made and the draw list stays empty. The texture-list loader is complete.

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

// ---- the texture-list loader ----

void kyTxbListInit(KY_TXB_LIST* loader, void* archive) {
    if (loader == nullptr || archive == nullptr)
        return;
    std::memset(loader, 0, sizeof *loader);
    loader->request = -1;
    loader->archive = archive;
    KY_ARC_ENTRY* entry = nullptr;
    loader->bundle = kyArcFindByExtension(archive, "txb", nullptr, &entry);
    if (loader->bundle == nullptr)
        loader->bundle = kyArcFindByExtension(archive, "TXB", nullptr, &entry);
}

void kyTxbListLoad(KY_TXB_LIST* loader) {
    if (loader == nullptr || loader->bundle == nullptr || loader->archive == nullptr ||
        loader->list != nullptr || loader->request != -1)
        return;
    const KY_TXB_TABLE* table = kyTxbGetTable(loader->bundle);
    if (table == nullptr) {
        std::fprintf(stderr, "kyTxbListLoad: the texture bundle is not prepared\n");
        return;
    }
    const int count = static_cast<int>(table->count);
    loader->block = kyHeapAlloc(zuCalcTexListSize(count), KY_HEAP_MODE_HIGH);
    if (loader->block == nullptr)
        return;
    zuInitTexList(&loader->list, count, loader->block);
    loader->request = kyTextureListLoadQueued(loader->list, table, "", loader->archive);
}

int kyTxbListIsLoaded(KY_TXB_LIST* loader) {
    if (loader == nullptr || loader->list == nullptr)
        return 0;
    if (loader->request != -1 && kyDrawReqIsDone(loader->request))
        loader->request = -1;
    return loader->request == -1 ? 1 : 0;
}

ZUS_TEXLIST* kyTxbListGet(KY_TXB_LIST* loader) {
    return loader != nullptr && loader->request == -1 ? loader->list : nullptr;
}

void kyTxbListRelease(KY_TXB_LIST* loader) {
    if (loader == nullptr || loader->list == nullptr)
        return;
    if (loader->request != -1 && kyDrawReqIsDone(loader->request))
        loader->request = -1;
    if (loader->request != -1)
        return;  // still loading
    loader->request = kyTextureListRelease(loader->list);
    loader->list = nullptr;
}

int kyTxbListIsReleased(KY_TXB_LIST* loader) {
    if (loader == nullptr || loader->block == nullptr || loader->request == -1)
        return 1;
    if (!kyDrawReqIsDone(loader->request))
        return 0;
    kyHeapFree(loader->block);
    std::memset(loader, 0, sizeof *loader);
    loader->request = -1;
    return 1;
}

void kyTxbListReleaseNow(KY_TXB_LIST* loader) {
    if (loader == nullptr)
        return;
    if (loader->list != nullptr) {
        KY_DRAW_REQ req;
        req.type.store(KY_REQ_RELEASE_TEXTURES);
        std::memset(req.param, 0, sizeof req.param);
        req.param[0] = reinterpret_cast<uintptr_t>(loader->list);
        kyReqReleaseTextures(&req);
    }
    kyHeapFree(loader->block);
    std::memset(loader, 0, sizeof *loader);
    loader->request = -1;
}
