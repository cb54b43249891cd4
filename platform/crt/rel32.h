// Rel32<T>: a 4-byte reference stored inside data that is used in place.
//
// On disk the field holds an offset from the start of its block. Relocation
// turns it into a self-relative value (target address minus the field's own
// address), so a 32-bit field can reach its target on a 64-bit host as long
// as both lie in one block smaller than 2 GB. The value 0 means null, before
// and after relocation.
//
// Every pointer field of a file-layout struct is a Rel32; such structs carry
// static_asserts on their size and key offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

template <class T>
class Rel32 {
public:
    Rel32() = default;
    // A self-relative value means nothing once copied to another address.
    Rel32(const Rel32&) = delete;
    Rel32& operator=(const Rel32&) = delete;

    T* get() const {
        if (value_ == 0) {
            return nullptr;
        }
        return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(this) +
                                    static_cast<intptr_t>(value_));
    }

    template <class U = T>
    requires(!std::is_void_v<U>) U* operator->() const { return get(); }

    template <class U = T>
    requires(!std::is_void_v<U>) U& operator*() const { return *get(); }

    explicit operator bool() const { return value_ != 0; }

    // The stored word as it stands (a block offset before relocation).
    uint32_t raw() const { return static_cast<uint32_t>(value_); }
    void setRaw(uint32_t word) { value_ = static_cast<int32_t>(word); }

    // Points the field at target (null clears it). Refuses (returns false,
    // field unchanged) a target out of 32-bit reach or at the field itself,
    // whose distance 0 would read back as null.
    bool set(const T* target) {
        if (target == nullptr) {
            value_ = 0;
            return true;
        }
        const intptr_t distance = static_cast<intptr_t>(reinterpret_cast<uintptr_t>(target) -
                                                        reinterpret_cast<uintptr_t>(this));
        if (distance == 0 || distance < INT32_MIN || distance > INT32_MAX) {
            return false;
        }
        value_ = static_cast<int32_t>(distance);
        return true;
    }

    // Turns a stored block offset into a self-relative reference; base is the
    // block start the offset counts from. 0 stays null; a target that cannot
    // be expressed leaves the field null (false). The caller checks the
    // offset against the block size first.
    bool relocate(const void* base) {
        if (value_ == 0) {
            return true;
        }
        const uint32_t offset = raw();
        if (!set(reinterpret_cast<const T*>(reinterpret_cast<uintptr_t>(base) + offset))) {
            value_ = 0;
            return false;
        }
        return true;
    }

private:
    int32_t value_ = 0;
};

static_assert(sizeof(Rel32<int>) == 4);
static_assert(std::is_standard_layout_v<Rel32<int>>);

// Where the 4-byte reference field at `field` points, as an offset from the
// block start `base`: a stored field holds that offset, a relocated one
// counts from itself. 0 is none; a target before the block start gives an
// offset no block holds. Read with memcpy, so the field may lie anywhere.
inline uint64_t rel32Offset(const void* base, const void* field, bool relocated) {
    int32_t value;
    __builtin_memcpy(&value, field, sizeof value);
    if (value == 0 || !relocated) {
        return static_cast<uint32_t>(value);
    }
    const int64_t at = static_cast<int64_t>(reinterpret_cast<uintptr_t>(field) -
                                            reinterpret_cast<uintptr_t>(base)) +
                       value;
    return at > 0 ? static_cast<uint64_t>(at) : UINT64_MAX / 4;
}
