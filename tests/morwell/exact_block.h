// Bytes in a heap block of exactly their size, aligned as a loaded file or
// archive member is, so that the sanitizer sees any access past them.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>

#include "tools/datakit/datakit.h"

class ExactBlock {
public:
    explicit ExactBlock(const DkBytes& bytes) : size_(bytes.size()) {
        data_ = static_cast<uint8_t*>(::operator new(size_ ? size_ : 1, std::align_val_t(64)));
        if (size_ != 0) {
            std::memcpy(data_, bytes.data(), size_);
        }
    }
    ~ExactBlock() { ::operator delete(data_, std::align_val_t(64)); }
    ExactBlock(const ExactBlock&) = delete;
    ExactBlock& operator=(const ExactBlock&) = delete;
    uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    DkBytes bytes() const { return DkBytes(data_, data_ + size_); }

private:
    uint8_t* data_;
    size_t size_;
};
