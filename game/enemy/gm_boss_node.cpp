// Boss node helpers: placing objects and effects at captured node matrices,
// the node-override table, its publishing into the draw list and the
// palette rewrite on the draw thread, and the node controllers.
#include "game/enemy/gm_boss_node.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "game/include/gm_obj_flags.h"
#include "game/include/gm_obj_model.h"
#include "game/stage/gm_eff.h"
#include "game/system/core/dm_disp.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/zu/zu_object.h"

namespace {

// a applied first, then b (a row vector goes through a, then b).
ZUS_MATRIX then(const ZUS_MATRIX& a, const ZUS_MATRIX& b) {
    ZUS_MATRIX out;
    // The library call applies its last argument first, hence the swapped order.
    zuMultiplyMatrix(&out, &b, &a);
    return out;
}

ZUS_MATRIX inverse(const ZUS_MATRIX& m) {
    ZUS_MATRIX out;
    zuMakeUnitMatrix(&out);
    zuInvertMatrix(&out, &m);
    return out;
}

ZUS_MATRIX identity() {
    ZUS_MATRIX m;
    return *zuMakeUnitMatrix(&m);
}

ZUS_MATRIX withoutTranslation(ZUS_MATRIX m) {
    m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0f;
    return m;
}

// The captured matrix of a hook's item, or false.
bool capturedMatrix(const GM_SNM_CAPTURE* hook, int32_t item, ZUS_MATRIX* out) {
    if (hook == nullptr || hook->items == nullptr || item < 0 || item >= hook->count)
        return false;
    std::memcpy(out, hook->items[item].mtx, sizeof *out);
    return true;
}

void placeAt(GM_OBJ_WORK* obj, const ZUS_MATRIX& n) {
    obj->pos.x = gmSnmToFx(n.m[3][0]);
    // Node matrices have y upwards, object positions have y downwards.
    obj->pos.y = -gmSnmToFx(n.m[3][1]);
    obj->pos.z = gmSnmToFx(n.m[3][2]);
}

// The offset's translation turned by the node (its rotation and scale).
void addOffset(GM_OBJ_WORK* obj, const ZUS_MATRIX& n, const ZUS_MATRIX& offset) {
    // Without the node's own translation, only the turned and scaled offset is left to add: an
    // offset of 16 up at an unturned node of scale 2 moves the object 32 up.
    const ZUS_MATRIX moved = then(offset, withoutTranslation(n));
    obj->pos.x += gmSnmToFx(moved.m[3][0]);
    obj->pos.y -= gmSnmToFx(moved.m[3][1]);
    obj->pos.z += gmSnmToFx(moved.m[3][2]);
}

ZUS_QUATERNION rotationOf(const ZUS_MATRIX& m) {
    ZUS_MATRIX r;
    dmMatrixRemoveScale(&r, &m);
    ZUS_QUATERNION q;
    zuMakeQuaternionFromMatrix(&q, &r);
    return q;
}

// B(n): a palette entry is B(n), then the node's world matrix, then the view;
// the library writes the entry of a directly written node without it.
ZUS_MATRIX bindOf(const ZUS_NODE& node) {
    return (node.flags & ZU_NODE_PALETTE_DIRECT) ? identity() : node.inverseBind;
}

bool validSlot(int slot, int count) { return slot >= 0 && slot < count; }

// One line for the first skipped entry of a model's table.
void reportSkipped(const ZUS_OBJECT* object, uint32_t index, int32_t node, const char* why) {
    // Only the last reported model is remembered, so one model repeated each frame prints once,
    // while two that take turns print each time.
    static const ZUS_OBJECT* reported = nullptr;
    if (reported == object)
        return;
    reported = object;
    std::fprintf(stderr, "gmBossNodeXform: entry %u (node %d) skipped: %s\n", index, node, why);
}

GM_BOSS_NODE_CTRL* ctrlOf(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_BOSS_NODE_CTRL*>(obj); }

// An index of -1, as gmBossNodeXformTableAdd returns from a full table, yields null here, so such
// a controller runs without touching any entry.
GM_NODE_XFORM_ENTRY* ctrlEntry(GM_BOSS_NODE_CTRL* c) {
    GM_NODE_XFORM_TABLE* t = c->xformTable;
    if (t == nullptr || t->entries == nullptr || c->xformEntry < 0 || c->xformEntry >= t->count)
        return nullptr;
    return &t->entries[c->xformEntry];
}

}  // namespace

// ---- placing at captured nodes ----

void gmBossSetObjectToNode(GM_OBJ_WORK* obj, GM_SNM_CAPTURE* hook, int32_t item,
                           const ZUS_MATRIX* offset, int rotate) {
    ZUS_MATRIX n;
    if (obj == nullptr || !capturedMatrix(hook, item, &n))
        return;
    placeAt(obj, n);
    ZUS_MATRIX extra = identity();
    if (rotate) {
        dmMatrixRemoveScale(&extra, &n);
        obj->dispFlags |= GM_DISP_MATRIX_B;
    } else {
        obj->dispFlags &= ~GM_DISP_MATRIX_B;
    }
    // matB ends as the offset's rotation followed by the node's, or the offset's alone when
    // `rotate` is 0. An offset switches the matrix on even then, so a caller that wants its own
    // matB must write it after this call.
    if (offset != nullptr) {
        addOffset(obj, n, *offset);
        obj->dispFlags |= GM_DISP_MATRIX_B;
        extra = then(withoutTranslation(*offset), extra);
    }
    if (obj->model != nullptr)
        obj->model->matB = extra;
}

void gmBossSetEffectToNode(GM_OBJ_WORK* effect, GM_SNM_CAPTURE* hook, int32_t item,
                           const ZUS_MATRIX* offset) {
    ZUS_MATRIX n;
    if (effect == nullptr || !capturedMatrix(hook, item, &n))
        return;
    placeAt(effect, n);
    ZUS_QUATERNION q = rotationOf(n);
    if (offset != nullptr) {
        addOffset(effect, n, *offset);
        const ZUS_QUATERNION o = rotationOf(*offset);
        zuMultiplyQuaternion(&q, &q, &o);
    }
    if (effect->effect != nullptr) {
        effect->effect->flags |= GM_EFFECT_EXTRA_ROT;
        effect->effect->quat = q;
    }
}

void gmBossSetObjectPosToNode(GM_OBJ_WORK* obj, GM_SNM_CAPTURE* hook, int32_t item) {
    ZUS_MATRIX n;
    if (obj != nullptr && capturedMatrix(hook, item, &n))
        placeAt(obj, n);
}

// ---- the node-override table ----

int gmBossNodeXformTableInit(GM_NODE_XFORM_TABLE* table, uint16_t max) {
    *table = GM_NODE_XFORM_TABLE{};
    // A table of no entries succeeds without storage, and gmBossNodeXformTableAdd then refuses
    // every node.
    if (max == 0)
        return 1;
    const uint32_t bytes = static_cast<uint32_t>(max) * sizeof(GM_NODE_XFORM_ENTRY);
    table->entries = static_cast<GM_NODE_XFORM_ENTRY*>(kyHeapAlloc(bytes, 0));
    if (table->entries == nullptr) {
        std::fprintf(stderr, "gmBossNodeXformTableInit: no room for %u entries\n",
                     static_cast<unsigned>(max));
        return 0;
    }
    // Zeroed entries start disabled, so a node added later is left alone until its entry is
    // enabled.
    std::memset(table->entries, 0, bytes);
    table->max = max;
    return 1;
}

int32_t gmBossNodeXformTableAdd(GM_NODE_XFORM_TABLE* table, int32_t node) {
    if (table->count >= table->max) {
        std::fprintf(stderr, "gmBossNodeXformTableAdd: node %d refused, the table holds %u\n", node,
                     static_cast<unsigned>(table->max));
        return -1;
    }
    const int32_t index = table->count;
    table->entries[index].node = node;
    table->count += 1;
    return index;
}

void gmBossNodeXformTableRelease(GM_NODE_XFORM_TABLE* table) {
    if (table->entries != nullptr)
        kyHeapFree(table->entries);
    *table = GM_NODE_XFORM_TABLE{};
}

void gmBossNodeXformInstall(GM_OBJ_WORK* obj) {
    if (obj == nullptr || obj->model == nullptr)
        return;
    obj->model->nodeXform = gmBossNodeXform;
    // With no data gmBossNodeXform returns at once, so the palette stays as it is until the first
    // publish.
    obj->model->nodeXformData = nullptr;
}

void gmBossNodeXformPublish(GM_OBJ_WORK* obj, const GM_NODE_XFORM_TABLE* table) {
    if (obj == nullptr || obj->model == nullptr || obj->model->nodeXform == nullptr)
        return;
    GM_OBJ_MODEL* model = obj->model;
    const uint32_t count = table->entries != nullptr ? table->count : 0;
    const uint32_t bytes = sizeof(GM_NODE_XFORM_PUBLISHED) + count * sizeof(GM_NODE_XFORM_ENTRY);
    // The draw thread reads a copy, so the game can go on changing the table meanwhile. The record
    // head comes first and the entries directly behind it.
    auto* copy = static_cast<GM_NODE_XFORM_PUBLISHED*>(kyDrawAlloc(bytes));
    model->nodeXformData = copy;
    model->nodeXformSerial = kyDrawGetRecordSerial();
    // nodeXformData is already null in that case, so this draw goes without overrides rather than
    // reading an older copy.
    if (copy == nullptr)
        return;
    *copy = GM_NODE_XFORM_PUBLISHED{};
    copy->count = count;
    if (count > 0)
        std::memcpy(copy + 1, table->entries, count * sizeof(GM_NODE_XFORM_ENTRY));
}

void gmBossNodeXform(ZUS_MATRIX* palette, const ZUS_OBJECT* object, const void* data) {
    if (palette == nullptr || object == nullptr || data == nullptr)
        return;
    const ZUS_NODE* nodes = object->nodes.get();
    const int count = nodes != nullptr ? object->nodeCount : 0;
    if (count <= 0)
        return;
    const auto* published = static_cast<const GM_NODE_XFORM_PUBLISHED*>(data);
    const GM_NODE_XFORM_ENTRY* entries = gmNodeXformPublishedEntries(published);
    // Copied before the loop because the palette is rewritten in place; the parent-frame case
    // below needs the parent's entry as it was.
    const std::vector<ZUS_MATRIX> incoming(palette, palette + count);
    const ZUS_MATRIX& view = kyViewMatrix;
    const ZUS_MATRIX viewInv = inverse(view);
    // Entries apply in table order and read the palette as already changed, so a parent's entry
    // must stand before that of a child that follows it.
    for (uint32_t i = 0; i < published->count; ++i) {
        const GM_NODE_XFORM_ENTRY& e = entries[i];
        if (!e.enabled)
            continue;
        if (e.node < 0 || e.node >= count) {
            reportSkipped(object, i, e.node, "no such node");
            continue;
        }
        const ZUS_NODE& n = nodes[e.node];
        const int k = n.paletteIndex;
        if (!validSlot(k, count))
            continue;
        const bool parentFrame = (e.xflag & GM_NODE_XFORM_PARENT_FRAME) != 0;
        const ZUS_NODE* q = nullptr;
        if (parentFrame) {
            if (validSlot(n.parent, count) && validSlot(nodes[n.parent].paletteIndex, count))
                q = &nodes[n.parent];
            if (q == nullptr) {
                reportSkipped(object, i, e.node,
                              "given in the frame of a parent that is missing or has no slot");
                continue;
            }
        }
        const ZUS_MATRIX bind = bindOf(n);
        const ZUS_MATRIX bindInv = inverse(bind);
        // Taking the view off leaves the bind followed by the node's world matrix, which is what
        // the overrides below work on.
        ZUS_MATRIX r = then(palette[k], viewInv);
        ZUS_MATRIX t = e.mtx;
        if (parentFrame) {
            const int kq = q->paletteIndex;
            const ZUS_MATRIX bindQ = bindOf(*q);
            if (e.mode == GM_NODE_XFORM_REPLACE) {
                const ZUS_MATRIX f = then(then(bindInv, palette[kq]), viewInv);
                r = then(bind, f);
                t = then(e.mtx, f);
            } else {
                // g is the node's world matrix, h undoes the parent's world matrix from before any
                // override, and j applies the present one. In AFTER mode this moves the node by
                // e.mtx in its own frame and carries it along with the parent; with the parent
                // unchanged h and j cancel out.
                const ZUS_MATRIX g = then(bindInv, r);
                const ZUS_MATRIX h = then(inverse(then(incoming[kq], viewInv)), bindQ);
                const ZUS_MATRIX j = then(then(inverse(bindQ), palette[kq]), viewInv);
                t = then(then(then(then(inverse(g), e.mtx), g), h), j);
            }
        }
        // For entries outside the parent frame, AFTER applies e.mtx in world space, BEFORE applies
        // it in the node's own frame, and replacing makes e.mtx the world matrix itself.
        if (e.mode == GM_NODE_XFORM_AFTER) {
            r = then(r, t);
        } else if (e.mode == GM_NODE_XFORM_BEFORE) {
            r = then(then(t, bindInv), r);
        } else if (!(e.xflag & GM_NODE_XFORM_KEEP_SCALE) || parentFrame) {
            r = t;
        } else {
            ZUS_MATRIX s;
            // The bind is taken off first, so the scale kept is that of the node's world matrix
            // and not the bind's.
            const ZUS_MATRIX own = then(bindInv, r);
            dmMatrixGetScale(&s, &own);
            r = then(t, s);
        }
        // In AFTER mode r still begins with the bind; adding it again would apply it twice.
        if (e.mode != GM_NODE_XFORM_AFTER)
            r = then(bind, r);
        palette[k] = then(r, view);
    }
}

// ---- node controllers ----

GM_BOSS_NODE_CTRL* gmBossNodeCtrlCreate(GM_OBJ_WORK* parent, GM_NODE_XFORM_TABLE* table,
                                        int32_t entry) {
    return gmBossNodeCtrlCreateSized(parent, table, entry, sizeof(GM_BOSS_NODE_CTRL));
}

GM_BOSS_NODE_CTRL* gmBossNodeCtrlCreateSized(GM_OBJ_WORK* parent, GM_NODE_XFORM_TABLE* table,
                                             int32_t entry, size_t workSize) {
    if (workSize < sizeof(GM_BOSS_NODE_CTRL))
        workSize = sizeof(GM_BOSS_NODE_CTRL);
    GM_OBJ_WORK* obj = gmEffCreateChildObject(static_cast<uint32_t>(workSize), parent);
    if (obj == nullptr)
        return nullptr;
    GM_BOSS_NODE_CTRL* c = ctrlOf(obj);
    obj->dispFlags |= GM_DISP_HIDDEN;
    obj->drawProc = nullptr;
    obj->stateProc = gmBossNodeCtrlMain;
    c->xformTable = table;
    c->xformEntry = entry;
    // Item -1 makes gmBossNodeCtrlFromCapture do nothing until an item is set, and enable 0 below
    // keeps the table entry disabled.
    c->capItem = -1;
    zuMakeUnitQuaternion(&c->rot);
    zuMakeUnitMatrix(&c->mtx);
    c->enable = 0;
    return c;
}

void gmBossNodeCtrlMain(GM_OBJ_WORK* obj) {
    GM_BOSS_NODE_CTRL* c = ctrlOf(obj);
    if (c->mtxFunc != nullptr)
        c->mtxFunc(c);
    else
        zuMakeUnitMatrix(&c->mtx);
    if (GM_NODE_XFORM_ENTRY* e = ctrlEntry(c)) {
        // Written even while disabled, so the entry's flag follows c->enable each frame. Only the
        // table changes here; the draw sees it after gmBossNodeXformPublish.
        e->mtx = c->mtx;
        e->enabled = c->enable != 0 ? 1 : 0;
    }
}

void gmBossNodeCtrlMatrix(GM_BOSS_NODE_CTRL* c) {
    const GM_OBJ_VEC& p = c->eff.obj.pos;
    zuMakeTranslateMatrix(&c->mtx, p.x / 4096.0f, -p.y / 4096.0f, p.z / 4096.0f);
    // A point goes through the offset first, then the rotation, then the position, so the node
    // turns about a pivot set off from it.
    zuRotateMatrixQuaternion(&c->mtx, &c->mtx, &c->rot);
    zuTranslateMatrix(&c->mtx, &c->mtx, c->ofs.x, c->ofs.y, c->ofs.z);
}

void gmBossNodeCtrlFromCapture(GM_BOSS_NODE_CTRL* c) {
    ZUS_MATRIX n;
    if (!capturedMatrix(c->capHook, c->capItem, &n))
        return;
    ZUS_MATRIX r;
    dmMatrixRemoveScale(&r, &n);
    zuMakeQuaternionFromMatrix(&c->rot, &r);
    ZUS_VECTOR p;
    zuTransformPoint(&p, &r, &c->ofs);
    // The offset is taken off because gmBossNodeCtrlMatrix adds it again: an unturned node at
    // height 100 with an offset of 8 gives position 92, and 92 plus 8 puts it back at 100.
    n.m[3][0] -= p.x;
    n.m[3][1] -= p.y;
    n.m[3][2] -= p.z;
    // rot carries no scale, so the node's scale must come from its own matrix or the override
    // would lose it.
    if (GM_NODE_XFORM_ENTRY* e = ctrlEntry(c))
        e->xflag |= GM_NODE_XFORM_KEEP_SCALE;
    placeAt(&c->eff.obj, n);
}
