/*
 * Turns a D3D9ShaderInfo into one flat byte block and back. Writer appends integers low byte first
 * and Reader consumes them in the same order, so a field added to one must be added at the same
 * place in the other. Both recurse through struct members, and decoding first checks the header
 * through d3d9ShaderBlobSize, which bounds all later reads.
 */
#include "platform/d3d9/d3d9_shader_blob.h"

#include <cstring>

namespace {
// Layout: u32 magic, u32 total size, u32 stage, u32 text length, text bytes,
// u32 constant count, constants (name, u16 set, index, count, type).
struct Writer {
    std::vector<uint8_t> out;
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void u16(uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    void str(const std::string& s) {
        u32(static_cast<uint32_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    void type(const D3D9ShaderType& t) {
        u16(t.cls);
        u16(t.type);
        u16(t.rows);
        u16(t.cols);
        u16(t.elements);
        u16(t.regsPerElement);
        u32(static_cast<uint32_t>(t.members.size()));
        for (const D3D9ShaderMember& m : t.members) {
            str(m.name);
            type(m.type);
            u16(m.regOffset);
            u16(m.used ? 1 : 0);
        }
    }
};

// A read that runs short returns zero or an empty string and clears ok, which is never set again.
// Callers can therefore do several reads and test ok once afterwards.
struct Reader {
    const uint8_t* p;
    size_t left;
    bool ok = true;
    uint32_t u32() {
        if (left < 4)
            return ok = false, 0;
        // The top byte is widened first because shifting a value of 128 or more by 24 would not
        // fit a signed int.
        uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
        p += 4;
        left -= 4;
        return v;
    }
    uint16_t u16() {
        if (left < 2)
            return ok = false, 0;
        uint16_t v = static_cast<uint16_t>(p[0] | (p[1] << 8));
        p += 2;
        left -= 2;
        return v;
    }
    std::string str() {
        uint32_t n = u32();
        if (!ok || n > left)
            return ok = false, std::string();
        std::string s(reinterpret_cast<const char*>(p), n);
        p += n;
        left -= n;
        return s;
    }
    void type(D3D9ShaderType* t, int depth) {
        t->cls = u16();
        t->type = u16();
        t->rows = u16();
        t->cols = u16();
        t->elements = u16();
        t->regsPerElement = u16();
        uint32_t n = u32();
        // The count is checked before resize so a corrupt one cannot force a huge allocation: a
        // member takes at least 24 bytes, so more than left / 8 cannot fit. The depth limit bounds
        // the recursion.
        if (!ok || depth > 8 || n > left / 8) {
            ok = false;
            return;
        }
        t->members.resize(n);
        for (D3D9ShaderMember& m : t->members) {
            m.name = str();
            type(&m.type, depth + 1);
            m.regOffset = u16();
            m.used = u16() != 0;
            if (!ok)
                return;
        }
    }
};
}  // namespace

std::vector<uint8_t> d3d9EncodeShaderBlob(const D3D9ShaderInfo& info) {
    Writer w;
    w.u32(kD3D9ShaderBlobMagic);
    // Holds the place of the total size, filled in at offset 4 once the length is known.
    w.u32(0);
    w.u32(info.stage);
    w.str(info.glsl);
    w.u32(static_cast<uint32_t>(info.constants.size()));
    for (const D3D9ShaderConstant& c : info.constants) {
        w.str(c.name);
        w.u16(c.regSet);
        w.u16(c.regIndex);
        w.u16(c.regCount);
        w.type(c.type);
    }
    // The size includes this padding: 45 bytes become 48.
    while (w.out.size() % 4)
        w.out.push_back(0);
    uint32_t size = static_cast<uint32_t>(w.out.size());
    std::memcpy(&w.out[4], &size, 4);
    return w.out;
}

size_t d3d9ShaderBlobSize(const void* data) {
    if (!data)
        return 0;
    uint32_t head[2];
    std::memcpy(head, data, sizeof head);
    if (head[0] != kD3D9ShaderBlobMagic || head[1] < 12)
        return 0;
    return head[1];
}

// On failure out may already be partly overwritten.
bool d3d9DecodeShaderBlob(const void* data, D3D9ShaderInfo* out) {
    size_t size = d3d9ShaderBlobSize(data);
    if (!size)
        return false;
    // The size counts the magic and itself, and is at least 12 here, so the subtraction cannot
    // wrap.
    Reader r{static_cast<const uint8_t*>(data) + 8, size - 8};
    uint32_t stage = r.u32();
    if (stage > D3D9_STAGE_PIXEL)
        return false;
    out->stage = static_cast<D3D9ShaderStage>(stage);
    out->glsl = r.str();
    uint32_t n = r.u32();
    // With 100 bytes left, a count of 11 is refused before anything is allocated.
    if (!r.ok || n > r.left / 10)
        return false;
    out->constants.resize(n);
    for (D3D9ShaderConstant& c : out->constants) {
        c.name = r.str();
        c.regSet = r.u16();
        c.regIndex = r.u16();
        c.regCount = r.u16();
        r.type(&c.type, 0);
        if (!r.ok)
            return false;
    }
    return r.ok;
}
