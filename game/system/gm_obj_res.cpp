/*
 * Provides the object system's resource slot table and the sprite records that carry a 2D
 * animation; the model and effect calls do nothing, and those with a result return a constant. A
 * sprite goes from objAttachSprite, which settles whose record is used, to objSpriteSetup, which
 * finds the member data, to objSpriteBuild, which makes the tree. A setup wipes the record, so a
 * tree it still holds must be freed first.
 */
#include "game/system/gm_obj_res.h"

#include <cstdio>
#include <cstring>

#include "game/include/gm_obj_flags.h"
#include "game/include/gm_obj_sprite.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gm_res_slot.h"
#include "game/system/gm_object.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_heap.h"

// The least form of the resource records: no record loads anything, so each
// is ready at once and has nothing to release. A sprite record takes its
// animation from an archive member and builds its runtime tree.

void objResTableCreate(int32_t count) {
    // A kept table is taken over as it is: count is ignored and the slots are not cleared.
    // Clearing the kept pointer stops the next create from adopting it again.
    if (gmObjKeptResTable != nullptr) {
        gmObjSys.resTable = gmObjKeptResTable;
        gmObjSys.resCount = gmObjKeptResCount;
        gmObjKeptResTable = nullptr;
        gmObjKeptResCount = 0;
        return;
    }
    // Set first so that a count of 0 or less, or a full heap, leaves an empty table.
    gmObjSys.resTable = nullptr;
    gmObjSys.resCount = 0;
    if (count <= 0)
        return;
    const size_t bytes = static_cast<size_t>(count) * sizeof(GM_RES_SLOT);
    void* table = kyHeapAlloc(bytes, KY_HEAP_MODE_LOW);
    if (table == nullptr) {
        std::fprintf(stderr, "objResTableCreate: no heap room for %d resource slots\n", count);
        return;
    }
    std::memset(table, 0, bytes);
    gmObjSys.resTable = static_cast<GM_RES_SLOT*>(table);
    gmObjSys.resCount = count;
}

void objResTableFree() {
    kyHeapFree(gmObjSys.resTable);
    gmObjSys.resTable = nullptr;
    gmObjSys.resCount = 0;
}

int objModelIsReady(GM_OBJ_MODEL*) { return 1; }

void objModelFreeMotions(GM_OBJ_MODEL*) {}

void objModelFreeData(GM_OBJ_MODEL*) {}

void objModelStartRelease(GM_OBJ_MODEL*) {}

int objModelRelease(GM_OBJ_MODEL*) { return 1; }

void objSpriteClear(GM_OBJ_SPRITE* sprite) {
    std::memset(sprite, 0, sizeof(*sprite));
    sprite->loader.request = -1;
    sprite->timeScale = 1.0f;
    sprite->word0 = -1;
}

void objSpriteSetup(GM_OBJ_SPRITE* sprite, void* archive, int32_t member, ZUS_TEXLIST* texList,
                    int32_t part, int32_t asNode) {
    // The flags are zero from here, so each early return below leaves a record that is not ready.
    objSpriteClear(sprite);
    sprite->texList = texList;
    sprite->part = part;
    sprite->asNode = asNode;
    if (archive == nullptr)
        return;
    KY_ARC_ENTRY* entry = nullptr;
    void* data = kyArcGetByIndex(archive, member, &entry);
    // The entry is needed as well as the data, for its size is passed on below.
    if (data == nullptr || entry == nullptr) {
        std::fprintf(stderr, "objSpriteSetup: member %d missing\n", member);
        return;
    }
    if (static_cast<char*>(data)[0] != '!')
        kyArcResolveMemberInBlock(data, entry->size);
    sprite->animData = data;
    sprite->flags = GM_SPRITE_READY | GM_SPRITE_ARCHIVE;
    objSpriteBuild(sprite);
}

void objSpriteBuild(GM_OBJ_SPRITE* sprite) {
    // Frees the old tree, so a record can be rebuilt from the same animData; its time starts again
    // at 0.
    objSpriteFreeAnim(sprite);
    // The evaluation hands the current texture list to the parts.
    ZUS_TEXLIST* saved = kyAnim2DTexList;
    kyAnim2DTexList = sprite->texList;
    sprite->anim = sprite->asNode ? kyAnim2DCreateNode(sprite->animData, sprite->part, 0.0f, 0)
                                  : kyAnim2DCreatePart(sprite->animData, sprite->part, 0.0f);
    kyAnim2DTexList = saved;
    sprite->time = 0.0f;
}

GM_OBJ_SPRITE* objAttachSprite(GM_OBJ_WORK* obj, GM_OBJ_SPRITE* record, void* archive,
                               int32_t member, ZUS_TEXLIST* texList, int32_t part, int32_t asNode) {
    if (record == nullptr && (obj->objFlags & GM_OBJ_OWN_SPRITE)) {
        record = obj->sprite;
        // objSpriteSetup zeroes the record and would lose the pointer to this tree.
        objSpriteFreeAnim(record);
    }
    if (record == nullptr) {
        record = static_cast<GM_OBJ_SPRITE*>(kyHeapAlloc(sizeof(GM_OBJ_SPRITE), KY_HEAP_MODE_LOW));
        if (record == nullptr) {
            std::fprintf(stderr, "objAttachSprite: no heap room\n");
            return nullptr;
        }
        std::memset(record, 0, sizeof(*record));
        // Marks the record as the object's own, so a later attach without a record reuses it
        // instead of allocating.
        obj->objFlags |= GM_OBJ_OWN_SPRITE;
    }
    obj->sprite = record;
    objSpriteSetup(record, archive, member, texList, part, asNode);
    return record;
}

// Tells that the member data was found; whether the tree was built shows only in anim.
int objSpriteIsReady(GM_OBJ_SPRITE* sprite) { return (sprite->flags & GM_SPRITE_READY) ? 1 : 0; }

void objSpriteFreeAnim(GM_OBJ_SPRITE* sprite) {
    if (sprite->anim != nullptr)
        kyAnim2DFree(sprite->anim);
    sprite->anim = nullptr;
}

// Leaves the tree alone; objSpriteFreeAnim frees it.
int objSpriteStartRelease(GM_OBJ_SPRITE*) { return 0; }

int objSpriteFinishRelease(GM_OBJ_SPRITE*) { return 1; }

void objEffectFreeMembers(GM_OBJ_EFFECT*) {}

int objEffectStartTexRelease(GM_OBJ_EFFECT*) { return 0; }

int objEffectStartMeshRelease(GM_OBJ_EFFECT*) { return 0; }

int objEffectFinishTexRelease(GM_OBJ_EFFECT*) { return 1; }

int objEffectFinishMeshRelease(GM_OBJ_EFFECT*) { return 1; }

void objEffectKillInst(GM_OBJ_EFFECT*) {}
