// Sprite records: the animation data, its runtime tree and the textures of
// the record's loader.
#include <cstring>

#include "game/include/gm_obj_sprite.h"
#include "game/include/gm_obj_work.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_obj_res_local.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_arc.h"

// Fills sprite records and builds their animation trees from archive data. Setup clears the
// record, finds the member and builds at once, while a record flagged as waiting is built by the
// readiness check when its loader reports the textures loaded. Release has two steps, a start that
// tells whether there is anything to wait for and a finish to be polled; the tree is freed
// separately.
void objSpriteClear(GM_OBJ_SPRITE* sprite) {
    std::memset(sprite, 0, sizeof(*sprite));
    sprite->loader.request = -1;
    sprite->timeScale = 1.0f;
    sprite->word0 = -1;
    sprite->word1 = 0;
}

void objSpriteSetup(GM_OBJ_SPRITE* sprite, void* archive, int32_t member, ZUS_TEXLIST* texList,
                    int32_t part, int32_t asNode) {
    // The clear drops an old anim pointer without freeing it, so a record in use needs
    // objSpriteFreeAnim first.
    objSpriteClear(sprite);
    sprite->texList = texList;
    sprite->part = part;
    sprite->asNode = asNode;
    // Without an archive the flags stay 0, and the record reports not ready.
    if (archive == nullptr)
        return;
    uint32_t size = 0;
    void* data = objResGetByIndex(archive, nullptr, member, &size);
    if (data == nullptr)
        return;
    // Data marked prepared is checked as it stands.
    kyArcResolveMemberInBlock(data, size);
    sprite->animData = data;
    sprite->flags = GM_SPRITE_READY;
    objSpriteBuild(sprite);
}

void objSpriteBuild(GM_OBJ_SPRITE* sprite) {
    if (sprite->anim != nullptr)
        kyAnim2DFree(sprite->anim);
    // The evaluation hands the current texture list to the parts.
    ZUS_TEXLIST* saved = kyAnim2DTexList;
    // A global, swapped for the build and put back so that other users keep their own list.
    kyAnim2DTexList = sprite->texList;
    sprite->anim = sprite->asNode ? kyAnim2DCreateNode(sprite->animData, sprite->part, 0.0f, 0)
                                  : kyAnim2DCreatePart(sprite->animData, sprite->part, 0.0f);
    kyAnim2DTexList = saved;
    sprite->time = 0.0f;
}

GM_OBJ_SPRITE* objAttachSprite(GM_OBJ_WORK* obj, GM_OBJ_SPRITE* record, void* archive,
                               int32_t member, ZUS_TEXLIST* texList, int32_t part, int32_t asNode) {
    record = static_cast<GM_OBJ_SPRITE*>(objResAttachRecord(
        obj, record, obj->sprite, GM_OBJ_OWN_SPRITE, sizeof(GM_OBJ_SPRITE), "objAttachSprite"));
    if (record == nullptr)
        return nullptr;
    obj->sprite = record;
    objSpriteSetup(record, archive, member, texList, part, asNode);
    return record;
}

// Not a pure query: the call that first finds the list loaded also builds the tree.
int objSpriteIsReady(GM_OBJ_SPRITE* sprite) {
    if (sprite->flags & GM_SPRITE_WAITING) {
        if (sprite->loader.list == nullptr || !kyTxbListIsLoaded(&sprite->loader))
            return 0;
        sprite->texList = kyTxbListGet(&sprite->loader);
        // Assigned, not or-ed: this drops the waiting bit, so the build happens once.
        sprite->flags = GM_SPRITE_READY;
        objSpriteBuild(sprite);
        return 1;
    }
    return (sprite->flags & GM_SPRITE_READY) ? 1 : 0;
}

void objSpriteFreeAnim(GM_OBJ_SPRITE* sprite) {
    if (sprite->anim != nullptr)
        kyAnim2DFree(sprite->anim);
    sprite->anim = nullptr;
}

int objSpriteStartRelease(GM_OBJ_SPRITE* sprite) {
    if (sprite->loader.list == nullptr && sprite->loader.memory == nullptr)
        return 0;
    kyTxbListRelease(&sprite->loader);
    return 1;
}

int objSpriteFinishRelease(GM_OBJ_SPRITE* sprite) { return kyTxbListIsReleased(&sprite->loader); }
