// Boss node helpers: objects and effects placed at nodes captured from
// another object's model (gm_snm.h), the node-override table through which
// the logic rewrites node matrices while a model draws, and the invisible
// node controllers that write its entries every frame.
//
// The table is the boss's; what the draw reads is a copy of it published
// into the frame's draw list, so the logic may change the table at any time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/enemy/gm_snm.h"
#include "game/include/gm_eff_obj.h"
#include "library/zu/zu_matrix.h"

struct GM_OBJ_WORK;
struct ZUS_OBJECT;

// GM_NODE_XFORM_ENTRY::mode
enum : int32_t {
    GM_NODE_XFORM_REPLACE = 0,  // mtx becomes the node's world matrix
    GM_NODE_XFORM_AFTER = 1,    // mtx applies after the node's world matrix
    GM_NODE_XFORM_BEFORE = 2,   // mtx applies before it, in the node's own frame
};
// GM_NODE_XFORM_ENTRY::xflag
enum : uint32_t {
    GM_NODE_XFORM_KEEP_SCALE = 0x1,    // replace: the node keeps its own scale
    GM_NODE_XFORM_PARENT_FRAME = 0x2,  // mtx is given in the parent's frame
};

struct GM_NODE_XFORM_ENTRY {
    ZUS_MATRIX mtx;  // row-vector layout, model space
    int32_t node;
    int32_t enabled;
    int32_t mode;
    uint32_t xflag;
};

struct GM_NODE_XFORM_TABLE {
    uint16_t count;
    uint16_t max;
    GM_NODE_XFORM_ENTRY* entries;  // framework heap, zeroed
};

// The published copy in the draw list: this head, then `count` entries.
struct GM_NODE_XFORM_PUBLISHED {
    uint32_t count;
    uint32_t spare[3];
};
inline const GM_NODE_XFORM_ENTRY* gmNodeXformPublishedEntries(const GM_NODE_XFORM_PUBLISHED* p) {
    return reinterpret_cast<const GM_NODE_XFORM_ENTRY*>(p + 1);
}

// ---- placing at captured nodes ----

// The object's position at the node (y negated, rounded half away from zero).
// With `rotate` its model turns with the node (GM_DISP_MATRIX_B and matB),
// without it the model is unrotated. An offset matrix (or null) applies in
// the node's frame: its translation moves the position, its rotation turns
// the model before the node's. A hook without that item changes nothing.
void gmBossSetObjectToNode(GM_OBJ_WORK* obj, GM_SNM_CAPTURE* hook, int32_t item,
                           const ZUS_MATRIX* offset, int rotate);
// The same for an effect object, whose effect rotation always follows the
// node (GM_EFFECT_EXTRA_ROT and `quat`).
void gmBossSetEffectToNode(GM_OBJ_WORK* effect, GM_SNM_CAPTURE* hook, int32_t item,
                           const ZUS_MATRIX* offset);
void gmBossSetObjectPosToNode(GM_OBJ_WORK* obj, GM_SNM_CAPTURE* hook, int32_t item);

// ---- the node-override table ----

// Room for `max` zeroed entries; 0 (with a line) when none could be had.
int gmBossNodeXformTableInit(GM_NODE_XFORM_TABLE* table, uint16_t max);
// A new entry for the node; its index, or -1 (with a line) when the table is full.
int32_t gmBossNodeXformTableAdd(GM_NODE_XFORM_TABLE* table, int32_t node);
void gmBossNodeXformTableRelease(GM_NODE_XFORM_TABLE* table);
// Makes gmBossNodeXform the model's node transform, with no data yet.
void gmBossNodeXformInstall(GM_OBJ_WORK* obj);
// Copies the table into the draw list being recorded for the model's next
// draws; nothing while the model has no node transform.
void gmBossNodeXformPublish(GM_OBJ_WORK* obj, const GM_NODE_XFORM_TABLE* table);
// The model's node transform, on the draw thread: rewrites the palette by the
// published entries in table order, against the draw thread's view matrix.
void gmBossNodeXform(ZUS_MATRIX* palette, const ZUS_OBJECT* object, const void* data);

// ---- node controllers ----

struct GM_BOSS_NODE_CTRL;
using GM_BOSS_NODE_CTRL_PROC = void (*)(GM_BOSS_NODE_CTRL* ctrl);

// An invisible helper object that hands its matrix to one table entry every
// frame. Its parent owns the table (and the capture block): the parent's
// death ends the controller before it runs again.
struct GM_BOSS_NODE_CTRL {
    GM_EFF_OBJ eff;
    GM_NODE_XFORM_TABLE* xformTable;
    int32_t xformEntry;
    GM_SNM_CAPTURE* capHook;  // source of a captured node, or null
    int32_t capItem;
    ZUS_QUATERNION rot;
    ZUS_VECTOR ofs;                  // local offset, model units
    ZUS_MATRIX mtx;                  // handed to the entry each frame
    int32_t enable;                  // copied into the entry's `enabled`
    GM_BOSS_NODE_CTRL_PROC mtxFunc;  // computes mtx; null: the identity
};

// Hidden, without draw routine, `enable` 0, `mtx` identity, `rot` none;
// its state routine gmBossNodeCtrlMain. Null when no object could be made.
GM_BOSS_NODE_CTRL* gmBossNodeCtrlCreate(GM_OBJ_WORK* parent, GM_NODE_XFORM_TABLE* table,
                                        int32_t entry);
// The same with a larger work (a controller with fields of its own after it).
GM_BOSS_NODE_CTRL* gmBossNodeCtrlCreateSized(GM_OBJ_WORK* parent, GM_NODE_XFORM_TABLE* table,
                                             int32_t entry, size_t workSize);
void gmBossNodeCtrlMain(GM_OBJ_WORK* obj);
// A mtxFunc: the controller's position (y negated), turned by `rot` and
// moved by `ofs` in its own frame.
void gmBossNodeCtrlMatrix(GM_BOSS_NODE_CTRL* ctrl);
// Stands the controller at its captured node's offset point with the node's
// rotation, and marks its entry to keep the node's scale.
void gmBossNodeCtrlFromCapture(GM_BOSS_NODE_CTRL* ctrl);
