// CSB cue-sheet writer: a top table of (name, kind, VLData) rows, one per
// sub-table, each sub-table a @UTF table of its own.
#include "tools/datakit/dk_sound.h"

namespace {

// Column types of the SYNTH table, by column number.
DkUtfType synthColumnType(int c) {
    // The tests run from strings down to the one-byte fallback, so a column in no list becomes
    // UINT8. The types must agree with the values dkCsbWrite puts in: signed for 5 and 6, 32 bits
    // for 7, strings for 0, 3, 4 and 20.
    if (c == 0 || c == 3 || c == 4 || c == 20 || c == 21 || c == 30 || (c >= 39 && c <= 47))
        return DK_UTF_STRING;
    if (c == 5 || c == 6 || (c >= 52 && c <= 57))
        return DK_UTF_SINT16;
    if (c == 7)
        return DK_UTF_UINT32;
    if ((c >= 9 && c <= 14) || c == 16 || c == 17 || (c >= 22 && c <= 29) || (c >= 31 && c <= 38) ||
        c == 50 || (c >= 58 && c <= 73) || (c >= 75 && c <= 78) || (c >= 80 && c <= 83))
        return DK_UTF_UINT16;
    return DK_UTF_UINT8;  // 1, 2, 8, 15, 18, 19, 48, 49, 51, 74, 79, 84-86 and beyond
}

// Every name is followed by a newline, the last one too: "a" and "b" give "a\nb\n". No names give
// an empty string, which text then turns into a null value.
std::string lines(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names)
        s += n + "\n";
    return s;
}

DkUtfValue text(const std::string& s) {
    return s.empty() ? DkUtfValue::null() : DkUtfValue::str(s);
}

}  // namespace

// Fills one table per kind of record and stores each, serialised, as a blob in a row of TBLCSB.
// CUE, SYNTH and SOUND_ELEMENT are written even without rows; the last two tables appear only when
// the sheet has entries for them.
std::vector<uint8_t> dkCsbWrite(const DkCsbSheet& sheet) {
    DkUtfTable cue;
    cue.name = "CUE";
    const char* cueNames[5] = {"name", "id", "synth", "utext", "flags"};
    const DkUtfType cueTypes[5] = {DK_UTF_STRING, DK_UTF_UINT32, DK_UTF_STRING, DK_UTF_STRING,
                                   DK_UTF_UINT8};
    // The count is capped at the five known columns; with 3, the user text and flags are left out.
    for (int c = 0; c < sheet.cueColumns && c < 5; ++c)
        cue.addColumn(cueNames[c], cueTypes[c]);
    // A short table keeps the leading columns of each row.
    for (const DkCsbCue& q : sheet.cues)
        cue.addRow({DkUtfValue::str(q.name), DkUtfValue::u(q.id), DkUtfValue::str(q.synth),
                    text(q.userText), DkUtfValue::u(q.flags)});

    DkUtfTable syn;
    syn.name = "SYNTH";
    for (int c = 0; c < sheet.synthColumns; ++c)
        syn.addColumn("c" + std::to_string(c), synthColumnType(c));
    for (const DkCsbSynth& s : sheet.synths) {
        size_t r = syn.addRow();
        // Presets the string columns to null, so that those not set below hold an explicit null;
        // the other types keep what addRow gave them.
        for (int c = 0; c < sheet.synthColumns; ++c)
            if (synthColumnType(c) == DK_UTF_STRING)
                syn.set(r, c, DkUtfValue::null());
        // Fields beyond the table's width are dropped silently, so one synth description serves
        // tables of different widths: with 20 columns the voice limit group in column 20 is left
        // out.
        auto put = [&](int c, DkUtfValue v) {
            if (c < sheet.synthColumns)
                syn.set(r, c, std::move(v));
        };
        put(0, DkUtfValue::str(s.name));
        put(1, DkUtfValue::u(s.kind));
        put(2, DkUtfValue::u(s.childMode));
        put(3, text(lines(s.children)));
        put(4, text(s.aisacList));
        put(5, DkUtfValue::s(s.volume));
        put(6, DkUtfValue::s(s.pitch));
        put(7, DkUtfValue::u(s.delay));
        put(20, text(s.voiceLimitGroup));
        // Applied last, so an entry for a column that was set above replaces that value. Entries
        // are written as integers, which suits only the numeric columns.
        for (const auto& [c, v] : s.values)
            put(c, DkUtfValue::s(v));
    }

    DkUtfTable sdl;
    sdl.name = "SOUND_ELEMENT";
    sdl.addColumns({{"name", DK_UTF_STRING},
                    {"data", DK_UTF_VLDATA},
                    {"nch", DK_UTF_UINT8},
                    {"v3", DK_UTF_UINT8},
                    {"loop", DK_UTF_UINT8},
                    {"sfreq", DK_UTF_UINT32},
                    {"nsmpl", DK_UTF_UINT32}});
    // The waveform bytes are embedded in the row itself, beside the channel count, rate and sample
    // count that describe them.
    for (const DkCsbElement& e : sheet.elements)
        sdl.addRow({DkUtfValue::str(e.name), DkUtfValue::blob(e.waveform),
                    DkUtfValue::u(e.channels), DkUtfValue::u(e.value3), DkUtfValue::u(e.loop),
                    DkUtfValue::u(e.sampleRate), DkUtfValue::u(e.numSamples)});

    DkUtfTable top;
    top.name = "TBLCSB";
    top.addColumns({{"name", DK_UTF_STRING}, {"ttype", DK_UTF_UINT8}, {"utf", DK_UTF_VLDATA}});
    // Serialises the table at the moment of the call, so all its rows must be in place by then;
    // later changes to it would not reach the sheet.
    auto addTable = [&](const char* name, uint8_t kind, const DkUtfTable& t) {
        top.addRow({DkUtfValue::str(name), DkUtfValue::u(kind), DkUtfValue::blob(dkUtfWrite(t))});
    };
    addTable("CUE", 1, cue);
    addTable("SYNTH", 2, syn);
    addTable("SOUND_ELEMENT", 3, sdl);

    // Kinds stay fixed per table: without voice limits, the ISAAC table is the fourth row but
    // still has kind 5.
    if (!sheet.voiceLimits.empty()) {
        DkUtfTable vl;
        vl.name = "VOICE_LIMIT_GROUP";
        vl.addColumns({{"name", DK_UTF_STRING}, {"limit", DK_UTF_UINT32}});
        for (const DkCsbVoiceLimit& g : sheet.voiceLimits)
            vl.addRow({DkUtfValue::str(g.name), DkUtfValue::u(g.limit)});
        addTable("VOICE_LIMIT_GROUP", 4, vl);
    }
    if (!sheet.aisacs.empty()) {
        DkUtfTable ai;
        ai.name = "ISAAC";
        ai.addColumns({{"name", DK_UTF_STRING},
                       {"ctrl", DK_UTF_STRING},
                       {"type", DK_UTF_UINT8},
                       {"data", DK_UTF_VLDATA},
                       {"scale", DK_UTF_UINT8}});
        for (const DkCsbAisac& a : sheet.aisacs)
            ai.addRow({DkUtfValue::str(a.name), DkUtfValue::str(a.controlName),
                       DkUtfValue::u(a.type), DkUtfValue::blob(a.pattern), DkUtfValue::u(a.scale)});
        addTable("ISAAC", 5, ai);
    }
    return dkUtfWrite(top);
}
