/*
 * Fetches members of screen archives, checks and relocates them in place, and builds from them
 * texture records and 2D sprite objects. Each member request first passes through the archive's
 * own check, and a failure comes back as null, which the texture and sprite functions accept as
 * nothing to show. A texture record goes through set-up, request, polling until ready, release and
 * polling until freed, in that order. A sprite needs a finished texture list, so it is created
 * after its record is ready. The bits in the archive record are shared by these requests and keep
 * a failure from being printed twice.
 */
#include "game/stage/gm_act_screen.h"

#include <cstdio>
#include <cstring>

#include "game/gimmick/gm_gimmick.h"
#include "game/include/gm_obj_sprite.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_arc.h"

namespace {

// The top bit of the 64-bit mask stands for the archive, which leaves bits 0 to 62 for members.
constexpr int kArchiveBit = 63;

// The first byte is skipped because resolving a member changes it to '!', so the tag matches both
// before and after. The size test keeps the four bytes read inside the member.
bool tagIs(const void* data, uint32_t size, const char* tag) {
    return data != nullptr && size >= 4 &&
           std::memcmp(static_cast<const char*>(data) + 1, tag, 3) == 0;
}

// One line per archive and member for the run.
void report(GM_ACT_ARCHIVE* archive, int32_t index, const char* problem) {
    // An index outside 0-62 shares the archive's bit: 5 gives mask 0x20, while 70 gives bit 63 and
    // the archive's form of the line.
    const int bit = index >= 0 && index < kArchiveBit ? index : kArchiveBit;
    const uint64_t mask = uint64_t{1} << bit;
    if (archive->reported & mask)
        return;
    archive->reported |= mask;
    if (bit == kArchiveBit)
        std::fprintf(stderr, "%s %s; its screens go on without pictures\n", archive->name, problem);
    else
        std::fprintf(stderr, "%s: member %d %s; the screen goes on without it\n", archive->name,
                     index, problem);
}

// The archive relocated; null when it is missing or refused. It is checked
// once: a refusal (one line, by the archive code, naming the file) stays
// with the archive, and later requests give null without a word.
void* prepared(GM_ACT_ARCHIVE* archive) {
    const uint64_t archiveBit = uint64_t{1} << kArchiveBit;
    char* data = static_cast<char*>(archive->data);
    if (data == nullptr) {
        report(archive, kArchiveBit, "is not loaded");
        return nullptr;
    }
    if (kyArcIsRefused(data, archive->size)) {
        archive->reported |= archiveBit;  // said when it was refused
        return nullptr;
    }
    // Compared directly, not through tagIs, since a size of 0 means unknown here and tagIs would
    // turn it down.
    if (std::memcmp(data + 1, "KYB", 3) != 0) {
        report(archive, kArchiveBit, "is not an archive");
        return nullptr;
    }
    // This return comes before the size test because a relocated archive is usable without a known
    // size; only relocating needs it.
    if (kyArcIsRelocated(data))
        return data;
    if (archive->size == 0) {
        report(archive, kArchiveBit, "is not prepared and its size is unknown");
        return nullptr;
    }
    if (kyArcRelocateInBlock(data, archive->size, archive->name) < 0) {
        archive->reported |= archiveBit;
        return nullptr;
    }
    return data;
}

// Tries the lower-case extension first, then the upper-case one. The entry supplies the bundle's
// size for the tag test, so a bundle without an entry does not count.
bool holdsTextures(void* member) {
    KY_ARC_ENTRY* entry = nullptr;
    void* bundle = kyArcFindByExtension(member, "txb", nullptr, &entry);
    if (bundle == nullptr)
        bundle = kyArcFindByExtension(member, "TXB", nullptr, &entry);
    return entry != nullptr && tagIs(bundle, entry->size, "TXB");
}

}  // namespace

GS_TASK_HEADER* gmActTaskCreate(const char* name, GS_TASK_PROC mainProc, GS_TASK_PROC releaseProc,
                                uint16_t pauseLevel, uint32_t priority, size_t workSize) {
    constexpr int kStageGroup = 5;
    GS_TASK_HEADER* header =
        gsTaskCreate(name, kStageGroup, mainProc, releaseProc, 0, pauseLevel, priority, workSize);
    if (header == nullptr)
        std::fprintf(stderr, "%s: no task\n", name);
    return header;
}

GM_ACT_ARCHIVE* gmActCockpit() {
    // One static record serves every caller, so its reported bits last from call to call, while
    // data and size are taken afresh from the stage files each time.
    static GM_ACT_ARCHIVE cockpit = {"G_COM/CPIT/CPIT_MAIN.KYB", nullptr, 0, 0};
    cockpit.data = gmStageFiles.cockpit;
    cockpit.size = gmStageFiles.cockpitSize;
    return &cockpit;
}

void* gmActMember(GM_ACT_ARCHIVE* archive, int32_t index, int32_t kind) {
    if (archive == nullptr)
        return nullptr;
    void* data = prepared(archive);
    if (data == nullptr)
        return nullptr;
    KY_ARC_ENTRY* entry = nullptr;
    void* member = kyArcGetByIndex(data, index, &entry);
    if (member == nullptr || entry == nullptr) {
        report(archive, index, "is missing");
        return nullptr;
    }
    // A member refused before is not checked again: it was reported then.
    const uint64_t memberBit = index < kArchiveBit ? uint64_t{1} << index : 0;
    if (archive->reported & memberBit)
        return nullptr;
    const bool animation = kind == GM_ACT_ANIMATION;
    // Only a texture member is itself an archive, so only that kind is asked about an earlier
    // refusal.
    if (!animation && kyArcIsRefused(member, entry->size)) {
        archive->reported |= memberBit;  // refused with the archive's set-up, which said so
        return nullptr;
    }
    if (!tagIs(member, entry->size, animation ? "KYA" : "KYB")) {
        report(archive, index, animation ? "is no 2D animation" : "is no texture archive");
        return nullptr;
    }
    // The refusal line names the archive and the member.
    KY_ARC_REPORT_NAME name(archive->name, index);
    // Success is read from the member's first byte, which is '!' once it is resolved. The bundle
    // search below runs only after that.
    kyArcResolveMemberInBlock(member, entry->size);
    if (static_cast<char*>(member)[0] != '!') {
        archive->reported |= memberBit;
        return nullptr;
    }
    if (!animation && !holdsTextures(member)) {
        report(archive, index, "holds no texture bundle");
        return nullptr;
    }
    return member;
}

// Clearing drops whatever list the record held without releasing it, so a record in use must go
// through release and free first. The request is set to -1 after each clear here, as zero is not
// its idle value.
void gmActTexSetup(GM_ACT_TEX* tex, GM_ACT_ARCHIVE* archive, int32_t index) {
    std::memset(tex, 0, sizeof *tex);
    tex->list.request = -1;
    tex->member = gmActMember(archive, index, GM_ACT_TEXTURES);
    if (tex->member != nullptr)
        kyTxbListInit(&tex->list, tex->member);
}

void gmActTexRequest(GM_ACT_TEX* tex) {
    if (tex->member == nullptr || tex->requested)
        return;
    kyTxbListLoad(&tex->list);
    tex->requested = 1;
}

void gmActTexLoad(GM_ACT_TEX* tex, GM_ACT_ARCHIVE* archive, int32_t index) {
    gmActTexSetup(tex, archive, index);
    gmActTexRequest(tex);
}

// A record with a member that was never requested stays at 0, so a wait on it ends only after
// gmActTexRequest.
int gmActTexIsReady(GM_ACT_TEX* tex) {
    if (tex->member == nullptr)
        return 1;
    return tex->requested && kyTxbListIsLoaded(&tex->list) ? 1 : 0;
}

ZUS_TEXLIST* gmActTexList(GM_ACT_TEX* tex) {
    // The member is tested again because a record without one also counts as ready, yet has no
    // list to give.
    return gmActTexIsReady(tex) && tex->member != nullptr ? kyTxbListGet(&tex->list) : nullptr;
}

// The requested mark stays set, which tells gmActTexFree to wait for the release; the record must
// stay in place until then.
void gmActTexRelease(GM_ACT_TEX* tex) {
    if (tex->member != nullptr && tex->requested)
        kyTxbListRelease(&tex->list);
}

// A record without a member or a request is cleared at once. A freed record has no member, so
// calling again gives 1 again.
int gmActTexFree(GM_ACT_TEX* tex) {
    if (tex->member != nullptr && tex->requested && !kyTxbListIsReleased(&tex->list))
        return 0;
    std::memset(tex, 0, sizeof *tex);
    tex->list.request = -1;
    return 1;
}

int gmActTexAllReady(GM_ACT_TEX* tex, int count) {
    for (int i = 0; i < count; ++i) {
        if (!gmActTexIsReady(&tex[i]))
            return 0;
    }
    return 1;
}

void gmActTexReleaseAll(GM_ACT_TEX* tex, int count) {
    for (int i = 0; i < count; ++i)
        gmActTexRelease(&tex[i]);
}

void gmActTexReleaseAllNow(GM_ACT_TEX* tex, int count) {
    for (int i = 0; i < count; ++i) {
        if (tex[i].member != nullptr && tex[i].requested)
            kyTxbListReleaseNow(&tex[i].list);
        std::memset(&tex[i], 0, sizeof tex[i]);
        tex[i].list.request = -1;
    }
}

int gmActTexFreeAll(GM_ACT_TEX* tex, int count) {
    int all = 1;
    // No early exit: with the second of three still pending, the result is 1 & 0 & 1 = 0, yet the
    // first and third are already clear and give 1 on the next call.
    for (int i = 0; i < count; ++i)
        all &= gmActTexFree(&tex[i]);
    return all;
}

GM_OBJ_WORK* gmActSpriteCreate(GM_ACT_ARCHIVE* archive, int32_t member, ZUS_TEXLIST* texList,
                               int32_t part, uint32_t dispFlags) {
    // Sprites whose textures are missing are left out too (the textures
    // were reported when they were loaded).
    if (texList == nullptr || gmActMember(archive, member, GM_ACT_ANIMATION) == nullptr)
        return nullptr;
    // The object is made only after both checks, so a missing member leaves no object behind to
    // kill.
    GM_OBJ_WORK* obj = gmObjCreatePlain();
    if (obj == nullptr)
        return nullptr;
    // The sprite record of the object resources carries the animation; the
    // object's draw routine advances it by the record's time scale.
    objAttachSprite(obj, nullptr, archive->data, member, texList, part, 0);
    obj->dispFlags |= dispFlags;
    return obj;
}

void gmActSpriteSetSpeed(GM_OBJ_WORK* sprite, float speed) {
    if (sprite != nullptr && sprite->sprite != nullptr)
        sprite->sprite->timeScale = speed;
}

void gmActSpriteSetFrame(GM_OBJ_WORK* sprite, float frame) {
    // The draw routine sets the animation to a time it did not reach itself.
    if (sprite != nullptr && sprite->sprite != nullptr)
        sprite->sprite->time = frame;
}

float gmActSpriteGetFrame(const GM_OBJ_WORK* sprite) {
    return sprite != nullptr && sprite->sprite != nullptr ? sprite->sprite->time : 0.0f;
}

int gmActSpriteIsEnd(const GM_OBJ_WORK* sprite) {
    return sprite == nullptr || (sprite->dispFlags & GM_DISP_MOTION_END) ? 1 : 0;
}

void gmActSpriteSetFlags(GM_OBJ_WORK* sprite, uint32_t dispFlags) {
    if (sprite != nullptr)
        sprite->dispFlags |= dispFlags;
}

void gmActSpriteClearFlags(GM_OBJ_WORK* sprite, uint32_t dispFlags) {
    if (sprite != nullptr)
        sprite->dispFlags &= ~dispFlags;
}

// Only a flag is set, so the object still exists on return; callers should drop their pointer
// before its next run.
void gmActSpriteKill(GM_OBJ_WORK* sprite) {
    if (sprite != nullptr)
        sprite->objFlags |= GM_OBJ_KILL;
}
