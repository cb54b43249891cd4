// Object resources: the resource table and the model, sprite and effect
// records an object may carry.
#pragma once

#include <cstdint>

struct GM_OBJ_MODEL;
struct GM_OBJ_SPRITE;
struct GM_OBJ_EFFECT;
struct GM_OBJ_WORK;
struct ZUS_TEXLIST;

// Takes over the table kept from the previous play (its count wins), or
// allocates count zeroed slots; resTable and resCount are set.
void objResTableCreate(int32_t count);
// Frees the resource table; resCount 0.
void objResTableFree();

// Models.
// 1 once the model exists (queued motion loads then run), 0 while loading.
int objModelIsReady(GM_OBJ_MODEL* model);
// Destroys the motion instance and gives up the node and material motions.
void objModelFreeMotions(GM_OBJ_MODEL* model);
// Frees the model object and the texture data.
void objModelFreeData(GM_OBJ_MODEL* model);
// Queues the release of the model's buffers and texture list.
void objModelStartRelease(GM_OBJ_MODEL* model);
// 1 once a started release has run (the data is then freed and the request
// is -1), 0 while it waits.
int objModelRelease(GM_OBJ_MODEL* model);

// Sprites.
void objSpriteClear(GM_OBJ_SPRITE* sprite);
// Clears the record; with an archive its member becomes the animation data,
// built at once.
void objSpriteSetup(GM_OBJ_SPRITE* sprite, void* archive, int32_t member, ZUS_TEXLIST* texList,
                    int32_t part, int32_t asNode);
// Builds the runtime animation at time 0.
void objSpriteBuild(GM_OBJ_SPRITE* sprite);
// Sets up the record given, else the object's own (a new one, owned, when it
// has none); null when there is no heap room.
GM_OBJ_SPRITE* objAttachSprite(GM_OBJ_WORK* obj, GM_OBJ_SPRITE* record, void* archive,
                               int32_t member, ZUS_TEXLIST* texList, int32_t part, int32_t asNode);
int objSpriteIsReady(GM_OBJ_SPRITE* sprite);
// Frees the sprite's 2D animation instance.
void objSpriteFreeAnim(GM_OBJ_SPRITE* sprite);
// Starts releasing the sprite's texture list: 1 when it had one.
int objSpriteStartRelease(GM_OBJ_SPRITE* sprite);
// 1 once no texture-list release is pending.
int objSpriteFinishRelease(GM_OBJ_SPRITE* sprite);

// Effects.
// Frees the effect record's members.
void objEffectFreeMembers(GM_OBJ_EFFECT* effect);
// Start the release of the texture list and of the mesh model: 1 when the
// record had one.
int objEffectStartTexRelease(GM_OBJ_EFFECT* effect);
int objEffectStartMeshRelease(GM_OBJ_EFFECT* effect);
// 1 once no release of that kind is pending.
int objEffectFinishTexRelease(GM_OBJ_EFFECT* effect);
int objEffectFinishMeshRelease(GM_OBJ_EFFECT* effect);
// Kills the effect instance and forgets it.
void objEffectKillInst(GM_OBJ_EFFECT* effect);
