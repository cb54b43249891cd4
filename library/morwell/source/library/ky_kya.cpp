// KYA 2D animation data: preparation in place and the table look-ups.
//
// Preparation first walks everything the runtime will read (tables, node and
// part records, track sets, key and value arrays) and checks it against the
// block; only sound data is written. Every reference field is rewritten
// exactly once, and no record may cover another record's reference field, so
// nothing the runtime reads changes under it and no reference is converted
// twice (a record listed twice or shared by two parts is prepared once).
#include "library/morwell/source/library/ky_kya.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "library/morwell/source/library/ky_arc.h"

namespace {

// Data built in memory is trusted to hold what its offsets name.
constexpr uint64_t kUnbounded = UINT64_MAX / 8;

// Record kinds, so that one record is collected once per kind.
enum RecordKind : uint64_t {
    kHeader,
    kNodeTable,
    kPartTable,
    kNodeExtra,
    kPartExtra,
    kNode,
    kPart,
    kTrack1,
    kTrack2,
    kTrack3,
};

struct Span {
    uint64_t begin;
    uint64_t end;
};

// Value record sizes by channel: sets A, B, C, D, E. D's values are never read.
constexpr uint32_t kValuesA[] = {sizeof(KY_KYA_SCALE_ROTATE), sizeof(KY_KYA_POSITION)};
constexpr uint32_t kValuesB[] = {sizeof(KY_KYA_TEXTURE), sizeof(KY_KYA_COLOR)};
constexpr uint32_t kValuesC[] = {sizeof(KY_KYA_CHILD), sizeof(KY_KYA_POSITION),
                                 sizeof(KY_KYA_COLOR)};
constexpr uint32_t kValuesD[] = {0};
constexpr uint32_t kValuesE[] = {sizeof(KY_KYA_PATTERN)};

class Checker {
public:
    Checker(char* base, uint64_t size, bool relocated)
        : base_(base), size_(size), relocated_(relocated) {}

    // Null when the data is sound, else the reason.
    const char* run() {
        checkHeader();
        checkNodes();
        checkParts();
        checkSegmentChains();
        checkNodeLinks();
        checkOverlaps();
        return reason_;
    }

    // Rewrites every collected reference field (stored data only).
    void write() {
        for (uint64_t at : words_) {
            reinterpret_cast<Rel32<void>*>(base_ + at)->relocate(base_);
        }
        base_[0] = '!';
    }

private:
    bool fail(const char* reason) {
        if (reason_ == nullptr) {
            reason_ = reason;
        }
        return false;
    }

    uint32_t word(uint64_t at) const {
        uint32_t value;
        std::memcpy(&value, base_ + at, sizeof value);
        return value;
    }

    // The block offset a reference field names (0: none). Stored, the field
    // holds it; prepared, it counts from the field.
    uint64_t target(uint64_t at) {
        const uint32_t raw = word(at);
        if (raw == 0) {
            return 0;
        }
        int64_t offset = static_cast<int64_t>(raw);
        if (relocated_) {
            offset = static_cast<int64_t>(at) + static_cast<int32_t>(raw);
        }
        // No record lies at offset 0 (the header), and a stored 0 means none.
        if (offset <= 0 || static_cast<uint64_t>(offset) >= size_) {
            fail("an offset outside the block");
            return 0;
        }
        return static_cast<uint64_t>(offset);
    }

    bool fits(uint64_t begin, uint64_t length) {
        if (begin % 4 != 0) {
            return fail("a record not 4-aligned");
        }
        if (begin > size_ || length > size_ - begin) {
            return fail("a record outside the block");
        }
        return true;
    }

    // A record with reference fields at the given byte offsets. True when it
    // is seen for the first time as this kind and fits the block.
    bool addRecord(uint64_t begin, uint64_t length, RecordKind kind,
                   std::initializer_list<uint64_t> refs) {
        if (!fits(begin, length) || !seen_.insert(begin * 16 + kind).second) {
            return false;
        }
        if (length > 0) {
            spans_.push_back({begin, begin + length});
        }
        for (uint64_t ref : refs) {
            if (word(begin + ref) != 0) {
                words_.push_back(begin + ref);
            }
        }
        return true;
    }

    // A table of count references; true when first seen and it fits.
    bool addTable(uint64_t begin, uint64_t count, RecordKind kind) {
        if (!fits(begin, count * 4) || !seen_.insert(begin * 16 + kind).second) {
            return false;
        }
        if (count > 0) {
            spans_.push_back({begin, begin + count * 4});
        }
        for (uint64_t i = 0; i < count; ++i) {
            if (word(begin + i * 4) != 0) {
                words_.push_back(begin + i * 4);
            }
        }
        return true;
    }

    void addData(uint64_t begin, uint64_t length) {
        if (fits(begin, length) && length > 0) {
            spans_.push_back({begin, begin + length});
        }
    }

    // Reads table entries into targets (0 for none).
    void readTable(uint64_t begin, uint64_t count, std::vector<uint64_t>* targets) {
        targets->assign(count, 0);
        for (uint64_t i = 0; i < count && reason_ == nullptr; ++i) {
            (*targets)[i] = target(begin + i * 4);
        }
    }

    void checkHeader() {
        if (size_ < sizeof(KY_KYA_HEADER)) {
            fail("smaller than its header");
            return;
        }
        addRecord(0, sizeof(KY_KYA_HEADER), kHeader, {16, 20, 24, 28});
        nodeCount_ = word(8);
        partCount_ = word(12);
        const uint64_t nodeTable = target(16);
        const uint64_t partTable = target(20);
        const uint64_t nodeExtra = target(24);
        const uint64_t partExtra = target(28);
        if (reason_ != nullptr) {
            return;
        }
        if (nodeTable != 0 && addTable(nodeTable, nodeCount_, kNodeTable)) {
            readTable(nodeTable, nodeCount_, &nodeTable_);
        }
        if (partTable != 0 && addTable(partTable, partCount_, kPartTable)) {
            readTable(partTable, partCount_, &partTable_);
        }
        std::vector<uint64_t> unused;
        if (nodeExtra != 0 && addTable(nodeExtra, nodeCount_, kNodeExtra)) {
            readTable(nodeExtra, nodeCount_, &unused);
        }
        if (partExtra != 0 && addTable(partExtra, partCount_, kPartExtra)) {
            readTable(partExtra, partCount_, &unused);
        }
        for (uint64_t t : nodeTable_) {
            if (t != 0) {
                listedNodes_.insert(t);
            }
        }
        for (uint64_t t : partTable_) {
            if (t != 0 && partIds_.emplace(t, partIds_.size()).second) {
                partOrder_.push_back(t);
            }
        }
    }

    // A link must reach a record its table lists, so that it was prepared.
    void checkListed(uint64_t t, const std::unordered_set<uint64_t>& listed, const char* reason) {
        if (t != 0 && listed.count(t) == 0) {
            fail(reason);
        }
    }

    void checkNodes() {
        std::unordered_set<uint64_t> listedParts;
        for (uint64_t t : partOrder_) {
            listedParts.insert(t);
        }
        for (uint64_t t : nodeTable_) {
            if (reason_ != nullptr) {
                return;
            }
            if (t == 0 || !addRecord(t, sizeof(KY_KYA_NODE), kNode, {8, 12, 16, 20})) {
                continue;
            }
            if (word(t + 4) >= nodeCount_) {
                fail("a node index beyond the node count");
                return;
            }
            checkListed(target(t + 8), listedNodes_, "a child node that the node table omits");
            checkListed(target(t + 12), listedNodes_, "a sibling node that the node table omits");
            target(t + 16);
            checkListed(target(t + 20), listedParts, "a shown part that the part table omits");
        }
    }

    void checkTrack(uint64_t at, RecordKind kind, const uint32_t* valueSizes, int channels) {
        if (at == 0) {
            return;
        }
        const uint64_t length = 4 + 16 * static_cast<uint64_t>(channels);
        if (kind == kTrack1) {
            addRecord(at, length, kind, {12, 16});
        } else if (kind == kTrack2) {
            addRecord(at, length, kind, {12, 16, 28, 32});
        } else {
            addRecord(at, length, kind, {12, 16, 28, 32, 44, 48});
        }
        if (!fits(at, length)) {
            return;
        }
        // Each use reads the values as its own set, so every use is checked.
        for (int c = 0; c < channels && reason_ == nullptr; ++c) {
            const uint64_t channel = at + 4 + 16 * static_cast<uint64_t>(c);
            const uint64_t count = word(channel);
            const uint64_t keys = target(channel + 8);
            const uint64_t values = target(channel + 12);
            if (keys != 0) {
                addData(keys, count * sizeof(KY_KYA_KEY));
            }
            if (values != 0) {
                addData(values, count * valueSizes[c]);
            }
        }
    }

    void checkParts() {
        for (uint64_t t : partOrder_) {
            if (reason_ != nullptr) {
                return;
            }
            if (!addRecord(t, sizeof(KY_KYA_PART), kPart, {32, 36, 40, 44, 48, 52})) {
                continue;
            }
            if (word(t + 4) >= partCount_) {
                fail("a part index beyond the part count");
                return;
            }
            checkTrack(target(t + 32), kTrack2, kValuesA, 2);
            checkTrack(target(t + 36), kTrack2, kValuesB, 2);
            checkTrack(target(t + 40), kTrack3, kValuesC, 3);
            checkTrack(target(t + 44), kTrack1, kValuesD, 1);
            checkTrack(target(t + 48), kTrack1, kValuesE, 1);
            const uint64_t next = target(t + 52);
            if (next != 0 && partIds_.count(next) == 0) {
                fail("a chained segment that the part table omits");
            }
        }
    }

    // Every chain of segments ends: the runtime walks it while time is left.
    void checkSegmentChains() {
        if (reason_ != nullptr) {
            return;
        }
        std::vector<uint8_t> state(partOrder_.size(), 0);  // 0 new, 1 on this walk, 2 ends
        std::vector<size_t> walk;
        for (size_t start = 0; start < partOrder_.size(); ++start) {
            size_t id = start;
            walk.clear();
            while (state[id] == 0) {
                state[id] = 1;
                walk.push_back(id);
                const uint64_t next = target(partOrder_[id] + 52);
                if (next == 0) {
                    break;
                }
                id = partIds_.at(next);
                if (state[id] == 1) {
                    fail("a segment chain that loops");
                    return;
                }
            }
            for (size_t w : walk) {
                state[w] = 2;
            }
        }
    }

    // The index a link reaches (the runtime follows indices), or -1.
    int64_t linkedIndex(uint64_t record, uint64_t field) {
        const uint64_t t = target(record + field);
        return t == 0 ? -1 : static_cast<int64_t>(word(t + 4));
    }

    // The node tree a creation builds, child and sibling links by index, has no loop.
    void checkNodeLinks() {
        if (reason_ != nullptr || nodeTable_.empty()) {
            return;
        }
        std::vector<uint8_t> state(nodeTable_.size(), 0);  // 0 new, 1 open, 2 done
        struct Frame {
            uint64_t node;
            int edge;
        };
        std::vector<Frame> stack;
        for (uint64_t root = 0; root < nodeTable_.size(); ++root) {
            if (state[root] != 0) {
                continue;
            }
            state[root] = 1;
            stack.push_back({root, 0});
            while (!stack.empty()) {
                Frame& top = stack.back();
                const uint64_t record = nodeTable_[top.node];
                if (record == 0 || top.edge == 2) {
                    state[top.node] = 2;
                    stack.pop_back();
                    continue;
                }
                const int64_t next = linkedIndex(record, top.edge == 0 ? 8 : 12);
                ++top.edge;
                if (next < 0) {
                    continue;
                }
                if (state[next] == 1) {
                    fail("a node tree that loops");
                    return;
                }
                if (state[next] == 0) {
                    state[next] = 1;
                    stack.push_back({static_cast<uint64_t>(next), 0});
                }
            }
        }
    }

    // Each reference field lies in its own record and in no other.
    void checkOverlaps() {
        if (reason_ != nullptr) {
            return;
        }
        std::vector<uint64_t> begins;
        std::vector<uint64_t> ends;
        begins.reserve(spans_.size());
        ends.reserve(spans_.size());
        for (const Span& s : spans_) {
            begins.push_back(s.begin);
            ends.push_back(s.end);
        }
        std::sort(begins.begin(), begins.end());
        std::sort(ends.begin(), ends.end());
        for (uint64_t w : words_) {
            const auto started =
                std::lower_bound(begins.begin(), begins.end(), w + 4) - begins.begin();
            const auto ended = std::upper_bound(ends.begin(), ends.end(), w) - ends.begin();
            if (started - ended != 1) {
                fail("records that overlap a reference");
                return;
            }
        }
    }

    char* base_;
    uint64_t size_;
    bool relocated_;
    const char* reason_ = nullptr;
    uint32_t nodeCount_ = 0;
    uint32_t partCount_ = 0;
    std::vector<uint64_t> nodeTable_;  // record offsets by table position (0 none)
    std::vector<uint64_t> partTable_;
    std::unordered_set<uint64_t> listedNodes_;
    std::unordered_map<uint64_t, size_t> partIds_;  // listed part record -> dense id
    std::vector<uint64_t> partOrder_;               // listed part records by id
    std::unordered_set<uint64_t> seen_;
    std::vector<Span> spans_;
    std::vector<uint64_t> words_;
};

bool hasTag(const char* bytes) { return std::memcmp(bytes + 1, "KYA", 3) == 0; }

}  // namespace

int kyKyaRelocate(void* data) {
    char* bytes = static_cast<char*>(data);
    if (bytes == nullptr || !hasTag(bytes) || bytes[0] == '!') {
        return 0;
    }
    Checker checker(bytes, kUnbounded, false);
    if (const char* reason = checker.run()) {
        kyArcReportRefused("kyKya", "animation", reason);
        return 0;
    }
    checker.write();
    return 1;
}

int kyKyaRelocateInBlock(void* data, size_t size) {
    char* bytes = static_cast<char*>(data);
    if (bytes == nullptr || size < 4) {
        return -1;
    }
    if (!hasTag(bytes)) {
        return 0;
    }
    if (reinterpret_cast<uintptr_t>(bytes) % 4 != 0) {
        kyArcReportRefused("kyKya", "animation", "data not 4-aligned");
        return -1;
    }
    const bool relocated = bytes[0] == '!';
    Checker checker(bytes, size, relocated);
    if (const char* reason = checker.run()) {
        kyArcReportRefused("kyKya", "animation", reason);
        if (relocated) {
            bytes[0] = '#';
        }
        return -1;
    }
    if (relocated) {
        return 0;
    }
    checker.write();
    return 1;
}

const KY_KYA_HEADER* kyKyaGetHeader(const void* data) {
    const auto* header = static_cast<const KY_KYA_HEADER*>(data);
    if (header == nullptr || std::memcmp(header->magic, "!KYA", 4) != 0) {
        return nullptr;
    }
    return header;
}

const KY_KYA_PART* kyKyaGetPart(const void* data, uint32_t p) {
    const KY_KYA_HEADER* header = kyKyaGetHeader(data);
    if (header == nullptr || p >= header->partCount || !header->partTable) {
        return nullptr;
    }
    return header->partTable.get()[p].get();
}

const KY_KYA_NODE* kyKyaGetNode(const void* data, uint32_t n) {
    const KY_KYA_HEADER* header = kyKyaGetHeader(data);
    if (header == nullptr || n >= header->nodeCount || !header->nodeTable) {
        return nullptr;
    }
    return header->nodeTable.get()[n].get();
}
