#include "game/stage/gm_deco.h"

#include <cstring>

#include "game/stage/gm_stage_load.h"

// The decorations come with the stage world; until then a stage has none,
// and only the archive the loader stores is kept and freed.

void gmDecoInitHolder() {}
void gmDecoPostRelease() {}
void gmDecoSetupLight() {}

namespace {
GM_DECO_ARC decoArc = {};
}  // namespace

GM_DECO_ARC* gmDecoArc = nullptr;

void gmDecoInitArchive() {
    std::memset(&decoArc, 0, sizeof(decoArc));
    gmDecoArc = &decoArc;
}

void gmDecoBuildModels() {}
void gmDecoReleaseModels() {}

void gmDecoFreeFiles() {
    if (gmDecoArc == nullptr)
        return;
    gmStageFreeHolderArchive(&gmDecoArc->archive, &gmDecoArc->archiveSize);
    gmDecoArc = nullptr;
}
