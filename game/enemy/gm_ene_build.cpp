// The enemy kinds' model-set steps: each build queues the kind's sets from its
// resource slots into the kind's holder; each release hands them back.
#include "game/enemy/gm_ene_build.h"

#include "game/enemy/gm_ene_kind.h"

GM_ENE_KIND_SETS gmEneKindSets[GM_ENE_KIND_COUNT];

namespace {

// Option words of the enemy sets: A 0, B 4; the glass enemy's first set
// B 0x4000004.
constexpr uint32_t kOptionB = 4;
constexpr uint32_t kWaldixOptionB = 0x4000004;

void buildSet(int32_t kind, int32_t set, int32_t modelSlot, uint32_t optionB = kOptionB) {
    GM_ENE_KIND_SETS& holder = gmEneKindSets[kind];
    gmStageBuildSet(&holder.sets[set], modelSlot, gmEneKindTable[kind].textureSlot, 0, optionB);
    holder.named = false;
}

void build(int32_t kind) { buildSet(kind, 0, gmEneKindTable[kind].modelSlot); }

void release(int32_t kind) {
    for (GM_MODEL_SET& set : gmEneKindSets[kind].sets)
        if (set.records != nullptr)
            gmStageReleaseSet(&set);
    gmEneKindSets[kind] = GM_ENE_KIND_SETS{};
}

}  // namespace

// The spike ball's second set is the same files queued again; the type that
// spikes binds its material motion to its own records.
void gmEneTolvBuild() {
    build(GM_ENE_KIND_TOLV);
    buildSet(GM_ENE_KIND_TOLV, 1, gmEneKindTable[GM_ENE_KIND_TOLV].modelSlot);
}
void gmEneTolvRelease() { release(GM_ENE_KIND_TOLV); }
void gmEneBelutaBuild() { build(GM_ENE_KIND_BELUTA); }
void gmEneBelutaRelease() { release(GM_ENE_KIND_BELUTA); }
void gmEneFeskBuild() { build(GM_ENE_KIND_FESK); }
void gmEneFeskRelease() { release(GM_ENE_KIND_FESK); }
void gmEneDuraxBuild() { build(GM_ENE_KIND_DURAX); }
void gmEneDuraxRelease() { release(GM_ENE_KIND_DURAX); }
// The glass enemy: its own set, then the second model file's with the same
// textures.
void gmEneWaldixBuild() {
    const GM_ENE_KIND_ROW& row = gmEneKindTable[GM_ENE_KIND_WALDIX];
    buildSet(GM_ENE_KIND_WALDIX, 0, row.modelSlot, kWaldixOptionB);
    buildSet(GM_ENE_KIND_WALDIX, 1, row.extraSlot);
}
void gmEneWaldixRelease() { release(GM_ENE_KIND_WALDIX); }
void gmEnePlenthBuild() { build(GM_ENE_KIND_PLENTH); }
void gmEnePlenthRelease() { release(GM_ENE_KIND_PLENTH); }
void gmEneQuibBuild() { build(GM_ENE_KIND_QUIB); }
void gmEneQuibRelease() { release(GM_ENE_KIND_QUIB); }
void gmEneTirnBuild() { build(GM_ENE_KIND_TIRN); }
void gmEneTirnRelease() { release(GM_ENE_KIND_TIRN); }
void gmEneZoprimBuild() { build(GM_ENE_KIND_ZOPRIM); }
void gmEneZoprimRelease() { release(GM_ENE_KIND_ZOPRIM); }
void gmEneZopzopBuild() { build(GM_ENE_KIND_ZOPZOP); }
void gmEneZopzopRelease() { release(GM_ENE_KIND_ZOPZOP); }
void gmEneVoshBuild() { build(GM_ENE_KIND_VOSH); }
void gmEneVoshRelease() { release(GM_ENE_KIND_VOSH); }
void gmEneVordelBuild() { build(GM_ENE_KIND_VORDEL); }
void gmEneVordelRelease() { release(GM_ENE_KIND_VORDEL); }
void gmEneWepaBuild() { build(GM_ENE_KIND_WEPA); }
void gmEneWepaRelease() { release(GM_ENE_KIND_WEPA); }
void gmEneNuskBuild() { build(GM_ENE_KIND_NUSK); }
void gmEneNuskRelease() { release(GM_ENE_KIND_NUSK); }
