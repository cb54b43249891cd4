// KYE effect data: a 48-byte header, then 64-byte node heads followed by the
// parameters of their class and kind, linked by offsets from the data start.
#include "tools/datakit/dk_kye.h"

#include <cstring>

namespace {

// Serialises a tree of effect nodes into KYE bytes, together with helpers that build common nodes.
// dkWriteKye lays down the header and hands the top level to putChain, which appends a head, a
// body chosen by class and kind, any extra bytes and then the children, recursively. Siblings are
// linked afterwards by patching the previous head. The output buffer is the shared state: its
// current size decides where the next node goes, so a node's body must be complete before its
// children are written.
size_t alignUp(size_t value, size_t unit) { return (value + unit - 1) / unit * unit; }

void putFloat(DkBytes& out, size_t offset, float value) {
    dkPut32(out, offset, dkFloatBits(value));
}

void putFloats(DkBytes& out, size_t offset, const float* values, int count) {
    for (int i = 0; i < count; ++i) {
        putFloat(out, offset + 4 * size_t(i), values[i]);
    }
}

// Four separate bytes with red first, so the stored order does not depend on how a word is packed.
void putColor(DkBytes& out, size_t offset, const DkKyeColor& c) {
    dkPut8(out, offset, c.r);
    dkPut8(out, offset + 1, c.g);
    dkPut8(out, offset + 2, c.b);
    dkPut8(out, offset + 3, c.a);
}

// A count, then 20 bytes per frame; an empty list writes just the zero count.
void putFrames(DkBytes& out, size_t offset, const std::vector<DkKyeFrame>& frames) {
    dkPut32(out, offset, static_cast<uint32_t>(frames.size()));
    for (size_t i = 0; i < frames.size(); ++i) {
        const DkKyeFrame& f = frames[i];
        const float words[5] = {f.duration, f.uA, f.vA, f.uB, f.vB};
        putFloats(out, offset + 4 + 20 * i, words, 5);
    }
}

// Kinds 0, 1 and 3 share the tail from the blend code on, at their own places.
void putTextureTail(DkBytes& out, size_t at, const DkKyeParticle& p) {
    dkPut32(out, at, p.blend);
    dkPut16(out, at + 4, 0);
    dkPut16(out, at + 6, static_cast<uint16_t>(p.texture));
    putFloats(out, at + 8, p.rect, 4);
    putFloats(out, at + 24, p.scroll, 2);
    dkPut32(out, at + 32, 0);
    // Comes last because its length varies with the frame count; nothing in a body may follow it.
    putFrames(out, at + 36, p.frames);
}

void putLife(DkBytes& out, size_t at, float depthBias, float speedFactor, float life, float delay) {
    const float words[4] = {depthBias, speedFactor, life, delay};
    putFloats(out, at, words, 4);
}

// Fills the part after the 64-byte head at n, with offsets relative to n. It relies on the put
// functions extending the buffer, since the head is all that has been allocated.
void putBody(DkBytes& out, size_t n, const DkKyeNode& node) {
    if (node.nodeClass == 1) {
        const DkKyeEmitter& e = node.emitter;
        const float words[9] = {e.speedFactor, e.life,          e.delay,
                                e.distanceMin, e.distanceRange, e.speedMin,
                                e.speedRange,  e.maximum,       e.rate};
        putFloats(out, n + 0x40, words, 9);
        putFloats(out, n + 0x64, e.param, 4);
        return;
    }
    // Other classes get no body. Force and swirl nodes, class 3, carry their parameters in the
    // head's offset and orientation fields instead.
    if (node.nodeClass != 2) {
        return;
    }
    const DkKyeParticle& p = node.particle;
    switch (node.kind) {
        case 0:
        case 1:
            putLife(out, n + 0x40, p.depthBias, p.speedFactor, p.life, p.delay);
            putFloat(out, n + 0x50, p.scaleMin);
            putFloat(out, n + 0x54, p.scaleRange);
            putFloats(out, n + 0x58, p.halfWidth, 2);
            putFloats(out, n + 0x60, p.halfHeight, 2);
            putFloat(out, n + 0x68, p.angleMin);
            putFloat(out, n + 0x6C, p.angleRange);
            putFloat(out, n + 0x70, p.angularSpeed);
            putColor(out, n + 0x74, p.color[0]);
            putColor(out, n + 0x78, p.color[1]);
            putTextureTail(out, n + 0x7C, p);
            break;
        // This kind has a length and separate head widths and colours but no scale or angle, so
        // its tail starts at 0x78, four bytes earlier than for kinds 0 and 1.
        case 2:
            putLife(out, n + 0x40, p.depthBias, p.speedFactor, p.life, p.delay);
            putFloats(out, n + 0x50, p.length, 2);
            putFloats(out, n + 0x58, p.halfWidth, 2);
            putFloats(out, n + 0x60, p.headHalfWidth, 2);
            putColor(out, n + 0x68, p.color[0]);
            putColor(out, n + 0x6C, p.color[1]);
            putColor(out, n + 0x70, p.headColor[0]);
            putColor(out, n + 0x74, p.headColor[1]);
            putTextureTail(out, n + 0x78, p);
            break;
        // The spin axis and speed take the first 16 bytes, which moves the life values from 0x40
        // to 0x50.
        case 3:
            putFloats(out, n + 0x40, p.spinAxis, 3);
            putFloat(out, n + 0x4C, p.spinSpeed);
            putLife(out, n + 0x50, p.depthBias, p.speedFactor, p.life, p.delay);
            putFloat(out, n + 0x60, p.scaleMin);
            putFloat(out, n + 0x64, p.scaleRange);
            putFloats(out, n + 0x68, p.halfWidth, 2);
            putFloats(out, n + 0x70, p.halfHeight, 2);
            putColor(out, n + 0x78, p.color[0]);
            putColor(out, n + 0x7C, p.color[1]);
            putTextureTail(out, n + 0x80, p);
            break;
        // Reads node.model rather than node.particle, and has no texture tail, so the body has a
        // fixed end at 0xA0.
        case 4: {
            const DkKyeModel& m = node.model;
            putFloats(out, n + 0x40, m.spinAxis, 3);
            putFloat(out, n + 0x4C, m.spinSpeed);
            putFloats(out, n + 0x50, m.scale, 4);
            putFloats(out, n + 0x60, m.scaleEnd, 3);
            dkPut32(out, n + 0x6C, 0);
            putLife(out, n + 0x70, m.depthBias, m.speedFactor, m.life, m.delay);
            for (size_t i = 0; i < 3; ++i) {
                dkPut32(out, n + 0x80 + 4 * i, 0);
            }
            putColor(out, n + 0x8C, m.color[0]);
            putColor(out, n + 0x90, m.color[1]);
            dkPut32(out, n + 0x94, m.blend);
            putFloats(out, n + 0x98, m.offsetSpeed, 2);
            break;
        }
        default: break;
    }
}

// Writes a sibling chain; returns the first node's offset (0 for none).
uint32_t putChain(DkBytes& out, const std::vector<DkKyeNode>& chain) {
    uint32_t first = 0;
    size_t previous = 0;
    const DkKyeNode* previousNode = nullptr;
    for (const DkKyeNode& node : chain) {
        // Nodes start on 16-byte boundaries. The first follows the 48-byte header at 0x30; an
        // emitter there without extra bytes ends at 0xA4, so its first child goes to 0xB0.
        // Positions are kept as offsets because the growing buffer may move in memory.
        const size_t n = alignUp(out.size(), 16);
        out.resize(n + 0x40, 0);
        dkPut16(out, n, static_cast<uint16_t>(node.id));
        dkPut16(out, n + 2, static_cast<uint16_t>(node.nodeClass << 8 | node.kind));
        dkPut32(out, n + 4, node.flags);
        putFloats(out, n + 0x20, node.offset, 4);
        putFloats(out, n + 0x30, node.orientation, 4);
        putBody(out, n, node);
        // Extra bytes go after the body at the next 16-byte boundary, and their offset is stored
        // in the head. Without them the field keeps the zero from the resize.
        if (!node.extra.empty()) {
            const size_t at = alignUp(out.size(), 16);
            out.resize(at, 0);
            out.insert(out.end(), node.extra.begin(), node.extra.end());
            dkPut32(out, n + 0x1C, static_cast<uint32_t>(at));
        }
        // The whole subtree is written before the next sibling. A rawChild of 0 or more replaces
        // only the stored link; the children are still written.
        const uint32_t child = putChain(out, node.children);
        dkPut32(out, n + 0x14, node.rawChild >= 0 ? static_cast<uint32_t>(node.rawChild) : child);
        if (node.rawSibling >= 0) {
            dkPut32(out, n + 0x18, static_cast<uint32_t>(node.rawSibling));
        }
        // Offset 0 can mean none because the header occupies it. After the first pass previousNode
        // is set, and the patch is skipped if that node has a raw sibling, which would otherwise
        // be overwritten. The last node keeps 0 unless it has a raw link.
        if (first == 0) {
            first = static_cast<uint32_t>(n);
        } else if (previousNode->rawSibling < 0) {
            dkPut32(out, previous + 0x18, static_cast<uint32_t>(n));
        }
        previousNode = &node;
        previous = n;
    }
    return first;
}

DkKyeNode nodeOf(uint8_t nodeClass, uint8_t kind) {
    DkKyeNode node;
    node.nodeClass = nodeClass;
    node.kind = kind;
    return node;
}

}  // namespace

DkKyeNode dkKyeEmitterNode(uint8_t kind, const DkKyeEmitter& emitter) {
    DkKyeNode node = nodeOf(1, kind);
    node.emitter = emitter;
    return node;
}

DkKyeNode dkKyeParticleNode(uint8_t kind, const DkKyeParticle& particle) {
    DkKyeNode node = nodeOf(2, kind);
    node.particle = particle;
    return node;
}

DkKyeNode dkKyeModelNode(const DkKyeModel& model) {
    DkKyeNode node = nodeOf(2, 4);
    node.model = model;
    return node;
}

// The vector takes the place of the node's offset, and strength and exponent the first two
// orientation values, so a force node cannot also hold an ordinary placement there.
DkKyeNode dkKyeForceNode(uint8_t kind, const float vector[3], float strength, float exponent) {
    DkKyeNode node = nodeOf(3, kind);
    node.offset[0] = vector[0];
    node.offset[1] = vector[1];
    node.offset[2] = vector[2];
    node.orientation[0] = strength;
    node.orientation[1] = exponent;
    node.orientation[2] = 0.0f;
    node.orientation[3] = 0.0f;
    return node;
}

// The centre goes into the offset and the axis into the orientation, under kind 3 of the force
// class.
DkKyeNode dkKyeSwirlNode(const float centre[3], const float axis[3]) {
    DkKyeNode node = nodeOf(3, 3);
    for (int i = 0; i < 3; ++i) {
        node.offset[i] = centre[i];
        node.orientation[i] = axis[i];
    }
    node.orientation[3] = 0.0f;
    return node;
}

// A non-null block must supply 32 readable bytes, which fill the header from 0x10 to 0x2F; null
// leaves them zero. With no nodes, the first-node offset is 0.
DkBytes dkWriteKye(const std::vector<DkKyeNode>& topLevel, const uint8_t* block) {
    DkBytes out(0x30, 0);
    dkPutText(out, 0, "#KYE");
    if (block != nullptr) {
        std::memcpy(out.data() + 0x10, block, 32);
    }
    // putChain finishes growing the buffer before the offset it returns is stored in the header.
    dkPut32(out, 0x0C, putChain(out, topLevel));
    return out;
}

DkBytes dkWriteBurstKye(float emitterLife, float particleLife, DkKyeColor start, DkKyeColor end) {
    DkKyeEmitter e;
    e.life = emitterLife;
    e.speedMin = 10.0f;
    e.speedRange = 10.0f;
    e.maximum = 12.0f;
    e.rate = 1.0f;
    DkKyeNode emitter = dkKyeEmitterNode(0, e);
    emitter.id = 1;
    DkKyeParticle p;
    p.life = particleLife;
    // Element 0 of each pair goes with the start colour and element 1 with the end colour, giving
    // half sizes of 3 and 1.
    p.halfWidth[0] = p.halfHeight[0] = 3.0f;
    p.halfWidth[1] = p.halfHeight[1] = 1.0f;
    p.color[0] = start;
    p.color[1] = end;
    DkKyeNode particle = dkKyeParticleNode(0, p);
    particle.id = 2;
    // The particle is copied into the emitter, so its fields must be set before this line.
    emitter.children.push_back(particle);
    return dkWriteKye({emitter});
}
