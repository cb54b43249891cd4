#include "game/enemy/gm_ene_build.h"

// The enemy kinds come with their own issues; until then no kind builds or
// releases a model set.

void gmEneTolvBuild() {}
void gmEneTolvRelease() {}
void gmEneBelutaBuild() {}
void gmEneBelutaRelease() {}
void gmEneFeskBuild() {}
void gmEneFeskRelease() {}
void gmEneDuraxBuild() {}
void gmEneDuraxRelease() {}
void gmEneWaldixBuild() {}
void gmEneWaldixRelease() {}
void gmEnePlenthBuild() {}
void gmEnePlenthRelease() {}
void gmEneQuibBuild() {}
void gmEneQuibRelease() {}
void gmEneTirnBuild() {}
void gmEneTirnRelease() {}
void gmEneZoprimBuild() {}
void gmEneZoprimRelease() {}
void gmEneZopzopBuild() {}
void gmEneZopzopRelease() {}
void gmEneVoshBuild() {}
void gmEneVoshRelease() {}
void gmEneVordelBuild() {}
void gmEneVordelRelease() {}
void gmEneWepaBuild() {}
void gmEneWepaRelease() {}
void gmEneNuskBuild() {}
void gmEneNuskRelease() {}
