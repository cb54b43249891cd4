// Material copies and material motion. A loaded object is shared, so the
// values a material motion animates are written into a writable copy of its
// materials, which is drawn in place of the object (zuDrawObject takes it
// as the object). Each frame the animated materials of the copy are
// restored from the object and the motion's channels evaluated into them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/zu/zu_object.h"

struct ZUS_MOTION;

// Marks a material copy in its header's flags word.
constexpr uint32_t ZU_OBJECT_MATERIAL_COPY = 0x80000000u;

// The copy, laid out in its caller's buffer: the object's header (its
// centre, radius and flags, with the copy mark; its material table is the
// copy's own, its other tables are empty, since the copy draws the object's
// geometry through `object`), then the material table and the copied
// material records. The copy lives in another block than the object, so it
// reaches the object through a native pointer; its material table and
// records reach only into the copy itself. An entry whose material was not
// copied keeps its kind and has no record: the object's own entry serves.
struct ZUS_MATERIAL_COPY {
    ZUS_OBJECT header;
    uint32_t unused88;
    const ZUS_MATERIAL_COPY* self;  // the copy's own address, beside the mark
    ZUS_OBJECT* object;
};
static_assert(offsetof(ZUS_MATERIAL_COPY, object) == 104);

// Bytes of the copy: the header part, the table, and for each copied
// material its record, colour and logic records, texture maps and their
// filter and mip sub-records.
size_t zuCalcObjectMaterialCopySize(const ZUS_OBJECT* object, const ZUS_MOTION* motion);
// Lays the copy out in the buffer; with a material motion only the
// materials its channels target are copied, without one all. Returns the
// buffer as the object to draw (none for a null buffer or object).
ZUS_OBJECT* zuCopyObjectMaterials(void* buffer, ZUS_OBJECT* object, const ZUS_MOTION* motion);
// Restores the copy's animated materials from the object and evaluates the
// motion at the frame into them.
void zuApplyMaterialMotion(ZUS_OBJECT* copy, const ZUS_OBJECT* object, const ZUS_MOTION* motion,
                           float frame);

// The copy behind an object handed to the drawer, or null for an object.
const ZUS_MATERIAL_COPY* zuGetMaterialCopy(const ZUS_OBJECT* object);
// Material entry i of what is drawn: the copy's own when it copied that
// material, else the object's.
ZUS_MATERIAL_ENTRY* zuGetDrawMaterialEntry(const ZUS_OBJECT* drawn, int index);
