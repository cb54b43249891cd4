// One slot of the object resource table: a loaded file or archive member
// shared by the objects that draw with it.
#pragma once

#include <cstdint>

struct GM_RES_SLOT {
    void* data;
    // Bytes of data for a file image or archive member (what preparing it is
    // bounded by); 0 for records the loaders made (models, texture lists).
    uint32_t size;
    uint16_t refs;  // bits 0-14 the references; bit 15: the data belongs to a loaded archive
};

// The stage's table size.
constexpr int32_t GM_RES_SLOT_COUNT = 1085;
constexpr uint16_t GM_RES_ARCHIVE_OWNED = 0x8000;
constexpr uint16_t GM_RES_REF_MASK = 0x7FFF;
