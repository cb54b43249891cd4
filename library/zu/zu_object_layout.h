// Laying records out one after another in a destination, as the object
// copies do; without a destination the layout is only measured.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct ZUS_OBJECT_LAYOUT {
    uint8_t* base;  // null: measure only
    size_t used;

    // The next size bytes (rounded up to 4, so records stay aligned), or
    // null when measuring.
    template <class T = uint8_t>
    T* take(size_t size) {
        T* at = base != nullptr ? reinterpret_cast<T*>(base + used) : nullptr;
        used += (size + 3) / 4 * 4;
        return at;
    }
    // A copy of size bytes of source (nothing for none or 0 bytes). Records
    // hold Rel32 fields: they are copied as bytes and set again afterwards.
    template <class T>
    T* copy(const T* source, size_t size) {
        if (source == nullptr || size == 0) {
            return nullptr;
        }
        T* at = take<T>(size);
        if (at != nullptr) {
            std::memcpy(static_cast<void*>(at), source, size);
        }
        return at;
    }
};
