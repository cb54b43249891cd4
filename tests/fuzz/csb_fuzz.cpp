// Fuzz target: arbitrary bytes set as a cue sheet and asked every question.
#include <vector>

#include "library/cri_formats/cri_csb.h"
#include "platform/cri/cri.h"
#include "platform/cri/cri_loader_factory.h"

namespace {
void quiet(const CriChar8*, CriUint32, CriUint32) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    criErr_SetCallback(quiet);
    // Static, so the 8 MiB block is allocated once; the heap over it is created and destroyed on
    // every run.
    static std::vector<uint8_t> memory(8 << 20);
    CriHeap heap = criHeap_Create(memory.data(), static_cast<CriSint32>(memory.size()));
    // The creation callback stays registered with this address after the function returns, so the
    // object has to outlive the call.
    static CriAuMemoryFiles files{};
    criAuFileLoader_SetCreationCallback(criAuFileLoader_CreateOnMemory, &files);
    CriError err;
    auto* sheet = static_cast<CriAuCueSheetLoc*>(criAuCueSheet_Create(heap, &err));
    sheet->SetMemory(data, static_cast<CriUint32>(size), &err);
    if (err == CRIERR_OK) {
        const CriSint32 cues = sheet->GetNumCues(&err);
        CriChar8 names[16][kCriAuNameSize];
        // The cue count comes from the input, so the loop stops at 32 however many the sheet
        // claims.
        for (CriSint32 i = 0; i < cues && i < 32; ++i) {
            const CriChar8* name = sheet->GetCueName(i, &err);
            sheet->GetVoiceCountByCueName(name, &err);
            sheet->GetCueUserTextByName(name, &err);
            sheet->CollectCueAisacNames(i, names, 16, 0, &err);
            // The row goes on to the record, element and child queries without a look at err, so
            // those calls also get whatever a failed look-up returns.
            const CriSint32 row = sheet->GetSynthRowOfCue(name, &err);
            CriAuSynthRecord r;
            sheet->GetSynthRecord(row, &r);
            CriUint8 v3;
            CriUint32 v5, v6;
            sheet->GetSynthElement(row, &v3, &v5, &v6, &err);
            CriChar8 child[kCriAuNameSize];
            // The child count is asked for again on each pass, and at most 8 names are fetched
            // into the one buffer.
            for (CriSint32 n = 0; n < sheet->GetNumChildSynths(row, &err) && n < 8; ++n)
                sheet->GetChildSynthName(row, n, child, &err);
        }
        for (CriUint32 i = 0; i < sheet->numPatterns && i < 8; ++i) {
            CriFloat32 a, b;
            sheet->GetAisacRange(static_cast<CriSint32>(i), &a, &b, &err);
        }
        sheet->GetVoiceLimit("se");
    }
    // The sheet was created from this heap, so it is released before the heap is destroyed, also
    // when SetMemory refused the input.
    sheet->Release(&err);
    criHeap_Destroy(heap);
    return 0;
}
