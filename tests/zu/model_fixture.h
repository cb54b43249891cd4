// Model and motion chunk files from datakit, prepared in memory as the
// framework prepares a loaded file.
#pragma once

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "library/morwell/source/library/ky_model.h"
#include "library/zu/zu_motion.h"
#include "library/zu/zu_object.h"
#include "tools/datakit/dk_model.h"

// A prepared chunk file in a 16-byte aligned block of its own size, and
// spare bytes behind it in the same block (for copies whose references
// reach back into the file).
class PreparedFile {
public:
    explicit PreparedFile(const DkBytes& bytes, size_t spare = 0)
        : size_(bytes.size()), spareAt_((bytes.size() + 15) / 16 * 16) {
        storage_.reset(new (std::align_val_t(16)) uint8_t[spareAt_ + spare + 16]);
        std::memcpy(storage_.get(), bytes.data(), size_);
        parsed_ = kyModelParse(&object_, &description_, storage_.get(), size_);
    }
    explicit PreparedFile(const std::vector<DkChunk>& chunks, const DkChunkOptions& options = {},
                          size_t spare = 0)
        : PreparedFile(dkWriteChunkFile(chunks, options), spare) {}

    int parsed() const { return parsed_; }
    ZUS_OBJECT* object() const { return object_; }
    KY_TEXLIST_DESC* description() const { return description_; }
    uint8_t* bytes() const { return storage_.get(); }
    size_t size() const { return size_; }
    uint8_t* spare() const { return storage_.get() + spareAt_; }
    ZUS_MOTION* motion(const char* id = "QZMO", int n = 0) const {
        return kyModelFindMotion(storage_.get(), size_, id, n);
    }

private:
    struct AlignedDelete {
        void operator()(uint8_t* p) const { operator delete[](p, std::align_val_t(16)); }
    };
    std::unique_ptr<uint8_t[], AlignedDelete> storage_;
    size_t size_;
    size_t spareAt_;
    int parsed_ = 0;
    ZUS_OBJECT* object_ = nullptr;
    KY_TEXLIST_DESC* description_ = nullptr;
};

// A channel that applies everywhere and maps frames as they are (clamp over
// a wide range).
inline DkChannel everywhereChannel(uint32_t flags, uint32_t kind, std::vector<DkBytes> keys,
                                   int32_t target = 0) {
    return dkEverywhereChannel(flags, kind | ZU_PLAY_CLAMP, std::move(keys), target);
}

inline DkChunk modelChunk(const DkModel& model) { return {"QZOB", dkBuildModel(model)}; }
inline DkChunk motionChunk(const DkMotion& motion, const char* id = "QZMO") {
    return {id, dkBuildMotion(motion)};
}

inline float maxDifference(const ZUS_MATRIX& a, const ZUS_MATRIX& b) {
    float d = 0.0f;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            d = std::fmax(d, std::fabs(a.m[r][c] - b.m[r][c]));
        }
    }
    return d;
}
