/*
 * Splits the title card's loaded archive into twelve texture slots and hands out its animation
 * members on request. Setup must run first, as it empties the shared record and fills the member
 * pointers; texture creation is then polled until it returns 1, and only slots with a member take
 * part. The archive block stays in the record because the members are pointers into it.
 */
#include "game/system/gm_start_demo.h"

#include <cstdio>
#include <cstring>

#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_file.h"

GM_START_DEMO_RES gmStartDemoRes;

namespace {

// Per language index 0-5: the member of its textures and of its animation.
constexpr int kLanguageTexMember[6] = {9, 13, 3, 7, 5, 11};
constexpr int kLanguageAnimMember[6] = {8, 12, 2, 6, 4, 10};
constexpr int kNeutralTexMember = 1;
constexpr int kNeutralAnimMember = 0;
constexpr int kMaxPendingRequests = 64;

// Even slots share the neutral member and odd slots pick by language: slot 4 gives member 1, slot
// 5 gives kLanguageTexMember[2], which is 3.
int slotMember(int slot) {
    return slot % 2 == 0 ? kNeutralTexMember : kLanguageTexMember[slot / 2];
}

void* memberAt(int index) {
    void* archive = gmStartDemoRes.archive;
    if (archive == nullptr || std::memcmp(static_cast<char*>(archive) + 1, "KYB", 3) != 0)
        return nullptr;
    KY_ARC_ENTRY* entry = nullptr;
    void* member = kyArcGetByIndex(archive, index, &entry);
    if (member == nullptr || entry == nullptr)
        return nullptr;
    // The entry's size is passed along as the bound for resolving the member, so a member without
    // an entry is turned down above.
    kyArcResolveMemberInBlock(member, entry->size);
    return member;
}

}  // namespace

void gmStartDemoSetupResources(KY_FILE_REQUEST* request) {
    std::memset(&gmStartDemoRes, 0, sizeof gmStartDemoRes);
    void* archive = request->buffer;
    // Ownership moves here: with the request's pointer cleared, the block is held by this record
    // alone.
    request->buffer = nullptr;
    gmStartDemoRes.archive = archive;
    if (archive == nullptr || kyArcSetupInBlock(archive, request->fileSize) < 0) {
        std::fprintf(stderr, "title card: %s refused; the card has no pictures\n", request->path);
        return;
    }
    for (int slot = 0; slot < GM_START_DEMO_TEX_SLOTS; ++slot)
        gmStartDemoRes.members[slot] = memberAt(slotMember(slot));
}

int gmStartDemoCreateTextures() {
    if (!gmStartDemoRes.requested) {
        // Nothing is marked as requested on this path, so the next call tries again.
        if (kyDrawReqBacklog() >= kMaxPendingRequests)
            return 0;
        for (int slot = 0; slot < GM_START_DEMO_TEX_SLOTS; ++slot) {
            if (gmStartDemoRes.members[slot] == nullptr)
                continue;
            kyTxbListInit(&gmStartDemoRes.textures[slot], gmStartDemoRes.members[slot]);
            kyTxbListLoad(&gmStartDemoRes.textures[slot]);
        }
        gmStartDemoRes.requested = 1;
    }
    for (int slot = 0; slot < GM_START_DEMO_TEX_SLOTS; ++slot) {
        if (gmStartDemoRes.members[slot] != nullptr &&
            !kyTxbListIsLoaded(&gmStartDemoRes.textures[slot]))
            return 0;
    }
    return 1;
}

void gmStartDemoReleaseTextures() {
    for (KY_TXB_LIST& slot : gmStartDemoRes.textures)
        kyTxbListReleaseNow(&slot);
    // Lets a later gmStartDemoCreateTextures call queue the loads afresh.
    gmStartDemoRes.requested = 0;
}

void* gmStartDemoAnimMember(int language) {
    if (language < -1 || language >= 6)
        return nullptr;
    return memberAt(language < 0 ? kNeutralAnimMember : kLanguageAnimMember[language]);
}

ZUS_TEXLIST* gmStartDemoTexList(int slot) {
    if (slot < 0 || slot >= GM_START_DEMO_TEX_SLOTS || gmStartDemoRes.members[slot] == nullptr)
        return nullptr;
    return kyTxbListGet(&gmStartDemoRes.textures[slot]);
}

// The card comes with the act screens; until then none is shown.
void gmStartDemoCreate() {}
void gmStartDemoSetHold(int) {}
void gmStartDemoKill() {}
