// Object resources: the resource table whose slots share loaded files and
// archive members by reference count, and the model, sprite and effect
// records an object may carry, with their load, ready and release steps over
// draw-thread requests.
//
// Every operation that receives an archive first checks it
// (objResCheckArchive); a failing check gives null, -1 or nothing, as stated.
#pragma once

#include <cstdint>

struct GM_OBJ_WORK;
struct GM_OBJ_MODEL;
struct GM_OBJ_SPRITE;
struct GM_OBJ_EFFECT;
struct GM_RES_SLOT;
struct ZUS_TEXLIST;

// ---- archives ----

// 1 when the data is a KYB archive ready for look-ups, else 0. One not yet
// relocated is relocated bounded by its size: the size given, else that of
// the resource slot holding it; without either it is refused. One marked
// relocated is checked as it stands when its size is known, else taken as
// its loader prepared it (with the sized forms). A refused archive gets one
// line, naming `name` (else its slot), and stays refused: later checks give
// 0 at once and silently. A loader that keeps an archive outside the slots
// prepares it here once, with its size and file name.
int objResCheckArchive(void* archive, uint32_t size = 0, const char* name = nullptr);

// ---- the resource table ----

// Takes over the table kept from the previous play (its count wins), or
// allocates count zeroed slots; resTable and resCount are set.
void objResTableCreate(int32_t count);
// Frees the resource table; resCount 0.
void objResTableFree();
// Slot n, or null outside the table.
GM_RES_SLOT* objResSlotAt(int32_t n);

// The member of that name of the archive, or without an archive the file of
// that name loaded whole (at most 127 characters; a longer name fails with
// one line). A filled slot gets one more reference and gives its own data;
// an empty one is filled (archive data with refs 0x8001). *size (when given)
// receives the data's bytes.
void* objResGetByName(void* archive, GM_RES_SLOT* slot, const char* name, uint32_t* size = nullptr);
// The same by member index.
void* objResGetByIndex(void* archive, GM_RES_SLOT* slot, int32_t member, uint32_t* size = nullptr);
// One more reference when the slot holds data.
void objResAddRef(GM_RES_SLOT* slot);
// Fills the slot with data of size bytes and takes a reference.
void objResSetRef(GM_RES_SLOT* slot, void* data, uint32_t size);
// One reference less: the last one frees file data (once no recorded draw
// can read it) and only forgets archive data.
void objResRelease(GM_RES_SLOT* slot);
// One reference less of a slot holding a model or a texture list: the last
// one queues its release and returns that request; else -1.
int objResModelRelease(GM_RES_SLOT* slot);
int objResTexListRelease(GM_RES_SLOT* slot);
// An empty slot gets a model built from the file image (with the object
// system's option words) and the creation request is returned; a filled one
// one more reference and -1.
int objResLoadModel(GM_RES_SLOT* slot, void* data, uint32_t size);
// An empty slot gets the texture list of the archive's TXB bundle (member 0),
// laid in new memory given back through *memory, and the load request is
// returned; a filled one one more reference, *memory null and -1.
int objResLoadTexList(GM_RES_SLOT* slot, void* archive, void** memory);
// 1 after freeing *place (and clearing it) once the request has run, else 0.
int objFreeWhenDone(int request, void** place);

// ---- model records ----

// Resets the record's draw values and starts building the model from member
// index of the model archive (or from srcData when no archive is given), its
// textures from the texture archive: the record is then loading.
void objModelSetup(GM_OBJ_MODEL* model, int32_t member, void* modelArchive, void* texArchive,
                   uint32_t optionA, uint32_t optionB);
// The same with the textures of a TXB bundle; the colours and the material
// speed stay as they are. The bundle is prepared within txbSize bytes (0:
// the size of its entry in the texture archive or of a slot holding it; one
// of unknown size only when it is prepared already, else the model has no
// textures).
void objModelSetupShared(GM_OBJ_MODEL* model, int32_t member, void* modelArchive, void* texArchive,
                         uint32_t optionA, uint32_t optionB, void* txb, uint32_t txbSize = 0);
// Copies the model data and draw words of source into target and resets the
// target's motion values; the motion instance is not copied.
void objCopyModelParams(const GM_OBJ_MODEL* source, GM_OBJ_MODEL* target);
// Gives the object a model record sharing source's model: the record given,
// or one the object owns. Returns the record.
GM_OBJ_MODEL* objAttachModel(GM_OBJ_WORK* obj, GM_OBJ_MODEL* record, const GM_OBJ_MODEL* source);
// Node motions of bank 0-3: by name (an archive member, else the file of
// that name), by member index, or the slot's data. Queued (one per bank)
// while the model is not ready.
void objModelLoadMotion(GM_RES_SLOT* slot, GM_OBJ_MODEL* model, int bank, int twoChannels,
                        const char* name, int32_t member, void* archive, int tableA, int tableB);
// Material motions of slot 0-3, the same way.
void objModelLoadMatMotion(void* archive, GM_OBJ_MODEL* model, int matSlot, GM_RES_SLOT* resSlot,
                           const char* name, int32_t member, int tableA, int tableB);
// The two loads for the object's own model, with tables of 64 and 16.
void objLoadObjMotion(GM_OBJ_WORK* obj, GM_RES_SLOT* slot, int bank, int twoChannels,
                      const char* name, int32_t member, void* archive);
void objLoadObjMatMotion(GM_OBJ_WORK* obj, void* archive, int matSlot, int32_t member);
// 1 once the model exists (the first such call gives up the source data and
// runs the queued motion loads), 0 while loading.
int objModelIsReady(GM_OBJ_MODEL* model);
// Destroys the motion instance and gives up the node and material motions.
void objModelFreeMotions(GM_OBJ_MODEL* model);
// Frees the model object and the texture data.
void objModelFreeData(GM_OBJ_MODEL* model);
// Queues the release of the model's buffers and texture list.
void objModelStartRelease(GM_OBJ_MODEL* model);
// 1 once a started release (or a creation) has run: the data is then freed
// and the request is -1; 0 while it waits.
int objModelRelease(GM_OBJ_MODEL* model);
// Frees the object's model record when it owns it and forgets it.
void objFreeObjModel(GM_OBJ_WORK* obj);

// ---- sprite records ----

void objSpriteClear(GM_OBJ_SPRITE* sprite);
// Clears the record; with an archive its member becomes the animation data,
// built at once.
void objSpriteSetup(GM_OBJ_SPRITE* sprite, void* archive, int32_t member, ZUS_TEXLIST* texList,
                    int32_t part, int32_t asNode);
// Builds the runtime animation at time 0.
void objSpriteBuild(GM_OBJ_SPRITE* sprite);
GM_OBJ_SPRITE* objAttachSprite(GM_OBJ_WORK* obj, GM_OBJ_SPRITE* record, void* archive,
                               int32_t member, ZUS_TEXLIST* texList, int32_t part, int32_t asNode);
// 1 once ready (a sprite waiting for its loader's textures is built then).
int objSpriteIsReady(GM_OBJ_SPRITE* sprite);
// Frees the sprite's 2D animation instance.
void objSpriteFreeAnim(GM_OBJ_SPRITE* sprite);
// Starts releasing the textures of the sprite's loader: 1 when it had a list.
int objSpriteStartRelease(GM_OBJ_SPRITE* sprite);
// 1 once no texture-list release is pending.
int objSpriteFinishRelease(GM_OBJ_SPRITE* sprite);

// ---- effect records ----

// Effect data from member index of the archive (or the slot's data) and a
// new instance of it.
void objResLoadEffect(GM_OBJ_EFFECT* effect, void* archive, GM_RES_SLOT* slot, int32_t member);
GM_OBJ_EFFECT* objAttachEffect(GM_OBJ_WORK* obj, GM_OBJ_EFFECT* record, void* archive,
                               GM_RES_SLOT* slot, int32_t member);
// The archive of the effect's textures, from a slot holding one.
void objEffectSetTexArchive(GM_OBJ_EFFECT* effect, GM_RES_SLOT* slot);
// The model data of the mesh particles, from a slot.
void objEffectSetMeshData(GM_OBJ_EFFECT* effect, GM_RES_SLOT* slot);
// The object's effect draws with the slot's texture list.
void objEffectSetTexListFromSlot(GM_OBJ_WORK* obj, GM_RES_SLOT* slot);
// The object's effect draws its mesh particles with the slot's model; an
// empty slot gives none.
void objEffectSetMeshModel(GM_OBJ_WORK* obj, GM_RES_SLOT* slot);
// 0 while a texture or mesh release has not run.
int objEffectIsReady(GM_OBJ_EFFECT* effect);
// Frees the effect record's data, texture archive and mesh data.
void objEffectFreeMembers(GM_OBJ_EFFECT* effect);
// Start the release of the texture list and of the mesh model: 1 when a
// release is pending.
int objEffectStartTexRelease(GM_OBJ_EFFECT* effect);
int objEffectStartMeshRelease(GM_OBJ_EFFECT* effect);
// 1 once no release of that kind is pending (the memory is then freed).
int objEffectFinishTexRelease(GM_OBJ_EFFECT* effect);
int objEffectFinishMeshRelease(GM_OBJ_EFFECT* effect);
// Kills the effect instance and forgets it.
void objEffectKillInst(GM_OBJ_EFFECT* effect);
