// The enemy kinds' model-set steps: one build and one release routine per
// kind, which the stage build and release routines call in their listed
// order. Tolv, the enemy of every zone, builds two sets; Waldix builds its
// own set and the one of its second model file, with its textures.
#pragma once

void gmEneTolvBuild();
void gmEneTolvRelease();
void gmEneBelutaBuild();
void gmEneBelutaRelease();
void gmEneFeskBuild();
void gmEneFeskRelease();
void gmEneDuraxBuild();
void gmEneDuraxRelease();
void gmEneWaldixBuild();
void gmEneWaldixRelease();
void gmEnePlenthBuild();
void gmEnePlenthRelease();
void gmEneQuibBuild();
void gmEneQuibRelease();
void gmEneTirnBuild();
void gmEneTirnRelease();
void gmEneZoprimBuild();
void gmEneZoprimRelease();
void gmEneZopzopBuild();
void gmEneZopzopRelease();
void gmEneVoshBuild();
void gmEneVoshRelease();
void gmEneVordelBuild();
void gmEneVordelRelease();
void gmEneWepaBuild();
void gmEneWepaRelease();
void gmEneNuskBuild();
void gmEneNuskRelease();
