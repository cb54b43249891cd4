// KYA 2D animation writer and the sample animations. Written from the format
// tables: header 32 bytes, node records 24, part records 56, track sets of a
// flag word and 16-byte channels (count, length, keys, values), keys 8 bytes.
#include "tools/datakit/dk_kya.h"

namespace {

// Turns an in-memory animation into the bytes of a KYA file and builds the sample animations. The
// builders pack a key's values into 32-bit words in record order, floats as bit patterns, and the
// samples gather those keys into channels, tracks and parts. dkWriteKya reserves the tables and
// the node and part records before it fills them, so links can point forward, then appends the
// track sets part by part. Parts and nodes refer to one another by position, so the order in which
// a sample pushes its parts fixes their numbers.
uint32_t wordOf(int32_t value) { return static_cast<uint32_t>(value); }

DkKyaKey key(uint32_t frame, uint32_t kind, std::vector<uint32_t> value) {
    DkKyaKey k;
    k.frame = frame;
    k.kind = kind;
    k.value = std::move(value);
    return k;
}

// Channels per set: A, B, C, D, E.
constexpr int kChannels[5] = {2, 2, 3, 1, 1};

// Rounds up to a multiple of 4 and narrows to 32 bits: 37 becomes 40, while 40 stays 40.
uint32_t align4(size_t at) { return static_cast<uint32_t>((at + 3) & ~size_t{3}); }

}  // namespace

// Five values and three zero words make an eight-word record. dkWriteKya takes the record width of
// a channel from its first key, so the keys of one channel should come from the same builder.
DkKyaKey dkKyaScaleRotate(uint32_t frame, uint32_t kind, float scaleX, float scaleY, float degrees,
                          float easeScale, float easeRotate) {
    return key(frame, kind,
               {dkFloatBits(scaleX), dkFloatBits(scaleY), dkFloatBits(degrees),
                dkFloatBits(easeScale), dkFloatBits(easeRotate), 0, 0, 0});
}

DkKyaKey dkKyaPosition(uint32_t frame, uint32_t kind, float x, float y, float z, float ease) {
    return key(frame, kind, {dkFloatBits(x), dkFloatBits(y), dkFloatBits(z), dkFloatBits(ease)});
}

// The record order differs from the parameter order: index, wrap, a zero word and the ease come
// before the four window coordinates.
DkKyaKey dkKyaTexture(uint32_t frame, uint32_t kind, int32_t index, int32_t wrap, float u0,
                      float v0, float u1, float v1, float ease) {
    return key(frame, kind,
               {wordOf(index), wordOf(wrap), 0, dkFloatBits(ease), dkFloatBits(u0), dkFloatBits(v0),
                dkFloatBits(u1), dkFloatBits(v1)});
}

// The two colours go in as plain words, not float bits, and blend follows the eases in the record
// although it precedes them in the parameters.
DkKyaKey dkKyaColor(uint32_t frame, uint32_t kind, uint32_t multiply, uint32_t add, int32_t blend,
                    float easeMultiply, float easeAdd) {
    return key(
        frame, kind,
        {multiply, add, dkFloatBits(easeMultiply), dkFloatBits(easeAdd), wordOf(blend), 0, 0, 0});
}

DkKyaKey dkKyaChild(uint32_t frame, uint32_t kind, float positionScaleX, float positionScaleY,
                    float sizeScaleX, float sizeScaleY, float degrees, float easePosition,
                    float easeSize, float easeRotate) {
    return key(frame, kind,
               {dkFloatBits(positionScaleX), dkFloatBits(positionScaleY), dkFloatBits(sizeScaleX),
                dkFloatBits(sizeScaleY), dkFloatBits(degrees), dkFloatBits(easePosition),
                dkFloatBits(easeSize), dkFloatBits(easeRotate)});
}

DkKyaKey dkKyaPattern(uint32_t frame, uint32_t kind, int32_t id, int32_t patternKind,
                      const float values[4], float ease) {
    return key(frame, kind,
               {wordOf(id), wordOf(patternKind), dkFloatBits(ease), 0, dkFloatBits(values[0]),
                dkFloatBits(values[1]), dkFloatBits(values[2]), dkFloatBits(values[3])});
}

// With no value words, a channel made of marks gets a key array but a value offset of 0.
DkKyaKey dkKyaMark(uint32_t frame) { return key(frame, DK_KYA_HOLD, {}); }

// Links in nodes and parts are vector indices: a negative one is written as offset 0, and others
// must be in range because they index the offset lists directly. The layout is filled only when
// the pointer is not null.
DkBytes dkWriteKya(const DkKya& kya, DkKyaLayout* layout) {
    DkKyaLayout at;
    DkBytes out(32, 0);
    dkPutText(out, 0, "#KYA");
    const uint32_t nodeCount = static_cast<uint32_t>(kya.nodes.size());
    const uint32_t partCount = static_cast<uint32_t>(kya.parts.size());
    dkPut32(out, 8, nodeCount);
    dkPut32(out, 12, partCount);

    uint32_t cursor = 32;
    // Reserves space without writing: it returns the current position and moves the cursor past
    // the block. Calls therefore fix the file order, and the later writes rely on the put
    // functions extending the buffer beyond its first 32 bytes.
    auto take = [&cursor](uint32_t bytes) {
        const uint32_t start = cursor;
        cursor = align4(cursor + bytes);
        return start;
    };
    // With two nodes, one part and no extra tables, the node table lands at 32, the part table at
    // 40, the node records at 44 and 68, the part record at 92 and the first track set at 148. An
    // empty table takes no space and its offset stays 0.
    at.nodeTable = nodeCount ? take(4 * nodeCount) : 0;
    at.partTable = partCount ? take(4 * partCount) : 0;
    const uint32_t nodeExtra = kya.extraTables && nodeCount ? take(4 * nodeCount) : 0;
    const uint32_t partExtra = kya.extraTables && partCount ? take(4 * partCount) : 0;
    // Record offsets must be known before the fill loops below, since a node may name a later node
    // or a part, and a part may name a later successor.
    for (uint32_t i = 0; i < nodeCount; ++i) {
        at.node.push_back(take(24));
    }
    for (uint32_t i = 0; i < partCount; ++i) {
        at.part.push_back(take(56));
    }
    dkPut32(out, 16, at.nodeTable);
    dkPut32(out, 20, at.partTable);
    dkPut32(out, 24, nodeExtra);
    dkPut32(out, 28, partExtra);
    // Entry i of a table, and of its optional twin.
    auto list = [&out](uint32_t table, uint32_t extra, uint32_t i, uint32_t record) {
        dkPut32(out, table + 4 * i, record);
        if (extra) {
            dkPut32(out, extra + 4 * i, record);
        }
    };

    for (uint32_t i = 0; i < nodeCount; ++i) {
        const DkKyaNode& node = kya.nodes[i];
        const uint32_t record = at.node[i];
        list(at.nodeTable, nodeExtra, i, record);
        dkPut32(out, record + 0, 0);
        dkPut32(out, record + 4, i);
        dkPut32(out, record + 8, node.child >= 0 ? at.node[node.child] : 0);
        dkPut32(out, record + 12, node.sibling >= 0 ? at.node[node.sibling] : 0);
        dkPut32(out, record + 16, 0);
        dkPut32(out, record + 20, node.part >= 0 ? at.part[node.part] : 0);
    }

    for (uint32_t i = 0; i < partCount; ++i) {
        const DkKyaPart& part = kya.parts[i];
        const uint32_t record = at.part[i];
        list(at.partTable, partExtra, i, record);
        dkPut32(out, record + 0, part.layout);
        dkPut32(out, record + 4, i);
        dkPut32(out, record + 8, part.length);
        dkPut32(out, record + 12, 0);
        dkPut32(out, record + 16, dkFloatBits(part.left));
        dkPut32(out, record + 20, dkFloatBits(part.top));
        dkPut32(out, record + 24, dkFloatBits(part.right));
        dkPut32(out, record + 28, dkFloatBits(part.bottom));
        dkPut32(out, record + 52, part.next >= 0 ? at.part[part.next] : 0);

        // The order here must match kChannels and the five offset words at record + 32, because s
        // indexes all three.
        const std::optional<DkKyaTrack>* sets[5] = {&part.transform, &part.material, &part.child,
                                                    &part.end, &part.pattern};
        std::vector<uint32_t> tracks(5, 0);
        for (int s = 0; s < 5; ++s) {
            if (!sets[s]->has_value()) {
                continue;
            }
            const DkKyaTrack& track = **sets[s];
            // The set is one block of a flag word plus its fixed number of channel headers: 36
            // bytes for two channels, 52 for three, 20 for one. Key and value arrays are reserved
            // afterwards, so they follow the set.
            const uint32_t set = take(4 + 16 * kChannels[s]);
            tracks[s] = set;
            dkPut32(out, record + 32 + 4 * s, set);
            dkPut32(out, set, track.flags);
            for (int c = 0; c < kChannels[s]; ++c) {
                const uint32_t channel = set + 4 + 16 * c;
                dkPut32(out, channel + 0, 0);
                dkPut32(out, channel + 4, 0);
                dkPut32(out, channel + 8, 0);
                dkPut32(out, channel + 12, 0);
                // The header has already been zeroed, so a channel the track does not give reads
                // as empty. Channels beyond the fixed number are never visited and do not reach
                // the file.
                if (c >= static_cast<int>(track.channels.size())) {
                    continue;
                }
                const DkKyaChannel& ch = track.channels[c];
                const uint32_t count = static_cast<uint32_t>(ch.keys.size());
                dkPut32(out, channel + 0, count);
                dkPut32(out, channel + 4, ch.length);
                // A channel without keys keeps its length, but its two array offsets stay 0.
                if (count == 0) {
                    continue;
                }
                const uint32_t keys = take(8 * count);
                dkPut32(out, channel + 8, keys);
                // The first key sets the stride of the value array. With eight words, key 2 starts
                // 64 bytes in; a longer later key is cut to this width, and a shorter one leaves
                // the rest of its slot unwritten.
                const size_t words = ch.keys[0].value.size();
                const uint32_t values = words ? take(static_cast<uint32_t>(4 * words * count)) : 0;
                dkPut32(out, channel + 12, values);
                for (uint32_t k = 0; k < count; ++k) {
                    dkPut32(out, keys + 8 * k, ch.keys[k].frame);
                    dkPut32(out, keys + 8 * k + 4, ch.keys[k].kind);
                    for (size_t w = 0; w < words && w < ch.keys[k].value.size(); ++w) {
                        dkPut32(out, values + 4 * (words * k + w), ch.keys[k].value[w]);
                    }
                }
            }
        }
        // Pushed even when the part has no sets, so that index i here matches part i; absent sets
        // stay 0.
        at.track.push_back(tracks);
    }
    // Brings the buffer to exactly the reserved size, covering reserved words at the end that no
    // write reached.
    out.resize(cursor, 0);
    if (layout != nullptr) {
        *layout = at;
    }
    return out;
}

// ---- samples ----

namespace {

// A static textured rectangle centred on (x, y): texture 0, window (u0, v0)-(u1, v1).
DkKyaPart sprite(float x, float y, float width, float height, float u0, float v0, float u1,
                 float v1, uint32_t length) {
    DkKyaPart p;
    p.length = length;
    // The corners are relative to the centre; the position key below moves the rectangle to (x,
    // y).
    p.left = -width / 2;
    p.right = width / 2;
    p.top = -height / 2;
    p.bottom = height / 2;
    // Channel 0 is scale and rotation and channel 1 is position; in the material, channel 0 is the
    // texture window and channel 1 the colour. The helpers and samples below replace channels by
    // these indices.
    p.transform = DkKyaTrack{0,
                             {{length, {dkKyaScaleRotate(0, DK_KYA_HOLD, 1, 1, 0)}},
                              {length, {dkKyaPosition(0, DK_KYA_HOLD, x, y)}}}};
    p.material = DkKyaTrack{0,
                            {{length, {dkKyaTexture(0, DK_KYA_HOLD, 0, 3, u0, v0, u1, v1)}},
                             {length, {dkKyaColor(0, DK_KYA_HOLD, 0xFFFFFFFFu, 0, 1)}}}};
    return p;
}

// Slides in from the left over frames 0-30, holds to frame 50, leaves to the right by frame 80.
DkKyaPart band(float y, float height, float u0, float v0, float u1, float v1) {
    DkKyaPart p = sprite(480, y, 960, height, u0, v0, u1, v1, 90);
    // A key's kind governs the stretch up to the next key, so the hold at 30 keeps the band still
    // until 50. Being 960 wide, the band spans -960 to 0 at the start, 0 to 960 while held and 960
    // to 1920 at the end.
    p.transform->channels[1] = {
        90,
        {dkKyaPosition(0, DK_KYA_LINEAR, -480, y), dkKyaPosition(30, DK_KYA_HOLD, 480, y),
         dkKyaPosition(50, DK_KYA_LINEAR, 480, y), dkKyaPosition(80, DK_KYA_HOLD, 1440, y)}};
    return p;
}

// Fades in over frames 0-20 and out over frames 50-70.
void fade(DkKyaPart* p) {
    // Only the low byte, alpha, changes between keys. This replaces the colour channel, so any
    // colour set earlier is lost, and the part must already have a material with two channels.
    p->material->channels[1] = {90,
                                {dkKyaColor(0, DK_KYA_LINEAR, 0xFFFFFF00u, 0, 1),
                                 dkKyaColor(20, DK_KYA_HOLD, 0xFFFFFFFFu, 0, 1),
                                 dkKyaColor(50, DK_KYA_LINEAR, 0xFFFFFFFFu, 0, 1),
                                 dkKyaColor(70, DK_KYA_HOLD, 0xFFFFFF00u, 0, 1)}};
}

// One node per part, each showing its part.
DkKya withNodes(DkKya kya) {
    // Existing nodes are discarded. Node i shows part i and has no child or sibling, so node and
    // part numbers agree.
    kya.nodes.clear();
    for (size_t i = 0; i < kya.parts.size(); ++i) {
        kya.nodes.push_back({static_cast<int>(i), -1, -1});
    }
    return kya;
}

}  // namespace

DkKyaChannel dkKyaPatternColours(uint32_t length, int patterns,
                                 const std::function<uint32_t(int time)>& rgbOf) {
    // Each time gets its own hold key, so colours step rather than blend. The shift binds before
    // the OR, so 0x123456 becomes 0x123456FF; bits above the low 24 are shifted out. With patterns
    // at 0 or below there are no keys.
    DkKyaChannel colours{length, {}};
    for (int t = 0; t < patterns; ++t)
        colours.keys.push_back(
            dkKyaColor(static_cast<uint32_t>(t), DK_KYA_HOLD, rgbOf(t) << 8 | 0xFF, 0, 1));
    return colours;
}

DkKyaPart dkKyaSprite(float x, float y, float width, float height, float u0, float v0, float u1,
                      float v1, uint32_t length) {
    return sprite(x, y, width, height, u0, v0, u1, v1, length);
}

DkKya dkSampleLoadingKya() {
    DkKya kya;
    // 0-2: the backdrop and two plates.
    DkKyaPart backdrop = sprite(480, 360, 960, 720, 0, 0, 0.25f, 0.25f, 1);
    backdrop.layout = 0;  // stretched across the window
    // Replaces the white key in place: a dark opaque tint with blending off, for a rectangle that
    // covers 960 by 720.
    backdrop.material->channels[1].keys[0] = dkKyaColor(0, DK_KYA_HOLD, 0x101020FFu, 0, 0);
    kya.parts.push_back(backdrop);
    kya.parts.push_back(sprite(760, 640, 320, 48, 0, 0.25f, 0.5f, 0.3125f, 1));
    kya.parts.push_back(sprite(760, 680, 320, 8, 0, 0.3125f, 0.5f, 0.34375f, 1));
    // 3: the runner, twelve frames of one strip shown at the loop time.
    DkKyaPart runner = sprite(640, 600, 64, 64, 0, 0.5f, 0.125f, 0.625f, 13);
    // Thirteen keys serve twelve pictures, because frames 0 and 1 both show picture 0 and frame 12
    // shows picture 11.
    DkKyaChannel frames{13, {}};
    for (uint32_t f = 0; f <= 12; ++f) {
        // Time 0 (before the loop starts) shows the first picture too.
        const uint32_t picture = f == 0 ? 0 : f - 1;
        // Eight pictures fit in a row, and the integer division picks the row: frame 10 shows
        // picture 9, in column 1 of the second row, so u is 0.125 and v is 0.625.
        const float u = (picture % 8) * 0.125f;
        const float v = 0.5f + (picture / 8) * 0.125f;
        frames.keys.push_back(dkKyaTexture(f, DK_KYA_HOLD, 0, 3, u, v, u + 0.125f, v + 0.125f));
    }
    runner.material->channels[0] = frames;
    kya.parts.push_back(runner);
    // 4: not shown by the screen.
    kya.parts.push_back(sprite(480, 360, 16, 16, 0, 0, 0.0625f, 0.0625f, 1));
    // 5-7: dots that pulse and turn, looping every 60 frames.
    for (int i = 0; i < 3; ++i) {
        DkKyaPart dot = sprite(880 + 24.0f * i, 640, 16, 16, 0.5f, 0.25f, 0.5625f, 0.3125f, 60);
        // Bits 0 and 1 loop both the scale and rotation channel and the position channel.
        dot.transform->flags = 0x3;
        // The last key returns to scale 1 and to 360 degrees, which looks the same as 0, so the
        // loop restarts without a visible jump.
        dot.transform->channels[0] = {60,
                                      {dkKyaScaleRotate(0, DK_KYA_LINEAR, 1, 1, 0),
                                       dkKyaScaleRotate(30, DK_KYA_LINEAR, 1.5f, 1.5f, 180),
                                       dkKyaScaleRotate(59, DK_KYA_HOLD, 1, 1, 360)}};
        dot.transform->channels[1].length = 60;
        kya.parts.push_back(dot);
    }
    // 8: the word "loading", one frame per language.
    DkKyaPart text = sprite(720, 640, 256, 32, 0, 0.75f, 0.5f, 0.8125f, 6);
    DkKyaChannel languages{6, {}};
    // The key frame is the language number, so the animation time selects the word. Rows are
    // 0.03125 high: language 5 uses v from 0.90625 to 0.9375.
    for (uint32_t l = 0; l < 6; ++l) {
        const float v = 0.75f + l * 0.03125f;
        languages.keys.push_back(dkKyaTexture(l, DK_KYA_HOLD, 0, 3, 0, v, 0.5f, v + 0.03125f));
    }
    text.material->channels[0] = languages;
    kya.parts.push_back(text);
    return withNodes(kya);
}

DkKya dkSampleCardKya() {
    DkKya kya;
    // 0, 1, 12: the bands; 2-6: the zone emblems; 7-9: the act numbers; 10, 11 spare.
    kya.parts.push_back(band(200, 64, 0, 0, 1, 0.125f));
    kya.parts.push_back(band(520, 64, 0, 0.125f, 1, 0.25f));
    // Emblems sit side by side in the texture, 0.1875 apart, so zone 4 covers u from 0.75 to
    // 0.9375. They share one screen position and so overlap if shown together.
    for (int zone = 0; zone < 5; ++zone) {
        DkKyaPart emblem =
            sprite(240, 360, 192, 192, 0.1875f * zone, 0.25f, 0.1875f * (zone + 1), 0.4375f, 90);
        fade(&emblem);
        kya.parts.push_back(emblem);
    }
    for (int act = 0; act < 3; ++act) {
        DkKyaPart number =
            sprite(760, 440, 64, 96, 0.125f * act, 0.5f, 0.125f * (act + 1), 0.6875f, 90);
        fade(&number);
        kya.parts.push_back(number);
    }
    kya.parts.push_back(sprite(480, 360, 16, 16, 0, 0.75f, 0.0625f, 0.8125f, 90));
    kya.parts.push_back(sprite(480, 360, 16, 16, 0, 0.75f, 0.0625f, 0.8125f, 90));
    kya.parts.push_back(band(360, 720, 0, 0.875f, 1, 1));
    // Must follow the push, as it edits the last part: blue at alpha 0x80, about half transparent,
    // over the full 720 height.
    kya.parts.back().material->channels[1].keys[0] = dkKyaColor(0, DK_KYA_HOLD, 0x0000FF80u, 0, 1);
    return withNodes(kya);
}

DkKya dkSampleCardLanguageKya(int language) {
    DkKya kya;
    // 0, 1: "act" and "boss"; 2-17: the stage names of zones 0-3, acts 0-3; 18 the others.
    const float row = 0.0625f * (language % 6);
    for (int k = 0; k < 19; ++k) {
        // Names fill a grid of four columns with rows 0.125 apart, and the language shifts the
        // window within its row. For k 6 and language 2, u is 0.5 and v is 0.125 + 0.015625.
        // Languages repeat after six, so 7 gives the same windows as 1.
        const float v = (k / 4) * 0.125f + row * 0.125f;
        const float u = (k % 4) * 0.25f;
        DkKyaPart name = k < 2 ? sprite(640, 440, 160, 48, u, v, u + 0.25f, v + 0.0625f, 90)
                               : sprite(600, 300, 512, 64, u, v, u + 0.25f, v + 0.0625f, 90);
        fade(&name);
        kya.parts.push_back(name);
    }
    return withNodes(kya);
}
