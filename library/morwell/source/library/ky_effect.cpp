// KYE effect data: checking, resolution in place and the node search.
#include "library/morwell/source/library/ky_effect.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "library/morwell/source/library/ky_arc.h"

namespace {

// Rates from here on can no longer be counted down one birth at a time.
constexpr float kRateLimit = 16777216.0f;

struct Span {
    uint64_t begin;
    uint64_t end;
};

// Bytes of a node up to its frame count, and whether it has a frame table.
uint64_t fixedSize(const KY_EFFECT_NODE* node, bool* hasFrames) {
    *hasFrames = false;
    switch (kyEffectNodeClass(node)) {
        case KY_EFFECT_CLASS_EMITTER: return sizeof(KY_EFFECT_EMITTER_NODE);
        case KY_EFFECT_CLASS_PARTICLE:
            switch (kyEffectNodeKind(node)) {
                case 0:
                case 1: *hasFrames = true; return sizeof(KY_EFFECT_BILLBOARD_NODE);
                case 2: *hasFrames = true; return sizeof(KY_EFFECT_STREAK_NODE);
                case 3: *hasFrames = true; return sizeof(KY_EFFECT_QUAD_NODE);
                case 4: return sizeof(KY_EFFECT_MODEL_NODE);
                default: return sizeof(KY_EFFECT_NODE);
            }
        default: return sizeof(KY_EFFECT_NODE);
    }
}

// Walks the tree of a member of `size` bytes without writing it: stored,
// or resolved (its references then count from their fields). Fills `nodes`
// with every node's offset; returns null when sound, else the reason (and
// the offending offset in *at).
const char* checkTree(const uint8_t* base, uint64_t size, bool resolved,
                      std::vector<uint32_t>& nodes, uint64_t* at) {
    *at = 0;
    if (size < sizeof(KY_EFFECT_DATA)) {
        return "smaller than its header";
    }
    if (reinterpret_cast<uintptr_t>(base) % alignof(KY_EFFECT_DATA) != 0) {
        return "not aligned";
    }
    const KY_EFFECT_DATA* header = reinterpret_cast<const KY_EFFECT_DATA*>(base);
    const auto offsetOf = [base, resolved](const auto& field) {
        return rel32Offset(base, &field, resolved);
    };
    std::vector<uint64_t> pending;
    std::unordered_set<uint64_t> seen;
    std::vector<Span> spans;
    if (const uint64_t root = offsetOf(header->root)) {
        pending.push_back(root);
    }
    while (!pending.empty()) {
        const uint64_t offset = pending.back();
        pending.pop_back();
        *at = offset;
        if (offset % alignof(KY_EFFECT_NODE) != 0) {
            return "node not aligned";
        }
        if (offset < sizeof(KY_EFFECT_DATA)) {
            return "node inside the header";
        }
        if (offset + sizeof(KY_EFFECT_NODE) > size) {
            return "node outside the member";
        }
        if (!seen.insert(offset).second) {
            return "node reached twice";
        }
        const KY_EFFECT_NODE* node = reinterpret_cast<const KY_EFFECT_NODE*>(base + offset);
        bool hasFrames = false;
        uint64_t bytes = fixedSize(node, &hasFrames);
        if (offset + bytes > size) {
            return "node parameters outside the member";
        }
        if (hasFrames) {
            int32_t count = 0;
            std::memcpy(&count, base + offset + bytes - 4, sizeof count);
            if (count < 0 || ((node->flags & KY_EFFECT_FRAMES) && count < 1)) {
                return "bad frame count";
            }
            bytes += uint64_t(count) * sizeof(KY_EFFECT_FRAME);
            if (offset + bytes > size) {
                return "frame table outside the member";
            }
        }
        if (kyEffectNodeClass(node) == KY_EFFECT_CLASS_EMITTER &&
            reinterpret_cast<const KY_EFFECT_EMITTER_NODE*>(node)->rate >= kRateLimit) {
            return "emission rate too large";
        }
        if (offsetOf(node->extra) >= size) {
            return "extra block outside the member";
        }
        spans.push_back({offset, offset + bytes});
        nodes.push_back(static_cast<uint32_t>(offset));
        if (const uint64_t sibling = offsetOf(node->sibling)) {
            pending.push_back(sibling);
        }
        if (const uint64_t child = offsetOf(node->child)) {
            pending.push_back(child);
        }
    }
    // Nodes must not share bytes: resolving one must never rewrite another.
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.begin < b.begin; });
    for (size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].begin < spans[i - 1].end) {
            *at = spans[i].begin;
            return "nodes overlap";
        }
    }
    return nullptr;
}

bool hasTag(const void* data) {
    return std::memcmp(static_cast<const char*>(data) + 1, "KYE", 3) == 0;
}

// 1 resolved, 0 not effect data or resolved already, -1 refused. Data too
// small to hold its tag is not effect data; its bytes are not read. Data
// marked resolved is checked as it stands (a file may be stored so).
int relocate(void* data, uint64_t size) {
    if (data == nullptr || size < 4 || !hasTag(data)) {
        return 0;
    }
    uint8_t* base = static_cast<uint8_t*>(data);
    const bool resolved = base[0] == '!';
    std::vector<uint32_t> nodes;
    uint64_t at = 0;
    if (const char* reason = checkTree(base, size, resolved, nodes, &at)) {
        char text[96];
        std::snprintf(text, sizeof text, "%s, offset 0x%llx", reason,
                      static_cast<unsigned long long>(at));
        kyArcReportRefused("kyEffectDataRelocate", "effect", text);
        base[0] = '#';
        std::memcpy(base + 1, "kye", 3);
        return -1;
    }
    if (resolved) {
        return 0;
    }
    KY_EFFECT_DATA* header = reinterpret_cast<KY_EFFECT_DATA*>(base);
    header->root.relocate(base);
    for (uint32_t offset : nodes) {
        KY_EFFECT_NODE* node = reinterpret_cast<KY_EFFECT_NODE*>(base + offset);
        node->child.relocate(base);
        node->sibling.relocate(base);
        node->extra.relocate(base);
    }
    header->marker = '!';
    return 1;
}

}  // namespace

// Unbounded: the tree's offsets are trusted up to 4 GB.
int kyEffectDataRelocate(void* data) { return relocate(data, UINT32_MAX) > 0 ? 1 : 0; }

int kyEffectDataRelocateInBlock(void* data, size_t size) { return relocate(data, size); }

int kyEffectDataIsResolved(const void* data) {
    return data != nullptr && static_cast<const char*>(data)[0] == '!' && hasTag(data);
}

KY_EFFECT_NODE* kyEffectFindNodeFrom(KY_EFFECT_NODE* node, int id) {
    // Depth first without recursion: a node, its children, its later siblings.
    std::vector<KY_EFFECT_NODE*> pending;
    if (node != nullptr) {
        pending.push_back(node);
    }
    while (!pending.empty()) {
        KY_EFFECT_NODE* n = pending.back();
        pending.pop_back();
        if (n->id == id) {
            return n;
        }
        if (KY_EFFECT_NODE* sibling = n->sibling.get()) {
            pending.push_back(sibling);
        }
        if (KY_EFFECT_NODE* child = n->child.get()) {
            pending.push_back(child);
        }
    }
    return nullptr;
}

KY_EFFECT_NODE* kyEffectFindNode(void* data, int id) {
    if (!kyEffectDataIsResolved(data)) {
        return nullptr;
    }
    return kyEffectFindNodeFrom(static_cast<KY_EFFECT_DATA*>(data)->root.get(), id);
}
